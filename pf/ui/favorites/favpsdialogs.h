// The PostScript printers' own dialogs for saved settings: one saves the current settings under
// a name, the other loads a saved setting by name. Both carry the name being worked on in the
// setting "SettingName"; the values move through the settings stores of the data manager.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctleditcombo.h"
#include "dialogs/dspdlg.h"
#include "settings/userregistry.h"

namespace Kwpf {

struct CtrlTableArgs;

// What the name boxes of both dialogs need to know about names: the box's id, the name limits
// of "SettingName" and how many saved settings the list may hold.
class CFavoriteUIInfo {
public:
    CFavoriteUIInfo(IDataMgr* dataMgr, int nameControlId) : m_dataMgr(dataMgr), m_nameControlId(nameControlId) {}
    virtual ~CFavoriteUIInfo() = default;
    CFavoriteUIInfo(const CFavoriteUIInfo&) = delete;
    CFavoriteUIInfo& operator=(const CFavoriteUIInfo&) = delete;

    virtual int GetNameControlId();
    virtual int GetMaxNameLength();
    virtual int GetMinNameLength();
    // The options of "SettingNameSelect" less the one that stands for a new name.
    virtual int GetMaxCount();
    virtual bool IsListStale();
    virtual void SetListStale(bool stale);

private:
    int ReadNumber(const char* attribute);

    IDataMgr* m_dataMgr;
    int m_nameControlId;
    bool m_listStale = true;
};

// The dialog's attached data: the stored names and the name rules, shared by its controls.
class CDspFavoriteInfo {
public:
    CDspFavoriteInfo(IDataMgr* dataMgr, int nameControlId, HANDLE printer);
    virtual ~CDspFavoriteInfo();
    CDspFavoriteInfo(const CDspFavoriteInfo&) = delete;
    CDspFavoriteInfo& operator=(const CDspFavoriteInfo&) = delete;

    CFavoriteRegInfo* GetRegInfo() { return &m_regInfo; }
    CFavoriteUIInfo* GetUIInfo() { return &m_uiInfo; }

private:
    CFavoriteRegInfo m_regInfo;
    CFavoriteUIInfo m_uiInfo;
};

class CDlgSaveSetting : public CDspDlg {
public:
    CDlgSaveSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDlgSaveSetting() override;
    void OnOK(CMsgInfo& msg) override;
    // Deletes the attached favorites information and clears the attached data.
    virtual void ReleaseFavoriteInfo();
};

class CDlgLoadSetting : public CDspDlg {
public:
    CDlgLoadSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDlgLoadSetting() override;
    void OnOK(CMsgInfo& msg) override;
    virtual void ReleaseFavoriteInfo();
    // Document features that the administrator locked go back to their defaults; true when any
    // did.
    bool ResetLockedFeatures();
};

// The name box of the save dialog: the stored names and one item for a new name, a field to
// type a name into.
class CEditComboBox_Favorite_PS : public CEditComboBox_Favorite {
public:
    // The dialog's information is looked at only once the dialog runs.
    CEditComboBox_Favorite_PS(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              CDspFavoriteInfo* info);

    void OnInitDialog(CMsgInfo& msg) override;
    bool Validate() override;
    bool CanHandleShortcut() override;
    int CheckChanges() override;
    void ShowValue() override;
    void ApplyChanges(int mask, bool valueChanged) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    LRESULT OnEditUpdate(CMsgInfo& msg) override;
    LRESULT OnEditKillFocus(CMsgInfo& msg) override;
    LRESULT EditWindowProc(CMsgInfo& msg) override;
    int GetMaxNameLength() override;
    int GetMinNameLength() override;

protected:
    void RebuildList();
    // The text of the item for a new name: the title of the bound feature's first option.
    std::u16string NewNameText();
    // The list position of a name: its stored index while it is listed, else the new-name item.
    unsigned ListIndexOf(const std::u16string& name);
    void SetSettingName(const std::u16string& name);
    std::u16string GetSettingName();
    void ChangeBoundOption(unsigned index);
    void ShowInvalidName();

    bool Bind();

    CDspFavoriteInfo* m_info;                 // the dialog's, not owned
    CFavoriteRegInfo* m_regInfo = nullptr;    // of m_info, once bound
    CFavoriteUIInfo* m_favoriteUI = nullptr;  // of m_info, once bound
    unsigned m_listedCount = 0;
};

// The name box of the load dialog: the same list, opened on the name last worked on.
class CComboBox_Favorite_PS : public CEditComboBox_Favorite_PS {
public:
    using CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS;
    void OnInitDialog(CMsgInfo& msg) override;
};

// The delete button's state: normal only while "SettingName" names a stored setting.
class CCstHandler_DeleteSetting : public CCstHandler_Override {
public:
    CCstHandler_DeleteSetting(ICstHandler* base, CFavoriteRegInfo* regInfo, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_regInfo(regInfo), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    CFavoriteRegInfo* m_regInfo;
    IDataMgr* m_dataMgr;
};

class CButton_DeleteSetting : public CButton {
public:
    CButton_DeleteSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& dialogName, CDspFavoriteInfo* info);
    ~CButton_DeleteSetting() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CDspFavoriteInfo* m_info;  // the dialog's, not owned
    CFavoriteRegInfo* m_regInfo = nullptr;
    CFavoriteUIInfo* m_favoriteUI = nullptr;
    CCstHandler_DeleteSetting* m_handler = nullptr;
};

// The save button: off until the name box has a name to save under.
class CButton_FavoriteOk_PS : public CButton {
public:
    using CButton::CButton;
    void OnInitDialog(CMsgInfo& msg) override;
};

// The control factory's makers of the two dialogs' controls (null without the dialog's data).
CCtrlBase* MakeFavoritePsNameBox(const CtrlTableArgs& args);
CCtrlBase* MakeFavoritePsLoadBox(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteDeleteButton(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteOkButtonPs(const CtrlTableArgs& args);

}  // namespace Kwpf
