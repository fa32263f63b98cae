#include "common/oempdev.h"

#include <cstring>
#include <new>

#include "base/globals.h"
#include "common/devicemodelmgrps.h"
#include "common/kwpstrace.h"
#include "devmode/devmodehandler.h"
#include "model/settingrules.h"
#include "settings/privatedm.h"

namespace Kwpf {

namespace {

// A private part larger than this is not taken for one of ours.
constexpr DWORD kMaxPrivatePartCopy = 0x100000;

}  // namespace

PageTextSlot PageTextSlotOf(WORD injectionPoint) {
    if (injectionPoint == PSINJECT_ENDPAGESETUP) return kPageTextEndPageSetup;
    if (injectionPoint == PSINJECT_ENDSETUP) return kPageTextEndSetup;
    return kPageTextShowPage;
}

COemPDEVBase::~COemPDEVBase() { delete document; }

const std::vector<BYTE>& COemPDEVBase::GetPrivateDevmode() { return privateDevmode; }

DocumentInfoPS* COemPDEVBase::GetDocument() { return document; }

void COemPDEVBase::SetPrivateDevmode(const void* privatePart) {
    CCriticalSection2& lock = DevModeLock();
    EnterCriticalSection(&lock.m_cs);
    privateDevmode.clear();
    if (privatePart) {
        OEM_DMEXTRAHEADER header;
        std::memcpy(&header, privatePart, sizeof(header));
        if (header.dwSize >= sizeof(header) && header.dwSize <= kMaxPrivatePartCopy) {
            const BYTE* bytes = static_cast<const BYTE*>(privatePart);
            privateDevmode.assign(bytes, bytes + header.dwSize);
        }
    }
    LeaveCriticalSection(&lock.m_cs);
}

bool COemPDEVBase::IsSamePrivateDevmode(const void* privatePart) {
    if (!privatePart || privateDevmode.size() < sizeof(OEM_DMEXTRAHEADER)) return false;
    OEM_DMEXTRAHEADER given;
    OEM_DMEXTRAHEADER mine;
    std::memcpy(&given, privatePart, sizeof(given));
    std::memcpy(&mine, privateDevmode.data(), sizeof(mine));
    const DWORD version = PackVersionString(kPrivateDevmodeVersionText);
    if (given.dwSignature != kPrivateDevmodeSignature || mine.dwSignature != kPrivateDevmodeSignature ||
        given.dwVersion != version || mine.dwVersion != version) {
        return false;
    }
    CDevmodeHandler handler(printer, kHandlerSideConfiguration);
    const DWORD size = handler.GetPrivateDevmodeSize();
    if (given.dwSize != size || mine.dwSize != size || privateDevmode.size() != size) return false;
    return std::memcmp(privatePart, privateDevmode.data(), size) == 0;
}

bool COemPDEVBase::TakeOverDocument(COemPDEVBase* old) {
    if (!old) return true;
    if (old->document) {
        delete document;
        document = old->document;
        old->document = nullptr;
    }
    if (!old->privateDevmode.empty()) {
        IsSamePrivateDevmode(old->privateDevmode.data());
        CCriticalSection2& lock = DevModeLock();
        EnterCriticalSection(&lock.m_cs);
        bool ok = true;
        CDeviceModelMgrPS* manager = document ? document->GetDeviceModel() : nullptr;
        if (manager) {
            if (manager->ReInit(kInitModeNormal) != 0) {
                ok = false;
            } else {
                manager->SaveSettings(printer, kStorePrintTime);
                DWORD size = 0;
                const BYTE* blob = document->Record().GetExtraBuffer(1, size);
                if (blob && size) ApplyNameValuePairsA(manager, size, reinterpret_cast<const char*>(blob));
            }
        }
        if (ok) {
            jobDataState = old->jobDataState;
            suppress = old->suppress;
        }
        LeaveCriticalSection(&lock.m_cs);
        if (!ok) return false;
    }
    return true;
}

COemPDEVPS::~COemPDEVPS() = default;

CDeviceModelMgrPS* COemPDEVPS::GetDeviceModel() { return document ? document->GetDeviceModel() : nullptr; }

COemPDEVPS* CreateOemPDEV(PDEVOBJ devobj, const DRVENABLEDATA* coreFunctions) {
    if (!devobj || !coreFunctions) return nullptr;
    auto* pdev = new (std::nothrow) COemPDEVPS();
    if (!pdev) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcDdiHook, "cannot allocate OEM PDEV.\n");
        return nullptr;
    }
    pdev->printer = devobj->hPrinter;
    pdev->SetPrivateDevmode(devobj->pOEMDM);
    for (ULONG i = 0; coreFunctions->pdrvfn && i < coreFunctions->c; ++i) {
        const DRVFN& entry = coreFunctions->pdrvfn[i];
        switch (entry.iFunc) {
            case INDEX_DrvStartPage:
                pdev->coreStartPage = DriverFunctionCast<PFN_DrvStartPage>(entry.pfn);
                break;
            case INDEX_DrvEscape:
                pdev->coreEscape = DriverFunctionCast<PFN_DrvEscape>(entry.pfn);
                break;
            case INDEX_DrvStartDoc:
                pdev->coreStartDoc = DriverFunctionCast<PFN_DrvStartDoc>(entry.pfn);
                break;
            case INDEX_DrvEndDoc:
                pdev->coreEndDoc = DriverFunctionCast<PFN_DrvEndDoc>(entry.pfn);
                break;
            default:
                break;
        }
    }
    return pdev;
}

}  // namespace Kwpf
