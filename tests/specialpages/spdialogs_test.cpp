// The special-page dialogs opened as the special-pages tab opens them and used only through the
// scripted user: Add Covers, Add Inserts and Add Exceptions with their paper summaries, paper
// menus, no-change lists, page-list box and OK button, the custom size dialogs and the special
// pages dialog. Every OK is checked by reading "SpecialPagesSummary" back with the block reader.
#include <algorithm>
#include <gtest/gtest.h>

#include <kwplat/gdi.h>

#include <cstdlib>
#include <memory>

#include "controlfixture.h"
#include "base/strutil.h"
#include "dialogs/dspcreator.h"
#include "dialogs/uicommands.h"
#include "specialpages/spdialogs.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sprecords.h"

namespace KwSPDlgTest {
namespace {

using KwPlat::FindControl;
using Kwpf::CSPElement;

// The special pages dialog is the tab's, built elsewhere: here it is the control details sample
// dialog's template with nothing bound. The sample keeps only 64 bytes of the special-pages
// setting in its DEVMODE; these tests give it the whole block, kept while the sheet is open. The
// number of a tab paper in its sequence is a setting of the tab's own, which the sample does not
// have yet.
const char kOverlay[] = R"(
*Feature: SpecialPagesSummary
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE(8283)
}

*Feature: NumberInSequence
{
    *OEMDataType: TEMPORARY
    *InputType: Integer
    *DataType: LONG
    *MinValue: 1
    *MaxValue: 99
    *DefaultOption: 1
}

*Dialog: DLG_D045_SpecialPages
{
    *Resource: RESDLL.LayoutRes.36101
    *PushButton: BTN_D045_OK
    {
        *Feature: OK
        *Resource: RESDLL.LayoutRes.1
    }
    *PushButton: BTN_D045_Cancel
    {
        *Feature: Cancel
        *Resource: RESDLL.LayoutRes.2
    }
}
)";

// Control ids of the templates.
constexpr int kCoverOptions = 3550, kFrontSummary = 3552, kBackSummary = 3562, kBackButton = 3564;
// The first is the list with "After Pages" and "Before Page 1", the second the page box, the third
// the button that opens the paper menu, the last the summary of the job's own paper.
constexpr int kInsertOptions = 3650, kInsertPages = 3652, kInsertButton = 3656, kInsertJobSummary = 3658;
constexpr int kExceptionPages = 3750, kExceptionButton = 3754, kExceptionDuplex = 3756, kExceptionDefaults = 3762;
constexpr int kExceptionDuplexPicture = 3758;

// Whether the picture control shows the no-change picture: the only one of the duplex pictures
// with its blue bar across the middle.
bool ShowsNoChangePicture(HWND dialog) {
    // Lets pending messages run first, so that the picture shows the state after the latest
    // change.
    KwPlat::DrainMessages();
    KwPlat::WindowPicture picture;
    // A window that cannot be rendered counts as not showing the picture.
    if (!KwPlat::RenderWindow(dialog, picture)) return false;
    RECT dlg{}, item{};
    GetWindowRect(dialog, &dlg);
    // Both rectangles are in screen coordinates, while the picture starts at the dialog's corner.
    // An item at 130 in a dialog at 100 begins in column 30. The loops are clipped to the picture,
    // so an item that reaches beyond it is not read outside the pixels.
    GetWindowRect(GetDlgItem(dialog, kExceptionDuplexPicture), &item);
    for (int y = std::max<long>(0, item.top - dlg.top); y < std::min<long>(picture.height, item.bottom - dlg.top); ++y) {
        for (int x = std::max<long>(0, item.left - dlg.left); x < std::min<long>(picture.width, item.right - dlg.left); ++x) {
            // The mask drops the top byte and compares the colour alone. One matching pixel is
            // enough.
            if ((picture.pixels[static_cast<size_t>(y) * picture.width + x] & 0xFFFFFF) == 0x285AC8) return true;
        }
    }
    return false;
}

// The two numbers are length and width in tenths of a millimetre, here 297 by 210 mm. They stay
// the same whatever units are named.
std::unique_ptr<CSPElement> Front(const std::string& options, const std::string& size, const std::string& units = "Millimeter") {
    return std::make_unique<Kwpf::CSP_CoverElement>(options, size, "White", "Plain", "Blank", "Off", units, 2970, 2100,
                                                    Kwpf::SP_KIND_FRONT_COVER, 0);
}
// Colour, type, printing and units differ from those of Front, so a mix-up of the two covers shows
// in the summaries.
std::unique_ptr<CSPElement> Back(const std::string& options, const std::string& size) {
    return std::make_unique<Kwpf::CSP_CoverElement>(options, size, "Yellow", "Bond", "Printed", "Off", "Inches", 2000,
                                                    1500, Kwpf::SP_KIND_BACK_COVER, 0);
}
std::unique_ptr<CSPElement> Insert(int page, const std::string& size, const std::string& type = "Plain",
                                   const std::string& tray = "Off", int select = 0, const std::string& units = "Millimeter",
                                   int width = 2100) {
    // Page 0 stands for an insert before the first page. Pages from 1 up mean after that page.
    return std::make_unique<Kwpf::CSP_InsertElement>(page > 0 ? "After" : "Before", size, "White", type, tray, units, 1,
                                                     page, 2970, width, select);
}
// Paper size and colour are fixed, so two exceptions differ in type, duplex and pages at most.
std::unique_ptr<CSPElement> Exception(int first, int last, const std::string& type, const std::string& duplex,
                                      int select = 0) {
    return std::make_unique<Kwpf::CSP_ExceptionElement>("A4", "White", type, "Millimeter", 2970, 2100, duplex, first,
                                                        last, select);
}

// What a test compares of an element read back.
struct Seen {
    Kwpf::SPKind kind;
    std::string size;
    std::string type;
    // The first page of an exception or the page of an insert; 0 for covers and for an insert
    // before page 1.
    int first;
    // Used by exceptions; 0 for the other kinds.
    int last;
    bool operator==(const Seen& o) const {
        return kind == o.kind && size == o.size && type == o.type && first == o.first && last == o.last;
    }
};
// Lets a failed comparison print the elements in readable form. It lies in the same namespace as
// Seen so that the test library finds it.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << s.kind << " " << s.size << " " << s.type << " " << s.first << "-" << s.last << "}";
}

// Runs a dialog against the preferences' special-pages list and the settings in data_. A test
// usually seeds the list, opens a dialog with queued steps, notes settings while it is open and
// compares them after it has closed. The list is reached through a global function and not owned
// by the fixture, so it is cleared before and after each test.
class SPDialogs : public KwCtlTest::ControlFixture {
protected:
    // Set in the constructor so that the text is in place before ControlFixture::SetUp runs.
    SPDialogs() { descriptionOverlay_ = kOverlay; }
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_NE(List(), nullptr);
        List()->Clear();
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no list.
        if (List()) List()->Clear();
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }

    static Kwpf::CSP_ListViewDisplayInfo* List() { return Kwpf::GetPreferencesSpecialPages(); }

    // Puts the elements in the list and stores it, as the tab leaves it after earlier dialogs.
    void Seed(std::vector<std::unique_ptr<CSPElement>> elements) {
        List()->Clear();
        List()->LoadFromSetting(&data_);  // the value maps of the description
        // Loading filled in the value maps, which Serialize needs, but also the elements stored
        // before. Those are dropped and the maps kept.
        List()->Elements().clear();
        for (auto& element : elements) List()->Elements().push_back(std::move(element));
        DWORD size = 0;
        const BYTE* block = List()->Serialize(&size);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(data_.ApplyOptionUpdate("SpecialPagesSummary", block, size), S_OK);
        // Reads the block back, so the test starts with elements as the stored form gives them and
        // not with the ones the helpers built.
        List()->Clear();
        List()->LoadFromSetting(&data_);
        // Nothing is selected after seeding; a test that edits elements selects its rows
        // afterwards.
        for (const auto& element : List()->Elements()) element->SetSelectState(Kwpf::SP_SELECT_NONE);
    }
    void SelectRows(std::initializer_list<size_t> rows) {
        // Rows count from 0 in the order of the list. Seed replaces the elements, so the selection
        // has to come after it.
        for (size_t row : rows) List()->Elements()[row]->SetSelectState(Kwpf::SP_SELECT_SELECTED);
    }

    // The stored list, read with the block reader.
    std::vector<Seen> Stored() {
        // Reads the setting and not the list in memory, so it shows what OK really stored.
        std::vector<BYTE> block(Kwpf::kSpecialPagesBlockSize);
        DWORD size = static_cast<DWORD>(block.size());
        data_.GetOptionValue("SpecialPagesSummary", block.data(), &size);
        Kwpf::SPValueMaps maps;
        // The parser needs the description's value maps to give sizes and types their names.
        maps.Fill(&data_);
        Kwpf::SPElementList elements;
        Kwpf::ParseSpecialPages(block.data(), size, maps, elements);
        std::vector<Seen> seen;
        for (const auto& e : elements) {
            const bool exception = e->GetKind() == Kwpf::SP_KIND_EXCEPTION;
            const bool insert = e->GetKind() == Kwpf::SP_KIND_INSERT;
            // Covers have no pages, so both numbers stay 0 for them.
            seen.push_back({e->GetKind(), e->GetPaperSize(), e->GetPaperType(),
                            exception ? e->GetFirstPage() : insert ? e->GetInsertPage() : 0,
                            exception ? e->GetLastPage() : 0});
        }
        return seen;
    }

    // Opens the dialog as the tab's buttons do: the list's dialog mode set for its time, a
    // snapshot of the settings put back on Cancel. The dialog's end code.
    INT_PTR Open(const std::string& name, Kwpf::SPDialogMode mode, std::initializer_list<std::function<void(HWND)>> steps) {
        // The dialog is modal and Execute returns after it has closed, so the steps are queued
        // before it opens. The top window is looked up when a step runs, which gives the second
        // step whatever window is in front by then.
        for (const auto& step : steps) {
            KwPlat::QueueAction([step] { step(KwPlat::TopWindow()); });
        }
        // Set before the dialog is created, because title, loaded elements and no-change entries
        // depend on the mode.
        List()->SetDialogMode(&mode);
        std::unique_ptr<Kwpf::CDspDlg> dialog(
            Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, host_->CanChangeSettings() ? 1 : 0, name));
        EXPECT_NE(dialog, nullptr);
        // Stays 0 if no dialog could be created, which is neither IDOK nor IDCANCEL.
        INT_PTR result = 0;
        if (dialog) result = Kwpf::CUICmd_OpenDlg(dialog.get(), &data_).Execute();
        // Drops steps that did not run. If the first step closes the dialog, a second one would
        // otherwise act on the next dialog opened.
        KwPlat::ClearActions();
        const Kwpf::SPDialogMode none = Kwpf::SP_DIALOG_NONE;
        List()->SetDialogMode(&none);
        KwPlat::DrainMessages();
        return result;
    }

    // Gives the first default of the description, or an empty string if there is none. The tests
    // compare with this instead of repeating the sample's defaults.
    std::string Default(const std::string& feature) {
        std::vector<std::string> values;
        data_.GetFeatureAttributeList(feature, "DefaultOption", values);
        return values.empty() ? std::string() : values.front();
    }
    static std::u16string WindowText(HWND window) {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return text;
    }
    static std::u16string ComboText(HWND combo) {
        // With nothing selected the answer is CB_ERR, a negative number, and the result is an
        // empty text.
        const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        WCHAR text[256] = {};
        if (selected >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Captions in the order the messages were shown, so a test can check their number and titles
    // together.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }
};

// ---- Add Covers ------------------------------------------------------------------------------

TEST_F(SPDialogs, AddCoversLoadsTheListsCoversOrStartsFromDefaults) {
    using Elements = std::vector<std::unique_ptr<CSPElement>>;
    // Each row makes its elements through a function, because the elements have a single owner and
    // cannot be moved out of a const table.
    struct Row {
        const char* what;
        std::function<Elements()> make;
        const char* covers;
        const char* frontSize;
        const char* backSize;
    };
    // "" stands for the setting's default, null for a value not looked at.
    const Row rows[] = {
        {"empty list", [] { return Elements(); }, "None", "", ""},
        {"inserts only",
         [] {
             Elements e;
             e.push_back(Insert(3, "A3"));
             return e;
         },
         "None", "", ""},
        {"front only",
         [] {
             Elements e;
             e.push_back(Front("FrontOnly", "A3", "Inches"));
             e.push_back(Insert(3, "Letter"));
             return e;
         },
         "FrontOnly", "A3", nullptr},
        {"back only",
         [] {
             Elements e;
             e.push_back(Back("BackOnly", "A3"));
             return e;
         },
         "BackOnly", nullptr, "A3"},
        {"both different",
         [] {
             Elements e;
             e.push_back(Front("BothDifferent", "A3"));
             e.push_back(Back("BothDifferent", "Letter"));
             return e;
         },
         "BothDifferent", "A3", "Letter"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        List()->Clear();
        // Switched on beforehand, so that the rows without covers can show that loading the
        // defaults switches it off.
        data_.SetOptionString("SPPaperSizeNoChange", "On");
        Seed(row.make());
        std::string covers, front, back, units, noChange, open;
        // The settings are noted while the dialog is open, since Cancel puts the earlier ones
        // back.
        Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
                 covers = Setting("CoverOptions");
                 front = Setting("SPPaperSize");
                 back = Setting("SPPaperSize2nd");
                 units = Setting("Units");
                 noChange = Setting("SPPaperSizeNoChange");
                 open = Setting("IsOpenAddCoversDialog");
                 KwPlat::PressCancel(dlg);
             }});
        EXPECT_EQ(covers, row.covers);
        // Three cases: null skips the check, an empty text compares with the default, other text
        // is the expected size.
        if (row.frontSize) { EXPECT_EQ(front, *row.frontSize ? row.frontSize : Default("SPPaperSize")); }
        if (row.backSize) { EXPECT_EQ(back, *row.backSize ? row.backSize : Default("SPPaperSize2nd")); }
        // Holds even for the front cover that was built with inches.
        EXPECT_EQ(units, Default("Units")) << "the dialog start shows the default units";
        EXPECT_EQ(open, "True");
        if (std::string(row.covers) == "None") { EXPECT_EQ(noChange, "Off") << "defaults reset the no-change flags"; }
        // Closing the dialog takes back the flag that was "True" while it was open.
        EXPECT_EQ(Setting("IsOpenAddCoversDialog"), "False");
    }
}

TEST_F(SPDialogs, AddCoversTitleInEditMode) {
    std::u16string added, edited;
    // Both calls open the same dialog with the same list; the mode alone decides the title.
    Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
             added = WindowText(dlg);
             KwPlat::PressCancel(dlg);
         }});
    Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
             edited = WindowText(dlg);
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_EQ(added, u"Add Covers");
    EXPECT_EQ(edited, u"Edit Covers");
}

TEST_F(SPDialogs, AddCoversOkStoresTheCoversOfEachOption) {
    // The list has a front cover only: the back cover's paper is the back paper setting's.
    const std::string back = Default("SPPaperSize2nd");
    struct Row {
        // The text as shown in the list, not the name of the option.
        const char16_t* pick;
        // Elements in stored order: front cover, inserts by page, back cover. The insert on page 3
        // has to survive each choice of covers.
        std::vector<Seen> stored;
    };
    const Row rows[] = {
        {u"None", {{Kwpf::SP_KIND_INSERT, "Letter", "Plain", 3, 0}}},
        {u"Front Cover", {{Kwpf::SP_KIND_FRONT_COVER, "A3", "Plain", 0, 0}, {Kwpf::SP_KIND_INSERT, "Letter", "Plain", 3, 0}}},
        {u"Back Cover", {{Kwpf::SP_KIND_INSERT, "Letter", "Plain", 3, 0}, {Kwpf::SP_KIND_BACK_COVER, back, "Plain", 0, 0}}},
        {u"Front and Back (Different Paper)",
         {{Kwpf::SP_KIND_FRONT_COVER, "A3", "Plain", 0, 0},
          {Kwpf::SP_KIND_INSERT, "Letter", "Plain", 3, 0},
          {Kwpf::SP_KIND_BACK_COVER, back, "Plain", 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pick, row.pick + std::char_traits<char16_t>::length(row.pick)).c_str());
        std::vector<std::unique_ptr<CSPElement>> e;
        e.push_back(Front("FrontOnly", "A3"));
        e.push_back(Insert(3, "Letter"));
        // Seeded again for each row, because OK has stored the covers of the row before.
        Seed(std::move(e));
        bool picked = false;
        const INT_PTR result = Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
                                        picked = KwPlat::PickText(FindControl(dlg, kCoverOptions), row.pick);
                                        KwPlat::PressOk(dlg);
                                    }});
        // The step runs inside the dialog, so its result is kept and checked here. False would
        // mean that the list has no such entry.
        EXPECT_TRUE(picked);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Stored(), row.stored);
        EXPECT_EQ(Setting("IsOpenAddCoversDialog"), "False");
    }
}

TEST_F(SPDialogs, AddCoversCancelLeavesListAndSettings) {
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Front("FrontOnly", "A3"));
    Seed(std::move(e));
    const std::vector<Seen> before = Stored();
    // Differs from the "FrontOnly" in the list, which the dialog loads when it opens. Finding
    // "None" again afterwards shows that the settings were put back.
    data_.SetOptionString("CoverOptions", "None");
    const INT_PTR result = Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
                                    KwPlat::PickText(FindControl(dlg, kCoverOptions), u"None");
                                    KwPlat::PressCancel(dlg);
                                }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Stored(), before);
    // The list in memory has to keep its cover as well as the stored block.
    EXPECT_EQ(List()->GetElements().size(), 1u);
    EXPECT_EQ(Setting("CoverOptions"), "None") << "the snapshot taken before the dialog is back";
    EXPECT_EQ(Setting("IsOpenAddCoversDialog"), "False");
}

TEST_F(SPDialogs, SwitchingToBothCopiesTheFrontPaperSilently) {
    struct Row {
        const char* from;
        const char* backAfter;
    };
    // The copy depends on a front cover being there before. From "FrontOnly" or "BothDifferent"
    // the front's A3 goes to the back; from "BackOnly" or "None" the back keeps Letter.
    const Row rows[] = {{"FrontOnly", "A3"}, {"BothDifferent", "A3"}, {"BackOnly", "Letter"}, {"None", "Letter"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        std::vector<std::unique_ptr<CSPElement>> e;
        if (std::string(row.from) == "BackOnly") {
            e.push_back(Back("BackOnly", "Letter"));
        } else if (std::string(row.from) != "None") {
            e.push_back(Front(row.from, "A3"));
            if (std::string(row.from) == "BothDifferent") e.push_back(Back(row.from, "Letter"));
        }
        Seed(std::move(e));
        KwPlat::ClearMessageBoxes();
        std::string back, covers;
        Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
                 // Without covers the dialog starts from defaults, so the two papers are set after
                 // it has opened.
                 if (std::string(row.from) == "None") {
                     data_.SetOptionString("SPPaperSize", "A3");
                     data_.SetOptionString("SPPaperSize2nd", "Letter");
                 }
                 // Makes the back paper differ from A3, so that the copy can be seen.
                 if (std::string(row.from) == "FrontOnly") data_.SetOptionString("SPPaperSize2nd", "Letter");
                 KwPlat::PickText(FindControl(dlg, kCoverOptions), u"Front and Back (Same Paper)");
                 // Handles what the choice has posted before the settings are read.
                 KwPlat::DrainMessages();
                 covers = Setting("CoverOptions");
                 back = Setting("SPPaperSize2nd");
                 KwPlat::PressCancel(dlg);
             }});
        EXPECT_EQ(covers, "Both");
        EXPECT_EQ(back, row.backAfter);
        EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "the copy shows no message";
    }
}

// ---- Summaries and menus ---------------------------------------------------------------------

TEST_F(SPDialogs, PaperSummaries) {
    struct Row {
        const char* what;
        // Changes made on top of the seeded covers, a front on A3 and a back on Letter. An empty
        // list shows the covers as they are.
        std::vector<std::pair<const char*, const char*>> settings;
        int box;
        std::u16string text;
    };
    const Row rows[] = {
        {"three lines", {}, kFrontSummary, u"Paper Size: A3\r\nPaper Colour: White\r\nPaper Type: Plain\r\n"},
        {"inserter", {{"SPTray8Inserter", "On"}}, kFrontSummary, u"Inserter (Tray 8)"},
        {"tab paper", {{"SPPaperType", "Tab1"}, {"NumberInSequence", "4"}}, kFrontSummary,
         u"Paper Size: A3\r\nPaper Colour: White\r\nPaper Type: Tab Paper(4)\r\n"},
        {"second paper", {}, kBackSummary, u"Paper Size: Letter\r\nPaper Colour: Yellow\r\nPaper Type: Bond\r\n"},
        {"all kept", {{"SPPaperSizeNoChange", "On"}, {"SPPaperColorNoChange", "On"}, {"SPPaperTypeNoChange", "On"}},
         kFrontSummary, u"No Change"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<CSPElement>> e;
        e.push_back(Front("BothDifferent", "A3"));
        e.push_back(Back("BothDifferent", "Letter"));
        Seed(std::move(e));
        std::u16string text;
        Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
                 for (const auto& [feature, value] : row.settings) data_.SetOptionString(feature, value);
                 // The settings were changed behind the dialog's back, so it has to be told to
                 // show them again.
                 SendMessageW(dlg, Kwpf::WM_DSP_REFRESH, 0, 0);
                 text = WindowText(FindControl(dlg, row.box));
                 KwPlat::PressCancel(dlg);
             }});
        EXPECT_EQ(text, row.text);
    }
}

TEST_F(SPDialogs, JobPaperSummaryFollowsFitToNewPage) {
    for (const char* fit : {"Off", "On"}) {
        SCOPED_TRACE(fit);
        data_.SetOptionString("FitToNewPage", fit);
        std::u16string text, expectedFirst;
        Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_ADD_INSERTS, {[&](HWND dlg) {
                 text = WindowText(FindControl(dlg, kInsertJobSummary));
                 KwPlat::PressCancel(dlg);
             }});
        std::u16string title;
        // With "Fit to new page" on, the job is printed on the output paper, and the summary takes
        // the title of that setting.
        data_.GetFeatureDisplayNameW(std::string(fit) == "Off" ? "PaperSize" : "OutputPaperSize", title);
        // Compares the first line up to its colon with the title. The ampersands marking access
        // keys are taken out, as the summary does not show them.
        EXPECT_EQ(text.substr(0, text.find(u':')), Kwpf::StripAccelerators(title));
        EXPECT_NE(text.find(u"Paper Type"), std::u16string::npos);
    }
}

TEST_F(SPDialogs, SelectPaperMenus) {
    struct Row {
        const char* what;
        bool multi;
        int button;
        std::string dialog;
        // Beginnings of the first entries at the top level of the menu.
        std::vector<std::string> firstItems;
    };
    // The submenus keep their titles' access keys.
    const Row rows[] = {
        {"one insert", false, kInsertButton, "DLG_D036_AddInserts", {"Paper Si&ze", "Paper &Colour", "Paper &Type"}},
        {"three inserts", true, kInsertButton, "DLG_D036_AddInserts", {"No Change", "----", "Paper Si&ze"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<CSPElement>> e;
        e.push_back(Insert(3, "A3", "Plain"));
        e.push_back(Insert(5, "A4", "Thin"));
        e.push_back(Insert(7, "A4", "Plain"));
        Seed(std::move(e));
        // Editing several inserts brings the "No Change" entry and a separator to the front; a
        // single insert gets neither.
        SelectRows(row.multi ? std::initializer_list<size_t>{0, 1, 2} : std::initializer_list<size_t>{0});
        KwPlat::ClearAnswers();
        Open(row.dialog, row.multi ? Kwpf::SP_DIALOG_EDIT : Kwpf::SP_DIALOG_ADD_INSERTS, {[&](HWND dlg) {
                 // The click opens the menu with no answer waiting in it. The menu is recorded all
                 // the same and looked at after the dialog has closed.
                 KwPlat::Click(FindControl(dlg, row.button));
                 KwPlat::PressCancel(dlg);
             }});
        const auto menus = KwPlat::GetMenus();
        ASSERT_EQ(menus.size(), 1u);
        std::vector<std::string> top;
        for (const auto& item : menus[0].items) {
            // Entries that begin with a space belong to submenus and are left out, so that the
            // index below counts top-level entries.
            if (!item.empty() && item[0] != ' ') top.push_back(item);
        }
        // Fatal, because the loop below reads the entries by index.
        ASSERT_GE(top.size(), row.firstItems.size());
        for (size_t i = 0; i < row.firstItems.size(); ++i) {
            // Compares the beginning alone, since a recorded entry can carry more text after its
            // title, such as its checked state.
            EXPECT_EQ(top[i].substr(0, row.firstItems[i].size()), row.firstItems[i]) << top[i];
        }
        // The three share their colour: not every paper setting is kept, so the entry is unchecked.
        if (row.multi) { EXPECT_EQ(top[0].find("checked"), std::string::npos); }
    }
}

TEST_F(SPDialogs, NoChangeListComesFirstWithItsSeparator) {
    std::vector<std::unique_ptr<CSPElement>> e;
    // Size and type differ between the two inserts, so both settings start as "No Change".
    e.push_back(Insert(3, "A3", "Plain"));
    e.push_back(Insert(5, "A4", "Thin"));
    Seed(std::move(e));
    SelectRows({0, 1});
    KwPlat::ClearAnswers();
    std::string typeFlag, type;
    Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
             // The type list: "No Change", a separator, then the types; the first type after the
             // separator is the option at position 1.
             KwPlat::AnswerMenuText(u"Plain");
             // The menu opens within this click and takes the answer given just before, so the
             // answer has to come first.
             KwPlat::Click(FindControl(dlg, kInsertButton));
             typeFlag = Setting("SPPaperTypeNoChange");
             type = Setting("SPPaperType");
             KwPlat::PressCancel(dlg);
         }});
    const auto menus = KwPlat::GetMenus();
    ASSERT_EQ(menus.size(), 1u);
    std::string dump;
    // Each entry starts on a new line. The search below for a line break, two spaces and the text
    // therefore matches an entry of a submenu from its start.
    for (const auto& item : menus[0].items) dump += "\n" + item;
    EXPECT_NE(dump.find("\n  No Change"), std::string::npos) << "the type list starts with the entry" << dump;
    // Choosing a real type ends the "No Change" state of that setting.
    EXPECT_EQ(typeFlag, "Off") << dump;
    EXPECT_EQ(type, "Plain");
}

TEST_F(SPDialogs, SummaryBoxOpensItsMenuAndBothCoversFollowTheFront) {
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Front("Both", "A4"));
    e.push_back(Back("Both", "A4"));
    Seed(std::move(e));
    KwPlat::ClearAnswers();
    std::string covers, front, back;
    Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
             KwPlat::AnswerMenuText(u"A3");
             // Clicks the summary box and not the button next to it.
             KwPlat::Click(FindControl(dlg, kFrontSummary));
             KwPlat::DrainMessages();
             covers = Setting("CoverOptions");
             front = Setting("SPPaperSize");
             back = Setting("SPPaperSize2nd");
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_EQ(KwPlat::GetMenus().size(), 1u) << "clicking the summary opens its button's menu";
    EXPECT_EQ(covers, "Both");
    EXPECT_EQ(front, "A3");
    // The menu belongs to the front cover. The back follows because the covers are set to "Both",
    // without a choice of its own.
    EXPECT_EQ(back, "A3") << "the back cover follows the front while both are alike";
}

TEST_F(SPDialogs, DisabledSelectButtonOpensNoMenuFromItsSummary) {
    KwPlat::ClearAnswers();
    Open("DLG_D035_AddCovers", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
             // No covers: the back cover's button is dimmed by the rules.
             EXPECT_FALSE(IsWindowEnabled(FindControl(dlg, kBackButton)));
             // The summary gets the focus, but with its button dimmed no menu may come up.
             SetFocus(FindControl(dlg, kBackSummary));
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_TRUE(KwPlat::GetMenus().empty());
}

TEST_F(SPDialogs, InserterItemTurnsTheInserterOnAndAPaperTurnsItOff) {
    KwPlat::ClearAnswers();
    std::string afterInserter, afterPaper;
    Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_ADD_INSERTS, {[&](HWND dlg) {
             KwPlat::AnswerMenuText(u"Inserter (Tray 8)");
             // Turns the inserter on first, so that the choice of A3 has something to turn off.
             KwPlat::Click(FindControl(dlg, kInsertButton));
             afterInserter = Setting("SPTray8Inserter");
             KwPlat::AnswerMenuText(u"A3");
             KwPlat::Click(FindControl(dlg, kInsertButton));
             afterPaper = Setting("SPTray8Inserter");
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_EQ(afterInserter, "On");
    EXPECT_EQ(afterPaper, "Off");
}

// ---- Page lists and the inserts and exceptions dialogs ----------------------------------------

TEST_F(SPDialogs, PageListBoxRefusesWithItsMessage) {
    struct Row {
        const char16_t* text;
        bool accepted;
        const char16_t* message;  // how the message begins: the list's name and what is wrong
    };
    const Row rows[] = {
        {u"2, 4", true, nullptr},
        {u"0", false, u"Insert Pages: the page list is not valid."},
        {u"7-5", false, u"Insert Pages: a page range cannot end before it starts"},
        {u"-5 10-", false, u"Insert Pages: each entry between commas may hold only one open range"},
        {u"1-3-5", false, u"Insert Pages: the page list is not valid."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)).c_str());
        Seed({});
        KwPlat::ClearMessageBoxes();
        // Keeps this text if the second step does not run, which is the case when OK was accepted.
        std::u16string shownAfter = u"(closed)";
        // A refused list keeps the dialog open, and the second step then cancels it. After an
        // accepted list the dialog is gone and Open drops that step.
        const INT_PTR result = Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_ADD_INSERTS,
                                    {[&](HWND dlg) {
                                         KwPlat::PickText(FindControl(dlg, kInsertOptions), u"After Pages");
                                         KwPlat::DrainMessages();
                                         // The page box is of use after "After Pages" has been
                                         // chosen, and the messages of that choice are handled
                                         // before typing.
                                         KwPlat::TypeText(FindControl(dlg, kInsertPages), row.text);
                                         KwPlat::PressOk(dlg);
                                     },
                                     [&](HWND dlg) {
                                         shownAfter = WindowText(FindControl(dlg, kInsertPages));
                                         KwPlat::PressCancel(dlg);
                                     }});
        if (row.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
            const std::string size = Default("SPPaperSize");
            // The list "2, 4" makes two inserts, one after each page, both on the default paper.
            EXPECT_EQ(Stored(), (std::vector<Seen>{{Kwpf::SP_KIND_INSERT, size, "Plain", 2, 0},
                                                   {Kwpf::SP_KIND_INSERT, size, "Plain", 4, 0}}));
        } else {
            ASSERT_FALSE(KwPlat::GetMessageBoxes().empty());
            EXPECT_EQ(KwPlat::GetMessageBoxes().front().caption, u"Page List");
            // Searching backwards from position 0 finds the text only at the start, so this checks
            // how the message begins.
            EXPECT_EQ(KwPlat::GetMessageBoxes().front().text.rfind(row.message, 0), 0u);
            if (result == IDCANCEL) { EXPECT_EQ(shownAfter, u"") << "the stored list is shown again"; }
            // 7 is the first number of the refused "7-5", so an insert at that page would mean
            // that part of the list got through.
            for (const Seen& seen : Stored()) EXPECT_NE(seen.first, 7) << "no refused page is stored";
        }
    }
}

TEST_F(SPDialogs, OkNeedsAPageListAfterPagesButNotBefore) {
    // Each variable starts with the opposite of what is expected, so the test fails if the step
    // does not run.
    bool okEmptyAfter = true, okTyped = false, okBefore = false;
    std::u16string boxBefore;
    Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_ADD_INSERTS, {[&](HWND dlg) {
             KwPlat::PickText(FindControl(dlg, kInsertOptions), u"After Pages");
             KwPlat::DrainMessages();
             okEmptyAfter = IsWindowEnabled(GetDlgItem(dlg, IDOK));
             // A typed page is enough to enable OK; the box does not have to lose the focus first.
             KwPlat::TypeText(FindControl(dlg, kInsertPages), u"4");
             okTyped = IsWindowEnabled(GetDlgItem(dlg, IDOK));
             // The page typed above must not stay behind: the choice empties the box, and OK needs
             // no page any more.
             KwPlat::PickText(FindControl(dlg, kInsertOptions), u"Before Page 1");
             KwPlat::DrainMessages();
             boxBefore = WindowText(FindControl(dlg, kInsertPages));
             okBefore = IsWindowEnabled(GetDlgItem(dlg, IDOK));
             KwPlat::PressOk(dlg);
         }});
    EXPECT_FALSE(okEmptyAfter);
    EXPECT_TRUE(okTyped);
    EXPECT_EQ(boxBefore, u"") << "\"Before\" empties the list";
    EXPECT_TRUE(okBefore);
    // An insert before page 1 is stored with page 0.
    EXPECT_EQ(Stored(), (std::vector<Seen>{{Kwpf::SP_KIND_INSERT, Default("SPPaperSize"), "Plain", 0, 0}}));
    EXPECT_EQ(Setting("InsertPages"), "");
}

TEST_F(SPDialogs, AddInsertsLoadsTheSelection) {
    struct Row {
        const char* what;
        std::function<std::vector<std::unique_ptr<CSPElement>>()> make;
        std::vector<size_t> selected;
        Kwpf::SPDialogMode mode;
        // Expected text of the page box: the pages of the selected inserts, without those before
        // page 1.
        const char* pages;
        const char* position;
        const char* inserter;
        // "On" if the selected inserts differ in this setting, "Off" if they agree.
        const char* sizeFlag;
        const char* typeFlag;
        const char* units;
        const char* title;
    };
    const Row rows[] = {
        {"three edited",
         [] {
             std::vector<std::unique_ptr<CSPElement>> e;
             // Has no page for the list, so the three give "3, 7", and the position is "After"
             // because of the other two. The third insert does not use the inserter, so that
             // setting is off for the group. The types differ, which turns the type's no-change
             // flag on.
             e.push_back(Insert(0, "A4", "Plain", "On"));
             e.push_back(Insert(3, "A4", "Thin", "On"));
             e.push_back(Insert(7, "A4", "Plain", "Off"));
             return e;
         },
         {0, 1, 2}, Kwpf::SP_DIALOG_EDIT, "3, 7", "After", "Off", "Off", "On", "Millimeter", "Edit Inserts"},
        {"all before",
         [] {
             std::vector<std::unique_ptr<CSPElement>> e;
             // Both use the inserter, so it stays on. The sizes differ and the types agree, hence
             // the flags "On" and "Off".
             e.push_back(Insert(0, "A3", "Plain", "On"));
             e.push_back(Insert(0, "Letter", "Plain", "On"));
             return e;
         },
         {0, 1}, Kwpf::SP_DIALOG_EDIT, "", "Before", "On", "On", "Off", "Millimeter", "Edit Inserts"},
        {"same custom size in other units",
         [] {
             std::vector<std::unique_ptr<CSPElement>> e;
             // The next insert has the same length and width and differs in the units alone. That
             // does not make another size, so the size flag stays "Off".
             e.push_back(Insert(2, "SpecifySize", "Plain", "Off", 0, "Millimeter"));
             e.push_back(Insert(4, "SpecifySize", "Plain", "Off", 0, "Inches"));
             return e;
         },
         {0, 1}, Kwpf::SP_DIALOG_EDIT, "2, 4", "After", "Off", "Off", "Off", "Inches", "Edit Inserts"},
        {"one selected as a model",
         [] {
             std::vector<std::unique_ptr<CSPElement>> e;
             // In add mode a selected insert serves as a pattern: its page and paper are loaded,
             // but the title says "Add Inserts".
             e.push_back(Insert(9, "A3", "Thin"));
             return e;
         },
         {0}, Kwpf::SP_DIALOG_ADD_INSERTS, "9", "After", "Off", "Off", "Off", "Millimeter", "Add Inserts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Seed(row.make());
        for (size_t i : row.selected) List()->Elements()[i]->SetSelectState(Kwpf::SP_SELECT_SELECTED);
        std::string pages, position, inserter, sizeFlag, typeFlag, units;
        std::u16string title;
        Open("DLG_D036_AddInserts", row.mode, {[&](HWND dlg) {
                 pages = Setting("InsertPages");
                 position = Setting("InsertOptions");
                 inserter = Setting("SPTray8Inserter");
                 sizeFlag = Setting("SPPaperSizeNoChange");
                 typeFlag = Setting("SPPaperTypeNoChange");
                 units = Setting("Units");
                 title = WindowText(dlg);
                 KwPlat::PressCancel(dlg);
             }});
        EXPECT_EQ(pages, row.pages);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(inserter, row.inserter);
        EXPECT_EQ(sizeFlag, row.sizeFlag);
        EXPECT_EQ(typeFlag, row.typeFlag);
        // The units of the selected inserts do not show in this setting when the dialog starts.
        EXPECT_EQ(units, Default("Units")) << "the dialog start shows the default units";
        EXPECT_EQ(title, std::u16string(row.title, row.title + strlen(row.title)));
    }
}

TEST_F(SPDialogs, EditingSeveralInsertsKeepsEachOnesTypeAndDisablesThePageList) {
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Insert(3, "A4", "Plain"));
    e.push_back(Insert(7, "A4", "Thin"));
    Seed(std::move(e));
    SelectRows({0, 1});
    // Both start as true, the opposite of what is expected, in case the step does not run.
    bool pagesEnabled = true, positionEnabled = true;
    const INT_PTR result = Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
                                    pagesEnabled = IsWindowEnabled(FindControl(dlg, kInsertPages));
                                    positionEnabled = IsWindowEnabled(FindControl(dlg, kInsertOptions));
                                    // Answers the size alone. The type stays at "No Change", so on
                                    // OK each insert keeps its own.
                                    KwPlat::AnswerMenuText(u"A3");
                                    KwPlat::Click(FindControl(dlg, kInsertButton));
                                    KwPlat::PressOk(dlg);
                                }});
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(pagesEnabled);
    EXPECT_FALSE(positionEnabled);
    // Both got A3, while Plain and Thin as well as the pages 3 and 7 are as before.
    EXPECT_EQ(Stored(), (std::vector<Seen>{{Kwpf::SP_KIND_INSERT, "A3", "Plain", 3, 0},
                                           {Kwpf::SP_KIND_INSERT, "A3", "Thin", 7, 0}}));
}

TEST_F(SPDialogs, TooManyInsertsShowTheLimitMessage) {
    std::vector<std::unique_ptr<CSPElement>> e;
    // Fills the list with 250 inserts, one after each page.
    for (int page = 1; page <= 250; ++page) e.push_back(Insert(page, "A4"));
    Seed(std::move(e));
    KwPlat::ClearMessageBoxes();
    const INT_PTR result = Open("DLG_D036_AddInserts", Kwpf::SP_DIALOG_ADD_INSERTS,
                                {[&](HWND dlg) {
                                     KwPlat::PickText(FindControl(dlg, kInsertOptions), u"After Pages");
                                     KwPlat::DrainMessages();
                                     // Page 300 has no insert yet, so it would be number 251.
                                     KwPlat::TypeText(FindControl(dlg, kInsertPages), u"300");
                                     KwPlat::PressOk(dlg);
                                 },
                                 [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(result, IDCANCEL);
    // Comparing the whole list also shows that one message came up and not several.
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Special Pages"}));
    EXPECT_EQ(KwPlat::GetMessageBoxes().front().text.rfind(u"Insert Pages", 0), 0u) << "the list's own name is shown";
    EXPECT_EQ(Stored().size(), 250u);
}

TEST_F(SPDialogs, AddAndEditExceptions) {
    // Adding one.
    bool noChangePictureWhenAdding = true, noChangePictureWhenEditing = false;
    const INT_PTR added = Open("DLG_D037_AddExceptions", Kwpf::SP_DIALOG_ADD_EXCEPTIONS, {[&](HWND dlg) {
                                   // Looked at before the pages are typed, while the dialog still
                                   // shows its starting state.
                                   noChangePictureWhenAdding = ShowsNoChangePicture(dlg);
                                   KwPlat::TypeText(FindControl(dlg, kExceptionPages), u"2-4");
                                   KwPlat::PressOk(dlg);
                               }});
    EXPECT_EQ(added, IDOK);
    // The range "2-4" becomes one element with first page 2 and last page 4, not three elements.
    EXPECT_EQ(Stored(), (std::vector<Seen>{{Kwpf::SP_KIND_EXCEPTION, Default("SPPaperSize"), "Plain", 2, 4}}));

    // Editing two with different duplex: both ranges, the duplex kept.
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Exception(2, 4, "Plain", "None"));
    // Differs in duplex from the exception above, which makes the dialog show "No Change" for it.
    // First and last page are the same, so the page list shows a plain 9.
    e.push_back(Exception(9, 9, "Plain", "DuplexLongEdge"));
    Seed(std::move(e));
    SelectRows({0, 1});
    std::string pages, duplexFlag;
    std::u16string duplexShown;
    const INT_PTR edited = Open("DLG_D037_AddExceptions", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
                                    pages = Setting("ExceptionPages");
                                    duplexFlag = Setting("ExceptionDuplexNoChange");
                                    duplexShown = ComboText(FindControl(dlg, kExceptionDuplex));
                                    noChangePictureWhenEditing = ShowsNoChangePicture(dlg);
                                    // Changes the paper type for both, while duplex stays at "No
                                    // Change".
                                    KwPlat::AnswerMenuText(u"Thick");
                                    KwPlat::Click(FindControl(dlg, kExceptionButton));
                                    KwPlat::PressOk(dlg);
                                }});
    EXPECT_EQ(edited, IDOK);
    EXPECT_EQ(pages, "2-4, 9");
    EXPECT_EQ(duplexFlag, "On");
    EXPECT_EQ(duplexShown, u"No Change");
    EXPECT_FALSE(noChangePictureWhenAdding) << "one exception shows its own duplex picture";
    EXPECT_TRUE(noChangePictureWhenEditing) << "differing duplex shows the no-change picture";
    const auto stored = Stored();
    // Fatal, because the two elements are read by index below.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].type, "Thick");
    EXPECT_EQ(stored[1].type, "Thick");
}

TEST_F(SPDialogs, TooManyExceptionsShowTheLimitMessage) {
    // Odd pages only, so that no two stored exceptions merge into one range.
    std::vector<std::unique_ptr<CSPElement>> e;
    // The pages 1, 3, 5 up to 499 make 250 exceptions.
    for (int page = 1; page < 500; page += 2) e.push_back(Exception(page, page, "Plain", "None"));
    Seed(std::move(e));
    // Counted after seeding, so the comparison at the end does not rest on a fixed number.
    const size_t seeded = Stored().size();
    KwPlat::ClearMessageBoxes();
    const INT_PTR result = Open("DLG_D037_AddExceptions", Kwpf::SP_DIALOG_ADD_EXCEPTIONS,
                                {[&](HWND dlg) {
                                     // Leaves 500 and 501 free after the last stored page, so it
                                     // cannot join the range before it and has to count as a new
                                     // exception.
                                     KwPlat::TypeText(FindControl(dlg, kExceptionPages), u"502");
                                     KwPlat::PressOk(dlg);
                                 },
                                 [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(Captions(), (std::vector<std::u16string>{u"Special Pages"})) << "the limit caption inserts use too";
    EXPECT_EQ(KwPlat::GetMessageBoxes().front().text.rfind(u"Exception Pages", 0), 0u) << "the list's own name is shown";
    EXPECT_EQ(Stored().size(), seeded) << "the refused exception is not stored";
}

TEST_F(SPDialogs, DefaultsOfAMultiEditKeepEveryPaper) {
    std::vector<std::unique_ptr<CSPElement>> e;
    // The two agree in paper and duplex, so the flags would be off without the button. "On"
    // afterwards is the work of the defaults button.
    e.push_back(Exception(2, 4, "Thin", "None"));
    e.push_back(Exception(9, 9, "Thin", "None"));
    Seed(std::move(e));
    SelectRows({0, 1});
    std::vector<std::string> flags;
    std::string pages;
    Open("DLG_D037_AddExceptions", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
             KwPlat::Click(FindControl(dlg, kExceptionDefaults));
             for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
                                      "ExceptionDuplexNoChange"}) {
                 // Read while the dialog is open, as Cancel puts the flags back.
                 flags.push_back(Setting(flag));
             }
             pages = Setting("ExceptionPages");
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_EQ(flags, (std::vector<std::string>{"On", "On", "On", "On"}));
    EXPECT_EQ(pages, "2-4, 9") << "the pages being edited keep their list";
}

// ---- The advanced paper selection: no-change lists, custom size titles, both covers alike ------

constexpr int kSizeList = 3950, kTypeList = 3954, kSizeList2nd = 3960, kAdvancedDefaults = 3958;

TEST_F(SPDialogs, NoChangeListsWhileSeveralInsertsAreEdited) {
    struct Row {
        const char* what;
        std::vector<size_t> selected;
        // Whether the list should offer "No Change"; it does while more than one insert is edited.
        bool noChangeEntry;
    };
    const Row rows[] = {{"two inserts", {0, 1}, true}, {"one insert", {0}, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<CSPElement>> e;
        e.push_back(Insert(3, "A4", "Plain"));
        e.push_back(Insert(7, "A4", "Thin"));
        Seed(std::move(e));
        for (size_t i : row.selected) List()->Elements()[i]->SetSelectState(Kwpf::SP_SELECT_SELECTED);
        // This dialog is opened directly and not from the inserts dialog, which would have loaded
        // the flag from the selection, so the test sets it.
        data_.SetOptionString("SPPaperTypeNoChange", row.noChangeEntry ? "On" : "Off");
        std::vector<std::u16string> entries;
        std::u16string shown, afterPick, afterNoChange;
        std::string flagAfterPick, typeAfterPick, flagAfterNoChange;
        Open("DLG_D039_SPAdvancedPaperSelection", Kwpf::SP_DIALOG_EDIT, {[&](HWND dlg) {
                 HWND types = FindControl(dlg, kTypeList);
                 entries = KwCtlTest::ComboEntries(types);
                 shown = ComboText(types);
                 KwPlat::PickText(types, u"Thin");
                 KwPlat::DrainMessages();
                 flagAfterPick = Setting("SPPaperTypeNoChange");
                 typeAfterPick = Setting("SPPaperType");
                 if (row.noChangeEntry) {
                     // Goes back to the entry after a real type was chosen, which has to turn the
                     // flag on again.
                     KwPlat::PickText(types, u"No Change");
                     KwPlat::DrainMessages();
                     flagAfterNoChange = Setting("SPPaperTypeNoChange");
                     afterNoChange = ComboText(types);
                 }
                 KwPlat::PressCancel(dlg);
             }});
        ASSERT_FALSE(entries.empty());
        // Compares two truth values, so it checks that the entry is there for two inserts and
        // missing for one.
        EXPECT_EQ(entries.front() == u"No Change", row.noChangeEntry);
        if (row.noChangeEntry) {
            EXPECT_EQ(shown, u"No Change") << "the kept type is shown as the entry";
            EXPECT_EQ(flagAfterNoChange, "On");
            EXPECT_EQ(afterNoChange, u"No Change");
        }
        EXPECT_EQ(flagAfterPick, "Off");
        EXPECT_EQ(typeAfterPick, "Thin");
    }
}

TEST_F(SPDialogs, CustomSizeEntriesShowEachCoversOwnSize) {
    // 210.5 mm. The half millimetre shows that the entry cuts the number off: it reads 210 and not
    // 211.
    data_.SetOptionInt("SPCustomPageWidth", 2105);
    data_.SetOptionInt("SPCustomPageLength", 2970);
    data_.SetOptionInt("SPCustomPageWidth2nd", 1500);
    data_.SetOptionInt("SPCustomPageLength2nd", 2000);
    std::vector<std::u16string> front, back;
    Open("DLG_D039_SPAdvancedPaperSelection", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
             front = KwCtlTest::ComboEntries(FindControl(dlg, kSizeList));
             back = KwCtlTest::ComboEntries(FindControl(dlg, kSizeList2nd));
             KwPlat::PressCancel(dlg);
         }});
    ASSERT_FALSE(front.empty());
    ASSERT_FALSE(back.empty());
    // The custom size is expected as the last entry of the list.
    EXPECT_EQ(front.back(), u"Custom (210 x 297 mm)") << "tenths of a millimetre, the remainder dropped";
    EXPECT_EQ(back.back(), u"Custom (150 x 200 mm)") << "the back cover's own size";
}

TEST_F(SPDialogs, BothCoversStayAlikeInTheAdvancedPaper) {
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Front("Both", "A4"));
    e.push_back(Back("Both", "A4"));
    Seed(std::move(e));
    std::string backAfterFront, frontAfterBack, inserterAfterFront, backAfterDefaults;
    Open("DLG_D039_SPAdvancedPaperSelection", Kwpf::SP_DIALOG_ADD_COVERS, {[&](HWND dlg) {
             // Set with the dialog open, so that the choices below are made while both covers are
             // alike.
             data_.SetOptionString("CoverOptions", "Both");
             // Turned on so that choosing a paper has something to turn off.
             data_.SetOptionString("SPTray8Inserter", "On");
             KwPlat::PickText(FindControl(dlg, kSizeList), u"A3");
             KwPlat::DrainMessages();
             backAfterFront = Setting("SPPaperSize2nd");
             inserterAfterFront = Setting("SPTray8Inserter");
             // The other direction: a choice for the back has to reach the front as well.
             KwPlat::PickText(FindControl(dlg, kSizeList2nd), u"Letter");
             KwPlat::DrainMessages();
             frontAfterBack = Setting("SPPaperSize");
             KwPlat::Click(FindControl(dlg, kAdvancedDefaults));
             KwPlat::DrainMessages();
             backAfterDefaults = Setting("SPPaperSize2nd");
             KwPlat::PressCancel(dlg);
         }});
    EXPECT_EQ(backAfterFront, "A3");
    EXPECT_EQ(inserterAfterFront, "Off") << "choosing a paper turns the inserter off";
    EXPECT_EQ(frontAfterBack, "Letter");
    // Expected is the default of the front's setting, since the back takes over the front's value
    // and not a default of its own.
    EXPECT_EQ(backAfterDefaults, Default("SPPaperSize")) << "the front's defaults are copied to the back";
}

// ---- Size dialogs and the special pages dialog ------------------------------------------------

TEST_F(SPDialogs, SizeDialogsKeepTheWidthNoGreaterThanTheLength) {
    struct Row {
        const char* dialog;
        const char* covers;
        int width, length;
        const char* widthSetting;
        const char* lengthSetting;
        // The values after OK. A width greater than the length is exchanged with it, so 2794 by
        // 2540 becomes 2540 by 2794. Equal values stay and show no message.
        int wantWidth, wantLength;
        bool message;
        const char* otherWidth;  // the other cover's width setting, and what it must hold
        // With "Both" the other cover takes over the corrected width, 2540. With "BothDifferent"
        // it keeps the 1270 set below.
        int otherWant;
    };
    const Row rows[] = {
        {"DLG_D034_SpecifyPaperSize", "None", 2794, 2540, "CustomPageWidth", "CustomPageLength", 2540, 2794, true, nullptr, 0},
        {"DLG_D034_SpecifyPaperSize", "None", 2540, 2540, "CustomPageWidth", "CustomPageLength", 2540, 2540, false, nullptr, 0},
        {"DLG_D040_SPSpecifyPaperSize", "Both", 3048, 2540, "SPCustomPageWidth", "SPCustomPageLength", 2540, 3048, true,
         "SPCustomPageWidth2nd", 2540},
        {"DLG_D040_SPSpecifyPaperSize2nd", "BothDifferent", 3048, 2540, "SPCustomPageWidth2nd", "SPCustomPageLength2nd",
         2540, 3048, true, "SPCustomPageWidth", 1270},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        data_.SetOptionString("CoverOptions", row.covers);
        // Gives both covers a known width first. The row's own values are written after it and
        // replace one of the two.
        data_.SetOptionInt("SPCustomPageWidth", 1270);
        data_.SetOptionInt("SPCustomPageWidth2nd", 1270);
        data_.SetOptionInt(row.widthSetting, row.width);
        data_.SetOptionInt(row.lengthSetting, row.length);
        KwPlat::ClearMessageBoxes();
        // The step just presses OK: the check works on the settings as they are and needs no
        // typing.
        const INT_PTR result = Open(row.dialog, Kwpf::SP_DIALOG_NONE, {[&](HWND dlg) { KwPlat::PressOk(dlg); }});
        EXPECT_EQ(result, IDOK);
        int w = 0, l = 0;
        data_.GetOptionInt(row.widthSetting, w);
        data_.GetOptionInt(row.lengthSetting, l);
        EXPECT_EQ(w, row.wantWidth);
        EXPECT_EQ(l, row.wantLength);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), row.message ? 1u : 0u);
        // Confirming this dialog also makes the custom size the chosen paper.
        if (std::string(row.dialog) == "DLG_D034_SpecifyPaperSize") { EXPECT_EQ(Setting("PaperSize"), "SpecifySize"); }
        if (row.otherWidth) {
            int other = 0;
            data_.GetOptionInt(row.otherWidth, other);
            EXPECT_EQ(other, row.otherWant);
        }
    }
}

// The custom size boxes keep a tenth of a millimetre: one decimal in millimetres, two in
// inches, and a spin step of one tenth of a millimetre.
TEST_F(SPDialogs, CustomSizeBoxesTakeTenthsOfAMillimetre) {
    // Ids of the width box with its spin control, the length box and the two unit buttons.
    constexpr int kWidth = 3450, kWidthSpin = 3452, kLength = 3454, kMillimetres = 3459, kInches = 3460;
    const struct {
        int units;
        const char16_t* typed;
        // In tenths of a millimetre. 8.27 inches are 210.058 mm, which is rounded to 2101.
        const char* stored;  // nullptr: refused, the setting keeps its value
        const char16_t* shown;
    } rows[] = {
        {kMillimetres, u"210.5", "2105", u"210.5"},
        // The box takes as many characters as its longest number, "297.0": the sixth is not typed.
        {kMillimetres, u"123.45", "1234", u"123.4"},
        {kInches, u"8.27", "2101", u"8.27"},     // 8.27 in is 210.06 mm
        {kInches, u"8.275", nullptr, u"8.27"},  // more decimals than shown
    };
    std::vector<std::string> stored;
    std::vector<std::u16string> shown;
    std::vector<size_t> warnings;
    std::u16string stepped;
    std::string afterStep;
    Open("DLG_D034_SpecifyPaperSize", Kwpf::SP_DIALOG_NONE, {[&](HWND dlg) {
             for (const auto& row : rows) {
                 KwPlat::Check(FindControl(dlg, row.units), true);
                 KwPlat::DrainMessages();
                 // Messages add up over the rows, so the number for one row is the difference to
                 // this count.
                 const size_t before = KwPlat::GetMessageBoxes().size();
                 KwPlat::TypeText(FindControl(dlg, kWidth), row.typed);
                 // Clicking the length box takes the focus from the width box, and with that the
                 // typed number is checked and stored.
                 KwPlat::ClickAt(FindControl(dlg, kLength), 2, 2);
                 KwPlat::DrainMessages();
                 stored.push_back(Setting("CustomPageWidth"));
                 shown.push_back(Text(dlg, kWidth));
                 warnings.push_back(KwPlat::GetMessageBoxes().size() - before);
             }
             KwPlat::Check(FindControl(dlg, kMillimetres), true);
             KwPlat::DrainMessages();
             // Starts the spin step from a known number: 210.5 plus one tenth gives 210.6, stored
             // as 2106.
             KwPlat::TypeText(FindControl(dlg, kWidth), u"210.5");
             KwPlat::Spin(FindControl(dlg, kWidthSpin), 1);
             KwPlat::DrainMessages();
             stepped = Text(dlg, kWidth);
             afterStep = Setting("CustomPageWidth");
             KwPlat::PressCancel(dlg);
         }});
    // Fatal, because the loop below reads the three lists by index.
    ASSERT_EQ(stored.size(), std::size(rows));
    // What the setting should hold after each row. A refused row leaves it alone, so the last row
    // expects 2101 from the row before it.
    std::string last = "2100";
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        if (rows[i].stored) last = rows[i].stored;
        EXPECT_EQ(stored[i], last);
        EXPECT_EQ(shown[i], rows[i].shown);
        EXPECT_EQ(warnings[i], rows[i].stored ? 0u : 1u) << "a refusal shows the range message";
    }
    EXPECT_EQ(stepped, u"210.6");
    EXPECT_EQ(afterStep, "2106");
}

TEST_F(SPDialogs, SpecialPagesDialogReloadsAndRunsTheRulesOnOkOnly) {
    std::vector<std::unique_ptr<CSPElement>> e;
    e.push_back(Insert(3, "A4"));
    Seed(std::move(e));
    // Empties the list in memory while the setting keeps its block. The one element seen in the
    // dialog must then come from reading the setting again.
    List()->Clear();
    for (int end : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(end);
        // Set before each round. The rules turn it to "False" when they run, so its value
        // afterwards tells whether they did.
        data_.SetOptionString("SP_CNST_6624", "True");
        size_t loaded = 0;
        Open("DLG_D045_SpecialPages", Kwpf::SP_DIALOG_NONE, {[&](HWND dlg) {
                 loaded = List()->GetElements().size();
                 if (end == IDOK) {
                     KwPlat::PressOk(dlg);
                 } else {
                     KwPlat::PressCancel(dlg);
                 }
             }});
        EXPECT_EQ(loaded, 1u) << "the list is read from the setting";
        EXPECT_EQ(Setting("SP_CNST_6624"), end == IDOK ? "False" : "True");
    }
}

// ---- Pictures ------------------------------------------------------------------------------

// Pixels whose colour differs by more than `level` in some channel.
int Differing(const KwPlat::WindowPicture& a, const KwPlat::WindowPicture& b, int level) {
    int n = 0;
    // Uses the same index for both pictures, so they must have the same size; the caller checks
    // width and height first.
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Visits the three colour bytes at bits 0, 8 and 16. The top byte is not compared.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (d > level || d < -level) {
                // A pixel counts once, however many of its channels differ. With a level of 48, a
                // difference of 48 still passes and 49 counts.
                ++n;
                break;
            }
        }
    }
    return n;
}

// The dialogs as a person sees them render to the reviewed pictures of tests/specialpages/data
// within a small tolerance; KWPF_UPDATE_PICTURES=1 writes them anew.
TEST_F(SPDialogs, DialogsLookAsReviewed) {
    struct Row {
        const char* picture;
        const char* dialog;
        Kwpf::SPDialogMode mode;
    };
    const Row rows[] = {
        {"addcovers.png", "DLG_D035_AddCovers", Kwpf::SP_DIALOG_EDIT},
        {"editinserts.png", "DLG_D036_AddInserts", Kwpf::SP_DIALOG_EDIT},
        {"addexceptions.png", "DLG_D037_AddExceptions", Kwpf::SP_DIALOG_ADD_EXCEPTIONS},
        {"spsize.png", "DLG_D040_SPSpecifyPaperSize", Kwpf::SP_DIALOG_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        std::vector<std::unique_ptr<CSPElement>> e;
        e.push_back(Front("BothDifferent", "A3"));
        e.push_back(Insert(3, "A4", "Plain"));
        e.push_back(Insert(7, "A4", "Thin"));
        e.push_back(Back("BothDifferent", "Letter"));
        Seed(std::move(e));
        // Rows 1 and 2 are the two inserts between the covers. The edit dialog then shows a group
        // of the same size and different types.
        if (std::string(row.dialog) == "DLG_D036_AddInserts") SelectRows({1, 2});
        KwPlat::WindowPicture picture;
        bool rendered = false;
        Open(row.dialog, row.mode, {[&](HWND dlg) {
                 // Lets the dialog finish drawing before its picture is taken.
                 KwPlat::DrainMessages();
                 rendered = KwPlat::RenderWindow(dlg, picture);
                 KwPlat::PressCancel(dlg);
             }});
        ASSERT_TRUE(rendered);
        const std::string reviewed = std::string(KWPF_TEST_DATA_DIR) + "/specialpages/data/" + row.picture;
        // The value has to begin with 1. The new file is then loaded and compared like any other,
        // so an updating run also checks that it can be read back.
        if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
            ASSERT_TRUE(KwPlat::SavePicturePng(picture, reviewed));
        }
        KwPlat::WindowPicture expected;
        ASSERT_TRUE(KwPlat::LoadPicturePng(reviewed, expected)) << reviewed;
        // Has to come before the comparison, which walks through both pictures with one index.
        ASSERT_EQ(picture.width, expected.width);
        ASSERT_EQ(picture.height, expected.height);
        const int differing = Differing(picture, expected, 48);
        // Allows one pixel in 200 to differ. A picture of 400 by 300 has 120000 pixels, so 600
        // pass and 601 fail.
        if (differing > static_cast<int>(picture.pixels.size() / 200)) {
            const std::string actual = ::testing::TempDir() + std::string("actual-") + row.picture;
            KwPlat::SavePicturePng(picture, actual);
            // Does not end the test, so the remaining dialogs are still compared and their
            // pictures saved.
            ADD_FAILURE() << differing << " pixels differ; the picture is in " << actual;
        }
    }
}

}  // namespace
}  // namespace KwSPDlgTest
