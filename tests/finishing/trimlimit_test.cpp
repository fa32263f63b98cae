// The trim-width conversion: half the booklet sheet's long edge less the amount, from the
// sheet's size while trimming is on and from the recorded long edge while it is off, and 0 for
// every setting or paper that cannot be read.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "finishing/trimlimit.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

// Settings as text and the "PaperDimension" of each paper as a table.
class SheetMgr : public Kwpf::CDeviceModelMgr {
public:
    std::map<std::string, std::string> settings;
    std::map<std::string, std::vector<std::string>> dimensions;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = settings.find(feature);
        if (found == settings.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        const auto found = settings.find(feature);
        if (found == settings.end()) return E_FAIL;
        value = std::stoi(found->second);
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        const auto found = dimensions.find(option);
        if (feature != "PaperSize" || attribute != "PaperDimension" || found == dimensions.end()) return E_FAIL;
        values = found->second;
        return S_OK;
    }
};

class TrimLimit : public ::testing::Test {
protected:
    void SetUp() override {
        sheet_.settings = {{"BookletTrim", "On"},
                           {"StandardPaperSize", "BookletOutputPaperSize"},
                           {"BookletOutputPaperSize", "A4"},
                           {"PaperSize", "B5"},
                           {"TrimWidthLongEdgeSize", "3640"}};
        sheet_.dimensions = {{"A4", {"210000", "297000"}},
                             {"B5", {"182000", "257000"}},
                             {"LongWide", {"431849", "279400"}},
                             {"Tiny", {"40", "49"}}};
        dm_.SetDeviceModelMgr(&sheet_);
    }

    SheetMgr sheet_;
    Kwpf::CDataMgr dm_;
};

TEST_F(TrimLimit, HalfTheLongEdgeLessTheAmount) {
    struct Case {
        const char* trim;
        const char* paper;
        int amount;
        int expected;
    };
    const Case cases[] = {
        {"On", "A4", 100, 1385},              // 297000 -> 2970, half 1485
        {"On", "A4", 1400, 85},               // the mirror image: shown 1400 stores 85
        {"On", "A4", 0, 1485},
        {"On", "A4", 2000, -515},             // an amount beyond half stays a plain difference
        {"On", "LongWide", 0, 2159},          // the wider number counts; 431849 rounds to 4318
        {"On", "Tiny", 5, -5},                // 49 rounds to 0 tenths
        {"On", "SameAsPaperSize", 0, 1285},   // the current paper: B5, 2570
        {"Anything", "A4", 0, 1485},          // any text but "Off" measures the sheet
        {"Off", "A4", 100, 1720},             // the recorded long edge, 3640
        {"Off", "SameAsPaperSize", 20, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trim) + " " + c.paper + " " + std::to_string(c.amount));
        sheet_.settings["BookletTrim"] = c.trim;
        sheet_.settings["BookletOutputPaperSize"] = c.paper;
        EXPECT_EQ(Kwpf::GetTrimWidthLimit(c.amount, &dm_), c.expected);
    }
}

// Trimming off before the trimmer dialog ever recorded a long edge (the folding dialog's trim
// width on a new printer): the sheet's own long edge is the base, so that the width shown agrees
// with the amount the dialog's text names (half of A4's 297 mm less 10 mm is 138.5 mm).
TEST_F(TrimLimit, NoRecordedLongEdgeMeasuresTheSheet) {
    sheet_.settings["BookletTrim"] = "Off";
    // A string made first: assigned from the one-character literal, GCC 12's optimiser warns
    // wrongly (-Wrestrict).
    sheet_.settings["TrimWidthLongEdgeSize"] = std::string("0");
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, &dm_), 1385);
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(1385, &dm_), 100);
    sheet_.settings["TrimWidthLongEdgeSize"] = "3640";
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, &dm_), 1720);
}

TEST_F(TrimLimit, ConvertsBackAndForthAroundHalfTheLongEdge) {
    for (int amount : {0, 1, 85, 300, 1485}) {
        EXPECT_EQ(Kwpf::GetTrimWidthLimit(Kwpf::GetTrimWidthLimit(amount, &dm_), &dm_), amount);
    }
}

TEST_F(TrimLimit, UnreadableSettingsOrPaperGiveZero) {
    struct Case {
        const char* name;
        const char* removed;  // a setting taken away
        const char* paper;    // the sheet paper's keyword
    };
    const Case cases[] = {
        {"no BookletTrim", "BookletTrim", "A4"},
        {"no StandardPaperSize", "StandardPaperSize", "A4"},
        {"no named setting", "BookletOutputPaperSize", "A4"},
        {"paper without a size", "", "Unknown"},
        {"SameAsPaperSize without a PaperSize", "PaperSize", "SameAsPaperSize"},
    };
    for (const char* trim : {"On", "Off"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(trim) + ": " + c.name);
            SetUp();
            sheet_.settings["BookletTrim"] = trim;
            sheet_.settings["BookletOutputPaperSize"] = c.paper;
            sheet_.settings.erase(c.removed);
            EXPECT_EQ(Kwpf::GetTrimWidthLimit(250, &dm_), 0);
        }
    }
}

TEST_F(TrimLimit, UnreadableRecordedLongEdgeGivesZeroOnlyWhileTrimmingIsOff) {
    sheet_.settings.erase("TrimWidthLongEdgeSize");
    sheet_.settings["BookletTrim"] = "Off";
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, &dm_), 0);
    sheet_.settings["BookletTrim"] = "On";
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, &dm_), 1385);
}

TEST_F(TrimLimit, NoManagerGivesZero) {
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, nullptr), 0);
    Kwpf::CDataMgr unbound;
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(100, &unbound), 0);
}

TEST_F(TrimLimit, ExtremeAmountsDoNotWrapAround) {
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(INT_MIN, &dm_), INT_MAX);
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(INT_MAX, &dm_), 1485 - INT_MAX);
    sheet_.settings["BookletTrim"] = "Off";
    sheet_.settings["TrimWidthLongEdgeSize"] = std::to_string(INT_MIN);
    EXPECT_EQ(Kwpf::GetTrimWidthLimit(INT_MAX, &dm_), INT_MIN);
}

}  // namespace
