// The paper summary of the Paper/Output tab (a read-only list of the paper size, mixed-size
// partner, colour, type, tray, covers, separators and transparency separators that opens the
// paper menu when entered) and the entries of the paper menu that are particular to paper: the
// paper sizes with the separator before the custom forms, the trays with the paper the printer
// reports in them, and the entries that open the mixed-size, separators and transparency
// dialogs.
#pragma once
#include <string>

#include "controls/button.h"
#include "controls/ctledit.h"
#include "controls/menu.h"

namespace Kwpf {

class CDspInfo;

// The summary's text for the current settings, each text taken in the variant of the control
// named; `inputBin` (an "InputBin" binding, may be null) numbers the trays for their details and
// `ambiguous` lists the paper-size names two trays would show alike ("|name|").
std::u16string BuildPaperSummaryText(IDataMgr* dataMgr, const std::string& controlName, CDspInfo* inputBin,
                                     const std::u16string& ambiguous);
// The number that names a tray in the tray settings, counted from the binding's visible options;
// 0 when the tray is not listed.
unsigned GetTrayNumberFromBinding(IDataMgr* dataMgr, CDspInfo* inputBin, const std::string& tray);

class CEditBox_PaperSummary : public CEditBox_Summary {
public:
    CEditBox_PaperSummary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CEditBox_PaperSummary() override;
    bool Refresh(CMsgInfo& msg) override;
    std::string GetMenuName() override;
    // The summary's own binding of the paper source.
    CDspInfo* GetInputBinBinding() const { return m_inputBin; }

private:
    CDspInfo* m_inputBin = nullptr;
    std::u16string m_ambiguous;
};

// The select-paper button drops its menu under the paper summary.
class CButton_SelectPaper : public CButtonSummary {
public:
    CButton_SelectPaper(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CButtonSummary(uiInfo, dataMgr, dialog, name, "TAB_T003_PaperOutput", "EDT_T003_PaperSummary") {}
};

class CMenuItems_PaperSize : public CMenuItems {
public:
    using CMenuItems::CMenuItems;
    bool ExecuteCommand(WORD id) override;
    std::u16string GetItemText(unsigned index) override;
    bool HasSeparatorAfter(unsigned index) override;
    unsigned CommandToPosition(WORD id) override;

protected:
    WORD m_separatorId = 0;
};

class CMenuItems_InputBin : public CMenuItems {
public:
    CMenuItems_InputBin(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId);
    std::u16string GetItemText(unsigned index) override;

protected:
    std::u16string m_ambiguous;
};

class CMenuAction_TransparencySeparators : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    UINT GetItemState() override;
};

class CMenuAction_MixedSizeSettings : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    UINT GetItemState() override;
};

class CMenuAction_SeparatorsCovers : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    UINT GetItemState() override;
};

// The paper menu's own entries by their layout names; null for any other name.
CMenuEntry* CreatePaperMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name,
                                 WORD firstId);

}  // namespace Kwpf
