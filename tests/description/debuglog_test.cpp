// The debug log: the switch in the pre-configuration file, the log folders and files, the
// call trace and its timing, the three DEVMODE dumps, masking of secret values and whole lines
// under concurrent logging.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/debuglog.h"
#include "base/globals.h"
#include "testmachine.h"

namespace {

using Kwpf::CLog;
namespace fs = std::filesystem;

const char16_t kCfg[] = u"C:\\drv\\kw.cfg";
const char16_t kGeneralLog[] = u"C:\\DEBUG_LOG\\DEBUG_LOG.txt";
const char16_t kTraceLog[] = u"C:\\DEBUG_LOG\\WIN2000\\DDI_UM_TRACE_LOG.txt";

std::string Host(const std::u16string& path) { return KwPlat::MapPath(path); }

class DebugLogTest : public KwTest::MachineTest {
protected:
    void SetUp() override { Kwpf::ResetDebugLogState(); }
    void TearDown() override {
        Kwpf::ResetDebugLogState();
        Kwpf::ConfigFilePath().clear();
    }

    // Writes the pre-configuration file and records its path as the DEVMODE handler does.
    static void SwitchOn(const std::string& logLine) {
        KwTest::WriteHostFile(Host(kCfg), "[DME,1]\nformdb.mode=1\n[Log]\n" + logLine + "\n");
        Kwpf::ConfigFilePath() = kCfg;
    }
    static std::string Read(const std::u16string& path) {
        return fs::exists(Host(path)) ? KwTest::ReadHostFile(Host(path)) : std::string("(missing)");
    }
};

TEST_F(DebugLogTest, SwitchValues) {
    const struct {
        const char* line;
        int32_t value;
    } cases[] = {
        {"Log=0x10000000", 0x10000000}, {"Log=4", 4},   {"Log=0x4", 4}, {"Log=0xFFFFFFFF", 0x7FFFFFFF},
        {"Log=0", 0},                   {"Other=1", 0}, {"Log=-1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Kwpf::ResetDebugLogState();
        SwitchOn(c.line);
        { CLog log; }
        EXPECT_EQ(c.value, Kwpf::GetDebugLogSwitch());
    }
}

TEST_F(DebugLogTest, OffWritesNothingAndMakesNoFolder) {
    SwitchOn("Log=0");
    CLog() << "not written" << std::endl;
    CLog(Kwpf::kCallTraceFileName, false) << "DevMode" << std::endl;
    EXPECT_FALSE(fs::exists(Host(u"C:\\DEBUG_LOG")));
}

TEST_F(DebugLogTest, SwitchIsReadOnceAndNotBeforeThePathIsKnown) {
    { CLog early; }  // before any DEVMODE handler recorded the path
    SwitchOn("Log=1");
    CLog() << "late" << std::endl;
    EXPECT_EQ(0, Kwpf::GetDebugLogSwitch());
    EXPECT_FALSE(fs::exists(Host(u"C:\\DEBUG_LOG")));
}

TEST_F(DebugLogTest, TraceGoesToItsOwnFolderAndTheGeneralLogIsCreatedEmpty) {
    SwitchOn("Log=0x10000000");
    EXPECT_EQ(u"C:\\", Kwpf::GetSystemDriveRoot());
    { CLog readsTheSwitch; }
    CLog(Kwpf::kCallTraceFileName, false) << "DevMode" << std::endl;
    EXPECT_EQ("", Read(kGeneralLog));
    EXPECT_EQ("IN <<DevMode\n", Read(kTraceLog));
}

TEST_F(DebugLogTest, StatementsAppend) {
    SwitchOn("Log=1");
    KwTest::WriteHostFile(Host(u"C:\\DEBUG_LOG\\DEBUG_LOG.txt"), "earlier\n");
    CLog() << "first" << std::endl;
    CLog() << std::setw(8) << "second" << "|" << std::endl;  // left-adjusted padding
    EXPECT_EQ("earlier\nfirst\nsecond  |\n", Read(kGeneralLog));
}

TEST_F(DebugLogTest, TimedCallSaysItsUnit) {
    SwitchOn("Log=0x10000000");
    CLog(Kwpf::kCallTraceFileName, false) << "DevMode" << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    CLog(Kwpf::kCallTraceFileName, false) << "  OEMDM_MERGE" << std::endl;  // does not restart the clock
    CLog(Kwpf::kCallTraceFileName, true) << "S_OK" << std::endl;
    {
        CLog log(Kwpf::kCallTraceFileName, true);
        Kwpf::WriteCallTimingLine(log, "DevMode");
    }
    const std::string text = Read(kTraceLog);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match,
                                 std::regex("IN <<DevMode\nIN <<  OEMDM_MERGE\nOUT>>S_OK\n"
                                            "OUT>>DevMode -> Calling Time is ([0-9]+\\.[0-9]{6}) microseconds\\.\n\n")))
        << text;
    EXPECT_GE(std::stod(match[1]), 30000.0);
    EXPECT_LT(std::stod(match[1]), 30e6);
    EXPECT_EQ(0.0f, Kwpf::TakeElapsedSeconds());  // the readings were taken
}

TEST_F(DebugLogTest, BlockedFolderLogsNothingElsewhere) {
    KwTest::WriteHostFile(Host(u"C:\\DEBUG_LOG"), "a file where the folder should be");
    SwitchOn("Log=1");
    EXPECT_EQ(u"", Kwpf::GetDebugLogFolder(Kwpf::kGeneralLogFileName));
    CLog() << "dropped" << std::endl;
    EXPECT_EQ("a file where the folder should be", Read(u"C:\\DEBUG_LOG"));
    EXPECT_FALSE(fs::exists(Host(u"C:\\DEBUG_LOGDEBUG_LOG.txt")));
}

TEST_F(DebugLogTest, LinesOfTwoThreadsNeverMix) {
    SwitchOn("Log=1");
    const std::string fill(300, 'x');
    auto writer = [&fill](char name) {
        for (int i = 0; i < 150; ++i) {
            CLog() << name << i << ' ' << fill << std::endl;
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();
    std::istringstream lines(Read(kGeneralLog));
    std::string line;
    std::map<char, int> counts;
    const std::regex whole("([AB])[0-9]+ x{300}");
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 60);
        ++counts[line[0]];
    }
    EXPECT_EQ(150, counts['A']);
    EXPECT_EQ(150, counts['B']);
}

// ---------------------------------------------------------------------------------------------
// Dumps

std::string Line(const std::string& label, const std::string& value) {
    return label + std::string(25 - label.size(), ' ') + "=  " + value + "\n";
}

TEST(DevmodeDumpTest, PublicFields) {
    DEVMODEW dm = {};
    const std::u16string device = u"KW MF4500 \u00e9";
    std::copy(device.begin(), device.end(), dm.dmDeviceName);
    dm.dmSpecVersion = 0x401;
    dm.dmDriverVersion = 0x600;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 65535;
    dm.dmFields = 0x80000003;
    dm.dmOrientation = 1;
    dm.dmPaperSize = 9;
    dm.dmPaperLength = -2970;
    dm.dmPaperWidth = 2100;
    dm.dmScale = 100;
    dm.dmCopies = 3;
    dm.dmDefaultSource = 15;
    dm.dmPrintQuality = -4;
    dm.dmColor = 2;
    dm.dmDuplex = 1;
    dm.dmYResolution = 600;
    dm.dmTTOption = 3;
    dm.dmCollate = 1;
    std::fill(std::begin(dm.dmFormName), std::end(dm.dmFormName), u'F');  // no terminator
    dm.dmLogPixels = 96;
    dm.dmBitsPerPel = 1;
    dm.dmPelsWidth = 2;
    dm.dmPelsHeight = 3;
    dm.dmDisplayFlags = 4;
    dm.dmDisplayFrequency = 5;
    dm.dmICMMethod = 6;
    dm.dmICMIntent = 7;
    dm.dmMediaType = 8;
    dm.dmDitherType = 9;
    dm.dmReserved1 = 10;
    dm.dmReserved2 = 4294967295u;
    dm.dmPanningWidth = 12;
    dm.dmPanningHeight = 13;
    std::ostringstream out;
    Kwpf::DumpPublicDevmode(out, dm) << "end";
    const std::string expected = "<PublicDevmode>\n" + Line("dmDeviceName", "KW MF4500 \xc3\xa9") +
                                 Line("dmSpecVersion", "1025") + Line("dmDriverVersion", "1536") +
                                 Line("dmSize", "220") + Line("dmDriverExtra", "65535") +
                                 Line("dmFields", "2147483651") + Line("dmOrientation", "1") +
                                 Line("dmPaperSize", "9") + Line("dmPaperLength", "-2970") +
                                 Line("dmPaperWidth", "2100") + Line("dmScale", "100") + Line("dmCopies", "3") +
                                 Line("dmDefaultSource", "15") + Line("dmPrintQuality", "-4") +
                                 Line("dmColor", "2") + Line("dmDuplex", "1") + Line("dmYResolution", "600") +
                                 Line("dmTTOption", "3") + Line("dmCollate", "1") +
                                 Line("dmFormName", std::string(32, 'F')) + Line("dmLogPixels", "96") +
                                 Line("dmBitsPerPel", "1") + Line("dmPelsWidth", "2") + Line("dmPelsHeight", "3") +
                                 Line("dmDisplayFlags", "4") + Line("dmDisplayFrequency", "5") +
                                 Line("dmICMMethod", "6") + Line("dmICMIntent", "7") + Line("dmMediaType", "8") +
                                 Line("dmDitherType", "9") + Line("dmReserved1", "10") +
                                 Line("dmReserved2", "4294967295") + Line("dmPanningWidth", "12") +
                                 Line("dmPanningHeight", "13") + "end";
    EXPECT_EQ(expected, out.str());
}

TEST(DevmodeDumpTest, FieldBits) {
    DEVMODEW dm = {};
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    std::ostringstream out;
    Kwpf::DumpDevmodeFields(out, dm);
    const char* const labels[] = {
        "dmOrientation", "dmPaperSize",     "dmPaperLength",   "dmPaperWidth",         "dmScale",
        "dmPosition",    "dmNup",           "dmDisplayOrientation", "dmCopies",        "dmDefaultSource",
        "dmPrintQuality", "dmColor",        "dmDuplex",        "dmYResolution",        "dmTTOption",
        "dmCollate",     "dmFormName",      "dmLogPixels",     "dmBitsPerPel",         "dmPelsWidth",
        "dmPelsheight",  "dmDisplayFlags",  "dmDisplayFrequen", "dmICMMetHod",         "dmICMintent",
        "dmMediaType",   "dmDitherType",    "dmPanningWidth",  "dmPanningHeight",      "dmDisplayFixedOutPut",
    };
    std::string expected = "<dmFields>\n";
    for (int i = 0; i < 30; ++i) {
        expected += Line(labels[i], i < 2 ? "ON" : "OFF");
    }
    EXPECT_EQ(expected, out.str());
}

class FakeModel : public Kwpf::IDevmodeDumpSource {
public:
    HRESULT GetOption(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute, DWORD& type,
                                const void*& data, DWORD& size) override {
        auto found = attributes.find(feature + "/" + attribute);
        if (found == attributes.end()) {
            return E_FAIL;
        }
        type = 5;
        data = found->second.c_str();
        size = static_cast<DWORD>(found->second.size() + 1);
        return S_OK;
    }
    std::map<std::string, std::string> options;
    std::map<std::string, std::string> attributes;
};

TEST(DevmodeDumpTest, PrivateSettings) {
    FakeModel model;
    model.options = {{"OutputBin", "MainBin1"}, {"OutputColor", "Gray"}, {"BypassPaperType", "Plain"}};
    model.attributes["PDLKind/DefaultOption"] = "PCL";
    std::ostringstream four;
    Kwpf::DumpPrivateDevmodeForSheets(four, model);
    EXPECT_EQ("<PrivateDevmode>\n" + Line("OutputBin", "MainBin1") + "Failed to get the setting of OutputMethod\n" +
                  Line("OutputColor", "Gray") + Line("BypassPaperType", "Plain"),
              four.str());

    model.attributes["PDLKind/DefaultOption"] = "PS";
    model.attributes["OutputBin/*Security:"] = "Encrypt";
    std::ostringstream three;
    Kwpf::DumpPrivateDevmodeForDevMode(three, model);
    EXPECT_EQ("<PrivateDevmode>\n" + Line("OutputBin", Kwpf::kMaskedLogValue) +
                  "Failed to get the setting of OutputMethod\n" + Line("OutputColor", "Gray"),
              three.str());
    EXPECT_EQ(std::string::npos, three.str().find("MainBin1"));
}

}  // namespace
