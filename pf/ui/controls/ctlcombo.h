// Drop-down lists of one option feature: every entry is drawn with a mark telling its option's
// state (changed, marked, not allowed, greyed), hidden options are left out, the list widens to
// a text too wide for the field (and the tooltip then shows the whole option), and every choice
// goes through the constraint check before the dialog refreshes.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctrlbase.h"

namespace Kwpf {

class CComboBox : public CCtrlBase {
public:
    CComboBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CComboBox() override;

    bool Initialize(CToolTip* toolTip) override;
    bool IsOwnWindow(HWND window) override;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;
    bool IsToolTipEnabled() override;
    void ApplyChanges(int mask, bool valueChanged) override;

    virtual LRESULT OnSelEndOk(CMsgInfo& msg);
    virtual void SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous);
    virtual void FillItemBackground(DRAWITEMSTRUCT* item, COLORREF& previous);
    virtual void DrawItemMarks(DRAWITEMSTRUCT* item);
    virtual void DrawItemMark(DRAWITEMSTRUCT* item);
    virtual void DrawItemIcon(DRAWITEMSTRUCT* item);
    virtual void DrawItemText(DRAWITEMSTRUCT* item);
    virtual void SetupItemHeights();
    virtual void AdjustItemRect(DRAWITEMSTRUCT* item);
    virtual void IndentItemRect(DRAWITEMSTRUCT* item);
    virtual void OffsetItemText(DRAWITEMSTRUCT* item);
    virtual int GetItemHeight(HDC dc);
    virtual int GetMarkColumnWidth();
    virtual int GetTextItemHeight(HDC dc);
    virtual void SetToolTip(CToolTip* toolTip);
    virtual CToolTip* GetToolTip();
    virtual void UpdateToolTip();
    virtual bool GetCurrentOptionTitle(std::u16string& title);
    virtual HICON LoadIconScaled(LPCWSTR iconName, int width, int height);
    virtual void LimitIconSize(int& width, int& height);
    virtual LRESULT OnDropDown();
    virtual void ComputeDroppedWidth(int widest);
    virtual int MeasureText(const std::u16string& text);

    int GetDroppedWidth() const { return m_droppedWidth; }
    bool IsTextCut() const { return m_textCut; }

protected:
    // Lists the titles of the options that are not hidden; with widest, measures them too and
    // gives the widest width.
    void FillOptionList(int* widest = nullptr);
    bool IsSettingOn(const char* feature);
    bool IsOwnerDrawn();
    // The group icon of that id from the layout resource libraries at the size given (0: its
    // own size); null when no library holds it.
    HICON LoadLayoutIcon(UINT id, int width, int height);

    int m_droppedWidth = 0;
    bool m_textCut = false;
    HICON m_warningIcon = nullptr;
    HICON m_infoIcon = nullptr;
    HICON m_markedIcon = nullptr;
    CToolTip* m_toolTip = nullptr;
};

// The same list with an icon per option and taller entries.
class CIconicComboBox : public CComboBox {
public:
    using CComboBox::CComboBox;

    void ApplyChanges(int mask, bool valueChanged) override;
    void DrawItemMarks(DRAWITEMSTRUCT* item) override;
    void DrawItemIcon(DRAWITEMSTRUCT* item) override;
    void AdjustItemRect(DRAWITEMSTRUCT* item) override;
    void IndentItemRect(DRAWITEMSTRUCT* item) override;
    void OffsetItemText(DRAWITEMSTRUCT* item) override;
    int GetItemHeight(HDC dc) override;
};

}  // namespace Kwpf
