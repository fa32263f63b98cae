// The rendering plug-in's own memory: every buffer it keeps lives in blocks of one private heap
// made when the library starts, so that the whole heap can be dropped at once when it ends.
// A block carries a header in front of the caller's bytes; only blocks handed out by these
// functions and not yet freed pass the validity test.
#pragma once
#include <windows.h>

#include <cstddef>

namespace Kwpf {

constexpr DWORD kMemBlockMagic = 0x4B577044;

struct MemBlockHeader {
    DWORD magic;
    HANDLE heap;
    SIZE_T size;  // bytes of the caller's part
    void* data;   // the caller's part, right behind the header
};

// A heap with an initial size and a limit on the bytes it hands out (0: no limit).
HANDLE CreatePrivateHeap(SIZE_T initialSize, SIZE_T maximumSize);
// Frees every block still in the heap, then the heap.
void DestroyPrivateHeap(HANDLE heap);
bool IsPrivateHeap(HANDLE heap);

// The heap of the running library (null before the library start or after its end).
HANDLE GetRenderingHeap();
void SetRenderingHeap(HANDLE heap);

// A block of `size` bytes from `heap` (the rendering heap when null); null on failure.
MemBlockHeader* AllocMemBlock(HANDLE heap, SIZE_T size);
// The block grown or shrunk to `size`; the old block is gone when a new one is answered. Null
// (old block unchanged) on failure.
MemBlockHeader* ReallocMemBlock(MemBlockHeader* block, SIZE_T size);
bool IsValidMemBlock(const MemBlockHeader* block);
// Frees a valid block back to its own heap; anything else is left alone.
void FreeMemBlock(MemBlockHeader* block);
// The block whose caller's part begins at `data`, or null when `data` is no such part.
MemBlockHeader* MemBlockFromData(const void* data);

// A byte buffer that grows by doubling in the rendering heap.
class CKwpsBuffer {
public:
    explicit CKwpsBuffer(DWORD capacity) : capacity_(capacity) {}
    CKwpsBuffer(const CKwpsBuffer&) = delete;
    CKwpsBuffer& operator=(const CKwpsBuffer&) = delete;
    ~CKwpsBuffer();

    // Room for `count` more bytes; false (contents and capacity kept) when it cannot be had.
    bool Reserve(DWORD count);
    // Reserve and copy; false (nothing appended) when the room cannot be had.
    bool Append(const void* bytes, DWORD count);
    void Clear() { used_ = 0; }

    const BYTE* Data() const { return data_; }
    DWORD Capacity() const { return capacity_; }
    DWORD Used() const { return used_; }

private:
    BYTE* data_ = nullptr;
    DWORD capacity_;
    DWORD used_ = 0;
};

}  // namespace Kwpf
