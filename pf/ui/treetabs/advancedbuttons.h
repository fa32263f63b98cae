// The row of real push buttons below the Advanced tab's tree (Versions, Defaults, Help) and the
// page subclass that makes them, routes their commands and gives the page its context menu.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "controls/button.h"
#include "dialogs/subclass.h"

namespace Kwpf {

// A button control over a window the tab made itself rather than one of a template.
class CButton_Advanced : public CButton {
public:
    CButton_Advanced(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND page, const std::string& name, HWND window,
                     int id, const std::string& tabName);
    HWND GetHandle() override;
    HWND GetTitleHandle() override;
    int GetId() override;
    int GetTitleId() override;
    const std::string& GetDialogName() override;
    // With the PostScript or PCL page description, the external settings are restored too.
    LONG_PTR RestoreDefaults() override;

private:
    std::string m_tabName;
};

// The Configuration tree tab's page: its context menu is the tab's own.
class CAdvancedConfigurationTabSubClass : public CTreeTabSubClass {
public:
    CAdvancedConfigurationTabSubClass(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& tabName, HWND page)
        : CTreeTabSubClass(uiInfo, dataMgr, tabName), m_page(page) {}
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_page;
};

// What AttachButtonSubclassProc is given: the subclass to attach and the page's own subclass,
// whose controls keep their procedures (null: none).
struct ButtonSubclassTarget {
    CButtonSubClass* button;
    CTreeTabSubClass* page;
};
// Window enumeration callback: attaches the button subclass to a child whose class is exactly
// "Button" and that the page subclass does not own. Always goes on with the next window.
BOOL CALLBACK AttachButtonSubclassProc(HWND hwnd, LPARAM target);

class CAdvancedTabSubClass : public CTreeTabSubClass {
public:
    CAdvancedTabSubClass(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& tabName, HWND page);
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    ~CAdvancedTabSubClass() override;
    bool IsOwnedControl(HWND hwnd) override;

    void CreateButtons();
    void AddButton(const std::string& controlName, int x, int y, int width, int height, int id);
    size_t ButtonCount() const { return m_buttons.size(); }

private:
    HWND m_page;
    std::map<HWND, std::unique_ptr<CButton_Advanced>> m_buttons;
};

}  // namespace Kwpf
