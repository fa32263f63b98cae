// The adapter family and the manager's routing, over a manager whose DEVMODE values the test
// holds: text sizes and buffers, option tables, first-wins indexing and answers for items nobody
// serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "outside/ddmadapter.h"
#include "outside/devicemodelmgrddm.h"
#include "valueowner.h"

namespace {

using KwTest::ValueOwner;

// A text item of the given byte size, kept as the feature "Name".
class TextAdapter : public Kwpf::CDdmAdapter {
public:
    TextAdapter(Kwpf::IDeviceModelMgr* owner, uint32_t bytes, Kwpf::DdmItemId id)
        : CDdmAdapter(owner, Kwpf::kDdmKindText, bytes), id_(id) {}
    void GetItemIds(std::list<Kwpf::DdmItemId>& ids) override { ids.push_back(id_); }
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId, std::u16string& text) override {
        PCSTR option = nullptr;
        if (FAILED(owner_->GetOptionFromDevmode(devmode, size, "Name", &option))) return E_FAIL;
        text.assign(option, option + std::strlen(option));
        return S_OK;
    }
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId, const std::u16string& text) override {
        return owner_->SetOptionInDevmode(devmode, size, "Name", std::string(text.begin(), text.end()).c_str());
    }

private:
    Kwpf::DdmItemId id_;
};

const Kwpf::DdmIdsRecord kFoldIds = {"Fold", 10, 11, 0};
const Kwpf::DdmTableRow kFoldRows[] = {{"Off", 0, 0, 0}, {"Half", 1, 5, 0}, {"Tri", 2, 5, 0}};

class FoldAdapter : public Kwpf::CDdmAdpt_MultiIDs {
public:
    explicit FoldAdapter(Kwpf::IDeviceModelMgr* owner) : CDdmAdpt_MultiIDs(owner, &kFoldIds, kFoldRows, 3) {}
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId id, int32_t value) override {
        return SetByTable(devmode, size, id, value);
    }
};

TEST(DdmAdapter, TextSizesInCharactersAndBytes) {
    ValueOwner owner;
    owner.values["Name"] = "Quarterly";
    TextAdapter text(&owner, 64, 7);
    int32_t valueClass = -1;
    EXPECT_EQ(text.GetItemKind(7, &valueClass), 32u);
    EXPECT_EQ(valueClass, Kwpf::kDdmClassText);
    std::string feature;
    int32_t kind = -1;
    uint32_t bytes = 0;
    ASSERT_TRUE(text.GetItemTypeAndSize(7, feature, &kind, &bytes));
    EXPECT_EQ(bytes, 64u);
    // An odd byte count keeps whole characters.
    TextAdapter odd(&owner, 85, 8);
    EXPECT_EQ(odd.GetItemKind(8, nullptr), 42u);
    ASSERT_TRUE(odd.GetItemTypeAndSize(8, feature, &kind, &bytes));
    EXPECT_EQ(bytes, 84u);

    // A buffer one character short is refused with the characters needed.
    char buffer[64] = {};
    DWORD length = 31;
    EXPECT_EQ(text.GetItemText(nullptr, 0, 7, buffer, &length), E_FAIL);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(text.GetItemText(nullptr, 0, 7, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Quarterly");
    const char16_t* pooled = nullptr;
    ASSERT_EQ(text.GetItemTextRef(nullptr, 0, 7, &pooled), S_OK);
    EXPECT_EQ(std::u16string(pooled), u"Quarterly");

    // A text one character longer than the item is not written; the exact length is.
    EXPECT_EQ(text.SetItemText(nullptr, 0, 7, "Annual", 33), E_FAIL);
    EXPECT_EQ(owner.writes, 0);
    EXPECT_EQ(text.SetItemText(nullptr, 0, 7, "Annual", 32), S_OK);
    EXPECT_EQ(owner.values["Name"], "Annual");
    EXPECT_EQ(text.SetItemText(nullptr, 0, 7, nullptr, 0), E_FAIL);
    // Kinds that do not match the operation.
    int32_t number = 0;
    EXPECT_EQ(text.GetItemNumber(nullptr, 0, 7, &number), E_FAIL);
    LOGFONTW font{};
    EXPECT_EQ(text.GetItemRecord(7, &font), E_FAIL);
}

TEST(DdmAdapter, OptionTableReadsWritesAndListsValues) {
    ValueOwner owner;
    FoldAdapter fold(&owner);
    std::list<Kwpf::DdmItemId> ids;
    fold.GetItemIds(ids);
    EXPECT_EQ(ids, (std::list<Kwpf::DdmItemId>{10, 11}));
    owner.values["Fold"] = "Tri";
    int32_t value = -1;
    ASSERT_EQ(fold.GetItemNumber(nullptr, 0, 10, &value), S_OK);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(fold.GetItemNumber(nullptr, 0, 11, &value), S_OK);
    EXPECT_EQ(value, 5);
    // An option in no row, and an unreadable option: E_FAIL.
    owner.values["Fold"] = "Gate";
    EXPECT_EQ(fold.GetItemNumber(nullptr, 0, 10, &value), E_FAIL);
    owner.values.erase("Fold");
    EXPECT_EQ(fold.GetItemNumber(nullptr, 0, 10, &value), E_FAIL);
    // The first row with the value wins.
    ASSERT_EQ(fold.SetItemNumber(nullptr, 0, 11, 5), S_OK);
    EXPECT_EQ(owner.values["Fold"], "Half");
    EXPECT_EQ(fold.SetItemNumber(nullptr, 0, 11, 9), E_FAIL);
    // Each value once, in first-seen order.
    std::list<int32_t> values;
    ASSERT_TRUE(fold.EnumItemValues(11, values));
    EXPECT_EQ(values, (std::list<int32_t>{0, 5}));
    values.clear();
    EXPECT_FALSE(fold.EnumItemValues(12, values));
}

TEST(DdmAdapter, FontRecordsConvertWithinTheirFields) {
    LOGFONTW full{};
    full.lfHeight = -12;
    full.lfWeight = 700;
    full.lfItalic = 1;
    const std::u16string face = u"Courier";
    std::memcpy(full.lfFaceName, face.data(), face.size() * 2);
    Kwpf::DdmLogFontA shortForm{};
    ASSERT_TRUE(Kwpf::FullFontToShort(full, shortForm));
    EXPECT_EQ(shortForm.lfHeight, -12);
    EXPECT_EQ(shortForm.lfWeight, 700);
    EXPECT_STREQ(shortForm.lfFaceName, "Courier");
    LOGFONTW back{};
    ASSERT_TRUE(Kwpf::ShortFontToFull(shortForm, back));
    EXPECT_EQ(std::memcmp(&back, &full, sizeof full), 0);
    // A face name without its terminator inside the field is refused.
    std::memset(shortForm.lfFaceName, 'A', sizeof shortForm.lfFaceName);
    EXPECT_FALSE(Kwpf::ShortFontToFull(shortForm, back));
    for (auto& c : full.lfFaceName) c = u'B';
    EXPECT_FALSE(Kwpf::FullFontToShort(full, shortForm));
}

TEST(DdmManager, RoutesToTheFirstAdapterAndAnswersForUnservedItems) {
    ValueOwner manager;
    manager.DdmInitAdapters();  // no description: the generic adapter serves nothing
    manager.values["Name"] = "first";
    auto* first = new TextAdapter(&manager, 64, 7);
    auto* second = new TextAdapter(&manager, 20, 7);
    manager.DdmAddAdapter(first);
    manager.DdmAddAdapter(second);
    EXPECT_EQ(manager.DdmFindAdapter(7), first);
    EXPECT_EQ(manager.DdmGetItemType(7, nullptr), 32u);
    EXPECT_EQ(manager.DdmFindAdapter(0), nullptr);
    // Listing appends, and an id served twice is listed twice, in adapter order (the test's
    // adapters come after the manager's own).
    std::list<DWORD> ids{99};
    manager.DdmEnumItemIds(ids);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.front(), 99u);
    EXPECT_EQ(std::vector<DWORD>(std::prev(ids.end(), 2), ids.end()), (std::vector<DWORD>{7, 7}));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 7u), 2);
    // Nobody serves 999: nothing is touched but the cleared value list.
    DWORD valueClass = 1234;
    EXPECT_EQ(manager.DdmGetItemType(999, &valueClass), 0u);
    EXPECT_EQ(valueClass, 1234u);
    std::list<std::string> values{"stale"};
    EXPECT_FALSE(manager.DdmEnumItemValues(999, values));
    EXPECT_TRUE(values.empty());
    LONG number = 77;
    EXPECT_EQ(manager.DdmGetItemNumber(nullptr, 0, 999, &number), E_FAIL);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(manager.DdmSetItemNumber(nullptr, 0, 0x10007, 1), E_FAIL);
    // A second initialisation keeps the list.
    const size_t count = manager.GetAdapters().size();
    manager.DdmInitAdapters();
    EXPECT_EQ(manager.GetAdapters().size(), count);
}

}  // namespace
