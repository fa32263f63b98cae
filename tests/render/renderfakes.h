// Stand-ins for what surrounds the rendering plug-in's objects in the tests: a device model
// manager that answers from a table, a rendering object that records where each byte went, a
// PostScript core that feeds written bytes back through the plug-in's output path, and a
// rendering function that records the events it sees.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/devicemodelmgrps.h"
#include "common/memory.h"
#include "common/oempdev.h"
#include "jobheader/jobinfo.h"
#include "main/pluginrenderingsystem.h"
#include "main/renderingfunction.h"
#include "main/renderingmodule.h"

namespace KwRenderTest {

// Settings from a table; anything not in it cannot be read.
class TableManager : public Kwpf::CDeviceModelMgrPS {
public:
    TableManager() : Kwpf::CDeviceModelMgrPS(nullptr, nullptr, nullptr, nullptr) {}

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = values.find(feature);
        if (found == values.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOption(PCSTR feature, PCSTR* option) override {
        auto found = values.find(feature ? feature : "");
        if (found == values.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto found = values.find(feature);
        if (found == values.end()) {
            value = 0;
            return E_FAIL;
        }
        value = std::atoi(found->second.c_str());
        return S_OK;
    }
    // The tests change the table directly rather than through a setter: a different table
    // counts as a change, as a setter's call would.
    DWORD GetChangeCount() const override { return Digest(values); }

    std::map<std::string, std::string> values;

protected:
    template <typename Table>
    static DWORD Digest(const Table& table, DWORD seed = 0) {
        size_t digest = seed;
        for (const auto& entry : table) {
            digest = digest * 31 + std::hash<std::string>()(Text(entry));
        }
        return static_cast<DWORD>(digest ^ (digest >> 32) ^ table.size());
    }

private:
    static std::string Text(const std::string& text) { return text; }
    static std::string Text(const std::pair<const std::string, std::string>& entry) {
        return entry.first + '\0' + entry.second;
    }
};

// Records what goes into the PostScript stream (Write) and what goes straight to the spooler
// (WritePrinterRaw), each in the order written.
class RecordingSystem : public Kwpf::IKwpsRenderingSystem {
public:
    RecordingSystem() {
        devmode.dmSize = sizeof(DEVMODEW);
        devmode.dmOrientation = DMORIENT_PORTRAIT;
        devmode.dmPaperSize = 9;
        devobj.dwSize = sizeof(devobj);
        devobj.hPrinter = reinterpret_cast<HANDLE>(0x1234);
        devobj.pPublicDM = &devmode;
    }
    HRESULT GetDevObj(PDEVOBJ* out) override {
        *out = &devobj;
        return S_OK;
    }
    HRESULT GetDeviceModel(Kwpf::CDeviceModelMgrPS** out) override {
        *out = manager;
        return manager ? S_OK : E_FAIL;
    }
    HRESULT GetPrinterHandle(HANDLE* out) override {
        *out = devobj.hPrinter;
        return S_OK;
    }
    HRESULT GetPublicDevmode(DEVMODEW** out) override {
        *out = &devmode;
        return S_OK;
    }
    HRESULT GetDocumentSettings(Kwpf::CJobInfo** out) override {
        *out = &record;
        return S_OK;
    }
    HRESULT Write(const void* bytes, DWORD count) override {
        stream.append(static_cast<const char*>(bytes), count);
        return S_OK;
    }
    HRESULT WritePrinterRaw(const void* bytes, DWORD count) override {
        if (failRaw) return E_FAIL;
        raw.append(static_cast<const char*>(bytes), count);
        return S_OK;
    }
    HRESULT WriteSpoolBuf(const void* bytes, DWORD count) override { return Write(bytes, count); }

    DEVMODEW devmode{};
    DEVOBJ devobj{};
    Kwpf::CJobInfo record;
    TableManager* manager = nullptr;
    std::string stream;
    std::string raw;
    bool failRaw = false;
};

// Calls of every function of a chain land in one shared log as "<name>:<event>".
class RecordingFunction : public Kwpf::RenderingFunction {
public:
    RecordingFunction(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    HRESULT Initialize(Kwpf::IKwpsRenderingSystem*) override { return Answer("init"); }
    HRESULT Reinitialize(Kwpf::IKwpsRenderingSystem*) override { return Answer("reinit"); }
    HRESULT OnStartDoc(LPCWSTR, DWORD jobId) override { return Answer("start" + std::to_string(jobId)); }
    HRESULT OnEndDoc() override { return Answer("enddoc"); }
    HRESULT OnBeginStream() override { return Answer("beginstream"); }
    HRESULT OnBeginStreamLast() override { return Answer("beginstreamlast"); }
    HRESULT OnEndStream() override { return Answer("endstream"); }
    HRESULT OnEndStreamLast() override { return Answer("endstreamlast"); }
    HRESULT OnBeginJob() override { return Answer("beginjob"); }
    HRESULT OnEndJob() override { return Answer("endjob"); }
    HRESULT OnInject(DWORD point) override { return Answer("inject" + std::to_string(point)); }

    std::string failOn;  // the event at which this function answers E_FAIL

private:
    HRESULT Answer(const std::string& event) {
        log_.push_back(name_ + ":" + event);
        return event == failOn ? E_FAIL : S_OK;
    }
    std::string name_;
    std::vector<std::string>& log_;
};

// The PostScript core's interface: what the plug-in writes into the stream comes back through
// its WritePrinter, as the core does it.
class FeedbackCore : public IPrintCorePS2 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IPrintCorePS2) || IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size, DWORD* result) override {
        DWORD written = 0;
        const HRESULT hr = plugin ? plugin->WritePrinter(pdevobj, buffer, size, &written) : E_FAIL;
        if (result) *result = written;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                                  PDWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetOptionAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                                 PDWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumFeatures(PDEVOBJ, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumOptions(PDEVOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOptions(PDEVOBJ, DWORD, PCSTR, DWORD, PSTR, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetOptions(PDEVOBJ, DWORD, PCSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(PDEVOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE WhyConstrained(PDEVOBJ, DWORD, PCSTR, PCSTR, PSTR, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }

    IPrintOemPS2* plugin = nullptr;
    ULONG refs = 1;
};

// The private heap of a started library, for tests that do not load it.
class ScopedRenderingHeap {
public:
    ScopedRenderingHeap() {
        heap_ = Kwpf::CreatePrivateHeap(0x10000, 0);
        previous_ = Kwpf::GetRenderingHeap();
        Kwpf::SetRenderingHeap(heap_);
    }
    ~ScopedRenderingHeap() {
        Kwpf::SetRenderingHeap(previous_);
        Kwpf::DestroyPrivateHeap(heap_);
    }

private:
    HANDLE heap_;
    HANDLE previous_;
};

// Everything the spooler was asked to write, per printer handle.
inline std::map<HANDLE, std::string>& SpoolCapture() {
    static std::map<HANDLE, std::string> capture;
    return capture;
}
inline bool& SpoolFails() {
    static bool fails = false;
    return fails;
}
inline BOOL CaptureSpool(HANDLE printer, const void* bytes, DWORD count, DWORD* written) {
    if (SpoolFails()) {
        *written = 0;
        return FALSE;
    }
    SpoolCapture()[printer].append(static_cast<const char*>(bytes), count);
    *written = count;
    return TRUE;
}

}  // namespace KwRenderTest
