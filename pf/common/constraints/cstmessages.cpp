// The numbered constraint messages.
#include "constraints/cstmessages.h"

#include <cstdlib>
#include <memory>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "base/winversion.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// Builds and shows the boxes of the numbered messages. A typical method gathers its inserts first
// (display names, length limits, numbers), makes a box with MakeBox, loads the caption and adds
// the text lines in the order they are to be read, then shows it. Lists of settings go through
// AddSettingLines with string 4106, which takes a name and a value as its inserts. Methods that
// ask return whether the button accepts, those that merely inform return true or the button, and
// several refuse without a box when the setting has no display text. Derived messages change the
// wording by overriding GetFeatureDisplayName, which the shared code calls.
std::u16string Decimal(long value) { return Utf8ToWString(std::to_string(value)); }

// The shell records the suppressed boxes of SHMessageBoxCheck under this key of the current user,
// with the name passed to the function as value name. CCstMessage_08_WithCheck reads it back, so
// the path has to stay the shell's own.
constexpr char16_t kDontShowAgainKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// The form limits are description keywords; a text that is no number counts as 0.
std::u16string FormLimit(IDataMgr* dataMgr, const char* keyword) {
    // Stays empty without a data manager, which makes the limit "0".
    std::string text;
    if (dataMgr) {
        dataMgr->GetGlobalAttributeString(keyword, text);
    }
    // Going through a number normalises the text: "050" becomes "50", and "20 forms" becomes "20".
    return Decimal(std::atoi(text.c_str()));
}

}  // namespace

// ---- Plain messages ----

int CCstMessage_31::Show() { return ShowPlain(4061, 4062, kMsgStyleOkCancel); }
// The two numbers are the caption and the text string. With kMsgStyleOkCancel, as here, the
// returned button is a real choice; with kMsgStyleWarning the box has just an OK button and the
// result decides nothing.
int CCstMessage_44::Show() { return ShowPlain(4113, 4114, kMsgStyleOkCancel); }
int CCstMessage_50::Show() { return ShowPlain(4107, 4108, kMsgStyleWarning); }
int CCstMessage_51::Show() { return ShowPlain(4109, 4110, kMsgStyleWarning); }
int CCstMessage_68::Show() { return ShowPlain(4043, 4044, kMsgStyleWarning); }
int CCstMessage_70::Show() { return ShowPlain(4045, 4046, kMsgStyleWarning); }
int CCstMessage_75::Show() { return ShowPlain(4036, 4037, kMsgStyleWarning); }
int CCstMessage_76::Show() { return ShowPlain(4028, 4029, kMsgStyleWarning); }
int CCstMessage_78::Show() { return ShowPlain(4032, 4033, kMsgStyleOkCancel); }
int CCstMessage_79::Show() { return ShowPlain(4034, 4035, kMsgStyleWarning); }
int CCstMessage_80::Show() { return ShowPlain(4073, 4074, kMsgStyleWarning); }
int CCstMessage_81::Show() { return ShowPlain(4071, 4072, kMsgStyleWarning); }
int CCstMessage_87::Show() { return ShowPlain(4047, 4048, kMsgStyleWarning); }
int CCstMessage_104::Show() { return ShowPlain(4119, 4120, kMsgStyleWarning); }
int CCstMessage_106::Show() { return ShowPlain(4144, 4145, kMsgStyleWarning); }
int CCstMessage_107::Show() { return ShowPlain(4150, 4151, kMsgStyleWarning); }
int CCstMessage_108::Show() { return ShowPlain(4152, 4153, kMsgStyleWarning); }
int CCstMessage_109::Show() { return ShowPlain(4154, 4155, kMsgStyleWarning); }
int CCstMessage_110::Show() { return ShowPlain(4156, 4157, kMsgStyleWarning); }
int CCstMessage_111::Show() { return ShowPlain(4148, 4149, kMsgStyleWarning); }
int CCstMessage_112::Show() { return ShowPlain(4166, 4167, kMsgStyleWarning); }
// Created by CCstMessageCreator::CreateByName for "WARNING_113", as 115 below is for
// "WARNING_115".
int CCstMessage_113::Show() { return ShowPlain(4158, 4159, kMsgStyleWarning); }
int CCstMessage_114::Show() { return ShowPlain(4164, 4165, kMsgStyleWarning); }
int CCstMessage_115::Show() { return ShowPlain(4160, 4161, kMsgStyleWarning); }
int CCstMessage_116::Show() { return ShowPlain(4162, 4163, kMsgStyleWarning); }
int CCstMessage_117::Show() { return ShowPlain(4168, 4169, kMsgStyleWarning); }

// Messages 32, 94 and 102 leave both strings to the caller and differ in their buttons alone: OK,
// Yes and No, OK and Cancel.
int CCstMessage_32::ShowFor(UINT caption, UINT text) { return ShowPlain(caption, text, kMsgStyleWarning); }
int CCstMessage_94::ShowFor(UINT caption, UINT text) { return ShowPlain(caption, text, kMsgStyleYesNo); }
int CCstMessage_102::ShowFor(UINT caption, UINT text) { return ShowPlain(caption, text, kMsgStyleOkCancel); }

// ---- Messages about the length of a feature's text ----

int CCstMessage_24::Show() {
    std::u16string name, min, max;
    GetFeatureDisplayName(feature_, name);
    // The result is ignored on purpose of the text: without a "*MaxLength:" the third insert is
    // empty and HalfOf turns it into "0" for the fourth.
    GetLengthLimits(feature_, min, max);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4016);
    // The order of the inserts is fixed by the resource text: %1 name, %2 shortest, %3 longest, %4
    // half of the longest. A maximum of "31" gives "31" and "15".
    box.AddTextById(4017, {name, min, max, HalfOf(max)});
    return box.Show();
}

// Name, shortest and longest length of the feature in one line.
#define KWPF_LIMITS_MESSAGE_SHOW(N, CAPTION, TEXT)           \
    int CCstMessage_##N::Show() {                            \
        std::u16string name, min, max;                       \
        GetFeatureDisplayName(feature_, name);               \
        GetLengthLimits(feature_, min, max);                 \
        CMessage box = MakeBox(kMsgStyleWarning);            \
        box.LoadCaption(CAPTION);                            \
        box.AddTextById(TEXT, {name, min, max});             \
        return box.Show();                                   \
    }
// Each use defines the Show of one class, 41, 54 and 119, by pasting the number into the class
// name. The name is fetched by a virtual call, so a subclass can alter %1 without a Show of its
// own.
KWPF_LIMITS_MESSAGE_SHOW(41, 4067, 4068)
KWPF_LIMITS_MESSAGE_SHOW(54, 4024, 4025)
KWPF_LIMITS_MESSAGE_SHOW(119, 4172, 4173)
#undef KWPF_LIMITS_MESSAGE_SHOW

void CCstMessage_24_forRetrieveDocName::GetFeatureDisplayName(const std::string& feature, std::u16string& out) {
    // Passes the control's name as the variant key where the base passes an empty one, so the text
    // is chosen for that control.
    out = DisplayNameVariant(feature, controlName_);
}

void CCstMessage_119_forRetrieveDocName::GetFeatureDisplayName(const std::string& feature, std::u16string& out) {
    out = DisplayNameVariant(feature, controlName_);
}

// Takes the title of an input field and cleans it for use inside a sentence. With the limits "1"
// and "999", the title "Copies[1～999]" becomes "Copies"; the limits then appear as %2 and %3
// instead.
int CCstMessage_01::ShowFor(const std::u16string& title, const std::u16string& minText,
                            const std::u16string& maxText) {
    std::u16string shown = title;
    // U+FF5E is the full-width tilde. The range is found only when the title writes it with this
    // character, without spaces, and with the same limit texts; otherwise the title keeps it.
    const std::u16string range = u"[" + minText + u"\uFF5E" + maxText + u"]";
    const size_t at = shown.find(range);
    if (at != std::u16string::npos) {
        shown.erase(at);
    }
    // Searched after the erase, so the position is valid in the shortened text. Just the first
    // line feed becomes a space.
    const size_t lineFeed = shown.find(u'\n');
    if (lineFeed != std::u16string::npos) {
        shown[lineFeed] = u' ';
    }
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4030);
    box.AddTextById(4031, {shown, minText, maxText});
    return box.Show();
}

// The first insert is the caller's text and not the feature's name; feature_ serves for the limits
// alone.
int CCstMessage_05::ShowFor(const std::u16string& text) {
    std::u16string min, max;
    GetLengthLimits(feature_, min, max);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4125);
    box.AddTextById(4126, {text, min, max});
    return box.Show();
}

// Combines the limits of two features: %1 to %3 are the shortest, longest and half longest length
// of "FormFolder", %4 is the longest length of "FormName".
int CCstMessage_48::Show() {
    std::u16string min, max;
    GetLengthLimits("FormFolder", min, max);
    std::u16string formNameMax;
    std::vector<std::string> values;
    // When the attribute cannot be read, formNameMax stays empty and the box is still shown, with
    // nothing in place of %4.
    if (GetDataMgr() && GetDataMgr()->GetFeatureAttributeList("FormName", "*MaxLength:", values) == S_OK &&
        !values.empty()) {
        formNameMax = Utf8ToWString(values.front());
    }
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4069);
    box.AddTextById(4070, {min, max, HalfOf(max), formNameMax});
    return box.Show();
}

// Shows the given number as %2, where the other length messages put the minimum. The minimum is
// fetched because GetLengthLimits delivers both, and is then left out.
int CCstMessage_55::ShowFor(const std::string& feature, int number) {
    std::u16string name, min, max;
    GetFeatureDisplayName(feature, name);
    GetLengthLimits(feature, min, max);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4026);
    box.AddTextById(4027, {name, Decimal(number), max});
    return box.Show();
}

int CCstMessage_96::ShowFor(const std::string& feature) {
    std::u16string name, min, max;
    GetFeatureDisplayName(feature, name);
    GetLengthLimits(feature, min, max);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4095);
    // The maximum is %2 here, not %3 as in the messages that also name the minimum.
    box.AddTextById(4096, {name, max});
    return box.Show();
}

// ---- Messages with a name or a text ----

int CCstMessage_10::ShowFor(UINT caption, UINT text) {
    // The style is a member rather than a constant, so the buttons, and with them the possible
    // results, depend on the object.
    CMessage box = MakeBox(style_);
    box.LoadCaption(caption);
    box.AddTextById(text, {insert_});
    return box.Show();
}

int CCstMessage_29::Show() {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4018);
    box.AddTextById(4019, {name, Decimal(number_)});
    return box.Show();
}

// Unlike message 29 this one can be cancelled, so the caller has to look at the returned button.
int CCstMessage_30::Show() {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleOkCancel);
    box.LoadCaption(4020);
    box.AddTextById(4021, {name, text_});
    return box.Show();
}

int CCstMessage_57::Show() {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4099);
    // The text number does not directly follow the caption number here, so neither can be derived
    // from the other.
    box.AddTextById(4105, {name, text_});
    return box.Show();
}

// Uses the feature's current text as the insert; without a data manager it is empty. The box
// itself is left to ShowFor, which callers with a text of their own can use directly.
int CCstMessage_36::Show() {
    std::u16string current;
    if (GetDataMgr()) {
        GetDataMgr()->GetOptionW(feature_, current);
    }
    return ShowFor(current);
}

int CCstMessage_36::ShowFor(const std::u16string& insert) {
    CMessage box = MakeBox(kMsgStyleOkCancel);
    box.LoadCaption(4022);
    box.AddTextById(4023, {insert});
    return box.Show();
}

int CCstMessage_86::ShowFor(const std::string& feature, const std::u16string& first, const std::u16string& second) {
    std::u16string name;
    GetFeatureDisplayName(feature, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4097);
    box.AddTextById(4098, {name});
    // Reuses the name-and-value line of the setting lists for two texts supplied by the caller, so
    // a change to string 4106 shows here as well.
    box.AddTextById(4106, {first, second});
    return box.Show();
}

int CCstMessage_90::ShowFor(UINT caption, UINT text) {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(caption);
    box.AddTextById(text, {name});
    return box.Show();
}

int CCstMessage_97::ShowFor(UINT caption, UINT text, const std::u16string& insert) {
    CMessage box = MakeBox(kMsgStyleYesNo);
    box.LoadCaption(caption);
    box.AddTextById(text, {insert});
    return box.Show();
}

int CCstMessage_98::ShowFor(const std::u16string& insert) {
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4077);
    box.AddTextById(4078, {insert});
    return box.Show();
}

// ---- Lists of settings ----

bool CCstMessage_07::ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                             const std::vector<CstKindRecord>& triggers) {
    std::vector<std::u16string> setting;
    // A setting that cannot be displayed is refused without a box, as if the user had not
    // accepted.
    if (!GetSettingDisplayText(feature, value, setting)) {
        return false;
    }
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4011);
    box.AddTextById(4012, setting);
    // Keeps the first record of each feature, in the original order: triggers A=1, B=2, A=3 are
    // listed as A=1, B=2. The user thus sees one line for each conflicting feature.
    std::vector<CstKindRecord> firstOfEach;
    for (const CstKindRecord& trigger : triggers) {
        bool seen = false;
        for (const CstKindRecord& kept : firstOfEach) {
            seen = seen || kept.feature == trigger.feature;
        }
        if (!seen) {
            firstOfEach.push_back(trigger);
        }
    }
    AddSettingLines(box, 4106, firstOfEach);
    // The box has only an OK button, so this is true once it was shown and closed; it is false if
    // the box could not be shown.
    return IsMessageAccepted(box.Show());
}

bool CCstMessage_07_forNullUserID::ShowFor(const std::string& feature, const std::string& value) {
    std::vector<std::u16string> setting;
    if (!GetSettingDisplayText(feature, value, setting)) {
        return false;
    }
    std::u16string name;
    GetFeatureDisplayName("SecurePrintUserID", name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4011);
    box.AddTextById(4012, setting);
    // The second line is put together by hand: the name of "SecurePrintUserID" with string 4040 in
    // the place where a list would show the value.
    box.AddTextById(4106, {name, LoadText(4040)});
    return IsMessageAccepted(box.Show());
}

// Same course as CCstMessage_07_forNullUserID, with its own heading strings, "MailboxNumber" as
// the feature and string 4041 in place of its value.
bool CCstMessage_42_forNullMailboxNumber::ShowFor(const std::string& feature, const std::string& value) {
    std::vector<std::u16string> setting;
    if (!GetSettingDisplayText(feature, value, setting)) {
        return false;
    }
    std::u16string name;
    GetFeatureDisplayName("MailboxNumber", name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4038);
    box.AddTextById(4039, setting);
    box.AddTextById(4106, {name, LoadText(4041)});
    return IsMessageAccepted(box.Show());
}

// Does not go through GetSettingDisplayText, so hidden features and missing names do not stop the
// box. The two names are taken in the variants of the controls given as keys.
bool CCstMessage_42_forNullDocName::ShowFor(UINT stringId, const std::string& feature) {
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4038);
    box.AddTextById(4039, {LoadText(stringId), DisplayNameVariant(feature, "CMB_D005_RetrieveDocType")});
    box.AddTextById(4106, {DisplayNameVariant("RetrieveDocName", "EDT_D005_RetrieveDocName"), LoadText(4042)});
    return IsMessageAccepted(box.Show());
}

// Builds the question in four parts: the wanted setting, the settings that conflict with it, the
// middle text 4015, and the settings that would be changed. The user's answer covers the whole
// change.
bool CCstMessage_08::AskSelection(const std::string& feature, const std::string& value,
                                  const std::vector<CstKindRecord>& triggers,
                                  const std::vector<CstKindRecord>& solutions) {
    CMessage box = MakeBox(style_);
    box.LoadCaption(4013);
    std::vector<std::u16string> setting;
    if (!GetSettingDisplayText(feature, value, setting)) {
        return false;
    }
    box.AddTextById(4014, setting);
    std::vector<CstKindRecord> others;
    // The wanted feature already stands in the heading, so its own records are left out of both
    // lists, whatever their value.
    for (const CstKindRecord& trigger : triggers) {
        if (trigger.feature != feature) {
            others.push_back(trigger);
        }
    }
    AddSettingLines(box, 4106, others);
    box.AddTextById(4015, {});
    // The vector is shared by both lists; without clearing it, the triggers would appear again
    // among the solutions.
    others.clear();
    for (const CstKindRecord& solution : solutions) {
        if (solution.feature != feature) {
            others.push_back(solution);
        }
    }
    AddSettingLines(box, 4106, others);
    if (!IsWindowsVistaOrLater()) {
        box.AddText(u"\n\n", {});
    }
    // Showing is a separate step so that CCstMessage_08_WithCheck can use its own box with the
    // same text.
    return IsMessageAccepted(ShowMessage(box));
}

int CCstMessage_08::ShowMessage(CMessage& box) { return box.Show(); }

// Swaps the name alone. The value of "wmName" is still looked up under "wmName", so a line reads
// as the name of "Watermark" followed by the watermark's text.
void CCstMessage_08_WithCheck::GetFeatureDisplayName(const std::string& feature, std::u16string& out) {
    CCstMessage_08::GetFeatureDisplayName(feature == "wmName" ? std::string("Watermark") : feature, out);
}

// The question can be turned off for good: a ticked check box is remembered per printer by the
// shell, and the setting "WarningDisplaying" follows it so that the actions stop asking.
int CCstMessage_08_WithCheck::ShowMessage(CMessage& box) {
    IDataMgr* dataMgr = GetDataMgr();
    std::u16string printerId;
    // The id serves as the name under which the shell remembers the choice. Without one the answer
    // could not be tied to a printer, so the box appears without a check box.
    if (!dataMgr || !GetOrCreatePrinterId(dataMgr->GetPrinterHandle(), &printerId) || printerId.empty()) {
        return box.Show();
    }
    if (dataMgr->GetDeviceModelMgr()) {
        CCustomizeInfo customize(dataMgr->GetDeviceModelMgr());
        // When the customization locks the setting to "Show", no check box is offered, so the user
        // cannot turn off a question that has to appear.
        if (customize.IsLockedTo("WarningDisplaying", "Show")) {
            return box.Show();
        }
    }
    // IDOK stands for a suppressed box. With the Yes and No buttons that CreateByType asks for, a
    // pressed button gives IDYES or IDNO, so the two cases stay distinct, and IsMessageAccepted
    // takes IDOK as agreement.
    const int result = box.ShowWithCheck(IDOK, printerId);
    if (result != IDOK) {
        CCurrentUserRegAccess remembered(kDontShowAgainKey);
        std::u16string stored;
        // A value under the printer's id exists once the check box was ticked, so finding it after
        // the box has closed is the sign to switch the setting to "NotShow".
        if (remembered.ReadString(printerId, stored)) {
            dataMgr->SetOptionString("WarningDisplaying", "NotShow");
        }
    }
    return result;
}

// Takes the same arguments as CCstMessage_08::AskSelection but uses neither the value nor the
// triggers: the box lists just the records of other features under a fixed text.
bool CCstMessage_118::AskSelection(const std::string& feature, const std::string&, const std::vector<CstKindRecord>&,
                                   const std::vector<CstKindRecord>& records) {
    CMessage box = MakeBox(style_);
    box.LoadCaption(4170);
    box.AddTextById(4171, {});
    std::vector<CstKindRecord> others;
    for (const CstKindRecord& record : records) {
        if (record.feature != feature) {
            others.push_back(record);
        }
    }
    AddSettingLines(box, 4106, others);
    if (!IsWindowsVistaOrLater()) {
        box.AddText(u"\n\n", {});
    }
    return IsMessageAccepted(ShowMessage(box));
}

int CCstMessage_16::Show() { return ShowFor(4127, 4128, pairs_); }

// Informs about changes that follow from a setting and asks nothing, so it returns true whatever
// happens to the box.
bool CCstMessage_16::ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                             const std::vector<CstKindRecord>& solutions) {
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4127);
    box.AddTextById(4128, {});
    std::vector<CstKindRecord> others;
    for (const CstKindRecord& solution : solutions) {
        // Drops a record only if both feature and value match the setting. For A=1 the solutions
        // A=1, A=2, B=3 are listed as A=2, B=3, whereas message 08 would drop both records of A.
        if (solution.feature != feature || solution.value != value) {
            others.push_back(solution);
        }
    }
    AddSettingLines(box, 4106, others);
    box.Show();
    return true;
}

void CCstMessage_16::GetFeatureDisplayName(const std::string& feature, std::u16string& out) {
    CCstMessage::GetFeatureDisplayName(feature == "wmName" ? std::string("Watermark") : feature, out);
}

// Lists the pairs as given, without the filter of ConfirmConstraintChange. Messages 34 and 35 use
// it with their own strings.
int CCstMessage_16::ShowFor(UINT caption, UINT text, const std::vector<CstKindRecord>& pairs) {
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(caption);
    box.AddTextById(text, {});
    AddSettingLines(box, 4106, pairs);
    return box.Show();
}

int CCstMessage_25::ShowFor(UINT caption, UINT text, const std::string& feature, const std::string& value,
                            const std::vector<CstKindRecord>& pairs) {
    std::vector<std::u16string> setting;
    if (!GetSettingDisplayText(feature, value, setting)) {
        // No box was shown; 0 matches none of the button ids, so a caller can tell this from an
        // answer.
        return 0;
    }
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(caption);
    box.AddTextById(text, setting);
    AddSettingLines(box, 4106, pairs);
    return box.Show();
}

int CCstMessage_25::ShowDefault(const std::string& feature, const std::string& value,
                                const std::vector<CstKindRecord>& pairs) {
    return ShowFor(4129, 4132, feature, value, pairs);
}

int CCstMessage_26::ShowFor(const std::string& feature, const std::string& value,
                            const std::vector<CstKindRecord>& pairs) {
    // The work is done by a temporary CCstMessage_25, so the display names come from that object's
    // methods, and an override of GetFeatureDisplayName in this class would have no effect on the
    // box.
    std::unique_ptr<CCstMessage_25> message(new CCstMessage_25(ownDataMgr_, ownSection_, ownParent_));
    return message->ShowFor(4133, 4134, feature, value, pairs);
}

int CCstMessage_34::ShowFor(const std::vector<CstKindRecord>& pairs) {
    // Borrowing message 16 also brings its display names: "wmName" is listed under the name of
    // "Watermark".
    CCstMessage_16 message(ownDataMgr_, ownSection_, ownParent_);
    return message.ShowFor(4135, 4136, pairs);
}

int CCstMessage_35::ShowFor(const std::vector<CstKindRecord>& pairs) {
    CCstMessage_16 message(ownDataMgr_, ownSection_, ownParent_);
    return message.ShowFor(4137, 4138, pairs);
}

// The saved-setting confirmations: the feature's name and the setting's name, then the list.
bool CCstMessage_59::ConfirmSettings(const std::vector<CstKindRecord>& records) {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleOkCancel);
    box.LoadCaption(4139);
    box.AddTextById(4140, {name, text_});
    AddSettingLines(box, 4106, records);
    // Comes after the list and names the saved setting again, so the closing text stands next to
    // the buttons it refers to.
    box.AddTextById(4141, {text_});
    return IsMessageAccepted(box.Show());
}

// Same layout as message 59 but without a choice and without a closing line: the box has just OK,
// and the result is true however it is closed.
bool CCstMessage_60::ConfirmSettings(const std::vector<CstKindRecord>& records) {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4142);
    box.AddTextById(4143, {name, text_});
    AddSettingLines(box, 4106, records);
    box.Show();
    return true;
}

// Differs from message 60 in its caption and text strings only.
bool CCstMessage_61::ConfirmSettings(const std::vector<CstKindRecord>& records) {
    std::u16string name;
    GetFeatureDisplayName(feature_, name);
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4146);
    box.AddTextById(4147, {name, text_});
    AddSettingLines(box, 4106, records);
    box.Show();
    return true;
}

// ---- Custom-form limits ----

bool CCstMessage_99::ConfirmConstraintChange(const std::string&, const std::string&,
                                             const std::vector<CstKindRecord>&) {
    CMessage box = MakeBox(kMsgStyleOkCancel);
    box.LoadCaption(4079);
    // The limit is read at the time of showing; a missing keyword appears as "0".
    box.AddTextById(4080, {FormLimit(GetDataMgr(), "*MaxCommonForm:")});
    return IsMessageAccepted(box.Show());
}

bool CCstMessage_100::ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                              const std::vector<CstKindRecord>&) {
    std::string sharing;
    // When sharing itself is being changed, the new value counts, since the stored option may
    // still be the old one. For another feature the stored option decides, and if it cannot be
    // read the change is refused without a box.
    if (feature == "ShareCustomForm") {
        sharing = value;
    } else if (!GetDataMgr() || GetDataMgr()->GetOptionString("ShareCustomForm", sharing) != S_OK) {
        return false;
    }
    // Anything but "Off" counts as shared: "On" shows the limit of "*MaxCommonForm:", "Off" that
    // of "*MaxLocalForm:".
    const char* keyword = sharing != "Off" ? "*MaxCommonForm:" : "*MaxLocalForm:";
    CMessage box = MakeBox(kMsgStyleWarning);
    box.LoadCaption(4081);
    box.AddTextById(4082, {FormLimit(GetDataMgr(), keyword)});
    box.Show();
    return true;
}

}  // namespace Kwpf
