// The sample printer's texts as the user meets them: every numbered message the driver can show
// finds its caption and text in the sample's libraries, with one insert mark for each text the
// message puts in, and names the settings it speaks of; every option that the sheets of the
// sample show has a display name.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "datamgrfixture.h"
#include "model/defaultfolder.h"
#include "specialpages/spelements.h"
#include "watermarktab/ctlformreg.h"

using namespace Kwpf;

namespace {

class SampleTexts : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(dm_.GetResourceSection("String", section_));
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        DataMgrFixture::TearDown();
    }

    // The numbers of the insert marks (%1, %2, ...) a text names.
    static std::set<int> InsertMarks(const std::u16string& text) {
        std::set<int> marks;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'%') continue;
            if (text[i + 1] == u'%') {
                ++i;
                continue;
            }
            int number = 0;
            size_t j = i + 1;
            while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') number = number * 10 + (text[j++] - u'0');
            if (j > i + 1) marks.insert(number);
        }
        return marks;
    }

    std::u16string section_;
};

TEST_F(SampleTexts, EveryMessageTheDriverCanShowHasItsCaptionTextAndInserts) {
    IDataMgr* dm = &dm_;
    HWND w = nullptr;
    const std::u16string& s = section_;
    const std::u16string file = u"profile.icc";
    const std::vector<CstKindRecord> pairs = {{"Duplex", "DuplexLongEdge", 0}, {"OutputColor", "Gray", 0}};
    auto asInt = [](bool b) { return b ? 1 : 0; };
    struct Row {
        const char* name;
        UINT caption;
        UINT text;
        int inserts;  // the texts the message puts into its text string
        std::function<int()> show;
    };
    // Each message as its callers raise it, with the settings they name.
    const std::vector<Row> rows = {
        {"01", 4030, 4031, 3, [&] { return CCstMessage_01(dm, s, w).ShowFor(u"Copies", u"1", u"999"); }},
        {"05", 4125, 4126, 3, [&] { return CCstMessage_05(dm, s, w, "RetrieveDocName").ShowFor(u"Document Name"); }},
        {"07", 4011, 4012, 2,
         [&] { return asInt(CCstMessage_07(dm, s, w).ConfirmConstraintChange("Duplex", "DuplexLongEdge", pairs)); }},
        {"07_forNullUserID", 4011, 4012, 2,
         [&] { return asInt(CCstMessage_07_forNullUserID(dm, s, w).ShowFor("JobType", "SecurePrint")); }},
        {"08", 4013, 4014, 2,
         [&] { return asInt(CCstMessage_08(dm, s, w).AskSelection("Duplex", "DuplexLongEdge", pairs, pairs)); }},
        {"10 profile not opened", 4087, 4088, 1, [&] { return CCstMessage_10(dm, s, w, file).ShowFor(4087, 4088); }},
        {"10 profile path", 4091, 4092, 1, [&] { return CCstMessage_10(dm, s, w, file).ShowFor(4091, 4092); }},
        {"10 file not usable", 4093, 4094, 1, [&] { return CCstMessage_10(dm, s, w, file).ShowFor(4093, 4094); }},
        {"10 saved setting not saved", 48010, 48011, 1,
         [&] { return CCstMessage_10(dm, s, w, file).ShowFor(48010, 48011); }},
        {"10 saved settings not committed", 48010, 48012, 0,
         [&] { return CCstMessage_10(dm, s, w, file).ShowFor(48010, 48012); }},
        {"10 export failed", 48010, 61500, 1, [&] { return CCstMessage_10(dm, s, w, file).ShowFor(48010, 61500); }},
        {"16", 4127, 4128, 0,
         [&] { return CCstMessage_16(dm, s, w).ShowFor(4127, 4128, {{"JobType", "NormalPrint", 0}}); }},
        {"24", 4016, 4017, 4, [&] { return CCstMessage_24(dm, s, w, "SecurePrintUserID").Show(); }},
        {"24_forRetrieveDocName", 4016, 4017, 4,
         [&] { return CCstMessage_24_forRetrieveDocName(dm, s, w, "RetrieveDocName", "EDT_D005_RetrieveDocName").Show(); }},
        {"25", 4129, 4132, 2,
         [&] { return CCstMessage_25(dm, s, w).ShowFor(4129, 4132, "PaperSize", "A4", pairs); }},
        {"26", 4133, 4134, 2,
         [&] { return CCstMessage_26(dm, s, w, dm, s, w).ShowFor("PaperSize", "A4", pairs); }},
        {"29", 4018, 4019, 2, [&] { return CCstMessage_29(dm, s, w, "Watermark", 3).Show(); }},
        {"30", 4020, 4021, 2, [&] { return CCstMessage_30(dm, s, w, "Watermark", u"Draft").Show(); }},
        {"31", 4061, 4062, 0, [&] { return CCstMessage_31(dm, s, w).Show(); }},
        {"32 stored again", 4063, 4064, 0, [&] { return CCstMessage_32(dm, s, w).ShowFor(4063, 4064); }},
        {"32 list full", 4065, 4066, 0, [&] { return CCstMessage_32(dm, s, w).ShowFor(4065, 4066); }},
        {"34", 4135, 4136, 0, [&] { return CCstMessage_34(dm, s, w, dm, s, w).ShowFor(pairs); }},
        {"35", 4137, 4138, 0, [&] { return CCstMessage_35(dm, s, w, dm, s, w).ShowFor(pairs); }},
        {"36", 4022, 4023, 1, [&] { return CCstMessage_36(dm, s, w, "wmName").ShowFor(u"Draft"); }},
        {"41", 4067, 4068, 3, [&] { return CCstMessage_41(dm, s, w, "FormName").Show(); }},
        {"42_forNullMailboxNumber", 4038, 4039, 2,
         [&] { return asInt(CCstMessage_42_forNullMailboxNumber(dm, s, w).ShowFor("JobType", "SaveToMailBox")); }},
        {"42_forNullDocName", 4038, 4039, 2,
         [&] { return asInt(CCstMessage_42_forNullDocName(dm, s, w).ShowFor(12300, "RetrieveDocType")); }},
        {"44", 4113, 4114, 0, [&] { return CCstMessage_44(dm, s, w).Show(); }},
        {"48", 4069, 4070, 4, [&] { return CCstMessage_48(dm, s, w).Show(); }},
        {"50", 4107, 4108, 0, [&] { return CCstMessage_50(dm, s, w).Show(); }},
        {"51", 4109, 4110, 0, [&] { return CCstMessage_51(dm, s, w).Show(); }},
        {"54", 4024, 4025, 3, [&] { return CCstMessage_54(dm, s, w, "MailboxPassword").Show(); }},
        {"55 passcode", 4026, 4027, 3, [&] { return CCstMessage_55(dm, s, w).ShowFor("SecurePrintPasscode", 4); }},
        {"55 billing password", 4026, 4027, 3,
         [&] { return CCstMessage_55(dm, s, w).ShowFor("BillingIDPassword_User", 4); }},
        {"57", 4099, 4105, 2, [&] { return CCstMessage_57(dm, s, w, "Favorites", u"Standard").Show(); }},
        {"59", 4139, 4140, 2,
         [&] { return asInt(CCstMessage_59(dm, s, w, "SettingNameSelect", u"Office").ConfirmSettings(pairs)); }},
        {"60", 4142, 4143, 2,
         [&] { return asInt(CCstMessage_60(dm, s, w, "SettingNameSelect", u"Standard").ConfirmSettings(pairs)); }},
        {"61", 4146, 4147, 2,
         [&] { return asInt(CCstMessage_61(dm, s, w, "Favorites", u"Office").ConfirmSettings(pairs)); }},
        {"68", 4043, 4044, 0, [&] { return CCstMessage_68(dm, s, w).Show(); }},
        {"70", 4045, 4046, 0, [&] { return CCstMessage_70(dm, s, w).Show(); }},
        {"75", 4036, 4037, 0, [&] { return CCstMessage_75(dm, s, w).Show(); }},
        {"76", 4028, 4029, 0, [&] { return CCstMessage_76(dm, s, w).Show(); }},
        {"78", 4032, 4033, 0, [&] { return CCstMessage_78(dm, s, w).Show(); }},
        {"79", 4034, 4035, 0, [&] { return CCstMessage_79(dm, s, w).Show(); }},
        {"80", 4073, 4074, 0, [&] { return CCstMessage_80(dm, s, w).Show(); }},
        {"81", 4071, 4072, 0, [&] { return CCstMessage_81(dm, s, w).Show(); }},
        {"86", 4097, 4098, 1,
         [&] { return CCstMessage_86(dm, s, w).ShowFor("CustomFormWidth", u"500.0", u"431.8"); }},
        {"87", 4047, 4048, 0, [&] { return CCstMessage_87(dm, s, w).Show(); }},
        {"90 inserts limit", 4049, 4050, 1,
         [&] { return CCstMessage_90(dm, s, w, "InsertPages").ShowFor(4049, 4050); }},
        {"90 exceptions limit", 4049, 4050, 1,
         [&] { return CCstMessage_90(dm, s, w, "ExceptionPages").ShowFor(4049, 4050); }},
        {"90 page list", 4051, 4052, 1, [&] { return CCstMessage_90(dm, s, w, "InsertPages").ShowFor(4051, 4052); }},
        {"90 page range", 4053, 4054, 1,
         [&] { return CCstMessage_90(dm, s, w, "ExceptionPages").ShowFor(4053, 4054); }},
        {"90 open ranges", 4055, 4056, 1,
         [&] { return CCstMessage_90(dm, s, w, "ExceptionPages").ShowFor(4055, 4056); }},
        {"94 delete", 4057, 4058, 0, [&] { return CCstMessage_94(dm, s, w).ShowFor(4057, 4058); }},
        {"94 delete all", 4059, 4060, 0, [&] { return CCstMessage_94(dm, s, w).ShowFor(4059, 4060); }},
        {"96 watermark", 4095, 4096, 2, [&] { return CCstMessage_96(dm, s, w).ShowFor("wmName"); }},
        {"96 form", 4095, 4096, 2, [&] { return CCstMessage_96(dm, s, w).ShowFor("CustomFormName"); }},
        {"97 replace", 4075, 4076, 1, [&] { return CCstMessage_97(dm, s, w).ShowFor(4075, 4076, u"Card"); }},
        {"97 delete", 4083, 4084, 1, [&] { return CCstMessage_97(dm, s, w).ShowFor(4083, 4084, u"Card"); }},
        {"98", 4077, 4078, 1, [&] { return CCstMessage_98(dm, s, w).ShowFor(u"Card"); }},
        {"99", 4079, 4080, 1, [&] { return asInt(CCstMessage_99(dm, s, w).ConfirmConstraintChange("", "", {})); }},
        {"100", 4081, 4082, 1,
         [&] { return asInt(CCstMessage_100(dm, s, w).ConfirmConstraintChange("ShareCustomForm", "Off", {})); }},
        {"102", 4085, 4086, 0, [&] { return CCstMessage_102(dm, s, w).ShowFor(4085, 4086); }},
        {"104", 4119, 4120, 0, [&] { return CCstMessage_104(dm, s, w).Show(); }},
        {"106", 4144, 4145, 0, [&] { return CCstMessage_106(dm, s, w).Show(); }},
        {"107", 4150, 4151, 0, [&] { return CCstMessage_107(dm, s, w).Show(); }},
        {"108", 4152, 4153, 0, [&] { return CCstMessage_108(dm, s, w).Show(); }},
        {"109", 4154, 4155, 0, [&] { return CCstMessage_109(dm, s, w).Show(); }},
        {"110", 4156, 4157, 0, [&] { return CCstMessage_110(dm, s, w).Show(); }},
        {"111", 4148, 4149, 0, [&] { return CCstMessage_111(dm, s, w).Show(); }},
        {"112", 4166, 4167, 0, [&] { return CCstMessage_112(dm, s, w).Show(); }},
        {"113", 4158, 4159, 0, [&] { return CCstMessage_113(dm, s, w).Show(); }},
        {"114", 4164, 4165, 0, [&] { return CCstMessage_114(dm, s, w).Show(); }},
        {"115", 4160, 4161, 0, [&] { return CCstMessage_115(dm, s, w).Show(); }},
        {"116", 4162, 4163, 0, [&] { return CCstMessage_116(dm, s, w).Show(); }},
        {"117", 4168, 4169, 0, [&] { return CCstMessage_117(dm, s, w).Show(); }},
        {"118", 4170, 4171, 0,
         [&] { return asInt(CCstMessage_118(dm, s, w).AskSelection("Duplex", "None", {}, pairs)); }},
        {"119", 4172, 4173, 3, [&] { return CCstMessage_119(dm, s, w, "SecurePrintUserID").Show(); }},
        {"form registered", 23084, 23085, 1, [&] { return CCstMessage_Completed(dm, s, w).Show(u"invoice.frm"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string caption, text;
        EXPECT_TRUE(dm_.LoadStringFromDlls(section_, row.caption, caption) && !caption.empty()) << row.caption;
        EXPECT_TRUE(dm_.LoadStringFromDlls(section_, row.text, text) && !text.empty()) << row.text;
        std::set<int> wanted;
        for (int i = 1; i <= row.inserts; ++i) wanted.insert(i);
        EXPECT_EQ(InsertMarks(text), wanted) << Kwpf::WStringToUtf8(text);

        KwPlat::ClearMessageBoxes();
        row.show();
        const auto boxes = KwPlat::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, caption);
        // Every setting the message speaks of is shown by its name.
        const std::string shown = Kwpf::WStringToUtf8(boxes[0].text);
        EXPECT_EQ(shown.find("unknown"), std::string::npos) << shown;
        EXPECT_FALSE(shown.empty());
    }
}

// Controls that show something else than the names of their setting's options: check boxes and
// buttons show their own title, edit, spin and static boxes a value or a text of their own,
// radio buttons their template's texts and the margins list the paper size of each entry.
bool ShowsOptionNames(const std::string& control) {
    for (const char* prefix : {"CHK_", "BTN_", "EDT_", "SPN_", "TXT_", "RBN_"}) {
        if (control.rfind(prefix, 0) == 0) return false;
    }
    return control != "LST_D071_MarginsEntryList";
}

// The tabs of both sheets and the dialogs, trees and menus they open (through their children or
// through the settings that open a dialog, such as the Advanced tab's entry of the header and
// footer), with every control in them: each option of a setting that a control lists is shown by
// a display name of its own.
TEST_F(SampleTexts, EveryOptionTheSheetsShowHasADisplayName) {
    std::vector<std::string> unnamed;
    std::set<std::string> seen, checked;
    for (const char* root : {"DOCPROP", "DEVPROP"}) {
        std::list<std::string> work;
        ASSERT_TRUE(layout_.EnumTopLevels(root, work)) << root;
        auto reach = [&](const std::string& name) {
            if (seen.insert(name).second) work.push_back(name);
        };
        // A dialog that a setting or one of its options opens: "*Action:" gives the kind and the
        // dialog's name.
        auto reachOpened = [&](const std::vector<std::string>& action) {
            if (action.size() >= 2 && action[1].rfind("DLG_", 0) == 0) reach(action[1]);
        };
        // The list grows at its end while it is walked.
        for (auto it = work.begin(); it != work.end(); ++it) {
            std::list<std::string> children;
            layout_.EnumLayout(*it, children, true);
            for (const std::string& child : children) reach(child);
            std::vector<std::string> features;
            if (!layout_.GetFeatures(*it, features)) continue;
            for (const std::string& feature : features) {
                std::vector<std::string> action;
                if (dm_.GetFeatureAttributeList(feature, "*Action:", action) == S_OK) reachOpened(action);
            }
            if (!ShowsOptionNames(*it)) continue;
            for (const std::string& feature : features) {
                if (!checked.insert(feature).second) continue;
                std::vector<std::string> options;
                if (dm_.EnumOptions(feature, options, 0) != S_OK) continue;
                for (const std::string& option : options) {
                    std::vector<std::string> action;
                    if (dm_.GetOptionAttributeList(feature, option, "*Action:", action) == S_OK) reachOpened(action);
                    // The user watermarks' slots and those of the saved settings after the
                    // new-name entry are shown by the names stored in them.
                    if (feature == "Watermark" && option.rfind("User", 0) == 0) continue;
                    if (feature == "SettingNameSelect" && option != options.front()) continue;
                    std::u16string name;
                    if (!dm_.GetOptionDisplayNameW(feature, option, name) || name.empty() || name == u"unknown") {
                        unnamed.push_back(*it + ": " + feature + "." + option);
                    }
                }
            }
        }
    }
    EXPECT_GT(checked.size(), 50u);  // the walk reached the sheets' controls
    EXPECT_EQ(seen.count("DLG_D056_HeaderFooter"), 1u);  // and the dialogs the tree's entries open
    std::string list;
    for (const std::string& entry : unnamed) list += entry + "\n";
    EXPECT_TRUE(unnamed.empty()) << list;
}

// The special-pages list names a cover by its position, kind and settings; a colour the user
// defined on the printer is marked as such.
TEST_F(SampleTexts, TheSpecialPagesListNamesACoverInTheSamplesWords) {
    const CSP_CoverElement front("FrontOnly", "A4", "Custom3", "Plain", "Blank", "Off", "Millimeter", 0, 0,
                                 SP_KIND_FRONT_COVER, SP_SELECT_NONE);
    EXPECT_EQ(front.GetPositionText(&dm_), u"Front");
    EXPECT_EQ(front.GetKindText(&dm_), u"Cover");
    EXPECT_EQ(front.GetSettingsText(&dm_), u"Blank; A4, Custom: Custom Colour 3, Plain");
}

// The strings the driver reads for its defaults, folders and forms: the character set (a number
// a font record can hold) and face (one that fits the record) of the font a watermark gets when it
// has none, as the watermark font's default record holds them; the folders below the common
// documents folder for form files, exported saved settings and the fax phone book, each a name a
// folder can have; the separator between a tree item's value and its extra box; the twenty names
// of the printer forms that are the driver's own, each a form name of its own.
TEST_F(SampleTexts, TheStringsOfTheDefaultsFoldersAndFormsAreThere) {
    auto load = [&](UINT id) {
        std::u16string text;
        EXPECT_TRUE(dm_.LoadString(id, text) && !text.empty()) << id;
        return text;
    };
    const std::string charSet = Kwpf::WStringToUtf8(load(21090));
    ASSERT_FALSE(charSet.empty());
    EXPECT_EQ(charSet.find_first_not_of("0123456789"), std::string::npos) << charSet;
    EXPECT_LE(std::strtoul(charSet.c_str(), nullptr, 10), 255u);
    const std::u16string face = load(50109);
    EXPECT_LT(face.size(), size_t(LF_FACESIZE));
    DWORD type = 0, length = 0;
    const BYTE* value = nullptr;
    ASSERT_EQ(manager_.GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &value, &length), S_OK);
    ASSERT_EQ(length, sizeof(LOGFONTW));
    LOGFONTW font;
    std::memcpy(&font, value, sizeof(font));
    EXPECT_EQ(font.lfCharSet, std::strtoul(charSet.c_str(), nullptr, 10));
    EXPECT_EQ(std::u16string(font.lfFaceName), face);

    auto isFolderName = [](const std::u16string& name) {
        return !name.empty() && name.find_first_of(u"\\/:*?\"<>|") == std::u16string::npos && name.back() != u' ' &&
               name.back() != u'.';
    };
    const std::u16string driverFolder = load(20836);
    EXPECT_TRUE(isFolderName(driverFolder)) << Kwpf::WStringToUtf8(driverFolder);
    for (UINT folderString : {kFolderStringForms, kFolderStringSavedSettings, kFolderStringPhoneBook}) {
        const std::u16string name = load(folderString);
        EXPECT_TRUE(isFolderName(name)) << folderString << " " << Kwpf::WStringToUtf8(name);
        const std::u16string path = CDefaultFolder(description_, folderString).GetFolderPath();
        const std::u16string end = u"\\" + driverFolder + u"\\" + name;
        EXPECT_TRUE(path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
            << Kwpf::WStringToUtf8(path);
    }

    EXPECT_FALSE(load(64710).empty());

    std::set<std::u16string> reserved;
    for (UINT id = 20110; id <= 20129; ++id) {
        std::u16string name = load(id);
        EXPECT_LT(name.size(), size_t(32)) << id;  // a form name's limit
        // Not a form the spooler has of its own.
        BYTE buffer[512] = {};
        DWORD needed = 0;
        EXPECT_FALSE(GetFormW(printer_, name.data(), 1, buffer, sizeof buffer, &needed)) << id;
        reserved.insert(name);
    }
    EXPECT_EQ(reserved.size(), 20u);
}

}  // namespace
