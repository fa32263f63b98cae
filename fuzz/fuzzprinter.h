// A machine root of its own for a fuzz target, with the sample printer installed over the
// model's files.
#pragma once
#include <kwplat/control.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace KwFuzz {

inline std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The write end of a pipe to a process of its own that outlives the target to remove the
// machine roots the target made, whose paths the target writes to it one a line: it reads until
// the pipe closes, which happens however the target ends. A crash, libFuzzer's -timeout and
// -rss_limit end the target with _Exit (no atexit function runs), a kill ends it at once; a
// Ctrl-C to the terminal's group does not reach the remover, which has a session of its own.
// -1 when it cannot be started.
inline int RootRemover() {
    static const int pipeEnd = [] {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return -1;
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            return -1;
        }
        if (pid == 0) {
            close(ends[1]);
            setsid();
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            std::string paths;
            char chunk[4096];
            for (;;) {
                const ssize_t n = read(ends[0], chunk, sizeof chunk);
                if (n > 0) {
                    paths.append(chunk, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    break;
                }
            }
            for (size_t at = 0, end; (end = paths.find('\n', at)) != std::string::npos; at = end + 1) {
                std::error_code ec;
                std::filesystem::remove_all(paths.substr(at, end - at), ec);
            }
            _exit(0);
        }
        close(ends[0]);
        return ends[1];
    }();
    return pipeEnd;
}

// Makes the machine root "kwpf-fuzz-<name>-XXXXXX" in the temporary folder and returns its host
// path; aborts when it cannot. With `registryInMemory` the registry writes of the run stay in
// memory (one registry change that never ends): a target is not slowed down by writing hive
// files it never reads back from disk.
// The machine root goes when the run ends: at its exit, or, when it ends otherwise (a crash, a
// timeout, a kill), by the remover of RootRemover (a crash's input stays to be looked at, in the
// folder libFuzzer writes it to).
inline std::string UseFreshMachine(const char* name, bool registryInMemory = true) {
    static std::string made;
    // The machine is thrown away with the run: its files need not reach the disk before a write
    // counts as done, and waiting for the disk would cost most inputs most of their time.
    setenv("KWPF_MACHINE_NO_SYNC", "1", 0);
    const int remover = RootRemover();
    std::string root = (std::filesystem::temp_directory_path() / (std::string("kwpf-fuzz-") + name + "-XXXXXX")).string();
    if (!mkdtemp(root.data())) std::abort();
    if (remover >= 0) {
        const std::string line = root + "\n";
        if (write(remover, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
    }
    if (made.empty()) {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
    } else {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    made = root;
    KwPlat::SetMachineRoot(root);
    if (registryInMemory) KwPlat::BeginRegistryChange();
    return root;
}

// Makes the folder of a file given by its Windows path.
inline void MakeFolderOf(const std::u16string& windowsPath) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(KwPlat::MapPath(windowsPath)).parent_path(), ec);
}

// Writes a fuzz input as the whole file at a host path. A non-zero `stamp` becomes the file's
// time, so that readers that keep what they parsed of an unchanged file (same size and time)
// read each input afresh.
inline std::string WriteInputFile(const std::string& hostPath, const uint8_t* data, size_t size, long stamp = 0) {
    {
        std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (stamp != 0) {
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
    }
    return hostPath;
}

// Copies the sample model's files into the driver folder and defines the printer over them
// (`extraFiles` are added to its driver files, `dataFile` of the driver folder becomes its data
// file); the printer is opened into `printer`.
inline bool InstallSamplePrinter(const std::u16string& printerName, HANDLE& printer,
                                 const std::vector<std::u16string>& extraFiles = {},
                                 const std::u16string& dataFile = {}) {
    const std::filesystem::path models = std::filesystem::path(KWPF_MODELS_DIR) / "KW-MF4500";
    const std::u16string driverFolder = KwPlat::GetDriverFolder();
    const std::filesystem::path hostFolder = KwPlat::MapPath(driverFolder);
    std::error_code ec;
    std::filesystem::create_directories(hostFolder, ec);
    KwPlat::PrinterDefinition definition;
    definition.name = printerName;
    definition.driverName = u"KW-MF4500 PS";
    if (!dataFile.empty()) definition.dataFile = driverFolder + dataFile;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(models, ec)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    if (names.empty()) return false;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::filesystem::copy_file(models / name, hostFolder / name, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec) return false;
        definition.dependentFiles.push_back(driverFolder + Widen(name));
    }
    for (const std::u16string& file : extraFiles) definition.dependentFiles.push_back(driverFolder + file);
    if (!KwPlat::AddPrinter(definition)) return false;
    std::u16string name = printerName;
    return OpenPrinterW(name.data(), &printer, nullptr) != FALSE;
}

}  // namespace KwFuzz
