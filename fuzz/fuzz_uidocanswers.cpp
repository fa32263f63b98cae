// Feeds what the configuration side's document events read from others at print time: the
// answer buffer of the outside authentication prompt, and the answers of the rendering side to
// the events' escapes (DEVMODE queries, device state, device data with their sizes, page
// records).
//
// Input: byte 0 selects the path. Even: the rest fills the prompt's 1,024-byte answer buffer (as
// far as it goes; the prompt's result is bit 1 of byte 0). Odd: the rest is a queue of renderer
// answers, each two bytes (little-endian) of claimed size and that many bytes, used in turn by
// every escape of STARTDOCPRE, STARTDOCPOST, ENDPAGE and ENDDOCPRE on a Unidrv event object.
#include <kwplat/control.h>
#include <kwplat/printdc.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "docevents/authprompt.h"
#include "docevents/docevent.h"
#include "fuzzprinter.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Answers";
HANDLE g_printer = nullptr;

struct Input {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};
Input g_input;

class FuzzPrompt final : public Kwpf::IKwAuthPrompt {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == Kwpf::IID_KwAuthPrompt1) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP SetLanguage(LONG) override { return S_OK; }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP_(LONG) DeclareField(LPCSTR, LPCSTR) override { return 0; }
    STDMETHODIMP_(LONG) Ask(HWND, LPCSTR, LPSTR answers, LONG size) override {
        const size_t count = std::min(g_input.size - g_input.at, static_cast<size_t>(size));
        std::memcpy(answers, g_input.data + g_input.at, count);
        return (g_input.data[0] & 2) ? 1 : 0;
    }

private:
    ULONG refs_ = 1;
};

// The next queued answer, copied into the output as far as it has room; the claimed size is
// what the renderer returns.
int Answer(int outSize, void* output) {
    if (g_input.at + 2 > g_input.size) return 0;
    const int claimed = g_input.data[g_input.at] | (g_input.data[g_input.at + 1] << 8);
    g_input.at += 2;
    const size_t have = std::min(static_cast<size_t>(claimed), g_input.size - g_input.at);
    if (output && outSize > 0) std::memcpy(output, g_input.data + g_input.at, std::min(have, static_cast<size_t>(outSize)));
    g_input.at += have;
    return claimed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uidocanswers");
    KwFuzz::InstallSamplePrinter(kPrinter, g_printer);
    KwPlat::RegisterComClass(Kwpf::CLSID_KwAuthPrompt1, [](IUnknown*, const GUID& iid, void** object) -> int32_t {
        auto* prompt = new FuzzPrompt();
        const HRESULT hr = prompt->QueryInterface(iid, object);
        prompt->Release();
        return hr;
    });
    KwPlat::SetEscapeHandler(kPrinter, [](HDC__*, const std::u16string&, int, int, const void*, int outSize,
                                          void* output) { return Answer(outSize, output); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !g_printer) return 0;
    g_input = Input{data, size, 1};
    if ((data[0] & 1) == 0) {
        if (FAILED(CoInitialize(nullptr))) return 0;
        Kwpf::JobInfoPromptArea area{};
        Kwpf::ExternalAuthPromptRequest request;
        request.answers = &area;
        bool cancelled = false;
        Kwpf::RunExternalAuthPrompt(request, nullptr, &cancelled);
        return 0;
    }
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter.c_str(), nullptr, nullptr);
    {
        Kwpf::CDocEventPCLZRN event(g_printer);
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = u"fuzz";
        DOCINFOW* pointer = &info;
        DWORD jobId = 1;
        event.Dispatch(DOCUMENTEVENT_STARTDOCPRE, dc, sizeof pointer, &pointer, 0, nullptr, nullptr);
        event.Dispatch(DOCUMENTEVENT_STARTDOCPOST, dc, sizeof jobId, &jobId, 0, nullptr, nullptr);
        event.Dispatch(DOCUMENTEVENT_ENDPAGE, dc, 0, nullptr, 0, nullptr, nullptr);
        event.Dispatch(DOCUMENTEVENT_ENDDOCPRE, dc, 0, nullptr, 0, nullptr, nullptr);
    }
    if (dc) DeleteDC(dc);
    return 0;
}
