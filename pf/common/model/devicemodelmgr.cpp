// Device model manager: construction, setters, initialisation and the feature table.
#include "model/devicemodelmgr.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <typeinfo>

#include "description/dxdloader.h"
#include "model/cstengine.h"
#include "model/customization.h"
#include "model/devicemodel_plugin.h"
#include "model/feature.h"
#include "model/featureentries.h"
#include "model/featurefactory.h"
#include "settings/dmemulation.h"
#include "settings/privatedm.h"

namespace Kwpf {

namespace {

DevmodeEmulationEntries& EmulationEntries() {
    static DevmodeEmulationEntries entries = DevmodeEmulationTableEntries();
    return entries;
}

// Class chosen for a plug-in feature name. The classes of the special and paper-size features
// are made as plain plug-in features until their own classes exist; the table still names the
// class each one is meant to be.
struct ClassRow {
    std::string_view name;
    const char* className;
    bool needOptionUpdate;
};

constexpr ClassRow kClassRows[] = {
    {"OutputPaperSize", "CFeature_OutputPaperSize", true},
    {"CustomPageWidth", "CFeature_CustomSize", false},
    {"CustomPageLength", "CFeature_CustomSize", false},
    {"BookletOutputPaperSize", "CFeature_PaperSize_Common", true},
    {"SPPaperSize", "CFeature_PaperSize_Common", true},
    {"SPPaperSize2nd", "CFeature_PaperSize_Common", true},
    {"AccountingSystem", "CFeature_AccountingSystem", false},
    {"wmPreviewPaperSize", "CFeature_wmPreviewPaperSize", true},
    {"wmLogfont", "CFeature_LogFont", false},
    {"FormFolder", "CFeature_FormFolder", false},
    {"SpecialPagesSummary", "CFeature_SpecialPageSummary", false},
    {"InputBin", "CFeature_InputBin", false},
    {"WarningDisplaying", "CFeature_WarningDisplaying", false},
    {"MarginsEntry1_PaperSize", "CFeature_MarginsPaperSize", true},
    {"MarginsEntry2_PaperSize", "CFeature_MarginsPaperSize", true},
    {"MarginsEntry3_PaperSize", "CFeature_MarginsPaperSize", true},
    {"MarginsEntry4_PaperSize", "CFeature_MarginsPaperSize", true},
    {"MarginsEntry5_PaperSize", "CFeature_MarginsPaperSize", true},
    {"MarginsEntry6_PaperSize", "CFeature_MarginsPaperSize", true},
    {"DefaultSource", "CFeature_DefaultSource", false},
    {"FunctionSettings", "CFeature_FunctionSettings", false},
    {"TTOption", "CFeature_TrueTypeFont", false},
    {"SpecifyZoomValue", "CFeature_SpecifyZoomValue", false},
    {"IndependentScaling", "CFeature_IndependentScaling", false},
    {"wmPreviewInColor", "CFeature_PreviewInColor", false},
    {"Units", "CFeature_Units", false},
    {"PerfectBindingUnits", "CFeature_Units", false},
    {"RegionalPaperSetting", "CFeature_RegionalPaperSetting", false},
    {"SwitchPaperSize", "CFeature_SwitchPaperSize", false},
    {"MarginShiftPosition", "CFeature_MarginShiftPosition", false},
    {"FinishingSize", "CFeature_PaperSize_PerfectBinding_FinishingSize", true},
    {"BodyPaperSize", "CFeature_PaperSize_PerfectBinding", true},
    {"CoverPaperSize", "CFeature_PaperSize_PerfectBinding_CoverPaperSize", true},
};

// The class of a plain plug-in feature, the one ChooseFeatureClass names for nearly every
// feature: it is told by its address first.
constexpr char kPlainFeatureClass[] = "CFeature_PlugIn";

bool IsPlainFeatureClass(const char* className) {
    return className == kPlainFeatureClass || std::strcmp(className, kPlainFeatureClass) == 0;
}

// Where a name's search in the slot index starts. Every feature name is hashed when the table is
// made and most lookups by name hash theirs: the bytes are taken eight at a time, the last eight
// of a longer name overlapping the words before, in a fixed arithmetic (the index only has to
// spread the names; which place a name gets changes no answer).
size_t SlotHash(std::string_view name) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const char* at = name.data();
    const size_t size = name.size();
    uint64_t hash = (size + 1) * kMultiplier;
    uint64_t last = 0;
    if (size >= sizeof last) {
        for (size_t done = 0; size - done > sizeof last; done += sizeof last) {
            uint64_t word = 0;
            std::memcpy(&word, at + done, sizeof word);
            hash = (hash ^ word) * kMultiplier;
        }
        std::memcpy(&last, at + size - sizeof last, sizeof last);
    } else {
        for (size_t i = 0; i < size; ++i) {
            last |= static_cast<uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
        }
    }
    // A product's low bits hold only its factors' low bits: the high ones are folded down.
    hash = (hash ^ last) * kMultiplier;
    hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

}  // namespace

void SetDevmodeEmulationEntries(const DevmodeEmulationEntries& entries) { EmulationEntries() = entries; }
const DevmodeEmulationEntries& GetDevmodeEmulationEntries() { return EmulationEntries(); }

FeatureClassChoice ChooseFeatureClass(std::string_view name, bool coreIsGpd) {
    if (name == "PaperSize") {
        return {coreIsGpd ? "CFeature_PaperSize_Uni" : "CFeature_PaperSize_PS", true};
    }
    if (name == "TrueTypeFont" && coreIsGpd) {
        return {"CFeature_TrueTypeFont", false};
    }
    // Nearly every name is in none of the rows: the lengths and the last letters of the rows'
    // names by first letter tell most of them apart before the table is asked.
    struct Marks {
        std::array<uint64_t, 128> lengths{};
        std::array<uint64_t, 128> lasts{};
    };
    static const Marks kMarksByFirst = [] {
        Marks marks;
        for (const ClassRow& row : kClassRows) {
            const size_t first = static_cast<unsigned char>(row.name[0]) & 127;
            marks.lengths[first] |= uint64_t{1} << (row.name.size() & 63);
            marks.lasts[first] |= uint64_t{1} << (static_cast<unsigned char>(row.name.back()) & 63);
        }
        return marks;
    }();
    const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
    if (first >= 128 || name.size() >= 64 || !(kMarksByFirst.lengths[first] & (uint64_t{1} << name.size())) ||
        !(kMarksByFirst.lasts[first] & (uint64_t{1} << (static_cast<unsigned char>(name.back()) & 63)))) {
        return {kPlainFeatureClass, false};
    }
    // The rows by name, made once.
    static const std::unordered_map<std::string_view, const ClassRow*> kRowsByName = [] {
        std::unordered_map<std::string_view, const ClassRow*> rows;
        for (const ClassRow& row : kClassRows) {
            rows.emplace(row.name, &row);
        }
        return rows;
    }();
    const auto row = kRowsByName.find(name);
    if (row != kRowsByName.end()) {
        return {row->second->className, row->second->needOptionUpdate};
    }
    return {kPlainFeatureClass, false};
}

CDeviceModelMgr::CDeviceModelMgr() = default;

CDeviceModelMgr::~CDeviceModelMgr() {
    for (FeatureSlot& slot : slots_) {
        delete slot.feature;
    }
    slots_.clear();
    index_.clear();
    if (cstHandler_) {
        delete cstHandler_;
        cstHandler_ = nullptr;
    }
    delete qrzInfo_;
    qrzInfo_ = nullptr;
    if (emulation_) {
        if (emulation_->table && EmulationEntries().release) {
            EmulationEntries().release(emulation_->table);
        }
        delete emulation_;
        emulation_ = nullptr;
    }
    featureNames_.clear();
    nameSlots_.clear();
    coreNames_.clear();
}

void CDeviceModelMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper) { psHelper_ = helper; }
void CDeviceModelMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper) { uniHelper_ = helper; }
void CDeviceModelMgr::SetDeviceDescription(CDeviceDescription_PlugIn* description) { description_ = description; }
void CDeviceModelMgr::SetPublicDevmode(DEVMODEW* devmode) { publicDevmode_ = devmode; }
void CDeviceModelMgr::SetOemDevmode(void* privatePart) { privateDevmode_ = privatePart; }

void CDeviceModelMgr::SetPrinterHandle(HANDLE printer) {
    if (printer_ != printer) {
        printer_ = printer;
    }
}

HANDLE CDeviceModelMgr::GetPrinterHandle() { return printer_; }
CDeviceDescription_PlugIn* CDeviceModelMgr::GetDeviceDescription() { return description_; }
DEVMODEW* CDeviceModelMgr::GetPublicDevmode() { return publicDevmode_; }
DWORD CDeviceModelMgr::GetLastStoreKind() { return lastStoreKind_; }
BYTE CDeviceModelMgr::GetInitMode() { return initMode_; }
CQrzInfo* CDeviceModelMgr::GetQrzInfo() { return qrzInfo_; }
bool CDeviceModelMgr::IsCustomizedDriver() { return customized_; }
DevmodeEmulationHolder* CDeviceModelMgr::GetDevmodeEmulation() {
    if (!emulation_ && emulationArmed_) {
        emulation_ = new (std::nothrow) DevmodeEmulationHolder;
        emulationArmed_ = emulation_ == nullptr;
        if (emulation_ && EmulationEntries().load) {
            std::u16string cfg, driverName;
            CDXDSingleton::GetInstance()->GetPreConfigFile(emulationPrinter_, cfg, driverName);
            if (!cfg.empty()) {
                emulation_->table = EmulationEntries().load(cfg);
            }
        }
    }
    return emulation_;
}
IPrintCoreHelperPS* CDeviceModelMgr::GetCoreHelperPS() { return psHelper_; }
IPrintCoreHelperUni* CDeviceModelMgr::GetCoreHelperUni() { return uniHelper_; }
void CDeviceModelMgr::SetLastStoreKind(DWORD kind) { lastStoreKind_ = kind; }

void CDeviceModelMgr::SetPublicPaperSize(SHORT paperSize, DWORD paperSizeFlag) {
    publicPaperSize_ = paperSize;
    publicPaperSizeFlag_ = paperSizeFlag;
}

void CDeviceModelMgr::GetPublicPaperSize(SHORT* paperSize, DWORD* paperSizeFlag) {
    if (paperSize) {
        *paperSize = publicPaperSize_;
    }
    if (paperSizeFlag) {
        *paperSizeFlag = publicPaperSizeFlag_;
    }
}

CFeature* CDeviceModelMgr::FindFeature(PCSTR feature) {
    FeatureSlot* slot = feature ? FindSlot(feature) : nullptr;
    return slot ? FeatureOf(*slot) : nullptr;
}

const DXDNODE* CDeviceModelMgr::FindPlainFeatureNode(PCSTR feature) {
    FeatureSlot* slot = feature ? FindSlot(feature) : nullptr;
    return slot ? PlainNodeOf(*slot) : nullptr;
}

void CDeviceModelMgr::FindWithFeatures(const char* keyword) {
    if (keyword && featureNames_.empty()) {
        askedKeywords_.emplace_back(keyword);
    }
}

const CFeatureEntries* CDeviceModelMgr::FoundWithFeatures(const char* keyword,
                                                          const CDeviceDescription_PlugIn* description) const {
    if (!keyword || !description || description != foundIn_) {
        return nullptr;
    }
    for (size_t k = 0; k < askedKeywords_.size() && k < foundEntries_.size(); ++k) {
        if (askedKeywords_[k] == keyword) {
            return &foundEntries_[k];
        }
    }
    return nullptr;
}

const DXDNODE* CDeviceModelMgr::PlainNodeOf(const FeatureSlot& slot) {
    if (slot.pending) {
        return &slot.node;  // only plain plug-in features wait to be made
    }
    const CFeature* made = slot.feature;
    return made && typeid(*made) == typeid(CFeature_PlugIn) ? &static_cast<const CFeature_PlugIn*>(made)->GetNode()
                                                            : nullptr;
}

void CDeviceModelMgr::IndexNameSlots() {
    nameSlots_.assign(featureNames_.size(), 0);
    // The slots were entered in the list's order, each with the very text of its name (and a
    // name is held by one slot at most): the slots are walked beside the list, and a name is
    // looked up only where that walk loses it (a name listed twice, a feature not made).
    const size_t count = featureNames_.size();
    const size_t slotCount = slots_.size();  // a search adds no slot
    const FeatureSlot* const slots = slots_.data();
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
        const PCSTR name = featureNames_[i];
        if (next < slotCount && slots[next].name == name) {
            nameSlots_[i] = static_cast<uint32_t>(++next);
            continue;
        }
        if (const FeatureSlot* slot = name ? FindSlot(name) : nullptr) {
            next = static_cast<size_t>(slot - slots) + 1;
            nameSlots_[i] = static_cast<uint32_t>(next);
        }
    }
}

CDeviceModelMgr::FeatureSlot* CDeviceModelMgr::FindSlot(std::string_view name) {
    // A walk over the feature list asks for the names in the order the slots were entered: the
    // slot after the last one found is tried before the index. Only a guess, taken when its name
    // is the name asked (names are unique in the table), so nothing needs to reset it.
    if (nextGuess_ < slots_.size()) {
        FeatureSlot& guess = slots_[nextGuess_];
        if (guess.length == name.size() && std::memcmp(guess.name, name.data(), name.size()) == 0) {
            ++nextGuess_;
            return &guess;
        }
    }
    if (index_.empty()) {
        return nullptr;
    }
    const size_t mask = index_.size() - 1;
    for (size_t place = SlotHash(name) & mask;; place = (place + 1) & mask) {
        const uint32_t entry = index_[place];
        if (entry == 0) {
            return nullptr;
        }
        FeatureSlot& slot = slots_[entry - 1];
        if (slot.length == name.size() && std::memcmp(slot.name, name.data(), name.size()) == 0) {
            nextGuess_ = entry;
            return &slot;
        }
    }
}

void CDeviceModelMgr::ReserveSlots(size_t count) {
    slots_.reserve(count);
    size_t places = 64;
    while (places < count * 2) {
        places *= 2;
    }
    if (places > index_.size()) {
        Reindex(places);
    }
}

void CDeviceModelMgr::Reindex(size_t places) {
    index_.assign(places, 0);
    for (size_t i = 0; i < slots_.size(); ++i) {
        size_t place = SlotHash(std::string_view(slots_[i].name, slots_[i].length)) & (places - 1);
        while (index_[place] != 0) {
            place = (place + 1) & (places - 1);
        }
        index_[place] = static_cast<uint32_t>(i + 1);
    }
}

bool CDeviceModelMgr::AddSlot(const FeatureSlot& slot) {
    if ((slots_.size() + 1) * 2 > index_.size()) {
        Reindex(index_.empty() ? 64 : index_.size() * 2);
    }
    const size_t mask = index_.size() - 1;
    for (size_t place = SlotHash(std::string_view(slot.name, slot.length)) & mask;;
         place = (place + 1) & mask) {
        const uint32_t entry = index_[place];
        if (entry == 0) {
            slots_.push_back(slot);
            index_[place] = static_cast<uint32_t>(slots_.size());
            return true;
        }
        const FeatureSlot& held = slots_[entry - 1];
        if (held.length == slot.length && std::memcmp(held.name, slot.name, slot.length) == 0) {
            return false;
        }
    }
}

CFeature* CDeviceModelMgr::FeatureOf(FeatureSlot& slot) {
    if (!slot.pending) {
        return slot.feature;
    }
    slot.pending = false;
    if (slot.mapName != kNotHanded) {
        container_.HandMapName(slot.node.index,
                               slot.mapName >= 0 ? std::move(mapNames_[static_cast<size_t>(slot.mapName)]) : std::string());
    }
    slot.feature = MakePlugInFeature("CFeature_PlugIn", this, &container_, slot.name, &slot.node, slot.needOptionUpdate);
    container_.ClearMapName();
    return slot.feature;
}

std::vector<std::string> CDeviceModelMgr::NamesInWalkOrder() const {
    struct NameHash {
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string_view, bool, NameHash> table;
    for (const FeatureSlot& slot : slots_) {
        if (slot.feature || slot.pending) {
            table.emplace(std::string_view(slot.name, slot.length), true);
        }
    }
    std::vector<std::string> names;
    names.reserve(table.size());
    for (const auto& entry : table) {
        names.emplace_back(entry.first);
    }
    return names;
}

void CDeviceModelMgr::Rebind() {
    if (psHelper_) {
        container_.BindPsHelper(psHelper_);
    }
    if (uniHelper_) {
        container_.BindUniHelper(uniHelper_);
    }
    container_.BindPublicSource(publicDevmode_);
    container_.BindPlugInSettings(privateDevmode_);
}

HRESULT CDeviceModelMgr::Init(BYTE mode) {
    initMode_ = mode;
    initialised_ = false;
    if (!featureNames_.empty()) {
        Rebind();
        initialised_ = true;
        return S_OK;
    }

    container_.ReleaseModels();
    if (publicDevmode_) {
        container_.CreatePublicModel(publicDevmode_);
    }
    if (psHelper_) {
        container_.CreatePpdModel(psHelper_);
        SetPpdModelValue(1);
    }
    if (uniHelper_) {
        container_.CreateGpdModel(uniHelper_);
        SetPpdModelValue(0);
    }
    if (description_) {
        container_.CreatePlugInModel(description_, privateDevmode_, printer_);
    }

    CDriverCustomizeInfo customize(this, nullptr, printer_);
    customized_ = customize.IsCustomizedDriver(nullptr);

    if (!BuildFeatures()) {
        return E_FAIL;
    }
    if (!qrzInfo_) {
        qrzInfo_ = new (std::nothrow) CQrzInfo(&qrzSource_);
    }
    // The DEVMODE emulation table is read from the driver's ".cfg" file at its first use (a
    // print job seldom asks for it), with the printer of the first Init as it was read then;
    // once read it stays for the manager's life, as before.
    if (!emulation_ && !emulationArmed_) {
        emulationArmed_ = true;
        emulationPrinter_ = printer_;
    }
    initialised_ = true;
    return S_OK;
}

HRESULT CDeviceModelMgr::ReInit(BYTE mode) {
    initMode_ = mode;
    initialised_ = false;
    if (featureNames_.empty()) {
        return E_FAIL;
    }
    Rebind();
    initialised_ = true;
    return S_OK;
}

void CDeviceModelMgr::EnterFeature(PCSTR name, CFeature* feature) {
    if (!feature || !name) {
        delete feature;
        return;
    }
    if (!AddSlot(FeatureSlot{name, std::strlen(name), feature, DXDNODE{}, kNotHanded, false, false})) {
        delete feature;
    }
}

bool CDeviceModelMgr::BuildFeatures() {
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    CDeviceModel* core = container_.GetModel(kModelCore);
    if (!plugIn || !core || !description_) {
        return false;
    }
    PCSTR* coreList = nullptr;
    DWORD coreCount = 0;
    if (FAILED(core->EnumFeatures(&coreList, &coreCount))) {
        return false;
    }
    const bool gpd = container_.IsGpd();
    const char* mapKeyword = gpd ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
    // The system's own model lists the features of its description and answers the map entry
    // with the first such entry's text as it stands, unless the text refers to the resource
    // libraries. Over a compiled description both are read in one walk over its features, and
    // only such a text is asked of the model.
    auto* ownModel = dynamic_cast<CDeviceModel_PlugIn*>(plugIn);
    CDeviceDescription_PlugIn* ownDescription = ownModel ? ownModel->GetDescription() : nullptr;
    // The keywords asked of the table are found in the same walk.
    std::vector<const char*> keywords{mapKeyword};
    for (const std::string& asked : askedKeywords_) {
        keywords.push_back(asked.c_str());
    }
    std::vector<CFeatureEntries> walk;
    const bool walked = ownDescription && CFeatureEntries::FindEach(ownDescription, keywords, walk);
    std::vector<DXDNODE> nodes;
    std::vector<const char*> mapTexts;
    if (walked) {
        const CFeatureEntries& mapEntries = walk.front();
        nodes.reserve(mapEntries.TopLevelEnd());
        mapTexts.reserve(mapEntries.TopLevelEnd());
        for (uint32_t index = 1; index < mapEntries.TopLevelEnd(); ++index) {
            const uint32_t entry = mapEntries.FirstOf(index);
            if (entry != CFeatureEntries::kUnknown) {
                DXDNODE node;
                node.index = index;
                nodes.push_back(node);
                mapTexts.push_back(entry != 0 ? ownDescription->GetValueAt(entry) : nullptr);
            }
        }
    } else if (FAILED(plugIn->EnumFeatureNodes(nodes))) {
        return false;
    } else if (ownDescription) {
        ownDescription->GetFirstChildValueOfEach(nodes, mapKeyword, mapTexts);
    }
    auto coreHas = [&](const char* name) {
        for (DWORD i = 0; coreList && i < coreCount; ++i) {
            if (coreList[i] && std::strcmp(coreList[i], name) == 0) {
                return true;
            }
        }
        return false;
    };

    std::vector<std::string> mapped;
    // Plug-in nodes that get a feature, with the core name their making is handed (a FeatureSlot's
    // mapName: the name goes into mapNames_ when it is one).
    struct Kept {
        DXDNODE node;
        PCSTR name;
        int mapName;
    };
    std::vector<Kept> kept;
    kept.reserve(nodes.size());
    featureNames_.reserve(nodes.size() + coreCount);
    static constexpr char kStringMark[] = "RESDLL.StringRes.";
    for (size_t at = 0; at < nodes.size(); ++at) {
        const DXDNODE& node = nodes[at];
        PCSTR name = description_->GetNodeValue(&node);
        if (!name) {
            continue;
        }
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        HRESULT hr = E_FAIL;
        const char* text = ownDescription ? mapTexts[at] : nullptr;
        if (ownDescription && (!text || !std::strstr(text, kStringMark))) {
            if (text) {
                hr = S_OK;
                type = kAttrAscii;
                data = reinterpret_cast<const BYTE*>(text);
                size = static_cast<DWORD>(std::strlen(text) + 1);
            }
        } else {
            hr = plugIn->GetNodeAttribute(&node, mapKeyword, &type, &data, &size);
        }
        std::string coreName;
        if (SUCCEEDED(hr) && data) {
            coreName.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
            if (!coreHas(coreName.c_str())) {
                continue;  // mapped onto a feature this core does not have
            }
            mapped.push_back(coreName);
        }
        // The feature takes the name as its own reading would give it: none after a failed
        // read, the text of an 8-bit text answer; any other answer it reads for itself.
        int mapName = kNotHanded;
        if (FAILED(hr) || coreName.empty()) {
            mapName = FAILED(hr) || (hr == S_OK && data && type == kAttrAscii) ? kHandedNone : kNotHanded;
        } else if (hr == S_OK && type == kAttrAscii) {
            mapName = static_cast<int>(mapNames_.size());
            mapNames_.push_back(std::move(coreName));
        }
        featureNames_.push_back(name);
        kept.push_back(Kept{node, name, mapName});
    }

    firstCoreIndex_ = static_cast<DWORD>(featureNames_.size());
    coreNames_.clear();
    for (DWORD i = 0; coreList && i < coreCount; ++i) {
        PCSTR name = coreList[i];
        if (!name || name[0] == '%' || std::strcmp(name, "RESDLL") == 0) {
            continue;
        }
        bool isMapped = false;
        for (const std::string& m : mapped) {
            if (m == name) {
                isMapped = true;
                break;
            }
        }
        if (!isMapped) {
            coreNames_.emplace_back(name);
        }
    }
    // The list points into coreNames_, which does not change again.
    for (const std::string& name : coreNames_) {
        featureNames_.push_back(name.c_str());
    }

    // The table is sized once for every feature it can hold (the public and system ones are few).
    ReserveSlots(kept.size() + coreNames_.size() + 64);
    for (const Kept& feature : kept) {
        const std::string_view name(feature.name);
        const FeatureClassChoice choice = ChooseFeatureClass(name, gpd);
        if (IsPlainFeatureClass(choice.className)) {
            // Made at its first use, handed then the name read here.
            AddSlot(FeatureSlot{feature.name, name.size(), nullptr, feature.node, feature.mapName, true,
                                choice.needOptionUpdate});
            continue;
        }
        if (feature.mapName != kNotHanded) {
            container_.HandMapName(feature.node.index, feature.mapName >= 0
                                                           ? std::move(mapNames_[static_cast<size_t>(feature.mapName)])
                                                           : std::string());
        }
        CFeature* made = MakePlugInFeature(choice.className, this, &container_, feature.name, &feature.node,
                                           choice.needOptionUpdate);
        container_.ClearMapName();
        EnterFeature(feature.name, made);
    }
    for (const std::string& name : coreNames_) {
        if (!FindSlot(name)) {
            EnterFeature(name.c_str(), new (std::nothrow) CFeature_GpdPpd(this, &container_, name.c_str()));
        }
    }
    AddPublicModelFeatures();
    // The system features answer the platform, processor and plug-in kind; until their own
    // classes exist they are plain features of the plug-in model.
    static const char* const kSystemFeatures[] = {"OSType", "CPUType", "PluginType"};
    for (const char* name : kSystemFeatures) {
        if (!FindSlot(name)) {
            EnterFeature(name, MakeSystemFeature(name, this, &container_));
        }
    }
    IndexNameSlots();
    if (walked) {
        foundEntries_.assign(std::make_move_iterator(walk.begin() + 1), std::make_move_iterator(walk.end()));
        foundIn_ = ownDescription;
    }
    return true;
}

void CDeviceModelMgr::AddPublicModelFeatures() {
    CDeviceModel* model = container_.GetModel(kModelPublic);
    if (!model) {
        return;
    }
    PCSTR* list = nullptr;
    DWORD count = 0;
    if (FAILED(model->EnumFeatures(&list, &count)) || !list || count == 0) {
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (list[i] && !FindSlot(list[i])) {
            EnterFeature(list[i], new (std::nothrow) CFeature(this, &container_, list[i], kModelPublic, false));
        }
    }
}

HRESULT CDeviceModelMgr::QrzSource::GetOptionW(const char* name, std::u16string& text) {
    if (!name) {
        return E_FAIL;
    }
    return owner_->GetOptionW(name, text);
}

// The numbered-item operations: this manager serves no item.
HRESULT CDeviceModelMgr::DdmSetItemNumber(DEVMODEW*, DWORD, DWORD, LONG) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmGetItemNumber(DEVMODEW*, DWORD, DWORD, LONG*) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmSetItemText(DEVMODEW*, DWORD, DWORD, PCSTR, DWORD) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmGetItemTextRef(DEVMODEW*, DWORD, DWORD, PCWSTR*) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmGetItemText(DEVMODEW*, DWORD, DWORD, LPSTR, DWORD*) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmSetItemRecord(DWORD, const tagLOGFONTW&) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmSetItemShortRecord(DWORD, const tagLOGFONTA&) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmGetItemRecord(DWORD, tagLOGFONTW*) { return E_FAIL; }
HRESULT CDeviceModelMgr::DdmGetItemShortRecord(DWORD, tagLOGFONTA*) { return E_FAIL; }
void CDeviceModelMgr::DdmEnumItemIds(std::list<DWORD>&) {}
DWORD CDeviceModelMgr::DdmGetItemType(DWORD, DWORD*) { return 0; }
bool CDeviceModelMgr::DdmEnumItemValues(DWORD, std::list<std::string>&) { return false; }

}  // namespace Kwpf
