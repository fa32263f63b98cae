/*
 * Builds the PJL text around a print job from many small item writers run in a fixed order.
 * CPJLMaker reads the page description language from the device model when it is constructed;
 * MakeHeader and MakeTrailer then look up one factory per step, make a fresh item, hand it the
 * output mode and append what its Write returns. The line helpers of CPJLItem clean a value from
 * outside and format it through AppendLine, which adds the item's line end. The string rule checks
 * are a separate step that an item calls itself before writing a name. Set the mode before
 * MakeHeader and keep it for MakeTrailer, since both read it at the time of the call.
 */
#include "jobheader/jobheader.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "base/localetext.h"
#include "base/strutil.h"
#include "jobheader/jobinfo.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

// The flags combine the STRRULE_F_ bits. 0x8000F holds NOT_EMPTY and KEEP_DBCS, 0xC000F adds
// NO_BLANK, and 0xE000F adds CUT as well, so document and job names may be shortened while host
// and user names are not. Searches stop at id 0, so that entry must stay last.
const std::array<StringRule, 6> kStringRules = {{
    {STRRULE_HOST_NAME, 0x8000F, 0, 32},
    {STRRULE_USER_NAME, 0xC000F, 0, 32},
    {STRRULE_ACNA_DOCNAME, 0xE000F, 0, 64},
    {STRRULE_JOBNAME, 0xE000F, 0, 64},
    {STRRULE_DNAME_DOCNAME, 0xE000F, 0, 260},
    {0, 0, 0, 0},
}};

namespace {

// Counts the terminating NUL, so the longest line that can be written has 1023 bytes before its
// line end.
constexpr size_t kLineBufferSize = 1024;

// These lead byte ranges are fixed and do not follow the ANSI code page, unlike the
// IsDBCSLeadByteEx tests of the sanitizer.
bool IsShiftJisLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// A quote would end a quoted value early.
bool IsUnsafeUnit(char16_t unit) { return IsPjlControlUnit(unit) || unit == u'"'; }

// The value up to its first NUL without the single bytes that are unsafe in any code page.
std::string WithoutUnsafeBytes(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // A std::string can hold a NUL in the middle. Ending here makes the later checks see the
        // same text that c_str() hands to the formatter.
        if (c == '\0') {
            break;
        }
        if (!IsUnsafeUnit(static_cast<unsigned char>(c))) {
            out.push_back(c);
        }
    }
    return out;
}

// The length of the well-formed UTF-8 sequence of two or more bytes that starts at `i`, and its
// code point; 0 when none starts there (an ASCII byte, a stray continuation byte, a lead byte
// without its continuation bytes, an overlong form, a surrogate, a code point above U+10FFFF).
size_t Utf8SequenceAt(const unsigned char* bytes, size_t size, size_t i, char32_t& codePoint) {
    // The lead byte gives the number of continuation bytes and the top bits of the code point;
    // each continuation byte adds six bits. For E2 80 AE the lead leaves 2, then 2 << 6 | 0 =
    // 0x80, then 0x80 << 6 | 0x2E = 0x202E, and the result is 3. When 0 is returned, codePoint may
    // be half built and must not be used.
    const unsigned char lead = bytes[i];
    size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
    // C0 and C1 are not accepted as leads because they could start only overlong forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        codePoint = lead & 0x0F;
        // The narrowed first continuation byte rejects bad code points without decoding them:
        // below A0 after E0 and below 90 after F0 are overlong forms, above 9F after ED are
        // surrogates, and above 8F after F4 lies beyond U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The last byte needed is at i + extra. With 2 bytes left and extra = 2 that index equals the
    // size, so the sequence is incomplete.
    if (i + extra >= size) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = bytes[i + k];
        if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return extra + 1;
}

// The range test must come before the cast: U+1200B cut to 16 bits would become U+200B and be
// taken for an invisible character.
bool IsControlCodePoint(char32_t c) { return c <= 0xFFFF && IsPjlControlChar(static_cast<char16_t>(c)); }

// Well-formed UTF-8: every byte above ASCII belongs to a well-formed sequence.
bool IsWellFormedUtf8(const std::string& text) {
    // Empty and pure ASCII texts count as well-formed. ASCII bytes are handled here because
    // Utf8SequenceAt answers 0 for them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const size_t length = bytes[i] < 0x80 ? 1 : Utf8SequenceAt(bytes, text.size(), i, codePoint);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// 0x81 is a lead byte in the double-byte Windows code pages 932, 936, 949 and 950, so one probe is
// enough to tell them from the single-byte ones.
bool IsDBCSCodePage() { return IsDBCSLeadByteEx(GetACP(), 0x81) != FALSE; }

// How a value's bytes are read: as UTF-8 only, as the ANSI code page only, or (a value that is
// not well-formed UTF-8 in a single-byte ANSI code page) as both: a UTF-8 sequence of a
// control goes whole, whichever of the two the device takes the value for.
enum class Reading { Utf8, Ansi, Both };

// The value without the characters that act as controls beyond ASCII. A byte 0x80 to 0x9F of its
// own is a C1 control to a device that reads the bytes as ISO 8859, whatever the code page
// names it, and a byte that belongs to no UTF-8 sequence of a UTF-8 value cannot be read: both go.
// The bytes kept are the value's own, never converted.
std::string WithoutControlChars(const std::string& value, Reading reading) {
    // Each pass of the loop looks at one character: ASCII first, then a UTF-8 sequence if the
    // reading allows it, then an ANSI pair or single byte. Every branch moves i forward, so
    // malformed input cannot stall the loop.
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const size_t size = value.size();
    const UINT ansi = GetACP();
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        const unsigned char byte = bytes[i];
        // ASCII passes unchecked because both callers run WithoutUnsafeBytes first, which has
        // already taken out the controls, DEL and quotes.
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        if (reading != Reading::Ansi) {
            char32_t codePoint = 0;
            const size_t length = Utf8SequenceAt(bytes, size, i, codePoint);
            // With Reading::Both a sequence is consumed here only if it is a control: C2 85
            // (U+0085) goes whole, while C3 A9 falls through and its two bytes are judged as
            // single ANSI bytes, where both stay.
            if (length > 0 && (reading == Reading::Utf8 || IsControlCodePoint(codePoint))) {
                if (!IsControlCodePoint(codePoint)) {
                    out.append(value, i, length);
                }
                i += length;
                continue;
            }
            // Only the one bad byte is dropped. The byte after it is tested afresh and may start a
            // good sequence.
            if (reading == Reading::Utf8) {
                ++i;
                continue;
            }
        }
        if (IsDBCSLeadByteEx(ansi, byte)) {
            // A pair stays whole; a lead byte with nothing after it goes.
            if (i + 1 < size) {
                out.append(value, i, 2);
            }
            // For a lead byte at the very end this steps past the size, which simply ends the
            // loop.
            i += 2;
            continue;
        }
        // Single bytes 0x80 to 0x9F fall through and are dropped even where the code page has a
        // printable character there, such as 0x80, the euro sign of code page 1252.
        if (byte > 0x9F) {
            // Some code pages have bytes for the marks that turn the text's direction.
            const std::u16string wide = MultiByteToWString(std::string(1, static_cast<char>(byte)), CP_ACP);
            // For example 0xFD is U+200E in the Hebrew code page 1255 and is dropped. A byte that
            // does not convert to exactly one unit is kept.
            if (!(wide.size() == 1 && IsPjlControlChar(wide[0]))) {
                out.push_back(static_cast<char>(byte));
            }
        }
        ++i;
    }
    return out;
}

// The ANSI form of a wide text and whether the converter had to use its default character.
bool ToAnsiStrict(const std::u16string& text, std::string& out, bool& usedDefault, DWORD flags) {
    // Conversion failure and loss are reported apart: false means the converter failed, while
    // usedDefault set with a true result means some character had no ANSI form. Callers must look
    // at both.
    usedDefault = false;
    out.clear();
    // WideCharToMultiByte treats a length of 0 as an error, so an empty text has to succeed before
    // the call.
    if (text.empty()) {
        return true;
    }
    const int length = static_cast<int>(text.size());
    BOOL defaulted = FALSE;
    // The first call only measures. The explicit length means that no terminating NUL is counted,
    // so size is exactly the length of the result.
    const int size = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, &defaulted);
    if (size <= 0) {
        return false;
    }
    out.resize(static_cast<size_t>(size));
    defaulted = FALSE;
    if (WideCharToMultiByte(CP_ACP, flags, text.data(), length, out.data(), size, nullptr, &defaulted) <= 0) {
        out.clear();
        return false;
    }
    usedDefault = defaulted != FALSE;
    return true;
}

}  // namespace

std::string SanitizePjlValue(const std::string& value, UINT codePage) {
    // Any code page other than CP_UTF8 is read as the system's ANSI code page; the number itself
    // is not passed on.
    return WithoutControlChars(WithoutUnsafeBytes(value), codePage == CP_UTF8 ? Reading::Utf8 : Reading::Ansi);
}

std::string SanitizePjlValue(const std::string& value) {
    // The encoding is judged after the cut at the first NUL, so stray bytes behind it cannot turn
    // a UTF-8 value into an ANSI one.
    const std::string bytes = WithoutUnsafeBytes(value);
    if (IsWellFormedUtf8(bytes)) {
        return WithoutControlChars(bytes, Reading::Utf8);
    }
    // In a double-byte code page a pair may look like a UTF-8 sequence: its bytes are read in
    // that code page only.
    return WithoutControlChars(bytes, IsDBCSCodePage() ? Reading::Ansi : Reading::Both);
}

// Works on UTF-16 units before conversion, so direction marks and invisible characters go while
// they can still be recognized; an ANSI conversion could replace them with something else.
std::u16string SanitizePjlValueW(const std::u16string& value) {
    std::u16string out;
    out.reserve(value.size());
    for (char16_t c : value) {
        if (c == u'\0') {
            break;
        }
        if (!IsPjlControlChar(c) && c != u'"') {
            out.push_back(c);
        }
    }
    return out;
}

DWORD IsBlankString(const std::string& text, DWORD flags) {
    // An empty text is not blank; the rule checks deal with emptiness on their own.
    if (text.empty()) {
        return 0;
    }
    const bool singleByte = (flags & STRRULE_F_SBCS) != 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // The double-byte blank is the pair 81 40, so 20 81 40 is blank. With STRRULE_F_SBCS the
        // byte 81 is compared like any other and makes the text non-blank.
        if (!singleByte && IsShiftJisLead(byte)) {
            if (i + 1 >= text.size()) {
                return 0;
            }
            if (!(byte == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40)) {
                return 0;
            }
            ++i;
            continue;
        }
        if (byte != 0x20) {
            return 0;
        }
    }
    return 0x10000;
}

namespace {

// The last rule of the string checks: a text shorter than a minimum (1 or more) fails.
bool CheckMinimum(size_t length, WORD minimum, WORD& result) {
    if (minimum >= 1 && length < minimum) {
        result = STRRULE_TOO_SHORT;
        return false;
    }
    return true;
}

// The length-only rule of the string checks: a text within the maximum passes as it is.
bool CheckLengthOnly(size_t length, WORD maximum, WORD& result) {
    // A maximum of 0 lets only an empty text pass here, whereas the full check of CheckStringRuleA
    // takes 0 as no limit when it does not cut.
    if (length <= maximum) {
        return true;
    }
    result = STRRULE_TOO_LONG;
    return false;
}

}  // namespace

// Lengths are bytes. The text changes only through a cut, and the later tests look at the cut
// text. An empty text, or one that the cut empties, returns false with STRRULE_OK, so a caller
// must go by the return value and not by result alone.
bool CheckStringRuleA(std::string& text, DWORD flags, WORD minimum, WORD maximum, WORD& result) {
    result = STRRULE_OK;
    size_t n = text.size();
    if (n == 0) {
        return false;
    }
    if (flags & STRRULE_F_LENGTH_ONLY) {
        return CheckLengthOnly(n, maximum, result);
    }
    if ((flags & STRRULE_F_CUT) && n > maximum) {
        size_t keep = maximum;
        // Example with a maximum of 4 and the bytes 41 82 A0 82 A0: i goes 0, 1, 3; at 3 a lead
        // byte has its partner at index 4, outside the kept part, so keep becomes 3 and 41 82 A0
        // remains.
        if ((flags & STRRULE_F_KEEP_DBCS) && maximum >= 1) {
            // Walk the kept bytes pair by pair; a lead byte at the very end loses its partner.
            size_t i = 0;
            while (i < keep) {
                if (IsShiftJisLead(static_cast<unsigned char>(text[i]))) {
                    if (i + 1 >= keep) {
                        keep = i;
                        break;
                    }
                    i += 2;
                } else {
                    ++i;
                }
            }
        }
        text.resize(keep);
        n = keep;
        if (n == 0) {
            return false;
        }
    }
    // Reached with a text that is too long only when STRRULE_F_CUT is not set.
    if (maximum >= 1 && n > maximum) {
        result = STRRULE_TOO_LONG;
        return false;
    }
    // The blank test also needs at least one of the low 16 flag bits. Every rule in kStringRules
    // has some, but a rule with STRRULE_F_NO_BLANK alone would skip the test.
    if ((flags & 0xFFFF) != 0 && (flags & STRRULE_F_NO_BLANK) && IsBlankString(text, flags) != 0) {
        result = STRRULE_INVALID;
        return false;
    }
    return CheckMinimum(n, minimum, result);
}

// Runs the byte check on the ANSI form, so the limits count ANSI bytes and not characters. A text
// with a character that the code page cannot express is invalid. On failure the caller's text is
// unchanged, because the cut is made on a copy.
bool CheckStringRuleW(std::u16string& text, DWORD flags, WORD minimum, WORD maximum, WORD& result) {
    result = STRRULE_OK;
    std::string narrow;
    bool usedDefault = false;
    if (!ToAnsiStrict(text, narrow, usedDefault, 0) || usedDefault) {
        result = STRRULE_INVALID;
        return false;
    }
    std::string copy = narrow;
    copy.reserve(static_cast<size_t>(maximum) + 1);
    if (!CheckStringRuleA(copy, flags, minimum, maximum, result)) {
        return false;
    }
    const std::u16string back = MultiByteToWString(copy, CP_ACP);
    // The text is replaced by its round trip through the code page, which carries over the cut.
    // The size test keeps it from growing.
    if (back.size() <= text.size()) {
        text = back;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

CPJLItem::CPJLItem(IDeviceModelMgr* manager, CJobInfo* jobInfo)
    : manager_(manager), jobInfo_(jobInfo), rules_(kStringRules) {}

// Without a manager, or when the option cannot be read, the answer is no, and that answer is kept
// for the life of the item.
bool CPJLItem::IsUtf8() const {
    if (utf8_ < 0) {
        utf8_ = IsSetting("pfsst_PJLUTF8", "On") ? 1 : 0;
    }
    return utf8_ != 0;
}

CPJLItem::~CPJLItem() = default;

void CPJLItem::Write(std::string&) {}

// Mode, language and line end must be set before Write, since the writers and AppendLine read
// them. PostScript headers use CR LF and the others LF alone.
std::string CPJLItem::Make(DWORD mode, DWORD pdlKind) {
    mode_ = mode;
    pdlKind_ = pdlKind;
    lineEnd_ = pdlKind == PDL_KIND_PS ? "\r\n" : "\n";
    std::string out;
    Write(out);
    return out;
}

// Leaves the language and line end as they are. On a fresh item these are the PostScript defaults
// with CR LF, which is why the maker uses this call only in its PostScript sequence.
std::string CPJLItem::MakeModeOnly(DWORD mode) {
    mode_ = mode;
    std::string out;
    Write(out);
    return out;
}

std::string CPJLItem::MakeWithData(DWORD mode, DWORD pdlKind, void* data) {
    mode_ = mode;
    pdlKind_ = pdlKind;
    lineEnd_ = pdlKind == PDL_KIND_PS ? "\r\n" : "\n";
    // The pointer is kept as given and not owned. The maker passes its booklet counter, which is
    // null unless SetBookletCount was called, so a Write that uses it has to allow for null.
    extraData_ = data;
    std::string out;
    Write(out);
    return out;
}

// The keyword must match exactly, case included. Missing job information and unknown keywords both
// count as a normal job.
int CPJLItem::GetJobTypeCode() const {
    if (!jobInfo_) {
        return JOB_TYPE_NORMAL;
    }
    static const struct {
        const char* keyword;
        int code;
    } kCodes[] = {
        {"NormalPrint", JOB_TYPE_NORMAL}, {"SecurePrint", JOB_TYPE_SECURE},   {"SamplePrint", JOB_TYPE_SAMPLE},
        {"DelayedPrint", JOB_TYPE_DELAYED}, {"Fax", JOB_TYPE_FAX},            {"SaveToMailBox", JOB_TYPE_MAILBOX},
        {"Form", JOB_TYPE_FORM},
    };
    const std::string type = jobInfo_->GetStringA(JI_JOB_TYPE);
    for (const auto& entry : kCodes) {
        if (type == entry.keyword) {
            return entry.code;
        }
    }
    return JOB_TYPE_NORMAL;
}

// Text from outside must come in as an argument and never as the format, or a percent sign in it
// would be read as a conversion.
void CPJLItem::AppendLine(std::string& out, const char* format, ...) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kLineBufferSize]);
    if (!buffer) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.get(), kLineBufferSize, format, args);
    va_end(args);
    // vsnprintf returns the length that the whole line needs, so 1024 or more means it was cut,
    // and nothing at all is appended, not even a line end.
    if (written < 0 || static_cast<size_t>(written) >= kLineBufferSize) {
        return;
    }
    out.append(buffer.get(), static_cast<size_t>(written));
    out += lineEnd_;
}

// Compact mode has no form for these lines, so nothing is written there. With quoted false the
// value stands bare after the equals sign.
void CPJLItem::WritePjlSet(std::string& out, const char* key, const std::string& value, bool quoted) {
    if (mode_ != PJL_MODE_SET && mode_ != PJL_MODE_JOBATTR) {
        return;
    }
    const std::string safe = SanitizePjlValue(value);
    AppendLine(out, quoted ? "@PJL SET %s=\"%s\"" : "@PJL SET %s=%s", key, safe.c_str());
}

void CPJLItem::WritePjlJobName(std::string& out, const std::u16string& name) {
    // Tested here as well as in WritePjlSet because the ANSI branch below writes its line
    // directly.
    if (mode_ != PJL_MODE_SET && mode_ != PJL_MODE_JOBATTR) {
        return;
    }
    const std::u16string safe = SanitizePjlValueW(name);
    if (IsUtf8()) {
        WritePjlSet(out, "JOBNAME", WStringToUtf8(safe), true);
        return;
    }
    // Cleaned a second time because conversion can create bytes that the wide check could not see:
    // U+20AC becomes 0x80 in code page 1252, which a device may take for a control.
    AppendLine(out, "@PJL SET %s=\"%s\"", "JOBNAME", SanitizePjlValue(WStringToAnsi(safe)).c_str());
}

// The text is the whole attribute, its @ and key included. An empty one writes no line, whereas
// WriteJobAttr still writes its key with an empty value.
void CPJLItem::WriteRawJobAttr(std::string& out, const std::string& text) {
    const std::string safe = SanitizePjlValue(text);
    if (safe.empty()) {
        return;
    }
    if (mode_ == PJL_MODE_COMPACT) {
        AppendLine(out, "%s", safe.c_str());
    } else if (mode_ == PJL_MODE_JOBATTR) {
        AppendLine(out, "@PJL SET JOBATTR=\"%s\"", safe.c_str());
    }
}

// Key KEY with value 5 gives @KEY=5 in compact mode and @PJL SET JOBATTR="@KEY=5" in job attribute
// mode. PJL_MODE_SET writes nothing. Only the value is cleaned; the key goes out as given.
void CPJLItem::WriteJobAttr(std::string& out, const char* key, const std::string& value) {
    const std::string safe = SanitizePjlValue(value);
    if (mode_ == PJL_MODE_COMPACT) {
        AppendLine(out, "@%s=%s", key, safe.c_str());
    } else if (mode_ == PJL_MODE_JOBATTR) {
        AppendLine(out, "@PJL SET JOBATTR=\"@%s=%s\"", key, safe.c_str());
    }
}

// Picks the encoding of the value; WriteJobAttr then cleans the converted bytes again.
void CPJLItem::WriteJobAttrW(std::string& out, const char* key, const std::u16string& value) {
    const std::u16string safe = SanitizePjlValueW(value);
    if (IsUtf8()) {
        WriteJobAttr(out, key, WStringToUtf8(safe));
        return;
    }
    WriteJobAttr(out, key, WStringToAnsi(safe));
}

bool CPJLItem::CheckStringRule(WORD ruleId, std::u16string& text, WORD& result) {
    for (const StringRule& rule : rules_) {
        if (rule.id == 0) {
            break;
        }
        if (rule.id == ruleId) {
            // The two checks measure differently, UTF-16 units against ANSI bytes. Under the job
            // name rule with its maximum of 64, forty double-byte Shift-JIS characters stay whole
            // in UTF-8 but are cut to 32 in ANSI.
            return IsUtf8() ? CheckStringRuleUtf8(text, rule.flags, rule.minimum, rule.maximum, result)
                         : CheckStringRuleW(text, rule.flags, rule.minimum, rule.maximum, result);
        }
    }
    // No such rule: nothing vouches for the text.
    result = STRRULE_INVALID;
    return false;
}

// Changes this item's own copy of the rules; kStringRules and other items keep their limits. It
// must be called before CheckStringRule to have an effect, and answers false for an unknown id.
bool CPJLItem::SetStringRuleMaxLength(WORD ruleId, WORD maximum) {
    for (StringRule& rule : rules_) {
        if (rule.id == 0) {
            break;
        }
        if (rule.id == ruleId) {
            rule.maximum = maximum;
            return true;
        }
    }
    return false;
}

bool CPJLItem::IsPrintableAnsi(const std::u16string& text) const {
    std::string narrow;
    bool usedDefault = false;
    // A text that the code page cannot fully express is not judged and counts as printable.
    // WC_NO_BEST_FIT_CHARS makes a character without an exact match show up as a default character
    // instead of a look-alike.
    if (!ToAnsiStrict(text, narrow, usedDefault, WC_NO_BEST_FIT_CHARS) || narrow.empty()) {
        return true;
    }
    for (size_t i = 0; i < narrow.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(narrow[i]);
        if (IsDBCSLeadByte(byte)) {
            ++i;
            continue;
        }
        // Applies to single bytes only, since pairs are skipped above. In code page 1252 an e with
        // acute accent (E9) passes, while the euro sign (80) and the no-break space (A0) fail.
        if (!((byte >= 0x20 && byte <= 0x7E) || byte >= 0xA1)) {
            return false;
        }
    }
    return true;
}

// Lengths are UTF-16 units. Unlike the ANSI check, an empty text is reported as STRRULE_EMPTY when
// the rule asks for it, and so is a text that the cut leaves empty. The character and blank tests
// come after the cut, so they judge only what will be written.
bool CPJLItem::CheckStringRuleUtf8(std::u16string& text, DWORD flags, WORD minimum, WORD maximum,
                                   WORD& result) const {
    result = STRRULE_OK;
    size_t n = text.size();
    if ((flags & STRRULE_F_NOT_EMPTY) && n == 0) {
        result = STRRULE_EMPTY;
        return false;
    }
    if (flags & STRRULE_F_LENGTH_ONLY) {
        return CheckLengthOnly(n, maximum, result);
    }
    if ((flags & STRRULE_F_CUT) && n > maximum) {
        TruncateSurrogateSafe(text, maximum, true);
        // The length is read again because a cut that keeps surrogate pairs whole can leave fewer
        // units than the maximum.
        n = text.size();
        if (n == 0) {
            result = STRRULE_EMPTY;
            return false;
        }
    }
    if (!IsPrintableAnsi(text)) {
        result = STRRULE_INVALID;
        return false;
    }
    if ((flags & STRRULE_F_NO_BLANK) && IsBlankText(text)) {
        result = STRRULE_INVALID;
        return false;
    }
    return CheckMinimum(n, minimum, result);
}

// The chosen option wins, then the first DefaultOption of the feature. When neither can be read
// the caller's value stays as it was, because the lookups go into local variables.
bool CPJLItem::GetSettingOrDefault(const std::string& feature, std::string& value) {
    if (!manager_) {
        return false;
    }
    std::string option;
    if (SUCCEEDED(manager_->GetOptionString(feature, option))) {
        value = option;
        return true;
    }
    std::vector<std::string> values;
    if (SUCCEEDED(manager_->GetFeatureAttributeList(feature, "DefaultOption", values)) && !values.empty()) {
        value = values.front();
        return true;
    }
    return false;
}

// Looks at the chosen option only, without falling back to the default as GetSettingOrDefault
// does, so a setting that cannot be read matches nothing.
bool CPJLItem::IsSetting(const std::string& feature, const std::string& value) const {
    if (!manager_) {
        return false;
    }
    std::string option;
    return SUCCEEDED(manager_->GetOptionString(feature, option)) && option == value;
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_UEL::Write(std::string& out) {
    if (mode_ != PJL_MODE_NONE) {
        // Appended directly and not through AppendLine, so no line end follows and the next item's
        // text starts right behind the sequence. The hex escape stops at the percent sign, which
        // is no hex digit.
        out += "\x1B%-12345X";
    }
}

void CPJLItem_JobMode::Write(std::string& out) {
    switch (mode_) {
        case PJL_MODE_COMPACT:
            AppendLine(out, "%s", "@JOMO=PRINTER");
            break;
        case PJL_MODE_SET:
            AppendLine(out, "%s", "@PJL SET JOBMODE=PRINTER");
            break;
        case PJL_MODE_JOBATTR:
            // The job type matters only in this mode; a fax job gets the same line as any other in
            // the two modes above.
            AppendLine(out, "%s", GetJobTypeCode() == JOB_TYPE_FAX ? "@PJL JOB MODE=DIRECTFAX" : "@PJL JOB MODE=PRINTER");
            break;
        default:
            break;
    }
}

// Needs the language, so it has to be run through Make and not MakeModeOnly. An unknown language
// writes no line.
void CPJLItem_EnterLanguage::Write(std::string& out) {
    if (mode_ == PJL_MODE_NONE) {
        return;
    }
    const bool compact = mode_ == PJL_MODE_COMPACT;
    switch (pdlKind_) {
        case PDL_KIND_PS:
            AppendLine(out, "%s", compact ? "@PL>PostScript" : "@PJL ENTER LANGUAGE=POSTSCRIPT");
            break;
        case PDL_KIND_PCL:
            AppendLine(out, "%s", compact ? "@PL>PCLXL" : "@PJL ENTER LANGUAGE=PCLXL");
            break;
        case PDL_KIND_ZRN:
            AppendLine(out, "%s", compact ? "@PL>ZRN" : "@PJL ENTER LANGUAGE=ZRN");
            break;
        default:
            break;
    }
}

void CPJLItem_EOJ::Write(std::string& out) {
    if (mode_ == PJL_MODE_COMPACT) {
        AppendLine(out, "%s", "@EOJO");
    } else if (mode_ == PJL_MODE_SET || mode_ == PJL_MODE_JOBATTR) {
        AppendLine(out, "%s", "@PJL EOJ");
    }
}

// Register overwrites, so a group that adds the same step later replaces the factory set here.
void AddFramingPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::UEL, &MakePjlItem<CPJLItem_UEL>);
    table.Register(PjlItemId::JobMode, &MakePjlItem<CPJLItem_JobMode>);
    table.Register(PjlItemId::EnterLanguage, &MakePjlItem<CPJLItem_EnterLanguage>);
    table.Register(PjlItemId::EOJ, &MakePjlItem<CPJLItem_EOJ>);
}

// The language guarantees that a function-local static is built once even if several threads
// arrive together. No group function may call Standard() while it fills the table, as that would
// enter the initialization again.
const CPjlItemTable& CPjlItemTable::Standard() {
    // Filled once, before first use; the table is read-only afterwards.
    static const CPjlItemTable table = [] {
        CPjlItemTable t;
        AddStandardPjlItems(t);
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------------------------------------

CPJLMaker::CPJLMaker(IDeviceModelMgr* manager, CJobInfo* jobInfo)
    : CPJLMaker(manager, jobInfo, CPjlItemTable::Standard()) {}

// The table is kept by address and must outlive the maker. The manager and job information are
// plain pointers too, which the maker never deletes.
CPJLMaker::CPJLMaker(IDeviceModelMgr* manager, CJobInfo* jobInfo, const CPjlItemTable& table)
    : manager_(manager), jobInfo_(jobInfo), table_(&table) {
    ReadPDLKind();
}

// On a missing manager, a failed read or an unknown name the previous language stays, which is
// PostScript after construction. A later change of the option is not noticed until this is called
// again.
void CPJLMaker::ReadPDLKind() {
    if (!manager_) {
        return;
    }
    std::string kind;
    if (FAILED(manager_->GetOptionString("PDLKind", kind))) {
        return;
    }
    if (kind == "PS") {
        pdlKind_ = PDL_KIND_PS;
    } else if (kind == "PCL") {
        pdlKind_ = PDL_KIND_PCL;
    } else if (kind == "ZRN") {
        pdlKind_ = PDL_KIND_ZRN;
    }
}

// Every step gets its own item, destroyed at the end of the call, so nothing an item stores in
// itself reaches the next step.
void CPJLMaker::Run(std::string& out, PjlItemId id, How how) {
    const PjlItemFactory factory = table_->Find(id);
    if (!factory) {
        return;
    }
    std::unique_ptr<CPJLItem> item = factory(manager_, jobInfo_);
    if (!item) {
        return;
    }
    switch (how) {
        case How::Make:
            out += item->Make(mode_, pdlKind_);
            break;
        case How::ModeOnly:
            out += item->MakeModeOnly(mode_);
            break;
        case How::WithData:
            // The counter travels as a void pointer to int32_t, so the item that receives it must
            // cast it back to that type.
            out += item->MakeWithData(mode_, pdlKind_, bookletCount_);
            break;
    }
}

bool CPJLMaker::MakeHeader(std::string& out) {
    if (mode_ == PJL_MODE_NONE) {
        return true;
    }
    // Constraints are evaluated before any item reads an option, so the items see settled values.
    // The cast gives null for a null manager or another implementation, and the step is then
    // skipped.
    if (auto* full = dynamic_cast<CDeviceModelMgr*>(manager_)) {
        full->EvaluateConstraints();
    }
    using I = PjlItemId;
    Run(out, I::UEL, How::Make);
    Run(out, I::StringCodeSet, How::Make);
    if (pdlKind_ == PDL_KIND_PCL) {
        Run(out, I::DateTimeComments, How::Make);
        Run(out, I::DNameComment, How::Make);
    }
    Run(out, I::JobMode, How::Make);

    if (pdlKind_ == PDL_KIND_PS) {
        static constexpr struct {
            PjlItemId id;
            bool withKind;
        } kPostScript[] = {
            {I::JCID, false},       {I::HostAddress, false}, {I::CNAM, false},     {I::NLPP, false},
            {I::JOAU, false},       {I::JOEP, false},        {I::JOAD, false},     {I::DAID, false},
            {I::ACID_ACEP, false},  {I::ACNA, false},        {I::HeldJob, false},  {I::UserName, false},
            {I::JobName, false},    {I::RenderMode, true},   {I::BANR, false},     {I::JCRQ, false},
            {I::TABS, false},       {I::Fax, false},         {I::LUNA, false},     {I::JobOffset_OCSN, false},
            {I::MDOC, false},       {I::TRMR, false},        {I::SQFD, false},     {I::MSDA, false},
            {I::FACE, true},        {I::KwJobInfo, true},
        };
        for (const auto& step : kPostScript) {
            // Items run with ModeOnly still see PostScript and CR LF, because those are the
            // defaults of a new item and this branch is the PostScript one.
            Run(out, step.id, step.withKind ? How::Make : How::ModeOnly);
        }
    } else {
        static constexpr PjlItemId kPageLanguage[] = {
            I::LUNA,       I::TRCH,           I::Duplex_Binding, I::SPSE,       I::MSIP,
            I::APSP,       I::HeldJob,        I::UserName,       I::JobName,    I::RenderMode,
            I::EconoMode,  I::RET,            I::ColorBalance,   I::IREC,       I::TRAP,
            I::IEXT,       I::JCID,           I::JOEP,           I::JOAD,       I::DAID,
            I::ACID_ACEP,  I::ACNA,           I::DSHP,           I::TGRT,       I::GGRT,
            I::SBKP,       I::BANR,           I::JCRQ,           I::BKTP,       I::NLPP,
            I::HostAddress, I::Fax,           I::JOAU,           I::CNAM,       I::SPRT,
            I::AOTB,       I::OutBin_PODR,    I::FINISH,         I::STAPLE,     I::PUNCH,
            I::PNHN,       I::FOLD,           I::Copies_QTY,     I::BKSG,       I::BKLT,
            I::BKDN,       I::TRMR,           I::SQFD,           I::JobOffset_OCSN, I::INPT,
            I::SlipSheet,  I::PaperDirection, I::Resolution_ImageMode,
        };
        for (PjlItemId id : kPageLanguage) {
            // BKTP is the one step that is given the booklet counter.
            Run(out, id, id == I::BKTP ? How::WithData : How::Make);
        }
        // ZRN shares the PCL sequence and adds its own steps at two points, here and after the
        // tail list, so the lists are split to keep the order.
        if (pdlKind_ == PDL_KIND_ZRN) {
            Run(out, I::PBLK, How::Make);
            Run(out, I::EMOD, How::Make);
        }
        static constexpr PjlItemId kPageLanguageTail[] = {
            I::Screens, I::CompressionUCR, I::GRGU, I::TABS, I::MDOC, I::FSCM, I::GREN,
            I::PaperColorComment, I::MSDA, I::FACE, I::TABD, I::IDFT,
        };
        for (PjlItemId id : kPageLanguageTail) {
            Run(out, id, How::Make);
        }
        if (pdlKind_ == PDL_KIND_ZRN) {
            Run(out, I::MSCF, How::Make);
            Run(out, I::SFNA, How::Make);
            Run(out, I::SSNA, How::Make);
        }
    }

    Run(out, I::PerfectBinding, How::Make);
    Run(out, I::TPIC, How::Make);
    Run(out, I::DIND_DIBB_DIBK, How::Make);
    Run(out, I::LWAD, How::Make);
    // Must stay the last step: after this line the device reads what follows as page description
    // data, and a PJL line written later would land in it.
    Run(out, I::EnterLanguage, How::Make);
    return true;
}

bool CPJLMaker::MakeTrailer(std::string& out) {
    if (mode_ == PJL_MODE_NONE) {
        return true;
    }
    // The exit sequence goes first, to bring the device back from the page description language to
    // PJL; otherwise the end-of-job line would be read as page data.
    Run(out, PjlItemId::UEL, How::Make);
    Run(out, PjlItemId::EOJ, How::Make);
    return true;
}

}  // namespace Kwpf
