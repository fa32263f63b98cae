// Creep settings, the fax tool button and the output tray text.
#include "advanceddialogs/creepfax.h"

#include <algorithm>
#include <new>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "constraints/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "advanceddialogs/smalldlgmakers.h"
#include "advanceddialogs/statehandlers.h"
#include "model/datamgr.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Creep

bool CRadioButtons_CreepSettingUnits::Initialize(CToolTip* toolTip) {
    // A control that is already bound keeps the handler it has; going on would install another one
    // over it.
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    // The handler is installed only after the base class has succeeded, and m_handler owns it, so
    // it lives as long as this control.
    InstallOwnHandler<CCstHandler_CreepSettingUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

// Both stored sizes are read here, together with whether each read succeeded. ApplyCreepSize works
// from these copies, so a later change to either setting has no effect until Initialize runs
// again.
bool CComboBox_CreepPaperType::Initialize(CToolTip* toolTip) {
    if (m_dataMgr) {
        m_normalRead = m_dataMgr->GetOptionInt("NormalPaperCreepSize", m_normalSize) == S_OK;
        m_thickRead = m_dataMgr->GetOptionInt("ThickPaperCreepSize", m_thickSize) == S_OK;
    }
    return CComboBox::Initialize(toolTip);
}

// Copies the size belonging to the current option into "CreepSize": with "Normal" selected and a
// stored size of 3, it becomes 3. If that size could not be read, or another type is selected,
// "CreepSize" keeps its value, so the members' initial 0 is not written after a failed read.
void CComboBox_CreepPaperType::ApplyCreepSize() {
    if (!m_dspInfo || !m_dataMgr) return;
    const std::string type = m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex());
    if (type == "Normal" && m_normalRead) {
        m_dataMgr->SetOptionInt("CreepSize", m_normalSize);
    } else if (type == "Thick" && m_thickRead) {
        m_dataMgr->SetOptionInt("CreepSize", m_thickSize);
    }
}

void CComboBox_CreepPaperType::UpdateDisplay() {
    ApplyCreepSize();
    ApplyDisplayState(nullptr);
}

// The base class handles the selection first, because ApplyCreepSize reads the current index and
// must find the new type there.
LRESULT CComboBox_CreepPaperType::OnSelEndOk(CMsgInfo& msg) {
    const LRESULT result = CComboBox::OnSelEndOk(msg);
    ApplyCreepSize();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Fax tool

CButton_FaxExeTool::CButton_FaxExeTool(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       const std::string& dialogName)
    : CButton_DOT(uiInfo, dataMgr, dialog, name, dialogName),
      m_proxy(new (std::nothrow) CDFaxHandlerProxy(uiInfo, dataMgr)) {}

// The button owns the proxy. It may be null, since the constructor allocates it with nothrow, and
// delete accepts that.
CButton_FaxExeTool::~CButton_FaxExeTool() {
    delete m_proxy;
    m_proxy = nullptr;
}

LRESULT CButton_FaxExeTool::OnCommand(CMsgInfo& msg) {
    HWND dialog = m_hDlg;
    // The phone book opens only if the library is loaded and SetHelpFax answers non-zero;
    // otherwise the click goes straight to the base class.
    if (m_proxy && m_proxy->GetLibrary() && m_proxy->SetHelpFax() != 0) {
        const std::u16string folder = m_proxy->GetPhonebookFolder();
        const DFaxLibrary* library = m_proxy->GetLibrary();
        if (!folder.empty() && library && library->uiPhonebook) {
            // The library may write into the buffer up to the system's path limit: it gets a
            // zero-filled one of at least that size.
            std::vector<char16_t> buffer(std::max<size_t>(folder.size() + 1, MAX_PATH), u'\0');
            // copy adds no terminator. The zero-filled buffer supplies it, being at least one
            // character longer than the folder: a folder of 300 characters gets 301.
            folder.copy(buffer.data(), folder.size());
            library->uiPhonebook(dialog, buffer.data());
        }
    }
    // The base class handles the command in every case, whether or not the phone book was opened.
    return CButton_DOT::OnCommand(msg);
}

// ---------------------------------------------------------------------------------------------
// Output tray text

bool CStaticText_OutputBin::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // The handler is not installed in the control; only Refresh uses it. If it cannot be
    // allocated, Refresh just shows the text.
    if (!m_handler && m_dataMgr) {
        m_handler.reset(new (std::nothrow) CCstHandler_OutputBin(m_dataMgr->GetCstHandler(), m_dataMgr->GetDeviceModelMgr()));
    }
    return CStaticTextDescription::Initialize(toolTip);
}

bool CStaticText_OutputBin::Refresh(CMsgInfo& msg) {
    if (m_handler && m_dataMgr) {
        CFinalSolutionsInfo solutions;
        m_handler->Resolve(0, 0, std::string(), std::string(), solutions);
        const std::vector<CstKindRecord>& list = solutions.GetSolutions();
        // The tray is written only when the rule leaves exactly one solution; with none or several
        // the setting stays. This comes before the base refresh, so the text is refreshed with the
        // new setting in place.
        if (list.size() == 1) m_dataMgr->SetOptionString(list.front().feature, list.front().value);
    }
    return CStaticTextDescription::Refresh(msg);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeCreepUnitsRadio(const CtrlTableArgs& a) {
    // Like the other makers here, this returns null when memory runs out, so the caller must check
    // the pointer, which nothing here keeps.
    return new (std::nothrow) CRadioButtons_CreepSettingUnits(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCreepPaperTypeCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_CreepPaperType(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCreepMarginSpin(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_CreepMarginSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeFaxExeToolButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_FaxExeTool(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeOutputBinText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_OutputBin(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

}  // namespace Kwpf

void CSpinEditBox_CreepMarginSize::GetDisplayRange(int& max, int& min) {
    if (!m_dspInfo) {
        max = min = 0;
        return;
    }
    max = RoundRangeLimit(StoredToDisplay(m_dspInfo->GetMaxValue()));
    min = RoundRangeLimit(StoredToDisplay(m_dspInfo->GetMinValue()));
}

// Moves a limit away from zero by half a unit of the last decimal shown. With a scale of 100 and
// one decimal, digits is 2 and step is 5, so 123 becomes 128 and -123 becomes -128. Zero stays,
// and so does any limit whose decimals are all shown.
int CSpinEditBox_CreepMarginSize::RoundRangeLimit(int limit) {
    const int scale = GetEffectiveScale();
    const int decimals = GetDecimalPlaces();
    int digits = 0;  // log10 of the scale
    for (int s = scale; s >= 10; s /= 10) ++digits;
    if (decimals >= digits) return limit;
    int step = 5;
    for (int i = 0; i < digits - decimals - 1; ++i) step *= 10;
    if (limit >= 1) return limit + step;
    if (limit < 0) return limit - step;
    return limit;
}
