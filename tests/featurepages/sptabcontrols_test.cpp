// The special-pages controls through the scripted user: the list built from the model with the
// model's selection, each button enabled by its test, Delete and Delete All with their question,
// Undo, the moves, the focus moves after them, the block written after each change, and the
// dialog a double click opens.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "featurepages/sptabcontrols.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sprecords.h"

namespace KwCtlTest {
namespace {

using Kwpf::CSPElement;

// The sample keeps only 64 bytes of the special-pages setting in its DEVMODE; these tests give
// it the whole block.
const char kOverlay[] = R"(
*Feature: SpecialPagesSummary
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE(8283)
}
)";

const std::string kSamples = "DLG_D948_SpecialPagesSamples";
constexpr int kList = 4801, kEdit = 4802, kDelete = 4803, kDeleteAll = 4804, kFront = 4805, kEnd = 4806,
              kUndo = 4807, kAddInserts = 4809, kAddExceptions = 4810, kInsertsPicture = 4812, kHelp = 4814;

std::unique_ptr<CSPElement> Cover() {
    return std::make_unique<Kwpf::CSP_CoverElement>("FrontOnly", "A4", "White", "Plain", "Blank", "Off", "Millimeters",
                                                    2970, 2100, Kwpf::SP_KIND_FRONT_COVER, 0);
}
std::unique_ptr<CSPElement> Insert(int page, const std::string& type = "Plain") {
    return std::make_unique<Kwpf::CSP_InsertElement>("After", "A4", "White", type, "Off", "Millimeters", 1, page, 2970,
                                                     2100, 0);
}
std::unique_ptr<CSPElement> Exception(int first, int last) {
    return std::make_unique<Kwpf::CSP_ExceptionElement>("A4", "White", "Plain", "Millimeters", 2970, 2100, "Off", first,
                                                        last, 0);
}

class SPTabControls : public ControlFixture {
protected:
    SPTabControls() { descriptionOverlay_ = kOverlay; }
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(List(), nullptr);
        List()->Clear();
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        if (List()) List()->Clear();
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    static Kwpf::CSP_ListViewDisplayInfo* List() { return Kwpf::GetTabSpecialPages(); }

    // Stores the elements and loads the list as the tab does when it becomes active, with the
    // given rows selected.
    void Seed(std::vector<std::unique_ptr<CSPElement>> elements, std::vector<size_t> selected = {}) {
        List()->Clear();
        List()->LoadFromSetting(&data_);
        List()->Elements().clear();
        for (auto& element : elements) List()->Elements().push_back(std::move(element));
        ASSERT_TRUE(Kwpf::WriteSpecialPagesList(&data_, List()));
        List()->Clear();
        List()->LoadFromSetting(&data_);
        List()->SetModified(true);
        for (const auto& element : List()->Elements()) element->SetSelectState(Kwpf::SP_SELECT_NONE);
        for (size_t row : selected) List()->Elements()[row]->SetSelectState(Kwpf::SP_SELECT_SELECTED);
    }
    // The stored list as the kinds and pages of its elements ("I3" an insert after page 3).
    std::vector<std::string> Stored() {
        Kwpf::CSP_ListViewDisplayInfo reader;
        reader.LoadFromSetting(&data_);
        std::vector<std::string> seen;
        for (const auto& e : reader.GetElements()) {
            switch (e->GetKind()) {
            case Kwpf::SP_KIND_FRONT_COVER: seen.push_back("F"); break;
            case Kwpf::SP_KIND_INSERT: seen.push_back("I" + std::to_string(e->GetInsertPage()) + e->GetPaperType()); break;
            case Kwpf::SP_KIND_EXCEPTION: seen.push_back("E" + std::to_string(e->GetFirstPage())); break;
            default: seen.push_back("?");
            }
        }
        return seen;
    }
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
    static int Lines(HWND dlg) { return static_cast<int>(SendMessageW(GetDlgItem(dlg, kList), LVM_GETITEMCOUNT, 0, 0)); }
    static bool LineSelected(HWND dlg, int line) {
        return (SendMessageW(GetDlgItem(dlg, kList), LVM_GETITEMSTATE, static_cast<WPARAM>(line), LVIS_SELECTED) &
                LVIS_SELECTED) != 0;
    }
};

using Strings = std::vector<std::string>;

TEST_F(SPTabControls, ButtonsFollowTheSelection) {
    struct Case {
        const char* name;
        std::vector<size_t> selected;
        bool edit, remove, front, end;
    };
    const Case cases[] = {
        {"nothing", {}, false, false, false, false},
        {"the cover", {0}, true, true, false, false},
        {"an insert", {1}, true, true, false, true},
        {"a cover and an insert", {0, 1}, false, true, false, false},
        {"the second insert of a page", {2}, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Cover());
        elements.push_back(Insert(3));
        elements.push_back(Insert(3, "Bond"));
        elements.push_back(Exception(5, 6));
        Seed(std::move(elements), c.selected);
        RunDialog(kSamples, {[&](HWND dlg) {
                      KwPlat::DrainMessages();
                      EXPECT_EQ(Lines(dlg), 4);
                      for (int line = 0; line < 4; ++line) {
                          const bool chosen =
                              std::find(c.selected.begin(), c.selected.end(), static_cast<size_t>(line)) !=
                              c.selected.end();
                          EXPECT_EQ(LineSelected(dlg, line), chosen) << line;
                      }
                      EXPECT_EQ(Enabled(dlg, kEdit), c.edit);
                      EXPECT_EQ(Enabled(dlg, kDelete), c.remove);
                      EXPECT_TRUE(Enabled(dlg, kDeleteAll));
                      EXPECT_EQ(Enabled(dlg, kFront), c.front);
                      EXPECT_EQ(Enabled(dlg, kEnd), c.end);
                      EXPECT_TRUE(Enabled(dlg, kAddInserts));
                      EXPECT_TRUE(Enabled(dlg, kAddExceptions));
                      KwPlat::PressCancel(dlg);
                  }});
    }
}

TEST_F(SPTabControls, DeleteAsksFirstWritesTheListAndHandsTheFocusToUndo) {
    struct Case {
        const char* name;
        int button;
        int answer;
        Strings stored;
        bool focusOnUndo;
    };
    const Case cases[] = {
        {"delete, declined", kDelete, IDNO, {"I3Plain", "E5"}, false},
        {"delete", kDelete, IDYES, {"E5"}, false},
        {"delete all, declined", kDeleteAll, IDNO, {"I3Plain", "E5"}, false},
        {"delete all", kDeleteAll, IDYES, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Insert(3));
        elements.push_back(Exception(5, 6));
        Seed(std::move(elements), {0});
        bool focusOnUndo = false;
        int lines = -1;
        RunDialog(kSamples, {[&](HWND dlg) {
                      KwPlat::QueueMessageBoxAnswer(c.answer);
                      KwPlat::Click(GetDlgItem(dlg, c.button));
                      KwPlat::DrainMessages();
                      lines = Lines(dlg);
                      focusOnUndo = GetFocus() == GetDlgItem(dlg, kUndo);
                      KwPlat::PressOk(dlg);
                  }});
        ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(KwPlat::GetMessageBoxes()[0].style & 0xF, static_cast<unsigned>(MB_YESNO));
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(lines, static_cast<int>(c.stored.size()));
        EXPECT_EQ(focusOnUndo, c.focusOnUndo);
    }
}

TEST_F(SPTabControls, UndoBringsTheListBackAndTheFocusGoesToHelp) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Exception(5, 6));
    Seed(std::move(elements));
    RunDialog(kSamples, {[&](HWND dlg) {
                  KwPlat::QueueMessageBoxAnswer(IDYES);
                  KwPlat::Click(GetDlgItem(dlg, kDeleteAll));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 0);
                  EXPECT_TRUE(Enabled(dlg, kUndo));
                  EXPECT_FALSE(Enabled(dlg, kDeleteAll));
                  KwPlat::Click(GetDlgItem(dlg, kUndo));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 2);
                  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kHelp));
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Stored(), (Strings{"I3Plain", "E5"}));
}

TEST_F(SPTabControls, MovesWithinAPageAndTheFocusGoesToTheOtherMove) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Insert(3, "Bond"));
    Seed(std::move(elements), {1});
    RunDialog(kSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  EXPECT_TRUE(Enabled(dlg, kFront));
                  KwPlat::Click(GetDlgItem(dlg, kFront));
                  KwPlat::DrainMessages();
                  // The moved insert is first and stays selected; it can go no further.
                  EXPECT_TRUE(LineSelected(dlg, 0));
                  EXPECT_FALSE(Enabled(dlg, kFront));
                  EXPECT_TRUE(Enabled(dlg, kEnd));
                  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEnd));
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Stored(), (Strings{"I3Bond", "I3Plain"}));
}

TEST_F(SPTabControls, TheLastInsertOfTheLimitDisablesAddInserts) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    for (int i = 0; i < 250; ++i) elements.push_back(Insert(i + 1));
    Seed(std::move(elements));
    std::string cursor;
    RunDialog(kSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 250);
                  EXPECT_FALSE(Enabled(dlg, kAddInserts));
                  EXPECT_TRUE(Enabled(dlg, kAddExceptions));
                  // The picture opens nothing while no insert can be added.
                  KwPlat::Click(GetDlgItem(dlg, kInsertsPicture));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(KwPlat::TopWindow(), dlg);
                  KwPlat::PressCancel(dlg);
              }});
}

// The height in the list's client area of the middle of a line.
int LineY(HWND list, int line) {
    for (int y = 0; y < 400; ++y) {
        LVHITTESTINFO hit{};
        hit.pt = {5, y};
        if (SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == line) return y + 4;
    }
    return -1;
}

TEST_F(SPTabControls, MouseSelectionAndDoubleClick) {
    struct Case {
        const char* name;
        int line;  // the line clicked, -1 below the lines
        bool edit;
        bool opens;
    };
    const Case cases[] = {{"the insert", 0, true, true}, {"the exception", 1, true, true}, {"no line", -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Insert(3));
        elements.push_back(Exception(5, 6));
        Seed(std::move(elements), {0, 1});
        HWND main = nullptr;
        bool opened = false, edit = false;
        std::u16string caption;
        RunDialog(kSamples, {[&](HWND dlg) {
                                 main = dlg;
                                 HWND list = GetDlgItem(dlg, kList);
                                 KwPlat::DrainMessages();
                                 EXPECT_FALSE(Enabled(dlg, kEdit)) << "two kinds selected";
                                 const int y = c.line >= 0 ? LineY(list, c.line) : LineY(list, 1) + 60;
                                 KwPlat::ClickAt(list, 5, y);
                                 KwPlat::DrainMessages();
                                 edit = Enabled(dlg, kEdit);
                                 SendMessageW(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, y));
                                 SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, y));
                                 KwPlat::DrainMessages();
                                 if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                             },
                             [&](HWND top) {
                                 // The edit dialog, cancelled; then the sample dialog.
                                 opened = top != main;
                                 WCHAR text[128] = {};
                                 GetWindowTextW(top, text, 128);
                                 caption = text;
                                 KwPlat::PressCancel(top);
                             },
                             [&](HWND top) { KwPlat::PressCancel(top); }});
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(opened, c.opens) << std::string(caption.begin(), caption.end());
        // A cancelled dialog keeps the last operation.
        EXPECT_EQ(List()->GetLastOperation(), Kwpf::SP_OP_NONE);
    }
}

}  // namespace
}  // namespace KwCtlTest
