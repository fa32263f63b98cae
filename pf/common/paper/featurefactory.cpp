/*
 * Turns names into feature objects. MakePlugInFeature compares a class name with the known classes
 * one by one and builds the match, while MakeSystemFeature goes by the feature's own name. Both
 * fall back to a general class when nothing matches, so an unknown name still yields a feature.
 * The objects come from non-throwing new: the caller takes over a raw pointer and has to expect
 * null when memory runs out. ReloadUserForms stands apart and refreshes the shared form lists.
 */
#include "model/featurefactory.h"

#include <cstring>
#include <new>

#include "model/specialfeatures.h"
#include "paper/forms.h"
#include "paper/papersize.h"
#include "paper/papersizes_binding.h"
#include "paper/papersizes_custom.h"
#include "paper/papersizes_margins.h"
#include "paper/papersizes_output.h"

namespace Kwpf {

namespace {

// A null class name matches nothing, so it runs through the whole chain to the fallback instead of
// crashing in strcmp. The comparison is exact and case-sensitive.
bool Is(const char* className, const char* wanted) { return className && std::strcmp(className, wanted) == 0; }

}  // namespace

// The tests may stand in any order, because whole names are compared:
// "CFeature_PaperSize_PerfectBinding" does not catch its longer relatives ending in
// "_CoverPaperSize" or "_FinishingSize". A new class needs its own test here, or it is silently
// built as a CFeature_PlugIn.
CFeature* MakePlugInFeature(const char* className, IDeviceModelMgr* manager, CDeviceModelContainer* container,
                            PCSTR name, const DXDNODE* node, bool needOptionUpdate) {
    // Nearly every feature is a plain one: that class is looked at before the special ones.
    if (Is(className, "CFeature_PlugIn")) {
        return new (std::nothrow) CFeature_PlugIn(manager, container, name, node, needOptionUpdate);
    }
    // --- paper-size features (PaperSize and its core variants) ---
    if (Is(className, "CFeature_PaperSize_PS")) {
        return new (std::nothrow) CFeature_PaperSize_PS(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_PaperSize_Uni")) {
        return new (std::nothrow) CFeature_PaperSize_Uni(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_PaperSize_Common")) {
        return new (std::nothrow) CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate);
    }
    // --- sizes taken from PaperSize (output, custom limits, margins, preview, perfect binding) ---
    if (Is(className, "CFeature_OutputPaperSize")) {
        return new (std::nothrow) CFeature_OutputPaperSize(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_CustomSize")) {
        return new (std::nothrow) CFeature_CustomSize(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_MarginsPaperSize")) {
        return new (std::nothrow) CFeature_MarginsPaperSize(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_wmPreviewPaperSize")) {
        return new (std::nothrow) CFeature_wmPreviewPaperSize(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_PaperSize_PerfectBinding")) {
        return new (std::nothrow) CFeature_PaperSize_PerfectBinding(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_PaperSize_PerfectBinding_CoverPaperSize")) {
        return new (std::nothrow)
            CFeature_PaperSize_PerfectBinding_CoverPaperSize(manager, container, name, node, needOptionUpdate);
    }
    if (Is(className, "CFeature_PaperSize_PerfectBinding_FinishingSize")) {
        return new (std::nothrow)
            CFeature_PaperSize_PerfectBinding_FinishingSize(manager, container, name, node, needOptionUpdate);
    }
    // --- special features ---
#define KWPF_SPECIAL(cls)                                                          \
    if (Is(className, #cls)) {                                                     \
        return new (std::nothrow) cls(manager, container, name, node, needOptionUpdate); \
    }
    // The macro makes the compared text out of the class identifier itself, so renaming one of
    // these classes also changes the name that callers must pass in.
    KWPF_SPECIAL(CFeature_InputBin)
    KWPF_SPECIAL(CFeature_DefaultSource)
    KWPF_SPECIAL(CFeature_LogFont)
    KWPF_SPECIAL(CFeature_FormFolder)
    KWPF_SPECIAL(CFeature_SpecialPageSummary)
    KWPF_SPECIAL(CFeature_AccountingSystem)
    KWPF_SPECIAL(CFeature_WarningDisplaying)
    KWPF_SPECIAL(CFeature_FunctionSettings)
    KWPF_SPECIAL(CFeature_TrueTypeFont)
    KWPF_SPECIAL(CFeature_SpecifyZoomValue)
    KWPF_SPECIAL(CFeature_IndependentScaling)
    KWPF_SPECIAL(CFeature_PreviewInColor)
    KWPF_SPECIAL(CFeature_Units)
    KWPF_SPECIAL(CFeature_RegionalPaperSetting)
    KWPF_SPECIAL(CFeature_SwitchPaperSize)
    KWPF_SPECIAL(CFeature_MarginShiftPosition)
#undef KWPF_SPECIAL
    (void)Is;
    // Reached for a null or unlisted class name. The feature then behaves as a plain one, and the
    // caller gets no sign that the name was not recognised.
    return new (std::nothrow) CFeature_PlugIn(manager, container, name, node, needOptionUpdate);
}

// The system classes take neither a node nor an update flag, since their answers are worked out at
// run time. Any other name, null included, gives a bare CFeature built with kModelPlugIn and
// false.
CFeature* MakeSystemFeature(PCSTR name, IDeviceModelMgr* manager, CDeviceModelContainer* container) {
    // --- special features: system classes ---
    if (name && std::strcmp(name, "OSType") == 0) {
        return new (std::nothrow) CFeature_OSType(manager, container, name);
    }
    if (name && std::strcmp(name, "CPUType") == 0) {
        return new (std::nothrow) CFeature_CPUType(manager, container, name);
    }
    if (name && std::strcmp(name, "PluginType") == 0) {
        return new (std::nothrow) CFeature_PluginType(manager, container, name);
    }
    return new (std::nothrow) CFeature(manager, container, name, kModelPlugIn, false);
}

// With a manager, GetInstance first attaches it, so the stores exist and hold its printer handle
// before they are read again. With null, the stores are reloaded with the handle they already
// have, and if none were made yet nothing happens.
void ReloadUserForms(IDeviceModelMgr* manager) {
    if (CForm* forms = CForm::GetInstance(manager)) {
        forms->ReloadForms();
    }
}

}  // namespace Kwpf
