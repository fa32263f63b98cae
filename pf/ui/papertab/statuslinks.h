// The ways out to the printer and its maker: the printer-status button (the status program, or
// the printer's own web page), the status link picture that the status program switches on
// through the per-user value "BidiLink", and the maker's logo and web-site button.
#pragma once
#include <windows.h>

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctrtables.h"

namespace Kwpf {

// Opens the printer's own web page: the address the device-communication library used to reach
// the printer, when it is a host name or an IP literal. Nothing happens otherwise.
void OpenPrinterWebPage(CCtrlBase* control);
// Opens the maker's web site (string 8311) when it is an http or https address.
void OpenMakerWebSite(IDataMgr* dataMgr);
// Starts the printer-status program of the description ("*BidiEXE:") for the printer; false when
// it cannot be found or started.
bool LaunchPrinterStatusProgram(IDataMgr* dataMgr);

class CButton_PrinterStatus : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CActionBitmap_BidiLink : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    ~CActionBitmap_BidiLink() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT WindowProc(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;

private:
    // The printer whose per-user "Printer Bidi" values are polled; null while not polling.
    HANDLE m_pollPrinter = nullptr;
    DWORD m_bidiLink = 0;
};

class CActionBitmap_Corporation : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;
};

class CButton_ExecuteWebSite : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

CCtrlBase* MakeButtonPrinterStatus(const CtrlTableArgs& args);
CCtrlBase* MakeActionBitmapBidiLink(const CtrlTableArgs& args);
CCtrlBase* MakeActionBitmapCorporation(const CtrlTableArgs& args);
CCtrlBase* MakeButtonExecuteWebSite(const CtrlTableArgs& args);

}  // namespace Kwpf
