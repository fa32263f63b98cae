// QMTPluginCommon: the interfaces the management host talks to and the generic bases of a
// device plug-in (factory, device, object, option).
#pragma once

#include <cstdint>
#include <string>

#include "qmt/qmtresult.h"

// Sets the contract between the management host and a device plug-in, with base classes for what
// does not depend on the model. A factory picks a device by product id, the device is given its
// network address, and its create_interface yields an option object that reads the device and
// edits an installed driver. The two sides are separate binaries that meet through virtual tables,
// so the order and signatures of virtual methods must match in both. Calls return int codes and
// put data in out parameters. The host destroys the option first, then the device, then the
// factory.
class IPmdDevice;
class CQMTDeviceInfoZRN_DMA;

// Interface ids are text GUIDs compared byte by byte.
#define QMT_IID_OPTION "8efe57fc-385f-45a3-953d-343e38e74912"
// Letter case counts in the byte comparison, so "9D78..." would not match "9d78...". These texts
// are compiled into host and plug-in alike, and both must be rebuilt if one changes.
#define QMT_IID_SNMP_SETTING "9d78b717-c139-4ba9-bd5d-99315bda40e1"
#define QMT_IID_DEVICE_DEFAULT_ACCESS "dc0562fd-e8d5-4835-9562-c6b1081e227a"
#define QMT_IID_SNMP_USER_FACTORY "3a0f7c51-6a43-4c1e-9a61-2d4e8b7f0c11"
#define QMT_IID_SAP_DEVICE_INFORMATION "4b1e8d62-7b54-4d2f-8b72-3e5f9c801d22"

// Both list types are only declared here, so code with this header alone can pass their pointers
// along but cannot read or build a list.
struct PmdPropertyList;
struct PmdObjectList;

// The protected, non-virtual destructor stops callers from deleting through this type. They must
// call destroy(), which also leaves freeing to the library that made the object.
class QMT_API IPmcComponent {
public:
    // The const form gives a const pointer. Override both forms together, because overriding one
    // hides the other from calls made through the subclass.
    virtual int query_interface(const char* iid, const void** out) const = 0;
    virtual int query_interface(const char* iid, void** out) = 0;
    // The host takes ownership of the result and later calls destroy() on it. It casts the void
    // pointer straight to the interface type, so the implementation must convert to that interface
    // before storing; a pointer to another base could hold a different address.
    virtual int create_interface(const char* iid, void** out) = 0;
    virtual void destroy() = 0;

protected:
    ~IPmcComponent() = default;
};

class QMT_API IPmdObject : public IPmcComponent {
public:
    virtual int get_class_id(const char** out) const = 0;
    virtual int create_supported_property_list(PmdPropertyList** out) = 0;
    // The list is writable here and const in set_property_list, so reading fills the caller's list
    // while setting leaves it unchanged.
    virtual int get_property_list(PmdPropertyList* list) = 0;
    virtual int set_property_list(const PmdPropertyList* list) = 0;
    virtual int create_object_list(PmdObjectList** out) = 0;

protected:
    ~IPmdObject() = default;
};

// The address a device was reached at.
class QMT_API IPmcNetworkAddress {
public:
    virtual const char* get_address_string() const = 0;
    virtual int get_address_family() const = 0;  // 4, 6, or 0 for a host name

protected:
    ~IPmcNetworkAddress() = default;
};

// The host's SNMP settings for one device.
class QMT_API IPmdSNMPSetting {
public:
    virtual const char* get_read_community() const = 0;

protected:
    ~IPmdSNMPSetting() = default;
};

// Inheritance from IPmdObject is virtual so that a device class can take its object methods from
// CPmdObject. As a result, static_cast cannot go from IPmdObject down to IPmdDevice.
class QMT_API IPmdDevice : public virtual IPmdObject {
public:
    virtual const char* get_product_id() const = 0;
    virtual const char* get_model_name() const = 0;
    // The caller gets a borrowed pointer: IPmcNetworkAddress has no destroy() and its destructor
    // is protected.
    virtual int get_network_address(const IPmcNetworkAddress** out) const = 0;
    // The host creates the option object before it calls initialize, so an option must cope with a
    // device that has no address yet.
    virtual int initialize(const char* address, const char* community) = 0;
    virtual int initialize(const char* address) = 0;
    virtual int initialize_default_setting() = 0;
    virtual int initialize_target() = 0;
    virtual int initialize_mib_access() = 0;
    virtual int get_target(void** out) = 0;
    virtual ~IPmdDevice() = default;
};

class QMT_API IPmdDeviceFactory {
public:
    virtual int query_interface(const char* iid, const void** out) const = 0;
    virtual int query_interface(const char* iid, void** out) = 0;
    virtual int create_interface(const char* iid, void** out) = 0;
    // The host calls this after destroying its option and device and before dlclose, since the
    // code that runs here lives in the plug-in library.
    virtual void destroy() = 0;
    // The array must end with a null pointer, which is where the host stops reading. The host
    // frees neither the array nor its texts.
    virtual int get_supported_product_ids(const char* const** out) const = 0;
    // The host passes a null address when it lists models, and prints the result with %s, so each
    // listed id needs a non-null name even without an address.
    virtual const char* get_model_name(const char* productId, const char* address) const = 0;
    // On QMT_OK the host uses *out at once without a null check, so success must come with a
    // device.
    virtual int create_device_object(const char* productId, IPmdDevice** out) = 0;
    virtual ~IPmdDeviceFactory() = default;
};

class QMT_API IPmdSNMPUserDeviceFactory {
public:
    virtual int create_snmp_user_device_object(const char* productId, const char* address,
                                               const char* community, IPmdDevice** out) = 0;

protected:
    ~IPmdSNMPUserDeviceFactory() = default;
};

class QMT_API IPmdSAPDeviceInformation {
public:
    // The server types end with a zero entry, so 0 cannot serve as a type in the list.
    virtual int get_supported_server_types(const uint16_t** out) const = 0;
    virtual int get_supported_sap_product_ids(const char* const** out) const = 0;
    virtual int get_product_id(const char* sapProductId, const char** out) const = 0;

protected:
    ~IPmdSAPDeviceInformation() = default;
};

// ---- generic bases -------------------------------------------------------------------------

class QMT_API CPmdObject : public virtual IPmdObject {
public:
    int query_interface(const char* iid, const void** out) const override;
    int query_interface(const char* iid, void** out) override;
    int create_interface(const char* iid, void** out) override;
    void destroy() override;
    int get_class_id(const char** out) const override;
    int create_supported_property_list(PmdPropertyList** out) override;
    int get_property_list(PmdPropertyList* list) override;
    int set_property_list(const PmdPropertyList* list) override;
    int create_object_list(PmdObjectList** out) override;
    // Being virtual, this lets a deletion made through a CPmdObject pointer run the destructors of
    // the derived device too.
    virtual ~CPmdObject();
};

// Both bases share one IPmdObject, so the overrides in CPmdObject also satisfy the pure methods
// seen through IPmdDevice. Without virtual inheritance there would be two copies, and this class
// would stay abstract.
class QMT_API CPmdDevice : public IPmdDevice, public virtual CPmdObject {
public:
    CPmdDevice(const char* productId, const char* modelName);
    const char* get_product_id() const override;
    const char* get_model_name() const override;
    int get_network_address(const IPmcNetworkAddress** out) const override;
    int initialize(const char* address, const char* community) override;
    int initialize(const char* address) override;
    int initialize_default_setting() override;
    int initialize_target() override;
    int initialize_mib_access() override;
    int get_target(void** out) override;
    ~CPmdDevice() override;

protected:
    // Held as own copies, so the texts given to the constructor need not outlive the call.
    std::string m_productId;
    std::string m_modelName;
};

// Still abstract: listing models, naming them and both ways of creating a device are left to the
// derived factory.
class QMT_API CPmdDeviceFactory : public IPmdDeviceFactory, public IPmdSNMPUserDeviceFactory {
public:
    int query_interface(const char* iid, const void** out) const override;
    int query_interface(const char* iid, void** out) override;
    int create_interface(const char* iid, void** out) override;
    void destroy() override;
    ~CPmdDeviceFactory() override;
};

// The factory over a model table: six null-terminated columns that correspond by position
// (the per-model flags are one entry per product id).
class QMT_API CQMTDeviceFactory : public CPmdDeviceFactory, public IPmdSAPDeviceInformation {
public:
    // Row 2 of the table is entry 2 of each column, so a new model needs an entry at the same
    // position in all of them; one left out shifts every later row. The flags cannot mark their
    // own end, because false is an ordinary value.
    CQMTDeviceFactory(const char* const* productIds, const char* const* modelNames,
                      const char* const* sapProductIds, const uint16_t* sapServerTypes,
                      const bool* modelFlags, const char* const* factoryIds);
    ~CQMTDeviceFactory() override;

    int query_interface(const char* iid, const void** out) const override;
    int query_interface(const char* iid, void** out) override;
    int get_supported_product_ids(const char* const** out) const override;
    const char* get_model_name(const char* productId, const char* address) const override;
    int create_device_object(const char* productId, IPmdDevice** out) override;

    // The one pure method left in this class, so a plug-in's factory must supply it to be
    // instantiable.
    virtual int create_model_device_object(const char* productId, IPmdDevice** out) = 0;
    virtual bool is_supported_product_id(const char* productId) const;
    virtual int create_device_object_imp(const char* productId, IPmdDevice** out);
    virtual bool is_supported_type(int deviceType) const;

    int create_snmp_user_device_object(const char* productId, const char* address,
                                       const char* community, IPmdDevice** out) override;

    int get_supported_server_types(const uint16_t** out) const override;
    int get_supported_sap_product_ids(const char* const** out) const override;
    int get_product_id(const char* sapProductId, const char** out) const override;

    // Row access for the host and for checks of the table.
    int model_count() const;
    // Takes a table position, from 0 to model_count() - 1, not a product id.
    bool model_flag(int row) const;

private:
    int row_of(const char* productId) const;

    const char* const* m_productIds;
    const char* const* m_modelNames;
    const char* const* m_sapProductIds;
    const uint16_t* m_sapServerTypes;
    const bool* m_modelFlags;
    const char* const* m_factoryIds;
};

// ---- option -------------------------------------------------------------------------------

class QMT_API IQMTOption {
public:
    // The methods take the type as a plain int and the host accepts 0 to 99, so "write P 3" means
    // DriverType_ZRN_Fax while 42 also arrives and has to be answered with a code. Renumbering
    // would change the meaning of existing command lines.
    enum DriverType : int {
        DriverType_None = 0,
        DriverType_ORB9x = 1,
        DriverType_ZRN = 2,
        DriverType_ZRN_Fax = 3,
        DriverType_PS = 4,
        DriverType_PCL = 5,
        DriverType_ZRN_Model = 6,
    };

    virtual void destroy() = 0;
    // The host checks only that an option object exists, so this can be called before the device
    // has been given an address.
    virtual int refresh_options() = 0;
    virtual bool has_option(const char* key) const = 0;
    virtual int get_option_block(int driverType, int reserved, void** out) = 0;
    virtual int get_options(int driverType, void* buffer, int* size) = 0;
    virtual int get_rom_version(int* out) = 0;
    virtual int get_rom_version_string(char* buffer, int* length) = 0;
    virtual int get_sysDesc(char* buffer, int* length) = 0;
    virtual int refresh_system_attributes() = 0;
    virtual int get_sysName(char* buffer, int* length) = 0;
    virtual int get_sysLocation(char* buffer, int* length) = 0;
    virtual int refresh_internet_salutation() = 0;
    virtual int get_internet_salutation(char* buffer, int* length) = 0;
    virtual int refresh_internet_lpr() = 0;
    virtual int get_internet_lpr(char* buffer, int* length) = 0;
    virtual bool is_supported_driver_type(int driverType) const = 0;
    virtual int set_driver_options(const char* printerName, int driverType) = 0;
    // Must succeed before get_ps_driver_name, which has no language parameter of its own and
    // relies on what this call prepared. The host skips the name when this fails.
    virtual int refresh_ps_option_info(int driverLang) = 0;
    virtual int get_ps_driver_name(char* buffer, int* length) = 0;
    virtual int get_option(int driverType, const char* key, char* buffer, int* length) = 0;
    virtual int get_option(int driverType, const char* key, unsigned* value) = 0;
    virtual int get_option(int driverType, const char* key, int* value) = 0;
    virtual int get_option(int driverType, const char* key, bool* flag) = 0;
    // The host sends pending values through set_option first and then applies them to a printer's
    // driver with set_driver_options.
    virtual int set_option(int driverType, const char* key, const char* value, int flag) = 0;
    virtual int set_option(int driverType, const char* key, int value, int flag) = 0;
    virtual int restart_spooler_service() = 0;
    // The get, set and save calls for driver info carry no printer name, so they act on the
    // settings opened here or by the read-only form. The host does not stop them after a failed
    // open, so they must handle having nothing loaded.
    virtual int load_driver_info(const char* printerName, int infoType, int accessType) = 0;
    virtual int load_driver_info_read_only(const char* printerName, int infoType, int accessType) = 0;
    virtual int save_driver_info() = 0;
    virtual int get_driver_type(int* out) = 0;
    virtual int get_driver_lang(int* out) = 0;
    // On entry *length is the buffer's capacity, 1100 from the host. On success the text must be
    // null-terminated within it, because the host reads it as a C string.
    virtual int get_driver_info(const char* key, char* buffer, int* length, int index) = 0;
    virtual int get_driver_info(const char* key, int* value, int index) = 0;
    virtual int set_driver_info(const char* key, const char* text, int index) = 0;
    virtual int set_driver_info(const char* key, int value, int index) = 0;
    virtual int is_supported_driver_info(const char* key, const char* text) = 0;
    virtual int is_supported_driver_info(const char* key, int value) = 0;
    virtual int set_disable_fax_dialog(bool flag) = 0;
    virtual ~IQMTOption() = default;
};

// The driver-option block handed to the host for the ZRN driver kinds.
struct QMTDriverOptionBlock {
    // Eight 32-bit words without padding make 32 bytes, with flags at offset 4 and reserved at 8.
    // Since the block is handed across the library boundary, these offsets must stay put.
    uint32_t size;
    uint32_t flags;  // driver-option flags word
    uint32_t reserved[6];
};

// Overrides every pure method of IQMTOption, so a model's option class need override only what
// differs. Overriding one get_option or set_option overload hides its siblings in that class,
// though calls through IQMTOption still reach them.
class QMT_API CQMTOption : public IQMTOption {
public:
    CQMTOption();
    ~CQMTOption() override;

    void destroy() override;
    int refresh_options() override;
    bool has_option(const char* key) const override;
    int get_option_block(int driverType, int reserved, void** out) override;
    int get_options(int driverType, void* buffer, int* size) override;
    int get_rom_version(int* out) override;
    int get_rom_version_string(char* buffer, int* length) override;
    int get_sysDesc(char* buffer, int* length) override;
    int refresh_system_attributes() override;
    int get_sysName(char* buffer, int* length) override;
    int get_sysLocation(char* buffer, int* length) override;
    int refresh_internet_salutation() override;
    int get_internet_salutation(char* buffer, int* length) override;
    int refresh_internet_lpr() override;
    int get_internet_lpr(char* buffer, int* length) override;
    bool is_supported_driver_type(int driverType) const override;
    int set_driver_options(const char* printerName, int driverType) override;
    int refresh_ps_option_info(int driverLang) override;
    int get_ps_driver_name(char* buffer, int* length) override;
    int get_option(int driverType, const char* key, char* buffer, int* length) override;
    int get_option(int driverType, const char* key, unsigned* value) override;
    int get_option(int driverType, const char* key, int* value) override;
    int get_option(int driverType, const char* key, bool* flag) override;
    int set_option(int driverType, const char* key, const char* value, int flag) override;
    int set_option(int driverType, const char* key, int value, int flag) override;
    int restart_spooler_service() override;
    int load_driver_info(const char* printerName, int infoType, int accessType) override;
    int load_driver_info_read_only(const char* printerName, int infoType, int accessType) override;
    int save_driver_info() override;
    int get_driver_type(int* out) override;
    int get_driver_lang(int* out) override;
    int get_driver_info(const char* key, char* buffer, int* length, int index) override;
    int get_driver_info(const char* key, int* value, int index) override;
    int set_driver_info(const char* key, const char* text, int index) override;
    int set_driver_info(const char* key, int value, int index) override;
    int is_supported_driver_info(const char* key, const char* text) override;
    int is_supported_driver_info(const char* key, int value) override;
    int set_disable_fax_dialog(bool flag) override;

    // From here on the virtual methods are not part of IQMTOption; the host cannot call them
    // through its pointer, and they serve as override points for derived options.
    virtual int GetOSVersInfo(void* out);
    virtual int GetOSVersion(int* major, int* minor);
    virtual int write_driver_info(const char* printerName, int driverType);
    virtual bool IsKnownDevice() const;
    virtual bool is_valid_nup_parameter(int nupType, int nupNumber) const;
    virtual bool is_valid_jobowner_parameter(const char* text) const;
    virtual int set_driver_info_ORB_9x(const char* printerName);
    virtual int set_driver_info_ORB_NT(const char* printerName);
    virtual int set_driver_info_PS(const char* printerName);
    virtual int set_option_for_PS(const char* key, const char* value);
    virtual int set_option_for_PS(const char* key, int value);
    virtual int set_option_for_PS_DMP(const char* key, const char* value);
    virtual int set_option_for_PS_DMP(const char* key, int value);
    virtual bool is_valid_jobaccount_parameter(const char* text) const;
    virtual int set_option_header_info_ORB(const char* key, int value);
    virtual bool is_valid_header_print_position_ORB(int value) const;
    virtual int is_available_driver_info(const char* key, int dataType);
    virtual int get_driver_type_internal(const char* printerName);
    // These two keep their places in the virtual table; removing them would move
    // make_ps_driver_name to another slot.
    virtual void reserved_slot_1();
    virtual void reserved_slot_2();
    virtual void make_ps_driver_name(int driverLang);

protected:
    static int copy_text(const char* text, char* buffer, int* length);

    // Zeroed at construction, size included, so code that hands the block out has to set size
    // first.
    QMTDriverOptionBlock m_optionBlock{};
    // Starts as an empty text. The host's name buffer is also 256 bytes, so 255 characters and the
    // terminator fit in both.
    char m_psDriverName[256] = {};
};
