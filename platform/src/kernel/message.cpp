// FormatMessageW over a message text given by the caller.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Expands the message; false (with the error set) when it cannot.
bool Expand(const char16_t* source, DWORD flags, const DWORD_PTR* arguments, std::u16string& out) {
    const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    for (const char16_t* p = source; *p != 0; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        char16_t next = p[1];
        if (next == 0) {
            break;  // a lone percent sign at the end is dropped
        }
        // Testing for zero first means an insert number starts with 1 to 9, so it ranges from 1 to
        // 99 and the array index below is not negative.
        if (next == u'0') {
            return true;
        }
        if (!IsDigit(next)) {
            // Escapes are expanded even when inserts are ignored. This steps onto the escaped
            // character, and the loop's own increment then passes it.
            ++p;
            if (next == u'n') {
                out += u"\r\n";
            } else {
                out.push_back(next);  // "%%", "%.", "%!", "% " and any other character
            }
            continue;
        }
        // An insert: one or two digits, then an optional "!format!".
        const char16_t* start = p;
        int number = next - u'0';
        p += 1;
        // A third digit is plain text: "%123" is insert 12 followed by "3".
        if (IsDigit(p[1])) {
            number = number * 10 + (p[1] - u'0');
            ++p;
        }
        std::u16string format;
        if (p[1] == u'!') {
            const char16_t* end = p + 2;
            while (*end != 0 && *end != u'!') {
                ++end;
            }
            if (*end == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            format.assign(p + 2, end);
            // Leaves p on the closing "!", so that the loop goes on after it and the copy below
            // takes in the whole insert.
            p = end;
        }
        // Must come before the array is read, as arguments may be null in this mode. "%1!d!" is
        // copied as written, whatever its format.
        if (ignoreInserts) {
            out.append(start, p + 1);
            continue;
        }
        if (!format.empty() && format != u"s") {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return false;
        }
        // Inserts count from 1, so "%1" reads arguments[0]. No count is passed in: the caller's
        // array must reach the highest insert number in the message.
        const WCHAR* text = reinterpret_cast<const WCHAR*>(arguments[number - 1]);
        if (text != nullptr) {
            out.append(text);
        } else {
            out.append(u"(null)");
        }
    }
    return true;
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD, DWORD, LPWSTR lpBuffer, DWORD nSize,
                     va_list* Arguments) {
    const DWORD supported = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    // The low-byte line width is not among the supported flags, so a nonzero width is refused too.
    if ((dwFlags & ~supported) != 0 || (dwFlags & FORMAT_MESSAGE_FROM_STRING) == 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    const bool ignoreInserts = (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    if (!ignoreInserts && (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) == 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // va_list arguments
        return 0;
    }
    if (lpSource == nullptr || lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With the argument-array flag, the parameter points to an array of pointer-sized values, not
    // to a va_list.
    const DWORD_PTR* arguments = reinterpret_cast<const DWORD_PTR*>(Arguments);
    if (!ignoreInserts && arguments == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text;
    if (!Expand(static_cast<const char16_t*>(lpSource), dwFlags, arguments, text)) {
        return 0;
    }
    const DWORD length = static_cast<DWORD>(text.size());
    // Zero is also the failure result, so the cleared error is what tells an empty message such as
    // "%0" from a failed call.
    if (length == 0) {
        // Nothing to give back: 0 characters, and no buffer for the caller to free.
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // When allocating, nSize is a minimum in characters: a text of 5 gets 6 with nSize 0, and
        // 100 with nSize 100.
        DWORD chars = length + 1 > nSize ? length + 1 : nSize;
        auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, chars * sizeof(WCHAR)));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text.c_str(), (length + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
        return length;
    }
    // nSize has to cover the terminator: a text of 5 needs 6. A buffer too small is left
    // untouched, not filled in part.
    if (length + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, text.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}
