// The print spooler's client side. Printers and their drivers live in the registry where
// Windows keeps them:
//   HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>   ("Name", "Printer Driver",
//        "Port"; printer data below it in "PrinterDriverData" and its sub keys)
//   HKLM\SYSTEM\CurrentControlSet\Control\Print\Environments\Windows x64\Drivers\Version-3\<driver>
//        ("Driver", "Data File", "Configuration File", "Help File", "Dependent Files")
// Jobs are kept in memory only (per machine root), as the spooler keeps its queue.
//
// Printer handles do not enforce their access rights: SetPrinterDataExW and friends work on a
// handle opened with PRINTER_ACCESS_USE as well.
#include "kernel/platform_internal.h"
#include "registry/registry_values.h"
#include "spooler/printdc_internal.h"

#include <win/printerdefaults.h>

#include <kwplat/control.h>
#include <kwplat/queue.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

using namespace KwPlatInternal;

namespace {

const std::u16string kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
const std::u16string kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\";
const std::u16string kEnvironment = u"Windows x64";
const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const std::u16string kDataKey = u"PrinterDriverData";

// Backslashes cannot be in a key name: the spooler writes them as commas.
std::u16string KeyName(std::u16string name) {
    for (auto& c : name) {
        if (c == u'\\') c = u',';
    }
    return name;
}

class PrinterObject : public KernelObject {
public:
    PrinterObject() : KernelObject(Kind::Printer) {}
    std::u16string name;  // as defined
    DWORD access = 0;     // as asked for when opened
};

std::shared_ptr<PrinterObject> GetPrinter(HANDLE h) {
    auto o = LookupHandle(h, KernelObject::Kind::Printer);
    return std::static_pointer_cast<PrinterObject>(o);
}

// ---- Registry helpers ----------------------------------------------------------------------

LSTATUS SetString(HKEY key, const char16_t* name, const std::u16string& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

bool ReadValue(HKEY key, const char16_t* name, DWORD& type, std::string& bytes) {
    // One read, not a size query and then the data: each is a look at the hive.
    RegistryValueRead value{name};
    if (ReadRegistryValues(key, &value, 1) != ERROR_SUCCESS || value.status != ERROR_SUCCESS) return false;
    type = value.type;
    bytes = std::move(value.data);
    return true;
}

// A string value's text as read (REG_MULTI_SZ keeps its inner NULs).
std::u16string StringOf(DWORD type, const std::string& bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    auto nul = s.find(u'\0');
    if (nul != std::u16string::npos && type != REG_MULTI_SZ) s.resize(nul);
    return s;
}

std::u16string StringOf(const RegistryValueRead& value) {
    return value.status == ERROR_SUCCESS ? StringOf(value.type, value.data) : std::u16string();
}

struct PrinterInfo {
    DWORD attributes = 0x00000040;  // PRINTER_ATTRIBUTE_LOCAL unless the queue says otherwise
    std::u16string name, driver, port;
};

// The stored definition of a printer (the spelling as defined), false when there is none. The
// driver's files are its record's (ReadDriverRecord), read only where they are asked for.
bool LoadPrinter(const std::u16string& name, PrinterInfo& info) {
    // The key's values are read together under one look at the registry: a printer is looked
    // up on every open and every query, and a look at the hive per value made listing many
    // printers slow.
    RegistryReadScope scope;
    RegistryValueRead queue[] = {{u"Name"}, {u"Printer Driver"}, {u"Port"}, {u"Attributes"}};
    if (ReadRegistryValues(HKEY_LOCAL_MACHINE, (kPrintersKey + KeyName(name)).c_str(), KEY_READ, queue,
                           std::size(queue)) != ERROR_SUCCESS) {
        return false;
    }
    info.name = StringOf(queue[0]);
    info.driver = StringOf(queue[1]);
    info.port = StringOf(queue[2]);
    if (queue[3].status == ERROR_SUCCESS && queue[3].type == REG_DWORD && queue[3].data.size() == sizeof(DWORD)) {
        DWORD attributes = 0;
        std::memcpy(&attributes, queue[3].data.data(), sizeof attributes);
        info.attributes = attributes;
    }
    if (info.name.empty()) return false;
    return true;
}

// A file name placed in the driver folder; full paths stay as they are.
std::u16string DriverFile(const std::u16string& file) {
    if (file.empty() || file.find_first_of(u"\\/:") != std::u16string::npos) return file;
    return kDriverFolder + file;
}

// Calls each(offset, length, bare) for each dependent file of the value, in UTF-16 code units of
// its bytes, as the spooler reads the list: a REG_MULTI_SZ up to its first empty string, any
// other type as one string up to its first NUL. Bare: a name without a folder, which DriverFile
// places in the driver folder.
template <typename Each>
void ForEachDependent(const RegistryValueRead& value, Each each) {
    if (value.status != ERROR_SUCCESS) return;
    const char* bytes = value.data.data();
    const size_t units = value.data.size() / 2;
    const bool multi = value.type == REG_MULTI_SZ;
    for (size_t start = 0; start < units;) {
        size_t stop = start;
        bool bare = true;
        for (; stop < units; ++stop) {
            char16_t c;
            std::memcpy(&c, bytes + 2 * stop, sizeof c);
            if (c <= u':') {
                if (c == u'\0') break;
                if (c == u'/' || c == u':') bare = false;
            } else if (c == u'\\') {
                bare = false;
            }
        }
        if (stop == start) break;
        each(start, stop - start, bare);
        if (!multi) break;
        start = stop + 1;
    }
}

// A driver's files as its key gives them: the four single files as text, and the dependent files
// as the value's bytes with where each name lies in them. A driver lists every file of its
// folder, well over a hundred: the record is made once for each content of the driver's key,
// kept while the key reads the same, and packed straight from those bytes into the caller's
// buffer, with no copy of the list between (a fresh process pays for each page of memory it
// first touches, and the list is tens of kilobytes).
struct DriverRecord {
    std::u16string driverPath, dataFile, configFile, helpFile;
    RegistryValueRead dependent{u"Dependent Files"};
    struct Name {
        uint32_t start, length;  // in UTF-16 code units of the value's bytes
        bool bare;               // placed in the driver folder
    };
    std::vector<Name> names;
    size_t dependentUnits = 0;  // the packed multi-sz with its final NUL; 0: none (a null field)
};

std::shared_ptr<const DriverRecord> ReadDriverRecord(const std::u16string& driver) {
    RegistryValueRead values[] = {
        {u"Driver"}, {u"Data File"}, {u"Configuration File"}, {u"Help File"}, {u"Dependent Files"}};
    constexpr size_t kValues = std::size(values);
    if (ReadRegistryValues(HKEY_LOCAL_MACHINE, (kDriversKey + KeyName(driver)).c_str(), KEY_READ, values, kValues) !=
        ERROR_SUCCESS) {
        return std::make_shared<const DriverRecord>();
    }
    // The single files' values as read; the list's are the record's own.
    struct Built {
        LSTATUS status[kValues - 1];
        DWORD type[kValues - 1];
        std::string data[kValues - 1];
        std::shared_ptr<const DriverRecord> record;
    };
    static std::mutex mutex;
    static auto* built = new std::map<std::u16string, Built>();  // by the driver's name
    const auto same = [&](const Built& b) {
        for (size_t i = 0; i + 1 < kValues; ++i) {
            if (b.status[i] != values[i].status || b.type[i] != values[i].type || b.data[i] != values[i].data) {
                return false;
            }
        }
        const RegistryValueRead& list = b.record->dependent;
        return list.status == values[4].status && list.type == values[4].type && list.data == values[4].data;
    };
    std::lock_guard<std::mutex> lock(mutex);
    Built& entry = (*built)[driver];
    if (entry.record && same(entry)) return entry.record;
    auto record = std::make_shared<DriverRecord>();
    record->driverPath = DriverFile(StringOf(values[0]));
    record->dataFile = DriverFile(StringOf(values[1]));
    record->configFile = DriverFile(StringOf(values[2]));
    record->helpFile = DriverFile(StringOf(values[3]));
    record->dependent = std::move(values[4]);
    size_t units = 0;
    ForEachDependent(record->dependent, [&](size_t start, size_t length, bool bare) {
        record->names.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(length), bare});
        units += length + 1 + (bare ? kDriverFolder.size() : 0);
    });
    record->dependentUnits = units ? units + 1 : 0;
    for (size_t i = 0; i + 1 < kValues; ++i) {
        entry.status[i] = values[i].status;
        entry.type[i] = values[i].type;
        entry.data[i] = std::move(values[i].data);
    }
    entry.record = std::move(record);
    return entry.record;
}

// ---- Jobs ------------------------------------------------------------------------------------

std::mutex& JobsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::pair<std::string, std::u16string>, std::vector<KwPlat::JobDefinition>>& Jobs() {
    static auto* jobs = new std::map<std::pair<std::string, std::u16string>, std::vector<KwPlat::JobDefinition>>();
    return *jobs;
}
std::pair<std::string, std::u16string> JobKey(const std::u16string& printer) {
    return {MachineRoot(), FoldString(printer)};
}

// ---- Packing structures with their strings into the caller's buffer -------------------------

// A string field of a structure: a text, a driver's dependent files (a multi-sz packed from its
// record, each bare name placed in the driver folder), or null.
struct PackItem {
    PackItem(const std::u16string* t) : text(t) {}  // NOLINT: a text or null, as the fields list them
    explicit PackItem(const DriverRecord& record) : files(&record) {}
    const std::u16string* text = nullptr;
    const DriverRecord* files = nullptr;
};

class Packer {
public:
    explicit Packer(size_t fixed) : size_(fixed) {}
    // First pass: count the string; second pass: place it.
    void Count(const PackItem& item) {
        if (item.text) size_ += (item.text->size() + 1) * sizeof(WCHAR);
        if (item.files) size_ += item.files->dependentUnits * sizeof(WCHAR);
    }
    size_t Size() const { return size_; }
    void Begin(BYTE* buffer, size_t fixed) {
        base_ = buffer;
        at_ = fixed;
    }
    LPWSTR Place(const PackItem& item) {
        if (item.files) return PlaceFiles(*item.files);
        const std::u16string* s = item.text;
        if (!s) return nullptr;
        auto* p = reinterpret_cast<LPWSTR>(base_ + at_);
        std::memcpy(p, s->c_str(), (s->size() + 1) * sizeof(WCHAR));
        at_ += (s->size() + 1) * sizeof(WCHAR);
        return p;
    }

private:
    LPWSTR PlaceFiles(const DriverRecord& record) {
        if (record.dependentUnits == 0) return nullptr;
        auto* p = reinterpret_cast<LPWSTR>(base_ + at_);
        static constexpr char16_t kNul = u'\0';
        const char* bytes = record.dependent.data.data();
        for (const DriverRecord::Name& name : record.names) {
            if (name.bare) {
                std::memcpy(base_ + at_, kDriverFolder.data(), kDriverFolder.size() * sizeof(WCHAR));
                at_ += kDriverFolder.size() * sizeof(WCHAR);
            }
            std::memcpy(base_ + at_, bytes + 2 * size_t(name.start), name.length * sizeof(WCHAR));
            at_ += name.length * sizeof(WCHAR);
            std::memcpy(base_ + at_, &kNul, sizeof kNul);
            at_ += sizeof kNul;
        }
        std::memcpy(base_ + at_, &kNul, sizeof kNul);
        at_ += sizeof kNul;
        return p;
    }

    size_t size_;
    BYTE* base_ = nullptr;
    size_t at_ = 0;
};

// Strings of a structure in field order (null for a null field); `fill` sets the fields from
// the placed pointers. Handles the size query: FALSE with ERROR_INSUFFICIENT_BUFFER and the
// size needed when the buffer is missing or small.
// A tail (a DEVMODE) goes last, 8-byte aligned; `tailAt` receives where it was placed.
template <typename Struct, typename Fill>
BOOL PackOut(const std::vector<PackItem>& strings, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded,
             Fill fill, const std::string* tail = nullptr, BYTE** tailAt = nullptr) {
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Packer packer(sizeof(Struct));
    for (const PackItem& s : strings) packer.Count(s);
    const size_t tailOffset = (packer.Size() + 7) & ~size_t(7);
    const size_t total = tail ? tailOffset + tail->size() : packer.Size();
    *pcbNeeded = static_cast<DWORD>(total);
    if (!buffer || cbBuf < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(buffer, 0, sizeof(Struct));
    packer.Begin(buffer, sizeof(Struct));
    std::vector<LPWSTR> placed;
    placed.reserve(strings.size());
    for (const PackItem& s : strings) placed.push_back(packer.Place(s));
    if (tail && tailAt) {
        std::memcpy(buffer + tailOffset, tail->data(), tail->size());
        *tailAt = buffer + tailOffset;
    }
    fill(*reinterpret_cast<Struct*>(buffer), placed);
    return TRUE;
}

BOOL FailBool(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// "PrinterDriverData" or "PrinterDriverData\sub" below the printer's key.
bool DataKeyPath(const PrinterObject& printer, LPCWSTR keyName, std::u16string& path) {
    if (!keyName || !*keyName || keyName[0] == u'\\') return false;
    // Made in one buffer: every read of a printer's data makes this path.
    const size_t keyLength = std::char_traits<char16_t>::length(keyName);
    path.clear();
    path.reserve(kPrintersKey.size() + printer.name.size() + 1 + keyLength);
    path += kPrintersKey;
    const size_t nameAt = path.size();
    path += printer.name;
    // The printer name as KeyName writes it.
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(nameAt), path.end(), u'\\', u',');
    path += u'\\';
    path.append(keyName, keyLength);
    return true;
}


// ---- Default DEVMODEs -----------------------------------------------------------------------
// Where Windows keeps them: the printer's global default as "Default DevMode" of its key, each
// user's own below HKCU\Printers\DevModePerUser, one value per printer.

const std::u16string kPerUserDevmodeKey = u"Printers\\DevModePerUser";
constexpr const char16_t* kGlobalDevmodeValue = u"Default DevMode";

// The DEVMODE's bytes when its header is sound: a public part that reaches dmDriverExtra and
// no more than a DEVMODE can hold; false otherwise.
bool DevmodeBytes(const DEVMODEW* devmode, std::string& bytes) {
    constexpr DWORD kHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (!devmode || devmode->dmSize < kHeaderEnd) return false;
    const size_t total = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    bytes.assign(reinterpret_cast<const char*>(devmode), total);
    return true;
}

// A stored DEVMODE is handed out only when it is still whole.
bool IsWholeDevmode(const std::string& bytes) {
    constexpr size_t kHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (bytes.size() < kHeaderEnd) return false;
    DEVMODEW header{};
    std::memcpy(&header, bytes.data(), kHeaderEnd);
    return header.dmSize >= kHeaderEnd && static_cast<size_t>(header.dmSize) + header.dmDriverExtra == bytes.size();
}

bool ReadStoredDevmode(HKEY root, const std::u16string& path, const std::u16string& value, std::string& bytes) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    const bool found = ReadValue(key, value.c_str(), type, bytes);
    RegCloseKey(key);
    return found && type == REG_BINARY && IsWholeDevmode(bytes);
}

// The driver's default DEVMODE of each printer, as a spooler has it from the driver: the
// printer's global default until one is stored. Held by this process only, never written.
std::mutex& DriverDefaultsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::u16string, std::string>& DriverDefaults() {
    static std::map<std::u16string, std::string> defaults;
    return defaults;
}

// A printer's name as the key of its driver default: names are compared without letter case.
std::u16string DriverDefaultKey(const std::u16string& printer) {
    std::u16string key = KeyName(printer);
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return key;
}

bool ReadGlobalDevmode(const std::u16string& printer, std::string& bytes) {
    if (ReadStoredDevmode(HKEY_LOCAL_MACHINE, kPrintersKey + KeyName(printer), kGlobalDevmodeValue, bytes)) return true;
    std::lock_guard<std::mutex> lock(DriverDefaultsMutex());
    auto it = DriverDefaults().find(DriverDefaultKey(printer));
    if (it == DriverDefaults().end()) return false;
    bytes = it->second;
    return true;
}

bool ReadUserDevmode(const std::u16string& printer, std::string& bytes) {
    return ReadStoredDevmode(HKEY_CURRENT_USER, kPerUserDevmodeKey, printer, bytes);
}

DWORD WriteStoredDevmode(HKEY root, const std::u16string& path, const std::u16string& value, const std::string* bytes) {
    HKEY key;
    LSTATUS s = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return static_cast<DWORD>(s);
    if (bytes) {
        s = RegSetValueExW(key, value.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes->data()),
                           static_cast<DWORD>(bytes->size()));
    } else {
        s = RegDeleteValueW(key, value.c_str());
        if (s == ERROR_FILE_NOT_FOUND) s = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return static_cast<DWORD>(s);
}

// A one-pointer record (levels 8 and 9) with its DEVMODE behind it, or a null pointer when
// there is none.
BOOL PackDevmodeOut(const std::string* devmode, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    constexpr size_t kRecord = sizeof(PRINTER_INFO_8W);
    const size_t needed = kRecord + (devmode ? devmode->size() : 0);
    *pcbNeeded = static_cast<DWORD>(needed);
    if (!buffer || cbBuf < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    PRINTER_INFO_8W record{};
    if (devmode) {
        std::memcpy(buffer + kRecord, devmode->data(), devmode->size());
        record.pDevMode = reinterpret_cast<DEVMODEW*>(buffer + kRecord);
    }
    std::memcpy(buffer, &record, kRecord);
    return TRUE;
}
}  // namespace

namespace KwPlat {

bool AddPrinter(const PrinterDefinition& printer) {
    if (printer.name.empty() || printer.driverName.empty()) return false;
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kPrintersKey + KeyName(printer.name)).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool ok = SetString(key, u"Name", printer.name) == ERROR_SUCCESS &&
              SetString(key, u"Printer Driver", printer.driverName) == ERROR_SUCCESS &&
              SetString(key, u"Port", printer.portName) == ERROR_SUCCESS;
    HKEY data;
    if (ok && RegCreateKeyExW(key, kDataKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr) ==
                  ERROR_SUCCESS) {
        RegCloseKey(data);
    } else {
        ok = false;
    }
    RegCloseKey(key);
    if (!ok) return false;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kDriversKey + KeyName(printer.driverName)).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    std::u16string multi;
    for (const auto& f : printer.dependentFiles) {
        if (f.empty()) continue;
        multi += f;
        multi.push_back(u'\0');
    }
    multi.push_back(u'\0');
    ok = SetString(key, u"Driver", printer.driverPath) == ERROR_SUCCESS &&
         SetString(key, u"Data File", printer.dataFile) == ERROR_SUCCESS &&
         SetString(key, u"Configuration File", printer.configFile) == ERROR_SUCCESS &&
         SetString(key, u"Help File", u"") == ERROR_SUCCESS &&
         RegSetValueExW(key, u"Dependent Files", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                        static_cast<DWORD>(multi.size() * sizeof(WCHAR))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool SetDriverDefaultDevmode(const std::u16string& printerName, const DEVMODEW* devmode) {
    std::lock_guard<std::mutex> lock(DriverDefaultsMutex());
    if (!devmode) {
        DriverDefaults().erase(DriverDefaultKey(printerName));
        return true;
    }
    std::string bytes;
    if (!DevmodeBytes(devmode, bytes)) return false;
    DriverDefaults()[DriverDefaultKey(printerName)] = std::move(bytes);
    return true;
}

bool DeletePrinter(const std::u16string& name) {
    PrinterInfo info;
    if (!LoadPrinter(name, info)) return false;
    {
        std::lock_guard<std::mutex> lock(JobsMutex());
        Jobs().erase(JobKey(info.name));
    }
    return RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kPrintersKey + KeyName(name)).c_str()) == ERROR_SUCCESS;
}

std::u16string GetDriverFolder() { return kDriverFolder; }

bool SetPrinterAttributes(const std::u16string& name, unsigned long attributes) {
    PrinterInfo info;
    if (!LoadPrinter(name, info)) return false;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kPrintersKey + KeyName(name)).c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD value = static_cast<DWORD>(attributes);
    const bool ok = RegSetValueExW(key, u"Attributes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

}  // namespace KwPlat

namespace KwPlatInternal {

std::vector<KwPlat::JobDefinition> ListPrinterJobs(const std::u16string& printerName) {
    PrinterInfo info;
    if (!LoadPrinter(printerName, info)) return {};
    std::lock_guard<std::mutex> lock(JobsMutex());
    auto it = Jobs().find(JobKey(info.name));
    return it == Jobs().end() ? std::vector<KwPlat::JobDefinition>() : it->second;
}

bool EditPrinterJobs(const std::u16string& printerName,
                     const std::function<void(std::vector<KwPlat::JobDefinition>&)>& edit) {
    PrinterInfo info;
    if (!LoadPrinter(printerName, info)) return false;
    std::lock_guard<std::mutex> lock(JobsMutex());
    edit(Jobs()[JobKey(info.name)]);
    return true;
}

}  // namespace KwPlatInternal

namespace KwPlat {

bool AddJob(const std::u16string& printerName, const JobDefinition& job) {
    PrinterInfo info;
    if (!LoadPrinter(printerName, info)) return false;
    std::lock_guard<std::mutex> lock(JobsMutex());
    auto& list = Jobs()[JobKey(info.name)];
    for (auto& j : list) {
        if (j.jobId == job.jobId) {
            j = job;
            return true;
        }
    }
    list.push_back(job);
    return true;
}

}  // namespace KwPlat

BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    if (!phPrinter) return FailBool(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    if (!pPrinterName || !*pPrinterName) return FailBool(ERROR_CALL_NOT_IMPLEMENTED);  // the print server
    PrinterInfo info;
    if (!LoadPrinter(pPrinterName, info)) return FailBool(ERROR_INVALID_PRINTER_NAME);
    auto printer = std::make_shared<PrinterObject>();
    printer->name = info.name;
    printer->access = pDefault && pDefault->DesiredAccess ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
    *phPrinter = AddHandle(printer);
    return TRUE;
}

namespace {

struct ClosedCallbacks {
    std::shared_mutex mutex;
    std::vector<std::pair<KwPlat::PrinterClosedCallback, void*>> list;
};
ClosedCallbacks& Closed() {
    static ClosedCallbacks* callbacks = new ClosedCallbacks();  // outlives the modules' static objects
    return *callbacks;
}

}  // namespace

namespace KwPlat {

void AddPrinterClosedCallback(PrinterClosedCallback callback, void* context) {
    if (!callback) return;
    auto& c = Closed();
    std::unique_lock<std::shared_mutex> lock(c.mutex);
    c.list.emplace_back(callback, context);
}

void RemovePrinterClosedCallback(PrinterClosedCallback callback, void* context) {
    auto& c = Closed();
    std::unique_lock<std::shared_mutex> lock(c.mutex);
    auto it = std::find(c.list.begin(), c.list.end(), std::make_pair(callback, context));
    if (it != c.list.end()) c.list.erase(it);
}

}  // namespace KwPlat

BOOL ClosePrinter(HANDLE hPrinter) {
    if (!RemoveHandle(hPrinter, KernelObject::Kind::Printer)) return FailBool(ERROR_INVALID_HANDLE);
    auto& c = Closed();
    std::shared_lock<std::shared_mutex> lock(c.mutex);
    for (const auto& [callback, context] : c.list) callback(hPrinter, context);
    return TRUE;
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return FailBool(ERROR_INVALID_HANDLE);
    if (pEnvironment && !EqualsNoCase(pEnvironment, kEnvironment)) return FailBool(ERROR_INVALID_ENVIRONMENT);
    PrinterInfo info;
    std::shared_ptr<const DriverRecord> record;
    {
        // Both keys under one look at the registry.
        RegistryReadScope scope;
        if (!LoadPrinter(printer->name, info)) return FailBool(ERROR_INVALID_PRINTER_NAME);
        record = ReadDriverRecord(info.driver);
    }
    const std::u16string &driverPath = record->driverPath, &dataFile = record->dataFile,
                         &configFile = record->configFile, &helpFile = record->helpFile;
    const std::u16string dataType = u"RAW";
    auto opt = [](const std::u16string& s) { return s.empty() ? nullptr : &s; };
    switch (Level) {
    case 1:
        return PackOut<DRIVER_INFO_1W>({&info.driver}, pDriverInfo, cbBuf, pcbNeeded,
                                       [](DRIVER_INFO_1W& d, const std::vector<LPWSTR>& p) { d.pName = p[0]; });
    case 2:
        return PackOut<DRIVER_INFO_2W>(
            {&info.driver, &kEnvironment, opt(driverPath), opt(dataFile), opt(configFile)}, pDriverInfo, cbBuf,
            pcbNeeded, [](DRIVER_INFO_2W& d, const std::vector<LPWSTR>& p) {
                d.cVersion = 3;
                d.pName = p[0];
                d.pEnvironment = p[1];
                d.pDriverPath = p[2];
                d.pDataFile = p[3];
                d.pConfigFile = p[4];
            });
    case 3:
        return PackOut<DRIVER_INFO_3W>(
            {&info.driver, &kEnvironment, opt(driverPath), opt(dataFile), opt(configFile), opt(helpFile),
             PackItem(*record), nullptr, &dataType},
            pDriverInfo, cbBuf, pcbNeeded, [](DRIVER_INFO_3W& d, const std::vector<LPWSTR>& p) {
                d.cVersion = 3;
                d.pName = p[0];
                d.pEnvironment = p[1];
                d.pDriverPath = p[2];
                d.pDataFile = p[3];
                d.pConfigFile = p[4];
                d.pHelpFile = p[5];
                d.pDependentFiles = p[6];
                d.pMonitorName = p[7];
                d.pDefaultDataType = p[8];
            });
    default: return FailBool(ERROR_INVALID_LEVEL);
    }
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return FailBool(ERROR_INVALID_HANDLE);
    PrinterInfo info;
    if (!LoadPrinter(printer->name, info)) return FailBool(ERROR_INVALID_PRINTER_NAME);
    DWORD jobs = 0;
    {
        std::lock_guard<std::mutex> lock(JobsMutex());
        auto it = Jobs().find(JobKey(info.name));
        if (it != Jobs().end()) jobs = static_cast<DWORD>(it->second.size());
    }
    const std::u16string empty, description = info.name + u"," + info.driver + u",", processor = u"winprint",
                                dataType = u"RAW";
    switch (Level) {
    case 1:
        return PackOut<PRINTER_INFO_1W>({&description, &info.name, &empty}, pPrinter, cbBuf, pcbNeeded,
                                        [](PRINTER_INFO_1W& p, const std::vector<LPWSTR>& s) {
                                            p.Flags = 0x00800000;  // PRINTER_ENUM_ICON8
                                            p.pDescription = s[0];
                                            p.pName = s[1];
                                            p.pComment = s[2];
                                        });
    case 2: {
        // The DEVMODE a user gets: that user's own default, else the printer's global one.
        std::string devmode;
        const bool hasDevmode = ReadUserDevmode(info.name, devmode) || ReadGlobalDevmode(info.name, devmode);
        BYTE* placedDevmode = nullptr;
        return PackOut<PRINTER_INFO_2W>(
            {&info.name, &empty, &info.port, &info.driver, &empty, &empty, &empty, &processor, &dataType, &empty},
            pPrinter, cbBuf, pcbNeeded, [jobs, &placedDevmode, &info](PRINTER_INFO_2W& p, const std::vector<LPWSTR>& s) {
                p.pServerName = nullptr;
                p.pPrinterName = s[0];
                p.pShareName = s[1];
                p.pPortName = s[2];
                p.pDriverName = s[3];
                p.pComment = s[4];
                p.pLocation = s[5];
                p.pDevMode = reinterpret_cast<DEVMODEW*>(placedDevmode);
                p.pSepFile = s[6];
                p.pPrintProcessor = s[7];
                p.pDatatype = s[8];
                p.pParameters = s[9];
                p.Attributes = info.attributes;
                p.Priority = 1;
                p.cJobs = jobs;
            },
            hasDevmode ? &devmode : nullptr, &placedDevmode);
    }
    case 4:
        return PackOut<PRINTER_INFO_4W>({&info.name}, pPrinter, cbBuf, pcbNeeded,
                                        [&info](PRINTER_INFO_4W& p, const std::vector<LPWSTR>& s) {
                                            p.pPrinterName = s[0];
                                            p.pServerName = nullptr;
                                            p.Attributes = info.attributes;
                                        });
    case 5:
        return PackOut<PRINTER_INFO_5W>({&info.name, &info.port}, pPrinter, cbBuf, pcbNeeded,
                                        [&info](PRINTER_INFO_5W& p, const std::vector<LPWSTR>& s) {
                                            p.pPrinterName = s[0];
                                            p.pPortName = s[1];
                                            p.Attributes = info.attributes;
                                            p.DeviceNotSelectedTimeout = 15000;
                                            p.TransmissionRetryTimeout = 45000;
                                        });
    case 8:
    case 9: {
        std::string devmode;
        const bool found = Level == 8 ? ReadGlobalDevmode(info.name, devmode) : ReadUserDevmode(info.name, devmode);
        return PackDevmodeOut(found ? &devmode : nullptr, pPrinter, cbBuf, pcbNeeded);
    }
    default: return FailBool(ERROR_INVALID_LEVEL);
    }
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return FailBool(ERROR_INVALID_HANDLE);
    if (Command != 0) return FailBool(ERROR_INVALID_PARAMETER);
    if (Level != 8 && Level != 9) return FailBool(ERROR_INVALID_LEVEL);
    if (!pPrinter) return FailBool(ERROR_INVALID_PARAMETER);
    PrinterInfo info;
    if (!LoadPrinter(printer->name, info)) return FailBool(ERROR_INVALID_PRINTER_NAME);
    PRINTER_INFO_8W record;
    std::memcpy(&record, pPrinter, sizeof record);
    std::string bytes;
    if (record.pDevMode && !DevmodeBytes(record.pDevMode, bytes)) return FailBool(ERROR_INVALID_PARAMETER);
    DWORD status = ERROR_SUCCESS;
    if (Level == 8) {
        // The printer's defaults for everyone: only a handle opened to administer the printer.
        if ((printer->access & PRINTER_ACCESS_ADMINISTER) == 0) return FailBool(ERROR_ACCESS_DENIED);
        if (!record.pDevMode) return FailBool(ERROR_INVALID_PARAMETER);
        status = WriteStoredDevmode(HKEY_LOCAL_MACHINE, kPrintersKey + KeyName(info.name), kGlobalDevmodeValue, &bytes);
    } else {
        status = WriteStoredDevmode(HKEY_CURRENT_USER, kPerUserDevmodeKey, info.name,
                                    record.pDevMode ? &bytes : nullptr);
    }
    if (status != ERROR_SUCCESS) return FailBool(status);
    return TRUE;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return FailBool(ERROR_INVALID_HANDLE);
    if (Level != 1 && Level != 2) return FailBool(ERROR_INVALID_LEVEL);
    PrinterInfo info;
    if (!LoadPrinter(printer->name, info)) return FailBool(ERROR_INVALID_PRINTER_NAME);
    KwPlat::JobDefinition job;
    DWORD position = 0;
    {
        std::lock_guard<std::mutex> lock(JobsMutex());
        auto it = Jobs().find(JobKey(info.name));
        if (it == Jobs().end()) return FailBool(ERROR_INVALID_PARAMETER);
        for (size_t i = 0; i < it->second.size(); ++i) {
            if (it->second[i].jobId == JobId) {
                job = it->second[i];
                position = static_cast<DWORD>(i + 1);
            }
        }
        if (!position) return FailBool(ERROR_INVALID_PARAMETER);  // no such job
    }
    auto opt = [](const std::u16string& s) { return s.empty() ? nullptr : &s; };
    if (Level == 1) {
        return PackOut<JOB_INFO_1W>(
            {&info.name, opt(job.machineName), opt(job.userName), opt(job.document), opt(job.datatype)}, pJob, cbBuf,
            pcbNeeded, [&](JOB_INFO_1W& j, const std::vector<LPWSTR>& s) {
                j.JobId = job.jobId;
                j.pPrinterName = s[0];
                j.pMachineName = s[1];
                j.pUserName = s[2];
                j.pDocument = s[3];
                j.pDatatype = s[4];
                j.Priority = job.priority;
                j.Position = position;
                j.TotalPages = job.totalPages;
            });
    }
    const std::u16string processor = u"winprint", empty;
    return PackOut<JOB_INFO_2W>({&info.name, opt(job.machineName), opt(job.userName), opt(job.document),
                                 opt(job.userName), opt(job.datatype), &processor, &empty, &info.driver},
                                pJob, cbBuf, pcbNeeded, [&](JOB_INFO_2W& j, const std::vector<LPWSTR>& s) {
                                    j.JobId = job.jobId;
                                    j.pPrinterName = s[0];
                                    j.pMachineName = s[1];
                                    j.pUserName = s[2];
                                    j.pDocument = s[3];
                                    j.pNotifyName = s[4];
                                    j.pDatatype = s[5];
                                    j.pPrintProcessor = s[6];
                                    j.pParameters = s[7];
                                    j.pDriverName = s[8];
                                    j.Priority = job.priority;
                                    j.Position = position;
                                    j.TotalPages = job.totalPages;
                                });
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    std::u16string path;
    if (!DataKeyPath(*printer, pKeyName, path) || !pcbNeeded) return ERROR_INVALID_PARAMETER;
    // The key is opened and the value read under one look at the registry.
    RegistryValueRead value{pValueName};
    LSTATUS s = ReadRegistryValues(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ, &value, 1);
    if (s != ERROR_SUCCESS) return s == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : static_cast<DWORD>(s);
    if (value.status != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    const DWORD type = value.type;
    const std::string& bytes = value.data;
    if (pType) *pType = type;
    *pcbNeeded = static_cast<DWORD>(bytes.size());
    if (nSize < bytes.size() || (!pData && !bytes.empty())) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(pData, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                        DWORD cbData) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    std::u16string path;
    if (!DataKeyPath(*printer, pKeyName, path)) return ERROR_INVALID_PARAMETER;
    if (!pData && cbData) return ERROR_INVALID_PARAMETER;
    HKEY key;
    LSTATUS s = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return static_cast<DWORD>(s);
    s = RegSetValueExW(key, pValueName, 0, Type, pData, cbData);
    RegCloseKey(key);
    return static_cast<DWORD>(s);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    std::u16string path;
    if (!DataKeyPath(*printer, pKeyName, path)) return ERROR_INVALID_PARAMETER;
    HKEY key;
    LSTATUS s = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (s != ERROR_SUCCESS) return static_cast<DWORD>(s);
    s = RegDeleteValueW(key, pValueName);
    RegCloseKey(key);
    return static_cast<DWORD>(s);
}

DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
    auto printer = GetPrinter(hPrinter);
    if (!printer) return ERROR_INVALID_HANDLE;
    std::u16string path;
    if (!DataKeyPath(*printer, pKeyName, path) || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
    *pnEnumValues = 0;
    // The records, then each value's name and data; every part starts on a pointer's alignment,
    // as the records do.
    constexpr size_t kAlign = alignof(PRINTER_ENUM_VALUESW);
    const auto aligned = [](size_t n) { return (n + kAlign - 1) / kAlign * kAlign; };
    DWORD result = ERROR_SUCCESS;
    // The key is found and its values read under one look at the registry.
    const LSTATUS s = VisitRegistryValues(
        HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ, [&](const RegistryValueView* values, size_t count) {
            size_t needed = aligned(count * sizeof(PRINTER_ENUM_VALUESW));
            for (size_t i = 0; i < count; ++i) {
                needed += aligned((values[i].name.size() + 1) * sizeof(char16_t)) + aligned(values[i].data.size());
            }
            if (needed > 0xFFFFFFFFu) {
                result = ERROR_NOT_ENOUGH_MEMORY;
                return;
            }
            *pcbEnumValues = static_cast<DWORD>(needed);
            if (needed > cbEnumValues || (needed != 0 && !pEnumValues)) {
                result = ERROR_MORE_DATA;
                return;
            }
            BYTE* at = pEnumValues + aligned(count * sizeof(PRINTER_ENUM_VALUESW));
            for (size_t i = 0; i < count; ++i) {
                const RegistryValueView& v = values[i];
                PRINTER_ENUM_VALUESW record;
                std::memset(&record, 0, sizeof(record));
                const size_t nameBytes = (v.name.size() + 1) * sizeof(char16_t);
                record.pValueName = reinterpret_cast<LPWSTR>(at);
                record.cbValueName = static_cast<DWORD>(nameBytes);
                if (!v.name.empty()) std::memcpy(at, v.name.data(), nameBytes - sizeof(char16_t));
                std::memset(at + nameBytes - sizeof(char16_t), 0, sizeof(char16_t));
                at += aligned(nameBytes);
                record.dwType = v.type;
                record.pData = at;
                record.cbData = static_cast<DWORD>(v.data.size());
                if (!v.data.empty()) std::memcpy(at, v.data.data(), v.data.size());
                at += aligned(v.data.size());
                std::memcpy(pEnumValues + i * sizeof(PRINTER_ENUM_VALUESW), &record, sizeof(record));
            }
            *pnEnumValues = static_cast<DWORD>(count);
        });
    if (s != ERROR_SUCCESS) return s == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : static_cast<DWORD>(s);
    return result;
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
    return GetPrinterDataExW(hPrinter, kDataKey.c_str(), pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
    return SetPrinterDataExW(hPrinter, kDataKey.c_str(), pValueName, Type, pData, cbData);
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    return DeletePrinterDataExW(hPrinter, kDataKey.c_str(), pValueName);
}
