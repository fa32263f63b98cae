#include "main/ddihook.h"

#include "common/escape.h"
#include "common/oempdev.h"
#include "main/pluginrenderingsystem.h"
#include "main/renderingfunction.h"

namespace Kwpf {

namespace {

PDEVOBJ DevObjOf(SURFOBJ* surface) { return surface ? reinterpret_cast<PDEVOBJ>(surface->dhpdev) : nullptr; }

}  // namespace

BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    PDEVOBJ devobj = DevObjOf(surface);
    COemPDEVPS* pdev = OemPdevOf(devobj);
    if (!pdev) return FALSE;
    if (!pdev->owner || !pdev->owner->OEMStartDoc(devobj, documentName, jobId)) return FALSE;
    const BOOL started = pdev->coreStartDoc ? pdev->coreStartDoc(surface, documentName, jobId) : TRUE;
    if (started) pdev->coreDocumentOpen = true;
    return started;
}

BOOL HookDrvStartPage(SURFOBJ* surface) {
    PDEVOBJ devobj = DevObjOf(surface);
    COemPDEVPS* pdev = OemPdevOf(devobj);
    if (!pdev) return FALSE;
    if (pdev->document && pdev->owner) pdev->owner->FlushDocumentBuffer(devobj);
    return pdev->coreStartPage ? pdev->coreStartPage(surface) : TRUE;
}

BOOL HookDrvEndDoc(SURFOBJ* surface, FLONG flags) {
    PDEVOBJ devobj = DevObjOf(surface);
    COemPDEVPS* pdev = OemPdevOf(devobj);
    if (!pdev) return FALSE;
    if (pdev->jobDataFile) {
        pdev->jobDataFile->Close();
        pdev->jobDataFile.reset();
    }
    // Output still held back (a document without pages) goes out now, behind its job header,
    // before the core closes the job.
    if (pdev->document && !pdev->document->flushed && pdev->owner) pdev->owner->FlushDocumentBuffer(devobj);
    // Without job data the plug-in adds nothing at the end, but the core still closes the
    // document it started.
    if (pdev->document && pdev->document->jobDataPresent && pdev->owner) {
        pdev->owner->SetCurrentDevObj(devobj);
        if (pdev->functions && pdev->functions->SendEvent(RF_ENDDOC, nullptr) == S_OK) pdev->document->ended = true;
    }
    if (!pdev->coreDocumentOpen) return FALSE;
    pdev->coreDocumentOpen = false;
    return pdev->coreEndDoc ? pdev->coreEndDoc(surface, flags) : TRUE;
}

ULONG HookDrvEscape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    PDEVOBJ devobj = DevObjOf(surface);
    COemPDEVPS* pdev = OemPdevOf(devobj);
    if (pdev) {
        CEscapePS escape(devobj, pdev);
        const ULONG answer = escape.Dispatch(code, inSize, in, outSize, out);
        if (answer != 0) return answer;
    }
    return (pdev && pdev->coreEscape) ? pdev->coreEscape(surface, code, inSize, in, outSize, out) : 0;
}

}  // namespace Kwpf
