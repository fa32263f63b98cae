// Tray contents and user forms.
#include "outside/ddmtrayadapters.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"

namespace Kwpf {

// Translates between numbered items and the printer's tray and user form settings. A tray item is
// first exchanged for another position if the selected feeder calls for it, then looked up in a
// constant table that gives its feature and attribute; the option text is converted to or from a
// number code. Size, width and length of a position depend on each other, so custom sizes are read
// and rewritten through the owner. User forms come from one list, and a form's index in it decides
// both its tray code and its width, length and name items.
std::vector<PaperSizeEntry> DdmUserForms(IDeviceModelMgr* owner) {
    std::vector<PaperSizeEntry> forms;
    if (!owner) return forms;
    try {
        // The stores are made on the first call from the printer's description, which throws
        // when it cannot be loaded: no description, no forms.
        CForm* holder = CForm::GetInstance(owner);
        if (!holder) return forms;
        // A form's place in this list is its number everywhere else, so the order of the two calls
        // must stay as it is: changing it could give existing forms other codes and items.
        holder->GetForms(forms, kFormBitsLocal, 0);
        holder->GetForms(forms, kFormBitsCommon, 0);
    } catch (const std::exception&) {
        // Drops whatever the first call may have delivered, so callers get either the full list or
        // an empty one.
        forms.clear();
    }
    return forms;
}

namespace {

// ---- The tray table ----------------------------------------------------------------------------

enum TrayAttribute : int { kSize = 1, kDirection = 2, kType = 3, kWidth = 4, kLength = 5, kColour = 6 };
constexpr int kAttributes = 6;
constexpr int kPositions = 20;

// First items of each attribute for positions 1 to 15 and 16 to 20.
constexpr DdmItemId kLowBase[kAttributes] = {6145, 6160, 6175, 6190, 6205, 6295};
// Within either table, the width base is 45 and the length base 60 above the size base: 6190 and
// 6205 against 6145, 6265 and 6280 against 6220. SetPaperSize and SetItemNumber count on these
// distances.
constexpr DdmItemId kHighBase[kAttributes] = {6220, 6235, 6250, 6265, 6280, 6310};

// Indexed by attribute less 1 and tray less 1, so the rows must keep the order of TrayAttribute.
constexpr const char* kTrayFeatures[kAttributes][8] = {
    {"PaperSize_Tray1", "PaperSize_Tray2", "PaperSize_Tray3", "PaperSize_Tray4", "PaperSize_Tray5",
     "PaperSize_Tray6", "PaperSize_Tray7", "PaperSize_Tray8"},
    {"PaperDirection_Tray1", "PaperDirection_Tray2", "PaperDirection_Tray3", "PaperDirection_Tray4",
     "PaperDirection_Tray5", "PaperDirection_Tray6", "PaperDirection_Tray7", "PaperDirection_Tray8"},
    {"PaperType_Tray1", "PaperType_Tray2", "PaperType_Tray3", "PaperType_Tray4", "PaperType_Tray5",
     "PaperType_Tray6", "PaperType_Tray7", "PaperType_Tray8"},
    {"PaperWidth_Tray1", "PaperWidth_Tray2", "PaperWidth_Tray3", "PaperWidth_Tray4", "PaperWidth_Tray5",
     "PaperWidth_Tray6", "PaperWidth_Tray7", "PaperWidth_Tray8"},
    {"PaperLength_Tray1", "PaperLength_Tray2", "PaperLength_Tray3", "PaperLength_Tray4", "PaperLength_Tray5",
     "PaperLength_Tray6", "PaperLength_Tray7", "PaperLength_Tray8"},
    {"PaperColor_Tray1", "PaperColor_Tray2", "PaperColor_Tray3", "PaperColor_Tray4", "PaperColor_Tray5",
     "PaperColor_Tray6", "PaperColor_Tray7", "PaperColor_Tray8"},
};

// Attribute and position both count from 1. Width at position 3 is 6190 + 2 = 6192; size at
// position 17 is 6220 + 1 = 6221.
constexpr DdmItemId ItemOf(int attribute, int position) {
    return position <= 15 ? static_cast<DdmItemId>(kLowBase[attribute - 1] + position - 1)
                          : static_cast<DdmItemId>(kHighBase[attribute - 1] + position - 16);
}

// Positions 1 to 7 are trays 1 to 7 and position 11 is tray 8; the others have no tray.
constexpr int TrayOf(int position) { return position <= 7 ? position : position == 11 ? 8 : 0; }

struct TrayRow {
    DdmItemId id;
    const char* feature;  // null: no tray at this position
    int attribute;
    int position;
};

// Ordered by attribute and within it by position, closed by a row with item 0.
constexpr std::array<TrayRow, kAttributes * kPositions + 1> MakeTrayTable() {
    std::array<TrayRow, kAttributes * kPositions + 1> rows{};
    size_t at = 0;
    for (int attribute = 1; attribute <= kAttributes; ++attribute) {
        for (int position = 1; position <= kPositions; ++position) {
            const int tray = TrayOf(position);
            rows[at++] = {ItemOf(attribute, position), tray ? kTrayFeatures[attribute - 1][tray - 1] : nullptr,
                          attribute, position};
        }
    }
    // The searches stop at item 0, so no real row may use that number.
    rows[at] = {0, nullptr, 0, 0};
    return rows;
}
constexpr auto kTrayTable = MakeTrayTable();

// Gives null for an unknown item, and for item 0 too, because the loop ends before the closing row
// is compared.
const TrayRow* FindTrayRow(DdmItemId id) {
    for (const TrayRow* row = kTrayTable.data(); row->id != 0; ++row) {
        if (row->id == id) return row;
    }
    return nullptr;
}

// ---- High-capacity feeder swaps ----------------------------------------------------------------

struct ItemPair {
    DdmItemId from;
    DdmItemId to;
};
using SwapList = std::array<ItemPair, 2 * 2 * kAttributes + 1>;

// The pairs of up to two exchanges (low position, high position): the high positions to the low
// ones first, then the low ones to the high ones, closed by 0.
constexpr SwapList MakeSwap(int low1, int high1, int low2 = 0, int high2 = 0) {
    // One exchange fills 12 pairs and two fill 24, which with the closing pair is the full length
    // of SwapList. A low position of 0 means that the exchange is not used.
    SwapList pairs{};
    size_t at = 0;
    const int lows[2] = {low1, low2};
    const int highs[2] = {high1, high2};
    for (int k = 0; k < 2; ++k) {
        if (!lows[k]) continue;
        for (int attribute = 1; attribute <= kAttributes; ++attribute) {
            pairs[at++] = {ItemOf(attribute, highs[k]), ItemOf(attribute, lows[k])};
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (!lows[k]) continue;
        for (int attribute = 1; attribute <= kAttributes; ++attribute) {
            // With both directions listed, an exchange undoes itself. For HCF1A3 the size item of
            // position 7, 6151, becomes 6220 of position 16, and 6220 becomes 6151. Position 7
            // then has no tray, and position 16 answers for tray 7.
            pairs[at++] = {ItemOf(attribute, lows[k]), ItemOf(attribute, highs[k])};
        }
    }
    pairs[at] = {0, 0};
    return pairs;
}

struct FeederSwap {
    const char* option;
    SwapList pairs;
};
constexpr FeederSwap kSwaps[] = {
    {"HCF1A3", MakeSwap(7, 16)},
    {"HCF2", MakeSwap(7, 17)},
    {"HCF2A3", MakeSwap(7, 18, 11, 19)},
};

// An item outside the exchanged positions, or a feeder option without an entry in kSwaps, gives
// the item back unchanged.
DdmItemId SwapItem(PCSTR option, DdmItemId id) {
    for (const FeederSwap& swap : kSwaps) {
        if (!IsOptionName(option, swap.option)) continue;
        for (const ItemPair* pair = swap.pairs.data(); pair->from != 0; ++pair) {
            if (pair->from == id) return pair->to;
        }
        return id;
    }
    return id;
}

// ---- Codes -------------------------------------------------------------------------------------

constexpr int32_t kCustomSize = 275;
constexpr int32_t kNoPaper = 273;
constexpr int32_t kUndefinedType = 28;
constexpr char kUndefined[] = "*Undefined";
constexpr char kSizePrefix[] = "*Size:";
constexpr char kOutputSize[] = "OutputPaperSize";
constexpr size_t kFormCodes = 20;
// Counted in item units, which are a hundredth of the stored ones.
constexpr int32_t kMaxFormDifference = 10;

// The first "*DdmMap:" value of the option; the lookup's result.
HRESULT OptionCode(IDeviceModelMgr* owner, const char* feature, const std::string& option, int32_t* code) {
    std::vector<std::string> values;
    HRESULT hr = owner->GetOptionAttributeList(feature, option, "*DdmMap:", values);
    // An option that exists but has no code counts as a failed lookup. The output is written only
    // on success, so callers can tell a missing code from a code of 0.
    if (SUCCEEDED(hr) && values.empty()) hr = E_FAIL;
    if (SUCCEEDED(hr)) *code = StringToLongA(values.front());
    return hr;
}

// Whether the feature lists the option.
bool Lists(IDeviceModelMgr* owner, const char* feature, const std::string& option) {
    std::vector<std::string> options;
    if (FAILED(owner->EnumOptions(feature, options, 0))) return false;
    for (const std::string& listed : options) {
        if (listed == option) return true;
    }
    return false;
}

// The first option of the feature whose code is the value; empty when none.
std::string OptionOfCode(IDeviceModelMgr* owner, const char* feature, int32_t value, const char* skipped = nullptr) {
    std::vector<std::string> options;
    // A feature that cannot be listed gives the same empty text as a code without an option.
    // Options that have no code are passed over, and when several share one the first listed wins.
    if (FAILED(owner->EnumOptions(feature, options, 0))) return std::string();
    for (const std::string& option : options) {
        if (skipped && option == skipped) continue;
        int32_t code = 0;
        if (SUCCEEDED(OptionCode(owner, feature, option, &code)) && code == value) return option;
    }
    return std::string();
}

// The tray code of user form i (262 to 266, then 287 to 301); 0 past the twentieth.
int32_t FormCode(size_t index) {
    // Index 4 gives 266, index 5 gives 287 and index 19 gives 301. FormIndexOfCode is the inverse,
    // so the two must change together.
    if (index < 5) return 262 + static_cast<int32_t>(index);
    if (index < kFormCodes) return 287 + static_cast<int32_t>(index - 5);
    return 0;
}

// The user form a code names; -1 for a code that names none.
int32_t FormIndexOfCode(int32_t code) {
    if (code >= 262 && code <= 266) return code - 262;
    // 282 is 287 less the five forms of the first range: 287 gives index 5 and 301 gives 19.
    if (code >= 287 && code <= 301) return code - 282;
    return -1;
}

bool IsReversedFeed(PCSTR direction) { return IsOptionName(direction, "FB"); }

// Tells whether a position counts as a tray that can be empty. Reading a size without paper gives
// the no-paper code for such a position and 0 for the others. The position is the one after the
// feeder exchange.
bool HoldsTray(int position, int feederKind) {
    if (position >= 1 && position <= 6) return true;
    if (position == 7) return feederKind >= 1;
    return position == 11 && feederKind == 2;
}

// Positions that the tray module takes away.
bool RemovedByModule(int position, bool highCapacityModule) {
    // One pair of positions drops out in either case: 3 and 4 with the high-capacity module, 5 and
    // 6 without it.
    return highCapacityModule ? (position == 3 || position == 4) : (position == 5 || position == 6);
}

}  // namespace

// ---- CDdmAdpt_PaperInDevice --------------------------------------------------------------------

CDdmAdpt_PaperInDevice::CDdmAdpt_PaperInDevice(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

// Lists width and length ahead of size at each position. A caller that writes items in this order
// has both in place when a custom size is written, and SetPaperSize reads them then.
void CDdmAdpt_PaperInDevice::GetItemIds(std::list<DdmItemId>& ids) {
    static constexpr int kListed[] = {kWidth, kLength, kSize, kDirection, kType, kColour};
    for (int position = 1; position <= kPositions; ++position) {
        for (int attribute : kListed) ids.push_back(ItemOf(attribute, position));
    }
}

bool CDdmAdpt_PaperInDevice::EnumItemValues(DdmItemId, std::list<int32_t>&) { return true; }

// Applies the feeder exchange to the item and reports the kind of feeder. Without any HCFTray
// option the kind is 0 and the item stays as it is.
DdmItemId CDdmAdpt_PaperInDevice::Translate(DEVMODEW* devmode, DWORD size, DdmItemId id, int* feederKind) {
    *feederKind = 0;
    std::vector<std::string> feeders;
    if (FAILED(owner_->EnumOptions("HCFTray", feeders, 0)) || feeders.empty()) return id;
    *feederKind = 1;
    // The kind follows from the options the feature lists, not from the one selected; the selected
    // option decides only the exchange below.
    for (const std::string& feeder : feeders) {
        if (feeder == "HCF2" || feeder == "HCF2A3") *feederKind = 2;
    }
    const PCSTR current = ReadOption(devmode, size, "HCFTray");
    return current ? SwapItem(current, id) : id;
}

HRESULT CDdmAdpt_PaperInDevice::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    // Read up front because it affects three attributes: positions taken away by the module report
    // no paper as their size, and 0 as width and length.
    const bool highCapacityModule = IsOptionName(ReadOption(devmode, size, "TrayComposition"), "4TrayHC");
    int feederKind = 0;
    const TrayRow* row = FindTrayRow(Translate(devmode, size, id, &feederKind));
    if (!row) return E_FAIL;
    // A position without a tray is a valid item that reads as 0; only an item missing from the
    // table is an error.
    if (!row->feature) {
        *value = 0;
        return S_OK;
    }
    HRESULT hr = S_OK;
    switch (row->attribute) {
    case kSize: {
        if (RemovedByModule(row->position, highCapacityModule)) {
            *value = kNoPaper;
            return S_OK;
        }
        const PCSTR option = ReadOption(devmode, size, row->feature);
        if (!option) return S_OK;
        if (Lists(owner_, kOutputSize, option)) {
            int32_t code = 0;
            if (SUCCEEDED(OptionCode(owner_, kOutputSize, option, &code))) {
                *value = code;
                return S_OK;
            }
            // A size without a code of its own may be a per-user form.
            const std::vector<PaperSizeEntry> forms = DdmUserForms(owner_);
            *value = kCustomSize;
            // Only a per-user form gets a code of its own here, worked out from its index in the
            // whole list. A form past the twentieth gets 0 from FormCode and so keeps the custom
            // size code.
            for (size_t i = 0; i < forms.size(); ++i) {
                if (forms[i].kind == PaperSizeKind::Local && forms[i].keyword == option) {
                    if (const int32_t formCode = FormCode(i)) *value = formCode;
                    break;
                }
            }
            return S_OK;
        }
        // A size written by SetPaperSize as "*Size:" text reads back as custom. Any other option
        // that is not an output size means no paper.
        if (std::strncmp(option, kSizePrefix, std::strlen(kSizePrefix)) == 0) {
            *value = kCustomSize;
        } else {
            *value = HoldsTray(row->position, feederKind) ? kNoPaper : 0;
        }
        return S_OK;
    }
    case kDirection: {
        const bool reversed = IsReversedFeed(ReadOption(devmode, size, "pfsst_FeedDirection"));
        const PCSTR option = ReadOption(devmode, size, row->feature, &hr);
        if (!option) return hr;
        // Reversed feed swaps the two codes: LEF is normally 1 and reads as 2 when reversed.
        // SetItemNumber applies the same swap, so a value read can be written back.
        if (IsOptionName(option, "LEF")) {
            *value = reversed ? 2 : 1;
        } else if (IsOptionName(option, "SEF")) {
            *value = reversed ? 1 : 2;
        } else {
            *value = 0;
        }
        return S_OK;
    }
    case kType:
    case kColour: {
        const char* list = row->attribute == kType ? "PaperType" : "PaperColor";
        const PCSTR option = ReadOption(devmode, size, row->feature, &hr);
        // A listed option without a code returns the failed lookup. An option that is missing,
        // empty or not listed gives the undefined value, together with the result of reading the
        // feature.
        if (option && *option && Lists(owner_, list, option)) {
            int32_t code = 0;
            const HRESULT lookup = OptionCode(owner_, list, option, &code);
            if (SUCCEEDED(lookup)) *value = code;
            return lookup;
        }
        *value = row->attribute == kType ? kUndefinedType : 0;
        return hr;
    }
    case kWidth:
    case kLength: {
        const PCSTR option = ReadOption(devmode, size, row->feature, &hr);
        // Stored lengths are a hundred times the item's unit: "21000" reads as 210.
        if (option) *value = DdmDecimal(option) / 100;
        if (RemovedByModule(row->position, highCapacityModule)) *value = 0;
        return hr;
    }
    default:
        return E_FAIL;
    }
}

HRESULT CDdmAdpt_PaperInDevice::SetPaperSize(DEVMODEW* devmode, DWORD size, DdmItemId asked, const char* feature,
                                            int32_t value) {
    if (value == kCustomSize) {
        // The width and length items of the position asked for, before any exchange.
        LONG width = 0, length = 0;
        // The offsets lead from a size item to the width and length items of the same position.
        // They are added to the item asked for, not the exchanged one, because reading these items
        // applies the exchange itself.
        if (FAILED(OwnerGetItemNumber(devmode, size, static_cast<DdmItemId>(asked + 45), &width)) ||
            FAILED(OwnerGetItemNumber(devmode, size, static_cast<DdmItemId>(asked + 60), &length))) {
            return E_FAIL;  // no size to match a form against
        }
        for (const PaperSizeEntry& form : DdmUserForms(owner_)) {
            const int64_t formWidth = form.width / 100, formLength = form.length / 100;
            // A form matches when both sides differ by at most 10, either way round. A form of
            // 2100 by 2970 matches 2965 by 2105, with differences of 5 and 5. The first match in
            // the list is taken.
            const auto near = [](int64_t a, int64_t b) { return (a > b ? a - b : b - a) <= kMaxFormDifference; };
            if ((near(formWidth, width) && near(formLength, length)) ||
                (near(formWidth, length) && near(formLength, width))) {
                return owner_->SetOptionInDevmode(devmode, size, feature, form.keyword.c_str());
            }
        }
        // The smaller side is written first whatever the orientation: width 300 and length 200
        // give "*Size:20000,30000".
        const int64_t smaller = width < length ? width : length;
        const int64_t larger = width < length ? length : width;
        char text[32];
        const int written = std::snprintf(text, sizeof text, "*Size:%lld,%lld", static_cast<long long>(smaller * 100),
                                          static_cast<long long>(larger * 100));
        // Two sides of the largest positive LONG give 31 characters and just fit with the
        // terminator; longer text, possible with large negative values, is refused.
        if (written < 0 || static_cast<size_t>(written) >= sizeof text) return E_FAIL;  // would be cut
        return owner_->SetOptionInDevmode(devmode, size, feature, text);
    }
    const int32_t formIndex = FormIndexOfCode(value);
    if (formIndex >= 0) {
        const std::vector<PaperSizeEntry> forms = DdmUserForms(owner_);
        // A code for a form that the list does not have is accepted without a change: with five
        // forms, code 287 means index 5 and nothing is written.
        if (static_cast<size_t>(formIndex) >= forms.size()) return S_OK;
        return owner_->SetOptionInDevmode(devmode, size, feature, forms[static_cast<size_t>(formIndex)].keyword.c_str());
    }
    if (value == kNoPaper) return owner_->SetOptionInDevmode(devmode, size, feature, kUndefined);
    // 0 is what a position without a tray or paper reads as, so writing it back succeeds and
    // leaves the option alone.
    if (value == 0) return S_OK;
    // SameAsPaperSize is passed over so that a code is not resolved to an option that merely
    // refers to another setting.
    const std::string option = OptionOfCode(owner_, kOutputSize, value, "SameAsPaperSize");
    if (option.empty()) return E_FAIL;
    return owner_->SetOptionInDevmode(devmode, size, feature, option.c_str());
}

// Looks up the row after the exchange, so the feature written is that of the exchanged position,
// while `id` stays the item asked for. Items without a tray accept any value and change nothing.
HRESULT CDdmAdpt_PaperInDevice::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!owner_) return E_FAIL;
    int feederKind = 0;
    const TrayRow* row = FindTrayRow(Translate(devmode, size, id, &feederKind));
    if (!row) return E_FAIL;
    if (!row->feature) return S_OK;
    switch (row->attribute) {
    case kSize:
        return SetPaperSize(devmode, size, id, row->feature, value);
    case kDirection: {
        const bool reversed = IsReversedFeed(ReadOption(devmode, size, "pfsst_FeedDirection"));
        // Values other than 1 and 2, including the 0 that a reading gives for no direction, store
        // the undefined option.
        const char* option = kUndefined;
        if (value == 1) option = reversed ? "SEF" : "LEF";
        if (value == 2) option = reversed ? "LEF" : "SEF";
        return owner_->SetOptionInDevmode(devmode, size, row->feature, option);
    }
    case kType: {
        if (value == kUndefinedType) return owner_->SetOptionInDevmode(devmode, size, row->feature, kUndefined);
        std::string option = OptionOfCode(owner_, "PaperType", value);
        // The bypass types are a second source, tried only when the tray's own list has no option
        // with this code.
        if (option.empty()) option = OptionOfCode(owner_, "BypassPaperType", value);
        if (option.empty()) return E_FAIL;
        return owner_->SetOptionInDevmode(devmode, size, row->feature, option.c_str());
    }
    case kWidth:
    case kLength: {
        // Widened before multiplying, since a 32-bit value above 21474836 would overflow when
        // multiplied by 100.
        const std::string text = std::to_string(static_cast<int64_t>(value) * 100);
        const HRESULT hr = owner_->SetOptionInDevmode(devmode, size, row->feature, text.c_str());
        // A custom size follows its new width or length.
        const auto sizeItem = static_cast<DdmItemId>(id - (row->attribute == kWidth ? 45 : 60));
        LONG code = 0;
        if (SUCCEEDED(OwnerGetItemNumber(devmode, size, sizeItem, &code)) && code == kCustomSize) {
            // Writing the custom code again runs SetPaperSize with the new dimension, which
            // matches the forms afresh or rebuilds the "*Size:" text. A size that reads as any
            // other code is left alone, and the result returned is that of the width or length
            // itself.
            OwnerSetItemNumber(devmode, size, sizeItem, kCustomSize);
        }
        return hr;
    }
    case kColour: {
        const std::string option = OptionOfCode(owner_, "PaperColor", value);
        if (option.empty()) return E_FAIL;
        return owner_->SetOptionInDevmode(devmode, size, row->feature, option.c_str());
    }
    default:
        return E_FAIL;
    }
}

// ---- User forms --------------------------------------------------------------------------------

namespace {
// The three ranges follow each other in steps of kFormCodes: widths 5889 to 5908, lengths 5909 to
// 5928, names 5929 to 5948. The loop and range checks below rely on widths and lengths being
// adjacent.
constexpr DdmItemId kFirstWidth = 5889;
constexpr DdmItemId kFirstLength = 5909;
constexpr DdmItemId kFirstName = 5929;
}  // namespace

CDdmAdpt_CustomPaperSize::CDdmAdpt_CustomPaperSize(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 4) {}

void CDdmAdpt_CustomPaperSize::GetItemIds(std::list<DdmItemId>& ids) {
    for (DdmItemId id = kFirstWidth; id < kFirstLength + kFormCodes; ++id) ids.push_back(id);
}

HRESULT CDdmAdpt_CustomPaperSize::GetItemNumber(DEVMODEW*, DWORD, DdmItemId id, int32_t* value) {
    if (!owner_ || !value || id < kFirstWidth || id >= kFirstLength + kFormCodes) return E_FAIL;
    const bool width = id < kFirstLength;
    // Item 5912 is a length and gives index 3, the fourth form.
    const size_t index = id - (width ? kFirstWidth : kFirstLength);
    const std::vector<PaperSizeEntry> forms = DdmUserForms(owner_);
    *value = 0;
    // An item past the last form succeeds with 0, so the full set of twenty can be read however
    // many forms exist.
    if (index < forms.size()) *value = (width ? forms[index].width : forms[index].length) / 100;
    return S_OK;
}

// Accepts a write and changes nothing: the numbers come from the form list, which this adapter
// only reads.
HRESULT CDdmAdpt_CustomPaperSize::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

CDdmAdpt_CustomPaperName::CDdmAdpt_CustomPaperName(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 64) {}

void CDdmAdpt_CustomPaperName::GetItemIds(std::list<DdmItemId>& ids) {
    for (DdmItemId id = kFirstName; id < kFirstName + kFormCodes; ++id) ids.push_back(id);
}

HRESULT CDdmAdpt_CustomPaperName::GetItemTextW(DEVMODEW*, DWORD, DdmItemId id, std::u16string& text) {
    if (!owner_ || id < kFirstName || id >= kFirstName + kFormCodes) return E_FAIL;
    const std::vector<PaperSizeEntry> forms = DdmUserForms(owner_);
    const size_t index = id - kFirstName;
    // An empty name marks a place without a form, as 0 does for its width and length.
    text = index < forms.size() ? forms[index].displayName : std::u16string();
    return S_OK;
}

// Names are read-only in the same way as the sizes; a write is answered with success.
HRESULT CDdmAdpt_CustomPaperName::SetItemTextW(DEVMODEW*, DWORD, DdmItemId, const std::u16string&) { return S_OK; }

}  // namespace Kwpf
