/*
 * Keeps strings back to back in buffer_, with end_ marking the closing NUL after the last one, and
 * finds them by walking from offset 0. Assign, Add and Append check the size before they copy, so
 * a refused list is not half written. Assign also resets cursor_, the place from which Next moves
 * on. The pair class reads the same buffer as names and values and depends on count_ being two per
 * pair, which Assign sees to.
 */
#include "base/multisz.h"

#include <cstring>

namespace Kwps {

CMultiSzA::CMultiSzA() : CMultiSzA(0) {}

CMultiSzA::CMultiSzA(char separator) : separator_(separator) { std::memset(buffer_, 0, sizeof(buffer_)); }

CMultiSzA::~CMultiSzA() = default;

size_t CMultiSzA::Following(size_t pos) const {
    // Every string below end_ is NUL-terminated inside the buffer.
    return pos + std::strlen(buffer_ + pos) + 1;
}

const char* CMultiSzA::Next() {
    // The string at cursor_ is already the current one, so after Assign the first call gives the
    // second string; GetAt(0) gives the first. At the last string cursor_ stays put, and further
    // calls give null again.
    if (cursor_ >= end_ || buffer_[cursor_] == '\0') return nullptr;
    const size_t next = Following(cursor_);
    if (next >= end_ || buffer_[next] == '\0') return nullptr;
    cursor_ = next;
    return buffer_ + next;
}

bool CMultiSzA::Add(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    const size_t length = std::strlen(text);
    // The 2 covers the string's own NUL and the closing one: in an empty list 3070 characters just
    // fit (0 + 3070 + 2 = 3072).
    if (end_ + length + 2 > kBufferSize) return false;
    std::memcpy(buffer_ + end_, text, length + 1);
    end_ += length + 1;
    buffer_[end_] = '\0';
    ++count_;
    return true;
}

bool CMultiSzA::Contains(const char* text) { return Find(text) != nullptr; }

bool CMultiSzA::Append(const char* list) {
    if (list == nullptr) return false;
    size_t total = 0;
    uint32_t strings = 0;
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) {
        total += std::strlen(p) + 1;
        ++strings;
        // Tested inside the loop so that the scan stops at the first string too many; nothing has
        // been copied by then.
        if (end_ + total + 1 > kBufferSize) return false;
    }
    std::memcpy(buffer_ + end_, list, total);
    end_ += total;
    buffer_[end_] = '\0';
    count_ += strings;
    return true;
}

const char* CMultiSzA::GetAt(int index) {
    if (index < 0 || static_cast<uint32_t>(index) >= count_) return nullptr;
    size_t pos = 0;
    for (int i = 0; i < index; ++i) {
        if (pos >= end_) return nullptr;
        pos = Following(pos);
    }
    return pos < end_ ? buffer_ + pos : nullptr;
}

void CMultiSzA::Assign(const char* list) {
    count_ = 0;
    cursor_ = 0;
    end_ = 0;
    // The buffer is cleared before the list is read, so the list must not point into this object.
    std::memset(buffer_, 0, sizeof(buffer_));
    if (list == nullptr || *list == '\0') return;
    size_t total = 0;
    uint32_t count = 0;
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) {
        total += std::strlen(p) + 1;
        // With a separator one string holds a whole pair and counts as two, so count_ / 2 is the
        // number of pairs in both modes.
        count += separator_ != 0 ? 2 : 1;
        if (total + 1 > kBufferSize) return;  // does not fit: stays empty
    }
    std::memcpy(buffer_, list, total);
    end_ = total;
    count_ = count;
}

const char* CMultiSzA::Find(const char* text) {
    if (text == nullptr) return nullptr;
    for (size_t pos = 0; pos < end_; pos = Following(pos))
        if (std::strcmp(buffer_ + pos, text) == 0) return buffer_ + pos;
    return nullptr;
}

CMultiSzPairA::CMultiSzPairA(char separator) : CMultiSzA(separator) {}

const char* CMultiSzPairA::Next() {
    if (separator_ != 0) return CMultiSzA::Next();
    if (cursor_ >= end_ || buffer_[cursor_] == '\0') return nullptr;
    // Steps over the value to reach the next name: with the strings A, 1, B, 2 at offsets 0, 2, 4,
    // 6, cursor_ goes from 0 to 4.
    const size_t value = Following(cursor_);
    if (value >= end_) return nullptr;
    const size_t next = Following(value);
    if (next >= end_ || buffer_[next] == '\0') return nullptr;
    cursor_ = next;
    return buffer_ + next;
}

// The base version adds one to count_ per string, which would upset the two-per-pair count of the
// separator mode.
bool CMultiSzPairA::Add(const char*) { return false; }

bool CMultiSzPairA::Append(const char*) { return false; }

bool CMultiSzPairA::Contains(const char* name) { return FindName(name) != nullptr; }

const char* CMultiSzPairA::GetAt(int index) {
    if (index < 0) index = 0;
    // A last name without a value is not counted: five alternating strings give 5 / 2 = 2 pairs.
    if (static_cast<uint32_t>(index) >= count_ / 2) return nullptr;
    const int strings = separator_ != 0 ? index : 2 * index;
    size_t pos = 0;
    for (int i = 0; i < strings; ++i) {
        if (pos >= end_) return nullptr;
        pos = Following(pos);
    }
    return pos < end_ ? buffer_ + pos : nullptr;
}

const char* CMultiSzPairA::FindName(const char* name) {
    if (name == nullptr) return nullptr;
    if (separator_ == 0) return Find(name);
    const size_t length = std::strlen(name);
    for (size_t pos = 0; pos < end_; pos = Following(pos)) {
        const char* string = buffer_ + pos;
        const char* stringEnd = string + std::strlen(string);
        // Tries the start of the string and the place after each separator. The text must be
        // followed by the separator or the NUL, so in "Tray=Upper" the name "Tray" matches and
        // "Tr" does not.
        for (const char* start = string; start <= stringEnd;) {
            if (static_cast<size_t>(stringEnd - start) >= length && std::strncmp(start, name, length) == 0 &&
                (start[length] == separator_ || start[length] == '\0'))
                return start;
            const char* sep = std::strchr(start, separator_);
            if (sep == nullptr) break;
            start = sep + 1;
        }
    }
    return nullptr;
}

const char* CMultiSzPairA::GetValue(const char* name) {
    if (name == nullptr) return nullptr;
    const char* found = FindName(name);
    if (found == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    if (separator_ != 0) return found[length] == separator_ ? found + length + 1 : nullptr;

    // Separator 0: the entry found must stand at a name position and have a value after it.
    const size_t foundPos = static_cast<size_t>(found - buffer_);
    // An even number of strings before the match means a name. In A, 1, B, 2 the entry B has two
    // before it and is accepted; 2 has three and gives null.
    size_t index = 0;
    for (size_t pos = 0; pos < foundPos; pos = Following(pos)) ++index;
    if (index % 2 != 0) return nullptr;
    const size_t value = Following(foundPos);
    return value < end_ ? buffer_ + value : nullptr;
}

}  // namespace Kwps
