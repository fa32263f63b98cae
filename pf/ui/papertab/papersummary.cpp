/*
 * Builds the multi-line text that sums up paper, trays, covers and separators, and supplies the
 * menu entries that change these settings. BuildPaperSummaryText reads the current settings
 * through the data manager and turns them into display names with PaperTexts; the summary box
 * calls it at every refresh. Tray lines and tray menu items share GetTrayNumberFromBinding, which
 * turns a tray option into the number that ends the names of the per-tray settings, such as
 * PaperSize_Tray2. The menu classes work on their own option binding, where item positions count
 * visible options while indexes count all of them. CreatePaperMenuEntry picks the class for an
 * entry name.
 */
#include "papertab/papersummary.h"

#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/papertext.h"
#include "controls/settingvalue.h"
#include "controls/trayinfo.h"
#include "finishing/mixedpartner.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Gives an empty string for a null manager or a result other than S_OK. An empty value can also be
// a successful read, so callers that must tell the two apart pass ok.
std::string Read(IDataMgr* dataMgr, const char* setting, bool* ok = nullptr) {
    std::string value;
    const bool read = dataMgr && dataMgr->GetOptionString(setting, value) == S_OK;
    if (ok) *ok = read;
    return read ? value : std::string();
}

// Looks up display texts for one summary. It uses the data manager without a null check, so the
// caller must have checked the pointer first. A failed lookup gives an empty text, which lets
// callers leave a part out by testing for emptiness.
class PaperTexts {
public:
    PaperTexts(IDataMgr* dataMgr, const std::string& name) : m_dataMgr(dataMgr), m_name(name) {}

    std::u16string Variant(const std::u16string& text) { return SelectTextVariant(m_name, text); }
    std::u16string Stripped(const std::u16string& text) { return StripAccelerators(Variant(text)); }
    std::u16string FeatureName(const char* feature) {
        std::u16string name;
        if (!m_dataMgr->GetFeatureDisplayNameW(feature, name)) name.clear();
        return name;
    }
    std::u16string OptionName(const std::string& feature, const std::string& option) {
        std::u16string name;
        // A name the description does not give reads "unknown": the summary leaves it out.
        if (!m_dataMgr->GetOptionDisplayNameW(feature, option, name) || name == u"unknown") name.clear();
        return name;
    }
    // Goes through two lookups: the setting's value first, then that value's display name. If the
    // value cannot be read, no name is looked up.
    std::u16string CurrentName(const char* feature) {
        bool ok = false;
        const std::string value = Read(m_dataMgr, feature, &ok);
        return ok ? OptionName(feature, value) : std::u16string();
    }
    std::u16string String(UINT id) {
        std::u16string text;
        if (!m_dataMgr->LoadString(id, text)) text.clear();
        return text;
    }
    // "(n)" after the tab stock types.
    std::u16string TabStockNumber(const std::string& type) {
        // Takes the option name, not the display name, since it compares with the fixed names Tab1
        // to Tab4. With Tab2 and NumberInSequence at 5 the number shown is 5; if the sequence
        // cannot be read it is 0. The brackets are display names from the description, so a
        // missing one simply drops out.
        if (type != "Tab1" && type != "Tab2" && type != "Tab3" && type != "Tab4") return std::u16string();
        int number = 0;
        if (m_dataMgr->GetOptionInt("NumberInSequence", number) != S_OK) number = 0;
        return FeatureName("Parentheses_Left") + Utf8ToWString(std::to_string(number)) + FeatureName("Parentheses_Right");
    }
    // The bypass tray's paper type: the job's own on PostScript drivers, else the bypass one.
    std::u16string BypassType(const char* psFeature) {
        // The same feature serves for reading the value and for naming it, because an option's
        // name is looked up under the feature it belongs to.
        const char* feature = IsSettingValue(m_dataMgr, "PDLKind", "PS") ? psFeature : "BypassPaperType";
        const std::string type = Read(m_dataMgr, feature);
        return Variant(OptionName(feature, type)) + TabStockNumber(type);
    }
    // ", " and the bypass tray's paper type, or nothing when it has no text.
    std::u16string BypassTypePart(const char* psFeature) {
        const std::u16string type = BypassType(psFeature);
        return type.empty() ? std::u16string() : u", " + type;
    }

private:
    IDataMgr* m_dataMgr;
    std::string m_name;
};

// The printer's report of the paper in a tray, as the summary shows it.
std::u16string TrayDetails(IDataMgr* dataMgr, CDspInfo* inputBin, const std::string& tray,
                           const std::u16string& ambiguous, PaperTexts& texts) {
    // Tray details depend on what the printer has reported; without usable reports, or for an
    // option that has no tray number, the summary shows the bare tray name.
    if (!IsBidiInfoUsable(dataMgr)) return std::u16string();
    const unsigned number = GetTrayNumberFromBinding(dataMgr, inputBin, tray);
    if (number == 0) return std::u16string();
    const std::string n = std::to_string(number);
    std::u16string details;
    // Empty parts are skipped before the separator is added, so a missing size or color leaves no
    // stray comma.
    auto add = [&details](const std::u16string& part) {
        if (part.empty()) return;
        if (!details.empty()) details += u", ";
        details += part;
    };
    // The summary names the size as the paper-size setting does, custom sizes included.
    const std::string size = Read(dataMgr, ("PaperSize_Tray" + n).c_str());
    // A value starting with "*Size:" is no option of PaperSize, so its text comes from the helper
    // that is given the setting's name. Comparing from position 0 is also valid for an empty or
    // shorter value.
    if (size.compare(0, 6, "*Size:") == 0) {
        std::u16string custom;
        if (GetPaperSizeDisplayName("PaperSize_Tray" + n, custom, dataMgr, ambiguous)) add(custom);
    } else {
        std::u16string name = texts.OptionName("PaperSize", size);
        if (!name.empty() && name != u"unknown") {
            std::u16string shortened = name;
            RemoveBracketedSuffix(shortened, 35091, dataMgr, 0);
            // The list holds names enclosed in bars. If the shortened name is in it, the full name
            // is shown so that two papers do not read alike. Searching with both bars matches
            // whole names only: "|A4|" is not found in "|A4R|".
            add(ambiguous.find(u"|" + shortened + u"|") != std::u16string::npos ? name : shortened);
        }
    }
    std::u16string color;
    if (GetPaperColorDisplayName("PaperColor_Tray" + n, color, dataMgr)) add(color);
    std::u16string type;
    if (GetPaperTypeDisplayName("PaperType_Tray" + n, type, dataMgr)) {
        add(type + texts.TabStockNumber(Read(dataMgr, ("PaperType_Tray" + n).c_str())));
    }
    return details;
}

std::u16string InParentheses(PaperTexts& texts, const std::u16string& details) {
    // Without this test a tray with no details would be followed by an empty pair of brackets.
    if (details.empty()) return std::u16string();
    return texts.FeatureName("Parentheses_Left") + details + texts.FeatureName("Parentheses_Right");
}

}  // namespace

// Counts the visible options that come before the tray, then takes one off if the list has
// Auto_Type_Color. For Auto, Auto_Type_Color, A, B, all visible, B has index 3, so the count goes
// from 3 to 2 before the composition adjustment. The index comes from EnumOptions but is used on
// the binding too, so both must list the options in the same order. An unknown tray gives 0, which
// callers take as "no tray number".
unsigned GetTrayNumberFromBinding(IDataMgr* dataMgr, CDspInfo* inputBin, const std::string& tray) {
    if (!dataMgr) return 0;
    std::vector<std::string> options;
    if (dataMgr->EnumOptions("InputBin", options, 0) != S_OK) return 0;
    unsigned index = 0;
    while (index < options.size() && options[index] != tray) ++index;
    if (index == options.size()) return 0;
    unsigned count = 0;
    if (inputBin) {
        // The count depends on which options are hidden, so the states are brought up to date
        // first. Without a binding, every option before the tray counts.
        inputBin->UpdateOptionStates();
        for (unsigned i = 0; i < index && i < inputBin->GetOptionCount(); ++i) {
            if (inputBin->GetOptionState(i) != kStateHidden) ++count;
        }
    } else {
        count = index;
    }
    for (const std::string& option : options) {
        // The test for a count above 0 keeps the unsigned value from wrapping round when the tray
        // is the first option.
        if (option == "Auto_Type_Color" && count > 0) {
            --count;
            break;
        }
    }
    return AdjustTrayNumberForComposition(dataMgr, count);
}

// The paper size always comes first, followed by the mixed size, color, type, tray, covers and
// separators as far as they apply. A null manager gives an empty text, and a fax job shows the
// size alone.
std::u16string BuildPaperSummaryText(IDataMgr* dataMgr, const std::string& controlName, CDspInfo* inputBin,
                                     const std::u16string& ambiguous) {
    if (!dataMgr) return std::u16string();
    PaperTexts texts(dataMgr, controlName);
    auto settingLine = [&](const char* feature) {
        return texts.Stripped(texts.FeatureName(feature)) + u": " + texts.Variant(texts.CurrentName(feature));
    };
    std::u16string text = settingLine("PaperSize");
    if (IsSettingValue(dataMgr, "JobType", "Fax")) return text;
    // Each added line brings its own leading CR LF, the line break a Windows edit control needs.
    // This relies on the text already holding the paper size line.
    auto append = [&text](const std::u16string& line) { text += u"\r\n" + line; };

    const std::string tray = Read(dataMgr, "InputBin");
    const bool automatic = tray == "Auto" || tray == "Auto_Type_Color";
    const bool printer = IsSettingValue(dataMgr, "pfsst_DeviceType", "Printer");
    if (IsSettingValue(dataMgr, "EnableMixSizePrint", "True")) {
        std::string partner;
        std::u16string line = texts.Stripped(texts.String(3038)) + u": ";
        // If no partner size is found, the line still appears, with its title and nothing after
        // the colon.
        if (GetMixedSizePartner(Read(dataMgr, "PaperSize"), partner)) {
            line += texts.Variant(texts.OptionName("PaperSize", partner));
        }
        append(line);
    }
    if (automatic) append(settingLine("PaperColor"));
    // Automatic selection always shows the paper type. With a named tray only a Printer device
    // shows it, and not for Bypass, whose own line below already carries a type. Any other device
    // with a named tray gets no separate type line.
    if ((automatic || printer) && !(tray == "Bypass" && printer)) {
        append(settingLine("PaperType") + texts.TabStockNumber(Read(dataMgr, "PaperType")));
    }
    // A tray that cannot be read or has no name (the PostScript core's own trays) gives no line.
    const std::u16string trayText = tray.empty() ? std::u16string() : texts.Variant(texts.OptionName("InputBin", tray));
    if (!automatic && !trayText.empty()) {
        // The bypass tray's name starts the line itself and is followed by its type setting. Other
        // trays get a title, the name and the reported details in brackets.
        if (tray == "Bypass") {
            append(trayText + texts.BypassTypePart("PaperType"));
        } else {
            append(texts.Stripped(texts.String(3039)) + u": " + trayText +
                   InParentheses(texts, TrayDetails(dataMgr, inputBin, tray, ambiguous, texts)));
        }
    }
    // One row per insert: the setting that turns it on, the setting that names its tray, and the
    // string number of its title.
    struct Cover {
        const char* on;
        const char* tray;
        UINT title;
    };
    for (const Cover& cover : {Cover{"AddFrontCover", "FrontCoverTray", 3040}, Cover{"AddBackCover", "BackCoverTray", 3041},
                               Cover{"InsertSeparators", "SeparatorTray", 3042}}) {
        bool ok = false;
        const std::string on = Read(dataMgr, cover.on, &ok);
        // A setting that cannot be read counts as off. Any value other than Off adds the line.
        if (!ok || on == "Off") continue;
        const std::string coverTray = Read(dataMgr, cover.tray);
        std::u16string line = texts.Stripped(texts.String(cover.title)) + u": " +
                              texts.Variant(texts.OptionName(cover.tray, coverTray));
        if (coverTray == "Bypass") {
            // Covers and separators take the type from BypassPaperType on PostScript too, whereas
            // the main tray line switches to PaperType there.
            const std::string type = Read(dataMgr, "BypassPaperType");
            const std::u16string typeText =
                texts.Variant(texts.OptionName("BypassPaperType", type)) + texts.TabStockNumber(type);
            if (!typeText.empty()) line += u", " + typeText;
        } else if (coverTray == "Interposer") {
            // The interposer gets no tray details; its paper type is named only when it is tab
            // stock.
            if (IsSettingValue(dataMgr, "InterposerPaperType", "TabStock")) {
                line += u", " + texts.Variant(texts.CurrentName("InterposerPaperType"));
            }
        } else {
            line += InParentheses(texts, TrayDetails(dataMgr, inputBin, coverTray, ambiguous, texts));
        }
        append(line);
    }
    bool ok = false;
    const std::string separators = Read(dataMgr, "SeparatorOptions", &ok);
    // Both an unreadable setting and None leave the transparency line out.
    if (ok && separators != "None") {
        std::u16string line = texts.Stripped(texts.String(3043)) + u": ";
        const std::string ohpTray = Read(dataMgr, "OHPPaperTray");
        // The automatic tray is worded by a string of its own instead of the option's display
        // name, and has no paper details to add.
        if (ohpTray == "Auto") {
            line += texts.String(3044);
        } else if (ohpTray == "Bypass") {
            line += texts.Variant(texts.OptionName("OHPPaperTray", ohpTray)) + texts.BypassTypePart("OHPPaperType");
        } else {
            line += texts.Variant(texts.OptionName("OHPPaperTray", ohpTray)) +
                    InParentheses(texts, TrayDetails(dataMgr, inputBin, ohpTray, ambiguous, texts));
        }
        append(line);
    }
    return text;
}

// ---- The summary box ---------------------------------------------------------------------

CEditBox_PaperSummary::CEditBox_PaperSummary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
    : CEditBox_Summary(uiInfo, dataMgr, dialog, name) {
    if (dataMgr) {
        // The box owns this binding and deletes it in its destructor. It may stay null; the tray
        // number is then counted without regard to hidden options.
        m_inputBin = CDspInfo::Create(dataMgr, "InputBin", nullptr);
        if (m_inputBin) m_inputBin->SetFeature("InputBin");
    }
}

CEditBox_PaperSummary::~CEditBox_PaperSummary() { delete m_inputBin; }

// The ambiguous names are collected anew before the text is built, because they decide whether a
// tray's paper is shown with its short or its full name. The summary is written after
// ReloadContent, so it replaces whatever that left in the window.
bool CEditBox_PaperSummary::Refresh(CMsgInfo&) {
    CollectAmbiguousTrayPaperNames(m_ambiguous, m_dataMgr);
    CheckChanges();
    ReloadContent();
    const std::u16string text = BuildPaperSummaryText(m_dataMgr, m_name, m_inputBin, m_ambiguous);
    if (m_hWnd) SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

// Only the box with this name has a menu. It follows the Select Paper button: a disabled button
// takes the menu away, while a layout without the button keeps it.
std::string CEditBox_PaperSummary::GetMenuName() {
    if (m_name != "EDT_T003_PaperSummary") return std::string();
    HWND button = FindLayoutWindow(m_dataMgr, m_hDlg, "BTN_T003_SelectPaper");
    if (!button || IsWindowEnabled(button)) return "MN_SelectPaper";
    return std::string();
}

// ---- Paper sizes -------------------------------------------------------------------------

namespace {

bool ReadFormType(IDataMgr* dataMgr, const std::string& option, int& formType) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The size is checked before the bytes are read as an int, so a shorter attribute counts as
    // missing. On failure formType is left as the caller set it.
    if (dataMgr->GetOptionAttribute("PaperSize", option.c_str(), "FormType", &type, &data, &size) != S_OK || !data ||
        size < sizeof(int)) {
        return false;
    }
    formType = *reinterpret_cast<const int*>(data);
    return true;
}

}  // namespace

std::u16string CMenuItems_PaperSize::GetItemText(unsigned index) {
    const std::u16string title = m_dspInfo->GetOptionTitle(index);
    if (m_dspInfo->GetOptionName(index) != "SpecifySize") return title;
    // The name is a description text with two text places: it is never used as a format of
    // the C library.
    int width = 0;
    int length = 0;
    if (m_dataMgr->GetOptionInt("CustomPageWidth", width) != S_OK) width = 0;
    if (m_dataMgr->GetOptionInt("CustomPageLength", length) != S_OK) length = 0;
    // Both measures are divided as integers, so the remainder is dropped: 2159 is shown as 215. A
    // measure that could not be read is shown as 0.
    return FormatTextSafe(title, {Utf8ToWString(std::to_string(width / 10)), Utf8ToWString(std::to_string(length / 10))},
                          256);
}

// Allows one separator per menu, between the last visible size of FormType 0 and a following one
// of type 1 to 3. For visible types 0, 0, 1 the first item gets none, since its next neighbor is
// also 0, and the second gets it. A true answer also reserves the separator's id, so the call must
// come right after the item is added and the separator must then follow.
bool CMenuItems_PaperSize::HasSeparatorAfter(unsigned index) {
    if (m_separatorId != 0) return false;
    int formType = -1;
    if (!ReadFormType(m_dataMgr, m_dspInfo->GetOptionName(index), formType) || formType != 0) return false;
    for (unsigned next = index + 1; next < m_dspInfo->GetOptionCount(); ++next) {
        // Hidden options are not in the menu, so the next visible one decides.
        if (m_dspInfo->GetOptionState(next) == kStateHidden) continue;
        int nextType = -1;
        if (!ReadFormType(m_dataMgr, m_dspInfo->GetOptionName(next), nextType)) return false;
        if (nextType < 1 || nextType > 3) return false;
        // The separator is the next item added.
        m_separatorId = GetNextId();
        return true;
    }
    return false;
}

// The separator uses up an id without being an option, so ids after it are one too high. With a
// first id of 100 and the separator at 102, id 103 gives 3 and then position 2. The id must lie in
// this entry's range, or the subtraction wraps round.
unsigned CMenuItems_PaperSize::CommandToPosition(WORD id) {
    unsigned position = static_cast<unsigned>(id - m_firstId);
    if (m_separatorId != 0 && id > m_separatorId) --position;
    return position;
}

bool CMenuItems_PaperSize::ExecuteCommand(WORD id) {
    if (!InRange(id) || !m_dspInfo || id == m_separatorId) return false;
    const unsigned position = CommandToPosition(id);
    // The position counts visible options only. The option's name and action need the full index,
    // while ChangeOption below is given the position.
    const unsigned index = m_dspInfo->VisibleToIndex(position);
    // The custom size runs its own action instead of being set directly like the other sizes.
    if (m_dspInfo->GetOptionName(index) == "SpecifySize") {
        RunOptionAction(index);
        return true;
    }
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    m_dspInfo->ChangeOption(&creator, position);
    return true;
}

// ---- Trays -------------------------------------------------------------------------------

CMenuItems_InputBin::CMenuItems_InputBin(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner,
                                         const std::string& name, WORD firstId)
    : CMenuItems(uiInfo, dataMgr, owner, name, firstId) {
    // Collected once, when the entry is made, so all items of the menu are worded against the same
    // list.
    CollectAmbiguousTrayPaperNames(m_ambiguous, dataMgr);
}

// Joins what is known of a tray's paper as size, feed direction, type and color, for example "Tray
// 1 - A4, Plain" when only two are found. The automatic and bypass entries keep their plain title,
// as does a tray without a number, apart from the choice of title variant.
std::u16string CMenuItems_InputBin::GetItemText(unsigned index) {
    const std::string tray = m_dspInfo->GetOptionName(index);
    const std::u16string title = m_dspInfo->GetOptionTitle(index);
    if (tray == "Auto" || tray == "Auto_Type_Color" || tray == "Bypass") return title;
    std::u16string text = SelectTitleVariant(title);
    const unsigned number = GetTrayNumberFromBinding(m_dataMgr, m_dspInfo, tray);
    if (number == 0) return text;
    const std::string n = std::to_string(number);
    std::u16string details;
    auto add = [&details](bool found, const std::u16string& part) {
        if (!found) return;
        if (!details.empty()) details += u", ";
        details += part;
    };
    std::u16string part;
    // The text is passed by reference, so add sees what the lookup has just written, in whatever
    // order the arguments are evaluated. The lookup's result decides whether it is used, so text
    // left from an earlier lookup is not repeated.
    add(GetPaperSizeDisplayName("PaperSize_Tray" + n, part, m_dataMgr, m_ambiguous), part);
    add(GetFeedDirectionDisplayName("PaperDirection_Tray" + n, part, m_dataMgr), part);
    add(GetPaperTypeDisplayName("PaperType_Tray" + n, part, m_dataMgr), part);
    add(GetPaperColorDisplayName("PaperColor_Tray" + n, part, m_dataMgr), part);
    if (!details.empty()) text += u" - " + details;
    return text;
}

// ---- Entries that open dialogs -----------------------------------------------------------

UINT CMenuAction_TransparencySeparators::GetItemState() {
    UINT state = CMenuAction::GetItemState();
    // Both kinds of separator check the entry. The mark is added to the base state, so flags set
    // there, such as a disabled one, are kept.
    if (IsSettingValue(m_dataMgr, "SeparatorOptions", "Blank") || IsSettingValue(m_dataMgr, "SeparatorOptions", "Printed")) {
        state |= MFS_CHECKED;
    }
    return state;
}

UINT CMenuAction_MixedSizeSettings::GetItemState() {
    UINT state = CMenuAction::GetItemState();
    if (IsSettingValue(m_dataMgr, "EnableMixSizePrint", "True")) state |= MFS_CHECKED;
    return state;
}

UINT CMenuAction_SeparatorsCovers::GetItemState() {
    UINT state = CMenuAction::GetItemState();
    // One entry stands for three settings, so any one of them being On is enough for the check
    // mark.
    if (IsSettingValue(m_dataMgr, "AddFrontCover", "On") || IsSettingValue(m_dataMgr, "AddBackCover", "On") ||
        IsSettingValue(m_dataMgr, "InsertSeparators", "On")) {
        state |= MFS_CHECKED;
    }
    return state;
}

// The caller gets a newly allocated entry. A null result means the name is none of the paper
// entries, not that memory ran out: plain new throws in that case.
CMenuEntry* CreatePaperMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name,
                                 WORD firstId) {
    if (name == "MI_PaperSize") return new CMenuItems_PaperSize(uiInfo, dataMgr, owner, name, firstId);
    if (name == "MI_InputBin") return new CMenuItems_InputBin(uiInfo, dataMgr, owner, name, firstId);
    if (name == "MI_TransparencySeparators") {
        return new CMenuAction_TransparencySeparators(uiInfo, dataMgr, owner, name, firstId);
    }
    if (name == "MI_MixedSizeSettings") return new CMenuAction_MixedSizeSettings(uiInfo, dataMgr, owner, name, firstId);
    if (name == "MI_SeparatorsCovers") return new CMenuAction_SeparatorsCovers(uiInfo, dataMgr, owner, name, firstId);
    return nullptr;
}

}  // namespace Kwpf
