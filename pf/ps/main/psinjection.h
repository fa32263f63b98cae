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

    // Adds the text to the point's block, opening the block first when it is the first text of
    // the point; the block is written in one piece when the point ends.
    void EmitBlock(const std::string& text);
    // The sheet step of a page start; true when the page begins a new sheet.
    bool TrackSheet();

    const std::vector<std::unique_ptr<CInvocation>>& Invocations() const { return invocations_; }
    std::vector<std::string>& ProcsetNames() { return procsetNames_; }

protected:
    // What the invocations are told of the page at an injection point; the same for all of them.
    struct PointContext {
        CDeviceModelMgrPS* manager = nullptr;
        bool landscape = false;
        short paperLength = 0;
        short paperWidth = 0;
        COemPDEVPS* pdev = nullptr;
        bool imageableArea = false;  // the PDEV's adjustment is the imageable area (end of setup)
    };
    PointContext MakePointContext(DWORD point);
    static void PrepareInvocation(CInvocation& invocation, const PointContext& context);
    void PrepareInvocation(CInvocation& invocation, DWORD point);
    void RunPoint(DWORD point);
    // Writes the point's block (with its end) when one was opened.
    void CloseBlock();
    // The sheet step that compares the page's paper and slot with those of the page before.
    void TrackSheetComparing();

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
    // The point's block and one invocation's text, kept between points so that a page's texts
    // need no new memory.
    std::string block_;
    std::string text_;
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
