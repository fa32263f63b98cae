// The watermark choice of printing preferences: the summary box and menu of the layout tab, the
// list and buttons of the watermark tab, the binding that turns the watermark list into the
// options of a choice, and what both tabs do when they show.
#pragma once
#include <windows.h>

#include <string>

#include "controls/button.h"
#include "controls/ctledit.h"
#include "controls/ctllist.h"
#include "controls/dspinfo.h"
#include "controls/menu.h"

namespace Kwpf {

class CWaterMarkList;
class IDataMgr;

// The process's watermark list for a data manager; null without a device model.
CWaterMarkList* WatermarkListOf(IDataMgr* dataMgr);
// The preview's colour goes back to its default, its paper and orientation follow the job's.
void SyncWatermarkPreviewSettings(IDataMgr* dataMgr);
// Reconciles the current watermark with the stored ones: a name in neither list is stored
// again when there is room (else dropped); a user watermark whose stored form differs from the
// settings is stored or reloaded as the user answers.
void CheckCurrentWatermark(IDataMgr* dataMgr, HWND parent);

// The watermark list as options: entry 0 is no watermark, then the names in list order. A
// choice is made by title; every option name is empty.
class CDspInfo_WaterMarkList : public CDspInfo_Select {
public:
    explicit CDspInfo_WaterMarkList(IDataMgr* dataMgr);
    ~CDspInfo_WaterMarkList() override = default;
    bool SetFeature(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool ReadValue() override;
    bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) override;
    virtual void LoadWatermarkOptions();

private:
    CWaterMarkList* m_list;
    std::string m_key = "wmName";
};

class CEditBox_WatermarkSummary : public CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;
    bool Refresh(CMsgInfo& msg) override;
    std::string GetMenuName() override;
};

class CMenuItems_Watermark : public CMenuItems {
public:
    using CMenuItems::CMenuItems;
    void Build() override;
};

class CMenuAction_NewWM : public CMenuAction {
public:
    CMenuAction_NewWM(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId,
                      CWaterMarkList* list)
        : CMenuAction(uiInfo, dataMgr, owner, name, firstId), m_list(list) {}
    bool ExecuteCommand(WORD id) override;
    UINT GetItemState() override;

private:
    CWaterMarkList* m_list;
};

class CMenuAction_EditWM : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    bool ExecuteCommand(WORD id) override;
    UINT GetItemState() override;
};

class CMenuAction_DelWM : public CMenuAction {
public:
    CMenuAction_DelWM(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, const std::string& name, WORD firstId,
                      CWaterMarkList* list)
        : CMenuAction(uiInfo, dataMgr, owner, name, firstId), m_list(list) {}
    bool ExecuteCommand(WORD id) override;
    UINT GetItemState() override;

private:
    CWaterMarkList* m_list;
};

class CButton_NewWM : public CButton {
public:
    CButton_NewWM(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  const std::string& dialogName, CWaterMarkList* list)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_list(list) {}
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CWaterMarkList* m_list;
};

class CButton_EditWM : public CButton {
public:
    using CButton::CButton;
    void ShowByState(int state, HWND window) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CButton_DelWM : public CButton {
public:
    CButton_DelWM(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  const std::string& dialogName, CWaterMarkList* list)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_list(list) {}
    void ShowByState(int state, HWND window) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CWaterMarkList* m_list;
};

// The Defaults buttons of the layout and watermark tab and of the graphics tab share one body:
// the tab's defaults, which on the PostScript and PCL kinds leave the outside programs' settings.
LONG_PTR RestoreDefaultsByPdlKind(CButton& button, IDataMgr* dataMgr);

class CButton_DefaultLayoutWatermark : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// The graphics tab's Defaults button as a class of its own; the control tables make the print
// position's Defaults button for that tab's name.
class CButton_DefaultGraphics : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

class CButton_OpenBookletFinishing : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CListBox_WaterMark : public CListBox {
public:
    using CListBox::CListBox;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    virtual LRESULT OnDoubleClick(CMsgInfo& msg);
    virtual bool ResolveEmphasisConflict();
};

}  // namespace Kwpf
