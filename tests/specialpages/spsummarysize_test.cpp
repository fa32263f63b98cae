// The sample printer keeps a whole special-pages list in "SpecialPagesSummary": the block of the
// fullest list (2 covers, 250 inserts, 250 exceptions) goes in and comes back byte for byte, in
// memory and through printer data, and a shorter block kept by an earlier version of the sample
// is still read, with the settings stored beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../manager/datamgrfixture.h"
#include "specialpages/sprecords.h"

namespace {

using namespace Kwpf;

constexpr char16_t kNonDevKey[] = u"PrinterDriverData\\NonDev";

void PutWord(std::vector<BYTE>& block, size_t at, WORD value) {
    block[at] = static_cast<BYTE>(value & 0xFF);
    block[at + 1] = static_cast<BYTE>(value >> 8);
}

// A block of `covers` covers, `inserts` inserts (one a page) and `exceptions` exceptions (one
// page each), zero-filled to `size` bytes.
std::vector<BYTE> MakeBlock(size_t covers, size_t inserts, size_t exceptions, size_t size) {
    std::vector<BYTE> block(size, 0);
    const DWORD count = static_cast<DWORD>(covers + inserts + exceptions);
    std::memcpy(block.data(), &count, sizeof(count));
    size_t at = 4;
    for (size_t i = 0; i < covers; ++i, at += kSPCoverRecordSize) {
        block[at] = static_cast<BYTE>(i == 0 ? 1 : 2);
        block[at + 1] = kSPCoverRecordSize;
    }
    for (size_t i = 0; i < inserts; ++i, at += kSPInsertRecordSize) {
        block[at] = 3;
        block[at + 1] = kSPInsertRecordSize;
        PutWord(block, at + 9, 1);                              // quantity
        PutWord(block, at + 11, static_cast<WORD>(i + 1));      // page
    }
    for (size_t i = 0; i < exceptions; ++i, at += kSPExceptionRecordSize) {
        block[at] = 4;
        block[at + 1] = kSPExceptionRecordSize;
        PutWord(block, at + 8, static_cast<WORD>(i + 300));  // first page
        PutWord(block, at + 10, static_cast<WORD>(i + 300));  // last page
    }
    return block;
}

class SPSummarySizeTest : public KwMgrTest::DataMgrFixture {
protected:
    std::vector<BYTE> Read(IDataMgr& dm) {
        DWORD size = kSpecialPagesBlockSize;
        std::vector<BYTE> block(size, 0xEE);
        if (dm.GetOptionValue("SpecialPagesSummary", block.data(), &size) != S_OK) return {};
        block.resize(size);
        return block;
    }

    // A data manager of its own over a freshly initialised model of the printer, reading what
    // printer data hold.
    struct Fresh {
        Kwpf::CDeviceModelMgr manager;
        Kwpf::CDataMgr dm;
    };
    void InitFresh(Fresh& fresh) {
        ASSERT_NO_FATAL_FAILURE(InitWithPrivateDevmode(fresh.manager));
        fresh.manager.LoadSettings(printer_, Kwpf::kStorePreferences, true, false);
        fresh.dm.SetDeviceModelMgr(&fresh.manager);
    }

    void PutNonDev(const std::u16string& name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(SetPrinterDataExW(printer_, kNonDevKey, name.c_str(), type, static_cast<BYTE*>(const_cast<void*>(data)), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
};

struct ListCase {
    const char* what;
    size_t covers, inserts, exceptions;
};

TEST_F(SPSummarySizeTest, ListsUpToTheFullestAreKeptWholeInMemoryAndInPrinterData) {
    const ListCase cases[] = {
        {"empty", 0, 0, 0},
        {"one of each", 2, 1, 1},
        {"more than the former 64 bytes", 1, 5, 5},
        {"fullest", kSPMaxCovers, kSPMaxInserts, kSPMaxExceptions},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> block = MakeBlock(c.covers, c.inserts, c.exceptions, kSpecialPagesBlockSize);
        ASSERT_EQ(dm_.ApplyOptionUpdate("SpecialPagesSummary", block.data(), static_cast<DWORD>(block.size())), S_OK);
        const std::vector<BYTE> back = Read(dm_);
        ASSERT_EQ(back.size(), block.size());
        EXPECT_TRUE(back == block);
        SPRecordTable table;
        EXPECT_EQ(table.Parse(back.data(), back.size()), c.covers + c.inserts + c.exceptions);

        // Saved by the printing preferences (printer data), read by another model of the printer.
        ASSERT_TRUE(manager_.SaveSettings(printer_, Kwpf::kStorePreferences));
        Fresh fresh;
        ASSERT_NO_FATAL_FAILURE(InitFresh(fresh));
        const std::vector<BYTE> stored = Read(fresh.dm);
        EXPECT_TRUE(stored == block);
        SPRecordTable again;
        ASSERT_EQ(again.Parse(stored.data(), stored.size()), c.covers + c.inserts + c.exceptions);
        if (c.exceptions > 0) {
            while (again.Current() && again.Current()->kind != 4) again.Advance();
            ASSERT_NE(again.Current(), nullptr);
            EXPECT_EQ(again.Current()->firstPage, 300);
        }
    }
}

TEST_F(SPSummarySizeTest, BlockKeptByTheEarlierSmallerSettingIsStillRead) {
    // What the sample kept while the setting held 64 bytes: two covers and an insert, and a
    // header text beside it.
    const std::vector<BYTE> old = MakeBlock(2, 1, 0, 64);
    PutNonDev(u"SpecialPagesSummary_Ex", REG_BINARY, old.data(), static_cast<DWORD>(old.size()));
    const std::u16string header = u"Kept";
    PutNonDev(u"HeaderText", REG_SZ, header.c_str(), static_cast<DWORD>((header.size() + 1) * 2));

    Fresh fresh;
    ASSERT_NO_FATAL_FAILURE(InitFresh(fresh));
    const std::vector<BYTE> read = Read(fresh.dm);
    ASSERT_EQ(read.size(), kSpecialPagesBlockSize);
    EXPECT_TRUE(std::equal(old.begin(), old.end(), read.begin()));
    EXPECT_TRUE(std::all_of(read.begin() + 64, read.end(), [](BYTE b) { return b == 0; }));
    SPRecordTable table;
    EXPECT_EQ(table.Parse(read.data(), read.size()), 3u);
    std::string text;
    ASSERT_EQ(fresh.manager.GetOptionString("HeaderText", text), S_OK);
    EXPECT_EQ(text, "Kept");
}

}  // namespace
