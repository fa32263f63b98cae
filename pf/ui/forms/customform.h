// The custom paper forms dialog: a list of the user's saved forms, buttons that save the form
// being edited into one of the two stores or delete the selected one, the check boxes that
// decide whether and where a new form is saved, and the constraint handlers and message
// creators behind those check boxes. Everything the dialog shows is a setting; the forms
// themselves are reached only through the process-wide CForm.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "constraints/cstdecorator.h"
#include "constraints/cstmessage.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctllist.h"
#include "paper/forms.h"

namespace Kwpf {

class IDataMgr;

// The sharing choice remembered for a new form while the process lives ("On" at load).
std::string& RememberedFormSharing();

// Puts a saved form into the dialog's settings (name, size, store, keyword, paper type).
void ShowSavedForm(IDataMgr* dataMgr, const PaperSizeEntry& form);
// Puts a new, unsaved form of the default size into the dialog's settings.
void ResetToNewForm(IDataMgr* dataMgr);
// Reads width and length; when the length is below the width, shows message 87 and swaps them.
// False when a value cannot be read or the values were swapped.
bool CheckFormWidthAgainstLength(IDataMgr* dataMgr, HWND dialog);
// The forms holder of the process for a data manager; null without a printer.
CForm* FormsOf(IDataMgr* dataMgr);

// ---- Constraint handlers ----------------------------------------------------------------------

// Dims Delete for a form the forms database will not let go.
class CCstHandler_DeleteCustomForm : public CCstHandler_Override {
public:
    CCstHandler_DeleteCustomForm(ICstHandler* base, IDataMgr* dataMgr, CForm* forms)
        : CCstHandler_Override(base), m_dataMgr(dataMgr), m_forms(forms) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
    CForm* m_forms;
};

// The store rules of adding and sharing a form: refuses a save into a full store and moves a
// new form into the local store when the common one is full or cannot be written.
class CCstHandler_constID826 : public CCstHandler_Override {
public:
    CCstHandler_constID826(ICstHandler* base, IDataMgr* dataMgr, CForm* forms)
        : CCstHandler_Override(base), m_dataMgr(dataMgr), m_forms(forms) {}
    bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                           CWhyCstInfo& why) override;

protected:
    // Listed and maximum counts of both stores.
    void Counts(DWORD& localCount, DWORD& commonCount, DWORD& localMax, DWORD& commonMax);
    // The setting's value, or the proposed one when the change is to that setting.
    std::string ValueInForce(const std::string& setting, const std::string& feature, const std::string& value);

    IDataMgr* m_dataMgr;
    CForm* m_forms;
};

class CCstHandler_AddCustomForm : public CCstHandler_constID826 {
public:
    using CCstHandler_constID826::CCstHandler_constID826;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
};

class CCstHandler_ShareCustomForm : public CCstHandler_constID826 {
public:
    using CCstHandler_constID826::CCstHandler_constID826;
    int GetFeatureState(const std::string& feature) override;
};

// ---- Message creators -------------------------------------------------------------------------

class CCstMessageCreator_constID826 : public CCstMessageCreator {
public:
    using CCstMessageCreator::CCstMessageCreator;
    CCstMessage* CreateByType(int kind, const std::string& name) override;
};

class CCstMessageCreator_AddCustomForm : public CCstMessageCreator_constID826 {
public:
    using CCstMessageCreator_constID826::CCstMessageCreator_constID826;
};

class CCstMessageCreator_ShareCustomForm : public CCstMessageCreator_constID826 {
public:
    using CCstMessageCreator_constID826::CCstMessageCreator_constID826;
};

// ---- Controls ---------------------------------------------------------------------------------

// The saved forms, common forms first: a mark column, the name and the size.
class CListView_FormList : public CListView {
public:
    CListView_FormList(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, CForm* forms);
    ~CListView_FormList() override;

    bool Initialize(CToolTip* toolTip) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnItemChanged(CMsgInfo& msg) override;

private:
    void Rebuild();
    void SizeColumns();
    int SelectedRow();
    // The image list with the shared-form icon, made once there is a row to show it.
    void MakeImages();

    std::vector<PaperSizeEntry> m_forms;
    HIMAGELIST m_images = nullptr;  // owned
    CForm* m_store;
    bool m_creating = true;
};

class CButton_SaveCustomForm : public CButton {
public:
    CButton_SaveCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           const std::string& dialogName, CForm* forms)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_forms(forms) {}
    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    // Asks before an existing form of the name is replaced; true when it was.
    bool Overwrite(PaperSizeEntry& form);
    bool MarginsFit(const PaperSizeEntry& form);

    CForm* m_forms;
};

class CButton_DeleteCustomForm : public CButton {
public:
    CButton_DeleteCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& dialogName, CForm* forms)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_forms(forms) {}
    ~CButton_DeleteCustomForm() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CForm* m_forms;
    CCstHandler_DeleteCustomForm* m_handler = nullptr;
};

class CCheckBox_AddCustomForm : public CCheckBox {
public:
    CCheckBox_AddCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            CForm* forms)
        : CCheckBox(uiInfo, dataMgr, dialog, name), m_forms(forms) {}
    ~CCheckBox_AddCustomForm() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CForm* m_forms;
    CCstHandler_AddCustomForm* m_handler = nullptr;
};

class CCheckBox_ShareCustomForm : public CCheckBox {
public:
    CCheckBox_ShareCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              CForm* forms)
        : CCheckBox(uiInfo, dataMgr, dialog, name), m_forms(forms) {}
    ~CCheckBox_ShareCustomForm() override;
    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CForm* m_forms;
    CCstHandler_ShareCustomForm* m_handler = nullptr;
};

// Hidden on a device sheet, where the dialog only manages the forms.
class CButton_CustomFormOK : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

// "Close" on a device sheet.
class CButton_CustomFormCancel : public CButton {
public:
    using CButton::CButton;
    const std::u16string& GetTitleText() override;

private:
    std::u16string m_caption;
};

}  // namespace Kwpf
