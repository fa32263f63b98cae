// The process heap: blocks that any module of the process may allocate and free, whose size the
// heap can tell from the block's address.
#pragma once
#include "win/types.h"

#define HEAP_ZERO_MEMORY 0x00000008

// The one heap of the process (never null).
HANDLE GetProcessHeap();
// Null when the block cannot be had; zeroed with HEAP_ZERO_MEMORY.
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// FALSE (ERROR_INVALID_PARAMETER) for an address that is no block of the heap; TRUE for null.
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
// The bytes asked for the block that starts at lpMem; (SIZE_T)-1 when lpMem starts no block of
// the heap (an address inside a block, or memory of another allocator).
SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
// Whether lpMem starts a block of the heap (null: whether the heap is sound, which it always is).
BOOL HeapValidate(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

// One block of a walk over the heap (HeapWalk). The stand-in reports the blocks in use only, each
// with PROCESS_HEAP_ENTRY_BUSY, and no regions or free ranges.
#define PROCESS_HEAP_ENTRY_BUSY 0x0004
typedef struct _PROCESS_HEAP_ENTRY {
    PVOID lpData;
    DWORD cbData;
    BYTE cbOverhead;
    BYTE iRegionIndex;
    WORD wFlags;
    struct {
        HANDLE hMem;
        DWORD dwReserved[3];
    } Block;
} PROCESS_HEAP_ENTRY, *LPPROCESS_HEAP_ENTRY;
// The next block after lpEntry->lpData (the first block when it is null), in address order;
// FALSE (ERROR_NO_MORE_ITEMS) after the last one.
BOOL HeapWalk(HANDLE hHeap, LPPROCESS_HEAP_ENTRY lpEntry);
