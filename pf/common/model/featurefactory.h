// What the device model manager asks of the feature classes: the feature object of one plug-in
// feature (the class the manager chose by the feature's name, or the plain plug-in feature when
// that class is not one of the special ones), and a fresh read of the user forms that the
// paper-size features list. The paper-size classes and the user forms live above the model
// (paper/), so these are defined there, in paper/featurefactory.cpp.
#pragma once
#include "model/feature.h"

namespace Kwpf {

class CDeviceModelContainer;

// className is the name ChooseFeatureClass gave; returns nullptr only when memory runs out.
CFeature* MakePlugInFeature(const char* className, IDeviceModelMgr* manager, CDeviceModelContainer* container,
                            PCSTR name, const DXDNODE* node, bool needOptionUpdate);

// Makes the system feature "OSType", "CPUType" or "PluginType".
CFeature* MakeSystemFeature(PCSTR name, IDeviceModelMgr* manager, CDeviceModelContainer* container);

// Reads the user forms from their stores again, so that the paper-size lists hold the forms
// stored now (the process-wide forms holder, with the manager attached).
void ReloadUserForms(IDeviceModelMgr* manager);

}  // namespace Kwpf
