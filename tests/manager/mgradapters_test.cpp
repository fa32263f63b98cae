// The layout index, the character check, the debug log's settings dump and the
// security-watermark block reading through a real device model manager.
#include <sstream>
#include <string>
#include <vector>

#include <kwplat/control.h>

#include "base/debuglog.h"
#include "datamgrfixture.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "description/layoutindex.h"
#include "model/charcheck.h"
#include "model/mgradapters.h"
#include "settings/secwatermark.h"

namespace {

using KwMgrTest::DataMgrFixture;

// The fixture's data manager is not used here: each reader gets an adapter of its own.
using MgrAdaptersTest = DataMgrFixture;

TEST_F(MgrAdaptersTest, LayoutSwitchesFollowTheManagersSettings) {
    // A layout whose control is bound by a switch over a setting of the manager.
    const std::u16string file = u"C:\\desc\\switch.dxd";
    KwTest::WriteHostFile(KwPlat::MapPath(file), "*Dialog: DLG\n{\n"
                                                  "    *ComboBox: CMB_Size\n    {\n"
                                                  "        *Switch: RegionalPaperSetting\n        {\n"
                                                  "            *Case: Imperial\n            {\n"
                                                  "                *Feature: LetterSize\n            }\n"
                                                  "            *Default:\n            {\n"
                                                  "                *Feature: A4Size\n            }\n"
                                                  "        }\n    }\n}\n");
    Kwpf::CDxdTree tree(file.c_str());
    auto* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    Kwpf::CDeviceDescription_PlugIn_bin layoutDescription(image);
    Kwpf::CMgrCurrentOptionSource source(&manager_);
    Kwpf::CLayoutHandler layout;
    ASSERT_TRUE(layout.Init(&layoutDescription, &source));
    std::string feature;
    ASSERT_TRUE(layout.GetFeature("CMB_Size", feature));
    EXPECT_EQ(feature, "A4Size");
    ASSERT_EQ(manager_.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
    ASSERT_TRUE(layout.GetFeature("CMB_Size", feature));
    EXPECT_EQ(feature, "LetterSize");
    // An unknown feature reads as a failure with an empty option.
    std::string option = "x";
    EXPECT_EQ(source.GetOptionString("NoSuchFeature", option), E_FAIL);
    EXPECT_EQ(option, "");
}

TEST_F(MgrAdaptersTest, CharacterCheckReadsRangesOfFeaturesAndOptions) {
    Kwpf::CMgrCharCheckSource source(&manager_);
    // Feature ranges through the feature list, option ranges through the option list.
    Kwpf::CCheckStringCode jobName(&source, "JobName");
    EXPECT_EQ(jobName.SingleByteRanges(), (std::vector<BYTE>{0x20, 0x7E}));
    EXPECT_TRUE(jobName.CheckAnsi(u"Report 7"));
    EXPECT_FALSE(jobName.CheckAnsi(u"R\u00e9sum\u00e9"));
    Kwpf::CCheckStringCode account(&source, "AccountingSystem", "Numeric");
    EXPECT_EQ(account.SingleByteRanges(), (std::vector<BYTE>{0x30, 0x39}));
    ASSERT_EQ(manager_.SetOptionString("Units", "Inches"), S_OK);
    std::string option;
    ASSERT_EQ(source.GetOptionString("Units", option), S_OK);
    EXPECT_EQ(option, "Inches");
}

TEST_F(MgrAdaptersTest, SettingsDumpReadsTheManager) {
    Kwpf::CMgrDevmodeDumpSource source(&manager_);
    ASSERT_EQ(manager_.SetOptionString("Units", "Inches"), S_OK);
    std::string option;
    ASSERT_EQ(source.GetOption("Units", option), S_OK);
    EXPECT_EQ(option, "Inches");
    // A typed attribute block stays owned by the manager and matches its own answer.
    DWORD type = 0, size = 0;
    const void* data = nullptr;
    DWORD mgrType = 0, mgrSize = 0;
    const BYTE* mgrData = nullptr;
    ASSERT_EQ(source.GetFeatureAttribute("PDLKind", "DefaultOption", type, data, size), S_OK);
    ASSERT_EQ(manager_.GetFeatureAttribute("PDLKind", "DefaultOption", &mgrType, &mgrData, &mgrSize), S_OK);
    EXPECT_EQ(type, mgrType);
    EXPECT_EQ(data, static_cast<const void*>(mgrData));
    EXPECT_EQ(size, mgrSize);
    std::string bin;
    ASSERT_EQ(manager_.GetOptionString("OutputBin", bin), S_OK);
    std::ostringstream log;
    Kwpf::DumpPrivateDevmodeForSheets(log, source);
    EXPECT_NE(log.str().find(bin), std::string::npos) << log.str();
}

TEST_F(MgrAdaptersTest, WatermarkBlockReadsSettingTexts) {
    Kwpf::CMgrQrzSettingSource source(&manager_);
    ASSERT_EQ(manager_.SetOptionW("DocPropFileName", u"C:\\Temp\\\u00e9t\u00e9.kwd"), S_OK);
    std::u16string text;
    ASSERT_EQ(source.GetOptionW("DocPropFileName", text), S_OK);
    EXPECT_EQ(text, u"C:\\Temp\\\u00e9t\u00e9.kwd");
    text = u"x";
    EXPECT_EQ(source.GetOptionW("NoSuchSetting", text), E_FAIL);
    EXPECT_EQ(source.GetOptionW(nullptr, text), E_FAIL);
    EXPECT_TRUE(text.empty());
}

}  // namespace
