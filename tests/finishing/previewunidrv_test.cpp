// The page-layout preview over the Unidrv core, whose "Orientation" holds the GPD's options: a
// portrait page must show the pictures of the plug-in's "Portrait", a turned one those of
// "Landscape", as on a PostScript printer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctlpreview.h"
#include "defaultpart.h"
#include "devmode/devmodehandler.h"

namespace KwFinTest {
namespace {

using Settings = std::map<std::string, std::string>;

// Asks the preview control for its bitmap id through two data managers, the fixture's data_ and
// unidrv_, which SetUp builds over a Unidrv core helper. Both receive the same settings except
// "Orientation", which each takes in its own keywords, so equal ids show that the core's keyword
// led to the plug-in's picture.
class PreviewOnUnidrv : public KwCtlTest::ControlFixture {
protected:
    // A data manager over the GPD core with the private part of a default DEVMODE, as a sheet of
    // a PCL printer has it.
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        IPrintCoreHelperUni* helper = NewUniHelper();
        ASSERT_NE(helper, nullptr);
        // One zeroed block holds the public DEVMODEW and, behind it, the core's extra bytes; its
        // full size goes to InitCoreDevmode.
        publicPart_.assign(sizeof(DEVMODEW) + KwPlat::kUniCoreDevmodeExtra, 0);
        auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart_.data());
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, publicDevmode, static_cast<DWORD>(publicPart_.size())));
        // The default private part has to exist before uni_ can be given it, so a separate manager
        // serves to build it and uni_ stays untouched until then.
        Kwpf::CDeviceModelMgr probe;
        ASSERT_EQ(InitUni(probe), S_OK);
        ASSERT_EQ(KwTest::BuildDefaultPrivatePart(printer_, publicDevmode, probe, privatePart_), S_OK);
        uni_.SetCoreHelperUni(helper);
        uni_.SetPublicDevmode(publicDevmode);
        uni_.SetPrinterHandle(printer_);
        uni_.SetOemDevmode(privatePart_.data());
        uni_.SetDeviceDescription(description_);
        ASSERT_EQ(uni_.Init(Kwpf::kInitModeNormal), S_OK);
        cstUni_.reset(Kwpf::CCstHandler::Create(description_, &uni_));
        ASSERT_NE(cstUni_, nullptr);
        unidrv_.SetDeviceModelMgr(&uni_);
        unidrv_.SetLayoutHandler(&layout_);
        unidrv_.SetCstHandler(cstUni_.get());
        unidrv_.SetResourceHandler(resources_.get());
    }

    static void Apply(Kwpf::IDataMgr& data, const Settings& settings) {
        for (const auto& [feature, value] : settings) {
            // ASSERT leaves only this helper: the test is marked as failed, but the caller goes on
            // with its next statement.
            ASSERT_EQ(data.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    static int PreviewId(Kwpf::IDataMgr* data) {
        // A new control for each call, so the id comes from the settings as they are now and not
        // from an earlier row.
        Kwpf::CBitmapCtrl_NupBooklet preview(nullptr, data, nullptr, "BMP_T006_BookletFinishingBitmap");
        return preview.GetBitmapId();
    }

    // Members are destroyed in reverse order, so the buffers outlive uni_, and uni_ outlives the
    // handler and data manager that were given its address. Keep this order.
    std::vector<BYTE> publicPart_, privatePart_;
    Kwpf::CDeviceModelMgr uni_;
    std::unique_ptr<Kwpf::CCstHandler> cstUni_;
    Kwpf::CDataMgr unidrv_;
};

TEST_F(PreviewOnUnidrv, TheCoresOrientationShowsThePluginsPictures) {
    // Settings persist from row to row, so this base is applied before each one. A feature added
    // to a row needs its neutral value here too, or it leaks into the rows after it.
    const Settings plain = {{"PageLayout", "None"},        {"OutputColor", "Auto"},  {"ImageRotation", "Off"},
                            {"MultipleUp", "None"},        {"ImageOrder", "Regular_Horz"},
                            {"DrawOutlines", "Off"},       {"BookletFinishing", "Off"},
                            {"BindEdge", "LeftTop"},       {"Divide", "NoSubsets"},
                            {"PosterMode", "2x2"},         {"PosterCropMarks", "Off"},
                            {"BookletLayout", "Off"},      {"IsOpenBookletCreationDialog", "False"}};
    const Settings rows[] = {
        {},
        {{"ImageRotation", "Portrait"}},
        {{"ImageRotation", "Landscape"}},
        {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}},
        {{"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}},
        {{"PageLayout", "Booklet"}, {"MultipleUp", "2Up"}},
        {{"PageLayout", "Poster"}, {"PosterMode", "3x3"}},
    };
    const struct {
        const char* core;
        const char* plugin;
    } orientations[] = {{"PORTRAIT", "Portrait"}, {"LANDSCAPE_CC90", "Landscape"}, {"LANDSCAPE_CC270", "Landscape"}};
    std::map<std::string, int> portraitIds;
    for (const auto& o : orientations) {
        for (const Settings& row : rows) {
            std::string what = o.core;
            for (const auto& [k, v] : row) what += " " + k + "=" + v;
            SCOPED_TRACE(what);
            for (Kwpf::IDataMgr* data : {static_cast<Kwpf::IDataMgr*>(&data_), static_cast<Kwpf::IDataMgr*>(&unidrv_)}) {
                Apply(*data, plain);
                Apply(*data, row);
            }
            Apply(data_, {{"Orientation", o.plugin}});
            Apply(unidrv_, {{"Orientation", o.core}});
            const int expected = PreviewId(&data_);
            // Without this, two managers that both found no picture would agree on 0 and pass.
            EXPECT_NE(expected, 0);
            EXPECT_EQ(PreviewId(&unidrv_), expected);
        }
    }
}

}  // namespace
}  // namespace KwFinTest
