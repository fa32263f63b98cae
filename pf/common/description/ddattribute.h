// A view of one entry of the loaded description, as the plug-in device model hands it to the
// attribute queries, and the functions around the feature-data cache in printer data.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "description/description.h"

namespace Kwpf {

class CResourceHandler;

class CDDAttribute {
public:
    CDDAttribute() = default;
    CDDAttribute(const CDDAttribute&) = delete;
    CDDAttribute& operator=(const CDDAttribute&) = delete;

    virtual ~CDDAttribute();
    // Binds the given view to the first child with the keyword; returns the FindChild result.
    virtual HRESULT GetChild(const char* keyword, CDDAttribute& child);
    // The value of the first child with the keyword.
    virtual HRESULT GetValue(const char* keyword, std::string& value);
    // The resource strings that the children's values refer to ("RESDLL.<option>.<id>"), as
    // UTF-8; values without such a reference and strings that do not load add nothing.
    virtual HRESULT GetValues(const char* keyword, std::vector<std::string>& values);
    virtual HRESULT GetValuesW(const char* keyword, std::vector<std::u16string>& values);

    // Binds the view and makes its resource handler over the description's base folder.
    void Init(CDeviceDescription_PlugIn* description, const DXDNODE* node);

    const DXDNODE& GetNode() const { return node_; }

private:
    CDeviceDescription_PlugIn* description_ = nullptr;
    DXDNODE node_;
    CResourceHandler* resources_ = nullptr;
};

// A reference "RESDLL.<option>.<decimal id>" anywhere in the value: the "*Name:" of that option
// of the top-level feature "RESDLL" (the library list, empty when the option has none) and the
// number. False when the value holds no such reference or the feature or option is missing.
bool ParseResDllReference(CDeviceDescription_PlugIn* description, const std::string& value,
                          std::u16string& dllList, UINT& stringId);

// Printer data "FeatureDataCache_ID" and the values that are valid while it holds the
// identifier the reader expects.
bool IsFeatureDataCacheIdCurrent(HANDLE printer, DWORD id);
// The value in a new buffer when the identifier is current and a name is given, else null.
std::unique_ptr<BYTE[]> GetPrinterDataIfCacheCurrent(HANDLE printer, const std::u16string& name, DWORD& size,
                                                     DWORD id);
bool IsFeatureDataCacheIdConfirmed(HANDLE printer);
// Writes the 8-byte header {0, 1, 8, 0} and the data as one binary value under
// "PrinterDriverData".
bool WriteFeatureDataCacheValue(HANDLE printer, const std::u16string& name, const void* data, DWORD length);

}  // namespace Kwpf
