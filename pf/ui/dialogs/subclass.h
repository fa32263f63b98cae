// Window subclassing: one shared window procedure that finds the object attached to a window
// through the window property "KwpfSubClassInfo" and lets the object's virtual procedure answer,
// passing what it leaves alone to the procedure it replaced. The subclasses of the tree tabs: the
// page window, the tree view and the push button under the tree.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CMenu;
class CSystemUIInfo;
class IDataMgr;

// The name of the window property that holds the attached object.
extern const WCHAR kSubClassProperty[];

LRESULT CALLBACK SubClassWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class CSubClassBase {
public:
    CSubClassBase() = default;
    CSubClassBase(const CSubClassBase&) = delete;
    CSubClassBase& operator=(const CSubClassBase&) = delete;

    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Attaches the object to the window: the property names it, and the shared procedure replaces
    // the window's own unless it already is the shared one (so attaching twice keeps the first
    // procedure as the previous one). False for a null window.
    bool Attach(HWND hwnd);
    // For an owner that goes while the window lives: the window gets its previous procedure back
    // and loses the property.
    void Detach();
    // The same for one of several windows the object was attached to.
    void DetachFrom(HWND hwnd);

    HWND GetWindow() const { return m_hWnd; }
    WNDPROC GetPreviousProc() const { return m_prevProc; }

protected:
    ~CSubClassBase() = default;

private:
    friend LRESULT CALLBACK SubClassWindowProc(HWND, UINT, WPARAM, LPARAM);

    HWND m_hWnd = nullptr;
    WNDPROC m_prevProc = nullptr;
};

// The page window of a tree tab; it handles nothing itself (the tabs' own page subclasses do).
class CTreeTabSubClass : public CSubClassBase {
public:
    CTreeTabSubClass(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& tabName);
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual ~CTreeTabSubClass();
    // Whether the window is a control of the page that the page's subclass answers for.
    virtual bool IsOwnedControl(HWND hwnd);

    CSystemUIInfo* GetUIInfo() const { return m_uiInfo; }
    IDataMgr* GetDataMgr() const { return m_dataMgr; }
    const std::string& GetTabName() const { return m_tabName; }

private:
    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
    std::string m_tabName;
};

// The tree view of a tree tab: a right click selects nothing, F1 opens the help topic, and the
// context menu is the tab's own.
class CTreeViewSubClass : public CSubClassBase {
public:
    CTreeViewSubClass() = default;
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual ~CTreeViewSubClass();

    // Takes the menu over (the one held before is deleted); null for none.
    void SetContextMenu(CMenu* menu);
    CMenu* GetContextMenu() const { return m_menu; }
    // The help file path, "::" and the topic; empty for no help.
    void SetHelpPath(const std::u16string& path) { m_helpPath = path; }
    const std::u16string& GetHelpPath() const { return m_helpPath; }

private:
    CMenu* m_menu = nullptr;
    std::u16string m_helpPath;
};

// The push button under the tree: shows the subclass's text instead of the library's, and is
// widened to fit it when it is shown.
class CButtonSubClass : public CSubClassBase {
public:
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // An empty text leaves the button's own text in place.
    void SetText(const std::u16string& text) { m_text = text; }
    const std::u16string& GetText() const { return m_text; }

private:
    std::u16string m_text;
};

}  // namespace Kwpf
