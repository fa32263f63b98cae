// End to end: the host program loads the built plug-in, makes a device by product id, reads its
// options from the network and writes them into an installed driver.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The tests see the host as a user does, through its printed lines and exit status. SetUp writes
// the answers file, Run names that file and a store folder beside it on the command line, and
// TearDown removes both.
class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kwpf-qmthost-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "device.txt") << "index 104 2\nindex 135 2\nindex 141 2\n"
                                              "detail 1.1.1 3\ndetail 1.1.2 1\ndetail 1.1.5 8\ndetail 1.1.6 0\n"
                                              "detail 104.1.1 1\ninput-trays 4\nfax-line-switching 1\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the host with the arguments; gives its standard output and sets status.
    std::string Run(const std::string& args, int* status) {
        // Appended piece by piece: GCC 12's optimiser takes the moves of a chain of + for
        // accesses beyond a string (-Warray-bounds, a false positive).
        std::string cmd = "'";
        cmd += QMT_HOST_PATH;
        cmd += "' '";
        cmd += QMT_PLUGIN_PATH;
        cmd += "' --store '";
        cmd += (dir_ / "store").string();
        cmd += "' --device 192.0.2.44='";
        cmd += (dir_ / "device.txt").string();
        cmd += "' ";
        cmd += args;
        // The shell parses this string, so the single quotes keep a path with spaces in one piece.
        // The arguments are pasted in as they are, and callers quote their own values, as in
        // 'Front desk'.
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        // A failed start leaves status untouched. Callers begin with -1, so it cannot pass for
        // exit code 0.
        if (!p) return out;
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // The pipe is read to its end first, since a host still writing could not finish normally.
        // Death by a signal becomes -1, which no exit code equals.
        int rc = pclose(p);
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return out;
    }

    std::filesystem::path dir_;
};

TEST_F(HostProgramTest, WritesTheDevicesOptionsIntoTheInstalledDriver) {
    int status = -1;
    // Tray 11 is read back as 13 because the answers file lists index 135. The user id is refused
    // until its type is set to 1, so the same set-text appears twice with different results.
    std::string out = Run(
        "install 'Front desk' 2 0x5218 "
        "device 1.3.6.1.4.1.32473.1.11.93.1.35.31.6#QMT150 connect 192.0.2.44 refresh "
        "option 2 Driver_DuplexPrint 2 option 2 Driver_InputTray 11 option 2 Driver_NupType 9 "
        "write 'Front desk' 2 write 'Front desk' 6 write 'Front desk' 4 "
        "open 'Front desk' get Driver_DuplexPrint get Driver_InputTray "
        "set Driver_FAXLineType 3 set Driver_DuplexModule 2 set-text Driver_UserID bob "
        "set Driver_UserIDType 1 set-text Driver_UserID bob save "
        "open-ro 'Front desk' get-text Driver_UserID get Driver_FAXLineType set Driver_Copies 2 "
        "psname 25 device 1.3.6.1.4.1.32473.1.11.93.1.35.31.5#QMT150",
        &status);
    // Refused steps, such as N-up type 9 with -9204, show in the output and leave the exit status
    // at 0.
    EXPECT_EQ(status, 0) << out;
    const char* expected =
        "install: rc=0\n"
        "device: rc=0 Corvalis-V M180\n"
        "connect: rc=0\n"
        "refresh: rc=0\n"
        "option: rc=0\n"
        "option: rc=0\n"
        "option: rc=-9204\n"
        "write: rc=0\n"
        "write: rc=0\n"
        "write: rc=-5\n"
        "open: rc=0\n"
        "get: rc=0 2\n"
        "get: rc=0 13\n"
        "set: rc=0\n"
        "set: rc=-9234\n"
        "set-text: rc=-9234\n"
        "set: rc=0\n"
        "set-text: rc=0\n"
        "save: rc=0\n"
        "open-ro: rc=0\n"
        "get-text: rc=0 \"bob\"\n"
        "get: rc=0 3\n"
        "set: rc=-9242\n"
        "psname: rc=0 \"KW Corvalis-V M180 PS H2\"\n"
        "device: rc=-1\n";
    EXPECT_EQ(out, expected);
}

// Commands that cannot be carried out as written end with exit code 2, as the number 5x does. An
// address that connect refuses is a step result instead: it is printed and the script goes on to
// refresh.
TEST_F(HostProgramTest, RefusesBadUse) {
    int status = -1;
    Run("get Driver_Copies", &status);  // no device yet
    EXPECT_EQ(status, 2);
    Run("device", &status);
    EXPECT_EQ(status, 2);
    std::string out = Run("install P 2 5x", &status);
    EXPECT_EQ(status, 2);
    out = Run("device 1.3.6.1.4.1.32473.1.11.93.1.37.20.1#QMT150 connect '192.0.2.1;rm -rf /' refresh", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "device: rc=0 Brenmoor-V M120\nconnect: rc=-9247\nrefresh: rc=-9210\n");
}

}  // namespace
