// The special pages over the sample printer's description, through the data manager and the
// constraint engine the configuration plug-in binds.
#include <gtest/gtest.h>

#include "../manager/datamgrfixture.h"
#include "model/cstresult.h"
#include "specialpages/spconstraintmgr.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"

namespace {

using namespace Kwpf;

class SPSampleTest : public KwMgrTest::DataMgrFixture {
protected:
    void TearDown() override {
        List0().Clear();
        DataMgrFixture::TearDown();
    }
    static CSP_ListViewDisplayInfo& List0() {
        const int32_t key = 0;
        return *GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    }
    std::string Value(const std::string& feature) {
        std::string value;
        dm_.GetOptionString(feature, value);
        return value;
    }
    int Kind(const std::string& feature, const std::string& option) {
        CCstOptionsInfo info;
        dm_.GetConstrainedOptions(0, 0, feature, info);
        for (const CstOptionRecord& record : info.GetList()) {
            if (record.option == option) return record.kind;
        }
        return CAK_NORMAL;
    }
};

TEST_F(SPSampleTest, EvaluatedListMakesTheRulesOnItsFlagsTakeEffect) {
    for (const char* flag : CSPConstraintEvaluator::FlagNames()) {
        const std::string value = Value(flag);
        EXPECT_TRUE(value == "False" || value == "True") << flag;
    }
    EXPECT_NE(Kind("Staple", "TopLeft"), CAK_DIMOUT);
    EXPECT_NE(Kind("Duplex", "DuplexLongEdge"), CAK_HIDE);

    CSP_ListViewDisplayInfo& list = List0();
    list.Clear();
    ASSERT_EQ(dm_.SetOptionString("CoverOptions", "Both"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("SPPaperType", "Tab1"), S_OK);  // a cover that cannot take two sides
    ASSERT_EQ(dm_.SetOptionString("CoverPrintingOptions", "Printed"), S_OK);
    EXPECT_EQ(list.ApplyCoverOptions(&dm_), SP_EDIT_DONE);
    ASSERT_EQ(dm_.SetOptionString("SPPaperType", "Thin"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("InsertOptions", "After"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("InsertPages", "2-3"), S_OK);
    EXPECT_EQ(list.AddInserts(&dm_), SP_EDIT_DONE);
    ASSERT_EQ(dm_.SetOptionString("SPPaperType", "Plain"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("ExceptionPages", "5, 7-"), S_OK);
    EXPECT_EQ(list.AddExceptions(&dm_), SP_EDIT_DONE);
    ASSERT_EQ(list.GetElements().size(), 6u);
    EXPECT_EQ(list.GetElements()[4]->GetLastPage(), 999);  // the open end is the highest page

    CSPConstraintEvaluator evaluator(&dm_);
    // The description's lists, and the ones it leaves out, which are empty.
    EXPECT_EQ(evaluator.GetLists().at("@CM_PaperType_CanSelectWhen_Staple"),
              (std::vector<std::string>{"Plain", "Bond", "FineThick2"}));
    EXPECT_TRUE(evaluator.GetLists().at("@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF").empty());
    EXPECT_FALSE(evaluator.GetLists().at("@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto").empty());
    evaluator.Evaluate();

    EXPECT_EQ(Value("SP_CNST_7031"), "True");
    EXPECT_EQ(Value("SP_CNST_8975"), "True");
    EXPECT_EQ(Value("SP_CNST_6623"), "True");           // thin inserts cannot be stapled
    EXPECT_EQ(Value("SP_CNST_6664"), "False");          // the exceptions can
    EXPECT_EQ(Value("SP_CNST_6618_PAPERTYPE"), "True");  // the cover cannot take two sides
    EXPECT_EQ(Value("SP_CNST_6624_6644_6681_THIN_PAPER"), "True");
    EXPECT_EQ(Value("SP_CNST_7645"), "False");
    // The description's rules on those flags take effect.
    EXPECT_EQ(Kind("Staple", "TopLeft"), CAK_DIMOUT);
    // No staple stays open to the user (it only takes the menu's choice along).
    EXPECT_LE(Kind("Staple", "None"), CAK_SILENTCHANGE);
    EXPECT_EQ(Kind("Duplex", "DuplexLongEdge"), CAK_HIDE);

    // An empty list returns every flag to "False" and the rules let go.
    list.Clear();
    CSPConstraintEvaluator(&dm_).Evaluate();
    for (const char* flag : CSPConstraintEvaluator::FlagNames()) EXPECT_EQ(Value(flag), "False") << flag;
    EXPECT_NE(Kind("Staple", "TopLeft"), CAK_DIMOUT);
}

TEST_F(SPSampleTest, SizeWindowsFollowTheSettings) {
    CSPConstraintEvaluator evaluator(&dm_);
    ASSERT_EQ(dm_.SetOptionString("Duplex", "None"), S_OK);
    SPSizeLimits limits;
    evaluator.EvaluateSizeMacro("@CM_PaperSize_Custom_CanSelectWhen_Staple1", limits);
    EXPECT_EQ(limits.minWidth, 100000);
    EXPECT_EQ(limits.maxLength, 432000);
    ASSERT_EQ(dm_.SetOptionString("Duplex", "DuplexLongEdge"), S_OK);
    limits = SPSizeLimits();
    evaluator.EvaluateSizeMacro("@CM_PaperSize_Custom_CanSelectWhen_Staple1", limits);
    EXPECT_EQ(limits.minWidth, 128000);
    limits = SPSizeLimits();
    evaluator.EvaluateSizeMacro("@CM_PaperSize_Custom_CanInvert", limits);
    EXPECT_EQ(limits.widthLimit, 297000);
    EXPECT_EQ(limits.lengthOperator, ">");
}

TEST_F(SPSampleTest, ConstraintManagerSeesWhatTheOpenDialogsForbid) {
    CSPConstraintMgr manager;
    manager.Update(&dm_);
    EXPECT_EQ(manager.PaperTypes(), std::vector<std::string>{"Thin"});
    EXPECT_EQ(Value("IsOpenAddCoversDialog"), "False");
    EXPECT_EQ(Value("IsOpenAddInsertsDialog"), "False");
    EXPECT_EQ(Value("IsOpenAddExceptionsDialog"), "False");
    const CSP_InsertElement thin("After", "A4", "White", "Thin", "Off", "Millimeter", 1, 2, 0, 0, SP_SELECT_NONE);
    EXPECT_TRUE(manager.IsElementConstrained(&dm_, &thin));
}

// A special page's paper is offered only when the printer prints it at its size: A4, Letter and
// A3 are papers of the printer and a custom size lies within its range, but Tabloid (431.8 mm
// long) is neither, so both covers' lists hide it, a choice of it is refused, and a page already
// made on it is one the dialogs forbid.
TEST_F(SPSampleTest, OnlyPapersThePrinterPrintsAreOffered) {
    for (const char* feature : {"SPPaperSize", "SPPaperSize2nd"}) {
        for (const char* paper : {"A4", "Letter", "A3", "SpecifySize"}) {
            EXPECT_EQ(Kind(feature, paper), CAK_NORMAL) << feature << " " << paper;
        }
        EXPECT_EQ(Kind(feature, "Tabloid"), CAK_HIDE) << feature;
        const std::string before = Value(feature);
        EXPECT_FALSE(dm_.ChangeOption(feature, "Tabloid", cst_.get(), nullptr)) << feature;
        EXPECT_EQ(Value(feature), before) << feature;
        EXPECT_TRUE(dm_.ChangeOption(feature, "A3", cst_.get(), nullptr)) << feature;
        EXPECT_EQ(Value(feature), "A3") << feature;
    }
    CSPConstraintMgr manager;
    manager.Update(&dm_);
    EXPECT_EQ(manager.PaperSizes(), std::vector<std::string>{"Tabloid"});
    const CSP_InsertElement tabloid("After", "Tabloid", "White", "Plain", "Off", "Millimeter", 1, 2, 0, 0,
                                    SP_SELECT_NONE);
    EXPECT_TRUE(manager.IsElementConstrained(&dm_, &tabloid));
    const CSP_InsertElement a3("After", "A3", "White", "Plain", "Off", "Millimeter", 1, 2, 0, 0, SP_SELECT_NONE);
    EXPECT_FALSE(manager.IsElementConstrained(&dm_, &a3));
}

TEST_F(SPSampleTest, RecordNumbersComeFromTheDescription) {
    CSP_ListViewDisplayInfo& list = List0();
    list.Clear();
    list.ParseBuffer(&dm_, nullptr, 0);  // reads the value maps
    EXPECT_EQ(SPNameOf(list.GetValueMaps().paperSize, static_cast<SHORT>(300)), "Tabloid");
    EXPECT_EQ(SPNameOf(list.GetValueMaps().coverOptions, static_cast<BYTE>(4)), "Both");
    EXPECT_EQ(SPNameOf(list.GetValueMaps().tray, static_cast<BYTE>(8)), "On");
}

}  // namespace
