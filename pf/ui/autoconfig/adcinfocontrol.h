// Device auto-configuration: asks the printer over the network, through the maker's
// device-communication library, which options are installed and what paper each input tray
// holds, and writes the answers into the driver's settings. One object serves one run.
#pragma once
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "autoconfig/adcbinding.h"

namespace Kwpf {

class IDataMgr;

// The modes of a run.
constexpr uint16_t kAdcModeReport = 1;   // configure, keep the address and community the device used
constexpr uint16_t kAdcModeAddress = 2;  // only ask for the device's address
constexpr uint16_t kAdcModeQuiet = 3;    // configure with a short timeout, store nothing about the link

// A run's whole time with the device: the device is asked nothing more once it is up, and the
// run fails as a device that does not answer in time fails (after the answer it is waiting for,
// which the library's own timeout bounds). A device that answers each question slowly, or an
// answer a byte at a time, cannot hold the sheet or the caller for longer.
constexpr std::chrono::milliseconds kAdcRunTimeLimit{10000};

// Strings of the run's texts in the description's string libraries.
constexpr UINT kAdcLanguageIdString = 8308;
constexpr UINT kAdcReportDoneString = 30107;
constexpr UINT kAdcReportFailedString = 30108;

// Whether a text is a host name or an IP literal (the only addresses kept or linked to).
bool IsHostNameOrIpLiteral(const std::string& address);

class CADCInfomationControl final {
public:
    CADCInfomationControl(HWND parent, IDataMgr* dataMgr);
    CADCInfomationControl(const CADCInfomationControl&) = delete;
    CADCInfomationControl& operator=(const CADCInfomationControl&) = delete;
    ~CADCInfomationControl() = default;

    virtual int32_t Execute(uint16_t mode, std::string& networkAddress);
    virtual void ExecuteAndReport(std::string& networkAddress);
    virtual bool StoreConnectionSettings(int32_t result);
    virtual bool ApplyDeviceInformation();

    // For an outside program: a quiet run against the address and community it gives; the
    // printer's own address stays unless the run succeeds, its community always stays.
    int32_t ExecuteWithAddress(const std::string& networkAddress, const std::string& community);

    // How long a run may talk with the device (kAdcRunTimeLimit unless set).
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

private:
    bool PrepareConnection();
    int32_t OpenConnection();
    void CloseConnection();

    // Every question to the device goes through Asked, which keeps the first failure of the link
    // and, once the run's time is up, asks nothing more: the question fails as unanswered in time.
    template <class Question>
    int32_t Asked(Question question) {
        return Answered(IsTimeUp() ? kAdcNoAnswerInTime : question());
    }
    int32_t Answered(int32_t code);
    bool IsTimeUp() const;
    bool ReadBool(const char* attribute, std::string& value, uint16_t index = 0);
    bool ReadInt(const char* attribute, int32_t& value, uint16_t index = 0);
    std::string FirstDefault(const std::string& feature);
    bool IsHidden(const std::string& feature, const std::string& option);

    void ReadInstallableOptions(const std::list<std::string>& features);
    void ReadRomVersion();
    void ReadHcfTray();
    void ReadFinisher();
    void ReadPunch();
    void ReadTrayComposition();
    void ReadCreepSize(const std::string& feature, const char* attribute);
    void ReadLimitedColorPrint();
    void FetchTrayRecords();
    HRESULT ReadTrayPapers(std::map<std::string, std::string>& papers);
    std::string FindPaperSizeOption(int32_t width, int32_t length, int32_t mediumCode);
    std::string MapPaperTypeName(const std::string& name);
    std::string MapPaperColorName(const std::string& name);
    void SetCustomName(const std::string& option, const std::string& customName);
    bool WriteOption(const std::string& feature, const std::string& option);

    IDataMgr* dataMgr_;
    AdcHandle device_ = nullptr;
    HWND parent_;
    uint16_t languageId_ = 0;
    uint16_t mode_ = 0;
    std::string deviceLibrary_;
    std::string systemObjectId_;
    std::string libraryPath_;
    std::string resourceLibrary_;
    std::string driverName_;
    std::string portName_;
    std::string networkAddress_;
    std::string communityName_;
    std::map<std::string, std::string> options_;
    int32_t trayCountExResult_ = 1;
    int32_t trayCountResult_ = 1;
    uint16_t inputTrayCount_ = 0;
    int32_t patternB_ = 0;
    // The device's input tray records, asked before anything is written, by device index; empty
    // when one of them could not be read.
    std::vector<std::vector<BYTE>> trayRecords_;
    // The first failure of the link while the device was asked (0: none): the device stopped
    // answering after the selection, and the run fails with that code, writing nothing.
    int32_t linkFailure_ = 0;
    std::chrono::milliseconds timeLimit_ = kAdcRunTimeLimit;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace Kwpf
