// The document-event entry and the per-printer-handle registry of event objects.
#include <windows.h>

#include "base/globals.h"
#include "docevents/docevent.h"
#include "uihost/plugmodule.h"

namespace Kwpf {

const char kDdmMutexPS[] = "Local\\Mutex for DDM IF";
const char kDdmMutexUni[] = "Local\\Mutex for UniDrv DDM IF";

namespace {

// Events each driver kind asks for, by event number (index 0 unused); CREATEDCPRE, CREATEDCPOST,
// DELETEDC and ESCAPE are decided apart.
constexpr bool kWantedPS[15] = {false, false, false, false, true, true, true, false,
                                false, false, false, false, false, true, true};
constexpr bool kWantedUni[15] = {false, false, false, false, true, true, false, true,
                                 true,  false, false, false, false, true, true};

// True while an outside program runs the numbered settings channel: its mutex exists. A mutex
// this probe makes itself is closed at once, so it never lingers.
bool IsDdmChannelRunning(int driverKind) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, driverKind == kDocEventDriverUni ? kDdmMutexUni : kDdmMutexPS);
    const DWORD error = GetLastError();
    if (!mutex) return false;
    CloseHandle(mutex);
    return error == ERROR_ALREADY_EXISTS;
}

INT AnswerFilter(PVOID pvOut, ULONG cbOut, int driverKind) {
    auto* filter = static_cast<DOCEVENT_FILTER*>(pvOut);
    if (!filter) return DOCUMENTEVENT_FAILURE;
    // The answer never goes beyond the entries the spooler allocated, nor beyond the bytes it
    // gave (when it said how many).
    UINT room = filter->cElementsAllocated;
    const size_t header = offsetof(DOCEVENT_FILTER, aDocEventCall);
    if (cbOut != 0) {
        const size_t byBytes = cbOut > header ? (cbOut - header) / sizeof(DWORD) : 0;
        if (byBytes < room) room = static_cast<UINT>(byBytes);
    }
    const bool* table = driverKind == kDocEventDriverUni ? kWantedUni : kWantedPS;
    filter->cElementsReturned = 0;
    for (DWORD event = 1; event <= DOCUMENTEVENT_QUERYFILTER; ++event) {
        bool wanted;
        // CREATEDCPOST without a device context is the only word that one was not made after
        // CREATEDCPRE made the event object: no DELETEDC follows it.
        if (event == DOCUMENTEVENT_CREATEDCPRE || event == DOCUMENTEVENT_CREATEDCPOST ||
            event == DOCUMENTEVENT_DELETEDC) {
            wanted = true;
        } else if (event == DOCUMENTEVENT_ESCAPE) {
            wanted = IsDdmChannelRunning(driverKind);
        } else {
            wanted = table[event];
        }
        if (!wanted) continue;
        if (filter->cElementsReturned >= room) break;
        filter->aDocEventCall[filter->cElementsReturned++] = event;
    }
    return DOCUMENTEVENT_SUCCESS;
}

// Enters the registry's lock for a scope.
class RegistryLock {
public:
    RegistryLock() { EnterCriticalSection(&DocumentEventLock().m_cs); }
    ~RegistryLock() { LeaveCriticalSection(&DocumentEventLock().m_cs); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

// The plug-in's own module: known from the library start, else looked up by name.
HMODULE OwnModule() {
    HMODULE module = GetPlugInModule();
    if (!module) module = GetModuleHandleW(u"kwuiplug");
    return module;
}

}  // namespace

// Takes and gives back the module reference of a registered object.
class CDocEventRegistryAccess {
public:
    static void Pin(CDocEvent* event) {
        HMODULE module = OwnModule();
        if (!module) return;
        WCHAR path[260] = {};
        const DWORD length = GetModuleFileNameW(module, path, 260);
        if (length == 0 || length >= 260) return;
        event->modulePinned_ = LoadLibraryW(path) != nullptr;
    }
};

CDocEvent* CDocEvent::Create(HANDLE hPrinter, int driverKind) {
    RegistryLock lock;
    std::unique_ptr<CDocEvent> event;
    if (driverKind == kDocEventDriverPS) {
        event = std::make_unique<CDocEventPS>(hPrinter);
    } else if (driverKind == kDocEventDriverUni) {
        event = std::make_unique<CDocEventPCLZRN>(hPrinter);
    } else {
        return nullptr;
    }
    auto& map = DocumentEventMap();
    if (map.count(hPrinter)) Remove(hPrinter);
    CDocEvent* made = event.release();
    map[hPrinter] = made;
    CDocEventRegistryAccess::Pin(made);
    return made;
}

bool CDocEvent::Remove(HANDLE hPrinter) {
    CDocEvent* event = nullptr;
    {
        RegistryLock lock;
        auto& map = DocumentEventMap();
        auto it = map.find(hPrinter);
        if (it == map.end() || !it->second) return false;
        event = it->second;
        map.erase(it);
        // The object goes first; the module it pinned is released after it.
        const bool pinned = event->modulePinned_;
        event->modulePinned_ = false;
        delete event;
        if (pinned) {
            if (HMODULE module = OwnModule()) FreeLibrary(module);
        }
    }
    return true;
}

CDocEvent* CDocEvent::Find(HANDLE hPrinter) {
    RegistryLock lock;
    auto& map = DocumentEventMap();
    auto it = map.find(hPrinter);
    return it == map.end() ? nullptr : it->second;
}

INT CDocEvent::HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                   PVOID pvOut, IPrintCoreHelper* helper, int driverKind) {
    if (iEsc == DOCUMENTEVENT_QUERYFILTER) return AnswerFilter(pvOut, cbOut, driverKind);

    if (iEsc == DOCUMENTEVENT_CREATEDCPRE) {
        const auto* create = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn);
        // Without its record the event cannot say what kind of context it is: nothing is made.
        if (!create) return DOCUMENTEVENT_UNSUPPORTED;
        if (create->bIC) return DOCUMENTEVENT_SUCCESS;  // an information context
        CDocEvent* event = Create(hPrinter, driverKind);
        if (!event) return DOCUMENTEVENT_UNSUPPORTED;
        return event->Dispatch(iEsc, hdc, cbIn, pvIn, cbOut, pvOut, helper);
    }

    CDocEvent* event = nullptr;
    {
        RegistryLock lock;
        auto& map = DocumentEventMap();
        if (!map.empty()) {
            auto it = map.find(hPrinter);
            if (it != map.end()) event = it->second;
        }
    }
    if (!event) return DOCUMENTEVENT_UNSUPPORTED;
    const INT result = event->Dispatch(iEsc, hdc, cbIn, pvIn, cbOut, pvOut, helper);
    // A failed CreateDC ends the object's life as DeleteDC does.
    if (iEsc == DOCUMENTEVENT_DELETEDC || (iEsc == DOCUMENTEVENT_CREATEDCPOST && !hdc)) {
        {
            RegistryLock lock;
            if (!DocumentEventMap().empty()) Remove(hPrinter);
        }
        return result == DOCUMENTEVENT_UNSUPPORTED ? DOCUMENTEVENT_SUCCESS : result;
    }
    return result;
}

}  // namespace Kwpf
