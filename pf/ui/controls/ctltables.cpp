// The generic classes of the edit, number, choice, list, icon, slider and time keywords.
#include "controls/ctltables.h"

#include <vector>

#include "controls/ctlchoice.h"
#include "controls/ctledit.h"
#include "controls/ctlicon.h"
#include "controls/ctllist.h"
#include "controls/ctlnumber.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

// Turns a numeric layout type into a new control object, each built from the same uiInfo, dataMgr,
// dialog and name. Type 12 alone needs a lookup: it reads the feature behind the name and picks
// the class from that feature's input type. A null result sends CCtrCreator::CreateControlByType
// on to its own switch, so a type that yields a control here never reaches that one.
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
        // The attribute list is asked for only once the feature name has been read, and the empty
        // test must stay ahead of inputType[0]. The first entry alone decides, by exact spelling:
        // a list starting with "Integer" gives a CEditBox_Value even if "Text" follows.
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
