// The makers with which the per-dialog control tables create the controls of the small dialogs:
// installable options and bidirectional set-up, tab margin shift, form files and font size,
// colour profiles, About, print position, e-mail address and URL, creep, the fax tool, the
// output tray text, header and footer.
#pragma once

namespace Kwpf {

class CCtrlBase;
struct CtrlTableArgs;

CCtrlBase* MakeOptionListBox(const CtrlTableArgs& args);
CCtrlBase* MakeProductNameText(const CtrlTableArgs& args);
CCtrlBase* MakeSettingsToChangeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeDefaultOptionsButton(const CtrlTableArgs& args);
CCtrlBase* MakeGetPrinterInfoButton(const CtrlTableArgs& args);
CCtrlBase* MakeBiDirectionalRadioButtons(const CtrlTableArgs& args);
CCtrlBase* MakeADCResultEdit(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftCombo(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftValueSpin(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftUnitsText(const CtrlTableArgs& args);
CCtrlBase* MakeBrowseFormButton(const CtrlTableArgs& args);
CCtrlBase* MakeFormNameEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFormOverlayNameEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFontSizeEditCombo(const CtrlTableArgs& args);
CCtrlBase* MakeProFileRadioButtons(const CtrlTableArgs& args);
CCtrlBase* MakeProFileCombo(const CtrlTableArgs& args);
CCtrlBase* MakeBrowseProFileButton(const CtrlTableArgs& args);
CCtrlBase* MakeDefaultProFileButton(const CtrlTableArgs& args);
CCtrlBase* MakeVersionInfoText(const CtrlTableArgs& args);
CCtrlBase* MakeCorporationLogo(const CtrlTableArgs& args);
CCtrlBase* MakePrintPositionUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakePrintPositionUnitsText(const CtrlTableArgs& args);
CCtrlBase* MakePrintPositionDefaultButton(const CtrlTableArgs& args);
CCtrlBase* MakeEmailAddressEdit(const CtrlTableArgs& args);
CCtrlBase* MakeEmailAddressOkButton(const CtrlTableArgs& args);
CCtrlBase* MakeUrlEdit(const CtrlTableArgs& args);
CCtrlBase* MakeUrlOkButton(const CtrlTableArgs& args);
CCtrlBase* MakeCreepUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakeCreepPaperTypeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeCreepMarginSpin(const CtrlTableArgs& args);
CCtrlBase* MakeFaxExeToolButton(const CtrlTableArgs& args);
CCtrlBase* MakeOutputBinText(const CtrlTableArgs& args);
CCtrlBase* MakeHFPrintedItemsList(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontSizeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFBoldItalicCheck(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontColorCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFPositionRadio(const CtrlTableArgs& args);

}  // namespace Kwpf
