// The spooler side of the host: the sample printers, printer listing and the core's helper.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "base/strutil.h"
#include "host.h"

namespace KwHost {

// The framework's conversions, over the platform's code pages.
std::string Narrow(const std::u16string& text) { return Kwpf::WStringToUtf8(text); }

std::u16string Widen(const std::string& text) { return Kwpf::Utf8ToWString(text); }

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

namespace {

constexpr const char* kSampleModel = "KW-MF4500";

// The whole file; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    // Read in one block of the size the file has (a plug-in is megabytes), then whatever it
    // grew by meanwhile.
    const std::streamoff size = file.tellg();
    bytes.clear();
    if (size > 0) {
        file.seekg(0);
        bytes.resize(static_cast<size_t>(size));
        file.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(file.gcount()));
        if (file.bad()) return false;
        file.clear();
    }
    bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

#ifdef KWHOST_FAX_LIBRARY
constexpr const char* kFaxLibraryName = "kwdfax64.dll";
#endif

// Copies the model's files into the driver folder and defines the printer over them, with the
// PPD or GPD as its data file; a driver's own files (variants/) follow the model's.
void InstallSample(const std::string& modelsFolder, const std::u16string& name, const std::u16string& dataFileName,
                   const std::vector<std::string>& driverFiles = {}) {
    const std::filesystem::path source = std::filesystem::path(modelsFolder) / kSampleModel;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().filename().string());
        }
    }
    if (ec || files.empty()) {
        throw HostError{"cannot read the sample model folder " + source.string()};
    }
    std::sort(files.begin(), files.end());
    const std::u16string driverFolder = KwPlat::GetDriverFolder();
    const std::string hostFolder = KwPlat::MapPath(driverFolder);
    std::filesystem::create_directories(hostFolder, ec);
    KwPlat::PrinterDefinition printer;
    printer.name = name;
    printer.driverName = name;
    printer.dataFile = driverFolder + dataFileName;
    // A driver with a pre-configuration of its own does not also carry the model's: the first one
    // found would decide.
    auto isCfg = [](const std::string& file) { return std::filesystem::path(file).extension() == ".cfg"; };
    const bool ownCfg = std::any_of(driverFiles.begin(), driverFiles.end(), isCfg);
    for (const std::string& file : files) {
        InstallDriverFile((source / file).string(), (std::filesystem::path(hostFolder) / file).string());
        if (ownCfg && isCfg(file)) continue;
        printer.dependentFiles.push_back(driverFolder + Widen(file));
    }
    const std::filesystem::path variants = std::filesystem::path(modelsFolder) / "variants";
    for (const std::string& file : driverFiles) {
        InstallDriverFile((variants / file).string(), (std::filesystem::path(hostFolder) / file).string());
        printer.dependentFiles.push_back(driverFolder + Widen(file));
    }
#ifdef KWHOST_FAX_LIBRARY
    // The device's direct-fax library (the stand-in of the build), under the name the model's
    // description gives it, so that a fax job can ask for its destination and cover sheet.
    if (std::filesystem::exists(KWHOST_FAX_LIBRARY)) {
        InstallDriverFile(KWHOST_FAX_LIBRARY, (std::filesystem::path(hostFolder) / kFaxLibraryName).string(),
                          InstallMode::LinkLibrary);
        printer.dependentFiles.push_back(driverFolder + Widen(kFaxLibraryName));
    }
#endif
    if (!KwPlat::AddPrinter(printer)) {
        throw HostError{"cannot define the printer " + Narrow(name)};
    }
}

std::vector<std::u16string> EnumPrinterNames() {
    DWORD needed = 0, count = 0;
    // A first buffer that holds the list of most machines (a thousand printers' records and
    // names), so that the spooler lists them once rather than once for the size and once more.
    std::vector<BYTE> buffer(64 * 1024);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                       &count)) {
        const DWORD error = GetLastError();
        buffer.assign(needed ? needed : 1, 0);
        if (error != ERROR_INSUFFICIENT_BUFFER ||
            !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) {
            throw HostError{"the spooler cannot list the printers (error " + std::to_string(GetLastError()) + ")"};
        }
    }
    std::vector<std::u16string> names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (info[i].pPrinterName) {
            names.emplace_back(info[i].pPrinterName);
        }
    }
    return names;
}

bool EndsWithNoCase(const std::u16string& text, const std::u16string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        char16_t a = text[text.size() - end.size() + i], b = end[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

namespace {

// What a file was when this process last installed it or found it installed: a host that
// prints again and again looks at the two files' records, not at their megabytes.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
             st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    return true;
}

// A library installed as a second name of the built file: a build writes a new file rather than
// rewriting the old one in place, so the installed name keeps what it was given, and a machine
// root holding the libraries costs no copies of them. Only libraries are linked: a data file
// that a test changes in place would change the model's own file with it.
bool LinkInto(const std::string& source, std::string& temporary) {
    // A name that nobody holds yet: made as a file, then given up for the link.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    close(fd);
    unlink(temporary.c_str());
    return link(source.c_str(), temporary.c_str()) == 0;
}

struct InstalledPair {
    FileStamp source;
    FileStamp target;
};

std::map<std::string, InstalledPair>& InstalledFiles() {
    static std::map<std::string, InstalledPair> files;
    return files;
}

}  // namespace

void InstallDriverFile(const std::string& source, const std::string& target, InstallMode mode) {
    InstalledPair now;
    const bool stamped = StampOf(source, now.source) && StampOf(target, now.target);
    if (stamped) {
        if (now.source.dev == now.target.dev && now.source.ino == now.target.ino) {
            return;  // the installed name is a link to the file itself
        }
        auto known = InstalledFiles().find(target);
        if (known != InstalledFiles().end() && known->second.source == now.source &&
            known->second.target == now.target) {
            return;  // neither file changed since this process saw them the same
        }
    }
    InstalledFiles().erase(target);
    const auto remember = [&] {
        InstalledPair seen;
        if (StampOf(source, seen.source) && StampOf(target, seen.target)) InstalledFiles()[target] = seen;
    };
    std::string bytes;
    if (!ReadWhole(source, bytes)) {
        throw HostError{"cannot read " + source};
    }
    std::string installed;
    struct stat current {};
    // A file of another size is another file; only one of the same size is compared.
    const bool sameSize = stat(target.c_str(), &current) == 0 && static_cast<size_t>(current.st_size) == bytes.size();
    if (sameSize && ReadWhole(target, installed) && installed == bytes) {
        remember();
        return;  // the same file: a host that has it loaded keeps it, nothing is written
    }
    // Copied over in place, a library that another host has mapped would change under it; a
    // new file renamed over the old one leaves that host the old one.
    std::string temporary = target + ".XXXXXX";
    if (mode == InstallMode::LinkLibrary && LinkInto(source, temporary)) {
        if (rename(temporary.c_str(), target.c_str()) == 0) {
            remember();
            return;
        }
        unlink(temporary.c_str());
    }
    // The link may have failed (the machine root on another filesystem than the build): mkstemp
    // filled in the template for it, and the copy needs a template of its own.
    temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    bool ok = fd >= 0 && WriteAll(fd, bytes) && (!KwPlat::MachineWritesSync() || fsync(fd) == 0);
    if (fd >= 0) {
        ok = close(fd) == 0 && ok;
        struct stat st {};
        ok = ok && stat(source.c_str(), &st) == 0 && chmod(temporary.c_str(), st.st_mode & 0755) == 0 &&
             rename(temporary.c_str(), target.c_str()) == 0;
        if (!ok) unlink(temporary.c_str());
    }
    if (!ok) {
        throw HostError{"cannot install " + source + " as " + target + ": " + std::strerror(errno)};
    }
    remember();
}

void EnsureSamplePrinters(const std::string& modelsFolder) {
    // Only whether there is a printer matters: the size query of the list says it.
    DWORD needed = 0, count = 0;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
        return;
    }
    if (!EnumPrinterNames().empty()) {
        return;
    }
    InstallSample(modelsFolder, kSamplePSPrinter, u"kwmf4500.ppd", {"kwmf4500_ps.dxdt"});
    InstallSample(modelsFolder, kSamplePCLPrinter, u"kwmf4500.gpd", {"kwmf4500_pcl.dxdt"});
    // The ZRN driver is the PCL driver's (its paper sources and save dialog) with its own page
    // language on top.
    InstallSample(modelsFolder, kSampleZRNPrinter, u"kwmf4500.gpd", {"kwmf4500_pcl.dxdt", "kwmf4500_zrn.dxdt"});
    InstallSample(modelsFolder, kSampleZRNFitPrinter, u"kwmf4500.gpd",
                  {"kwmf4500_pcl.dxdt", "kwmf4500_zrn.dxdt", "kwmf4500_zrn_second.dxdt"});
    InstallSample(modelsFolder, kSampleSecurePSPrinter, u"kwmf4500.ppd", {"kwmf4500_ps.dxdt", "kwmf4500_jobtype.cfg"});
    // The PCL driver as a site's administrator ships it: customised, with a locked setting.
    InstallSample(modelsFolder, kSampleLockedPrinter, u"kwmf4500.gpd",
                  {"kwmf4500_pcl.dxdt", "kwmf4500_customised.dxdt", "kwmf4500_locked.dxdt"});
}

PrinterHandle::PrinterHandle(const std::u16string& name) {
    std::u16string copy = name;
    if (!OpenPrinterW(copy.data(), &handle_, nullptr)) {
        handle_ = nullptr;
        throw HostError{"cannot open the printer " + Narrow(name) + " (error " + std::to_string(GetLastError()) + ")"};
    }
}

PrinterHandle::~PrinterHandle() {
    if (handle_) {
        ClosePrinter(handle_);
    }
}

namespace {

PrinterInfo DescribePrinter(const std::u16string& name) {
    PrinterHandle printer(name);
    PrinterInfo info;
    info.name = name;
    // A buffer that holds most drivers' answer, so that listing printers asks once per printer.
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    if (!GetPrinterDriverW(printer.get(), nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) {
            throw HostError{"cannot read the driver of the printer " + Narrow(name)};
        }
        buffer.assign(needed, 0);
        if (!GetPrinterDriverW(printer.get(), nullptr, 2, buffer.data(), needed, &needed)) {
            throw HostError{"cannot read the driver of the printer " + Narrow(name)};
        }
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    info.driver = driver->pName ? driver->pName : u"";
    info.dataFile = driver->pDataFile ? driver->pDataFile : u"";
    if (EndsWithNoCase(info.dataFile, u".ppd")) {
        info.core = CoreKind::PostScript;
    } else if (EndsWithNoCase(info.dataFile, u".gpd")) {
        info.core = CoreKind::Unidrv;
    } else {
        throw HostError{"the printer " + Narrow(name) + " has no PPD or GPD data file: this host cannot play its core"};
    }
    return info;
}

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
    std::vector<PrinterInfo> printers;
    for (const std::u16string& name : EnumPrinterNames()) {
        try {
            printers.push_back(DescribePrinter(name));
        } catch (const HostError&) {
            // A printer the host cannot play is left out of the list.
        }
    }
    return printers;
}

PrinterInfo FindPrinter(const std::u16string& name) { return DescribePrinter(name); }

IPrintCoreHelper* CreateCoreHelper(const PrinterInfo& printer, DEVMODEW* devmode) {
    HRESULT hr = E_FAIL;
    IPrintCoreHelper* helper = nullptr;
    if (printer.core == CoreKind::PostScript) {
        IPrintCoreHelperPS* ps = nullptr;
        hr = KwPlat::CreatePSCoreHelper(printer.dataFile, devmode, &ps);
        helper = ps;
    } else {
        IPrintCoreHelperUni* uni = nullptr;
        hr = KwPlat::CreateUniCoreHelper(printer.dataFile, devmode, &uni);
        helper = uni;
    }
    if (hr != S_OK || !helper) {
        // The PostScript core says why it refused the file (the PPD reader's reason and line).
        const std::string why = printer.core == CoreKind::PostScript ? KwPlat::GetLastPPDRefusal() : std::string();
        throw HostError{"the core cannot read " + Narrow(printer.dataFile) + (why.empty() ? "" : ": " + why) + " (" +
                        Hex(static_cast<uint32_t>(hr)) + ")"};
    }
    return helper;
}

WORD CoreExtraSize(CoreKind core) {
    return core == CoreKind::PostScript ? KwPlat::kPSCoreDevmodeExtra : KwPlat::kUniCoreDevmodeExtra;
}

unsigned CoreSizeOffset(CoreKind core) {
    return core == CoreKind::PostScript ? KwPlat::kPSCoreSizeOffset : KwPlat::kUniCoreSizeOffset;
}

}  // namespace KwHost
