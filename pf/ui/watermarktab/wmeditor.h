// The watermark editor and its own controls: the name and text boxes, the position buttons that
// start a new position without offset, and Defaults that keep the typed name.
#pragma once
#include <string>

#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctledit.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

class CWaterMarkList;

// Name or text of the watermark: any characters, but not only blanks; each keystroke reaches
// the setting so that the preview follows it.
class CEditBox_WmName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;
    bool IsTextCodeValid(const std::u16string& text) override;
    void ShowInvalidInputMessage() override;
};

class CRadioButtons_WmPosition : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

// The choosers of the editor: colour, font and bitmap file. Each opens its common dialog and
// then refreshes the editor; its title ends as a button that opens something does.
class CButton_OpenStampColor : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;
    virtual bool OpenCommonDialog();
};

class CButton_OpenStampFont : public CButton {
public:
    CButton_OpenStampFont(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& dialogName);
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;
    virtual bool OpenCommonDialog();
    // The stored font (sizes in points) as a LOGFONTW in pixels of the screen; a stored value
    // shorter than the structure is zero-filled and its face name always ends.
    virtual void LoadLogFont(LOGFONTW& font);
    virtual void StoreLogFont(const LOGFONTW& font);

private:
    int m_dpiX = 96;
    int m_dpiY = 96;
};

class CButton_OpenSelectBitmap : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;
    virtual bool OpenCommonDialog();
};

// Set by the bitmap button: the mouse message the closing file dialog leaves over the preview
// starts no drag.
extern bool g_ignoreNextPreviewMouse;

class CButton_DefaultWatermark : public CButton {
public:
    CButton_DefaultWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& dialogName, CWaterMarkList* list)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_list(list) {}
    LONG_PTR RestoreDefaults() override;

private:
    CWaterMarkList* m_list;
};

// The watermark editor: creates a user watermark or edits the current one, and stores it under
// its name on OK.
class CDlgEditWatermark : public CDspDlg {
public:
    CDlgEditWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;

private:
    CWaterMarkList* m_list;  // the process's watermark list, not owned
};

}  // namespace Kwpf
