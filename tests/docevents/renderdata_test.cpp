// The job data stream collector and its walker: byte layout, padding, rebuilds and damaged
// streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jobheader/renderdata.h"
#include "dwordat.h"

namespace {

using KwDocTest::Word;

// Builds the stream and copies it out, as Build only lends a pointer to the collector's own bytes.
// The copy can be changed and outlives the collector. It is empty when there is nothing to build.
std::vector<BYTE> Built(Kwpf::CRenderSendData& collector) {
    DWORD size = 0;
    const BYTE* stream = nullptr;
    if (collector.Build(&size, &stream) == 0) return {};
    return std::vector<BYTE>(stream, stream + size);
}

TEST(RenderSendData, OneFiveByteItemBuildsTheFortyFourByteStream) {
    Kwpf::CRenderSendData collector;
    const char data[5] = {'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(collector.AddItem(0x1002, 5, data), 5u);
    const std::vector<BYTE> stream = Built(collector);
    ASSERT_EQ(stream.size(), 44u);
    // Five header words come first, the last being the size of the items: 8 bytes of tag and
    // length, 5 of data and 3 of padding make 16. The item's own length stays 5, without the
    // padding. In total 20 + 16 + 8 for the end marker is 44.
    const DWORD header[] = {0xFFFFFFFE, 12, 0x00010000, 1, 16, 0x1002, 5};
    for (size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(Word(stream.data() + 4 * i), header[i]) << "word " << i;
    EXPECT_EQ(std::memcmp(stream.data() + 28, data, 5), 0);
    EXPECT_EQ(Word(stream.data() + 36), 0xFFFFFFFFu);  // end marker after 3 padding bytes
    EXPECT_EQ(Word(stream.data() + 40), 0u);
}

TEST(RenderSendData, EmptyCollectorAndEmptyItemsBuildNothing) {
    Kwpf::CRenderSendData collector;
    DWORD size = 99;
    const BYTE* stream = nullptr;
    EXPECT_EQ(collector.Build(&size, &stream), 0u);
    EXPECT_EQ(stream, nullptr);
    // Items without length or without data are refused with 0 and leave the collector empty, so
    // the next Build still yields nothing.
    EXPECT_EQ(collector.AddItem(0x2001, 0, "x"), 0u);
    EXPECT_EQ(collector.AddItem(0x2001, 4, nullptr), 0u);
    EXPECT_EQ(collector.Build(&size, &stream), 0u);
    // With one real item inside, the two calls below can fail only because of their null output
    // pointers.
    collector.AddItem(0x2001, 1, "x");
    EXPECT_EQ(collector.Build(nullptr, &stream), 0u);
    EXPECT_EQ(collector.Build(&size, nullptr), 0u);
}

TEST(RenderSendData, ItemsKeepTheirOrderAndASecondBuildReturnsTheSameStream) {
    Kwpf::CRenderSendData collector;
    const BYTE four[4] = {1, 2, 3, 4};
    const BYTE seven[7] = {9, 9, 9, 9, 9, 9, 9};
    collector.AddItem(0x2001, 4, four);
    collector.AddItem(0x2003, 7, seven);
    DWORD size = 0;
    const BYTE* first = nullptr;
    // Header 20, first item 8 + 4, second item 8 + 7 + 1 of padding, end marker 8: 56 bytes.
    ASSERT_EQ(collector.Build(&size, &first), 20u + 12 + 16 + 8);
    const BYTE* again = nullptr;
    DWORD size2 = 0;
    EXPECT_EQ(collector.Build(&size2, &again), size);
    EXPECT_EQ(again, first);
    std::vector<std::pair<DWORD, DWORD>> seen;
    // The walker returns the number of bytes it walked, here the whole stream, and hands out item
    // lengths without padding, so 7 and not 8.
    EXPECT_EQ(Kwpf::WalkJobDataStream(first, size, [&](DWORD tag, DWORD n, const BYTE*) { seen.push_back({tag, n}); }),
              static_cast<long long>(size));
    EXPECT_EQ(seen, (std::vector<std::pair<DWORD, DWORD>>{{0x2001, 4}, {0x2003, 7}}));
    // A new item makes the next build a new stream.
    collector.AddItem(0x7777, 1, four);
    // One byte of data adds 8 + 1 + 3 of padding.
    EXPECT_EQ(collector.Build(&size2, &again), size + 12);
}

TEST(WalkJobDataStream, UnknownTagsAreWalkedToTheEndMarker) {
    Kwpf::CRenderSendData collector;
    collector.AddItem(0x9999, 3, "abc");
    collector.AddItem(0x1002, 2, "hi");
    const std::vector<BYTE> stream = Built(collector);
    int known = 0, all = 0;
    EXPECT_EQ(Kwpf::WalkJobDataStream(stream.data(), stream.size(),
                                      [&](DWORD tag, DWORD, const BYTE*) {
                                          ++all;
                                          if (tag == Kwpf::JDS_JOB_INFO) ++known;
                                      }),
              static_cast<long long>(stream.size()));
    // The callback gets both items, so skipping unknown tags is left to the caller.
    EXPECT_EQ(all, 2);
    EXPECT_EQ(known, 1);
}

TEST(WalkJobDataStream, DamagedStreamsAreRefused) {
    Kwpf::CRenderSendData collector;
    collector.AddItem(0x2001, 6, "abcdef");
    const std::vector<BYTE> good = Built(collector);
    // Each case overwrites one word of a good 44-byte stream, or cuts it short.
    struct Case {
        const char* what;
        size_t at;       // word to change (byte offset)
        DWORD value;
        size_t length;   // bytes handed to the walker (0: all)
    };
    // The first and last rows write back the marker that is already there, so only their length
    // does damage. Cutting at 28 leaves the header and the item's tag and length but none of its
    // data. Offset 24 is that length, and 0x1000 claims 4096 bytes in a stream of 44.
    const Case cases[] = {
        {"too short", 0, 0xFFFFFFFE, 15},
        {"wrong marker", 0, 0x12345678, 0},
        {"header size below 12", 4, 11, 0},
        {"old version", 8, 0xFFFF, 0},
        {"negative count", 12, 0x80000000, 0},
        {"item runs past the end", 24, 0x1000, 0},
        {"no end marker", 0, 0xFFFFFFFE, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> stream = good;
        std::memcpy(stream.data() + c.at, &c.value, 4);
        // The callback may be null when only the verdict is wanted.
        EXPECT_EQ(Kwpf::WalkJobDataStream(stream.data(), c.length ? c.length : stream.size(), nullptr), -1);
    }
    // Only the header and the end marker: an empty, valid stream.
    const BYTE empty[] = {0xFE, 0xFF, 0xFF, 0xFF, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(Kwpf::WalkJobDataStream(empty, sizeof empty, nullptr), 28);
}

}  // namespace
