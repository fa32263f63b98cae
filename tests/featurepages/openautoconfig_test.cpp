// The first page of a sheet asks the printer what it has installed before anything is shown, when
// the device's bidirectional feature is on: against the simulated network device, the settings
// the printer reports are there at once; with the feature off, or in a protected browser
// process, the printer is not asked.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <memory>
#include <string>

#include "adcdevice.h"
#include "controlfixture.h"
#include "dialogs/dspcreator.h"
#include "model/devicemodelmgr.h"
#include "sampleprinter.h"

namespace {

// A printer without a hard disk (the settings of the fixture's printer have one).
const char kProfile[] = R"(community public
S _KWZADC_NetworkAddress 0 127.0.0.1
B HardDisk 0 0
I MemorySizeInMByte 0 1024
)";

// The feature set is settable here (the sample's is fixed by the device and reads nothing in this
// fixture).
class OpenAutoConfigTest : public KwCtlTest::UnderCodePageOverlay<KwCtlTest::ControlFixture> {
protected:
    void SetUp() override {
        UnderCodePageOverlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(KwAdcTest::InstallAdcLibrary());
        KwAdcTest::ClearCallLog();
    }
    void TearDown() override {
        KwAdcTest::ClearCallLog();
        KwAdcTest::RemoveAdcLibrary();
        ControlFixture::TearDown();
    }

    // Runs the open-time work of a printing-preferences page (as its first page does) with these
    // settings of the session in force.
    void OpenWith(const std::string& bidi, const std::string& protectedProcess) {
        std::unique_ptr<Kwpf::CDspDlg> page(
            Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, 1, "DLG_D038_BiDirectionalSetup"));
        ASSERT_NE(page, nullptr);
        // The maker's own feature set names its bidirectional feature "GetTrayInfomation".
        ASSERT_EQ(data_.SetOptionString("pfsst_FeatureSet", "KW"), S_OK);
        ASSERT_EQ(data_.SetOptionString("GetTrayInfomation", bidi), S_OK);
        ASSERT_EQ(data_.SetOptionString("IsIEProtectedProcess", protectedProcess), S_OK);
        // The device's address, as an earlier configuration kept it.
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", "127.0.0.1"), S_OK);
        page->InitializeOnOpen(true, nullptr);
    }

    void ExpectOpen(const char* bidi, const char* protectedProcess, bool asked) {
        KwAdcTest::SimulatedDevice device(kProfile);
        ASSERT_TRUE(device.started());
        KwAdcTest::ClearCallLog();
        data_.LoadSettings(printer_, Kwpf::kStorePreferences, false, true);
        ASSERT_EQ(Setting("HardDisk"), "True");
        OpenWith(bidi, protectedProcess);
        const std::string calls = KwAdcTest::CallLog();
        EXPECT_EQ(calls.find("KWZADC_OpenDevice") != std::string::npos, asked) << calls;
        EXPECT_EQ(Setting("HardDisk"), asked ? "False" : "True") << "the printer's report is in the settings";
        // A second page of the same sheet does none of the work again.
        KwAdcTest::ClearCallLog();
        OpenWith(bidi, protectedProcess);
        EXPECT_EQ(KwAdcTest::CallLog().find("KWZADC_OpenDevice"), std::string::npos);
    }
};

// Each case in a sheet of its own: the work is done once per sheet.
TEST_F(OpenAutoConfigTest, ThePrinterIsAskedOnceWhenItsBidirectionalFeatureIsOn) {
    ExpectOpen("On", "False", true);
}

TEST_F(OpenAutoConfigTest, ThePrinterIsNotAskedWithTheFeatureOff) { ExpectOpen("Off", "False", false); }

TEST_F(OpenAutoConfigTest, ThePrinterIsNotAskedInAProtectedBrowserProcess) { ExpectOpen("On", "True", false); }

TEST_F(OpenAutoConfigTest, APrinterThatDoesNotAnswerOpensTheSheetAsStored) {
    KwAdcTest::SimulatedDevice device(kProfile, "refused");
    ASSERT_TRUE(device.started());
    data_.LoadSettings(printer_, Kwpf::kStorePreferences, false, true);
    ASSERT_EQ(Setting("HardDisk"), "True");
    KwPlat::ClearMessageBoxes();
    OpenWith("On", "False");
    EXPECT_NE(KwAdcTest::CallLog().find("KWZADC_OpenDevice"), std::string::npos);
    EXPECT_EQ(Setting("HardDisk"), "True");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "a quiet run shows nothing";
}

}  // namespace
