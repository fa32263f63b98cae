// The document-event object of one printer handle: DEVMODE copy, settings set-up and the
// document's start, pages and reset.
#include "docevents/docevent.h"
#include "controls/addresscheck.h"
#include "docevents/docmonjob.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "base/localetext.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/dxdloader.h"
#include "description/resourceaccess.h"
#include "model/charcheck.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"
#include "settings/privatedm.h"
#include "settings/secwatermark.h"
#include "uihost/docpropfile.h"

namespace Kwpf {

namespace {

// Store kind of the settings the manager loads once per object.
constexpr DWORD kSettingsStoreKind = 4;
// The string that follows the mailbox feature's name in the destination text.
constexpr UINT kMailboxTextId = 26100;

// The value of the 16-bit word at `at` of the driver-private part, or 0 when the part has fewer
// than `minimumExtra` bytes.
DWORD CoreWord(const DEVMODEW* devmode, DWORD at, DWORD minimumExtra) {
    // The word is little-endian, low byte first: bytes 0x34 0x02 give 0x0234, which is 564. The
    // private part begins right after dmSize bytes, not after sizeof(DEVMODEW), because the public
    // part may be shorter or longer than the structure this code is built with. Callers pass a
    // minimum that covers both bytes read.
    if (!devmode || devmode->dmDriverExtra < minimumExtra) return 0;
    const BYTE* part = reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize;
    return static_cast<DWORD>(part[at]) | (static_cast<DWORD>(part[at + 1]) << 8);
}

// Copies a UTF-16 text into a fixed field of the account record (cut to fit, terminated).
void PutField(WCHAR* field, size_t capacity, const WCHAR* text) {
    // One place is held back for the terminator, so a capacity of 33 takes at most 32 characters
    // and cuts a 40-character text after the 32nd.
    size_t n = 0;
    if (text) {
        while (n + 1 < capacity && text[n]) {
            field[n] = text[n];
            ++n;
        }
    }
    // Zeroes the whole rest of the field, not just one terminator, so nothing of a longer earlier
    // value, such as a password, stays behind a shorter one. A null text therefore empties the
    // field.
    for (size_t k = n; k < capacity; ++k) field[k] = 0;
}

}  // namespace

// The numbers are capacities in WCHARs with the terminator included: 33 holds 32 characters, 65
// holds 64 and 179 holds 178. They must not exceed the lengths of the fields in JobInfoAccount,
// since PutField writes all of them. The flags are left alone; FillJobInformation sets them
// separately.
void FillAccountFromPrompt(JobInfoAccount& account, const JobInfoPromptArea& answers) {
    PutField(account.jobOwnerName, 33, answers.userId);
    PutField(account.accountId, 33, answers.accountId);
    PutField(account.domainId, 65, answers.domain);
    PutField(account.jobOwnerPassword, 179, answers.password);
    PutField(account.billingId, 33, nullptr);
    PutField(account.billingIdPassword, 179, nullptr);
}

// The same rule as the URL box: an http or https address with a host, nothing the shell could
// take for a program or another scheme, no blanks, quotes or control characters.
bool IsWebAddress(const std::string& url) { return IsAcceptableUrl(Utf8ToWString(url)); }

// ---- Construction ------------------------------------------------------------------------------

CDocEvent::CDocEvent(HANDLE printer, int driverKind) : printer_(printer), driverKind_(driverKind) {}

// devmode_ comes from malloc in SetDevmode, hence free here. oemDevmode_ points into that same
// block, so it is cleared and never freed on its own.
CDocEvent::~CDocEvent() {
    std::free(devmode_);
    devmode_ = nullptr;
    oemDevmode_ = nullptr;
    ddmSession_.reset();
    faxData_.clear();
}

// A block counts as fax data when it holds at least one DWORD and that first DWORD is not 0; a
// block of 3 bytes, or one starting with four zero bytes, does not. memcpy avoids any alignment
// demand on the byte vector.
bool CDocEvent::HasFaxData() const {
    if (faxData_.size() < sizeof(DWORD)) return false;
    DWORD first = 0;
    std::memcpy(&first, faxData_.data(), sizeof first);
    return first != 0;
}

// ---- Escapes -------------------------------------------------------------------------------------

int CDocEvent::Escape(DWORD code, DWORD inputSize, const void* input, DWORD outputSize, void* output) {
    // Uses the device context that Dispatch stored for the current event, so it must run while an
    // event is being handled. ExtEscape returns a positive value on success, 0 when the escape is
    // not supported and a negative value on an error; for the size queries the callers read the
    // positive value as a byte count.
    return ExtEscape(hdc_, static_cast<int>(code), static_cast<int>(inputSize), static_cast<LPCSTR>(input),
                     static_cast<int>(outputSize), static_cast<LPSTR>(output));
}

// A result of 0 can mean a failed escape or a real answer of 0; the two cannot be told apart here.
DWORD CDocEvent::QueryWord(DWORD id) {
    EscQueryInput query{id, 0};
    EscQueryAnswer answer{0, 0};
    if (Escape(ESC_QUERY, sizeof query, &query, sizeof answer, &answer) <= 0) return 0;
    return answer.value;
}

// ---- Dispatch ------------------------------------------------------------------------------------

INT CDocEvent::Dispatch(INT iEsc, HDC hdc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                        IPrintCoreHelper* helper) {
    // Stored before anything else, because each escape sent while this event is handled goes
    // through hdc_.
    hdc_ = hdc;
    // The manager holds the core helper, so a changed pointer has to be bound again before the
    // handler reads any option. helper_ is assigned first because SetupSettings reads it. The
    // result is ignored: a failed set-up here does not stop the event.
    if (helper != helper_) {
        helper_ = helper;
        SetupSettings();
    }
    switch (iEsc) {
    case DOCUMENTEVENT_CREATEDCPRE: return OnCreateDCPre(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_CREATEDCPOST: return OnCreateDCPost(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_RESETDCPRE: return OnResetDCPre(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_RESETDCPOST: return OnResetDCPost(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_STARTDOCPRE: return OnStartDocPre(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_STARTPAGE: return OnStartPage(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ENDPAGE: return OnEndPage(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ENDDOCPRE: return OnEndDocPre(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ABORTDOC: return OnAbortDoc(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_DELETEDC: return OnDeleteDC(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ESCAPE: return OnEscape(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_ENDDOCPOST: return OnEndDocPost(cbIn, pvIn, cbOut, pvOut);
    case DOCUMENTEVENT_STARTDOCPOST: return OnStartDocPost(cbIn, pvIn, cbOut, pvOut);
    default: return DOCUMENTEVENT_UNSUPPORTED;
    }
}

// ---- Settings and DEVMODE --------------------------------------------------------------------------

INT CDocEvent::SetupSettings() {
    // The description and the printer handle are bound on the first call only. A description that
    // could not be loaded then is not asked for again by later calls.
    if (!settingsInitialised_) {
        if (!description_) {
            try {
                description_ = CDXDSingleton::GetInstance()->GetDescription(printer_);
            } catch (const std::exception&) {
                description_ = nullptr;  // the settings then stay unreadable; no job fails for it
            }
        }
        manager_.SetDeviceDescription(description_);
        manager_.SetPrinterHandle(printer_);
    }
    // The casts are unchecked, so driverKind_ must match the kind of helper that the driver core
    // really passed in.
    if (helper_) {
        if (driverKind_ == kDocEventDriverPS) {
            manager_.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(helper_));
        } else {
            manager_.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(helper_));
        }
    }
    // SetDevmode frees the old copy, so these pointers must be handed over again after a DEVMODE
    // was adopted. That is why QueryRendererDevmode is followed by SetupSettings throughout.
    if (devmode_) manager_.SetPublicDevmode(devmode_);
    if (oemDevmode_) manager_.SetOemDevmode(oemDevmode_);
    HRESULT init = S_OK;
    // Init needs both the DEVMODE and the plug-in's block in it. Without the block this step is
    // skipped and the call still reports success, since init keeps S_OK. Init runs again on each
    // call, while the stored settings are loaded only as long as the manager is not loaded.
    if (devmode_ && oemDevmode_) {
        init = manager_.Init(TRUE);
        if (!manager_.IsLoaded()) {
            manager_.LoadSettings(printer_, kSettingsStoreKind, true, false);
            if (CQrzInfo* qrz = manager_.GetQrzInfo()) qrz->Load(printer_, kSettingsStoreKind);
        }
    }
    settingsInitialised_ = 1;
    return FAILED(init) ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

// Copies first and frees the old block last, so the input may even point into the copy held now
// and a failed malloc leaves the object unchanged. With available 0 the claimed sizes are taken as
// they are, as OnCreateDCPre does.
DWORD CDocEvent::SetDevmode(const DEVMODEW* devmode, int keepPrivate, DWORD available) {
    if (!devmode) return 0;
    const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
    // A DEVMODE that claims more bytes than were handed over, or whose public part ends before
    // its own size fields, is not adopted: its copy would be read past its end.
    if (devmode->dmSize < offsetof(DEVMODEW, dmFields) || (available != 0 && size > available)) return 0;
    auto* copy = static_cast<DEVMODEW*>(std::malloc(size));
    if (!copy) return 0;
    std::memcpy(copy, devmode, size);
    bool located = false;
    if (devmode_) {
        // The old private part is carried over only when a block was found in it and both private
        // parts have the same length; otherwise the new DEVMODE's own private part stays.
        if (keepPrivate == 1 && oemDevmode_ && devmode_->dmDriverExtra == copy->dmDriverExtra) {
            // Source and target use their own dmSize, since the public parts may differ in length
            // even when the private parts agree.
            std::memcpy(reinterpret_cast<BYTE*>(copy) + copy->dmSize,
                        reinterpret_cast<const BYTE*>(devmode_) + devmode_->dmSize, copy->dmDriverExtra);
            keepPrivate = 0;
        }
        // The block pointer belonged to the old copy: it is found again in the new one below,
        // never left pointing into freed memory.
        located = oemDevmode_ != nullptr;
        oemDevmode_ = nullptr;
        std::free(devmode_);
    }
    devmode_ = copy;
    sentSettingsKept_ = false;  // the settings now come from another DEVMODE
    // With keepPrivate 1 and no block found before, as for the first DEVMODE of an object, the
    // copy is kept but its block is not searched for. oemDevmode_ then stays null and
    // SetupSettings does not call Init. If a block was known before, it is searched for again even
    // when the private parts differed in length.
    if (keepPrivate != 0 && !located) return size;
    // The offset must lie inside the private part. With dmDriverExtra 0 the offset reads as 0, and
    // 0 < 0 fails, so nothing is searched.
    if (GetOemDevmodeOffset(devmode_) < devmode_->dmDriverExtra) LocateOemDevmode();
    return size;
}

void CDocEvent::QueryRendererDevmode(int keepPrivate) {
    EscQueryInput query{GetDevmodeQueryId(), 0};
    // Asked without an output buffer, the renderer answers with the number of bytes it needs; the
    // second call below fetches them.
    const int size = Escape(ESC_QUERY, sizeof query, &query, 0, nullptr);
    // The size comes from the rendering side: no DEVMODE is larger than its two 16-bit sizes allow.
    if (size < static_cast<int>(kMinRendererDevmodeSize) || size > static_cast<int>(kMaxRendererDevmodeSize)) return;
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    // The second answer must have exactly the announced size, otherwise the DEVMODE held so far
    // stays. Passing the size on lets SetDevmode reject a DEVMODE whose own size fields claim more
    // than the buffer holds.
    if (Escape(ESC_QUERY, sizeof query, &query, static_cast<DWORD>(size), buffer.data()) == size) {
        SetDevmode(reinterpret_cast<const DEVMODEW*>(buffer.data()), keepPrivate, static_cast<DWORD>(size));
    }
}

void CDocEvent::FetchRendererSettings() {
    // The settings item is applied on top of the DEVMODE, so the renderer's DEVMODE must be in
    // place first. Setting jobModeKnown_ also makes a later OnResetDCPost defer its refresh to the
    // page end.
    if (!jobModeKnown_) {
        QueryRendererDevmode(0);
        SetupSettings();
        jobModeKnown_ = 1;
    }
    if (rendererSettingsFetched_) return;
    EscQueryInput query{ESC_QUERY_SETTINGS, 0};
    const int size = Escape(ESC_QUERY, sizeof query, &query, 0, nullptr);
    // Returning here leaves rendererSettingsFetched_ at 0, so the next call asks again. Once a
    // usable size was given, the flag is set below even if the second query fails.
    if (size < 1 || static_cast<DWORD>(size) > kMaxDeviceDataSize) return;
    // The extra zero byte keeps the text terminated even when the answer fills all of the
    // announced size.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
    if (Escape(ESC_QUERY, sizeof query, &query, static_cast<DWORD>(size), buffer.data()) > 0 &&
        !IsSentSettingsItem(buffer.data(), static_cast<DWORD>(size))) {
        ApplyNameValuePairsA(&manager_, static_cast<DWORD>(size), buffer.data());
    }
    rendererSettingsFetched_ = 1;
}

// The renderer answers with the last settings item it received, which is most often the one
// this object sent at the document's start, made from the very values the manager still holds:
// applying it would set every option to what it already is. Any change to the manager since
// (a new DEVMODE, an initialisation, an option set) makes the item be applied as before.
bool CDocEvent::IsSentSettingsItem(const char* item, DWORD size) const {
    // The change count is compared before the bytes, because equal bytes prove nothing once the
    // manager's values have moved on. The sizes must agree before memcmp, which would otherwise
    // read past the shorter item.
    return sentSettingsKept_ && sentSettingsChanges_ == manager_.GetChangeCount() && size == sentSettings_.size() &&
           std::memcmp(item, sentSettings_.data(), size) == 0;
}

// The callers treat a failure differently: OnStartDocPre and OnStartDocPost ignore it and go on
// with the value, while OnResetDCPost reports it as a failure.
bool CDocEvent::ReadCreateJobType(int& value) {
    value = 0;
    return SUCCEEDED(manager_.GetOptionInt("DocEventCreateJobType", value));
}

bool CDocEvent::IsPrintHost() {
    if (printHostState_ == kPrintHostUnknown) printHostState_ = IsSplwow64Process() ? kPrintHostYes : kPrintHostNo;
    return printHostState_ == kPrintHostYes;
}


// ---- Events ------------------------------------------------------------------------------------------

INT CDocEvent::OnCreateDCPre(ULONG, PVOID pvIn, ULONG, PVOID) {
    const auto* create = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn);
    // A DEVMODE without a private part is ignored, since the plug-in's block could not be in it.
    // keepPrivate 1 keeps private settings already held by this object when the lengths agree.
    if (create && create->pdm && create->pdm->dmDriverExtra != 0) SetDevmode(create->pdm, 1);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnCreateDCPost(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_SUCCESS; }
INT CDocEvent::OnResetDCPre(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }

INT CDocEvent::OnResetDCPost(ULONG, PVOID, ULONG, PVOID) {
    // Once the job mode is known, the new DEVMODE is not fetched here but in OnEndPage, so several
    // resets before one page end cost a single refresh.
    if (jobModeKnown_) {
        reinitPending_ = 1;
    } else {
        // A running document means that its start was not seen by this object. It is then treated
        // as one whose renderer takes data directly, and the renderer's DEVMODE replaces the
        // private settings. Otherwise keepPrivate 1 lets the settings held here survive the reset.
        if (QueryWord(ESC_QUERY_DOC_STATE) == kEscQueryDocStateRunning) {
            jobModeKnown_ = 1;
            jobMode_ = kJobModeRenderer;
            QueryRendererDevmode(0);
        } else {
            QueryRendererDevmode(1);
        }
        SetupSettings();
    }
    if (!documentStarted_) return DOCUMENTEVENT_SUCCESS;
    INT result = DOCUMENTEVENT_SUCCESS;
    // The job data is sent again only when the renderer takes it directly and this process is not
    // the print host, and then only for job type 0. An unreadable type marks the event as failed
    // but still lets the form notice below go out, while a failed send ends the event at once.
    if (jobMode_ == kJobModeRenderer && !IsPrintHost()) {
        int createType = 0;
        if (!ReadCreateJobType(createType)) {
            result = DOCUMENTEVENT_FAILURE;
        } else if (createType == 0 && SendRenderData() == DOCUMENTEVENT_FAILURE) {
            return DOCUMENTEVENT_FAILURE;
        }
    }
    std::string pdl;
    // A PDLKind that cannot be read counts as not PCL, so the queue is still tested. For PCL the
    // test is skipped altogether.
    if (!(SUCCEEDED(manager_.GetOptionString("PDLKind", pdl)) && pdl == "PCL") && IsFormJobOnSharedQueue()) {
        DWORD one = 1;
        if (Escape(ESC_FORM_QUEUE_NOTICE, sizeof one, &one, 0, nullptr) <= 0) result = DOCUMENTEVENT_FAILURE;
    }
    return result;
}

INT CDocEvent::OnStartDocPre(ULONG, PVOID, ULONG, PVOID) {
    // Cleared until OnStartDocPost has finished its sending; while it is 0, OnResetDCPost sends no
    // job data and OpenRegistrationPage may run.
    documentStarted_ = 0;
    rendererSettingsFetched_ = 0;
    jobModeKnown_ = 1;
    reinitPending_ = 0;
    // Answers of the previous document never carry over into this one.
    promptAnswered_ = 0;
    faxData_.clear();
    sentSettingsKept_ = false;
    std::memset(&jobInfo_.GetPromptArea(), 0, sizeof(JobInfoPromptArea));

    CDocPropFile(printer_).DeleteStaleFiles();

    EscStartDocInput announce{1, 0};
    Escape(ESC_START_DOC, sizeof announce, &announce, 0, nullptr);

    jobMode_ = kJobModeStarting;
    // The order matters: the renderer's DEVMODE is adopted, then bound to the manager by
    // SetupSettings, and only then do the job information and the checks below read options from
    // it.
    QueryRendererDevmode(0);
    INT result = SetupSettings();

    jobInfo_.SetDeviceModelMgr(&manager_);
    jobInfo_.SetUtf8(IsPjlUtf8EnabledForModel(&manager_));

    int createType = 0;
    ReadCreateJobType(createType);  // a value that cannot be read counts as an ordinary job
    // Job type 0 goes through the accounting and settings checks, whose result decides the event.
    // For any other type the result of SetupSettings is returned.
    if (createType == 0) {
        ResolveJobType();
        result = CheckAccounting();
        if (result == DOCUMENTEVENT_SUCCESS) result = CheckJobSettings();
    }
    return result;
}

INT CDocEvent::OnStartDocPost(ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
    // Decides how the data travels for the rest of the document: kJobModeRenderer only if the
    // renderer confirms that it saw the announcement made in OnStartDocPre. A failed query
    // normally ends in kJobModeNoRenderer, as QueryWord then gives 0.
    jobMode_ = QueryWord(ESC_QUERY_DOC_ANNOUNCED) == kEscQueryDocAnnounced ? kJobModeRenderer : kJobModeNoRenderer;
    // Must come before FillJobInformation, which writes this ID into the job record. Input shorter
    // than 4 bytes leaves the ID as it was.
    if (cbIn >= sizeof(DWORD) && pvIn) std::memcpy(&spoolerJobId_, pvIn, sizeof(DWORD));

    int createType = 0;
    ReadCreateJobType(createType);
    if (createType == 0) {
        if (!CheckFormJob()) return DOCUMENTEVENT_FAILURE;
        // The record is filled first because the document monitor receives it and its data is
        // needed before the stream goes out.
        FillJobInformation();
        NotifyDocumentMonitor();
        if (SendRenderData() == DOCUMENTEVENT_FAILURE) {
            DiscardJobInfoFile();
            return DOCUMENTEVENT_FAILURE;
        }
        std::string browser;
        if (SUCCEEDED(manager_.GetOptionString("LaunchWebBrowser", browser)) && browser == "On") {
            OpenRegistrationPage();
        }
    }
    // Set only after the registration page was handled, since OpenRegistrationPage returns at once
    // when the flag is already 1.
    documentStarted_ = 1;
    if (!CheckNameTexts()) {
        // The job is cancelled: the data written for it goes with it.
        DiscardJobInfoFile();
        return DOCUMENTEVENT_FAILURE;
    }
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnStartPage(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }

INT CDocEvent::OnEndPage(ULONG, PVOID, ULONG, PVOID) {
    // Carries out the refresh that OnResetDCPost put off, once for all resets since the last page
    // end.
    if (reinitPending_) {
        QueryRendererDevmode(0);
        SetupSettings();
        reinitPending_ = 0;
    }
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnEscape(ULONG, PVOID pvIn, ULONG, PVOID) {
    const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(pvIn);
    if (!escape) return DOCUMENTEVENT_UNSUPPORTED;
    // Once a session is open, it receives every further escape; an escape it does not handle is
    // reported as unsupported and the session stays.
    if (ddmSession_) {
        return ddmSession_->HandleEscape(helper_, escape->iEscape, escape->pvInData, escape->cjInput,
                                         driverKind_ == kDocEventDriverPS)
                   ? DOCUMENTEVENT_SUCCESS
                   : DOCUMENTEVENT_UNSUPPORTED;
    }
    // Without a session, each escape is offered as a possible opening one. Open gives null when it
    // is not, so ordinary escapes leave ddmSession_ empty and are reported as unsupported. The
    // unique_ptr owns the session from here on.
    ddmSession_.reset(CDdmEscapeSession::Open(printer_, helper_, escape->iEscape, escape->pvInData, escape->cjInput));
    return ddmSession_ ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnAbortDoc(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }
INT CDocEvent::OnEndDocPre(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }
INT CDocEvent::OnEndDocPost(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }
INT CDocEvent::OnDeleteDC(ULONG, PVOID, ULONG, PVOID) { return DOCUMENTEVENT_UNSUPPORTED; }

// ---- Start of a document -----------------------------------------------------------------------------

// Tells the document monitor about the job when the device has one and the user wants it; never
// fails the job.
void CDocEvent::NotifyDocumentMonitor() {
    if (!IsDeviceAttributeTrue(&manager_, "CapSupport_DOCMON")) return;
    // A trial handle shows whether the monitor can be used at all. It is given back at once, and
    // afterwards the pointer is only compared with null.
    DocMonHandle probe = DocMonInitialize(0);
    DocMonUninitialize(probe);
    if (!probe) return;
    std::string language;
    if (SUCCEEDED(manager_.GetOptionString("PDLKind", language)) && language == "PCL" &&
        jobInfo_.GetStringA(JI_JOB_TYPE) == "Form") {
        return;
    }
    std::string use;
    if (FAILED(manager_.GetOptionString("UseDocumentMonitor", use)) || use != "On") return;
    CDocMonJob job;
    if (!job.Open(&jobInfo_, &manager_) || !job.GetHandle()) return;
    job.Submit();
    if (job.IsSubmitted()) DocMonExec(job.GetHandle());
}

void CDocEvent::FillJobInformation() {
    JobInfoAccount account{};
    // The flag is stored before FillFromSettings runs. OpenRegistrationPage later reads it to take
    // the user from jobOwnerName, the field that the prompt's user ID goes into.
    const bool haveAccount = jobInfo_.GetAccountDetails(reinterpret_cast<BYTE*>(&account));
    if (promptAnswered_ && haveAccount) {
        account.flags |= kAccountFlagFromComponent;
        jobInfo_.SetMemberBytes(JI_ACCOUNT, &account, sizeof account);
    }

    const std::string type = jobInfo_.GetStringA(JI_JOB_TYPE);
    std::u16string destination;
    // The mailbox destination is put together from three parts: the feature's display name, the
    // resource text and the mailbox number. A part that cannot be read is left out and the others
    // still appear.
    if (type == "SaveToMailBox") {
        std::u16string name;
        if (manager_.GetFeatureDisplayNameW("MailboxNumber", name)) destination = StripAccelerators(name);
        if (description_) {
            CResourceHandler resources(description_->GetBaseFolder());
            std::u16string text;
            if (resources.LoadDefaultString(description_, kMailboxTextId, text)) destination += text;
        }
        std::u16string number;
        if (SUCCEEDED(manager_.GetOptionW("MailboxNumber", number))) destination += number;
    } else if (type == "Form") {
        manager_.GetOptionW("FormName", destination);
    } else {
        const char* feature = "OutputMethod";
        if (driverKind_ != kDocEventDriverPS) {
            std::string mailboxTray;
            if (SUCCEEDED(manager_.GetOptionString("MailboxTray", mailboxTray)) && mailboxTray == "True") {
                // Level 9 is the per-user default DEVMODE of the printer. Its OutputMethod is used
                // here instead of the one in the job's own settings.
                CPrinterInfoBuffer perUser(manager_.GetPrinterHandle(), 9);
                if (perUser.Fetch() && perUser.GetBuffer()) {
                    const auto* info = reinterpret_cast<const PRINTER_INFO_9W*>(perUser.GetBuffer());
                    if (info->pDevMode) {
                        const DWORD size = static_cast<DWORD>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
                        // A private copy is made because GetOptionFromDevmode takes a writable
                        // DEVMODE, and the printer information buffer is read-only here.
                        std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(info->pDevMode),
                                               reinterpret_cast<const BYTE*>(info->pDevMode) + size);
                        PCSTR method = nullptr;
                        if (SUCCEEDED(manager_.GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(copy.data()), size,
                                                                    "OutputMethod", &method)) &&
                            method) {
                            jobInfo_.SetStringW(JI_OUTPUT_METHOD, Utf8ToWString(method));
                            // Runs before OutputBin is read below, so a bin selected here is the
                            // one named in the destination.
                            ApplyMailboxBinSelection(&manager_, method);
                        }
                    }
                }
            }
            feature = "OutputBin";
        }
        std::string option;
        // If the option cannot be read, the destination stays empty, and the empty text is still
        // stored.
        if (SUCCEEDED(manager_.GetOptionString(feature, option))) manager_.GetOptionDisplayNameW(feature, option, destination);
    }
    jobInfo_.SetStringW(JI_DESTINATION, destination);

    const LONG jobId = static_cast<LONG>(spoolerJobId_);
    jobInfo_.SetMemberBytes(JI_JOB_ID, &jobId, sizeof jobId);
    jobInfo_.FillFromSettings(printer_);

    // The record is read again because FillFromSettings ran since the first read, and the prompt's
    // answers are written last so that they are the ones that remain.
    if (promptAnswered_ && jobInfo_.GetAccountDetails(reinterpret_cast<BYTE*>(&account))) {
        FillAccountFromPrompt(account, jobInfo_.GetPromptArea());
        jobInfo_.SetMemberBytes(JI_ACCOUNT, &account, sizeof account);
    }
}

void CDocEvent::OpenRegistrationPage() {
    if (documentStarted_) return;
    std::string accounting, selection, url;
    if (FAILED(manager_.GetOptionString("AccountingSystem", accounting)) || accounting == "None") return;
    if (FAILED(manager_.GetOptionString("AccountIDSelection", selection)) || selection == "BillingID") return;
    if (FAILED(manager_.GetOptionString("SpecifyURL", url))) return;
    // The address comes from the settings: only a web address is handed to the shell, never a
    // program, file or other scheme.
    if (!IsWebAddress(url)) return;
    url += "?kwid=";

    std::string user;
    JobInfoAccount account{};
    if (jobInfo_.GetAccountDetails(reinterpret_cast<BYTE*>(&account))) {
        const WCHAR* field = nullptr;
        size_t capacity = 0;
        // The prompt flag wins over the other two: with it set, promptJobOwnerName is used even if
        // jobOwnerName is filled as well. With none of the flags set, the job's user name is used.
        if (account.flags & kAccountFlagPrompt) {
            field = account.promptJobOwnerName;
            capacity = 33;
        } else if (account.flags & (kAccountFlagFromComponent | kAccountFlagOwnerTyped)) {
            field = account.jobOwnerName;
            capacity = 33;
        }
        if (field) {
            // The length is bounded by the field's capacity, so a field filled to its last
            // character without a terminator is not read past its end.
            size_t n = 0;
            while (n < capacity && field[n]) ++n;
            user = WStringToUtf8(std::u16string(field, n));
        } else {
            user = jobInfo_.GetStringA(JI_USER_NAME);
        }
    } else {
        user = jobInfo_.GetStringA(JI_USER_NAME);
    }
    if (user.empty() || user == "UnknownUser") return;
    url += UrlEncodeA(user);
    const std::u16string wide = Utf8ToWString(url);
    ShellExecuteW(nullptr, u"open", wide.c_str(), u"", u"", SW_SHOW);
}

// Applies only when pfsst_RQ4520 is "On"; otherwise the texts pass unread. When it applies, both
// names must be readable and pass the check. A false result makes OnStartDocPost discard the job
// file and fail the document.
bool CDocEvent::CheckNameTexts() {
    std::string rq;
    if (FAILED(manager_.GetOptionString("pfsst_RQ4520", rq)) || rq != "On") return true;
    CMgrCharCheckSource source(&manager_);
    for (const char* feature : {"PLOVName", "MIRTName"}) {
        std::u16string text;
        if (FAILED(manager_.GetOptionW(feature, text))) return false;
        CCheckStringCode check(&source, feature);
        if (!check.Check(text, false)) return false;
    }
    return true;
}

// ---- Event classes -----------------------------------------------------------------------------------

void CDocEventPS::LocateOemDevmode() {
    // The search gets the full size, public and private part together, as its limit. The core kind
    // is what sets this apart from the Unidrv version below.
    oemDevmode_ = devmode_ ? LocatePrivateDevmode(devmode_, static_cast<DWORD>(devmode_->dmSize) + devmode_->dmDriverExtra,
                                                  kCoreKindPostScript)
                           : nullptr;
}

DWORD CDocEventPS::GetOemDevmodeOffset(const DEVMODEW* devmode) {
    // SetDevmode compares this with dmDriverExtra before searching. A part too short to hold the
    // word gives 0, which still lets the search run if the part is not empty.
    return CoreWord(devmode, kPsCoreBlockOffsetAt, kPsCoreBlockOffsetAt + 3);
}

void CDocEventPCLZRN::LocateOemDevmode() {
    oemDevmode_ = devmode_ ? LocatePrivateDevmode(devmode_, static_cast<DWORD>(devmode_->dmSize) + devmode_->dmDriverExtra,
                                                  kCoreKindUnidrv)
                           : nullptr;
}

DWORD CDocEventPCLZRN::GetOemDevmodeOffset(const DEVMODEW* devmode) {
    return CoreWord(devmode, kUniCoreBlockOffsetAt, kUniCoreBlockOffsetAt + 3);
}

}  // namespace Kwpf
