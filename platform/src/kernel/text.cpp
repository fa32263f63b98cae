// Code-page conversions and the wide-string helpers.
//
// UTF-8 is converted here directly. Other code pages come from the C library's iconv, read
// once into tables (bytes to UTF-16 and back). Bytes a single-byte page leaves undefined map to
// the code point of the same value (as Windows does for 0x81, 0x8D, 0x8F, 0x90 and 0x9D of
// 1252). Without WC_NO_BEST_FIT_CHARS a character with no exact byte form takes iconv's
// transliteration when that is one character (e.g. U+0100 -> 'A'); this stands in for the
// Windows best-fit tables, which are not public data.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <iconv.h>
#include <locale.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace KwPlatInternal {

namespace {

// Expects a code point that is not a surrogate; Utf16ToUtf8 sees to that. Each branch spreads the
// bits over one more byte: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// unpaired may be null. It is only ever set to true, so the caller must start it at false.
std::string Utf16ToUtf8(std::u16string_view text, bool* unpaired) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it is replaced by U+FFFD and
            // the conversion goes on.
            c = 0xFFFD;
            if (unpaired) *unpaired = true;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Bad bytes are accepted silently here and show up as U+FFFD; callers that must know use
    // DecodeUtf8.
    bool invalid = false;
    DecodeUtf8(text, out, invalid);
    return out;
}

// Appends to out without clearing it, but resets invalid on entry.
void DecodeUtf8(std::string_view text, std::u16string& out, bool& invalid) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    invalid = false;
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            // A run of ASCII, most texts whole, is widened in one go.
            size_t end = i + 1;
            while (end < n && s[end] < 0x80) ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            char16_t* to = out.data() + at;
            for (size_t k = i; k < end; ++k) *to++ = s[k];
            i = end;
            continue;
        }
        // need stays 0 for a byte that cannot start a character: a stray continuation byte, 0xC0,
        // 0xC1, or 0xF5 and above.
        size_t need = 0;
        uint32_t cp = 0;
        // Limits for the second byte only; the later ones may use the full 0x80 to 0xBF range.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            // After E0 a second byte below A0 would encode a value that fits in two bytes; after
            // ED one above 9F would encode a surrogate.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            // After F0 a second byte below 90 would be an overlong form; after F4 one above 8F
            // would pass U+10FFFF.
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        // k counts the bytes accepted so far, the lead included, so a complete character leaves it
        // at need + 1.
        size_t k = 1;
        if (need) {
            for (; k <= need && i + k < n; ++k) {
                unsigned char t = s[i + k];
                unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
                if (t < l || t > h) break;
                cp = (cp << 6) | (t & 0x3F);
            }
        }
        // In E2 82 41 the third byte does not fit, so k stops at 2: E2 82 yields one U+FFFD and 41
        // is then read as 'A'. k is at least 1, so the loop always moves on.
        if (!need || k <= need) {
            invalid = true;
            out.push_back(0xFFFD);
            i += k;  // the maximal valid prefix counts as one bad character
            continue;
        }
        i += need + 1;
        if (cp >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

}  // namespace KwPlatInternal

using namespace KwPlatInternal;

namespace {

std::atomic<UINT> g_ansiCodePage{1252};
constexpr UINT kOemCodePage = 437;

// Once built, the tables are only read, so conversions use them without a lock. The exception is
// bestFit, which grows during use and is guarded by bestFitMutex.
struct PageTables {
    UINT id = 0;
    bool dbcs = false;
    bool lead[256] = {};
    char16_t single[256] = {};
    std::vector<char16_t> pairs;  // lead << 8 | trail -> UTF-16, 0 = not a character
    // Values up to 0xFF stand for one byte; larger ones hold the lead byte in the high half and
    // the trail byte in the low half.
    std::unordered_map<char16_t, uint16_t> reverse;
    char16_t defaultUnicode = u'?';
    std::string iconvName;
    std::mutex bestFitMutex;
    std::unordered_map<char16_t, int32_t> bestFit;  // -1: none
};

// One conversion through iconv; the UTF-16 code units, or empty when it fails.
std::u16string IconvDecode(iconv_t cd, const char* bytes, size_t n) {
    // Returns the descriptor to its initial state, so that a failed earlier conversion cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = const_cast<char*>(bytes);
    char* o = out;
    size_t inLeft = n, outLeft = sizeof out;
    // Input left over means an incomplete sequence, which counts as failure like an outright
    // error.
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return {};
    // A call without input makes iconv write out anything it was still holding back.
    if (iconv(cd, nullptr, nullptr, &o, &outLeft) == static_cast<size_t>(-1)) return {};
    std::u16string r;
    // The descriptor produces UTF-16LE, so the low byte comes first whatever the host's byte
    // order.
    for (char* p = out; p + 1 < o; p += 2) {
        r.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
    }
    return r;
}

// Returns null when iconv does not know the page. Building probes each byte, and each lead and
// trail pair, once.
std::unique_ptr<PageTables> BuildCodePage(UINT id) {
    auto cp = std::make_unique<PageTables>();
    cp->id = id;
    cp->iconvName = id == 10000 ? "MACINTOSH" : "CP" + std::to_string(id);
    iconv_t cd = iconv_open("UTF-16LE", cp->iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto markLeads = [&](int lo, int hi) {
        for (int b = lo; b <= hi; ++b) cp->lead[b] = true;
    };
    switch (id) {
    // The bytes between the two ranges are single-byte characters in this page, so they must not
    // be marked as leads.
    case 932: markLeads(0x81, 0x9F); markLeads(0xE0, 0xFC); cp->defaultUnicode = 0x30FB; break;
    case 936:
    case 949:
    case 950: markLeads(0x81, 0xFE); break;
    default: break;
    }
    cp->dbcs = id == 932 || id == 936 || id == 949 || id == 950;
    for (int b = 0; b < 256; ++b) {
        // A lead byte has no meaning alone. Its entry in single stays 0, so readers must test lead
        // first.
        if (cp->lead[b]) continue;
        char c = static_cast<char>(b);
        std::u16string u = IconvDecode(cd, &c, 1);
        cp->single[b] = u.size() == 1 ? u[0] : static_cast<char16_t>(b);
        // emplace keeps the first entry, so when several byte forms decode to one character the
        // lowest single byte wins, and single bytes win over pairs.
        cp->reverse.emplace(cp->single[b], static_cast<uint16_t>(b));
    }
    if (cp->dbcs) {
        // Indexed directly by lead and trail, hence one slot for each 16-bit value. Pages without
        // lead bytes leave it empty.
        cp->pairs.assign(65536, 0);
        for (int l = 0; l < 256; ++l) {
            if (!cp->lead[l]) continue;
            for (int t = 0x40; t < 0xFF; ++t) {
                char two[2] = {static_cast<char>(l), static_cast<char>(t)};
                std::u16string u = IconvDecode(cd, two, 2);
                if (u.size() != 1) continue;
                // In page 932 the bytes 82 A0 fill slot 0x82A0 with U+3042, and reverse maps
                // U+3042 back to 0x82A0.
                cp->pairs[(l << 8) | t] = u[0];
                cp->reverse.emplace(u[0], static_cast<uint16_t>((l << 8) | t));
            }
        }
    }
    iconv_close(cd);
    return cp;
}

// Turns the symbolic pages into real numbers, so that they share one set of tables with the same
// page named directly.
UINT ResolveCodePage(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return g_ansiCodePage.load();
    case CP_OEMCP: return kOemCodePage;
    case CP_MACCP: return 10000;
    default: return codePage;
    }
}

// The tables of a code page, or null when it is not known.
PageTables* GetCodePage(UINT id) {
    static std::mutex m;
    // Allocated once and not freed, so the pointers handed out stay valid to the end of the
    // process, even while other statics are being destroyed.
    static auto* pages = new std::map<UINT, std::unique_ptr<PageTables>>();
    // Held while a page is built too, so two threads asking for a new page do not build it twice.
    std::lock_guard<std::mutex> lock(m);
    auto it = pages->find(id);
    // A page that could not be built is remembered as null and not tried again.
    if (it != pages->end()) return it->second.get();
    std::unique_ptr<PageTables> cp;
    if (id != CP_UTF8 && id != CP_UTF7 && id != CP_SYMBOL && id >= 37) cp = BuildCodePage(id);
    PageTables* raw = cp.get();
    (*pages)[id] = std::move(cp);
    return raw;
}

// The byte form of one character by transliteration, or -1.
int32_t BestFit(PageTables& cp, char16_t c) {
    // Results are cached per page, failures included, because opening a converter for each
    // character would be slow.
    std::lock_guard<std::mutex> lock(cp.bestFitMutex);
    auto it = cp.bestFit.find(c);
    if (it != cp.bestFit.end()) return it->second;
    int32_t result = -1;
    // Transliteration follows the thread's character-type locale; the "C" locale knows almost
    // none, so a UTF-8 one is used for the call whatever the program set.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread only; the previous locale is put back before returning.
    locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    iconv_t cd = iconv_open((cp.iconvName + "//TRANSLIT").c_str(), "UTF-16LE");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        // The source is declared UTF-16LE, so the low byte goes first.
        char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        char out[8];
        char* ip = in;
        char* op = out;
        size_t inLeft = 2, outLeft = sizeof out;
        if (iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
            size_t n = static_cast<size_t>(op - out);
            unsigned char b0 = static_cast<unsigned char>(out[0]);
            // A '?' is taken as iconv's mark for "no equivalent", not as a match. A lone lead byte
            // is refused because it would swallow the byte after it.
            if (n == 1 && out[0] != '?' && !cp.lead[b0]) result = b0;
            if (n == 2 && cp.lead[b0]) result = (b0 << 8) | static_cast<unsigned char>(out[1]);
        }
        iconv_close(cd);
    }
    if (utf8) uselocale(previous);
    cp.bestFit.emplace(c, result);
    return result;
}

// Zero is the failure result of both conversion functions, so they can return this call directly.
int FailWith(DWORD code) {
    SetLastError(code);
    return 0;
}


}  // namespace

namespace KwPlat {
void SetAnsiCodePage(unsigned codePage) { g_ansiCodePage.store(codePage); }
}  // namespace KwPlat

UINT GetACP() { return g_ansiCodePage.load(); }
UINT GetOEMCP() { return kOemCodePage; }

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const UINT id = ResolveCodePage(CodePage);
    // With -1 the terminator is converted as well, so the result is terminated and the returned
    // count includes it. An explicit length adds none.
    const size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::u16string out;
    out.reserve(n);
    if (id == CP_UTF8) {
        if (dwFlags & ~DWORD(MB_ERR_INVALID_CHARS)) return FailWith(ERROR_INVALID_FLAGS);
        bool invalid = false;
        DecodeUtf8(std::string_view(lpMultiByteStr, n), out, invalid);
        // Without the flag, bad sequences have already become U+FFFD and the call succeeds.
        if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) return FailWith(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        if (dwFlags & ~DWORD(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) {
            return FailWith(ERROR_INVALID_FLAGS);
        }
        if ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE)) return FailWith(ERROR_INVALID_FLAGS);
        if (dwFlags & (MB_COMPOSITE | MB_USEGLYPHCHARS)) return FailWith(ERROR_CALL_NOT_IMPLEMENTED);
        PageTables* cp = GetCodePage(id);
        if (!cp) return FailWith(ERROR_INVALID_PARAMETER);
        for (size_t i = 0; i < n; ++i) {
            unsigned char b = s[i];
            if (!cp->lead[b]) {
                out.push_back(cp->single[b]);
                continue;
            }
            // A lead byte at the very end has no trail, so it is treated like an undefined pair.
            char16_t c = i + 1 < n ? cp->pairs[(b << 8) | s[i + 1]] : 0;
            if (!c) {
                if (dwFlags & MB_ERR_INVALID_CHARS) return FailWith(ERROR_NO_UNICODE_TRANSLATION);
                // In page 932, 81 20 gives U+30FB and then a space, since 20 cannot be a trail. An
                // undefined pair whose second byte could be a trail gives one default character
                // for both bytes.
                out.push_back(cp->defaultUnicode);
                // A lead byte before a byte that cannot trail it stands alone.
                if (i + 1 < n && s[i + 1] >= 0x40 && s[i + 1] != 0x7F && s[i + 1] != 0xFF) ++i;
                continue;
            }
            out.push_back(c);
            ++i;
        }
    }
    // A size query runs the whole conversion first, so it reports the same errors as the real call
    // and an exact count.
    if (cchWideChar == 0) return static_cast<int>(out.size());
    // Checked before copying, so a buffer that is too small is left untouched.
    if (out.size() > static_cast<size_t>(cchWideChar)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
        return FailWith(ERROR_INVALID_PARAMETER);
    }
    const UINT id = ResolveCodePage(CodePage);
    size_t n = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[n]) ++n;
        // The terminator counts as part of the text, so it is converted and included in the
        // result.
        ++n;
    } else {
        n = static_cast<size_t>(cchWideChar);
    }
    std::string out;
    out.reserve(n);
    bool usedDefault = false;
    if (id == CP_UTF8) {
        // UTF-8 can represent every character, so asking about a default character is refused as
        // on Windows.
        if (lpDefaultChar || lpUsedDefaultChar) return FailWith(ERROR_INVALID_PARAMETER);
        if (dwFlags & ~DWORD(WC_ERR_INVALID_CHARS)) return FailWith(ERROR_INVALID_FLAGS);
        bool unpaired = false;
        out = Utf16ToUtf8(std::u16string_view(lpWideCharStr, n), &unpaired);
        if (unpaired && (dwFlags & WC_ERR_INVALID_CHARS)) return FailWith(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        if (dwFlags & ~DWORD(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) {
            return FailWith(ERROR_INVALID_FLAGS);
        }
        if (dwFlags & (WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR)) {
            return FailWith(ERROR_CALL_NOT_IMPLEMENTED);
        }
        PageTables* cp = GetCodePage(id);
        if (!cp) return FailWith(ERROR_INVALID_PARAMETER);
        std::string defaultBytes = "?";
        if (lpDefaultChar) {
            unsigned char b0 = static_cast<unsigned char>(lpDefaultChar[0]);
            // The default may be a two-byte character, but only if its first byte is a lead byte
            // in this page; otherwise just the first byte is used.
            defaultBytes = (cp->lead[b0] && lpDefaultChar[1]) ? std::string(lpDefaultChar, 2) : std::string(1, lpDefaultChar[0]);
        }
        // Writes a table value high byte first: 0x82A0 becomes 82 A0, while 0x41 is a single byte.
        auto put = [&](uint32_t v) {
            if (v > 0xFF) out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v & 0xFF));
        };
        for (size_t i = 0; i < n; ++i) {
            char16_t c = lpWideCharStr[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 && lpWideCharStr[i + 1] <= 0xDFFF) {
                ++i;  // no code page here has characters beyond the BMP: one default for the pair
                out += defaultBytes;
                usedDefault = true;
                continue;
            }
            // An exact form is preferred; transliteration is tried only for characters the page
            // lacks.
            auto it = cp->reverse.find(c);
            if (it != cp->reverse.end()) {
                put(it->second);
                continue;
            }
            int32_t fit = (dwFlags & WC_NO_BEST_FIT_CHARS) ? -1 : BestFit(*cp, c);
            if (fit >= 0) {
                // A best-fit result counts as a conversion, so it does not set usedDefault.
                put(static_cast<uint32_t>(fit));
            } else {
                out += defaultBytes;
                usedDefault = true;
            }
        }
    }
    // Written before the size checks, so a size query or a buffer that is too small still tells
    // the caller; the failures above leave it unchanged.
    if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (cbMultiByte == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(cbMultiByte)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
    const UINT id = ResolveCodePage(CodePage);
    // UTF-8 has no lead bytes in the double-byte sense. This is a valid answer, so no error is
    // set, unlike for an unknown page.
    if (id == CP_UTF8) return FALSE;
    PageTables* cp = GetCodePage(id);
    if (!cp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return cp->lead[TestChar] ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

int lstrlenW(LPCWSTR lpString) {
    if (!lpString) return 0;
    int n = 0;
    while (lpString[n]) ++n;
    return n;
}

int lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

// Copies up to and including the terminator. The caller must provide enough room, as there is no
// length to check against.
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    size_t i = 0;
    do {
        lpString1[i] = lpString2[i];
    } while (lpString2[i++]);
    return lpString1;
}

LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
    if (!lpString1 || !lpString2) return nullptr;
    if (iMaxLength <= 0) return lpString1;
    int i = 0;
    // One place is kept for the terminator, so a limit of 4 turns "abcdef" into "abc". With a
    // limit of zero or less nothing is written, not even the terminator.
    for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
    lpString1[i] = 0;
    return lpString1;
}

namespace {

// Windows compares these linguistically; the stand-in orders by folded letters first and then
// puts lower case before upper case, which agrees with that for the texts the system compares
// (names and keywords). Null sorts before any text.
int CompareWide(LPCWSTR a, LPCWSTR b, bool ignoreCase) {
    // Two nulls are equal; this also keeps the loop from reading through a null pointer.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    size_t i = 0;
    int caseOrder = 0;
    for (;; ++i) {
        char16_t x = a[i], y = b[i];
        char16_t fx = FoldCase(x), fy = FoldCase(y);
        // A difference in letters decides at once and overrides any case difference seen earlier.
        if (fx != fy) return fx < fy ? -1 : 1;
        if (!x) break;
        // Only the first case difference is kept, and it matters only if the texts turn out
        // otherwise equal: "abc" sorts before "aBc".
        if (!caseOrder && x != y) caseOrder = (x != fx) ? -1 : 1;  // x is the lower-case one
    }
    return ignoreCase ? 0 : caseOrder;
}

}  // namespace

int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, false); }
int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, true); }
