// The objects each plug-in keeps once per process and builds when the library loads: the
// locks of the process-wide singletons, the shared log file and its settings path, constant
// tables and the containers of some process-wide registries.
//
// Each plug-in's library start calls BuildLoadTimeObjects with its flavour; the objects are
// built in the order of that flavour and destroyed in the reverse order by
// DestroyLoadTimeObjects at unload (or, failing that, when the process ends). A program that
// runs no library start (a test, a tool) gets each object built alone on its first use.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Kwpf {

// Owns one Windows critical section for its whole life; users enter and leave `m_cs` directly.
class CCriticalSection2 {
public:
    CCriticalSection2();
    virtual ~CCriticalSection2();
    CCriticalSection2(const CCriticalSection2&) = delete;
    CCriticalSection2& operator=(const CCriticalSection2&) = delete;

    CRITICAL_SECTION m_cs;
};

// Holds a critical section for one scope.
class CScopedSection {
public:
    explicit CScopedSection(CCriticalSection2& section) : section_(section) { EnterCriticalSection(&section_.m_cs); }
    ~CScopedSection() { LeaveCriticalSection(&section_.m_cs); }
    CScopedSection(const CScopedSection&) = delete;
    CScopedSection& operator=(const CScopedSection&) = delete;

private:
    CCriticalSection2& section_;
};

enum class ELoadTimeObject {
    AttributeCacheLock,
    ConfigFilePath,
    SharedLogFile,
    DescriptionLock,
    PublicViewFeatureNames,  // no object of its own: the names are constant
    FormsLock,
    ResourceLibraryLock,
    DevModeLock,
    SpecialPagesLock,
    MixedSizePreviewTable,
    OptionNameOn,
    DocumentEventLock,
    DocumentEventMap,
    SavedSettingsNames,
    RenderingLock,
};

enum class EPlugInFlavour {
    ConfigurationUi,  // kwuiplug
    Rendering,        // kwrndplug
};

// The load order of a flavour.
std::span<const ELoadTimeObject> LoadTimeOrder(EPlugInFlavour flavour);

// Builds the objects in the order given, skipping those already built.
void BuildLoadTimeObjects(EPlugInFlavour flavour);
void BuildLoadTimeObjects(std::span<const ELoadTimeObject> order);
// Destroys every built object, the most recently built first.
void DestroyLoadTimeObjects();
bool IsLoadTimeObjectBuilt(ELoadTimeObject object);

// Told of every object built (true) and destroyed (false); for diagnostics and tests.
using LoadTimeObserver = void (*)(ELoadTimeObject object, bool built);
void SetLoadTimeObserver(LoadTimeObserver observer);

class CDocEvent;
using DocEventRegistry = std::map<HANDLE, CDocEvent*>;

// One record of the mixed-size preview: the bitmap with that resource number is drawn at
// (x, y) in a 154 by 143 space; the fourth value travels with the layer.
struct MixPreviewRecord {
    const char* key;
    int32_t bitmap;
    int32_t x;
    int32_t y;
    int32_t fourth;
};
constexpr size_t kMixPreviewRecordCount = 105;
constexpr size_t kPublicViewFeatureCount = 18;

// Accessors of the load-time objects.
CCriticalSection2& AttributeCacheLock();
std::u16string& ConfigFilePath();
std::ofstream& SharedLogFile();
CCriticalSection2& DescriptionLock();
const std::array<const char*, kPublicViewFeatureCount>& PublicViewFeatureNames();
CCriticalSection2& FormsLock();
CCriticalSection2& ResourceLibraryLock();
CCriticalSection2& DevModeLock();
CCriticalSection2& SpecialPagesLock();
const std::array<MixPreviewRecord, kMixPreviewRecordCount>& MixedSizePreviewTable();
const std::string& OptionNameOn();
CCriticalSection2& DocumentEventLock();
DocEventRegistry& DocumentEventMap();
std::vector<std::string>& SavedSettingsNames();
CCriticalSection2& RenderingLock();

}  // namespace Kwpf
