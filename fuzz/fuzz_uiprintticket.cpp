// Feeds print tickets and print capabilities from the outside (an application's ticket, the
// core's capabilities) to the configuration plug-in's print-schema code: the document is parsed
// by the XML DOM, handed to the PrintTicket provider's conversions, and walked through the
// schema wrappers (features, options, scored properties, values, qualified names).
//
// Input: byte 0 selects the variants (bit 0: a Unidrv provider, which edits the documents;
// bit 1: a feature is removed through the schema wrappers); the rest is the XML
// document, UTF-8.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <kwplat/corehelper.h>

#include <filesystem>

#include "entry/classfactory.h"
#include "fuzzprinter.h"
#include "printticket/printschema.h"
#include "printticket/printticket.h"

namespace {

using namespace Kwpf;

const char16_t kGpdPath[] = u"C:\\fuzz\\model.gpd";
IPrintCoreHelperUni* g_helper = nullptr;

std::u16string Utf16(const uint8_t* data, size_t size) {
    std::u16string text;
    if (size == 0) return text;
    const int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size),
                                      nullptr, 0);
    if (n <= 0) return text;
    text.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), text.data(), n);
    return text;
}

IXMLDOMDocument2* Load(const std::u16string& text) {
    IXMLDOMDocument2* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&document)))) {
        return nullptr;
    }
    BSTR xml = SysAllocString(text.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(xml, &ok);
    SysFreeString(xml);
    if (ok != VARIANT_TRUE) {
        document->Release();
        return nullptr;
    }
    return document;
}

// Walks a feature: its options' names and parts, scored properties and values.
void WalkFeature(CPrintSchemaFeature* feature) {
    for (const char16_t* name : {u"ISOA4Envelope", u"Portrait"}) {
        if (CPrintSchemaOption* option = feature->FindOption(kPskNamespace, name)) delete option;
    }
    CPrintSchemaOption* option = feature->GetFirstOption();
    if (!option) return;
    WCHAR name[64];
    DWORD capacity = 64;
    option->GetName(name, &capacity);
    BSTR uri = nullptr, local = nullptr;
    if (option->GetNameParts(&uri, &local)) {
        SysFreeString(uri);
        SysFreeString(local);
    }
    if (CPrintSchemaProperty* property = option->FindScoredProperty(kPskNamespace, u"MediaSizeWidth")) {
        if (CPrintSchemaValue* value = property->GetValue()) {
            WCHAR text[32];
            DWORD room = 32;
            value->GetText(text, &room);
            delete value;
        }
        delete property;
    }
    delete option;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The Unidrv core's helper over the sample's GPD: it makes the XML objects.
    KwFuzz::UseFreshMachine("uiprintticket");
    KwFuzz::MakeFolderOf(kGpdPath);
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(KWPF_MODELS_DIR) / "KW-MF4500" / "kwmf4500.gpd",
                               KwPlat::MapPath(kGpdPath), ec);
    if (ec || FAILED(KwPlat::CreateUniCoreHelper(kGpdPath, nullptr, &g_helper))) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    IXMLDOMDocument2* document = Load(Utf16(data + 1, size - 1));
    if (!document) return 0;

    // What the provider does with the document as a ticket and as capabilities.
    IClassFactory* factory = nullptr;
    IPrintOemPrintTicketProvider* provider = nullptr;
    if (SUCCEEDED(Kwpf::GetClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, reinterpret_cast<void**>(&provider));
        factory->Release();
    }
    if (provider) {
        if (mode & 1) provider->PublishPrintTicketHelperInterface(g_helper);
        struct {
            DEVMODEW dm{};
            BYTE extra[64] = {};
        } devmode;
        devmode.dm.dmSize = sizeof(DEVMODEW);
        provider->ConvertPrintTicketToDevMode(document, sizeof(devmode), &devmode.dm, 64, devmode.extra);
        provider->ConvertDevModeToPrintTicket(sizeof(devmode), &devmode.dm, 64, devmode.extra, document);
        provider->CompletePrintCapabilities(document, document);
        provider->ValidatePrintTicket(document);
        provider->Release();
    }

    // The schema wrappers over what is left.
    CPrintSchemaDocument schema(document, g_helper);
    if (schema.IsValid()) {
        static const char16_t* const kNames[] = {u"PageMediaSize", u"JobCopiesAllDocuments", u"PageOrientation"};
        for (const char16_t* name : kNames) {
            if (CPrintSchemaFeature* feature = schema.FindFeature(kPskNamespace, name)) {
                WalkFeature(feature);
                delete feature;
            }
        }
        if (mode & 2) schema.RemoveFeature(kPskNamespace, u"PageMediaSize");
        BSTR xml = nullptr;
        document->get_xml(&xml);
        SysFreeString(xml);
    }
    document->Release();
    return 0;
}
