// The DeviceCapabilities answer store: freshness of short-lived per-user entries on the clock the
// test sets, validity of per-user copies of printer-wide entries, the forms-database check, and
// the bounds on what a stored answer may copy into the caller's buffer.
#include <cstring>
#include <memory>
#include <vector>

#include "base/printerdata.h"
#include "devcaps/devcapscache.h"
#include "devcapsfixture.h"

namespace {

using KwDevCapsTest::DevCapsFixture;

// Drives CDevCapsCache against the test machine's registry and printer data, with the platform
// clock standing in for the passage of time. Short-lived per-user entries are judged by the age of
// their own stamp, while per-user copies of printer-wide entries are judged by whether they carry
// the printer's stamp, plus the forms time for paper answers. A test usually creates the user key,
// writes an entry, stamps it and then asks whether it counts. Several cache objects in one test
// share the stored entries, but each remembers on its own the stamps and forms times seen by its
// checks.
class DevCapsCacheTest : public DevCapsFixture {};

// One row: the clock when the entry is stamped, the clock when it is asked about, and the answer
// expected between the two.
struct FreshnessCase {
    SYSTEMTIME written;
    SYSTEMTIME asked;
    bool fresh;
};

TEST_F(DevCapsCacheTest, ShortLivedEntryIsFreshForTenSecondsWithinTheSameHour) {
    MakeUserKey();
    // The limit includes the tenth second: 10:20:00 to 10:20:10 is fresh and 10:20:11 is not. The
    // hour row is only 3 seconds old and still fails, so elapsed seconds alone do not decide.
    const FreshnessCase cases[] = {
        {Utc(2026, 3, 4, 10, 20, 0), Utc(2026, 3, 4, 10, 20, 10), true},
        {Utc(2026, 3, 4, 10, 20, 0), Utc(2026, 3, 4, 10, 20, 11), false},
        {Utc(2026, 3, 4, 10, 20, 0), Utc(2026, 3, 4, 10, 20, 0), true},
        // Three seconds later but in another hour.
        {Utc(2026, 3, 4, 10, 59, 58), Utc(2026, 3, 4, 11, 0, 1), false},
        // Another day at the same time of day.
        {Utc(2026, 3, 4, 10, 20, 0), Utc(2026, 3, 5, 10, 20, 5), false},
        // Stamped in the future (the clock went back).
        {Utc(2026, 3, 4, 10, 20, 5), Utc(2026, 3, 4, 10, 20, 0), false},
    };
    for (const FreshnessCase& c : cases) {
        // A new cache for each row carries nothing over in memory. The stored entry does survive
        // from row to row, but the stamped write below replaces its time.
        Kwpf::CDevCapsCache cache(printer_, true);
        SetClock(c.written);
        // Null data with size 0 stores just the result 1. The final true asks for the time stamp
        // that IsUserEntryFresh looks at.
        ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
        SetClock(c.asked);
        EXPECT_EQ(cache.IsUserEntryFresh(u"DC_DUPLEX"), c.fresh)
            << c.written.wHour << ":" << c.written.wMinute << ":" << c.written.wSecond << " -> " << c.asked.wHour
            << ":" << c.asked.wMinute << ":" << c.asked.wSecond;
    }
}

// MakeUserKey is left out on purpose: each per-user call must then report failure, while
// printer-wide entries, which live in the printer's own data, still work.
TEST_F(DevCapsCacheTest, WithoutUserKeyNothingIsKeptPerUserButPrinterEntriesWork) {
    Kwpf::CDevCapsCache cache(printer_, true);
    DWORD result = 0;
    EXPECT_FALSE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
    // Null buffer and null size ask for the stored result alone, the form a caller uses when it
    // wants a count.
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_DUPLEX", nullptr, nullptr, &result));
    EXPECT_FALSE(cache.IsUserEntryFresh(u"DC_DUPLEX"));
    std::u16string path;
    EXPECT_FALSE(cache.GetUserPrinterKey(path));

    const WORD papers[2] = {9, 1};
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", papers, sizeof(papers), 2));
    WORD read[2] = {};
    // The size goes in as the room in bytes and comes back as the bytes copied, here 4 for two
    // WORDs, while the result counts items and is 2.
    DWORD size = sizeof(read);
    ASSERT_TRUE(cache.ReadPrinterEntry(u"DC_PAPERS_LONGTIME", read, &size, &result));
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(size, sizeof(read));
    EXPECT_EQ(read[0], 9);
    EXPECT_EQ(read[1], 1);
}

TEST_F(DevCapsCacheTest, CountOnlyWriteLeavesNoDataToRead) {
    MakeUserKey();
    Kwpf::CDevCapsCache cache(printer_, true);
    // Stores a count of 3 with no bin numbers behind it, and the final false leaves out the time
    // stamp.
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_BINS", nullptr, 0, 3, false));
    DWORD result = 0;
    EXPECT_TRUE(cache.ReadUserEntry(u"DC_BINS", nullptr, nullptr, &result));
    EXPECT_EQ(result, 3u);
    WORD buffer[3] = {};
    DWORD size = sizeof(buffer);
    // The same entry that answered the count must refuse a read with a buffer. Otherwise the
    // caller would take its untouched buffer for three bin numbers.
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_BINS", buffer, &size, &result));
    // Not stamped: a count-only write does not make the entry fresh.
    EXPECT_FALSE(cache.IsUserEntryFresh(u"DC_BINS"));
}

// The room given by the caller is the limit for both stores. An entry that does not fit is refused
// as a whole, not cut short, even though its result could be read.
TEST_F(DevCapsCacheTest, StoredDataLargerThanTheCallersRoomIsAbsent) {
    MakeUserKey();
    Kwpf::CDevCapsCache cache(printer_, true);
    const std::vector<BYTE> big(64, 0xAB);
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_PAPERS", big.data(), static_cast<DWORD>(big.size()), 1, true));
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", big.data(), static_cast<DWORD>(big.size()), 1));
    // Exactly the room that one paper number needs: a copy of 64 bytes would overrun it.
    auto buffer = std::make_unique<BYTE[]>(2);
    DWORD size = 2, result = 0;
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_PAPERS", buffer.get(), &size, &result));
    // The size is passed by pointer, so it is set again before each read instead of relying on
    // what the refused read left in it.
    size = 2;
    EXPECT_FALSE(cache.ReadPrinterEntry(u"DC_PAPERS_LONGTIME", buffer.get(), &size, &result));
    // Room of exactly 64 bytes for 64 stored bytes succeeds, which shows that the refusals above
    // came from the size and that the limit is inclusive.
    size = 64;
    auto room = std::make_unique<BYTE[]>(64);
    EXPECT_TRUE(cache.ReadUserEntry(u"DC_PAPERS", room.get(), &size, &result));
    EXPECT_EQ(size, 64u);
}

// Follows one printer-wide entry and its per-user copy through three events: the copy being made,
// the entry being rewritten without a new stamp, and the entry being stamped anew.
TEST_F(DevCapsCacheTest, UserCopyIsValidWhileItCarriesThePrinterStamp) {
    MakeUserKey();
    std::u16string userKey;
    SetClock(Utc(2026, 3, 4, 10, 0, 0));
    Kwpf::CDevCapsCache writer(printer_, true);
    ASSERT_TRUE(writer.GetUserPrinterKey(userKey));
    ASSERT_TRUE(writer.WritePrinterEntry(u"DC_DUPLEX_LONGTIME", nullptr, 0, 1));
    ASSERT_TRUE(writer.StampPrinterEntry(u"DC_DUPLEX_LONGTIME"));

    Kwpf::CDevCapsCache reader(printer_, true);
    // No copy yet; the check remembers the printer-wide stamp for the copy written next.
    EXPECT_FALSE(reader.IsUserCopyValid(userKey, u"DC_DUPLEX_LONGTIME", false));
    // Written without a time stamp, because a copy must carry the printer's stamp and not the time
    // of its own writing. StampUserCopy adds it from what the check above remembered, so the order
    // check, write, stamp matters.
    ASSERT_TRUE(reader.WriteUserEntry(u"DC_DUPLEX_LONGTIME", nullptr, 0, 1, false));
    reader.StampUserCopy(u"DC_DUPLEX_LONGTIME");
    EXPECT_TRUE(reader.IsUserCopyValid(userKey, u"DC_DUPLEX_LONGTIME", false));

    // A writer that may not stamp rewrites the entry and keeps the stamp: the copy stays valid.
    SetClock(Utc(2026, 3, 4, 11, 0, 0));
    Kwpf::CDevCapsCache unstamped(printer_, false);
    // The printer-wide result becomes 0 while the user copy still holds 1. The copy remains valid
    // all the same, because validity compares stamps and not contents.
    ASSERT_TRUE(unstamped.WritePrinterEntry(u"DC_DUPLEX_LONGTIME", nullptr, 0, 0));
    // Reports success even though this cache was created without permission to stamp and leaves
    // the old stamp in place.
    ASSERT_TRUE(unstamped.StampPrinterEntry(u"DC_DUPLEX_LONGTIME"));
    EXPECT_TRUE(reader.IsUserCopyValid(userKey, u"DC_DUPLEX_LONGTIME", false));

    // A new printer-wide stamp invalidates every copy at once.
    Kwpf::CDevCapsCache restamped(printer_, true);
    // A stamp equals the GetCreatedAt value of the cache that writes it, so a new cache object is
    // needed to get a different one.
    ASSERT_TRUE(restamped.StampPrinterEntry(u"DC_DUPLEX_LONGTIME"));
    EXPECT_FALSE(reader.IsUserCopyValid(userKey, u"DC_DUPLEX_LONGTIME", false));
}

// The same six bytes go into the printer's stamp and the user's, so a plain comparison would find
// them equal. Only the size check can reject them: a printer-wide stamp has 8 bytes and a
// short-lived one 16.
TEST_F(DevCapsCacheTest, StampOfAnotherSizeCountsAsAbsent) {
    MakeUserKey();
    std::u16string userKey;
    Kwpf::CDevCapsCache cache(printer_, true);
    ASSERT_TRUE(cache.GetUserPrinterKey(userKey));
    const BYTE odd[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"DriverSettings\\Capabilities\\DC_STAPLE_LONGTIME",
                                                 u"UpdateTime", odd, sizeof(odd)));
    Kwpf::CCurrentUserRegAccess user(userKey + u"\\DriverSettings\\Capabilities\\DC_STAPLE_LONGTIME");
    ASSERT_TRUE(user.WriteBinary(u"UpdateTime", odd, sizeof(odd)));
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_STAPLE_LONGTIME", false));
    // The short-lived entry has a path of its own without the _LONGTIME ending, and its stamp is
    // read by the freshness check instead of the copy check.
    Kwpf::CCurrentUserRegAccess shortEntry(userKey + u"\\DriverSettings\\Capabilities\\DC_STAPLE");
    ASSERT_TRUE(shortEntry.WriteBinary(u"UpdateTime", odd, sizeof(odd)));
    EXPECT_FALSE(cache.IsUserEntryFresh(u"DC_STAPLE"));
}

TEST_F(DevCapsCacheTest, FormsTimeDecidesWhetherPaperAnswersAreCurrent) {
    MakeUserKey();
    TouchFormsKey();
    // The forms key gets its last-write time from the real clock. Setting the platform clock an
    // hour ahead puts that write clearly in the past, so the time counts as reliable.
    SetClock(RealNowPlus(3600));
    Kwpf::CDevCapsCache cache(printer_, true);
    EXPECT_FALSE(cache.IsFormDBTimeCurrent());  // nothing stored yet
    ASSERT_TRUE(cache.StorePrinterFormDBTime());
    EXPECT_TRUE(cache.IsFormDBTimeCurrent());
    EXPECT_FALSE(cache.IsFormDBTimeUnreliable());

    // A paper copy with the printer's stamp still needs the user's forms time to match.
    std::u16string userKey;
    ASSERT_TRUE(cache.GetUserPrinterKey(userKey));
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", nullptr, 0, 2));
    ASSERT_TRUE(cache.StampPrinterEntry(u"DC_PAPERS_LONGTIME"));
    // False because no copy exists yet, but the call is still needed: it remembers the printer
    // stamp that StampUserCopy writes below.
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_PAPERS_LONGTIME", nullptr, 0, 2, false));
    cache.StampUserCopy(u"DC_PAPERS_LONGTIME");
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));  // remembers the forms time
    // Stores the forms time remembered by the check just above. Without that check there would be
    // no time to store for the user.
    cache.StoreUserFormDBTime();
    EXPECT_TRUE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));

    // The forms change: neither the printer's nor the user's paper answers are current.
    TouchFormsKey();
    // No entry or stamp was rewritten since the checks that passed; the forms key's new write time
    // alone turns both answers to false.
    EXPECT_FALSE(cache.IsFormDBTimeCurrent());
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));
}

// Builds a paper copy that is valid in every respect first, so that when the clock moves back, the
// clock is the only possible cause of the change.
TEST_F(DevCapsCacheTest, FormsTimeInTheFutureMakesPaperCopiesInvalidAndTheCheckUnreliable) {
    MakeUserKey();
    TouchFormsKey();
    SetClock(RealNowPlus(3600));
    Kwpf::CDevCapsCache cache(printer_, true);
    std::u16string userKey;
    ASSERT_TRUE(cache.GetUserPrinterKey(userKey));
    ASSERT_TRUE(cache.StorePrinterFormDBTime());
    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_PAPERS_LONGTIME", nullptr, 0, 2));
    ASSERT_TRUE(cache.StampPrinterEntry(u"DC_PAPERS_LONGTIME"));
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_PAPERS_LONGTIME", nullptr, 0, 2, false));
    cache.StampUserCopy(u"DC_PAPERS_LONGTIME");
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));
    cache.StoreUserFormDBTime();
    ASSERT_TRUE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));

    // The clock is set back a day: the forms key was written "in the future".
    SetClock(RealNowPlus(-86400));
    // The clock now stands 86400 seconds, one day, before the forms key's last write. The stamps
    // and stored forms times still match, yet the copy is refused.
    EXPECT_FALSE(cache.IsUserCopyValid(userKey, u"DC_PAPERS_LONGTIME", true));
    EXPECT_TRUE(cache.IsFormDBTimeUnreliable());
    EXPECT_FALSE(cache.IsFormDBTimeCurrent());
    // Asked again after IsFormDBTimeCurrent, so the flag is seen to be set after the copy check
    // and after the printer check alike.
    EXPECT_TRUE(cache.IsFormDBTimeUnreliable());
}

TEST_F(DevCapsCacheTest, EntriesLiveWhereTheStoredFormatSays) {
    MakeUserKey();
    SetClock(Utc(2026, 3, 4, 10, 0, 0));
    Kwpf::CDevCapsCache cache(printer_, true);
    std::u16string userKey;
    ASSERT_TRUE(cache.GetUserPrinterKey(userKey));
    // The user path is complete from the user's printer key down, whereas the printer path is
    // relative, since it names a key inside the printer's data.
    EXPECT_EQ(cache.MakeUserEntryPath(userKey, u"DC_BINS"), userKey + u"\\DriverSettings\\Capabilities\\DC_BINS");
    EXPECT_EQ(cache.MakePrinterEntryPath(u"DC_BINS_LONGTIME"), u"DriverSettings\\Capabilities\\DC_BINS_LONGTIME");

    const WORD bins[2] = {15, 7};
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_BINS", bins, sizeof(bins), 2, true));
    // Reads the values through plain registry access and not through the cache, so a matching
    // mistake in the cache's writer and reader could not hide a changed format.
    Kwpf::CCurrentUserRegAccess entry(userKey + u"\\DriverSettings\\Capabilities\\DC_BINS");
    DWORD result = 0;
    ASSERT_TRUE(entry.ReadDword(u"Result", result));
    EXPECT_EQ(result, 2u);
    SYSTEMTIME stamp{};
    DWORD size = sizeof(stamp);
    ASSERT_TRUE(entry.ReadBinary(u"UpdateTime", &stamp, size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(stamp.wHour, 10);

    ASSERT_TRUE(cache.WritePrinterEntry(u"DC_BINS_LONGTIME", bins, sizeof(bins), 2));
    ASSERT_TRUE(cache.StampPrinterEntry(u"DC_BINS_LONGTIME"));
    std::vector<BYTE> printerStamp;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"DriverSettings\\Capabilities\\DC_BINS_LONGTIME",
                                           u"UpdateTime", printerStamp));
    // Must hold before the copy below, which takes sizeof(FILETIME), 8 bytes, from the vector.
    ASSERT_EQ(printerStamp.size(), 8u);
    FILETIME created;
    std::memcpy(&created, printerStamp.data(), sizeof(created));
    EXPECT_EQ(Kwpf::FileTimeToU64(created), cache.GetCreatedAt());
}

TEST_F(DevCapsCacheTest, LocalPrinterIsRecognised) {
    Kwpf::CDevCapsCache cache(printer_, true);
    EXPECT_TRUE(cache.IsLocalPrinter());
    // A null printer handle is accepted by the constructor and simply answers that the printer is
    // not local.
    Kwpf::CDevCapsCache none(nullptr, true);
    EXPECT_FALSE(none.IsLocalPrinter());
}

}  // namespace
