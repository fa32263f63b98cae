// Punching, stapling and binding-edge items. Options are compared by their exact names; items
// of other adapters are reached through the manager only.
#include "outside/ddmfinishadapters.h"

#include <cstring>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Translates the numbered items for punching, stapling and the binding edge into option names or
// other items, and back. Each adapter claims one item in GetItemIds; options are read with
// ReadOption and written with the manager's SetOptionInDevmode, while other items go through
// OwnerGetItemNumber and OwnerSetItemNumber. The adapters keep no state of their own here. What
// they share are the punch menu, the staple menu and the 2Staple position feature in the DEVMODE,
// so a write through one item can change what another reads. Order counts where two writes touch
// the same menu, as with four staples.
constexpr char kPunchMenu[] = "PunchHoleInMenu";
constexpr char kStapleMenu[] = "StapleInMenu";
constexpr char kOneStaple[] = "1Staple";
// Holds the position of two staples, of four staples and of the punch holes alike, so moving one
// moves the others.
constexpr char kTwoStaples[] = "2Staple";
constexpr char kMixedSizes[] = "EnableMixSizePrint";

constexpr DdmItemId kPunchCodeItem = 445;
constexpr DdmItemId kTabPaperItem = 1360;
constexpr DdmItemId kMixStapleItem = 342;
constexpr DdmItemId kMixPunchItem = 343;
constexpr DdmItemId kPunchEdgeItem = 344;
constexpr DdmItemId kStapleEdgeItem = 326;
constexpr DdmItemId kMarginEdgeItem = 325;
// The next three items are served by no adapter in this file; the binding edge reaches them
// through the manager.
constexpr DdmItemId kOrientationItem = 7;
constexpr DdmItemId kPagesPerSheetItem = 295;
constexpr DdmItemId kBindingItem = 267;

// Neither mixed-size code appears in the position tables, so the setters handle both apart from
// the table search.
constexpr int32_t kMixedCode = 1542;        // punching or one-staple stapling of mixed sizes
constexpr int32_t kMixedTwoCode = 1799;     // two-staple stapling of mixed sizes



// One position code and its option in the 2Staple feature. The table is searched both ways (771
// writes P_L_L_T, and P_L_L_T reads as 771), so neither column may hold a duplicate.
struct PunchPosition {
    int32_t value;
    const char* option;
};
constexpr PunchPosition kPunchPositions[] = {{257, "P_T_L_R"}, {514, "P_B_L_L"}, {771, "P_L_L_T"}, {1028, "P_R_L_B"}};

// One staple code with the two writes it stands for: an option of the staple menu and a position
// option of the named feature. P_L_L_T is 771 under Staple2 but 2827 under Staple4, so a read
// needs the menu as well as the position.
struct StapleRow {
    int32_t value;
    const char* menu;
    const char* feature;
    const char* option;
};
// The last row of each menu also answers for every other position option.
constexpr StapleRow kStapleRows[] = {
    {259, "Staple1", kOneStaple, "P_TL_L_TR"},   {260, "Staple1", kOneStaple, "P_TR_L_BR"},
    {515, "Staple1", kOneStaple, "P_BL_L_TL"},   {774, "Staple1", kOneStaple, "P_TL_L_TL"},
    {516, "Staple1", kOneStaple, "P_BR_L_BL"},   {257, "Staple2", kTwoStaples, "P_T_L_R"},
    {514, "Staple2", kTwoStaples, "P_B_L_L"},    {771, "Staple2", kTwoStaples, "P_L_L_T"},
    {1028, "Staple2", kTwoStaples, "P_R_L_B"},   {2313, "Staple4", kTwoStaples, "P_T_L_R"},
    {2570, "Staple4", kTwoStaples, "P_B_L_L"},   {2827, "Staple4", kTwoStaples, "P_L_L_T"},
    {3084, "Staple4", kTwoStaples, "P_R_L_B"},
};

}  // namespace

// ---- Punch code --------------------------------------------------------------------------------

CDdmAdpt_PunchHoleSetting::CDdmAdpt_PunchHoleSetting(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_PunchHoleSetting::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kPunchCodeItem); }

// Checks the id, unlike the other adapters in this file, which list their values for whatever id
// they are asked about.
bool CDdmAdpt_PunchHoleSetting::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (id != kPunchCodeItem) return false;
    values.insert(values.end(), {0, 2, 1});
    return true;
}

// None and 2Hole both read as 0, so this item cannot tell whether punching is on; item 344 can.
HRESULT CDdmAdpt_PunchHoleSetting::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, kPunchMenu);
    if (!option) return E_FAIL;
    if (IsOptionName(option, "None") || IsOptionName(option, "2Hole")) {
        *value = 0;
    } else if (IsOptionName(option, "4Hole")) {
        *value = 1;
    } else if (IsOptionName(option, "3Hole")) {
        *value = 2;
    } else if (IsOptionName(option, "CoilPunch") || IsOptionName(option, "CoilPunchTab")) {
        *value = 3;
    } else {
        // An option with no code is an error, and *value keeps what the caller had in it.
        return E_FAIL;
    }
    return S_OK;
}

// Writes the hole pattern. Code 0 selects 2Hole and not None; punching is switched off by writing
// 0 to item 344.
HRESULT CDdmAdpt_PunchHoleSetting::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    const char* option = nullptr;
    switch (value) {
    case 0: option = "2Hole"; break;
    case 1: option = "4Hole"; break;
    case 2: option = "3Hole"; break;
    case 3: {
        // A coil punch on tab paper stays on tab paper.
        LONG tab = 0;
        // Item 1360 is derived from the same punch menu, so it must be read before the menu is
        // overwritten. With CoilPunchTab in force it gives 1 and code 3 writes CoilPunchTab again;
        // with 2Hole it gives 0 and code 3 writes CoilPunch.
        if (OwnerGetItemNumber(devmode, size, kTabPaperItem, &tab) == E_FAIL) return E_FAIL;
        option = tab != 0 ? "CoilPunchTab" : "CoilPunch";
        break;
    }
    default: return E_FAIL;
    }
    return owner_->SetOptionInDevmode(devmode, size, kPunchMenu, option);
}

// ---- Coil punch on tab paper -------------------------------------------------------------------

CDdmAdpt_UseTabCoatPaper::CDdmAdpt_UseTabCoatPaper(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_UseTabCoatPaper::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kTabPaperItem); }

bool CDdmAdpt_UseTabCoatPaper::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1});
    return true;
}

// Has no option of its own: the punch menu decides. CoilPunchTab gives 1, any other readable
// option, CoilPunch included, gives 0.
HRESULT CDdmAdpt_UseTabCoatPaper::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, kPunchMenu);
    if (!option) return E_FAIL;
    *value = IsOptionName(option, "CoilPunchTab") ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_UseTabCoatPaper::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    // A 1 selects the coil punch on tab paper whatever the menu held before; every other value is
    // treated as switching tab paper off.
    if (value == 1) return owner_->SetOptionInDevmode(devmode, size, kPunchMenu, "CoilPunchTab");
    LONG current = 0;
    if (FAILED(OwnerGetItemNumber(devmode, size, kTabPaperItem, &current))) return E_FAIL;
    // Only CoilPunchTab is turned back into CoilPunch. Without this test, writing 0 while the menu
    // holds 3Hole would replace the three holes by a coil punch.
    return current == 1 ? owner_->SetOptionInDevmode(devmode, size, kPunchMenu, "CoilPunch") : S_OK;
}

// ---- Stapling of mixed sizes -------------------------------------------------------------------

CDdmAdpt_MixStaple::CDdmAdpt_MixStaple(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_MixStaple::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kMixStapleItem); }

bool CDdmAdpt_MixStaple::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2});
    return true;
}

// Gives a staple kind only while mixed sizes are enabled, otherwise 0. A missing owner also yields
// 0 with S_OK, so success does not prove that an option was read.
HRESULT CDdmAdpt_MixStaple::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!value) return E_FAIL;
    *value = 0;
    if (!owner_ || !IsOptionName(ReadOption(devmode, size, kMixedSizes), "True")) return S_OK;
    const PCSTR staple = ReadOption(devmode, size, kStapleMenu);
    // Anything but Off and Staple1 counts as 2, so Staple4 reads like Staple2.
    if (staple && !IsOptionName(staple, "Off")) *value = IsOptionName(staple, "Staple1") ? 1 : 2;
    return S_OK;
}

// Writes the staple menu alone and leaves EnableMixSizePrint as it is, so a 1 reads back as 1 only
// while that option is True. Values other than 1 and 2 switch stapling off.
HRESULT CDdmAdpt_MixStaple::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    const char* option = value == 1 ? "Staple1" : value == 2 ? "Staple2" : "Off";
    return owner_->SetOptionInDevmode(devmode, size, kStapleMenu, option);
}

// ---- Punching of mixed sizes -------------------------------------------------------------------

CDdmAdpt_MixPunch::CDdmAdpt_MixPunch(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_MixPunch::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kMixPunchItem); }

bool CDdmAdpt_MixPunch::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1});
    return true;
}

// A 1 needs both conditions: mixed sizes enabled and a punch menu other than None. A failed read
// is returned with its own code.
HRESULT CDdmAdpt_MixPunch::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    HRESULT hr = S_OK;
    const PCSTR mixed = ReadOption(devmode, size, kMixedSizes, &hr);
    if (FAILED(hr)) return hr;
    if (!IsOptionName(mixed, "True")) {
        *value = 0;
        return S_OK;
    }
    const PCSTR punch = ReadOption(devmode, size, kPunchMenu, &hr);
    if (FAILED(hr)) return hr;
    *value = IsOptionName(punch, "None") ? 0 : 1;
    return S_OK;
}

// The value follows from the two options that GetItemNumber reads, so a write succeeds and changes
// nothing.
HRESULT CDdmAdpt_MixPunch::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

// ---- Punch position ----------------------------------------------------------------------------

CDdmAdpt_PunchEdge::CDdmAdpt_PunchEdge(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_PunchEdge::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kPunchEdgeItem); }

bool CDdmAdpt_PunchEdge::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.push_back(0);
    // The codes come from the table, so a new row there is offered here as well.
    for (const PunchPosition& position : kPunchPositions) values.push_back(position.value);
    values.push_back(kMixedCode);
    return true;
}

// Asks in turn whether punching is off, whether it is for mixed sizes, and only then for the edge.
// With 2Hole, no mixed sizes and 2Staple at P_B_L_L the answer is 514.
HRESULT CDdmAdpt_PunchEdge::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    // Switching punching off leaves the position option in place, so without this test a stale
    // position would be reported.
    if (IsOptionName(ReadOption(devmode, size, kPunchMenu), "None")) {
        *value = 0;
        return S_OK;
    }
    LONG mixed = 0;
    // A failed read of the mixed-size item counts as not mixed, and the position decides.
    if (SUCCEEDED(OwnerGetItemNumber(devmode, size, kMixPunchItem, &mixed)) && mixed == 1) {
        *value = kMixedCode;
        return S_OK;
    }
    const PCSTR position = ReadOption(devmode, size, kTwoStaples);
    for (const PunchPosition& row : kPunchPositions) {
        if (IsOptionName(position, row.option)) {
            *value = row.value;
            return S_OK;
        }
    }
    // Here an unlisted position is an error; the staple table below falls back to a row instead.
    return E_FAIL;
}

HRESULT CDdmAdpt_PunchEdge::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    if (value == 0) return owner_->SetOptionInDevmode(devmode, size, kPunchMenu, "None");
    if (value == kMixedCode) return OwnerSetItemNumber(devmode, size, kMixPunchItem, 1);
    // Only the position is written. Writing 514 while the punch menu is None therefore still reads
    // back as 0 until item 445 selects a hole pattern.
    for (const PunchPosition& row : kPunchPositions) {
        if (row.value == value) return owner_->SetOptionInDevmode(devmode, size, kTwoStaples, row.option);
    }
    return E_FAIL;
}

// ---- Staple kind and position ------------------------------------------------------------------

CDdmAdpt_StapleEdge::CDdmAdpt_StapleEdge(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_StapleEdge::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kStapleEdgeItem); }

bool CDdmAdpt_StapleEdge::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 774, 259, 260, 516, 515, 257, 514, 771, 1028});
    // The four-staple codes are offered only if the staple menu lists Staple4. These lists are
    // kept by hand, so a new row in kStapleRows must be added here too.
    if (IsOptionListed(kStapleMenu, "Staple4")) values.insert(values.end(), {2313, 2570, 2827, 3084});
    values.insert(values.end(), {kMixedCode, kMixedTwoCode});
    return true;
}

HRESULT CDdmAdpt_StapleEdge::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    *value = 0;
    LONG mixed = 0;
    // Mixed sizes must be tested first, because the menu looks the same either way: Staple1 reads
    // as 1542 with mixed sizes and as a position code without them.
    if (SUCCEEDED(OwnerGetItemNumber(devmode, size, kMixStapleItem, &mixed)) && (mixed == 1 || mixed == 2)) {
        *value = mixed == 1 ? kMixedCode : kMixedTwoCode;
        return S_OK;
    }
    const PCSTR menu = ReadOption(devmode, size, kStapleMenu);
    const bool stapled =
        IsOptionName(menu, "Staple1") || IsOptionName(menu, "Staple2") || IsOptionName(menu, "Staple4");
    if (!stapled) return S_OK;  // "Off", another option, or none readable
    const char* feature = IsOptionName(menu, "Staple1") ? kOneStaple : kTwoStaples;
    const PCSTR position = ReadOption(devmode, size, feature);
    if (!position) return E_FAIL;
    // Walks the rows of the current menu, overwriting the result until the position matches.
    // Staple2 with P_L_L_T passes 257 and 514 and stops at 771; with an unlisted position it runs
    // on to 1028. Reordering rows within a menu changes that fallback.
    for (const StapleRow& row : kStapleRows) {
        if (!IsOptionName(menu, row.menu)) continue;
        *value = row.value;  // the menu's last row stands for any other position
        if (IsOptionName(position, row.option)) break;
    }
    return S_OK;
}

HRESULT CDdmAdpt_StapleEdge::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    if (value == 0) return owner_->SetOptionInDevmode(devmode, size, kStapleMenu, "Off");
    // The mixed codes become kind 1 or 2 of item 342, whose adapter writes the menu; no position
    // is written.
    if (value == kMixedCode || value == kMixedTwoCode) {
        return OwnerSetItemNumber(devmode, size, kMixStapleItem, value == kMixedCode ? 1 : 2);
    }
    for (const StapleRow& row : kStapleRows) {
        if (row.value != value) continue;
        // One or two staples take a menu write and a position write: 260 puts Staple1 in the menu
        // and P_TR_L_BR in 1Staple. The result returned is that of the position.
        if (std::strcmp(row.menu, "Staple4") != 0) {
            owner_->SetOptionInDevmode(devmode, size, kStapleMenu, row.menu);
            return owner_->SetOptionInDevmode(devmode, size, row.feature, row.option);
        }
        // Four staples are never for mixed sizes.
        const HRESULT mixed = OwnerSetItemNumber(devmode, size, kMixStapleItem, 0);
        // Must follow the write to item 342: a 0 there sets the staple menu to Off, which would
        // undo Staple4 if it came later. The position is written even if an earlier step failed,
        // and its failure is reported first.
        const HRESULT menu = owner_->SetOptionInDevmode(devmode, size, kStapleMenu, row.menu);
        const HRESULT position = owner_->SetOptionInDevmode(devmode, size, row.feature, row.option);
        if (FAILED(position)) return position;
        if (FAILED(menu)) return menu;
        return FAILED(mixed) ? mixed : S_OK;
    }
    return E_FAIL;
}

// ---- Binding edge ------------------------------------------------------------------------------

CDdmAdpt_MarginEdge::CDdmAdpt_MarginEdge(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_MarginEdge::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kMarginEdgeItem); }

bool CDdmAdpt_MarginEdge::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2, 3, 4});
    return true;
}

HRESULT CDdmAdpt_MarginEdge::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    // The edge of each binding value 0 to 8.
    static constexpr int32_t kEdgeOf[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
    LONG binding = 0;
    if (!owner_ || !value || FAILED(OwnerGetItemNumber(devmode, size, kBindingItem, &binding))) return E_FAIL;
    // The table has nine entries, so other binding values must be refused before indexing.
    if (binding < 0 || binding > 8) return E_FAIL;
    *value = kEdgeOf[binding];
    return S_OK;
}

// Picks the binding value that suits the current orientation and pages per sheet, so those items
// must be set first. Each entry has to lead back to its own edge in kEdgeOf: edge 2 gives 8 or 4,
// and both read as 2.
HRESULT CDdmAdpt_MarginEdge::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    // Per edge 1 to 4, the binding value for: upright with a square page count, upright with
    // another count, turned with a square count, turned with another count.
    static constexpr int32_t kBindingFor[4][4] = {{6, 5, 5, 6}, {8, 4, 4, 8}, {1, 3, 3, 1}, {2, 7, 7, 2}};
    if (!owner_) return E_FAIL;
    if (value == 0) return OwnerSetItemNumber(devmode, size, kBindingItem, 0);
    if (value < 1 || value > 4) return E_FAIL;
    // The results of these two reads are not checked; a read that leaves its variable alone means
    // one upright page.
    LONG pages = 1, orientation = 1;
    OwnerGetItemNumber(devmode, size, kPagesPerSheetItem, &pages);
    OwnerGetItemNumber(devmode, size, kOrientationItem, &orientation);
    const bool square = pages == 1 || pages == 4 || pages == 9 || pages == 16;
    const bool other = pages == 2 || pages == 8 || pages == 32;
    // The table has no column for other page counts, so 6 pages per sheet, for example, is
    // refused.
    if ((orientation != 1 && orientation != 2) || (!square && !other)) return E_FAIL;
    // Edge 3 with orientation 2 and 2 pages gives column 2 + 1 = 3 and binding kBindingFor[2][3] =
    // 1, which reads back as edge 3. Columns 0 and 3 are equal, as are 1 and 2: turning the page
    // and a non-square count cancel each other.
    const int column = (orientation == 2 ? 2 : 0) + (square ? 0 : 1);
    return OwnerSetItemNumber(devmode, size, kBindingItem, kBindingFor[value - 1][column]);
}

}  // namespace Kwpf
