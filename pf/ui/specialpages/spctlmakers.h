// The makers the control tables use for the controls of the special-page dialogs.
#pragma once

#include "controls/ctrtables.h"

namespace Kwpf {

CCtrlBase* MakeSPPaperSummary(const CtrlTableArgs& args);
CCtrlBase* MakeSPSelectPaperButton(const CtrlTableArgs& args);
CCtrlBase* MakeSPDefaultsButton(const CtrlTableArgs& args);
CCtrlBase* MakeSPNoChangeComboBox(const CtrlTableArgs& args);
CCtrlBase* MakeSPNoChangeBitmap(const CtrlTableArgs& args);
CCtrlBase* MakeSPCoverOptionsComboBox(const CtrlTableArgs& args);
CCtrlBase* MakeSPPagesEditBox(const CtrlTableArgs& args);
CCtrlBase* MakeSPInsertOptionsComboBox(const CtrlTableArgs& args);
CCtrlBase* MakeSPAddPagesButton(const CtrlTableArgs& args);

}  // namespace Kwpf
