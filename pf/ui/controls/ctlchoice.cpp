// Radio groups, check boxes and static texts.
#include "controls/ctlchoice.h"

#include <list>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// A creator for one change, over the "String" section and the dialog.
struct MessageCreator {
    MessageCreator(IDataMgr* dataMgr, HWND dialog) : creator(dataMgr, StringSectionOf(dataMgr), dialog) {}
    CCstMessageCreator creator;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Radio groups

CRadioButtons::CRadioButtons(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             int titleSuffixId)
    : CCtrlBase(uiInfo, dataMgr, dialog, name, titleSuffixId) {}

// The order of this list matters: the button at position i stands for option i throughout the
// class. Without a data manager or a readable layout the list is empty.
std::list<std::string> CRadioButtons::EnumButtons() {
    std::list<std::string> children;
    if (m_dataMgr) ReadLayout([&] { return m_dataMgr->EnumLayout(m_name, children, false); });
    return children;
}

// Gives 0 when the layout names no resource for the child, and IsOwnId therefore refuses 0. The
// library part of the resource is not used.
int CRadioButtons::ButtonIdOf(const std::string& child) {
    std::u16string library;
    DWORD id = 0;
    if (!ReadLayout([&] { return m_dataMgr->GetResource(child, "Resource", library, id); })) return 0;
    return static_cast<int>(id);
}

// Goes by the layout instead of m_buttons, so it reaches the buttons even while that list is
// empty.
void CRadioButtons::HideAllButtons() {
    for (const std::string& child : EnumButtons()) {
        HWND window = GetDlgItem(m_hDlg, ButtonIdOf(child));
        ShowByState(kStateHidden, window);  // a null window hides the group and its title
    }
}

// Leaves m_buttons empty; ReloadContent fills it later. For an unsupported feature the buttons are
// hidden and the result is false.
bool CRadioButtons::Initialize(CToolTip* toolTip) {
    CCtrlBase::Initialize(toolTip);
    const std::list<std::string> children = EnumButtons();
    m_buttons.clear();
    const bool supported = IsFeatureSupported();
    for (const std::string& child : children) {
        HWND window = GetDlgItem(m_hDlg, ButtonIdOf(child));
        if (!supported) {
            ShowByState(kStateHidden, window);
        } else if (toolTip && window) {
            // Each button is a tool of its own, which lets OnToolTipGetDispInfo find the option
            // from the window the tip is for.
            toolTip->AddTool(window);
        }
    }
    return supported;
}

// Rebuilds m_buttons from the layout, then writes the option titles. It must run again whenever
// the group is bound to another feature, because the other methods rely on the list.
void CRadioButtons::ReloadContent() {
    UpdateTitle();
    m_buttons.clear();
    std::string groupTopic;
    ReadLayout([&] {
        groupTopic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
        return true;
    });
    for (const std::string& child : EnumButtons()) {
        Button button;
        button.id = ButtonIdOf(child);
        ReadLayout([&] {
            button.helpTopic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", child);
            return true;
        });
        // A button without a help topic of its own takes the one of the group.
        if (button.helpTopic.empty()) button.helpTopic = groupTopic;
        button.window = GetDlgItem(m_hDlg, button.id);
        // Added even if the dialog has no such window; leaving it out would shift all later
        // buttons to the wrong option.
        m_buttons.push_back(button);
    }
    SetButtonTexts();
}

// Pairs button i with option i and stops at the shorter list: with three buttons and two options,
// the third button keeps its text.
void CRadioButtons::SetButtonTexts() {
    if (!m_dspInfo) return;
    const unsigned count = m_dspInfo->GetOptionCount();
    for (size_t i = 0; i < m_buttons.size() && i < count; ++i) {
        const std::u16string text = SelectTitleVariant(m_dspInfo->GetOptionTitle(static_cast<unsigned>(i)));
        if (m_buttons[i].window) SetDlgItemTextW(m_hDlg, m_buttons[i].id, text.c_str());
    }
}

void CRadioButtons::ShowValue() {
    if (m_dspInfo && !m_buttons.empty()) {
        const unsigned current = m_dspInfo->GetCurrentIndex();
        // A current option without a button checks none of them.
        const int checked = current < m_buttons.size() ? m_buttons[current].id : 0;
        // Windows clears the buttons whose ids lie between the first and the last and checks the
        // given one, so the ids of a group must form one range with no other group's buttons
        // inside.
        CheckRadioButton(m_hDlg, m_buttons.front().id, m_buttons.back().id, checked);
    }
    UpdateDisplay();
}

// Shows the group first, then works out a state for each button from the feature and its option.
// Hidden wins over disabled, and disabled over normal: a disabled feature with a hidden option
// gives a hidden button.
void CRadioButtons::UpdateDisplay() {
    ApplyDisplayState(nullptr);
    if (m_dspInfo) {
        const int feature = m_dspInfo->GetDisplayState();
        const unsigned count = m_dspInfo->GetOptionCount();
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            // A button the options do not reach stands for nothing and stays hidden.
            const int option = i < count ? m_dspInfo->GetOptionState(static_cast<unsigned>(i)) : kStateHidden;
            int state = kStateNormal;
            if (feature == kStateHidden || option == kStateHidden) {
                state = kStateHidden;
            } else if (feature == kStateDisabled || option == kStateDisabled) {
                state = kStateDisabled;
            }
            // The permission limit comes after the two states are combined, so it works on the
            // final state.
            if (!HasPermission()) state = LimitStateWithoutPermission(state);
            if (m_buttons[i].window) ShowByState(state, m_buttons[i].window);
        }
    }
    // Comes last so that it overrides whatever the steps above have shown.
    if (!IsFeatureSupported()) HideAllButtons();
}

bool CRadioButtons::IsOwnId(int id) {
    // ButtonIdOf gives 0 for a button without a resource; without this test such a button would
    // claim id 0 as its own.
    if (id == 0) return false;
    if (id == m_id) return true;
    for (const Button& button : m_buttons) {
        if (button.id == id) return true;
    }
    return false;
}

bool CRadioButtons::IsOwnWindow(HWND window) {
    // Buttons missing from the dialog have a null window and would match a null argument.
    if (!window) return false;
    if (window == m_hWnd) return true;
    for (const Button& button : m_buttons) {
        if (button.window == window) return true;
    }
    return false;
}

LRESULT CRadioButtons::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    // The list size stands for "none checked", as no button has that position.
    size_t checked = m_buttons.size();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (IsDlgButtonChecked(m_hDlg, m_buttons[i].id) == BST_CHECKED) {
            checked = i;
            break;
        }
    }
    // No checked button, or one the options do not reach, changes nothing; the refresh shows the
    // setting again.
    if (checked < m_buttons.size() && checked < m_dspInfo->GetOptionCount()) {
        MessageCreator creator(m_dataMgr, m_hDlg);
        // The result is not needed: the refresh is posted either way, so a refused change puts the
        // old button back.
        m_dspInfo->ChangeOption(&creator.creator, m_dspInfo->CountVisibleOptions(static_cast<unsigned>(checked)));
    }
    PostRefresh(msg);
    return 1;
}

// Finds the button by its window and offers the title of the option at the same position. Without
// a match, or for a button beyond the options, the notification is left as it came.
LRESULT CRadioButtons::OnToolTipGetDispInfo(CMsgInfo& msg) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam);
    HWND target = GetMsgTargetWindow(msg);
    if (!info || !target || !m_dspInfo) return 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].window != target) continue;
        if (i >= m_dspInfo->GetOptionCount()) return 0;
        std::u16string text = StripAccelerators(SelectTitleVariant(m_dspInfo->GetOptionTitle(static_cast<unsigned>(i))));
        // Leading blanks are cut, so "  Draft" loses two characters; a title of nothing but blanks
        // becomes empty.
        const size_t first = text.find_first_not_of(u' ');
        text.erase(0, first == std::u16string::npos ? text.size() : first);
        // The notification's own buffer holds 79 characters and the terminator.
        constexpr size_t kRoom = sizeof(info->szText) / sizeof(info->szText[0]) - 1;
        if (text.size() > kRoom) text.resize(kRoom);
        text.copy(reinterpret_cast<char16_t*>(info->szText), text.size());
        // copy() writes no terminator. The cut to kRoom above leaves space for this one.
        info->szText[text.size()] = 0;
        // Points into the notification's own buffer, because the local string is gone once the
        // method returns.
        info->lpszText = info->szText;
        return 0;
    }
    return 0;
}

// The button's topic already includes the group's as a fallback from ReloadContent, so the base
// class is asked just when the target is none of the buttons.
std::string CRadioButtons::GetHelpTopic(CMsgInfo& msg) {
    HWND target = GetMsgTargetWindow(msg);
    for (const Button& button : m_buttons) {
        if (target && button.window == target) return button.helpTopic;
    }
    return CCtrlBase::GetHelpTopic(msg);
}

// Puts the feature back to its "DefaultOption" during setup. The first test ends the method once
// the control is bound, so a later call does not overwrite a choice made since.
bool CRadioButtons_Units::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    std::string feature;
    if (!ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); }) || feature.empty()) return false;
    std::vector<std::string> defaults;
    std::string current;
    // The option is written just when it differs from the default; a missing default or an
    // unreadable option leaves it alone and still counts as success.
    if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) == S_OK && !defaults.empty() &&
        m_dataMgr->GetOptionString(feature, current) == S_OK && current != defaults.front()) {
        m_dataMgr->SetOptionString(feature, defaults.front());
    }
    return true;
}

// The buttons are rebuilt before the value is shown, because ShowValue looks up the current option
// in m_buttons.
void CRadioButtons_Units::ApplyChanges(int mask, bool) {
    if (mask & kChangeRebound) ReloadContent();
    ShowValue();
}

// ---------------------------------------------------------------------------------------------
// Check box

void CCheckBox::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

// The box's own text is its title.
int CCheckBox::GetTitleId() { return GetId(); }
// Left empty so that the box, being its own title, does not get the title font of the base class.
void CCheckBox::ApplyTitleFont() {}
HWND CCheckBox::GetSubclassWindow() { return GetHandle(); }

// Gives the index of the first option with a matching name, comparing case exactly: for "Off" and
// "On", true gives 1 and false gives 0. Without a match the result is 0.
unsigned CCheckBox::FindOnOffOption(bool on) {
    if (!m_dspInfo) return 0;
    for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
        const std::string name = m_dspInfo->GetOptionName(i);
        if (on ? (name == "On" || name == "True") : (name == "Off" || name == "False")) return i;
    }
    return 0;
}

void CCheckBox::ShowValue() {
    if (m_dspInfo) {
        const bool on = m_dspInfo->GetCurrentIndex() == FindOnOffOption(true);
        CheckDlgButton(m_hDlg, m_id, on ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateDisplay();
}

// Takes the state the box shows now as the wish and turns it into an option index. The refresh
// follows whether or not the change was accepted, so the box returns to the real setting after a
// refusal.
LRESULT CCheckBox::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    const bool on = IsDlgButtonChecked(m_hDlg, m_id) == BST_CHECKED;
    const unsigned option = FindOnOffOption(on);
    MessageCreator creator(m_dataMgr, m_hDlg);
    m_dspInfo->ChangeOption(&creator.creator, m_dspInfo->CountVisibleOptions(option));
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Static texts

void CStaticText::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

// The title is written just when something changed, but the display state is applied on each
// refresh.
bool CStaticText::Refresh(CMsgInfo&) {
    if (CheckChanges() != 0) UpdateTitle();
    UpdateDisplay();
    return true;
}

// The text is the control's own window.
int CStaticText::GetTitleId() { return GetId(); }
void CStaticText::ApplyTitleFont() {}
HWND CStaticText::GetSubclassWindow() { return GetHandle(); }
// Takes up the base class's font step again, which CStaticText leaves empty.
void CStaticTextWithGroup::ApplyTitleFont() { CCtrlBase::ApplyTitleFont(); }
void CStaticTextTitle::ApplyTitleFont() { CCtrlBase::ApplyTitleFont(); }

// Keeps the text equal to the current option's "*Description:". An option without one clears the
// text, while an option that cannot be read leaves it as it is.
int CStaticTextDescription::CheckChanges() {
    int mask = CCtrlBase::CheckChanges();
    std::string option;
    const std::string feature = GetFeatureName();
    if (!m_dataMgr || m_dataMgr->GetOptionString(feature, option) != S_OK) return mask;
    std::vector<std::string> values;
    std::u16string text;
    if (m_dataMgr->GetOptionAttributeList(feature, option, "*Description:", values) == S_OK && !values.empty()) {
        text = Utf8ToWString(values.front());
    }
    if (text != GetText()) {
        SetText(text);
        // Reported as a rebinding because a refresh that tests the mask then rewrites the title,
        // for which GetTitleText supplies the new text.
        mask |= kChangeRebound;
    }
    return mask;
}

const std::u16string& CStaticTextDescription::GetTitleText() { return GetText(); }

bool CStaticText_Units::Refresh(CMsgInfo&) {
    CheckChanges();
    std::string units;
    UINT id = 0;
    // Reads the feature "Units" by its fixed name, not the feature this control is bound to.
    if (m_dataMgr && m_dataMgr->GetOptionString("Units", units) == S_OK) {
        if (units == "Millimeter") id = 13093;
        if (units == "Inches") id = 13094;
        if (units == "Point") id = 35235;
    }
    std::u16string text;
    // A unit other than the three above leaves id at 0 and shows an empty text. An id other than 0
    // also proves that m_dataMgr is set, so the order of the two tests matters.
    if (id == 0 || !m_dataMgr->LoadString(id, text)) text.clear();
    SetDlgItemTextW(m_hDlg, GetId(), text.c_str());
    UpdateDisplay();
    return true;
}

// Hands the state back unchanged, so missing permission neither hides nor disables this text.
int CStaticText_Info::LimitStateWithoutPermission(int state) { return state; }

void CStaticControl::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

// The display state is brought up to date before UpdateDisplay applies it; the other way round the
// control would show the state of the previous refresh.
bool CStaticControl::Refresh(CMsgInfo&) {
    CheckChanges();
    if (m_dspInfo) m_dspInfo->UpdateDisplayState();
    UpdateDisplay();
    return true;
}

LRESULT CStaticControl::OnContextMenu(CMsgInfo&) { return 0; }

}  // namespace Kwpf
