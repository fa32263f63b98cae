/*
 * Decides whether a typed text may go to the device: the text is cut at its first NUL, converted
 * to a code page, and the resulting bytes are held against range and inhibit lists. The
 * constructors fill the four lists once through the model; Check and CheckAnsi only read them, so
 * an attribute that changes later does not reach an existing object. Check hands over to CheckAnsi
 * when the model takes PJL as UTF-8 and double-byte characters are allowed. Without a model both
 * refuse every text, while with one an empty text passes.
 */
#include "model/charcheck.h"
#include "model/settingrules.h"

#include <cstdlib>
#include <cstring>

namespace Kwpf {

namespace {

// The text up to its first NUL, as the device would receive it.
std::u16string UpToNul(const std::u16string& text) {
    const size_t nul = text.find(u'\0');
    return nul == std::u16string::npos ? text : text.substr(0, nul);
}

// Converts without best-fit mapping, so that a character the code page lacks shows up as the
// default character instead of a look-alike. UTF-8 and UTF-7 take no such flags and never use
// a default character. False when the text cannot be converted.
bool ConvertForCheck(UINT codePage, const std::u16string& text, bool askDefault, std::string& bytes,
                     bool& usedDefault) {
    usedDefault = false;
    const bool unicodePage = codePage == CP_UTF8 || codePage == CP_UTF7;
    // A lone surrogate fails the UTF-8 conversion instead of turning into a replacement character.
    // UTF-7 accepts no flags at all, so anything but 0 would make the call fail.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : (unicodePage ? 0 : WC_NO_BEST_FIT_CHARS);
    BOOL defaultUsed = FALSE;
    // The pointer must be null for UTF-8 and UTF-7, otherwise WideCharToMultiByte rejects the
    // call.
    LPBOOL defaultFlag = (askDefault && !unicodePage) ? &defaultUsed : nullptr;
    // The explicit length keeps a terminating NUL out of the result. A length of 0 is an error to
    // the API, so both callers return before converting an empty text.
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, defaultFlag);
    if (needed <= 0) {
        return false;
    }
    bytes.assign(static_cast<size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), needed, nullptr, defaultFlag);
    if (written <= 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(written));
    usedDefault = defaultUsed != FALSE;
    return true;
}

}  // namespace

UINT GetDeviceCodePageFrom(ICharCheckSource* model) { return GetDeviceCodePage(model); }

bool IsPjlUtf8EnabledFrom(ICharCheckSource* model) { return IsPjlUtf8EnabledForModel(model); }

// Items are read as hexadecimal with or without the 0x prefix, so "0x20,7E" appends 0x20 and 0x7E.
void ParseHexByteList(const std::string& text, std::vector<BYTE>& bytes) {
    const char* cursor = text.c_str();
    while (*cursor != '\0') {
        char* end = nullptr;
        const unsigned long number = std::strtoul(cursor, &end, 16);
        if (number != 0) {
            bytes.push_back(static_cast<BYTE>(number & 0xFF));
        }
        if (end != nullptr && *end == '\0') {
            break;
        }
        // When nothing could be parsed, end still points at the item's start, so the search for
        // the comma skips the whole item: "zz,41" appends only 0x41.
        const char* comma = std::strchr(end != nullptr ? end : cursor, ',');
        if (comma == nullptr) {
            break;
        }
        cursor = comma + 1;
    }
}

CCheckStringCode::CCheckStringCode(ICharCheckSource* model, const std::string& feature)
    : model_(model), feature_(feature) {
    LoadAll(false);
}

CCheckStringCode::CCheckStringCode(ICharCheckSource* model, const std::string& feature, const std::string& option)
    : model_(model), feature_(feature), option_(option) {
    LoadAll(true);
}

void CCheckStringCode::LoadAll(bool optionForm) {
    LoadByteList("*MinMaxSb:", singleByteRanges_, optionForm);
    LoadByteList("*MinMaxDb:", doubleByteRanges_, optionForm);
    LoadByteList("*InhibitCharsSb:", inhibitedSingleBytes_, optionForm);
    LoadByteList("*InhibitCharsDb:", inhibitedDoubleBytes_, optionForm);
}

void CCheckStringCode::LoadByteList(const char* keyword, std::vector<BYTE>& bytes, bool optionForm) {
    bytes.clear();
    if (model_ == nullptr) {
        return;
    }
    std::vector<std::string> values;
    const HRESULT result = optionForm ? model_->GetOptionAttributeList(feature_, option_, keyword, values)
                                      : model_->GetFeatureAttributeList(feature_, keyword, values);
    if (FAILED(result)) {
        return;
    }
    // The bytes of several entries run together in one list, so range pairs are counted across
    // entries and the order of the values matters.
    for (const std::string& value : values) {
        ParseHexByteList(value, bytes);
    }
}

// Four list bytes make one range: lead and trail of the first code, then of the last. With
// 0x81,0x40,0x9F,0xFC the range is 0x8140 to 0x9FFC, and the character 0x88 0x9F, compared as
// 0x889F, lies inside. A list that is not a multiple of four long matches nothing.
bool CCheckStringCode::IsInDbcsRange(BYTE lead, BYTE trail) const {
    if (doubleByteRanges_.size() % 4 != 0) {
        return false;
    }
    const unsigned code = lead * 256u + trail;
    for (size_t i = 0; i + 3 < doubleByteRanges_.size(); i += 4) {
        const unsigned first = doubleByteRanges_[i] * 256u + doubleByteRanges_[i + 1];
        const unsigned last = doubleByteRanges_[i + 2] * 256u + doubleByteRanges_[i + 3];
        if (code >= first && code <= last) {
            return true;
        }
    }
    return false;
}

// The ranges are inclusive pairs, and an inhibited byte is refused even inside one. With no ranges
// listed no byte passes, which is why CheckAnsi returns before its loop in that case.
bool CCheckStringCode::SingleBytePasses(BYTE byte) const {
    bool inRange = false;
    for (size_t i = 0; i + 1 < singleByteRanges_.size(); i += 2) {
        if (byte >= singleByteRanges_[i] && byte <= singleByteRanges_[i + 1]) {
            inRange = true;
            break;
        }
    }
    if (!inRange) {
        return false;
    }
    for (BYTE inhibited : inhibitedSingleBytes_) {
        if (byte == inhibited) {
            return false;
        }
    }
    return true;
}

bool CCheckStringCode::CheckAnsi(const std::u16string& text) const {
    if (model_ == nullptr) {
        return false;  // nothing to check against: refuse rather than let anything through
    }
    const std::u16string checked = UpToNul(text);
    if (checked.empty()) {
        return true;
    }
    const UINT codePage = GetACP();
    std::string bytes;
    bool usedDefault = false;
    if (!ConvertForCheck(codePage, checked, false, bytes, usedDefault)) {
        return false;
    }
    if (singleByteRanges_.empty()) {
        return true;
    }
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\0';) {
        const BYTE byte = static_cast<BYTE>(bytes[i]);
        if (IsDBCSLeadByteEx(codePage, byte)) {
            i += 2;  // the device takes UTF-8 here; only single bytes are limited
            continue;
        }
        if (!SingleBytePasses(byte)) {
            return false;
        }
        ++i;
    }
    return true;
}

bool CCheckStringCode::Check(const std::u16string& text, bool singleByteOnly) const {
    if (model_ == nullptr) {
        return false;
    }
    const UINT codePage = GetDeviceCodePageFrom(model_);
    // A box limited to single bytes stays with the device's code page even on a UTF-8 model,
    // because CheckAnsi skips double-byte characters instead of refusing them.
    if (IsPjlUtf8EnabledFrom(model_) && !singleByteOnly) {
        return CheckAnsi(text);
    }
    const std::u16string checked = UpToNul(text);
    if (checked.empty()) {
        return true;
    }
    std::string bytes;
    bool usedDefault = false;
    if (!ConvertForCheck(codePage, checked, false, bytes, usedDefault)) {
        return false;  // a text the device's code page cannot take does not pass
    }
    // With no range to compare against, a successful conversion is enough. Double-byte ranges do
    // not count for a single-byte box, since its loop refuses every lead byte anyway.
    if (singleByteRanges_.empty() && (doubleByteRanges_.empty() || singleByteOnly)) {
        return true;
    }
    // The second conversion also asks whether the default character was used. Without that, a
    // character the code page lacks would be judged by the ranges as its substitute.
    if (!ConvertForCheck(codePage, checked, true, bytes, usedDefault) || usedDefault) {
        return false;
    }
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\0';) {
        const BYTE byte = static_cast<BYTE>(bytes[i]);
        if (IsDBCSLeadByteEx(codePage, byte)) {
            // A lead byte at the very end has no trail byte to read, so it is refused before
            // bytes[i + 1] is touched.
            if (singleByteOnly || i + 1 >= bytes.size()) {
                return false;
            }
            const BYTE trail = static_cast<BYTE>(bytes[i + 1]);
            if (!IsInDbcsRange(byte, trail)) {
                return false;
            }
            // Inhibited characters are single codes of two bytes, lead then trail, unlike the
            // ranges with four bytes each.
            for (size_t k = 0; k + 1 < inhibitedDoubleBytes_.size(); k += 2) {
                if (inhibitedDoubleBytes_[k] == byte && inhibitedDoubleBytes_[k + 1] == trail) {
                    return false;
                }
            }
            i += 2;
            continue;
        }
        if (!SingleBytePasses(byte)) {
            return false;
        }
        ++i;
    }
    return true;
}

}  // namespace Kwpf
