/*
 * Runs the paper-size and poster-mode lists and writes the zoom of the paper onto the output paper
 * as text. Both paper-size lists hand the end of a selection to SelectPaperSize, which runs the
 * custom size's action at once or falls back to the plain list behaviour. The ZRN paper-size list
 * and the poster-mode list take the usual binding first and then swap it for one over a poster
 * handler they own, which has to outlive that binding. Refresh rebuilds the zoom text with one of
 * two builders, chosen by PDLKind, and keeps it in a member that the tooltip reads later.
 */
#include "basictab/papersizezoom.h"

#include <new>
#include <vector>

#include "base/strutil.h"
#include "basictab/posterbooklet.h"
#include "constraints/cstmessage.h"
#include "model/cstresult.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "model/paperinfo.h"

namespace Kwpf {

namespace {

// String resources: the first stands between the two paper names, the second is shown as it is,
// and the third passes through FillPlaceholders with the zoom as its one argument.
constexpr UINT kOutputJoinText = 13500;
constexpr UINT kNupZoomText = 13501;
constexpr UINT kZoomFormatText = 13502;

// A missing data manager or a failed read counts as "not this value", so false does not prove that
// the setting holds something else.
bool SettingIs(IDataMgr* data, const char* feature, const char* value) {
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

// Fills the placeholders of a text in order with the given texts: "%s" and "%d" take the next
// argument, "%%" is a percent sign. The text is data, never a format of the C library.
std::u16string FillPlaceholders(const std::u16string& format, const std::vector<std::u16string>& args) {
    std::u16string out;
    // With the argument "70", "%d%%" becomes "70%". A placeholder without an argument left
    // vanishes, surplus arguments are dropped, and a "%" at the end or before another character is
    // copied unchanged.
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const char16_t kind = format[i + 1];
            if (kind == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'd') {
                if (next < args.size()) out += args[next++];
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::u16string Decimal(int value) { return Utf8ToWString(std::to_string(value)); }

}  // namespace

// ---- Binding of the advanced paper-selection list -----------------------------------------

std::u16string CDspInfo_PaperSize::GetOptionTitle(unsigned index) {
    // The custom size alone gets a title built here, because it carries the current measurements;
    // the other options keep the inherited title.
    if (GetOptionName(index) != "SpecifySize") return CDspInfo_Select::GetOptionTitle(index);
    int width = 0, length = 0;
    m_dataMgr->GetOptionInt("CustomPageWidth", width);
    m_dataMgr->GetOptionInt("CustomPageLength", length);
    std::u16string name;
    m_dataMgr->GetOptionDisplayNameW(m_featureName, "SpecifySize", name);
    // The stored measurements are ten times the number shown, and the division drops the
    // remainder: 2100 gives "210" and 2105 gives "210" too.
    m_customTitle = FillPlaceholders(name, {Decimal(width / 10), Decimal(length / 10)});
    if (m_customTitle.size() > 255) m_customTitle.resize(255);
    return m_customTitle;
}

// ---- Paper-size lists -----------------------------------------------------------------------

LRESULT SelectPaperSize(CComboBox* combo, CMsgInfo& msg) {
    CDspInfo* binding = combo->GetDspInfo();
    IDataMgr* data = combo->GetDataMgr();
    if (!binding || !data) return combo->CComboBox::OnSelEndOk(msg);
    const LRESULT selected = SendMessageW(combo->GetHandle(), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected, which is taken as the first row. Rows count
    // visible options, so the row must be mapped to an option index before its name is asked for.
    const unsigned option = binding->VisibleToIndex(selected < 0 ? 0 : static_cast<unsigned>(selected));
    if (binding->GetOptionName(option) == "SpecifySize") {
        CWhyCstInfo why;
        // The short cut is taken if the rules answer for the custom size with an action no
        // stronger than a selection change. Otherwise the normal path below deals with the
        // constraint.
        if (data->GetWhyConstrained(0, 0, "PaperSize", "SpecifySize", why) && why.GetActionKind() <= CAK_SELECTIONCHANGE) {
            binding->SetCurrentIndex(option);
            combo->RunOptionAction(option);
            PostRefresh(msg);
            return 1;
        }
    }
    // The class name in the call matters: the lists' overrides of OnSelEndOk lead here, so a
    // virtual call would come back to this function without end.
    return combo->CComboBox::OnSelEndOk(msg);
}

bool CComboBox_PaperSize::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // Binds directly to CDspInfo_PaperSize instead of going through the base Initialize, as that
    // class supplies the title with the custom measurements.
    SetDspInfo(new (std::nothrow) CDspInfo_PaperSize(m_dataMgr, nullptr));
    SetToolTip(toolTip);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

LRESULT CComboBox_PaperSize::OnSelEndOk(CMsgInfo& msg) { return SelectPaperSize(this, msg); }

CComboBox_PaperSizeZRN::~CComboBox_PaperSizeZRN() {
    // The binding refers to the handler, so it is dropped before the handler is deleted; the base
    // destructor would come too late for that.
    SetDspInfo(nullptr);
    delete m_handler;
}

namespace {
// Binds the control anew with a poster handler of its own; the previous handler is deleted.
bool BindWithPosterHandler(CCtrlBase* control, IDataMgr* data, CCstHandler_Poster*& owned) {
    // The new handler wraps the data manager's own and takes the control's window as parent for
    // the poster warnings. If memory runs out, the control keeps its present binding and handler.
    auto* handler = new (std::nothrow) CCstHandler_Poster(data->GetCstHandler(), data, control->GetHandle());
    if (!handler) return false;
    std::string feature;
    ReadLayout([&] { return data->GetFeature(control->GetName(), feature); });
    control->SetDspInfo(CDspInfo::Create(data, feature, handler));
    // The old handler may go once the new binding is in place; deleted earlier, it would leave the
    // control bound to a dead handler.
    delete owned;
    owned = handler;
    return true;
}
}  // namespace

bool CComboBox_PaperSizeZRN::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    return BindWithPosterHandler(this, m_dataMgr, m_handler);
}

LRESULT CComboBox_PaperSizeZRN::OnSelEndOk(CMsgInfo& msg) { return SelectPaperSize(this, msg); }

CIconicComboBox_PosterMode::~CIconicComboBox_PosterMode() {
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CIconicComboBox_PosterMode::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    return BindWithPosterHandler(this, m_dataMgr, m_handler);
}

// ---- Zoom information -------------------------------------------------------------------------

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::ShortenPaperName(const std::u16string& name) {
    const std::u16string::size_type open = name.find(u'(');
    // "A4 (210 x 297 mm)" becomes "A4 " with its blank kept. Text between the last blank and the
    // bracket is cut as well, so "Big Sheet(x)" gives "Big "; a name without a bracket stays
    // whole.
    if (open == std::u16string::npos) return name;
    std::u16string kept = name.substr(0, open);
    const std::u16string::size_type blank = kept.rfind(u' ');
    if (blank != std::u16string::npos) kept.resize(blank + 1);
    return kept;
}

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::BuildZoomText() {
    std::u16string text;
    std::string nup;
    const bool readNup = SUCCEEDED(m_dataMgr->GetOptionString("MultipleUp", nup));
    // Several pages per sheet or a booklet get a fixed text instead of a percentage. If MultipleUp
    // cannot be read, the percentage is worked out.
    if ((readNup && nup != "None") || (readNup && SettingIs(m_dataMgr, "PageLayout", "Booklet"))) {
        m_dataMgr->LoadString(kNupZoomText, text);
        return text;
    }
    std::string paper, output;
    if (FAILED(m_dataMgr->GetOptionString("PaperSize", paper))) return text;
    // Unless the page is fitted to a new size, the output is the paper itself. A failed read here
    // or above gives an empty text.
    const char* outputFeature = SettingIs(m_dataMgr, "FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
    if (FAILED(m_dataMgr->GetOptionString(outputFeature, output))) return text;
    const int zoom = ComputeFitZoomPercent(m_dataMgr->GetDeviceModelMgr(), paper, output);
    return Decimal(zoom) + u"%";
}

std::u16string CStaticText_ZoomInfo_AdvancePaperSelection::BuildZoomTextZRN() {
    std::u16string text;
    std::string paper, output;
    if (FAILED(m_dataMgr->GetOptionString("PaperSize", paper)) ||
        FAILED(m_dataMgr->GetOptionString("OutputPaperSize", output))) {
        return text;
    }
    std::u16string name;
    m_dataMgr->GetOptionDisplayNameW("PaperSize", paper, name);
    text = ShortenPaperName(name);
    // "SameAsPaperSize" means no second paper, so the text then holds one name and no joining
    // text.
    if (output != "SameAsPaperSize") {
        std::u16string join, outputName;
        m_dataMgr->LoadString(kOutputJoinText, join);
        m_dataMgr->GetOptionDisplayNameW("OutputPaperSize", output, outputName);
        text += join + ShortenPaperName(outputName);
    }
    std::string nup;
    if ((SUCCEEDED(m_dataMgr->GetOptionString("MultipleUp", nup)) && nup != "None") ||
        SettingIs(m_dataMgr, "PageLayout", "Booklet")) {
        std::u16string nupText;
        m_dataMgr->LoadString(kNupZoomText, nupText);
        return text + nupText;
    }
    int zoom = 0;
    // A zoom set by the user takes the place of the computed one; if its value cannot be read, the
    // paper names are shown alone.
    if (SettingIs(m_dataMgr, "ApplicationZoom", "On")) {
        if (FAILED(m_dataMgr->GetOptionInt("SpecifyZoomValue", zoom))) return text;
    } else {
        // "SameAsPaperSize" names no size of its own, so the paper's name is put in its place
        // before the zoom is computed.
        const std::string fitted = output == "SameAsPaperSize" ? paper : output;
        zoom = ComputeFitZoomPercent(m_dataMgr->GetDeviceModelMgr(), paper, fitted);
    }
    std::u16string format;
    m_dataMgr->LoadString(kZoomFormatText, format);
    std::u16string zoomPart = FillPlaceholders(format, {Decimal(zoom)});
    // The zoom part is kept short, as the field beside the list is.
    if (zoomPart.size() > 9) zoomPart.resize(9);
    return text + zoomPart;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::Refresh(CMsgInfo&) {
    CheckChanges();
    m_zoomText = SettingIs(m_dataMgr, "PDLKind", "ZRN") ? BuildZoomTextZRN() : BuildZoomText();
    SetWindowTextW(m_hWnd, m_zoomText.c_str());
    UpdateDisplay();
    return true;
}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::OnToolTipGetDispInfo(CMsgInfo& msg) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam);
    // The tooltip gets a pointer into the member, not a copy, so the text must be a member and the
    // pointer holds until the next Refresh changes it.
    if (info) info->lpszText = const_cast<LPWSTR>(m_zoomText.c_str());
    return 1;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::IsToolTipEnabled() {
    // On ZRN these four fields show a tooltip whatever the base class says; other fields and
    // families follow the base class.
    if (SettingIs(m_dataMgr, "PDLKind", "ZRN") &&
        (m_name == "TXT_T013_PaperSizeZoomInfo" || m_name == "TXT_T016_PaperSizeZoomInfo" ||
         m_name == "TXT_D061_PaperSizeZoomInfo" || m_name == "TXT_D060_PaperSizeZoomInfo")) {
        return true;
    }
    return CStaticText::IsToolTipEnabled();
}

// ---- Makers -------------------------------------------------------------------------------

CCtrlBase* MakeComboBoxPaperSize(const CtrlTableArgs& a) {
    // The makers return null when memory runs out, as the allocation does not throw.
    return new (std::nothrow) CComboBox_PaperSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxPaperSizeZRN(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_PaperSizeZRN(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeIconicComboBoxPosterMode(const CtrlTableArgs& a) {
    return new (std::nothrow) CIconicComboBox_PosterMode(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeStaticTextZoomInfo(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_ZoomInfo_AdvancePaperSelection(a.uiInfo, a.dataMgr, a.dialog, a.name,
                                                                        a.dialogName, 0);
}

}  // namespace Kwpf
