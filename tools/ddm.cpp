// The ddm command: an outside program that reads and writes the printer's default settings by
// number, as such programs do: it creates its presence mutex, opens a device context on the
// printer and sends request blocks with ExtEscape 4608. The stand-in spooler hands each escape to
// the configuration plug-in as a document event, which this host, as GDI, forwards.
#include <kwplat/control.h>
#include <kwplat/printdc.h>
#include <win/printerdefaults.h>

#include <algorithm>
#include <cstring>

#include "host.h"

namespace KwHost {

namespace {

// Plays the outside program and the host side of the same exchange in one process.
// RunOutsideProgram routes document events to a plug-in session, opens a device context and sends
// numbered requests through a Channel, whose escapes come back through that route. The settings
// travel as one block, which ReadBlock turns into entries and ApplyChanges edits in place before
// it is sent back. Requests follow the order open, load, read or set, store. The route refers to
// local objects, so it has to be removed before they go.
constexpr int kEscape = 4608;
constexpr const char* kMutexPS = "Local\\Mutex for DDM IF";
constexpr const char* kMutexUni = "Local\\Mutex for UniDrv DDM IF";

#pragma pack(push, 1)
// Sits at the start of each request, 16 bytes, followed directly by the data area. The driver
// writes `result` and, for a size request, `size` into the same block. Packing keeps the layout
// fixed, since both sides read it as raw bytes.
struct RequestHead {
    int32_t result;
    uint16_t kind;
    uint16_t item;
    uint32_t flags;
    uint32_t size;
};
// One 12-byte row of the settings table. `offset` counts from the end of the table, not from the
// start of the block.
struct BlockEntry {
    uint16_t number;
    uint16_t type;
    uint32_t size;
    uint32_t offset;
};
#pragma pack(pop)

// The kind says what to do with an item. The numbers from 1000 on are sent as items of the control
// kind and carry no data.
constexpr uint16_t kControl = 0, kSize = 1, kGet = 2, kSet = 3;
constexpr uint16_t kOpen = 1000, kLoad = 1001, kStore = 1002;
constexpr uint16_t kAllItems = 1, kFontSubstitutions = 3, kWatermarkNames = 5, kMarginsEntries = 9;
constexpr uint16_t kAutoConfig = 12;
constexpr size_t kAutoConfigAddressField = 512, kAutoConfigCommunityField = 256;
// Only the first two bytes of this header are read here, as the number of entries.
constexpr size_t kBlockHeader = 8;

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

// A printer without a stored global default DEVMODE has the driver's default, as a spooler has it
// from the driver: the host hands it to the stand-in spooler for this run, and stores nothing, so
// that a run that only reads leaves the printer as it was.
void EnsureGlobalDefault(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle) {
    DWORD needed = 0;
    // Level 8 is the global default DEVMODE. The first call gets only the size; the second fills a
    // buffer of that size.
    GetPrinterW(handle, 8, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterW(handle, 8, buffer.data(), needed, &needed) &&
        reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode) {
        return;
    }
    DevmodeBuffer devmode = MakeDevmode(library, printer, handle, DevmodeRequest{});
    if (!KwPlat::SetDriverDefaultDevmode(printer.name, devmode.dm())) {
        throw HostError{"the spooler does not take the driver's default DEVMODE"};
    }
}

// The outside program's side of one device context.
class Channel {
public:
    explicit Channel(HDC hdc) : hdc_(hdc) {}

    // Sends one request; the data area is read back into `data`. Returns the result field, or
    // throws when the escape was not taken at all.
    int32_t Send(uint16_t kind, uint16_t item, uint32_t flags, std::vector<BYTE>& data, uint32_t* size = nullptr) {
        std::vector<BYTE> block(sizeof(RequestHead) + data.size());
        RequestHead head{0, kind, item, flags, static_cast<uint32_t>(data.size())};
        std::memcpy(block.data(), &head, sizeof head);
        if (!data.empty()) std::memcpy(block.data() + sizeof head, data.data(), data.size());
        const int taken = ExtEscape(hdc_, kEscape, static_cast<int>(block.size()), reinterpret_cast<LPCSTR>(block.data()),
                                    0, nullptr);
        // Zero means the escape is not supported and a negative number is an error. Both are
        // different from a request that was taken and then refused, which shows in the result
        // field.
        if (taken <= 0) throw HostError{"the driver did not take the settings request " + std::to_string(item)};
        std::memcpy(&head, block.data(), sizeof head);
        std::copy(block.begin() + sizeof head, block.end(), data.begin());
        if (size) *size = head.size;
        return head.result;
    }
    int32_t Control(uint16_t item, uint32_t flags) {
        std::vector<BYTE> none;
        return Send(kControl, item, flags, none);
    }
    // The data of an item (empty when its size or data cannot be had).
    std::vector<BYTE> Get(uint16_t item, int32_t& result) {
        std::vector<BYTE> none;
        uint32_t size = 0;
        result = Send(kSize, item, 0, none, &size);
        if (result != 1) return {};
        std::vector<BYTE> data(size);
        result = Send(kGet, item, 0, data);
        return result == 1 ? data : std::vector<BYTE>();
    }

private:
    HDC hdc_;
};

std::string TypeName(uint16_t type) {
    switch (type) {
    case 1: return "number";
    case 2: return "text";
    case 3: return "font";
    default: return "type " + std::to_string(type);
    }
}

// Zero-terminated texts up to an empty one.
std::vector<std::string> TextList(const std::vector<BYTE>& data) {
    std::vector<std::string> texts;
    size_t at = 0;
    // For "ab", "c" and a closing empty text the bytes are a b 0 c 0 0: the texts start at 0 and
    // 3, and the zero at 5 ends the list.
    while (at < data.size() && data[at] != 0) {
        const char* start = reinterpret_cast<const char*>(data.data() + at);
        // Bounded by the bytes left, so a last text without a terminator ends with the data. The
        // step after it then passes the end and stops the loop.
        const size_t length = strnlen(start, data.size() - at);
        texts.emplace_back(start, length);
        at += length + 1;
    }
    return texts;
}

struct Entry {
    BlockEntry head;
    std::string value;  // decimal for numbers, the text, or the face name of a font
};

// Reads the table and each entry's data with bounds checks. A block too short for its header or
// table gives no entries; a single entry whose data falls outside the block is skipped and the
// rest are kept.
std::vector<Entry> ReadBlock(const std::vector<BYTE>& block) {
    std::vector<Entry> entries;
    if (block.size() < kBlockHeader) return entries;
    uint16_t count = 0;
    std::memcpy(&count, block.data(), sizeof count);
    // With 2 entries the data area starts at 8 + 12 * 2 = 32, so an entry with offset 4 has its
    // data at byte 36.
    const size_t area = kBlockHeader + sizeof(BlockEntry) * count;
    if (area > block.size()) return entries;
    for (uint16_t i = 0; i < count; ++i) {
        Entry entry;
        std::memcpy(&entry.head, block.data() + kBlockHeader + sizeof(BlockEntry) * i, sizeof entry.head);
        const size_t at = area + entry.head.offset;
        // The start is tested first, because the subtraction after it would wrap if `at` were past
        // the end.
        if (at > block.size() || entry.head.size > block.size() - at) continue;
        const char* data = reinterpret_cast<const char*>(block.data() + at);
        if (entry.head.type == 1 && entry.head.size >= 4) {
            int32_t number = 0;
            std::memcpy(&number, data, sizeof number);
            entry.value = std::to_string(number);
        } else if (entry.head.type == 2) {
            entry.value.assign(data, strnlen(data, entry.head.size));
        } else if (entry.head.type == 3 && entry.head.size >= 60) {
            entry.value.assign(data + 28, strnlen(data + 28, 32));
        }
        // An entry of another type, or one too small for its type, is kept with an empty value, so
        // the listing still shows its number.
        entries.push_back(entry);
    }
    return entries;
}

// Writes the changes into the block: numbers as decimal, texts zero-filled to their field.
void ApplyChanges(std::vector<BYTE>& block, const std::vector<Entry>& entries,
                  const std::vector<std::pair<uint16_t, std::string>>& changes) {
    uint16_t count = 0;
    std::memcpy(&count, block.data(), sizeof count);
    const size_t area = kBlockHeader + sizeof(BlockEntry) * count;
    for (const auto& [number, value] : changes) {
        bool found = false;
        for (const Entry& entry : entries) {
            if (entry.head.number != number) continue;
            found = true;
            // The offset is used without a new check, because ReadBlock kept only entries that lie
            // inside the block. `entries` must therefore come from this very block.
            BYTE* data = block.data() + area + entry.head.offset;
            if (entry.head.type == 1) {
                char* end = nullptr;
                const long parsed = std::strtol(value.c_str(), &end, 10);
                // Text after the digits leaves `end` short of the terminator, so "12x" is refused.
                // An empty text would pass that test and needs its own.
                if (value.empty() || *end) throw HostError{"the setting " + std::to_string(number) + " takes a number"};
                const int32_t v = static_cast<int32_t>(parsed);
                std::memcpy(data, &v, sizeof v);
            } else if (entry.head.type == 2) {
                // One byte is kept for the terminator: a field of 32 bytes takes at most 31
                // characters.
                if (value.size() >= entry.head.size) {
                    throw HostError{"the text for " + std::to_string(number) + " is longer than " +
                                    std::to_string(entry.head.size - 1) + " characters"};
                }
                // Clears what the old text left behind. Without it, writing "ab" over "wxyz" would
                // read back as "abyz".
                std::memset(data, 0, entry.head.size);
                std::memcpy(data, value.data(), value.size());
            } else {
                throw HostError{"the setting " + std::to_string(number) + " cannot be set from a command line"};
            }
            // Only the first entry with the number is changed.
            break;
        }
        // Changes made before this one stay in the caller's block, but that block is sent only
        // after all of them succeed, so the printer is not half changed.
        if (!found) throw HostError{"the printer has no setting " + std::to_string(number)};
    }
}

}  // namespace

// Returns false only when changes were sent and the store did not answer 1. Refused escapes and
// unreadable settings are thrown as HostError, and `out` then keeps the lines written up to that
// point.
bool RunOutsideProgram(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, const OutsideRequest& request,
                       std::string& out, int32_t* autoConfigResult) {
    // Preset, so that the caller reads 0 when no auto-configuration was asked for or an exception
    // came first.
    if (autoConfigResult) *autoConfigResult = 0;
    // Done before the route, mutex and context exist, so an exception here leaves nothing to undo.
    EnsureGlobalDefault(library, printer, handle);
    DevmodeBuffer devmode = MakeDevmode(library, printer, handle, DevmodeRequest{});
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, devmode.dm()));
    PluginSession session(library, helper.get());
    // Captures the session and handle by reference. The route is cleared in `finish`, before these
    // locals are destroyed.
    KwPlat::SetDocumentEventRoute(printer.name, [&](HDC__* hdc, int event, unsigned long inSize, void* in,
                                                    unsigned long outSize, void* output) {
        INT result = DOCUMENTEVENT_UNSUPPORTED;
        const HRESULT hr = session.DocumentEvent(handle, hdc, event, inSize, in, outSize, output, &result);
        // A failed call counts as an event the plug-in does not support, so its `result` is not
        // used.
        return SUCCEEDED(hr) ? result : DOCUMENTEVENT_UNSUPPORTED;
    });
    // The program announces itself before it makes its device context.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, printer.core == CoreKind::PostScript ? kMutexPS : kMutexUni);
    // Copies, because the event structure takes pointers to writable text while the printer's data
    // is const.
    std::u16string driver = printer.driver, device = printer.name;
    DOCEVENT_CREATEDCPRE create{driver.data(), device.data(), devmode.dm(), FALSE};
    DEVMODEW* replaced = nullptr;
    INT ignored = 0;
    // The plug-in may put a DEVMODE pointer into `replaced`; the event after CreateDCW hands that
    // same pointer back to it.
    session.DocumentEvent(handle, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, sizeof replaced, &replaced,
                          &ignored);
    HDC hdc = CreateDCW(u"WINSPOOL", printer.name.c_str(), nullptr, devmode.dm());
    session.DocumentEvent(handle, hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof replaced, &replaced, 0, nullptr, &ignored);
    bool stored = true;
    // Shared by the normal end, the early return and the exception path. The plug-in is told of
    // the deletion while the context still exists, and the route is removed only after DeleteDC.
    auto finish = [&]() {
        session.DocumentEvent(handle, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, &ignored);
        if (hdc) DeleteDC(hdc);
        KwPlat::SetDocumentEventRoute(printer.name, nullptr);
        if (mutex) CloseHandle(mutex);
    };
    try {
        Channel channel(hdc);
        const uint32_t mode = request.allUsers ? 1 : 0;
        out += "mode=" + std::string(request.allUsers ? "1 (all users)" : "0 (current user)") + "\n";
        out += "open=" + std::to_string(channel.Control(kOpen, mode)) + "\n";
        out += "load=" + std::to_string(channel.Control(kLoad, 0)) + "\n";
        if (!request.autoConfigAddress.empty()) {
            // The address and the community, each a zero-terminated text in its field.
            std::vector<BYTE> fields(kAutoConfigAddressField + kAutoConfigCommunityField, 0);
            std::memcpy(fields.data(), request.autoConfigAddress.data(),
                        std::min(request.autoConfigAddress.size(), kAutoConfigAddressField - 1));
            std::memcpy(fields.data() + kAutoConfigAddressField, request.autoConfigCommunity.data(),
                        std::min(request.autoConfigCommunity.size(), kAutoConfigCommunityField - 1));
            const int32_t result = channel.Send(kSet, kAutoConfig, 0, fields);
            if (autoConfigResult) *autoConfigResult = result;
            out += "autoconfig=" + std::to_string(result) + "\n";
        }
        // Returns before the changes are looked at: a request without a listing applies none.
        if (!request.listItems) {
            finish();
            return stored;
        }
        int32_t result = 0;
        std::vector<BYTE> block = channel.Get(kAllItems, result);
        if (result != 1) throw HostError{"the settings cannot be read (" + std::to_string(result) + ")"};
        std::vector<Entry> entries = ReadBlock(block);
        if (!request.changes.empty()) {
            ApplyChanges(block, entries, request.changes);
            // The whole block goes back, including the settings that were not changed. This set
            // and the store after it are separate requests, and only the store decides the return
            // value.
            out += "set=" + std::to_string(channel.Send(kSet, kAllItems, 0, block)) + "\n";
            const int32_t store = channel.Control(kStore, mode);
            out += "store=" + std::to_string(store) + "\n";
            stored = store == 1;
            // Read again, so that the listing shows what the driver now holds and not what was
            // sent.
            block = channel.Get(kAllItems, result);
            entries = ReadBlock(block);
        }
        out += "[items]\n";
        for (const Entry& entry : entries) {
            out += std::to_string(entry.head.number) + "\t" + TypeName(entry.head.type) + "\t" + entry.value + "\n";
        }
        out += "[font substitutions]\n";
        const std::vector<std::string> pairs = TextList(channel.Get(kFontSubstitutions, result));
        // The texts come in pairs, so a last one without a partner is left out.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) out += pairs[i] + "=" + pairs[i + 1] + "\n";
        out += "[watermarks]\n";
        for (const std::string& name : TextList(channel.Get(kWatermarkNames, result))) out += name + "\n";
        out += "[margins entries]\n";
        for (const std::string& number : TextList(channel.Get(kMarginsEntries, result))) out += number + "\n";
    } catch (...) {
        // Cleans up and passes the exception on, so the route does not outlive the session it
        // refers to.
        finish();
        throw;
    }
    finish();
    return stored;
}

}  // namespace KwHost

namespace KwHost {

// Copies the printer's own DEVMODE from level 2. False means that there is none to use, and the
// caller then has to make one; `devmode` is left untouched in that case.
bool SpoolerDevmode(HANDLE printer, DevmodeBuffer& devmode) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    // A DEVMODE of another public size is refused, because code that reads it as the current
    // structure would find the driver's part in the wrong place.
    if (!stored || stored->dmSize != sizeof(DEVMODEW)) return false;
    const BYTE* begin = reinterpret_cast<const BYTE*>(stored);
    // The stored structure points into the local buffer, so it is copied whole: the public part
    // and the driver's extra bytes directly behind it.
    devmode.bytes.assign(begin, begin + stored->dmSize + stored->dmDriverExtra);
    devmode.originalPublicSize = stored->dmSize;
    return true;
}

}  // namespace KwHost
