// COM task memory, automation strings, library threads, the debugger output and the system
// time as a FILETIME.
#include "platform_internal.h"

#include <windows.h>
#include <win/thread.h>

#include <pthread.h>
#include <setjmp.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace KwPlatInternal;

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // The byte length as a 32-bit prefix, then the text and a terminating zero.
    const size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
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

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(reinterpret_cast<BYTE*>(bstrString) - sizeof(UINT));
}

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
thread_local HMODULE t_exitModule = nullptr;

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
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const int error = pthread_create(&thread, &attributes, RunThread, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(start) & 0xFFFFFFFFu);
    return AddHandle(std::make_shared<ThreadObject>());
}

void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD) {
    if (t_exitJump) {
        t_exitModule = hLibModule;
        longjmp(*t_exitJump, 1);
    }
    FreeLibrary(hLibModule);
    pthread_exit(nullptr);
}

void OutputDebugStringW(LPCWSTR) {}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (!lpSystemTimeAsFileTime) return;
    SYSTEMTIME st{};
    GetSystemTime(&st);
    // Days from 1601-01-01 to the date (proleptic Gregorian calendar).
    auto daysFromCivil = [](int64_t y, unsigned m, unsigned d) {
        y -= m <= 2;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int64_t>(doe);
    };
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) - daysFromCivil(1601, 1, 1);
    const int64_t ms = (((days * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
    const uint64_t ticks = static_cast<uint64_t>(ms) * 10000u;
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
