// Header and footer: the positional formatter, the date orders, the block the document start
// fills, the login user name's fallbacks and the font.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/printdc.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "docevents/docevent.h"
#include "pagecontent/headerfooter.h"
#include "pagefake.h"
#include "testmachine.h"

using namespace Kwpf;

namespace {

// Runs the formatter into a zeroed buffer and checks that the returned length leaves out the
// terminator. A capacity of 0 sets no limit that these cases run into, so expected texts have to
// stay below the 128 characters of the buffer.
std::u16string Format(const char16_t* format, std::initializer_list<PositionalArg> args, size_t capacity = 0) {
    WCHAR out[128] = {};
    const size_t length = FormatPositionalW(out, capacity, format, args);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(out));
    return out;
}

TEST(FormatPositional, Placeholders) {
    // Each format gets the same three arguments: the integer 2015 and the texts 03 and 05. A plain
    // placeholder takes the next argument in turn, while a number picks one by position counted
    // from 1, so "%2s/%3s/%1d" gives 03/05/2015.
    struct Case {
        const char16_t* format;
        std::u16string expected;
    } cases[] = {
        {u"Page %d", u"Page 2015"},
        {u"%2s/%3s/%1d", u"03/05/2015"},
        {u"%1d/%2s/%3s", u"2015/03/05"},
        {u"100%% %d", u"100% 2015"},
        {u"%x %", u"%x %"},
        {u"%D%s", u"03"},     // the integer is taken but not printed
        {u"%9d", u"%9d"},     // a number beyond the placeholders prints itself
        {u"%s", u"%s"},       // an integer where a text is wanted: never read as a text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.format, {2015, u"03", u"05"}), c.expected);
    }
    // With a capacity of 5 the eight-character text is left out whole rather than cut, and the
    // dash and the "x" behind it still fit.
    EXPECT_EQ(Format(u"Page %d", {7}), u"Page 7");
    // A segment that would reach the capacity is skipped; later ones still go in.
    EXPECT_EQ(Format(u"%s-%s", {u"abcdefgh", u"x"}, 5), u"-x");
}

TEST(FormatPositional, ManySegmentsEndAsText) {
    std::u16string format;
    for (int i = 0; i < 12; ++i) format += u"%da";
    const std::u16string out = Format(format.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Ten placeholders and nine literal segments; the rest is literal text.
    EXPECT_EQ(out.substr(0, 8), u"1a2a3a4a");
    // Twelve arguments are supplied, so a "%d" left in the output comes from the segment limit and
    // not from a lack of values.
    EXPECT_NE(out.find(u"%d"), std::u16string::npos);
}

class HeaderFooterTest : public KwTest::MachineTest {
protected:
    // Each test starts with a zeroed block of full size, so a field that nothing wrote reads as
    // empty and a position as 0. The printers are given the vector's address and write into it.
    void SetUp() override { block_.assign(kHeaderFooterBlockSize, 0); }
    // Reads the whole locale, changes the date order alone and writes it back, so the other locale
    // settings keep their values.
    static void SetDateOrder(int order) {
        KwPlat::LocaleSettings locale = KwPlat::GetLocale();
        locale.dateOrder = order;
        KwPlat::SetLocale(locale);
    }
    KwPageTest::PageMgr settings_;
    std::vector<BYTE> block_;
};

TEST_F(HeaderFooterTest, DateOrders) {
    SYSTEMTIME time{};
    time.wYear = 2015;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = 9;
    time.wMinute = 7;
    // Order 0 puts the month first, 1 the day and 2 the year. An order outside these, such as 7,
    // comes out like 2. Day and month are padded to two digits.
    const std::pair<int, const char16_t*> cases[] = {{0, u"03/05/2015"}, {1, u"05/03/2015"}, {2, u"2015/03/05"},
                                                     {7, u"2015/03/05"}};
    for (const auto& [order, text] : cases) {
        SetDateOrder(order);
        EXPECT_EQ(FormatHeaderFooterDate(time), text) << order;
    }
    EXPECT_EQ(FormatHeaderFooterTime(time), u"09:07");
}

// BuildBlock gathers the items switched on in the settings and writes them to their fixed offsets.
// The user name, date order, clock and document name all have to be in place before that call,
// because the block is filled during it.
TEST_F(HeaderFooterTest, BlockFromTheSettings) {
    KwPlat::SetUserName(u"alice");
    SetDateOrder(1);
    SYSTEMTIME clock{};
    clock.wYear = 2015;
    clock.wMonth = 3;
    clock.wDay = 5;
    clock.wHour = 12;
    KwPlat::SetClock(&clock);
    for (const char* item : {"HFUserNameToPrint", "HFDocNameToPrint", "HFDateToPrint", "HFTimeToPrint"}) {
        settings_.values[item] = "On";
    }
    settings_.values["HFUserIDToPrint"] = "Off";
    // Puts rubbish in the user ID field, so the empty text read back later shows that BuildBlock
    // clears an item that is switched off instead of skipping it.
    std::memset(block_.data() + kHfUserIdAt, 'x', 8);
    CHeaderFooterPrinter printer(&settings_, nullptr, nullptr, &block_, nullptr);
    // The name is longer than its field: of the 300 characters, 260 are read back.
    printer.SetDocumentName(std::u16string(300, u'd'));
    printer.BuildBlock();
    KwPlat::SetClock(nullptr);
    DWORD enabled = 0;
    // The first four bytes of the block are the enabled flag, copied out as a DWORD because the
    // block is a plain byte vector.
    std::memcpy(&enabled, block_.data(), 4);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfUserNameAt, kHfUserNameChars), u"alice");
    EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfUserIdAt, kHfUserIdChars), u"");
    EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfDocumentNameAt, kHfDocumentNameChars).size(), 260u);
    EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfDateAt, kHfDateChars), u"05/03/2015");
    EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfTimeAt, kHfTimeChars).size(), 5u);
    // Positions are the renderer's: untouched.
    EXPECT_EQ(CHeaderFooterPrinter::ReadPosition(block_, 0), 0);
    // Nothing switched on: not enabled.
    KwPageTest::PageMgr none;
    // This manager holds only the defaults of PageMgr, none of which is a header or footer item,
    // so the flag has to stay 0.
    std::vector<BYTE> empty(kHeaderFooterBlockSize, 0);
    CHeaderFooterPrinter quiet(&none, nullptr, nullptr, &empty, nullptr);
    quiet.BuildBlock();
    std::memcpy(&enabled, empty.data(), 4);
    EXPECT_EQ(enabled, 0u);
}

// Walks the fallbacks in order. The account name SYSTEM is not accepted as a login user, so the
// Winlogon value is looked up: a missing value fails, a blank one succeeds as "UnknownUser", and
// any other text is used as it stands.
TEST_F(HeaderFooterTest, LoginUserNameFallsBackToTheWinlogonDefault) {
    KwPlat::SetUserName(u"SYSTEM");
    std::u16string name;
    // No Winlogon default: a failure with an empty name.
    EXPECT_FALSE(CHeaderFooterPrinter::GetLoginUserName(name));
    EXPECT_EQ(name, u"");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // U+3000 is the ideographic space, so the value counts as blank only if wide spaces are
    // trimmed as well as ordinary ones. The sizes passed below are in bytes and include the
    // terminator, as REG_SZ data expects.
    const char16_t blank[] = u" \u3000 ";
    RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(blank), sizeof blank);
    EXPECT_TRUE(CHeaderFooterPrinter::GetLoginUserName(name));
    EXPECT_EQ(name, u"UnknownUser");
    const char16_t bob[] = u"bob";
    RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(bob), sizeof bob);
    EXPECT_TRUE(CHeaderFooterPrinter::GetLoginUserName(name));
    EXPECT_EQ(name, u"bob");
    RegCloseKey(key);
}

TEST_F(HeaderFooterTest, KeywordsColoursAndFont) {
    // In a place code the high byte is the column and the low byte the row: 0x0103 is left and
    // bottom. Item keywords have small codes such as 7, and an unknown keyword gives -1.
    EXPECT_EQ(CHeaderFooterPrinter::GetKeywordCode("LeftBottom"), 0x0103);
    EXPECT_EQ(CHeaderFooterPrinter::GetKeywordCode("OwnerNameForAllUser"), 7);
    EXPECT_EQ(CHeaderFooterPrinter::GetKeywordCode("Middle"), -1);
    EXPECT_EQ(CHeaderFooterPrinter::GetFontColour("Green"), RGB(99, 137, 101));
    // A colour name that is not known falls back to black.
    EXPECT_EQ(CHeaderFooterPrinter::GetFontColour("Pink"), RGB(0, 0, 0));
    settings_.values["HFFont"] = "DejaVu Sans";
    settings_.values["HFFontSize"] = "10";
    settings_.values["HFFontBold"] = "On";
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    CHeaderFooterPrinter printer(&settings_, nullptr, &devmode, &block_, nullptr);
    LOGFONTW font{};
    ASSERT_TRUE(printer.BuildFont(font));
    // 10 points at 600 dpi are 10 * 600 / 72 = 83.3 pixels, cut to 83. The minus sign makes
    // Windows take it as the character height rather than the cell height.
    EXPECT_EQ(font.lfHeight, -83);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Sans");
}

// The page-content fake with device attributes ("*Name:" -> value).
class AttributeMgr : public KwPageTest::PageMgr {
public:
    std::map<std::string, std::string> globals;
    // A missing attribute fails and leaves the caller's value as it was, so a test declares a
    // device capability simply by adding its entry.
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
};

// Follows the choice of the user ID. Without the job accounting attribute the account settings are
// ignored and the ID is user and computer, the latter in capitals. With it, the account mode
// selects the administrator or user settings; a popup name comes first, then an entered name, and
// the login name stands in when neither gives a text.
TEST_F(HeaderFooterTest, UserIdRules) {
    KwPlat::SetUserName(u"alice");
    SetEnvironmentVariableW(u"COMPUTERNAME", u"office1");
    struct Case {
        const char* what;
        bool jba;
        std::vector<std::pair<const char*, const char*>> settings;
        std::u16string expected;
    } cases[] = {
        {"without job accounting: user and computer", false, {{"AccountMode", "Administrator"},
                                                             {"AccountPopup_Admin", "On"}}, u"alice\\OFFICE1"},
        {"administrator, popup", true, {{"AccountMode", "Administrator"}, {"AccountPopup_Admin", "On"},
                                        {"JobOwnerName_Popup", "pop"}}, u"pop"},
        {"administrator, entered name", true, {{"AccountMode", "Administrator"}, {"AccountPopup_Admin", "Off"},
                                               {"SpecifyJobOwnerName_Admin", "EnterName"},
                                               {"JobOwnerName_Admin", "boss"}}, u"boss"},
        {"user, popup", true, {{"AccountMode", "User"}, {"AccountPopup_User", "On"},
                               {"JobOwnerName_Popup", "pop2"}}, u"pop2"},
        {"user, entered name", true, {{"AccountMode", "User"}, {"AccountPopup_User", "Off"},
                                      {"SpecifyJobOwnerName_User", "EnterName"}, {"JobOwnerName_User", "me"}}, u"me"},
        {"rule with an empty value: the login name", true, {{"AccountMode", "User"}, {"AccountPopup_User", "On"},
                                                            {"JobOwnerName_Popup", ""}}, u"alice"},
        {"no rule: the login name", true, {{"AccountMode", "User"}, {"AccountPopup_User", "Off"},
                                           {"SpecifyJobOwnerName_User", "UseLoginName"}}, u"alice"},
        {"long names are cut to 32 characters", true, {{"AccountMode", "User"}, {"AccountPopup_User", "On"},
                                                      {"JobOwnerName_Popup", "abcdefghijklmnopqrstuvwxyz0123456789"}},
         u"abcdefghijklmnopqrstuvwxyz012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttributeMgr settings;
        settings.values["HFUserIDToPrint"] = "On";
        // With PJL UTF-8 on, the ID does not take the ANSI code page route, which has its own
        // length rule and is tested on its own further down.
        settings.values["pfsst_PJLUTF8"] = "On";
        if (c.jba) settings.globals["*CapSupport_JBA:"] = "True";
        for (const auto& [feature, value] : c.settings) settings.values[feature] = value;
        // Block and manager are new for each case, so neither settings nor text carry over from
        // the one before.
        std::vector<BYTE> block(kHeaderFooterBlockSize, 0);
        CHeaderFooterPrinter printer(&settings, nullptr, nullptr, &block, nullptr);
        printer.BuildBlock();
        EXPECT_EQ(CHeaderFooterPrinter::ReadField(block, kHfUserIdAt, kHfUserIdChars), c.expected);
    }
    // Removes the variable again, since the environment belongs to the whole test process.
    SetEnvironmentVariableW(u"COMPUTERNAME", nullptr);
}

// The renderer's block places each item at one of the six places or nowhere. An item at any
// other code is not printed: 0, which would repeat it over the page copy by copy, among them.
TEST_F(HeaderFooterTest, AnswerPositionsOutsideTheSixPlacesAreNotPrinted) {
    const std::u16string printer = u"KW Header Footer Answers";
    std::vector<BYTE> answer(kHeaderFooterBlockSize, 0);
    const DWORD enabled = 1;
    std::memcpy(answer.data() + kHfEnabledAt, &enabled, sizeof enabled);
    // Copies the text with its terminator, so that reading the field stops there.
    auto put = [&](size_t at, const std::u16string& text) {
        std::memcpy(answer.data() + at, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    };
    put(kHfUserNameAt, u"jdoe");
    put(kHfUserIdAt, u"JD");
    put(kHfDocumentNameAt, u"Report");
    put(kHfDateAt, u"2015/03/05");
    put(kHfTimeAt, u"10:30");
    // Only 0x0103 and 0x0303 name real places, bottom left and bottom right. The others try zero,
    // a huge value, a column and row just past the last, and a negative number.
    const int16_t positions[kHfItemCount] = {0, 0x7FFF, 0x0103, 0x0404, -2, 0x0303};
    std::memcpy(answer.data() + kHfPositionsAt, positions, sizeof positions);
    std::vector<int> escapes;
    // Plays the renderer: it logs each escape in order, answers the read request with the prepared
    // block if the caller's buffer is large enough, and reports success. It holds references to
    // locals of this test, which is why it is taken off again at the end.
    KwPlat::SetEscapeHandler(printer, [&](HDC, const std::u16string&, int escape, int, const void*, int outSize,
                                          void* output) {
        escapes.push_back(escape);
        if (escape == PCLESC_READ_HEADER_FOOTER && output && outSize >= static_cast<int>(answer.size())) {
            std::memcpy(output, answer.data(), answer.size());
        }
        return 1;
    });
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 300;
    settings_.values["HFFontSize"] = "10";
    CHeaderFooterPrinter hf(&settings_, nullptr, &devmode, &block_, nullptr);
    PclPageRecord page{};
    // At 300 dpi this is an area of 8 by 11 inches, the same for both rectangles of the page.
    page.first = page.second = RECT{0, 0, 2400, 3300};
    EXPECT_EQ(hf.PrintPage(dc, page, 0), 1);
    // Two items placed (the document name at the bottom left, the time at the bottom right):
    // one offset each, between the bracket's opening and closing.
    const std::vector<int> expected = {PCLESC_READ_HEADER_FOOTER, PCLESC_HEADER_FOOTER_BRACKET, PCLESC_WATERMARK_OFFSET,
                                       PCLESC_WATERMARK_OFFSET, PCLESC_HEADER_FOOTER_BRACKET};
    EXPECT_EQ(escapes, expected);
    DeleteDC(dc);
    KwPlat::SetEscapeHandler(printer, nullptr);
}

// The limit on this route counts bytes in the code page, not characters: 16 Japanese characters
// take 32 bytes in code page 932 and fit, while 17 take 34 and leave the field empty.
TEST_F(HeaderFooterTest, AnsiCopyLeavesOutWhatDoesNotFit) {
    AttributeMgr settings;  // PJL UTF-8 off: the text goes through the ANSI code page
    CHeaderFooterPrinter printer(&settings, nullptr, nullptr, &block_, nullptr);
    struct Case {
        unsigned codePage;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {1252, std::u16string(32, u'a'), std::u16string(32, u'a')},
        {1252, std::u16string(33, u'a'), u""},  // one character too many: empty, not cut
        {1252, u"caf\u00e9", u"caf\u00e9"},
        {1252, u"\u65e5\u672c", u"??"},          // not in the code page
        {932, std::u16string(16, u'\u65e5'), std::u16string(16, u'\u65e5')},
        {932, std::u16string(17, u'\u65e5'), u""},  // 34 bytes in the code page
    };
    for (const Case& c : cases) {
        KwPlat::SetAnsiCodePage(c.codePage);
        // Fills the start of the field, so an empty result has to come from CopyText clearing it
        // and not from the zeroed block.
        std::memset(block_.data() + kHfUserIdAt, 'x', 16);
        printer.CopyText(c.text, kHfUserIdAt, kHfUserIdChars);
        EXPECT_EQ(CHeaderFooterPrinter::ReadField(block_, kHfUserIdAt, kHfUserIdChars), c.expected)
            << c.codePage << " " << c.text.size();
    }
    // The code page is a setting of the whole process, so 1252 is set again for the tests that
    // follow.
    KwPlat::SetAnsiCodePage(1252);
}

}  // namespace
