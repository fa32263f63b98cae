// The installable-options and bidirectional set-up dialogs of the printer sheet, played by the
// scripted user: the option list's texts, stepping an option by a double click (with and without
// permission, refused by a rule), the scroll bar, Defaults, the settings-to-change list, and the
// bidirectional "On" against the simulated network device.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>
#include <string>

#include "adcdevice.h"
#include "configtab/optionsdlg.h"
#include "controlfixture.h"
#include "controls/dspinfo.h"
#include "sampleprinter.h"

namespace {

// These names go to RunDialog, and the numbers below are control ids looked up with GetDlgItem
// inside the dialog, so both have to match the dialog descriptions.
const std::string kOptions = "DLG_D032_InstallableOptions";
const std::string kBidi = "DLG_D038_BiDirectionalSetup";
constexpr int kProduct = 4502, kList = 4503, kSettings = 4506, kDefaults = 4507;
constexpr int kBidiOff = 30095, kBidiOn = 30096, kGetInfo = 4511, kResult = 4513;

// Each test starts with a stored network address, so "forgotten" can be told from "kept": an empty
// setting afterwards means that something in the dialog cleared it.
class OptionsDialogTest : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // rest would run on a fixture that is half set up.
        if (HasFatalFailure()) return;
        // The second argument is the permission to change settings. Tests that need a sheet
        // without it call UseHost again with false.
        UseHost(2, true);
        // The message box record belongs to the simulated platform and not to this object, so it
        // is emptied on the way in and again on the way out.
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", "printer7.example"), S_OK);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }

    // Double-clicks the list's row, as a person does on that line.
    static void DoubleClickRow(HWND list, int row) {
        // The row height is asked from the list itself, so the click lands correctly whatever font
        // or scaling gave the rows their size.
        const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        // The point lies one pixel below the row's upper edge: with rows 16 high, row 2 gives y =
        // 33. Rows are counted from the top of the client area, so this fits a list that has not
        // been scrolled.
        const LPARAM at = MAKELPARAM(2, row * height + 1);
        // Windows reports a double click as down, up, double click, up. The second press arrives
        // as WM_LBUTTONDBLCLK and not as another WM_LBUTTONDOWN, and the same order is kept here.
        SendMessageW(list, WM_LBUTTONDOWN, 0, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        SendMessageW(list, WM_LBUTTONDBLCLK, 0, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        // The mouse messages are sent and so handled at once, but what they post is still waiting.
        // It is worked off here, before the caller closes the dialog or reads a setting.
        KwPlat::DrainMessages();
    }
};

TEST_F(OptionsDialogTest, EntriesNameTheOptionAndItsCurrentSetting) {
    // The three options are set explicitly, so the expected texts do not depend on the defaults of
    // the sample description.
    ASSERT_EQ(data_.SetOptionString("TrayComposition", "4TrayHC"), S_OK);
    ASSERT_EQ(data_.SetOptionString("HardDisk", "False"), S_OK);
    ASSERT_EQ(data_.SetOptionString("Finisher", "None"), S_OK);
    std::unique_ptr<Kwpf::CDspInfo> binding(Kwpf::CDspInfo::Create(&data_, "InstalledOptions", nullptr));
    ASSERT_NE(binding, nullptr);
    // The update comes after the settings above, so the entries are read from a binding that was
    // refreshed with them.
    binding->Update("InstalledOptions");
    const struct {
        unsigned position;
        std::u16string left, right;  // the access-key marks of the option's name are left out
    } cases[] = {
        {0, u"Paper Trays", u"4 Trays with Large Capacity Tray"},
        {1, u"Finisher", u"Not Installed"},
        {2, u"Hard Disk", u"Not Installed"},
    };
    for (const auto& c : cases) {
        std::u16string left, right;
        ASSERT_TRUE(Kwpf::GetInstallableOptionTexts(&data_, binding.get(), c.position, left, right));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    // Both strings are filled beforehand. That they are empty after the failed call shows that the
    // function clears its outputs and does not merely leave them alone.
    std::u16string left = u"x", right = u"y";
    EXPECT_FALSE(Kwpf::GetInstallableOptionTexts(&data_, binding.get(), 99, left, right)) << "past the last entry";
    EXPECT_EQ(left, u"");
    EXPECT_EQ(right, u"");
}

// Row 2 is the hard disk, the same position as in the entry test above. It has two values, so a
// step from "True" gives "False" and the next one comes round to "True". Without permission
// neither the option nor the address moves.
TEST_F(OptionsDialogTest, DoubleClickStepsTheOptionAndForgetsTheAddress) {
    const struct {
        const char* name;
        bool mayChange;
        int row;
        const char* feature;
        const char* before;
        const char* after;
        const char* address;
    } cases[] = {
        {"steps", true, 2, "HardDisk", "True", "False", ""},
        {"steps round", true, 2, "HardDisk", "False", "True", ""},
        {"without permission", false, 2, "HardDisk", "True", "True", "printer7.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseHost(2, c.mayChange);
        // The address is stored anew in each round, because a successful step in the round before
        // has emptied it.
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", "printer7.example"), S_OK);
        ASSERT_EQ(data_.SetOptionString(c.feature, c.before), S_OK);
        RunDialog(kOptions, {[&](HWND dialog) {
                      HWND list = GetDlgItem(dialog, kList);
                      EXPECT_TRUE(IsWindowVisible(list));
                      EXPECT_TRUE(IsWindowEnabled(list)) << "the list is readable on any sheet";
                      DoubleClickRow(list, c.row);
                      // The dialog is left by Cancel and yet the stepped value is expected
                      // afterwards: a double click writes the setting at once and does not wait
                      // for OK.
                      KwPlat::PressCancel(dialog);
                  }});
        EXPECT_EQ(Setting(c.feature), c.after);
        EXPECT_EQ(Setting("NetworkAddress"), c.address);
    }
}

// The options dialog over a description with a rule between two options (not the sample's own:
// a fax module works without the RAM disk there).
class OptionsDialogRuleTest : public OptionsDialogTest {
protected:
    // Google Test constructs the fixture before it calls SetUp, so the overlay is already in place
    // when the base SetUp runs. The rule forbids FaxModule "True" together with RamDisk "False".
    OptionsDialogRuleTest() {
        descriptionOverlay_ =
            "*ConstraintsArray: CstSmallDlg_FaxNeedsRamDisk\n{\n"
            "    *Constraint: LIST(FaxModule.True, NOTALLOW, NONE)\n"
            "    *Constraint: LIST(RamDisk.False, NORMAL, NONE)\n}\n";
    }
};

// A fax module needs the RAM disk: without it the step to the fax module is held back and the
// address stays; with it the step is made and the address forgotten.
TEST_F(OptionsDialogRuleTest, AStepARuleHoldsBackKeepsTheAddress) {
    // The fax module starts at "False" in both cases, so the double click tries the same step to
    // "True" each time and only the RAM disk decides whether it is made.
    const struct {
        const char* ram;
        const char* fax;
        const char* address;
    } cases[] = {
        {"False", "False", "printer7.example"},
        {"True", "True", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ram);
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", "printer7.example"), S_OK);
        ASSERT_EQ(data_.SetOptionString("FaxModule", "False"), S_OK);
        ASSERT_EQ(data_.SetOptionString("RamDisk", c.ram), S_OK);
        RunDialog(kOptions, {[&](HWND dialog) {
                      // Row 4 is the last of the list's five rows and holds the fax module.
                      DoubleClickRow(GetDlgItem(dialog, kList), 4);
                      KwPlat::PressCancel(dialog);
                  }});
        EXPECT_EQ(Setting("FaxModule"), c.fax);
        EXPECT_EQ(Setting("NetworkAddress"), c.address);
    }
}

TEST_F(OptionsDialogTest, ProductNameAndScrollBar) {
    RunDialog(kOptions, {[&](HWND dialog) {
                  EXPECT_EQ(Text(dialog, kProduct), KwTest::SampleDriverName("KW-MF4500"));
                  HWND list = GetDlgItem(dialog, kList);
                  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 5);
                  RECT client{};
                  GetClientRect(list, &client);
                  const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
                  // The height is the divisor two lines below, so a zero must stop the step here.
                  ASSERT_GT(height, 0);
                  // The division counts whole rows only. A client area 60 high with rows of 16
                  // holds 3, fewer than the five entries, so a scroll bar is needed; with 80 it
                  // holds exactly 5 and none is.
                  const bool needed = client.bottom / height < 5;
                  EXPECT_EQ((GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0, needed);
                  KwPlat::PressCancel(dialog);
              }});
}

// Defaults: the creep sizes go back to their defaults, the rules of an opening sheet run again
// (they choose "All" settings to change), and the address is forgotten even when nothing else
// changes.
TEST_F(OptionsDialogTest, DefaultsRestoreAndAlwaysForgetTheAddress) {
    // The second case already has the default values 20, 35 and "All", so the address is the only
    // thing left for Defaults to change.
    const struct {
        const char* name;
        const char* toChange;  // before Defaults
        int normalCreep;
        int thickCreep;
    } cases[] = {
        {"changed settings", "OptionsOnly", 55, 90},
        {"nothing to restore", "All", 20, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", "printer7.example"), S_OK);
        ASSERT_EQ(data_.SetOptionString("SettingsToChange", c.toChange), S_OK);
        ASSERT_EQ(data_.SetOptionInt("NormalPaperCreepSize", c.normalCreep), S_OK);
        ASSERT_EQ(data_.SetOptionInt("ThickPaperCreepSize", c.thickCreep), S_OK);
        RunDialog(kOptions, {[&](HWND dialog) {
                      KwPlat::Click(GetDlgItem(dialog, kDefaults));
                      KwPlat::DrainMessages();
                      KwPlat::PressCancel(dialog);
                  }});
        EXPECT_EQ(Setting("NetworkAddress"), "");
        EXPECT_EQ(Setting("SettingsToChange"), "All");
        // Both start at 0, a value that neither expectation accepts, so a read that delivers
        // nothing cannot pass as a restored default.
        int normal = 0, thick = 0;
        EXPECT_EQ(data_.GetOptionInt("NormalPaperCreepSize", normal), S_OK);
        EXPECT_EQ(data_.GetOptionInt("ThickPaperCreepSize", thick), S_OK);
        EXPECT_EQ(normal, 20);
        EXPECT_EQ(thick, 35);
    }
}

// The address comes from SetUp. Entries are counted from 0, so entry 1 is the second of the box,
// the one that stores "OptionsOnly".
TEST_F(OptionsDialogTest, ChoosingWhatToChangeForgetsTheAddress) {
    RunDialog(kOptions, {[&](HWND dialog) {
                  KwPlat::Pick(GetDlgItem(dialog, kSettings), 1);
                  KwPlat::DrainMessages();
                  KwPlat::PressCancel(dialog);
              }});
    EXPECT_EQ(Setting("SettingsToChange"), "OptionsOnly");
    EXPECT_EQ(Setting("NetworkAddress"), "");
}

// ---- Bidirectional set-up against the simulated device -------------------------------------

const char kSmalldlgOptionsProfile[] = R"(community public
S _KWZADC_NetworkAddress 0 printer7.example
S _KWZADC_CommunityName 0 office
B HardDisk 0 0
I MemorySizeInMByte 0 1024
)";

// Adds an installed printer and the configuration library to the options fixture, so that the
// dialog can really ask a device. The device itself is started by each test and has to outlive the
// dialog run.
class BidiDialogTest : public OptionsDialogTest {
protected:
    void SetUp() override {
        OptionsDialogTest::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::PrinterDefinition printer;
        printer.name = kPrinter;
        printer.driverName = KwTest::SampleDriverName("KW-MF4500");
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        printer.portName = u"IP_127.0.0.1";
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        // The printer's properties, as the sheet that runs the configuration has them.
        manager_.LoadSettings(printer_, Kwpf::kStoreDevice, true, false);
        ASSERT_TRUE(KwAdcTest::InstallAdcLibrary());
        KwAdcTest::ClearCallLog();
        // The simulated device reports the hard disk as 0. Starting from "True" means that a later
        // "False" can only come from the device's answer.
        ASSERT_EQ(data_.SetOptionString("HardDisk", "True"), S_OK);
        // The leftover text makes two things visible: the dialog does not show it on opening, and
        // a new run replaces it.
        ASSERT_EQ(data_.SetOptionW("ADCResult", u"an old report"), S_OK);
        // The printer's port names the device; no address of an earlier run.
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", ""), S_OK);
    }
    void TearDown() override {
        KwAdcTest::ClearCallLog();
        OptionsDialogTest::TearDown();
    }
};

TEST_F(BidiDialogTest, OnAsksThePrinterOffDoesNot) {
    // The setting before is the opposite of the button pressed, so each case makes a real change
    // of state.
    const struct {
        const char* name;
        const char* before;
        int button;
        const char* after;
        bool asked;
    } cases[] = {
        {"on", "Off", kBidiOn, "On", true},
        {"off", "On", kBidiOff, "Off", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwAdcTest::SimulatedDevice device(kSmalldlgOptionsProfile);
        ASSERT_TRUE(device.started());
        // Cleared once the device is up, so the log holds only what the dialog itself calls.
        KwAdcTest::ClearCallLog();
        // The "on" case leaves a "False" hard disk behind, so the settings are put back for each
        // round.
        ASSERT_EQ(data_.SetOptionString("NetworkAddress", ""), S_OK);
        ASSERT_EQ(data_.SetOptionString("BiDirectionalCommunication", c.before), S_OK);
        ASSERT_EQ(data_.SetOptionString("HardDisk", "True"), S_OK);
        std::u16string shownBefore;
        RunDialog(kBidi, {[&](HWND dialog) {
                      // Read before the button is pressed, because the press may fill the result
                      // box. The text is copied out since the window no longer exists once
                      // RunDialog returns.
                      shownBefore = Text(dialog, kResult);
                      KwPlat::Check(GetDlgItem(dialog, c.button), true);
                      KwPlat::DrainMessages();
                      KwPlat::PressCancel(dialog);
                  }});
        EXPECT_EQ(shownBefore, u"") << "the dialog opens on an empty result";
        EXPECT_EQ(Setting("BiDirectionalCommunication"), c.after);
        // The log is searched for the call that opens the device: switching to "On" must contain
        // it and switching to "Off" must not.
        EXPECT_EQ(KwAdcTest::CallLog().find("KWZADC_OpenDevice") != std::string::npos, c.asked);
        EXPECT_EQ(Setting("HardDisk"), c.asked ? "False" : "True") << "what the printer reported is applied";
    }
}

TEST_F(BidiDialogTest, GetPrinterInformationWorksWithoutPermission) {
    KwAdcTest::SimulatedDevice device(kSmalldlgOptionsProfile);
    ASSERT_TRUE(device.started());
    // This replaces the host with permission from SetUp. The button stays usable, and the device's
    // values are applied all the same.
    UseHost(2, false);
    std::u16string result;
    RunDialog(kBidi, {[&](HWND dialog) {
                  HWND button = GetDlgItem(dialog, kGetInfo);
                  EXPECT_TRUE(IsWindowEnabled(button));
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kResult)));
                  KwPlat::Click(button);
                  KwPlat::DrainMessages();
                  result = Text(dialog, kResult);
                  KwPlat::PressCancel(dialog);
              }});
    EXPECT_EQ(Setting("HardDisk"), "False") << KwAdcTest::CallLog();
    // The report is read from the settings and compared with the text copied from the box, so the
    // stored report and the displayed one have to agree.
    std::u16string report;
    data_.GetOptionW("ADCResult", report);
    EXPECT_EQ(report, u"The printer's configuration was read and applied.");
    EXPECT_EQ(result, report) << "the result box shows the report";
}

}  // namespace
