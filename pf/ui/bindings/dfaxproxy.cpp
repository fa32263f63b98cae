/*
 * Drives the fax library of a device: the constructor loads it, and each dialog call first hands
 * over the help file, then registers the phone book folder and passes its registry key in a buffer
 * that comes back holding the destination text. The extended dialog also fills a record of
 * addresses, which is measured and then copied into one block before the library releases its own
 * memory. That block holds absolute addresses into itself, so the functions that split or move it
 * check or rebase them first. A missing library or entry makes a call return 0.
 */
#include "bindings/dfaxproxy.h"

#include <win/shell.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/strutil.h"
#include "description/description.h"
#include "model/datamgr.h"
#include "model/defaultfolder.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "settings/userregistry.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Strings of the description: the per-user key of the phone book.
constexpr UINT kPhonebookKeyString = 20835;

template <class Fn>
Fn Resolve(HMODULE module, const char* name) {
    // A missing export gives null here, so an entry must be tested before it is called.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library hands its texts over as bare addresses: a text or list is read only as far as its
// block goes, and one not ended within that is not read at all (0 bytes).
DWORD TextBytes(const char16_t* text, size_t maxBytes) {
    // The division rounds down, so an odd last byte is never read: 7 bytes give 3 units.
    const size_t units = std::min<size_t>(maxBytes, kMaxFaxTextBytes) / sizeof(char16_t);
    for (size_t i = 0; i < units; ++i) {
        // The ending zero is counted: "ab" takes 6 bytes and an empty text 2, which leaves 0 free
        // to mean "not ended".
        if (text[i] == 0) return static_cast<DWORD>((i + 1) * sizeof(char16_t));
    }
    return 0;
}

// The texts of the record in field order (the list first).
void Fields(const FaxRecipientInfo* record, const char16_t* fields[8]) {
    // Sizing and copying both take their order from here, and index 0 must stay the list because
    // FieldBytes measures that one differently.
    fields[0] = record->numbers;
    for (int i = 0; i < 7; ++i) fields[i + 1] = record->texts[i];
}

// A zeroed dialog buffer that starts with the key path as UTF-16 text.
std::vector<BYTE> DialogBuffer(const std::u16string& keyPath) {
    std::vector<BYTE> buffer(kFaxDialogBufferSize, 0);
    // At most 25710 of the 25712 bytes are filled, so a key that is cut short still ends with a
    // zero unit.
    const size_t bytes = std::min<size_t>(keyPath.size() * sizeof(char16_t), kFaxDialogBufferSize - sizeof(char16_t));
    std::memcpy(buffer.data(), keyPath.data(), bytes);
    return buffer;
}

// The destination text the library wrote, read only within the buffer.
std::string DestinationText(const std::vector<BYTE>& buffer) {
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    // The library answers in single bytes over the UTF-16 key. A buffer filled to its last byte
    // without a zero gives a text of 25712 bytes.
    return std::string(text, strnlen(text, buffer.size()));
}

// A null manager, a failed query and a different value all count as false; the comparison is
// case-sensitive.
bool Reads(IDeviceModelMgr* manager, const char* feature, const char* option) {
    std::string value;
    return manager && SUCCEEDED(manager->GetOptionString(feature, value)) && value == option;
}

}  // namespace

// Neither a failed allocation nor a failed load is reported from here. The object stays usable,
// and its dialog methods return 0 because the library record or its entries are null.
CDFaxHandlerProxy::CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* dataMgr)
    : uiInfo_(uiInfo), dataMgr_(dataMgr), library_(new (std::nothrow) DFaxLibrary()) {
    if (library_) LoadDll(library_, dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr);
}

CDFaxHandlerProxy::~CDFaxHandlerProxy() {
    if (library_ && library_->loaded && library_->module) FreeLibrary(library_->module);
    delete library_;
}

// Works in steps that each end in 0 on failure: name from the description, folder, module,
// entries. The loaded flag is set last, and the destructor frees the module only when it is set.
int CDFaxHandlerProxy::LoadDll(DFaxLibrary* library, IDeviceModelMgr* manager) {
    if (!library) return 0;
    library->loaded = 0;
    std::string name;
    CDeviceDescription_PlugIn* description = manager ? manager->GetDeviceDescription() : nullptr;
    // A description can only be had from a non-null manager, so testing it first also guards the
    // manager call behind it.
    if (!description || FAILED(manager->GetGlobalAttributeString("*DFaxDLL:", name)) || name.empty()) return 0;
    // The library lies beside the driver: a name with a folder in it is not followed.
    if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return 0;
    std::u16string folder = description->GetBaseFolder();
    if (folder.empty()) return 0;
    if (folder.back() != u'\\') folder += u'\\';
    const std::u16string path = folder + Utf8ToWString(name);
    // Given a full path, this flag makes the loader look for the library's own dependencies in the
    // library's folder instead of the application's.
    library->module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library->module) return 0;
    // A missing entry does not fail the load; it stays null and only the call that needs it
    // returns 0.
    library->setHelpFax = Resolve<PFN_SetHelpFax>(library->module, "SetHelpFax");
    library->uiPhonebook = Resolve<PFN_uiPhonebook>(library->module, "uiPhonebook");
    library->startDocFax = Resolve<PFN_StartDocFax>(library->module, "StartDocFax");
    library->startDocFaxEx = Resolve<PFN_StartDocFaxEx>(library->module, "StartDocFaxEx");
    library->freeAllocatedMemory = Resolve<PFN_FreeAllocatedMemory_Fax>(library->module, "FreeAllocatedMemory_Fax");
    library->loaded = 1;
    return 1;
}

// Both dialogs stop when this returns 0, so without a help file path, or without this entry, no
// dialog is shown.
int32_t CDFaxHandlerProxy::SetHelpFax() {
    if (!library_) return 0;
    std::u16string path;
    if (!uiInfo_ || !uiInfo_->GetHelpFilePath(path)) path.clear();
    if (path.empty() || !library_->setHelpFax) return 0;
    return library_->setHelpFax(path.c_str());
}

// Returns the registry key, not the folder. The key comes back only after the folder exists and
// has been written under it, so a non-empty result means the library can look the folder up there.
std::u16string CDFaxHandlerProxy::GetPhonebookFolder() {
    IDeviceModelMgr* manager = dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr;
    std::u16string folder =
        CDefaultFolder(manager ? manager->GetDeviceDescription() : nullptr, kFolderStringPhoneBook).GetFolderPath();
    if (!folder.empty()) {
        // Missing parent folders are created as well, and a folder that already exists counts as
        // success.
        const int created = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS) folder.clear();
    }
    std::u16string key;
    if (folder.empty() || !dataMgr_ || !dataMgr_->LoadString(kPhonebookKeyString, key) || key.empty()) {
        return std::u16string();
    }
    return CCurrentUserRegAccess(key).WriteString(std::u16string(), folder) ? key : std::u16string();
}

// A result of 1 fills the text, and 0 from the library sets the cancelled flag. The early returns
// also give 0 but leave the flag alone, so the caller can tell a cancelled dialog from one that
// was never shown, provided it set the flag to false beforehand.
int32_t CDFaxHandlerProxy::StartDocFax(HWND parent, std::string& text, bool* cancelled) {
    if (!library_ || SetHelpFax() == 0) return 0;
    // An empty key does not stop this dialog, which then gets an all-zero buffer; StartDocFaxEx
    // gives up in that case.
    std::vector<BYTE> buffer = DialogBuffer(GetPhonebookFolder());
    if (!library_->startDocFax) return 0;
    const int32_t result = library_->startDocFax(0, parent, buffer.data(), GetStartDocFaxFlags());
    if (result == 0 && cancelled) *cancelled = true;
    if (result == 1) text = DestinationText(buffer);
    return result;
}

int32_t CDFaxHandlerProxy::StartDocFaxEx(HWND parent, std::string& text, FaxRecipientBlock* holder, bool* cancelled) {
    if (!library_ || SetHelpFax() == 0) return 0;
    // Zeroed so that fields the library leaves unset read as absent when the record is measured.
    FaxRecipientInfo record{};
    const std::u16string key = GetPhonebookFolder();
    if (key.empty()) return 0;
    std::vector<BYTE> buffer = DialogBuffer(key);
    if (!library_->startDocFaxEx) return 0;
    const int32_t result = library_->startDocFaxEx(0, parent, buffer.data(), GetStartDocFaxExFlags(),
                                                   uiInfo_ ? uiInfo_->GetPrinter() : nullptr, &record);
    if (result == 0 && cancelled) *cancelled = true;
    if (result == 1) {
        if (holder) {
            // An earlier block is released only once a new result is in; after a cancelled dialog
            // the holder keeps what it had.
            FreeFaxRecipientBlock(holder);
            const DWORD size = GetFaxRecipientInfoSize(&record);
            if (size != 0) {
                // When the allocation or the copy fails the holder stays empty, yet the call still
                // returns 1 with the destination text, so callers must check the block themselves.
                BYTE* block = new (std::nothrow) BYTE[size]();
                // The size goes with the block: without it the block could not be freed or read
                // safely later.
                if (block && CopyFaxRecipientInfo(&record, block, size)) {
                    holder->block = block;
                    holder->size = size;
                } else {
                    delete[] block;
                }
            }
        }
        // Must follow the copy, since the record's texts belong to the library until here. The
        // destination text lies in the driver's own buffer and can be read afterwards.
        if (library_->freeAllocatedMemory) library_->freeAllocatedMemory(&record);
        text = DestinationText(buffer);
    }
    return result;
}

// Builds the flags from the current option values. With PDLKind at PS, the other options not
// matching and no PJL UTF-8, the result is 0x20 | 0x10 | 0x100000 = 0x100030.
uint32_t CDFaxHandlerProxy::GetStartDocFaxFlags() {
    IDeviceModelMgr* manager = dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr;
    uint32_t flags = IsPjlUtf8Enabled(manager) ? 0x200020u : 0x20u;
    if (Reads(manager, "PDLKind", "PS")) flags |= 0x10;
    if (Reads(manager, "PhonebookExpansion", "True")) flags |= 0x2;
    if (Reads(manager, "ReentryFaxAddress", "On")) flags |= 0x10000;
    if (Reads(manager, "RestrictMultiaddressSend", "On")) flags |= 0x20000;
    if (Reads(manager, "AddressSpecifyingMethod", "Speeddial")) flags |= 0x40000;
    if (Reads(manager, "AddressSpecifyingMethod", "Addressbook")) flags |= 0x80000;
    return flags | 0x100000;
}

uint32_t CDFaxHandlerProxy::GetStartDocFaxExFlags() {
    uint32_t flags = GetStartDocFaxFlags() | 0x4;
    IDeviceModelMgr* manager = dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr;
    std::vector<std::string> defaults;
    if (manager && SUCCEEDED(manager->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults)) &&
        !defaults.empty() && defaults.front() == "Letter") {
        // Bit 0x4 is already set, so this adds 0x8: 0x100024 becomes 0x10002C. Only the first
        // default in the list counts.
        flags |= 0xC;
    }
    return flags;
}

size_t FaxBlockBytes(const void* address) {
    HANDLE heap = GetProcessHeap();
    if (!address || !heap) return kMaxFaxTextBytes;
    // A text may start inside a block rather than at its start (a record the library packed into
    // one block, its header first): the room is what is left of the block that holds it.
    const auto at = reinterpret_cast<uintptr_t>(address);
    // A zeroed entry tells HeapWalk to start at the first block of the heap.
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        const auto start = reinterpret_cast<uintptr_t>(entry.lpData);
        // The lower bound is tested before the subtraction, which would otherwise wrap. A text 72
        // bytes into a 100-byte block gets 28 bytes of room.
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && at >= start && at - start < entry.cbData) {
            return std::min<size_t>(entry.cbData - (at - start), kMaxFaxTextBytes);
        }
    }
    return kMaxFaxTextBytes;
}

DWORD GetMultiSzSizeW(const char16_t* list, size_t maxBytes) {
    if (!list) return 0;
    // The list ends at the first empty text, that is at two zeros in a row (or a zero first).
    const size_t units = std::min<size_t>(maxBytes, kMaxFaxTextBytes) / sizeof(char16_t);
    for (size_t i = 0; i < units; ++i) {
        // For "12" and "3" the units are 1, 2, 0, 3, 0, 0: the zero at index 5 follows another
        // zero, so the size is 6 units or 12 bytes.
        if (list[i] == 0 && (i == 0 || list[i - 1] == 0)) {
            return static_cast<DWORD>((i == 0 ? 1 : i + 1) * sizeof(char16_t));
        }
    }
    return 0;
}

DWORD GetMultiSzSizeW(const char16_t* list) { return GetMultiSzSizeW(list, FaxBlockBytes(list)); }

namespace {

// The bytes of the record's field `index` (the list first), 0 when it is absent or not ended
// within its block.
DWORD FieldBytes(const char16_t* const fields[8], int index) {
    if (!fields[index]) return 0;
    const size_t room = FaxBlockBytes(fields[index]);
    // The list has zeros between its numbers, so TextBytes would stop after the first one.
    return index == 0 ? GetMultiSzSizeW(fields[index], room) : TextBytes(fields[index], room);
}

}  // namespace

// Gives the block size that CopyFaxRecipientInfo needs, as both measure through FieldBytes. The
// largest result is 72 + 8 x 25712 = 205768, far below what a DWORD holds.
DWORD GetFaxRecipientInfoSize(const FaxRecipientInfo* record) {
    if (!record) return 0;
    const char16_t* fields[8];
    Fields(record, fields);
    DWORD size = sizeof(FaxRecipientInfo);
    for (int i = 0; i < 8; ++i) size += FieldBytes(fields, i);
    return size;
}

bool CopyFaxRecipientInfo(const FaxRecipientInfo* record, BYTE* block, DWORD size) {
    if (!record || !block || size < sizeof(FaxRecipientInfo)) return false;
    // Filled member by member, so the addresses start out null and none of the library's own,
    // which it frees later, can slip into the copy.
    FaxRecipientInfo header{};
    header.kind = record->kind;
    header.flag1 = record->flag1;
    header.flag2 = record->flag2;
    header.flag3 = record->flag3;
    const char16_t* fields[8];
    Fields(record, fields);
    const char16_t** copies[8] = {&header.numbers};
    for (int i = 0; i < 7; ++i) copies[i + 1] = &header.texts[i];
    DWORD offset = sizeof(FaxRecipientInfo);
    bool fits = true;
    for (int i = 0; i < 8 && fits; ++i) {
        // A field that is not ended stays null in the copy: it counts as absent.
        const DWORD bytes = FieldBytes(fields, i);
        if (bytes == 0) continue;
        // The offset never passes the size, so this subtraction cannot wrap, while adding the two
        // could. A 12-byte list goes to offset 72, and the next text to 84.
        if (bytes > size - offset) {
            fits = false;
            break;
        }
        std::memcpy(block + offset, fields[i], bytes);
        *copies[i] = reinterpret_cast<const char16_t*>(block + offset);
        offset += bytes;
    }
    // Written last, because the addresses in it are known only after the texts are placed. It is
    // written even when a text did not fit, so the return value decides whether the block may be
    // used.
    std::memcpy(block, &header, sizeof header);
    return fits;
}

// Returns true with no numbers for an empty list, but false for an absent one. On false the output
// may already hold the numbers read before the fault.
bool SplitFaxRecipientList(const FaxRecipientBlock* holder, std::vector<std::u16string>& numbers) {
    numbers.clear();
    if (!holder || !holder->block || holder->size < sizeof(FaxRecipientInfo)) return false;
    FaxRecipientInfo header;
    std::memcpy(&header, holder->block, sizeof header);
    if (!header.numbers) return false;
    // The list is read only inside the block it was copied into.
    const auto* at = reinterpret_cast<const BYTE*>(header.numbers);
    const BYTE* end = holder->block + holder->size;
    // The stored address is absolute, so a block that was copied byte by byte elsewhere without
    // rebasing is refused here.
    if (at < holder->block + sizeof(FaxRecipientInfo) || at >= end) return false;
    const auto* text = reinterpret_cast<const char16_t*>(at);
    const size_t room = static_cast<size_t>(end - at) / sizeof(char16_t);
    size_t i = 0;
    while (i < room && text[i] != 0) {
        size_t length = 0;
        while (i + length < room && text[i + length] != 0) ++length;
        if (i + length >= room) return false;
        numbers.emplace_back(text + i, length);
        // Steps over the number and its zero: for "12" and "3" the index goes 0, 3, 5 and stops at
        // the empty text. Reaching the end of the block exactly after a number's zero also ends
        // the list.
        i += length + 1;
    }
    return true;
}

void MoveFaxRecipientBlock(FaxRecipientBlock* holder, std::vector<BYTE>& into) {
    into.clear();
    if (!holder || !holder->block || holder->size < sizeof(FaxRecipientInfo)) {
        // A block too short for a header is freed too, so the holder ends up empty on every path.
        FreeFaxRecipientBlock(holder);
        return;
    }
    into.assign(holder->block, holder->block + holder->size);
    FaxRecipientInfo header;
    std::memcpy(&header, into.data(), sizeof header);
    auto rebase = [&](const char16_t*& field) {
        if (!field) return;
        // Keeps each text's distance from the start: one at offset 84 of the old block points to
        // offset 84 of the vector. The old block must therefore live until all fields are rebased.
        const auto offset = reinterpret_cast<const BYTE*>(field) - holder->block;
        field = reinterpret_cast<const char16_t*>(into.data() + offset);
    };
    rebase(header.numbers);
    for (const char16_t*& text : header.texts) rebase(text);
    std::memcpy(into.data(), &header, sizeof header);
    FreeFaxRecipientBlock(holder);
}

// Needs a block made with new BYTE[]. Clearing the holder makes a second call harmless.
void FreeFaxRecipientBlock(FaxRecipientBlock* holder) {
    if (!holder) return;
    delete[] holder->block;
    holder->block = nullptr;
    holder->size = 0;
}

}  // namespace Kwpf
