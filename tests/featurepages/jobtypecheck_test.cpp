// The check of the entries a job type needs before the settings are applied: each row's warning,
// the dialog opened at the field to fill in, and the answer; the tab that refuses the apply until
// the entries are there; the layout offset of a device without finisher; the Basic tab's
// tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "controls/tooltip.h"
#include "favorites/favoritestore.h"
#include "paperoutfixture.h"
#include "papertab/papertab.h"

namespace KwPaperOut {
namespace {

class JobTypeCheck : public PaperOutputTest {};

TEST_F(JobTypeCheck, EachMissingEntryWarnsAndOpensItsDialogAtTheField) {
    // A passing row leaves caption and dialog null and focus 0; the three are read only for a row
    // that fails.
    struct Case {
        const char* what;
        const char* jobType;
        const char* mailbox;
        const char* docType;
        const char16_t* docName;
        const char16_t* user;
        const char16_t* passcode;
        const char16_t* formName;
        bool passes;
        const char16_t* caption;   // the warning, when it fails
        const char16_t* dialog;    // the title of the dialog opened
        int focus;                 // the field it opens at
    };
    // The first row lacks a document name as well, yet its dialog opens at 4251 and not at 4255,
    // so a missing mailbox number takes precedence over a missing name. The two passcode rows sit
    // on either side of the minimum of 4 set in the loop: 123 fails and 1234 passes.
    const Case cases[] = {
        {"mailbox number 0", "SaveToMailBox", "0", "Manual", u"", u"", u"", u"", false, u"Required Entry",
         u"Save to Mailbox", 4251},
        {"manual document name missing", "SaveToMailBox", "5", "Manual", u"", u"", u"", u"", false, u"Required Entry",
         u"Save to Mailbox", 4255},
        {"automatic document name", "SaveToMailBox", "5", "Auto", u"", u"", u"", u"", true, nullptr, nullptr, 0},
        {"mailbox complete", "SaveToMailBox", "5", "Manual", u"doc", u"", u"", u"", true, nullptr, nullptr, 0},
        {"sample print without user", "SamplePrint", "1", "Auto", u"", u"", u"", u"", false, u"Setting Not Allowed",
         u"Sample Print", 4241},
        {"sample print ignores the passcode", "SamplePrint", "1", "Auto", u"", u"ann", u"", u"", true, nullptr, nullptr,
         0},
        {"secure print without user", "SecurePrint", "1", "Auto", u"", u"", u"1234", u"", false, u"Setting Not Allowed",
         u"Secure Print", 4231},
        {"passcode one digit short", "SecurePrint", "1", "Auto", u"", u"ann", u"123", u"", false, u"Entry Too Short",
         u"Secure Print", 4233},
        {"passcode of the minimum length", "SecurePrint", "1", "Auto", u"", u"ann", u"1234", u"", true, nullptr, nullptr,
         0},
        {"form without name", "Form", "1", "Auto", u"", u"", u"", u"", false, u"Text Too Long",
         u"Create Background Form", 4261},
        {"form with name", "Form", "1", "Auto", u"", u"", u"", u"f1", true, nullptr, nullptr, 0},
        {"normal print", "NormalPrint", "0", "Manual", u"", u"", u"", u"", true, nullptr, nullptr, 0},
    };
    // The rows share one data_, so every setting the table varies is written again for each row;
    // otherwise a user ID or passcode left by one row could satisfy the check in a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("PDLKind", "PCL");
        Set("MinDigitPasscode", "4");
        Set("JobType", c.jobType);
        ASSERT_EQ(data_.SetOptionInt("MailboxNumber", std::stoi(c.mailbox)), S_OK);
        Set("RetrieveDocType", c.docType);
        SetW("RetrieveDocName", c.docName);
        SetW("SecurePrintUserID", c.user);
        SetW("SecurePrintPasscode", c.passcode);
        SetW("FormName", c.formName);
        KwPlat::ClearMessageBoxes();
        KwPlat::QueueMessageBoxAnswer(IDOK);  // the warning; the dialog after it meets the user
        std::u16string title;
        int focus = 0;
        // The dialog is modal, so the action that examines and closes it must be queued before the
        // check is called. It writes to title and focus by reference; title stays empty when no
        // dialog opens or when none of the four fields is found.
        KwPlat::QueueAction([&] {
            HWND dialog = KwPlat::TopWindow();
            // The dialog is known by its template's fields.
            for (const auto& [id, name] : {std::pair<int, const char16_t*>{4251, u"Save to Mailbox"},
                                           {4241, u"Sample Print"}, {4231, u"Secure Print"},
                                           {4261, u"Create Background Form"}}) {
                if (GetDlgItem(dialog, id)) title = name;
            }
            // The focus is read before Cancel, while the dialog and its fields still exist.
            focus = GetDlgCtrlID(GetFocus());
            KwPlat::PressCancel(dialog);
        });
        const bool passes = Kwpf::ValidateJobTypeEntries(&data_, host_.get(), nullptr);
        // A passing row opens no dialog and leaves the action queued. It holds references to this
        // row's locals, so it must be dropped before they go out of scope and another dialog could
        // run it.
        KwPlat::ClearActions();
        EXPECT_EQ(passes, c.passes);
        const auto captions = Captions();
        if (c.passes) {
            EXPECT_TRUE(captions.empty());
            EXPECT_TRUE(title.empty()) << "no dialog";
        } else {
            ASSERT_FALSE(captions.empty());
            EXPECT_EQ(captions.front(), c.caption);
            EXPECT_EQ(title, c.dialog);
            EXPECT_EQ(focus, c.focus);
            EXPECT_EQ(Setting("JobType"), c.jobType) << "not a ZRN driver: Cancel leaves the job type";
        }
    }
}

TEST_F(JobTypeCheck, FilledInDialogPassesTheNextCheck) {
    Set("PDLKind", "PCL");
    Set("JobType", "SecurePrint");
    Set("MinDigitPasscode", "4");
    SetW("SecurePrintUserID", u"");
    SetW("SecurePrintPasscode", u"");
    KwPlat::QueueAction([] {
        HWND dialog = KwPlat::TopWindow();
        KwPlat::TypeText(GetDlgItem(dialog, 4231), u"ann");
        KwPlat::TypeText(GetDlgItem(dialog, 4233), u"4321");
        KwPlat::PressOk(dialog);
    });
    // The check answers false even when the dialog is completed with OK, so a caller has to ask
    // again. The second call below passes because ann and the four digits of 4321 are stored by
    // then.
    EXPECT_FALSE(Kwpf::ValidateJobTypeEntries(&data_, host_.get(), nullptr));
    KwPlat::ClearActions();
    EXPECT_EQ(SettingW("SecurePrintUserID"), u"ann");
    EXPECT_EQ(SettingW("SecurePrintPasscode"), u"4321");
    // Removes the first call's warning, so that the empty list below speaks for the second call
    // alone.
    KwPlat::ClearMessageBoxes();
    EXPECT_TRUE(Kwpf::ValidateJobTypeEntries(&data_, host_.get(), nullptr));
    EXPECT_TRUE(Captions().empty());
}

TEST_F(JobTypeCheck, LayoutOffsetOnlyWithoutFinisherOrCoilPunch) {
    struct Case {
        const char* language;
        const char* finisher;
        const char* featureSet;
        bool shifted;
    };
    // Compared with the first row, the second changes only the language and the third only the
    // feature set, so either one alone is enough to refuse the offset.
    const Case cases[] = {
        {"PCL", "None", "OLT", true},
        {"ZRN", "None", "OLT", false},
        {"PCL", "None", "KW", false},
    };
    std::vector<std::string> finishers;
    data_.EnumOptions("Finisher", finishers, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.featureSet);
        Set("PDLKind", c.language);
        Set("pfsst_FeatureSet", c.featureSet);
        if (data_.SetOptionString("Finisher", c.finisher) != S_OK) GTEST_SKIP() << "no finisher setting";
        // Starting at 1,1 shows that the function writes the zeros itself, also when it returns
        // false.
        POINT offset{1, 1};
        // The result tells whether the offset applies to these settings, not whether it is
        // non-zero: the first row returns true with y at 0.
        EXPECT_EQ(Kwpf::GetPaperOutputLayoutOffset(&data_, offset), c.shifted);
        EXPECT_EQ(offset.x, 0);
        // The offset text is string 352501, beyond the 16-bit string numbers a library can hold:
        // it cannot be read, which counts as no shift.
        EXPECT_EQ(offset.y, 0);
    }
    // With a finisher fitted nothing moves.
    for (const std::string& finisher : finishers) {
        if (finisher == "None") continue;
        Set("PDLKind", "PCL");
        Set("Finisher", finisher);
        POINT offset{};
        EXPECT_FALSE(Kwpf::GetPaperOutputLayoutOffset(&data_, offset)) << finisher;
    }
}

// A control that notes whether its display handed it the tooltip.
class TipTaker : public Kwpf::CCtrlBase {
public:
    // The reference lets the test read the outcome from its own variable without keeping the
    // control; that variable must still be alive when Initialize runs.
    TipTaker(Kwpf::IDataMgr* data, Kwpf::CToolTip*& given) : CCtrlBase(nullptr, data, nullptr, "TXT_T013_Tip", 0), m_given(given) {}
    bool Initialize(Kwpf::CToolTip* toolTip) override {
        m_given = toolTip;
        return true;
    }

private:
    Kwpf::CToolTip*& m_given;
};

TEST_F(JobTypeCheck, BasicTabAlwaysShowsTooltips) {
    Kwpf::CTabBasic basic(host_.get(), &data_, "TAB_T013_Basic", 1);
    Kwpf::CTabPaperOutput paper(host_.get(), &data_, "TAB_T003_PaperOutput", 1);
    ASSERT_EQ(data_.SetOptionString("pfsst_UseToolTip", "Off"), S_OK);
    EXPECT_FALSE(paper.IsToolTipEnabled());
    EXPECT_TRUE(basic.IsToolTipEnabled());
    // With the setting off the Basic tab's controls still get its tooltip; the Paper/Output tab's
    // do not.
    Kwpf::CToolTip* basicTip = nullptr;
    // basicTip starts null, so the match below needs AddControl to initialise the control at once
    // with the tab's own tooltip.
    basic.AddControl(new TipTaker(&data_, basicTip));
    EXPECT_EQ(basicTip, &basic.GetToolTip());
    // The start value is not null, so a null afterwards can only come from Initialize being called
    // with null; a null start would also pass if it was never called.
    Kwpf::CToolTip* paperTip = &paper.GetToolTip();
    paper.AddControl(new TipTaker(&data_, paperTip));
    EXPECT_EQ(paperTip, nullptr);
}

TEST_F(JobTypeCheck, AppliedSettingsBecomePreviousExceptOnPostScript) {
    Kwpf::CUICmd_Favorite favorites(&data_);
    const auto& saved = favorites.GetSharedState();
    if (std::find(saved.begin(), saved.end(), "OutputColor") == saved.end()) GTEST_SKIP() << "not a saved setting";
    const std::u16string previous = favorites.GetPreviousName();
    // Reads the store afresh on each call. A value that fell back to the default is replaced by
    // "(default)", which keeps it apart from one that was really saved.
    auto stored = [&] {
        std::u16string value;
        bool usedDefault = false;
        favorites.ReadSetting(previous, "OutputColor", value, usedDefault);
        return usedDefault ? std::u16string(u"(default)") : value;
    };
    Set("PDLKind", "PCL");
    Set("OutputColor", "Gray");
    Kwpf::SaveAsPreviousSettings(&data_);
    EXPECT_EQ(stored(), u"Gray");
    // The colour changes before the PostScript save, so a save that did take place would no longer
    // read back as Gray.
    Set("OutputColor", "Color");
    Set("PDLKind", "PS");
    Kwpf::SaveAsPreviousSettings(&data_);
    EXPECT_EQ(stored(), u"Gray") << "a PostScript driver leaves it";
    // OutputColor is still Color here. Saving it under PCL discards the earlier Gray, and since
    // Color equals the default, the read reports a fallback.
    Set("PDLKind", "PCL");
    Kwpf::SaveAsPreviousSettings(&data_);
    EXPECT_EQ(stored(), u"(default)") << "a value equal to the default is not kept";
}

}  // namespace
}  // namespace KwPaperOut
