// The process heap over the C heap, with every live block's size kept, so that HeapSize and
// HeapValidate answer for an address without following it.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Provides a single process heap whose blocks come straight from the C heap, while a map from
// address to requested size records what is live. Allocation adds to the map and freeing removes
// from it; the size, validation and walk calls answer from the map alone. The heap's own address
// is its handle, and the map is touched only under the heap's mutex.
struct Heap {
    std::mutex lock;
    std::map<const void*, SIZE_T> blocks;
};

// Created on first use and never deleted, so heap calls made from static destructors still find
// it.
Heap& TheHeap() {
    static auto* heap = new Heap();
    return *heap;
}

bool IsTheHeap(HANDLE heap) { return heap == static_cast<HANDLE>(&TheHeap()); }

}  // namespace

HANDLE GetProcessHeap() { return static_cast<HANDLE>(&TheHeap()); }

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    if (!IsTheHeap(hHeap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* block = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, dwBytes ? dwBytes : 1) : std::malloc(dwBytes ? dwBytes : 1);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(TheHeap().lock);
    TheHeap().blocks[block] = dwBytes;
    return block;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
    if (!IsTheHeap(hHeap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpMem) return TRUE;
    {
        std::lock_guard<std::mutex> guard(TheHeap().lock);
        // The record goes before the memory does. Once freed, the address may be handed to another
        // thread's HeapAlloc, and a later erase would drop that new record. A second free of an
        // address no longer recorded stops here.
        if (TheHeap().blocks.erase(lpMem) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    std::free(lpMem);
    return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
    if (IsTheHeap(hHeap)) {
        std::lock_guard<std::mutex> guard(TheHeap().lock);
        const auto found = TheHeap().blocks.find(lpMem);
        if (found != TheHeap().blocks.end()) return found->second;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    // Zero is a valid size for a live block, so failure needs this separate value.
    return static_cast<SIZE_T>(-1);
}

BOOL HeapValidate(HANDLE hHeap, DWORD, LPCVOID lpMem) {
    if (!IsTheHeap(hHeap)) return FALSE;
    if (!lpMem) return TRUE;
    std::lock_guard<std::mutex> guard(TheHeap().lock);
    return TheHeap().blocks.count(lpMem) != 0 ? TRUE : FALSE;
}

BOOL HeapWalk(HANDLE hHeap, LPPROCESS_HEAP_ENTRY lpEntry) {
    if (!IsTheHeap(hHeap) || !lpEntry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(TheHeap().lock);
    const auto& blocks = TheHeap().blocks;
    // The blocks are kept in address order, so the walk goes on after the block it last gave even
    // when blocks came or went in between.
    const auto next = lpEntry->lpData ? blocks.upper_bound(lpEntry->lpData) : blocks.begin();
    // A null lpData starts the walk at the lowest address; otherwise it resumes at the first
    // address above lpData, even if that block has since been freed.
    if (next == blocks.end()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    *lpEntry = PROCESS_HEAP_ENTRY{};
    lpEntry->lpData = const_cast<void*>(next->first);
    // cbData is only 32 bits wide, so larger sizes are capped rather than wrapped.
    lpEntry->cbData = static_cast<DWORD>(std::min<SIZE_T>(next->second, 0xFFFFFFFFu));
    lpEntry->wFlags = PROCESS_HEAP_ENTRY_BUSY;
    return TRUE;
}
