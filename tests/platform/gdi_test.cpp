/*
 * Checks the device capabilities reported for device contexts and how tests can change them. A new
 * context takes its values from a set of defaults, which start at 96 dots per inch. Changing the
 * defaults affects contexts created later, while SetDeviceCaps affects one live context. The
 * fixture resets the defaults after each test.
 */
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <windows.h>

namespace {

class GdiTest : public ::testing::Test {
protected:
    // The defaults outlive a context, so a 600 left here could break the next test's checks for
    // 96.
    void TearDown() override { KwPlat::ResetDefaultDeviceCaps(); }
};

TEST_F(GdiTest, NewContextsReportTheDefaultResolution) {
    HDC ic = CreateICW(u"WINSPOOL", u"Printer", nullptr, nullptr);
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(ic, dc);
    for (HDC h : {ic, dc}) {
        EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSY), 96);
    }
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiTest, CapabilitiesAreSetPerContextAndAsDefaults) {
    ASSERT_TRUE(KwPlat::SetDefaultDeviceCaps(LOGPIXELSX, 600));
    HDC printer = CreateICW(u"WINSPOOL", u"Printer", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    // Each index has its own default, so setting the horizontal one leaves the vertical at 96.
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 96);
    ASSERT_TRUE(KwPlat::SetDeviceCaps(printer, LOGPIXELSY, 1200));
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 1200);

    KwPlat::ResetDefaultDeviceCaps();
    HDC other = CreateICW(u"WINSPOOL", u"Printer", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(other, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);  // a live context keeps its values
    DeleteDC(printer);
    DeleteDC(other);
}

TEST_F(GdiTest, UnknownContextsAndIndexesFail) {
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // Cleared first, so the error checked below must come from this call. The returned 0 alone
    // would not explain the failure.
    SetLastError(0);
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(KwPlat::SetDeviceCaps(dc, 12345, 1));
    EXPECT_FALSE(KwPlat::SetDefaultDeviceCaps(12345, 1));

    ASSERT_TRUE(DeleteDC(dc));
    SetLastError(0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);  // a deleted context stays invalid
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(KwPlat::SetDeviceCaps(dc, LOGPIXELSX, 1));
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

}  // namespace
