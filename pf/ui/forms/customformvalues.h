// The controls of the custom paper forms dialog that hold and show the form being edited: the
// width and length boxes with their limits, the name box, the paper-type list, the size of the
// selected form, the allowed range and the preview. Every edit makes the form savable.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "constraints/cstdecorator.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/ctlnumber.h"
#include "paper/forms.h"

namespace Kwpf {

// True when the PostScript core's custom-size limits replace the description's.
bool AreFormPostScriptLimitsInForce(IDataMgr* dataMgr);
// The PostScript core's limits of the width (record 0) or the length (record 1) in tenths of a
// millimetre; false when they cannot be read.
bool ReadFormPostScriptLimits(IDataMgr* dataMgr, size_t record, int& min, int& max);
// A message format with "%1" to "%9" replaced by the texts given (a missing one by nothing) and
// "%%" by "%"; nothing in the format or the texts is read as a printf directive.
std::u16string FillInserts(const std::u16string& format, const std::vector<std::u16string>& inserts);

// Dims the size of a form that the forms database will not let be changed.
class CCstHandler_Decimal_CustomForm : public CCstHandler_Override {
public:
    CCstHandler_Decimal_CustomForm(ICstHandler* base, CForm* forms, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_forms(forms), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    CForm* m_forms;
    IDataMgr* m_dataMgr;
};

// Width or length of the form: millimetres with one decimal, inches with two, whole points.
class CSpinEditBox_Decimal_CustomForm : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                    CForm* forms);
    ~CSpinEditBox_Decimal_CustomForm() override;

    bool Initialize(CToolTip* toolTip) override;
    bool Validate() override;
    bool CanHandleShortcut() override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override;
    void GetDisplayRange(int& max, int& min) override;
    int GetStoredMin() override;
    int GetStoredMax() override;
    int RoundForDisplay(int value, int max, int min, int scale, int decimals) override;
    void ShowDisplayValue(int value) override;

private:
    bool PsLimits() const { return m_psLimits; }
    void MarkEdited(CMsgInfo& msg);

    CForm* m_forms;
    CCstHandler_Decimal_CustomForm* m_handler = nullptr;
    std::u16string m_lastShown;
    int m_psMin = 0;
    int m_psMax = 0;
    bool m_psLimits = false;
};

// The form's name: not empty and not beginning with a space or a backslash.
class CEditBox_CustomFormName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;
    void ShowInvalidInputMessage() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CComboBox_PaperType_CustomForm : public CComboBox {
public:
    using CComboBox::CComboBox;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
};

// The name and size of the selected form.
class CStaticText_FormSizeInfo : public CStaticText {
public:
    CStaticText_FormSizeInfo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& dialogName, CForm* forms)
        : CStaticText(uiInfo, dataMgr, dialog, name, dialogName), m_forms(forms) {}
    bool Refresh(CMsgInfo& msg) override;

private:
    // The dialog's forms; the text itself comes from the setting the dialog fills.
    [[maybe_unused]] CForm* m_forms;
};

// The allowed width and length in the unit shown.
class CStaticText_FormInfo : public CStaticText {
public:
    using CStaticText::CStaticText;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;

    // The text for a unit (0 millimetres, 1 inches, 2 points).
    std::u16string BuildText(int unit);

private:
    bool LoadLimits();
    std::u16string FormatLimit(int tenthMm, int unit);

    std::u16string m_shown;
    int m_unit = -1;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    int m_minLength = 0;
    int m_maxLength = 0;
    bool m_limits = false;
};

// The outline of the form, in proportion to the largest form allowed.
class CBitmapCtrl_CustomFormPreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnPaint() override;

private:
    HBRUSH m_background = nullptr;  // the dialog's, not owned
    double m_maxWidth = 0;
    double m_maxLength = 0;
};

}  // namespace Kwpf
