// The watermark record read from and written to the wm settings.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>

#include "base/strutil.h"
#include "testmachine.h"
#include "watermark/wminfo.h"
#include "wmfakemgr.h"

namespace {

using namespace Kwpf;
using KwWmTest::FakeWmMgr;

// The record's fields are plain arrays, which gtest would compare by address. The copy runs up to
// the first zero, so a field must be terminated even when its text fills it completely.
std::u16string Text(const WCHAR* field) { return std::u16string(field); }

class WatermarkInfoTest : public KwTest::MachineTest {
protected:
    // The time stamp tests expect exact texts, so both the zone and the moment are fixed before a
    // test body runs.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // The C library takes over a changed TZ only when told to; without this call the local
        // time could still follow the zone the process started with.
        tzset();
        SetClockSecond(15);
    }
    // The clock is set through a static call and does not end with the fixture object, so it has
    // to be handed back here or the next test would inherit it.
    void TearDown() override { KwPlat::SetClock(nullptr); }
    // Monday 14 December 2026, 06:30 and the given second, UTC.
    void SetClockSecond(WORD second) {
        // SYSTEMTIME has the day of the week between month and day: the 1 is Monday and the 14 is
        // the day. The time stamps starting with "Mon" depend on it.
        SYSTEMTIME utc{2026, 12, 1, 14, 6, 30, second, 0};
        KwPlat::SetClock(&utc);
    }
    // It starts out with a full set of settings that loads, so a test changes just the values it
    // is about. Tests must do so before loading, as the record is filled from the settings at that
    // moment.
    FakeWmMgr mgr;
};

// Loads a record from one manager, stores it into a second one and loads it again from there.
// Comparing the two records catches a field that is lost or altered in either direction.
TEST_F(WatermarkInfoTest, LoadsEveryFieldAndStoresItBack) {
    mgr.values["wmText"] = "Geheim \xC3\xBC";  // UTF-8 in the settings, UTF-16 in the record
    mgr.values["wmBitmap"] = "C:\\logo.bmp";
    // The colour is stored as a decimal number: 16711935 is 0xFF00FF, the value expected below.
    mgr.values["wmColor"] = "16711935";
    // Position names become numbers from 0 to 8; this one is the last, 8.
    mgr.values["wmPosition"] = "RightBottom";
    mgr.values["wmHorizontal"] = "-25";
    mgr.values["wmBorder"] = "Circle";
    mgr.values["wmRepeatOnWholePage"] = "True";
    // The font is stored as the raw bytes of a LOGFONTW. Its first member is the 32-bit lfHeight
    // with the low byte first, so setting this byte to 36 gives a height of 36 as long as the next
    // three are zero.
    mgr.bytes["wmLogfont"][0] = 36;
    CWatermarkInfo info(&mgr);
    WatermarkDesc desc;
    ASSERT_TRUE(info.GetDesc(desc));
    EXPECT_EQ(desc.type, WM_TYPE_TEXT);
    EXPECT_EQ(desc.timeFormat, 0);  // not read for text
    EXPECT_EQ(Text(desc.text), u"Geheim \u00FC");
    EXPECT_EQ(Text(desc.bitmap), u"C:\\logo.bmp");
    EXPECT_EQ(desc.font.lfHeight, 36);
    EXPECT_EQ(desc.color, 0xFF00FFu);
    // Angle, scale and density are not set above; these are the values the fake manager starts
    // with.
    EXPECT_EQ(desc.angle, 45);
    EXPECT_EQ(desc.scale, 100);
    EXPECT_EQ(desc.density, 50);
    EXPECT_EQ(desc.position, 8);
    EXPECT_EQ(desc.horizontal, -25);
    EXPECT_EQ(desc.border, WM_BORDER_CIRCLE);
    EXPECT_TRUE(desc.repeatOnWholePage);

    // Into a manager of other values: the same record comes back, and "True" is stored as "On".
    FakeWmMgr other;
    // A different type from the one about to be stored, so that finding "Text" afterwards proves a
    // write and not a value that was there already.
    other.values["wmType"] = "Bitmap";
    CWatermarkInfo writer(&other);
    // The record is filled by assignment, without a load first: storing needs nothing from an
    // earlier LoadFromSettings.
    writer.Desc() = desc;
    ASSERT_TRUE(writer.StoreToSettings());
    EXPECT_EQ(other.values["wmRepeatOnWholePage"], "On");
    EXPECT_EQ(other.values["wmType"], "Text");
    EXPECT_EQ(other.values["wmHorizontal"], "-25");
    EXPECT_EQ(other.bytes["wmLogfont"], mgr.bytes["wmLogfont"]);
    WatermarkDesc again;
    // Read through a fresh object, so that the values come from the settings and not from the
    // record the writer still holds.
    ASSERT_TRUE(CWatermarkInfo(&other).GetDesc(again));
    EXPECT_EQ(Text(again.text), Text(desc.text));
    EXPECT_EQ(Text(again.bitmap), Text(desc.bitmap));
    // Compares the whole font record, including the characters behind the end of the face name,
    // which a comparison of strings would pass over.
    EXPECT_EQ(std::memcmp(&again.font, &desc.font, sizeof desc.font), 0);
    // The tuples hold references, so nothing is copied. The time format is left out, because it is
    // not read for a text watermark.
    EXPECT_EQ(std::tie(again.type, again.color, again.angle, again.scale, again.density, again.position,
                       again.horizontal, again.vertical, again.border, again.repeatOnWholePage),
              std::tie(desc.type, desc.color, desc.angle, desc.scale, desc.density, desc.position, desc.horizontal,
                       desc.vertical, desc.border, desc.repeatOnWholePage));
}

// One change to settings that otherwise load, and whether the load still succeeds.
struct LoadCase {
    const char* name;
    const char* setting;
    // Null stands for removing the setting, which is not the same as the empty string: an empty
    // wmText loads, a missing wmVertical does not.
    const char* value;
    bool loads;
};

// gtest finds this by argument lookup and shows the case's name in messages instead of the bytes
// of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class WatermarkLoadCases : public WatermarkInfoTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(WatermarkLoadCases, LoadsOrFailsAndLeavesTheCallersRecord) {
    const LoadCase& c = GetParam();
    if (c.value) {
        mgr.values[c.setting] = c.value;
    } else {
        // The fake keeps text values and byte records in separate maps. Erasing from both lets one
        // table cover wmVertical, a text value, and wmLogfont, a record.
        mgr.values.erase(c.setting);
        mgr.bytes.erase(c.setting);
    }
    WatermarkDesc desc;
    // 999 differs from the 45 the settings hold, so a load that filled part of the record before
    // failing would show here.
    desc.angle = 999;  // untouched by a failed load
    EXPECT_EQ(CWatermarkInfo(&mgr).GetDesc(desc), c.loads);
    if (!c.loads) {
        EXPECT_EQ(desc.angle, 999);
    }
}

// Names are compared exactly, hence "top" fails. The bad time format passes because the type is
// text; with the type TimeStamp the same value is refused, as a later test shows. The case names
// become parts of test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatermarkLoadCases,
    ::testing::Values(LoadCase{"empty_text", "wmText", "", true},
                      LoadCase{"text_ignores_time_format", "wmTimeFormat", "Sometime", true},
                      LoadCase{"position_case_matters", "wmPosition", "top", false},
                      LoadCase{"unknown_type", "wmType", "Picture", false},
                      LoadCase{"unknown_border", "wmBorder", "Oval", false},
                      LoadCase{"unknown_repeat", "wmRepeatOnWholePage", "Yes", false},
                      LoadCase{"missing_font", "wmLogfont", nullptr, false},
                      LoadCase{"missing_vertical", "wmVertical", nullptr, false},
                      LoadCase{"timestamp", "wmType", "TimeStamp", true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Numbers are taken without a range check, but the fields have 16 bits: 450 fits and is kept,
// while 70000 - 65536 = 4464 = 0x1170 remains of the scale.
TEST_F(WatermarkInfoTest, AnglesAreNotCheckedButKeepSixteenBits) {
    mgr.values["wmAngle"] = "450";
    mgr.values["wmScale"] = "70000";  // 0x11170
    WatermarkDesc desc;
    ASSERT_TRUE(CWatermarkInfo(&mgr).GetDesc(desc));
    EXPECT_EQ(desc.angle, 450);
    EXPECT_EQ(desc.scale, 0x1170);
}

// Texts that are too long do not make the load fail. The text keeps its first 64 characters and
// the bitmap path its first 260, each with a terminator behind them, or Text() would read on.
TEST_F(WatermarkInfoTest, LongTextsAreCutToTheRecord) {
    mgr.values["wmText"] = std::string(80, 'x');
    mgr.values["wmBitmap"] = std::string(300, 'y');
    WatermarkDesc desc;
    ASSERT_TRUE(CWatermarkInfo(&mgr).GetDesc(desc));
    EXPECT_EQ(Text(desc.text), std::u16string(64, u'x'));
    EXPECT_EQ(Text(desc.bitmap), std::u16string(260, u'y'));
}

TEST_F(WatermarkInfoTest, TimeStampIsTheMomentOfLoadingInTheUsersLocaleOnly) {
    mgr.values["wmType"] = "TimeStamp";
    // Must not appear in any result: for a time stamp the formatted time takes the place of the
    // stored text.
    mgr.values["wmText"] = "not used";
    // Called with null, setlocale only reports the current locale. The result is copied because a
    // later call may overwrite the string it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    struct Format {
        const char* name;
        int number;
        const char16_t* text;
    };
    // The number is the format's place in this list, and the record holds it beside the finished
    // text.
    const Format formats[] = {
        {"DateAndTime", 0, u"12/14/26 06:30:15"},
        {"Date", 1, u"12/14/26"},
        {"Time", 2, u"06:30:15"},
        {"WeekdayDateAndTime", 3, u"Mon 12/14/26 06:30:15"},
        {"WeekdayAndDate", 4, u"Mon 12/14/26"},
        {"WeekdayDateTimeAndTimeZone", 5, u"Mon 12/14/26 06:30:15 UTC"},
        {"DateTimeAndTimeZone", 6, u"12/14/26 06:30:15 UTC"},
        {"TimeAndTimeZone", 7, u"06:30:15 UTC"},
    };
    for (const Format& f : formats) {
        mgr.values["wmTimeFormat"] = f.name;
        WatermarkDesc desc;
        ASSERT_TRUE(CWatermarkInfo(&mgr).GetDesc(desc)) << f.name;
        EXPECT_EQ(desc.timeFormat, f.number);
        EXPECT_EQ(Text(desc.text), f.text) << f.name;
    }
    // The format is still the last one of the loop, so one second later the same settings give
    // "06:30:16 UTC": the text is made anew on every load.
    SetClockSecond(16);
    WatermarkDesc later;
    ASSERT_TRUE(CWatermarkInfo(&mgr).GetDesc(later));
    EXPECT_EQ(Text(later.text), u"06:30:16 UTC");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);  // the process's locale is left alone

    mgr.values["wmTimeFormat"] = "Sometime";
    WatermarkDesc refused;
    EXPECT_FALSE(CWatermarkInfo(&mgr).GetDesc(refused));
}

TEST_F(WatermarkInfoTest, StoringWritesWhatItCanAndReportsAnyWrite) {
    CWatermarkInfo info(&mgr);
    ASSERT_TRUE(info.LoadFromSettings());
    // Neither this border, the time format 9 nor the position 9 has a name in the settings;
    // positions end at 8. Only the angle below is a value that can be written as it is.
    info.Desc().border = 3;
    info.Desc().timeFormat = 9;
    info.Desc().position = 9;
    info.Desc().angle = 90;
    // Set after loading, so that the empty string found below can only come from the store. The
    // unnamed border and position, in contrast, leave their settings alone.
    mgr.values["wmTimeFormat"] = "Date";
    // One successful write is enough for true, so the result does not tell that every field was
    // stored.
    EXPECT_TRUE(info.StoreToSettings());
    EXPECT_EQ(mgr.values["wmBorder"], "Off");  // left as it was
    EXPECT_EQ(mgr.values["wmPosition"], "Center");
    EXPECT_EQ(mgr.values["wmTimeFormat"], "");
    EXPECT_EQ(mgr.values["wmAngle"], "90");

    // A model that refuses every write: nothing written, false.
    for (const auto& entry : mgr.values) mgr.refused.insert(entry.first);
    // The loop above covers the text values only; the font record lives in the other map and has
    // to be refused by name.
    mgr.refused.insert("wmLogfont");
    EXPECT_FALSE(info.StoreToSettings());
    // Without a manager both directions report failure instead of reaching through the null
    // pointer.
    EXPECT_FALSE(CWatermarkInfo(nullptr).StoreToSettings());
    WatermarkDesc desc;
    EXPECT_FALSE(CWatermarkInfo(nullptr).GetDesc(desc));
}

TEST_F(WatermarkInfoTest, OnlyFullPathsOnTheComputersDrivesNameABitmapThatIsOpened) {
    // Existing things for the cases that look at the path's target.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Users\\User\\Pictures\\logo.bmp"), "BM");
    // Writing a file below it makes Folder.bmp a folder, for the row whose name looks like a
    // bitmap but is none.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Users\\User\\Pictures\\Folder.bmp\\x"), "BM");
    // Links: to a file elsewhere, to nothing, and a folder that is one.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Users\\Other\\key.bmp"), "BM");
    std::filesystem::create_symlink(KwPlat::MapPath(u"C:\\Users\\Other\\key.bmp"),
                                    KwPlat::MapPath(u"C:\\Users\\User\\Pictures\\link.bmp"));
    // A link can be made without its target. The case shows that the link itself is refused,
    // whether or not it leads anywhere.
    std::filesystem::create_symlink(KwPlat::MapPath(u"C:\\Users\\Other\\gone.bmp"),
                                    KwPlat::MapPath(u"C:\\Users\\User\\Pictures\\gone.bmp"));
    std::filesystem::create_directory_symlink(KwPlat::MapPath(u"C:\\Users\\Other"),
                                              KwPlat::MapPath(u"C:\\Users\\User\\Linked"));
    struct Row {
        const char16_t* path;
        bool allowed;
    };
    // An allowed path starts with a drive letter, a colon and a slash of either kind, and names no
    // folder, device, stream or wildcard. A missing file is no reason to refuse, but a link
    // anywhere on the way is: the same key.bmp is allowed by its own path and refused through
    // Linked.
    const Row rows[] = {
        {u"C:\\Users\\User\\Pictures\\logo.bmp", true},
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kwmf4500_logo.bmp", true},
        {u"d:/art/logo 2.bmp", true},  // not there: the path is fine, the read fails later
        {u"\\\\server\\share\\x.bmp", false},  // a network path hands over the user's logon
        {u"//server/share/x.bmp", false},
        {u"\\\\?\\C:\\x.bmp", false},
        {u"\\\\.\\C:\\x.bmp", false},
        {u"\\\\?\\UNC\\server\\share\\x.bmp", false},
        {u"..\\..\\..\\..\\etc\\passwd", false},  // relative: wherever the process stands
        {u"logo.bmp", false},
        {u"\\logo.bmp", false},
        {u"C:logo.bmp", false},
        {u"C:\\Users\\..\\..\\x.bmp", false},
        {u"C:\\Users\\.\\x.bmp", false},
        {u"C:\\Users\\.. \\x.bmp", false},  // Windows reads ".. " as ".."
        {u"C:\\Users\\\\x.bmp", false},
        {u"C:\\x.bmp:stream", false},
        {u"C:\\x\\CON", false},  // a device, in every folder
        {u"C:\\x\\lpt1.bmp", false},
        {u"C:\\x\\*.bmp", false},
        {u"C:\\Users\\User\\Pictures\\Folder.bmp", false},  // a folder
        {u"C:\\Users\\User\\Pictures\\", false},
        {u"C:\\Users\\Other\\key.bmp", true},
        {u"C:\\Users\\User\\Pictures\\link.bmp", false},  // a link, to a file elsewhere
        {u"C:\\Users\\User\\Pictures\\gone.bmp", false},  // a link to nothing
        {u"C:\\Users\\User\\Linked\\key.bmp", false},      // in a folder that is a link
        {u"C:\\Users\\User\\Linked\\none.bmp", false},
        {u"c:\\users\\user\\linked\\key.bmp", false},      // the drive's names in any case
        {u"", false},
    };
    for (const Row& row : rows) {
        // Adds the path to a failure message, as the rows share one expectation.
        SCOPED_TRACE(WStringToUtf8(row.path));
        EXPECT_EQ(IsWatermarkBitmapPathAllowed(row.path), row.allowed);
    }
    // "C:\" counts as three characters: 3 + 258 = 261 is one more than the record holds, 3 + 257 =
    // 260 just fits.
    EXPECT_FALSE(IsWatermarkBitmapPathAllowed(u"C:\\" + std::u16string(258, u'a'))) << "longer than the record";
    EXPECT_TRUE(IsWatermarkBitmapPathAllowed(u"C:\\" + std::u16string(257, u'a'))) << "260 characters";
}

}  // namespace
