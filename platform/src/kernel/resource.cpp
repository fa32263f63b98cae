// Resource libraries of the stand-in (the text format described in win/resource.h), the
// resource functions over them, and the pictures of LoadImageW.
#include <windows.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <kwplat/control.h>
#include <kwplat/gdi.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialog/dlgtemplate.h"
#include "kernel/resourcecheck.h"
#include "kernel/versionblock.h"
#include "kernel/image_internal.h"
#include "kernel/module_internal.h"
#include "kernel/platform_internal.h"

namespace KwPlatInternal {

struct ResourceLibrary {
    struct Entry {
        WORD type = 0;
        WORD id = 0;
        std::vector<BYTE> data;
    };

    // Adds an entry while the library is read.
    Entry& Add(WORD type, WORD id, std::vector<BYTE> data) {
        Entry& e = entries_[{type, id}];
        e.type = type;
        e.id = id;
        e.data = std::move(data);
        e.data.reserve(1);  // a non-null address even for empty data
        handles_.insert(&e);
        return e;
    }
    // An entry already added, while the library is read (the string blocks are not made yet).
    const Entry* FindAdded(WORD type, WORD id) const {
        auto it = entries_.find({type, id});
        return it == entries_.end() ? nullptr : &it->second;
    }

    // The string table is checked whole when the library loads, but a block of it is laid out
    // only when it is first looked for: most libraries are loaded for a few strings, or for none.
    // For that the library keeps its text and where each string's quoted value starts in it. The
    // strings whose numbers share their high byte make a group (a block lies in one group), each
    // string linked to the one of its group read before it, so that a block's strings are found
    // without a walk over all of them. The library never changes after it loaded, so a block laid
    // out stays right for the library's life and is never laid out again.
    static constexpr uint32_t kNoPlace = 0xFFFFFFFF;
    struct StringPlace {
        WORD id;
        uint32_t previous;  // the place of the string before it in its group, or kNoPlace
        size_t offset;
    };
    static constexpr size_t kStringGroups = 256;
    class StringPlaces {
    public:
        StringPlaces() { last_.fill(kNoPlace); }
        // A string's number is given once in a library, so a block has one place for each.
        void Add(WORD id, size_t offset) {
            uint32_t& last = last_[id >> 8];
            places_.push_back({id, last, offset});
            last = static_cast<uint32_t>(places_.size() - 1);
        }
        bool empty() const { return places_.empty(); }
        // The place of the last string of group `group`, or kNoPlace.
        uint32_t Last(size_t group) const { return last_[group]; }
        const StringPlace& operator[](uint32_t k) const { return places_[k]; }

    private:
        std::vector<StringPlace> places_;
        std::array<uint32_t, kStringGroups> last_;
    };
    void KeepStrings(std::string text, StringPlaces places) {
        text_ = std::move(text);
        places_ = std::move(places);
    }

    const Entry* Find(WORD type, WORD id) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (type == kStringType) LayOutBlock(id);
        return FindAdded(type, id);
    }
    // Whether the library has any entry of the type.
    bool HasType(WORD type) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (type == kStringType && !places_.empty()) return true;
        auto it = entries_.lower_bound({type, 0});
        return it != entries_.end() && it->first.first == type;
    }
    bool Owns(const Entry* e) {
        std::lock_guard<std::mutex> lock(mutex_);
        return handles_.count(e) != 0;
    }

private:
    static constexpr WORD kStringType = 6;
    // Lays out string block `block` when the library has strings for it and it is not there yet.
    void LayOutBlock(WORD block);

    // std::map keeps each entry at one address, so an HRSRC stays valid while the library lives.
    std::map<std::pair<WORD, WORD>, Entry> entries_;
    std::set<const Entry*> handles_;
    std::string text_;
    StringPlaces places_;  // every string, also those of the blocks laid out
    std::mutex mutex_;
};

}  // namespace KwPlatInternal

namespace {

using KwPlatInternal::ResourceLibrary;
using Entry = ResourceLibrary::Entry;

constexpr WORD kRtBitmap = 2;
constexpr WORD kRtIcon = 3;
constexpr WORD kRtDialog = 5;
constexpr WORD kRtString = 6;
constexpr WORD kRtRcdata = 10;
constexpr WORD kRtGroupIcon = 14;
constexpr WORD kRtVersion = 16;

uint16_t Rd16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Rd32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<BYTE>& out, uint16_t v) {
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>(v >> 8));
}

// ---------------------------------------------------------------------------------------------
// Parsing the text format

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return r;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a quoted string at the start of `s`; `rest` is what follows the closing quote.
bool ParseQuoted(std::string_view s, std::u16string& out, std::string_view& rest) {
    if (s.empty() || s.front() != '"') return false;
    size_t i = 1;
    size_t run = 1;  // where the raw UTF-8 since the last escape starts
    auto flush = [&]() {
        // Strict: any malformed sequence fails the string.
        bool invalid = false;
        KwPlatInternal::DecodeUtf8(s.substr(run, i - run), out, invalid);
        return !invalid;
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            if (!flush()) return false;
            rest = s.substr(i + 1);
            return true;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) return false;
        if (!flush()) return false;
        char e = s[i + 1];
        i += 2;
        switch (e) {
            case 'n':
                out.push_back(u'\n');
                break;
            case 'r':
                out.push_back(u'\r');
                break;
            case 't':
                out.push_back(u'\t');
                break;
            case '"':
                out.push_back(u'"');
                break;
            case '\\':
                out.push_back(u'\\');
                break;
            case 'u': {
                if (i + 4 > s.size()) return false;
                int v = 0;
                for (int k = 0; k < 4; ++k) {
                    int d = HexDigit(s[i + static_cast<size_t>(k)]);
                    if (d < 0) return false;
                    v = v * 16 + d;
                }
                out.push_back(static_cast<char16_t>(v));
                i += 4;
                break;
            }
            default:
                return false;
        }
        run = i;
    }
    return false;  // no closing quote
}

// Eight bytes of a text as a number, the first byte lowest.
uint64_t Load8(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t r = 0;
        for (int k = 0; k < 8; ++k, w >>= 8) r = (r << 8) | (w & 0xFF);
        w = r;
    }
    return w;
}

// Which of eight bytes (Load8) are a quote, a backslash, a line feed or not ASCII: the high bit
// of each such byte. Above the first one other bits may be set as well, so only the lowest set
// bit counts.
uint64_t SpecialBytes(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (w & kHighs) | zeroBytes(w ^ (kOnes * '"')) | zeroBytes(w ^ (kOnes * '\\')) | zeroBytes(w ^ (kOnes * '\n'));
}

// Passes over plain ASCII from `i`: where the first quote, backslash, line feed or byte that is
// not ASCII lies, or, when none is found, a place within the last eight bytes before `n`, from
// which the caller reads byte by byte.
size_t SkipPlain(const unsigned char* p, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // A byte's high bit: it is not ASCII, or it is one of the three.
        const __m128i special = _mm_or_si128(_mm_or_si128(v, _mm_cmpeq_epi8(v, quotes)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, backslashes), _mm_cmpeq_epi8(v, lineFeeds)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (mask) return i + static_cast<size_t>(std::countr_zero(mask));
        i += 16;
    }
#endif
    while (n - i >= 8) {
        const uint64_t special = SpecialBytes(Load8(p + i));
        if (special) return i + static_cast<size_t>(std::countr_zero(special)) / 8;
        i += 8;
    }
    return i;
}

// Checks the quoted string whose opening quote is at `s` as ParseQuoted reads it, without
// building its text: the same strings pass and fail. A string closes on its own line, so the
// check reads on through the text (to `end`) and fails at a line feed. `units` is the length of
// the string's text in UTF-16 code units and `close` where its closing quote is.
bool CheckQuoted(const char* s, const char* end, size_t& units, const char*& close) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const size_t n = static_cast<size_t>(end - s);
    size_t i = 1;
    size_t saved = 0;  // bytes that make no code unit of their own: escapes and UTF-8 sequences
    for (;;) {
        // Plain ASCII, most of every string, skipped many bytes at a time.
        i = SkipPlain(p, i, n);
        if (i >= n) return false;  // no closing quote
        const unsigned char b = p[i];
        if (b == '"') {
            units = i - 1 - saved;
            close = s + i;
            return true;
        }
        if (b == '\n') return false;
        if (b == '\\') {
            if (i + 1 >= n) return false;
            switch (p[i + 1]) {
                case 'n':
                case 'r':
                case 't':
                case '"':
                case '\\':
                    i += 2;
                    saved += 1;
                    break;
                case 'u':
                    if (n - i < 6) return false;
                    for (size_t k = 2; k < 6; ++k) {
                        if (HexDigit(static_cast<char>(p[i + k])) < 0) return false;
                    }
                    i += 6;
                    saved += 5;
                    break;
                default:
                    return false;
            }
            continue;
        }
        if (b < 0x80) {
            ++i;
            continue;
        }
        // A UTF-8 sequence, held to the rules DecodeUtf8 keeps: no overlong forms, no
        // surrogates, nothing past U+10FFFF, no sequence cut short (a quote, a backslash or a
        // line end ends one as surely as the end of the text).
        size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (n - i <= need) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k <= need; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        }
        i += need + 1;
        saved += need == 3 ? 2 : need;  // beyond the first plane: a surrogate pair, two units
    }
}

// Nothing but blanks or a comment may follow a value.
bool OnlyCommentLeft(std::string_view rest) {
    size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    return i == rest.size() || rest[i] == ';' || rest[i] == '#';
}

// The value up to a comment that starts after a blank.
std::string_view CutComment(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if ((s[i] == ';' || s[i] == '#') && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) {
            return Trim(s.substr(0, i));
        }
    }
    return Trim(s);
}

bool DecodeBase64(std::string_view in, std::vector<BYTE>& out) {
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (char c : in) {
        if (c == ' ' || c == '\t') continue;
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else {
            return false;
        }
        if (pad) return false;  // data after padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<BYTE>((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

// The [version] section: "FileVersion = 1.2.3.4", "ProductVersion = 1.2", "Translation = 0409
// 04b0" and any other name with a quoted text ("CompanyName = \"Kestrelworks\""), each once.
struct VersionLines {
    KwPlatInternal::VersionInfo info;
    std::set<std::string> seen;
    std::string error;

    bool empty() const { return !info.any; }
    std::vector<BYTE> Build() const { return KwPlatInternal::BuildVersionBlock(info); }

    bool Fail(const std::string& why) {
        error = why;
        return false;
    }

    static bool Numbers(std::string_view v, DWORD& ms, DWORD& ls) {
        uint32_t parts[4] = {0, 0, 0, 0};
        size_t count = 0;
        size_t pos = 0;
        while (pos <= v.size()) {
            size_t end = v.find('.', pos);
            if (end == std::string_view::npos) end = v.size();
            std::string_view part = v.substr(pos, end - pos);
            if (count == 4 || part.empty() || part.size() > 5) return false;
            uint32_t n = 0;
            for (char c : part) {
                if (c < '0' || c > '9') return false;
                n = n * 10 + static_cast<uint32_t>(c - '0');
            }
            if (n > 0xFFFF) return false;
            parts[count++] = n;
            pos = end + 1;
        }
        ms = (parts[0] << 16) | parts[1];
        ls = (parts[2] << 16) | parts[3];
        return true;
    }

    static bool HexWord(std::string_view v, WORD& out) {
        if (v.size() != 4) return false;
        uint32_t n = 0;
        for (char c : v) {
            int d = HexDigit(c);
            if (d < 0) return false;
            n = n * 16 + static_cast<uint32_t>(d);
        }
        out = static_cast<WORD>(n);
        return true;
    }

    bool AddLine(std::string_view line) {
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Fail("a line without '='");
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        if (key.empty() || key.size() > 64) return Fail("a name of " + std::to_string(key.size()) + " characters");
        for (char c : key) {
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
                return Fail("the name \"" + std::string(key) + "\" has a character other than letters and digits");
            }
        }
        const std::string lower = Lower(key);
        if (!seen.insert(lower).second) return Fail("\"" + std::string(key) + "\" given twice");
        info.any = true;
        const std::string_view name(lower);
        if (name == "translation") {
            value = CutComment(value);
            size_t blank = value.find(' ');
            if (blank == std::string_view::npos || !HexWord(value.substr(0, blank), info.language) ||
                !HexWord(Trim(value.substr(blank + 1)), info.codePage)) {
                return Fail("Translation is two four-digit hexadecimal numbers");
            }
            return true;
        }
        const bool file = name == "fileversion";
        if ((file || name == "productversion") && !value.empty() && value.front() != '"') {
            DWORD& ms = file ? info.fileMS : info.productMS;
            DWORD& ls = file ? info.fileLS : info.productLS;
            const std::string_view text = CutComment(value);
            if (!Numbers(text, ms, ls)) return Fail(std::string(key) + " is up to four numbers 0-65535 with dots");
            info.strings.emplace_back(std::u16string(key.begin(), key.end()), std::u16string(text.begin(), text.end()));
            return true;
        }
        std::u16string text;
        std::string_view rest;
        if (!ParseQuoted(value, text, rest) || !OnlyCommentLeft(rest)) return Fail(std::string(key) + " needs a quoted text");
        if (text.size() > 1024) return Fail(std::string(key) + " is longer than 1024 characters");
        info.strings.emplace_back(std::u16string(key.begin(), key.end()), std::move(text));
        return true;
    }
};

// A file named by a library lies beside it: no absolute paths and no "..".
bool ResolveBesideLibrary(const std::string& libraryPath, std::string_view name, std::string& hostPath) {
    std::string rel(name);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel.empty() || rel.front() == '/' || rel.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string_view part(rel.data() + start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    auto slash = libraryPath.find_last_of('/');
    hostPath = (slash == std::string::npos ? std::string() : libraryPath.substr(0, slash + 1)) + rel;
    return true;
}

// What checking a DIB found: why it was refused, and where a packed DIB's pixels start.
struct DibCheck {
    std::string why;
    size_t packedPixels = 0;
};
bool DecodeDib(const BYTE* p, size_t n, bool icon, size_t pixelOffset, KwPlatInternal::ImageData& out,
               DibCheck* check = nullptr);

bool IsPng(const BYTE* p, size_t n) { return n >= 8 && std::memcmp(p, "\x89PNG", 4) == 0; }

// Why the last library of this thread was refused, when a check gave a reason.
thread_local std::string t_refusal;

bool Refuse(const std::string& why) {
    t_refusal = why;
    return false;
}

// An .ico file becomes a group and one RT_ICON a picture; each picture must decode (PNG pictures
// are kept as they are).
bool AddIconGroup(ResourceLibrary& lib, WORD groupId, const std::vector<BYTE>& ico, WORD& nextIconId) {
    std::string name = "icon " + std::to_string(groupId) + ": ";
    if (ico.size() < 6 || Rd16(&ico[0]) != 0 || Rd16(&ico[2]) != 1) return Refuse(name + "not an icon file");
    size_t count = Rd16(&ico[4]);
    if (count == 0) return Refuse(name + "no pictures");
    if (6 + count * 16 > ico.size()) return Refuse(name + "cut short in the directory of " + std::to_string(count) + " pictures");
    std::vector<BYTE> group;
    Put16(group, 0);
    Put16(group, 1);
    Put16(group, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const BYTE* e = &ico[6 + i * 16];
        uint32_t size = Rd32(e + 8);
        uint32_t offset = Rd32(e + 12);
        std::string picture = name + "picture " + std::to_string(i + 1) + ": ";
        if (size == 0 || offset > ico.size() || size > ico.size() - offset) {
            return Refuse(picture + "its " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                          " lie past the end of the file");
        }
        KwPlatInternal::ImageData decoded;
        DibCheck check;
        if (!IsPng(&ico[offset], size) && !DecodeDib(&ico[offset], size, true, 0, decoded, &check)) {
            return Refuse(picture + check.why);
        }
        while (lib.FindAdded(kRtIcon, nextIconId)) {
            if (nextIconId == 0xFFFF) return Refuse(name + "no icon numbers left");
            ++nextIconId;
        }
        WORD iconId = nextIconId++;
        lib.Add(kRtIcon, iconId, std::vector<BYTE>(ico.begin() + offset, ico.begin() + offset + size));
        group.insert(group.end(), e, e + 12);  // width, height, colours, reserved, planes, bits, size
        Put16(group, iconId);
    }
    lib.Add(kRtGroupIcon, groupId, std::move(group));
    return true;
}

// A bitmap file becomes a packed DIB: the header and colour table straight followed by the pixels,
// as a resource compiler stores it.
bool AddBitmap(ResourceLibrary& lib, WORD id, const std::vector<BYTE>& bmp) {
    std::string name = "bitmap " + std::to_string(id) + ": ";
    if (bmp.size() < 2 || bmp[0] != 'B' || bmp[1] != 'M') return Refuse(name + "not a BMP file");
    if (bmp.size() < 14) return Refuse(name + "cut short in the file header");
    uint32_t offset = Rd32(&bmp[10]);
    if (offset < 14 || offset > bmp.size()) return Refuse(name + "the pixels start past the end of the file");
    KwPlatInternal::ImageData decoded;
    DibCheck check;
    if (!DecodeDib(bmp.data() + 14, bmp.size() - 14, false, offset - 14, decoded, &check)) return Refuse(name + check.why);
    if (offset - 14 != check.packedPixels) {
        return Refuse(name + "the pixels start at byte " + std::to_string(offset) + ", not after the colour table (byte " +
                      std::to_string(check.packedPixels + 14) + ")");
    }
    lib.Add(kRtBitmap, id, std::vector<BYTE>(bmp.begin() + 14, bmp.end()));
    return true;
}

enum class Section { None, Strings, Icons, Bitmaps, Rcdata, Dialogs, Version };

struct PendingBinary {
    Section section = Section::None;
    WORD id = 0;
    std::string base64;  // empty for files
    std::vector<BYTE> bytes;
    bool isBase64 = false;
};

bool FinishBinary(ResourceLibrary& lib, PendingBinary& p, WORD& nextIconId) {
    if (p.isBase64) {
        p.bytes.clear();
        if (!DecodeBase64(p.base64, p.bytes)) return Refuse("entry " + std::to_string(p.id) + ": bad base64 text");
    }
    switch (p.section) {
        case Section::Icons:
            return AddIconGroup(lib, p.id, p.bytes, nextIconId);
        case Section::Bitmaps:
            return AddBitmap(lib, p.id, p.bytes);
        case Section::Rcdata:
            lib.Add(kRtRcdata, p.id, std::move(p.bytes));
            return true;
        case Section::Dialogs: {
            // A template is checked whole when the library loads, so that no dialog is ever
            // built from one that would be read past its end.
            KwPlatInternal::DialogTemplate parsed;
            std::string error;
            if (!KwPlatInternal::ParseDialogTemplate(p.bytes.data(), p.bytes.size(), parsed, error)) {
                t_refusal = "dialog " + std::to_string(p.id) + ": " + error;
                return false;
            }
            lib.Add(kRtDialog, p.id, std::move(p.bytes));
            return true;
        }
        default:
            return false;
    }
}

// The numbers given in one section so far, one bit a number, made at the section's first entry.
class NumberSet {
public:
    // False when `id` was given before; otherwise notes it.
    bool Insert(uint32_t id) {
        if (!bits_) bits_ = std::make_unique<uint64_t[]>(0x10000 / 64);
        uint64_t& word = bits_[id >> 6];
        const uint64_t bit = uint64_t{1} << (id & 63);
        if (word & bit) return false;
        word |= bit;
        return true;
    }

private:
    std::unique_ptr<uint64_t[]> bits_;
};

// Reads a line of the string table that starts with a digit, straight from the text and in one
// pass: "<number> = "<text>"", then blanks and perhaps a comment up to the line's end. It keeps
// the rules of the general reading of a line below, where the line is first cut out and its blanks
// trimmed; most lines of a library are such entries, so the cutting is left out for them. `at` is
// where the line starts in `text`; `next` becomes where the line after it starts (past the end of
// the text when this was the last line). False when the line is refused.
//
// A std::string ends in a NUL, which is no digit, blank, '=' or quote: the scans below stop at it
// without a check of their own for the text's end.
bool ReadStringLine(const std::string& text, size_t at, NumberSet& seen, uint32_t& id, size_t& valueAt, size_t& next) {
    const char* const p = text.c_str();
    const size_t n = text.size();
    size_t i = at;
    id = 0;
    if (n - i >= 8) {
        // Eight bytes at once: each digit becomes its value, and the first byte that is no digit
        // (above 9 after that) ends the number.
        constexpr uint64_t kOnes = 0x0101010101010101u;
        const uint64_t values = Load8(reinterpret_cast<const unsigned char*>(p + i)) ^ (kOnes * '0');
        const uint64_t others = (values & (kOnes * 0xF0)) | ((values + kOnes * 6) & (kOnes * 0x10));
        const size_t digits = others ? static_cast<size_t>(std::countr_zero(others)) / 8 : 8;
        if (digits > 5) return false;
        // The digits moved up to the last bytes, zeros before them, then joined in twos, fours
        // and eights.
        uint64_t v = values << (8 * (8 - digits));
        v = (v * (10 * 256 + 1)) >> 8;
        v = ((v & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
        v = ((v & 0x0000FFFF0000FFFFu) * (10000 * (uint64_t{1} << 32) + 1)) >> 32;
        id = static_cast<uint32_t>(v);
        i += digits;
    } else {
        for (const size_t sixth = at + 5;; ++i) {
            const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - '0';
            if (d > 9) break;
            if (i == sixth) return false;
            id = id * 10 + d;
        }
    }
    if (id > 0xFFFF) return false;
    if (n - i >= 4 && std::memcmp(p + i, " = \"", 4) == 0) {
        i += 3;  // as nearly every library writes it
    } else {
        while (IsBlank(p[i])) ++i;
        if (p[i] != '=') return false;
        ++i;
        while (IsBlank(p[i])) ++i;
        if (p[i] != '"') return false;
    }
    if (!seen.Insert(id)) return false;
    size_t units = 0;
    const char* close = nullptr;
    if (!CheckQuoted(p + i, p + n, units, close) || units > 0xFFFF) return false;
    valueAt = i;
    // After the string: blanks, then the line's end (a carriage return may stand before it) or a
    // comment.
    i = static_cast<size_t>(close - p) + 1;
    if (p[i] == '\n') {  // as nearly every line ends
        next = i + 1;
        return true;
    }
    while (IsBlank(p[i])) ++i;
    switch (p[i]) {
        case '\n':
            next = i + 1;
            return true;
        case '\r':
            if (p[i + 1] == '\n') {
                next = i + 2;
                return true;
            }
            if (i + 1 != n) return false;
            next = n + 1;
            return true;
        case ';':
        case '#': {
            const void* lf = std::memchr(p + i, '\n', n - i);
            next = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) + 1 : n + 1;
            return true;
        }
        case '\0':
            if (i != n) return false;
            next = n + 1;
            return true;
        default:
            return false;
    }
}

ResourceLibrary* ParseLibrary(const std::string& hostPath, std::string text) {
    auto lib = std::make_unique<ResourceLibrary>();
    ResourceLibrary::StringPlaces strings;
    NumberSet seen[static_cast<size_t>(Section::Version) + 1];
    std::string_view all(text);
    if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
    const size_t head = static_cast<size_t>(all.data() - text.data());  // where `all` starts in `text`
    Section section = Section::None;
    VersionLines version;
    PendingBinary pending;
    bool havePending = false;
    WORD nextIconId = 1;
    bool first = true;
    size_t pos = 0;
    while (pos <= all.size()) {
        if (section == Section::Strings) {
            // No binary entry waits in the string table: the section's line finished the last.
            NumberSet& numbers = seen[static_cast<size_t>(Section::Strings)];
            while (pos < all.size()) {
                const char c = all[pos];
                if (c >= '0' && c <= '9') {
                    uint32_t id = 0;
                    size_t valueAt = 0, next = 0;
                    if (!ReadStringLine(text, head + pos, numbers, id, valueAt, next)) return nullptr;
                    strings.Add(static_cast<WORD>(id), valueAt);
                    pos = next - head;
                } else if (c == '#' || c == ';') {  // a comment line
                    const size_t end = all.find('\n', pos);
                    pos = end == std::string_view::npos ? all.size() + 1 : end + 1;
                } else if (c == '\n') {
                    ++pos;
                } else {
                    break;
                }
            }
            if (pos > all.size()) break;
        }
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line(all.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (Trim(line) != "KWRESLIB 1") return nullptr;
            first = false;
            continue;
        }
        // The line without the blanks at its ends; one that starts with a blank continues the
        // entry before it.
        size_t from = 0, to = line.size();
        while (from < to && IsBlank(line[from])) ++from;
        while (to > from && IsBlank(line[to - 1])) --to;
        const bool continuation = from > 0;
        const std::string_view t(line.data() + from, to - from);
        if (t.empty() || t.front() == '#' || t.front() == ';') continue;
        if (continuation) {
            if (!havePending || !pending.isBase64) return nullptr;
            pending.base64 += std::string(CutComment(t));
            continue;
        }
        if (havePending) {
            if (!FinishBinary(*lib, pending, nextIconId)) return nullptr;
            havePending = false;
        }
        if (t.front() == '[') {
            if (t.back() != ']') return nullptr;
            std::string name = Lower(Trim(t.substr(1, t.size() - 2)));
            if (name == "strings")
                section = Section::Strings;
            else if (name == "icons")
                section = Section::Icons;
            else if (name == "bitmaps")
                section = Section::Bitmaps;
            else if (name == "rcdata")
                section = Section::Rcdata;
            else if (name == "dialogs")
                section = Section::Dialogs;
            else if (name == "version")
                section = Section::Version;
            else
                return nullptr;
            continue;
        }
        if (section == Section::Version) {
            if (!version.AddLine(t)) {
                t_refusal = "version: " + version.error;
                return nullptr;
            }
            continue;
        }
        if (section == Section::None) return nullptr;
        // "<number> = <value>": one to five digits, blanks, then the first '=' of the line.
        size_t digits = 0;
        uint32_t id = 0;
        for (; digits < t.size(); ++digits) {
            const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(t[digits])) - '0';
            if (d > 9) break;
            if (digits == 5) return nullptr;
            id = id * 10 + d;
        }
        size_t eq = digits;
        while (eq < t.size() && IsBlank(t[eq])) ++eq;
        if (digits == 0 || eq == t.size() || t[eq] != '=' || id > 0xFFFF) return nullptr;
        size_t start = eq + 1;
        while (start < t.size() && IsBlank(t[start])) ++start;
        const std::string_view value(t.data() + start, t.size() - start);  // `t` ends in no blank
        if (!seen[static_cast<size_t>(section)].Insert(id)) return nullptr;
        // (An entry of the string table starts with a digit and was read above.)
        if (section == Section::Rcdata && !value.empty() && value.front() == '"') {
            std::u16string s;
            std::string_view rest;
            if (!ParseQuoted(value, s, rest) || !OnlyCommentLeft(rest)) return nullptr;
            std::string utf8 = KwPlatInternal::Utf16ToUtf8(s);
            lib->Add(kRtRcdata, static_cast<WORD>(id), std::vector<BYTE>(utf8.begin(), utf8.end()));
            continue;
        }
        pending = PendingBinary();
        pending.section = section;
        pending.id = static_cast<WORD>(id);
        if (value.substr(0, 7) == "base64:") {
            pending.isBase64 = true;
            pending.base64 = std::string(CutComment(value.substr(7)));
        } else if (value.substr(0, 5) == "file:") {
            std::string path;
            std::string bytes;
            if (!ResolveBesideLibrary(hostPath, CutComment(value.substr(5)), path) ||
                !KwPlatInternal::ReadHostFileWhole(path, bytes)) {
                return nullptr;
            }
            pending.bytes.assign(bytes.begin(), bytes.end());
        } else {
            return nullptr;
        }
        havePending = true;
    }
    if (first) return nullptr;
    if (havePending && !FinishBinary(*lib, pending, nextIconId)) return nullptr;
    if (!version.empty()) {
        std::vector<BYTE> block = version.Build();
        std::string error;
        if (!KwPlatInternal::CheckVersionBlock(block.data(), block.size(), error)) {
            t_refusal = "version: " + error;
            return nullptr;
        }
        lib->Add(kRtVersion, 1, std::move(block));
    }

    if (!strings.empty()) lib->KeepStrings(std::move(text), std::move(strings));
    return lib.release();
}

}  // namespace

// String blocks as Windows lays them out: 16 counted strings per block, one block for each 16
// numbers that hold a string.
void KwPlatInternal::ResourceLibrary::LayOutBlock(WORD block) {
    // Numbers 0-65535 fill blocks 1-4096.
    if (block == 0 || block > kStringGroups * 16 || FindAdded(kStringType, block)) return;
    const uint32_t first = static_cast<uint32_t>(block - 1) << 4;
    const StringPlace* slot[16] = {};
    bool any = false;
    for (uint32_t k = places_.Last(first >> 8); k != kNoPlace; k = places_[k].previous) {
        const StringPlace& place = places_[k];
        if ((place.id & ~15u) == first) {
            slot[place.id & 15u] = &place;
            any = true;
        }
    }
    if (!any) return;
    std::vector<BYTE> data;
    for (const StringPlace* place : slot) {
        std::u16string str;
        if (place) {
            std::string_view rest;
            ParseQuoted(std::string_view(text_).substr(place->offset), str, rest);  // checked at load
        }
        Put16(data, static_cast<uint16_t>(str.size()));
        for (char16_t c : str) Put16(data, c);
    }
    Add(kRtString, block, std::move(data));
}

namespace {

// Reads a library from its text, which the library keeps for its strings.
ResourceLibrary* OpenLibraryText(const std::string& hostPath, std::string&& text) {
    ResourceLibrary* lib = nullptr;
    try {
        t_refusal.clear();
        lib = ParseLibrary(hostPath, std::move(text));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!lib) SetLastError(ERROR_BAD_EXE_FORMAT);
    return lib;
}

// The text a shared library exports stays its own, so the resources read from it keep a copy.
ResourceLibrary* OpenLibraryText(const std::string& hostPath, const std::string& text) {
    std::string copy;
    try {
        copy = text;
    } catch (const std::bad_alloc&) {
        t_refusal.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return OpenLibraryText(hostPath, std::move(copy));
}

// A library file is read for its load alone, so its text moves into the library.
ResourceLibrary* OpenLibrary(const std::string& hostPath) {
    std::string text;
    if (!KwPlatInternal::ReadHostFileWhole(hostPath, text)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return OpenLibraryText(hostPath, std::move(text));
}

void CloseLibrary(ResourceLibrary* library) { delete library; }

const bool g_registered = [] {
    KwPlatInternal::RegisterResourceLoader(&OpenLibrary, &CloseLibrary);
    KwPlatInternal::RegisterResourceTextLoader(&OpenLibraryText);
    return true;
}();

// ---------------------------------------------------------------------------------------------
// Finding resources

// An integer resource, or "#<number>"; false for other names.
bool ResourceNumber(LPCWSTR name, WORD& number) {
    if (IS_INTRESOURCE(name)) {
        number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (!name || name[0] != u'#' || name[1] == 0) return false;
    uint32_t v = 0;
    for (const WCHAR* p = name + 1; *p; ++p) {
        if (*p < u'0' || *p > u'9') return false;
        v = v * 10 + static_cast<uint32_t>(*p - u'0');
        if (v > 0xFFFF) return false;
    }
    number = static_cast<WORD>(v);
    return true;
}

const Entry* LookupEntry(HMODULE module, WORD type, WORD id) {
    ResourceLibrary* lib = KwPlatInternal::GetModuleResources(module);
    if (!lib) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (const Entry* e = lib->Find(type, id)) return e;
    SetLastError(lib->HasType(type) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

const Entry* CheckedEntry(HMODULE module, HRSRC res) {
    ResourceLibrary* lib = KwPlatInternal::GetModuleResources(module);
    const Entry* e = reinterpret_cast<const Entry*>(res);
    if (!lib || !res || !lib->Owns(e)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return e;
}

// ---------------------------------------------------------------------------------------------
// Pictures

struct ImageObject {
    KwPlatInternal::ImageData image;
    bool shared = false;  // LR_SHARED: kept for the process, DestroyIcon leaves it
};

// The shared images by module, type, number and size, as Windows keeps them until the module
// goes. Never freed, so that they stay reachable to the end.
struct SharedKey {
    HINSTANCE module;
    UINT type;
    WORD id;
    int cx;
    int cy;
    bool operator<(const SharedKey& o) const {
        return std::tie(module, type, id, cx, cy) < std::tie(o.module, o.type, o.id, o.cx, o.cy);
    }
};
std::map<SharedKey, HANDLE>& SharedImages() {
    static auto* images = new std::map<SharedKey, HANDLE>();
    return *images;
}

std::mutex& ImageMutex() {
    static std::mutex m;
    return m;
}
// The shared images, apart from the others: they may go at the end (a library freed by a static
// owner) after the set of the others is gone, so their set is never destroyed.
std::set<ImageObject*>& SharedObjects() {
    static auto* objects = new std::set<ImageObject*>();
    return *objects;
}

std::set<ImageObject*>& LiveImages() {
    static std::set<ImageObject*> s;
    return s;
}

// Decodes a DIB (header, optional masks and palette, pixels). For icons the height covers the
// colour rows and the AND mask rows. `pixelOffset` is where the pixels start, or 0 for a packed
// DIB.
bool DecodeDib(const BYTE* p, size_t n, bool icon, size_t pixelOffset, KwPlatInternal::ImageData& out,
               DibCheck* check) {
    auto fail = [&](const std::string& why) {
        if (check) check->why = why;
        return false;
    };
    if (n < 12) return fail("cut short in the bitmap header (" + std::to_string(n) + " bytes)");
    uint32_t hs = Rd32(p);
    int64_t width, height;
    uint32_t bitCount, compression = 0, clrUsed = 0;
    size_t paletteEntry = 4;
    uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    size_t afterHeader = hs;
    if (hs == 12) {
        width = Rd16(p + 4);
        height = static_cast<int16_t>(Rd16(p + 6));
        bitCount = Rd16(p + 10);
        paletteEntry = 3;
    } else if (hs >= 40 && hs <= n) {
        width = static_cast<int32_t>(Rd32(p + 4));
        height = static_cast<int32_t>(Rd32(p + 8));
        bitCount = Rd16(p + 14);
        compression = Rd32(p + 16);
        clrUsed = Rd32(p + 32);
        if (compression == 3) {
            if (hs >= 52) {
                for (int k = 0; k < 3; ++k) masks[k] = Rd32(p + 40 + 4 * k);
            } else {
                if (n < 52) return fail("cut short in the colour masks");
                for (int k = 0; k < 3; ++k) masks[k] = Rd32(p + 40 + 4 * k);
                afterHeader += 12;
            }
            haveMasks = true;
        } else if (compression != 0) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // RLE and embedded JPEG/PNG
            return fail("compression " + std::to_string(compression) + " is not supported");
        }
    } else if (hs >= 40) {
        return fail("cut short in the bitmap header (" + std::to_string(n) + " of " + std::to_string(hs) + " bytes)");
    } else {
        return fail("unknown bitmap header size " + std::to_string(hs));
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (icon) height /= 2;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return fail("size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return fail(std::to_string(bitCount) + " bits per pixel is not a bitmap depth");
    }
    if (haveMasks && bitCount != 16 && bitCount != 32) return fail("colour masks on a palette bitmap");
    size_t paletteCount = 0;
    if (bitCount <= 8) {
        paletteCount = clrUsed ? clrUsed : (1u << bitCount);
        if (paletteCount > 256) return fail("a colour table of " + std::to_string(paletteCount) + " entries");
    }
    size_t paletteStart = afterHeader;
    if (paletteStart + paletteCount * paletteEntry > n) return fail("cut short in the colour table");
    size_t packed = paletteStart + paletteCount * paletteEntry;
    if (check) check->packedPixels = packed;
    size_t pixels = pixelOffset ? pixelOffset : packed;
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    size_t stride = ((w * bitCount + 31) / 32) * 4;
    size_t maskStride = ((w + 31) / 32) * 4;
    if (pixels > n || stride * h > n - pixels) {
        return fail("cut short in the pixels (" + std::to_string(stride * h) + " bytes needed, " +
                    std::to_string(pixels > n ? 0 : n - pixels) + " there)");
    }
    bool haveMask = icon && pixels + stride * h + maskStride * h <= n;
    if (!haveMasks && bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    auto channel = [](uint32_t v, uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        uint32_t m = mask >> shift;
        return m ? ((v & mask) >> shift) * 255 / m : 0;
    };
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.bitCount = static_cast<WORD>(bitCount);
    out.pixels.assign(w * h, 0);
    bool anyAlpha = false;
    for (size_t y = 0; y < h; ++y) {
        size_t srcRow = topDown ? y : h - 1 - y;
        const BYTE* row = p + pixels + srcRow * stride;
        for (size_t x = 0; x < w; ++x) {
            uint32_t argb = 0xFF000000u;
            if (bitCount <= 8) {
                size_t bit = x * bitCount;
                uint32_t index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                if (index < paletteCount) {
                    const BYTE* c = p + paletteStart + index * paletteEntry;
                    argb |= (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
                }
            } else if (bitCount == 24) {
                const BYTE* c = row + x * 3;
                argb |= (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
            } else if (bitCount == 16 || haveMasks) {
                uint32_t v = bitCount == 16 ? Rd16(row + x * 2) : Rd32(row + x * 4);
                argb |= (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
            } else {  // 32 bits, BGRA
                const BYTE* c = row + x * 4;
                uint32_t a = icon ? c[3] : 0xFF;
                anyAlpha = anyAlpha || (icon && c[3] != 0);
                argb = (a << 24) | (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
            }
            out.pixels[y * w + x] = argb;
        }
    }
    if (icon && !(bitCount == 32 && anyAlpha)) {
        for (size_t y = 0; y < h; ++y) {
            size_t srcRow = topDown ? y : h - 1 - y;
            const BYTE* row = p + pixels + stride * h + srcRow * maskStride;
            for (size_t x = 0; x < w; ++x) {
                bool transparent = haveMask && ((row[x / 8] >> (7 - x % 8)) & 1);
                uint32_t& px = out.pixels[y * w + x];
                px = (px & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
            }
        }
    }
    return true;
}

void Resize(KwPlatInternal::ImageData& img, int cx, int cy) {
    if ((cx <= 0 || cx == img.width) && (cy <= 0 || cy == img.height)) return;
    int w = cx > 0 ? cx : img.width;
    int h = cy > 0 ? cy : img.height;
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t sx = static_cast<size_t>(x) * static_cast<size_t>(img.width) / static_cast<size_t>(w);
            size_t sy = static_cast<size_t>(y) * static_cast<size_t>(img.height) / static_cast<size_t>(h);
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                img.pixels[sy * static_cast<size_t>(img.width) + sx];
        }
    }
    img.pixels = std::move(px);
    img.width = w;
    img.height = h;
}

HANDLE NewImage(KwPlatInternal::ImageData&& data) {
    auto* obj = new ImageObject{std::move(data)};
    std::lock_guard<std::mutex> lock(ImageMutex());
    LiveImages().insert(obj);
    return obj;
}

bool DestroyImage(HANDLE h, UINT type) {
    std::lock_guard<std::mutex> lock(ImageMutex());
    auto* obj = static_cast<ImageObject*>(h);
    if (SharedObjects().count(obj)) return obj->image.type == type;
    auto it = LiveImages().find(obj);
    if (it == LiveImages().end() || obj->image.type != type) return false;
    LiveImages().erase(it);
    delete obj;
    return true;
}

struct IconChoice {
    const BYTE* data = nullptr;
    size_t size = 0;
};

// Picks the image of an icon directory whose size is nearest to the one wanted, then the one
// with the most colours. `entrySize` is 16 in a file and 14 in a group resource.
template <typename Fetch>
bool ChooseIcon(const BYTE* dir, size_t n, size_t entrySize, int wantW, int wantH, Fetch fetch, IconChoice& out) {
    if (n < 6 || Rd16(dir + 2) != 1) return false;
    size_t count = Rd16(dir + 4);
    if (6 + count * entrySize > n) return false;
    long bestScore = -1;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* e = dir + 6 + i * entrySize;
        IconChoice c;
        if (!fetch(e, c)) continue;
        if (IsPng(c.data, c.size)) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // PNG images are not decoded
            continue;
        }
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        long score = (std::abs(w - wantW) + std::abs(h - wantH)) * 64L + (64 - Rd16(e + 6));
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            out = c;
        }
    }
    return bestScore >= 0;
}

}  // namespace

namespace KwPlatInternal {

bool GetImageData(HANDLE image, ImageData& out) {
    std::lock_guard<std::mutex> lock(ImageMutex());
    auto* obj = static_cast<ImageObject*>(image);
    if (!LiveImages().count(obj) && !SharedObjects().count(obj)) return false;
    out = obj->image;
    return true;
}

}  // namespace KwPlatInternal

size_t KwPlat::CountLoadedImages() {
    std::lock_guard<std::mutex> lock(ImageMutex());
    return LiveImages().size();
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WORD id = LOWORD(uID);
    const Entry* e = LookupEntry(hInstance, kRtString, static_cast<WORD>((id >> 4) + 1));
    const BYTE* p = nullptr;
    size_t len = 0;
    if (e) {
        p = e->data.data();
        size_t off = 0;
        for (unsigned k = 0; k < (id & 15u) && off + 2 <= e->data.size(); ++k) off += 2 + 2 * size_t{Rd16(p + off)};
        if (off + 2 <= e->data.size()) {
            len = Rd16(p + off);
            p += off + 2;
        }
    }
    if (len == 0) {
        if (e) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        return 0;
    }
    if (cchBufferMax == 0) {
        *reinterpret_cast<const WCHAR**>(lpBuffer) = reinterpret_cast<const WCHAR*>(p);
        return static_cast<int>(len);
    }
    size_t n = std::min(len, static_cast<size_t>(cchBufferMax) - 1);
    std::memcpy(lpBuffer, p, n * 2);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    WORD name, type;
    if (!ResourceNumber(lpType, type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!ResourceNumber(lpName, name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(LookupEntry(hModule, type, name)));
}

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
    return FindResourceW(hModule, lpName, lpType);
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const Entry* e = CheckedEntry(hModule, hResInfo);
    return e ? static_cast<DWORD>(e->data.size()) : 0;
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    const Entry* e = CheckedEntry(hModule, hResInfo);
    return e ? const_cast<BYTE*>(e->data.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace {

// A 32 x 32 picture of a system icon, drawn plainly: IDI_INFORMATION a blue disc with a white
// "i", IDI_WARNING a yellow triangle with a black "!". False for any other name.
bool SystemIcon(LPCWSTR name, KwPlatInternal::ImageData& img) {
    if (!IS_INTRESOURCE(name)) return false;
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    const bool information = id == 32516, warning = id == 32515;
    if (!information && !warning) return false;
    img.type = IMAGE_ICON;
    img.width = img.height = 32;
    img.bitCount = 32;
    img.pixels.assign(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint32_t& p = img.pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)];
            if (information) {
                const int dx = 2 * x - 31, dy = 2 * y - 31;
                if (dx * dx + dy * dy > 30 * 30) continue;
                const bool glyph = x >= 14 && x <= 17 && ((y >= 7 && y <= 10) || (y >= 13 && y <= 25));
                p = glyph ? 0xFFFFFFFFu : 0xFF1C5FB8u;
            } else {
                // Apex at the top centre, base along the bottom row.
                const int half = (y * 31) / 62;
                if (y < 1 || x < 15 - half || x > 16 + half) continue;
                const bool glyph = x >= 14 && x <= 17 && ((y >= 9 && y <= 21) || (y >= 24 && y <= 27));
                p = glyph ? 0xFF000000u : 0xFFF2C200u;
            }
        }
    }
    return true;
}

}  // namespace

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (type != IMAGE_BITMAP && type != IMAGE_ICON) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if ((fuLoad & LR_DEFAULTSIZE) && type == IMAGE_ICON) {
        if (cx == 0) cx = 32;
        if (cy == 0) cy = 32;
    }
    int wantW = cx ? cx : 32, wantH = cy ? cy : 32;
    DWORD errorBefore = GetLastError();
    SetLastError(ERROR_SUCCESS);
    KwPlatInternal::ImageData img;
    img.type = type;
    bool ok = false;
    if (fuLoad & LR_LOADFROMFILE) {
        if (!name || IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::string bytes;
        if (!KwPlatInternal::ReadHostFileWhole(KwPlat::MapPath(KwPlatInternal::WideOrEmpty(name)), bytes)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data());
        size_t n = bytes.size();
        if (type == IMAGE_BITMAP) {
            if (n >= 14 + 12 && p[0] == 'B' && p[1] == 'M') {
                uint32_t off = Rd32(p + 10);
                ok = off >= 14 && off <= n && DecodeDib(p + 14, n - 14, false, off - 14, img);
            }
        } else {
            IconChoice c;
            auto fetch = [&](const BYTE* e, IconChoice& out) {
                uint32_t size = Rd32(e + 8), off = Rd32(e + 12);
                if (off > n || size > n - off) return false;
                out.data = p + off;
                out.size = size;
                return true;
            };
            ok = n >= 6 && Rd16(p) == 0 && ChooseIcon(p, n, 16, wantW, wantH, fetch, c) &&
                 DecodeDib(c.data, c.size, true, 0, img);
        }
    } else {
        WORD id;
        if (!hInst) {
            // The system's own pictures: the information and warning icons that marks and
            // message boxes show; the others are not part of the stand-in.
            if (type != IMAGE_ICON || !SystemIcon(name, img)) {
                SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
                return nullptr;
            }
            Resize(img, cx ? cx : 32, cy ? cy : 32);
            SetLastError(errorBefore);
            return NewImage(std::move(img));
        }
        if (!ResourceNumber(name, id)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        } else if (type == IMAGE_BITMAP) {
            const Entry* e = LookupEntry(hInst, kRtBitmap, id);
            if (!e) return nullptr;
            ok = DecodeDib(e->data.data(), e->data.size(), false, 0, img);
        } else {
            const Entry* g = LookupEntry(hInst, kRtGroupIcon, id);
            if (!g) return nullptr;
            IconChoice c;
            auto fetch = [&](const BYTE* e, IconChoice& out) {
                const Entry* icon = LookupEntry(hInst, kRtIcon, Rd16(e + 12));
                if (!icon) return false;
                out.data = icon->data.data();
                out.size = icon->data.size();
                return true;
            };
            ok = ChooseIcon(g->data.data(), g->data.size(), 14, wantW, wantH, fetch, c) &&
                 DecodeDib(c.data, c.size, true, 0, img);
        }
    }
    if (!ok) {
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Resize(img, cx, cy);
    SetLastError(errorBefore);
    WORD sharedId = 0;
    if ((fuLoad & LR_SHARED) && !(fuLoad & LR_LOADFROMFILE) && ResourceNumber(name, sharedId)) {
        const SharedKey key{hInst, type, sharedId, cx, cy};
        std::lock_guard<std::mutex> lock(ImageMutex());
        auto found = SharedImages().find(key);
        if (found != SharedImages().end()) return found->second;
        auto* obj = new ImageObject{std::move(img), true};
        SharedObjects().insert(obj);
        SharedImages()[key] = obj;
        return obj;
    }
    return NewImage(std::move(img));
}

BOOL DestroyIcon(HICON hIcon) {
    if (!DestroyImage(hIcon, IMAGE_ICON)) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace KwPlatInternal {

bool DestroyLoadedBitmap(HANDLE bitmap) { return DestroyImage(bitmap, IMAGE_BITMAP); }

void ForgetSharedImages(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(ImageMutex());
    auto& shared = SharedImages();
    for (auto it = shared.begin(); it != shared.end();) {
        if (it->first.module != module) {
            ++it;
            continue;
        }
        auto* obj = static_cast<ImageObject*>(it->second);
        SharedObjects().erase(obj);
        delete obj;
        it = shared.erase(it);
    }
}

}  // namespace KwPlatInternal

// ---------------------------------------------------------------------------------------------
// Version information

namespace {

// The version block of a resource library file, copied out of it.
bool VersionBlockOf(LPCWSTR file, std::vector<BYTE>& out) {
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    bool ok = false;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION)) {
        auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        DWORD size = SizeofResource(module, found);
        if (data) {
            out.assign(data, data + size);
            ok = true;
        }
    }
    DWORD error = GetLastError();
    FreeLibrary(module);
    if (!ok) SetLastError(error == ERROR_SUCCESS ? ERROR_RESOURCE_TYPE_NOT_FOUND : error);
    return ok;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    std::vector<BYTE> block;
    return VersionBlockOf(lptstrFilename, block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    std::vector<BYTE> block;
    if (!lpData || !VersionBlockOf(lptstrFilename, block)) {
        if (!lpData) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A short buffer takes what fits, with the block's length cut to it, so that a reader of the
    // copy stays inside the buffer.
    size_t n = std::min<size_t>(block.size(), dwLen);
    std::memcpy(lpData, block.data(), n);
    if (n >= 2 && n < block.size()) {
        static_cast<BYTE*>(lpData)[0] = static_cast<BYTE>(n & 0xFF);
        static_cast<BYTE*>(lpData)[1] = static_cast<BYTE>((n >> 8) & 0xFF);
    }
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The block carries its own length in its first word, as Windows reads it.
    auto* block = static_cast<const BYTE*>(pBlock);
    size_t size = static_cast<size_t>(block[0] | (block[1] << 8));
    const BYTE* value = nullptr;
    UINT length = 0;
    if (!KwPlatInternal::FindVersionValue(block, size, lpSubBlock, value, length)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *lplpBuffer = const_cast<BYTE*>(value);
    *puLen = length;
    return TRUE;
}

namespace KwPlatInternal {

bool CheckResourceBytes(char kind, const BYTE* data, size_t size, std::string& refusal) {
    t_refusal.clear();
    bool ok = false;
    std::vector<BYTE> bytes(data, data + size);
    ResourceLibrary scratch;
    WORD nextIconId = 1;
    switch (kind) {
    case 'L': {
        ResourceLibrary* lib = ParseLibrary("/nonexistent/kwfuzz.dll", std::string(bytes.begin(), bytes.end()));
        ok = lib != nullptr;
        delete lib;
        break;
    }
    case 'B': ok = AddBitmap(scratch, 1, bytes); break;
    case 'I': ok = AddIconGroup(scratch, 1, bytes, nextIconId); break;
    case 'V': {
        ok = CheckVersionBlock(bytes.data(), bytes.size(), t_refusal);
        const BYTE* value = nullptr;
        UINT length = 0;
        for (const char16_t* path : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\FileVersion"}) {
            if (FindVersionValue(bytes.data(), bytes.size(), path, value, length) &&
                (value < bytes.data() || value > bytes.data() + bytes.size())) {
                std::abort();  // a value outside the block
            }
        }
        break;
    }
    case 'D': {
        DialogTemplate parsed;
        ok = ParseDialogTemplate(bytes.data(), bytes.size(), parsed, t_refusal);
        break;
    }
    default: t_refusal = "unknown kind"; break;
    }
    refusal = t_refusal;
    return ok;
}

}  // namespace KwPlatInternal

namespace KwPlat {

std::string LastResourceLibraryRefusal() { return t_refusal; }

}  // namespace KwPlat
