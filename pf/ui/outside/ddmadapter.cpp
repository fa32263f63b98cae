// DDM items: the adapter base with its shared bodies, the option-table adapter, the item table of
// the "*DdmMap:" features and the generic adapter over it.
#include "outside/ddmadapter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/localetext.h"
#include "base/strutil.h"
#include "description/description.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Gives numbered DDM items access to printer feature options kept in a DEVMODE or by the owning
// model manager. CDdmAdapter holds default refusals and the ANSI text calls, which rest on the
// type lookup and the wide text calls that an adapter supplies. CDdmAdpt_MultiIDs translates
// through a fixed table of rows, whereas CDdmAdapter_SimpleMap asks CDdmFeature, which builds its
// item table from the device description on first use. Font records change between their ANSI and
// wide forms by copying the common head and converting the face name.
constexpr size_t kFontHeadSize = offsetof(LOGFONTW, lfFaceName);
// The head is copied as raw bytes in both directions, so the face name must start at the same
// offset in both records.
static_assert(kFontHeadSize == offsetof(DdmLogFontA, lfFaceName), "font records share their head");

}  // namespace

int32_t DdmDecimal(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // Matters where long has 64 bits: "3000000000" yields 2147483647 instead of a wrapped negative
    // number. Text without leading digits yields 0.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool ShortFontToFull(const DdmLogFontA& source, LOGFONTW& target) {
    // Clearing the whole record also supplies the NUL after the face name, which is copied without
    // one.
    std::memset(&target, 0, sizeof target);
    std::memcpy(&target, &source, kFontHeadSize);
    const size_t length = strnlen(source.lfFaceName, LF_FACESIZE);
    // A name that fills all 32 places has no terminator and is refused. The target then holds the
    // head but no face, so callers must drop it on false.
    if (length == LF_FACESIZE) return false;
    const std::u16string face = AnsiToWString(std::string(source.lfFaceName, length));
    if (face.size() >= LF_FACESIZE) return false;
    std::memcpy(target.lfFaceName, face.data(), face.size() * sizeof(char16_t));
    return true;
}

bool FullFontToShort(const LOGFONTW& source, DdmLogFontA& target) {
    std::memset(&target, 0, sizeof target);
    std::memcpy(&target, &source, kFontHeadSize);
    size_t length = 0;
    while (length < LF_FACESIZE && source.lfFaceName[length]) ++length;
    if (length == LF_FACESIZE) return false;
    const std::string face = WStringToAnsi(std::u16string(source.lfFaceName, length));
    // The ANSI form can be longer than the wide one: 20 double-byte characters need 40 bytes. Such
    // a name is refused rather than cut.
    if (face.size() >= LF_FACESIZE) return false;
    std::memcpy(target.lfFaceName, face.data(), face.size());
    return true;
}

// ---- CDdmAdapter -------------------------------------------------------------------------------

CDdmAdapter::CDdmAdapter(IDeviceModelMgr* owner, int32_t kind, uint32_t size) : owner_(owner), kind_(kind) {
    switch (kind) {
    case kDdmKindOption:
    case kDdmKindInteger:
        size_ = 4;
        class_ = kDdmClassNumber;
        break;
    case kDdmKindText:
        // The size passed in counts bytes of UTF-16, the member counts characters: 64 bytes make
        // 32.
        size_ = size / 2;
        class_ = kDdmClassText;
        break;
    case kDdmKindFont:
        size_ = kDdmFontRecordSize;
        class_ = kDdmClassFont;
        break;
    default:  // per item, or none: nothing stored
        size_ = 0;
        class_ = -1;
        break;
    }
}

// Pointers handed out by GetItemTextRef point into this pool and end with the adapter.
CDdmAdapter::~CDdmAdapter() { textPool_.clear(); }

// Builds the full id list on each call, so the answer agrees with GetItemIds.
bool CDdmAdapter::HasItemId(DdmItemId id) {
    std::list<DdmItemId> ids;
    GetItemIds(ids);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The base refuses numbers; an adapter whose items have them supplies its own pair.
HRESULT CDdmAdapter::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return E_FAIL; }
HRESULT CDdmAdapter::GetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t*) { return E_FAIL; }

HRESULT CDdmAdapter::SetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, const char* text, DWORD length) {
    std::string feature;
    int32_t kind = -1;
    uint32_t bytes = 0;
    // The item size is in UTF-16 bytes, so an item of 64 bytes accepts a length of up to 32.
    if (!GetItemTypeAndSize(id, feature, &kind, &bytes) || kind != kDdmKindText || length > bytes / 2 || !text) {
        return E_FAIL;
    }
    return SetItemTextW(devmode, size, id, AnsiToWString(text));
}

HRESULT CDdmAdapter::GetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, const char16_t** text) {
    std::string feature;
    int32_t kind = -1;
    uint32_t bytes = 0;
    if (!GetItemTypeAndSize(id, feature, &kind, &bytes) || kind != kDdmKindText || !text) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetItemTextW(devmode, size, id, value);
    if (FAILED(hr)) return hr;
    // The pool keeps the text alive after the local string is gone. Equal texts share one entry,
    // so repeated reads of an unchanged item do not make it grow.
    auto placed = textPool_.insert(value).first;
    *text = placed->c_str();
    return hr;
}

HRESULT CDdmAdapter::GetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, char* buffer, DWORD* length) {
    std::string feature;
    int32_t kind = -1;
    uint32_t bytes = 0;
    if (!GetItemTypeAndSize(id, feature, &kind, &bytes) || kind != kDdmKindText || !length) return E_FAIL;
    // A buffer that is too small gets the needed length back along with the failure, so a caller
    // can pass length 0 first to learn the size: 32 for an item of 64 bytes.
    if (*length < bytes / 2) {
        *length = bytes / 2;
        return E_FAIL;
    }
    // Tested after the length, so that the size query above works without a buffer.
    if (!buffer) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetItemTextW(devmode, size, id, value);
    if (FAILED(hr)) return hr;
    const std::string ansi = WStringToAnsi(value);
    // An item of size 0 gets this far with length 0, where the subtraction below would wrap round
    // to a huge count.
    if (*length == 0) return E_FAIL;
    const size_t copied = std::min<size_t>(ansi.size(), *length - 1);
    std::memcpy(buffer, ansi.data(), copied);
    buffer[copied] = '\0';
    // With room for the NUL alone, a text that is not empty counts as a failure instead of passing
    // for an empty one.
    if (copied == 0 && !ansi.empty()) return E_FAIL;
    return hr;
}

HRESULT CDdmAdapter::SetItemRecord(DdmItemId, LOGFONTW) { return E_FAIL; }
HRESULT CDdmAdapter::SetItemShortRecord(DdmItemId, DdmLogFontA) { return E_FAIL; }
HRESULT CDdmAdapter::GetItemRecord(DdmItemId, LOGFONTW*) { return E_FAIL; }
HRESULT CDdmAdapter::GetItemShortRecord(DdmItemId, DdmLogFontA*) { return E_FAIL; }

uint32_t CDdmAdapter::GetItemKind(DdmItemId, int32_t* valueClass) {
    // A kind without a class leaves the caller's variable as it was, so callers should preset it.
    if (valueClass && class_ >= 0) *valueClass = class_;
    return size_;
}

bool CDdmAdapter::EnumItemValues(DdmItemId, std::list<int32_t>&) { return false; }
HRESULT CDdmAdapter::GetItemTextW(DEVMODEW*, DWORD, DdmItemId, std::u16string&) { return E_FAIL; }
HRESULT CDdmAdapter::SetItemTextW(DEVMODEW*, DWORD, DdmItemId, const std::u16string&) { return E_FAIL; }

// Gives the same answer for every id, without checking that the adapter has it. The stored
// character count is doubled back into bytes for text: 32 becomes 64.
bool CDdmAdapter::GetItemTypeAndSize(DdmItemId, std::string& feature, int32_t* kind, uint32_t* size) {
    feature.clear();
    if (kind) *kind = kind_;
    if (size) *size = kind_ == kDdmKindText ? size_ * 2 : size_;
    return true;
}

bool CDdmAdapter::IsOptionListed(const std::string& feature, const std::string& option) {
    std::vector<std::string> options;
    // A failed listing counts as not listed.
    if (!owner_ || FAILED(owner_->EnumOptions(feature, options, 0))) return false;
    return std::find(options.begin(), options.end(), option) != options.end();
}

namespace {

// Gives null for a null owner or one of another class; the callers below turn that into E_FAIL.
CDeviceModelMgr* ItemOwner(IDeviceModelMgr* owner) { return dynamic_cast<CDeviceModelMgr*>(owner); }

}  // namespace

// A route, when set, takes the call in place of the manager, and its result is returned unchanged.
// The three methods after this one choose in the same way.
HRESULT CDdmAdapter::OwnerGetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG* value) {
    if (route_) return route_->RouteGetItemNumber(devmode, size, id, value);
    CDeviceModelMgr* manager = ItemOwner(owner_);
    return manager ? manager->DdmGetItemNumber(devmode, size, id, value) : E_FAIL;
}

HRESULT CDdmAdapter::OwnerSetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG value) {
    if (route_) return route_->RouteSetItemNumber(devmode, size, id, value);
    CDeviceModelMgr* manager = ItemOwner(owner_);
    return manager ? manager->DdmSetItemNumber(devmode, size, id, value) : E_FAIL;
}

HRESULT CDdmAdapter::OwnerGetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, PCWSTR* text) {
    if (route_) return route_->RouteGetItemTextRef(devmode, size, id, text);
    CDeviceModelMgr* manager = ItemOwner(owner_);
    return manager ? manager->DdmGetItemTextRef(devmode, size, id, text) : E_FAIL;
}

HRESULT CDdmAdapter::OwnerSetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, PCSTR text, DWORD length) {
    if (route_) return route_->RouteSetItemText(devmode, size, id, text, length);
    CDeviceModelMgr* manager = ItemOwner(owner_);
    return manager ? manager->DdmSetItemText(devmode, size, id, text, length) : E_FAIL;
}

PCSTR CDdmAdapter::ReadOption(DEVMODEW* devmode, DWORD size, const char* feature, HRESULT* result) {
    PCSTR option = nullptr;
    HRESULT hr = owner_ ? owner_->GetOptionFromDevmode(devmode, size, feature, &option) : E_FAIL;
    // Success without an option becomes a failure, so S_OK in result and a non-null return go
    // together.
    if (SUCCEEDED(hr) && !option) hr = E_FAIL;
    // Other success codes are flattened to S_OK, so a caller may compare with S_OK directly.
    if (result) *result = FAILED(hr) ? hr : S_OK;
    return SUCCEEDED(hr) ? option : nullptr;
}

// ---- CDdmAdpt_MultiIDs -------------------------------------------------------------------------

CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs(IDeviceModelMgr* owner, const DdmIdsRecord* ids, const DdmTableRow* rows,
                                     uint32_t rowCount)
    : CDdmAdapter(owner, kDdmKindOption, 0), ids_(ids), rows_(rows), rowCount_(rowCount) {}

// One feature can stand for up to three numbers: the current option picks the row and the id picks
// the column.
HRESULT CDdmAdpt_MultiIDs::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    if (!ids_ || !rows_ || !owner_ || !value) return E_FAIL;
    PCSTR option = nullptr;
    if (FAILED(owner_->GetOptionFromDevmode(devmode, size, ids_->feature, &option)) || !option) return E_FAIL;
    for (uint32_t i = 0; i < rowCount_; ++i) {
        const DdmTableRow& row = rows_[i];
        if (std::strcmp(row.option, option) != 0) continue;
        if (id == ids_->id1) {
            *value = row.value1;
        } else if (id == ids_->id2) {
            *value = row.value2;
        } else if (id == ids_->id3) {
            *value = row.value3;
        } else {
            // An id outside the record matches no column in any row, so the loop runs out and the
            // call fails.
            continue;
        }
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CDdmAdpt_MultiIDs::SetByTable(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!ids_ || !rows_ || !owner_) return E_FAIL;
    for (uint32_t i = 0; i < rowCount_; ++i) {
        const DdmTableRow& row = rows_[i];
        // The first matching row wins and sets the option for all three ids. With rows A (1, 10)
        // and B (1, 20), setting the first id to 1 selects A, and the second id then reads 10.
        if ((id == ids_->id1 && value == row.value1) || (id == ids_->id2 && value == row.value2) ||
            (id == ids_->id3 && value == row.value3)) {
            return owner_->SetOptionInDevmode(devmode, size, ids_->feature, row.option);
        }
    }
    return E_FAIL;
}

void CDdmAdpt_MultiIDs::GetItemIds(std::list<DdmItemId>& ids) {
    if (!ids_ || !rows_) return;
    ids.push_back(ids_->id1);
    // A zero second or third id marks an unused column; the first is listed in any case.
    if (ids_->id2) ids.push_back(ids_->id2);
    if (ids_->id3) ids.push_back(ids_->id3);
}

bool CDdmAdpt_MultiIDs::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (!ids_ || !rows_) return false;
    int column = id == ids_->id1 ? 1 : id == ids_->id2 ? 2 : id == ids_->id3 ? 3 : 0;
    if (column == 0) return false;
    bool appended = false;
    for (uint32_t i = 0; i < rowCount_; ++i) {
        const int32_t value = column == 1 ? rows_[i].value1 : column == 2 ? rows_[i].value2 : rows_[i].value3;
        // Compared with the caller's existing entries too, as the list is not cleared here. The
        // result is therefore false when the column adds nothing new.
        if (std::find(values.begin(), values.end(), value) != values.end()) continue;
        values.push_back(value);
        appended = true;
    }
    return appended;
}

// ---- CDdmFeature -------------------------------------------------------------------------------

CDdmFeature::CDdmFeature(IDeviceModelMgr* owner) : owner_(owner) {
    // Read once here, since BuildMap needs it to decide which items to leave out.
    if (owner_) owner_->GetOptionString("PDLKind", pageLanguage_);
}

CDdmFeature::~CDdmFeature() = default;

void CDdmFeature::BuildMap() {
    // Built on first use and kept; a table that came out empty is tried again on the next call.
    if (!items_.empty() || !owner_) return;
    CDeviceDescription_PlugIn* description = owner_->GetDeviceDescription();
    if (!description) return;
    std::vector<DXDNODE> features;
    if (FAILED(description->FindChildren(nullptr, "*Feature:", features))) return;
    for (const DXDNODE& node : features) {
        DXDNODE child;
        // A feature without this entry has no DDM number and is no item.
        if (description->FindChild(&node, &child, "*DdmMap:", 0) != S_OK) continue;
        const char* mapped = description->GetNodeValue(&child);
        if (!mapped) continue;
        // Ids are 16 bits wide, so higher bits are dropped: 70000 would become 4464.
        const auto id = static_cast<DdmItemId>(StringToLongA(mapped) & 0xFFFF);
        // PostScript devices leave this item to the core.
        if (pageLanguage_ == "PS" && id == 8210) continue;
        // Holds when the feature has no input type entry; an entry with an unknown type drops the
        // feature instead.
        int32_t kind = kDdmKindOption;
        if (description->FindChild(&node, &child, "*InputType:", 0) == S_OK) {
            const char* type = description->GetNodeValue(&child);
            const std::string text = type ? type : "";
            if (text == "PickOne") {
                kind = kDdmKindOption;
            } else if (text == "Integer") {
                kind = kDdmKindInteger;
            } else if (text == "Text") {
                kind = kDdmKindText;
            } else if (text == "Logfont") {
                kind = kDdmKindFont;
            } else {
                continue;
            }
        }
        // The size of one 32-bit number, used when the description gives no data type.
        uint32_t size = 4;
        if (description->FindChild(&node, &child, "*DataType:", 0) == S_OK) {
            const char* type = description->GetNodeValue(&child);
            size = static_cast<uint32_t>(GetDataTypeSize(type ? type : ""));
        }
        const char* name = description->GetNodeValue(&node);
        if (!name) continue;
        items_.emplace(id, Entry{name, kind, size});  // the first feature claiming an id keeps it
    }
}

// Lookups come through here so that the table exists before it is searched. The pointer refers to
// the entry inside the table, not to a copy.
const CDdmFeature::Entry* CDdmFeature::Find(DdmItemId id) {
    BuildMap();
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

void CDdmFeature::GetItemIds(std::list<DdmItemId>& ids, int32_t kindFilter) {
    BuildMap();
    for (const auto& [id, entry] : items_) {
        // The per-item kind serves as "no filter" here and lists every item.
        if (kindFilter == kDdmKindPerItem || entry.kind == kindFilter) ids.push_back(id);
    }
}

bool CDdmFeature::GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) {
    const Entry* entry = Find(id);
    if (!entry) return false;
    feature = entry->feature;
    if (kind) *kind = entry->kind;
    if (size) *size = entry->size;
    return true;
}

bool CDdmFeature::OptionNumber(const char* feature, const std::string& option, int32_t* value) {
    std::vector<std::string> values;
    // Paper sizes take their number from the form id; for other features each option has its own
    // map entry, separate from the feature's entry that gives the item id.
    const char* attribute = std::strcmp(feature, "PaperSize") == 0 ? "FormID" : "*DdmMap:";
    // The owner is used unchecked: callers reach this through an entry found in the table, and the
    // table is filled only when there is an owner.
    if (FAILED(owner_->GetOptionAttributeList(feature, option, attribute, values)) || values.empty()) return false;
    *value = StringToLongA(values.front());
    return true;
}

bool CDdmFeature::NumberToOption(DdmItemId id, int32_t value, std::string& option) {
    const Entry* entry = Find(id);
    if (!entry) return false;
    std::vector<std::string> options;
    if (FAILED(owner_->EnumOptions(entry->feature, options, 0))) return false;
    for (const std::string& candidate : options) {
        int32_t number = 0;
        // Options without a number are passed over, and the first with the wanted number is taken
        // when several share it.
        if (OptionNumber(entry->feature, candidate, &number) && number == value) {
            option = candidate;
            return true;
        }
    }
    return false;
}

bool CDdmFeature::OptionToNumber(DdmItemId id, const std::string& option, int32_t* value) {
    const Entry* entry = Find(id);
    // Integer items are refused because their option text is the number itself and needs no
    // lookup.
    if (!entry || entry->kind != kDdmKindOption || !value) return false;
    return OptionNumber(entry->feature, option, value);
}

bool CDdmFeature::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    const Entry* entry = Find(id);
    // Starts from an empty list even on failure, unlike the table adapter, which appends.
    values.clear();
    if (!entry) return false;
    if (entry->kind == kDdmKindOption) {
        std::vector<std::string> options;
        if (FAILED(owner_->EnumOptions(entry->feature, options, 0))) return false;
        for (const std::string& option : options) {
            int32_t number = 0;
            if (OptionNumber(entry->feature, option, &number)) values.push_back(number);
        }
        return true;
    }
    // For integers the list is a range, not a choice: two entries, minimum then maximum, so limits
    // of 1 and 999 give 1, 999.
    if (entry->kind == kDdmKindInteger) {
        std::vector<std::string> minimum, maximum;
        if (FAILED(owner_->GetFeatureAttributeList(entry->feature, "*MinValue:", minimum)) || minimum.empty() ||
            FAILED(owner_->GetFeatureAttributeList(entry->feature, "*MaxValue:", maximum)) || maximum.empty()) {
            return false;
        }
        values.push_back(DdmDecimal(minimum.front().c_str()));
        values.push_back(DdmDecimal(maximum.front().c_str()));
        return true;
    }
    return false;
}

// ---- CDdmAdapter_SimpleMap ---------------------------------------------------------------------

CDdmAdapter_SimpleMap::CDdmAdapter_SimpleMap(IDeviceModelMgr* owner, CDdmFeature* items)
    : CDdmAdapter(owner, kDdmKindPerItem, 0), items_(items) {}

void CDdmAdapter_SimpleMap::GetItemIds(std::list<DdmItemId>& ids) {
    // Passing the per-item kind asks for items of all kinds.
    if (items_) items_->GetItemIds(ids, kDdmKindPerItem);
}

bool CDdmAdapter_SimpleMap::GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) {
    return items_ && items_->GetItemTypeAndSize(id, feature, kind, size);
}

// Replaces the base's fixed answer with a lookup by id. An unknown id gives 0 and leaves the class
// variable untouched.
uint32_t CDdmAdapter_SimpleMap::GetItemKind(DdmItemId id, int32_t* valueClass) {
    std::string feature;
    int32_t kind = -1;
    uint32_t size = 0;
    if (!GetItemTypeAndSize(id, feature, &kind, &size)) return 0;
    int32_t itemClass = -1;
    uint32_t answer = 0;
    switch (kind) {
    case kDdmKindOption:
    case kDdmKindInteger:
        itemClass = kDdmClassNumber;
        answer = 4;
        break;
    case kDdmKindText:
        itemClass = kDdmClassText;
        // Halved because the table holds UTF-16 bytes while callers count characters.
        answer = size / 2;
        break;
    case kDdmKindFont:
        itemClass = kDdmClassFont;
        answer = kDdmFontRecordSize;
        break;
    default: return 0;
    }
    if (valueClass) *valueClass = itemClass;
    return answer;
}

bool CDdmAdapter_SimpleMap::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    return items_ && items_->EnumItemValues(id, values);
}

HRESULT CDdmAdapter_SimpleMap::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    std::string feature, option;
    int32_t kind = -1;
    if (!owner_ || !GetItemTypeAndSize(id, feature, &kind, nullptr)) return E_FAIL;
    if (kind == kDdmKindOption) {
        // The item table can be used without a check here, as the successful type lookup above
        // proves that it is there.
        if (!items_->NumberToOption(id, value, option)) return E_FAIL;
    } else if (kind == kDdmKindInteger) {
        // An integer item stores its value as decimal text, which GetItemNumber parses back.
        option = std::to_string(value);
    } else {
        return E_FAIL;
    }
    return owner_->SetOptionInDevmode(devmode, size, feature.c_str(), option.c_str());
}

HRESULT CDdmAdapter_SimpleMap::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    std::string feature;
    int32_t kind = -1;
    uint32_t bytes = 0;
    if (!owner_ || !value || !GetItemTypeAndSize(id, feature, &kind, &bytes)) return E_FAIL;
    // Text and font items, and anything wider than the 32-bit result, cannot be returned as a
    // number.
    if ((kind != kDdmKindOption && kind != kDdmKindInteger) || bytes > 4) return E_FAIL;
    PCSTR option = nullptr;
    const HRESULT hr = owner_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    if (FAILED(hr)) return hr;
    // Success with the caller's value left as it was: no option is set, so callers should preset
    // the variable.
    if (!option) return S_OK;
    if (kind == kDdmKindInteger) {
        *value = DdmDecimal(option);
        return S_OK;
    }
    int32_t number = 0;
    // An option that has no number fails the call, and the caller's value stays unchanged.
    if (!items_->OptionToNumber(id, option, &number)) return E_FAIL;
    *value = number;
    return S_OK;
}

HRESULT CDdmAdapter_SimpleMap::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) {
    std::string feature;
    if (!owner_ || !GetItemTypeAndSize(id, feature, nullptr, nullptr)) return E_FAIL;
    PCSTR option = nullptr;
    const HRESULT hr = owner_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    if (FAILED(hr)) return hr;
    // Option text is UTF-8, so it is widened here, and a missing option reads as empty text. The
    // kind is not tested; the base's ANSI calls do that before they come here.
    text = Utf8ToWString(option ? option : "");
    return hr;
}

HRESULT CDdmAdapter_SimpleMap::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) {
    std::string feature;
    if (!owner_ || !GetItemTypeAndSize(id, feature, nullptr, nullptr)) return E_FAIL;
    // The reverse of GetItemTextW: the option is stored as UTF-8 whatever the ANSI code page is.
    return owner_->SetOptionInDevmode(devmode, size, feature.c_str(), WStringToUtf8(text).c_str());
}

HRESULT CDdmAdapter_SimpleMap::SetItemRecord(DdmItemId id, LOGFONTW record) {
    std::string feature;
    int32_t kind = -1;
    uint32_t size = 0;
    if (!owner_ || !GetItemTypeAndSize(id, feature, &kind, &size) || kind != kDdmKindFont) return E_FAIL;
    // The record handed on is never larger than the record there is.
    size = std::min<uint32_t>(size, sizeof record);
    // Fonts go to the owner as raw record bytes under the feature's name, not through a DEVMODE as
    // numbers and text do.
    return owner_->ApplyOptionUpdate(feature, reinterpret_cast<const BYTE*>(&record), size);
}

HRESULT CDdmAdapter_SimpleMap::GetItemRecord(DdmItemId id, LOGFONTW* record) {
    std::string feature;
    int32_t kind = -1;
    uint32_t size = 0;
    if (!owner_ || !record || !GetItemTypeAndSize(id, feature, &kind, &size) || kind != kDdmKindFont) return E_FAIL;
    // The read stays within the 92-byte record whatever size the description gives the item.
    LOGFONTW value{};
    DWORD bounded = std::min<uint32_t>(size, sizeof value);
    // Reads into a zeroed local, so bytes the owner does not fill stay zero and the caller's
    // record changes only on success.
    const HRESULT hr = owner_->GetOptionValue(feature, reinterpret_cast<BYTE*>(&value), &bounded);
    if (FAILED(hr)) return hr;
    *record = value;
    return hr;
}

HRESULT CDdmAdapter_SimpleMap::SetItemShortRecord(DdmItemId id, DdmLogFontA record) {
    LOGFONTW full{};
    // Converted first, so a face name that does not fit fails before the owner is touched.
    if (!ShortFontToFull(record, full)) return E_FAIL;
    return SetItemRecord(id, full);
}

HRESULT CDdmAdapter_SimpleMap::GetItemShortRecord(DdmItemId id, DdmLogFontA* record) {
    LOGFONTW full{};
    if (!record || FAILED(GetItemRecord(id, &full))) return E_FAIL;
    DdmLogFontA result;
    // Can fail although the read succeeded, when the face name is too long in ANSI; the caller's
    // record is then left as it was.
    if (!FullFontToShort(full, result)) return E_FAIL;
    *record = result;
    return S_OK;
}

}  // namespace Kwpf
