/*
 * Looks a file up with a directory search, closing the handle at once because just the first match
 * counts; the size lookup takes its answer from the same find data.
 */
#include "base/files.h"

namespace Kwpf {

bool FindFile(LPCWSTR path, WIN32_FIND_DATAW* findData) {
    if (!path) {
        return false;
    }
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(path, &data);
    if (search == INVALID_HANDLE_VALUE || search == nullptr) {
        return false;
    }
    FindClose(search);
    if (findData) {
        *findData = data;
    }
    return true;
}

DWORD GetFileSizeByName(LPCWSTR path) {
    WIN32_FIND_DATAW data{};
    if (!FindFile(path, &data)) {
        return 0;
    }
    return data.nFileSizeLow;
}

}  // namespace Kwpf
