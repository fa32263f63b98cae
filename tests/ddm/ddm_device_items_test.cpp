// The device, colour, image, layout, password and tray items, driven through the manager's item
// operations over a manager whose options, option lists, codes and attributes the test holds.
// Other items an adapter needs (the model identifier, a tray's width) are answered by their own
// adapters, reached through the manager.
#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "coreprinters.h"
#include "outside/ddmdeviceadapters.h"
#include "outside/ddmtrayadapters.h"
#include "outside/devicemodelmgrddm.h"
#include "paper/forms.h"
#include "testmachine.h"
#include "valueowner.h"

namespace {

using Options = std::map<std::string, std::string>;
using Texts = std::list<std::string>;

// A manager whose printer description is a set of maps, so a test states exactly which features,
// options, codes and limits exist. Current options live in the values map that ValueOwner
// provides, and the overrides below answer the questions about the description. A lookup that
// misses returns E_FAIL and leaves the output argument as it was, which is how tests make
// something unreadable: they erase the entry or never add it.
class DeviceOwner : public KwTest::ValueOwner {
public:
    // Options offered per feature, in order. The order matters, because the tray module and memory
    // items answer an option's index: "Memory1024MB" is third in the sample list and reads as 2.
    std::map<std::string, std::vector<std::string>> lists;
    // Keyed by feature and option. An option that is offered in lists but has no entry here is an
    // option without a code, a case that several tests rely on.
    std::map<std::pair<std::string, std::string>, std::string> codes;  // option "*DdmMap:"
    std::map<std::string, std::string> featureMaps;                    // feature "*DdmMap:"
    // Answers to "*MaxLength:", kept as text so that a test can also supply something that is not
    // a number.
    std::map<std::string, std::string> maxLengths;
    std::map<std::string, std::string> globals = {{"*MaxLocalForm:", "20"}, {"*MaxCommonForm:", "20"}};
    // Answers "*ModelID:" in place of the globals map, so an entry of that name in globals would
    // not be consulted. When empty, the attribute fails as if the description had none.
    std::string modelId = "0x903";

    // Takes the path of a DEVMODE read with a null DEVMODE, so that both ways of asking for an
    // option see the same values map.
    HRESULT GetOption(PCSTR feature, PCSTR* option) override { return GetOptionFromDevmode(nullptr, 0, feature, option); }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    // An absent feature fails, whereas a feature listed with no options would succeed with an
    // empty vector. The flags argument has no influence on the answer.
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD) override {
        auto it = lists.find(feature);
        if (it == lists.end()) return E_FAIL;
        options = it->second;
        return S_OK;
    }
    // Answers just the "*DdmMap:" attribute, with a one-element list. The code is handed over as
    // text, and the sample uses both decimal and hexadecimal: "0x10" for Transparency is what item
    // 6175 matches when it is set to 16.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& found) override {
        auto it = codes.find({feature, option});
        if (attribute != "*DdmMap:" || it == codes.end()) return E_FAIL;
        found = {it->second};
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& found) override {
        // Anything other than "*MaxLength:" is looked up in featureMaps, whatever the attribute is
        // called, so a new attribute needs its own branch here to avoid receiving "*DdmMap:"
        // codes.
        const auto& table = attribute == "*MaxLength:" ? maxLengths : featureMaps;
        auto it = table.find(feature);
        if (it == table.end()) return E_FAIL;
        found = {it->second};
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        if (attribute == "*ModelID:") {
            if (modelId.empty()) return E_FAIL;
            value = modelId;
            return S_OK;
        }
        auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
};

// A manager of a page language and model with the sample's option lists and codes.
struct Fixture {
    DeviceOwner owner;

    // Builds the whole description first and creates the adapters last. Page language, imager type
    // and model family decide which adapters exist, so they must be in place before
    // DdmInitAdapters; setting them afterwards changes what an adapter reads but not which
    // adapters were made. A null language or imager leaves its option unset, and a null model
    // leaves the identifier unreadable.
    explicit Fixture(const char* language = "PCL", const char* model = "0x903", const char* imager = nullptr) {
        if (language) owner.values["PDLKind"] = language;
        if (imager) owner.values["pfsst_ImagerType"] = imager;
        owner.modelId = model ? model : "";
        owner.lists["TrayComposition"] = {"4Tray", "4TrayHC"};
        owner.lists["InstalledMemory"] = {"Memory256MB", "Memory512MB", "Memory1024MB"};
        // KWL_2 is offered here without a code on purpose. It stands for a user form's keyword:
        // fitted output reads it as 256, and a tray holding it reads as a form code once that form
        // exists.
        owner.lists["OutputPaperSize"] = {"SameAsPaperSize", "A4", "A3", "Letter", "KWL_2"};
        // Tabloid gets no code below, which gives the booklet tests a size that item 262 cannot
        // translate and answers with 267.
        owner.lists["BookletOutputPaperSize"] = {"A4", "A3", "Tabloid"};
        // Thick1 gets no code below, so that a tray holding it makes the type item fail.
        owner.lists["PaperType"] = {"Plain", "Recycled", "Thick1"};
        owner.lists["BypassPaperType"] = {"Plain", "Transparency"};
        owner.lists["PaperColor"] = {"White", "Blue", "Other"};
        // The same three codes are entered under both features, because the tray tests translate
        // through PaperSize and item 262 through OutputPaperSize.
        for (const auto& [option, code] : std::map<std::string, std::string>{{"A4", "9"}, {"A3", "8"}, {"Letter", "1"}}) {
            owner.codes[{"PaperSize", option}] = code;
            owner.codes[{"OutputPaperSize", option}] = code;
        }
        owner.codes[{"BookletOutputPaperSize", "A4"}] = "9";
        owner.codes[{"BookletOutputPaperSize", "A3"}] = "8";
        owner.codes[{"PaperType", "Plain"}] = "1";
        owner.codes[{"PaperType", "Recycled"}] = "3";
        owner.codes[{"BypassPaperType", "Plain"}] = "1";
        owner.codes[{"BypassPaperType", "Transparency"}] = "0x10";
        owner.codes[{"PaperColor", "White"}] = "1";
        owner.codes[{"PaperColor", "Blue"}] = "2";
        // Must stay the last step: a second call keeps the existing adapter list, so adapters
        // cannot be chosen again after a later change.
        owner.DdmInitAdapters();
    }
};

// One request through the manager, and what it leaves.
struct Case {
    const char* name;
    // Stored after the fixture has created its adapters, so these options steer a request but not
    // the choice of adapter. The row that blanks PDLKind therefore still runs against the adapters
    // of a PCL printer.
    Options before;
    Kwpf::DdmItemId item;
    bool set;
    // For a read that succeeds without delivering a value, the expected number is -12345, the
    // marker RunCases puts in beforehand. In rows that expect a failed read it is not compared.
    int32_t value;  // written, or expected when read
    HRESULT result;
    Options after;   // options expected afterwards (only those named)
    // The default of -1 skips the check. Give 0 to prove that a refused or redundant request
    // stored nothing, since comparing options alone would miss a rewrite of the same text.
    int writes = -1; // option writes expected, when given
};

// Runs each row on a fixture of its own, so rows cannot influence one another and may be
// reordered. Language and model apply to the whole table, because they must be known when the
// adapters are created.
void RunCases(const std::vector<Case>& cases, const char* language = "PCL", const char* model = "0x903") {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(language, model);
        for (const auto& [feature, option] : c.before) f.owner.values[feature] = option;
        // Counting starts here, so that nothing done while the fixture was being built is charged
        // to the request.
        f.owner.writes = 0;
        if (c.set) {
            EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, c.item, c.value), c.result);
        } else {
            // A marker no row expects as a real answer. It tells an S_OK that wrote a value from
            // an S_OK that left the argument alone, as item 293 does for the graphics mode "Auto".
            LONG read = -12345;
            EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, c.item, &read), c.result);
            if (SUCCEEDED(c.result)) {
                EXPECT_EQ(read, c.value);
            }
        }
        // Indexing the map creates a missing feature as an empty string, so an option that was
        // never written shows up as an ordinary mismatch.
        for (const auto& [feature, option] : c.after) EXPECT_EQ(f.owner.values[feature], option) << feature;
        if (c.writes >= 0) {
            EXPECT_EQ(f.owner.writes, c.writes);
        }
    }
}

// Lists an item's values as text and checks the manager's true or false answer along the way.
// Success with an empty list and failure with an empty list are different outcomes here, so
// callers pass false for the latter. A mismatch is not fatal and the list is still returned.
Texts Values(DeviceOwner& owner, DWORD item, bool expected = true) {
    std::list<std::string> values;
    EXPECT_EQ(owner.DdmEnumItemValues(item, values), expected) << item;
    return values;
}

// ---- Device, colour, image and layout items ----------------------------------------------------

TEST(DdmDeviceItems, ReadsAndWrites) {
    // With pfsst_TonerSave "On" the saving has levels, and 29199 numbers them: 1 is Light, 3 is
    // Lightest, and an out-of-range 7 stores Off. Item 1320 is the on/off view of the same
    // feature, so switching on must not flatten a level already chosen; from Off it goes to
    // Lighter.
    const Options levels = {{"pfsst_TonerSave", "On"}, {"TonerSave", "Lightest"}};
    // With pfsst_TonerSave "Off" the feature is a plain switch. Its "On" reads as 2 through 29199,
    // and a level such as 3 is accepted without being stored.
    const Options plain = {{"pfsst_TonerSave", "Off"}, {"TonerSave", "Off"}};
    const Options expertCms = {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"}};
    const Options booklet = {{"BookletFitToNewPage", "On"}, {"BookletOutputPaperSize", "Tabloid"},
                             {"FitToNewPage", "Off"}, {"OutputPaperSize", "A3"}};
    // Item 5199 reads a different feature depending on pfsst_FeatureSet, so reading needs that set
    // while writing 1 works without it. For the densities, level L from -3 to 3 is the bit 1 << (L
    // + 3), shifted by 0 for low, 8 for middle and 16 for high. MiddleDensity_Magenta at -1 gives
    // bit 2, so 4 << 8 = 1024; writing 16384 = 64 << 8 gives bit 6, level 3. A value with two bits
    // set, such as 768, or a negative one, stores level 0, and a stored level outside the range,
    // such as 7, reads as the middle bit, 8.
    RunCases({
        {"RV set: 5199 reads the bidirectional switch", {{"pfsst_FeatureSet", "RV"}, {"BiDirectionalCommunication", "On"}},
         5199, false, 1, S_OK, {}},
        {"other set: 5199 reads the tray switch", {{"pfsst_FeatureSet", "OLT"}, {"GetTrayInfomation", "Off"}}, 5199,
         false, 0, S_OK, {}},
        {"feature set unreadable", {{"GetTrayInfomation", "On"}}, 5199, false, 0, E_FAIL, {}},
        {"5199 to 1 without a feature set", {}, 5199, true, 1, S_OK, {{"GetTrayInfomation", "On"}}},
        {"5199 to 2 fails", {{"pfsst_FeatureSet", "RV"}}, 5199, true, 2, E_FAIL, {}, 0},
        // Toner saving in levels keeps its level when switched on again.
        {"levels: 1320 to 1 keeps Lightest", levels, 1320, true, 1, S_OK, levels, 0},
        {"levels: 1320 to 0 gives Off", levels, 1320, true, 0, S_OK, {{"TonerSave", "Off"}}},
        {"levels, off: 1320 to 1 gives Lighter", {{"pfsst_TonerSave", "On"}, {"TonerSave", "Off"}}, 1320, true, 1, S_OK,
         {{"TonerSave", "Lighter"}}},
        {"plain: 1320 to 1 gives On", plain, 1320, true, 1, S_OK, {{"TonerSave", "On"}}},
        {"plain on: 29199 reads 2", {{"pfsst_TonerSave", "Off"}, {"TonerSave", "On"}}, 29199, false, 2, S_OK, {}},
        {"plain: 29199 to 3 changes nothing", plain, 29199, true, 3, S_OK, plain, 0},
        {"levels: 29199 to 1 gives Light", levels, 29199, true, 1, S_OK, {{"TonerSave", "Light"}}},
        {"levels: 29199 to 7 gives Off", levels, 29199, true, 7, S_OK, {{"TonerSave", "Off"}}},
        {"levels: 29199 reads 3", levels, 29199, false, 3, S_OK, {}},
        {"toner saving unreadable", {}, 1320, false, 0, E_FAIL, {}},
        {"1320 to 0 without the saving kind", {}, 1320, true, 0, S_OK, {{"TonerSave", "Off"}}},
        // Colour by page language: the PCL printer uses the "Pro" features.
        {"PCL: 287 reads ProColorTemperature", {{"ProColorTemperature", "6500K"}, {"RGBColorTemperature", "9300K"}},
         287, false, 1, S_OK, {}},
        {"287 to 2", {}, 287, true, 2, S_OK, {{"ProColorTemperature", "9300K"}}},
        {"287 to 3 fails", {}, 287, true, 3, E_FAIL, {}, 0},
        {"temperature outside the table", {{"ProColorTemperature", "4000K"}}, 287, false, 0, E_FAIL, {}},
        {"288 reads Darkest", {{"ProGammaCorrection", "Darkest"}}, 288, false, 4, S_OK, {}},
        {"288 to 0", {}, 288, true, 0, S_OK, {{"ProGammaCorrection", "Lightest"}}},
        {"page language unreadable", {{"PDLKind", ""}}, 288, true, 0, S_OK, {{"ProGammaCorrection", "Lightest"}}},
        // Tray module and memory answer the option's position.
        {"4TrayHC is at 1", {{"TrayComposition", "4TrayHC"}}, 4357, false, 1, S_OK, {}},
        {"4357 to 0", {{"TrayComposition", "4TrayHC"}}, 4357, true, 0, S_OK, {{"TrayComposition", "4Tray"}}},
        {"4357 to 2 is past the list", {{"TrayComposition", "4Tray"}}, 4357, true, 2, E_FAIL, {}, 0},
        {"4357 to -1 is before the list", {{"TrayComposition", "4Tray"}}, 4357, true, -1, E_FAIL, {}, 0},
        {"module not listed", {{"TrayComposition", "6Tray"}}, 4357, false, 0, E_FAIL, {}},
        {"4355 reads 2", {{"InstalledMemory", "Memory1024MB"}}, 4355, false, 2, S_OK, {}},
        {"4355 to 1", {}, 4355, true, 1, S_OK, {{"InstalledMemory", "Memory512MB"}}},
        {"4355 to 3 fails", {}, 4355, true, 3, E_FAIL, {}, 0},
        // Densities: one level bit, shifted by the density's place.
        {"396 of -1 reads 1024", {{"MiddleDensity_Magenta", "-1"}}, 396, false, 1024, S_OK, {}},
        {"396 to 16384 gives 3", {}, 396, true, 16384, S_OK, {{"MiddleDensity_Magenta", "3"}}},
        {"396 to two bits gives 0", {}, 396, true, 768, S_OK, {{"MiddleDensity_Magenta", "0"}}},
        {"394 of an odd level reads the middle", {{"HighDensity_Cyan", "7"}}, 394, false, 8 << 16, S_OK, {}},
        {"401 of -3 reads 1", {{"LowDensity_Black", "-3"}}, 401, false, 1, S_OK, {}},
        {"403 to 2 << 16 gives -2", {}, 403, true, 2 << 16, S_OK, {{"HighDensity_Black", "-2"}}},
        {"403 to a negative value gives 0", {}, 403, true, -1, S_OK, {{"HighDensity_Black", "0"}}},
        {"density unreadable", {}, 392, false, 0, E_FAIL, {}},
        // Stamp scale in tenths.
        {"wmScale 15 reads 150", {{"wmScale", "15"}}, 1856, false, 150, S_OK, {}},
        {"1856 to 155 stores 15", {}, 1856, true, 155, S_OK, {{"wmScale", "15"}}},
        {"1856 to -25 stores -2", {}, 1856, true, -25, S_OK, {{"wmScale", "-2"}}},
        // Page composition.
        {"booklet reads 2", {{"PageLayout", "Booklet"}}, 321, false, 2, S_OK, {}},
        {"poster reads 1", {{"PageLayout", "Poster"}}, 321, false, 1, S_OK, {}},
        {"321 to 2", {}, 321, true, 2, S_OK, {{"BookletLayout", "On"}, {"PageLayout", "Booklet"}}},
        {"321 to 1 on PCL", {}, 321, true, 1, S_OK, {{"BookletLayout", "Off"}, {"PageLayout", "Poster"}}},
        {"321 to 9", {{"PageLayout", "Booklet"}}, 321, true, 9, S_OK, {{"BookletLayout", "Off"}, {"PageLayout", "None"}}},
        // Gradation and mixed orientation on an ordinary family.
        {"gradation On reads 1", {{"GradationCorrection", "On"}}, 1366, false, 1, S_OK, {}},
        {"1366 to 1 gives On", {}, 1366, true, 1, S_OK, {{"GradationCorrection", "On"}}},
        {"landscape reads 2", {{"MixPageOrientation", "Landscape"}}, 328, false, 2, S_OK, {}},
        {"328 to 2 gives Landscape", {}, 328, true, 2, S_OK, {{"MixPageOrientation", "Landscape"}}},
        {"328 to 0 gives Portrait", {}, 328, true, 0, S_OK, {{"MixPageOrientation", "Portrait"}}},
    });
}

// The family is the model identifier without its last hexadecimal digit, so 0x863 is tested as
// family 0x860 and 0x7C3 as 0x7C0. An ordinary family reads Landscape as 2 and gradation On as 1;
// in 0x860 both read as 0, and writing follows the same reversed codes.
TEST(DdmDeviceItems, SpecialFamiliesReverseTheirCodes) {
    RunCases({
        {"0x860: Landscape reads 0", {{"MixPageOrientation", "Landscape"}}, 328, false, 0, S_OK, {}},
        {"0x860: 328 to 2 gives Portrait", {{"MixPageOrientation", "Landscape"}}, 328, true, 2, S_OK,
         {{"MixPageOrientation", "Portrait"}}},
        {"0x860: 328 to 0 gives Landscape", {}, 328, true, 0, S_OK, {{"MixPageOrientation", "Landscape"}}},
        {"0x860: gradation On reads 0", {{"GradationCorrection", "On"}}, 1366, false, 0, S_OK, {}},
        {"0x860: 1366 to 0 gives On", {}, 1366, true, 0, S_OK, {{"GradationCorrection", "On"}}},
        {"0x860: the tray module reads 1 whatever it holds", {{"TrayComposition", "4TrayHC"}}, 4357, false, 1, S_OK,
         {}},
    },
             "PCL", "0x863");
    // This family knows a single tray module code. Reading gives 1 even for 4TrayHC, and writing 1
    // or 2 stores 4Tray, so a write can change the module without an error.
    RunCases({
        {"0x7C0: module reads 1", {{"TrayComposition", "4TrayHC"}}, 4357, false, 1, S_OK, {}},
        {"0x7C0: 4357 to 2 gives 4Tray", {{"TrayComposition", "4TrayHC"}}, 4357, true, 2, S_OK,
         {{"TrayComposition", "4Tray"}}},
        {"0x7C0: 4357 to 1 gives 4Tray", {}, 4357, true, 1, S_OK, {{"TrayComposition", "4Tray"}}},
    },
             "PCL", "0x7C3");
    // The Kisyu variant answers its own code, the plain adapter the option's position.
    RunCases({
        {"0x7B0: 4TrayHC reads 2", {{"TrayComposition", "4TrayHC"}}, 4357, false, 2, S_OK, {}},
        {"0x7B0: another module reads 1", {{"TrayComposition", "4Tray"}}, 4357, false, 1, S_OK, {}},
        {"0x7B0: 4357 to 2 gives 4TrayHC", {}, 4357, true, 2, S_OK, {{"TrayComposition", "4TrayHC"}}},
        {"0x7B0: 4357 to 5 gives 4Tray", {}, 4357, true, 5, S_OK, {{"TrayComposition", "4Tray"}}},
        {"0x7B0: module unreadable", {}, 4357, false, 0, E_FAIL, {}},
    },
             "PCL", "0x7B3");
    // The same option read as 2 under 0x7B3 above. Here it reads as its index in the list
    // {"4Tray", "4TrayHC"}, so callers cannot carry a module code from one family to another.
    RunCases({{"0x800: 4TrayHC is at 1", {{"TrayComposition", "4TrayHC"}}, 4357, false, 1, S_OK, {}}}, "PCL", "0x800");

    // The Kisyu variant fills its list but answers false, so the manager lists nothing.
    Fixture special("PCL", "0x7C3");
    std::list<int32_t> modules;
    // Asks the adapter directly, because the manager's answer would hide the values behind the
    // false result.
    EXPECT_FALSE(special.owner.DdmFindAdapter(4357)->EnumItemValues(4357, modules));
    EXPECT_EQ(modules, (std::list<int32_t>{1}));
    EXPECT_EQ(Values(special.owner, 4357, false), Texts{});
    // The reversed families list 0 and 1, where an ordinary family lists 2 and 1.
    EXPECT_EQ(Values(special.owner, 328), (Texts{"0", "1"}));
    Fixture kisyu("PCL", "0x7B3");
    // Emptied so that values from the first adapter cannot end up in the second comparison.
    modules.clear();
    EXPECT_FALSE(kisyu.owner.DdmFindAdapter(4357)->EnumItemValues(4357, modules));
    EXPECT_EQ(modules, (std::list<int32_t>{1, 2}));
}

// Item 262 condenses four features into one number. The booklet switch is looked at first and
// selects BookletOutputPaperSize; otherwise FitToNewPage selects OutputPaperSize; with neither in
// force the answer is 267. Writing follows the same choice, so the same code lands in a different
// feature depending on the switch.
TEST(DdmDeviceItems, PostScriptItems) {
    // OutputPaperSize holds A3 with fitting off, so a read that looked at the wrong feature would
    // give 8 rather than 267.
    const Options booklet = {{"BookletFitToNewPage", "On"}, {"BookletOutputPaperSize", "Tabloid"},
                             {"FitToNewPage", "Off"}, {"OutputPaperSize", "A3"}};
    const Options fitted = {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}};
    // The write counts pin down the order of work. A code found in no option must fail before
    // FitToNewPage is touched, so that no half-made change remains, and an unreadable booklet
    // switch also stops a write before it stores anything. Reading is more lenient: with nothing
    // readable it answers 267. Writing 267 inside a booklet costs one write, leaving the fitting
    // switch alone.
    RunCases({
        {"booklet size without a code reads 267", booklet, 262, false, 267, S_OK, {}},
        {"booklet A3 reads 8", {{"BookletFitToNewPage", "On"}, {"BookletOutputPaperSize", "A3"}}, 262, false, 8, S_OK,
         {}},
        {"fitted A3 reads 8", fitted, 262, false, 8, S_OK, {}},
        {"fitted size without a paper code reads 256",
         {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "KWL_2"}}, 262, false, 256, S_OK,
         {}},
        {"nothing readable reads 267", {}, 262, false, 267, S_OK, {}},
        {"262 to 267 in a booklet switches only the booklet", booklet, 262, true, 267, S_OK,
         {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "Off"}}, 1},
        {"262 to 267 turns fitting off", fitted, 262, true, 267, S_OK, {{"FitToNewPage", "Off"}}},
        {"262 to 9 in a booklet", booklet, 262, true, 9, S_OK, {{"BookletOutputPaperSize", "A4"}}, 1},
        {"262 to 1 fits to Letter", {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "Off"}}, 262, true, 1, S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "Letter"}}},
        {"262 to an unknown code writes nothing", fitted, 262, true, 4242, E_FAIL, fitted, 0},
        {"booklet switch unreadable", {{"FitToNewPage", "On"}}, 262, true, 9, E_FAIL, {}, 0},
        // PostScript keeps colour in the "RGB" features and prints no posters.
        {"PS: 287 reads RGBColorTemperature", {{"ProColorTemperature", "9300K"}, {"RGBColorTemperature", "6500K"}},
         287, false, 1, S_OK, {}},
        {"PS: 288 to 3", {}, 288, true, 3, S_OK, {{"RGBGammaCorrection", "Dark"}}},
        {"PS: 321 to 1 fails", {{"PageLayout", "None"}}, 321, true, 1, E_FAIL, {{"PageLayout", "None"}}, 0},
    },
             "PS");
    // The result keeps the order of the option list: A4 gives 9, A3 gives 8 and Letter gives 1.
    // SameAsPaperSize has no code in the fixture and does not appear either.
    Fixture ps("PS");
    // The last option of the output list has no code of its own and is left out.
    EXPECT_EQ(Values(ps.owner, 262), (Texts{"9", "8", "1"}));
    EXPECT_EQ(Values(ps.owner, 321), (Texts{"0", "2"}));
    Fixture zrn("ZRN");
    // The poster value 1 comes after 2. The lists are compared in order, so sorting the values
    // would fail here.
    EXPECT_EQ(Values(zrn.owner, 321), (Texts{"0", "2", "1"}));
}

// The imager type is consulted when the adapters are created, so a colour printer and a printer of
// unreadable type have no adapter at all for 29215, rather than one that fails on each request.
TEST(DdmDeviceItems, NegativeImageOnlyOnMonochromeImagers) {
    Fixture mono("PS", "0x903", "Mono");
    EXPECT_NE(mono.owner.DdmFindAdapter(29215), nullptr);
    EXPECT_EQ(Values(mono.owner, 29215), (Texts{"1", "0"}));
    mono.owner.values["NegativeImage"] = "True";
    LONG value = 0;
    EXPECT_EQ(mono.owner.DdmGetItemNumber(nullptr, 0, 29215, &value), S_OK);
    EXPECT_EQ(value, 1);
    // A number outside the two listed values is not refused; 5 stores "False", just as 0 would be
    // expected to.
    EXPECT_EQ(mono.owner.DdmSetItemNumber(nullptr, 0, 29215, 5), S_OK);
    EXPECT_EQ(mono.owner.values["NegativeImage"], "False");
    EXPECT_EQ(mono.owner.DdmSetItemNumber(nullptr, 0, 29215, 1), S_OK);
    EXPECT_EQ(mono.owner.values["NegativeImage"], "True");
    // The adapter still exists after this, so the failure comes from the unreadable option and not
    // from a missing item.
    mono.owner.values.erase("NegativeImage");
    EXPECT_EQ(mono.owner.DdmGetItemNumber(nullptr, 0, 29215, &value), E_FAIL);
    Fixture colour("PS", "0x903", "Color");
    EXPECT_EQ(colour.owner.DdmFindAdapter(29215), nullptr);
    Fixture unknown("PS");
    EXPECT_EQ(unknown.owner.DdmFindAdapter(29215), nullptr);
}

// Item 293 folds GraphicsMode and ImageAdjustmentMode into one number. General is 2 whatever the
// adjustment holds, and in Expert mode the adjustment decides: CMS is 1, ICM is 3 and
// complementary colours is 4. A mode or adjustment outside these succeeds without writing a value,
// so a caller has to initialise its variable; an unreadable adjustment fails.
TEST(DdmDeviceItems, ColourManagementOnZrn) {
    const Options expertCms = {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"}};
    RunCases({
        {"expert CMS reads 1", expertCms, 293, false, 1, S_OK, {}},
        {"general reads 2", {{"GraphicsMode", "General"}}, 293, false, 2, S_OK, {}},
        {"another mode answers without a value", {{"GraphicsMode", "Auto"}}, 293, false, -12345, S_OK, {}},
        {"expert, adjustment outside the table", {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "X"}}, 293, false,
         -12345, S_OK, {}},
        {"expert, adjustment unreadable", {{"GraphicsMode", "Expert"}}, 293, false, 0, E_FAIL, {}},
        {"293 to 2 changes only the mode", expertCms, 293, true, 2, S_OK,
         {{"GraphicsMode", "General"}, {"ImageAdjustmentMode", "CMSAdjustment"}}, 1},
        {"293 to 4", {{"GraphicsMode", "General"}}, 293, true, 4, S_OK,
         {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ComplementaryColorConversion"}}},
        {"293 to 3", {}, 293, true, 3, S_OK, {{"ImageAdjustmentMode", "ICMAdjustment"}}},
    },
             "ZRN");
    // Setting 2 and reading back gives 2.
    Fixture f("ZRN");
    // Replaces the whole map, so PDLKind has to be given again or the page language would become
    // unreadable.
    f.owner.values = {{"PDLKind", "ZRN"}, {"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"}};
    // Leaves ImageAdjustmentMode at CMSAdjustment, so reading back 2 rather than 1 proves that the
    // graphics mode is considered first.
    ASSERT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 293, 2), S_OK);
    LONG value = 0;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 293, &value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Values(f.owner, 293), (Texts{"1", "2", "3", "4"}));
}

TEST(DdmDeviceItems, ValueLists) {
    Fixture f;
    EXPECT_EQ(Values(f.owner, 5199), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 1320), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 29199), (Texts{"0", "1", "2", "3"}));
    EXPECT_EQ(Values(f.owner, 287), (Texts{"0", "1", "2"}));
    EXPECT_EQ(Values(f.owner, 288), (Texts{"0", "1", "2", "3", "4"}));
    // These two items list positions and not codes: two offered modules give 0 and 1, three memory
    // sizes give 0 to 2.
    EXPECT_EQ(Values(f.owner, 4357), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 4355), (Texts{"0", "1", "2"}));
    // The seven level bits 1 to 64 for a low density. The middle densities are the same bits times
    // 256 and the high ones times 65536, so 64 becomes 16384 and 4194304.
    EXPECT_EQ(Values(f.owner, 392), (Texts{"1", "2", "4", "8", "16", "32", "64"}));
    EXPECT_EQ(Values(f.owner, 393), (Texts{"256", "512", "1024", "2048", "4096", "8192", "16384"}));
    EXPECT_EQ(Values(f.owner, 403), (Texts{"65536", "131072", "262144", "524288", "1048576", "2097152", "4194304"}));
    EXPECT_EQ(Values(f.owner, 1366), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 328), (Texts{"2", "1"}));
    // The stamp scale is a free number, so it has no list and the request answers false.
    EXPECT_EQ(Values(f.owner, 1856, false), Texts{});
    // Without its option list the memory item lists nothing and says so.
    f.owner.lists.erase("InstalledMemory");
    EXPECT_EQ(Values(f.owner, 4355, false), Texts{});
    // Without a model identifier the orientation item lists nothing.
    f.owner.modelId.clear();
    EXPECT_EQ(Values(f.owner, 328), Texts{});
}

// ---- Passwords and required items --------------------------------------------------------------

TEST(DdmDeviceItems, WriteOnlyPasswords) {
    // Password items and the features they write. Each pair is checked on a fresh fixture, so a
    // password stored under the wrong feature leaves "old" behind and fails the row.
    const std::pair<DWORD, const char*> items[] = {
        {29185, "MailboxPassword"},           {29186, "SecurePrintPasscode"},
        {29187, "JobOwnerNamePassword_Admin"}, {29188, "JobOwnerNamePassword_User"},
        {29189, "JobOwnerNamePassword_Popup"}, {29190, "BillingIDPassword_Admin"},
        {29191, "BillingIDPassword_User"},     {29192, "BillingIDPassword_Popup"},
    };
    for (const auto& [item, feature] : items) {
        SCOPED_TRACE(feature);
        Fixture f;
        f.owner.maxLengths[feature] = '8';
        f.owner.values[feature] = "old";
        DWORD valueClass = 99;
        // The item size is the declared maximum plus one for the terminator: 8 gives 9.
        EXPECT_EQ(f.owner.DdmGetItemType(item, &valueClass), 9u);
        EXPECT_EQ(valueClass, static_cast<DWORD>(Kwpf::kDdmClassText));
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, item, "s3cret", 6), S_OK);
        EXPECT_EQ(f.owner.values[feature], "s3cret");
        // Never given out, not even the one just written.
        char buffer[32] = "x";
        // The buffer starts as "x" and is larger than the nine characters required, so an empty
        // result means the adapter wrote an empty text, not that it refused or skipped the buffer.
        DWORD length = sizeof buffer;
        EXPECT_EQ(f.owner.DdmGetItemText(nullptr, 0, item, buffer, &length), S_OK);
        EXPECT_STREQ(buffer, "");
        // An empty text leaves the password.
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, item, "", 0), S_OK);
        EXPECT_EQ(f.owner.values[feature], "s3cret");
    }
    Fixture f;
    EXPECT_EQ(f.owner.DdmGetItemType(29185, nullptr), 0u);  // no "*MaxLength:"
    // The limit is looked up at each request, so changing the map after the adapters exist takes
    // effect. A limit that is not a number counts like a missing one and gives size 0, unlike "0",
    // which leaves room for the terminator.
    f.owner.maxLengths["MailboxPassword"] = "many";
    EXPECT_EQ(f.owner.DdmGetItemType(29185, nullptr), 0u);
    f.owner.maxLengths["MailboxPassword"] = "0";
    EXPECT_EQ(f.owner.DdmGetItemType(29185, nullptr), 1u);  // the terminator only
}

// The adapter stands in for items the device's own features leave uncovered. It compares the codes
// in the features' "*DdmMap:" attributes with its six required ids and keeps the rest, so
// HasItemIds turns false once each of the six is carried by a feature.
TEST(DdmDeviceItems, RequiredItemsOnlyWhereNoFeatureCarriesThem) {
    Fixture f;
    f.owner.featureMaps = {{"PaperSize", "8"}, {"OutputColor", "270"}};
    // Constructed directly, because the fixture had already created the manager's adapters before
    // featureMaps was filled.
    Kwpf::CDdmAdpt_RequisiteFeatures required(&f.owner);
    std::list<Kwpf::DdmItemId> ids;
    required.GetItemIds(ids);
    // Codes 8 and 270 are taken by PaperSize and OutputColor, which leaves four of the six, in the
    // adapter's own order.
    EXPECT_EQ(ids, (std::list<Kwpf::DdmItemId>{271, 1318, 383, 1355}));
    EXPECT_TRUE(required.HasItemIds());
    for (const auto& [feature, code] : std::map<std::string, std::string>{
             {"ImageQuality", "271"}, {"PrintAsGray", "1318"}, {"Margins", "383"}, {"BarcodeMode", "1355"}}) {
        f.owner.featureMaps[feature] = code;
    }
    EXPECT_FALSE(required.HasItemIds());

    // On a device without those features, fixed answers that take no writes.
    Fixture bare;
    // The fixed answer for each item. It is also the single entry in that item's value list, so a
    // caller that picks from the list gets the same number it reads.
    const std::pair<DWORD, LONG> answers[] = {{8, 9}, {270, 1}, {271, 1}, {383, 0}, {1318, 0}, {1355, 0}};
    for (const auto& [item, answer] : answers) {
        LONG value = -1;
        EXPECT_EQ(bare.owner.DdmGetItemNumber(nullptr, 0, item, &value), S_OK) << item;
        EXPECT_EQ(value, answer) << item;
        EXPECT_EQ(Values(bare.owner, item), (Texts{std::to_string(answer)})) << item;
    }
    bare.owner.writes = 0;
    // Succeeds although nothing is stored, so a caller cannot tell from the result that the value
    // was dropped.
    EXPECT_EQ(bare.owner.DdmSetItemNumber(nullptr, 0, 8, 1), S_OK);
    EXPECT_EQ(bare.owner.writes, 0);
}

TEST(DdmDeviceItems, CreatedByPageLanguageAndFamily) {
    // One page language and the adapters it should bring. A null language leaves PDLKind unset,
    // and the printer is then equipped like a PCL one.
    struct Row {
        const char* language;
        bool nonPostScript;  // 4355, 1366 and the required items
        bool postScript;     // 262 from the PostScript adapter
        bool zrn;            // 293
    };
    const Row rows[] = {{"PCL", true, false, false}, {"PS", false, true, false}, {"ZRN", true, false, true},
                        {nullptr, true, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language ? row.language : "(none)");
        Fixture f(row.language);
        // Items present for all four rows. Runs of ids are represented by their ends, such as 392
        // and 403 for the densities or 6145 and 6314 for the trays.
        for (DWORD item : {29185u, 29192u, 5199u, 1320u, 29199u, 287u, 288u, 4357u, 6145u, 6314u, 392u, 403u, 5889u,
                           5928u, 5929u, 5948u, 1856u, 321u, 328u}) {
            EXPECT_NE(f.owner.DdmFindAdapter(item), nullptr) << item;
        }
        for (DWORD item : {4355u, 1366u, 8u, 1355u}) {
            EXPECT_EQ(f.owner.DdmFindAdapter(item) != nullptr, row.nonPostScript) << item;
        }
        // Tests the adapter's type and not its mere presence, so the row holds whether or not
        // another adapter serves 262 for the other languages.
        EXPECT_EQ(dynamic_cast<Kwpf::CDdmAdpt_OutputPaperSize_PS*>(f.owner.DdmFindAdapter(262)) != nullptr,
                  row.postScript);
        EXPECT_EQ(f.owner.DdmFindAdapter(293) != nullptr, row.zrn);
    }
    // The tray-module adapter follows the model family.
    for (const char* model : {"0x7B0", "0x7BF", "0x7C1", "0x7D2", "0x865"}) {
        // 0x7B0 and 0x7BF both match, which shows that the last hexadecimal digit plays no part in
        // the choice.
        Fixture f("PCL", model);
        EXPECT_NE(dynamic_cast<Kwpf::CDdmAdpt_TrayModuleSelect_Kisyu*>(f.owner.DdmFindAdapter(4357)), nullptr) << model;
    }
    // 0x7E0 lies just past the listed families, and the empty identifier checks that an unreadable
    // model falls back to the plain adapter.
    for (const char* model : {"0x800", "0x903", "0x7E0", ""}) {
        Fixture f("PCL", model);
        EXPECT_EQ(dynamic_cast<Kwpf::CDdmAdpt_TrayModuleSelect_Kisyu*>(f.owner.DdmFindAdapter(4357)), nullptr) << model;
    }
}

// ---- Tray contents -----------------------------------------------------------------------------

TEST(DdmTrayItems, ReadsAndWrites) {
    // Trays 1 and 7 hold the same text but read differently: position 1 is a tray and answers 273
    // for undefined, while position 7 without a feeder is no tray and answers 0.
    const Options undefinedTrays = {{"PaperSize_Tray1", "*Undefined"}, {"PaperSize_Tray7", "*Undefined"},
                                    {"PaperSize_Tray5", "*Undefined"}};
    // For the first fifteen positions an id is a base plus the position: size 6144, direction
    // 6159, type 6174, width 6189, length 6204, and colour 6294. So 6152 is the size at position 8
    // and 6296 the colour of tray 2. Sides are stored a hundred times finer than they are
    // reported: "210000" reads as 2100, and writing 2970 stores "297000". With pfsst_FeedDirection
    // "FB" the two direction codes change places for reading and writing alike.
    RunCases({
        {"6152 (position 8) reads 0", {}, 6152, false, 0, S_OK, {}},
        {"6152 takes no write", {}, 6152, true, 9, S_OK, {}, 0},
        {"A4 in tray 1 reads 9", {{"PaperSize_Tray1", "A4"}}, 6145, false, 9, S_OK, {}},
        {"a custom size reads 275", {{"PaperSize_Tray2", "*Size:210000,297000"}}, 6146, false, 275, S_OK, {}},
        {"undefined in tray 1 reads 273", undefinedTrays, 6145, false, 273, S_OK, {}},
        {"undefined in tray 7 without a feeder reads 0", undefinedTrays, 6151, false, 0, S_OK, {}},
        {"size unreadable answers without a value", {}, 6145, false, -12345, S_OK, {}},
        {"6145 to 8", {}, 6145, true, 8, S_OK, {{"PaperSize_Tray1", "A3"}}},
        {"6145 to 273", {}, 6145, true, 273, S_OK, {{"PaperSize_Tray1", "*Undefined"}}},
        {"6145 to 0 writes nothing", {}, 6145, true, 0, S_OK, {}, 0},
        {"6145 to an unknown code fails", {}, 6145, true, 77, E_FAIL, {}, 0},
        {"LEF reads 1", {{"PaperDirection_Tray1", "LEF"}}, 6160, false, 1, S_OK, {}},
        {"reversed: LEF reads 2", {{"pfsst_FeedDirection", "FB"}, {"PaperDirection_Tray1", "LEF"}}, 6160, false, 2,
         S_OK, {}},
        {"reversed: 6160 to 2 stores LEF", {{"pfsst_FeedDirection", "FB"}}, 6160, true, 2, S_OK,
         {{"PaperDirection_Tray1", "LEF"}}},
        {"6160 to 1 stores LEF", {}, 6160, true, 1, S_OK, {{"PaperDirection_Tray1", "LEF"}}},
        {"6160 to 5 stores undefined", {}, 6160, true, 5, S_OK, {{"PaperDirection_Tray1", "*Undefined"}}},
        {"direction unreadable", {}, 6160, false, 0, E_FAIL, {}},
        {"6175 to 28 stores undefined", {}, 6175, true, 28, S_OK, {{"PaperType_Tray1", "*Undefined"}}},
        {"undefined type reads 28", {{"PaperType_Tray1", "*Undefined"}}, 6175, false, 28, S_OK, {}},
        {"recycled reads 3", {{"PaperType_Tray1", "Recycled"}}, 6175, false, 3, S_OK, {}},
        {"a type without a code fails", {{"PaperType_Tray1", "Thick1"}}, 6175, false, 0, E_FAIL, {}},
        {"6175 to 16 takes the bypass type", {}, 6175, true, 16, S_OK, {{"PaperType_Tray1", "Transparency"}}},
        {"6175 to 9 fails", {}, 6175, true, 9, E_FAIL, {}, 0},
        {"blue reads 2", {{"PaperColor_Tray2", "Blue"}}, 6296, false, 2, S_OK, {}},
        {"other colour reads 0", {{"PaperColor_Tray2", "Pink"}}, 6296, false, 0, S_OK, {}},
        {"6296 to 1", {}, 6296, true, 1, S_OK, {{"PaperColor_Tray2", "White"}}},
        {"6296 to 5 fails", {}, 6296, true, 5, E_FAIL, {}, 0},
        {"width 210000 reads 2100", {{"PaperWidth_Tray1", "210000"}}, 6190, false, 2100, S_OK, {}},
        {"length unreadable", {}, 6205, false, 0, E_FAIL, {}},
        {"6205 to 2970", {{"PaperSize_Tray1", "A4"}}, 6205, true, 2970, S_OK, {{"PaperLength_Tray1", "297000"}}},
    });
}

TEST(DdmTrayItems, TrayModuleTakesPositions) {
    // Trays 3 and 5 are both filled, so a result of 273 or 0 can only come from the module masking
    // the position, not from an empty feature.
    const Options full = {{"PaperSize_Tray3", "A4"}, {"PaperWidth_Tray3", "210000"}, {"PaperSize_Tray5", "A4"},
                          {"PaperWidth_Tray5", "210000"}};
    Options hc = full;
    hc["TrayComposition"] = "4TrayHC";
    // 4TrayHC masks position 3 and 4Tray masks position 5. A masked tray reads as undefined, 273,
    // for the size (6147 is 6144 + 3) and as 0 for the width (6192 is 6189 + 3), whatever its
    // features hold.
    RunCases({
        {"4TrayHC: 6147 reads 273", hc, 6147, false, 273, S_OK, {}},
        {"4TrayHC: 6192 reads 0", hc, 6192, false, 0, S_OK, {}},
        {"4TrayHC: 6149 reads tray 5", hc, 6149, false, 9, S_OK, {}},
        {"4Tray: 6149 reads 273", full, 6149, false, 273, S_OK, {}},
        {"4Tray: 6194 reads 0", full, 6194, false, 0, S_OK, {}},
        {"4Tray: 6147 reads tray 3", full, 6147, false, 9, S_OK, {}},
    });
}

// Some feeders move trays 7 and 8 to positions above 15, which have bases of their own: size item
// 6220 and direction item 6235 are both position 16.
TEST(DdmTrayItems, HighCapacityFeederSwapsPositions) {
    struct Row {
        const char* feeder;
        Kwpf::DdmItemId item;
        bool set;
        const char* feature;  // reached, or null for none
    };
    // With HCF2, direction item 6236 is position 17 and reaches tray 7, while the usual position 7
    // (6166) reaches nothing. HCF2A3 uses positions 18 and 19 for trays 7 and 8 and empties
    // position 11; HCF1A3 uses 16 for tray 7. With None and HCF1 the usual positions 7 and 11 stay
    // in use.
    const Row rows[] = {
        {"HCF2", 6236, false, "PaperDirection_Tray7"}, {"HCF2", 6236, true, "PaperDirection_Tray7"},
        {"HCF2", 6166, false, nullptr},                {"HCF2A3", 6223, false, "PaperSize_Tray8"},
        {"HCF2A3", 6155, false, nullptr},              {"HCF2A3", 6222, false, "PaperSize_Tray7"},
        {"HCF1A3", 6220, false, "PaperSize_Tray7"},    {"None", 6151, false, "PaperSize_Tray7"},
        {"HCF1", 6155, false, "PaperSize_Tray8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.feeder << " " << row.item);
        Fixture f;
        f.owner.lists["HCFTray"] = {"None", "HCF1", "HCF2", "HCF1A3", "HCF2A3"};
        f.owner.values["HCFTray"] = row.feeder;
        for (const char* tray : {"Tray7", "Tray8"}) {
            // A3 reads as 8 and SEF as 2, so the number returned also shows whether a size or a
            // direction was read; a position without a tray gives 0.
            f.owner.values[std::string("PaperSize_") + tray] = "A3";
            f.owner.values[std::string("PaperDirection_") + tray] = "SEF";
        }
        LONG value = -1;
        if (row.set) {
            EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, row.item, 1), S_OK);
            // Writing 1 must replace SEF by LEF in the tray the position was moved to, so writing
            // takes the same route as reading.
            EXPECT_EQ(f.owner.values[row.feature], "LEF");
            continue;
        }
        EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, row.item, &value), S_OK);
        EXPECT_EQ(value, row.feature ? (std::string(row.feature).find("Size") != std::string::npos ? 8 : 2) : 0);
    }
    // "*Undefined" on position 7: a tray when the feeder has options and swaps nothing.
    Fixture f;
    // No HCFTray options are offered yet, so the position counts as no tray and undefined reads as
    // 0.
    f.owner.values["PaperSize_Tray7"] = "*Undefined";
    LONG value = -1;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 6151, &value), S_OK);
    EXPECT_EQ(value, 0);
    f.owner.lists["HCFTray"] = {"None", "HCF1"};
    f.owner.values["HCFTray"] = "None";
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 6151, &value), S_OK);
    EXPECT_EQ(value, 273);
    // Position 11 holds a tray only with a feeder of the second kind.
    f.owner.values["PaperSize_Tray8"] = "*Undefined";
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 6155, &value), S_OK);
    EXPECT_EQ(value, 0);
    // HCFTray still holds "None"; only the offered options have changed. For position 11 it is
    // therefore the list, not the feeder currently selected, that turns 0 into 273.
    f.owner.lists["HCFTray"] = {"None", "HCF2"};
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 6155, &value), S_OK);
    EXPECT_EQ(value, 273);
}

TEST(DdmTrayItems, ItemsListedByPosition) {
    Fixture f;
    Kwpf::CDdmAdapter* trays = f.owner.DdmFindAdapter(6145);
    ASSERT_NE(trays, nullptr);
    std::list<Kwpf::DdmItemId> ids;
    trays->GetItemIds(ids);
    // Twenty positions with six items each.
    ASSERT_EQ(ids.size(), 120u);
    // Ids are grouped by position and not by kind: width, length, size, direction, type, colour
    // for position 1, then the same for position 2.
    EXPECT_EQ(std::vector<Kwpf::DdmItemId>(ids.begin(), std::next(ids.begin(), 12)),
              (std::vector<Kwpf::DdmItemId>{6190, 6205, 6145, 6160, 6175, 6295, 6191, 6206, 6146, 6161, 6176, 6296}));
    // Position 20, the last. Five kinds come from the second set of bases, while colour simply
    // continues its run to 6314.
    EXPECT_EQ(std::vector<Kwpf::DdmItemId>(std::prev(ids.end(), 6), ids.end()),
              (std::vector<Kwpf::DdmItemId>{6269, 6284, 6224, 6239, 6254, 6314}));
    EXPECT_EQ(Values(f.owner, 6145), Texts{});
    LONG value = 0;
    // 6144 is the size base itself, which would be position 0.
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 6144, &value), E_FAIL);
    // Used without the manager, which would not pass on an id that the adapter does not list. This
    // reaches the adapter's own check of the id.
    Kwpf::CDdmAdpt_PaperInDevice alone(&f.owner);
    int32_t number = 0;
    EXPECT_EQ(alone.GetItemNumber(nullptr, 0, 6300 - 6, &number), E_FAIL);  // between the colour bases
    // One past 6314, the colour item of the last position.
    EXPECT_EQ(alone.SetItemNumber(nullptr, 0, 6315, 1), E_FAIL);
}

// ---- User forms --------------------------------------------------------------------------------

// A manager over the sample printer's description, so that the user forms are the printer's.
class DdmFormItems : public KwTest::MachineTest {
protected:
    // The handle must be given to the manager before a test touches the forms, since they are the
    // printer's. The tray sides are set crosswise on purpose, wider than long, so that tests can
    // see sides being ordered and forms being matched after a turn.
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW Ddm Forms"));
        std::u16string name = u"KW Ddm Forms";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        f_.owner.SetPrinterHandle(printer_);
        f_.owner.values["PaperWidth_Tray1"] = "297000";  // 2970
        f_.owner.values["PaperLength_Tray1"] = "210000"; // 2100
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, in which case there may be
        // no handle to close.
        if (printer_) ClosePrinter(printer_);
    }
    // Adds a per-user form with its sides in the fine unit, so 100000 is reported as 1000. The
    // order of calls matters: it fixes a form's index, and the keywords that follow are KWL_1,
    // KWL_2 and so on.
    void AddForm(const std::u16string& name, int32_t width, int32_t length) {
        Kwpf::PaperSizeEntry form;
        form.displayName = name;
        form.kind = Kwpf::PaperSizeKind::Local;
        form.width = width;
        form.length = length;
        ASSERT_TRUE(Kwpf::CForm::GetInstance(&f_.owner)->AddForm(form));
    }
    // Returns -1 when the request left the number alone, so a form that is missing, which reads as
    // 0, stays distinguishable from an untouched value.
    LONG Read(DWORD item, HRESULT expected = S_OK) {
        LONG value = -1;
        EXPECT_EQ(f_.owner.DdmGetItemNumber(nullptr, 0, item, &value), expected) << item;
        return value;
    }
    std::string Name(DWORD item) {
        // Starts as "x" so that an empty name has to be written by the adapter to pass.
        char buffer[64] = "x";
        DWORD length = sizeof buffer;
        EXPECT_EQ(f_.owner.DdmGetItemText(nullptr, 0, item, buffer, &length), S_OK);
        return buffer;
    }

    HANDLE printer_ = nullptr;
    Fixture f_;
};

TEST_F(DdmFormItems, NoFormsGiveZeroAndEmptyNames) {
    EXPECT_EQ(Read(5889), 0);
    EXPECT_EQ(Read(5909), 0);
    EXPECT_EQ(Name(5929), "");
    // The size of a name item is fixed at 32 characters and does not depend on the form existing.
    EXPECT_EQ(f_.owner.DdmGetItemType(5929, nullptr), 32u);
    // Without a matching form a custom size is written as its two sides, the shorter first.
    EXPECT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 275), S_OK);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "*Size:210000,297000");
    EXPECT_EQ(Read(6145), 275);
    // A code naming a form that does not exist is taken without effect.
    f_.owner.writes = 0;
    EXPECT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 263), S_OK);
    EXPECT_EQ(f_.owner.writes, 0);
}

// Forms are reached by index in three runs of twenty: widths from 5889, lengths from 5909 and
// names from 5929. An index past the existing forms gives 0 or an empty name with S_OK, while
// 5949, past the last name item, is no form item and fails.
TEST_F(DdmFormItems, FormsByIndex) {
    AddForm(u"Alpha", 100000, 150000);
    AddForm(u"Beta", 210000, 297500);
    EXPECT_EQ(Read(5889), 1000);
    EXPECT_EQ(Read(5909), 1500);
    EXPECT_EQ(Read(5890), 2100);
    EXPECT_EQ(Read(5910), 2975);
    EXPECT_EQ(Name(5929), "Alpha");
    EXPECT_EQ(Name(5930), "Beta");
    EXPECT_EQ(Name(5931), "");
    EXPECT_EQ(Read(5891), 0);
    LONG value = 0;
    EXPECT_EQ(f_.owner.DdmGetItemNumber(nullptr, 0, 5949, &value), E_FAIL);

    // A custom size matches a form lying crosswise within 10 on each side (2970 x 2100 read).
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 275), S_OK);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "KWL_2");
    // 263 names the second form; a per-user form whose keyword is an output size without a
    // code reads back as its form code.
    f_.owner.values["PaperSize_Tray1"] = "A4";
    // Form codes start at 262 for the first form, so 263 is Beta.
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 263), S_OK);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "KWL_2");
    EXPECT_EQ(Read(6145), 263);
    // Keyword not among the output sizes: no tray code of its own.
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 262), S_OK);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "KWL_1");
    // Undefined, although the form exists and its keyword was written a moment ago: writing a form
    // does not guarantee reading the same code back.
    EXPECT_EQ(Read(6145), 273);
}

TEST_F(DdmFormItems, OneFormAndTheCommonFormsAfterThePerUserOnes) {
    AddForm(u"Alpha", 100000, 150000);
    f_.owner.values["PaperSize_Tray1"] = "A4";
    f_.owner.writes = 0;
    // With one form, 263 names a second that is not there. The request succeeds and the tray keeps
    // its size.
    EXPECT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 263), S_OK);
    EXPECT_EQ(f_.owner.writes, 0);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "A4");
    // A form of the spooler's forms database comes after the per-user forms.
    std::u16string name = u"Common Slip";
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = name.data();
    // Spooler forms are measured in thousandths of a millimetre, the same unit the tray sides are
    // stored in, so 120000 reads as 1200.
    form.Size = {120000, 180000};
    form.ImageableArea = {0, 0, 120000, 180000};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
    // The form went straight to the spooler and not through CForm, so its list has to be loaded
    // again before the new form gets an index.
    ASSERT_TRUE(Kwpf::CForm::GetInstance(&f_.owner)->ReloadForms());
    EXPECT_EQ(Name(5929), "Alpha");
    EXPECT_EQ(Name(5930), "Common Slip");
    EXPECT_EQ(Read(5890), 1200);
    EXPECT_EQ(Read(5910), 1800);
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 263), S_OK);
    const std::string keyword = f_.owner.values["PaperSize_Tray1"];
    // The prefix tells a common form from a per-user one, whose keyword starts with KWL_.
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(keyword.rfind("KWC_", 0), 0u) << keyword;
    // Only a per-user form has a tray code of its own: the common form's keyword, listed as an
    // output size without a code, reads as a custom size.
    f_.owner.lists["OutputPaperSize"].push_back(keyword);
    EXPECT_EQ(Read(6145), 275);
}

TEST_F(DdmFormItems, NewWidthRewritesACustomSize) {
    f_.owner.values["PaperSize_Tray1"] = "*Size:210000,297000";
    // Changing one side must also refresh a size that spells the sides out. The new 3000 is
    // combined with the stored length 210000 and written shorter side first; without this the tray
    // would keep describing the old paper.
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6190, 3000), S_OK);
    EXPECT_EQ(f_.owner.values["PaperWidth_Tray1"], "300000");
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "*Size:210000,300000");
    // A standard size stays when its width changes.
    f_.owner.values["PaperSize_Tray1"] = "A4";
    ASSERT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6205, 2000), S_OK);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "A4");
    // An unreadable width leaves no size to write.
    f_.owner.values.erase("PaperWidth_Tray1");
    f_.owner.values["PaperSize_Tray1"] = "A4";
    // Both sides are needed to build the text, so the request fails before the size is replaced.
    EXPECT_EQ(f_.owner.DdmSetItemNumber(nullptr, 0, 6145, 275), E_FAIL);
    EXPECT_EQ(f_.owner.values["PaperSize_Tray1"], "A4");
}

}  // namespace

// ---- The second model family ---------------------------------------------------------------------

namespace {

// Runs on a real CDeviceModelMgrDdm over an installed printer, so the model identifier and option
// lists come from that printer's description and not from maps.
class DdmSecondFamily : public KwMgrTest::ManagerFixture {};

TEST_F(DdmSecondFamily, KwP2000IsAnOrdinaryFamily) {
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Small", "KW-P2000"));
    HANDLE small = Open(u"KW Small");
    ASSERT_NE(small, nullptr);
    Kwpf::CDeviceModelMgrDdm manager;
    // Has to precede DdmInitAdapters, because the adapters are chosen from the description this
    // loads.
    ASSERT_EQ(InitPS(manager, small), S_OK);
    manager.DdmInitAdapters();
    LONG model = 0;
    // Item 5137 delivers the model identifier as a number. 0x903 is also the default model of the
    // fixture above, so the results below can be compared with its ordinary family.
    ASSERT_EQ(manager.DdmGetItemNumber(nullptr, 0, 5137, &model), S_OK);
    EXPECT_EQ(model, 0x903);
    // The plain tray-module adapter, and the orientation codes of an ordinary family.
    Kwpf::CDdmAdapter* module = manager.DdmFindAdapter(4357);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(dynamic_cast<Kwpf::CDdmAdpt_TrayModuleSelect_Kisyu*>(module), nullptr);
    std::list<std::string> values;
    ASSERT_TRUE(manager.DdmEnumItemValues(328, values));
    EXPECT_EQ(values, (Texts{"2", "1"}));
}

}  // namespace
