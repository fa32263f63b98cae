/*
 * Reads all values of one printer-data key with a single spooler enumeration and answers later
 * look-ups from memory. Read keeps the spooler's raw answer in buffer_ and builds a sorted index
 * whose name and data pointers lead into it, so the buffer must stay unchanged while the index is
 * in use. Find looks first among the values that Refresh read again, then in the sorted index, and
 * FindString and FindBinary filter its result by type and size. Where the snapshot cannot be sure,
 * the answer is to ask the printer itself.
 */
#include "settings/keysnapshot.h"

#include <algorithm>
#include <cstring>

namespace Kwpf {

namespace {

const char16_t kPrinterDriverData[] = u"PrinterDriverData";
// Room for a first try before the size of an earlier read is known: most keys fit.
constexpr DWORD kFirstTryBytes = 16 * 1024;
// A key that grows between the size query and the read is asked again, a few times at most.
constexpr int kReadAttempts = 4;

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c; }

// Names in the order of their ASCII-folded characters; negative, zero or positive.
int CompareFolded(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength) {
    const size_t common = std::min(aLength, bLength);
    for (size_t i = 0; i < common; ++i) {
        const char16_t fa = FoldAscii(a[i]);
        const char16_t fb = FoldAscii(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // With an equal common part the shorter name sorts first, so "Tray" comes before "TRAY2"; zero
    // is left for names equal in length and in folded characters.
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool IsAscii(const char16_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool CPrinterDataSnapshot::Read(HANDLE printer, const std::u16string& subKey) {
    Drop();
    printer_ = printer;
    subKey_ = subKey;
    std::u16string key = kPrinterDriverData;
    if (!subKey.empty()) key += u"\\" + subKey;

    // Starting from the size the last enumeration needed usually saves a second trip when a key is
    // read again; Drop leaves lastSize_ alone for this.
    DWORD size = lastSize_ ? lastSize_ : kFirstTryBytes;
    DWORD count = 0;
    DWORD rc = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < kReadAttempts && rc == ERROR_MORE_DATA; ++attempt) {
        buffer_.resize(size ? size : 1);
        DWORD needed = 0;
        count = 0;
        rc = EnumPrinterDataExW(printer, key.c_str(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &needed,
                                &count);
        if (rc == ERROR_MORE_DATA) {
            // Another try with the same size would fail the same way, so the loop is left with rc
            // still ERROR_MORE_DATA and the check below reports failure.
            if (needed <= buffer_.size()) break;  // an answer that names no larger size
            size = needed;
        } else if (rc == ERROR_SUCCESS) {
            lastSize_ = needed;
        }
    }
    if (rc == ERROR_FILE_NOT_FOUND) {
        // No such key: no values, as each value's own read would find.
        buffer_.clear();
        read_ = true;
        return true;
    }
    // The loop below takes count records from the start of the buffer, so a count whose records
    // would reach past its end is refused first.
    if (rc != ERROR_SUCCESS || size_t(count) * sizeof(PRINTER_ENUM_VALUESW) > buffer_.size()) {
        buffer_.clear();
        return false;
    }

    entries_.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_ENUM_VALUESW record;
        // Copied out rather than read through a cast pointer, so the byte buffer needs no
        // particular alignment.
        std::memcpy(&record, buffer_.data() + size_t(i) * sizeof(record), sizeof(record));
        if (!record.pValueName) continue;
        // The name ends at its NUL, within the bytes the record gives it.
        const size_t room = record.cbValueName / sizeof(char16_t);
        size_t length = 0;
        while (length < room && record.pValueName[length] != 0) ++length;
        // A record without a data pointer gets size 0 whatever cbData says, so the find methods
        // answer kAbsent instead of reading through null.
        Entry entry{record.pValueName, length, record.dwType, record.pData, record.pData ? record.cbData : 0, i};
        if (!IsAscii(entry.name, entry.length)) otherNames_ = true;
        entries_.push_back(entry);
    }
    // std::sort does not keep the order of equal elements, so names that fold alike, such as
    // "Copies" and "COPIES", are told apart by their enumeration position; Find counts on the
    // earliest coming first.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        const int order = CompareFolded(a.name, a.length, b.name, b.length);
        return order != 0 ? order < 0 : a.order < b.order;
    });
    read_ = true;
    return true;
}

void CPrinterDataSnapshot::Drop() {
    read_ = false;
    printer_ = nullptr;
    entries_.clear();
    buffer_.clear();
    otherNames_ = false;
    refreshed_.clear();
}

void CPrinterDataSnapshot::Refresh(const std::u16string& name) {
    if (!read_) return;
    // Which stored name the registry matches to a name beyond ASCII is unknown here, so any entry
    // could be stale and the whole snapshot is given up.
    if (!IsAscii(name.data(), name.size())) {
        Drop();
        return;
    }
    std::u16string key = kPrinterDriverData;
    if (!subKey_.empty()) key += u"\\" + subKey_;
    Refreshed value;
    DWORD needed = 0;
    // Called without a buffer to learn the size; a value without data succeeds right here and is
    // kept as present with no bytes.
    DWORD rc = GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &value.type, nullptr, 0, &needed);
    if (rc == ERROR_MORE_DATA) {
        value.data.resize(needed);
        DWORD got = 0;
        rc = GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &value.type, value.data.data(), needed, &got);
        // A value that shrank between the two calls is trimmed; one that grew leaves rc at
        // ERROR_MORE_DATA, which ends in Drop below.
        value.data.resize(std::min(got, needed));
    }
    if (rc == ERROR_FILE_NOT_FOUND) {
        // A deleted value is recorded as not present rather than left out, because its old entry
        // is still in entries_ and Find would return it.
        value = Refreshed();
    } else if (rc == ERROR_SUCCESS) {
        value.present = true;
    } else {
        Drop();
        return;
    }
    std::u16string folded = name;
    for (char16_t& c : folded) c = FoldAscii(c);
    refreshed_[folded] = std::move(value);
}

CPrinterDataSnapshot::Found CPrinterDataSnapshot::Find(const std::u16string& name) const {
    Found found;
    if (!read_ || !IsAscii(name.data(), name.size())) {
        found.ask = true;
        return found;
    }
    if (!refreshed_.empty()) {
        std::u16string folded = name;
        for (char16_t& c : folded) c = FoldAscii(c);
        const auto it = refreshed_.find(folded);
        if (it != refreshed_.end()) {
            found.present = it->second.present;
            found.type = it->second.type;
            found.data = it->second.data.data();
            found.size = static_cast<DWORD>(it->second.data.size());
            return found;
        }
    }
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name, [](const Entry& e, const std::u16string& n) {
        return CompareFolded(e.name, e.length, n.data(), n.size()) < 0;
    });
    // The first of the names that fold alike is the one the registry finds.
    if (at != entries_.end() && CompareFolded(at->name, at->length, name.data(), name.size()) == 0) {
        found.present = true;
        found.type = at->type;
        found.data = at->data;
        found.size = at->size;
        return found;
    }
    found.ask = otherNames_;
    return found;
}

CPrinterDataSnapshot::Answer CPrinterDataSnapshot::FindString(const std::u16string& name, std::u16string& text) const {
    const Found found = Find(name);
    if (found.ask) return Answer::kAsk;
    if (!found.present || found.type != REG_SZ || found.size == 0) return Answer::kAbsent;
    // UTF-16 up to the first NUL; an odd last byte is the low byte of a last character.
    std::u16string value;
    value.reserve(found.size / 2);
    for (DWORD i = 0; i < found.size; i += 2) {
        // The bytes 41 00 42 give 0x0041 and then 0x0042, the missing high byte counting as zero.
        const char16_t c = static_cast<char16_t>(found.data[i] | (i + 1 < found.size ? found.data[i + 1] << 8 : 0));
        if (c == 0) break;
        value.push_back(c);
    }
    text = std::move(value);
    return Answer::kHeld;
}

CPrinterDataSnapshot::Answer CPrinterDataSnapshot::FindBinary(const std::u16string& name,
                                                              std::vector<BYTE>& data) const {
    const Found found = Find(name);
    if (found.ask) return Answer::kAsk;
    // Cleared only once the snapshot can answer: on kAsk the caller's bytes are untouched, on
    // kAbsent they come back empty.
    data.clear();
    if (!found.present || found.type != REG_BINARY || found.size == 0) return Answer::kAbsent;
    data.assign(found.data, found.data + found.size);
    return Answer::kHeld;
}

}  // namespace Kwpf
