// Queries over a compiled description: children, values, value lists, the feature index, the
// facade, attribute views, the lookup cache and the feature-data cache in printer data.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/printerdata.h"
#include "description/ddattribute.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "testmachine.h"

namespace {

using Kwpf::CDeviceDescription_PlugIn_bin;
using Kwpf::DXDNODE;

// Entry numbers of the fixture below (breadth-first: the top-level list, then the blocks in the
// order of their owners).
constexpr DWORD kRegSubKey = 1;
constexpr DWORD kFeatureResdll = 2;
constexpr DWORD kFeatureOutputColor = 3;
constexpr DWORD kFeatureEmpty = 4;
constexpr DWORD kRules = 5;
constexpr DWORD kDocProp = 6;
constexpr DWORD kFeatureDuplex = 7;
constexpr DWORD kOptionStringRes = 9;
constexpr DWORD kOptionAuto = 11;
constexpr DWORD kEmptyBlock = 17;

const char kDescription[] =
    "*RegSubKey: \"KW\\SampleDriver\"\n"
    "*Feature: RESDLL\n"
    "{\n"
    "    *Option: StringRes\n"
    "    {\n"
    "        *Name: \"missing.dll, strings.dll\"\n"
    "    }\n"
    "}\n"
    "*Feature: OutputColor\n"
    "{\n"
    "    *Option: Auto\n"
    "    *Option: Gray\n"
    "    *Option: Color\n"
    "    *DefaultOption: Gray\n"
    "    *Bitmap: RESDLL.StringRes.7001\n"
    "}\n"
    "*Feature: Empty\n"
    "{\n"
    "}\n"
    "*ConstraintsArray: Rules\n"
    "{\n"
    "    *Constraint: LIST(OutputColor.Gray, DIMOUT, NONE)\n"
    "    *Constraint: LIST(OutputColor.Color, SILENTCHANGE, Duplex.None)\n"
    "}\n"
    "*LayoutHierarchy: DOCPROP\n"
    "{\n"
    "    *Tab: RESDLL.StringRes.7002\n"
    "    *Tab: Plain\n"
    "    *Tab: RESDLL.StringRes.7999\n"
    "    *Tab: RESDLL.Nothing.7002\n"
    "    *Tab: \"Second RESDLL.StringRes.7003\"\n"
    "}\n"
    "*Feature: Duplex\n"
    "{\n"
    "    *Option: None\n"
    "}\n"
    "*Feature: OutputColor\n"
    "{\n"
    "    *Option: Gray\n"
    "}\n";

const char kStrings[] =
    "KWRESLIB 1\n"
    "[strings]\n"
    "7001 = \"Colour picture\"\n"
    "7002 = \"Basic \\u00e9\"\n"
    "7003 = \"Second\"\n";

DXDNODE Node(DWORD index) {
    DXDNODE node;
    node.index = index;
    return node;
}

class DescriptionQueryTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\test.dxd"), kDescription);
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\strings.dll"), kStrings);
        Kwpf::CDxdTree tree(u"C:\\desc\\test.dxd");
        auto* image = new Kwpf::CDxdImage();
        image->BuildFromTree(tree);
        description_ = std::make_unique<CDeviceDescription_PlugIn_bin>(image);
        description_->SetBaseFolder(u"C:\\desc\\test.dxd");
    }

    std::vector<std::string> Values(const DXDNODE* parent, const char* keyword, bool prefix) {
        const char** list = nullptr;
        DWORD count = 0;
        EXPECT_EQ(S_OK, description_->GetValueList(parent, &list, &count, keyword, prefix));
        std::vector<std::string> values;
        for (DWORD i = 0; i < count; ++i) {
            values.emplace_back(list[i]);
        }
        EXPECT_EQ(nullptr, list[count]);
        return values;
    }

    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
};

TEST_F(DescriptionQueryTest, ValueListsByKeywordAndPrefix) {
    const DXDNODE color = Node(kFeatureOutputColor);
    struct Case {
        const DXDNODE* parent;
        const char* keyword;
        bool prefix;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&color, "*Option:", false, {"Auto", "Gray", "Color"}},
        {&color, "*", true, {"Auto", "Gray", "Color", "Gray", "RESDLL.StringRes.7001"}},
        {&color, "*Opt", true, {"Auto", "Gray", "Color"}},
        {&color, "*Opt", false, {}},
        {&color, "*Nope:", false, {}},
        {nullptr, "*Feature:", false, {"RESDLL", "OutputColor", "Empty", "Duplex"}},
        {nullptr, "*RegSubKey:", false, {"KW\\SampleDriver"}},
        {nullptr, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(c.expected, Values(c.parent, c.keyword, c.prefix));
    }
    // A handle without a block, the empty block and the header entry have no values.
    for (DWORD index : {kOptionAuto, kFeatureEmpty, DWORD(0)}) {
        const DXDNODE node = Node(index);
        EXPECT_TRUE(Values(&node, "*", true).empty()) << index;
    }
}

TEST_F(DescriptionQueryTest, ValueListIsCachedAndEmptyListIsShared) {
    const DXDNODE color = Node(kFeatureOutputColor);
    const char** first = nullptr;
    const char** second = nullptr;
    DWORD count = 0;
    ASSERT_EQ(S_OK, description_->GetValueList(&color, &first, &count, "*Option:", false));
    ASSERT_EQ(S_OK, description_->GetValueList(&color, &second, &count, "*Option:", false));
    EXPECT_EQ(first, second);
    EXPECT_EQ(3u, count);
    // The prefix flag is part of the cache key.
    const char** prefixed = nullptr;
    ASSERT_EQ(S_OK, description_->GetValueList(&color, &prefixed, &count, "*Option:", true));
    EXPECT_NE(first, prefixed);
    EXPECT_EQ(3u, count);

    const char** none = nullptr;
    count = 7;
    ASSERT_EQ(S_OK, description_->GetValueList(&color, &none, &count, "*Missing:", false));
    EXPECT_EQ(0u, count);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none[0]);
    EXPECT_EQ(E_FAIL, description_->GetValueList(&color, &none, &count, nullptr, false));
}

TEST_F(DescriptionQueryTest, FindChildByValueUsesTheFeatureIndexForFeatures) {
    struct Case {
        DWORD parent;  // 0: null handle
        const char* keyword;
        const char* value;
        HRESULT result;
        DWORD index;
    };
    const Case cases[] = {
        {0, "*Feature:", "OutputColor", S_OK, kFeatureOutputColor},
        {kRules, "*Feature:", "Duplex", S_OK, kFeatureDuplex},  // any parent
        {kFeatureOutputColor, "*Feature:", "Duplex", S_OK, kFeatureDuplex},
        {0, "*Feature:", "Staple", E_FAIL, 0},
        {kFeatureResdll, "*Option:", "StringRes", S_OK, kOptionStringRes},
        {kFeatureOutputColor, "*Option:", "Purple", E_INVALIDARG, 0},
        {kFeatureOutputColor, "*DefaultOption:", "Gray", S_OK, 14},
        {kFeatureOutputColor, "*Option:", "Gra", E_INVALIDARG, 0},
        {0, "", "OutputColor", E_INVALIDARG, 0},
        {0, nullptr, "OutputColor", E_FAIL, 0},
        {0, "*Feature:", nullptr, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword ? c.keyword : "(null)") + " " + (c.value ? c.value : "(null)"));
        const DXDNODE parent = Node(c.parent);
        DXDNODE found;
        EXPECT_EQ(c.result, description_->FindChildByValue(c.parent ? &parent : nullptr, &found, c.keyword, c.value));
        if (c.result == S_OK) {
            EXPECT_EQ(c.index, found.index);
            EXPECT_EQ(nullptr, found.reserved);
        }
    }
    EXPECT_EQ(E_FAIL, description_->FindChildByValue(nullptr, nullptr, "*Feature:", "Duplex"));
}

TEST_F(DescriptionQueryTest, FindChildAndChildValues) {
    const DXDNODE rules = Node(kRules);
    const DXDNODE color = Node(kFeatureOutputColor);
    struct Case {
        const DXDNODE* parent;
        const char* keyword;
        DWORD n;
        HRESULT result;
        const char* value;
    };
    const Case cases[] = {
        {&rules, "*Constraint:", 0, S_OK, "LIST(OutputColor.Gray,DIMOUT,NONE)"},
        {&rules, "*Constraint:", 1, S_OK, "LIST(OutputColor.Color,SILENTCHANGE,Duplex.None)"},
        {&rules, "*Constraint:", 2, E_INVALIDARG, nullptr},
        {&color, "*Option:", 2, S_OK, "Color"},
        {&color, "*DefaultOption:", 0, S_OK, "Gray"},
        {nullptr, "*RegSubKey:", 0, S_OK, "KW\\SampleDriver"},
        {&color, "", 0, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.n));
        const char* value = nullptr;
        DWORD size = 0;
        EXPECT_EQ(c.result, description_->GetChildValue(c.parent, &value, &size, c.keyword, c.n));
        if (c.value) {
            ASSERT_NE(nullptr, value);
            EXPECT_STREQ(c.value, value);
            EXPECT_EQ(std::strlen(c.value) + 1, size);
        }
        DXDNODE found;
        EXPECT_EQ(c.result, description_->FindChild(c.parent, &found, c.keyword, c.n));
    }
    const char* value = nullptr;
    EXPECT_EQ(E_INVALIDARG, description_->GetChildValue(&color, nullptr, nullptr, "*Option:", 0));
    EXPECT_EQ(E_INVALIDARG, description_->GetChildValue(&color, &value, nullptr, nullptr, 0));
    EXPECT_EQ(E_FAIL, description_->FindChild(&color, nullptr, "*Option:", 0));
    DXDNODE out;
    EXPECT_EQ(E_FAIL, description_->FindChild(&color, &out, nullptr, 0));

    std::vector<DXDNODE> handles;
    EXPECT_EQ(S_OK, description_->FindChildren(nullptr, "*Feature:", handles));
    ASSERT_EQ(4u, handles.size());
    EXPECT_EQ(kFeatureResdll, handles[0].index);
    EXPECT_EQ(kFeatureDuplex, handles[3].index);

    std::vector<std::string> values;
    EXPECT_EQ(S_OK, description_->GetChildValues(&color, values, "*Option:", false));
    EXPECT_EQ((std::vector<std::string>{"Auto", "Gray", "Color"}), values);
}

TEST_F(DescriptionQueryTest, AKeywordBufferAskedAgainWithAnotherKeywordFindsTheNewOne) {
    // Callers may ask with one buffer holding different keywords in turn; each answer is that
    // of the text the buffer holds at the time.
    const DXDNODE color = Node(kFeatureOutputColor);
    char keyword[32];
    struct Case {
        const char* keyword;
        HRESULT result;
        const char* value;
    };
    const Case cases[] = {
        {"*DefaultOption:", S_OK, "Gray"},
        {"*Option:", S_OK, "Auto"},
        {"*DefaultOption:", S_OK, "Gray"},
        {"*NoSuchKeyword:", E_INVALIDARG, nullptr},
        {"*Option:", S_OK, "Auto"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.keyword);
            std::strcpy(keyword, c.keyword);
            const char* value = nullptr;
            DWORD size = 0;
            EXPECT_EQ(c.result, description_->GetChildValue(&color, &value, &size, keyword, 0));
            if (c.value) {
                ASSERT_NE(nullptr, value);
                EXPECT_STREQ(c.value, value);
            }
        }
    }
}

TEST_F(DescriptionQueryTest, HandlesRootAndFirstChild) {
    const DXDNODE header = Node(0);
    const DXDNODE color = Node(kFeatureOutputColor);
    const DXDNODE empty = Node(kFeatureEmpty);
    const DXDNODE option = Node(kOptionAuto);
    EXPECT_EQ(1u, description_->HasChildren(nullptr));
    EXPECT_EQ(0u, description_->HasChildren(&header));
    EXPECT_EQ(kOptionAuto, description_->HasChildren(&color));
    EXPECT_EQ(0u, description_->HasChildren(&option));
    EXPECT_EQ(kEmptyBlock, description_->HasChildren(&empty));

    DXDNODE child;
    ASSERT_TRUE(description_->GetFirstChild(nullptr, &child));
    EXPECT_EQ(1u, child.index);
    ASSERT_TRUE(description_->GetRoot(&child));
    EXPECT_EQ(kRegSubKey, child.index);
    ASSERT_TRUE(description_->GetFirstChild(&color, &child));
    EXPECT_EQ(kOptionAuto, child.index);
    ASSERT_TRUE(description_->GetFirstChild(&empty, &child));  // the block's terminator
    EXPECT_EQ(kEmptyBlock, child.index);
    EXPECT_FALSE(description_->GetFirstChild(&option, &child));
    EXPECT_FALSE(description_->GetFirstChild(&header, &child));

    EXPECT_STREQ("OutputColor", description_->GetNodeValue(&color));
    EXPECT_STREQ("Auto", description_->GetValueAt(kOptionAuto));
    const char* value = "untouched";
    DWORD size = 99;
    EXPECT_EQ(S_OK, description_->GetNodeValueEx(nullptr, &value, &size));
    EXPECT_STREQ("untouched", value);
    EXPECT_EQ(99u, size);
    EXPECT_EQ(S_OK, description_->GetNodeValueEx(&color, &value, &size));
    EXPECT_STREQ("OutputColor", value);
    EXPECT_EQ(12u, size);
}

TEST_F(DescriptionQueryTest, SplitValueList) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a, b", {"a", "b"}},
        {"  word  ", {"word"}},
        {"(a, b, c)", {"a", "b", "c"}},
        {"a b, c", {"a b", "c"}},
        {"a\n, \nb", {"a", "b"}},
        {"a,,b", {"a", "b"}},
        {"LIST(x,y)", {"LIST", "x", "y"}},
        {"", {}},
        {" \n ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> items;
        EXPECT_TRUE(description_->SplitValueList(c.text, items));
        EXPECT_EQ(c.items, items);
    }
    std::vector<std::string> items;
    EXPECT_FALSE(description_->SplitValueList(nullptr, items));
}

TEST_F(DescriptionQueryTest, BaseFolderAndSourceHash) {
    EXPECT_EQ(u"C:\\desc\\", description_->GetBaseFolder());
    description_->SetBaseFolder(u"nofolder.dxd");
    EXPECT_EQ(u"C:\\desc\\", description_->GetBaseFolder());
    description_->SetBaseFolder(u"D:\\drivers\\x\\a.dxd");
    EXPECT_EQ(u"D:\\drivers\\x\\", description_->GetBaseFolder());
    EXPECT_EQ(0u, description_->GetSourceHash());
    description_->SetSourceHash(0x12345678);
    EXPECT_EQ(0x12345678u, description_->GetSourceHash());
}

TEST_F(DescriptionQueryTest, AccessFacade) {
    Kwpf::CDXDAccess access(description_.get());
    const DXDNODE rules = Node(kRules);

    std::vector<DXDNODE> handles;
    EXPECT_EQ(2, access.EnumChildNodes(&rules, "*Constraint:", handles));
    ASSERT_EQ(2u, handles.size());
    EXPECT_EQ(18u, handles[0].index);
    EXPECT_EQ(19u, handles[1].index);

    std::list<DXDNODE> features;
    EXPECT_EQ(4, access.EnumChildNodesList(nullptr, "*Feature:", features));
    std::vector<DWORD> indexes;
    for (const DXDNODE& h : features) {
        indexes.push_back(h.index);
    }
    EXPECT_EQ((std::vector<DWORD>{kFeatureResdll, kFeatureOutputColor, kFeatureEmpty, kFeatureDuplex}), indexes);

    std::vector<std::string> values;
    EXPECT_TRUE(access.GetValues(&rules, "*Missing:", values, false));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(access.GetValues(&rules, nullptr, values, false));
    std::list<std::string> listed{"kept"};
    EXPECT_TRUE(access.GetValuesList(nullptr, "*Feature:", listed, false));
    EXPECT_EQ((std::list<std::string>{"kept", "RESDLL", "OutputColor", "Empty", "Duplex"}), listed);

    DXDNODE found;
    EXPECT_TRUE(access.FindChildByValue(&rules, "*Feature:", "Empty", &found));
    EXPECT_EQ(kFeatureEmpty, found.index);
    EXPECT_FALSE(access.FindChildByValue(nullptr, "*Feature:", "Nope", &found));
    EXPECT_TRUE(access.FindChild(nullptr, "*Feature:", 3, &found));
    EXPECT_EQ(kFeatureDuplex, found.index);
    EXPECT_FALSE(access.FindChild(nullptr, "*Feature:", 4, &found));

    std::string value;
    EXPECT_TRUE(access.GetNodeValue(&found, value));
    EXPECT_EQ("Duplex", value);
    EXPECT_TRUE(access.GetChildValue(nullptr, "*RegSubKey:", 0, value));
    EXPECT_EQ("KW\\SampleDriver", value);
    EXPECT_FALSE(access.GetChildValue(nullptr, "*RegSubKey:", 1, value));

    Kwpf::CDXDAccess unbound(nullptr);
    EXPECT_FALSE(unbound.GetChildValue(nullptr, "*RegSubKey:", 0, value));
    EXPECT_EQ(0, unbound.EnumChildNodes(nullptr, "*Feature:", handles));
}

TEST_F(DescriptionQueryTest, AttributeViewResolvesResourceStrings) {
    Kwpf::CDDAttribute view;
    std::vector<std::u16string> texts;
    EXPECT_EQ(E_FAIL, view.GetValuesW("*Tab:", texts));  // not bound

    const DXDNODE docprop = Node(kDocProp);
    view.Init(description_.get(), &docprop);
    EXPECT_EQ(S_OK, view.GetValuesW("*Tab:", texts));
    // Plain values, a missing string, an unknown option add nothing; the reference may stand
    // anywhere in the value. missing.dll fails to load and strings.dll is tried next.
    EXPECT_EQ((std::vector<std::u16string>{u"Basic \u00e9", u"Second"}), texts);

    std::vector<std::string> utf8;
    EXPECT_EQ(S_OK, view.GetValues("*Tab:", utf8));
    EXPECT_EQ((std::vector<std::string>{"Basic \xC3\xA9", "Second"}), utf8);
    EXPECT_EQ(E_FAIL, view.GetValuesW(nullptr, texts));

    Kwpf::CDDAttribute root;
    root.Init(description_.get(), nullptr);  // index 0: the header entry, which has no children
    Kwpf::CDDAttribute feature;
    EXPECT_EQ(E_INVALIDARG, root.GetChild("*Feature:", feature));

    const DXDNODE color = Node(kFeatureOutputColor);
    Kwpf::CDDAttribute colorView;
    colorView.Init(description_.get(), &color);
    std::string value;
    EXPECT_EQ(S_OK, colorView.GetValue("*DefaultOption:", value));
    EXPECT_EQ("Gray", value);
    EXPECT_EQ(E_INVALIDARG, colorView.GetValue("*Missing:", value));
    Kwpf::CDDAttribute option;
    EXPECT_EQ(S_OK, colorView.GetChild("*Option:", option));
    EXPECT_EQ(kOptionAuto, option.GetNode().index);
    texts.clear();
    EXPECT_EQ(S_OK, colorView.GetValuesW("*Bitmap:", texts));
    EXPECT_EQ((std::vector<std::u16string>{u"Colour picture"}), texts);
}

TEST_F(DescriptionQueryTest, ResourceReferenceParsing) {
    struct Case {
        const char* value;
        bool ok;
        UINT id;
    };
    const Case cases[] = {
        {"RESDLL.StringRes.7002", true, 7002},
        {"x=RESDLL.StringRes.12", true, 12},
        {"RESDLL.StringRes.12a", false, 0},
        {"RESDLL.StringRes.-1", false, 0},
        {"RESDLL.StringRes.", false, 0},
        {"RESDLL.Unknown.5", false, 0},
        {"RESDLL.StringRes", false, 0},
        {"plain", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::u16string list;
        UINT id = 0;
        EXPECT_EQ(c.ok, Kwpf::ParseResDllReference(description_.get(), c.value, list, id));
        if (c.ok) {
            EXPECT_EQ(c.id, id);
            EXPECT_EQ(u"missing.dll, strings.dll", list);
        }
    }
}

TEST_F(DescriptionQueryTest, ConcurrentQueriesShareTheCaches) {
    std::vector<std::thread> threads;
    std::vector<const char**> seen(4, nullptr);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &seen] {
            const DXDNODE color = Node(kFeatureOutputColor);
            for (int i = 0; i < 200; ++i) {
                const char** list = nullptr;
                DWORD count = 0;
                description_->GetValueList(&color, &list, &count, i % 2 ? "*Option:" : "*", i % 2 == 0);
                if (i % 2) {
                    seen[t] = list;
                }
                DXDNODE found;
                description_->FindChildByValue(nullptr, &found, "*Feature:", "Duplex");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(seen[0], seen[t]);
    }
}

// Children by keyword, the n-th child and a child by keyword and value are what a walk of each
// list gives, whatever the list: long lists, keywords repeated and interleaved, and keywords of
// equal hash. The reference walks the image's node table itself.
class ChildLookupTest : public KwTest::MachineTest {
protected:
    // Two keywords "*K<n>:" of one hash (the hash is 16 bits: a few hundred names hold a pair).
    static std::pair<std::string, std::string> CollidingKeywords(int skip) {
        std::map<uint16_t, std::string> seen;
        for (int n = 0;; ++n) {
            const std::string keyword = "*K" + std::to_string(n) + ":";
            auto [it, added] = seen.emplace(Kwpf::DxdStringHash(keyword), keyword);
            if (!added && skip-- == 0) {
                return {it->second, keyword};
            }
        }
    }

    // "*Feature: F<f>" with a block of `entries` lines, each of a keyword drawn from `keywords`
    // and a value "V<0..29>".
    static std::string FeatureBlock(int f, int entries, const std::vector<std::string>& keywords,
                                    std::mt19937& random) {
        std::string text = "*Feature: F" + std::to_string(f) + "\n{\n";
        for (int e = 0; e < entries; ++e) {
            const std::string& keyword = keywords[random() % keywords.size()];
            text += "    " + keyword + " V" + std::to_string(random() % 30) + "\n";
        }
        return text + "}\n";
    }

    // Indices of the children of the list at `start` whose keyword is `keyword`, in list order.
    static std::vector<DWORD> Walk(const Kwpf::CDxdImage& image, DWORD start, const std::string& keyword,
                                   const std::string* value) {
        std::vector<DWORD> found;
        const Kwpf::DxdNodeEntry* nodes = image.GetNodeTable();
        auto text = [&](uint16_t slot) { return std::string(image.GetPool() + image.GetOffsetTable()[slot]); };
        for (DWORD i = start; i != 0 && i < image.GetHeader()->nodeCount && nodes[i].keywordSlot != 0; ++i) {
            if (text(nodes[i].keywordSlot) == keyword && (!value || text(nodes[i].valueSlot) == *value)) {
                found.push_back(i);
            }
        }
        return found;
    }
};

TEST_F(ChildLookupTest, EveryListAndKeywordAnswersAsAWalk) {
    const auto [a1, a2] = CollidingKeywords(0);
    const auto [b1, b2] = CollidingKeywords(1);
    ASSERT_EQ(Kwpf::DxdStringHash(a1), Kwpf::DxdStringHash(a2));
    // Options and constraints repeat in a list (other keywords take the last value given).
    const std::vector<std::string> keywords = {a1, a2, b1, b2, "*Option:", "*Constraint:", "*Name:"};
    // A long top-level list of features whose blocks mix the keywords, and values under two
    // keywords of one hash.
    std::string text;
    std::mt19937 random(65);
    for (int f = 0; f < 300; ++f) {
        const int entries = static_cast<int>(random() % 160);
        text += FeatureBlock(f, entries, keywords, random);
        text += a1 + " Top" + std::to_string(f % 7) + "\n" + a2 + " Top" + std::to_string(f % 5) + "\n";
    }
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\lists.dxd"), text);
    Kwpf::CDxdTree tree(u"C:\\desc\\lists.dxd");
    auto* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    CDeviceDescription_PlugIn_bin description(image);

    std::vector<DWORD> starts = {1};
    for (DWORD i = 1; i < image->GetHeader()->nodeCount; ++i) {
        if (image->GetNodeTable()[i].firstChild != 0) {
            starts.push_back(image->GetNodeTable()[i].firstChild);
        }
    }
    ASSERT_GT(starts.size(), 250u);
    // Short lists and long ones (up to some 50 entries, and the top-level list of 300 features).
    size_t shortLists = 0;
    size_t longLists = 0;
    for (DWORD start : starts) {
        DWORD end = start;
        while (image->GetNodeTable()[end].keywordSlot != 0) {
            ++end;
        }
        if (end - start < 8) {
            ++shortLists;
        } else if (end - start > 32) {
            ++longLists;
        }
    }
    EXPECT_GT(shortLists, 10u);
    EXPECT_GT(longLists, 10u);
    std::vector<std::string> asked = keywords;
    asked.push_back("*Feature:");
    asked.push_back("*Missing:");
    size_t matches = 0;
    for (DWORD start : starts) {
        // The parent whose children start there: a null handle for the top-level list.
        DXDNODE parentNode;
        const DXDNODE* parent = nullptr;
        if (start != 1) {
            for (DWORD i = 1; i < image->GetHeader()->nodeCount; ++i) {
                if (image->GetNodeTable()[i].firstChild == start) {
                    parentNode = Node(i);
                    parent = &parentNode;
                    break;
                }
            }
        }
        for (const std::string& keyword : asked) {
            SCOPED_TRACE(keyword + " in the list at " + std::to_string(start));
            const std::vector<DWORD> expected = Walk(*image, start, keyword, nullptr);
            matches += expected.size();
            for (DWORD n = 0; n <= expected.size(); ++n) {
                DXDNODE found;
                const HRESULT hr = description.FindChild(parent, &found, keyword.c_str(), n);
                if (n < expected.size()) {
                    ASSERT_EQ(S_OK, hr);
                    EXPECT_EQ(expected[n], found.index);
                } else {
                    EXPECT_EQ(E_INVALIDARG, hr);
                }
            }
            std::vector<DXDNODE> handles;
            description.FindChildren(parent, keyword.c_str(), handles);
            ASSERT_EQ(expected.size(), handles.size());
            for (size_t i = 0; i < handles.size(); ++i) {
                EXPECT_EQ(expected[i], handles[i].index);
            }
            if (keyword == "*Feature:") {
                continue;  // answered from the feature index, whatever the parent
            }
            for (int v = 0; v < 30; ++v) {
                const std::string value = (start == 1 ? "Top" : "V") + std::to_string(v);
                const std::vector<DWORD> byValue = Walk(*image, start, keyword, &value);
                DXDNODE found;
                const HRESULT hr = description.FindChildByValue(parent, &found, keyword.c_str(), value.c_str());
                if (byValue.empty()) {
                    EXPECT_EQ(E_INVALIDARG, hr) << value;
                } else {
                    ASSERT_EQ(S_OK, hr) << value;
                    EXPECT_EQ(byValue.front(), found.index) << value;
                }
            }
        }
    }
    EXPECT_GT(matches, 3000u);  // the lists are searched, not found empty
}

// The feature index answers what a walk of the top-level list gives: the first feature of a
// name, also where names repeat and where names share a hash, and nothing for a name no
// top-level feature has (a feature's own lines are not features).
TEST_F(ChildLookupTest, FeatureIndexGivesTheFirstTopLevelFeatureOfAName) {
    // Names "F<n>" and pairs of them of one hash.
    std::map<uint16_t, std::string> seen;
    std::vector<std::string> names;
    for (int n = 0; names.size() < 40; ++n) {
        // Built by appending: GCC 12's optimiser warns (-Wrestrict, a false positive) about the
        // insert that a literal + std::string makes.
        std::string name = "F";
        name += std::to_string(n);
        auto [it, added] = seen.emplace(Kwpf::DxdStringHash(name), name);
        if (!added) {
            names.push_back(it->second);
            names.push_back(name);
        }
    }
    names.push_back("Plain");
    std::string text;
    std::mt19937 random(66);
    for (int f = 0; f < 400; ++f) {
        const std::string& name = names[random() % names.size()];
        text += "*Feature: " + name + "\n{\n    *Option: A\n    *Name: Inner" + std::to_string(f % 9) + "\n}\n";
        text += "*Other: " + names[random() % names.size()] + "\n";
    }
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\features.dxd"), text);
    Kwpf::CDxdTree tree(u"C:\\desc\\features.dxd");
    auto* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    CDeviceDescription_PlugIn_bin description(image);

    std::vector<std::string> asked = names;
    asked.insert(asked.end(), {"Inner0", "Missing", "", "F"});
    for (const std::string& name : asked) {
        SCOPED_TRACE(name);
        const std::vector<DWORD> expected = Walk(*image, 1, "*Feature:", &name);
        DXDNODE found;
        const HRESULT hr = description.FindChildByValue(nullptr, &found, "*Feature:", name.c_str());
        if (expected.empty()) {
            EXPECT_EQ(E_FAIL, hr);
        } else {
            ASSERT_EQ(S_OK, hr);
            EXPECT_EQ(expected.front(), found.index);
        }
    }
}

// The first value of one keyword under many parents at once is, parent by parent, what
// GetChildValue gives: in short and long lists, for keywords sharing a hash, and none for a
// missing, empty or null keyword or a parent without children.
TEST_F(ChildLookupTest, FirstValueUnderEachParentIsThatOfEachAlone) {
    const auto [a1, a2] = CollidingKeywords(0);
    const std::vector<std::string> keywords = {a1, a2, "*Option:", "*Name:"};
    std::string text;
    std::mt19937 random(68);
    for (int f = 0; f < 150; ++f) {
        const int entries = static_cast<int>(random() % 70);
        text += FeatureBlock(f, entries, keywords, random);
    }
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\each.dxd"), text);
    Kwpf::CDxdTree tree(u"C:\\desc\\each.dxd");
    auto* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    CDeviceDescription_PlugIn_bin description(image);

    std::vector<DXDNODE> parents;
    description.FindChildren(nullptr, "*Feature:", parents);
    ASSERT_EQ(150u, parents.size());
    parents.push_back(Node(0));                                      // no entry
    parents.push_back(Node(image->GetHeader()->nodeCount + 3));      // outside the image
    std::vector<const char*> asked = {a1.c_str(), a2.c_str(), "*Option:", "*Name:", "*Missing:", "", nullptr};
    size_t found = 0;
    for (const char* keyword : asked) {
        SCOPED_TRACE(keyword ? keyword : "(null)");
        std::vector<const char*> values = {"stale"};
        description.GetFirstChildValueOfEach(parents, keyword, values);
        ASSERT_EQ(parents.size(), values.size());
        for (size_t i = 0; i < parents.size(); ++i) {
            const char* alone = nullptr;
            DWORD size = 0;
            if (!keyword || FAILED(description.GetChildValue(&parents[i], &alone, &size, keyword, 0))) {
                alone = nullptr;
            }
            EXPECT_EQ(alone, values[i]) << i;  // the same text of the description, or none
            found += alone ? 1 : 0;
        }
    }
    EXPECT_GT(found, 400u);
}

TEST(DataCacheTest, StoreLookupReplaceAndOwnership) {
    Kwpf::CDataCache cache;
    DWORD kind = 0;
    void* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(cache.Lookup("a", &kind, &data, &size));

    void* first = Kwpf::CDataCache::AllocBlock(4);
    cache.Store("a", 5, first, 4);
    ASSERT_TRUE(cache.Lookup("a", &kind, &data, &size));
    EXPECT_EQ(5u, kind);
    EXPECT_EQ(first, data);
    EXPECT_EQ(4u, size);

    void* second = Kwpf::CDataCache::AllocBlock(8);  // replaces (and frees) the first block
    cache.Store("a", 6, second, 8);
    ASSERT_TRUE(cache.Lookup("a", &kind, &data, &size));
    EXPECT_EQ(6u, kind);
    EXPECT_EQ(second, data);

    cache.Store("b", 5, nullptr, 3);  // nothing happens
    EXPECT_FALSE(cache.Lookup("b", &kind, &data, &size));

    cache.Store("c", 5, Kwpf::CDataCache::AllocBlock(2), 2);
    cache.Clear();
    EXPECT_FALSE(cache.Lookup("a", &kind, &data, &size));
    cache.Store("d", 5, Kwpf::CDataCache::AllocBlock(2), 2);  // freed by the destructor
}

class FeatureDataCacheTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition definition;
        definition.name = u"Cache Printer";
        definition.driverName = u"KW Cache PS";
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        std::u16string name = definition.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override {
        if (printer_) {
            ClosePrinter(printer_);
        }
    }
    void SetDword(const std::u16string& name, DWORD value) {
        ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", name, &value, sizeof(value)));
    }
    HANDLE printer_ = nullptr;
};

TEST_F(FeatureDataCacheTest, IdentifierChecks) {
    EXPECT_TRUE(Kwpf::IsFeatureDataCacheIdCurrent(printer_, 0));
    EXPECT_FALSE(Kwpf::IsFeatureDataCacheIdCurrent(printer_, 7));
    EXPECT_TRUE(Kwpf::IsFeatureDataCacheIdConfirmed(printer_));

    SetDword(u"FeatureDataCache_ID", 7);
    EXPECT_TRUE(Kwpf::IsFeatureDataCacheIdCurrent(printer_, 7));
    EXPECT_FALSE(Kwpf::IsFeatureDataCacheIdCurrent(printer_, 0));
    EXPECT_FALSE(Kwpf::IsFeatureDataCacheIdConfirmed(printer_));  // no check value, id not 0
    SetDword(u"FeatureDataCache_ID_Check", 8);
    EXPECT_FALSE(Kwpf::IsFeatureDataCacheIdConfirmed(printer_));
    SetDword(u"FeatureDataCache_ID_Check", 7);
    EXPECT_TRUE(Kwpf::IsFeatureDataCacheIdConfirmed(printer_));
}

TEST_F(FeatureDataCacheTest, ValueIsWrittenWithHeaderAndReadWhileCurrent) {
    const BYTE payload[] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(Kwpf::WriteFeatureDataCacheValue(printer_, u"FeatureCacheA", payload, sizeof(payload)));
    std::vector<BYTE> stored;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"", u"FeatureCacheA", stored));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 1, 0, 8, 0, 0xAA, 0xBB, 0xCC}), stored);

    DWORD size = 0;
    auto data = Kwpf::GetPrinterDataIfCacheCurrent(printer_, u"FeatureCacheA", size, 0);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(11u, size);
    EXPECT_EQ(nullptr, Kwpf::GetPrinterDataIfCacheCurrent(printer_, u"FeatureCacheA", size, 3));
    EXPECT_EQ(nullptr, Kwpf::GetPrinterDataIfCacheCurrent(printer_, u"", size, 0));
    SetDword(u"FeatureDataCache_ID", 3);
    EXPECT_NE(nullptr, Kwpf::GetPrinterDataIfCacheCurrent(printer_, u"FeatureCacheA", size, 3));
}

}  // namespace
