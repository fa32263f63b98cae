#include "featurefactory.h"

#include <cstring>
#include <new>

namespace Kwpf {

namespace {

bool Is(const char* className, const char* wanted) { return className && std::strcmp(className, wanted) == 0; }

}  // namespace

CFeature* MakePlugInFeature(const char* className, IDeviceModelMgr* manager, CDeviceModelContainer* container,
                            PCSTR name, const DXDNODE* node, bool needOptionUpdate) {
    // --- paper-size features (PaperSize and its core variants) ---
    // --- sizes taken from PaperSize (output, custom limits, margins, preview, perfect binding) ---
    // --- special features ---
    (void)Is;
    return new (std::nothrow) CFeature_PlugIn(manager, container, name, node, needOptionUpdate);
}

CFeature* MakeSystemFeature(PCSTR name, IDeviceModelMgr* manager, CDeviceModelContainer* container) {
    // --- special features: system classes ---
    return new (std::nothrow) CFeature(manager, container, name, kModelPlugIn, false);
}

}  // namespace Kwpf
