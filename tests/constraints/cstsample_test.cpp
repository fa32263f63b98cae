// The constraint handler over the sample model's description and the real device model
// manager: changes with their solutions, refusals, forced rules, why-constrained answers,
// option and feature states, macros and the manager's own use of the engine.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "constraints/csthandler.h"
#include "coreprinters.h"
#include "cstfixture.h"
#include "description/dxdloader.h"
#include "model/devicemodelmgr.h"
#include "sampleprinter.h"
#include "testmachine.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

// The scenarios run over the sample model's description files and a model filled with their
// features, so that every feature the rules name can take any of its options; the last tests
// run over the installed sample printer, whose description the loader makes (with the
// printer's pre-configuration), and the real manager.
class CstSampleTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Rules", "KW-MF4500"));
        std::u16string name = u"KW Rules";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        description_ = CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_), S_OK);
        manager_ = std::make_unique<CDeviceModelMgr>();
        manager_->SetCoreHelperPS(helper_);
        manager_->SetPrinterHandle(printer_);
        manager_->SetDeviceDescription(description_);
        ASSERT_EQ(manager_->Init(kInitModeNormal), S_OK);
        sample_ = KwCstTest::SampleDescription();
        KwCstTest::FillFromDescription(model_, sample_.get());
        // Overlays of other subsystems give some of these features defaults of their own; the
        // scenarios start from one plain set of settings.
        for (const auto& [feature, value] : {std::pair{"OutputColor", "Color"}, {"Duplex", "None"},
                                             {"InputSlot", "Auto"}, {"Staple", "TopLeft"}, {"SortMode", "Off"},
                                             {"PaperSize", "A4"}, {"CopyCount", "1"}, {"JobName", ""}}) {
            model_.Set(feature, value);
        }
        handler_.reset(CCstHandler::Create(sample_.get(), &model_));
        ASSERT_NE(handler_, nullptr);
    }

    void TearDown() override {
        handler_.reset();
        manager_.reset();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }

    void Set(const char* feature, const char* option) {
        ASSERT_EQ(model_.SetOptionString(feature, option), S_OK) << feature << "." << option;
    }

    static std::string Dump(const CFinalSolutionsInfo& final) {
        std::string out;
        for (const CstKindRecord& r : final.GetSolutions()) out += (out.empty() ? "" : " ") + r.feature + "=" + r.value;
        return out;
    }

    int OptionKind(const char* feature, const char* option, std::string* message = nullptr) {
        CCstOptionsInfo options;
        EXPECT_TRUE(handler_->GetConstrainedOptions(0, 0, feature, options));
        for (const CstOptionRecord& r : options.GetList()) {
            if (r.option == option) {
                if (message) *message = r.message;
                return r.kind;
            }
        }
        return -1;
    }

    HANDLE printer_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    std::unique_ptr<CDeviceModelMgr> manager_;
    std::unique_ptr<CDeviceDescription_PlugIn> sample_;
    FakeModelMgr model_;
    std::unique_ptr<CCstHandler> handler_;
};

// The Advanced tab's staple list and the finishing menu are one setting: a choice in either
// brings the other along, and no staple in either unstaples both. (The position pattern a list
// choice sets is not in these description files; the host's set test shows it.)
TEST_F(CstSampleTest, StapleListAndFinishingMenuFollowEachOther) {
    const struct {
        const char* stapled;  // "" from no staple, else from one staple at the top left
        const char* feature;
        const char* option;
        const char* settings;
    } cases[] = {
        {"", "Staple", "TopLeft", "Staple=TopLeft StapleInMenu=Staple1"},
        {"", "Staple", "DualLeft", "Staple=DualLeft StapleInMenu=Staple2"},
        {"", "Staple", "QuadLeft", "Staple=QuadLeft StapleInMenu=Staple4"},
        {"", "StapleInMenu", "Staple1", "Staple=TopLeft StapleInMenu=Staple1"},
        {"", "StapleInMenu", "Staple2", "Staple=DualLeft StapleInMenu=Staple2"},
        {"", "StapleInMenu", "Staple4", "Staple=QuadLeft StapleInMenu=Staple4"},
        {"x", "Staple", "None", "Staple=None StapleInMenu=Off"},
        {"x", "StapleInMenu", "Off", "Staple=None StapleInMenu=Off"},
    };
    for (const auto& c : cases) {
        Set("Staple", *c.stapled ? "TopLeft" : "None");
        Set("StapleInMenu", *c.stapled ? "Staple1" : "Off");
        CFinalSolutionsInfo final;
        EXPECT_TRUE(handler_->Resolve(0, 0, c.feature, c.option, final)) << c.feature << "=" << c.option;
        EXPECT_EQ(Dump(final), c.settings) << c.feature << "=" << c.option;
    }
}

TEST_F(CstSampleTest, SecondStaplePositionMovesToTheAutomaticTray) {
    Set("InputSlot", "Tray1");
    CWhyCstInfo why;
    handler_->GetWhyConstrained(0, 0, "Staple", "DualLeft", why);
    EXPECT_EQ(why.GetActionKind(), CAK_SELECTIONCHANGE);
    EXPECT_EQ(why.GetMessageName(), "MSG_StapleFeed");
    ASSERT_FALSE(why.GetTriggers().empty());
    EXPECT_EQ(why.GetTriggers()[0].feature, "InputSlot");
    EXPECT_EQ(why.GetTriggers()[0].value, "Tray1");

    CFinalSolutionsInfo final;
    EXPECT_TRUE(handler_->Resolve(0, 0, "Staple", "DualLeft", final));
    // Duplex is already one-sided, so only the tray changes with the staple (and the finishing
    // menu's choice that stands for it).
    EXPECT_EQ(Dump(final), "InputSlot=Auto Staple=DualLeft StapleInMenu=Staple2");
    EXPECT_TRUE(ResolveWithLayoutRules(handler_.get(), 0, 0, "Staple", "DualLeft", final));
    EXPECT_TRUE(handler_->GetCstDMM()->GetPendingValues().empty());
    EXPECT_EQ(model_.features["InputSlot"].value, "Tray1");  // the handler never writes the model
}

TEST_F(CstSampleTest, TwoSidedPrintingIsRefusedWhileStapledAtTheSecondPosition) {
    Set("Staple", "DualLeft");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(handler_->Resolve(0, 0, "Duplex", "DuplexLongEdge", final));
    CWhyCstInfo why;
    handler_->GetWhyConstrained(0, 0, "Duplex", "DuplexLongEdge", why);
    EXPECT_EQ(why.GetActionKind(), CAK_NOTALLOW);
    EXPECT_EQ(why.GetMessageName(), "MSG_DuplexStaple");
    ASSERT_FALSE(why.GetTriggers().empty());
    EXPECT_EQ(why.GetTriggers()[0].feature, "Staple");
    EXPECT_EQ(why.GetTriggers()[0].value, "DualLeft");

    Set("Staple", "None");
    CFinalSolutionsInfo allowed;
    EXPECT_TRUE(handler_->Resolve(0, 0, "Duplex", "DuplexLongEdge", allowed));
}

TEST_F(CstSampleTest, StapledSetRefusesBothTwoSidedOptions) {
    Set("Staple", "DualLeft");
    std::string message;
    EXPECT_EQ(OptionKind("Duplex", "DuplexShortEdge", &message), CAK_NOTALLOW);
    EXPECT_EQ(message, "MSG_DuplexStaple");
    EXPECT_EQ(OptionKind("Duplex", "DuplexLongEdge"), CAK_NOTALLOW);
    EXPECT_EQ(OptionKind("Duplex", "None"), -1);
    CFinalSolutionsInfo final;
    EXPECT_FALSE(handler_->Resolve(0, 0, "Duplex", "DuplexShortEdge", final));
    Set("Staple", "None");
    EXPECT_EQ(OptionKind("Duplex", "DuplexShortEdge"), -1);
    EXPECT_EQ(OptionKind("Duplex", "DuplexLongEdge"), -1);
}

TEST_F(CstSampleTest, ForcedDimoutBeatsTheOrdinarySilentChange) {
    Set("SortMode", "Sort");
    Set("InputSlot", "Auto");
    std::string message;
    EXPECT_EQ(OptionKind("Staple", "DualLeft", &message), CAK_DIMOUT);
    EXPECT_EQ(message, "MSG_SortedDualStaple");
    handler_->RefreshFeatureStates();
    EXPECT_EQ(handler_->GetFeatureState("Staple"), CAK_DIMOUT);

    // The ordinary rules alone would let the change through; the forced pass refuses it.
    CWhyCstInfo why;
    handler_->GetWhyConstrained(0, 0, "Staple", "DualLeft", why);
    EXPECT_EQ(why.GetActionKind(), CAK_DIMOUT);
    EXPECT_EQ(why.GetMessageName(), "MSG_SortedDualStaple");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(handler_->Resolve(0, 0, "Staple", "DualLeft", final));
    EXPECT_TRUE(handler_->GetCstDMM()->GetPendingValues().empty());
}

TEST_F(CstSampleTest, ForcedHideOfMonoBeatsTheOrdinaryChangeAndStatesFollowTheSettings) {
    Set("Staple", "TopLeft");
    EXPECT_EQ(OptionKind("OutputColor", "Gray"), -1);
    Set("CopyCount", "2");
    EXPECT_EQ(OptionKind("OutputColor", "Gray"), CAK_SILENTCHANGE);
    Set("SortMode", "Group");
    EXPECT_EQ(OptionKind("OutputColor", "Gray"), CAK_HIDE);
    // The ordinary rule takes the staple off first, and without it the forced rule no longer
    // applies; with a single copy nothing takes the staple off and the change is refused.
    CFinalSolutionsInfo final;
    EXPECT_TRUE(handler_->Resolve(0, 0, "OutputColor", "Gray", final));
    EXPECT_EQ(Dump(final), "OutputColor=Gray Staple=None");
    Set("CopyCount", "1");
    CFinalSolutionsInfo refused;
    EXPECT_FALSE(handler_->Resolve(0, 0, "OutputColor", "Gray", refused));

    handler_->RefreshFeatureStates();
    EXPECT_EQ(handler_->GetFeatureState("Staple"), CAK_DIMOUT);
    EXPECT_EQ(handler_->GetFeatureState("OutputColor"), 0);
    Set("SortMode", "Off");
    EXPECT_EQ(handler_->GetFeatureState("Staple"), CAK_DIMOUT);  // until the next refresh
    handler_->RefreshFeatureStates();
    EXPECT_EQ(handler_->GetFeatureState("Staple"), 0);
}

TEST_F(CstSampleTest, MonoCopiesChangeTheStapleSilently) {
    Set("Staple", "TopLeft");
    CFinalSolutionsInfo one;
    EXPECT_TRUE(handler_->Resolve(0, 0, "OutputColor", "Gray", one));
    EXPECT_EQ(Dump(one), "OutputColor=Gray");
    Set("CopyCount", "2");
    CWhyCstInfo why;
    handler_->GetWhyConstrained(0, 0, "OutputColor", "Gray", why);
    EXPECT_EQ(why.GetActionKind(), CAK_SILENTCHANGE);
    ASSERT_FALSE(why.GetTriggers().empty());
    EXPECT_EQ(why.GetTriggers()[0].feature, "CopyCount");
    EXPECT_EQ(why.GetTriggers()[0].value, "2");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(handler_->Resolve(0, 0, "OutputColor", "Gray", final));
    EXPECT_EQ(Dump(final), "OutputColor=Gray Staple=None");
}

TEST_F(CstSampleTest, ColourMovesToTheFirstTrayTheMacroAllows) {
    Set("Staple", "DualLeft");
    Set("OutputColor", "Gray");
    Set("InputSlot", "Tray3");
    CWhyCstInfo why;
    handler_->GetWhyConstrained(0, 0, "OutputColor", "Color", why);
    EXPECT_EQ(why.GetActionKind(), CAK_SELECTION);
    ASSERT_EQ(why.GetSolutions().size(), 1u);
    EXPECT_EQ(why.GetSolutions()[0].feature, "InputSlot");
    EXPECT_EQ(why.GetSolutions()[0].value, "Auto");
    std::vector<std::string> triggers;
    for (const CstKindRecord& t : why.GetTriggers()) triggers.push_back(t.feature + "=" + t.value);
    EXPECT_EQ(triggers, (std::vector<std::string>{"Staple=DualLeft", "InputSlot=Tray3"}));

    CFinalSolutionsInfo final;
    EXPECT_TRUE(handler_->Resolve(0, 0, "OutputColor", "Color", final));
    EXPECT_EQ(Dump(final), "InputSlot=Auto OutputColor=Color");
}

TEST_F(CstSampleTest, MacroYieldsTheTraysThatCanFeedAStapledSet) {
    std::vector<std::string> trays;
    EXPECT_TRUE(handler_->EvaluateMacro("@CM_InputSlot_CanStaple", "InputSlot", trays));
    EXPECT_EQ(trays, (std::vector<std::string>{"Auto", "Tray1", "Tray2"}));
    Set("Duplex", "DuplexLongEdge");
    Set("OutputColor", "Gray");
    std::vector<std::string> mono;
    EXPECT_TRUE(EvaluateConstraintMacro(sample_.get(), &model_, "@CM_InputSlot_CanStaple", "InputSlot", mono));
    EXPECT_EQ(mono, (std::vector<std::string>{"Auto", "Tray1"}));

    // Stapled: every tray the macro does not name is dimmed.
    Set("Staple", "TopLeft");
    EXPECT_EQ(OptionKind("InputSlot", "Tray3"), CAK_DIMOUT);
    EXPECT_EQ(OptionKind("InputSlot", "Auto"), -1);
}

TEST_F(CstSampleTest, RealManagerResolvesThroughTheSampleRules) {
    CCstHandler* handler = CCstHandler::Create(description_, manager_.get());
    ASSERT_NE(handler, nullptr);
    std::unique_ptr<CCstHandler> owned(handler);
    ASSERT_EQ(manager_->SetOptionString("SortMode", "Sort"), S_OK);
    handler->RefreshFeatureStates();
    EXPECT_EQ(handler->GetFeatureState("Staple"), CAK_DIMOUT);  // forced over the ordinary change
    CCstOptionsInfo options;
    handler->GetConstrainedOptions(0, 0, "Staple", options);
    const auto& records = options.GetList();
    const auto dual = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.option == "DualLeft"; });
    ASSERT_NE(dual, records.end());
    EXPECT_EQ(dual->kind, CAK_DIMOUT);

    CFinalSolutionsInfo final;
    EXPECT_TRUE(ResolveWithLayoutRules(handler, 0, 0, "SortMode", "Group", final));
    EXPECT_EQ(Dump(final), "SortMode=Group");
    std::vector<std::string> trays;
    EXPECT_TRUE(handler->EvaluateMacro("@CM_InputSlot_CanStaple", "InputSlot", trays));
    EXPECT_EQ(trays, (std::vector<std::string>{"Auto", "Tray1", "Tray2"}));
}

TEST_F(CstSampleTest, ManagerBuildsTheRealEngineOnceInstalled) {
    InstallConstraintEngine();
    ASSERT_EQ(manager_->SetOptionString("SortMode", "Group"), S_OK);
    EXPECT_TRUE(manager_->EvaluateConstraints());
    EXPECT_TRUE(manager_->HasCstHandler());
    EXPECT_FALSE(manager_->IsFeatureSelectable("Staple"));
    EXPECT_TRUE(manager_->IsFeatureSelectable("SortMode"));
}

}  // namespace
