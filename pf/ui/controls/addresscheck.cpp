// The checks of an e-mail address and of a web address.
#include "controls/addresscheck.h"

namespace Kwpf {

namespace {

// Printable ASCII other than the characters that would end or split an address in a header.
bool IsPlainAddressChar(char16_t c) {
    // Blanks, control characters, DEL and everything outside ASCII are refused before the single
    // characters are looked at.
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
    case u'"': case u'\'': case u',': case u'<': case u'>': case u';': case u'\\': case u'(': case u')':
    case u'[': case u']': case u':': case u'@':
        return false;
    default:
        return true;
    }
}

bool IsHostLabelChar(char16_t c) {
    // Only ASCII letters count, so an international host name passes only in its encoded "xn--"
    // form.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// Labels of letters, digits and hyphens, none empty and none starting or ending with a hyphen.
bool IsHostName(const std::u16string& host, bool needsDot) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    size_t labels = 0;
    // The comparison includes the end of the text, so that a closing dot yields one more, empty
    // label and is refused: "a.b." fails, while "a.b" ends after two labels.
    while (start <= host.size()) {
        size_t dot = host.find(u'.', start);
        if (dot == std::u16string::npos) dot = host.size();
        const std::u16string label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
        for (char16_t c : label) {
            if (!IsHostLabelChar(c)) return false;
        }
        ++labels;
        start = dot + 1;
    }
    return !needsDot || labels >= 2;
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::u16string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool IsAcceptableEmailAddress(const std::u16string& text) {
    const size_t at = text.find(u'@');
    // Exactly one "@" is allowed and not in first place. The local part is therefore never empty,
    // which front() and back() below rely on.
    if (at == std::u16string::npos || at == 0 || text.find(u'@', at + 1) != std::u16string::npos) return false;
    const std::u16string local = text.substr(0, at);
    for (char16_t c : local) {
        if (!IsPlainAddressChar(c)) return false;
    }
    if (local.front() == u'.' || local.back() == u'.' || local.find(u"..") != std::u16string::npos) return false;
    return IsHostName(text.substr(at + 1), true);
}

bool IsAcceptableUrl(const std::u16string& text) {
    size_t start = 0;
    if (StartsWithNoCase(text, "https://")) {
        start = 8;
    } else if (StartsWithNoCase(text, "http://")) {
        start = 7;
    } else {
        return false;
    }
    for (char16_t c : text) {
        if (c <= 0x20 || c >= 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'`') return false;
    }
    size_t end = text.find_first_of(u"/?#", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string authority = text.substr(start, end - start);
    if (authority.find(u'@') != std::u16string::npos) return false;  // no user names in front of the host
    const size_t colon = authority.find(u':');
    if (colon != std::u16string::npos) {
        const std::u16string port = authority.substr(colon + 1);
        // Five digits at most keep the number far inside an int; the range test then refuses 0 and
        // 65536. A bracketed IPv6 address fails here, as its first colon is not followed by digits
        // alone.
        if (port.empty() || port.size() > 5 || port.find_first_not_of(u"0123456789") != std::u16string::npos) return false;
        int number = 0;
        for (char16_t c : port) number = number * 10 + (c - u'0');
        if (number < 1 || number > 65535) return false;
        authority.erase(colon);
    }
    // One label is enough here, so "localhost" passes.
    return IsHostName(authority, false);
}

}  // namespace Kwpf
