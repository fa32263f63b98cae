// Whether the maker's outside accounting component is installed: an in-process COM class that
// is only created and released again to find out.
#pragma once
#include <windows.h>

namespace Kwpf {

// {F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}
inline constexpr CLSID CLSID_KwAccountingComponent = {
    0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
// {F8CEAD2F-BF3E-4DA0-A961-297414CFCA4C}
inline constexpr IID IID_KwAccountingComponent = {
    0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

// Initialises COM on the calling thread, makes one instance of the component and releases it at
// once, then uninitialises COM. False when COM cannot be initialised on this thread or the
// instance cannot be made.
bool IsAccountingComponentAvailable();

}  // namespace Kwpf
