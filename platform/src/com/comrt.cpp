// COM class registration and CoCreateInstance, COM task memory, automation strings, library threads, the debugger output and the system
// time as a FILETIME.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>
#include <windows.h>
#include <win/thread.h>

#include <pthread.h>
#include <setjmp.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using namespace KwPlatInternal;

namespace KwPlatInternal {
// Implements COM class creation, task memory, automation strings, threads, debugger output and the
// system time on top of the standard library and pthreads. Registrations go into one table per
// machine root under ComMutex; CoCreateInstance takes what it needs from the table under that lock
// and calls the class after releasing it, turning to the built-in dialog and XML objects when
// nothing is registered. CreateThread passes a heap block to the new thread, whose start function
// also sets up the jump that FreeLibraryAndExitThread uses. Captured debugger output has a lock of
// its own.
HRESULT CreateXmlObject(REFCLSID rclsid, LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppv);  // msxml.cpp
HRESULT CreateShellDialogObject(REFCLSID rclsid, LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppv);  // filedialog.cpp
}

namespace {

// One registered class: a creator, or a factory held with one reference.
struct ComClass {
    KwPlat::ComClassCreator creator;
    IClassFactory* factory = nullptr;
};

// Orders by raw bytes. The order has no meaning beyond being consistent, which is all the map
// needs.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

using ComClassTable = std::map<GUID, std::shared_ptr<ComClass>, GuidLess>;

// Built on first use, so a registration made from another file's static initialiser finds it
// ready.
std::mutex& ComMutex() {
    static std::mutex mutex;
    return mutex;
}

// The classes registered, per machine root (so a fresh machine has none).
std::map<std::string, ComClassTable>& ComClassesByRoot() {
    // Callers must hold ComMutex for as long as they use the returned map.
    static std::map<std::string, ComClassTable> classes;
    return classes;
}

void ReleaseClass(const std::shared_ptr<ComClass>& entry) {
    if (entry && entry->factory) entry->factory->Release();
}

// Puts (or, with null, takes away) a class and releases the factory it replaces outside the lock.
void PutClass(REFCLSID clsid, std::shared_ptr<ComClass> entry) {
    // Declared outside the locked block so that the old factory outlives it. Release can run a
    // factory's own code, and if that came back to register or create a class while the lock was
    // held, the non-recursive mutex would deadlock.
    std::shared_ptr<ComClass> previous;
    {
        std::lock_guard<std::mutex> lock(ComMutex());
        ComClassTable& table = ComClassesByRoot()[MachineRoot()];
        auto it = table.find(clsid);
        if (it != table.end()) {
            previous = it->second;
            // emplace does not overwrite an existing key, so the old entry has to go first.
            table.erase(it);
        }
        if (entry) table.emplace(clsid, std::move(entry));
    }
    ReleaseClass(previous);
}

}  // namespace

namespace KwPlat {

// An empty creator unregisters the class.
void RegisterComClass(const _GUID& clsid, ComClassCreator creator) {
    if (!creator) {
        PutClass(clsid, nullptr);
        return;
    }
    auto entry = std::make_shared<ComClass>();
    entry->creator = std::move(creator);
    PutClass(clsid, std::move(entry));
}

void RegisterComClassFactory(const _GUID& clsid, IClassFactory* factory) {
    if (!factory) {
        PutClass(clsid, nullptr);
        return;
    }
    auto entry = std::make_shared<ComClass>();
    // The reference the table holds, given back by ReleaseClass when the entry is replaced or
    // removed. It is taken before PutClass releases the old entry, so registering the same factory
    // again cannot drop its last reference.
    factory->AddRef();
    entry->factory = factory;
    PutClass(clsid, std::move(entry));
}

void UnregisterComClass(const _GUID& clsid) { PutClass(clsid, nullptr); }

}  // namespace KwPlat

// A registered class takes precedence over a built-in one with the same id. *ppv is cleared first,
// so the caller sees null when no class is found.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    KwPlat::ComClassCreator creator;
    IClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(ComMutex());
        auto& byRoot = ComClassesByRoot();
        auto table = byRoot.find(MachineRoot());
        if (table != byRoot.end()) {
            auto it = table->second.find(rclsid);
            if (it != table->second.end()) {
                // The creator is copied, so it can be called after the lock is gone even if the
                // class is unregistered meanwhile.
                creator = it->second->creator;
                factory = it->second->factory;
                // Held across the call, so that an unregistration meanwhile cannot free it.
                if (factory) factory->AddRef();
            }
        }
    }
    HRESULT hr = REGDB_E_CLASSNOTREG;
    if (factory) {
        hr = factory->CreateInstance(pUnkOuter, riid, ppv);
        factory->Release();
    } else if (creator) {
        hr = creator(pUnkOuter, riid, ppv);
    } else {
        // The system's own classes: the shell's file dialogs, then the XML objects.
        hr = CreateShellDialogObject(rclsid, pUnkOuter, riid, ppv);
        // Only "not registered" moves on to the XML objects; another error from the dialogs, such
        // as an interface they lack, is the final answer.
        return hr == REGDB_E_CLASSNOTREG ? CreateXmlObject(rclsid, pUnkOuter, riid, ppv) : hr;
    }
    // A class that reports failure gives back no object.
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

// malloc(0) may return null, which a caller would take for lack of memory, so at least one byte is
// requested.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

// Returns a pointer to the text, just past the prefix. With two-byte characters, three of them
// give a prefix of 6 and a block of 4 + 6 + 2 = 12 bytes. A null source gives a zero-filled string
// of the requested length.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // The byte length as a 32-bit prefix, then the text and a terminating zero.
    const size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
    // Keeps the byte count within the 32-bit prefix, with room for the prefix and terminator.
    if (bytes > 0x7FFFFFF0u) return nullptr;
    auto* block = static_cast<BYTE*>(std::malloc(sizeof(UINT) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const UINT prefix = static_cast<UINT>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(UINT));
    if (strIn) {
        std::memcpy(text, strIn, bytes);
    } else {
        std::memset(text, 0, bytes);
    }
    text[ui] = 0;
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    UINT length = 0;
    while (psz[length]) ++length;
    return SysAllocStringLen(psz, length);
}

// Steps back over the prefix to the address malloc returned, so only strings from the SysAlloc
// functions may be passed. Null is ignored.
void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(reinterpret_cast<BYTE*>(bstrString) - sizeof(UINT));
}

// Reads the length from the prefix rather than searching for a zero, so zeros inside the text are
// counted.
UINT SysStringLen(BSTR pbstr) {
    if (!pbstr) return 0;
    UINT prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<BYTE*>(pbstr) - sizeof(UINT), sizeof prefix);
    return prefix / sizeof(OLECHAR);
}

namespace {

class ThreadObject : public KernelObject {
public:
    ThreadObject() : KernelObject(Kind::Thread) {}
};

struct ThreadStart {
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

// FreeLibraryAndExitThread of a thread started here jumps back to the thread's start before
// the module goes, so that no frame of the freed module is ever unwound or returned into.
thread_local jmp_buf* t_exitJump = nullptr;
// Carries the module across the jump, since the frame that received it as an argument is gone by
// then.
thread_local HMODULE t_exitModule = nullptr;

// setjmp returns 0 when the jump is set up and 1 when FreeLibraryAndExitThread comes back here.
// The buffer lives in this frame, so t_exitJump is cleared on both ways out before the frame ends.
void RunRoutine(LPTHREAD_START_ROUTINE routine, LPVOID parameter) {
    jmp_buf jump;
    t_exitJump = &jump;
    if (setjmp(jump) == 0) {
        routine(parameter);
        t_exitJump = nullptr;
        return;
    }
    t_exitJump = nullptr;
    FreeLibrary(t_exitModule);
}

// Takes ownership of the start block and frees it before the routine runs, so it is not held for
// the thread's lifetime.
void* RunThread(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    const LPTHREAD_START_ROUTINE routine = start->routine;
    const LPVOID parameter = start->parameter;
    start.reset();
    RunRoutine(routine, parameter);
    return nullptr;
}

}  // namespace

HANDLE CreateThread(LPVOID, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId) {
    // Only threads that start at once are supported; a flag such as CREATE_SUSPENDED is refused.
    if (dwCreationFlags != 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* start = new ThreadStart{lpStartAddress, lpParameter};
    pthread_t thread{};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nothing joins the thread, so it is detached and its resources are freed when it ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const int error = pthread_create(&thread, &attributes, RunThread, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // The thread never ran, so the block still belongs to this function.
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the low 32 bits of the start block's address. Only the pointer's value is used, as
    // the new thread may already have freed the block.
    if (lpThreadId) *lpThreadId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(start) & 0xFFFFFFFFu);
    return AddHandle(std::make_shared<ThreadObject>());
}

void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD) {
    // Set only while a routine started by CreateThread is running. Other threads have no frame to
    // jump to, so they free the module and exit directly.
    if (t_exitJump) {
        t_exitModule = hLibModule;
        longjmp(*t_exitJump, 1);
    }
    FreeLibrary(hLibModule);
    pthread_exit(nullptr);
}

namespace {

struct DebugOutput {
    std::mutex mutex;
    bool capturing = false;
    std::u16string text;
};

DebugOutput& TheDebugOutput() {
    static DebugOutput output;
    return output;
}

}  // namespace

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString) return;
    DebugOutput& output = TheDebugOutput();
    std::lock_guard<std::mutex> lock(output.mutex);
    if (output.capturing) output.text += lpOutputString;
}

// Switching capture off keeps the text collected so far until TakeDebugOutput fetches it;
// switching it on does not clear older text.
void KwPlat::CaptureDebugOutput(bool on) {
    DebugOutput& output = TheDebugOutput();
    std::lock_guard<std::mutex> lock(output.mutex);
    output.capturing = on;
}

std::u16string KwPlat::TakeDebugOutput() {
    DebugOutput& output = TheDebugOutput();
    std::lock_guard<std::mutex> lock(output.mutex);
    std::u16string text;
    // Reading and emptying happen under one lock, so output arriving in between is neither lost
    // nor returned twice.
    text.swap(output.text);
    return text;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (!lpSystemTimeAsFileTime) return;
    SYSTEMTIME st{};
    GetSystemTime(&st);
    // Days from 1601-01-01 to the date (proleptic Gregorian calendar).
    auto daysFromCivil = [](int64_t y, unsigned m, unsigned d) {
        // January and February count as the end of the previous year, which puts the leap day last
        // and keeps the month formula regular.
        y -= m <= 2;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2)
        // / 5 = 306.
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int64_t>(doe);
    };
    // Both dates are counted from the same starting day, so it cancels out: 2 January 1601 gives
    // 1.
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) - daysFromCivil(1601, 1, 1);
    const int64_t ms = (((days * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
    // A FILETIME counts units of 100 nanoseconds, 10,000 to the millisecond; one full day is
    // 864,000,000,000.
    const uint64_t ticks = static_cast<uint64_t>(ms) * 10000u;
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
