// The pre-configuration file is read once per run: later readers of the same file take what the
// first one parsed while the file keeps its size and time, and a changed file is read again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "description/preconfig.h"
#include "testmachine.h"

namespace {

class PreConfigOnceTest : public KwTest::MachineTest {
protected:
    // Writes the file and gives it a time of its own choosing.
    void Write(const std::string& text, long seconds) {
        const std::string host = KwPlat::MapPath(kPath);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        KwTest::WriteHostFile(host, text);
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    }
    static std::string Enforced() {
        Kwpf::CPreConfigInfo info(nullptr, kPath);
        std::string option;
        return info.GetEnforcedValue("Duplex", option) ? option : "(none)";
    }
    static constexpr char16_t kPath[] = u"C:\\Drivers\\once.cfg";
};

TEST_F(PreConfigOnceTest, AnUnchangedFileIsParsedOnceAndAChangedOneAgain) {
    Write("[DEFAULT]\nDuplex.enforced=1\n", 1000);
    EXPECT_EQ(Enforced(), "DuplexLongEdge");
    // Other bytes of the same size under the same time: the file is not read again.
    Write("[DEFAULT]\nDuplex.enforced=2\n", 1000);
    EXPECT_EQ(Enforced(), "DuplexLongEdge");
    // A new time (or size) is a new file.
    Write("[DEFAULT]\nDuplex.enforced=2\n", 2000);
    EXPECT_EQ(Enforced(), "DuplexShortEdge");
    Write("[DEFAULT]\nDuplex.enforced=0\nColorMode.default=gray\n", 2000);
    EXPECT_EQ(Enforced(), "None");
    // A file that is gone has no entries.
    DeleteFileW(kPath);
    EXPECT_EQ(Enforced(), "(none)");
}

}  // namespace
