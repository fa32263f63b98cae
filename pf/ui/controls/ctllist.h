// Controls that show several lines: the owner-drawn list box of a setting's options with marks
// for options the rules mark or forbid, the base of the report list views, and the read-only
// tree built from the layout's nodes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/ctrlbase.h"

namespace Kwpf {

class CListBox : public CCtrlBase {
public:
    CListBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}
    ~CListBox() override;

    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;
    void ShowValue() override;
    void ApplyChanges(int mask, bool valueChanged) override;

    virtual LRESULT OnSelChange(CMsgInfo& msg);
    virtual void SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous);
    virtual void FillItemBackground(DRAWITEMSTRUCT* item, COLORREF& previous);
    virtual void DrawItemMark(DRAWITEMSTRUCT* item);
    virtual void DrawItemText(DRAWITEMSTRUCT* item);
    virtual void SetupItemHeights(HDC dc);

protected:
    HICON m_notAllowedIcon = nullptr;
    HICON m_secondIcon = nullptr;
    HICON m_markedIcon = nullptr;
};

// The base of the report-style list views: re-titled and re-shown by the refresh; the lines are
// the business of the derived views.
class CListView : public CCtrlBase {
public:
    CListView(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int titleSuffixId = 3)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, titleSuffixId) {}
    ~CListView() override = default;

    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;
    LRESULT OnDblClick(CMsgInfo& msg) override;
    LRESULT OnItemChanged(CMsgInfo& msg) override;
    int CheckChanges() override;
};

class CNodeItem : public CCtrlBase {
public:
    CNodeItem(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, HWND treeWindow)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3), m_treeWindow(treeWindow) {}
    ~CNodeItem() override;

    bool Initialize(CToolTip* toolTip) override;

    virtual void InsertInto(HTREEITEM parent);
    virtual void CreateChildren();
    virtual void GetNodeText(std::u16string& text);
    virtual void SetNodeText(const std::u16string& text);
    virtual HWND GetTreeWindow();
    virtual void SetTreeWindow(HWND window);
    virtual std::vector<CNodeItem*>& GetChildren();
    virtual void DeleteChildren();
    virtual HTREEITEM GetTreeItem();

protected:
    HTREEITEM m_treeItem = nullptr;
    HWND m_treeWindow;
    std::u16string m_nodeText;
    std::vector<CNodeItem*> m_children;
};

class CTreeView : public CNodeItem {
public:
    CTreeView(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CNodeItem(uiInfo, dataMgr, dialog, name, nullptr) {}
    ~CTreeView() override = default;

    bool Initialize(CToolTip* toolTip) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    int CheckChanges() override;
    // A tree has no binding: its tip is its own title.
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;

protected:
    std::u16string m_tipText;
};

}  // namespace Kwpf
