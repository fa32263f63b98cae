// The custom paper forms dialog's making, opening and OK: the dialog starts from the job's
// paper size and ends by making the selected form, or the size entered, the job's paper size.
#include "forms/customformdlg.h"

#include <windows.h>

#include <vector>

#include "constraints/cstmessages.h"
#include "forms/customform.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "paper/papersizerecord.h"
#include "paper/posterchecker.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr UINT kNewFormName = 20504;
constexpr int kDocumentSheet = 1;
// The form options of the paper-size list.
constexpr PaperSizeListFlags kFormOptions = kPaperListCommonForms | kPaperListLocalForms | kPaperListOtherCommonForms;

}  // namespace

// Without a data manager, a device model manager or a printer handle m_forms stays null.
// OnInitDialog copes with that: it then treats the job's paper as a new form and switches
// AddCustomForm off.
CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    // The forms holder reads the printer's description: without a printer there is none to keep.
    IDeviceModelMgr* manager = dataMgr ? dataMgr->GetDeviceModelMgr() : nullptr;
    if (!manager || !manager->GetPrinterHandle()) return;
    // A holder that throws while being made also leaves m_forms null, so the exception does not
    // escape the constructor.
    try {
        m_forms = CForm::GetInstance(manager);
    } catch (...) {
        m_forms = nullptr;
    }
}

LRESULT CDlgCustomForm::OnInitDialog(CMsgInfo& msg) {
    IDataMgr* data = m_dataMgr;
    if (data) {
        std::string paper;
        data->GetOptionString("PaperSize", paper);
        PaperSizeEntry form;
        // A paper size whose keyword belongs to a saved form opens the dialog on that form.
        // Otherwise the settings are filled one by one as for a new form, and "None" in
        // CustomFormListView marks that no saved form is selected; OnOK tests for that value.
        if (m_forms && m_forms->FindFormByKeyword(paper, form)) {
            ShowSavedForm(data, form);
        } else {
            std::u16string name;
            data->LoadString(kNewFormName, name);
            data->SetOptionW("CustomFormName", name);
            // Sizes are in tenths of a millimetre, so the start is A4, 210 by 297 mm. A job
            // already on SpecifySize starts from its own width and length instead.
            int width = 2100, length = 2970;
            if (paper == "SpecifySize") {
                data->GetOptionInt("CustomPageWidth", width);
                data->GetOptionInt("CustomPageLength", length);
            }
            data->SetOptionInt("CustomFormWidth", width);
            data->SetOptionInt("CustomFormLength", length);
            data->SetOptionString("ShareCustomForm", "On");
            data->SetOptionString("CustomFormListView", "None");
            data->SetOptionW("CustomFormSizeInfo", std::u16string());
            data->SetOptionString("PaperType_CustomForm", "None");
            const bool documentSheet = m_uiInfo && m_uiInfo->GetSheetKind() == kDocumentSheet;
            if (documentSheet && m_forms) {
                // A full common store, where the count has reached the maximum, starts with
                // AddCustomForm off. ShareCustomForm was set to "On" above and is taken back when
                // the forms database gives no access.
                const bool room = m_forms->GetCommonFormCount() < m_forms->GetMaxCommonForms(data);
                data->SetOptionString("AddCustomForm", room ? "On" : "Off");
                if (m_forms->GetFormDatabaseAccess() == kFormAccessNone) data->SetOptionString("ShareCustomForm", "Off");
            } else {
                data->SetOptionString("AddCustomForm", "Off");
            }
        }
    }
    return CDspDlg::OnInitDialog(msg);
}

void CDlgCustomForm::OnOK(CMsgInfo& msg) {
    IDataMgr* data = m_dataMgr;
    if (!data || !CanApply(msg)) return;
    // False also follows a swap, so the dialog stays open and shows the swapped sizes: 3000 by
    // 2000 becomes 2000 by 3000, and a second OK is needed to go on.
    if (!CheckFormWidthAgainstLength(data, m_hWnd)) {
        PostRefresh(msg);
        return;
    }
    std::string selected;
    if (FAILED(data->GetOptionString("CustomFormListView", selected))) return;
    ICstHandler* handler = data->GetCstHandler();

    // With a default list, the paper size goes through the default first, so that choosing the
    // form is a change the constraint rules see.
    bool remembered = false;
    std::string previous;
    std::vector<std::string> defaults;
    IDeviceModelMgr* manager = data->GetDeviceModelMgr();
    if (manager && SUCCEEDED(manager->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults)) &&
        !defaults.empty()) {
        remembered = true;
        if (SUCCEEDED(data->GetOptionString("PaperSize", previous))) {
            data->SetOptionString("PaperSize", defaults.front());
        } else {
            previous.clear();
        }
    }
    // From here on an exit that keeps the dialog open has to call this, or the job would be left
    // on the default paper size set above.
    auto restore = [&] {
        if (remembered) data->SetOptionString("PaperSize", previous);
    };

    if (selected == "None") {
        std::u16string section;
        data->GetResourceSection("String", section);
        if (CCstMessage_102(data, section, m_hWnd).ShowFor(4085, 4086) == IDCANCEL) {
            restore();
            return;
        }
        int width = 0, length = 0;
        if (SUCCEEDED(data->GetOptionInt("CustomFormWidth", width)) &&
            SUCCEEDED(data->GetOptionInt("CustomFormLength", length))) {
            // Width and length go in before the paper size becomes SpecifySize, so that the size
            // is already in place when that change is checked.
            data->ChangeOptionIntDefault("CustomPageWidth", width, handler, m_hWnd);
            data->ChangeOptionIntDefault("CustomPageLength", length, handler, m_hWnd);
            if (!data->ChangeOptionDefault("PaperSize", "SpecifySize", handler, m_hWnd)) {
                restore();
                return;
            }
        }
    } else {
        std::vector<std::string> options;
        data->EnumOptions("PaperSize", options, kFormOptions);
        for (const std::string& option : options) {
            if (option != selected) continue;
            if (!data->ChangeOptionDefault("PaperSize", option, handler, m_hWnd)) {
                restore();
                return;
            }
        }
        // "True" goes through the constraint handler and the value is then put back directly,
        // without the handler, so it is ready for the next OK.
        data->ChangeOptionDefault("IsCustomDlgReadyToClose", "True", handler, m_hWnd);
        data->SetOptionString("IsCustomDlgReadyToClose", "False");
        std::string output;
        if (SUCCEEDED(data->GetOptionString("OutputPaperSize", output))) {
            // The output paper size is changed to its own current value, which takes it through
            // the constraint handler again now that the paper size has changed.
            data->ChangeOptionDefault("OutputPaperSize", output, handler, m_hWnd);
        }
    }
    // The paper size is read back instead of reusing the selection, so one check serves both
    // branches. Its result is not used: the dialog closes after the warning.
    std::string paper;
    if (SUCCEEDED(data->GetOptionString("PaperSize", paper))) {
        CCstPosterChecker checker(data, nullptr);
        checker.CollectValues("PaperSize", paper);
        checker.CheckAndWarn("PaperSize", paper);
    }
    EndDialog(m_hWnd, IDOK);
}

}  // namespace Kwpf
