// The load-time objects of both plug-ins, their order and the constant tables.
#include "base/globals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testmachine.h"

namespace {

using namespace Kwpf;
using E = ELoadTimeObject;

// Each pair holds an object and whether it was built (true) or destroyed (false), in the order the
// observer was told.
std::vector<std::pair<E, bool>> g_events;

// The observer is set as a plain function pointer, so the events go to a variable of the file and
// not to the fixture.
void Record(E object, bool built) { g_events.emplace_back(object, built); }

class GlobalsTest : public KwTest::MachineTest {
protected:
    // The load-time objects belong to the process, so leftovers of an earlier test are destroyed
    // first. The observer is set last, which keeps that clean-up out of the recorded events.
    void SetUp() override {
        DestroyLoadTimeObjects();
        g_events.clear();
        SetLoadTimeObserver(&Record);
    }
    void TearDown() override {
        // The observer goes before the objects do, so the final destruction is not recorded.
        SetLoadTimeObserver(nullptr);
        DestroyLoadTimeObjects();
    }
};

// Gives a list of objects the same built flag, in the form in which g_events holds them.
std::vector<std::pair<E, bool>> Events(const std::vector<E>& objects, bool built) {
    std::vector<std::pair<E, bool>> events;
    for (E object : objects) events.emplace_back(object, built);
    return events;
}

// Destruction runs in the reverse of the building order. PublicViewFeatureNames is the exception:
// it is built with the others, but no event is expected for it on unload. The two plug-ins also
// build their shared objects in different orders, so each has its own lists.
TEST_F(GlobalsTest, BuildAndUnloadInOrderForBothPlugIns) {
    const struct {
        EPlugInFlavour flavour;
        std::vector<E> built;
        std::vector<E> destroyed;
    } cases[] = {
        {EPlugInFlavour::ConfigurationUi,
         {E::AttributeCacheLock, E::ConfigFilePath, E::SharedLogFile, E::DescriptionLock, E::PublicViewFeatureNames,
          E::FormsLock, E::ResourceLibraryLock, E::DevModeLock, E::SpecialPagesLock, E::MixedSizePreviewTable,
          E::OptionNameOn, E::DocumentEventLock, E::DocumentEventMap, E::SavedSettingsNames},
         {E::SavedSettingsNames, E::DocumentEventMap, E::DocumentEventLock, E::OptionNameOn,
          E::MixedSizePreviewTable, E::SpecialPagesLock, E::DevModeLock, E::ResourceLibraryLock, E::FormsLock,
          E::DescriptionLock, E::SharedLogFile, E::ConfigFilePath, E::AttributeCacheLock}},
        {EPlugInFlavour::Rendering,
         {E::ConfigFilePath, E::SharedLogFile, E::DescriptionLock, E::AttributeCacheLock, E::ResourceLibraryLock,
          E::PublicViewFeatureNames, E::FormsLock, E::RenderingLock},
         {E::RenderingLock, E::FormsLock, E::ResourceLibraryLock, E::AttributeCacheLock, E::DescriptionLock,
          E::SharedLogFile, E::ConfigFilePath}},
    };
    for (const auto& c : cases) {
        g_events.clear();
        BuildLoadTimeObjects(c.flavour);
        EXPECT_EQ(g_events, Events(c.built, true));
        // The published order must agree with the order in which the objects were really built.
        const auto order = LoadTimeOrder(c.flavour);
        EXPECT_EQ(std::vector<E>(order.begin(), order.end()), c.built);

        // A second start builds nothing again.
        g_events.clear();
        BuildLoadTimeObjects(c.flavour);
        EXPECT_TRUE(g_events.empty());

        g_events.clear();
        DestroyLoadTimeObjects();
        EXPECT_EQ(g_events, Events(c.destroyed, false));
        // This includes PublicViewFeatureNames, which must count as not built after an unload even
        // though no event reported it.
        for (E object : c.built) EXPECT_FALSE(IsLoadTimeObjectBuilt(object));
    }
}

TEST_F(GlobalsTest, RenderingPlugInLacksTheUserInterfaceObjects) {
    BuildLoadTimeObjects(EPlugInFlavour::Rendering);
    for (E object : {E::DevModeLock, E::SpecialPagesLock, E::MixedSizePreviewTable, E::OptionNameOn,
                     E::DocumentEventLock, E::DocumentEventMap, E::SavedSettingsNames})
        EXPECT_FALSE(IsLoadTimeObjectBuilt(object)) << static_cast<int>(object);
    // Shows that the library start did build objects, so the checks above do not pass merely
    // because nothing was built.
    EXPECT_TRUE(IsLoadTimeObjectBuilt(E::RenderingLock));
}

TEST_F(GlobalsTest, WithoutLibraryStartObjectsAreBuiltOnFirstUse) {
    // Asked before the first use, because the access on the next line builds the object.
    EXPECT_FALSE(IsLoadTimeObjectBuilt(E::DocumentEventMap));
    EXPECT_TRUE(DocumentEventMap().empty());
    EXPECT_TRUE(IsLoadTimeObjectBuilt(E::DocumentEventMap));
    EXPECT_EQ(g_events, Events({E::DocumentEventMap}, true));

    // A later library start keeps it and builds the rest after it.
    BuildLoadTimeObjects(EPlugInFlavour::ConfigurationUi);
    // Only the destruction is of interest from here on, so the events of building the rest are
    // dropped.
    g_events.clear();
    DestroyLoadTimeObjects();
    ASSERT_FALSE(g_events.empty());
    // The map was built first, ahead of its usual place near the end of the order, so it is now
    // destroyed last.
    EXPECT_EQ(g_events.back(), std::make_pair(E::DocumentEventMap, false));
}

TEST_F(GlobalsTest, InitialValues) {
    BuildLoadTimeObjects(EPlugInFlavour::ConfigurationUi);
    EXPECT_TRUE(ConfigFilePath().empty());
    EXPECT_FALSE(SharedLogFile().is_open());
    EXPECT_EQ(OptionNameOn(), "On");
    EXPECT_TRUE(DocumentEventMap().empty());
    EXPECT_TRUE(SavedSettingsNames().empty());

    // Values set while loaded are gone after an unload and a new start.
    ConfigFilePath() = u"C:\\drivers\\kw.cfg";
    SavedSettingsNames().push_back("Mine");
    DestroyLoadTimeObjects();
    BuildLoadTimeObjects(EPlugInFlavour::ConfigurationUi);
    EXPECT_TRUE(ConfigFilePath().empty());
    EXPECT_TRUE(SavedSettingsNames().empty());
}

TEST_F(GlobalsTest, LocksAreDistinctAndExclusive) {
    BuildLoadTimeObjects(EPlugInFlavour::ConfigurationUi);
    // Neither plug-in builds all eight locks alone: the rendering lock comes from this start and
    // the user interface locks from the one before.
    BuildLoadTimeObjects(EPlugInFlavour::Rendering);
    // A set of addresses drops duplicates, so two accessors sharing one lock would make it smaller
    // than eight.
    std::set<CCriticalSection2*> locks = {&AttributeCacheLock(), &DescriptionLock(),  &FormsLock(),
                                          &ResourceLibraryLock(), &DevModeLock(),      &SpecialPagesLock(),
                                          &DocumentEventLock(),   &RenderingLock()};
    EXPECT_EQ(locks.size(), 8u);

    CCriticalSection2& lock = DevModeLock();
    EnterCriticalSection(&lock.m_cs);
    EnterCriticalSection(&lock.m_cs);  // recursive, as on Windows
    // Starts as true, so that the false expected below can only come from the other thread.
    std::atomic<bool> taken{true};
    // The attempt needs a thread of its own, as the owning thread could enter again at once.
    std::thread other([&] {
        taken = TryEnterCriticalSection(&lock.m_cs) != FALSE;
        if (taken) LeaveCriticalSection(&lock.m_cs);
    });
    other.join();
    EXPECT_FALSE(taken);
    // The lock was entered twice and is free only after as many leaves.
    LeaveCriticalSection(&lock.m_cs);
    LeaveCriticalSection(&lock.m_cs);
    std::thread again([&] {
        taken = TryEnterCriticalSection(&lock.m_cs) != FALSE;
        // Released by the thread that took it, before that thread ends.
        if (taken) LeaveCriticalSection(&lock.m_cs);
    });
    again.join();
    EXPECT_TRUE(taken);
}

TEST(Globals, CriticalSectionDestroysThroughBase) {
    // The destructor of the derived class reports through the flag, which shows that the delete
    // through the base pointer reaches it.
    struct Derived : CCriticalSection2 {
        explicit Derived(bool* gone) : gone_(gone) {}
        ~Derived() override { *gone_ = true; }
        bool* gone_;
    };
    bool gone = false;
    CCriticalSection2* lock = new Derived(&gone);
    delete lock;
    EXPECT_TRUE(gone);
}

TEST(Globals, PublicViewFeatureNames) {
    const auto& names = PublicViewFeatureNames();
    const char* expected[] = {"DMFields",     "dmPaperSize", "PaperLength", "PaperWidth", "dmFormName",
                              "InputBin",     "AppZoomValue", "Copies",     "ColorMode",  "TTOption",
                              "ICMMethod",    "ICMIntent",   "Orientation", "Duplex",     "Collate",
                              "PaperType",    "PrintQuality", "YResolution"};
    // Asserted and not just expected, so that the loop cannot read past the 18 expected names.
    ASSERT_EQ(names.size(), 18u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i], expected[i]) << i;
}

TEST(Globals, MixedSizePreviewTable) {
    const auto& table = MixedSizePreviewTable();
    // The samples below index up to 104, so the size must hold before they are read.
    ASSERT_EQ(table.size(), 105u);
    const struct {
        size_t index;
        const char* key;
        int32_t bitmap, x, y;
    } spots[] = {
        {0, "lbp", 26113, 23, 44},     {1, "rbl", 26179, 68, 14},      {2, "lsl", 26112, 40, 44},
        {3, "lsp", 26178, 63, 31},     {4, "lA3lpr", 26114, 96, -1},   {11, "lL11ll", 26121, 96, -1},
        {12, "lA4plr", 26122, 101, 11}, {27, "lL11plr", 26137, 18, 87}, {28, "rA4lpr", 26138, 31, 87},
        {36, "lA3lp", 26146, 96, -1},  {43, "lL11llr", 26153, 96, -1}, {51, "lLTppr", 26161, 101, 11},
        {52, "lA3pp", 26162, 18, 87},  {60, "rA4lp", 26170, 31, 85},   {67, "rLTll", 26177, 31, 85},
        {68, "lpu", 24036, 80, 27},    {69, "llu", 24037, 35, 62},     {70, "rll", 24036, 75, 31},
        {71, "lpl", 24037, 40, 51},    {72, "lA4p", 24140, 89, 53},    {79, "lLTpr", 24145, 93, 53},
        {83, "lLTl", 24145, 56, 80},   {88, "rA3l", 24148, 70, 41},    {95, "rL11lr", 24153, 70, 41},
        {96, "lA3p", 24149, 41, 51},   {103, "lL11pr", 24152, 41, 51}, {104, "rl", 26180, 104, 41},
    };
    for (const auto& s : spots) {
        const MixPreviewRecord& r = table[s.index];
        EXPECT_STREQ(r.key, s.key) << s.index;
        EXPECT_EQ(r.bitmap, s.bitmap) << s.index;
        EXPECT_EQ(r.x, s.x) << s.index;
        EXPECT_EQ(r.y, s.y) << s.index;
    }
    // With as many distinct keys as records, no key can occur twice.
    std::set<std::string> keys;
    for (const MixPreviewRecord& r : table) {
        EXPECT_EQ(r.fourth, 3) << r.key;
        keys.insert(r.key);
    }
    EXPECT_EQ(keys.size(), 105u);
    // Records 4 to 67 run on by one within each group of eight.
    for (size_t i = 4; i < 68; ++i) EXPECT_EQ(table[i].bitmap, 26114 + static_cast<int32_t>(i - 4)) << i;
}

// The plug-in libraries build their objects when loaded and tear them down when unloaded.
TEST(Globals, PlugInLibrariesLoadAndUnload) {
    char self[PATH_MAX] = {};
    // readlink adds no terminating NUL and returns the length, which is used to build the string;
    // one byte of the buffer is left free.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    // The libraries are looked up two folders above the one that holds the test program.
    const std::string build = dir + "/../..";
    for (const char* library : {"/pf/ui/kwuiplug.so", "/pf/ps/kwrndplug.so"}) {
        const std::string path = build + library;
        // Skipping leaves the whole test, so a first library that is not there also keeps the
        // second from being tried.
        if (access(path.c_str(), F_OK) != 0) GTEST_SKIP() << path << " not built";
        // RTLD_NOW resolves the symbols at once, so a missing function fails here and not at a
        // later call. RTLD_LOCAL keeps the library's symbols from being used by libraries loaded
        // after it.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        EXPECT_EQ(dlclose(handle), 0);
    }
}

}  // namespace
