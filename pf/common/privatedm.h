// The plug-in's private part of the DEVMODE: where it lies behind the public DEVMODE and the
// core driver's own part, and the fixed header it starts with.
#pragma once
#include <windows.h>

namespace Kwpf {

// "KWPF" as a multi-character constant, at byte 4 of the part (and again at byte 16).
constexpr DWORD kPrivateDevmodeSignature = 0x4B575046;
// Size, signature, version, their copy, the model id and two flags; the feature data follows.
constexpr DWORD kPrivateDevmodeHeaderSize = 32;

// Model kinds for locating the part: which core's own part lies in front of it.
constexpr LONG kCoreKindUnidrv = 0;
constexpr LONG kCoreKindPostScript = 1;

// The start of the private part inside a full DEVMODE of `bufferSize` bytes (the caller's real
// buffer), or null when there is no DEVMODE, the kind is neither core, or the part is not
// found. The DEVMODE usually comes from an application, so nothing is read outside the buffer:
// a header, size word or signature that would lie beyond it counts as not found.
BYTE* LocatePrivateDevmode(const DEVMODEW* devmode, DWORD bufferSize, LONG modelKind);

}  // namespace Kwpf
