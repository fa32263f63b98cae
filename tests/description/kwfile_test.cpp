/*
 * Checks reading, writing, size and end detection of CKwFile, and the lookups by name, FindFile
 * and GetFileSizeByName. Most tests store known bytes with WriteFileBytes and then open the same
 * path with a second object, so what is read has gone through the file and not through shared
 * memory.
 */
#include "base/files.h"
#include "base/kwfile.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <string>

namespace {

class KwFileTest : public KwTest::MachineTest {
protected:
    // CreateDirectoryW fails for an existing directory, so each test also relies on starting
    // without C:\kwtest.
    void SetUp() override { ASSERT_TRUE(CreateDirectoryW(u"C:\\kwtest", nullptr)); }

    static void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
        // There is no explicit Close: callers reopen the path at once and count on the end of this
        // object to release it.
        Kwpf::CKwFile file;
        ASSERT_TRUE(file.Open(path.c_str(), Kwpf::CKwFile::ModeWrite));
        ASSERT_EQ(file.Write(bytes.data(), static_cast<DWORD>(bytes.size())), bytes.size());
    }

    const std::u16string path_ = u"C:\\kwtest\\data.bin";
};

TEST_F(KwFileTest, MissingFileLeavesTheObjectClosed) {
    Kwpf::CKwFile file;
    EXPECT_FALSE(file.Open(u"C:\\kwtest\\missing.bin", Kwpf::CKwFile::ModeRead));
    EXPECT_FALSE(file.IsOpen());
    // A closed object acts like an empty file, so a loop that runs until IsEnd stops at once.
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_TRUE(file.IsEnd());
    EXPECT_EQ(file.GetSize(), 0u);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(file.Write("x", 1), 0u);
}

TEST_F(KwFileTest, ReadsBackWhatWasWrittenByteByByteUntilTheEnd) {
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the string.
    WriteFileBytes(path_, std::string("\x00\xff\x41", 3));
    Kwpf::CKwFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), Kwpf::CKwFile::ModeRead));
    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_FALSE(file.IsEnd());
    EXPECT_EQ(file.ReadByte(), 0x00);
    EXPECT_EQ(file.ReadByte(), 0xFF);  // a byte, never a negative char
    EXPECT_FALSE(file.IsEnd());
    EXPECT_EQ(file.ReadByte(), 0x41);
    EXPECT_TRUE(file.IsEnd());
    EXPECT_EQ(file.ReadByte(), -1);
}

TEST_F(KwFileTest, IsEndAndGetSizeKeepTheReadPosition) {
    WriteFileBytes(path_, "abcdef");
    Kwpf::CKwFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), Kwpf::CKwFile::ModeRead));
    char two[2];
    ASSERT_EQ(file.Read(two, 2), 2u);
    EXPECT_FALSE(file.IsEnd());
    EXPECT_EQ(file.GetSize(), 6u);
    char rest[8] = {};
    // Two of six bytes are consumed, so a request for eight yields the remaining four.
    EXPECT_EQ(file.Read(rest, sizeof(rest)), 4u);
    EXPECT_EQ(std::string(rest, 4), "cdef");
    EXPECT_TRUE(file.IsEnd());
}

TEST_F(KwFileTest, WriteModeReplacesTheFileAndReopeningClosesFirst) {
    WriteFileBytes(path_, "a long first content");
    WriteFileBytes(path_, "new");
    Kwpf::CKwFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), Kwpf::CKwFile::ModeRead));
    EXPECT_EQ(file.GetSize(), 3u);
    // Reopening the same object for writing closes the reading handle first.
    ASSERT_TRUE(file.Open(u"C:\\kwtest\\other.bin", Kwpf::CKwFile::ModeWrite));
    EXPECT_EQ(file.Write("12345", 5), 5u);
    EXPECT_EQ(file.GetSize(), 5u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Kwpf::GetFileSizeByName(u"C:\\kwtest\\other.bin"), 5u);
}

TEST_F(KwFileTest, FindFileAndSizeByName) {
    WriteFileBytes(path_, "0123456789");
    WIN32_FIND_DATAW data{};
    ASSERT_TRUE(Kwpf::FindFile(path_.c_str(), &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"data.bin");
    EXPECT_EQ(data.nFileSizeLow, 10u);
    // Wildcards are accepted, and the result structure may be null when only existence matters.
    EXPECT_TRUE(Kwpf::FindFile(u"C:\\kwtest\\*.bin", nullptr));
    EXPECT_EQ(Kwpf::GetFileSizeByName(path_.c_str()), 10u);

    WIN32_FIND_DATAW untouched{};
    // The marker 77 shows that a failed search does not write to the structure.
    untouched.nFileSizeLow = 77;
    EXPECT_FALSE(Kwpf::FindFile(u"C:\\kwtest\\absent.bin", &untouched));
    EXPECT_EQ(untouched.nFileSizeLow, 77u);
    EXPECT_EQ(Kwpf::GetFileSizeByName(u"C:\\kwtest\\absent.bin"), 0u);
}

}  // namespace
