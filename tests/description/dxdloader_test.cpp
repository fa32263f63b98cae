// The description loader: locating the files, the source hash, parsing with the generated
// pre-configuration text, the compiled cache and its reuse, one description per source.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdloader.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using Kwpf::CDeviceDescription_PlugIn;
using Kwpf::CDXDSingleton;
using Kwpf::CDxdFileInfo;
namespace fs = std::filesystem;

const char kModel[] = "KW-MF4500";
const char kSmallModel[] = "KW-P2000";

class LoaderTest : public KwTest::MachineTest {
protected:
    void TearDown() override {
        for (HANDLE printer : printers_) {
            ClosePrinter(printer);
        }
    }

    HANDLE Open(const std::u16string& name) {
        HANDLE printer = nullptr;
        std::u16string copy = name;
        EXPECT_TRUE(OpenPrinterW(copy.data(), &printer, nullptr));
        printers_.push_back(printer);
        return printer;
    }

    HANDLE InstallAndOpen(const std::u16string& name, const std::string& model) {
        EXPECT_TRUE(KwTest::InstallSamplePrinter(name, model));
        return Open(name);
    }

    HANDLE AddPrinter(const std::u16string& name, const std::vector<std::u16string>& files,
                      const std::u16string& driver = u"KW Test PS") {
        KwPlat::PrinterDefinition definition;
        definition.name = name;
        definition.driverName = driver;
        definition.dependentFiles = files;
        EXPECT_TRUE(KwPlat::AddPrinter(definition));
        return Open(name);
    }

    static std::string Host(const std::u16string& windowsPath) { return KwPlat::MapPath(windowsPath); }
    static std::u16string DriverFile(const std::u16string& name) { return KwPlat::GetDriverFolder() + name; }

    static std::string Value(CDeviceDescription_PlugIn* description, const char* feature, const char* keyword) {
        Kwpf::CDXDAccess access(description);
        Kwpf::DXDNODE node;
        std::string value;
        if (!access.FindChildByValue(nullptr, "*Feature:", feature, &node) ||
            !access.GetChildValue(&node, keyword, 0, value)) {
            return "(none)";
        }
        return value;
    }

    static bool HasOption(CDeviceDescription_PlugIn* description, const char* feature, const char* option) {
        Kwpf::CDXDAccess access(description);
        Kwpf::DXDNODE node;
        Kwpf::DXDNODE found;
        return access.FindChildByValue(nullptr, "*Feature:", feature, &node) &&
               access.FindChildByValue(&node, "*Option:", option, &found);
    }

    // Replaces the file's bytes by others of the same length and puts its time back, so that
    // only a loader that reads the text can tell.
    static void ScrambleKeepingSizeAndTime(const std::string& host) {
        const auto time = fs::last_write_time(host);
        std::string content = KwTest::ReadHostFile(host);
        std::string garbage(content.size(), '}');  // would fail with "too many close braces"
        KwTest::WriteHostFile(host, garbage);
        fs::last_write_time(host, time);
    }

    std::vector<HANDLE> printers_;
};

TEST_F(LoaderTest, FirstLoadParsesWithPreConfigurationAndWritesTheCache) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    CDXDSingleton loader;
    CDeviceDescription_PlugIn* description = loader.GetDescription(printer);
    ASSERT_NE(nullptr, description);
    EXPECT_EQ(1u, loader.GetParseCount());

    // The shipped files, the overlay and the generated text (added last) are all there.
    EXPECT_EQ("Gray", Value(description, "OutputColor", "*DefaultOption:"));       // .cfg default
    EXPECT_EQ("DuplexLongEdge", Value(description, "Duplex", "*DefaultOption:"));  // preset wins
    EXPECT_EQ("512MB", Value(description, "InstalledMemory", "*DefaultOption:"));
    EXPECT_TRUE(HasOption(description, "Staple", "DualLeft"));  // .dxdt overlay
    Kwpf::CDXDAccess access(description);
    Kwpf::DXDNODE node;
    EXPECT_TRUE(access.FindChildByValue(nullptr, "*ForcedConstraintsArray:", "PreConfig_Duplex_display_DIMOUT", &node));
    EXPECT_TRUE(access.FindChildByValue(nullptr, "*ConstraintsArray:", "PreConfig_Duplex_dimout_DuplexLongEdge", &node));
    EXPECT_EQ(KwPlat::GetDriverFolder(), description->GetBaseFolder());

    // The cache lies beside the description files, stamped with the source hash.
    const std::string cache = Host(DriverFile(u"KW-MF4500 PS.dxdc"));
    ASSERT_TRUE(fs::exists(cache));
    const std::string bytes = KwTest::ReadHostFile(cache);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ("CDXD", bytes.substr(4, 4));
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 8, 4);
    EXPECT_EQ(description->GetSourceHash(), stored);
    EXPECT_NE(0u, stored);

    // The generated text's temporary file is gone.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Host(u"C:\\Windows\\Temp\\"), ec)) {
        EXPECT_NE(0u, entry.path().filename().string().rfind("DXD", 0)) << entry.path();
    }

    // Later requests share the description.
    EXPECT_EQ(description, loader.GetDescription(printer));
    EXPECT_EQ(1u, loader.GetParseCount());
}

TEST_F(LoaderTest, FreshLoaderReadsTheCacheWithoutParsing) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    DWORD hash = 0;
    {
        CDXDSingleton first;
        hash = first.GetDescription(printer)->GetSourceHash();
    }
    // Text that no longer parses, but size and time unchanged: the hash still matches.
    ScrambleKeepingSizeAndTime(Host(DriverFile(u"kwmf4500.dxd")));

    CDXDSingleton fresh;
    CDeviceDescription_PlugIn* description = fresh.GetDescription(printer);
    EXPECT_EQ(0u, fresh.GetParseCount());
    EXPECT_EQ(hash, description->GetSourceHash());
    EXPECT_EQ("Gray", Value(description, "OutputColor", "*DefaultOption:"));
    EXPECT_TRUE(HasOption(description, "Staple", "DualLeft"));
    EXPECT_EQ(KwPlat::GetDriverFolder(), description->GetBaseFolder());
}

TEST_F(LoaderTest, ChangedSizeOrTimeOfAnInputParsesAgain) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    const std::string dxd = Host(DriverFile(u"kwmf4500.dxd"));
    const std::string cfg = Host(DriverFile(u"kwmf4500.cfg"));
    const std::string cache = Host(DriverFile(u"KW-MF4500 PS.dxdc"));
    DWORD previous = 0;
    {
        CDXDSingleton loader;
        previous = loader.GetDescription(printer)->GetSourceHash();
    }
    const auto cacheTime = fs::last_write_time(cache);

    struct Change {
        const char* name;
        std::function<void()> apply;
        const char* colorDefault;
    };
    const Change changes[] = {
        {"touch description", [&] { fs::last_write_time(dxd, fs::last_write_time(dxd) + std::chrono::seconds(5)); },
         "Gray"},
        {"grow description",
         [&] { KwTest::WriteHostFile(dxd, KwTest::ReadHostFile(dxd) + "\n*% one more line\n"); }, "Gray"},
        {"change .cfg",
         [&] { KwTest::WriteHostFile(cfg, "[KW_MF4500_PS]\r\nColorMode.default=color\r\n"); }, "Color"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        CDXDSingleton loader;
        CDeviceDescription_PlugIn* description = loader.GetDescription(printer);
        EXPECT_EQ(1u, loader.GetParseCount());
        EXPECT_NE(previous, description->GetSourceHash());
        EXPECT_EQ(change.colorDefault, Value(description, "OutputColor", "*DefaultOption:"));
        previous = description->GetSourceHash();
        // The rewritten cache keeps the time of the file it replaced.
        EXPECT_EQ(cacheTime, fs::last_write_time(cache));
        CDXDSingleton again;
        again.GetDescription(printer);
        EXPECT_EQ(0u, again.GetParseCount());
    }
}

// A process that read its description from the cache keeps reading it whole while another
// process, which finds the sources changed, writes the cache anew.
TEST_F(LoaderTest, ACacheRewrittenByAnotherProcessLeavesADescriptionReadFromItIntact) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    CDXDSingleton().GetDescription(printer);
    CDXDSingleton reader;
    CDeviceDescription_PlugIn* description = reader.GetDescription(printer);
    ASSERT_EQ(0u, reader.GetParseCount());
    KwTest::WriteHostFile(Host(DriverFile(u"kwmf4500.cfg")), "[KW_MF4500_PS]\r\nColorMode.default=color\r\n");
    CDXDSingleton writer;
    EXPECT_EQ("Color", Value(writer.GetDescription(printer), "OutputColor", "*DefaultOption:"));
    ASSERT_EQ(1u, writer.GetParseCount());
    EXPECT_EQ("Gray", Value(description, "OutputColor", "*DefaultOption:"));
    EXPECT_TRUE(HasOption(description, "Staple", "DualLeft"));
}

TEST_F(LoaderTest, UnwritableDescriptionFolderPutsTheCacheInTheTemporaryFolder) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    // A folder where the cache file would go: it cannot be opened for writing.
    fs::create_directories(Host(DriverFile(u"KW-MF4500 PS.dxdc")));
    {
        CDXDSingleton loader;
        loader.GetDescription(printer);
        EXPECT_EQ(1u, loader.GetParseCount());
    }
    EXPECT_TRUE(fs::exists(Host(u"C:\\Windows\\Temp\\KW-MF4500 PS.dxdc")));
    CDXDSingleton fresh;
    EXPECT_EQ("Gray", Value(fresh.GetDescription(printer), "OutputColor", "*DefaultOption:"));
    EXPECT_EQ(0u, fresh.GetParseCount());
}

TEST_F(LoaderTest, DamagedOrForeignCacheIsIgnored) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    const std::string cache = Host(DriverFile(u"KW-MF4500 PS.dxdc"));
    {
        CDXDSingleton loader;
        loader.GetDescription(printer);
    }
    const std::string good = KwTest::ReadHostFile(cache);
    std::string foreign = good;
    foreign[8] = static_cast<char>(foreign[8] ^ 0x5A);  // another source hash
    std::string truncated = good.substr(0, good.size() - 1);
    for (const std::string& content : {foreign, truncated, std::string("short")}) {
        KwTest::WriteHostFile(cache, content);
        CDXDSingleton loader;
        EXPECT_EQ("Gray", Value(loader.GetDescription(printer), "OutputColor", "*DefaultOption:"));
        EXPECT_EQ(1u, loader.GetParseCount());
        EXPECT_EQ(good.size(), KwTest::ReadHostFile(cache).size());  // written anew
    }
}

TEST_F(LoaderTest, FileOrderExtensionsAndCachePaths) {
    HANDLE printer = AddPrinter(u"Order", {u"C:\\d\\b.dxdt", u"C:\\d\\a.dxd", u"C:\\d\\c.dxds", u"C:\\d\\e.dxd.bak",
                                           u"C:\\d\\D.DXD", u"C:\\d\\f.dxdb", u"C:\\d\\g.cfg", u"C:\\d\\h.Dxdt",
                                           u"C:\\d\\nodot", u"C:\\cache\\my.dxdc", u"C:\\cache\\second.dxdc"});
    CDxdFileInfo info(printer);
    ASSERT_EQ(6u, info.GetFileCount());
    const std::vector<std::u16string> expected = {u"C:\\d\\a.dxd",  u"C:\\d\\D.DXD",  u"C:\\d\\f.dxdb",
                                                  u"C:\\d\\b.dxdt", u"C:\\d\\h.Dxdt", u"C:\\d\\c.dxds"};
    for (DWORD i = 0; i < info.GetFileCount(); ++i) {
        EXPECT_EQ(expected[i], info.GetFileName(i)) << i;
    }
    EXPECT_EQ(u"", info.GetFileName(6));
    EXPECT_EQ(u"C:\\d\\", info.GetFolder());
    EXPECT_EQ(2u, info.GetCacheLocationCount());
    // The first .dxdc names the cache; it is kept beside the description files.
    EXPECT_EQ(u"my.dxdc", info.GetCacheFileName());
    EXPECT_EQ(u"C:\\d\\my.dxdc", info.GetCacheFilePath(0));
    EXPECT_EQ(u"C:\\Windows\\Temp\\my.dxdc", info.GetCacheFilePath(1));
    EXPECT_EQ(u"C:\\temp\\my.dxdc", info.GetCacheFilePath(2));

    HANDLE plain = AddPrinter(u"Plain", {u"C:\\d\\a.dxd"}, u"KW Plain PS");
    EXPECT_EQ(u"KW Plain PS.dxdc", CDxdFileInfo(plain).GetCacheFileName());
}

TEST_F(LoaderTest, OverlayListedFirstStillLoadsAfterTheBase) {
    KwTest::WriteHostFile(Host(u"C:\\d\\base.dxd"), "*Feature: F\n{\n*DefaultOption: Base\n}\n*Product: Base\n");
    KwTest::WriteHostFile(Host(u"C:\\d\\over.dxdt"), "*Feature: F\n{\n*DefaultOption: Overlay\n}\n");
    KwTest::WriteHostFile(Host(u"C:\\d\\last.DXDS"), "*Product: Last\n");
    KwTest::WriteHostFile(Host(u"C:\\d\\base.dxd.bak"), "}\n");  // would fail if it were read
    HANDLE printer = AddPrinter(u"Overlay", {u"C:\\d\\last.DXDS", u"C:\\d\\over.dxdt", u"C:\\d\\base.dxd.bak",
                                             u"C:\\d\\base.dxd"});
    CDXDSingleton loader;
    CDeviceDescription_PlugIn* description = loader.GetDescription(printer);
    EXPECT_EQ("Overlay", Value(description, "F", "*DefaultOption:"));
    Kwpf::CDXDAccess access(description);
    std::string product;
    ASSERT_TRUE(access.GetChildValue(nullptr, "*Product:", 0, product));
    EXPECT_EQ("Last", product);
}

TEST_F(LoaderTest, TwoModelsInOneProcessGetTheirOwnDescriptions) {
    HANDLE big = InstallAndOpen(u"Office MF", kModel);
    HANDLE small = InstallAndOpen(u"Desk P", kSmallModel);
    HANDLE bigAgain = InstallAndOpen(u"Office MF 2", kModel);

    CDXDSingleton loader;
    CDeviceDescription_PlugIn* first = loader.GetDescription(big);
    CDeviceDescription_PlugIn* second = loader.GetDescription(small);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, loader.GetDescription(bigAgain));  // same driver, same source: shared
    EXPECT_EQ(second, loader.GetDescription(small));
    EXPECT_EQ(2u, loader.GetLoadedCount());
    EXPECT_EQ(2u, loader.GetParseCount());

    EXPECT_TRUE(HasOption(first, "Staple", "DualLeft"));
    EXPECT_EQ("(none)", Value(second, "Staple", "*DefaultOption:"));
    EXPECT_EQ("Gray", Value(second, "OutputColor", "*DefaultOption:"));
    EXPECT_EQ("512MB", Value(second, "InstalledMemory", "*DefaultOption:"));  // enforced in its .cfg
    EXPECT_NE(first->GetSourceHash(), second->GetSourceHash());
    EXPECT_TRUE(fs::exists(Host(DriverFile(u"KW-P2000 PS.dxdc"))));

    // A second process (fresh loader) reads both caches.
    CDXDSingleton fresh;
    EXPECT_EQ("Gray", Value(fresh.GetDescription(small), "OutputColor", "*DefaultOption:"));
    EXPECT_TRUE(HasOption(fresh.GetDescription(big), "Staple", "DualLeft"));
    EXPECT_EQ(0u, fresh.GetParseCount());
}

TEST_F(LoaderTest, ConcurrentFirstCallersShareOneLoad) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    CDXDSingleton loader;
    std::vector<CDeviceDescription_PlugIn*> results(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] { results[t] = loader.GetDescription(printer); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (CDeviceDescription_PlugIn* result : results) {
        EXPECT_EQ(results[0], result);
    }
    EXPECT_NE(nullptr, results[0]);
    EXPECT_EQ(1u, loader.GetParseCount());
}

TEST_F(LoaderTest, UserRegistryRootWithAndWithoutSubKey) {
    HANDLE big = InstallAndOpen(u"Office MF", kModel);
    HANDLE small = InstallAndOpen(u"Desk P", kSmallModel);
    EXPECT_EQ(u"Software\\Kawa Print\\KW-MF4500", Kwpf::GetUserRegistryRoot(big));
    EXPECT_EQ(u"Software\\Undefined\\Print Driver Data", Kwpf::GetUserRegistryRoot(small));
    EXPECT_EQ(Kwpf::CDXDSingleton::GetInstance(), Kwpf::CDXDSingleton::GetInstance());
}

TEST_F(LoaderTest, FailuresThrowTheParsersErrorAndKeepNothing) {
    KwTest::WriteHostFile(Host(u"C:\\d\\open.dxd"), "*Feature: F\n{\n");
    struct Case {
        const char16_t* printer;
        std::vector<std::u16string> files;
        std::string message;
    };
    const Case cases[] = {
        {u"No files", {u"C:\\d\\x.cfg"}, " is not found"},
        {u"Missing file", {u"C:\\d\\gone.dxd"}, "C:\\d\\gone.dxd is not found"},
        {u"Unbalanced", {u"C:\\d\\open.dxd"}, "lack of close brace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message));
        HANDLE printer = AddPrinter(c.printer, c.files);
        CDXDSingleton loader;
        for (int attempt = 0; attempt < 2; ++attempt) {  // a later call tries again
            try {
                loader.GetDescription(printer);
                ADD_FAILURE() << "no exception";
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(c.message, e.what());
            }
        }
        EXPECT_EQ(0u, loader.GetLoadedCount());
    }
    CDXDSingleton loader;
    EXPECT_THROW(loader.GetDescription(nullptr), std::invalid_argument);
}

TEST_F(LoaderTest, MissingPreConfigurationAndResourceFilesStillLoad) {
    HANDLE printer = InstallAndOpen(u"Printer A", kModel);
    fs::remove(Host(DriverFile(u"kwmf4500.cfg")));
    fs::remove(Host(DriverFile(u"kwmf4500res.dll")));
    CDXDSingleton loader;
    CDeviceDescription_PlugIn* description = loader.GetDescription(printer);
    EXPECT_EQ("Color", Value(description, "OutputColor", "*DefaultOption:"));  // the shipped default
    EXPECT_EQ("(none)", Value(description, "MemorySelect", "*DefaultOption:"));  // the .cfg's own option
}

TEST_F(LoaderTest, SourceHashCoversNamesAttributesTimesAndSizes) {
    KwTest::WriteHostFile(Host(u"C:\\d\\a.dxd"), "*Product: A\n");
    HANDLE printer = AddPrinter(u"Hash", {u"C:\\d\\a.dxd"});
    CDxdFileInfo info(printer);
    CDXDSingleton loader;

    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(u"C:\\d\\a.dxd", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    Kwpf::CMyHash inner;
    inner.AddString(u"a.dxd");
    inner.AddDword(data.dwFileAttributes);
    inner.AddDword(data.ftLastWriteTime.dwLowDateTime);
    inner.AddDword(data.nFileSizeLow);
    Kwpf::CMyHash outer;
    outer.AddDword(inner.GetValue());
    outer.AddDword(0);  // no .cfg: one more input whose inner value is 0
    EXPECT_EQ(outer.GetValue(), loader.ComputeSourceHash(info, u""));
    EXPECT_EQ(outer.GetValue(), loader.ComputeSourceHash(info, u"C:\\d\\absent.cfg"));
    EXPECT_NE(outer.GetValue(), loader.ComputeSourceHash(info, u"C:\\d\\a.dxd"));

    // A record that spells the file in other case still finds it among the folder's entries of
    // that kind; the name hashed is the record's.
    HANDLE upper = AddPrinter(u"Hash upper", {u"C:\\d\\A.DXD"}, u"KW Test PS upper");
    CDxdFileInfo upperInfo(upper);
    Kwpf::CMyHash upperInner;
    upperInner.AddString(u"A.DXD");
    upperInner.AddDword(data.dwFileAttributes);
    upperInner.AddDword(data.ftLastWriteTime.dwLowDateTime);
    upperInner.AddDword(data.nFileSizeLow);
    Kwpf::CMyHash upperOuter;
    upperOuter.AddDword(upperInner.GetValue());
    upperOuter.AddDword(0);
    EXPECT_EQ(upperOuter.GetValue(), loader.ComputeSourceHash(upperInfo, u""));
}

// The pre-configuration file and the driver's name come from the driver files a printer
// handle's first request located, as its description does: an upgraded driver (a new record)
// is seen by a printer opened anew, while a handle keeps what its description was loaded from;
// a handle whose record could not be had asks again.
TEST_F(LoaderTest, PreConfigFileFollowsTheDriverRecordOfEachHandle) {
    CDXDSingleton loader;
    HANDLE before = AddPrinter(u"Printer U", {u"KW-MF4500.dxd", u"first.cfg", u"second.cfg"}, u"KW Old PS");
    std::u16string path, driver;
    loader.GetPreConfigFile(before, path, driver);
    EXPECT_EQ(DriverFile(u"first.cfg"), path);
    EXPECT_EQ(u"KW Old PS", driver);

    // The driver upgraded: another record for the same printer.
    HANDLE after = AddPrinter(u"Printer U", {u"KW-MF4500.dxd", u"upgraded.CFG"}, u"KW New PS");
    loader.GetPreConfigFile(after, path, driver);
    EXPECT_EQ(DriverFile(u"upgraded.CFG"), path);
    EXPECT_EQ(u"KW New PS", driver);
    loader.GetPreConfigFile(before, path, driver);
    EXPECT_EQ(DriverFile(u"first.cfg"), path);
    EXPECT_EQ(u"KW Old PS", driver);

    // No record while the printer is gone; once it is back, the same handle finds it.
    HANDLE gone = Open(u"Printer U");
    ASSERT_TRUE(KwPlat::DeletePrinter(u"Printer U"));
    loader.GetPreConfigFile(gone, path, driver);
    EXPECT_EQ(u"", path);
    EXPECT_EQ(u"", driver);
    AddPrinter(u"Printer U", {u"back.cfg"}, u"KW Back PS");
    loader.GetPreConfigFile(gone, path, driver);
    EXPECT_EQ(DriverFile(u"back.cfg"), path);
    EXPECT_EQ(u"KW Back PS", driver);

    // Without a ".cfg" among the files: no file, the driver's name all the same.
    HANDLE none = AddPrinter(u"Printer N", {u"KW-MF4500.dxd", u"notes.cfg.txt"}, u"KW None PS");
    loader.GetPreConfigFile(none, path, driver);
    EXPECT_EQ(u"", path);
    EXPECT_EQ(u"KW None PS", driver);
}

// The loader that gives its descriptions to another module of the process (the configuration
// plug-in to the driver host that loaded it).
CDXDSingleton* g_giver = nullptr;
BOOL ShareFromGiver(HANDLE printer, Kwpf::SharedDescription* shared) {
    return g_giver->ShareDescription(printer, *shared) ? TRUE : FALSE;
}

// A loader that asks another module's loader first loads nothing itself: its description is its
// own object over the other's image, and answers as the other's does. A printer the source has
// no description for is loaded as usual.
TEST_F(LoaderTest, ADescriptionSharedByAnotherLoaderIsUsedWithoutALoadOfItsOwn) {
    HANDLE printer = InstallAndOpen(u"Shared", kModel);
    CDXDSingleton giver;
    g_giver = &giver;
    CDXDSingleton taker;
    taker.SetSharedSource(&ShareFromGiver);
    CDeviceDescription_PlugIn* taken = taker.GetDescription(printer);
    ASSERT_NE(nullptr, taken);
    EXPECT_EQ(0u, taker.GetLoadedCount());
    EXPECT_EQ(0u, taker.GetParseCount());
    EXPECT_EQ(1u, giver.GetLoadedCount());
    CDeviceDescription_PlugIn* given = giver.GetDescription(printer);
    EXPECT_NE(given, taken);
    EXPECT_EQ(given->GetSourceHash(), taken->GetSourceHash());
    EXPECT_EQ(given->GetBaseFolder(), taken->GetBaseFolder());
    EXPECT_EQ(static_cast<Kwpf::CDeviceDescription_PlugIn_bin*>(given)->GetImage()->GetHeader(),
              static_cast<Kwpf::CDeviceDescription_PlugIn_bin*>(taken)->GetImage()->GetHeader());
    Kwpf::CDXDAccess givenAccess(given), takenAccess(taken);
    std::vector<std::string> givenFeatures, takenFeatures;
    ASSERT_TRUE(givenAccess.GetValues(nullptr, "*Feature:", givenFeatures, false));
    ASSERT_TRUE(takenAccess.GetValues(nullptr, "*Feature:", takenFeatures, false));
    EXPECT_EQ(givenFeatures, takenFeatures);
    ASSERT_FALSE(takenFeatures.empty());
    for (const std::string& feature : takenFeatures) {
        Kwpf::DXDNODE a, b;
        std::string first, second;
        ASSERT_TRUE(givenAccess.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &a));
        ASSERT_TRUE(takenAccess.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &b));
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(givenAccess.GetChildValue(&a, "*DefaultOption:", 0, first),
                  takenAccess.GetChildValue(&b, "*DefaultOption:", 0, second));
        EXPECT_EQ(first, second) << feature;
    }
    // Asked again, and for another handle of the printer: the same description, nothing loaded.
    EXPECT_EQ(taken, taker.GetDescription(printer));
    EXPECT_EQ(taken, taker.GetDescription(Open(u"Shared")));
    EXPECT_EQ(0u, taker.GetLoadedCount());

    CDXDSingleton alone;
    alone.SetSharedSource([](HANDLE, Kwpf::SharedDescription*) -> BOOL { return FALSE; });
    ASSERT_NE(nullptr, alone.GetDescription(printer));
    EXPECT_EQ(1u, alone.GetLoadedCount());
    g_giver = nullptr;
}

TEST(TraceFormatTest, ReportsWhetherTheTextFits) {
    EXPECT_TRUE(Kwpf::TraceFormat(u"%d, 0x%x, %d, %d, %d", 1, 0xABCDu, 100, 200, 100));
    const std::u16string long259(259, u'x');
    const std::u16string long260(260, u'x');
    EXPECT_TRUE(Kwpf::TraceFormat(u"%s", long259.c_str()));
    EXPECT_FALSE(Kwpf::TraceFormat(u"%s", long260.c_str()));
    EXPECT_FALSE(Kwpf::TraceFormat(u"%s%d", long259.c_str(), 5));
    EXPECT_FALSE(Kwpf::TraceFormat(nullptr));
}

}  // namespace
