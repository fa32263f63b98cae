// The mixed-size pictures: the codes made from the settings and the pictures they choose.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "controlfixture.h"
#include "defaultpart.h"
#include "finishing/finishingpreview.h"
#include "finishing/mixedpictures.h"
#include "finishing/mixedsize.h"
#include "finishing/mixedzrn.h"

namespace KwFinTest {
namespace {

// Tests lay kPlain down first and then change single settings, so a code differs from the plain
// one only by what the test names.
class MixedPictures : public KwCtlTest::ControlFixture {
protected:
    void Apply(const std::map<std::string, std::string>& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    // The plain page gives the code 1024: the A4 size class and nothing added.
    const std::map<std::string, std::string> kPlain = {
        {"PunchHoleInMenu", "None"}, {"ZFoldHalfSheet", "Off"},  {"ZFoldHalfSheetOrientation", "LeftBind"},
        {"MixPageOrientation", "Portrait"}, {"Orientation", "Portrait"}, {"ImageRotation", "Off"},
        {"StapleInMenu", "Off"},     {"PaperSize", "A4"},        {"FitToOrientation", "Off"},
        {"BindPosition", "Pattern1"}};
};

// The first pattern's table is checked at known codes and then as a whole, so that a row that is
// missing, doubled or out of order shows up.
TEST(MixFirstPattern, TableOrderAndPlainPictures) {
    // The table follows the codes upwards: 1024, 1032, 1040 and 1048 lie eight apart and take four
    // neighbouring pictures.
    EXPECT_EQ(Kwpf::MixBitmapOfCode(1024), 55800);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(1032), 55801);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(1040), 55802);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(1048), 55803);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(4096), 56568);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(4097), 56569);
    EXPECT_EQ(Kwpf::MixBitmapOfCode(0), 0) << "a code with no size class has no picture";
    // Every picture of the range is used once.
    std::set<int> pictures;
    // The bound lies just past 4097, the highest code with a picture checked above. Codes without
    // a picture give 0 and are passed over.
    for (int code = 0; code < 4100; ++code) {
        if (int p = Kwpf::MixBitmapOfCode(code)) {
            EXPECT_TRUE(pictures.insert(p).second) << code;
        }
    }
    // 770 different pictures from 55800 to 56569 fill the range without a gap, since 56569 - 55800
    // + 1 is 770.
    EXPECT_EQ(pictures.size(), 770u);
    EXPECT_EQ(*pictures.begin(), 55800);
    EXPECT_EQ(*pictures.rbegin(), 56569);
}

// Unlike the first pattern, different codes may share a picture here: 0x21111 and 0x111111 both
// give 27202.
TEST(MixSecondPattern, SharedPictures) {
    EXPECT_EQ(Kwpf::MixSecondBitmapOfCode(0x21111), 27202);
    EXPECT_EQ(Kwpf::MixSecondBitmapOfCode(0x111111), 27202);
    EXPECT_EQ(Kwpf::MixSecondBitmapOfCode(0x211111), 27235);
    EXPECT_EQ(Kwpf::MixSecondBitmapOfCode(0), 0);
    std::set<int> pictures;
    for (int binding : {0x20000, 0x110000, 0x210000})
        for (int rotation : {0x1000, 0x2000, 0x4000, 0x8000})
            for (int mix : {0x100, 0x200})
                for (int orientation : {0x10, 0x20})
                    for (int cls : {1, 2}) {
                        // The parts occupy separate hex digits, so they can be joined by "or":
                        // 0x20000, 0x1000, 0x100, 0x10 and 1 make 0x21111.
                        const int p = Kwpf::MixSecondBitmapOfCode(binding | rotation | mix | orientation | cls);
                        EXPECT_GE(p, 27200);
                        EXPECT_LE(p, 27263);
                        pictures.insert(p);
                    }
    // The loops make 3 * 4 * 2 * 2 * 2 = 96 codes for 64 pictures. As 27200 to 27263 is exactly 64
    // numbers, each picture of the range is reached.
    EXPECT_EQ(pictures.size(), 64u);
}

struct CodeCase {
    const char* name;
    // Only the differences from kPlain; they are stored after it and replace its values.
    std::map<std::string, std::string> settings;
    // Written as a sum of the parts where settings add to it, or -1 when a value has no place in
    // the code.
    int code;
};

class MixCodes : public MixedPictures, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(MixCodes, FromTheSettings) {
    Apply(kPlain);
    Apply(GetParam().settings);
    EXPECT_EQ(Kwpf::ComputeMixStateCode(&data_), GetParam().code);
}

// A3 replaces the 1024 of A4 by 2048; landscape adds 32 and the rotation "All" adds 192, together
// 2272. The stapled case stays at A4 and comes to 1565.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixCodes,
    ::testing::Values(CodeCase{"Plain", {}, 1024},
                      CodeCase{"BigLandscapeRotated",
                               {{"PaperSize", "A3"}, {"Orientation", "Landscape"}, {"ImageRotation", "All"}},
                               2048 + 32 + 192},
                      CodeCase{"StapledPunchedZFold",
                               {{"StapleInMenu", "Staple4"}, {"PunchHoleInMenu", "3Hole"}, {"ZFoldHalfSheet", "On"},
                                {"ZFoldHalfSheetOrientation", "RightBind"}, {"MixPageOrientation", "Landscape"}},
                               1024 + 512 + 1 + 4 + 8 + 16},
                      // A value the code has no place for gives the plain portrait picture.
                      CodeCase{"PaperOutsideTheTable", {{"PaperSize", "Legal"}}, -1}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// A value the code table has no row for shows the portrait plain picture, whatever the page's
// orientation.
TEST_F(MixedPictures, ValueWithoutARowShowsThePortraitPicture) {
    Apply(kPlain);
    Apply({{"Orientation", "Landscape"}, {"PaperSize", "Legal"}});
    Kwpf::CBitmapCtrl_MixBitmap picture(nullptr, &data_, nullptr, "BMP_D010_MixBitmap");
    // 56568 is the picture of code 4096, not one of the landscape pictures, so the page's
    // "Landscape" has no effect here.
    EXPECT_EQ(picture.ComputeStateBitmapId(), 56568);
    // The same picture object is asked again, so it has to read the settings anew. With A4 back
    // the landscape counts: 1024 + 32 = 1056.
    Apply({{"PaperSize", "A4"}});
    EXPECT_EQ(picture.ComputeStateBitmapId(), Kwpf::MixBitmapOfCode(1024 + 32));
}

// A paper size that cannot be read counts as A4, for the whole picture and for the layers alike.
TEST_F(MixedPictures, UnreadablePaperCountsAsA4) {
    // Fails for "PaperSize" alone and passes other features on, so the result shows the effect of
    // the unreadable paper and nothing else.
    class WithoutPaper : public Kwpf::CDataMgr {
    public:
        HRESULT GetOptionString(const std::string& feature, std::string& value) override {
            return feature == "PaperSize" ? E_FAIL : CDataMgr::GetOptionString(feature, value);
        }
    } data;
    // Connected to the same parts as the fixture's data_, so that it sees the settings that Apply
    // stores through data_.
    data.SetDeviceModelMgr(&manager_);
    data.SetLayoutHandler(&layout_);
    data.SetCstHandler(cst_.get());
    data.SetResourceHandler(resources_.get());
    Apply(kPlain);
    Apply({{"PaperSize", "A3"}, {"ZFoldHalfSheet", "On"}, {"MixPageOrientation", "Landscape"},
           {"Orientation", "Landscape"}});
    // The stored paper is A3, which would give 2048; the 1024 shows that the failed read was taken
    // as A4.
    EXPECT_EQ(Kwpf::ComputeMixStateCode(&data), 1024 + 4 + 16 + 32);
    Kwpf::MixZrnState unreadable, a4;
    // This state is taken while A3 is still stored. Only then is A4 stored for the readable
    // manager, whose state must be equal.
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data, unreadable));
    Apply({{"PaperSize", "A4"}});
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, a4));
    EXPECT_TRUE(unreadable == a4);
}

TEST_F(MixedPictures, SecondPatternCode) {
    Apply(kPlain);
    Apply({{"PaperSize", "Letter"}});  // the sample's small paper
    EXPECT_EQ(Kwpf::ComputeMixSecondCode(&data_), 0x21111);
    // These replace single values over the plain page: the binding part becomes 0x210000, the
    // rotation 0x8000 and the size class 2, while 0x100 and 0x10 stay, which gives 0x218112.
    Apply({{"FitToOrientation", "On"}, {"BindPosition", "Pattern2"}, {"PaperSize", "A3"}, {"ImageRotation", "All"}});
    EXPECT_EQ(Kwpf::ComputeMixSecondCode(&data_), 0x218112);
    Apply({{"PaperSize", "Legal"}});
    EXPECT_EQ(Kwpf::ComputeMixSecondCode(&data_), 0) << "neither small nor big: no code";
}

// Over the Unidrv core "Orientation" holds the GPD's options: a portrait page must give the same
// codes and layers as the plug-in's "Portrait", a turned one those of "Landscape".
TEST_F(MixedPictures, UnidrvOrientationNamesGiveThePluginsCodes) {
    // A manager over the GPD core with the private part of a default DEVMODE, as a sheet has it.
    IPrintCoreHelperUni* helper = NewUniHelper();
    ASSERT_NE(helper, nullptr);
    // One block holds the public DEVMODE and the core's own bytes behind it. publicDevmode points
    // into it, so the vector must not be resized afterwards.
    std::vector<BYTE> publicPart(sizeof(DEVMODEW) + KwPlat::kUniCoreDevmodeExtra, 0);
    auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, publicDevmode, static_cast<DWORD>(publicPart.size())));
    // A first manager serves only to build the default private part; the one under test is set up
    // afterwards with the finished bytes.
    Kwpf::CDeviceModelMgr probe;
    ASSERT_EQ(InitUni(probe), S_OK);
    std::vector<BYTE> privatePart;
    ASSERT_EQ(KwTest::BuildDefaultPrivatePart(printer_, publicDevmode, probe, privatePart), S_OK);
    // It is given raw pointers into publicPart and privatePart. Both vectors are declared before
    // it and so outlive it; Init comes after the setters because it works on what they supply.
    Kwpf::CDeviceModelMgr uni;
    uni.SetCoreHelperUni(helper);
    uni.SetPublicDevmode(publicDevmode);
    uni.SetPrinterHandle(printer_);
    uni.SetOemDevmode(privatePart.data());
    uni.SetDeviceDescription(description_);
    ASSERT_EQ(uni.Init(Kwpf::kInitModeNormal), S_OK);
    std::unique_ptr<Kwpf::CCstHandler> cst(Kwpf::CCstHandler::Create(description_, &uni));
    ASSERT_NE(cst, nullptr);
    Kwpf::CDataMgr unidrv;
    unidrv.SetDeviceModelMgr(&uni);
    unidrv.SetLayoutHandler(&layout_);
    unidrv.SetCstHandler(cst.get());
    unidrv.SetResourceHandler(resources_.get());
    const struct {
        const char* core;
        const char* plugin;
    } cases[] = {{"PORTRAIT", "Portrait"}, {"LANDSCAPE_CC90", "Landscape"}};
    for (const auto& c : cases) {
        Apply(kPlain);
        // The fixture's data_ gets the plug-in's name for the orientation and serves as the
        // measure for the core's side.
        Apply({{"Orientation", c.plugin}, {"EnableMixSizePrint", "True"}});
        for (const auto& [feature, value] : kPlain) {
            // "Orientation" is left out because kPlain holds the plug-in's name; the core's own
            // name is stored separately below.
            if (std::string(feature) != "Orientation") { ASSERT_EQ(unidrv.SetOptionString(feature, value), S_OK) << feature; }
        }
        ASSERT_EQ(unidrv.SetOptionString("EnableMixSizePrint", "True"), S_OK);
        ASSERT_EQ(unidrv.SetOptionString("Orientation", c.core), S_OK) << c.core;
        // The two managers are compared with each other rather than with fixed numbers, so the
        // test holds the names equal without repeating the code tables.
        EXPECT_EQ(Kwpf::ComputeMixStateCode(&unidrv), Kwpf::ComputeMixStateCode(&data_)) << c.core;
        EXPECT_EQ(Kwpf::ComputeMixSecondCode(&unidrv), Kwpf::ComputeMixSecondCode(&data_)) << c.core;
        EXPECT_EQ(Kwpf::ChooseMixSizeInfoB(&unidrv), Kwpf::ChooseMixSizeInfoB(&data_)) << c.core;
        Kwpf::MixZrnState fromCore, fromPlugin;
        ASSERT_TRUE(Kwpf::ComputeMixZrnState(&unidrv, fromCore));
        ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, fromPlugin));
        EXPECT_TRUE(fromCore == fromPlugin) << c.core;
        // The finishing preview reads the page orientation the same way.
        Kwpf::FinishingPreviewState previewCore, previewPlugin;
        ASSERT_TRUE(Kwpf::ReadFinishingPreviewState(&unidrv, previewCore));
        ASSERT_TRUE(Kwpf::ReadFinishingPreviewState(&data_, previewPlugin));
        EXPECT_EQ(previewCore.orientation, previewPlugin.orientation) << c.core;
    }
}

}  // namespace
}  // namespace KwFinTest
