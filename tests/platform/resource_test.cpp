// Resource libraries in the stand-in's text format: loading, strings, raw resources, pictures.
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/src/kernel/image_internal.h"
#include "testmachine.h"

namespace {

// Ends in a slash because bare file names are appended to it. The std::string around the macro
// makes the first + a string concatenation.
const std::string kResourceData = std::string(KWPF_TEST_DATA_DIR) + "/platform/data/";

// Gives each test a fresh setup: the data files are copied into the mapped C:\Drivers folder, then
// kwtest.dll is loaded from there. The helpers below read through module_, so they need a SetUp
// that succeeded. Tests that write their own libraries rely on the same folder and free what they
// load themselves.
class ResourceTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // The copies must be in place before the load: a library whose file: entry names a missing
        // file is refused, as BrokenLibrariesDoNotLoad checks, and LoadImageReadsFiles opens the
        // two pictures by path.
        for (const char* name : {"kwtest.dll", "forms.ico", "picture.bmp"}) {
            KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\") + "/" + name, KwTest::ReadHostFile(kResourceData + name));
        }
        module_ = LoadLibraryExW(u"C:\\Drivers\\kwtest.dll", nullptr,
                                 DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it tests
        // module_ before freeing it.
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // Builds the text from the returned count and not from a terminator, so a missing string and
    // an empty one both come back as "". cch must be above 0: with 0, LoadStringW stores a pointer
    // in the buffer, which may have no room for one.
    std::u16string String(UINT id, int cch = 8192) {
        std::vector<WCHAR> buf(static_cast<size_t>(cch) + 1, u'#');
        int n = LoadStringW(module_, id, buf.data(), cch);
        return n > 0 ? std::u16string(buf.data(), static_cast<size_t>(n)) : std::u16string();
    }

    // Copies the bytes out, so the result outlives the library. An empty vector stands for "not
    // found"; a caller that indexes into the result has to check its size first.
    std::vector<BYTE> Resource(WORD id, LPCWSTR type) {
        HRSRC res = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
        if (!res) return {};
        const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(module_, res)));
        return std::vector<BYTE>(p, p + SizeofResource(module_, res));
    }

    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a failure the caller goes on with whatever data then holds.
    static KwPlatInternal::ImageData Image(HANDLE h) {
        KwPlatInternal::ImageData data;
        EXPECT_TRUE(KwPlatInternal::GetImageData(h, data));
        return data;
    }

    HMODULE module_ = nullptr;
};

TEST_F(ResourceTest, LoadStringFindsEachStringAndNothingElse) {
    // The numbers sit at block edges. String n is in block n / 16 + 1 at slot n % 16: 15 is the
    // last slot of block 1, 17 the second slot of block 2, 4047 the last slot of block 253, and
    // 65535 the last slot of block 4096. 0x10001 is 65537, whose low 16 bits are 1.
    struct Case {
        UINT id;
        std::u16string text;
    } cases[] = {
        {0, u"Zero"},
        {1, u"Hello"},
        {15, u"Last of the first block"},
        {17, u"Second block"},
        {4047, u"Line one\nLine two\t\"quoted\" \\ end"},
        {21, u"\u65E5\u672C\u8A9E \u3000 text"},
        {65535, u"Highest"},
        {0x10001, u"Hello"},  // only the low 16 bits name the string
        {2, u""},             // a gap in a block that exists
        {16, u""},            // first slot of a block with other strings
        {300, u""},           // no block at all
    };
    for (const auto& c : cases) EXPECT_EQ(String(c.id), c.text) << c.id;
}

TEST_F(ResourceTest, LoadStringTruncatesAndHandsOutPointerForZeroBuffer) {
    // cch counts the terminating NUL while the result does not: with cch 5, "Hello" becomes "Hell"
    // plus the NUL and the result is 4. With cch 1 only the NUL fits, so the result is 0 although
    // the string exists.
    struct Case {
        int cch;
        int result;
        std::u16string text;
    } cases[] = {{1, 0, u""}, {2, 1, u"H"}, {5, 4, u"Hell"}, {6, 5, u"Hello"}, {100, 5, u"Hello"}};
    for (const auto& c : cases) {
        WCHAR buf[101];
        // The filler shows where the terminator was put: a NUL written one place too late would
        // leave a '#' in the compared text.
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(LoadStringW(module_, 1, buf, c.cch), c.result) << c.cch;
        EXPECT_EQ(std::u16string(buf), c.text) << c.cch;
    }
    const WCHAR* p = nullptr;
    // With a size of 0 the buffer argument is taken as the address of a pointer, which receives
    // the place of the text inside the library. The result is the full length, 12 here. The text
    // is counted and not terminated, so it has to be read with that length.
    EXPECT_EQ(LoadStringW(module_, 17, reinterpret_cast<LPWSTR>(&p), 0), 12);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p, 12), u"Second block");

    // The buffer starts with other text, so the check of buf[0] shows that a failed lookup still
    // leaves an empty string behind.
    WCHAR buf[8] = u"xxxxxxx";
    EXPECT_EQ(LoadStringW(module_, 300, buf, 8), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(LoadStringW(nullptr, 1, buf, 8), 0);
}

TEST_F(ResourceTest, LongStringIsCutToTheBuffer) {
    // 9000 characters are more than the 8192 of the buffer below, while still a valid length for
    // one string.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\long.dll"),
                          "KWRESLIB 1\n[strings]\n7 = \"" + std::string(9000, 'a') + "\"\n");
    HMODULE m =
        LoadLibraryExW(u"C:\\Drivers\\long.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(m, nullptr);
    std::vector<WCHAR> buf(8192);
    // One of the 8192 places goes to the NUL, so 8191 characters are copied and the NUL lands in
    // the last place.
    EXPECT_EQ(LoadStringW(m, 7, buf.data(), 8192), 8191);
    EXPECT_EQ(buf[8191], 0);
    const WCHAR* p = nullptr;
    // Asking for the pointer copies nothing, so the length comes back uncut.
    EXPECT_EQ(LoadStringW(m, 7, reinterpret_cast<LPWSTR>(&p), 0), 9000);
    FreeLibrary(m);
}

TEST_F(ResourceTest, StringsAreFoundInBlocksOfSixteen) {
    std::vector<BYTE> block = Resource(1, RT_STRING);  // ids 0..15
    // A block starts each of its 16 strings with a length word, empty ones included: 32 bytes. The
    // texts "Zero", "Hello" and "Last of the first block" add 4 + 5 + 23 characters of two bytes,
    // 96 bytes in all. This must be an ASSERT, since the lines below index into the block.
    ASSERT_EQ(block.size(), 16u * 2 + 2 * (4 + 5 + 23));
    // Reads a little-endian word at a byte offset. "Zero" has its length at 0 and its text at 2 to
    // 9, so the length of "Hello" is at 10, its text at 12 to 21, and the length of string 2 at
    // 22.
    auto word = [&](size_t at) { return static_cast<WORD>(block[at] | (block[at + 1] << 8)); };
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(2), u'Z');
    EXPECT_EQ(word(10), 5);                           // "Hello" follows "Zero"
    EXPECT_EQ(word(12 + 10), 0);                      // id 2 is empty
    EXPECT_FALSE(Resource(4096, RT_STRING).empty());  // id 65535
    // 4047 / 16 + 1 is block 253, the same rule that puts 65535 in block 4096.
    EXPECT_FALSE(Resource(4047 / 16 + 1, RT_STRING).empty());

    // Cleared first, so that the code read below can only come from the failed lookup.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(100), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The two errors differ by what is missing: string blocks exist but number 100 does not,
    // whereas the library has no dialogs at all.
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // A name of the form "#24036" stands for the number 24036, so it finds the same resource as
    // MAKEINTRESOURCEW(24036).
    EXPECT_NE(FindResourceW(module_, u"#24036", RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(module_, u"NAMED", RT_BITMAP), nullptr);
}

// A library that is only loaded has shown none of its strings yet: each block must still come out
// whole and right at its first look, in any order, from any thread, and a number without a
// string must still be told apart from a library without strings.
TEST_F(ResourceTest, StringsComeOutRightWhateverIsLookedForFirst) {
    // The numbers are out of order on purpose of the lookup: 47 and 33 share block 3, 3 and 0
    // share block 1, and 40000 is alone in block 2501. Escapes and raw UTF-8 are mixed, so the
    // decoded length differs from the length in the file.
    const std::string text =
        "KWRESLIB 1\n[strings]\n"
        "47 = \"last of its block\"\n"
        "3 = \"tab\\there \xE2\x82\xAC end\"\n"
        "33 = \"\\u00e9t\\u00e9\"\n"
        "40000 = \"far away\"\n"
        "0 = \"\"\n";
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\strings.dll"), text);
    // 34 has no entry, though its block does, and 0 is written as an empty string; LoadStringW
    // reports both as length 0.
    const struct Case {
        UINT id;
        std::u16string text;
    } cases[] = {
        {33, u"\u00e9t\u00e9"}, {3, u"tab\there \u20ac end"}, {47, u"last of its block"},
        {40000, u"far away"},   {34, u""},                     {0, u""},
    };
    auto load = [] {
        return LoadLibraryExW(u"C:\\Drivers\\strings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    };
    // Touches neither the fixture nor any assertion, so the threads below can call it freely.
    auto read = [](HMODULE m, UINT id) {
        WCHAR buf[64];
        const int n = LoadStringW(m, id, buf, 64);
        return n > 0 ? std::u16string(buf, static_cast<size_t>(n)) : std::u16string();
    };

    // First looks from several threads at once, each at another block first.
    HMODULE m = load();
    ASSERT_NE(m, nullptr) << GetLastError();
    // One list for each thread, written by that thread alone, so no lock is needed; the lists are
    // compared only after the joins.
    std::vector<std::u16string> got[4];
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread t starts at case t and wraps round: thread 3 asks for 40000, 34, 0, 33, 3,
            // 47. Threads 0 and 2 both begin in block 3, with 33 and 47, so two first looks can
            // meet at one block.
            for (size_t k = 0; k < std::size(cases); ++k) got[t].push_back(read(m, cases[(k + t) % std::size(cases)].id));
        });
    }
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < 4; ++t) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            EXPECT_EQ(got[t][k], cases[(k + t) % std::size(cases)].text) << t << " " << k;
        }
    }
    // Freed before the next load, because the checks that follow are about a library none of whose
    // strings has been asked for.
    FreeLibrary(m);

    // Before any string is shown, a block with no string is "no such name", not "no such type";
    // a handle found twice is the same handle, and its block holds all sixteen counted strings.
    m = load();
    ASSERT_NE(m, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(100), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // Block 4096 holds 65520 to 65535. Block 4097 would begin at 65536, which no string can have,
    // and 65535 is the largest block number a WORD can carry.
    for (WORD past : {4097, 65535}) {  // past the block of the highest numbers
        SetLastError(0);
        EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(past), RT_STRING), nullptr) << past;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << past;
    }
    HRSRC block = FindResourceW(m, MAKEINTRESOURCEW(3), RT_STRING);  // numbers 32..47
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(3), RT_STRING), block);
    // The 16 length words take 32 bytes; string 33 has 3 characters and string 47 has 17, which
    // makes 32 + 40 = 72 bytes. The size is right only if the block was built whole and not just
    // for one string.
    EXPECT_EQ(SizeofResource(m, block), 16u * 2 + 2 * (3 + 17));
    FreeLibrary(m);
}

TEST_F(ResourceTest, BinaryResourcesKeepTheirBytes) {
    std::string bmp = KwTest::ReadHostFile(kResourceData + "picture.bmp");
    std::vector<BYTE> dib = Resource(24036, RT_BITMAP);
    // The 14 bytes are the file header of a .bmp file, which a bitmap resource leaves out;
    // everything after it must match byte for byte.
    ASSERT_EQ(dib.size(), bmp.size() - 14);  // a packed DIB, as Windows keeps bitmaps
    EXPECT_EQ(std::memcmp(dib.data(), bmp.data() + 14, dib.size()), 0);

    std::vector<BYTE> raw = Resource(100, RT_RCDATA);
    EXPECT_EQ(std::string(raw.begin(), raw.end()), "raw text");
    EXPECT_EQ(Resource(101, RT_RCDATA), (std::vector<BYTE>{0, 1, 2, 3}));

    // The icon group lists its images, each an RT_ICON of the size the group states.
    std::vector<BYTE> group = Resource(20503, RT_GROUP_ICON);
    // A group is a 6-byte header followed by 14 bytes for each image, so two images make 34 bytes.
    // The loop below relies on this size.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    // The image count is the word at offset 4; this is its low byte.
    EXPECT_EQ(group[4], 2);
    for (size_t i = 0; i < 2; ++i) {
        const BYTE* e = group.data() + 6 + i * 14;
        // In an entry the number of the RT_ICON is the word at offset 12 and the image size the
        // four bytes at offset 8, both little-endian. An .ico file has a file offset in place of
        // that number, so the number exists only in the resource form.
        WORD id = static_cast<WORD>(e[12] | (e[13] << 8));
        DWORD size = static_cast<DWORD>(e[8] | (e[9] << 8) | (e[10] << 16) | (e[11] << 24));
        EXPECT_EQ(Resource(id, RT_ICON).size(), size);
    }
}

TEST_F(ResourceTest, LoadImageDecodesBitmapsAndIcons) {
    HANDLE bmp = LoadImageW(module_, MAKEINTRESOURCEW(24036), IMAGE_BITMAP, 0, 0, 0);
    ASSERT_NE(bmp, nullptr);
    auto img = Image(bmp);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    // Each pixel is 0xAARRGGBB: opaque red, green, blue and white.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));

    HANDLE mono = LoadImageW(module_, MAKEINTRESOURCEW(24037), IMAGE_BITMAP, 0, 0, 0);  // base64, 1 bit
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(Image(mono).pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000}));

    // The requested size selects the image in the group. The bit counts, 32 here and 24 for the 4
    // by 4 request, show that two different images were used.
    HANDLE big = LoadImageW(module_, MAKEINTRESOURCEW(20503), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(big, nullptr);
    auto icon = Image(big);
    EXPECT_EQ(icon.width, 16);
    EXPECT_EQ(icon.bitCount, 32);
    EXPECT_EQ(icon.pixels[0], 0x800000FFu);  // alpha from the image

    HANDLE small = LoadImageW(module_, MAKEINTRESOURCEW(20503), IMAGE_ICON, 4, 4, LR_DEFAULTCOLOR);
    ASSERT_NE(small, nullptr);
    auto s = Image(small);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.bitCount, 24);
    // Alpha is 0 while the green stays in the pixel; the next pixel is the same green with alpha
    // 0xFF.
    EXPECT_EQ(s.pixels[0], 0x0000FF00u);  // transparent through the AND mask
    EXPECT_EQ(s.pixels[1], 0xFF00FF00u);

    // With LR_DEFAULTSIZE, zero for width and height means the system's icon size, which is 32
    // here.
    HANDLE scaled = LoadImageW(module_, MAKEINTRESOURCEW(20503), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(Image(scaled).width, 32);

    // The order matters: a call of the wrong kind must fail and also leave the object alive.
    // DeleteObject on the icon fails and DestroyIcon then still succeeds; DestroyIcon on the
    // bitmap fails and DeleteObject then still succeeds. Repeating the right call on a destroyed
    // handle fails.
    EXPECT_FALSE(DeleteObject(big));  // an icon is not a GDI object
    EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(big)));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(big)));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(bmp)));
    EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(small)));
    EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(scaled)));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_FALSE(DeleteObject(bmp));

    EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(999), IMAGE_BITMAP, 0, 0, 0), nullptr);
    // The group 20503 exists, so this failure comes from the image type asked for, as the error
    // code confirms.
    EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(20503), IMAGE_CURSOR, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

TEST_F(ResourceTest, LoadImageReadsFiles) {
    // With LR_LOADFROMFILE the name is a path and no module is needed.
    HANDLE bmp = LoadImageW(nullptr, u"C:\\Drivers\\picture.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(Image(bmp).pixels[3], 0xFFFFFFFFu);
    EXPECT_TRUE(DeleteObject(bmp));
    HANDLE ico = LoadImageW(nullptr, u"C:\\Drivers\\forms.ico", IMAGE_ICON, 4, 4, LR_LOADFROMFILE);
    ASSERT_NE(ico, nullptr);
    // 24 bits again means that the 4 by 4 request picks the same kind of image from the file as it
    // does from the icon group.
    EXPECT_EQ(Image(ico).bitCount, 24);
    EXPECT_TRUE(DestroyIcon(reinterpret_cast<HICON>(ico)));
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Drivers\\missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // This file exists but is a library text, so it has to fail on its content, unlike the missing
    // file above.
    EXPECT_EQ(LoadImageW(nullptr, u"C:\\Drivers\\kwtest.dll", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(ResourceTest, DataFileFlagLoadsTheSameLibrary) {
    HMODULE data = LoadLibraryExW(u"C:\\Drivers\\kwtest.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    WCHAR buf[16];
    // 7 is the length of "Highest". SetUp already holds the library under other flags, so this
    // load has its own handle and its own FreeLibrary.
    EXPECT_EQ(LoadStringW(data, 65535, buf, 16), 7);
    FreeLibrary(data);
}

TEST_F(ResourceTest, BrokenLibrariesDoNotLoad) {
    // The smallest library that loads. The broken texts stay close to it, so that the named flaw
    // is what stops them, and it is loaded itself at the end to prove that the base is sound.
    const std::string good = "KWRESLIB 1\n[strings]\n1 = \"x\"\n";
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"no magic", "[strings]\n1 = \"x\"\n"},
        {"other version", "KWRESLIB 2\n[strings]\n1 = \"x\"\n"},
        {"unknown section", "KWRESLIB 1\n[menus]\n1 = \"x\"\n"},
        {"entry before a section", "KWRESLIB 1\n1 = \"x\"\n"},
        {"no equals sign", "KWRESLIB 1\n[strings]\n1 \"x\"\n"},
        {"duplicate id", good + "1 = \"y\"\n"},
        {"id out of range", "KWRESLIB 1\n[strings]\n65536 = \"x\"\n"},
        {"negative id", "KWRESLIB 1\n[strings]\n-1 = \"x\"\n"},
        {"unterminated string", "KWRESLIB 1\n[strings]\n1 = \"x\n"},
        {"unknown escape", "KWRESLIB 1\n[strings]\n1 = \"a\\qb\"\n"},
        {"short \\u escape", "KWRESLIB 1\n[strings]\n1 = \"\\u12\"\n"},
        {"text after string", "KWRESLIB 1\n[strings]\n1 = \"x\" y\n"},
        {"bad UTF-8", "KWRESLIB 1\n[strings]\n1 = \"\xC3\x28\"\n"},
        {"file outside the folder", "KWRESLIB 1\n[bitmaps]\n1 = file:../picture.bmp\n"},
        {"absolute file", "KWRESLIB 1\n[bitmaps]\n1 = file:/etc/passwd\n"},
        {"missing file", "KWRESLIB 1\n[bitmaps]\n1 = file:none.bmp\n"},
        {"bad base64", "KWRESLIB 1\n[rcdata]\n1 = base64:AA*A\n"},
        {"bitmap that is no BMP", "KWRESLIB 1\n[bitmaps]\n1 = base64:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd\n"},
        {"icon that is no ICO", "KWRESLIB 1\n[icons]\n1 = file:picture.bmp\n"},
        {"value of unknown kind", "KWRESLIB 1\n[bitmaps]\n1 = picture.bmp\n"},
        {"stray continuation", "KWRESLIB 1\n[strings]\n1 = \"x\"\n   more\n"},
    };
    // The same file is rewritten for each case. If a broken library did load, it is freed, so that
    // it does not stay loaded into the next round.
    for (const auto& c : cases) {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\bad.dll"), c.text);
        SetLastError(0);
        HMODULE m = LoadLibraryExW(u"C:\\Drivers\\bad.dll", nullptr,
                                   DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
        EXPECT_EQ(m, nullptr) << c.why;
        // Any error code will do here; EveryStringIsCheckedWhenTheLibraryLoads asks for the exact
        // one.
        EXPECT_NE(GetLastError(), 0u) << c.why;
        if (m) FreeLibrary(m);
    }
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\good.dll"), good);
    HMODULE m =
        LoadLibraryExW(u"C:\\Drivers\\good.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_NE(m, nullptr);
    if (m) FreeLibrary(m);
    EXPECT_EQ(LoadLibraryExW(u"C:\\Drivers\\absent.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
}

// Each string is checked whole when the library loads, though its text is made only when it is
// first looked for: one that breaks a rule keeps the whole library from loading, and one that
// passes reads back as written.
TEST_F(ResourceTest, EveryStringIsCheckedWhenTheLibraryLoads) {
    const std::string smiley = "\xF0\x9F\x98\x80";  // beyond the first plane: two UTF-16 units
    std::string tabs;
    // Each escape is two bytes in the file but one UTF-16 unit in the string, so the text has
    // 65536 units, one more than a 16-bit length word can hold.
    for (int k = 0; k < 65536; ++k) tabs += "\\t";
    // The limit is 65535 UTF-16 units, not bytes or characters: 65533 letters and the smiley make
    // 65533 + 2 = 65535 and load, one letter more does not. A number may have up to five digits,
    // so 0001 loads and 000001 does not. Among the bad encodings, C0 AF spells "/" in two bytes
    // instead of one, ED A0 80 would be the surrogate D800, and F4 90 80 80 would be 110000, just
    // above the highest code point.
    struct Case {
        const char* why;
        std::string entries;  // the lines after "[strings]"
        bool loads;
        std::u16string text;  // string 1 when the library loads
    } cases[] = {
        {"escapes", "1 = \"a\\\"b\\\\c\\u0041\\u00e9\\n\\r\"", true, u"a\"b\\cA\u00e9\n\r"},
        {"a character of four bytes between escapes", "1 = \"\\t" + smiley + "\\t\"", true, u"\t\U0001F600\t"},
        {"an escaped quote last, then a comment", "1 = \"x\\\"\"  ; comment", true, u"x\""},
        {"plain text over several runs of eight", "1 = \"abcdefghijklmnopq\"", true, u"abcdefghijklmnopq"},
        {"leading zeros", "0001 = \"x\"", true, u"x"},
        {"blanks before '='", "1 \t = \"x\"", true, u"x"},
        {"the same number in another section", "1 = \"x\"\n[rcdata]\n1 = \"y\"", true, u"x"},
        {"the longest string", "1 = \"" + std::string(65533, 'a') + smiley + "\"", true,
         std::u16string(65533, u'a') + u"\U0001F600"},
        {"one unit too long", "1 = \"" + std::string(65534, 'a') + smiley + "\"", false, u""},
        {"too long in escapes", "1 = \"" + tabs + "\"", false, u""},
        {"a number given twice, once with leading zeros", "1 = \"x\"\n01 = \"y\"", false, u""},
        {"six digits", "000001 = \"x\"", false, u""},
        {"a string not closed on its own line", "1 = \"x\n# a comment with \" ; a quote", false, u""},
        {"a backslash last on the line", "1 = \"x\\", false, u""},
        {"\\u with a digit that is not hexadecimal", "1 = \"\\u00g0\"", false, u""},
        {"\\u cut by the closing quote", "1 = \"\\u00\"", false, u""},
        {"a character cut by the closing quote", "1 = \"\xE2\x82\"", false, u""},
        {"a character cut by an escape", "1 = \"\xE2\x82\\n\"", false, u""},
        {"a lone continuation byte", "1 = \"\x80\"", false, u""},
        {"an overlong form", "1 = \"\xC0\xAF\"", false, u""},
        {"a surrogate written in UTF-8", "1 = \"\xED\xA0\x80\"", false, u""},
        {"past U+10FFFF", "1 = \"\xF4\x90\x80\x80\"", false, u""},
        {"a bad byte after eight good ones", "1 = \"abcdefgh\xFF\"", false, u""},
        {"an opening quote alone", "1 = \"", false, u""},
    };
    for (const auto& c : cases) {
        // The line feed added here ends the last entry, so an unclosed string or a final backslash
        // meets a line end and not the end of the text.
        const std::string text = "KWRESLIB 1\n[strings]\n" + c.entries + "\n";
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\checked.dll"), text);
        SetLastError(0);
        HMODULE m = LoadLibraryExW(u"C:\\Drivers\\checked.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_EQ(m != nullptr, c.loads) << c.why;
        if (!m) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.why;
            continue;
        }
        const WCHAR* p = nullptr;
        // The pointer form is used because the longest case has 65535 units; a fixed buffer would
        // cut it. p is read only when n is above 0, and before the library is freed.
        const int n = LoadStringW(m, 1, reinterpret_cast<LPWSTR>(&p), 0);
        EXPECT_EQ(n > 0 ? std::u16string(p, static_cast<size_t>(n)) : std::u16string(), c.text) << c.why;
        FreeLibrary(m);
    }
}

// However an entry of the string table is laid out, and wherever in the text it stands, it reads
// as written, or the library is refused: blanks and line ends around it, comments and empty lines
// between entries, a number near the end of the text, special bytes deep inside a string.
TEST_F(ResourceTest, StringEntriesReadTheSameHoweverTheyAreLaidOut) {
    const std::string head = "KWRESLIB 1\n[strings]\n";
    // Here a case gives the whole library text, so it also decides how the last line ends. A
    // single carriage return is accepted before a line feed or at the end of the text, but not
    // doubled or in mid-line. The NUL case passes its length of 9 explicitly, since a string made
    // from the bare literal would stop at the NUL.
    struct Case {
        const char* why;
        std::string library;
        bool loads;
        std::u16string text;  // string 1 when the library loads
    } cases[] = {
        {"no blanks around '='", head + "1=\"x\"\n", true, u"x"},
        {"tabs around '='", head + "1\t=\t\"x\"\n", true, u"x"},
        {"the last line without a line feed", head + "2 = \"y\"\n1 = \"x\"", true, u"x"},
        {"a number among the last eight bytes of the text", head + "1=\"ab\"", true, u"ab"},
        {"five digits, with leading zeros", head + "00001 = \"x\"\n", true, u"x"},
        {"a number that runs into a letter", head + "1x = \"x\"\n", false, u""},
        {"an entry that starts with a blank", head + " 1 = \"x\"\n", false, u""},
        {"lines that end in CR LF", "KWRESLIB 1\r\n[strings]\r\n1 = \"x\"\r\n2 = \"y\"\r\n", true, u"x"},
        {"blanks before CR LF", head + "1 = \"x\" \t\r\n", true, u"x"},
        {"a carriage return last in the text", head + "1 = \"x\"\r", true, u"x"},
        {"two carriage returns", head + "1 = \"x\"\r\r\n", false, u""},
        {"a carriage return inside the line", head + "1 = \"x\"\r 2\n", false, u""},
        {"a comment straight after the string", head + "1 = \"x\";c\n", true, u"x"},
        {"a comment with a quote after blanks", head + "1 = \"x\" # \" \n2 = \"y\"\n", true, u"x"},
        {"a NUL after the string", head + std::string("1 = \"x\"\0\n", 9), false, u""},
        {"comments and empty lines among entries", head + "# c\n\n; c\n1 = \"x\"\n\n# d\n2 = \"y\"\n", true, u"x"},
        {"a line feed after sixteen plain bytes", head + "1 = \"abcdefghijklmnopq\n\"\n", false, u""},
        {"an escape after sixteen plain bytes", head + "1 = \"abcdefghijklmnop\\tq\"\n", true, u"abcdefghijklmnop\tq"},
        {"a character of two bytes after sixteen plain bytes", head + "1 = \"abcdefghijklmnop\xC3\xA9\"\n", true,
         u"abcdefghijklmnop\u00e9"},
    };
    for (const auto& c : cases) {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\laid.dll"), c.library);
        HMODULE m = LoadLibraryExW(u"C:\\Drivers\\laid.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_EQ(m != nullptr, c.loads) << c.why;
        if (!m) continue;
        const WCHAR* p = nullptr;
        const int n = LoadStringW(m, 1, reinterpret_cast<LPWSTR>(&p), 0);
        EXPECT_EQ(n > 0 ? std::u16string(p, static_cast<size_t>(n)) : std::u16string(), c.text) << c.why;
        FreeLibrary(m);
    }
}

}  // namespace

namespace {

// Loads a library of one text; the refusal when it does not load.
std::string LoadRefusal(const std::string& text) {
    // Overwrites the same file on each call, which works because a library that did load is freed
    // before the function returns.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\pictures.dll"), text);
    HMODULE m = LoadLibraryExW(u"C:\\Drivers\\pictures.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m) {
        FreeLibrary(m);
        return "loaded";
    }
    // Holds the reason for the latest refusal, so it has to be read right after the failed load,
    // before another one replaces it.
    return KwPlat::LastResourceLibraryRefusal();
}

// Turns three bytes into four characters of six bits each and pads the last group with '='. The
// single byte 0x4D becomes 0x4D0000, whose top two groups are 19 and 16, giving "TQ==". Empty
// input gives empty output.
std::string Base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size and not i < size - 2, because the unsigned subtraction would wrap
    // for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts are needed where char is signed: a byte such as 0xFF would otherwise extend
        // its sign over the other bits of v.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += table[(v >> k) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        // With two bytes left the third character still carries data; with one left it is padding.
        // The fourth is padding in both cases.
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

TEST_F(ResourceTest, BitmapsAndIconsCutShortOrMalformedAreRefusedWithAReason) {
    const std::string bmp = KwTest::ReadHostFile(kResourceData + "picture.bmp");
    const std::string ico = KwTest::ReadHostFile(kResourceData + "forms.ico");
    // Every cut short of the whole file is refused; under ASan this also shows nothing is read
    // past a cut.
    for (size_t n = 0; n < bmp.size(); ++n) {
        // n = 0 gives an empty base64 value, which has to be refused with a reason as well.
        std::string why = LoadRefusal("KWRESLIB 1\n[bitmaps]\n7 = base64:" + Base64(bmp.substr(0, n)) + "\n");
        // rfind with position 0 matches only at the start, so this tests that the reason begins
        // with the kind and number of the entry.
        EXPECT_EQ(why.rfind("bitmap 7: ", 0), 0u) << n << ": " << why;
    }
    for (size_t n = 0; n < ico.size(); n += 7) {
        std::string why = LoadRefusal("KWRESLIB 1\n[icons]\n8 = base64:" + Base64(ico.substr(0, n)) + "\n");
        EXPECT_EQ(why.rfind("icon 8: ", 0), 0u) << n << ": " << why;
    }
    std::string deep = bmp;
    // Offset 28 is the low byte of the depth: 14 bytes of file header, then 14 bytes into the info
    // header.
    deep[28] = 7;  // bits per pixel
    EXPECT_EQ(LoadRefusal("KWRESLIB 1\n[bitmaps]\n7 = base64:" + Base64(deep) + "\n"),
              "bitmap 7: 7 bits per pixel is not a bitmap depth");
    // Four bytes between the colour table and the pixels, which a packed bitmap cannot keep.
    const size_t pixels = static_cast<unsigned char>(bmp[10]);
    // The pixel offset stored at byte 10 is raised by the same 4 bytes, so header and data still
    // agree: an offset of 54 would become 58. Only the gap itself is left to object to. Just the
    // low byte is read and written, so the sum must stay below 256.
    std::string gap = bmp.substr(0, pixels) + std::string(4, '\0') + bmp.substr(pixels);
    gap[10] = static_cast<char>(pixels + 4);
    EXPECT_NE(LoadRefusal("KWRESLIB 1\n[bitmaps]\n7 = base64:" + Base64(gap) + "\n").find("not after the colour table"),
              std::string::npos);
    // The unchanged pictures load, which shows that the refusals above come from the changes and
    // not from the base64 text.
    EXPECT_EQ(LoadRefusal("KWRESLIB 1\n[bitmaps]\n7 = base64:" + Base64(bmp) + "\n[icons]\n8 = base64:" + Base64(ico) + "\n"),
              "loaded");
}

TEST_F(ResourceTest, TheVersionBlockIsBuiltReadBackAndQueried) {
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\kwver.dll"),
                          "KWRESLIB 1\n[version]\nFileVersion = 3.1.0.12\nProductVersion = 3.1\n"
                          "CompanyName = \"Kestrelworks\"\nLegalCopyright = \"(c) Kestrelworks \\u00a9\"\n");
    // Starts at a value other than 0, so the check below proves that the call wrote to it.
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(u"C:\\Drivers\\kwver.dll", &handle);
    ASSERT_GT(size, 0u) << KwPlat::LastResourceLibraryRefusal();
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(u"C:\\Drivers\\kwver.dll", 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0000000Cu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030001u);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // The block stores the language word 0x0409 first and the code page word 0x04B0 second; read
    // as one little-endian DWORD, the second becomes the high half.
    EXPECT_EQ(*static_cast<DWORD*>(value), 0x04B00409u);
    // The case of the path differs from the library's LegalCopyright, and of the hexadecimal key
    // from the other queries here, so this also checks that names match without regard to case.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\LegalCopyRight", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<WCHAR*>(value)), u"(c) Kestrelworks \u00a9");
    EXPECT_EQ(length, 19u) << "characters, the NUL included";
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Comments", &value, &length));
    // A copy cut short is read no further than the cut.
    std::vector<BYTE> part(block.begin(), block.begin() + 100);
    // The call succeeds with a buffer smaller than the block and fills only those 100 bytes; the
    // query for a string beyond them then has to fail.
    ASSERT_TRUE(GetFileVersionInfoW(u"C:\\Drivers\\kwver.dll", 0, 100, part.data()));
    EXPECT_FALSE(VerQueryValueW(part.data(), u"\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Drivers\\kwtest.dll", &handle), 0u) << "a library without a version block";

    // The cases cover five parts where four are allowed, 70000 above the limit of 65535,
    // hexadecimal numbers of three digits, a text without quotes, a blank inside a name, and one
    // name given twice in different case.
    struct Case {
        const char* line;
        const char* refusal;
    } bad[] = {
        {"FileVersion = 1.2.3.4.5", "version: FileVersion is up to four numbers 0-65535 with dots"},
        {"FileVersion = 1.70000", "version: FileVersion is up to four numbers 0-65535 with dots"},
        {"Translation = 409 4b0", "version: Translation is two four-digit hexadecimal numbers"},
        {"CompanyName = Kestrelworks", "version: CompanyName needs a quoted text"},
        {"Company Name = \"x\"", "version: the name \"Company Name\" has a character other than letters and digits"},
        {"FileVersion = 1\nfileversion = 2", "version: \"fileversion\" given twice"},
    };
    for (const Case& c : bad) {
        // The whole message is compared, so a change of wording in the loader has to be made here
        // too.
        EXPECT_EQ(LoadRefusal(std::string("KWRESLIB 1\n[version]\n") + c.line + "\n"), c.refusal) << c.line;
    }
}
