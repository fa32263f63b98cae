/*
 * Checks the rules that turn driver settings into device codes, paper names and yes or no answers,
 * with tables in place of a real model. The plain rules read a MapManager, whose values, lists,
 * attributes and globals a test fills before the call. The rules that also need constraints or a
 * layout go through TableDataMgr, which passes option access on to a CustomizedManager and answers
 * constraint and layout questions from its own tables. It keeps only a pointer to that manager, so
 * the manager is declared first and outlives it. The last test installs sample printers instead.
 */
#include "model/settingrules.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "../settings/fakemgr_rules.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "model/cstresult.h"
#include "model/datamgr.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using KwRulesTest::MapManager;

// StapleInMenu picks which position setting counts: 1Staple for Staple1, 2Staple for Staple2 and
// Staple3. Mixed sizes need no position (9 and 10), and BiFoldAndStapleMultiple gives 11 where the
// same row without folding gives 8. Orientation turns the same position into another code:
// P_BL_L_TL is 8 in portrait and 2 in landscape, while the position "other" gives 8 even in
// landscape.
TEST(SettingRules, StapleCodes) {
    struct Row {
        const char* mix;
        const char* menu;
        const char* one;
        const char* two;
        const char* orientation;
        const char* folding;
        uint16_t code;
    } rows[] = {
        {"False", "Staple1", "P_BL_L_TL", "", "Portrait", "Off", 8},
        {"False", "Staple1", "P_BL_L_TL", "", "Landscape", "Off", 2},
        {"False", "Staple1", "other", "", "Landscape", "Off", 8},
        {"False", "Staple2", "", "P_B_L_L", "Landscape", "Off", 1},
        {"False", "Staple3", "", "P_T_L_R", "Portrait", "Off", 13},
        {"False", "Off", "", "", "Portrait", "Off", 0},
        {"True", "Staple1", "", "", "Portrait", "Off", 9},
        {"True", "Staple2", "", "", "Portrait", "Off", 10},
        {"False", "Staple1", "P_BL_L_TL", "", "Portrait", "BiFoldAndStapleMultiple", 11},
        // The Unidrv core's own orientation options.
        {"False", "Staple1", "P_BL_L_TL", "", "PORTRAIT", "Off", 8},
        {"False", "Staple1", "P_BL_L_TL", "", "LANDSCAPE_CC90", "Off", 2},
        {"False", "Staple1", "P_BL_L_TL", "", "LANDSCAPE_CC270", "Off", 2},
    };
    for (const Row& row : rows) {
        MapManager m;
        m.values = {{"EnableMixSizePrint", row.mix}, {"StapleInMenu", row.menu}, {"1Staple", row.one},
                    {"2Staple", row.two},           {"Orientation", row.orientation},
                    {"MultipleUp", "None"},         {"FoldingType", row.folding}};
        EXPECT_EQ(Kwpf::GetStaplePositionCode(&m), row.code) << row.menu << " " << row.orientation;
    }
    MapManager none;
    EXPECT_EQ(Kwpf::GetStaplePositionCode(&none), 0);
}

TEST(SettingRules, SheetOrientationTurnsForTwoUp) {
    MapManager m;
    // Two portrait pages side by side need a landscape sheet, so 2Up turns it; 9Up, three by
    // three, keeps the page's own shape.
    m.values = {{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}};
    EXPECT_EQ(Kwpf::GetSheetOrientation(&m), "Landscape");
    m.values["MultipleUp"] = "9Up";
    EXPECT_EQ(Kwpf::GetSheetOrientation(&m), "Portrait");
}

// Over the Unidrv core "Orientation" holds the GPD's options; the sheet follows them as it
// follows the plug-in's own spelling.
TEST(SettingRules, SheetOrientationOfTheCoreOrientationOptions) {
    // The turn works both ways, so a landscape page at 2Up gives a portrait sheet. The two
    // landscape options give the same result; the direction of rotation plays no part, and 4Up
    // turns nothing.
    const struct {
        const char* orientation;
        const char* nUp;
        const char* sheet;
    } cases[] = {
        {"PORTRAIT", "None", "Portrait"},       {"PORTRAIT", "2Up", "Landscape"},
        {"LANDSCAPE_CC90", "None", "Landscape"}, {"LANDSCAPE_CC270", "None", "Landscape"},
        {"LANDSCAPE_CC90", "2Up", "Portrait"},   {"Landscape", "4Up", "Landscape"},
    };
    for (const auto& c : cases) {
        MapManager m;
        m.values = {{"Orientation", c.orientation}, {"MultipleUp", c.nUp}};
        EXPECT_EQ(Kwpf::GetSheetOrientation(&m), c.sheet) << c.orientation << " " << c.nUp;
    }
}

TEST(SettingRules, PunchAndFoldCodes) {
    MapManager m;
    m.values = {{"EnableMixSizePrint", "False"}, {"PunchHoleInMenu", "2Holes"}, {"2Staple", "P_T_L_R"},
                {"Orientation", "Landscape"}, {"MultipleUp", "None"}};
    EXPECT_EQ(Kwpf::GetPunchPositionCode(&m), 3);
    m.values["EnableMixSizePrint"] = "True";
    EXPECT_EQ(Kwpf::GetPunchPositionCode(&m), 5);
    // Mixed sizes are still on here, so None is shown to win over them.
    m.values["PunchHoleInMenu"] = "None";
    EXPECT_EQ(Kwpf::GetPunchPositionCode(&m), 0);

    // With FoldingType Off the code comes from ZFoldHalfSheet: 1 or, with mixed sizes, 6. A named
    // folding has its own code, and an unknown one gives 0.
    struct Row {
        const char* folding;
        const char* zfold;
        const char* mix;
        uint16_t code;
    } rows[] = {{"Off", "On", "False", 1},          {"Off", "On", "True", 6},
                {"BiFoldMutiple", "Off", "False", 5}, {"ZTriFoldSingleInside", "Off", "False", 2},
                {"CTriFoldSingleOutside", "", "", 3}, {"Other", "", "", 0}};
    for (const Row& row : rows) {
        MapManager f;
        f.values = {{"FoldingType", row.folding}, {"ZFoldHalfSheet", row.zfold}, {"EnableMixSizePrint", row.mix}};
        EXPECT_EQ(Kwpf::GetFoldCode(&f), row.code) << row.folding;
    }
}

TEST(SettingRules, TrayNumbers) {
    MapManager m;
    // Under 4TrayHC tray 3 becomes 5 and 0 becomes 1, whereas 2Tray below leaves 3 alone; 6
    // becomes 7 under both.
    m.values = {{"TrayComposition", "4TrayHC"}};
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&m, 3), 5u);
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&m, 6), 7u);
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&m, 0), 1u);
    m.values["TrayComposition"] = "2Tray";
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&m, 3), 3u);
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&m, 6), 7u);
    MapManager none;
    EXPECT_EQ(Kwpf::AdjustTrayNumberForComposition(&none, 0), 0u);
}

TEST(SettingRules, BookletSheetSizes) {
    MapManager m;
    std::string sheet;
    // Between the first two calls only the third argument changes, and the result follows it:
    // Tabloid, which holds two Letter pages, gives Letter, and A4 gives A4.
    Kwpf::GetBookletPaperSize(&m, "Letter", "Tabloid", sheet);
    EXPECT_EQ(sheet, "Letter");
    Kwpf::GetBookletPaperSize(&m, "Letter", "A4", sheet);
    EXPECT_EQ(sheet, "A4");
    m.values["BookletFitToNewPage"] = "Off";
    Kwpf::GetBookletPaperSize(&m, "B5", "B5", sheet);
    EXPECT_EQ(sheet, "B5");
    // Each capability set to False withdraws one sheet size. Letter pages need a Tabloid sheet, so
    // without it the signature falls to A4; Statement pages need only Letter and keep their size
    // until Letter is withdrawn as well.
    m.globals["*CapSupport_PSSignatureSizeTabloid:"] = "False";
    Kwpf::GetBookletSignaturePaperSize(&m, "Letter", "Letter", sheet);
    EXPECT_EQ(sheet, "A4");
    Kwpf::GetBookletSignaturePaperSize(&m, "Statement", "Letter", sheet);
    EXPECT_EQ(sheet, "Statement");
    m.globals["*CapSupport_PSSignatureSizeLetter:"] = "False";
    Kwpf::GetBookletSignaturePaperSize(&m, "Statement", "Letter", sheet);
    EXPECT_EQ(sheet, "A4");
}

TEST(SettingRules, DdmPaperCodes) {
    MapManager m;
    // The number in the key tells three PaperSize lists apart, and the codes differ by list. In
    // list 8, L3 has index 2 and gives 10000 + 2; in list 20, FormA has index 0 and belongs to
    // 20000. From list 1, A4 takes its *DdmMap: value, hexadecimal 0x9 written out as 9, while
    // Letter has none and gets 256.
    m.lists[{"PaperSize", 1}] = {"A4", "Letter"};
    m.lists[{"PaperSize", 20}] = {"FormA", "FormB"};
    m.lists[{"PaperSize", 8}] = {"L1", "L2", "L3"};
    m.attributes["PaperSize/A4/*DdmMap:"] = {"0x9"};
    EXPECT_EQ(Kwpf::PaperSizeToDdmCode(&m, "L3"), "10002");
    EXPECT_EQ(Kwpf::PaperSizeToDdmCode(&m, "A4"), "9");
    EXPECT_EQ(Kwpf::PaperSizeToDdmCode(&m, "Letter"), "256");
    EXPECT_EQ(Kwpf::PaperSizeToDdmCode(&m, "NotDefined"), "0");
    EXPECT_EQ(Kwpf::DdmCodeToPaperSize(&m, "20000"), "FormA");
    EXPECT_EQ(Kwpf::DdmCodeToPaperSize(&m, "9"), "A4");
    EXPECT_EQ(Kwpf::DdmCodeToPaperSize(&m, "0"), "NotDefined");
    EXPECT_EQ(Kwpf::DdmCodeToPaperSize(&m, "abc"), "NotDefined");
}

TEST(SettingRules, MailboxAndDocumentNames) {
    MapManager m;
    m.values = {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "MailBin3"}, {"OutputBin", "Tray"}};
    EXPECT_TRUE(Kwpf::ApplyMailboxBinSelection(&m, "MailBin1"));
    EXPECT_EQ(m.values["OutputMethod"], "MailBin1");
    EXPECT_EQ(m.values["OutputBin"], "MainBin1");

    m.values["RemoveAppNamefromDocName"] = "On";
    m.lists[{"ExePrefixInfo", 0}] = {"a", "b"};
    m.attributes["ExePrefixInfo/a/*Description:"] = {"Word - "};
    m.attributes["ExePrefixInfo/b/*Description:"] = {"Excel - "};
    // Only one prefix is removed: after "Word - " is gone the name starts with "Excel - ", which
    // is also listed, yet it stays.
    std::u16string name = u"Word - Excel - Report";
    Kwpf::RemoveAppNameFromDocName(&m, name);
    EXPECT_EQ(name, u"Excel - Report");
}

TEST(SettingRules, SwitchesFamiliesAndCapabilities) {
    MapManager m;
    m.values = {{"pfsst_FeatureSet", "RV"}, {"pfsst_PJLUTF8", "On"}, {"HFDateToPrint", "On"}};
    m.attributes["pfsst_FeatureSet/RV/*CodePage:"] = {"932"};
    EXPECT_EQ(Kwpf::GetDeviceCodePage(&m), 932u);
    EXPECT_TRUE(Kwpf::IsPjlUtf8EnabledForModel(&m));
    EXPECT_TRUE(Kwpf::IsHeaderFooterEnabled(&m));
    std::string bidi = "x";
    EXPECT_EQ(Kwpf::GetBidiFeatureName(&m, bidi), S_OK);
    EXPECT_EQ(bidi, "BiDirectionalCommunication");
    // 0x107C0 and 0x7C0 share their lower 16 bits, so the bit above them does not count. Low bits
    // do: 0x7C3 is refused, so the caller must pass a family number with its low bits cleared, as
    // GetModelFamilyID returns it.
    EXPECT_TRUE(Kwpf::IsSpecialDdmModelFamily(0x107C0));
    EXPECT_FALSE(Kwpf::IsSpecialDdmModelFamily(0x7C3));
    EXPECT_TRUE(Kwpf::IsDeviceCapabilityHandled(6, false));
    EXPECT_FALSE(Kwpf::IsDeviceCapabilityHandled(6, true));
    // Only the first number differs, 210 against 200; a difference in one direction is enough for
    // FACE.
    const int ref[2] = {210, 297}, face[2] = {200, 297};
    std::string mode;
    EXPECT_TRUE(Kwpf::GetFullBleedMode(ref, face, mode));
    EXPECT_EQ(mode, "FACE");
}

// ---- Rules over the data manager ---------------------------------------------------------

// The settings map with feature attributes ("*CustomizeFlag:", "DefaultOption").
class CustomizedManager : public MapManager {
public:
    std::map<std::string, std::vector<std::string>> featureAttributes;  // "feature/attribute"
    // Adds to v without clearing it. A pair that is not in the table is an error, which a rule can
    // tell from an empty list.
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a,
                                    std::vector<std::string>& v) override {
        auto it = featureAttributes.find(f + "/" + a);
        if (it == featureAttributes.end()) return E_FAIL;
        v.insert(v.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    // A feature the administrator fixed to an option.
    void Lock(const std::string& feature, const std::string& option) {
        // A lock consists of both attributes: the flag and the option the feature is fixed to. The
        // current setting in values is left alone, so a test can have a lock that differs from it.
        featureAttributes[feature + "/*CustomizeFlag:"] = {"NotChange"};
        featureAttributes[feature + "/DefaultOption"] = {option};
    }
};

// A data manager whose constraint and layout answers are tables; everything else goes to the
// settings map.
class TableDataMgr : public Kwpf::CDataMgr {
public:
    explicit TableDataMgr(CustomizedManager* model) : model_(model) {
        SetDeviceModelMgr(model);
        // The handler must be set all the same: ResetLayoutFeaturesToDefault does not ask a data
        // manager without one, and the layout tables would go unread.
        SetLayoutHandler(&layout_);  // present but never asked: the layout answers are tables here
    }

    HRESULT GetOptionString(const std::string& f, std::string& o) override { return model_->GetOptionString(f, o); }
    HRESULT SetOptionString(const std::string& f, const std::string& o) override {
        setOrder.push_back(f);
        return model_->SetOptionString(f, o);
    }
    HRESULT EnumOptions(const std::string& f, std::vector<std::string>& o, DWORD flags) override {
        return model_->EnumOptions(f, o, flags);
    }
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a, std::vector<std::string>& v) override {
        return model_->GetFeatureAttributeList(f, a, v);
    }
    // False means no answer for the feature, which differs from true with an empty list.
    bool GetConstrainedOptions(ULONG_PTR, DWORD, const std::string& f, Kwpf::CCstOptionsInfo& options) override {
        auto it = constrained.find(f);
        if (it == constrained.end()) return false;
        for (const auto& [option, kind] : it->second) options.AddOption(option, kind, "");
        return true;
    }
    // Answers each question alike, whatever feature and option are asked about, and gives every
    // trigger the same kind. With no triggers it still returns true, so a test steers it through
    // whyKind and triggers alone.
    bool GetWhyConstrained(ULONG_PTR, DWORD, const std::string&, const std::string&, Kwpf::CWhyCstInfo& why) override {
        why.SetActionKind(whyKind);
        for (const auto& [f, o] : triggers) why.AddTrigger(f, o, whyKind);
        return true;
    }
    bool ResolveWithLayoutRules(ULONG_PTR, DWORD, const std::string&, const std::string&,
                                Kwpf::CFinalSolutionsInfo& result) override {
        for (const auto& [f, o] : solutions) result.AddSolution(f, o);
        return true;
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool) override {
        auto it = children.find(name);
        if (it == children.end()) return false;
        names = it->second;
        return true;
    }
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override {
        auto it = bound.find(name);
        if (it == bound.end()) return false;
        features = it->second;
        return true;
    }

    std::map<std::string, std::vector<std::pair<std::string, int>>> constrained;
    int whyKind = Kwpf::CAK_NORMAL;
    std::vector<std::pair<std::string, std::string>> triggers;
    std::vector<std::pair<std::string, std::string>> solutions;
    std::map<std::string, std::list<std::string>> children;
    std::map<std::string, std::vector<std::string>> bound;
    std::vector<std::string> setOrder;

private:
    CustomizedManager* model_;
    Kwpf::CLayoutHandler layout_;
};

TEST(SettingRulesData, ChangeAllowedByCustomization) {
    struct Case {
        const char* name;
        bool customized;
        const char* lockDuplexTo;   // "" : Duplex not locked
        const char* lockStapleTo;   // "" : Staple not locked
        int whyKind;
        bool trigger;   // Staple=On among the triggers
        bool solution;  // Staple=Off among the solutions
        bool allowed;
    } cases[] = {
        {"not customised", false, "None", "", Kwpf::CAK_NORMAL, false, false, true},
        {"current option", true, "None", "", Kwpf::CAK_NORMAL, false, false, true},  // target is "Long" == current
        {"locked elsewhere", true, "None", "", Kwpf::CAK_NORMAL, false, false, false},
        {"locked to it", true, "Short", "", Kwpf::CAK_NORMAL, false, false, true},
        {"refused by a locked trigger", true, "", "On", Kwpf::CAK_NOTALLOW, true, false, false},
        {"dimmed by a locked trigger", true, "", "On", Kwpf::CAK_DIMOUT, true, false, false},
        {"hidden by a locked trigger", true, "", "On", Kwpf::CAK_HIDE, true, false, false},
        {"a mark only", true, "", "On", Kwpf::CAK_MARKED, true, false, true},
        {"trigger not locked", true, "", "", Kwpf::CAK_NOTALLOW, true, false, true},
        {"solution undoes a lock", true, "", "Off", Kwpf::CAK_NORMAL, false, true, false},
        {"solution keeps other lock", true, "", "On", Kwpf::CAK_NORMAL, false, true, true},
    };
    for (const Case& c : cases) {
        CustomizedManager model;
        model.values = {{"Duplex", "Long"}, {"Staple", "On"}};
        // The global is the gate: the rows "not customised" and "locked elsewhere" have the same
        // lock on Duplex, and only the one with the global set is refused.
        if (c.customized) model.globals["*CustomizedDriver:"] = "True";
        if (*c.lockDuplexTo) model.Lock("Duplex", c.lockDuplexTo);
        if (*c.lockStapleTo) model.Lock("Staple", c.lockStapleTo);
        TableDataMgr data(&model);
        data.whyKind = c.whyKind;
        // A trigger blocks the change only if its feature is locked and the kind is more than a
        // mark: with Staple locked to On, CAK_NOTALLOW, CAK_DIMOUT and CAK_HIDE refuse Short,
        // while CAK_MARKED lets it through.
        if (c.trigger) data.triggers = {{"Staple", "On"}};
        if (c.solution) data.solutions = {{"Staple", "Off"}};
        // The row's name is read here: only "current option" asks for Long, so renaming that row
        // changes what it tests. Choosing the option already set is allowed even against the lock
        // to None.
        const std::string target = std::string(c.name) == "current option" ? "Long" : "Short";
        EXPECT_EQ(Kwpf::IsChangeAllowedByCustomization(&data, "Duplex", target), c.allowed) << c.name;
    }
    EXPECT_FALSE(Kwpf::IsChangeAllowedByCustomization(nullptr, "Duplex", "Short"));
}

TEST(SettingRulesData, MarkedAndListedOptions) {
    CustomizedManager model;
    model.values = {{"MediaType", "Thick"}};
    model.lists[{"MediaType", 0}] = {"Plain", "Thick"};
    TableDataMgr data(&model);
    // Only CAK_MARKED counts as marked; Plain is constrained too, but dimmed, and gives false.
    data.constrained["MediaType"] = {{"Plain", Kwpf::CAK_DIMOUT}, {"Thick", Kwpf::CAK_MARKED}};
    EXPECT_TRUE(Kwpf::IsOptionMarked(&data, "MediaType", "Thick"));
    EXPECT_FALSE(Kwpf::IsOptionMarked(&data, "MediaType", "Plain"));
    EXPECT_FALSE(Kwpf::IsOptionMarked(&data, "OtherFeature", "Thick"));  // no answer
    EXPECT_TRUE(Kwpf::IsCurrentOptionMarked(&data, "MediaType"));
    EXPECT_TRUE(Kwpf::IsCurrentOptionListed(&data, "MediaType"));
    model.values["MediaType"] = "Plain";
    EXPECT_FALSE(Kwpf::IsCurrentOptionMarked(&data, "MediaType"));
    model.values["MediaType"] = "Transparency";
    EXPECT_FALSE(Kwpf::IsCurrentOptionListed(&data, "MediaType"));
    model.values.erase("MediaType");  // an unreadable current option is empty
    // The empty entry is needed to see that an empty current option is compared like the others:
    // it is marked, but not in the list of MediaType.
    data.constrained["MediaType"].push_back({"", Kwpf::CAK_MARKED});
    EXPECT_TRUE(Kwpf::IsCurrentOptionMarked(&data, "MediaType"));
    EXPECT_FALSE(Kwpf::IsCurrentOptionListed(&data, "MediaType"));
}

TEST(SettingRulesData, ResetLayoutSetsBoundFeaturesDepthFirst) {
    CustomizedManager model;
    model.values = {{"Staple", "On"}, {"Punch", "2Holes"}, {"Fold", "Z"}, {"NoDefault", "X"}};
    model.featureAttributes["Staple/DefaultOption"] = {"Off"};
    model.featureAttributes["Punch/DefaultOption"] = {"None"};
    model.featureAttributes["Fold/DefaultOption"] = {"Off", "ignored"};
    TableDataMgr data(&model);
    // Depth first means that the whole of GRP_Staple is done before CMB_Fold: Staple, Punch, Fold.
    // Going level by level would set Fold first.
    data.children["TAB_Finishing"] = {"GRP_Staple", "CMB_Fold"};
    data.children["GRP_Staple"] = {"CMB_Staple", "CMB_Punch"};
    // NoDefault has no DefaultOption attribute, so it is neither changed nor written: it keeps X
    // and does not appear in setOrder.
    data.bound["CMB_Staple"] = {"Staple", "NoDefault"};
    data.bound["CMB_Punch"] = {"Punch"};
    data.bound["CMB_Fold"] = {"Fold"};
    EXPECT_TRUE(Kwpf::ResetLayoutFeaturesToDefault(&data, "TAB_Finishing"));
    EXPECT_EQ(model.values["Staple"], "Off");
    EXPECT_EQ(model.values["Punch"], "None");
    EXPECT_EQ(model.values["Fold"], "Off");
    EXPECT_EQ(model.values["NoDefault"], "X");
    EXPECT_EQ(data.setOrder, (std::vector<std::string>{"Staple", "Punch", "Fold"}));
    EXPECT_TRUE(Kwpf::ResetLayoutFeaturesToDefault(&data, "UnknownItem"));
    // A data manager without a layout index is not asked at all.
    Kwpf::CDataMgr bare;
    EXPECT_TRUE(Kwpf::ResetLayoutFeaturesToDefault(&bare, "TAB_Finishing"));
}

class ModelFamilyTest : public KwTest::MachineTest {};

TEST_F(ModelFamilyTest, ModelIdWithoutItsLowBits) {
    struct Case {
        const char* folder;
        uint16_t family;
    } cases[] = {{"KW-MF4500", 0x7C0}, {"KW-P2000", 0x900}};
    for (const Case& c : cases) {
        const std::u16string name = u"Family " + std::u16string(c.folder, c.folder + std::strlen(c.folder));
        ASSERT_TRUE(KwTest::InstallSamplePrinter(name, c.folder));
        // OpenPrinterW takes a pointer to writable text, so it gets a copy and name stays const.
        std::u16string copy = name;
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(copy.data(), &printer, nullptr));
        Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer);
        ASSERT_NE(description, nullptr) << c.folder;
        EXPECT_EQ(Kwpf::GetModelFamilyID(description), c.family) << c.folder;
        EXPECT_EQ(Kwpf::IsSpecialDdmModelFamily(Kwpf::GetModelFamilyID(description)), c.family == 0x7C0);
        ClosePrinter(printer);
    }
    EXPECT_EQ(Kwpf::GetModelFamilyID(nullptr), 0);
}

}  // namespace
