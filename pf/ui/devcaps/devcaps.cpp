/*
 * Answers Windows device capability queries from stored copies where it can. A handler finds or
 * makes the object for a capability index and passes the query on; the object tries its long-lived
 * copy, then the user's cache entry, and reaches Compute only when the call is forced or it has no
 * cache. Refreshing rewrites the long-lived copies, if asked only for capabilities flagged as
 * changed. The objects keep plain pointers to the handler's cache and manager, so they must be
 * destroyed before either. The device variant can swap the given manager for one built on the
 * printer's default DEVMODE.
 */
#include "devcaps/devcaps.h"

#include <cstring>
#include <limits>

#include "devcaps/devcapscache.h"
#include "devcaps/devcapsobjects.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// The one list of change flags: they are reset together, copied together to a device handler's own
// manager, and any one of them being on asks for a refresh.
constexpr const char* kChangeFlags[] = {kCapsOtherChanged, kCapsInputBinsChanged, kCapsExtentChanged,
                                        kCapsPapersChanged};

// The paper capabilities depend on the system's forms as well as on the driver, so their stored
// answers need a further validity check.
bool IsPaperIndex(WORD index) {
    return index == DC_PAPERS || index == DC_PAPERSIZE || index == DC_PAPERNAMES;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDevCaps

CDevCaps::CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode)
    : manager_(manager), cache_(cache), resultCode_(resultCode) {}

CDevCaps::~CDevCaps() = default;

bool CDevCaps::Query(WORD index, bool force, void* output, DWORD dwOld, DWORD* result) {
    if (QueryLongLived(index, output, dwOld, result, force)) {
        return true;
    }
    // With a cache and no force, the query ends inside this block: a missing, stale or unreadable
    // entry gives false and nothing is computed.
    if (UseCache(force)) {
        std::u16string name;
        if (GetCapabilityName(index, name) && cache_->IsUserEntryFresh(name)) {
            return ReadCache(index, output, dwOld, result);
        }
        // Not fresh: the caller refreshes its manager from the call's DEVMODEs and asks again.
        return false;
    }
    const bool computed = Compute(index, output, dwOld, result);
    // Only a successful answer is stored, and a caller that passes no result pointer has a count
    // of 0 recorded.
    if (computed && cache_) {
        WriteCache(index, output, result ? *result : 0);
    }
    return computed;
}

bool CDevCaps::Refresh(WORD index, DWORD mode, bool onlyChanged) {
    // An unchanged capability counts as refreshed, so skipping it reports success.
    if (onlyChanged && !IsChanged(index, mode)) {
        return true;
    }
    DWORD result = 0;
    // Nothing is handed back to a caller here; the mode decides whether the copy is written for
    // the whole printer or for the user.
    return StoreLongLived(index, nullptr, 0, &result, mode);
}

HRESULT CDevCaps::GetResultCode() {
    return resultCode_;
}

// The default for a capability without a long-lived copy: false sends a forced or uncached Query
// on to Compute.
bool CDevCaps::StoreLongLived(WORD, void*, DWORD, DWORD*, DWORD) {
    return false;
}

// Without a name there is no cache entry to read or write, so the cache paths give up on this
// default.
bool CDevCaps::GetCapabilityName(WORD, std::u16string&) {
    return false;
}

// A size of 0 makes both write methods refuse an answer that comes with output data.
DWORD CDevCaps::GetOutputSize(WORD, DWORD) {
    return 0;
}

bool CDevCaps::ReadCache(WORD index, void* output, DWORD, DWORD* result) {
    std::u16string name;
    if (!cache_ || !GetCapabilityName(index, name)) {
        return false;
    }
    DWORD count = 0;
    if (!ReadStoredAnswer(true, name, index, output, count)) {
        return false;
    }
    if (result) {
        *result = count;
    }
    return true;
}

// Reads the count first and the data second, from the user's or the printer's store, and accepts
// the data only if both reads agree on the count. With no output buffer only the count is
// delivered.
bool CDevCaps::ReadStoredAnswer(bool userCopy, const std::u16string& entry, WORD index, void* output, DWORD& count) {
    auto read = [&](void* buffer, DWORD* size, DWORD* stored) {
        return userCopy ? cache_->ReadUserEntry(entry, buffer, size, stored)
                        : cache_->ReadPrinterEntry(entry, buffer, size, stored);
    };
    if (!read(nullptr, nullptr, &count)) {
        return false;
    }
    const DWORD element = ElementSize(index);
    // An element size of 0 means the data cannot be checked as count times element; the
    // capability's own output size is used for the buffer instead.
    if (element == 0) {
        if (!output) {
            return true;
        }
        DWORD size = GetOutputSize(index, count);
        DWORD stored = 0;
        return read(output, &size, &stored) && stored == count;
    }
    // An application asks for the count, then hands over an array of exactly that many
    // elements: when the stored count were given but its array could not be, the array would
    // be computed afresh and might not fit. So both come from the store, or neither does.
    const uint64_t needed = static_cast<uint64_t>(count) * element;
    // The product is 64 bits wide so that a damaged count cannot wrap round to a plausible size.
    // For example, 3 elements of 8 bytes need exactly 24 stored bytes; 20 or 32 are refused.
    DWORD storedSize = 0;
    if (needed > std::numeric_limits<DWORD>::max() || !cache_->GetStoredDataSize(userCopy, entry, storedSize) ||
        storedSize != needed) {
        return false;
    }
    if (!output) {
        return true;
    }
    DWORD size = storedSize;
    DWORD stored = 0;
    // The entry may have been rewritten since the first read, so size and count are compared once
    // more.
    return read(output, &size, &stored) && size == storedSize && stored == count;
}

bool CDevCaps::QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force) {
    // A forced query, or an object without a cache, makes the long-lived answer anew instead of
    // reading it.
    if (!UseCache(force)) {
        return StoreLongLived(index, output, dwOld, result, kDevCapsUserCopy);
    }
    std::u16string name;
    if (!GetCapabilityName(index, name)) {
        return false;
    }
    const std::u16string entry = name + kLongTimeSuffix;
    const bool paper = IsPaperIndex(index);
    DWORD count = 0;
    std::u16string userKey;
    // Where the user has a key for this printer, only the user's copy is consulted: if it is
    // invalid or unreadable, the printer's copy is not tried in its place.
    if (cache_->GetUserPrinterKey(userKey)) {
        if (!cache_->IsUserCopyValid(userKey, entry, paper)) {
            return false;
        }
        if (!ReadStoredAnswer(true, entry, index, output, count)) {
            return false;
        }
    } else {
        // The printer's copy has no validity check here except for the paper capabilities, which
        // are refused when the form time is no longer current.
        if (paper && !cache_->IsFormDBTimeCurrent()) {
            return false;
        }
        if (!ReadStoredAnswer(false, entry, index, output, count)) {
            return false;
        }
    }
    if (result) {
        *result = count;
    }
    return true;
}

void CDevCaps::WriteCache(WORD index, const void* output, DWORD count) {
    std::u16string name;
    if (!GetCapabilityName(index, name)) {
        return;
    }
    const DWORD size = GetOutputSize(index, count);
    if (output && size == 0) {
        return;
    }
    if (cache_) {
        // For a capability whose output replaces the whole list, a count-only answer is stored
        // without the stamp, since the list that belongs to it has not been stored.
        const bool stamp = output != nullptr || resultCode_ != S_DEVCAP_OUTPUT_FULL_REPLACEMENT;
        cache_->WriteUserEntry(name, output, size, count, stamp);
    }
}

bool CDevCaps::WriteLongLived(WORD index, const void* output, DWORD count, DWORD mode) {
    const DWORD size = GetOutputSize(index, count);
    if (output && size == 0) {
        return false;
    }
    std::u16string name;
    if (!GetCapabilityName(index, name) || !cache_) {
        return false;
    }
    const std::u16string entry = name + kLongTimeSuffix;
    if (mode == kDevCapsPrinterWide) {
        if (!cache_->WritePrinterEntry(entry, output, size, count)) {
            return false;
        }
        // The stamp follows a successful write, so a failed write never marks the old data as
        // current. Here a failed stamp fails the whole call.
        return cache_->StampPrinterEntry(entry);
    }
    if (mode == kDevCapsUserCopy) {
        // The stamp is turned off in the write because long-lived entries get their own through
        // StampUserCopy just below.
        if (!cache_->WriteUserEntry(entry, output, size, count, false)) {
            return false;
        }
        cache_->StampUserCopy(entry);
        return true;
    }
    return false;
}

// Only a readable value of exactly "On" counts; a null manager or a failed read means off.
bool CDevCaps::IsFlagOn(const char* flag) {
    std::string value;
    return manager_ && manager_->GetOptionString(flag, value) == S_OK && value == "On";
}

bool CDevCaps::IsChanged(WORD, DWORD) {
    return IsFlagOn(kCapsOtherChanged);
}

bool CDevCaps::UseCache(bool force) {
    return !force && cache_ != nullptr;
}

// ---------------------------------------------------------------------------------------------
// CDevCaps_Handler

CDevCaps_Handler::CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer,
                                   bool printerStampsAllowed)
    : manager_(manager),
      postScript_(postScript),
      printer_(printer),
      cache_(std::make_unique<CDevCapsCache>(printer, printerStampsAllowed)) {}

CDevCaps_Handler::~CDevCaps_Handler() {
    // The objects point into the cache, so they go first.
    objects_.clear();
    cache_.reset();
}

bool CDevCaps_Handler::Query(bool force, WORD index, void* output, DWORD dwOld, DWORD* result) {
    CDevCaps* object = GetDevCap(index);
    if (!object) {
        return false;
    }
    return object->Query(index, force, output, dwOld, result);
}

void CDevCaps_Handler::Refresh(const WORD* indices, DWORD count, DWORD mode, bool onlyChanged) {
    for (DWORD i = 0; indices && i < count; ++i) {
        // Indices this driver type does not handle are skipped, so one list can serve both
        // PostScript and other printers.
        if (!IsDeviceCapabilityHandled(indices[i], postScript_)) {
            continue;
        }
        if (CDevCaps* object = GetDevCap(indices[i])) {
            object->Refresh(indices[i], mode, onlyChanged);
        }
    }
    if (onlyChanged) {
        // The flags are cleared after the loop because each object looks at them to decide whether
        // it has changed; cleared earlier, they would make later objects skip their refresh.
        ResetChangeFlags();
    }
}

CDevCaps* CDevCaps_Handler::GetDevCap(WORD index) {
    for (const auto& object : objects_) {
        // An object may answer for several related indices, such as the paper numbers, sizes and
        // names, so it is asked whether it covers the index before a new one is made.
        if (object->IsCapability(index)) {
            return object.get();
        }
    }
    CDevCaps* made = CreateDevCap(index);
    // The list takes ownership of the new object. A null is not kept, so an unsupported index
    // comes back here on each call and gives null again.
    if (made) {
        objects_.emplace_back(made);
    }
    return made;
}

// Chooses the class by index and, for paper and collation, by driver type. Objects given a null
// cache are always worked out afresh, as UseCache is false for them and Query stores nothing.
CDevCaps* CDevCaps_Handler::CreateDevCap(WORD index) {
    CDevCapsCache* cache = cache_.get();
    switch (index) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
        if (postScript_) {
            return new CDevCap_PaperCaps_PS(manager_, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT, printer_);
        }
        return new CDevCap_PaperCaps_Uni(manager_, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT, printer_);
    case DC_MINEXTENT:
    case DC_MAXEXTENT: return new CDevCap_xxxExtentCaps(manager_, cache, S_OK);
    case DC_BINS:
    case DC_BINNAMES: return new CDevCap_InputBinCaps(manager_, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
    case DC_DUPLEX: return new CDevCap_Duplex(manager_, cache, S_OK);
    case DC_ENUMRESOLUTIONS: return new CDevCap_EnumResolutions(manager_, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
    case DC_TRUETYPE: return new CDevCap_TrueType(manager_, nullptr, S_OK);
    case DC_ORIENTATION: return new CDevCap_OrientationCaps(manager_, nullptr, S_OK);
    case DC_COLLATE:
        if (postScript_) {
            return new CDevCap_CollateCaps_PS(manager_, nullptr, S_OK);
        }
        return new CDevCap_CollateCaps(manager_, nullptr, S_OK);
    case DC_STAPLE: return new CDevCap_Staple(manager_, cache, S_OK);
    case DC_COLORDEVICE:
        // A PostScript printer has no object for this index, so Query gives false and
        // GetResultCode gives E_NOTIMPL.
        if (postScript_) {
            return nullptr;
        }
        return new CDevCap_ColorDevice(manager_, cache, S_OK);
    case DC_NUP: return new CDevCap_NupCaps(manager_, nullptr, S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
    default: return nullptr;
    }
}

void CDevCaps_Handler::ResetChangeFlags() {
    if (!manager_) {
        return;
    }
    for (const char* flag : kChangeFlags) {
        manager_->SetOptionString(flag, "Off");
    }
}

// Asking for the code creates the object if needed, but computes no capability.
HRESULT CDevCaps_Handler::GetResultCode(WORD index) {
    CDevCaps* object = GetDevCap(index);
    return object ? object->GetResultCode() : E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------------
// CDevCaps_HandlerForDevice

namespace {

// The level-8 printer record: the printer's default DEVMODE.
struct DefaultDevmodeInfo {
    DEVMODEW* pDevMode;
};

}  // namespace

CDevCaps_HandlerForDevice::CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer)
    : CDevCaps_Handler(manager, postScript, printer, true) {
    DWORD needed = 0;
    // The first call passes no buffer and serves only to learn the size needed.
    GetPrinterW(printer, 8, nullptr, 0, &needed);
    if (needed >= sizeof(DefaultDevmodeInfo)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(printer, 8, buffer.data(), needed, &needed)) {
            DefaultDevmodeInfo info;
            std::memcpy(&info, buffer.data(), sizeof(info));
            // The pointer is null when the printer has no default DEVMODE; the copy then stays
            // empty. Otherwise it points into the same buffer, which ends with this block, hence
            // the copy.
            if (info.pDevMode) {
                const DWORD total = static_cast<DWORD>(info.pDevMode->dmSize) + info.pDevMode->dmDriverExtra;
                const BYTE* begin = reinterpret_cast<const BYTE*>(info.pDevMode);
                const BYTE* end = buffer.data() + buffer.size();
                // Only bytes that lie inside the record the spooler returned are copied.
                if (total != 0 && begin >= buffer.data() && begin + total <= end) {
                    devmodeCopy_.assign(begin, begin + total);
                }
            }
        }
    }
    auto* given = dynamic_cast<CDeviceModelMgr*>(manager);
    // Without a copied DEVMODE or a manager of the concrete class, the handler simply goes on with
    // the manager it was given.
    if (devmodeCopy_.empty() || !given) {
        return;
    }
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
    const DWORD publicSize = devmode->dmSize;
    const DWORD extra = devmode->dmDriverExtra;
    DWORD coreSize = 0;
    auto readWord = [&](DWORD offset) {
        WORD value = 0;
        std::memcpy(&value, devmodeCopy_.data() + publicSize + offset, sizeof(value));
        return static_cast<DWORD>(value);
    };
    if (postScript) {
        // The extra part must be long enough for the two bytes read at the offset; otherwise the
        // core size is 0 and the private part begins right after the public one.
        coreSize = extra >= 117 ? readWord(114) : 0;
    } else {
        coreSize = extra >= 11 ? readWord(8) : 0;
    }
    // A core part that claims more than the DEVMODE holds leaves no private part to read.
    void* privatePart = coreSize < extra ? devmodeCopy_.data() + publicSize + coreSize : nullptr;

    ownManager_ = std::make_unique<CDeviceModelMgr>();
    ownManager_->SetPrinterHandle(given->GetPrinterHandle());
    // The private and public parts are passed as pointers into devmodeCopy_, so that buffer must
    // not be resized or released while the manager may use them.
    ownManager_->SetOemDevmode(privatePart);
    ownManager_->SetPublicDevmode(devmode);
    if (postScript) {
        ownManager_->SetCoreHelperPS(given->GetCoreHelperPS());
    } else {
        ownManager_->SetCoreHelperUni(given->GetCoreHelperUni());
    }
    ownManager_->SetDeviceDescription(given->GetDeviceDescription());
    ownManager_->Init(kInitModeNormal);
    ownManager_->LoadSettings(given->GetPrinterHandle(), kStoreDevice, false, false);
    for (const char* flag : kChangeFlags) {
        std::string value;
        // The new manager was loaded from the device's settings, so the flags are carried over
        // from the given one; IsChanged will ask the new manager from now on.
        if (given->GetOptionString(flag, value) == S_OK) {
            ownManager_->SetOptionString(flag, value);
        }
    }
    // The switch is made last, and no object exists yet: those made later on demand receive the
    // new manager.
    manager_ = ownManager_.get();
}

CDevCaps_HandlerForDevice::~CDevCaps_HandlerForDevice() {
    // The capability objects and the cache go before the manager they use.
    objects_.clear();
    cache_.reset();
    ownManager_.reset();
    devmodeCopy_.clear();
}

// One flag that is on is enough. With none on, or no manager at all, the answer rests on whether
// the forms have changed since the time the cache recorded.
bool IsDevCapsRefreshNeeded(HANDLE printer, IDeviceModelMgr* manager) {
    if (manager) {
        for (const char* flag : kChangeFlags) {
            std::string value;
            if (manager->GetOptionString(flag, value) == S_OK && value == "On") {
                return true;
            }
        }
    }
    CDevCapsCache cache(printer, true);
    return !cache.IsFormDBTimeCurrent();
}

}  // namespace Kwpf
