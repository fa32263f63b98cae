// The watermark record and the wm settings.
#include "watermark/wminfo.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <locale.h>

#include "base/debuglog.h"
#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "uihost/hostpath.h"
#include "uihost/hosttime.h"

namespace Kwpf {

namespace {

// In each of these tables the index of a name is the number kept in the record. The order must
// therefore agree with the constants that code compares with, such as WM_TYPE_TIMESTAMP.
constexpr const char* kTypeNames[] = {"Text", "Bitmap", "TimeStamp"};
constexpr const char* kTimeFormatNames[] = {"DateAndTime",         "Date", "Time", "WeekdayDateAndTime",
                                            "WeekdayAndDate",      "WeekdayDateTimeAndTimeZone",
                                            "DateTimeAndTimeZone", "TimeAndTimeZone"};
// Runs parallel to kTimeFormatNames: index 3 is "WeekdayDateAndTime" there and "%a %x %X" here. A
// format added to one table needs its counterpart at the same index in the other.
constexpr const char* kTimeFormatPatterns[] = {"%x %X", "%x", "%X", "%a %x %X", "%a %x", "%a %x %X %Z",
                                               "%x %X %Z", "%X %Z"};
// Rows from top to bottom, each from left to right, so the index is row * 3 + column: "Center" is
// 1 * 3 + 1 = 4.
constexpr const char* kPositionNames[] = {"LeftTop", "Top",        "RightTop", "Left",       "Center",
                                          "Right",   "LeftBottom", "Bottom",   "RightBottom"};
constexpr const char* kBorderNames[] = {"Off", "Circle", "Square"};

// The match is exact, including case, and an unknown name gives -1. The table's length comes from
// its type, so a longer table needs no change here.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<int>(i);
    }
    return -1;
}

// A number outside the table gives null instead of reading past its end; StoreToSettings relies on
// this for records with unknown values.
template <size_t N>
const char* NameAt(const char* const (&names)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : nullptr;
}

// Copies a text into a fixed field, cut to the field's room: the field always ends in a NUL.
void CopyIntoField(WCHAR* field, size_t units, const std::u16string& text) {
    // Clearing the whole field removes the rest of a longer earlier text and supplies the final
    // NUL. With room for 4 units, "Draft" is stored as "Dra". The room must be at least 1, as
    // units - 1 would wrap around at 0.
    std::memset(field, 0, units * sizeof(WCHAR));
    const size_t count = std::min(text.size(), units - 1);
    std::memcpy(field, text.data(), count * sizeof(WCHAR));
}

// "en-US" -> "en_US.UTF-8": the host locale for the user's locale name.
std::string HostLocaleName() {
    WCHAR name[85] = {};
    // An empty result tells FormatWatermarkTime to go straight to its fallback locales.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, name, static_cast<int>(std::size(name))) <= 0) return {};
    std::string host = WStringToUtf8(name);
    for (char& c : host) {
        if (c == '-') c = '_';
    }
    return host.empty() ? host : host + ".UTF-8";
}

}  // namespace

int WatermarkTypeFromName(const std::string& name) { return IndexOf(kTypeNames, name); }
const char* WatermarkTypeName(int type) { return NameAt(kTypeNames, type); }
int WatermarkTimeFormatFromName(const std::string& name) { return IndexOf(kTimeFormatNames, name); }
const char* WatermarkTimeFormatName(int number) { return NameAt(kTimeFormatNames, number); }
const char* WatermarkTimeFormatPattern(int number) { return NameAt(kTimeFormatPatterns, number); }
int WatermarkPositionFromName(const std::string& name) { return IndexOf(kPositionNames, name); }
const char* WatermarkPositionName(int position) { return NameAt(kPositionNames, position); }
int WatermarkBorderFromName(const std::string& name) { return IndexOf(kBorderNames, name); }
const char* WatermarkBorderName(int border) { return NameAt(kBorderNames, border); }

// Returns false without touching the text when an argument is unusable, the local time cannot be
// worked out or no locale can be made. On success the text is cut to the capacity and ends in a
// NUL.
bool FormatWatermarkTime(const char* pattern, WCHAR* text, size_t capacity) {
    if (!pattern || !text || capacity == 0) return false;
    // The platform's clock, taken to the host's local time with its zone name.
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    const time_t moment = UtcSeconds(utc);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return false;

    // A locale object of its own for this one call; the process's locale stays as it is.
    locale_t locale = nullptr;
    const std::string host = HostLocaleName();
    // The user's locale decides how %x, %X and %a come out. A host that does not have it installed
    // returns null, and the neutral locales are tried in turn.
    if (!host.empty()) locale = newlocale(LC_ALL_MASK, host.c_str(), nullptr);
    if (!locale) locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (!locale) locale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!locale) return false;
    // The patterns are plain ASCII, so widening them character by character is enough.
    std::wstring wide(pattern, pattern + std::strlen(pattern));
    wchar_t buffer[kWmTextUnits * 2] = {};
    // The count is 0 when the result does not fit the buffer, and the text then becomes empty.
    const size_t written = wcsftime_l(buffer, std::size(buffer), wide.c_str(), &local, locale);
    // The locale is released right after its only use; no return lies between its creation and
    // this line.
    freelocale(locale);
    // wchar_t is UTF-32 here: each character becomes one or two UTF-16 units.
    std::u16string result;
    for (size_t i = 0; i < written; ++i) {
        const char32_t c = static_cast<char32_t>(buffer[i]);
        if (c >= 0x10000) {
            // A character beyond 0xFFFF is split into a surrogate pair. For 0x1F600 the remainder
            // is 0xF600: its upper bits, 0x3D, give 0xD83D, and its lower ten bits, 0x200, give
            // 0xDE00.
            result.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    CopyIntoField(text, capacity, result);
    return true;
}

// The caller's record is written only after a complete load. On failure it stays as it was,
// although desc_ may already hold some of the new values.
bool CWatermarkInfo::GetDesc(WatermarkDesc& desc) {
    if (!LoadFromSettings()) return false;
    desc = desc_;
    return true;
}

// The format is read from the settings, not from desc_, so this works without an earlier load.
bool CWatermarkInfo::FormatTimeStamp(WCHAR* text, size_t capacity) {
    std::string name;
    if (!manager_ || FAILED(manager_->GetOptionString("wmTimeFormat", name))) return false;
    const int number = WatermarkTimeFormatFromName(name);
    if (number < 0) return false;
    return FormatWatermarkTime(WatermarkTimeFormatPattern(number), text, capacity);
}

namespace {

// The names Windows keeps for devices in every folder ("CON", "LPT1.bmp" ...).
bool IsDeviceName(const std::u16string& part) {
    std::string base;
    // Only the part before the first dot counts, in upper case and without trailing blanks: "con
    // .txt" is compared as "CON".
    for (char16_t c : part.substr(0, part.find(u'.'))) {
        if (c > 0x7F) return false;
        base += static_cast<char>(c >= u'a' && c <= u'z' ? c - 0x20 : c);
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : kNames) {
        if (base == name) return true;
    }
    // Exactly one digit must follow, so "lpt1.bmp" matches while "COM10" and "COMA" do not.
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

}  // namespace

// Accepts only a full path on a drive letter, so a network path, which starts with two separators,
// fails at the first character. The shape of the text is checked before the file system is asked.
// The upper length limit leaves room for the NUL, so an accepted path fits the record's bitmap
// field uncut.
bool IsWatermarkBitmapPathAllowed(const std::u16string& path) {
    if (path.size() < 4 || path.size() >= static_cast<size_t>(kWmBitmapUnits)) return false;
    const char16_t drive = path[0];
    if (!((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z')) || path[1] != u':' ||
        (path[2] != u'\\' && path[2] != u'/')) {
        return false;
    }
    size_t start = 3;
    // The bound includes path.size() so that a trailing separator is noticed. For "C:\a\" the part
    // "a" ends at 4, start becomes 5, which equals the size, and the next part is empty and
    // refused. For "C:\a" start becomes 5 with a size of 4, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(start, end - start);
        // Empty parts ("C:\\x" or a trailing separator) and parts of dots and blanks, which
        // Windows reads as "." or "..".
        if (part.find_first_not_of(u". ") == std::u16string::npos) return false;
        for (char16_t c : part) {
            // Besides control characters and wildcards this refuses a further colon, which would
            // name a stream inside a file.
            if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|') {
                return false;
            }
        }
        if (IsDeviceName(part)) return false;
        start = end + 1;
    }
    // A link, or a folder on the way that is one, would have the picture read from wherever it
    // points.
    if (PathPassesThroughLink(path)) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path whose attributes cannot be read, such as one that does not exist, is allowed; an
    // existing folder is not. A true result therefore does not promise that the file can be
    // opened.
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Only writes the log line; refusing the bitmap is up to the caller. The second argument says in
// that line where the path came from.
void LogRefusedWatermarkBitmap(const std::u16string& path, const char* from) {
    CLog() << "The watermark bitmap \"" << WStringToUtf8(path) << "\" (" << from
           << ") is not a file of this computer's drives: it is not opened.\n";
}

// Fills desc_ field by field and stops at the first setting that cannot be read or has an unknown
// name, leaving the later fields as they were. Every kind of watermark needs the shared settings
// to be readable, even those it does not use: a text watermark still fails without wmBitmap.
bool CWatermarkInfo::LoadFromSettings() {
    if (!manager_) return false;
    std::string word;
    if (FAILED(manager_->GetOptionString("wmType", word))) return false;
    const int type = WatermarkTypeFromName(word);
    if (type < 0) return false;
    desc_.type = type;

    if (type == WM_TYPE_TIMESTAMP) {
        if (FAILED(manager_->GetOptionString("wmTimeFormat", word))) return false;
        const int format = WatermarkTimeFormatFromName(word);
        if (format < 0) return false;
        desc_.timeFormat = format;
        // The text of a time stamp is made from the clock at the moment of loading, and wmText is
        // not read. Each load can therefore give a different text.
        if (!FormatTimeStamp(desc_.text, kWmTextUnits)) return false;
    } else {
        std::u16string text;
        if (FAILED(manager_->GetOptionW("wmText", text))) return false;
        CopyIntoField(desc_.text, kWmTextUnits, text);
    }

    std::u16string bitmap;
    if (FAILED(manager_->GetOptionW("wmBitmap", bitmap))) return false;
    CopyIntoField(desc_.bitmap, kWmBitmapUnits, bitmap);

    // The buffer starts zeroed, so bytes that the manager does not fill reach the font as zeros.
    // Its size goes in as the room available.
    BYTE font[sizeof(LOGFONTW)] = {};
    DWORD size = sizeof(font);
    if (FAILED(manager_->GetOptionValue("wmLogfont", font, &size))) return false;
    std::memcpy(&desc_.font, font, sizeof(font));

    int value = 0;
    if (FAILED(manager_->GetOptionInt("wmColor", value))) return false;
    desc_.color = static_cast<COLORREF>(value);
    if (FAILED(manager_->GetOptionInt("wmAngle", value))) return false;
    // Angle, scale and density are kept in 16 bits, so a setting must lie between -32768 and 32767
    // to survive the conversion.
    desc_.angle = static_cast<int16_t>(value);
    if (FAILED(manager_->GetOptionInt("wmScale", value))) return false;
    desc_.scale = static_cast<int16_t>(value);
    if (FAILED(manager_->GetOptionInt("wmDensity", value))) return false;
    desc_.density = static_cast<int16_t>(value);

    if (FAILED(manager_->GetOptionString("wmPosition", word))) return false;
    const int position = WatermarkPositionFromName(word);
    if (position < 0) return false;
    desc_.position = position;

    if (FAILED(manager_->GetOptionInt("wmHorizontal", value))) return false;
    desc_.horizontal = value;
    if (FAILED(manager_->GetOptionInt("wmVertical", value))) return false;
    desc_.vertical = value;

    if (FAILED(manager_->GetOptionString("wmBorder", word))) return false;
    const int border = WatermarkBorderFromName(word);
    if (border < 0) return false;
    desc_.border = border;

    if (FAILED(manager_->GetOptionString("wmRepeatOnWholePage", word))) return false;
    // Both pairs of words are understood on reading, while StoreToSettings writes only "On" and
    // "Off".
    if (word == "On" || word == "True") {
        desc_.repeatOnWholePage = true;
    } else if (word == "Off" || word == "False") {
        desc_.repeatOnWholePage = false;
    } else {
        return false;
    }
    return true;
}

// Unlike loading, storing does not stop at a failure: the remaining settings are still attempted.
// True means that at least one write succeeded, not that all did.
bool CWatermarkInfo::StoreToSettings() {
    if (!manager_) return false;
    bool written = false;
    // An earlier success is kept when a later write fails. The write itself is the argument, so it
    // is carried out whatever the flag already says.
    auto note = [&written](HRESULT hr) { written = SUCCEEDED(hr) || written; };
    // An unknown type is skipped and the setting keeps its value; position and border are treated
    // the same way below.
    if (const char* type = WatermarkTypeName(desc_.type)) note(manager_->SetOptionString("wmType", type));
    // The fields are NUL-terminated by construction; a record copied in from outside may not
    // be, so the length never runs past the field.
    auto fieldText = [](const WCHAR* field, size_t units) {
        size_t length = 0;
        while (length < units && field[length]) ++length;
        return std::u16string(field, length);
    };
    // For a record loaded as a time stamp this is the formatted time, not text that the user
    // typed.
    note(manager_->SetOptionW("wmText", fieldText(desc_.text, kWmTextUnits)));
    const char* format = WatermarkTimeFormatName(desc_.timeFormat);
    // An unknown time format is written as an empty word rather than skipped.
    note(manager_->SetOptionString("wmTimeFormat", format ? format : ""));
    note(manager_->SetOptionW("wmBitmap", fieldText(desc_.bitmap, kWmBitmapUnits)));
    BYTE font[sizeof(LOGFONTW)] = {};
    std::memcpy(font, &desc_.font, sizeof(font));
    // The font travels as the raw bytes of LOGFONTW, the same form in which LoadFromSettings reads
    // it.
    note(manager_->ApplyOptionUpdate("wmLogfont", font, sizeof(font)));
    // The colour goes through int in both directions, and the cast in LoadFromSettings brings back
    // the same bits.
    note(manager_->SetOptionInt("wmColor", static_cast<int>(desc_.color)));
    note(manager_->SetOptionInt("wmAngle", desc_.angle));
    note(manager_->SetOptionInt("wmScale", desc_.scale));
    note(manager_->SetOptionInt("wmDensity", desc_.density));
    if (const char* position = WatermarkPositionName(desc_.position)) {
        note(manager_->SetOptionString("wmPosition", position));
    }
    note(manager_->SetOptionInt("wmHorizontal", desc_.horizontal));
    note(manager_->SetOptionInt("wmVertical", desc_.vertical));
    if (const char* border = WatermarkBorderName(desc_.border)) note(manager_->SetOptionString("wmBorder", border));
    note(manager_->SetOptionString("wmRepeatOnWholePage", desc_.repeatOnWholePage ? "On" : "Off"));
    return written;
}

}  // namespace Kwpf
