/*
 * Opens the printer's status program, the printer's own web page or the maker's web site from
 * buttons and clickable bitmaps. The handlers hand over to three shared functions, and web
 * addresses are checked before they reach the shell. The status link also polls: a timer started
 * in Initialize reads a per-user printer value, stores it and posts a refresh, and Refresh shows
 * or hides the link by the stored value. The functions at the end create the controls and give
 * null when memory runs out.
 */
#include "papertab/statuslinks.h"

#include <new>
#include <string>
#include <vector>

#include "autoconfig/adcinfocontrol.h"
#include "base/strutil.h"
#include "model/datamgr.h"
#include "propsheet/propsheet.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

constexpr UINT_PTR kBidiTimer = 1;
// In milliseconds, so the first reading comes about five seconds after Initialize and the link can
// lag a change by about as long.
constexpr UINT kBidiInterval = 5000;
constexpr UINT kMakerWebSiteString = 8311;
constexpr char16_t kBidiSubKey[] = u"Printer Bidi";
constexpr char16_t kBidiLinkValue[] = u"BidiLink";

void OpenAddress(const std::u16string& address) {
    ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool LaunchPrinterStatusProgram(IDataMgr* dataMgr) {
    CBidiExe program;
    // The launch is attempted only after a successful initialization; the result is true only if
    // both succeed.
    return program.Initialize(dataMgr) && program.Launch(true);
}

void OpenPrinterWebPage(CCtrlBase* control) {
    if (!control) return;
    CADCInfomationControl device(control->GetDlgHandle(), control->GetDataMgr());
    std::string address;
    // Zero is the success answer here; with anything else the address is not used and no page is
    // opened.
    if (device.Execute(kAdcModeAddress, address) != 0) return;
    // The library's answer becomes part of a command the shell runs: only a plain host name or
    // IP literal may, so that no other program or document can be opened through it.
    if (!IsHostNameOrIpLiteral(address)) return;
    OpenAddress(u"http://" + Utf8ToWString(address) + u"/");
}

void OpenMakerWebSite(IDataMgr* dataMgr) {
    std::u16string address;
    if (!dataMgr || !dataMgr->LoadString(kMakerWebSiteString, address)) return;
    // The shell opens whatever it is given; only a web address is the maker's site.
    if (!StartsWithNoCase(address, u"http://") && !StartsWithNoCase(address, u"https://")) return;
    OpenAddress(address);
}

// ---- Printer-status button ----------------------------------------------------------------

LRESULT CButton_PrinterStatus::OnCommand(CMsgInfo& msg) {
    // One class serves two buttons: the feature name decides between the status program and the
    // printer's web page.
    if (GetFeatureName() == "InvokeBidi") {
        LaunchPrinterStatusProgram(m_dataMgr);
    } else {
        OpenPrinterWebPage(this);
    }
    // Puts the focus back on the button after the launch, before the base class handles the
    // command.
    SetFocus(m_hWnd);
    return CButton::OnCommand(msg);
}

// ---- Status link --------------------------------------------------------------------------

CActionBitmap_BidiLink::~CActionBitmap_BidiLink() {
    // The stored printer handle doubles as the sign that the timer was started, so a link that
    // never polled has nothing to stop.
    if (m_pollPrinter && m_hWnd) KillTimer(m_hWnd, kBidiTimer);
}

bool CActionBitmap_BidiLink::Initialize(CToolTip* toolTip) {
    std::string bidi;
    // Polling needs two-way communication set to "On" and a printer handle. The test of
    // m_pollPrinter keeps a repeated call from setting the timer again.
    if (!m_pollPrinter && m_dataMgr && SUCCEEDED(m_dataMgr->GetOptionString("BiDirectionalCommunication", bidi)) &&
        bidi == "On" && m_dataMgr->GetPrinterHandle()) {
        m_pollPrinter = m_dataMgr->GetPrinterHandle();
        SetTimer(m_hWnd, kBidiTimer, kBidiInterval, nullptr);
    }
    return CCtrlBase::Initialize(toolTip);
}

LRESULT CActionBitmap_BidiLink::WindowProc(CMsgInfo& msg) {
    if (msg.m_message == WM_TIMER && msg.m_wParam == kBidiTimer && m_pollPrinter) {
        DWORD value = 0;
        // A failed read counts as 0, which hides the link instead of leaving the last known state
        // on show.
        if (!ReadPrinterUserDword(m_pollPrinter, kBidiSubKey, kBidiLinkValue, value)) value = 0;
        m_bidiLink = value;
        // The refresh is posted, not called directly, so it runs after this message is done; the
        // control's id tells the dialog which control is meant. It is posted on every tick, even
        // when the value is unchanged.
        PostMessageW(m_hDlg, WM_DSP_REFRESH, static_cast<WPARAM>(m_id), 0);
    }
    return CClickBitmap::WindowProc(msg);
}

bool CActionBitmap_BidiLink::Refresh(CMsgInfo& msg) {
    CBitmapCtrl::Refresh(msg);
    // Only the exact value 1 shows the link; any other value hides it and disables it too.
    const bool shown = m_bidiLink == 1;
    ShowWindow(m_hWnd, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(m_hWnd, shown ? TRUE : FALSE);
    return true;
}

LRESULT CActionBitmap_BidiLink::OnClick(CMsgInfo&) {
    LaunchPrinterStatusProgram(m_dataMgr);
    return 1;
}

// ---- Maker's logo and web site --------------------------------------------------------------

void CActionBitmap_Corporation::OnInitDialog(CMsgInfo& msg) {
    CBitmapCtrl::Refresh(msg);
    std::vector<std::string> values;
    // The attribute must supply at least two values: the section first and the bitmap's number
    // second. With fewer, or with a second value that is not a number, the window keeps its size.
    if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Bitmap:", values) != S_OK || values.size() < 2) return;
    int32_t id = 0;
    if (!ParseSignedDecimalA(values[1].c_str(), &id)) return;
    std::u16string section;
    // If the section name cannot be resolved, the name itself is used as the section.
    if (!m_dataMgr->GetResourceSection(values[0], section)) section = Utf8ToWString(values[0]);
    HMODULE module = m_dataMgr->FindResourceModule(section, static_cast<UINT>(id), MAKEINTRESOURCEW(2));
    if (!module) return;
    CTransparentDraw draw;
    if (PrepareTransparentBitmap(module, id, draw)) {
        // The window takes the bitmap's own width and height; its position and stacking order stay
        // as they were.
        SetWindowPos(m_hWnd, nullptr, 0, 0, draw.width, draw.height, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Runs whether or not the preparation succeeded, so the draw context is released on both
    // paths.
    ReleaseDrawContext(draw);
}

LRESULT CActionBitmap_Corporation::OnClick(CMsgInfo&) {
    OpenMakerWebSite(m_dataMgr);
    return 1;
}

LRESULT CButton_ExecuteWebSite::OnCommand(CMsgInfo&) {
    OpenMakerWebSite(m_dataMgr);
    return 1;
}

// ---- Makers -------------------------------------------------------------------------------

CCtrlBase* MakeButtonPrinterStatus(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_PrinterStatus(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeActionBitmapBidiLink(const CtrlTableArgs& a) {
    return new (std::nothrow) CActionBitmap_BidiLink(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeActionBitmapCorporation(const CtrlTableArgs& a) {
    return new (std::nothrow) CActionBitmap_Corporation(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeButtonExecuteWebSite(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_ExecuteWebSite(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
