// The installable-options and bidirectional set-up dialogs of the device sheet.
#include "configtab/optionsdlg.h"

#include <win/metrics.h>

#include <memory>
#include <new>
#include <vector>

#include "autoconfig/adcinfocontrol.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

}  // namespace

// Drives the controls of the installable-options and bidirectional dialogs through the data
// manager they are given. An entry of the options list is a feature in its own right: the option
// names of the bound feature are looked up again as features, to read their settings and to step
// them. A change by double click, by combo box or by Defaults also empties the stored network
// address. The two controls that ask the printer share one helper and afterwards show what it
// stored. The makers at the end build the controls from the arguments of a table.
void ForgetNetworkAddress(IDataMgr* dataMgr) {
    if (dataMgr) dataMgr->SetOptionW("NetworkAddress", u"");
}

void RunDeviceAutoConfiguration(HWND dialog, IDataMgr* dataMgr) {
    if (!dataMgr) return;
    std::unique_ptr<CADCInfomationControl> control(new (std::nothrow) CADCInfomationControl(dialog, dataMgr));
    // If the allocation fails the run ends silently: nothing is configured and no result text is
    // written.
    if (!control) return;
    std::string address;
    control->ExecuteAndReport(address);
}

// ---------------------------------------------------------------------------------------------
// Option list

// The list stays readable on a sheet without permission: only its binding's state counts.
void CListBox_OptionList::UpdateDisplay() {
    // A list without a binding counts as normal. The disabled state keeps the list visible but
    // greyed, while the hidden state or an unsupported feature both hides and disables it; the
    // title window follows the list in either case.
    const int state = m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal;
    const bool supported = IsFeatureSupported();
    const int show = state != kStateHidden && supported ? SW_SHOW : SW_HIDE;
    const BOOL enable = state != kStateDisabled && state != kStateHidden && supported ? TRUE : FALSE;
    for (HWND window : {m_hWnd, m_hTitle}) {
        if (!window) continue;
        ShowWindow(window, show);
        EnableWindow(window, enable);
    }
}

LRESULT CListBox_OptionList::OnCommand(CMsgInfo& msg) {
    // A double click is handled entirely here and does not reach the base list; every other
    // message does.
    if (msg.m_message == WM_COMMAND && HIWORD(msg.m_wParam) == LBN_DBLCLK) return OnDoubleClick(msg);
    return CListBox::OnCommand(msg);
}

void CListBox_OptionList::MeasureItemHeight() {
    // The height is measured once and then kept. A failed attempt leaves it at 0, so the next call
    // tries again.
    if (m_itemHeight > 0 || !m_hWnd) return;
    HDC dc = GetDC(m_hWnd);
    if (!dc) return;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) {
        m_itemHeight = (metrics.tmHeight - 3) * GetDeviceCaps(dc, LOGPIXELSY) / 96;
    }
    // The list's font belongs to the window, so the previous font goes back into the device
    // context before that is released.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(m_hWnd, dc);
}

void CListBox_OptionList::ApplyChanges(int mask, bool valueChanged) {
    CListBox::ApplyChanges(mask, valueChanged);
    if (!m_hWnd) return;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // Other kinds of change only repaint the list. The entries, and with them the need for a
    // scroll bar, are looked at again only after a new binding or a change of option states.
    if (!(mask & (kChangeRebound | kChangeOptionStates))) return;
    MeasureItemHeight();
    const LRESULT entries = SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Without a height the rows that fit cannot be counted: the scroll bar is then shown
    // whenever there are entries, so that none is out of reach.
    const bool scroll =
        m_itemHeight > 0 ? (client.bottom - client.top) / m_itemHeight < entries : entries > 0;
    // With a client height of 100 and entries of 13, seven rows fit: seven entries need no scroll
    // bar, eight do.
    ShowScrollBar(m_hWnd, SB_VERT, scroll ? TRUE : FALSE);
    // The scroll bar changes the width left for the entries, and the two columns are laid out from
    // that width, so the list is painted again.
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool GetInstallableOptionTexts(IDataMgr* dataMgr, CDspInfo* binding, unsigned visiblePosition, std::u16string& left,
                               std::u16string& right) {
    left.clear();
    right.clear();
    if (!binding || !dataMgr) return false;
    // The position counts visible entries only, so it is checked against their number before it is
    // turned into an index among all options, which is then checked again.
    if (visiblePosition >= binding->CountVisibleOptions(binding->GetOptionCount())) return false;
    const unsigned index = binding->VisibleToIndex(visiblePosition);
    if (index >= binding->GetOptionCount()) return false;
    const std::string option = binding->GetOptionName(index);
    std::u16string name;
    // A missing display name leaves its column empty but does not fail the call; false is kept for
    // a position that names no option.
    if (dataMgr->GetOptionDisplayNameW(binding->GetFeatureName(), option, name)) left = StripAccelerators(name);
    std::string current;
    // Here the option's name serves as a feature name: its stored value is the current setting,
    // whose display name is then looked up under that same feature.
    if (dataMgr->GetOptionString(option, current) == S_OK) {
        std::u16string value;
        if (dataMgr->GetOptionDisplayNameW(option, current, value)) right = value;
    }
    return true;
}

bool CListBox_OptionList::GetItemTexts(unsigned visiblePosition, std::u16string& left, std::u16string& right) {
    return GetInstallableOptionTexts(m_dataMgr, m_dspInfo, visiblePosition, left, right);
}

// The options carry no constraint marks of their own.
void CListBox_OptionList::DrawItemMark(DRAWITEMSTRUCT*) {}

void CListBox_OptionList::DrawItemText(DRAWITEMSTRUCT* item) {
    std::u16string left, right;
    // An owner-drawn list without entries asks for item -1, which as an unsigned position lies
    // beyond the visible count, so nothing is drawn.
    if (!item || !GetItemTexts(item->itemID, left, right)) return;
    SetBkMode(item->hDC, TRANSPARENT);
    // Each text gets half of the row, less one pixel at its left: in a row from 0 to 200 the name
    // runs from 1 to 100 and the setting from 101 to 200. A longer text is cut with an ellipsis
    // instead of running into the other half.
    const int width = item->rcItem.right - item->rcItem.left;
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    RECT leftRect = item->rcItem;
    leftRect.left = item->rcItem.left + 1;
    leftRect.right = item->rcItem.left + width / 2;
    DrawTextW(item->hDC, left.c_str(), static_cast<int>(left.size()), &leftRect, format);
    RECT rightRect = item->rcItem;
    rightRect.left = item->rcItem.left + width / 2 + 1;
    DrawTextW(item->hDC, right.c_str(), static_cast<int>(right.size()), &rightRect, format);
}

LRESULT CListBox_OptionList::OnDoubleClick(CMsgInfo& msg) {
    // The list stays enabled on a sheet without permission, so the permission has to be tested
    // here, before anything is changed.
    if (!m_uiInfo || !m_uiInfo->CanChangeSettings() || !m_dspInfo || !m_dataMgr) return 1;
    const LRESULT position = SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
    // The list box answers -1 when no entry is selected.
    if (position < 0) return 1;
    const unsigned index = m_dspInfo->VisibleToIndex(static_cast<unsigned>(position));
    if (index >= m_dspInfo->GetOptionCount()) return 1;
    const std::string feature = m_dspInfo->GetOptionName(index);
    // The list's own binding is for the feature that holds the options. Stepping one of them needs
    // a binding of its own, which lives only for this click.
    std::unique_ptr<CDspInfo> binding(CDspInfo::Create(m_dataMgr, feature, nullptr));
    if (!binding) return 1;
    binding->Update(feature);
    binding->ReadValue();
    // The state is asked for after the binding has been updated and its value read; an option that
    // is disabled or hidden is not stepped.
    if (binding->GetDisplayState() != kStateNormal) return 1;
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    // The next selectable index counts hidden options too, so it is converted through the count of
    // visible options before it is passed on. Only a change that succeeds repaints the list and
    // drops the network address; a refused one leaves both alone.
    if (binding->ChangeOption(&creator, binding->CountVisibleOptions(binding->NextSelectableIndex()))) {
        PostRefresh(msg);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        ForgetNetworkAddress(m_dataMgr);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Product name

bool CStaticText_ProductName::Refresh(CMsgInfo&) {
    // The printer is queried only when the check reports a change. If the query fails, the text
    // already in the window stays.
    if (CheckChanges() != 0 && m_hWnd && m_dataMgr) {
        CPrinterInfoBuffer info(m_dataMgr->GetPrinterHandle(), 2);
        if (info.Fetch()) {
            const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
            // The text shown is the driver name of the printer record, not the name of the print
            // queue; a record without one gives an empty text.
            SetWindowTextW(m_hWnd, record->pDriverName ? record->pDriverName : u"");
        }
        ApplyTitleFont();
    }
    UpdateDisplay();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Settings to change

LRESULT CComboBox_SettingsToChange::OnCommand(CMsgInfo& msg) {
    // Only a new selection drops the address, and it does so before the base class handles the
    // change; opening or closing the combo box leaves it alone.
    if (msg.m_message == WM_COMMAND && HIWORD(msg.m_wParam) == CBN_SELCHANGE) ForgetNetworkAddress(m_dataMgr);
    return CComboBox::OnCommand(msg);
}

void CComboBox_SettingsToChange::ApplyChanges(int mask, bool valueChanged) {
    CComboBox::ApplyChanges(mask, valueChanged);
    // The content is loaded again whatever the mask says, also for changes after which the base
    // class may not do so.
    ReloadContent();
}

// ---------------------------------------------------------------------------------------------
// Defaults of the options

LONG_PTR CButton_DefaultOptions::RestoreDefaults() {
    ForgetNetworkAddress(m_dataMgr);
    // The base class restores the defaults first, because the two creep sizes and the rules below
    // write over what it has set. Its result is what the caller gets, whatever happens to these
    // later steps.
    const LONG_PTR result = CButton::RestoreDefaults();
    if (!m_dataMgr) return result;
    for (const char* feature : {"NormalPaperCreepSize", "ThickPaperCreepSize"}) {
        std::vector<std::string> values;
        // The first listed default is taken even if there are several; a feature without one stays
        // as the base class left it.
        if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) == S_OK && !values.empty()) {
            m_dataMgr->SetOptionString(feature, values[0]);
        }
    }
    // The rules of an opening sheet run again over the restored options.
    CFinalSolutionsInfo solutions;
    // The solutions are written back only if the resolution succeeds, each as a plain option value
    // and in the order given.
    if (m_dataMgr->ResolveWithLayoutRules(0, 0, "AllProp", "OPEN", solutions)) {
        for (const CstKindRecord& record : solutions.GetSolutions()) {
            m_dataMgr->SetOptionString(record.feature, record.value);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Asking the printer

LRESULT CButton_GetprinterInfomation::OnCommand(CMsgInfo& msg) {
    RunDeviceAutoConfiguration(m_hDlg, m_dataMgr);
    // The run changed settings and wrote its report: the dialog shows them, also when the
    // button has no action of its own (whose handling then posts no refresh).
    PostRefresh(msg);
    return CButton::OnCommand(msg);
}

int CButton_GetprinterInfomation::LimitStateWithoutPermission(int state) { return state; }

bool CRadioButtons_BiDirectionalCommunication::IsOptionButtonChecked(const std::string& buttonName) {
    if (!m_dataMgr) return false;
    std::u16string library;
    DWORD id = 0;
    try {
        if (!m_dataMgr->GetResource(buttonName, "Resource", library, id)) return false;
    } catch (...) {
        return false;  // a name the layout does not list
    }
    return IsDlgButtonChecked(m_hDlg, static_cast<int>(id)) == BST_CHECKED;
}

void CRadioButtons_BiDirectionalCommunication::RunAutoConfiguration() {
    RunDeviceAutoConfiguration(m_hDlg, m_dataMgr);
}

LRESULT CRadioButtons_BiDirectionalCommunication::OnCommand(CMsgInfo& msg) {
    int item = 0;
    if (msg.m_message == WM_COMMAND) {
        // The control's id sits in a different place in each message: the low word of wParam for a
        // command, the header for a notification and the whole of wParam for a drawing request.
        // Any other message leaves it 0, which matches no case below.
        item = LOWORD(msg.m_wParam);
    } else if (msg.m_message == WM_NOTIFY && msg.m_lParam) {
        item = static_cast<int>(reinterpret_cast<const NMHDR*>(msg.m_lParam)->idFrom);
    } else if (msg.m_message == WM_DRAWITEM) {
        item = static_cast<int>(msg.m_wParam);
    }
    // Switching on asks the printer first, so that the change is resolved against what it has.
    if (item == 30096 && IsOptionButtonChecked("RBN_D038_BiDirectionalCommunication_On")) {
        RunAutoConfiguration();
        // The run may have stored other values, so the binding reads its value again before it is
        // shown.
        if (m_dspInfo) m_dspInfo->ReadValue();
        ShowValue();
        // Showing the value read back checks the button of the stored option: the button the
        // user clicked is checked again, so that the change below is the one the user asked for.
        for (const Button& button : m_buttons) {
            CheckDlgButton(m_hDlg, button.id, button.id == item ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    return CRadioButtons::OnCommand(msg);
}

// ---------------------------------------------------------------------------------------------
// Result of the automatic configuration

void CEdit_ADCResult::OnInitDialog(CMsgInfo& msg) {
    // The text of an earlier run is emptied before the first refresh, which would otherwise show
    // it in the newly opened dialog.
    if (m_dataMgr) m_dataMgr->SetOptionW("ADCResult", u"");
    m_leaving = false;
    Refresh(msg);
}

// The state is passed on unchanged, so a missing permission does not grey out the result text.
int CEdit_ADCResult::LimitStateWithoutPermission(int state) { return state; }

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeOptionListBox(const CtrlTableArgs& a) {
    // Like the other makers, this one returns null instead of throwing when memory runs out, so
    // the result must be tested before use.
    return new (std::nothrow) CListBox_OptionList(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeProductNameText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_ProductName(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakeSettingsToChangeCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_SettingsToChange(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeDefaultOptionsButton(const CtrlTableArgs& a) {
    // Buttons also take the name of their dialog, since their defaults and help topic are looked
    // up by it.
    return new (std::nothrow) CButton_DefaultOptions(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeGetPrinterInfoButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_GetprinterInfomation(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeBiDirectionalRadioButtons(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_BiDirectionalCommunication(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeADCResultEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CEdit_ADCResult(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
