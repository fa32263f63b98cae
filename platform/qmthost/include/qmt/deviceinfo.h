// QMTPluginUtil: the settings of an installed printer driver as the driver library exposes them.
//
// This framework build keeps each installed driver's settings in one file below a store folder
// (QmtDriverStore::SetRoot, else $QMT_DRIVER_STORE, else "./qmt-drivers"), named by the printer
// name in hexadecimal. A store is written whole to a temporary file and renamed over the old one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "qmt/qmtresult.h"

namespace QmtDriverStore {
QMT_API void SetRoot(const std::string& folder);
QMT_API std::string Root();
// Installs a driver for a printer with its driver job type and driver structure version.
QMT_API int Install(const char* printerName, int jobType, uint32_t structVersion);
QMT_API bool IsInstalled(const char* printerName);
// The store file of a printer, or an empty text for an unusable printer name.
QMT_API std::string FileOf(const char* printerName);
}  // namespace QmtDriverStore

// Whether a text can name a device on the network: an IPv4 or IPv6 address or a host name.
QMT_API bool QmtIsValidAddressText(const char* address);

// One row of the DDM option table: a driver-option flag bit and the driver option it sets.
struct QMTDdmOptionEntry {
    uint32_t flagBit;
    int driverOption;
};

class QMT_API CQMTDeviceInfoZRN_DMA {
public:
    explicit CQMTDeviceInfoZRN_DMA(const char* printerName);
    virtual ~CQMTDeviceInfoZRN_DMA();

    int Load(bool readOnly, int infoType, int accessType);
    int Save();
    int ExecADC(const char* address, const char* community);
    int Termination();
    int GetPrinterDriverStructVersion(uint32_t* out) const;
    int GetDriverJobType(int* out) const;

    // Generic access by "Driver_" key; index selects an entry of repeated settings.
    int get_driver_info(const char* key, int* value, int index) const;
    int get_driver_info(const char* key, char* buffer, int* length, int index) const;
    int set_driver_info(const char* key, int value, int index);
    int set_driver_info(const char* key, const char* text, int index);

    // Model values.
    int SetFAXType(int value);
    int SetDDMOption(uint32_t flags, const QMTDdmOptionEntry* table, int count);
    int SetSipFAX(bool value);
    int SetFAXNumEntryRange(uint32_t value);
    int SetExtensionPort(bool value);
    int SetNetworkAddressIPv6(const char* address);
    int SetPaperSizeGroup(int value);
    int Set8K16KPaperSize(int value);
    int SetPaswordMin(int value);
    int SetCustomUserPrompt(int value);
    int SetDisableFAXDialog(bool value);
    int SetFAXOptionForNumberType(int value);
    int SetFAXNumberType(int value, int index);
    int SetFAXLineType(int value, int index);
    int SetFAXRecipientNumber(const char* text, int index);

    // Job settings.
    int SetDuplex(int value);
    int SetNup(int nupType, int nupNumber);
    int GetDriverInfoNupType(int* out) const;
    int GetOptionTrayModule(int* out) const;
    int GetHCFType(int* out) const;
    int GetPopupAccountType(int* out) const;
    int SetPopupAccountType(int value);
    int GetUserIDType(int* out) const;
    int SetUserIDType(int value);
    int GetDispBeforeSetting(int* out) const;
    int SetDispBeforeSetting(bool value);
    int GetDispUserIDAsterisk(int* out) const;
    int SetDispUserIDAsterisk(bool value);
    int GetDispAccountIDAsterisk(int* out) const;
    int SetDispAccountIDAsterisk(bool value);
    int GetUserID(char* buffer, int* length) const;
    int SetUserID(const char* text);
    int GetAccountID(char* buffer, int* length) const;
    int SetAccountID(const char* text);
    int GetChargeUserID(char* buffer, int* length) const;
    int SetChargeUserID(const char* text);
    int Get2ColorPrint(int* out) const;
    int Set2ColorPrint(int value);
    int GetDualColorMode(int* out) const;
    int SetDualColorMode(int value);

    // Passwords are kept only in a protected form; the getters give that form.
    int GetConfidentialPasswordEncrypt(char* buffer, int* length) const;
    int SetConfidentialPasswordEncrypt(const char* text);
    int GetUserIDPasswordEncrypt(char* buffer, int* length) const;
    int SetUserIDPasswordEncrypt(const char* text);
    int GetChargeUserIDPasswordEncrypt(char* buffer, int* length) const;
    int SetChargeUserIDPasswordEncrypt(const char* text);

    // Recovers a password from its protected form (the driver does this when it prints).
    static int UnprotectPassword(const char* protectedText, std::string* out);

private:
    using Key = std::pair<std::string, int>;
    int get_number(const char* key, int index, int* out) const;
    int get_text(const char* key, int index, char* buffer, int* length) const;
    int put_number(const char* key, int index, int value);
    int put_text(const char* key, int index, const std::string& text);
    int put_protected(const char* key, const char* text);

    std::string m_printerName;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_adcRunning = false;
    int m_infoType = 0;
    int m_jobType = 0;
    uint32_t m_structVersion = 0;
    std::map<Key, int> m_numbers;
    std::map<Key, std::string> m_texts;
};
