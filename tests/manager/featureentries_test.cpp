// Each feature's first entry of a keyword, found in one walk over the compiled description: the
// entry the description's own search finds for the feature.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "description/description.h"
#include "mgrfixture.h"
#include "model/featureentries.h"

namespace {

using KwMgrTest::ManagerFixture;
using Kwpf::CDeviceModelMgr;
using Kwpf::CFeatureEntries;

// A description that is not a compiled one: only its own searches could answer.
class NoImageDescription : public Kwpf::CDeviceDescription_PlugIn {
public:
    HRESULT GetChildValues(const Kwpf::DXDNODE*, std::vector<std::string>&, const char*, bool) override {
        return E_FAIL;
    }
    HRESULT GetValueList(const Kwpf::DXDNODE*, const char***, DWORD*, const char*, bool) override { return E_FAIL; }
    HRESULT FindChildByValue(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, const char*) override { return E_FAIL; }
    HRESULT FindChild(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, DWORD) override { return E_FAIL; }
    HRESULT GetNodeValueEx(const Kwpf::DXDNODE*, const char**, DWORD*) override { return E_FAIL; }
    HRESULT GetChildValue(const Kwpf::DXDNODE*, const char**, DWORD*, const char*, DWORD) override { return E_FAIL; }
};

TEST_F(ManagerFixture, FeatureEntriesAreTheEntriesTheDescriptionFinds) {
    std::vector<Kwpf::DXDNODE> features;
    ASSERT_EQ(description_->FindChildren(nullptr, "*Feature:", features), S_OK);
    ASSERT_GT(features.size(), 500u);
    struct Case {
        const char* keyword;
        size_t fewest;  // features of the sample that have it at least
        size_t most;    // and at most
    };
    const Case cases[] = {
        {"*OEMDataType:", 900, 2000},   // nearly every feature, mostly among its first entries
        {"*PPDKeywordMap:", 1, 64},     // a few features, and many options: the lists walked to their ends
        {"*Option:", 500, 2000},        // the first option of a list
        {"*Value:", 0, 0},              // only options have it
        {"*NoSuchKeyword:", 0, 0},      // no text of the description
    };
    for (const Case& c : cases) {
        CFeatureEntries entries;
        ASSERT_TRUE(entries.Find(description_, c.keyword)) << c.keyword;
        size_t found = 0;
        std::map<uint16_t, std::string> textOfSlot;
        for (const Kwpf::DXDNODE& feature : features) {
            const char* text = nullptr;
            DWORD size = 0;
            const bool has = description_->GetChildValue(&feature, &text, &size, c.keyword, 0) == S_OK;
            const uint32_t entry = entries.FirstOf(feature.index);
            ASSERT_NE(entry, CFeatureEntries::kUnknown) << description_->GetNodeValue(&feature);
            ASSERT_EQ(entry != 0, has) << description_->GetNodeValue(&feature) << " " << c.keyword;
            if (!has) continue;
            ++found;
            EXPECT_EQ(description_->GetValueAt(entry), text) << c.keyword;
            // Values with one slot are one text.
            const auto known = textOfSlot.emplace(entries.ValueSlotOf(entry), text).first;
            EXPECT_EQ(known->second, text) << c.keyword;
        }
        EXPECT_GE(found, c.fewest) << c.keyword;
        EXPECT_LE(found, c.most) << c.keyword;
        EXPECT_EQ(entries.Any(), found > 0) << c.keyword;
    }
}

// Several keywords found in one walk, a keyword asked twice and one no entry has among them,
// are found as each is on its own.
TEST_F(ManagerFixture, FeatureEntriesOfSeveralKeywordsAreThoseOfEach) {
    const std::vector<const char*> keywords = {"*PPDKeywordMap:", "*Option:", "*OEMDataType:", "*NoSuchKeyword:",
                                               "*Option:", "*DefaultOption:"};
    std::vector<CFeatureEntries> together;
    ASSERT_TRUE(CFeatureEntries::FindEach(description_, keywords, together));
    ASSERT_EQ(together.size(), keywords.size());
    for (size_t k = 0; k < keywords.size(); ++k) {
        CFeatureEntries alone;
        ASSERT_TRUE(alone.Find(description_, keywords[k]));
        ASSERT_EQ(together[k].TopLevelEnd(), alone.TopLevelEnd());
        for (uint32_t index = 0; index <= alone.TopLevelEnd(); ++index) {
            ASSERT_EQ(together[k].FirstOf(index), alone.FirstOf(index)) << keywords[k] << " " << index;
        }
        EXPECT_EQ(together[k].Any(), alone.Any()) << keywords[k];
    }
}

// Keywords asked of a manager before it makes its table are found with it, in the description
// its features answer from; asked later, or of another description, the manager has none.
TEST_F(ManagerFixture, KeywordsAskedBeforeTheTableAreFoundWithIt) {
    CDeviceModelMgr manager;
    manager.FindWithFeatures("*OEMDataType:");
    manager.FindWithFeatures("*PPDKeywordMap:");  // the table's own keyword too
    manager.FindWithFeatures("*NoSuchKeyword:");
    ASSERT_EQ(InitPS(manager, printer_), S_OK);
    manager.FindWithFeatures("*Option:");
    for (const char* keyword : {"*OEMDataType:", "*PPDKeywordMap:", "*NoSuchKeyword:"}) {
        const CFeatureEntries* found = manager.FoundWithFeatures(keyword, description_);
        ASSERT_NE(found, nullptr) << keyword;
        CFeatureEntries alone;
        ASSERT_TRUE(alone.Find(description_, keyword));
        for (uint32_t index = 0; index <= alone.TopLevelEnd(); ++index) {
            ASSERT_EQ(found->FirstOf(index), alone.FirstOf(index)) << keyword << " " << index;
        }
    }
    EXPECT_EQ(manager.FoundWithFeatures("*Option:", description_), nullptr);
    EXPECT_EQ(manager.FoundWithFeatures("*DefaultOption:", description_), nullptr);
    NoImageDescription other;
    EXPECT_EQ(manager.FoundWithFeatures("*OEMDataType:", &other), nullptr);
}

// A top-level entry that is no feature, and an index past the top-level list, tell nothing.
TEST_F(ManagerFixture, FeatureEntriesKnowOnlyFeatures) {
    CFeatureEntries entries;
    ASSERT_TRUE(entries.Find(description_, "*Name:"));
    for (const char* keyword : {"*ConstraintsArray:", "*LayoutHierarchy:"}) {
        std::vector<Kwpf::DXDNODE> others;
        ASSERT_EQ(description_->FindChildren(nullptr, keyword, others), S_OK);
        ASSERT_FALSE(others.empty()) << keyword;
        for (const Kwpf::DXDNODE& other : others) EXPECT_EQ(entries.FirstOf(other.index), CFeatureEntries::kUnknown);
    }
    EXPECT_EQ(entries.FirstOf(0), CFeatureEntries::kUnknown);
    EXPECT_EQ(entries.FirstOf(entries.TopLevelEnd()), CFeatureEntries::kUnknown);
    EXPECT_EQ(entries.FirstOf(0xFFFFFFF0u), CFeatureEntries::kUnknown);
}

TEST(FeatureEntriesTest, ADescriptionWithoutImageTellsNothing) {
    NoImageDescription description;
    CFeatureEntries entries;
    EXPECT_FALSE(entries.Find(&description, "*OEMDataType:"));
    EXPECT_FALSE(entries.Find(nullptr, "*OEMDataType:"));
    EXPECT_EQ(entries.FirstOf(1), CFeatureEntries::kUnknown);
    EXPECT_FALSE(entries.Any());
}

}  // namespace
