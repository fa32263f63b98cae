// The settings object of the plug-in device model: the nine settings stores of one printer,
// each with its data area, the routing of every value to the store that owns the feature, and
// whole loads and saves across the stores.
#pragma once
#include <windows.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "description/description.h"

namespace Kwpf {

class CPreservation;

// The data area given to one store.
class CPreservingMemory {
public:
    CPreservingMemory() = default;
    CPreservingMemory(const CPreservingMemory&) = delete;
    CPreservingMemory& operator=(const CPreservingMemory&) = delete;

    virtual ~CPreservingMemory();
    // Frees owned memory; afterwards no memory and not owned (the size stays).
    virtual void Release();

    void Set(BYTE* memory, DWORD size, bool owned);
    BYTE* GetMemory() const { return memory_; }
    DWORD GetSize() const { return size_; }
    bool IsOwned() const { return owned_; }

private:
    BYTE* memory_ = nullptr;
    DWORD size_ = 0;
    bool owned_ = false;
};

class CPrinterDriverSettings {
public:
    static constexpr int kStoreCount = 9;

    // Makes the store of one index; the default makes the store classes of the store-kind
    // table. Another factory can stand in for them (tests of the routing).
    using StoreFactory = CPreservation* (*)(int index);
    static CPreservation* CreateDefaultStore(int index);

    CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer, void* privatePart,
                           StoreFactory factory = nullptr);
    CPrinterDriverSettings(const CPrinterDriverSettings&) = delete;
    CPrinterDriverSettings& operator=(const CPrinterDriverSettings&) = delete;

    virtual ~CPrinterDriverSettings();
    virtual void BindDevmodeData(void* privatePart);
    virtual HRESULT GetBinarySetting(const char* name, BYTE* buffer, DWORD* size);
    // `devmode` (or null) is a full DEVMODE of `devmodeSize` bytes. The text stays valid until
    // the same feature is read again or the object is destroyed.
    virtual HRESULT GetOptionValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                   const char** text);
    virtual HRESULT SetBinarySetting(const char* name, const BYTE* bytes, DWORD count);
    virtual HRESULT SetOptionValue(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, const char* text);
    // False when a store could not write a value it tried to (the other values are still saved).
    virtual bool Save(HANDLE printer, DWORD kind);
    virtual bool Load(HANDLE printer, DWORD kind);
    virtual int GetValueState(DWORD store, const char* feature);
    // The data area of the store inside the DEVMODE (store 0 only; null for every other store
    // or without a DEVMODE, which then uses its own area).
    virtual bool LocateStoreData(const DEVMODEW* devmode, DWORD devmodeSize, DWORD store, BYTE** area);

    CPreservation* GetStore(int index) const;
    const CPreservingMemory& GetMemory(int index) const { return memory_[index]; }

    // The store codes each store gets for a save or load kind; stores 7 and 8 share column 7.
    static int SaveCode(DWORD kind, int store);
    static int LoadCode(DWORD kind, int store);

private:
    void BindStores(CDeviceDescription_PlugIn* description, HANDLE printer);
    void CopyProperty(int from, const char* value, int to);
    // Asks the stores in order for a value, as GetOptionValue and SetOptionValue do.
    template <class Ask>
    HRESULT AskStores(const char* feature, const DEVMODEW* devmode, DWORD devmodeSize, Ask ask);

    std::array<CPreservation*, kStoreCount> stores_{};
    std::array<CPreservingMemory, kStoreCount> memory_;
    // The last text handed out for each feature: it stays where it is until that feature is
    // asked again. Most features are asked once a job, so a text is kept without a block of
    // its own and its name is hashed once.
    const char* KeepText(std::string_view feature, std::string& text);
    struct KeptText {
        std::string name;
        std::string text;
        size_t hash;
    };
    std::deque<KeptText> kept_;
    // Positions in kept_ plus one by the names' hashes (open addressing, at most half full).
    std::vector<uint32_t> keptIndex_;
};

}  // namespace Kwpf
