// The plug-in's object per device context of the PostScript core (the OEM PDEV): the document
// state, what the configuration side announced or sent by escape, the core's own functions
// behind the four hooked ones, the rendering functions and the page texts received for the
// watermark.
#pragma once
#include <windows.h>
#include <win/printoemps.h>

#include <memory>
#include <string>
#include <vector>

#include "base/kwfile.h"
#include "common/documentinfo.h"

namespace Kwpf {

class CDeviceModelMgrPS;
class CFunctionContainer;
class PluginRenderingSystem;

// Job-data states.
constexpr int kJobDataNone = 0;
constexpr int kJobDataAnnounced = 1;     // ESC_START_DOC seen before the document started
constexpr int kJobDataByEscape = 2;      // the document started after the announcement
constexpr int kJobDataByFile = 3;        // the document started without one

// Which of the three page texts a PostScript injection point selects.
enum PageTextSlot { kPageTextShowPage = 0, kPageTextEndPageSetup = 1, kPageTextEndSetup = 2 };
PageTextSlot PageTextSlotOf(WORD injectionPoint);

class COemPDEVBase {
public:
    COemPDEVBase() = default;
    COemPDEVBase(const COemPDEVBase&) = delete;
    COemPDEVBase& operator=(const COemPDEVBase&) = delete;
    virtual ~COemPDEVBase();

    virtual const std::vector<BYTE>& GetPrivateDevmode();
    virtual DocumentInfoPS* GetDocument();
    // Takes the document state and the settings of the PDEV that the core replaces.
    virtual bool TakeOverDocument(COemPDEVBase* old);
    // Keeps a copy of a private part (the size is its own header's, bounded by the DEVOBJ's).
    virtual void SetPrivateDevmode(const void* privatePart);
    virtual CDeviceModelMgrPS* GetDeviceModel() = 0;
    virtual bool IsPostScript() = 0;
    virtual bool IsSamePrivateDevmode(const void* privatePart);

    DocumentInfoPS* document = nullptr;
    std::unique_ptr<CKwFile> jobDataFile;
    int jobDataState = kJobDataNone;
    int suppress = 0;
    HANDLE printer = nullptr;
    std::vector<BYTE> privateDevmode;
    PFN_DrvStartPage coreStartPage = nullptr;
    PFN_DrvEscape coreEscape = nullptr;
    PFN_DrvStartDoc coreStartDoc = nullptr;
    PFN_DrvEndDoc coreEndDoc = nullptr;
    CFunctionContainer* functions = nullptr;
    PluginRenderingSystem* owner = nullptr;
    // The core's DrvStartDoc succeeded and its DrvEndDoc is still due.
    bool coreDocumentOpen = false;
};

class COemPDEVPS : public COemPDEVBase {
public:
    COemPDEVPS() = default;
    ~COemPDEVPS() override;

    CDeviceModelMgrPS* GetDeviceModel() override;
    bool IsPostScript() override { return true; }
    // ResetPDEV: this PDEV continues the old one's documents and rendering functions (defined
    // with the rendering system that owns those functions, main/pluginrenderingsystem.cpp).
    bool TakeOver(COemPDEVPS* old, PluginRenderingSystem* renderingSystem);

    std::string pageTexts[3];
    RECTL adjustment{};
};

// A driver function pointer of the hook table as its real prototype, and back.
template <class To, class From>
To DriverFunctionCast(From function) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}

// The OEM PDEV of a DEVOBJ, or null.
inline COemPDEVPS* OemPdevOf(PDEVOBJ devobj) {
    return devobj ? static_cast<COemPDEVPS*>(devobj->pdevOEM) : nullptr;
}

// A new OEM PDEV for the DEVOBJ with the core's functions of its hook table; null without a
// table or when it cannot be made.
COemPDEVPS* CreateOemPDEV(PDEVOBJ devobj, const DRVENABLEDATA* coreFunctions);

}  // namespace Kwpf
