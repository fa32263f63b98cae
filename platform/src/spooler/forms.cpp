// The spooler's forms database. The built-in forms are fixed and come first, each at the
// position of its DMPAPER number minus one; user and printer forms follow in the order they
// were added. The added forms live in the registry as the spooler keeps them: one binary value
// per form under HKLM\SYSTEM\CurrentControlSet\Control\Print\Forms, named by the form.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace KwPlatInternal;

namespace {

// Serves the Win32 form calls and two internal lookups from one list: the 118 compiled-in forms,
// then the registry's added forms sorted by their stored order. The added forms aren't cached;
// each call that needs them reads them again under one mutex, then searches or packs its private
// copy. The calls that change the database hold that mutex from the read to the write, so no other
// call in the process gets in between. A form's number is its list position plus one, so table
// order and sort order are both visible to callers.
const char16_t kFormsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";

struct BuiltinForm {
    const char16_t* name;
    LONG cx;  // micrometres
    LONG cy;
};

// DMPAPER 1..118 in order. Sizes follow ISO 216/269, JIS P 0138, the Chinese envelope series
// and the US customary sizes (1 inch = 25400 um). Entries 48 and 49 are reserved paper numbers
// that still hold a place in the list.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},                           // 1
    {u"Letter Small", 215900, 279400},                     // 2
    {u"Tabloid", 279400, 431800},                          // 3
    {u"Ledger", 431800, 279400},                           // 4
    {u"Legal", 215900, 355600},                            // 5
    {u"Statement", 139700, 215900},                        // 6
    {u"Executive", 184150, 266700},                        // 7
    {u"A3", 297000, 420000},                               // 8
    {u"A4", 210000, 297000},                               // 9
    {u"A4 Small", 210000, 297000},                         // 10
    {u"A5", 148000, 210000},                               // 11
    {u"B4 (JIS)", 257000, 364000},                         // 12
    {u"B5 (JIS)", 182000, 257000},                         // 13
    {u"Folio", 215900, 330200},                            // 14
    {u"Quarto", 215000, 275000},                           // 15
    {u"10x14", 254000, 355600},                            // 16
    {u"11x17", 279400, 431800},                            // 17
    {u"Note", 215900, 279400},                             // 18
    {u"Envelope #9", 98425, 225425},                       // 19
    {u"Envelope #10", 104775, 241300},                     // 20
    {u"Envelope #11", 114300, 263525},                     // 21
    {u"Envelope #12", 120650, 279400},                     // 22
    {u"Envelope #14", 127000, 292100},                     // 23
    {u"C size sheet", 431800, 558800},                     // 24
    {u"D size sheet", 558800, 863600},                     // 25
    {u"E size sheet", 863600, 1117600},                    // 26
    {u"Envelope DL", 110000, 220000},                      // 27
    {u"Envelope C5", 162000, 229000},                      // 28
    {u"Envelope C3", 324000, 458000},                      // 29
    {u"Envelope C4", 229000, 324000},                      // 30
    {u"Envelope C6", 114000, 162000},                      // 31
    {u"Envelope C65", 114000, 229000},                     // 32
    {u"Envelope B4", 250000, 353000},                      // 33
    {u"Envelope B5", 176000, 250000},                      // 34
    {u"Envelope B6", 176000, 125000},                      // 35
    {u"Envelope", 110000, 230000},                         // 36 (Italy)
    {u"Envelope Monarch", 98425, 190500},                  // 37
    {u"6 3/4 Envelope", 92075, 165100},                    // 38
    {u"US Std Fanfold", 377825, 279400},                   // 39
    {u"German Std Fanfold", 215900, 304800},               // 40
    {u"German Legal Fanfold", 215900, 330200},             // 41
    {u"B4 (ISO)", 250000, 353000},                         // 42
    {u"Japanese Postcard", 100000, 148000},                // 43
    {u"9x11", 228600, 279400},                             // 44
    {u"10x11", 254000, 279400},                            // 45
    {u"15x11", 381000, 279400},                            // 46
    {u"Envelope Invite", 220000, 220000},                  // 47
    {u"Reserved48", 1000, 1000},                           // 48 (reserved number)
    {u"Reserved49", 1000, 1000},                           // 49 (reserved number)
    {u"Letter Extra", 241300, 304800},                     // 50
    {u"Legal Extra", 241300, 381000},                      // 51
    {u"Tabloid Extra", 296926, 457200},                    // 52
    {u"A4 Extra", 235458, 322326},                         // 53
    {u"Letter Transverse", 215900, 279400},                // 54
    {u"A4 Transverse", 210000, 297000},                    // 55
    {u"Letter Extra Transverse", 241300, 304800},          // 56
    {u"Super A", 227000, 356000},                          // 57
    {u"Super B", 305000, 487000},                          // 58
    {u"Letter Plus", 215900, 322326},                      // 59
    {u"A4 Plus", 210000, 330000},                          // 60
    {u"A5 Transverse", 148000, 210000},                    // 61
    {u"B5 (JIS) Transverse", 182000, 257000},              // 62
    {u"A3 Extra", 322000, 445000},                         // 63
    {u"A5 Extra", 174000, 235000},                         // 64
    {u"B5 (ISO) Extra", 201000, 276000},                   // 65
    {u"A2", 420000, 594000},                               // 66
    {u"A3 Transverse", 297000, 420000},                    // 67
    {u"A3 Extra Transverse", 322000, 445000},              // 68
    {u"Japanese Double Postcard", 200000, 148000},         // 69
    {u"A6", 105000, 148000},                               // 70
    {u"Japanese Envelope Kaku #2", 240000, 332000},        // 71
    {u"Japanese Envelope Kaku #3", 216000, 277000},        // 72
    {u"Japanese Envelope Chou #3", 120000, 235000},        // 73
    {u"Japanese Envelope Chou #4", 90000, 205000},         // 74
    {u"Letter Rotated", 279400, 215900},                   // 75
    {u"A3 Rotated", 420000, 297000},                       // 76
    {u"A4 Rotated", 297000, 210000},                       // 77
    {u"A5 Rotated", 210000, 148000},                       // 78
    {u"B4 (JIS) Rotated", 364000, 257000},                 // 79
    {u"B5 (JIS) Rotated", 257000, 182000},                 // 80
    {u"Japanese Postcard Rotated", 148000, 100000},        // 81
    {u"Double Japan Postcard Rotated", 148000, 200000},    // 82
    {u"A6 Rotated", 148000, 105000},                       // 83
    {u"Japan Envelope Kaku #2 Rotated", 332000, 240000},   // 84
    {u"Japan Envelope Kaku #3 Rotated", 277000, 216000},   // 85
    {u"Japan Envelope Chou #3 Rotated", 235000, 120000},   // 86
    {u"Japan Envelope Chou #4 Rotated", 205000, 90000},    // 87
    {u"B6 (JIS)", 128000, 182000},                         // 88
    {u"B6 (JIS) Rotated", 182000, 128000},                 // 89
    {u"12x11", 304800, 279400},                            // 90
    {u"Japanese Envelope You #4", 105000, 235000},         // 91
    {u"Japan Envelope You #4 Rotated", 235000, 105000},    // 92
    {u"PRC 16K", 146000, 215000},                          // 93
    {u"PRC 32K", 97000, 151000},                           // 94
    {u"PRC 32K(Big)", 97000, 151000},                      // 95
    {u"PRC Envelope #1", 102000, 165000},                  // 96
    {u"PRC Envelope #2", 102000, 176000},                  // 97
    {u"PRC Envelope #3", 125000, 176000},                  // 98
    {u"PRC Envelope #4", 110000, 208000},                  // 99
    {u"PRC Envelope #5", 110000, 220000},                  // 100
    {u"PRC Envelope #6", 120000, 230000},                  // 101
    {u"PRC Envelope #7", 160000, 230000},                  // 102
    {u"PRC Envelope #8", 120000, 309000},                  // 103
    {u"PRC Envelope #9", 229000, 324000},                  // 104
    {u"PRC Envelope #10", 324000, 458000},                 // 105
    {u"PRC 16K Rotated", 215000, 146000},                  // 106
    {u"PRC 32K Rotated", 151000, 97000},                   // 107
    {u"PRC 32K(Big) Rotated", 151000, 97000},              // 108
    {u"PRC Envelope #1 Rotated", 165000, 102000},          // 109
    {u"PRC Envelope #2 Rotated", 176000, 102000},          // 110
    {u"PRC Envelope #3 Rotated", 176000, 125000},          // 111
    {u"PRC Envelope #4 Rotated", 208000, 110000},          // 112
    {u"PRC Envelope #5 Rotated", 220000, 110000},          // 113
    {u"PRC Envelope #6 Rotated", 230000, 120000},          // 114
    {u"PRC Envelope #7 Rotated", 230000, 160000},          // 115
    {u"PRC Envelope #8 Rotated", 309000, 120000},          // 116
    {u"PRC Envelope #9 Rotated", 324000, 229000},          // 117
    {u"PRC Envelope #10 Rotated", 458000, 324000},         // 118
};
// Lookups index the table with the paper number minus one, so a row added or dropped in the middle
// would renumber each later form. The assertion catches a wrong count but not two swapped rows.
static_assert(sizeof(kBuiltinForms) / sizeof(kBuiltinForms[0]) == 118, "one built-in form per paper number");
constexpr size_t kBuiltinFormCount = sizeof(kBuiltinForms) / sizeof(kBuiltinForms[0]);

// A form as the calls work with it, built-in or added. `flags` tells the two apart: SetFormW and
// DeleteFormW refuse FORM_BUILTIN, and AddFormW skips such forms when it looks for the next order.
struct Form {
    std::u16string name;
    DWORD flags = FORM_USER;
    SIZEL size{};
    RECTL area{};
    DWORD order = 0;  // adding order of an added form
};

// The stored value of an added form: size, imageable area, adding order and flags.
struct StoredForm {
    // These fields go to the registry as raw bytes in the machine's byte order, so moving or
    // resizing one changes how values already stored are read back.
    LONG cx, cy, left, top, right, bottom;
    DWORD order;
    DWORD flags;
};
// Six LONGs and two DWORDs make 24 + 8 = 32 bytes. ReadAddedForms takes this size as the mark of a
// form record, so with another size it would pass over forms stored before.
static_assert(sizeof(StoredForm) == 32, "stored form layout");

// Access set by tests, per machine root so that a fresh machine starts with full access.
struct FormsAccess {
    bool canAdd = true;
    bool canSet = true;
    bool canDelete = true;
};

// Guards the form values and the access map. It is not recursive, so ReadAddedForms, ReadAllForms,
// StoreForm and CurrentAccess don't lock; their callers must already hold it.
std::mutex& FormsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, FormsAccess>& AccessByRoot() {
    static auto* access = new std::map<std::string, FormsAccess>();
    return *access;
}
// Searches instead of indexing, so asking creates no entry; a machine root without one gets the
// defaults, with all three rights.
FormsAccess CurrentAccess() {
    auto it = AccessByRoot().find(MachineRoot());
    return it == AccessByRoot().end() ? FormsAccess() : it->second;
}

BOOL FailBool(DWORD code) {
    SetLastError(code);
    return FALSE;
}

bool IsPrinter(HANDLE h) { return LookupHandle(h, KernelObject::Kind::Printer) != nullptr; }

// The added forms in adding order. A missing key means none were ever added; values that are
// not form records are passed over.
bool ReadAddedForms(std::vector<Form>& forms) {
    // Cleared first, so a missing key gives true with an empty list. After a failure partway the
    // list may hold some unsorted forms; use it only when the result is true.
    forms.clear();
    HKEY key;
    LSTATUS s = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFormsKey, 0, KEY_READ, &key);
    if (s == ERROR_FILE_NOT_FOUND) return true;
    if (s != ERROR_SUCCESS) return false;
    // A registry value name has at most 16383 characters, so with its terminator any name fits.
    // ERROR_MORE_DATA below therefore means data larger than a record.
    std::vector<WCHAR> name(16384, u'\0');
    for (DWORD i = 0;; ++i) {
        // RegEnumValueW overwrites both counts with the lengths it found, so they are reset for
        // each value. Otherwise a short name would leave too little room for a longer one after
        // it.
        DWORD cch = static_cast<DWORD>(name.size());
        DWORD type = 0;
        StoredForm stored{};
        DWORD cb = sizeof(stored);
        s = RegEnumValueW(key, i, name.data(), &cch, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &cb);
        if (s == ERROR_NO_MORE_ITEMS) break;
        if (s == ERROR_MORE_DATA) continue;  // not a form record
        if (s != ERROR_SUCCESS) {
            RegCloseKey(key);
            return false;
        }
        // Shorter data is read with success, so the size is compared too: a 16-byte binary value
        // gives cb = 16 and is skipped. A zero name length is the key's unnamed default value.
        if (type != REG_BINARY || cb != sizeof(stored) || cch == 0) continue;
        Form f;
        f.name.assign(name.data(), cch);
        // An added form can only be a user or printer form here, whatever was stored. A stored
        // FORM_BUILTIN would otherwise make it impossible to change or delete.
        f.flags = stored.flags == FORM_PRINTER ? FORM_PRINTER : FORM_USER;
        f.size = {stored.cx, stored.cy};
        f.area = {stored.left, stored.top, stored.right, stored.bottom};
        f.order = stored.order;
        forms.push_back(std::move(f));
    }
    RegCloseKey(key);
    // Enumeration order need not be adding order, so the stored order decides. The sort is stable:
    // forms with equal orders stay as they were enumerated.
    std::stable_sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.order < b.order; });
    return true;
}

// Built-in forms take positions 0 to 117 and the first added one 118, which is number 119. The
// added forms go into a local list first, so on failure `forms` is left as it was.
bool ReadAllForms(std::vector<Form>& forms) {
    std::vector<Form> added;
    if (!ReadAddedForms(added)) return false;
    forms.clear();
    forms.reserve(kBuiltinFormCount + added.size());
    for (const BuiltinForm& b : kBuiltinForms) {
        Form f;
        f.name = b.name;
        f.flags = FORM_BUILTIN;
        f.size = {b.cx, b.cy};
        f.area = {0, 0, b.cx, b.cy};
        forms.push_back(std::move(f));
    }
    forms.insert(forms.end(), added.begin(), added.end());
    return true;
}

// Compares without regard to case and returns the first match, or null. The pointer leads into
// `forms`, so it is good only while that vector lives and its elements stay in place.
const Form* FindForm(const std::vector<Form>& forms, std::u16string_view name) {
    for (const Form& f : forms) {
        if (EqualsNoCase(f.name, name)) return &f;
    }
    return nullptr;
}

// Size of one packed form: record, name and terminator. With 8-byte pointers the record is 40
// bytes, so "A4" takes 40 + 3 * 2 = 46.
DWORD RecordBytes(size_t nameLength) {
    return static_cast<DWORD>(sizeof(FORM_INFO_1W) + (nameLength + 1) * sizeof(WCHAR));
}
DWORD RecordBytes(const Form& f) { return RecordBytes(f.name.size()); }

// Writes one record at `record` and its name (with its terminator) at `text`, which then
// points past the name.
void PackRecord(BYTE* record, BYTE*& text, const char16_t* name, size_t nameLength, DWORD flags, SIZEL size,
                RECTL area) {
    const size_t nameBytes = (nameLength + 1) * sizeof(WCHAR);
    std::memcpy(text, name, nameBytes);
    // Built in a local and copied as bytes, because the caller's buffer need not be aligned for
    // FORM_INFO_1W.
    FORM_INFO_1W info{};
    info.Flags = flags;
    // An absolute address into the caller's buffer, so the record is good only while the buffer
    // stays where it is.
    info.pName = reinterpret_cast<LPWSTR>(text);
    info.Size = size;
    info.ImageableArea = area;
    std::memcpy(record, &info, sizeof(info));
    text += nameBytes;
}

// Writes the records first and the names packed behind them.
void PackForms(const std::vector<const Form*>& forms, BYTE* buffer) {
    // The names begin behind the last record. The buffer must hold the sum of RecordBytes over the
    // forms, which the caller checks beforehand.
    BYTE* text = buffer + forms.size() * sizeof(FORM_INFO_1W);
    for (size_t i = 0; i < forms.size(); ++i) {
        const Form& f = *forms[i];
        PackRecord(buffer + i * sizeof(FORM_INFO_1W), text, f.name.c_str(), f.name.size(), f.flags, f.size, f.area);
    }
}

constexpr size_t NameLength(const char16_t* name) {
    size_t length = 0;
    while (name[length] != u'\0') ++length;
    return length;
}

// The characters of every built-in name with its terminator.
constexpr size_t BuiltinNameUnits() {
    size_t units = 0;
    for (const BuiltinForm& b : kBuiltinForms) units += NameLength(b.name) + 1;
    return units;
}

// The built-in forms as a listing packs them, worked out by the compiler: the table never
// changes, and every listing of the database packs it whole. The names lie one behind the
// other (each with its terminator) as they follow the records in a listing.
struct BuiltinLayout {
    // Where each name starts, terminators counted: "Letter" at 0, "Letter Small" at 6 + 1 = 7,
    // "Tabloid" at 7 + 13 = 20. Offsets work for any buffer the names are copied to, where
    // pointers would not.
    size_t nameOffset[kBuiltinFormCount] = {};  // in characters from the first name
    char16_t names[BuiltinNameUnits()] = {};
    DWORD bytes = 0;
};

// Walks the table with `at` as the next free character; it ends at BuiltinNameUnits(), which sized
// the array. As the compiler evaluates this for kBuiltinLayout, a write past the end would not
// compile.
constexpr BuiltinLayout MakeBuiltinLayout() {
    BuiltinLayout layout{};
    size_t at = 0;
    for (size_t i = 0; i < kBuiltinFormCount; ++i) {
        const size_t length = NameLength(kBuiltinForms[i].name);
        layout.nameOffset[i] = at;
        for (size_t k = 0; k <= length; ++k) layout.names[at + k] = kBuiltinForms[i].name[k];
        at += length + 1;
        // The same sum as RecordBytes, which is not constexpr and can't be used here. Change both
        // together, or the size EnumFormsW asks for no longer matches what it writes.
        layout.bytes += static_cast<DWORD>(sizeof(FORM_INFO_1W) + (length + 1) * sizeof(WCHAR));
    }
    return layout;
}

constexpr BuiltinLayout kBuiltinLayout = MakeBuiltinLayout();

// Level and handle checks shared by every call.
bool CheckLevelAndHandle(HANDLE h, DWORD level) {
    // The handle is tested before the level, so a call with both wrong reports
    // ERROR_INVALID_HANDLE. DeleteFormW has no level and passes 1.
    if (!IsPrinter(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (level == 2) {  // FORM_INFO_2 exists on Windows but is not offered here
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    return true;
}

// The checks of a record given to AddFormW or SetFormW.
DWORD ValidateRecord(const FORM_INFO_1W* info) {
    // AddFormW and SetFormW pass null when their own pointer was null. The first failed check
    // picks the error: flags, then name, then geometry. FORM_BUILTIN is refused, so callers can't
    // add a form that counts as built-in.
    if (!info) return ERROR_INVALID_PARAMETER;
    if (info->Flags != FORM_USER && info->Flags != FORM_PRINTER) return ERROR_INVALID_PARAMETER;
    if (!info->pName || info->pName[0] == u'\0') return ERROR_INVALID_FORM_NAME;
    const RECTL& a = info->ImageableArea;
    // The imageable area must be a non-empty rectangle inside the sheet, and may touch its edges.
    // On a sheet 210000 wide, left 0 and right 210000 pass; right 210001 fails, and so does right
    // equal to left.
    if (info->Size.cx <= 0 || info->Size.cy <= 0 || a.left < 0 || a.top < 0 || a.right <= a.left ||
        a.bottom <= a.top || a.right > info->Size.cx || a.bottom > info->Size.cy) {
        return ERROR_INVALID_FORM_SIZE;
    }
    return ERROR_SUCCESS;
}

// Writes or replaces the value called `name` without looking whether one exists, so AddFormW
// checks for duplicates first. The name comes from the parameter, not from `info.pName`, which
// lets SetFormW keep the old one. The record must already be validated.
DWORD StoreForm(const std::u16string& name, const FORM_INFO_1W& info, DWORD order) {
    HKEY key;
    LSTATUS s = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFormsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr);
    if (s != ERROR_SUCCESS) return static_cast<DWORD>(s);
    const StoredForm stored{info.Size.cx,
                            info.Size.cy,
                            info.ImageableArea.left,
                            info.ImageableArea.top,
                            info.ImageableArea.right,
                            info.ImageableArea.bottom,
                            order,
                            info.Flags};
    s = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
    RegCloseKey(key);
    return static_cast<DWORD>(s);
}

}  // namespace

// Callers usually call twice: without a big enough buffer the call fails with
// ERROR_INSUFFICIENT_BUFFER and sets *pcbNeeded, and the second call gets the data. A form added
// in between makes the second call fail too, with a larger size. *pcReturned stays 0 until the
// buffer is filled.
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!CheckLevelAndHandle(hPrinter, Level)) return FALSE;
    if (!pcbNeeded || !pcReturned) return FailBool(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    // The built-in forms are packed straight from their table; only the added ones are read.
    std::vector<Form> added;
    {
        std::lock_guard<std::mutex> lock(FormsMutex());
        if (!ReadAddedForms(added)) return FailBool(ERROR_CANTREAD);
    }
    const BuiltinLayout& builtins = kBuiltinLayout;
    // The compiled-in size covers the built-in part. An added form named "Label" raises it by 40 +
    // 6 * 2 = 52 bytes with 8-byte pointers.
    DWORD needed = builtins.bytes;
    for (const Form& f : added) needed += RecordBytes(f);
    *pcbNeeded = needed;
    if (!pForm || cbBuf < needed) return FailBool(ERROR_INSUFFICIENT_BUFFER);
    const size_t count = kBuiltinFormCount + added.size();
    // Names start behind all records, the added ones included: with two added forms, at 120 times
    // the record size.
    BYTE* text = pForm + count * sizeof(FORM_INFO_1W);
    std::memcpy(text, builtins.names, sizeof(builtins.names));
    for (size_t i = 0; i < kBuiltinFormCount; ++i) {
        const BuiltinForm& b = kBuiltinForms[i];
        FORM_INFO_1W info{};
        info.Flags = FORM_BUILTIN;
        // The offset counts characters, so the cast must come before the addition.
        info.pName = reinterpret_cast<LPWSTR>(text) + builtins.nameOffset[i];
        info.Size = {b.cx, b.cy};
        info.ImageableArea = {0, 0, b.cx, b.cy};
        std::memcpy(pForm + i * sizeof(FORM_INFO_1W), &info, sizeof(info));
    }
    // Steps past the built-in names so that the first added name lies directly behind them,
    // without padding, as `needed` was counted.
    text += sizeof(builtins.names);
    for (size_t i = 0; i < added.size(); ++i) {
        const Form& f = added[i];
        PackRecord(pForm + (kBuiltinFormCount + i) * sizeof(FORM_INFO_1W), text, f.name.c_str(), f.name.size(),
                   f.flags, f.size, f.area);
    }
    *pcReturned = static_cast<DWORD>(count);
    return TRUE;
}

// Finds a built-in or added form by name. *pcbNeeded is written only once the form is found, so
// after ERROR_INVALID_FORM_NAME it still holds the caller's value.
BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!CheckLevelAndHandle(hPrinter, Level)) return FALSE;
    if (!pcbNeeded) return FailBool(ERROR_INVALID_PARAMETER);
    if (!pFormName || pFormName[0] == u'\0') return FailBool(ERROR_INVALID_FORM_NAME);
    std::vector<Form> forms;
    {
        std::lock_guard<std::mutex> lock(FormsMutex());
        if (!ReadAllForms(forms)) return FailBool(ERROR_CANTREAD);
    }
    const Form* f = FindForm(forms, WideOrEmpty(pFormName));
    if (!f) return FailBool(ERROR_INVALID_FORM_NAME);
    *pcbNeeded = RecordBytes(*f);
    if (!pForm || cbBuf < *pcbNeeded) return FailBool(ERROR_INSUFFICIENT_BUFFER);
    PackForms({f}, pForm);
    return TRUE;
}

// The lock is held from the access check to the store, so two threads can't both find a name free
// or take the same order. The access check comes first: a denied caller gets ERROR_ACCESS_DENIED
// even with a malformed record.
BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
    if (!CheckLevelAndHandle(hPrinter, Level)) return FALSE;
    std::lock_guard<std::mutex> lock(FormsMutex());
    if (!CurrentAccess().canAdd) return FailBool(ERROR_ACCESS_DENIED);
    FORM_INFO_1W info{};
    if (pForm) std::memcpy(&info, pForm, sizeof(info));
    const DWORD invalid = ValidateRecord(pForm ? &info : nullptr);
    if (invalid != ERROR_SUCCESS) return FailBool(invalid);
    std::vector<Form> forms;
    if (!ReadAllForms(forms)) return FailBool(ERROR_CANTREAD);
    const std::u16string name = WideOrEmpty(info.pName);
    // The search covers the built-in forms too, so "A4" can't be added again.
    if (FindForm(forms, name)) return FailBool(ERROR_FILE_EXISTS);
    // The new form goes behind the highest order in use: orders 0, 2 and 5 give 6, and the first
    // added form gets 0. Gaps left by deleted forms are not filled, since that would put a new
    // form before older ones.
    DWORD order = 0;
    for (const Form& f : forms) {
        if (f.flags != FORM_BUILTIN) order = std::max(order, f.order + 1);
    }
    const DWORD s = StoreForm(name, info, order);
    if (s != ERROR_SUCCESS) return FailBool(s);
    return TRUE;
}

// Replaces flags, size and area of an added form. The form is looked up before the record is
// checked, so an unknown name or a built-in form is reported whatever the record holds. The record
// needs a non-empty name to pass ValidateRecord, but that name is not stored.
BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
    if (!CheckLevelAndHandle(hPrinter, Level)) return FALSE;
    std::lock_guard<std::mutex> lock(FormsMutex());
    if (!CurrentAccess().canSet) return FailBool(ERROR_ACCESS_DENIED);
    if (!pFormName || pFormName[0] == u'\0') return FailBool(ERROR_INVALID_FORM_NAME);
    FORM_INFO_1W info{};
    if (pForm) std::memcpy(&info, pForm, sizeof(info));
    std::vector<Form> forms;
    if (!ReadAllForms(forms)) return FailBool(ERROR_CANTREAD);
    const Form* f = FindForm(forms, WideOrEmpty(pFormName));
    if (!f) return FailBool(ERROR_INVALID_FORM_NAME);
    if (f->flags == FORM_BUILTIN) return FailBool(ERROR_INVALID_PARAMETER);
    const DWORD invalid = ValidateRecord(pForm ? &info : nullptr);
    if (invalid != ERROR_SUCCESS) return FailBool(invalid);
    // The form keeps its name (as first added) and its place in the list.
    const DWORD s = StoreForm(f->name, info, f->order);
    if (s != ERROR_SUCCESS) return FailBool(s);
    return TRUE;
}

// Removes an added form. Those behind it move up: of the added forms 119, 120 and 121, deleting
// 119 makes the old 120 the new 119, while the stored orders stay as they are.
BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
    if (!CheckLevelAndHandle(hPrinter, 1)) return FALSE;
    std::lock_guard<std::mutex> lock(FormsMutex());
    if (!CurrentAccess().canDelete) return FailBool(ERROR_ACCESS_DENIED);
    if (!pFormName || pFormName[0] == u'\0') return FailBool(ERROR_INVALID_FORM_NAME);
    std::vector<Form> forms;
    if (!ReadAllForms(forms)) return FailBool(ERROR_CANTREAD);
    const Form* f = FindForm(forms, WideOrEmpty(pFormName));
    if (!f) return FailBool(ERROR_INVALID_FORM_NAME);
    if (f->flags == FORM_BUILTIN) return FailBool(ERROR_INVALID_PARAMETER);
    HKEY key;
    LSTATUS s = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFormsKey, 0, KEY_ALL_ACCESS, &key);
    if (s != ERROR_SUCCESS) return FailBool(static_cast<DWORD>(s));
    s = RegDeleteValueW(key, f->name.c_str());
    RegCloseKey(key);
    if (s != ERROR_SUCCESS) return FailBool(static_cast<DWORD>(s));
    return TRUE;
}

namespace KwPlatInternal {

// Number 9 gives entry 8, "A4"; zero, negative numbers and numbers above 118 give an empty string.
// Added forms are not considered, so this needs neither the registry nor the mutex.
std::u16string BuiltinFormName(short paper) {
    const size_t count = sizeof(kBuiltinForms) / sizeof(kBuiltinForms[0]);
    return paper >= 1 && static_cast<size_t>(paper) <= count ? std::u16string(kBuiltinForms[paper - 1].name)
                                                             : std::u16string();
}

// A non-empty name decides alone: if it isn't found, `number` is not tried. Otherwise the number
// counts from 1 through built-in and added forms. On false, `form` is untouched.
bool FindDatabaseForm(DWORD number, const std::u16string& name, DatabaseForm& form) {
    std::vector<Form> forms;
    {
        std::lock_guard<std::mutex> lock(FormsMutex());
        if (!ReadAllForms(forms)) return false;
    }
    const Form* found = nullptr;
    if (!name.empty()) {
        found = FindForm(forms, name);
    } else if (number >= 1 && number <= forms.size()) {
        found = &forms[number - 1];
    }
    if (!found) return false;
    // The list position gives the number, so a lookup by name reports it too: "A4" is at 8 and
    // gets 9.
    form.number = static_cast<DWORD>(found - forms.data()) + 1;
    form.name = found->name;
    form.width = found->size.cx;
    form.length = found->size.cy;
    return true;
}

}  // namespace KwPlatInternal

namespace KwPlat {

// Replaces all three rights for the current machine root only. They live in memory, not in the
// registry, and last until the next call for that root.
void SetFormsAccess(bool canAdd, bool canSet, bool canDelete) {
    std::lock_guard<std::mutex> lock(FormsMutex());
    AccessByRoot()[MachineRoot()] = FormsAccess{canAdd, canSet, canDelete};
}

}  // namespace KwPlat
