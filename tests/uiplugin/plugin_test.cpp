// The configuration plug-in loaded as the driver core loads it: the library is opened with
// dlopen, the class factory comes from its DllGetClassObject export and every call goes
// through the IPrintOemUI2 interface.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>
#include <win/oemui.h>

#include <cstring>
#include <string>
#include <vector>

#include "../settings/devmodefixture.h"
#include "base/printerdata.h"
#include "coreprinters.h"
#include "description/dxdloader.h"
#include "devmode/devmodehandler.h"
#include "entry/classfactory.h"

namespace {

using KwDevmodeTest::MakePart;
using KwDevmodeTest::PartFields;

// {12345678-0000-0000-0000-0000000000AA}: an interface nobody answers.
constexpr IID kOtherIID = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xAA}};

// The library handle and the two exports the tests call. A field stays null when opening the
// library or finding its symbol failed, and SetUp turns that into a test failure.
struct Library {
    void* handle = nullptr;
    PFN_DLLGETCLASSOBJECT getClassObject = nullptr;
    PFN_DLLCANUNLOADNOW canUnloadNow = nullptr;
};

// The library is opened once, on first use, and stays open for the whole process, so the plug-in's
// global state carries over from test to test. This is why tests have to release what they create
// before they look at canUnloadNow.
Library& Plugin() {
    static Library library = [] {
        Library l;
        l.handle = dlopen(KWUIPLUG_PATH, RTLD_NOW | RTLD_LOCAL);
        if (l.handle) {
            l.getClassObject = reinterpret_cast<PFN_DLLGETCLASSOBJECT>(dlsym(l.handle, "DllGetClassObject"));
            l.canUnloadNow = reinterpret_cast<PFN_DLLCANUNLOADNOW>(dlsym(l.handle, "DllCanUnloadNow"));
        }
        return l;
    }();
    return library;
}

// An object of the core that offers only the user-interface interface.
class FakeCoreUI : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        // Requests for a core helper interface are refused, so PublishDriverInterface can
        // recognise this object by its user-interface interface alone.
        if (IsEqualIID(riid, IID_IPrintCoreUI2) || IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
    // Just counts and never deletes, since the tests keep the object on the stack.
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
    // Starts at 1 for the test's own reference. A value of 2 means the plug-in holds one as well.
    long refs = 1;
};

// Tests get UI objects from NewUI, which go through the factory of the loaded library and are then
// owned by objects_. The printer handle and its devmode data come from the base fixture.
class PluginTest : public KwDevmodeTest::DevmodePrinterTest {
protected:
    void SetUp() override {
        DevmodePrinterTest::SetUp();
        ASSERT_NE(Plugin().getClassObject, nullptr) << dlerror();
        ASSERT_NE(Plugin().canUnloadNow, nullptr);
    }
    void TearDown() override {
        // The UI objects go first, because they may hold references to the helper, and the base
        // fixture closes down last.
        for (IPrintOemUI2* ui : objects_) ui->Release();
        if (helper_) helper_->Release();
        DevmodePrinterTest::TearDown();
    }

    IClassFactory* Factory() {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(Plugin().getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return factory;
    }
    IPrintOemUI2* NewUI() {
        IClassFactory* factory = Factory();
        if (!factory) return nullptr;
        IPrintOemUI2* ui = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
        // The object does not need its factory after creation, and a factory left behind would
        // keep canUnloadNow at S_FALSE.
        factory->Release();
        // The fixture now owns this reference. A test that releases the object itself has to clear
        // objects_ too, or TearDown would release it a second time.
        if (ui) objects_.push_back(ui);
        return ui;
    }
    IPrintCoreHelperPS* PSHelper() {
        // Created on first demand and shared within the test. The result is not checked here, so a
        // failure shows as a null helper.
        if (!helper_) KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_);
        return helper_;
    }
    // Fields not set here are zero, so there is no input part and no public devmode unless the
    // test adds them.
    OEMDMPARAM Request(void* out, DWORD outSize) {
        OEMDMPARAM request{};
        request.cbSize = sizeof(request);
        request.hPrinter = printer_;
        request.pOEMDMOut = out;
        request.cbBufSize = outSize;
        return request;
    }

    std::vector<IPrintOemUI2*> objects_;
    IPrintCoreHelperPS* helper_ = nullptr;
};

// ---- Entry points and class factory --------------------------------------------------------------

TEST_F(PluginTest, GetClassObjectAcceptsTheTwoClassIdsOnly) {
    struct Case {
        const char* what;
        CLSID clsid;
        IID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"configuration plug-in", CLSID_OEMUI, IID_IClassFactory, S_OK},
        {"PrintTicket provider", CLSID_OEMPTPROVIDER, IID_IUnknown, S_OK},
        {"unknown class", kOtherIID, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"factory asked for another interface", CLSID_OEMUI, IID_IPrintOemUI, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with a non-null value first, so the check below proves that a failing call clears
        // the output.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(Plugin().getClassObject(c.clsid, c.iid, &out), c.expected);
        EXPECT_EQ(out != nullptr, c.expected == S_OK);
        // Without this release the unload check after the loop would see a live object.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(Plugin().getClassObject(CLSID_OEMUI, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(Plugin().canUnloadNow(), S_OK);  // no factory or object was left behind
}

TEST_F(PluginTest, CreateInstanceGivesTheUIObjectForItsInterfacesOnly) {
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    FakeCoreUI outer;
    void* out = reinterpret_cast<void*>(0x1);
    // The outer object is refused before anything is created, and the output is cleared even so.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IPrintOemUI2, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, nullptr), E_POINTER);
    for (const IID& iid : {IID_IUnknown, IID_IPrintOemUI, IID_IPrintOemUI2}) {
        IUnknown* object = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Plugin().canUnloadNow(), S_FALSE);
        // A count of 0 shows that CreateInstance hands over exactly one reference and keeps none
        // for itself.
        EXPECT_EQ(object->Release(), 0u);
    }
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, kOtherIID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(Plugin().canUnloadNow(), S_OK);
}

TEST_F(PluginTest, CanUnloadNowWaitsForObjectsAndLocks) {
    IClassFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    // A lock holds the library independently of references, so both have to be gone before it may
    // unload. Lock and unlock calls must be paired.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(Plugin().canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(Plugin().canUnloadNow(), S_OK);
    IPrintOemUI2* ui = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
    // Released before the next check, so that the UI object alone is what keeps the library in
    // memory.
    factory->Release();
    EXPECT_EQ(Plugin().canUnloadNow(), S_FALSE);
    // An extra reference and its release leave the object alive at count 1. The library is free to
    // go with the last release, not the first.
    ui->AddRef();
    EXPECT_EQ(ui->Release(), 1u);
    EXPECT_EQ(Plugin().canUnloadNow(), S_FALSE);
    EXPECT_EQ(ui->Release(), 0u);
    EXPECT_EQ(Plugin().canUnloadNow(), S_OK);
}

// ---- IOemUI ----------------------------------------------------------------------------------------

TEST_F(PluginTest, GetInfoAnswers) {
    IPrintOemUI2* ui = NewUI();
    ASSERT_NE(ui, nullptr);
    struct Case {
        DWORD mode;
        DWORD bufferSize;
        HRESULT expected;
        DWORD needed;
        DWORD error;  // when it fails
        DWORD value;  // when it succeeds
    };
    // A needed size of 77 means the call left it untouched, as for the modes that are refused
    // outright. The two publisher rows show the order of the checks: with 2 bytes the size is
    // tested first and 4 is reported, with 4 bytes the mode turns out to be unsupported and 0 is
    // reported.
    const Case cases[] = {
        {OEMGI_GETSIGNATURE, 4, S_OK, 4, 0, 0x4B575046},
        {OEMGI_GETVERSION, 4, S_OK, 4, 0, 0x69010000},
        {OEMGI_GETREQUESTEDHELPERINTERFACES, 8, S_OK, 4, 0, 1},
        {OEMGI_GETSIGNATURE, 3, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER, 0},
        {OEMGI_GETPUBLISHERINFO, 4, E_FAIL, 0, ERROR_NOT_SUPPORTED, 0},
        {OEMGI_GETPUBLISHERINFO, 2, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER, 0},
        {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, 77, ERROR_INVALID_PARAMETER, 0},
        {9, 4, E_FAIL, 77, ERROR_INVALID_PARAMETER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.bufferSize);
        BYTE buffer[8] = {};
        DWORD needed = 77;
        // Cleared so that an error left by an earlier case cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(ui->GetInfo(c.mode, buffer, c.bufferSize, &needed), c.expected);
        EXPECT_EQ(needed, c.needed);
        if (c.expected == S_OK) {
            DWORD value = 0;
            std::memcpy(&value, buffer, 4);
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    DWORD value = 0;
    EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DWORD needed = 0;
    // A null buffer fails, yet the needed size is still filled in, so a caller can ask for the
    // size this way.
    EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, nullptr, 4, &needed), E_FAIL);
    EXPECT_EQ(needed, 4u);
    ui->GetInfo(OEMGI_GETSIGNATURE, &value, 4, &needed);
    EXPECT_EQ(std::memcmp(&value, "FPWK", 4), 0);  // the bytes "KWPF" read as a little-endian DWORD
}

TEST_F(PluginTest, PublishDriverInterfaceTakesTheHelperThenTheCoreUI) {
    ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW PS Printer"));
    IPrintOemUI2* ui = NewUI();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(PSHelper(), nullptr);
    FakeCoreUI coreUI;
    EXPECT_EQ(ui->PublishDriverInterface(nullptr), E_FAIL);
    EXPECT_EQ(ui->PublishDriverInterface(PSHelper()), S_OK);
    EXPECT_EQ(ui->PublishDriverInterface(&coreUI), S_OK);
    // One reference is the test's and the other is kept by the plug-in.
    EXPECT_EQ(coreUI.refs, 2);
    // Each kind is accepted once per object. A second core interface or helper is refused and does
    // not replace the first.
    EXPECT_EQ(ui->PublishDriverInterface(&coreUI), E_FAIL);
    EXPECT_EQ(ui->PublishDriverInterface(PSHelper()), E_FAIL);
    // With the PostScript core no PrintTicket provider is handed out.
    IClassFactory* factory = Factory();
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &out), E_NOINTERFACE);
    factory->Release();
    // Released here rather than in TearDown, because the count of coreUI has to be read while
    // coreUI still exists. Clearing the list prevents a second release.
    ui->Release();
    objects_.clear();
    EXPECT_EQ(coreUI.refs, 1);  // released with the object
}

TEST_F(PluginTest, DevModeSizeDefaultAndUnknownModes) {
    Install(false);
    IPrintOemUI2* ui = NewUI();
    ASSERT_NE(ui, nullptr);
    // SIZE: the size of the private part as the handler computes it.
    OEMDMPARAM request = Request(nullptr, 0);
    // SIZE needs no output buffer; the answer comes back in cbBufSize.
    ASSERT_EQ(ui->DevMode(OEMDM_SIZE, &request), S_OK);
    Kwpf::CDevmodeHandler probe(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD size = probe.GetPrivateDevmodeSize();
    EXPECT_EQ(request.cbBufSize, size);
    // DEFAULT with a stored default: copied as it is.
    PartFields fields;
    fields.size = size;
    // The unit is taken from the current user, so the stored part already agrees with this user's
    // setting and can be expected back byte for byte.
    fields.usMeasure = Kwpf::CDevmodeHandler::IsUserUSMeasurement() ? 1 : 0;
    const std::vector<BYTE> stored = MakePart(fields);
    ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"", u"Default OEM DevMode", stored));
    // ui has already served a call before the default was stored, so DEFAULT is asked of an object
    // made afterwards.
    IPrintOemUI2* fresh = NewUI();
    std::vector<BYTE> out(size, 0);
    request = Request(out.data(), size);
    EXPECT_EQ(fresh->DevMode(OEMDM_DEFAULT, &request), S_OK);
    EXPECT_EQ(out, stored);
    // Unknown modes are accepted and change nothing; a missing parameter is refused.
    request = Request(out.data(), 1234);
    EXPECT_EQ(ui->DevMode(7, &request), S_OK);
    EXPECT_EQ(request.cbBufSize, 1234u);
    EXPECT_EQ(ui->DevMode(OEMDM_SIZE, nullptr), E_INVALIDARG);
}

TEST_F(PluginTest, DevModeConvertAndMergeWithoutPublicDevmodes) {
    Install(false);
    IPrintOemUI2* ui = NewUI();
    OEMDMPARAM request = Request(nullptr, 0);
    ASSERT_EQ(ui->DevMode(OEMDM_SIZE, &request), S_OK);
    // The size is asked first, because the input and output parts below are both built to that
    // length.
    const DWORD size = request.cbBufSize;
    PartFields fields;
    fields.size = size;
    std::vector<BYTE> in = MakePart(fields);
    for (DWORD mode : {OEMDM_CONVERT, OEMDM_MERGE}) {
        SCOPED_TRACE(mode);
        // Zeroed for each mode, so the header read below must have been written by this call and
        // not by the previous one.
        std::vector<BYTE> out(size, 0);
        request = Request(out.data(), size);
        request.pOEMDMIn = in.data();
        EXPECT_EQ(ui->DevMode(mode, &request), S_OK);
        // The part begins with three DWORDs: its size at offset 0, the signature at 4 and the
        // version at 8.
        EXPECT_EQ(KwDevmodeTest::GetDword(out.data(), 0), size);
        EXPECT_EQ(KwDevmodeTest::GetDword(out.data(), 4), Kwpf::kPrivateDevmodeSignature);
        EXPECT_EQ(KwDevmodeTest::GetDword(out.data(), 8), Kwpf::PrivateDevmodeVersion);
    }
}

TEST_F(PluginTest, DevModeDefaultWithoutADescriptionFailsInsteadOfThrowing) {
    // A printer whose driver has no description files: the loader's error stays inside.
    KwPlat::PrinterDefinition printer;
    printer.name = u"KW Bare Printer";
    printer.driverName = u"KW Bare Driver";
    ASSERT_TRUE(KwPlat::AddPrinter(printer));
    std::u16string name = printer.name;
    HANDLE bare = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &bare, nullptr));
    IPrintOemUI2* ui = NewUI();
    std::vector<BYTE> out(512, 0);
    OEMDMPARAM request = Request(out.data(), 512);
    // Replaces the fixture's handle, whose driver does have a description.
    request.hPrinter = bare;
    // A C++ exception must not cross the COM interface, so the caller sees a plain failure code.
    EXPECT_EQ(ui->DevMode(OEMDM_DEFAULT, &request), E_FAIL);
    ClosePrinter(bare);
}

TEST_F(PluginTest, PrinterEventInitializeStoresTheUserEntryPath) {
    Install(false);
    IPrintOemUI2* ui = NewUI();
    std::u16string name = KwDevmodeTest::kPrinterName;
    EXPECT_EQ(ui->PrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
    std::u16string path;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"UserEntrySubPath", path));
    std::u16string id;
    // Read after the event, so this returns the identifier the event used for the path.
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &id));
    // The path is the user registry root and the printer's identifier joined by one backslash.
    EXPECT_EQ(path, Kwpf::GetUserRegistryRoot(printer_) + u"\\" + id);
    std::u16string strings;
    EXPECT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"ResourseStringdll", strings));
    EXPECT_FALSE(strings.empty());
    // The stored name is a single entry, not a comma-separated list.
    EXPECT_EQ(strings.find(u','), std::u16string::npos);
}

TEST_F(PluginTest, PrinterEventAnswers) {
    Install(false);
    IPrintOemUI2* ui = NewUI();
    std::u16string name = KwDevmodeTest::kPrinterName;
    std::u16string missing = u"No Such Printer";
    struct Case {
        std::u16string* printer;
        INT event;
        HRESULT expected;
    };
    // The connection and cache events that are not handled give E_NOTIMPL, as does the unknown
    // event 0. The last two rows use a printer that cannot be opened and still expect S_OK.
    const Case cases[] = {
        {&name, PRINTER_EVENT_ADD_CONNECTION, E_NOTIMPL}, {&name, PRINTER_EVENT_CACHE_REFRESH, E_NOTIMPL},
        {&name, 0, E_NOTIMPL},                            {&name, PRINTER_EVENT_DELETE, S_OK},
        {&name, PRINTER_EVENT_DELETE_CONNECTION, S_OK},   {&missing, PRINTER_EVENT_INITIALIZE, S_OK},
        {&missing, PRINTER_EVENT_DELETE, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(ui->PrinterEvent(c.printer->data(), c.event, 0, 0), c.expected);
    }
    std::u16string path;
    // INITIALIZE was sent just for the missing printer, so the existing one must not have received
    // a path from any of these events.
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"", u"UserEntrySubPath", path));
}

TEST_F(PluginTest, MethodsThatLeaveTheWorkToTheCore) {
    Install(false);
    IPrintOemUI2* ui = NewUI();
    // A marker: the plug-in has to leave the result alone when it passes the question on to the
    // core, for a known capability as well as for the unknown number 99.
    DWORD result = 99;
    std::u16string device = KwDevmodeTest::kPrinterName;
    EXPECT_EQ(ui->DeviceCapabilities(nullptr, printer_, device.data(), DC_COPIES, nullptr, nullptr, nullptr, 0,
                                     &result),
              E_NOTIMPL);
    EXPECT_EQ(ui->DeviceCapabilities(nullptr, printer_, device.data(), 99, nullptr, nullptr, nullptr, 0, &result),
              E_NOTIMPL);
    EXPECT_EQ(result, 99u);
    ATTRIBUTE_INFO_2 attributes{};
    attributes.dwDrvNumberOfCopies = 5;
    EXPECT_EQ(ui->QueryJobAttributes(printer_, nullptr, 2, reinterpret_cast<LPBYTE>(&attributes)), E_NOTIMPL);
    EXPECT_EQ(attributes.dwDrvNumberOfCopies, 5u);
    DRIVER_UPGRADE_INFO_1 upgrade{device.data(), nullptr};
    EXPECT_EQ(ui->UpgradePrinter(1, reinterpret_cast<PBYTE>(&upgrade)), E_NOTIMPL);
    // Unlike its neighbours this answers S_OK.
    EXPECT_EQ(ui->HideStandardUI(1), S_OK);
    EXPECT_EQ(ui->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->DriverEvent(0, 0, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(ui->QueryColorProfile(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(ui->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(ui->UpdateExternalFonts(nullptr, nullptr, nullptr), E_NOTIMPL);
    INT eventResult = 5;
    // Document events are accepted without action. The result is set to 0 when the caller gives a
    // place for it, and a null pointer is allowed.
    EXPECT_EQ(ui->DocumentEvent(printer_, nullptr, 1, 0, nullptr, 0, nullptr, &eventResult), S_OK);
    EXPECT_EQ(eventResult, 0);
    EXPECT_EQ(ui->DocumentEvent(printer_, nullptr, 1, 0, nullptr, 0, nullptr, nullptr), S_OK);
}

TEST_F(PluginTest, CommonUIPropAddsNoItems) {
    IPrintOemUI2* ui = NewUI();
    OEMCUIPPARAM param{};
    // A marker count. The refused mode 3 keeps it at 4, while the two property sheet modes set it
    // to 0, which tells the core to reserve no items.
    param.cOEMOptItems = 4;
    SetLastError(0);
    EXPECT_EQ(ui->CommonUIProp(3, &param), E_FAIL);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(param.cOEMOptItems, 4u);
    for (DWORD mode : {OEMCUIP_DOCPROP, OEMCUIP_PRNPROP}) {
        param.cOEMOptItems = 4;
        EXPECT_EQ(ui->CommonUIProp(mode, &param), S_OK);
        EXPECT_EQ(param.cOEMOptItems, 0u);
    }
}

}  // namespace

namespace {

// The library loaded through the platform's module table, as the spooler loads it.
class DelayedUnloadTest : public KwTest::MachineTest {
protected:
    // The version is a setting of the whole process, so later tests would otherwise run as an
    // older system.
    void TearDown() override { KwPlat::SetWindowsVersion(10, 0, 19045); }

    HMODULE LoadCopy() {
        // The built library is copied to the host file behind the Windows path, so LoadLibraryW
        // finds it there and counts references in the module table, which dlopen would bypass.
        KwTest::WriteHostFile(KwPlat::MapPath(kPath), KwTest::ReadHostFile(KWUIPLUG_PATH));
        return LoadLibraryW(kPath.c_str());
    }
    // GetModuleHandleW adds no reference, so looking does not keep the module loaded.
    bool Loaded() const { return GetModuleHandleW(kPath.c_str()) != nullptr; }
    PFN_DLLCANUNLOADNOW CanUnload(HMODULE module) {
        FARPROC proc = GetProcAddress(module, "DllCanUnloadNow");
        PFN_DLLCANUNLOADNOW function = nullptr;
        // Copies the pointer's bytes, which avoids a cast between two unrelated function types.
        std::memcpy(&function, &proc, sizeof function);
        return function;
    }

    const std::u16string kPath = u"C:\\Windows\\System32\\spool\\drivers\\kwuiplug.dll";
};

TEST_F(DelayedUnloadTest, OlderSystemsKeepTheLibraryForTwoSeconds) {
    KwPlat::SetWindowsVersion(6, 0, 6002);
    HMODULE module = LoadCopy();
    ASSERT_NE(module, nullptr);
    PFN_DLLCANUNLOADNOW canUnload = CanUnload(module);
    ASSERT_NE(canUnload, nullptr);
    // On this version the first positive answer also makes the library take a reference to itself,
    // which it gives back later.
    EXPECT_EQ(canUnload(), S_OK);
    // If this call took another reference, a single delayed release would not be enough and the
    // last check would fail.
    EXPECT_EQ(canUnload(), S_OK);  // pinned once only
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(Loaded());  // the library's own reference holds it
    // Longer than the two seconds the library holds itself, to leave room for a slow machine.
    Sleep(3000);
    EXPECT_FALSE(Loaded());
}

TEST_F(DelayedUnloadTest, Windows7AndLaterUnloadAtOnce) {
    // 6.1 is the lowest version without the delay, so together with 6.0 above this tests both
    // sides of the limit.
    KwPlat::SetWindowsVersion(6, 1, 7601);
    HMODULE module = LoadCopy();
    ASSERT_NE(module, nullptr);
    PFN_DLLCANUNLOADNOW canUnload = CanUnload(module);
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    ASSERT_TRUE(FreeLibrary(module));
    // No reference of its own was taken, so the test's FreeLibrary was the last one and no wait is
    // needed.
    EXPECT_FALSE(Loaded());
}

}  // namespace

namespace {

// The core kind is process-wide: the plug-in object built in this process shows it.
TEST_F(PluginTest, PublishedHelperDecidesTheProcessCoreKind) {
    ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW PS Printer"));
    ASSERT_TRUE(KwTest::InstallSamplePCLPrinter(u"KW PCL Printer"));
    IPrintCoreHelperUni* uni = nullptr;
    ASSERT_EQ(KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &uni), S_OK);
    struct Case {
        IUnknown* helper;
        LONG kind;
    };
    // PostScript, Unidrv and PostScript again: the third step shows that the kind follows the
    // latest published helper and is not fixed by the first.
    for (const Case& c : {Case{PSHelper(), 1}, Case{uni, 0}, Case{PSHelper(), 1}}) {
        IPrintOemUI2* ui = nullptr;
        // Uses the class factory linked into the test rather than the one from dlopen, so the
        // object and GetPpdModelValue work on the same process-wide value. The variable ui holds
        // the factory pointer for a moment, until CreateInstance overwrites it with the UI object.
        ASSERT_EQ(Kwpf::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&ui)), S_OK);
        auto* factory = reinterpret_cast<IClassFactory*>(ui);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
        factory->Release();
        EXPECT_EQ(ui->PublishDriverInterface(c.helper), S_OK);
        EXPECT_EQ(Kwpf::GetPpdModelValue(), c.kind);
        // This object is not in objects_, so it is released here, before the helper it was given.
        ui->Release();
    }
    uni->Release();
}

}  // namespace
