// Message boxes and the numbered constraint messages, assembled from the sample model's string
// libraries: captions, text lines, inserts and styles; the display texts of settings; the
// suppressible selection question remembered per printer.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "constraints/cstmessages.h"
#include "cstmsgfixture.h"

using namespace Kwpf;
using KwCstTest::CstMessageTest;

namespace {

// The section is one comma-separated text naming three libraries. The loader is given the whole
// list with a text number, so callers need not know which library holds the text.
TEST_F(CstMessageTest, TheSampleStringSectionHoldsTheMessageLibrary) {
    EXPECT_EQ(section_, u"kwmf4500res.dll, kwmf4500res2.dll, kwmf4500msg.dll");
    std::u16string text;
    EXPECT_TRUE(dm_.LoadStringFromDlls(section_, 4011, text));
    EXPECT_EQ(text, u"Setting Not Allowed");
}

// One table row per message: the row's function shows the box, and the loop at the end compares
// what was recorded. The texts must match to the letter, including the four-space indents and the
// line ends, so a change in the string libraries has to be followed here.
TEST_F(CstMessageTest, EachNumberedMessageShowsItsCaptionTextAndStyle) {
    const std::string formName = "FormName";
    const std::string formFolder = "FormFolder";
    const std::string retrieve = "RetrieveDocName";
    const std::u16string insert = u"abc";
    // The Hidden record is there to be dropped: it has no display text, so the list below holds
    // Staple and 2-Sided only, in the order of the records.
    const std::vector<CstKindRecord> records = {{"Staple", "DualLeft", 0}, {"Hidden", "On", 0},
                                                {"Duplex", "LongEdge", 0}};
    // Shared by the rows that pass these records. Each entry is indented by four spaces, shows
    // display names in place of the internal ones, and ends its own line.
    const std::u16string listed = u"    Staple: Dual Left\n    2-Sided: Long Edge\n";
    IDataMgr* dm = &dm_;
    HWND w = nullptr;
    const std::u16string& s = section_;
    // show returns an int so that messages answering with a button and messages answering with a
    // bool fit in one table. The functions capture the locals above by reference, which holds
    // because they run before the test ends.
    struct Row {
        const char* name;
        std::function<int()> show;
        std::u16string caption;
        std::u16string text;
        unsigned style;
    };
    // Acceptance becomes 1, so the loop can test both kinds of answer with the same comparison
    // against 0.
    auto asInt = [](bool b) { return b ? 1 : 0; };
    // In the first row the title loses its line break and bracketed range, leaving two spaces
    // before "must"; the second title, on one line with a plain hyphen, stays whole. Near the end,
    // message 100 takes its limit from the share setting: a change to ShareCustomForm itself
    // counts with its new value, Off giving 20, while a change to PaperSize leaves the limit at
    // 50.
    const std::vector<Row> rows = {
        {"01", [&] { return CCstMessage_01(dm, s, w).ShowFor(u"Copies\n[1\uFF5E999]", u"1", u"999"); },
         u"Value Out of Range", u"Copies  must be between 1 and 999.", 48},
        {"01 whole title", [&] { return CCstMessage_01(dm, s, w).ShowFor(u"Copies [1-999]", u"1", u"999"); },
         u"Value Out of Range", u"Copies [1-999] must be between 1 and 999.", 48},
        {"05", [&] { return CCstMessage_05(dm, s, w, formName).ShowFor(u"abc"); }, u"Invalid Entry",
         u"\"abc\" must be 1 to 32 characters.", 48},
        {"07", [&] {
             // Staple is passed twice, but the box lists it once, with the first value, Top Left.
             // Message 07 names each conflicting setting a single time.
             return asInt(CCstMessage_07(dm, s, w).ConfirmConstraintChange(
                 "Duplex", "LongEdge", {{"Staple", "TopLeft", 6}, {"Staple", "DualLeft", 6}, {"InputSlot", "Auto", 6}}));
         },
         u"Setting Not Allowed",
         u"2-Sided cannot be set to Long Edge with the following settings:\n    Staple: Top Left\n"
         u"    Paper Source: Auto Select\n",
         48},
        {"07_forNullUserID", [&] { return asInt(CCstMessage_07_forNullUserID(dm, s, w).ShowFor("Duplex", "LongEdge")); },
         u"Setting Not Allowed",
         u"2-Sided cannot be set to Long Edge with the following settings:\n    User ID: (not entered)\n", 48},
        {"08", [&] {
             // The setting being changed is left out of both lists, so Staple does not conflict
             // with itself. Repeats are kept, unlike in message 07: InputSlot with Tray1 is passed
             // twice and appears twice.
             return asInt(CCstMessage_08(dm, s, w).AskSelection(
                 "Staple", "DualLeft", {{"InputSlot", "Tray1", 3}, {"Staple", "DualLeft", 3}, {"InputSlot", "Tray1", 3}},
                 {{"Staple", "DualLeft", 0}, {"InputSlot", "Auto", 0}, {"Duplex", "None", 0}}));
         },
         u"Change Settings",
         u"Setting Staple to Dual Left conflicts with these settings:\n    Paper Source: Tray 1\n"
         u"    Paper Source: Tray 1\nChange the following settings?\n    Paper Source: Auto Select\n"
         u"    2-Sided: 1-Sided\n",
         68},
        {"10", [&] { return CCstMessage_10(dm, s, w, insert).ShowFor(4087, 4088); }, u"Colour Profile",
         u"The file \"abc\" cannot be opened.", 48},
        {"16 change list", [&] {
             // Duplex is the setting the user changed and is left out, so only Staple is listed as
             // a consequence. The next row names no changed setting, and there Duplex does appear.
             return asInt(CCstMessage_16(dm, s, w).ConfirmConstraintChange(
                 "Duplex", "LongEdge", {{"Duplex", "LongEdge", 0}, {"Staple", "DualLeft", 0}}));
         },
         u"Settings Changed", u"The following settings were changed:\n    Staple: Dual Left\n", 48},
        {"16 own pairs", [&] { return CCstMessage_16(dm, s, w, records).Show(); }, u"Settings Changed",
         u"The following settings were changed:\n" + listed, 48},
        {"24", [&] { return CCstMessage_24(dm, s, w, formFolder).Show(); }, u"Invalid Text Length",
         u"Form Folder must be 0 to 255 characters (127 double-byte characters).", 48},
        {"24_forRetrieveDocName",
         [&] { return CCstMessage_24_forRetrieveDocName(dm, s, w, retrieve, "EDT_D005_RetrieveDocName").Show(); },
         u"Invalid Text Length", u"Stored Document Name must be 0 to 64 characters (32 double-byte characters).", 48},
        {"25", [&] { return CCstMessage_25(dm, s, w).ShowDefault("Duplex", "LongEdge", records); },
         u"Poster",
         u"With 2-Sided set to Long Edge, the enlarged page is larger than the poster and is cut off. "
         u"Check these settings:\n" +
             listed,
         48},
        {"26", [&] { return CCstMessage_26(nullptr, u"", w, dm, s, w).ShowFor("Duplex", "LongEdge", records); },
         u"Poster",
         u"With 2-Sided set to Long Edge, the poster is larger than the enlarged page: some sheets stay empty. "
         u"Check these settings:\n" +
             listed,
         48},
        {"29", [&] { return CCstMessage_29(dm, s, w, formName, 5).Show(); }, u"Limit Reached",
         u"Form Name holds at most 5 entries; no more can be added.", 48},
        {"30", [&] { return CCstMessage_30(dm, s, w, formName, u"Letter Wide").Show(); }, u"Confirm Overwrite",
         u"Form Name \"Letter Wide\" already exists. Overwrite it?", 65},
        {"31", [&] { return CCstMessage_31(dm, s, w).Show(); }, u"Watermark",
         u"The watermark has been changed since it was stored. Click OK to store the changes under its name, or "
         u"Cancel to restore the stored watermark.",
         65},
        {"32", [&] { return CCstMessage_32(dm, s, w).ShowFor(4063, 4064); }, u"Watermark",
         u"The selected watermark is not in the watermark list. It is added as a user watermark.", 48},
        {"34", [&] { return CCstMessage_34(nullptr, u"", w, dm, s, w).ShowFor(records); }, u"Poster",
         u"The enlarged page is larger than the poster and is cut off. Check these settings:\n" + listed, 48},
        {"35", [&] { return CCstMessage_35(nullptr, u"", w, dm, s, w).ShowFor(records); }, u"Poster",
         u"The poster is larger than the enlarged page: some sheets stay empty. Check these settings:\n" + listed, 48},
        {"36", [&] { return CCstMessage_36(dm, s, w, formName).Show(); }, u"Confirm Delete",
         u"Delete \"Legal Custom\"?", 65},
        {"41", [&] { return CCstMessage_41(dm, s, w, formName).Show(); }, u"Text Too Long",
         u"Form Name takes 1 to 32 characters.", 48},
        {"42_forNullMailboxNumber",
         [&] { return asInt(CCstMessage_42_forNullMailboxNumber(dm, s, w).ShowFor("Duplex", "LongEdge")); },
         u"Required Entry", u"2-Sided \"Long Edge\" needs the following entry:\n    Mailbox Number: (not entered)\n", 48},
        {"42_forNullDocName",
         [&] { return asInt(CCstMessage_42_forNullDocName(dm, s, w).ShowFor(12300, "RetrieveDocType")); },
         u"Required Entry",
         u"Document Type \"Stored Document Type\" needs the following entry:\n    Stored Document Name: (not entered)\n",
         48},
        {"44", [&] { return CCstMessage_44(dm, s, w).Show(); }, u"Form Registration",
         u"This printer is shared on the network: the form is registered on the printer for all its users. Continue?",
         65},
        {"48", [&] { return CCstMessage_48(dm, s, w).Show(); }, u"Form Name",
         u"Folder: 0 to 255 characters (127 double-byte); name: at most 32 characters.", 48},
        {"50", [&] { return CCstMessage_50(dm, s, w).Show(); }, u"Print Margins",
         u"The left and right (or top and bottom) margins together reach the width (or length) of the paper.", 48},
        {"51", [&] { return CCstMessage_51(dm, s, w).Show(); }, u"Custom Form",
         u"The print margins do not fit the new size of this form. The form has not been changed.", 48},
        {"54", [&] { return CCstMessage_54(dm, s, w, formName).Show(); }, u"Invalid Entry",
         u"Form Name must be 1 to 32 single-byte characters.", 48},
        {"55", [&] { return CCstMessage_55(dm, s, w).ShowFor("FormName", 4); }, u"Entry Too Short",
         u"Form Name must have at least 4 characters (at most 32).", 48},
        {"57", [&] { return CCstMessage_57(dm, s, w, formName, u"Office").Show(); }, u"Saved Settings",
         u"Form Name \"Office\" is already in use. Enter another name.", 48},
        {"59", [&] { return asInt(CCstMessage_59(dm, s, w, formName, u"Office").ConfirmSettings(records)); },
         u"Saved Settings Changed",
         u"Loading Form Name \"Office\" changed these settings:\n" + listed + u"Store the changed settings in \"Office\"?", 65},
        {"60", [&] { return asInt(CCstMessage_60(dm, s, w, formName, u"Office").ConfirmSettings(records)); },
         u"Saved Settings", u"Form Name \"Office\" was loaded with these settings changed:\n" + listed, 48},
        {"61", [&] { return asInt(CCstMessage_61(dm, s, w, formName, u"Office").ConfirmSettings(records)); },
         u"Saved Settings", u"The imported Form Name \"Office\" was changed to fit the printer:\n" + listed, 48},
        {"68", [&] { return CCstMessage_68(dm, s, w).Show(); }, u"Separator Pages",
         u"Enter the pages after which separators are inserted as page numbers from 2 to 9999, separated by commas "
         u"(for example 3,10,25).",
         48},
        {"70", [&] { return CCstMessage_70(dm, s, w).Show(); }, u"Separator Pages", u"At most 20 separator pages can be entered.", 48},
        {"75", [&] { return CCstMessage_75(dm, s, w).Show(); }, u"Job Owner",
         u"Enter a job owner name: the job cannot be printed without one.", 48},
        {"76", [&] { return CCstMessage_76(dm, s, w).Show(); }, u"User Details",
         u"The user details were not entered. The job is cancelled.", 48},
        {"78", [&] { return CCstMessage_78(dm, s, w).Show(); }, u"Secure Print",
         u"The passcode is shorter than Secure Print requires. Print the document as a normal job instead?", 65},
        {"79", [&] { return CCstMessage_79(dm, s, w).Show(); }, u"Secure Print",
         u"The passcode is shorter than Secure Print requires. The job is cancelled.", 48},
        {"80", [&] { return CCstMessage_80(dm, s, w).Show(); }, u"Watermark", u"Choose a bitmap file for the bitmap watermark.", 48},
        {"81", [&] { return CCstMessage_81(dm, s, w).Show(); }, u"Watermark",
         u"A predefined watermark cannot be changed. To keep the changes, store the watermark under a new name.", 48},
        {"86", [&] { return CCstMessage_86(dm, s, w).ShowFor("FormName", u"500.0", u"431.8"); }, u"Custom Paper Size",
         u"Form Name is outside the range the printer accepts and has been set to its nearest limit:\n    500.0: 431.8\n",
         48},
        {"87", [&] { return CCstMessage_87(dm, s, w).Show(); }, u"Custom Paper Size",
         u"The width was greater than the length: the two values have been exchanged.", 48},
        {"90", [&] { return CCstMessage_90(dm, s, w, formName).ShowFor(4049, 4050); }, u"Special Pages",
         u"Form Name: no more pages can be added (at most 250).", 48},
        {"94", [&] { return CCstMessage_94(dm, s, w).ShowFor(4057, 4058); }, u"Delete Special Pages",
         u"Delete the selected special pages?", 68},
        {"96", [&] { return CCstMessage_96(dm, s, w).ShowFor("FormName"); }, u"Invalid Name",
         u"Form Name must not be empty or begin with a space or a backslash, and takes at most 32 characters.", 48},
        {"97", [&] { return CCstMessage_97(dm, s, w).ShowFor(4075, 4076, u"A5 Card"); }, u"Custom Form",
         u"Replace the form \"A5 Card\"?", 68},
        {"98", [&] { return CCstMessage_98(dm, s, w).ShowFor(u"A5 Card"); }, u"Custom Form",
         u"The form \"A5 Card\" already exists and cannot be overwritten. Enter another name.", 48},
        {"99", [&] { return asInt(CCstMessage_99(dm, s, w).ConfirmConstraintChange("", "", {})); }, u"Shared Forms",
         u"At most 50 shared forms can be registered. Register this form for your own use only?", 65},
        {"100 shared", [&] { return asInt(CCstMessage_100(dm, s, w).ConfirmConstraintChange("PaperSize", "A4", {})); },
         u"Custom Forms", u"At most 50 forms can be registered.", 48},
        {"100 local",
         [&] { return asInt(CCstMessage_100(dm, s, w).ConfirmConstraintChange("ShareCustomForm", "Off", {})); },
         u"Custom Forms", u"At most 20 forms can be registered.", 48},
        {"102", [&] { return CCstMessage_102(dm, s, w).ShowFor(4085, 4086); }, u"Custom Form",
         u"The entered size has not been saved as a form. Print with it as a custom paper size?", 65},
        {"104", [&] { return CCstMessage_104(dm, s, w).Show(); }, u"Form Registration",
         u"A form cannot be registered through this shared network printer. The job is cancelled.", 48},
        {"106", [&] { return CCstMessage_106(dm, s, w).Show(); }, u"Sample Print",
         u"Sample Print needs at least two copies.", 48},
        {"107", [&] { return CCstMessage_107(dm, s, w).Show(); }, u"Secure Print",
         u"Secure Print and Sample Print need a user ID. Enter one and print again. The job is cancelled.", 48},
        {"108", [&] { return CCstMessage_108(dm, s, w).Show(); }, u"Mailbox",
         u"Mailbox number 0 cannot be used. Enter another mailbox number and print again. The job is cancelled.", 48},
        {"109", [&] { return CCstMessage_109(dm, s, w).Show(); }, u"Mailbox",
         u"Enter the name under which the document is stored in the mailbox and print again. The job is cancelled.",
         48},
        {"110", [&] { return CCstMessage_110(dm, s, w).Show(); }, u"Form", u"Enter a form name and print again. The job is cancelled.", 48},
        {"111", [&] { return CCstMessage_111(dm, s, w).Show(); }, u"Printing",
         u"The header and footer, the watermark and the security watermark cannot be printed from this application. "
         u"The job is cancelled.",
         48},
        {"112", [&] { return CCstMessage_112(dm, s, w).Show(); }, u"Saved Settings",
         u"Some settings are fixed by your administrator and were left unchanged.", 48},
        {"113", [&] { return CCstMessage_113(dm, s, w).Show(); }, u"Settings Not Changed",
         u"The change conflicts with settings fixed by the administrator.", 48},
        {"114", [&] { return CCstMessage_114(dm, s, w).Show(); }, u"Printing Preferences",
         u"These settings conflict with printer properties fixed by your administrator. They can be looked at but not "
         u"changed.",
         48},
        {"115", [&] { return CCstMessage_115(dm, s, w).Show(); }, u"Settings Not Changed",
         u"The change conflicts with the installed options.", 48},
        {"116", [&] { return CCstMessage_116(dm, s, w).Show(); }, u"Device Configuration",
         u"The printer's configuration conflicts with settings fixed by your administrator. Nothing has been changed.",
         48},
        {"117", [&] { return CCstMessage_117(dm, s, w).Show(); }, u"Perfect Binding",
         u"The finishing size, the body paper size or the cover paper size cannot be used with the current settings. "
         u"Choose another size.",
         48},
        {"119", [&] { return CCstMessage_119(dm, s, w, formName).Show(); }, u"Invalid Text Length",
         u"Form Name takes 1 to 32 characters.", 48},
        {"119_forRetrieveDocName",
         [&] { return CCstMessage_119_forRetrieveDocName(dm, s, w, retrieve, "EDT_D005_RetrieveDocName").Show(); },
         u"Invalid Text Length", u"Stored Document Name takes 0 to 64 characters.", 48},
    };
    // The recorded boxes are cleared for each row, so the count of one proves that this message
    // opened exactly one box.
    for (const Row& row : rows) {
        KwPlat::ClearMessageBoxes();
        const int result = row.show();
        auto boxes = KwPlat::GetMessageBoxes();
        // Fatal, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes[0].caption, row.caption) << row.name;
        EXPECT_EQ(boxes[0].text, row.text) << row.name;
        // The style also settles which answers a box can give: messages 31 and 59, with 65, are
        // answered with Cancel in the next test, and 08, with 68, with Yes or No.
        EXPECT_EQ(boxes[0].style, row.style) << row.name;
        EXPECT_FALSE(boxes[0].withCheck) << row.name;
        EXPECT_NE(result, 0) << row.name;  // the default button was pressed
    }
}

// Each queued answer is used up by the next box. Show hands back the button itself, while the
// confirming methods turn it into a bool: OK or Yes is true, Cancel or No is false.
TEST_F(CstMessageTest, AnswersComeBackAsButtonsOrAcceptance) {
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(CCstMessage_31(&dm_, section_, nullptr).Show(), IDCANCEL);
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    // An empty list of records does not suppress the box: the queued Cancel is consumed and comes
    // back as false.
    EXPECT_FALSE(CCstMessage_59(&dm_, section_, nullptr, "FormName", u"x").ConfirmSettings({}));
    KwPlat::QueueMessageBoxAnswer(IDOK);
    EXPECT_TRUE(CCstMessage_59(&dm_, section_, nullptr, "FormName", u"x").ConfirmSettings({}));
    KwPlat::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(CCstMessage_08(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {}, {}));
    KwPlat::QueueMessageBoxAnswer(IDYES);
    EXPECT_TRUE(CCstMessage_08(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {}, {}));
    // 60 and 61 are notices: true whatever the answer.
    KwPlat::QueueMessageBoxAnswer(IDOK);
    EXPECT_TRUE(CCstMessage_60(&dm_, section_, nullptr, "FormName", u"x").ConfirmSettings({}));
    // Nothing left in the queue proves that every call above really opened a box, the notice
    // included. An answer left over would otherwise go to some later box.
    EXPECT_EQ(KwPlat::PendingMessageBoxAnswers(), 0u);
}

// Unnamed has no display name and Hidden is held back by the macro. A message that cannot name its
// setting gives up before opening a box and answers as if refused, so callers cannot tell this
// from a real No.
TEST_F(CstMessageTest, ConfirmationsAboutASettingThatCannotBeShownShowNothing) {
    std::vector<CstKindRecord> none;
    EXPECT_FALSE(CCstMessage_07(&dm_, section_, nullptr).ConfirmConstraintChange("Unnamed", "X", none));
    EXPECT_FALSE(CCstMessage_07(&dm_, section_, nullptr).ConfirmConstraintChange("Hidden", "On", none));
    EXPECT_FALSE(CCstMessage_08(&dm_, section_, nullptr).AskSelection("Hidden", "On", none, none));
    EXPECT_FALSE(CCstMessage_07_forNullUserID(&dm_, section_, nullptr).ShowFor("Unnamed", "X"));
    EXPECT_FALSE(CCstMessage_42_forNullMailboxNumber(&dm_, section_, nullptr).ShowFor("Unnamed", "X"));
    // ShowDefault returns a button number, and 0 is no button, so it can stand for a box that was
    // not shown.
    EXPECT_EQ(CCstMessage_25(&dm_, section_, nullptr).ShowDefault("Unnamed", "X", none), 0);
    // The share setting cannot be read: no limit to show.
    model_.features["ShareCustomForm"].readable = false;
    // PaperSize is not the share setting, so the limit depends on the share value read from the
    // model. When that read fails, the message refuses without a box.
    EXPECT_FALSE(CCstMessage_100(&dm_, section_, nullptr).ConfirmConstraintChange("PaperSize", "A4", none));
    // Checked once at the end for all the calls above; a single box from any of them would fail
    // here.
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

// Runs the same lookup through the base message and through the one with a check box, since the
// name shown for wmName depends on the message: "Watermark Name" in the first, "Watermark" in the
// second.
TEST_F(CstMessageTest, SettingDisplayTexts) {
    CCstMessage plain(&dm_, section_, nullptr);
    CCstMessage_08_WithCheck watermark(&dm_, section_, nullptr);
    // The cases hold plain pointers to the two messages above, which live until the end of the
    // test.
    struct Case {
        CCstMessage* message;
        const char* feature;
        const char* value;
        bool shown;
        std::u16string name, valueText;
    };
    // An empty value has a wording of its own: "(none)" for the watermark name, "Do Not Print" for
    // the position. For a watermark name that is not empty the value passed in is ignored, so
    // Anything still shows Confidential. The font name arrives as UTF-8, where the bytes C3 A9
    // become the single character U+00E9.
    const Case cases[] = {
        {&plain, "Staple", "DualLeft", true, u"Staple", u"Dual Left"},
        {&plain, "Duplex", "LongEdge", true, u"2-Sided", u"Long Edge"},  // default variant, no marks
        {&plain, "JobName", "Any", true, u"Job Name", u"Any"},                  // cut before "%s"
        {&plain, "Hidden", "On", false, u"", u""},                              // listed by the macro
        {&plain, "Unnamed", "On", false, u"", u""},
        {&plain, "wmName", "", true, u"Watermark Name", u"(none)"},
        {&plain, "wmName", "Anything", true, u"Watermark Name", u"Confidential"},  // the current value
        {&watermark, "wmName", "", true, u"Watermark", u"(none)"},
        {&plain, "HFUserIDPosition", "", true, u"User ID Position", u"Do Not Print"},
        {&plain, "HFUserIDPosition", "TopLeft", true, u"User ID Position", u"Top Left"},
        {&plain, "HFFont", "Gothic \xC3\xA9", true, u"Header Font", u"Gothic \u00E9"},
    };
    for (const Case& c : cases) {
        // The list starts with one entry to show that the method appends. Success adds exactly two
        // entries, the name and then the value; failure adds none, so a caller can go on with the
        // same list.
        std::vector<std::u16string> out = {u"kept"};
        EXPECT_EQ(c.message->GetSettingDisplayText(c.feature, c.value, out), c.shown) << c.feature;
        if (c.shown) {
            EXPECT_EQ(out, (std::vector<std::u16string>{u"kept", c.name, c.valueText})) << c.feature;
        } else {
            EXPECT_EQ(out, std::vector<std::u16string>{u"kept"}) << c.feature;
        }
    }
    // Without the macro every named setting is shown.
    dm_.macroEvaluates = false;
    std::vector<std::u16string> out;
    // Hidden was refused in the table above. Here the macro cannot be evaluated, and a failed
    // evaluation hides nothing.
    EXPECT_TRUE(plain.GetSettingDisplayText("Hidden", "On", out));
}

// A setting without option names (a number such as the copy count) is shown with its value.
TEST_F(CstMessageTest, ANumberSettingIsShownWithItsValue) {
    // Copies gets a feature name but no option names, so its value is shown as it stands. JobType
    // gets both, which gives the list line a translated value to compare with.
    dm_.featureNames["Copies"] = u"Copies";
    dm_.featureNames["JobType"] = u"Job Type";
    dm_.optionNames["JobType"] = {{"SamplePrint", u"Sample Print"}};
    std::vector<std::u16string> out;
    EXPECT_TRUE(CCstMessage(&dm_, section_, nullptr).GetSettingDisplayText("Copies", "1", out));
    EXPECT_EQ(out, (std::vector<std::u16string>{u"Copies", u"1"}));
    KwPlat::ClearMessageBoxes();
    // The return value is left aside, since only the text matters here. The number goes through
    // the same lookup as a named option and lands in the sentence as "set to 1".
    CCstMessage_07(&dm_, section_, nullptr).ConfirmConstraintChange("Copies", "1", {{"JobType", "SamplePrint", 6}});
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Copies cannot be set to 1 with the following settings:\n    Job Type: Sample Print\n");
}

// The limits come back as texts, ready to be put into a message. Both start with values that no
// limit could have, so a result that was not written would show.
TEST_F(CstMessageTest, LengthLimits) {
    CCstMessage m(&dm_, section_, nullptr);
    std::u16string min = u"x", max = u"untouched";
    EXPECT_TRUE(m.GetLengthLimits("FormName", min, max));
    EXPECT_EQ(min, u"1");
    EXPECT_EQ(max, u"32");
    EXPECT_TRUE(m.GetLengthLimits("FormFolder", min, max));
    EXPECT_EQ(min, u"0");
    EXPECT_EQ(max, u"255");
    // Reset so that the failing call can be seen to leave it alone. min keeps the 0 it got from
    // FormFolder.
    max = u"untouched";
    EXPECT_FALSE(m.GetLengthLimits("ShareCustomForm", min, max));
    EXPECT_EQ(min, u"0");
    EXPECT_EQ(max, u"untouched");
}

// A fault in one text must not cost the user the whole box. Each line below adds one kind of
// fault, and the box has to keep whatever can still be shown.
TEST_F(CstMessageTest, BoxesWithMissingOrBrokenTextsStillShow) {
    CMessage box(&dm_, section_, nullptr, 48);
    box.LoadCaption(65530);                          // no library has it
    box.AddTextById(65531, {u"lost"});               // nor this one
    box.AddTextById(4106, {u"Only one"});            // names two inserts, gets one
    box.AddText(u"broken %1!s", {u"x"});              // a broken insert mark
    box.AddText(u"kept %1 as is", {});               // no inserts: not formatted
    box.AddText(u"%1 and %2", {u"a", u"b", u"c"});   // more inserts than named
    // The box still opens with an empty caption and answers OK by default.
    EXPECT_EQ(box.Show(), IDOK);
    const auto shown = OnlyBox();
    EXPECT_EQ(shown.caption, u"");
    // The pieces are joined without any separator; the one line break comes from text 4106 itself.
    // The text that was not found adds nothing, its insert included. The missing second insert is
    // left blank, the broken mark stays as written, and the third insert of the last text is
    // dropped.
    EXPECT_EQ(shown.text, u"    Only one: \nbroken %1!skept %1 as isa and b");
    EXPECT_EQ(box.GetCaption(), u"");
    // A caption can also be set directly, without any library, and replaces the one that failed to
    // load.
    box.SetCaption(u"Set");
    EXPECT_EQ(box.GetCaption(), u"Set");

    // A message without a data manager shows an empty box rather than failing.
    KwPlat::ClearMessageBoxes();
    // Message 75 normally has a caption and a text of its own. Without a data manager neither can
    // be loaded, but the box must still open and return a button.
    EXPECT_EQ(CCstMessage_75(nullptr, section_, nullptr).Show(), IDOK);
    EXPECT_EQ(OnlyBox().text, u"");
}

// Follows the question through three states on one printer, then repeats it on a second. The steps
// build on each other: the box counts run on without being cleared, and the tick in the second
// step decides the third.
TEST_F(CstMessageTest, SuppressibleQuestionIsRememberedPerPrinter) {
    std::u16string id;
    // The id is fetched first because the check box is expected to be stored under it; without an
    // id the later comparison would mean nothing.
    ASSERT_TRUE(GetOrCreatePrinterId(printer_, &id));
    // Makes a new message for every question, so an answer that is remembered cannot come from the
    // object itself.
    auto ask = [&] {
        return CCstMessage_08_WithCheck(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {},
                                                                              {{"InputSlot", "Auto", 0}});
    };
    // Answered without ticking: asked again next time, warnings stay on.
    KwPlat::QueueMessageBoxAnswer(IDNO, false);
    // The second argument of the queued answer is the state of the check box. No without a tick is
    // an ordinary refusal and changes no setting.
    EXPECT_FALSE(ask());
    std::string warning;
    model_.GetOptionString("WarningDisplaying", warning);
    EXPECT_EQ(warning, "Show");
    // Ticked and answered Yes: the question is turned off for this printer.
    KwPlat::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_TRUE(ask());
    model_.GetOptionString("WarningDisplaying", warning);
    // The tick has a second effect besides silencing the box: the model's own warning setting is
    // switched as well.
    EXPECT_EQ(warning, "NotShow");
    auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].withCheck);
    // The choice is stored under the printer's id, which is what keeps printers apart.
    EXPECT_EQ(boxes[1].checkValueName, id);
    EXPECT_EQ(boxes[1].caption, u"Change Settings");
    // The list of conflicts is empty, yet its heading stays. This variant also ends with an extra
    // line break, which plain message 08 does not have.
    EXPECT_EQ(boxes[1].text, u"Setting Staple to Dual Left conflicts with these settings:\n"
                             u"Change the following settings?\n    Paper Source: Auto Select\n\n");
    // From now on the question answers OK without a box.
    EXPECT_TRUE(ask());
    // The count is still two, so the true above came without a box. No answer was queued for that
    // call either.
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 2u);

    // Another printer has an id of its own: it is still asked.
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Messages 2", "KW-MF4500"));
    dm_.printer = Open(u"KW Messages 2");
    ASSERT_NE(dm_.printer, nullptr);
    KwPlat::QueueMessageBoxAnswer(IDYES);
    EXPECT_TRUE(ask());
    // One more box than before: the choice made for the first printer did not carry over.
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 3u);
}

// The check box needs two things: a warning setting that may be changed, and a printer id to store
// the choice under. Each half of the test takes one of them away, and the question then appears as
// a plain box.
TEST_F(CstMessageTest, SuppressibleQuestionIsPlainWhenLockedOrWithoutPrinterId) {
    // The administrator fixed the warnings on: no check box.
    model_.Lock("WarningDisplaying", "Show");
    // The answer is queued with a tick although the box has no check box, so the test also covers
    // that such a tick has no effect.
    KwPlat::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_TRUE(CCstMessage_08_WithCheck(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {}, {}));
    // No printer, no printer id.
    model_.features["WarningDisplaying"].attributes.clear();
    dm_.printer = nullptr;
    KwPlat::QueueMessageBoxAnswer(IDNO, true);
    // The answer itself still counts in a plain box: Yes gave true above, No gives false here.
    EXPECT_FALSE(CCstMessage_08_WithCheck(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {}, {}));
    auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0].withCheck);
    EXPECT_FALSE(boxes[1].withCheck);
    std::string warning;
    model_.GetOptionString("WarningDisplaying", warning);
    // Both answers carried a tick, yet the setting still reads Show.
    EXPECT_EQ(warning, "Show");
}

// The creator finds a message by the kind of action or by name. The caller owns what it returns,
// hence the unique_ptr. The captions tell which class was made: the first is that of message 07,
// the second that of message 115.
TEST_F(CstMessageTest, StandardCreatorMessagesShowTheirBoxes) {
    CCstMessageCreator creator(&dm_, section_, nullptr);
    std::unique_ptr<CCstMessage> notAllowed(creator.CreateByType(CAK_NOTALLOW, "MSG_Any"));
    // No answer is queued, so the default button is pressed, which counts as acceptance.
    EXPECT_TRUE(notAllowed->ConfirmConstraintChange("Duplex", "LongEdge", {{"Staple", "TopLeft", 6}}));
    std::unique_ptr<CCstMessage> warning(creator.CreateByName("WARNING_115"));
    EXPECT_EQ(warning->Show(), IDOK);
    auto boxes = KwPlat::GetMessageBoxes();
    // Both boxes are recorded in the order shown, so index 0 belongs to the message made by type
    // and index 1 to the one made by name.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Setting Not Allowed");
    EXPECT_EQ(boxes[1].caption, u"Settings Not Changed");
}

}  // namespace
