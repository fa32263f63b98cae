// The colour dialogs: the colour-correction combo boxes dimmed in the general graphics mode, and
// the toner-density dialog's indicator of the low, middle and high density of the target colour
// with the spin boxes that set them.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "controls/ctlbitmap.h"
#include "controls/ctlcombo.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

struct CtrlTableArgs;

class CComboBox_RGBColorCorrection : public CComboBox {
public:
    using CComboBox::CComboBox;
    void UpdateDisplay() override;
};

// Three rows (low, middle, high) of seven cells (densities -3 to +3), each row filled from the
// left in a shade of the target colour. The cells' places come from layout items of the dialog.
class CBitmapCtrl_Indicator : public CBitmapCtrl {
public:
    CBitmapCtrl_Indicator(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {}
    ~CBitmapCtrl_Indicator() override;

    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnPaint() override;

protected:
    std::array<RECT, 21> m_cells{};
    bool m_initialized = false;
    HDC m_memoryDC = nullptr;
    HBITMAP m_memoryBitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};

// Names the field in its range message by its own text of the title, without access keys and
// placeholders.
class CSpinEditBox_Density : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;
    void ShowInvalidInputMessage() override;
};

// The shade of a target colour ("Black", "Cyan", "Magenta", anything else yellow) for a row
// (0 low, 1 middle, 2 high).
COLORREF GetDensityShade(const std::string& target, int row);

CCtrlBase* MakeComboBoxRGBColorCorrection(const CtrlTableArgs& a);
CCtrlBase* MakeBitmapIndicator(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxDensity(const CtrlTableArgs& a);

}  // namespace Kwpf
