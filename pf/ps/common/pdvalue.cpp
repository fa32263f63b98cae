#include "common/pdvalue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/kwpstrace.h"

namespace Kwpf {

namespace {

struct DefaultValue {
    const char16_t* name;
    BYTE bytes[24];
    DWORD size;
};

// Text defaults are UTF-16 with their terminator; numbers are little-endian.
const DefaultValue kDefaults[] = {
    {u"OEMLastCheckedPort", {0}, 2},
    {u"OEMPrinterID", {0}, 2},
    {u"OEMSecurePrintUserName", {0}, 16},
    {u"OEMSecurePrintPIN", {0}, 16},
    {u"OEMSpecifyJobOwner", {7, 0, 0, 0}, 4},
    {u"OEMJobOwnerName", {'U', 0, 'n', 0, 'k', 0, 'n', 0, 'o', 0, 'w', 0, 'n', 0, 'U', 0, 's', 0, 'e', 0, 'r', 0, 0, 0}, 24},
    {u"OEMJobOwnerPassword", {0}, 2},
    {u"OEMNetAddress", {0}, 2},
    {u"OEMDisablePSFeatures", {0}, 4},
    {u"OEMSupportCapability", {0}, 16},
    {u"OEMEnableFunction", {2, 0, 0, 0}, 16},
    {u"OEMJobAccountMode", {1, 0, 0, 0}, 4},
    {u"OEMJobAccountStatus", {1}, 1},
    {u"OEMJobAccountDefault", {0}, 4},
    {u"OEMMailAddress", {0}, 2},
    {u"SupportJobOwnerTool", {1}, 1},
    {u"OEMCommunityName", {0}, 2},
    {u"UserEntrySubPath", {0}, 2},
    {u"Printer Bidi\\BidiLink", {0}, 4},
    {u"Printer Bidi\\DeviceAddress", {0}, 2},
    {u"Printer Bidi\\SNMPCNString", {0}, 2},
    {u"Printer Bidi\\DataFileName", {0}, 2},
    {u"Printer Bidi\\HelpFileID", {0}, 2},
    {u"Printer Bidi\\PollingInterval", {0}, 4},
    {u"Printer Bidi\\SorrelFileName", {0}, 2},
    {u"Printer Bidi\\ReferenceCounter", {0}, 4},
    {u"OEMOutputDest", {0}, 2},
};

constexpr int kSourceFavorites = 2;

}  // namespace

bool CKwpsPDValueDefaults::ReadDefault(const WCHAR* name, BYTE* buffer, DWORD size) {
    if (!name || !buffer) return false;
    const std::u16string wanted(name);
    for (const DefaultValue& value : kDefaults) {
        if (wanted == value.name) {
            if (size < value.size) return false;
            std::memcpy(buffer, value.bytes, value.size);
            return true;
        }
    }
    return false;
}

bool CKwpsPDValueDefaults::GetValue(const WCHAR* name, BYTE* buffer, DWORD size, int source) {
    if (source == kPDSourceDefaults) return ReadDefault(name, buffer, size);
    if (source != kPDSourcePrinterData) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcPDValue, "Invalid DataSource type(%d).", source);
        return false;
    }
    if (!name || !buffer) return false;
    std::u16string valueName(name);
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD status = GetPrinterDataW(printer_, valueName.data(), &type, buffer, size, &needed);
    if (status == ERROR_SUCCESS) return true;
    if (status == ERROR_MORE_DATA) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcPDValue, "Insufficient buffer size more than %lu.",
                   static_cast<unsigned long>(needed));
        return false;
    }
    return ReadDefault(name, buffer, size);
}

bool CKwpsPDValueDefaults::ReadDword(const WCHAR* name, DWORD* value, int source) {
    if (!value) return false;
    DWORD read = 0;
    if (!GetValue(name, reinterpret_cast<BYTE*>(&read), sizeof(read), source)) return false;
    *value = read;
    return true;
}

bool CKwpsPDValueDefaults::ReadText(const WCHAR* name, WCHAR* text, DWORD bytes, int source) {
    if (!text || bytes < sizeof(WCHAR)) return false;
    std::memset(text, 0, bytes);
    if (!GetValue(name, reinterpret_cast<BYTE*>(text), bytes, source)) return false;
    text[bytes / sizeof(WCHAR) - 1] = 0;  // whatever the printer held, the text ends inside the buffer
    return true;
}

bool CKwpsPDValueDefaults::TestCapability(DWORD) { return false; }
bool CKwpsPDValueDefaults::TestFunction(int, DWORD, int) { return false; }

bool CKwpsPDValue::TestCapability(DWORD mask) {
    DWORD words[4] = {};
    if (!GetValue(u"OEMSupportCapability", reinterpret_cast<BYTE*>(words), sizeof(words), kPDSourcePrinterData)) {
        return false;
    }
    return (words[0] & mask) != 0;
}

bool CKwpsPDValue::TestFunction(int slot, DWORD mask, int source) {
    if (slot < 1 || slot > 4) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcPDValue, "Invalid slot no = %d.", slot);
        return false;
    }
    DWORD words[4] = {};
    if (!GetValue(u"OEMEnableFunction", reinterpret_cast<BYTE*>(words), sizeof(words), source)) return false;
    return (words[slot - 1] & mask) != 0;
}

bool CKwpsPDValueDefaults::GetSpecifyJobOwner(DWORD* value, int source) {
    return ReadDword(u"OEMSpecifyJobOwner", value, source);
}
bool CKwpsPDValueDefaults::GetJobOwnerName(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMJobOwnerName", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetJobOwnerPassword(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMJobOwnerPassword", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetSecurePrintUserName(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMSecurePrintUserName", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetSecurePrintPIN(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMSecurePrintPIN", text, bytes, source);
}
bool CKwpsPDValueDefaults::IsJobAccountStatusOn(int source) {
    BYTE value = 0;
    return GetValue(u"OEMJobAccountStatus", &value, sizeof(value), source) && value != 0;
}
bool CKwpsPDValueDefaults::GetJobAccountMode(DWORD* value, int source) {
    return ReadDword(u"OEMJobAccountMode", value, source);
}

bool CKwpsPDValueDefaults::GetEmptyAccountRecord(BYTE* record) {
    if (!record) return false;
    std::memset(record, 0, 536);
    const DWORD size = 28;
    std::memcpy(record, &size, sizeof(size));
    return true;
}

bool CKwpsPDValueDefaults::GetPrinterID(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMPrinterID", text, bytes, source);
}
DWORD CKwpsPDValueDefaults::GetJobAccountDefault(int source) {
    DWORD value = 0;
    return ReadDword(u"OEMJobAccountDefault", &value, source) ? value : 0;
}
bool CKwpsPDValueDefaults::GetCommunityName(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMCommunityName", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetUserEntrySubPath(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"UserEntrySubPath", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetBidiLink(DWORD* value) {
    return ReadDword(u"Printer Bidi\\BidiLink", value, defaultSource_);
}
bool CKwpsPDValueDefaults::GetBidiText(int which, WCHAR* text, DWORD bytes) {
    static const char16_t* const kNames[] = {u"Printer Bidi\\DeviceAddress", u"Printer Bidi\\SNMPCNString",
                                             u"Printer Bidi\\DataFileName"};
    if (which < 0 || which > 2) return false;
    return ReadText(kNames[which], text, bytes, defaultSource_);
}
bool CKwpsPDValueDefaults::GetBidiHelpFileID(WCHAR* text, DWORD bytes) {
    return ReadText(u"Printer Bidi\\HelpFileID", text, bytes, defaultSource_);
}
bool CKwpsPDValueDefaults::GetBidiPollingInterval(DWORD* value) {
    return ReadDword(u"Printer Bidi\\PollingInterval", value, defaultSource_);
}
bool CKwpsPDValueDefaults::GetBidiSorrelFileName(WCHAR* text, DWORD bytes) {
    return ReadText(u"Printer Bidi\\SorrelFileName", text, bytes, defaultSource_);
}
bool CKwpsPDValueDefaults::GetBidiReferenceCounter(DWORD* value) {
    return ReadDword(u"Printer Bidi\\ReferenceCounter", value, defaultSource_);
}

// The favourites are read from a source no reader serves, so they always come back empty.
bool CKwpsPDValueDefaults::GetFavoriteUserIndex(BYTE* buffer, DWORD bytes) {
    if (!buffer) return false;
    std::memset(buffer, 0, bytes);
    return GetValue(u"Favorite\\UserIndex", buffer, bytes, kSourceFavorites);
}

bool CKwpsPDValueDefaults::GetFavoriteUserSelection(WORD index, BYTE* name, DWORD nameBytes, BYTE* value,
                                                    DWORD valueBytes) {
    char key[32];
    std::snprintf(key, sizeof(key), "Favorite\\UserSel%02d", static_cast<int>(index));
    std::u16string base(key, key + std::strlen(key));
    if (name) {
        std::memset(name, 0, nameBytes);
        GetValue((base + u"\\Name").c_str(), name, nameBytes, kSourceFavorites);
    }
    if (value) {
        std::memset(value, 0, valueBytes);
        GetValue((base + u"\\Value").c_str(), value, valueBytes, kSourceFavorites);
    }
    return true;
}

bool CKwpsPDValueDefaults::GetLastCheckedPort(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMLastCheckedPort", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetNetAddress(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMNetAddress", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetMailAddress(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMMailAddress", text, bytes, source);
}
bool CKwpsPDValueDefaults::GetOutputDest(WCHAR* text, DWORD bytes, int source) {
    return ReadText(u"OEMOutputDest", text, bytes, source);
}

bool CKwpsPDValueDefaults::IsPSFeaturesDisabled(HANDLE printer) {
    std::u16string name(u"OEMDisablePSFeatures");
    DWORD type = 0;
    DWORD value = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<BYTE*>(&value), sizeof(value), &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof(value)) {
        return false;
    }
    return (value & 0x80000001u) != 0;
}

}  // namespace Kwpf
