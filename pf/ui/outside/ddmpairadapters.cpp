// The pair-of-items adapters: each table row is an option and its value for the two items;
// setting one item of a pair decides, per adapter, how it combines with the other's value.
#include "outside/ddmpairadapters.h"

#include <cstring>
#include <iterator>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Takes the row count from the array type itself, so a table can grow without a second number to
// keep in step, and a bare pointer does not compile.
template <size_t N>
constexpr uint32_t Rows(const DdmTableRow (&)[N]) {
    return static_cast<uint32_t>(N);
}

// The record names the option and its two items; the first two numbers of each row are the values
// of those items. "OffsetPerSet" thus reads as 2 for item 331 and 0 for item 474, and
// "OffsetPerCollate" as 0 and 2. No row has both non-zero.
const DdmIdsRecord kOffsetIds = {"OffsetStacking", 331, 474, 0};
const DdmTableRow kOffsetRows[] = {{"None", 0, 0, 0},
                                   {"OffsetPerSet", 2, 0, 0},
                                   {"OffsetPerJob", 1, 0, 0},
                                   {"OffsetPerPage", 0, 1, 0},
                                   {"OffsetPerCollate", 0, 2, 0}};

const DdmIdsRecord kWatermarkIds = {"WatermarkOptions", 1287, 1338, 0};
// Item values 1 and 1 together have no row: a watermark is either transparent or in the
// background, not both.
const DdmTableRow kWatermarkRows[] = {{"Foreground", 0, 0, 0}, {"Transparency", 1, 0, 0}, {"Background", 0, 1, 0}};

const DdmIdsRecord kAccountingIds = {"AccountingSystem", 5203, 5186, 0};
// "UseTool" sets both items, so the second item being 1 implies the first. The setter below keeps
// to that.
const DdmTableRow kAccountingRows[] = {{"None", 0, 0, 0}, {"Standard", 1, 0, 0}, {"UseTool", 1, 1, 0}};

constexpr DdmItemId kFoldKindItem = 448;
constexpr DdmItemId kFoldSideItem = 450;
constexpr DdmItemId kFoldStapleItem = 465;
const DdmIdsRecord kFoldIds = {"FoldingType", kFoldKindItem, kFoldSideItem, 0};
// The order matters: for kinds 2, 3 and 4 the inside row comes first and the outside row directly
// after it, and SetKindRow counts on this. Both multiple bi-folds have the values 5 and 0, so the
// table alone cannot tell them apart and the staple item decides.
const DdmTableRow kFoldRows[] = {{"Off", 0, 0, 0},
                                 {"BiFoldSingleInside", 4, 0, 0},
                                 {"BiFoldSingleOutside", 4, 1, 0},
                                 {"BiFoldMutiple", 5, 0, 0},
                                 {"BiFoldAndStapleMultiple", 5, 0, 0},
                                 {"CTriFoldSingleInside", 3, 0, 0},
                                 {"CTriFoldSingleOutside", 3, 1, 0},
                                 {"ZTriFoldSingleInside", 2, 0, 0},
                                 {"ZTriFoldSingleOutside", 2, 1, 0}};

constexpr DdmItemId kProfileFileItem = 1304;
constexpr DdmItemId kProfileMonitorItem = 1305;
const DdmIdsRecord kProfileIds = {"ProfileInputImage", kProfileFileItem, kProfileMonitorItem, 0};
// Item 1304 is 1 for both a file and the monitor profile; item 1305 tells the two apart.
const DdmTableRow kProfileRows[] = {{"None", 0, 0, 0}, {"Monitor", 1, 1, 0}, {"FileName", 1, 0, 0}};

const DdmIdsRecord kSeparatorIds = {"SeparatorOptions", 1313, 441, 0};
const DdmTableRow kSeparatorRows[] = {{"None", 0, 0, 0}, {"Blank", 1, 0, 0}, {"Printed", 1, 1, 0}};

const DdmIdsRecord kCenterMarginIds = {"CenterMargin", 1291, 1292, 0};
const DdmTableRow kCenterMarginRows[] = {{"Off", 0, 0, 0}, {"On", 1, 0, 0}, {"Auto", 1, 1, 0}};


}  // namespace

// ---- Offset stacking ---------------------------------------------------------------------------

CDdmAdpt_OffsetCatch::CDdmAdpt_OffsetCatch(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kOffsetIds, kOffsetRows, Rows(kOffsetRows)) {}

HRESULT CDdmAdpt_OffsetCatch::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    static const char* const kPerJobOrSet[] = {"None", "OffsetPerJob", "OffsetPerSet"};
    static const char* const kPerPageOrCollate[] = {"None", "OffsetPerPage", "OffsetPerCollate"};
    // The value is used as an index into three-element arrays below, so the range is checked
    // first. Values outside it are ignored without an error.
    if (!owner_ || value < 0 || value > 2) return S_OK;
    // The first item is written without a look at the second and so takes precedence: setting 331
    // to 1 while "OffsetPerPage" is chosen gives "OffsetPerJob".
    if (id == ids_->id1) return owner_->SetOptionInDevmode(devmode, size, ids_->feature, kPerJobOrSet[value]);
    if (id != ids_->id2) return S_OK;
    // Per page or per collated set only applies while no per-job or per-set stacking is chosen.
    LONG jobOrSet = 0;
    // To go from per job to per page, a caller therefore sets 331 to 0 first and 474 to 1 after
    // it; the other way round, the 474 request has no effect. A failed read also leaves the option
    // alone.
    if (FAILED(OwnerGetItemNumber(devmode, size, ids_->id1, &jobOrSet)) || jobOrSet != 0) return S_OK;
    return owner_->SetOptionInDevmode(devmode, size, ids_->feature, kPerPageOrCollate[value]);
}

// ---- Watermark placement -----------------------------------------------------------------------

CDdmAdpt_WatermarkOptions::CDdmAdpt_WatermarkOptions(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kWatermarkIds, kWatermarkRows, Rows(kWatermarkRows)) {}

HRESULT CDdmAdpt_WatermarkOptions::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    int32_t current = 0;
    if (FAILED(GetItemNumber(devmode, size, id, &current))) return E_FAIL;
    // Clearing an item that is already clear must not disturb the other one: with "Transparency"
    // chosen, setting 1338 to 0 stops here and the transparency stays.
    if (value == 0 && current == 0) return S_OK;
    // Not every model lists "Background"; where it is missing, requests for the second item are
    // accepted but change nothing.
    if (id == ids_->id2 && !IsOptionListed(ids_->feature, "Background")) return S_OK;
    return SetByTable(devmode, size, id, value);
}

// ---- Accounting --------------------------------------------------------------------------------

CDdmAdpt_EnableJBA::CDdmAdpt_EnableJBA(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kAccountingIds, kAccountingRows, Rows(kAccountingRows)) {}

HRESULT CDdmAdpt_EnableJBA::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    const PCSTR current = ReadOption(devmode, size, ids_->feature);
    if (!current) return E_FAIL;
    if (id == ids_->id1) {
        // Switching accounting off also drops the tool, since "None" stands for 0 in both items.
        if (value == 0) return owner_->SetOptionInDevmode(devmode, size, ids_->feature, "None");
        if (value != 1) return E_FAIL;
        // Accounting through the tool is accounting already.
        if (!IsOptionName(current, "None")) return S_OK;
        return owner_->SetOptionInDevmode(devmode, size, ids_->feature, "Standard");
    }
    if (id == ids_->id2) {
        // Goes to "UseTool" from any state, even from "None", and so switches the first item on as
        // well.
        if (value == 1) return owner_->SetOptionInDevmode(devmode, size, ids_->feature, "UseTool");
        if (value != 0) return E_FAIL;
        // Only "UseTool" steps back to "Standard". With "None" chosen, setting 5186 to 0 must not
        // switch accounting on.
        if (!IsOptionName(current, "UseTool")) return S_OK;
        return owner_->SetOptionInDevmode(devmode, size, ids_->feature, "Standard");
    }
    return E_FAIL;
}

// ---- Folding -----------------------------------------------------------------------------------

CDdmAdpt_FoldingType::CDdmAdpt_FoldingType(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kFoldIds, kFoldRows, Rows(kFoldRows)) {}

HRESULT CDdmAdpt_FoldingType::SetKindRow(DEVMODEW* devmode, DWORD size, int32_t kind, LONG offset) {
    // Only inside (0) and outside (1) exist: any other offset would leave the kind's rows.
    if (offset != 0 && offset != 1) return E_FAIL;
    // The first row of the kind is its inside row, and the offset moves on to the outside one.
    // Kind 3 with offset 1 finds row 5 and picks row 6, "CTriFoldSingleOutside".
    for (uint32_t i = 0; i < rowCount_; ++i) {
        if (rows_[i].value1 != kind) continue;
        const uint32_t target = i + static_cast<uint32_t>(offset);
        // Checks that the step stayed inside the table and within the same kind, in case a kind
        // has no outside row.
        if (target >= rowCount_ || rows_[target].value1 != kind) return E_FAIL;
        return owner_->SetOptionInDevmode(devmode, size, ids_->feature, rows_[target].option);
    }
    return E_FAIL;
}

HRESULT CDdmAdpt_FoldingType::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!owner_) return E_FAIL;
    if (id == kFoldKindItem) {
        // The present side is carried over to the new kind: with "BiFoldSingleOutside" chosen,
        // setting the kind to 2 gives "ZTriFoldSingleOutside".
        LONG side = 0;
        if (OwnerGetItemNumber(devmode, size, kFoldSideItem, &side) == E_FAIL) return E_FAIL;
        switch (value) {
        case 0: return owner_->SetOptionInDevmode(devmode, size, ids_->feature, "Off");
        case 2:
        case 3:
        case 4: return SetKindRow(devmode, size, value, side);
        case 5: {
            // A multiple bi-fold is stapled when the staple item asks for it.
            LONG staple = 0;
            // The staple item is read at the moment the kind is set, so it has to be in place
            // before a kind of 5 is requested.
            if (OwnerGetItemNumber(devmode, size, kFoldStapleItem, &staple) == E_FAIL) return E_FAIL;
            return owner_->SetOptionInDevmode(devmode, size, ids_->feature,
                                              staple == 2 ? "BiFoldAndStapleMultiple" : "BiFoldMutiple");
        }
        default: return SetByTable(devmode, size, id, value);
        }
    }
    if (id == kFoldSideItem) {
        LONG kind = 0;
        if (OwnerGetItemNumber(devmode, size, kFoldKindItem, &kind) == E_FAIL) return E_FAIL;
        if (kind < 2 || kind > 4) return S_OK;  // "Off" and the multiple bi-fold have no side
        // The value serves directly as the row offset, so SetKindRow rejects anything but 0 and 1.
        // With kind 4, a value of 1 gives "BiFoldSingleOutside".
        return SetKindRow(devmode, size, static_cast<int32_t>(kind), value);
    }
    return S_OK;
}

// ---- Input profile -----------------------------------------------------------------------------

CDdmAdpt_ProfileInputImage::CDdmAdpt_ProfileInputImage(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kProfileIds, kProfileRows, Rows(kProfileRows)) {}

HRESULT CDdmAdpt_ProfileInputImage::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    const PCSTR current = ReadOption(devmode, size, ids_->feature);
    if (!current) return E_FAIL;
    // Stays null when the request does not fit the present option or would change nothing; the
    // call then succeeds without writing.
    const char* next = nullptr;
    if (IsOptionName(current, "None")) {
        if (id == kProfileFileItem && value == 1) next = "FileName";
        if (id == kProfileMonitorItem && value == 1) next = "Monitor";
    } else if (IsOptionName(current, "FileName")) {
        if (id == kProfileMonitorItem && value == 1) next = "Monitor";
        if (id == kProfileFileItem && value == 0) next = "None";
    } else {
        // Any option other than the two above is handled as "Monitor". Clearing the monitor item
        // falls back to "FileName", because the file item is 1 there as well and has to stay so;
        // clearing the file item ends in "None".
        if (id == kProfileMonitorItem && value == 0) next = "FileName";
        if (id == kProfileFileItem && value == 0) next = "None";
    }
    return next ? owner_->SetOptionInDevmode(devmode, size, ids_->feature, next) : S_OK;
}

// ---- Separator sheets and centre margin --------------------------------------------------------

CDdmAdpt_SeparatorOptions::CDdmAdpt_SeparatorOptions(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kSeparatorIds, kSeparatorRows, Rows(kSeparatorRows)) {}

HRESULT CDdmAdpt_SeparatorOptions::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    int32_t current = 0;
    if (GetItemNumber(devmode, size, id, &current) == E_FAIL) return E_FAIL;
    // "Blank" and "Printed" both have 1 for item 1313. Setting it to 1 while "Printed" is chosen
    // returns here, so the printed sheets are kept and the table is not asked to choose between
    // the two rows.
    if ((value == 0 || value == 1) && value == current) return S_OK;
    return SetByTable(devmode, size, id, value);
}

CDdmAdpt_CenterMargin::CDdmAdpt_CenterMargin(IDeviceModelMgr* owner)
    : CDdmAdpt_MultiIDs(owner, &kCenterMarginIds, kCenterMarginRows, Rows(kCenterMarginRows)) {}

HRESULT CDdmAdpt_CenterMargin::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    int32_t current = 0;
    if (GetItemNumber(devmode, size, id, &current) == E_FAIL) return E_FAIL;
    // Every non-zero value means "on".
    if ((value != 0) == (current != 0)) return S_OK;
    return SetByTable(devmode, size, id, value);
}

}  // namespace Kwpf
