// The output tray text of the Tray/Output tab, which lets the output-bin rule choose the tray
// at every refresh.
#pragma once
#include <windows.h>

#include <memory>

#include "constraints/cstdecorator.h"
#include "controls/ctlchoice.h"

namespace Kwpf {

struct CtrlTableArgs;

class CStaticText_OutputBin : public CStaticTextDescription {
public:
    using CStaticTextDescription::CStaticTextDescription;
    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;

private:
    std::unique_ptr<CCstHandler_OutputBin> m_handler;
};

CCtrlBase* MakeOutputBinText(const CtrlTableArgs& args);

}  // namespace Kwpf
