// Derived facts that several subsystems take from the current settings: the device's code page,
// tray numbers, booklet sheet sizes, the device codes of staple, punch and fold positions, the
// outside-interface paper codes, a few switches, the mailbox-bin rule, application names in
// document names and which DeviceCapabilities indices the plug-in answers. The rules keep no
// state; every call reads the settings afresh. A read that fails counts as an empty value.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "description/description.h"

namespace Kwpf {

class IDeviceModelMgr;
class IDataMgr;

// The code page for texts sent to the device: the "*CodePage:" of the current "pfsst_FeatureSet"
// option, else the ANSI code page. Any model with GetOptionString and GetOptionAttributeList.
template <class Model>
UINT GetDeviceCodePage(Model* model) {
    if (model) {
        std::string featureSet;
        std::vector<std::string> codePage;
        if (SUCCEEDED(model->GetOptionString("pfsst_FeatureSet", featureSet)) &&
            SUCCEEDED(model->GetOptionAttributeList("pfsst_FeatureSet", featureSet, "*CodePage:", codePage)) &&
            !codePage.empty()) {
            return static_cast<UINT>(std::atoi(codePage.front().c_str()));
        }
    }
    return GetACP();
}

// Whether PJL texts go out as UTF-8 ("pfsst_PJLUTF8" is "On"); false without a model.
template <class Model>
bool IsPjlUtf8EnabledForModel(Model* model) {
    std::string value;
    return model && SUCCEEDED(model->GetOptionString("pfsst_PJLUTF8", value)) && value == "On";
}

// ---- Rules read through the data manager (any with GetOptionString / SetOptionString) ----

// Tray index to tray number for the tray composition.
template <class DataMgr>
unsigned AdjustTrayNumberForComposition(DataMgr* data, unsigned trayIndex) {
    std::string composition;
    if (!data || FAILED(data->GetOptionString("TrayComposition", composition))) {
        return trayIndex;
    }
    if (trayIndex == 0) {
        return 1;
    }
    if (trayIndex >= 5) {
        return trayIndex + 1;
    }
    if (trayIndex >= 3 && composition == "4TrayHC") {
        return trayIndex + 2;
    }
    return trayIndex;
}

template <class DataMgr>
bool IsPjlUtf8Enabled(DataMgr* data) {
    std::string value;
    return data && SUCCEEDED(data->GetOptionString("pfsst_PJLUTF8", value)) && value == "On";
}

template <class DataMgr>
bool SettingEquals(DataMgr* data, const std::string& feature, const std::string& option) {
    std::string value;
    return data && SUCCEEDED(data->GetOptionString(feature, value)) && value == option;
}

// The feature that carries the bidirectional communication switch; E_FAIL (name unchanged) for
// a feature set without one.
template <class DataMgr>
HRESULT GetBidiFeatureName(DataMgr* data, std::string& feature) {
    std::string set;
    if (!data || FAILED(data->GetOptionString("pfsst_FeatureSet", set))) {
        return E_FAIL;
    }
    if (set == "KW" || set == "OLT") {
        feature = "GetTrayInfomation";
        return S_OK;
    }
    if (set == "RV") {
        feature = "BiDirectionalCommunication";
        return S_OK;
    }
    return E_FAIL;
}

// ---- Rules read through the device model manager ----

// Sets each (feature, option) pair of a buffer of NUL-terminated texts; stops at an empty
// feature name or where the next pair would start at or after `byteCount`.
void ApplyNameValuePairsA(IDeviceModelMgr* model, DWORD byteCount, const char* buffer);

// A missing manager or a failed read counts as an A3 device.
bool IsA3Device(IDeviceModelMgr* model);
bool IsBookletPaperPair(IDeviceModelMgr* model, const std::string& paperSize, const std::string& outputPaperSize);
bool GetBookletPaperSize(IDeviceModelMgr* model, const std::string& paperSize, const std::string& outputPaperSize,
                         std::string& sheetSize);
bool GetBookletSignaturePaperSize(IDeviceModelMgr* model, const std::string& paperSize,
                                  const std::string& outputPaperSize, std::string& sheetSize);
// "Portrait" or "Landscape": the sheet turns for the N-up layouts that rotate the page.
std::string GetSheetOrientation(IDeviceModelMgr* model);
// The page orientation in the plug-in's own spelling, "Portrait" or "Landscape": over the Unidrv
// core the setting holds the GPD's options "PORTRAIT", "LANDSCAPE_CC90" and "LANDSCAPE_CC270".
// Any other value is kept as it is.
std::string PluginOrientation(const std::string& value);

// Device codes: staple 0-15, punch 0-5, fold 0-6.
uint16_t GetStaplePositionCode(IDeviceModelMgr* model);
uint16_t GetPunchPositionCode(IDeviceModelMgr* model);
uint16_t GetFoldCode(IDeviceModelMgr* model);

// Paper sizes by number for the outside-program settings interface.
std::string PaperSizeToDdmCode(IDeviceModelMgr* model, const std::string& option);
std::string DdmCodeToPaperSize(IDeviceModelMgr* model, const std::string& code);

bool HasWatermarkName(IDeviceModelMgr* model);
bool IsHeaderFooterEnabled(IDeviceModelMgr* model);
bool IsCenterTrayDefaultOutputBin(IDeviceModelMgr* model);
bool IsWarningDisplayOn(IDeviceModelMgr* model);

// Model family: "*ModelID:" with its low 4 bits cleared; 0 when the keyword is missing.
uint16_t GetModelFamilyID(CDeviceDescription_PlugIn* description);
bool IsSpecialDdmModelFamily(uint32_t familyId);

// Moves output to the chosen mailbox bin when the system picks the bin; true when both settings
// were taken.
bool ApplyMailboxBinSelection(IDeviceModelMgr* model, std::string choice);

// The application prefixes ("*Description:" of the options of "ExePrefixInfo") appended to
// `prefixes`; the list stays as it was when the options cannot be listed.
void GetExePrefixList(IDeviceModelMgr* model, std::list<std::u16string>& prefixes);
// Removes the first listed prefix that the name begins with, when "RemoveAppNamefromDocName" is
// "On".
void RemoveAppNameFromDocName(IDeviceModelMgr* model, std::u16string& documentName);

// The current option's "PaperDimension" in tenths of a millimetre, the smaller first.
bool GetPaperDimensionSorted(IDeviceModelMgr* model, const std::string& feature, int sorted[2]);
// "OFF", "FACE" or "FULLBLEED" for a compared size against a reference size; false (empty text)
// otherwise.
bool GetFullBleedMode(const int reference[2], const int compared[2], std::string& mode);

// ---- Rules read through the data manager's constraint and layout services ----

// Whether setting the feature to the option keeps every administrator's lock of a customised
// driver: the feature itself, the settings that would refuse the change and the settings the
// change would bring about. Always true for a driver that is not customised.
bool IsChangeAllowedByCustomization(IDataMgr* data, const std::string& feature, const std::string& option);
// Whether the rules mark the option (action kind MARKED) now.
bool IsOptionMarked(IDataMgr* data, std::string feature, std::string option);
bool IsCurrentOptionMarked(IDataMgr* data, const std::string& feature);
// Whether the feature's current option is one of its listed options.
bool IsCurrentOptionListed(IDataMgr* data, const std::string& feature);
// Sets every feature bound below the layout item to its "DefaultOption", depth first; always
// true.
bool ResetLayoutFeaturesToDefault(IDataMgr* data, const std::string& item);

// Whether the plug-in answers that DeviceCapabilities index itself.
bool IsDeviceCapabilityHandled(uint16_t index, bool postScriptCore);

}  // namespace Kwpf
