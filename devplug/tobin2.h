// The device plug-in for the Brenmoor-V / Corvalis-V family: factory, device and option objects
// over the management host's plug-in framework.
#pragma once

#include <cstdint>

#include "qmt/deviceinfo.h"
#include "qmt/pmd.h"
#include "qmt/vcmi.h"

namespace Tobin2 {
// The model table: rows correspond by position in every column.
constexpr int kModelCount = 12;
extern const char* const kProductIds[kModelCount + 1];
extern const char* const kModelNames[kModelCount + 1];
extern const char* const kSapProductIds[kModelCount + 1];
extern const uint16_t kSapServerTypes[3];
extern const bool kModelFlags[kModelCount];
extern const char* const kFactoryIds[2];

// Driver-option flag bits and the DDM option table that pairs them with driver options.
constexpr uint32_t kFlagLineSwitching = 0x4000;
constexpr uint32_t kFlagFaxG4 = 0x8000;
constexpr uint32_t kFlagFaxType2 = 0x10000;
extern const QMTDdmOptionEntry kDdmOptionTable[3];

// The driver structure version from which the FAX number and line settings have their new form.
constexpr uint32_t kNewDriverStructVersion = 0x5218;
// The read community used when the host offers no SNMP settings for a device: the setting
// QMT_FALLBACK_READ_COMMUNITY (environment) when it is set and not empty, else "ravine".
const char* FallbackReadCommunity();
}  // namespace Tobin2

class CTobin2Factory final : public CQMTDeviceFactory {
public:
    CTobin2Factory();
    ~CTobin2Factory() override;
    int create_model_device_object(const char* productId, IPmdDevice** out) override;
};

class CTobin2Device final : public CVCMICommonDevice {
public:
    CTobin2Device(const char* productId, const char* modelName);
    ~CTobin2Device() override;
    int create_interface(const char* iid, void** out) override;
};

class CTobin2Option : public CVCMICommonOption {
public:
    explicit CTobin2Option(CTobin2Device* device);
    ~CTobin2Option() override;

    using CVCMICommonOption::get_driver_info;
    using CVCMICommonOption::set_driver_info;
    using CVCMICommonOption::set_option;

    // Overrides, in the order of the option interface.
    int get_option_block(int driverType, int reserved, void** out) override;
    bool is_supported_driver_type(int driverType) const override;
    int set_option(int driverType, const char* key, const char* value, int flag) override;
    int set_option(int driverType, const char* key, int value, int flag) override;
    int load_driver_info(const char* printerName, int infoType, int accessType) override;
    int load_driver_info_read_only(const char* printerName, int infoType, int accessType) override;
    int save_driver_info() override;
    int get_driver_info(const char* key, char* buffer, int* length, int index) override;
    int get_driver_info(const char* key, int* value, int index) override;
    int set_driver_info(const char* key, const char* text, int index) override;
    int set_driver_info(const char* key, int value, int index) override;
    int set_disable_fax_dialog(bool flag) override;
    int write_driver_info(const char* printerName, int driverType) override;
    void make_ps_driver_name(int driverLang) override;
    int refresh_model_options() override;

    // Operations of this option object.
    virtual int open_driver_info(const char* printerName, bool readOnly, int infoType, int accessType);
    virtual int set_zrn_option(const char* key, const char* value);
    virtual int set_zrn_option(const char* key, int value);
    virtual int set_model_option(const char* key, int value);
    virtual int check_input_tray_for_device(int* tray) const;
    virtual bool is_valid_nup_type(int nupType) const;
    virtual int normalize_input_tray(int* tray) const;
    virtual int exec_adc(CQMTDeviceInfoZRN_DMA* info);
    virtual int set_driver_info_model(CQMTDeviceInfoZRN_DMA* info);
    virtual int check_input_tray_for_module(int* tray, int trayModule) const;

    bool has_pending_values() const;

    // Model values read from the device, for the host's display and for checks.
    struct ModelValues {
        int paperSizeGroup = 1;
        int paper8K16K = 0;
        int passwordMin = 0;
        int customUserPrompt = 0;
        int faxType = 0;
        uint32_t faxNumEntryRange = 67536;
        bool sipFax = false;
        bool trayFlagA = false;
        bool trayFlagB = false;
    };
    const ModelValues& model_values() const { return m_model; }

private:
    int set_nup_number(int value);
    int device_address(const char** out) const;
    int check_set_allowed() const;
    int set_number_key(const char* key, int value, int index);
    int set_text_key(const char* key, const char* text, int index);

    ModelValues m_model;
};
