// The sample printer's data manager as a sheet binds it (with rules a test can script at the
// opening of the settings), the host of a printing-preferences sheet, and the sample dialogs of
// the Paper/Output and Basic tabs' controls run modally while the scripted user acts in them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/favoritestore.h"
#include "model/cstresult.h"

namespace KwPageTest {

using KwCtlTest::ComboEntries;

const std::string kSamples = "DLG_D943_FavoriteSamples";
constexpr int kList = 1242, kListGen2 = 1312, kDefaults = 1262, kStatus = 1259, kWebPage = 4309, kBidiLink = 1260,
              kLogo = 1261;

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

    // Texts of the string library that a test gives in place of the sample's.
    bool LoadString(UINT id, std::u16string& text) override {
        auto it = strings.find(id);
        if (it == strings.end()) return CDataMgr::LoadString(id, text);
        text = it->second;
        return true;
    }
    std::map<UINT, std::u16string> strings;

    // Option names that a test gives in place of the printer's.
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override {
        auto it = optionNames.find({feature, option});
        if (it == optionNames.end()) return CDataMgr::GetOptionDisplayNameW(feature, option, name);
        name = it->second;
        return true;
    }
    std::map<std::pair<std::string, std::string>, std::u16string> optionNames;
};

class SampleDialogTest : public KwMgrTest::DataMgrFixture {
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
        std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, 1, dialogName_));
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

    std::string dialogName_ = kSamples;
    RuleDataMgr data_;
    OEMUIPSPARAM param_{};
    std::unique_ptr<KwCtlTest::HostInfo> host_;
    size_t windows_ = 0;
};


}  // namespace KwPageTest
