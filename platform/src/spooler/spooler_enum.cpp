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

// The "Name" value of one printer key; empty when it cannot be read. Most names fit the first
// buffer, so listing many printers takes one query each.
std::u16string ReadPrinterName(HKEY printers, const std::u16string& keyName) {
    HKEY key;
    if (RegOpenKeyExW(printers, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::vector<WCHAR> buffer(MAX_PATH + 1, u'\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(WCHAR));
    LSTATUS s = RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (s == ERROR_MORE_DATA && type == REG_SZ) {
        buffer.assign(size / sizeof(WCHAR) + 1, u'\0');
        s = RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    }
    RegCloseKey(key);
    if (s != ERROR_SUCCESS || type != REG_SZ || size < sizeof(WCHAR)) return {};
    return std::u16string(buffer.data());
}

// Every defined printer's name, in the registry's order.
bool ListPrinters(std::vector<std::u16string>& names) {
    names.clear();
    HKEY printers;
    LSTATUS s = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, &printers);
    if (s == ERROR_FILE_NOT_FOUND) return true;  // no printer was ever defined
    if (s != ERROR_SUCCESS) return false;
    for (DWORD i = 0;; ++i) {
        WCHAR keyName[260];
        DWORD cch = 260;
        s = RegEnumKeyExW(printers, i, keyName, &cch, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        if (s != ERROR_SUCCESS) {
            RegCloseKey(printers);
            return false;
        }
        std::u16string name = ReadPrinterName(printers, std::u16string(keyName, cch));
        if (!name.empty()) names.push_back(name);
    }
    RegCloseKey(printers);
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
