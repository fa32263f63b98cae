// The probe for the outside accounting component: a registered class is found and its instance
// released again, also from a thread whose COM runs in the other model; an unregistered or a
// failing class is not.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <thread>

#include "model/accountingprobe.h"
#include "testmachine.h"

namespace {

struct Component final : IUnknown {
    static LONG& Live() {
        static LONG live = 0;
        return live;
    }
    Component() { ++Live(); }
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
        if (left == 0) {
            --Live();
            delete this;
        }
        return left;
    }

private:
    LONG refs_ = 1;
};

class AccountingProbeTest : public KwTest::MachineTest {
protected:
    void TearDown() override { KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent); }

    // Registers the class; `asked` receives the interface of the last request.
    void Register(HRESULT failure = S_OK) {
        KwPlat::RegisterComClass(Kwpf::CLSID_KwAccountingComponent,
                                 [this, failure](IUnknown*, const GUID& iid, void** object) -> int32_t {
                                     asked_ = iid;
                                     ++calls_;
                                     if (FAILED(failure)) {
                                         *object = nullptr;
                                         return failure;
                                     }
                                     Component* component = new Component();
                                     const HRESULT hr = component->QueryInterface(iid, object);
                                     component->Release();
                                     return hr;
                                 });
    }

    GUID asked_ = {};
    int calls_ = 0;
};

TEST_F(AccountingProbeTest, RegisteredComponentIsFoundAndReleased) {
    Register();
    EXPECT_TRUE(Kwpf::IsAccountingComponentAvailable());
    EXPECT_EQ(calls_, 1);
    EXPECT_TRUE(IsEqualIID(asked_, Kwpf::IID_KwAccountingComponent));
    EXPECT_EQ(Component::Live(), 0);
    // COM was left as it was found: the thread can still choose its model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

TEST_F(AccountingProbeTest, UnregisteredOrFailingComponentIsNotAvailable) {
    EXPECT_FALSE(Kwpf::IsAccountingComponentAvailable());
    Register(E_OUTOFMEMORY);
    EXPECT_FALSE(Kwpf::IsAccountingComponentAvailable());
    EXPECT_EQ(calls_, 1);
    KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
    EXPECT_FALSE(Kwpf::IsAccountingComponentAvailable());
    EXPECT_EQ(calls_, 1);
}

TEST_F(AccountingProbeTest, ThreadInTheOtherComModelStillProbes) {
    Register();
    bool available = false;
    HRESULT after = E_FAIL;
    std::thread worker([&available, &after] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        available = Kwpf::IsAccountingComponentAvailable();
        // The thread's own initialisation was left as it was: one uninitialise still balances it.
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
        CoUninitialize();
    });
    worker.join();
    EXPECT_TRUE(available);
    EXPECT_EQ(after, S_FALSE);
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(Component::Live(), 0);
    // A thread that already runs in the same model probes (S_FALSE counts as initialised).
    std::thread apartment([&available] {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        available = Kwpf::IsAccountingComponentAvailable();
        CoUninitialize();
    });
    apartment.join();
    EXPECT_TRUE(available);
    // In the other model a component that cannot be made is still missing.
    KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
    std::thread missing([&available] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        available = Kwpf::IsAccountingComponentAvailable();
        CoUninitialize();
    });
    missing.join();
    EXPECT_FALSE(available);
}

}  // namespace
