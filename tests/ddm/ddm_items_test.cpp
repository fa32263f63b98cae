// The specialised item adapters, driven through the manager's item operations over a manager
// whose feature options, option lists and attributes the test holds. Items that belong to other
// adapters (orientation, pages per sheet, binding, stamp, adjustments) are served by a stand-in
// adapter, so every read and write of another item goes through the manager as it does on a
// device.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/scramble.h"
#include "outside/ddmadapter.h"
#include "outside/devicemodelmgrddm.h"
#include "valueowner.h"

namespace {

using Options = std::map<std::string, std::string>;

// Stands in for the manager's view of a device: each lookup is answered from a map or string the
// test fills. A missing entry gives E_FAIL and leaves the output argument alone, so a test makes a
// feature "unreadable" simply by not setting it. The option values, the write counter and the set
// of refused features used below come from the base class.
class ItemsOwner : public KwTest::ValueOwner {
public:
    // Keyed by feature name. The order of each list matters, because the value lists the tests
    // expect follow it.
    std::map<std::string, std::vector<std::string>> lists;  // option lists
    // Keyed by the option name alone, since GetOptionAttributeList checks the feature separately.
    // An option left out here has no paper code.
    std::map<std::string, std::string> paperCodes;          // "*DdmMap:" of PaperSize options
    // Keyed by feature, with the length as text, so a test can also supply a value such as "-4".
    std::map<std::string, std::string> maxLengths;          // "*MaxLength:" of features
    // Hexadecimal text, as the attribute would deliver it. Clearing it makes the "*ModelID:"
    // lookup fail.
    std::string modelId = "0x7C3";
    // Borrowed pointer to a DEVMODE in the test's own scope. It stays null unless a test sets it,
    // and then requests that pass no DEVMODE fall back to it.
    DEVMODEW* held = nullptr;

    // Takes the same route as a read with a DEVMODE, passing null and size 0, so both kinds of
    // read share one source.
    HRESULT GetOption(PCSTR feature, PCSTR* option) override {
        return GetOptionFromDevmode(nullptr, 0, feature, option);
    }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        // Uses find rather than operator[], so asking for an unset feature does not create an
        // empty option that later reads would find.
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    // Hands out a copy of the whole list; the flags argument has no influence on the answer.
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD) override {
        auto it = lists.find(feature);
        if (it == lists.end()) return E_FAIL;
        options = it->second;
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& found) override {
        // The code is found by option name, but the request must name PaperSize. An adapter for
        // OutputPaperSize or FinishingSize therefore has to ask for the code under PaperSize, or
        // it gets E_FAIL.
        auto it = paperCodes.find(option);
        if (feature != "PaperSize" || attribute != "*DdmMap:" || it == paperCodes.end()) return E_FAIL;
        found = {it->second};
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& found) override {
        // Any attribute other than "*MaxLength:" fails, even for a feature that has an entry.
        auto it = maxLengths.find(feature);
        if (attribute != "*MaxLength:" || it == maxLengths.end()) return E_FAIL;
        found = {it->second};
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        if (attribute != "*ModelID:" || modelId.empty()) return E_FAIL;
        value = modelId;
        return S_OK;
    }
    DEVMODEW* GetPublicDevmode() override { return held; }
};

// The items of other adapters: numbers and one text, held by the test.
class OtherItems : public Kwpf::CDdmAdapter {
public:
    // An id without an entry fails to read, although GetItemIds still announces it. A write
    // creates the entry, so tests can also look here to see what another adapter wrote through the
    // manager.
    std::map<Kwpf::DdmItemId, int32_t> numbers;
    std::u16string stampName = u"Draft";

    explicit OtherItems(Kwpf::IDeviceModelMgr* owner) : CDdmAdapter(owner, Kwpf::kDdmKindPerItem, 0) {}
    // Announces a fixed set of ids whatever the numbers map holds. The loop includes both ends and
    // adds the twelve ids 274 to 285, which the reads of item 273 draw on.
    void GetItemIds(std::list<Kwpf::DdmItemId>& ids) override {
        ids.insert(ids.end(), {7, 267, 295, 297, 465, 1314, 1855});
        for (Kwpf::DdmItemId id = 274; id <= 285; ++id) ids.push_back(id);
    }
    HRESULT GetItemNumber(DEVMODEW*, DWORD, Kwpf::DdmItemId id, int32_t* value) override {
        auto it = numbers.find(id);
        if (it == numbers.end()) return E_FAIL;
        *value = it->second;
        return S_OK;
    }
    // Accepts any value without a range check, so a test sees exactly what the adapter under test
    // passed on.
    HRESULT SetItemNumber(DEVMODEW*, DWORD, Kwpf::DdmItemId id, int32_t value) override {
        numbers[id] = value;
        return S_OK;
    }
    // Item 297 is the one text item, with a size of 64; the rest are 4-byte integers. The feature
    // name is cleared because none of these items is backed by an option. The size pointer may be
    // null.
    bool GetItemTypeAndSize(Kwpf::DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) override {
        feature.clear();
        *kind = id == 297 ? Kwpf::kDdmKindText : Kwpf::kDdmKindInteger;
        if (size) *size = id == 297 ? 64 : 4;
        return true;
    }
    // Any id but 297 is refused, so a text request routed to a number item shows up as a failure.
    HRESULT GetItemTextW(DEVMODEW*, DWORD, Kwpf::DdmItemId id, std::u16string& text) override {
        if (id != 297) return E_FAIL;
        text = stampName;
        return S_OK;
    }
    HRESULT SetItemTextW(DEVMODEW*, DWORD, Kwpf::DdmItemId id, const std::u16string& text) override {
        if (id != 297) return E_FAIL;
        stampName = text;
        return S_OK;
    }
};

// A manager of the page language with the sample's option lists and the stand-in items.
struct DdmItemsFixture {
    ItemsOwner owner;
    OtherItems* others = nullptr;

    // A null language leaves PDLKind unset, which is how a test gets a manager with an unreadable
    // page language. OSType is likewise set only on request.
    explicit DdmItemsFixture(const char* language = "PCL", const char* system = nullptr) {
        if (language) owner.values["PDLKind"] = language;
        if (system) owner.values["OSType"] = system;
        owner.lists["WatermarkOptions"] = {"Foreground", "Transparency", "Background"};
        owner.lists["StapleInMenu"] = {"Off", "Staple1", "Staple2", "Staple4"};
        owner.lists["JobType"] = {"NormalPrint", "SecurePrint", "SamplePrint", "SaveToMailBox", "DelayedPrint", "Fax",
                                  "Form"};
        owner.lists["PaperSize"] = {"A4", "Letter", "A3", "LONG_A"};
        // LONG_B is offered here but gets no entry in paperCodes below, so it shows how an output
        // size without a code is treated: left out of the value list of 262, yet reachable by
        // writing 312.
        owner.lists["OutputPaperSize"] = {"SameAsPaperSize", "A4", "A3", "LONG_A", "LONG_B"};
        // Custom has no paper code either, so the value list of item 29280 holds two entries for
        // these three options.
        owner.lists["FinishingSize"] = {"A4", "Letter", "Custom"};
        owner.lists["BodyPaperSize"] = {"A4", "A3"};
        owner.lists["CoverPaperSize"] = {"A3"};
        owner.paperCodes = {{"A4", "9"}, {"Letter", "1"}, {"A3", "8"}, {"LONG_A", "311"}};
        // The options must be in place before this call, because which adapters are created
        // depends on the page language and system. Setting PDLKind later would leave the wrong
        // set.
        owner.DdmInitAdapters();
        others = new OtherItems(&owner);
        owner.DdmAddAdapter(others);
    }
};

// One request through the manager, and what it leaves.
struct DdmItemsCase {
    // Names the trace, so a failing row can be told from its neighbours in the same table.
    const char* name;
    // Put into the owner on top of what the fixture sets, before the request is made.
    Options before;
    // Ids not named here stay unreadable, which is how the cases for a missing staple, binding or
    // adjustment item are made.
    std::map<Kwpf::DdmItemId, int32_t> items;  // stand-in items
    Kwpf::DdmItemId item;
    bool set;
    // For a read that is expected to fail this is not compared, so such rows just carry 0.
    int32_t value;     // written, or expected when read
    HRESULT result;
    Options after;     // options expected afterwards (only those named)
    // Left at -1, the count is not checked. Giving 0 is the stricter test: it tells a request that
    // wrote nothing from one that wrote the same option back.
    int writes = -1;   // option writes expected, when given
};

// Gives each row a fixture of its own, so no row depends on the order of the table or on what an
// earlier row wrote.
void RunCases(const std::vector<DdmItemsCase>& cases, const char* language = "PCL") {
    for (const DdmItemsCase& c : cases) {
        SCOPED_TRACE(c.name);
        DdmItemsFixture f(language);
        for (const auto& [feature, option] : c.before) f.owner.values[feature] = option;
        for (const auto& [id, value] : c.items) f.others->numbers[id] = value;
        // Reset last, so that the count covers the single request below and nothing done while
        // setting up.
        f.owner.writes = 0;
        if (c.set) {
            EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, c.item, c.value), c.result);
        } else {
            // An unlikely starting value: if a read reported success without storing a number, the
            // comparison below would see -12345 and fail.
            LONG read = -12345;
            EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, c.item, &read), c.result);
            if (SUCCEEDED(c.result)) {
                EXPECT_EQ(read, c.value);
            }
        }
        // Options a row does not name go unchecked. An option that does not exist compares as an
        // empty string here, because operator[] creates it.
        for (const auto& [feature, option] : c.after) EXPECT_EQ(f.owner.values[feature], option) << feature;
        if (c.writes >= 0) {
            EXPECT_EQ(f.owner.writes, c.writes);
        }
    }
}

// Returns the values in the order the adapter lists them. The comparisons in the tests are of
// whole lists, so a change of order fails as well as a missing value.
std::list<std::string> Values(ItemsOwner& owner, DWORD item) {
    std::list<std::string> values;
    EXPECT_TRUE(owner.DdmEnumItemValues(item, values)) << item;
    return values;
}

using Texts = std::list<std::string>;

// ---- Pairs of items ----------------------------------------------------------------------------

TEST(DdmPairItems, ReadsAndWrites) {
    // Items 331 and 474 share this one option. With OffsetPerSet, 331 reads 2, and writing 1 to
    // 474 must leave the setting alone, since the option can hold one choice at a time.
    const Options offsetPerSet = {{"OffsetStacking", "OffsetPerSet"}};
    const Options offsetPerPage = {{"OffsetStacking", "OffsetPerPage"}};
    // One option name carries two items: the kind of fold (448) and its side (450). This one reads
    // 2 and 1. Writing 3 to 448 must keep the side and give CTriFoldSingleOutside, while writing 0
    // to 450 must keep the fold and give zInside.
    const Options zOutside = {{"FoldingType", "ZTriFoldSingleOutside"}};
    const Options zInside = {{"FoldingType", "ZTriFoldSingleInside"}};
    // The multiple bi-fold has no side to choose, so writing 450 leaves it as it is. Its other
    // form, BiFoldAndStapleMultiple, is chosen by the stapling item 465 when 448 is set to 5.
    const Options biMultiple = {{"FoldingType", "BiFoldMutiple"}};
    // The rows look at how two items share one option. Setting one to 1 can displace the other's
    // choice, as when 5186 to 1 turns None into UseTool; setting one to 0 must not wipe a choice
    // that belongs to its partner, as when 1287 to 0 leaves Foreground. Writes that ask for the
    // present state count 0 option writes. Out-of-range values mostly fail, but 331 to 3 and 1291
    // to 7 under Auto succeed and change nothing.
    RunCases({
        {"per set: 331 reads 2", offsetPerSet, {}, 331, false, 2, S_OK, {}},
        {"per set: 474 to 1 changes nothing", offsetPerSet, {}, 474, true, 1, S_OK, offsetPerSet, 0},
        {"per page: 331 to 0 gives None", offsetPerPage, {}, 331, true, 0, S_OK, {{"OffsetStacking", "None"}}},
        {"per page: 331 to 3 changes nothing", offsetPerPage, {}, 331, true, 3, S_OK, offsetPerPage, 0},
        {"none: 474 to 2 gives per collate", {{"OffsetStacking", "None"}}, {}, 474, true, 2, S_OK,
         {{"OffsetStacking", "OffsetPerCollate"}}},
        {"per page: 474 reads 1", offsetPerPage, {}, 474, false, 1, S_OK, {}},
        {"unreadable offset", {}, {}, 331, false, 0, E_FAIL, {}},
        {"transparency: 1287 reads 1", {{"WatermarkOptions", "Transparency"}}, {}, 1287, false, 1, S_OK, {}},
        {"foreground: 1338 to 1 gives background", {{"WatermarkOptions", "Foreground"}}, {}, 1338, true, 1, S_OK,
         {{"WatermarkOptions", "Background"}}},
        {"foreground: 1287 to 0 writes nothing", {{"WatermarkOptions", "Foreground"}}, {}, 1287, true, 0, S_OK, {}, 0},
        {"monitor: 1304 to 1 stays", {{"ProfileInputImage", "Monitor"}}, {}, 1304, true, 1, S_OK,
         {{"ProfileInputImage", "Monitor"}}, 0},
        {"monitor: 1305 to 0 gives file", {{"ProfileInputImage", "Monitor"}}, {}, 1305, true, 0, S_OK,
         {{"ProfileInputImage", "FileName"}}},
        {"none: 1305 to 1 gives monitor", {{"ProfileInputImage", "None"}}, {}, 1305, true, 1, S_OK,
         {{"ProfileInputImage", "Monitor"}}},
        {"file: 1304 to 0 gives none", {{"ProfileInputImage", "FileName"}}, {}, 1304, true, 0, S_OK,
         {{"ProfileInputImage", "None"}}},
        {"profile unreadable", {}, {}, 1304, true, 1, E_FAIL, {}, 0},
        {"tool: 5203 to 1 stays", {{"AccountingSystem", "UseTool"}}, {}, 5203, true, 1, S_OK,
         {{"AccountingSystem", "UseTool"}}, 0},
        {"tool: 5186 to 0 gives standard", {{"AccountingSystem", "UseTool"}}, {}, 5186, true, 0, S_OK,
         {{"AccountingSystem", "Standard"}}},
        {"none: 5186 to 1 gives tool", {{"AccountingSystem", "None"}}, {}, 5186, true, 1, S_OK,
         {{"AccountingSystem", "UseTool"}}},
        {"none: 5203 to 1 gives standard", {{"AccountingSystem", "None"}}, {}, 5203, true, 1, S_OK,
         {{"AccountingSystem", "Standard"}}},
        {"accounting: 5203 to 2 fails", {{"AccountingSystem", "None"}}, {}, 5203, true, 2, E_FAIL, {}, 0},
        {"Z outside: 448 reads 2", zOutside, {}, 448, false, 2, S_OK, {}},
        {"Z outside: 450 reads 1", zOutside, {}, 450, false, 1, S_OK, {}},
        {"Z outside: 448 to 3 keeps the side", zOutside, {}, 448, true, 3, S_OK,
         {{"FoldingType", "CTriFoldSingleOutside"}}},
        {"Z outside: 450 to 0 gives inside", zOutside, {}, 450, true, 0, S_OK, zInside},
        {"Z inside: 450 to 1 gives outside", zInside, {}, 450, true, 1, S_OK, zOutside},
        {"bi-fold multiple: 450 to 1 changes nothing", biMultiple, {}, 450, true, 1, S_OK, biMultiple, 0},
        {"bi-fold multiple: 448 to 5 stapled", biMultiple, {{465, 2}}, 448, true, 5, S_OK,
         {{"FoldingType", "BiFoldAndStapleMultiple"}}},
        {"off: 448 to 5 not stapled", {{"FoldingType", "Off"}}, {{465, 0}}, 448, true, 5, S_OK, biMultiple},
        {"448 to 5 without the staple item", {{"FoldingType", "Off"}}, {}, 448, true, 5, E_FAIL, {}, 0},
        {"448 to 1 has no row", zOutside, {}, 448, true, 1, E_FAIL, zOutside, 0},
        {"448 to 0 gives off", zOutside, {}, 448, true, 0, S_OK, {{"FoldingType", "Off"}}},
        // The side is 0 or 1 only: anything else would leave the fold kind's rows.
        {"Z inside: 450 to 2 fails", zInside, {}, 450, true, 2, E_FAIL, zInside, 0},
        {"Z outside: 450 to -1 fails", zOutside, {}, 450, true, -1, E_FAIL, zOutside, 0},
        {"none: 1313 to 1 gives blank", {{"SeparatorOptions", "None"}}, {}, 1313, true, 1, S_OK,
         {{"SeparatorOptions", "Blank"}}},
        {"none: 441 to 1 gives printed", {{"SeparatorOptions", "None"}}, {}, 441, true, 1, S_OK,
         {{"SeparatorOptions", "Printed"}}},
        {"printed: 441 to 0 gives none", {{"SeparatorOptions", "Printed"}}, {}, 441, true, 0, S_OK,
         {{"SeparatorOptions", "None"}}},
        {"blank: 1313 to 1 writes nothing", {{"SeparatorOptions", "Blank"}}, {}, 1313, true, 1, S_OK, {}, 0},
        {"none: 1313 to 4 fails", {{"SeparatorOptions", "None"}}, {}, 1313, true, 4, E_FAIL, {}, 0},
        {"auto: 1291 to 7 writes nothing", {{"CenterMargin", "Auto"}}, {}, 1291, true, 7, S_OK,
         {{"CenterMargin", "Auto"}}, 0},
        {"off: 1291 to 7 fails", {{"CenterMargin", "Off"}}, {}, 1291, true, 7, E_FAIL, {{"CenterMargin", "Off"}}, 0},
        {"auto: 1292 to 0 gives off", {{"CenterMargin", "Auto"}}, {}, 1292, true, 0, S_OK, {{"CenterMargin", "Off"}}},
    });
}

TEST(DdmPairItems, ValueListsAndAWatermarkWithoutBackground) {
    DdmItemsFixture f;
    // The order is the adapter's, not numerical. 1 is absent, in line with the row above in which
    // writing 1 to 448 fails.
    EXPECT_EQ(Values(f.owner, 448), (Texts{"0", "4", "5", "3", "2"}));
    EXPECT_EQ(Values(f.owner, 450), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 331), (Texts{"0", "2", "1"}));
    EXPECT_EQ(Values(f.owner, 474), (Texts{"0", "1", "2"}));
    int32_t valueClass = -1;
    // The class comes back through a DWORD pointer, hence the cast of a variable of the same size.
    // The returned 4 is the size of a number item.
    EXPECT_EQ(f.owner.DdmGetItemType(448, reinterpret_cast<DWORD*>(&valueClass)), 4u);
    EXPECT_EQ(valueClass, Kwpf::kDdmClassNumber);

    // Takes Background out of the device's options. Item 1338 set to 1 would normally select it;
    // here the request still reports success, and the present option has to survive.
    f.owner.lists["WatermarkOptions"] = {"Foreground", "Transparency"};
    f.owner.values["WatermarkOptions"] = "Transparency";
    EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 1338, 1), S_OK);
    EXPECT_EQ(f.owner.values["WatermarkOptions"], "Transparency");
}

// ---- Punching, stapling and binding edges ------------------------------------------------------

TEST(DdmFinishingItems, ReadsAndWrites) {
    // The second option name that carries two items: 445 reads 3 for coil punching and 1360 reads
    // 1 for tab paper. Writing 3 to 445 must not lose the tab paper, and writing 0 to 1360 must
    // not lose the coil.
    const Options coilTab = {{"PunchHoleInMenu", "CoilPunchTab"}};
    const Options fourHoles = {{"PunchHoleInMenu", "4Hole"}};
    // With mixed sizes on, the staple position is not looked at: 326 reads 1542 for one staple and
    // 1799 for two. The same menu and position without the mixed-size option read 260.
    const Options mixedStaple1 = {
        {"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}};
    // The position of a Staple4 setting is kept in "2Staple" too, so the menu option decides how
    // the position is read. Here P_B_L_L reads 2570, while item 344 uses 514 for the same position
    // when punching.
    const Options staple4 = {{"EnableMixSizePrint", "False"}, {"StapleInMenu", "Staple4"}, {"2Staple", "P_B_L_L"}};
    // Several items here combine options. Item 445 reads 0 both for no punching and for two holes,
    // and writing 0 to it selects 2Hole; punching is turned off through 344. Item 344 keeps the
    // punch position in "2Staple", and with mixed sizes on it reads 1542 whatever the position.
    // Item 326 writes the menu and then the matching position option: 774 gives Staple1 with
    // P_TL_L_TL, 1028 gives Staple2 with P_R_L_B. Values outside the tables fail before any option
    // is written.
    RunCases({
        {"no punch: 445 reads 0", {{"PunchHoleInMenu", "None"}}, {}, 445, false, 0, S_OK, {}},
        {"no punch: 344 reads 0", {{"PunchHoleInMenu", "None"}}, {}, 344, false, 0, S_OK, {}},
        {"no punch: 445 to 0 gives two holes", {{"PunchHoleInMenu", "None"}}, {}, 445, true, 0, S_OK,
         {{"PunchHoleInMenu", "2Hole"}}},
        {"three holes: 445 reads 2", {{"PunchHoleInMenu", "3Hole"}}, {}, 445, false, 2, S_OK, {}},
        {"445 to 4 fails", fourHoles, {}, 445, true, 4, E_FAIL, fourHoles, 0},
        {"coil on tab paper: 445 reads 3", coilTab, {}, 445, false, 3, S_OK, {}},
        {"coil on tab paper: 1360 reads 1", coilTab, {}, 1360, false, 1, S_OK, {}},
        {"coil on tab paper: 445 to 3 stays on tab paper", coilTab, {}, 445, true, 3, S_OK, coilTab},
        {"coil on tab paper: 1360 to 0 gives coil", coilTab, {}, 1360, true, 0, S_OK,
         {{"PunchHoleInMenu", "CoilPunch"}}},
        {"four holes: 445 to 3 gives coil", fourHoles, {}, 445, true, 3, S_OK, {{"PunchHoleInMenu", "CoilPunch"}}},
        {"four holes: 1360 to 0 writes nothing", fourHoles, {}, 1360, true, 0, S_OK, fourHoles, 0},
        {"four holes: 1360 to 1 gives tab paper", fourHoles, {}, 1360, true, 1, S_OK, coilTab},
        {"punch unreadable: 1360 fails", {}, {}, 1360, false, 0, E_FAIL, {}},
        {"mixed staple1: 342 reads 1", mixedStaple1, {}, 342, false, 1, S_OK, {}},
        {"mixed staple1: 326 reads 1542", mixedStaple1, {}, 326, false, 1542, S_OK, {}},
        {"mixed staple2: 326 reads 1799",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, {}, 326, false, 1799,
         S_OK, {}},
        {"not mixed: 342 reads 0", staple4, {}, 342, false, 0, S_OK, {}},
        {"nothing readable: 342 reads 0", {}, {}, 342, false, 0, S_OK, {}},
        {"342 to 9 gives off", staple4, {}, 342, true, 9, S_OK, {{"StapleInMenu", "Off"}}},
        {"staple4: 326 reads 2570", staple4, {}, 326, false, 2570, S_OK, {}},
        {"staple4: 2570 written back", staple4, {}, 326, true, 2570, S_OK, staple4},
        {"one staple at the top right: 260", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, {}, 326, false,
         260, S_OK, {}},
        {"one staple elsewhere reads 516", {{"StapleInMenu", "Staple1"}, {"1Staple", "Elsewhere"}}, {}, 326, false,
         516, S_OK, {}},
        {"staple menu unreadable reads 0", {}, {}, 326, false, 0, S_OK, {}},
        {"staple position unreadable fails", {{"StapleInMenu", "Staple2"}}, {}, 326, false, 0, E_FAIL, {}},
        {"326 to 774", {{"StapleInMenu", "Off"}}, {}, 326, true, 774, S_OK,
         {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}}},
        {"326 to 1028", {{"StapleInMenu", "Off"}}, {}, 326, true, 1028, S_OK,
         {{"StapleInMenu", "Staple2"}, {"2Staple", "P_R_L_B"}}},
        {"326 to 0", staple4, {}, 326, true, 0, S_OK, {{"StapleInMenu", "Off"}}},
        {"326 to 1799 sets mixed two staples", staple4, {}, 326, true, 1799, S_OK, {{"StapleInMenu", "Staple2"}}},
        {"326 to 5 fails", staple4, {}, 326, true, 5, E_FAIL, staple4, 0},
        {"two holes on the right: 344 reads 1028", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_R_L_B"}}, {}, 344,
         false, 1028, S_OK, {}},
        {"mixed punching: 344 reads 1542",
         {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}, {"2Staple", "P_R_L_B"}}, {}, 344, false, 1542,
         S_OK, {}},
        {"mixed punching: 343 reads 1", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}}, {}, 343, false,
         1, S_OK, {}},
        {"343 needs the mixed-size feature", {{"PunchHoleInMenu", "2Hole"}}, {}, 343, false, 0, E_FAIL, {}},
        {"344 to 514", {{"PunchHoleInMenu", "2Hole"}}, {}, 344, true, 514, S_OK, {{"2Staple", "P_B_L_L"}}},
        {"344 to 0", {{"PunchHoleInMenu", "2Hole"}}, {}, 344, true, 0, S_OK, {{"PunchHoleInMenu", "None"}}},
        {"344 to 1542 reaches 343, which keeps everything", {{"PunchHoleInMenu", "2Hole"}}, {}, 344, true, 1542, S_OK,
         {}, 0},
        {"344 to 3 fails", {{"PunchHoleInMenu", "2Hole"}}, {}, 344, true, 3, E_FAIL, {}, 0},
        {"punch position not in the table", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_X"}}, {}, 344, false, 0,
         E_FAIL, {}},
        {"binding 6 reads edge 1", {}, {{267, 6}}, 325, false, 1, S_OK, {}},
        {"binding 7 reads edge 4", {}, {{267, 7}}, 325, false, 4, S_OK, {}},
        {"binding 9 has no edge", {}, {{267, 9}}, 325, false, 0, E_FAIL, {}},
        {"no binding item", {}, {}, 325, false, 0, E_FAIL, {}},
    });
}

// Item 325 has no option of its own. Writing an edge reads the orientation (7) and pages per sheet
// (295), picks a binding value and writes it to item 267, all of them items of another adapter.
TEST(DdmFinishingItems, MarginEdgeFromOrientationAndPagesPerSheet) {
    struct Row {
        int32_t edge, orientation, pages;
        HRESULT result;
        int32_t binding;
    };
    // The same edge gives different bindings as the layout turns: edge 1 becomes 6 for orientation
    // 1 with 4 pages, but 5 with 8 pages. Edge 0 gives binding 0 even with 3 pages, a count for
    // which edge 1 fails. The last two rows fail for an unknown orientation and an unknown edge.
    const Row rows[] = {
        {1, 2, 2, S_OK, 6}, {1, 1, 4, S_OK, 6}, {1, 1, 8, S_OK, 5}, {2, 2, 16, S_OK, 4}, {3, 1, 32, S_OK, 3},
        {4, 2, 9, S_OK, 7}, {4, 2, 32, S_OK, 2}, {0, 2, 3, S_OK, 0}, {1, 2, 3, E_FAIL, 99}, {2, 3, 1, E_FAIL, 99},
        {5, 1, 1, E_FAIL, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "edge " << row.edge << " orientation " << row.orientation << " pages "
                                        << row.pages);
        DdmItemsFixture f;
        // 99 is put in as a binding no row produces, so a failed write can be seen to have left
        // item 267 alone.
        f.others->numbers = {{7, row.orientation}, {295, row.pages}, {267, 99}};
        EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 325, row.edge), row.result);
        EXPECT_EQ(f.others->numbers[267], row.binding);
    }
    // Unreadable orientation and page count default to upright and one page.
    DdmItemsFixture f;
    EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 325, 3), S_OK);
    EXPECT_EQ(f.others->numbers[267], 1);
    LONG edge = 0;
    // Reads back from the binding just stored: 1 maps to edge 3 again.
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 325, &edge), S_OK);
    EXPECT_EQ(edge, 3);
}

TEST(DdmFinishingItems, ValueLists) {
    DdmItemsFixture f;
    // 3 is not listed, although 445 reads and accepts it for coil punching. The fixture sets no
    // option list for PunchHoleInMenu.
    EXPECT_EQ(Values(f.owner, 445), (Texts{"0", "2", "1"}));
    EXPECT_EQ(Values(f.owner, 1360), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 342), (Texts{"0", "1", "2"}));
    EXPECT_EQ(Values(f.owner, 344), (Texts{"0", "257", "514", "771", "1028", "1542"}));
    EXPECT_EQ(Values(f.owner, 325), (Texts{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Values(f.owner, 326), (Texts{"0", "774", "259", "260", "516", "515", "257", "514", "771", "1028", "2313",
                                           "2570", "2827", "3084", "1542", "1799"}));
    // Without Staple4 the list of 326 loses 2313, 2570, 2827 and 3084. The two mixed-size values
    // at the end, 1542 and 1799, remain.
    f.owner.lists["StapleInMenu"] = {"Off", "Staple1", "Staple2"};
    EXPECT_EQ(Values(f.owner, 326), (Texts{"0", "774", "259", "260", "516", "515", "257", "514", "771", "1028", "1542",
                                           "1799"}));
}

// ---- Job type, layout, paper and font items ----------------------------------------------------

TEST(DdmLayoutItems, ReadsAndWrites) {
    // Items 334 and 336 share JobType. As a form, 334 reads 0 and 336 reads 1; any valid write to
    // 334 replaces the form, while writing 0 to 336 leaves it in place.
    const Options form = {{"JobType", "Form"}};
    // Item 264 is read from two options, the page count and the order. The value for an order
    // depends on the count, and 264 reads 0 without N-up even when an order is set, but the order
    // must still be readable.
    const Options sixteenUp = {{"MultipleUp", "16Up"}, {"ImageOrder", "Converse_Vert"}};
    // Item 262 joins a switch and a size. With fitting off it reads 267 although A3 is stored, and
    // writing 267 turns the switch off without touching the stored size. Any size it knows turns
    // the switch on.
    const Options fitOff = {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A3"}};
    const Options fitOn = {{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}};
    // Worked numbers for the less plain rows. The delayed time packs hour and minute as hour * 256
    // + minute: 2590 is 10 * 256 + 30, hour 8 makes it 2078 and minute 45 makes it 2605, each
    // leaving the other part alone. Font size 385 counts tenths, so "10.5" reads 105 and 120 is
    // stored as "12.0". Item 273 is worked out from other items: with 1314 at 1 a nonzero 280
    // gives 2, with 1314 at 0 a nonzero 282 gives 7, and a missing item fails the read.
    RunCases({
        {"form: 334 reads 0", form, {}, 334, false, 0, S_OK, {}},
        {"form: 336 reads 1", form, {}, 336, false, 1, S_OK, {}},
        {"form: 336 to 0 leaves the form", form, {}, 336, true, 0, S_OK, form, 0},
        {"saved to a mailbox: 334 reads 3", {{"JobType", "SaveToMailBox"}}, {}, 334, false, 3, S_OK, {}},
        {"unknown job type", {{"JobType", "Other"}}, {}, 334, false, 0, E_FAIL, {}},
        {"334 to 4", form, {}, 334, true, 4, S_OK, {{"JobType", "DelayedPrint"}}},
        {"334 to 6 fails", form, {}, 334, true, 6, E_FAIL, form, 0},
        {"336 to 1", {{"JobType", "NormalPrint"}}, {}, 336, true, 1, S_OK, form},
        {"336 to 2 fails", {{"JobType", "NormalPrint"}}, {}, 336, true, 2, E_FAIL, {}, 0},
        {"16-up converse vertical reads 1", sixteenUp, {}, 264, false, 1, S_OK, {}},
        {"16-up: 264 to 6 keeps 16-up", sixteenUp, {}, 264, true, 6, S_OK, sixteenUp},
        {"2-up regular vertical reads 4", {{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}}, {}, 264, false, 4,
         S_OK, {}},
        {"2-up other order reads 6", {{"MultipleUp", "2Up"}, {"ImageOrder", "Odd"}}, {}, 264, false, 6, S_OK, {}},
        {"4-up converse horizontal reads 2", {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Horz"}}, {}, 264, false,
         2, S_OK, {}},
        {"no N-up reads 0", {{"MultipleUp", "None"}, {"ImageOrder", "Converse_Horz"}}, {}, 264, false, 0, S_OK, {}},
        {"N-up order unreadable", {{"MultipleUp", "None"}}, {}, 264, false, 0, E_FAIL, {}},
        {"264 to 7 fails", sixteenUp, {}, 264, true, 7, E_FAIL, sixteenUp, 0},
        {"fit off: 262 reads 267", fitOff, {}, 262, false, 267, S_OK, {}},
        {"fit on: 262 reads the paper code", fitOn, {}, 262, false, 8, S_OK, {}},
        {"same as paper: 262 reads 267", {{"FitToNewPage", "On"}, {"OutputPaperSize", "SameAsPaperSize"}}, {}, 262,
         false, 267, S_OK, {}},
        {"262 to 311 gives LONG_A", fitOff, {}, 262, true, 311, S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "LONG_A"}}},
        {"262 to 312 gives LONG_B", fitOff, {}, 262, true, 312, S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "LONG_B"}}},
        {"262 to 9 gives A4", fitOff, {}, 262, true, 9, S_OK, {{"FitToNewPage", "On"}, {"OutputPaperSize", "A4"}}},
        {"262 to an unknown code changes nothing", fitOff, {}, 262, true, 4242, S_OK, fitOff, 0},
        {"262 to 267 turns fitting off", fitOn, {}, 262, true, 267, S_OK, fitOff},
        {"finishing size reads its code", {{"FinishingSize", "Letter"}}, {}, 29280, false, 1, S_OK, {}},
        {"body paper to 8 gives A3", {{"BodyPaperSize", "A4"}}, {}, 29277, true, 8, S_OK, {{"BodyPaperSize", "A3"}}},
        {"cover paper to an unknown code", {{"CoverPaperSize", "A3"}}, {}, 29299, true, 9, S_OK,
         {{"CoverPaperSize", "A3"}}, 0},
        {"delayed 2590: hour", {{"DelayedPrintTime", "2590"}}, {}, 451, false, 10, S_OK, {}},
        {"delayed 2590: minute", {{"DelayedPrintTime", "2590"}}, {}, 452, false, 30, S_OK, {}},
        {"delayed: hour 8", {{"DelayedPrintTime", "2590"}}, {}, 451, true, 8, S_OK, {{"DelayedPrintTime", "2078"}}},
        {"delayed: minute 45", {{"DelayedPrintTime", "2590"}}, {}, 452, true, 45, S_OK,
         {{"DelayedPrintTime", "2605"}}},
        {"delayed unreadable", {}, {}, 452, true, 45, E_FAIL, {}, 0},
        {"font 10.5 reads 105", {{"FontSetupNotAppFontSize", "10.5"}}, {}, 385, false, 105, S_OK, {}},
        {"font 120 stores 12.0", {}, {}, 385, true, 120, S_OK, {{"FontSetupNotAppFontSize", "12.0"}}},
        {"font 93 stores 9.3", {}, {}, 385, true, 93, S_OK, {{"FontSetupNotAppFontSize", "9.3"}}},
        {"header font 12pt reads 12", {{"HFFontSize", "12pt"}}, {}, 359, false, 12, S_OK, {}},
        {"header font without digits reads 0", {{"HFFontSize", "pt"}}, {}, 359, false, 0, S_OK, {}},
        {"header font 14", {}, {}, 359, true, 14, S_OK, {{"HFFontSize", "14"}}},
        {"header font unreadable", {}, {}, 359, false, 0, E_FAIL, {}},
        {"5126 reads 516", {}, {}, 5126, false, 516, S_OK, {}},
        {"5153 on PCL reads 0", {}, {}, 5153, false, 0, S_OK, {}},
        {"fixed answers take no writes", {}, {}, 5153, true, 3, S_OK, {}, 0},
        {"adjustment of one kind", {}, {{1314, 1}, {276, 0}, {280, 5}, {277, 0}, {281, 0}, {285, 0}, {275, 0},
                                        {279, 0}, {283, 0}, {284, 0}}, 273, false, 2, S_OK, {}},
        {"adjustment of all kinds", {}, {{1314, 0}, {274, 0}, {278, 0}, {282, -1}}, 273, false, 7, S_OK, {}},
        {"adjustment item missing", {}, {{1314, 1}, {275, 0}}, 273, false, 0, E_FAIL, {}},
        {"adjustment takes no writes", {}, {}, 273, true, 1, S_OK, {}, 0},
    });
}

// An unset font size is reported as success with the caller's variable untouched. A caller
// therefore cannot rely on the result alone and must set its variable beforehand; 77 shows that
// nothing was stored.
TEST(DdmLayoutItems, UnreadableFontSizeAnswersWithoutAValue) {
    DdmItemsFixture f;
    LONG value = 77;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 385, &value), S_OK);
    EXPECT_EQ(value, 77);
    // This parses as a number, but ten times it is far outside the range of a LONG. It is treated
    // like an unreadable size rather than converted.
    f.owner.values["FontSetupNotAppFontSize"] = "1e300";
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 385, &value), S_OK);
    EXPECT_EQ(value, 77);
}

TEST(DdmLayoutItems, ValueLists) {
    DdmItemsFixture f;
    EXPECT_EQ(Values(f.owner, 334), (Texts{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(Values(f.owner, 336), (Texts{"0", "1"}));
    EXPECT_EQ(Values(f.owner, 264), (Texts{"0", "1", "2", "3", "4", "5", "6"}));
    // Output sizes without a paper code are left out.
    EXPECT_EQ(Values(f.owner, 262), (Texts{"267", "9", "8", "311"}));
    // A4 and Letter have codes; Custom has none and is dropped.
    EXPECT_EQ(Values(f.owner, 29280), (Texts{"9", "1"}));
    // Lists 0 to 2, although a read can also answer 7, as the adjustment rows above show.
    EXPECT_EQ(Values(f.owner, 273), (Texts{"0", "1", "2"}));
    std::list<std::string> none;
    // Items with a free number or a fixed answer have no list, and the manager reports that with
    // false rather than with an empty list and true.
    EXPECT_FALSE(f.owner.DdmEnumItemValues(451, none));
    EXPECT_FALSE(f.owner.DdmEnumItemValues(5153, none));

    // Without "Fax" the list ends at 4, and a write of 5 is still tried.
    f.owner.lists["JobType"] = {"NormalPrint", "SecurePrint", "Form"};
    // SamplePrint, SaveToMailBox and DelayedPrint are gone from the options as well, yet 2, 3 and
    // 4 stay listed. In this adapter only the last value depends on the option list.
    EXPECT_EQ(Values(f.owner, 334), (Texts{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 334, 5), S_OK);
    EXPECT_EQ(f.owner.writes, 1);
}

// Where the option write fails, so does the item.
TEST(DdmLayoutItems, FailedWritesAreReported) {
    // Pairs an item with the one feature whose write is refused, and with a value that makes the
    // adapter write that feature first.
    struct Row {
        const char* feature;
        DWORD item;
        int32_t value;
    };
    const Row rows[] = {{"JobType", 334, 1}, {"JobType", 336, 1}, {"ImageOrder", 264, 4},
                        {"PunchHoleInMenu", 445, 2}, {"StapleInMenu", 342, 1}, {"HFFontSize", 359, 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        DdmItemsFixture f;
        // Gives every row a readable punching option, so that the 445 row is not decided by a
        // failed read before it gets to its write.
        f.owner.values["PunchHoleInMenu"] = "None";
        f.owner.refused.insert(row.feature);
        EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, row.item, row.value), E_FAIL);
        // The counter includes refused attempts. Exactly one means the adapter got as far as the
        // write, did not try again and did not go on to a second option after the failure.
        EXPECT_EQ(f.owner.writes, 1);
    }
}

// ---- Identity, DEVMODE fields and texts --------------------------------------------------------

DEVMODEW PublicDevmode() {
    // Zero-filled, so the names copied in below are terminated without further work and fields not
    // set here read as 0.
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = 0x0401;
    dm.dmDriverVersion = 0xFFFE;
    // The top bit is set on purpose: read as a LONG the value is negative, which checks that the
    // bits pass through unchanged.
    dm.dmFields = 0x80000001u;
    // All bits of this signed 16-bit field are set, so reading it shows whether the item extends
    // the sign (-1) or not (65535).
    dm.dmPaperLength = -1;
    dm.dmPaperWidth = 2100;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    const std::u16string device = u"KW-MF4500 PCL";
    std::copy(device.begin(), device.end(), dm.dmDeviceName);
    const std::u16string form = u"A4";
    std::copy(form.begin(), form.end(), dm.dmFormName);
    return dm;
}

// Each item maps to one public field, except 14, which joins two. The checks run in order on one
// DEVMODE, so later values depend on earlier writes.
TEST(DdmIdentityItems, DevmodeFields) {
    DdmItemsFixture f;
    DEVMODEW dm = PublicDevmode();
    const DWORD size = sizeof dm;
    // Checks the result and returns the number. The starting value would show a read that succeeds
    // without storing anything.
    auto read = [&](DWORD item) {
        LONG value = -12345;
        EXPECT_EQ(f.owner.DdmGetItemNumber(&dm, size, item, &value), S_OK) << item;
        return value;
    };
    EXPECT_EQ(read(2), 0x0401);
    EXPECT_EQ(read(3), 0xFFFE);
    EXPECT_EQ(read(6), static_cast<LONG>(0x80000001u));
    EXPECT_EQ(read(9), 65535);  // unsigned
    EXPECT_EQ(read(10), 2100);
    // Print quality times 65536 plus the Y resolution: 600 * 65536 + 600 = 39322200.
    EXPECT_EQ(read(14), 600 * 65536 + 600);
    EXPECT_EQ(read(20), 600);
    // Writing the joined item takes over the upper part only. The lower 1200 is dropped, and the Y
    // resolution stays 600 as checked below.
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size, 14, 1200 * 65536 + 1200), S_OK);
    EXPECT_EQ(dm.dmPrintQuality, 1200);
    EXPECT_EQ(dm.dmYResolution, 600);
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size, 21, -3), S_OK);
    EXPECT_EQ(read(21), -3);  // signed
    // The lower part is added as a signed number, not placed in the low 16 bits: 78643200 - 3 =
    // 78643197. A negative Y resolution therefore also changes the upper half of the result.
    EXPECT_EQ(read(14), 1200 * 65536 - 3);
    // The field has 16 bits, so of 0x12970 the leading 1 is lost. The write still succeeds; there
    // is no range check to warn the caller.
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size, 10, 0x12970), S_OK);
    EXPECT_EQ(read(10), 0x2970);  // cut to the field
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size, 6, 0x1234), S_OK);
    EXPECT_EQ(dm.dmFields, 0x1234u);
    // Read-only fields accept a write and keep their value.
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size, 2, 7), S_OK);
    EXPECT_EQ(read(2), 0x0401);

    // Without a DEVMODE the owner's is used; without either, or with one shorter than the
    // public part, nothing is read or written.
    LONG value = 0;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 20, &value), E_FAIL);
    // From here on the owner holds the same DEVMODE, so the two short-size requests below could
    // succeed by falling back to it.
    f.owner.held = &dm;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 20, &value), S_OK);
    EXPECT_EQ(value, 1200);
    // One byte too short fails, even though the owner's DEVMODE is available: the fallback is for
    // a missing DEVMODE, not for a rejected one.
    EXPECT_EQ(f.owner.DdmGetItemNumber(&dm, size - 1, 20, &value), E_FAIL);
    EXPECT_EQ(f.owner.DdmSetItemNumber(&dm, size - 1, 6, 1), E_FAIL);
    EXPECT_EQ(dm.dmFields, 0x1234u);
}

// Reads a text item and checks the result, which may be an expected failure. The buffer starts
// zeroed, so a failed read that stores nothing comes back as an empty string.
std::string TextOf(ItemsOwner& owner, DEVMODEW* dm, DWORD size, DWORD item, HRESULT expected = S_OK) {
    char buffer[128] = {};
    // Passed by address: it tells the manager how much room the buffer has.
    DWORD length = sizeof buffer;
    EXPECT_EQ(owner.DdmGetItemText(dm, size, item, buffer, &length), expected) << item;
    return buffer;
}

TEST(DdmIdentityItems, DeviceAndFormNames) {
    DdmItemsFixture f;
    DEVMODEW dm = PublicDevmode();
    const DWORD size = sizeof dm;
    EXPECT_EQ(TextOf(f.owner, &dm, size, 1), "KW-MF4500 PCL");
    // The size of the device name field in characters, which is also the most the item can return
    // with its terminator.
    EXPECT_EQ(f.owner.DdmGetItemType(1, nullptr), 32u);
    // The device name takes a write without an error and ignores it, as the next read shows.
    EXPECT_EQ(f.owner.DdmSetItemText(&dm, size, 1, "Other", 5), S_OK);
    EXPECT_EQ(TextOf(f.owner, &dm, size, 1), "KW-MF4500 PCL");
    EXPECT_EQ(TextOf(f.owner, &dm, size, 19), "A4");
    EXPECT_EQ(f.owner.DdmSetItemText(&dm, size, 19, "Letter", 6), S_OK);
    EXPECT_EQ(TextOf(f.owner, &dm, size, 19), "Letter");
    // A name of 32 characters keeps the field's terminator: it is cut to 31.
    const std::string longName(32, 'F');
    EXPECT_EQ(f.owner.DdmSetItemText(&dm, size, 19, longName.c_str(), 32), S_OK);
    EXPECT_EQ(TextOf(f.owner, &dm, size, 19), std::string(31, 'F'));
    EXPECT_EQ(dm.dmFormName[31], u'\0');
    // The field still holds 31 characters from the write above. Index 2 lies beyond the new name
    // and its terminator, so it is zero only if the rest of the field is cleared too.
    EXPECT_EQ(f.owner.DdmSetItemText(&dm, size, 19, "x", 1), S_OK);
    EXPECT_EQ(dm.dmFormName[2], u'\0');  // no rest of the older name
}

TEST(DdmIdentityItems, VersionsModelAndAliases) {
    DdmItemsFixture f;
    // Four different items give the same version number, and none of them needs a DEVMODE.
    for (DWORD item : {258u, 257u, 8204u, 1793u}) {
        LONG value = 0;
        EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, item, &value), S_OK) << item;
        EXPECT_EQ(value, 25153) << item;
    }
    LONG model = 0;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 5137, &model), S_OK);
    // The attribute text is parsed as hexadecimal: "0x7C3" is 1987.
    EXPECT_EQ(model, 0x7C3);
    f.owner.modelId.clear();
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 5137, &model), E_FAIL);
    // No printer: no model name.
    EXPECT_EQ(TextOf(f.owner, nullptr, 0, 259, E_FAIL), "");

    // Stamp name and colour are other items under other numbers.
    EXPECT_EQ(TextOf(f.owner, nullptr, 0, 298), "Draft");
    EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 298, "Final", 5), S_OK);
    EXPECT_EQ(f.others->stampName, u"Final");
    LONG colour = 0;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 301, &colour), E_FAIL);
    EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 301, 0xFF0000), S_OK);
    EXPECT_EQ(f.others->numbers[1855], 0xFF0000);
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 301, &colour), S_OK);
    EXPECT_EQ(colour, 0xFF0000);
}

// Items 8209 and 8213 are two views of one option, told apart by whether the address contains a
// colon. The view that does not fit answers with an empty text and success, so that both can be
// read without an error.
TEST(DdmIdentityItems, NetworkAddressAndMailbox) {
    struct Row {
        const char* address;
        const char* withoutColon;
        const char* withColon;
    };
    const Row rows[] = {
        {"fe80::1", "", "fe80::1"}, {"192.168.0.5", "192.168.0.5", ""}, {"printer.local", "printer.local", ""}};
    for (const Row& row : rows) {
        DdmItemsFixture f;
        f.owner.values["NetworkAddress"] = row.address;
        EXPECT_EQ(TextOf(f.owner, nullptr, 0, 8209), row.withoutColon);
        EXPECT_EQ(TextOf(f.owner, nullptr, 0, 8213), row.withColon);
        // An empty text leaves the address.
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 8213, "", 0), S_OK);
        // This matters when all items are read and written back: one of the two views is empty,
        // and storing that would erase the address the other one holds.
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 8209, "", 0), S_OK);
        EXPECT_EQ(f.owner.values["NetworkAddress"], row.address);
    }
    DdmItemsFixture f;
    // With no address set at all the read fails, unlike the empty but successful answer of the
    // view that does not fit.
    EXPECT_EQ(TextOf(f.owner, nullptr, 0, 8209, E_FAIL), "");
    EXPECT_EQ(f.owner.DdmGetItemType(8213, nullptr), 42u);
    EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 8209, "10.0.0.1", 8), S_OK);
    EXPECT_EQ(f.owner.values["NetworkAddress"], "10.0.0.1");

    EXPECT_EQ(TextOf(f.owner, nullptr, 0, 435, E_FAIL), "");
    EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 435, "0042", 4), S_OK);
    EXPECT_EQ(TextOf(f.owner, nullptr, 0, 435), "0042");
    // A text that is too long is refused as a whole rather than cut, so the number stored before
    // is still there.
    EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, 435, "123456", 6), E_FAIL);  // longer than the item
    EXPECT_EQ(f.owner.values["MailboxNumber"], "0042");
}

// These items hand out and accept the scrambled Base64 form, while the option itself holds the
// plain text. Whoever writes one must scramble the text first.
TEST(DdmIdentityItems, PasswordsTravelProtected) {
    const std::pair<DWORD, const char*> items[] = {
        {1858, "MailboxPassword"},           {5159, "SecurePrintPasscode"},
        {5160, "JobOwnerNamePassword_Admin"}, {5161, "JobOwnerNamePassword_User"},
        {5175, "JobOwnerNamePassword_Popup"}, {5181, "BillingIDPassword_Admin"},
        {5182, "BillingIDPassword_User"},     {5185, "BillingIDPassword_Popup"},
    };
    for (const auto& [item, feature] : items) {
        SCOPED_TRACE(feature);
        DdmItemsFixture f;
        // Assigns a single character, which makes the string "8".
        f.owner.maxLengths[feature] = '8';
        f.owner.values[feature] = "s3cret";
        // 8 bytes: 12 Base64 characters and the terminator.
        DWORD valueClass = 99;
        // Room is counted for the Base64 form, not the plain text: 8 bytes need three groups of
        // four characters, 12 in all, plus the terminator.
        EXPECT_EQ(f.owner.DdmGetItemType(item, &valueClass), 13u);
        EXPECT_EQ(valueClass, static_cast<DWORD>(Kwpf::kDdmClassText));
        const std::string shown = TextOf(f.owner, nullptr, 0, item);
        EXPECT_EQ(shown, Kwpf::ScrambleToBase64("s3cret"));
        // Checks separately that the plain password does not appear anywhere in what was handed
        // out.
        EXPECT_EQ(shown.find("s3cret"), std::string::npos);
        const std::string next = Kwpf::ScrambleToBase64("n3w");
        // Goes through the reverse step: the scrambled text comes in, and the option must end up
        // with the plain "n3w".
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, item, next.c_str(), static_cast<DWORD>(next.size())), S_OK);
        EXPECT_EQ(f.owner.values[feature], "n3w");
        // A text that is no protected form does not clear the password.
        EXPECT_EQ(f.owner.DdmSetItemText(nullptr, 0, item, "!!!!", 4), E_FAIL);
        EXPECT_EQ(f.owner.values[feature], "n3w");
    }
    // Without "*MaxLength:" the item has no room.
    DdmItemsFixture f;
    f.owner.values["MailboxPassword"] = "x";
    EXPECT_EQ(f.owner.DdmGetItemType(1858, nullptr), 0u);
    // A negative length is treated like a missing one and must not turn into a large unsigned
    // size.
    f.owner.maxLengths["MailboxPassword"] = "-4";
    EXPECT_EQ(f.owner.DdmGetItemType(1858, nullptr), 0u);
}

// ---- Which adapters a device gets --------------------------------------------------------------

TEST(DdmItemAdapters, CreatedByPageLanguageAndSystem) {
    // One device and the groups of adapters it should get. The three flags are independent,
    // because each group follows its own rule on language and system.
    struct Row {
        const char* language;  // null: unreadable
        const char* system;
        bool nonPostScript;    // 1304, 5153, 334, 273, 385, 359
        bool separators;       // 1313, 1291
        bool nup;              // 264
    };
    // PostScript loses the first group, and gets item 264 only with WindowsVista. ZRN has N-up but
    // no separators. An unreadable language counts as not PostScript for the first group, but gets
    // neither of the other two.
    const Row rows[] = {
        {"PCL", nullptr, true, true, true},          {"PS", nullptr, false, true, false},
        {"PS", "WindowsVista", false, true, true},   {"PS", "WindowsXP", false, true, false},
        {"ZRN", nullptr, true, false, true},         {nullptr, nullptr, true, false, false},
    };
    // Items expected on every row, whatever the language or system, including the one where the
    // language cannot be read.
    const DWORD always[] = {331, 474, 1287, 1338, 5203, 5186, 6, 19, 445, 448, 450, 20, 21, 14, 10, 9, 258, 3,
                            257, 8204, 1793, 259, 298, 301, 342, 343, 1858, 5185, 8209, 8213, 5137, 451, 452,
                            1360, 1, 2, 344, 326, 325, 435, 29280, 29277, 29299};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language ? row.language : "(none)");
        SCOPED_TRACE(row.system ? row.system : "(none)");
        DdmItemsFixture f(row.language, row.system);
        for (DWORD item : always) EXPECT_NE(f.owner.DdmFindAdapter(item), nullptr) << item;
        // Item 262 is served on every page language, on PostScript by an adapter of its own.
        EXPECT_NE(f.owner.DdmFindAdapter(262), nullptr);
        // Compares presence with the flag in both directions, so an adapter that should not be
        // there fails the test just as a missing one does.
        for (DWORD item : {1304u, 1305u, 5153u, 5126u, 334u, 336u, 273u, 385u, 359u}) {
            EXPECT_EQ(f.owner.DdmFindAdapter(item) != nullptr, row.nonPostScript) << item;
        }
        for (DWORD item : {1313u, 441u, 1291u, 1292u}) {
            EXPECT_EQ(f.owner.DdmFindAdapter(item) != nullptr, row.separators) << item;
        }
        EXPECT_EQ(f.owner.DdmFindAdapter(264) != nullptr, row.nup);
    }
    // Another model family gets the same adapters.
    ItemsOwner other;
    other.values["PDLKind"] = "PCL";
    other.modelId = "0x803";
    other.DdmInitAdapters();
    DdmItemsFixture pcl;
    EXPECT_EQ(other.GetAdapters().size() + 1, pcl.owner.GetAdapters().size());
}

// Two items answer differently on this page language than in the PCL tables above: 5153 is 1
// instead of 0, and 262 ignores FitToNewPage.
TEST(DdmItemAdapters, ZrnAnswersFewColourAndOutputPaper) {
    DdmItemsFixture f("ZRN");
    LONG value = 0;
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 5153, &value), S_OK);
    EXPECT_EQ(value, 1);
    // On this page language the output size has no fitting switch of its own.
    f.owner.values["FitToNewPage"] = "Off";
    // The same two options read 267 on PCL, where the switch comes first. Here the stored A3
    // decides, giving its paper code 8.
    f.owner.values["OutputPaperSize"] = "A3";
    EXPECT_EQ(f.owner.DdmGetItemNumber(nullptr, 0, 262, &value), S_OK);
    EXPECT_EQ(value, 8);
    // With no switch to turn off, 267 is stored as the size option SameAsPaperSize, and
    // FitToNewPage keeps its value.
    EXPECT_EQ(f.owner.DdmSetItemNumber(nullptr, 0, 262, 267), S_OK);
    EXPECT_EQ(f.owner.values["OutputPaperSize"], "SameAsPaperSize");
    EXPECT_EQ(f.owner.values["FitToNewPage"], "Off");
}

}  // namespace
