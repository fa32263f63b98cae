// Settings that outside programs read and write by number (DDM items): the item ids and value
// kinds, the adapter family that translates an item's value to and from the device model, the
// table adapter of the family, and the generic adapter that serves every feature of the
// description carrying "*DdmMap:", with its item table.
#pragma once
#include <windows.h>
#include <win/logfonta.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kwpf {

class IDeviceModelMgr;

// The number of one item; 0 names no item.
using DdmItemId = uint16_t;

// Value kinds given to an adapter's constructor.
constexpr int32_t kDdmKindOption = 0;   // the number of one of the feature's options
constexpr int32_t kDdmKindInteger = 1;  // the option text read or written as a decimal number
constexpr int32_t kDdmKindText = 2;     // UTF-16 text
constexpr int32_t kDdmKindFont = 3;     // a font record
constexpr int32_t kDdmKindPerItem = 4;  // the adapter answers per item

// Value classes outside programs are told.
constexpr int32_t kDdmClassNumber = 0;
constexpr int32_t kDdmClassText = 1;
constexpr int32_t kDdmClassFont = 2;

constexpr uint32_t kDdmFontRecordSize = 60;      // the short font record
constexpr uint32_t kDdmFullFontRecordSize = 92;  // LOGFONTW

// The short font record.
using DdmLogFontA = LOGFONTA;
static_assert(sizeof(DdmLogFontA) == kDdmFontRecordSize, "short font record layout");
static_assert(sizeof(LOGFONTW) == kDdmFullFontRecordSize, "font record layout");

// Conversions between the two font records. Every other byte of the target is zero; a face name
// that does not fit its field with its terminator (or has none inside its field) is refused.
bool ShortFontToFull(const DdmLogFontA& source, LOGFONTW& target);
bool FullFontToShort(const LOGFONTW& source, DdmLogFontA& target);

// A signed decimal at the start of the text, as strtol reads it; values beyond 32 bits clamp.
int32_t DdmDecimal(const char* text);

// Whether an option read is the named one (false for none).
inline bool IsOptionName(PCSTR option, const char* name) { return option && name && std::strcmp(option, name) == 0; }

// The other items an adapter's answers depend on (a fold side on the fold kind, a colour item on
// the model identifier). An adapter asks its owner's item operations for them unless it has been
// given a route: a list built beside the settings manager, as the security-watermark bridge's,
// gives its adapters a route through its own index, the owner then being a manager without items.
class IDdmItemRoute {
public:
    virtual HRESULT RouteGetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG* value) = 0;
    virtual HRESULT RouteSetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG value) = 0;
    virtual HRESULT RouteGetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, PCWSTR* text) = 0;
    virtual HRESULT RouteSetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, PCSTR text, DWORD length) = 0;

protected:
    ~IDdmItemRoute() = default;
};

// Base of the adapters. The DEVMODE pair (devmode, size) is the DEVMODE an item is read from or
// written to and its total size (dmSize + dmDriverExtra).
class CDdmAdapter {
public:
    CDdmAdapter(IDeviceModelMgr* owner, int32_t kind, uint32_t size);
    CDdmAdapter(const CDdmAdapter&) = delete;
    CDdmAdapter& operator=(const CDdmAdapter&) = delete;

    virtual ~CDdmAdapter();                                                                             // 0
    virtual bool HasItemId(DdmItemId id);                                                               // 1
    virtual HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value);          // 2
    virtual HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value);         // 3
    virtual HRESULT SetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, const char* text, DWORD length);  // 4
    virtual HRESULT GetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, const char16_t** text);  // 5
    virtual HRESULT GetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, char* buffer, DWORD* length);  // 6
    virtual HRESULT SetItemRecord(DdmItemId id, LOGFONTW record);                                       // 7
    virtual HRESULT SetItemShortRecord(DdmItemId id, DdmLogFontA record);                               // 8
    virtual HRESULT GetItemRecord(DdmItemId id, LOGFONTW* record);                                      // 9
    virtual HRESULT GetItemShortRecord(DdmItemId id, DdmLogFontA* record);                              // 10
    virtual void GetItemIds(std::list<DdmItemId>& ids) = 0;                                             // 11
    virtual uint32_t GetItemKind(DdmItemId id, int32_t* valueClass);                                    // 12
    virtual bool EnumItemValues(DdmItemId id, std::list<int32_t>& values);                              // 13
    virtual HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text);    // 14
    virtual HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text);  // 15
    virtual bool GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size);  // 16
    virtual bool IsOptionListed(const std::string& feature, const std::string& option);                // 17

    IDeviceModelMgr* GetOwner() const { return owner_; }
    // Other items go through the route from now on (null: through the owner again).
    void SetItemRoute(IDdmItemRoute* route) { route_ = route; }

protected:
    // Other items, reached through the route when there is one, else through the owner's item
    // operations (E_FAIL when the owner has none).
    HRESULT OwnerGetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG* value);
    HRESULT OwnerSetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG value);
    HRESULT OwnerGetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, PCWSTR* text);
    HRESULT OwnerSetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, PCSTR text, DWORD length);
    // The feature's option in the DEVMODE pair; null when it cannot be read, and then `result`
    // (when given) holds the failure.
    PCSTR ReadOption(DEVMODEW* devmode, DWORD size, const char* feature, HRESULT* result = nullptr);

    IDeviceModelMgr* owner_;
    std::set<std::u16string> textPool_;
    int32_t kind_;
    uint32_t size_;
    int32_t class_;
    IDdmItemRoute* route_ = nullptr;
};

// The ids an option-table adapter serves: its feature and up to three items (0: none).
struct DdmIdsRecord {
    const char* feature;
    DdmItemId id1;
    DdmItemId id2;
    DdmItemId id3;
};

// One row of an option table: the option and its value for each of the three items.
struct DdmTableRow {
    const char* option;
    int32_t value1;
    int32_t value2;
    int32_t value3;
};

// Adapters whose items are answered from a constant option table.
class CDdmAdpt_MultiIDs : public CDdmAdapter {
public:
    CDdmAdpt_MultiIDs(IDeviceModelMgr* owner, const DdmIdsRecord* ids, const DdmTableRow* rows, uint32_t rowCount);

    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;

    // Writes the option of the first row whose value for the item equals the value.
    HRESULT SetByTable(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value);

protected:
    const DdmIdsRecord* ids_;
    const DdmTableRow* rows_;
    uint32_t rowCount_;
};

// The item table of the features that carry "*DdmMap:".
class CDdmFeature {
public:
    explicit CDdmFeature(IDeviceModelMgr* owner);
    CDdmFeature(const CDdmFeature&) = delete;
    CDdmFeature& operator=(const CDdmFeature&) = delete;

    struct Entry {
        const char* feature;  // owned by the description
        int32_t kind;
        uint32_t size;        // bytes
    };

    virtual ~CDdmFeature();                                                                          // 0
    // kindFilter 4: every kind.
    virtual void GetItemIds(std::list<DdmItemId>& ids, int32_t kindFilter);                          // 1
    virtual bool EnumItemValues(DdmItemId id, std::list<int32_t>& values);                           // 2
    virtual bool GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size);  // 3
    virtual bool NumberToOption(DdmItemId id, int32_t value, std::string& option);                   // 4
    virtual bool OptionToNumber(DdmItemId id, const std::string& option, int32_t* value);            // 5

    const std::string& GetPageLanguage() const { return pageLanguage_; }

private:
    void BuildMap();
    const Entry* Find(DdmItemId id);
    bool OptionNumber(const char* feature, const std::string& option, int32_t* value);

    std::map<DdmItemId, Entry> items_;
    IDeviceModelMgr* owner_;
    std::string pageLanguage_;
};

// The adapter of every "*DdmMap:" feature.
class CDdmAdapter_SimpleMap : public CDdmAdapter {
public:
    CDdmAdapter_SimpleMap(IDeviceModelMgr* owner, CDdmFeature* items);

    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    HRESULT SetItemRecord(DdmItemId id, LOGFONTW record) override;
    HRESULT SetItemShortRecord(DdmItemId id, DdmLogFontA record) override;
    HRESULT GetItemRecord(DdmItemId id, LOGFONTW* record) override;
    HRESULT GetItemShortRecord(DdmItemId id, DdmLogFontA* record) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    uint32_t GetItemKind(DdmItemId id, int32_t* valueClass) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
    bool GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) override;

private:
    CDdmFeature* items_;
};

}  // namespace Kwpf
