// The watermark editor's own controls: the name and text boxes, the position buttons that
// start a new position without offset, and Defaults that keep the typed name.
#pragma once
#include <string>

#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctledit.h"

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

class CButton_DefaultWatermark : public CButton {
public:
    CButton_DefaultWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& dialogName, CWaterMarkList* list)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_list(list) {}
    LONG_PTR RestoreDefaults() override;

private:
    CWaterMarkList* m_list;
};

}  // namespace Kwpf
