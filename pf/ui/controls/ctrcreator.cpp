// The control factory.
#include "controls/ctrcreator.h"

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlcombo.h"
#include "controls/ctleditcombo.h"
#include "controls/ctltables.h"
#include "controls/ctrtables.h"
#include "controls/layoutread.h"
#include "controls/menu.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// The layout keywords the factory itself gives a class; the field families' keywords have
// theirs in controls/ctltables.h.
enum LayoutType : DWORD {
    kComboBox = 9,
    kIconicComboBox = 10,
    kEditComboBox = 13,
    kPushButton = 14,
    kBitmap = 20,
    kClickBitmap = 21,
    kMenu = 26,
    // Taken from the header's constant, so the number used in the switches here and the public one
    // cannot drift apart.
    kMenuItem = kLayoutMenuItem,
    kMenuSeparator = 28,
};

}  // namespace

// An exact name wins over the keyword: when the dialog tables make a control, its layout type is
// never read. attachedData goes to the tables only, so a control made from its keyword does not
// receive it.
CCtrlBase* CCtrCreator::CreateControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                      void* attachedData) {
    if (CCtrlBase* control = CreateDialogControl(controlName, dialog, dialogName, attachedData)) return control;
    return CreateControlByType(controlName, dialog, dialogName);
}

CCtrlBase* CCtrCreator::CreateDialogControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                             void* attachedData) {
    // Names no table row makes fall back to the class of their keyword.
    return CreateTableControl({m_uiInfo, m_dataMgr, dialog, controlName, dialogName, attachedData});
}

CCtrlBase* CCtrCreator::CreateControlByType(const std::string& controlName, HWND dialog, const std::string& dialogName) {
    DWORD type = 0;
    // The call yields a number rather than a success flag, so the lambda reports success itself.
    // The type is used only when ReadLayout returns true.
    if (!ReadLayout([&] {
            type = m_dataMgr->GetLayoutTypeID(controlName);
            return true;
        })) {
        return nullptr;
    }
    // The two switches share no number, so their order affects no class. Type 12 with an unusable
    // input type comes back null here, matches no case below and ends as null.
    if (CCtrlBase* control = CreateFieldControlByType(m_uiInfo, m_dataMgr, type, controlName, dialog, dialogName)) {
        return control;
    }
    switch (type) {
    case kBitmap:
    case kClickBitmap: return CreatePictureControl(m_uiInfo, m_dataMgr, dialog, controlName, type);
    case kPushButton: return new CButton(m_uiInfo, m_dataMgr, dialog, controlName, dialogName);
    case kComboBox: return new CComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    case kIconicComboBox: return new CIconicComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    case kEditComboBox: return new CEditComboBox(m_uiInfo, m_dataMgr, dialog, controlName);
    default: return nullptr;
    }
}

// Named entries are tried before the generic classes. Build is called here, once the entry exists;
// CreateMenuEntry only constructs, so whoever calls it directly gets a generic entry that has not
// been built.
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
        // Tested before anything is allocated: a hidden item gives null, and CreateMenu then
        // returns null without reaching Build.
        if (IsHiddenMenuItem(m_dataMgr, itemName)) return nullptr;
        std::string feature;
        ReadLayout([&] { return m_dataMgr->GetFeature(itemName, feature); });
        std::vector<std::string> action;
        // The result of the call decides, not the words in the list: a feature that has an action
        // attribute becomes a CMenuAction whatever the action is, and one without it a CMenuItems.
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
