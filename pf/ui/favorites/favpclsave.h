// The PCL printers' save dialog of saved settings: a name, typed or chosen among the user's own
// saved settings, and a comment; the entry is written into the saved-settings store when the
// dialog closes with OK.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctledit.h"
#include "controls/ctleditcombo.h"
#include "controls/dspinfo.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

struct CtrlTableArgs;

class CDlgFavoriteSaveSetting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    // Every control accepts its input: the entry is to be written when the window goes.
    void OnOK(CMsgInfo& msg) override;
    LRESULT OnDestroy(CMsgInfo& msg) override;

private:
    // Writes the entry; false when a write failed (the entry is then removed).
    bool SaveEntry(const std::u16string& name);

    BYTE m_flag = 0;
};

// The names a user saved, in the store's order, with the name being typed.
class CDspInfo_SaveSettings_EditComboBox : public CDspInfo_SelectText {
public:
    using CDspInfo_SelectText::CDspInfo_SelectText;
    bool SetFeature(const std::string& feature) override;
    bool UpdateOptionStates() override;
    virtual void FillOptions();
};

class CEditComboBox_Favoriate_PCLZRN : public CEditComboBox_Favorite {
public:
    using CEditComboBox_Favorite::CEditComboBox_Favorite;

    bool Initialize(CToolTip* toolTip) override;
    void OnInitDialog(CMsgInfo& msg) override;
    bool Validate() override;
    void ReloadContent() override;
    void ShowValue() override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    LRESULT OnEditUpdate(CMsgInfo& msg) override;
    LRESULT OnEditKillFocus(CMsgInfo& msg) override;
    int GetMaxNameLength() override;
    int GetMinNameLength() override;

private:
    void ShowInvalidName();

    std::u16string m_lastAccepted;
    std::u16string m_section;
};

class CEditBox_CommentSave : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
};

CCtrlBase* MakeFavoriteNameBoxPcl(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteCommentSave(const CtrlTableArgs& args);

}  // namespace Kwpf
