// The PrintTicket provider of kwuiplug: the second object the class factory hands out. The
// core converts every public print-schema feature itself; this provider declares the driver's
// private namespace, marks a DEVMODE made from a ticket with "IsSetByPrintTicket" = "True" and
// removes two features from the tickets and capabilities the Unidrv core makes.
#pragma once
#include <windows.h>
#include <win/oemui.h>

#ifndef E_VERSION_NOT_SUPPORTED
#define E_VERSION_NOT_SUPPORTED ((HRESULT)0x80040001L)
#endif
#ifndef S_NO_CONFLICT
#define S_NO_CONFLICT ((HRESULT)0x00040001L)
#endif

// Options a provider answers in BindPrinter.
typedef enum {
    OEMPT_DEFAULT = 0,
    OEMPT_NOSNAPSHOT = 1,
} OEMPTOPTS, *POEMPTOPTS;

// The core's PrintTicket provider interface (identifier IID_IPrintOemPrintTicketProvider).
struct IPrintOemPrintTicketProvider : public IUnknown {
    STDMETHOD(GetSupportedVersions)(HANDLE hPrinter, INT* ppVersions[], INT* cVersions) PURE;
    STDMETHOD(BindPrinter)(HANDLE hPrinter, INT version, POEMPTOPTS pOptions, INT* cNamespaces,
                           BSTR** ppNamespaces) PURE;
    STDMETHOD(PublishPrintTicketHelperInterface)(IUnknown* pHelper) PURE;
    STDMETHOD(QueryDeviceDefaultNamespace)(BSTR* pbstrNamespaceUri) PURE;
    STDMETHOD(ConvertPrintTicketToDevMode)(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode, DEVMODEW* pDevmode,
                                           ULONG cbDrvPrivateSize, PVOID pPrivateDevMode) PURE;
    STDMETHOD(ConvertDevModeToPrintTicket)(ULONG cbDevmode, DEVMODEW* pDevmode, ULONG cbDrvPrivateSize,
                                           PVOID pPrivateDevMode, IXMLDOMDocument2* pPrintTicket) PURE;
    STDMETHOD(CompletePrintCapabilities)(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2* pCapabilities) PURE;
    STDMETHOD(ExpandIntentOptions)(IXMLDOMDocument2* pPrintTicket) PURE;
    STDMETHOD(ValidatePrintTicket)(IXMLDOMDocument2* pBaseTicket) PURE;

protected:
    ~IPrintOemPrintTicketProvider() = default;
};

namespace Kwpf {

// The driver's private print-schema namespace.
inline constexpr WCHAR kPrivatePrintTicketNamespace[] = u"http://schemas.kwpf.example/printing/2005/08/printticket";

class IOemPrintTicketProvider : public IPrintOemPrintTicketProvider {
public:
    // One reference; counts as a live object of the library until its last release.
    IOemPrintTicketProvider();
    IOemPrintTicketProvider(const IOemPrintTicketProvider&) = delete;
    IOemPrintTicketProvider& operator=(const IOemPrintTicketProvider&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetSupportedVersions)(HANDLE hPrinter, INT* ppVersions[], INT* cVersions) override;
    STDMETHOD(BindPrinter)(HANDLE hPrinter, INT version, POEMPTOPTS pOptions, INT* cNamespaces,
                           BSTR** ppNamespaces) override;
    STDMETHOD(PublishPrintTicketHelperInterface)(IUnknown* pHelper) override;
    STDMETHOD(QueryDeviceDefaultNamespace)(BSTR* pbstrNamespaceUri) override;
    STDMETHOD(ConvertPrintTicketToDevMode)(IXMLDOMDocument2* pPrintTicket, ULONG cbDevmode, DEVMODEW* pDevmode,
                                           ULONG cbDrvPrivateSize, PVOID pPrivateDevMode) override;
    STDMETHOD(ConvertDevModeToPrintTicket)(ULONG cbDevmode, DEVMODEW* pDevmode, ULONG cbDrvPrivateSize,
                                           PVOID pPrivateDevMode, IXMLDOMDocument2* pPrintTicket) override;
    STDMETHOD(CompletePrintCapabilities)(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2* pCapabilities) override;
    STDMETHOD(ExpandIntentOptions)(IXMLDOMDocument2* pPrintTicket) override;
    STDMETHOD(ValidatePrintTicket)(IXMLDOMDocument2* pBaseTicket) override;

private:
    virtual ~IOemPrintTicketProvider();
    void RemovePrivateFeatures(IXMLDOMDocument2* document);

    LONG refCount_ = 1;
    HANDLE printer_ = nullptr;
    IPrintCoreHelper* helper_ = nullptr;
    BYTE isPostScript_ = 0;
};

}  // namespace Kwpf
