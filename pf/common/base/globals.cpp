/*
 * Keeps the process-wide objects in one static struct of optionals, each kind with an atomic flag
 * that tells whether it is built. The order tables drive building in bulk, while an accessor that
 * finds the flag clear builds its object alone; both ways end in Build, under one mutex. Build
 * notes the object in a list and destruction walks that list backwards, so the sequence that
 * really happened decides, not the tables. The constant tables have flags too but are served
 * straight from read-only data.
 */
#include "base/globals.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace Kwpf {

CCriticalSection2::CCriticalSection2() { InitializeCriticalSection(&m_cs); }

// No thread may still own or wait for the section when this runs.
CCriticalSection2::~CCriticalSection2() { DeleteCriticalSection(&m_cs); }

namespace {

using E = ELoadTimeObject;

// In both orders ConfigFilePath comes before SharedLogFile, so after a bulk build the stream is
// destroyed while the path still exists. In the same way DocumentEventLock outlives
// DocumentEventMap.
constexpr ELoadTimeObject kUiOrder[] = {
    E::AttributeCacheLock, E::ConfigFilePath,   E::SharedLogFile,         E::DescriptionLock,
    E::PublicViewFeatureNames, E::FormsLock,    E::ResourceLibraryLock,   E::DevModeLock,
    E::SpecialPagesLock,   E::MixedSizePreviewTable, E::OptionNameOn,    E::DocumentEventLock,
    E::DocumentEventMap,   E::SavedSettingsNames,
};

// Holds eight of the fifteen kinds; one left out, such as DevModeLock, is still built by its
// accessor on first use.
constexpr ELoadTimeObject kRenderingOrder[] = {
    E::ConfigFilePath,      E::SharedLogFile,          E::DescriptionLock, E::AttributeCacheLock,
    E::ResourceLibraryLock, E::PublicViewFeatureNames, E::FormsLock,       E::RenderingLock,
};

// RenderingLock has to stay the last enumerator: this count sizes the flag array, and a kind
// placed after it would index past the end. A new kind also needs its case in both Build and
// Destroy.
constexpr size_t kObjectKinds = static_cast<size_t>(E::RenderingLock) + 1;

// The header fixes the length, so one name too many does not compile, while one too few leaves a
// null pointer at the end.
constexpr std::array<const char*, kPublicViewFeatureCount> kPublicViewFeatureNames = {
    "DMFields",    "dmPaperSize", "PaperLength", "PaperWidth", "dmFormName", "InputBin",
    "AppZoomValue", "Copies",     "ColorMode",   "TTOption",   "ICMMethod",  "ICMIntent",
    "Orientation", "Duplex",      "Collate",     "PaperType",  "PrintQuality", "YResolution",
};

// One bitmap can serve several keys at different places: 24036 is drawn at (80, 27) for lpu and at
// (75, 31) for rll. Some keys begin with another whole key, as lA3pr does with lA3p, so a lookup
// has to compare complete keys.
constexpr std::array<MixPreviewRecord, kMixPreviewRecordCount> kMixPreviewRecords = {{
    {"lbp", 26113, 23, 44, 3},
    {"rbl", 26179, 68, 14, 3},
    {"lsl", 26112, 40, 44, 3},
    {"lsp", 26178, 63, 31, 3},
    {"lA3lpr", 26114, 96, -1, 3},
    {"lB4lpr", 26115, 96, -1, 3},
    {"l8Klpr", 26116, 96, -1, 3},
    {"lL11lpr", 26117, 96, -1, 3},
    {"lA3ll", 26118, 96, -1, 3},
    {"lB4ll", 26119, 96, -1, 3},
    {"l8Kll", 26120, 96, -1, 3},
    {"lL11ll", 26121, 96, -1, 3},
    {"lA4plr", 26122, 101, 11, 3},
    {"lB5plr", 26123, 101, 11, 3},
    {"l16Kplr", 26124, 101, 11, 3},
    {"lLTplr", 26125, 101, 11, 3},
    {"lA4pp", 26126, 101, 11, 3},
    {"lB5pp", 26127, 101, 11, 3},
    {"l16Kpp", 26128, 101, 11, 3},
    {"lLTpp", 26129, 101, 11, 3},
    {"lA3ppr", 26130, 18, 87, 3},
    {"lB4ppr", 26131, 18, 87, 3},
    {"l8Kppr", 26132, 18, 87, 3},
    {"lL11ppr", 26133, 18, 87, 3},
    {"lA3plr", 26134, 18, 87, 3},
    {"lB4plr", 26135, 18, 87, 3},
    {"l8Kplr", 26136, 18, 87, 3},
    {"lL11plr", 26137, 18, 87, 3},
    {"rA4lpr", 26138, 31, 87, 3},
    {"rB5lpr", 26139, 31, 87, 3},
    {"r16Klpr", 26140, 31, 87, 3},
    {"rLTlpr", 26141, 31, 87, 3},
    {"rA4llr", 26142, 31, 87, 3},
    {"rB5llr", 26143, 31, 87, 3},
    {"r16Kllr", 26144, 31, 87, 3},
    {"rLTllr", 26145, 31, 87, 3},
    {"lA3lp", 26146, 96, -1, 3},
    {"lB4lp", 26147, 96, -1, 3},
    {"l8Klp", 26148, 96, -1, 3},
    {"lL11lp", 26149, 96, -1, 3},
    {"lA3llr", 26150, 96, -1, 3},
    {"lB4llr", 26151, 96, -1, 3},
    {"l8Kllr", 26152, 96, -1, 3},
    {"lL11llr", 26153, 96, -1, 3},
    {"lA4pl", 26154, 101, 11, 3},
    {"lB5pl", 26155, 101, 11, 3},
    {"l16Kpl", 26156, 101, 11, 3},
    {"lLTpl", 26157, 101, 11, 3},
    {"lA4ppr", 26158, 101, 11, 3},
    {"lB5ppr", 26159, 101, 11, 3},
    {"l16Kppr", 26160, 101, 11, 3},
    {"lLTppr", 26161, 101, 11, 3},
    {"lA3pp", 26162, 18, 87, 3},
    {"lB4pp", 26163, 18, 87, 3},
    {"l8Kpp", 26164, 18, 87, 3},
    {"lL11pp", 26165, 18, 87, 3},
    {"lA3pl", 26166, 18, 87, 3},
    {"lB4pl", 26167, 18, 87, 3},
    {"l8Kpl", 26168, 18, 87, 3},
    {"lL11pl", 26169, 18, 87, 3},
    {"rA4lp", 26170, 31, 85, 3},
    {"rB5lp", 26171, 31, 85, 3},
    {"r16Klp", 26172, 31, 85, 3},
    {"rLTlp", 26173, 31, 85, 3},
    {"rA4ll", 26174, 31, 85, 3},
    {"rB5ll", 26175, 31, 85, 3},
    {"r16Kll", 26176, 31, 85, 3},
    {"rLTll", 26177, 31, 85, 3},
    {"lpu", 24036, 80, 27, 3},
    {"llu", 24037, 35, 62, 3},
    {"rll", 24036, 75, 31, 3},
    {"lpl", 24037, 40, 51, 3},
    {"lA4p", 24140, 89, 53, 3},
    {"lB5p", 24142, 92, 53, 3},
    {"l16Kp", 24146, 89, 53, 3},
    {"lLTp", 24144, 93, 53, 3},
    {"lA4pr", 24141, 89, 53, 3},
    {"lB5pr", 24143, 92, 53, 3},
    {"l16Kpr", 24147, 89, 53, 3},
    {"lLTpr", 24145, 93, 53, 3},
    {"lA4l", 24141, 52, 80, 3},
    {"lB5l", 24143, 55, 80, 3},
    {"l16Kl", 24147, 52, 80, 3},
    {"lLTl", 24145, 56, 80, 3},
    {"lA4lr", 24140, 52, 80, 3},
    {"lB5lr", 24142, 55, 80, 3},
    {"l16Klr", 24146, 52, 80, 3},
    {"lLTlr", 24144, 56, 80, 3},
    {"rA3l", 24148, 70, 41, 3},
    {"rB4l", 24150, 70, 41, 3},
    {"r8Kl", 24154, 70, 41, 3},
    {"rL11l", 24152, 70, 41, 3},
    {"rA3lr", 24149, 70, 41, 3},
    {"rB4lr", 24151, 70, 41, 3},
    {"r8Klr", 24155, 70, 41, 3},
    {"rL11lr", 24153, 70, 41, 3},
    {"lA3p", 24149, 41, 51, 3},
    {"lB4p", 24151, 41, 51, 3},
    {"l8Kp", 24155, 41, 51, 3},
    {"lL11p", 24153, 41, 51, 3},
    {"lA3pr", 24148, 41, 51, 3},
    {"lB4pr", 24150, 41, 51, 3},
    {"l8Kpr", 24154, 41, 51, 3},
    {"lL11pr", 24152, 41, 51, 3},
    {"rl", 26180, 104, 41, 3},
}};

struct LoadTimeObjects {
    // Guards building, destruction, the list and the observer. The observer is called with it
    // held; being recursive, it lets the observer use an accessor on the same thread without a
    // deadlock.
    std::recursive_mutex mutex;
    std::atomic<bool> built[kObjectKinds] = {};
    std::vector<ELoadTimeObject> registered;  // in the order built
    LoadTimeObserver observer = nullptr;

    // Each stays empty until Build fills it, and Destroy empties it again, so an object can be
    // built anew later.
    std::optional<CCriticalSection2> attributeCacheLock;
    std::optional<std::u16string> configFilePath;
    std::optional<std::ofstream> sharedLogFile;
    std::optional<CCriticalSection2> descriptionLock;
    std::optional<CCriticalSection2> formsLock;
    std::optional<CCriticalSection2> resourceLibraryLock;
    std::optional<CCriticalSection2> devModeLock;
    std::optional<CCriticalSection2> specialPagesLock;
    std::optional<std::string> optionNameOn;
    std::optional<CCriticalSection2> documentEventLock;
    std::optional<DocEventRegistry> documentEventMap;
    std::optional<std::vector<std::string>> savedSettingsNames;
    std::optional<CCriticalSection2> renderingLock;

    // Runs when the static in Objects() goes, and finds nothing to do if the list is already
    // empty. Going through DestroyAll keeps the reverse build order; the members' own destructors
    // would follow the declaration order instead.
    ~LoadTimeObjects() {
        observer = nullptr;  // whoever watched may be gone by now
        DestroyAll();
    }

    void Build(ELoadTimeObject object) {
        const size_t slot = static_cast<size_t>(object);
        // Ensure reads the flag before it has the mutex, so another thread may have built the
        // object in between. A second emplace would destroy the object that thread is already
        // using.
        if (built[slot].load(std::memory_order_acquire)) return;
        switch (object) {
        case E::AttributeCacheLock: attributeCacheLock.emplace(); break;
        case E::ConfigFilePath: configFilePath.emplace(); break;
        case E::SharedLogFile: sharedLogFile.emplace(); break;
        case E::DescriptionLock: descriptionLock.emplace(); break;
        case E::PublicViewFeatureNames: break;  // constant names
        case E::FormsLock: formsLock.emplace(); break;
        case E::ResourceLibraryLock: resourceLibraryLock.emplace(); break;
        case E::DevModeLock: devModeLock.emplace(); break;
        case E::SpecialPagesLock: specialPagesLock.emplace(); break;
        case E::MixedSizePreviewTable: break;  // constant records
        case E::OptionNameOn: optionNameOn.emplace("On"); break;
        case E::DocumentEventLock: documentEventLock.emplace(); break;
        case E::DocumentEventMap: documentEventMap.emplace(); break;
        case E::SavedSettingsNames: savedSettingsNames.emplace(); break;
        case E::RenderingLock: renderingLock.emplace(); break;
        }
        // The public-view names fill a constant table and leave nothing to destroy.
        if (object != E::PublicViewFeatureNames) registered.push_back(object);
        // Set once the object is complete: the release store pairs with the acquire loads, so a
        // thread that sees true also sees a finished object. The observer, called next, can
        // already use the object's accessor.
        built[slot].store(true, std::memory_order_release);
        if (observer != nullptr) observer(object, true);
    }

    // The caller holds the mutex. References handed out earlier dangle from here on, so their
    // users must have finished.
    void Destroy(ELoadTimeObject object) {
        built[static_cast<size_t>(object)].store(false, std::memory_order_release);
        switch (object) {
        case E::AttributeCacheLock: attributeCacheLock.reset(); break;
        case E::ConfigFilePath: configFilePath.reset(); break;
        case E::SharedLogFile: sharedLogFile.reset(); break;
        case E::DescriptionLock: descriptionLock.reset(); break;
        case E::PublicViewFeatureNames: break;
        case E::FormsLock: formsLock.reset(); break;
        case E::ResourceLibraryLock: resourceLibraryLock.reset(); break;
        case E::DevModeLock: devModeLock.reset(); break;
        case E::SpecialPagesLock: specialPagesLock.reset(); break;
        case E::MixedSizePreviewTable: break;
        case E::OptionNameOn: optionNameOn.reset(); break;
        case E::DocumentEventLock: documentEventLock.reset(); break;
        case E::DocumentEventMap: documentEventMap.reset(); break;
        case E::SavedSettingsNames: savedSettingsNames.reset(); break;
        case E::RenderingLock: renderingLock.reset(); break;
        }
        if (observer != nullptr) observer(object, false);
    }

    // After a Rendering build from an empty list this starts with RenderingLock and ends with
    // ConfigFilePath. An object built alone before the bulk build stands earlier in the list and
    // so goes later.
    void DestroyAll() {
        while (!registered.empty()) {
            const ELoadTimeObject object = registered.back();
            registered.pop_back();
            Destroy(object);
        }
        // These names are not in the list, so their flag is cleared here; the observer hears of
        // their building but not of a destruction.
        built[static_cast<size_t>(E::PublicViewFeatureNames)].store(false, std::memory_order_release);
    }
};

// The local static is constructed on the first call, and just once even when threads race, so the
// accessors also work while other static objects are being initialised.
LoadTimeObjects& Objects() {
    static LoadTimeObjects objects;
    return objects;
}

// Builds the object alone when no library start has built it yet.
LoadTimeObjects& Ensure(ELoadTimeObject object) {
    LoadTimeObjects& objects = Objects();
    // Spares the mutex once the object exists; Build repeats the test under the lock.
    if (!objects.built[static_cast<size_t>(object)].load(std::memory_order_acquire)) {
        std::lock_guard<std::recursive_mutex> lock(objects.mutex);
        objects.Build(object);
    }
    return objects;
}

}  // namespace

// The span points at constants with static storage, so it stays valid. A flavour other than
// Rendering gets the UI order.
std::span<const ELoadTimeObject> LoadTimeOrder(EPlugInFlavour flavour) {
    if (flavour == EPlugInFlavour::Rendering) return kRenderingOrder;
    return kUiOrder;
}

void BuildLoadTimeObjects(EPlugInFlavour flavour) { BuildLoadTimeObjects(LoadTimeOrder(flavour)); }

void BuildLoadTimeObjects(std::span<const ELoadTimeObject> order) {
    LoadTimeObjects& objects = Objects();
    // Held for the whole order, so no other thread can slip an object in between and change the
    // order of destruction.
    std::lock_guard<std::recursive_mutex> lock(objects.mutex);
    for (ELoadTimeObject object : order) objects.Build(object);
}

// The struct itself stays alive with its flags clear, so a later accessor call builds its object
// again.
void DestroyLoadTimeObjects() {
    LoadTimeObjects& objects = Objects();
    std::lock_guard<std::recursive_mutex> lock(objects.mutex);
    objects.DestroyAll();
}

// Takes no mutex, so the answer may be out of date as soon as another thread builds or destroys.
bool IsLoadTimeObjectBuilt(ELoadTimeObject object) {
    return Objects().built[static_cast<size_t>(object)].load(std::memory_order_acquire);
}

// Objects built earlier are not reported to a new observer; null turns the reports off.
void SetLoadTimeObserver(LoadTimeObserver observer) {
    LoadTimeObjects& objects = Objects();
    std::lock_guard<std::recursive_mutex> lock(objects.mutex);
    objects.observer = observer;
}

// The lock accessors return the section without entering it; callers do that, for instance with
// CScopedSection.
CCriticalSection2& AttributeCacheLock() { return *Ensure(E::AttributeCacheLock).attributeCacheLock; }
std::u16string& ConfigFilePath() { return *Ensure(E::ConfigFilePath).configFilePath; }
// Build creates the stream with no file attached, so a caller has to open it before writing.
std::ofstream& SharedLogFile() { return *Ensure(E::SharedLogFile).sharedLogFile; }
CCriticalSection2& DescriptionLock() { return *Ensure(E::DescriptionLock).descriptionLock; }
// Bypasses Ensure, since the table needs no building: a call neither sets the flag nor reaches the
// observer.
const std::array<const char*, kPublicViewFeatureCount>& PublicViewFeatureNames() { return kPublicViewFeatureNames; }
CCriticalSection2& FormsLock() { return *Ensure(E::FormsLock).formsLock; }
CCriticalSection2& ResourceLibraryLock() { return *Ensure(E::ResourceLibraryLock).resourceLibraryLock; }
CCriticalSection2& DevModeLock() { return *Ensure(E::DevModeLock).devModeLock; }
CCriticalSection2& SpecialPagesLock() { return *Ensure(E::SpecialPagesLock).specialPagesLock; }
const std::array<MixPreviewRecord, kMixPreviewRecordCount>& MixedSizePreviewTable() { return kMixPreviewRecords; }
const std::string& OptionNameOn() { return *Ensure(E::OptionNameOn).optionNameOn; }
CCriticalSection2& DocumentEventLock() { return *Ensure(E::DocumentEventLock).documentEventLock; }
// The map holds plain pointers, so destroying it does not delete the CDocEvent objects.
DocEventRegistry& DocumentEventMap() { return *Ensure(E::DocumentEventMap).documentEventMap; }
std::vector<std::string>& SavedSettingsNames() { return *Ensure(E::SavedSettingsNames).savedSettingsNames; }
CCriticalSection2& RenderingLock() { return *Ensure(E::RenderingLock).renderingLock; }

}  // namespace Kwpf
