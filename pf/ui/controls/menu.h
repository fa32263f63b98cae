// Pop-up menus built from the layout: a "*Menu:" item with its option lists, action items,
// separators and submenus becomes a tree of entries, each a control bound to its feature. A
// menu exists only while it is shown.
#pragma once
#include <windows.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"

namespace Kwpf {

class CMenuEntry : public CCtrlBase {
public:
    // Binds at once and reads the setting, so the entry knows its states before it adds items.
    CMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId);
    ~CMenuEntry() override;

    bool Refresh(CMsgInfo& msg) override;  // menus are rebuilt each time they open
    virtual void Build();
    virtual WORD GetNextId();
    virtual void InsertItems(HMENU menu);
    virtual bool ExecuteCommand(WORD id);
    virtual void AddMenuItem(UINT mask, UINT type, UINT state, LPCWSTR text);
    virtual UINT StateToMenuState(int state);
    virtual bool FitItemText(HWND anchor, int width);
    virtual void AddMenuItems() = 0;

    size_t ItemCount() const { return m_items.size(); }

protected:
    bool InRange(WORD id) const { return id >= m_firstId && id < m_nextId; }

    WORD m_firstId;
    WORD m_nextId;
    std::vector<std::unique_ptr<MENUITEMINFOW>> m_items;
    std::u16string m_paddedText;
};

class CMenu : public CMenuEntry {
public:
    CMenu(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId)
        : CMenuEntry(uiInfo, dataMgr, owner, name, firstId) {}
    ~CMenu() override;

    void Build() override;
    void InsertItems(HMENU menu) override;
    bool ExecuteCommand(WORD id) override;
    void AddMenuItems() override;
    // Shows the menu at the screen point and carries out the chosen command; false when none was.
    virtual bool TrackAt(POINT point);
    // Drops the menu down under the anchor window, at least about as wide as it.
    virtual bool TrackUnder(HWND anchor);
    virtual void CreateChildren();
    virtual void DeleteChildren();
    virtual std::u16string GetMenuTitle();
    virtual std::list<std::unique_ptr<CMenuEntry>>& GetChildren();
    virtual void AddChild(CMenuEntry* entry);

protected:
    std::list<std::unique_ptr<CMenuEntry>> m_children;
    std::u16string m_title;
};

class CContextMenu : public CMenu {
public:
    CContextMenu(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId,
                 const std::string& helpTopic)
        : CMenu(uiInfo, dataMgr, owner, name, firstId), m_helpTopic(helpTopic) {}
    void Build() override;
    void CreateChildren() override;

private:
    std::string m_helpTopic;
};

class CMenuItems : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;
    void Build() override;
    bool ExecuteCommand(WORD id) override;
    void AddMenuItems() override;
    virtual std::u16string GetItemText(unsigned index);
    virtual bool HasSeparatorAfter(unsigned index);
    virtual unsigned CommandToPosition(WORD id);

protected:
    std::list<std::u16string> m_texts;
};

class CMenuAction : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;
    void Build() override;
    bool ExecuteCommand(WORD id) override;
    void AddMenuItems() override;
    virtual std::u16string GetItemText();
    virtual UINT GetItemState();

protected:
    std::u16string m_itemText;
};

class CMenuActionHelp : public CMenuAction {
public:
    CMenuActionHelp(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId,
                    const std::string& helpTopic)
        : CMenuAction(uiInfo, dataMgr, owner, name, firstId), m_helpTopic(helpTopic) {}
    bool ExecuteCommand(WORD id) override;

private:
    std::string m_helpTopic;
};

class CMenuAction_OpenVersions : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    const std::u16string& GetTitleText() override;
};

class CMenuSeparator : public CMenuEntry {
public:
    using CMenuEntry::CMenuEntry;
    void Build() override;
    void AddMenuItems() override;
};

// One item per tray with the paper the printer reports loaded in it.
class CMenuItems_PaperInDevice : public CMenuItems {
public:
    struct TrayPaper {
        std::string size;
        std::string color;
        std::string type;
        std::u16string text;
        int customWidth = 0;   // micrometres, for "SpecifySize"
        int customLength = 0;
    };
    using CMenuItems::CMenuItems;

    void Build() override;
    bool ExecuteCommand(WORD id) override;
    void AddMenuItems() override;
    virtual void SetPaperFeatureNames(const std::string& size, const std::string& type, const std::string& color);
    virtual void LoadTrays();
    virtual void GetOptionsByKind(const std::string& feature, std::vector<std::string>& names, int kind);
    virtual bool IsTrayConstrained(const TrayPaper& record, const std::vector<std::string>& sizes,
                                   const std::vector<std::string>& types, const std::vector<std::string>& colors);
    virtual bool IsInList(const std::string& name, const std::vector<std::string>& names);
    virtual bool MatchesCurrentPaper(const TrayPaper& record);
    virtual bool StoreCustomSize(const TrayPaper& record);
    virtual bool ChangeSettingSilently(const std::string& feature, const std::string& option);
    virtual bool ReadTrayPaper(unsigned trayNumber, TrayPaper& record);
    virtual std::string MakeTrayKey(const std::string& prefix, unsigned number);
    virtual bool GetSizeText(const TrayPaper& record, std::u16string& text);
    virtual bool GetTypeText(const std::string& type, std::u16string& text);
    virtual bool GetColorText(const std::string& color, std::u16string& text);
    virtual bool IsTrayDefined(const TrayPaper& record);

    const std::vector<TrayPaper>& GetTrays() const { return m_trays; }
    // Whether the paper's size, type and colour names are the current settings' (the custom
    // size's dimensions aside).
    bool MatchesCurrentPaperNames(const TrayPaper& record);

protected:
    std::string m_sizeFeature = "PaperSize";
    std::string m_colorFeature = "PaperColor";
    std::string m_typeFeature = "PaperType";
    std::vector<TrayPaper> m_trays;
    std::u16string m_ambiguous;
};

}  // namespace Kwpf
