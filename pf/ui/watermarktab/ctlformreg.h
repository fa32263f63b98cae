// The button that registers a form on the printer, the file dialog it asks with (its OK button
// says what the choice does) and the message that the form went to the printer.
#pragma once
#include <windows.h>

#include <string>

#include "constraints/cstmessage.h"
#include "controls/button.h"
#include "controls/ctlfiledlg.h"

namespace Kwpf {

// Strings of the form registration.
constexpr UINT kFormFilterStringId = 20413;  // the filter's label, "%s" for the pattern
constexpr UINT kFormOkLabelStringId = 23083;
constexpr UINT kFormDoneCaptionId = 23084;
constexpr UINT kFormDoneTextId = 23085;      // one insert: the form file's name

class CCommOpenFileDlg_SubmitForm : public CCommOpenFileDlg {
public:
    using CCommOpenFileDlg::CCommOpenFileDlg;
    bool FillOpenFileName(COpenFileNameBlock& block) override;
    bool SetupFileDialog(IFileDialog* dialog) override;

    // The classic dialog's hook: puts the label on the dialog's OK button once it is made.
    static UINT_PTR CALLBACK HookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The OK button's label; empty when no library holds it.
    std::u16string GetOkLabel();
};

class CCstMessage_Completed : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    // Shows that the form file went to the printer; the pressed button (IDOK or IDCANCEL).
    virtual int Show(const std::u16string& formFileName);
};

class CButton_OpenRegisterForm : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // True when the user chose a file: its full path and its name.
    virtual bool OpenSubmitFormDialog(std::u16string& path, std::u16string& fileName);
};

}  // namespace Kwpf
