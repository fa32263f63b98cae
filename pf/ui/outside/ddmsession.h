// The settings exchange of outside programs (escape 4608): an outside program announces itself
// with a named mutex, opens a device context on the printer and sends request blocks; the
// document events hand each escape to the exchange, which loads the printer's default DEVMODE
// into its own settings manager, answers item requests on it and writes it back on request.
#pragma once
#include <windows.h>
#include <win/printoem.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/devicemodelmgrddm.h"

namespace Kwpf {

constexpr int kDdmEscape = 4608;

// Request kinds.
constexpr uint16_t kDdmRequestControl = 0;
constexpr uint16_t kDdmRequestSize = 1;
constexpr uint16_t kDdmRequestGet = 2;
constexpr uint16_t kDdmRequestSet = 3;

// Control items.
constexpr uint16_t kDdmItemOpen = 1000;
constexpr uint16_t kDdmItemLoad = 1001;
constexpr uint16_t kDdmItemStore = 1002;

// Data items.
constexpr uint16_t kDdmItemAll = 1;
constexpr uint16_t kDdmItemDevmode = 2;
constexpr uint16_t kDdmItemFontSubstitution = 3;
constexpr uint16_t kDdmItemSecurityWatermark = 4;
constexpr uint16_t kDdmItemWatermarkNames = 5;
constexpr uint16_t kDdmItemWatermark = 6;
constexpr uint16_t kDdmItemMarginsList = 9;
constexpr uint16_t kDdmItemMarginsEntry = 10;
constexpr uint16_t kDdmItemMarginsRecord = 11;
constexpr uint16_t kDdmItemAutoConfig = 12;

// Result codes.
constexpr int32_t kDdmOk = 1;
constexpr int32_t kDdmTooSmall = -5;
constexpr int32_t kDdmWrongSize = -8;
constexpr int32_t kDdmFailed = -10;
constexpr int32_t kDdmNoSuchPaper = -21;
constexpr int32_t kDdmNoSuchWatermark = -22;
constexpr int32_t kDdmNotReopened = -26;
constexpr int32_t kDdmAutoConfigFailed = -27;  // run result 1; results 2 to 8 give -28 to -34
constexpr int32_t kDdmNoAddress = -28;

// The head of a request block; `size` data bytes follow it.
#pragma pack(push, 1)
struct DdmEscapeRequest {
    int32_t result;
    uint16_t kind;
    uint16_t item;
    uint32_t flags;
    uint32_t size;
};
#pragma pack(pop)
static_assert(sizeof(DdmEscapeRequest) == 16, "request block layout");

// One watermark's settings as the exchange keeps them.
struct WatermarkDesc {
    std::vector<BYTE> record;
};

class CDdmEscapeSession {
public:
    // Opens an exchange for escape 4608 with kind 0 and item 1000 (mode 1 with flag bit 0);
    // anything else: null, nothing written. `inputSize` is the escape's input size.
    static CDdmEscapeSession* Open(HANDLE printer, IPrintCoreHelper* core, int escape, void* input, int inputSize);
    // Public number of item 1 to item id and back; 0 when there is none.
    static DdmItemId PublicNumberToItemId(uint16_t number);
    static uint16_t ItemIdToPublicNumber(DdmItemId id);

    CDdmEscapeSession(HANDLE printer, IPrintCoreHelper* core, int mode);
    CDdmEscapeSession(const CDdmEscapeSession&) = delete;
    CDdmEscapeSession& operator=(const CDdmEscapeSession&) = delete;
    virtual ~CDdmEscapeSession();

    // Every later escape: false when it is not handled (the result field is then left alone).
    virtual bool HandleEscape(IPrintCoreHelper* core, int escape, void* input, int inputSize, bool postScript);

    // State (tests).
    CDeviceModelMgrDdm* GetManager() const { return manager_.get(); }
    const DEVMODEW* GetDevmode() const { return reinterpret_cast<const DEVMODEW*>(devmode_.data()); }
    DWORD GetDevmodeSize() const { return static_cast<DWORD>(devmode_.size()); }
    int GetMode() const { return mode_; }
    const std::u16string& GetTempFilePath() const { return tempFile_; }

private:
    // One request: data and size are the data area the block really holds.
    struct Request {
        DdmEscapeRequest* head;
        BYTE* data;
        uint32_t size;
        bool postScript;
    };

    int32_t Load(bool postScript);
    int32_t Store(uint32_t flags);
    int32_t DevmodeItem(const Request& request);
    int32_t AllItems(const Request& request);
    int32_t GetAllItems(const Request& request, uint32_t total, const std::vector<DdmItemId>& ids,
                        const std::vector<uint32_t>& sizes, const std::vector<int32_t>& classes);
    int32_t SetAllItems(const Request& request);
    int32_t FontSubstitutionItem(const Request& request);
    int32_t SecurityWatermarkItem(const Request& request);
    int32_t WatermarkNamesItem(const Request& request);
    int32_t WatermarkItem(const Request& request);
    int32_t MarginsListItem(const Request& request);
    int32_t MarginsEntryItem(const Request& request);
    int32_t MarginsRecordItem(const Request& request);
    int32_t AutoConfigItem(const Request& request);

    // The plug-in's part of the held DEVMODE; null when the core's part claims more than the
    // DEVMODE holds.
    void* LocatePrivatePart(bool postScript);
    void BindManager(bool postScript);
    void FillLists();
    void LoadFontSubstitutions();
    bool StoreFontSubstitutions(HANDLE printer);
    bool StoreSecurityWatermark();
    bool EnsureTempFile();
    // A settings file named by the DEVMODE may be used: the exchange's own or one the driver
    // registered.
    bool IsKnownSettingsFile(const std::string& utf8Path);
    const std::pair<int, const char*>* MarginSidesInUse();
    int32_t ReadEntryMargins(const std::string& base);
    int32_t WriteEntryMargins(const std::string& base);
    void RefreshCapabilities(HANDLE printer, DWORD scope);

    std::unique_ptr<CDeviceModelMgrDdm> manager_;
    IPrintCoreHelper* core_;
    HANDLE printer_;
    std::vector<BYTE> devmode_;  // dmSize + dmDriverExtra bytes, empty until loaded
    bool loaded_ = false;
    bool postScript_ = true;
    int mode_;
    std::map<std::string, std::string> fontSubstitutions_;
    std::u16string tempFile_;
    std::map<std::string, WatermarkDesc> predefinedWatermarks_;
    std::map<std::string, WatermarkDesc> userWatermarks_;
    uint16_t margins_[4] = {};
    std::vector<std::string> marginsEntries_;
    std::vector<BYTE> securityWatermark_;
};

}  // namespace Kwpf
