// The settings object: which store each load and save kind reaches and with which code, the
// order of store creation and binding, the routing of single values (first store that answers),
// binary settings, and values kept directly in the caller's DEVMODE.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "description/dxdloader.h"
#include "model/devicemodel.h"
#include "model/devicemodel_plugin.h"
#include "sampleprinter.h"
#include "settings/drvsettings.h"
#include "settings/preservation.h"
#include "settings/privatedm.h"
#include "testmachine.h"

namespace {

using Kwpf::CPrinterDriverSettings;

// What the recording stores saw, for all nine of one settings object.
struct Journal {
    // The store numbers in the order in which they were created, which is not the order in which
    // they are bound.
    std::vector<int> created;
    std::vector<std::string> events;  // "<store>:<what>"
    // Codes are appended for each call, so the length of a list also tells how often its store was
    // called.
    std::map<int, std::vector<int>> saveCodes;
    std::map<int, std::vector<int>> loadCodes;
    std::map<int, int> operationKinds;
    // The area most recently handed to a store by an attach, a read or a write. A null means that
    // the caller named no area of its own.
    std::map<int, BYTE*> lastArea;
    // The content of each store, filled in by the tests. A store answers a name only if the name
    // is present here.
    std::map<int, std::map<std::string, std::string>> values;
};
// Global because stores are created through a plain function that gets nothing but an index. It
// must point at a journal before a settings object with recording stores is built, and for as long
// as that object lives.
Journal* g_journal = nullptr;

// Notes each call in the journal and keeps its values there, so a test can fill a store and
// inspect it without holding the store itself.
class RecordingStore : public Kwpf::CPreservation {
public:
    explicit RecordingStore(int index) : index_(index) {}

    bool Bind(Kwpf::CDeviceDescription_PlugIn*, HANDLE, const char* oemDataType, const char* featureType,
              const char* featureProperty, bool writeCache) override {
        // Words that were passed as null appear as "-", so the expected lists can tell a missing
        // word from a given one.
        Note(std::string("bind ") + (oemDataType ? oemDataType : "-") + "/" + (featureType ? featureType : "-") +
             "/" + (featureProperty ? featureProperty : "-") + (writeCache ? " cache" : ""));
        // Gives each store a size of its own, so that a size seen later identifies the store:
        // store 3 asks for 11 bytes, store 8 for 16.
        dataSize_ = 8 + index_;
        return true;
    }
    bool AttachBuffer(BYTE* area, DWORD size) override {
        Note("attach " + std::to_string(size));
        g_journal->lastArea[index_] = area;
        return Kwpf::CPreservation::AttachBuffer(area, size);
    }
    HRESULT GetValue(BYTE* area, const char* name, std::string& text) override {
        g_journal->lastArea[index_] = area;
        auto& values = g_journal->values[index_];
        auto it = values.find(name);
        // The failure is what sends the settings object on to the next store.
        if (it == values.end()) {
            return E_FAIL;
        }
        text = it->second;
        return S_OK;
    }
    HRESULT SetValue(BYTE* area, const char* name, const char* text) override {
        g_journal->lastArea[index_] = area;
        auto& values = g_journal->values[index_];
        // Checked first because operator[] would create a missing name. The first store asked
        // would then accept every value, and the search would never get past it.
        if (!values.count(name)) {
            return E_FAIL;
        }
        values[name] = text;
        return S_OK;
    }
    bool Save(HANDLE, int code) override {
        Note("save " + std::to_string(code));
        g_journal->saveCodes[index_].push_back(code);
        return true;
    }
    bool Load(HANDLE, int code, int) override {
        Note("load " + std::to_string(code));
        g_journal->loadCodes[index_].push_back(code);
        return true;
    }
    void SetOperationKind(int kind) override {
        Note("kind " + std::to_string(kind));
        g_journal->operationKinds[index_] = kind;
    }
    void FlushPendingValues() override { Note("flush"); }
    // 1 for a name the store holds and 3 for one it does not.
    int GetValueState(const char* name) override { return g_journal->values[index_].count(name) ? 1 : 3; }

private:
    void Note(const std::string& what) { g_journal->events.push_back(std::to_string(index_) + ":" + what); }
    int index_;
};

// Has the signature the settings constructor expects for its factory. The new store is left to the
// settings object, and no test deletes one.
Kwpf::CPreservation* MakeRecordingStore(int index) {
    g_journal->created.push_back(index);
    return new RecordingStore(index);
}

class SettingsRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the settings object, whose constructor already creates stores that
        // write to the journal. No description, printer or DEVMODE part is given, so values can
        // come from the journal only.
        g_journal = &journal_;
        settings_ = std::make_unique<CPrinterDriverSettings>(nullptr, nullptr, nullptr, &MakeRecordingStore);
    }
    void TearDown() override {
        // The settings go first, so that their stores still find a journal if they are called
        // during destruction.
        settings_.reset();
        g_journal = nullptr;
    }

    Journal journal_;
    std::unique_ptr<CPrinterDriverSettings> settings_;
};

// The store codes each kind gives to stores 0 to 6 and to stores 7 and 8.
constexpr int kSave[11][8] = {
    {7, 0, 7, 1, 7, 7, 7, 6}, {7, 7, 0, 7, 7, 0, 7, 6}, {7, 7, 1, 7, 7, 1, 7, 6}, {7, 7, 1, 7, 7, 4, 7, 6},
    {7, 7, 7, 7, 1, 7, 7, 6}, {2, 7, 7, 7, 7, 2, 7, 7}, {7, 7, 7, 7, 7, 4, 7, 7}, {7, 0, 0, 0, 0, 0, 7, 0},
    {7, 0, 0, 0, 0, 0, 7, 0}, {7, 7, 7, 7, 7, 7, 7, 0}, {7, 7, 7, 7, 7, 7, 7, 7},
};
// Rows are kinds 0 to 10. Columns 0 to 6 are the stores of that number, and column 7 serves stores
// 7 and 8 alike. For kind 5 both tables give 2 to stores 0 and 5 and 7 to the others; for kind 6
// they differ, since most stores get 7 on a save and 9 on a load.
constexpr int kLoad[11][8] = {
    {7, 0, 1, 1, 1, 7, 7, 6}, {7, 0, 0, 1, 1, 0, 7, 6}, {7, 0, 1, 1, 1, 1, 7, 6}, {7, 0, 1, 1, 1, 4, 7, 6},
    {7, 0, 1, 1, 1, 4, 7, 6}, {2, 7, 7, 7, 7, 2, 7, 7}, {9, 9, 9, 9, 9, 4, 9, 9}, {7, 8, 8, 8, 8, 8, 7, 8},
    {7, 0, 0, 0, 0, 0, 7, 0}, {7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7},
};

// Runs a save and a load for each kind and compares the codes with the tables. Every store is
// called exactly once each way, whatever its code.
TEST_F(SettingsRoutingTest, EveryKindReachesEachStoreWithItsCode) {
    EXPECT_EQ(journal_.created, (std::vector<int>{6, 0, 5, 1, 2, 3, 4, 7, 8}));
    for (DWORD kind = 0; kind <= 10; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        // The journal only grows, so it is emptied for each kind. Otherwise the check for exactly
        // one call would fail from the second kind on.
        journal_.saveCodes.clear();
        journal_.loadCodes.clear();
        journal_.events.clear();
        EXPECT_TRUE(settings_->Save(nullptr, kind));
        EXPECT_TRUE(settings_->Load(nullptr, kind));
        for (int store = 0; store < 9; ++store) {
            const int column = store >= 7 ? 7 : store;
            ASSERT_EQ(journal_.saveCodes[store].size(), 1u) << store;
            ASSERT_EQ(journal_.loadCodes[store].size(), 1u) << store;
            EXPECT_EQ(journal_.saveCodes[store][0], kSave[kind][column]) << "save, store " << store;
            EXPECT_EQ(journal_.loadCodes[store][0], kLoad[kind][column]) << "load, store " << store;
        }
        // Stores 0 to 6 in order, then 7 and 8, each told the kind first.
        const std::vector<std::string> expected = {
            "0:save " + std::to_string(kSave[kind][0]), "1:save " + std::to_string(kSave[kind][1]),
            "2:save " + std::to_string(kSave[kind][2]), "3:save " + std::to_string(kSave[kind][3]),
            "4:save " + std::to_string(kSave[kind][4]), "5:save " + std::to_string(kSave[kind][5]),
            "6:save " + std::to_string(kSave[kind][6]), "7:kind " + std::to_string(kind),
            "7:save " + std::to_string(kSave[kind][7]), "8:kind " + std::to_string(kind),
            "8:save " + std::to_string(kSave[kind][7])};
        // The save ran before the load, so its calls are the first 11 events: seven saves, then a
        // kind and a save for each of stores 7 and 8. The order of the load's events is not
        // compared.
        EXPECT_EQ(std::vector<std::string>(journal_.events.begin(), journal_.events.begin() + 11), expected);
        EXPECT_EQ(journal_.operationKinds[7], static_cast<int>(kind));
        EXPECT_EQ(journal_.operationKinds[8], static_cast<int>(kind));
    }
}

// SettingName goes from store 6 to stores 0 and 5, and DocPropFileName from store 0 to store 5.
// PrinterPreference takes the second way too, but only on a load. Stores outside this exchange,
// such as store 1, receive nothing.
TEST_F(SettingsRoutingTest, SharedPropertiesAreCopiedBeforeALoadOrSave) {
    journal_.values[6]["SettingName"] = "Weekly report";
    journal_.values[0]["DocPropFileName"] = "C:\\Temp\\kw1.ini";
    journal_.values[0]["PrinterPreference"] = "True";
    settings_->Save(nullptr, 5);
    std::u16string text;
    ASSERT_TRUE(settings_->GetStore(0)->GetProperty(u"SettingName", text));
    EXPECT_EQ(text, u"Weekly report");
    ASSERT_TRUE(settings_->GetStore(5)->GetProperty(u"SettingName", text));
    EXPECT_EQ(text, u"Weekly report");
    ASSERT_TRUE(settings_->GetStore(5)->GetProperty(u"DocPropFileName", text));
    EXPECT_EQ(text, u"C:\\Temp\\kw1.ini");
    EXPECT_FALSE(settings_->GetStore(5)->GetProperty(u"PrinterPreference", text));  // only a load copies it
    EXPECT_FALSE(settings_->GetStore(1)->GetProperty(u"SettingName", text));

    settings_->Load(nullptr, 1);
    ASSERT_TRUE(settings_->GetStore(5)->GetProperty(u"PrinterPreference", text));
    EXPECT_EQ(text, u"True");

    // Without the value in the temporary store, the stores keep the name they had.
    journal_.values[6].erase("SettingName");
    // A missing source value leaves the copies alone and does not clear them, so a name stays with
    // stores 0 and 5 until another one replaces it.
    settings_->Save(nullptr, 5);
    ASSERT_TRUE(settings_->GetStore(0)->GetProperty(u"SettingName", text));
    EXPECT_EQ(text, u"Weekly report");
}

// Stores are asked in the order of their numbers, for reading and for writing, and the search ends
// at the first that succeeds.
TEST_F(SettingsRoutingTest, ValuesGoToTheFirstStoreThatAnswers) {
    journal_.values[3]["Mode"] = "A";
    journal_.values[5]["Mode"] = "B";
    journal_.values[8]["Late"] = "Z";
    const char* text = nullptr;
    // Stores 3 and 5 both hold Mode, and the lower number wins.
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Mode", &text), S_OK);
    EXPECT_STREQ(text, "A");
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Late", &text), S_OK);
    EXPECT_STREQ(text, "Z");
    EXPECT_EQ(settings_->GetOptionValue(nullptr, 0, "Nobody", &text), E_FAIL);

    ASSERT_EQ(settings_->SetOptionValue(nullptr, 0, "Mode", "C"), S_OK);
    EXPECT_EQ(journal_.values[3]["Mode"], "C");
    // A write stops at the first store that takes it, so the value in store 5 goes stale behind
    // the one in store 3. It would be seen again only if store 3 stopped answering.
    EXPECT_EQ(journal_.values[5]["Mode"], "B");
    EXPECT_EQ(settings_->SetOptionValue(nullptr, 0, "Nobody", "C"), E_FAIL);

    // Unlike a read, this asks the one store named by the number. A number past the last store, 9
    // here, gives the same 3 as a name that is not held.
    EXPECT_EQ(settings_->GetValueState(3, "Mode"), 1);
    EXPECT_EQ(settings_->GetValueState(4, "Mode"), 3);
    EXPECT_EQ(settings_->GetValueState(9, "Mode"), 3);

    // A DEVMODE without the private part skips store 0 only; the other stores use their own areas.
    journal_.values[0]["Mode"] = "D";
    // Only the public part is present, with no driver data behind it. Store 0 holds "D" and would
    // win, so the "C" from store 3 proves that it was skipped.
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    ASSERT_EQ(settings_->GetOptionValue(&dm, sizeof(dm), "Mode", &text), S_OK);
    EXPECT_STREQ(text, "C");
    // The caller's DEVMODE concerns store 0 alone. The others are handed null and fall back on
    // their own area.
    EXPECT_EQ(journal_.lastArea[3], nullptr);
    // Without any DEVMODE store 0 is asked again, and as the first in order it answers before
    // store 3.
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Mode", &text), S_OK);
    EXPECT_STREQ(text, "D");
}

// A text handed out for a feature stays as it was while hundreds of other features are asked
// (their texts kept beside it), and asking the feature again gives its value now.
TEST_F(SettingsRoutingTest, HandedOutTextsStayWhileOtherFeaturesAreAsked) {
    // So many entries force a growing container to rearrange itself, which would show if the texts
    // handed out moved along with it.
    for (int i = 0; i < 300; ++i) journal_.values[4]["Feature" + std::to_string(i)] = "Value" + std::to_string(i);
    // A long text as well as short ones, because common string classes keep short texts inside the
    // object and long ones on the heap, and the two break in different ways when an object is
    // moved.
    journal_.values[4]["Long"] = std::string(100, 'x');
    const char* first = nullptr;
    const char* longText = nullptr;
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Feature0", &first), S_OK);
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Long", &longText), S_OK);
    std::vector<const char*> texts;
    for (int i = 1; i < 300; ++i) {
        const char* text = nullptr;
        ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, ("Feature" + std::to_string(i)).c_str(), &text), S_OK);
        texts.push_back(text);
    }
    EXPECT_STREQ(first, "Value0");
    EXPECT_EQ(std::string(longText), std::string(100, 'x'));
    for (int i = 1; i < 300; ++i) EXPECT_STREQ(texts[i - 1], ("Value" + std::to_string(i)).c_str()) << i;
    // Only the pointers of other features are looked at after this. The text handed out earlier
    // for Feature7 itself may be replaced when Feature7 is asked again.
    journal_.values[4]["Feature7"] = "Changed";
    const char* again = nullptr;
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Feature7", &again), S_OK);
    EXPECT_STREQ(again, "Changed");
    ASSERT_EQ(settings_->GetOptionValue(nullptr, 0, "Feature0", &again), S_OK);
    EXPECT_STREQ(again, "Value0");
    EXPECT_STREQ(texts[0], "Value1");
}

TEST_F(SettingsRoutingTest, BinarySettingsTravelAsHexText) {
    // The name must be in a store beforehand, since a write reaches only stores that already hold
    // it.
    journal_.values[6]["Blob"] = "";
    const BYTE bytes[] = {0x0A, 0xFF, 0x00, 0x7B};
    ASSERT_EQ(settings_->SetBinarySetting("Blob", bytes, sizeof(bytes)), S_OK);
    // Two lower-case digits per byte, with the leading zero kept, so 0x0A becomes "0a" and four
    // bytes take eight characters.
    EXPECT_EQ(journal_.values[6]["Blob"], "0aff007b");
    BYTE out[4] = {};
    DWORD size = sizeof(out);
    ASSERT_EQ(settings_->GetBinarySetting("Blob", out, &size), S_OK);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    EXPECT_EQ(size, 4u);
    BYTE small[2] = {};
    size = sizeof(small);
    // The buffer is too small, and the size then tells the caller how many bytes to provide: 4,
    // half the number of digits.
    EXPECT_EQ(settings_->GetBinarySetting("Blob", small, &size), E_OUTOFMEMORY);
    EXPECT_EQ(size, 4u);
    journal_.values[6]["Blob"] = "0azz";
    size = sizeof(out);
    // One bad digit spoils the whole value, even though the first byte, "0a", could be read.
    EXPECT_EQ(settings_->GetBinarySetting("Blob", out, &size), E_FAIL);
    EXPECT_EQ(settings_->GetBinarySetting("Nobody", out, &size), E_FAIL);
    EXPECT_EQ(settings_->SetBinarySetting("Nobody", bytes, 4), E_FAIL);
}

// A printer whose description has one feature per kind of storage place used here.
const char kDescription[] =
    "*RegSubKey: \"Kawa Print\\KW-Settings\"\n"
    "*Feature: MustColor\n{\n    *OEMDataType: OEMDM_MUST\n    *InputType: PickOne\n"
    "    *Option: Color\n    *Option: Mono\n    *DefaultOption: Color\n}\n"
    "*Feature: TempMode\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
    "    *Option: Fast\n    *Option: Fine\n    *DefaultOption: Fine\n}\n"
    "*Feature: NonDevBlob\n{\n    *OEMDataType: OEMDM\n    *DataType: BYTE(6)\n"
    "    *DefaultOption: \"\"\n}\n";

// Runs the real stores against a printer whose description has three features: MustColor is kept
// in the DEVMODE store, TempMode in the temporary store and NonDevBlob in the store bound to
// OEMDM.
class SettingsOverStoresTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        const std::u16string file = KwPlat::GetDriverFolder() + u"kwsettings.dxd";
        // The description must be in the driver folder before it is asked for. It is found by way
        // of the printer, which names it among its dependent files.
        KwTest::WriteHostFile(KwPlat::MapPath(file), kDescription);
        KwPlat::PrinterDefinition definition;
        definition.name = u"KW Settings";
        definition.driverName = u"KW Settings PS";
        definition.dependentFiles = {file};
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        // OpenPrinterW takes a pointer to non-const text, hence the copy of the name.
        std::u16string name = definition.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        description_ = loader_.GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
        Kwpf::SetPpdModelValue(0);
    }
    void TearDown() override { ClosePrinter(printer_); }

    // A full DEVMODE as the Unidrv core hands it over: public part, a core part of 16 bytes and
    // the private part with its header and `dataSize` bytes of data.
    static std::vector<BYTE> MakeDevmode(DWORD dataSize) {
        const DWORD core = 16;
        // The size of the private part counts its own header, so 4 bytes of data give the header
        // size plus 4.
        const DWORD part = Kwpf::kPrivateDevmodeHeaderSize + dataSize;
        std::vector<BYTE> buffer(sizeof(DEVMODEW) + core + part, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
        dm->dmSize = sizeof(DEVMODEW);
        // The extra size covers both the core part and the private part. It is a WORD, so the two
        // together have to stay below 65536 bytes.
        dm->dmDriverExtra = static_cast<WORD>(core + part);
        const WORD coreSize = core;
        // The core part carries its own length as a WORD at byte 8. The private part begins that
        // many bytes after the public part.
        std::memcpy(buffer.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
        const DWORD header[3] = {part, Kwpf::kPrivateDevmodeSignature, 0x69010000};
        std::memcpy(buffer.data() + sizeof(DEVMODEW) + core, header, sizeof(header));
        return buffer;
    }

    // "FeatureDataCache_ID" as stored; 0 when it is missing or has another size.
    DWORD StoredMark() {
        std::vector<BYTE> id;
        DWORD stored = 0;
        // A value of another size is treated as missing, so the copy of four bytes cannot run past
        // the end of the vector.
        if (Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureDataCache_ID", id) && id.size() == 4) {
            std::memcpy(&stored, id.data(), 4);
        }
        return stored;
    }

    HANDLE printer_ = nullptr;
    Kwpf::CDXDSingleton loader_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
};

TEST_F(SettingsOverStoresTest, DevmodeValuesLiveInTheCallersDevmode) {
    CPrinterDriverSettings settings(description_, printer_, nullptr);
    // The store knows its data size from the description alone, so it can be asked before any
    // DEVMODE exists and the buffer made to fit.
    const DWORD dataSize = settings.GetStore(0)->GetDataSize();
    ASSERT_GE(dataSize, 4u);
    std::vector<BYTE> buffer = MakeDevmode(dataSize);
    auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    // Where the feature data begins: behind the public part, the 16 bytes of core data and the
    // private header. The test reads the raw numbers here.
    BYTE* area = buffer.data() + sizeof(DEVMODEW) + 16 + Kwpf::kPrivateDevmodeHeaderSize;

    ASSERT_EQ(settings.SetOptionValue(dm, static_cast<DWORD>(buffer.size()), "MustColor", "Mono"), S_OK);
    DWORD number = 0;
    std::memcpy(&number, area, 4);
    // Options are numbered from 1 in the order of the description, so Color is 1 and Mono is 2.
    EXPECT_EQ(number, 2u);  // the second option, written into the DEVMODE itself
    const char* text = nullptr;
    ASSERT_EQ(settings.GetOptionValue(dm, static_cast<DWORD>(buffer.size()), "MustColor", &text), S_OK);
    EXPECT_STREQ(text, "Mono");

    // A DEVMODE too short to hold the data area is skipped, and no other store has the feature.
    EXPECT_EQ(settings.GetOptionValue(dm, dataSize + Kwpf::kPrivateDevmodeHeaderSize, "MustColor", &text), E_FAIL);
    // One byte is missing at the end while the sizes inside the DEVMODE still claim it. The size
    // passed by the caller has to settle the matter, or the read would run off the buffer.
    std::vector<BYTE> shortBuffer(buffer.begin(), buffer.end() - 1);
    EXPECT_EQ(settings.GetOptionValue(reinterpret_cast<DEVMODEW*>(shortBuffer.data()),
                                      static_cast<DWORD>(shortBuffer.size()), "MustColor", &text),
              E_FAIL);

    // Bound, the part serves calls without a DEVMODE.
    settings.BindDevmodeData(buffer.data() + sizeof(DEVMODEW) + 16);
    // The pointer bound above is the start of the private part, header included, and not the data
    // area behind it. The value comes from the same bytes that were written through the DEVMODE.
    ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "MustColor", &text), S_OK);
    EXPECT_STREQ(text, "Mono");
    // Nobody has set TempMode, so the temporary store gives the default from the description.
    ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), S_OK);
    EXPECT_STREQ(text, "Fine");

    // Through the plug-in model the same values answer.
    Kwpf::CDeviceModel_PlugIn model(description_, buffer.data() + sizeof(DEVMODEW) + 16, printer_);
    PCSTR option = nullptr;
    ASSERT_EQ(model.GetOption("MustColor", &option), S_OK);
    EXPECT_STREQ(option, "Mono");
    const PRINT_FEATURE_OPTION pair = {"MustColor", "Color"};
    DWORD result = 9;
    ASSERT_EQ(model.SetOption(&pair, &result), S_OK);
    EXPECT_EQ(result, 0u);
    // The model was given the same private part, so its write shows in the very bytes the settings
    // object uses: Color puts back the number 1.
    std::memcpy(&number, area, 4);
    EXPECT_EQ(number, 1u);
}

// A store is asked for a value only while its rows hold the name; the rows change whenever the
// store is bound anew. A store that holds the name but cannot answer passes it on to the next.
TEST_F(SettingsOverStoresTest, ValuesFollowTheStoresAsTheyAreBoundAnew) {
    CPrinterDriverSettings settings(description_, printer_, nullptr);
    Kwpf::CPreservation* temp = settings.GetStore(Kwpf::kStoreKindTemp);
    const char* text = nullptr;
    // Taken before anything is bound anew, so that the later failure for TempMode is known to come
    // from the new binding.
    ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), S_OK);
    EXPECT_STREQ(text, "Fine");
    // Without a DEVMODE the DEVMODE store has no area, and no other store keeps its feature.
    EXPECT_EQ(settings.GetOptionValue(nullptr, 0, "MustColor", &text), E_FAIL);
    EXPECT_EQ(settings.SetOptionValue(nullptr, 0, "MustColor", "Mono"), E_FAIL);

    // Bound with the DEVMODE store's words, the temporary store keeps MustColor and no longer
    // TempMode.
    ASSERT_TRUE(temp->Bind(description_, printer_, "OEMDM_MUST", nullptr, nullptr, false));
    // The value is not merely reset: the name is gone from the rows, so reading and writing both
    // fail and no other store takes over.
    EXPECT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), E_FAIL);
    EXPECT_EQ(settings.SetOptionValue(nullptr, 0, "TempMode", "Fast"), E_FAIL);
    // The feature now lives in the temporary store's own area, which is why it can be set without
    // a DEVMODE.
    ASSERT_EQ(settings.SetOptionValue(nullptr, 0, "MustColor", "Mono"), S_OK);
    ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "MustColor", &text), S_OK);
    EXPECT_STREQ(text, "Mono");

    // Released, it keeps nothing; bound as before, TempMode again.
    temp->Release();
    // After the release the store is still part of the settings object and is passed over in the
    // search, so calls stay possible between a release and the next binding.
    EXPECT_EQ(settings.GetOptionValue(nullptr, 0, "MustColor", &text), E_FAIL);
    ASSERT_TRUE(temp->Bind(description_, printer_, "TEMPORARY", nullptr, nullptr, false));
    EXPECT_EQ(settings.GetOptionValue(nullptr, 0, "MustColor", &text), E_FAIL);
    ASSERT_EQ(settings.SetOptionValue(nullptr, 0, "TempMode", "Fast"), S_OK);
    ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), S_OK);
    EXPECT_STREQ(text, "Fast");
}

// Replaces just one store with a recorder and leaves the others real. The test fills the recorder
// through journal entry 3, the number of that store.
Kwpf::CPreservation* MakeStoresWithOneRecording(int index) {
    if (index == Kwpf::kStoreKindUserInfoPrnProp) {
        return MakeRecordingStore(index);
    }
    return CPrinterDriverSettings::CreateDefaultStore(index);
}

// A store whose class answers names of its own, beyond any rows, is asked for every name in its
// turn.
TEST_F(SettingsOverStoresTest, AStoreAnsweringNamesOfItsOwnIsAskedInItsTurn) {
    // Declared outside the inner block so that the settings object, whose recorder writes to it,
    // is destroyed first.
    Journal journal;
    g_journal = &journal;
    {
        CPrinterDriverSettings settings(description_, printer_, nullptr, &MakeStoresWithOneRecording);
        journal.values[3]["TempMode"] = "Recorded";
        journal.values[3]["Elsewhere"] = "Here";
        const char* text = nullptr;
        ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), S_OK);
        // Store 3 comes before the temporary store, so its value hides the "Fine" kept there.
        EXPECT_STREQ(text, "Recorded");
        // No feature of the description has this name, so no rows could lead to the store. It is
        // reached only because a store of this class is asked for every name.
        ASSERT_EQ(settings.SetOptionValue(nullptr, 0, "Elsewhere", "There"), S_OK);
        EXPECT_EQ(journal.values[3]["Elsewhere"], "There");
        ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "Elsewhere", &text), S_OK);
        EXPECT_STREQ(text, "There");
        // What it does not answer, the store that keeps it does.
        journal.values[3].erase("TempMode");
        ASSERT_EQ(settings.GetOptionValue(nullptr, 0, "TempMode", &text), S_OK);
        EXPECT_STREQ(text, "Fine");
        EXPECT_EQ(settings.GetOptionValue(nullptr, 0, "Nobody", &text), E_FAIL);
    }
    g_journal = nullptr;
}

// The mark is the hash of the description source, kept with the printer under two names. Building
// a settings object is enough to write it, without a save.
TEST_F(SettingsOverStoresTest, BindingRenewsTheLayoutMarkOnce) {
    const DWORD hash = description_->GetSourceHash();
    {
        CPrinterDriverSettings settings(description_, printer_, nullptr);
    }
    std::vector<BYTE> id;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureDataCache_ID", id));
    ASSERT_EQ(id.size(), 4u);
    DWORD stored = 0;
    std::memcpy(&stored, id.data(), 4);
    EXPECT_EQ(stored, hash);
    std::vector<BYTE> check;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureDataCache_ID_Check", check));
    EXPECT_EQ(check, id);

    // With the mark current nothing is written again.
    ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, u"", u"FeatureDataCache_ID_Check"));
    {
        // The second copy was deleted above and serves as a tell-tale: any renewal of the mark
        // would bring it back.
        CPrinterDriverSettings settings(description_, printer_, nullptr);
    }
    EXPECT_FALSE(Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureDataCache_ID_Check", check));
}

// Layouts are cached with the printer and believed only while the stored mark equals the hash of
// the description. The test plants a layout without features to see when the cache is used and
// when it is thrown away.
TEST_F(SettingsOverStoresTest, StoredLayoutsServeOnlyWhileTheMarkHolds) {
    const DWORD hash = description_->GetSourceHash();
    {
        CPrinterDriverSettings settings(description_, printer_, nullptr);
        EXPECT_NE(settings.GetStore(Kwpf::kStoreKindTemp)->FindFeatureValue("TempMode"), nullptr);
    }
    // The mark holds: the stored layout is what the store gets, here one without features.
    const BYTE emptyLayout[8] = {0, 0, 0, 0, 1, 0, 8, 0};
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_Temp", emptyLayout, 8));
    {
        CPrinterDriverSettings settings(description_, printer_, nullptr);
        // TempMode is in the description, so its absence can only come from the planted layout.
        EXPECT_EQ(settings.GetStore(Kwpf::kStoreKindTemp)->FindFeatureValue("TempMode"), nullptr);
    }
    // Another mark: every layout is built and stored again, and the mark renewed.
    const DWORD other = hash + 1;
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &other, 4));
    CPrinterDriverSettings settings(description_, printer_, nullptr);
    Kwpf::CPreservation* temp = settings.GetStore(Kwpf::kStoreKindTemp);
    EXPECT_NE(temp->FindFeatureValue("TempMode"), nullptr);
    std::vector<BYTE> layout;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureDataCache_Temp", layout));
    // Eight bytes of header and one entry, since TempMode is the only feature this store keeps.
    EXPECT_EQ(layout.size(), 8u + sizeof(Kwpf::LayoutEntry));
    EXPECT_EQ(StoredMark(), hash);

    // A store bound again later reads the mark as it is then.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_Temp", emptyLayout, 8));
    // The settings object is still alive and has just renewed the mark. If the store relied on
    // what was true at that time, it would accept the empty layout planted above and lose
    // TempMode.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &other, 4));
    ASSERT_TRUE(temp->Bind(description_, printer_, "TEMPORARY", nullptr, nullptr, false));
    EXPECT_NE(temp->FindFeatureValue("TempMode"), nullptr);
}

TEST_F(SettingsOverStoresTest, BinarySettingsOfAStoreFollowItsArea) {
    CPrinterDriverSettings settings(description_, printer_, nullptr);
    // Filled with ones so that the zeros compared below must have been written by the call.
    BYTE out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DWORD size = sizeof(out);
    ASSERT_EQ(settings.GetBinarySetting("NonDevBlob", out, &size), S_OK);
    const BYTE zeros[6] = {};
    EXPECT_EQ(std::memcmp(out, zeros, 6), 0);

    const BYTE bytes[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0xFF};
    ASSERT_EQ(settings.SetBinarySetting("NonDevBlob", bytes, 6), S_OK);
    ASSERT_EQ(settings.GetBinarySetting("NonDevBlob", out, &size), S_OK);
    EXPECT_EQ(std::memcmp(out, bytes, 6), 0);

    // The store's area changed underneath is what the next read gives.
    Kwpf::CPreservation* nonDev = settings.GetStore(Kwpf::kStoreKindNonDev);
    Kwpf::CFeatureOnDevmode* blob = nonDev->FindFeatureValue("NonDevBlob");
    ASSERT_NE(blob, nullptr);
    // Offsets count from the start of the store's area, so this changes the third byte of the
    // value behind the settings object's back.
    nonDev->GetArea()[blob->GetOffset() + 2] = 0x99;
    ASSERT_EQ(settings.GetBinarySetting("NonDevBlob", out, &size), S_OK);
    // A value remembered from the write would still give 0x30 here.
    EXPECT_EQ(out[2], 0x99);
    EXPECT_EQ(out[5], 0xFF);

    // A buffer too small learns the size; none at all is refused.
    BYTE small[2] = {};
    size = sizeof(small);
    EXPECT_EQ(settings.GetBinarySetting("NonDevBlob", small, &size), E_OUTOFMEMORY);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(settings.GetBinarySetting("NonDevBlob", nullptr, &size), E_INVALIDARG);
    EXPECT_EQ(settings.GetBinarySetting("NonDevBlob", out, nullptr), E_INVALIDARG);
}

// Checks the words each store is bound with, which area it gets and who owns that area.
TEST_F(SettingsOverStoresTest, BindsEveryStoreWithItsWordsAndArea) {
    Journal journal;
    g_journal = &journal;
    {
        // Plays the caller's private DEVMODE part. It must have room for the header and the 8
        // bytes that store 0 asks for.
        std::vector<BYTE> part(64, 0);
        CPrinterDriverSettings settings(description_, printer_, part.data(), &MakeRecordingStore);
        std::vector<std::string> binds;
        for (const std::string& e : journal.events) {
            // Other events are left out, so the comparison covers only binding, attaching and
            // flushing, in their order.
            if (e.find(":bind") != std::string::npos || e.find(":attach") != std::string::npos ||
                e.find(":flush") != std::string::npos) {
                binds.push_back(e);
            }
        }
        // Stores 1 to 8 get an area of their own right after they are bound. Store 0 is bound
        // first but attached last, after the flushes, because its area lies in the caller's
        // DEVMODE part. Only stores 1, 7 and 8, bound to the printer data words, are flushed, and
        // not before all nine are bound.
        const std::vector<std::string> expected = {
            "0:bind OEMDM_MUST/-/- cache",
            "1:bind PRINTERDATA/-/- cache", "1:attach 9",
            "2:bind EXTERNAL/DOC_PROPERTY/- cache", "2:attach 10",
            "3:bind EXTERNAL/PRINTER_PROPERTY/- cache", "3:attach 11",
            "4:bind EXTERNAL/POPUP/- cache", "4:attach 12",
            "5:bind OEMDM/-/- cache", "5:attach 13",
            "6:bind TEMPORARY/-/- cache", "6:attach 14",
            "7:bind EXTERNAL_PRINTERDATA/-/DEVICE_OPTIONS cache", "7:attach 15",
            "8:bind EXTERNAL_PRINTERDATA/-/DEVICE_COMMUNICATION cache", "8:attach 16",
            "1:flush", "7:flush", "8:flush",
            "0:attach 8",
        };
        EXPECT_EQ(binds, expected);
        EXPECT_EQ(journal.lastArea[0], part.data() + Kwpf::kPrivateDevmodeHeaderSize);
        EXPECT_EQ(settings.GetMemory(0).GetMemory(), part.data() + Kwpf::kPrivateDevmodeHeaderSize);
        // The area of store 0 belongs to the caller and must not be freed by the settings object,
        // unlike the areas it allocates for the other stores.
        EXPECT_FALSE(settings.GetMemory(0).IsOwned());
        EXPECT_TRUE(settings.GetMemory(3).IsOwned());
        EXPECT_EQ(settings.GetMemory(3).GetSize(), 11u);
        // New areas start zeroed, so a store never shows leftover heap content as values.
        for (DWORD i = 0; i < settings.GetMemory(3).GetSize(); ++i) {
            EXPECT_EQ(settings.GetMemory(3).GetMemory()[i], 0);
        }
    }
    // Without the right to write printer data the stores do not flush migrated values.
    journal.events.clear();
    {
        // Built without a printer handle, so there is nothing that migrated values could be
        // written to.
        CPrinterDriverSettings settings(description_, nullptr, nullptr, &MakeRecordingStore);
        for (const std::string& e : journal.events) {
            EXPECT_EQ(e.find(":flush"), std::string::npos) << e;
        }
    }
    g_journal = nullptr;
}

TEST(PreservingMemoryTest, ReleaseFreesOnlyOwnedMemory) {
    Kwpf::CPreservingMemory memory;
    BYTE local[4] = {};
    // The array is on the stack, so passing true here would make Release free memory that never
    // came from new.
    memory.Set(local, 4, false);
    memory.Release();
    EXPECT_EQ(memory.GetMemory(), nullptr);
    // Release clears the pointer but leaves the size, so a size other than 0 does not mean that
    // there is memory.
    EXPECT_EQ(memory.GetSize(), 4u);
    // Ownership passes to the object, and the memory has to come from new[] to match the way an
    // array is freed.
    memory.Set(new BYTE[8], 8, true);
    memory.Release();  // a leak here would be reported by the sanitizer
    EXPECT_FALSE(memory.IsOwned());
}

}  // namespace
