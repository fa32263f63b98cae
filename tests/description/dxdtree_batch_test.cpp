// The description files read in one go (CDxdTree over the list of files, as the loader parses
// them): every tree and every error is the one the files added one by one give, whatever the
// files are (missing, binary, larger than a read block, spelt in another case, held by a
// writer that keeps readers out, an include among them).
#include <kwplat/control.h>
#include <kwplat/files.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "testmachine.h"
#include "parsedump.h"

using Kwpf::CDxdTree;
using Kwpf::CParseNode;

namespace {

using KwDescTest::DumpList;

// The tree of the files, or the error that stopped it ("error: ...").
std::string OneByOne(const std::vector<std::u16string>& paths) {
    try {
        CDxdTree tree(paths.empty() ? u"" : paths[0].c_str());
        for (size_t i = 1; i < paths.size(); ++i) tree.AddDescriptionFile(paths[i].c_str());
        return DumpList(tree.GetRoot()->GetNext());
    } catch (const std::invalid_argument& e) {
        return std::string("error: ") + e.what();
    }
}

std::string Together(const std::vector<std::u16string>& paths) {
    try {
        CDxdTree tree(paths);
        return DumpList(tree.GetRoot()->GetNext());
    } catch (const std::invalid_argument& e) {
        return std::string("error: ") + e.what();
    }
}

class DxdTreeBatchTest : public KwTest::MachineTest {
protected:
    static void Put(const std::u16string& path, const std::string& content) {
        KwTest::WriteHostFile(KwPlat::MapPath(path), content);
    }
};

TEST_F(DxdTreeBatchTest, TheFilesTogetherGiveWhatTheyGiveOneByOne) {
    Put(u"C:\\desc\\base.dxd", "*Feature: F\n{\n*Option: A\n*DefaultOption: A\n}\n*INCLUDE: inc.dxd\n");
    Put(u"C:\\desc\\inc.dxd", "*Feature: G\n{\n*Option: X\n}\n");
    Put(u"C:\\desc\\over.dxdt", "*Feature: F\n{\n*Option: B\n*DefaultOption: B\n}\n");
    Put(u"C:\\desc\\Upper.dxdt", "*Upper: u\n");
    Put(u"C:\\desc\\unbalanced.dxdt", "*A: b\n{\n");
    Put(u"C:\\desc\\empty.dxdt", "");
    // Longer than one read block: read in more than one piece.
    std::string large;
    for (int i = 0; large.size() <= 3 * CDxdTree::kReadBlock; ++i) large += "*Feature: L" + std::to_string(i) + "\n";
    Put(u"C:\\desc\\large.dxdt", large);
    // A binary image among text files.
    {
        Put(u"C:\\desc\\image.txt", "*Image: i\n*Feature: F\n{\n*Option: C\n}\n");
        CDxdTree tree(u"C:\\desc\\image.txt");
        Kwpf::CDxdImage image;
        image.BuildFromTree(tree);
        ASSERT_TRUE(image.WriteCacheFile(u"C:\\desc\\image.dxdb", 0));
    }
    struct Case {
        const char* name;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"base with an include, an overlay", {u"C:\\desc\\base.dxd", u"C:\\desc\\over.dxdt"}},
        {"spelt in other letters", {u"C:\\DESC\\BASE.DXD", u"c:\\desc\\upper.dxdt"}},
        {"a missing file in the middle", {u"C:\\desc\\base.dxd", u"C:\\desc\\gone.dxdt", u"C:\\desc\\over.dxdt"}},
        {"a missing first file", {u"C:\\desc\\gone.dxd", u"C:\\desc\\over.dxdt"}},
        {"unbalanced braces", {u"C:\\desc\\base.dxd", u"C:\\desc\\unbalanced.dxdt"}},
        {"an empty file and a large one", {u"C:\\desc\\empty.dxdt", u"C:\\desc\\large.dxdt"}},
        {"a binary image", {u"C:\\desc\\base.dxd", u"C:\\desc\\image.dxdb", u"C:\\desc\\over.dxdt"}},
        {"a folder", {u"C:\\desc\\base.dxd", u"C:\\desc"}},
        {"a pattern", {u"C:\\desc\\base.dxd", u"C:\\desc\\*.dxdt"}},
        {"no file at all", {}},
        {"the same file twice", {u"C:\\desc\\over.dxdt", u"C:\\desc\\over.dxdt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = OneByOne(c.paths);
        EXPECT_EQ(expected, Together(c.paths));
    }
    EXPECT_EQ("*Feature:=F{*Option:=A|*DefaultOption:=B|*Option:=B}|*Feature:=G{*Option:=X}",
              Together({u"C:\\desc\\base.dxd", u"C:\\desc\\over.dxdt"}));
    EXPECT_EQ("error: C:\\desc\\gone.dxdt is not found",
              Together({u"C:\\desc\\base.dxd", u"C:\\desc\\gone.dxdt", u"C:\\desc\\over.dxdt"}));
}

// A file that a handle of the process holds open for writing, sharing no reads, cannot be read
// (as Windows refuses the open); the files read together see it exactly so, and read the
// others.
TEST_F(DxdTreeBatchTest, AFileAWriterKeepsReadersFromIsRefusedAsOnItsOwn) {
    Put(u"C:\\desc\\base.dxd", "*Base: b\n");
    Put(u"C:\\desc\\held.dxdt", "*Held: h\n");
    HANDLE writer = CreateFileW(u"C:\\desc\\held.dxdt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    const std::vector<std::u16string> paths = {u"C:\\desc\\base.dxd", u"C:\\desc\\held.dxdt"};
    EXPECT_EQ("error: C:\\desc\\held.dxdt is not found", Together(paths));
    EXPECT_EQ(OneByOne(paths), Together(paths));
    std::vector<KwPlat::FileBytes> files;
    KwPlat::ReadFilesWhole(paths, files);
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(DWORD(ERROR_SUCCESS), files[0].error);
    EXPECT_EQ("*Base: b\n", files[0].bytes);
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), files[1].error);
    CloseHandle(writer);
    EXPECT_EQ("*Base:=b|*Held:=h", Together(paths));
}

// A look at many paths at once answers for each what GetFileAttributesExW answers, and that is
// what FindFirstFileW reports of the file.
TEST_F(DxdTreeBatchTest, LooksAtManyPathsAnswerAsEachAlone) {
    Put(u"C:\\desc\\a.dxd", "*A: a\n");
    Put(u"C:\\desc\\ro.dxdt", "*R: r\n");
    std::filesystem::permissions(KwPlat::MapPath(u"C:\\desc\\ro.dxdt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Put(u"C:\\other\\b.dxd", "*B: b\n");
    Put(u"C:\\desc\\\u00e9t\u00e9.dxd", "*E: e\n");
    // Paths of one folder and of another in turn, a name that is not plain, a folder written
    // with a ".." or an empty part.
    const std::vector<std::u16string> paths = {u"C:\\desc\\a.dxd", u"C:\\DESC\\A.DXD", u"C:\\desc\\ro.dxdt",
                                               u"C:\\desc",        u"C:\\desc\\none.dxd", u"C:\\none\\x.dxd",
                                               u"",                u"C:\\other\\b.dxd", u"C:\\desc\\a.dxd",
                                               u"C:\\desc\\\u00e9t\u00e9.dxd", u"C:\\other\\..\\desc\\a.dxd",
                                               u"C:\\desc\\\\a.dxd"};
    std::vector<KwPlat::FileLook> looks;
    KwPlat::GetFilesAttributesEx(paths, looks);
    ASSERT_EQ(paths.size(), looks.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        WIN32_FILE_ATTRIBUTE_DATA alone{};
        const bool found = !paths[i].empty() &&
                           GetFileAttributesExW(reinterpret_cast<LPCWSTR>(paths[i].c_str()), GetFileExInfoStandard, &alone);
        const DWORD error = found ? DWORD(ERROR_SUCCESS) : GetLastError();
        EXPECT_EQ(found, looks[i].found);
        if (!found) {
            if (!paths[i].empty()) {
                EXPECT_EQ(error, looks[i].error);
            }
            continue;
        }
        EXPECT_EQ(alone.dwFileAttributes, looks[i].data.dwFileAttributes);
        EXPECT_EQ(alone.nFileSizeLow, looks[i].data.nFileSizeLow);
        EXPECT_EQ(alone.ftLastWriteTime.dwLowDateTime, looks[i].data.ftLastWriteTime.dwLowDateTime);
        EXPECT_EQ(alone.ftLastWriteTime.dwHighDateTime, looks[i].data.ftLastWriteTime.dwHighDateTime);
        WIN32_FIND_DATAW listed{};
        HANDLE find = FindFirstFileW(reinterpret_cast<LPCWSTR>(paths[i].c_str()), &listed);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        FindClose(find);
        EXPECT_EQ(listed.dwFileAttributes, looks[i].data.dwFileAttributes);
        EXPECT_EQ(listed.nFileSizeLow, looks[i].data.nFileSizeLow);
        EXPECT_EQ(listed.ftLastWriteTime.dwLowDateTime, looks[i].data.ftLastWriteTime.dwLowDateTime);
    }
    EXPECT_TRUE(looks[2].data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(looks[3].data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), looks[4].error);
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), looks[5].error);
    for (size_t i : {7, 8, 9, 10, 11}) EXPECT_TRUE(looks[i].found) << i;
}

}  // namespace
