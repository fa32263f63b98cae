// The Paper/Output tab's printer-side steps: the load button dimmed while the printer has no
// saved settings, the status program started for the printer, and what a protected browser
// process turns off (bidirectional information and the "Previous" saved setting).
#include <gtest/gtest.h>
#include <kwplat/printdc.h>
#include <kwplat/user.h>

#include <algorithm>
#include <string>
#include <vector>

#include "favorites/favoritestore.h"
#include "model/cstresult.h"
#include "papertab/finishingsummary.h"
#include "papertab/papertab.h"
#include "controls/trayinfo.h"
#include "paperoutfixture.h"
#include "settings/userregistry.h"

namespace KwPaperOut {
namespace {

class PaperOutTab : public PaperOutputTest {
protected:
    void SetUp() override {
        PaperOutputTest::SetUp();
        KwPlat::ClearShellExecuted();
    }
    void TearDown() override {
        KwPlat::ClearShellExecuted();
        PaperOutputTest::TearDown();
    }
};

TEST_F(PaperOutTab, LoadButtonIsDimmedWhileThePrinterHasNoSavedSetting) {
    Kwpf::CCstHandler_OpenLoadSetting handler(cst_.get(), &data_);
    HANDLE printer = data_.GetPrinterHandle();
    ASSERT_NE(printer, nullptr);
    auto deleteAll = [printer] {
        Kwpf::CFavoriteRegInfo saved(printer);
        while (saved.GetCount() > 0 && saved.Delete(saved.GetName(0))) {
        }
        return saved.GetCount();
    };
    ASSERT_EQ(deleteAll(), 0u);
    EXPECT_EQ(handler.GetFeatureState("PaperOutLoadSetting"), Kwpf::CAK_DIMOUT);

    Kwpf::CUICmd_Favorite store(&data_);
    ASSERT_TRUE(store.SetOrderLast(u"Office"));
    ASSERT_TRUE(store.WriteSetting(u"Office", "OutputColor", u"Gray"));
    EXPECT_NE(handler.GetFeatureState("PaperOutLoadSetting"), Kwpf::CAK_DIMOUT);

    // Deleting the last one dims the button at the next refresh.
    ASSERT_EQ(deleteAll(), 0u);
    EXPECT_EQ(handler.GetFeatureState("PaperOutLoadSetting"), Kwpf::CAK_DIMOUT);
}

TEST_F(PaperOutTab, TheStatusProgramStartsForThePrinterWithoutTheUpdateSwitch) {
    Kwpf::CBidiADCInitializer initializer(&data_);
    initializer.LaunchStatusProgram();
    const auto calls = KwPlat::GetShellExecuted();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].file.find(u"kwstatus.exe"), std::u16string::npos);
    // One quoted argument, the printer's name; the update switch is the status button's only.
    const std::u16string& parameters = calls[0].parameters;
    ASSERT_GE(parameters.size(), 2u);
    EXPECT_EQ(parameters.front(), u'"');
    EXPECT_EQ(parameters.back(), u'"');
    EXPECT_EQ(parameters.find(u" -u"), std::u16string::npos);
}

TEST_F(PaperOutTab, BidirectionalInformationFollowsTheFeatureSetAndTheProcess) {
    struct Case {
        const char* featureSet;
        const char* protectedProcess;
        const char* trayInfo;  // the switch of the KW and OLT feature sets
        const char* bidi;      // the switch of the RV feature set
        bool usable;
    } cases[] = {
        {"KW", "False", "On", "Off", true},
        {"KW", "True", "On", "Off", false},  // a protected browser process
        {"KW", "False", "Off", "On", false},
        {"OLT", "False", "On", "Off", true},
        {"RV", "False", "On", "Off", false},
        {"RV", "False", "Off", "On", true},
        {"RV", "True", "Off", "On", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.featureSet) + " " + c.protectedProcess + " " + c.trayInfo + " " + c.bidi);
        Set("pfsst_FeatureSet", c.featureSet);
        Set("IsIEProtectedProcess", c.protectedProcess);
        Set("GetTrayInfomation", c.trayInfo);
        Set("BiDirectionalCommunication", c.bidi);
        EXPECT_EQ(Kwpf::IsBidiInfoUsable(&data_), c.usable);
    }
}

TEST_F(PaperOutTab, AProtectedProcessLeavesThePreviousSavedSettingAlone) {
    Kwpf::CUICmd_Favorite favorites(&data_);
    const auto& saved = favorites.GetSharedState();
    if (std::find(saved.begin(), saved.end(), "OutputColor") == saved.end()) GTEST_SKIP() << "not a saved setting";
    const std::u16string previous = favorites.GetPreviousName();
    auto stored = [&] {
        std::u16string value;
        bool usedDefault = false;
        favorites.ReadSetting(previous, "OutputColor", value, usedDefault);
        return usedDefault ? std::u16string(u"(default)") : value;
    };
    Set("PDLKind", "PCL");
    Set("IsIEProtectedProcess", "False");
    Set("OutputColor", "Gray");
    Kwpf::SaveAsPreviousSettings(&data_);
    ASSERT_EQ(stored(), u"Gray");
    Set("IsIEProtectedProcess", "True");
    Set("OutputColor", "Color");
    Kwpf::SaveAsPreviousSettings(&data_);
    EXPECT_EQ(stored(), u"Gray");
}

}  // namespace
}  // namespace KwPaperOut
