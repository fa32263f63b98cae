// PaperSize over the sample printer with either core driver: its option list (fixed sizes,
// common forms, local forms, the custom size), the records' attributes and the core variants'
// conversions (points, GPD master units, printable areas).
#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "paper/papersize.h"

namespace {

// Micrometres. The area is ordered left, top, right, bottom, with heights counted up from the
// lower edge, which is why the top slot holds the full length.
Kwpf::PaperSizeEntry PapersizeMakeForm(const std::u16string& name, Kwpf::PaperSizeKind kind, int32_t width, int32_t length) {
    Kwpf::PaperSizeEntry form;
    form.displayName = name;
    form.kind = kind;
    form.width = width;
    form.length = length;
    form.imageableArea[1] = length;
    form.imageableArea[2] = width;
    return form;
}

enum class SizeCore { PS, Uni };

class PaperSizeTest : public KwMgrTest::ManagerFixture {
protected:
    // A null printer leaves the choice to the fixture. Tests that need their own GPD additions or
    // their own forms database pass a handle.
    HRESULT Init(Kwpf::CDeviceModelMgr& manager, SizeCore core, HANDLE printer = nullptr) {
        const HRESULT hr = core == SizeCore::Uni ? InitUni(manager, printer) : InitPS(manager, printer);
        // The forms holder lives for the process: show it this test's machine.
        if (hr == S_OK) Kwpf::CForm::GetInstance(&manager)->ReloadForms();
        return hr;
    }

    // Copies the list into strings, so that results of several calls can be kept and compared.
    // Flags 0 asks for the full list, not for an empty one.
    static std::vector<std::string> Options(Kwpf::CDeviceModelMgr& manager, DWORD flags = 0) {
        PCSTR* list = nullptr;
        DWORD count = 0;
        EXPECT_EQ(manager.GetOptionArray("PaperSize", &list, &count, flags), S_OK);
        return std::vector<std::string>(list, list + count);
    }

    static std::string KeywordOf(Kwpf::CDeviceModelMgr& manager, const std::u16string& name, Kwpf::FormStoreKind kind) {
        Kwpf::PaperSizeEntry form;
        EXPECT_TRUE(Kwpf::CForm::GetInstance(&manager)->FindFormByName(name, kind, form));
        return form.keyword;
    }

    // Reads the first N values of an attribute and checks its type code. The codes used here are 2
    // for a signed number, 4 for a DWORD, 8 for a width and length pair and 9 for a four-sided
    // area.
    template <typename T, size_t N>
    static std::vector<T> Attribute(Kwpf::CDeviceModelMgr& manager, const char* option, const char* attribute,
                                    DWORD expectedType) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        EXPECT_EQ(manager.GetOptionAttribute("PaperSize", option, attribute, &type, &data, &size), S_OK)
            << option << " " << attribute;
        EXPECT_EQ(type, expectedType);
        // Missing or short data gives an empty vector, so a comparison fails cleanly instead of
        // reading past the end. Longer data is accepted and cut to N values.
        if (!data || size < N * sizeof(T)) return {};
        const T* values = reinterpret_cast<const T*>(data);
        return std::vector<T>(values, values + N);
    }

    static std::u16string WideAttribute(Kwpf::CDeviceModelMgr& manager, const char* option, const char* attribute) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (manager.GetOptionAttribute("PaperSize", option, attribute, &type, &data, &size) != S_OK || type != 6) {
            // A marker instead of an empty string, so that a missing attribute is not mistaken for
            // an empty name.
            return u"<none>";
        }
        // The size is in bytes, two for each character, and does not count a terminator; otherwise
        // comparisons such as the one with u"A4" would fail.
        return std::u16string(reinterpret_cast<const char16_t*>(data), size / 2);
    }

    // Gives null when the manager has no such feature or it is of another class, so callers check
    // the result before use.
    Kwpf::CFeature_PaperSize* PaperSize(Kwpf::CDeviceModelMgr& manager) {
        return dynamic_cast<Kwpf::CFeature_PaperSize*>(manager.FindFeature("PaperSize"));
    }
};

class PaperSizeCoreTest : public PaperSizeTest, public ::testing::WithParamInterface<SizeCore> {};

// The order matters: lists are compared element by element, and both cores must give this one.
const std::vector<std::string> kFixed = {"A4", "Letter", "A3", "A5", "Legal", "Env10"};

TEST_P(PaperSizeCoreTest, ListIsFixedThenCommonThenLocalThenCustom) {
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, GetParam()), S_OK);
    ASSERT_NE(PaperSize(manager), nullptr);
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager);
    ASSERT_TRUE(forms->AddForm(PapersizeMakeForm(u"Shared", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    ASSERT_TRUE(forms->AddForm(PapersizeMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 120000, 160000)));
    // 1 um wider than the custom width limit (2970 tenths of a millimetre).
    ASSERT_TRUE(forms->AddForm(PapersizeMakeForm(u"TooWide", Kwpf::PaperSizeKind::Local, 297001, 160000)));

    // Expected order: fixed sizes, the common form by its database number 119, the local form,
    // then the custom size. TooWide is left out on purpose, as the list must drop it.
    std::vector<std::string> expected = kFixed;
    expected.push_back("KWC_119");
    expected.push_back(KeywordOf(manager, u"Mine", Kwpf::kFormStoreLocal));
    expected.push_back("SpecifySize");
    EXPECT_EQ(Options(manager, Kwpf::kPaperListFixed | Kwpf::kPaperListCustom | Kwpf::kPaperListCommonForms |
                                   Kwpf::kPaperListLocalForms),
              expected);

    // Flags 0: the same, then (the sample emulates the DEVMODE) the database's other forms that
    // lie within the limits and are named like no core size.
    const std::vector<std::string> all = Options(manager, 0);
    // Must be strictly longer, or the comparison of the beginning would not show that other
    // database forms follow.
    ASSERT_GT(all.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin()));
    EXPECT_EQ(std::count(all.begin(), all.end(), "KWC_9"), 0);  // A4 lends its name to the fixed A4
    EXPECT_EQ(std::count(all.begin(), all.end(), "KWC_11"), 0);  // A5 likewise
    EXPECT_EQ(std::count(all.begin(), all.end(), "KWC_7"), 1);   // Executive: no core size of that name
    // A single flag yields its own group and nothing else.
    EXPECT_EQ(Options(manager, Kwpf::kPaperListCustom), std::vector<std::string>{"SpecifySize"});

    // Without "pfsst_DisplayUserSize" On the common forms stay away, the local ones do not.
    ASSERT_EQ(manager.SetOptionString("pfsst_DisplayUserSize", "Off"), S_OK);
    // The setting has to win over the flags: the list is asked for by flags and the common form is
    // still missing.
    const std::vector<std::string> noCommon = Options(manager, 0x0F);
    EXPECT_EQ(std::count(noCommon.begin(), noCommon.end(), "KWC_119"), 0);
    EXPECT_EQ(std::count(noCommon.begin(), noCommon.end(), KeywordOf(manager, u"Mine", Kwpf::kFormStoreLocal)), 1);
}

// A list of the fixed sizes alone (what a print job asks) holds no forms, and leaves no list of
// forms behind that misses a form added since.
TEST_P(PaperSizeCoreTest, FixedListHoldsNoFormsAndLaterListsSeeNewForms) {
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, GetParam()), S_OK);
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager);
    ASSERT_TRUE(forms->AddForm(PapersizeMakeForm(u"First", Kwpf::PaperSizeKind::Local, 120000, 160000)));
    std::vector<std::string> fixedAndCustom = kFixed;
    fixedAndCustom.push_back("SpecifySize");
    // Asked before any list with forms, so a list kept from this call would lack First; the later
    // request for local forms shows that it does not.
    EXPECT_EQ(Options(manager, Kwpf::kPaperListFixed), kFixed);
    EXPECT_EQ(Options(manager, Kwpf::kPaperListFixed | Kwpf::kPaperListCustom), fixedAndCustom);

    const std::string first = KeywordOf(manager, u"First", Kwpf::kFormStoreLocal);
    std::vector<std::string> local = Options(manager, Kwpf::kPaperListLocalForms);
    EXPECT_EQ(local, std::vector<std::string>{first});
    // Position 0 means the text begins with the form's name. It may go on, since user forms show
    // their size as well.
    EXPECT_EQ(WideAttribute(manager, first.c_str(), "DisplayName").find(u"First"), 0u);

    // Added after the forms were listed, then only fixed sizes asked: its keyword is known.
    ASSERT_TRUE(forms->AddForm(PapersizeMakeForm(u"Second", Kwpf::PaperSizeKind::Local, 130000, 170000)));
    // The added form must not leak into a list that asks for no forms.
    EXPECT_EQ(Options(manager, Kwpf::kPaperListFixed | Kwpf::kPaperListCustom), fixedAndCustom);
    const std::string second = KeywordOf(manager, u"Second", Kwpf::kFormStoreLocal);
    // Answered before the local forms are listed again, so the keyword has to be found without a
    // fresh list.
    EXPECT_EQ(WideAttribute(manager, second.c_str(), "DisplayName").find(u"Second"), 0u);
    local = Options(manager, Kwpf::kPaperListLocalForms);
    // Local forms come in the order in which they were added.
    EXPECT_EQ(local, (std::vector<std::string>{first, second}));
}

TEST_P(PaperSizeCoreTest, RecordAttributesOfFixedAndUserForms) {
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, GetParam()), S_OK);
    ASSERT_TRUE(Kwpf::CForm::GetInstance(&manager)->AddForm(
        PapersizeMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 120000, 160000)));
    // Called for its effect only: the full list is built before the attributes are asked.
    Options(manager);
    const std::string mine = KeywordOf(manager, u"Mine", Kwpf::kFormStoreLocal);

    // A fixed size answers with the number of the database form it was matched to, 9 for A4. The
    // form type is 0 for fixed sizes, 2 for local forms and 3 for the custom size.
    EXPECT_EQ((Attribute<DWORD, 1>(manager, "A4", "FormID", 4)), std::vector<DWORD>{9});
    EXPECT_EQ((Attribute<int32_t, 1>(manager, "A4", "FormType", 2)), std::vector<int32_t>{0});
    EXPECT_EQ(WideAttribute(manager, "A4", "FormName"), u"A4");
    // Local forms share the number 256, so the number alone does not identify one; the keyword and
    // the name do.
    EXPECT_EQ((Attribute<DWORD, 1>(manager, mine.c_str(), "FormID", 4)), std::vector<DWORD>{256});
    EXPECT_EQ((Attribute<int32_t, 1>(manager, mine.c_str(), "FormType", 2)), std::vector<int32_t>{2});
    // A form's own measures come back in micrometres, unconverted by either core.
    EXPECT_EQ((Attribute<int32_t, 2>(manager, mine.c_str(), "PaperDimension", 8)), (std::vector<int32_t>{120000, 160000}));
    // A user form shows its name with its size.
    EXPECT_NE(WideAttribute(manager, mine.c_str(), "DisplayNameBase").find(u"Mine"), std::u16string::npos);

    // No record, no answer.
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // A keyword of the right pattern but with no form behind it fails, like an unknown one.
    EXPECT_EQ(manager.GetOptionAttribute("PaperSize", "KWL_99", "FormID", &type, &data, &size), E_FAIL);

    const auto a4 = Attribute<int32_t, 2>(manager, "A4", "PaperDimension", 8);
    ASSERT_EQ(a4.size(), 2u);
    const auto area = Attribute<int32_t, 4>(manager, mine.c_str(), "ImageableArea", 9);
    // The two cores start from different units, so the same A4 differs by some micrometres. In
    // master units, 9920 * 25400 / 1200 = 209973.3 and 14030 * 25400 / 1200 = 296968.3, both cut
    // to whole numbers.
    if (GetParam() == SizeCore::Uni) {
        // The GPD's 9920 x 14030 master units at the default 1200 per inch, truncated.
        EXPECT_EQ(a4, (std::vector<int32_t>{209973, 296968}));
        // Printable origin (236, 236) and area (9449, 13559) in micrometres.
        EXPECT_EQ((Attribute<int32_t, 4>(manager, "A4", "ImageableArea", 9)),
                  (std::vector<int32_t>{4995, 4995 + 286998, 4995 + 200003, 4995}));
        // A form: the custom size's origin on every side.
        EXPECT_EQ(area, (std::vector<int32_t>{4995, 160000 - 4995, 120000 - 4995, 4995}));
    } else {
        // The PPD's 595 x 842 points.
        EXPECT_NEAR(a4[0], 209903, 5);
        // 842 * 25400 / 72 = 297038.9 um. The tolerance leaves room for how the conversion rounds.
        EXPECT_NEAR(a4[1], 297039, 5);
        // A form: the custom size's hardware margins (12 points) on every side.
        ASSERT_EQ(area.size(), 4u);
        // 12 * 25400 / 72 = 4233.3 um.
        EXPECT_NEAR(area[0], 4233, 2);
        // Compared with the margin just read rather than with a constant, so rounding of the
        // margin cannot break the check while unequal margins still would.
        EXPECT_EQ(area[1], 160000 - area[3]);
        EXPECT_EQ(area[2], 120000 - area[0]);
    }
}

TEST_P(PaperSizeCoreTest, ALongFormsDatabaseIsReadWhole) {
    // So many user forms that the database outgrows the first read: the paper sizes are still
    // matched against the whole list, and the form numbered last is the one added last.
    std::u16string name;
    // Each width is 1 um larger than the one before, so the last form can be told by its size, and
    // name still holds its name after the loop.
    for (int i = 0; i < 150; ++i) {
        name = u"A user form with a rather long name to fill the forms database, number ";
        // Digits are plain ASCII, so widening them one by one gives the right UTF-16 characters.
        for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
        FORM_INFO_1W info{};
        info.Flags = FORM_USER;
        info.pName = name.data();
        info.Size = {100000 + i, 150000};
        info.ImageableArea = {0, 0, 100000 + i, 150000};
        ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&info)));
    }
    DWORD needed = 0, returned = 0;
    // With no buffer the call only reports the bytes needed; its return value is ignored because
    // failure is expected here.
    EnumFormsW(printer_, 1, nullptr, 0, &needed, &returned);
    // Guards the premise of the test: with a smaller database a single short read would pass too.
    ASSERT_GT(needed, 16u * 1024u);

    std::vector<BYTE> buffer;
    DWORD count = 0;
    ASSERT_TRUE(Kwpf::ReadDatabaseForms(printer_, buffer, count));
    // More than the 150 added, because the built-in forms are in the database as well.
    ASSERT_GT(count, 150u);
    // The structures lie at the start of the buffer and their name pointers are followed from
    // there, so the buffer must stay alive while they are read.
    EXPECT_EQ(std::u16string(reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[count - 1].pName), name);
    LONG shorter = 0, longer = 0;
    // Forms are numbered from 1, so the count is also the number of the last form.
    ASSERT_TRUE(Kwpf::DatabaseFormSize(printer_, count, &shorter, &longer));
    // The last form is 100149 um wide: in tenths of a millimetre that is 1001.49, cut to 1001. The
    // results are ordered by length of side, not as width and height.
    EXPECT_EQ(shorter, 1001);
    EXPECT_EQ(longer, 1500);

    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, GetParam(), printer_), S_OK);
    std::vector<std::string> expected = kFixed;
    expected.push_back("SpecifySize");
    EXPECT_EQ(Options(manager, Kwpf::kPaperListFixed | Kwpf::kPaperListCustom), expected);
    // The built-in form is still matched by number and name, however many user forms follow it.
    EXPECT_EQ((Attribute<DWORD, 1>(manager, "A4", "FormID", 4)), std::vector<DWORD>{9});
    EXPECT_EQ(WideAttribute(manager, "A4", "FormName"), u"A4");
}

// What a size answers does not depend on whether the sizes were listed before: the rendering
// side asks for the chosen size alone, the settings list them all first.
TEST_P(PaperSizeCoreTest, ASizeAskedAloneAnswersAsAfterAList) {
    Kwpf::CDeviceModelMgr listed;
    ASSERT_EQ(Init(listed, GetParam()), S_OK);
    ASSERT_TRUE(Kwpf::CForm::GetInstance(&listed)->AddForm(
        PapersizeMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 120000, 160000)));
    const std::string mine = KeywordOf(listed, u"Mine", Kwpf::kFormStoreLocal);
    Options(listed, 0);

    std::vector<std::string> keywords = kFixed;
    // Two keywords without a record are included, so that failures are compared as well as
    // answers.
    keywords.insert(keywords.end(), {"SpecifySize", mine, "KWL_99", "NoSuchSize"});
    // Turns six attributes into one text of type codes and raw bytes, so that a difference in
    // type, length or content shows up in a single comparison. A failed call is written as "none"
    // and takes part too.
    const auto answers = [](Kwpf::CDeviceModelMgr& manager, const std::string& keyword) {
        std::string text;
        for (const char* attribute : {"FormID", "FormType", "FormName", "DisplayName", "PaperDimension", "ImageableArea"}) {
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            text += std::string(attribute) + "=";
            if (manager.GetOptionAttribute("PaperSize", keyword.c_str(), attribute, &type, &data, &size) != S_OK) {
                text += "none ";
                continue;
            }
            text += std::to_string(type) + ":";
            // The null check covers an attribute that succeeds without data; it then shows its
            // type and no bytes.
            for (DWORD i = 0; data && i < size; ++i) text += std::to_string(data[i]) + ",";
            text += " ";
        }
        return text;
    };

    for (const std::string& keyword : keywords) {
        SCOPED_TRACE(keyword);
        // A new manager for each keyword: its first question must be about that size, which a
        // manager used for an earlier keyword could not offer.
        Kwpf::CDeviceModelMgr alone;
        ASSERT_EQ(Init(alone, GetParam()), S_OK);
        const std::string expected = answers(listed, keyword);
        EXPECT_EQ(answers(alone, keyword), expected);
        // A second question, and the lists made afterwards, are what they would have been.
        EXPECT_EQ(answers(alone, keyword), expected);
        // The record made for one size must not be taken for the whole list, nor a form's record
        // turn up among the fixed sizes.
        EXPECT_EQ(Options(alone, Kwpf::kPaperListFixed), kFixed);
        EXPECT_EQ(answers(alone, keyword), expected);
    }
    // Fixed points for the comparison, which would also hold if both managers answered nothing.
    // Here 4 is the DWORD type and 9,0,0,0 the little-endian number of A4.
    EXPECT_NE(answers(listed, "A4").find("FormID=4:9,0,0,0,"), std::string::npos);
    EXPECT_NE(answers(listed, "NoSuchSize").find("FormID=none"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cores, PaperSizeCoreTest, ::testing::Values(SizeCore::PS, SizeCore::Uni),
                         [](const ::testing::TestParamInfo<SizeCore>& info) {
                             return info.param == SizeCore::PS ? std::string("PostScript") : std::string("Unidrv");
                         });

TEST_F(PaperSizeTest, OptionWithoutAFormIsNotListedTheCustomSizeAlwaysIs) {
    // A form named like no PPD paper: Legal becomes "Legal Wide" in this PPD copy.
    std::string ppd = KwTest::ReadHostFile(KwPlat::MapPath(KwTest::SamplePPDPath()));
    const std::string from = "*PageSize Legal/Legal:";
    ASSERT_NE(ppd.find(from), std::string::npos);
    // Only the text after the slash changes. The keyword stays Legal, so its absence from the list
    // shows that the match with the database goes by the displayed name.
    ppd.replace(ppd.find(from), from.size(), "*PageSize Legal/Legal Wide:");
    const std::u16string copy = KwPlat::GetDriverFolder() + u"KWLEGALWIDE.PPD";
    KwTest::WriteHostFile(KwPlat::MapPath(copy), ppd);
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, nullptr, nullptr, copy), S_OK);
    const std::vector<std::string> options = Options(manager, Kwpf::kPaperListFixed | Kwpf::kPaperListCustom);
    EXPECT_EQ(std::count(options.begin(), options.end(), "Legal"), 0);
    // The custom size needs no form to match, so it still closes the list.
    EXPECT_EQ(options.back(), "SpecifySize");
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // A size left out of the list has no record to ask either, although the PPD still defines the
    // option.
    EXPECT_EQ(manager.GetOptionAttribute("PaperSize", "Legal", "FormID", &type, &data, &size), E_FAIL);
}

TEST_F(PaperSizeTest, UnidrvOptionWithAPaperNumberTakesThatFormWhateverItsName) {
    // The addition gives Env10 the paper number 7, which is the form named Executive, so that
    // number and name contradict each other.
    HANDLE printer = InstallCustomizedPrinter(
        u"KW Number N", "*Feature: PaperSize\n{\n    *Option: Env10\n    {\n        *dmPaperSize: 7\n    }\n}\n");
    ASSERT_NE(printer, nullptr);
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, SizeCore::Uni, printer), S_OK);
    EXPECT_EQ((Attribute<DWORD, 1>(manager, "Env10", "FormID", 4)), std::vector<DWORD>{7});
    EXPECT_EQ(WideAttribute(manager, "Env10", "FormName"), u"Executive");
    // The PostScript variant goes by the PPD's name of the paper.
    Kwpf::CDeviceModelMgr ps;
    // The same printer with the other core: the GPD's number has no effect and the envelope keeps
    // its own form.
    ASSERT_EQ(Init(ps, SizeCore::PS, printer), S_OK);
    EXPECT_EQ(WideAttribute(ps, "Env10", "FormName"), u"Envelope #10");
}

TEST_F(PaperSizeTest, GpdMasterUnitsTakeTheFirstNumberAndAnUnusableValueTheDefault) {
    struct Case {
        const char* units;
        int32_t width, length;
    };
    // The unit count is divided by 100 as a whole number before use: 600 gives 6, and 9920 * 254 /
    // 6 = 419946.7 is cut to 419946. For 50 the result is 0, so 1200 is used, and 9920 * 254 / 12
    // gives 209973. The second number of the first pair would give that as well, so the larger
    // result proves it is ignored.
    const Case cases[] = {
        {"*MasterUnits: \"(600, 1200)\"\n", 419946, 593936},  // 9920 * 254 / 6
        {"*MasterUnits: \"(50, 50)\"\n", 209973, 296968},     // would divide by zero: 1200
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives the printers the names ending in A and B, so that one case does not meet the
        // other's GPD additions.
        const std::u16string name = u"KW Units " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        HANDLE printer = InstallCustomizedPrinter(name, c.units);
        ASSERT_NE(printer, nullptr);
        Kwpf::CDeviceModelMgr manager;
        ASSERT_EQ(Init(manager, SizeCore::Uni, printer), S_OK);
        EXPECT_EQ((Attribute<int32_t, 2>(manager, "A4", "PaperDimension", 8)), (std::vector<int32_t>{c.width, c.length}))
            << c.units;
    }
}

TEST_F(PaperSizeTest, UnidrvMarginSettingsChangeTheArea) {
    // The margin features are added through the GPD here, with defaults that leave the area alone:
    // Default, Off and 0 on each side.
    const std::string overlay =
        "*Feature: Margins\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
        "    *Option: Default\n    *Option: None\n    *DefaultOption: Default\n}\n"
        "*Feature: SpecifyMargins\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
        "    *Option: Off\n    *Option: On\n    *DefaultOption: Off\n}\n";
    std::string sides;
    // The four features differ only in the side at the end of their name, and each holds a whole
    // number.
    for (const char* side : {"Left", "Right", "Top", "Bottom"}) {
        sides += std::string("*Feature: Margins_") + side +
                 "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Integer\n    *DataType: LONG\n"
                 "    *DefaultOption: 0\n}\n";
    }
    HANDLE printer = InstallCustomizedPrinter(u"KW Margins M", overlay + sides);
    ASSERT_NE(printer, nullptr);
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, SizeCore::Uni, printer), S_OK);
    ASSERT_TRUE(Kwpf::CForm::GetInstance(&manager)->AddForm(
        PapersizeMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 120000, 160000)));
    Options(manager);
    const std::string mine = KeywordOf(manager, u"Mine", Kwpf::kFormStoreLocal);

    // Changed after the sizes were listed, so the area has to follow the current setting and not
    // one worked out with the list.
    ASSERT_EQ(manager.SetOptionString("Margins", "None"), S_OK);
    EXPECT_EQ((Attribute<int32_t, 4>(manager, mine.c_str(), "ImageableArea", 9)),
              (std::vector<int32_t>{0, 160000, 120000, 0}));
    // A fixed size also gets its full sheet, with the measures that the master units give.
    EXPECT_EQ((Attribute<int32_t, 4>(manager, "A4", "ImageableArea", 9)), (std::vector<int32_t>{0, 296968, 209973, 0}));

    // Margins given by the user are applied after "None" (tenths of a millimetre).
    ASSERT_EQ(manager.SetOptionString("SpecifyMargins", "On"), S_OK);
    // Four different values, so that two swapped sides would show. Times 100 they are micrometres:
    // left 5000 and bottom 8000 stand as they are, while right 6000 and top 7000 are taken off the
    // width and the length.
    ASSERT_EQ(manager.SetOptionInt("Margins_Left", 50), S_OK);
    ASSERT_EQ(manager.SetOptionInt("Margins_Right", 60), S_OK);
    ASSERT_EQ(manager.SetOptionInt("Margins_Top", 70), S_OK);
    ASSERT_EQ(manager.SetOptionInt("Margins_Bottom", 80), S_OK);
    EXPECT_EQ((Attribute<int32_t, 4>(manager, mine.c_str(), "ImageableArea", 9)),
              (std::vector<int32_t>{5000, 160000 - 7000, 120000 - 6000, 8000}));
}

TEST_F(PaperSizeTest, CustomSizeAnswersTheSettingsAndItsArea) {
    // The custom size is kept in the private DEVMODE: the manager has a new DEVMODE's.
    IPrintCoreHelperUni* helper = NewUniHelper();
    ASSERT_NE(helper, nullptr);
    // Both buffers are declared before the manager that gets their addresses, so they are
    // destroyed after it.
    std::vector<BYTE> publicPart(sizeof(DEVMODEW) + KwPlat::kUniCoreDevmodeExtra, 0);
    auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, publicDevmode, static_cast<DWORD>(publicPart.size())));
    // Made from the public DEVMODE, which therefore has to be initialised first.
    std::vector<BYTE> privatePart = NewPrivatePart(publicDevmode, false);
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(InitWith(manager, nullptr, publicDevmode, nullptr, helper, privatePart.data()), S_OK);
    // Done by hand, because InitWith does not go through this class's Init.
    Kwpf::CForm::GetInstance(&manager)->ReloadForms();
    ASSERT_EQ(manager.SetOptionInt("CustomPageWidth", 2000), S_OK);
    ASSERT_EQ(manager.SetOptionInt("CustomPageLength", 3000), S_OK);
    // The settings are in tenths of a millimetre and the answer in micrometres, so 2000 becomes
    // 200000.
    EXPECT_EQ((Attribute<int32_t, 2>(manager, "SpecifySize", "PaperDimension", 8)),
              (std::vector<int32_t>{200000, 300000}));
    EXPECT_EQ((Attribute<int32_t, 4>(manager, "SpecifySize", "ImageableArea", 9)),
              (std::vector<int32_t>{4995, 300000 - 4995, 200000 - 4995, 4995}));
    // Unidrv's custom size shares number 256 with the local forms; the form type, 3 against 2,
    // tells them apart.
    EXPECT_EQ((Attribute<DWORD, 1>(manager, "SpecifySize", "FormID", 4)), std::vector<DWORD>{256});
    EXPECT_EQ((Attribute<int32_t, 1>(manager, "SpecifySize", "FormType", 2)), std::vector<int32_t>{3});

    Kwpf::CDeviceModelMgr ps;
    ASSERT_EQ(Init(ps, SizeCore::PS), S_OK);
    // On PostScript the custom size has a number of its own, so there the number is enough to
    // recognise it.
    EXPECT_EQ((Attribute<DWORD, 1>(ps, "SpecifySize", "FormID", 4)), std::vector<DWORD>{32767});
}

TEST_F(PaperSizeTest, LocaleDefaultByCountry) {
    struct Case {
        int code;
        const char* paper;
    };
    // The codes probe the edges of the rule: 505 and 599 give Letter but 600 does not, 593 is an
    // exception within the five hundreds, and 55 shows that a leading 5 is not enough. The unknown
    // code 0 falls to A4.
    const Case cases[] = {{1, "Letter"}, {52, "Letter"}, {505, "Letter"}, {2, "Letter"},  {599, "Letter"},
                          {44, "A4"},    {55, "A4"},     {593, "A4"},     {600, "A4"}, {0, "A4"}};
    for (const Case& c : cases) EXPECT_STREQ(Kwpf::LocaleDefaultPaperSizeFor(c.code), c.paper) << c.code;

    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, SizeCore::PS), S_OK);
    // One manager is kept while the locale changes, so the default has to be worked out when it is
    // asked for.
    for (const Case& c : {Case{1, "Letter"}, Case{44, "A4"}}) {
        KwPlat::LocaleSettings locale;
        locale.countryCode = static_cast<unsigned>(c.code);
        KwPlat::SetLocale(locale);
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        ASSERT_EQ(manager.GetFeatureAttribute("PaperSize", "DefaultOption", &type, &data, &size), S_OK);
        EXPECT_EQ(type, 5u);
        EXPECT_STREQ(reinterpret_cast<const char*>(data), c.paper);
        // This narrow string's size counts its terminator, unlike the wide attributes read above.
        EXPECT_EQ(size, std::strlen(c.paper) + 1);
    }
}

TEST_F(PaperSizeTest, PointConversions) {
    Kwpf::CDeviceModelMgr manager;
    ASSERT_EQ(Init(manager, SizeCore::PS), S_OK);
    Kwpf::CFeature_PaperSize* paper = PaperSize(manager);
    ASSERT_NE(paper, nullptr);
    // The second argument is the number of units in a millimetre and the third asks for rounding.
    // 210 mm * 72 / 25.4 = 595.3, which is 595 either way.
    EXPECT_EQ(paper->ToPoints(210000, 1000, true), 595);
    EXPECT_EQ(paper->ToPoints(297000, 1000, true), 842);
    EXPECT_EQ(paper->ToPoints(210000, 1000, false), 595);
    // 297 mm is 841.9 points: 842 when rounded, 841 when cut. This is the pair that shows the flag
    // at work.
    EXPECT_EQ(paper->ToPoints(297000, 1000, false), 841);
    // Negative values mirror positive ones. Adding a half and then cutting would turn -595.3 into
    // -594.
    EXPECT_EQ(paper->ToPoints(-210000, 1000, true), -595);
    // The way back: 595 * 254 / 72 = 2099.03. The 2100 it came from is not regained, because whole
    // points are coarser than tenths of a millimetre.
    EXPECT_EQ(paper->FromPoints(595, 10, true), 2099);  // tenths of a millimetre
    EXPECT_EQ(paper->FromPoints(-595, 10, true), -2099);
}

}  // namespace
