// The public DEVMODE fields that follow the driver's settings: the per-field rules of
// CModifyDevmode over a settings map, the same rules over a real public DEVMODE through the light
// access, the paper fields of a Unidrv merge, the first-use update after a merge, and the
// ".cfg" emulation of an application's public fields over the installed sample printer.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>
#include <win/printerdefaults.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/printerdata.h"
#include "devmode/devmodehandler.h"
#include "devmode/publicsync.h"
#include "devmodefixture.h"
#include "fakecore.h"
#include "fakemgr_rules.h"
#include "model/devicemodel.h"
#include "model/devicemodel_plugin.h"
#include "model/lightsettings.h"
#include "settings/dmemulation.h"
#include "settings/privatedm.h"

using namespace KwDevmodeTest;
using Kwpf::CDevmodeHandler;
using Kwpf::CModifyDevmode;

namespace {

// The settings map, with the binary "PaperDimension" of paper options (width and length in
// thousandths of a millimetre) for the form search.
class SyncManager : public KwRulesTest::MapManager {
public:
    std::map<std::string, std::vector<int32_t>> dimensions;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        auto it = dimensions.find(option ? option : "");
        if (std::strcmp(feature, "PaperSize") != 0 || std::strcmp(attribute, "PaperDimension") != 0 ||
            it == dimensions.end())
            return E_FAIL;
        *type = 0;
        *data = reinterpret_cast<const BYTE*>(it->second.data());
        *size = static_cast<DWORD>(it->second.size() * sizeof(int32_t));
        return S_OK;
    }
    int Fields() { return std::stoi(values["DMFields"]); }
};

class CoreKindTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        previous_ = Kwpf::GetPpdModelValue();
        locale_ = KwPlat::GetLocale();
        Kwpf::SetPpdModelValue(Kwpf::kCoreKindUnidrv);
    }
    void TearDown() override {
        Kwpf::SetPpdModelValue(previous_);
        KwPlat::SetLocale(locale_);
    }
    void Country(unsigned code) {
        KwPlat::LocaleSettings settings = KwPlat::GetLocale();
        settings.countryCode = code;
        KwPlat::SetLocale(settings);
    }
    LONG previous_ = 0;
    KwPlat::LocaleSettings locale_;
};

using ModifyDevmodeTest = CoreKindTest;

TEST_F(ModifyDevmodeTest, TrueTypeOptionFollowsTheFontSettingAndTheLocale) {
    struct Case {
        const char* font;
        const char* pdl;
        unsigned country;
        const char* expected;
    } cases[] = {
        {"UseTrueTypeFont", "PCL", 1, "Bitmap"},
        {"UsePrinterFont", "PCL", 7, "Bitmap"},
        {"UsePrinterFont", "PCL", 359, "Bitmap"},
        {"UsePrinterFont", "PCL", 1, "SubDev"},
        {"UsePrinterFont", "PS", 7, "SubDev"},
    };
    for (const Case& c : cases) {
        Country(c.country);
        SyncManager m;
        m.values = {{"TrueTypeFont", c.font}, {"PDLKind", c.pdl}, {"TTOption", "None"}};
        CModifyDevmode modify(&m, nullptr);
        EXPECT_TRUE(modify.SyncTrueTypeOption("TTOption"));
        EXPECT_EQ(m.values["TTOption"], c.expected) << c.font << " " << c.country;
    }
    SyncManager unreadable;
    CModifyDevmode modify(&unreadable, nullptr);
    EXPECT_FALSE(modify.SyncTrueTypeOption("TTOption"));
}

TEST_F(ModifyDevmodeTest, FontSettingFollowsTheTrueTypeOptionOnOpen) {
    struct Case {
        const char* option;
        const char* font;
        const char* pdl;
        unsigned country;
        const char* expectedOption;
        const char* expectedFont;
    } cases[] = {
        {"SubDev", "UsePrinterFont", "PS", 1, "SubDev", "UsePrinterFont"},
        {"SubDev", "UseTrueTypeFont", "PS", 1, "SubDev", "UseTrueTypeFontReplacePrinterFont"},
        {"Bitmap", "UsePrinterFont", "PS", 1, "Bitmap", "UseTrueTypeFont"},
        // A bitmap locale with PCL turns the public option to "Bitmap" first.
        {"SubDev", "UsePrinterFont", "PCL", 30, "Bitmap", "UseTrueTypeFont"},
    };
    for (const Case& c : cases) {
        Country(c.country);
        SyncManager m;
        m.values = {{"TTOption", c.option}, {"TrueTypeFont", c.font}, {"PDLKind", c.pdl}};
        CModifyDevmode modify(&m, nullptr);
        EXPECT_TRUE(modify.SyncTrueTypeFromPublic()) << c.option << " " << c.font;
        EXPECT_EQ(m.values["TTOption"], c.expectedOption);
        EXPECT_EQ(m.values["TrueTypeFont"], c.expectedFont);
    }
}

TEST_F(ModifyDevmodeTest, PaperSourceFollowsOnlyForApplicationTraySelection) {
    SyncManager m;
    m.values = {{"PaperTraySelectionMethod", "Application"}, {"DefaultSource", "FormSource"}, {"InputBin", "Tray2"}};
    CModifyDevmode modify(&m, nullptr);
    EXPECT_TRUE(modify.SyncInputBinFromPublic());
    EXPECT_EQ(m.values["InputBin"], "Tray2");  // "FormSource" is never taken over
    m.values["DefaultSource"] = "Tray1";
    EXPECT_TRUE(modify.SyncInputBinFromPublic());
    EXPECT_EQ(m.values["InputBin"], "Tray1");
    m.values["InputBin"] = "Tray3";
    EXPECT_TRUE(modify.UpdateDefaultSource());
    EXPECT_EQ(m.values["DefaultSource"], "Tray3");

    m.values["PaperTraySelectionMethod"] = "Driver";
    m.values["InputBin"] = "Tray4";
    EXPECT_TRUE(modify.UpdateDefaultSource());
    EXPECT_EQ(m.values["DefaultSource"], "Tray3");
    // An unreadable source fails the rule.
    m.values["PaperTraySelectionMethod"] = "Application";
    m.values.erase("DefaultSource");
    EXPECT_FALSE(modify.SyncInputBinFromPublic());
    EXPECT_EQ(m.values["InputBin"], "Tray4");
}

TEST_F(ModifyDevmodeTest, ColorModeOnApply) {
    struct Case {
        std::map<std::string, std::string> values;
        bool result;
        const char* colorMode;   // "" : not written
        const char* outputColor;
    } cases[] = {
        {{{"OutputColor", "Color"}, {"LimitColorMode", "On"}, {"ApplicationSpecifyDmColor", "On"}}, true, "Mono",
         "Gray"},
        {{{"OutputColor", "Gray"}, {"ApplicationSpecifyDmColor", "Off"}, {"HalftonePrint", "Off"}}, true, "Mono",
         "Gray"},
        {{{"OutputColor", "Gray"}, {"ApplicationSpecifyDmColor", "Off"}, {"HalftonePrint", "On"}}, true, "Color",
         "Gray"},
        {{{"OutputColor", "Color"}, {"ApplicationSpecifyDmColor", "On"}}, true, "Color", "Color"},
        // Without ApplicationSpecifyDmColor the halftone switch decides; unreadable, the rule fails.
        {{{"OutputColor", "Gray"}}, false, "", "Gray"},
        // An unreadable colour counts as "Gray" but is not written.
        {{{"ApplicationSpecifyDmColor", "On"}}, true, "Mono", ""},
    };
    for (const Case& c : cases) {
        SyncManager m;
        m.values = c.values;
        CModifyDevmode modify(&m, nullptr);
        EXPECT_EQ(modify.UpdateColorMode(), c.result);
        EXPECT_EQ(m.values.count("ColorMode") ? m.values["ColorMode"] : "", c.colorMode);
        EXPECT_EQ(m.values.count("OutputColor") ? m.values["OutputColor"] : "", c.outputColor);
    }
    // A refused OutputColor ends the rule.
    SyncManager refused;
    refused.values = {{"OutputColor", "Color"}, {"LimitColorMode", "On"}};
    refused.refused = {"OutputColor"};
    CModifyDevmode modify(&refused, nullptr);
    EXPECT_FALSE(modify.UpdateColorMode());
    EXPECT_EQ(refused.values.count("ColorMode"), 0u);
}

TEST_F(ModifyDevmodeTest, ColorFromPublicFields) {
    // LimitColorMode switches the application's colour off and the settings win.
    SyncManager m;
    m.values = {{"ApplicationSpecifyDmColor", "On"}, {"LimitColorMode", "On"}, {"OutputColor", "Color"},
                {"HalftonePrint", "Off"}};
    CModifyDevmode modify(&m, nullptr);
    EXPECT_TRUE(modify.SyncColorFromPublic());
    EXPECT_EQ(m.values["ApplicationSpecifyDmColor"], "Off");
    EXPECT_EQ(m.values["OutputColor"], "Gray");
    EXPECT_EQ(m.values["ColorMode"], "Mono");

    // A print ticket that asked for mono through the public colour turns the setting grey.
    SyncManager ticket;
    ticket.values = {{"ApplicationSpecifyDmColor", "Off"}, {"IsSetByPrintTicket", "True"}, {"OutputColor", "Color"},
                     {"DMFields", std::to_string(DM_COLOR)}, {"ColorMode", "Mono"}};
    CModifyDevmode fromTicket(&ticket, nullptr);
    EXPECT_TRUE(fromTicket.SyncColorFromPublic());
    EXPECT_EQ(ticket.values["OutputColor"], "Gray");

    // The application's colour counts: a public "Color" leaves the setting alone.
    SyncManager app;
    app.values = {{"ApplicationSpecifyDmColor", "On"}, {"OutputColor", "Color"}, {"DMFields", std::to_string(DM_COLOR)},
                  {"ColorMode", "Color"}};
    CModifyDevmode fromApp(&app, nullptr);
    EXPECT_TRUE(fromApp.SyncColorFromPublic());
    EXPECT_EQ(app.values["OutputColor"], "Color");
    EXPECT_EQ(app.values["ColorMode"], "Color");

    // Otherwise the settings are written to the public colour.
    SyncManager settings;
    settings.values = {{"ApplicationSpecifyDmColor", "Off"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"},
                       {"ColorMode", "Color"}};
    CModifyDevmode fromSettings(&settings, nullptr);
    EXPECT_TRUE(fromSettings.SyncColorFromPublic());
    EXPECT_EQ(settings.values["ColorMode"], "Mono");
}

TEST_F(ModifyDevmodeTest, PostScriptCollateBitNeedsSpoolingOrADisk) {
    Kwpf::SetPpdModelValue(Kwpf::kCoreKindPostScript);
    const int collateAndCopies = DM_COLLATE | DM_COPIES;
    struct Case {
        std::map<std::string, std::string> values;
        bool result;
        int fields;
    } cases[] = {
        {{{"Collate", "On"}, {"MetafileSpool", "False"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, true, DM_COPIES},
        {{{"Collate", "On"}, {"MetafileSpool", "False"}, {"RamDisk", "False"}}, true, collateAndCopies},
        {{{"Collate", "On"}, {"MetafileSpool", "True"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, true,
         collateAndCopies},
        {{{"Collate", "Off"}, {"MetafileSpool", "False"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, true,
         collateAndCopies},
        {{{"Collate", "On"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, false, collateAndCopies},
        {{{"MetafileSpool", "False"}, {"HardDisk", "False"}, {"RamDisk", "False"}}, false, collateAndCopies},
    };
    for (const Case& c : cases) {
        SyncManager m;
        m.values = c.values;
        m.values["DMFields"] = std::to_string(collateAndCopies);
        CModifyDevmode modify(&m, nullptr);
        EXPECT_EQ(modify.UpdateCollateField(nullptr), c.result);
        EXPECT_EQ(m.Fields(), c.fields);
    }
    // With the core's spooling option in place of MetafileSpool.
    FakeCoreHelper core;
    core.options["%MetafileSpooling"] = "True";
    std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    Kwpf::CDMLiteAccess light(nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, &core, 0);
    SyncManager m;
    m.values = {{"Collate", "On"}, {"HardDisk", "False"}, {"RamDisk", "False"},
                {"DMFields", std::to_string(collateAndCopies)}};
    CModifyDevmode modify(&m, &light);
    EXPECT_TRUE(modify.UpdateCollateField(&core));
    EXPECT_EQ(m.Fields(), collateAndCopies);
}

TEST_F(ModifyDevmodeTest, ApplyRunsEveryRuleForTheCore) {
    SyncManager m;
    m.values = {{"TrueTypeFont", "UseTrueTypeFont"}, {"TTOption", "SubDev"},
                {"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray2"},
                {"ImageAdjustmentMode", "ICMAdjustment"}, {"OutputColor", "Color"},
                {"ApplicationSpecifyDmColor", "On"}, {"ApplyZoomToApplication", "On"},
                {"PaperSize", "A4"}, {"ChangePaperInfoHandling", "On"},
                {"DMFields", "0"}};
    CModifyDevmode modify(&m, nullptr);
    EXPECT_TRUE(modify.UpdatePublicDevmode());
    EXPECT_EQ(m.values["TTOption"], "Bitmap");
    EXPECT_EQ(m.values["DefaultSource"], "Tray2");
    EXPECT_EQ(m.values["ICMMethod"], "System");
    EXPECT_EQ(m.values["ColorMode"], "Color");
    EXPECT_EQ(m.Fields(), DM_ICMMETHOD | DM_SCALE | DM_PAPERLENGTH | DM_PAPERWIDTH);

    // A failing rule fails the whole update, the others still run.
    m.values.erase("TrueTypeFont");
    m.values["ApplyZoomToApplication"] = "Off";
    EXPECT_FALSE(modify.UpdatePublicDevmode());
    EXPECT_EQ(m.Fields() & DM_SCALE, 0);

    // ZRN in general graphics mode never asks for system colour management.
    m.values["PDLKind"] = "ZRN";
    m.values["GraphicsMode"] = "General";
    EXPECT_TRUE(modify.UpdateICMMethod());
    EXPECT_EQ(m.values["ICMMethod"], "None");
}

TEST_F(ModifyDevmodeTest, OpenTakesTheRecordedFormAndTheCustomSize) {
    SyncManager m;
    m.values = {{"PaperSize", "SpecifySize"}, {"PaperWidth", "1480"}, {"PaperLength", "2100"},
                {"PaperTraySelectionMethod", "Driver"}, {"TTOption", "Bitmap"},
                {"TrueTypeFont", "UseTrueTypeFont"}, {"ApplicationSpecifyDmColor", "On"},
                {"OutputColor", "Color"}};
    CModifyDevmode modify(&m, nullptr);
    EXPECT_TRUE(modify.UpdateSettingsFromPublicDevmode());
    EXPECT_EQ(m.values["CustomPageWidth"], "1480");
    EXPECT_EQ(m.values["CustomPageLength"], "2100");
    EXPECT_EQ(m.values["PaperSize"], "SpecifySize");

    // The form search compares the form number and the size in tenths of a millimetre.
    m.lists[{"PaperSize", 0}] = {"A4", "A5", "A5Other"};
    m.attributes["PaperSize/A4/FormID"] = {"9"};
    m.attributes["PaperSize/A5/FormID"] = {"11"};
    m.attributes["PaperSize/A5Other/FormID"] = {"11"};
    m.dimensions["A4"] = {210000, 297000};
    m.dimensions["A5"] = {148000, 211000};
    m.dimensions["A5Other"] = {148000, 210000};
    std::string option;
    EXPECT_TRUE(modify.FindPaperSizeByForm(11, option));
    EXPECT_EQ(option, "A5Other");
    EXPECT_FALSE(modify.FindPaperSizeByForm(9, option));

    // The last merge recorded form 11 with DM_PAPERSIZE while the model says 9: the matching
    // option is taken before PaperSize is set again.
    m.values["dmPaperSize"] = "9";
    m.values["PaperSize"] = "A4";
    m.SetPublicPaperSize(11, DM_PAPERSIZE);
    EXPECT_TRUE(modify.UpdateSettingsFromPublicDevmode());
    EXPECT_EQ(m.values["PaperSize"], "A5Other");
    // Without the bit the recorded number is not looked at.
    m.values["PaperSize"] = "A4";
    m.SetPublicPaperSize(11, 0);
    EXPECT_TRUE(modify.UpdateSettingsFromPublicDevmode());
    EXPECT_EQ(m.values["PaperSize"], "A4");

    m.values.erase("PaperLength");
    EXPECT_FALSE(modify.FindPaperSizeByForm(11, option));
}

TEST(ModifyDevmodeAccessTest, WithoutAnySourceEverythingFails) {
    CModifyDevmode modify(nullptr, nullptr);
    std::string text;
    int value = 0;
    EXPECT_EQ(modify.GetValue("TTOption", text), E_FAIL);
    EXPECT_EQ(modify.GetIntValue("DMFields", value), E_FAIL);
    EXPECT_EQ(modify.SetValue("TTOption", "Bitmap"), E_FAIL);
    EXPECT_EQ(modify.SetIntValue("DMFields", 1), E_FAIL);
    EXPECT_FALSE(modify.IsSetByPrintTicket());
    EXPECT_FALSE(modify.UpdatePublicDevmode());
    EXPECT_FALSE(modify.UpdateSettingsFromPublicDevmode());
}

// ---- Over the sample printer ------------------------------------------------------------

// Forms of the printer's form database for the tests: 9 is A4, 11 A5.
bool TestForms(HANDLE, DWORD number, LONG* shorter, LONG* longer) {
    if (number == 9) {
        *shorter = 2100;
        *longer = 2970;
        return true;
    }
    if (number == 11) {
        *shorter = 1480;
        *longer = 2100;
        return true;
    }
    return false;
}

const char kPaperHandlingOverlay[] =
    "*Feature: ChangePaperInfoHandling\n{\n    *OEMDataType: PRINTERDATA\n    *InputType: PickOne\n"
    "    *DataType: BYTE\n    *Option: Off\n    *Option: On\n    *DefaultOption: On\n}\n";

class PublicSyncPrinterTest : public DevmodePrinterTest {
protected:
    void SetUp() override {
        DevmodePrinterTest::SetUp();
        Kwpf::SetFormSizeSource(TestForms);
    }
    void TearDown() override {
        Kwpf::SetFormSizeSource(nullptr);
        DevmodePrinterTest::TearDown();
    }
    static DEVMODEW Public(DWORD fields, short paper, short width, short length) {
        DEVMODEW dm{};
        dm.dmSize = sizeof(DEVMODEW);
        dm.dmFields = fields;
        dm.dmPaperSize = paper;
        dm.dmPaperWidth = width;
        dm.dmPaperLength = length;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        return dm;
    }
    OEMDMPARAM Request(DEVMODEW* in, DEVMODEW* out) {
        OEMDMPARAM request{};
        request.cbSize = sizeof(request);
        request.hPrinter = printer_;
        request.pPublicDMIn = in;
        request.pPublicDMOut = out;
        request.pOEMDMIn = part_.data();
        request.pOEMDMOut = part_.data();
        request.cbBufSize = static_cast<DWORD>(part_.size());
        return request;
    }
    // A valid part of the handler's full size with zero data.
    void SizePartFor(CDevmodeHandler& handler) {
        PartFields fields;
        fields.size = handler.GetPrivateDevmodeSize();
        fields.fill = 0;
        part_ = MakePart(fields);
    }
    std::vector<BYTE> part_ = MakePart(PartFields());
};

constexpr DWORD kLengthWidth = DM_PAPERLENGTH | DM_PAPERWIDTH;

TEST_F(PublicSyncPrinterTest, MergeWithPaperInfoHandlingTakesTheApplicationsPaper) {
    Install(false, kPaperHandlingOverlay, u"kwmf4500_paperinfo.dxdt");
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    struct Case {
        DEVMODEW in;
        short paper, width, length;
        DWORD fields;
    } cases[] = {
        {Public(DM_PAPERSIZE, DMPAPER_USER, 2100, 2970), DMPAPER_USER, 2100, 2970, DM_PAPERSIZE | kLengthWidth},
        {Public(DM_PAPERSIZE, 11, 0, 0), 11, 1480, 2100, DM_PAPERSIZE | kLengthWidth},
        // A custom size without both sides, and a form the printer does not have: the number only.
        {Public(DM_PAPERSIZE, DMPAPER_USER, 0, 2970), DMPAPER_USER, 1, 1, DM_PAPERSIZE},
        {Public(DM_PAPERSIZE, 77, 0, 0), 77, 1, 1, DM_PAPERSIZE},
    };
    for (Case& c : cases) {
        DEVMODEW out = Public(0, 1, 1, 1);
        OEMDMPARAM request = Request(&c.in, &out);
        handler.ApplyPaperInfo(&request);
        EXPECT_EQ(out.dmPaperSize, c.paper);
        EXPECT_EQ(out.dmPaperWidth, c.width);
        EXPECT_EQ(out.dmPaperLength, c.length);
        EXPECT_EQ(out.dmFields, c.fields);
    }
    // A public DEVMODE shorter than the paper fields' end is never touched.
    DEVMODEW in = Public(DM_PAPERSIZE, 9, 0, 0);
    DEVMODEW out = Public(0, 1, 1, 1);
    out.dmSize = 83;
    OEMDMPARAM request = Request(&in, &out);
    handler.ApplyPaperInfo(&request);
    EXPECT_EQ(out.dmPaperSize, 1);
    EXPECT_EQ(out.dmFields, 0u);
}

TEST_F(PublicSyncPrinterTest, MergeMatchesTheSizeToTheApplicationsForm) {
    Install(false);  // no ChangePaperInfoHandling: the size is matched to the form
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    struct Case {
        DEVMODEW in;
        DEVMODEW out;
        short paper, width, length;
        DWORD fields;
    } cases[] = {
        // Turned A4 within 1 mm: the form number, its sides, DM_PAPERSIZE alone.
        {Public(DM_PAPERSIZE, 9, 0, 0), Public(kLengthWidth, 0, 2975, 2105), 9, 2100, 2970, DM_PAPERSIZE},
        {Public(DM_PAPERSIZE, 9, 0, 0), Public(kLengthWidth, 0, 2090, 2980), 9, 2100, 2970, DM_PAPERSIZE},
        // 1.1 mm off: a custom size.
        {Public(DM_PAPERSIZE, 9, 0, 0), Public(kLengthWidth, 0, 2111, 2970), DMPAPER_USER, 2111, 2970,
         DM_PAPERSIZE | kLengthWidth},
        // A form the printer does not have.
        {Public(DM_PAPERSIZE, 77, 0, 0), Public(kLengthWidth, 0, 2100, 2970), DMPAPER_USER, 2100, 2970,
         DM_PAPERSIZE | kLengthWidth},
        // An output that already names its paper is left alone.
        {Public(DM_PAPERSIZE, 9, 0, 0), Public(DM_PAPERSIZE | kLengthWidth, 11, 2100, 2970), 11, 2100, 2970,
         DM_PAPERSIZE | kLengthWidth},
    };
    for (Case& c : cases) {
        OEMDMPARAM request = Request(&c.in, &c.out);
        handler.ApplyPaperInfo(&request);
        EXPECT_EQ(c.out.dmPaperSize, c.paper);
        EXPECT_EQ(c.out.dmPaperWidth, c.width);
        EXPECT_EQ(c.out.dmPaperLength, c.length);
        EXPECT_EQ(c.out.dmFields, c.fields);
        EXPECT_EQ(c.out.dmOrientation, DMORIENT_PORTRAIT);  // only the rendering side turns
    }
}

TEST_F(PublicSyncPrinterTest, RenderingSideTurnsALandscapeCustomSize) {
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideRendering);
    DEVMODEW in = Public(0, 0, 0, 0);
    DEVMODEW out = Public(DM_PAPERSIZE | kLengthWidth, DMPAPER_USER, 2970, 2100);
    OEMDMPARAM request = Request(&in, &out);
    handler.ApplyPaperInfo(&request);
    EXPECT_EQ(out.dmPaperWidth, 2100);
    EXPECT_EQ(out.dmPaperLength, 2970);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    // Through the merge itself as well; a portrait custom size stays.
    out = Public(DM_PAPERSIZE | kLengthWidth, DMPAPER_USER, 2100, 2970);
    SizePartFor(handler);
    std::vector<BYTE> merged = part_;
    request = Request(&in, &out);
    request.pOEMDMOut = merged.data();
    ASSERT_EQ(handler.Merge(&request), S_OK);
    EXPECT_EQ(out.dmPaperWidth, 2100);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
}

// The public fields that the light access writes after a merge, and the first-use update.
TEST_F(PublicSyncPrinterTest, FirstUseUpdateSetsTheCorePaperOnce) {
    Install(false);
    SetMeasurement(1);
    struct Case {
        LONG kind;
        BYTE usMeasure;
        const char* feature;
        const char* paper;
    } cases[] = {
        {Kwpf::kCoreKindUnidrv, 1, "PaperSize", "LETTER"},  // the GPD's own keyword
        {Kwpf::kCoreKindUnidrv, 0, "PaperSize", "A4"},
        {Kwpf::kCoreKindPostScript, 1, "PageSize", "Letter"},
    };
    for (const Case& c : cases) {
        Kwpf::SetPpdModelValue(c.kind);
        PartFields fields;
        fields.firstUse = 1;
        fields.usMeasure = c.usMeasure;
        std::vector<BYTE> devmode = MakeFullDevmode(16, MakePart(fields));
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmFields = DM_SCALE | DM_COLLATE;
        dm->dmICMMethod = DMICMMETHOD_SYSTEM;
        BYTE* part = devmode.data() + sizeof(DEVMODEW) + 16;
        FakeCoreHelper core;
        CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        EXPECT_TRUE(handler.UpdatePublicFields(dm, part, &core));
        EXPECT_EQ(core.SetValue(c.feature), c.paper);
        EXPECT_EQ(part[28], 0);  // first use done
        if (c.kind == Kwpf::kCoreKindUnidrv) {
            // The public fields follow the settings: no colour management asked for, no
            // application zoom, and a first-use ICM intent.
            EXPECT_EQ(dm->dmICMMethod, DWORD(DMICMMETHOD_NONE));
            EXPECT_EQ(dm->dmFields & DM_SCALE, 0u);
            EXPECT_NE(dm->dmFields & DM_ICMMETHOD, 0u);
            EXPECT_EQ(dm->dmICMIntent, 1u);
        } else {
            EXPECT_EQ(core.SetValue("%MetafileSpooling"), "False");
        }
        // A second update leaves the core's paper alone.
        FakeCoreHelper again;
        EXPECT_TRUE(handler.UpdatePublicFields(dm, part, &again));
        EXPECT_EQ(again.SetValue(c.feature), "");
    }
}

// Under PostScript a merge keeps the collate bit only when the printer can hold a collated job:
// its hard disk, an installed device option that only the per-user device caches let the
// update read. One handler serves every merge and sees each change of the option.
TEST_F(PublicSyncPrinterTest, PostScriptMergeKeepsCollateOnlyWithAHardDisk) {
    Install(false);
    Kwpf::SetPpdModelValue(Kwpf::kCoreKindPostScript);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    struct Case {
        const char16_t* hardDisk;  // null: the sample's default, a hard disk
        const char* spooling;      // the core's "%MetafileSpooling"
        bool kept;
    } cases[] = {
        {nullptr, "False", true}, {u"False", "False", false}, {u"True", "False", true},
        {u"False", "False", false}, {u"False", "True", true},
    };
    for (const Case& c : cases) {
        if (c.hardDisk) {
            ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"DriverSettings", u"HardDisk", c.hardDisk));
        }
        std::vector<BYTE> devmode = MakeFullDevmode(16, MakePart(PartFields()));
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmFields = DM_COLLATE | DM_COPIES;
        dm->dmCollate = DMCOLLATE_TRUE;
        BYTE* part = devmode.data() + sizeof(DEVMODEW) + 16;
        FakeCoreHelper core;
        core.options["%MetafileSpooling"] = c.spooling;
        EXPECT_TRUE(handler.UpdatePublicFields(dm, part, &core));
        const char* disk = c.hardDisk ? "set" : "default";
        EXPECT_EQ((dm->dmFields & DM_COLLATE) != 0, c.kept) << disk << " " << c.spooling;
        EXPECT_EQ(dm->dmFields & DM_COPIES, DWORD(DM_COPIES));
    }
}

TEST_F(PublicSyncPrinterTest, LightAccessCarriesSettingsIntoThePublicFieldsAndBack) {
    Install(false);
    std::vector<BYTE> devmode = MakeFullDevmode(16, MakePart(PartFields()));
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    BYTE* part = devmode.data() + sizeof(DEVMODEW) + 16;
    Kwpf::CDMLiteAccess light(printer_, Description(), dm, part, nullptr, 64);
    light.LoadFeatureTables(false);
    CModifyDevmode modify(nullptr, &light);
    // Settings to the public DEVMODE.
    ASSERT_EQ(modify.SetValue("TTOption", "Bitmap"), S_OK);
    EXPECT_EQ(dm->dmTTOption, DMTT_BITMAP);
    ASSERT_EQ(modify.SetIntValue("DMFields", DM_SCALE), S_OK);
    EXPECT_TRUE(modify.UpdateScaleField());
    EXPECT_EQ(dm->dmFields, 0u);
    // The public DEVMODE to the settings.
    dm->dmTTOption = DMTT_SUBDEV;
    dm->dmPaperWidth = 1480;
    dm->dmFields = DM_COLOR;
    std::string text;
    int value = 0;
    ASSERT_EQ(modify.GetValue("TTOption", text), S_OK);
    EXPECT_EQ(text, "SubDev");
    ASSERT_EQ(modify.GetIntValue("PaperWidth", value), S_OK);
    EXPECT_EQ(value, 1480);
    ASSERT_EQ(modify.GetIntValue("DMFields", value), S_OK);
    EXPECT_EQ(value, DM_COLOR);
}

// ---- DEVMODE emulation over the sample's ".cfg" -----------------------------------------

// The sample's [DME,1] section maps the application's bins with the built-in map (14 is
// TRAY2 there), an application's bin 99 to MANUAL, its media types with the built-in map, takes
// collate by the mapped value, ignores the application's orientation bit and keeps the form
// database on.
const char kEmulationOverlay[] =
    "*Feature: DevmodeEmulation\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
    "    *DataType: BYTE\n    *Option: Off\n    *Option: On\n    *DefaultOption: On\n}\n"
    "*Feature: BypassPaperType\n{\n    *OEMDataType: OEMDM_MUST\n    *InputType: PickOne\n"
    "    *DataType: BYTE\n"
    "    *Option: Plain\n    {\n        *Value: 0\n        *DdmMap: 0\n    }\n"
    "    *Option: Thick\n    {\n        *Value: 1\n        *DdmMap: 0x1\n    }\n"
    "    *Option: Transparency\n    {\n        *Value: 2\n        *DdmMap: 3\n    }\n"
    "    *DefaultOption: Plain\n}\n";

TEST_F(PublicSyncPrinterTest, SampleConfigurationTableHoldsTheMappingCases) {
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    Kwpf::DevmodeEmulationTable* table = handler.GetEmulationTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->present, 1u);
    EXPECT_EQ(table->formDbMode, 1);
    struct Case {
        int item;
        int32_t windows;
        int32_t driver;
    } cases[] = {
        {Kwpf::kDmeBin, 14, 3},    // bin.TRAY2=14 over the built-in (1, 14)
        {Kwpf::kDmeBin, 8, 1},     // built-in
        {Kwpf::kDmeBin, 11, 4},    // built-in, the mapped record first
        {Kwpf::kDmeBin, 99, 4},    // bin.MANUAL=99, appended
        {Kwpf::kDmeBin, 300, 300}, // no record, default 0
        {Kwpf::kDmeMedia, 3, 514}, // built-in media map
        {Kwpf::kDmeCollate, 0, 0},
        {Kwpf::kDmeCollate, 1, 1},
    };
    for (const Case& c : cases) {
        int32_t driver = -1;
        ASSERT_EQ(Kwpf::MapDmeValue(&table->items[c.item], c.windows, &driver), 1);
        EXPECT_EQ(driver, c.driver) << c.item << " " << c.windows;
    }
    // collate.merge=2: the collate bit follows the mapped value; fields.ORIENTATION=1 drops the
    // orientation bit; bin and media merge 1, resolution by default.
    DWORD out = 0;
    ASSERT_EQ(Kwpf::ComputeDmeFields(table, DM_ORIENTATION | DM_COPIES, 0, &out), 1);
    EXPECT_EQ(out, DWORD(DM_COPIES | DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_DEFAULTSOURCE | DM_MEDIATYPE));
    ASSERT_EQ(Kwpf::ComputeDmeFields(table, DM_COLLATE, 1, &out), 1);
    EXPECT_EQ(out & DM_COLLATE, 0u);
}

TEST_F(PublicSyncPrinterTest, EmulationTakesTheApplicationsFieldsOver) {
    Install(false, kEmulationOverlay, u"kwmf4500_emulation.dxdt");
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    SizePartFor(handler);
    std::vector<BYTE> out = part_;

    DEVMODEW in = Public(DM_ORIENTATION | DM_COLLATE | DM_DEFAULTSOURCE | DM_MEDIATYPE, 9, 0, 0);
    in.dmColor = DMCOLOR_COLOR;
    DEVMODEW publicOut = in;
    publicOut.dmDefaultSource = 14;
    publicOut.dmMediaType = 3;
    publicOut.dmCollate = 0;
    OEMDMPARAM request = Request(&in, &publicOut);
    request.pOEMDMOut = out.data();
    request.cbBufSize = static_cast<DWORD>(out.size());
    ASSERT_EQ(handler.ApplyDevmodeEmulation(&request), S_OK);
    EXPECT_EQ(publicOut.dmDefaultSource, 3);
    EXPECT_EQ(publicOut.dmMediaType, 514u);
    EXPECT_EQ(publicOut.dmCollate, 0);
    EXPECT_EQ(publicOut.dmFields,
              DWORD(DM_COLLATE | DM_DEFAULTSOURCE | DM_MEDIATYPE | DM_PRINTQUALITY | DM_YRESOLUTION));
    // The media type 514 is the option whose number is 1 (513 + 1).
    Kwpf::CDeviceModel_PlugIn model(Description(), out.data(), printer_);
    PCSTR option = nullptr;
    ASSERT_EQ(model.GetOption("BypassPaperType", &option), S_OK);
    EXPECT_STREQ(option, "Thick");

    // No request: E_FAIL; an unknown media type leaves the setting.
    EXPECT_EQ(handler.ApplyDevmodeEmulation(nullptr), E_FAIL);
    publicOut = in;
    publicOut.dmMediaType = 700;
    ASSERT_EQ(handler.ApplyDevmodeEmulation(&request), S_OK);
    ASSERT_EQ(model.GetOption("BypassPaperType", &option), S_OK);
    EXPECT_STREQ(option, "Thick");
}

TEST_F(PublicSyncPrinterTest, EmulatedResolutionComesFromTheUsersDefaultDevmode) {
    Install(false, kEmulationOverlay, u"kwmf4500_emulation.dxdt");
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    handler.GetEmulationTable()->items[Kwpf::kDmeResolution].merge = 0;
    SizePartFor(handler);
    std::vector<BYTE> out = part_;
    DEVMODEW in = Public(DM_PRINTQUALITY, 9, 0, 0);
    in.dmPrintQuality = 300;
    in.dmYResolution = 300;
    DEVMODEW publicOut = in;
    OEMDMPARAM request = Request(&in, &publicOut);
    request.pOEMDMOut = out.data();
    request.cbBufSize = static_cast<DWORD>(out.size());
    // A user without a default of their own keeps the output's resolution.
    ASSERT_EQ(handler.ApplyDevmodeEmulation(&request), S_OK);
    EXPECT_EQ(publicOut.dmPrintQuality, 300);
    EXPECT_EQ(publicOut.dmYResolution, 300);

    DEVMODEW mine{};
    mine.dmSize = sizeof mine;
    mine.dmPrintQuality = 1200;
    mine.dmYResolution = 600;
    PRINTER_INFO_9W record{&mine};
    ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<BYTE*>(&record), 0));
    publicOut = in;
    ASSERT_EQ(handler.ApplyDevmodeEmulation(&request), S_OK);
    EXPECT_EQ(publicOut.dmPrintQuality, 1200);
    EXPECT_EQ(publicOut.dmYResolution, 600);
}

TEST_F(PublicSyncPrinterTest, EmulationDoesNothingWhileTheSettingIsOff) {
    Install(false);  // the sample describes no DevmodeEmulation switch: off
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    DEVMODEW in = Public(DM_ORIENTATION, 9, 0, 0);
    DEVMODEW publicOut = in;
    publicOut.dmDefaultSource = 14;
    SizePartFor(handler);
    OEMDMPARAM request = Request(&in, &publicOut);
    ASSERT_EQ(handler.ApplyDevmodeEmulation(&request), S_OK);
    EXPECT_EQ(publicOut.dmDefaultSource, 14);
    EXPECT_EQ(publicOut.dmFields, DWORD(DM_ORIENTATION));
    // A private part smaller than the layout, or a public DEVMODE that ends before the media
    // type, is refused rather than read or written past its end.
    part_ = MakePart(PartFields());
    request = Request(&in, &publicOut);
    EXPECT_EQ(handler.ApplyDevmodeEmulation(&request), E_FAIL);
    SizePartFor(handler);
    request = Request(&in, &publicOut);
    publicOut.dmSize = offsetof(DEVMODEW, dmMediaType);
    EXPECT_EQ(handler.ApplyDevmodeEmulation(&request), E_FAIL);
    EXPECT_EQ(publicOut.dmDefaultSource, 14);
}

}  // namespace
