// The direct-fax library of the device: named by the description ("*DFaxDLL:"), loaded from the
// driver's own folder for the life of the proxy. It shows the fax destination dialog and phone
// book and hands back the destination text and a record of the recipients, which the driver
// copies into one block of its own.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kwpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

// The buffer the dialog writes the destination text into; on entry it holds the phone book's key.
constexpr DWORD kFaxDialogBufferSize = 25712;
// The most bytes a text or the list of numbers of the recipient record may take, its ending
// zeros included: no more than the library's dialog exchanges with the driver.
constexpr DWORD kMaxFaxTextBytes = kFaxDialogBufferSize;

// The recipient record as the library fills it (72 bytes): four header fields, the list of
// numbers (texts each ended by a zero, the list by an empty text) and seven texts.
struct FaxRecipientInfo {
    uint32_t kind;
    uint8_t flag1;
    uint8_t flag2;
    uint8_t flag3;
    uint8_t unused;
    const char16_t* numbers;
    const char16_t* texts[7];
};
static_assert(sizeof(FaxRecipientInfo) == 72, "fax recipient record");

// A copied record: the header, then every text it points to.
struct FaxRecipientBlock {
    BYTE* block = nullptr;
    DWORD size = 0;
};

// The library's entries. The recipient record travels as a plain address: the library knows it by
// its layout only.
using PFN_SetHelpFax = int32_t (*)(const char16_t* helpPath);
using PFN_uiPhonebook = void (*)(HWND parent, const char16_t* keyPath);
using PFN_StartDocFax = int32_t (*)(int32_t reserved, HWND parent, BYTE* buffer, uint32_t flags);
using PFN_StartDocFaxEx = int32_t (*)(int32_t reserved, HWND parent, BYTE* buffer, uint32_t flags, HANDLE printer,
                                      void* record);
using PFN_FreeAllocatedMemory_Fax = void (*)(void* record);

struct DFaxLibrary {
    HMODULE module = nullptr;
    uint32_t loaded = 0;
    PFN_SetHelpFax setHelpFax = nullptr;
    PFN_uiPhonebook uiPhonebook = nullptr;
    PFN_StartDocFax startDocFax = nullptr;
    PFN_StartDocFaxEx startDocFaxEx = nullptr;
    PFN_FreeAllocatedMemory_Fax freeAllocatedMemory = nullptr;
};

class CDFaxHandlerProxy {
public:
    CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* dataMgr);
    CDFaxHandlerProxy(const CDFaxHandlerProxy&) = delete;
    CDFaxHandlerProxy& operator=(const CDFaxHandlerProxy&) = delete;
    virtual ~CDFaxHandlerProxy();

    // 1 loaded, 0 not (the record's loaded flag says the same).
    static int LoadDll(DFaxLibrary* library, IDeviceModelMgr* manager);
    int32_t SetHelpFax();
    // The per-user key under which the phone book's folder was registered, or empty.
    std::u16string GetPhonebookFolder();
    int32_t StartDocFax(HWND parent, std::string& text, bool* cancelled);
    int32_t StartDocFaxEx(HWND parent, std::string& text, FaxRecipientBlock* holder, bool* cancelled);
    uint32_t GetStartDocFaxFlags();
    uint32_t GetStartDocFaxExFlags();

    const DFaxLibrary* GetLibrary() const { return library_; }

private:
    CSystemUIInfo* uiInfo_;
    IDataMgr* dataMgr_;
    DFaxLibrary* library_;
};

// The bytes a text or list the library handed over may be read for: from its address to the end
// of the block of the process heap that holds it (at its start or inside it), at most
// kMaxFaxTextBytes; kMaxFaxTextBytes when no block of that heap holds it.
size_t FaxBlockBytes(const void* address);
// A text or list of the record that does not end within its block (FaxBlockBytes) is left out
// of the copy (its field null), as if the library had given none.
bool CopyFaxRecipientInfo(const FaxRecipientInfo* record, BYTE* block, DWORD size);
DWORD GetFaxRecipientInfoSize(const FaxRecipientInfo* record);
// Bytes of a list of texts: each text with its zero, then the final zero; 0 for a null list or
// one that does not end within `maxBytes` (at most kMaxFaxTextBytes), or without it within its
// block (FaxBlockBytes).
DWORD GetMultiSzSizeW(const char16_t* list, size_t maxBytes);
DWORD GetMultiSzSizeW(const char16_t* list);
bool SplitFaxRecipientList(const FaxRecipientBlock* holder, std::vector<std::u16string>& numbers);
// Moves a holder's block into a byte vector, its texts' addresses pointing into the vector's
// storage (valid while that vector is neither copied nor resized), and empties the holder.
void MoveFaxRecipientBlock(FaxRecipientBlock* holder, std::vector<BYTE>& into);
// Frees a holder's block and empties it.
void FreeFaxRecipientBlock(FaxRecipientBlock* holder);

}  // namespace Kwpf
