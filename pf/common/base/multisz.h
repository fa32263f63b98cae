// Lists of NUL-separated 8-bit strings in one fixed 3072-byte buffer, ended by an empty
// string. They live on the stack and never allocate; a list that does not fit is refused.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Kwps {

class CMultiSzA {
public:
    static constexpr size_t kBufferSize = 3072;

    CMultiSzA();
    virtual ~CMultiSzA();

    // The string after the current one, which becomes current; null when the current string is
    // empty or when no further string stands before the end of the list.
    virtual const char* Next();
    // Appends one non-empty string when it, its NUL and the closing NUL fit.
    virtual bool Add(const char* text);
    virtual bool Contains(const char* text);
    // Appends a list of NUL-separated strings ended by an empty string, all or nothing.
    virtual bool Append(const char* list);
    // The entry at that 0-based position, or null.
    virtual const char* GetAt(int index);

    // Replaces the contents; a list that does not fit leaves this one empty.
    void Assign(const char* list);
    // The first entry equal to the text, or null.
    const char* Find(const char* text);

    uint32_t GetCount() const { return count_; }
    // The whole buffer, for handing the list on.
    const char* GetBuffer() const { return buffer_; }

protected:
    explicit CMultiSzA(char separator);

    // Offset of the string that follows the one at pos, which must lie before end_.
    size_t Following(size_t pos) const;

    char buffer_[kBufferSize];
    uint32_t count_ = 0;
    size_t cursor_ = 0;  // offset of the current string
    size_t end_ = 0;     // offset of the closing NUL, where the next string goes
    char separator_ = 0;
};

// The list read as name/value pairs: with a separator character each string is
// "name<sep>value"; with separator 0 names and values alternate, names at even positions.
// Filled only by Assign.
class CMultiSzPairA : public CMultiSzA {
public:
    explicit CMultiSzPairA(char separator);

    // The name of the following pair.
    const char* Next() override;
    bool Add(const char* text) override;
    // True when the name is found (FindName).
    bool Contains(const char* name) override;
    bool Append(const char* list) override;
    // Where the pair with that number begins (index 0 or below: the first), or null.
    const char* GetAt(int index) override;
    virtual const char* FindName(const char* name);

    // The value of the pair with that name, or null.
    const char* GetValue(const char* name);
};

}  // namespace Kwps
