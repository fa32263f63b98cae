// The model container (one model per kind, created or rebound as the manager asks), the base
// behaviour every model inherits and the process-wide PPD-model value.
#include <gtest/gtest.h>

#include <kwplat/corehelper.h>
#include <windows.h>

#include <string>
#include <vector>

#include "coreprinters.h"
#include "description/dxdloader.h"
#include "model/devicemodel.h"
#include "model/devicemodel_core.h"
#include "model/devicemodel_plugin.h"
#include "sampleprinter.h"
#include "settings/drvsettings.h"
#include "settings/preservation.h"
#include "settings/privatedm.h"
#include "testmachine.h"

namespace {

using Kwpf::CDeviceModel;
using Kwpf::CDeviceModelContainer;

// A model with nothing of its own, which notes when it is destroyed.
class BareModel : public CDeviceModel {
public:
    // The vector is borrowed and has to outlive the model. It may be null for a model whose end no
    // test looks at, such as one on the stack.
    BareModel(int id, std::vector<int>* destroyed) : id_(id), destroyed_(destroyed) {}
    // Each destruction appends the id, so the vector shows both which models went and in what
    // order. Ids are free labels and need not match the kind a model is stored under.
    ~BareModel() override {
        if (destroyed_) {
            destroyed_->push_back(id_);
        }
    }

private:
    int id_;
    std::vector<int>* destroyed_;
};

// The out parameters are all preset to null or zero and only the results are checked, so the test
// fixes the return values a derived model gets when it overrides nothing.
TEST(DeviceModelBaseTest, UnimplementedOperationsAnswerTheBaseValues) {
    BareModel model(0, nullptr);
    PCSTR* list = nullptr;
    DWORD count = 0;
    PCSTR option = nullptr;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    std::vector<Kwpf::DXDNODE> nodes;
    Kwpf::CDDAttribute view;
    const PRINT_FEATURE_OPTION pair = {"F", "O"};

    // Zero is S_OK, so from the result alone a caller cannot tell that the base did nothing. It
    // has to look at the list, count or option it passed in.
    EXPECT_EQ(model.EnumFeatureNodes(nodes), 0);
    EXPECT_EQ(model.EnumFeatures(&list, &count), 0);
    EXPECT_EQ(model.EnumOptions("F", &list, &count), 0);
    EXPECT_EQ(model.GetOption("F", &option), 0);
    EXPECT_EQ(model.SetOption(&pair, &count), 0);
    EXPECT_EQ(model.SetOptions(nullptr, 0, FALSE, &pair, 1, &count, &count), 0);
    EXPECT_EQ(model.GetFeatureAttribute("F", "A", &type, &data, &size), 0);
    EXPECT_EQ(model.GetGlobalAttribute("A", &type, &data, &size), 0);
    EXPECT_EQ(model.GetOptionAttribute("F", "O", "A", &type, &data, &size), 0);
    // Keyword and device font lookups fail instead of answering zero, so a caller that checks the
    // result does not go on to use a view nobody filled.
    EXPECT_EQ(model.GetRootKeywordValue("*K:", view), E_FAIL);
    EXPECT_EQ(model.GetFeatureKeywordValue("F", "*K:", view), E_FAIL);
    EXPECT_EQ(model.GetFeatureOptionKeywordValue("F", "O", "*K:", view), E_FAIL);
    EXPECT_EQ(model.EnumDeviceFonts(&list, &count), E_FAIL);
    EXPECT_EQ(model.Reserved3(), E_FAIL);
    EXPECT_EQ(model.GetDeviceFontAttribute("F", "A", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetDeviceFontKeywordValue("F", "*K:", view), E_FAIL);
    // The state is 3 for both store numbers tried, 0 and 12. The PPD model inherits the same
    // answer, which its own test checks.
    EXPECT_EQ(model.GetStoredValueState(0, "F"), 3u);
    EXPECT_EQ(model.GetStoredValueState(12, "F"), 3u);
}

// PPD and GPD models share the one core slot, so the first creation decides the kind for as long
// as that model is held. IsGpd follows the held model and is false for an empty container.
TEST(DeviceModelContainerTest, CoreModelOfOneKindOnly) {
    CDeviceModelContainer container;
    EXPECT_FALSE(container.IsGpd());
    container.CreatePpdModel(nullptr);
    CDeviceModel* ppd = container.GetModel(Kwpf::kModelCore);
    ASSERT_NE(dynamic_cast<Kwpf::CDeviceModel_Ppd*>(ppd), nullptr);
    // The slot is taken, so this call must neither replace the PPD model nor change what IsGpd
    // says; the pointer fetched before stays good.
    container.CreateGpdModel(nullptr);
    EXPECT_EQ(container.GetModel(Kwpf::kModelCore), ppd);
    EXPECT_FALSE(container.IsGpd());
    container.BindUniHelper(nullptr);  // rebinds the held PPD model, which ignores it
    EXPECT_EQ(container.GetModel(Kwpf::kModelCore), ppd);

    CDeviceModelContainer other;
    // On an empty container, binding a Unidrv helper creates the GPD model, even when the helper
    // is null. On a filled one it only rebinds, as the first half of the test shows.
    other.BindUniHelper(nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::CDeviceModel_Gpd*>(other.GetModel(Kwpf::kModelCore)), nullptr);
    EXPECT_TRUE(other.IsGpd());
    other.CreatePpdModel(nullptr);
    EXPECT_TRUE(other.IsGpd());
    // A kind that was not created and a number that is no kind both give null, so callers must
    // check the pointer before use.
    EXPECT_EQ(other.GetModel(Kwpf::kModelPlugIn), nullptr);
    EXPECT_EQ(other.GetModel(7), nullptr);
}

// The container owns what SetModel accepts: models go when ReleaseModels is called or when the
// container itself is destroyed. A model it ignores stays with the caller.
TEST(DeviceModelContainerTest, SetModelKeepsAHeldModelAndReleaseGoesByKind) {
    std::vector<int> destroyed;
    {
        CDeviceModelContainer container;
        auto* two = new BareModel(2, &destroyed);
        auto* zero = new BareModel(0, &destroyed);
        auto* one = new BareModel(1, &destroyed);
        // The kinds are filled in the order 2, 0, 1, so the release order 0, 1, 2 expected below
        // can come only from the kind and not from the order of insertion.
        container.SetModel(2, two);
        container.SetModel(0, zero);
        container.SetModel(1, one);
        // This model lives on the stack. If the container took it over, the release below would
        // delete an object that was not made with new.
        BareModel spare(9, nullptr);
        container.SetModel(1, &spare);  // held: ignored, the caller keeps it
        EXPECT_EQ(container.GetModel(1), one);
        container.ReleaseModels();
        EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(container.GetModel(0), nullptr);

        // After a release the slots are empty and can be filled again. Nobody releases this model
        // by hand, so the 5 that ends the list comes from the container's destructor at the end of
        // the block.
        container.SetModel(2, new BareModel(5, &destroyed));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 5}));
}

TEST(DeviceModelContainerTest, PublicSourceIsCreatedOnceThenRebound) {
    CDeviceModelContainer container;
    container.BindPlugInSettings(nullptr);  // no plug-in model: nothing
    // Only the size and the copies are set and dmFields stays zero, yet the view answers "2"
    // below. The different copy counts, 2 and 5, tell which DEVMODE is bound.
    DEVMODEW first{};
    first.dmSize = sizeof(DEVMODEW);
    first.dmCopies = 2;
    DEVMODEW second = first;
    second.dmCopies = 5;
    container.BindPublicSource(&first);
    CDeviceModel* view = container.GetModel(Kwpf::kModelPublic);
    ASSERT_NE(view, nullptr);
    PCSTR option = nullptr;
    ASSERT_EQ(view->GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "2");
    // Rebinding keeps the model object and changes only its source, so a pointer a caller fetched
    // earlier now answers from the second DEVMODE.
    container.BindPublicSource(&second);
    // If this call rebound the view, Copies would fall back to "2"; the "5" read below shows it
    // left the second source in place.
    container.CreatePublicModel(&first);  // held: nothing
    EXPECT_EQ(container.GetModel(Kwpf::kModelPublic), view);
    ASSERT_EQ(view->GetOption("Copies", &option), S_OK);
    EXPECT_STREQ(option, "5");
}

// The container holds a handed name together with its node number. Taking it needs the same number
// and uses it up.
TEST(DeviceModelContainerTest, AHandedMapNameServesOneConstructionOfItsNode) {
    CDeviceModelContainer container;
    std::string name = "unchanged";
    // A failed take leaves the caller's string as it was, so the result has to be checked before
    // the string is used.
    EXPECT_FALSE(container.TakeMapName(7, name));  // nothing handed
    EXPECT_EQ(name, "unchanged");

    container.HandMapName(7, "MediaType");
    // A request for another node does not use the name up: node 7 still gets it on the next line.
    EXPECT_FALSE(container.TakeMapName(8, name));  // another node reads for itself
    EXPECT_TRUE(container.TakeMapName(7, name));
    EXPECT_EQ(name, "MediaType");
    EXPECT_FALSE(container.TakeMapName(7, name));  // taken once only

    // An empty name is a real answer. Only the return value separates "maps onto nothing" from
    // "nothing was handed".
    container.HandMapName(9, "");  // a node that maps onto nothing
    EXPECT_TRUE(container.TakeMapName(9, name));
    EXPECT_EQ(name, "");

    container.HandMapName(10, "Duplex");
    // Clearing drops a name that was handed but not taken, so it cannot reach a later construction
    // of the same node.
    container.ClearMapName();
    EXPECT_FALSE(container.TakeMapName(10, name));
}

// The value outlives the test and an earlier test may have left either one behind, so both are
// written here before they are read. The test ends with 0 set.
TEST(PpdModelValueTest, LastWriterWinsAndTheStoresFollow) {
    Kwpf::SetPpdModelValue(1);
    EXPECT_EQ(Kwpf::GetPpdModelValue(), 1);
    EXPECT_TRUE(Kwpf::IsStoresPostScriptCore());
    Kwpf::SetPpdModelValue(0);
    EXPECT_EQ(Kwpf::GetPpdModelValue(), 0);
    EXPECT_FALSE(Kwpf::IsStoresPostScriptCore());
}

// Only the test below needs installed printers, so the tests above do without this fixture.
class ContainerOverSampleTest : public KwTest::MachineTest {};

TEST_F(ContainerOverSampleTest, HoldsOneModelPerKind) {
    ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW Container"));
    std::u16string name = u"KW Container";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Container Desc", "KW-MF4500"));
    std::u16string descName = u"KW Container Desc";
    HANDLE descPrinter = nullptr;
    ASSERT_TRUE(OpenPrinterW(descName.data(), &descPrinter, nullptr));
    // The description comes from the singleton and is not deleted here, unlike the helper, which
    // is released at the end.
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(descPrinter);
    ASSERT_NE(description, nullptr);
    IPrintCoreHelperPS* helper = nullptr;
    ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper), S_OK);

    // Two separate buffers make the bound one recognisable by its address. The plug-in settings
    // point into them, so they are declared outside the container's block and outlive it.
    std::vector<BYTE> firstPart(4096, 0);
    std::vector<BYTE> secondPart(4096, 0);
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmOrientation = 2;
    {
        // The inner block destroys the container and its models before the helper is released and
        // the printers are closed, as the models were built on all of these.
        CDeviceModelContainer container;
        container.CreatePublicModel(&dm);
        // No core model exists yet, so binding the PostScript helper creates the PPD model that
        // the cast below looks for.
        container.BindPsHelper(helper);
        container.CreatePlugInModel(description, firstPart.data(), descPrinter);
        auto* plugIn = dynamic_cast<Kwpf::CDeviceModel_PlugIn*>(container.GetModel(Kwpf::kModelPlugIn));
        ASSERT_NE(plugIn, nullptr);
        EXPECT_NE(dynamic_cast<Kwpf::CDeviceModel_Ppd*>(container.GetModel(Kwpf::kModelCore)), nullptr);
        EXPECT_NE(dynamic_cast<CDeviceModel_public*>(container.GetModel(Kwpf::kModelPublic)), nullptr);
        // The model is handed the start of the private part, but its first settings memory begins
        // behind the header. A bound part can be recognised by that address.
        EXPECT_EQ(plugIn->GetSettings()->GetMemory(0).GetMemory(),
                  firstPart.data() + Kwpf::kPrivateDevmodeHeaderSize);

        // A second creation rebinds the private part and makes nothing new.
        container.CreatePlugInModel(description, secondPart.data(), descPrinter);
        EXPECT_EQ(container.GetModel(Kwpf::kModelPlugIn), plugIn);
        EXPECT_EQ(plugIn->GetSettings()->GetMemory(0).GetMemory(),
                  secondPart.data() + Kwpf::kPrivateDevmodeHeaderSize);
        // With a plug-in model held this call rebinds it; on a container without one it does
        // nothing.
        container.BindPlugInSettings(firstPart.data());
        EXPECT_EQ(plugIn->GetSettings()->GetMemory(0).GetMemory(),
                  firstPart.data() + Kwpf::kPrivateDevmodeHeaderSize);

        // Each kind answers from its own source.
        PCSTR option = nullptr;
        // The orientation 2 set in the DEVMODE comes back as the option name "Landscape", although
        // neither the core helper nor the description was asked.
        ASSERT_EQ(container.GetModel(Kwpf::kModelPublic)->GetOption("Orientation", &option), S_OK);
        EXPECT_STREQ(option, "Landscape");
        ASSERT_EQ(container.GetModel(Kwpf::kModelCore)->GetOption("PageSize", &option), S_OK);
        EXPECT_STREQ(option, "A4");
        PCSTR* features = nullptr;
        DWORD count = 0;
        ASSERT_EQ(container.GetModel(Kwpf::kModelPlugIn)->EnumOptions("Staple", &features, &count), S_OK);
        EXPECT_EQ(count, 4u);
    }
    helper->Release();
    ClosePrinter(descPrinter);
    ClosePrinter(printer);
}

}  // namespace
