// Tree tabs: pages of the driver core's common property-sheet library in its tree-view form. The
// tab turns the layout's *Tree: item into an array of OPTITEMs bound to features, answers the
// library's callbacks through the data manager and keeps the items' selections and states in
// step with the settings and the rules.
#pragma once
#include <windows.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dspbase.h"
#include "dialogs/subclass.h"

namespace Kwpf {

class ICstHandler;

// What each item knows of its feature (OPTITEM.UserData).
struct TreeItemData {
    std::string feature;
    std::u16string title;
    std::vector<std::string> options;
    std::string subFeature;
    std::u16string subTitle;
};

class CDspTreeTab : public CDspBase {
public:
    CDspTreeTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspTreeTab() override;

    int Create() override;
    virtual CButtonSubClass* GetButtonSubclass();
    virtual CTreeTabSubClass* GetPageSubclass();
    virtual LONG OnCompstuiCallback(PCPSUICBPARAM param);
    virtual LONG OnApplyNow(PCPSUICBPARAM param);
    virtual LONG OnSelChanged(PCPSUICBPARAM param);
    virtual LONG OnEcbChanged(PCPSUICBPARAM param);
    virtual LONG OnExtPush(PCPSUICBPARAM param);
    virtual LONG OnPushButton(PCPSUICBPARAM param);
    virtual LONG OnSetActive(PCPSUICBPARAM param);
    virtual LONG OnItemSetFocus(PCPSUICBPARAM param);
    virtual void Setup();
    virtual void BuildTree();
    virtual POPTTYPE CreateOptType(const std::string& feature);
    virtual POPTTYPE CreateListOptType(const std::string& feature);
    virtual POPTTYPE CreateUpDownOptType(const std::string& feature);
    virtual POPTTYPE CreatePushButtonOptType(const std::string& feature);
    virtual bool FindTreeLayout();
    virtual bool AddNode(const std::string& node, bool force);
    virtual void CollectUnplacedFeatures(std::list<std::string>& features);
    virtual void CollectLayoutFeatures(const std::string& item, std::list<std::string>& features);
    virtual void AddFeatureItems(const std::list<std::string>& features);
    virtual bool UpdateItems();
    virtual bool RestoreDefaults();
    virtual bool UpdateItemState(OPTITEM& item);
    virtual bool UpdateExtensionState(OPTITEM& item);
    virtual void UpdateOptionMarks(OPTITEM& item);
    virtual void SetWarningIcon(OPTPARAM& param);
    virtual const std::string& GetTreeName();
    virtual void SetTreeName(const std::string& name);
    virtual void AddItem(const OPTITEM& item);
    virtual std::vector<OPTITEM>& GetItems();
    virtual TreeItemData* CreateItemData(const std::string& node);
    virtual PEXTCHKBOX CreateExtCheckBox(const TreeItemData& data);
    virtual PEXTPUSH CreateExtPush(const TreeItemData& data);
    virtual void SetRootName(const std::u16string& name);
    virtual INT_PTR OpenDialog(const std::string& dialog, HWND parent);
    virtual void SetCstHandler(ICstHandler* handler);
    virtual CTreeViewSubClass* GetTreeViewSubclass();
    virtual void SetupTreeView(HWND tree);
    virtual DWORD GetRestrictedFlags(const std::string& feature, int kind, const OPTTYPE* type);
    virtual bool SyncItemSelection(OPTITEM& item);
    virtual void SetPageSubclass(CTreeTabSubClass* subclass);
    virtual CTreeTabSubClass* CreatePageSubclass(HWND page) = 0;

    static LONG CALLBACK CompstuiCallback(PCPSUICBPARAM param);

    const std::u16string& GetTabTitle() const { return m_tabTitle; }
    const std::u16string& GetRootName() const { return m_rootName; }
    ICstHandler* GetCstHandler() const { return m_cstHandler; }
    static TreeItemData* DataOf(const OPTITEM& item) { return reinterpret_cast<TreeItemData*>(item.UserData); }

protected:
    // The string resource of a layout item's attribute "Name"; empty when there is none.
    std::u16string LayoutNameText(const std::string& item);
    // The tree view of the page window; null when there is none.
    static HWND FindTreeView(HWND page);
    // Keeps the tree's left and top margins inside the page and makes the right margin equal to
    // the left one and the bottom margin the top one plus bottomReserve pixels (room for what
    // the tab shows below the tree).
    static void PlaceTreeView(HWND page, HWND tree, int bottomReserve);
    // An icon of the "Layout" resource library (shared, never destroyed); 0 when it cannot be
    // loaded.
    ULONG_PTR LoadLayoutIcon(UINT id);
    // The dialog an option or feature's "*Action:" opens ("OpenDialog", name); empty for none.
    std::string DialogOfAction(const std::vector<std::string>& action);
    void FreeItem(OPTITEM& item);
    // Whether a sheet of the kind (1 document, 2 printer) keeps a choice of the feature, so that
    // the list of the settings no page places may offer it.
    bool IsKeptBySheet(const std::string& feature, int kind);

    std::vector<OPTITEM> m_items;
    std::string m_treeName;
    std::u16string m_tabTitle;
    std::u16string m_callerName;
    std::u16string m_rootName;
    ICstHandler* m_cstHandler = nullptr;
    CButtonSubClass m_buttonSubclass;
    CTreeViewSubClass m_treeViewSubclass;
    std::unique_ptr<CTreeTabSubClass> m_pageSubclass;
    // Texts the OPTITEMs point into (option display names, units), kept for the tab's life.
    std::list<std::u16string> m_texts;
    COMPROPSHEETUI m_sheet{};
    DLGPAGE m_page{};
};

}  // namespace Kwpf
