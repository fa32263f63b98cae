// The first value of a feature's attribute, read where it lies in the description.
#pragma once
#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// The first value of the feature's attribute as the manager's attribute list gives it,
// without building the list: print-time code asks every feature of the model for one attribute
// at each document, and copying each answer into a list of texts was most of that work. A value
// naming a macro ("@..."), and the attributes whose list is more than their text ("*Action:",
// "*Bitmap:", the code ranges ...), take the list's own way. False when the feature or the
// attribute is not there. The manager's own attribute (GetFeatureAttribute) must say what its
// list says, as the model manager's does.
bool GetFirstFeatureAttribute(IDeviceModelMgr& manager, const std::string& feature, const char* attribute,
                              std::string& value);

}  // namespace Kwpf
