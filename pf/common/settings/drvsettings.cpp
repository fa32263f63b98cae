#include "settings/drvsettings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "settings/dmstores.h"
#include "settings/drvstores.h"
#include "settings/preservation.h"
#include "settings/privatedm.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Data areas

CPreservingMemory::~CPreservingMemory() { Release(); }

void CPreservingMemory::Release() {
    if (owned_ && memory_) {
        delete[] memory_;
    }
    memory_ = nullptr;
    owned_ = false;
}

void CPreservingMemory::Set(BYTE* memory, DWORD size, bool owned) {
    memory_ = memory;
    size_ = size;
    owned_ = owned;
}

// ---------------------------------------------------------------------------------------------
// Store codes by kind

namespace {

// How many bytes of the layout's `layoutSize` the data area of a private part holds: the size
// in the part's header bounds it. A part made while the description had fewer settings in it
// keeps its smaller size (a stored default does), and its data ends before the newer settings'
// slots. A header that does not say (no signature, or a size shorter than the header itself)
// leaves the layout's size, as the part's holder gave it.
DWORD PartDataSize(const BYTE* part, DWORD layoutSize) {
    if (ReadPartDword(part, kPartSignatureOffset) != kPrivateDevmodeSignature) {
        return layoutSize;
    }
    const DWORD partSize = ReadPartDword(part, kPartSizeOffset);
    if (partSize < kPrivateDevmodeHeaderSize) {
        return layoutSize;
    }
    return std::min(layoutSize, partSize - kPrivateDevmodeHeaderSize);
}

// Columns: stores 0 to 6, then stores 7 and 8.
constexpr int kSaveCodes[10][8] = {
    {7, 0, 7, 1, 7, 7, 7, 6},  // 0 device settings
    {7, 7, 0, 7, 7, 0, 7, 6},  // 1 printing preferences, known host
    {7, 7, 1, 7, 7, 1, 7, 6},  // 2 printing preferences
    {7, 7, 1, 7, 7, 4, 7, 6},  // 3 document properties
    {7, 7, 7, 7, 1, 7, 7, 6},  // 4 print time
    {2, 7, 7, 7, 7, 2, 7, 7},  // 5 saved setting
    {7, 7, 7, 7, 7, 4, 7, 7},  // 6 outside programs
    {7, 0, 0, 0, 0, 0, 7, 0},  // 7 printer initialisation
    {7, 0, 0, 0, 0, 0, 7, 0},  // 8 driver upgrade
    {7, 7, 7, 7, 7, 7, 7, 0},  // 9
};

constexpr int kLoadCodes[9][8] = {
    {7, 0, 1, 1, 1, 7, 7, 6},  // 0
    {7, 0, 0, 1, 1, 0, 7, 6},  // 1
    {7, 0, 1, 1, 1, 1, 7, 6},  // 2
    {7, 0, 1, 1, 1, 4, 7, 6},  // 3
    {7, 0, 1, 1, 1, 4, 7, 6},  // 4
    {2, 7, 7, 7, 7, 2, 7, 7},  // 5
    {9, 9, 9, 9, 9, 4, 9, 9},  // 6
    {7, 8, 8, 8, 8, 8, 7, 8},  // 7
    {7, 0, 0, 0, 0, 0, 7, 0},  // 8
};

int Column(int store) { return store >= 7 ? 7 : store; }

constexpr DWORD kPrintTimeKind = 4;

// True when the store holds values and none of them was set in this session.
bool HasOnlyUnchangedValues(const CPreservation& store) {
    for (const auto& entry : store.GetFeatureValues()) {
        if (entry.second->GetState() == kValueChanged) return false;
    }
    return !store.GetFeatureValues().empty();
}

// A print writes back only what it changed: a store of which it changed nothing is left as it
// is. What the rendering side holds of a store it does not own (never loaded, or defaults in
// place of the user's values) is never written over the user's settings.
bool SkipsSave(DWORD kind, const CPreservation& store) {
    return kind == kPrintTimeKind && HasOnlyUnchangedValues(store);
}

// Gives a store what the settings object read of "FeatureDataCache_ID" while it is bound.
class KnownCacheIdScope {
public:
    KnownCacheIdScope(CPreservation& store, HANDLE printer, DWORD id, bool current) : store_(store) {
        store_.SetKnownCacheId(printer, id, current);
    }
    KnownCacheIdScope(const KnownCacheIdScope&) = delete;
    KnownCacheIdScope& operator=(const KnownCacheIdScope&) = delete;
    ~KnownCacheIdScope() { store_.ClearKnownCacheId(); }

private:
    CPreservation& store_;
};

// Stores in the order they are created.
constexpr int kCreationOrder[CPrinterDriverSettings::kStoreCount] = {6, 0, 5, 1, 2, 3, 4, 7, 8};

}  // namespace

int CPrinterDriverSettings::SaveCode(DWORD kind, int store) {
    if (store < 0 || store >= kStoreCount || kind > 9) {
        return kStoreNothing;
    }
    return kSaveCodes[kind][Column(store)];
}

int CPrinterDriverSettings::LoadCode(DWORD kind, int store) {
    if (store < 0 || store >= kStoreCount || kind > 8) {
        return kStoreNothing;
    }
    return kLoadCodes[kind][Column(store)];
}

// ---------------------------------------------------------------------------------------------
// Construction

CPreservation* CPrinterDriverSettings::CreateDefaultStore(int index) {
    switch (index) {
    case kStoreKindDevmode: return new CPreservation_Devmode();
    case kStoreKindPrinterData: return new CPreservation_PrinterData_PS();
    case kStoreKindUserInfoDocProp: return new CPreservation_UserInfo_DocProp();
    case kStoreKindUserInfoPrnProp: return new CPreservation_UserInfo_UserOnly();
    case kStoreKindUserInfoPopUp: return new CPreservation_UserInfo_UserOnly();
    case kStoreKindNonDev: return new CPreservation_NonDev();
    case kStoreKindTemp: return new CPreservation_Temp();
    case kStoreKindDeviceOptions: return new CPreservation_UserDriverSettings(true);
    case kStoreKindDeviceCommunication: return new CPreservation_UserDriverSettings(false);
    default: return nullptr;
    }
}

CPrinterDriverSettings::CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer,
                                               void* privatePart, StoreFactory factory) {
    if (!factory) {
        factory = &CreateDefaultStore;
    }
    try {
        for (int index : kCreationOrder) {
            stores_[index] = factory(index);
        }
        if (description) {
            BindStores(description, printer);
        }
        BindDevmodeData(privatePart);
    } catch (...) {
        for (CPreservation*& store : stores_) {
            delete store;
            store = nullptr;
        }
        throw;
    }
}

CPrinterDriverSettings::~CPrinterDriverSettings() {
    for (CPreservation*& store : stores_) {
        if (store) {
            store->Release();
            delete store;
            store = nullptr;
        }
    }
}

CPreservation* CPrinterDriverSettings::GetStore(int index) const {
    return index >= 0 && index < kStoreCount ? stores_[index] : nullptr;
}

void CPrinterDriverSettings::BindStores(CDeviceDescription_PlugIn* description, HANDLE printer) {
    // "FeatureDataCache_ID" is read once for all the stores: only the end of this binding
    // writes it.
    const DWORD hash = description->GetSourceHash();
    CFeatureDataCache cache;
    bool current = cache.IsIdCurrent(printer, hash);
    for (int index = 0; index < kStoreCount; ++index) {
        CPreservation* store = stores_[index];
        if (!store) {
            continue;
        }
        const StoreKindWords& words = GetStoreKindWords(index);
        {
            const KnownCacheIdScope known(*store, printer, hash, current);
            store->Bind(description, printer, words.oemDataType, words.featureType, words.featureProperty, true);
        }
        if (index == kStoreKindDevmode) {
            continue;  // its area is the caller's DEVMODE
        }
        memory_[index].Release();
        const DWORD size = store->GetDataSize();
        auto* area = new BYTE[size ? size : 1]();
        memory_[index].Set(area, size, true);
        store->AttachBuffer(area, size);
    }

    // The mark that the stored layouts belong to this description, written after every store
    // has written its layout.
    if (!current) {
        BYTE bytes[4];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<BYTE>(hash >> (8 * i));
        }
        SetPrinterDataBinaryBuffer(printer, std::u16string(), u"FeatureDataCache_ID_Check", bytes, sizeof(bytes));
        current = SetPrinterDataBinaryBuffer(printer, std::u16string(), u"FeatureDataCache_ID", bytes, sizeof(bytes));
    }
    if (current) {
        for (int index : {kStoreKindPrinterData, kStoreKindDeviceOptions, kStoreKindDeviceCommunication}) {
            if (stores_[index]) {
                stores_[index]->FlushPendingValues();
            }
        }
    }
}

void CPrinterDriverSettings::BindDevmodeData(void* privatePart) {
    CPreservation* store = stores_[kStoreKindDevmode];
    if (!privatePart || !store) {
        return;
    }
    memory_[kStoreKindDevmode].Release();
    BYTE* area = static_cast<BYTE*>(privatePart) + kPrivateDevmodeHeaderSize;
    const DWORD size = PartDataSize(static_cast<const BYTE*>(privatePart), store->GetDataSize());
    memory_[kStoreKindDevmode].Set(area, size, false);
    store->AttachBuffer(area, size);
}

// ---------------------------------------------------------------------------------------------
// Values

bool CPrinterDriverSettings::LocateStoreData(const DEVMODEW* devmode, DWORD devmodeSize, DWORD store, BYTE** area) {
    if (!area) {
        return false;
    }
    *area = nullptr;
    if (store != kStoreKindDevmode || !devmode) {
        return true;
    }
    CPreservation* devmodeStore = stores_[kStoreKindDevmode];
    if (!devmodeStore) {
        return false;
    }
    const DWORD dataSize = devmodeStore->GetDataSize();
    if (devmodeSize <= dataSize + kPrivateDevmodeHeaderSize) {
        return false;
    }
    BYTE* part = LocatePrivateDevmode(devmode, devmodeSize, GetPpdModelValue());
    if (!part) {
        return false;
    }
    // The whole data area must lie inside the caller's buffer, wherever the part was found; a
    // part shorter than the layout has only its own data there.
    const auto offset = static_cast<DWORD>(part - reinterpret_cast<const BYTE*>(devmode));
    if (static_cast<uint64_t>(offset) + kPrivateDevmodeHeaderSize + PartDataSize(part, dataSize) > devmodeSize) {
        return false;
    }
    *area = part + kPrivateDevmodeHeaderSize;
    return true;
}

// Asks the stores in order, each about its data area in the DEVMODE (a store without one there
// is passed over), until one answers with success: that answer, else the last, else E_FAIL. A
// store whose rows do not hold the name and that fails for every such name is passed over too,
// with the failure it would have answered: most names are asked of several stores before the
// one that keeps them.
template <class Ask>
HRESULT CPrinterDriverSettings::AskStores(const char* feature, const DEVMODEW* devmode, DWORD devmodeSize,
                                          Ask ask) {
    const CNameProbe name(feature);
    HRESULT hr = E_FAIL;
    for (int index = 0; index < kStoreCount; ++index) {
        CPreservation* store = stores_[index];
        if (!store) {
            continue;
        }
        // Only store 0 can lack an area, and it is asked before any other: the failure stands
        // for either.
        if (!store->HoldsName(name) && store->PassOverName()) {
            hr = E_FAIL;
            continue;
        }
        BYTE* area = nullptr;
        if (!LocateStoreData(devmode, devmodeSize, index, &area)) {
            continue;
        }
        // An area located in the DEVMODE is a private part's data, which may be shorter than
        // the layout.
        const DWORD dataSize = store->GetDataSize();
        const DWORD areaSize = area ? PartDataSize(area - kPrivateDevmodeHeaderSize, dataSize) : dataSize;
        hr = ask(*store, area, areaSize);
        if (SUCCEEDED(hr)) {
            return hr;
        }
    }
    return hr;
}

HRESULT CPrinterDriverSettings::GetOptionValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                               const char** text) {
    if (!feature || !text) {
        return E_FAIL;
    }
    std::string value;
    const HRESULT hr = AskStores(feature, devmode, devmodeSize, [&](CPreservation& store, BYTE* area, DWORD areaSize) {
        value.clear();
        return store.GetValueWithin(area, areaSize, feature, value);
    });
    if (SUCCEEDED(hr)) {
        *text = KeepText(feature, value);
    }
    return hr;
}

const char* CPrinterDriverSettings::KeepText(std::string_view feature, std::string& text) {
    const size_t hash = std::hash<std::string_view>()(feature);
    size_t mask = keptIndex_.empty() ? 0 : keptIndex_.size() - 1;
    size_t slot = hash & mask;
    for (; !keptIndex_.empty() && keptIndex_[slot] != 0; slot = (slot + 1) & mask) {
        KeptText& kept = kept_[keptIndex_[slot] - 1];
        if (kept.hash == hash && kept.name == feature) {
            kept.text = text;  // in the text's own storage while it is long enough
            return kept.text.c_str();
        }
    }
    kept_.push_back(KeptText{std::string(feature), std::move(text), hash});
    if (2 * kept_.size() > keptIndex_.size()) {
        // Grown and filled again from the kept hashes.
        keptIndex_.assign(keptIndex_.empty() ? 64 : 2 * keptIndex_.size(), 0);
        mask = keptIndex_.size() - 1;
        for (size_t k = 0; k < kept_.size(); ++k) {
            size_t at = kept_[k].hash & mask;
            while (keptIndex_[at] != 0) at = (at + 1) & mask;
            keptIndex_[at] = static_cast<uint32_t>(k + 1);
        }
    } else {
        keptIndex_[slot] = static_cast<uint32_t>(kept_.size());
    }
    return kept_.back().text.c_str();
}

HRESULT CPrinterDriverSettings::SetOptionValue(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                               const char* text) {
    if (!feature || !text) {
        return E_FAIL;
    }
    return AskStores(feature, devmode, devmodeSize, [&](CPreservation& store, BYTE* area, DWORD areaSize) {
        return store.SetValueWithin(area, areaSize, feature, text);
    });
}

HRESULT CPrinterDriverSettings::GetBinarySetting(const char* name, BYTE* buffer, DWORD* size) {
    if (!name) {
        return E_FAIL;
    }
    for (CPreservation* store : stores_) {
        if (!store) {
            continue;
        }
        // A byte array's bytes are read as they are, not made into text and decoded again, with
        // the answers HexToBytesA would give.
        std::vector<BYTE> read;
        const HRESULT direct = store->GetValueBytes(name, read);
        if (direct != E_NOTIMPL) {
            if (FAILED(direct)) {
                continue;
            }
            if (!size) {
                return E_INVALIDARG;
            }
            if (read.size() > *size) {
                *size = static_cast<DWORD>(read.size());
                return E_OUTOFMEMORY;
            }
            if (!buffer) {
                return E_INVALIDARG;
            }
            std::memcpy(buffer, read.data(), read.size());
            return S_OK;
        }
        // Any other value's text is taken for hexadecimal digits.
        std::string text;
        if (SUCCEEDED(store->GetValue(nullptr, name, text))) {
            return HexToBytesA(text, buffer, size);
        }
    }
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::SetBinarySetting(const char* name, const BYTE* bytes, DWORD count) {
    if (!name || (!bytes && count > 0)) {
        return E_FAIL;
    }
    const std::string hex = BytesToHexA(bytes, count);
    HRESULT hr = E_FAIL;
    for (CPreservation* store : stores_) {
        if (!store) {
            continue;
        }
        hr = store->SetValue(nullptr, name, hex.c_str());
        if (SUCCEEDED(hr)) {
            break;
        }
    }
    return hr;
}

int CPrinterDriverSettings::GetValueState(DWORD store, const char* feature) {
    if (store >= static_cast<DWORD>(kStoreCount) || !stores_[store] || !feature) {
        return 3;
    }
    return stores_[store]->GetValueState(feature);
}

// ---------------------------------------------------------------------------------------------
// Whole loads and saves

void CPrinterDriverSettings::CopyProperty(int from, const char* value, int to) {
    std::string text;
    if (!stores_[from] || !stores_[to] || FAILED(stores_[from]->GetValue(nullptr, value, text))) {
        return;
    }
    stores_[to]->SetProperty(StoreTextToWide(value), StoreTextToWide(text));
}

bool CPrinterDriverSettings::Save(HANDLE printer, DWORD kind) {
    CopyProperty(kStoreKindTemp, "SettingName", kStoreKindDevmode);
    CopyProperty(kStoreKindTemp, "SettingName", kStoreKindNonDev);
    CopyProperty(kStoreKindDevmode, "DocPropFileName", kStoreKindNonDev);
    // Every store saves what it can; one that could not write a value makes the save fail, so
    // that the loss reaches whoever asked for it.
    bool saved = true;
    for (int index = 0; index <= kStoreKindTemp; ++index) {
        if (stores_[index] && !SkipsSave(kind, *stores_[index]) &&
            !stores_[index]->Save(printer, SaveCode(kind, index))) {
            saved = false;
        }
    }
    for (int index : {kStoreKindDeviceOptions, kStoreKindDeviceCommunication}) {
        if (stores_[index] && !SkipsSave(kind, *stores_[index])) {
            stores_[index]->SetOperationKind(static_cast<int>(kind));
            if (!stores_[index]->Save(printer, SaveCode(kind, index))) {
                saved = false;
            }
        }
    }
    return saved;
}

bool CPrinterDriverSettings::Load(HANDLE printer, DWORD kind) {
    CopyProperty(kStoreKindTemp, "SettingName", kStoreKindDevmode);
    CopyProperty(kStoreKindTemp, "SettingName", kStoreKindNonDev);
    CopyProperty(kStoreKindDevmode, "DocPropFileName", kStoreKindNonDev);
    CopyProperty(kStoreKindDevmode, "PrinterPreference", kStoreKindNonDev);
    for (int index = 0; index <= kStoreKindTemp; ++index) {
        if (stores_[index]) {
            stores_[index]->Load(printer, LoadCode(kind, index), static_cast<int>(kind));
        }
    }
    for (int index : {kStoreKindDeviceOptions, kStoreKindDeviceCommunication}) {
        if (stores_[index]) {
            stores_[index]->SetOperationKind(static_cast<int>(kind));
            stores_[index]->Load(printer, LoadCode(kind, index), static_cast<int>(kind));
        }
    }
    return true;
}

}  // namespace Kwpf
