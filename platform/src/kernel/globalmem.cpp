// Global memory blocks over the C heap: a handle is a small record holding the data's address,
// its size and the lock count.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// Serves the Win32 global memory calls from the C heap, using the address of a small record as the
// handle. Calls that take a handle look it up in the live set under one mutex before they touch
// the record. Reallocation may move the data while the handle stays the same, so callers reach the
// bytes through GlobalLock.
struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    UINT locks = 0;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Every live handle, so that a stale or foreign handle is refused instead of being followed.
std::set<Block*>& Live() {
    static std::set<Block*> live;
    return live;
}

// The caller must already hold Lock(). Only the pointer value is compared, so an unknown handle is
// never dereferenced.
Block* Find(HGLOBAL handle) {
    auto* block = static_cast<Block*>(handle);
    return Live().count(block) ? block : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    // A size of 0 still allocates one byte, so null can only mean failure; the record keeps the
    // requested 0.
    void* data = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, dwBytes ? dwBytes : 1) : std::malloc(dwBytes ? dwBytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = new Block{data, dwBytes, 0};
    std::lock_guard<std::mutex> guard(Lock());
    Live().insert(block);
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* data = std::realloc(block->data, dwBytes ? dwBytes : 1);
    // A failed realloc leaves the old data allocated, so the record stays valid as it was.
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only the grown tail is cleared: from 10 to 16 bytes, 6 bytes at offset 10. This needs the
    // old size, so the record is updated afterwards.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > block->size) {
        std::memset(static_cast<BYTE*>(data) + block->size, 0, dwBytes - block->size);
    }
    block->data = data;
    block->size = dwBytes;
    return block;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(hMem);
    if (!block || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks != 0;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(hMem);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(hMem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Returning the handle itself signals failure; null means success.
        return hMem;
    }
    Live().erase(block);
    std::free(block->data);
    delete block;
    return nullptr;
}
