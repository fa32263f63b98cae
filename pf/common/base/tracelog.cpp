/*
 * Writes diagnostic lines to a log file in the temporary folder. TraceLog filters by level, builds
 * one line in a fixed buffer and hands it to AppendTraceLine, which adds the time and opens,
 * extends and closes the file for that single line. The minimum level is an atomic and the log
 * name sits behind a mutex, so both can be changed while other threads trace. AppendTraceLine does
 * no level check of its own.
 */
#include "base/tracelog.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Kwps {

namespace {

std::atomic<int> g_minimumLevel{0};

// A function-local static is built on first use, so tracing from another file's static initialiser
// still finds a constructed mutex.
std::mutex& NameMutex() {
    static std::mutex m;
    return m;
}

std::u16string& LogName() {
    static std::u16string name;
    return name;
}

const char* LevelName(int level) {
    static const char* const kNames[] = {"NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT"};
    if (level < 0 || level > kTraceAssert) return "";
    return kNames[level];
}

// Appends a formatted piece to the line, cutting it at the buffer's end.
void AppendFormatted(char* line, size_t size, size_t& used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void AppendFormatted(char* line, size_t size, size_t& used, const char* format, ...) {
    // Keeps used at or below size - 1, which leaves room for the terminating zero.
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line + used, size - used, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what fitted, hence the clamp: with size 256,
    // used 250 and n 20, used becomes 255, not 270.
    if (n > 0) used = std::min(size - 1, used + static_cast<size_t>(n));
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
}

}  // namespace

void SetTraceLevel(int minimumLevel) { g_minimumLevel.store(minimumLevel); }

int GetTraceLevel() { return g_minimumLevel.load(); }

void SetTraceLogName(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(NameMutex());
    LogName() = name;
}

std::u16string GetTraceLogName() {
    std::lock_guard<std::mutex> lock(NameMutex());
    return LogName();
}

int TraceLog(int level, const char* sourcePath, int line, const char* function, const char* format, ...) {
    if (format == nullptr) return -1;
    const int minimum = g_minimumLevel.load();
    // Zero needs its own test, because as a plain threshold it would let every level from 0 up
    // through.
    if (minimum == 0 || level < minimum) return 0;

    char text[256] = {};
    size_t used = 0;
    AppendFormatted(text, sizeof(text), used, "KWPS[%s]: ", LevelName(level));
    if (sourcePath != nullptr && *sourcePath != '\0') {
        const char* slash = std::strrchr(sourcePath, '\\');
        AppendFormatted(text, sizeof(text), used, "%s(%d): ", slash != nullptr ? slash + 1 : sourcePath, line);
    }
    if (function != nullptr && *function != '\0') AppendFormatted(text, sizeof(text), used, "%s: ", function);
    if (used + 1 < sizeof(text)) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text + used, sizeof(text) - used, format, args);
        va_end(args);
    }
    AppendTraceLine(text);
    return 0;
}

void AppendTraceLine(const char* text) {
    if (text == nullptr) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);

    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH - 1) return;
    std::u16string path(folder, length);
    path += GetTraceLogName();
    path += u".log";

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // OPEN_ALWAYS leaves the position at the start of an existing file, so without this move older
    // lines would be overwritten.
    SetFilePointer(file, 0, nullptr, FILE_END);
    size_t textLength = std::strlen(text);
    // A text with a line feed in it gives up its last character, so that a line that already
    // ends in a line feed ends with CR LF only.
    if (textLength > 0 && std::strchr(text, '\n') != nullptr) --textLength;
    if (WriteAll(file, stamp, std::strlen(stamp)) && WriteAll(file, text, textLength)) WriteAll(file, "\r\n", 2);
    CloseHandle(file);
}

}  // namespace Kwps
