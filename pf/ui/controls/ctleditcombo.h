// Combo boxes whose field can be typed into: the list offers the bound feature's options and
// the field shows and takes the feature's text. Shortcuts typed in the field ask first whether
// the typed text is valid, so a refused text keeps the focus.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "controls/ctlcombo.h"

namespace Kwpf {

class CCheckStringCode;
class CMgrCharCheckSource;

class CEditComboBox : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CEditComboBox() override;

    void OnLeave(CMsgInfo& msg) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ShowValue() override;
    void ApplyChanges(int mask, bool valueChanged) override;

    virtual void GetEditText(std::u16string& text);
    virtual LRESULT OnEditUpdate(CMsgInfo& msg);
    virtual LRESULT OnEditKillFocus(CMsgInfo& msg);
    virtual bool IsValidationWanted(CMsgInfo* msg);
    virtual void SubclassEdit();
    virtual LRESULT EditWindowProc(CMsgInfo& msg);

    void SetEditText(const std::u16string& text);
    HWND GetEditWindow() const { return m_editWindow; }

protected:
    static constexpr BYTE kValidating = 0x01;
    static constexpr BYTE kLeaving = 0x02;

    BYTE m_stateFlags = 0;
    WNDPROC m_previousEditProc = nullptr;
    HWND m_editWindow = nullptr;
};

// The field of a name under which settings are saved: the derived class gives the length
// limits, the device its allowed characters and code page.
class CEditComboBox_Favorite : public CEditComboBox {
public:
    using CEditComboBox::CEditComboBox;
    ~CEditComboBox_Favorite() override;

    LRESULT OnCommand(CMsgInfo& msg) override;

    virtual LRESULT OnCloseUp(CMsgInfo& msg);
    virtual bool IsNameAcceptable(const std::u16string& text, bool rejectDigitsOnly);
    virtual bool IsNameWithinByteLimit(const std::u16string& text);
    virtual int GetMaxNameLength() = 0;
    virtual int GetMinNameLength() = 0;

    void ReloadInputLimits(const std::string& feature);
    bool TruncateNameToLimit(std::u16string& text);

protected:
    std::unique_ptr<CMgrCharCheckSource> m_checkSource;
    CCheckStringCode* m_nameChecker = nullptr;
    bool m_listChoice = false;
};

// The procedure installed on the edit child of an editable combo box.
LRESULT CALLBACK EditComboSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Kwpf
