// The factory's rows of the edit, number, choice, list, icon, slider and time families.
#include "controls/ctltables.h"

#include <cstring>
#include <vector>

#include "controls/ctlchoice.h"
#include "controls/ctledit.h"
#include "controls/ctlicon.h"
#include "controls/ctllist.h"
#include "controls/ctlnumber.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names) {
        if (name == candidate) return true;
    }
    return false;
}

bool StartsWith(const std::string& name, const char* prefix) { return name.compare(0, std::strlen(prefix), prefix) == 0; }

// The (decimals, scale, unit conversion) of a decimal spin box; false for another name.
bool DecimalBoxParameters(const std::string& name, int& decimals, int& scale, bool& convert) {
    convert = true;
    if (IsOneOf(name, {"SPN_D024_LeftRightShift", "SPN_D024_UpDownShift", "SPN_D034_CustomPageWidth",
                       "SPN_D034_CustomPageLength", "SPN_D040_CustomPageLength", "SPN_D040_CustomPageLength2nd",
                       "SPN_D040_CustomPageWidth", "SPN_D040_CustomPageWidth2nd"})) {
        decimals = 1;
        scale = 10;
        return true;
    }
    if (IsOneOf(name, {"SPN_D026_wmHorizontal", "SPN_D026_wmVertical", "SPN_D028_MarginShiftSide1",
                       "SPN_D028_MarginShiftSide2", "SPN_D061_CenterMarginWidth"})) {
        decimals = 0;
        scale = 10;
        return true;
    }
    if (IsOneOf(name, {"SPN_D061_CreepSize", "SPN_D078_CreepSize"})) {
        decimals = 2;
        scale = 100;
        return true;
    }
    if (IsOneOf(name, {"SPN_D074_ScaleVertical", "SPN_D074_ScaleHorizontal"})) {
        decimals = 2;
        scale = 100;
        convert = false;
        return true;
    }
    return false;
}

}  // namespace

CCtrlBase* CreateFieldDialogControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, HWND dialog,
                                    const std::string& dialogName) {
    if (IsOneOf(name, {"EDT_D001_AccountID", "EDT_D001_DomainID"})) return new CEditBoxSBCS(uiInfo, dataMgr, dialog, name);
    if (IsOneOf(name, {"RBN_D028_Units", "RBN_D026_wmUnits", "RBN_D034_CustomPageUnits", "RBN_D040_CustomPageUnits",
                       "RBN_D040_CustomPageUnits2nd", "RBN_D052_CustomFormUnits", "RBN_D059_Units", "RBN_D014_Units",
                       "RBN_D061_Units", "RBN_D071_Units", "RBN_C008_Units"})) {
        return new CRadioButtons_Units(uiInfo, dataMgr, dialog, name, 3);
    }
    int decimals = 0;
    int scale = 1;
    bool convert = true;
    if (DecimalBoxParameters(name, decimals, scale, convert)) {
        return new CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, decimals, scale, convert);
    }
    if (IsOneOf(name, {"TXT_D028_MarginShiftSide1_Units", "TXT_D028_MarginShiftSide2_Units",
                       "TXT_D034_UNITCUSTOMPAGELENGTH", "TXT_D034_UNITCUSTOMPAGEWIDTH", "TXT_D040_CustomPageLength_Unit",
                       "TXT_D040_CustomPageLength_Unit2nd", "TXT_D040_CustomPageWidth_Unit",
                       "TXT_D040_CustomPageWidth_Unit2nd", "TXT_D052_UNITCUSTOMFORMLENGTH",
                       "TXT_D052_UNITCUSTOMFORMWIDTH", "TXT_D059_UnitTrimWidth", "TXT_D014_UnitTrimWidth",
                       "TXT_D061_CenterMarginsUnit", "TXT_D061_UnitTrimWidth"}) ||
        StartsWith(name, "TXT_D071_UnitMargins_")) {
        return new CStaticText_Units(uiInfo, dataMgr, dialog, name, dialogName, 0);
    }
    if (IsOneOf(name, {"TXT_T001_AccountingInfo", "TXT_T001_BiDiSetupInfo", "TXT_T001_InstallableOptionsInfo"})) {
        return new CStaticText_Info(uiInfo, dataMgr, dialog, name, dialogName, 0);
    }
    if (IsOneOf(name, {"CLI_T013_COLORMODE", "CLI_T016_COLORMODE"})) {
        return new CClickIconCtrl(uiInfo, dataMgr, dialog, name, 8, 8);
    }
    return nullptr;
}

CCtrlBase* CreateFieldControlByType(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, DWORD layoutType, const std::string& name,
                                    HWND dialog, const std::string& dialogName) {
    switch (layoutType) {
    case 5: return new CStaticText(uiInfo, dataMgr, dialog, name, dialogName, 0);
    case 6: return new CStaticTextWithGroup(uiInfo, dataMgr, dialog, name, dialogName, 0);
    case 7: return new CStaticTextTitle(uiInfo, dataMgr, dialog, name, dialogName);
    case 8: return new CStaticTextDescription(uiInfo, dataMgr, dialog, name, dialogName, 0);
    case 11: return new CListBox(uiInfo, dataMgr, dialog, name);
    case 12: {
        std::string feature;
        std::vector<std::string> inputType;
        if (!ReadLayout([&] { return dataMgr->GetFeature(name, feature); }) ||
            dataMgr->GetFeatureAttributeList(feature, "*InputType:", inputType) != S_OK || inputType.empty()) {
            return nullptr;
        }
        if (inputType[0] == "Text") return new CEditBox(uiInfo, dataMgr, dialog, name);
        if (inputType[0] == "Integer") return new CEditBox_Value(uiInfo, dataMgr, dialog, name, 1);
        return nullptr;
    }
    case 15: return new CRadioButtons(uiInfo, dataMgr, dialog, name, 3);
    case 16: return new CRadioButtons_withGroupBox(uiInfo, dataMgr, dialog, name);
    case 18: return new CCheckBox(uiInfo, dataMgr, dialog, name);
    case 19: return new CSpinEditBox(uiInfo, dataMgr, dialog, name);
    case 22: return new CIconCtrl(uiInfo, dataMgr, dialog, name);
    case 23: return new CClickIconCtrl(uiInfo, dataMgr, dialog, name, 8, 8);
    case 24: return new CTimeCtrl(uiInfo, dataMgr, dialog, name);
    case 25: return new CSliderCtrl(uiInfo, dataMgr, dialog, name, 1);
    case 29: return new CTreeView(uiInfo, dataMgr, dialog, name);
    case 32: return new CStaticControl(uiInfo, dataMgr, dialog, name);
    default: return nullptr;
    }
}

}  // namespace Kwpf
