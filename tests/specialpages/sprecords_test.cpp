/*
 * Tests the byte block in which special pages are stored, in both directions. The fixture
 * describes options as names with numbers, and SPValueMaps turns them into lookups that writing
 * uses from name to number and reading from number to name. A block has a fixed size: a 4-byte
 * header with the record count, then records that begin with kind and length, then a 0 as end
 * marker. SPRecordTable reads the raw records, and ParseSpecialPages makes elements of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fakedatamgr.h"
#include "specialpages/sprecords.h"

namespace {

using namespace Kwpf;
using KwSpTest::FakeDataMgr;

class SPRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm.options["CoverOptions"] = {{"FrontOnly", "1"}, {"Both", "3"}};
        // 300 and 256 do not fit in one byte, so they show that paper sizes are stored in two.
        dm.options["SPPaperSize"] = {{"A4", "9"}, {"Tabloid", "300"}, {"SpecifySize", "256"}};
        dm.options["SPPaperSize2nd"] = {{"A4", "9"}, {"Letter2", "1"}};
        // " +7" and "-2x" are numbers; "abc" has no digits and reads as 0; 264 is cut to 8.
        dm.options["SPPaperColor"] = {{"White", " +7"}, {"Red", "264"}, {"Weird", "abc"}, {"Blue", "-2x"}};
        dm.options["SPPaperColor2nd"] = {{"Green", "8"}};
        dm.options["SPPaperType"] = {{"Plain", "1"}, {"Tab1", "20"}, {"NoNumber", ""}};
        dm.options["CoverPrintingOptions"] = {{"PrintOff", "0"}, {"PrintOnFront", "1"}};
        dm.options["BackCoverPrintingOptions"] = {{"PrintOnBack", "2"}};
        dm.options["InsertOptions"] = {{"Before", "1"}, {"After", "2"}};
        dm.options["ExceptionDuplex"] = {{"None", "0"}, {"TwoSided", "2"}};
        dm.options["SPTray8Inserter"] = {{"Off", "0"}, {"On", "1"}};
        dm.options["Units"] = {{"Millimeter", "1"}, {"Inches", "2"}, {"Point", "3"}};
        // Fill reads the options set above, so it has to come last.
        maps.Fill(&dm);
    }

    std::unique_ptr<CSPElement> Cover(SPKind kind) {
        // The printing option depends on the side, because PrintOnFront and PrintOnBack belong to
        // different features. The cover is created as selected so that RoundTrip can show that the
        // selection is not stored.
        return std::make_unique<CSP_CoverElement>("Both", "A4", "White", "Plain",
                                                  kind == SP_KIND_FRONT_COVER ? "PrintOnFront" : "PrintOnBack",
                                                  "On", "Millimeter", 2970, 2100, kind, SP_SELECT_SELECTED);
    }
    std::unique_ptr<CSPElement> Insert(int quantity, int page) {
        return std::make_unique<CSP_InsertElement>("After", "Tabloid", "White", "Tab1", "Off", "Inches", quantity,
                                                   page, 0, 0, SP_SELECT_NONE);
    }
    std::unique_ptr<CSPElement> Exception(int first, int last) {
        return std::make_unique<CSP_ExceptionElement>("SpecifySize", "Green", "Plain", "Point", 1000, 500,
                                                      "TwoSided", first, last, SP_SELECT_NONE);
    }

    // Writes the list and checks in passing that the block has its full size however few records
    // it holds.
    std::vector<BYTE> Write(const SPElementList& list) {
        std::vector<BYTE> block;
        EXPECT_TRUE(SerializeSpecialPages(list, maps, block));
        EXPECT_EQ(block.size(), kSpecialPagesBlockSize);
        return block;
    }

    FakeDataMgr dm;
    SPValueMaps maps;
};

TEST_F(SPRecordsTest, ValueMapsFromTheDescription) {
    EXPECT_EQ(maps.paperSize.at(300), "Tabloid");
    EXPECT_EQ(maps.paperSize.at(1), "Letter2");  // the second feature fills the same map
    EXPECT_EQ(maps.paperColor.at(7), "White");
    EXPECT_EQ(maps.paperColor.at(8), "Green");  // 264 cut to 8, then overwritten by the 2nd feature
    EXPECT_EQ(maps.paperColor.at(0), "Weird");
    // -2 kept in one byte is 254.
    EXPECT_EQ(maps.paperColor.at(static_cast<BYTE>(-2)), "Blue");
    // An option without a number counts as 0, and a number without an option gives an empty name;
    // neither lookup fails.
    EXPECT_EQ(SPNumberOf(maps.paperType, std::string("NoNumber")), 0);
    EXPECT_EQ(SPNameOf(maps.paperType, static_cast<BYTE>(99)), "");
}

TEST_F(SPRecordsTest, EmptyListBlock) {
    std::vector<BYTE> block = Write({});
    EXPECT_EQ(std::vector<BYTE>(block.begin(), block.begin() + 5), std::vector<BYTE>(5, 0));
    SPRecordTable table;
    EXPECT_EQ(table.Parse(block.data(), block.size()), 0u);
    // The end record is kept in the table but left out of the returned count.
    ASSERT_EQ(table.records.size(), 1u);  // the end record
    SPElementList elements;
    EXPECT_TRUE(ParseSpecialPages(block.data(), block.size(), maps, elements));
    EXPECT_TRUE(elements.empty());
    EXPECT_TRUE(ParseSpecialPages(block.data(), 4, maps, elements));  // 4 bytes or less: empty list
}

TEST_F(SPRecordsTest, RecordLayouts) {
    SPElementList one;
    one.push_back(Cover(SP_KIND_FRONT_COVER));
    std::vector<BYTE> block = Write(one);
    // Kind 1, length 14, then Both as 3. Two-byte values have the low byte first: A4 is 9, 0.
    // White is 7; paper type, printing option, tray and unit are 1 each. 0x0B9A is 2970 and 0x0834
    // is 2100.
    const std::vector<BYTE> cover = {1, 14, 3, 9, 0, 7, 1, 1, 1, 1, 0x9A, 0x0B, 0x34, 0x08};
    EXPECT_EQ(std::vector<BYTE>(block.begin(), block.begin() + 4), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 4, block.begin() + 18), cover);
    EXPECT_EQ(block[18], 0);

    SPElementList four;
    four.push_back(Cover(SP_KIND_FRONT_COVER));
    four.push_back(Insert(3, 12));
    four.push_back(Insert(1, 2));
    four.push_back(Cover(SP_KIND_BACK_COVER));
    block = Write(four);
    // Covers take 14 bytes and inserts 17, so the records start at 4, 18, 35 and 52, and the end
    // marker is at 66.
    EXPECT_EQ(block[0], 4);
    EXPECT_EQ(block[4], 1);
    EXPECT_EQ(block[18], 3);
    EXPECT_EQ(block[35], 3);
    EXPECT_EQ(block[52], 2);
    EXPECT_EQ(block[52 + 7], 2);  // the back cover's printing option from the back feature
    EXPECT_EQ(block[66], 0);      // end marker
    // Tabloid, 300, is 0x012C and so 0x2C, 0x01. Tab1 is 20, Off 0 and Inches 2; then come
    // quantity 3, page 12 and two sizes of 0.
    const std::vector<BYTE> insert = {3, 17, 2, 0x2C, 0x01, 7, 20, 0, 2, 3, 0, 12, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 18, block.begin() + 35), insert);

    SPElementList exception;
    exception.push_back(Exception(5, 9));
    block = Write(exception);
    // SpecifySize, 256, is 0, 1. Pages 5 and 9 come before the sizes 1000 (0x03E8) and 500
    // (0x01F4). An exception record has no byte for a tray.
    const std::vector<BYTE> record = {4, 16, 0, 1, 8, 1, 2, 3, 5, 0, 9, 0, 0xE8, 0x03, 0xF4, 0x01};
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 4, block.begin() + 20), record);
}

TEST_F(SPRecordsTest, RoundTrip) {
    SPElementList list;
    list.push_back(Cover(SP_KIND_FRONT_COVER));
    list.push_back(Insert(3, 12));
    list.push_back(Exception(5, 9));
    list.push_back(Cover(SP_KIND_BACK_COVER));
    std::vector<BYTE> block = Write(list);
    SPRecordTable table;
    EXPECT_EQ(table.Parse(block.data(), block.size()), 4u);
    // As the record stores no tray, reading fills in this fixed value.
    EXPECT_EQ(table.records[2].tray, kSPExceptionTray);
    SPElementList back;
    ASSERT_TRUE(ParseSpecialPages(block.data(), block.size(), maps, back));
    ASSERT_EQ(back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // The covers went in selected and come back unselected, so Differs must not look at the
        // selection.
        EXPECT_FALSE(list[i]->Differs(back[i].get())) << i;
        EXPECT_EQ(back[i]->GetSelectState(), SP_SELECT_NONE);
    }
    EXPECT_EQ(back[1]->GetPaperSize(), "Tabloid");  // number 300 survives both ways
}

TEST_F(SPRecordsTest, UnknownNamesAndNumbers) {
    SPElementList list;
    list.push_back(std::make_unique<CSP_InsertElement>("After", "NotInDescription", "White", "NoNumber", "Off",
                                                       "Millimeter", 1, 1, 0, 0, 0));
    std::vector<BYTE> block = Write(list);
    // The record starts at byte 4; its paper size begins at offset 3, and its paper type is at
    // offset 6.
    EXPECT_EQ(block[4 + 3], 0);  // a name without a number is written as 0
    EXPECT_EQ(block[4 + 6], 0);
    block[4 + 5] = 99;  // a colour number the description does not know
    SPElementList back;
    // An unknown number is not damage: the record is still read, and just the name stays empty.
    ASSERT_TRUE(ParseSpecialPages(block.data(), block.size(), maps, back));
    EXPECT_EQ(back[0]->GetPaperColor(), "");
}

TEST_F(SPRecordsTest, DamagedBlocks) {
    SPElementList list;
    list.push_back(Insert(3, 12));
    list.push_back(Exception(1, 2));
    const std::vector<BYTE> good = Write(list);
    // Takes the block by value, so a case cannot change another's bytes. When nothing is counted,
    // at most an end record may remain, never some of the records before the damage.
    auto parse = [](std::vector<BYTE> block, size_t size) {
        SPRecordTable table;
        DWORD count = table.Parse(block.data(), size);
        if (count == 0) {
            EXPECT_LE(table.records.size(), 1u);
        }
        return count;
    };
    EXPECT_EQ(parse(good, good.size()), 2u);
    // Header, insert, exception and end marker make 4 + 17 + 16 + 1 = 38 bytes. The rest of the
    // block is not needed, but without the marker, at 37 bytes, nothing is accepted.
    EXPECT_EQ(parse(good, 4 + 17 + 16 + 1), 2u);  // just the content
    EXPECT_EQ(parse(good, 4 + 10), 0u);           // cut inside a record
    EXPECT_EQ(parse(good, 4 + 17 + 16), 0u);      // no end marker
    std::vector<BYTE> bad = good;
    bad[4] = 7;  // unknown kind
    EXPECT_EQ(parse(bad, bad.size()), 0u);
    // Starting again from the good block keeps each case to a single fault.
    bad = good;
    bad[5] = 0;  // a zero length would never move on
    EXPECT_EQ(parse(bad, bad.size()), 0u);
    bad = good;
    bad[0] = 3;  // the header claims more records than the block holds
    EXPECT_EQ(parse(bad, bad.size()), 0u);
    EXPECT_EQ(parse(good, 2), 0u);

    // A longer length skips the extra bytes.
    std::vector<BYTE> longer(good.begin(), good.begin() + 4 + 17);
    longer[5] = 20;
    longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
    longer.insert(longer.end(), good.begin() + 21, good.end());
    SPRecordTable table;
    EXPECT_EQ(table.Parse(longer.data(), longer.size()), 2u);
    EXPECT_EQ(table.records[1].kind, SP_KIND_EXCEPTION);
    EXPECT_EQ(table.records[0].quantity, 3);
    EXPECT_EQ(table.records[0].page, 12);
}

TEST_F(SPRecordsTest, ListTooLongForTheBlockIsRefused) {
    SPElementList list;
    // 600 inserts of 17 bytes would need 10200 bytes for the records alone.
    for (int i = 0; i < 600; ++i) list.push_back(Insert(1, i));
    std::vector<BYTE> block;
    EXPECT_FALSE(SerializeSpecialPages(list, maps, block));
    // Even after a refusal the block has its full size and a record count of 0, so the return
    // value is what tells this from a list that really was empty.
    EXPECT_EQ(block.size(), kSpecialPagesBlockSize);
    EXPECT_EQ(block[0], 0);
}

}  // namespace
