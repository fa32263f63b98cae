/*
 * Keeps one print job's attributes in a single heap block: a size word, a table of descriptors,
 * then one fixed room per member at the offset its descriptor gives. Stores end in SetMemberBytes,
 * which checks the length, clears the room and marks the member set; reads go through
 * GetMemberData, which yields null until then. The fill methods gather values from the spooler,
 * the user and host lookups, the device model manager's options and a helper library. Serialize
 * packs only the set members into a blob, and Deserialize stores such a blob into another record.
 * The manager and the UTF-8 switch should be set before filling, because they decide which options
 * are read and how text is encoded.
 */
#include "jobheader/jobinfo.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/localetext.h"
#include "base/scramble.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "jobheader/hostaddress.h"
#include "jobheader/phhandlerproxy.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// One member's fixed layout. The size is the room in bytes, and for a string it includes the
// terminator, so a room of 61 takes at most 60 bytes of text.
struct MemberRow {
    DWORD kind;
    DWORD size;
};

// Rows for ids 1 to 33 (index 0 is the unused id 0).
constexpr MemberRow kMembers[34] = {
    {0, 0},
    {JIK_INT, 4},          // 1 job id
    {JIK_STRING, 1045},    // 2 document name
    {JIK_STRING, 1025},    // 3 user name
    {JIK_STRING, 1025},    // 4 printer name
    {JIK_STRING, 61},      // 5 host name
    {JIK_STRING, 161},     // 6 host address
    {JIK_STRING, 1041},    // 7 port name
    {JIK_SHORT, 2},        // 8 pages per sheet
    {JIK_SHORT, 2},        // 9 tab shift
    {JIK_STRING, 513},     // 10 document-monitor job id
    {JIK_STRING, 321},     // 11 destination
    {JIK_STRING, 257},     // 12 job owner name
    {JIK_STRING, 257},     // 13 job owner password
    {JIK_STRING, 257},     // 14 job-owner string
    {JIK_STRING, 257},     // 15 host-address job attribute
    {JIK_BYTES, 2092},     // 16 account record
    {JIK_STRING, 257},     // 17 job type
    {JIK_STRING, 257},     // 18 secure-print user id
    {JIK_STRING, 257},     // 19 secure-print passcode
    {JIK_STRING, 257},     // 20 unused
    {JIK_STRING, 513},     // 21 e-mail address
    {JIK_STRING, 102848},  // 22 fax lines
    {JIK_STRING, 129},     // 23 fax text line 1
    {JIK_STRING, 129},     // 24 fax text line 2
    {JIK_STRING, 321},     // 25 output method
    {JIK_SHORT, 2},        // 26 prompt validity flags
    {JIK_STRING, 257},     // 27
    {JIK_STRING, 257},     // 28
    {JIK_STRING, 257},     // 29
    {JIK_STRING, 257},     // 30
    {JIK_STRING, 257},     // 31
    {JIK_STRING, 1041},    // 32
    {JIK_STRING, 1041},    // 33
};

constexpr DWORD kDescriptorCount = 34;
// The size word plus 34 descriptors of five DWORDs each: 4 + 34 * 20 = 684 bytes. A field added to
// Descriptor must be counted here too, or the table would run into the data area.
constexpr DWORD kHeaderSize = 4 + kDescriptorCount * 5 * 4;
constexpr DWORD kSpareBytes = 4;

// Adds up the rooms, 116,657 bytes with the present table. ResetDefaults hands out offsets from
// the same rows, so the block and the offsets stay in step when a row changes.
constexpr DWORD TotalDataSize() {
    DWORD total = 0;
    for (const MemberRow& row : kMembers) {
        total += row.size;
    }
    return total;
}

// Folds only a to z, so the result does not depend on the locale: "System" matches "SYSTEM", while
// a text of another length fails at once.
bool EqualsNoCaseAscii(const std::u16string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i];
        char y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != static_cast<char16_t>(y)) {
            return false;
        }
    }
    return true;
}

// Cuts an ANSI text to at most maxBytes without leaving a lead byte without its partner.
void CutAnsiWhole(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return;
    }
    // Walks from the start, because a trail byte can have the same value as a lead byte and cannot
    // be told apart from the end. With a limit of 4 and characters of 1, 2 and 2 bytes, i goes 0,
    // 1, 3; the next step would reach 5, so 3 bytes are kept.
    size_t keep = 0;
    size_t i = 0;
    while (i < maxBytes) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + step > maxBytes) {
            break;
        }
        i += step;
        keep = i;
    }
    text.resize(keep);
}

// Copies a wide text with its terminator into a fixed field, cut to fit without breaking a pair.
void CopyField(WCHAR* field, size_t units, std::u16string text) {
    // One unit is held back for the terminator, so a field of 33 units takes 32 units of text. The
    // memset below then supplies the terminator and wipes what the field held before. units must
    // be at least 1.
    TruncateSurrogateSafe(text, static_cast<unsigned>(units - 1), true);
    std::memset(field, 0, units * sizeof(WCHAR));
    std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
}

// The protected form of a password, widened byte by byte.
std::u16string ProtectedForm(const std::string& narrow) {
    const std::string scrambled = ScrambleToBase64(narrow);
    std::u16string wide;
    for (char c : scrambled) {
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended into
        // a different UTF-16 unit.
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return wide;
}

}  // namespace

CJobInfo::CJobInfo() {
    // With the present table this is 684 + 116,657 + 4 = 117,345 bytes.
    blockSize_ = kHeaderSize + TotalDataSize() + kSpareBytes;
    block_ = new (std::nothrow) BYTE[blockSize_];
    // A failed allocation does not throw. The null block makes GetDescriptor return null for each
    // id, so later reads find nothing and stores are refused.
    if (!block_) {
        blockSize_ = 0;
        return;
    }
    // No member is set yet: the descriptors say so before the first reset looks at them.
    std::memset(block_, 0, kHeaderSize);
    ResetDefaults();
}

CJobInfo::~CJobInfo() {
    delete[] block_;
    for (Extra& extra : extra_) {
        delete[] extra.data;
    }
}

// The one place where ids are checked; the other methods rely on its null result. The id is used
// directly as the index, since slot 0 exists but stays unused: id 2 lies at block_ + 4 + 2 * 20.
CJobInfo::Descriptor* CJobInfo::GetDescriptor(DWORD id) const {
    if (!block_ || id < kJobInfoFirstMember || id > kJobInfoLastMember) {
        return nullptr;
    }
    return reinterpret_cast<Descriptor*>(block_ + 4) + id;
}

// Does no check of its own, so call it only after GetDescriptor has returned a descriptor, which
// proves that the block exists.
BYTE* CJobInfo::DataArea() const { return block_ + kHeaderSize; }

// Brings the member block back to its starting state in three steps: wipe the rooms in use,
// rebuild the descriptors, store the defaults. The extra buffers, the prompt area, the manager and
// the mode switches are left alone.
void CJobInfo::ResetDefaults() {
    if (!block_) {
        return;
    }
    // A member's room is read only while the member is set, and is cleared whenever it is set:
    // only the rooms in use are cleared here (their texts may be passwords), not the whole block,
    // most of which (the fax lines) a job never uses.
    for (DWORD id = kJobInfoFirstMember; id <= kJobInfoLastMember; ++id) {
        const Descriptor* d = GetDescriptor(id);
        if ((d->set & 0xFF) == 1) std::memset(DataArea() + d->offset, 0, d->size);
    }
    // Must come after the loop above, which still needs the old set marks and offsets to find the
    // rooms to wipe.
    std::memset(block_, 0, kHeaderSize);
    PutDwordLE(block_, blockSize_);
    DWORD offset = 0;
    for (DWORD id = kJobInfoFirstMember; id <= kJobInfoLastMember; ++id) {
        Descriptor* d = GetDescriptor(id);
        d->id = id;
        d->kind = kMembers[id].kind;
        d->size = kMembers[id].size;
        // Rooms are packed without padding: member 1 starts at 0, member 2 at 4 and member 3 at 4
        // + 1045 = 1049. Values can therefore be unaligned and are handled as bytes.
        d->offset = offset;
        d->set = 0;
        offset += kMembers[id].size;
    }
    const std::vector<BYTE> zeros(sizeof(JobInfoAccount), 0);
    // The account record counts as set from the start, all zeros, so it is part of a serialised
    // blob even when no account option was read.
    SetMemberBytes(JI_ACCOUNT, zeros.data(), static_cast<DWORD>(zeros.size()));
    // The placeholders go in first, so they remain if the lookups below fail or their results are
    // refused.
    SetStringA(JI_USER_NAME, "UnknownUser");
    SetStringA(JI_HOST_NAME, "UnknownHost");
    std::u16string user;
    if (GetCurrentUserName(user) && !user.empty()) {
        // 256 units need at most 768 bytes in UTF-8, which fits the 1025-byte room, so the store
        // is not refused for length.
        TruncateSurrogateSafe(user, 256, true);
        SetStringW(JI_USER_NAME, user);
    }
    std::u16string host;
    if (GetJobHostName(host)) {
        SetStringW(JI_HOST_NAME, host);
    }
}

DWORD CJobInfo::GetMemberKind(DWORD id) const {
    const Descriptor* d = GetDescriptor(id);
    return d ? d->kind : 0;
}

DWORD CJobInfo::GetMemberRoom(DWORD id) const {
    const Descriptor* d = GetDescriptor(id);
    return d ? d->size : 0;
}

// Strings report the bytes in use with the terminator, other kinds their full room. An unset
// member gives 0 and a string set to empty text gives 1; FillJobSettings relies on this when it
// tests for a size of 1 or less.
DWORD CJobInfo::GetMemberSize(DWORD id) const {
    const Descriptor* d = GetDescriptor(id);
    if (!d || (d->set & 0xFF) != 1) {
        return 0;
    }
    if (d->kind != JIK_STRING) {
        return d->size;
    }
    // Stores keep a terminator inside the room, so the length never runs past it.
    const char* text = reinterpret_cast<const char*>(DataArea() + d->offset);
    return static_cast<DWORD>(strnlen(text, d->size - 1)) + 1;
}

// Null means that the member is not set, which is how Serialize decides what to leave out. The
// pointer leads into the block, so a later store or reset changes the bytes behind it.
const BYTE* CJobInfo::GetMemberData(DWORD id) const {
    const Descriptor* d = GetDescriptor(id);
    if (!d || (d->set & 0xFF) != 1) {
        return nullptr;
    }
    return DataArea() + d->offset;
}

bool CJobInfo::GetShort(DWORD id, SHORT& value) const {
    const BYTE* data = GetMemberData(id);
    if (!data || GetMemberKind(id) != JIK_SHORT) {
        return false;
    }
    // Builds the value low byte first, as SetShort wrote it, so it needs no aligned address: bytes
    // 34 12 (hex) give 0x1234.
    value = static_cast<SHORT>(static_cast<WORD>(data[0] | (data[1] << 8)));
    return true;
}

bool CJobInfo::GetInt(DWORD id, LONG& value) const {
    const BYTE* data = GetMemberData(id);
    if (!data || GetMemberKind(id) != JIK_INT) {
        return false;
    }
    value = static_cast<LONG>(GetDwordLE(data));
    return true;
}

bool CJobInfo::IsStringMember(DWORD id) const { return GetMemberKind(id) == JIK_STRING; }

std::string CJobInfo::GetStringA(DWORD id) const {
    const BYTE* data = GetMemberData(id);
    if (!data || !IsStringMember(id)) {
        return std::string();
    }
    // Drops the terminator that GetMemberSize counts. The bytes come back as stored, so they are
    // UTF-8 or ANSI according to the mode in force when they were set.
    return std::string(reinterpret_cast<const char*>(data), GetMemberSize(id) - 1);
}

// bufferBytes counts bytes, not characters, and must cover the terminator. On failure the buffer
// is left untouched.
bool CJobInfo::GetStringW(DWORD id, WCHAR* buffer, DWORD bufferBytes) const {
    if (!buffer || !GetMemberData(id) || !IsStringMember(id)) {
        return false;
    }
    const std::string text = GetStringA(id);
    std::u16string wide;
    if (utf8_) {
        wide = Utf8ToWString(text);
        if ((wide.size() + 1) * sizeof(WCHAR) > bufferBytes) {
            return false;
        }
    } else {
        // Asks for two bytes per stored byte before converting. A text of two ANSI bytes has size
        // 3 and needs 6 bytes of buffer, even if it turns out to be a single double-byte
        // character.
        if (bufferBytes < 2 * GetMemberSize(id)) {
            return false;
        }
        wide = AnsiToWString(text);
        if ((wide.size() + 1) * sizeof(WCHAR) > bufferBytes) {
            return false;
        }
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return true;
}

// Passes the terminator along by counting one byte more than the text. The member's kind is not
// checked here; callers do that where it matters.
bool CJobInfo::StoreString(DWORD id, const std::string& bytes) {
    return SetMemberBytes(id, bytes.c_str(), static_cast<DWORD>(bytes.size() + 1));
}

bool CJobInfo::SetStringW(DWORD id, const std::u16string& text) {
    if (!IsStringMember(id)) {
        return false;
    }
    // Text ends at its first NUL. When there is none, find returns npos and substr keeps the whole
    // string.
    const std::u16string whole = text.substr(0, text.find(u'\0'));
    const std::string bytes = utf8_ ? WStringToUtf8(whole) : WStringToAnsi(whole);
    // Non-empty text that converts to nothing is taken as a failed conversion, so the member keeps
    // its earlier value instead of becoming empty.
    if (!whole.empty() && bytes.empty()) {
        return false;
    }
    return StoreString(id, bytes);
}

// Takes ANSI text and converts it when the record holds UTF-8. With the kind check skipped on the
// rendering side, the length check in SetMemberBytes still keeps the write inside the room.
bool CJobInfo::SetStringA(DWORD id, const std::string& text) {
    if (!renderingSide_ && !IsStringMember(id)) {
        return false;
    }
    const std::string whole = text.substr(0, text.find('\0'));
    return StoreString(id, utf8_ ? AnsiToUtf8(whole) : whole);
}

// The gate for all stores. A value that does not fit is refused, not cut, and the old value stays,
// so callers that want a shortened text must cut it first. bytes must not point into the member's
// own room, which is cleared before the copy.
bool CJobInfo::SetMemberBytes(DWORD id, const void* bytes, DWORD length) {
    Descriptor* d = GetDescriptor(id);
    if (!d || !bytes || length > d->size) {
        return false;
    }
    BYTE* room = DataArea() + d->offset;
    if (d->kind == JIK_STRING) {
        // A text must end inside its room; one that would not is as good as too long.
        const void* end = length ? std::memchr(bytes, '\0', length) : nullptr;
        // Text without a terminator is accepted only if it leaves a byte free, because the cleared
        // room then ends it. In a room of 61, 60 such bytes pass and 61 are refused.
        if (!end && length == d->size) {
            return false;
        }
    }
    std::memset(room, 0, d->size);
    std::memcpy(room, bytes, length);
    d->set = 1;
    return true;
}

// The buffer must hold a whole JobInfoAccount. If the member is not set, the result is still true
// and the buffer is all zeros.
bool CJobInfo::GetAccountDetails(BYTE* buffer) const {
    if (!buffer) {
        return false;
    }
    const DWORD size = GetMemberSize(JI_ACCOUNT);
    if (size > sizeof(JobInfoAccount)) {
        return false;
    }
    std::memset(buffer, 0, sizeof(JobInfoAccount));
    if (size) {
        std::memcpy(buffer, GetMemberData(JI_ACCOUNT), size);
    }
    return true;
}

bool CJobInfo::GetPromptAnswerW(DWORD id, WCHAR* buffer, DWORD bufferBytes) const {
    if (id < JI_PROMPT_JOAU || id > JI_PROMPT_ACNA) {
        return false;
    }
    SHORT flags = 0;
    if (!GetShort(JI_PROMPT_FLAGS, flags) || flags == 0) {
        return false;
    }
    // Each prompt answer owns one bit, counted from id 27: id 29 has bit 1 << 2 = 0x4, and id 33
    // has 0x40.
    const DWORD bit = 1u << (id - JI_PROMPT_JOAU);
    if ((static_cast<WORD>(flags) & bit) == 0) {
        return false;
    }
    // Answers 27 to 31 are withheld when the account record carries the component flag. Ids 32 and
    // 33 depend on their validity bit alone.
    if (id <= JI_PROMPT_DAID) {
        JobInfoAccount account{};
        GetAccountDetails(reinterpret_cast<BYTE*>(&account));
        if (account.flags & kAccountFlagFromComponent) {
            return false;
        }
    }
    GetStringW(id, buffer, bufferBytes);
    return true;
}

// Works in two passes, one to measure and one to write, so nothing is written unless it all fits.
// Each set member takes a 12-byte entry header plus its current size, so a short adds 14 bytes.
// The largest result is 16 + 33 * 12 + 116,657 = 117,069 bytes, so a buffer of GetBlockSize()
// bytes is enough.
DWORD CJobInfo::Serialize(BYTE* buffer, DWORD bufferSize) const {
    if (!block_) {
        return 0;
    }
    DWORD length = kJobInfoBlobHeaderSize;
    for (DWORD id = kJobInfoFirstMember; id <= kJobInfoLastMember; ++id) {
        if (GetMemberData(id)) {
            length += kJobInfoEntryHeaderSize + GetMemberSize(id);
        }
    }
    // A null buffer also returns 0, so the method cannot be used to ask for the length needed.
    if (!buffer || bufferSize < length) {
        return 0;
    }
    DWORD count = 0;
    BYTE* at = buffer + kJobInfoBlobHeaderSize;
    for (DWORD id = kJobInfoFirstMember; id <= kJobInfoLastMember; ++id) {
        const BYTE* data = GetMemberData(id);
        if (!data) {
            continue;
        }
        const DWORD size = GetMemberSize(id);
        PutDwordLE(at, id);
        PutDwordLE(at + 4, GetDescriptor(id)->kind);
        PutDwordLE(at + 8, size);
        std::memcpy(at + kJobInfoEntryHeaderSize, data, size);
        at += kJobInfoEntryHeaderSize + size;
        ++count;
    }
    PutDwordLE(buffer, kJobInfoMagic);
    PutDwordLE(buffer + 4, kJobInfoVersion);
    PutDwordLE(buffer + 8, count);
    // The data length leaves out the 16-byte header, which Deserialize adds back to find the end.
    PutDwordLE(buffer + 12, length - kJobInfoBlobHeaderSize);
    return length;
}

// Stores the blob's entries over the present values without a reset, so a member missing from the
// blob keeps what it had. The kind in an entry is not read; the record's own table decides it.
bool CJobInfo::Deserialize(const BYTE* blob, size_t length) {
    if (!block_ || !blob || length < kJobInfoBlobHeaderSize) {
        return false;
    }
    if (GetDwordLE(blob) != kJobInfoMagic || GetDwordLE(blob + 4) != kJobInfoVersion) {
        return false;
    }
    const DWORD count = GetDwordLE(blob + 8);
    const size_t dataLength = GetDwordLE(blob + 12);
    // The length was checked above to be at least the header size, so this subtraction cannot
    // wrap. Bytes beyond dataLength are ignored.
    if (dataLength > length - kJobInfoBlobHeaderSize) {
        return false;
    }
    const size_t end = kJobInfoBlobHeaderSize + dataLength;
    // Check every entry against the blob's end before anything is stored.
    size_t at = kJobInfoBlobHeaderSize;
    for (DWORD i = 0; i < count; ++i) {
        // at never passes end, so comparing the bytes that remain avoids a sum that could
        // overflow. A huge count ends here too, since each entry uses up at least 12 bytes.
        if (end - at < kJobInfoEntryHeaderSize) {
            return false;
        }
        const size_t size = GetDwordLE(blob + at + 8);
        at += kJobInfoEntryHeaderSize;
        if (end - at < size) {
            return false;
        }
        at += size;
    }
    // The second walk repeats the same steps without checks, which is sound only because the first
    // walk covered all the entries.
    at = kJobInfoBlobHeaderSize;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD id = GetDwordLE(blob + at);
        const DWORD size = GetDwordLE(blob + at + 8);
        // An entry too large for its member, or for a member this record does not have, is skipped.
        SetMemberBytes(id, blob + at + kJobInfoEntryHeaderSize, size);
        at += kJobInfoEntryHeaderSize + size;
    }
    return true;
}

bool CJobInfo::SetShort(DWORD id, SHORT value) {
    if (GetMemberKind(id) != JIK_SHORT) {
        return false;
    }
    // Low byte first, the order GetShort expects: -2 is 0xFFFE and is stored as FE FF.
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(static_cast<WORD>(value) >> 8)};
    return SetMemberBytes(id, bytes, 2);
}

bool CJobInfo::SetExtraBuffer(DWORD index, DWORD size, const BYTE* bytes) {
    if (index >= 4) {
        return false;
    }
    // A size of 0 succeeds and leaves the present buffer as it is; ClearExtraBuffer is the way to
    // empty a slot.
    if (size == 0) {
        return true;
    }
    if (!bytes) {
        return false;
    }
    Extra& extra = extra_[index];
    if (extra.size != size) {
        // The new memory is obtained before the old is freed, so a failed allocation leaves the
        // slot intact. A change of size frees the old buffer, so pointers from GetExtraBuffer
        // become invalid, and bytes must not point into it.
        BYTE* data = new (std::nothrow) BYTE[size];
        if (!data) {
            return false;
        }
        delete[] extra.data;
        extra.data = data;
        extra.size = size;
    }
    std::memcpy(extra.data, bytes, size);
    return true;
}

void CJobInfo::ClearExtraBuffer(DWORD index) {
    if (index >= 4) {
        return;
    }
    delete[] extra_[index].data;
    extra_[index].data = nullptr;
    extra_[index].size = 0;
}

const BYTE* CJobInfo::GetExtraBuffer(DWORD index, DWORD& size) const {
    if (index >= 4) {
        size = 0;
        return nullptr;
    }
    size = extra_[index].size;
    return extra_[index].data;
}

// Overwrites only the members for which the spooler record has a string; a null field leaves the
// earlier value. The strings belong to the record buffer, so they are used while it is alive.
bool CJobInfo::FillFromSpoolerJob(HANDLE printer, DWORD jobId) {
    CJobInfoBuffer record(printer, jobId, 2);
    if (!record.Fetch() || !record.GetBuffer()) {
        return false;
    }
    const auto* job = reinterpret_cast<const JOB_INFO_2W*>(record.GetBuffer());
    if (job->pDocument) {
        std::u16string document(job->pDocument);
        // The name is cleaned before it is cut, so an application name that is removed takes
        // nothing from the space for the document name.
        if (manager_) {
            RemoveAppNameFromDocName(manager_, document);
        }
        if (utf8_) {
            TruncateSurrogateSafe(document, 261, true);
            SetStringW(JI_DOCUMENT_NAME, document);
        } else {
            // The limit counts bytes here, so the cut comes after the conversion: 260 bytes plus
            // the terminator. A double-byte character that would cross byte 260 is dropped whole.
            std::string ansi = WStringToAnsi(document);
            if (ansi.size() + 1 > 261) {
                CutAnsiWhole(ansi, 260);
            }
            StoreString(JI_DOCUMENT_NAME, ansi);
        }
    }
    if (job->pUserName) {
        SetStringW(JI_USER_NAME, job->pUserName);
    }
    if (job->pMachineName) {
        std::u16string machine(job->pMachineName);
        // Strips the leading backslashes of a machine name, so "\\PC1" becomes "PC1". A name
        // shorter than two characters simply does not match.
        if (machine.compare(0, 2, u"\\\\") == 0) {
            machine.erase(0, 2);
        }
        SetStringW(JI_HOST_NAME, machine);
    }
    return true;
}

// Uses the job id already in the record, so that must be stored first; otherwise 0 is used. Each
// source is optional, and the result is true even when some of them give nothing.
bool CJobInfo::FillFromSettings(HANDLE printer) {
    LONG jobId = 0;
    GetInt(JI_JOB_ID, jobId);

    CPrinterInfoBuffer printerRecord(printer, 5);
    if (printerRecord.Fetch() && printerRecord.GetBuffer()) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(printerRecord.GetBuffer());
        if (info->pPortName) {
            SetStringW(JI_PORT_NAME, info->pPortName);
        }
        if (info->pPrinterName) {
            SetStringW(JI_PRINTER_NAME, info->pPrinterName);
        }
    }
    // Runs before the user and host steps below, whose stores replace the names taken from the
    // spooler; the document name is what this call mainly adds.
    FillFromSpoolerJob(printer, static_cast<DWORD>(jobId));
    SetMemberBytes(JI_JOB_ID, &jobId, sizeof(jobId));

    std::u16string user;
    // Under the SYSTEM account the current name says nothing about the person printing, so the
    // Winlogon default user is tried instead, as it is when the lookup fails.
    if (!GetCurrentUserName(user) || EqualsNoCaseAscii(user, "SYSTEM")) {
        if (!GetWinlogonDefaultUserName(user)) {
            user.clear();
        }
    }
    if (user.empty() || IsBlankText(user)) {
        user = u"UnknownUser";
    }
    SetStringW(JI_USER_NAME, user);

    std::u16string host;
    if (!GetJobHostName(host) || IsBlankText(host)) {
        host = u"UnknownHost";
    }
    SetStringW(JI_HOST_NAME, host);

    if (manager_) {
        std::string velmora;
        if (SUCCEEDED(manager_->GetOptionString("Velmora", velmora)) && velmora == "On") {
            char address[kHostAddressTextSize + 1] = {};
            WORD error = 0;
            // IPv6 is tried only if no IPv4 address was obtained.
            if (GetHostIPv4Address(address, error) || GetHostIPv6Address(address, error)) {
                std::string text(address);
                // 40 characters are enough for a full IPv6 text: eight groups of four digits and
                // seven colons make 39.
                if (text.size() > 40) {
                    text.resize(40);
                }
                StoreString(JI_HOST_ADDRESS, text);
            }
        }
        static const struct {
            const char* option;
            SHORT count;
        } kNup[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"8Up", 8}, {"9Up", 9}, {"16Up", 16}, {"32Up", 32}};
        // One page per sheet stands when the option is missing or has a value outside the table;
        // "4Up" stores 4.
        SHORT count = 1;
        std::string nup;
        if (SUCCEEDED(manager_->GetOptionString("MultipleUp", nup))) {
            for (const auto& entry : kNup) {
                if (nup == entry.option) {
                    count = entry.count;
                }
            }
        }
        SetShort(JI_NUP, count);
    } else {
        SetShort(JI_NUP, 1);
    }

    FillJobSettings();
    FillJobOwnerFromLibrary();
    return true;
}

void CJobInfo::FillJobSettings() {
    if (!manager_) {
        return;
    }
    std::string mode;
    // Only the exact value "User" selects the user options; a failed lookup or another value
    // selects the administrator ones.
    const bool user = SUCCEEDED(manager_->GetOptionString("AccountMode", mode)) && mode == "User";
    FillAccountDetails(user ? 0 : 1);

    std::u16string text;
    if (SUCCEEDED(manager_->GetOptionW(user ? "JobOwnerName_User" : "JobOwnerName_Admin", text))) {
        SetStringW(JI_JOB_OWNER_NAME, text);
    }
    text.clear();
    if (SUCCEEDED(manager_->GetOptionW(user ? "JobOwnerNamePassword_User" : "JobOwnerNamePassword_Admin", text))) {
        SetStringW(JI_JOB_OWNER_PASSWORD, text);
    }
    // A size of 0 is unset and 1 is empty text, so a job type stored earlier is kept and only a
    // missing one is filled.
    if (GetMemberSize(JI_JOB_TYPE) <= 1) {
        std::string type;
        if (FAILED(manager_->GetOptionString("JobType", type))) {
            type = "NormalPrint";
        }
        SetStringA(JI_JOB_TYPE, type);
    }
    text.clear();
    if (SUCCEEDED(manager_->GetOptionW("SecurePrintUserID", text))) {
        SetStringW(JI_SECURE_USER_ID, text);
    }
    text.clear();
    if (SUCCEEDED(manager_->GetOptionW("SecurePrintPasscode", text))) {
        SetStringW(JI_SECURE_PASSCODE, text);
    }
    std::string notify;
    // The address is read only while notification is on; otherwise the member is not touched.
    if (SUCCEEDED(manager_->GetOptionString("MailNotify", notify)) && notify == "On") {
        text.clear();
        if (SUCCEEDED(manager_->GetOptionW("EMailAddress", text))) {
            SetStringW(JI_EMAIL_ADDRESS, text);
        }
    }
}

// Edits a copy of the present record and stores it back in one piece. Fields whose option cannot
// be read keep their values, and flags are only added, so kAccountFlagFromComponent survives.
void CJobInfo::FillAccountDetails(DWORD accountMode) {
    if (!manager_) {
        return;
    }
    JobInfoAccount account{};
    GetAccountDetails(reinterpret_cast<BYTE*>(&account));
    const std::string suffix = accountMode == 0 ? "_User" : "_Admin";

    auto wide = [&](const std::string& feature, WCHAR* field, size_t units) {
        std::u16string value;
        if (SUCCEEDED(manager_->GetOptionW(feature, value))) {
            CopyField(field, units, value);
        }
    };
    // Works like wide, but the value passes through ProtectedForm before it is cut to the field,
    // so the field's size has to suit the longer Base64 text.
    auto secret = [&](const std::string& feature, WCHAR* field, size_t units) {
        std::string value;
        if (SUCCEEDED(manager_->GetOptionString(feature, value))) {
            CopyField(field, units, ProtectedForm(value));
        }
    };
    wide("JobOwnerName" + suffix, account.jobOwnerName, 33);
    wide("AccountID" + suffix, account.accountId, 33);
    wide("DomainID" + suffix, account.domainId, 65);
    secret("JobOwnerNamePassword" + suffix, account.jobOwnerPassword, 179);
    wide("BillingID" + suffix, account.billingId, 33);
    secret("BillingIDPassword" + suffix, account.billingIdPassword, 179);

    std::string value;
    if (SUCCEEDED(manager_->GetOptionString("AccountPopup" + suffix, value)) && value == "On") {
        account.flags |= kAccountFlagPrompt;
    }
    value.clear();
    if (SUCCEEDED(manager_->GetOptionString("SpecifyJobOwnerName" + suffix, value)) && value == "EnterName") {
        account.flags |= kAccountFlagOwnerTyped;
    }
    value.clear();
    // Decides which group of prompt fields is refreshed; the other group keeps what the record
    // already held.
    if (SUCCEEDED(manager_->GetOptionString("AccountSpecify", value))) {
        if (value == "JobOwner") {
            wide("AccountID_Popup", account.promptAccountId, 33);
            secret("JobOwnerNamePassword_Popup", account.promptJobOwnerPassword, 179);
            wide("JobOwnerName_Popup", account.promptJobOwnerName, 33);
            wide("DomainID_Popup", account.promptDomainId, 65);
        } else if (value == "BillingID") {
            wide("BillingID_Popup", account.promptBillingId, 33);
            secret("BillingIDPassword_Popup", account.promptBillingIdPassword, 179);
        }
    }
    SetMemberBytes(JI_ACCOUNT, &account, sizeof(account));
}

bool CJobInfo::FillJobOwnerFromLibrary() {
    CPHHandlerProxy proxy(manager_);
    std::vector<char> owner(GetMemberRoom(JI_JOB_OWNER_STRING), '\0');
    if (!owner.empty() && proxy.GetJobOwnerString(owner.data(), static_cast<DWORD>(owner.size()))) {
        StoreString(JI_JOB_OWNER_STRING, owner.data());
    }
    if (proxy.Load() && proxy.GetHostAddressEntry()) {
        const DWORD room = GetMemberRoom(JI_HOST_ADDRESS_JCL);
        std::vector<char> buffer(room, '\0');
        // The size goes in as the buffer's room, through a WORD, so that member's room must stay
        // within 65,535 bytes.
        WORD size = static_cast<WORD>(room);
        DWORD zero = 0;
        if (proxy.GetHostAddressEntry()(buffer.data(), &size, &zero) != 0) {
            // Ends the text at the last byte of the buffer, whatever the call wrote, so reading it
            // as a C string stays inside. The text stored can thus be at most 256 bytes long.
            buffer[room - 1] = '\0';
            StoreString(JI_HOST_ADDRESS_JCL, buffer.data());
        }
    }
    // Comes last because the entry point is called through the loaded proxy; by now the results
    // have been copied into the record.
    proxy.Unload();
    return true;
}

// Takes the job id from the caller, unlike FillFromSettings, and keeps the spooler's user and
// machine names. The job is read even if the printer query fails, and the id is stored either way;
// the result is true only when both reads worked.
bool CJobInfo::FillFromPrinterAndJob(HANDLE printer, DWORD jobId) {
    bool printerRead = false;
    CPrinterInfoBuffer printerRecord(printer, 5);
    if (printerRecord.Fetch() && printerRecord.GetBuffer()) {
        printerRead = true;
        const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(printerRecord.GetBuffer());
        if (info->pPortName) {
            SetStringW(JI_PORT_NAME, info->pPortName);
        }
        if (info->pPrinterName) {
            SetStringW(JI_PRINTER_NAME, info->pPrinterName);
        }
    }
    const bool jobRead = FillFromSpoolerJob(printer, jobId);
    const LONG id = static_cast<LONG>(jobId);
    SetMemberBytes(JI_JOB_ID, &id, sizeof(id));
    return printerRead && jobRead;
}

}  // namespace Kwpf
