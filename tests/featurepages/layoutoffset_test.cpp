// The Paper/Output controls beside the finisher picture on a device without finisher: they and
// their titles move up by the shift the string library gives, and stay where the template puts
// them otherwise.
#include <gtest/gtest.h>
#include <win/metrics.h>
#include <windows.h>

#include <string>

#include "samplefixture.h"

namespace {

using namespace KwPageTest;

constexpr int kListGen2Title = 1313;
constexpr UINT kOffsetString = 352501;

class LayoutOffsetTest : public SampleDialogTest {
protected:
    // The list's and its title's tops in the dialog, with the settings of one case.
    void Tops(int& list, int& title) {
        list = title = -1000;
        RunDialog({[&](HWND dlg) {
            const auto top = [dlg](int id) {
                RECT rect{};
                GetWindowRect(GetDlgItem(dlg, id), &rect);
                POINT corner{rect.left, rect.top};
                ScreenToClient(dlg, &corner);
                return corner.y;
            };
            list = top(kListGen2);
            title = top(kListGen2Title);
            KwPlat::PressCancel(dlg);
        }});
    }
};

TEST_F(LayoutOffsetTest, SavedSettingListMovesUpWithItsTitleOnlyWithoutFinisher) {
    if (data_.SetOptionString("Finisher", "None") != S_OK) GTEST_SKIP() << "no finisher setting";
    Set("PDLKind", "PCL");
    std::string featureSet;
    data_.GetOptionString("pfsst_FeatureSet", featureSet);
    if (featureSet == "KW") GTEST_SKIP() << "the sample's feature set keeps its layout";
    int listBefore = 0, titleBefore = 0;
    Tops(listBefore, titleBefore);  // the sample has no shift text: nothing moves

    struct Case {
        const char* what;
        const char* pdl;
        const char16_t* shift;
        bool moved;
    } cases[] = {
        {"no finisher, PCL", "PCL", u"10", true},
        {"a shift that is no number", "PCL", u"ten", false},
        {"ZRN keeps its layout", "ZRN", u"10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("PDLKind", c.pdl);
        data_.strings[kOffsetString] = c.shift;
        int list = 0, title = 0;
        Tops(list, title);
        if (c.moved) {
            EXPECT_LT(list, listBefore);
            // The title moves by as much as the list.
            EXPECT_EQ(listBefore - list, titleBefore - title);
        } else {
            EXPECT_EQ(list, listBefore);
            EXPECT_EQ(title, titleBefore);
        }
    }
}

}  // namespace
