/*
 * Checks how the [DME,1] section of a .cfg becomes a table that maps Windows DEVMODE values to
 * driver values and decides which dmFields bits come out. The fixture writes the file and loads it
 * into table_, and its helpers query that shared table. A table has to be released through its own
 * free function, so a test that loads more than once frees the earlier table before the next load.
 */
#include "settings/dmemulation.h"

#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <fstream>
#include <string>

#include "testmachine.h"

namespace {

class DmeTest : public KwTest::MachineTest {
protected:
    // Writes a .cfg with the given DME,1 lines and loads it.
    Kwpf::DevmodeEmulationTable* Load(const std::string& lines, bool withSection = true) {
        // The [Log] section keeps the file real and non-empty when [DME,1] is left out, which
        // separates a missing section from a missing file.
        std::string text = "[Log]\nLog=0\n";
        if (withSection) text += "[DME,1]\n" + lines;
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\dme.cfg"), text);
        table_ = Kwpf::LoadDevmodeEmulationTable(u"C:\\dme.cfg");
        return table_;
    }
    void TearDown() override { Kwpf::FreeDevmodeEmulationTable(table_); }
    int32_t Map(int item, int32_t windows) {
        // Starts at a value no test expects, so an output left unwritten cannot pass for a
        // mapping.
        int32_t driver = -12345;
        EXPECT_EQ(Kwpf::MapDmeValue(&table_->items[item], windows, &driver), 1);
        return driver;
    }
    DWORD Fields(DWORD fields, short collate = 1) {
        DWORD out = 0;
        EXPECT_EQ(Kwpf::ComputeDmeFields(table_, fields, collate, &out), 1);
        return out;
    }
    Kwpf::DevmodeEmulationTable* table_ = nullptr;
};

TEST_F(DmeTest, MissingFileOrNameGivesNoTableAndMissingSectionGivesAnInertOne) {
    EXPECT_EQ(Kwpf::LoadDevmodeEmulationTable(u""), nullptr);
    EXPECT_EQ(Kwpf::LoadDevmodeEmulationTable(u"C:\\none.cfg"), nullptr);
    ASSERT_NE(Load("", false), nullptr);
    EXPECT_EQ(table_->present, 0u);
    EXPECT_EQ(table_->itemCount, 6);
    const WORD ids[] = {6, 18, 14, 13, 24, 15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table_->items[i].itemId, ids[i]);
    WORD merge = 9;
    EXPECT_EQ(Kwpf::GetDmeMergeFlag(table_, 4, &merge), 1);
    EXPECT_EQ(merge, 0);
    // An unknown item gives -2 and a null table -1, so a caller can tell the two failures apart.
    EXPECT_EQ(Kwpf::GetDmeMergeFlag(table_, 5, &merge), -2);
    EXPECT_EQ(Kwpf::GetDmeMergeFlag(nullptr, 1, &merge), -1);
}

TEST_F(DmeTest, BuiltInBinMapPrefersMappedRecords) {
    ASSERT_NE(Load("bin.WindowsValue=1\n"), nullptr);
    EXPECT_EQ(table_->present, 1u);
    // 14 is found in the pair (1,14) and gives 1, 11 in (4,11) and gives 4; 300 is in no pair and
    // passes through unchanged.
    EXPECT_EQ(Map(Kwpf::kDmeBin, 14), 1);
    EXPECT_EQ(Map(Kwpf::kDmeBin, 11), 4);
    EXPECT_EQ(Map(Kwpf::kDmeBin, 300), 300);
    DWORD count = 0;
    int32_t* pairs = nullptr;
    ASSERT_EQ(Kwpf::GetDmeItemList(table_, &table_->items[0], &count, &pairs), 1);
    EXPECT_EQ(count, 7u);  // (1,14) (1,8) (1,9) (4,5) (4,6) (4,11) (4,10)
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 14);
    Kwpf::FreeDmeItemList(pairs);
}

TEST_F(DmeTest, ValueLinesRemapOrAppendRecords) {
    ASSERT_NE(Load("bin.WindowsValue=1\nbin.TRAY2=14\n"), nullptr);
    // The built-in pair would give 1 for 14; the TRAY2 line takes 14 over and gives 3.
    EXPECT_EQ(Map(Kwpf::kDmeBin, 14), 3);
    Kwpf::FreeDevmodeEmulationTable(table_);
    ASSERT_NE(Load("bin.MANUAL=99\n"), nullptr);
    EXPECT_EQ(Map(Kwpf::kDmeBin, 99), 4);
    EXPECT_EQ(table_->items[Kwpf::kDmeBin].changed, 1u);
}

TEST_F(DmeTest, CollateMergeTwoAndRemappedCollateRecords) {
    ASSERT_NE(Load("collate.merge=2\n"), nullptr);
    // Merge 2 turns the bit round: absent with collate 0 it comes out set, present with collate 1
    // it comes out clear.
    EXPECT_NE(Fields(0, 0) & DM_COLLATE, 0u);
    EXPECT_EQ(Fields(DM_COLLATE, 1) & DM_COLLATE, 0u);
    Kwpf::FreeDevmodeEmulationTable(table_);
    ASSERT_NE(Load("collate.COLLATE_TRUE=0\n"), nullptr);
    EXPECT_EQ(Map(Kwpf::kDmeCollate, 0), 0);
    EXPECT_EQ(Map(Kwpf::kDmeCollate, 1), 1);
}

TEST_F(DmeTest, FieldLinesClearSetOrLeaveTheBit) {
    // A line value of 1 clears the bit, 2 sets it, and 3 hands on the input bit, so 3 needs a row
    // for both states.
    struct Row {
        const char* line;
        DWORD in;
        bool set;
    } rows[] = {{"fields.ORIENTATION=1\n", DM_ORIENTATION, false},
                {"fields.ORIENTATION=2\n", 0, true},
                {"fields.ORIENTATION=3\n", DM_ORIENTATION, true},
                {"fields.ORIENTATION=3\n", 0, false}};
    for (const Row& row : rows) {
        ASSERT_NE(Load(row.line), nullptr);
        EXPECT_EQ((Fields(row.in) & DM_ORIENTATION) != 0, row.set) << row.line;
        Kwpf::FreeDevmodeEmulationTable(table_);
        // Cleared because TearDown would otherwise free the last row's table again.
        table_ = nullptr;
    }
}

TEST_F(DmeTest, MergeDefaultsDecideTheOtherBits) {
    ASSERT_NE(Load("formdb.mode=0x101\n"), nullptr);
    // 0x101 is kept as 1: the higher bit of the number does not reach the mode.
    EXPECT_EQ(table_->formDbMode, 1);
    const DWORD out = Fields(DM_MEDIATYPE);
    EXPECT_EQ(out & DM_MEDIATYPE, 0u);  // no media.merge line
    EXPECT_EQ(out & DM_DEFAULTSOURCE, DWORD(DM_DEFAULTSOURCE));
    EXPECT_EQ(out & (DM_PRINTQUALITY | DM_YRESOLUTION), DWORD(DM_PRINTQUALITY | DM_YRESOLUTION));
}

TEST_F(DmeTest, LinesThatDoNotConvertOrMatchAreIgnored) {
    ASSERT_NE(Load("bin.merge = 0\nbin.merge=-1\nBIN.DEFAULT=0X10\ncollate.merge=\n"), nullptr);
    // Spaces round the "=", a negative number and an empty value leave the merge flags at 1, while
    // the key and the 0X prefix match in either case, so 0X10 gives 16.
    EXPECT_EQ(table_->items[Kwpf::kDmeBin].merge, 1);
    EXPECT_EQ(table_->items[Kwpf::kDmeBin].defaultValue, 16);
    EXPECT_EQ(table_->items[Kwpf::kDmeCollate].merge, 1);
}

TEST_F(DmeTest, ValueMapsRewriteThePublicFields) {
    ASSERT_NE(Load("bin.WindowsValue=1\nmedia.WindowsValue=1\n"), nullptr);
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDefaultSource = 14;
    dm.dmMediaType = 3;
    dm.dmCollate = 1;
    EXPECT_EQ(Kwpf::ApplyDmeValueMaps(table_, &dm), 1);
    EXPECT_EQ(dm.dmDefaultSource, 1);
    EXPECT_EQ(dm.dmMediaType, 514u);
    EXPECT_EQ(dm.dmCollate, 1);
    EXPECT_EQ(Kwpf::ApplyDmeValueMaps(nullptr, &dm), -1);
}

}  // namespace
