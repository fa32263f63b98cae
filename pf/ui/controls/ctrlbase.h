// The base of every control of the tabs, pages and dialogs: one object per layout item, bound
// to the item's feature, showing its display state and title and answering the window messages
// its display routes to it.
#pragma once
#include <windows.h>

#include <string>

#include "controls/msginfo.h"

namespace Kwpf {

class CDspInfo;
class CSystemUIInfo;
class CToolTip;
class IDataMgr;

// Change mask of a refresh: the item binds another feature, the feature's display state
// changed, an option's state changed.
constexpr int kChangeRebound = 1;
constexpr int kChangeDisplayState = 2;
constexpr int kChangeOptionStates = 4;

class CCtrlBase {
public:
    CCtrlBase(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int titleSuffixId);
    CCtrlBase(const CCtrlBase&) = delete;
    CCtrlBase& operator=(const CCtrlBase&) = delete;

    virtual ~CCtrlBase();
    virtual bool Initialize(CToolTip* toolTip);
    virtual void ShowByState(int state, HWND window);
    virtual void UpdateDisplay();
    virtual void ApplyDisplayState(HWND window);
    virtual bool IsOwnId(int id);
    virtual bool IsOwnWindow(HWND window);
    virtual bool IsOwnTitleWindow(HWND window);
    virtual bool Validate();
    virtual bool CanHandleShortcut();
    virtual void OnLeave(CMsgInfo& msg);
    virtual void OnInitDialog(CMsgInfo& msg);
    virtual bool Refresh(CMsgInfo& msg);
    virtual LRESULT OnCommand(CMsgInfo& msg);
    virtual LRESULT OnHScroll(CMsgInfo& msg);
    virtual LRESULT OnToolTipGetDispInfo(CMsgInfo& msg);
    virtual LRESULT OnDateTimeChange(CMsgInfo& msg);
    virtual LRESULT OnDeltaPos(CMsgInfo& msg);
    virtual LRESULT OnDrawItem(DRAWITEMSTRUCT* item);
    virtual LRESULT OnCtlColorStatic(CMsgInfo& msg);
    virtual LRESULT OnClick(CMsgInfo& msg);
    virtual LRESULT OnDblClick(CMsgInfo& msg);
    virtual LRESULT OnItemChanged(CMsgInfo& msg);
    virtual LRESULT OnKeyDown(CMsgInfo& msg);
    virtual LRESULT OnContextMenu(CMsgInfo& msg);
    virtual LRESULT OnHelp(CMsgInfo& msg);
    virtual bool IsToolTipEnabled();
    virtual std::string GetMnemonics();
    virtual int CheckChanges();
    virtual void ReloadContent();
    virtual void ShowValue();
    virtual void ApplyChanges(int mask, bool valueChanged);
    virtual bool RebindFeature();
    virtual bool IsTextFullyVisible(HWND window);
    virtual bool IsBound();
    virtual void UpdateTitle();
    virtual bool GetAction(std::string& action);
    virtual bool HasOpenAction();
    virtual CSystemUIInfo* GetUIInfo();
    virtual IDataMgr* GetDataMgr();
    virtual const std::string& GetName();
    virtual CDspInfo* GetDspInfo();
    virtual void SetDspInfo(CDspInfo* info);
    virtual HWND GetDlgHandle();
    virtual HWND GetHandle();
    virtual HWND GetTitleHandle();
    virtual int GetId();
    virtual int GetTitleId();
    virtual std::string GetFeatureName();
    virtual int GetFeatureState();
    virtual std::u16string GetFeatureTitle();
    virtual void SetTitleSuffixId(int id);
    virtual int GetTitleSuffixId();
    virtual void SetText(const std::u16string& text);
    virtual const std::u16string& GetText();
    virtual const std::u16string& GetTitleText();
    virtual bool IsFeatureSupported();
    virtual std::u16string SelectTitleVariant(const std::u16string& title);
    virtual void ShiftWindow(POINT offset, HWND window);
    virtual std::string GetHelpTopic(CMsgInfo& msg);
    virtual INT_PTR RunOptionAction(unsigned optionIndex);
    virtual INT_PTR OpenDialog(const std::string& dialogName);
    virtual void ApplyTitleFont();
    virtual bool UseBoldTitle();
    virtual bool HasPermission();
    virtual int LimitStateWithoutPermission(int state);
    virtual int GetDisplayState();

    // The controls alive in the process.
    static LONG LiveCount();
    // The bold title font all controls share; null until a title was made bold.
    static HFONT SharedBoldFont();

protected:
    // The feature the layout now binds to the item; empty when none (or the item is unknown).
    std::string ReadLayoutFeature();
    // The last step of Initialize once the control is bound: it joins the tooltip, and a control
    // whose feature is not supported is hidden and answers false.
    bool FinishInitialize(CToolTip* toolTip);

    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
    HWND m_hDlg;
    HWND m_hTitle = nullptr;
    int m_titleId = 0;
    HWND m_hWnd = nullptr;
    int m_id = 0;
    std::string m_name;
    CDspInfo* m_dspInfo = nullptr;
    std::u16string m_text;
    int m_titleSuffixId;
};

// The user-defined name shown for a value such as "Custom1": the setting named by the key and
// "_CustomName". False, with name untouched, when it cannot be read or is empty.
bool GetCustomName(IDataMgr* dataMgr, const std::string& key, std::u16string& name);

}  // namespace Kwpf
