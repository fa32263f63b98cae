// The paper summary's text for a table of settings (fax, tray kinds, covers, separators, mixed
// sizes, tab stock, names two trays share, brackets, custom sizes), the tray menu's texts and
// the paper-size menu's separator before the custom forms.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctrcreator.h"
#include "controls/dspinfo.h"
#include "controls/trayinfo.h"
#include "papertab/papersummary.h"
#include "tabledatamgr.h"

namespace {

// Checks the paper summary's text, the tray menu's texts and the paper-size menu against a printer
// that exists only as tables. Fill loads one set of settings, options, names and strings into a
// PaperDataMgr, a test then changes a few entries, and the library code under test reads them back
// through the manager's overridden lookups. Since Fill assigns whole tables, changes to those
// tables have to come after it. The expected texts follow from the table values, so an edit in
// Fill can alter the results of several tests at once.
class PaperDataMgr : public KwCtlTest::TableDataMgr {
public:
    std::map<std::string, std::u16string> featureNames;
    std::map<UINT, std::u16string> strings;
    // Fill leaves this table empty, so a test that needs form types sets it itself; until then
    // each "FormType" query fails.
    std::map<std::string, int> formTypes;
    std::map<std::string, std::u16string> baseNames;  // "DisplayNameBase" of paper sizes
    // Backing memory for the last "FormType" answer: callers receive a pointer to it, so the next
    // such query overwrites what an earlier pointer shows.
    int storage = 0;
    std::u16string nameStorage;

    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        auto it = featureNames.find(feature);
        // A feature without an entry reports failure and leaves the caller's text as it was.
        if (it == featureNames.end()) return false;
        name = it->second;
        return true;
    }
    bool LoadString(UINT id, std::u16string& text) override {
        auto it = strings.find(id);
        if (it != strings.end()) {
            text = it->second;
            return true;
        }
        // Ids outside the table go to the base class, so a test lists just the strings whose
        // wording it checks.
        return TableDataMgr::LoadString(id, text);
    }
    // Answers two attributes of paper sizes and fails for everything else. The type code goes with
    // the data's form here: 1 with an int, 2 with a UTF-16 text.
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        if (std::string(feature) != "PaperSize") return E_FAIL;
        if (std::string(attribute) == "FormType") {
            auto it = formTypes.find(option);
            if (it == formTypes.end()) return E_FAIL;
            // The value is copied to a member because the caller gets its address; a local would
            // be gone once the method returns.
            storage = it->second;
            *type = 1;
            *data = reinterpret_cast<const BYTE*>(&storage);
            *size = sizeof(storage);
            return S_OK;
        }
        if (std::string(attribute) == "DisplayNameBase") {
            auto it = baseNames.find(option);
            if (it == baseNames.end()) return E_FAIL;
            // As with the form type, the text must outlive the call. The size handed out is in
            // bytes and counts the terminator: "A4 (LEF)" has 8 characters, so (8 + 1) * 2 = 18.
            nameStorage = it->second;
            *type = 2;
            *data = reinterpret_cast<const BYTE*>(nameStorage.c_str());
            *size = static_cast<DWORD>((nameStorage.size() + 1) * sizeof(char16_t));
            return S_OK;
        }
        return E_FAIL;
    }
};

// A device with four trays and the bypass tray whose report the summary may use. The bypass tray
// takes a number of the tray settings too: "Tray3" is reported as tray 4.
void Fill(PaperDataMgr& d) {
    // The reports are keyed by the printer's tray number, not the option's name: option "Tray3"
    // reads PaperSize_Tray4 (LetterL) and "Tray4" reads PaperSize_Tray5. The latter's size is in
    // thousandths of a millimetre, so 210000,297000 is shown as 210x297mm, while CustomPageWidth
    // counts tenths, 2100 being 210 mm.
    d.settings = {{"JobType", "NormalPrint"}, {"PaperSize", "A4"}, {"PaperColor", "White"}, {"PaperType", "Plain"},
                  {"InputBin", "Auto"}, {"pfsst_DeviceType", "MFP"}, {"PDLKind", "PCL"},
                  {"EnableMixSizePrint", "False"}, {"AddFrontCover", "Off"}, {"AddBackCover", "Off"},
                  {"InsertSeparators", "Off"}, {"SeparatorOptions", "None"}, {"pfsst_FeatureSet", "KW"},
                  {"GetTrayInfomation", "On"}, {"IsIEProtectedProcess", "False"}, {"NumberInSequence", "3"},
                  {"PaperSize_Tray1", "A4L"}, {"PaperSize_Tray2", "A4S"}, {"PaperSize_Tray3", "A3"},
                  {"PaperSize_Tray4", "LetterL"}, {"PaperSize_Tray5", "*Size:210000,297000"},
                  {"PaperColor_Tray1", "White"}, {"PaperType_Tray1", "Heavy"}, {"PaperDirection_Tray4", "LEF"}, {"BypassPaperType", "Tab2"},
                  {"InterposerPaperType", "TabStock"}, {"FrontCoverTray", "Bypass"}, {"BackCoverTray", "Interposer"},
                  {"SeparatorTray", "Tray3"}, {"OHPPaperTray", "Auto"}, {"CustomPageWidth", "2100"},
                  {"CustomPageLength", "2970"}};
    // The order matters: the menu tests address options by index, with SpecifySize at 5 and User1
    // last at 6.
    d.options = {{"InputBin", {"Auto", "Auto_Type_Color", "Tray1", "Tray2", "Bypass", "Tray3", "Tray4", "Interposer"}},
                 {"PaperSize", {"A4", "A3", "A4L", "A4S", "LetterL", "SpecifySize", "User1"}}};
    d.items = {{"MI_InputBin", {27, "InputBin"}}, {"MI_PaperSize", {27, "PaperSize"}}};
    d.attributes = {{{"Units", "DefaultOption"}, "Millimeter"}};
    // Names are looked up by feature and option together. Some carry a bracket part on purpose:
    // "Heavy (106-169gsm)" must come out as "Heavy" in a tray's report.
    d.names = {{{"PaperSize", "A4"}, u"A4"},
               {{"PaperSize", "A3"}, u"A3"},
               {{"PaperSize", "A4L"}, u"A4 (LEF)"},
               {{"PaperSize", "A4S"}, u"A4 (SEF)"},
               {{"PaperSize", "LetterL"}, u"Letter (LEF)"},
               {{"PaperSize", "SpecifySize"}, u"Custom %s x %s mm"},
               {{"PaperSize", "User1"}, u"My Form"},
               {{"PaperColor", "White"}, u"White"},
               {{"PaperColor_Tray1", "White"}, u"White"},
               {{"PaperType", "Plain"}, u"Plain"},
               {{"PaperType", "Heavy"}, u"Heavy (106-169gsm)"},
               {{"PaperType", "Tab2"}, u"Tab Stock 2"},
               {{"BypassPaperType", "Tab2"}, u"Tab Stock 2"},
               {{"BypassPaperType", "Thick"}, u"Thick"},
               {{"BypassPaperType", "Unnamed"}, u"unknown"},  // no name in the description
               {{"InterposerPaperType", "TabStock"}, u"Tab Stock"},
               {{"InputBin", "Auto"}, u"Auto Select"},
               {{"InputBin", "Auto_Type_Color"}, u"Auto (Type/Color)"},
               {{"InputBin", "Tray1"}, u"Tray 1"},
               {{"InputBin", "Tray2"}, u"Tray 2"},
               {{"InputBin", "Bypass"}, u"Bypass Tray"},
               {{"InputBin", "Tray3"}, u"Tray 3"},
               {{"InputBin", "Tray4"}, u"Tray 4"},
               {{"InputBin", "Interposer"}, u"Interposer"},
               {{"FrontCoverTray", "Bypass"}, u"Bypass Tray"},
               {{"BackCoverTray", "Interposer"}, u"Interposer"},
               {{"SeparatorTray", "Tray3"}, u"Tray 3"},
               {{"OHPPaperTray", "Tray1"}, u"Tray 1"}};
    // A4L and A4S are both "A4" once the bracket is cut, so that name is ambiguous and keeps its
    // bracket; "Letter" occurs once and can be shortened.
    d.baseNames = {{"A4L", u"A4 (LEF)"}, {"A4S", u"A4 (SEF)"}, {"LetterL", u"Letter (LEF)"}};
    // The ampersands mark menu accelerators and must not reach the summary, where "Paper &Size"
    // reads "Paper Size". The left bracket text brings its own leading space, which gives "Tray 1
    // (A4 (LEF)".
    d.featureNames = {{"PaperSize", u"Paper &Size"}, {"PaperColor", u"Paper Colour"}, {"PaperType", u"Paper &Type"},
                      {"Parentheses_Left", u" ("}, {"Parentheses_Right", u")"}};
    d.strings = {{3038, u"&Mixed Size"}, {3039, u"Paper &Source"}, {3040, u"Front Cover"}, {3041, u"Back Cover"},
                 {3042, u"Separators"}, {3043, u"Transparency Separators"}, {3044, u"Automatic"},
                 {35089, u"Long Edge First"}, {35090, u"Short Edge First"}};
}

// One row of the summary test: the settings that differ from Fill's, and the complete text
// expected, lines joined by CR LF without a trailing break.
struct PapersummarySummaryCase {
    const char* what;
    std::map<std::string, std::string> changes;
    std::u16string text;
};

TEST(PaperSummary, LinesForATableOfSettings) {
    // Tab stock carries NumberInSequence in brackets: Tab2 with 3 gives "Tab Stock 2 (3)", also
    // for a cover fed from the bypass tray, but the interposer's "TabStock" gets no number. Rows
    // that set GetTrayInfomation to Off keep the tray's bracketed report out of the expected text.
    const PapersummarySummaryCase cases[] = {
        {"automatic tray: colour and type", {}, u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain"},
        {"fax: the size alone", {{"JobType", "Fax"}, {"EnableMixSizePrint", "True"}}, u"Paper Size: A4"},
        {"a tray with the printer's report: no colour line, shared names in full",
         {{"InputBin", "Tray1"}},
         u"Paper Size: A4\r\nPaper Source: Tray 1 (A4 (LEF), White, Heavy)"},
        {"a tray whose size is not shared loses the bracket part", {{"InputBin", "Tray3"}},
         u"Paper Size: A4\r\nPaper Source: Tray 3 (Letter)"},
        {"a custom size reported", {{"InputBin", "Tray4"}}, u"Paper Size: A4\r\nPaper Source: Tray 4 (210x297mm)"},
        {"no report without bidirectional information", {{"InputBin", "Tray3"}, {"GetTrayInfomation", "Off"}},
         u"Paper Size: A4\r\nPaper Source: Tray 3"},
        {"printer with the bypass tray: no type line", {{"InputBin", "Bypass"}, {"pfsst_DeviceType", "Printer"},
                                                       {"BypassPaperType", "Thick"}},
         u"Paper Size: A4\r\nBypass Tray, Thick"},
        {"bypass tray whose paper type has no name: the tray alone",
         {{"InputBin", "Bypass"}, {"BypassPaperType", "Unnamed"}}, u"Paper Size: A4\r\nBypass Tray"},
        {"front cover from the bypass tray whose paper type has no name",
         {{"AddFrontCover", "On"}, {"BypassPaperType", "Unnamed"}, {"GetTrayInfomation", "Off"}},
         u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain\r\nFront Cover: Bypass Tray"},
        {"printer with a tray keeps the type line", {{"InputBin", "Tray3"}, {"pfsst_DeviceType", "Printer"},
                                                    {"GetTrayInfomation", "Off"}},
         u"Paper Size: A4\r\nPaper Type: Plain\r\nPaper Source: Tray 3"},
        {"tab stock number", {{"PaperType", "Tab2"}},
         u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Tab Stock 2 (3)"},
        {"mixed size with partner", {{"EnableMixSizePrint", "True"}},
         u"Paper Size: A4\r\nMixed Size: A3\r\nPaper Colour: White\r\nPaper Type: Plain"},
        {"mixed size without partner", {{"EnableMixSizePrint", "True"}, {"PaperSize", "A3"}},
         u"Paper Size: A3\r\nMixed Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain"},
        {"covers and separators",
         {{"AddFrontCover", "On"}, {"AddBackCover", "On"}, {"InsertSeparators", "On"}, {"GetTrayInfomation", "Off"}},
         u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain\r\nFront Cover: Bypass Tray, Tab Stock 2 (3)"
         u"\r\nBack Cover: Interposer, Tab Stock\r\nSeparators: Tray 3"},
        {"transparency separators from the automatic tray", {{"SeparatorOptions", "Blank"}},
         u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain\r\nTransparency Separators: Automatic"},
        {"transparency separators from a tray", {{"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray1"}},
         u"Paper Size: A4\r\nPaper Colour: White\r\nPaper Type: Plain\r\nTransparency Separators: Tray 1 (A4 (LEF), "
         u"White, Heavy)"},
    };
    for (const PapersummarySummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each row keeps one row's changes out of the next.
        PaperDataMgr data;
        Fill(data);
        for (const auto& [k, v] : c.changes) data.settings[k] = v;
        std::u16string ambiguous;
        // The ambiguous names are collected first because the summary takes them as input. The
        // result is the same in each row, even with tray information off.
        Kwpf::CollectAmbiguousTrayPaperNames(ambiguous, &data);
        EXPECT_EQ(ambiguous, u"|A4|");
        EXPECT_EQ(Kwpf::BuildPaperSummaryText(&data, "EDT_T003_PaperSummary", nullptr, ambiguous), c.text);
    }
}

// The menu puts type before colour, "A4 (LEF), Heavy, White", the reverse of the summary's order.
// Tray 2 reports a size alone and shows just that, and the bypass tray shows no paper although
// PaperSize_Tray3 holds A3.
TEST(PaperMenus, TrayTextsCarryTheReportedPaper) {
    PaperDataMgr data;
    Fill(data);
    Kwpf::CMenuItems_InputBin trays(nullptr, &data, nullptr, "MI_InputBin", 100);
    std::vector<std::u16string> texts;
    for (unsigned i = 0; i < data.options["InputBin"].size(); ++i) texts.push_back(trays.GetItemText(i));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Auto Select", u"Auto (Type/Color)",
                                                  u"Tray 1 - A4 (LEF), Heavy, White", u"Tray 2 - A4 (SEF)",
                                                  u"Bypass Tray", u"Tray 3 - Letter, Long Edge First",
                                                  u"Tray 4 - 210x297mm", u"Interposer"}));
}

TEST(PaperMenus, PaperSizeSeparatorBeforeTheCustomFormsAndCustomSizeText) {
    PaperDataMgr data;
    Fill(data);
    // Form types must be in place before Build, which decides on the separator; User1 is the one
    // form that is not of type 0.
    data.formTypes = {{"A4", 0}, {"A3", 0}, {"A4L", 0}, {"A4S", 0}, {"LetterL", 0}, {"SpecifySize", 0}, {"User1", 2}};
    Kwpf::CMenuItems_PaperSize sizes(nullptr, &data, nullptr, "MI_PaperSize", 200);
    sizes.Build();
    // Seven sizes and the separator before the user's own form.
    EXPECT_EQ(sizes.ItemCount(), 8u);
    // The two placeholders of "Custom %s x %s mm" take the width and then the length: 2100 and
    // 2970 tenths give 210 and 297.
    EXPECT_EQ(sizes.GetItemText(5), u"Custom 210 x 297 mm");
    EXPECT_EQ(sizes.CommandToPosition(200), 0u);
    EXPECT_EQ(sizes.CommandToPosition(205), 5u);
    // Ids run from 200 and the separator uses one up: 205 is position 5, 206 falls to the
    // separator, and 207 is User1 at position 6.
    EXPECT_EQ(sizes.CommandToPosition(207), 6u) << "the id after the separator is the last size";

    // Without a form of type 1 to 3 after one of type 0 there is no separator.
    PaperDataMgr plain;
    Fill(plain);
    plain.formTypes = {{"A4", 0}, {"A3", 0}, {"A4L", 0}, {"A4S", 0}, {"LetterL", 0}, {"SpecifySize", 0}, {"User1", 0}};
    Kwpf::CMenuItems_PaperSize flat(nullptr, &plain, nullptr, "MI_PaperSize", 200);
    flat.Build();
    EXPECT_EQ(flat.ItemCount(), 7u);
    // With no separator the ids and positions stay in step, so User1 is 206 here instead of 207.
    EXPECT_EQ(flat.CommandToPosition(206), 6u);
}

// The name's placeholders are filled by plain substitution. %s and %d each take the next value,
// giving 210 and 297; the two later %s find no value left and become empty, which leaves the two
// trailing spaces; %n and %x stay as text.
TEST(PaperMenus, CustomSizeNameIsNeverAFormatOfTheLibrary) {
    PaperDataMgr data;
    Fill(data);
    data.names[{"PaperSize", "SpecifySize"}] = u"%n%s%d %x %s %s";
    Kwpf::CMenuItems_PaperSize sizes(nullptr, &data, nullptr, "MI_PaperSize", 200);
    EXPECT_EQ(sizes.GetItemText(5), u"%n210297 %x  ");
}

TEST(PaperMenus, SelectPaperButtonBelongsToThePaperOutputTab) {
    PaperDataMgr data;
    Fill(data);
    // Added after Fill, which replaces the whole item table.
    data.items["BTN_T003_SelectPaper"] = {14, "InputBin"};
    Kwpf::CCtrCreator creator(nullptr, &data);
    // The unique_ptr takes over the control that the creator returns. Being declared last, it is
    // destroyed before the creator and the data manager.
    std::unique_ptr<Kwpf::CCtrlBase> control(
        creator.CreateControl("BTN_T003_SelectPaper", nullptr, "DLG_D999_Asking", nullptr));
    // The cast yields null both for a missing control and for one of another class, so the next
    // check covers both.
    auto* button = dynamic_cast<Kwpf::CButton_SelectPaper*>(control.get());
    ASSERT_NE(button, nullptr);
    // The control was created for "DLG_D999_Asking", yet the button must report the tab's name
    // rather than the name passed in.
    EXPECT_EQ(button->GetDialogName(), "TAB_T003_PaperOutput") << "its menu drops under the tab's paper summary";
}

}  // namespace
