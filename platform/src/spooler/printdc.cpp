// Printer device contexts at print time: escapes routed to whoever renders the printer, the
// document and page calls (each document is a job in the spooler's queue), named mutexes, the
// computer's name, the one security descriptor text the stand-in knows, and ShellExecuteW.
#include "gdi/gdi_internal.h"
#include "kernel/platform_internal.h"
#include "spooler/printdc_internal.h"

#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/printdc.h>
#include <windows.h>
#include <win/docevent.h>
#include <win/namedobj.h>
#include <win/sddl.h>
#include <win/shellexec.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using namespace KwPlatInternal;

namespace {

// ---- Escape handlers and document state per context -----------------------------------------

struct PrintState {
    // One mutex for all the state here. It is not recursive, so handlers, routes and observers are
    // copied out under it and called after its release; one that called back into StartPage, for
    // example, would otherwise lock up.
    std::mutex lock;
    std::map<std::u16string, KwPlat::EscapeHandler> handlers;  // folded printer name; "" for all
    KwPlat::DocumentObserver observer;
    struct Document {
        unsigned jobId = 0;
        bool inPage = false;
    };
    // An entry exists from StartDocW until EndDoc or AbortDoc, so its presence alone means that a
    // document is open on the context.
    std::map<uintptr_t, Document> documents;  // per context
    std::map<std::u16string, KwPlat::DocumentEventRoute> routes;  // folded printer name
    struct Filter {
        // While this is false, SendEscapeEvent lets the escape event through. True with an empty
        // `wanted` means the driver wants no events, which holds it back.
        bool answered = false;     // the driver named the events it wants
        std::vector<int> wanted;
    };
    std::map<uintptr_t, Filter> filters;  // per context made with a route
    std::vector<KwPlat::ShellExecuteRecord> shellCalls;
};

PrintState& State() {
    static auto* state = new PrintState();
    return *state;
}

void Notify(HDC hdc, const std::u16string& printer, const char* call, unsigned jobId) {
    KwPlat::DocumentObserver observer;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        observer = State().observer;
    }
    if (observer) observer(hdc, printer, call, jobId);
}

// ---- Named mutexes --------------------------------------------------------------------------

class MutexObject;

struct NamedObjects {
    std::mutex lock;
    // Weak references, so the table itself does not keep a mutex alive once its handles are
    // closed.
    std::map<std::u16string, std::weak_ptr<MutexObject>> mutexes;  // by name as given (case-sensitive)
};

NamedObjects& Names() {
    static auto* names = new NamedObjects();
    return *names;
}

// One mutex; every handle shares it, and the last handle closed frees the name.
class MutexObject : public KernelObject {
public:
    explicit MutexObject(std::u16string name) : KernelObject(Kind::Mutex), name_(std::move(name)) {}
    ~MutexObject() override {
        if (name_.empty()) return;
        auto& n = Names();
        std::lock_guard<std::mutex> guard(n.lock);
        auto it = n.mutexes.find(name_);
        // While this destructor waits for the lock, CreateMutexW may have put a new mutex under
        // the same name. Only an expired entry is erased; otherwise the new mutex would drop out
        // of the table and a later call would create a second one.
        if (it != n.mutexes.end() && it->second.expired()) n.mutexes.erase(it);
    }

private:
    std::u16string name_;
};

// Each handle is its own table entry holding the shared mutex.
class MutexHandle : public KernelObject {
public:
    // Opening one name twice gives two handles that can be closed one by one; each holds a
    // reference to the shared mutex.
    explicit MutexHandle(std::shared_ptr<MutexObject> mutex) : KernelObject(Kind::Mutex), mutex_(std::move(mutex)) {}

private:
    std::shared_ptr<MutexObject> mutex_;
};

// Marker of the owner-only descriptor.
constexpr char kOwnerOnlyMarker[] = "KwPlat:OwnerOnlyDescriptor";

}  // namespace

namespace KwPlatInternal {

// Compares the marker with its terminator, so a descriptor that is not null must have that many
// readable bytes.
bool IsOwnerOnlyDescriptor(const void* descriptor) {
    return descriptor && std::memcmp(descriptor, kOwnerOnlyMarker, sizeof kOwnerOnlyMarker) == 0;
}

}  // namespace KwPlatInternal

// ---- Control interface ------------------------------------------------------------------------

namespace KwPlat {

// The name is folded here and in ExtEscape alike, so both reach the same entry. An empty handler
// removes the entry.
void SetEscapeHandler(const std::u16string& printer, EscapeHandler handler) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (handler) {
        State().handlers[FoldString(printer)] = std::move(handler);
    } else {
        State().handlers.erase(FoldString(printer));
    }
}

void ClearEscapeHandlers() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().handlers.clear();
}

// A route gets the escapes only of contexts for which AskDocumentEventFilter ran while a route was
// set; for others there is no filter entry and it is not called.
void SetDocumentEventRoute(const std::u16string& printer, DocumentEventRoute route) {
    std::lock_guard<std::mutex> guard(State().lock);
    if (route) {
        State().routes[FoldString(printer)] = std::move(route);
    } else {
        State().routes.erase(FoldString(printer));
    }
}

void SetDocumentObserver(DocumentObserver observer) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().observer = std::move(observer);
}

std::vector<ShellExecuteRecord> GetShellExecuted() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().shellCalls;
}

void ClearShellExecuted() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().shellCalls.clear();
}

}  // namespace KwPlat

// ---- Escapes ----------------------------------------------------------------------------------

namespace {

// Returns a copy, empty when the printer has no route, so that it can be called without the lock.
KwPlat::DocumentEventRoute RouteOf(const std::u16string& printer) {
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().routes.find(FoldString(printer));
    return it == State().routes.end() ? KwPlat::DocumentEventRoute() : it->second;
}

// Sends DOCUMENTEVENT_ESCAPE when the context's filter lets it through; true when the driver's
// configuration side took the escape.
bool SendEscapeEvent(HDC hdc, const std::u16string& printer, int iEscape, int cjInput, LPCSTR lpInData) {
    KwPlat::DocumentEventRoute route = RouteOf(printer);
    if (!route) return false;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().filters.find(reinterpret_cast<uintptr_t>(hdc));
        if (it == State().filters.end()) return false;  // made before the route: GDI never asked
        const auto& filter = it->second;
        if (filter.answered && std::find(filter.wanted.begin(), filter.wanted.end(), DOCUMENTEVENT_ESCAPE) ==
                                   filter.wanted.end()) {
            return false;
        }
    }
    // The input belongs to the application; the driver reads and answers in it.
    DOCEVENT_ESCAPE escape{iEscape, cjInput, const_cast<char*>(lpInData)};
    return route(hdc, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, 0, nullptr) == DOCUMENTEVENT_SUCCESS;
}

}  // namespace

namespace KwPlatInternal {

// Asks the printer's route which events it wants and records the answer for SendEscapeEvent. The
// route runs before the lock is taken.
void AskDocumentEventFilter(HDC hdc, const std::u16string& device) {
    KwPlat::DocumentEventRoute route = RouteOf(device);
    if (!route) return;
    constexpr unsigned kRoom = 32;
    std::vector<BYTE> buffer(sizeof(DOCEVENT_FILTER) + kRoom * sizeof(DWORD), 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
    filter->cbSize = static_cast<UINT>(buffer.size());
    filter->cElementsAllocated = kRoom;
    // Preset to the largest UINT, so a driver that reports success without writing a count fails
    // the test against 32 below and counts as not having answered.
    filter->cElementsReturned = static_cast<UINT>(-1);
    const int answer = route(hdc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, static_cast<unsigned long>(buffer.size()), filter);
    PrintState::Filter record;
    // A count of 3 copies three numbers into `wanted`; a count of 0 is a usable answer that asks
    // for no events. The upper limit keeps the loop inside the buffer.
    if (answer == DOCUMENTEVENT_SUCCESS && filter->cElementsReturned <= kRoom) {
        record.answered = true;
        for (UINT i = 0; i < filter->cElementsReturned; ++i) record.wanted.push_back(static_cast<int>(filter->aDocEventCall[i]));
    }
    std::lock_guard<std::mutex> guard(State().lock);
    State().filters[reinterpret_cast<uintptr_t>(hdc)] = std::move(record);
}

}  // namespace KwPlatInternal

// Offers the escape to the route first, then to the handler. Returns 0 when no device is found for
// the context or nothing handles the escape, -1 for bad arguments, 1 when the route took it, and
// otherwise the handler's own result.
int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
    std::u16string printer;
    if (!GetContextDevice(hdc, printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && !lpInData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (SendEscapeEvent(hdc, printer, iEscape, cjInput, lpInData)) return 1;
    KwPlat::EscapeHandler handler;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().handlers.find(FoldString(printer));
        // A printer's own handler goes before the one for all printers.
        if (it == State().handlers.end()) it = State().handlers.find(u"");
        if (it != State().handlers.end()) handler = it->second;
    }
    if (!handler) return 0;  // nothing renders this printer: the escape is not supported
    return handler(hdc, printer, iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

// ---- Documents ----------------------------------------------------------------------------------

int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
    std::u16string printer;
    if (!GetContextDevice(hdc, printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!lpdi || lpdi->cbSize < static_cast<int>(sizeof(DOCINFOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // One document at a time per context: a second StartDocW fails until EndDoc or AbortDoc
        // has removed the first.
        if (State().documents.count(reinterpret_cast<uintptr_t>(hdc))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    KwPlat::JobDefinition job;
    job.document = lpdi->lpszDocName ? lpdi->lpszDocName : u"";
    job.datatype = lpdi->lpszDatatype ? lpdi->lpszDatatype : u"RAW";
    SetJobOwner(job);
    // Job ids are the machine's, as the spooler hands them out: a job printed at the same time
    // by another process gets another id.
    DWORD idError = ERROR_SUCCESS;
    bool added = EditPrinterJobs(printer, [&](std::vector<KwPlat::JobDefinition>& jobs) {
        // The id is chosen from the same list the job then joins, within one edit. `job` is
        // captured by reference, so its id is known afterwards; with id 0 nothing is added.
        job.jobId = NewJobId(printer, jobs, idError);
        if (job.jobId != 0) jobs.push_back(job);
    });
    // Two failures are told apart: an edit that failed is reported as a bad printer name, while
    // one that ran but gave no id leaves the reason in idError.
    if (!added) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return 0;
    }
    if (job.jobId == 0) {
        SetLastError(idError);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Indexing creates the entry, with no page open. It is made only after the job is queued,
        // so a failed StartDocW leaves the context free for another try.
        State().documents[reinterpret_cast<uintptr_t>(hdc)].jobId = job.jobId;
    }
    Notify(hdc, printer, "StartDoc", job.jobId);
    return static_cast<int>(job.jobId);
}

namespace {

// Applies one page or document step; 1 when the context is in the state the step needs.
int DocumentStep(HDC hdc, const char* call) {
    std::u16string printer;
    if (!GetContextDevice(hdc, printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    unsigned jobId = 0;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        auto it = State().documents.find(reinterpret_cast<uintptr_t>(hdc));
        if (it == State().documents.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Taken before the entry may be erased below; the job edit and the observer still need it.
        jobId = it->second.jobId;
        const std::string step = call;
        // Pages must alternate: a second StartPage without an EndPage returns 0, sets no error and
        // is not reported to the observer. EndDoc and AbortDoc take the last branch and close the
        // document whether or not a page is open.
        if (step == "StartPage") {
            if (it->second.inPage) return 0;
            it->second.inPage = true;
        } else if (step == "EndPage") {
            if (!it->second.inPage) return 0;
            it->second.inPage = false;
        } else {
            State().documents.erase(it);
        }
    }
    // EndDoc leaves the job in the queue; AbortDoc takes it out. A job already gone from the list
    // is no error.
    if (std::string(call) == "AbortDoc") {
        EditPrinterJobs(printer, [&](std::vector<KwPlat::JobDefinition>& jobs) {
            for (auto it = jobs.begin(); it != jobs.end(); ++it) {
                if (it->jobId == jobId) {
                    jobs.erase(it);
                    break;
                }
            }
        });
    }
    Notify(hdc, printer, call, jobId);
    return 1;
}

}  // namespace

int StartPage(HDC hdc) {
    KwPlat::NewPrinterPage(hdc);
    return DocumentStep(hdc, "StartPage");
}
int EndPage(HDC hdc) { return DocumentStep(hdc, "EndPage"); }
int EndDoc(HDC hdc) { return DocumentStep(hdc, "EndDoc"); }
int AbortDoc(HDC hdc) { return DocumentStep(hdc, "AbortDoc"); }

// ---- Named mutexes and the computer name -----------------------------------------------------------

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR lpName) {
    std::u16string name = lpName ? lpName : u"";
    // Declared outside the locked block: ~MutexObject takes the same lock, so a last reference
    // must not be dropped while it is held.
    std::shared_ptr<MutexObject> mutex;
    bool existed = false;
    if (!name.empty()) {
        auto& n = Names();
        std::lock_guard<std::mutex> guard(n.lock);
        // Indexing creates an empty entry for a new name, and lock() gives null for that as for a
        // mutex already gone. Lookup and insertion share one lock, so two threads asking for one
        // name get the same mutex.
        mutex = n.mutexes[name].lock();
        existed = mutex != nullptr;
        if (!mutex) {
            mutex = std::make_shared<MutexObject>(name);
            n.mutexes[name] = mutex;
        }
    } else {
        mutex = std::make_shared<MutexObject>(name);
    }
    HANDLE handle = AddHandle(std::make_shared<MutexHandle>(std::move(mutex)));
    // Set after AddHandle so that nothing here overwrites it. A handle is returned either way;
    // only the last error tells the caller that the name was in use.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Null stays null and means an unnamed mutex. Other names are converted from UTF-8 and share the
// table of CreateMutexW.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR lpName) {
    if (!lpName) return CreateMutexW(attributes, initialOwner, nullptr);
    const std::u16string name = Utf8ToUtf16(lpName);
    return CreateMutexW(attributes, initialOwner, name.c_str());
}

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR value[256] = {};
    DWORD length = GetEnvironmentVariableW(u"COMPUTERNAME", value, 256);
    // A length of 0 means unset or empty, and 256 or more that the value did not fit; both fall
    // back to the fixed name.
    std::u16string name = (length > 0 && length < 256) ? std::u16string(value, length) : u"KWPC";
    // The limit is 15 characters: "workstation-number-7" ends as "WORKSTATION-NUM".
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    for (auto& c : name) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    // *nSize counts the terminator on the way in and on failure, but not on success. For "KWPC" a
    // size of 4 fails and becomes 5; a size of 5 succeeds and becomes 4.
    if (!lpBuffer || *nSize < name.size() + 1) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}

// ---- Security descriptor text ---------------------------------------------------------------------

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PVOID* SecurityDescriptor, ULONG* SecurityDescriptorSize) {
    if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The text must match character for character; another spelling of the same rights is refused.
    if (std::u16string(StringSecurityDescriptor) != u"D:P(A;;FA;;;OW)") {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    // The block holds the marker and not a real descriptor structure, so only
    // IsOwnerOnlyDescriptor can make sense of it. It comes from LocalAlloc, so the caller frees it
    // with LocalFree.
    void* block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof kOwnerOnlyMarker);
    if (!block) return FALSE;
    std::memcpy(block, kOwnerOnlyMarker, sizeof kOwnerOnlyMarker);
    *SecurityDescriptor = block;
    if (SecurityDescriptorSize) *SecurityDescriptorSize = sizeof kOwnerOnlyMarker;
    return TRUE;
}

// ---- Shell ----------------------------------------------------------------------------------------

constexpr uintptr_t kShellStarted = 42;   // any value above 32 is success
constexpr uintptr_t kShellFileNotFound = 2;  // SE_ERR_FNF
constexpr uintptr_t kShellNoAssociation = 31;  // SE_ERR_NOASSOC

// Starts no program: it records the call and returns an integer in the form of an HINSTANCE. An
// operation other than open gives 31, a missing file 2 and the rest 42.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd) {
    KwPlat::ShellExecuteRecord record;
    record.operation = lpOperation ? lpOperation : u"";
    record.file = lpFile ? lpFile : u"";
    record.parameters = lpParameters ? lpParameters : u"";
    record.directory = lpDirectory ? lpDirectory : u"";
    record.showCommand = nShowCmd;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Recorded before the checks, so calls that fail below appear in GetShellExecuted too.
        State().shellCalls.push_back(record);
    }
    const bool open = record.operation.empty() || record.operation == u"open";
    if (!open) return reinterpret_cast<HINSTANCE>(kShellNoAssociation);
    // An address (a scheme of two letters or more, so not a drive letter) goes to the browser;
    // a program or document must be there, or the shell says so to the user and fails.
    const size_t colon = record.file.find(u':');
    // In "C:\a.txt" the colon is at 1, so it is a path; in "mailto:" it is at 6, so it is an
    // address and no file is looked for.
    const bool address = colon != std::u16string::npos && colon >= 2;
    if (!address && (record.file.empty() || GetFileAttributesW(record.file.c_str()) == INVALID_FILE_ATTRIBUTES)) {
        const std::u16string text = u"Windows cannot find '" + record.file +
                                    u"'. Make sure you typed the name correctly, and then try again.";
        MessageBoxW(hwnd, text.c_str(), record.file.c_str(), MB_OK | MB_ICONERROR);
        // Set after the message box, which could change the last error itself.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return reinterpret_cast<HINSTANCE>(kShellFileNotFound);
    }
    return reinterpret_cast<HINSTANCE>(kShellStarted);
}
