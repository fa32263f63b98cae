// The paper controls of the special-page dialogs.
#include "specialpages/sppaperctl.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "specialpages/spelements.h"
#include "specialpages/splistmodel.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// The result code is dropped and the value starts empty, so a null manager reads as an empty
// string.
std::string Read(IDataMgr* dataMgr, const std::string& feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

// With a null manager this is false for "On" and for "Off" alike, so "not On" does not mean "Off";
// callers pick the comparison that gives the answer they want for an unreadable setting.
bool Is(IDataMgr* dataMgr, const std::string& feature, const char* value) { return Read(dataMgr, feature) == value; }

// A source that cannot be read leaves the target as it was. The manager is not checked here;
// CopyCoverPaper does that before its loop.
void Copy(IDataMgr* dataMgr, const std::string& from, const std::string& to) {
    std::string value;
    if (dataMgr->GetOptionString(from, value) == S_OK) dataMgr->SetOptionString(to, value);
}

// "SPPaperSize2nd" and the like belong to the back cover.
bool IsSecondPaperFeature(const std::string& feature) {
    // The length is tested first because size() - 3 would wrap round for a shorter name.
    // "SPPaperSize2nd" has 14 characters, so the comparison starts at 11 and finds "2nd".
    return feature.size() >= 3 && feature.compare(feature.size() - 3, 3, "2nd") == 0;
}

// The "SpecifySize" title with the special page's own custom size (tenths of a millimetre,
// shown in millimetres) in its two text insertions.
std::u16string CustomSizeTitle(IDataMgr* dataMgr, const std::string& feature, const std::u16string& format) {
    const bool second = IsSecondPaperFeature(feature);
    int width = 0;
    int length = 0;
    dataMgr->GetOptionInt(second ? "SPCustomPageWidth2nd" : "SPCustomPageWidth", width);
    dataMgr->GetOptionInt(second ? "SPCustomPageLength2nd" : "SPCustomPageLength", length);
    // The division drops the tenths: a stored width of 2159 is shown as 215, not 216.
    return FormatTextSafe(format, {Utf8ToWString(std::to_string(width / 10)), Utf8ToWString(std::to_string(length / 10))},
                          256);
}

// One set of flags serves the first and the second paper; there is no "2nd" form of them in this
// list.
const char* const kNoChangeFlags[] = {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"};

}  // namespace

bool IsSpecialPagesMultiEdit() {
    const int32_t key = 0;
    // Multi-edit is asked of the list model each time and not kept here, so the controls and menus
    // below see the state at the moment of their call. No list counts as single editing.
    CSP_ListViewDisplayInfo* list = GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    return list && list->IsMultiEdit();
}

// Each setting is read from one cover and written to the other under the same name with or without
// "2nd", for example "SPPaperType" to "SPPaperType2nd". The settings are copied one by one, so one
// that cannot be read is passed over and the rest still follow.
void CopyCoverPaper(IDataMgr* dataMgr, bool frontToBack, bool withInserter) {
    if (!dataMgr) return;
    static const char* const kFront[] = {"SPPaperSize", "SPPaperType", "SPPaperColor", "SPTray8Inserter",
                                         "OpenSPAdvancedPaperSelection"};
    for (const char* front : kFront) {
        if (!withInserter && std::string(front) == "SPTray8Inserter") continue;
        const std::string back = std::string(front) + "2nd";
        if (frontToBack) {
            Copy(dataMgr, front, back);
        } else {
            Copy(dataMgr, back, front);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Summaries

std::u16string CEditBox_SPPaperSummary::CleanTitle(const std::u16string& title) {
    return StripAccelerators(SelectTitleVariant(title));
}

// None of the three lookups is checked, so a line is added whatever they return. The manager must
// not be null; Refresh makes sure of that before it builds a text.
void CEditBox_SPPaperSummary::AppendSettingLine(const std::string& feature, std::u16string& text) {
    std::u16string title;
    m_dataMgr->GetFeatureDisplayNameW(feature, title);
    std::string option;
    m_dataMgr->GetOptionString(feature, option);
    std::u16string optionTitle;
    m_dataMgr->GetOptionDisplayNameW(feature, option, optionTitle);
    text += CleanTitle(title) + u": " + optionTitle + u"\r\n";
}

// The line is added before the type is read, so a false result still leaves the plain setting line
// in the text.
bool CEditBox_SPPaperSummary::AppendPaperTypeLine(const std::string& feature, std::u16string& text) {
    AppendSettingLine(feature, text);
    std::string type;
    if (m_dataMgr->GetOptionString(feature, type) != S_OK) return false;
    const std::u16string suffix = GetTabSuffix(type, m_dataMgr);
    if (!suffix.empty()) {
        // The last line end is the one AppendSettingLine has just added. Searching from the back
        // puts the suffix on this line and not on an earlier one of the summary.
        const size_t end = text.rfind(u"\r\n");
        if (end != std::u16string::npos) text.insert(end, suffix);
    }
    return true;
}

void CEditBox_SPPaperSummary::BuildJobPaperText(std::u16string& text) {
    // Only an exact "Off" shows the document's own size; any other value, an empty one included,
    // shows the output size.
    AppendSettingLine(Is(m_dataMgr, "FitToNewPage", "Off") ? "PaperSize" : "OutputPaperSize", text);
    AppendSettingLine("PaperColor", text);
    AppendPaperTypeLine("PaperType", text);
}

// Builds either the three paper lines or, when the sheet comes from the inserter, just the
// inserter's title. The no-change flags are read without the suffix, so they hold for both papers.
void CEditBox_SPPaperSummary::BuildPaperText(std::u16string& text, bool second) {
    const std::string suffix = second ? "2nd" : "";
    const std::string inserter = "SPTray8Inserter" + suffix;
    const std::string exceptionsOpen = Read(m_dataMgr, "IsOpenAddExceptionsDialog");
    // The inserter title needs all three at once: the inserter feature is not hidden (state 10),
    // "IsOpenAddExceptionsDialog" reads exactly "False", and the inserter is "On". If one of them
    // fails, the paper lines are shown.
    if (m_dataMgr->GetFeatureState(inserter) == 10 || exceptionsOpen != "False" || !Is(m_dataMgr, inserter, "On")) {
        const size_t before = text.size();
        if (!Is(m_dataMgr, "SPPaperSizeNoChange", "On")) AppendSettingLine("SPPaperSize" + suffix, text);
        if (!Is(m_dataMgr, "SPPaperColorNoChange", "On")) AppendSettingLine("SPPaperColor" + suffix, text);
        if (!Is(m_dataMgr, "SPPaperTypeNoChange", "On")) AppendPaperTypeLine("SPPaperType" + suffix, text);
        // An unchanged length means all three flags were "On" and no line was added. The single
        // no-change text then stands for them, without a line end.
        if (text.size() == before) {
            std::u16string noChange;
            m_dataMgr->LoadString(kSPNoChangeTitle, noChange);
            text += noChange;
        }
        return;
    }
    std::u16string title;
    m_dataMgr->GetFeatureDisplayNameW(inserter, title);
    text += CleanTitle(title);
}

void CEditBox_SPPaperSummary::BuildFirstPaperText(std::u16string& text) { BuildPaperText(text, false); }
void CEditBox_SPPaperSummary::BuildSecondPaperText(std::u16string& text) { BuildPaperText(text, true); }

// The text is rebuilt from the current settings at each refresh, after CheckChanges and
// ReloadContent have run. The control's name alone decides which paper is described, and a name
// not listed here gets the first paper. Without a manager the window is left untouched and the
// result is still true.
bool CEditBox_SPPaperSummary::Refresh(CMsgInfo&) {
    if (!m_dataMgr) return true;
    CheckChanges();
    ReloadContent();
    std::u16string text;
    if (m_name == "EDT_D035_JobSettingReferenceSummary" || m_name == "EDT_D036_JobSettingReferenceSummary" ||
        m_name == "EDT_D037_JobSettingReferenceSummary") {
        BuildJobPaperText(text);
    } else if (m_name == "EDT_D035_BackCoverPaperSummary" || m_name == "EDT_D039_SPPaperSummary2nd") {
        BuildSecondPaperText(text);
    } else {
        BuildFirstPaperText(text);
    }
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    Subclass();
    return true;
}

// Finds the pop-up menu that belongs to this summary. The menu is withheld, by an empty name,
// while the matching select-paper button is disabled, so the summary cannot open what the button
// refuses. Summaries outside the table have no menu either.
std::string CEditBox_SPPaperSummary::GetMenuName() {
    struct Row {
        const char* summary;
        const char* menu;
        const char* button;
    };
    static const Row kRows[] = {
        {"EDT_D035_CoverPaperSummary", "MN_CoverSelectPaper", "BTN_D035_CoverSelectPaper"},
        {"EDT_D035_BackCoverPaperSummary", "MN_BackCoverSelectPaper", "BTN_D035_BackCoverSelectPaper"},
        {"EDT_D036_InsertPaperSummary", "MN_InsertSelectPaper", "BTN_D036_InsertSelectPaper"},
        {"EDT_D037_ExceptionPaperSummary", "MN_ExceptionSelectPaper", "BTN_D037_ExceptionSelectPaper"},
    };
    for (const Row& row : kRows) {
        if (m_name != row.summary) continue;
        std::u16string library;
        DWORD id = 0;
        if (m_dataMgr && ReadLayout([&] { return m_dataMgr->GetResource(row.button, "Resource", library, id); })) {
            HWND button = GetDlgItem(m_hDlg, static_cast<int>(id));
            // Only a button that exists and is disabled blocks the menu. When its resource id
            // cannot be read or the dialog has no such button, the menu name is returned all the
            // same.
            if (button && !IsWindowEnabled(button)) return std::string();
        }
        return row.menu;
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// The paper menu

CMenu_SPSelectPaper::~CMenu_SPSelectPaper() = default;

bool CMenuItems_SPPaper::IsMultiEdit() { return IsSpecialPagesMultiEdit(); }

// The binding decides what the menu lists: the no-change binding puts its extra entry ahead of the
// real options, the other one lists the options alone. The value is read last, so that the current
// entry is known before Build adds the items.
void CMenuItems_SPPaper::BindPaperInfo() {
    if (!m_dataMgr) return;
    if (IsMultiEdit()) {
        SetDspInfo(CDspInfo_NoChange::Create(m_dataMgr));
    } else {
        SetDspInfo(CDspInfo_SPPaper::Create(m_dataMgr));
    }
    CheckChanges();
    if (m_dspInfo) m_dspInfo->ReadValue();
}

void CMenuItems_SPPaper::Build() {
    BindPaperInfo();
    AddMenuItems();
}

// Sets the no-change entry apart from the real papers. Without multi-edit no option has that name,
// so no separator appears.
bool CMenuItems_SPPaper::HasSeparatorAfter(unsigned index) {
    return m_dspInfo && m_dspInfo->GetOptionName(index) == "NoChange";
}

// Applies the chosen option, then brings the settings that depend on it into line: the inserters
// go off, the binding is read again, and with covers on "Both" the other cover follows. The result
// tells that the id belonged to this menu, not that a setting changed.
bool CMenuItems_SPPaper::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // In multi-edit a separator follows the first entry, and ids above the first are moved down by
    // one. With m_firstId 100, id 102 becomes 101 while 100 stays, so the id cannot drop below the
    // first.
    if (IsMultiEdit() && id > m_firstId) --id;
    CMenuItems::ExecuteCommand(id);
    // Choosing a paper ends the use of the inserter for both papers. This comes before the cover
    // copy, which carries the inserter setting over too.
    for (const char* inserter : {"SPTray8Inserter", "SPTray8Inserter2nd"}) {
        if (Is(m_dataMgr, inserter, "On")) m_dataMgr->SetOptionString(inserter, "Off");
    }
    CheckChanges();
    if (m_dspInfo) m_dspInfo->ReadValue();
    // The cover whose menu was used is the source, and the other one is overwritten. Insert and
    // exception menus match neither list and copy nothing.
    if (Is(m_dataMgr, "CoverOptions", "Both")) {
        if (m_name == "MI_CoverPaperSize" || m_name == "MI_CoverPaperColor" || m_name == "MI_CoverPaperType") {
            CopyCoverPaper(m_dataMgr, true);
        } else if (m_name == "MI_BackCoverPaperSize" || m_name == "MI_BackCoverPaperColor" ||
                   m_name == "MI_BackCoverPaperType") {
            CopyCoverPaper(m_dataMgr, false);
        }
    }
    return true;
}

bool CMenuItems_SPPaperInDevice::IsSecond() const { return m_name == "MI_SPPaperInDevice2nd"; }

// The arguments are ignored on purpose of the override: the item's own name picks the first or the
// second paper. StoreCustomSize needs other names at times and therefore calls the base method
// directly.
void CMenuItems_SPPaperInDevice::SetPaperFeatureNames(const std::string&, const std::string&, const std::string&) {
    const std::string suffix = IsSecond() ? "2nd" : "";
    CMenuItems_PaperInDevice::SetPaperFeatureNames("SPPaperSize" + suffix, "SPPaperType" + suffix,
                                                   "SPPaperColor" + suffix);
}

bool CMenuItems_SPPaperInDevice::MatchesCurrentPaper(const TrayPaper& record) {
    // With a no-change flag "On" the edited pages have no single common paper, so no tray may be
    // marked as the current one.
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"}) {
        if (Is(m_dataMgr, flag, "On")) return false;
    }
    if (!MatchesCurrentPaperNames(record)) return false;
    // For a named size the names settle the match. Only a custom size needs its measurements
    // compared as well, since two different sizes share the name "SpecifySize".
    if (record.size != "SpecifySize") return true;
    // The special page's own custom size, in tenths of a millimetre.
    const std::string suffix = IsSecondPaperFeature(m_sizeFeature) ? "2nd" : "";
    int width = 0;
    int length = 0;
    m_dataMgr->GetOptionInt("SPCustomPageWidth" + suffix, width);
    m_dataMgr->GetOptionInt("SPCustomPageLength" + suffix, length);
    // The tray record is a hundred times finer than the stored size: 210000 becomes 2100, that is
    // 210 mm. The division drops the rest, so 210050 matches 2100 too.
    return width == record.customWidth / 100 && length == record.customLength / 100;
}

// Writes to whatever names m_sizeFeature, m_typeFeature and m_colorFeature hold at the time, so
// second must agree with them; otherwise the measurements would go to one paper and the names to
// the other.
bool CMenuItems_SPPaperInDevice::WriteTrayPaper(const TrayPaper& record, bool second) {
    if (record.size == "SpecifySize") {
        // A tray's custom size chosen for a special page is that page's size, never the job's.
        const std::string suffix = second ? "2nd" : "";
        m_dataMgr->SetOptionInt("SPCustomPageWidth" + suffix, record.customWidth / 100);
        m_dataMgr->SetOptionInt("SPCustomPageLength" + suffix, record.customLength / 100);
    }
    // The chain stops at the first write that fails. The later settings are then not written, and
    // the earlier ones are not taken back.
    return ChangeSettingSilently(m_sizeFeature, record.size) && ChangeSettingSilently(m_typeFeature, record.type) &&
           ChangeSettingSilently(m_colorFeature, record.color);
}

// Stores the paper of the chosen tray, whether its size is custom or named. A tray gives a
// definite size, type and colour, so the no-change flags and the inserter are switched off first.
bool CMenuItems_SPPaperInDevice::StoreCustomSize(const TrayPaper& record) {
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperTypeNoChange", "SPPaperColorNoChange"}) {
        m_dataMgr->SetOptionString(flag, "Off");
    }
    m_dataMgr->SetOptionString(IsSecond() ? "SPTray8Inserter2nd" : "SPTray8Inserter", "Off");
    std::string covers;
    // When the cover setting cannot be read, the result is false but the flags and the inserter
    // have already been written.
    if (m_dataMgr->GetOptionString("CoverOptions", covers) != S_OK) return false;
    if (covers == "Both") {
        m_dataMgr->SetOptionString("SPTray8Inserter", "Off");
        m_dataMgr->SetOptionString("SPTray8Inserter2nd", "Off");
        // With both covers in use the record is written twice. The names are set to the first
        // paper, written, then set to the second, so that the final return writes the back cover.
        // The qualified calls matter: this class's own override would ignore the names passed in.
        // The result is that of the second write alone; the names stay on the second paper.
        CMenuItems_PaperInDevice::SetPaperFeatureNames("SPPaperSize", "SPPaperType", "SPPaperColor");
        WriteTrayPaper(record, false);
        CMenuItems_PaperInDevice::SetPaperFeatureNames("SPPaperSize2nd", "SPPaperType2nd", "SPPaperColor2nd");
    }
    return WriteTrayPaper(record, IsSecondPaperFeature(m_sizeFeature));
}

// A single "Off" is enough for false. A flag that reads as anything else, even empty, counts as no
// change, and SetAllNoChange uses the same test, so both agree on which flags still need setting.
bool CMenuAction_SPNoChange::IsAllNoChange() {
    for (const char* flag : kNoChangeFlags) {
        if (Is(m_dataMgr, flag, "Off")) return false;
    }
    return true;
}

void CMenuAction_SPNoChange::SetAllNoChange() {
    for (const char* flag : kNoChangeFlags) {
        if (Is(m_dataMgr, flag, "Off")) m_dataMgr->SetOptionString(flag, "On");
    }
}

void CMenuAction_SPNoChange::AddMenuItems() {
    // Outside multi-edit the entry adds nothing to the menu, because a single page has one paper
    // to show and nothing to leave as it is.
    if (IsSpecialPagesMultiEdit()) CMenuAction::AddMenuItems();
}

std::u16string CMenuAction_SPNoChange::GetItemText() {
    return SelectTitleVariant(m_dspInfo ? m_dspInfo->GetTitle() : std::u16string());
}

UINT CMenuAction_SPNoChange::GetItemState() {
    int state = kStateNormal;
    // Missing permission wins over the check mark: a disabled entry is not shown as checked even
    // if all flags are set.
    if (!HasPermission()) {
        state = kStateDisabled;
    } else if (IsAllNoChange()) {
        state = kStateChecked;
    }
    return StateToMenuState(state);
}

bool CMenuAction_SPNoChange::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // Picking the entry again does not undo it; the flags are turned off by choosing a paper. The
    // command still counts as handled.
    if (!IsAllNoChange()) SetAllNoChange();
    return true;
}

std::u16string CMenuAction_SPTray8Inserter::GetItemText() {
    return SelectTitleVariant(m_dspInfo ? m_dspInfo->GetTitle() : std::u16string());
}

UINT CMenuAction_SPTray8Inserter::GetItemState() {
    int state = m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal;
    if (!HasPermission()) state = kStateDisabled;
    UINT menuState = StateToMenuState(state);
    // The mark is added on top of the state, so an inserter that is in use stays checked even when
    // the entry is disabled.
    if (Is(m_dataMgr, GetFeatureName(), "On")) menuState |= MFS_CHECKED;
    return menuState;
}

bool CMenuAction_SPTray8Inserter::ExecuteCommand(WORD id) {
    if (!InRange(id)) return false;
    // The entry only switches the inserter on; while it is on, the command is taken and changes
    // nothing. Choosing a paper is what switches it off.
    if (m_dspInfo && m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex()) == "Off") {
        std::u16string section;
        m_dataMgr->GetResourceSection("String", section);
        CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
        // The feature is taken to have two options, at 0 and 1, so 1 minus the current index is
        // the other one, whichever place "Off" has. The change goes through the binding with a
        // message creator and is not a plain write.
        m_dspInfo->ChangeOption(&creator, 1 - m_dspInfo->GetCurrentIndex());
    }
    return true;
}

// Maps a layout item to its class by name: type 26 gives a whole menu, type 27 an entry inside
// one. The object is created with new and handed to the caller. Null means that the name is not
// known here, the feature is hidden or there is no manager.
CMenuEntry* CreateSPMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, DWORD layoutType,
                              const std::string& itemName, WORD firstId) {
    if (!dataMgr) return nullptr;
    if (layoutType == 26) {
        for (const char* menu : {"MN_CoverSelectPaper", "MN_BackCoverSelectPaper", "MN_InsertSelectPaper",
                                 "MN_ExceptionSelectPaper"}) {
            if (itemName == menu) return new CMenu_SPSelectPaper(uiInfo, dataMgr, owner, itemName, firstId);
        }
        return nullptr;
    }
    if (layoutType != 27) return nullptr;
    static const char* const kPaperItems[] = {
        "MI_CoverPaperSize",     "MI_CoverPaperColor",     "MI_CoverPaperType",     "MI_BackCoverPaperSize",
        "MI_BackCoverPaperColor", "MI_BackCoverPaperType", "MI_InsertPaperSize",    "MI_InsertPaperColor",
        "MI_InsertPaperType",    "MI_ExceptionPaperSize",  "MI_ExceptionPaperColor", "MI_ExceptionPaperType"};
    // The kind is settled before the feature is looked up, so that names that belong to other
    // menus are turned away without reading the layout.
    enum { kNone, kPaper, kInDevice, kNoChange, kInserter } kind = kNone;
    if (std::find_if(std::begin(kPaperItems), std::end(kPaperItems),
                     [&](const char* name) { return itemName == name; }) != std::end(kPaperItems)) {
        kind = kPaper;
    } else if (itemName == "MI_SPPaperInDevice" || itemName == "MI_SPPaperInDevice2nd") {
        kind = kInDevice;
    } else if (itemName == "MI_SPNoChange") {
        kind = kNoChange;
    } else if (itemName == "MI_SPTray8Inserter" || itemName == "MI_SPTray8Inserter2nd") {
        kind = kInserter;
    }
    if (kind == kNone) return nullptr;
    std::string feature;
    ReadLayout([&] { return dataMgr->GetFeature(itemName, feature); });
    if (dataMgr->GetFeatureState(feature) == 10) return nullptr;
    switch (kind) {
    case kPaper: return new CMenuItems_SPPaper(uiInfo, dataMgr, owner, itemName, firstId);
    case kInDevice: return new CMenuItems_SPPaperInDevice(uiInfo, dataMgr, owner, itemName, firstId);
    case kNoChange: return new CMenuAction_SPNoChange(uiInfo, dataMgr, owner, itemName, firstId);
    // Only the inserter is left for this branch, as kNone has returned above.
    default: return new CMenuAction_SPTray8Inserter(uiInfo, dataMgr, owner, itemName, firstId);
    }
}

// ---------------------------------------------------------------------------------------------
// Defaults

LONG_PTR CUICmd_Default_SP::Execute() {
    if (!m_dataMgr) return 1;
    // Collects the features of the dialog's layout nodes, takes out those that must not be reset,
    // and applies defaults to the ones that differ. The result is 1 in every case.
    FeatureList features;
    std::vector<std::string> nodes;
    ListLayoutNodes(m_itemName, nodes);
    for (const std::string& node : nodes) CollectNodeFeatures(node, features);
    std::list<std::string> tabs;
    for (const char* root : {"DOCPROP", "DEVPROP"}) {
        std::list<std::string> found;
        // The tabs of both roots are gathered in one list; a root that cannot be read adds none.
        // They serve only to tell whether the item is itself a tab, in which case external
        // features are left out.
        if (ReadLayout([&] { return m_dataMgr->EnumTabs(root, found); })) tabs.splice(tabs.end(), found);
    }
    if (std::find(tabs.begin(), tabs.end(), m_itemName) != tabs.end()) RemoveExternalFeatures(features);
    RemovePrinterPropertyFeatures(features);
    KeepStoredFeatures(features);
    std::vector<std::string> dropped = {"OpenAdvancedPaperSelection", "OpenSPAdvancedPaperSelection",
                                        "OpenSPAdvancedPaperSelection2nd"};
    // The typed page lists are kept out of the reset while several inserts or exceptions are
    // edited, since they say which pages each one stands for.
    if (IsSpecialPagesMultiEdit()) {
        dropped.push_back("InsertPages");
        dropped.push_back("ExceptionPages");
    }
    features.erase(std::remove_if(features.begin(), features.end(),
                                  [&](const std::string& f) {
                                      return std::find(dropped.begin(), dropped.end(), f) != dropped.end();
                                  }),
                   features.end());
    FeatureList changed;
    // The second pass handles what still differs after the first, for instance a setting moved by
    // applying another's default. The limit of two ends the loop even if two settings keep
    // displacing each other. The list is emptied in between so the second search starts afresh.
    for (int pass = 0; pass < 2 && FindChangedFeatures(features, changed) > 0; ++pass) {
        ApplyDefaults(changed, true);
        changed.clear();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// No-change bindings

CDspInfo_NoChange* CDspInfo_NoChange::Create(IDataMgr* dataMgr) { return new CDspInfo_NoChange(dataMgr, nullptr); }

std::string CDspInfo_NoChange::GetNoChangeFeature() { return m_noChangeFeature; }

// The flag name is derived only after the base class has accepted the feature: "SPPaperColor"
// gives "SPPaperColorNoChange". The other methods rely on the added entry having index 0.
bool CDspInfo_NoChange::SetFeature(const std::string& feature) {
    if (!CDspInfo_Select::SetFeature(feature)) return false;
    m_noChangeFeature = feature + "NoChange";
    std::u16string title;
    m_dataMgr->LoadString(kSPNoChangeTitle, title);
    AddOption("NoChange", title, kStateNormal);
    return true;
}

// The flag hides the stored option: while it is "On" the current index is 0 whatever the feature
// holds. True is returned only if the index moved.
bool CDspInfo_NoChange::ReadValue() {
    if (Is(m_dataMgr, m_noChangeFeature, "On")) {
        if (m_currentIndex == 0) return false;
        m_currentIndex = 0;
        return true;
    }
    return CDspInfo_Select::ReadValue();
}

bool CDspInfo_NoChange::ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) {
    const unsigned index = VisibleToIndex(visiblePosition);
    // Picking the current entry again writes nothing, not even the flag.
    if (index == m_currentIndex) return false;
    if (index == 0) {
        m_dataMgr->SetOptionString(m_noChangeFeature, "On");
        m_currentIndex = 0;
        return true;
    }
    // The flag must go off, or the next ReadValue would return to index 0 and hide the new option.
    // The base method takes the visible position, not the index worked out above. If it refuses
    // the change, the flag is already "Off".
    m_dataMgr->SetOptionString(m_noChangeFeature, "Off");
    return CDspInfo_Select::ChangeOption(creator, visiblePosition);
}

// Index 0 is not an option of the feature, so it is stored through the flag and never reaches the
// base class. False there means the flag was already "On".
bool CDspInfo_NoChange::WriteValue() {
    if (m_currentIndex == 0) {
        if (Is(m_dataMgr, m_noChangeFeature, "On")) return false;
        m_dataMgr->SetOptionString(m_noChangeFeature, "On");
        return true;
    }
    m_dataMgr->SetOptionString(m_noChangeFeature, "Off");
    return CDspInfo_Select::WriteValue();
}

std::u16string CDspInfo_NoChange::GetOptionTitle(unsigned index) {
    // The title of "SpecifySize" is a pattern with two gaps for the measurements, while other
    // titles are used as they are. The bound feature's name decides whether the first or the
    // second custom size fills it.
    if (GetOptionName(index) != "SpecifySize") return CDspInfo_Select::GetOptionTitle(index);
    m_customTitle = CustomSizeTitle(m_dataMgr, m_featureName, CDspInfo_Select::GetOptionTitle(index));
    return m_customTitle;
}

CDspInfo_SPPaper* CDspInfo_SPPaper::Create(IDataMgr* dataMgr) { return new CDspInfo_SPPaper(dataMgr, nullptr); }

std::u16string CDspInfo_SPPaper::GetOptionTitle(unsigned index) {
    if (GetOptionName(index) != "SpecifySize") return CDspInfo_Select::GetOptionTitle(index);
    m_customTitle = CustomSizeTitle(m_dataMgr, m_featureName, CDspInfo_Select::GetOptionTitle(index));
    return m_customTitle;
}

// ---------------------------------------------------------------------------------------------
// No-change controls

bool CComboBox_NoChange::IsMultiEdit() { return IsSpecialPagesMultiEdit(); }

bool CComboBox_NoChange::Initialize(CToolTip* toolTip) {
    // The kind of binding is chosen once. A later call keeps it, even if multi-edit has changed
    // since.
    if (m_dspInfo) return true;
    if (IsMultiEdit()) {
        SetDspInfo(CDspInfo_NoChange::Create(m_dataMgr));
    } else {
        SetDspInfo(CDspInfo_SPPaper::Create(m_dataMgr));
    }
    SetToolTip(toolTip);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

// The base class handles the selection first, so that the cover copy reads the settings as they
// are after it. A first-paper feature copies front to back, a "2nd" one back to front, and only
// with covers on "Both". The refresh is posted last, after all writes.
LRESULT CComboBox_NoChange::OnSelEndOk(CMsgInfo& msg) {
    const LRESULT result = CComboBox::OnSelEndOk(msg);
    const std::string feature = GetFeatureName();
    if (feature == "SPPaperSize" || feature == "SPPaperColor" || feature == "SPPaperType") {
        for (const char* inserter : {"SPTray8Inserter", "SPTray8Inserter2nd"}) {
            if (Is(m_dataMgr, inserter, "On")) m_dataMgr->SetOptionString(inserter, "Off");
        }
        if (Is(m_dataMgr, "CoverOptions", "Both")) CopyCoverPaper(m_dataMgr, true);
    } else if (feature == "SPPaperSize2nd" || feature == "SPPaperColor2nd" || feature == "SPPaperType2nd") {
        if (Is(m_dataMgr, "CoverOptions", "Both")) CopyCoverPaper(m_dataMgr, false);
    }
    PostRefresh(msg);
    return result;
}

bool CSelectOptionBitmap_NoChange::IsMultiEdit() { return IsSpecialPagesMultiEdit(); }

bool CSelectOptionBitmap_NoChange::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    if (IsMultiEdit()) {
        SetDspInfo(CDspInfo_NoChange::Create(m_dataMgr));
    } else {
        // Outside multi-edit the plain binding of the layout's feature is enough, as there is no
        // extra entry to offer.
        SetDspInfo(CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), nullptr));
    }
    return FinishInitialize(toolTip);
}

int CSelectOptionBitmap_NoChange::GetBitmapId() {
    if (!m_dspInfo || !m_dataMgr) return 0;
    const std::string feature = GetFeatureName();
    const unsigned current = m_dspInfo->GetCurrentIndex();
    const std::string option = m_dspInfo->GetOptionName(current);
    std::vector<std::string> values;
    if (option != "NoChange") {
        // The picture number is the second value of the attribute, so fewer than two values mean
        // no picture. Text that is not a number also ends as 0.
        if (m_dataMgr->GetOptionAttributeList(feature, option, "*Bitmap:", values) != S_OK || values.size() < 2) {
            return 0;
        }
        return static_cast<int>(std::strtol(values[1].c_str(), nullptr, 10));
    }
    // The no-change entry has no attributes of its own. The option after it is asked instead: if
    // that one has a picture, the feature is shown by pictures and the no-change picture fits. The
    // values themselves are not used, so one is enough.
    const std::string next = m_dspInfo->GetOptionName(current + 1);
    if (m_dataMgr->GetOptionAttributeList(feature, next, "*Bitmap:", values) == S_OK && !values.empty()) {
        return kSPNoChangeBitmap;
    }
    return 0;
}

bool CButton_DefaultSPPaper::IsMultiEdit() { return IsSpecialPagesMultiEdit(); }

// Runs the defaults command first and then adjusts its outcome. In multi-edit the default is to
// leave each page's paper alone, so the flags go back to "On" after the reset. In single editing
// the cover whose button was pressed is copied to the other while both are in use.
LONG_PTR CButton_DefaultSPPaper::RestoreDefaults() {
    CUICmd_Default_SP(m_dataMgr, SheetKind(), m_dialogName).Execute();
    if (IsMultiEdit()) {
        for (const char* flag : kNoChangeFlags) {
            if (Is(m_dataMgr, flag, "Off")) m_dataMgr->SetOptionString(flag, "On");
        }
        if (m_name == "BTN_D037_Defaults" && Is(m_dataMgr, "ExceptionDuplexNoChange", "Off")) {
            m_dataMgr->SetOptionString("ExceptionDuplexNoChange", "On");
        }
    } else if (m_name == "BTN_D039_Defaults" && Is(m_dataMgr, "CoverOptions", "Both")) {
        // The inserter is left out of this copy, so the other cover keeps its own inserter setting
        // when only the paper is brought into line.
        CopyCoverPaper(m_dataMgr, true, false);
    } else if (m_name == "BTN_D039_Defaults2nd" && Is(m_dataMgr, "CoverOptions", "Both")) {
        CopyCoverPaper(m_dataMgr, false, false);
    }
    return 1;
}

}  // namespace Kwpf
