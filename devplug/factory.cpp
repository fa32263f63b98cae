// Model-family factory and device object.
#include <cstring>
#include <new>

#include "tobin2.h"

namespace Tobin2 {
// Describes the model family and creates its objects. The factory hands the tables to its base
// class, looks up a product ID's model name there and makes a device; the device in turn makes the
// option interface on request. The tables run in parallel: entry i of the IDs, names, SAP IDs and
// flags is the same model, so a new model needs an entry at the same place in each. Failures come
// back as codes, not exceptions.
const char* const kProductIds[kModelCount + 1] = {
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.1#QMT150",  "1.3.6.1.4.1.32473.1.11.93.1.35.31.1#QMT150",
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.4#QMT150",  "1.3.6.1.4.1.32473.1.11.93.1.35.31.4#QMT150",
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.6#QMT150",  "1.3.6.1.4.1.32473.1.11.93.1.35.31.6#QMT150",
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.8#QMT150",  "1.3.6.1.4.1.32473.1.11.93.1.35.31.8#QMT150",
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.17#QMT150", "1.3.6.1.4.1.32473.1.11.93.1.35.31.17#QMT150",
    "1.3.6.1.4.1.32473.1.11.93.1.37.20.19#QMT150", "1.3.6.1.4.1.32473.1.11.93.1.35.31.19#QMT150",
    nullptr};
const char* const kModelNames[kModelCount + 1] = {
    "Brenmoor-V M120", "Corvalis-V M120", "Brenmoor-V M150", "Corvalis-V M150",
    "Brenmoor-V M180", "Corvalis-V M180", "Brenmoor-V M210", "Corvalis-V M210",
    "Brenmoor-V M240", "Corvalis-V M240", "Brenmoor-V M270", "Corvalis-V M270", nullptr};
const char* const kSapProductIds[kModelCount + 1] = {
    "VRB1#QMT150", "VRC1#QMT150", "VRB4#QMT150", "VRC4#QMT150", "VRB6#QMT150", "VRC6#QMT150",
    "VRB8#QMT150", "VRC8#QMT150", "VRBA#QMT150", "VRCA#QMT150", "VRBC#QMT150", "VRCC#QMT150", nullptr};
const uint16_t kSapServerTypes[3] = {0x6C07, 0x0905, 0};
// Has no end marker, unlike the string tables, so its length comes from kModelCount. A forgotten
// entry would silently become false.
const bool kModelFlags[kModelCount] = {true, true, true, true, true, true,
                                       true, true, true, true, true, true};
const char* const kFactoryIds[2] = {"e5547cf6-12bd-49c2-9145-81987ac81b7b", nullptr};
const QMTDdmOptionEntry kDdmOptionTable[3] = {
    {kFlagLineSwitching, 783}, {kFlagFaxType2, 785}, {kFlagFaxG4, 784}};
}  // namespace Tobin2

CTobin2Factory::CTobin2Factory()
    : CQMTDeviceFactory(Tobin2::kProductIds, Tobin2::kModelNames, Tobin2::kSapProductIds,
                        Tobin2::kSapServerTypes, Tobin2::kModelFlags, Tobin2::kFactoryIds) {}

CTobin2Factory::~CTobin2Factory() = default;

// The output is cleared before the lookup, so an unknown product or failed allocation leaves the
// caller with null rather than a stale pointer.
int CTobin2Factory::create_model_device_object(const char* productId, IPmdDevice** out) {
    if (!out) return QMT_E_NULL_ARG;
    *out = nullptr;
    const char* modelName = get_model_name(productId, nullptr);
    if (!modelName) return QMT_E_NO_MODEL;
    CTobin2Device* device = new (std::nothrow) CTobin2Device(productId, modelName);
    if (!device) return QMT_E_NO_MEMORY;
    *out = device;
    return QMT_OK;
}

CTobin2Device::CTobin2Device(const char* productId, const char* modelName)
    : CVCMICommonDevice(productId, modelName) {}

CTobin2Device::~CTobin2Device() = default;

// Each successful call makes a new option object bound to this device; any other interface ID is
// refused.
int CTobin2Device::create_interface(const char* iid, void** out) {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    if (std::strcmp(iid, QMT_IID_OPTION) != 0) return QMT_E_UNSUPPORTED;
    CTobin2Option* option = new (std::nothrow) CTobin2Option(this);
    if (!option) return QMT_E_NO_MEMORY;
    *out = static_cast<IQMTOption*>(option);
    return QMT_OK;
}
