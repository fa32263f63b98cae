// Locale information: text and number items, size queries, settable user locale, UI languages.
#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// Puts the default locale back before and after each test, so the Japanese settings of one test
// cannot reach another.
class LocaleTest : public KwTest::MachineTest {
protected:
    void SetUp() override { KwPlat::SetLocale(KwPlat::LocaleSettings{}); }
    void TearDown() override { KwPlat::SetLocale(KwPlat::LocaleSettings{}); }

    // Returns an item as text. The count from GetLocaleInfoW includes the terminating zero, so "1"
    // comes back as 2 and one is taken off. A failure gives a marker that matches no expected
    // text.
    static std::u16string Text(LCID lcid, LCTYPE type) {
        WCHAR buf[64] = {};
        int n = GetLocaleInfoW(lcid, type, buf, 64);
        return n > 0 ? std::u16string(buf, static_cast<size_t>(n - 1)) : u"<failed>";
    }
    // Reads an item as a number. The DWORD is passed as a buffer of two WCHARs, its four bytes,
    // and the call must answer 2. The start value makes an unwritten result easy to spot.
    static DWORD Number(LCID lcid, LCTYPE type) {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(GetLocaleInfoW(lcid, type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
        return value;
    }
};

TEST_F(LocaleTest, DefaultsAreUnitedStates) {
    struct Case {
        LCTYPE type;
        std::u16string text;
    } cases[] = {
        {LOCALE_ICOUNTRY, u"1"},  {LOCALE_IMEASURE, u"1"},          {LOCALE_SDECIMAL, u"."},
        {LOCALE_IDATE, u"0"},     {LOCALE_ILANGUAGE, u"0409"},      {LOCALE_SLANGUAGE, u"English (United States)"},
        {LOCALE_SNAME, u"en-US"}, {LOCALE_SISO3166CTRYNAME, u"US"},
    };
    // The user default, the system default and the explicit 0x0409 must all give the same answers.
    for (LCID lcid : {LCID{LOCALE_USER_DEFAULT}, LCID{LOCALE_SYSTEM_DEFAULT}, LCID{0x0409}}) {
        for (const auto& c : cases) EXPECT_EQ(Text(lcid, c.type), c.text) << lcid << " " << c.type;
    }
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), 1u);
    // The text form "0409" is hexadecimal, so the number is 0x409 and not 409.
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE), 0x409u);
    EXPECT_EQ(GetUserDefaultLCID(), 0x409u);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x409);
}

TEST_F(LocaleTest, SizeQueriesAndShortBuffers) {
    // "English (United States)" has 23 characters, and the terminating zero makes 24.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, nullptr, 0), 24);
    WCHAR small[5];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, small, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, nullptr, 0), 2);
    // A number takes two WCHARs, so room for one is too short.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, small, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Text items have no number; unknown items and locales fail.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, small, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, small, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_ICOUNTRY, small, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_EQ(Text(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_NOUSEROVERRIDE), u"1");
}

// Replaces the user locale with values that mostly differ from the defaults, so an answer still
// taken from the defaults shows up.
TEST_F(LocaleTest, TestsSetTheUserLocale) {
    KwPlat::LocaleSettings japan;
    japan.lcid = 0x0411;
    japan.countryCode = 81;
    japan.measureSystem = 0;
    japan.decimalSeparator = u",";
    japan.dateOrder = 2;
    japan.localeName = u"ja-JP";
    japan.uiLanguage = 0x0411;
    japan.uiLanguageName = u"ja-JP";
    KwPlat::SetLocale(japan);
    EXPECT_EQ(Text(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"81");
    EXPECT_EQ(Text(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), u"0");
    EXPECT_EQ(Text(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(Number(LOCALE_USER_DEFAULT, LOCALE_IDATE), 2u);
    // No field above holds this two-letter code on its own.
    EXPECT_EQ(Text(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"ja");
    EXPECT_EQ(GetUserDefaultLCID(), 0x411u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x411u);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x411);
    // A named locale other than the user's answers its own values.
    EXPECT_EQ(Text(0x0409, LOCALE_ICOUNTRY), u"1");
    EXPECT_EQ(Text(0x0407, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(Number(0x0809, LOCALE_IMEASURE), 0u);
}

// Reaches the function through GetProcAddress, so its export by that name is tested as well. On
// input size is the room in the buffer, on output the length used.
TEST_F(LocaleTest, PreferredUiLanguagesThroughKernel32) {
    HMODULE kernel = LoadLibraryA("Kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    using Fn = BOOL (*)(DWORD, ULONG*, PWSTR, ULONG*);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserPreferredUILanguages")));
    ASSERT_NE(fn, nullptr);
    ULONG count = 0, size = 0;
    ASSERT_TRUE(fn(MUI_LANGUAGE_ID, &count, nullptr, &size));
    // The list ends with an extra zero: four digits, their zero and the closing zero make 6.
    EXPECT_EQ(size, 6u);
    std::vector<WCHAR> buf(size);
    ASSERT_TRUE(fn(MUI_LANGUAGE_ID, &count, buf.data(), &size));
    EXPECT_EQ(count, 1u);
    // The length is given explicitly because a string built from the bare literal would stop at
    // the first zero.
    EXPECT_EQ(std::u16string(buf.data(), size), std::u16string(u"0409\0\0", 6));
    // Too small for "en-US" and its two zeros, which need 7.
    ULONG small = 3;
    SetLastError(0);
    EXPECT_FALSE(fn(MUI_LANGUAGE_NAME, &count, buf.data(), &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    buf.resize(16);
    size = 16;
    ASSERT_TRUE(fn(MUI_LANGUAGE_NAME, &count, buf.data(), &size));
    EXPECT_EQ(std::u16string(buf.data(), size), std::u16string(u"en-US\0\0", 7));
    // The two flags ask for different forms of the same list, so together they are refused.
    EXPECT_FALSE(fn(MUI_LANGUAGE_ID | MUI_LANGUAGE_NAME, &count, buf.data(), &size));
    FreeLibrary(kernel);
}

}  // namespace
