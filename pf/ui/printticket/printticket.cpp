/*
 * Implements a COM object that answers the print core's PrintTicket calls. BindPrinter stores the
 * printer handle and hands back the private namespace, and PublishPrintTicketHelperInterface
 * stores the one helper interface that the later steps depend on. Which helper is found also sets
 * isPostScript_, and that flag decides whether tickets and capabilities are edited or returned as
 * they came. Until a helper is published, the conversions still succeed but change nothing. The
 * edits themselves go through a short-lived CPrintSchemaDocument built over the caller's DOM
 * document.
 */
#include "printticket/printticket.h"

#include <new>

#include "printticket/printschema.h"
#include "uihost/plugmodule.h"

namespace Kwpf {

IOemPrintTicketProvider::IOemPrintTicketProvider() { InterlockedIncrement(&g_LiveObjectCount); }

IOemPrintTicketProvider::~IOemPrintTicketProvider() {
    // This is the reference QueryInterface gave when the helper was published, so it is released
    // once, here.
    if (helper_) helper_->Release();
    InterlockedDecrement(&g_LiveObjectCount);
}

HRESULT IOemPrintTicketProvider::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintOemPrintTicketProvider)) {
        *ppvObject = static_cast<IPrintOemPrintTicketProvider*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemPrintTicketProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }

ULONG IOemPrintTicketProvider::Release() {
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    // The count comes from the local copy because the object may already be deleted at this point.
    return static_cast<ULONG>(count);
}

HRESULT IOemPrintTicketProvider::GetSupportedVersions(HANDLE, INT* ppVersions[], INT* cVersions) {
    if (!ppVersions || !cVersions) return E_INVALIDARG;
    // The array becomes the caller's, so it comes from the COM task allocator, which lets the
    // caller free it with CoTaskMemFree.
    INT* versions = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
    if (!versions) return E_OUTOFMEMORY;
    versions[0] = 1;
    *ppVersions = versions;
    *cVersions = 1;
    return S_OK;
}

HRESULT IOemPrintTicketProvider::BindPrinter(HANDLE hPrinter, INT version, POEMPTOPTS pOptions, INT* cNamespaces,
                                             BSTR** ppNamespaces) {
    if (!hPrinter || !pOptions || !cNamespaces || !ppNamespaces) return E_INVALIDARG;
    *ppNamespaces = nullptr;
    *cNamespaces = 0;
    // Only 1, the version GetSupportedVersions reports, is accepted. The outputs already hold null
    // and 0 here, so a refusal leaves the caller nothing to free.
    if (version != 1) return E_VERSION_NOT_SUPPORTED;
    printer_ = hPrinter;
    *pOptions = OEMPT_DEFAULT;
    BSTR* names = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
    if (!names) return E_OUTOFMEMORY;
    names[0] = SysAllocString(kPrivatePrintTicketNamespace);
    if (!names[0]) {
        // The array has not been handed out yet, so it must be freed here; the caller still sees a
        // count of 0.
        CoTaskMemFree(names);
        return E_OUTOFMEMORY;
    }
    *ppNamespaces = names;
    *cNamespaces = 1;
    return S_OK;
}

HRESULT IOemPrintTicketProvider::PublishPrintTicketHelperInterface(IUnknown* pHelper) {
    if (!pHelper) return E_INVALIDARG;
    if (helper_) return S_OK;  // the first helper stays bound
    IPrintCoreHelperUni* uni = nullptr;
    // The Unidrv interface is tried first, then the PostScript one. The reference obtained moves
    // into helper_ without another AddRef. If neither is offered, helper_ stays null and a later
    // call may try again.
    if (SUCCEEDED(pHelper->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&uni))) && uni) {
        helper_ = uni;
        isPostScript_ = 0;
        return S_OK;
    }
    IPrintCoreHelperPS* ps = nullptr;
    if (SUCCEEDED(pHelper->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&ps))) && ps) {
        helper_ = ps;
        isPostScript_ = 1;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT IOemPrintTicketProvider::QueryDeviceDefaultNamespace(BSTR* pbstrNamespaceUri) {
    if (!pbstrNamespaceUri) return E_INVALIDARG;
    *pbstrNamespaceUri = SysAllocString(kPrivatePrintTicketNamespace);
    return *pbstrNamespaceUri ? S_OK : E_OUTOFMEMORY;
}

HRESULT IOemPrintTicketProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode,
                                                             DEVMODEW* pDevmode, ULONG cbDrvPrivateSize,
                                                             PVOID pPrivateDevMode) {
    if (!pPrintTicket || !pDevmode || !pPrivateDevMode || cbDevmode == 0 || cbDrvPrivateSize == 0) {
        return E_INVALIDARG;
    }
    if (!helper_) return S_OK;
    // Marks the DEVMODE so that the settings synchronisation knows the public fields came from a
    // ticket. Whether the core takes the value does not change the conversion's answer.
    const PRINT_FEATURE_OPTION pair = {"IsSetByPrintTicket", "True"};
    DWORD written = 0;
    DWORD result = 0;
    helper_->SetOptions(pDevmode, cbDevmode, TRUE, &pair, 1, &written, &result);
    return S_OK;
}

HRESULT IOemPrintTicketProvider::ConvertDevModeToPrintTicket(ULONG cbDevmode, DEVMODEW* pDevmode,
                                                             ULONG cbDrvPrivateSize, PVOID pPrivateDevMode,
                                                             IXMLDOMDocument2* pPrintTicket) {
    if (!pPrintTicket || !pDevmode || !pPrivateDevMode || cbDevmode == 0 || cbDrvPrivateSize == 0) {
        return E_INVALIDARG;
    }
    // With a PostScript helper the ticket keeps both features.
    if (isPostScript_) return S_OK;
    RemovePrivateFeatures(pPrintTicket);
    return S_OK;
}

// The ticket argument is ignored; only the capabilities document is edited.
HRESULT IOemPrintTicketProvider::CompletePrintCapabilities(IXMLDOMDocument2*, IXMLDOMDocument2* pCapabilities) {
    if (!pCapabilities) return E_INVALIDARG;
    if (isPostScript_) return S_OK;
    RemovePrivateFeatures(pCapabilities);
    return S_OK;
}

HRESULT IOemPrintTicketProvider::ExpandIntentOptions(IXMLDOMDocument2*) { return S_OK; }

HRESULT IOemPrintTicketProvider::ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) {
    if (!pBaseTicket) return E_INVALIDARG;
    return S_NO_CONFLICT;
}

void IOemPrintTicketProvider::RemovePrivateFeatures(IXMLDOMDocument2* document) {
    // Nothing to do without a helper: the namespace manager comes from it.
    if (!helper_) return;
    CPrintSchemaDocument* schema = new (std::nothrow) CPrintSchemaDocument(document, helper_);
    // Running out of memory leaves the document unedited, and the callers still report success.
    if (!schema) return;
    // A constructor cannot return a failure, so the wrapper has to be asked before its elements
    // are used.
    if (schema->IsValid()) {
        // The results are ignored because a document without the feature, or without its namespace
        // declared, is already in the wanted state.
        schema->RemoveFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously");
        schema->RemoveFeature(kPrivatePrintTicketNamespace, u"JobIsSetByPrintTicket");
    }
    delete schema;
}

}  // namespace Kwpf
