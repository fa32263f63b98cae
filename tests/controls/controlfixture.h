// The sample printer's data manager as a sheet binds it, host information for either sheet kind
// with or without the right to change settings, and the control sample dialogs run modally while
// the scripted user acts in them.
#pragma once
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"
#include "datamgrfixture.h"
#include "dialogs/dspdlg.h"
#include "uihost/uiinfo.h"

namespace KwCtlTest {

constexpr int kTone = 3611, kToneTitle = 3610, kTone2Title = 3612, kLevel = 3615, kComment = 3617;
constexpr int kSwitched = 3620, kSwitchedTitle = 3619, kMail = 3621, kCommunity = 3622, kHardDisk = 3623;
constexpr int kMissing = 3625, kOpenSub = 3630, kOptions = 3631, kDefaults = 3632, kDefaultAll = 3633;
constexpr int kVersions = 3634, kHelp = 9, kSubTone = 3641;
const std::string kControls = "DLG_D901_Controls";
const std::string kDetails = "DLG_D902_ControlsSub";

// The text of a description overlay kept with these tests (data/<file>); empty when unreadable.
inline std::string ReadTestOverlay(const std::string& file) {
    std::ifstream in(std::string(KWPF_TEST_DATA_DIR) + "/controls/data/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The overlay under which the feature set, and so the device code page, can be switched: "KW"
// sends code page 1252, "OLT" code page 932.
const std::string kCodePageOverlay = "codepage.dxdt";

// The texts of a combo box's entries, in order.
inline std::vector<std::u16string> ComboEntries(HWND combo) {
    std::vector<std::u16string> entries;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// Counts the refreshes of the displays.
class CountingDataMgr : public Kwpf::CDataMgr {
public:
    void RefreshFeatureStates() override {
        ++refreshes;
        CDataMgr::RefreshFeatureStates();
    }
    int refreshes = 0;
};

class HostInfo : public Kwpf::CSystemUIInfo {
public:
    HostInfo(POEMUIPSPARAM param, int sheetKind) : CSystemUIInfo(nullptr, param, nullptr, sheetKind) {}
    bool GetHelpFilePath(std::u16string& path) override {
        path = u"C:\\Drivers\\kwmf4500.chm";
        return true;
    }
};

class ControlFixture : public KwMgrTest::DataMgrFixture {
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
        windows_ = KwPlat::CountWindows();
        images_ = KwPlat::CountLoadedImages();
        UseHost(1, true);
    }
    void TearDown() override {
        KwPlat::ClearActions();
        KwPlat::ClearAnswers();
        host_.reset();
        EXPECT_EQ(Kwpf::CCtrlBase::LiveCount(), 0) << "every control is deleted with its dialog";
        EXPECT_EQ(Kwpf::CCtrlBase::SharedBoldFont(), nullptr);
        EXPECT_EQ(KwPlat::CountWindows(), windows_);
        EXPECT_EQ(KwPlat::CountMenus(), 0u);
        EXPECT_EQ(KwPlat::CountLoadedImages(), images_) << "no icon or bitmap outlives its dialog";
        DataMgrFixture::TearDown();
    }

    void UseHost(int sheetKind, bool mayChange) {
        param_ = OEMUIPSPARAM{};
        param_.cbSize = sizeof(param_);
        param_.hPrinter = printer_;
        param_.dwFlags = mayChange ? 0 : (sheetKind == 2 ? 0x1 : 0x20);
        host_ = std::make_unique<HostInfo>(&param_, sheetKind);
    }

    // Opens the dialog modally; each step runs when the dialog waits for the user, the last one
    // should close it. The dialog's end code.
    INT_PTR RunDialog(const std::string& name, std::initializer_list<std::function<void(HWND)>> steps) {
        for (const auto& step : steps) {
            KwPlat::QueueAction([step] { step(KwPlat::TopWindow()); });
        }
        std::unique_ptr<Kwpf::CDspDlg> dialog(
            Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, host_->CanChangeSettings() ? 1 : 0, name));
        const INT_PTR result = dialog->Open();
        KwPlat::ClearActions();
        return result;
    }

    std::string Setting(const std::string& feature) {
        std::string value;
        data_.GetOptionString(feature, value);
        return value;
    }

    static std::u16string Text(HWND dialog, int id) {
        WCHAR text[256] = {};
        GetWindowTextW(GetDlgItem(dialog, id), text, 256);
        return text;
    }

    CountingDataMgr data_;
    OEMUIPSPARAM param_{};
    std::unique_ptr<HostInfo> host_;
    size_t windows_ = 0;
    size_t images_ = 0;
};

// A fixture of the control tests over the printer whose feature set a test can switch
// (kCodePageOverlay).
template <class Base>
class UnderCodePageOverlay : public Base {
protected:
    UnderCodePageOverlay() { this->descriptionOverlay_ = ReadTestOverlay(kCodePageOverlay); }
    void SetUp() override {
        ASSERT_FALSE(this->descriptionOverlay_.empty());
        Base::SetUp();
    }
};

}  // namespace KwCtlTest
