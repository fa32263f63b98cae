// The stand-in PostScript core reads PPD files as a driver core does: it opens what libcups opens
// in its relaxed mode and refuses the rest with libcups' reason and line, leaves a default of
// "Unknown" unmarked, finds the choices a constraint names without regard to case, writes the
// JCL options into the job's header, and over every PPD the Debian packages on this machine ship
// it lists the same features, options and defaults as libcups.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "testmachine.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct HelperRelease {
    void operator()(IPrintCoreHelperPS* helper) const { helper->Release(); }
};
using Helper = std::unique_ptr<IPrintCoreHelperPS, HelperRelease>;

class PPDReadingTest : public KwTest::MachineTest {
protected:
    // Writes the text as C:\ppd\<name> and returns its Windows path.
    std::u16string WritePPD(const std::string& name, const std::string& text) {
        const std::string folder = KwPlat::MapPath(u"C:\\ppd");
        fs::create_directories(folder);
        KwTest::WriteHostFile(folder + "/" + name, text);
        return u"C:\\ppd\\" + std::u16string(name.begin(), name.end());
    }
    static Helper Open(const std::u16string& path) {
        IPrintCoreHelperPS* helper = nullptr;
        EXPECT_EQ(KwPlat::CreatePSCoreHelper(path, nullptr, &helper), S_OK) << KwPlat::GetLastPPDRefusal();
        return Helper(helper);
    }
    static std::string Option(IPrintCoreHelperPS* helper, const char* feature) {
        PCSTR option = nullptr;
        return SUCCEEDED(helper->GetOption(nullptr, 0, feature, &option)) && option ? option : "(none)";
    }
    static std::string DefaultOf(IPrintCoreHelperPS* helper, const char* feature) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (FAILED(helper->GetFeatureAttribute(feature, "DefaultOption", &type, &data, &size)) || !data) return "(none)";
        return reinterpret_cast<const char*>(data);
    }
};

const char kHead[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n*Manufacturer: \"T\"\n*Product: \"(T)\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*ModelName: \"T\"\n*ShortNickName: \"T\"\n*NickName: \"T\"\n";
const char kPageSize[] =
    "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
    "*PageSize A4: \"<</PageSize [595 842]>> setpagedevice\"\n"
    "*PageSize Letter: \"<</PageSize [612 792]>> setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4: \"12 12 583 830\"\n*ImageableArea Letter: \"12 12 600 780\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n*PaperDimension Letter: \"612 792\"\n";

TEST_F(PPDReadingTest, OpensWhatLibcupsOpensRelaxedAndNamesTheReasonOtherwise) {
    // A UI block closed under another name: libcups lets it pass in its relaxed mode.
    const std::u16string slipped = WritePPD(
        "slipped.ppd", std::string(kHead) + kPageSize +
                           "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"\"\n"
                           "*Duplex DuplexNoTumble: \"\"\n*CloseUI: *Dupelx\n");
    Helper helper = Open(slipped);
    ASSERT_TRUE(helper);
    EXPECT_EQ(Option(helper.get(), "Duplex"), "None");
    EXPECT_EQ(KwPlat::GetLastPPDRefusal(), "");

    // Nor does a UI block left open at the end of the file stop it.
    const std::u16string unclosed =
        WritePPD("unclosed.ppd", std::string(kHead) + kPageSize + "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n"
                                                                  "*Duplex None: \"\"\n*Duplex DuplexTumble: \"\"\n");
    EXPECT_TRUE(Open(unclosed));

    // What libcups refuses the core refuses, with the same reason and line.
    const std::u16string text = WritePPD("text.ppd", "This is not a printer description.\n");
    KwPlat::PPDListing listing;
    std::string cups;
    EXPECT_FALSE(KwPlat::ListPPDWithLibcups(KwPlat::MapPath(text), listing, cups));
    ASSERT_NE(cups, "");
    IPrintCoreHelperPS* refused = reinterpret_cast<IPrintCoreHelperPS*>(1);
    EXPECT_EQ(KwPlat::CreatePSCoreHelper(text, nullptr, &refused), E_FAIL);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(KwPlat::GetLastPPDRefusal(), cups);
    EXPECT_NE(cups.find(" on line 1"), std::string::npos) << cups;

    // A file cut off inside a value is refused, though libcups reads what is there.
    const std::u16string cut =
        WritePPD("cut.ppd", std::string(kHead) + "*% a \"quoted\" comment\n*OpenUI *PageSize: PickOne\n*PageSize A4: \"x");
    EXPECT_EQ(KwPlat::CreatePSCoreHelper(cut, nullptr, &refused), E_FAIL);
    EXPECT_EQ(KwPlat::GetLastPPDRefusal(), "Unexpected end of file inside the value opened on line 15");

    const std::u16string empty = WritePPD("nothing.ppd", std::string(kHead));
    EXPECT_EQ(KwPlat::CreatePSCoreHelper(empty, nullptr, &refused), E_FAIL);
    EXPECT_EQ(KwPlat::GetLastPPDRefusal(), "the file offers no option to choose");
}

TEST_F(PPDReadingTest, UnknownDefaultStaysUnmarkedUntilAnOptionIsSet) {
    const std::u16string path = WritePPD(
        "unknown.ppd", std::string(kHead) + kPageSize +
                           "*OpenUI *InstalledMemory: PickOne\n*DefaultInstalledMemory: Unknown\n"
                           "*InstalledMemory 8MB: \"\"\n*InstalledMemory 16MB: \"\"\n*CloseUI: *InstalledMemory\n"
                           "*OpenUI *MediaType: PickOne\n*DefaultMediaType: plain\n*MediaType Plain: \"\"\n"
                           "*MediaType Glossy: \"\"\n*CloseUI: *MediaType\n");
    Helper helper = Open(path);
    ASSERT_TRUE(helper);
    EXPECT_EQ(Option(helper.get(), "InstalledMemory"), "Unknown");
    EXPECT_EQ(DefaultOf(helper.get(), "InstalledMemory"), "Unknown");
    // A default spelt in another case is the choice libcups marks.
    EXPECT_EQ(Option(helper.get(), "MediaType"), "Plain");
    PRINT_FEATURE_OPTION pair{"InstalledMemory", "16MB"};
    DWORD written = 0, result = 0;
    ASSERT_EQ(helper->SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(Option(helper.get(), "InstalledMemory"), "16MB");
    pair.pszOption = "Unknown";
    ASSERT_EQ(helper->SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(Option(helper.get(), "InstalledMemory"), "Unknown");
    // Only a feature that starts unmarked goes back to no option.
    PRINT_FEATURE_OPTION other{"MediaType", "Unknown"};
    EXPECT_EQ(helper->SetOptions(nullptr, 0, TRUE, &other, 1, &written, &result), E_INVALIDARG);
}

TEST_F(PPDReadingTest, ConstraintsFindTheirChoicesWithoutRegardToCase) {
    const std::u16string path = WritePPD(
        "case.ppd", std::string(kHead) + kPageSize +
                        "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"\"\n"
                        "*Duplex DuplexNoTumble: \"\"\n*CloseUI: *Duplex\n"
                        "*UIConstraints: *pagesize letter *Duplex duplexnotumble\n");
    Helper helper = Open(path);
    ASSERT_TRUE(helper);
    PRINT_FEATURE_OPTION size{"PageSize", "Letter"};
    DWORD written = 0, result = 0;
    ASSERT_EQ(helper->SetOptions(nullptr, 0, TRUE, &size, 1, &written, &result), S_OK);
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumConstrainedOptions(nullptr, 0, "Duplex", &list, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(list[0], "DuplexNoTumble");
}

TEST_F(PPDReadingTest, JclOptionsOpenAndCloseTheJob) {
    const std::u16string path = WritePPD(
        "jcl.ppd", std::string(kHead) +
                       "*JCLBegin: \"<1B>%-12345X@PJL JOB<0A>\"\n*JCLToPSInterpreter: \"@PJL ENTER LANGUAGE = "
                       "POSTSCRIPT <0A>\"\n*JCLEnd: \"<1B>%-12345X@PJL EOJ <0A><1B>%-12345X\"\n" +
                       kPageSize +
                       "*JCLOpenUI *JCLEconomode: PickOne\n*OrderDependency: 10 JCLSetup *JCLEconomode\n"
                       "*DefaultJCLEconomode: On\n*JCLEconomode On: \"@PJL SET ECONOMODE = ON<0A>\"\n"
                       "*JCLEconomode Off: \"@PJL SET ECONOMODE = OFF<0A>\"\n*JCLCloseUI: *JCLEconomode\n");
    KwPlat::PrinterDefinition printer;
    printer.name = u"JCL PS";
    printer.driverName = u"JCL PS";
    printer.dataFile = path;
    ASSERT_TRUE(KwPlat::AddPrinter(printer));
    KwPlat::PSCoreSetup setup;
    setup.printerName = printer.name;
    setup.ppdPath = path;
    DWORD job = 0;
    ASSERT_EQ(KwPlat::PrintTextJob(setup, u"jcl", {{"text"}}, std::string(), &job), S_OK);
    const std::string spooled = KwTest::ReadHostFile(KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer.name, job)));
    const std::string header = "\x1b%-12345X@PJL JOB\n@PJL SET ECONOMODE = ON\n@PJL ENTER LANGUAGE = POSTSCRIPT \n%!PS-Adobe-3.0";
    EXPECT_EQ(spooled.substr(0, header.size()), header);
    const std::string trailer = "%%EOF\r\n\x1b%-12345X@PJL EOJ \n\x1b%-12345X";
    ASSERT_GE(spooled.size(), trailer.size());
    EXPECT_EQ(spooled.substr(spooled.size() - trailer.size()), trailer);
}

// Every PPD of the Debian PPD packages installed here (hp-ppd among them), read by the core and by
// libcups: the same verdict, and for a file both read the same features, options and defaults.
TEST_F(PPDReadingTest, EveryInstalledPackagePPDReadsAsLibcupsReadsIt) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/ppd", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && (name.ends_with(".ppd") || name.ends_with(".ppd.gz") || name.ends_with(".PPD"))) {
            files.push_back(it->path());
        }
    }
    if (files.empty()) GTEST_SKIP() << "no PPD package is installed";
    std::sort(files.begin(), files.end());
    const std::string folder = KwPlat::MapPath(u"C:\\ppd");
    fs::create_directories(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // The core reads the file where the printer's driver keeps it.
        const std::string local = folder + "/" + file.filename().string();
        fs::copy_file(file, local, fs::copy_options::overwrite_existing);
        const std::string name = file.filename().string();
        const std::u16string path = u"C:\\ppd\\" + std::u16string(name.begin(), name.end());
        KwPlat::PPDListing cups;
        std::string refusal;
        const bool cupsReads = KwPlat::ListPPDWithLibcups(local, cups, refusal);
        IPrintCoreHelperPS* raw = nullptr;
        const HRESULT hr = KwPlat::CreatePSCoreHelper(path, nullptr, &raw);
        Helper helper(raw);
        if (!cupsReads) {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(KwPlat::GetLastPPDRefusal(), refusal);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << KwPlat::GetLastPPDRefusal();

        // libcups' view as the core offers it: the page region follows the page size and is not
        // offered, a keyword counts once, the custom page size is the core's own option.
        Strings expectedFeatures;
        for (const KwPlat::PPDListing::Option& option : cups.options) {
            if (option.keyword == "PageRegion" || option.choices.empty() ||
                std::find(expectedFeatures.begin(), expectedFeatures.end(), option.keyword) != expectedFeatures.end()) {
                continue;
            }
            expectedFeatures.push_back(option.keyword);
        }
        PCSTR* list = nullptr;
        DWORD count = 0;
        ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
        Strings features;
        for (DWORD i = 0; i < count; ++i) {
            if (list[i][0] != '%') features.push_back(list[i]);
        }
        EXPECT_EQ(features, expectedFeatures);

        Strings compared;  // a keyword twice in the file: the core reads its first block
        for (const KwPlat::PPDListing::Option& option : cups.options) {
            if (std::find(features.begin(), features.end(), option.keyword) == features.end() ||
                std::find(compared.begin(), compared.end(), option.keyword) != compared.end()) {
                continue;
            }
            compared.push_back(option.keyword);
            SCOPED_TRACE(option.keyword);
            Strings expectedOptions;
            for (const std::string& choice : option.choices) {
                if (!(option.keyword == "PageSize" && choice == "Custom")) expectedOptions.push_back(choice);
            }
            ASSERT_EQ(helper->EnumOptions(option.keyword.c_str(), &list, &count), S_OK);
            Strings options(list, list + count);
            std::erase(options, std::string("CustomPageSize"));
            EXPECT_EQ(options, expectedOptions);
            if (option.markedChoice.empty()) {
                EXPECT_EQ(Option(helper.get(), option.keyword.c_str()), "Unknown");
                EXPECT_EQ(DefaultOf(helper.get(), option.keyword.c_str()), option.defaultChoice);
            } else {
                const std::string marked = option.keyword == "PageSize" && option.markedChoice == "Custom"
                                               ? "CustomPageSize"
                                               : option.markedChoice;
                EXPECT_EQ(Option(helper.get(), option.keyword.c_str()), marked);
                EXPECT_EQ(DefaultOf(helper.get(), option.keyword.c_str()), marked);
            }
        }
    }
}

}  // namespace
