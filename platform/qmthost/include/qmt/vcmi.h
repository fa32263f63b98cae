// QMTPluginVCMICommon: the device and option bases that read a device's management data over the
// network, and the network stand-in the host uses to put devices on it.
#pragma once

#include <map>
#include <string>

#include "qmt/deviceinfo.h"
#include "qmt/pmd.h"

// The network as this framework build sees it: devices answer management queries by address.
// A device's answers are registered as text, one answer a line:
//   index <n> <status>      hardware-device table entry n with its status
//   detail <id> <number>    numeric detail value (id like "1.1.1")
//   input-trays <n>         number of input trays
//   fax-line-switching 0|1, fax-g4 0|1
//   default-access 0|1      whether the device offers the default access interface (default 1)
namespace QmtNet {
QMT_API int RegisterDevice(const char* address, const char* answers);
QMT_API void ForgetDevices();
}  // namespace QmtNet

class QMT_API CVCMINetworkAddress final : public IPmcNetworkAddress {
public:
    const char* get_address_string() const override { return m_text.c_str(); }
    int get_address_family() const override;
    std::string m_text;
};

class QMT_API CVCMICommonDevice : public CPmdDevice, public IPmdSNMPSetting {
public:
    CVCMICommonDevice(const char* productId, const char* modelName);
    ~CVCMICommonDevice() override;

    const char* get_model_name() const override;
    int get_network_address(const IPmcNetworkAddress** out) const override;
    int initialize(const char* address, const char* community) override;
    int initialize(const char* address) override;
    int query_interface(const char* iid, const void** out) const override;
    int query_interface(const char* iid, void** out) override;

    const char* get_read_community() const override { return m_community.c_str(); }

private:
    CVCMINetworkAddress m_address;
    std::string m_community;
    bool m_hasCommunity = false;
};

class QMT_API CVCMICommonOption : public CQMTOption {
public:
    explicit CVCMICommonOption(CVCMICommonDevice* device);
    ~CVCMICommonOption() override;

    using CQMTOption::get_option;
    using CQMTOption::set_option;
    using CQMTOption::set_option_for_PS_DMP;

    int refresh_options() override;
    int get_ps_driver_name(char* buffer, int* length) override;
    int get_driver_type(int* out) override;
    int set_option_for_PS_DMP(const char* key, const char* value) override;
    int set_option_for_PS_DMP(const char* key, int value) override;
    int is_available_driver_info(const char* key, int dataType) override;
    int get_driver_type_internal(const char* printerName) override;

    virtual int RefreshHRDeviceTable();
    virtual bool HasDeviceIndex(int index) const;
    virtual int GetDeviceIndexStatus(int index, int* status) const;
    virtual int CheckDeviceType(int* out);
    virtual int ParseRomVersion(const char* text, int* out);
    virtual int RefreshPrtInputTable();
    virtual int RefreshPrtInputTableDetail();
    virtual bool HasInputIndex(int index) const;
    virtual int RefreshPrtOutputTable();
    virtual bool HasOutputIndex(int index) const;
    virtual int RefreshPrtMediaPathTable();
    virtual int RefreshPrtMarkerSuppliesTable();
    virtual int RefreshMemorySize();
    virtual int RefreshSysDesc();
    virtual int refresh_model_options();
    virtual int refreshFaxG4();
    virtual int refreshFaxLineSwithching();
    virtual int refreshFaxMemory();
    virtual int GetMIB(const char* oid, int* value);
    virtual int GetMIB(const char* oid, char* buffer, int* length);
    virtual int GetMIBs(const char* const* oids, int count, int* values);
    virtual int set_driver_info_ZRN(const char* printerName);
    virtual int set_driver_info_QPL2(const char* printerName);
    virtual int set_driver_info_ZRN_DMA(CQMTDeviceInfoZRN_DMA* info);
    virtual int set_driver_info_PCL(const char* printerName);
    virtual int set_driver_info_PCL_KWPS(const char* printerName);
    virtual int set_driver_info_NQPL(const char* printerName);
    virtual int set_option_header_info(const char* key, int value);
    virtual bool is_valid_header_print_position(int value) const;
    virtual int set_option_ttfont_type_ZRN(int value);
    virtual int set_option_ttfont_type_QPL2(int value);
    virtual int set_option_ttfont_type_PCL(int value);
    virtual int set_option_ttfont_type_PCL2(int value);
    virtual int get_default_fax_max_speed_dial(int* out);
    virtual int get_interposer_papersize(int* out);
    virtual int get_vcm_hrdev_detail_value_integer(const char* detailId, int* out);
    virtual int get_vcm_hrdev_detail_value_string(const char* detailId, char* buffer, int* length);
    virtual int get_proprietary_prtinput(int index, int* out);
    virtual int get_character_set(int* out);
    virtual int cnv_UTF8_to_multibyte(const char* utf8, char* buffer, int* length);

    // Header-and-footer keys in the order the header values are kept.
    static constexpr int kHeaderKeyCount = 10;
    static const char* const kHeaderKeys[kHeaderKeyCount];
    static int header_key_index(const char* key);

protected:
    CVCMICommonDevice* m_device;

    // Device information, read by refresh_options.
    bool m_hasDeviceInfo = false;
    int m_inputTrayCount = 0;
    bool m_faxLineSwitching = false;
    bool m_faxG4 = false;
    std::map<int, int> m_deviceIndexes;        // hardware-device table: index -> status
    std::map<std::string, int> m_details;      // numeric detail values
    std::string m_readError;

    // Pending option values ("unset" is -1 unless said otherwise).
    int m_duplex = -1;
    int m_nupType = -1;
    int m_nupNumber = 0;
    int m_inputTray = -1;
    int m_colorMode = -1;
    char m_headerFontName[32] = {};
    int m_header[kHeaderKeyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int m_ttFontType = -1;

    // PostScript driver values.
    std::map<std::string, std::string> m_psTexts;
    std::map<std::string, int> m_psNumbers;

    // Held driver information.
    CQMTDeviceInfoZRN_DMA* m_driverInfo = nullptr;
    bool m_driverInfoReadOnly = false;
    int m_driverJobType = -1;
    bool m_driverInfoOpened = false;
    int m_driverInfoState = 0;
};
