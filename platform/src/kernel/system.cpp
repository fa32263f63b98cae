// User name, wall clock, tick counts and the performance counter.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

namespace {

// Guards both the user name override and the frozen clock. As a function-local static it is built
// on first use, so initializers in other files may call in early.
std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}

// An empty string means no override. Access only with StateMutex held.
std::u16string& UserNameOverride() {
    static std::u16string name;
    return name;
}

std::optional<SYSTEMTIME>& FrozenClock() {
    static std::optional<SYSTEMTIME> clock;
    return clock;
}

// The override wins, then the USER variable, then a fixed name, so the result is not empty merely
// because the environment is bare. The override is copied while the lock is still held.
std::u16string CurrentUserName() {
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        if (!UserNameOverride().empty()) return UserNameOverride();
    }
    const char* user = std::getenv("USER");
    if (user != nullptr && *user != '\0') return KwPlatInternal::Utf8ToUtf16(user);
    return u"User";
}

// tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
SYSTEMTIME FromTm(const std::tm& tm, int milliseconds) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(milliseconds);
    return st;
}

// The current UTC moment as Unix seconds and milliseconds, from the frozen clock when set.
void Now(std::time_t& seconds, int& milliseconds) {
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        const std::optional<SYSTEMTIME>& frozen = FrozenClock();
        if (frozen) {
            std::tm tm{};
            tm.tm_year = frozen->wYear - 1900;
            tm.tm_mon = frozen->wMonth - 1;
            tm.tm_mday = frozen->wDay;
            tm.tm_hour = frozen->wHour;
            tm.tm_min = frozen->wMinute;
            tm.tm_sec = frozen->wSecond;
            // timegm reads the fields as UTC whatever the time zone. The weekday in the frozen
            // value is not used; callers get one recomputed from the date.
            seconds = timegm(&tm);
            // Keeps the milliseconds below one second even if the value set was larger.
            milliseconds = frozen->wMilliseconds % 1000;
            return;
        }
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Both results come from a single reading so that they belong together: 1700000000123 ms
    // splits into 1700000000 s and 123 ms.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    seconds = static_cast<std::time_t>(ms / 1000);
    milliseconds = static_cast<int>(ms % 1000);
}

// Elapsed time from a clock that does not go backwards. SetClock has no effect on it, so ticks
// keep running while the wall clock is frozen.
uint64_t SteadyNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

namespace KwPlat {

void SetUserName(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(StateMutex());
    UserNameOverride() = name;
}

// The clock stands still at the given UTC moment until the next call; null returns to the system
// clock.
void SetClock(const _SYSTEMTIME* utcOrNull) {
    std::lock_guard<std::mutex> lock(StateMutex());
    if (utcOrNull == nullptr)
        FrozenClock().reset();
    else
        FrozenClock() = *utcOrNull;
}

}  // namespace KwPlat

BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
    if (pcbBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = CurrentUserName();
    // Counted in characters with the terminator, so "Ann" needs 4. The same figure is written back
    // on success and when the buffer is too small.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (lpBuffer == nullptr || *pcbBuffer < needed) {
        *pcbBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // copy writes no terminator, so it is added separately.
    name.copy(lpBuffer, name.size());
    lpBuffer[name.size()] = u'\0';
    *pcbBuffer = needed;
    return TRUE;
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr) return;
    std::time_t seconds = 0;
    int milliseconds = 0;
    Now(seconds, milliseconds);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    *lpSystemTime = FromTm(tm, milliseconds);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr) return;
    std::time_t seconds = 0;
    int milliseconds = 0;
    Now(seconds, milliseconds);
    std::tm tm{};
    // Now always yields UTC; the local time zone is applied only here, to a frozen clock as well.
    localtime_r(&seconds, &tm);
    *lpSystemTime = FromTm(tm, milliseconds);
}

ULONGLONG GetTickCount64() { return SteadyNanoseconds() / 1000000u; }

// Keeps the low 32 bits, so it wraps to zero after 2^32 ms, about 49.7 days. Unsigned subtraction
// of two readings still gives the right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (lpFrequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = 1000000000;  // the counter counts nanoseconds
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (lpPerformanceCount == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must stay in the unit QueryPerformanceFrequency reports, as callers divide one by the other.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(SteadyNanoseconds());
    return TRUE;
}
