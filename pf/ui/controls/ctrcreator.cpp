// The control factory.
#include "controls/ctrcreator.h"

#include <vector>

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlcombo.h"
#include "controls/ctleditcombo.h"
#include "controls/ctltables.h"
#include "controls/ctrtables.h"
#include "controls/menu.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

enum LayoutType : DWORD {
    kStaticText = 5,
    kStaticTextWithGroup = 6,
    kStaticTextTitle = 7,
    kStaticTextDescription = 8,
    kComboBox = 9,
    kIconicComboBox = 10,
    kListBox = 11,
    kEditBox = 12,
    kEditComboBox = 13,
    kPushButton = 14,
    kRadioButtons = 15,
    kRadioButtonsWithGroup = 16,
    kCheckBox = 18,
    kSpinEditBox = 19,
    kBitmap = 20,
    kClickBitmap = 21,
    kIcon = 22,
    kClickIcon = 23,
    kDateTime = 24,
    kSlider = 25,
    kMenu = 26,
    kMenuItem = kLayoutMenuItem,
    kMenuSeparator = 28,
    kTree = 29,
    kStaticControl = 32,
};


// The families whose own classes are not part of the library yet show what every control
// shows, from the first refresh that their display runs when it initialises them: the feature's
// title with its keyword's suffix and its display state.
class CGenericCtrl : public CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;
    void OnInitDialog(CMsgInfo& msg) override { Refresh(msg); }
};

CCtrlBase* MakeGenericControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              int titleSuffixId) {
    return new CGenericCtrl(uiInfo, dataMgr, dialog, name, titleSuffixId);
}

}  // namespace

CCtrlBase* CCtrCreator::CreateControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                      void* attachedData) {
    if (CCtrlBase* control = CreateDialogControl(controlName, dialog, dialogName, attachedData)) return control;
    return CreateControlByType(controlName, dialog, dialogName);
}

CCtrlBase* CCtrCreator::CreateDialogControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                             void* attachedData) {
    // Names no table row makes fall back to the generic class of their keyword.
    return CreateTableControl({m_uiInfo, m_dataMgr, dialog, controlName, dialogName, attachedData});
}

CCtrlBase* CCtrCreator::CreateControlByType(const std::string& controlName, HWND dialog, const std::string& dialogName) {
    DWORD type = 0;
    if (!ReadLayout([&] {
            type = m_dataMgr->GetLayoutTypeID(controlName);
            return true;
        })) {
        return nullptr;
    }
    if (type == kEditBox) return CreateFieldControlByType(m_uiInfo, m_dataMgr, type, controlName, dialog, dialogName);
    if (CCtrlBase* control = CreateFieldControlByType(m_uiInfo, m_dataMgr, type, controlName, dialog, dialogName)) {
        return control;
    }
    switch (type) {
    case kBitmap:
    case kClickBitmap: return CreatePictureControl(m_uiInfo, m_dataMgr, dialog, controlName, type);
    case kPushButton: return new CButton(m_uiInfo, m_dataMgr, dialog, controlName, dialogName);
    case kStaticText:
    case kStaticTextWithGroup:
    case kStaticTextDescription:
    case kCheckBox:
    case kRadioButtonsWithGroup:
        return MakeGenericControl(m_uiInfo, m_dataMgr, dialog, controlName, 0);
    case kComboBox: return new CComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    case kIconicComboBox: return new CIconicComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    case kEditComboBox: return new CEditComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    case kStaticTextTitle:
    case kListBox:
    case kRadioButtons:
    case kSpinEditBox:
    case kIcon:
    case kClickIcon:
    case kDateTime:
    case kSlider:
    case kTree:
    case kStaticControl:
        return MakeGenericControl(m_uiInfo, m_dataMgr, dialog, controlName, 3);
    case kEditBox: {
        std::string feature;
        std::vector<std::string> inputType;
        if (!ReadLayout([&] { return m_dataMgr->GetFeature(controlName, feature); }) ||
            m_dataMgr->GetFeatureAttributeList(feature, "*InputType:", inputType) != S_OK || inputType.empty()) {
            return nullptr;
        }
        if (inputType[0] != "Text" && inputType[0] != "Integer") return nullptr;
        return MakeGenericControl(m_uiInfo, m_dataMgr, dialog, controlName, 3);
    }
    default: return nullptr;
    }
}

CMenuEntry* CCtrCreator::CreateMenu(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId) {
    CMenuEntry* entry = CreateSpecialMenuEntry(owner, layoutType, itemName, firstId);
    if (!entry) entry = CreateMenuEntry(owner, layoutType, itemName, firstId);
    if (!entry) return nullptr;
    entry->Build();
    return entry;
}

bool IsHiddenMenuItem(IDataMgr* dataMgr, const std::string& itemName) {
    std::string feature;
    ReadLayout([&] { return dataMgr->GetFeature(itemName, feature); });
    return dataMgr->GetFeatureState(feature) == 10;
}

CMenuEntry* CCtrCreator::CreateMenuEntry(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId) {
    switch (layoutType) {
    case kMenu: return new CMenu(m_uiInfo, m_dataMgr, owner, itemName, firstId);
    case kMenuItem: {
        if (IsHiddenMenuItem(m_dataMgr, itemName)) return nullptr;
        std::string feature;
        ReadLayout([&] { return m_dataMgr->GetFeature(itemName, feature); });
        std::vector<std::string> action;
        if (m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action) == S_OK) {
            return new CMenuAction(m_uiInfo, m_dataMgr, owner, itemName, firstId);
        }
        return new CMenuItems(m_uiInfo, m_dataMgr, owner, itemName, firstId);
    }
    case kMenuSeparator: return new CMenuSeparator(m_uiInfo, m_dataMgr, owner, itemName, firstId);
    default: return nullptr;
    }
}

CMenuEntry* CCtrCreator::CreateSpecialMenuEntry(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId) {
    return CreateNamedMenuEntry(m_uiInfo, m_dataMgr, owner, layoutType, itemName, firstId);
}

}  // namespace Kwpf
