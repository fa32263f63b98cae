// Perfect binding: the cut-method picture by binding position and cut method, with the automatic
// choice from the body and finishing sizes; cut-method changes that silently reset the shift and
// trim adjustments; the paper size chosen last becoming the centre paper size.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <string>

#include "controlfixture.h"
#include "featurepages/perfectbinding.h"

namespace KwCtlTest {
namespace {

constexpr int kBody = 4490, kFinishing = 4491, kCutMethod = 4492;
const std::string kSamples = "DLG_D946_CutMethodSamples";

class PerfectBinding : public ControlFixture {
protected:
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << " " << value; }
};

TEST_F(PerfectBinding, CutMethodPictures) {
    struct Case {
        const char* position;
        const char* method;
        const char* body;
        const char* finishing;
        int bitmap;
    };
    const Case cases[] = {
        {"LeftBind", "CutMinForeEdge", "A4", "A4", 28480},
        {"TopBind", "CutMinThreeEdges", "A4", "A4", 28484},
        {"RightBind", "CutMinForeEdge", "A4", "A4", 28486},
        {"TopBind", "Auto", "A4", "A4", 28482},        // equal sizes: no cut
        {"RightBind", "Auto", "A3", "A4", 28487},      // smaller both ways: full bleed
        {"TopBind", "Auto", "A3", "A4", 28484},
        {"LeftBind", "Auto", "A4", "A3", 28469},       // larger: no choice, "Auto" has no column
        {"TopBind", "Auto", "A4", "Letter", 28482},    // wider but shorter: no choice
        {"TopBind", "Auto", "A4", "B5", 28482},        // no dimension: no choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.method + " " + c.body + " " + c.finishing);
        Set("BindingPosition", c.position);
        Set("CutMethod", c.method);
        Set("BodyPaperSize", c.body);
        Set("FinishingSize", c.finishing);
        CBitmapCtrl_CutMethod picture(nullptr, &data_, nullptr, "BMP_C008_CutMethodBitmap");
        EXPECT_EQ(picture.GetBitmapId(), c.bitmap);
    }
    CBitmapCtrl_CutMethod picture(nullptr, &data_, nullptr, "BMP_C008_CutMethodBitmap");
    EXPECT_EQ(picture.BitmapIdFor(3, 0), 28469);
    EXPECT_EQ(picture.BitmapIdFor(0, 3), 28469);
    EXPECT_EQ(picture.BitmapIdFor(-1, 1), 28469);
    EXPECT_EQ(picture.BitmapIdFor(2, 2), 28487);
}

TEST_F(PerfectBinding, CutMethodChangeSilentlyResetsTheAdjustments) {
    struct Case {
        const char* start;
        const char* picked;
        int index;  // of the picked method in the list
        bool reset;
    };
    const Case cases[] = {
        {"Auto", "CutMinForeEdge", 1, true},
        {"CutMinForeEdge", "CutMinForeEdge", 1, false},  // the same method is no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.picked);
        Set("CutMethod", c.start);
        Set("EnableTrimAngleShift_HeadTail", "True");
        Set("TrimAngleShift_Head", "3");
        Set("FinishingSizeShift_Fore", "-2");
        KwPlat::ClearMessageBoxes();
        RunDialog(kSamples, {[&](HWND dlg) {
                      EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kCutMethod), c.index));
                      KwPlat::DrainMessages();
                      KwPlat::PressOk(dlg);
                  }});
        EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
        EXPECT_EQ(Setting("CutMethod"), c.picked);
        EXPECT_EQ(Setting("EnableTrimAngleShift_HeadTail"), c.reset ? "False" : "True");
        EXPECT_EQ(Setting("TrimAngleShift_Head"), c.reset ? "0" : "3");
        EXPECT_EQ(Setting("FinishingSizeShift_Fore"), c.reset ? "0" : "-2");
    }
}

TEST_F(PerfectBinding, ThePaperSizeChosenLastIsTheCentre) {
    Set("CenterPaperSize", "BodyPaperSize");
    Set("FinishingSize", "A4");
    RunDialog(kSamples, {[&](HWND dlg) {
                  EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFinishing), 1));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Setting("CenterPaperSize"), "FinishingSize");
                  EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kBody), 3));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Setting("CenterPaperSize"), "BodyPaperSize");
                  KwPlat::PressOk(dlg);
              }});
    // The choice itself is made as by any paper-size list (the rules may hide or refuse sizes).
    EXPECT_NE(Setting("FinishingSize"), "A4");
}

}  // namespace
}  // namespace KwCtlTest
