// The pre-configuration file: reading the driver's section, presets, aliases, the item table,
// the generated description text and the checks on values pasted into it.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <filesystem>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "description/preconfig.h"
#include "testmachine.h"

namespace {

using Kwpf::CPreConfigInfo;
using Map = std::map<std::string, std::string>;

// The maps made from a section's lines, without a file.
struct Parsed {
    // The keys of all three maps are feature names such as OutputColor, not the item names used in
    // the file. This one holds SHOW, HIDE or DIMOUT; the other two hold option names.
    Map display;
    Map defaults;
    Map enforced;
    std::string text;
};

Parsed ParseSection(const std::vector<std::string>& lines) {
    // A null printer and an empty path leave the object without entries, so whatever the maps
    // contain comes from the lines given here.
    CPreConfigInfo info(nullptr, u"");
    // Presets have to be expanded before parsing, because a line such as DUPLEX_PRINT_LONG=on has
    // no item and kind of its own and stands for several ordinary entries.
    info.ParseLines(CPreConfigInfo::ExpandPresets(lines));
    return Parsed{info.GetDisplayMap(), info.GetDefaultMap(), info.GetEnforcedMap(), info.GetDescriptionText()};
}

TEST(PreConfigLinesTest, WorkedExamples) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Map display;
        Map defaults;
        Map enforced;
    };
    // The first entry for an item and kind wins, and expanded presets are placed ahead of explicit
    // lines. So with DUPLEX_PRINT_LONG=on the later Duplex.enforced=2 has no effect and the result
    // is DuplexLongEdge; with the preset off, the same line gives DuplexShortEdge. Presets are
    // switched on by "on" or "1" in any letter case, but not by "true". Unknown items, kinds and
    // values are dropped without affecting other lines.
    const Case cases[] = {
        {"preset lines come first", {"DUPLEX_PRINT_LONG=on", "Duplex.enforced=2"},
         {{"Duplex", "DIMOUT"}, {"DuplexOption", "DIMOUT"}}, {},
         {{"Duplex", "DuplexLongEdge"}, {"DuplexOption", "True"}}},
        {"preset off is dropped", {"DUPLEX_PRINT_LONG=off", "Duplex.enforced=2"}, {}, {},
         {{"Duplex", "DuplexShortEdge"}}},
        {"preset switch true is not on", {"MONOCOLOR_PRINT=true"}, {}, {}, {}},
        {"preset switch 1 and any case", {"monocolor_print=1", "SECURE_PRINT=ON"},
         {{"HardDisk", "DIMOUT"}, {"JobType", "DIMOUT"}, {"OutputColor", "DIMOUT"}}, {},
         {{"HardDisk", "True"}, {"JobType", "SecurePrint"}, {"OutputColor", "Gray"}}},
        {"alias gray", {"ColorMode.default=gray"}, {}, {{"OutputColor", "Gray"}}, {}},
        {"unknown value ignored", {"ColorMode.default=purple", "ColorMode.default=7"}, {}, {}, {}},
        {"memory size", {"Option_MemorySelect.default=512"}, {}, {{"InstalledMemory", "512MB"}}, {}},
        {"display any case", {"Duplex.display=DiMoUt"}, {{"Duplex", "DIMOUT"}}, {}, {}},
        {"display 3 ignored", {"Duplex.display=3"}, {}, {}, {}},
        {"display aliases", {"ColorMode.display=show", "Duplex.display=hide", "Banner.display=2"},
         {{"CoverType", "SHOW"}, {"Duplex", "HIDE"}, {"OutputColor", "SHOW"}}, {}, {}},
        {"no kind, no equals", {"Duplex=2", "Duplex.enforced", "Duplex=1.enforced"}, {}, {}, {}},
        {"unknown kind and item", {"Duplex.forced=1", "Staple.default=1"}, {}, {}, {}},
        {"first explicit line wins", {"Duplex.default=1", "Duplex.default=2"}, {}, {{"Duplex", "DuplexLongEdge"}}, {}},
        {"items and kinds any case", {"option_finisher.DEFAULT=FinisherA", "PUNCH_HOLE.Enforced=hole2or3"}, {},
         {{"Finisher", "AFinisher"}}, {{"HolePunchingSettings", "2_3_Holes"}}},
        {"false/true maps", {"Option_HCS.default=on", "Option_OCT.default=0", "Option_Glossy.default=2"}, {},
         {{"OffsetCatchTray", "False"}, {"Stacker", "True"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Display, default and enforced entries are compared together, so an entry that lands in
        // the wrong map fails twice.
        const Parsed parsed = ParseSection(c.lines);
        EXPECT_EQ(c.display, parsed.display);
        EXPECT_EQ(c.defaults, parsed.defaults);
        EXPECT_EQ(c.enforced, parsed.enforced);
    }
}

TEST(PreConfigLinesTest, ParseLineAndSectionName) {
    std::string item, kind, value;
    // The line is split at the first "=", and the item and kind at the dot before it. Later dots
    // and equal signs belong to the value, which is why "c.d=e" stays in one piece.
    ASSERT_TRUE(CPreConfigInfo::ParseLine("a.b=c.d=e", item, kind, value));
    EXPECT_EQ("a", item);
    EXPECT_EQ("b", kind);
    EXPECT_EQ("c.d=e", value);
    // The only dot stands after the equal sign, so there is no kind and the line is refused. The
    // next line has a kind but no equal sign and is refused too.
    EXPECT_FALSE(CPreConfigInfo::ParseLine("a=b.c", item, kind, value));
    EXPECT_FALSE(CPreConfigInfo::ParseLine("a.b", item, kind, value));

    // Blanks, hyphens and slashes become underscores while the letter case stays. This name has to
    // equal the section header in the file, or the section is not found.
    EXPECT_EQ("KW_Model_X_PS", CPreConfigInfo::GetSectionName(u"KW Model-X PS"));
    EXPECT_EQ("A_B_C", CPreConfigInfo::GetSectionName(u"A/B-C"));
}

TEST(PreConfigLinesTest, GeneratedTextOfTheSampleSection) {
    // Mixes a preset, an explicit line that the preset overrides, a display line that repeats the
    // preset's, and two items, TrueTypeFont and RegionalPaperSetting, that leave no trace in the
    // generated text.
    const Parsed parsed = ParseSection({"DUPLEX_PRINT_LONG=on", "Duplex.enforced=2", "ColorMode.default=gray",
                                        "Duplex.display=dimout", "Option_MemorySelect.default=512",
                                        "TrueTypeFont.default=1", "RegionalPaperSetting.default=mm"});
    // Display blocks come first, then the features one by one, and not in the order of the input
    // lines: InstalledMemory precedes Duplex. A default entry produces only a *Feature block. An
    // enforced entry also produces that block, then three rules that silently change the option
    // back, on a different choice, on opening and at the start of printing, and at last a rule
    // that dims the other options.
    const std::string expected =
        "*ForcedConstraintsArray: PreConfig_Duplex_display_DIMOUT\n"
        "{\n"
        "*Constraint: LIST(Duplex, DIMOUT, NONE)\n"
        "}\n"
        "*ForcedConstraintsArray: PreConfig_DuplexOption_display_DIMOUT\n"
        "{\n"
        "*Constraint: LIST(DuplexOption, DIMOUT, NONE)\n"
        "}\n"
        "*Feature: InstalledMemory\n"
        "{\n"
        "*DefaultOption: 512MB\n"
        "}\n"
        "*Feature: OutputColor\n"
        "{\n"
        "*DefaultOption: Gray\n"
        "}\n"
        "*Feature: Duplex\n"
        "{\n"
        "*DefaultOption: DuplexLongEdge\n"
        "}\n"
        "*ForcedConstraintsArray: PreConfig_Duplex_enforced_DuplexLongEdge\n"
        "{\n"
        "*Constraint: LIST(Duplex.!DuplexLongEdge, SILENTCHANGE, Duplex.DuplexLongEdge)\n"
        "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, Duplex.DuplexLongEdge)\n"
        "*Constraint: LIST(Printing:START, SILENTCHANGE, Duplex.DuplexLongEdge)\n"
        "}\n"
        "*ConstraintsArray: PreConfig_Duplex_dimout_DuplexLongEdge\n"
        "{\n"
        "*Constraint: LIST(Duplex.!DuplexLongEdge, DIMOUT, NONE)\n"
        "}\n"
        "*Feature: DuplexOption\n"
        "{\n"
        "*DefaultOption: True\n"
        "}\n"
        "*ForcedConstraintsArray: PreConfig_DuplexOption_enforced_True\n"
        "{\n"
        "*Constraint: LIST(DuplexOption.!True, SILENTCHANGE, DuplexOption.True)\n"
        "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, DuplexOption.True)\n"
        "*Constraint: LIST(Printing:START, SILENTCHANGE, DuplexOption.True)\n"
        "}\n"
        "*ConstraintsArray: PreConfig_DuplexOption_dimout_True\n"
        "{\n"
        "*Constraint: LIST(DuplexOption.!True, DIMOUT, NONE)\n"
        "}\n";
    // Compares the complete text, so block order, blanks and line ends are all fixed by this test.
    EXPECT_EQ(expected, parsed.text);
}

// The memory size is the one value copied from the file into the text: anything but a plain
// number is refused, so the text keeps the form above whatever the file holds.
TEST(PreConfigLinesTest, PastedMemorySizeMustBeANumber) {
    struct Case {
        const char* value;
        const char* option;  // null: refused
    };
    // Nine digits are accepted and ten are refused. A sign, a trailing blank, a quote, a percent
    // sign, a brace or a line break also refuses the whole value; nothing is trimmed or cut down
    // to its leading digits. "option1" passes because it has already become "1" when the check is
    // made.
    const Case cases[] = {
        {"512", "512MB"},
        {"option1", "1MB"},  // the value aliases apply first
        {"123456789", "123456789MB"},
        {"1234567890", nullptr},
        {"", nullptr},
        {"-1", nullptr},
        {"512 ", nullptr},
        {"512\"", nullptr},
        {"5%1", nullptr},
        {"1}\n*Feature: JobType", nullptr},
        {"1\r\n}\r\n*RegSubKey: x", nullptr},
        {"{", nullptr},
        {"1 // c", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Default and enforced entries are both tried, since either kind would carry the value
        // into the text.
        for (const char* kind : {"default", "enforced"}) {
            const Parsed parsed = ParseSection({std::string("Option_MemorySelect.") + kind + "=" + c.value});
            // Picks the map that belongs to the kind being tested; it refers to the local parsed
            // object and is valid only within this round.
            const Map& map = std::string(kind) == "default" ? parsed.defaults : parsed.enforced;
            if (c.option) {
                // Stops the test here if the entry is missing, as at() on the next line would
                // throw.
                ASSERT_EQ(1u, map.count("InstalledMemory"));
                EXPECT_EQ(c.option, map.at("InstalledMemory"));
            } else {
                // A refused value leaves neither an entry nor a block, so the feature is not
                // mentioned at all and no empty *DefaultOption line appears.
                EXPECT_TRUE(map.empty());
                EXPECT_TRUE(parsed.text.empty());
            }
        }
    }
}

// Fixture for tests that read real files through a printer. It keeps the opened handles and closes
// them after each test.
class PreConfigFileTest : public KwTest::MachineTest {
protected:
    // Adds a printer named after its driver and opens it. The handle stays owned by the fixture,
    // so tests must not close it. The driver name matters most: the section to read is derived
    // from it.
    HANDLE AddPrinter(const std::u16string& driverName, const std::vector<std::u16string>& files) {
        KwPlat::PrinterDefinition definition;
        definition.name = u"Printer " + driverName;
        definition.driverName = driverName;
        definition.dependentFiles = files;
        EXPECT_TRUE(KwPlat::AddPrinter(definition));
        HANDLE printer = nullptr;
        // OpenPrinterW takes a pointer to non-const characters, so it gets a copy that may be
        // written to.
        std::u16string name = definition.name;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        printers_.push_back(printer);
        return printer;
    }
    void TearDown() override {
        for (HANDLE printer : printers_) {
            ClosePrinter(printer);
        }
    }
    // Lists the files in the temporary folder whose names start with "DXD", the prefix of the
    // generated description files.
    std::vector<std::string> TempDxdFiles() {
        std::vector<std::string> found;
        // With an error code the iterator does not throw when the folder cannot be opened; the
        // loop then has nothing to visit and the list is empty.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(KwPlat::MapPath(u"C:\\Windows\\Temp\\"), ec)) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (entry.path().filename().string().rfind("DXD", 0) == 0) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    std::vector<HANDLE> printers_;
};

// The model's section and [DEFAULT] give different colours, so the value read tells which one was
// used. Only the model's section has a display line.
const char kPreconfigCfg[] =
    "[Log]\r\n"
    "Log=0\r\n"
    "[KW_Model_X_PS]\r\n"
    "ColorMode.default=gray\r\n"
    "Duplex.display=show\r\n"
    "[DEFAULT]\r\n"
    "ColorMode.default=color\r\n";

TEST_F(PreConfigFileTest, ReadsTheDriversSectionElseDefault) {
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\drv\\model.cfg"), kPreconfigCfg);
    // The driver name "KW Model-X PS" turns into the section name KW_Model_X_PS, which exists in
    // the file.
    HANDLE own = AddPrinter(u"KW Model-X PS", {u"C:\\drv\\model.cfg"});
    CPreConfigInfo info(own);  // the .cfg among the dependent files
    std::string value;
    ASSERT_TRUE(info.GetDefaultValue("OutputColor", value));
    EXPECT_EQ("Gray", value);
    // A default entry does not answer a question for an enforced one.
    EXPECT_FALSE(info.GetEnforcedValue("OutputColor", value));
    EXPECT_TRUE(Kwpf::IsPreConfigDisplayShown(&info, "Duplex"));
    // A feature without a display entry does not count as shown, and neither does any feature when
    // there is no configuration object, as the next check confirms.
    EXPECT_FALSE(Kwpf::IsPreConfigDisplayShown(&info, "OutputColor"));
    EXPECT_FALSE(Kwpf::IsPreConfigDisplayShown(nullptr, "Duplex"));

    HANDLE other = AddPrinter(u"KW Other PS", {});
    // This driver has no section of its own and no dependent files, so the path is given
    // explicitly and the entries come from [DEFAULT].
    CPreConfigInfo fallback(other, u"C:\\drv\\model.cfg");
    ASSERT_TRUE(fallback.GetDefaultValue("OutputColor", value));
    EXPECT_EQ("Color", value);
    // [DEFAULT] is used in place of a missing section and nothing is merged in: the display line
    // of the other model is not seen here.
    EXPECT_FALSE(Kwpf::IsPreConfigDisplayShown(&fallback, "Duplex"));
}

TEST_F(PreConfigFileTest, MissingOrEmptyFileGivesNoEntriesAndNoTemporaryFile) {
    HANDLE printer = AddPrinter(u"KW Model-X PS", {});
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\drv\\empty.cfg"), "");
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\drv\\other.cfg"), "[Something]\r\nColorMode.default=gray\r\n");
    // Covers no path, a path without a file, an empty file, and a file that has neither the
    // driver's section nor [DEFAULT].
    for (const char16_t* path : {u"", u"C:\\drv\\missing.cfg", u"C:\\drv\\empty.cfg", u"C:\\drv\\other.cfg"}) {
        CPreConfigInfo info(printer, path);
        EXPECT_TRUE(info.GetDescriptionText().empty());
        // The preset text shows that a failed write does not touch the output path.
        std::u16string written = u"unchanged";
        EXPECT_FALSE(info.WriteDescriptionFile(written));
        EXPECT_EQ(u"unchanged", written);
    }
    // Checked after all four attempts, so a temporary file left behind by any of them would be
    // found.
    EXPECT_TRUE(TempDxdFiles().empty());
}

TEST_F(PreConfigFileTest, WritesTheTextToATemporaryFileThatParses) {
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\drv\\model.cfg"),
                          "[KW_Model_X_PS]\r\nMONOCOLOR_PRINT=on\r\nOption_MemorySelect.default=256\r\n");
    HANDLE printer = AddPrinter(u"KW Model-X PS", {u"C:\\drv\\model.cfg"});
    CPreConfigInfo info(printer);
    std::u16string path;
    // The path is an output: the function picks the file name, and the caller gets a file that has
    // to be deleted later.
    ASSERT_TRUE(info.WriteDescriptionFile(path));
    EXPECT_EQ(0u, path.rfind(u"C:\\Windows\\Temp\\DXD", 0));
    EXPECT_EQ(info.GetDescriptionText(), KwTest::ReadHostFile(KwPlat::MapPath(path)));

    // The text is description text: it parses, and the constraint values lose their blanks.
    Kwpf::CDxdTree tree(path.c_str());
    // The parsed tree is turned into an image, the image is wrapped in a description, and the
    // access object runs the queries on that. Building from the tree has to come before the
    // description is queried.
    Kwpf::CDxdImage* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    Kwpf::CDeviceDescription_PlugIn_bin description(image);
    Kwpf::CDXDAccess access(&description);
    Kwpf::DXDNODE feature;
    // Keywords are looked up with their star and colon, and the value selects one block among
    // several with the same keyword.
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "OutputColor", &feature));
    std::string value;
    ASSERT_TRUE(access.GetChildValue(&feature, "*DefaultOption:", 0, value));
    // The file has no ColorMode line. Gray comes from the MONOCOLOR_PRINT preset, whose enforced
    // entry also writes a *DefaultOption.
    EXPECT_EQ("Gray", value);
    Kwpf::DXDNODE array;
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*ForcedConstraintsArray:",
                                        "PreConfig_OutputColor_enforced_Gray", &array));
    std::vector<std::string> rules;
    // Collects the values of all *Constraint lines in the block, in file order, which the
    // comparison below relies on.
    ASSERT_TRUE(access.GetValues(&array, "*Constraint:", rules, false));
    EXPECT_EQ((std::vector<std::string>{"LIST(OutputColor.!Gray,SILENTCHANGE,OutputColor.Gray)",
                                        "LIST(AllProp:OPEN,SILENTCHANGE,OutputColor.Gray)",
                                        "LIST(Printing:START,SILENTCHANGE,OutputColor.Gray)"}),
              rules);
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "InstalledMemory", &feature));
    ASSERT_TRUE(access.GetChildValue(&feature, "*DefaultOption:", 0, value));
    EXPECT_EQ("256MB", value);
    // WriteDescriptionFile leaves the file in place for its reader, so the test removes it once
    // the queries are done.
    DeleteFileW(path.c_str());
}

}  // namespace

namespace {

// Stands in for the data manager: answers the current option of one feature, or fails.
struct FakeDataMgr {
    // Maps a feature name to its current option. Leaving a feature out makes reading it fail.
    std::map<std::string, std::string> current;
    // The checks take the manager's type as a template parameter, so this signature is all they
    // need and no base class is involved. On failure the option is cleared, so a caller that
    // ignores the result sees an empty string.
    HRESULT GetOptionString(const std::string& feature, std::string& option) {
        auto it = current.find(feature);
        if (it == current.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
};

TEST(PreConfigCurrentTest, DefaultAndEnforcedEntriesAgainstTheCurrentOption) {
    CPreConfigInfo info(nullptr, u"");
    info.ParseLines(CPreConfigInfo::ExpandPresets({"ColorMode.default=gray", "Duplex.enforced=2"}));
    // The current options agree with both configured entries, which lets the table vary only the
    // option asked about.
    FakeDataMgr dm{{{"OutputColor", "Gray"}, {"Duplex", "DuplexShortEdge"}}};

    struct Case {
        const char* feature;
        const char* option;
        bool isDefault;
        bool isEnforced;
    };
    // Three things must agree for true: the entry of the right kind, the option asked about and
    // the current option. A default entry does not satisfy the enforced check or the other way
    // round, so no row is true in both columns.
    const Case cases[] = {
        {"OutputColor", "Gray", true, false},          // default entry, current, same option
        {"OutputColor", "Color", false, false},        // option differs from the entry
        {"Duplex", "DuplexShortEdge", false, true},    // enforced entry, current
        {"Duplex", "DuplexLongEdge", false, false},    // neither entry nor current
        {"Staple", "On", false, false},                // no entry, current unreadable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + "=" + c.option);
        EXPECT_EQ(c.isDefault, Kwpf::IsPreConfigDefaultCurrent(&info, c.feature, c.option, &dm));
        EXPECT_EQ(c.isEnforced, Kwpf::IsPreConfigEnforcedCurrent(&info, c.feature, c.option, &dm));
    }

    // The current option must match too, not only the entry.
    dm.current["OutputColor"] = "Color";
    // The entry still says Gray and Gray is asked about, but the current option is now Color, so
    // the answer turns false.
    EXPECT_FALSE(Kwpf::IsPreConfigDefaultCurrent(&info, "OutputColor", "Gray", &dm));
    // A data manager that cannot read the feature answers false.
    dm.current.erase("OutputColor");
    EXPECT_FALSE(Kwpf::IsPreConfigDefaultCurrent(&info, "OutputColor", "Gray", &dm));
    // The cast gives the null pointer a type from which the template parameter can be deduced. A
    // missing data manager gives false, like one that cannot read the feature.
    EXPECT_FALSE(Kwpf::IsPreConfigDefaultCurrent(&info, "OutputColor", "Gray", static_cast<FakeDataMgr*>(nullptr)));
}

}  // namespace
