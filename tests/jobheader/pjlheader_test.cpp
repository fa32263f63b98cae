// The whole job header of the sample printers (PostScript over the PPD, PCL and ZRN over the
// GPD) with the description's default settings and with a rich set of settings, compared line
// by line with reviewed files in expected/. KWPF_UPDATE_EXPECTED=1 rewrites the files instead
// (review the result before keeping it). A difference is reported as the lines that only the
// expected file has ("-") and those that only the header has ("+").
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "base/strutil.h"
#include "coreprinters.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"

namespace {

using namespace Kwpf;

// A manager over the sample description; options the test sets take the place of the current
// ones (also for features the description does not have).
class HeaderMgr : public CDeviceModelMgr {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionString(feature, option);
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionW(feature, option);
        }
        option = Utf8ToWString(found->second);
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionInt(feature, value);
        }
        value = std::atoi(found->second.c_str());
        return S_OK;
    }
    std::map<std::string, std::string> options;
};

// The header as a file shows it: the universal exit as "<ESC>", one header line per file line.
std::string Readable(const std::string& header, const std::string& lineEnd) {
    std::string out;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(lineEnd, start);
        const bool last = end == std::string::npos;
        std::string line = header.substr(start, last ? std::string::npos : end - start);
        std::string shown;
        for (char c : line) {
            if (c == '\x1B') {
                shown += "<ESC>";
            } else if (c == '\r') {
                shown += "<CR>";
            } else if (c == '\n') {
                shown += "<LF>";
            } else {
                shown += c;
            }
        }
        out += shown + (last ? "<no line end>\n" : "\n");
        start = last ? header.size() : end + lineEnd.size();
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines only one side has, in order, from a longest common subsequence of the two.
std::string LineDiff(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> a = Lines(expected);
    const std::vector<std::string> b = Lines(actual);
    std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::string out;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < b.size() && (i == a.size() || common[i][j + 1] >= common[i + 1][j])) {
            out += "+ " + b[j++] + "\n";
        } else {
            out += "- " + a[i++] + "\n";
        }
    }
    return out;
}

std::filesystem::path ExpectedPath(const std::string& name) {
    // The test data folder, not __FILE__: a compiler cache may make source paths relative.
    return std::filesystem::path(KWPF_TEST_DATA_DIR) / "jobheader" / "expected" / name;
}

void CompareWithExpected(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = ExpectedPath(name);
    const char* update = std::getenv("KWPF_UPDATE_EXPECTED");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        std::cout << "rewrote " << path << "\n";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; KWPF_UPDATE_EXPECTED=1 writes it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), actual) << name << " differs (- expected only, + header only):\n"
                                      << LineDiff(expected.str(), actual)
                                      << "KWPF_UPDATE_EXPECTED=1 rewrites the file; review it before keeping it.";
}

// The manager here has no private DEVMODE part, so the settings kept there have no value of
// their own: they read as the defaults a new DEVMODE holds.
const std::map<std::string, std::string> kDevmodeDefaults = {
    {"StapleInMenu", "Off"}, {"1Staple", "P_TL_L_TL"}, {"2Staple", "P_L_L_T"}, {"FoldingType", "Off"},
    {"ImageOrder", "Regular_Horz"}, {"PageLayout", "None"}, {"TonerSave", "Off"},
    // Kept in the printer's data, which the manager has none of: a new printer's finisher.
    {"Finisher", "AFinisher"},
};

// The rich settings: every item of the header has something to write.
const std::map<std::string, std::string> kRichSettings = {
    // Image quality and colour.
    {"OutputColor", "Auto"}, {"TonerSave", "Light"}, {"ImageEnhancement", "On"}, {"AdjustColorBalance", "On"},
    {"HighDensity_Cyan", "1"}, {"LowDensity_Black", "-2"}, {"BitmapSmoothing", "On"}, {"Trapping", "On"},
    {"MTFCorrection", "Off"}, {"TextSmoothing", "On"}, {"LineSmoothing", "Off"}, {"SkipBlankPages", "On"},
    {"BarcodeMode", "Off"}, {"PrintAsGray", "Off"}, {"GrayGuaranteed", "TextOnly"},
    {"TransparentProcessing", "Automatic"},
    // Screening, colour processing and raster mode.
    {"pfsst_ImagerType", "CorinV2"}, {"ImageAdjustmentMode", "Recommended"}, {"GraphicsMode", "General"},
    {"ImageQuality", "Standard"}, {"ImageType", "Presentation"}, {"Screen", "Auto"}, {"GuaranteePrint", "Off"},
    {"HalftonePrint", "On"}, {"LeafwisePrint", "Off"}, {"GradationCorrection", "On"}, {"Sharpness", "High"},
    {"LineWeightAdjustment", "1"},
    // Output, copies and layout.
    {"PJLOutputBin", "SIDETRAY"}, {"PageOrder", "BackToFront"}, {"Copies", "3"}, {"PJLCollate", "On"},
    {"DeviceCollate", "True"}, {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"},
    {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern2"}, {"OutputOption", "Auto"},
    {"PunchHoleInMenu", "CoilPunch"}, {"PaperType", "Plain"}, {"InterposerPaperType", "TabStock"},
    {"DeviceSidePreview", "Device"}, {"PageLayout", "Booklet"}, {"NupOrientation", "Landscape"},
    {"Orientation", "Landscape"}, {"BindEdge", "LeftTop"}, {"Divide", "AutoSubsets"},
    // Names of the job.
    {"NumberInSequence", "2"}, {"pfsst_FeatureSet", "KW"},
};

class PjlHeaderTest : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        const char* zone = std::getenv("TZ");
        hadZone_ = zone != nullptr;
        savedZone_ = zone ? zone : "";
        setenv("TZ", "UTC", 1);
        tzset();
        SYSTEMTIME clock{};
        clock.wYear = 2014;
        clock.wMonth = 3;
        clock.wDay = 7;
        clock.wDayOfWeek = 5;
        clock.wHour = 9;
        clock.wMinute = 5;
        clock.wSecond = 3;
        KwPlat::SetClock(&clock);
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(kPSPrinter));
        ASSERT_TRUE(KwTest::InstallSamplePCLPrinter(kPCLPrinter));
        info_ = std::make_unique<CJobInfo>();
        ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, u"Quarterly report.doc"));
        ASSERT_TRUE(info_->SetStringW(JI_HOST_NAME, u"KWHOST"));
        ASSERT_TRUE(info_->SetStringW(JI_USER_NAME, u"jdoe"));
    }
    void TearDown() override {
        KwPlat::SetClock(nullptr);
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        ManagerFixture::TearDown();
    }

    // The header of the PostScript printer, or of the PCL printer under the given kind.
    std::string Header(DWORD kind, const std::map<std::string, std::string>& settings) {
        HeaderMgr manager;
        HRESULT hr = E_FAIL;
        if (kind == PDL_KIND_PS) {
            hr = InitWith(manager, Open(kPSPrinter), nullptr, NewPSHelper(), nullptr);
        } else {
            hr = InitWith(manager, Open(kPCLPrinter), nullptr, nullptr, NewUniHelper());
            manager.options["PDLKind"] = kind == PDL_KIND_PCL ? "PCL" : "ZRN";
        }
        EXPECT_EQ(hr, S_OK);
        manager.options.insert(kDevmodeDefaults.begin(), kDevmodeDefaults.end());
        for (const auto& [feature, option] : KeptDefaults(manager)) manager.options.insert({feature, option});
        for (const auto& setting : settings) {
            manager.options[setting.first] = setting.second;
        }
        CPJLMaker maker(&manager, info_.get());
        EXPECT_EQ(maker.GetPdlKind(), kind);
        std::string header;
        EXPECT_TRUE(maker.MakeHeader(header));
        // Every line ends with the kind's line end and nothing else.
        const std::string lineEnd = kind == PDL_KIND_PS ? "\r\n" : "\n";
        EXPECT_GE(header.size(), lineEnd.size());
        EXPECT_EQ(header.substr(header.size() - lineEnd.size()), lineEnd);
        return Readable(header, lineEnd);
    }

    static constexpr const char16_t* kPSPrinter = u"KW Header PS";
    static constexpr const char16_t* kPCLPrinter = u"KW Header PCL";
    std::unique_ptr<CJobInfo> info_;
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(PjlHeaderTest, PostScriptWithDefaultSettings) {
    CompareWithExpected("pjlheader_ps_default.txt", Header(PDL_KIND_PS, {}));
}

TEST_F(PjlHeaderTest, PclWithDefaultSettings) {
    CompareWithExpected("pjlheader_pcl_default.txt", Header(PDL_KIND_PCL, {}));
}

TEST_F(PjlHeaderTest, PostScriptWithRichSettings) {
    ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, "SecurePrint"));
    CompareWithExpected("pjlheader_ps_rich.txt", Header(PDL_KIND_PS, kRichSettings));
}

TEST_F(PjlHeaderTest, PclWithRichSettings) {
    ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, "SecurePrint"));
    CompareWithExpected("pjlheader_pcl_rich.txt", Header(PDL_KIND_PCL, kRichSettings));
}

TEST_F(PjlHeaderTest, ZrnWithRichSettings) {
    ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, "SecurePrint"));
    std::map<std::string, std::string> settings = kRichSettings;
    settings["PrintAsGray"] = "On";
    settings["LeafwisePrint"] = "On";
    settings["BarcodeMode"] = "On";
    CompareWithExpected("pjlheader_zrn_rich.txt", Header(PDL_KIND_ZRN, settings));
}

// Names from outside carrying a Universal Exit Language sequence and PJL commands of their own
// stay inside the value they are written to in every kind of header.
TEST_F(PjlHeaderTest, OutsideTextCannotStartALineOrLeavePjl) {
    const std::u16string hostile = u"a\x1B%-12345X@PJL INJECTED=1\r\n@PJL INJECTED=2\x07\x7F\tz";
    ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, "SecurePrint"));
    for (const DWORD kind : {PDL_KIND_PS, PDL_KIND_PCL, PDL_KIND_ZRN}) {
        ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, u"Quarterly report.doc"));
        ASSERT_TRUE(info_->SetStringW(JI_HOST_NAME, u"KWHOST"));
        ASSERT_TRUE(info_->SetStringW(JI_USER_NAME, u"jdoe"));
        const size_t plainLines = Lines(Header(kind, kRichSettings)).size();
        for (const DWORD member : {JI_DOCUMENT_NAME, JI_HOST_NAME, JI_USER_NAME}) {
            ASSERT_TRUE(info_->SetStringW(member, hostile));
        }
        const std::string shown = Header(kind, kRichSettings);
        const std::vector<std::string> lines = Lines(shown);
        EXPECT_LE(lines.size(), plainLines) << kind;
        EXPECT_NE(shown.find("INJECTED=1@PJL INJECTED=2"), std::string::npos) << shown;
        size_t escapes = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].rfind("@PJL INJECTED", 0), 0u) << shown;
            for (size_t at = lines[i].find("<ESC>"); at != std::string::npos; at = lines[i].find("<ESC>", at + 1)) {
                ++escapes;
                EXPECT_EQ(i, 0u) << shown;
            }
            EXPECT_EQ(lines[i].find("<CR>"), std::string::npos) << shown;
            EXPECT_EQ(lines[i].find("<LF>"), std::string::npos) << shown;
            for (char c : lines[i]) {
                EXPECT_FALSE(IsPjlControlUnit(static_cast<unsigned char>(c))) << static_cast<int>(c) << " in\n" << shown;
            }
        }
        EXPECT_EQ(escapes, 1u) << shown;
    }
}

TEST(PjlHeaderDiff, ReportsTheLinesOfEachSide) {
    EXPECT_EQ(LineDiff("a\nb\nc\n", "a\nc\nd\n"), "- b\n+ d\n");
    EXPECT_EQ(LineDiff("a\n", "a\n"), "");
    EXPECT_EQ(Readable("\x1B%-12345X@PJL A\r\n@PJL B\r\n", "\r\n"), "<ESC>%-12345X@PJL A\n@PJL B\n");
    EXPECT_EQ(Readable("@PJL A\nB", "\n"), "@PJL A\nB<no line end>\n");
}

}  // namespace
