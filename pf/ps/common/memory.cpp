#include "common/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "common/kwpstrace.h"

namespace Kwpf {

namespace {

struct PrivateHeap {
    SIZE_T maximum = 0;
    SIZE_T inUse = 0;
    std::set<MemBlockHeader*> blocks;
};

// Every live heap and block of the process. The validity test looks a block up here instead of
// reading through a pointer that may be freed or foreign.
struct Registry {
    std::mutex lock;
    std::set<PrivateHeap*> heaps;
    std::set<const MemBlockHeader*> blocks;
};

Registry& Blocks() {
    static Registry* registry = new Registry;  // outlives every library object
    return *registry;
}

HANDLE g_renderingHeap = nullptr;

PrivateHeap* FindHeap(Registry& reg, HANDLE heap) {
    auto* candidate = static_cast<PrivateHeap*>(heap);
    return reg.heaps.count(candidate) ? candidate : nullptr;
}

bool FitsLimit(const PrivateHeap& heap, SIZE_T extra) {
    return heap.maximum == 0 || (extra <= heap.maximum && heap.inUse <= heap.maximum - extra);
}

}  // namespace

HANDLE CreatePrivateHeap(SIZE_T /*initialSize*/, SIZE_T maximumSize) {
    auto* heap = new (std::nothrow) PrivateHeap;
    if (!heap) return nullptr;
    heap->maximum = maximumSize;
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    reg.heaps.insert(heap);
    return heap;
}

void DestroyPrivateHeap(HANDLE handle) {
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    PrivateHeap* heap = FindHeap(reg, handle);
    if (!heap) return;
    for (MemBlockHeader* block : heap->blocks) {
        reg.blocks.erase(block);
        block->magic = 0;
        std::free(block);
    }
    reg.heaps.erase(heap);
    delete heap;
}

bool IsPrivateHeap(HANDLE handle) {
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    return FindHeap(reg, handle) != nullptr;
}

HANDLE GetRenderingHeap() { return g_renderingHeap; }
void SetRenderingHeap(HANDLE heap) { g_renderingHeap = heap; }

MemBlockHeader* AllocMemBlock(HANDLE handle, SIZE_T size) {
    if (!handle) handle = g_renderingHeap;
    if (size > static_cast<SIZE_T>(-1) - sizeof(MemBlockHeader)) return nullptr;
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    PrivateHeap* heap = FindHeap(reg, handle);
    if (!heap || !FitsLimit(*heap, size)) return nullptr;
    auto* block = static_cast<MemBlockHeader*>(std::malloc(sizeof(MemBlockHeader) + size));
    if (!block) return nullptr;
    block->magic = kMemBlockMagic;
    block->heap = heap;
    block->size = size;
    block->data = block + 1;
    heap->inUse += size;
    heap->blocks.insert(block);
    reg.blocks.insert(block);
    return block;
}

MemBlockHeader* ReallocMemBlock(MemBlockHeader* block, SIZE_T size) {
    if (size > static_cast<SIZE_T>(-1) - sizeof(MemBlockHeader)) return nullptr;
    Registry& reg = Blocks();
    std::unique_lock<std::mutex> guard(reg.lock);
    if (!block || !reg.blocks.count(block)) return nullptr;
    PrivateHeap* heap = static_cast<PrivateHeap*>(block->heap);
    const SIZE_T oldSize = block->size;
    if (size > oldSize && !FitsLimit(*heap, size - oldSize)) return nullptr;
    heap->blocks.erase(block);
    reg.blocks.erase(block);
    auto* moved = static_cast<MemBlockHeader*>(std::realloc(block, sizeof(MemBlockHeader) + size));
    if (!moved) {
        heap->blocks.insert(block);
        reg.blocks.insert(block);
        return nullptr;
    }
    KWPS_TRACE(Kwps::kTraceInfo, Kwps::kSrcMemory, "reallocMemBlock: pOld = 0x%08lx pNew = 0x%08lx dwSize = 0x%08lx",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(moved)), static_cast<unsigned long>(size));
    moved->size = size;
    moved->data = moved + 1;
    heap->inUse = heap->inUse - oldSize + size;
    heap->blocks.insert(moved);
    reg.blocks.insert(moved);
    return moved;
}

bool IsValidMemBlock(const MemBlockHeader* block) {
    bool valid = false;
    {
        Registry& reg = Blocks();
        std::lock_guard<std::mutex> guard(reg.lock);
        valid = block && reg.blocks.count(block) && block->magic == kMemBlockMagic && block->data == block + 1;
    }
    if (!valid) {
        KWPS_TRACE(Kwps::kTraceInfo, Kwps::kSrcMemory, "Invalid MemBlock, addr = %08lx.\n",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
    }
    return valid;
}

void FreeMemBlock(MemBlockHeader* block) {
    if (!IsValidMemBlock(block)) return;
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (!reg.blocks.count(block)) return;
    auto* heap = static_cast<PrivateHeap*>(block->heap);
    heap->inUse -= block->size;
    heap->blocks.erase(block);
    reg.blocks.erase(block);
    block->magic = 0;
    std::free(block);
}

MemBlockHeader* MemBlockFromData(const void* data) {
    if (!data) return nullptr;
    auto* block = reinterpret_cast<MemBlockHeader*>(const_cast<BYTE*>(static_cast<const BYTE*>(data))) - 1;
    Registry& reg = Blocks();
    std::lock_guard<std::mutex> guard(reg.lock);
    return reg.blocks.count(block) ? block : nullptr;
}

CKwpsBuffer::~CKwpsBuffer() { FreeMemBlock(MemBlockFromData(data_)); }

bool CKwpsBuffer::Reserve(DWORD count) {
    if (!data_) {
        if (capacity_ == 0) return false;
        MemBlockHeader* block = AllocMemBlock(nullptr, capacity_);
        if (!block) {
            KWPS_TRACE(Kwps::kTraceNotice, Kwps::kSrcMemory, "hHeap(%08lx), dwSize(%lu).\n",
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetRenderingHeap())),
                       static_cast<unsigned long>(capacity_));
            return false;
        }
        data_ = static_cast<BYTE*>(block->data);
        std::memset(data_, 0, capacity_ < 2 ? capacity_ : 2);
    }
    if (capacity_ - used_ >= count) return true;
    uint64_t wanted = capacity_;
    while (wanted - used_ < count) wanted *= 2;
    if (wanted > 0xFFFFFFFFull) {
        KWPS_TRACE(Kwps::kTraceNotice, Kwps::kSrcMemory, "dwSize(%llu).\n", static_cast<unsigned long long>(wanted));
        return false;
    }
    MemBlockHeader* grown = ReallocMemBlock(MemBlockFromData(data_), static_cast<SIZE_T>(wanted));
    if (!grown) {
        KWPS_TRACE(Kwps::kTraceNotice, Kwps::kSrcMemory, "dwSize(%lu).\n", static_cast<unsigned long>(wanted));
        return false;
    }
    data_ = static_cast<BYTE*>(grown->data);
    capacity_ = static_cast<DWORD>(wanted);
    return true;
}

bool CKwpsBuffer::Append(const void* bytes, DWORD count) {
    if (count == 0) return true;
    if (!bytes || !Reserve(count)) return false;
    std::memcpy(data_ + used_, bytes, count);
    used_ += count;
    return true;
}

}  // namespace Kwpf
