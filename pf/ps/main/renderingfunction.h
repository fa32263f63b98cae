// The chain of rendering functions of one OEM PDEV. The start and end of a document, the flush
// of the held-back output and the core's injection points become numbered events; the container
// hands each event to every function in order and stops at the first that fails.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "common/settingreads.h"
#include "main/renderingunknown.h"

namespace Kwpf {

class CDeviceModelMgrPS;
class CJobInfo;
class IKwpsRenderingSystem;

// {FF01F86A-4A88-443E-80B2-75A3D22F8369}
inline constexpr IID IID_IKwpsRenderingFunction = {
    0xFF01F86A, 0x4A88, 0x443E, {0x80, 0xB2, 0x75, 0xA3, 0xD2, 0x2F, 0x83, 0x69}};

// Events of the chain.
enum RenderingEvent : DWORD {
    RF_STARTDOC = 1,
    RF_ENDDOC = 2,
    RF_BEGINSTREAM = 3,
    RF_ENDSTREAM = 4,
    RF_BEGINJOB = 5,
    RF_ENDJOB = 6,
    RF_INJECT = 7,
    RF_RESERVED = 8,
};

struct StartDocArgument {
    LPCWSTR documentName;
    DWORD jobId;
};

// The lines that frame every block the injection functions add inside the document.
inline constexpr char kInsertBegin[] = "%-OEMPluginInsertBegin\r\n";
inline constexpr char kInsertEnd[] = "%-OEMPluginInsertEnd\r\n";

class RenderingFunction {
public:
    RenderingFunction() = default;
    RenderingFunction(const RenderingFunction&) = delete;
    RenderingFunction& operator=(const RenderingFunction&) = delete;
    virtual ~RenderingFunction() = default;

    virtual HRESULT Initialize(IKwpsRenderingSystem* system);
    virtual HRESULT Reinitialize(IKwpsRenderingSystem* system);
    virtual HRESULT OnStartDoc(LPCWSTR documentName, DWORD jobId) { return S_OK; }
    virtual HRESULT OnEndDoc() { return S_OK; }
    virtual HRESULT OnBeginStream() { return S_OK; }
    virtual HRESULT OnEndStreamLast() { return S_OK; }
    virtual HRESULT OnBeginStreamLast() { return S_OK; }
    virtual HRESULT OnEndStream() { return S_OK; }
    virtual HRESULT OnBeginJob() { return S_OK; }
    virtual HRESULT OnEndJob() { return S_OK; }
    virtual HRESULT OnInject(DWORD point) { return S_OK; }
    virtual HRESULT Reserved() { return E_NOTIMPL; }

    // The text (without terminator) into the PostScript stream; true when it was taken.
    bool WriteText(const std::string& text);
    // The feature's current option; false when the keyword is too long, the manager fails or
    // the value does not fit the destination with its terminator.
    bool GetFeatureSetting(const char* feature, char* destination, size_t destinationSize);

    bool IsInitialized() const { return initialized_; }
    const CSettingReads& SettingReads() const { return reads_; }

protected:
    bool initialized_ = false;
    IKwpsRenderingSystem* system_ = nullptr;
    HANDLE printer_ = nullptr;
    DEVMODEW* publicDevmode_ = nullptr;
    CJobInfo* record_ = nullptr;
    PDEVOBJ devobj_ = nullptr;
    CDeviceModelMgrPS* manager_ = nullptr;
    // The settings read at the injection points, kept while they cannot have changed.
    CSettingReads reads_;
    char optionText_[64] = {};
};

// The job header (XML ticket and PJL) ahead of the document and the PJL trailer after it.
class JclHandler : public RenderingFunction {
public:
    HRESULT Initialize(IKwpsRenderingSystem* system) override;
    HRESULT OnEndStreamLast() override;
    HRESULT OnBeginJob() override;

    bool IsHeaderWritten() const { return headerWritten_; }

private:
    bool noHeader_ = false;
    bool ctrlDAfter_ = false;
    bool metafileSpooling_ = false;
    bool headerWritten_ = false;
};

// A fax cover-sheet job that the configuration side sent, written once ahead of the document.
class CDFaxCoverSheet : public RenderingFunction {
public:
    HRESULT OnBeginJob() override;
};

class CFunctionContainer : public RenderingUnknown {
public:
    // The six functions in their fixed order (one that cannot be made is left out).
    CFunctionContainer();
    ~CFunctionContainer() override;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    virtual HRESULT Initialize(IKwpsRenderingSystem* system);
    virtual HRESULT SendEvent(DWORD event, const void* argument);
    virtual HRESULT AddFunction(RenderingFunction* function);

    const std::vector<RenderingFunction*>& Functions() const { return functions_; }
    bool IsInitialized() const { return initialized_; }

    // A container that starts empty (the tests build their own chains).
    struct Empty {};
    explicit CFunctionContainer(Empty) {}

private:
    bool initialized_ = false;
    std::vector<RenderingFunction*> functions_;
    IKwpsRenderingSystem* system_ = nullptr;
};

// Turns one injection call of the core into the container's events.
HRESULT DispatchInjection(CFunctionContainer* container, DWORD point, bool psFeaturesDisabled);

}  // namespace Kwpf
