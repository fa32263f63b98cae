// A recording rendering plug-in for the tests of the stand-in PostScript core: it answers the
// core's calls as a rendering plug-in does, writes a comment at the injection points it is told,
// and records every call. The test reaches its control block through the export
// FakeRenderGetControl of the library the core loaded.
#pragma once
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct FakeRenderControl {
    bool takeOutput = true;        // the WritePrinter probe answers S_OK (else E_NOTIMPL)
    bool hookDocument = true;      // hooks DrvStartDoc, DrvStartPage, DrvEndDoc and DrvEscape
    bool failStartDoc = false;     // the DrvStartDoc hook answers FALSE without calling the core
    bool endDocSkipsCore = false;  // the DrvEndDoc hook answers FALSE without calling the core
    std::set<DWORD> injectAt;      // points at which "%FakeInject <point>" CR LF is written
    std::vector<std::string> calls;
    std::string written;           // the bytes that passed its WritePrinter
    DWORD mergedSignature = 0;     // the signature of the private part OEMDM_MERGE got
    // Where OEMDM_MERGE found the private part: its distance from the start of the input
    // DEVMODE, and the bytes that DEVMODE claims (dmSize + dmDriverExtra).
    uintptr_t mergedPartOffset = 0;
    DWORD mergedInputSize = 0;
};

// The escape the fake answers itself (with 42).
constexpr ULONG kFakeEscape = 0x1234;
constexpr DWORD kFakeSignature = 0x454B4146;  // "FAKE"

using PFN_FakeRenderGetControl = FakeRenderControl* (*)();
