// The tree tabs (the Advanced tab of printing preferences, the Configuration tree tab of printer
// properties) made by the display factory over the sample printer, as the core's property-sheet
// library sees them: the items it is handed, and what its callbacks do to them and the settings.
#include <kwplat/control.h>

#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "dialogs/dspcreator.h"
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
                 before = TreeLabel(Page(), u"Output Color");
                 EXPECT_TRUE(KwPlat::Click(KwPlat::FindControlByText(Page(), u"Defaults")));
             },
             [&] {
                 after = TreeLabel(Page(), u"Output Color");
                 setting = Setting("OutputColor");
             },
             PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_EQ(before, u"Output Color: Color");
    EXPECT_EQ(setting, "Gray");
    EXPECT_EQ(after, u"Output Color: Black and White");
}

}  // namespace
