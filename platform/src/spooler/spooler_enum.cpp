// Printer enumeration of the spooler's client side. The printers are the ones the spooler keeps
// in the registry (HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>, value
// "Name"); every printer of the stand-in machine is a local printer.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

using namespace KwPlatInternal;

namespace {

const char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// Faults set by tests, per machine root so that a fresh machine starts without them.
struct EnumFaults {
    DWORD error = 0;
    std::u16string unopenable;
};

std::mutex& FaultsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, EnumFaults>& Faults() {
    static auto* faults = new std::map<std::string, EnumFaults>();
    return *faults;
}
EnumFaults CurrentFaults() {
    std::lock_guard<std::mutex> lock(FaultsMutex());
    auto it = Faults().find(MachineRoot());
    return it == Faults().end() ? EnumFaults() : it->second;
}

BOOL FailBool(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// The text of a printer's "Name" value up to its first NUL; empty when it is not a string of at
// least one character.
std::u16string PrinterName(const RegistryValueRead& value) {
    if (value.status != ERROR_SUCCESS || value.type != REG_SZ || value.data.size() < sizeof(WCHAR)) return {};
    std::u16string text((value.data.size() + 1) / sizeof(WCHAR), u'\0');
    std::memcpy(text.data(), value.data.data(), value.data.size());
    return text.substr(0, text.find(u'\0'));
}

// Every defined printer's name, in the registry's order. The printer keys and their names are
// read under one look at the registry: with a look per key and value, listing a thousand
// printers took thousands of checks of the hive file.
bool ListPrinters(std::vector<std::u16string>& names) {
    names.clear();
    RegistryReadScope scope;
    HKEY printers;
    LSTATUS s = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, &printers);
    if (s == ERROR_FILE_NOT_FOUND) return true;  // no printer was ever defined
    if (s != ERROR_SUCCESS) return false;
    std::vector<RegistrySubKeyValue> keys;
    s = ReadSubKeyValues(printers, u"Name", keys);
    RegCloseKey(printers);
    if (s != ERROR_SUCCESS) return false;
    for (const RegistrySubKeyValue& key : keys) {
        if (key.name.size() >= 260) return false;  // longer than a key name can be enumerated into
        std::u16string name = PrinterName(key.value);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return true;
}

}  // namespace

namespace KwPlat {

void SetEnumPrintersError(unsigned long error) {
    std::lock_guard<std::mutex> lock(FaultsMutex());
    Faults()[MachineRoot()].error = static_cast<DWORD>(error);
}

void SetEnumPrintersUnopenable(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(FaultsMutex());
    Faults()[MachineRoot()].unopenable = name;
}

}  // namespace KwPlat

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) return FailBool(ERROR_INVALID_PARAMETER);
    *pcbNeeded = 0;
    *pcReturned = 0;
    // Remote servers, shared and network printers are not known here.
    const DWORD known = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if ((Flags & ~known) != 0 || (Flags & known) == 0 || (Name && *Name)) {
        return FailBool(ERROR_CALL_NOT_IMPLEMENTED);
    }
    if (Level != 4) return FailBool(ERROR_INVALID_LEVEL);
    const EnumFaults faults = CurrentFaults();
    if (faults.error) return FailBool(faults.error);

    std::vector<std::u16string> names;
    if (!ListPrinters(names)) return FailBool(ERROR_INVALID_HANDLE);
    if (!faults.unopenable.empty()) names.push_back(faults.unopenable);
    if ((Flags & PRINTER_ENUM_LOCAL) == 0) names.clear();  // the machine has no connections

    size_t needed = names.size() * sizeof(PRINTER_INFO_4W);
    for (const auto& n : names) needed += (n.size() + 1) * sizeof(WCHAR);
    *pcbNeeded = static_cast<DWORD>(needed);
    if (needed > cbBuf || (!pPrinterEnum && needed)) return FailBool(ERROR_INSUFFICIENT_BUFFER);

    // Fixed records first, their strings after them.
    size_t at = names.size() * sizeof(PRINTER_INFO_4W);
    for (size_t i = 0; i < names.size(); ++i) {
        auto* text = reinterpret_cast<LPWSTR>(pPrinterEnum + at);
        std::memcpy(text, names[i].c_str(), (names[i].size() + 1) * sizeof(WCHAR));
        at += (names[i].size() + 1) * sizeof(WCHAR);
        PRINTER_INFO_4W record{};
        record.pPrinterName = text;
        record.pServerName = nullptr;
        record.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        std::memcpy(pPrinterEnum + i * sizeof(PRINTER_INFO_4W), &record, sizeof(record));
    }
    *pcReturned = static_cast<DWORD>(names.size());
    return TRUE;
}
