// What the perfect-binding displays do on opening and applying: the body finishing page keeps
// the finishing length the longer side, the advanced tray selection dialog marks itself open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controlfixture.h"
#include "controls/ctrcreator.h"
#include "dialogs/dspcreator.h"
#include "perfectbinding/pbpages.h"
#include "perfectbinding/perfectbinding.h"

namespace KwCtlTest {
namespace {

// The tray selection dialog borrows the cut-method samples' template; its marker and the
// finishing lengths are plain settings here.
const char kOverlay[] = R"(
*Dialog: DLG_D066_AdvancedTraySelection
{
    *Resource: RESDLL.LayoutRes.44946
}
*Feature: IsOpenAdvancedTraySelection
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: False
    *Option: True
    *DefaultOption: False
}
*Feature: FinishingSizeWidth
{
 *OEMDataType: TEMPORARY
 *InputType: Integer
 *DataType: LONG
 *MinValue: 1000
 *MaxValue: 4870
 *DefaultOption: 2100
}
*Feature: FinishingSizeLength
{
 *OEMDataType: TEMPORARY
 *InputType: Integer
 *DataType: LONG
 *MinValue: 1000
 *MaxValue: 4870
 *DefaultOption: 2970
}
)";

class PerfectBindingPages : public ControlFixture {
protected:
    PerfectBindingPages() { descriptionOverlay_ = kOverlay; }
};

TEST_F(PerfectBindingPages, ApplyingKeepsTheLengthTheLongerSide) {
    struct Case {
        int length, width;
        int storedLength, storedWidth;
    };
    const Case cases[] = {{2100, 2970, 2970, 2100}, {2970, 2100, 2970, 2100}, {2500, 2500, 2500, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + "x" + std::to_string(c.width));
        ASSERT_EQ(data_.SetOptionInt("FinishingSizeLength", c.length), S_OK);
        ASSERT_EQ(data_.SetOptionInt("FinishingSizeWidth", c.width), S_OK);
        std::unique_ptr<Kwpf::CDspPropPage> page(
            Kwpf::CDspCreator::CreatePropPage(host_.get(), &data_, 1, "CTAB_C008_BodyFinishingSettings"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(dynamic_cast<Kwpf::CDlgBodyFinishingSettings*>(page.get()), nullptr);
        Kwpf::CMsgInfo msg(WM_NOTIFY, 0, 0, nullptr);
        page->OnApply(msg);
        int length = 0, width = 0;
        data_.GetOptionInt("FinishingSizeLength", length);
        data_.GetOptionInt("FinishingSizeWidth", width);
        EXPECT_EQ(length, c.storedLength);
        EXPECT_EQ(width, c.storedWidth);
    }
}

TEST_F(PerfectBindingPages, TraySelectionMarksItselfOpenWhileItExists) {
    std::string open;
    RunDialog("DLG_D066_AdvancedTraySelection", {[&](HWND dlg) {
                  open = Setting("IsOpenAdvancedTraySelection");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenAdvancedTraySelection"), "False");
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// The cover size A3 is marked while the target colour is cyan.
const std::string kMarkedCoverOverlay = std::string(kOverlay) + R"(
*ConstraintsArray: TestCoverMarkedByCyan
{
    *Constraint: LIST(CoverPaperSize.A3, MARKED, NONE)
    *Constraint: LIST(TargetColor.Cyan, NORMAL, NONE)
}
)";

class BodyFinishingPage : public ControlFixture {
protected:
    BodyFinishingPage() { descriptionOverlay_ = kMarkedCoverOverlay; }
    void Prepare(const char* target) {
        // The sheet has loaded the printer's settings before a person chooses on it.
        data_.LoadSettings(printer_, Kwpf::kStorePreferences, true, false);
        ASSERT_EQ(data_.SetOptionString("TargetColor", target), S_OK);
        ASSERT_EQ(data_.SetOptionString("CoverPaperSize", "A3"), S_OK);
        ASSERT_EQ(data_.SetOptionString("PerfectBindingUnits", "Inches"), S_OK);
        ASSERT_EQ(data_.SetOptionString("FinishingSize", "Letter"), S_OK);
        ASSERT_EQ(data_.SetOptionInt("FinishingSizeLength", 2100), S_OK);
        ASSERT_EQ(data_.SetOptionInt("FinishingSizeWidth", 2970), S_OK);
        KwPlat::ClearMessageBoxes();
    }
    std::unique_ptr<Kwpf::CDspPropPage> Page() {
        return std::unique_ptr<Kwpf::CDspPropPage>(
            Kwpf::CDspCreator::CreatePropPage(host_.get(), &data_, 1, "CTAB_C008_BodyFinishingSettings"));
    }
};

TEST_F(BodyFinishingPage, OpeningWithAMarkedSizeResetsTheTabsSettings) {
    struct Case {
        const char* target;
        const char* enabled;
        const char* cutMethod;
    };
    // Cyan marks the cover size: the settings of the perfect-binding tab's own controls go back
    // to their defaults (the target colour, outside the tab, keeps the rule in force); black
    // leaves them as they are.
    const Case cases[] = {{"Cyan", "False", "Auto"}, {"Black", "True", "CutMinThreeEdges"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Prepare(c.target);
        ASSERT_EQ(data_.SetOptionString("EnablePerfectBinding", "True"), S_OK);
        ASSERT_EQ(data_.SetOptionString("CutMethod", "CutMinThreeEdges"), S_OK);
        auto page = Page();
        ASSERT_NE(page, nullptr);
        Kwpf::CMsgInfo msg(WM_INITDIALOG, 0, 0, nullptr);
        page->OnInitDialog(msg);
        EXPECT_EQ(Setting("EnablePerfectBinding"), c.enabled);
        EXPECT_EQ(Setting("CutMethod"), c.cutMethod);
        EXPECT_EQ(Setting("CenterPaperSize"), "BodyPaperSize");
        EXPECT_EQ(Setting("TargetColor"), c.target);
    }
}

TEST_F(BodyFinishingPage, ApplyingWithAMarkedSizeShowsMessage117AndKeepsTheLengths) {
    struct Case {
        const char* target;
        size_t boxes;
        int length, width;
    };
    const Case cases[] = {{"Cyan", 1, 2100, 2970}, {"Black", 0, 2970, 2100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Prepare(c.target);
        auto page = Page();
        ASSERT_NE(page, nullptr);
        Kwpf::CMsgInfo msg(WM_NOTIFY, 0, 0, nullptr);
        page->OnApply(msg);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes);
        int length = 0, width = 0;
        data_.GetOptionInt("FinishingSizeLength", length);
        data_.GetOptionInt("FinishingSizeWidth", width);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(width, c.width);
    }
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// The adjustment boxes of the perfect-binding sheet's pages: each is a perfect-binding box,
// shown in millimetres or inches as the perfect-binding units say, never in points.
TEST_F(PerfectBindingPages, ShiftAndTrimBoxesFollowThePerfectBindingUnits) {
    const char* const names[] = {"SPN_C011_FinishingSizeShift_HeadTail", "SPN_C011_FinishingSizeShift_Fore",
                                 "SPN_C012_ImagePositionShift_Height",   "SPN_C012_ImagePositionShift_Width",
                                 "SPN_C013_TrimAngleShift_Head",         "SPN_C013_TrimAngleShift_Tail",
                                 "SPN_C013_TrimAngleShift_Fore",         "SPN_C014_TrimPositionShift_HeadTail",
                                 "SPN_C015_CoverPositionShift_Vertical", "SPN_C015_CoverPositionShift_Horizontal"};
    struct Units {
        const char* option;
        int units;
    };
    const Units units[] = {{"Millimeter", 0}, {"Inches", 1}, {"Points", 0}};
    Kwpf::CCtrCreator creator(host_.get(), &data_);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<Kwpf::CCtrlBase> control(
            creator.CreateControl(name, nullptr, "CTAB_C011_FinishingSizeShift", nullptr));
        auto* box = dynamic_cast<Kwpf::CSpinEditBox_PerfectBinding*>(control.get());
        ASSERT_NE(box, nullptr);
        for (const Units& u : units) {
            ASSERT_EQ(data_.SetOptionString("PerfectBindingUnits", u.option), S_OK);
            EXPECT_EQ(box->GetUnits(), u.units) << u.option;
        }
    }
}

}  // namespace
}  // namespace KwCtlTest
