// The saved-setting list of the Paper/Output and Basic tabs and the Defaults button beside it,
// in the "Saved Settings Samples" dialog driven by the scripted user.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstresult.h"
#include "controlfixture.h"
#include "favorites/favoritestore.h"
#include "featurepages/outputfavorites.h"
#include "settings/userregistry.h"

namespace {

using KwCtlTest::ComboEntries;

constexpr int kList = 4302, kListGen2 = 4304, kDefaults = 4307;
const std::string kSamples = "DLG_D943_FavoriteSamples";
constexpr const char16_t* kStandard = u"Standard";
constexpr const char16_t* kPrevious = u"Previous Settings";
constexpr const char16_t* kCoolDraft = u"Cool Draft";

// A data manager whose rules, at the opening of the settings, ask for the changes a test gives.
class RuleDataMgr : public Kwpf::CDataMgr {
public:
    bool ResolveWithLayoutRules(ULONG_PTR context, DWORD context2, const std::string& feature,
                                const std::string& option, Kwpf::CFinalSolutionsInfo& solutions) override {
        if (feature == "DocProp" && option == "OPEN") {
            for (const auto& change : openChanges) solutions.AddSolution(change.first, change.second);
            return true;
        }
        return CDataMgr::ResolveWithLayoutRules(context, context2, feature, option, solutions);
    }
    std::vector<std::pair<std::string, std::string>> openChanges;
};

class FavoriteListTest : public KwMgrTest::DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        if (HasFatalFailure()) return;
        data_.SetDeviceModelMgr(&manager_);
        data_.SetLayoutHandler(&layout_);
        data_.SetCstHandler(cst_.get());
        data_.SetResourceHandler(resources_.get());
        data_.SetResourcePath(KwPlat::GetDriverFolder());
        KwPlat::ClearAnswers();
        KwPlat::ClearMessageBoxes();
        param_.cbSize = sizeof(param_);
        param_.hPrinter = printer_;
        host_ = std::make_unique<KwCtlTest::HostInfo>(&param_, 1);
        windows_ = KwPlat::CountWindows();
    }
    void TearDown() override {
        KwPlat::ClearActions();
        KwPlat::ClearAnswers();
        KwPlat::ClearMessageBoxes();
        host_.reset();
        EXPECT_EQ(Kwpf::CCtrlBase::LiveCount(), 0);
        EXPECT_EQ(KwPlat::CountWindows(), windows_);
        DataMgrFixture::TearDown();
    }

    INT_PTR RunDialog(std::initializer_list<std::function<void(HWND)>> steps) {
        for (const auto& step : steps) KwPlat::QueueAction([step] { step(KwPlat::TopWindow()); });
        std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, 1, kSamples));
        EXPECT_NE(dialog, nullptr);
        const INT_PTR result = dialog ? dialog->Open() : 0;
        KwPlat::ClearActions();
        return result;
    }

    std::string Setting(const std::string& feature) {
        std::string value;
        data_.GetOptionString(feature, value);
        return value;
    }
    std::u16string WideSetting(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }
    void Set(const std::string& feature, const std::string& value) {
        ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
    }

    // The entry the list shows as chosen.
    static std::u16string Chosen(HWND dlg, int id) {
        HWND list = GetDlgItem(dlg, id);
        const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
        const std::vector<std::u16string> entries = ComboEntries(list);
        return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[index] : u"<none>";
    }

    // A user's saved setting holding the given values.
    void SaveUserEntry(const std::u16string& name, std::vector<std::pair<std::string, std::u16string>> values) {
        Kwpf::CUICmd_Favorite store(&data_);
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, u"comment of " + name));
        for (const auto& value : values) ASSERT_TRUE(store.WriteSetting(name, value.first, value.second));
    }
    // A user's saved setting holding every current value (the sample printer's current values
    // are not all its defaults), with the given changes.
    void SaveSnapshot(const std::u16string& name, std::vector<std::pair<std::string, std::u16string>> changes = {}) {
        Kwpf::CUICmd_Favorite store(&data_);
        store.Delete(name);
        ASSERT_TRUE(store.SetOrderLast(name));
        for (const std::string& feature : store.GetSharedState()) {
            std::u16string value;
            data_.GetOptionW(feature, value);
            for (const auto& change : changes) {
                if (change.first == feature) value = change.second;
            }
            store.WriteSetting(name, feature, value);
        }
    }
    std::u16string Stored(const std::u16string& name, const std::string& feature) {
        Kwpf::CUICmd_Favorite store(&data_);
        std::u16string value;
        bool usedDefault = false;
        store.ReadSetting(name, feature, value, usedDefault);
        return usedDefault ? u"<default>" : value;
    }

    // Chooses the entry in the list and closes the dialog.
    void Choose(const std::u16string& entry) {
        RunDialog({[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kList), entry); },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       KwPlat::PressCancel(dlg);
                   }});
    }

    RuleDataMgr data_;
    OEMUIPSPARAM param_{};
    std::unique_ptr<KwCtlTest::HostInfo> host_;
    size_t windows_ = 0;
};

TEST_F(FavoriteListTest, ListsEverySavedSettingInStoredOrder) {
    SaveUserEntry(u"Mine", {});
    std::vector<std::u16string> entries, entriesGen2;
    RunDialog({[&](HWND dlg) {
        entries = ComboEntries(GetDlgItem(dlg, kList));
        entriesGen2 = ComboEntries(GetDlgItem(dlg, kListGen2));
        KwPlat::PressCancel(dlg);
    }});
    const std::vector<std::u16string> expected = {kStandard, kPrevious, kCoolDraft, u"Mine"};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(entriesGen2, expected);
}

TEST_F(FavoriteListTest, TheChosenNameSelectsItsEntry) {
    struct Case {
        const char16_t* stored;    // "FavoriteCurrentSelName" before the dialog opens
        const char16_t* shown;     // the entry the list shows
        const char16_t* afterwards;
    } cases[] = {
        {u"", kStandard, kStandard},             // the default entry of "FavoriteDefaultList"
        {u"Gone", kStandard, u"Gone"},           // no such entry: the first, the name stays
        {kCoolDraft, kCoolDraft, kCoolDraft},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", c.stored), S_OK);
        std::u16string shown;
        RunDialog({[&](HWND dlg) {
            shown = Chosen(dlg, kList);
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(shown, c.shown) << Kwpf::WStringToUtf8(c.stored);
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), c.afterwards) << Kwpf::WStringToUtf8(c.stored);
    }
}

TEST_F(FavoriteListTest, ANewSavedSettingJoinsTheListAtTheNextRefresh) {
    std::vector<std::u16string> before, after;
    RunDialog({[&](HWND dlg) {
        before = ComboEntries(GetDlgItem(dlg, kList));
        SaveUserEntry(u"Later", {});
        PostMessageW(dlg, Kwpf::WM_DSP_REFRESH, 0, 0);
        KwPlat::DrainMessages();
        after = ComboEntries(GetDlgItem(dlg, kList));
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back(), u"Later");
}

TEST_F(FavoriteListTest, ChangingAStoredSettingMarksTheSelection) {
    struct Case {
        const char* feature;
        const char* value;
        const char* pdl;
        const char* changed;
    } cases[] = {
        {"ColorBalance", "Warm", "PS", "True"},
        {"ColorMode", "gray", "PS", "False"},           // never compared
        {"WarningDisplaying", "Off", "PCL", "False"},   // not compared on the PCL driver
    };
    for (const Case& c : cases) {
        Set("PDLKind", c.pdl);
        SaveSnapshot(u"Mine");
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
        std::string saved;
        data_.GetOptionString(c.feature, saved);
        data_.SetOptionString(c.feature, c.value);
        RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        EXPECT_EQ(Setting("IsFavoriteChanged"), c.changed) << c.feature << "=" << c.value << " " << c.pdl;
        // Back to the saved value, the mark goes.
        data_.SetOptionString(c.feature, saved);
        RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        EXPECT_EQ(Setting("IsFavoriteChanged"), "False") << c.feature << "=" << saved;
    }
}

TEST_F(FavoriteListTest, ChoosingASettingLoadsItAndNamesIt) {
    SaveSnapshot(u"Warm", {{"ColorBalance", u"Warm"}});
    Choose(u"Warm");
    EXPECT_EQ(Setting("ColorBalance"), "Warm");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), u"Warm");
    EXPECT_EQ(Setting("IsFavoriteChanged"), "False");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "nothing was changed by the rules";
    Choose(kCoolDraft);
    EXPECT_EQ(Setting("ColorBalance"), "Cool");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kCoolDraft);
}

TEST_F(FavoriteListTest, ASettingDeletedWhileShownIsNeitherLoadedNorNamed) {
    SaveUserEntry(u"Short Lived", {{"ColorBalance", u"Warm"}});
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kStandard), S_OK);
    RunDialog({[&](HWND dlg) {
                   Kwpf::CUICmd_Favorite(&data_).Delete(u"Short Lived");
                   KwPlat::PickText(GetDlgItem(dlg, kList), u"Short Lived");
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(Setting("ColorBalance"), "Neutral");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kStandard);
}

// What a load shows and writes back when the rules change settings at the opening.
TEST_F(FavoriteListTest, RuleChangesOfALoadAreConfirmedAndWrittenBack) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        int answer;                  // the user's answer to the box, 0 when none is expected
        const char16_t* caption;     // the box's caption
        const char16_t* storedPaper; // "PaperSize" of "Mine" afterwards
    } cases[] = {
        {"user entry, OK", {{"PaperSize", "A5"}}, IDOK, u"Apply Saved Settings", u"A5"},
        {"user entry, Cancel", {{"PaperSize", "A5"}}, IDCANCEL, u"Apply Saved Settings", u"<default>"},
        {"unchecked only", {{"PrintPositionBitmap", "1"}, {"DocProp", "OPEN"}}, 0, nullptr, u"<default>"},
    };
    for (const Case& c : cases) {
        Kwpf::CUICmd_Favorite(&data_).Delete(u"Mine");
        SaveUserEntry(u"Mine", {{"ColorBalance", u"Warm"}});
        Set("PaperSize", "A4");
        KwPlat::ClearMessageBoxes();
        data_.openChanges = c.changes;
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        Choose(u"Mine");
        const auto boxes = KwPlat::GetMessageBoxes();
        if (c.caption) {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name;
        }
        EXPECT_EQ(Setting("ColorBalance"), "Warm") << c.name;
        if (c.changes.front().first == "PaperSize") EXPECT_EQ(Setting("PaperSize"), "A5") << c.name;
        EXPECT_EQ(Stored(u"Mine", "PaperSize"), c.storedPaper) << c.name;
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), u"Mine") << c.name;
    }
}

TEST_F(FavoriteListTest, RuleChangesOfAPredefinedSettingAreOnlyShown) {
    data_.openChanges = {{"PaperSize", "Letter"}};
    Set("PaperSize", "A4");
    Choose(kCoolDraft);
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saved Settings");
    EXPECT_EQ(Setting("PaperSize"), "Letter");
    EXPECT_EQ(Stored(kCoolDraft, "PaperSize"), u"<default>");
}

TEST_F(FavoriteListTest, DefaultsForgetTheChosenSettingOnlyOnPclAndZrn) {
    struct Case {
        const char* pdl;
        const char16_t* afterwards;
    } cases[] = {{"PS", kCoolDraft}, {"PCL", u""}, {"ZRN", u""}};
    for (const Case& c : cases) {
        Set("PDLKind", c.pdl);
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kCoolDraft), S_OK);
        Kwpf::CButton_DefaultPaperOutput button(host_.get(), &data_, nullptr, "BTN_PaperOutputDefaults",
                                                "TAB_T003_PaperOutput");
        button.RestoreDefaults();
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), c.afterwards) << c.pdl;
    }
}

TEST_F(FavoriteListTest, AnEmptiedNameShowsTheDefaultEntryAgain) {
    Set("PDLKind", "ZRN");
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kCoolDraft), S_OK);
    std::u16string before, after;
    RunDialog({[&](HWND dlg) {
                   before = Chosen(dlg, kList);
                   KwPlat::Click(GetDlgItem(dlg, kDefaults));
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   after = Chosen(dlg, kList);
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(before, kCoolDraft);
    EXPECT_EQ(after, kStandard);
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kStandard);
}

TEST(FavoriteKeys, SomeLoadedValuesAreNotChecked) {
    for (const char* feature : {"DocProp", "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection",
                                "PageLayout_Poster"}) {
        EXPECT_FALSE(Kwpf::IsCheckedFavoriteKey(feature)) << feature;
    }
    EXPECT_TRUE(Kwpf::IsCheckedFavoriteKey("PaperSize"));
}

}  // namespace
