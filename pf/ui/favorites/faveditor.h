// The saved-settings editor and its controls: the list of saved settings, the name and comment
// of the selected one, and the buttons that move and delete it. Every edit but a deletion goes to the
// editor's working copy and reaches the store when the editor closes with OK.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "favorites/favoritecache.h"

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctledit.h"
#include "controls/ctllist.h"
#include "controls/dspinfo.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

class CFavoriteDataCache;
struct CtrlTableArgs;

// The display states of the editor's boxes and buttons, from the working copy alone.
class CCstHandler_EditSetting : public CCstHandler_Override {
public:
    CCstHandler_EditSetting(ICstHandler* base, IDataMgr* dataMgr, CFavoriteDataCache* cache)
        : CCstHandler_Override(base), m_dataMgr(dataMgr), m_cache(cache) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
    CFavoriteDataCache* m_cache;
};

// The entries' display names in list order; the current index is the working copy's selection.
class CDspInfo_SelectFavoriteList : public CDspInfo_Select {
public:
    CDspInfo_SelectFavoriteList(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
        : CDspInfo_Select(dataMgr, handler), m_cache(cache) {}
    bool UpdateOptionStates() override;
    bool ReadValue() override;
    // The options stand for entries, not for values of a setting: choosing one selects it.
    bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) override;
    virtual void RebuildOptions();

private:
    CFavoriteDataCache* m_cache;
};

class CDspInfo_FavoriteNameEdit : public CDspInfo_Text {
public:
    CDspInfo_FavoriteNameEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
        : CDspInfo_Text(dataMgr, handler), m_cache(cache) {}
    bool ReadValue() override;

private:
    CFavoriteDataCache* m_cache;
};

class CDspInfo_FavoriteCommentEdit : public CDspInfo_Text {
public:
    CDspInfo_FavoriteCommentEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
        : CDspInfo_Text(dataMgr, handler), m_cache(cache) {}
    bool ReadValue() override;
    bool WriteValue() override;

private:
    CFavoriteDataCache* m_cache;
};

class CListBox_FavoriteList : public CListBox {
public:
    CListBox_FavoriteList(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          CFavoriteDataCache* cache)
        : CListBox(uiInfo, dataMgr, dialog, name), m_cache(cache) {}
    bool Initialize(CToolTip* toolTip) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    LRESULT OnSelChange(CMsgInfo& msg) override;
    void DrawItemMark(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;
    virtual void DrawItemIcon(DRAWITEMSTRUCT* item);

private:
    void UpdateScrollBar();

    CFavoriteDataCache* m_cache;
    int m_rowHeight = -1;  // not measured yet
};

// What the editor's edit boxes share: the working copy and a binding over it with the
// editor's display states.
class CEditBox_SettingName : public CEditBoxMBCS {
public:
    CEditBox_SettingName(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         CFavoriteDataCache* cache)
        : CEditBoxMBCS(uiInfo, dataMgr, dialog, name), m_cache(cache) {}
    ~CEditBox_SettingName() override;
    bool Initialize(CToolTip* toolTip) override;
    bool Validate() override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;

protected:
    CFavoriteDataCache* m_cache;
    CCstHandler_EditSetting* m_handler = nullptr;
};

class CEditBox_CommentEdit : public CEditBoxMBCS {
public:
    CEditBox_CommentEdit(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         CFavoriteDataCache* cache)
        : CEditBoxMBCS(uiInfo, dataMgr, dialog, name), m_cache(cache) {}
    ~CEditBox_CommentEdit() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;

private:
    CFavoriteDataCache* m_cache;
    CCstHandler_EditSetting* m_handler = nullptr;
};

// The editor's buttons each bind their feature through a handler of the editor's display states
// (BindEditorButton), which they keep and delete after their binding.
//
// Binds the button's feature through a new handler over the working copy, kept in handler; joins
// the tooltip; a button whose feature is not offered shows its state and answers false.
bool BindEditorButton(CButton& button, IDataMgr* dataMgr, const std::string& feature, CFavoriteDataCache* cache,
                      std::unique_ptr<CCstHandler_EditSetting>& handler, CToolTip* toolTip);
// Moves the selected entry one place up (step -1) or down (1) in the working copy.
LRESULT MoveSelectedFavorite(CFavoriteDataCache* cache, int step, CMsgInfo& msg);
// A dimmed Up or Down button hands the keyboard focus on before it is disabled.
void PassFocusWhenDimmed(CCtrlBase& button);

class CButton_FavoriteUp : public CButton {
public:
    CButton_FavoriteUp(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       const std::string& dialogName, CFavoriteDataCache* cache)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_cache(cache) {}
    ~CButton_FavoriteUp() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void UpdateDisplay() override;

private:
    CFavoriteDataCache* m_cache;
    std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

class CButton_FavoriteDown : public CButton {
public:
    CButton_FavoriteDown(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& dialogName, CFavoriteDataCache* cache)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_cache(cache) {}
    ~CButton_FavoriteDown() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void UpdateDisplay() override;

private:
    CFavoriteDataCache* m_cache;
    std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

// The import button: reads an export file into a new entry of the working copy, tried against
// the administrator's locks and the rules first.
class CButton_FavoriteFileRead : public CButton {
public:
    CButton_FavoriteFileRead(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& dialogName, CFavoriteDataCache* cache);
    ~CButton_FavoriteFileRead() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // True when the user cancelled or an entry was added without a name clash.
    virtual bool ImportFile();
    // Tries the entry's values against the current settings and rules and reports what cannot
    // be taken or had to change.
    void CheckImportedEntry(FavoriteCacheEntry& entry);

private:
    CFavoriteDataCache* m_cache;
    std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

// The export button: writes the selected entry into an export file.
class CButton_OpenFavoriteFileSave : public CButton {
public:
    CButton_OpenFavoriteFileSave(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 const std::string& dialogName, CFavoriteDataCache* cache);
    ~CButton_OpenFavoriteFileSave() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    virtual void ExportFile();
    // The proposed file name: outer blanks and the listed characters removed (a name of blanks
    // only stays as it is).
    static std::u16string CleanFileName(const std::u16string& name, const std::string& forbidden);

private:
    CFavoriteDataCache* m_cache;
    std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

class CButton_FavoriteDelete : public CButton {
public:
    CButton_FavoriteDelete(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           const std::string& dialogName, CFavoriteDataCache* cache)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_cache(cache) {}
    ~CButton_FavoriteDelete() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CFavoriteDataCache* m_cache;
    std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

// Writes the working copy into the store: new and imported entries are created, renamed ones
// renamed, every comment written and the order made that of the list. False when a write failed;
// an entry that could not be written whole is removed again.
bool CommitFavoriteEdits(IDataMgr* dataMgr, CFavoriteDataCache& cache);

// The editor carries its working copy as attached data from its making to its end.
class CDlgEditSetting : public CDspDlg {
public:
    CDlgEditSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDlgEditSetting() override;
    // Every control accepts its input: the working copy is committed when the window goes.
    void OnOK(CMsgInfo& msg) override;
    LRESULT OnDestroy(CMsgInfo& msg) override;

private:
    BYTE m_flag = 0;
};

CCtrlBase* MakeFavoriteList(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteNameEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteCommentEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteUp(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteDown(const CtrlTableArgs& args);
CCtrlBase* MakeFavoriteDelete(const CtrlTableArgs& args);
// The import and export buttons with the editor's display states.
CCtrlBase* MakeFavoriteFileButton(const CtrlTableArgs& args);

}  // namespace Kwpf
