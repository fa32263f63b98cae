// The sample printer with the Paper/Output tests' description additions (data/paperout.dxdt),
// its job-type dialogs run modally while the scripted user acts in them, and a stand-in of the
// outside accounting component that a test can install.
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "model/accountingprobe.h"

namespace KwPaperOut {

inline std::string ReadOverlay(const std::string& file) {
    std::ifstream in(std::string(KWPF_TEST_DATA_DIR) + "/featurepages/data/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The accounting component: an object that only answers its own interface.
struct AccountingComponent final : IUnknown {
    static LONG& Created() {
        static LONG created = 0;
        return created;
    }
    AccountingComponent() { ++Created(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!IsEqualIID(iid, Kwpf::IID_KwAccountingComponent) && !IsEqualIID(iid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    LONG refs_ = 1;
};

class PaperOutputTest : public KwCtlTest::ControlFixture {
protected:
    PaperOutputTest() { descriptionOverlay_ = ReadOverlay("paperout.dxdt"); }
    void SetUp() override {
        ASSERT_FALSE(descriptionOverlay_.empty());
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
        // The printer-data settings start unread; the accounting fields switch on the mode.
        Set("AccountMode", "User");
    }
    void TearDown() override {
        KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }

    static void InstallAccountingComponent() {
        KwPlat::RegisterComClass(Kwpf::CLSID_KwAccountingComponent, [](IUnknown*, const GUID& iid, void** object) {
            auto* component = new AccountingComponent();
            const HRESULT hr = component->QueryInterface(iid, object);
            component->Release();
            return static_cast<int32_t>(hr);
        });
    }

    void Set(const std::string& feature, const std::string& value) {
        ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << " = " << value;
    }
    void SetW(const std::string& feature, const std::u16string& value) {
        ASSERT_EQ(data_.SetOptionW(feature, value), S_OK) << feature;
    }
    std::u16string SettingW(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }

    // The captions of the message boxes shown since the last clear, in order.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }
    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    static std::u16string SelectedText(HWND combo) {
        const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (index < 0) return std::u16string();
        WCHAR text[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static bool IsReadOnly(HWND edit) { return (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0; }
};

}  // namespace KwPaperOut
