// The compiled description image: layout, string pool, hashes, loading and its checks, the
// import of binary descriptions and the cache file.
#include <kwplat/control.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "testmachine.h"
#include "parsedump.h"

using Kwpf::CDxdImage;
using Kwpf::CDxdTree;
using Kwpf::CMyHash;
using Kwpf::CParseNode;
using Kwpf::DxdImageHeader;
using Kwpf::DxdNodeEntry;

namespace {

using KwDescTest::DumpList;

// The value is copied in host byte order with memcpy, so an odd or unaligned offset is no problem.
// Nothing checks the range: the caller must keep at + 4 within the string. The other three helpers
// work the same way, those for 16 bits with at + 2.
uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
uint16_t U16(const std::string& bytes, size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}
void SetU32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
void SetU16(std::string& bytes, size_t at, uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); }

// Fixture whose helpers turn description text into an image and an image into raw file bytes.
// Tests patch those bytes at fixed offsets and load them again. Paths are given in the Windows
// form and mapped to host files by MapPath.
class DxdImageTest : public KwTest::MachineTest {
protected:
    static void Put(const std::u16string& path, const std::string& content) {
        KwTest::WriteHostFile(KwPlat::MapPath(path), content);
    }
    static std::string Get(const std::u16string& path) { return KwTest::ReadHostFile(KwPlat::MapPath(path)); }

    // Builds the image of one text description.
    static std::unique_ptr<CDxdImage> Build(const std::string& text) {
        // Each call overwrites the same file, and the tree is gone when the function returns. The
        // returned image therefore has to hold all it needs by itself, since the tests read it
        // afterwards.
        Put(u"C:\\desc\\b.dxd", text);
        CDxdTree tree(u"C:\\desc\\b.dxd");
        auto image = std::make_unique<CDxdImage>();
        image->BuildFromTree(tree);
        return image;
    }
    // The bytes of an image as a binary description (magic "BDXD", hash 0).
    static std::string Bytes(CDxdImage& image) {
        // Writing the empty file first makes sure the folder exists, because WriteCacheFile
        // returns false when it is missing.
        Put(u"C:\\desc\\tmp.dxdc", "");
        // EXPECT and not ASSERT, as the fatal form only compiles in functions that return void.
        EXPECT_TRUE(image.WriteCacheFile(u"C:\\desc\\tmp.dxdc", 0));
        std::string bytes = Get(u"C:\\desc\\tmp.dxdc");
        // WriteCacheFile stores the magic "CDXD" at offset 4. Replacing just that field turns the
        // cache file into a binary description, as the rest of the layout is the same.
        SetU32(bytes, 4, Kwpf::kDxdImageMagic);
        return bytes;
    }
    // Only std::invalid_argument is turned into its message. An exception of another type leaves
    // this function and fails the test, so a comparison with the text also checks the type.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "(no error)";
    }
    // The empty image is not the image of an empty description. It still has a header to read,
    // with source hash 0xFFFFFFFF, magic 0 and a total size of just the 44 header bytes, but its
    // three tables are null pointers. The image of an empty text has two entries and a valid
    // magic.
    static void ExpectEmpty(const CDxdImage& image) {
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetNodeCount(), 0u);
        EXPECT_EQ(image.GetHeader()->sourceHash, 0xFFFFFFFFu);
        EXPECT_EQ(image.GetHeader()->totalSize, 44u);
        EXPECT_EQ(image.GetHeader()->magic, 0u);
        EXPECT_EQ(image.GetNodeTable(), nullptr);
        EXPECT_EQ(image.GetOffsetTable(), nullptr);
        EXPECT_EQ(image.GetPool(), nullptr);
    }
};

TEST(DxdHashTest, GivenValues) {
    EXPECT_EQ(Kwpf::DxdStringHash("*Feature:"), 0x0C58);
    // The string hash fits h = h * 137 + byte in 16 bits, with the byte taken as signed: 0x61 is
    // 97, 97 * 137 = 13289, and 0xE9 counts as -23, which gives 13266 = 0x33D2. Taken as unsigned,
    // the high byte would give another value.
    EXPECT_EQ(Kwpf::DxdStringHash("\x61\xE9"), 0x33D2);
    EXPECT_EQ(Kwpf::DxdStringHash(""), 0);
    CMyHash hash;
    EXPECT_EQ(hash.GetValue(), 0u);
    // Each UTF-16 unit goes in as two bytes, low byte first, so "abc" counts as 61 00 62 00 63 00.
    // The sum runs in 32 bits with the same factor of 137.
    hash.AddString(u"abc");
    EXPECT_EQ(hash.GetValue(), 0x07723796u);

    // Words and dwords are the same as their bytes added from the low end: 0x0201 gives 1, 2 and
    // 0x06050403 gives 3, 4, 5, 6. Hash values would change if the order of bytes within a value
    // did.
    CMyHash words, bytes;
    words.AddWord(0x0201);
    words.AddDword(0x06050403);
    for (uint8_t b = 1; b <= 6; ++b) {
        bytes.AddByte(b);
    }
    EXPECT_EQ(words.GetValue(), bytes.GetValue());
    CMyHash high;
    high.AddByte(0xFF);
    EXPECT_EQ(high.GetValue(), 0xFFu);  // bytes count unsigned here
}

TEST_F(DxdImageTest, EmptyDescription) {
    auto image = Build("");
    const DxdImageHeader* h = image->GetHeader();
    EXPECT_EQ(h->binaryMarker, 0);
    EXPECT_EQ(h->magic, 0x44584442u);
    EXPECT_EQ(h->sourceHash, 0u);
    EXPECT_EQ(h->formatVersion, 1);
    EXPECT_EQ(h->headerSize, 44);
    // Even an empty top list needs two entries: entry 0, which describes the table, and the
    // terminator of the list.
    EXPECT_EQ(h->nodeCount, 2u);
    EXPECT_EQ(h->stringSlots, 1);
    EXPECT_EQ(h->poolSize, 0u);
    // 44 header bytes + 2 entries of 12 + 1 offset slot of 4 + an empty pool = 72. The parts
    // follow each other without gaps, so the three offsets below are running sums of the same
    // sizes.
    EXPECT_EQ(h->totalSize, 72u);
    EXPECT_EQ(h->nodeTableOffset, 44u);
    EXPECT_EQ(h->offsetTableOffset, 68u);
    EXPECT_EQ(h->poolOffset, 72u);
    // Entry 0 and slot 0 carry no entry and no string. They repeat the node count and the slot
    // count, which the loader compares with the header.
    EXPECT_EQ(image->GetNodeTable()[0].firstChild, 2u);
    EXPECT_EQ(image->GetOffsetTable()[0], 1u);

    ASSERT_TRUE(image->WriteCacheFile(u"C:\\desc\\e.dxdc", 0x1234));
    EXPECT_EQ(Get(u"C:\\desc\\e.dxdc").size(), 72u);
    CDxdImage loaded;
    ASSERT_TRUE(loaded.LoadFile(u"C:\\desc\\e.dxdc"));
    EXPECT_EQ(loaded.GetHeader()->magic, 0x44584443u);
    EXPECT_EQ(loaded.GetHeader()->sourceHash, 0x1234u);
    EXPECT_EQ(loaded.GetNodeCount(), 2u);
}

TEST_F(DxdImageTest, OneEntryWithABlockOfTwo) {
    auto image = Build("*A: x\n{\n*B: y\n*C: \n}\n");
    // Entry 0, then *A: and its terminator, then *B:, *C: and their terminator. Slots start at 1
    // for strings, so six strings take seven slots.
    ASSERT_EQ(image->GetNodeCount(), 6u);
    const DxdNodeEntry* n = image->GetNodeTable();
    // Strings in byte order: "" "*A:" "*B:" "*C:" "x" "y".
    ASSERT_EQ(image->GetStringSlots(), 7u);
    const char* expected[] = {"", "", "*A:", "*B:", "*C:", "x", "y"};
    for (uint32_t i = 1; i < 7; ++i) {
        EXPECT_STREQ(image->GetString(i), expected[i]) << i;
    }
    EXPECT_EQ(image->GetOffsetTable()[1], 0u);  // the empty string is one NUL at the start
    EXPECT_EQ(image->GetOffsetTable()[2], 1u);
    EXPECT_EQ(image->GetHeader()->poolSize, 1u + 4 + 4 + 4 + 2 + 2);
    // The length is given because the literal holds NULs; without it the string would end before
    // the first character.
    EXPECT_EQ(std::string(image->GetPool(), image->GetHeader()->poolSize),
              std::string("\0*A:\0*B:\0*C:\0x\0y\0", 17));

    struct Row { uint16_t k, v; uint32_t child; };
    // Columns are keyword slot, value slot and first child. Entry 0 holds the node count 6, and
    // *A: points to the list at 3. *C: has no value and so uses slot 1, the empty string, while
    // the terminators at 2 and 5 use slot 0.
    const Row rows[] = {{0, 0, 6}, {2, 5, 3}, {0, 0, 0}, {3, 6, 0}, {4, 1, 0}, {0, 0, 0}};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(n[i].keywordSlot, rows[i].k) << i;
        EXPECT_EQ(n[i].valueSlot, rows[i].v) << i;
        EXPECT_EQ(n[i].firstChild, rows[i].child) << i;
        // Entry 0 and the terminators have no keyword, and both of their hashes stay 0.
        EXPECT_EQ(n[i].keywordHash, rows[i].k ? Kwpf::DxdStringHash(image->GetString(rows[i].k)) : 0) << i;
        EXPECT_EQ(n[i].valueHash, rows[i].k ? Kwpf::DxdStringHash(image->GetString(rows[i].v)) : 0) << i;
    }
}

TEST_F(DxdImageTest, BreadthFirstOrderAndSharedStrings) {
    // Lists: top (A, B), A's block (C with a block), B's block (empty), C's block (D).
    auto image = Build("*A: a\n{\n*C: c\n{\n*D: *A:\n}\n}\n*B: b\n{\n}\n");
    // The lists come out level by level: entries 1 to 3 are the top list, 4 and 5 the block of
    // *A:, 6 the empty block of *B:, 7 and 8 the block of *C:. An empty block still gets a
    // terminator, which tells it apart from no block, where the first child is 0.
    const DxdNodeEntry* n = image->GetNodeTable();
    ASSERT_EQ(image->GetNodeCount(), 9u);
    EXPECT_EQ(n[1].firstChild, 4u);  // A -> list at 4
    EXPECT_EQ(n[2].firstChild, 6u);  // B -> empty list at 6 (terminator only)
    EXPECT_EQ(n[3].keywordSlot, 0);
    EXPECT_EQ(n[4].firstChild, 7u);  // C -> list at 7
    EXPECT_EQ(n[6].keywordSlot, 0);
    EXPECT_STREQ(image->GetString(n[7].keywordSlot), "*D:");
    EXPECT_EQ(n[7].valueSlot, n[1].keywordSlot);  // "*A:" as value and keyword share a slot
    EXPECT_EQ(n[8].keywordSlot, 0);
    EXPECT_EQ(n[0].firstChild, 9u);
}

TEST_F(DxdImageTest, StringsSortByUnsignedBytes) {
    auto image = Build("*K: \xC3\xA9\n*L: z\n*M: za\n");
    std::vector<std::string> order;
    for (uint32_t i = 1; i < image->GetStringSlots(); ++i) {
        order.push_back(image->GetString(i));
    }
    // The two-byte character comes last because 0xC3 counts as 195; as a signed char it would be
    // negative and come first. "z" stands before "za", which it begins. No entry has an empty
    // value here, so the pool has no empty string.
    EXPECT_EQ(order, (std::vector<std::string>{"*K:", "*L:", "*M:", "z", "za", "\xC3\xA9"}));
}

// A description of many strings (as real ones have): first bytes of every kind, high bytes,
// long shared beginnings, strings that differ only after their 16th byte, and strings that
// begin others. Every one is in the pool once, in ascending order of unsigned bytes.
TEST_F(DxdImageTest, ManyStringsSortByUnsignedBytes) {
    std::string text;
    std::vector<std::string> values;
    const std::string prefixes[] = {"a", "Z", "0", "~", "\xC3\xA9", "\x80", "\xFF", "*Option", "LongCommonBeginning_"};
    for (int i = 0; i < 600; ++i) {
        const std::string& prefix = prefixes[i % std::size(prefixes)];
        // 7919 has no common factor with 1000, so the numbers for i below 600 all differ, yet come
        // in scattered order and do not arrive already sorted.
        std::string value = prefix + std::to_string(i * 7919 % 1000);
        if (i % 5 == 0) {
            value = prefix + std::string(20, 'q') + std::to_string(i);  // equal for 16 bytes and more
        }
        if (i % 11 == 0) {
            // For i = 11 the prefix is "0" and the number 109, so "0109" is cut to 1 + 4 / 2 = 3
            // bytes, "010".
            value = value.substr(0, 1 + value.size() / 2);  // begins another value, or is one
        }
        values.push_back(value);
        text += "*K" + std::to_string(i) + ": " + value + "\n";
    }
    auto image = Build(text);
    std::vector<std::string> pool;
    for (uint32_t i = 1; i < image->GetStringSlots(); ++i) {
        pool.push_back(image->GetString(i));
    }
    for (size_t i = 1; i < pool.size(); ++i) {
        // The strict comparison also fails on duplicates, so this one check covers both the order
        // and the single copy of each string.
        EXPECT_LT(pool[i - 1], pool[i]) << i;  // std::string compares bytes as unsigned
    }
    for (const std::string& value : values) {
        EXPECT_TRUE(std::binary_search(pool.begin(), pool.end(), value)) << value;
    }
    EXPECT_TRUE(std::binary_search(pool.begin(), pool.end(), "*K599:"));
}

TEST_F(DxdImageTest, RoundTripThroughABinaryDescription) {
    const char* files[] = {"kwmf4500.dxd", "kwmf4500_ui.inc", "kwmf4500.dxdt"};
    for (const char* f : files) {
        // The name is widened char by char, which is right for plain ASCII names only.
        Put(u"C:\\drv\\" + std::u16string(f, f + std::strlen(f)),
            KwTest::ReadHostFile(KwTest::ModelPath(std::string("KW-MF4500/") + f)));
    }
    CDxdTree text(u"C:\\drv\\kwmf4500.dxd");
    text.AddDescriptionFile(u"C:\\drv\\kwmf4500.dxdt");
    CDxdImage first;
    first.BuildFromTree(text);
    const std::string bytes = Bytes(first);
    Put(u"C:\\drv\\kwmf4500.dxdb", bytes);

    CDxdTree binary(u"C:\\drv\\kwmf4500.dxdb");
    // The list of entries starts at the node after the root, hence GetNext on both sides.
    EXPECT_EQ(DumpList(binary.GetRoot()->GetNext()), DumpList(text.GetRoot()->GetNext()));
    CDxdImage second;
    second.BuildFromTree(binary);
    // Building again from the imported tree must give the same bytes. This holds only if the
    // import keeps the order of entries and the build depends on nothing but the tree.
    EXPECT_EQ(Bytes(second), bytes);

    // A binary description merges like text: a later text file overrides it.
    Put(u"C:\\drv\\over.dxdt", "*Feature: Staple\n{\n*DefaultOption: TopLeft\n}\n");
    binary.AddDescriptionFile(u"C:\\drv\\over.dxdt");
    // The overriding file names no options, so finding *Option: DualLeft right after the new
    // default shows that the old block was merged into and not replaced.
    EXPECT_NE(DumpList(binary.GetRoot()->GetNext()).find("*DefaultOption:=TopLeft|*Option:=DualLeft"), std::string::npos);
}

TEST_F(DxdImageTest, ImportFromABlockIndex) {
    auto image = Build("*A: a\n{\n*B: b\n*C: c\n{\n}\n}\n");
    Put(u"C:\\desc\\host.dxd", "*X: x\n");
    CDxdTree tree(u"C:\\desc\\host.dxd");
    // The first child of *A: is entry 3, so only its block is imported and *A: itself is left out.
    // The entries go behind *X: in the top list, and the tree must be back at depth 0 afterwards.
    // The braces after *C: show that an empty block survives the import.
    tree.ImportImage(*image, image->GetNodeTable()[1].firstChild);
    EXPECT_EQ(DumpList(tree.GetRoot()->GetNext()), "*X:=x|*B:=b|*C:=c{}");
    EXPECT_EQ(tree.GetDepth(), 0u);
}

TEST_F(DxdImageTest, IsBinaryFile) {
    Put(u"C:\\desc\\host.dxd", "");
    CDxdTree tree(u"C:\\desc\\host.dxd");
    Put(u"C:\\desc\\text.dxd", std::string(100, 'a'));
    // A file must be longer than the 44-byte header to count as binary, so 44 zero bytes are
    // refused and 45 are accepted.
    Put(u"C:\\desc\\b44.dxdb", std::string(44, '\0'));
    Put(u"C:\\desc\\b45.dxdb", std::string(45, '\0'));
    // A zero first byte alone is not enough. The all-zero file above passes, so the magic is not
    // looked at here; that is left to the load.
    Put(u"C:\\desc\\half.dxdb", std::string("\0a", 2) + std::string(60, '\0'));
    EXPECT_FALSE(tree.IsBinaryFile(u"C:\\desc\\text.dxd"));
    EXPECT_FALSE(tree.IsBinaryFile(u"C:\\desc\\b44.dxdb"));
    EXPECT_TRUE(tree.IsBinaryFile(u"C:\\desc\\b45.dxdb"));
    EXPECT_FALSE(tree.IsBinaryFile(u"C:\\desc\\half.dxdb"));
    EXPECT_FALSE(tree.IsBinaryFile(u"C:\\desc\\missing.dxdb"));
    EXPECT_FALSE(tree.IsBinaryFile(u"C:\\desc"));
}

// Each corruption of a valid cache file makes LoadFile give the empty image.
TEST_F(DxdImageTest, CorruptedImagesGiveTheEmptyImage) {
    auto image = Build("*A: a\n{\n*B: b\n}\n*C: c\n{\n*D: d\n}\n");
    ASSERT_TRUE(image->WriteCacheFile(u"C:\\desc\\good.dxdc", 0xABCD));
    const std::string good = Get(u"C:\\desc\\good.dxdc");
    // Layout: 44 header, 8 entries (0 | A C T | B T | D T), 9 slots, pool.
    ASSERT_EQ(U32(good, 20), 8u);
    // The offset table starts at 44 + 8 * 12 = 140 and the pool at 140 + 9 * 4 = 176. With 24
    // bytes of strings the file has 200 bytes.
    const size_t node = 44, offsets = 44 + 8 * 12;
    // Within an entry the keyword slot is at 0, the value slot at 2 and the first child at 8.
    auto entry = [&](uint32_t i, size_t field) { return node + i * 12 + field; };

    struct Case {
        const char* name;
        std::function<void(std::string&)> corrupt;
    };
    // Several cases use the first value that is out of range: keyword slot 9 of 9 slots, first
    // child 8 of 8 entries, string offset 24 in a pool of 24 bytes. The value slot case edits
    // entry 3, the terminator of the top list, so value slots are checked there too. The
    // first-child cases break the rule that a list is entered at its start and by one entry only.
    const std::vector<Case> cases = {
        {"size field one byte larger", [](std::string& b) { SetU32(b, 16, U32(b, 16) + 1); }},
        {"file one byte shorter", [](std::string& b) { b.pop_back(); }},
        {"file one byte longer", [](std::string& b) { b.push_back('\0'); }},
        {"only a header", [](std::string& b) { b.resize(44); }},
        {"node table offset", [](std::string& b) { SetU32(b, 32, 48); }},
        {"offset table offset", [](std::string& b) { SetU32(b, 36, U32(b, 36) + 4); }},
        {"pool offset", [](std::string& b) { SetU32(b, 40, U32(b, 40) - 4); }},
        {"node count 0", [](std::string& b) { SetU32(b, 20, 0); }},
        {"string slots 0", [](std::string& b) { SetU16(b, 24, 0); }},
        {"header size below 44",
         [](std::string& b) {
             // The node table offset moves along with the header size, so those two fields still
             // agree.
             SetU16(b, 14, 40);
             SetU32(b, 32, 40);
         }},
        {"node count and entry 0 differ", [&](std::string& b) { SetU32(b, entry(0, 8), 7); }},
        {"slot count and offset table differ", [&](std::string& b) { SetU32(b, offsets, 5); }},
        {"node count wraps the 32-bit offsets",
         [&](std::string& b) {
             // 12 x 2^30 is a multiple of 2^32: in 32 bits every offset would still match.
             SetU32(b, 20, U32(b, 20) + 0x40000000u);
             // Entry 0 has to follow the new count, or the comparison of the two would already
             // refuse the file.
             SetU32(b, entry(0, 8), U32(b, 20));
         }},
        {"keyword slot out of range", [&](std::string& b) { SetU16(b, entry(1, 0), 9); }},
        {"value slot out of range", [&](std::string& b) { SetU16(b, entry(3, 2), 0xFFFF); }},
        {"string offset outside the pool", [&](std::string& b) { SetU32(b, offsets + 4 * 2, U32(b, 28)); }},
        {"pool without final NUL", [](std::string& b) { b.back() = 'x'; }},
        {"first child beyond the table", [&](std::string& b) { SetU32(b, entry(1, 8), 8); }},
        {"first child back to the top list", [&](std::string& b) { SetU32(b, entry(4, 8), 1); }},
        {"first child to its own list", [&](std::string& b) { SetU32(b, entry(4, 8), 4); }},
        {"two entries share one block", [&](std::string& b) { SetU32(b, entry(2, 8), 4); }},
        {"first child to the entry itself", [&](std::string& b) { SetU32(b, entry(2, 8), 2); }},
        {"first child to another list's terminator", [&](std::string& b) { SetU32(b, entry(2, 8), 5); }},
        {"list without terminator",
         [&](std::string& b) {
             SetU16(b, entry(7, 0), 1);  // the last list's terminator becomes an entry
         }},
        {"top list overruns into a block", [&](std::string& b) { SetU16(b, entry(3, 0), 1); }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.corrupt(bytes);
        Put(u"C:\\desc\\bad.dxdc", bytes);
        // A new object for each case, so nothing from an earlier load can show through.
        CDxdImage loaded;
        EXPECT_FALSE(loaded.LoadFile(u"C:\\desc\\bad.dxdc")) << c.name;
        ExpectEmpty(loaded);
    }
    CDxdImage missing;
    EXPECT_FALSE(missing.LoadFile(u"C:\\desc\\none.dxdc"));
    ExpectEmpty(missing);

    CDxdImage loaded;
    ASSERT_TRUE(loaded.LoadFile(u"C:\\desc\\good.dxdc"));
    EXPECT_EQ(loaded.GetHeader()->sourceHash, 0xABCDu);
    EXPECT_EQ(loaded.GetNodeCount(), 8u);
    EXPECT_STREQ(loaded.GetString(loaded.GetNodeTable()[1].keywordSlot), "*A:");
    // Slot 0 and slots past the table give an empty string, not a null pointer, so callers can use
    // the result unchecked.
    EXPECT_STREQ(loaded.GetString(0), "");
    EXPECT_STREQ(loaded.GetString(1000), "");
    // A failed load replaces what the object held before.
    EXPECT_FALSE(loaded.LoadFile(u"C:\\desc\\none.dxdc"));
    ExpectEmpty(loaded);
}

// Building always lays the lists out breadth-first, but any arrangement that is still a tree
// loads, and its entries read the same.
TEST_F(DxdImageTest, OtherTreeLayoutsLoad) {
    auto image = Build("*A: a\n{\n*B: b\n}\n*C: c\n{\n*D: d\n}\n");
    const std::string good = Bytes(*image);
    // Layout: 44 header, 8 entries (0 | A C T | B T | D T).
    ASSERT_EQ(U32(good, 20), 8u);
    auto entry = [](uint32_t i, size_t field) { return 44 + i * 12 + field; };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
    };
    // In the second case the terminator of the top list names entry 4, which is already the block
    // of *A:. The file still loads, so the first child of a terminator does not count as a
    // reference.
    const std::vector<Case> cases = {
        {"blocks stored in the other order",
         [&](std::string& b) {
             // Both blocks, two entries of 12 bytes each, are copied out before either is written
             // back, since the first replace overwrites one of them. The first children of *A: and
             // *C: are then exchanged to match.
             std::string block1 = b.substr(entry(4, 0), 24), block2 = b.substr(entry(6, 0), 24);
             b.replace(entry(4, 0), 24, block2);
             b.replace(entry(6, 0), 24, block1);
             SetU32(b, entry(1, 8), 6);
             SetU32(b, entry(2, 8), 4);
         }},
        {"terminator with a first-child index", [&](std::string& b) { SetU32(b, entry(3, 8), 4); }},
        {"a list that nothing reaches",
         [&](std::string& b) {
             SetU32(b, entry(2, 8), 0);  // C loses its block; D's list stays in the table
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.change(bytes);
        Put(u"C:\\desc\\other.dxdb", bytes);
        CDxdImage loaded;
        ASSERT_TRUE(loaded.LoadFile(u"C:\\desc\\other.dxdb")) << c.name;
        CDxdTree tree(u"C:\\desc\\other.dxdb");
        const std::string dump = DumpList(tree.GetRoot()->GetNext());
        // The first letter of the case name picks the expected dump: only "a list that nothing
        // reaches" starts with an 'a'. A new or renamed case must keep to that.
        EXPECT_EQ(dump, std::string(c.name)[0] == 'a' ? "*A:=a{*B:=b}|*C:=c" : "*A:=a{*B:=b}|*C:=c{*D:=d}") << c.name;
    }
}

// Large tables are read and checked block by block; an entry that straddles a block boundary
// and a fault in a late block are found all the same.
TEST_F(DxdImageTest, LargeImagesAreCheckedThroughout) {
    std::string text;
    for (int f = 0; f < 10000; ++f) {
        // Each feature adds one entry to the top list and two blocks of one entry plus terminator.
        // With entry 0 and the top terminator that makes 2 + 10000 * 5 = 50002 entries.
        text += "*Feature: F" + std::to_string(f) + "\n{\n*Option: A\n{\n*Name: " + std::to_string(f) + "\n}\n}\n";
    }
    auto image = Build(text);
    const std::string good = Bytes(*image);
    const uint32_t count = U32(good, 20);
    // The table must span more than two load blocks, or the test would no longer reach the later
    // ones. Raise the number of features if kLoadBlock grows.
    ASSERT_GT(count * 12u, 2 * CDxdImage::kLoadBlock);
    Put(u"C:\\desc\\large.dxdb", good);
    CDxdImage loaded;
    ASSERT_TRUE(loaded.LoadFile(u"C:\\desc\\large.dxdb"));
    EXPECT_EQ(loaded.GetNodeCount(), count);
    // Entries all through the table, one at a time: a slot out of range fails the load.
    for (uint32_t i = 1; i < count; i += 997) {
        std::string bad = good;
        // Offset 2 is the value slot, and 0xFFFF is far above the roughly 20000 slots in use.
        SetU16(bad, 44 + i * 12 + 2, 0xFFFF);
        Put(u"C:\\desc\\large.dxdb", bad);
        EXPECT_FALSE(loaded.LoadFile(u"C:\\desc\\large.dxdb")) << i;
    }
    // The last entry with a block made to share the first block.
    const uint32_t firstBlock = U32(good, 44 + 1 * 12 + 8);
    // The search runs from the end and skips terminators and entries without a block. It stops at
    // the *Option: of the last feature, entry 30000, whose first child then names the block of the
    // first feature at 10002. The loader must remember blocks already taken across the whole table
    // to notice this.
    for (uint32_t i = count - 1; i > 0; --i) {
        if (U32(good, 44 + i * 12 + 8) != 0 && U16(good, 44 + i * 12) != 0) {
            std::string bad = good;
            SetU32(bad, 44 + i * 12 + 8, firstBlock);
            Put(u"C:\\desc\\large.dxdb", bad);
            EXPECT_FALSE(loaded.LoadFile(u"C:\\desc\\large.dxdb")) << i;
            break;
        }
    }
}

TEST_F(DxdImageTest, BadBinaryDescriptionIsReported) {
    auto image = Build("*A: a\n");
    std::string bytes = Bytes(*image);
    SetU32(bytes, 16, U32(bytes, 16) + 1);
    Put(u"C:\\desc\\bad.dxdb", bytes);
    EXPECT_EQ(ErrorOf([] { CDxdTree t(u"C:\\desc\\bad.dxdb"); }), "C:\\desc\\bad.dxdb is not a valid binary description");
    // 64 zero bytes are long enough to be taken for binary, so the file must end in an error and
    // not be parsed as text.
    Put(u"C:\\desc\\zero.dxdb", std::string(64, '\0'));
    EXPECT_EQ(ErrorOf([] { CDxdTree t(u"C:\\desc\\zero.dxdb"); }),
              "C:\\desc\\zero.dxdb is not a valid binary description");
}

TEST_F(DxdImageTest, CacheFileIsTheFourParts) {
    auto image = Build("*A: a\n{\n*B: b\n}\n");
    Put(u"C:\\cache\\keep", "");  // make the folder
    ASSERT_TRUE(image->WriteCacheFile(u"C:\\cache\\x.dxdc", 0xCAFEF00D));
    const std::string bytes = Get(u"C:\\cache\\x.dxdc");
    const DxdImageHeader* h = image->GetHeader();
    ASSERT_EQ(bytes.size(), h->totalSize);
    // The image in memory carries "BDXD"; the cache magic and the hash passed in go into the file.
    EXPECT_EQ(bytes.substr(4, 4), "CDXD");
    EXPECT_EQ(U32(bytes, 8), 0xCAFEF00Du);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, image->GetNodeTable(), h->nodeCount * 12), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + h->offsetTableOffset, image->GetOffsetTable(), h->stringSlots * 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + h->poolOffset, image->GetPool(), h->poolSize), 0);
    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(image->WriteCacheFile(u"C:\\no\\such\\folder\\x.dxdc", 1));
}

// Builds a description with the given number of distinct strings (keywords *Feature: and
// *Option:, features of at most 250 options each, so no list grows long).
std::string DescriptionWithStrings(uint32_t strings) {
    uint32_t options = 0;
    // The total is 2 keywords, one name per started group of 250 options, and the options. For
    // 65534 strings that is 2 + 262 + 65270.
    while (2 + (options + 249) / 250 + options < strings) {
        ++options;
    }
    const uint32_t features = (options + 249) / 250;
    // Not every total can be reached, because starting a new feature adds two strings at once: 250
    // options give 253 strings and 251 give 255. The check catches such a request.
    EXPECT_EQ(2 + features + options, strings);
    std::string text;
    for (uint32_t o = 0; o < options; ++o) {
        if (o % 250 == 0) {
            if (o) {
                text += "}\n";
            }
            // The prefixes F and O keep feature and option names apart; equal names would share a
            // slot and lower the count.
            text += "*Feature: F" + std::to_string(o / 250) + "\n{\n";
        }
        text += "*Option: O" + std::to_string(o) + "\n";
    }
    if (options) {
        text += "}\n";
    }
    return text;
}

TEST_F(DxdImageTest, TooManyStrings) {
    auto fits = Build(DescriptionWithStrings(65534));
    // Slot 0 holds no string, so 65534 strings need 65535 slots, the largest count the 16-bit
    // header field can hold. One string more has to be refused while building.
    EXPECT_EQ(fits->GetStringSlots(), 65535u);
    EXPECT_EQ(ErrorOf([&] { Build(DescriptionWithStrings(65535)); }), "too many strings");
}

TEST_F(DxdImageTest, DeepImageLoadsAndImportsWithoutRecursion) {
    const int depth = 50000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        // Only two distinct strings are used, so the depth can grow without nearing the string
        // limit.
        text += "*A: x\n{\n";
    }
    for (int i = 0; i < depth; ++i) {
        text += "}\n";
    }
    auto image = Build(text);
    Put(u"C:\\desc\\deep.dxdb", Bytes(*image));
    CDxdTree tree(u"C:\\desc\\deep.dxdb");
    unsigned deepest = 0;
    tree.Walk([&](const CParseNode&, unsigned d) { deepest = std::max(deepest, d); });
    // The top list is depth 0, so the innermost of 50000 entries is at 49999. Its own block is
    // empty and adds no level to the walk.
    EXPECT_EQ(deepest, static_cast<unsigned>(depth - 1));
    EXPECT_EQ(tree.GetDepth(), 0u);
}

}  // namespace
