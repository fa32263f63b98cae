// The control factory: a control for a layout item, chosen by exact name through the
// per-dialog tables, else by the item's layout keyword; and the entries of pop-up menus.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

// The layout keyword of a menu entry that stands for a setting or an action ("MenuItem").
constexpr DWORD kLayoutMenuItem = 27;

// Whether the rules hide the feature of a menu entry.
bool IsHiddenMenuItem(IDataMgr* dataMgr, const std::string& itemName);

// The menu entries with classes of their own: the special-pages dialogs' paper entries, then the
// named entries of a menu item the rules do not hide (the tray paper, the watermarks and their
// actions, the paper menu's own); null for any other entry. Defined at the top of the plug-in
// (wiring/ctrmenus.cpp), which names the features' entry classes.
CMenuEntry* CreateNamedMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, DWORD layoutType,
                                 const std::string& itemName, WORD firstId);

class CCtrCreator {
public:
    CCtrCreator(CSystemUIInfo* uiInfo, IDataMgr* dataMgr) : m_uiInfo(uiInfo), m_dataMgr(dataMgr) {}
    virtual ~CCtrCreator() = default;
    // Every object returned is new and belongs to the caller; null when no class applies.
    virtual CCtrlBase* CreateControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                     void* attachedData);
    // A menu entry, already built; null when none applies.
    virtual CMenuEntry* CreateMenu(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId);
    virtual CMenuEntry* CreateMenuEntry(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId);
    virtual CMenuEntry* CreateSpecialMenuEntry(HWND owner, DWORD layoutType, const std::string& itemName, WORD firstId);
    virtual CCtrlBase* CreateControlByType(const std::string& controlName, HWND dialog, const std::string& dialogName);

    // The per-dialog tables, in the order they are tried: the feature-specific class of a
    // control known by its exact name; null for any other name.
    CCtrlBase* CreateDialogControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                   void* attachedData);

protected:
    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
};

}  // namespace Kwpf
