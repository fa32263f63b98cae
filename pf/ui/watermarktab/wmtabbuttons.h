// The watermark tab's Defaults, which also resets the watermark editor's settings, and the
// button that opens the settings of the security-watermark product.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "dialogs/uicommands.h"

namespace Kwpf {

class CQrzHandler;

// The defaults command over a layout node and all of its children.
class CUICmd_Default_T014 : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void ListLayoutNodes(const std::string& item, std::vector<std::string>& nodes) override;
};

class CButton_DefaultT014 : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// Shown only while the printer's description enables the product, it is installed and knows
// this printer.
class CButton_OpenVelmoraSettings : public CButton {
public:
    // Takes the handler.
    CButton_OpenVelmoraSettings(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                const std::string& dialogName, CQrzHandler* handler);
    ~CButton_OpenVelmoraSettings() override;
    void ShowByState(int state, HWND window) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;

private:
    std::unique_ptr<CQrzHandler> m_handler;
};

}  // namespace Kwpf
