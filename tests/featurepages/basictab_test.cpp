// The Basic tab's own controls in the "Basic Samples" dialog: the application zoom, sample
// print's need of two copies in all three places, and the booklet options the rules leave.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>

#include "basictab/basictab.h"
#include "model/cstresult.h"
#include "samplefixture.h"

namespace {

using namespace KwPageTest;

// Runs the Basic tab's controls in their sample dialog and checks both the stored settings and
// what the controls show. A test sets its starting values and then passes RunDialog its steps;
// where an input needs following up, its effect is read in a later step after DrainMessages, so
// that posted messages are handled first. Message boxes are recorded, so they are cleared before
// an input whose boxes are counted. The hiding rules of the booklet list are tested without a
// dialog, by putting a scripted handler beneath the booklet handler.
constexpr int kZoomCheck = 1318, kBasictabZoom = 1319, kJobType = 1301, kCopies = 1322, kCopiesSpin = 1323;
const std::string kBasic = "DLG_D944_BasicSamples";

class BasicTabTest : public SampleDialogTest {
protected:
    void SetUp() override {
        SampleDialogTest::SetUp();
        dialogName_ = kBasic;
    }
    static std::u16string Text(HWND dlg, int id) {
        WCHAR text[64] = {};
        GetWindowTextW(GetDlgItem(dlg, id), text, 64);
        return text;
    }
};

// With the zoom off and no N-up, Poster still leaves the field read-only; 2Up or the zoom itself
// makes it editable.
TEST_F(BasicTabTest, TheZoomFieldIsReadOnlyWithoutZoomNupOrBooklet) {
    struct Case {
        const char* zoom;
        const char* nup;
        const char* layout;
        bool readOnly;
    } cases[] = {
        {"Off", "None", "None", true},
        {"Off", "2Up", "None", false},
        {"Off", "None", "Poster", true},
        {"On", "None", "Poster", false},
        {"On", "None", "None", false},
    };
    for (const Case& c : cases) {
        Set("ApplicationZoom", c.zoom);
        Set("MultipleUp", c.nup);
        // Written after the other two and read back, because the case means something only if this
        // layout holds beside them.
        data_.SetOptionString("PageLayout", c.layout);
        ASSERT_EQ(Setting("PageLayout"), c.layout);
        bool readOnly = false;
        RunDialog({[&](HWND dlg) {
            readOnly = (GetWindowLongPtrW(GetDlgItem(dlg, kBasictabZoom), GWL_STYLE) & ES_READONLY) != 0;
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(readOnly, c.readOnly) << c.zoom << " " << c.nup << " " << c.layout;
    }
}

TEST_F(BasicTabTest, TickingTheZoomBoxSetsAHundredAndGoesToTheField) {
    Set("ApplicationZoom", "Off");
    // A start value other than 100 shows that the tick itself writes the hundred.
    Set("SpecifyZoomValue", "250");
    HWND focus = nullptr, field = nullptr;
    RunDialog({[&](HWND dlg) { KwPlat::Check(GetDlgItem(dlg, kZoomCheck), true); },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   focus = GetFocus();
                   field = GetDlgItem(dlg, kBasictabZoom);
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(Setting("ApplicationZoom"), "On");
    EXPECT_EQ(Setting("SpecifyZoomValue"), "100");
    EXPECT_EQ(focus, field);
}

// Both ways down to one copy must be refused: the spin from 2 by -1 and the typed 1 each leave 2
// and bring up one box, while a typed 3 is stored without a box.
TEST_F(BasicTabTest, SamplePrintWithTwoCopiesRefusesOneCopyByStepAndByText) {
    struct Case {
        const char* how;
        const char16_t* typed;  // null: one step down
        const char* copies;     // afterwards
        size_t boxes;
    } cases[] = {
        {"step down", nullptr, "2", 1},
        {"typed 1", u"1", "2", 1},
        {"typed 3", u"3", "3", 0},
    };
    for (const Case& c : cases) {
        Set("JobType", "SamplePrint");
        Set("Copies", "2");
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        RunDialog({[&](HWND dlg) {
                       KwPlat::Click(GetDlgItem(dlg, kCopies));
                       if (c.typed) {
                           KwPlat::TypeText(GetDlgItem(dlg, kCopies), c.typed);
                           // Moving the focus off the box ends the typing; the count is checked
                           // only after that.
                           SetFocus(GetDlgItem(dlg, kJobType));
                       } else {
                           KwPlat::Spin(GetDlgItem(dlg, kCopiesSpin), -1);
                       }
                   },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       shown = Text(dlg, kCopies);
                       KwPlat::PressCancel(dlg);
                   }});
        EXPECT_EQ(Setting("Copies"), c.copies) << c.how;
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes) << c.how;
        if (c.boxes) {
            EXPECT_EQ(KwPlat::GetMessageBoxes()[0].caption, u"Setting Not Allowed") << c.how;
            // The field must show the old count again, not just leave it in the settings.
            EXPECT_EQ(shown, u"2") << c.how;
        }
    }
}

// The box edits the DEVMODE's copy count, which the description gives no limits: a typed count
// from one to 999 is kept, the field takes three digits, zero is refused with the range message.
TEST_F(BasicTabTest, TheCopiesBoxKeepsATypedCountInTheDevmodeWithinOneTo999) {
    // Each case starts from four copies, a count no accepted case ends with, so a 4 afterwards
    // means that the input was refused. Typing 1000 gives 100 because the fourth digit is not
    // taken, and so brings up no message.
    struct Case {
        const char16_t* typed;
        const char* copies;  // afterwards
        size_t boxes;
    } cases[] = {
        {u"5", "5", 0},
        {u"999", "999", 0},
        {u"1", "1", 0},
        {u"1000", "100", 0},
        {u"0", "4", 1},
    };
    for (const Case& c : cases) {
        Set("JobType", "NormalPrint");
        Set("Copies", "4");
        KwPlat::ClearMessageBoxes();
        bool shown = false;
        RunDialog({[&](HWND dlg) {
                       shown = IsWindowVisible(GetDlgItem(dlg, kCopies)) && IsWindowEnabled(GetDlgItem(dlg, kCopies));
                       KwPlat::Click(GetDlgItem(dlg, kCopies));
                       KwPlat::TypeText(GetDlgItem(dlg, kCopies), c.typed);
                       SetFocus(GetDlgItem(dlg, kJobType));
                   },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       KwPlat::PressCancel(dlg);
                   }});
        const std::string typed(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_TRUE(shown) << typed;
        EXPECT_EQ(Setting("Copies"), c.copies) << typed;
        // Fatal on a mismatch, because the block below reads the first box.
        ASSERT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes) << typed;
        if (c.boxes) {
            const std::u16string text = KwPlat::GetMessageBoxes()[0].text;
            EXPECT_NE(text.find(u"999"), std::u16string::npos) << typed;
        }
    }
}

// Choosing Sample Print reads the count the copies box wrote: one copy is refused with the
// job-type warning, three copies let the job type change.
TEST_F(BasicTabTest, ChoosingSamplePrintReadsTheCountTypedIntoTheCopiesBox) {
    struct Case {
        const char16_t* typed;
        const char* jobType;  // afterwards
        size_t boxes;
    } cases[] = {
        {u"1", "NormalPrint", 1},
        {u"3", "SamplePrint", 0},
    };
    for (const Case& c : cases) {
        Set("JobType", "NormalPrint");
        Set("SecurePrintUserID", "ann");
        // Two copies would satisfy the warning's demand, so a refusal after typing 1 shows that
        // the typed count was read and not this one.
        Set("Copies", "2");
        KwPlat::ClearMessageBoxes();
        RunDialog({[&](HWND dlg) {
                       KwPlat::Click(GetDlgItem(dlg, kCopies));
                       KwPlat::TypeText(GetDlgItem(dlg, kCopies), c.typed);
                       SetFocus(GetDlgItem(dlg, kJobType));
                   },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       // Picked in a step of its own, after the focus has left the copies box and
                       // the queue is drained, so the typed count is settled before the job type
                       // changes.
                       EXPECT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kJobType), u"Sample Print"));
                   },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       KwPlat::PressCancel(dlg);
                   }});
        const std::string typed(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(Setting("JobType"), c.jobType) << typed;
        ASSERT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes) << typed;
        if (c.boxes) { EXPECT_EQ(KwPlat::GetMessageBoxes()[0].text, u"Sample Print needs at least two copies.") << typed; }
    }
}

// A wrapped handler whose rules are given by the test.
class ScriptedHandler : public Kwpf::CCstHandler_Override {
public:
    explicit ScriptedHandler(Kwpf::ICstHandler* base) : CCstHandler_Override(base) {}
    // A feature the case does not name gives 0, the answer in the unrestricted case.
    int GetFeatureState(const std::string& feature) override {
        auto it = states.find(feature);
        return it == states.end() ? 0 : it->second;
    }
    // Adds a record for each scripted option of the asked feature and ignores the first two
    // arguments. It returns true even when nothing matched, so an empty list means no restriction
    // rather than a failure.
    bool GetConstrainedOptions(ULONG_PTR, DWORD, const std::string& feature, Kwpf::CCstOptionsInfo& options) override {
        for (const auto& entry : constrained) {
            if (entry.first.first == feature) options.AddOption(entry.first.second, entry.second, std::string());
        }
        return true;
    }
    std::map<std::string, int> states;
    std::map<std::pair<std::string, std::string>, int> constrained;
};

// A restriction on the layout takes away all three booklet options, whether PageLayout is dimmed
// as a whole or only its Booklet option is refused. A restriction on the finishing leaves On:
// dimmed as a whole it hides both folding options, and on Fold or FoldAndStaple alone it hides
// just the matching one. A constraint that only marks the option, as in the last case, hides
// nothing.
TEST_F(BasicTabTest, TheBookletListHidesWhatTheLayoutAndFinishingRulesLeaveNoRoomFor) {
    struct Case {
        const char* what;
        std::map<std::string, int> states;
        std::map<std::pair<std::string, std::string>, int> constrained;
        std::vector<std::string> hidden;
    } cases[] = {
        {"nothing restricted", {}, {}, {}},
        {"layout dimmed", {{"PageLayout", 9}}, {}, {"On", "OnFold", "OnFoldAndStaple"}},
        {"booklet not allowed", {}, {{{"PageLayout", "Booklet"}, 6}}, {"On", "OnFold", "OnFoldAndStaple"}},
        {"finishing dimmed", {{"BookletFinishing", 9}}, {}, {"OnFold", "OnFoldAndStaple"}},
        {"fold hidden", {}, {{{"BookletFinishing", "Fold"}, 10}}, {"OnFold"}},
        {"stapling not allowed", {}, {{{"BookletFinishing", "FoldAndStaple"}, 6}}, {"OnFoldAndStaple"}},
        {"stapling only marked", {}, {{{"BookletFinishing", "FoldAndStaple"}, 5}}, {}},
    };
    for (const Case& c : cases) {
        // Declared before the booklet handler, which is given a pointer to it, so that it is
        // destroyed after it.
        ScriptedHandler base(cst_.get());
        base.states = c.states;
        base.constrained = c.constrained;
        Kwpf::CCstHandler_Booklet booklet(&base, &data_);
        Kwpf::CCstOptionsInfo options;
        ASSERT_TRUE(booklet.GetConstrainedOptions(0, 0, "Booklet", options));
        std::vector<std::string> hidden;
        // Records of another kind are passed over. The hidden names must also come in the expected
        // order, as the vectors are compared element by element.
        for (const auto& record : options.GetList()) {
            if (record.kind == Kwpf::CAK_HIDE) hidden.push_back(record.option);
        }
        EXPECT_EQ(hidden, c.hidden) << c.what;
    }
}

// With no restriction set up by the test, the list keeps all four entries, Off first.
TEST_F(BasicTabTest, TheBookletListShowsTheBookletOptions) {
    std::vector<std::u16string> entries;
    RunDialog({[&](HWND dlg) {
        entries = ComboEntries(GetDlgItem(dlg, 1325));
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"Off", u"On", u"Folded", u"Folded and Stapled"}));
}

}  // namespace
