// Building the device model manager: models by core, the feature-name list and its order, the
// class chosen for each feature, the features found only by name, second initialisations and
// the objects made once per manager.
#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/printerdata.h"
#include "mgrfixture.h"
#include "model/customization.h"
#include "model/feature.h"
#include "settings/privatedm.h"

namespace {

using Kwpf::CDeviceModelMgr;
using KwMgrTest::ManagerFixture;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

size_t Count(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), name));
}

std::vector<std::string> Tail(const std::vector<std::string>& list, size_t from) {
    return std::vector<std::string>(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
}

std::string NeedOptionUpdate(CDeviceModelMgr& manager, const char* feature) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (manager.GetFeatureAttribute(feature, "NeedOptionUpdate", &type, &data, &size) != S_OK || !data) {
        return "?";
    }
    return data[0] ? "1" : "0";
}

TEST(FeatureClassTableTest, ClassesAndFlagsByName) {
    struct Row {
        const char* name;
        bool gpd;
        const char* className;
        bool flag;
    };
    const Row rows[] = {
        {"PaperSize", true, "CFeature_PaperSize_Uni", true},
        {"PaperSize", false, "CFeature_PaperSize_PS", true},
        {"TrueTypeFont", true, "CFeature_TrueTypeFont", false},
        {"TrueTypeFont", false, "CFeature_PlugIn", false},
        {"TTOption", false, "CFeature_TrueTypeFont", false},
        {"TTOption", true, "CFeature_TrueTypeFont", false},
        {"OutputPaperSize", false, "CFeature_OutputPaperSize", true},
        {"CustomPageLength", true, "CFeature_CustomSize", false},
        {"SPPaperSize2nd", false, "CFeature_PaperSize_Common", true},
        {"MarginsEntry6_PaperSize", false, "CFeature_MarginsPaperSize", true},
        {"MarginsEntry7_PaperSize", false, "CFeature_PlugIn", false},
        {"PerfectBindingUnits", false, "CFeature_Units", false},
        {"FinishingSize", true, "CFeature_PaperSize_PerfectBinding_FinishingSize", true},
        {"CoverPaperSize", false, "CFeature_PaperSize_PerfectBinding_CoverPaperSize", true},
        {"wmLogfont", false, "CFeature_LogFont", false},
        {"papersize", false, "CFeature_PlugIn", false},
        {"Staple", true, "CFeature_PlugIn", false},
    };
    for (const Row& row : rows) {
        Kwpf::FeatureClassChoice choice = Kwpf::ChooseFeatureClass(row.name, row.gpd);
        EXPECT_STREQ(choice.className, row.className) << row.name << " gpd=" << row.gpd;
        EXPECT_EQ(choice.needOptionUpdate, row.flag) << row.name;
    }
}

TEST_F(ManagerFixture, PostScriptCoreListsPlugInFeaturesThenUnmappedCoreFeatures) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(Kwpf::GetPpdModelValue(), 1);
    const std::vector<std::string> names = Features(manager);
    ASSERT_GT(names.size(), manager.GetFirstCoreIndex());
    EXPECT_EQ(names.front(), "OutputColor");
    // The core part: the PPD's order without the features that plug-in features map
    // (PageSize, MediaType, OptionalTray, InputSlot, Duplex, Collate) and without "%CustomPageSize".
    EXPECT_EQ(Tail(names, manager.GetFirstCoreIndex()),
              (std::vector<std::string>{"Resolution", "ColorModel", "OutputBin", "DuplexUnit"}));
    // A plug-in feature mapped onto a core feature the PPD lacks is dropped.
    EXPECT_FALSE(Contains(names, "LargeCapacityFeeder"));
    EXPECT_EQ(manager.FindFeature("LargeCapacityFeeder"), nullptr);
    EXPECT_FALSE(Contains(names, "%CustomPageSize"));
    EXPECT_EQ(manager.FindFeature("%CustomPageSize"), nullptr);
    // Mapped features are listed under the plug-in name only.
    EXPECT_TRUE(Contains(names, "PaperKind"));
    EXPECT_FALSE(Contains(names, "MediaType"));
    // Plug-in features keep the description's order.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("PaperKind"), at("PaperSize"));
    EXPECT_LT(at("PaperSize"), at("TrueTypeFont"));
    EXPECT_LT(at("SPPaperSize"), at("SPPaperSize2nd"));
    EXPECT_LT(at("StampLevel"), static_cast<std::ptrdiff_t>(manager.GetFirstCoreIndex()));
}

TEST_F(ManagerFixture, UnidrvCoreListsItsOwnFeatures) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitUni(manager), S_OK);
    EXPECT_EQ(Kwpf::GetPpdModelValue(), 0);
    const std::vector<std::string> names = Features(manager);
    // The GPD's InputBin is the plug-in's paper source (InputSlot maps onto it), so it is no core
    // feature of its own.
    EXPECT_EQ(Tail(names, manager.GetFirstCoreIndex()),
              (std::vector<std::string>{"Orientation", "Resolution", "ColorMode", "OutputBin"}));
    EXPECT_TRUE(Contains(names, "InputSlot"));
    EXPECT_FALSE(Contains(names, "LargeCapacityFeeder"));
    EXPECT_FALSE(Contains(names, "MediaType"));
    EXPECT_EQ(Count(names, "PaperSize"), 1u);  // the GPD's PaperSize is mapped by the plug-in's
    EXPECT_EQ(Count(names, "Duplex"), 1u);     // and so is its Duplex
    // The GPD has no collate feature: the plug-in's mapping is dropped and the public one answers.
    EXPECT_FALSE(Contains(names, "Collate"));
}

TEST_F(ManagerFixture, SameNameInBothModelsIsListedTwiceAndReachesThePlugInFeature) {
    // A plug-in feature of its own with the name of one of the PPD's features, mapped onto none.
    HANDLE printer = InstallCustomizedPrinter(u"KW-MF4500 Overlay S",
                                              "*Feature: OutputBin\n{\n    *InputType: PickOne\n"
                                              "    *Option: Face\n    *DefaultOption: Face\n}\n");
    ASSERT_NE(printer, nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, printer), S_OK);
    const std::vector<std::string> names = Features(manager);
    EXPECT_EQ(Count(names, "OutputBin"), 2u);
    Kwpf::CFeature* outputBin = manager.FindFeature("OutputBin");
    ASSERT_NE(outputBin, nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::CFeature_PlugIn*>(outputBin), nullptr);
    // A plug-in feature mapped onto the core feature of its own name is listed once.
    EXPECT_EQ(Count(names, "Duplex"), 1u);
    EXPECT_EQ(Count(names, "InputSlot"), 1u);
    // Core-only features are core feature objects.
    EXPECT_NE(dynamic_cast<Kwpf::CFeature_GpdPpd*>(manager.FindFeature("ColorModel")), nullptr);
    EXPECT_EQ(outputBin->GetModelKind(), Kwpf::kModelPlugIn);
    EXPECT_EQ(manager.FindFeature("ColorModel")->GetModelKind(), Kwpf::kModelCore);
}

TEST_F(ManagerFixture, NeedOptionUpdateFollowsTheClassTable) {
    struct Row {
        const char* feature;
        const char* flag;
    };
    const Row rows[] = {{"PaperSize", "1"}, {"SPPaperSize", "1"}, {"SPPaperSize2nd", "1"},
                        {"wmPreviewPaperSize", "1"}, {"TTOption", "0"}, {"Units", "0"},
                        {"OutputColor", "0"}, {"OutputBin", "0"}};
    for (bool gpd : {false, true}) {
        CDeviceModelMgr manager;
        ASSERT_EQ(gpd ? InitUni(manager) : InitPS(manager), S_OK);
        for (const Row& row : rows) {
            EXPECT_EQ(NeedOptionUpdate(manager, row.feature), row.flag) << row.feature << " gpd=" << gpd;
        }
    }
}

TEST_F(ManagerFixture, PublicAndSystemFeaturesAreFoundByNameOnly) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmFields = DM_ORIENTATION;
    devmode.dmOrientation = DMORIENT_LANDSCAPE;
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, nullptr, &devmode), S_OK);
    const std::vector<std::string> names = Features(manager);
    // Public-only features answer but are not enumerated.
    Kwpf::CFeature* orientation = manager.FindFeature("Orientation");
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->GetModelKind(), Kwpf::kModelPublic);
    EXPECT_FALSE(Contains(names, "Orientation"));
    EXPECT_EQ(Option(manager, "Orientation"), "Landscape");
    // A public feature named like a listed one keeps the listed feature's object.
    ASSERT_NE(manager.FindFeature("Duplex"), nullptr);
    EXPECT_EQ(manager.FindFeature("Duplex")->GetModelKind(), Kwpf::kModelPlugIn);
    // Collate is the plug-in's, in the settings' own words, kept by the PPD's collate feature.
    ASSERT_NE(manager.FindFeature("Collate"), nullptr);
    EXPECT_EQ(manager.FindFeature("Collate")->GetModelKind(), Kwpf::kModelPlugIn);
    EXPECT_EQ(Option(manager, "Collate"), "On");
    for (const char* system : {"OSType", "CPUType", "PluginType"}) {
        EXPECT_NE(manager.FindFeature(system), nullptr) << system;
        EXPECT_FALSE(Contains(names, system)) << system;
    }
    // Without a public DEVMODE there are no public features.
    CDeviceModelMgr bare;
    ASSERT_EQ(InitPS(bare), S_OK);
    EXPECT_EQ(bare.FindFeature("Orientation"), nullptr);
}

TEST_F(ManagerFixture, SecondInitRebindsWithoutNewFeatures) {
    CDeviceModelMgr manager;
    ASSERT_EQ(manager.ReInit(1), E_FAIL);  // nothing built yet
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_EQ(manager.GetInitMode(), 1);
    ASSERT_EQ(InitPS(manager), S_OK);
    const std::vector<std::string> first = Features(manager);
    Kwpf::CFeature* paper = manager.FindFeature("PaperSize");
    Kwpf::CQrzInfo* qrz = manager.GetQrzInfo();
    Kwpf::DevmodeEmulationHolder* emulation = manager.GetDevmodeEmulation();
    ASSERT_NE(qrz, nullptr);
    ASSERT_NE(emulation, nullptr);

    IPrintCoreHelperPS* other = NewPSHelper();
    ASSERT_NE(other, nullptr);
    manager.SetCoreHelperPS(other);
    EXPECT_EQ(manager.Init(2), S_OK);
    EXPECT_EQ(manager.GetInitMode(), 2);
    EXPECT_EQ(Features(manager), first);
    EXPECT_EQ(manager.FindFeature("PaperSize"), paper);
    EXPECT_EQ(manager.GetQrzInfo(), qrz);
    EXPECT_EQ(manager.GetDevmodeEmulation(), emulation);
    EXPECT_EQ(manager.GetCoreHelperPS(), other);
    EXPECT_EQ(manager.ReInit(3), S_OK);
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetInitMode(), 3);
    EXPECT_EQ(Features(manager), first);
}

TEST_F(ManagerFixture, InitFailsWithoutDescriptionOrCore) {
    {
        CDeviceModelMgr manager;
        manager.SetPrinterHandle(printer_);
        manager.SetDeviceDescription(description_);
        EXPECT_EQ(manager.Init(1), E_FAIL);  // no core helper
        EXPECT_FALSE(manager.IsInitialised());
        std::vector<std::string> names;
        EXPECT_EQ(manager.EnumFeatures(names), S_OK);
        EXPECT_TRUE(names.empty());
        std::string option;
        EXPECT_EQ(manager.GetOptionString("OutputColor", option), E_FAIL);
        EXPECT_EQ(manager.GetQrzInfo(), nullptr);
        EXPECT_EQ(manager.GetDevmodeEmulation(), nullptr);
    }
    {
        CDeviceModelMgr manager;
        manager.SetCoreHelperPS(NewPSHelper());
        manager.SetPrinterHandle(printer_);
        EXPECT_EQ(manager.Init(1), E_FAIL);  // no description
        EXPECT_EQ(manager.ReInit(1), E_FAIL);
    }
}

TEST_F(ManagerFixture, ConstructionStateAndPlainSetters) {
    CDeviceModelMgr manager;
    EXPECT_EQ(manager.GetLastStoreKind(), 10u);
    EXPECT_EQ(manager.GetPrinterHandle(), nullptr);
    EXPECT_EQ(manager.GetPublicDevmode(), nullptr);
    EXPECT_EQ(manager.GetCoreHelperUni(), nullptr);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_FALSE(manager.IsCustomizedDriver());
    manager.SetLastStoreKind(6);
    EXPECT_EQ(manager.GetLastStoreKind(), 6u);
    manager.SetPublicPaperSize(9, DM_PAPERSIZE);
    SHORT paper = 0;
    DWORD flag = 0;
    manager.GetPublicPaperSize(&paper, &flag);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(flag, static_cast<DWORD>(DM_PAPERSIZE));
    // The numbered-item operations serve nothing here.
    LONG value = 5;
    EXPECT_EQ(manager.DdmGetItemNumber(nullptr, 0, 1000, &value), E_FAIL);
    EXPECT_EQ(value, 5);
    std::list<DWORD> ids{7};
    manager.DdmEnumItemIds(ids);
    EXPECT_EQ(ids, std::list<DWORD>{7});
    DWORD itemClass = 3;
    EXPECT_EQ(manager.DdmGetItemType(1000, &itemClass), 0u);
    std::list<std::string> values;
    EXPECT_FALSE(manager.DdmEnumItemValues(1000, values));
}

// The DEVMODE emulation table comes from the driver's ".cfg" file through the settings
// stores' loader; the holder exists even when there is no table.
struct FakeTable {
    BYTE formDb;
};
std::vector<std::u16string> g_loadedCfg;
int g_released = 0;

Kwpf::DevmodeEmulationTable* LoadFake(const std::u16string& path) {
    g_loadedCfg.push_back(path);
    return reinterpret_cast<Kwpf::DevmodeEmulationTable*>(new FakeTable{1});
}
void ReleaseFake(Kwpf::DevmodeEmulationTable* table) {
    ++g_released;
    delete reinterpret_cast<FakeTable*>(table);
}
BYTE FormDbFake(const Kwpf::DevmodeEmulationTable* table) { return reinterpret_cast<const FakeTable*>(table)->formDb; }

TEST_F(ManagerFixture, EmulationTableIsLoadedFromTheCfgFileOnce) {
    Kwpf::SetDevmodeEmulationEntries({LoadFake, ReleaseFake, FormDbFake});
    g_loadedCfg.clear();
    g_released = 0;
    {
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager), S_OK);
        // Read at its first use, not before.
        EXPECT_TRUE(g_loadedCfg.empty());
        ASSERT_NE(manager.GetDevmodeEmulation(), nullptr);
        ASSERT_EQ(g_loadedCfg.size(), 1u);
        EXPECT_EQ(g_loadedCfg[0], KwPlat::GetDriverFolder() + u"kwmf4500.cfg");
        EXPECT_NE(manager.GetDevmodeEmulation()->table, nullptr);
        EXPECT_EQ(manager.Init(1), S_OK);
        EXPECT_EQ(g_loadedCfg.size(), 1u);
    }
    EXPECT_EQ(g_released, 1);
    {
        // Asked first through the emulation switch (the sample printer has no setting, so not
        // "Off"): the table is read then, and once.
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager), S_OK);
        manager.IsDevmodeEmulationOn();
        EXPECT_EQ(g_loadedCfg.size(), 2u);
        ASSERT_NE(manager.GetDevmodeEmulation(), nullptr);
        EXPECT_NE(manager.GetDevmodeEmulation()->table, nullptr);
        EXPECT_EQ(g_loadedCfg.size(), 2u);
    }
    EXPECT_EQ(g_released, 2);
    g_loadedCfg.resize(1);

    // A driver without a ".cfg" file: a holder without a table.
    KwPlat::PrinterDefinition printer;
    printer.name = u"KW No Cfg";
    printer.driverName = u"KW-MF4500 No Cfg";
    for (const std::u16string& file : KwTest::SampleDependentFiles("KW-MF4500")) {
        if (file.size() < 4 || file.substr(file.size() - 4) != u".cfg") {
            printer.dependentFiles.push_back(file);
        }
    }
    ASSERT_TRUE(KwPlat::AddPrinter(printer));
    HANDLE noCfg = Open(u"KW No Cfg");
    ASSERT_NE(noCfg, nullptr);
    {
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager, noCfg), S_OK);
        ASSERT_NE(manager.GetDevmodeEmulation(), nullptr);
        EXPECT_EQ(manager.GetDevmodeEmulation()->table, nullptr);
        EXPECT_EQ(g_loadedCfg.size(), 1u);
    }
    Kwpf::SetDevmodeEmulationEntries({});
}

TEST_F(ManagerFixture, CustomisedSampleDriverLocksItsFeatures) {
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom A");
    ASSERT_NE(customised, nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, customised), S_OK);
    EXPECT_TRUE(manager.IsCustomizedDriver());
    // "JobColorMode" is locked to its customised default "Mono".
    EXPECT_EQ(Option(manager, "JobColorMode"), "Mono");
    EXPECT_EQ(manager.SetOptionString("JobColorMode", "Color"), S_FALSE);
    EXPECT_EQ(Option(manager, "JobColorMode"), "Mono");
    EXPECT_EQ(manager.SetOptionString("JobColorMode", "Mono"), S_OK);

    // The plain sample driver is not customised: nothing is locked.
    CDeviceModelMgr plain;
    ASSERT_EQ(InitPS(plain), S_OK);
    EXPECT_FALSE(plain.IsCustomizedDriver());
    EXPECT_EQ(plain.SetOptionString("JobColorMode", "Color"), S_OK);
    EXPECT_EQ(Option(plain, "JobColorMode"), "Color");
}

TEST_F(ManagerFixture, ProductIdMakesTheDriverCustomised) {
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom B", "*PDCTID: \"KW-0042\"\n");
    ASSERT_NE(customised, nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitUni(manager, customised), S_OK);
    EXPECT_TRUE(manager.IsCustomizedDriver());
    Kwpf::CDriverCustomizeInfo info(&manager, nullptr, customised);
    EXPECT_TRUE(info.IsCustomizedDriver(nullptr));
    EXPECT_EQ(info.GetMark(), 1);
    // The mark can be stored and read back without a description.
    ASSERT_TRUE(info.SaveCustomizedFlag());
    DWORD stored = 0;
    ASSERT_TRUE(Kwpf::GetPrinterDataDword(customised, u"", u"CustomizedDriver", stored));
    EXPECT_EQ(stored, 1u);
    Kwpf::CDriverCustomizeInfo fromData(nullptr, nullptr, customised);
    bool known = false;
    EXPECT_TRUE(fromData.IsCustomizedDriver(&known));
    EXPECT_TRUE(known);
}

TEST_F(ManagerFixture, DescriptionMarksDecideTheCustomisation) {
    struct Row {
        const char16_t* printer;
        const char* overlay;
        int mark;
    };
    const Row rows[] = {
        {u"KW Mark C", "*CustomizedDriver: true\n", 0},
        {u"KW Mark D", "*PDCTID: \"\"\n*CustomizedDriver: True\n", 2},
        {u"KW Mark E", "*PDCTID: \"KW-7\"\n*CustomizedDriver: False\n", 1},
    };
    for (const Row& row : rows) {
        HANDLE printer = InstallCustomizedPrinter(row.printer, row.overlay);
        ASSERT_NE(printer, nullptr);
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager, printer), S_OK);
        EXPECT_EQ(manager.IsCustomizedDriver(), row.mark != 0) << row.overlay;
        Kwpf::CDriverCustomizeInfo info(&manager, nullptr, printer);
        bool known = false;
        info.IsCustomizedDriver(&known);
        EXPECT_TRUE(known);
        EXPECT_EQ(info.GetMark(), row.mark) << row.overlay;
    }
    // Without a description source and without a stored mark the state is unknown.
    Kwpf::CDriverCustomizeInfo none(nullptr, nullptr, printer_);
    bool known = true;
    EXPECT_FALSE(none.IsCustomizedDriver(&known));
    EXPECT_FALSE(known);
    EXPECT_FALSE(none.SaveCustomizedFlag());
}

}  // namespace

namespace {

struct AttributeAnswer {
    HRESULT hr = E_FAIL;
    DWORD type = 0;
    std::string bytes;
};

AttributeAnswer ReadAttribute(CDeviceModelMgr& manager, const std::string& feature, const char* attribute) {
    AttributeAnswer answer;
    const BYTE* data = nullptr;
    DWORD size = 0;
    answer.hr = manager.GetFeatureAttribute(feature.c_str(), attribute, &answer.type, &data, &size);
    if (data) {
        answer.bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    return answer;
}

}  // namespace

// Most features are asked nothing in a job but one attribute, which a manager answers before it
// has used the feature: those answers are the ones the feature gives once it is in use, over a
// plain and over a customised driver, for the description's keywords and the manager's own.
TEST_F(ManagerFixture, FeatureAttributesReadTheSameBeforeAndAfterTheFeatureIsUsed) {
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom A");
    ASSERT_NE(customised, nullptr);
    const char* const attributes[] = {"*OEMDataType:",     "*PrintFeatureMap:",   "*PPDKeywordMap:",
                                      "*FeatureProperty:", "*OrderDependency:",   "*CustomizeFlag:",
                                      "*CustomizedDefault:", "*FactoryDefault:",  "*DefaultOption:",
                                      "DefaultOption",     "DisplayName",         "NeedOptionUpdate",
                                      "*Bitmap:",          "*NoSuchAttribute:"};
    for (HANDLE printer : {printer_, customised}) {
        CDeviceModelMgr fresh;
        CDeviceModelMgr used;
        ASSERT_EQ(InitPS(fresh, printer), S_OK);
        ASSERT_EQ(InitPS(used, printer), S_OK);
        int answered = 0;
        for (const std::string& feature : Features(used)) {
            used.FindFeature(feature.c_str());
            for (const char* attribute : attributes) {
                const AttributeAnswer before = ReadAttribute(fresh, feature, attribute);
                const AttributeAnswer after = ReadAttribute(used, feature, attribute);
                EXPECT_EQ(before.hr, after.hr) << feature << " " << attribute;
                EXPECT_EQ(before.type, after.type) << feature << " " << attribute;
                EXPECT_EQ(before.bytes, after.bytes) << feature << " " << attribute;
                answered += before.hr == S_OK ? 1 : 0;
            }
        }
        EXPECT_GT(answered, 1000);
        // The customised default of a feature the manager has not used yet.
        if (printer == customised) {
            EXPECT_EQ(ReadAttribute(fresh, "SortMode", "*CustomizeFlag:").bytes, std::string("DefaultOption", 14));
        }
    }
}

// The node of a plain feature of the description is had without making the feature, and it is
// the node the feature is made with; the special, core and system features have none.
TEST_F(ManagerFixture, PlainFeatureNodeIsTheNodeTheFeatureIsMadeWith) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, printer_), S_OK);
    int plain = 0;
    int other = 0;
    for (const std::string& feature : Features(manager)) {
        const Kwpf::DXDNODE* before = manager.FindPlainFeatureNode(feature.c_str());
        const Kwpf::DXDNODE node = before ? *before : Kwpf::DXDNODE{};
        Kwpf::CFeature* made = manager.FindFeature(feature.c_str());
        ASSERT_NE(made, nullptr) << feature;
        const auto* asPlain = typeid(*made) == typeid(Kwpf::CFeature_PlugIn) ? static_cast<Kwpf::CFeature_PlugIn*>(made) : nullptr;
        EXPECT_EQ(before != nullptr, asPlain != nullptr) << feature;
        if (asPlain) {
            EXPECT_EQ(node.index, asPlain->GetNode().index) << feature;
            const Kwpf::DXDNODE* after = manager.FindPlainFeatureNode(feature.c_str());
            ASSERT_NE(after, nullptr) << feature;
            EXPECT_EQ(after->index, node.index) << feature;
        }
        (asPlain ? plain : other) += 1;
    }
    EXPECT_GT(plain, 500);
    EXPECT_GT(other, 10);
    EXPECT_EQ(manager.FindPlainFeatureNode("NoSuchFeature"), nullptr);
    EXPECT_EQ(manager.FindPlainFeatureNode(nullptr), nullptr);
}

// A pass over the manager's feature list has each feature by its position: the node is the one
// its name gives, before and after the feature is made, and a list that is not the manager's
// own is looked up by name.
TEST_F(ManagerFixture, PlainFeatureNodeByPositionIsTheOneByName) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, printer_), S_OK);
    PCSTR* names = nullptr;
    DWORD count = 0;
    ASSERT_EQ(manager.GetFeatureArray(&names, &count), S_OK);
    ASSERT_GT(count, 500u);
    const std::vector<PCSTR> copy(names, names + count);
    int plain = 0;
    for (const bool madeEveryOther : {false, true}) {
        for (DWORD i = 0; i < count; ++i) {
            const Kwpf::DXDNODE* byName = manager.FindPlainFeatureNode(names[i]);
            EXPECT_EQ(manager.FindPlainFeatureNodeAt(names, i), byName) << names[i];
            EXPECT_EQ(manager.FindPlainFeatureNodeAt(copy.data(), i), byName) << names[i];
            plain += byName ? 1 : 0;
        }
        for (DWORD i = 0; !madeEveryOther && i < count; i += 2) {
            ASSERT_NE(manager.FindFeature(names[i]), nullptr) << names[i];
        }
    }
    EXPECT_GT(plain, 1000);
    EXPECT_EQ(manager.FindPlainFeatureNodeAt(nullptr, 0), nullptr);
}

// The administrator's default is put back on every customised feature after a load, also on
// the features nothing has asked for since the manager was made.
TEST_F(ManagerFixture, LoadPutsBackCustomisedDefaultsOfFeaturesNotYetUsed) {
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom U");
    ASSERT_NE(customised, nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, customised), S_OK);
    manager.LoadSettings(customised, 0, false, false);
    EXPECT_EQ(Option(manager, "SortMode"), "Group");
}

TEST_F(ManagerFixture, FeaturesAreFoundByNameInWhateverOrderTheyAreAsked) {
    // The list's order, the same walk backwards, a name asked twice running, a name the table does
    // not hold and a walk again after it: every lookup answers the feature of the name asked.
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    std::vector<std::string> names;
    ASSERT_EQ(manager.EnumFeatures(names), S_OK);
    ASSERT_GT(names.size(), 10u);
    auto expectFound = [&manager](const std::string& name) {
        Kwpf::CFeature* feature = manager.FindFeature(name.c_str());
        ASSERT_NE(feature, nullptr) << name;
        EXPECT_EQ(std::string(feature->GetName()), name);
    };
    for (const std::string& name : names) expectFound(name);
    for (auto it = names.rbegin(); it != names.rend(); ++it) expectFound(*it);
    expectFound(names[3]);
    expectFound(names[3]);
    expectFound(names[2]);
    EXPECT_EQ(manager.FindFeature("NoSuchFeatureInThisModel"), nullptr);
    // Right after names[4] the next name's first letters alone are not taken for it.
    expectFound(names[4]);
    const std::string shorter = names[5].substr(0, names[5].size() - 1);
    Kwpf::CFeature* other = manager.FindFeature(shorter.c_str());
    EXPECT_TRUE(other == nullptr || std::string(other->GetName()) == shorter);
    for (size_t i = 0; i < names.size(); i += 2) expectFound(names[i]);
}
