// The settings stores: one object per place where the values of the plug-in's features
// persist (the private DEVMODE, printer data, the per-user registry, saved settings, the
// document-properties file). The base class owns the layout of the store's data area and one
// value object per feature; each store kind overrides how single values or whole data areas
// are saved and loaded.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "description/ddattribute.h"
#include "description/description.h"
#include "settings/dmvalues.h"

namespace Kwpf {

// Where Load and Save move values (what each store makes of a code is its own).
enum StoreCode : int {
    kStorePrinterData = 0,     // a value in the store's sub-key below "PrinterDriverData"
    kStorePerUser = 1,         // a value in the store's sub-key below the printer's per-user key
    kStoreSavedSetting = 2,    // a value in the saved setting named by "SettingName"
    kStoreDocPropFile = 4,     // the INI file named by "DocPropFileName"
    kStorePrinterDataWithUserCopy = 6,
    kStoreNothing = 7,         // nothing is read or written
    kStoreDefaults = 8,        // the description's defaults
    kStoreKeep = 9,            // Load changes nothing
};

// The nine store kinds, in the order the settings object creates and indexes them.
enum StoreKind : int {
    kStoreKindDevmode = 0,              // "OEMDM_MUST"
    kStoreKindPrinterData = 1,          // "PRINTERDATA"
    kStoreKindUserInfoDocProp = 2,      // "EXTERNAL" / "DOC_PROPERTY"
    kStoreKindUserInfoPrnProp = 3,      // "EXTERNAL" / "PRINTER_PROPERTY"
    kStoreKindUserInfoPopUp = 4,        // "EXTERNAL" / "POPUP"
    kStoreKindNonDev = 5,               // "OEMDM"
    kStoreKindTemp = 6,                 // "TEMPORARY"
    kStoreKindDeviceOptions = 7,        // "EXTERNAL_PRINTERDATA" / "DEVICE_OPTIONS"
    kStoreKindDeviceCommunication = 8,  // "EXTERNAL_PRINTERDATA" / "DEVICE_COMMUNICATION"
    kStoreKindCount = 9,
};

// The words that select a store kind's features; null where the kind names no second word.
struct StoreKindWords {
    const char* oemDataType;
    const char* featureType;      // "*Featuretype:"
    const char* featureProperty;  // "*FeatureProperty:"
};
const StoreKindWords& GetStoreKindWords(int kind);

// The one-byte mask of whole data areas stored as binary values.
constexpr BYTE kPackageMask = 0xA5;

// Base of the objects through which the settings stores reach the printer-data values that
// are valid only while "FeatureDataCache_ID" holds the description's source hash.
class CFeatureDataCache {
public:
    CFeatureDataCache() = default;
    virtual ~CFeatureDataCache() = default;

    bool IsIdCurrent(HANDLE printer, DWORD id) const { return IsFeatureDataCacheIdCurrent(printer, id); }
    bool IsIdConfirmed(HANDLE printer) const { return IsFeatureDataCacheIdConfirmed(printer); }
    std::unique_ptr<BYTE[]> GetValueIfCurrent(HANDLE printer, const std::u16string& name, DWORD& size,
                                              DWORD id) const
    {
        return GetPrinterDataIfCacheCurrent(printer, name, size, id);
    }
    bool WriteValue(HANDLE printer, const std::u16string& name, const void* data, DWORD length) const
    {
        return WriteFeatureDataCacheValue(printer, name, data, length);
    }
};

// The process-wide core kind: true when the PostScript core loaded the plug-in. The
// temporary store leaves out the features whose value the running core keeps itself.
void SetStoresPostScriptCore(bool postScript);
bool IsStoresPostScriptCore();

// True when `path` names a document-properties file that this driver made: a file directly in
// the user's temporary folder whose name starts with "kw" (the prefix of the driver's
// temporary files). Any other path, taken from a DEVMODE that came with a document, is never
// read or written.
bool IsDriverDocPropFile(const std::u16string& path);
// Makes a new empty document-properties file in the temporary folder; empty on failure.
std::u16string CreateDriverDocPropFile();

// The first sixteen bytes of a feature name as two big-endian numbers, zero-padded: two names
// whose numbers differ compare as their numbers do.
using NameKeyValue = std::pair<uint64_t, uint64_t>;

// A name with what every store's search computes of it first, for a caller that asks several
// stores about one name: each store then tells at one or two slots of its index that its rows
// do not hold it. The name's text must outlive the probe.
class CNameProbe {
public:
    explicit CNameProbe(std::string_view name);

private:
    friend class CPreservation;
    std::string_view name_;
    NameKeyValue key_;
    uint64_t mixed_;  // the key mixed as the stores' indexes place it
};

class CPreservation {
public:
    CPreservation();
    CPreservation(const CPreservation&) = delete;
    CPreservation& operator=(const CPreservation&) = delete;

    virtual ~CPreservation();
    virtual void SetPrinter(HANDLE printer);
    virtual bool Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
                      const char* featureType, const char* featureProperty, bool writeCache);
    virtual void CreateFeatureValues(const LayoutEntry* entries, DWORD count);
    virtual void WriteKeywordCache(HANDLE printer, const LayoutEntry* entries, DWORD count);
    // `names` are the feature names in their stored (scrambled, UTF-16) form, one per record.
    virtual bool ImportOldLayout(CDeviceDescription_PlugIn* description, const std::vector<std::u16string>& names,
                                 const BYTE* layout, DWORD size);
    virtual bool CollectFeatures(CDeviceDescription_PlugIn* description, const char* oemDataType,
                                 const char* featureType, const char* featureProperty,
                                 std::vector<DXDNODE>& nodes);
    virtual bool MakeEntry(const DXDNODE& node, LayoutEntry& entry);
    virtual bool SetEntryType(const DXDNODE& node, LayoutEntry& entry);
    virtual bool SetEntryPickOne(const DXDNODE& node, LayoutEntry& entry);
    virtual bool SetEntryEncrypt(const DXDNODE& node, LayoutEntry& entry);
    virtual bool SetEntryDefault(const DXDNODE& node, LayoutEntry& entry);
    virtual bool SetEntryDMOrder(const DXDNODE& node, LayoutEntry& entry);
    // Null when the words name no stored layout.
    virtual const char16_t* GetLayoutCacheName(const char* oemDataType, const char* featureType,
                                               const char* featureProperty);
    virtual const char16_t* GetLayoutCacheNameEx(const char* oemDataType, const char* featureType,
                                                 const char* featureProperty);
    virtual bool BuildLayout(CDeviceDescription_PlugIn* description, const char* oemDataType,
                             const char* featureType, const char* featureProperty,
                             std::vector<LayoutEntry>& entries);
    virtual void ApplyMode(int code);
    virtual bool Release();
    virtual bool ReleaseOldFeatures();
    virtual DWORD GetDataSize();
    virtual DWORD GetOldDataSize();
    virtual bool AttachBuffer(BYTE* area, DWORD size);
    // `area` null: the store's own area. Names and texts are UTF-8.
    virtual HRESULT SetValue(BYTE* area, const char* name, const char* text);
    virtual HRESULT GetValue(BYTE* area, const char* name, std::string& text);
    // As GetValue and SetValue on a handed area of which only the first `areaSize` bytes are
    // there: a private part made while the description had fewer settings in it is shorter
    // than the layout. A value whose slot does not lie wholly within those bytes reads as from
    // zero bytes behind the part and is not written (E_FAIL).
    HRESULT GetValueWithin(BYTE* area, DWORD areaSize, const char* name, std::string& text);
    // The bytes of a byte array of this store, as GetValue on the store's own area reads them
    // (loading the value first when it is not), without their hexadecimal text: the whole slot.
    // E_NOTIMPL when the store keeps no byte array of that name; the caller then reads the text.
    virtual HRESULT GetValueBytes(const char* name, std::vector<BYTE>& bytes);
    HRESULT SetValueWithin(BYTE* area, DWORD areaSize, const char* name, const char* text);
    // False when a value that the store tried to write could not be written (the place then
    // keeps its previous value); the other values are still saved.
    virtual bool Save(HANDLE printer, int code);
    virtual bool Load(HANDLE printer, int code, int kind);
    virtual void SetOperationKind(int kind);
    virtual int GetOperationKind();
    virtual int GetValueState(const char* name);
    virtual int GetSourceMarker();
    virtual void FlushPendingValues();
    virtual bool GetDataType(const DXDNODE& node, std::string& type, DWORD& count);
    virtual const char* GetAttribute(const DXDNODE& node, const char* keyword);
    virtual HRESULT WriteValue(BYTE* area, CFeatureOnDevmode* value, const char* text);
    virtual void ResetStates();
    virtual void SetStates(int state);
    virtual bool SaveValue(int code, const char* name, const char* text);
    virtual bool LoadValue(int code, const char* name, std::string& text);
    // `record` is a 12-byte entry, or a 32-byte legacy record when `legacy` is set.
    virtual bool MakeEntryFromOld(const DXDNODE& node, const BYTE* record, LayoutEntry& entry, bool legacy);
    virtual bool ReadDocPropValue(const std::u16string& section, const std::u16string& name, std::u16string& text);
    virtual bool ReadDocPropFileValue(const std::u16string& section, const std::u16string& name,
                                      std::u16string& text);
    virtual bool ReadUserValue(const std::u16string& section, const std::u16string& name, std::u16string& text);
    virtual bool ReadUserValueOrDefault(const std::u16string& section, const std::u16string& name,
                                        std::u16string& text);
    virtual bool ReadPrinterDataValue(const std::u16string& section, const std::u16string& name,
                                      std::u16string& text);
    virtual bool GetDefaultValue(const std::u16string& name, std::u16string& text);
    virtual bool ReservedQuery();
    virtual bool WriteDocPropFileValue(const std::u16string& section, const std::u16string& name,
                                       const std::u16string& value);
    virtual bool WriteUserValue(const std::u16string& section, const std::u16string& name,
                                const std::u16string& value);
    virtual bool WriteMaskedBinary(const std::u16string& section, const std::u16string& name, const BYTE* data,
                                   DWORD size);
    // `size` is the size the caller expects; the value must have exactly that size.
    virtual bool ReadMaskedBinary(const std::u16string& section, const std::u16string& name, DWORD& size,
                                  BYTE* buffer);
    virtual bool WritePrinterDataValue(const std::u16string& section, const std::u16string& name,
                                       const std::u16string& value);
    virtual void OrderLayout(std::vector<LayoutEntry>& entries);
    virtual void AssignOffsets(DWORD& runningSize, std::vector<LayoutEntry>& entries);
    virtual bool LoadFeatureValue(int code, const char* name, CFeatureOnDevmode* value);
    // Takes each feature's text from the map (its default when absent) and empties the map.
    virtual void ApplyValues(std::map<std::u16string, std::u16string>& values);
    // `place`: 0 printer data, 1 per user.
    virtual bool DeleteLegacyValues(HANDLE printer, int place);

    // Stands for a GetValue or SetValue of a name that the store's rows do not hold, so that a
    // caller who knows the rows need not ask: true when such a question would only fail
    // (E_FAIL) after doing what this does. False here: a class whose GetValue or SetValue
    // answers names of its own must be asked for every name.
    virtual bool PassOverName();

    CFeatureOnDevmode* FindFeatureValue(const char* name);
    // True when the store's rows hold the name. The next FindFeatureValue of the same text
    // takes the row found here.
    bool HoldsName(const CNameProbe& name) {
        // Most names asked of a store are kept by another: their slot is empty.
        return !keyIndex_.empty() && keyIndex_[static_cast<size_t>(name.mixed_ >> indexShift_)] != 0 &&
               HoldsNameAt(name);
    }
    void SetProperty(const std::u16string& name, const std::u16string& text);
    bool GetProperty(std::u16string_view name, std::u16string& text) const;
    // True when the feature's text goes into the document-properties file unchanged (a BYTE
    // array, already hexadecimal).
    bool IsPlainDocPropValue(const std::u16string& name);

    // What the settings object read of "FeatureDataCache_ID" for this printer and description
    // before it binds its stores, so that each Bind need not read it again. Only the settings
    // object writes that value, after every store is bound; it clears what it set here then.
    void SetKnownCacheId(HANDLE printer, DWORD id, bool current);
    void ClearKnownCacheId() { knownCacheId_ = false; }

    HANDLE GetPrinter() const { return printer_; }
    CDeviceDescription_PlugIn* GetDescription() const { return description_; }
    BYTE* GetArea() const { return area_; }
    DWORD GetAreaSize() const { return areaSize_; }
    int GetLastCode() const { return lastCode_; }
    // Feature name -> its value, one row per name, ordered as names compare (byte by byte, as
    // a table keyed by std::string would be). A name views the description's text
    // (NUL-terminated), which lives as long as the bound description; the value objects are
    // owned by the store. The table is emptied whenever the description is bound anew.
    using FeatureValues = std::vector<std::pair<std::string_view, CFeatureOnDevmode*>>;
    const FeatureValues& GetFeatureValues() const { return values_; }
    const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& GetOldFeatureValues() const
    {
        return oldValues_;
    }

protected:
    // True when "FeatureDataCache_ID" holds `id` (what SetKnownCacheId gave, else read).
    bool IsCacheIdCurrent(HANDLE printer, DWORD id) const;
    static std::unique_ptr<CFeatureOnDevmode> MakeValueObject(CDeviceDescription_PlugIn* description,
                                                              const LayoutEntry& entry);
    // As ReadPrinterUserString and ReadPrinterUserBinary with printer_: the printer's per-user
    // key path is found once for the printer the store works with.
    bool ReadPrinterUserText(const std::u16string& subKey, const std::u16string& name, std::u16string& text);
    bool ReadPrinterUserBytes(const std::u16string& subKey, const std::u16string& name, std::vector<BYTE>& data);
    // The per-user key path of printer_ (GetPrinterUserKeyPath); null when it cannot be had.
    const std::u16string* PrinterUserKey();
    // Counts a write that the store tried and that failed; Save reports it.
    void NoteWriteFailure() { ++writeFailures_; }
    int WriteFailures() const { return writeFailures_; }
    void ClearWriteFailures() { writeFailures_ = 0; }
    // The document-properties file that may be read (empty when none), and the one to write to
    // (a new temporary file replaces a path this driver did not make; empty when none).
    std::u16string DocPropFileForRead();
    std::u16string DocPropFileForWrite();

    int lastCode_ = kStoreNothing;
    // Looked up by the names callers hold, without a copy of each name.
    FeatureValues values_;
    std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>> oldValues_;
    HANDLE printer_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    int sourceMarker_ = 3;
    // Set when the last read answered the description's default: a default is clear text, not
    // the scrambled form in which a secret is kept.
    bool readDefault_ = false;
    DWORD areaSize_ = 0;
    BYTE* area_ = nullptr;
    DWORD oldDataSize_ = 65536;
    DWORD dataSize_ = 65536;
    // Name and text; a store holds a few, looked up at every value read.
    std::vector<std::pair<std::u16string, std::u16string>> properties_;
    int operationKind_ = 10;

    // True when the value's slot lies wholly within the first `areaSize` bytes of an area.
    static bool SlotFits(const CFeatureOnDevmode& value, DWORD areaSize);
    // A value whose slot reaches past the first `areaSize` bytes of `area`, read as if zero
    // bytes followed them; nothing beyond them is touched.
    static HRESULT ReadMissingSlot(CFeatureOnDevmode& value, const BYTE* area, DWORD areaSize, std::string& text);

private:
    // The row of `name` in values_, or values_.size().
    size_t FindRow(std::string_view name) const;
    size_t FindRow(const CNameProbe& name) const;
    bool HoldsNameAt(const CNameProbe& name);
    // Orders values_ (and nameKeys_) by name again after rows were added to a filled table.
    void SortFeatureValues();
    // Makes keyIndex_ anew for the rows of nameKeys_.
    void BuildKeyIndex();
    void ClearFeatureValues();

    // The value LoadFeatureValue is loading, with the name it was asked by: its default, if
    // the load comes to it, is that value's own.
    struct LoadingValue {
        const char* name = nullptr;
        CFeatureOnDevmode* value = nullptr;
    };
    CFeatureOnDevmode* LoadingValueNamed(const std::u16string& name) const;

    LoadingValue loading_;
    // The per-user key path of userKeyPrinter_, when found.
    HANDLE userKeyPrinter_ = nullptr;
    bool userKeyKnown_ = false;
    std::u16string userKeyPath_;
    int writeFailures_ = 0;
    bool knownCacheId_ = false;
    bool knownCacheIdCurrent_ = false;
    HANDLE knownCacheIdPrinter_ = nullptr;
    DWORD knownCacheIdValue_ = 0;
    // The first sixteen bytes of each row's name as two big-endian numbers (zero-padded), in
    // the rows' order: a search compares these and reads a name only where they are equal.
    std::vector<NameKeyValue> nameKeys_;
    // The first row of each distinct key of nameKeys_, plus one, by a hash of the key (open
    // addressing, a power of two of slots, 0 for an empty slot).
    std::vector<uint32_t> keyIndex_;
    unsigned indexShift_ = 64;
    // What HoldsName found last: the text it was asked by and its row.
    const char* heldName_ = nullptr;
    size_t heldRow_ = 0;
    // The memory of the value objects of values_, made together when the layout is bound.
    std::vector<std::unique_ptr<unsigned char[]>> valueBlocks_;
};

// Sorts DEVMODE-store entries by the text of their "*DMOrder:" lines, byte by byte as unsigned
// characters ("10" before "9"); an entry without the line sorts as the empty text.
bool CompareLayoutEntriesByDMOrder(CDeviceDescription_PlugIn* description, const LayoutEntry& a,
                                   const LayoutEntry& b);

}  // namespace Kwpf
