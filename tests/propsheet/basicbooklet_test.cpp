// The Basic tab's booklet picture in printing preferences: a click moves the booklet to the next
// choice that the rules leave, and the booklet list beside it follows.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>
#include <vector>

#include "sheetfixture.h"

namespace KwSheetTest {
namespace {

constexpr int kBookletPicture = 63101, kBookletList = 1325;

class BasicBookletPicture : public SheetTest {
protected:
    static std::u16string Chosen() {
        HWND list = KwPlat::FindControl(KwPlat::TopWindow(), kBookletList);
        const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (index < 0) return u"<none>";
        WCHAR text[128] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The list's choice at the opening and after each of four clicks on the picture.
    std::vector<std::u16string> ClickFourTimes() {
        std::vector<std::u16string> seen;
        std::vector<std::function<void()>> actions = {[&] { seen.push_back(Chosen()); }};
        for (int i = 0; i < 4; ++i) {
            actions.push_back([&] {
                EXPECT_TRUE(KwPlat::Click(KwPlat::FindControl(KwPlat::TopWindow(), kBookletPicture)));
                KwPlat::DrainMessages();
                seen.push_back(Chosen());
            });
        }
        actions.push_back(PressCancel);
        Run(true, DM_USER_DEFAULT, actions);
        return seen;
    }
};

TEST_F(BasicBookletPicture, AClickMovesToTheNextBookletChoice) {
    Install(true);
    EXPECT_EQ(ClickFourTimes(),
              (std::vector<std::u16string>{u"Off", u"On", u"Folded", u"Folded and Stapled", u"Off"}));
}

TEST_F(BasicBookletPicture, AClickSkipsTheFoldedChoicesWhileBookletFinishingIsDimmed) {
    // Booklet finishing dimmed whenever the edge-erase page is not the page shown.
    extraDescription_ = R"(
*ConstraintsArray: TestBookletFinishingDimmed
{
    *Constraint: LIST(IsOpenEdgeErasePropPage.False, NORMAL, NONE)
    *Constraint: LIST(BookletFinishing, DIMOUT, NONE)
}
)";
    Install(true);
    EXPECT_EQ(ClickFourTimes(), (std::vector<std::u16string>{u"Off", u"On", u"Off", u"On", u"Off"}));
}

}  // namespace
}  // namespace KwSheetTest
