// Edit boxes: a text setting shown in an edit control. Typing only changes the binding's cached
// text; the text is checked and written when the box loses the focus, checked again (without
// writing) when the page is validated. The single- and double-byte boxes warn about refused text
// and show the last accepted text again; the summary boxes are read-only lists that open their
// menu when entered. The keyboard shortcuts typed in a box first ask whether its text is valid.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "dialogs/subclass.h"

namespace Kwpf {

class CCheckStringCode;
class CMgrCharCheckSource;

class CEditBox : public CCtrlBase {
public:
    CEditBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CEditBox() override;

    void OnLeave(CMsgInfo& msg) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ReloadContent() override;
    void ShowValue() override;

    virtual LRESULT StoreWindowText(CMsgInfo& msg);
    virtual LRESULT OnKillFocus(CMsgInfo& msg);
    virtual bool IsTextAcceptable(const std::u16string& text);
    virtual bool IsTextCodeValid(const std::u16string& text);
    virtual int GetUnits();
    virtual std::u16string ReadWindowText();
    virtual void WriteWindowText(const std::u16string& text);
    // True when the text is refused.
    virtual bool CheckValueText(std::u16string& text);
    virtual void ShowInvalidInputMessage();
    virtual bool IsValidationWanted(CMsgInfo* msg);
    virtual LRESULT WindowProc(CMsgInfo& msg);
    virtual void Subclass();
    virtual bool IsCancelPending();

protected:
    // Moving to the control the layout names as related does not check the box.
    bool IsFocusOnRelatedControl(CMsgInfo& msg);
    std::u16string StringSection();
    // The shared rules of the checked (single- and double-byte) boxes.
    LRESULT CheckedKillFocus(CMsgInfo& msg, std::u16string& lastAccepted);
    bool ValidateChecked(const std::u16string& lastAccepted);
    // Refuses the typed text: the box's warning, the focus back in the box and the last accepted
    // text shown again; false.
    bool RefuseText(const std::u16string& lastAccepted);
    void InitChecked(CMsgInfo& msg, std::u16string& lastAccepted);

    std::unique_ptr<CMgrCharCheckSource> m_checkSource;
    CCheckStringCode* m_checker = nullptr;
    bool m_validating = false;
    bool m_leaving = false;
    WNDPROC m_savedProc = nullptr;
};

// Single-byte text: the device's code ranges are checked strictly.
class CEditBoxSBCS : public CEditBox {
public:
    using CEditBox::CEditBox;
    bool Validate() override;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool IsTextCodeValid(const std::u16string& text) override;
    void ShowInvalidInputMessage() override;

protected:
    std::u16string m_lastAccepted;
};

// Double-byte text: characters of the device's double-byte ranges are allowed too.
class CEditBoxMBCS : public CEditBox {
public:
    using CEditBox::CEditBox;
    bool Validate() override;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool IsTextCodeValid(const std::u16string& text) override;
    void ShowInvalidInputMessage() override;

    // Cuts the text to the box's limit (units with PJL UTF-8, else bytes of the device code
    // page); true when it was cut.
    virtual bool TruncateToLimit(std::u16string& text);

protected:
    std::u16string m_lastAccepted;
};

// Swallows the right-button and context-menu messages of a summary box.
class CSubClass_Summary : public CSubClassBase {
public:
    CSubClass_Summary() = default;
    ~CSubClass_Summary() { Detach(); }
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// A read-only multi-line summary: entering it opens its menu instead of placing a caret.
class CEditBox_Summary : public CEditBox {
public:
    using CEditBox::CEditBox;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override = 0;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnCtlColorStatic(CMsgInfo& msg) override;

    virtual bool OpenMenu(const std::string& menuName);
    virtual std::string GetMenuName();

protected:
    CSubClass_Summary m_summarySubclass;
};

// The shortcut handler of one keyboard message typed in an edit field: F1 help, Alt+D (the
// defaults or cancel press), Alt+H and Alt with another control's mnemonic, each first asking
// whether the field's text is valid.
class CHotKeyEvent {
public:
    CHotKeyEvent(CMsgInfo& msg, IDataMgr* dataMgr, CCtrlBase* control, HWND focusWindow, HWND dialog)
        : m_msg(msg), m_dataMgr(dataMgr), m_control(control), m_focusWindow(focusWindow), m_hDlg(dialog) {}
    virtual ~CHotKeyEvent() = default;
    // Non-zero when the message was handled here.
    virtual LRESULT Handle();

protected:
    CMsgInfo& m_msg;
    IDataMgr* m_dataMgr;
    CCtrlBase* m_control;
    HWND m_focusWindow;
    HWND m_hDlg;
};

// For dialogs in which Alt+D deletes an entry: refused while the field's text is invalid.
class CHotKeyEvent_DeleteAction : public CHotKeyEvent {
public:
    using CHotKeyEvent::CHotKeyEvent;
    LRESULT Handle() override;
};

// The procedure installed on subclassed edit boxes.
LRESULT CALLBACK EditSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Non-empty and white space only (iswspace).
bool IsAllWhiteSpace(const std::u16string& text);
// A copy in which every line feed is preceded by a carriage return.
std::u16string ToCrLf(const std::u16string& text);
// The format with its "%s" and "%d" filled in order from the arguments (numbers given as their
// decimal text), "%%" as '%', every other directive kept literally and a directive without an
// argument left empty; cut at bufferUnits - 1 units without splitting a surrogate pair.
// Description texts are used as formats, so no text can read an argument that is not there.
std::u16string FormatTextSafe(const std::u16string& format, const std::vector<std::u16string>& args,
                              size_t bufferUnits);
// A title formatted into a buffer of 256 units, its "%s" taking the texts in order.
std::u16string FormatString256(const std::u16string& format, const std::u16string& text);

}  // namespace Kwpf
