// Existence and size of a file by name.
#pragma once
#include <windows.h>

namespace Kwpf {

// True with the find data of the first match when a file matches the path (wildcards allowed).
bool FindFile(LPCWSTR path, WIN32_FIND_DATAW* findData);
// The low 32 bits of the file's size, 0 when there is no such file.
DWORD GetFileSizeByName(LPCWSTR path);

}  // namespace Kwpf
