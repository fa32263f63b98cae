// The plug-in's private part of the DEVMODE: where it lies behind the public DEVMODE and the
// core driver's own part, the fixed header it starts with, and its version numbers.
#pragma once
#include <windows.h>

namespace Kwpf {

// "KWPF" as a multi-character constant, at byte 4 of the part (and again at byte 16).
constexpr DWORD kPrivateDevmodeSignature = 0x4B575046;
// Size, signature, version, their copy, the model id and two flags; the feature data follows.
constexpr DWORD kPrivateDevmodeHeaderSize = 32;
// No private part (and no stored default) is ever longer than this.
constexpr DWORD kMaxPrivateDevmodeSize = 65536;
// The longest private part a DEVMODE can carry: its extra bytes, counted in 16 bits, also hold
// the core driver's own part in front of this one, for which 1 KB is kept.
constexpr DWORD kMaxCorePartSize = 1024;
constexpr DWORD kMaxCarriedPrivateDevmodeSize = 0xFFFF - kMaxCorePartSize;

// Byte positions of the header fields.
constexpr DWORD kPartSizeOffset = 0;
constexpr DWORD kPartSignatureOffset = 4;
constexpr DWORD kPartVersionOffset = 8;
constexpr DWORD kPartCopyOffset = 12;  // size, signature and version again
constexpr DWORD kPartCopySizeOffset = 12;
constexpr DWORD kPartCopySignatureOffset = 16;
constexpr DWORD kPartCopyVersionOffset = 20;
constexpr DWORD kPartModelIdOffset = 24;
constexpr DWORD kPartFirstUseOffset = 28;    // 1 until the public fields were set from the part
constexpr DWORD kPartUsMeasureOffset = 29;   // 1 when made for a U.S.-measurement user
constexpr DWORD kPartHeaderCopyEnd = 24;     // bytes needed to know the effective version

// The version the plug-in writes and the versions the merge rules test. The version changes
// whenever the number a released setting is kept by changes (its slot, or a pick-one option's
// number), so that an older part is converted by its version; a stored default of another version
// is built anew. "6.9.1.1" was written by every release before the version followed the numbers:
// such a part is read with the numbers of the first release, which the sample keeps.
constexpr char kPrivateDevmodeVersionText[] = "6.9.2.1";
constexpr DWORD PrivateDevmodeVersion = 0x69020000;
constexpr DWORD kVersion6_9_1 = 0x69010000;    // "6.9.1.1": the numbers not yet told by the version
constexpr DWORD kVersion6_0 = 0x60000000;      // "6.0.0.0": older parts keep no data
constexpr DWORD kVersion6_5 = 0x65000000;      // "6.5.0.0": the model id appears
constexpr DWORD kVersionWithoutCopy = 0x50000000;  // a part whose header copy is not intact
constexpr DWORD kVersionFlagsOnly = 0x10000000;    // below this only the two flags carry over

// Model kinds for locating the part: which core's own part lies in front of it.
constexpr LONG kCoreKindUnidrv = 0;
constexpr LONG kCoreKindPostScript = 1;

// The process-wide PPD-model value (a core kind above): 1 while the core model is the PPD one,
// 0 for the GPD one. Written by the device model manager's initialisation and when the core
// publishes its helper; the last writer wins. Setting it also tells the settings stores which
// core keeps its own values.
LONG GetPpdModelValue();
void SetPpdModelValue(LONG value);

// The start of the private part inside a full DEVMODE of `bufferSize` bytes (the caller's real
// buffer), or null when there is no DEVMODE, the kind is neither core, or the part is not
// found. The DEVMODE usually comes from an application, so nothing is read outside the buffer:
// a header, size word or signature that would lie beyond it counts as not found.
BYTE* LocatePrivateDevmode(const DEVMODEW* devmode, DWORD bufferSize, LONG modelKind);

// A dotted version text as a DWORD: the pieces followed by a "." go to bits 28-31, 24-27 and
// 16-23; the last piece is never read, so bits 0-15 are 0 ("6.9.1.1" gives 0x69010000).
DWORD PackVersionString(const char* text);

// Little-endian header fields of a part (callers check that the bytes are there).
DWORD ReadPartDword(const BYTE* part, DWORD offset);
void WritePartDword(BYTE* part, DWORD offset, DWORD value);

// The version a part counts as: its header copy's version when the copy's signature equals the
// first signature, else 0x50000000. `available` is how many bytes of the part may be read; a
// part too short to hold the copy counts as one whose copy is not intact.
DWORD EffectivePartVersion(const BYTE* part, DWORD available);

}  // namespace Kwpf
