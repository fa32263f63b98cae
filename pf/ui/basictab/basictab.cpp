/*
 * Adds to the generic dialog controls the rules that zoom, job type, copies, booklet, dual-colour
 * hue and edge erase need. The controls meet through the settings of the IDataMgr they are given:
 * ticking the zoom box stores a value that the zoom field later shows, and job type and copies
 * read each other's setting to keep sample print from being combined with a single copy. Overrides
 * mostly call the base class and put their own rule before or after it, and that order matters.
 * The Make functions at the end build the controls from a CtrlTableArgs.
 */
#include "basictab/basictab.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "basictab/posterbooklet.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "description/preconfig.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// A null data manager or a setting that cannot be read counts as no match. A false result
// therefore does not prove that the setting holds some other value.
bool SettingIs(IDataMgr* data, const char* feature, const char* value) {
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

bool IsRestricting(int kind) { return kind == CAK_NOTALLOW || kind == CAK_DIMOUT || kind == CAK_HIDE; }

// The not-allowed message of sample print with one copy.
void ShowOneCopyRefused(IDataMgr* data, HWND parent) {
    CCstMessage_07 message(data, StringSectionOf(data), parent);
    message.ConfirmConstraintChange("Copies", "1", {{"JobType", "SamplePrint", CAK_NOTALLOW}});
}

// The copy count kept in the DEVMODE's dmCopies has no limits in the description; the box then
// takes the range the printer cores print (one to 999 copies).
class CDspInfo_Copies : public CDspInfo_Value {
public:
    using CDspInfo_Value::CDspInfo_Value;
    // The fallback range applies only when no *MaxValue: can be read; otherwise the limits set up
    // by the base class stand. The length of 3 is the number of digits in 999.
    bool SetFeature(const std::string& feature) override {
        if (!CDspInfo_Value::SetFeature(feature)) return false;
        int limit = 0;
        if (!ReadNumberAttribute("*MaxValue:", limit)) {
            m_minValue = kFewestCopies;
            m_maxValue = kMostCopies;
            m_maxLength = 3;
        }
        return true;
    }

private:
    static constexpr int kFewestCopies = 1;
    static constexpr int kMostCopies = 999;
};

}  // namespace

// ---- Application zoom -----------------------------------------------------------------------

LRESULT CCheckBox_ApplicationZoom::OnCommand(CMsgInfo& msg) {
    // The base class handles the command first, so the tick is tested in the state it leaves
    // behind. An unticked box ends here and the stored zoom stays as it was.
    const LRESULT result = CCheckBox::OnCommand(msg);
    if (IsDlgButtonChecked(m_hDlg, m_id) != BST_CHECKED) return result;
    std::u16string library;
    DWORD id = 0;
    // The description supplies the control id of the zoom field. If the lookup fails or the dialog
    // has no such control, the focus stays where it is, but the zoom is still reset to 100.
    if (ReadLayout([&] { return m_dataMgr->GetResource("EDT_T013_SpecifyZoomValue", "Resource", library, id); })) {
        if (HWND field = GetDlgItem(m_hDlg, static_cast<int>(id))) SetFocus(field);
    }
    m_dataMgr->SetOptionString("SpecifyZoomValue", "100");
    return result;
}

void CEditBox_ApplicationZoom::ApplyChanges(int, bool) {
    const bool zoomOff = SettingIs(m_dataMgr, "ApplicationZoom", "Off");
    const bool plain = SettingIs(m_dataMgr, "MultipleUp", "None") && SettingIs(m_dataMgr, "PageLayout", "None");
    // With zoom off, the field is locked for a plain page (no multiple-up and no page layout) and
    // for a poster. With zoom off and a multiple-up layout other than None, for example, it stays
    // editable unless the layout is Poster.
    const bool readOnly = zoomOff && (plain || SettingIs(m_dataMgr, "PageLayout", "Poster"));
    SendMessageW(m_hWnd, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    ReloadContent();
    ShowValue();
}

bool CEditBox_ApplicationZoom::CheckValueText(std::u16string& text) {
    // With zoom off the text is not put through the base check, whatever the field shows.
    if (SettingIs(m_dataMgr, "ApplicationZoom", "Off")) return false;
    return CEditBox_Value::CheckValueText(text);
}

LRESULT CEditBox_ApplicationZoom::OnKillFocus(CMsgInfo& msg) {
    // The base class deals with the loss of focus before the zoom is read back. The poster check
    // then works on the stored setting, not on the text in the window.
    const LRESULT result = CEditBox_Value::OnKillFocus(msg);
    if (!IsValidationWanted(&msg)) return result;
    std::string zoom;
    if (FAILED(m_dataMgr->GetOptionString("SpecifyZoomValue", zoom))) return result;
    // A warning takes the focus away: that focus loss must not check again.
    m_validating = true;
    RunPosterCheck(m_dataMgr, m_hWnd, "SpecifyZoomValue", zoom);
    m_validating = false;
    return result;
}

// ---- Job type -------------------------------------------------------------------------------

LRESULT CComboBox_JobType::OnSelEndOk(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected, which is taken as the first
    // row. A list row is not an option index, so it must be converted before an option name is
    // asked for.
    const unsigned option = m_dspInfo->VisibleToIndex(selected < 0 ? 0 : static_cast<unsigned>(selected));
    // Sample print chosen while Copies is 1 does not reach the base class: the choice is made
    // current in the binding, the message is shown and a refresh is posted. CSpinEditBox_Copies
    // guards the opposite direction, lowering the count while sample print is set.
    if (m_dspInfo->GetOptionName(option) == "SamplePrint" && SettingIs(m_dataMgr, "Copies", "1")) {
        m_dspInfo->SetCurrentIndex(option);
        CCstMessage_106(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg).Show();
        PostRefresh(msg);
        return 1;
    }
    return CComboBox::OnSelEndOk(msg);
}

void CButton_JobType::OpenActionDialog(const std::string& dialogName) {
    const int mayChange = m_uiInfo && m_uiInfo->CanChangeSettings() ? 1 : 0;
    // The dialog belongs to this function and is destroyed on return, so both commands below must
    // be finished with it when Execute returns.
    std::unique_ptr<CDspDlg> dialog(CDspCreator::CreateDlg(m_uiInfo, m_dataMgr, mayChange, dialogName));
    if (!dialog) return;
    dialog->SetParentWindow(m_hDlg);
    std::vector<std::string> action;
    // The second entry of the *Action: list is the name handed to the job type command. A shorter
    // list or a failed read opens nothing.
    if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action) != S_OK || action.size() < 2) return;
    const std::string& name = action[1];
    bool jobTypeCommand = false;
    if (IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr()) {
        CCustomizeInfo customization(manager);
        // The job type command is used when the default job type is SamplePrint or SecurePrint,
        // set either by customization or by pre-configuration. The pre-configuration is consulted
        // only if the customization does not already decide it.
        jobTypeCommand = customization.IsCustomizedDefaultValue("JobType", "SamplePrint") ||
                         customization.IsCustomizedDefaultValue("JobType", "SecurePrint");
    }
    if (!jobTypeCommand) {
        CPreConfigInfo preConfig(m_dataMgr->GetPrinterHandle());
        jobTypeCommand = IsPreConfigDefaultCurrent(&preConfig, "JobType", "SamplePrint", m_dataMgr) ||
                         IsPreConfigDefaultCurrent(&preConfig, "JobType", "SecurePrint", m_dataMgr);
    }
    if (jobTypeCommand) {
        CUICmd_OpenDlg_JobType(dialog.get(), m_dataMgr, name).Execute();
    } else {
        CUICmd_OpenDlg(dialog.get(), m_dataMgr).Execute();
    }
}

// ---- Copies ---------------------------------------------------------------------------------

bool CSpinEditBox_Copies::Initialize(CToolTip* toolTip) {
    // The base class creates the binding that is tested next. A null binding fails the cast just
    // as one of another type does, so both are replaced.
    const bool result = CSpinEditBox::Initialize(toolTip);
    // A count without limits of its own would get a binding that refuses every number.
    if (!dynamic_cast<CDspInfo_Value*>(m_dspInfo)) SetDspInfo(new (std::nothrow) CDspInfo_Copies(m_dataMgr, nullptr));
    return result;
}

// The DEVMODE's own copy count is not among the model's listed features; it is there when it can
// be read.
bool CSpinEditBox_Copies::IsFeatureSupported() {
    if (CSpinEditBox::IsFeatureSupported()) return true;
    const std::string feature = ReadLayoutFeature();
    std::string value;
    return m_dataMgr && !feature.empty() && SUCCEEDED(m_dataMgr->GetOptionString(feature, value));
}

LRESULT CSpinEditBox_Copies::OnDeltaPos(CMsgInfo& msg) {
    auto* updown = reinterpret_cast<NMUPDOWN*>(msg.m_lParam);
    // The position the arrow would lead to is tested: from 2 with a delta of -1 it would be 1,
    // which is refused, while from 1 with +1 it is 2 and goes to the base class. Returning 1 keeps
    // the up-down control from making the change.
    if (m_dspInfo && updown && SettingIs(m_dataMgr, "JobType", "SamplePrint") && updown->iPos + updown->iDelta < 2) {
        // A position already below 2 does not fit sample print, so the field is set back to the
        // value held by the binding before the message appears.
        if (updown->iPos < 2) WriteWindowText(Utf8ToWString(std::to_string(m_dspInfo->GetValue())));
        ShowOneCopyRefused(m_dataMgr, m_hDlg);
        PostRefresh(msg);
        return 1;
    }
    return CSpinEditBox::OnDeltaPos(msg);
}

bool CSpinEditBox_Copies::CheckValueText(std::u16string& text) {
    // The flag is set anew at each check, so an earlier refusal does not linger.
    // ShowInvalidInputMessage reads it to choose the message, so it must run after the check it
    // reports on.
    m_refusedForSamplePrint = SettingIs(m_dataMgr, "JobType", "SamplePrint") && text == u"1";
    if (m_refusedForSamplePrint) return true;
    return CSpinEditBox::CheckValueText(text);
}

void CSpinEditBox_Copies::ShowInvalidInputMessage() {
    if (m_refusedForSamplePrint) {
        ShowOneCopyRefused(m_dataMgr, m_hDlg);
        return;
    }
    CSpinEditBox::ShowInvalidInputMessage();
}

bool CSpinEditBox_Copies_Gen2::Initialize(CToolTip* toolTip) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    HDC dc = GetDC(m_hWnd);
    TEXTMETRICW metrics{};
    int textHeight = 0;
    if (dc && GetTextMetricsW(dc, &metrics)) textHeight = MulDiv(metrics.tmHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
    if (dc) ReleaseDC(m_hWnd, dc);
    // Centres one line of text vertically, rounding a half upwards. A client height of 30 and a
    // text height of 16 give a margin of 7, a height of 31 gives 8. Text taller than the client
    // area gives a negative margin, which widens the rectangle.
    const int margin = static_cast<int>(std::floor((client.bottom - client.top - textHeight) / 2.0 + 0.5));
    RECT format = client;
    format.top += margin;
    format.bottom -= margin;
    // EM_SETRECT takes effect only in a multi-line edit control.
    SendMessageW(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return CSpinEditBox_Copies::Initialize(toolTip);
}

// ---- Booklet --------------------------------------------------------------------------------

bool CCstHandler_Booklet::GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                CCstOptionsInfo& options) {
    // Hidden options are added to what the base class found, and only if it succeeded. The feature
    // name is not examined afterwards, so this handler must be bound to Booklet alone.
    if (!CCstHandler_Override::GetConstrainedOptions(context, context2, feature, options)) return false;
    auto hide = [&options](std::initializer_list<const char*> names) {
        for (const char* name : names) options.AddOption(name, CAK_HIDE, std::string());
    };
    ICstHandler* base = GetBaseHandler();
    // Asks the base handler about another feature and looks for one option in a fresh list,
    // leaving the caller's list alone. An option that is not listed counts as free.
    auto restrictedOption = [&](const char* of, const char* option) {
        CCstOptionsInfo constrained;
        base->GetConstrainedOptions(context, context2, of, constrained);
        for (const CstOptionRecord& record : constrained.GetList()) {
            if (record.option == option && IsRestricting(record.kind)) return true;
        }
        return false;
    };
    // Booklet combines two features, so their restrictions are carried over from the widest to the
    // narrowest. Without the Booklet layout all three choices go; without any booklet finishing
    // only the two folding ones go and On remains; otherwise each folding choice follows its own
    // finishing option.
    if (IsRestricting(base->GetFeatureState("PageLayout")) || restrictedOption("PageLayout", "Booklet")) {
        hide({"On", "OnFold", "OnFoldAndStaple"});
    } else if (IsRestricting(base->GetFeatureState("BookletFinishing"))) {
        hide({"OnFold", "OnFoldAndStaple"});
    } else {
        if (restrictedOption("BookletFinishing", "Fold")) hide({"OnFold"});
        if (restrictedOption("BookletFinishing", "FoldAndStaple")) hide({"OnFoldAndStaple"});
    }
    return true;
}

namespace {
// Binds the control to "Booklet" through a booklet handler of its own.
void BindBooklet(CCtrlBase* control, IDataMgr* data, CCstHandler_Booklet*& owned) {
    // The order protects the handler in use: the control is moved to the new binding before the
    // old handler is deleted. If the new handler cannot be allocated, the control keeps its
    // present binding. Repeated calls leave one owned handler.
    auto* handler = new (std::nothrow) CCstHandler_Booklet(data->GetCstHandler(), data);
    if (!handler) return;
    control->SetDspInfo(CDspInfo::Create(data, "Booklet", handler));
    delete owned;
    owned = handler;
}
}  // namespace

CComboBox_Booklet::~CComboBox_Booklet() {
    // The binding uses the handler owned here, so it is dropped first. The base destructor runs
    // after this body and would otherwise still hold a binding to a deleted handler.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CComboBox_Booklet::Initialize(CToolTip* toolTip) {
    // The base class sets up its own binding, so the booklet one must come afterwards to replace
    // it.
    const bool result = CComboBox::Initialize(toolTip);
    BindBooklet(this, m_dataMgr, m_handler);
    return result;
}

CClickIconCtrl_Booklet::~CClickIconCtrl_Booklet() {
    // Same order as in CComboBox_Booklet: binding first, then its handler.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CClickIconCtrl_Booklet::Initialize(CToolTip* toolTip) {
    const bool result = CClickIconCtrl::Initialize(toolTip);
    BindBooklet(this, m_dataMgr, m_handler);
    return result;
}

// ---- Dual-colour hue ------------------------------------------------------------------------

void CIconicComboBox_DualColorHue::DrawItemIcon(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo || m_dspInfo->GetOptionCount() == 0) return;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    std::vector<std::string> values;
    if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_dspInfo->GetOptionName(option), "*Icon:", values) ==
            S_OK &&
        values.size() >= 2) {
        uint32_t id = 0;
        // The second *Icon: value must be a decimal number from 1 to 65535, the range of a numeric
        // resource id. Anything else leaves the item without an icon.
        if (ParseUnsignedDecimalA(values[1].c_str(), &id) && id != 0 && id <= 0xFFFF) {
            if (HICON icon = LoadLayoutIcon(static_cast<UINT>(id), 0, 0)) {
                // The icon is shifted right and up on a copy, so the indent applied below still
                // starts from the item's own rectangle.
                DRAWITEMSTRUCT copy = *item;
                copy.rcItem.left += ScaleForDeviceDpi(item->hDC, 13, LOGPIXELSX);
                copy.rcItem.top -= ScaleForDeviceDpi(item->hDC, 3, LOGPIXELSY);
                DrawIcon(item->hDC, copy.rcItem.left, copy.rcItem.top, icon);
                DestroyIcon(icon);
            }
        }
    }
    // Done with or without an icon, so the items keep the same indent.
    IndentItemRect(item);
}

void CIconicComboBox_DualColorHue::IndentItemRect(DRAWITEMSTRUCT* item) { CIconicComboBox::IndentItemRect(item); }

// ---- Edge-erase page -----------------------------------------------------------------------

LRESULT CPropPageEdgeErase::OnSetActive(CMsgInfo& msg) {
    // Set before the base class activates the page, so code run by that activation already finds
    // the page marked as open.
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenEdgeErasePropPage", "True");
    return CDspTab::OnSetActive(msg);
}

LRESULT CPropPageEdgeErase::OnKillActive(CMsgInfo& msg) {
    const LRESULT result = CDspTab::OnKillActive(msg);
    // A page whose entries are refused stays, and with it the setting.
    if (GetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT) != 0) return result;
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenEdgeErasePropPage", "False");
    return 0;
}

// ---- Makers -------------------------------------------------------------------------------

CCtrlBase* MakeCheckBoxApplicationZoom(const CtrlTableArgs& a) {
    // Like the other makers, gives null when memory runs out, and the caller must be ready for
    // that.
    return new (std::nothrow) CCheckBox_ApplicationZoom(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeEditBoxApplicationZoom(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_ApplicationZoom(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxJobType(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_JobType(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeButtonJobType(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_JobType(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeSpinEditBoxCopies(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_Copies(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxCopiesGen2(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_Copies_Gen2(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxBooklet(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_Booklet(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeClickIconCtrlBooklet(const CtrlTableArgs& a) {
    return new (std::nothrow) CClickIconCtrl_Booklet(a.uiInfo, a.dataMgr, a.dialog, a.name, 8, 8);
}
CCtrlBase* MakeIconicComboBoxDualColorHue(const CtrlTableArgs& a) {
    return new (std::nothrow) CIconicComboBox_DualColorHue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
