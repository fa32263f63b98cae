/*
 * Fakes a series of Windows versions and checks how the version helpers sort and compare them. The
 * simulated version is shared by the whole process, so each test sets what it needs and TearDown
 * returns it to 10.0.
 */
#include "base/winversion.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

namespace {

class WinVersionTest : public KwTest::MachineTest {
protected:
    void TearDown() override { KwPlat::SetWindowsVersion(10, 0, 19045); }
};

TEST_F(WinVersionTest, VersionClass) {
    struct Case {
        unsigned major, minor;
        int expected;
    };
    // Every tested 6.x release shares class 4, while 10.0 falls into class 0 together with the
    // unlisted versions.
    const Case cases[] = {
        {4, 0, 0}, {4, 10, 0}, {5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {5, 3, 0},
        {6, 0, 4}, {6, 1, 4}, {6, 3, 4}, {10, 0, 0},
    };
    for (const Case& c : cases) {
        KwPlat::SetWindowsVersion(c.major, c.minor, 1000);
        EXPECT_EQ(Kwpf::GetWindowsVersionClass(), c.expected) << c.major << "." << c.minor;
    }
}

TEST_F(WinVersionTest, VersionOrLaterComparesMajorBeforeMinor) {
    struct Case {
        unsigned systemMajor, systemMinor, major, minor;
        bool expected;
    };
    const Case cases[] = {
        {6, 1, 6, 0, true},  {6, 1, 6, 1, true},  {6, 1, 6, 2, false}, {6, 1, 5, 2, true},
        {6, 1, 7, 0, false}, {10, 0, 6, 1, true}, {10, 0, 6, 3, true}, {5, 1, 5, 1, true},
        {5, 0, 5, 1, false},
    };
    for (const Case& c : cases) {
        KwPlat::SetWindowsVersion(c.systemMajor, c.systemMinor, 1000);
        EXPECT_EQ(Kwpf::IsWindowsVersionOrLater(c.major, c.minor), c.expected)
            << c.systemMajor << "." << c.systemMinor << " vs " << c.major << "." << c.minor;
    }
}

// The first answer sticks: after 10.0 was seen, a switch to 5.1 still gives true.
// IsWindowsVersionOrLater reads the version afresh and turns false.
TEST_F(WinVersionTest, VistaAnswerIsKeptForTheProcess) {
    KwPlat::SetWindowsVersion(10, 0, 19045);
    EXPECT_TRUE(Kwpf::IsWindowsVistaOrLater());
    KwPlat::SetWindowsVersion(5, 1, 2600);
    EXPECT_TRUE(Kwpf::IsWindowsVistaOrLater());
    EXPECT_FALSE(Kwpf::IsWindowsVersionOrLater(6, 0));
}

}  // namespace
