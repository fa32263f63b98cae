// Control of the processor that GetSystemInfo and GetNativeSystemInfo report.
#pragma once

namespace KwPlat {

// The architecture both calls report (a PROCESSOR_ARCHITECTURE_ value); a negative value goes
// back to the host's own architecture.
void SetProcessorArchitecture(int architecture);

// Whether "kernel32.dll" offers GetNativeSystemInfo through GetProcAddress (it does unless set),
// as on the Windows versions that predate it.
void SetNativeSystemInfoAvailable(bool available);

}  // namespace KwPlat
