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
