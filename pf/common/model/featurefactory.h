// Makes the feature object of one plug-in feature: the class the manager chose by the feature's
// name, or the plain plug-in feature when that class is not one of the special ones.
#pragma once
#include "model/feature.h"

namespace Kwpf {

class CDeviceModelContainer;

// className is the name ChooseFeatureClass gave; returns nullptr only when memory runs out.
CFeature* MakePlugInFeature(const char* className, IDeviceModelMgr* manager, CDeviceModelContainer* container,
                            PCSTR name, const DXDNODE* node, bool needOptionUpdate);

// Makes the system feature "OSType", "CPUType" or "PluginType".
CFeature* MakeSystemFeature(PCSTR name, IDeviceModelMgr* manager, CDeviceModelContainer* container);

}  // namespace Kwpf
