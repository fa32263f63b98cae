// The settings exchange: opening, dispatch, load and store of the printer's default DEVMODE, and
// the DEVMODE item.
#include "outside/ddmsession.h"

#include <win/printerdefaults.h>
#include <win/sddl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <iterator>

#include "autoconfig/adcinfocontrol.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "constraints/csthandler.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "devcaps/devcaps.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "devmode/devmodehandler.h"
#include "uihost/docpropfile.h"

namespace Kwpf {

namespace {

// Answers settings requests from outside programs on a private copy of the printer's default
// DEVMODE. Open accepts the announcing request and makes the exchange; HandleEscape then checks a
// later block and dispatches it by kind and item. Load copies the DEVMODE into devmode_ and binds
// manager_ to pointers into those bytes, so it has to come before Store and before the items that
// use the manager. Store writes the bytes to the printer first and runs the settings writers only
// if that succeeded. The DEVMODE item can also pass settings through a file named by the
// DocPropFileName option.
constexpr uint32_t kFlagBit0 = 1;
constexpr uint32_t kFlagBit1 = 2;

// The capabilities whose cached answers a store renews.
constexpr WORD kRefreshedCapabilities[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE,
                                           DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS, DC_COLORDEVICE};

// Where the core's part records its own length, and the DEVMODE extra it needs for that.
constexpr DWORD kPsCoreLengthAt = 114;
// The length is a two-byte word at bytes 114 and 115 of the extra, so an extra of 117 bytes holds
// it with one byte to spare. The other pair follows the same pattern: bytes 8 and 9, and at least
// 11.
constexpr DWORD kPsCoreLengthNeeds = 117;
constexpr DWORD kUniCoreLengthAt = 8;
constexpr DWORD kUniCoreLengthNeeds = 11;

// The bytes up to and including dmDriverExtra, 72 in a DEVMODEW. With fewer than these, dmSize and
// dmDriverExtra cannot be read, and the size of the whole block is unknown.
constexpr DWORD kDevmodeHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

// Opens the printer again by its own name with full access; null when that fails (`readable`
// false when its name could not be read).
HANDLE ReopenWithFullAccess(HANDLE printer, bool& readable) {
    CPrinterInfoBuffer info(printer, 4);
    // The two outcomes stay apart because the callers treat them differently: Store goes on with
    // its own handle when the name is unreadable, but fails when the name is known and the open is
    // refused.
    readable = info.Fetch() && info.GetBuffer();
    if (!readable) return nullptr;
    const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.GetBuffer());
    if (!record->pPrinterName) {
        readable = false;
        return nullptr;
    }
    // Copied because OpenPrinterW takes a pointer to non-const text, while the record belongs to
    // the buffer of `info`.
    std::u16string name = record->pPrinterName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE reopened = nullptr;
    return OpenPrinterW(name.data(), &reopened, &defaults) ? reopened : nullptr;
}

// Hands the manager the core's interface of the side it serves; a core that is not of that side
// gives none.
void GiveCoreInterface(CDeviceModelMgrDdm& manager, IPrintCoreHelper* core, bool postScript) {
    void* side = nullptr;
    if (core && FAILED(core->QueryInterface(postScript ? IID_IPrintCoreHelperPS : IID_IPrintCoreHelperUni, &side))) {
        side = nullptr;
    }
    // The setter is called even when `side` is null, so an interface given earlier is replaced
    // rather than left behind after the core has changed.
    if (postScript) {
        manager.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(side));
    } else {
        manager.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(side));
    }
    // The manager does not hold a reference of its own; the document event keeps the core alive.
    if (side) static_cast<IUnknown*>(side)->Release();
}

}  // namespace

// Works on a copy of the head and writes it back only once the session exists, so a refused or
// failed opening leaves the caller's block untouched. The caller owns the returned session.
CDdmEscapeSession* CDdmEscapeSession::Open(HANDLE printer, IPrintCoreHelper* core, int escape, void* input,
                                           int inputSize) {
    if (escape != kDdmEscape || !input || inputSize < static_cast<int>(sizeof(DdmEscapeRequest))) return nullptr;
    DdmEscapeRequest head;
    std::memcpy(&head, input, sizeof head);
    if (head.kind != kDdmRequestControl || head.item != kDdmItemOpen) return nullptr;
    auto* session = new (std::nothrow) CDdmEscapeSession(printer, core, (head.flags & kFlagBit0) ? 1 : 0);
    if (!session) return nullptr;
    head.result = kDdmOk;
    std::memcpy(input, &head, sizeof head);
    return session;
}

CDdmEscapeSession::CDdmEscapeSession(HANDLE printer, IPrintCoreHelper* core, int mode)
    : core_(core), printer_(printer), mode_(mode) {}

// manager_ is declared before devmode_, so by default it would be destroyed after it. The explicit
// reset ends the manager while the DEVMODE bytes it was given pointers to still exist.
CDdmEscapeSession::~CDdmEscapeSession() {
    if (!tempFile_.empty()) DeleteFileW(tempFile_.c_str());
    manager_.reset();
}

// Returns false for requests it does not handle, and does so before writing to the block. Once a
// request is accepted the return is true, and success or failure is told only by the result field.
bool CDdmEscapeSession::HandleEscape(IPrintCoreHelper* core, int escape, void* input, int inputSize, bool postScript) {
    if (escape != kDdmEscape || !input || inputSize < static_cast<int>(sizeof(DdmEscapeRequest))) return false;
    postScript_ = postScript;
    // A different core pointer means the interface given to the manager belongs to the former
    // core. The manager gets the new one and is initialised again before any request is answered
    // with it.
    if (core != core_) {
        core_ = core;
        if (manager_) {
            GiveCoreInterface(*manager_, core_, postScript);
            manager_->Init(kInitModeNormal);
        }
    }
    auto* head = static_cast<DdmEscapeRequest*>(input);
    // The size check above keeps this subtraction from wrapping: an input of exactly 16 bytes
    // gives a data size of 0.
    Request request{head, static_cast<BYTE*>(input) + sizeof(DdmEscapeRequest),
                    static_cast<uint32_t>(inputSize) - static_cast<uint32_t>(sizeof(DdmEscapeRequest)), postScript};
    const uint16_t kind = head->kind;
    const uint16_t item = head->item;
    int32_t result = 0;
    if (kind == kDdmRequestControl) {
        if (item == kDdmItemLoad) {
            result = Load(postScript);
        } else if (item == kDdmItemStore) {
            result = Store(head->flags);
        } else {
            return false;
        }
        head->result = result;
        return true;
    }
    if (kind != kDdmRequestSize && kind != kDdmRequestGet && kind != kDdmRequestSet) return false;
    // Which kinds each data item answers.
    const bool size = kind == kDdmRequestSize, get = kind == kDdmRequestGet, set = kind == kDdmRequestSet;
    // Support is decided before the size check, so that an unsupported pair of kind and item
    // returns false with the result untouched instead of being reported as a failure.
    bool handled = false;
    switch (item) {
    case kDdmItemAll:
    case kDdmItemDevmode:
    case kDdmItemFontSubstitution:
    case kDdmItemSecurityWatermark: handled = true; break;
    case kDdmItemWatermarkNames:
    case kDdmItemMarginsList: handled = size || get; break;
    case kDdmItemWatermark:
    case kDdmItemMarginsEntry:
    case kDdmItemAutoConfig: handled = set; break;
    case kDdmItemMarginsRecord: handled = get || set; break;
    default: break;
    }
    if (!handled) return false;
    // The size field of a data request must not claim more than the block holds.
    if (!size && head->size > request.size) {
        head->result = kDdmFailed;
        return true;
    }
    // From here on the handlers see the size the caller claimed, which is no larger than the real
    // area. With 100 data bytes, a claim of 40 gives 40 and a claim of 101 has already failed. A
    // size request keeps the real area, as its size field is there to receive the answer.
    if (!size) request.size = head->size;
    switch (item) {
    case kDdmItemAll: result = AllItems(request); break;
    case kDdmItemDevmode: result = DevmodeItem(request); break;
    case kDdmItemFontSubstitution: result = FontSubstitutionItem(request); break;
    case kDdmItemSecurityWatermark: result = SecurityWatermarkItem(request); break;
    case kDdmItemWatermarkNames: result = WatermarkNamesItem(request); break;
    case kDdmItemWatermark: result = WatermarkItem(request); break;
    case kDdmItemMarginsList: result = MarginsListItem(request); break;
    case kDdmItemMarginsEntry: result = MarginsEntryItem(request); break;
    case kDdmItemMarginsRecord: result = MarginsRecordItem(request); break;
    case kDdmItemAutoConfig: result = AutoConfigItem(request); break;
    default: result = kDdmFailed; break;
    }
    head->result = result;
    return true;
}

// ---- Load and store ----------------------------------------------------------------------------

void* CDdmEscapeSession::LocatePrivatePart(bool postScript) {
    // Finds the plug-in's part by skipping the public part and the core's part. With dmSize 220,
    // an extra of 1000 and a recorded core length of 600, it starts at byte 820. An extra too
    // short to record a length counts as a core length of 0. An extra of 0 gives null.
    if (devmode_.size() < kDevmodeHeaderEnd) return nullptr;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const DWORD publicSize = devmode->dmSize;
    const DWORD extra = devmode->dmDriverExtra;
    const DWORD at = postScript ? kPsCoreLengthAt : kUniCoreLengthAt;
    const DWORD needs = postScript ? kPsCoreLengthNeeds : kUniCoreLengthNeeds;
    DWORD coreLength = 0;
    if (extra >= needs) {
        WORD word = 0;
        std::memcpy(&word, devmode_.data() + publicSize + at, sizeof word);
        coreLength = word;
    }
    // The plug-in's part lies inside the DEVMODE held, or there is none.
    if (coreLength >= extra) return nullptr;
    return devmode_.data() + publicSize + coreLength;
}

// Needs a manager and a loaded devmode_. The pointers lead into the vector's storage, so whoever
// replaces the DEVMODE must keep its size and bind again, because a new core length moves the
// private part.
void CDdmEscapeSession::BindManager(bool postScript) {
    GiveCoreInterface(*manager_, core_, postScript);
    manager_->SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()));
    manager_->SetOemDevmode(LocatePrivatePart(postScript));
    manager_->SetPrinterHandle(printer_);
}

// Takes a copy of the default DEVMODE and builds the manager on it. A failure before loaded_ is
// set can be tried again; a later one cannot, and devmode_ then stays filled although the result
// is a failure.
int32_t CDdmEscapeSession::Load(bool postScript) {
    if (loaded_) return kDdmFailed;  // an exchange loads once
    {
        // Level 8 carries the printer's global default DEVMODE. Mode 0 takes the one in the level
        // 2 record.
        CPrinterInfoBuffer info(printer_, mode_ == 1 ? 8 : 2);
        if (!info.Fetch() || !info.GetBuffer()) return kDdmFailed;
        const DEVMODEW* source = mode_ == 1 ? reinterpret_cast<const PRINTER_INFO_8W*>(info.GetBuffer())->pDevMode
                                            : reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer())->pDevMode;
        if (!source) return kDdmFailed;
        const DWORD total = static_cast<DWORD>(source->dmSize) + source->dmDriverExtra;
        if (total == 0 || source->dmSize < kDevmodeHeaderEnd) return kDdmFailed;
        // Public and private parts are copied together, since the source lies in the buffer of
        // `info`, which ends with this block.
        devmode_.assign(reinterpret_cast<const BYTE*>(source), reinterpret_cast<const BYTE*>(source) + total);
    }
    loaded_ = true;
    CDeviceDescription_PlugIn* description = nullptr;
    // A description that cannot be loaded is treated like a missing one: no manager is made and
    // the load reports failure, but the exception does not leave the escape.
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::exception&) {
        description = nullptr;
    }
    void* privatePart = LocatePrivatePart(postScript);
    int32_t result = kDdmFailed;
    CDevmodeHandler handler(printer_, 2);
    if (description && privatePart) {
        // The public fields are updated before the manager is bound and initialised, so that it
        // starts from the updated DEVMODE.
        handler.UpdatePublicFields(reinterpret_cast<DEVMODEW*>(devmode_.data()), privatePart, core_);
        manager_.reset(new (std::nothrow) CDeviceModelMgrDdm());
    }
    if (manager_) {
        manager_->SetDeviceDescription(description);
        BindManager(postScript);
        if (SUCCEEDED(manager_->Init(kInitModeNormal))) {
            manager_->LoadSettings(printer_, mode_ == 1 ? 1 : 2, false, false);
            result = kDdmOk;
        }
    }
    // Runs whether or not the manager could be made, so it has to cope with manager_ being null.
    FillLists();
    return result;
}

// Writes the DEVMODE and then the settings kept beside it. Flag bit 0 asks for a handle opened
// again with full access; mode 1 is refused without it.
int32_t CDdmEscapeSession::Store(uint32_t flags) {
    HANDLE target = printer_;
    HANDLE reopened = nullptr;
    if (flags & kFlagBit0) {
        bool readable = false;
        reopened = ReopenWithFullAccess(printer_, readable);
        if (readable && !reopened) return kDdmFailed;
        if (reopened) target = reopened;
    } else if (mode_ == 1) {
        return kDdmFailed;  // the defaults of every user need the printer opened with full access
    }
    int32_t result = kDdmFailed;
    if (manager_ && !devmode_.empty()) {
        auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
        const DWORD size = static_cast<DWORD>(devmode_.size());
        bool written = false;
        // Mode 0 writes the current user's defaults at level 9 and marks the DEVMODE with
        // PrinterPreference first, so the mark is part of what is written. Mode 1 writes the
        // global defaults at level 8.
        if (mode_ == 0) {
            manager_->SetOptionInDevmode(devmode, size, "PrinterPreference", "True");
            PRINTER_INFO_9W record{devmode};
            written = SetPrinterW(target, 9, reinterpret_cast<BYTE*>(&record), 0) != FALSE;
        } else {
            PRINTER_INFO_8W record{devmode};
            written = SetPrinterW(target, 8, reinterpret_cast<BYTE*>(&record), 0) != FALSE;
        }
        if (written) {
            // Every settings store and list writer runs; a failing one makes the store fail.
            bool stored = manager_->SaveSettings(target, 0);
            // The call stands to the left of && on purpose: with `stored` first, one failure would
            // short-circuit and skip the writers after it.
            stored = manager_->SaveSettings(target, 4) && stored;
            stored = manager_->SaveSettings(target, mode_ == 1 ? 1 : 2) && stored;
            stored = StoreFontSubstitutions(target) && stored;
            stored = StoreSecurityWatermark() && stored;
            StoreWatermarks(target);  // the user watermarks, whose failures are not reported
            RefreshCapabilities(target, (flags & kFlagBit0) ? 1 : 2);
            // A failure here does not undo anything: the DEVMODE has already been written by then,
            // and the other writers have run.
            result = stored ? kDdmOk : kDdmFailed;
        }
    }
    // Only the handle opened here is closed; printer_ stays open for later requests.
    if (reopened) ClosePrinter(reopened);
    return result;
}

// ---- Item 12: device auto-configuration ---------------------------------------------------------

int32_t CDdmEscapeSession::AutoConfigItem(const Request& request) {
    constexpr uint32_t kAddressField = 512;
    if (!request.data || request.size == 0 || request.data[0] == '\0') return kDdmNoAddress;
    // Each text is read within its field and within the block.
    const char* data = reinterpret_cast<const char*>(request.data);
    // The block need not hold terminated texts. The address takes at most 512 bytes and the
    // community what follows: a block of 520 bytes leaves at most 8 for it, and one of 512 or
    // fewer leaves it empty.
    const std::string address(data, strnlen(data, std::min(request.size, kAddressField)));
    std::string community;
    if (request.size > kAddressField) community.assign(data + kAddressField, strnlen(data + kAddressField, request.size - kAddressField));
    CDeviceDescription_PlugIn* description = manager_ ? manager_->GetDeviceDescription() : nullptr;
    if (!description) return kDdmFailed;
    CDataMgr dataMgr;
    dataMgr.SetDeviceModelMgr(manager_.get());
    dataMgr.SetPrinterHandle(printer_);
    CResourceHandler resources(description->GetBaseFolder());
    dataMgr.SetResourceHandler(&resources);
    CMgrCurrentOptionSource source(manager_.get());
    CLayoutHandler layout;
    // The layout handler is attached only if it could be initialised; the run goes ahead without
    // one otherwise.
    if (layout.Init(description, &source)) dataMgr.SetLayoutHandler(&layout);
    std::unique_ptr<CCstHandler> constraints(CCstHandler::Create(description, manager_.get()));
    dataMgr.SetCstHandler(constraints.get());
    CADCInfomationControl control(nullptr, &dataMgr);
    const int32_t run = control.ExecuteWithAddress(address, community);
    int32_t result = kDdmFailed;
    if (run == 0) {
        bool readable = false;
        // The configuration found is saved through a handle with full access, opened only after
        // the run has succeeded. A refused open has its own result code, apart from a name that
        // cannot be read.
        HANDLE reopened = ReopenWithFullAccess(printer_, readable);
        if (!readable) {
            result = kDdmFailed;
        } else if (!reopened) {
            result = kDdmNotReopened;
        } else {
            dataMgr.SaveSettings(reopened, 9);
            RefreshCapabilities(reopened, 1);
            ClosePrinter(reopened);
            result = kDdmOk;
        }
    } else if (run >= 1 && run <= 8) {
        // Run results 1 to 8 become consecutive codes downwards: 1 gives -27 and 8 gives -34. Any
        // other non-zero result stays kDdmFailed.
        result = kDdmAutoConfigFailed - (run - 1);
    }
    // The handlers are declared after dataMgr and so are destroyed before it. Detaching them here
    // keeps it from holding pointers to objects that are gone.
    dataMgr.SetCstHandler(nullptr);
    dataMgr.SetLayoutHandler(nullptr);
    dataMgr.SetResourceHandler(nullptr);
    return result;
}

void CDdmEscapeSession::RefreshCapabilities(HANDLE printer, DWORD scope) {
    CDevCaps_Handler handler(manager_.get(), postScript_, printer, true);
    handler.Refresh(kRefreshedCapabilities, static_cast<DWORD>(std::size(kRefreshedCapabilities)), scope, false);
}

// ---- The DEVMODE item ----------------------------------------------------------------------------

bool CDdmEscapeSession::EnsureTempFile() {
    // One file serves the whole exchange; the destructor deletes it.
    if (!tempFile_.empty()) return true;
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW gives 0 on failure and the needed length when the buffer is too short, so both
    // bounds are needed.
    if (length < 1 || length > 259) return false;
    WCHAR name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder, u"ddm", 0, name) == 0) return false;
    // The file holds the user's settings: made again so that only its owner may open it.
    DeleteFileW(name);
    PVOID descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // CREATE_NEW fails if something else has taken the name since the delete, so a file with other
    // access rights is never adopted.
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    // Set only now, so that tempFile_ names a file made here and the destructor deletes nothing
    // else.
    tempFile_ = name;
    return true;
}

// Paths are compared as exact text, so another spelling of the same path is not recognised.
bool CDdmEscapeSession::IsKnownSettingsFile(const std::string& utf8Path) {
    const std::u16string path = Utf8ToWString(utf8Path);
    if (!tempFile_.empty() && path == tempFile_) return true;
    std::map<std::u16string, DocPropFileOwner> registered;
    CDocPropFile(printer_).ReadRegisteredFiles(registered);
    return registered.count(path) != 0;
}

int32_t CDdmEscapeSession::DevmodeItem(const Request& request) {
    const DWORD size = static_cast<DWORD>(devmode_.size());
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    if (request.head->kind == kDdmRequestSize) {
        request.head->size = size;
        return kDdmOk;
    }
    const uint32_t flags = request.head->flags;
    if (request.head->kind == kDdmRequestGet) {
        if (request.size < size) return kDdmTooSmall;
        std::string previous;
        // The present name is copied before anything changes: flag bit 1 needs it to restore the
        // option afterwards, and flag bit 0 needs it as the file to write. Bit 1 wins when both
        // are set.
        if (flags & (kFlagBit0 | kFlagBit1)) {
            if (!manager_) return kDdmFailed;
            PCSTR name = nullptr;
            if (FAILED(manager_->GetOptionFromDevmode(devmode, size, "DocPropFileName", &name))) return kDdmFailed;
            previous = name ? name : "";
        }
        if (flags & kFlagBit1) {
            if (!EnsureTempFile()) return kDdmFailed;
            const std::string path = WStringToUtf8(tempFile_);
            if (FAILED(manager_->SetOptionInDevmode(devmode, size, "DocPropFileName", path.c_str()))) return kDdmFailed;
            manager_->SetOptionString("DocPropFileName", path);
            manager_->SaveSettings(printer_, 6);
        } else if ((flags & kFlagBit0) && !previous.empty()) {
            // Only into a settings file this driver made.
            if (!IsKnownSettingsFile(previous)) return kDdmFailed;
            manager_->SetOptionString("DocPropFileName", previous);
            manager_->SaveSettings(printer_, 6);
        }
        if (size) std::memcpy(request.data, devmode_.data(), size);
        // The caller's copy has been taken and names the temporary file. The held DEVMODE and the
        // manager go back to the former name, so a later store does not write the temporary one.
        if (flags & kFlagBit1) {
            if (FAILED(manager_->SetOptionInDevmode(devmode, size, "DocPropFileName", previous.c_str()))) {
                return kDdmFailed;
            }
            manager_->SetOptionString("DocPropFileName", previous);
        }
        return kDdmOk;
    }
    // Set: the whole DEVMODE, of exactly the loaded size and layout.
    if (!manager_ || devmode_.empty()) return kDdmFailed;
    if (request.size != size) return kDdmWrongSize;
    DEVMODEW header{};
    std::memcpy(&header, request.data, kDevmodeHeaderEnd);
    // Equal dmSize and dmDriverExtra keep the length of devmode_ true for the new bytes. Offsets
    // worked out from these fields therefore still fall inside the vector.
    if (header.dmSize != devmode->dmSize || header.dmDriverExtra != devmode->dmDriverExtra) return kDdmFailed;
    // The recorded core length can be judged only once the new bytes are in place, so the old ones
    // are kept to put back if no private part is found.
    const std::vector<BYTE> kept = devmode_;
    std::memcpy(devmode_.data(), request.data, size);
    if (!LocatePrivatePart(request.postScript)) {
        devmode_ = kept;
        return kDdmFailed;
    }
    BindManager(request.postScript);
    if (FAILED(manager_->Init(kInitModeNormal))) return kDdmFailed;
    // Locked settings are restored after the incoming DEVMODE has been taken over, as they would
    // otherwise be overwritten by it.
    manager_->RestoreLockedSettings(devmode, size);
    if (flags & kFlagBit0) {
        PCSTR name = nullptr;
        if (FAILED(manager_->GetOptionFromDevmode(devmode, size, "DocPropFileName", &name))) return kDdmFailed;
        const std::string path = name ? name : "";
        // Settings are read only from a file this driver made; other paths are left alone.
        if (!path.empty() && IsKnownSettingsFile(path)) {
            manager_->SetOptionString("DocPropFileName", path);
            manager_->LoadSettings(printer_, 6, false, false);
        }
    }
    return kDdmOk;
}

}  // namespace Kwpf
