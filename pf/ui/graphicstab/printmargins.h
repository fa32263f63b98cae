// The print-margins dialog: up to six entries, each a paper size with its own four margins, and
// one for every other size. Each paper size belongs to one entry only (the others' sizes are
// hidden in the paper-size list), a new paper size silently puts the entry's margins back to
// their defaults, each box shows the margin the orientation brings to its edge, and margins that
// together reach the paper's width or length are refused.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/ctlcombo.h"
#include "controls/ctllist.h"
#include "controls/ctlnumber.h"
#include "controls/dspinfo.h"

namespace Kwpf {

struct CtrlTableArgs;
class CPaperInfo;
class IDataMgr;

// The margin boxes' binding: in landscape each box binds the side the turn brings to its edge,
// but keeps the title of the side it was asked for.
class CDspInfo_Margins : public CDspInfo_Value {
public:
    using CDspInfo_Value::CDspInfo_Value;
    // Binding goes through the side swap, so that every refresh compares the swapped names.
    bool SetFeature(const std::string& feature) override;
    bool Update(const std::string& feature) override;
    std::u16string GetTitle() override;

    // The feature a box of the requested one shows under the current orientation.
    std::string SwappedFeature(const std::string& feature);

protected:
    std::string m_requested;
    std::u16string m_cachedTitle;
};

// A paper size belongs to one entry only; changing an entry's paper size resets its margins.
class CCstHandler_PrintMarginsPaperSize : public CCstHandler_Override {
public:
    CCstHandler_PrintMarginsPaperSize(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                             CWhyCstInfo& why, bool clearPending) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;

private:
    bool DiffersFromCurrent(const std::string& feature, const std::string& value);
    IDataMgr* m_dataMgr;
};

class CListBox_MarginsEntry : public CListBox {
public:
    using CListBox::CListBox;
    bool Refresh(CMsgInfo& msg) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;

    // The line of an entry: its paper size's name, "not defined", or the other sizes' text.
    virtual std::u16string GetEntryText(const std::string& option);
};

class CComboBox_MarginsPaperSize : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_MarginsPaperSize() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;

protected:
    std::unique_ptr<CCstHandler_PrintMarginsPaperSize> m_handler;
};

class CSpinEditBox_PrintMargins : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_PrintMargins(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              const char* orientation)
        : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 1, 10, true), m_orientation(orientation) {}

    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;
    void UpdateDisplay() override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool Validate() override;
    void ShowDisplayValue(int value) override;

    // The paper of the selected entry, null for none or "NotDefined"; the caller deletes it.
    virtual CPaperInfo* GetEntryPaperInfo();
    // What the box shows while the margins are not specified: the printable area's margin of its
    // side, in the units shown.
    virtual int GetPaperMargin();
    // The box's shown value (stored units) plus the opposite side's stored value.
    virtual int GetAxisTotal();
    virtual int GetOwnStoredValue();
    // The paper's width when the orientation is the box's own, else its length, in tenths of a
    // millimetre.
    virtual int GetPaperExtent(const std::string& paper);
    virtual bool IsOverPaper();

protected:
    // The stored value of the side the box of `boxName` binds.
    int StoredValueOf(const char* boxName);
    bool MarginsSpecified();
    void ShowOverPaperMessage();

    std::string m_orientation;
};

class CSpinEditBox_MarginLeft : public CSpinEditBox_PrintMargins {
public:
    using CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins;
    int GetPaperMargin() override;
    int GetAxisTotal() override;
    int GetOwnStoredValue() override;
};

class CSpinEditBox_MarginRight : public CSpinEditBox_PrintMargins {
public:
    using CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins;
    int GetPaperMargin() override;
    int GetAxisTotal() override;
    int GetOwnStoredValue() override;
};

class CSpinEditBox_MarginTop : public CSpinEditBox_PrintMargins {
public:
    using CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins;
    int GetPaperMargin() override;
    int GetAxisTotal() override;
    int GetOwnStoredValue() override;
};

class CSpinEditBox_MarginBottom : public CSpinEditBox_PrintMargins {
public:
    using CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins;
    int GetPaperMargin() override;
    int GetAxisTotal() override;
    int GetOwnStoredValue() override;
};

CCtrlBase* MakeListBoxMarginsEntry(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxMarginsPaperSize(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxMarginLeft(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxMarginRight(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxMarginTop(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxMarginBottom(const CtrlTableArgs& a);

}  // namespace Kwpf
