// The form registration job.
#include "docevents/formregister.h"

#include <cstring>
#include <vector>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "bindings/docmon.h"
#include "docevents/authprompt.h"
#include "docevents/docevent.h"
#include "docevents/docmonjob.h"
#include "jobheader/jobheader.h"
#include "model/accountingprobe.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "pagecontent/formfile.h"

namespace Kwpf {

namespace {

// Upper limit of one read and one spooler write, in bytes; the buffer for it lives on the stack in
// WriteFormData.
constexpr DWORD kFormChunk = 512;

// A short write counts as failure even when WritePrinter reports success, because a PJL header or
// trailer cut in the middle would spoil the job. The const_cast is there because WritePrinter
// takes a non-const pointer.
bool WriteWhole(HANDLE printer, const std::string& bytes) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(bytes.size());
    return WritePrinter(printer, const_cast<char*>(bytes.data()), size, &written) && written == size;
}

}  // namespace

CFormPrinter::~CFormPrinter() {
    if (!handle) return;
    // The abort needs the handle, so it comes before the close. PrintForm clears handle and open
    // after a normal finish, which makes this destructor do nothing then.
    if (open) AbortPrinter(handle);
    ClosePrinter(handle);
    handle = nullptr;
}

CUICmd_RegisterForm::CUICmd_RegisterForm(IDataMgr* dataMgr, HWND dialog, const std::u16string& path)
    : m_dataMgr(dataMgr), m_dialog(dialog), m_path(path) {}

CUICmd_RegisterForm::~CUICmd_RegisterForm() = default;

LONG_PTR CUICmd_RegisterForm::Execute() {
    if (!m_dataMgr) return 0;
    // The form job needs methods of the concrete manager, so a data manager that holds another
    // kind of IDeviceModelMgr ends the command with 0.
    auto* manager = dynamic_cast<CDeviceModelMgr*>(m_dataMgr->GetDeviceModelMgr());
    if (!manager) return 0;
    std::u16string extension;
    manager->GetFeatureDisplayNameW("FormBrowseFilter", extension);
    // Drops the first character of the filter to leave a plain extension: "*.frm" would become
    // ".frm". The emptiness test keeps erase away from an empty text.
    if (!extension.empty()) extension.erase(0, 1);
    CKwFormFile form;
    if (!form.OpenForm(m_path, CKwFile::ModeRead, extension)) return 0;
    // PrintForm answers 0 for success, while the command answers 1, so the result is turned round
    // here.
    return PrintForm(manager, form) == 0 ? 1 : 0;
}

int CUICmd_RegisterForm::PrintForm(CDeviceModelMgr* manager, CKwFormFile& form) {
    CPrinterInfoBuffer info2(manager->GetPrinterHandle(), 2);
    if (!info2.Fetch() || !info2.GetBuffer()) return -1;
    // info and its strings point into the buffer of info2, which therefore has to live as long as
    // they are used.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(info2.GetBuffer());
    CFormPrinter printer;
    if (!info->pPrinterName || !OpenPrinterW(info->pPrinterName, &printer.handle, nullptr)) {
        printer.handle = nullptr;
        return -1;
    }
    // From here on each early return leaves the job to the destructor of CFormPrinter, which
    // aborts it and closes the handle.
    printer.open = true;

    // Has to run before FillJobInfoForForm, which reads the m_accountEntered and m_promptArea set
    // here. It also comes before StartDocPrinterW, so a cancelled prompt leaves no document
    // started in the spooler.
    if (!CheckFormAccounting(m_dataMgr, m_dialog)) return -1;

    std::u16string formName = form.GetFormName();
    DOC_INFO_1W document{};
    document.pDocName = formName.data();
    if (!FillJobInfoForForm(m_jobInfo, formName)) return -1;

    if (!StartDocPrinterW(printer.handle, 1, reinterpret_cast<LPBYTE>(&document))) return -1;
    if (!StartPagePrinter(printer.handle)) return -1;

    std::unique_ptr<CDocMonJob> monitor;
    if (IsDocMonForForm(manager)) {
        monitor = std::make_unique<CDocMonJob>();
        monitor->Open(&m_jobInfo, manager);
        // The monitor gets the job before the data is sent, but DocMonExec waits until the printer
        // handle has been closed. On a failure return the unique_ptr closes the monitor job
        // without that step.
        if (monitor->GetHandle()) monitor->Submit();
    }

    CPJLMaker maker(manager, &m_jobInfo);
    if (!WriteJobHeader(printer.handle, maker) || !WriteFormData(printer.handle, form)) return -1;
    // For kFormKindWithJobInfo the rest of the file has been sent as it stands, so no trailer is
    // added. The kind is asked after WriteFormData, which has scanned the form by then.
    if (form.GetKind() != kFormKindWithJobInfo && !WriteJobTrailer(printer.handle, maker)) return -1;

    // A job the spooler did not finish is not registered: it is aborted like any other failure.
    if (!EndPagePrinter(printer.handle) || !EndDocPrinter(printer.handle)) return -1;
    if (ClosePrinter(printer.handle)) {
        printer.handle = nullptr;
        printer.open = false;
    }
    if (monitor) {
        if (monitor->IsSubmitted()) DocMonExec(monitor->GetHandle());
        monitor->Close();
    }
    return 0;
}

bool CUICmd_RegisterForm::CheckFormAccounting(IDataMgr* dataMgr, HWND dialog) {
    std::string accounting;
    // An accounting setting that cannot be read does not stop the job; nor does a value other than
    // the two handled below.
    if (!dataMgr || FAILED(dataMgr->GetOptionString("AccountingSystem", accounting))) return true;
    if (accounting == "UseTool") {
        if (!IsAccountingComponentAvailable()) return true;
        bool answered = false;
        if (SUCCEEDED(CoInitialize(nullptr))) {
            ExternalAuthPromptRequest request;
            request.storePasswordScrambled = 1;
            request.answers = &m_promptArea;
            bool cancelled = false;
            answered = RunExternalAuthPrompt(request, dialog, &cancelled);
        }
        // Kept for FillJobInfoForForm, which marks the account and copies the prompt's answers
        // when this is true.
        m_accountEntered = answered;
        return answered;
    }
    if (accounting == "Standard") {
        if (IsAccountPopupNeeded(dataMgr->GetDeviceModelMgr(), "Form") &&
            ShowEnterUserDetailsDialog(dataMgr, dialog) == IDCANCEL) {
            return false;
        }
    }
    return true;
}

bool CUICmd_RegisterForm::FillJobInfoForForm(CJobInfo& jobInfo, const std::u16string& formName) {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    jobInfo.SetDeviceModelMgr(manager);
    jobInfo.SetUtf8(IsPjlUtf8EnabledForModel(manager));

    JobInfoAccount account{};
    if (jobInfo.GetMemberKind(JI_ACCOUNT) == JIK_BYTES && jobInfo.GetAccountDetails(reinterpret_cast<BYTE*>(&account))) {
        // The mark is set before FillJobSettings runs, so that call already finds it in the
        // account record.
        if (m_accountEntered) account.flags |= kAccountFlagFromComponent;
        jobInfo.SetMemberBytes(JI_ACCOUNT, &account, sizeof account);
    }

    CPrinterInfoBuffer info5(m_dataMgr->GetPrinterHandle(), 5);
    if (!info5.Fetch() || !info5.GetBuffer()) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(info5.GetBuffer());
    jobInfo.SetStringW(JI_PORT_NAME, info->pPortName ? std::u16string(info->pPortName) : std::u16string());
    jobInfo.SetStringW(JI_PRINTER_NAME, info->pPrinterName ? std::u16string(info->pPrinterName) : std::u16string());

    jobInfo.SetStringW(JI_DESTINATION, formName);
    jobInfo.SetStringW(JI_DOCUMENT_NAME, formName);
    jobInfo.FillJobSettings();
    jobInfo.FillJobOwnerFromLibrary();

    jobInfo.SetStringA(JI_JOB_TYPE, "Form");
    if (jobInfo.GetMemberKind(JI_NUP) == JIK_SHORT) jobInfo.SetShort(JI_NUP, 1);

    // The account is read afresh and the prompt's answers go in last, so the two fills above
    // cannot overwrite them.
    if (m_accountEntered && jobInfo.GetAccountDetails(reinterpret_cast<BYTE*>(&account))) {
        FillAccountFromPrompt(account, m_promptArea);
        jobInfo.SetMemberBytes(JI_ACCOUNT, &account, sizeof account);
    }
    return true;
}

bool CUICmd_RegisterForm::WriteJobHeader(HANDLE printer, CPJLMaker& maker) {
    std::string header;
    maker.MakeHeader(header);
    return WriteWhole(printer, header);
}

bool CUICmd_RegisterForm::WriteJobTrailer(HANDLE printer, CPJLMaker& maker) {
    std::string trailer;
    maker.MakeTrailer(trailer);
    return WriteWhole(printer, trailer);
}

bool CUICmd_RegisterForm::WriteFormData(HANDLE printer, CKwFormFile& form) {
    if (!form.Scan() || !form.Seek(form.GetDataStart())) return false;
    // With job information in the file, everything from the data start to the end of the file is
    // sent; otherwise sending stops at the data end. Scan has to come before these positions are
    // read.
    const DWORD length = form.GetKind() == kFormKindWithJobInfo ? form.GetFileSize() - form.GetDataStart()
                                                                : form.GetDataEnd() - form.GetDataStart();
    DWORD left = length;
    BYTE chunk[kFormChunk];
    while (left > 0) {
        // A length of 1300 goes out as 512, 512 and 276 bytes.
        const DWORD want = left < kFormChunk ? left : kFormChunk;
        const DWORD got = form.Read(chunk, want);
        if (got != want) return false;
        DWORD written = 0;
        if (!WritePrinter(printer, chunk, got, &written) || written != got) return false;
        left -= got;
    }
    // A form without data counts as a failure, so PrintForm aborts the job instead of registering
    // an empty form.
    return length != 0;
}

bool CUICmd_RegisterForm::IsDocMonForForm(CDeviceModelMgr* manager) {
    if (!IsDeviceAttributeTrue(manager, "CapSupport_DOCMON")) return false;
    std::string use;
    if (FAILED(manager->GetOptionString("UseDocumentMonitor", use)) || use == "Off") return false;
    // Tries whether the monitor client can be started at all and gives the handle back at once;
    // PrintForm opens a CDocMonJob of its own for the real work.
    DocMonHandle probe = DocMonInitialize(0);
    if (!probe) return false;
    DocMonUninitialize(probe);
    return true;
}

}  // namespace Kwpf
