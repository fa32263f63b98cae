// Feeds registry hive files (files of the machine root that anything may have written or
// damaged) to the stand-in registry's reader: the file is put in place of a hive, then every
// key is opened, described and enumerated with its values, and (inputs of odd size) one value
// is written back.
//
// Input: the hive file's bytes.
#include <fcntl.h>
#include <kwplat/control.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzzprinter.h"

namespace {

std::string g_hive;
long g_round = 0;

// Every key below `key`, depth first, with every value read in full.
void Walk(HKEY key, int depth) {
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::vector<WCHAR> name(maxName + 1);
    std::vector<BYTE> data(maxData ? maxData : 1);
    for (DWORD i = 0; i < values && i < 256; ++i) {
        DWORD nameSize = maxName + 1, dataSize = maxData, type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) == ERROR_SUCCESS) {
            DWORD querySize = maxData;
            RegQueryValueExW(key, name.data(), nullptr, &type, data.data(), &querySize);
        }
    }
    if (depth >= 8) return;
    std::vector<WCHAR> subName(maxSubKey + 1);
    for (DWORD i = 0; i < subKeys && i < 64; ++i) {
        DWORD size = maxSubKey + 1;
        FILETIME written{};
        if (RegEnumKeyExW(key, i, subName.data(), &size, nullptr, nullptr, nullptr, &written) != ERROR_SUCCESS) continue;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, subName.data(), 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The registry must read each input from its file: no change is held open.
    const std::string root = KwFuzz::UseFreshMachine("hive", false);
    std::filesystem::create_directories(root + "/registry");
    g_hive = root + "/registry/HKEY_USERS.kwreg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A time of its own for every input, so that the registry never takes it for the file
    // it has read before.
    KwFuzz::WriteInputFile(g_hive, data, size, ++g_round);
    Walk(HKEY_USERS, 0);
    // A write (the parsed hive written back whole) for some inputs only: it flushes to disk.
    if (size % 2 == 0) return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_USERS, u"Fuzz\\Written", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const DWORD value = 1;
        RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    return 0;
}
