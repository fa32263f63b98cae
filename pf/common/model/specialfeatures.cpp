// The plug-in features with their own behaviour: InputBin, DefaultSource, wmLogfont,
// WarningDisplaying, FunctionSettings, SpecifyZoomValue, IndependentScaling and
// MarginShiftPosition. The computed defaults and the system features have files of their own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "description/preconfig.h"
#include "description/resourceaccess.h"
#include "model/devicemodelmgr.h"
#include "model/paperinfo.h"
#include "model/specialfeatures.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// A null text equals nothing, so callers may pass an option pointer unchecked. In
// CFeature_WarningDisplaying::SetOptionImpl a null option therefore takes the same branch as any
// text other than "Show".
bool Is(PCSTR text, const char* expected) { return text && std::strcmp(text, expected) == 0; }

// False covers both a missing manager and a failed read. Without a manager the string is left
// untouched, so a caller that ignores the result should pass an empty one.
bool ReadOption(IDeviceModelMgr* manager, const char* feature, std::string& option) {
    return manager && SUCCEEDED(manager->GetOptionString(feature, option));
}

// True when the option of `feature` reads and equals `value`.
bool OptionIs(IDeviceModelMgr* manager, const char* feature, const char* value) {
    std::string option;
    return ReadOption(manager, feature, option) && option == value;
}

// True when the option of `feature` reads and differs from `value`.
bool OptionIsNot(IDeviceModelMgr* manager, const char* feature, const char* value) {
    // Not the negation of OptionIs: when the read fails both return false.
    // CFeature_FunctionSettings relies on this, so that a setting which cannot be read counts as
    // unused instead of as "not None".
    std::string option;
    return ReadOption(manager, feature, option) && option != value;
}

// The core feature that CFeature_InputBin keeps in step with its own option.
const char kInputSlot[] = "InputSlot";

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFeature_InputBin

CFeature_InputBin::CFeature_InputBin(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                     const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {
    // The options name their trays even when the feature itself names no core feature.
    if (!IsMapped()) {
        BuildOptionKeywordMap(container);
    }
}

// The gate for all synchronisation below: over a GPD container the overrides do no more than the
// base class. True also guarantees a manager, which the callers and FindOptionForSlot then use
// without testing it again.
bool CFeature_InputBin::SyncsWithCore() { return Manager() && Container() && !Container()->IsGpd(); }

// The reverse of MapOptionToCore: finds the plug-in option whose core option is `slot`. Several
// options may share one slot; the first in key order that is not excluded wins. Null means that no
// selectable option leads to the slot, and the callers then put the slot back instead of following
// it. Call it only after SyncsWithCore has returned true.
PCSTR CFeature_InputBin::FindOptionForSlot(const std::string& slot) {
    std::vector<std::string> excluded;
    IDeviceModelMgr* manager = Manager();
    // Collects the options that the description's macro rules out under the current settings. The
    // list starts empty, so when nothing is added every mapped option stays a candidate.
    GetConstraintMacroEvaluator()(manager->GetDeviceDescription(), manager, "@CM_InputBin_CannotSelectWhen_HCFTray",
                                  "InputBin", excluded);
    CDeviceModel* plugIn = Model(kModelPlugIn);
    PCSTR* options = nullptr;
    DWORD count = 0;
    if (!plugIn || FAILED(plugIn->EnumOptionsOfNode(&GetNode(), &options, &count)) || !options) {
        return nullptr;
    }
    // The keyword map is walked in the byte order of its keys.
    std::vector<PCSTR> keys;
    for (DWORD i = 0; i < count; ++i) {
        if (options[i]) {
            keys.push_back(options[i]);
        }
    }
    // Sorting makes the choice independent of the order in which the description lists the
    // options. The order is by bytes, not by number: of "Tray2" and "Tray10" on the same slot,
    // "Tray10" would be tried first.
    std::sort(keys.begin(), keys.end(), [](PCSTR a, PCSTR b) { return std::strcmp(a, b) < 0; });
    for (PCSTR key : keys) {
        PCSTR core = nullptr;
        // The mapping must succeed before the comparison, because `core` is null until then and a
        // std::string must not be compared with a null pointer.
        if (MapOptionToCore(key, &core) && slot == core &&
            std::find(excluded.begin(), excluded.end(), key) == excluded.end()) {
            return key;
        }
    }
    return nullptr;
}

// Stores the plug-in option first and then writes its core counterpart to InputSlot. The result
// reports the plug-in option alone; if the slot write does not take, the next GetOptionImpl sees
// the difference and settles it. An option without a mapping leaves the slot as it is.
HRESULT CFeature_InputBin::SetOptionImpl(PCSTR option, DWORD* result) {
    const HRESULT hr = CFeature_PlugIn::SetOptionImpl(option, result);
    PCSTR core = nullptr;
    if (SUCCEEDED(hr) && SyncsWithCore() && MapOptionToCore(option, &core)) {
        Manager()->SetOptionString(kInputSlot, core);
    }
    return hr;
}

// The same pairing as SetOptionImpl, but the slot goes into the DEVMODE that was passed and not
// into the current settings. Only the first pair is mirrored to InputSlot.
HRESULT CFeature_InputBin::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                          const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                          DWORD* result) {
    const HRESULT hr = CFeature_PlugIn::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
    PCSTR core = nullptr;
    if (SUCCEEDED(hr) && pairs && count > 0 && SyncsWithCore() && MapOptionToCore(pairs[0].pszOption, &core)) {
        Manager()->SetOptionInDevmode(devmode, size, kInputSlot, core);
    }
    return hr;
}

// This read can write. When the stored option's core counterpart differs from InputSlot, the slot
// wins if some selectable option maps to it: that option is returned and stored. If none does, the
// stored option stays and the slot is set back to match it. An option without a mapping is
// returned as stored. The result is that of the first read, whatever becomes of the repair.
HRESULT CFeature_InputBin::GetOptionImpl(PCSTR* option) {
    const HRESULT hr = CFeature_PlugIn::GetOptionImpl(option);
    if (FAILED(hr) || !option || !*option || !SyncsWithCore()) {
        return hr;
    }
    IDeviceModelMgr* manager = Manager();
    std::string slot;
    PCSTR mapped = nullptr;
    if (FAILED(manager->GetOptionString(kInputSlot, slot)) || !MapOptionToCore(*option, &mapped) || slot == mapped) {
        return hr;
    }
    // InputSlot was changed elsewhere: follow it.
    if (FAILED(manager->GetOptionString(kInputSlot, slot))) {
        return hr;
    }
    if (PCSTR found = FindOptionForSlot(slot)) {
        *option = found;
        DWORD result = 0;
        // Going through this class's own SetOptionImpl also writes InputSlot again, with the value
        // it already has, since `found` was chosen by that mapping. The next read then finds both
        // in agreement and writes nothing.
        SetOptionImpl(found, &result);
    } else {
        // Reached when the slot belongs to no plug-in option, or only to options that are excluded
        // now.
        manager->SetOptionString(kInputSlot, mapped);
    }
    return hr;
}

// Follows the same rule as GetOptionImpl, with both values taken from the DEVMODE. The current
// settings are not changed by the repair, but the caller's DEVMODE may be, although the parameter
// is const.
HRESULT CFeature_InputBin::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    const HRESULT hr = CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, size, option);
    if (FAILED(hr) || !option || !*option || !SyncsWithCore()) {
        return hr;
    }
    IDeviceModelMgr* manager = Manager();
    PCSTR slot = nullptr;
    PCSTR mapped = nullptr;
    if (FAILED(manager->GetOptionFromDevmode(devmode, size, kInputSlot, &slot)) || !slot ||
        !MapOptionToCore(*option, &mapped) || Is(slot, mapped)) {
        return hr;
    }
    if (FAILED(manager->GetOptionFromDevmode(devmode, size, kInputSlot, &slot)) || !slot) {
        return hr;
    }
    // The repair is written into the DEVMODE that was read.
    DEVMODEW* target = const_cast<DEVMODEW*>(devmode);
    if (PCSTR found = FindOptionForSlot(slot)) {
        *option = found;
        // A single pair is enough, because SetOptionsImpl mirrors the first pair to InputSlot in
        // the same DEVMODE.
        const PRINT_FEATURE_OPTION pair = {GetName(), found};
        DWORD written = 0;
        DWORD result = 0;
        SetOptionsImpl(target, size, FALSE, &pair, 1, &written, &result);
    } else {
        manager->SetOptionInDevmode(target, size, kInputSlot, mapped);
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// CFeature_DefaultSource

namespace {

// The default source of a DEVMODE whose public part reaches that field.
bool IsFormSource(const DEVMODEW* devmode) {
    // The size is tested before the field is read, as a shorter structure may end before it.
    // dmDefaultSource lies at offset 88 and takes 2 bytes, so dmSize must be at least 90.
    return devmode && devmode->dmSize >= offsetof(DEVMODEW, dmDefaultSource) + sizeof(devmode->dmDefaultSource) &&
           devmode->dmDefaultSource == DMBIN_FORMSOURCE;
}

}  // namespace

CFeature_DefaultSource::CFeature_DefaultSource(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                               PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {
    // The text is kept in a member because the read methods hand out a pointer to it that must
    // outlive the call. Clearing the buffer and copying at most its size less one keeps the
    // terminator.
    std::memset(formSource_, 0, sizeof(formSource_));
    std::strncpy(formSource_, "FormSource", sizeof(formSource_) - 1);
}

// A form source in the public DEVMODE takes precedence over the stored plug-in option, which is
// neither read nor changed in that case.
HRESULT CFeature_DefaultSource::GetOptionImpl(PCSTR* option) {
    if (option && Manager() && IsFormSource(Manager()->GetPublicDevmode())) {
        *option = formSource_;
        return S_OK;
    }
    return CFeature_PlugIn::GetOptionImpl(option);
}

HRESULT CFeature_DefaultSource::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    // Without a DEVMODE the manager's public one is tested instead. The substitute serves this
    // test only; the base class still receives the caller's own pointer, null included.
    const DEVMODEW* tested = devmode ? devmode : (Manager() ? Manager()->GetPublicDevmode() : nullptr);
    if (option && IsFormSource(tested)) {
        *option = formSource_;
        return S_OK;
    }
    return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, size, option);
}

// ---------------------------------------------------------------------------------------------
// CFeature_LogFont

namespace {

// String numbers that BuildDefault loads for the default font: the first text is parsed as a
// decimal character set number, the second is the face name.
constexpr UINT kCharSetString = 21090;
constexpr UINT kFaceNameString = 50109;

// Only "0" characters, or nothing at all: no font.
bool IsNoFontText(PCSTR text) {
    // Null is not "no font": it goes on to the base class unchanged. An empty text passes the loop
    // and counts as no font, as does "000", while "0048" is a font.
    if (!text) {
        return false;
    }
    for (PCSTR p = text; *p; ++p) {
        if (*p != '0') {
            return false;
        }
    }
    return true;
}

// Only zero bytes over the value's own length (at most one record): no font.
bool IsNoFontRecord(const BYTE* data, DWORD size) {
    if (!data) {
        return false;
    }
    // A size of 0 leaves nothing to test and counts as no font. Bytes after the first record are
    // not looked at.
    const DWORD tested = std::min<DWORD>(size, CFeature_LogFont::kRecordSize);
    return std::all_of(data, data + tested, [](BYTE b) { return b == 0; });
}

}  // namespace

// Five 4-byte LONGs, eight single bytes and 32 two-byte characters make 20 + 8 + 64 = 92. The
// structure is copied and turned into hex as raw bytes, so its size is part of the stored format.
static_assert(sizeof(LOGFONTW) == CFeature_LogFont::kRecordSize, "the font record is 92 bytes");

CFeature_LogFont::CFeature_LogFont(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                   const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {
    // The record stays zero until BuildDefault runs. Any method that uses defaultRecord_ or
    // defaultText_ has to call BuildDefault first.
    std::memset(&defaultRecord_, 0, sizeof(defaultRecord_));
}

CFeature_LogFont::~CFeature_LogFont() = default;

// Builds the font that stands in for "no font", once for each feature object, in two forms: the
// binary record and its hex text. Without a device description both strings stay empty, which
// gives character set 0 and an empty face name.
void CFeature_LogFont::BuildDefault() {
    if (built_) {
        return;
    }
    // Set before the strings are loaded, so a load that fails is not tried again and the default
    // stays the same for the life of the object.
    built_ = 1;
    CDeviceDescription_PlugIn* description = Manager() ? Manager()->GetDeviceDescription() : nullptr;
    std::u16string charSet;
    std::u16string faceName;
    if (description) {
        resources_.reset(new CResourceHandler(description->GetBaseFolder()));
        resources_->LoadDefaultString(description, kCharSetString, charSet);
        resources_->LoadDefaultString(description, kFaceNameString, faceName);
    }
    std::memset(&defaultRecord_, 0, sizeof(defaultRecord_));
    defaultRecord_.lfHeight = 72;
    defaultRecord_.lfWeight = 400;
    // The text "128" gives 128; an empty or non-numeric text gives 0. The cast keeps the low 8
    // bits, so 256 would become 0.
    defaultRecord_.lfCharSet = static_cast<BYTE>(std::strtoul(WStringToUtf8(charSet).c_str(), nullptr, 10));
    defaultRecord_.lfQuality = 2;
    // A longer face name is cut so that the record keeps its terminator.
    const size_t faceLength = std::min<size_t>(faceName.size(), LF_FACESIZE - 1);
    // At most 31 characters are copied into the 32 of the field. The terminator is not written
    // here; it is left over from clearing the record above.
    std::memcpy(defaultRecord_.lfFaceName, faceName.data(), faceLength * sizeof(WCHAR));
    // Two hex digits for each byte. The text is assigned only in this once-only method, so
    // pointers to it that the read methods hand out stay valid while the feature exists.
    defaultText_ = BytesToHexA(reinterpret_cast<const BYTE*>(&defaultRecord_), recordSize_);
}

HRESULT CFeature_LogFont::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    if (!Is(keyword, "DefaultOption")) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    if (!value || !length) {
        return E_INVALIDARG;
    }
    // The value returned points into this object and is not a copy, so the record must be complete
    // before its address is given out.
    BuildDefault();
    *value = reinterpret_cast<const BYTE*>(&defaultRecord_);
    *length = recordSize_;
    return S_OK;
}

HRESULT CFeature_LogFont::GetOptionValueImpl(BYTE* buffer, DWORD* size) {
    // Taken before the base call, because afterwards *size stands for the length of the value and
    // no longer for the room in the buffer. A short run of zero bytes read into a large buffer
    // thus becomes a whole default record, while a buffer too small for one keeps what the base
    // class wrote.
    const DWORD capacity = size ? *size : 0;
    const HRESULT hr = CFeature_PlugIn::GetOptionValueImpl(buffer, size);
    // The default record goes in only where the caller's buffer holds a whole record.
    if (SUCCEEDED(hr) && buffer && size && capacity >= recordSize_ && IsNoFontRecord(buffer, *size)) {
        BuildDefault();
        std::memcpy(buffer, &defaultRecord_, recordSize_);
        *size = recordSize_;
    }
    return hr;
}

HRESULT CFeature_LogFont::GetOptionImpl(PCSTR* option) {
    const HRESULT hr = CFeature_PlugIn::GetOptionImpl(option);
    // The default is substituted in the answer only; the stored option keeps its "no font" text.
    if (SUCCEEDED(hr) && option && IsNoFontText(*option)) {
        BuildDefault();
        *option = defaultText_.c_str();
    }
    return hr;
}

HRESULT CFeature_LogFont::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    const HRESULT hr = CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, size, option);
    if (SUCCEEDED(hr) && option && IsNoFontText(*option)) {
        BuildDefault();
        *option = defaultText_.c_str();
    }
    return hr;
}

// "No font" is never stored as such: the default font's text takes its place before the base class
// sees the pairs. Only the first pair is tested and replaced.
HRESULT CFeature_LogFont::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                         const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                         DWORD* result) {
    if (!pairs || count == 0 || !IsNoFontText(pairs[0].pszOption)) {
        return CFeature_PlugIn::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
    }
    BuildDefault();
    // The caller's pairs are const, so the replacement is made in a copy. The other pairs still
    // point to the caller's texts, which need to last only for the call.
    std::vector<PRINT_FEATURE_OPTION> copy(pairs, pairs + count);
    copy[0].pszOption = defaultText_.c_str();
    return CFeature_PlugIn::SetOptionsImpl(devmode, size, resolveConflicts, copy.data(), count, written, result);
}

// The binary counterpart of SetOptionImpl: an all-zero or zero-length value is replaced by the
// default record. Null data is handed on as it is.
HRESULT CFeature_LogFont::ApplyOptionUpdateImpl(const BYTE* data, DWORD size) {
    if (!IsNoFontRecord(data, size)) {
        return CFeature_PlugIn::ApplyOptionUpdateImpl(data, size);
    }
    BuildDefault();
    return CFeature_PlugIn::ApplyOptionUpdateImpl(reinterpret_cast<const BYTE*>(&defaultRecord_), recordSize_);
}

HRESULT CFeature_LogFont::SetOptionImpl(PCSTR option, DWORD* result) {
    if (IsNoFontText(option)) {
        BuildDefault();
        option = defaultText_.c_str();
    }
    return CFeature_PlugIn::SetOptionImpl(option, result);
}

// ---------------------------------------------------------------------------------------------
// CFeature_WarningDisplaying

namespace {

// Two registry values under kKeyPath hold the state of each printer. The value named by the
// printer's id is present when the warning is hidden and absent when it is shown. The one with
// this suffix tells a deliberate "Show" from a printer that was never set, for which the first
// value is absent too.
const char16_t kInitializedSuffix[] = u"IsInitialized";

// Only the presence of the name counts, not the type or data of the value. A failed enumeration
// counts as absent.
bool HasValue(CCurrentUserRegAccess& key, const std::u16string& name) {
    std::vector<std::u16string> names;
    return key.EnumValueNames(names) && std::find(names.begin(), names.end(), name) != names.end();
}

// An empty id is refused because the value names are built from it: without one, all printers
// would share the bare name "IsInitialized".
bool PrinterIdOf(IDeviceModelMgr* manager, std::u16string& id) {
    return manager && GetOrCreatePrinterId(manager->GetPrinterHandle(), &id) && !id.empty();
}

}  // namespace

// The answer comes from the registry, not from the stored option. Once the printer is marked as
// initialised, the presence of its id decides between "NotShow" and "Show"; before that the
// description's "DefaultOption" is returned.
HRESULT CFeature_WarningDisplaying::GetOptionImpl(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    std::u16string id;
    if (!PrinterIdOf(Manager(), id)) {
        return E_FAIL;
    }
    CCurrentUserRegAccess key(kKeyPath);
    if (HasValue(key, id + kInitializedSuffix)) {
        *option = HasValue(key, id) ? "NotShow" : "Show";
        DWORD result = 0;
        // Brings the stored option in line with the registry. The call names CFeature so that it
        // bypasses this class's SetOptionImpl, which would write to the registry during a read.
        CFeature::SetOptionImpl(*option, &result);
        return S_OK;
    }
    // Nothing is marked as initialised here, so the default keeps applying until an option is set.
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    if (GetFeatureAttribute("DefaultOption", &type, &value, &length) == S_OK && value && type == kAttrAscii) {
        *option = reinterpret_cast<PCSTR>(value);
    }
    return S_OK;
}

// The setting belongs to the user and the printer, not to a document, so the DEVMODE has no say in
// it.
HRESULT CFeature_WarningDisplaying::GetOptionFromDevmodeImpl(const DEVMODEW*, DWORD, PCSTR* option) {
    return GetOptionImpl(option);
}

HRESULT CFeature_WarningDisplaying::SetOptionsImpl(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs,
                                                   DWORD count, DWORD*, DWORD* result) {
    if (!pairs || count == 0) {
        return E_INVALIDARG;
    }
    return SetOptionImpl(pairs[0].pszOption, result);
}

HRESULT CFeature_WarningDisplaying::SetOptionImpl(PCSTR option, DWORD* result) {
    std::u16string id;
    if (!PrinterIdOf(Manager(), id)) {
        return E_FAIL;
    }
    std::u16string userKey;
    // The registry is written only where the printer's own key exists for the user. Otherwise just
    // the stored option changes, through the base call at the end.
    if (GetPrinterUserKeyPath(Manager()->GetPrinterHandle(), userKey) && CCurrentUserRegAccess(userKey).KeyExists()) {
        CCurrentUserRegAccess key(kKeyPath);
        // Any option other than "Show" hides the warning. The text "no" is only a filler, as
        // GetOptionImpl tests whether the value exists and does not read it.
        if (Is(option, "Show")) {
            key.DeleteValue(id);
        } else {
            key.WriteString(id, u"no");
        }
        std::u16string initialized;
        // Reading first spares a write on each later change of the option.
        if (!key.ReadString(id + kInitializedSuffix, initialized) || initialized != u"On") {
            key.WriteString(id + kInitializedSuffix, u"On");
        }
    }
    return CFeature::SetOptionImpl(option, result);
}

// ---------------------------------------------------------------------------------------------
// CFeature_FunctionSettings

HRESULT CFeature_FunctionSettings::GetOptionImpl(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    IDeviceModelMgr* m = Manager();
    std::string folding;
    ReadOption(m, "FoldingType", folding);
    const bool offset = OptionIsNot(m, "OffsetStacking", "None");
    const bool punch = OptionIsNot(m, "PunchHoleInMenu", "None");
    const bool staple = OptionIsNot(m, "StapleInMenu", "Off");
    const bool saddle = folding == "BiFoldAndStapleMultiple";
    const bool biFold =
        folding == "BiFoldSingleInside" || folding == "BiFoldSingleOutside" || folding == "BiFoldMutiple";
    const bool triFold = folding == "CTriFoldSingleInside" || folding == "CTriFoldSingleOutside" ||
                         folding == "ZTriFoldSingleInside" || folding == "ZTriFoldSingleOutside";
    const bool zFold = OptionIs(m, "ZFoldHalfSheet", "On");
    // A tray setting counts only while its cover or separator is switched on: a FrontCoverTray
    // left at "Interposer" has no effect when AddFrontCover is "Off". Covers use "On", separators
    // "True".
    const bool interposer = (OptionIs(m, "AddFrontCover", "On") && OptionIs(m, "FrontCoverTray", "Interposer")) ||
                            (OptionIs(m, "AddBackCover", "On") && OptionIs(m, "BackCoverTray", "Interposer")) ||
                            (OptionIs(m, "InsertSeparators", "True") && OptionIs(m, "SeparatorTray", "Interposer"));
    const bool stacker = OptionIsNot(m, "Stacker", "False");

    // The first match wins, so the order of the branches is the precedence. Offset stacking alone
    // combines with others: with punch and Z-fold it gives "FS_ZFold_Punch_Offset", but with
    // staple just "FS_Offset". Punch and staple without offset give "FS_Punch".
    if (offset) {
        *option = punch && zFold ? "FS_ZFold_Punch_Offset" : punch ? "FS_Punch_Offset" : zFold ? "FS_ZFold_Offset"
                                                                                                : "FS_Offset";
    } else if (punch) {
        *option = "FS_Punch";
    } else if (staple) {
        *option = "FS_Staple";
    } else if (saddle) {
        *option = "FS_SaddleStaple";
    } else if (biFold) {
        *option = "FS_BiFold";
    } else if (triFold) {
        *option = "FS_CFold";
    } else if (zFold) {
        *option = "FS_ZFold";
    } else if (interposer) {
        *option = "FS_Interposer";
    } else if (stacker) {
        *option = "FS_HCStacker";
    } else {
        *option = "FS_Default";
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// CFeature_SpecifyZoomValue

CFeature_SpecifyZoomValue::CFeature_SpecifyZoomValue(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                     PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {
    std::memset(zoomText_, 0, sizeof(zoomText_));
}

// S_FALSE means that nothing was computed and the stored option applies; this is also the result
// when ApplicationZoom cannot be read. As S_FALSE is a success code, callers must compare with it
// and not rely on SUCCEEDED. The pointer returned leads to zoomText_, which the next computed read
// overwrites.
HRESULT CFeature_SpecifyZoomValue::ComputeZoom(PCSTR* option) {
    IDeviceModelMgr* manager = Manager();
    if (!OptionIs(manager, "ApplicationZoom", "Off")) {
        return S_FALSE;
    }
    std::string paper;
    std::string output;
    if (!ReadOption(manager, "PaperSize", paper) || !ReadOption(manager, "OutputPaperSize", output)) {
        return E_FAIL;
    }
    // The text holds at most four characters; a zoom beyond them is shown as the largest.
    const int zoom = std::clamp(ComputeFitZoomPercent(manager, paper, output), -999, 9999);
    // The clamp above keeps this from cutting digits off: 12000 is shown as "9999", not as "1200".
    // A value such as 141 passes unchanged.
    std::snprintf(zoomText_, sizeof(zoomText_), "%d", zoom);
    *option = zoomText_;
    return S_OK;
}

HRESULT CFeature_SpecifyZoomValue::GetOptionImpl(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    const HRESULT hr = ComputeZoom(option);
    return hr == S_FALSE ? CFeature_PlugIn::GetOptionImpl(option) : hr;
}

HRESULT CFeature_SpecifyZoomValue::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    // The computed zoom rests on the manager's current paper sizes; the DEVMODE is read only when
    // ComputeZoom leaves the answer to the stored option.
    const HRESULT hr = ComputeZoom(option);
    return hr == S_FALSE ? CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, size, option) : hr;
}

// ---------------------------------------------------------------------------------------------
// CFeature_IndependentScaling

bool CFeature_IndependentScaling::IsShown() {
    if (!Manager()) {
        return false;
    }
    CPreConfigInfo preConfig(Manager()->GetPrinterHandle());
    return IsPreConfigDisplayShown(&preConfig, "IndependentScaling");
}

HRESULT CFeature_IndependentScaling::GetOptionImpl(PCSTR* option) {
    // The stores are read the way a read without a DEVMODE reads them.
    return GetOptionFromDevmodeImpl(nullptr, 0, option);
}

HRESULT CFeature_IndependentScaling::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    // A hidden feature reports "Off" whatever is stored. The stored option is not altered and
    // shows again once the feature does.
    if (!IsShown()) {
        *option = "Off";
        return S_OK;
    }
    return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, size, option);
}

// ---------------------------------------------------------------------------------------------
// CFeature_MarginShiftPosition

HRESULT CFeature_MarginShiftPosition::GetOption(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    return GetOptionImpl(option);
}

HRESULT CFeature_MarginShiftPosition::SetOption(PCSTR option, DWORD* result) {
    if (!option) {
        return E_INVALIDARG;
    }
    return SetOptionImpl(option, result);
}

}  // namespace Kwpf
