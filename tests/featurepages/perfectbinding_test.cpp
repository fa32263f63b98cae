// Perfect binding: the cut-method picture by binding position and cut method, with the automatic
// choice from the body and finishing sizes; cut-method changes that silently reset the shift and
// trim adjustments; the paper size chosen last becoming the centre paper size.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "constraints/cstmessages.h"
#include "controlfixture.h"
#include "model/cstresult.h"
#include "perfectbinding/perfectbinding.h"

namespace KwCtlTest {
namespace {

// Ids of the child controls the dialog tests pick in; GetDlgItem turns them into windows once the
// dialog runs.
constexpr int kBody = 4490, kFinishing = 4491, kCutMethod = 4492;
const std::string kPerfectbindingSamples = "DLG_D946_CutMethodSamples";

// The dialog tests write their starting state straight into data_ through Set, then let the
// controls make the change that is under test and read the outcome back with Setting.
class PerfectBinding : public ControlFixture {
protected:
    // ASSERT_EQ inside a helper returns from the helper alone. A refused value therefore marks the
    // test as failed, with feature and value in the message, but the calling test still runs on.
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << " " << value; }
};

TEST_F(PerfectBinding, CutMethodPictures) {
    struct Case {
        const char* position;
        const char* method;
        const char* body;
        const char* finishing;
        int bitmap;
    };
    // The expected ids fit 28479 + 3 * position + cut, with left, top, right as 0, 1, 2 and no
    // cut, fore edge, three edges as 0, 1, 2. TopBind with three edges gives 28479 + 3 + 2 =
    // 28484. 28469 lies outside that block and stands for a pair without a picture.
    const Case cases[] = {
        {"LeftBind", "CutMinForeEdge", "A4", "A4", 28480},
        {"TopBind", "CutMinThreeEdges", "A4", "A4", 28484},
        {"RightBind", "CutMinForeEdge", "A4", "A4", 28486},
        {"TopBind", "Auto", "A4", "A4", 28482},        // equal sizes: no cut
        {"RightBind", "Auto", "A3", "A4", 28487},      // smaller both ways: full bleed
        {"TopBind", "Auto", "A3", "A4", 28484},
        {"LeftBind", "Auto", "A4", "A3", 28469},       // larger: no choice, "Auto" has no column
        {"TopBind", "Auto", "A4", "Letter", 28482},    // wider but shorter: no choice
        {"TopBind", "Auto", "A4", "B5", 28482},        // no dimension: no choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.method + " " + c.body + " " + c.finishing);
        // All four settings are written for each row, because data_ keeps its values from one row
        // to the next.
        Set("BindingPosition", c.position);
        Set("CutMethod", c.method);
        Set("BodyPaperSize", c.body);
        Set("FinishingSize", c.finishing);
        // The control is built after the settings and asked directly; no dialog has to run for the
        // picture to be chosen.
        CBitmapCtrl_CutMethod picture(nullptr, &data_, nullptr, "BMP_C008_CutMethodBitmap");
        EXPECT_EQ(picture.GetBitmapId(), c.bitmap);
    }
    CBitmapCtrl_CutMethod picture(nullptr, &data_, nullptr, "BMP_C008_CutMethodBitmap");
    // Calls with explicit indexes check the edges of the 3 by 3 block: 3 is one past the end in
    // either argument and -1 is before the start, and these fall back to 28469. The pair 2, 2 is
    // the last valid one.
    EXPECT_EQ(picture.BitmapIdFor(3, 0), 28469);
    EXPECT_EQ(picture.BitmapIdFor(0, 3), 28469);
    EXPECT_EQ(picture.BitmapIdFor(-1, 1), 28469);
    EXPECT_EQ(picture.BitmapIdFor(2, 2), 28487);
}

// Picks a cut method in the running dialog and compares the adjustments afterwards. The second row
// picks the entry that is already set, which shows that the reset hangs on a real change of value
// and not on the selection message alone.
TEST_F(PerfectBinding, CutMethodChangeSilentlyResetsTheAdjustments) {
    struct Case {
        const char* start;
        const char* picked;
        int index;  // of the picked method in the list
        bool reset;
    };
    const Case cases[] = {
        {"Auto", "CutMinForeEdge", 1, true},
        {"CutMinForeEdge", "CutMinForeEdge", 1, false},  // the same method is no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.picked);
        Set("CutMethod", c.start);
        // The adjustments start away from their reset values (True, 3 and -2 against False, 0 and
        // 0), so a reset can be told from values that were left alone. They are written after the
        // cut method, so that writing the method cannot disturb them.
        Set("EnableTrimAngleShift_HeadTail", "True");
        Set("TrimAngleShift_Head", "3");
        Set("FinishingSizeShift_Fore", "-2");
        // The boxes are collected across rows; without clearing, a box from an earlier row would
        // count against this one.
        KwPlat::ClearMessageBoxes();
        RunDialog(kPerfectbindingSamples, {[&](HWND dlg) {
                      EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kCutMethod), c.index));
                      // Lets the messages that follow the pick be handled before OK closes the
                      // dialog.
                      KwPlat::DrainMessages();
                      KwPlat::PressOk(dlg);
                  }});
        // No box may have appeared in either row: the reset happens without asking or telling the
        // user.
        EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
        EXPECT_EQ(Setting("CutMethod"), c.picked);
        EXPECT_EQ(Setting("EnableTrimAngleShift_HeadTail"), c.reset ? "False" : "True");
        EXPECT_EQ(Setting("TrimAngleShift_Head"), c.reset ? "0" : "3");
        EXPECT_EQ(Setting("FinishingSizeShift_Fore"), c.reset ? "0" : "-2");
    }
}

TEST_F(PerfectBinding, ThePaperSizeChosenLastIsTheCentre) {
    // The sizes are chosen for a bound book.
    Set("EnablePerfectBinding", "True");
    // The centre starts as the body size, so the first pick below has to move it and the second
    // has to move it back. Each pick is thus visible as a change.
    Set("CenterPaperSize", "BodyPaperSize");
    Set("FinishingSize", "A4");
    RunDialog(kPerfectbindingSamples, {[&](HWND dlg) {
                  EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFinishing), 1));
                  KwPlat::DrainMessages();
                  // Read while the dialog is still open: the centre follows the pick itself and
                  // does not wait for OK.
                  EXPECT_EQ(Setting("CenterPaperSize"), "FinishingSize");
                  EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kBody), 3));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Setting("CenterPaperSize"), "BodyPaperSize");
                  KwPlat::PressOk(dlg);
              }});
    // The choice itself is made as by any paper-size list (the rules may hide or refuse sizes).
    EXPECT_NE(Setting("FinishingSize"), "A4");
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// A wrapped handler that answers every why question with the kind and triggers given.
class FixedWhy : public Kwpf::CCstHandler_Override {
public:
    // The triggers are taken by value and moved into the member, so the row of the test table
    // keeps its own list and can still print its size afterwards.
    FixedWhy(ICstHandler* base, int kind, std::vector<std::pair<std::string, std::string>> triggers)
        : CCstHandler_Override(base), kind_(kind), triggers_(std::move(triggers)) {}
    bool GetWhyConstrainedEx(ULONG_PTR, DWORD, const std::string&, const std::string&, Kwpf::CWhyCstInfo& why,
                             bool) override {
        // The caller's object is emptied first, so that the answer holds just the triggers given
        // here.
        why.Clear();
        why.SetActionKind(kind_);
        for (const auto& [feature, value] : triggers_) why.AddTrigger(feature, value, 0);
        return true;
    }

private:
    int kind_;
    std::vector<std::pair<std::string, std::string>> triggers_;
};

// Message 118 needs the selection-change kind and exactly the three triggers PDLKind=ZRN,
// Duplex=None and DuplexOption=True, in either of the orders tried. A fourth trigger, a missing
// one, another printer language or the plain selection kind each leave the message name different.
TEST_F(PerfectBinding, DuplexReasonsAloneAskMessage118) {
    using Triggers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        int kind;
        Triggers triggers;
        bool message118;
    };
    const Case cases[] = {
        {Kwpf::CAK_SELECTIONCHANGE, {{"PDLKind", "ZRN"}, {"Duplex", "None"}, {"DuplexOption", "True"}}, true},
        {Kwpf::CAK_SELECTIONCHANGE, {{"DuplexOption", "True"}, {"PDLKind", "ZRN"}, {"Duplex", "None"}}, true},
        {Kwpf::CAK_SELECTIONCHANGE,
         {{"PDLKind", "ZRN"}, {"Duplex", "None"}, {"DuplexOption", "True"}, {"Staple", "On"}}, false},
        {Kwpf::CAK_SELECTIONCHANGE, {{"PDLKind", "ZRN"}, {"Duplex", "None"}}, false},
        {Kwpf::CAK_SELECTIONCHANGE, {{"PDLKind", "PS"}, {"Duplex", "None"}, {"DuplexOption", "True"}}, false},
        {Kwpf::CAK_SELECTION, {{"PDLKind", "ZRN"}, {"Duplex", "None"}, {"DuplexOption", "True"}}, false},
    };
    for (const Case& c : cases) {
        // The handlers form a chain: the tested handler asks FixedWhy, which wraps the one of
        // data_. As base is declared first, it is destroyed last and outlives the handler that
        // points to it.
        FixedWhy base(data_.GetCstHandler(), c.kind, c.triggers);
        Kwpf::CCstHandler_EnablePerfectBinding handler(&base);
        Kwpf::CWhyCstInfo why;
        ASSERT_TRUE(handler.GetWhyConstrainedEx(0, 0, "EnablePerfectBinding", "True", why, true));
        EXPECT_EQ(why.GetMessageName() == "WARNING_118", c.message118) << c.triggers.size();
    }
    Kwpf::CCstMessageCreator_EnablePerfectBinding creator(&data_, u"", nullptr);
    // CreateByType hands back a raw pointer, which the unique_ptr takes over and frees. The same
    // kind is used for both names, so the name alone decides between the special message class and
    // another one.
    std::unique_ptr<Kwpf::CCstMessage> asked(creator.CreateByType(Kwpf::CAK_SELECTIONCHANGE, "WARNING_118"));
    EXPECT_NE(dynamic_cast<Kwpf::CCstMessage_118*>(asked.get()), nullptr);
    std::unique_ptr<Kwpf::CCstMessage> plain(creator.CreateByType(Kwpf::CAK_SELECTIONCHANGE, "WARNING_117"));
    EXPECT_EQ(dynamic_cast<Kwpf::CCstMessage_118*>(plain.get()), nullptr);
}

constexpr int kPerfectbindingLength = 4495, kLengthSpin = 4496, kPerfectbindingWidth = 4498;

// The finishing sizes gain the specified size.
class FinishingSize : public PerfectBinding {
protected:
    // The typed finishing size, with the limits a device gives for it.
    FinishingSize() {
        // Filled in the constructor, which gtest runs before SetUp. The numbers are tenths of a
        // millimetre: the defaults 2100 and 2970 are A4, and the typed 250.0 of the test lies
        // between 100.0 and 487.0.
        descriptionOverlay_ =
            "*Feature: FinishingSize\n{\n    *Option: SpecifySize\n}\n"
            "*Feature: FinishingSizeWidth\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n *DataType: LONG\n"
            " *MinValue: 1000\n *MaxValue: 3300\n *DefaultOption: 2100\n}\n"
            "*Feature: FinishingSizeLength\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n *DataType: LONG\n"
            " *MinValue: 1000\n *MaxValue: 4870\n *DefaultOption: 2970\n}\n";
    }
};

// Retyping the shown length with extra blanks counts as no change and keeps A4 and the old centre.
// A different number or one step of the arrows turns the size into SpecifySize and makes the
// finishing size the centre.
TEST_F(FinishingSize, ListedSizesShowTheirDimensionsTypedOnesSpecifyTheSize) {
    struct Case {
        const char* step;
        std::function<void(HWND)> act;
        const char* size;    // FinishingSize after the step
        const char* centre;  // CenterPaperSize after it
    };
    const Case cases[] = {
        {"same value with spaces", [](HWND dlg) { KwPlat::TypeText(GetDlgItem(dlg, kPerfectbindingLength), u"  297.0 "); }, "A4",
         "BodyPaperSize"},
        {"another value", [](HWND dlg) { KwPlat::TypeText(GetDlgItem(dlg, kPerfectbindingLength), u"250.0"); }, "SpecifySize",
         "FinishingSize"},
        {"a step of the arrows", [](HWND dlg) { KwPlat::Spin(GetDlgItem(dlg, kLengthSpin), -1); }, "SpecifySize",
         "FinishingSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Set("PerfectBindingUnits", "Millimeter");
        Set("FinishingSize", "A4");
        Set("CenterPaperSize", "BodyPaperSize");
        std::u16string length, width;
        RunDialog("DLG_D947_FinishingSizeSamples", {[&](HWND dlg) {
                      // The texts are taken before the step acts, so they show what the listed
                      // size A4 puts into the fields.
                      length = Text(dlg, kPerfectbindingLength);
                      width = Text(dlg, kPerfectbindingWidth);
                      c.act(dlg);
                      // Moving the focus to the width field takes it from the length field, which
                      // ends the typing there.
                      SetFocus(GetDlgItem(dlg, kPerfectbindingWidth));
                      KwPlat::DrainMessages();
                      // The dialog is cancelled, yet the settings are checked for the new values
                      // below: the fields write to data_ while the dialog is open.
                      KwPlat::PressCancel(dlg);
                  }});
        // A4 in the binder's metric sizes, not the PostScript 595 x 842 points (209.9 mm wide).
        EXPECT_EQ(length, u"297.0");
        EXPECT_EQ(width, u"210.0");
        EXPECT_EQ(Setting("FinishingSize"), c.size);
        EXPECT_EQ(Setting("CenterPaperSize"), c.centre);
    }
}

}  // namespace
}  // namespace KwCtlTest
