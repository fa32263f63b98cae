// Printing preferences and printer properties of the sample printers, driven by the scripted user
// through the core's property sheet: pages, tree tabs, OK, Apply and Cancel, and what the sheet
// keeps.
#include <kwplat/control.h>

#include <algorithm>
#include <cstring>

#include "base/strutil.h"
#include "controls/ctrlbase.h"
#include "propsheet/propsheet.h"
#include "settings/userregistry.h"
#include "sheetfixture.h"
#include "uihost/uiinfo.h"

namespace Kwpf {
// The settings stores' header names the store codes as the model manager's does.
bool IsDriverDocPropFile(const std::u16string& path);
}  // namespace Kwpf

namespace {

using KwSheetTest::SheetTest;

DWORD ReferenceCount(HANDLE printer) {
    DWORD count = 0;
    Kwpf::ReadPrinterUserDword(printer, u"Printer Bidi", u"ReferenceCounter", count);
    return count;
}

class WalkTest : public SheetTest {
protected:
    void WalkEveryTabThenCancel(bool postScript) {
        Install(postScript);
        const std::vector<BYTE> before = devmode_;
        const size_t windows = KwPlat::CountWindows();
        std::vector<std::u16string> seen;
        auto look = [&] {
            seen.push_back(u"");
            WCHAR text[64] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(Tabs(), TCM_GETITEMW, SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&item));
            seen.back() = text;
            EXPECT_NE(Page(), nullptr);
        };
        KwPlat::CoreSheetResult result =
            Run(true, DM_USER_DEFAULT,
                {look, [] { ShowTab(u"Paper/Output"); }, look, [] { ShowTab(u"Perfect Binding"); }, look,
                 [] { ShowTab(u"Special Pages"); }, look, [] { ShowTab(u"Layout"); }, look,
                 [] { ShowTab(u"Watermark"); }, look, [] { ShowTab(u"Graphics"); }, look,
                 [] { ShowTab(u"Colour"); }, look, [] { ShowTab(u"Colour Adjustment"); }, look,
                 [] { ShowTab(u"Image"); }, look, [] { ShowTab(u"Fax"); }, look,
                 [] { ShowTab(u"Tray/Output"); }, look, [] { ShowTab(u"Advanced"); }, look,
                 [&] {
                     // While the sheet is open it counts as one open document sheet.
                     EXPECT_EQ(ReferenceCount(printer_), 1u);
                     SelectTreeItem(1);
                     PickTreeOption(1);
                 },
                 PressCancel});
        EXPECT_EQ(result.sheet, 0);
        EXPECT_EQ(result.init, S_OK);
        EXPECT_EQ(result.title, u"OEM UI Page");
        const std::vector<std::u16string> tabs = {u"Basic", u"Paper/Output", u"Perfect Binding", u"Special Pages",
                                                  u"Advanced", u"Layout", u"Watermark", u"Graphics", u"Colour",
                                                  u"Colour Adjustment", u"Image", u"Fax", u"Tray/Output"};
        EXPECT_EQ(result.pages, tabs);
        const std::vector<std::u16string> walked = {u"Basic",  u"Paper/Output", u"Perfect Binding", u"Special Pages",
                                                    u"Layout", u"Watermark",    u"Graphics",      u"Colour",
                                                    u"Colour Adjustment", u"Image", u"Fax", u"Tray/Output",
                                                    u"Advanced"};
        EXPECT_EQ(seen, walked);
        EXPECT_EQ(devmode_, before);
        EXPECT_EQ(ReferenceCount(printer_), 0u);
        // Nothing of the sheet stays behind: windows, controls, activation contexts.
        EXPECT_EQ(KwPlat::CountWindows(), windows);
        EXPECT_EQ(Kwpf::CCtrlBase::LiveCount(), 0);
        EXPECT_EQ(KwPlat::CountActivationContexts(), 0u);
    }
};

TEST_F(WalkTest, PostScriptPreferencesShowEveryTabAndCancelKeepsNothing) { WalkEveryTabThenCancel(true); }
TEST_F(WalkTest, PclPreferencesShowEveryTabAndCancelKeepsNothing) { WalkEveryTabThenCancel(false); }

TEST_F(SheetTest, AdvancedTreeChangesAreKeptOnOkAndStoredAsTheUsersPreference) {
    Install(true);
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT,
                                         {[] { ShowTab(u"Advanced"); },
                                          [] {
                                              SelectTreeItem(1);  // OutputColor: Color, Gray
                                              PickTreeOption(0);
                                              SelectTreeItem(3);  // MarginShiftSide1, 0 to 300
                                              EXPECT_TRUE(KwPlat::TypeText(
                                                  KwPlat::FindControl(Page(), KwPlat::kTreePageEdit), u"500"));
                                              SelectTreeItem(2);
                                          },
                                          PressOk});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_EQ(Setting("OutputColor"), "Color");
    // A number above the range is taken as the largest the item allows.
    EXPECT_EQ(Setting("MarginShiftSide1"), "300");
    // The user's default settings under a sheet title the driver does not know: the printer
    // preference marker.
    ASSERT_NE(ui_->GetPropSheet(), nullptr);
    EXPECT_EQ(ui_->GetPropSheet()->GetUIInfo().GetKeptOpenContext(), 2);
    EXPECT_EQ(Setting("PrinterPreference"), "True");
    bool setResult = false;
    bool applied = false;
    for (const std::string& line : result.log) {
        setResult = setResult || line.rfind("SET_RESULT page", 0) == 0;
        applied = applied || line.rfind("callback APPLYNOW", 0) == 0;
    }
    EXPECT_TRUE(setResult);
    EXPECT_TRUE(applied);
}

// Apply saves the changes and keeps the sheet open; a Cancel after it cannot take them back.
TEST_F(SheetTest, ApplyKeepsTheSheetOpenAndACancelAfterItKeepsTheChanges) {
    Install(true);
    std::string wanted;
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT,
                                         {[] { ShowTab(u"Advanced"); },
                                          [&] {
                                              SelectTreeItem(1);  // OutputColor: Color, Gray
                                              wanted = Setting("OutputColor") == "Color" ? "Gray" : "Color";
                                              PickTreeOption(wanted == "Color" ? 0 : 1);
                                          },
                                          [] {
                                              HWND apply = GetDlgItem(KwPlat::TopWindow(), IDC_PSAPPLYNOW);
                                              EXPECT_TRUE(IsWindowEnabled(apply));
                                              EXPECT_TRUE(KwPlat::Click(apply));
                                              EXPECT_FALSE(IsWindowEnabled(apply));
                                          },
                                          [] { EXPECT_NE(Tabs(), nullptr); },
                                          PressCancel});
    EXPECT_EQ(result.sheet, 1);
    EXPECT_EQ(Setting("OutputColor"), wanted);
}

TEST_F(SheetTest, CancelWithoutApplyHandsBackTheDevmodeAsItCame) {
    Install(true);
    const std::vector<BYTE> before = devmode_;
    KwPlat::CoreSheetResult result = Run(true, DM_USER_DEFAULT,
                                         {[] { ShowTab(u"Advanced"); },
                                          [&] {
                                              SelectTreeItem(1);  // OutputColor: Color, Gray
                                              PickTreeOption(Setting("OutputColor") == "Color" ? 1 : 0);
                                          },
                                          PressCancel});
    EXPECT_EQ(result.sheet, 0);
    EXPECT_EQ(devmode_, before);
}

TEST_F(SheetTest, PrinterPropertiesTreeChangesReachTheSettings) {
    Install(false);
    KwPlat::CoreSheetResult result = Run(false, 0,
                                         {[] { ShowTab(u"Device Settings"); },
                                          [&] {
                                              SelectTreeItem(2);  // RamDisk
                                              const std::string now = Setting("RamDisk");
                                              PickTreeOption(now == "True" ? 1 : 0);
                                          },
                                          PressOk});
    EXPECT_EQ(result.sheet, 1);
    const std::vector<std::u16string> tabs = {u"Configuration", u"Device Settings"};
    EXPECT_EQ(result.pages, tabs);
    EXPECT_EQ(Setting("RamDisk"), "True");
}

// Below the Advanced tab's tree: Versions, Defaults and Help; without permission Defaults is off.
TEST_F(SheetTest, AdvancedTabHasItsRowOfButtons) {
    for (DWORD flags : {DWORD{DM_USER_DEFAULT}, DWORD{DM_USER_DEFAULT | DM_NOPERMISSION}}) {
        SCOPED_TRACE(flags);
        if (!ui_) Install(true);
        Run(true, flags, {[] { ShowTab(u"Advanced"); },
                          [&] {
                              for (const char16_t* text : {u"Versions", u"Defaults", u"Help"}) {
                                  HWND button = KwPlat::FindControlByText(Page(), text);
                                  ASSERT_NE(button, nullptr);
                                  EXPECT_TRUE(IsWindowVisible(button));
                                  if (std::u16string(text) == u"Defaults") {
                                      EXPECT_EQ(IsWindowEnabled(button) != FALSE, (flags & DM_NOPERMISSION) == 0);
                                  }
                              }
                          },
                          PressCancel});
    }
}

// The Advanced tab's tree fills the page down to its row of buttons, leaving no room under it:
// the selected item's controls edit it in place, on its row right of its text, inside the tree
// and clear of every other control of the page (the output colour's button among them); an item
// whose controls took a second row gives it back once another item is selected.
TEST_F(SheetTest, AdvancedTreeItemIsEditedOnItsOwnRow) {
    Install(true);
    struct Case {
        const char16_t* item;  // the tree item's text
        std::vector<int> controls;
    };
    const std::vector<Case> cases = {
        {u"Output Colour: Black and White", {KwPlat::kTreePageCombo, KwPlat::kTreePageExtPush}},
        {u"Margin Shift (Side 1): 0", {KwPlat::kTreePageEdit, KwPlat::kTreePageUpDown}},
        {u"Booklet Creation", {KwPlat::kTreePagePush}},
    };
    auto place = [](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    };
    HTREEITEM previous = nullptr;
    std::vector<std::function<void()>> actions = {[] { ShowTab(u"Advanced"); }};
    for (const Case& c : cases) {
        actions.push_back([&] {
            SCOPED_TRACE(Kwpf::WStringToUtf8(c.item));
            HWND tree = KwPlat::FindControl(Page(), KwPlat::kTreePageTree);
            ASSERT_TRUE(KwPlat::PickText(tree, c.item));
            if (previous) {
                // The item edited before gave back the rows its controls took: no empty rows stay.
                RECT was{};
                std::memcpy(&was, &previous, sizeof previous);
                ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&was)));
                EXPECT_EQ(was.bottom - was.top, SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
            }
            RECT row{};
            const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            previous = selected;
            std::memcpy(&row, &selected, sizeof selected);
            ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
            MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&row), 2);
            const RECT inTree = place(tree);
            for (int id : c.controls) {
                HWND control = KwPlat::FindControl(Page(), id);
                ASSERT_TRUE(control && IsWindowVisible(control)) << id;
                const RECT r = place(control);
                EXPECT_TRUE(r.left >= inTree.left && r.right <= inTree.right && r.top >= inTree.top &&
                            r.bottom <= inTree.bottom)
                    << id << " lies outside the tree";
                if (id != KwPlat::kTreePageExtPush) {  // (beside the item's control, or on the next row)
                    EXPECT_GE(r.left, row.right) << id << " covers the item's text";
                    EXPECT_TRUE(r.top < row.bottom && r.bottom > row.top) << id << " is not on the item's row";
                }
                for (HWND other = GetWindow(Page(), GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
                    const int otherId = GetDlgCtrlID(other);
                    if (other == tree || !IsWindowVisible(other) ||
                        std::find(c.controls.begin(), c.controls.end(), otherId) != c.controls.end()) {
                        continue;
                    }
                    RECT common{};
                    const RECT o = place(other);
                    EXPECT_FALSE(IntersectRect(&common, &r, &o)) << id << " overlaps control " << otherId;
                }
            }
        });
    }
    actions.push_back(PressCancel);
    Run(true, DM_USER_DEFAULT, actions);
}

TEST_F(SheetTest, ReadOnlyPropertiesDisableTheTreeItems) {
    Install(false);
    Run(false, DPS_NOPERMISSION, {[] { ShowTab(u"Device Settings"); },
                                  [] {
                                      SelectTreeItem(2);
                                      HWND combo = KwPlat::FindControl(Page(), KwPlat::kTreePageCombo);
                                      EXPECT_FALSE(IsWindowEnabled(combo));
                                      EXPECT_FALSE(KwPlat::Pick(combo, 1));
                                  },
                                  PressCancel});
}

// An application's DEVMODE names a file that is not one of the driver's: it is not kept (nor
// written); the apply makes a file of the driver's own.
TEST_F(SheetTest, ForeignDocumentPropertiesFileFromAnApplicationIsReplaced) {
    Install(true);
    const std::string foreign = "C:\\Windows\\win.ini";
    KwPlat::CoreSheetResult result = Run(true, 0,
                                         {[&] {
                                              EXPECT_EQ(ui_->GetDataMgr().SetOptionString("DocPropFileName", foreign),
                                                        S_OK);
                                          },
                                          PressOk});
    EXPECT_EQ(result.sheet, 1);
    const std::string name = Setting("DocPropFileName");
    EXPECT_NE(name, foreign);
    EXPECT_TRUE(Kwpf::IsDriverDocPropFile(Kwpf::Utf8ToWString(name))) << name;
    // Opened by an application: no printer preference marker.
    EXPECT_NE(Setting("PrinterPreference"), "True");
    // Applied again in a new session of the same object (its pages built anew with that
    // session's callback) while that file exists, the same file is kept.
    KwPlat::CoreSheetResult again = Run(true, 0, {PressOk});
    EXPECT_EQ(again.sheet, 1);
    EXPECT_EQ(Setting("DocPropFileName"), name);
}

}  // namespace

namespace {

using KwSheetTest::SheetTest;

// The document sheet's calls are traced with their result and time, its DEVMODE dumped around
// them; printer properties asked of the same object reach the same (document) sheet.
TEST_F(SheetTest, DocumentSheetCallsAreTracedAndBothMethodsShareOneSheet) {
    logSwitch_ = std::to_string(0x10000000 | 0x04000000 | 0x1);
    Install(true);
    EXPECT_EQ(Run(true, DM_USER_DEFAULT, {PressCancel}).sheet, 0);
    const std::string trace = KwTest::ReadHostFile(KwPlat::MapPath(u"C:\\DEBUG_LOG\\WIN2000\\DDI_UM_TRACE_LOG.txt"));
    size_t from = 0;
    for (const char* line : {"IN <<IOemUI::DocumentPropertySheets", "OUT>>IOemUI::DocumentPropertySheets = S_OK",
                             "OUT>>IOemUI::DocumentPropertySheets -> Calling Time is "}) {
        const size_t found = trace.find(line, from);
        EXPECT_NE(found, std::string::npos) << line << "\n" << trace;
        if (found != std::string::npos) from = found;
    }
    const std::string log = KwTest::ReadHostFile(KwPlat::MapPath(u"C:\\DEBUG_LOG\\DEBUG_LOG.txt"));
    EXPECT_NE(log.find("<IOemUI::DocumentPropertySheets> in"), std::string::npos);
    EXPECT_NE(log.find("<IOemUI::DocumentPropertySheets> out"), std::string::npos);

    Kwpf::CPropSheet* sheet = ui_->GetPropSheet();
    ASSERT_NE(dynamic_cast<Kwpf::CDocumentPropSheet*>(sheet), nullptr);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    PROPSHEETUI_INFO_HEADER header{};
    EXPECT_EQ(ui_->DevicePropertySheets(&info, reinterpret_cast<LPARAM>(&header)), S_OK);
    EXPECT_EQ(ui_->GetPropSheet(), sheet);
    EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
}

}  // namespace
