// The tree tabs (the Advanced tab of printing preferences, the Configuration tree tab of printer
// properties) made by the display factory over the sample printer, as the core's property-sheet
// library sees them: the items it is handed, and what its callbacks do to them and the settings.
#include <kwplat/control.h>
#include <kwplat/gdi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "dialogs/dspcreator.h"
#include "fonts/fontsubst.h"
#include "recordinghost.h"
#include "settings/userregistry.h"
#include "sheetfixture.h"
#include "treetabs/dspadvanced.h"

namespace {

using KwSheetTest::RecordingHost;

constexpr ULONG_PTR kOptionIcon = 64072;

// Rules that mark the image-quality option "HighQuality" in each way the tree shows, one a
// toner-saving level (or another setting), and the switch of the warnings' display.
const char kMarkRules[] = R"(*ConstraintsArray: CstTree_Marked
{
    *Constraint: LIST(TonerSave.On, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, MARKED, NONE)
}
*ConstraintsArray: CstTree_NotAllow
{
    *Constraint: LIST(TonerSave.Light, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, NOTALLOW, NONE)
}
*ConstraintsArray: CstTree_Dimout
{
    *Constraint: LIST(TonerSave.Lighter, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, DIMOUT, NONE)
}
*ConstraintsArray: CstTree_Hide
{
    *Constraint: LIST(TonerSave.Lightest, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, HIDE, NONE)
}
*ConstraintsArray: CstTree_Selection
{
    *Constraint: LIST(SkipBlankPages.On, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, SELECTION, SkipBlankPages.Off)
}
*ConstraintsArray: CstTree_Change
{
    *Constraint: LIST(PageOrder.BackToFront, NORMAL, NONE)
    *Constraint: LIST(ImageQuality.HighQuality, CHANGE, PageOrder.FrontToBack)
}
*Feature: TreeOneChoice
{
    *Name: "Single Choice"
    *OEMDataType: OEMDM
    *InputType: PickOne
    *Option: Only
    *DefaultOption: Only
}
*Feature: TreeNoData
{
    *Name: "Not Kept"
    *OEMDataType: NODATA
    *InputType: PickOne
    *Option: A
    *Option: B
    *DefaultOption: A
}
*Feature: TreeMarkedName
{
    *Name: "Cover &Inserts "
    *OEMDataType: OEMDM
    *InputType: PickOne
    *Option: A
    *Option: B
    *DefaultOption: A
}
*Feature: WarningDisplaying
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: NotShow
    *Option: Show
    *DefaultOption: NotShow
}
)";

class TreeTabTest : public KwCtlTest::ControlFixture {
protected:
    TreeTabTest() { descriptionOverlay_ = kMarkRules; }
    void TearDown() override {
        tab_.reset();
        treeHost_.reset();
        ControlFixture::TearDown();
    }
    // The tab as the sheet makes it (the factory runs its set-up).
    Kwpf::CDspTreeTab& MakeTab(const std::string& name, int sheetKind, bool mayChange) {
        tab_.reset();
        treeHost_ = std::make_unique<RecordingHost>(printer_, u"KW-MF4500", sheetKind, mayChange);
        Kwpf::CDspBase* made = Kwpf::CDspCreator::CreateTab(treeHost_.get(), &data_, mayChange ? 1 : 0, name);
        tab_.reset(dynamic_cast<Kwpf::CDspTreeTab*>(made));
        if (!tab_) delete made;
        EXPECT_NE(tab_, nullptr) << name;
        return *tab_;
    }
    // The item bound to the feature; null when there is none.
    OPTITEM* Item(const std::string& feature) {
        for (OPTITEM& item : tab_->GetItems()) {
            const Kwpf::TreeItemData* data = Kwpf::CDspTreeTab::DataOf(item);
            if (data && data->feature == feature) return &item;
        }
        return nullptr;
    }
    // The option parameter of one option of a list item.
    OPTPARAM* Option(const std::string& feature, const std::string& option) {
        OPTITEM* item = Item(feature);
        if (!item || !item->pOptType) return nullptr;
        const Kwpf::TreeItemData* data = Kwpf::CDspTreeTab::DataOf(*item);
        for (size_t i = 0; i < data->options.size() && i < item->pOptType->Count; ++i) {
            if (data->options[i] == option) return &item->pOptType->pOptParam[i];
        }
        return nullptr;
    }
    void Set(const std::string& feature, const std::string& value) {
        ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
    }
    // The handle of an icon of the "Layout" resource library, as a shared icon is loaded.
    ULONG_PTR LayoutIcon(UINT id) {
        std::u16string libraries;
        if (!data_.GetResourceSection("Layout", libraries)) return 0;
        HMODULE module = data_.FindResourceModule(libraries, id, MAKEINTRESOURCEW(14));
        return reinterpret_cast<ULONG_PTR>(
            LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    }

    // What the library's callback answers for this reason on the item (null: the first item).
    LONG Callback(WORD reason, OPTITEM* item, LONG oldSel = 0, HWND page = nullptr) {
        CPSUICBPARAM param{};
        param.cbSize = sizeof param;
        param.Reason = reason;
        param.hDlg = page;
        param.pOptItem = tab_->GetItems().data();
        param.cOptItem = static_cast<WORD>(tab_->GetItems().size());
        param.pCurItem = item ? item : tab_->GetItems().data();
        param.OldSel = oldSel;
        param.UserData = reinterpret_cast<ULONG_PTR>(tab_.get());
        return Kwpf::CDspTreeTab::CompstuiCallback(&param);
    }
    // The index of an option of a list item.
    LONG IndexOf(const std::string& feature, const std::string& option) {
        const Kwpf::TreeItemData* data = Kwpf::CDspTreeTab::DataOf(*Item(feature));
        for (size_t i = 0; i < data->options.size(); ++i) {
            if (data->options[i] == option) return static_cast<LONG>(i);
        }
        return -1;
    }
    // The first item whose name is this text; null when there is none.
    OPTITEM* Named(const std::u16string& name) {
        for (OPTITEM& item : tab_->GetItems()) {
            if (item.pName && name == item.pName) return &item;
        }
        return nullptr;
    }

    std::unique_ptr<RecordingHost> treeHost_;
    std::unique_ptr<Kwpf::CDspTreeTab> tab_;
};

// Each option of a list item shows how the rules mark it: the library's icons (the mark and the
// warning handed over as icon handles, the "not allowed" icon by its number), dimmed or hidden;
// changes shown only while warnings are displayed. Every mark goes with its rule.
TEST_F(TreeTabTest, OptionMarksFollowTheRules) {
    // The user's choice to see warnings is kept under the printer's per-user key.
    std::u16string userKey;
    ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, userKey));
    ASSERT_TRUE(Kwpf::EnsurePrinterUserKey(printer_, userKey));
    MakeTab("TAB_T007_Advanced", 1, true);
    const ULONG_PTR mark = LayoutIcon(28709);
    ASSERT_NE(mark, 0u);
    const ULONG_PTR warning = LayoutIcon(7018);
    struct Row {
        const char* what;
        const char* trigger;
        const char* value;
        const char* warnings;
        DWORD flags;  // of OPTPF_HIDE, OPTPF_DISABLED, OPTPF_ICONID_AS_HICON
        ULONG_PTR icon;
    };
    const Row rows[] = {{"marked", "TonerSave", "On", "NotShow", OPTPF_ICONID_AS_HICON, mark},
                        {"not allowed", "TonerSave", "Light", "NotShow", 0, 64002},
                        {"dimmed", "TonerSave", "Lighter", "NotShow", OPTPF_DISABLED, kOptionIcon},
                        {"hidden", "TonerSave", "Lightest", "NotShow", OPTPF_HIDE, kOptionIcon},
                        {"a selection that changes another setting", "SkipBlankPages", "On", "NotShow",
                         OPTPF_ICONID_AS_HICON, warning},
                        {"a change, warnings not shown", "PageOrder", "BackToFront", "NotShow", 0, kOptionIcon},
                        {"a change, warnings shown", "PageOrder", "BackToFront", "Show", OPTPF_ICONID_AS_HICON,
                         warning}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Set("WarningDisplaying", row.warnings);
        Set(row.trigger, row.value);
        tab_->UpdateItems();
        OPTPARAM* option = Option("ImageQuality", "HighQuality");
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->Flags & 0x0F, row.flags);
        EXPECT_EQ(option->IconID, row.icon);
        OPTPARAM* other = Option("ImageQuality", "Standard");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Flags & 0x0F, 0u) << "only the option the rule names";
        EXPECT_EQ(other->IconID, kOptionIcon);
        // The rule goes: so does the mark.
        Set("TonerSave", "Off");
        Set("SkipBlankPages", "Off");
        Set("PageOrder", "FrontToBack");
        tab_->UpdateItems();
        EXPECT_EQ(option->Flags & 0x0F, 0u);
        EXPECT_EQ(option->IconID, kOptionIcon);
    }
}

// A choice the rules refuse leaves the setting as it was, and the tree shows the setting's
// option again instead of the refused one.
TEST_F(TreeTabTest, ARefusedChoicePutsTheSelectionBack) {
    MakeTab("TAB_T007_Advanced", 1, true);
    Set("ImageQuality", "Standard");
    Set("TonerSave", "Light");  // HighQuality is not allowed now
    tab_->UpdateItems();
    OPTITEM* item = Item("ImageQuality");
    ASSERT_NE(item, nullptr);
    const LONG stored = IndexOf("ImageQuality", "Standard");
    ASSERT_EQ(item->Sel, stored);
    item->Sel = IndexOf("ImageQuality", "HighQuality");  // as the library leaves it after the choice
    item->Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
    Callback(CPSUICB_REASON_SEL_CHANGED, item);
    EXPECT_EQ(item->Sel, stored);
    EXPECT_NE(item->Flags & OPTIF_CHANGED, 0u);
    std::string quality;
    ASSERT_EQ(data_.GetOptionString("ImageQuality", quality), S_OK);
    EXPECT_EQ(quality, "Standard");
}

using KwSheetTest::SheetTest;

// The Configuration tree tab's tree fills its page: the right and bottom margins are the left and
// top ones.
TEST_F(SheetTest, TheConfigurationTreeFillsItsPageWithEqualMargins) {
    Install(false);
    bool looked = false;
    Run(false, 0,
        {[] { ShowTab(u"Device Settings"); },
         [&] {
             HWND page = Page();
             HWND tree = KwPlat::FindControl(page, KwPlat::kTreePageTree);
             ASSERT_NE(tree, nullptr);
             RECT r{}, p{}, c{};
             GetWindowRect(tree, &r);
             GetWindowRect(page, &p);
             GetClientRect(page, &c);
             const int x = r.left - p.left;
             const int y = r.top - p.top;
             EXPECT_GT(x, 0);
             EXPECT_EQ(r.right - r.left, c.right - 2 * x);
             EXPECT_EQ(r.bottom - r.top, c.bottom - 2 * y);
             looked = true;
         },
         PressCancel});
    EXPECT_TRUE(looked);
}

// The labels of a tree view's items, top to bottom.
std::vector<std::u16string> TreeLabels(HWND tree) {
    std::vector<std::u16string> labels;
    std::vector<HTREEITEM> stack;
    if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))) stack.push_back(root);
    while (!stack.empty()) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        WCHAR text[256] = {};
        TVITEMW record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        record.pszText = text;
        record.cchTextMax = 256;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
        labels.push_back(text);
        if (auto next = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            stack.push_back(next);
        }
        if (auto child = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)))) {
            stack.push_back(child);
        }
    }
    return labels;
}

// The label of the tree page's item whose name comes first.
std::u16string TreeLabel(HWND page, const std::u16string& name) {
    for (const std::u16string& label : TreeLabels(KwPlat::FindControl(page, KwPlat::kTreePageTree))) {
        if (label.rfind(name, 0) == 0) return label;
    }
    return u"(no item " + name + u")";
}

// The Advanced tab's Defaults button: the settings go back to their defaults and the tree shows
// them at once, without the tab being shown again.
TEST_F(SheetTest, TheAdvancedTabsDefaultsShowsTheDefaultsAtOnce) {
    Install(true);
    std::u16string before, after;
    std::string setting;
    KwPlat::CoreSheetResult result =
        Run(true, DM_USER_DEFAULT,
            {[] { ShowTab(u"Advanced"); },
             [] {
                 SelectTreeItem(1);  // OutputColor: Color, Black and White
                 PickTreeOption(0);
             },
             [] { EXPECT_TRUE(KwPlat::Click(GetDlgItem(KwPlat::TopWindow(), IDC_PSAPPLYNOW))); },
             [&] {
                 before = TreeLabel(Page(), u"Output Colour");
                 EXPECT_TRUE(KwPlat::Click(KwPlat::FindControlByText(Page(), u"Defaults")));
             },
             [&] {
                 after = TreeLabel(Page(), u"Output Colour");
                 setting = Setting("OutputColor");
             },
             PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_EQ(before, u"Output Colour: Colour");
    EXPECT_EQ(setting, "Gray");
    EXPECT_EQ(after, u"Output Colour: Black and White");
}

// The image quality's check box beside it (a mirrored image): ticked while the setting reads
// "True", cleared when it reads anything else; a refresh without a change leaves the tick; the
// box writes "True" or "False" as it is ticked or cleared.
TEST_F(TreeTabTest, ACheckBoxBesideAnItemFollowsItsSetting) {
    MakeTab("TAB_T007_Advanced", 1, true);
    OPTITEM* item = Item("ImageQuality");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->pExtChkBox, nullptr);
    EXPECT_EQ(item->Flags & OPTIF_EXT_IS_EXTPUSH, 0u);
    EXPECT_EQ(std::u16string(item->pExtChkBox->pTitle), u"Mirror Image");
    EXPECT_EQ(std::u16string(item->pExtChkBox->pCheckedName), u"Mirror Image");
    EXPECT_EQ(item->Flags & OPTIF_ECB_CHECKED, 0u);

    Set("MirroringImage", "True");
    item->Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
    EXPECT_TRUE(tab_->UpdateItems());
    EXPECT_EQ(item->Flags & (OPTIF_ECB_CHECKED | OPTIF_CHANGED), static_cast<DWORD>(OPTIF_ECB_CHECKED | OPTIF_CHANGED));
    tab_->UpdateItems();
    EXPECT_NE(item->Flags & OPTIF_ECB_CHECKED, 0u) << "a second refresh keeps the tick";
    Set("MirroringImage", "False");
    tab_->UpdateItems();
    EXPECT_EQ(item->Flags & OPTIF_ECB_CHECKED, 0u);

    // The user ticks the box: the library sets the flag, then calls back.
    item->Flags |= OPTIF_ECB_CHECKED;
    EXPECT_EQ(Callback(CPSUICB_REASON_ECB_CHANGED, item), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(Setting("MirroringImage"), "True");
    item->Flags &= ~static_cast<DWORD>(OPTIF_ECB_CHECKED);
    EXPECT_EQ(Callback(CPSUICB_REASON_ECB_CHANGED, item), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(Setting("MirroringImage"), "False");
    // An item without a sub-setting has no box to answer for.
    EXPECT_EQ(Callback(CPSUICB_REASON_ECB_CHANGED, Item("Duplex")), CPSUICB_ACTION_NONE);
}

// Offset stacking: choosing an offset opens the dialog of its settings; cancelled, the offset
// goes back to the one chosen before. The button beside it opens the same dialog and is dimmed
// while the offset has none.
TEST_F(TreeTabTest, OffsetStackingOpensTheDialogOfTheOffsetChosen) {
    MakeTab("TAB_T007_Advanced", 1, true);
    OPTITEM* item = Item("OffsetStacking");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->Flags & OPTIF_EXT_IS_EXTPUSH, 0u);
    EXPECT_EQ(std::u16string(item->pExtPush->pTitle), u"Offset Settings...");
    tab_->UpdateItems();
    EXPECT_NE(item->Flags & OPTIF_EXT_DISABLED, 0u) << "no offset, no settings";

    struct Row {
        const char* what;
        const char* chosen;
        const char16_t* dialog;
        bool ok;
        const char* after;
    };
    const Row rows[] = {{"pages, cancelled", "OffsetPerPage", u"Offset per Number of Pages", false, "None"},
                        {"pages", "OffsetPerPage", u"Offset per Number of Pages", true, "OffsetPerPage"},
                        {"copies, cancelled", "OffsetPerCollate", u"Offset per Number of Copies", false,
                         "OffsetPerPage"},
                        {"per set: no dialog", "OffsetPerSet", nullptr, false, "OffsetPerSet"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::u16string shown;
        if (row.dialog) {
            KwPlat::QueueAction([&] {
                WCHAR title[64] = {};
                GetWindowTextW(KwPlat::TopWindow(), title, 64);
                shown = title;
                row.ok ? KwPlat::PressOk(KwPlat::TopWindow()) : KwPlat::PressCancel(KwPlat::TopWindow());
            });
        }
        const LONG before = item->Sel;
        item->Sel = IndexOf("OffsetStacking", row.chosen);
        EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, item, before), CPSUICB_ACTION_REINIT_ITEMS);
        KwPlat::ClearActions();
        EXPECT_EQ(shown, row.dialog ? row.dialog : u"");
        EXPECT_EQ(Setting("OffsetStacking"), row.after);
        EXPECT_EQ(item->Sel, IndexOf("OffsetStacking", row.after));
    }
    EXPECT_NE(item->Flags & OPTIF_EXT_DISABLED, 0u) << "an offset per set has no settings";

    // The button beside it, with copies chosen: the copies dialog; OK tells the sheet.
    Set("OffsetStacking", "OffsetPerCollate");
    tab_->UpdateItems();
    EXPECT_EQ(item->Flags & OPTIF_EXT_DISABLED, 0u);
    HWND sheet = CreateWindowExW(0, u"Static", u"sheet", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND page = CreateWindowExW(0, u"Static", u"page", WS_CHILD, 0, 0, 100, 100, sheet, nullptr, nullptr, nullptr);
    std::u16string shown;
    KwPlat::QueueAction([&] {
        WCHAR title[64] = {};
        GetWindowTextW(KwPlat::TopWindow(), title, 64);
        shown = title;
        EXPECT_TRUE(KwPlat::Pick(GetDlgItem(KwPlat::TopWindow(), 4582), 2));  // 5 copies
        KwPlat::PressOk(KwPlat::TopWindow());
    });
    EXPECT_EQ(Callback(CPSUICB_REASON_EXTPUSH, item, 0, page), CPSUICB_ACTION_NONE);
    KwPlat::ClearActions();
    EXPECT_EQ(shown, u"Offset per Number of Copies");
    EXPECT_EQ(Setting("CollateOffset"), "5");
    DestroyWindow(sheet);
}

// The Advanced tab lists under "Other Settings" every setting of printing preferences that no
// page of the sheet places, one level below it, that a person can read and set and that is kept:
// settings placed on a page, the printer's own settings, the driver's unnamed ones and the
// working values of dialogs are not listed.
TEST_F(TreeTabTest, OtherSettingsListsWhatNoPagePlaces) {
    MakeTab("TAB_T007_Advanced", 1, true);
    std::vector<OPTITEM>& items = tab_->GetItems();
    size_t at = 0;
    while (at < items.size() && !(items[at].pName && std::u16string(items[at].pName) == u"Other Settings")) ++at;
    ASSERT_LT(at, items.size());
    const BYTE level = items[at].Level;
    std::vector<std::string> listed;
    for (size_t i = at + 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Level, level + 1);
        const Kwpf::TreeItemData* data = Kwpf::CDspTreeTab::DataOf(items[i]);
        ASSERT_NE(data, nullptr);
        listed.push_back(data->feature);
        // Each one as the tree shows any setting: its name and its options.
        ASSERT_NE(items[i].pName, nullptr);
        EXPECT_NE(std::u16string(items[i].pName), u"unknown") << data->feature;
        EXPECT_NE(items[i].pOptType, nullptr) << data->feature;
    }
    auto has = [&](const char* feature) { return std::find(listed.begin(), listed.end(), feature) != listed.end(); };
    const struct {
        const char* feature;
        bool listed;
        const char* why;
    } cases[] = {
        {"PaperKind", true, "named, kept, with options, on no page"},
        {"Velmora", false, "the driver's own: no name"},
        {"Units", false, "a dialog's working value (TEMPORARY)"},
        {"PageOrder", false, "placed in the tree itself"},
        {"OutputColor", false, "placed on the Basic tab"},
        {"HardDisk", false, "a printer property"},
        {"TreeOneChoice", true, "a list of one option"},
        {"TreeNoData", false, "kept nowhere (NODATA): a choice would be lost"},
    };
    for (const auto& c : cases) EXPECT_EQ(has(c.feature), c.listed) << c.feature << ": " << c.why;
    // Each under its display name as the description gives it; of a name with variants for the
    // controls that show it (the sample's margins, with their access keys), the first.
    const struct {
        const char* feature;
        const char16_t* name;
    } names[] = {{"TreeMarkedName", u"Cover &Inserts "}, {"Margins_Left", u"Left"},
                 {"HighDensity_Cyan", u"Cyan Density (High)"}, {"ProfileMonitor", u"Monitor Profile"}};
    for (const auto& n : names) {
        const OPTITEM* item = nullptr;
        for (size_t i = at + 1; i < items.size(); ++i) {
            if (Kwpf::CDspTreeTab::DataOf(items[i])->feature == n.feature) item = &items[i];
        }
        ASSERT_NE(item, nullptr) << n.feature;
        EXPECT_EQ(std::u16string(item->pName), n.name) << n.feature;
    }
    OPTITEM* kind = nullptr;
    for (size_t i = at + 1; i < items.size(); ++i) {
        if (Kwpf::CDspTreeTab::DataOf(items[i])->feature == "PaperKind") kind = &items[i];
    }
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->pOptType, nullptr);
    EXPECT_EQ(kind->pOptType->Type, TVOT_COMBOBOX);
    EXPECT_GE(kind->pOptType->Count, 2);
}

// An option's name is shown in the tree as the description gives it, '&' and all: the tree has
// no access keys, so a name made for a dialog's control is not taken apart (the sample gives its
// tree items names without the mark).
class MarkedOptionNamesTest : public TreeTabTest {
protected:
    MarkedOptionNamesTest() {
        descriptionOverlay_ = R"(*Feature: CoverFinish
{
    *Name: "Cover Finish"
    *OEMDataType: OEMDM
    *InputType: PickOne
    *Option: Gloss
    {
        *Name: "Gloss && Laminate"
    }
    *Option: Matt
    {
        *Name: "&Matt"
    }
    *Option: Plain
    {
        *Name: "Plain"
    }
    *DefaultOption: Gloss
}
)";
    }
};

TEST_F(MarkedOptionNamesTest, OptionNamesAreShownAsTheyAre) {
    MakeTab("TAB_T007_Advanced", 1, true);
    const struct {
        const char* option;
        const char16_t* shown;
    } cases[] = {{"Gloss", u"Gloss && Laminate"}, {"Matt", u"&Matt"}, {"Plain", u"Plain"}};
    for (const auto& c : cases) {
        OPTPARAM* option = Option("CoverFinish", c.option);
        ASSERT_NE(option, nullptr) << c.option;
        ASSERT_NE(option->pData, nullptr) << c.option;
        EXPECT_EQ(std::u16string(option->pData), c.shown) << c.option;
    }
}

// Without permission to change settings only the push buttons that open a dialog, and Help, stay
// enabled; the Configuration tab keeps the settings an outside program stores ("EXTERNAL")
// changeable.
TEST_F(TreeTabTest, WithoutPermissionOnlyDialogsAndHelpStayEnabled) {
    MakeTab("TAB_T007_Advanced", 1, false);
    ASSERT_NE(Item("OutputColor"), nullptr);
    EXPECT_NE(Item("OutputColor")->Flags & OPTIF_DISABLED, 0u);
    EXPECT_NE(Item("MarginShiftSide1")->Flags & OPTIF_DISABLED, 0u);
    EXPECT_EQ(Item("OpenHeaderFooter")->Flags & OPTIF_DISABLED, 0u) << "opens a dialog";

    Kwpf::CDspTreeTab& configuration = MakeTab("TAB_T008_AdvancedConfiguration", 2, false);
    EXPECT_NE(Item("HardDisk")->Flags & OPTIF_DISABLED, 0u);
    EXPECT_NE(Item("Defaults")->Flags & OPTIF_DISABLED, 0u);
    EXPECT_EQ(Item("Help")->Flags & OPTIF_DISABLED, 0u);
    OPTTYPE list{};
    list.Type = TVOT_COMBOBOX;
    EXPECT_EQ(configuration.GetRestrictedFlags("MailNotify", 0, &list), 0u) << "an EXTERNAL setting";
    EXPECT_EQ(configuration.GetRestrictedFlags("MailNotify", 7, &list), static_cast<DWORD>(OPTIF_DISABLED));
    EXPECT_EQ(configuration.GetRestrictedFlags("RamDisk", 0, &list), static_cast<DWORD>(OPTIF_DISABLED));
}

// The Configuration tab's font table: one item a TrueType font, closed under its header, each
// with the printer's fonts to print it with (the first: none). A font changed is stored on the
// apply, not before; Defaults rebuilds the table and sets every setting of the tree back.
TEST_F(TreeTabTest, TheFontTableShowsAndKeepsTheSubstitutes) {
    // The PostScript printer's own fonts, as its information context lists them.
    DWORD needed = 0;
    GetPrinterW(printer_, 4, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 4, info.data(), needed, &needed));
    const std::u16string printerName = reinterpret_cast<const PRINTER_INFO_4W*>(info.data())->pPrinterName;
    KwPlat::SetPrinterDeviceFonts(printerName, {{u"Courier", u"Courier"}, {u"Helvetica", u"Helvetica"}});
    MakeTab("TAB_T008_AdvancedConfiguration", 2, true);
    EXPECT_EQ(tab_->GetRootName(), u"KW-MF4500 Advanced Configuration");
    OPTITEM* header = Named(u"Font Substitution Table");
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->Flags & OPTIF_COLLAPSE, 0u);
    std::vector<OPTITEM*> fonts;
    for (OPTITEM& item : tab_->GetItems()) {
        if (item.UserItemID == 'f') fonts.push_back(&item);
    }
    ASSERT_FALSE(fonts.empty());
    std::unique_ptr<Kwpf::CFontSubstitute> table(Kwpf::CreateFontSubstitute(&data_, printer_));
    ASSERT_NE(table, nullptr);
    table->Load();
    std::vector<std::u16string> faces, deviceFonts;
    table->GetTrueTypeFonts(faces);
    table->GetDeviceFonts(deviceFonts);
    ASSERT_EQ(fonts.size(), faces.size());
    ASSERT_GE(deviceFonts.size(), 2u);
    EXPECT_EQ(deviceFonts.front(), u"Download as Soft Font");
    for (size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(std::u16string(fonts[i]->pName), faces[i]);
        EXPECT_EQ(fonts[i]->Level, header->Level + 1);
        ASSERT_NE(fonts[i]->pOptType, nullptr);
        EXPECT_EQ(fonts[i]->pOptType->Count, deviceFonts.size());
        EXPECT_EQ(std::u16string(fonts[i]->pOptType->pOptParam[1].pData), deviceFonts[1]);
    }
    // The user picks the second printer font for the first face: kept in the item until the apply.
    OPTITEM* face = fonts.front();
    face->Sel = 1;
    EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, face), CPSUICB_ACTION_NONE);
    std::unique_ptr<Kwpf::CFontSubstitute> stored(Kwpf::CreateFontSubstitute(&data_, printer_));
    stored->Load();
    std::u16string substitute;
    stored->GetSubstitution(face->pName, substitute);
    EXPECT_NE(substitute, deviceFonts[1]) << "not before the apply";
    EXPECT_EQ(Callback(CPSUICB_REASON_APPLYNOW, nullptr), CPSUICB_ACTION_ITEMS_APPLIED);
    stored.reset(Kwpf::CreateFontSubstitute(&data_, printer_));
    stored->Load();
    stored->GetSubstitution(face->pName, substitute);
    EXPECT_EQ(substitute, deviceFonts[1]);
    EXPECT_FALSE(treeHost_->results.empty()) << "the apply is reported to the library";

    // Defaults: the description's table again, and the settings of the tree.
    Set("HardDisk", "False");
    tab_->UpdateItems();
    table->BuildDefaultTable();
    table->Load();
    std::u16string byDefault;
    table->GetSubstitution(face->pName, byDefault);
    LONG expected = 0;
    for (size_t i = 1; i < deviceFonts.size(); ++i) {
        if (deviceFonts[i] == byDefault) expected = static_cast<LONG>(i);
    }
    face->Sel = 1;
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, Item("Defaults")), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(face->Sel, expected);
    EXPECT_EQ(Setting("HardDisk"), "True");
    KwPlat::SetPrinterDeviceFonts(printerName, {});
}

// Help on the Configuration tab opens its topic of the driver's help file.
TEST_F(TreeTabTest, HelpOpensTheTabsTopic) {
    MakeTab("TAB_T008_AdvancedConfiguration", 2, true);
    OPTITEM* help = Item("Help");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->pOptType, nullptr);
    EXPECT_EQ(help->pOptType->Type, TVOT_PUSHBUTTON);
    const size_t before = KwPlat::GetHelpCalls().size();
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, help), CPSUICB_ACTION_NONE);
    const auto calls = KwPlat::GetHelpCalls();
    ASSERT_EQ(calls.size(), before + 1);
    const std::u16string& file = calls.back().file;
    const std::u16string topic = u"\\kwmf4500.chm::T008";
    EXPECT_EQ(file.size() > topic.size() ? file.substr(file.size() - topic.size()) : file, topic);
    HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

// An administrator who locked the output colour leaves no button beside it: the colour
// adjustment is then an item of its own, under the colour.
class LockedColourTreeTest : public TreeTabTest {
protected:
    LockedColourTreeTest() {
        descriptionOverlay_ = "*CustomizedDriver: True\n*Feature: OutputColor\n{\n    *CustomizeFlag: NotChange\n"
                              "    *CustomizedDefault: Gray\n}\n";
    }
};

TEST_F(LockedColourTreeTest, TheColourAdjustmentBecomesAnItemOfItsOwn) {
    MakeTab("TAB_T007_Advanced", 1, true);
    OPTITEM* colour = Item("OutputColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->pExtPush, nullptr);
    EXPECT_EQ(colour->Flags & OPTIF_EXT_IS_EXTPUSH, 0u);
    OPTITEM* adjustment = Item("OpenColorAdjustmentDialog");
    ASSERT_NE(adjustment, nullptr);
    ASSERT_NE(adjustment->pOptType, nullptr);
    EXPECT_EQ(adjustment->pOptType->Type, TVOT_PUSHBUTTON);
    EXPECT_EQ(adjustment->Level, colour->Level + 1);
    EXPECT_EQ(adjustment, colour + 1);
}

// A printer whose tray the application may choose: the method, the tray the form asks for, and
// a bin of two choices.
class TraySelectionTreeTest : public TreeTabTest {
protected:
    TraySelectionTreeTest() {
        descriptionOverlay_ = R"(*Feature: PaperTraySelectionMethod
{
    *Name: "Tray Selection"
    *OEMDataType: OEMDM
    *InputType: PickOne
    *Option: Driver
    *Option: Application
    *DefaultOption: Driver
}
*Feature: DefaultSource
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: TraySource
    *Option: FormSource
    *DefaultOption: TraySource
}
*Feature: InputBin
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Auto
    *Option: Tray1
    *DefaultOption: Tray1
}
)";
    }
};

// Letting the application choose the tray, in an application's document properties of a printer
// that does not speak PostScript, while the form's tray is asked for (the core's default source):
// the input bin goes to automatic. In the user's own preferences, on PostScript, or when the
// driver is to choose the tray, the bin stays as it was.
TEST_F(TraySelectionTreeTest, TheApplicationsTrayChoicePutsTheBinOnAutomatic) {
    struct Row {
        const char* what;
        int context;
        const char* pdl;
        const char* method;  // chosen from the other one
        const char* binAfter;
    };
    const Row rows[] = {{"an application's document properties", 3, "PCL", "Application", "Auto"},
                        {"the user's own preferences", 1, "PCL", "Application", "Tray1"},
                        {"a PostScript printer", 3, "PS", "Application", "Tray1"},
                        {"the driver choosing", 3, "PCL", "Driver", "Tray1"}};
    HWND page = CreateWindowExW(0, u"Static", u"page", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeTab("TAB_T007_Advanced", 1, true);
        treeHost_->KeepOpenContext(row.context);
        OPTITEM* item = Item("PaperTraySelectionMethod");
        ASSERT_NE(item, nullptr) << "listed under the other settings";
        Set("PDLKind", row.pdl);
        Set("DefaultSource", "FormSource");
        Set("InputBin", "Tray1");
        Set("PaperTraySelectionMethod", std::string(row.method) == "Driver" ? "Application" : "Driver");
        tab_->UpdateItems();
        const LONG before = item->Sel;
        item->Sel = IndexOf("PaperTraySelectionMethod", row.method);
        EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, item, before, page), CPSUICB_ACTION_REINIT_ITEMS);
        EXPECT_EQ(Setting("PaperTraySelectionMethod"), row.method);
        EXPECT_EQ(Setting("InputBin"), row.binAfter);
        EXPECT_EQ(treeHost_->GetHostWindow(), std::string(row.pdl) == "PS" ? nullptr : page);
    }
    DestroyWindow(page);
}

// The security-watermark setting on when the Advanced tab is first shown, on a printer the
// product does not serve: it is turned off. Later showings leave it alone.
TEST_F(SheetTest, TheSecurityWatermarkIsTurnedOffWhereTheProductCannotTakePart) {
    Install(true);
    std::string first, later;
    Run(true, DM_USER_DEFAULT,
        {[&] { ASSERT_EQ(ui_->GetDataMgr().SetOptionString("Velmora", "On"), S_OK); },
         [] { ShowTab(u"Advanced"); },
         [&] {
             first = Setting("Velmora");
             ASSERT_EQ(ui_->GetDataMgr().SetOptionString("Velmora", "On"), S_OK);
             ShowTab(u"Layout");
         },
         [] { ShowTab(u"Advanced"); },
         [&] { later = Setting("Velmora"); },
         PressCancel});
    EXPECT_EQ(first, "Off");
    EXPECT_EQ(later, "On");
}

// The button beside the output colour opens the colour adjustment (the expert graphics mode's
// colour corrections); its OK lets the sheet be applied.
TEST_F(SheetTest, TheButtonBesideTheColourOpensItsAdjustment) {
    Install(true);
    std::u16string dialog;
    bool applicable = false;
    Run(true, DM_USER_DEFAULT,
        {[] { ShowTab(u"Colour"); },
         [] { EXPECT_TRUE(KwPlat::Pick(GetDlgItem(Page(), 60630), 1)); },  // Graphics Mode: Expert
         [] { ShowTab(u"Advanced"); },
         [] {
             SelectTreeItem(1);  // Output Colour
             EXPECT_TRUE(KwPlat::Click(KwPlat::FindControl(Page(), KwPlat::kTreePageExtPush)));
         },
         [&] {
             WCHAR title[64] = {};
             GetWindowTextW(KwPlat::TopWindow(), title, 64);
             dialog = title;
             PressOk();
         },
         [&] {
             applicable = IsWindowEnabled(GetDlgItem(KwPlat::TopWindow(), IDC_PSAPPLYNOW)) != FALSE;
             PressCancel();
         }});
    EXPECT_EQ(dialog, u"Colour Adjustment");
    EXPECT_TRUE(applicable);
}

// Versions below the tree opens the About dialog, which names the printer and the driver's
// version.
TEST_F(SheetTest, VersionsOpensTheAboutDialog) {
    Install(true);
    std::u16string dialog, printer;
    Run(true, DM_USER_DEFAULT,
        {[] { ShowTab(u"Advanced"); },
         [] { EXPECT_TRUE(KwPlat::Click(KwPlat::FindControlByText(Page(), u"Versions"))); },
         [&] {
             WCHAR text[64] = {};
             GetWindowTextW(KwPlat::TopWindow(), text, 64);
             dialog = text;
             GetDlgItemTextW(KwPlat::TopWindow(), 3802, text, 64);
             printer = text;
             PressOk();
         },
         PressCancel});
    EXPECT_EQ(dialog, u"About");
    EXPECT_EQ(printer.rfind(u"KW-MF4500", 0), 0u) << Kwpf::WStringToUtf8(printer);
}

}  // namespace
