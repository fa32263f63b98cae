// Locale information for the user and system locale (settable through KwPlat::SetLocale) and a
// few fixed locales that callers may name by LCID.
#include <windows.h>

#include <kwplat/control.h>

#include <cstring>
#include <mutex>
#include <string>

#include "kernel/module_internal.h"

namespace {

// Answers Win32 locale and UI language queries from one of two sources: the current settings,
// which the control interface can replace at run time, or a small table of fixed locales. A query
// first picks a settings record, then turns the requested item into text and, for some items, a
// number, and finally copies the result out under the usual size-query rules. The current settings
// are shared behind a mutex and are handed out as copies, so each query works on one consistent
// snapshot.
struct FixedLocale {
    unsigned lcid;
    unsigned country;
    unsigned measure;
    const char16_t* decimal;
    const char16_t* thousand;
    const char16_t* list;
    unsigned dateOrder;
    const char16_t* language;  // LOCALE_SLANGUAGE
    const char16_t* country_;  // LOCALE_SCOUNTRY
    const char16_t* name;      // LOCALE_SNAME
    unsigned ansiCodePage;
    const char16_t* abbrev;
    const char16_t* nativeLanguage;
    const char16_t* englishLanguage;
};

// Rows are positional, so their values must follow the member order of FixedLocale. FindFixed
// searches by the first column, which therefore has to be unique.
const FixedLocale kFixed[] = {
    {0x0409, 1, 1, u".", u",", u",", 0, u"English (United States)", u"United States", u"en-US", 1252, u"ENU",
     u"English", u"English"},
    {0x0809, 44, 0, u".", u",", u",", 1, u"English (United Kingdom)", u"United Kingdom", u"en-GB", 1252, u"ENG",
     u"English", u"English"},
    {0x0411, 81, 0, u".", u",", u",", 2, u"Japanese (Japan)", u"Japan", u"ja-JP", 932, u"JPN", u"\u65E5\u672C\u8A9E",
     u"Japanese"},
    {0x0407, 49, 0, u",", u".", u";", 1, u"German (Germany)", u"Germany", u"de-DE", 1252, u"DEU", u"Deutsch",
     u"German"},
    {0x040C, 33, 0, u",", u"\u202F", u";", 1, u"French (France)", u"France", u"fr-FR", 1252, u"FRA", u"fran\u00E7ais",
     u"French"},
};

std::mutex& LocaleMutex() {
    static std::mutex m;
    return m;
}
// The reference is unguarded: hold LocaleMutex() while using it, as SetLocale and GetLocale do.
KwPlat::LocaleSettings& Current() {
    static KwPlat::LocaleSettings s;
    return s;
}

const FixedLocale* FindFixed(unsigned lcid) {
    for (const auto& f : kFixed) {
        if (f.lcid == lcid) return &f;
    }
    return nullptr;
}

// Gives a table row the same shape as the current settings, so LocaleItem can serve both. The
// abbreviation and the native and English language names are not copied; LocaleItem finds them
// again through lcid.
KwPlat::LocaleSettings FromFixed(const FixedLocale& f) {
    KwPlat::LocaleSettings s;
    s.lcid = f.lcid;
    s.countryCode = f.country;
    s.measureSystem = f.measure;
    s.decimalSeparator = f.decimal;
    s.thousandSeparator = f.thousand;
    s.listSeparator = f.list;
    s.dateOrder = f.dateOrder;
    s.languageName = f.language;
    s.countryName = f.country_;
    s.localeName = f.name;
    s.ansiCodePage = f.ansiCodePage;
    s.uiLanguage = f.lcid;
    s.uiLanguageName = f.name;
    return s;
}

std::u16string Decimal(unsigned v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Writes the low 16 bits as four uppercase digits, highest first and with leading zeros: 0x0409
// gives "0409". Higher bits are dropped.
std::u16string Hex4(unsigned v) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string s;
    for (int shift = 12; shift >= 0; shift -= 4) s.push_back(kHex[(v >> shift) & 15]);
    return s;
}

// Text and number of one item; false for an item the stand-in does not know.
bool LocaleItem(const KwPlat::LocaleSettings& s, LCTYPE type, std::u16string& text, bool& numeric, DWORD& number) {
    // Null when the settings carry an lcid outside the table; the items that use it then need a
    // fallback.
    const FixedLocale* fixed = FindFixed(s.lcid);
    // The name is split at its first hyphen: "en-US" gives language "en" and region "US". Without
    // a hyphen the whole name is the language and the region is empty.
    std::u16string language = s.localeName.substr(0, s.localeName.find(u'-'));
    std::u16string region =
        s.localeName.find(u'-') == std::u16string::npos ? u"" : s.localeName.substr(s.localeName.find(u'-') + 1);
    numeric = false;
    // Numeric items fill both forms, so the caller can return either the text or the DWORD. Items
    // that only set text leave numeric false.
    auto num = [&](DWORD v, std::u16string t) {
        numeric = true;
        number = v;
        text = std::move(t);
    };
    switch (type) {
        case LOCALE_ILANGUAGE:
            num(LANGIDFROMLCID(s.lcid), Hex4(LANGIDFROMLCID(s.lcid)));
            break;
        case LOCALE_SLANGUAGE:
            text = s.languageName;
            break;
        case LOCALE_SABBREVLANGNAME:
            text = fixed ? fixed->abbrev : u"";
            break;
        case LOCALE_SNATIVELANGNAME:
            // Outside the table no display name is known, so the language part of the locale name
            // stands in, such as "it" for "it-IT".
            text = fixed ? fixed->nativeLanguage : language;
            break;
        case LOCALE_SENGLANGUAGE:
            text = fixed ? fixed->englishLanguage : language;
            break;
        case LOCALE_ICOUNTRY:
            num(s.countryCode, Decimal(s.countryCode));
            break;
        case LOCALE_SCOUNTRY:
        case LOCALE_SENGCOUNTRY:
            text = s.countryName;
            break;
        case LOCALE_SLIST:
            text = s.listSeparator;
            break;
        case LOCALE_IMEASURE:
            num(s.measureSystem, Decimal(s.measureSystem));
            break;
        case LOCALE_SDECIMAL:
            text = s.decimalSeparator;
            break;
        case LOCALE_STHOUSAND:
            text = s.thousandSeparator;
            break;
        case LOCALE_IDATE:
            num(s.dateOrder, Decimal(s.dateOrder));
            break;
        case LOCALE_SISO639LANGNAME:
            text = language;
            break;
        case LOCALE_SISO3166CTRYNAME:
            text = region;
            break;
        case LOCALE_SNAME:
            text = s.localeName;
            break;
        case LOCALE_IDEFAULTANSICODEPAGE:
            num(s.ansiCodePage, Decimal(s.ansiCodePage));
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

namespace KwPlat {

void SetLocale(const LocaleSettings& settings) {
    std::lock_guard<std::mutex> lock(LocaleMutex());
    Current() = settings;
}

LocaleSettings GetLocale() {
    std::lock_guard<std::mutex> lock(LocaleMutex());
    return Current();
}

}  // namespace KwPlat

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
    // A null buffer is accepted only with a count of 0, which asks for the needed size.
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    KwPlat::LocaleSettings settings = KwPlat::GetLocale();
    // The default and neutral identifiers, and the current locale's own number, use the current
    // settings. So if the current lcid is 0x0407 with a changed decimal separator, asking for
    // 0x0407 returns the changed one and not the table's.
    if (Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT && Locale != LOCALE_NEUTRAL &&
        Locale != settings.lcid) {
        const FixedLocale* fixed = FindFixed(Locale);
        if (!fixed) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // only a few locales are known by number
            return 0;
        }
        settings = FromFixed(*fixed);
    }
    bool returnNumber = (LCType & LOCALE_RETURN_NUMBER) != 0;
    // The modifier bits must be removed before the switch in LocaleItem, which compares whole item
    // values. LOCALE_NOUSEROVERRIDE and LOCALE_USE_CP_ACP have no further effect here.
    LCTYPE type = LCType & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    std::u16string text;
    bool numeric = false;
    DWORD number = 0;
    // Asking for a number from a text-only item, such as the language name, fails like an unknown
    // item.
    if (!LocaleItem(settings, type, text, numeric, number) || (returnNumber && !numeric)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (returnNumber) {
        // Sizes are counted in WCHARs even for a number, so a 4-byte DWORD takes 2.
        constexpr int kChars = sizeof(DWORD) / sizeof(WCHAR);
        if (cchData == 0) return kChars;
        if (cchData < kChars) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // Copied bytewise because the caller's WCHAR buffer need not be aligned for a DWORD.
        std::memcpy(lpLCData, &number, sizeof number);
        return kChars;
    }
    // The count includes the terminating null: "en-US" needs 6. A short buffer is refused without
    // writing a truncated text.
    int needed = static_cast<int>(text.size()) + 1;
    if (cchData == 0) return needed;
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpLCData, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
    return needed;
}

LCID GetUserDefaultLCID() { return KwPlat::GetLocale().lcid; }
LCID GetSystemDefaultLCID() { return KwPlat::GetLocale().lcid; }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(GetSystemDefaultLCID()); }
// The UI language is a separate setting and may differ from the lcid returned by
// GetUserDefaultLCID.
LANGID GetUserDefaultUILanguage() { return static_cast<LANGID>(KwPlat::GetLocale().uiLanguage); }
LANGID GetSystemDefaultUILanguage() { return GetUserDefaultUILanguage(); }

BOOL GetUserPreferredUILanguages(DWORD dwFlags, ULONG* pulNumLanguages, PWSTR pwszLanguagesBuffer,
                                 ULONG* pcchLanguagesBuffer) {
    // The two flags exclude each other; with neither set, the language is given by name.
    bool byId = (dwFlags & MUI_LANGUAGE_ID) != 0;
    bool byName = (dwFlags & MUI_LANGUAGE_NAME) != 0;
    if (!pulNumLanguages || !pcchLanguagesBuffer || (byId && byName) ||
        (dwFlags & ~static_cast<DWORD>(MUI_LANGUAGE_ID | MUI_LANGUAGE_NAME)) ||
        (!pwszLanguagesBuffer && *pcchLanguagesBuffer != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KwPlat::LocaleSettings s = KwPlat::GetLocale();
    std::u16string list = byId ? Hex4(s.uiLanguage) : s.uiLanguageName;
    // The result is a list of null-terminated strings closed by one more null, hence two. "en-US"
    // needs 7 characters, and the identifier form "0409" needs 6.
    list.push_back(0);
    list.push_back(0);
    ULONG needed = static_cast<ULONG>(list.size());
    // Without a buffer the call is a size query: it skips the copy, reports the needed length and
    // succeeds.
    if (pwszLanguagesBuffer) {
        if (*pcchLanguagesBuffer < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(pwszLanguagesBuffer, list.data(), list.size() * sizeof(WCHAR));
    }
    *pcchLanguagesBuffer = needed;
    *pulNumLanguages = 1;
    return TRUE;
}

namespace {

// Initialising this constant runs the lambda during static initialisation, which registers the
// function's address under its DLL and export name without any explicit call.
const bool g_registered = [] {
    KwPlatInternal::RegisterBuiltinProc(
        "kernel32.dll", "GetUserPreferredUILanguages",
        reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetUserPreferredUILanguages)));
    return true;
}();

}  // namespace
