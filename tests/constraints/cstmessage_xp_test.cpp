// The selection questions on systems older than Windows Vista end with two line feeds. The
// system version is read once per process, so this runs in a process of its own.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include "base/winversion.h"
#include "constraints/cstmessages.h"
#include "cstmsgfixture.h"

using namespace Kwpf;
using KwCstTest::CstMessageTest;

namespace {

TEST_F(CstMessageTest, SelectionQuestionOnOlderSystemsEndsWithTwoLineFeeds) {
    KwPlat::SetWindowsVersion(5, 1, 2600);
    ASSERT_FALSE(IsWindowsVistaOrLater());
    CCstMessage_08(&dm_, section_, nullptr).AskSelection("Staple", "DualLeft", {}, {});
    CCstMessage_118(&dm_, section_, nullptr).AskSelection("Staple", "", {}, {{"Staple", "None", 0}, {"Duplex", "None", 0}});
    KwPlat::SetWindowsVersion(10, 0, 19045);
    auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Setting Staple to Dual Left conflicts with these settings:\n"
                             u"Change the following settings?\n\n\n");
    EXPECT_EQ(boxes[1].caption, u"Perfect Binding");
    EXPECT_EQ(boxes[1].text, u"Perfect binding needs the following settings. Change them?\n    2-Sided: 1-Sided\n\n\n\n");
    EXPECT_TRUE(boxes[1].withCheck);
    EXPECT_EQ(boxes[1].style, 68u);
}

}  // namespace
