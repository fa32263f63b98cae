// The makers the control tables use for the finishing dialogs' own classes.
#pragma once
#include "controls/ctrtables.h"

namespace Kwpf {

// Declares factory functions that share one signature, taking the table arguments and returning
// the base control type, so that code working from a table can create a control without including
// its class header. The result is a new object or, when memory runs out, null. A new control class
// needs a declaration here and a definition with exactly this signature.
CCtrlBase* MakeBookletCreationUnits(const CtrlTableArgs& a);
CCtrlBase* MakeBookletCreationUnitsText(const CtrlTableArgs& a);
CCtrlBase* MakeDivideButtons(const CtrlTableArgs& a);
CCtrlBase* MakeBookletFinishingButtons(const CtrlTableArgs& a);
CCtrlBase* MakeCenterMarginWidth(const CtrlTableArgs& a);
CCtrlBase* MakeSheetsPerSubsets(const CtrlTableArgs& a);
CCtrlBase* MakeFinishingBitmap(const CtrlTableArgs& a);
CCtrlBase* MakeSeparatorLocations(const CtrlTableArgs& a);
CCtrlBase* MakeFoldingTypeButtons(const CtrlTableArgs& a);
CCtrlBase* MakeFoldingTypeTitle(const CtrlTableArgs& a);
CCtrlBase* MakeTransparencyDefaults(const CtrlTableArgs& a);
CCtrlBase* MakeMixPageSize(const CtrlTableArgs& a);
CCtrlBase* MakeMixPageInfo(const CtrlTableArgs& a);
CCtrlBase* MakeTrimCheckBox(const CtrlTableArgs& a);
CCtrlBase* MakeTrimWidth(const CtrlTableArgs& a);
CCtrlBase* MakeTrimRange(const CtrlTableArgs& a);
CCtrlBase* MakeTrimmingSize(const CtrlTableArgs& a);
CCtrlBase* MakeMixBitmap(const CtrlTableArgs& a);

}  // namespace Kwpf
