// Feeds the spooler's job counter file and the names in its spool folder, both of which any
// program on the machine may have written: two documents started on the printer get two
// different ids within what StartDoc answers (1 to the largest int), and neither id is one whose
// spool file was there before (an earlier job's file is never written over).
//
// Input: parts separated by zero bytes. The first is the counter file's bytes (empty: no
// counter file); each further part names an entry of the spool folder ("/" becomes "_"), a
// folder when it starts with byte 1, a link to nowhere when it starts with byte 2, else an empty
// file.
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <win/spooldata.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzzprinter.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Spool";
HANDLE g_printers[2] = {};
std::string g_counter;              // the counter file's host path
std::filesystem::path g_spoolFolder;

bool SpoolFileExists(unsigned id) {
    struct stat st {};
    return lstat(KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, id)).c_str(), &st) == 0;
}

void MakeEntry(std::string name) {
    int kind = 0;
    if (!name.empty() && (name[0] == '\x01' || name[0] == '\x02')) {
        kind = name[0];
        name.erase(0, 1);
    }
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return;
    const std::filesystem::path path = g_spoolFolder / name;
    std::error_code ec;
    if (kind == 1) {
        std::filesystem::create_directory(path, ec);
    } else if (kind == 2) {
        std::filesystem::create_symlink(g_spoolFolder / "nowhere", path, ec);
    } else {
        KwFuzz::WriteInputFile(path.string(), nullptr, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = KwFuzz::UseFreshMachine("spooljobid");
    if (!KwFuzz::InstallSamplePrinter(kPrinter, g_printers[0])) std::abort();
    std::u16string name = kPrinter;
    if (!OpenPrinterW(name.data(), &g_printers[1], nullptr)) std::abort();
    g_counter = root + "/spooler/last-job-id";
    g_spoolFolder = std::filesystem::path(KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, 1))).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(g_spoolFolder, ec);
    std::filesystem::create_directories(std::filesystem::path(g_counter).parent_path(), ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(g_spoolFolder, ec);
    std::filesystem::create_directories(g_spoolFolder, ec);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\0');
    const std::string counter = input.substr(0, end);
    if (counter.empty()) {
        std::filesystem::remove(g_counter, ec);
    } else {
        KwFuzz::WriteInputFile(g_counter, reinterpret_cast<const uint8_t*>(counter.data()), counter.size());
    }
    while (end != std::string::npos) {
        const size_t start = end + 1;
        end = input.find('\0', start);
        MakeEntry(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }

    std::u16string document = u"fuzz";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    DWORD ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        ids[i] = StartDocPrinterW(g_printers[i], 1, reinterpret_cast<LPBYTE>(&info));
        if (ids[i] == 0) continue;
        if (ids[i] > 0x7FFFFFFFu) std::abort();
        // A started document writes nothing yet: only a file that was in the folder can be there.
        if (SpoolFileExists(ids[i])) std::abort();
    }
    if (ids[0] != 0 && ids[0] == ids[1]) std::abort();
    for (HANDLE printer : g_printers) AbortPrinter(printer);
    return 0;
}
