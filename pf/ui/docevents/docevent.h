// The print-time document events of the configuration plug-in: the one entry the plug-in object
// forwards every event to, the per-printer-handle registry of event objects, and the event
// object itself. An object lives from the CREATEDCPRE of a device context to its DELETEDC; at
// the start of each document it sets up the settings from the DEVMODE, fills the job
// information record and hands the rendering side the job data stream (renderdata.h).
#pragma once
#include <windows.h>
#include <win/printoem.h>

#include <memory>
#include <string>
#include <vector>

#include "docevents/eventsettings.h"
#include "jobheader/jobinfo.h"
#include "jobheader/renderdata.h"
#include "model/devicemodelmgr.h"
#include "outside/ddmsession.h"
#include "pagecontent/headerfooter.h"
#include "pagecontent/pagejob.h"

namespace Kwpf {

class CDeviceDescription_PlugIn;

// Driver kinds the entry is called with.
constexpr int kDocEventDriverPS = 1;
constexpr int kDocEventDriverUni = 3;

// The mutexes whose presence says the numbered settings channel of outside programs is running.
extern const char kDdmMutexPS[];   // "Local\Mutex for DDM IF"
extern const char kDdmMutexUni[];  // "Local\Mutex for UniDrv DDM IF"

// Job modes of a document.
constexpr BYTE kJobModeStarting = 1;     // between STARTDOCPRE and STARTDOCPOST
constexpr BYTE kJobModeNoRenderer = 2;   // the renderer did not see this document's start
constexpr BYTE kJobModeRenderer = 3;     // the renderer saw it: data goes to it directly

constexpr DWORD kDeviceStateSize = 12;
// The most bytes taken from one device-data answer of the rendering side.
constexpr DWORD kMaxDeviceDataSize = 1u << 20;
// The largest DEVMODE a renderer can answer (dmSize and dmDriverExtra are 16-bit).
constexpr DWORD kMaxRendererDevmodeSize = 0xFFFFu * 2;
// Characters of the document name kept for the header and footer.
constexpr size_t kDocumentNameMax = 260;

// Print host states.
constexpr BYTE kPrintHostUnknown = 0;
constexpr BYTE kPrintHostNo = 1;
constexpr BYTE kPrintHostYes = 2;

// The account record's owner, account, domain and password from the outside authentication
// prompt's answers (each cut to its field); the billing ID and its password emptied.
void FillAccountFromPrompt(JobInfoAccount& account, const JobInfoPromptArea& answers);

// The registration page address: only http and https addresses are opened.
bool IsWebAddress(const std::string& url);

class IDataMgr;

// The most bytes of a one-time fax control file.
constexpr DWORD kMaxFaxOneTimeFileSize = 25711;

// Whether the account popup (the user-details dialog) is wanted for a job of this type.
bool IsAccountPopupNeeded(IDeviceModelMgr* manager, const std::string& jobType);
// Shows the user-details dialog over the data manager's settings; its result (1 OK, 2 Cancel;
// 2 when it cannot be shown). Anything but OK shows message 76.
int ShowEnterUserDetailsDialog(IDataMgr* dataMgr, HWND parent);
// The fax control lines of the fax library's text or a one-time file: only the "@PJL SET" and
// "@PJL COMMENT" lines made of printable characters, each ended by a line feed.
std::string FilterFaxControlLines(const std::string& text);
// Whether a one-time fax file path names a plain file directly inside the temporary folder.
bool IsOneTimeFaxFilePath(const std::u16string& path, const std::u16string& tempFolder);

class CDocEvent {
public:
    // The entry of IOemUI::DocumentEvent: the filter query is answered here, CREATEDCPRE makes
    // the printer handle's object and every other event goes to it. Answers
    // DOCUMENTEVENT_SUCCESS, DOCUMENTEVENT_UNSUPPORTED or DOCUMENTEVENT_FAILURE.
    static INT HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                   PVOID pvOut, IPrintCoreHelper* helper, int driverKind);
    // Makes and registers the object of a printer handle (replacing one that is there); null
    // for an unknown driver kind.
    static CDocEvent* Create(HANDLE hPrinter, int driverKind);
    // Destroys the printer handle's object; false when there was none.
    static bool Remove(HANDLE hPrinter);
    // The registered object of a printer handle, or null (tests).
    static CDocEvent* Find(HANDLE hPrinter);

    CDocEvent(HANDLE printer, int driverKind);
    CDocEvent(const CDocEvent&) = delete;
    CDocEvent& operator=(const CDocEvent&) = delete;

    virtual ~CDocEvent();                                                                    // 0
    virtual INT Dispatch(INT iEsc, HDC hdc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                         IPrintCoreHelper* helper);                                          // 1
    virtual INT OnCreateDCPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);             // 2
    virtual INT OnCreateDCPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);            // 3
    virtual INT OnResetDCPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);              // 4
    virtual INT OnResetDCPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);             // 5
    virtual INT OnStartDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);             // 6
    virtual INT OnStartDocPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);            // 7
    virtual INT OnStartPage(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);               // 8
    virtual INT OnEndPage(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);                 // 9
    virtual INT OnEscape(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);                  // 10
    virtual INT OnAbortDoc(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);                // 11
    virtual INT OnEndDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);               // 12
    virtual INT OnEndDocPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);              // 13
    virtual INT OnDeleteDC(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);                // 14
    // Finds the plug-in's block in the DEVMODE copy and sets the OEM block pointer (null when
    // there is none).
    virtual void LocateOemDevmode() = 0;                                                     // 15
    // The offset of the plug-in's block inside the DEVMODE's driver-private part; 0 when the
    // part is too short to say.
    virtual DWORD GetOemDevmodeOffset(const DEVMODEW* devmode) = 0;                          // 16
    virtual INT SendRenderData();                                                            // 17
    virtual DWORD GetDevmodeQueryId() = 0;                                                   // 18
    virtual INT AddSettings(CRenderSendData& collector);                                     // 19
    virtual INT AddJobInfo(CRenderSendData& collector);                                      // 20
    virtual bool BuildSettingsBlob(std::vector<BYTE>& blob);                                 // 21
    virtual INT AddFaxCoverSheet(CRenderSendData& collector);                                // 22
    virtual INT SendToRenderer(CRenderSendData& collector);                                  // 23
    virtual INT CheckAccounting();                                                           // 24

    // Settings set-up: binds the settings manager to the description, the printer, the helper
    // and the DEVMODE copy. -1 when the manager's Init failed, else 1.
    INT SetupSettings();
    // Adopts a DEVMODE (dmSize + dmDriverExtra bytes, at most `available` when that is not 0);
    // keepPrivate 1 keeps the driver-private part of the copy held before when the sizes agree.
    // Returns the size of the new copy, 0 when nothing was adopted.
    DWORD SetDevmode(const DEVMODEW* devmode, int keepPrivate, DWORD available = 0);
    // Asks the renderer for its DEVMODE and adopts it.
    void QueryRendererDevmode(int keepPrivate);
    // Applies the renderer's copy of the settings item once per document.
    void FetchRendererSettings();
    // Start-of-job checks: job type into member 17, the job-settings check, the form-job test
    // and check (the notice of a form job on a shared network queue).
    void ResolveJobType();
    INT CheckSecurePrint(IDataMgr* dataMgr, HWND parent);
    INT CheckJobSettings();
    bool IsFormJobOnSharedQueue();
    bool CheckFormJob();
    bool IsJobTypeLocked() const { return jobTypeLocked_ != 0; }

    // The job information file may be used for this queue.
    bool MayUseJobInfoFile();
    // Writes the stream to the job information file of the document; true when every byte was
    // written.
    bool WriteJobInfoFile(const BYTE* stream, DWORD size);
    // Deletes the job information file of a document that is cancelled after it was written.
    void DiscardJobInfoFile();
    // Sends the stream in a separate one-page job; S_OK or E_FAIL.
    HRESULT SendInSeparateJob(const BYTE* stream, DWORD size);
    // Whether this process is the 64-bit print host of 32-bit applications (decided once).
    bool IsPrintHost();
    // The imageable area of the job's paper (left, top, right, bottom in micrometres); false when
    // the paper or its area cannot be read.
    bool GetCurrentImageableArea(int32_t area[4]);

    // State (tests and the derived event classes).
    CDeviceModelMgr& GetManager() { return manager_; }
    CJobInfo& GetJobInfo() { return jobInfo_; }
    const DEVMODEW* GetDevmodeCopy() const { return devmode_; }
    BYTE* GetOemDevmode() const { return oemDevmode_; }
    HANDLE GetPrinter() const { return printer_; }
    HDC GetDC() const { return hdc_; }
    int GetDriverKind() const { return driverKind_; }
    BYTE GetJobMode() const { return jobMode_; }
    bool IsJobModeKnown() const { return jobModeKnown_ != 0; }
    bool IsDocumentStarted() const { return documentStarted_ != 0; }
    bool IsReinitPending() const { return reinitPending_ != 0; }
    DWORD GetSpoolerJobId() const { return spoolerJobId_; }
    bool IsPromptAnswered() const { return promptAnswered_ != 0; }
    void SetPromptAnswered(bool answered) { promptAnswered_ = answered ? 1 : 0; }
    // The fax block of the document (the fax dialog's answer); empty when there is none.
    void SetFaxData(std::vector<BYTE> data) { faxData_ = std::move(data); }
    const std::vector<BYTE>& GetFaxData() const { return faxData_; }
    bool HasFaxData() const;
    bool IsModulePinned() const { return modulePinned_; }
    // The settings exchange of an outside program, or null (tests).
    CDdmEscapeSession* GetDdmSession() const { return ddmSession_.get(); }

protected:
    // Sends one private escape to the device context.
    int Escape(DWORD code, DWORD inputSize, const void* input, DWORD outputSize, void* output);
    // Sends ESC_QUERY with an 8-byte answer; the answer's first word, or 0 when it failed.
    DWORD QueryWord(DWORD id);
    // Whether a settings item is the one this object sent and the settings are still those it
    // was made from.
    bool IsSentSettingsItem(const char* item, DWORD size) const;
    // Reads DocEventCreateJobType; false when it cannot be read.
    bool ReadCreateJobType(int& value);
    // The one-time fax file: true when it gave the fax control text (and is gone).
    bool TakeOneTimeFaxFile();
    // The fax dialog of the fax library; 1 when it was confirmed.
    INT RunFaxDialog(IDataMgr* dataMgr, HWND parent);
    void FillJobInformation();
    void NotifyDocumentMonitor();
    void OpenRegistrationPage();
    bool CheckNameTexts();

    // Fields, in this order.
    BYTE* oemDevmode_ = nullptr;
    DEVMODEW* devmode_ = nullptr;  // owned block of dmSize + dmDriverExtra bytes
    HANDLE printer_ = nullptr;
    HDC hdc_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    CDocEventSettings manager_;
    IPrintCoreHelper* helper_ = nullptr;
    BYTE documentStarted_ = 0;
    BYTE jobModeKnown_ = 0;
    BYTE reinitPending_ = 0;
    BYTE jobTypeLocked_ = 0;
    BYTE jobMode_ = 0;
    BYTE printHostState_ = kPrintHostUnknown;
    int driverKind_ = 0;
    CJobInfo jobInfo_;
    BYTE promptAnswered_ = 0;
    std::vector<BYTE> faxData_;
    DWORD spoolerJobId_ = 0;
    BYTE settingsInitialised_ = 0;
    BYTE rendererSettingsFetched_ = 0;
    std::unique_ptr<CDdmEscapeSession> ddmSession_;

private:
    friend class CDocEventRegistryAccess;
    // The module reference this object took when it was registered (released with it).
    bool modulePinned_ = false;
    // The settings item sent at this document's start and the manager's change count when it
    // was made: while the count stays the same, the item holds the settings as they are.
    std::vector<char> sentSettings_;
    DWORD sentSettingsChanges_ = 0;
    bool sentSettingsKept_ = false;
};

// The PostScript core's event object (driver kind 1): the plug-in's block sits behind the core's
// part, whose size is the word at byte 114 of the driver-private part. Each page start hands the
// watermark's PostScript to the renderer.
class CDocEventPS : public CDocEvent {
public:
    explicit CDocEventPS(HANDLE printer) : CDocEvent(printer, kDocEventDriverPS) {}
    ~CDocEventPS() override;
    INT OnStartDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    INT OnStartPage(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    void LocateOemDevmode() override;
    DWORD GetOemDevmodeOffset(const DEVMODEW* devmode) override;
    DWORD GetDevmodeQueryId() override { return ESC_QUERY_DEVMODE_PS; }

    // Sends a text for an injection point in blocks of at most 65,535 bytes; an empty text still
    // goes as one block.
    void SendPageText(WORD injectionPoint, const std::string& text);
    WORD GetPageIndex() const { return pageIndex_; }

private:
    struct PageWatermarkTexts {
        std::string background, procedure, foreground;
    };
    void SendPageWatermark();
    bool BuildPageWatermarkTexts(PageWatermarkTexts& texts);

    WORD pageIndex_ = 0;
    std::unique_ptr<PagePostScriptBlock> pageBlock_;  // made on first use, reused
};

// The Unidrv core's event object (driver kind 3, PCL and ZRN): the core's part size is the word
// at byte 8 of the driver-private part. It exchanges the numbered escapes with the Unidrv
// rendering plug-in and draws the page overlays at each page end.
class CDocEventPCLZRN : public CDocEvent {
public:
    explicit CDocEventPCLZRN(HANDLE printer) : CDocEvent(printer, kDocEventDriverUni) {}
    ~CDocEventPCLZRN() override;
    INT OnResetDCPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    INT OnStartDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    INT OnStartDocPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    INT OnEndPage(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    INT OnEndDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
    void LocateOemDevmode() override;
    DWORD GetOemDevmodeOffset(const DEVMODEW* devmode) override;
    INT SendRenderData() override;
    DWORD GetDevmodeQueryId() override { return ESC_QUERY_DEVMODE_UNI; }

    // The overlays of the page that ends (lastPage 0) or of the document's end (1).
    INT PageOverlays(DWORD lastPage);
    // A job in the print host that cannot carry its overlays is refused.
    bool IsOverlayRefused();

    const std::vector<BYTE>& GetQrzDeviceBytes() const { return qrzDeviceBytes_; }
    const std::vector<BYTE>& GetExtraDeviceBytes() const { return extraDeviceBytes_; }
    const BYTE* GetDeviceState() const { return deviceState_; }
    const std::u16string& GetDocumentName() const { return documentName_; }

private:
    void EnsureHeaderFooter();
    void QueryDeviceData(DWORD code, std::vector<BYTE>& into);
    bool AddPage();
    void EndAddedPage();
    INT DrawWatermark(const PclPageRecord& record);
    bool DrawWatermarkOverlay(const PclPageRecord& record);
    INT PrintHeaderFooter(const PclPageRecord& record, DWORD lastPage);
    INT AddQrzItems(CRenderSendData& collector);
    bool IsQrzInteractionEnabled();

    std::vector<BYTE> headerFooterBlock_;  // 768 bytes once made
    std::unique_ptr<CHeaderFooterPrinter> headerFooter_;
    std::u16string documentName_;
    BYTE deviceState_[kDeviceStateSize] = {};
    std::vector<BYTE> qrzDeviceBytes_;
    std::vector<BYTE> extraDeviceBytes_;
};

}  // namespace Kwpf
