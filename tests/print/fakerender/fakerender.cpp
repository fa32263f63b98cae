// The recording rendering plug-in (fakerender.h).
#include "fakerender.h"

#include <cstring>

namespace {

// One control record for the whole library, made on first use. The plug-in writes its calls there
// and reads its switches from it, and FakeRenderGetControl hands the same object to the test.
FakeRenderControl& Control() {
    static FakeRenderControl control;
    return control;
}

void Record(const std::string& call) { Control().calls.push_back(call); }

// The core's own functions, from its hook table at EnablePDEV.
PFN_DrvStartDoc coreStartDoc = nullptr;
// Filled by EnablePDEV and called by the hooks below, so a hook may run only after EnablePDEV has
// found its function.
PFN_DrvStartPage coreStartPage = nullptr;
PFN_DrvEndDoc coreEndDoc = nullptr;
PFN_DrvEscape coreEscape = nullptr;
// Each interface holds a reference taken in PublishDriverInterface and given back in
// DisableDriver. Null means not yet received.
IPrintCorePS2* core = nullptr;
IPrintCoreHelperPS* helper = nullptr;
// Live FakeRender instances, raised in the constructor and lowered at the last Release.
// DllCanUnloadNow answers from it.
LONG objects = 0;

// Goes through a plain function pointer type, so that a hook can be stored as the general PFN and
// a PFN turned back into its real signature. A function must be called only through its real type.
template <class To, class From>
To FunctionCast(From fn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(fn));
}

// The call is recorded before the switch is read, so a test sees the hook even when it is told to
// fail and the core's StartDoc is never reached.
BOOL HookStartDoc(SURFOBJ* pso, LPWSTR name, DWORD jobId) {
    Record("hook StartDoc " + std::to_string(jobId));
    if (Control().failStartDoc) return FALSE;
    return coreStartDoc(pso, name, jobId);
}
BOOL HookStartPage(SURFOBJ* pso) {
    Record("hook StartPage");
    return coreStartPage(pso);
}
// With endDocSkipsCore set, the document ends with FALSE and the core's EndDoc is not run.
BOOL HookEndDoc(SURFOBJ* pso, FLONG flags) {
    Record("hook EndDoc");
    if (Control().endDocSkipsCore) return FALSE;
    return coreEndDoc(pso, flags);
}
// Answers the one private escape itself with 42 and passes every other one on unchanged. Unlike
// the other hooks it records nothing.
ULONG HookEscape(SURFOBJ* pso, ULONG escape, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
    if (escape == kFakeEscape) return 42;
    return coreEscape(pso, escape, cbIn, in, cbOut, out);
}

// EnableDriver reports the length of this table as a literal 4, so an entry added here needs that
// number changed too.
DRVFN hooks[] = {
    {INDEX_DrvStartDoc, FunctionCast<PFN>(&HookStartDoc)},
    {INDEX_DrvStartPage, FunctionCast<PFN>(&HookStartPage)},
    {INDEX_DrvEndDoc, FunctionCast<PFN>(&HookEndDoc)},
    {INDEX_DrvEscape, FunctionCast<PFN>(&HookEscape)},
};

// Searches by index number, since the position in the core's table is not fixed. A null table or
// an absent index gives null.
PFN CoreFunction(const DRVENABLEDATA* ded, ULONG index) {
    for (ULONG i = 0; ded && i < ded->c; ++i) {
        if (ded->pdrvfn[i].iFunc == index) return ded->pdrvfn[i].pfn;
    }
    return nullptr;
}

// The plug-in object the driver talks to. Most calls only leave a line in the control record; the
// switches there decide whether it hooks the document, injects text or takes over the output. It
// starts with one reference, held by its creator, and deletes itself at the last Release.
class FakeRender final : public IPrintOemPS2 {
public:
    FakeRender() { InterlockedIncrement(&objects); }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintOemPS) || IsEqualIID(riid, IID_IPrintOemPS2)) {
            *ppv = static_cast<IPrintOemPS2*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            InterlockedDecrement(&objects);
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    STDMETHODIMP GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
        Record("GetInfo " + std::to_string(mode));
        *needed = 4;
        // The needed size is already stored at this point, so a first call without a buffer fails
        // but still tells the caller to bring 4 bytes.
        if (!buffer || size < 4) return E_FAIL;
        const DWORD values[] = {0, kFakeSignature, PRINTER_OEMINTF_VERSION, 0x00010000, 0, OEMPUBLISH_IPRINTCOREHELPER};
        // The mode is the index into the table: 1 gives the signature, 2 the interface version, 3
        // the value 0x00010000 and 5 the wish for the core helper. The zeros at 0 and 4 only keep
        // the positions right.
        if (mode == 0 || mode > 5 || mode == 4) return E_NOTIMPL;
        std::memcpy(buffer, &values[mode], 4);
        return S_OK;
    }
    // The private part is an OEM_DMEXTRAHEADER followed by 4 more bytes. The caller asks for the
    // size first, then for defaults or a merge into a buffer of that size.
    STDMETHODIMP DevMode(DWORD mode, POEMDMPARAM param) override {
        Record("DevMode " + std::to_string(mode));
        if (mode == OEMDM_SIZE) {
            param->cbBufSize = sizeof(OEM_DMEXTRAHEADER) + 4;
            return S_OK;
        }
        auto* out = static_cast<OEM_DMEXTRAHEADER*>(param->pOEMDMOut);
        if (mode == OEMDM_DEFAULT) {
            *out = {sizeof(OEM_DMEXTRAHEADER) + 4, kFakeSignature, 1};
            return S_OK;
        }
        if (mode == OEMDM_MERGE) {
            const auto* in = static_cast<const OEM_DMEXTRAHEADER*>(param->pOEMDMIn);
            // Noted before the signature is checked, so a test can see which private part arrived
            // even when the merge is refused.
            Control().mergedSignature = in->dwSignature;
            // The offset is the distance from the public DEVMODE to the private part, and the size
            // is the public and driver parts together: a dmSize of 220 with a dmDriverExtra of 100
            // gives 320.
            if (const DEVMODEW* given = param->pPublicDMIn) {
                Control().mergedPartOffset =
                    reinterpret_cast<uintptr_t>(param->pOEMDMIn) - reinterpret_cast<uintptr_t>(given);
                Control().mergedInputSize = DWORD{given->dmSize} + given->dmDriverExtra;
            }
            if (in->dwSignature != kFakeSignature) return E_FAIL;
            std::memcpy(out, in, param->cbBufSize);
            return S_OK;
        }
        return E_NOTIMPL;
    }
    STDMETHODIMP EnableDriver(DWORD, DWORD, PDRVENABLEDATA ded) override {
        Record("EnableDriver");
        ded->iDriverVersion = PRINTER_OEMINTF_VERSION;
        // With hookDocument off the count is 0, so the table pointer is still given but no entry
        // is to be used.
        ded->c = Control().hookDocument ? 4 : 0;
        ded->pdrvfn = hooks;
        return S_OK;
    }
    // Clears the pointers after releasing them, so that a later PublishDriverInterface can take
    // the interfaces afresh.
    STDMETHODIMP DisableDriver() override {
        Record("DisableDriver");
        if (core) core->Release();
        if (helper) helper->Release();
        core = nullptr;
        helper = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                            DRVENABLEDATA* ded, PDEVOEM* pdev) override {
        Record(std::string("EnablePDEV ") + (pdevobj->pOEMDM ? "with private part" : "without private part"));
        // The core's table arrives only here, so its functions are looked up now for the hooks to
        // call on.
        coreStartDoc = FunctionCast<PFN_DrvStartDoc>(CoreFunction(ded, INDEX_DrvStartDoc));
        coreStartPage = FunctionCast<PFN_DrvStartPage>(CoreFunction(ded, INDEX_DrvStartPage));
        coreEndDoc = FunctionCast<PFN_DrvEndDoc>(CoreFunction(ded, INDEX_DrvEndDoc));
        coreEscape = FunctionCast<PFN_DrvEscape>(CoreFunction(ded, INDEX_DrvEscape));
        *pdev = &pdev_;
        return S_OK;
    }
    STDMETHODIMP DisablePDEV(PDEVOBJ) override {
        Record("DisablePDEV");
        return S_OK;
    }
    STDMETHODIMP ResetPDEV(PDEVOBJ, PDEVOBJ) override { return S_OK; }
    // Each call takes at most one interface, the helper being tried first. An interface already
    // held is not asked for again, so once both are held further offers get E_FAIL. The reference
    // that QueryInterface adds is kept.
    STDMETHODIMP PublishDriverInterface(IUnknown* unknown) override {
        void* object = nullptr;
        if (!helper && SUCCEEDED(unknown->QueryInterface(IID_IPrintCoreHelperPS, &object))) {
            helper = static_cast<IPrintCoreHelperPS*>(object);
            Record("PublishDriverInterface helper");
            return S_OK;
        }
        if (!core && SUCCEEDED(unknown->QueryInterface(IID_IPrintCorePS2, &object))) {
            core = static_cast<IPrintCorePS2*>(object);
            Record("PublishDriverInterface core");
            return S_OK;
        }
        return E_FAIL;
    }
    STDMETHODIMP Command(PDEVOBJ pdevobj, DWORD point, PVOID, DWORD, DWORD*) override {
        Record("Command " + std::to_string(point));
        // Writes a marker at the chosen injection points, such as "%FakeInject 3" for point 3, and
        // returns the result of the write. Without the core interface there is nothing to write
        // through, and the call just succeeds.
        if (Control().injectAt.count(point) && core) {
            std::string text = "%FakeInject " + std::to_string(point) + "\r\n";
            DWORD written = 0;
            return core->DrvWriteSpoolBuf(pdevobj, text.data(), static_cast<DWORD>(text.size()), &written);
        }
        return S_OK;
    }
    STDMETHODIMP WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) override {
        // A call without data is a question whether the plug-in wants the output: S_OK accepts it,
        // E_NOTIMPL declines.
        if (!buffer || size == 0) return Control().takeOutput ? S_OK : E_NOTIMPL;
        // Keeps a copy for the test, then sends the same bytes on to the real printer handle.
        Control().written.append(static_cast<const char*>(buffer), size);
        return ::WritePrinter(pdevobj->hPrinter, buffer, size, written) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }
    STDMETHODIMP GetPDEVAdjustment(PDEVOBJ, DWORD type, PVOID, DWORD, BOOL* done) override {
        Record("GetPDEVAdjustment " + std::to_string(type));
        *done = FALSE;
        return S_OK;
    }

private:
    // Private so that only Release can end the object's life.
    ~FakeRender() = default;
    LONG refs_ = 1;
    // Only its address matters: EnablePDEV returns it as the plug-in's non-null device handle.
    int pdev_ = 0;
};

class FakeFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // The new object starts with one reference and QueryInterface adds the caller's. Releasing the
    // first leaves the caller as sole owner, or deletes the object if the interface was refused.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new FakeRender();
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    ~FakeFactory() = default;
    LONG refs_ = 1;
};

}  // namespace

// Follows the same pattern as CreateInstance: on an unsupported interface the final Release frees
// the factory.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!IsEqualCLSID(clsid, CLSID_OEMRENDER)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new FakeFactory();
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return objects == 0 ? S_OK : S_FALSE; }

// Exported so that a test which loads this library can set the switches and read the records of
// this very copy.
extern "C" __attribute__((visibility("default"))) FakeRenderControl* FakeRenderGetControl() { return &Control(); }
