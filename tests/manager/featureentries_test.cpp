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
using Kwpf::CFeatureEntries;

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

// Only the description's own searches answer over a description that is not a compiled one.
class NoImageDescription : public Kwpf::CDeviceDescription_PlugIn {
public:
    HRESULT GetChildValues(const Kwpf::DXDNODE*, std::vector<std::string>&, const char*, bool) override { return E_FAIL; }
    HRESULT GetValueList(const Kwpf::DXDNODE*, const char***, DWORD*, const char*, bool) override { return E_FAIL; }
    HRESULT FindChildByValue(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, const char*) override { return E_FAIL; }
    HRESULT FindChild(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, DWORD) override { return E_FAIL; }
    HRESULT GetNodeValueEx(const Kwpf::DXDNODE*, const char**, DWORD*) override { return E_FAIL; }
    HRESULT GetChildValue(const Kwpf::DXDNODE*, const char**, DWORD*, const char*, DWORD) override { return E_FAIL; }
};

TEST(FeatureEntriesTest, ADescriptionWithoutImageTellsNothing) {
    NoImageDescription description;
    CFeatureEntries entries;
    EXPECT_FALSE(entries.Find(&description, "*OEMDataType:"));
    EXPECT_FALSE(entries.Find(nullptr, "*OEMDataType:"));
    EXPECT_EQ(entries.FirstOf(1), CFeatureEntries::kUnknown);
    EXPECT_FALSE(entries.Any());
}

}  // namespace
