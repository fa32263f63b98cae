// In-process classes that a test or stand-in registers, made with CoCreateInstance; the XML
// classes stay available beside them.
#include <kwplat/control.h>
#include <windows.h>
#include <win/msxml.h>

#include "testmachine.h"

namespace {

constexpr CLSID kClass = {0x1A2B3C4D, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// A plain object that counts its references.
class Thing : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!IsEqualIID(riid, IID_IUnknown)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 0;
};

class Factory : public IClassFactory {
public:
    explicit Factory(Thing& thing) : thing_(thing) {}
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return thing_.QueryInterface(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    ULONG refs = 0;

private:
    Thing& thing_;
};

class ComClassTest : public KwTest::MachineTest {};

TEST_F(ComClassTest, UnregisteredClassFailsAndLeavesNoObject) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ComClassTest, CreatorMakesObjectsUntilUnregistered) {
    Thing thing;
    KwPlat::RegisterComClass(kClass, [&thing](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (outer) return CLASS_E_NOAGGREGATION;
        return thing.QueryInterface(riid, ppv);
    });
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(&thing));
    EXPECT_EQ(thing.refs, 1u);
    // Failures of the class come through, with no object.
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(kClass, &thing, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);

    KwPlat::UnregisterComClass(kClass);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(ComClassTest, FactoryIsHeldUntilReplacedOrUnregistered) {
    Thing thing;
    Factory factory(thing);
    KwPlat::RegisterComClassFactory(kClass, &factory);
    EXPECT_EQ(factory.refs, 1u);
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(thing.refs, 1u);
    EXPECT_EQ(factory.refs, 1u);

    // A creator replaces the factory and lets it go.
    KwPlat::RegisterComClass(kClass, [](IUnknown*, REFIID, void**) -> HRESULT { return E_FAIL; });
    EXPECT_EQ(factory.refs, 0u);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_FAIL);

    KwPlat::RegisterComClassFactory(kClass, &factory);
    KwPlat::RegisterComClassFactory(kClass, nullptr);
    EXPECT_EQ(factory.refs, 0u);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(ComClassTest, RegistrationBelongsToTheMachine) {
    KwPlat::RegisterComClass(kClass, [](IUnknown*, REFIID, void**) -> HRESULT { return E_FAIL; });
    const std::string first = KwPlat::GetMachineRoot();
    KwPlat::SetMachineRoot(first + "-other");
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    KwPlat::SetMachineRoot(first);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_FAIL);
    KwPlat::UnregisterComClass(kClass);
}

TEST_F(ComClassTest, XmlClassesStayAvailable) {
    IXMLDOMDocument2* doc = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    doc->Release();
}

}  // namespace
