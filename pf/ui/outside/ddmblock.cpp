// Item 1 of the settings exchange: every setting in one block, named by public numbers.
#include <algorithm>
#include <cstring>

#include "outside/ddmsession.h"

namespace Kwpf {

namespace {

// A run of consecutive public numbers mapped to consecutive item ids.
struct NumberRun {
    // Both ends are inclusive, and a run of one number has first equal to last. A number n inside
    // the run stands for item firstId + (n - first): in {289, 290, 1832}, number 290 gives item
    // 1833.
    uint16_t first;
    uint16_t last;
    DdmItemId firstId;
};

// The bounds choose the group and its runs then choose the item. The runs may leave gaps: 981 to
// 983 lie inside the group 961 to 985 but in no run, so they name no item.
struct NumberGroup {
    uint16_t low;
    uint16_t high;
    std::vector<NumberRun> runs;
};

// Built on the first call and shared by both directions of the mapping. The group ranges must not
// overlap, because the lookup by number stops at the first group that contains it. No item id may
// appear in two runs either, or the way back would find only the first of them. The order of the
// groups is free.
const std::vector<NumberGroup>& Groups() {
    static const std::vector<NumberGroup> groups = {
        {1, 25, {{1, 25, 1}}},
        {257, 303, {{257, 288, 257}, {289, 290, 1832}, {291, 303, 291}}},
        {304, 351, {{304, 336, 304}, {337, 337, 1829}, {338, 346, 338}, {347, 347, 1831}, {348, 351, 348}}},
        {352, 399, {{352, 377, 352}, {378, 378, 1830}, {379, 399, 379}}},
        {400, 447, {{400, 414, 400}, {415, 434, 1834}, {435, 447, 435}}},
        {4097, 4129, {{4097, 4104, 448}, {4105, 4129, 458}}},
        {449, 512, {{449, 462, 1281}, {463, 463, 4129}, {464, 499, 1296}, {500, 512, 1335}}},
        {961, 985, {{961, 980, 1348}, {984, 985, 1371}}},
        {513, 578, {{513, 548, 1793}, {549, 552, 1855}, {553, 568, 1861}, {569, 569, 1878}, {571, 578, 1880}}},
        {2305, 2560, {{2305, 2560, 2305}}},
        {769, 832, {{769, 800, 4097}, {801, 810, 4353}, {811, 812, 4366}, {813, 822, 4130}, {823, 823, 4368},
                    {824, 825, 4140}, {826, 826, 4369}, {827, 829, 4142}, {830, 831, 4370}, {832, 832, 4145}}},
        {897, 928, {{897, 928, 4609}}},
        {1025, 1119, {{1025, 1025, 5121}, {1026, 1026, 1333}, {1027, 1027, 5123}, {1028, 1028, 1332},
                      {1029, 1029, 4365}, {1030, 1031, 5126}, {1032, 1032, 1334}, {1033, 1036, 5129},
                      {1037, 1037, 456},  {1038, 1042, 5134}, {1043, 1044, 1859}, {1045, 1054, 5141},
                      {1055, 1055, 457},  {1056, 1057, 5152}, {1058, 1058, 4363}, {1059, 1061, 5155},
                      {1062, 1062, 4364}, {1063, 1119, 5159}}},
        {1281, 1674, {{1281, 1281, 8201}, {1297, 1298, 8202}, {1307, 1310, 8204}, {1311, 1320, 5889},
                      {1321, 1330, 5909}, {1331, 1340, 5929}, {1341, 1415, 6145}, {1416, 1425, 6401},
                      {1426, 1429, 8208}, {1430, 1439, 5899}, {1536, 1545, 5919}, {1546, 1555, 5939},
                      {1556, 1556, 8212}, {1557, 1661, 6220}, {1662, 1671, 6411}, {1672, 1674, 8213}}},
        {36865, 36874, {{36865, 36868, 29186}, {36869, 36869, 29185}, {36870, 36874, 29190}}},
        {8193, 9502, {{8193, 8198, 29195}, {8199, 8215, 29202}, {8216, 8216, 29221}, {8217, 8231, 29231},
                      {8232, 8233, 29247}, {8234, 8239, 29252}, {8240, 8241, 29259}, {8242, 8242, 29262},
                      {8243, 8244, 29264}, {8245, 8272, 29275}, {8273, 8274, 29304}, {8275, 8278, 29307},
                      {9473, 9473, 29201}, {9474, 9475, 29219}, {9476, 9484, 29222}, {9485, 9485, 29246},
                      {9486, 9488, 29249}, {9489, 9489, 29258}, {9490, 9490, 29261}, {9491, 9491, 29263},
                      {9492, 9500, 29266}, {9501, 9501, 29303}, {9502, 9502, 29306}}},
    };
    return groups;
}

// The header holds the 16-bit entry count at byte 0 and the 32-bit size of the data area at byte
// 4. The entries follow it, and the data area starts right after the last entry.
constexpr uint32_t kBlockHeader = 8;
// An entry is the public number at byte 0, the type at byte 2, the value's size at byte 4 and its
// offset at byte 8. The offset counts from the start of the data area, not of the block.
constexpr uint32_t kEntrySize = 12;
// The type codes of the block are one higher than the value classes (a number is class 0 but type
// 1), so the two must be translated and never mixed.
constexpr uint16_t kTypeNumber = 1;
constexpr uint16_t kTypeText = 2;
constexpr uint16_t kTypeFont = 3;

// Copied bytewise because a field in the caller's buffer need not be aligned for its type.
uint16_t ReadU16(const BYTE* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
uint32_t ReadU32(const BYTE* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
void WriteU16(BYTE* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }
void WriteU32(BYTE* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// Items whose values the block's set reads before it is applied.
constexpr DdmItemId kColourItem = 270;
constexpr DdmItemId kMemoryItem = 4355;
constexpr DdmItemId kDeviceOptionItem = 8210;
constexpr DdmItemId kColourConfirmItem = 29259;
constexpr uint16_t kPaperNumber = 8;
constexpr uint16_t kColourNumber = 270;
constexpr uint16_t kMemoryNumber = 803;
constexpr uint16_t kDeviceOptionNumber = 1428;
constexpr uint16_t kColourConfirmNumber = 9490;

}  // namespace

// Returns 0 for a number that names no item. Number 1428 falls in the run {1426, 1429, 8208} and
// gives 8208 + 2 = 8210.
DdmItemId CDdmEscapeSession::PublicNumberToItemId(uint16_t number) {
    for (const NumberGroup& group : Groups()) {
        if (number < group.low || number > group.high) continue;
        for (const NumberRun& run : group.runs) {
            if (number >= run.first && number <= run.last) return static_cast<DdmItemId>(run.firstId + (number - run.first));
        }
        // No other group can contain the number, so a gap inside this one ends the search.
        return 0;
    }
    return 0;
}

// The group bounds are in public numbers and are no help here, so every run is tried. Item 4355
// lies in the run starting at 4353 and gives 801 + 2 = 803. An id outside all runs gives 0.
uint16_t CDdmEscapeSession::ItemIdToPublicNumber(DdmItemId id) {
    for (const NumberGroup& group : Groups()) {
        for (const NumberRun& run : group.runs) {
            const uint32_t count = static_cast<uint32_t>(run.last - run.first) + 1;
            if (id >= run.firstId && id < run.firstId + count) return static_cast<uint16_t>(run.first + (id - run.firstId));
        }
    }
    return 0;
}

int32_t CDdmEscapeSession::AllItems(const Request& request) {
    // Every request of this item works on the manager and its DEVMODE.
    if (!manager_ || devmode_.empty()) return kDdmFailed;
    // A set takes its items from the block itself, so it needs neither the list of items nor their
    // sizes.
    if (request.head->kind == kDdmRequestSet) return SetAllItems(request);
    std::list<DWORD> listed;
    manager_->DdmEnumItemIds(listed);
    std::vector<DdmItemId> ids;
    for (DWORD id : listed) ids.push_back(static_cast<DdmItemId>(id));
    std::vector<uint32_t> sizes;
    std::vector<int32_t> classes;
    // Summed in 64 bits so that a total too large for the 32-bit size field is seen below instead
    // of wrapping. A number of 4 bytes, a text of 32 and a font of 60 need 8 + 3 * 12 + 96 = 140
    // bytes.
    uint64_t total = kBlockHeader + static_cast<uint64_t>(kEntrySize) * ids.size();
    for (DdmItemId id : ids) {
        // The start value matches no class, so an item whose class is not filled in makes the get
        // fail.
        DWORD valueClass = 0xFFFFFFFF;
        sizes.push_back(manager_->DdmGetItemType(id, &valueClass));
        classes.push_back(static_cast<int32_t>(valueClass));
        total += sizes.back();
    }
    // The entry count must also fit the 16-bit field of the header.
    if (total > UINT32_MAX || ids.size() > UINT16_MAX) return kDdmFailed;
    if (request.head->kind == kDdmRequestSize) {
        request.head->size = static_cast<uint32_t>(total);
        return kDdmOk;
    }
    return GetAllItems(request, static_cast<uint32_t>(total), ids, sizes, classes);
}

int32_t CDdmEscapeSession::GetAllItems(const Request& request, uint32_t total, const std::vector<DdmItemId>& ids,
                                       const std::vector<uint32_t>& sizes, const std::vector<int32_t>& classes) {
    // The buffer must have exactly the size a size request reports now. If an item's size has
    // changed since the caller asked, the get is refused and the caller has to ask again.
    if (request.size != total) return kDdmFailed;
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const DWORD devmodeSize = static_cast<DWORD>(devmode_.size());
    const uint32_t areaStart = kBlockHeader + kEntrySize * static_cast<uint32_t>(ids.size());
    const uint32_t areaSize = total - areaStart;
    BYTE* block = request.data;
    WriteU16(block, static_cast<uint16_t>(ids.size()));
    WriteU32(block + 4, areaSize);
    uint32_t offset = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const uint32_t size = sizes[i];
        std::vector<BYTE> value(size, 0);
        uint16_t type = 0;
        if (classes[i] == kDdmClassNumber) {
            type = kTypeNumber;
            LONG number = 0;
            // The result is not checked: the number starts at 0, and the item keeps its entry so
            // that the count in the header holds.
            manager_->DdmGetItemNumber(devmode, devmodeSize, ids[i], &number);
            value.assign(4, 0);
            std::memcpy(value.data(), &number, 4);
        } else if (classes[i] == kDdmClassText) {
            type = kTypeText;
            // Passes in the room of the buffer, which starts out zeroed.
            DWORD length = size;
            if (size) manager_->DdmGetItemText(devmode, devmodeSize, ids[i], reinterpret_cast<char*>(value.data()), &length);
        } else if (classes[i] == kDdmClassFont) {
            type = kTypeFont;
            DdmLogFontA font{};
            manager_->DdmGetItemShortRecord(ids[i], &font);
            value.assign(sizeof font, 0);
            std::memcpy(value.data(), &font, sizeof font);
        } else {
            return kDdmFailed;
        }
        // This check keeps offset at or below areaSize, so the subtraction cannot wrap. A failure
        // here leaves the earlier entries already written in the caller's block.
        if (value.size() > areaSize - offset) return kDdmFailed;
        BYTE* entry = block + kBlockHeader + kEntrySize * i;
        WriteU16(entry, ItemIdToPublicNumber(ids[i]));
        WriteU16(entry + 2, type);
        WriteU32(entry + 4, size);
        WriteU32(entry + 8, offset);
        // A text item may have no room at all (a password without a length).
        if (!value.empty()) std::memcpy(block + areaStart + offset, value.data(), value.size());
        offset += static_cast<uint32_t>(value.size());
    }
    return kDdmOk;
}

// Checks the whole block first, notes the values some decisions depend on, writes the entries in
// block order and settles paper and colour last. Once the layout is accepted the answer is kDdmOk,
// even if single items could not be written.
int32_t CDdmEscapeSession::SetAllItems(const Request& request) {
    const BYTE* block = request.data;
    if (request.size < kBlockHeader) return kDdmFailed;
    const uint32_t count = ReadU16(block);
    const uint32_t areaSize = ReadU32(block + 4);
    // In 32 bits one entry with an area size of 0xFFFFFFFF would wrap to 19 and could match a tiny
    // request; in 64 bits it stays 4294967315.
    const uint64_t expected = kBlockHeader + static_cast<uint64_t>(kEntrySize) * count + areaSize;
    if (expected != request.size) return kDdmFailed;
    const BYTE* area = block + kBlockHeader + kEntrySize * count;
    // Every entry must lie inside the data area, and a text must end inside its field: such a
    // block is refused before anything is written.
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* entry = block + kBlockHeader + kEntrySize * i;
        const uint16_t type = ReadU16(entry + 2);
        const uint32_t size = ReadU32(entry + 4);
        const uint32_t offset = ReadU32(entry + 8);
        // Entries of other types are passed over here and are not applied by the second loop
        // either.
        if (type != kTypeNumber && type != kTypeText && type != kTypeFont) continue;
        // The offset is tested first so that the subtraction cannot wrap. With an area of 100
        // bytes, offset 96 and size 8 are refused because only 4 bytes remain.
        if (offset > areaSize || size > areaSize - offset) return kDdmFailed;
        if (type == kTypeNumber && size < 4) return kDdmFailed;
        if (type == kTypeFont && size < sizeof(DdmLogFontA)) return kDdmFailed;
        if (type == kTypeText && std::memchr(area + offset, 0, size) == nullptr) return kDdmFailed;
    }
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const DWORD devmodeSize = static_cast<DWORD>(devmode_.size());
    // An item that cannot be read counts as 0 in the comparisons below.
    auto readItem = [&](DdmItemId id) {
        LONG value = 0;
        if (FAILED(manager_->DdmGetItemNumber(devmode, devmodeSize, id, &value))) value = 0;
        return static_cast<int32_t>(value);
    };
    // Must be read before the loop, which may overwrite the colour; this is the value put back at
    // the end when the change is not confirmed.
    const int32_t colourBefore = readItem(kColourItem);
    int32_t memoryBefore = 0, deviceOptionBefore = 0;
    if (!request.postScript) {
        memoryBefore = readItem(kMemoryItem);
        deviceOptionBefore = readItem(kDeviceOptionItem);
    }
    bool paperNoted = false, colourChanged = false;
    int32_t paper = 0, colourNew = 0, confirm = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* entry = block + kBlockHeader + kEntrySize * i;
        const uint16_t number = ReadU16(entry);
        const uint16_t type = ReadU16(entry + 2);
        const uint32_t size = ReadU32(entry + 4);
        const BYTE* data = area + ReadU32(entry + 8);
        const DdmItemId id = PublicNumberToItemId(number);
        if (type == kTypeNumber) {
            int32_t value;
            std::memcpy(&value, data, 4);
            // These two are compared with their values from before the block, not the current
            // ones. If memory was 2, an earlier entry moved it to 3 and the block carries 2, the
            // entry is skipped and 3 stays.
            if (!request.postScript && ((number == kMemoryNumber && value == memoryBefore) ||
                                        (number == kDeviceOptionNumber && value == deviceOptionBefore))) {
                continue;
            }
            // Noted ahead of the unchanged test, so the paper is written after the loop even when
            // its entry is skipped here.
            if (number == kPaperNumber) {
                paperNoted = true;
                paper = value;
            }
            // A program writes back every item it read: an item it left as it was is not written,
            // so that an item whose number stands for several settings (a tray module number
            // read for a module the number does not name) keeps the setting it has.
            LONG current = 0;
            // Colour and its confirmation are exempt and get written even when unchanged.
            if (number != kColourNumber && number != kColourConfirmNumber &&
                SUCCEEDED(manager_->DdmGetItemNumber(devmode, devmodeSize, id, &current)) && current == value) {
                continue;
            }
            // Only a change to a value from 4 to 9 awaits confirmation; any other colour value is
            // written and stays.
            if (number == kColourNumber && value != colourBefore && value >= 4 && value <= 9) {
                colourChanged = true;
                colourNew = value;
            }
            // Only remembered here and judged after the loop, so the confirmation may stand before
            // or after the colour in the block.
            if (number == kColourConfirmNumber) confirm = value;
            manager_->DdmSetItemNumber(devmode, devmodeSize, id, value);
        } else if (type == kTypeText) {
            manager_->DdmSetItemText(devmode, devmodeSize, id, reinterpret_cast<const char*>(data), size);
        } else if (type == kTypeFont) {
            DdmLogFontA font;
            std::memcpy(&font, data, sizeof font);
            manager_->DdmSetItemShortRecord(id, font);
        }
    }
    // Written once more after all other entries, so that the block's paper prevails over anything
    // they did to it.
    if (paperNoted) manager_->DdmSetItemNumber(devmode, devmodeSize, PublicNumberToItemId(kPaperNumber), paper);
    if (colourChanged) {
        // With confirmation 1 the new colour stays and is also passed to the confirm item, counted
        // from 4: colour 4 gives 0, 5 gives 1 and 9 gives 5. Otherwise the colour returns to what
        // it was before the block.
        if (confirm == 1) {
            manager_->DdmSetItemNumber(devmode, devmodeSize, kColourConfirmItem, colourNew == 4 ? 0 : colourNew - 4);
        } else {
            manager_->DdmSetItemNumber(devmode, devmodeSize, kColourItem, colourBefore);
        }
    }
    return kDdmOk;
}

}  // namespace Kwpf
