// The watermark editor: its opening and OK, and its name, position and Defaults controls.
#include "watermarktab/wmeditor.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <cwctype>
#include <vector>

#include "constraints/cstmessages.h"
#include "controls/ctlfiledlg.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "watermarktab/wmcontrols.h"
#include "watermarktab/wmlist.h"

namespace Kwpf {

namespace {

// Runs the watermark editor, which works directly on the wm settings while it is open. The
// constructor remembers the name being edited, OnInitDialog loads starting values for a new
// watermark, and the controls then write what is typed or chosen into the settings. OnOK checks
// them, resets what the chosen type doesn't use and saves them under the name. IsNewWatermark
// decides between creating and editing and has to be set before the dialog opens.
constexpr UINT kNewName = 21089;
constexpr UINT kNewText = 21091;
// These item numbers must match the dialog's name and bitmap controls, as OnOK sends the focus
// there when it refuses an entry.
constexpr int kNameItem = 41002;
constexpr int kBitmapItem = 41011;

std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

// A missing data manager and a failed read both come back as an empty text, which OnOK treats like
// an entry left out.
std::u16string ReadW(IDataMgr* dataMgr, const char* feature) {
    std::u16string value;
    if (dataMgr) dataMgr->GetOptionW(feature, value);
    return value;
}

std::u16string StringOf(IDataMgr* dataMgr, const std::u16string& section, UINT id) {
    std::u16string text;
    if (dataMgr) dataMgr->LoadStringFromDlls(section, id, text);
    return text;
}

// True for an empty text as well, so a caller that allows empty input has to test for it
// separately, as IsTextAcceptable does.
bool OnlyBlanks(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswspace(c) != 0; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog

CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange), m_list(WatermarkListOf(dataMgr)) {
    if (!dataMgr) return;
    // Taken before OnInitDialog can replace wmName. OnOK compares against it to recognise a
    // rename, and the Defaults button uses it to find the watermark that was opened.
    dataMgr->SetOptionW("wmOldName", ReadW(dataMgr, "wmName"));
    dataMgr->SetOptionString("IsOpenWatermarkDialog", "True");
}

LRESULT CDlgEditWatermark::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr && Read(m_dataMgr, "IsNewWatermark") == "True") {
        const std::u16string section = StringSectionOf(m_dataMgr);
        // The empty entry is selected first and the starting text and name are written over it.
        // Everything is in place before the base class initialises the dialog.
        if (m_list) m_list->Select(m_dataMgr, std::u16string());
        m_dataMgr->SetOptionW("wmText", StringOf(m_dataMgr, section, kNewText));
        m_dataMgr->SetOptionW("wmName", StringOf(m_dataMgr, section, kNewName));
    }
    SyncWatermarkPreviewSettings(m_dataMgr);
    return CDspDlg::OnInitDialog(msg);
}

// Each check that fails shows its message and returns with the dialog still open. The settings are
// only tidied and stored once the checks have passed, so a refused OK leaves the input as it was.
void CDlgEditWatermark::OnOK(CMsgInfo& msg) {
    IDataMgr* data = m_dataMgr;
    if (!data || !m_list || !CanApply(msg)) return;
    const std::u16string section = StringSectionOf(data);
    const std::u16string name = ReadW(data, "wmName");
    const std::string feature = "Watermark";
    auto focusName = [&] { SetFocus(GetDlgItem(m_hWnd, kNameItem)); };
    // A watermark is never lost silently: without a name nothing could be stored.
    if (name.empty() || OnlyBlanks(name)) {
        CCstMessage_96(data, section, m_hWnd).ShowFor("wmName");
        focusName();
        return;
    }
    // Predefined names are refused for new and edited watermarks alike, so changing a predefined
    // one means saving it under another name.
    if (m_list->IsPredefined(name)) {
        CCstMessage_81(data, section, m_hWnd).Show();
        return;
    }
    const bool full = m_list->GetCount() >= m_list->GetCapacity(data);
    const int userCapacity = static_cast<int>(m_list->GetUserCapacity(data));
    if (Read(data, "IsNewWatermark") == "False") {
        // Even an edit needs a free entry when its name is not stored yet. With a full list,
        // saving under an existing user name passes this test because it replaces an entry, while
        // a fresh name is refused.
        if (full && !m_list->IsUserDefined(name)) {
            CCstMessage_29(data, section, m_hWnd, feature, userCapacity).Show();
            focusName();
            return;
        }
        // Saving under the name the editor was opened with is a plain update and needs no
        // question. The question comes only when a changed name would overwrite another user
        // watermark.
        if (name != ReadW(data, "wmOldName") && m_list->IsUserDefined(name) &&
            CCstMessage_30(data, section, m_hWnd, feature, name).Show() != IDOK) {
            focusName();
            return;
        }
    } else {
        // Reached for every value of IsNewWatermark other than "False", an unreadable one
        // included. A new watermark may not be started into a full list, even under a name that
        // already exists.
        if (full) {
            CCstMessage_29(data, section, m_hWnd, feature, userCapacity).Show();
            return;
        }
        if (m_list->IsUserDefined(name) && CCstMessage_30(data, section, m_hWnd, feature, name).Show() != IDOK) {
            focusName();
            return;
        }
    }
    const std::string type = Read(data, "wmType");
    // Has to come before the resets below, which rely on the type and its data belonging together.
    if (type == "Bitmap" && ReadW(data, "wmBitmap").empty()) {
        CCstMessage_80(data, section, m_hWnd).Show();
        SetFocus(GetDlgItem(m_hWnd, kBitmapItem));
        return;
    }
    // What the kind of watermark does not use goes back to fixed values.
    if (type == "Text") {
        // The resets happen before SaveAsUser, so the stored form holds fixed values for unused
        // settings instead of leftovers from a type tried earlier. A text watermark, for example,
        // is stored with an empty bitmap path and a scale of 100.
        data->SetOptionW("wmBitmap", std::u16string());
        data->SetOptionInt("wmScale", 100);
        data->SetOptionString("wmTimeFormat", "DateAndTime");
    } else {
        // Shared by the types other than Text: their text returns to the standard one. Time stamps
        // then keep their font, colour and angle, which only the last branch resets.
        std::u16string text;
        data->LoadString(kNewText, text);
        data->SetOptionW("wmText", text);
        if (type == "TimeStamp") {
            data->SetOptionW("wmBitmap", std::u16string());
            data->SetOptionInt("wmScale", 100);
        } else {
            data->SetOptionString("wmBorder", "Off");
            data->SetOptionInt("wmAngle", 0);
            data->SetOptionString("wmTimeFormat", "DateAndTime");
            data->SetOptionInt("wmColor", 0);
            DWORD kind = 0, size = 0;
            const BYTE* font = nullptr;
            // The default font arrives as raw bytes with their size and is passed on in that form.
            // Without a default, the current font setting stays.
            if (SUCCEEDED(data->GetFeatureAttribute("wmLogfont", "DefaultOption", &kind, &font, &size)) && font) {
                data->ApplyOptionUpdate("wmLogfont", font, size);
            }
        }
    }
    if (FAILED(m_list->SaveAsUser(data, name))) {
        // The store refused the watermark: say so and keep the dialog, rather than close on it.
        CCstMessage_96(data, section, m_hWnd).ShowFor("wmName");
        focusName();
        return;
    }
    data->ChangeOptionDefault("Watermark", "None", data->GetCstHandler(), m_hWnd);
    // Transparency doesn't stay in force for a bitmap on the PS kind; all three conditions must
    // hold for the switch to Background. It runs after the save, so a refused watermark leaves
    // this option alone.
    if (Read(data, "PDLKind") == "PS" && Read(data, "WatermarkOptions") == "Transparency" && type == "Bitmap") {
        data->SetOptionString("WatermarkOptions", "Background");
    }
    // Reverses the mark set in the constructor and is only reached once the watermark has been
    // stored.
    data->SetOptionString("IsOpenWatermarkDialog", "False");
    SyncWatermarkPreviewSettings(data);
    EndDialog(m_hWnd, IDOK);
}

// ---------------------------------------------------------------------------------------------
// Name and text

bool CEditBox_WmName::IsTextCodeValid(const std::u16string&) { return true; }

bool CEditBox_WmName::IsTextAcceptable(const std::u16string& text) {
    // An empty text is accepted here, so the box can be left while it is empty; OnOK is what
    // refuses a missing name. Text made of blanks alone fails already at this point.
    return CEditBoxMBCS::IsTextAcceptable(text) && (text.empty() || !OnlyBlanks(text));
}

LRESULT CEditBox_WmName::StoreWindowText(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const std::u16string text = ReadWindowText();
    // Unchanged text leaves early, which avoids a needless refresh and keeps the undo buffer.
    if (text == m_dspInfo->GetText()) return 1;
    m_dspInfo->SetText(text);
    // The text is stored without being judged; OnKillFocus does that later and takes an
    // unacceptable name back. Emptying the undo buffer afterwards keeps Undo from returning to
    // text older than the stored one.
    if (m_dspInfo->WriteValue()) PostRefresh(msg);
    SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

LRESULT CEditBox_WmName::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo || !IsValidationWanted(&msg)) return 1;
    const std::u16string text = ReadWindowText();
    if (IsTextAcceptable(text)) {
        // Remembered as the text to return to the next time the input is refused.
        m_lastAccepted = text;
        return 1;
    }
    ShowInvalidInputMessage();
    // Window, binding and setting are all put back, because StoreWindowText may already have
    // written the refused text to them. The focus then returns to the box for another try.
    WriteWindowText(m_lastAccepted);
    m_dspInfo->SetText(m_lastAccepted);
    m_dspInfo->WriteValue();
    SetFocus(m_hWnd);
    return 1;
}

void CEditBox_WmName::ShowInvalidInputMessage() {
    CCstMessage_96(m_dataMgr, StringSection(), m_hDlg).ShowFor(GetFeatureName());
}

// ---------------------------------------------------------------------------------------------
// Choosers

bool g_ignoreNextPreviewMouse = false;

namespace {

// The title of a chooser button: its feature's title and the suffix of an opening button.
const std::u16string& OpeningTitle(CButton& button) {
    // The suffix is set before the title is asked for. CCtrlBase:: must stay: the buttons'
    // GetTitleText overrides call this function, so a virtual call would never end.
    button.SetTitleSuffixId(4);
    return button.CCtrlBase::GetTitleText();
}

int ScreenResolution(int index) {
    HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, index) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // The result is always positive. StoreLogFont divides by it, and 96 is the usual screen
    // resolution when none can be read.
    return value > 0 ? value : 96;
}

}  // namespace

const std::u16string& CButton_OpenStampColor::GetTitleText() { return OpeningTitle(*this); }
const std::u16string& CButton_OpenStampFont::GetTitleText() { return OpeningTitle(*this); }
const std::u16string& CButton_OpenSelectBitmap::GetTitleText() { return OpeningTitle(*this); }

LRESULT CButton_OpenStampColor::OnCommand(CMsgInfo& msg) {
    OpenCommonDialog();
    PostRefresh(msg);
    return 1;
}

bool CButton_OpenStampColor::OpenCommonDialog() {
    int colour = 0;
    m_dataMgr->GetOptionInt("wmColor", colour);
    // The array lives only for this call, so custom colours mixed in the dialog are not kept. The
    // first cell offers the current colour and the other 15 are white.
    COLORREF custom[16];
    custom[0] = static_cast<COLORREF>(colour);
    for (int i = 1; i < 16; ++i) custom[i] = 0xFFFFFF;
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = m_hDlg;
    choose.rgbResult = static_cast<COLORREF>(colour);
    choose.lpCustColors = custom;
    // CC_RGBINIT makes the dialog start from rgbResult. On OK the same field holds the choice, and
    // cancelling leaves wmColor untouched.
    choose.Flags = CC_RGBINIT;
    if (ChooseColorW(&choose) != 1) return false;
    m_dataMgr->SetOptionInt("wmColor", static_cast<int>(choose.rgbResult));
    return true;
}

CButton_OpenStampFont::CButton_OpenStampFont(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& dialogName)
    : CButton(uiInfo, dataMgr, dialog, name, dialogName),
      m_dpiX(ScreenResolution(LOGPIXELSX)),
      m_dpiY(ScreenResolution(LOGPIXELSY)) {}

LRESULT CButton_OpenStampFont::OnCommand(CMsgInfo& msg) {
    OpenCommonDialog();
    PostRefresh(msg);
    return 1;
}

void CButton_OpenStampFont::LoadLogFont(LOGFONTW& font) {
    std::memset(&font, 0, sizeof(font));
    BYTE buffer[sizeof(LOGFONTW)] = {};
    DWORD size = sizeof(buffer);
    if (SUCCEEDED(m_dataMgr->GetOptionValue("wmLogfont", buffer, &size))) {
        // Copies no more than the structure holds, whatever size was reported. After a failed read
        // the font stays zeroed.
        std::memcpy(&font, buffer, std::min<DWORD>(size, sizeof(font)));
    }
    // Whatever was stored, the face name ends inside the structure.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    // Converts stored points to pixels for the font dialog, where a negative height means
    // character height. At 96 dpi a stored height of 36 becomes -(36 * 96 / 72) = -48.
    font.lfHeight = -MulDiv(font.lfHeight, m_dpiY, 72);
    font.lfWidth = -MulDiv(font.lfWidth, m_dpiX, 72);
}

void CButton_OpenStampFont::StoreLogFont(const LOGFONTW& chosen) {
    LOGFONTW font = chosen;
    // The inverse of LoadLogFont, working on a copy: -48 at 96 dpi becomes 36 again. MulDiv rounds
    // to the nearest number, so 10 points turn into -13 pixels and return as 9.75, rounded to 10.
    font.lfHeight = -MulDiv(font.lfHeight, 72, m_dpiY);
    font.lfWidth = -MulDiv(font.lfWidth, 72, m_dpiX);
    m_dataMgr->ApplyOptionUpdate("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof(font));
}

bool CButton_OpenStampFont::OpenCommonDialog() {
    LOGFONTW font;
    LoadLogFont(font);
    int colour = 0;
    m_dataMgr->GetOptionInt("wmColor", colour);
    std::vector<std::string> low, high;
    // The font dialog needs both size limits, so without them, or with a minimum not below the
    // maximum, it isn't opened at all.
    if (m_dataMgr->GetFeatureAttributeList("wmLogfont", "*MinValue:", low) != S_OK || low.empty() ||
        m_dataMgr->GetFeatureAttributeList("wmLogfont", "*MaxValue:", high) != S_OK || high.empty()) {
        return false;
    }
    const int minimum = std::atoi(low.front().c_str());
    const int maximum = std::atoi(high.front().c_str());
    if (minimum >= maximum) return false;
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = m_hDlg;
    // The structure serves as input and output: the dialog starts from the loaded font and writes
    // the choice into it, so StoreLogFont can take it from there.
    choose.lpLogFont = &font;
    choose.Flags = 0x42043;
    choose.rgbColors = static_cast<COLORREF>(colour);
    choose.nSizeMin = minimum;
    choose.nSizeMax = maximum;
    if (!ChooseFontW(&choose)) return false;
    StoreLogFont(font);
    return true;
}

LRESULT CButton_OpenSelectBitmap::OnCommand(CMsgInfo& msg) {
    OpenCommonDialog();
    // Raised after the file dialog closes, whether or not a file was picked.
    g_ignoreNextPreviewMouse = true;
    PostRefresh(msg);
    return 1;
}

bool CButton_OpenSelectBitmap::OpenCommonDialog() {
    const std::u16string section = StringSectionOf(m_dataMgr);
    CCommOpenFileDlg dialog(m_hDlg, m_dataMgr, 0x229804, 0);
    dialog.AddFilter(StringOf(m_dataMgr, section, 41137), StringOf(m_dataMgr, section, 41138));
    WCHAR current[260] = {};
    const DWORD length = GetCurrentDirectoryW(260, current);
    // GetCurrentDirectoryW returns 0 on failure and, when the buffer is too small, the size it
    // would need. Only a length from 1 to 259 therefore means a usable path; otherwise the folder
    // comes from a string resource.
    dialog.SetInitialFolder(length > 0 && length < 260 ? std::u16string(current)
                                                       : StringOf(m_dataMgr, section, 41140));
    std::u16string folder, file;
    if (!dialog.Show(folder, file)) return false;
    // Folder and file are joined as they come, so the folder has to end with its separator.
    m_dataMgr->SetOptionW("wmBitmap", folder + file);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Position and Defaults

LRESULT CRadioButtons_WmPosition::OnCommand(CMsgInfo& msg) {
    if (m_dspInfo) {
        // The number of buttons stands for "none checked". With nine buttons the valid indices are
        // 0 to 8, and 9 matches none of them.
        unsigned checked = static_cast<unsigned>(m_buttons.size());
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (IsDlgButtonChecked(m_hDlg, m_buttons[i].id) == BST_CHECKED) {
                checked = static_cast<unsigned>(i);
                break;
            }
        }
        // A new position starts without offset.
        if (checked != m_dspInfo->GetCurrentIndex()) {
            m_dataMgr->SetOptionInt("wmHorizontal", 0);
            m_dataMgr->SetOptionInt("wmVertical", 0);
        }
    }
    return CRadioButtons::OnCommand(msg);
}

// Puts the other settings back but keeps the name that was typed. Editing a predefined watermark
// returns to its stored form; a new one, or an edited user watermark, returns to the empty entry
// with the standard text.
LONG_PTR CButton_DefaultWatermark::RestoreDefaults() {
    if (!m_list || !m_dataMgr) return 0;
    const std::u16string typed = ReadW(m_dataMgr, "wmName");
    const std::u16string old = ReadW(m_dataMgr, "wmOldName");
    if (!m_list->IsPredefined(old) || Read(m_dataMgr, "IsNewWatermark") != "False") {
        m_list->Select(m_dataMgr, std::u16string());
        m_dataMgr->SetOptionW("wmText", StringOf(m_dataMgr, StringSectionOf(m_dataMgr), kNewText));
    } else {
        m_list->Select(m_dataMgr, old);
    }
    // Written after Select, which sets the name of the entry it selects and would otherwise
    // replace the typed one.
    m_dataMgr->SetOptionW("wmName", typed);
    std::string value;
    // Only paper size and orientation are copied to the preview here; the preview's colour setting
    // is not reset as it is in SyncWatermarkPreviewSettings.
    if (SUCCEEDED(m_dataMgr->GetOptionString("PaperSize", value))) m_dataMgr->SetOptionString("wmPreviewPaperSize", value);
    if (SUCCEEDED(m_dataMgr->GetOptionString("Orientation", value))) {
        m_dataMgr->SetOptionString("wmPreviewOrientation", value);
    }
    return 1;
}

}  // namespace Kwpf
