/*
 * Ties an entry list, a paper-size box and four margin boxes to the printer's settings. The list's
 * setting, "MarginsEntryList", holds the name of another setting, and that one holds the entry's
 * paper, so the selected paper is found in two steps. Picking a paper asks the constraint handler
 * for the margins to reset, writes them, and then lets the base class finish the selection. A
 * margin box adds its shown value to the opposite side's stored value and compares the sum with
 * the paper when it loses the focus, is stepped or is validated. In landscape, the binding's swap
 * and the side table must name the same sides.
 */
#include "graphicstab/printmargins.h"

#include <climits>
#include <new>
#include <vector>

#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "model/paperinfo.h"
#include "model/settingrules.h"
#include <win/metrics.h>

namespace Kwpf {

namespace {

// Used both as a value of "MarginsEntryList" and as the name of a setting, so one string serves
// comparisons and lookups.
constexpr char kOtherSize[] = "MarginsEntry_OtherSize";
constexpr char kNotDefined[] = "NotDefined";
// Entries are numbered from 1 to this count. Resolve cuts an entry's prefix at a fixed length that
// allows for one digit, so a count above 9 would break it.
constexpr int kEntryCount = 6;

// One byte for the whole process: a margins message on screen takes the focus from a box,
// whose leaving must then not be checked again.
bool g_marginsMessageOnScreen = false;

// The orientation in the plug-in's spelling: a Unidrv printer's reads as the GPD names it.
std::string Orientation(IDataMgr* dataMgr) { return PluginOrientation(ReadSetting(dataMgr, "Orientation")); }
// Anything but "Portrait" counts as landscape, an empty reading included.
bool IsLandscape(IDataMgr* dataMgr) { return Orientation(dataMgr) != "Portrait"; }

// Micrometres to tenths of a millimetre, rounded.
int ToTenths(LONG micrometres) { return static_cast<int>((static_cast<long long>(micrometres) + 50) / 100); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The binding

std::string CDspInfo_Margins::SwappedFeature(const std::string& feature) {
    // Portrait keeps the name as it is. In landscape the side word is exchanged:
    // "MarginsEntry1_Left" becomes "MarginsEntry1_Bottom", and "MarginsEntry1_Top" becomes
    // "MarginsEntry1_Left". The side must be the last part of the name, because whatever follows
    // the word is dropped.
    if (!IsLandscape(m_dataMgr)) return feature;
    static const std::pair<const char*, const char*> kPartners[] = {
        {"Bottom", "Right"}, {"Left", "Bottom"}, {"Right", "Top"}, {"Top", "Left"}};
    // The first word found ends the search, so a name is swapped once and not turned back by a
    // later pair.
    for (const auto& [word, partner] : kPartners) {
        const size_t at = feature.find(word);
        if (at != std::string::npos) return feature.substr(0, at) + partner;
    }
    return feature;
}

bool CDspInfo_Margins::SetFeature(const std::string& feature) {
    // The name before the swap is kept for GetTitle, while the base class binds the swapped one.
    m_requested = feature;
    return CDspInfo_Value::SetFeature(SwappedFeature(feature));
}

bool CDspInfo_Margins::Update(const std::string& feature) { return CDspInfo_Value::Update(feature); }

std::u16string CDspInfo_Margins::GetTitle() {
    // The lookup is repeated until it yields a text; a failed one leaves the title empty and is
    // tried again at the next call.
    if (m_cachedTitle.empty() && !m_requested.empty()) {
        std::u16string title;
        if (m_dataMgr->GetFeatureDisplayNameW(m_requested, title)) m_cachedTitle = title;
    }
    return m_cachedTitle;
}

// ---------------------------------------------------------------------------------------------
// The paper-size handler

bool CCstHandler_PrintMarginsPaperSize::DiffersFromCurrent(const std::string& feature, const std::string& value) {
    // A setting that cannot be read counts as different, so the caller goes on as for a change.
    std::string current;
    return m_dataMgr->GetOptionString(feature, current) != S_OK || current != value;
}

bool CCstHandler_PrintMarginsPaperSize::GetConstrainedOptions(ULONG_PTR context, DWORD context2,
                                                              const std::string& feature, CCstOptionsInfo& options) {
    // The wrapped handler fills the options first, and the sizes taken by other entries are added
    // to its result. With A4 in entry 1 and Letter in entry 2, the list of entry 1 hides Letter
    // but still offers A4.
    if (!CCstHandler_Override::GetConstrainedOptions(context, context2, feature, options)) return false;
    for (int n = 1; n <= kEntryCount; ++n) {
        const std::string entry = "MarginsEntry" + std::to_string(n) + "_PaperSize";
        // The entry's own size must stay selectable, or its current value would vanish from its
        // own list.
        if (entry == feature) continue;
        std::string value;
        // "NotDefined" is not hidden, so several entries can be left without a paper at the same
        // time.
        if (m_dataMgr->GetOptionString(entry, value) != S_OK || value.empty() || value == kNotDefined) continue;
        options.AddOption(value, CAK_HIDE, "");
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2,
                                                            const std::string& feature, const std::string& value,
                                                            CWhyCstInfo& why, bool clearPending) {
    if (!CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending)) return false;
    if (DiffersFromCurrent(feature, value)) {
        // Marks the change as one to be made without asking, with the new paper size as its
        // trigger. Choosing the size already set leaves the wrapped handler's answer as it is.
        why.SetActionKind(CAK_SILENTCHANGE);
        why.AddTrigger(feature, value, 0);
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CFinalSolutionsInfo& solutions) {
    // Adds the resets to whatever the wrapped handler proposes. It compares with the stored paper
    // size, so it has to run before the new size is stored.
    if (!CCstHandler_Override::Resolve(context, context2, feature, value, solutions)) return false;
    if (!DiffersFromCurrent(feature, value)) return true;
    // An entry that had no paper size keeps the margins it holds: the ordinary change of its
    // paper size resolves here too.
    std::string current;
    if (m_dataMgr->GetOptionString(feature, current) == S_OK && current == kNotDefined) return true;
    // The first 13 characters are "MarginsEntry" and its digit: "MarginsEntry3_PaperSize" gives
    // "MarginsEntry3", to which the side names are joined.
    const std::string prefix = feature.substr(0, 13);
    for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"}) {
        std::vector<std::string> defaults;
        // The default is asked for under its GPD keyword first. A side with no default under
        // either name is skipped and keeps its margin, while the other sides are still reset.
        if (m_dataMgr->GetFeatureAttributeList(prefix + side, "*DefaultOption:", defaults) != S_OK || defaults.empty()) {
            // The data manager answers the default under its plain name.
            if (m_dataMgr->GetFeatureAttributeList(prefix + side, "DefaultOption", defaults) != S_OK ||
                defaults.empty()) {
                continue;
            }
        }
        solutions.AddSolution(prefix + side, defaults[0]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The entry list

std::u16string CListBox_MarginsEntry::GetEntryText(const std::string& option) {
    std::u16string text;
    if (!m_dataMgr) return text;
    // The entry for other sizes has no paper to look up, so its line is a fixed string from the
    // resources.
    if (option == kOtherSize) {
        m_dataMgr->LoadString(35407, text);
        return text;
    }
    // An option of the list is also the name of the setting that holds its paper size, so the
    // option can be read directly.
    const std::string paper = ReadSetting(m_dataMgr, option);
    if (paper != kNotDefined && !paper.empty()) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (m_dataMgr->GetOptionAttribute("PaperSize", paper.c_str(), "DisplayNameBase", &type, &data, &size) == S_OK &&
            data) {
            // The attribute's size is in bytes, hence the division; the zeros that end the string
            // are counted in it and are taken off afterwards, so that the comparisons below see
            // the bare text.
            text.assign(reinterpret_cast<const char16_t*>(data), size / sizeof(char16_t));
            while (!text.empty() && text.back() == u'\0') text.pop_back();
        }
        if (text.empty() || text == u"unknown") {
            // A paper without a base name is shown by its ordinary name.
            m_dataMgr->GetOptionDisplayNameW("PaperSize", paper, text);
        }
        return text;
    }
    // Reached when the entry has no paper. The wording is borrowed from the "NotDefined" option of
    // the other-size setting, whichever entry is drawn.
    m_dataMgr->GetOptionDisplayNameW(kOtherSize, kNotDefined, text);
    return text;
}

void CListBox_MarginsEntry::DrawItemText(DRAWITEMSTRUCT* item) {
    // The line number is turned into an option name by the binding, so nothing can be drawn before
    // there is one.
    if (!item || !m_dspInfo) return;
    const std::u16string text = GetEntryText(m_dspInfo->GetOptionName(item->itemID));
    SetBkMode(item->hDC, TRANSPARENT);
    RECT rect = item->rcItem;
    // The text starts one pixel beyond the width of a small icon, which leaves the left part of
    // the line free.
    rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
    // DT_VCENTER works only together with DT_SINGLELINE. The length is passed explicitly, so the
    // drawing does not depend on a terminating zero.
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

bool CListBox_MarginsEntry::Refresh(CMsgInfo& msg) {
    const bool result = CListBox::Refresh(msg);
    // The lines show other settings than the list's own: they are drawn again every time.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The paper-size box

CComboBox_MarginsPaperSize::~CComboBox_MarginsPaperSize() {
    // The binding refers to the handler: it goes first.
    delete m_dspInfo;
    // Members are destroyed after this body, so m_handler outlives the binding; the null keeps the
    // base destructor from meeting a deleted pointer.
    m_dspInfo = nullptr;
}

bool CComboBox_MarginsPaperSize::Initialize(CToolTip* toolTip) {
    // The handler doubles as the mark that the box is set up, so a second call changes nothing.
    if (m_handler) return true;
    const bool supported = CComboBox::Initialize(toolTip);
    if (!supported || !m_dataMgr) return supported;
    // The own handler wraps the data manager's. The binding left by the base class is then
    // replaced by one created with the wrapper, so that the rules for paper sizes apply to this
    // box.
    m_handler = std::make_unique<CCstHandler_PrintMarginsPaperSize>(m_dataMgr->GetCstHandler(), m_dataMgr);
    delete m_dspInfo;
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get());
    return true;
}

LRESULT CComboBox_MarginsPaperSize::OnSelEndOk(CMsgInfo& msg) {
    // The resets are written before the base class handles the selection, because Resolve needs
    // the old paper size to see that it changes. An entry that is still "NotDefined" goes straight
    // to the base class and keeps its margins.
    if (m_dspInfo && m_handler) {
        const std::string feature = m_dspInfo->GetFeatureName();
        const std::string current = m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex());
        if (current != kNotDefined) {
            const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
            const unsigned index = m_dspInfo->VisibleToIndex(selected < 0 ? 0 : static_cast<unsigned>(selected));
            CFinalSolutionsInfo solutions;
            if (m_handler->Resolve(0, 0, feature, m_dspInfo->GetOptionName(index), solutions)) {
                for (const CstKindRecord& solution : solutions.GetSolutions()) {
                    m_dataMgr->SetOptionString(solution.feature, solution.value);
                }
            }
        }
    }
    return CComboBox::OnSelEndOk(msg);
}

// ---------------------------------------------------------------------------------------------
// The margin boxes

bool CSpinEditBox_PrintMargins::MarginsSpecified() { return ReadSetting(m_dataMgr, "SpecifyMargins") != "Off"; }

// Goes from a box's name in the layout to its feature and from there to the number, without the
// landscape swap; the callers pick the box that fits the orientation. A missing layout entry or an
// unreadable setting gives 0.
int CSpinEditBox_PrintMargins::StoredValueOf(const char* boxName) {
    std::string feature;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->GetFeature(boxName, feature); })) return 0;
    int value = 0;
    if (m_dataMgr->GetOptionInt(feature, value) != S_OK) return 0;
    return value;
}

bool CSpinEditBox_PrintMargins::Initialize(CToolTip* toolTip) {
    // The binding marks the box as set up. It is the swapping kind, made without a handler, and
    // can be null when memory runs out, which is why other methods test it.
    if (m_dspInfo) return true;
    m_dspInfo = new (std::nothrow) CDspInfo_Margins(m_dataMgr, nullptr);
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

bool CSpinEditBox_PrintMargins::Refresh(CMsgInfo&) {
    // The rebinding of CheckChanges goes through the binding's side swap.
    const int mask = CheckChanges();
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    ApplyChanges(mask, changed);
    Subclass();
    return false;
}

void CSpinEditBox_PrintMargins::UpdateDisplay() {
    if (!MarginsSpecified()) {
        ShowByState(kStateDisabled, nullptr);
        // The arrows are a separate window beside the box and have to be disabled with it; a
        // dialog without them is accepted.
        if (HWND spin = GetDlgItem(m_hDlg, GetSpinId())) ShowByState(kStateDisabled, spin);
        return;
    }
    CSpinEditBox_Decimal::UpdateDisplay();
}

void CSpinEditBox_PrintMargins::ShowDisplayValue(int value) {
    // While margins are not specified, the value passed in is replaced: by 0 when "Margins" is
    // "None", otherwise by the paper's own margin. This number is for display, and Validate takes
    // care not to write it to the setting.
    if (!MarginsSpecified()) value = ReadSetting(m_dataMgr, "Margins") != "None" ? GetPaperMargin() : 0;
    m_displayValue = value;
    std::u16string text;
    FormatNumber(value, text);
    WriteWindowText(text);
}

CPaperInfo* CSpinEditBox_PrintMargins::GetEntryPaperInfo() {
    // The selected entry's name is read first, then the paper stored under that name.
    const std::string entry = ReadSetting(m_dataMgr, "MarginsEntryList");
    if (entry.empty()) return nullptr;
    const std::string paper = ReadSetting(m_dataMgr, entry);
    if (paper.empty() || paper == kNotDefined) return nullptr;
    return CPaperInfo::Create(m_dataMgr->GetDeviceModelMgr(), paper);
}

// The general box belongs to no side, so these three answer 0; the four side classes below
// override them.
int CSpinEditBox_PrintMargins::GetPaperMargin() { return 0; }
int CSpinEditBox_PrintMargins::GetAxisTotal() { return 0; }
int CSpinEditBox_PrintMargins::GetOwnStoredValue() { return 0; }

int CSpinEditBox_PrintMargins::GetPaperExtent(const std::string& paper) {
    std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(m_dataMgr->GetDeviceModelMgr(), paper));
    // A paper that cannot be measured refuses no margins.
    if (!info || info->paperWidth <= 0 || info->paperLength <= 0) return INT_MAX;
    // m_orientation names the orientation in which the box's axis runs along the paper's width.
    // For a paper of 210000 by 297000 micrometres, the left box ("Portrait") gets 2100 in portrait
    // and 2970 in landscape, and the top box ("Landscape") the reverse.
    return ToTenths(Orientation(m_dataMgr) == m_orientation ? info->paperWidth : info->paperLength);
}

bool CSpinEditBox_PrintMargins::IsOverPaper() {
    const std::string entry = ReadSetting(m_dataMgr, "MarginsEntryList");
    // Other sizes have no single paper to measure against, so their margins are not limited here.
    if (entry.empty() || entry == kOtherSize) return false;
    const std::string paper = ReadSetting(m_dataMgr, entry);
    if (paper.empty() || paper == kNotDefined) return false;
    // Reaching the extent is already too much, since nothing would be left to print on: on a width
    // of 2100, margins of 1000 and 1100 are refused, while 1000 and 1099 pass.
    return GetAxisTotal() >= GetPaperExtent(paper);
}

void CSpinEditBox_PrintMargins::ShowOverPaperMessage() {
    CCstMessage_50 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    message.Show();
}

LRESULT CSpinEditBox_PrintMargins::OnKillFocus(CMsgInfo& msg) {
    // Leaving a box because of the message ends here, before its text is looked at.
    if (g_marginsMessageOnScreen) return 1;
    if (!MarginsSpecified()) return 0;
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    // CheckValueText answers true for a text that is refused. The sum is not looked at then, as it
    // needs a valid number.
    if (CheckValueText(text)) {
        if (IsValidationWanted(&msg)) RefuseText();
        return 1;
    }
    if (IsOverPaper() && IsValidationWanted(&msg)) {
        // Takes back the last edit and checks the restored text again, so that the base class
        // continues with the earlier value and not the refused one.
        SendMessageW(m_hWnd, EM_UNDO, 0, 0);
        text = ReadWindowText();
        CheckValueText(text);
        // The flag stays set until the focus is back: the box that loses it then is not checked
        // (two boxes whose stored values already reach the paper would refuse each other forever).
        g_marginsMessageOnScreen = true;
        ShowOverPaperMessage();
        SetFocus(m_hWnd);
        g_marginsMessageOnScreen = false;
    }
    return CSpinEditBox_Decimal::OnKillFocus(msg);
}

LRESULT CSpinEditBox_PrintMargins::OnDeltaPos(CMsgInfo& msg) {
    // A step the base class answers with 0 is passed on without a check. After an accepted step
    // the sum is only reported here; putting a value back is left to OnKillFocus and Validate.
    if (CSpinEditBox_Decimal::OnDeltaPos(msg) == 0) return 0;
    if (IsOverPaper()) {
        // m_validating is set for as long as the message is up, as in Validate.
        m_validating = true;
        ShowOverPaperMessage();
        m_validating = false;
    }
    return 1;
}

bool CSpinEditBox_PrintMargins::Validate() {
    if (!m_dspInfo) return true;
    const int state = m_dspInfo->GetDisplayState();
    // The text is checked in these three states; in others the shown value is taken over without a
    // check.
    if (state == kStateNormal || state == kStateDisabled || state == kStateHidden) {
        std::u16string text = ReadWindowText();
        const bool refused = CheckValueText(text);
        const bool over = !refused && IsOverPaper();
        if (refused || over) {
            std::u16string shown;
            // The box goes back to the value its binding holds, gets the focus and then shows the
            // message that fits: paper reached or text not valid. False tells the caller that
            // nothing was stored.
            FormatNumber(StoredToDisplay(m_dspInfo->GetValue()), shown);
            WriteWindowText(shown);
            SetFocus(m_hWnd);
            m_validating = true;
            if (over) {
                ShowOverPaperMessage();
            } else {
                ShowInvalidInputMessage();
            }
            m_validating = false;
            return false;
        }
    }
    // The binding takes the shown value in either case, but the setting is written only while
    // margins are specified. Otherwise the paper margin put in by ShowDisplayValue would overwrite
    // the user's stored one.
    m_dspInfo->SetValue(DisplayToStored(m_displayValue));
    if (MarginsSpecified()) m_dspInfo->WriteValue();
    return true;
}

// The side table: which box's stored value is the own and the opposite side under each
// orientation, and which margin of the paper is the box's.
namespace {

// Holds box names, not values, because StoredValueOf finds the setting through the layout. The
// opposite box lies on the same axis in both orientations.
struct SideRow {
    const char* portraitOwn;
    const char* portraitOpposite;
    const char* landscapeOwn;
    const char* landscapeOpposite;
};

constexpr char kLeftBox[] = "SPN_D071_MarginsEntry_Left";
constexpr char kRightBox[] = "SPN_D071_MarginsEntry_Right";
constexpr char kTopBox[] = "SPN_D071_MarginsEntry_Top";
constexpr char kBottomBox[] = "SPN_D071_MarginsEntry_Bottom";

// The landscape columns must follow the pairs in SwappedFeature. The left box is bound to the
// bottom margin in landscape, so its own value is the bottom box's and its opposite the top box's.
constexpr SideRow kLeftRow = {kLeftBox, kRightBox, kBottomBox, kTopBox};
constexpr SideRow kRightRow = {kRightBox, kLeftBox, kTopBox, kBottomBox};
constexpr SideRow kTopRow = {kTopBox, kBottomBox, kLeftBox, kRightBox};
constexpr SideRow kBottomRow = {kBottomBox, kTopBox, kRightBox, kLeftBox};

}  // namespace

// The paper's margin of one side (or the own stored value without a paper), in the units shown.
#define KW_MARGIN_SIDE(Class, row, paperMember)                                                         \
    int Class::GetOwnStoredValue() {                                                                    \
        return StoredValueOf(IsLandscape(m_dataMgr) ? (row).landscapeOwn : (row).portraitOwn);          \
    }                                                                                                   \
    int Class::GetAxisTotal() {                                                                         \
        const long long total = static_cast<long long>(DisplayToStored(m_displayValue)) +               \
                                StoredValueOf(IsLandscape(m_dataMgr) ? (row).landscapeOpposite          \
                                                                     : (row).portraitOpposite);         \
        return total > INT_MAX ? INT_MAX : total < INT_MIN ? INT_MIN : static_cast<int>(total);         \
    }                                                                                                   \
    int Class::GetPaperMargin() {                                                                       \
        int value = GetOwnStoredValue();                                                                \
        std::unique_ptr<CPaperInfo> info(GetEntryPaperInfo());                                          \
        if (info) value = ToTenths(info->paperMember);                                                  \
        const int units = GetUnits();                                                                   \
        return units == kUnitsMillimetre ? value : MillimetreToUnits(value, units);                     \
    }

// Each line defines three overrides for one side. The sum uses the value shown in this box, which
// may not be stored yet, with the stored opposite one: 300 shown and 200 stored give 500. It is
// added in 64 bits and clamped to the range of int. The paper margin is worked out in tenths of a
// millimetre and converted when the box shows another unit.
KW_MARGIN_SIDE(CSpinEditBox_MarginLeft, kLeftRow, leftMargin)
KW_MARGIN_SIDE(CSpinEditBox_MarginRight, kRightRow, rightMargin)
KW_MARGIN_SIDE(CSpinEditBox_MarginTop, kTopRow, topMargin)
KW_MARGIN_SIDE(CSpinEditBox_MarginBottom, kBottomRow, bottomMargin)

#undef KW_MARGIN_SIDE

CCtrlBase* MakeListBoxMarginsEntry(const CtrlTableArgs& a) {
    // A failed allocation gives null instead of an exception, here and in the functions below.
    return new (std::nothrow) CListBox_MarginsEntry(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxMarginsPaperSize(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_MarginsPaperSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxMarginLeft(const CtrlTableArgs& a) {
    // "Portrait" for left and right: their margins add up along the paper's width when it stands
    // upright.
    return new (std::nothrow) CSpinEditBox_MarginLeft(a.uiInfo, a.dataMgr, a.dialog, a.name, "Portrait");
}
CCtrlBase* MakeSpinEditBoxMarginRight(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_MarginRight(a.uiInfo, a.dataMgr, a.dialog, a.name, "Portrait");
}
CCtrlBase* MakeSpinEditBoxMarginTop(const CtrlTableArgs& a) {
    // "Landscape" for top and bottom: upright, they add up along the length, and GetPaperExtent
    // picks the width only when the orientation matches.
    return new (std::nothrow) CSpinEditBox_MarginTop(a.uiInfo, a.dataMgr, a.dialog, a.name, "Landscape");
}
CCtrlBase* MakeSpinEditBoxMarginBottom(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_MarginBottom(a.uiInfo, a.dataMgr, a.dialog, a.name, "Landscape");
}

}  // namespace Kwpf
