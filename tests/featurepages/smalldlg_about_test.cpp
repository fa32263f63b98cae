// The About dialog: its texts from the plug-in's version block, the description and the core's
// configuration module on the PostScript and PCL cores, customised or not, and the dialog as the
// scripted user sees it.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <string>

#include "about/about.h"
#include "controlfixture.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "uihost/plugmodule.h"

namespace {

const std::string kAbout = "DLG_D029_About";
// The first four ids are the dialog's text controls, which the last test reads one by one; kFrame
// is the one control whose visibility depends on the pfsst_NewCI setting.
constexpr int kModel = 3802, kVersion = 3804, kComment = 3807, kLegal = 3805, kFrame = 30081;

// The plug-in's own version block and the core configuration module's, as resource libraries.
const char kPlugInLibrary[] =
    "KWRESLIB 1\n[version]\nFileVersion = 6.9.1.1\nProductVersion = 6.9.1.1\nTranslation = 0409 04b0\n"
    "LegalCopyRight = \"(c) Kawa Print\"\n";
const char kCoreLibrary[] =
    "KWRESLIB 1\n[version]\nFileVersion = 0.3.6000.1\nProductVersion = 0.3.6000.1\nTranslation = 0409 04b0\n"
    "LegalCopyRight = \"(c) Core Makers\"\n";

// The single ampersand in the comment matters: the customised test expects it back doubled, as
// "R&&D".
const char kCustomised[] = "*PDCTID: \"C-0815\"\n*AdditionalVersionComment: \"Dept. R&D\"\n";

// One fixture serves both printers. The flag picks the description overlay in the constructor and
// the printer name, driver name and dependent files in SetUp, which have to describe the same
// printer. TEST_F needs a plain class name, hence the two aliases below.
template <bool Customised>
class AboutTestBase : public KwCtlTest::ControlFixture {
protected:
    // gtest constructs the fixture before it calls SetUp, so the overlay is already in place when
    // ControlFixture::SetUp runs.
    AboutTestBase() {
        if (Customised) descriptionOverlay_ = kCustomised;
    }
    void SetUp() override {
        ControlFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before building on its result.
        if (HasFatalFailure()) return;
        const std::u16string folder = KwPlat::GetDriverFolder();
        KwTest::WriteHostFile(KwPlat::MapPath(folder + u"kwuiplug_version.dll"), kPlugInLibrary);
        KwTest::WriteHostFile(KwPlat::MapPath(folder + u"ps5ui.dll"), kCoreLibrary);
        // The file must exist by now, which is why both libraries are written first. Only its
        // resources are wanted, so it is loaded as a data file.
        plugIn_ = LoadLibraryExW((folder + u"kwuiplug_version.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(plugIn_, nullptr);
        Kwpf::SetPlugInModule(plugIn_);
        // The printer's driver names the core's configuration module.
        KwPlat::PrinterDefinition printer;
        printer.name = Customised ? u"KW-MF4500 Overlay O" : kPrinter;
        printer.driverName = Customised ? u"KW-MF4500 Customised KW-MF4500 Overlay O" : KwTest::SampleDriverName("KW-MF4500");
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        // The customised printer also lists one more file of the driver folder among its dependent
        // files.
        if (Customised) printer.dependentFiles.push_back(folder + u"kwmf4500_zcustom_O.dxdt");
        printer.configFile = folder + u"ps5ui.dll";
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
    }
    // gtest calls TearDown even after a fatal failure in SetUp, so plugIn_ may still be null. The
    // registered module is reset before the library is freed, so that no stale handle stays
    // registered.
    void TearDown() override {
        Kwpf::SetPlugInModule(nullptr);
        if (plugIn_) FreeLibrary(plugIn_);
        ControlFixture::TearDown();
    }
    HMODULE plugIn_ = nullptr;
};

using AboutTest = AboutTestBase<false>;
using CustomisedAboutTest = AboutTestBase<true>;

TEST_F(AboutTest, VersionPartsGoIntoTheFormatInOrder) {
    std::u16string text;
    Kwpf::BuildVersionInfoText(&data_, plugIn_, 2, text);
    EXPECT_EQ(text, u"KW-MF4500 Printer Driver\nVersion 6.9.1.1 Kawa Print Driver");
    std::u16string without;
    // The plug-in module is still registered from SetUp, so the zeros show that the version comes
    // from the module passed in and not from the registered one.
    Kwpf::BuildVersionInfoText(&data_, nullptr, 0, without);
    EXPECT_EQ(without, u"KW-MF4500 Printer Driver\nVersion 0.0.0.0 Kawa Print Driver")
        << "no version block leaves all four parts 0";
    std::u16string model;
    Kwpf::GetModelNameText(&data_, model);
    EXPECT_EQ(model, u"KW-MF4500 PS");
}

TEST_F(AboutTest, LegalNoticesByCore) {
    const struct {
        const char* kind;
        std::u16string text;
    } cases[] = {
        {"PS", u"(c) Kawa Print\nPostScript core 0.3.6000.1\n(c) Core Makers"},
        {"PCL", u"\n\n(c) Kawa Print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(data_.SetOptionString("PDLKind", c.kind), S_OK);
        std::u16string text;
        Kwpf::BuildLegalNoticeText(&data_, plugIn_, text);
        EXPECT_EQ(text, c.text);
    }
    // A configuration module without version information adds nothing to the core's line.
    KwTest::WriteHostFile(KwPlat::MapPath(KwPlat::GetDriverFolder() + u"ps5ui.dll"), "KWRESLIB 1\n[strings]\n1 = \"x\"\n");
    // The loop ended on PCL, whose notice has no core lines, so the kind goes back to PS to make
    // the configuration module count again.
    ASSERT_EQ(data_.SetOptionString("PDLKind", "PS"), S_OK);
    std::u16string text;
    Kwpf::BuildLegalNoticeText(&data_, plugIn_, text);
    EXPECT_EQ(text, u"(c) Kawa Print\n");
}

TEST_F(AboutTest, AnUncustomisedDescriptionHasNoComment) {
    std::u16string comment;
    Kwpf::GetAdditionalVersionComment(&data_, comment);
    EXPECT_EQ(comment, u"");
    // Every ampersand is doubled by itself, without regard to its neighbours: one becomes two, and
    // a pair becomes four.
    EXPECT_EQ(Kwpf::EscapeAmpersands("R&D && more"), "R&&D &&&& more");
    EXPECT_EQ(Kwpf::GetAboutTextColor(&data_), RGB(255, 255, 255)) << "any colour but Black is white";
}

TEST_F(CustomisedAboutTest, ACustomisedDescriptionIsMarkedAndCommented) {
    std::u16string version, comment;
    Kwpf::BuildVersionInfoText(&data_, plugIn_, 1, version);
    EXPECT_EQ(version, u"KW-MF4500 Printer Driver\nVersion 6.9.1.1 Kawa Print Driver (Customised)");
    Kwpf::GetAdditionalVersionComment(&data_, comment);
    EXPECT_EQ(comment, u"Customised edition: Dept. R&&D") << "the ampersand is shown, not taken as an access key";
}

// The settings are made before each run, so the dialog is built from them. The action then reads
// the controls while the dialog is open and closes it with OK.
TEST_F(AboutTest, TheDialogShowsTheTexts) {
    const struct {
        const char* newCI;
        bool frameShown;
    } cases[] = {{"Off", true}, {"On", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newCI);
        ASSERT_EQ(data_.SetOptionString("pfsst_NewCI", c.newCI), S_OK);
        ASSERT_EQ(data_.SetOptionString("PDLKind", "PS"), S_OK);
        RunDialog(kAbout, {[&](HWND dialog) {
                      EXPECT_EQ(Text(dialog, kModel), u"KW-MF4500 PS");
                      // rfind with start position 0 can match only at the very beginning, so this
                      // checks the prefix and leaves the rest of the version text open.
                      EXPECT_EQ(Text(dialog, kVersion).rfind(u"KW-MF4500 Printer Driver\nVersion 6.9.1.1", 0), 0u);
                      EXPECT_EQ(Text(dialog, kComment), u"");
                      EXPECT_EQ(Text(dialog, kLegal), u"(c) Kawa Print\nPostScript core 0.3.6000.1\n(c) Core Makers");
                      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kFrame)) != FALSE, c.frameShown);
                      // The control answers with the handle of the font it draws with, or null for
                      // the system font. The handle remains the dialog's, so it is not deleted
                      // here.
                      HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, kModel), WM_GETFONT, 0, 0));
                      ASSERT_NE(font, nullptr);
                      LOGFONTW logFont{};
                      ASSERT_NE(GetObjectW(font, sizeof(logFont), &logFont), 0);
                      EXPECT_EQ(logFont.lfWeight, FW_BOLD);
                      EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Arial");
                      if (std::string(c.newCI) == "On") {
                          // A negative lfHeight gives the character height without internal
                          // leading: 18 * 96 / 72 = 24. The size is compared only in the On case;
                          // weight and face are compared in both.
                          EXPECT_EQ(logFont.lfHeight, -24) << "18 points at 96 dots per inch";
                      }
                      KwPlat::PressOk(dialog);
                  }});
    }
}

}  // namespace
