/*
 * Reads attribute values and resource strings below one description entry, and checks and writes
 * the feature-data values kept in printer data. A CDDAttribute has to be bound by Init, directly
 * or through GetChild, before its queries give anything but E_FAIL. GetValues runs through
 * GetValuesW, which turns each child value into a library list and string number with
 * ParseResDllReference and loads the text through the view's own resource handler. The
 * printer-data functions compare a stored identifier with an expected one before a cached value is
 * used.
 */
#include "description/ddattribute.h"

#include <cstring>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "description/resourceaccess.h"

namespace Kwpf {

namespace {

const char16_t kFeatureDataCacheId[] = u"FeatureDataCache_ID";
const char16_t kFeatureDataCacheIdCheck[] = u"FeatureDataCache_ID_Check";

// The first 32-bit number of a printer-data value; false when the value is absent or shorter.
bool ReadFirstDword(HANDLE printer, const std::u16string& name, DWORD& value) {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = GetPrinterDataAlloc(printer, name, size);
    if (!data) {
        return false;
    }
    if (size < sizeof(DWORD)) {
        // A value too short to hold an identifier matches none.
        value = 0xFFFFFFFF;
        // A short value counts as read, so callers compare 0xFFFFFFFF with their identifier
        // instead of taking their branch for an absent value, which treats the identifier as 0.
        return true;
    }
    std::memcpy(&value, data.get(), sizeof(DWORD));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDDAttribute

CDDAttribute::~CDDAttribute() { delete resources_; }

void CDDAttribute::Init(CDeviceDescription_PlugIn* description, const DXDNODE* node) {
    description_ = description;
    // The node is copied, so the caller's handle may go away after the call; GetChild relies on
    // this when it passes a local one. The old resource handler is deleted first, which lets a
    // view be bound again.
    node_ = node ? *node : DXDNODE();
    delete resources_;
    resources_ = nullptr;
    if (description_) {
        resources_ = new CResourceHandler(description_->GetBaseFolder());
    }
}

HRESULT CDDAttribute::GetChild(const char* keyword, CDDAttribute& child) {
    if (!keyword || !description_) {
        return E_FAIL;
    }
    DXDNODE found;
    const HRESULT hr = description_->FindChild(&node_, &found, keyword, 0);
    if (hr == S_OK) {
        child.Init(description_, &found);
    }
    return hr;
}

HRESULT CDDAttribute::GetValue(const char* keyword, std::string& value) {
    if (!keyword || !description_) {
        return E_FAIL;
    }
    const char* text = nullptr;
    DWORD size = 0;
    const HRESULT hr = description_->GetChildValue(&node_, &text, &size, keyword, 0);
    // The caller's text changes only on S_OK; after a failure it keeps what it held.
    if (hr == S_OK) {
        value = text ? text : "";
    }
    return hr;
}

HRESULT CDDAttribute::GetValuesW(const char* keyword, std::vector<std::u16string>& values) {
    if (!keyword || !description_) {
        return E_FAIL;
    }
    const char** list = nullptr;
    DWORD count = 0;
    // The list is only read here and not freed. Entries that give no string are skipped without
    // changing the result, so success with no added text is possible.
    const HRESULT hr = description_->GetValueList(&node_, &list, &count, keyword, false);
    for (DWORD i = 0; SUCCEEDED(hr) && list && i < count && list[i]; ++i) {
        std::u16string dllList;
        UINT id = 0;
        if (!ParseResDllReference(description_, list[i], dllList, id) || !resources_) {
            continue;
        }
        std::u16string text;
        if (resources_->LoadString(dllList, id, text)) {
            values.push_back(text);
        }
    }
    return hr;
}

HRESULT CDDAttribute::GetValues(const char* keyword, std::vector<std::string>& values) {
    std::vector<std::u16string> wide;
    const HRESULT hr = GetValuesW(keyword, wide);
    for (const std::u16string& text : wide) {
        values.push_back(WStringToUtf8(text));
    }
    return hr;
}

bool ParseResDllReference(CDeviceDescription_PlugIn* description, const std::string& value,
                          std::u16string& dllList, UINT& stringId) {
    static const char kPrefix[] = "RESDLL.";
    const size_t start = value.find(kPrefix);
    if (start == std::string::npos || !description) {
        return false;
    }
    // For "RESDLL.Lib.120" the option starts at position 7, the next dot is at 10, and the parts
    // are "Lib" and "120". Text before the prefix is ignored, but everything after the second dot
    // belongs to the number.
    const size_t optionStart = start + sizeof(kPrefix) - 1;
    const size_t dot = value.find('.', optionStart);
    if (dot == std::string::npos) {
        return false;
    }
    const std::string option = value.substr(optionStart, dot - optionStart);
    const std::string number = value.substr(dot + 1);

    DXDNODE feature;
    if (description->FindChildByValue(nullptr, &feature, "*Feature:", "RESDLL") != S_OK) {
        return false;
    }
    DXDNODE optionNode;
    if (description->FindChildByValue(&feature, &optionNode, "*Option:", option.c_str()) != S_OK) {
        return false;
    }
    std::u16string list;
    const char* name = nullptr;
    DWORD size = 0;
    if (description->GetChildValue(&optionNode, &name, &size, "*Name:", 0) == S_OK && name) {
        list = Utf8ToWString(name);
    }
    uint32_t id = 0;
    // Only digits are accepted, so a sign, a blank or trailing text makes the whole reference
    // fail. The outputs are written after this last test and stay untouched on failure.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        !ParseUnsignedDecimalA(number.c_str(), &id)) {
        return false;
    }
    dllList = list;
    stringId = id;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Feature-data cache in printer data

bool IsFeatureDataCacheIdCurrent(HANDLE printer, DWORD id) {
    DWORD stored = 0;
    if (!ReadFirstDword(printer, kFeatureDataCacheId, stored)) {
        // An absent identifier stands for 0, so only a reader that expects 0 finds the cache
        // current.
        return id == 0;
    }
    return stored == id;
}

std::unique_ptr<BYTE[]> GetPrinterDataIfCacheCurrent(HANDLE printer, const std::u16string& name, DWORD& size,
                                                     DWORD id) {
    if (name.empty() || !IsFeatureDataCacheIdCurrent(printer, id)) {
        return nullptr;
    }
    return GetPrinterDataAlloc(printer, name, size);
}

bool IsFeatureDataCacheIdConfirmed(HANDLE printer) {
    DWORD id = 0;
    if (!ReadFirstDword(printer, kFeatureDataCacheId, id)) {
        id = 0;
    }
    DWORD check = 0;
    if (!ReadFirstDword(printer, kFeatureDataCacheIdCheck, check)) {
        // Without a check value, the identifier is confirmed only when it is 0 or absent too.
        return id == 0;
    }
    return id == check;
}

bool WriteFeatureDataCacheValue(HANDLE printer, const std::u16string& name, const void* data, DWORD length) {
    if (length > 0 && !data) {
        return false;
    }
    std::vector<BYTE> value;
    try {
        value.resize(static_cast<size_t>(length) + 8);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // {32-bit 0, 16-bit 1, 8-bit 8, 8-bit 0}
    value[4] = 1;
    // resize filled the buffer with zeros, so just the two header bytes that differ from 0 are
    // set. Three bytes of data give an 11-byte value that starts 00 00 00 00 01 00 08 00, with the
    // data from offset 8.
    value[6] = 8;
    if (length) {
        std::memcpy(value.data() + 8, data, length);
    }
    return SetPrinterDataBinaryRaw(printer, reinterpret_cast<LPCWSTR>(name.c_str()), value.data(),
                                   static_cast<DWORD>(value.size()));
}

}  // namespace Kwpf
