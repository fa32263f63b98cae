// The layout index and its interpreters: indexing order and depths, names used twice, bound
// features and switch branches under changing settings, resource references, the hierarchy
// walks and the failures callers see.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdloader.h"
#include "description/dxdtree.h"
#include "description/layoutindex.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using Kwpf::CLayoutHandler;
using Names = std::list<std::string>;
using Vec = std::vector<std::string>;

// Stands in for the device model manager: current options by feature; features not in the
// map cannot be read.
class FakeSettings : public Kwpf::ICurrentOptionSource {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            // Clearing the output means that a caller who ignores the HRESULT sees an empty
            // option, not one left from an earlier call.
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    // Tests change this map between calls on the same handler, which was given only a pointer to
    // this object, so new options take effect without another Init.
    std::map<std::string, std::string> options;
};

// Returns the text of a std::invalid_argument thrown by the call, or a fixed text if it returns
// normally. Other exception types are not caught and fail the test, so comparing the text also
// checks the type.
template <typename F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "(no exception)";
}

// ---------------------------------------------------------------------------------------------
// Over the sample model as installed.

class SampleLayoutTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"Layout Printer", "KW-MF4500"));
        std::u16string name = u"Layout Printer";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        description_ = loader_.GetDescription(printer_);
        ASSERT_NE(nullptr, description_);
        // The switches in the layout are decided by these options. With EnablePerfectBinding at
        // "False", for example, CMB_T018_CutMethod has no matching branch and so no feature.
        settings_.options = {{"pfsst_FeatureSet", "KW"},
                             {"PDLKind", "PS"},
                             {"EnablePerfectBinding", "False"},
                             {"PerfectBindingUnits", "Millimeter"}};
        ASSERT_TRUE(handler_.Init(description_, &settings_));
    }
    void TearDown() override {
        // TearDown also runs after an assertion in SetUp has failed, when the printer may never
        // have been opened.
        if (printer_) {
            ClosePrinter(printer_);
        }
    }

    // The return value is ignored on purpose of the marker: GetFeature leaves the string as it was
    // when nothing is bound, so "(none)" survives and can be compared like a feature name.
    std::string Feature(const std::string& name) {
        std::string feature = "(none)";
        handler_.GetFeature(name, feature);
        return feature;
    }

    HANDLE printer_ = nullptr;
    // Members are destroyed in reverse order, so handler_ goes first, before the settings and the
    // loader from which its description came. Keep handler_ last when adding members.
    Kwpf::CDXDSingleton loader_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    FakeSettings settings_;
    CLayoutHandler handler_;
};

TEST_F(SampleLayoutTest, TabsOfBothSheetsInFileOrder) {
    Names tabs;
    ASSERT_TRUE(handler_.EnumTabs("DOCPROP", tabs));
    // The sheets' own hierarchies (kwmf4500_sheets.dxdt) replace the earlier ones.
    EXPECT_EQ((Names{"TAB_T013_Basic", "TAB_T003_PaperOutput", "TAB_T018_PerfectBinding", "TAB_T010_SpecialPages",
                     "TAB_T007_Advanced", "TAB_T006_LayoutWatermark", "TAB_T014_WatermarkForm", "TAB_T005_Graphics",
                     "TAB_T009_Color", "TAB_T011_ColorAdjustment", "TAB_T017_Image", "TAB_T012_Fax",
                     "TAB_T016_TrayOutput"}),
              tabs);
    // The list is added to, not replaced: the name put in beforehand stays in front of the tabs
    // found.
    Names devprop = {"kept"};
    ASSERT_TRUE(handler_.EnumTabs("DEVPROP", devprop));
    EXPECT_EQ((Names{"kept", "TAB_T001_Configuration", "TAB_T008_AdvancedConfiguration"}), devprop);
}

TEST_F(SampleLayoutTest, TypeIdsAndDepths) {
    struct Row {
        const char* name;
        DWORD type;
        DWORD depth;
    };
    // The type depends on the keyword alone, while the depth counts the enclosing blocks from 1.
    // Menus have type 26 at depths 1, 2 and 3 here. RBT_T003_Portrait gets 3 because the tab is at
    // 1 and the radio group at 2.
    const Row rows[] = {
        {"TAB_T003_PaperOutput", 1, 1},
        {"DLG_D052_CustomForm", 2, 1},
        {"MNU_Units", 26, 1},  // the stand-alone menu comes before the tab's menu of that name
        {"CMB_T003_PaperSize", 9, 2},
        {"RBN_T003_Orientation", 15, 2},
        {"RBT_T003_Portrait", 17, 3},  // inside a group inside the tab
        {"MNU_T003_Staple", 26, 2},
        {"MNI_T003_StapleOff", 27, 3},
        {"SEP_T003_Staple", 28, 3},
        {"MNU_T003_Punch", 26, 3},
        {"MNI_T003_PunchNone", 27, 4},
        {"MNI_Units_Millimeter", 27, 2},
        {"MNI_Units_Inch", 27, 3},  // below the later MNU_Units, which has depth 2
        {"TRE_T007_Advanced", 29, 2},
        {"NOD_T007_Finishing", 30, 3},
        {"NOD_T007_Folding", 30, 4},
        {"SNO_T007_Staple", 31, 4},
        {"SNO_T007_FoldingType", 31, 5},
        {"LST_D052_CustomFormListView", 11, 2},
        {"SPN_D052_CustomFormWidth", 19, 2},
        {"EDT_D052_CustomFormName", 12, 2},
        {"BMP_D052_CustomFormPreview", 20, 2},
        {"TXT_D052_UNITCUSTOMFORMLENGTH", 5, 2},
        {"CHK_D052_ShareCustomForm", 18, 2},
        {"RBT_D052_Inch", 17, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.type, handler_.GetLayoutTypeID(row.name));
        EXPECT_EQ(row.depth, handler_.GetLayoutLevel(row.name));
    }
}

TEST_F(SampleLayoutTest, NameUsedTwiceAnswersForTheFirstInIndexingOrder) {
    // BTN_Help is in the custom forms dialog and in the custom size dialog; the forms dialog's
    // file is merged first, so its entry is the one indexed.
    std::u16string library;
    DWORD number = 0;
    ASSERT_TRUE(handler_.GetResource("BTN_Help", "Resource", library, number));
    EXPECT_EQ(9u, number);
    // The stand-alone menu of that name wins over the tab's; the tab's menu is not reachable,
    // but its item is, and counts its depth.
    EXPECT_EQ("Units", Feature("MNU_Units"));
    // Listing by name reaches only the first MNU_Units. MNI_Units_Inch belongs to the second one,
    // so it is missing here although it can be looked up by its own name.
    Names children;
    handler_.EnumLayout("MNU_Units", children, false);
    EXPECT_EQ((Names{"MNI_Units_Millimeter"}), children);
}

TEST_F(SampleLayoutTest, BoundFeaturesFollowTheSettings) {
    struct Case {
        // Options laid over the basic settings for this row only; an empty map means the settings
        // from SetUp.
        std::map<std::string, std::string> changes;
        const char* name;
        const char* feature;
        const char* helpTopic;
    };
    // Two features steer CMB_T003_OutputColor. "OLT" instead of "KW" changes the bound feature to
    // ColorSwitch, and within "OLT" the change of PDLKind from "PS" to "PCL" keeps that feature
    // but moves the help topic to T003_ColorSwitch_PCL. Feature and help topic are thus both read
    // from the branch that is selected.
    const Case cases[] = {
        {{}, "CMB_T003_PaperSize", "PaperSize", "T003_PaperSize"},
        {{}, "CMB_T003_OutputColor", "OutputColor", "T003_OutputColor"},
        {{{"pfsst_FeatureSet", "OLT"}}, "CMB_T003_OutputColor", "ColorSwitch", "T003_ColorSwitch"},
        {{{"pfsst_FeatureSet", "OLT"}, {"PDLKind", "PCL"}}, "CMB_T003_OutputColor", "ColorSwitch",
         "T003_ColorSwitch_PCL"},
        {{{"pfsst_FeatureSet", "RV"}}, "CMB_T003_OutputColor", "OutputColor", ""},  // the default branch
        {{}, "CMB_T018_CutMethod", "(none)", ""},                              // no case, no default
        {{{"EnablePerfectBinding", "True"}}, "CMB_T018_CutMethod", "CutMethod", ""},
        {{}, "BTN_T018_RestoreDefaults", "PerfectBindingPaperDefaults", ""},
        {{{"EnablePerfectBinding", "True"}}, "BTN_T018_RestoreDefaults", "PerfectBindingDefaults", ""},
        {{}, "CMB_T018_FinishingSize", "FinishingSize", ""},
        {{}, "LST_D052_CustomFormListView", "CustomFormListView", ""},
        {{}, "TXT_T018_Note", "(none)", ""},
        {{}, "TAB_T003_PaperOutput", "(none)", "T003"},
    };
    const auto base = settings_.options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each row from the saved options keeps changes from piling up; otherwise "OLT"
        // from the third row would still hold in the later ones.
        settings_.options = base;
        for (const auto& [feature, option] : c.changes) {
            settings_.options[feature] = option;
        }
        EXPECT_EQ(c.feature, Feature(c.name));
        // This call takes the attribute as written in the file, with asterisk and colon, whereas
        // GetResource takes the bare word. A missing attribute gives an empty string, not an
        // exception.
        EXPECT_EQ(c.helpTopic, handler_.GetLayoutAttrID("*HelpTopic:", c.name));
    }
}

TEST_F(SampleLayoutTest, UnreadableSwitchFeatureSelectsNoBranchButFeaturesListsAll) {
    // Without the entry GetOptionString returns E_FAIL. That differs from a readable option that
    // matches no case: "False" still led to the default branch and PerfectBindingPaperDefaults.
    settings_.options.erase("EnablePerfectBinding");
    EXPECT_EQ("(none)", Feature("BTN_T018_RestoreDefaults"));  // not even the default branch
    Vec features;
    ASSERT_TRUE(handler_.GetFeatures("BTN_T018_RestoreDefaults", features));
    EXPECT_EQ((Vec{"PerfectBindingDefaults", "PerfectBindingPaperDefaults"}), features);
    features.clear();
    // The settings play no part here, and a feature bound in several branches appears once:
    // OutputColor comes from both the "KW" branch and the default branch.
    ASSERT_TRUE(handler_.GetFeatures("CMB_T003_OutputColor", features));
    EXPECT_EQ((Vec{"ColorSwitch", "OutputColor"}), features);
    features.clear();
    ASSERT_TRUE(handler_.GetFeatures("TXT_T018_Note", features));
    // An item without any feature is a success with an empty list, not a failure.
    EXPECT_TRUE(features.empty());
}

TEST_F(SampleLayoutTest, ChildrenGroupedByRowOrInFileOrder) {
    Names byRow;
    // The last argument chooses the order: false groups the children by keyword, true keeps the
    // order of the file.
    handler_.EnumLayout("TAB_T003_PaperOutput", byRow, false);
    // Grouped by keyword (menus, radio groups, texts, combo boxes, edit boxes, buttons, pictures),
    // each group in file order.
    EXPECT_EQ((Names{"MNU_T003_Staple", "MNU_Units", "RBN_T003_Orientation", "TXT_T003_Favorites",
                     "CMB_T003_PaperSize", "CMB_T003_OutputColor", "CMB_T003_SelectFavoriteName",
                     "CMB_T003_OutputMethod", "EDT_T003_PaperSummary", "EDT_T003_FinishingSummary",
                     "BTN_T003_CustomForm", "BTN_T003_LoadSetting", "BTN_T003_SaveSetting", "BTN_T003_EditSetting",
                     "BTN_T003_SelectPaper", "BTN_T003_SelectFinishing", "BTN_T003_JobTypeSetup", "BTN_T003_InvokeEWS",
                     "BTN_PaperOutputDefaults", "BMP_T003_Favorites", "BMP_T003_SelectFinishingA",
                     "BMP_T003_SelectFinishingB", "BMP_T003_OutputColor", "BMP_T003_BidiLink", "BMP_T003_Corporation"}),
              byRow);
    Names ordered;
    // The same 25 names come back in both orders. CMB_T003_OutputMethod, for instance, is 21st in
    // the file but 8th when grouped, directly behind the other combo boxes. Only direct children
    // are listed: RBT_T003_Portrait lies inside RBN_T003_Orientation and is in neither list.
    handler_.EnumLayout("TAB_T003_PaperOutput", ordered, true);
    EXPECT_EQ((Names{"CMB_T003_PaperSize", "CMB_T003_OutputColor", "RBN_T003_Orientation", "BTN_T003_CustomForm",
                     "MNU_T003_Staple", "MNU_Units", "BMP_T003_Favorites", "TXT_T003_Favorites",
                     "CMB_T003_SelectFavoriteName", "BTN_T003_LoadSetting", "BTN_T003_SaveSetting",
                     "BTN_T003_EditSetting", "EDT_T003_PaperSummary", "BTN_T003_SelectPaper",
                     "EDT_T003_FinishingSummary", "BTN_T003_SelectFinishing", "BMP_T003_SelectFinishingA",
                     "BMP_T003_SelectFinishingB", "BMP_T003_OutputColor", "BTN_T003_JobTypeSetup",
                     "CMB_T003_OutputMethod", "BTN_T003_InvokeEWS", "BMP_T003_BidiLink", "BMP_T003_Corporation",
                     "BTN_PaperOutputDefaults"}),
              ordered);
    Names group;
    handler_.EnumLayout("RBN_D052_CustomFormUnits", group, true);
    EXPECT_EQ((Names{"RBT_D052_Millimeter", "RBT_D052_Inch"}), group);
}

TEST_F(SampleLayoutTest, ResourceReferences) {
    struct Case {
        const char* name;
        const char* attribute;
        bool found;
        const char16_t* library;
        DWORD number;
    };
    // A reference is split into the library text and the resource number. Where the library option
    // names several files, as for the title of TAB_T003_PaperOutput, they come back as one string
    // with its commas and are not separated.
    const Case cases[] = {
        {"CMB_T003_PaperSize", "Resource", true, u"kwmf4500lay.dll", 1201},
        {"CMB_T003_PaperSize", "Title", true, u"kwmf4500lay.dll", 1202},
        {"TAB_T003_PaperOutput", "Title", true, u"kwmf4500res.dll, kwmf4500res2.dll, kwmf4500msg.dll", 1310},
        {"BTN_D052_OK", "Resource", true, u"kwmf4500lay.dll", 1},
        {"BTN_D052_Cancel", "Resource", true, u"kwmf4500lay.dll", 2},
        {"CMB_T018_CutMethod", "Resource", false, u"(untouched)", 0},  // only inside a switch branch
        {"TXT_T018_Note", "Name", false, u"(untouched)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.attribute);
        std::u16string library = u"(untouched)";
        // Neither 77 nor "(untouched)" is a real result. When nothing is found the library text
        // stays as given but the number is set to 0, so callers must go by the return value and
        // not by the number.
        DWORD number = 77;
        EXPECT_EQ(c.found, handler_.GetResource(c.name, c.attribute, library, number));
        EXPECT_EQ(c.library, library);
        EXPECT_EQ(c.number, number);
    }
}

TEST_F(SampleLayoutTest, HierarchyWalks) {
    Names top;
    // These names come from the hierarchy of the sheet, not from the layout depth: MNU_T003_Staple
    // is listed although GetLayoutLevel gives it 2. Each name appears once, in byte order, which
    // puts "MNU_" before "MN_" because 'U' has a smaller code than '_'.
    ASSERT_TRUE(handler_.EnumTopLevels("DOCPROP", top));
    EXPECT_EQ((Names{"DLG_D001_Accounting", "DLG_D002_SecurePrint", "DLG_D022_ColorAdjustment",
                     "DLG_D023_TonerDensity", "DLG_D026_EditWatermark", "DLG_D034_SpecifyPaperSize",
                     "DLG_D035_AddCovers", "DLG_D036_AddInserts", "DLG_D043_SpecifyPage", "DLG_D044_SpecifyCollate",
                     "DLG_D045_SpecialPages", "DLG_D049_ImageSettings",
                     "DLG_D052_CustomForm", "DLG_D066_AdvancedTraySelection", "DLG_D067_PerfectBindingSettings",
                     "DLG_D071_PrintMargins", "MNU_T003_Staple", "MN_SelectWatermark",
                     "TAB_T003_PaperOutput", "TAB_T005_Graphics", "TAB_T006_LayoutWatermark", "TAB_T007_Advanced",
                     "TAB_T009_Color", "TAB_T010_SpecialPages", "TAB_T011_ColorAdjustment", "TAB_T012_Fax",
                     "TAB_T013_Basic", "TAB_T014_WatermarkForm", "TAB_T016_TrayOutput", "TAB_T017_Image",
                     "TAB_T018_PerfectBinding", "TRE_T007_Advanced"}),
              top);

    Names below;
    // The start item itself is not part of the result, and the order is not alphabetical: D045
    // comes before D035 and D036.
    ASSERT_TRUE(handler_.EnumLayoutDescendants("TAB_T010_SpecialPages", below));
    EXPECT_EQ((Names{"DLG_D045_SpecialPages", "DLG_D035_AddCovers", "DLG_D036_AddInserts"}), below);

    // The custom forms dialog sits below two tabs of one sheet and one of the other.
    Names everything;
    ASSERT_TRUE(handler_.EnumLayoutUnique("Root", everything, false));
    EXPECT_EQ(3, std::count(everything.begin(), everything.end(), "DLG_D052_CustomForm"));
    // With true as the last argument the names already in the list are sorted and made unique
    // together with the new ones. "zzz" ends up last because small letters follow capitals in byte
    // order.
    Names unique = {"zzz", "Basic"};
    ASSERT_TRUE(handler_.EnumLayoutUnique("Root", unique, true));
    EXPECT_EQ(1, std::count(unique.begin(), unique.end(), "DLG_D052_CustomForm"));
    EXPECT_EQ(1, std::count(unique.begin(), unique.end(), "Basic"));
    EXPECT_EQ("zzz", unique.back());
    EXPECT_TRUE(std::is_sorted(unique.begin(), unique.end()));

    Names nothing;
    // A start name that is not in the hierarchy gives success and no names, unlike the lookups of
    // layout items, which throw for an unknown name.
    ASSERT_TRUE(handler_.EnumLayoutDescendants("NotInTheTree", nothing));
    EXPECT_TRUE(nothing.empty());
}

TEST_F(SampleLayoutTest, ResourceLibraries) {
    Names libraries;
    ASSERT_TRUE(handler_.EnumResourceDlls(libraries));
    // An option that names three files stays a single entry; the list is per option, not per file.
    EXPECT_EQ((Names{"kwmf4500fin.dll", "kwmf4500lay.dll", "kwmf4500mix.dll", "kwmf4500prev.dll",
                     "kwmf4500res.dll, kwmf4500res2.dll, kwmf4500msg.dll"}),
              libraries);
    std::u16string list;
    ASSERT_TRUE(handler_.GetDefaultResourceDll("Layout", list));
    EXPECT_EQ(u"kwmf4500lay.dll", list);
    // A kind without a default library is reported by false, without an exception.
    EXPECT_FALSE(handler_.GetDefaultResourceDll("Bitmap", list));
}

TEST_F(SampleLayoutTest, FailuresCarryTheirTexts) {
    std::u16string library;
    DWORD number = 5;
    std::string feature;
    Vec features;
    Names names;
    // The calls that first look up an item by name share this text, so it does not tell which of
    // them failed. GetLayoutTypeID has a text of its own.
    const std::string lookup = "CLayoutHandler::GetInterpreter()";
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.EnumLayout("NoSuchItem", names, false); }));
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.GetResource("NoSuchItem", "Resource", library, number); }));
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.GetFeature("NoSuchItem", feature); }));
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.GetFeatures("NoSuchItem", features); }));
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.GetLayoutAttrID("*HelpTopic:", "NoSuchItem"); }));
    EXPECT_EQ(lookup, ErrorOf([&] { handler_.GetLayoutLevel("cmb_t003_papersize"); }));  // case matters
    EXPECT_EQ("CLayoutHandler::GetLayoutTypeID()", ErrorOf([&] { handler_.GetLayoutTypeID("NoSuchItem"); }));
    // Only the exact root names are accepted: the small letters are refused here, and "Root", a
    // valid start for EnumLayoutUnique, is refused by EnumTabs below.
    EXPECT_EQ("CRootInterpreter::EnumTopLevels", ErrorOf([&] { handler_.EnumTopLevels("docprop", names); }));
    EXPECT_EQ("CRootInterpreter::EnumTabs", ErrorOf([&] { handler_.EnumTabs("Root", names); }));
    // The item exists, so the lookup passes and it is the attribute that is refused. Compare
    // "Resource" on CMB_T018_CutMethod, which merely returns false.
    EXPECT_EQ("CDXDInterpreter::GetResource",
              ErrorOf([&] { handler_.GetResource("CMB_T003_PaperSize", "Bitmap", library, number); }));
    // The number started at 5, so a GetResource call that ends in an exception has still reset it.
    EXPECT_EQ(0u, number);
    EXPECT_TRUE(names.empty());
}

// ---------------------------------------------------------------------------------------------
// Small descriptions for the cases the sample does not hold.

class LayoutFixtureTest : public KwTest::MachineTest {
protected:
    // Turns a description text into a ready handler: the text is written to the host file behind
    // the mapped path, parsed into a tree, converted to an image and wrapped in a description. A
    // failed assertion leaves only this function, not the calling test.
    void Load(const std::string& text) {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\layout.dxd"), text);
        // The tree ends with this function while the handler is used afterwards, so the image must
        // not depend on it once BuildFromTree has returned.
        Kwpf::CDxdTree tree(u"C:\\desc\\layout.dxd");
        auto* image = new Kwpf::CDxdImage();
        image->BuildFromTree(tree);
        description_ = std::make_unique<Kwpf::CDeviceDescription_PlugIn_bin>(image);
        handler_ = std::make_unique<CLayoutHandler>();
        ASSERT_TRUE(handler_->Init(description_.get(), &settings_));
    }

    FakeSettings settings_;
    std::unique_ptr<Kwpf::CDeviceDescription_PlugIn_bin> description_;
    std::unique_ptr<CLayoutHandler> handler_;
};

// The options cover three situations: NoName has no *Name line, Lay names one file, and Str names
// two files in one string.
const char kResDll[] =
    "*Feature: RESDLL\n"
    "{\n"
    "    *Option: NoName\n"
    "    {\n"
    "        *rcNameID: 1\n"
    "    }\n"
    "    *Option: Lay\n"
    "    {\n"
    "        *Name: \"lay.dll\"\n"
    "    }\n"
    "    *Option: Str\n"
    "    {\n"
    "        *Name: \"a.dll, b.dll\"\n"
    "    }\n"
    "}\n";

TEST_F(LayoutFixtureTest, ResourceReferenceForms) {
    // Each button holds one form of reference: complete, empty number, letter inside the number,
    // no library part, unknown option, option without a name, number too large, and a reference
    // inside other text.
    Load(std::string(kResDll) +
         "*Dialog: DLG\n"
         "{\n"
         "    *PushButton: A\n    {\n        *Resource: RESDLL.Lay.1201\n    }\n"
         "    *PushButton: B\n    {\n        *Resource: RESDLL.Lay.\n    }\n"
         "    *PushButton: C\n    {\n        *Resource: RESDLL.Lay.12a4\n    }\n"
         "    *PushButton: D\n    {\n        *Resource: 1201\n    }\n"
         "    *PushButton: E\n    {\n        *Resource: RESDLL.Missing.5\n    }\n"
         "    *PushButton: F\n    {\n        *Resource: RESDLL.NoName.9\n    }\n"
         "    *PushButton: G\n    {\n        *Resource: RESDLL.Lay.4294967296\n    }\n"
         "    *PushButton: H\n    {\n        *Resource: \"see RESDLL.Str.7\"\n    }\n"
         "}\n");
    struct Case {
        const char* name;
        bool found;
        const char16_t* library;
        DWORD number;
    };
    // The library is filled in before the number is judged, so C and G fail with "lay.dll" already
    // set, while D and E fail earlier and leave "(given)". An empty number counts as 0 in B. G
    // holds 4294967296, one more than a DWORD can take. F succeeds with the library untouched,
    // because its option has no name to give.
    const Case cases[] = {
        {"A", true, u"lay.dll", 1201},   {"B", true, u"lay.dll", 0},       {"C", false, u"lay.dll", 0},
        {"D", false, u"(given)", 0},     {"E", false, u"(given)", 0},      {"F", true, u"(given)", 9},
        {"G", false, u"lay.dll", 0},     {"H", true, u"a.dll, b.dll", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string library = u"(given)";
        DWORD number = 99;
        EXPECT_EQ(c.found, handler_->GetResource(c.name, "Resource", library, number));
        EXPECT_EQ(c.library, library);
        EXPECT_EQ(c.number, number);
    }
    // The entry given beforehand is sorted in with the new ones.
    Names libraries = {"x.dll"};
    ASSERT_TRUE(handler_->EnumResourceDlls(libraries));
    EXPECT_EQ((Names{"a.dll, b.dll", "lay.dll", "x.dll"}), libraries);  // no empty entry
}

TEST_F(LayoutFixtureTest, OnlyOneRootPresent) {
    Load("*LayoutHierarchy: DOCPROP\n"
         "{\n"
         "    *Tab: T1\n    {\n        *Dialog: D1\n        {\n        }\n    }\n"
         "    *Tab: T2\n    {\n    }\n"
         "}\n"
         "*Tab: T1\n{\n}\n");
    std::vector<std::pair<std::string, std::string>> tree;
    for (const auto& entry : handler_->GetLayoutTree()) {
        tree.emplace_back(entry.name, entry.parentName);
    }
    // The tree is a flat list in which a parent comes before its children and a branch is finished
    // before the next begins: D1 stands between T1 and T2. Tabs directly below DOCPROP have "Root"
    // as parent, not the name of the sheet.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"T1", "Root"}, {"D1", "T1"}, {"T2", "Root"}}), tree);
    Names untouched = {"keep"};
    // DEVPROP is a valid root that this text does not define, so the calls return false and leave
    // the list alone. A name that is no root at all throws instead.
    EXPECT_FALSE(handler_->EnumTopLevels("DEVPROP", untouched));
    EXPECT_FALSE(handler_->EnumTabs("DEVPROP", untouched));
    EXPECT_EQ((Names{"keep"}), untouched);
    EXPECT_EQ(1u, handler_->GetLayoutLevel("T1"));
}

// The walks go from name to name, so an item found below its own name would lead them round
// without end. They have to notice this and throw.
TEST_F(LayoutFixtureTest, NestingBelowItsOwnNameEndsWithAnError) {
    // The first text puts A directly below A. The second needs two entries to close the circle: B
    // is below A in one and A is below B in the other.
    const struct {
        const char* hierarchy;
        const char* start;
    } cases[] = {
        {"    *Tab: A\n    {\n        *Dialog: A\n        {\n        }\n    }\n", "Root"},
        {"    *Tab: A\n    {\n        *Dialog: B\n        {\n        }\n    }\n"
         "    *Tab: B\n    {\n        *Dialog: A\n        {\n        }\n    }\n",
         "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hierarchy);
        Load(std::string("*LayoutHierarchy: DOCPROP\n{\n") + c.hierarchy + "}\n");
        Names names;
        const std::string error = ErrorOf([&] { handler_->EnumLayoutDescendants(c.start, names); });
        EXPECT_NE(std::string::npos, error.find("nested below itself")) << error;
        // Loading such a text succeeds, and a walk from a name outside the circle ends normally;
        // the error belongs to the walk that meets the circle.
        EXPECT_EQ("(no exception)", ErrorOf([&] { handler_->EnumLayoutDescendants("NotThere", names); }));
        EXPECT_NE("(no exception)", ErrorOf([&] { handler_->EnumLayoutUnique(c.start, names, true); }));
    }
}

TEST_F(LayoutFixtureTest, NestedSwitchInABranchAndAnEmptyHandler) {
    // The outer switch has one case and no default, the inner one has a case and a default, so
    // each level can be made to match or miss separately.
    Load("*Dialog: DLG\n"
         "{\n"
         "    *ComboBox: X\n"
         "    {\n"
         "        *Switch: Outer\n"
         "        {\n"
         "            *Case: On\n"
         "            {\n"
         "                *Switch: Inner\n"
         "                {\n"
         "                    *Case: One\n                    {\n                        *Feature: F1\n                    }\n"
         "                    *Default:\n                    {\n                        *Feature: F2\n                    }\n"
         "                }\n"
         "            }\n"
         "        }\n"
         "    }\n"
         "}\n");
    std::string feature;
    settings_.options = {{"Outer", "On"}, {"Inner", "One"}};
    ASSERT_TRUE(handler_->GetFeature("X", feature));
    EXPECT_EQ("F1", feature);
    // "Two" matches no inner case, so the default of the inner switch applies and gives F2.
    settings_.options["Inner"] = "Two";
    ASSERT_TRUE(handler_->GetFeature("X", feature));
    EXPECT_EQ("F2", feature);
    // With "Off" the outer switch selects nothing, and the inner default is not reached although
    // Inner is still set. The failed call must leave the string unchanged, which the Feature
    // helper above relies on.
    settings_.options["Outer"] = "Off";
    feature = "unchanged";
    EXPECT_FALSE(handler_->GetFeature("X", feature));
    EXPECT_EQ("unchanged", feature);

    CLayoutHandler empty;  // never initialised: answers nothing, does not crash
    Names names;
    std::u16string list;
    EXPECT_FALSE(empty.EnumResourceDlls(names));
    EXPECT_FALSE(empty.EnumTabs("DOCPROP", names));
    EXPECT_FALSE(empty.GetDefaultResourceDll("String", list));
    // The type lookup has no return value to spare for failure, so it throws here just as it does
    // for an unknown name.
    EXPECT_EQ("CLayoutHandler::GetLayoutTypeID()", ErrorOf([&] { empty.GetLayoutTypeID("X"); }));
}

}  // namespace
