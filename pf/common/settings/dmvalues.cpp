#include "settings/dmvalues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "base/strutil.h"

namespace Kwpf {

namespace {

bool IsSignedType(BYTE type) { return type <= kTypeLong; }
bool IsUnsignedType(BYTE type) {
    return type == kTypeBool || type == kTypeByte || type == kTypeWord || type == kTypeDword;
}

// The value of the first child of the node with the keyword, or null.
const char* ChildValue(CDeviceDescription_PlugIn* description, const DXDNODE& node, const char* keyword) {
    if (description == nullptr) return nullptr;
    DXDNODE child;
    if (description->FindChild(&node, &child, keyword, 0) != S_OK) return nullptr;
    return description->GetNodeValue(&child);
}

// The two lowercase hexadecimal digits of every byte value, for each of four places in a group
// of eight characters: four bytes' digits are one OR of four entries.
struct HexGroupTable {
    uint64_t digits[4][256];
    constexpr HexGroupTable() : digits() {
        constexpr char kDigits[] = "0123456789abcdef";
        for (int k = 0; k < 4; ++k) {
            for (int b = 0; b < 256; ++b) {
                const uint64_t high = static_cast<unsigned char>(kDigits[b >> 4]);
                const uint64_t low = static_cast<unsigned char>(kDigits[b & 0xF]);
                digits[k][b] = (high | low << 8) << (16 * k);
            }
        }
    }
};
constexpr HexGroupTable kHexGroups;

// The text BytesToHexA makes of the bytes, four at a time, into `text`'s own storage: a byte
// array's slot is read often and may be thousands of bytes long.
void HexOfBytes(const std::vector<BYTE>& bytes, std::string& text) {
    text.resize(bytes.size() * 2);
    char* at = text.data();
    const BYTE* from = bytes.data();
    const auto& digits = kHexGroups.digits;
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4, at += 8) {
        const uint64_t group =
            digits[0][from[i]] | digits[1][from[i + 1]] | digits[2][from[i + 2]] | digits[3][from[i + 3]];
        for (int k = 0; k < 8; ++k) at[k] = static_cast<char>(group >> (8 * k));
    }
    for (; i < bytes.size(); ++i, at += 2) {
        const uint64_t pair = digits[0][from[i]];
        at[0] = static_cast<char>(pair);
        at[1] = static_cast<char>(pair >> 8);
    }
}

// The longest text a character slot hands out.
constexpr size_t kMaxCharText = 1023;

// A number as "%ld" or "%lu" writes it, in the caller's buffer.
template <typename Number>
std::string_view DecimalText(Number value, char (&buffer)[24]) {
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
    return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

}  // namespace

std::u16string StoreTextToWide(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // One OR over the whole text (no branch per character) tells whether any byte is not ASCII.
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    if (any >= 0x80) return Utf8ToWString(std::string(text));
    return std::u16string(text.begin(), text.end());
}

std::string StoreTextToUtf8(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    std::string narrow(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x80) return WStringToUtf8(std::u16string(text));
        narrow[i] = static_cast<char>(text[i]);
    }
    return narrow;
}

// ---------------------------------------------------------------------------------------------
// CFeatureOnDevmode

CFeatureOnDevmode::CFeatureOnDevmode(CDeviceDescription_PlugIn* description, const LayoutEntry& entry)
    : entry_(entry), description_(description) {}

CFeatureOnDevmode::~CFeatureOnDevmode() = default;

bool CFeatureOnDevmode::WriteString(BYTE* area, const WCHAR* text, DWORD bytes) {
    if (GetType() != kTypeStr || text == nullptr) return false;
    return WriteBytes(area, text, bytes);
}

bool CFeatureOnDevmode::SetReal(BYTE* area, double value) {
    if (entry_.count != 1) return false;
    // A value the slot cannot hold is refused rather than stored as infinity or NaN.
    if (!std::isfinite(value)) return false;
    if (GetType() == kTypeFloat) {
        if (std::fabs(value) > std::numeric_limits<float>::max()) return false;
        float narrow = static_cast<float>(value);
        return WriteBytes(area, &narrow, sizeof(narrow));
    }
    if (GetType() == kTypeDouble) return WriteBytes(area, &value, sizeof(value));
    return false;
}

bool CFeatureOnDevmode::SetUnsigned(BYTE* area, DWORD value) {
    if (entry_.count != 1 || !IsUnsignedType(GetType())) return false;
    return WriteBytes(area, &value, sizeof(value));
}

bool CFeatureOnDevmode::SetSigned(BYTE* area, LONG value) {
    if (entry_.count != 1 || !IsSignedType(GetType())) return false;
    return WriteBytes(area, &value, sizeof(value));
}

bool CFeatureOnDevmode::WriteBytes(BYTE* area, const void* bytes, DWORD length) {
    if (length == 0 || area == nullptr || bytes == nullptr) return false;
    const DWORD size = GetSize();
    const DWORD copied = length < size ? length : size;
    BYTE* slot = area + entry_.offset;
    // The slot is the bytes, cleared past them: each byte written once.
    std::memcpy(slot, bytes, copied);
    std::memset(slot + copied, 0, size - copied);
    return true;
}

bool CFeatureOnDevmode::ReadString(const BYTE* area, WCHAR* buffer, DWORD bytes) {
    if (GetType() != kTypeStr || buffer == nullptr) return false;
    return ReadBytes(area, buffer, bytes);
}

bool CFeatureOnDevmode::GetReal(const BYTE* area, double* value) {
    if (entry_.count != 1 || value == nullptr) return false;
    if (GetType() == kTypeFloat) {
        float narrow = 0;
        if (!ReadBytes(area, &narrow, sizeof(narrow))) return false;
        *value = narrow;
        return true;
    }
    if (GetType() == kTypeDouble) {
        double wide = 0;
        if (!ReadBytes(area, &wide, sizeof(wide))) return false;
        *value = wide;
        return true;
    }
    return false;
}

bool CFeatureOnDevmode::GetUnsigned(const BYTE* area, DWORD* value) {
    if (entry_.count != 1 || value == nullptr || !IsUnsignedType(GetType())) return false;
    DWORD read = 0;  // zero-filled, so a narrower slot is zero-extended
    if (!ReadBytes(area, &read, sizeof(read))) return false;
    *value = read;
    return true;
}

bool CFeatureOnDevmode::GetSigned(const BYTE* area, LONG* value) {
    if (entry_.count != 1 || value == nullptr || !IsSignedType(GetType())) return false;
    BYTE raw[4] = {};
    if (!ReadBytes(area, raw, sizeof(raw))) return false;
    switch (GetSize()) {
    case 1: {
        int8_t v;
        std::memcpy(&v, raw, 1);
        *value = v;
        break;
    }
    case 2: {
        int16_t v;
        std::memcpy(&v, raw, 2);
        *value = v;
        break;
    }
    default: {
        int32_t v;
        std::memcpy(&v, raw, 4);
        *value = v;
        break;
    }
    }
    return true;
}

bool CFeatureOnDevmode::ReadBytes(const BYTE* area, void* buffer, DWORD length) {
    if (length == 0 || area == nullptr || buffer == nullptr) return false;
    const DWORD size = GetSize();
    const DWORD copied = size < length ? size : length;
    // The buffer is the slot, cleared past it: each byte written once.
    std::memcpy(buffer, area + entry_.offset, copied);
    std::memset(static_cast<BYTE*>(buffer) + copied, 0, length - copied);
    return true;
}

void CFeatureOnDevmode::SetDefaultText(const std::string& text) { defaultText_ = text; }

void CFeatureOnDevmode::GetDefaultText(std::string& text) {
    if (defaultText_.empty() && description_ != nullptr) {
        // The line is found by its keyword rather than by the stored child position: the
        // position is kept in one byte and would point at the wrong line for a feature with
        // more than 255 lines before its default.
        DXDNODE node{nullptr, entry_.node};
        const char* value = ChildValue(description_, node, "*DefaultOption:");
        if (value == nullptr) value = ChildValue(description_, node, "*Option:");
        if (value != nullptr) defaultText_ = value;
    }
    text = defaultText_;
}

void CFeatureOnDevmode::SetState(int state) { state_ = state; }
int CFeatureOnDevmode::GetState() const { return state_; }
bool CFeatureOnDevmode::IsStateKnown() const { return state_ != kValueNotLoaded; }
void CFeatureOnDevmode::ResetState() { state_ = kValueNotLoaded; }
DWORD CFeatureOnDevmode::GetCount() const { return entry_.count; }
DWORD CFeatureOnDevmode::GetSize() const { return DWORD(entry_.count) * entry_.unitSize; }
DWORD CFeatureOnDevmode::GetOffset() const { return entry_.offset; }
BYTE CFeatureOnDevmode::GetType() const { return entry_.flags & kLayoutTypeMask; }

// ---------------------------------------------------------------------------------------------
// CFeatureOnDevmode_pickOne

CFeatureOnDevmode_pickOne::~CFeatureOnDevmode_pickOne() = default;
bool CFeatureOnDevmode_pickOne::IsPickOne() const { return true; }
bool CFeatureOnDevmode_pickOne::IsEncrypted() const { return false; }
bool CFeatureOnDevmode_pickOne::IsByteArray() const { return false; }

const std::string_view* CFeatureOnDevmode_pickOne::COptionNumbers::Find(LONG number) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const Entry& e, LONG n) { return e.first < n; });
    return it != entries_.end() && it->first == number ? &it->second : nullptr;
}

const std::string_view& CFeatureOnDevmode_pickOne::COptionNumbers::at(LONG number) const {
    const std::string_view* name = Find(number);
    if (name == nullptr) throw std::out_of_range("no option has this number");
    return *name;
}

const CFeatureOnDevmode_pickOne::COptionNumbers& CFeatureOnDevmode_pickOne::GetOptionNumbers() {
    if (numbered_) return options_;
    numbered_ = true;
    if (description_ == nullptr) return options_;
    DXDNODE node{nullptr, entry_.node};
    std::vector<DXDNODE> children;
    children.reserve(16);  // room for most features' options at once
    if (description_->FindChildren(&node, "*Option:", children) != S_OK) return options_;
    // Every option's "*Value:" line (null where it has none), looked for in one pass.
    std::vector<const char*> values;
    description_->GetFirstChildValueOfEach(children, "*Value:", values);
    auto& entries = options_.entries_;
    entries.reserve(children.size());
    LONG number = 0;
    bool rising = true;
    for (size_t i = 0; i < children.size(); ++i) {
        const char* name = description_->GetNodeValue(&children[i]);
        const char* value = i < values.size() ? values[i] : nullptr;
        number = value != nullptr ? static_cast<LONG>(std::strtol(value, nullptr, 10)) : number + 1;
        if (name == nullptr) continue;
        if (!entries.empty() && number <= entries.back().first) rising = false;
        entries.emplace_back(number, name);
    }
    // Numbers mostly rise option by option. Where they do not, the options are put in number
    // order, and of those with one number the first stays.
    if (!rising) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const COptionNumbers::Entry& a, const COptionNumbers::Entry& b) { return a.first < b.first; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const COptionNumbers::Entry& a, const COptionNumbers::Entry& b) {
                                      return a.first == b.first;
                                  }),
                      entries.end());
    }
    return options_;
}

bool CFeatureOnDevmode_pickOne::ReadNumber(const BYTE* area, LONG* number) {
    BYTE type = GetType();
    if (type < kTypeFloat) return GetSigned(area, number);
    if (type >= kTypeBool && type <= kTypeDword) {
        DWORD value = 0;
        if (!GetUnsigned(area, &value)) return false;
        *number = static_cast<LONG>(value);
        return true;
    }
    return false;
}

bool CFeatureOnDevmode_pickOne::WriteNumber(BYTE* area, LONG number) {
    BYTE type = GetType();
    if (type < kTypeFloat) return SetSigned(area, number);
    if (type >= kTypeBool && type <= kTypeDword) return SetUnsigned(area, static_cast<DWORD>(number));
    return false;
}

bool CFeatureOnDevmode_pickOne::GetValueText(const BYTE* area, const char** text) {
    if (text == nullptr) return false;
    LONG number = 0;
    if (!ReadNumber(area, &number)) return false;
    const std::string_view* name = GetOptionNumbers().Find(number);
    if (name == nullptr) return false;
    *text = name->data();  // the description's own text, which ends with its NUL
    return true;
}

bool CFeatureOnDevmode_pickOne::SetValueText(BYTE* area, const char* text) {
    if (text == nullptr || area == nullptr) return false;
    // Measured once: most options differ from the text in their length already.
    const std::string_view wanted(text);
    for (const auto& [number, name] : GetOptionNumbers()) {
        if (name == wanted) return WriteNumber(area, number);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// CFeatureOnDevmode_any

CFeatureOnDevmode_any::~CFeatureOnDevmode_any() = default;
bool CFeatureOnDevmode_any::IsPickOne() const { return false; }
bool CFeatureOnDevmode_any::IsEncrypted() const { return (entry_.flags & kLayoutFlagEncrypt) != 0; }
bool CFeatureOnDevmode_any::IsByteArray() const { return GetType() == kTypeByte && entry_.count > 1; }

const std::vector<BYTE>* CFeatureOnDevmode_any::GetBytesOfHexText(std::string_view text) const {
    // hexBytes_ always fills the whole slot, as a decoded text of that length would.
    if (hexBytes_.empty() || hexBytes_.size() != GetSize() || text != hexText_) return nullptr;
    return &hexBytes_;
}

const char* CFeatureOnDevmode_any::Keep(std::string_view text) {
    // Most reads give a text handed out before: found without making a string of it.
    const auto known = texts_.find(text);
    if (known != texts_.end()) return known->c_str();
    return texts_.emplace(text).first->c_str();
}

bool CFeatureOnDevmode_any::GetValueText(const BYTE* area, const char** text) {
    if (text == nullptr || area == nullptr) return false;
    switch (GetType()) {
    case kTypeChar: {
        if (entry_.count == 0) return false;
        // Read in place: the text is the slot's bytes up to the first NUL, at most count - 1 and
        // 1023 of them, and none past the slot (as if read into a zeroed 1024-byte buffer).
        size_t limit = entry_.count - 1u;
        if (limit > kMaxCharText) limit = kMaxCharText;
        if (limit > GetSize()) limit = GetSize();
        const char* slot = reinterpret_cast<const char*>(area + entry_.offset);
        *text = Keep(std::string_view(slot, strnlen(slot, limit)));
        return true;
    }
    case kTypeShort:
    case kTypeLong: {
        LONG value = 0;
        if (!GetSigned(area, &value)) return false;
        char buffer[24];
        *text = Keep(DecimalText(static_cast<long>(value), buffer));
        return true;
    }
    case kTypeFloat:
    case kTypeDouble: {
        double value = 0;
        if (!GetReal(area, &value)) return false;
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%lf", value);
        *text = Keep(buffer);
        return true;
    }
    case kTypeBool: {
        DWORD value = 0;
        if (!GetUnsigned(area, &value)) return false;
        *text = Keep(value != 0 ? "True" : "False");
        return true;
    }
    case kTypeByte:
        if (entry_.count > 1) {
            // Compared and copied where it lies rather than through a zeroed buffer first.
            const DWORD size = GetSize();
            if (size == 0) return false;
            const BYTE* slot = area + entry_.offset;
            if (hexBytes_.empty() || hexBytes_.size() != size || std::memcmp(hexBytes_.data(), slot, size) != 0) {
                hexBytes_.assign(slot, slot + size);
                HexOfBytes(hexBytes_, hexText_);
            }
            *text = hexText_.c_str();
            return true;
        }
        [[fallthrough]];
    case kTypeBit:
    case kTypeWord:
    case kTypeDword: {
        DWORD value = 0;
        if (!GetUnsigned(area, &value)) return false;
        char buffer[24];
        *text = Keep(DecimalText(static_cast<unsigned long>(value), buffer));
        return true;
    }
    case kTypeStr: {
        std::u16string wide;
        const size_t units = entry_.count;
        if (GetSize() >= units * sizeof(WCHAR)) {
            // Every unit lies whole in the slot: the text, up to its first NUL unit, is taken
            // from there rather than through a zeroed buffer.
            const BYTE* slot = area + entry_.offset;
            size_t length = 0;
            while (length < units && (slot[2 * length] | slot[2 * length + 1]) != 0) ++length;
            wide.resize(length);
            std::memcpy(wide.data(), slot, length * sizeof(WCHAR));
        } else {
            std::vector<WCHAR> buffer(units + 1, 0);
            if (!ReadString(area, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)))) return false;
            buffer.back() = 0;
            wide = buffer.data();
        }
        std::string utf8 = StoreTextToUtf8(wide);
        if (utf8.empty() && !wide.empty()) return false;
        *text = Keep(utf8);
        return true;
    }
    default:
        return false;
    }
}

bool CFeatureOnDevmode_any::SetValueText(BYTE* area, const char* text) {
    if (text == nullptr || area == nullptr) return false;
    switch (GetType()) {
    case kTypeChar: {
        if (entry_.count == 0) return false;
        size_t keep = std::strlen(text);
        if (keep > entry_.count - 1u) keep = entry_.count - 1u;
        std::string value(text, keep);
        return WriteBytes(area, value.c_str(), static_cast<DWORD>(keep + 1));
    }
    case kTypeShort:
    case kTypeLong: {
        int32_t value = 0;
        if (!ParseSignedDecimalA(text, &value)) return false;
        return SetSigned(area, value);
    }
    case kTypeFloat:
    case kTypeDouble: {
        double value = 0;
        if (!ParseFiniteRealA(text, &value)) return false;
        return SetReal(area, value);
    }
    case kTypeBool:
        return SetUnsigned(area, std::strcmp(text, "False") == 0 ? 0 : 1);
    case kTypeByte:
        if (entry_.count > 1) {
            if (const std::vector<BYTE>* known = GetBytesOfHexText(text)) {
                return WriteBytes(area, known->data(), static_cast<DWORD>(known->size()));
            }
            // Decoded from the caller's text straight into the slot (a byte array may be
            // thousands of bytes): HexToBytesA writes nothing unless the whole text decodes and
            // fits, and the rest of the slot is cleared as WriteBytes would clear it.
            const std::string_view hex(text);
            const DWORD size = GetSize();
            if (size == 0) return false;
            DWORD room = size;
            BYTE* slot = area + entry_.offset;
            if (HexToBytesA(hex, slot, &room) != S_OK) return false;
            const size_t written = (hex.size() + 1) / 2;
            std::memset(slot + written, 0, size - written);
            return true;
        }
        [[fallthrough]];
    case kTypeBit:
    case kTypeWord:
    case kTypeDword: {
        uint32_t value = 0;
        if (!ParseUnsignedDecimalA(text, &value)) return false;
        return SetUnsigned(area, value);
    }
    case kTypeStr: {
        if (entry_.count == 0) return false;
        std::u16string wide = StoreTextToWide(text);
        if (wide.empty() && *text != '\0') return false;
        size_t keep = wide.size();
        if (keep > entry_.count - 1u) {
            keep = entry_.count - 1u;
            // Never keep half of a surrogate pair.
            if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
        }
        wide.resize(keep);
        return WriteString(area, wide.c_str(), static_cast<DWORD>(keep * 2 + 2));
    }
    default:
        return false;
    }
}

}  // namespace Kwpf
