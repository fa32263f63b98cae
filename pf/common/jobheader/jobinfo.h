// The job information record: 33 numbered job attributes in one heap block, filled when a
// document starts, read by the job-header items and the document monitor, and carried to the
// rendering plug-in as one serialised blob.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// Member ids (1 to 33; 0 is never used).
enum JobInfoMember : DWORD {
    JI_JOB_ID = 1,             // int: spooler job id
    JI_DOCUMENT_NAME = 2,      // string
    JI_USER_NAME = 3,          // string
    JI_PRINTER_NAME = 4,       // string
    JI_HOST_NAME = 5,          // string
    JI_HOST_ADDRESS = 6,       // string: IP address of the host
    JI_PORT_NAME = 7,          // string
    JI_NUP = 8,                // short: pages per sheet
    JI_TAB_SHIFT = 9,          // short: extended tab margin shift (1 = on)
    JI_DOCMON_JOB_ID = 10,     // string
    JI_DESTINATION = 11,       // string: mailbox, form name or output method / bin
    JI_JOB_OWNER_NAME = 12,    // string
    JI_JOB_OWNER_PASSWORD = 13,  // string, as typed
    JI_JOB_OWNER_STRING = 14,  // string: the job-owner string for the device
    JI_HOST_ADDRESS_JCL = 15,  // string: ready job attribute of the host address
    JI_ACCOUNT = 16,           // byte block: JobInfoAccount
    JI_JOB_TYPE = 17,          // string: "NormalPrint", "SecurePrint", ... "Form"
    JI_SECURE_USER_ID = 18,    // string
    JI_SECURE_PASSCODE = 19,   // string
    JI_RESERVED_20 = 20,       // string, never filled
    JI_EMAIL_ADDRESS = 21,     // string
    JI_FAX_LINES = 22,         // string: fax lines, each ended by "\n"
    JI_FAX_TEXT_LINE1 = 23,    // string
    JI_FAX_TEXT_LINE2 = 24,    // string
    JI_OUTPUT_METHOD = 25,     // string
    JI_PROMPT_FLAGS = 26,      // short: validity bits of the prompt answers 27 to 33
    JI_PROMPT_JOAU = 27,       // string: job owner name
    JI_PROMPT_JOEP = 28,       // string: job owner password
    JI_PROMPT_ACID = 29,       // string: billing account ID
    JI_PROMPT_ACEP = 30,       // string: billing account password
    JI_PROMPT_DAID = 31,       // string: account ID
    JI_PROMPT_LUNA = 32,       // string: login user name
    JI_PROMPT_ACNA = 33,       // string: document name for ACNA
};

constexpr DWORD kJobInfoFirstMember = 1;
constexpr DWORD kJobInfoLastMember = 33;

// Member kinds.
enum JobInfoKind : DWORD {
    JIK_SHORT = 1,
    JIK_INT = 2,
    JIK_BYTES = 3,
    JIK_STRING = 4,
};

constexpr DWORD kJobInfoMagic = 0x4B774A49;  // bytes "IJwK"
constexpr DWORD kJobInfoVersion = 2;
constexpr DWORD kJobInfoBlobHeaderSize = 16;
constexpr DWORD kJobInfoEntryHeaderSize = 12;

// Account record flags.
constexpr DWORD kAccountFlagOwnerTyped = 0x1;        // the job owner name is typed by the user
constexpr DWORD kAccountFlagPrompt = 0x2;            // the account prompt is on
constexpr DWORD kAccountFlagFromComponent = 0x80000000;  // filled by the outside account component

#pragma pack(push, 1)
// Member 16: a flag word and fixed UTF-16 fields (terminator included).
struct JobInfoAccount {
    DWORD flags;
    WCHAR jobOwnerName[33];
    WCHAR accountId[33];
    WCHAR domainId[65];
    WCHAR jobOwnerPassword[179];  // protected form
    WCHAR billingId[33];
    WCHAR billingIdPassword[179];  // protected form
    WCHAR promptJobOwnerName[33];
    WCHAR promptDomainId[65];
    WCHAR promptAccountId[33];
    WCHAR promptJobOwnerPassword[179];  // protected form
    WCHAR promptBillingId[33];
    WCHAR promptBillingIdPassword[179];  // protected form
};
#pragma pack(pop)
static_assert(sizeof(JobInfoAccount) == 2092, "account record size");

// Answers of the outside authentication prompt; never serialised.
struct JobInfoPromptArea {
    WCHAR userId[33];
    WCHAR password[179];  // protected form
    WCHAR accountId[33];
    WCHAR domain[65];
};
static_assert(sizeof(JobInfoPromptArea) == 620, "prompt area size");

class CJobInfo {
public:
    CJobInfo();
    CJobInfo(const CJobInfo&) = delete;
    CJobInfo& operator=(const CJobInfo&) = delete;
    virtual ~CJobInfo();

    void SetDeviceModelMgr(IDeviceModelMgr* manager) { manager_ = manager; }
    IDeviceModelMgr* GetDeviceModelMgr() const { return manager_; }
    void SetUtf8(bool utf8) { utf8_ = utf8; }
    bool IsUtf8() const { return utf8_; }
    // False only when the member block could not be allocated; such a record holds nothing and
    // refuses every store.
    bool IsValid() const { return block_ != nullptr; }

    void ResetDefaults();

    // Configuration side.
    bool FillFromSettings(HANDLE printer);
    bool FillFromSpoolerJob(HANDLE printer, DWORD jobId);
    void FillJobSettings();
    void FillAccountDetails(DWORD accountMode);  // 0 user, 1 administrator
    bool FillJobOwnerFromLibrary();

    // Typed access.
    DWORD GetMemberSize(DWORD id) const;       // bytes of the value; 0 when none
    DWORD GetMemberKind(DWORD id) const;       // 0 for an unknown id
    DWORD GetMemberRoom(DWORD id) const;       // bytes of room; 0 for an unknown id
    // The member's value bytes (GetMemberSize of them), or null when it holds none.
    const BYTE* GetMemberData(DWORD id) const;
    // A short or int member's value; false when it holds none or is of another kind.
    bool GetShort(DWORD id, SHORT& value) const;
    bool GetInt(DWORD id, LONG& value) const;
    std::string GetStringA(DWORD id) const;
    bool GetStringW(DWORD id, WCHAR* buffer, DWORD bufferBytes) const;
    bool SetStringW(DWORD id, const std::u16string& text);
    bool SetStringA(DWORD id, const std::string& text);
    bool SetMemberBytes(DWORD id, const void* bytes, DWORD length);
    bool GetAccountDetails(BYTE* buffer /* 2,092 bytes */) const;
    bool GetPromptAnswerW(DWORD id, WCHAR* buffer, DWORD bufferBytes) const;
    // Length of the blob, or 0 (nothing written) when the buffer is too small.
    DWORD Serialize(BYTE* buffer, DWORD bufferSize) const;

    // Rendering side. The blob is bounded by its length: a header or entry that runs past it,
    // or an entry with an id outside 1 to 33, rejects the whole blob and leaves the record as
    // it was.
    bool Deserialize(const BYTE* blob, size_t length);
    bool SetShort(DWORD id, SHORT value);
    bool SetExtraBuffer(DWORD index /* 0 to 3 */, DWORD size, const BYTE* bytes);
    const BYTE* GetExtraBuffer(DWORD index, DWORD& size) const;
    // Frees the buffer; it then reads as empty.
    void ClearExtraBuffer(DWORD index);
    bool FillFromPrinterAndJob(HANDLE printer, DWORD jobId);
    // On the rendering side a string store does not look at the member's kind.
    void SetRenderingSide(bool rendering) { renderingSide_ = rendering; }

    JobInfoPromptArea& GetPromptArea() { return promptArea_; }
    DWORD GetBlockSize() const { return blockSize_; }

private:
    struct Descriptor {
        DWORD id;
        DWORD kind;
        DWORD size;
        DWORD offset;
        DWORD set;
    };
    Descriptor* GetDescriptor(DWORD id) const;
    BYTE* DataArea() const;
    bool StoreString(DWORD id, const std::string& bytes);
    bool IsStringMember(DWORD id) const;

    IDeviceModelMgr* manager_ = nullptr;
    BYTE* block_ = nullptr;
    DWORD blockSize_ = 0;
    struct Extra {
        DWORD size = 0;
        BYTE* data = nullptr;
    } extra_[4];
    bool utf8_ = false;
    bool renderingSide_ = false;
    JobInfoPromptArea promptArea_{};
};

}  // namespace Kwpf
