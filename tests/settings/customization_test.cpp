// Administrator customisation: the state words of a feature, whether the driver is a customised
// build, and how the private DEVMODE handler puts the administrator's values into a DEVMODE.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "devmode/devmodehandler.h"
#include "devmodefixture.h"
#include "fakecore.h"
#include "model/customization.h"
#include "model/devicemodel_plugin.h"
#include "model/devicemodelmgr.h"
#include "model/lightsettings.h"

using namespace KwDevmodeTest;
using Kwpf::CCustomizeInfo;
using Kwpf::CCustomizeState;
using Kwpf::CDriverCustomizeInfo;

namespace {

// The administrator's overlay of a customised build.
const char kAdminOverlay[] = R"(*PDCTID: "ADM-0001"

*Feature: Duplex
{
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: LongEdge
    *GPDKeywordMap: Duplex
    *PPDKeywordMap: Duplex
    *Option: LongEdge
    {
        *GPDKeywordMap: VERTICAL
        *PPDKeywordMap: DuplexNoTumble
    }
}

*Feature: Collate
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: On
    *GPDKeywordMap: Collate
    *PPDKeywordMap: Collate
    *Option: On
    {
        *GPDKeywordMap: ON
        *PPDKeywordMap: True
    }
    *Option: Off
    *DefaultOption: Off
}

*Feature: ColorMode
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Mono
    *GPDKeywordMap: ColorMode
    *Option: Color
    *Option: Mono
    {
        *GPDKeywordMap: Monochrome
    }
    *DefaultOption: Color
}

*Feature: PaperType
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Thick
    *GPDKeywordMap: MediaType
    *Option: Plain
    *Option: Thick
    {
        *GPDKeywordMap: THICK
    }
    *DefaultOption: Plain
}

*Feature: DriverResolution
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Auto
    *Option: Auto
    *Option: dpi600
    *DefaultOption: dpi600
}

*Feature: Resolution
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: DPI1200
    *Option: DPI600
    *Option: DPI1200
    *DefaultOption: DPI600
}

*Feature: MultipleUp
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: 4Up
    *Option: 1Up
    {
        *DdmMap: 1
    }
    *Option: 4Up
    {
        *DdmMap: 4
    }
    *DefaultOption: 1Up
}

*Feature: InputBin
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Tray2
    *Option: Auto
    {
        *DdmMap: 7
    }
    *Option: Tray2
    {
        *DdmMap: 0x10
    }
    *DefaultOption: Auto
}

*Feature: PaperTraySelectionMethod
{
    *OEMDataType: PRINTERDATA
    *InputType: PickOne
    *DataType: BYTE
    *Option: Application
    *Option: Driver
    *DefaultOption: Application
}

*Feature: AddEuro
{
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: True
    *Option: True
    *Option: False
    *DefaultOption: False
}

*Feature: JobTimeOut
{
    *CustomizeFlag: None
    *CustomizedDefault: 30
    *DefaultOption: 0
}

*Feature: WaitTimeOut
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: 120
    *DefaultOption: 300
}

*Feature: ToneMode
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: Photo
}
)";

// The flags are bits: "None" is 1, "DefaultOption" is 2, and "NotChange" is 6, that is 2 for a
// customised default plus 4 for the lock. "None" replaces what was there, so 2 becomes 1, while
// "DefaultOption" is added to it, so 1 becomes 1 | 2 = 3. An unknown or empty word leaves the
// state alone.
TEST(ParseCustomizeFlagTest, WordsChangeTheState) {
    struct Case {
        WORD before;
        const char* word;
        WORD after;
    };
    const Case cases[] = {
        {0, "DefaultOption", 2}, {0, "NotChange", 6}, {0, "None", 1}, {2, "None", 1},  // "None" replaces
        {1, "DefaultOption", 3}, {0, "Other", 0},      {6, "notchange", 6},              // compared exactly
        {4, "", 4},
    };
    for (const Case& c : cases) {
        CCustomizeState state;
        state.flags = c.before;
        Kwpf::ParseCustomizeFlag(state, c.word);
        EXPECT_EQ(state.flags, c.after) << c.before << " " << c.word;
    }
    EXPECT_EQ(CCustomizeState().flags, 0);
}

// The base fixture selects the Unidrv core in SetUp and puts the earlier kind back in TearDown, so
// a test that needs PostScript calls SetPpdModelValue itself. Install a printer before using
// Light() or a handler, since both work on printer_.
class CustomizationTest : public DevmodePrinterTest {
protected:
    void InstallAdmin(const std::string& overlay = kAdminOverlay,
                      const std::u16string& name = u"kwmf4500_admin.dxdt") {
        Install(false, overlay, name);
    }
    // The access works on the caller's DEVMODE through the pointer, which is why the tests below
    // find its changes in devmode_; the DEVMODE has to outlive the access. Without a part the size
    // is passed as 0, whatever the caller gave.
    std::unique_ptr<Kwpf::CDMLiteAccess> Light(DEVMODEW* devmode, void* part = nullptr, DWORD partSize = 0) {
        auto light = std::make_unique<Kwpf::CDMLiteAccess>(printer_, Description(), devmode, part, nullptr,
                                                           part ? partSize : 0);
        light->LoadFeatureTables(false);
        return light;
    }
    // Starts with values that differ from the customised defaults: 300 dpi against DPI1200, and
    // the automatic source against tray 0x10. A test can thus tell a written field from one left
    // alone.
    DEVMODEW devmode_ = MakePublic();
    static DEVMODEW MakePublic() {
        DEVMODEW dm{};
        // dmSize says how far the public fields reach; the full size takes in dmYResolution as
        // well.
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmPrintQuality = 300;
        dm.dmYResolution = 300;
        dm.dmDefaultSource = DMBIN_AUTO;
        return dm;
    }
};

TEST_F(CustomizationTest, StateQuestionsOverTheLightAccess) {
    InstallAdmin();
    auto light = Light(&devmode_);
    CCustomizeInfo info(light.get());
    struct Case {
        const char* feature;
        // The answers follow the flag bits. Collate says "NotChange" (6), so it is locked and has
        // a customised default; Duplex says "DefaultOption" (2), a default without the lock. The
        // "None" expected for Staple is the name of an option, not the word of a *CustomizeFlag
        // line.
        bool locked, customizedDefault;
        const char* defaultOption;  // null: none
    };
    const Case cases[] = {
        {"Collate", true, true, "On"},
        {"Duplex", false, true, "LongEdge"},
        {"JobTimeOut", false, false, "30"},      // "None": the line's default still reads
        {"Staple", false, false, "None"},        // no line at all: not customised
        {"NoSuchFeature", false, false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(info.IsLocked(c.feature), c.locked) << c.feature;
        EXPECT_EQ(info.HasCustomizedDefault(c.feature), c.customizedDefault) << c.feature;
        // A marker text shows that a failed call leaves the caller's string as it was.
        std::string option = "unchanged";
        EXPECT_EQ(info.GetCustomizedDefault(c.feature, option), c.defaultOption != nullptr) << c.feature;
        EXPECT_EQ(option, c.defaultOption ? c.defaultOption : "unchanged") << c.feature;
    }
    // This takes both the lock and the same option: Collate is locked, but to "On", so the
    // question about "Off" is answered with false.
    EXPECT_TRUE(info.IsLockedTo("Collate", "On"));
    EXPECT_FALSE(info.IsLockedTo("Collate", "Off"));
    EXPECT_FALSE(info.IsLockedTo("Duplex", "LongEdge"));  // a default, not locked
    // Without the manager the current option cannot be asked.
    EXPECT_FALSE(info.IsCustomizedDefaultValue("Collate", "On"));
    CCustomizeState state;
    state.flags = 2;
    EXPECT_FALSE(info.GetCustomizeState("NoSuchFeature", state));
    EXPECT_EQ(state.flags, 2);  // left as it was
}

TEST_F(CustomizationTest, LinesTakeNoEffectInABuildThatIsNotCustomised) {
    std::string overlay = kAdminOverlay;
    // Cuts everything before the first line end, which removes the product id and keeps the
    // *CustomizeFlag and *CustomizedDefault lines. They are still in the description but no longer
    // count: Collate is not locked, and its default comes from *DefaultOption, "Off" instead of
    // "On".
    overlay.erase(0, overlay.find('\n'));  // without "*PDCTID:"
    InstallAdmin(overlay, u"kwmf4500_plain.dxdt");
    auto light = Light(&devmode_);
    EXPECT_FALSE(light->IsCustomizedDriver());
    CCustomizeInfo info(light.get());
    EXPECT_FALSE(info.IsLocked("Collate"));
    EXPECT_FALSE(info.HasCustomizedDefault("Collate"));
    std::string option;
    ASSERT_TRUE(info.GetCustomizedDefault("Collate", option));
    EXPECT_EQ(option, "Off");  // the description's own default
}

TEST_F(CustomizationTest, DriverDetection) {
    struct Case {
        const char* what;
        const char* overlay;
        // What GetMark returns: 1 for a product id that is not empty, 2 for *CustomizedDriver with
        // exactly "True", 0 for neither.
        int mark;
    };
    const Case cases[] = {
        {"product id", "*PDCTID: \"P-1\"\n", 1},
        {"marked lower case", "*CustomizedDriver: true\n", 0},
        {"empty product id and mark", "*PDCTID: \"\"\n*CustomizedDriver: True\n", 2},
        {"neither", "*Comment: \"plain\"\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a machine of its own, so the printer and the mark stored for it do not
        // carry over to the next case.
        KwTest::ScopedMachine machine;
        // n becomes one digit, '0' to '3' here, which gives each overlay its own file name. One
        // digit is enough for ten cases.
        Install(false, c.overlay, u"kwmf4500_detect" + std::u16string(1, char16_t(u'0' + n++)) + u".dxdt");
        auto light = Light(&devmode_);
        CDriverCustomizeInfo info(nullptr, light.get(), printer_);
        // The return value gives the mark as yes or no, and detected tells whether there was an
        // answer at all. The case "neither" is thus a known no: false with detected true.
        bool detected = false;
        EXPECT_EQ(info.IsCustomizedDriver(&detected), c.mark != 0);
        EXPECT_TRUE(detected);
        EXPECT_EQ(info.GetMark(), c.mark);
        // Stored for code that has only the printer.
        EXPECT_TRUE(info.SaveCustomizedFlag());
        // With neither a manager nor a light access, the printer's stored mark is the source left.
        // GetMark must give the same 1 or 2 as before, so the mark itself has to be stored, not
        // just yes or no.
        CDriverCustomizeInfo stored(nullptr, nullptr, printer_);
        EXPECT_EQ(stored.IsCustomizedDriver(&detected), c.mark != 0);
        EXPECT_TRUE(detected);
        EXPECT_EQ(stored.GetMark(), c.mark);
        // TearDown closes the handles listed in opened_, so those of this machine must leave the
        // list before the machine goes.
        opened_.clear();  // closed with the machine
    }
}

TEST_F(CustomizationTest, PrinterAloneWithoutAStoredMarkIsNotKnown) {
    Install(false);
    CDriverCustomizeInfo info(nullptr, nullptr, printer_);
    // Starts as true, so the false checked below must have been written by the call. A false
    // return with detected false means "not known", unlike the known no of a description without a
    // product id or mark.
    bool detected = true;
    EXPECT_FALSE(info.IsCustomizedDriver(&detected));
    EXPECT_FALSE(detected);
    // With nothing known there is no mark to save, and the call reports that as false.
    EXPECT_FALSE(info.SaveCustomizedFlag());
    std::string value;
    // With no manager, light access or printer there is nothing in which to look up the keyword.
    EXPECT_EQ(CDriverCustomizeInfo(nullptr, nullptr, nullptr).GetDescriptionValue("*PDCTID:", value), E_FAIL);
}

// ---- The handler's customisation steps ------------------------------------------------

TEST_F(CustomizationTest, FirstUseAppliesEveryAdministratorDefaultLaterOnlyLockedOnes) {
    InstallAdmin();
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    auto light = Light(&devmode_);
    FakeCoreHelper first;
    // The last argument stands for first use, when a customised default is enough and no lock is
    // needed. The core gets its own words through the keyword maps: Duplex's "LongEdge" goes out
    // as "VERTICAL" and ColorMode's "Mono" as "Monochrome".
    handler.ApplyCustomizedCoreFeatures(light.get(), &first, true);
    EXPECT_EQ(first.SetValue("Duplex"), "VERTICAL");  // unlocked default: first use only
    EXPECT_EQ(first.SetValue("Collate"), "ON");
    EXPECT_EQ(first.SetValue("ColorMode"), "Monochrome");
    for (BOOL resolve : first.resolveFlags) EXPECT_TRUE(resolve);
    // devmode_ has no driver parts behind it, so the size passed to the core is that of the public
    // DEVMODE.
    for (DWORD size : first.sizes) EXPECT_EQ(size, sizeof(DEVMODEW));

    // A new helper, so that values recorded on first use cannot answer for this call. An empty
    // text means that the feature was not set.
    FakeCoreHelper later;
    handler.ApplyCustomizedCoreFeatures(light.get(), &later, false);
    EXPECT_EQ(later.SetValue("Duplex"), "");
    EXPECT_EQ(later.SetValue("Collate"), "");  // locked, but not among the features forced later
    EXPECT_EQ(later.SetValue("ColorMode"), "Monochrome");
    // This is PaperType under the core's name: its maps turn PaperType into MediaType and "Thick"
    // into "THICK".
    EXPECT_EQ(later.SetValue("MediaType"), "THICK");
}

TEST_F(CustomizationTest, RefusedCoreFeatureFallsBackToThePlugInSetting) {
    InstallAdmin();
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    auto light = Light(&devmode_);
    FakeCoreHelper core;
    // Refusals go by the core's names, so PaperType is refused as MediaType.
    core.refused = {"ColorMode", "MediaType"};
    // ColorMode: kept in the DEVMODE's own field through the light access.
    devmode_.dmColor = DMCOLOR_COLOR;
    // The customised default is "Mono", so the fallback changes the DEVMODE's colour field to
    // monochrome, and the call succeeds although the core refused.
    EXPECT_TRUE(handler.ApplyCustomizedCoreFeature(light.get(), &core, "ColorMode", false, true));
    EXPECT_EQ(devmode_.dmColor, DMCOLOR_MONOCHROME);
    // Not from the PostScript list, and never for PaperType.
    devmode_.dmColor = DMCOLOR_COLOR;
    // With the last argument false there is no fallback: the refusal becomes the result and the
    // DEVMODE keeps its colour.
    EXPECT_FALSE(handler.ApplyCustomizedCoreFeature(light.get(), &core, "ColorMode", false, false));
    EXPECT_EQ(devmode_.dmColor, DMCOLOR_COLOR);
    EXPECT_FALSE(handler.ApplyCustomizedCoreFeature(light.get(), &core, "PaperType", false, true));
    // A feature that is not customised: nothing to do.
    EXPECT_TRUE(handler.ApplyCustomizedCoreFeature(light.get(), &core, "Staple", true, true));
    // The core accepted nothing in this test: it refused two features and received no value for
    // Staple.
    EXPECT_TRUE(core.set.empty());
}

// The core kind decides which feature is read. Unidrv goes by DriverResolution, whose customised
// default is "Auto", and PostScript by Resolution, whose "DPI1200" becomes 1200 in both resolution
// fields.
TEST_F(CustomizationTest, ResolutionOfTheCustomisedDefault) {
    InstallAdmin();
    {
        // Unidrv, "Auto": nothing changes, success.
        Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        auto light = Light(&devmode_);
        EXPECT_TRUE(handler.ApplyCustomizedResolution(light.get(), false));
        EXPECT_EQ(devmode_.dmPrintQuality, 300);
        EXPECT_EQ(devmode_.dmYResolution, 300);
    }
    Kwpf::SetPpdModelValue(Kwpf::kCoreKindPostScript);
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    auto light = Light(&devmode_);
    EXPECT_TRUE(handler.ApplyCustomizedResolution(light.get(), false));
    EXPECT_EQ(devmode_.dmPrintQuality, 1200);
    EXPECT_EQ(devmode_.dmYResolution, 1200);
}

TEST_F(CustomizationTest, PostScriptMultipleUpGoesToThePagesPerSheet) {
    InstallAdmin();
    Kwpf::SetPpdModelValue(Kwpf::kCoreKindPostScript);
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    auto light = Light(&devmode_);
    FakeCoreHelper core;
    EXPECT_TRUE(handler.ApplyCustomizedCoreFeatures(light.get(), &core, false));
    // MultipleUp does not go out under its own name: the customised "4Up", with a *DdmMap of 4,
    // reaches the core as "4" for %PagePerSheet.
    EXPECT_EQ(core.SetValue("%PagePerSheet"), "4");
    // The core's name for InputBin depends on the kind: InputSlot here, InputBin for Unidrv in the
    // tray test below.
    EXPECT_EQ(core.SetValue("InputSlot"), "Tray2");  // no keyword map: the option itself
    EXPECT_EQ(core.SetValue("Collate"), "");  // locked, but forced only on first use
}

// The customised tray is applied while the application selects the trays. The overlay's default
// for PaperTraySelectionMethod says so until a value is stored on the printer.
TEST_F(CustomizationTest, TraySelectionByTheApplication) {
    InstallAdmin();
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    auto light = Light(&devmode_);
    FakeCoreHelper core;
    EXPECT_TRUE(handler.ApplyCustomizedTraySelection(&devmode_, light.get(), &core, false));
    EXPECT_EQ(core.SetValue("InputBin"), "Tray2");
    // The core refuses: the tray's number goes into the DEVMODE.
    FakeCoreHelper refusing;
    refusing.refused = {"InputBin"};
    EXPECT_TRUE(handler.ApplyCustomizedTraySelection(&devmode_, light.get(), &refusing, false));
    // The *DdmMap of Tray2, 0x10, has replaced DMBIN_AUTO, and the refusal by the core did not
    // make the call fail.
    EXPECT_EQ(devmode_.dmDefaultSource, 0x10);
    // Selection by the driver: nothing to do.
    ASSERT_TRUE(SetPrinterDataExW(printer_, u"PrinterDriverData\\DriverSettings", u"PaperTraySelectionMethod",
                                  REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(u"Driver")), 14) ==
                ERROR_SUCCESS);
    // The stored "Driver" now outweighs the overlay's default "Application". Leaving the tray
    // alone counts as success, so the empty record below is what shows that the step was skipped.
    FakeCoreHelper untouched;
    EXPECT_TRUE(handler.ApplyCustomizedTraySelection(&devmode_, light.get(), &untouched, false));
    EXPECT_TRUE(untouched.set.empty());
}

TEST_F(CustomizationTest, ApplyCustomizedDefaultsFollowsTheStoredMark) {
    InstallAdmin();
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    // A stored mark of "not customised" stops everything.
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"CustomizedDriver", 0));
    // The stored 0 outweighs the product id in the overlay, by which the description alone would
    // count as customised.
    FakeCoreHelper core;
    EXPECT_FALSE(handler.ApplyCustomizedDefaults(&devmode_, nullptr, &core));
    EXPECT_TRUE(core.set.empty());
    // No stored mark: the description decides.
    ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, u"", u"CustomizedDriver"));
    // The helper is still empty after the first call, so the values checked below come from this
    // one.
    handler.ApplyCustomizedDefaults(&devmode_, nullptr, &core);
    EXPECT_EQ(core.SetValue("ColorMode"), "Monochrome");
    EXPECT_EQ(core.SetValue("InputBin"), "Tray2");  // the application selects trays
    // The caller passed no light access, so the handler made one and kept it, bound to the DEVMODE
    // of the call. That DEVMODE must stay alive as long as this access is used.
    ASSERT_NE(handler.GetLightAccess(), nullptr);
    EXPECT_EQ(handler.GetLightAccess()->GetDevmode(), &devmode_);
}

// What printer initialisation asks of a model manager, answered from the description.
class DescriptionManager : public Kwpf::CDeviceModelMgr {
public:
    // Keeps the pointer without owning it; the description has to outlive the manager.
    explicit DescriptionManager(Kwpf::CDeviceDescription_PlugIn* description) : description_(description) {}
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        Kwpf::CDXDAccess access(description_);
        return access.GetChildValue(nullptr, attribute.c_str(), 0, value) ? S_OK : E_FAIL;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        Kwpf::CDXDAccess access(description_);
        Kwpf::DXDNODE node;
        if (!access.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &node)) return E_FAIL;
        // A question about "DefaultOption" is answered with the administrator's default, not with
        // the feature's *DefaultOption line. Other attributes are looked up as they come, so the
        // caller must already spell them as keywords of the description.
        const std::string keyword = attribute == "DefaultOption" ? "*CustomizedDefault:" : attribute;
        std::string value;
        if (!access.GetChildValue(&node, keyword.c_str(), 0, value)) return E_FAIL;
        // Appends to the caller's list without clearing it, one value at most per call. A missing
        // feature or keyword ends in E_FAIL before this point and leaves the list alone.
        values.push_back(value);
        return S_OK;
    }
    // Accepts any pair and records it in call order, so a test can compare both the values and
    // their sequence.
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        set.emplace_back(feature, option);
        return S_OK;
    }
    std::vector<std::pair<std::string, std::string>> set;

private:
    Kwpf::CDeviceDescription_PlugIn* description_;
};

TEST_F(CustomizationTest, DeviceFeaturesAtPrinterInitialisation) {
    InstallAdmin();
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    DescriptionManager unidrv(Description());
    EXPECT_TRUE(handler.ApplyCustomizedDeviceFeatures(&unidrv));
    EXPECT_TRUE(unidrv.set.empty());  // PostScript only

    // The handler was made while the kind was Unidrv and is used again below, so
    // ApplyCustomizedDeviceFeatures has to go by the kind at the time of the call, not by the one
    // its constructor saw.
    Kwpf::SetPpdModelValue(Kwpf::kCoreKindPostScript);
    DescriptionManager manager(Description());
    EXPECT_TRUE(handler.ApplyCustomizedDeviceFeatures(&manager));
    // Both features carry a customised default, AddEuro through "DefaultOption" and WaitTimeOut
    // through "NotChange". The values set are those defaults, "True" and "120", not the
    // *DefaultOption values "False" and "300". Collate and other features that the overlay
    // customises are not set on this path.
    const std::vector<std::pair<std::string, std::string>> expected = {{"AddEuro", "True"},
                                                                       {"WaitTimeOut", "120"}};
    EXPECT_EQ(manager.set, expected);  // JobTimeOut says "None"
}

}  // namespace
