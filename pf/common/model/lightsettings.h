// Reading and setting a few feature values without building the device model: straight from
// the compiled description, the DEVMODE at hand (its private and public parts), printer data
// and, when one is given, the core driver's option interface. Used where a whole model would be
// too slow or cannot be made (DEVMODE conversion and merge, print-time side jobs).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "description/description.h"

namespace Kwpf {

class CDMLiteAccess {
public:
    // Where one plug-in feature's value lives.
    struct FeatureRecord {
        std::string dmOrder;  // "*DMOrder:" text; empty when the record came from a layout cache
        std::string name;
        DXDNODE node;
        DWORD size = 0;    // bytes
        DWORD offset = 0;  // in the private part's data area
    };

    // The size of the private part is taken from its own size field.
    static constexpr DWORD kPartSizeFromHeader = 0xFFFFFFFF;

    // Nothing is read until LoadFeatureTables. `privateSize` bounds every access to the private
    // part (the bytes of the caller's buffer that belong to it).
    CDMLiteAccess(HANDLE printer, CDeviceDescription_PlugIn* description, DEVMODEW* devmode, void* privatePart,
                  IPrintCoreHelper* core, DWORD privateSize = kPartSizeFromHeader);
    CDMLiteAccess(const CDMLiteAccess&) = delete;
    CDMLiteAccess& operator=(const CDMLiteAccess&) = delete;

    virtual ~CDMLiteAccess();
    virtual bool LoadFeatureTables(bool perUserDeviceCaches);
    virtual HRESULT GetOptionInt(const char* feature, int32_t* value);
    virtual HRESULT GetOption(const char* feature, std::string& option);
    virtual HRESULT SetOptionInt(const char* feature, int32_t value);
    // S_FALSE when the administrator fixed the feature to another value.
    virtual HRESULT SetOption(const char* feature, const char* text);
    virtual HRESULT GetOptionList(const char* feature, std::vector<std::string>& options);
    virtual HRESULT GetFeatureAttribute(const char* feature, const char* keyword, std::vector<std::string>& values);
    virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* keyword,
                                       std::vector<std::string>& values);
    virtual HRESULT GetGlobalAttribute(const char* keyword, std::string& value);
    virtual DEVMODEW* GetDevmode();
    virtual bool IsCustomizedDriver();
    virtual HRESULT GetFeatureAttributeLine(const char* feature, const char* keyword,
                                            std::vector<std::string>& values);

    // Points the object at another DEVMODE; the record lists stay.
    void SetDevmode(DEVMODEW* devmode, void* privatePart, DWORD privateSize = kPartSizeFromHeader);
    void SetCoreHelper(IPrintCoreHelper* core) { core_ = core; }
    HANDLE GetPrinter() const { return printer_; }
    CDeviceDescription_PlugIn* GetDescription() const { return description_; }
    void* GetPrivatePart() const { return privatePart_; }
    IPrintCoreHelper* GetCoreHelper() const { return core_; }

    const std::vector<FeatureRecord>& GetDevmodeRecords() const { return devmodeRecords_; }
    const std::vector<FeatureRecord>& GetPrinterDataRecords() const { return printerDataRecords_; }
    const std::vector<FeatureRecord>& GetPublicRecords() const { return publicRecords_; }

    // Bytes of a value of that "*DataType:" ("STR(32)" 64, "WORD" 2, an unknown type 0).
    static DWORD DataTypeSize(const std::string& type);

protected:
    bool ReadFeatureCache(const char16_t* valueName, std::vector<FeatureRecord>& records);
    bool MakeFeatureRecord(const DXDNODE& node, FeatureRecord& record);
    HRESULT GetLineValue(const DXDNODE* node, const char* keyword, std::string* value);
    HRESULT GetLockedDefault(const char* feature, std::string& option, bool& locked);
    bool CanChangeOption(const char* feature, const std::string& text);
    HRESULT GetPrinterDataOption(const char* feature, std::string& option);
    HRESULT GetCoreOption(const char* feature, std::string& option);
    HRESULT SetCoreOption(const char* feature, const char* text);
    HRESULT GetPublicOption(const char* feature, std::string& option);
    HRESULT SetPublicOption(const char* feature, const char* text);

private:
    // ReadFeatureCache with the cache identifier's check done by the caller, once for all the
    // caches it reads.
    bool ReadCurrentFeatureCache(const char16_t* valueName, std::vector<FeatureRecord>& records, bool cacheCurrent);
    bool FindFeatureNode(const char* feature, DXDNODE& node);
    bool FindOptionNode(const DXDNODE& feature, const char* option, DXDNODE& node);
    const FeatureRecord* FindRecord(const std::vector<FeatureRecord>& records, const char* feature) const;
    bool HasAnyRecord(const char* feature) const;
    const char* CoreKeywordMapName() const;
    // The value's bytes inside the private part, or null when they do not lie inside it.
    BYTE* ValueBytes(const FeatureRecord& record);
    DWORD PrivatePartSize() const;
    DWORD DevmodeSize() const;

    CDeviceDescription_PlugIn* description_;
    HANDLE printer_;
    DEVMODEW* devmode_;
    void* privatePart_;
    DWORD privateSize_;
    IPrintCoreHelper* core_;
    std::vector<FeatureRecord> devmodeRecords_;
    std::vector<FeatureRecord> printerDataRecords_;
    std::vector<FeatureRecord> publicRecords_;
    bool customized_ = false;
    bool customizedKnown_ = false;
    // The description's features that can have a record, read once: the description of the
    // object does not change, and every merge loads the tables again. A feature's record is made
    // at the first build that takes it: while the layout caches are usable a build takes only the
    // public features.
    struct DescribedFeature {
        enum Kind { Public, DevmodeMust, PrinterData, ExternalPrinterData } kind = Public;
        DXDNODE node;
        bool detailsKnown = false;
        bool made = false;       // the record could be made (the feature has a name)
        bool hasOption = false;  // a "*DefaultOption:" or an option
        FeatureRecord record;
    };
    std::vector<DescribedFeature>& DescribedFeatures();
    // Makes the feature's record and reads whether it has an option, once; false when it has no
    // record.
    bool MakeDescribedDetails(DescribedFeature& feature);
    std::vector<DescribedFeature> described_;
    bool describedKnown_ = false;

    // The tables are a function of what the layout caches hold and of the identifier's check:
    // what the last build saw, so that a merge over unchanged caches keeps the tables it has.
    struct CacheBytes {
        bool read = false;
        std::string bytes;
        bool operator==(const CacheBytes& other) const { return read == other.read && bytes == other.bytes; }
    };
    struct TableInputs {
        bool perUser = false;
        bool current = false;
        CacheBytes caches[4];
        bool operator==(const TableInputs& other) const;
    };
    void ReadCacheBytes(const char16_t* valueName, bool cacheCurrent, CacheBytes& cache);
    // The records of a layout cache's bytes; false when they are no usable cache.
    bool ParseFeatureCache(const CacheBytes& cache, std::vector<FeatureRecord>& records);
    TableInputs built_;
    bool tablesBuilt_ = false;
};

}  // namespace Kwpf
