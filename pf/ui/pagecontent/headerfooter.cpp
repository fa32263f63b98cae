// The header and footer printer of the Unidrv kind.
#include "pagecontent/headerfooter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "base/localetext.h"
#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "pagecontent/pagejob.h"
#include "pagecontent/wmlayout.h"
#include "paper/papersizes_shared.h"
#include "uihost/hosttime.h"

namespace Kwpf {

namespace {

// Prints user name, user ID, document name, page number, date and time at the top or bottom of a
// page. BuildBlock writes the texts that the settings switch on into a block of fixed fields. For
// a page, PrintPage asks the renderer for such a block; when that fails, FillBlockFromJob
// completes the shared block_ or rebuilds it from the spooler's job record. PrintPage then joins
// items that share a place and draws them through CWatermarkLayout. An item's index in kItems is
// also its position slot and its case in PrintPage, so these must change together.
constexpr UINT kPageFormatString = 26101;
constexpr UINT kFontCharSetString = 21090;
constexpr size_t kPageFormatChars = 9;
constexpr size_t kPageTextChars = 19;
constexpr size_t kMaxSegments = 20;

struct Item {
    const char* toPrint;
    const char* position;
};
const Item kItems[kHfItemCount] = {
    {"HFUserNameToPrint", "HFUserNamePosition"},     {"HFUserIDToPrint", "HFUserIDPosition"},
    {"HFDocNameToPrint", "HFDocNamePosition"},       {"HFPageNumberToPrint", "HFPageNumberPosition"},
    {"HFDateToPrint", "HFDatePosition"},             {"HFTimeToPrint", "HFTimePosition"},
};

struct Segment {
    bool placeholder = false;
    std::u16string text;  // literal text, or the placeholder's own text
    WCHAR kind = 0;
    size_t number = 0;
};

std::u16string Decimal(int value) { return Utf8ToWString(std::to_string(value)); }

std::u16string TwoDigits(int value) {
    std::u16string text = Decimal(value);
    return text.size() < 2 ? u"0" + text : text;
}

// A UTC moment in the host's local time (the moment itself when it cannot be converted).
SYSTEMTIME UtcToLocal(const SYSTEMTIME& utc) {
    const time_t moment = UtcSeconds(utc);
    std::tm local{};
    if (moment == static_cast<time_t>(-1) || !localtime_r(&moment, &local)) return utc;
    // Only the fields from year to second are replaced; the others keep the value from `utc`.
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 become May 2024.
    SYSTEMTIME out = utc;
    out.wYear = static_cast<WORD>(local.tm_year + 1900);
    out.wMonth = static_cast<WORD>(local.tm_mon + 1);
    out.wDay = static_cast<WORD>(local.tm_mday);
    out.wHour = static_cast<WORD>(local.tm_hour);
    out.wMinute = static_cast<WORD>(local.tm_min);
    out.wSecond = static_cast<WORD>(local.tm_sec);
    return out;
}

bool IsBlank(const std::u16string& name) {
    // all_of holds for an empty range, so an empty name counts as blank too. 0x3000 is the
    // ideographic space.
    return std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u' ' || c == 0x3000; });
}

}  // namespace

// Splits the format into literal and placeholder segments, hands out the arguments and joins the
// pieces. "%2s/%3s/%1d" with 2024, "05" and "17" gives "05/17/2024": %1d takes the first argument
// although it stands last. Returns the length without the terminator. Capacity 0 means no limit,
// so `out` must then be null or large enough for the whole text.
size_t FormatPositionalW(WCHAR* out, size_t capacity, const WCHAR* format, std::initializer_list<PositionalArg> args) {
    std::vector<Segment> segments;
    size_t placeholders = 0;
    const std::u16string text = format ? format : u"";
    // Neighbouring characters gather in one segment; a new one is started only at the beginning or
    // behind a placeholder.
    auto literal = [&](char16_t c) {
        if (segments.empty() || segments.back().placeholder) {
            if (segments.size() == kMaxSegments) return;
            segments.push_back(Segment{});
        }
        segments.back().text.push_back(c);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // After nineteen segments everything else is one literal segment.
        const bool mayPlace = segments.size() < kMaxSegments - 1 ||
                              (segments.size() == kMaxSegments - 1 && !segments.back().placeholder && false);
        if (text[i] == u'%' && mayPlace && segments.size() < kMaxSegments - 1) {
            if (i + 1 < text.size() && text[i + 1] == u'%') {
                literal(u'%');
                ++i;
                continue;
            }
            size_t at = i + 1;
            int digit = -1;
            if (at < text.size() && text[at] >= u'1' && text[at] <= u'9') digit = text[at++] - u'1';
            if (at < text.size() && (text[at] == u'd' || text[at] == u's' || text[at] == u'D' || text[at] == u'S')) {
                Segment s;
                s.placeholder = true;
                s.kind = text[at];
                // The digits 1 to 9 become the numbers 0 to 8. Without a digit the count of
                // placeholders so far serves, so "%s %s" gets the numbers 0 and 1.
                s.number = digit >= 0 ? static_cast<size_t>(digit) : placeholders;
                s.text = text.substr(i, at + 1 - i);
                segments.push_back(s);
                ++placeholders;
                i = at;
                continue;
            }
        }
        if (segments.size() == kMaxSegments && segments.back().placeholder) break;
        literal(text[i]);
    }
    // Arguments go to placeholders in the order of their numbers; placeholders sharing a number
    // print the last argument taken among them.
    std::vector<const PositionalArg*> taken(placeholders, nullptr);
    const PositionalArg* next = args.begin();
    for (size_t number = 0; number < placeholders; ++number) {
        const PositionalArg* last = nullptr;
        for (const Segment& s : segments) {
            if (!s.placeholder || s.number != number) continue;
            if (next != args.end()) last = next++;
        }
        taken[number] = last;
    }
    std::u16string result;
    for (const Segment& s : segments) {
        std::u16string piece = s.text;
        if (s.placeholder) {
            // A number that is not below the count of placeholders gets no argument: "%5d" alone
            // has number 4 with a count of 1, and prints as it stands.
            const PositionalArg* arg = s.number < placeholders ? taken[s.number] : nullptr;
            const bool wantsText = s.kind == u's' || s.kind == u'S';
            // A placeholder whose letter does not fit the type of its argument prints its own
            // text. A capital D or S uses up a fitting argument but prints nothing.
            if (arg && arg->isText == wantsText) {
                if (s.kind == u'D' || s.kind == u'S') {
                    piece.clear();
                } else {
                    piece = arg->isText ? std::u16string(arg->text) : Decimal(arg->number);
                }
            }
        }
        // A piece goes in whole or not at all, with room kept for the terminator. With capacity 20
        // and 15 characters placed, a piece of 5 is dropped and one of 4 fits; a shorter piece can
        // still follow a dropped one.
        if (capacity == 0 || result.size() + piece.size() < capacity) result += piece;
    }
    if (out && (capacity == 0 || result.size() < capacity)) {
        std::copy(result.begin(), result.end(), out);
        out[result.size()] = 0;
    }
    return result.size();
}

int GetDateOrder() {
    WCHAR buffer[2] = {};
    // LOCALE_IDATE is one digit: 0 for month first, 1 for day first, 2 for year first; the buffer
    // holds it and the terminator. A failed query or a value outside that range gives 2, so the
    // result is always a valid index into the three date formats.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, buffer, 2) <= 0) return 2;
    const int order = buffer[0] >= u'0' && buffer[0] <= u'9' ? buffer[0] - u'0' : 2;
    return order > 2 ? 2 : order;
}

std::u16string FormatHeaderFooterDate(const SYSTEMTIME& time) {
    static const WCHAR* const kFormats[] = {u"%2s/%3s/%1d", u"%3s/%2s/%1d", u"%1d/%2s/%3s"};
    const std::u16string month = TwoDigits(time.wMonth), day = TwoDigits(time.wDay);
    WCHAR text[kHfDateChars + 1] = {};
    // The arguments keep the order year, month, day, and the digits in the format place them:
    // order 1 turns 17 May 2024 into "17/05/2024".
    FormatPositionalW(text, kHfDateChars + 1, kFormats[GetDateOrder()],
                      {static_cast<int>(time.wYear), month.c_str(), day.c_str()});
    return text;
}

std::u16string FormatHeaderFooterTime(const SYSTEMTIME& time) {
    return TwoDigits(time.wHour) + u":" + TwoDigits(time.wMinute);
}

// One table serves several settings, so a code has a meaning only together with the feature it was
// read from: "UseLoginName" and "Administrator" are both 0. Places start at 0x0101, with 1 to 3
// from left to right in the high byte and 1 for top or 3 for bottom in the low byte. An unknown
// keyword gives -1.
int CHeaderFooterPrinter::GetKeywordCode(const std::string& keyword) {
    static const std::pair<const char*, int> kCodes[] = {
        {"LeftTop", 0x0101},
        {"Top", 0x0201},
        {"RightTop", 0x0301},
        {"LeftBottom", 0x0103},
        {"Bottom", 0x0203},
        {"RightBottom", 0x0303},
        {"UseLoginName", 0},
        {"EnterOwnerName", 1},
        {"NotUse", 2},
        {"UseLoginNameANDIPAddress", 3},
        {"OwnerNameANDIPAddressForAdministrator", 4},
        {"OwnerNameForUser", 5},
        {"OwnerNameAndIPAddressForUser", 6},
        {"OwnerNameForAllUser", 7},
        {"Administrator", 0},
        {"User", 1},
    };
    for (const auto& [name, code] : kCodes) {
        if (keyword == name) return code;
    }
    return -1;
}

COLORREF CHeaderFooterPrinter::GetFontColour(const std::string& name) {
    static const std::pair<const char*, COLORREF> kColours[] = {
        {"Black", RGB(0, 0, 0)},       {"Red", RGB(255, 51, 0)},     {"Orange", RGB(255, 153, 51)},
        {"Yellow", RGB(255, 204, 0)},  {"Green", RGB(99, 137, 101)}, {"Blue", RGB(51, 102, 204)},
        {"Purple", RGB(141, 81, 147)},
    };
    for (const auto& [keyword, colour] : kColours) {
        if (name == keyword) return colour;
    }
    return RGB(0, 0, 0);  // a name outside the list prints black
}

// Takes the name of the account the code runs under. When there is none, or it is "SYSTEM", which
// is no person's login, the default user name in the Winlogon registry key stands in. On false
// `name` is empty; on true it never is, because a blank name becomes "UnknownUser".
bool CHeaderFooterPrinter::GetLoginUserName(std::u16string& name) {
    name.clear();
    WCHAR buffer[1024] = {};
    DWORD size = 1024;
    bool ok = true;
    if (GetUserNameW(buffer, &size) && std::u16string(buffer) != u"SYSTEM") {
        name = buffer;
    } else {
        HKEY key = nullptr;
        ok = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ,
                           &key) == ERROR_SUCCESS;
        DWORD type = 0, bytes = 0;
        // The query without a buffer gives only the size, so that a value larger than the
        // 2,048-byte buffer is refused before the real read.
        if (ok) ok = RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS;
        if (ok) ok = bytes <= sizeof buffer;
        if (ok) {
            std::memset(buffer, 0, sizeof buffer);
            ok = RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) ==
                 ERROR_SUCCESS;
            // The value need not end with its terminator: the last unit is always one.
            buffer[1023] = 0;
        }
        if (key) RegCloseKey(key);
        if (!ok) return false;
        name = buffer;
    }
    if (IsBlank(name)) name = u"UnknownUser";
    return true;
}

// A missing manager, a failed query and any value other than "On" all count as off.
// FillBlockFromJob relies on this: it uses manager_ without a check of its own behind a true
// answer.
bool CHeaderFooterPrinter::IsOn(const char* feature) {
    std::string value;
    return manager_ && SUCCEEDED(manager_->GetOptionString(feature, value)) && value == "On";
}

void CHeaderFooterPrinter::WriteField(size_t at, size_t maxChars, const std::u16string& text) {
    if (!block_ || block_->size() < kHeaderFooterBlockSize) return;
    const size_t count = std::min(text.size(), maxChars);
    auto* field = reinterpret_cast<char16_t*>(block_->data() + at);
    // Clearing first removes the rest of a longer earlier text. ClearField covers maxChars + 1
    // characters and at most maxChars are copied, so a terminator always remains.
    ClearField(at, maxChars);
    // The characters are copied by memcpy because a field's offset in the byte block need not be
    // aligned for char16_t.
    for (size_t i = 0; i < count; ++i) std::memcpy(field + i, &text[i], sizeof(char16_t));
}

void CHeaderFooterPrinter::ClearField(size_t at, size_t maxChars) {
    if (!block_ || block_->size() < kHeaderFooterBlockSize) return;
    std::memset(block_->data() + at, 0, (maxChars + 1) * sizeof(char16_t));
}

void CHeaderFooterPrinter::CopyText(const std::u16string& text, size_t fieldAt, size_t maxChars) {
    if (IsPjlUtf8EnabledForModel(manager_)) {
        std::u16string cut = text;
        // The cut must not part a surrogate pair, which would leave half a character at the end of
        // the field.
        TruncateSurrogateSafe(cut, static_cast<unsigned>(maxChars), true);
        WriteField(fieldAt, maxChars, cut);
        return;
    }
    // Through the ANSI code page and back: what the device cannot show does not travel, and a
    // text too long for the field in that form is left out entirely.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The byte count includes the terminator, hence the + 1. With maxChars 31, a text of 31
    // single-byte characters takes 32 bytes and fits, while 16 double-byte characters take 33 and
    // leave the field empty.
    if (bytes <= 0 || static_cast<size_t>(bytes) > maxChars + 1) {
        ClearField(fieldAt, maxChars);
        return;
    }
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    std::vector<WCHAR> wide(maxChars + 1, 0);
    MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, wide.data(), static_cast<int>(maxChars + 1));
    wide[maxChars] = 0;
    WriteField(fieldAt, maxChars, wide.data());
}

// Picks the job owner's name by the account settings: the popup's name goes before an entered one,
// and a mode other than "Administrator" is handled as a user's. `ruleApplied` tells the caller
// that a setting decided, even when its text is empty. Needs manager_, which both callers have
// established before the call.
std::u16string CHeaderFooterPrinter::UserIdText(bool& ruleApplied) {
    ruleApplied = false;
    std::u16string value;
    auto take = [&](const char* feature) {
        ruleApplied = true;
        manager_->GetOptionW(feature, value);
    };
    std::string mode, choice;
    manager_->GetOptionString("AccountMode", mode);
    if (mode == "Administrator") {
        if (IsOn("AccountPopup_Admin")) {
            take("JobOwnerName_Popup");
        } else if (SUCCEEDED(manager_->GetOptionString("SpecifyJobOwnerName_Admin", choice)) && choice == "EnterName") {
            take("JobOwnerName_Admin");
        }
    } else {
        if (IsOn("AccountPopup_User")) {
            take("JobOwnerName_Popup");
        } else if (SUCCEEDED(manager_->GetOptionString("SpecifyJobOwnerName_User", choice)) && choice == "EnterName") {
            take("JobOwnerName_User");
        }
    }
    return value;
}

void CHeaderFooterPrinter::WriteDateTime(const SYSTEMTIME& time, bool date, bool clock) {
    if (date) WriteField(kHfDateAt, kHfDateChars, FormatHeaderFooterDate(time));
    if (clock) WriteField(kHfTimeAt, kHfTimeChars, FormatHeaderFooterTime(time));
}

// Fills the texts from the settings and the current login, clearing the fields of items that are
// off. Positions are not written here; FillBlockFromJob adds them. The enabled word goes in last
// and tells the readers of the block whether there is anything to print.
void CHeaderFooterPrinter::BuildBlock() {
    if (!block_ || block_->size() < kHeaderFooterBlockSize || !manager_) return;
    bool enabled = false;
    std::u16string login;
    if (IsOn("HFUserNameToPrint")) {
        GetLoginUserName(login);
        CopyText(login, kHfUserNameAt, kHfUserNameChars);
        enabled = true;
    } else {
        ClearField(kHfUserNameAt, kHfUserNameChars);
    }
    if (IsOn("HFUserIDToPrint")) {
        std::u16string id;
        // Without this capability the ID is always login and computer, as in "anna\PC7". With it
        // the account settings choose the text, and the login name alone steps in when they give
        // none.
        if (!IsDeviceAttributeTrue(manager_, "CapSupport_JBA")) {
            std::u16string user;
            GetLoginUserName(user);
            WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
            id = user + u"\\" + (GetComputerNameW(computer, &size) ? std::u16string(computer) : u"UnkownHost");
            CopyText(id, kHfUserIdAt, kHfUserIdChars);
        } else {
            bool ruleApplied = false;
            id = UserIdText(ruleApplied);
            std::u16string user;
            if (id.empty() && GetLoginUserName(user)) id = user;
            // An empty text is still written when a setting decided, which empties the field; with
            // no rule and no login name the field is left as it was.
            if (ruleApplied || !id.empty()) CopyText(id, kHfUserIdAt, kHfUserIdChars);
        }
        enabled = true;
    } else {
        ClearField(kHfUserIdAt, kHfUserIdChars);
    }
    if (IsOn("HFDocNameToPrint")) {
        // An empty document name does not enable the block on its own, and the field keeps its
        // content.
        if (!documentName_.empty()) {
            CopyText(documentName_, kHfDocumentNameAt, kHfDocumentNameChars);
            enabled = true;
        }
    } else {
        ClearField(kHfDocumentNameAt, kHfDocumentNameChars);
    }
    // Only the enabled word is affected, since the number differs from page to page;
    // RefreshPageNumber fetches it for the page being printed.
    if (IsOn("HFPageNumberToPrint")) enabled = true;
    const bool date = IsOn("HFDateToPrint"), clock = IsOn("HFTimeToPrint");
    if (!date) ClearField(kHfDateAt, kHfDateChars);
    if (!clock) ClearField(kHfTimeAt, kHfTimeChars);
    if (date || clock) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        WriteDateTime(now, date, clock);
        enabled = true;
    }
    const DWORD word = enabled ? 1 : 0;
    std::memcpy(block_->data() + kHfEnabledAt, &word, sizeof word);
}

// Looks for an installed font with the exact face name and takes over its description; otherwise
// it describes one by name, for GDI to match. Size, bold and italic from the settings are then
// laid over either result.
bool CHeaderFooterPrinter::BuildFont(LOGFONTW& font) {
    font = LOGFONTW{};
    std::u16string face;
    if (manager_) manager_->GetOptionW("HFFont", face);
    struct Found {
        std::u16string face;
        bool found = false;
        LOGFONTW font{};
    } found{face};
    HWND desktop = GetDesktopWindow();
    HDC hdc = GetDC(desktop);
    if (hdc && !face.empty()) {
        EnumFontFamiliesW(
            hdc, face.c_str(),
            [](const LOGFONTW* candidate, const TEXTMETRICW*, DWORD, LPARAM context) -> int {
                auto* state = reinterpret_cast<Found*>(context);
                // The enumeration can report a family several times; the first exact match is kept
                // and later ones are passed over. The lambda captures nothing, as a GDI callback
                // must be a plain function, so its state travels through the LPARAM.
                if (!state->found && std::u16string(candidate->lfFaceName) == state->face) {
                    state->font = *candidate;
                    state->found = true;
                }
                return 1;
            },
            reinterpret_cast<LPARAM>(&found));
    }
    if (hdc) ReleaseDC(desktop, hdc);
    if (found.found) {
        font = found.font;
    } else {
        // The structure was zeroed above, so copying at most LF_FACESIZE - 1 characters leaves the
        // face name terminated.
        const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
        std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), font.lfFaceName);
        std::u16string charSet;
        if (!manager_ || !PaperSizes::LoadDefaultString(manager_, kFontCharSetString, charSet)) charSet.clear();
        // The character set comes from a string resource holding a decimal number; an empty string
        // gives 0, which is ANSI_CHARSET.
        font.lfCharSet = static_cast<BYTE>(std::strtol(WStringToUtf8(charSet).c_str(), nullptr, 10));
        font.lfOutPrecision = 0;
        font.lfClipPrecision = 0;
        font.lfQuality = PROOF_QUALITY;
        font.lfPitchAndFamily = 0;
    }
    int size = 0;
    if (manager_) manager_->GetOptionInt("HFFontSize", size);
    const int quality = devmode_ ? devmode_->dmPrintQuality : 0;
    font.lfWidth = 0;
    // Points become device units with dmPrintQuality as dots per inch: 10 points at 600 give 83,
    // stored as -83. The minus sign makes GDI read it as character height instead of cell height,
    // and the zero width lets GDI choose a width in proportion. Without a DEVMODE the height is 0,
    // GDI's default size.
    font.lfHeight = -MulDiv(size, quality, 72);
    // With the switch off, the weight of the enumerated font stays as it is; the same holds for
    // italic.
    if (IsOn("HFFontBold")) font.lfWeight = 700;
    if (IsOn("HFFontItalic")) font.lfItalic = 1;
    return true;
}

bool CHeaderFooterPrinter::IsHeaderFooterPlace(int16_t position) {
    for (const char* place : {"LeftTop", "Top", "RightTop", "LeftBottom", "Bottom", "RightBottom"}) {
        if (GetKeywordCode(place) == position) return true;
    }
    return false;
}

int16_t CHeaderFooterPrinter::PositionOf(const char* feature) {
    std::string keyword;
    if (!manager_ || FAILED(manager_->GetOptionString(feature, keyword))) return -1;
    const int code = GetKeywordCode(keyword);
    // The limit keeps out the account codes of the shared table: "Top" gives 0x0201, while "User"
    // has code 1 and gives -1, no place.
    return code >= 0x100 ? static_cast<int16_t>(code) : -1;
}

// Puts the current page's number and place into block_ and enables the block, so that a page
// number alone is enough to print. The caller must have checked the size of block_. Both calls in
// FillBlockFromJob ignore the result: a failure costs this item but not the others.
bool CHeaderFooterPrinter::RefreshPageNumber(HDC hdc) {
    if (!IsOn("HFPageNumberToPrint")) return true;
    DWORD number = 0;
    if (ExtEscape(hdc, PCLESC_PAGE_NUMBER, 0, nullptr, sizeof number, reinterpret_cast<LPSTR>(&number)) < 1) return false;
    const WORD low = static_cast<WORD>(number & 0xFFFF);
    std::memcpy(block_->data() + kHfPageNumberAt, &low, sizeof low);
    const int16_t position = PositionOf("HFPageNumberPosition");
    if (position < 0) return false;
    // Slot 3 is the page number's index in kItems, at two bytes for each position.
    std::memcpy(block_->data() + kHfPositionsAt + 3 * 2, &position, sizeof position);
    const DWORD one = 1;
    std::memcpy(block_->data() + kHfEnabledAt, &one, sizeof one);
    return true;
}

// Brings block_ up to date for the page and copies it to `output`, which must hold
// kHeaderFooterBlockSize bytes. A block that is not enabled is rebuilt from the job record; once
// an item has a place there, the block counts as enabled, and the next call skips the spooler and
// renews only positions and page number. True does not mean that an item is on, so the caller
// still has to test the enabled word.
bool CHeaderFooterPrinter::FillBlockFromJob(HDC hdc, BYTE* output) {
    if (!block_ || block_->size() < kHeaderFooterBlockSize || !output) return false;
    DWORD enabled = 0;
    std::memcpy(&enabled, block_->data(), sizeof enabled);
    if (enabled == 0) {
        DWORD jobId = 0;
        if (ExtEscape(hdc, PCLESC_JOB_ID, 0, nullptr, sizeof jobId, reinterpret_cast<LPSTR>(&jobId)) < 1 || jobId == 0) {
            return false;
        }
        DWORD needed = 0;
        // The first call has no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER,
        // which is how the spooler reports the size; another outcome leaves nothing to read.
        if (GetJobW(printer_, jobId, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
            needed == 0) {
            return false;
        }
        std::vector<BYTE> record(needed, 0);
        if (!GetJobW(printer_, jobId, 1, record.data(), needed, &needed)) return false;
        // The texts of JOB_INFO_1W are pointers into the same buffer, so `record` must live until
        // the last of them has been used.
        const auto* job = reinterpret_cast<const JOB_INFO_1W*>(record.data());
        std::fill(block_->begin(), block_->end(), 0);
        for (size_t i = 0; i < kHfItemCount; ++i) {
            // The zero fill above would mean position 0 for every item, so each slot is set to "no
            // place" before the items that are on claim theirs.
            const int16_t none = -1;
            std::memcpy(block_->data() + kHfPositionsAt + i * 2, &none, sizeof none);
        }
        // An item without a valid place does not enable the block, even though its text has been
        // written.
        auto place = [&](size_t item) {
            const int16_t position = PositionOf(kItems[item].position);
            if (position < 0) return;
            std::memcpy(block_->data() + kHfPositionsAt + item * 2, &position, sizeof position);
            const DWORD one = 1;
            std::memcpy(block_->data(), &one, sizeof one);
        };
        const std::u16string user = job->pUserName ? job->pUserName : u"";
        if (IsOn("HFUserNameToPrint")) {
            WriteField(kHfUserNameAt, kHfUserNameChars, user);
            place(0);
        }
        if (IsOn("HFUserIDToPrint")) {
            const std::u16string machine = job->pMachineName ? job->pMachineName : u"";
            std::u16string id = user + u"\\" + machine;
            if (IsDeviceAttributeTrue(manager_, "CapSupport_JBA")) {
                bool ruleApplied = false;
                const std::u16string chosen = UserIdText(ruleApplied);
                // When a setting decided, its text stands even if empty; otherwise the user name
                // goes in without the machine.
                id = ruleApplied ? chosen : user;
            } else {
                std::string mode, owner;
                manager_->GetOptionString("AccountMode", mode);
                const int modeCode = GetKeywordCode(mode);
                manager_->GetOptionString(modeCode == 0 ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", owner);
                // Code 7 is "OwnerNameForAllUser": only with it does an entered name replace user
                // and machine. An unknown account mode has code -1 and keeps the pair.
                if (GetKeywordCode(owner) == 7 && (modeCode == 0 || modeCode == 1)) {
                    manager_->GetOptionW(modeCode == 0 ? "JobOwnerName_Admin" : "JobOwnerName_User", id);
                }
            }
            WriteField(kHfUserIdAt, kHfUserIdChars, id);
            place(1);
        }
        if (IsOn("HFDocNameToPrint")) {
            WriteField(kHfDocumentNameAt, kHfDocumentNameChars, job->pDocument ? job->pDocument : u"");
            place(2);
        }
        RefreshPageNumber(hdc);
        const bool date = IsOn("HFDateToPrint"), clock = IsOn("HFTimeToPrint");
        if (date || clock) {
            // The spooler gives the submission time in UTC. Here the page shows when the job was
            // submitted, whereas BuildBlock stamps the time of its own call.
            const SYSTEMTIME local = UtcToLocal(job->Submitted);
            WriteDateTime(local, date, clock);
            if (date) place(4);
            if (clock) place(5);
        }
    } else {
        // The block made at the document start carries no positions (they are the renderer's);
        // without them every item would stand at position 0, which repeats it over the page.
        // The positions come from the settings as in a block made from the job record.
        for (size_t item = 0; item < kHfItemCount; ++item) {
            const int16_t position = IsOn(kItems[item].toPrint) ? PositionOf(kItems[item].position) : -1;
            std::memcpy(block_->data() + kHfPositionsAt + item * 2, &position, sizeof position);
        }
        RefreshPageNumber(hdc);
    }
    std::memcpy(output, block_->data(), kHeaderFooterBlockSize);
    return true;
}

// Stops at the terminator, at maxChars or at the end of the block, whichever comes first, so a
// field without a terminator is still read within its bounds.
std::u16string CHeaderFooterPrinter::ReadField(const std::vector<BYTE>& block, size_t at, size_t maxChars) {
    std::u16string text;
    for (size_t i = 0; i < maxChars && at + i * 2 + 1 < block.size(); ++i) {
        char16_t c = 0;
        std::memcpy(&c, block.data() + at + i * 2, 2);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

int16_t CHeaderFooterPrinter::ReadPosition(const std::vector<BYTE>& block, size_t item) {
    int16_t position = -1;
    std::memcpy(&position, block.data() + kHfPositionsAt + item * 2, 2);
    return position;
}

// Draws the items of one page. Returns 1 on success, also when nothing is enabled, -1 when no
// block can be had or the bracket does not open, and 0 when the page information is refused
// midway.
int CHeaderFooterPrinter::PrintPage(HDC hdc, const PclPageRecord& record, DWORD pageArgument) {
    std::u16string pageFormat;
    if (!manager_ || !PaperSizes::LoadDefaultString(manager_, kPageFormatString, pageFormat) || pageFormat.empty()) {
        pageFormat = u"Page %d";
    }
    // The format is cut to nine characters; the fallback "Page %d" has seven and fits whole.
    pageFormat = pageFormat.substr(0, kPageFormatChars);
    std::vector<BYTE> block(kHeaderFooterBlockSize, 0);
    int result = 1;
    if (ExtEscape(hdc, PCLESC_READ_HEADER_FOOTER, 0, nullptr, kHeaderFooterBlockSize,
                  reinterpret_cast<LPSTR>(block.data())) < 1) {
        // The failed call may have written part of the block, so it is zeroed before the job's
        // block is copied in.
        std::fill(block.begin(), block.end(), 0);
        if (!FillBlockFromJob(hdc, block.data())) result = -1;
    }
    DWORD enabled = 0;
    std::memcpy(&enabled, block.data(), sizeof enabled);
    DWORD open = 1, answer = 0;
    if (result == 1 && enabled != 0 &&
        ExtEscape(hdc, PCLESC_HEADER_FOOTER_BRACKET, sizeof open, reinterpret_cast<LPCSTR>(&open), sizeof answer,
                  reinterpret_cast<LPSTR>(&answer)) < 1) {
        result = -1;
    }
    if (result == 1 && enabled != 0) {
        std::string colourName, layout, nup;
        manager_->GetOptionString("HFFontColor", colourName);
        const COLORREF colour = GetFontColour(colourName);
        LOGFONTW font{};
        BuildFont(font);
        int16_t positions[kHfItemCount];
        for (size_t i = 0; i < kHfItemCount; ++i) {
            // The renderer's answer places each item at one of the six places or nowhere: any
            // other code leaves the item out, 0 among them, which would repeat it over the page.
            positions[i] = ReadPosition(block, i);
            if (!IsHeaderFooterPlace(positions[i])) positions[i] = -1;
        }
        manager_->GetOptionString("PageLayout", layout);
        manager_->GetOptionString("MultipleUp", nup);
        // Plain booklet and booklet with several pages on a sheet are handled apart: the first
        // only passes a flag to the drawing call, the second fetches fresh page information before
        // it draws.
        const bool booklet = layout == "Booklet" && nup == "None";
        std::u16string documentName = ReadField(block, kHfDocumentNameAt, kHfDocumentNameChars);
        RemoveAppNameFromDocName(manager_, documentName);
        WORD pageNumber = 0;
        std::memcpy(&pageNumber, block.data() + kHfPageNumberAt, sizeof pageNumber);
        auto itemText = [&](size_t item) -> std::u16string {
            switch (item) {
                case 0: return ReadField(block, kHfUserNameAt, kHfUserNameChars);
                case 1: return ReadField(block, kHfUserIdAt, kHfUserIdChars);
                case 2: return documentName.substr(0, kHfDocumentNameChars);
                case 3: {
                    WCHAR text[kPageTextChars + 1] = {};
                    FormatPositionalW(text, kPageTextChars + 1, pageFormat.c_str(), {static_cast<int>(pageNumber)});
                    return text;
                }
                case 4: return ReadField(block, kHfDateAt, kHfDateChars);
                default: return ReadField(block, kHfTimeAt, kHfTimeChars);
            }
        };
        // A copy, because the page information escape below overwrites it while the caller's
        // record is const.
        PclPageRecord page = record;
        CWatermarkLayout layoutObject(manager_, devmode_, 1);
        for (size_t i = 0; i < kHfItemCount && result == 1; ++i) {
            if (positions[i] == -1) continue;
            std::u16string text = itemText(i);
            // Later items at the same place are appended in index order and then marked as done,
            // so that texts do not print over each other. User name "anna" and date "05/17/2024"
            // at one place become "anna : 05/17/2024". An empty user ID, item 1, is left out
            // together with its separator.
            for (size_t j = i + 1; j < kHfItemCount; ++j) {
                if (positions[j] != positions[i]) continue;
                const std::u16string more = itemText(j);
                if (j != 1 || !more.empty()) text += u" : " + more;
                positions[j] = -1;
            }
            if (layout == "Booklet" && nup != "None" &&
                ExtEscape(hdc, PCLESC_PAGE_INFO, sizeof pageArgument, reinterpret_cast<LPCSTR>(&pageArgument),
                          sizeof page, reinterpret_cast<LPSTR>(&page)) < 1) {
                // Leaving the loop instead of the method lets the closing escape below still run.
                result = 0;
                break;
            }
            layoutObject.DrawTextItems(hdc, page, static_cast<uint16_t>(positions[i]), font, text.c_str(), colour,
                                       kBorderNone, booklet ? 1 : 0);
        }
    }
    // The closing value is sent on every path, also when nothing was drawn, and its answer does
    // not change the result.
    DWORD close = 0;
    ExtEscape(hdc, PCLESC_HEADER_FOOTER_BRACKET, sizeof close, reinterpret_cast<LPCSTR>(&close), sizeof answer,
              reinterpret_cast<LPSTR>(&answer));
    return result;
}

}  // namespace Kwpf
