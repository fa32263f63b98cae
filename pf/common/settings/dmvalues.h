// Feature values kept in a store's data area (the private DEVMODE's data or a store's own
// buffer): the 12-byte layout entry that says where and how a value lies, and the value objects
// that encode one feature's value in its slot by data type.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "description/description.h"

namespace Kwpf {

// UTF-8 to UTF-16 and back for the names and texts of the stores and value objects, each
// ending at its first NUL as with Utf8ToWString and WStringToUtf8, whose results they give.
// Plain ASCII, as feature names and most values are, is widened or narrowed in place rather
// than through the platform's conversion.
std::u16string StoreTextToWide(std::string_view text);
std::string StoreTextToUtf8(std::u16string_view text);

// Type codes of the flags byte (bits 0-5) of a layout entry.
enum LayoutTypeCode : BYTE {
    kTypeChar = 0,
    kTypeShort = 1,
    kTypeLong = 2,
    kTypeFloat = 3,
    kTypeDouble = 4,
    kTypeBool = 5,
    kTypeBit = 6,
    kTypeByte = 7,
    kTypeWord = 8,
    kTypeDword = 9,
    kTypeStr = 10,
};

constexpr BYTE kLayoutTypeMask = 0x3F;
constexpr BYTE kLayoutFlagEncrypt = 0x40;
constexpr BYTE kLayoutFlagPickOne = 0x80;

#pragma pack(push, 1)
// One feature of a store's layout, stored as is (little-endian) in the layout cache values.
struct LayoutEntry {
    DWORD node = 0;         // index of the feature's "*Feature:" entry; its value is the name
    WORD count = 0;         // element count
    WORD offset = 0;        // byte offset of the value in the data area
    BYTE defaultPos = 0;    // child position of "*DefaultOption:" (or the first "*Option:")
    BYTE dmOrderPos = 0;    // child position of "*DMOrder:", 0 when none
    BYTE unitSize = 0;      // bytes per element
    BYTE flags = 0;         // type code, kLayoutFlagEncrypt, kLayoutFlagPickOne
};

// The 32-byte records in which older drivers stored their layouts; only read when old values
// are migrated.
struct LegacyLayoutEntry {
    BYTE unused[12];
    DWORD type;
    DWORD unitSize;
    DWORD count;
    DWORD offset;
    BYTE pickOne;
    BYTE encrypted;
    BYTE unused2[2];
};
#pragma pack(pop)
static_assert(sizeof(LayoutEntry) == 12, "layout entries are 12 bytes");
static_assert(sizeof(LegacyLayoutEntry) == 32, "legacy layout records are 32 bytes");

// Where a value object's value came from, kept by the value object and set by its store.
enum ValueState : int {
    kValueDefault = 0,    // loaded while the store's source marker said a default was used
    kValueStored = 1,     // loaded from a stored place (or a whole package)
    kValueChanged = 2,    // changed through the store's SetValue
    kValueNotLoaded = 3,  // the next read loads it
};

// Reads and writes one feature's slot, [offset, offset + count x unit size), of a data area
// given by its start. Every access fails (false) without touching anything when the area is
// null, the type does not allow the access, or a text does not convert.
class CFeatureOnDevmode {
public:
    CFeatureOnDevmode(CDeviceDescription_PlugIn* description, const LayoutEntry& entry);
    CFeatureOnDevmode(const CFeatureOnDevmode&) = delete;
    CFeatureOnDevmode& operator=(const CFeatureOnDevmode&) = delete;

    virtual ~CFeatureOnDevmode();
    virtual bool IsPickOne() const = 0;
    virtual bool SetValueText(BYTE* area, const char* text) = 0;
    // The text stays valid as long as this object.
    virtual bool GetValueText(const BYTE* area, const char** text) = 0;
    // `bytes` is the byte length of `text` including its NUL.
    virtual bool WriteString(BYTE* area, const WCHAR* text, DWORD bytes);
    virtual bool SetReal(BYTE* area, double value);
    virtual bool SetUnsigned(BYTE* area, DWORD value);
    virtual bool SetSigned(BYTE* area, LONG value);
    virtual bool WriteBytes(BYTE* area, const void* bytes, DWORD length);
    virtual bool ReadString(const BYTE* area, WCHAR* buffer, DWORD bytes);
    virtual bool GetReal(const BYTE* area, double* value);
    virtual bool GetUnsigned(const BYTE* area, DWORD* value);
    virtual bool GetSigned(const BYTE* area, LONG* value);
    virtual bool ReadBytes(const BYTE* area, void* buffer, DWORD length);
    virtual void SetDefaultText(const std::string& text);
    // The feature's "*DefaultOption:" value (cached on first need).
    virtual void GetDefaultText(std::string& text);
    virtual bool IsEncrypted() const = 0;
    virtual bool IsByteArray() const = 0;
    virtual void SetState(int state);
    virtual int GetState() const;
    virtual bool IsStateKnown() const;
    virtual void ResetState();
    virtual DWORD GetCount() const;
    virtual DWORD GetSize() const;
    virtual DWORD GetOffset() const;
    virtual BYTE GetType() const;

    const LayoutEntry& GetEntry() const { return entry_; }

protected:
    LayoutEntry entry_;
    CDeviceDescription_PlugIn* description_;
    int state_ = kValueNotLoaded;
    std::string defaultText_;
};

// A feature with a list of options; the slot holds the number of the chosen option.
class CFeatureOnDevmode_pickOne : public CFeatureOnDevmode {
public:
    using CFeatureOnDevmode::CFeatureOnDevmode;

    ~CFeatureOnDevmode_pickOne() override;
    bool IsPickOne() const override;
    bool SetValueText(BYTE* area, const char* text) override;
    bool GetValueText(const BYTE* area, const char** text) override;
    bool IsEncrypted() const override;
    bool IsByteArray() const override;

    // Option numbers to option names, by rising number, in one block: a feature's few options
    // are looked up by number or walked in order, and each job makes the tables anew. A name
    // views the description's text (NUL-terminated), which lives as long as the description.
    class COptionNumbers {
    public:
        using Entry = std::pair<LONG, std::string_view>;
        size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
        std::vector<Entry>::const_iterator end() const { return entries_.end(); }
        // The option of the number; null when none has it.
        const std::string_view* Find(LONG number) const;
        // As Find; throws std::out_of_range when no option has the number.
        const std::string_view& at(LONG number) const;

    private:
        friend class CFeatureOnDevmode_pickOne;
        std::vector<Entry> entries_;
    };

    // Number to option name: the first option is 1, each next one more than the previous,
    // an option's "*Value:" restarts the count there; a number already taken keeps its first
    // option. Made once, on first need.
    const COptionNumbers& GetOptionNumbers();

private:
    bool ReadNumber(const BYTE* area, LONG* number);
    bool WriteNumber(BYTE* area, LONG number);

    COptionNumbers options_;
    bool numbered_ = false;
};

// A feature whose value is a number, a text or bytes, in the text form of its type.
class CFeatureOnDevmode_any : public CFeatureOnDevmode {
public:
    using CFeatureOnDevmode::CFeatureOnDevmode;

    ~CFeatureOnDevmode_any() override;
    bool IsPickOne() const override;
    bool SetValueText(BYTE* area, const char* text) override;
    bool GetValueText(const BYTE* area, const char** text) override;
    bool IsEncrypted() const override;
    bool IsByteArray() const override;

    // The bytes of a byte array's hexadecimal text when `text` is the last one this object
    // handed out, else null; the text then need not be decoded again.
    const std::vector<BYTE>* GetBytesOfHexText(std::string_view text) const;

private:
    const char* Keep(std::string_view text);

    std::set<std::string, std::less<>> texts_;
    std::string hexText_;
    // The bytes hexText_ was made of (empty before the first read of a byte array). The two
    // change only together, so a slot read again with the same bytes hands out the same text
    // without converting it again, and that text written back needs no decoding.
    std::vector<BYTE> hexBytes_;
};

}  // namespace Kwpf
