/*
 * Checks how two settings stores keep device options and device communication in a printer's
 * registry data and in a per-user copy, and how the values come back. A session imitates one
 * process: it binds both stores to a description, gives them byte areas, brings the description id
 * up to date and then flushes what is pending. After that a test picks a source code and a kind
 * with Load, reads or changes values, and writes them back with Save. Sessions share nothing but
 * the registry, so a later session shows what was really stored. Further tests start a child
 * process, compare update stamps, and replace the driver's description to see stored values
 * carried over.
 */
#include "settings/drvstores.h"

#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "description/ddattribute.h"
#include "description/dxdloader.h"
#include "sampleprinter.h"
#include "settings/userregistry.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kwpf::CPreservation_UserDriverSettings;

// Sub-keys the two stores own. A single value is looked up here first, then directly under
// "DriverSettings".
const char16_t kOptionsKey[] = u"DriverSettings\\DeviceOptions";
const char16_t kCommKey[] = u"DriverSettings\\DeviceCommunication";
// Names of the values that hold a store's whole area as one masked block. The same names without
// "_Ex" are the older ones that the upgrade tests below plant and expect to be migrated.
const char16_t kOptionsPackage[] = u"PackageData_DeviceOptions_Ex";
const char16_t kCommPackage[] = u"PackageData_DeviceCommunication_Ex";

// Fields not given stay zero, so two calls with the same arguments give the same 16 bytes. The
// tests rely on this, because stamps are compared as raw bytes.
SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    return t;
}

// What one process holds: its own description loader and the two stores, bound, given their
// areas and flushed the way the settings object does it.
struct Session {
    // Declared first and so destroyed last: the description pointer comes from this loader, and
    // the stores are bound to that description.
    std::unique_ptr<Kwpf::CDXDSingleton> loader = std::make_unique<Kwpf::CDXDSingleton>();
    Kwpf::CDeviceDescription_PlugIn* description = nullptr;
    // The flag picks the store's keys and value names: true goes with the device options, false
    // with the device communication.
    CPreservation_UserDriverSettings options{true};
    CPreservation_UserDriverSettings communication{false};
    // The stores work directly on the memory of these vectors, so a value set through a store
    // shows up here. They must not be resized once attached.
    std::vector<BYTE> optionsArea, communicationArea;

    // A failed read gives "<fail>", which keeps it apart from a value that was read and is empty,
    // as NetworkAddress is without stored data.
    std::string Get(CPreservation_UserDriverSettings& store, const char* name) {
        std::string text;
        return store.GetValue(nullptr, name, text) == S_OK ? text : "<fail>";
    }
    std::string Option(const char* name) { return Get(options, name); }
    std::string Comm(const char* name) { return Get(communication, name); }
};

class DrvStoresTest : public KwTest::MachineTest {
protected:
    // No fixed time is left set here. Tests that compare stamps set their own clock.
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 A", "KW-MF4500"));
        printer_ = Open(u"KW MF4500 A");
        ASSERT_NE(printer_, nullptr);
        KwPlat::SetClock(nullptr);
    }
    void TearDown() override {
        // Sessions go before the handles are closed, because their stores were bound with those
        // handles.
        sessions_.clear();
        for (HANDLE h : handles_) ClosePrinter(h);
        KwPlat::SetClock(nullptr);
    }
    // Takes the name by value because OpenPrinterW wants a pointer to writable characters. An
    // opened handle is remembered for TearDown; a failed open gives null and is not remembered.
    HANDLE Open(std::u16string name) {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr)) return nullptr;
        handles_.push_back(h);
        return h;
    }

    // A fresh process state: nothing is carried over but what the registry holds. Sessions stay
    // alive until the test ends, so that no later description takes an earlier one's address.
    Session& NewSession(HANDLE printer) {
        // Held by pointer, so the returned reference stays valid when a later call makes the
        // vector grow. Several tests use an earlier session after creating a new one.
        sessions_.push_back(std::make_unique<Session>());
        Session& s = *sessions_.back();
        s.description = s.loader->GetDescription(printer);
        EXPECT_NE(s.description, nullptr);
        // Both binds come before the id is stamped below. A store that has to notice an older
        // description must do so here, while the registry still holds the previous id.
        Bind(s.options, s.optionsArea, s.description, printer, "DEVICE_OPTIONS");
        Bind(s.communication, s.communicationArea, s.description, printer, "DEVICE_COMMUNICATION");
        const DWORD hash = s.description->GetSourceHash();
        // The id is kept twice, and it counts as confirmed only when the two values agree; the
        // "unconfirmed mark" case further down sets them apart on purpose. When they are not
        // current, both get this description's hash, the check value first.
        if (!Kwpf::IsFeatureDataCacheIdCurrent(printer, hash)) {
            EXPECT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer, u"", u"FeatureDataCache_ID_Check", &hash, 4));
            EXPECT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer, u"", u"FeatureDataCache_ID", &hash, 4));
        }
        // Comes last, once the areas are attached and the id names the current description. Values
        // carried over from an older layout have their new place by then.
        s.options.FlushPendingValues();
        s.communication.FlushPendingValues();
        return s;
    }
    static void Bind(CPreservation_UserDriverSettings& store, std::vector<BYTE>& area,
                     Kwpf::CDeviceDescription_PlugIn* description, HANDLE printer, const char* property) {
        // The assertion leaves only this helper, not the test that called it, and it needs a
        // function returning void. The size used on the next line is known only after a successful
        // Bind.
        ASSERT_TRUE(store.Bind(description, printer, "EXTERNAL_PRINTERDATA", nullptr, property, true));
        area.assign(std::max<DWORD>(store.GetDataSize(), 1), 0);  // a store without features has an empty area
        ASSERT_TRUE(store.AttachBuffer(area.data(), static_cast<DWORD>(area.size())));
    }
    // Selects where values come from: code 0 is printer data, 1 the per-user copy, 6 the per-user
    // copy while it is in step with printer data, and 8 the description's defaults. Kind 0 stands
    // for an administrator, kind 1 for a user's printing preferences. Nothing is returned; the
    // outcome shows when values are read.
    static void Load(Session& s, int code, int kind) {
        for (auto* store : {&s.options, &s.communication}) {
            store->SetOperationKind(kind);
            store->Load(store->GetPrinter(), code, kind);
        }
    }
    static bool Save(Session& s, int code, int kind) {
        bool ok = true;
        for (auto* store : {&s.options, &s.communication}) {
            store->SetOperationKind(kind);
            // Save stands left of the "&&" so that the second store is still saved after the first
            // one failed. With the operands swapped, a failure would skip it.
            ok = store->Save(store->GetPrinter(), code) && ok;
        }
        return ok;
    }

    // Reads the data shared by every user of the printer. An empty key means the printer's top
    // level, and false means there is no such value.
    bool PrinterBinary(HANDLE printer, const std::u16string& key, const std::u16string& name, std::vector<BYTE>& out) {
        return Kwpf::GetPrinterDataBinary(printer, key, name, out);
    }
    // The same for the current user's copy, which mirrors the store's sub-keys.
    bool UserBinary(HANDLE printer, const std::u16string& key, const std::u16string& name, std::vector<BYTE>& out) {
        return Kwpf::ReadPrinterUserBinary(printer, key, name, out);
    }
    // XOR with one byte is its own inverse, so this turns a stored package into the plain area and
    // would turn an area into its stored form. It works on a copy, and the argument stays as it
    // was.
    static std::vector<BYTE> Mask(std::vector<BYTE> bytes) {
        for (auto& b : bytes) b ^= Kwpf::kPackageMask;
        return bytes;
    }

    HANDLE printer_ = nullptr;
    std::vector<HANDLE> handles_;
    std::vector<std::unique_ptr<Session>> sessions_;
};

// ---- Layout, package and reload --------------------------------------------------------------

TEST_F(DrvStoresTest, PackagesHoldTheWholeAreaAndSurviveAFreshProcess) {
    // A fixed time, so that the year, day and hour in the stored stamps can be compared further
    // down.
    const SYSTEMTIME now = Utc(2026, 3, 4, 10);
    KwPlat::SetClock(&now);
    Session& first = NewSession(printer_);
    // BYTE + WORD + DWORD, the three DWORD job-type options (RAM disk, fax module, second fax kit)
    // the two DWORD creep sizes and the DWORD accounting system, the BYTE finisher and the BYTE
    // installed-options choice, and STR(64) + STR(32).
    EXPECT_EQ(first.options.GetDataSize(), 33u);
    // 64 + 32 characters of two bytes each make 192 bytes.
    EXPECT_EQ(first.communication.GetDataSize(), 192u);
    Load(first, 0, 0);
    ASSERT_EQ(first.options.SetValue(nullptr, "TrayComposition", "4TrayHC"), S_OK);
    ASSERT_EQ(first.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_EQ(first.communication.SetValue(nullptr, "NetworkAddress", "192.0.2.7"), S_OK);
    ASSERT_EQ(first.communication.SetValue(nullptr, "CommunityName", "s3cret"), S_OK);
    ASSERT_TRUE(Save(first, 0, 0));

    struct Case {
        const char16_t* key;
        const char16_t* package;
        const std::vector<BYTE>* area;
    } cases[] = {{kOptionsKey, kOptionsPackage, &first.optionsArea}, {kCommKey, kCommPackage, &first.communicationArea}};
    for (const auto& c : cases) {
        std::vector<BYTE> stored, time;
        ASSERT_TRUE(PrinterBinary(printer_, c.key, c.package, stored));
        // The package is the area as a whole, byte for byte under the mask, not a list of the
        // changed values. The equality also fixes its length.
        EXPECT_EQ(Mask(stored), *c.area);
        ASSERT_TRUE(PrinterBinary(printer_, c.key, u"UpdateTime", time));
        // A SYSTEMTIME is eight WORDs, hence 16 bytes.
        ASSERT_EQ(time.size(), 16u);
        SYSTEMTIME read;
        std::memcpy(&read, time.data(), 16);
        EXPECT_EQ(read.wYear, 2026);
        EXPECT_EQ(read.wDay, 4);
        EXPECT_EQ(read.wHour, 10);
    }
    // The keyword cache names the layout's features in layout order, scrambled.
    std::vector<std::u16string> names;
    ASSERT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache_Ex", names));
    std::vector<std::string> plain, layoutOrder;
    // Each keyword is stored as scrambled Base64 in wide characters, so it is narrowed first and
    // then unscrambled.
    for (const auto& n : names) plain.push_back(Kwpf::UnscrambleFromBase64(Kwpf::WStringToUtf8(n)));
    std::vector<BYTE> layout;
    ASSERT_TRUE(PrinterBinary(printer_, u"", u"FeatureDataCache_UserDeviceOptions_Ex", layout));
    // The layout value is an 8-byte header followed by one record for each of the 11 device
    // options.
    ASSERT_EQ(layout.size(), 8u + 11 * sizeof(Kwpf::LayoutEntry));
    for (size_t at = 8; at < layout.size(); at += sizeof(Kwpf::LayoutEntry)) {
        Kwpf::LayoutEntry entry;
        // Copied out instead of cast, because a position in a byte vector promises no alignment
        // for the record.
        std::memcpy(&entry, layout.data() + at, sizeof(entry));
        // A record names its feature only by a node index, which means something just together
        // with the description it was made from.
        layoutOrder.push_back(first.description->GetValueAt(entry.node));
    }
    // Compared before the sort below: here the order matters, while the list of names after it
    // checks only which features take part.
    EXPECT_EQ(plain, layoutOrder);
    std::sort(layoutOrder.begin(), layoutOrder.end());
    EXPECT_EQ(layoutOrder, (std::vector<std::string>{"AccountingSystem", "FaxKit2", "FaxModule", "Finisher", "HardDisk",
                                                     "InstalledOptions", "NormalPaperCreepSize", "PaperSize_Tray3",
                                                     "RamDisk", "ThickPaperCreepSize", "TrayComposition"}));

    Session& second = NewSession(printer_);
    Load(second, 0, 0);
    EXPECT_EQ(second.Option("TrayComposition"), "4TrayHC");
    EXPECT_EQ(second.Option("HardDisk"), "False");
    EXPECT_EQ(second.Option("PaperSize_Tray3"), "A4");
    EXPECT_EQ(second.Comm("NetworkAddress"), "192.0.2.7");
    EXPECT_EQ(second.Comm("CommunityName"), "s3cret");
    // True only because a package was found and used. The next test reads the same kind of values
    // without one and expects false.
    EXPECT_TRUE(second.options.IsPackageLoaded());
    EXPECT_EQ(second.options.GetValueState("HardDisk"), 1);
    // Only three of the eleven options were asked for by name, yet the areas must agree in full:
    // loading a package fills the whole area at once.
    EXPECT_EQ(second.optionsArea, first.optionsArea);
    EXPECT_EQ(second.communicationArea, first.communicationArea);
}

TEST_F(DrvStoresTest, WithoutAPackageSingleValuesAndDefaultsAreRead) {
    // An empty value in the store's own sub-key does not hide the one under "DriverSettings";
    // an encrypted value is kept in its scrambled form and read back in the clear.
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, kOptionsKey, u"HardDisk", u""));
    // The store's own key holds an empty HardDisk, so this one is used. For TrayComposition both
    // places are filled, and the own key's "4TrayHC" wins over "Standard".
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"DriverSettings", u"HardDisk", u"False"));
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, kOptionsKey, u"TrayComposition", u"4TrayHC"));
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"DriverSettings", u"TrayComposition", u"Standard"));
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"DriverSettings", u"CommunityName",
                                           Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("private"))));
    Session& s = NewSession(printer_);
    Load(s, 0, 0);
    EXPECT_EQ(s.Option("HardDisk"), "False");
    EXPECT_EQ(s.Option("TrayComposition"), "4TrayHC");
    EXPECT_EQ(s.Option("PaperSize_Tray3"), "A4");
    EXPECT_EQ(s.Comm("CommunityName"), "private");
    // Nothing is stored for it, so the result is an empty default and not the "<fail>" of a
    // refused read.
    EXPECT_EQ(s.Comm("NetworkAddress"), "");
    EXPECT_FALSE(s.options.IsPackageLoaded());

    // Defaults (code 8) and codes the store does not read.
    std::string text;
    // LoadValue takes its own code and ignores the one given to Load: the session reads printer
    // data, where HardDisk is "False", but code 8 still gives the default "True".
    EXPECT_TRUE(s.options.LoadValue(8, "HardDisk", text));
    EXPECT_EQ(text, "True");
    EXPECT_FALSE(s.options.LoadValue(1, "HardDisk", text));
    EXPECT_TRUE(s.options.SaveValue(0, "HardDisk", "False"));  // single values are never saved
    // SaveValue reported success, but the registry must still hold the empty string written at the
    // start.
    std::u16string stored;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, kOptionsKey, u"HardDisk", stored));
    EXPECT_EQ(stored, u"");
}

TEST_F(DrvStoresTest, ASecretWithNothingStoredReadsAsItsClearDefault) {
    // The description's default of a secret is clear text, not the scrambled form a stored
    // secret has: reading it must not unscramble it into stray bytes.
    for (int code : {Kwpf::kStorePrinterData, Kwpf::kStoreDefaults}) {
        // A new session for each code, so that the second round cannot answer from an area the
        // first one filled.
        Session& s = NewSession(printer_);
        Load(s, code, 0);
        EXPECT_EQ(s.Comm("CommunityName"), "public") << "code " << code;
    }
}

TEST_F(DrvStoresTest, TrayFeaturesAreRenumberedForTheMappedModelFamilies) {
    // A driver of family 1984 (0x7C0), whatever number the sample itself carries.
    const std::u16string extra = KwPlat::GetDriverFolder() + u"kwfamily_model.dxdt";
    KwTest::WriteHostFile(KwPlat::MapPath(extra), "*ModelID: 0x7C3\n");
    KwPlat::PrinterDefinition family;
    family.name = u"KW Family";
    family.driverName = u"KW-MF4500 Family PS";
    family.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
    // Added to the sample's own files, so the features stay those of the sample and only the model
    // number differs.
    family.dependentFiles.push_back(extra);
    ASSERT_TRUE(KwPlat::AddPrinter(family));
    HANDLE familyPrinter = Open(u"KW Family");

    struct Case {
        const char16_t* composition;  // null: not readable
        const char16_t* name;
        const char16_t* mapped;
    } cases[] = {
        {u"4TrayHC", u"PaperSize_Tray3", u"PaperSize_Tray5"}, {u"4TrayHC", u"PaperSize_Tray0", u"PaperSize_Tray1"},
        {u"4TrayHC", u"PaperSize_Tray2", u"PaperSize_Tray2"}, {u"4TrayHC", u"PaperType_Tray4", u"PaperType_Tray6"},
        {u"4TrayHC", u"PaperWidth_Tray7", u"PaperWidth_Tray8"}, {u"Standard", u"PaperSize_Tray3", u"PaperSize_Tray3"},
        {u"Standard", u"PaperSize_Tray5", u"PaperSize_Tray6"}, {u"Standard", u"PaperColor_Tray0", u"PaperColor_Tray1"},
        {u"Standard", u"NoDigits", u"NoDigits"},
    };
    Session& s = NewSession(familyPrinter);
    Load(s, 0, 0);
    for (const auto& c : cases) {
        // The composition is changed under a session that is already loaded, and the mapping must
        // follow. So it is read again from printer data on each call and not taken from the area.
        ASSERT_TRUE(Kwpf::SetPrinterDataString(familyPrinter, kOptionsKey, u"TrayComposition", c.composition));
        // The mapping depends on composition and tray number together. With "4TrayHC" tray 3
        // becomes 5 and tray 4 becomes 6, but tray 7 only moves to 8 and tray 2 stays. With
        // "Standard" tray 3 stays and tray 5 becomes 6. A name without digits comes back
        // unchanged.
        EXPECT_EQ(s.options.MapTrayFeatureName(c.name), c.mapped) << Kwpf::WStringToUtf8(c.name);
    }

    // End to end: the value is found under "DriverSettings" by its mapped name; the store's own
    // sub-key is read under the plain name.
    ASSERT_TRUE(Kwpf::SetPrinterDataString(familyPrinter, kOptionsKey, u"TrayComposition", u"4TrayHC"));
    ASSERT_TRUE(Kwpf::SetPrinterDataString(familyPrinter, u"DriverSettings", u"PaperSize_Tray5", u"A3"));
    std::string text;
    ASSERT_TRUE(s.options.LoadValue(0, "PaperSize_Tray3", text));
    EXPECT_EQ(text, "A3");
    // Now both places have a value: "Letter" under the plain name in the store's own key and "A3"
    // under the mapped name. The own key is tried first, so the mapped one is not reached.
    ASSERT_TRUE(Kwpf::SetPrinterDataString(familyPrinter, kOptionsKey, u"PaperSize_Tray3", u"Letter"));
    ASSERT_TRUE(s.options.LoadValue(0, "PaperSize_Tray3", text));
    EXPECT_EQ(text, "Letter");

    // A model outside the mapped families: no renumbering.
    const std::u16string otherFile = KwPlat::GetDriverFolder() + u"kwother.dxd";
    // A complete small description. Its default composition is "4TrayHC", so tray 3 would be
    // renumbered to 5 without any stored composition.
    KwTest::WriteHostFile(KwPlat::MapPath(otherFile),
                          "*RegSubKey: \"Kawa Print\\KW-Other\"\n*ModelID: 0x903\n"
                          "*Feature: TrayComposition\n{\n    *OEMDataType: EXTERNAL_PRINTERDATA\n"
                          "    *InputType: PickOne\n    *Option: 2Tray\n    *Option: 4TrayHC\n"
                          "    *DefaultOption: 4TrayHC\n}\n"
                          "*Feature: PaperSize_Tray3\n{\n    *OEMDataType: EXTERNAL_PRINTERDATA\n"
                          "    *InputType: PickOne\n    *Option: A4\n    *Option: A3\n    *DefaultOption: A4\n}\n");
    KwPlat::PrinterDefinition other;
    other.name = u"KW Other";
    other.driverName = u"KW-Other PS";
    other.dependentFiles = {otherFile};
    ASSERT_TRUE(KwPlat::AddPrinter(other));
    HANDLE otherPrinter = Open(u"KW Other");
    ASSERT_TRUE(Kwpf::SetPrinterDataString(otherPrinter, u"DriverSettings", u"PaperSize_Tray5", u"A3"));
    Session& plain = NewSession(otherPrinter);
    Load(plain, 0, 0);
    // The mapping function itself does not look at the model and still answers 5. It is LoadValue
    // that leaves the mapping out for this model, so the "A3" stored for tray 5 is not found and
    // the default "A4" is returned.
    EXPECT_EQ(plain.options.MapTrayFeatureName(u"PaperSize_Tray3"), u"PaperSize_Tray5");
    ASSERT_TRUE(plain.options.LoadValue(0, "PaperSize_Tray3", text));
    EXPECT_EQ(text, "A4");
}

// What a store's area holds once every value was read with the current code, as hex text.
std::string LoadedAreaHex(CPreservation_UserDriverSettings& store, const std::vector<BYTE>& area) {
    for (const auto& entry : store.GetFeatureValues()) {
        std::string text;
        // The text is thrown away; the call is made because reading a value puts its bytes into
        // the area. Without the loop, slots of values not yet read could still be zero.
        store.GetValue(nullptr, std::string(entry.first).c_str(), text);
    }
    return Kwpf::BytesToHexA(area.data(), area.size());
}

// Printer-data packages (code 0) and the per-user copies of a user in step (code 6) are read
// back byte for byte by a process that has seen nothing before.
TEST_F(DrvStoresTest, StoredBytesSurviveANewProcess) {
    const SYSTEMTIME t1 = Utc(2026, 2, 3, 4);
    KwPlat::SetClock(&t1);
    Session& admin = NewSession(printer_);
    // Code 6 with kind 0 saves printer data and this user's copy under one stamp, so the copy
    // starts in step.
    Load(admin, 6, 0);
    ASSERT_EQ(admin.options.SetValue(nullptr, "TrayComposition", "4TrayHC"), S_OK);
    ASSERT_EQ(admin.communication.SetValue(nullptr, "CommunityName", "adm1n"), S_OK);
    ASSERT_TRUE(Save(admin, 6, 0));
    Session& user = NewSession(printer_);
    // Kind 1 changes only the per-user copy. From here codes 0 and 6 give different bytes, which
    // makes both worth checking in the child.
    Load(user, 6, 1);
    ASSERT_EQ(user.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_EQ(user.communication.SetValue(nullptr, "NetworkAddress", "198.51.100.9"), S_OK);
    ASSERT_TRUE(Save(user, 6, 1));

    std::ostringstream expected;
    for (int code : {0, 6}) {
        Session& reader = NewSession(printer_);
        Load(reader, code, 1);
        // One line per code: the code, then two hex texts. Both areas have a fixed size above
        // zero, so neither text is empty, and the child can split the line at blanks.
        expected << code << " " << LoadedAreaHex(reader.options, reader.optionsArea) << " "
                 << LoadedAreaHex(reader.communication, reader.communicationArea) << "\n";
    }
    // The last session read with code 6. HardDisk is the user's own change; TrayComposition came
    // from the administrator and was saved again as part of the user's whole package.
    EXPECT_EQ(sessions_.back()->Option("HardDisk"), "False");
    EXPECT_EQ(sessions_.back()->Option("TrayComposition"), "4TrayHC");

    const std::string dataFile = machine_.Root() + "/h10-drvstores-expected.txt";
    KwTest::WriteHostFile(dataFile, expected.str());
    // The child inherits these variables. They tell it which machine root to use and where the
    // expected bytes are, and they are also its sign that it was started on purpose.
    setenv("KWPF_DRVSTORES_CHILD_ROOT", machine_.Root().c_str(), 1);
    setenv("KWPF_DRVSTORES_CHILD_DATA", dataFile.c_str(), 1);
    char self[4096] = {};
    // The link names the running test program, so the child is the same build. readlink writes no
    // terminating NUL, which is why the length is used when the string is made.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    const std::string log = machine_.Root() + "/h10-drvstores-child.log";
    // The paths are put in single quotes because the command goes through a shell. The filter
    // keeps the child from running this test again and starting children of its own.
    const std::string command = '\'' + std::string(self, size_t(length)) +
                                "' --gtest_filter=DrvStoresFreshProcessChild.* > '" + log + "' 2>&1";
    // Waits for the child to end, so the variables can be removed right after it.
    const int rc = std::system(command.c_str());
    unsetenv("KWPF_DRVSTORES_CHILD_ROOT");
    unsetenv("KWPF_DRVSTORES_CHILD_DATA");
    const std::string output = KwTest::ReadHostFile(log);
    EXPECT_EQ(rc, 0) << output;
    // An exit code of 0 is not enough: a skipped test, or a filter that matches none, also ends
    // with 0. Only this line shows that the comparison was made.
    EXPECT_NE(output.find("[       OK ] DrvStoresFreshProcessChild.ReloadsTheStoredBytes"), std::string::npos)
        << output;
}

// Runs only as the child of the test above.
TEST(DrvStoresFreshProcessChild, ReloadsTheStoredBytes) {
    const char* root = std::getenv("KWPF_DRVSTORES_CHILD_ROOT");
    const char* data = std::getenv("KWPF_DRVSTORES_CHILD_DATA");
    // In an ordinary run of the whole program the variables are absent, and the test is skipped
    // instead of failing.
    if (!root || !data) GTEST_SKIP() << "runs as a child of DrvStoresTest.StoredBytesSurviveANewProcess";
    // Must come before the printer is opened, so that the lookup goes to the parent's machine and
    // its registry.
    KwPlat::SetMachineRoot(root);
    std::u16string name = u"KW MF4500 A";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    // Uses the process-wide loader, where the sessions above each make their own. In a new process
    // it has not loaded anything yet.
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer);
    ASSERT_NE(description, nullptr);
    std::ifstream in(data);
    int code = 0, checked = 0;
    std::string optionsHex, commHex;
    while (in >> code >> optionsHex >> commHex) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        // New stores and zeroed areas for each line, so that bytes from code 0 cannot help the
        // check of code 6.
        CPreservation_UserDriverSettings options(true), communication(false);
        std::vector<BYTE> optionsArea, commArea;
        ASSERT_TRUE(options.Bind(description, printer, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS", true));
        ASSERT_TRUE(communication.Bind(description, printer, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION",
                                       true));
        // Bound and attached in the same order as in a session, but without stamping the id or
        // flushing: the parent already left the id of this description in the registry.
        optionsArea.assign(options.GetDataSize(), 0);
        commArea.assign(communication.GetDataSize(), 0);
        ASSERT_TRUE(options.AttachBuffer(optionsArea.data(), DWORD(optionsArea.size())));
        ASSERT_TRUE(communication.AttachBuffer(commArea.data(), DWORD(commArea.size())));
        for (auto* store : {&options, &communication}) {
            store->SetOperationKind(1);
            store->Load(printer, code, 1);
        }
        EXPECT_EQ(LoadedAreaHex(options, optionsArea), optionsHex);
        EXPECT_EQ(LoadedAreaHex(communication, commArea), commHex);
        ++checked;
    }
    // The parent wrote two lines. A missing or damaged file would end the loop early, and the test
    // would otherwise pass without comparing anything.
    EXPECT_EQ(checked, 2);
    ClosePrinter(printer);
}

// ---- The per-user copy ---------------------------------------------------------------------------

TEST_F(DrvStoresTest, PerUserCopyIsPreferredOnlyWhileItsUpdateTimeMatches) {
    // Two different times, so that a user's save that stamped its own time instead of the
    // printer's would be noticed.
    const SYSTEMTIME t1 = Utc(2026, 1, 2, 8), t2 = Utc(2026, 1, 3, 9);
    KwPlat::SetClock(&t1);
    Session& admin = NewSession(printer_);
    Load(admin, 6, 0);
    ASSERT_TRUE(Save(admin, 6, 0));  // the administrator stamps printer data (and the user's copy)
    std::vector<BYTE> printerPackage, printerTime, userTime;
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, printerPackage));
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, u"UpdateTime", printerTime));

    // A user saving printing preferences (kind 1) writes only the per-user copy, with the
    // printer's own stamp, and copies the layout next to it.
    KwPlat::SetClock(&t2);
    Session& user = NewSession(printer_);
    Load(user, 6, 1);
    // Both stamps come from the administrator's save at t1 and are equal.
    EXPECT_TRUE(user.options.IsInStep());
    ASSERT_EQ(user.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_TRUE(Save(user, 6, 1));
    std::vector<BYTE> after, copy;
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, after));
    EXPECT_EQ(after, printerPackage);
    ASSERT_TRUE(UserBinary(printer_, kOptionsKey, u"UpdateTime", userTime));
    // The clock stood at t2 during the user's save, but the copy carries the t1 stamp of the
    // printer data it belongs to. That equality is what keeps it preferred later.
    EXPECT_EQ(userTime, printerTime);
    ASSERT_TRUE(UserBinary(printer_, kOptionsKey, kOptionsPackage, copy));
    EXPECT_EQ(Mask(copy), user.optionsArea);
    for (const char16_t* name : {u"FeatureDataCache_ID", u"FeatureDataCache_UserDeviceOptions_Ex"}) {
        std::vector<BYTE> fromPrinter, fromUser;
        ASSERT_TRUE(PrinterBinary(printer_, u"", name, fromPrinter));
        // Printer data keep the id and layout at the top level, while the user's copies lie inside
        // the store's own sub-key, beside the package they describe.
        ASSERT_TRUE(UserBinary(printer_, kOptionsKey, name, fromUser));
        EXPECT_EQ(fromUser, fromPrinter);
    }
    std::vector<std::u16string> keywords;
    EXPECT_TRUE(Kwpf::ReadPrinterUserMultiString(printer_, kOptionsKey, u"DeviceOptionsFeatureKeywordCache_Ex", keywords));

    Session& userAgain = NewSession(printer_);
    Load(userAgain, 6, 1);
    EXPECT_EQ(userAgain.Option("HardDisk"), "False");

    // An administrator's new stamp puts the per-user copy out of step: printer data win.
    Session& admin2 = NewSession(printer_);
    Load(admin2, 0, 0);
    ASSERT_EQ(admin2.options.SetValue(nullptr, "TrayComposition", "4TrayHC"), S_OK);
    // The clock is still at t2 and code 0 writes printer data only. The printer's stamp moves to
    // t2 while the user's copy stays at t1.
    ASSERT_TRUE(Save(admin2, 0, 0));
    Session& userLater = NewSession(printer_);
    Load(userLater, 6, 1);
    EXPECT_FALSE(userLater.options.IsInStep());
    // The user's "False" is still stored but no longer used. The administrator never changed
    // HardDisk, so the printer's package holds the default "True".
    EXPECT_EQ(userLater.Option("HardDisk"), "True");
    EXPECT_EQ(userLater.Option("TrayComposition"), "4TrayHC");
}

TEST_F(DrvStoresTest, PerUserSingleValuesFollowTheSameRule) {
    const SYSTEMTIME t1 = Utc(2026, 5, 6, 7);
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, kOptionsKey, u"HardDisk", u"True"));
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, kOptionsKey, u"HardDisk", u"False"));
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer_, kOptionsKey, u"TrayComposition", u"4TrayHC"));
    Session& s = NewSession(printer_);
    Load(s, 6, 1);
    // Neither side has a stamp yet, and two missing stamps do not count as equal here.
    EXPECT_FALSE(s.options.IsInStep());
    std::string text;
    ASSERT_TRUE(s.options.LoadValue(6, "HardDisk", text));
    EXPECT_EQ(text, "True");  // printer data could be read and the copy is not in step
    ASSERT_TRUE(s.options.LoadValue(6, "TrayComposition", text));
    EXPECT_EQ(text, "2Tray");  // the default counts as read from printer data

    // The same 16 bytes on both sides put the copy in step. The single values themselves are not
    // touched.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, kOptionsKey, u"UpdateTime", &t1, 16));
    ASSERT_TRUE(Kwpf::WritePrinterUserBinary(printer_, kOptionsKey, u"UpdateTime", &t1, 16));
    // A new session, so that its Load meets the stamps just written. HardDisk now comes from the
    // user's copy.
    Session& inStep = NewSession(printer_);
    Load(inStep, 6, 1);
    EXPECT_TRUE(inStep.options.IsInStep());
    ASSERT_TRUE(inStep.options.LoadValue(6, "HardDisk", text));
    EXPECT_EQ(text, "False");
}

// A user whose printer data were never stamped keeps the settings he saved.
TEST_F(DrvStoresTest, UserCopyIsReadWhenPrinterDataHaveNoPackage) {
    Session& user = NewSession(printer_);
    Load(user, 6, 1);
    ASSERT_EQ(user.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_TRUE(Save(user, 6, 1));
    std::vector<BYTE> none;
    // Kind 1 must not create printer data even when there are none yet.
    EXPECT_FALSE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, none));
    Session& again = NewSession(printer_);
    Load(again, 6, 1);
    // There is no printer package that could win, so the user's copy is read although no
    // administrator ever stamped anything.
    EXPECT_EQ(again.Option("HardDisk"), "False");
}

// A write that fails leaves the stored package as it was and is reported by Save.
TEST_F(DrvStoresTest, AFailedWriteIsReportedAndKeepsThePreviousPackage) {
    // A handle of its own, since it is closed halfway through. The checks go on through printer_,
    // which stays open.
    HANDLE writer = Open(u"KW MF4500 A");
    Session& s = NewSession(writer);
    Load(s, 0, 0);
    ASSERT_EQ(s.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_TRUE(Save(s, 0, 0));
    std::vector<BYTE> before, after;
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, before));

    // Changes only the area in memory. Until a save succeeds the registry keeps "False", which the
    // reader at the end must find.
    ASSERT_EQ(s.options.SetValue(nullptr, "HardDisk", "True"), S_OK);
    ASSERT_TRUE(ClosePrinter(writer));  // every printer-data write through it now fails
    // Called on the store directly, to look at its own result and not the combined one of both
    // stores.
    EXPECT_FALSE(s.options.Save(writer, 0));
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, after));
    EXPECT_EQ(after, before);
    Session& reader = NewSession(printer_);
    Load(reader, 0, 0);
    EXPECT_EQ(reader.Option("HardDisk"), "False");
}

TEST_F(DrvStoresTest, AStoreWithoutFeaturesWritesNothing) {
    Session& s = NewSession(printer_);
    CPreservation_UserDriverSettings empty(true);
    std::vector<BYTE> area(1, 0);
    // No feature has this property, so the bind succeeds with a layout of size zero.
    ASSERT_TRUE(empty.Bind(s.description, printer_, "EXTERNAL_PRINTERDATA", nullptr, "NO_SUCH_PROPERTY", false));
    EXPECT_EQ(empty.GetDataSize(), 0u);
    ASSERT_TRUE(empty.AttachBuffer(area.data(), 1));
    // Makes sure no package is there before the saves, so that one found afterwards can only come
    // from them. The result is ignored, as there may be nothing to delete.
    Kwpf::DeletePrinterDataValue(printer_, kOptionsKey, kOptionsPackage);
    for (int code : {0, 1, 6}) {
        empty.SetOperationKind(0);
        empty.Load(printer_, code, 0);
        // Having nothing to write counts as success; otherwise a driver without such features
        // would report an error on each save.
        EXPECT_TRUE(empty.Save(printer_, code));
    }
    std::vector<BYTE> bytes;
    EXPECT_FALSE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, bytes));
    EXPECT_FALSE(PrinterBinary(printer_, kOptionsKey, u"UpdateTime", bytes));
    EXPECT_FALSE(UserBinary(printer_, kOptionsKey, kOptionsPackage, bytes));
}

// ---- A new description -------------------------------------------------------------------------

class DrvStoresUpgradeTest : public DrvStoresTest {
protected:
    // Re-defines the sample driver with one more description file: a new feature in the device
    // options, so the layout, its size and the description's source hash change.
    void UpgradeDriver() {
        const std::u16string extra = KwPlat::GetDriverFolder() + u"kwmf4500_upgrade.dxdt";
        KwTest::WriteHostFile(KwPlat::MapPath(extra), "*Feature: Stacker\n{\n    *OEMDataType: EXTERNAL_PRINTERDATA\n"
                                                      "    *InputType: PickOne\n    *DataType: BYTE\n    *Option: None\n    *Option: "
                                                      "LargeStack\n    *DefaultOption: None\n}\n");
        KwPlat::PrinterDefinition printer;
        printer.name = u"KW MF4500 A";
        printer.driverName = KwTest::SampleDriverName("KW-MF4500");
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        printer.dependentFiles.push_back(extra);
        // Uses the name of the existing printer, so the definition is replaced while the registry
        // data stay. A session made afterwards gets a description with another source hash.
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
    }
};

TEST_F(DrvStoresUpgradeTest, ANewDescriptionKeepsTheDeviceSettingsAndDropsOlderNames) {
    Session& old = NewSession(printer_);
    const DWORD oldHash = old.description->GetSourceHash();
    Load(old, 0, 0);
    ASSERT_EQ(old.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_EQ(old.options.SetValue(nullptr, "PaperSize_Tray3", "Letter"), S_OK);
    ASSERT_EQ(old.communication.SetValue(nullptr, "CommunityName", "s3cret"), S_OK);
    ASSERT_TRUE(Save(old, 0, 0));
    // Code 1 writes the user's copy, so that there are two packages in the old layout to carry
    // over.
    ASSERT_TRUE(Save(old, 1, 0));  // and a per-user copy
    const BYTE junk[] = {1, 2, 3};
    // Leftovers under the older names. Their content is never expected to be used: the "_Ex"
    // values hold the real data, and these must simply be gone after the upgrade.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, kOptionsKey, u"PackageData_DeviceOptions", junk, 3));
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_UserDeviceOptions", junk, 3));
    ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache", {u"x"}));

    UpgradeDriver();
    Session& upgraded = NewSession(printer_);
    ASSERT_NE(upgraded.description->GetSourceHash(), oldHash);
    // The 33 bytes of before and one BYTE for Stacker.
    EXPECT_EQ(upgraded.options.GetDataSize(), 34u);
    Load(upgraded, 0, 0);
    EXPECT_EQ(upgraded.Option("HardDisk"), "False");
    EXPECT_EQ(upgraded.Option("PaperSize_Tray3"), "Letter");
    // The old package has no value for the new feature, so it gets its default.
    EXPECT_EQ(upgraded.Option("Stacker"), "None");
    EXPECT_EQ(upgraded.Comm("CommunityName"), "s3cret");
    std::vector<BYTE> bytes;
    // No Save has run since the upgrade. The package of 34 bytes must have been written while the
    // session was set up and loaded.
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, bytes));
    EXPECT_EQ(bytes.size(), 34u);
    EXPECT_FALSE(PrinterBinary(printer_, kOptionsKey, u"PackageData_DeviceOptions", bytes));
    EXPECT_FALSE(PrinterBinary(printer_, u"", u"FeatureDataCache_UserDeviceOptions", bytes));
    std::vector<std::u16string> list;
    EXPECT_FALSE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache", list));

    // The per-user copy was carried over too, and its layout copy renewed.
    std::vector<BYTE> userPackage, userId;
    ASSERT_TRUE(UserBinary(printer_, kOptionsKey, kOptionsPackage, userPackage));
    EXPECT_EQ(userPackage.size(), 34u);
    ASSERT_TRUE(UserBinary(printer_, kOptionsKey, u"FeatureDataCache_ID", userId));
    DWORD id = 0;
    std::memcpy(&id, userId.data(), 4);
    EXPECT_EQ(id, upgraded.description->GetSourceHash());
    // Reads the user's copy alone, to show that its values were moved to their new places and not
    // just its size changed.
    Load(upgraded, 1, 0);
    EXPECT_EQ(upgraded.Option("HardDisk"), "False");
}

// Older values go only once they were carried over: an unconfirmed layout mark or a package
// that cannot be read leaves them where they are.
TEST_F(DrvStoresUpgradeTest, OlderValuesStayWhenTheyCannotBeMigrated) {
    Session& old = NewSession(printer_);
    Load(old, 0, 0);
    ASSERT_EQ(old.options.SetValue(nullptr, "HardDisk", "False"), S_OK);
    ASSERT_TRUE(Save(old, 0, 0));
    std::vector<BYTE> package;
    // Kept as the source for the cases below, which put it back under its older name in several
    // forms.
    ASSERT_TRUE(PrinterBinary(printer_, kOptionsKey, kOptionsPackage, package));
    // Move the data to the older names, as an older driver left them.
    std::vector<std::u16string> keywords;
    std::vector<BYTE> layout;
    ASSERT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache_Ex", keywords));
    ASSERT_TRUE(PrinterBinary(printer_, u"", u"FeatureDataCache_UserDeviceOptions_Ex", layout));
    ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache", keywords));
    ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"", u"FeatureDataCache_UserDeviceOptions", layout));
    for (const char16_t* name : {u"DeviceOptionsFeatureKeywordCache_Ex", u"FeatureDataCache_UserDeviceOptions_Ex"}) {
        ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, u"", name));
    }
    ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, kOptionsKey, kOptionsPackage));

    // The same layout as an older driver's bare array of 32-byte records.
    std::vector<BYTE> legacyLayout;
    // Starts behind the 8-byte header, because the older form has none. With 11 options it comes
    // to 11 * 32 = 352 bytes.
    for (size_t at = 8; at < layout.size(); at += sizeof(Kwpf::LayoutEntry)) {
        Kwpf::LayoutEntry entry;
        std::memcpy(&entry, layout.data() + at, sizeof(entry));
        Kwpf::LegacyLayoutEntry record{};
        record.unused[0] = 0xEE;  // the old node index: never 0
        // The newer record packs the type and the two marks into one flags field; the older one
        // has a separate field for each. Only the bits under the mask are the type.
        record.type = entry.flags & Kwpf::kLayoutTypeMask;
        record.unitSize = entry.unitSize;
        record.count = entry.count;
        record.offset = entry.offset;
        record.pickOne = (entry.flags & Kwpf::kLayoutFlagPickOne) ? 1 : 0;
        record.encrypted = (entry.flags & Kwpf::kLayoutFlagEncrypt) ? 1 : 0;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
        legacyLayout.insert(legacyLayout.end(), bytes, bytes + sizeof(record));
    }
    struct Case {
        const char* what;
        bool confirmed;
        std::vector<BYTE> oldPackage;
        const std::vector<BYTE>* oldLayout;
        bool migrated;
    } cases[] = {
        {"unconfirmed mark", false, package, &layout, false},
        {"package of another size", true, std::vector<BYTE>(package.begin(), package.end() - 1), &layout, false},
        {"readable older package", true, package, &layout, true},
        {"legacy layout records", true, package, &legacyLayout, true},
    };
    // Done once, before the cases. Each round then restores the older data by hand and opens the
    // same new description.
    UpgradeDriver();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char16_t* name : {u"DeviceOptionsFeatureKeywordCache_Ex", u"FeatureDataCache_UserDeviceOptions_Ex"}) {
            // An earlier round may have left values under the newer names, and these would hide
            // the older ones. In the first round there is nothing to delete, so the result is not
            // checked.
            Kwpf::DeletePrinterDataValue(printer_, u"", name);
        }
        ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache", keywords));
        ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"", u"FeatureDataCache_UserDeviceOptions", *c.oldLayout));
        ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, kOptionsKey, u"PackageData_DeviceOptions", c.oldPackage));
        // Any id other than the new description's hash marks the data as older. An equal check
        // value confirms it; 0x4321 against 0x1234 does not. Both are set again in each round
        // because NewSession replaces them with the current hash.
        const DWORD oldHash = 0x1234, check = c.confirmed ? oldHash : 0x4321;
        ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID", &oldHash, 4));
        ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"FeatureDataCache_ID_Check", &check, 4));
        Kwpf::DeletePrinterDataValue(printer_, kOptionsKey, kOptionsPackage);

        Session& s = NewSession(printer_);
        Load(s, 0, 0);
        // The stored "False" differs from the default "True", so the value tells whether the
        // package was really carried over.
        EXPECT_EQ(s.Option("HardDisk"), c.migrated ? "False" : "True");
        std::vector<BYTE> older;
        // The older package must disappear exactly when its values were migrated. If it went in
        // the other cases, the settings would be lost for good.
        EXPECT_EQ(PrinterBinary(printer_, kOptionsKey, u"PackageData_DeviceOptions", older), !c.migrated);
        std::vector<std::u16string> olderKeywords;
        EXPECT_EQ(Kwpf::GetPrinterDataMultiString(printer_, u"", u"DeviceOptionsFeatureKeywordCache", olderKeywords),
                  !c.migrated);
    }
}

}  // namespace
