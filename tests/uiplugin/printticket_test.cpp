// The PrintTicket provider as the core gets it from the class factory: versions, namespace,
// helper binding, the DEVMODE mark and the two features it takes out of the core's documents.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "entry/classfactory.h"
#include "printticket/printschema.h"
#include "printticket/printticket.h"

namespace {

using namespace Kwpf;

// A core helper of one kind (Unidrv or PostScript) that records SetOptions and makes XML
// objects.
class FakeHelper : public IPrintCoreHelperUni {
public:
    explicit FakeHelper(bool postScript) : postScript_(postScript) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        // Exactly one of the two specific interfaces is answered, depending on the constructor
        // argument; the common ones are answered by both kinds. This is how a caller can tell a
        // Unidrv core from a PostScript one.
        const bool kind = postScript_ ? IsEqualIID(riid, IID_IPrintCoreHelperPS) : IsEqualIID(riid, IID_IPrintCoreHelperUni);
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintCoreHelper) || kind) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
    // Only counts and never deletes, since the helpers are members of the fixture.
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
    STDMETHOD(GetOption)(const DEVMODEW*, DWORD, PCSTR, PCSTR*) override { return E_NOTIMPL; }
    // The feature and option names are copied into strings, because the caller's pointers need not
    // outlive the call. Pairs pile up over several calls, while the last* fields keep just the
    // latest arguments.
    STDMETHOD(SetOptions)(DEVMODEW* devmode, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                          DWORD*, DWORD*) override {
        for (DWORD i = 0; i < count; ++i) set.push_back({pairs[i].pszFeature, pairs[i].pszOption});
        lastDevmode = devmode;
        lastSize = size;
        lastResolve = resolve;
        return setResult;
    }
    STDMETHOD(EnumConstrainedOptions)(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(WhyConstrained)(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**, DWORD*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumFeatures)(PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(EnumOptions)(PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetFontSubstitution)(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetFontSubstitution)(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    STDMETHOD(CreateInstanceOfMSXMLObject)(REFCLSID rclsid, IUnknown* outer, DWORD context, REFIID riid,
                                           LPVOID* ppv) override {
        return CoCreateInstance(rclsid, outer, context, riid, ppv);
    }
    STDMETHOD(CreateGDLSnapshot)(DEVMODEW*, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
    STDMETHOD(CreateDefaultGDLSnapshot)(DWORD, IStream**) override { return E_NOTIMPL; }

    long refs = 1;
    std::vector<std::pair<std::string, std::string>> set;
    DEVMODEW* lastDevmode = nullptr;
    DWORD lastSize = 0;
    BOOL lastResolve = FALSE;
    // Failure is the default, so a test that expects S_OK from the provider also shows that this
    // result is not passed on.
    HRESULT setResult = E_FAIL;

private:
    bool postScript_;
};

// An object that is no core helper at all.
class NotAHelper : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
};

const std::string kPrintticketPsf = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
const std::string kPrintticketPsk = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
// The namespace constant is an array of wide characters; the - 1 leaves out its terminating null,
// which would otherwise become part of the string and of the XML built from it.
const std::string kPrivate(std::begin(kPrivatePrintTicketNamespace), std::end(kPrivatePrintTicketNamespace) - 1);

std::u16string PrintticketU(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Returns a parsed document that the caller must release, or null when the object cannot be
// created or the text is not well-formed.
IXMLDOMDocument2* LoadDocument(const std::string& xml) {
    IXMLDOMDocument2* doc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc)))) {
        return nullptr;
    }
    BSTR text = SysAllocString(PrintticketU(xml).c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(text, &ok);
    SysFreeString(text);
    // loadXML reports a parse error through this flag, so the flag is tested and the document
    // released before giving up.
    if (ok != VARIANT_TRUE) {
        doc->Release();
        return nullptr;
    }
    return doc;
}

// Uses the BSTR's stored length and frees it; the narrowing is correct for ASCII text only.
std::string Xml(IXMLDOMDocument2* doc) {
    BSTR xml = nullptr;
    doc->get_xml(&xml);
    std::u16string text(xml, SysStringLen(xml));
    SysFreeString(xml);
    return std::string(text.begin(), text.end());
}

// A capabilities document with both removed features, another feature kept, and (optionally)
// the private namespace declared.
std::string Capabilities(bool declarePrivate) {
    return "<psf:PrintCapabilities xmlns:psf=\"" + kPrintticketPsf + "\" xmlns:psk=\"" + kPrintticketPsk + "\"" +
           (declarePrivate ? " xmlns:kw=\"" + kPrivate + "\"" : std::string()) +
           " version=\"1\">"
           "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"/>"
           "<psf:Feature name=\"kw:JobIsSetByPrintTicket\"/>"
           "<psf:Feature name=\"psk:PageMediaSize\"/>"
           "</psf:PrintCapabilities>";
}

class PrintTicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before anything is created, so the later checks are relative and do not depend on
        // what else in the process is alive.
        liveBefore_ = g_LiveObjectCount;
        IClassFactory* factory = nullptr;
        ASSERT_EQ(GetClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        // No PostScript core has been met in this process: the factory hands out the provider.
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider,
                                          reinterpret_cast<void**>(&provider_)),
                  S_OK);
        // The factory is released before the count is read, so the one extra live object is the
        // provider.
        factory->Release();
        ASSERT_NE(provider_, nullptr);
        EXPECT_EQ(g_LiveObjectCount, liveBefore_ + 1);
    }
    // The provider goes first, because it holds a reference to the helper it was bound to; only
    // then can the helper counts be back at 1. A result of 0 from Release shows that nothing else
    // still holds the provider.
    void TearDown() override {
        if (provider_) {
            EXPECT_EQ(provider_->Release(), 0u);
        }
        EXPECT_EQ(g_LiveObjectCount, liveBefore_);
        EXPECT_EQ(uni_.refs, 1);
        EXPECT_EQ(ps_.refs, 1);
    }

    LONG liveBefore_ = 0;
    IPrintOemPrintTicketProvider* provider_ = nullptr;
    // One helper of each kind, with separate counts, so a test can tell which one the provider
    // kept.
    FakeHelper uni_{false};
    FakeHelper ps_{true};
};

TEST_F(PrintTicketTest, FactoryRefusesOtherInterfacesAndLeavesNothingAlive) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    constexpr IID kOther = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xAB}};
    // A non-null start value shows that the refused call clears the output pointer itself.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, kOther, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    factory->Release();
    EXPECT_EQ(g_LiveObjectCount, liveBefore_ + 1);  // only the fixture's provider

    IUnknown* unknown = nullptr;
    EXPECT_EQ(provider_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // Asking for IUnknown must give the same pointer as the provider, since COM identity rests on
    // that address.
    EXPECT_EQ(unknown, static_cast<IUnknown*>(provider_));
    unknown->Release();
    EXPECT_EQ(provider_->QueryInterface(kOther, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(PrintTicketTest, SupportedVersionsAndNamespaces) {
    INT* versions = nullptr;
    INT count = 0;
    // Without a place for the array the call is refused, even though a count pointer is given.
    EXPECT_EQ(provider_->GetSupportedVersions(nullptr, nullptr, &count), E_INVALIDARG);
    ASSERT_EQ(provider_->GetSupportedVersions(nullptr, &versions, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(versions[0], 1);
    // The array is allocated for the caller, who frees it with CoTaskMemFree.
    CoTaskMemFree(versions);

    // A made-up, non-null handle is enough here: binding succeeds with it, and only a null one is
    // refused.
    HANDLE printer = reinterpret_cast<HANDLE>(0x1234);
    // The options, list and count all start with values the call must not leave behind, so the
    // checks below prove that BindPrinter writes each of them.
    OEMPTOPTS options = OEMPT_NOSNAPSHOT;
    BSTR* names = reinterpret_cast<BSTR*>(1);
    INT nameCount = 5;
    // Version 2: not supported, and no namespace list is left behind.
    EXPECT_EQ(provider_->BindPrinter(printer, 2, &options, &nameCount, &names), static_cast<HRESULT>(0x80040001));
    EXPECT_EQ(nameCount, 0);
    EXPECT_EQ(names, nullptr);
    // A null printer is refused even with the supported version 1.
    EXPECT_EQ(provider_->BindPrinter(nullptr, 1, &options, &nameCount, &names), E_INVALIDARG);
    ASSERT_EQ(provider_->BindPrinter(printer, 1, &options, &nameCount, &names), S_OK);
    EXPECT_EQ(options, OEMPT_DEFAULT);
    ASSERT_EQ(nameCount, 1);
    const std::u16string name(names[0], SysStringLen(names[0]));
    EXPECT_EQ(name, kPrivatePrintTicketNamespace);
    EXPECT_TRUE(name.ends_with(u"/printing/2005/08/printticket"));
    // Ownership has two levels: each string is freed as a BSTR, then the array that held them as
    // task memory.
    SysFreeString(names[0]);
    CoTaskMemFree(names);

    BSTR uri = nullptr;
    EXPECT_EQ(provider_->QueryDeviceDefaultNamespace(nullptr), E_INVALIDARG);
    // The default namespace must be the very name that BindPrinter listed.
    ASSERT_EQ(provider_->QueryDeviceDefaultNamespace(&uri), S_OK);
    EXPECT_EQ(std::u16string(uri, SysStringLen(uri)), name);
    SysFreeString(uri);
}

TEST_F(PrintTicketTest, HelperBindingKeepsTheFirst) {
    NotAHelper none;
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(nullptr), E_INVALIDARG);
    // An object that refuses the helper interfaces gives E_FAIL and does not occupy the binding,
    // as the next call can still bind the Unidrv helper.
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(&none), E_FAIL);
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(&uni_), S_OK);
    EXPECT_EQ(uni_.refs, 2);
    // A second helper is accepted with S_OK but not kept. Its count stays 1, while the first one's
    // went from 1 to 2.
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(&ps_), S_OK);
    EXPECT_EQ(ps_.refs, 1);
    // Still the Unidrv behaviour: the features are removed.
    IXMLDOMDocument2* caps = LoadDocument(Capabilities(true));
    ASSERT_NE(caps, nullptr);
    // The result code cannot show which helper is in use, but the document can: a PostScript
    // binding would have left the feature in place.
    EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, caps), S_OK);
    EXPECT_EQ(Xml(caps).find("JobNUpAllDocumentsContiguously"), std::string::npos);
    caps->Release();
    // The helper is released with the provider.
    EXPECT_EQ(provider_->Release(), 0u);
    // Cleared so that TearDown does not release the provider a second time.
    provider_ = nullptr;
    EXPECT_EQ(uni_.refs, 1);
}

TEST_F(PrintTicketTest, TicketToDevmodeMarksTheDevmode) {
    IXMLDOMDocument2* ticket = LoadDocument(Capabilities(true));
    ASSERT_NE(ticket, nullptr);
    // One block holds the public DEVMODEW followed by 64 bytes for the driver's private part, and
    // the size passed on covers both.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + 64);
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    const ULONG size = static_cast<ULONG>(buffer.size());
    BYTE* privatePart = buffer.data() + sizeof(DEVMODEW);
    // Without a helper nothing happens.
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(ticket, size, devmode, 64, privatePart), S_OK);
    ASSERT_EQ(provider_->PublishPrintTicketHelperInterface(&uni_), S_OK);
    // The helper is bound by now, so these refusals come from the argument checks: first a null
    // ticket, then a size of 0.
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(nullptr, size, devmode, 64, privatePart), E_INVALIDARG);
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(ticket, 0, devmode, 64, privatePart), E_INVALIDARG);
    // Covers all three calls so far: neither the one without a helper nor the two refused ones
    // reached SetOptions.
    EXPECT_TRUE(uni_.set.empty());
    // The core's refusal does not change the answer.
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(ticket, size, devmode, 64, privatePart), S_OK);
    // A single feature and option pair is sent, for the caller's own DEVMODE and its full size,
    // with conflict resolving switched on.
    ASSERT_EQ(uni_.set.size(), 1u);
    EXPECT_EQ(uni_.set[0], (std::pair<std::string, std::string>{"IsSetByPrintTicket", "True"}));
    EXPECT_EQ(uni_.lastDevmode, devmode);
    EXPECT_EQ(uni_.lastSize, size);
    EXPECT_TRUE(uni_.lastResolve);
    ticket->Release();
}

TEST_F(PrintTicketTest, DocumentsLoseTheTwoFeatures) {
    struct Case {
        const char* what;
        bool declarePrivate;
        bool postScript;
        bool nupKept;
        // The two kept flags differ only in the second case: psk is still declared there, so the
        // N-up feature can be named and goes, while the kw one stays.
        bool privateKept;
    } cases[] = {
        {"Unidrv, private namespace declared", true, false, false, false},
        // No prefix names the private namespace: its feature cannot be named and stays.
        {"Unidrv, private namespace undeclared", false, false, false, true},
        {"PostScript", true, true, true, true},
    };
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + 64);
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    for (const Case& c : cases) {
        // Each case makes its own provider, because a provider keeps the first helper it is given
        // and the fixture's could serve only one kind.
        IOemPrintTicketProvider* provider = nullptr;
        IClassFactory* factory = nullptr;
        ASSERT_EQ(GetClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider,
                                          reinterpret_cast<void**>(&provider)),
                  S_OK);
        factory->Release();
        ASSERT_EQ(provider->PublishPrintTicketHelperInterface(c.postScript ? &ps_ : &uni_), S_OK);
        // Pass 0 goes through the capabilities call and pass 1 through the DEVMODE conversion;
        // both must treat the document alike. Each pass loads a new document, since the call edits
        // the one it gets.
        for (int kind = 0; kind < 2; ++kind) {
            IXMLDOMDocument2* doc = LoadDocument(Capabilities(c.declarePrivate));
            ASSERT_NE(doc, nullptr);
            const std::string before = Xml(doc);
            if (kind == 0) {
                EXPECT_EQ(provider->CompletePrintCapabilities(nullptr, doc), S_OK) << c.what;
            } else {
                EXPECT_EQ(provider->ConvertDevModeToPrintTicket(static_cast<ULONG>(buffer.size()), devmode, 64,
                                                                buffer.data() + sizeof(DEVMODEW), doc),
                          S_OK)
                    << c.what;
            }
            const std::string after = Xml(doc);
            EXPECT_EQ(after.find("JobNUpAllDocumentsContiguously") != std::string::npos, c.nupKept) << c.what << kind;
            EXPECT_EQ(after.find("JobIsSetByPrintTicket") != std::string::npos, c.privateKept) << c.what << kind;
            // The third feature must survive in every case, so the removal is limited to the two
            // names.
            EXPECT_NE(after.find("psk:PageMediaSize"), std::string::npos) << c.what << kind;
            // For PostScript the whole text must be equal, which is stricter than the feature
            // checks above.
            if (c.postScript) {
                EXPECT_EQ(after, before);
            }
            doc->Release();
        }
        // Drops the provider's reference to the shared helper, so that the next case and TearDown
        // find its count at 1.
        provider->Release();
    }
}

TEST_F(PrintTicketTest, ArgumentChecksValidationAndIntent) {
    IXMLDOMDocument2* ticket = LoadDocument(Capabilities(false));
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(provider_->ValidatePrintTicket(nullptr), E_INVALIDARG);
    // 0x40001 has the failure bit clear, so SUCCEEDED accepts it although it is not S_OK. The test
    // fixes the exact value.
    EXPECT_EQ(provider_->ValidatePrintTicket(ticket), static_cast<HRESULT>(0x40001));
    EXPECT_EQ(provider_->ExpandIntentOptions(ticket), S_OK);
    // The second argument is the document to be changed and must not be null. The first may be, as
    // the last call below shows.
    EXPECT_EQ(provider_->CompletePrintCapabilities(ticket, nullptr), E_INVALIDARG);
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + 64);
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(static_cast<ULONG>(buffer.size()), devmode, 64,
                                                     buffer.data() + sizeof(DEVMODEW), nullptr),
              E_INVALIDARG);
    // A DEVMODE size of 0 is refused just as in the other direction, even when the pointer is
    // valid.
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(0, devmode, 64, buffer.data() + sizeof(DEVMODEW), ticket),
              E_INVALIDARG);
    // Without a helper the document is left as it is.
    const std::string before = Xml(ticket);
    // No helper was bound in this test, so the call still answers S_OK but edits nothing.
    EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, ticket), S_OK);
    EXPECT_EQ(Xml(ticket), before);
    ticket->Release();
}

}  // namespace
