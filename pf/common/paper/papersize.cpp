/*
 * Builds the list of paper sizes the driver offers and translates between a chosen size and the
 * DEVMODE. The core driver's option keywords are matched with the spooler's forms database to make
 * the core records, and CForm supplies the user forms; both kinds are PaperSizeEntry records held
 * in member vectors and made on first need. Listing, attribute questions and lookups read these
 * records, while setting an option writes the fields that a later lookup compares with them.
 * Keywords and entry pointers handed out point into the members, so they hold until the next
 * rebuild of the list they came from.
 */
#include "paper/papersize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cuchar>
#include <cwchar>

#include "base/localetext.h"
#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"

namespace Kwpf {

namespace {

constexpr const char* kCustomOption = "SpecifySize";
// The paper number of a size given by its own width and length, DMPAPER_USER in the Windows
// headers. SetUserPaperSize writes it, and FindEntryByName tells local forms from the others by
// it.
constexpr int32_t kUserPaperId = 256;
// These four are bits of the DEVMODE's dmFields, with the values of DM_PAPERSIZE, DM_PAPERLENGTH,
// DM_PAPERWIDTH and DM_FORMNAME. A field of the DEVMODE counts when its bit is set.
constexpr DWORD kDmPaperSize = 0x2;
constexpr DWORD kDmPaperLength = 0x4;
constexpr DWORD kDmPaperWidth = 0x8;
constexpr DWORD kDmFormName = 0x10000;
// The forms database lists the predefined forms first.
constexpr DWORD kPredefinedFormCount = 118;

bool Is(PCSTR a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Folds A to Z alone, so the result does not depend on the locale and accented letters must match
// exactly. Both texts must end together: "A4" against "A4 Small" stops after two characters and
// fails the last test. A null name equals nothing, not even an empty text.
bool EqualsAsciiNoCase(const char16_t* a, const std::u16string& b) {
    if (!a) return false;
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return a[i] == 0 && i == b.size();
}

bool ParseDecimal(const std::string& text, int32_t& value) {
    return ParseSignedDecimalA(text.c_str(), &value);
}

// The first value of a feature attribute list, decimal.
bool FirstDecimal(IDeviceModelMgr* manager, const char* feature, const char* attribute, int32_t& value) {
    std::vector<std::string> values;
    if (FAILED(manager->GetFeatureAttributeList(feature, attribute, values)) || values.empty()) return false;
    return ParseDecimal(values.front(), value);
}

// A setting that cannot be read gives an empty text, so a caller comparing it with "On" or "Local"
// takes the other branch.
std::string SettingText(IDeviceModelMgr* manager, const char* feature) {
    std::string value;
    if (!manager || FAILED(manager->GetOptionString(feature, value))) return std::string();
    return value;
}

}  // namespace

bool ReadCustomSizeLimits(IDeviceModelMgr* manager, CustomSizeLimits& limits) {
    if (!manager) return false;
    // The four values are read into locals first, so `limits` is changed when all of them could be
    // read and keeps its old contents otherwise.
    int32_t maxLength = 0, minLength = 0, maxWidth = 0, minWidth = 0;
    if (!FirstDecimal(manager, "CustomPageLength", "*MaxValue:", maxLength) ||
        !FirstDecimal(manager, "CustomPageLength", "*MinValue:", minLength) ||
        !FirstDecimal(manager, "CustomPageWidth", "*MaxValue:", maxWidth) ||
        !FirstDecimal(manager, "CustomPageWidth", "*MinValue:", minWidth)) {
        return false;
    }
    // The attributes are in tenths of a millimetre and the records in micrometres: 2970 becomes
    // 297000. Contains can then compare the limits with a record directly.
    limits.maxLength = maxLength * 100;
    limits.minLength = minLength * 100;
    limits.maxWidth = maxWidth * 100;
    limits.minWidth = minWidth * 100;
    return true;
}

const char* LocaleDefaultPaperSizeFor(int code) {
    // Codes in the gaps between the ranges give A4: 55 and 593 do, as do 0 and everything above
    // 599, while 1, 54 and 594 give Letter.
    const bool letter = (code >= 1 && code <= 2) || (code >= 50 && code <= 54) || (code >= 56 && code <= 59) ||
                        (code >= 500 && code <= 592) || (code >= 594 && code <= 599);
    return letter ? "Letter" : "A4";
}

// ---- CFeature_PaperSize_Common ----------------------------------------------------------------

CFeature_PaperSize_Common::CFeature_PaperSize_Common(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                     PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {}

HRESULT CFeature_PaperSize_Common::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                           DWORD* length) {
    if (!Is(keyword, "DefaultOption")) return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    if (!type || !value || !length) return E_INVALIDARG;
    // The text is kept in a member because the caller receives a pointer to it, not a copy; the
    // next question for the default assigns it again. The length given out counts the terminating
    // zero.
    defaultOption_ = GetLocaleDefaultPaperSize();
    *type = kAttrAscii;
    *value = reinterpret_cast<const BYTE*>(defaultOption_.c_str());
    *length = static_cast<DWORD>(defaultOption_.size() + 1);
    return S_OK;
}

std::string CFeature_PaperSize_Common::GetLocaleDefaultPaperSize() {
    // A country that cannot be read counts as an A4 one.
    return IsLetterRegion() ? "Letter" : "A4";
}

// ---- CFeature_PaperSize: records --------------------------------------------------------------

CFeature_PaperSize::CFeature_PaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                       const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate) {}

// Reads the two inputs of the core records, the option keywords and the forms database, and marks
// them loaded when both have come. After a failure the flag stays clear, so the next call reads
// both again. An empty option list is accepted, a null list with a nonzero count is not.
bool CFeature_PaperSize::LoadCoreSource() {
    if (coreSourceLoaded_) return true;
    PCSTR* options = nullptr;
    DWORD optionCount = 0;
    if (FAILED(LoadOptionList(&options, &optionCount, 0)) || (optionCount && !options)) return false;
    // The option texts may belong to a list that later questions rebuild: copy them.
    std::vector<std::string> keywords;
    keywords.reserve(optionCount);
    for (DWORD i = 0; i < optionCount; ++i) keywords.emplace_back(options[i] ? options[i] : "");
    const HANDLE printer = Manager() ? Manager()->GetPrinterHandle() : nullptr;
    DWORD returned = 0;
    if (!ReadDatabaseForms(printer, coreForms_, returned)) {
        coreForms_.reset();
        return false;
    }
    // The keywords and the form count are stored after both reads have succeeded, so they always
    // belong to the same read as the forms buffer.
    coreKeywords_ = std::move(keywords);
    coreFormCount_ = returned;
    coreSourceLoaded_ = true;
    return true;
}

// Frees the forms buffer and the keywords once the table is made. The records hold their own
// copies of the names, so nothing in the table points into the buffer.
void CFeature_PaperSize::DropCoreSource() {
    coreSourceLoaded_ = false;
    coreKeywords_.clear();
    coreForms_.reset();
    coreFormCount_ = 0;
}

// Turns one option keyword into a record. A keyword with a form in the database gives a Fixed
// record, the custom keyword gives a Custom one, and any other gives false, which keeps it out of
// the table. LoadCoreSource must have succeeded before, as the forms are read from its buffer.
bool CFeature_PaperSize::MakeCoreEntry(const std::string& option, PaperSizeEntry& entry) {
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(coreForms_.get());
    const DWORD position = FindFormIndex(option.c_str(), forms, coreFormCount_);
    if (position < coreFormCount_) {
        const FORM_INFO_1W& form = forms[position];
        // The id is the form's 1-based position, the number dmPaperSize uses: the form at index 8
        // gets id 9. EntryMatchesDevmode relies on this.
        entry.id = static_cast<int32_t>(position + 1);
        entry.displayName = form.pName ? std::u16string(form.pName) : std::u16string();
        entry.kind = PaperSizeKind::Fixed;
        entry.keyword = option;
        // The form's size until the core driver's own is asked (MeasureCoreEntry).
        entry.width = form.Size.cx;
        entry.length = form.Size.cy;
        entry.imageableArea[0] = form.ImageableArea.left;
        entry.imageableArea[1] = form.ImageableArea.top;
        entry.imageableArea[2] = form.ImageableArea.right;
        entry.imageableArea[3] = form.ImageableArea.bottom;
        ConvertFormImageableArea(entry.imageableArea);
        return true;
    }
    // Reached when no form position was found for the keyword. The custom record gets no size
    // here, because its width and length are read anew whenever PaperDimension or ImageableArea is
    // asked. A name that cannot be read leaves the display name empty but does not drop the
    // record.
    if (option == kCustomOption) {
        std::u16string name;
        if (!GetCoreFormName(kCustomOption, name)) name.clear();
        entry.displayName = name;
        entry.id = GetCustomPaperId();
        entry.kind = PaperSizeKind::Custom;
        entry.keyword = kCustomOption;
        return true;
    }
    return false;
}

// Puts the core driver's own dimension in place of the form's. When the core driver gives none,
// the size copied from the form stays.
void CFeature_PaperSize::MeasureCoreEntry(PaperSizeEntry& entry) {
    int32_t width = 0, length = 0;
    if (SUCCEEDED(GetCorePaperDimension(entry.keyword.c_str(), width, length))) {
        entry.width = width;
        entry.length = length;
    }
}

// Asks for a size's dimension the first time its record is needed. The flag is cleared before the
// question, so a failed question is not repeated and one that leads back to the same record does
// not ask again. The index must lie within coreSizes_.
const PaperSizeEntry& CFeature_PaperSize::MeasuredCoreSize(size_t index) {
    if (index < coreUnmeasured_.size() && coreUnmeasured_[index]) {
        coreUnmeasured_[index] = false;
        MeasureCoreEntry(coreSizes_[index]);
    }
    return coreSizes_[index];
}

namespace {

// Clears a flag when the scope ends.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

}  // namespace

void CFeature_PaperSize::EnsureCoreSizes() {
    // Built once; a build that found nothing is tried again, from a fresh read, at the next
    // need. The flag keeps questions asked while building from starting a second build.
    if (buildingCoreSizes_ || !coreSizes_.empty()) return;
    buildingCoreSizes_ = true;
    const ClearOnExit done{buildingCoreSizes_};
    if (!LoadCoreSource()) return;
    // coreUnmeasured_ runs parallel to coreSizes_: each record added below adds one flag too, so
    // the same index fits both. Adding to one alone would make MeasuredCoreSize ask for the wrong
    // size.
    coreUnmeasured_.clear();
    for (const std::string& option : coreKeywords_) {
        // A record made alone before is the one this read makes: taken as it is.
        const auto made = std::find_if(loneCoreSizes_.begin(), loneCoreSizes_.end(),
                                       [&option](const PaperSizeEntry& entry) { return entry.keyword == option; });
        if (made != loneCoreSizes_.end()) {
            coreSizes_.push_back(*made);
            // FindCoreEntryAlone has already asked for the dimension of such a record, so nothing
            // is left to measure.
            coreUnmeasured_.push_back(false);
            continue;
        }
        PaperSizeEntry entry;
        if (!MakeCoreEntry(option, entry)) continue;
        // Most lists need only the keywords: a size's dimension is asked when its record is.
        coreUnmeasured_.push_back(entry.kind == PaperSizeKind::Fixed);
        coreSizes_.push_back(std::move(entry));
    }
    // Built or not, the next need starts from the table or from a fresh read.
    DropCoreSource();
}

// Makes the record of a single keyword without building the table. The source it reads stays
// loaded, so EnsureCoreSizes can later build the table from the same read and take over the
// records made here. Null means that the source could not be read, that the core driver does not
// list the keyword, or that no record can be made for it.
const PaperSizeEntry* CFeature_PaperSize::FindCoreEntryAlone(PCSTR option) {
    for (const PaperSizeEntry& entry : loneCoreSizes_) {
        if (entry.keyword == option) return &entry;
    }
    // While the flag is set, a question that comes back from the core driver finds EnsureCoreSizes
    // returning at once instead of building the table halfway through this record.
    buildingCoreSizes_ = true;
    const ClearOnExit done{buildingCoreSizes_};
    if (!LoadCoreSource()) return nullptr;
    if (std::find(coreKeywords_.begin(), coreKeywords_.end(), option) == coreKeywords_.end()) return nullptr;
    PaperSizeEntry entry;
    if (!MakeCoreEntry(option, entry)) return nullptr;
    if (entry.kind == PaperSizeKind::Fixed) MeasureCoreEntry(entry);
    loneCoreSizes_.push_back(std::move(entry));
    return &loneCoreSizes_.back();
}

void CFeature_PaperSize::EnsureUserForms(bool force) {
    // An empty list cannot be told from one not read yet, so without `force` a user who has no
    // forms causes a new read at each call.
    if (!force && !userForms_.empty()) return;
    // The core table must stand before the forms are read, because the loop below writes base
    // names into its records.
    EnsureCoreSizes();
    userForms_.clear();
    CForm* forms = CForm::GetInstance(Manager());
    forms->GetForms(userForms_, kFormBitsBoth, 0);
    if (Manager() && Manager()->IsDevmodeEmulationOn()) {
        std::vector<PaperSizeEntry> others;
        forms->GetForms(others, kFormBitsCommon, 1);
        for (PaperSizeEntry& other : others) {
            bool lent = false;
            // A form of the common store's other list that has the display name of a core size is
            // not listed a second time: it lends its base name to the core record. Without a
            // namesake it joins the user forms. There is no early exit, so several core records
            // with the same name all receive the base name.
            for (PaperSizeEntry& core : coreSizes_) {
                if (core.displayName == other.displayName) {
                    core.displayNameBase = other.displayNameBase;
                    lent = true;
                }
            }
            if (!lent) userForms_.push_back(std::move(other));
        }
    }
}

const std::vector<PaperSizeEntry>& CFeature_PaperSize::GetCoreSizeEntries() {
    EnsureCoreSizes();
    // The caller gets the whole table and may read any size in it, so the dimensions still pending
    // are asked for now.
    for (size_t i = 0; i < coreSizes_.size(); ++i) MeasuredCoreSize(i);
    return coreSizes_;
}

const std::vector<PaperSizeEntry>& CFeature_PaperSize::GetUserFormEntries() {
    EnsureUserForms(false);
    return userForms_;
}

// Looks among the core sizes first and then among the user forms, so a core size wins when both
// use the same keyword. The result points into a member list that later calls may rebuild; a
// caller that goes on to change settings should copy the record, as SetOptionsImpl does.
const PaperSizeEntry* CFeature_PaperSize::FindEntryByKeyword(PCSTR option) {
    if (!option) return nullptr;
    // A keyword asked before anything needs the whole table (as the rendering side asks for the
    // chosen size once a job) is made by itself, from the database read the table will be made
    // from: the same record the table would hold. User forms bring their names into the table
    // rows, so once they are read the table is the only answer.
    if (coreSizes_.empty() && !buildingCoreSizes_ && userForms_.empty()) {
        if (const PaperSizeEntry* entry = FindCoreEntryAlone(option)) return entry;
    }
    EnsureCoreSizes();
    for (size_t i = 0; i < coreSizes_.size(); ++i) {
        if (coreSizes_[i].keyword == option) return &MeasuredCoreSize(i);
    }
    // The forms are read when no core size has the keyword, which spares the common case a visit
    // to the stores.
    EnsureUserForms(false);
    for (const PaperSizeEntry& entry : userForms_) {
        if (entry.keyword == option) return &entry;
    }
    return nullptr;
}

bool CFeature_PaperSize::IsInOtherForms(const PaperSizeEntry& entry, const std::vector<PaperSizeEntry>& others) {
    return std::find(others.begin(), others.end(), entry) != others.end();
}

// Lists keywords in a fixed order: the printer's own sizes, common forms, local forms, the custom
// size, then the other common forms, each group when its flag is set. The array and the texts
// belong to this object, and the next call rebuilds the array.
HRESULT CFeature_PaperSize::GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) {
    if (!options || !count) return E_INVALIDARG;
    const DWORD flags = EffectivePaperListFlags(listFlags);
    // A list of the printer's own sizes alone (as the print margins and the rendering side ask
    // at every job) needs neither the forms stores nor the custom size limits. Forms read before
    // are read again all the same, so that a form added since is known by its keyword.
    const bool withForms = (flags & (kPaperListCommonForms | kPaperListLocalForms | kPaperListOtherCommonForms)) != 0;
    // Both record lists are brought up to date before any keyword pointer is taken. A rebuild
    // after that point would leave the array pointing at freed texts.
    EnsureCoreSizes();
    if (withForms || !userForms_.empty()) EnsureUserForms(true);
    optionArray_.clear();
    IDeviceModelMgr* manager = Manager();

    if (flags & kPaperListFixed) {
        std::vector<PCSTR> fixed;
        // When oversized paper is hidden, the evaluator names the keywords to leave out. If there
        // is no evaluator or it fails, no fixed size is listed at all, since it is then unknown
        // which ones to drop. With the setting off this path, `evaluated` stays true and nothing
        // is dropped.
        bool evaluated = true;
        std::vector<std::string> cannotOutput;
        if (IsOversizedPaperHidden()) {
            ConstraintMacroEvaluator evaluate = GetConstraintMacroEvaluator();
            evaluated = evaluate && evaluate(manager ? manager->GetDeviceDescription() : nullptr, manager,
                                             "@CM_PaperSize_Fixed_CannotOutput", "PaperSize", cannotOutput);
        }
        if (evaluated) {
            for (const PaperSizeEntry& entry : coreSizes_) {
                if (entry.kind != PaperSizeKind::Fixed) continue;
                if (std::find(cannotOutput.begin(), cannotOutput.end(), entry.keyword) != cannotOutput.end()) continue;
                fixed.push_back(entry.keyword.c_str());
            }
            // Works on a list of the fixed sizes alone, so the forms and the custom size added
            // later do not pass through the macro.
            if (!(flags & kPaperListNoMacroFilter)) ResolveOptionMacro(GetName(), fixed);
            optionArray_.insert(optionArray_.end(), fixed.begin(), fixed.end());
        }
    }

    // Shared by the short path without forms and the full path, where the custom size has its
    // place between the local forms and the other common forms.
    const auto appendCustom = [this, flags] {
        if (!(flags & kPaperListCustom)) return;
        for (const PaperSizeEntry& entry : coreSizes_) {
            if (entry.kind == PaperSizeKind::Custom) optionArray_.push_back(entry.keyword.c_str());
        }
    };
    if (!withForms) {
        appendCustom();
        *options = optionArray_.data();
        *count = static_cast<DWORD>(optionArray_.size());
        return S_OK;
    }

    // The setting governs both groups of common forms; local forms are listed whatever it says.
    const bool displayUserSize = SettingText(manager, "pfsst_DisplayUserSize") == "On";
    const bool emulation = manager && manager->IsDevmodeEmulationOn();
    CustomSizeLimits limits;
    const bool limitsRead = ReadCustomSizeLimits(manager, limits);
    std::vector<PaperSizeEntry> others;
    // Without emulation `others` stays empty, so each user form counts as not being in it and the
    // first two groups below take them all.
    if (emulation) CForm::GetInstance(manager)->GetForms(others, kFormBitsCommon, 1);

    // Adds the user forms of one kind that fit the custom size limits. When the limits could not
    // be read, no form is added, as none can be checked.
    auto appendForms = [&](PaperSizeKind kind, bool inOthers) {
        if (!limitsRead) return;
        for (const PaperSizeEntry& entry : userForms_) {
            if (entry.kind != kind || !limits.Contains(entry)) continue;
            // Under emulation userForms_ also holds forms from the other list, and those have the
            // Common kind test in common with the own ones. Comparing with `others` sorts them
            // into the group the caller asked for.
            if (IsInOtherForms(entry, others) != inOthers) continue;
            optionArray_.push_back(entry.keyword.c_str());
        }
    };
    if (displayUserSize && (flags & kPaperListCommonForms)) appendForms(PaperSizeKind::Common, false);
    if (flags & kPaperListLocalForms) appendForms(PaperSizeKind::Local, false);
    appendCustom();
    if (emulation && displayUserSize && (flags & kPaperListOtherCommonForms)) appendForms(PaperSizeKind::Common, true);

    *options = optionArray_.data();
    *count = static_cast<DWORD>(optionArray_.size());
    return S_OK;
}

// Hands out a pointer to the data without copying it, so what is passed in must outlive the call.
// For this reason the callers answer from members or from a stored record and not from locals.
HRESULT CFeature_PaperSize::Answer(DWORD type, const void* data, DWORD size, DWORD* outType, const BYTE** value,
                                   DWORD* length) {
    if (!outType || !value || !length) return E_INVALIDARG;
    *outType = type;
    *value = static_cast<const BYTE*>(data);
    *length = size;
    return S_OK;
}

HRESULT CFeature_PaperSize::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                               DWORD* length) {
    static const char* const kOwn[] = {"DisplayName", "DisplayNameBase", "PaperDimension", "ImageableArea",
                                       "FormID",      "FormType",        "FormName",       "FormPaperType"};
    bool own = false;
    for (const char* name : kOwn) own = own || Is(keyword, name);
    // Keywords outside the list above are answered by the base class, without looking up a record.
    if (!own) return CFeature_PaperSize_Common::GetOptionAttribute(option, keyword, type, value, length);

    const PaperSizeEntry* entry = FindEntryByKeyword(option);
    if (!entry) return E_FAIL;
    const bool custom = entry->keyword == kCustomOption;
    auto wide = [&](const std::u16string& text) {
        // The length is in bytes and leaves out the terminating zero: "A4" gives 4.
        return Answer(kAttrUnicode, text.c_str(), static_cast<DWORD>(text.size() * sizeof(char16_t)), type, value,
                      length);
    };

    // Under emulation a core size or common form shows the name of its form in the database.
    // Custom and local records go on to the next test.
    if (Is(keyword, "DisplayName") && Manager() && Manager()->IsDevmodeEmulationOn() &&
        (entry->kind == PaperSizeKind::Fixed || entry->kind == PaperSizeKind::Common)) {
        return wide(entry->displayName);
    }
    // The core driver names its own sizes, and its "DisplayName" serves for both keywords. User
    // forms are unknown to it, so they answer with the base name kept in their record.
    if (Is(keyword, "DisplayName") || Is(keyword, "DisplayNameBase")) {
        if (entry->kind == PaperSizeKind::Fixed || entry->kind == PaperSizeKind::Custom) {
            return CFeature_PaperSize_Common::GetOptionAttribute(option, "DisplayName", type, value, length);
        }
        return wide(entry->displayNameBase);
    }
    if (Is(keyword, "PaperDimension")) {
        if (custom) {
            // The custom size can change between two questions, so it is read again each time and
            // not taken from the record. The pair is width first, then length.
            if (!LoadCustomPaperSize()) return E_FAIL;
            dimension_[0] = customWidth_;
            dimension_[1] = customLength_;
        } else {
            dimension_[0] = entry->width;
            dimension_[1] = entry->length;
        }
        return Answer(kAttrSize, dimension_, sizeof(dimension_), type, value, length);
    }
    if (Is(keyword, "ImageableArea")) {
        if (custom) {
            if (!LoadCustomPaperSize()) return E_FAIL;
            std::copy(std::begin(customArea_), std::end(customArea_), std::begin(area_));
        } else {
            // Worked out on a copy: the stored record keeps its own area.
            PaperSizeEntry record = *entry;
            if (record.kind == PaperSizeKind::Fixed) {
                ComputeCoreImageableArea(record);
            } else {
                ComputeFormImageableArea(record);
            }
            // The margin steps come after the area has been computed, so that they work on its
            // result and not on the form's raw rectangle.
            ApplyMarginsSetting(record);
            ApplySpecifiedMargins(record);
            std::copy(std::begin(record.imageableArea), std::end(record.imageableArea), std::begin(area_));
        }
        return Answer(kAttrRect, area_, sizeof(area_), type, value, length);
    }
    if (Is(keyword, "FormID")) {
        formId_ = static_cast<DWORD>(entry->id);
        return Answer(kAttrDword, &formId_, sizeof(formId_), type, value, length);
    }
    if (Is(keyword, "FormType")) {
        formType_ = static_cast<int32_t>(entry->kind);
        return Answer(kAttrInt, &formType_, sizeof(formType_), type, value, length);
    }
    if (Is(keyword, "FormName")) return wide(entry->displayName);
    // "FormPaperType"
    formPaperType_ = entry->formPaperType;
    // The setting decides the paper type of the custom size. An unreadable setting or any text
    // other than these two keeps the value of the record.
    if (custom) {
        std::string paperType;
        if (Manager() && SUCCEEDED(Manager()->GetOptionString("PaperType_CustomForm", paperType))) {
            if (paperType == "EndopeningEnvelope") formPaperType_ = kFormPaperTypeEndOpeningEnvelope;
            if (paperType == "SideopeningEnvelope") formPaperType_ = kFormPaperTypeSideOpeningEnvelope;
        }
    }
    return Answer(kAttrDword, &formPaperType_, sizeof(formPaperType_), type, value, length);
}

// Zero stands for any failure: no manager, no attribute, or a text that is not a number.
// FindFormIndex then goes by the form's name.
DWORD CFeature_PaperSize::GetOptionDmPaperSize(PCSTR option) {
    if (!Manager()) return 0;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(Manager()->GetOptionAttribute(GetName(), option, "*dmPaperSize:", &type, &data, &size))) return 0;
    std::string text;
    uint32_t value = 0;
    if (!PaperAttributeText(type, data, size, text) || !ParseUnsignedDecimalA(text.c_str(), &value)) return 0;
    return value;
}

// Finds the 0-based position of an option's form. A paper number from the option's attribute
// settles it at once, 9 giving index 8, and otherwise the core driver's form name is searched. The
// number is not compared with `count`, so a caller must treat any result of `count` or more as not
// found, as MakeCoreEntry does.
DWORD CFeature_PaperSize::FindFormIndex(PCSTR option, const FORM_INFO_1W* forms, DWORD count) {
    const DWORD paperSize = GetOptionDmPaperSize(option);
    if (paperSize != 0) return paperSize - 1;
    std::u16string name;
    if (!forms || !GetCoreFormName(option, name)) return count;
    // A form the user added under a predefined name wins over the predefined one.
    for (DWORD i = kPredefinedFormCount; i < count; ++i) {
        if (EqualsAsciiNoCase(forms[i].pName, name)) return i;
    }
    // The predefined forms are searched second. With 120 forms, indexes 118 and 119 come first and
    // then 0 to 117; the minimum keeps the loop inside a database shorter than that.
    for (DWORD i = 0; i < std::min(count, kPredefinedFormCount); ++i) {
        if (EqualsAsciiNoCase(forms[i].pName, name)) return i;
    }
    return count;
}

// Exchanges top and bottom, as the records keep the vertical axis the other way round from the
// spooler: {0, 0, 210000, 297000} becomes {0, 297000, 210000, 0}.
void CFeature_PaperSize::ConvertFormImageableArea(int32_t area[4]) { std::swap(area[1], area[3]); }

// Hiding needs a setting that reads exactly "Off"; an unreadable setting leaves the oversized
// sizes in the list.
bool CFeature_PaperSize::IsOversizedPaperHidden() {
    std::string value;
    return Manager() && SUCCEEDED(Manager()->GetOptionString("DisplayOversizedPaper", value)) && value == "Off";
}

// Converts to points by way of tenths of a millimetre and tenths of a point. With divisor 1000,
// 297000 micrometres give 2970, then 8418, which is 842 with rounding and 841 without. The sign is
// set aside and put back at the end, so negative values round like positive ones, and the 64-bit
// steps keep the products from overflowing. A zero divisor gives 0.
int32_t CFeature_PaperSize::ToPoints(int32_t value, int32_t divisor, bool rounding) {
    if (divisor == 0) return 0;
    const int64_t t = static_cast<int64_t>(value) * 10 / divisor;
    int64_t m = (t < 0 ? -t : t) * 720 / 254;
    if (rounding) m += 5;
    return static_cast<int32_t>((t < 0 ? -1 : 1) * (m / 10));
}

// The reverse of ToPoints: with factor 1000 and rounding, 842 points give 29703, then 2970 tenths
// of a millimetre and 297000 micrometres. Since the value passes through whole tenths, finer
// detail is lost.
int32_t CFeature_PaperSize::FromPoints(int32_t points, int32_t factor, bool rounding) {
    const int64_t p = points;
    int64_t m = (p < 0 ? -p : p) * 2540 / 72;
    if (rounding) m += 5;
    const int64_t t = (p < 0 ? -1 : 1) * (m / 10);
    return static_cast<int32_t>(t * factor / 10);
}

// ---- The custom size and the record areas -----------------------------------------------------

bool CFeature_PaperSize::LoadCustomPaperSize() { return ReadCustomPaperSize() && ComputeCustomImageableArea(); }

// A nonzero init mode takes the size from the settings; mode 0, or having no manager, takes it
// from the DEVMODE fields.
bool CFeature_PaperSize::ReadCustomPaperSize() {
    int32_t width = 0, length = 0;
    const bool ok = Manager() && Manager()->GetInitMode() != 0 ? ReadSettingsCustomSize(width, length)
                                                                : ReadDevmodeCustomSize(width, length);
    // What a failed read leaves unset counts as zero, never as an earlier size.
    customWidth_ = ok ? width : 0;
    customLength_ = ok ? length : 0;
    return ok;
}

// These four steps leave the record unchanged and report success, so with them the imageable area
// answered for a record is the one stored in it.
bool CFeature_PaperSize::ComputeFormImageableArea(PaperSizeEntry&) { return true; }
bool CFeature_PaperSize::ComputeCoreImageableArea(PaperSizeEntry&) { return true; }
bool CFeature_PaperSize::ApplyMarginsSetting(PaperSizeEntry&) { return true; }
bool CFeature_PaperSize::ApplySpecifiedMargins(PaperSizeEntry&) { return true; }

bool CFeature_PaperSize::ReadDevmodeCustomSize(int32_t& width, int32_t& length) {
    int32_t w = 0, l = 0;
    if (FAILED(ReadViewField(nullptr, 0, "PaperWidth", w)) || FAILED(ReadViewField(nullptr, 0, "PaperLength", l))) {
        return false;
    }
    // The DEVMODE counts in tenths of a millimetre and the records in micrometres, so 2100 becomes
    // 210000. Both outputs are set together, after both fields have been read.
    width = w * 100;
    length = l * 100;
    return true;
}

bool CFeature_PaperSize::ReadSettingsCustomSize(int32_t& width, int32_t& length) {
    if (!Manager()) return false;
    int w = 0, l = 0;
    if (FAILED(Manager()->GetOptionInt("CustomPageWidth", w)) || FAILED(Manager()->GetOptionInt("CustomPageLength", l))) {
        return false;
    }
    width = w * 100;
    length = l * 100;
    return true;
}

int32_t CFeature_PaperSize::GetUserPaperId() { return kUserPaperId; }

// ---- Selection and the DEVMODE ----------------------------------------------------------------

HRESULT CFeature_PaperSize::ReadViewField(const DEVMODEW* devmode, DWORD size, PCSTR field, int32_t& value) {
    CDeviceModel* view = Model(kModelPublic);
    PCSTR text = nullptr;
    // The model gives each field as decimal text, and any result other than S_OK counts as a
    // failure. `value` is set after the text has been parsed, so the caller's number survives a
    // failure.
    if (!view || view->GetOptionFromDevmode(devmode, size, field, &text) != S_OK || !text) return E_FAIL;
    int32_t parsed = 0;
    if (!ParseSignedDecimalA(text, &parsed)) return E_FAIL;
    value = parsed;
    return S_OK;
}

HRESULT CFeature_PaperSize::WriteViewField(DEVMODEW* devmode, DWORD size, PCSTR field, int32_t value) {
    CDeviceModel* view = Model(kModelPublic);
    if (!view) return E_FAIL;
    const std::string text = std::to_string(value);
    // The pair holds a pointer into `text`, which must therefore live until the call has returned.
    PRINT_FEATURE_OPTION pair{field, text.c_str()};
    DWORD result = 0;
    return view->SetOptionInDevmode(devmode, size, &pair, &result);
}

// Changes the given bits and keeps the rest by reading the field, altering it and writing it back:
// clearing 0x10000 in 0x10002 leaves 0x2. If the field cannot be read nothing is written, since
// the other bits would be lost.
HRESULT CFeature_PaperSize::UpdateDmFields(DEVMODEW* devmode, DWORD size, DWORD bits, bool set) {
    int32_t fields = 0;
    if (FAILED(ReadViewField(devmode, size, "DMFields", fields))) return E_FAIL;
    const DWORD old = static_cast<DWORD>(fields);
    return WriteViewField(devmode, size, "DMFields", static_cast<int32_t>(set ? old | bits : old & ~bits));
}

// Saves the choice as a pair of name and type. FindEntryBySelectedForm reads both back, and the
// type tells a local form from a core size or common form of the same name.
bool CFeature_PaperSize::WriteSelectedForm(const PaperSizeEntry& entry) {
    if (!Manager() || FAILED(Manager()->SetOptionW("SelectedFormName", entry.displayName))) return false;
    const char* type = SelectedFormTypeText(entry.kind);
    return type && SUCCEEDED(Manager()->SetOptionString("SelectedFormType", type));
}

// Stores a choice in two places: the form's name and type in the settings, then the DEVMODE fields
// that suit its kind. The record is looked up from the first pair; an unknown keyword fails before
// anything is written.
HRESULT CFeature_PaperSize::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result) {
    if (!pairs || count == 0) return E_FAIL;
    const PaperSizeEntry* found = FindEntryByKeyword(pairs[0].pszOption);
    if (!found) return E_FAIL;
    // The record may live in a vector that the calls below rebuild.
    const PaperSizeEntry entry = *found;
    WriteSelectedForm(entry);
    HRESULT hr = E_FAIL;
    switch (entry.kind) {
    case PaperSizeKind::Fixed:
        hr = CFeature_PaperSize_Common::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
        break;
    // The custom size takes its width and length from the options of the same DEVMODE, not from
    // the record, which holds no current size. They are tenths of a millimetre and are passed on
    // in micrometres.
    case PaperSizeKind::Custom: {
        PCSTR widthText = nullptr;
        PCSTR lengthText = nullptr;
        int32_t width = 0, length = 0;
        if (!Manager() || Manager()->GetOptionFromDevmode(devmode, size, "CustomPageWidth", &widthText) != S_OK ||
            Manager()->GetOptionFromDevmode(devmode, size, "CustomPageLength", &lengthText) != S_OK ||
            !widthText || !lengthText || !ParseSignedDecimalA(widthText, &width) ||
            !ParseSignedDecimalA(lengthText, &length)) {
            return E_FAIL;
        }
        hr = SetCustomPaperSize(devmode, size, width * 100, length * 100, result);
        break;
    }
    // A common form is in the spooler's database, so its number is enough. The bits for length,
    // width and form name are cleared so that old values in those fields do not count beside it.
    case PaperSizeKind::Common:
        hr = WriteViewField(devmode, size, "dmPaperSize", entry.id);
        UpdateDmFields(devmode, size, kDmPaperLength | kDmPaperWidth | kDmFormName, false);
        break;
    // A local form has no number in the spooler's database, so its measurements are written
    // instead.
    case PaperSizeKind::Local:
        hr = SetUserPaperSize(devmode, size, entry.width, entry.length, result);
        break;
    }
    // From here on GetOptionFromDevmodeImpl tries the saved form name first, in the document and
    // print-time stores too.
    if (hr == S_OK) selected_ = true;
    return hr;
}

HRESULT CFeature_PaperSize::SetOptionImpl(PCSTR option, DWORD* result) {
    PRINT_FEATURE_OPTION pair{GetName(), option};
    DWORD written = 0;
    return SetOptionsImpl(nullptr, 0, TRUE, &pair, 1, &written, result);
}

// Writes a size by its measurements under the user paper number. Micrometres are cut to whole
// tenths of a millimetre, 215900 giving 2159; EntryMatchesDevmode divides in the same way, so the
// record is found again from what is written here.
HRESULT CFeature_PaperSize::SetUserPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length, DWORD*) {
    WriteViewField(devmode, size, "dmPaperSize", kUserPaperId);
    WriteViewField(devmode, size, "PaperLength", length / 100);
    WriteViewField(devmode, size, "PaperWidth", width / 100);
    UpdateDmFields(devmode, size, kDmPaperSize | kDmPaperLength | kDmPaperWidth, true);
    // The form name must not count beside explicit measurements, as it may still name the form
    // chosen before.
    UpdateDmFields(devmode, size, kDmFormName, false);
    return S_OK;
}

HRESULT CFeature_PaperSize::GetOptionImpl(PCSTR* option) { return GetOptionFromDevmodeImpl(nullptr, 0, option); }

// Finds the keyword of the current size. A given DEVMODE is judged by its own fields, and
// otherwise the saved form name is tried before the fields. The base class answers for the device
// store, for no store, and when no record matches.
HRESULT CFeature_PaperSize::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    if (!option) return E_INVALIDARG;
    const DWORD kind = Manager() ? Manager()->GetLastStoreKind() : kStoreNone;
    if (kind == kStoreDevice || kind == kStoreNone) return GetOptionFromDevmodeBase(devmode, size, option);
    const PaperSizeEntry* entry = nullptr;
    if (devmode) {
        entry = FindEntryForDevmode(devmode, size);
    } else if (!selected_ && (kind == kStoreDocument || kind == kStorePrintTime)) {
        // Before a selection has been made through this object, the document's fields decide and
        // the saved form name is not asked.
        entry = FindEntryForDevmode(nullptr, 0);
    } else {
        entry = FindEntryBySelectedForm(nullptr, 0);
        if (!entry) entry = FindEntryForDevmode(nullptr, 0);
    }
    if (!entry) return GetOptionFromDevmodeBase(devmode, size, option);
    *option = entry->keyword.c_str();
    return S_OK;
}

HRESULT CFeature_PaperSize::GetOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    return CFeature_PaperSize_Common::GetOptionFromDevmodeImpl(devmode, size, option);
}

std::u16string CFeature_PaperSize::GetSelectedFormName(const DEVMODEW* devmode, DWORD size) {
    PCSTR text = nullptr;
    if (!Manager() || Manager()->GetOptionFromDevmode(devmode, size, "SelectedFormName", &text) != S_OK || !text) {
        return std::u16string();
    }
    return Utf8ToWString(text);
}

bool CFeature_PaperSize::IsSelectedFormLocal() { return SettingText(Manager(), "SelectedFormType") == "Local"; }

const PaperSizeEntry* CFeature_PaperSize::FindEntryBySelectedForm(const DEVMODEW* devmode, DWORD size) {
    const std::u16string name = GetSelectedFormName(devmode, size);
    if (name.empty()) return nullptr;
    return FindEntryByName(name, IsSelectedFormLocal());
}

const PaperSizeEntry* CFeature_PaperSize::FindEntryByName(const std::u16string& name, bool local) {
    EnsureCoreSizes();
    // A local form may bear the name of a core size, so a search for a local form passes over the
    // core table.
    if (!local) {
        for (size_t i = 0; i < coreSizes_.size(); ++i) {
            if (coreSizes_[i].displayName == name) return &MeasuredCoreSize(i);
        }
    }
    EnsureUserForms(false);
    for (const PaperSizeEntry& entry : userForms_) {
        // The paper number 256 marks a local form here, and the comparison must agree with
        // `local`: a common form with id 130 is found when `local` is false, one with id 256 when
        // it is true.
        if (entry.displayName == name && ((entry.id == kUserPaperId) == local)) return &entry;
    }
    return nullptr;
}

const PaperSizeEntry* CFeature_PaperSize::FindEntryForDevmode(const DEVMODEW* devmode, DWORD size) {
    EnsureCoreSizes();
    // The custom record matches by its paper number whatever the measurements are. It is set aside
    // and tried last, so that a user form with the same number and a fitting size is found before
    // it.
    const PaperSizeEntry* custom = nullptr;
    for (size_t i = 0; i < coreSizes_.size(); ++i) {
        const PaperSizeEntry& entry = MeasuredCoreSize(i);
        if (entry.kind == PaperSizeKind::Custom) {
            custom = &entry;
            continue;
        }
        if (EntryMatchesDevmode(devmode, size, entry)) return &entry;
    }
    EnsureUserForms(false);
    for (const PaperSizeEntry& entry : userForms_) {
        if (EntryMatchesDevmode(devmode, size, entry)) return &entry;
    }
    if (custom && EntryMatchesDevmode(devmode, size, *custom)) return custom;
    return nullptr;
}

bool CFeature_PaperSize::EntryMatchesDevmode(const DEVMODEW* devmode, DWORD size, const PaperSizeEntry& entry) {
    // Without its bit in dmFields the paper number does not count, so no record matches.
    if (!IsDevmodeFieldSet(devmode, size, kDmPaperSize)) return false;
    const int32_t paper = GetDevmodePaperSize(devmode, size);
    if (paper != entry.id) return false;
    // Any other number names one form, and its equality is enough. The custom and user numbers can
    // stand for many sizes, so the measurements are compared below.
    if (paper != GetCustomPaperId() && paper != GetUserPaperId()) return true;
    if (entry.kind == PaperSizeKind::Custom) return true;
    int32_t length = 0, width = 0;
    if (FAILED(GetDevmodePaperLength(devmode, size, length)) || FAILED(GetDevmodePaperWidth(devmode, size, width))) {
        // With a length or width that cannot be read, the equal paper number alone makes the
        // match.
        return true;
    }
    // The record is cut to tenths of a millimetre before comparing, so a form of 297050
    // micrometres matches a DEVMODE length of 2970.
    return static_cast<uint32_t>(entry.length) / 100 == static_cast<uint32_t>(length) &&
           static_cast<uint32_t>(entry.width) / 100 == static_cast<uint32_t>(width);
}

// An unreadable number gives 0, which no Fixed record has, as their ids start at 1.
int32_t CFeature_PaperSize::GetDevmodePaperSize(const DEVMODEW* devmode, DWORD size) {
    int32_t value = 0;
    return SUCCEEDED(ReadViewField(devmode, size, "dmPaperSize", value)) ? value : 0;
}

HRESULT CFeature_PaperSize::GetDevmodePaperLength(const DEVMODEW* devmode, DWORD size, int32_t& length) {
    return ReadViewField(devmode, size, "PaperLength", length);
}

HRESULT CFeature_PaperSize::GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD size, int32_t& width) {
    return ReadViewField(devmode, size, "PaperWidth", width);
}

HRESULT CFeature_PaperSize::GetDevmodeFormName(std::u16string& name) {
    CDeviceModel* view = Model(kModelPublic);
    PCSTR text = nullptr;
    if (!view || view->GetOptionFromDevmode(nullptr, 0, "dmFormName", &text) != S_OK || !text) return E_FAIL;
    name.clear();
    // The standard library's multibyte conversion, at most 255 characters.
    std::mbstate_t state{};
    const char* cursor = text;
    const char* end = text + std::strlen(text);
    while (cursor < end && name.size() < 255) {
        char16_t unit = 0;
        const size_t used = std::mbrtoc16(&unit, cursor, static_cast<size_t>(end - cursor), &state);
        // An invalid or cut-off character empties the name but still gives S_OK, so a caller must
        // be ready for an empty name as well as for a failure.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            name.clear();
            return S_OK;
        }
        // The result -3 delivers a further unit of a character already read and uses up no bytes,
        // so the cursor stays where it is. A result of 0 is counted as one byte, which keeps the
        // loop moving.
        if (used != static_cast<size_t>(-3)) cursor += used == 0 ? 1 : used;
        name.push_back(unit);
    }
    return S_OK;
}

// Takes the text up to the first zero or up to `size` bytes, so it works whether or not the length
// counts a terminator. An empty text is a success here, and judging it is left to the caller's
// number parser.
bool PaperAttributeText(DWORD type, const BYTE* data, DWORD size, std::string& text) {
    if (!data || (type != kAttrAscii && type != kAttrBinary)) return false;
    const char* chars = reinterpret_cast<const char*>(data);
    DWORD n = 0;
    while (n < size && chars[n]) ++n;
    text.assign(chars, n);
    return true;
}

}  // namespace Kwpf
