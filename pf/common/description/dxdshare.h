// A loaded description handed from one module of a process to another as plain data: the bytes
// of its compiled image (kept by the module that loaded it as long as it stays loaded), its
// source hash and its base folder. The receiving module builds its own description
// objects over those bytes: no module runs its code on another module's objects, and the
// description is loaded once per process.
#pragma once
#include <windows.h>

namespace Kwpf {

struct SharedDescription {
    DWORD size;  // sizeof(SharedDescription), set by the caller
    // The image's four parts (one block for an image read from its cache, four for one built).
    const void* header;
    const void* nodes;
    const void* offsets;
    const void* pool;
    DWORD sourceHash;
    const char16_t* baseFolder;  // with its trailing backslash; owned by the giving module
};

// The export of the configuration plug-in that gives its description of a printer (loading it
// when the plug-in has none yet): TRUE with `shared` filled, FALSE when it cannot be loaded.
typedef BOOL (*PFN_SHAREDESCRIPTION)(HANDLE printer, SharedDescription* shared);
constexpr char kShareDescriptionExport[] = "KwShareDescription";

}  // namespace Kwpf
