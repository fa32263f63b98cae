// The watermark editor: its opening and OK, and its name, position and Defaults controls.
#include "watermark/wmeditor.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "constraints/cstmessages.h"
#include "controls/dspinfo.h"
#include "dialogs/dspclasses.h"
#include "model/datamgr.h"
#include "watermark/wmcontrols.h"
#include "watermark/wmlist.h"

namespace Kwpf {

namespace {

constexpr UINT kNewName = 21089;
constexpr UINT kNewText = 21091;
constexpr int kNameItem = 41002;
constexpr int kBitmapItem = 41011;

// Without a data manager the answer is empty, so a comparison with "True" and one with "False"
// both fail. Callers therefore choose which of the two words they test for.
std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

std::u16string ReadW(IDataMgr* dataMgr, const char* feature) {
    std::u16string value;
    if (dataMgr) dataMgr->GetOptionW(feature, value);
    return value;
}

std::u16string Section(IDataMgr* dataMgr) {
    std::u16string section;
    if (dataMgr) dataMgr->GetResourceSection("String", section);
    return section;
}

std::u16string StringOf(IDataMgr* dataMgr, const std::u16string& section, UINT id) {
    std::u16string text;
    if (dataMgr) dataMgr->LoadStringFromDlls(section, id, text);
    return text;
}

// An empty text also counts as only blanks, because all_of holds for an empty range. Callers that
// accept an empty text must test for it first.
bool OnlyBlanks(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswspace(c) != 0; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog

CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange), m_list(dataMgr ? CWaterMarkList::GetInstance(dataMgr) : nullptr) {
    if (!dataMgr) return;
    // The name is kept before any control can change it. OnOK compares against it to tell a rename
    // from a plain save, and the Defaults button uses it to find the watermark to go back to.
    dataMgr->SetOptionW("wmOldName", ReadW(dataMgr, "wmName"));
    dataMgr->SetOptionString("IsOpenWatermarkDialog", "True");
}

LRESULT CDlgEditWatermark::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr && Read(m_dataMgr, "IsNewWatermark") == "True") {
        const std::u16string section = Section(m_dataMgr);
        // The starting text and name are written after Select, so they stand whatever Select
        // leaves in those two settings. wmOldName keeps the value from the constructor.
        if (m_list) m_list->Select(m_dataMgr, std::u16string());
        m_dataMgr->SetOptionW("wmText", StringOf(m_dataMgr, section, kNewText));
        m_dataMgr->SetOptionW("wmName", StringOf(m_dataMgr, section, kNewName));
    }
    // The preview settings are brought up to date before the base class initialises the dialog, so
    // that they already match the watermark chosen above.
    SyncWatermarkPreviewSettings(m_dataMgr);
    return CDspDlg::OnInitDialog(msg);
}

// The checks run from the name to the bitmap, and each refusal returns with the dialog still open.
// Settings are changed here only once all those checks have passed, then the watermark is saved,
// and the dialog ends only after a successful save.
void CDlgEditWatermark::OnOK(CMsgInfo& msg) {
    IDataMgr* data = m_dataMgr;
    if (!data || !m_list || !CanApply(msg)) return;
    const std::u16string section = Section(data);
    const std::u16string name = ReadW(data, "wmName");
    const std::string feature = "Watermark";
    auto focusName = [&] { SetFocus(GetDlgItem(m_hWnd, kNameItem)); };
    // A watermark is never lost silently: without a name nothing could be stored.
    if (name.empty() || OnlyBlanks(name)) {
        CCstMessage_96(data, section, m_hWnd).ShowFor("wmName");
        focusName();
        return;
    }
    // A predefined watermark cannot be replaced, so its name is refused outright instead of
    // leading to the question asked for user-defined ones.
    if (m_list->IsPredefined(name)) {
        CCstMessage_81(data, section, m_hWnd).Show();
        return;
    }
    const bool full = m_list->GetCount() >= m_list->GetCapacity(data);
    const int userCapacity = static_cast<int>(m_list->GetUserCapacity(data));
    // Saving under a user-defined name takes no further place, so a full list matters only for
    // other names. Opened as "A", a save as "A" goes through without a question, a save as an
    // existing user-defined "B" asks before replacing it, and a save as an unused "C" is refused
    // when the list is full.
    if (Read(data, "IsNewWatermark") == "False") {
        if (full && !m_list->IsUserDefined(name)) {
            CCstMessage_29(data, section, m_hWnd, feature, userCapacity).Show();
            focusName();
            return;
        }
        if (name != ReadW(data, "wmOldName") && m_list->IsUserDefined(name) &&
            CCstMessage_30(data, section, m_hWnd, feature, name).Show() != IDOK) {
            focusName();
            return;
        }
    } else {
        // Every value other than "False" is treated as a new watermark. Capacity is tested before
        // the name, so the user is not asked about replacing one when the list is full anyway.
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
    // Only an empty path is refused at this point; whether the file exists or may be opened is not
    // looked at.
    if (type == "Bitmap" && ReadW(data, "wmBitmap").empty()) {
        CCstMessage_80(data, section, m_hWnd).Show();
        SetFocus(GetDlgItem(m_hWnd, kBitmapItem));
        return;
    }
    // What the kind of watermark does not use goes back to fixed values.
    if (type == "Text") {
        // Border, angle, colour and font belong to a text watermark too and keep the user's
        // values.
        data->SetOptionW("wmBitmap", std::u16string());
        data->SetOptionInt("wmScale", 100);
        data->SetOptionString("wmTimeFormat", "DateAndTime");
    } else {
        std::u16string text;
        data->LoadString(kNewText, text);
        data->SetOptionW("wmText", text);
        // A time stamp is drawn as text, so it gives up only the bitmap, the scale and the typed
        // text, and keeps its time format and its look. The branch after it serves bitmaps, which
        // keep path and scale and lose everything that styles text.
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
            // The default font comes as raw bytes with their length and is passed on in the same
            // form. If it cannot be read, the current font stays.
            if (SUCCEEDED(data->GetFeatureAttribute("wmLogfont", "DefaultOption", &kind, &font, &size)) && font) {
                data->ApplyOptionUpdate("wmLogfont", font, size);
            }
        }
    }
    // SaveAsUser is handed only the data manager and the name, so the settings must have their
    // final values before this call.
    if (FAILED(m_list->SaveAsUser(data, name))) {
        // The store refused the watermark: say so and keep the dialog, rather than close on it.
        CCstMessage_96(data, section, m_hWnd).ShowFor("wmName");
        focusName();
        return;
    }
    data->ChangeOptionDefault("Watermark", "None", data->GetCstHandler(), m_hWnd);
    // For PostScript output a bitmap is not left on "Transparency" but moved to "Background". Text
    // and time stamp watermarks keep the option as it is.
    if (Read(data, "PDLKind") == "PS" && Read(data, "WatermarkOptions") == "Transparency" && type == "Bitmap") {
        data->SetOptionString("WatermarkOptions", "Background");
    }
    data->SetOptionString("IsOpenWatermarkDialog", "False");
    // The preview is synchronised last, after the option and the open flag have changed, so that
    // it starts from the final settings.
    SyncWatermarkPreviewSettings(data);
    EndDialog(m_hWnd, IDOK);
}

// ---------------------------------------------------------------------------------------------
// Name and text

bool CEditBox_WmName::IsTextCodeValid(const std::u16string&) { return true; }

// An empty box is acceptable here, so the user can clear it and type anew or leave it for another
// control. OnOK is where an empty name is refused.
bool CEditBox_WmName::IsTextAcceptable(const std::u16string& text) {
    return CEditBoxMBCS::IsTextAcceptable(text) && (text.empty() || !OnlyBlanks(text));
}

LRESULT CEditBox_WmName::StoreWindowText(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const std::u16string text = ReadWindowText();
    // Unchanged text ends here, which spares the write and the refresh of the other controls.
    if (text == m_dspInfo->GetText()) return 1;
    m_dspInfo->SetText(text);
    if (m_dspInfo->WriteValue()) PostRefresh(msg);
    // With the undo buffer emptied, the edit box cannot step back to text from before this store.
    SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

// StoreWindowText writes text without judging it, so a rejected text may already be in the
// setting. Going back therefore restores the window, the display object and the setting together.
// With "Draft" accepted earlier and only blanks typed now, the message appears, "Draft" returns to
// all three and the focus comes back to the box.
LRESULT CEditBox_WmName::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo || !IsValidationWanted(&msg)) return 1;
    const std::u16string text = ReadWindowText();
    if (IsTextAcceptable(text)) {
        m_lastAccepted = text;
        return 1;
    }
    ShowInvalidInputMessage();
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
// Position and Defaults

LRESULT CRadioButtons_WmPosition::OnCommand(CMsgInfo& msg) {
    if (m_dspInfo) {
        // The button count stands for "none checked", as it is one past the last valid index.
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

LONG_PTR CButton_DefaultWatermark::RestoreDefaults() {
    if (!m_list || !m_dataMgr) return 0;
    // The typed name is read before Select and written back afterwards, so restoring the defaults
    // does not cost the user the name.
    const std::u16string typed = ReadW(m_dataMgr, "wmName");
    const std::u16string old = ReadW(m_dataMgr, "wmOldName");
    // Only an existing watermark that was opened under a predefined name has defaults of its own
    // to return to. In the other cases the start is the empty selection with the standard text.
    if (!m_list->IsPredefined(old) || Read(m_dataMgr, "IsNewWatermark") != "False") {
        m_list->Select(m_dataMgr, std::u16string());
        m_dataMgr->SetOptionW("wmText", StringOf(m_dataMgr, Section(m_dataMgr), kNewText));
    } else {
        m_list->Select(m_dataMgr, old);
    }
    m_dataMgr->SetOptionW("wmName", typed);
    std::string value;
    // The preview takes paper size and orientation from the current document settings; when one of
    // them cannot be read, its preview value stays.
    if (SUCCEEDED(m_dataMgr->GetOptionString("PaperSize", value))) m_dataMgr->SetOptionString("wmPreviewPaperSize", value);
    if (SUCCEEDED(m_dataMgr->GetOptionString("Orientation", value))) {
        m_dataMgr->SetOptionString("wmPreviewOrientation", value);
    }
    return 1;
}

}  // namespace Kwpf
