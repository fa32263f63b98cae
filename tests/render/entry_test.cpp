// The COM side of the rendering plug-in: class object, factory, the rendering object's
// interfaces, its GetInfo answers, the hook table and the interfaces the core publishes.
#include <gtest/gtest.h>
#include <windows.h>

#include "main/pluginclassfactory.h"
#include "main/pluginrenderingsystem.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using Kwpf::PluginRenderingSystem;

// A core object offering the interfaces named at construction.
class PublishingCore : public IUnknown {
public:
    PublishingCore(bool helper, bool core) : helper_(helper), core_(core) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // The question is logged before it is answered, so a refused one shows up too. Whatever is
        // not the helper interface is logged as "core".
        asked.push_back(IsEqualIID(riid, IID_IPrintCoreHelperPS) ? "helper" : "core");
        if ((helper_ && IsEqualIID(riid, IID_IPrintCoreHelperPS)) || (core_ && IsEqualIID(riid, IID_IPrintCorePS2))) {
            *ppv = this;
            // A granted query hands out a counted reference, as COM requires, so whoever asked
            // owes one Release.
            ++refs;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts only and never deletes, because the tests keep this object on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    std::vector<std::string> asked;
    // Starts at 1 for the test's own reference. Back at 1 means that everything handed out was
    // returned.
    ULONG refs = 1;

private:
    bool helper_;
    bool core_;
};

class RenderingEntryTest : public KwTest::MachineTest {
protected:
    // Takes the same path as a COM client: class object, then factory, then instance. The caller
    // owns one reference and must release it. The pointer is typed IPrintOemPS2 even when the
    // older IID_IPrintOemPS is asked for, so check for null and mind which interface was
    // requested.
    IPrintOemPS2* CreateObject(REFIID riid) {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(Kwpf::RenderingGetClassObject(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                  S_OK);
        if (!factory) return nullptr;
        IPrintOemPS2* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, riid, reinterpret_cast<void**>(&object)), S_OK);
        // The new object lives by its own reference, so the factory can go before the object is
        // returned.
        factory->Release();
        return object;
    }
};

TEST_F(RenderingEntryTest, ClassObjectOnlyForTheRenderingClass) {
    const LONG before = Kwpf::RenderingObjectCount();
    const CLSID other = {0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    // Starts non-null so that the check below proves the refused call cleared the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(Kwpf::RenderingGetClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Kwpf::RenderingObjectCount(), before);
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), before == 0 ? S_OK : S_FALSE);
}

// Objects of other tests in the same process (their fakes of the core's objects live on) may
// keep the count above 0: what is checked is what the factory, its lock and one object add.
TEST_F(RenderingEntryTest, FactoryRefusesAggregationAndCountsLocksAndObjects) {
    const LONG before = Kwpf::RenderingObjectCount();
    const HRESULT idle = before == 0 ? S_OK : S_FALSE;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(Kwpf::RenderingGetClassObject(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    void* object = nullptr;
    // Aggregation is refused for a non-null outer object. The factory's own pointer is merely a
    // handy one.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IPrintOemPS2, &object),
              CLASS_E_NOAGGREGATION);
    // The factory does not offer the rendering interfaces itself; they belong to the objects it
    // creates.
    EXPECT_EQ(factory->QueryInterface(IID_IPrintOemPS, &object), E_NOINTERFACE);
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), S_FALSE);
    // Lock first, release second: the factory reference goes, and the one count left over is the
    // lock's.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(Kwpf::RenderingObjectCount(), before + 1);  // the lock keeps the library
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), S_FALSE);
    // The first pointer was given up above, so the unlock goes through a newly fetched class
    // object. This works only if the lock is counted for the library and not tied to the pointer
    // that took it.
    ASSERT_EQ(Kwpf::RenderingGetClassObject(CLSID_OEMRENDER, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(Kwpf::RenderingObjectCount(), before);
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), idle);

    IPrintOemPS2* rendering = CreateObject(IID_IPrintOemPS2);
    ASSERT_NE(rendering, nullptr);
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), S_FALSE);
    rendering->Release();
    EXPECT_EQ(Kwpf::RenderingObjectCount(), before);
    EXPECT_EQ(Kwpf::RenderingCanUnloadNow(), idle);
}

TEST_F(RenderingEntryTest, GetInfoAnswers) {
    IPrintOemPS2* object = CreateObject(IID_IPrintOemPS2);
    ASSERT_NE(object, nullptr);
    struct Case {
        DWORD mode;
        HRESULT result;
        DWORD value;
    };
    // 0xAAAAAAAA is the fill pattern set before each call, so the E_NOTIMPL rows demand that the
    // buffer stays untouched.
    const Case cases[] = {
        {OEMGI_GETSIGNATURE, S_OK, 0x4B575046},
        {OEMGI_GETINTERFACEVERSION, S_OK, 0x10000},
        // The framework's one packing of "6.9.1.1" (the configuration plug-in answers the same).
        {OEMGI_GETVERSION, S_OK, 0x69010000},
        {OEMGI_GETREQUESTEDHELPERINTERFACES, S_OK, 1},
        {OEMGI_GETPUBLISHERINFO, E_NOTIMPL, 0xAAAAAAAA},
        {99, E_NOTIMPL, 0xAAAAAAAA},
    };
    for (const Case& c : cases) {
        DWORD value = 0xAAAAAAAA;
        DWORD needed = 0;
        EXPECT_EQ(object->GetInfo(c.mode, &value, sizeof(value), &needed), c.result) << c.mode;
        EXPECT_EQ(value, c.value) << c.mode;
        // The needed size is reported as one DWORD even for the modes that are refused.
        EXPECT_EQ(needed, 4u);
    }
    // Two bytes cannot hold the DWORD answer: the call fails but still tells the caller that 4 are
    // needed.
    BYTE small[2] = {};
    DWORD needed = 0;
    EXPECT_EQ(object->GetInfo(OEMGI_GETSIGNATURE, small, sizeof(small), &needed), E_FAIL);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(object->GetInfo(OEMGI_GETSIGNATURE, nullptr, 4, &needed), E_FAIL);
    DWORD value = 0;
    // A missing size pointer gets E_INVALIDARG, unlike a missing or short buffer, which gets
    // E_FAIL.
    EXPECT_EQ(object->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_INVALIDARG);
    object->Release();
}

TEST_F(RenderingEntryTest, InterfacesOfTheRenderingObject) {
    // Asking for the older interface first is what leaves IsPS2 false until the query for
    // IID_IPrintOemPS2 further down.
    IPrintOemPS2* object = CreateObject(IID_IPrintOemPS);
    ASSERT_NE(object, nullptr);
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(Kwpf::IID_IKwpsRenderingSystem, &out), S_OK);
    auto* internal = static_cast<Kwpf::IKwpsRenderingSystem*>(out);
    auto* system = static_cast<PluginRenderingSystem*>(internal);
    EXPECT_FALSE(system->IsPS2());
    void* unknown = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, out);  // the internal part answers for IUnknown
    // Here out still holds the internal pointer, so the null check shows that a refused query
    // overwrites it. The reference itself is kept in internal.
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IPrintOemPS2, &out), S_OK);
    EXPECT_TRUE(system->IsPS2());
    // Four references are open: from creation, the internal interface, IUnknown and the PS2 query.
    // The PS2 one is returned through object, which is why object is released twice.
    object->Release();
    internal->Release();
    static_cast<IUnknown*>(unknown)->Release();
    object->Release();
}

// Without the PS2 interface the core's injection calls change nothing.
TEST_F(RenderingEntryTest, CommandIsANoOpUnlessAskedForPS2) {
    KwRenderTest::ScopedRenderingHeap heap;
    IPrintOemPS2* object = CreateObject(IID_IPrintOemPS);
    ASSERT_NE(object, nullptr);
    DEVOBJ devobj{};
    Kwpf::COemPDEVPS pdev;
    pdev.document = new Kwpf::DocumentInfoPS();
    devobj.pdevOEM = &pdev;
    DWORD result = 0xBEEF;
    // Success with result still at 0xBEEF shows that the call returned without writing an answer.
    EXPECT_EQ(object->Command(&devobj, PSINJECT_BEGINSETUP, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, 0xBEEFu);
    EXPECT_EQ(object->Command(&devobj, PSINJECT_BEGINSETUP, nullptr, 0, nullptr), E_INVALIDARG);
    delete pdev.document;
    pdev.document = nullptr;
    // A PDEV without a document fails even here, where the command would otherwise do nothing, so
    // this check comes before the PS2 test.
    EXPECT_EQ(object->Command(&devobj, PSINJECT_BEGINSETUP, nullptr, 0, &result), E_FAIL);
    object->Release();
}

TEST_F(RenderingEntryTest, PublishKeepsTheHelperFirstAndTheCoreFromALaterCall) {
    IPrintOemPS2* object = CreateObject(IID_IPrintOemPS2);
    ASSERT_NE(object, nullptr);
    auto* system = static_cast<PluginRenderingSystem*>(object);
    PublishingCore both(true, true);
    // One call takes one interface. Although this core offers both, the first call asks for the
    // helper only.
    EXPECT_EQ(object->PublishDriverInterface(&both), S_OK);
    EXPECT_NE(system->GetCoreHelper(), nullptr);
    EXPECT_EQ(system->GetCore(), nullptr);
    // With the helper already held, the second call asks for the core interface and does not
    // repeat the first question.
    EXPECT_EQ(object->PublishDriverInterface(&both), S_OK);
    EXPECT_NE(system->GetCore(), nullptr);
    EXPECT_EQ(both.asked, (std::vector<std::string>{"helper", "core"}));
    PublishingCore none(false, false);
    EXPECT_EQ(object->PublishDriverInterface(&none), E_FAIL);
    EXPECT_EQ(object->PublishDriverInterface(nullptr), E_INVALIDARG);
    // The published interfaces point at a stack object, so they must be released before it goes
    // out of scope. The count runs 1, 2, 3 and back to 1.
    EXPECT_EQ(object->DisableDriver(), S_OK);
    EXPECT_EQ(both.refs, 1u);  // both references handed back
    object->Release();
}

TEST_F(RenderingEntryTest, HookTableAndPaperMarginAdjustment) {
    IPrintOemPS2* object = CreateObject(IID_IPrintOemPS2);
    ASSERT_NE(object, nullptr);
    DRVENABLEDATA ded{};
    ASSERT_EQ(object->EnableDriver(0x10000, sizeof(ded), &ded), S_OK);
    EXPECT_EQ(ded.iDriverVersion, 0x10000u);
    // The checks below fix the order of the table as well as its contents, so a reordered or added
    // hook needs a change here.
    ASSERT_EQ(ded.c, 4u);
    EXPECT_EQ(ded.pdrvfn[0].iFunc, static_cast<ULONG>(INDEX_DrvStartPage));
    EXPECT_EQ(ded.pdrvfn[1].iFunc, static_cast<ULONG>(INDEX_DrvEscape));
    EXPECT_EQ(ded.pdrvfn[2].iFunc, static_cast<ULONG>(INDEX_DrvStartDoc));
    EXPECT_EQ(ded.pdrvfn[3].iFunc, static_cast<ULONG>(INDEX_DrvEndDoc));

    const RECTL margins{100, 200, 300, 400};
    // No PDEV exists yet, so the rendering object has to keep the margins itself until EnablePDEV
    // copies them into the new PDEV.
    EXPECT_EQ(object->GetPDEVAdjustment(nullptr, PDEV_ADJUST_PAPER_MARGIN_TYPE, const_cast<RECTL*>(&margins),
                                        sizeof(margins), nullptr),
              S_OK);
    EXPECT_EQ(object->GetPDEVAdjustment(nullptr, PDEV_HOSTFONT_ENABLED_TYPE, nullptr, 0, nullptr), S_OK);
    KwRenderTest::ScopedRenderingHeap heap;
    DEVOBJ devobj{};
    devobj.dwSize = sizeof(devobj);
    PDEVOEM pdev = nullptr;
    // The table may be empty but must be there: the second EnablePDEV call passes null instead and
    // fails.
    DRVENABLEDATA core{0x10000, 0, nullptr};
    ASSERT_EQ(object->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &core, &pdev), S_OK);
    const RECTL& copied = static_cast<Kwpf::COemPDEVPS*>(pdev)->adjustment;
    EXPECT_EQ(copied.left, 100);
    EXPECT_EQ(copied.bottom, 400);
    // Starts non-null to show that a failed EnablePDEV clears the caller's handle.
    PDEVOEM second = reinterpret_cast<PDEVOEM>(1);
    EXPECT_EQ(object->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &second), E_FAIL);
    EXPECT_EQ(second, nullptr);
    // DisablePDEV finds the PDEV through the DEVOBJ, so it is attached first. Do not use the
    // copied reference after that call, as it points into the PDEV.
    devobj.pdevOEM = pdev;
    EXPECT_EQ(object->DisablePDEV(&devobj), S_OK);
    EXPECT_EQ(devobj.pdevOEM, nullptr);
    object->Release();
}

}  // namespace
