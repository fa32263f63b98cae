/*
 * Gives the rendering functions their common base, writes the job header, trailer and fax page
 * code, and passes events to the functions. DispatchInjection turns an injection point into
 * events, and SendEvent hands each event to the functions in their stored order. The container
 * accepts events only after a successful Initialize; later calls refresh the functions' pointers.
 * State kept from one event, such as whether the header was written, decides what a function does
 * in a later one.
 */
#include "main/renderingfunction.h"

#include <cstring>
#include <new>

#include "common/devicemodelmgrps.h"
#include "common/jobticket.h"
#include "common/kwpstrace.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "main/dxdinvocation.h"
#include "main/pluginrenderingsystem.h"
#include "main/psinjection.h"

namespace Kwpf {

// ---- RenderingFunction ----------------------------------------------------------------------

HRESULT RenderingFunction::Initialize(IKwpsRenderingSystem* system) {
    if (!system) return E_INVALIDARG;
    if (initialized_) {
        KWPS_TRACE(Kwps::kTraceWarn, Kwps::kSrcRenderingFunction, "Function is already initialized.\n");
    }
    const HRESULT hr = Reinitialize(system);
    if (SUCCEEDED(hr)) initialized_ = true;
    return hr;
}

HRESULT RenderingFunction::Reinitialize(IKwpsRenderingSystem* system) {
    system_ = system;
    printer_ = nullptr;
    publicDevmode_ = nullptr;
    record_ = nullptr;
    if (system) {
        system->GetPrinterHandle(&printer_);
        system->GetPublicDevmode(&publicDevmode_);
        system->GetDocumentSettings(&record_);
    }
    // The printer, devmode and record are required. If one is missing, system_ is cleared and
    // WriteText returns false until a later call succeeds. The device object and the manager may
    // stay null, which is why GetFeatureSetting tests manager_.
    if (!system || !printer_ || !publicDevmode_ || !record_) {
        KWPS_TRACE(Kwps::kTraceWarn, Kwps::kSrcRenderingFunction, "Function initialization failed.\n");
        system_ = nullptr;
        printer_ = nullptr;
        return E_FAIL;
    }
    devobj_ = nullptr;
    manager_ = nullptr;
    system->GetDevObj(&devobj_);
    system->GetDeviceModel(&manager_);
    reads_.Bind(manager_, publicDevmode_);
    return S_OK;
}

bool RenderingFunction::WriteText(const std::string& text) {
    if (!system_) return false;
    return SUCCEEDED(system_->Write(text.data(), static_cast<DWORD>(text.size())));
}

bool RenderingFunction::GetFeatureSetting(const char* feature, char* destination, size_t destinationSize) {
    if (!feature || !destination || destinationSize == 0) return false;
    const size_t length = std::strlen(feature);
    // The longest name accepted has 61 characters: 61 + 2 = 63 passes, 62 + 2 = 64 does not. This
    // leaves room for the zeros that end the name and the list.
    if (length + 2 > 63) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcRenderingFunction, "pszFeature length too long.");
        return false;
    }
    if (!manager_) return false;
    char list[64] = {};
    std::memcpy(list, feature, length);  // one name, then the empty name that ends the list
    PCSTR option = nullptr;
    if (FAILED(manager_->GetOption(list, &option)) || !option) return false;
    const size_t optionLength = std::strlen(option);
    // The closing zero must fit too, so a 64-byte destination takes at most 63 characters. A
    // longer option is refused, not cut, and the destination stays as it was.
    if (optionLength + 1 > destinationSize) return false;
    std::memcpy(destination, option, optionLength + 1);
    return true;
}

// ---- JclHandler -----------------------------------------------------------------------------

HRESULT JclHandler::Initialize(IKwpsRenderingSystem* system) {
    const HRESULT hr = RenderingFunction::Initialize(system);
    if (FAILED(hr)) return hr;
    char outputFormat[64] = {};
    char ctrlD[64] = {};
    char metafile[64] = {};
    // This setting and the next are required: without them the container's Initialize fails as
    // well. The metafile setting may be missing and then counts as off.
    if (!GetFeatureSetting("%OutputFormat", outputFormat, sizeof(outputFormat))) return E_FAIL;
    if (!GetFeatureSetting("%CtrlDAfter", ctrlD, sizeof(ctrlD))) return E_FAIL;
    const bool metafileRead = GetFeatureSetting("%MetafileSpooling", metafile, sizeof(metafile));
    noHeader_ = std::strcmp(outputFormat, "EPS") == 0 || std::strcmp(outputFormat, "Archive") == 0;
    ctrlDAfter_ = std::strncmp(ctrlD, "False", 64) != 0;
    metafileSpooling_ = metafileRead && std::strcmp(metafile, "True") == 0;
    // Reset here and not in Reinitialize, so a refresh does not make a later job start repeat the
    // header.
    headerWritten_ = false;
    return S_OK;
}

HRESULT JclHandler::OnBeginJob() {
    if (noHeader_ || headerWritten_) return S_OK;
    const HRESULT hr = Reinitialize(system_);
    if (FAILED(hr)) return hr;
    std::string header;
    std::string ticket;
    if (MakeJobTicket(manager_, record_, ticket)) header += ticket;
    CPJLMaker maker(manager_, record_);
    maker.SetMode(3);
    maker.ReadPDLKind();
    std::string pjl;
    maker.MakeHeader(pjl);
    header += pjl;
    // The raw write puts the ticket and then the PJL ahead of output still held back. Only a
    // successful write sets headerWritten_; a failed one still returns S_OK, so the functions
    // after this one get the event.
    if (!header.empty() && SUCCEEDED(system_->WritePrinterRaw(header.data(), static_cast<DWORD>(header.size())))) {
        headerWritten_ = true;
    }
    return S_OK;
}

HRESULT JclHandler::OnEndStreamLast() {
    // The trailer needs a header written earlier and %CtrlDAfter set to False. It goes into the
    // PostScript stream, after every function has had its OnEndStream.
    if (noHeader_ || ctrlDAfter_ || !headerWritten_) return S_OK;
    CPJLMaker maker(manager_, record_);
    maker.SetMode(3);
    maker.ReadPDLKind();
    std::string trailer;
    maker.MakeTrailer(trailer);
    if (!trailer.empty()) WriteText(trailer);
    return S_OK;
}

// ---- CDFaxCoverSheet ------------------------------------------------------------------------

HRESULT CDFaxCoverSheet::OnBeginJob() {
    const HRESULT hr = Reinitialize(system_);
    if (FAILED(hr)) return hr;
    DWORD size = 0;
    const BYTE* block = record_->GetExtraBuffer(0, size);
    // The block: used length, capacity, then the page code and a zero byte.
    if (block && size > 8) {
        const char* text = reinterpret_cast<const char*>(block + 8);
        const size_t length = strnlen(text, size - 8);
        if (length) system_->WritePrinterRaw(text, static_cast<DWORD>(length));
        record_->ClearExtraBuffer(0);
    }
    return S_OK;
}

// ---- CFunctionContainer ---------------------------------------------------------------------

CFunctionContainer::CFunctionContainer() {
    // This is the order in which events are delivered. It puts the PJL header before the fax page
    // code at the job start, and the procedure server's end-of-setup block before the fit-to-page
    // one. A function that cannot be allocated is left out.
    RenderingFunction* const made[] = {
        new (std::nothrow) CFinalPageReplacer(), new (std::nothrow) JclHandler(),
        new (std::nothrow) DXDInvocation(),      new (std::nothrow) RFPSProcServer(),
        new (std::nothrow) CFitToPage_EndSetup(), new (std::nothrow) CDFaxCoverSheet(),
    };
    for (RenderingFunction* function : made) {
        if (function) functions_.push_back(function);
    }
}

CFunctionContainer::~CFunctionContainer() {
    for (RenderingFunction* function : functions_) delete function;
}

HRESULT CFunctionContainer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IKwpsRenderingFunction) || IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return RenderingUnknown::QueryInterface(riid, ppv);
}

HRESULT CFunctionContainer::Initialize(IKwpsRenderingSystem* system) {
    if (!system) return E_INVALIDARG;
    system_ = system;
    for (RenderingFunction* function : functions_) {
        // Once the container is initialized the functions get Reinitialize, because RFPSProcServer
        // and CFitToPage_EndSetup refuse a second Initialize.
        const HRESULT hr = initialized_ ? function->Reinitialize(system) : function->Initialize(system);
        if (hr != S_OK) return E_FAIL;
    }
    initialized_ = true;
    return S_OK;
}

HRESULT CFunctionContainer::AddFunction(RenderingFunction* function) {
    if (!function) return E_INVALIDARG;
    // The container now owns the function and deletes it in its destructor. Add it before the
    // first Initialize, since later ones call only Reinitialize.
    functions_.push_back(function);
    return S_OK;
}

HRESULT CFunctionContainer::SendEvent(DWORD event, const void* argument) {
    if (!initialized_) return E_FAIL;
    // The first answer other than S_OK stops the event, and the functions after it do not receive
    // it. Even S_FALSE becomes E_FAIL, so testing with FAILED is enough in DispatchInjection.
    auto each = [this](auto&& call) -> HRESULT {
        for (RenderingFunction* function : functions_) {
            if (call(function) != S_OK) return E_FAIL;
        }
        return S_OK;
    };
    switch (event) {
        case RF_STARTDOC: {
            const auto* start = static_cast<const StartDocArgument*>(argument);
            const LPCWSTR name = start ? start->documentName : nullptr;
            const DWORD jobId = start ? start->jobId : 0;
            return each([&](RenderingFunction* f) { return f->OnStartDoc(name, jobId); });
        }
        case RF_ENDDOC:
            return each([](RenderingFunction* f) { return f->OnEndDoc(); });
        case RF_BEGINSTREAM: {
            // Two passes: every function finishes OnBeginStream before the first
            // OnBeginStreamLast.
            const HRESULT hr = each([](RenderingFunction* f) { return f->OnBeginStream(); });
            if (hr != S_OK) return hr;
            return each([](RenderingFunction* f) { return f->OnBeginStreamLast(); });
        }
        case RF_ENDSTREAM: {
            const HRESULT hr = each([](RenderingFunction* f) { return f->OnEndStream(); });
            if (hr != S_OK) return hr;
            return each([](RenderingFunction* f) { return f->OnEndStreamLast(); });
        }
        case RF_BEGINJOB:
            return each([](RenderingFunction* f) { return f->OnBeginJob(); });
        case RF_ENDJOB:
            return each([](RenderingFunction* f) { return f->OnEndJob(); });
        case RF_INJECT: {
            // The pointer carries the point's number itself and must not be dereferenced.
            const DWORD point = static_cast<DWORD>(reinterpret_cast<uintptr_t>(argument));
            return each([point](RenderingFunction* f) { return f->OnInject(point); });
        }
        case RF_RESERVED:
            return E_NOTIMPL;
        default:
            return S_OK;
    }
}

// At the stream's start the flag decides whether the stream and job events are sent ahead of the
// injection. At its end the order is reversed, with the injection first, then the job's end and
// the stream's end, whatever the flag. A failed event ends the sequence.
HRESULT DispatchInjection(CFunctionContainer* container, DWORD point, bool psFeaturesDisabled) {
    if (!container) return E_FAIL;
    const void* pointArgument = reinterpret_cast<const void*>(static_cast<uintptr_t>(point));
    HRESULT hr = S_OK;
    if (point == PSINJECT_BEGINSTREAM) {
        if (psFeaturesDisabled) {
            hr = container->SendEvent(RF_BEGINSTREAM, nullptr);
            if (FAILED(hr)) return hr;
            hr = container->SendEvent(RF_BEGINJOB, nullptr);
            if (FAILED(hr)) return hr;
        }
        return container->SendEvent(RF_INJECT, pointArgument);
    }
    if (point == PSINJECT_ENDSTREAM) {
        hr = container->SendEvent(RF_INJECT, pointArgument);
        if (FAILED(hr)) return hr;
        hr = container->SendEvent(RF_ENDJOB, nullptr);
        if (FAILED(hr)) return hr;
        return container->SendEvent(RF_ENDSTREAM, nullptr);
    }
    return container->SendEvent(RF_INJECT, pointArgument);
}

}  // namespace Kwpf
