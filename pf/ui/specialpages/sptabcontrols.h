// The controls of the special-pages tab and dialog: the three-column list of the job's covers,
// inserts and exceptions, and the buttons that add, edit, delete, move and undo. Every change the
// controls make to the list themselves is written back into "SpecialPagesSummary" at once; the
// Add and edit dialogs write their own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctllist.h"

namespace Kwpf {

struct CtrlTableArgs;
class CSP_ListViewDisplayInfo;

// The list of the printing preferences (key 0).
CSP_ListViewDisplayInfo* GetTabSpecialPages();
// Writes the serialised list into "SpecialPagesSummary"; false when nothing could be written.
bool WriteSpecialPagesList(IDataMgr* dataMgr, CSP_ListViewDisplayInfo* list);
// The restore of defaults: deletes every special page of the list and writes the emptied list
// into "SpecialPagesSummary".
void ResetSpecialPagesList(IDataMgr* dataMgr);

class CListView_SP_Summary : public CListView {
public:
    CListView_SP_Summary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CListView_SP_Summary() override;

    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;
    LRESULT OnDblClick(CMsgInfo& msg) override;
    LRESULT OnKeyDown(CMsgInfo& msg) override;

    // The list's own window procedure, subclassed at the first refresh: it answers the tip's
    // request for the text of the line under the cursor and hands on every other message.
    virtual LRESULT WindowProc(CMsgInfo& msg);
    virtual void Subclass();
    virtual LRESULT CallOldWindowProc(CMsgInfo& msg);

    const std::u16string& GetToolTipText() const { return m_toolTipText; }

protected:
    // The tip of the line under the cursor: empty over no line or a line the list no longer has.
    void MakeToolTipText();

    void SetUpColumns();
    void Rebuild(CSP_ListViewDisplayInfo* list);
    void UpdateInPlace(CSP_ListViewDisplayInfo* list);
    void RenewTabStockTexts(CSP_ListViewDisplayInfo* list);
    void CopySelectionToModel(CSP_ListViewDisplayInfo* list);
    void SetLineSelected(int line, bool selected);

    int m_previousState = 0;
    WNDPROC m_previousProc = nullptr;
    std::u16string m_toolTipText;
    bool m_selectionChanged = false;
    bool m_columnsMade = false;
};

// Runs an Add or edit dialog with the list's bookkeeping: the dialog kind while it runs, the last
// operation of an accepted dialog, the previous one kept for a cancelled one. True for OK.
bool RunSpecialPagesDialog(CCtrlBase* control, const std::string& dialogName, int dialogKind, int acceptedOperation,
                           bool onlyWhenChanged);

class CButton_SP_Edit : public CButton_DOT {
public:
    using CButton_DOT::CButton_DOT;
    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void OpenActionDialog(const std::string& dialogName) override;
};

class CButton_SP_Delete : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CButton_SP_DeleteAll : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CButton_SP_Undo : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CButton_SP_Move : public CButton {
public:
    CButton_SP_Move(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                    const std::string& dialogName, int direction)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_direction(direction) {}

    ~CButton_SP_Move() override;

    void UpdateDisplay() override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    bool IsToolTipEnabled() override { return true; }
    void UpdateTitle() override;
    void Subclass() override;
    LRESULT WindowProc(CMsgInfo& msg) override;

    virtual LRESULT CallOldWindowProc(CMsgInfo& msg);
    // Draws the picture again after the button painted itself, when the setting names one.
    virtual void DrawIfBitmapGiven();
    virtual bool Redraw();
    virtual bool NeedsRedraw(int mask, bool valueChanged);
    virtual void GetRectInDialog(RECT& rect);
    virtual bool CanMove();
    virtual bool DoMove();

    // The picture shown last (0 before any).
    int GetShownBitmapId() const { return m_shownBitmap; }

protected:
    // The "*Bitmap:" values of the feature, else of its current option (library list, id).
    bool ReadBitmapAttribute(std::vector<std::string>& values);
    void DrawBitmap(const std::string& libraries, int bitmapId);

    int m_direction;  // 0 towards the front of the list, 1 towards its end
    int m_shownBitmap = 0;
};

class CButton_SP_AddCovers : public CButton {
public:
    using CButton::CButton;
    void OpenActionDialog(const std::string& dialogName) override;
};

class CButton_SP_AddInserts : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
    void OpenActionDialog(const std::string& dialogName) override;
};

class CButton_SP_AddExceptions : public CButton {
public:
    using CButton::CButton;
    void UpdateDisplay() override;
    void OpenActionDialog(const std::string& dialogName) override;
};

class CActionBitmap_Covers : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
};

class CActionBitmap_Inserts : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    LRESULT OnSetCursor(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;
};

class CActionBitmap_Exceptions : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    LRESULT OnSetCursor(CMsgInfo& msg) override;
    LRESULT OnClick(CMsgInfo& msg) override;
};

class CButton_SP_Help : public CButton {
public:
    CButton_SP_Help(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                    const std::string& dialogName)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName) {}
    void UpdateDisplay() override;

protected:
    bool m_focusFlag = false;
};

CCtrlBase* MakeListViewSPSummary(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPEdit(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPDelete(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPDeleteAll(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPUndo(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPMoveFront(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPMoveEnd(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPAddCovers(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPAddInserts(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPAddExceptions(const CtrlTableArgs& a);
CCtrlBase* MakeActionBitmapCovers(const CtrlTableArgs& a);
CCtrlBase* MakeActionBitmapInserts(const CtrlTableArgs& a);
CCtrlBase* MakeActionBitmapExceptions(const CtrlTableArgs& a);
CCtrlBase* MakeButtonSPHelp(const CtrlTableArgs& a);

}  // namespace Kwpf
