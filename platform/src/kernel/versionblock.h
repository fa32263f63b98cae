// The version block of a resource library (RT_VERSION 1) in Windows' layout: VS_VERSIONINFO
// with its fixed part, StringFileInfo and VarFileInfo. Built from the library's [version]
// section and read with every length checked against the end of the block.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace KwPlatInternal {

struct VersionInfo {
    DWORD fileMS = 0, fileLS = 0;
    DWORD productMS = 0, productLS = 0;
    WORD language = 0x0409;  // the translation the strings are under
    WORD codePage = 1200;
    std::vector<std::pair<std::u16string, std::u16string>> strings;  // name, value
    bool any = false;
};

std::vector<BYTE> BuildVersionBlock(const VersionInfo& info);

// Reads the whole block: false, with `error` saying what is wrong and where, when a length
// leads outside its parent or the block, a name is unterminated, or the fixed part is malformed.
bool CheckVersionBlock(const BYTE* block, size_t size, std::string& error);

// The value at a path as VerQueryValueW takes it: "\\" (the fixed part),
// "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\ProductVersion" (names match
// whatever their case). `length` is in bytes for binary values and in characters, the
// terminating NUL included, for text.
bool FindVersionValue(const BYTE* block, size_t size, const std::u16string& path, const BYTE*& value, UINT& length);

}  // namespace KwPlatInternal
