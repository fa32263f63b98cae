// The features whose values or defaults do not come straight from the description: read from
// the running system, computed from other settings, taken from the pre-configuration file, the
// user's locale or the per-user registry, or kept in step with a feature of the core driver.
// Each class overrides a few operations of the plain feature objects; the manager makes them by
// feature name and everything else sees them only through the manager.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "model/feature.h"

namespace Kwpf {

class CResourceHandler;

// ---- System features: the platform, the processor and the plug-in kind ----------------------

// Base of the system features: no attribute, entry, raw value or setting; feature type 0, input
// type 11. The current option is that of GetOptionFromDevmodeImpl without a DEVMODE (which a
// system feature never reads anyway).
class CFeature_System : public CFeature {
public:
    CFeature_System(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name);

    HRESULT GetFeatureEntry(PCSTR keyword, CDDAttribute& view) override;                         // 9
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                          // 10
    HRESULT GetOptionEntry(PCSTR option, PCSTR keyword, CDDAttribute& view) override;            // 11
    DWORD GetFeatureType() override;                                                             // 12
    DWORD GetInputType() override;                                                               // 13
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    HRESULT GetOptionValueImpl(BYTE* buffer, DWORD* size) override;                              // 16
    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override = 0;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                 // 19
    HRESULT ApplyOptionUpdateImpl(const BYTE* data, DWORD size) override;                        // 20
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                 // 21
};

// "OSType": "Windows2000", "WindowsXP", "Windows2003" (versions 5.0 to 5.2), "WindowsVista"
// (every 6.x); any other version has no option.
class CFeature_OSType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT LoadOptionList(PCSTR** options, DWORD* count, DWORD listFlags) override;             // 24
};

// "CPUType": "Intelx86" or "AMD64" from the native processor architecture.
class CFeature_CPUType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT LoadOptionList(PCSTR** options, DWORD* count, DWORD listFlags) override;             // 24
};

// "PluginType": "UniDrv" over a Unidrv core, "PScript" otherwise; the list is not filtered.
class CFeature_PluginType : public CFeature_System {
public:
    using CFeature_System::CFeature_System;
    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;             // 1
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
};

// ---- Features kept in step with other settings ----------------------------------------------

// "InputBin", kept in step with the PostScript core's "InputSlot" through the options' keyword
// map (built even though the feature itself names no core feature). Over a Unidrv core nothing
// is kept in step.
class CFeature_InputBin : public CFeature_PlugIn {
public:
    CFeature_InputBin(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
                      bool needOptionUpdate);

    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                 // 19
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                 // 21

private:
    bool SyncsWithCore();
    // The InputBin option for an InputSlot option: the first mapped option in key order whose
    // core option is `slot` and which the tray macro does not exclude; null when none.
    PCSTR FindOptionForSlot(const std::string& slot);
};

// "DefaultSource": "FormSource" while the DEVMODE's default source is DMBIN_FORMSOURCE.
class CFeature_DefaultSource : public CFeature_PlugIn {
public:
    CFeature_DefaultSource(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                           const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18

private:
    char formSource_[16];
};

// "wmLogfont": the watermark font, stored as the hex text of a LOGFONTW. A value of only "0"
// characters (or an all-zero record) means no font and stands for the default font, made from
// the character set (string 21090) and face name (string 50109) of the resource libraries.
class CFeature_LogFont : public CFeature_PlugIn {
public:
    static constexpr DWORD kRecordSize = 92;

    CFeature_LogFont(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
                     bool needOptionUpdate);
    ~CFeature_LogFont() override;

    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    HRESULT GetOptionValueImpl(BYTE* buffer, DWORD* size) override;                              // 16
    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                 // 19
    HRESULT ApplyOptionUpdateImpl(const BYTE* data, DWORD size) override;                        // 20
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                 // 21

    // Builds the default record and its text once.
    void BuildDefault();
    const LOGFONTW& GetDefaultRecord() const { return defaultRecord_; }
    const std::string& GetDefaultText() const { return defaultText_; }

private:
    BYTE built_ = 0;
    DWORD recordSize_ = kRecordSize;
    LOGFONTW defaultRecord_;
    std::string defaultText_;
    std::unique_ptr<CResourceHandler> resources_;
};

// "WarningDisplaying": whether a warning dialog is shown for this printer, kept per user in the
// shell's "DontShowMeThisDialogAgain" key under values named by the printer identifier.
class CFeature_WarningDisplaying : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;

    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                 // 19
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                 // 21

    static constexpr const char16_t* kKeyPath =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
};

// "FunctionSettings": the finishing summary, derived from the finishing features.
class CFeature_FunctionSettings : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetOptionImpl(PCSTR* option) override;  // 17
};

// "SpecifyZoomValue": the fit-to-paper zoom while "ApplicationZoom" is "Off".
class CFeature_SpecifyZoomValue : public CFeature_PlugIn {
public:
    CFeature_SpecifyZoomValue(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                              const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18

private:
    // S_OK with the computed zoom, S_FALSE when the plug-in value answers, E_FAIL when a paper
    // size cannot be read.
    HRESULT ComputeZoom(PCSTR* option);
    char zoomText_[16];
};

// "IndependentScaling": "Off" unless the pre-configuration file shows the item.
class CFeature_IndependentScaling : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18

private:
    bool IsShown();
};

// "MarginShiftPosition": reading and setting bypass the customisation lock.
class CFeature_MarginShiftPosition : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetOption(PCSTR* option) override;                // 3
    HRESULT SetOption(PCSTR option, DWORD* result) override;  // 7
};

// ---- Features with a computed default -------------------------------------------------------
// Each answers the attribute "DefaultOption" itself, computed at the first request and then
// served from its cache; every other attribute comes from the description.

// "FormFolder": the default folder of form files.
class CFeature_FormFolder : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    std::string cachedDefault_;
};

// "Units", "PerfectBindingUnits": millimetres or inches after the user's measurement system.
class CFeature_Units : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    std::string cachedDefault_;
};

// "RegionalPaperSetting": the pre-configured default, else the user's country's.
class CFeature_RegionalPaperSetting : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    std::string cachedDefault_;
};

// "SwitchPaperSize": the pre-configured default, else the user's country's.
class CFeature_SwitchPaperSize : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    std::string cachedDefault_;
};

// "TTOption" (and "TrueTypeFont" over a Unidrv core): on a PCL printer the pre-configured
// default, else the one of the user's country; otherwise the description's.
class CFeature_TrueTypeFont : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    virtual std::string GetLocaleDefaultOption();                                                // 33

private:
    std::string cachedDefault_;
};

// "SpecialPagesSummary": the default is a zeroed block of the size the "*DataType:" names.
class CFeature_SpecialPageSummary : public CFeature_PlugIn {
public:
    static constexpr DWORD kDefaultBlockSize = 8283;

    CFeature_SpecialPageSummary(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

    DWORD GetBlockSize() const { return blockSize_; }

private:
    DWORD blockSize_ = kDefaultBlockSize;
    std::vector<BYTE> block_;
};

// "AccountingSystem": "Standard" unless the maker's feature set has the accounting component.
class CFeature_AccountingSystem : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    const char* standard_ = "Standard";
};

// "wmPreviewInColor": "Off" for monochrome output, "On" otherwise; computed at every request.
class CFeature_PreviewInColor : public CFeature_PlugIn {
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
};

// ---- Regional paper defaults ----------------------------------------------------------------

struct RegionalPaperDefaults {
    unsigned country;
    const char* regionalPaperSetting;
    const char* switchPaperSize;
};

// The row of the user's country (GetLocaleInfoW, LOCALE_ICOUNTRY); null for a country without
// one or when the country cannot be read.
const RegionalPaperDefaults* GetRegionalPaperDefaults();
// The row of a given country code; null when the table has none.
const RegionalPaperDefaults* FindRegionalPaperDefaults(unsigned country);

}  // namespace Kwpf
