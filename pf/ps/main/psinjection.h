// The rendering functions that write PostScript into the document at the core's injection
// points: the parking of an application's /finalpage procedure around sheet changes, the
// procedure server of the per-feature snippets and the fit-to-page code at the end of the setup.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/invocation.h"
#include "main/renderingfunction.h"

namespace Kwpf {

class CFinalPageReplacer : public RenderingFunction {
public:
    HRESULT OnInject(DWORD point) override;
    bool IsNewSheet();
    void WriteRestore();

private:
    DEVMODEW previous_{};
    std::string previousSlot_;
    int pagesSeen_ = 0;
    int pagesOnSheet_ = 0;
    int pagesPerSheet_ = 0;
    bool newSheet_ = false;
};

class RFPSProcServer : public RenderingFunction {
public:
    HRESULT Initialize(IKwpsRenderingSystem* system) override;
    HRESULT OnInject(DWORD point) override;

    // Writes the text, opening the point's block first when it is the first text of the point.
    void EmitBlock(const std::string& text);
    // The sheet step of a page start; true when the page begins a new sheet.
    bool TrackSheet();

    const std::vector<std::unique_ptr<CInvocation>>& Invocations() const { return invocations_; }
    std::vector<std::string>& ProcsetNames() { return procsetNames_; }

protected:
    void PrepareInvocation(CInvocation& invocation, DWORD point);
    void RunPoint(DWORD point);

    std::vector<std::unique_ptr<CInvocation>> invocations_;
    std::vector<std::string> procsetNames_;
    DEVMODEW previous_{};
    DEVMODEW current_{};
    std::string previousSlot_;
    std::string currentSlot_;
    bool newSheet_ = false;
    bool twoOrSixUpPortrait_ = false;
    int pageNumber_ = 0;
    int sheetNumber_ = 0;
    int pageOnSheet_ = 0;
    int pagesPerSheet_ = 0;
    bool blockOpen_ = false;
};

class CFitToPage_EndSetup : public RFPSProcServer {
public:
    ~CFitToPage_EndSetup() override;
    HRESULT Initialize(IKwpsRenderingSystem* system) override;
    HRESULT OnInject(DWORD point) override;

private:
    std::unique_ptr<CInvocation> fitToPage_;
};

// The prefix by which the procedure server recognises the fit-to-page end-of-setup text.
inline constexpr char kFitToPageEndSetupPrefix[] = "OEMPluginDict/setPrimaryMatrix get\r\n";

}  // namespace Kwpf
