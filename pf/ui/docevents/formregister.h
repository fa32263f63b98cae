// Registering a form on the printer: the chosen form file's page goes to the printer at once as a
// job of its own, between the PJL job header and trailer, so that later jobs can use it as an
// overlay by name.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/uicommands.h"
#include "jobheader/jobinfo.h"

namespace Kwpf {

class CDeviceModelMgr;
class CKwFormFile;
class CPJLMaker;
class IDataMgr;

// The printer the form job goes to; an unfinished job is aborted when the object goes away.
class CFormPrinter {
public:
    CFormPrinter() = default;
    CFormPrinter(const CFormPrinter&) = delete;
    CFormPrinter& operator=(const CFormPrinter&) = delete;
    virtual ~CFormPrinter();

    HANDLE handle = nullptr;
    bool open = false;
};

class CUICmd_RegisterForm : public CUICommand {
public:
    CUICmd_RegisterForm(IDataMgr* dataMgr, HWND dialog, const std::u16string& path);
    ~CUICmd_RegisterForm() override;
    // Opens the form file and prints it; 1 when the job was printed, 0 otherwise.
    LONG_PTR Execute() override;

    // 0 when the whole job went to the printer, -1 otherwise (the job is then aborted).
    int PrintForm(CDeviceModelMgr* manager, CKwFormFile& form);
    // False when the accounting prompt stops the job.
    bool CheckFormAccounting(IDataMgr* dataMgr, HWND dialog);
    // False when the printer record cannot be read.
    bool FillJobInfoForForm(CJobInfo& jobInfo, const std::u16string& formName);
    bool WriteJobHeader(HANDLE printer, CPJLMaker& maker);
    bool WriteFormData(HANDLE printer, CKwFormFile& form);
    bool WriteJobTrailer(HANDLE printer, CPJLMaker& maker);
    bool IsDocMonForForm(CDeviceModelMgr* manager);

    CJobInfo& GetJobInfo() { return m_jobInfo; }

private:
    IDataMgr* m_dataMgr;
    HWND m_dialog;
    std::u16string m_path;
    bool m_accountEntered = false;
    CJobInfo m_jobInfo;
    JobInfoPromptArea m_promptArea{};
};

}  // namespace Kwpf
