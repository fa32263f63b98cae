// The shared tooltip: the size of its tool records by Windows version, the tip width, and the
// tips it asks for.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <vector>

#include "controls/tooltip.h"
#include "testmachine.h"

namespace {

std::vector<UINT> g_recordSizes;
WNDPROC g_tooltipProc = nullptr;

// Sits in front of the tooltip's own procedure and notes the record size of every added tool.
LRESULT CALLBACK Spy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TTM_ADDTOOLW && lParam) g_recordSizes.push_back(reinterpret_cast<const TOOLINFOW*>(lParam)->cbSize);
    return CallWindowProcW(g_tooltipProc, hwnd, msg, wParam, lParam);
}

class ToolTips : public KwTest::MachineTest {
protected:
    void TearDown() override {
        KwPlat::SetWindowsVersion(10, 0, 19045);
        KwTest::MachineTest::TearDown();
    }
};

TEST_F(ToolTips, RecordSizeByWindowsVersionAndTipWidth) {
    struct Row {
        unsigned major, minor, build;
        int width;
        UINT recordSize;
        LRESULT maxWidth;
    };
    const Row rows[] = {
        {5, 0, 2195, 256, 64, 256},   // Windows 2000 knows the short record only
        {5, 1, 2600, 256, 72, 256},
        {10, 0, 19045, 0, 72, -1},    // width 0 keeps the system's default (no limit)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.major * 10 + row.minor);
        KwPlat::SetWindowsVersion(row.major, row.minor, row.build);
        HWND parent = CreateWindowExW(0, u"Static", u"parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        HWND child = CreateWindowExW(0, u"Static", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(child, nullptr);
        {
            Kwpf::CToolTip tip;
            ASSERT_TRUE(tip.Create(parent, row.width));
            g_recordSizes.clear();
            g_tooltipProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(tip.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Spy)));
            EXPECT_TRUE(tip.AddTool(child));
            EXPECT_TRUE(tip.AddToolWithText(parent, u"text"));
            RECT area{0, 0, 10, 10};
            EXPECT_TRUE(tip.AddRectTool(7, area, u"rect"));
            EXPECT_EQ(g_recordSizes, std::vector<UINT>(3, row.recordSize));
            EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETTOOLCOUNT, 0, 0), 3);
            EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETMAXTIPWIDTH, 0, 0), row.maxWidth);
        }
        DestroyWindow(parent);
    }
}

}  // namespace
