// The About dialog: model name, the plug-in's version, the comment of a customised description,
// the legal notices (the plug-in's and, on the PostScript core, the core module's) and the
// maker's logo with the comment drawn over it.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctlbitmap.h"
#include "controls/ctlchoice.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

struct CtrlTableArgs;

class IDataMgr;

// The product version of a version block (two words) and one string of its first translation;
// false, leaving the output alone, when the block lacks it.
bool ReadVersionWords(const void* block, DWORD& mostSignificant, DWORD& leastSignificant);
bool ReadVersionString(const void* block, const char16_t* name, std::u16string& text);

// The plug-in's own version resource: its product version (both words 0 without one) and its
// "LegalCopyRight"; false when the module has no version resource.
bool ReadModuleVersion(HMODULE module, DWORD& mostSignificant, DWORD& leastSignificant, std::u16string* legal);

void GetModelNameText(IDataMgr* dataMgr, std::u16string& text);
// String 8307, a line break, string 8303 filled in order with the four version parts, string
// 8308 and the open context, a blank, string 8305, and for a customised description string 26305.
void BuildVersionInfoText(IDataMgr* dataMgr, HMODULE plugIn, int openContext, std::u16string& text);
void GetAdditionalVersionComment(IDataMgr* dataMgr, std::u16string& text);
void BuildLegalNoticeText(IDataMgr* dataMgr, HMODULE plugIn, std::u16string& text);
// String 8309, the core configuration module's "ProductVersion", a line break and its
// "LegalCopyRight"; nothing when the module has no version information.
void GetCoreDriverVersionText(IDataMgr* dataMgr, std::u16string& text);
std::string EscapeAmpersands(const std::string& text);
COLORREF GetAboutTextColor(IDataMgr* dataMgr);

class CStaticText_VersionInfo : public CStaticText {
public:
    CStaticText_VersionInfo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            const std::string& dialogName);
    ~CStaticText_VersionInfo() override;

    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCtlColorStatic(CMsgInfo& msg) override;
    int GetDisplayState() override;

    const std::u16string& GetVersionText() const { return m_versionText; }
    const LOGFONTW& GetFontTemplate() const { return m_font; }

private:
    std::u16string m_versionText;
    LOGFONTW m_font{};
    HFONT m_hFont = nullptr;
};

class CBitmapCtrl_CorporationLogo : public CBitmapCtrl {
public:
    CBitmapCtrl_CorporationLogo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl_CorporationLogo() override;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnPaint() override;

    virtual bool GetRectInParent(HWND window, RECT& rect);
    virtual bool MoveItemBy(int id, int dx, int dy);
    virtual bool ScaleItem(int id, double xFactor, double yFactor);
    virtual void DrawLogo(HDC dc);

private:
    std::u16string m_comment;
    HBITMAP m_image = nullptr;  // the static's picture: the static does not free it
};

// Hides the old-style frame (item 30081) under the newer corporate design.
class CDlgAbout : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    int InitControls(CMsgInfo& msg) override;
};

CCtrlBase* MakeVersionInfoText(const CtrlTableArgs& args);
CCtrlBase* MakeCorporationLogo(const CtrlTableArgs& args);

}  // namespace Kwpf
