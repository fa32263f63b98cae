// The About dialog's texts, fonts and logo.
#include "about/about.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "controls/ctledit.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "model/datamgr.h"
#include "uihost/plugmodule.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr size_t kVersionTextUnits = 128;
constexpr int kItemLogoFrame = 30081, kItemComment = 3807, kItemLegal = 3805;

std::u16string LoadUiString(IDataMgr* dataMgr, UINT id) {
    std::u16string text;
    if (!dataMgr || !dataMgr->LoadString(id, text)) text.clear();
    return text;
}

std::string GlobalText(IDataMgr* dataMgr, const char* keyword) {
    std::string value;
    if (!dataMgr || !dataMgr->GetDeviceModelMgr() || dataMgr->GetGlobalAttributeString(keyword, value) != S_OK) {
        value.clear();
    }
    return value;
}

bool IsCustomised(IDataMgr* dataMgr) { return !GlobalText(dataMgr, "*PDCTID:").empty(); }

bool IsNewCorporateDesign(IDataMgr* dataMgr) {
    std::string value;
    return dataMgr && dataMgr->GetOptionString("pfsst_NewCI", value) == S_OK && value == "On";
}

std::u16string Number(unsigned value) { return Utf8ToWString(std::to_string(value)); }

// The version strings of the block's first translation.
bool TranslationPath(const void* block, const char16_t* name, std::u16string& path) {
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &data, &length) || !data || length < 4) return false;
    const auto* words = static_cast<const WORD*>(data);
    char hex[16] = {};
    std::snprintf(hex, sizeof(hex), "%04x%04x", static_cast<unsigned>(words[0]), static_cast<unsigned>(words[1]));
    path = u"\\StringFileInfo\\" + Utf8ToWString(hex) + u"\\" + name;
    return true;
}

// The version block of a file: empty when it has none.
std::vector<BYTE> FileVersionBlock(const std::u16string& file) {
    std::vector<BYTE> block;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) return block;
    block.assign(size, 0);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data())) block.clear();
    return block;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text builders

bool ReadVersionWords(const void* block, DWORD& mostSignificant, DWORD& leastSignificant) {
    void* data = nullptr;
    UINT length = 0;
    if (!block || !VerQueryValueW(block, u"\\", &data, &length) || !data || length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    mostSignificant = fixed->dwProductVersionMS;
    leastSignificant = fixed->dwProductVersionLS;
    return true;
}

bool ReadVersionString(const void* block, const char16_t* name, std::u16string& text) {
    std::u16string path;
    if (!block || !TranslationPath(block, name, path)) return false;
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, path.c_str(), &data, &length) || !data) return false;
    const auto* chars = static_cast<const char16_t*>(data);
    size_t n = 0;
    while (n < length && chars[n]) ++n;
    text.assign(chars, n);
    return true;
}

bool ReadModuleVersion(HMODULE module, DWORD& mostSignificant, DWORD& leastSignificant, std::u16string* legal) {
    mostSignificant = 0;
    leastSignificant = 0;
    if (!module) return false;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    if (!found) return false;
    const void* block = LockResource(LoadResource(module, found));
    if (!block) return false;
    // A private copy: the version functions may write into the block they read.
    std::vector<BYTE> copy(static_cast<const BYTE*>(block), static_cast<const BYTE*>(block) + SizeofResource(module, found));
    if (copy.empty()) return false;
    ReadVersionWords(copy.data(), mostSignificant, leastSignificant);
    if (legal) ReadVersionString(copy.data(), u"LegalCopyRight", *legal);
    return true;
}

void GetModelNameText(IDataMgr* dataMgr, std::u16string& text) {
    const std::string model = GlobalText(dataMgr, "*ModelName:");
    if (!model.empty()) text = Utf8ToWString(model);
}

void BuildVersionInfoText(IDataMgr* dataMgr, HMODULE plugIn, int openContext, std::u16string& text) {
    DWORD high = 0, low = 0;
    ReadModuleVersion(plugIn, high, low, nullptr);
    text += LoadUiString(dataMgr, 8307);
    text += u"\n";
    // The format comes from a resource library: its placeholders are filled in order as text,
    // so that a format asking for more or other arguments than these reads nothing else.
    const std::vector<std::u16string> args = {Number(HIWORD(high)), Number(LOWORD(high)), Number(HIWORD(low)),
                                              Number(LOWORD(low)),  LoadUiString(dataMgr, 8308),
                                              Number(static_cast<unsigned>(openContext))};
    text += FormatTextSafe(LoadUiString(dataMgr, 8303), args, kVersionTextUnits);
    text += u" ";
    text += LoadUiString(dataMgr, 8305);
    if (IsCustomised(dataMgr)) {
        text += u" ";
        text += LoadUiString(dataMgr, 26305);
    }
}

std::string EscapeAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

void GetAdditionalVersionComment(IDataMgr* dataMgr, std::u16string& text) {
    if (!IsCustomised(dataMgr)) return;
    text += LoadUiString(dataMgr, 26306);
    std::string comment;
    if (dataMgr->GetGlobalAttributeString("*AdditionalVersionComment:", comment) == S_OK) {
        text += Utf8ToWString(EscapeAmpersands(comment));
    }
}

void GetCoreDriverVersionText(IDataMgr* dataMgr, std::u16string& text) {
    if (!dataMgr) return;
    HANDLE printer = dataMgr->GetPrinterHandle();
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return;
    std::vector<BYTE> buffer(needed, 0);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (!info->pConfigFile) return;
    const std::vector<BYTE> block = FileVersionBlock(info->pConfigFile);
    if (block.empty()) return;
    std::u16string version, legal;
    ReadVersionString(block.data(), u"ProductVersion", version);
    ReadVersionString(block.data(), u"LegalCopyRight", legal);
    text += LoadUiString(dataMgr, 8309);
    text += version;
    text += u"\n";
    text += legal;
}

void BuildLegalNoticeText(IDataMgr* dataMgr, HMODULE plugIn, std::u16string& text) {
    DWORD high = 0, low = 0;
    std::u16string legal;
    ReadModuleVersion(plugIn, high, low, &legal);
    text += legal;
    std::string kind;
    if (dataMgr && dataMgr->GetOptionString("PDLKind", kind) == S_OK && kind == "PS") {
        std::u16string core;
        GetCoreDriverVersionText(dataMgr, core);
        text += u"\n";
        text += core;
    } else {
        text.insert(0, u"\n\n");
    }
}

COLORREF GetAboutTextColor(IDataMgr* dataMgr) {
    std::vector<std::string> values;
    if (dataMgr && dataMgr->GetFeatureAttributeList("CorporateLogo", "*FontColor:", values) == S_OK &&
        !values.empty() && values.front() == "Black") {
        return RGB(0, 0, 0);
    }
    return RGB(255, 255, 255);
}

// ---------------------------------------------------------------------------------------------
// Texts

CStaticText_VersionInfo::CStaticText_VersionInfo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                 const std::string& name, const std::string& dialogName)
    : CStaticText(uiInfo, dataMgr, dialog, name, dialogName, 0) {
    m_font.lfHeight = 10;
    m_font.lfWeight = FW_NORMAL;
    const std::u16string arial = u"Arial";
    arial.copy(m_font.lfFaceName, arial.size());
    // The library's handle is kept once the core has called in; before that it is looked up.
    HMODULE plugIn = GetPlugInModule();
    if (!plugIn) plugIn = GetModuleHandleW(u"kwuiplug");
    // Without a device model there is nothing to compose (a text without sources stays empty).
    const bool model = dataMgr && dataMgr->GetDeviceModelMgr();
    if (!model) {
        // The font template stands.
    } else if (name == "TXT_D029_AboutModelName") {
        GetModelNameText(dataMgr, m_versionText);
        m_font.lfHeight = 18;
        m_font.lfWeight = FW_BOLD;
    } else if (name == "TXT_D029_VersionInfo") {
        const int context = uiInfo ? uiInfo->GetKeptOpenContext() : 0;
        BuildVersionInfoText(dataMgr, plugIn, context, m_versionText);
        m_font.lfWeight = FW_BOLD;
    } else if (name == "TXT_D029_CommentInfo") {
        GetAdditionalVersionComment(dataMgr, m_versionText);
        m_font.lfWeight = FW_BOLD;
        const std::u16string shell = u"MS Shell Dlg";
        std::fill(std::begin(m_font.lfFaceName), std::end(m_font.lfFaceName), u'\0');
        shell.copy(m_font.lfFaceName, shell.size());
    } else if (name == "TXT_D029_CopyRightInfo") {
        BuildLegalNoticeText(dataMgr, plugIn, m_versionText);
    }
}

CStaticText_VersionInfo::~CStaticText_VersionInfo() {
    if (m_hFont) DeleteObject(m_hFont);
}

// Information texts stay readable on a sheet that may not change settings.
int CStaticText_VersionInfo::GetDisplayState() {
    const int state = m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal;
    return IsFeatureSupported() ? state : kStateHidden;
}

bool CStaticText_VersionInfo::Refresh(CMsgInfo&) {
    if (CheckChanges() != 0 && m_hWnd) {
        int resolution = 96;
        if (!IsNewCorporateDesign(m_dataMgr)) {
            HDC screen = GetDC(nullptr);
            if (screen) {
                resolution = GetDeviceCaps(screen, LOGPIXELSY);
                ReleaseDC(nullptr, screen);
            }
        }
        if (!m_hFont) {
            LOGFONTW font = m_font;
            font.lfHeight = -(m_font.lfHeight * resolution / 72);
            m_hFont = CreateFontIndirectW(&font);
        }
        if (m_hFont) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
        SetWindowTextW(m_hWnd, m_versionText.c_str());
    }
    UpdateDisplay();
    return true;
}

LRESULT CStaticText_VersionInfo::OnCtlColorStatic(CMsgInfo& msg) {
    if (!IsNewCorporateDesign(m_dataMgr)) return 0;
    HDC dc = reinterpret_cast<HDC>(msg.m_wParam);
    SetTextColor(dc, GetAboutTextColor(m_dataMgr));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

// ---------------------------------------------------------------------------------------------
// Logo

CBitmapCtrl_CorporationLogo::CBitmapCtrl_CorporationLogo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                         const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {
    if (dataMgr && dataMgr->GetDeviceModelMgr()) GetAdditionalVersionComment(dataMgr, m_comment);
}

CBitmapCtrl_CorporationLogo::~CBitmapCtrl_CorporationLogo() {
    if (m_image) DeleteObject(m_image);
}

bool CBitmapCtrl_CorporationLogo::GetRectInParent(HWND window, RECT& rect) {
    if (!window || !GetWindowRect(window, &rect)) return false;
    MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

bool CBitmapCtrl_CorporationLogo::MoveItemBy(int id, int dx, int dy) {
    HWND item = GetDlgItem(m_hDlg, id);
    RECT rect{};
    if (!GetRectInParent(item, rect)) return false;
    return MoveWindow(item, rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, TRUE) != FALSE;
}

bool CBitmapCtrl_CorporationLogo::ScaleItem(int id, double xFactor, double yFactor) {
    HWND item = GetDlgItem(m_hDlg, id);
    RECT rect{};
    if (!GetRectInParent(item, rect)) return false;
    const int left = static_cast<int>(rect.left * xFactor), top = static_cast<int>(rect.top * yFactor);
    const int right = static_cast<int>(rect.right * xFactor), bottom = static_cast<int>(rect.bottom * yFactor);
    return MoveWindow(item, left, top, right - left, bottom - top, TRUE) != FALSE;
}

void CBitmapCtrl_CorporationLogo::OnInitDialog(CMsgInfo& msg) {
    CBitmapCtrl::OnInitDialog(msg);
    const int id = GetBitmapId();
    if (HMODULE module = GetBitmapModule(id)) {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
        if (bitmap) {
            SendMessageW(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
            if (m_image) DeleteObject(m_image);
            m_image = bitmap;
        }
    }
    RECT client{}, logo{}, frame{};
    if (!GetClientRect(m_hDlg, &client) || !GetRectInParent(m_hWnd, logo) ||
        !GetRectInParent(GetDlgItem(m_hDlg, kItemLogoFrame), frame)) {
        return;
    }
    const int dx = logo.right - (client.right - client.left);
    const int dy = logo.bottom - frame.bottom;
    RECT window{};
    if (!GetWindowRect(m_hDlg, &window)) return;
    const int width = window.right - window.left, height = window.bottom - window.top;
    if (!SetWindowPos(m_hDlg, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE | SWP_NOZORDER)) return;
    const double xFactor = width > 0 ? static_cast<double>(width + dx) / width : 1.0;
    const double yFactor = height > 0 ? static_cast<double>(height + dy) / height : 1.0;
    for (int item : {3802, kItemComment, kItemLegal}) ScaleItem(item, xFactor, yFactor);
    for (int item : {3803, IDOK}) MoveItemBy(item, dx, dy);
}

void CBitmapCtrl_CorporationLogo::DrawLogo(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int id = GetBitmapId();
    HMODULE module = GetBitmapModule(id);
    HBITMAP bitmap = module ? static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0))
                            : nullptr;
    if (bitmap) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof(info), &info);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    if (m_comment.empty()) return;
    RECT text{}, legal{};
    if (!GetRectInParent(GetDlgItem(m_hDlg, kItemComment), text)) return;
    if (GetRectInParent(GetDlgItem(m_hDlg, kItemLegal), legal)) text.bottom = std::min(text.bottom, legal.top - 1);
    // Into the logo's own coordinates.
    MapWindowPoints(m_hDlg, m_hWnd, reinterpret_cast<POINT*>(&text), 2);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(m_hDlg, kItemComment), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, GetAboutTextColor(m_dataMgr));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, m_comment.c_str(), static_cast<int>(m_comment.size()), &text, DT_WORDBREAK | DT_END_ELLIPSIS);
    if (oldFont) SelectObject(dc, oldFont);
}

LRESULT CBitmapCtrl_CorporationLogo::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc) DrawLogo(dc);
    EndPaint(m_hWnd, &paint);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The dialog

int CDlgAbout::InitControls(CMsgInfo& msg) {
    if (IsNewCorporateDesign(m_dataMgr)) ShowWindow(GetDlgItem(m_hWnd, kItemLogoFrame), SW_HIDE);
    return CDspDlg::InitControls(msg);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeVersionInfoText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_VersionInfo(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeCorporationLogo(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_CorporationLogo(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
