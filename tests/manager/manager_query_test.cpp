// Reading and setting options by name, enumerations, attributes as lists of texts, types and
// display names through the device model manager.
#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "mgrfixture.h"
#include "model/firstattribute.h"

namespace {

using Kwpf::CDeviceModelMgr;
using KwMgrTest::ManagerFixture;
using Strings = std::vector<std::string>;

// Checks one set of name-based reads and writes against both ways of starting a manager, InitPS
// and InitUni. The manager is built inside the loop, so the second pass starts from the defaults
// "Metric", "A4" and "Normal" again and not from what the first pass wrote.
TEST_F(ManagerFixture, OptionsReadAndSetByName) {
    for (bool gpd : {false, true}) {
        CDeviceModelMgr manager;
        ASSERT_EQ(gpd ? InitUni(manager) : InitPS(manager), S_OK);
        EXPECT_EQ(Option(manager, "RegionalPaperSetting"), "Metric");
        EXPECT_EQ(manager.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
        EXPECT_EQ(Option(manager, "RegionalPaperSetting"), "Imperial");
        // A mapped feature reads and writes the core feature with its own option names.
        EXPECT_EQ(Option(manager, "PaperSize"), "A4");
        EXPECT_EQ(manager.SetOptionString("PaperSize", "Letter"), S_OK);
        EXPECT_EQ(Option(manager, "PaperSize"), "Letter");
        EXPECT_EQ(Option(manager, "PaperKind"), "Normal");
        EXPECT_EQ(manager.SetOptionString("PaperKind", "Film"), S_OK);
        // A mapped feature must answer with its own option name after a write, so "Film" has to
        // survive the translation to the core feature and back.
        EXPECT_EQ(Option(manager, "PaperKind"), "Film");
        // A wide text round-trips through UTF-8.
        EXPECT_EQ(manager.SetOptionW("wmLogfont", u"\u00c5ngstr\u00f6m Sans"), S_OK);
        std::string utf8;
        ASSERT_EQ(manager.GetOptionString("wmLogfont", utf8), S_OK);
        // U+00C5 becomes the bytes C3 85 and U+00F6 becomes C3 B6. The hex escapes need no
        // splitting of the literal, because the letters after them, n and m, are not hex digits
        // and end the escape.
        EXPECT_EQ(utf8, "\xc3\x85ngstr\xc3\xb6m Sans");
        std::u16string wide;
        ASSERT_EQ(manager.GetOptionW("wmLogfont", wide), S_OK);
        EXPECT_EQ(wide, u"\u00c5ngstr\u00f6m Sans");
        // Absent names fail and clear the outputs.
        std::string option = "x";
        // The output starts as "x" and the integer below as 5, so a call that failed without
        // touching its output would be noticed.
        EXPECT_EQ(manager.GetOptionString("NoSuchFeature", option), E_FAIL);
        EXPECT_EQ(option, "");
        int number = 5;
        EXPECT_EQ(manager.GetOptionInt("NoSuchFeature", number), E_FAIL);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(manager.SetOptionString("NoSuchFeature", "A"), E_FAIL);
        PCSTR text = nullptr;
        // For these raw forms a null name or null output gives E_FAIL, whereas the enumeration and
        // display name calls answer null pointers with E_INVALIDARG.
        EXPECT_EQ(manager.GetOption(nullptr, &text), E_FAIL);
        EXPECT_EQ(manager.GetOption("OutputColor", nullptr), E_FAIL);
        EXPECT_EQ(manager.GetOptionFromDevmode(nullptr, 0, "OutputColor", nullptr), E_FAIL);
    }
}

// FormFolder holds free text, so it can store strings that are not numbers. GetOptionInt then has
// to parse whatever is stored, and it reports S_OK even when it finds no digits.
TEST_F(ManagerFixture, IntegerOptionsReadTheLeadingNumber) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    struct Row {
        const char* text;
        int value;
    };
    // Leading blanks and a sign are accepted and parsing stops at the first other character, so "
    // -7x" gives -7. Text without a leading number gives 0. 2147483648 is one more than an int can
    // hold and is clamped to 2147483647.
    const Row rows[] = {{"12abc", 12}, {"abc", 0}, {"  -7x", -7}, {"+42", 42}, {"2147483648", 2147483647}};
    for (const Row& row : rows) {
        ASSERT_EQ(manager.SetOptionString("FormFolder", row.text), S_OK);
        // Starting from -1, which no row expects, shows that the 0 for "abc" was really written by
        // the call.
        int value = -1;
        EXPECT_EQ(manager.GetOptionInt("FormFolder", value), S_OK) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int, so negating it directly would give an expression of a wider type.
    EXPECT_EQ(manager.SetOptionInt("FormFolder", -2147483647 - 1), S_OK);
    EXPECT_EQ(Option(manager, "FormFolder"), "-2147483648");
}

// The same refusal by the core is seen through three setters: the narrow string form turns the
// core's E_INVALIDARG into E_FAIL, while the wide and integer forms return it unchanged. Callers
// that tell error codes apart depend on this difference.
TEST_F(ManagerFixture, SetOptionStringMapsFailuresWhileWideAndIntFormsPassThemOn) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    ASSERT_TRUE(KwPlat::RefuseCoreOption(helpers_.back(), "ColorModel", "Gray", E_INVALIDARG));
    // SetOptionInt hands its number on as decimal text, so the refusal for the value 7 is
    // registered under the string "7".
    ASSERT_TRUE(KwPlat::RefuseCoreOption(helpers_.back(), "ColorModel", "7", E_INVALIDARG));
    EXPECT_EQ(manager.SetOptionString("ColorModel", "Gray"), E_FAIL);
    EXPECT_EQ(manager.SetOptionW("ColorModel", u"Gray"), E_INVALIDARG);
    EXPECT_EQ(manager.SetOptionInt("ColorModel", 7), E_INVALIDARG);
    // None of the three refused writes may leave a trace, so the option still reads as it did at
    // the start.
    EXPECT_EQ(Option(manager, "ColorModel"), "RGB");
}

TEST_F(ManagerFixture, AbsentFeatureFallsBackToThePpdOnlyOnceInitialised) {
    // "MediaType" is mapped by a plug-in feature, so it has no feature object of its own.
    CDeviceModelMgr ps;
    std::string option;
    // Before initialisation there is no PPD to fall back to, so the same name that reads "Plain"
    // after InitPS fails here.
    EXPECT_EQ(ps.GetOptionString("MediaType", option), E_FAIL);
    ASSERT_EQ(InitPS(ps), S_OK);
    EXPECT_EQ(ps.FindFeature("MediaType"), nullptr);
    EXPECT_EQ(Option(ps, "MediaType"), "Plain");
    DWORD result = 0;
    // Writing the core option is observed through the plug-in feature mapped onto it: "Thick"
    // shows up as "Heavy", and "Transparency" further down as "Film".
    EXPECT_EQ(ps.SetOption("MediaType", "Thick", &result), S_OK);
    EXPECT_EQ(Option(ps, "PaperKind"), "Heavy");
    const PRINT_FEATURE_OPTION pair{"MediaType", "Transparency"};
    EXPECT_EQ(ps.SetOptionPair(&pair, &result), S_OK);
    EXPECT_EQ(Option(ps, "PaperKind"), "Film");
    // Other per-feature operations do not fall back.
    EXPECT_EQ(ps.GetFeatureType("MediaType"), Kwpf::kAbsentFeatureType);
    EXPECT_EQ(ps.GetFeatureInputType("MediaType"), Kwpf::kAbsentFeatureInputType);
    std::vector<std::string> options;
    EXPECT_EQ(ps.EnumOptions("MediaType", options, 0), E_FAIL);

    CDeviceModelMgr uni;
    ASSERT_EQ(InitUni(uni), S_OK);
    // With InitUni the fallback is not available even though the manager is initialised, so both
    // reading and setting the core name fail.
    EXPECT_EQ(uni.GetOptionString("MediaType", option), E_FAIL);
    EXPECT_EQ(uni.SetOption("MediaType", "Thick", &result), E_FAIL);
}

// Options can be read and written in a DEVMODE supplied by the caller, separately from the
// settings the manager itself holds.
TEST_F(ManagerFixture, OptionsOfADevmode) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    // The buffer needs room for the public structure and for the core's private data that follows
    // it; InitCoreDevmode is given the full size and fills both.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra);
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helpers_.back(), devmode, static_cast<DWORD>(buffer.size())));
    // The size passed on is computed from the structure's own fields, public part plus driver
    // extra, so it must be read after InitCoreDevmode has set them.
    const DWORD size = devmode->dmSize + devmode->dmDriverExtra;
    EXPECT_EQ(manager.SetOptionInDevmode(devmode, size, "ColorModel", "Gray"), S_OK);
    PCSTR option = nullptr;
    ASSERT_EQ(manager.GetOptionFromDevmode(devmode, size, "ColorModel", &option), S_OK);
    EXPECT_STREQ(option, "Gray");
    // The manager's own setting stays "RGB" although the buffer now says "Gray", which proves that
    // the write went only to the given DEVMODE.
    EXPECT_EQ(Option(manager, "ColorModel"), "RGB");
    // The PPD fallback reads the given DEVMODE too.
    ASSERT_EQ(manager.GetOptionFromDevmode(devmode, size, "MediaType", &option), S_OK);
    EXPECT_STREQ(option, "Plain");
    // The only pair names an unknown feature, so the whole call is expected to fail.
    PRINT_FEATURE_OPTION pairs[] = {{"NoSuchFeature", "X"}};
    DWORD written = 0;
    DWORD result = 0;
    EXPECT_EQ(manager.SetOptions(devmode, size, FALSE, pairs, 1, &written, &result), E_FAIL);
}

TEST_F(ManagerFixture, EnumerationsAndIndexes) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    PCSTR* array = nullptr;
    DWORD count = 0;
    EXPECT_EQ(manager.GetFeatureArray(nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(manager.GetFeatureArray(&array, nullptr), E_INVALIDARG);
    ASSERT_EQ(manager.GetFeatureArray(&array, &count), S_OK);
    // A list that already has an entry shows that enumeration appends and does not clear. Its size
    // is therefore the array's count plus one, and the first feature sits in second place.
    std::list<std::string> list{"kept"};
    ASSERT_EQ(manager.EnumFeaturesList(list), S_OK);
    ASSERT_EQ(list.size(), count + 1);
    EXPECT_EQ(list.front(), "kept");
    EXPECT_EQ(*std::next(list.begin()), array[0]);

    Strings options{"kept"};
    ASSERT_EQ(manager.EnumOptions("OutputColor", options, 0), S_OK);
    EXPECT_EQ(options, (Strings{"kept", "Color", "Gray", "Auto"}));
    // A mapped feature offers the options whose core options exist.
    options.clear();
    ASSERT_EQ(manager.EnumOptions("PaperKind", options, 0), S_OK);
    EXPECT_EQ(options, (Strings{"Normal", "Film", "Heavy"}));
    std::list<std::string> optionList;
    ASSERT_EQ(manager.EnumOptionsList("ColorModel", optionList, 0), S_OK);
    EXPECT_EQ(optionList, (std::list<std::string>{"RGB", "Gray"}));
    EXPECT_EQ(manager.GetOptionArray(nullptr, &array, &count, 0), E_INVALIDARG);
    EXPECT_EQ(manager.GetOptionArray("OutputColor", nullptr, &count, 0), E_INVALIDARG);
    // A name that is not found gives E_FAIL, distinct from the E_INVALIDARG for null arguments
    // just above.
    EXPECT_EQ(manager.GetOptionArray("NoSuchFeature", &array, &count, 0), E_FAIL);

    EXPECT_EQ(manager.GetOptionIndexOf("OutputColor", "Gray"), 1u);
    EXPECT_EQ(manager.GetOptionIndexOf("OutputColor", "Color"), 0u);
    // Matching is case sensitive, so "gray" is not found among Color, Gray and Auto, and the
    // result is their count, 3.
    EXPECT_EQ(manager.GetOptionIndexOf("OutputColor", "gray"), 3u);  // not listed: the count
    // An absent feature also gives 0, the same value as a match on the first option, so an index
    // of 0 alone does not prove that the option exists.
    EXPECT_EQ(manager.GetOptionIndexOf("NoSuchFeature", "Mono"), 0u);
    EXPECT_EQ(manager.GetOptionIndex("wmLogfont", "Arial"), 0u);    // a text feature lists nothing
}

// These calls return plain numbers and no HRESULT, so an unknown feature is only recognisable by
// its value: 11 for the input type and 0 for the type.
TEST_F(ManagerFixture, TypesOfFeatures) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    EXPECT_EQ(manager.GetFeatureTypeOf("DeviceLabel"), 2u);
    EXPECT_EQ(manager.GetFeatureTypeOf("OutputColor"), 1u);
    EXPECT_EQ(manager.GetFeatureTypeOf("DuplexUnit"), 2u);  // an installable option of the PPD
    EXPECT_EQ(manager.GetFeatureInputTypeOf("CopyCount"), 2u);
    EXPECT_EQ(manager.GetFeatureInputTypeOf("StatusButton"), 8u);
    EXPECT_EQ(manager.GetFeatureInputTypeOf("ColorModel"), 6u);
    EXPECT_EQ(manager.GetFeatureInputTypeOf("NoSuchFeature"), 11u);
    EXPECT_EQ(manager.GetFeatureTypeOf("NoSuchFeature"), 0u);
}

TEST_F(ManagerFixture, FeatureAttributeLists) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    struct Row {
        const char* feature;
        const char* attribute;
        HRESULT result;
        Strings values;
    };
    // One attribute can give several texts. An action is split into its kind, its target and an
    // optional page, so FinishingButton yields three. A character range stays one text with its
    // comma, and UserName's two ranges become two texts.
    const Row rows[] = {
        {"ProfileButton", "*Action:", S_OK, {"OpenDialog", "DLG_Profile"}},
        {"FinishingButton", "*Action:", S_OK, {"OpenDialog", "DLG_Finishing", "PAGE_Staple"}},
        {"StatusButton", "*Action:", S_OK, {"OpenDialog", ""}},  // no target given
        {"ProfileButton", "*Bitmap:", S_OK, {"kwmf4500lay.dll", "301"}},
        {"StampPattern", "DefaultOption", S_OK, {"4142317a"}},
        {"StampLevel", "DefaultOption", S_OK, {"AB1z"}},
        {"RegionalPaperSetting", "DefaultOption", S_OK, {"Inch"}},  // the user's country: United States
        {"JobName", "*MinMaxSb:", S_OK, {"0x20,0x7E"}},
        {"JobName", "*ErrMsgID:", S_OK, {"4075"}},
        {"UserName", "*MinMaxSb:", S_OK, {"0x20,0x7E", "0xA0,0xFF"}},
        {"UserName", "*InhibitCharsDb:", S_OK, {"0x81,0x5F"}},
        {"CopyCount", "*OEMDataType:", E_FAIL, {}},
        {"SPPaperSize", "*OEMDataType:", S_OK, {"TEMPORARY"}},
    };
    for (const Row& row : rows) {
        Strings values{"kept"};
        HRESULT hr = manager.GetFeatureAttributeList(row.feature, row.attribute, values);
        // Only success or failure is compared, not the exact code; the code is printed when the
        // check fails.
        EXPECT_EQ(SUCCEEDED(hr), SUCCEEDED(row.result)) << row.feature << " " << row.attribute << " " << hr;
        // The expected list starts with the same "kept" entry, so a row checks both that values
        // are appended and, for the failing CopyCount row, that the list is left alone.
        Strings expected{"kept"};
        expected.insert(expected.end(), row.values.begin(), row.values.end());
        EXPECT_EQ(values, expected) << row.feature << " " << row.attribute;
    }
    // An absent feature is asked of the core model; before there is one it fails.
    Strings values;
    EXPECT_EQ(manager.GetFeatureAttributeList("MediaType", "DefaultOption", values), S_OK);
    EXPECT_EQ(values, Strings{"Plain"});
    CDeviceModelMgr bare;
    values.clear();
    EXPECT_EQ(bare.GetFeatureAttributeList("MediaType", "DefaultOption", values), E_FAIL);
    EXPECT_TRUE(values.empty());
}

// The first value of an attribute read in place is the first value of its list, for every
// feature of the sample (plug-in and core features) and every kind of attribute, and it is
// missing exactly where the list fails.
TEST_F(ManagerFixture, FirstFeatureAttributeIsTheListsFirstValue) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    Strings features;
    ASSERT_EQ(manager.EnumFeatures(features), S_OK);
    // The names mix plug-in keywords, the core's DefaultOption and one attribute that does not
    // exist, so the agreement is tested for missing values as well as present ones.
    const char* const attributes[] = {"*OEMDataType:", "*FeatureProperty:", "*PrintFeatureMap:", "*DMOrder:",
                                      "*PPDKeywordMap:", "DefaultOption",   "*Action:",          "*Bitmap:",
                                      "*MinMaxSb:",     "*ErrMsgID:",       "*NoSuchAttribute:"};
    // Counts the pairs that had a value. Without the lower bound checked at the end, the loop
    // would also pass if both calls failed for everything.
    int found = 0;
    for (const std::string& feature : features) {
        for (const char* attribute : attributes) {
            Strings values;
            // A list call that succeeds but adds nothing has no first value, so it counts as
            // missing just like a failure.
            const bool listed = SUCCEEDED(manager.GetFeatureAttributeList(feature, attribute, values)) &&
                                !values.empty();
            std::string value = "before";
            const bool read = Kwpf::GetFirstFeatureAttribute(manager, feature, attribute, value);
            ASSERT_EQ(read, listed) << feature << " " << attribute;
            if (listed) {
                EXPECT_EQ(value, values.front()) << feature << " " << attribute;
                ++found;
            }
        }
    }
    EXPECT_GT(found, 500);
    std::string value;
    EXPECT_FALSE(Kwpf::GetFirstFeatureAttribute(manager, "NoSuchFeature", "*OEMDataType:", value));
}

TEST_F(ManagerFixture, OptionAttributeLists) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    struct Row {
        const char* feature;
        const char* option;
        const char* attribute;
        bool ok;
        Strings values;
    };
    // An unknown feature succeeds with an empty list, while an unknown option of an existing
    // feature fails. Callers therefore cannot take success to mean that values were found.
    const Row rows[] = {
        {"OutputMenu", "Tray", "*Action:", false, {}},  // OpenMenu without a target
        {"OutputMenu", "Bin", "*Action:", true, {"OpenDialog", "DLG_Bin"}},
        {"OutputMenu", "Face", "*Action:", true, {"Apply"}},
        {"NoSuchFeature", "Face", "*Action:", true, {}},
        {"AccountingSystem", "Numeric", "*MinMaxSb:", true, {"0x30,0x39"}},
        {"NoSuchFeature", "Numeric", "*MinMaxSb:", true, {}},
        {"OutputMenu", "Missing", "*MinMaxSb:", false, {}},
    };
    for (const Row& row : rows) {
        Strings values;
        HRESULT hr = manager.GetOptionAttributeList(row.feature, row.option, row.attribute, values);
        EXPECT_EQ(SUCCEEDED(hr), row.ok) << row.feature << " " << row.option << " " << row.attribute;
        EXPECT_EQ(values, row.values) << row.feature << " " << row.option << " " << row.attribute;
    }
}

// Points to thousandths of a millimetre, as the PostScript core gives paper data.
std::string Microns(int points) { return std::to_string(static_cast<LONG>(points * 25400.0 / 72.0 + 0.5)); }

TEST_F(ManagerFixture, PaperRectanglesAsLists) {
    // A PPD whose A4 imageable area is the rectangle (10, 20, 590, 822) in points from the top
    // left corner.
    std::string ppd = KwTest::ReadHostFile(KwPlat::MapPath(KwTest::SamplePPDPath()));
    const std::string line = "*ImageableArea A4/A4: \"12 12 583 830\"";
    const size_t at = ppd.find(line);
    // The replacement depends on this exact line in the sample PPD; if it is reworded there, the
    // test stops here and does not run on unchanged data.
    ASSERT_NE(at, std::string::npos);
    // PPD coordinates count from the bottom left, but on a page 842 points high the numbers stay
    // the same from the top: 842 - 822 = 20 and 842 - 20 = 822. The four values all differ, so a
    // swapped edge is detected.
    ppd.replace(at, line.size(), "*ImageableArea A4/A4: \"10 20 590 822\"");
    // The changed text goes to a file of its own, leaving the sample PPD as it was for other
    // tests.
    const std::u16string path = KwPlat::GetDriverFolder() + u"kwmf4500_area.ppd";
    KwTest::WriteHostFile(KwPlat::MapPath(path), ppd);

    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, nullptr, nullptr, path), S_OK);
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(manager.GetOptionAttribute("PaperSize", "A4", "ImageableArea", &type, &data, &size), S_OK);
    ASSERT_EQ(size, 16u);
    LONG rect[4];
    // The data comes back as a byte pointer, so it is copied into LONGs and not cast, which avoids
    // relying on its alignment. The 16 bytes checked above are four LONGs in the order left, top,
    // right, bottom.
    std::memcpy(rect, data, sizeof(rect));
    ASSERT_EQ(std::to_string(rect[0]), Microns(10));
    ASSERT_EQ(std::to_string(rect[1]), Microns(20));
    ASSERT_EQ(std::to_string(rect[2]), Microns(590));
    ASSERT_EQ(std::to_string(rect[3]), Microns(822));

    Strings values{"kept"};
    ASSERT_EQ(manager.GetOptionAttributeList("PaperSize", "A4", "ImageableArea", values), S_OK);
    // The list form reorders the rectangle to top, bottom, right, left. Here that is 7056, 289983,
    // 208139 and 3528 after the kept entry.
    EXPECT_EQ(values, (Strings{"kept", Microns(20), Microns(822), Microns(590), Microns(10)}));
    values.clear();
    ASSERT_EQ(manager.GetOptionAttributeList("PaperSize", "A4", "PaperDimension", values), S_OK);
    // Paper dimensions are listed as width, then height. Letter below converts without rounding:
    // 612 by 792 points are 215900 by 279400.
    EXPECT_EQ(values, (Strings{Microns(595), Microns(842)}));
    values.clear();
    ASSERT_EQ(manager.GetOptionAttributeList("PaperSize", "Letter", "PaperDimension", values), S_OK);
    EXPECT_EQ(values, (Strings{Microns(612), Microns(792)}));
    values.clear();
    EXPECT_EQ(manager.GetOptionAttributeList("PaperSize", "Missing", "ImageableArea", values), E_FAIL);
    EXPECT_TRUE(values.empty());
}

TEST_F(ManagerFixture, GlobalAttributesAndDisplayNames) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    std::string value;
    ASSERT_EQ(manager.GetGlobalAttributeString("*RegSubKey:", value), S_OK);
    EXPECT_EQ(value, "Kawa Print\\KW-MF4500");
    EXPECT_TRUE(FAILED(manager.GetGlobalAttributeString("*NoSuchKeyword:", value)));
    Kwpf::CDDAttribute node;
    EXPECT_EQ(manager.GetGlobalNode("*RegSubKey:", node), S_OK);
    // A manager that was never initialised has no global data to search, so a keyword found a
    // moment ago fails here.
    CDeviceModelMgr bare;
    EXPECT_EQ(bare.GetGlobalNode("*RegSubKey:", node), E_FAIL);

    std::u16string name;
    EXPECT_TRUE(manager.GetFeatureDisplayNameW("OutputColor", name));
    EXPECT_FALSE(name.empty());
    std::u16string optionName;
    // "Mono" is not among the options enumerated for OutputColor under InitPS, which are Color,
    // Gray and Auto, yet its display name can still be looked up.
    EXPECT_TRUE(manager.GetOptionDisplayNameW("OutputColor", "Mono", optionName));
    EXPECT_FALSE(optionName.empty());
    // Guards against the option lookup handing back the feature's own name.
    EXPECT_NE(optionName, name);
    EXPECT_FALSE(manager.GetFeatureDisplayNameW("NoSuchFeature", name));
    EXPECT_FALSE(manager.GetOptionDisplayNameW("NoSuchFeature", "Mono", name));
    PCWSTR text = nullptr;
    // The wide string forms above report only true or false. These pointer forms separate a null
    // argument, E_INVALIDARG, from an unknown feature, E_FAIL.
    EXPECT_EQ(manager.GetFeatureDisplayName(nullptr, &text), E_INVALIDARG);
    EXPECT_EQ(manager.GetFeatureDisplayName("OutputColor", nullptr), E_INVALIDARG);
    EXPECT_EQ(manager.GetOptionDisplayName("OutputColor", nullptr, &text), E_INVALIDARG);
    EXPECT_EQ(manager.GetOptionDisplayName("NoSuchFeature", "Mono", &text), E_FAIL);
}

}  // namespace
