// The special-page dialogs: Add Covers, Add Inserts and Add Exceptions (which turn their working
// settings into elements of the special-pages list and store the list), the custom paper size
// dialogs (which keep the width no greater than the length), the special pages dialog, and the
// controls of their own: the cover-options list, the page-list box, the insert-position list and
// the OK button that needs a page list.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/dspinfo.h"
#include "dialogs/dspdlg.h"
#include "specialpages/spelements.h"

namespace Kwpf {

class CSP_ListViewDisplayInfo;

// The printing preferences' special-pages list (key 0); null when it cannot be made.
CSP_ListViewDisplayInfo* GetPreferencesSpecialPages();

// ---- The Add dialogs ---------------------------------------------------------------------------

// What the three Add dialogs share: setting changes resolved through the rules with every
// solution written, the edit mode of the list model and the edit title.
class CDlgAddSPBase : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    virtual void ResolveAndSet(const std::string& feature, const std::string& value);
    virtual void ResolveAndSetInt(const std::string& feature, int32_t value);
    virtual bool IsEditMode();
    virtual bool HasSelectionToLoad() = 0;
    virtual void LoadFromSelection() = 0;
    virtual void SetTitleFromResource(UINT stringId);

protected:
    // Applies the rules for opening (the change "DocProp" = "OPEN").
    void ApplyOpenRules();
    // Stores the list's block as "SpecialPagesSummary".
    void StoreList(CSP_ListViewDisplayInfo* list);
    // The dialog's settings back to their defaults, with its "no change" flags off.
    void ResetToDefaults(std::initializer_list<const char*> noChangeFlags);
    // Editing, or exactly one page of the kind selected.
    bool HasOneSelected(SPKind kind);
    // The end of OK after the list ran the edit: the list stored and the dialog closed when it
    // was done, or the message that the pages setting holds too many pages.
    void FinishEdit(CSP_ListViewDisplayInfo* list, int result, int tooMany, const char* pagesFeature);
    // Cancel with the dialog's open marker set back to "False".
    void CancelAndClearMarker(CMsgInfo& msg, const char* marker);
};

class CDlgAddCovers : public CDlgAddSPBase {
public:
    using CDlgAddSPBase::CDlgAddSPBase;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
    void OnCancel(CMsgInfo& msg) override;
    bool HasSelectionToLoad() override;
    void LoadFromSelection() override;
};

class CDlgAddInserts : public CDlgAddSPBase {
public:
    using CDlgAddSPBase::CDlgAddSPBase;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
    void OnCancel(CMsgInfo& msg) override;
    bool HasSelectionToLoad() override;
    void LoadFromSelection() override;
};

class CDlgAddExceptions : public CDlgAddSPBase {
public:
    using CDlgAddSPBase::CDlgAddSPBase;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
    void OnCancel(CMsgInfo& msg) override;
    bool HasSelectionToLoad() override;
    void LoadFromSelection() override;
};

// ---- Size dialogs and the special pages dialog ------------------------------------------------

class CDlgSpecifyPaperSize : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& msg) override;
};

class CDlgSPSpecifyPaperSize : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& msg) override;
};

class CDlgSPSpecifyPaperSize2nd : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& msg) override;
};

class CDlgSepcialPage : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
};

// Message 87 shows when a width greater than the length is exchanged; the width and length
// settings are read as integers. True when they were exchanged.
bool CorrectWidthAndLength(IDataMgr* dataMgr, HWND parent, const char* width, const char* length);

// ---- Cover options ----------------------------------------------------------------------------

// Choosing "Both" after "FrontOnly" or "BothDifferent" gives the back cover the front cover's
// paper in the same change, silently.
class CCstHandler_CoverOptions : public CCstHandler_Override {
public:
    CCstHandler_CoverOptions(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    ~CCstHandler_CoverOptions() override;
    bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                           CWhyCstInfo& why) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
    bool IsSwitchToBoth(const std::string& feature, const std::string& value);

private:
    IDataMgr* m_dataMgr;
};

class CComboBox_CoverOptions : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_CoverOptions() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_CoverOptions* m_handler = nullptr;
};

// ---- Page lists -------------------------------------------------------------------------------

// Disables the page-list box and the insert-position list while several inserts or exceptions
// are edited together.
class CCstHandler_InsertOptions : public CCstHandler_Override {
public:
    CCstHandler_InsertOptions(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;
    IDataMgr* GetDataMgr() const { return m_dataMgr; }

private:
    IDataMgr* m_dataMgr;
};

// The text binding of a page list with the feature's page limits.
class CDspInfo_Pages : public CDspInfo_Text {
public:
    using CDspInfo_Text::CDspInfo_Text;
    bool SetFeature(const std::string& feature) override;
    int GetMaxValue() override { return m_maxPage; }
    int GetMinValue() override { return m_minPage; }

private:
    int32_t m_maxPage = 0;
    int32_t m_minPage = 0;
};

class CEditBox_Pages : public CEditBox {
public:
    using CEditBox::CEditBox;
    ~CEditBox_Pages() override;
    bool Initialize(CToolTip* toolTip) override;
    void UpdateDisplay() override;
    bool Validate() override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    // 0 accepted; 1 to 5 the reason of a refusal.
    virtual int CheckPageList(const std::u16string& text);
    void ShowPageListMessage(int code);

private:
    // The check of the binding's text; a refusal shows the stored list again with its message.
    bool CheckAndStore(CMsgInfo* msg);

    CCstHandler_InsertOptions* m_handler = nullptr;
};

class CComboBox_InsertOptions : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_InsertOptions() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_InsertOptions* m_handler = nullptr;
};

// The OK button of the inserts and exceptions dialogs: disabled while the page list it needs is
// empty.
class CButton_AddSPPages : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
};

}  // namespace Kwpf
