// A little-endian 32-bit value read from a byte record at any alignment.
#pragma once
#include <windows.h>

#include <cstring>

namespace KwDocTest {

inline DWORD Word(const BYTE* at) {
    DWORD value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

}  // namespace KwDocTest
