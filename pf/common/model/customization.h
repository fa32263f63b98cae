// What an administrator's customised build of the driver fixes or pre-selects: whether the
// driver is such a build, and per feature whether its default is the administrator's and
// whether users may change it. Answered over the device model manager (configuration side) or
// over the light settings access (print time, rendering side).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

class IDeviceModelMgr;
class CDMLiteAccess;

// Bits of a feature's customisation state, as the words of its "*CustomizeFlag:" line set them.
enum CustomizeFlags : WORD {
    kCustomizeFlagNone = 1,     // "None": not customised
    kCustomizeFlagDefault = 2,  // the default is the administrator's ("DefaultOption", "NotChange")
    kCustomizeFlagLocked = 4,   // users may not change the value ("NotChange")
};

class CCustomizeState {
public:
    CCustomizeState() = default;
    virtual ~CCustomizeState() = default;

    WORD flags = 0;
};

// Applies one "*CustomizeFlag:" word; any word other than the three leaves the state as it is.
void ParseCustomizeFlag(CCustomizeState& state, const std::string& word);

// The customisation questions about one feature, over exactly one of the two sources.
class CCustomizeInfo {
public:
    explicit CCustomizeInfo(IDeviceModelMgr* manager) : manager_(manager) {}
    explicit CCustomizeInfo(CDMLiteAccess* light) : light_(light) {}
    CCustomizeInfo(const CCustomizeInfo&) = delete;
    CCustomizeInfo& operator=(const CCustomizeInfo&) = delete;
    virtual ~CCustomizeInfo() = default;

    // "DefaultOption" is asked of the light access as the description line "*DefaultOption:".
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, std::vector<std::string>& values);
    // False (state unchanged) when "*CustomizeFlag:" cannot be read.
    bool GetCustomizeState(const char* feature, CCustomizeState& state);
    bool IsLocked(const char* feature);
    bool HasCustomizedDefault(const char* feature);
    bool GetCustomizedDefault(const char* feature, std::string& option);
    bool IsLockedTo(const char* feature, const char* option);
    // The option is the customised default and also the current setting (needs the manager).
    bool IsCustomizedDefaultValue(const char* feature, const char* option);

private:
    IDeviceModelMgr* manager_ = nullptr;
    CDMLiteAccess* light_ = nullptr;
};

// Whether the printer's driver is a customised build. Over a manager or the light access the
// description decides ("*PDCTID:" not empty: 1; "*CustomizedDriver:" "True": 2); over the
// printer alone the mark stored in printer data ("CustomizedDriver") does.
class CDriverCustomizeInfo {
public:
    CDriverCustomizeInfo(IDeviceModelMgr* manager, CDMLiteAccess* light, HANDLE printer)
        : manager_(manager), light_(light), printer_(printer) {}
    CDriverCustomizeInfo(const CDriverCustomizeInfo&) = delete;
    CDriverCustomizeInfo& operator=(const CDriverCustomizeInfo&) = delete;
    virtual ~CDriverCustomizeInfo() = default;

    // `detected` (may be null) tells whether the answer could be found at all.
    bool IsCustomizedDriver(bool* detected);
    // Stores the answer as the DWORD printer-data value "CustomizedDriver".
    bool SaveCustomizedFlag();
    bool Detect();
    HRESULT GetDescriptionValue(const char* keyword, std::string& value);

    int GetMark() const { return mark_; }

private:
    IDeviceModelMgr* manager_;
    CDMLiteAccess* light_;
    HANDLE printer_;
    bool detected_ = false;
    int mark_ = 0;
};

}  // namespace Kwpf
