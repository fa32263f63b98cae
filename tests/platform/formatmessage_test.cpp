#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// FormatMessageW from a string with an array of string inserts, into an allocated buffer.
bool Format(const std::u16string& format, const std::vector<std::u16string>& inserts, std::u16string& out,
            DWORD extraFlags = 0) {
    std::vector<DWORD_PTR> args;
    for (const auto& insert : inserts) {
        args.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
    }
    LPWSTR buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                 FORMAT_MESSAGE_ARGUMENT_ARRAY | extraFlags,
                             format.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                             reinterpret_cast<va_list*>(args.data()));
    if (n == 0) {
        return false;
    }
    out.assign(buffer, n);
    EXPECT_EQ(buffer[n], 0);
    EXPECT_EQ(LocalFree(buffer), nullptr);
    return true;
}

TEST(FormatMessageTest, ExpandsInsertsAndEscapes) {
    struct Case {
        std::u16string format;
        std::u16string result;
    };
    const std::vector<std::u16string> inserts = {u"A4", u"210", u"297", u"4", u"5", u"6", u"7", u"8", u"9", u"ten",
                                                 u"eleven"};
    const Case cases[] = {
        {u"%1 (%2 x %3 mm)", u"A4 (210 x 297 mm)"},
        {u"%3%2%1", u"297210A4"},
        {u"%1!s! end", u"A4 end"},
        {u"%10 and %11", u"ten and eleven"},
        {u"%1%0 never", u"A4"},
        {u"100%% sure%.%!% x", u"100% sure.! x"},
        {u"a%nb", u"a\r\nb"},
        {u"", u""},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases) {
        std::u16string out = u"unset";
        if (c.result.empty()) {
            EXPECT_FALSE(Format(c.format, inserts, out)) << "empty result";
            continue;
        }
        ASSERT_TRUE(Format(c.format, inserts, out));
        EXPECT_EQ(out, c.result);
    }
}

TEST(FormatMessageTest, IgnoreInsertsKeepsThemAsWritten) {
    WCHAR buffer[32];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"%1 and %2!s!%%", 0, 0,
                             buffer, 32, nullptr);
    ASSERT_EQ(n, 13u);
    EXPECT_EQ(std::u16string(buffer), u"%1 and %2!s!%");
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"longer than four", 0,
                             0, buffer, 4, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FormatMessageTest, UnsupportedRequestsFail) {
    WCHAR buffer[32];
    DWORD_PTR args[] = {1};
    struct Case {
        DWORD flags;
        const char16_t* format;
        DWORD error;
    };
    const Case cases[] = {
        {FORMAT_MESSAGE_FROM_SYSTEM, u"x", ERROR_CALL_NOT_IMPLEMENTED},
        {FORMAT_MESSAGE_FROM_STRING, u"x", ERROR_CALL_NOT_IMPLEMENTED},  // va_list arguments
        {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!d!", ERROR_CALL_NOT_IMPLEMENTED},
        {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!s", ERROR_INVALID_PARAMETER},
        {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | 80, u"x", ERROR_CALL_NOT_IMPLEMENTED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(c.flags, c.format, 0, 0, buffer, 32, reinterpret_cast<va_list*>(args)), 0u);
        EXPECT_EQ(GetLastError(), c.error) << c.flags;
    }
}

}  // namespace
