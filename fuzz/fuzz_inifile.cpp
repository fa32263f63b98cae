// Feeds INI files of any content and size (up to 16 KB, more than libFuzzer's default 4 KB: the
// saved-settings, document-properties and pre-configuration files the driver reads grow past
// it) to the profile functions every reader of them uses: the section and key lists, values,
// numbers and checksummed structures, into buffers of exactly the size given, and a key written
// into the first section is read back while every section stays.
//
// Input: byte 0 is the size, in characters, of the small buffers the lists and values are also
// read into; the rest is the file's bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzzoptions.h"
#include "fuzzprinter.h"

namespace {

const char16_t kFile[] = u"C:\\fuzz\\input.ini";
// At most this many sections and keys are read one by one: each call reads the file again.
constexpr size_t kMostSections = 2;
constexpr size_t kMostKeys = 4;
long g_round = 0;

// The strings of a list the profile functions return (each ended by a zero, the list by one more).
std::vector<std::u16string> Split(const char16_t* list, DWORD length) {
    std::vector<std::u16string> items;
    for (DWORD at = 0; at < length;) {
        const std::u16string item(list + at);
        items.push_back(item);
        at += static_cast<DWORD>(item.size()) + 1;
    }
    return items;
}

// A buffer of exactly `size` characters on the heap, so that a write past it is caught.
std::unique_ptr<char16_t[]> Buffer(size_t size) { return std::unique_ptr<char16_t[]>(new char16_t[size ? size : 1]); }

// The whole list (the buffer holds the whole file and more), and the same into the small buffer
// (none: 0), which must be cut, never overrun.
template <class Call>
std::vector<std::u16string> ReadList(DWORD whole, DWORD small, Call call) {
    if (small != 0) {
        std::unique_ptr<char16_t[]> cut = Buffer(small);
        if (call(cut.get(), small) >= small) std::abort();
    }
    std::unique_ptr<char16_t[]> buffer = Buffer(whole);
    const DWORD length = call(buffer.get(), whole);
    if (length + 2 > whole) std::abort();  // the file cannot hold a list this long
    return Split(buffer.get(), length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::DefaultOption(argc, argv, "-max_len=16384");
    KwFuzz::UseFreshMachine("inifile");
    KwFuzz::MakeFolderOf(kFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const DWORD small = data[0];
    // A time of its own for every input: a reader may keep what it parsed of an unchanged file.
    KwFuzz::WriteInputFile(KwPlat::MapPath(kFile), data + 1, size - 1, 946684800 + ++g_round);
    // Every character of a list comes from a byte of the file (or is a line's added zero or '=').
    const DWORD whole = static_cast<DWORD>(2 * size + 16);

    const auto names = ReadList(whole, small, [](char16_t* buffer, DWORD length) {
        return GetPrivateProfileSectionNamesW(buffer, length, kFile);
    });
    size_t keysRead = 0;
    for (size_t s = 0; s < names.size() && s < kMostSections; ++s) {
        const char16_t* section = names[s].c_str();
        if (s % 2 == 0) {
            ReadList(whole, s == 0 ? small : 0, [section](char16_t* buffer, DWORD length) {
                return GetPrivateProfileSectionW(section, buffer, length, kFile);
            });
        } else {
            const std::string ansiSection(names[s].begin(), names[s].end());
            std::unique_ptr<char[]> lines(new char[whole * 3]);
            GetPrivateProfileSectionA(ansiSection.c_str(), lines.get(), whole * 3, "C:\\fuzz\\input.ini");
        }
        const auto keys = ReadList(whole, s == 0 ? small : 0, [section](char16_t* buffer, DWORD length) {
            return GetPrivateProfileStringW(section, nullptr, u"", buffer, length, kFile);
        });
        for (size_t k = 0; k < keys.size() && keysRead < kMostKeys; ++k, ++keysRead) {
            const char16_t* key = keys[k].c_str();
            switch (keysRead % 3) {
                case 0: {
                    std::unique_ptr<char16_t[]> value = Buffer(small);
                    const DWORD length = GetPrivateProfileStringW(section, key, u"default", value.get(), small, kFile);
                    if (small != 0 && length >= small) std::abort();
                    break;
                }
                case 1: GetPrivateProfileIntW(section, key, -1, kFile); break;
                default: {
                    // A structure of the size its value's length says, and its checksum byte.
                    std::unique_ptr<char16_t[]> value = Buffer(whole);
                    const DWORD length = GetPrivateProfileStringW(section, key, u"", value.get(), whole, kFile);
                    const UINT structSize = length >= 2 ? length / 2 - 1 : 0;
                    std::unique_ptr<BYTE[]> bytes(new BYTE[structSize ? structSize : 1]);
                    GetPrivateProfileStructW(section, key, bytes.get(), structSize, kFile);
                    break;
                }
            }
        }
    }

    // A key written into the first section is there to read, and no section is lost.
    const char16_t* first = names.empty() ? u"Fuzz" : names.front().c_str();
    if (!WritePrivateProfileStringW(first, u"KwFuzzKey", u"kept", kFile)) std::abort();
    char16_t value[8] = {};
    if (GetPrivateProfileStringW(first, u"KwFuzzKey", u"", value, 8, kFile) != 4 || std::u16string(value) != u"kept") {
        std::abort();
    }
    // (A section is added when the first name was only part of one: a name holding a zero.)
    const auto after = ReadList(whole + 64, 0, [](char16_t* buffer, DWORD length) {
        return GetPrivateProfileSectionNamesW(buffer, length, kFile);
    });
    if (after.size() < names.size() || after.size() > names.size() + 1 ||
        !std::equal(names.begin(), names.end(), after.begin())) {
        std::abort();
    }
    return 0;
}
