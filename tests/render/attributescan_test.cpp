// The pass over every feature for one attribute of the description: the features it passes over
// never have the attribute, and a description that has it is asked as before.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/devicemodelmgrps.h"
#include "coreprinters.h"
#include "model/attributescan.h"
#include "model/firstattribute.h"
#include "psprinterfixture.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using AttributeScanTest = KwRenderTest::SamplePSPrinterTest;

const char* const kAttributes[] = {"*PrintFeatureMap:", "*OrderDependency:", "*OEMDataType:",  "*FeatureProperty:",
                                   "*PPDKeywordMap:",   "*NoSuchAttribute:", "*CustomizeFlag:", "*FactoryDefault:",
                                   "*CustomizedDefault:", "*Bitmap:",        "*Action:",        "DefaultOption"};

// Every feature of the sample, plug-in, special and core ones, for attributes the description
// has and has not: the pass reads what the manager answers, and a feature passed over never
// answers the attribute.
TEST_F(AttributeScanTest, ReadsWhatTheManagerAnswersAndPassesOverOnlyFeaturesWithout) {
    Kwpf::CDeviceModelMgrPS manager(printer_, helper_, Devmode(), nullptr);
    ASSERT_TRUE(manager.IsInitialised());
    std::vector<std::string> features;
    ASSERT_EQ(manager.EnumFeatures(features), S_OK);
    ASSERT_GT(features.size(), 500u);
    size_t passedOver = 0;
    size_t found = 0;
    // Both ways of scanning: whether any feature has the attribute, and which features have it.
    for (const bool findFeatures : {false, true}) {
        for (const char* attribute : kAttributes) {
            const Kwpf::CAttributeScan scan(manager, attribute, findFeatures);
            for (const std::string& feature : features) {
                std::string expected = "expected", value = "read";
                const bool answered = Kwpf::GetFirstFeatureAttribute(manager, feature, attribute, expected);
                ASSERT_EQ(scan.Read(feature, value), answered) << feature << " " << attribute;
                if (answered) {
                    EXPECT_EQ(value, expected) << feature << " " << attribute;
                    ++found;
                }
                if (scan.MayHave(feature.c_str())) continue;
                ++passedOver;
                EXPECT_FALSE(answered) << feature << " " << attribute;
            }
        }
    }
    EXPECT_GT(found, features.size());
    // The sample's description names a PPD order only for the few settings a PostScript job
    // sets up, and no core feature for its own features.
    EXPECT_GT(passedOver, features.size());
    const Kwpf::CAttributeScan orders(manager, "*OrderDependency:", true);
    EXPECT_TRUE(orders.DescriptionHasKeyword());
    EXPECT_TRUE(orders.MayHave("SkipBlankPages"));
    EXPECT_FALSE(orders.MayHave("OutputColor"));
    EXPECT_TRUE(Kwpf::CAttributeScan(manager, "*OEMDataType:").DescriptionHasKeyword());
    // Keywords no entry of the sample has, the first not even a text of its description.
    for (const bool findFeatures : {false, true}) {
        EXPECT_FALSE(Kwpf::CAttributeScan(manager, "*PrintFeatureMap:", findFeatures).DescriptionHasKeyword());
        EXPECT_FALSE(Kwpf::CAttributeScan(manager, "*NoSuchAttribute:", findFeatures).DescriptionHasKeyword());
    }
    EXPECT_TRUE(Kwpf::CAttributeScan(manager, "*OEMDataType:").MayHave("NoSuchFeature"));
}

// A pass over the manager's own list asks by position: the answers are those by name, for every
// feature and attribute, and a list that is not the manager's own is asked by name.
TEST_F(AttributeScanTest, ByPositionAnswersAsByName) {
    Kwpf::CDeviceModelMgrPS manager(printer_, helper_, Devmode(), nullptr);
    ASSERT_TRUE(manager.IsInitialised());
    PCSTR* names = nullptr;
    DWORD count = 0;
    ASSERT_EQ(manager.GetFeatureArray(&names, &count), S_OK);
    ASSERT_GT(count, 500u);
    const std::vector<PCSTR> copy(names, names + count);
    size_t read = 0;
    for (const bool findFeatures : {false, true}) {
        for (const char* attribute : kAttributes) {
            const Kwpf::CAttributeScan scan(manager, attribute, findFeatures);
            for (PCSTR const* list : {static_cast<PCSTR const*>(names), copy.data()}) {
                for (DWORD i = 0; i < count; ++i) {
                    std::string expected = "expected", storage;
                    const bool answered = scan.Read(names[i], expected);
                    const char* text = scan.ReadTextAt(list, i, storage);
                    ASSERT_EQ(text != nullptr, answered) << names[i] << " " << attribute;
                    if (text) {
                        EXPECT_EQ(text, expected) << names[i] << " " << attribute;
                        ++read;
                    }
                    EXPECT_EQ(scan.MayHaveAt(list, i), scan.MayHave(names[i])) << names[i] << " " << attribute;
                }
            }
        }
    }
    EXPECT_GT(read, count);
}

// A description whose feature names a feature to carry its value: that feature is asked, and the
// rendering side's manager carries the value over.
TEST_F(AttributeScanTest, AFeatureMapInTheDescriptionIsStillFound) {
    const std::u16string name = u"KW Render PS Mapped";
    const std::u16string overlay = u"kwmf4500_scanmaptest.dxdt";
    std::ofstream(KwPlat::MapPath(KwPlat::GetDriverFolder()) + "/kwmf4500_scanmaptest.dxdt", std::ios::binary)
        << R"(*Feature: ScanTray
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *PrintFeatureMap: ScanTrayCopy
    *Option: Off
    *Option: On
    *DefaultOption: Off
}

*Feature: ScanTrayCopy
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: Off
}
)";
    KwPlat::PrinterDefinition printer;
    printer.name = name;
    printer.driverName = u"KW-MF4500 PS";
    printer.dataFile = KwTest::SamplePPDPath();
    printer.dependentFiles = KwTest::SampleDependentFiles(KwTest::kCoreSampleModel);
    printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + overlay);
    ASSERT_TRUE(KwPlat::AddPrinter(printer));
    std::u16string opened = name;
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(opened.data(), &handle, nullptr));
    {
        Kwpf::CDeviceModelMgrPS manager(handle, helper_, Devmode(), nullptr);
        ASSERT_TRUE(manager.IsInitialised());
        const Kwpf::CAttributeScan scan(manager, "*PrintFeatureMap:");
        EXPECT_TRUE(scan.DescriptionHasKeyword());
        EXPECT_TRUE(scan.MayHave("ScanTray"));
        EXPECT_EQ(manager.SetMappedOption("ScanTray", "On"), S_OK);
        std::string value;
        ASSERT_EQ(manager.GetOptionString("ScanTrayCopy", value), S_OK);
        EXPECT_EQ(value, "On");
    }
    ClosePrinter(handle);
}

}  // namespace
