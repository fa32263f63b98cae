// The settings the rendering functions read at the injection points are read once while nothing
// that decides them changes, and again after a change: the job's PostScript is the same as when
// every point asks the manager anew.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/settingreads.h"
#include "main/dxdinvocation.h"
#include "main/psinjection.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using KwRenderTest::RecordingSystem;
using KwRenderTest::TableManager;

// Counts the reads that reach it; its changes are the manager's own count (setters, Init).
class CountingManager : public Kwpf::CDeviceModelMgrPS {
public:
    CountingManager() : Kwpf::CDeviceModelMgrPS(nullptr, nullptr, nullptr, nullptr) {}
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        ++reads;
        if (feature != "Known") return E_FAIL;
        option = value;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& number) override {
        ++reads;
        number = std::atoi(value.c_str());
        return feature == "Known" ? S_OK : E_FAIL;
    }
    std::string value = "7";
    int reads = 0;
};

struct BetweenReads {
    const char* name;
    std::function<void(CountingManager&, DEVMODEW&, Kwpf::CSettingReads&)> change;
    bool readAgain;
};

TEST(SettingReadsTest, ASecondReadReachesTheManagerOnlyAfterAChange) {
    const BetweenReads cases[] = {
        {"nothing", [](CountingManager&, DEVMODEW&, Kwpf::CSettingReads&) {}, false},
        {"next injection point, same DEVMODE",
         [](CountingManager&, DEVMODEW&, Kwpf::CSettingReads& reads) { reads.Arm(); }, false},
        {"a setter of the manager",
         [](CountingManager& m, DEVMODEW&, Kwpf::CSettingReads&) {
             DWORD result = 0;
             m.value = '8';
             m.SetOption("Known", "8", &result);
         },
         true},
        {"the manager initialised again",
         [](CountingManager& m, DEVMODEW&, Kwpf::CSettingReads&) {
             m.value = '8';
             m.Init(Kwpf::kInitModeNormal);
         },
         true},
        {"the DEVMODE changed, seen at the next injection point",
         [](CountingManager& m, DEVMODEW& dm, Kwpf::CSettingReads& reads) {
             m.value = '8';
             dm.dmDefaultSource = 260;
             reads.Arm();
         },
         true},
        {"the private part behind the public one changed",
         [](CountingManager& m, DEVMODEW& dm, Kwpf::CSettingReads& reads) {
             m.value = '8';
             reinterpret_cast<BYTE*>(&dm)[dm.dmSize + 3] ^= 1;
             reads.Arm();
         },
         true},
    };
    for (const BetweenReads& c : cases) {
        SCOPED_TRACE(c.name);
        CountingManager manager;
        // A public part with a private part of 16 bytes behind it.
        struct {
            DEVMODEW dm;
            BYTE extra[16];
        } devmode{};
        devmode.dm.dmSize = sizeof(DEVMODEW);
        devmode.dm.dmDriverExtra = sizeof(devmode.extra);
        Kwpf::CSettingReads reads;
        reads.Bind(&manager, &devmode.dm);
        std::string text;
        int number = 0;
        ASSERT_TRUE(reads.Text("Known", text));
        ASSERT_TRUE(reads.Int("Known", number));
        EXPECT_FALSE(reads.Text("Unknown", text));  // a failed read is kept as failed
        EXPECT_EQ(text, "7");
        EXPECT_EQ(number, 7);
        const unsigned generation = reads.Generation();
        c.change(manager, devmode.dm, reads);
        const int before = manager.reads;
        ASSERT_TRUE(reads.Text("Known", text));
        ASSERT_TRUE(reads.Int("Known", number));
        EXPECT_FALSE(reads.Text("Unknown", text));
        EXPECT_EQ(manager.reads - before, c.readAgain ? 3 : 0);
        EXPECT_EQ(text, c.readAgain ? "8" : "7");
        EXPECT_EQ(number, c.readAgain ? 8 : 7);
        EXPECT_EQ(reads.Generation() != generation, c.readAgain);
    }
}

// A manager that counts a change before every read: nothing read is ever kept.
class ForgetfulManager : public TableManager {
public:
    DWORD GetChangeCount() const override { return ++changes_; }

private:
    mutable DWORD changes_ = 0;
};

struct JobCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
};

// The plug-in's three functions that write at the pages' points, over a fake core and a manager
// holding these settings, with the document's setup points sent.
template <typename Manager>
struct PageWriters {
    explicit PageWriters(const std::vector<std::pair<std::string, std::string>>& settings) {
        manager.values = {{"%PagePerSheet", "1"}, {"InputSlot", "Tray1"}, {"%OutputFormat", "Binary"},
                          {"JobType", "NormalPrint"}};
        for (const auto& [feature, option] : settings) manager.values[feature] = option;
        system.manager = &manager;
    }
    void Start() {
        for (Kwpf::RenderingFunction* f : functions) EXPECT_EQ(f->Initialize(&system), S_OK);
        for (DWORD point : {PSINJECT_BEGINPROLOG, PSINJECT_ENDPROLOG, PSINJECT_BEGINSETUP, PSINJECT_ENDSETUP}) {
            Inject(point);
        }
    }
    void Inject(DWORD point) {
        for (Kwpf::RenderingFunction* f : functions) EXPECT_EQ(f->OnInject(point), S_OK);
        // Appended piece by piece: GCC 12's optimiser takes the insert at the front of "|" + ...
        // for an overlapping copy (-Wrestrict, a false positive).
        if (markPoints) {
            system.stream += '|';
            system.stream += std::to_string(point);
            system.stream += '|';
        }
    }
    Manager manager;
    RecordingSystem system;
    bool markPoints = false;  // the stream notes each point after its texts
    Kwpf::CFinalPageReplacer replacer;
    Kwpf::RFPSProcServer server;
    Kwpf::DXDInvocation invocation;
    Kwpf::RenderingFunction* const functions[3] = {&replacer, &invocation, &server};
};

// The points of a document's setup and of three pages; the second page comes on another paper
// from another slot, as a page whose DEVMODE was changed.
template <typename Manager>
std::string PrintJob(const JobCase& c, size_t* managerReads = nullptr) {
    PageWriters<Manager> job(c.settings);
    job.system.devmode.dmCopies = 3;
    job.markPoints = true;
    job.Start();
    for (int page = 1; page <= 3; ++page) {
        if (page == 2) {
            job.system.devmode.dmPaperSize = 11;
            job.system.devmode.dmDefaultSource = 260;
            job.manager.values["InputSlot"] = "Tray2";
        }
        for (DWORD point : {PSINJECT_BEGINPAGESETUP, PSINJECT_ENDPAGESETUP, PSINJECT_SHOWPAGE}) job.Inject(point);
    }
    job.system.stream += "copies=" + std::to_string(job.system.devmode.dmCopies);
    if (managerReads) *managerReads = job.server.SettingReads().ManagerReads();
    return job.system.stream;
}

TEST(SettingReadsTest, AJobPrintsTheSameAsWhenEveryPointAsksAgain) {
    const JobCase cases[] = {
        {"one page a sheet", {}},
        {"two up, portrait", {{"%PagePerSheet", "2"}}},
        {"six up, portability", {{"%PagePerSheet", "6"}, {"%OutputFormat", "Portability"}}},
        {"turned images", {{"ImageRotation", "All"}, {"MirroringImage", "True"}, {"Orientation", "Portrait"}}},
        {"print position", {{"PrintPosition", "Adjust"}, {"UpDownShift", "-12"}, {"LeftRightShift", "30"}}},
        {"fax", {{"JobType", "Fax"}}},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        size_t kept = 0;
        size_t asked = 0;
        const std::string keeping = PrintJob<TableManager>(c, &kept);
        EXPECT_EQ(keeping, PrintJob<ForgetfulManager>(c, &asked));
        // The pages ask for the same few settings: kept, they reach the manager less often.
        EXPECT_LT(kept, asked);
    }
}

// A job of three pages whose settings change before page 2; what page 2 prints.
struct MidJobCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::function<void(KwRenderTest::TableManager&, DEVMODEW&)> change;
    // Text page 2 prints after the change and would not print without it.
    const char* pageTwoText;
};

template <typename Manager>
std::string PageTwoOfChangedJob(const MidJobCase& c, bool changed) {
    PageWriters<Manager> job(c.settings);
    job.Start();
    std::string pageTwo;
    for (int page = 1; page <= 3; ++page) {
        if (page == 2 && changed) c.change(job.manager, job.system.devmode);
        const size_t start = job.system.stream.size();
        for (DWORD point : {PSINJECT_BEGINPAGESETUP, PSINJECT_ENDPAGESETUP, PSINJECT_SHOWPAGE}) job.Inject(point);
        if (page == 2) pageTwo = job.system.stream.substr(start);
    }
    return pageTwo;
}

TEST(SettingReadsTest, APageAfterASettingChangedMidJobPrintsTheNewSetting) {
    const MidJobCase cases[] = {
        {"one page a sheet, landscape from page 2",
         {},
         [](KwRenderTest::TableManager&, DEVMODEW& dm) { dm.dmOrientation = DMORIENT_LANDSCAPE; },
         "OEMPluginPaperOrientation 1"},
        {"print position shifted again on page 2",
         {{"PrintPosition", "Adjust"}, {"UpDownShift", "-12"}, {"LeftRightShift", "30"}},
         [](KwRenderTest::TableManager& m, DEVMODEW&) { m.values["UpDownShift"] = "25"; },
         "/TBShiftFront 25 def"},
        {"two up, page 2 from another slot starts a sheet",
         {{"%PagePerSheet", "2"}},
         [](KwRenderTest::TableManager& m, DEVMODEW& dm) {
             dm.dmDefaultSource = 260;
             m.values["InputSlot"] = "Tray2";
         },
         "/finalpage where"},
        {"two up, page 2 on another paper starts a sheet",
         {{"%PagePerSheet", "2"}},
         [](KwRenderTest::TableManager&, DEVMODEW& dm) { dm.dmPaperSize = 11; },
         "OEMPluginPaperOrientation 1"},
    };
    for (const MidJobCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string changed = PageTwoOfChangedJob<TableManager>(c, true);
        EXPECT_NE(changed.find(c.pageTwoText), std::string::npos) << changed;
        EXPECT_EQ(PageTwoOfChangedJob<TableManager>(c, false).find(c.pageTwoText), std::string::npos);
        // The same as when every point asks the manager anew.
        EXPECT_EQ(changed, PageTwoOfChangedJob<ForgetfulManager>(c, true));
    }
}

}  // namespace
