// QMTPluginCommon: generic object, device, factory and option bases.
#include <cstdio>
#include <cstring>
#include <new>

#include "qmt/pmd.h"

// ---- CPmdObject ----------------------------------------------------------------------------

int CPmdObject::query_interface(const char* iid, const void** out) const {
    // With either pointer null nothing is written. Otherwise *out is cleared before the refusal,
    // so the caller never goes on with a stale pointer.
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_UNSUPPORTED;
}
int CPmdObject::query_interface(const char* iid, void** out) {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_UNSUPPORTED;
}
int CPmdObject::create_interface(const char* iid, void** out) {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_UNSUPPORTED;
}
// The object must have been made with new, and no one may use it after this call.
void CPmdObject::destroy() { delete this; }
int CPmdObject::get_class_id(const char** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = "CPmdObject";
    return QMT_OK;
}
// This and the three list methods after it leave their arguments untouched, so a caller must look
// at the return code before using what it passed in.
int CPmdObject::create_supported_property_list(PmdPropertyList** out) { return QMT_E_NOT_PROVIDED; }
int CPmdObject::get_property_list(PmdPropertyList* list) { return QMT_E_NOT_PROVIDED; }
int CPmdObject::set_property_list(const PmdPropertyList* list) { return QMT_E_NOT_PROVIDED; }
int CPmdObject::create_object_list(PmdObjectList** out) { return QMT_E_NOT_PROVIDED; }
CPmdObject::~CPmdObject() = default;

// ---- CPmdDevice ----------------------------------------------------------------------------

CPmdDevice::CPmdDevice(const char* productId, const char* modelName)
    : m_productId(productId ? productId : ""), m_modelName(modelName ? modelName : "") {}
CPmdDevice::~CPmdDevice() = default;
// The text belongs to the device; the pointer is good only while the device lives.
const char* CPmdDevice::get_product_id() const { return m_productId.c_str(); }
const char* CPmdDevice::get_model_name() const { return m_modelName.c_str(); }
int CPmdDevice::get_network_address(const IPmcNetworkAddress** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_NOT_PROVIDED;
}
// Both forms refuse, so a device that keeps them cannot pass through
// create_snmp_user_device_object: that method destroys the device and returns this code.
int CPmdDevice::initialize(const char* address, const char* community) { return QMT_E_NOT_PROVIDED; }
int CPmdDevice::initialize(const char* address) { return QMT_E_NOT_PROVIDED; }
// Unlike initialize, these three steps report success with nothing done, so a caller that runs
// them in turn is not stopped by a device with no work for them.
int CPmdDevice::initialize_default_setting() { return QMT_OK; }
int CPmdDevice::initialize_target() { return QMT_OK; }
int CPmdDevice::initialize_mib_access() { return QMT_OK; }
int CPmdDevice::get_target(void** out) {
    if (!out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_NOT_PROVIDED;
}

// ---- factories -----------------------------------------------------------------------------

int CPmdDeviceFactory::query_interface(const char* iid, const void** out) const {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    // Ids are compared as text, so the caller's string need not be the same pointer. The cast to
    // the interface comes before the pointer turns into void*, because a base class may lie at
    // another address than the object; the caller must cast back to exactly that interface.
    if (std::strcmp(iid, QMT_IID_SNMP_USER_FACTORY) == 0) {
        *out = static_cast<const IPmdSNMPUserDeviceFactory*>(this);
        return QMT_OK;
    }
    return QMT_E_UNSUPPORTED;
}
int CPmdDeviceFactory::query_interface(const char* iid, void** out) {
    const void* p = nullptr;
    // Runs the const lookup, so both forms know the same ids. p stays null when the lookup fails,
    // and so *out is then null as well. Since &p is never null, a null out does not give
    // QMT_E_NULL_ARG here: the lookup still runs and its code is returned.
    int rc = static_cast<const CPmdDeviceFactory*>(this)->query_interface(iid, &p);
    if (out) *out = const_cast<void*>(p);
    return rc;
}
int CPmdDeviceFactory::create_interface(const char* iid, void** out) {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return QMT_E_UNSUPPORTED;
}
void CPmdDeviceFactory::destroy() { delete this; }
CPmdDeviceFactory::~CPmdDeviceFactory() = default;

// The tables are kept by pointer and not copied, so they must outlive the factory. productIds,
// sapProductIds and factoryIds end with a null pointer. modelNames and modelFlags have no end mark
// of their own: they are read by the row of productIds and need at least as many entries.
CQMTDeviceFactory::CQMTDeviceFactory(const char* const* productIds, const char* const* modelNames,
                                     const char* const* sapProductIds, const uint16_t* sapServerTypes,
                                     const bool* modelFlags, const char* const* factoryIds)
    : m_productIds(productIds), m_modelNames(modelNames), m_sapProductIds(sapProductIds),
      m_sapServerTypes(sapServerTypes), m_modelFlags(modelFlags), m_factoryIds(factoryIds) {}
CQMTDeviceFactory::~CQMTDeviceFactory() = default;

int CQMTDeviceFactory::model_count() const {
    // Counted anew on each call up to the null entry; without a table the count is 0.
    int n = 0;
    while (m_productIds && m_productIds[n]) ++n;
    return n;
}
bool CQMTDeviceFactory::model_flag(int row) const {
    // The flag table carries no end mark, so the row is checked against the product list before it
    // is read. Without a flag table each row counts as false, and the factory then creates no
    // device.
    return m_modelFlags && row >= 0 && row < model_count() && m_modelFlags[row];
}
// The row is the key shared by the product, name and flag tables. The comparison is exact in case,
// the first of two equal ids wins, and -1 stands for both null and unknown.
int CQMTDeviceFactory::row_of(const char* productId) const {
    if (!productId) return -1;
    for (int i = 0; m_productIds && m_productIds[i]; ++i)
        if (std::strcmp(m_productIds[i], productId) == 0) return i;
    return -1;
}

int CQMTDeviceFactory::query_interface(const char* iid, const void** out) const {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    // The factory's own ids are tried first, so one that equals a fixed id below would be answered
    // with the device factory interface.
    for (int i = 0; m_factoryIds && m_factoryIds[i]; ++i) {
        if (std::strcmp(m_factoryIds[i], iid) == 0) {
            *out = static_cast<const IPmdDeviceFactory*>(this);
            return QMT_OK;
        }
    }
    // A different base class from the one handed out above, hence a separate cast: the two
    // pointers may differ although the object is the same.
    if (std::strcmp(iid, QMT_IID_SAP_DEVICE_INFORMATION) == 0) {
        *out = static_cast<const IPmdSAPDeviceInformation*>(this);
        return QMT_OK;
    }
    // The base class adds the SNMP user factory id and gives the refusal for an unknown one.
    return CPmdDeviceFactory::query_interface(iid, out);
}
int CQMTDeviceFactory::query_interface(const char* iid, void** out) {
    const void* p = nullptr;
    int rc = static_cast<const CQMTDeviceFactory*>(this)->query_interface(iid, &p);
    if (out) *out = const_cast<void*>(p);
    return rc;
}

// Hands out the table itself, null if the factory was built without one. The caller walks it to
// the null entry and must not free it.
int CQMTDeviceFactory::get_supported_product_ids(const char* const** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = m_productIds;
    return QMT_OK;
}
const char* CQMTDeviceFactory::get_model_name(const char* productId, const char* address) const {
    int row = row_of(productId);
    // The address plays no part. A model whose flag is false still has its name returned; only an
    // unknown id or a missing name table gives null.
    return row < 0 || !m_modelNames ? nullptr : m_modelNames[row];
}
int CQMTDeviceFactory::create_device_object(const char* productId, IPmdDevice** out) {
    if (!productId || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    return create_device_object_imp(productId, out);
}
bool CQMTDeviceFactory::is_supported_product_id(const char* productId) const {
    int row = row_of(productId);
    // Being listed is not enough. With ids "A", "B" and flags true, false, "B" is found in row 1
    // but the answer is false, so create_device_object refuses it with QMT_E_NO_MODEL while
    // get_model_name still knows it.
    return row >= 0 && model_flag(row);
}
int CQMTDeviceFactory::create_device_object_imp(const char* productId, IPmdDevice** out) {
    if (!is_supported_product_id(productId)) return QMT_E_NO_MODEL;
    // The new device is held in a local first, so *out changes only on success, whatever
    // create_model_device_object leaves behind when it fails.
    IPmdDevice* device = nullptr;
    int rc = create_model_device_object(productId, &device);
    if (rc != QMT_OK) return rc;
    *out = device;
    return QMT_OK;
}
// Device type 0 is the single type accepted.
bool CQMTDeviceFactory::is_supported_type(int deviceType) const { return deviceType == 0; }

// Creates the device through create_device_object, with its support check, and then initializes it
// with the address. The caller gets either a device whose initialize succeeded, which it then
// owns, or null and the code of the step that failed.
int CQMTDeviceFactory::create_snmp_user_device_object(const char* productId, const char* address,
                                                      const char* community, IPmdDevice** out) {
    if (!productId || !address || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    IPmdDevice* device = nullptr;
    int rc = create_device_object(productId, &device);
    if (rc != QMT_OK) return rc;
    // A null community is allowed and selects the form without one; an empty text is not null and
    // is passed on as given.
    rc = community ? device->initialize(address, community) : device->initialize(address);
    if (rc != QMT_OK) {
        // No one else holds the device yet, so it would leak if it were not destroyed here. *out
        // is still null from the start of the method.
        device->destroy();
        return rc;
    }
    *out = device;
    return QMT_OK;
}

// May give null together with QMT_OK when the factory has no such table, so the caller must test
// the pointer as well as the code.
int CQMTDeviceFactory::get_supported_server_types(const uint16_t** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = m_sapServerTypes;
    return QMT_OK;
}
int CQMTDeviceFactory::get_supported_sap_product_ids(const char* const** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = m_sapProductIds;
    return QMT_OK;
}
int CQMTDeviceFactory::get_product_id(const char* sapProductId, const char** out) const {
    if (!sapProductId || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    // Row i of the SAP table belongs to row i of the product table, and the walk stops at the end
    // of the shorter one. With three SAP ids and two products, row 2 is never compared, as there
    // is no product to return for it. The model flag is not looked at, so an id found here may
    // still be refused by create_device_object.
    for (int i = 0; m_sapProductIds && m_sapProductIds[i] && i < model_count(); ++i) {
        if (std::strcmp(m_sapProductIds[i], sapProductId) == 0) {
            *out = m_productIds[i];
            return QMT_OK;
        }
    }
    return QMT_E_NO_MODEL;
}

// ---- CQMTOption ----------------------------------------------------------------------------

CQMTOption::CQMTOption() { m_optionBlock.size = sizeof(m_optionBlock); }
CQMTOption::~CQMTOption() = default;

// On entry *length is the buffer's size. Success sets it to the text's length without the
// terminator; too small a buffer sets it to the size needed, with the terminator, and copies
// nothing. For "abc" a size of 3 fails and gives 4, and a second call with 4 succeeds and gives 3.
// Set *length again before reusing it for another call.
int CQMTOption::copy_text(const char* text, char* buffer, int* length) {
    if (!text || !buffer || !length) return QMT_E_NULL_ARG;
    size_t n = std::strlen(text);
    // The negative test must come first: cast to size_t, -1 would become a huge size and pass as
    // large enough. Equal to n is too small as well, since the terminator needs one more byte.
    if (*length < 0 || static_cast<size_t>(*length) <= n) {
        *length = static_cast<int>(n + 1);
        return QMT_E_BUFFER_SMALL;
    }
    std::memcpy(buffer, text, n + 1);
    *length = static_cast<int>(n);
    return QMT_OK;
}

void CQMTOption::destroy() { delete this; }
int CQMTOption::refresh_options() { return QMT_E_NOT_PROVIDED; }
bool CQMTOption::has_option(const char* key) const { return false; }
int CQMTOption::get_option_block(int driverType, int reserved, void** out) {
    // Unlike query_interface, this leaves *out as it was, so the caller must not read it after the
    // refusal.
    if (!out) return QMT_E_NULL_ARG;
    return QMT_E_UNSUPPORTED;
}
int CQMTOption::get_options(int driverType, void* buffer, int* size) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_rom_version(int* out) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_rom_version_string(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_sysDesc(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::refresh_system_attributes() { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_sysName(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_sysLocation(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::refresh_internet_salutation() { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_internet_salutation(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::refresh_internet_lpr() { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_internet_lpr(char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
bool CQMTOption::is_supported_driver_type(int driverType) const { return false; }
int CQMTOption::set_driver_options(const char* printerName, int driverType) {
    // No check and no change of the arguments on the way: the result is that of write_driver_info,
    // which refuses unless a derived class does the work.
    return write_driver_info(printerName, driverType);
}
// Must run before get_ps_driver_name, which only copies the stored name and does not build it. It
// reports success whatever name make_ps_driver_name produced, even an empty one.
int CQMTOption::refresh_ps_option_info(int driverLang) {
    make_ps_driver_name(driverLang);
    return QMT_OK;
}
int CQMTOption::get_ps_driver_name(char* buffer, int* length) {
    // The buffer and length rules are those of copy_text. With the empty name made below, a buffer
    // of 1 byte is enough and *length becomes 0.
    return copy_text(m_psDriverName, buffer, length);
}
int CQMTOption::get_option(int driverType, const char* key, char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_option(int driverType, const char* key, unsigned* value) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_option(int driverType, const char* key, int* value) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_option(int driverType, const char* key, bool* flag) { return QMT_E_NOT_PROVIDED; }
// Writing answers QMT_E_UNSUPPORTED where the get_option forms answer QMT_E_NOT_PROVIDED, so a
// caller that tests for one code must not expect it from both.
int CQMTOption::set_option(int driverType, const char* key, const char* value, int flag) { return QMT_E_UNSUPPORTED; }
int CQMTOption::set_option(int driverType, const char* key, int value, int flag) { return QMT_E_UNSUPPORTED; }
int CQMTOption::restart_spooler_service() { return QMT_E_NOT_PROVIDED; }
int CQMTOption::load_driver_info(const char* printerName, int infoType, int accessType) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::load_driver_info_read_only(const char* printerName, int infoType, int accessType) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::save_driver_info() { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_driver_type(int* out) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_driver_lang(int* out) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_driver_info(const char* key, char* buffer, int* length, int index) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::get_driver_info(const char* key, int* value, int index) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::set_driver_info(const char* key, const char* text, int index) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::set_driver_info(const char* key, int value, int index) { return QMT_E_NOT_PROVIDED; }
// The text itself is not examined: its type only picks this overload, which asks
// is_available_driver_info about the key with data type 1. The int form below asks with 2.
int CQMTOption::is_supported_driver_info(const char* key, const char* text) {
    return key ? is_available_driver_info(key, 1) : QMT_E_NULL_ARG;
}
int CQMTOption::is_supported_driver_info(const char* key, int value) {
    return key ? is_available_driver_info(key, 2) : QMT_E_NULL_ARG;
}
int CQMTOption::set_disable_fax_dialog(bool flag) { return QMT_E_NOT_PROVIDED; }

int CQMTOption::GetOSVersInfo(void* out) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::GetOSVersion(int* major, int* minor) { return QMT_E_NOT_PROVIDED; }
int CQMTOption::write_driver_info(const char* printerName, int driverType) { return QMT_E_UNSUPPORTED; }
bool CQMTOption::IsKnownDevice() const { return false; }
bool CQMTOption::is_valid_nup_parameter(int nupType, int nupNumber) const { return false; }
bool CQMTOption::is_valid_jobowner_parameter(const char* text) const { return false; }
int CQMTOption::set_driver_info_ORB_9x(const char* printerName) { return QMT_E_UNSUPPORTED; }
int CQMTOption::set_driver_info_ORB_NT(const char* printerName) { return QMT_E_UNSUPPORTED; }
int CQMTOption::set_driver_info_PS(const char* printerName) { return QMT_E_UNSUPPORTED; }
// The option setters for single keys use a code of their own, so a key that was not taken can be
// told apart from an operation that is refused as a whole.
int CQMTOption::set_option_for_PS(const char* key, const char* value) { return QMT_E_KEY_NOT_HANDLED; }
int CQMTOption::set_option_for_PS(const char* key, int value) { return QMT_E_KEY_NOT_HANDLED; }
int CQMTOption::set_option_for_PS_DMP(const char* key, const char* value) { return QMT_E_KEY_NOT_HANDLED; }
int CQMTOption::set_option_for_PS_DMP(const char* key, int value) { return QMT_E_KEY_NOT_HANDLED; }
bool CQMTOption::is_valid_jobaccount_parameter(const char* text) const { return false; }
int CQMTOption::set_option_header_info_ORB(const char* key, int value) { return QMT_E_KEY_NOT_HANDLED; }
bool CQMTOption::is_valid_header_print_position_ORB(int value) const { return false; }
// Both is_supported_driver_info forms return this code for any key that is not null, until a
// derived class answers for the keys it knows.
int CQMTOption::is_available_driver_info(const char* key, int dataType) { return QMT_E_KEY_NOT_THIS_WAY; }
int CQMTOption::get_driver_type_internal(const char* printerName) { return QMT_E_NOT_PROVIDED; }
void CQMTOption::reserved_slot_1() {}
void CQMTOption::reserved_slot_2() {}
// Ending the text at its first byte is enough, because copy_text stops at the terminator; whatever
// follows it is not read.
void CQMTOption::make_ps_driver_name(int driverLang) { m_psDriverName[0] = '\0'; }
