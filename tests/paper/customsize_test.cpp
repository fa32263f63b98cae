// The features whose options are PaperSize's sizes and the custom-size limits: the output size
// (its list, default, "SameAsPaperSize", the recorded form and local forms), the margin-entry
// sizes and the paper codes they store, the watermark preview size, and the limits of
// "CustomPageWidth" and "CustomPageLength" from the description or the PPD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/localetext.h"
#include "paper/papersizes_margins.h"
#include "papersizes_fixture.h"

namespace {

using KwPaperTest::PaperFixture;
using Strings = std::vector<std::string>;

// The check value the output size records for a form name.
int RecordedCrc(const std::u16string& formName) {
    return static_cast<int16_t>(Kwpf::CalcCrc16(formName.data(), static_cast<unsigned>(formName.size() * 2)));
}

// ---- Custom-size limits ----------------------------------------------------------------------

class CustomSizeTest : public PaperFixture {
protected:
    // A copy of the sample PPD whose custom width range is 98000 to 330200 micrometres.
    std::u16string WidePpd() {
        std::string text = KwTest::ReadHostFile(KwPlat::MapPath(KwTest::SamplePPDPath()));
        const std::string from = "*ParamCustomPageSize Width: 1 points 216 842";
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            text.replace(at, from.size(), "*ParamCustomPageSize Width: 1 points 277.7952756 936");
        }
        const std::u16string path = KwPlat::GetDriverFolder() + u"kwwide.ppd";
        KwTest::WriteHostFile(KwPlat::MapPath(path), text);
        return path;
    }
};

TEST_F(CustomSizeTest, LimitsComeFromTheDescriptionOrThePpd) {
    struct Case {
        const char* name;
        bool postScript;
        const char* version;  // "" for none
        bool widePpd;
        const char* width[2];   // minimum, maximum
        const char* length[2];
    };
    const Case cases[] = {
        // The sample PPD: width 216 to 842 points, height 360 to 1191 points.
        {"ps_without_version", true, "", false, {"762", "2970"}, {"1270", "4201"}},
        {"ps_version_1.1", true, "1.1", true, {"980", "3302"}, {"1270", "4201"}},
        {"ps_version_1.1994", true, "1.1994", true, {"980", "3302"}, {"1270", "4201"}},
        {"ps_version_1.1996", true, "1.1996", true, {"1000", "2970"}, {"1480", "4320"}},
        {"ps_version_1.2", true, "1.2", true, {"1000", "2970"}, {"1480", "4320"}},
        {"ps_version_2.0", true, "2.0", true, {"1000", "2970"}, {"1480", "4320"}},
        {"unidrv_without_version", false, "", false, {"1000", "2970"}, {"1480", "4320"}},
        {"unidrv_version_1.1", false, "1.1", false, {"1000", "2970"}, {"1480", "4320"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owned_ = std::make_unique<KwPaperTest::ScriptedMgr>();
        KwPaperTest::ScriptedMgr& mgr = *owned_;
        const std::string version = *c.version ? std::string("*DXDSpecVersion: ") + c.version + "\n" : "";
        HANDLE printer = InstallPaperPrinter(version);
        ASSERT_NE(printer, nullptr);
        mgr.papers = KwPaperTest::SamplePapers();
        ASSERT_EQ(c.postScript ? InitPS(mgr, printer, nullptr, c.widePpd ? WidePpd() : std::u16string())
                               : InitUni(mgr, printer),
                  S_OK);
        const char* features[] = {"CustomPageWidth", "CustomPageLength"};
        const char* const* expected[] = {c.width, c.length};
        for (int f = 0; f < 2; ++f) {
            const char* keywords[] = {"*MinValue:", "*MaxValue:"};
            for (int k = 0; k < 2; ++k) {
                Reply r;
                r.hr = mgr.GetFeatureAttribute(features[f], keywords[k], &r.type, &r.data, &r.size);
                ASSERT_EQ(r.hr, S_OK) << features[f] << keywords[k];
                EXPECT_EQ(r.Text(), expected[f][k]) << features[f] << keywords[k];
                EXPECT_EQ(r.size, std::strlen(expected[f][k]));  // no terminating zero counted
                EXPECT_EQ(r.type, 0u);                            // the type is not answered
                std::vector<std::string> values;
                ASSERT_EQ(mgr.GetFeatureAttributeList(features[f], keywords[k], values), S_OK);
                EXPECT_EQ(values, Strings{expected[f][k]});
            }
        }
        // Every other feature attribute is the description's.
        std::vector<std::string> values;
        ASSERT_EQ(mgr.GetFeatureAttributeList("CustomPageWidth", "*DataType:", values), S_OK);
        EXPECT_EQ(values, Strings{"LONG"});
    }
}

// ---- Output size ----------------------------------------------------------------------------

class OutputSizeTest : public PaperFixture {};

TEST_F(OutputSizeTest, ListPutsSameAsPaperSizeFirstAndUserFormsLast) {
    struct Case {
        const char* name;
        std::map<std::string, Strings> macros;
        Strings expected;
    };
    // PPD limits of the sample: width 76200 to 297000, length 127000 to 420100 micrometres.
    const Case cases[] = {
        {"no_macros", {}, {"SameAsPaperSize", "A4", "Letter", "A3", "B5", "Banner", "KWC_1", "KWL_1", "KWL_2"}},
        {"cannot_output",
         {{"@CM_PaperSize_Fixed_CannotOutput", {"A3", "Banner"}}},
         {"SameAsPaperSize", "A4", "Letter", "B5", "KWC_1", "KWL_1", "KWL_2"}},
        // The output macro filters "SameAsPaperSize" and the fixed sizes, never the user forms.
        {"output_macro",
         {{"@CM_OutputPaperSize", {"A4", "B5", "KWC_2"}}},
         {"A4", "B5", "KWC_1", "KWL_1", "KWL_2"}},
        {"both_macros",
         {{"@CM_PaperSize_Fixed_CannotOutput", {"A4"}}, {"@CM_OutputPaperSize", {"SameAsPaperSize", "A4", "Letter"}}},
         {"SameAsPaperSize", "Letter", "KWC_1", "KWL_1", "KWL_2"}},
    };
    Start();
    for (const Case& c : cases) {
        macros_.macros = c.macros;
        macros_.asked.clear();
        mgr_.listFlags.clear();
        EXPECT_EQ(List("OutputPaperSize"), c.expected) << c.name;
        EXPECT_EQ(mgr_.listFlags, (std::vector<DWORD>{0x21, 0x0C})) << c.name;
        EXPECT_EQ(macros_.asked.front(), "@CM_PaperSize_Fixed_CannotOutput/PaperSize") << c.name;
    }
}

TEST_F(OutputSizeTest, DefaultIsSameAsPaperSizeOnlyWhenTheMacroListsIt) {
    struct Case {
        const char* name;
        std::map<std::string, Strings> macros;
        unsigned country;
        const char* expected;
    };
    const Case cases[] = {
        {"macro_lists_it", {{"@CM_OutputPaperSize", {"A4", "SameAsPaperSize"}}}, 49, "SameAsPaperSize"},
        {"macro_without_it_letter", {{"@CM_OutputPaperSize", {"A4"}}}, 1, "Letter"},
        {"macro_without_it_a4", {{"@CM_OutputPaperSize", {"A4"}}}, 49, "A4"},
        {"no_macro", {}, 49, "A4"},
    };
    Start();
    for (const Case& c : cases) {
        macros_.macros = c.macros;
        macros_.asked.clear();
        SetCountry(c.country);
        const Reply r = FeatureAttribute("OutputPaperSize", "DefaultOption");
        ASSERT_EQ(r.hr, S_OK) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(r.data), c.expected) << c.name;
        EXPECT_EQ(r.size, std::strlen(c.expected) + 1) << c.name;
        EXPECT_EQ(r.type, 5u) << c.name;
        ASSERT_FALSE(macros_.asked.empty()) << c.name;
        EXPECT_EQ(macros_.asked.front(), "@CM_OutputPaperSize/") << c.name;  // evaluated without a feature
    }
}

TEST_F(OutputSizeTest, SameAsPaperSizeAnswersItsOwnNamesAndThePaperSizeOfTheRest) {
    Start();
    const Reply name = OptionAttribute("OutputPaperSize", "SameAsPaperSize", "DisplayName");
    ASSERT_EQ(name.hr, S_OK);
    EXPECT_EQ(name.Wide(), u"Same as Paper Size");
    EXPECT_EQ(name.type, 6u);
    const Reply form = OptionAttribute("OutputPaperSize", "SameAsPaperSize", "FormName");
    ASSERT_EQ(form.hr, S_OK);
    EXPECT_EQ(form.Wide(), u"\\");
    EXPECT_EQ(form.size, 2u);
    mgr_.currentPaper = "B5";
    const Reply dimension = OptionAttribute("OutputPaperSize", "SameAsPaperSize", "PaperDimension");
    ASSERT_EQ(dimension.hr, S_OK);
    EXPECT_EQ(dimension.At(0), 182000);
    EXPECT_EQ(dimension.At(1), 257000);
    mgr_.currentPaper = "Unknown";
    EXPECT_EQ(OptionAttribute("OutputPaperSize", "SameAsPaperSize", "PaperDimension").hr, E_FAIL);
    // Other options are PaperSize's, their display name being PaperSize's display name base.
    mgr_.askedAttributes.clear();
    const Reply other = OptionAttribute("OutputPaperSize", "KWC_1", "DisplayName");
    ASSERT_EQ(other.hr, S_OK);
    EXPECT_EQ(other.Wide(), u"Form One (150 x 200 mm)");
    EXPECT_EQ(mgr_.askedAttributes, Strings{"DisplayNameBase"});
}

TEST_F(OutputSizeTest, SelectingRecordsTheFormAndReadsItBack) {
    Start();
    for (const KwPaperTest::Paper& paper : KwPaperTest::SamplePapers()) {
        ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", paper.keyword), S_OK) << paper.keyword;
        EXPECT_EQ(Number("SelectedOutputFormCRC"), RecordedCrc(paper.formName)) << paper.keyword;
        EXPECT_EQ(Current("OutputPaperSize"), paper.keyword);
    }
    // "SameAsPaperSize" records the check value of its one-character form name.
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "SameAsPaperSize"), S_OK);
    EXPECT_EQ(Number("SelectedOutputFormCRC"), RecordedCrc(u"\\"));
    EXPECT_EQ(Current("OutputPaperSize"), "SameAsPaperSize");
    // Through the pairs of SetOptions as well.
    const PRINT_FEATURE_OPTION pair = {"OutputPaperSize", "Letter"};
    DWORD written = 0;
    DWORD result = 0;
    ASSERT_EQ(mgr_.SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(Number("SelectedOutputFormCRC"), RecordedCrc(u"Letter"));
}

TEST_F(OutputSizeTest, FormNoLongerMatchingFallsBackToTheFactoryDefault) {
    Start();
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "A4"), S_OK);
    // No recorded value: the stored size stands.
    ASSERT_EQ(mgr_.SetOptionInt("SelectedOutputFormCRC", 0), S_OK);
    EXPECT_EQ(Current("OutputPaperSize"), "A4");
    // A recorded value of another form: back to the factory default (the locale's, "Letter").
    ASSERT_EQ(mgr_.SetOptionInt("SelectedOutputFormCRC", RecordedCrc(u"A3")), S_OK);
    EXPECT_EQ(Current("OutputPaperSize"), "Letter");
    EXPECT_EQ(Stored("OutputPaperSize"), "Letter");
    EXPECT_EQ(Number("SelectedOutputFormCRC"), RecordedCrc(u"Letter"));
}

TEST_F(OutputSizeTest, LocalFormKeepsItsSizeAndReadsAsSpecifySizeBeforeInitialisation) {
    Start();
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "KWL_1"), S_OK);
    EXPECT_EQ(Number("SelectedLocalFormWidth"), 120000);
    EXPECT_EQ(Number("SelectedLocalFormLength"), 180000);
    EXPECT_EQ(Current("OutputPaperSize"), "KWL_1");
    // A common form leaves the local size alone.
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "KWC_1"), S_OK);
    EXPECT_EQ(Number("SelectedLocalFormWidth"), 120000);
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "KWL_1"), S_OK);

    mgr_.initMode = 0;
    EXPECT_EQ(Current("OutputPaperSize"), "SpecifySize");
    const Reply size = OptionAttribute("OutputPaperSize", "SpecifySize", "PaperDimension");
    ASSERT_EQ(size.hr, S_OK);
    EXPECT_EQ(size.At(0), 120000);
    EXPECT_EQ(size.At(1), 180000);
    EXPECT_EQ(size.size, 8u);
    EXPECT_EQ(size.type, 0u);

    // Once initialised, the custom size is PaperSize's own.
    mgr_.initMode = 1;
    EXPECT_EQ(Current("OutputPaperSize"), "KWL_1");
    EXPECT_EQ(OptionAttribute("OutputPaperSize", "SpecifySize", "PaperDimension").At(0), 0);
}

TEST_F(OutputSizeTest, InheritedValueIsTakenOnce) {
    Start(true,
          "*Feature: OutputPaperSize\n{\n *InheritFrom: OldOutputSize\n}\n"
          "*Feature: OldOutputSize\n{\n *OEMDataType: TEMPORARY\n *InputType: Text\n *DataType: STR(32)\n"
          " *DefaultOption: INITIAL\n}\n");
    EXPECT_EQ(Current("OutputPaperSize"), "SameAsPaperSize");
    ASSERT_EQ(mgr_.SetOptionString("OldOutputSize", "B5"), S_OK);
    EXPECT_EQ(Current("OutputPaperSize"), "B5");
    EXPECT_EQ(Current("OldOutputSize"), "INITIAL");
    EXPECT_EQ(Number("SelectedOutputFormCRC"), RecordedCrc(u"B5 (JIS)"));
    ASSERT_EQ(mgr_.SetOptionString("OutputPaperSize", "A4"), S_OK);
    EXPECT_EQ(Current("OutputPaperSize"), "A4");
}

// ---- Margin-entry sizes ---------------------------------------------------------------------

class MarginsSizeTest : public PaperFixture {};

TEST(CommonFormCodeTest, CodeOfTheNameBeforeTheLastBracket) {
    // The check value of the name up to the last "(" (blank included) and one zero character.
    auto expected = [](const std::u16string& name) {
        std::u16string text = name;
        text.push_back(u'\0');
        const DWORD crc = Kwpf::CalcCrc16(text.data(), static_cast<unsigned>(text.size() * 2));
        return crc < 20000 ? crc + 20000 : crc;
    };
    EXPECT_EQ(Kwpf::CommonFormCode(u"Form One (150 x 200 mm)"), expected(u"Form One "));
    EXPECT_EQ(Kwpf::CommonFormCode(u"A (B) (C)"), expected(u"A (B) "));
    EXPECT_EQ(Kwpf::CommonFormCode(u"(150 x 200 mm)"), 0u);
    EXPECT_EQ(Kwpf::CommonFormCode(u"No bracket"), 0u);
    EXPECT_EQ(Kwpf::CommonFormCode(u""), 0u);
    // Every code lies at 20000 or above.
    for (const char16_t* name : {u"a (", u"b (", u"Form Two (1)", u"Z (x)", u"Letter Plus (2)"}) {
        EXPECT_GE(Kwpf::CommonFormCode(name), 20000u) << static_cast<int>(name[0]);
    }
}

TEST_F(MarginsSizeTest, ListHasNotDefinedFixedSizesAndCommonFormsWithinLimits) {
    Start();
    mgr_.listFlags.clear();
    EXPECT_EQ(List("MarginsEntry1_PaperSize"),
              (Strings{"NotDefined", "A4", "Letter", "A3", "B5", "Banner", "KWC_1"}));
    EXPECT_EQ(mgr_.listFlags, (std::vector<DWORD>{0x21, 0x04}));
    macros_.macros["@CM_MarginsEntry1_PaperSize"] = {"Letter", "A4", "KWC_2"};
    EXPECT_EQ(List("MarginsEntry1_PaperSize"), (Strings{"NotDefined", "A4", "Letter", "KWC_1"}));
    // Another entry's macro does not filter this one.
    EXPECT_EQ(List("MarginsEntry2_PaperSize"),
              (Strings{"NotDefined", "A4", "Letter", "A3", "B5", "Banner", "KWC_1"}));
}

TEST_F(MarginsSizeTest, DefaultsAndDisplayName) {
    Start();
    const Reply second = FeatureAttribute("MarginsEntry2_PaperSize", "DefaultOption");
    ASSERT_EQ(second.hr, S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(second.data), "NotDefined");
    EXPECT_EQ(second.size, 11u);
    EXPECT_EQ(second.type, 5u);
    for (const auto& [country, expected] : {std::pair<unsigned, const char*>{1, "Letter"}, {49, "A4"}}) {
        SetCountry(country);
        const Reply first = FeatureAttribute("MarginsEntry1_PaperSize", "DefaultOption");
        ASSERT_EQ(first.hr, S_OK);
        EXPECT_STREQ(reinterpret_cast<const char*>(first.data), expected) << country;
    }
    const Reply name = OptionAttribute("MarginsEntry1_PaperSize", "NotDefined", "DisplayName");
    ASSERT_EQ(name.hr, S_OK);
    EXPECT_EQ(name.Wide(), u"Not Defined");
    EXPECT_EQ(name.type, 6u);
    mgr_.askedAttributes.clear();
    EXPECT_EQ(OptionAttribute("MarginsEntry1_PaperSize", "A4", "DisplayName").Wide(), u"A4");
    EXPECT_EQ(mgr_.askedAttributes, Strings{"DisplayNameBase"});
}

TEST_F(MarginsSizeTest, StoresPaperCodesAndReadsThemBack) {
    Start();
    struct Case {
        const char* option;
        std::string stored;
    };
    const Case cases[] = {
        {"A4", "9"},  // "*DdmMap:" 0x9
        {"Letter", "1"},
        {"KWC_1", std::to_string(Kwpf::CommonFormCode(u"Form One (150 x 200 mm)"))},
        {"NotDefined", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mgr_.SetOptionString("MarginsEntry1_PaperSize", c.option), S_OK) << c.option;
        EXPECT_EQ(Stored("MarginsEntry1_PaperSize"), c.stored) << c.option;
        EXPECT_EQ(Current("MarginsEntry1_PaperSize"), c.option);
    }
    // The pairs of SetOptions go to the plug-in model as codes too.
    const PRINT_FEATURE_OPTION pair = {"MarginsEntry2_PaperSize", "B5"};
    DWORD written = 0;
    DWORD result = 0;
    ASSERT_EQ(mgr_.SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), "13");
    EXPECT_EQ(Current("MarginsEntry2_PaperSize"), "B5");
    // A fixed size without a paper number cannot be stored; the value stays.
    EXPECT_NE(mgr_.SetOptionString("MarginsEntry2_PaperSize", "Banner"), S_OK);
    EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), "13");
}

TEST_F(MarginsSizeTest, UnknownStoredCodesReadAsNotDefined) {
    Start();
    Kwpf::CDeviceModel* plugIn = mgr_.GetContainer().GetModel(Kwpf::kModelPlugIn);
    ASSERT_NE(plugIn, nullptr);
    for (const char* stored : {"777", "20001", "abc", "-9", ""}) {
        const PRINT_FEATURE_OPTION pair = {"MarginsEntry1_PaperSize", stored};
        DWORD result = 0;
        ASSERT_EQ(plugIn->SetOption(&pair, &result), S_OK) << stored;
        EXPECT_EQ(Current("MarginsEntry1_PaperSize"), "NotDefined") << stored;
    }
    // A code below 20000 matches a fixed size by its paper number, in any notation.
    const PRINT_FEATURE_OPTION pair = {"MarginsEntry1_PaperSize", "0008"};
    DWORD result = 0;
    ASSERT_EQ(plugIn->SetOption(&pair, &result), S_OK);
    EXPECT_EQ(Current("MarginsEntry1_PaperSize"), "A3");
}

// ---- Watermark preview size -----------------------------------------------------------------

class PreviewSizeTest : public PaperFixture {};

TEST_F(PreviewSizeTest, ListLeavesOutLongSizesAndTheCustomSize) {
    Start();
    mgr_.listFlags.clear();
    EXPECT_EQ(List("wmPreviewPaperSize"),
              (Strings{"A4", "Letter", "A3", "B5", "Banner", "KWC_1", "KWC_2", "KWL_1", "KWL_2"}));
    EXPECT_EQ(mgr_.listFlags, std::vector<DWORD>{0x0F});
    macros_.macros["@CM_PaperSize_LONGX"] = {"Banner", "A3"};
    macros_.macros["@CM_wmPreviewPaperSize"] = {"A4"};  // no filter of its own
    macros_.asked.clear();
    EXPECT_EQ(List("wmPreviewPaperSize"), (Strings{"A4", "Letter", "B5", "KWC_1", "KWC_2", "KWL_1", "KWL_2"}));
    EXPECT_EQ(macros_.asked, Strings{"@CM_PaperSize_LONGX/"});
    mgr_.askedAttributes.clear();
    EXPECT_EQ(OptionAttribute("wmPreviewPaperSize", "KWL_1", "DisplayName").Wide(), u"Mine (120 x 180 mm)");
    EXPECT_EQ(mgr_.askedAttributes, Strings{"DisplayNameBase"});
}

}  // namespace

namespace {

// ---- Over the sample's own PaperSize --------------------------------------------------------

class RealPaperSizeTest : public PaperFixture {};

TEST_F(RealPaperSizeTest, SizesComeFromThePaperSizeFeature) {
    for (bool postScript : {true, false}) {
        SCOPED_TRACE(postScript ? "PostScript" : "Unidrv");
        owned_ = std::make_unique<KwPaperTest::ScriptedMgr>();
        KwPaperTest::ScriptedMgr& mgr = *owned_;
        mgr.scripted = false;
        HANDLE printer = InstallPaperPrinter();
        ASSERT_NE(printer, nullptr);
        ASSERT_EQ(postScript ? InitPS(mgr, printer) : InitUni(mgr, printer), S_OK);
        std::vector<std::string> sizes;
        ASSERT_EQ(mgr.EnumOptions("PaperSize", sizes, 0x21), S_OK);
        ASSERT_FALSE(sizes.empty());
        std::vector<std::string> output;
        ASSERT_EQ(mgr.EnumOptions("OutputPaperSize", output, 0), S_OK);
        Strings expected{"SameAsPaperSize"};
        expected.insert(expected.end(), sizes.begin(), sizes.end());
        EXPECT_EQ(output, expected);
        std::vector<std::string> preview;
        ASSERT_EQ(mgr.EnumOptions("wmPreviewPaperSize", preview, 0), S_OK);
        EXPECT_EQ(std::count(preview.begin(), preview.end(), "SpecifySize"), 0);
        EXPECT_EQ(std::count(preview.begin(), preview.end(), "A4"), 1);
        // The body paper measures A4 through PaperSize (the sample has no millimetre sizes).
        Reply r;
        r.hr = mgr.GetOptionAttribute("BodyPaperSize", "A4", "PaperDimension", &r.type, &r.data, &r.size);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.At(0), 210000, 100);
        EXPECT_NEAR(r.At(1), 297000, 100);
        ASSERT_EQ(mgr.SetOptionString("OutputPaperSize", "A4"), S_OK);
        std::string current;
        ASSERT_EQ(mgr.GetOptionString("OutputPaperSize", current), S_OK);
        EXPECT_EQ(current, "A4");
    }
}

}  // namespace
