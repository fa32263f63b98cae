// The light settings access: values read and set straight from the description, the DEVMODE
// at hand, printer data and the core's option interface, without a device model.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "base/printerdata.h"
#include "devmodefixture.h"
#include "fakecore.h"
#include "model/lightsettings.h"

using namespace KwDevmodeTest;
using Kwpf::CDMLiteAccess;

namespace {

// Exercises CDMLiteAccess on a fixture printer by comparing return codes, outputs and the bytes
// that changed. A test first calls Install, with or without an overlay text, because Load needs
// the resulting Description(). Many then load once without a private part just to learn a record's
// offset, size a buffer from it and load again over that buffer. Public fields go to the fixture's
// devmode_, private ones to the buffer, and core features to a FakeCoreHelper. The last test
// reloads a single access while the layout caches change beneath it.
const char kCoreMappedOverlay[] = R"(*Feature: PageOrder
{
    *OEMDataType: PUBDM
    *GPDKeywordMap: PageOutputOrder
    *Option: FrontToBack
    {
        *GPDKeywordMap: FRONT
    }
    *Option: BackToFront
    {
        *GPDKeywordMap: BACK
    }
    *DefaultOption: FrontToBack
}
)";

// Both features are marked NotChange, but they are compared differently: ToneMode by its option,
// InputBin by the *DdmMap number. There 7 stands for Auto and 0x10, that is 16, for Tray2.
const char kLockedOverlay[] = R"(*PDCTID: "ADM-0002"

*Feature: ToneMode
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Photo
}

*Feature: InputBin
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Tray2
    *Option: Auto
    {
        *DdmMap: 7
    }
    *Option: Tray2
    {
        *DdmMap: 0x10
    }
    *DefaultOption: Auto
}
)";

// A size is the element size times the count in parentheses, with one element when there is no
// count. STR counts two bytes per character, so STR(32) is 64 and DWORD(3) is 12.
TEST(DataTypeSizeTest, SizesOfTheTypes) {
    struct Case {
        const char* type;
        DWORD size;
    };
    // Zero is the answer for BIT as well as for unknown, empty and zero-count types. The last
    // entry has a count too large for 64 bits, which must also give zero and not a wrapped number.
    const Case cases[] = {
        {"STR(32)", 64},  {"WORD", 2},       {"BIT", 0},        {"BYTE(4)", 4},   {"BYTE", 1},
        {"BOOL", 1},      {"DWORD(3)", 12},  {"CHAR(8)", 8},    {"SHORT", 2},     {"LONG", 4},
        {"FLOAT", 4},     {"DOUBLE(2)", 16}, {"QWORD", 0},      {"", 0},          {"STR(0)", 0},
        {"STR(40000)", 0},  // larger than any private part: no bytes
        {"STR(99999999999999999999)", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDMLiteAccess::DataTypeSize(c.type), c.size) << c.type;
    }
    // Four letters and seventy blanks make 74 characters. The same type without the blanks has
    // size 1, so the length alone decides here.
    EXPECT_EQ(CDMLiteAccess::DataTypeSize("BYTE" + std::string(70, ' ')), 0u);  // longer than 63 characters
}

class LightAccessTest : public DevmodePrinterTest {
protected:
    // Takes raw pointers to the private part and the core, so both must outlive the returned
    // access. A failed load is reported through EXPECT_TRUE, but the test goes on.
    std::unique_ptr<CDMLiteAccess> Load(void* part, DWORD partSize, IPrintCoreHelper* core = nullptr) {
        auto light = std::make_unique<CDMLiteAccess>(printer_, Description(), &devmode_, part, core, partSize);
        EXPECT_TRUE(light->LoadFeatureTables(false));
        return light;
    }
    // The result points into the access's own table. Keep that access alive, and do not load it
    // again, while the record is in use; this is why the tests hold on to their probe.
    const CDMLiteAccess::FeatureRecord* Record(const CDMLiteAccess& light, const std::string& name) {
        for (const auto& record : light.GetDevmodeRecords())
            if (record.name == name) return &record;
        return nullptr;
    }
    // Landscape differs from a zeroed field, so a correct read shows that the value came from this
    // structure. The test framework builds a new fixture for each test, so writes to it do not
    // carry over.
    DEVMODEW devmode_ = [] {
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        return dm;
    }();
};

TEST_F(LightAccessTest, LayoutFromTheDescriptionFollowsTheDMOrderText) {
    Install(false);
    auto light = Load(nullptr, 0);
    const auto& records = light->GetDevmodeRecords();
    ASSERT_GE(records.size(), 3u);
    // Byte-wise: "10" before "9" before "99" (the thirty-six print-time page content settings a
    // job carries) before "999" (the finishing and N-up order settings outside programs set, in
    // description order) before "9999" (toner saving) before "9999700" and on (the byte an older
    // DEVMODE held as padding, then the custom size); features without the line first, in
    // description order.
    const std::vector<std::pair<std::string, std::string>> kLatest = {
        {"StapleInMenu", "999"},      {"1Staple", "999"},
        {"2Staple", "999"},           {"FoldingType", "999"},
        {"ImageOrder", "999"},        {"TonerSave", "9999"},
        {"KWIntPadding1", "9999700"}, {"CustomPageWidth", "9999701"},
        {"CustomPageLength", "9999702"}};
    // Has to match the number of features whose order text is "99". If one is added without
    // raising this, the positions counted from the end below shift and the binding checks look at
    // the wrong records.
    constexpr size_t kPageContent = 36;
    const size_t kLast = kPageContent + kLatest.size();
    // kLast is 36 + 9 = 45, so at least 48 records are needed. With 100 records, for example, 53
    // and 54 are the binding pair, 55 to 90 carry "99", and 91 to 99 are the entries of kLatest.
    ASSERT_GE(records.size(), kLast + 3);
    EXPECT_EQ(records[records.size() - kLast - 2].name, "BindingMargin");
    EXPECT_EQ(records[records.size() - kLast - 1].name, "BindingOrder");
    for (size_t i = records.size() - kLast; i < records.size() - kLatest.size(); ++i)
        EXPECT_EQ(records[i].dmOrder, "99") << records[i].name;
    for (size_t i = 0; i < kLatest.size(); ++i) {
        const auto& record = records[records.size() - kLatest.size() + i];
        EXPECT_EQ(record.name, kLatest[i].first);
        EXPECT_EQ(record.dmOrder, kLatest[i].second) << record.name;
    }
    // Covers everything ahead of the binding pair: with 100 records, i + 47 < 100 stops after
    // index 52. Adding to i, and not subtracting from the unsigned size, avoids a wrap below zero.
    for (size_t i = 0; i + kLast + 2 < records.size(); ++i) EXPECT_TRUE(records[i].dmOrder.empty()) << records[i].name;
    ASSERT_NE(Record(*light, "DocPropFileName"), nullptr);
    EXPECT_EQ(Record(*light, "DocPropFileName")->size, 520u);  // STR(260)
    ASSERT_NE(Record(*light, "UnknownTypeSetting"), nullptr);
    EXPECT_EQ(Record(*light, "UnknownTypeSetting")->size, 0u);
    // Records are packed without alignment gaps, each starting where the one before ends. One of
    // size 0, such as UnknownTypeSetting, therefore shares its offset with its successor.
    DWORD running = 0;
    for (const auto& record : records) {
        EXPECT_EQ(record.offset, running) << record.name;
        running += record.size;
    }
    // A feature without any option or default takes no place, as in the DEVMODE store.
    EXPECT_EQ(Record(*light, "NoDefaultSetting"), nullptr);
    ASSERT_FALSE(light->GetPrinterDataRecords().empty());
    EXPECT_TRUE(light->GetPublicRecords().empty());
}

TEST_F(LightAccessTest, LayoutFromACurrentCacheKeepsItsOrderAndRecomputesOffsets) {
    Install(false);
    Kwpf::CDXDAccess access(Description());
    Kwpf::DXDNODE a, b;
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "ImageShiftX", &a));
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "StartPage", &b));
    // Builds one twelve-byte cache record: the node index at byte 0, the element count at 4, the
    // stored offset at 6 and the element size at 10. The remaining bytes stay zero.
    auto record = [](DWORD node, WORD count, WORD offset, BYTE unit) {
        std::vector<BYTE> bytes(12, 0);
        std::memcpy(bytes.data(), &node, 4);
        std::memcpy(bytes.data() + 4, &count, 2);
        std::memcpy(bytes.data() + 6, &offset, 2);
        bytes[10] = unit;
        return bytes;
    };
    std::vector<BYTE> layout;
    // The stored offsets 99 and 77 are wrong on purpose. The sizes are 1 * 4 and 2 * 2 bytes, so
    // recomputed offsets must be 0 and 4; the middle record must not add its one byte.
    for (const auto& r : {record(a.index, 1, 99, 4), record(0x7FFFFFFF, 1, 0, 1), record(b.index, 2, 77, 2)})
        layout.insert(layout.end(), r.begin(), r.end());
    const DWORD hash = Description()->GetSourceHash();
    // The caches count as current only while this identifier equals the hash of the description's
    // source.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &hash, 4));
    ASSERT_TRUE(Kwpf::WriteFeatureDataCacheValue(printer_, u"FeatureDataCache_Devmode", layout.data(),
                                                 static_cast<DWORD>(layout.size())));
    // This cache gets no complete record: it is written with length zero or, if that write fails,
    // with eight bytes, fewer than the twelve one record takes.
    ASSERT_TRUE(Kwpf::WriteFeatureDataCacheValue(printer_, u"FeatureDataCache_PrinterData_Ex", layout.data(), 0) ||
                Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_PrinterData_Ex", layout.data(), 8));

    auto light = Load(nullptr, 0);
    const auto& records = light->GetDevmodeRecords();
    ASSERT_EQ(records.size(), 2u);  // the record naming no feature is skipped; the caches are complete
    EXPECT_EQ(records[0].name, "ImageShiftX");
    EXPECT_EQ(records[0].offset, 0u);
    EXPECT_EQ(records[0].size, 4u);
    EXPECT_EQ(records[1].name, "StartPage");
    EXPECT_EQ(records[1].offset, 4u);
    EXPECT_EQ(records[1].size, 4u);

    // A stale cache is not read: the layout comes from the description.
    const DWORD other = hash + 1;
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &other, 4));
    auto rebuilt = Load(nullptr, 0);
    EXPECT_GT(rebuilt->GetDevmodeRecords().size(), 2u);
}

TEST_F(LightAccessTest, PickOneValueByItsOptionValue) {
    Install(false);
    auto probe = Load(nullptr, 0);
    const auto* tone = Record(*probe, "ToneMode");
    ASSERT_NE(tone, nullptr);
    // Private values start 32 bytes into the part, and record offsets count from there. The buffer
    // ends exactly with ToneMode's last byte, the smallest part in which it can still be read.
    std::vector<BYTE> part(32 + tone->offset + tone->size, 0);
    struct Case {
        BYTE stored;
        HRESULT result;
        const char* option;
    };
    // The byte is matched against the options' values, not used unchecked as an index: 0 is
    // Standard, 2 is Text, and 7 belongs to no option. In that case the output string must keep
    // its earlier content.
    const Case cases[] = {{0, S_OK, "Standard"}, {2, S_OK, "Text"}, {7, E_FAIL, "before"}};
    for (const Case& c : cases) {
        part[32 + tone->offset] = c.stored;
        auto light = Load(part.data(), static_cast<DWORD>(part.size()));
        std::string option = "before";
        EXPECT_EQ(light->GetOption("ToneMode", option), c.result) << int(c.stored);
        EXPECT_EQ(option, c.option);
    }
    // Setting the number writes the byte (the public DEVMODE has no such field).
    auto light = Load(part.data(), static_cast<DWORD>(part.size()));
    EXPECT_EQ(light->SetOptionInt("ToneMode", 1), S_OK);
    EXPECT_EQ(part[32 + tone->offset], 1);
    std::string option;
    EXPECT_EQ(light->GetOption("ToneMode", option), S_OK);
    EXPECT_EQ(option, "Photo");
}

TEST_F(LightAccessTest, ValuesOutsideThePrivatePartAreNeitherReadNorWritten) {
    Install(false);
    auto probe = Load(nullptr, 0);
    const auto* tone = Record(*probe, "ToneMode");
    ASSERT_NE(tone, nullptr);
    // The part ends just before the value.
    std::vector<BYTE> part(32 + tone->offset, 0x5C);
    // The buffer is 32 + offset bytes long, so the value's first byte would be one past its end.
    // Both the read and the write have to be refused.
    auto light = Load(part.data(), static_cast<DWORD>(part.size()));
    std::string option = "before";
    EXPECT_EQ(light->GetOption("ToneMode", option), E_FAIL);
    EXPECT_EQ(light->SetOptionInt("ToneMode", 2), E_FAIL);
    // The part's own size field bounds it when no size is given.
    Kwpf::WritePartDword(part.data(), 0, static_cast<DWORD>(part.size()));
    // Constructed directly because Load always passes a size, and this case needs the size
    // argument left out.
    CDMLiteAccess byHeader(printer_, Description(), &devmode_, part.data(), nullptr);
    byHeader.LoadFeatureTables(false);
    EXPECT_EQ(byHeader.GetOption("ToneMode", option), E_FAIL);
    // Without a private part at all.
    auto none = Load(nullptr, 0);
    EXPECT_EQ(none->GetOption("ToneMode", option), E_FAIL);
    EXPECT_EQ(none->SetOptionInt("ToneMode", 2), E_FAIL);
    EXPECT_EQ(option, "before");
}

TEST_F(LightAccessTest, PrinterDataFeatureReadsDriverSettingsOrItsDefault) {
    Install(false);
    auto light = Load(nullptr, 0);
    std::string option;
    EXPECT_EQ(light->GetOption("PDLKind", option), S_OK);
    EXPECT_EQ(option, "PS");
    // Written after the load, yet the next read must return it: the tables hold the layout, while
    // the value itself is fetched at each call. Before this, nothing is stored and the default PS
    // is returned.
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"DriverSettings", u"PDLKind", u"PCL"));
    EXPECT_EQ(light->GetOption("PDLKind", option), S_OK);
    EXPECT_EQ(option, "PCL");
}

TEST_F(LightAccessTest, PublicFieldsThroughThePublicView) {
    Install(false);
    auto light = Load(nullptr, 0);
    std::string option;
    // Works without a private part because Orientation lives in dmOrientation of the public
    // structure.
    EXPECT_EQ(light->GetOption("Orientation", option), S_OK);
    EXPECT_EQ(option, "Landscape");
    EXPECT_EQ(light->SetOption("Orientation", "Portrait"), S_OK);
    EXPECT_EQ(devmode_.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(light->SetOptionInt("Copies", 3), S_OK);
    EXPECT_EQ(devmode_.dmCopies, 3);
    int32_t copies = 0;
    EXPECT_EQ(light->GetOptionInt("Copies", &copies), S_OK);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(light->GetOptionInt("ToneMode", &copies), E_FAIL);  // not in the public view
    // The old entry shows both outcomes: a successful call replaces the list, and a failed one
    // leaves it alone.
    std::vector<std::string> options = {"kept"};
    EXPECT_EQ(light->GetOptionList("Orientation", options), S_OK);
    EXPECT_EQ(options, (std::vector<std::string>{"Portrait", "Landscape"}));
    // Listing the options of a private setting needs only the description, so it succeeds although
    // there is no private part to read the value from.
    EXPECT_EQ(light->GetOptionList("ToneMode", options), S_OK);
    EXPECT_EQ(options, (std::vector<std::string>{"Standard", "Photo", "Text"}));
    options = {"kept"};
    EXPECT_TRUE(FAILED(light->GetOptionList("NoSuchFeature", options)));
    EXPECT_EQ(options, (std::vector<std::string>{"kept"}));  // left as it was
}

TEST_F(LightAccessTest, CoreFeatureThroughItsKeywordMap) {
    Install(false, kCoreMappedOverlay, u"kwmf4500_coremap.dxdt");
    // Declared before the access that uses it, so it is destroyed after it.
    FakeCoreHelper core;
    // The core knows other names for the feature and its options. Reading PageOrder asks for
    // PageOutputOrder and turns BACK into BackToFront; writing FrontToBack sends FRONT.
    core.options["PageOutputOrder"] = "BACK";
    auto light = Load(nullptr, 0, &core);
    ASSERT_EQ(light->GetPublicRecords().size(), 1u);
    std::string option;
    EXPECT_EQ(light->GetOption("PageOrder", option), S_OK);
    EXPECT_EQ(option, "BackToFront");
    // A core answer that none of the options maps to is an error, not a fall back to the default
    // FrontToBack.
    core.options["PageOutputOrder"] = "MIDDLE";
    EXPECT_EQ(light->GetOption("PageOrder", option), E_FAIL);
    EXPECT_EQ(light->SetOption("PageOrder", "FrontToBack"), S_OK);
    EXPECT_EQ(core.SetValue("PageOutputOrder"), "FRONT");
    // The core must be called with the resolve flag off, so that setting one feature does not ask
    // it to change others.
    EXPECT_FALSE(core.resolveFlags.back());
    // A core feature has no other source: without the interface, reading and writing both fail.
    auto withoutCore = Load(nullptr, 0);
    EXPECT_EQ(withoutCore->GetOption("PageOrder", option), E_FAIL);
    EXPECT_EQ(withoutCore->SetOption("PageOrder", "FrontToBack"), E_FAIL);
}

TEST_F(LightAccessTest, AttributeLines) {
    Install(false);
    auto light = Load(nullptr, 0);
    std::vector<std::string> values;
    EXPECT_EQ(light->GetFeatureAttribute("Staple", "*CustomizeFlag:", values), S_OK);
    EXPECT_EQ(values, (std::vector<std::string>{"None"}));  // not a customised driver
    values.clear();
    EXPECT_EQ(light->GetFeatureAttribute("ToneMode", "*DefaultOption:", values), S_OK);
    EXPECT_EQ(values, (std::vector<std::string>{"Standard"}));
    EXPECT_EQ(light->GetFeatureAttributeLine("ToneMode", "*DataType:", values), E_FAIL);  // not served
    // Two different failures: an existing option asked for a line that is not returned, then an
    // option name the feature does not have.
    EXPECT_EQ(light->GetOptionAttribute("ToneMode", "Photo", "*Value:", values), E_FAIL);
    EXPECT_EQ(light->GetOptionAttribute("ToneMode", "Nothing", "*DdmMap:", values), E_FAIL);
    std::string model = "before";
    EXPECT_EQ(light->GetGlobalAttribute("*ModelID:", model), S_OK);
    EXPECT_EQ(model, "0x7C3");
    model = "before";
    EXPECT_TRUE(FAILED(light->GetGlobalAttribute("*NoSuchKeyword:", model)));
    EXPECT_EQ(model, "before");
    // An empty keyword is rejected as a bad argument, a different code from the plain failure of
    // the other lookups.
    EXPECT_EQ(light->GetGlobalAttribute("", model), E_INVALIDARG);
}

TEST_F(LightAccessTest, FixedFeatureAcceptsOnlyItsCustomisedDefault) {
    Install(false, kLockedOverlay, u"kwmf4500_locked.dxdt");
    auto probe = Load(nullptr, 0);
    const auto* tone = Record(*probe, "ToneMode");
    ASSERT_NE(tone, nullptr);
    // All zero, which would read as Standard, so the Photo expected below cannot have come from
    // this buffer.
    std::vector<BYTE> part(32 + tone->offset + tone->size, 0);
    auto light = Load(part.data(), static_cast<DWORD>(part.size()));
    ASSERT_TRUE(light->IsCustomizedDriver());
    std::string option;
    EXPECT_EQ(light->GetOption("ToneMode", option), S_OK);
    EXPECT_EQ(option, "Photo");  // the administrator's value, whatever the DEVMODE holds
    // S_FALSE passes SUCCEEDED, so a caller that needs to know whether the value was stored has to
    // compare with S_OK.
    EXPECT_EQ(light->SetOption("ToneMode", "Text"), S_FALSE);
    EXPECT_EQ(light->SetOptionInt("ToneMode", 2), S_FALSE);
    EXPECT_EQ(part[32 + tone->offset], 0);  // nothing written
    // InputBin compares the tray's number.
    EXPECT_EQ(light->SetOptionInt("InputBin", 7), S_FALSE);
    // 16 is the *DdmMap of the customised default Tray2, so it is accepted and reaches the public
    // field; 7 names Auto and is turned away.
    EXPECT_EQ(light->SetOptionInt("InputBin", 16), S_OK);
    EXPECT_EQ(devmode_.dmDefaultSource, 16);
    std::vector<std::string> values;
    EXPECT_EQ(light->GetFeatureAttribute("InputBin", "*DefaultOption:", values), S_OK);
    EXPECT_EQ(values, (std::vector<std::string>{"Tray2"}));  // the customised default first
}

// One light access loaded again and again, as a merge does: after each change of the layout
// caches, of their identifier or of the per-user choice its tables are the ones a new access
// builds, and without a change they stay as they were.
TEST_F(LightAccessTest, LoadingAgainGivesTheTablesOfANewAccess) {
    Install(false);
    Kwpf::CDXDAccess access(Description());
    Kwpf::DXDNODE a, b;
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "ImageShiftX", &a));
    ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "StartPage", &b));
    // Uses the same twelve-byte record as above, with the element size fixed at 2 and the offset
    // left at zero. A count of 4 thus gives a feature of 8 bytes.
    const auto layout = [](std::initializer_list<std::pair<DWORD, WORD>> records) {
        std::vector<BYTE> bytes;
        for (const auto& [node, count] : records) {
            std::vector<BYTE> record(12, 0);
            std::memcpy(record.data(), &node, 4);
            std::memcpy(record.data() + 4, &count, 2);
            record[10] = 2;
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    };
    // A failing ASSERT_TRUE returns only from this lambda, so the test itself carries on with the
    // step.
    const auto writeCache = [&](const char16_t* name, const std::vector<BYTE>& bytes) {
        ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", name, bytes.data(), static_cast<DWORD>(bytes.size())));
    };
    const DWORD hash = Description()->GetSourceHash();
    const DWORD stale = hash + 1;
    using Table = std::vector<std::tuple<std::string, DWORD, DWORD>>;
    // Reduces the records to name, size and offset in table order, so two tables can be compared
    // whole. Other fields are not compared.
    const auto table = [](const std::vector<CDMLiteAccess::FeatureRecord>& records) {
        Table out;
        for (const auto& record : records) out.emplace_back(record.name, record.size, record.offset);
        return out;
    };
    struct Step {
        const char* name;
        std::function<void()> apply;
        bool perUser;
    };
    // The steps build on each other, since each one leaves its printer data behind for the next;
    // reordering them changes what is tested. The unchanged ones load again with the same input,
    // and the per-user tables are asked for once before their cache is written and once after.
    const Step steps[] = {
        {"from the description", [] {}, false},
        {"unchanged", [] {}, false},
        {"current caches",
         [&] {
             ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &hash, 4));
             writeCache(u"FeatureDataCache_Devmode", layout({{a.index, 2}, {b.index, 1}}));
             writeCache(u"FeatureDataCache_PrinterData_Ex", layout({{b.index, 3}}));
         },
         false},
        {"unchanged caches", [] {}, false},
        {"other layout", [&] { writeCache(u"FeatureDataCache_Devmode", layout({{b.index, 4}})); }, false},
        {"per-user caches asked", [] {}, true},
        {"per-user cache written",
         [&] { writeCache(u"FeatureDataCache_UserDeviceOptions_Ex", layout({{a.index, 1}})); }, true},
        {"per-user caches not asked", [] {}, false},
        {"stale identifier",
         [&] { ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &stale, 4)); },
         false},
        {"current again",
         [&] { ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &hash, 4)); },
         false},
    };
    // Lives through all the steps, so anything it wrongly keeps from an earlier load shows up
    // against the access built anew in each round.
    CDMLiteAccess kept(printer_, Description(), &devmode_, nullptr, nullptr, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        ASSERT_TRUE(kept.LoadFeatureTables(step.perUser));
        // Created after the step's change and loaded with the same per-user choice, so the two
        // accesses differ only in their past loads.
        CDMLiteAccess fresh(printer_, Description(), &devmode_, nullptr, nullptr, 0);
        ASSERT_TRUE(fresh.LoadFeatureTables(step.perUser));
        EXPECT_EQ(table(kept.GetDevmodeRecords()), table(fresh.GetDevmodeRecords()));
        EXPECT_EQ(table(kept.GetPrinterDataRecords()), table(fresh.GetPrinterDataRecords()));
        EXPECT_EQ(table(kept.GetPublicRecords()), table(fresh.GetPublicRecords()));
    }
    // The layout written last is the one in use.
    ASSERT_EQ(kept.GetDevmodeRecords().size(), 1u);
    EXPECT_EQ(kept.GetDevmodeRecords()[0].name, "StartPage");
    EXPECT_EQ(kept.GetDevmodeRecords()[0].size, 8u);
}

}  // namespace
