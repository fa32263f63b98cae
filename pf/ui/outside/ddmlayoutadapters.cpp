// Job type, layout, paper and font-size items.
#include "outside/ddmlayoutadapters.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Translates numbered items for job type, page layout, paper, delayed printing and font size into
// named options of the device model, and back. The getters mostly read option text from the
// DEVMODE and turn it into a number through the tables and helpers at the top; the setters do the
// reverse and store an option through the manager. Several items share one option, so a write to
// one can change what another reports. Two adapters hold no setting: one derives its number from
// other items, the other gives fixed answers, and both accept writes without effect.
constexpr char kPageLanguage[] = "PDLKind";
constexpr char kSameAsPaper[] = "SameAsPaperSize";
// Item value that stands for "output on the same size as the paper"; it is paired with
// kSameAsPaper and does not come from a paper-code lookup.
constexpr int32_t kFollowsPaper = 267;




// The paper code of a paper-size option.
int32_t PaperCode(IDeviceModelMgr* owner, const std::string& option) {
    // Goes from option name to code text to number, so codes can be compared as integers when a
    // setter looks for the option that belongs to a value.
    return StringToLongA(PaperSizeToDdmCode(owner, option));
}

// The first "*DdmMap:" value of the paper-size option of that name, when it has one.
bool MappedPaperCode(IDeviceModelMgr* owner, const std::string& option, int32_t* code) {
    std::vector<std::string> values;
    // The lookup is made under "PaperSize" even when the name came from another feature, so an
    // option is mapped only if that feature knows the same name. A failed query and an empty list
    // both return false and leave *code untouched.
    if (FAILED(owner->GetOptionAttributeList("PaperSize", option, "*DdmMap:", values)) || values.empty()) return false;
    *code = StringToLongA(values.front());
    return true;
}

// ---- Job type ----
constexpr DdmItemId kJobKindItem = 334;
constexpr DdmItemId kFormItem = 336;
constexpr char kJobType[] = "JobType";
// The position is the item value: "SamplePrint" is 2 and "Fax" is 5. Inserting or reordering a
// name would change the meaning of numbers that callers pass, so new kinds belong at the end.
constexpr const char* kJobKinds[] = {"NormalPrint",   "SecurePrint",  "SamplePrint",
                                     "SaveToMailBox", "DelayedPrint", "Fax"};
constexpr int32_t kJobKindCount = static_cast<int32_t>(sizeof kJobKinds / sizeof kJobKinds[0]);

// ---- N-up ----
constexpr DdmItemId kNupItem = 264;
// Indexed by the N-up item value, 0 to 6. Values 0, 1 and 3 share "Regular_Horz", so the order
// alone does not identify the value; the getter needs the page count as well.
constexpr const char* kOrderWritten[] = {"Regular_Horz", "Regular_Horz", "Converse_Horz", "Regular_Horz",
                                         "Regular_Vert", "Converse_Horz", "Converse_Vert"};

// ---- Perfect binding ----
struct BindingPaper {
    DdmItemId id;
    const char* feature;
};
// Sole link between each item id and its feature; the id list, the enumeration, the getter and the
// setter all work from it, so a new paper item needs just a row here.
constexpr BindingPaper kBindingPapers[] = {
    {29280, "FinishingSize"}, {29277, "BodyPaperSize"}, {29299, "CoverPaperSize"}};

const char* BindingFeature(DdmItemId id) {
    for (const BindingPaper& paper : kBindingPapers) {
        if (paper.id == id) return paper.feature;
    }
    // A null result marks an id outside the table, and the callers test for it before they use the
    // name.
    return nullptr;
}

// ---- Adjusted objects ----
struct AdjustRow {
    // Bit reported when at least one of the three items in the row is not zero.
    int32_t bit;
    DdmItemId items[3];
};
constexpr DdmItemId kAdjustModeItem = 1314;
// Used when the mode item reads 1: each row has a bit of its own, so the rows combine freely.
constexpr AdjustRow kSingleKinds[] = {{1, {275, 279, 283}}, {2, {276, 280, 284}}, {4, {277, 281, 285}}};
// Used for every other mode. One row answers for all kinds at once, and its 7 is the union of the
// bits 1, 2 and 4 above.
constexpr AdjustRow kAllKinds[] = {{7, {274, 278, 282}}};

}  // namespace

// ---- Job type ----------------------------------------------------------------------------------

CDdmAdpt_PrintType::CDdmAdpt_PrintType(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

// Both items are views of the single JobType option.
void CDdmAdpt_PrintType::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {kJobKindItem, kFormItem}); }

bool CDdmAdpt_PrintType::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (id == kJobKindItem) {
        values.insert(values.end(), {0, 1, 2, 3, 4});
        // Fax is offered only where the device lists it, while the first five kinds are offered
        // unconditionally.
        if (IsOptionListed(kJobType, "Fax")) values.push_back(5);
    } else if (id == kFormItem) {
        values.insert(values.end(), {0, 1});
    }
    return true;
}

// Splits one option into two answers. "SamplePrint" reads as 2 for item 334 and 0 for item 336;
// "Form" reads as 0 and 1.
HRESULT CDdmAdpt_PrintType::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    if (!owner_ || !value || (id != kJobKindItem && id != kFormItem)) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, kJobType);
    if (!option) return E_FAIL;
    // "Form" is not in kJobKinds, so it has to be caught before the search, which would otherwise
    // end in failure. For the job-kind item it looks the same as a normal print.
    if (IsOptionName(option, "Form")) {
        *value = id == kFormItem ? 1 : 0;
        return S_OK;
    }
    for (int32_t kind = 0; kind < kJobKindCount; ++kind) {
        if (IsOptionName(option, kJobKinds[kind])) {
            *value = id == kJobKindItem ? kind : 0;
            return S_OK;
        }
    }
    // An option that is neither "Form" nor in the table fails and leaves *value unwritten.
    return E_FAIL;
}

HRESULT CDdmAdpt_PrintType::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!owner_) return E_FAIL;
    if (id == kJobKindItem) {
        // Guards the table index below.
        if (value < 0 || value >= kJobKindCount) return E_FAIL;
        return owner_->SetOptionInDevmode(devmode, size, kJobType, kJobKinds[value]);
    }
    if (id == kFormItem) {
        // Zero leaves JobType as it is, so a "SecurePrint" set through the job-kind item survives.
        // Getting out of "Form" takes a write to that other item.
        if (value == 0) return S_OK;
        if (value == 1) return owner_->SetOptionInDevmode(devmode, size, kJobType, "Form");
    }
    return E_FAIL;
}

// ---- N-up --------------------------------------------------------------------------------------

CDdmAdpt_NupType::CDdmAdpt_NupType(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 2) {}

void CDdmAdpt_NupType::GetItemIds(std::list<DdmItemId>& ids) {
    PCSTR language = nullptr;
    // With no manager or no known page language the item is not offered at all.
    if (!owner_ || FAILED(owner_->GetOption(kPageLanguage, &language)) || !language) return;
    if (!IsOptionName(language, "PS")) {
        ids.push_back(kNupItem);
        return;
    }
    // On PostScript the core lays the pages out, except on this system's newest version.
    PCSTR system = nullptr;
    if (SUCCEEDED(owner_->GetOption("OSType", &system)) && IsOptionName(system, "WindowsVista")) {
        ids.push_back(kNupItem);
    }
}

bool CDdmAdpt_NupType::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2, 3, 4, 5, 6});
    return true;
}

HRESULT CDdmAdpt_NupType::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR pages = ReadOption(devmode, size, "MultipleUp");
    const PCSTR order = ReadOption(devmode, size, "ImageOrder");
    // Both options must be readable, even though the order plays no part when the page count is
    // "None".
    if (!pages || !order) return E_FAIL;
    // The page count picks the range and the order picks the value within it. "None" gives 0,
    // "2Up" gives 3 to 6, and any other count gives 2 for "Converse_Horz" or 1 for the rest. So
    // "2Up" with "Regular_Vert" is 4, while "4Up" with the same order is 1.
    if (IsOptionName(pages, "None")) {
        *value = 0;
    } else if (!IsOptionName(pages, "2Up")) {
        *value = IsOptionName(order, "Converse_Horz") ? 2 : 1;
    } else if (IsOptionName(order, "Regular_Horz")) {
        *value = 3;
    } else if (IsOptionName(order, "Regular_Vert")) {
        *value = 4;
    } else if (IsOptionName(order, "Converse_Horz")) {
        *value = 5;
    } else {
        *value = 6;
    }
    return S_OK;
}

HRESULT CDdmAdpt_NupType::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_ || value < 0 || value > 6) return E_FAIL;
    // Stores just the order and leaves MultipleUp alone. Writing 5 stores "Converse_Horz", which
    // reads back as 5 while MultipleUp is "2Up" and as 2 with a larger count such as "4Up".
    return owner_->SetOptionInDevmode(devmode, size, "ImageOrder", kOrderWritten[value]);
}

// ---- Output paper size -------------------------------------------------------------------------

CDdmAdpt_OutputPaperSize::CDdmAdpt_OutputPaperSize(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_OutputPaperSize::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(262); }

bool CDdmAdpt_OutputPaperSize::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.push_back(kFollowsPaper);
    std::vector<std::string> options;
    if (owner_ && SUCCEEDED(owner_->EnumOptions("OutputPaperSize", options, 0))) {
        for (const std::string& option : options) {
            int32_t code = 0;
            // The same-as-paper option is skipped because its value already heads the list;
            // options without a mapped code are left out.
            if (option != kSameAsPaper && MappedPaperCode(owner_, option, &code)) values.push_back(code);
        }
    }
    return true;
}

HRESULT CDdmAdpt_OutputPaperSize::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR language = ReadOption(devmode, size, kPageLanguage);
    // Outside "ZRN", FitToNewPage being off settles the answer, whatever OutputPaperSize still
    // holds. For "ZRN" the switch is not consulted and OutputPaperSize alone decides.
    if (language && !IsOptionName(language, "ZRN") && IsOptionName(ReadOption(devmode, size, "FitToNewPage"), "Off")) {
        *value = kFollowsPaper;
        return S_OK;
    }
    const PCSTR output = ReadOption(devmode, size, "OutputPaperSize");
    if (!output) return E_FAIL;
    *value = IsOptionName(output, kSameAsPaper) ? kFollowsPaper : PaperCode(owner_, output);
    return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    if (value == kFollowsPaper) {
        HRESULT hr = S_OK;
        // The language decides which option expresses "same as paper", so a failed read is passed
        // on before anything is written.
        const PCSTR language = ReadOption(devmode, size, kPageLanguage, &hr);
        if (FAILED(hr)) return hr;
        // Turning the switch off is enough here, since the getter tests it first; the stored
        // output size stays in place.
        if (!IsOptionName(language, "ZRN")) return owner_->SetOptionInDevmode(devmode, size, "FitToNewPage", "Off");
        return owner_->SetOptionInDevmode(devmode, size, "OutputPaperSize", kSameAsPaper);
    }
    std::vector<std::string> papers;
    // Candidates come from PaperSize, and the code is matched against each name in turn. If none
    // matches, the result is the one from this enumeration and no option is written.
    HRESULT hr = owner_->EnumOptions("PaperSize", papers, 0);
    if (SUCCEEDED(hr)) {
        for (const std::string& paper : papers) {
            if (PaperCode(owner_, paper) != value) continue;
            // The switch must be on for the new size to show: outside "ZRN" the getter would
            // otherwise keep answering 267. The first matching paper ends the search.
            owner_->SetOptionInDevmode(devmode, size, "FitToNewPage", "On");
            hr = owner_->SetOptionInDevmode(devmode, size, "OutputPaperSize", paper.c_str());
            break;
        }
    }
    // The two long sizes are output sizes of their own, not paper sizes.
    if (value == 311 || value == 312) {
        owner_->SetOptionInDevmode(devmode, size, "FitToNewPage", "On");
        // Replaces the result of the search above, so these two values do not depend on PaperSize
        // being enumerable.
        hr = owner_->SetOptionInDevmode(devmode, size, "OutputPaperSize", value == 311 ? "LONG_A" : "LONG_B");
    }
    return hr;
}

// ---- Perfect-binding paper sizes ---------------------------------------------------------------

CDdmAdpt_PaperSize_PerfectBinding::CDdmAdpt_PaperSize_PerfectBinding(IDeviceModelMgr* owner)
    : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_PaperSize_PerfectBinding::GetItemIds(std::list<DdmItemId>& ids) {
    for (const BindingPaper& paper : kBindingPapers) ids.push_back(paper.id);
}

bool CDdmAdpt_PaperSize_PerfectBinding::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    const char* feature = BindingFeature(id);
    std::vector<std::string> options;
    // An unknown id or a failed enumeration leaves the list as it was, and the method still
    // returns true.
    if (owner_ && feature && SUCCEEDED(owner_->EnumOptions(feature, options, 0))) {
        for (const std::string& option : options) {
            int32_t code = 0;
            // The names come from the binding feature but their codes from PaperSize, so a size
            // known only to the binding feature is not listed.
            if (MappedPaperCode(owner_, option, &code)) values.push_back(code);
        }
    }
    return true;
}

HRESULT CDdmAdpt_PaperSize_PerfectBinding::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    const char* feature = BindingFeature(id);
    if (!owner_ || !value || !feature) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, feature);
    if (!option) return E_FAIL;
    *value = PaperCode(owner_, option);
    return S_OK;
}

HRESULT CDdmAdpt_PaperSize_PerfectBinding::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    const char* feature = BindingFeature(id);
    if (!owner_ || !feature) return E_FAIL;
    std::vector<std::string> options;
    const HRESULT hr = owner_->EnumOptions(feature, options, 0);
    if (FAILED(hr)) return hr;
    for (const std::string& option : options) {
        // Compares codes but stores the option's name; when two options share a code, the first
        // one listed wins. With no match, the successful enumeration result is returned and
        // nothing is stored.
        if (PaperCode(owner_, option) == value) {
            return owner_->SetOptionInDevmode(devmode, size, feature, option.c_str());
        }
    }
    return hr;
}

// ---- Adjusted object kinds ---------------------------------------------------------------------

CDdmAdpt_AdjustObject::CDdmAdpt_AdjustObject(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_AdjustObject::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(273); }

bool CDdmAdpt_AdjustObject::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2});
    return true;
}

// Computes the value from the adjustment items instead of reading an option. In mode 1, with item
// 279 at 5, item 285 at -3 and the others at 0, the rows for bits 1 and 4 match and the result is
// 5.
HRESULT CDdmAdpt_AdjustObject::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    LONG mode = 0;
    if (!owner_ || !value || FAILED(OwnerGetItemNumber(devmode, size, kAdjustModeItem, &mode))) return E_FAIL;
    int32_t bits = 0;
    // Mode 1 walks three rows; any other mode walks the single combined row, so the result is then
    // either 0 or 7.
    const AdjustRow* first = mode == 1 ? std::begin(kSingleKinds) : std::begin(kAllKinds);
    const AdjustRow* last = mode == 1 ? std::end(kSingleKinds) : std::end(kAllKinds);
    for (const AdjustRow* row = first; row != last; ++row) {
        for (DdmItemId item : row->items) {
            LONG adjustment = 0;
            // One unreadable item fails the whole call, and *value is untouched because it is
            // assigned only after the loops.
            if (FAILED(OwnerGetItemNumber(devmode, size, item, &adjustment))) return E_FAIL;
            if (adjustment != 0) {
                bits |= row->bit;
                // One adjustment that is not zero decides the row, so its remaining items are not
                // read.
                break;
            }
        }
    }
    *value = bits;
    return S_OK;
}

// The value is derived, so there is nothing to store; success lets a caller write back a full set
// of items without an error.
HRESULT CDdmAdpt_AdjustObject::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

// ---- Delayed print time ------------------------------------------------------------------------

CDdmAdpt_DelayedPrintTime::CDdmAdpt_DelayedPrintTime(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

// Item 451 is the hour and 452 the minute of the one DelayedPrintTime number.
void CDdmAdpt_DelayedPrintTime::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {451, 452}); }

HRESULT CDdmAdpt_DelayedPrintTime::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    if (!owner_ || !value || (id != 451 && id != 452)) return E_FAIL;
    HRESULT hr = S_OK;
    const PCSTR option = ReadOption(devmode, size, "DelayedPrintTime", &hr);
    if (FAILED(hr)) return hr;
    // 13:45 is stored as 13 * 256 + 45 = 3373; shifting right by 8 gives back 13, and the low byte
    // gives 45.
    const int32_t time = StringToLongA(option);
    *value = id == 451 ? (time >> 8) & 0xFF : time & 0xFF;
    return S_OK;
}

HRESULT CDdmAdpt_DelayedPrintTime::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!owner_ || (id != 451 && id != 452)) return E_FAIL;
    // The present time is read first because each item replaces only its own half. With 3373
    // stored, setting the hour to 8 gives 8 * 256 + 45 = 2093, and the minute is kept.
    const PCSTR option = ReadOption(devmode, size, "DelayedPrintTime");
    if (!option) return E_FAIL;
    const int32_t time = StringToLongA(option);
    // Hour times 256 plus minute.
    const int32_t stored = id == 451 ? (value & 0xFF) * 256 + (time & 0xFF) : (time & 0xFF00) + (value & 0xFF);
    return owner_->SetOptionInDevmode(devmode, size, "DelayedPrintTime", IntToStringA(stored).c_str());
}

// ---- Font sizes --------------------------------------------------------------------------------

CDdmAdpt_DefaultFontSize::CDdmAdpt_DefaultFontSize(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_DefaultFontSize::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(385); }

HRESULT CDdmAdpt_DefaultFontSize::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, "FontSetupNotAppFontSize");
    // A missing option counts as success and leaves *value alone, so the caller's own starting
    // value stands.
    if (!option) return S_OK;
    // In tenths of a point; a size no number can hold leaves the value as it was.
    const double tenths = std::strtod(option, nullptr) * 10.0;
    // Converting a double outside the int32_t range is undefined in C++, hence the test before the
    // cast. The limits are one wider on each side because the cast drops the fraction:
    // 2147483647.5 still becomes INT32_MAX.
    if (std::isfinite(tenths) && tenths > INT32_MIN - 1.0 && tenths < INT32_MAX + 1.0) {
        *value = static_cast<int32_t>(tenths);
    }
    return S_OK;
}

HRESULT CDdmAdpt_DefaultFontSize::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    char text[32];
    // Undoes the scaling of the getter with one decimal: 105 is stored as "10.5". The longest
    // result is well within the 32 characters of the buffer.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(static_cast<float>(value / 10.0)));
    return owner_->SetOptionInDevmode(devmode, size, "FontSetupNotAppFontSize", text);
}

CDdmAdpt_HeaderLFHeight::CDdmAdpt_HeaderLFHeight(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_HeaderLFHeight::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(359); }

HRESULT CDdmAdpt_HeaderLFHeight::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, "HFFontSize");
    if (!option) return E_FAIL;
    *value = DdmDecimal(option);
    return S_OK;
}

HRESULT CDdmAdpt_HeaderLFHeight::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    // Stored as a plain whole number, without the tenths used for the default font size: 12
    // becomes "12".
    return owner_->SetOptionInDevmode(devmode, size, "HFFontSize", IntToStringA(value).c_str());
}

// ---- Fixed answers -----------------------------------------------------------------------------

CDdmAdpt_FewColorPrint::CDdmAdpt_FewColorPrint(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_FewColorPrint::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {5153, 5126}); }

HRESULT CDdmAdpt_FewColorPrint::GetItemNumber(DEVMODEW*, DWORD, DdmItemId id, int32_t* value) {
    if (!value) return E_FAIL;
    // This answer is constant and needs no manager, so it comes before anything that depends on
    // one.
    if (id == 5126) {
        *value = 516;
        return S_OK;
    }
    if (id != 5153) return E_FAIL;
    std::string language;
    // Only a language read successfully and exactly equal to "PCL" gives 0. A null manager or a
    // failed read counts as not PCL and gives 1, not an error.
    const bool pcl = owner_ && SUCCEEDED(owner_->GetOptionString(kPageLanguage, language)) && language == "PCL";
    *value = pcl ? 0 : 1;
    return S_OK;
}

// Both answers are fixed or follow the page language, so a write is accepted and ignored.
HRESULT CDdmAdpt_FewColorPrint::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

}  // namespace Kwpf
