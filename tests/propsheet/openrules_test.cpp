// The open-time rules of a sheet's first page, run over the sample printer with rules of their
// own: the public settings an application brought, the printer-property rule that makes the whole
// sheet read-only, margins, leafwise output, the tray selection, the header/footer limit and the
// decimal separator.
#include <kwplat/control.h>

#include <memory>
#include <string>

#include "controlfixture.h"
#include "dialogs/dspbase.h"
#include "dialogs/dspcreator.h"
#include "model/devicemodelmgr.h"
#include "model/paperinfo.h"

namespace {

// The settings the rules below read that the sample does not define, and the rules of the tests.
const char kOpenRules[] = R"(*CustomizedDriver: True

*% Opening printing preferences asks for long-edge printing and collation off; both are locked.
*Feature: Duplex
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: None
}
*Feature: Collate
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: On
}
*ConstraintsArray: CstOpen_DocProp
{
    *Constraint: LIST(DocProp:OPEN, SILENTCHANGE, LIST(Duplex.DuplexLongEdge,Collate.Off))
}
*% One-sided printing is not allowed without the RAM disk, collation not without the hard disk:
*% both printer properties.
*ConstraintsArray: CstOpen_DuplexByRamDisk
{
    *Constraint: LIST(RamDisk.False, NORMAL, NONE)
    *Constraint: LIST(Duplex.None, NOTALLOW, NONE)
}
*ConstraintsArray: CstOpen_CollateByHardDisk
{
    *Constraint: LIST(HardDisk.False, NORMAL, NONE)
    *Constraint: LIST(Collate.On, NOTALLOW, NONE)
}
)";

class OpenRulesTest : public KwCtlTest::ControlFixture {
protected:
    OpenRulesTest() { descriptionOverlay_ = kOpenRules; }
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    void Set(const std::string& feature, const std::string& value) {
        ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
    }
    // The first page of a printing-preferences sheet.
    std::unique_ptr<Kwpf::CDspBase> FirstPage() {
        return std::unique_ptr<Kwpf::CDspBase>(
            Kwpf::CDspCreator::CreateTab(host_.get(), &data_, host_->CanChangeSettings() ? 1 : 0, "TAB_T013_Basic"));
    }
    // The captions of the messages shown.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }
};

// When the open rule's change cannot be made because the administrator locked the settings it
// changes, the sheet opens read-only with message 114 if any of those locked settings is held
// where it is by a printer property; the secure-print rule then does not run. Otherwise nothing
// of the rule is written and the other rules go on.
TEST_F(OpenRulesTest, ALockedSettingHeldByAPrinterPropertyMakesTheSheetReadOnly) {
    struct Row {
        const char* what;
        const char* ramDisk;   // "False" holds one-sided printing
        const char* hardDisk;  // "False" holds collation
        bool readOnly;
    };
    const Row rows[] = {{"one-sided printing is held by the RAM disk", "False", "True", true},
                        {"collation is held by the hard disk", "True", "False", true},
                        {"neither is held", "True", "True", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UseHost(1, true);
        KwPlat::ClearMessageBoxes();
        // Unstapled: a stapled set is never printed on two sides, whatever the opening asks.
        Set("Staple", "None");
        Set("Duplex", "None");
        Set("Collate", "On");
        Set("RamDisk", row.ramDisk);
        Set("HardDisk", row.hardDisk);
        // A secure job whose passcode is too short: the later rule turns it into a normal one.
        Set("JobType", "SecurePrint");
        Set("MinDigitPasscode", "4");
        Set("SecurePrintPasscode", "12");
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->RunOpenRules(nullptr);
        EXPECT_EQ(!host_->CanChangeSettings(), row.readOnly);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), row.readOnly ? 1u : 0u);
        EXPECT_EQ(Setting("Duplex"), "None") << "nothing of the refused change is written";
        EXPECT_EQ(Setting("Collate"), "On");
        EXPECT_EQ(Setting("JobType"), row.readOnly ? "SecurePrint" : "NormalPrint");
    }
}

// Public settings an application brought that the rules do not allow go to their default, and
// the application's value is then asked for again with the rule's companion changes; where that
// cannot be (a locked companion), the default stays and message 113 is shown once.
const char kPublicRules[] = R"(*% Short-edge printing and landscape pages turn collation on.
*ConstraintsArray: CstOpen_ShortEdgeCollates
{
    *Constraint: LIST(Collate.Off, NORMAL, NONE)
    *Constraint: LIST(Duplex.DuplexShortEdge, CHANGE, Collate.On)
}
*ConstraintsArray: CstOpen_LandscapeCollates
{
    *Constraint: LIST(Collate.Off, NORMAL, NONE)
    *Constraint: LIST(Orientation.Landscape, CHANGE, Collate.On)
}
)";
const char kLockedCollation[] = R"(*CustomizedDriver: True
*Feature: Collate
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Off
}
)";

template <bool Locked>
class PublicSettingsTestBase : public OpenRulesTest {
protected:
    PublicSettingsTestBase() {
        descriptionOverlay_ = std::string(Locked ? kLockedCollation : "") + kPublicRules;
    }
    void Open() {
        Set("Staple", "None");  // stapling would not allow short-edge printing at all
        Set("Collate", "Off");
        Set("Duplex", "DuplexShortEdge");
        Set("Orientation", "Landscape");
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->ResetConstrainedPublicFeatures(nullptr);
    }
};
using PublicSettingsTest = PublicSettingsTestBase<false>;
using LockedPublicSettingsTest = PublicSettingsTestBase<true>;

TEST_F(PublicSettingsTest, TheApplicationsValueComesBackWithTheRulesChanges) {
    Open();
    EXPECT_EQ(Setting("Duplex"), "DuplexShortEdge");
    EXPECT_EQ(Setting("Collate"), "On");
    EXPECT_EQ(Setting("Orientation"), "Landscape") << "allowed once collation is on";
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

TEST_F(LockedPublicSettingsTest, WhatCannotComeBackKeepsItsDefaultWithOneMessage) {
    Open();
    EXPECT_EQ(Setting("Duplex"), "None");
    EXPECT_EQ(Setting("Orientation"), "Portrait");
    EXPECT_EQ(Setting("Collate"), "Off");
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "one message however many settings failed";
}

// The print margins kept per paper size: an entry whose margins leave no room on its paper goes
// back to its defaults; PostScript printers keep their entries as they are.
TEST_F(OpenRulesTest, MarginEntriesThatLeaveNoRoomGoBackToTheirDefaults) {
    // The paper's size in tenths of a millimetre, rounded, as the printer describes A4.
    std::unique_ptr<Kwpf::CPaperInfo> a4(Kwpf::CPaperInfo::Create(&manager_, "A4"));
    ASSERT_NE(a4, nullptr);
    const int width = (a4->paperWidth + 50) / 100;
    const int length = (a4->paperLength + 50) / 100;
    ASSERT_GT(width, 2000);
    struct Row {
        const char* what;
        const char* pdl;
        int left, right, top, bottom;
        bool reset;
    };
    const Row rows[] = {{"as wide as the paper", "PCL", width / 2, width - width / 2, 0, 0, true},
                        {"a tenth less", "PCL", width / 2, width - width / 2 - 1, 0, 0, false},
                        {"as long as the paper", "PCL", 0, 0, length / 2, length - length / 2, true},
                        {"a tenth shorter", "PCL", 0, 0, length / 2, length - length / 2 - 1, false},
                        {"PostScript", "PS", width / 2, width - width / 2, 0, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Set("PDLKind", row.pdl);
        Set("MarginsEntry2_PaperSize", "A4");
        const int values[] = {row.left, row.right, row.top, row.bottom};
        const char* const sides[] = {"_Left", "_Right", "_Top", "_Bottom"};
        for (int i = 0; i < 4; ++i) Set(std::string("MarginsEntry2") + sides[i], std::to_string(values[i]));
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->CheckMarginEntries();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Setting(std::string("MarginsEntry2") + sides[i]), row.reset ? "0" : std::to_string(values[i]))
                << sides[i];
        }
    }
}

// Leafwise output on the ZRN printers: an output size the paper cannot take goes back to its
// default and leafwise output off; the output size of the paper itself gives up a paper size
// that only the bypass tray's paper type can feed.
const char kLeafwiseRules[] = R"(*ConstraintMacro: CM_OutputPaperSize_CanSelectPaperSize
{
    *Switch: PaperSize
    {
        *Case: Letter
        {
            *Return: LIST(SameAsPaperSize,Letter)
        }
    }
    *Return: LIST(SameAsPaperSize,A4)
}
*ConstraintMacro: CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType
{
    *Return: LIST(A3)
}
)";

class LeafwiseTest : public OpenRulesTest {
protected:
    LeafwiseTest() { descriptionOverlay_ = kLeafwiseRules; }
};

TEST_F(LeafwiseTest, TheOutputSizeFollowsWhatThePaperCanTake) {
    struct Row {
        const char* what;
        const char* pdl;
        const char* paper;
        const char* output;
        const char* paperAfter;
        const char* outputAfter;
        const char* leafwiseAfter;
    };
    const Row rows[] = {
        {"an output size the paper cannot take", "ZRN", "A4", "Letter", "A4", "SameAsPaperSize", "Off"},
        {"the paper's own size on a bypass-only paper", "ZRN", "A3", "SameAsPaperSize", "Letter", "SameAsPaperSize", "On"},
        {"an output size the paper takes", "ZRN", "A4", "A4", "A4", "A4", "On"},
        {"not a ZRN printer", "PCL", "A4", "Letter", "A4", "Letter", "On"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Set("PDLKind", row.pdl);
        Set("LeafwisePrint", "On");
        Set("PaperSize", row.paper);
        Set("OutputPaperSize", row.output);
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->ApplyLeafwiseOutputSize();
        EXPECT_EQ(Setting("PaperSize"), row.paperAfter);
        EXPECT_EQ(Setting("OutputPaperSize"), row.outputAfter);
        EXPECT_EQ(Setting("LeafwisePrint"), row.leafwiseAfter);
    }
}

// The paper source an application's form chose, and the header and footer an administrator
// limited: both only for what an application opens (and the header and footer also for a user
// who may not administer the printer), never on PostScript printers.
const char kSourceRules[] = R"(*Feature: PaperTraySelectionMethod
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Driver
    *Option: Application
    *DefaultOption: Driver
}
*Feature: DefaultSource
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: TraySource
    *Option: FormSource
    *DefaultOption: TraySource
}
*Feature: InputBin
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Auto
    *Option: Tray1
    *DefaultOption: Tray1
}
*Feature: HeaderFooterLimit
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
)";

class SourceAndLimitTest : public OpenRulesTest {
protected:
    SourceAndLimitTest() { descriptionOverlay_ = kSourceRules; }
};

TEST_F(SourceAndLimitTest, AnApplicationsFormSourceAndTheHeaderFooterLimitApplyAsOpened) {
    struct Row {
        const char* what;
        DWORD storeKind;  // 3: an application's document properties
        const char* pdl;
        const char* inputBinAfter;
        const char* changeHFAfter;
    };
    const Row rows[] = {{"an application's document properties", 3, "PCL", "Auto", "True"},
                        {"the user's own preferences", 1, "PCL", "Tray1", "False"},
                        {"a PostScript printer", 3, "PS", "Tray1", "False"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        data_.LoadSettings(printer_, row.storeKind, false, true);
        Set("PDLKind", row.pdl);
        Set("PaperTraySelectionMethod", "Application");
        Set("DefaultSource", "FormSource");
        Set("InputBin", "Tray1");
        Set("HeaderFooterLimit", "On");
        Set("IsEnableChangeHF", "False");
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->ApplyTraySelectionMethod();
        page->ApplyHeaderFooterLimit();
        EXPECT_EQ(Setting("InputBin"), row.inputBinAfter);
        EXPECT_EQ(Setting("IsEnableChangeHF"), row.changeHFAfter);
    }
}

// The user's decimal separator is the one numbers show, when it is one character that is not the
// first byte of a double-byte character.
TEST_F(OpenRulesTest, TheUsersDecimalSeparatorIsTakenWhenItIsOneCharacter) {
    struct Row {
        const char* what;
        std::u16string separator;
        unsigned codePage;
        std::u16string after;
    };
    const Row rows[] = {{"a comma", u",", 1252, u","},
                        {"two characters", u",,", 1252, u"."},
                        {"a full-width comma on a double-byte code page", u"\uFF0C", 932, u"."},
                        {"a full-width comma on a single-byte code page", u"\uFF0C", 1252, u"\uFF0C"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KwPlat::LocaleSettings locale;
        locale.decimalSeparator = row.separator;
        KwPlat::SetLocale(locale);
        KwPlat::SetAnsiCodePage(row.codePage);
        ASSERT_EQ(data_.SetOptionW("DecimalComma", u"."), S_OK);
        auto page = FirstPage();
        ASSERT_NE(page, nullptr);
        page->InitializeOnOpen(false, nullptr);
        std::u16string after;
        data_.GetOptionW("DecimalComma", after);
        EXPECT_EQ(after, row.after);
    }
    KwPlat::SetLocale(KwPlat::LocaleSettings{});
    KwPlat::SetAnsiCodePage(1252);
}

}  // namespace
