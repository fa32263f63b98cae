#include "main/renderingmodule.h"

#include <clocale>

#include "base/globals.h"
#include "common/kwpstrace.h"
#include "common/memory.h"

namespace Kwpf {

namespace {

constexpr SIZE_T kInitialHeapSize = 0x10000;

struct ModuleState {
    HMODULE module = nullptr;
    std::u16string folder;
    std::u16string fileName;
    bool attached = false;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

}  // namespace

DWORD ReadModuleRegistryDword(HMODULE module, LPCWSTR valueName) {
    WCHAR keyPath[MAX_PATH] = {};
    if (LoadStringW(module, 1, keyPath, MAX_PATH) <= 0) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value)) ? value : 0;
}

bool RenderingProcessAttach(HMODULE module) {
    ModuleState& state = State();
    if (state.attached) return true;
    state.module = module;
    RenderingLock();  // the heap lock
    HANDLE heap = CreatePrivateHeap(kInitialHeapSize, ReadModuleRegistryDword(module, u"MaxHeapSize"));
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (!heap || length == 0 || length >= MAX_PATH) {
        if (heap) DestroyPrivateHeap(heap);
        return false;
    }
    SetRenderingHeap(heap);
    const std::u16string full(path, length);
    const size_t slash = full.find_last_of(u"\\/");
    state.folder = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash + 1);
    state.fileName = slash == std::u16string::npos ? full : full.substr(slash + 1);
    std::setlocale(LC_CTYPE, "");
    const DWORD level = ReadModuleRegistryDword(module, u"DebugLevel");
    Kwps::SetTraceLogName(state.fileName);
    Kwps::SetTraceLevel(level >= 1 && level <= 5 ? static_cast<int>(level) : 0);
    state.attached = true;
    return true;
}

void RenderingProcessDetach() {
    ModuleState& state = State();
    CCriticalSection2& lock = RenderingLock();
    EnterCriticalSection(&lock.m_cs);
    HANDLE heap = GetRenderingHeap();
    SetRenderingHeap(nullptr);
    if (heap) DestroyPrivateHeap(heap);
    LeaveCriticalSection(&lock.m_cs);
    state.attached = false;
}

bool IsRenderingAttached() { return State().attached; }

const std::u16string& RenderingModuleFolder() { return State().folder; }
const std::u16string& RenderingModuleFileName() { return State().fileName; }

}  // namespace Kwpf
