/*
 * Exercises the process-wide cache of feature attribute texts, both directly through Lookup and
 * Store and through GetCachedFeatureAttribute, which reads the description on a miss and keeps
 * what it found. An entry belongs to one description, one feature node and one keyword table, so
 * the fixture builds two descriptions whose features share a node index. The cache outlives a
 * single test, so texts stored by hand are static and each test works on model paths of its own.
 * The last test builds and destroys descriptions in place to show that entries leave the cache
 * together with their description.
 */
#include "description/attributecache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "resourcefixture.h"
#include "testmachine.h"

namespace {

using Kwpf::CAttributeCache_Singleton;
using Kwpf::DXDNODE;

class AttributeCacheTest : public KwTest::MachineTest {
protected:
    // Two models whose first feature sits at the same node index but differs in every value.
    void SetUp() override {
        one_ = KwTest::MakeDescription(Path(u"one.dxd"), "*Feature: Duplex\n{\n"
                                                         "  *OEMDataType: DEVMODE\n"
                                                         "  *InputType: PickOne\n"
                                                         "  *PPDKeywordMap: Duplex\n"
                                                         "  *Name: RESDLL.StringRes.1210\n}\n");
        two_ = KwTest::MakeDescription(Path(u"two.dxd"), "*Feature: Duplex\n{\n"
                                                         "  *OEMDataType: REGISTRY\n"
                                                         "  *InputType: Integer\n"
                                                         "  *GPDKeywordMap: DuplexUni\n}\n");
        // Both features must exist and have the same index. The equal index is what gives the
        // sharing tests their force: a cache that keyed on the node alone would hand the values of
        // one_ to two_.
        Kwpf::CDXDAccess a(one_), b(two_);
        ASSERT_TRUE(a.FindChildByValue(nullptr, "*Feature:", "Duplex", &featureOne_));
        ASSERT_TRUE(b.FindChildByValue(nullptr, "*Feature:", "Duplex", &featureTwo_));
        ASSERT_EQ(featureOne_.index, featureTwo_.index);
    }
    // Puts the name of the running test into the folder, as in
    // C:\Models\MissingAttributeIsNotStored\one.dxd, so two tests never write the same model file.
    // Copying char by char into char16_t works because test names are plain ASCII identifiers.
    std::u16string Path(const std::u16string& file) const {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return u"C:\\Models\\" + std::u16string(test.begin(), test.end()) + u"\\" + file;
    }

    Kwpf::CDeviceDescription_PlugIn_bin* one_ = nullptr;
    Kwpf::CDeviceDescription_PlugIn_bin* two_ = nullptr;
    DXDNODE featureOne_;
    DXDNODE featureTwo_;
};

TEST_F(AttributeCacheTest, KeywordsMapToTheirTables) {
    struct Case {
        const char* keyword;
        int map;
    };
    // The match is exact: lower case or a missing colon gives 0, the answer for a keyword without
    // a table, and so do empty and null. The GPD and PPD keyword maps both give 3, so they share
    // their entries.
    const Case cases[] = {{"*OEMDataType:", 1}, {"*Featuretype:", 2},   {"*GPDKeywordMap:", 3},
                          {"*PPDKeywordMap:", 3}, {"*InputType:", 4},   {"*Security:", 5},
                          {"*DataType:", 6},    {"*FeatureProperty:", 7}, {"*Name:", 0},
                          {"*oemdatatype:", 0}, {"*OEMDataType", 0},    {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CAttributeCache_Singleton::MapOfKeyword(c.keyword), c.map) << (c.keyword ? c.keyword : "null");
    }
}

TEST_F(AttributeCacheTest, OneCachePerProcessThatKeepsTheFirstValue) {
    CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
    EXPECT_EQ(cache, CAttributeCache_Singleton::GetInstance());
    CAttributeCache_Singleton* fromThread = nullptr;
    // The join ends the thread within this statement, so fromThread is written before it is
    // compared. An instance kept per thread would show up here as a different pointer.
    std::thread([&] { fromThread = CAttributeCache_Singleton::GetInstance(); }).join();
    EXPECT_EQ(cache, fromThread);

    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*Security:"), nullptr);
    // EXPECT_EQ on two const char pointers compares addresses, so the lookup below must return the
    // very pointer stored first, not a copy of its text. The arrays are static because the cache
    // may still hold their addresses after the test body ends.
    static const char first[] = "Encrypt";
    static const char second[] = "None";
    cache->Store(one_, &featureOne_, "*Security:", first);
    cache->Store(one_, &featureOne_, "*Security:", second);
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*Security:"), first);

    // The two keyword maps share one table.
    static const char gpd[] = "GpdName";
    cache->Store(one_, &featureOne_, "*GPDKeywordMap:", gpd);
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*PPDKeywordMap:"), gpd);

    // An unmapped keyword is never cached.
    static const char name[] = "Name";
    cache->Store(one_, &featureOne_, "*Name:", name);
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*Name:"), nullptr);
}

TEST_F(AttributeCacheTest, TwoDescriptionsNeverShareEntries) {
    CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
    static const char devmode[] = "DEVMODE";
    // Only one_ is given a value. Since both nodes have the same index, a hit for two_ would mean
    // that the description is not part of the key.
    cache->Store(one_, &featureOne_, "*DataType:", devmode);
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*DataType:"), devmode);
    EXPECT_EQ(cache->Lookup(two_, &featureTwo_, "*DataType:"), nullptr);

    // Read through the cache: each description answers with its own values, also on the
    // second (cached) read.
    for (int round = 0; round < 2; ++round) {
        const char* v1 = Kwpf::GetCachedFeatureAttribute(one_, &featureOne_, "*OEMDataType:");
        const char* v2 = Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*OEMDataType:");
        ASSERT_NE(v1, nullptr);
        ASSERT_NE(v2, nullptr);
        EXPECT_STREQ(v1, "DEVMODE");
        EXPECT_STREQ(v2, "REGISTRY");
        EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(one_, &featureOne_, "*InputType:"), "PickOne");
        EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*InputType:"), "Integer");
    }
    // The cached value is the description's own string, stored on the first read.
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*OEMDataType:"),
              Kwpf::GetCachedFeatureAttribute(one_, &featureOne_, "*OEMDataType:"));
}

TEST_F(AttributeCacheTest, MissingAttributeIsNotStored) {
    CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
    // This feature has no such entry, so the read gives null, and the lookup after it shows that
    // the null left nothing behind.
    EXPECT_EQ(Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*Featuretype:"), nullptr);
    EXPECT_EQ(cache->Lookup(two_, &featureTwo_, "*Featuretype:"), nullptr);
    // The keyword maps read the first entry of either keyword only under its own name.
    EXPECT_EQ(Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*PPDKeywordMap:"), nullptr);
    // The order of these two reads matters. Both keywords use table 3, so a null kept from the PPD
    // read would hide DuplexUni here, while reading GPD first would leave an entry that a PPD
    // lookup finds too.
    EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*GPDKeywordMap:"), "DuplexUni");
    // A keyword outside the maps is read every time and never kept.
    EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(one_, &featureOne_, "*Name:"), "RESDLL.StringRes.1210");
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*Name:"), nullptr);
    EXPECT_EQ(Kwpf::GetCachedFeatureAttribute(nullptr, &featureOne_, "*InputType:"), nullptr);
}

TEST_F(AttributeCacheTest, ConcurrentReadersAgree) {
    std::vector<std::thread> threads;
    // One counter for each thread. A thread touches only its own element and the vector is never
    // resized while they run, so no lock is needed.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Alternates the descriptions and staggers the threads: at i = 0 thread 0 reads
                // one_ and thread 1 reads two_, and at i = 1 they swap. Readers of both
                // descriptions thus compete for the same table and node index.
                bool useOne = ((t + i) % 2) == 0;
                const char* v = useOne ? Kwpf::GetCachedFeatureAttribute(one_, &featureOne_, "*InputType:")
                                       : Kwpf::GetCachedFeatureAttribute(two_, &featureTwo_, "*InputType:");
                if (v == nullptr || std::strcmp(v, useOne ? "PickOne" : "Integer") != 0) {
                    ++wrong[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        // The counters may be read only after every join, which also makes the threads' writes
        // visible here. A thread destroyed while still joinable would end the process.
        thread.join();
    }
    for (int w : wrong) {
        EXPECT_EQ(w, 0);
    }
}

// A description that goes takes its entries with it: one loaded again at the very same address
// reads its own values, never the texts of the one before (freed with it).
TEST_F(AttributeCacheTest, ReloadedDescriptionAtTheSameAddressReadsItsOwnValues) {
    CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
    // The buffer sits outside the loop so that each turn builds its description at the same
    // address. With plain new the allocator could pick another address, and a stale entry would go
    // unnoticed.
    alignas(Kwpf::CDeviceDescription_PlugIn_bin) unsigned char storage[sizeof(Kwpf::CDeviceDescription_PlugIn_bin)];
    const char* const versions[] = {"DEVMODE", "REGISTRY", "PRINTERDATA"};
    for (const char* dataType : versions) {
        const std::u16string path = Path(u"reloaded.dxd");
        KwTest::WriteMachineFile(path, std::string("*Feature: Duplex\n{\n  *OEMDataType: ") + dataType +
                                           "\n  *InputType: PickOne\n}\n");
        Kwpf::CDxdTree tree(path.c_str());
        auto* image = new Kwpf::CDxdImage();
        image->BuildFromTree(tree);
        auto* description = new (storage) Kwpf::CDeviceDescription_PlugIn_bin(image);
        DXDNODE feature;
        Kwpf::CDXDAccess access(description);
        ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "Duplex", &feature));
        // From the second turn on, this is the real check. If the entry of the first turn were
        // still there, the lookup would find the old DEVMODE text although the file now says
        // REGISTRY.
        EXPECT_EQ(cache->Lookup(description, &feature, "*OEMDataType:"), nullptr) << dataType;
        EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(description, &feature, "*OEMDataType:"), dataType);
        EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(description, &feature, "*OEMDataType:"), dataType);
        EXPECT_STREQ(Kwpf::GetCachedFeatureAttribute(description, &feature, "*InputType:"), "PickOne");
        EXPECT_NE(cache->Lookup(description, &feature, "*InputType:"), nullptr);
        // Placement new needs the destructor called by hand. The buffer itself remains, so the
        // same address can be looked up below and used again in the next turn.
        description->~CDeviceDescription_PlugIn_bin();
        // Gone with the description: nothing is left to find at its address.
        EXPECT_EQ(cache->Lookup(description, &feature, "*OEMDataType:"), nullptr);
        EXPECT_EQ(cache->Lookup(description, &feature, "*InputType:"), nullptr);
    }
    // Another description's entries stay.
    static const char kept[] = "Kept";
    cache->Store(one_, &featureOne_, "*Security:", kept);
    // A second buffer gives this description an address of its own. Destroying it must remove only
    // entries under that address, so the text just stored for one_ has to survive.
    alignas(Kwpf::CDeviceDescription_PlugIn_bin) unsigned char other[sizeof(Kwpf::CDeviceDescription_PlugIn_bin)];
    auto* empty = new (other) Kwpf::CDeviceDescription_PlugIn_bin(new Kwpf::CDxdImage());
    empty->~CDeviceDescription_PlugIn_bin();
    EXPECT_EQ(cache->Lookup(one_, &featureOne_, "*Security:"), kept);
}

}  // namespace
