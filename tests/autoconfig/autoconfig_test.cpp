// Device auto-configuration against the simulated network device: the runs of each mode, what
// they write, the device's faults, a setting locked by the administrator, and the binding of the
// device-communication library.
#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adcdevice.h"
#include "autoconfig/adcbinding.h"
#include "autoconfig/adcinfocontrol.h"
#include "datamgrfixture.h"

namespace {

using KwAdcTest::SimulatedDevice;

// A device with a full finisher and four trays of paper (index 4 is not a paper tray).
const char kProfile[] = R"(community public
S _KWZADC_NetworkAddress 0 printer7.example
S _KWZADC_CommunityName 0 office
I PrinterRomVersionMajor 0 3
I PrinterRomVersionMinor 0 0
I PrinterRomVersionRevision 0 5
B HardDisk 0 0
I MemorySizeInMByte 0 1024
B InTrayEx1 0 1
B InTrayHCF2 0 1
I FinisherType 0 9
B FinisherPunchHole2 0 1
B FinisherPunchHole3 0 1
I MonopolyMailboxBin 0 5
I PrintLimitedColorSetting 0 2
T 0 210000|297000|3|plain|white
T 1 123000|177000|0|customPaper1(Glossy Photo)|custom3(Sky)
T 2 297000|420000|0|thick1|blue
T 3 210000|297000|0|plain|white
T 4 1|1|0|plain|white
T 5 297000|210000|0|recycled|cream
)";

class AutoConfigTest : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        if (HasFatalFailure()) return;
        // The printer's port names the device, as a network port does.
        KwPlat::PrinterDefinition printer;
        printer.name = kPrinter;
        printer.driverName = KwTest::SampleDriverName("KW-MF4500");
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        printer.portName = u"IP_127.0.0.1";
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        // The printer's properties, as the page that runs the configuration has them.
        manager_.LoadSettings(printer_, Kwpf::kStoreDevice, true, false);
        ASSERT_TRUE(KwAdcTest::InstallAdcLibrary());
        KwAdcTest::ClearCallLog();
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        KwAdcTest::ClearCallLog();
        DataMgrFixture::TearDown();
    }

    std::string Get(const std::string& feature) {
        std::string value;
        return SUCCEEDED(dm_.GetOptionString(feature, value)) ? value : "(unset)";
    }
    std::u16string GetW(const std::string& feature) {
        std::u16string value;
        dm_.GetOptionW(feature, value);
        return value;
    }
    int32_t Run(uint16_t mode, std::string& address) {
        Kwpf::CADCInfomationControl control(nullptr, &dm_);
        return control.Execute(mode, address);
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(AutoConfigTest, ReportRunWritesOptionsTrayPapersFlagsAndReport) {
    SimulatedDevice device(kProfile);
    ASSERT_TRUE(device.started());
    std::string address;
    Kwpf::CADCInfomationControl control(nullptr, &dm_);
    control.ExecuteAndReport(address);
    EXPECT_EQ(address, "printer7.example");
    EXPECT_EQ(Get("NetworkAddress"), "printer7.example");
    EXPECT_EQ(Get("CommunityName"), "office");

    const std::pair<const char*, const char*> written[] = {
        {"ROMVersion", "ROM_Middle"}, {"HardDisk", "False"}, {"InstalledMemory", "Memory1024MB"},
        {"TrayComposition", "2Tray"}, {"HCFTray", "HCF2"}, {"HolePunchingSettings", "2_3_Holes"},
        {"PermissionMailbox1", "False"}, {"PermissionMailbox2", "True"},
        {"PermissionMailbox3", "False"}, {"DualColorPrint", "On"},
        // Tray papers: by medium code, by dimensions, unknown sizes; index 5 is tray 7.
        {"PaperSize_Tray1", "A4"}, {"PaperDirection_Tray1", "LEF"}, {"PaperType_Tray1", "Plain"},
        {"PaperColor_Tray1", "White"}, {"PaperWidth_Tray1", "210000"}, {"PaperLength_Tray1", "297000"},
        {"PaperSize_Tray2", "*Size:123000,177000"}, {"PaperDirection_Tray2", "LEF"},
        {"PaperType_Tray2", "Custom_PaperType01"}, {"PaperColor_Tray2", "Custom03"},
        {"PaperSize_Tray7", "A4"}, {"PaperDirection_Tray7", "SEF"}, {"PaperType_Tray7", "Recycled"},
        {"PaperColor_Tray7", "Ivory"},
        // Capabilities to work out again, and the bidirectional switch.
        {"CapsOtherChanged", "On"}, {"CapsPapersChanged", "On"}, {"CapsInputBinsChanged", "On"},
        {"CapsExtentChanged", "On"},
    };
    for (const auto& [feature, option] : written) EXPECT_EQ(Get(feature), option) << feature;
    EXPECT_EQ(GetW("Custom_PaperType01_CustomName"), u"Glossy Photo");
    EXPECT_EQ(GetW("Custom03_CustomName"), u"Sky");
    EXPECT_EQ(GetW("Custom01_CustomName"), u"");
    EXPECT_EQ(GetW("ADCResult"), u"The printer's configuration was read and applied.");

    // The calls in their order: one device, opened first and closed once, last.
    const std::string log = KwAdcTest::CallLog();
    EXPECT_EQ(log.rfind("KWZADC_OpenDevice kwzres64.dll kwzdev64.dll 0\n", 0), 0u) << log;
    const size_t language = log.find("KWZADC_SetAttribute _KWZADC_LangId=1033");
    const size_t mode = log.find("KWZADC_SetAttribute _KWZADC_Mode=1");
    const size_t community = log.find("KWZADC_SetAttribute _KWZADC_CommunityName=(set)");
    const size_t select = log.find("KWZADC_SelectDevice IP_127.0.0.1 KW-MF4500 PS 1.3.6.1.4.1.47196.1.4500");
    const size_t readBack = log.find("KWZADC_GetValueString _KWZADC_NetworkAddress 0");
    ASSERT_NE(select, std::string::npos) << log;
    EXPECT_LT(language, mode);
    EXPECT_LT(mode, community);
    EXPECT_LT(community, select);
    EXPECT_LT(select, readBack);
    EXPECT_EQ(log.find("_KWZADC_EWSTryAddress"), std::string::npos);
    EXPECT_EQ(log.find("KWZADC_GetInputTrayInfoEx 4"), std::string::npos);
    EXPECT_EQ(Count(log, "KWZADC_CloseDevice"), 1u);
    EXPECT_EQ(log.substr(log.size() - std::string("KWZADC_CloseDevice\n").size()), "KWZADC_CloseDevice\n");
}

TEST_F(AutoConfigTest, QuietRunUsesTheAddressAndKeepsTheLinkSettings) {
    SimulatedDevice device(kProfile);
    ASSERT_TRUE(dm_.SetOptionString("NetworkAddress", "127.0.0.1") == S_OK);
    std::string address;
    EXPECT_EQ(Run(Kwpf::kAdcModeQuiet, address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(Get("NetworkAddress"), "127.0.0.1");
    EXPECT_EQ(Get("CommunityName"), "public");
    EXPECT_EQ(Get("HardDisk"), "False");
    EXPECT_EQ(Get("CapsOtherChanged"), "Off");  // only a report or an outside program marks them
    const std::string log = KwAdcTest::CallLog();
    EXPECT_NE(log.find("_KWZADC_EWSTryAddress=127.0.0.1\nKWZADC_SetAttribute _KWZADC_RetrTimeout=1\n"
                       "KWZADC_SetAttribute _KWZADC_RetrRetries=0\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("_KWZADC_CommunityName 0"), std::string::npos);  // not read back
}

TEST_F(AutoConfigTest, AddressRunOnlyAsksForTheAddress) {
    SimulatedDevice device(kProfile);
    std::string address;
    EXPECT_EQ(Run(Kwpf::kAdcModeAddress, address), 0);
    EXPECT_EQ(address, "printer7.example");
    EXPECT_EQ(Get("HardDisk"), "True");
    EXPECT_EQ(Get("NetworkAddress"), "");
    EXPECT_EQ(KwAdcTest::CallLog().find("_KWZADC_EWSTryAddress"), std::string::npos);  // no address to try
}

TEST_F(AutoConfigTest, AnAddressThatIsNoHostNameIsNeitherKeptNorLinked) {
    std::string profile = kProfile;
    profile.replace(profile.find("printer7.example"), 16, "evil/../x?y");
    SimulatedDevice device(profile);
    std::string address = "before";
    EXPECT_EQ(Run(Kwpf::kAdcModeAddress, address), 1);
    EXPECT_EQ(address, "before");
    Kwpf::CADCInfomationControl control(nullptr, &dm_);
    control.ExecuteAndReport(address);
    EXPECT_EQ(Get("NetworkAddress"), "");
    EXPECT_EQ(Get("HardDisk"), "True");
    for (const char* text : {"printer7.example", "192.0.2.1", "[2001:db8::1]", "fe80::1", "a-b.c"}) {
        EXPECT_TRUE(Kwpf::IsHostNameOrIpLiteral(text)) << text;
    }
    for (const char* text : {"", "a b", "x/y", "-a.b", "a..b", "http://x", "1.2.3.4:80"}) {
        EXPECT_FALSE(Kwpf::IsHostNameOrIpLiteral(text)) << text;
    }
}

// Faults end with a failure code and nothing of the device written; a silent device within
// its timeout.
TEST_F(AutoConfigTest, DeviceFaultsEndWithAFailureAndWriteNothing) {
    const struct {
        const char* fault;
        int32_t result;
    } cases[] = {{"refused", 3}, {"silent", 5}, {"malformed", 6}, {"cut", 7}};
    for (const auto& c : cases) {
        SimulatedDevice device(kProfile, c.fault);
        ASSERT_TRUE(device.started()) << c.fault;
        ASSERT_EQ(dm_.SetOptionString("NetworkAddress", "127.0.0.1"), S_OK);
        const auto start = std::chrono::steady_clock::now();
        std::string address;
        Kwpf::CADCInfomationControl control(nullptr, &dm_);
        control.ExecuteAndReport(address);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.fault;
        EXPECT_EQ(Get("NetworkAddress"), "") << c.fault;
        EXPECT_EQ(Get("HardDisk"), "True") << c.fault;
        EXPECT_EQ(Get("PaperSize_Tray1"), "") << c.fault;
        EXPECT_EQ(Get("CapsOtherChanged"), "Off") << c.fault;
        EXPECT_EQ(GetW("ADCResult"), u"The printer's configuration could not be read.") << c.fault;
        std::string ignored;
        EXPECT_EQ(Run(Kwpf::kAdcModeQuiet, ignored), c.result) << c.fault;
        EXPECT_EQ(Count(KwAdcTest::CallLog(), "KWZADC_CloseDevice"), 2u) << c.fault;
        KwAdcTest::ClearCallLog();
    }
}

// What a device answers is stored without control characters: an ESC, a line end, a bell, a C1
// control (CSI, OSC) or a mark that turns the text's direction in its community name or a tray's
// custom paper name never reaches the printer's settings.
TEST_F(AutoConfigTest, DeviceTextsAreStoredWithoutControlCharacters) {
    std::string profile = kProfile;
    profile.replace(profile.find("0 office"), 8, "0 of\x1b[2Jfi\rce\a\xC2\x9B\xE2\x80\xAE\xE2\x80\xA8");
    profile.replace(profile.find("(Glossy Photo)"), 14, "(Glo\x1bssy\x7f\x9D Photo\a\x81)");
    SimulatedDevice device(profile);
    std::string address;
    Kwpf::CADCInfomationControl control(nullptr, &dm_);
    control.ExecuteAndReport(address);
    EXPECT_EQ(Get("CommunityName"), "of[2Jfice");
    EXPECT_EQ(GetW("Custom_PaperType01_CustomName"), u"Glossy Photo");
}

TEST_F(AutoConfigTest, ATrayRecordTheDeviceDoesNotHaveKeepsTheTrayPapersOut) {
    // The count says three trays, the device has no record of the second: the options are
    // written, no tray paper is, and the run succeeds.
    std::string profile = kProfile;
    profile.erase(profile.find("T 1 "), profile.find("T 2 ") - profile.find("T 1 "));
    profile.erase(profile.find("T 3 "));
    SimulatedDevice device(profile);
    std::string address;
    EXPECT_EQ(Run(Kwpf::kAdcModeReport, address), 0);
    EXPECT_EQ(Get("HardDisk"), "False");
    EXPECT_EQ(Get("PaperSize_Tray1"), "");
    EXPECT_EQ(GetW("Custom03_CustomName"), u"");
}

// A device that stops answering, or answers nonsense, after the first questions: the run fails
// with the code it would have had from the first question, writes none of the device's answers,
// and takes one timeout at most, not one for every question left.
TEST_F(AutoConfigTest, ALinkThatFailsAfterTheSelectionFailsTheRunAndWritesNothing) {
    const struct {
        const char* fault;
        int after;  // requests answered before the fault
        uint16_t mode;
        int32_t result;
    } cases[] = {{"silent", 3, Kwpf::kAdcModeQuiet, 5},     {"malformed", 3, Kwpf::kAdcModeQuiet, 6},
                 {"cut", 3, Kwpf::kAdcModeQuiet, 7},        {"silent", 2, Kwpf::kAdcModeReport, 5},
                 {"malformed", 30, Kwpf::kAdcModeReport, 6}, {"cut", 36, Kwpf::kAdcModeReport, 7}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.fault) + " after " + std::to_string(c.after);
        ASSERT_EQ(dm_.SetOptionString("HardDisk", "True"), S_OK);
        // A report run keeps the community the device used: each case starts from the one the
        // device accepts.
        ASSERT_EQ(dm_.SetOptionString("CommunityName", "public"), S_OK);
        SimulatedDevice device(kProfile, c.fault, c.after);
        ASSERT_TRUE(device.started()) << what;
        const auto start = std::chrono::steady_clock::now();
        std::string address;
        EXPECT_EQ(Run(c.mode, address), c.result) << what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << what;
        EXPECT_EQ(Get("HardDisk"), "True") << what;
        EXPECT_EQ(Get("PaperSize_Tray1"), "") << what;
        EXPECT_EQ(Get("CapsOtherChanged"), "Off") << what;
        EXPECT_EQ(Count(KwAdcTest::CallLog(), "KWZADC_CloseDevice"), 1u) << what;
        KwAdcTest::ClearCallLog();
    }
}

// A device that answers every question slowly, or each answer a byte at a time, cannot hold
// the run: it ends within its time limit (and the answer it was waiting for) as with a device
// that does not answer in time, and writes nothing of the device.
TEST_F(AutoConfigTest, ARunEndsWithinItsTimeLimit) {
    const struct {
        const char* fault;
        int delayMs;  // before each answer (slow), before each byte (trickle)
        uint16_t mode;
    } cases[] = {
        {"slow", 100, Kwpf::kAdcModeReport},  // every answer in time: 38 of them take 3.8 s
        {"slow", 100, Kwpf::kAdcModeQuiet},
        {"trickle", 100, Kwpf::kAdcModeReport},  // every byte in time, an answer not
        {"trickle", 100, Kwpf::kAdcModeQuiet},
    };
    const auto limit = std::chrono::milliseconds(1000);
    for (const auto& c : cases) {
        const std::string what = std::string(c.fault) + " in mode " + std::to_string(c.mode);
        ASSERT_EQ(dm_.SetOptionString("HardDisk", "True"), S_OK);
        ASSERT_EQ(dm_.SetOptionString("CommunityName", "public"), S_OK);
        ASSERT_EQ(dm_.SetOptionString("NetworkAddress", "127.0.0.1"), S_OK);
        SimulatedDevice device(kProfile, c.fault, 0, c.delayMs);
        ASSERT_TRUE(device.started()) << what;
        const auto start = std::chrono::steady_clock::now();
        std::string address;
        Kwpf::CADCInfomationControl control(nullptr, &dm_);
        control.SetTimeLimit(limit);
        EXPECT_EQ(control.Execute(c.mode, address), Kwpf::kAdcNoAnswerInTime) << what;
        // The limit, and at most one answer's timeout (1 s in the quiet mode) after it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, limit + std::chrono::milliseconds(1500)) << what;
        EXPECT_EQ(Get("HardDisk"), "True") << what;
        EXPECT_EQ(Get("PaperSize_Tray1"), "") << what;
        EXPECT_EQ(Get("CapsOtherChanged"), "Off") << what;
        EXPECT_EQ(Count(KwAdcTest::CallLog(), "KWZADC_CloseDevice"), 1u) << what;
        KwAdcTest::ClearCallLog();
    }
    // Unless set, a run has ten seconds.
    EXPECT_EQ(Kwpf::kAdcRunTimeLimit, std::chrono::seconds(10));
}

// A loopback listener whose queue of connections is full, so that a further attempt is dropped
// as by an address nobody answers. It stops listening after `life`: an attempt that does not give
// up on its own is then refused rather than kept for minutes.
class FullListener {
public:
    explicit FullListener(std::chrono::milliseconds life) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 0) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) continue;
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
        port_ = ntohs(address.sin_port);
        closer_ = std::thread([this, life] {
            std::unique_lock<std::mutex> lock(mutex_);
            ended_.wait_for(lock, life, [this] { return done_; });
            close(listener_);
        });
    }
    ~FullListener() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (closer_.joinable()) {
            closer_.join();
        } else if (listener_ >= 0) {
            close(listener_);
        }
        for (int fd : fillers_) close(fd);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    std::thread closer_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

// A device that never takes the connection holds the run no longer than an answer that does not
// come: the attempt ends with the library's timeout (400 ms here, 1 s in the quiet mode) as no
// answer in time, well within the run's limit, and nothing of the device is written.
TEST_F(AutoConfigTest, ADeviceThatNeverTakesTheConnectionEndsWithinTheTimeout) {
    for (const uint16_t mode : {Kwpf::kAdcModeReport, Kwpf::kAdcModeQuiet}) {
        SCOPED_TRACE(mode);
        FullListener listener(std::chrono::milliseconds(2500));
        ASSERT_GT(listener.port(), 0);
        setenv("KWADC_DEVICE_PORT", std::to_string(listener.port()).c_str(), 1);
        setenv("KWADC_TIMEOUT_MS", "400", 1);
        ASSERT_EQ(dm_.SetOptionString("HardDisk", "True"), S_OK);
        ASSERT_EQ(dm_.SetOptionString("NetworkAddress", "127.0.0.1"), S_OK);
        const auto start = std::chrono::steady_clock::now();
        std::string address;
        EXPECT_EQ(Run(mode, address), Kwpf::kAdcNoAnswerInTime);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
        unsetenv("KWADC_DEVICE_PORT");
        EXPECT_EQ(Get("HardDisk"), "True");
        EXPECT_EQ(Count(KwAdcTest::CallLog(), "KWZADC_CloseDevice"), 1u);
        KwAdcTest::ClearCallLog();
    }
}

TEST_F(AutoConfigTest, WarningSelectionReadsTheAddressButAppliesNothing) {
    SimulatedDevice device(kProfile, "warning");
    std::string address;
    Kwpf::CADCInfomationControl control(nullptr, &dm_);
    control.ExecuteAndReport(address);
    EXPECT_EQ(address, "printer7.example");
    EXPECT_EQ(Get("HardDisk"), "True");
    EXPECT_EQ(Get("CapsOtherChanged"), "Off");
    EXPECT_EQ(GetW("ADCResult"), u"The printer's configuration could not be read.");
}

TEST_F(AutoConfigTest, RomVersionPicksTheFirstOptionAboveTheDevice) {
    const struct {
        const char* version;  // major minor revision
        const char* option;
    } cases[] = {{"3 0 5", "ROM_Middle"}, {"4 0 0", "ROM_Current"}, {"1 9 9", "ROM_Early"}, {"0 0 0", "ROM_Current"}};
    for (const auto& c : cases) {
        ASSERT_EQ(dm_.SetOptionString("ROMVersion", "ROM_Current"), S_OK);
        unsigned major = 0, minor = 0, revision = 0;
        std::sscanf(c.version, "%u %u %u", &major, &minor, &revision);
        const std::string profile = "I PrinterRomVersionMajor 0 " + std::to_string(major) +
                                    "\nI PrinterRomVersionMinor 0 " + std::to_string(minor) +
                                    "\nI PrinterRomVersionRevision 0 " + std::to_string(revision) +
                                    "\nS _KWZADC_NetworkAddress 0 127.0.0.1\n";
        SimulatedDevice device(profile);
        std::string address;
        EXPECT_EQ(Run(Kwpf::kAdcModeQuiet, address), 0) << c.version;
        EXPECT_EQ(Get("ROMVersion"), c.option) << c.version;
    }
}

TEST_F(AutoConfigTest, OlderLibraryWithoutExtendedTraysFallsBackToThePlainQueries) {
    KwAdcTest::RemoveAdcLibrary();
    ASSERT_TRUE(KwAdcTest::InstallAdcLibrary(true));
    SimulatedDevice device(kProfile);
    std::string address;
    EXPECT_EQ(Run(Kwpf::kAdcModeReport, address), 0);
    // Without medium codes the first tray's A4 is found by its dimensions.
    EXPECT_EQ(Get("PaperSize_Tray1"), "A4");
    const std::string log = KwAdcTest::CallLog();
    EXPECT_NE(log.find("KWZADC_GetNumberOfInputTrayInfo\n"), std::string::npos) << log;
    EXPECT_NE(log.find("KWZADC_GetInputTrayInfo 0"), std::string::npos);
    EXPECT_EQ(log.find("KWZADC_GetInputTrayInfoEx"), std::string::npos);
}

TEST_F(AutoConfigTest, MissingLibraryOrDescriptionKeyGivesOne) {
    SimulatedDevice device(kProfile);
    KwAdcTest::RemoveAdcLibrary();
    std::string address;
    EXPECT_EQ(Run(Kwpf::kAdcModeQuiet, address), 1);
    EXPECT_EQ(Run(Kwpf::kAdcModeReport, address), 1);
    EXPECT_EQ(Get("HardDisk"), "True");
    EXPECT_EQ(KwAdcTest::CallLog(), "");
    // The binding's failure values without a library.
    EXPECT_TRUE(Kwpf::SetAdcLibraryPath("C:\\nowhere\\kwzadc64.dll"));
    EXPECT_EQ(Kwpf::KwzadcOpenDevice("", ""), nullptr);
    uint16_t flag = 0;
    EXPECT_EQ(Kwpf::KwzadcGetValueBoolean(reinterpret_cast<void*>(1), "HardDisk", 0, &flag), 1);
    EXPECT_EQ(Kwpf::KwzadcCloseDevice(nullptr), 1);
    EXPECT_FALSE(Kwpf::SetAdcLibraryPath(nullptr));
    EXPECT_FALSE(Kwpf::SetAdcLibraryPath(std::string(300, 'a').c_str()));
}

TEST_F(AutoConfigTest, TheLibraryStaysWithItsDeviceUntilTheDeviceCloses) {
    SimulatedDevice device(kProfile);
    std::u16string folder = KwPlat::GetDriverFolder();
    const std::string library = std::string(folder.begin(), folder.end()) + "kwzadc64.dll";
    ASSERT_TRUE(Kwpf::SetAdcLibraryPath(library.c_str()));
    Kwpf::AdcHandle handle = Kwpf::KwzadcOpenDevice("r", "d");
    ASSERT_NE(handle, nullptr);
    // Another printer's library cannot take over while the device is open; the same can.
    EXPECT_FALSE(Kwpf::SetAdcLibraryPath("C:\\other\\kwzadc64.dll"));
    EXPECT_TRUE(Kwpf::SetAdcLibraryPath(library.c_str()));
    const uint16_t mode = 3;
    EXPECT_EQ(Kwpf::KwzadcSetAttribute(handle, "_KWZADC_Mode", &mode), 0);
    EXPECT_EQ(Kwpf::KwzadcSetAttribute(handle, "_KWZADC_CommunityName", "public"), 0);
    const char* address = "127.0.0.1";
    EXPECT_EQ(Kwpf::KwzadcSetAttribute(handle, "_KWZADC_EWSTryAddress", address), 0);
    EXPECT_EQ(Kwpf::KwzadcSelectDevice(handle, nullptr, "KWPORT:", "driver", "oid"), 0);
    int32_t memory = 0;
    EXPECT_EQ(Kwpf::KwzadcGetValueInteger(handle, "MemorySizeInMByte", 0, &memory), 0);
    EXPECT_EQ(memory, 1024);
    EXPECT_EQ(Kwpf::KwzadcCloseDevice(handle), 0);
    EXPECT_TRUE(Kwpf::SetAdcLibraryPath("C:\\other\\kwzadc64.dll"));
}

TEST_F(AutoConfigTest, LockedSettingShowsMessage116AndWritesNothing) {
    // The administrator locked the hard disk to "True"; the device has none.
    SimulatedDevice device(kProfile);
    HANDLE locked = InstallCustomizedPrinter(u"KW Locked", "*CustomizedDriver: True\n*Feature: HardDisk\n{\n    *CustomizeFlag: NotChange\n}\n");
    ASSERT_NE(locked, nullptr);
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(locked);
    ASSERT_NE(description, nullptr);
    Kwpf::CDeviceModelMgr manager;
    manager.SetPrinterHandle(locked);
    manager.SetDeviceDescription(description);
    manager.SetCoreHelperPS(NewPSHelper());
    ASSERT_EQ(manager.Init(Kwpf::kInitModeNormal), S_OK);
    manager.LoadSettings(locked, Kwpf::kStoreDevice, true, false);
    Kwpf::CMgrCurrentOptionSource source(&manager);
    Kwpf::CLayoutHandler layout;
    ASSERT_TRUE(layout.Init(description, &source));
    Kwpf::CDataMgr data;
    data.SetDeviceModelMgr(&manager);
    data.SetLayoutHandler(&layout);
    std::unique_ptr<Kwpf::CCstHandler> constraints(Kwpf::CCstHandler::Create(description, &manager));
    data.SetCstHandler(constraints.get());
    data.SetResourceHandler(resources_.get());
    ASSERT_EQ(data.SetOptionString("NetworkAddress", "127.0.0.1"), S_OK);
    std::string address;
    Kwpf::CADCInfomationControl control(nullptr, &data);
    EXPECT_EQ(control.Execute(Kwpf::kAdcModeQuiet, address), 1);
    std::string value;
    data.GetOptionString("HardDisk", value);
    EXPECT_EQ(value, "True");
    data.GetOptionString("ROMVersion", value);
    EXPECT_EQ(value, "ROM_Current");
    data.GetOptionString("PaperSize_Tray1", value);
    EXPECT_EQ(value, "");
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Device Configuration");
}

}  // namespace
