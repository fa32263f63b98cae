// The paper controls of the special-page dialogs: the read-only paper summaries and the buttons
// and pop-up menus that choose a special page's paper (the paper lists, the papers loaded in the
// trays, the no-change entry, the inserter), the restore-defaults command of those dialogs, and
// the controls that keep a paper setting "as it is" while several inserts or exceptions are
// edited together (the no-change entry of a list, its picture, the Defaults button).
//
// A special page has a first paper ("SPPaperSize", "SPPaperColor", "SPPaperType",
// "SPTray8Inserter") and, for a back cover, a second one (the same names with "2nd"). While
// "CoverOptions" is "Both" the two covers are kept on the same paper.
#pragma once
#include <windows.h>

#include <string>

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/dspinfo.h"
#include "controls/menu.h"
#include "dialogs/uicommands.h"

namespace Kwpf {

class IDataMgr;

// The printing preferences' special-pages list edits several inserts or several exceptions at
// once (the list model of key 0).
bool IsSpecialPagesMultiEdit();

// Plain writes that keep the two covers alike: the five paper settings of one cover are copied
// to the other (size, type, colour, inserter, advanced selection, in this order); without the
// inserter when withInserter is false.
void CopyCoverPaper(IDataMgr* dataMgr, bool frontToBack, bool withInserter = true);

// ---- Summaries and the select-paper button ---------------------------------------------------

class CEditBox_SPPaperSummary : public CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;
    bool Refresh(CMsgInfo& msg) override;
    std::string GetMenuName() override;

    // "title: option" and CR LF.
    void AppendSettingLine(const std::string& feature, std::u16string& text);
    // The setting line, with the tab suffix of a tab paper type before its line end; false when
    // the type cannot be read.
    bool AppendPaperTypeLine(const std::string& feature, std::u16string& text);
    void BuildJobPaperText(std::u16string& text);
    void BuildFirstPaperText(std::u16string& text);
    void BuildSecondPaperText(std::u16string& text);

private:
    void BuildPaperText(std::u16string& text, bool second);
    std::u16string CleanTitle(const std::u16string& title);
};

class CButton_SPSelectPaper : public CButtonSummary {
public:
    using CButtonSummary::CButtonSummary;
};

// ---- The paper menu --------------------------------------------------------------------------

class CMenu_SPSelectPaper : public CMenu {
public:
    using CMenu::CMenu;
    ~CMenu_SPSelectPaper() override;
};

class CMenuItems_SPPaper : public CMenuItems {
public:
    using CMenuItems::CMenuItems;
    void Build() override;
    bool ExecuteCommand(WORD id) override;
    bool HasSeparatorAfter(unsigned index) override;
    virtual void BindPaperInfo();
    virtual bool IsMultiEdit();
};

class CMenuItems_SPPaperInDevice : public CMenuItems_PaperInDevice {
public:
    using CMenuItems_PaperInDevice::CMenuItems_PaperInDevice;
    // Chooses the special page's own paper settings whatever the names asked for.
    void SetPaperFeatureNames(const std::string& size, const std::string& type, const std::string& color) override;
    bool MatchesCurrentPaper(const TrayPaper& record) override;
    bool StoreCustomSize(const TrayPaper& record) override;

private:
    // The tray's paper written into the current names; a custom size goes to the special page's
    // own custom size.
    bool WriteTrayPaper(const TrayPaper& record, bool second);
    bool IsSecond() const;
};

class CMenuAction_SPNoChange : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    bool ExecuteCommand(WORD id) override;
    void AddMenuItems() override;
    std::u16string GetItemText() override;
    UINT GetItemState() override;
    virtual bool IsAllNoChange();
    virtual void SetAllNoChange();
};

class CMenuAction_SPTray8Inserter : public CMenuAction {
public:
    using CMenuAction::CMenuAction;
    bool ExecuteCommand(WORD id) override;
    std::u16string GetItemText() override;
    UINT GetItemState() override;
};

// The entry of a special-page paper menu for a layout item, already built; null for names that
// are not special-page entries (and for items whose feature is hidden).
CMenuEntry* CreateSPMenuEntry(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND owner, DWORD layoutType,
                              const std::string& itemName, WORD firstId);

// ---- Restoring the defaults of a special-page dialog ------------------------------------------

class CUICmd_Default_SP : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    LONG_PTR Execute() override;  // 1
};

// ---- No-change bindings and controls ----------------------------------------------------------

// The option list with the pseudo-option "NoChange" first; picking it sets the feature's
// no-change flag (the feature name followed by "NoChange") "On".
class CDspInfo_NoChange : public CDspInfo_Select {
public:
    static CDspInfo_NoChange* Create(IDataMgr* dataMgr);
    bool SetFeature(const std::string& feature) override;
    bool ReadValue() override;
    bool WriteValue() override;
    bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) override;
    std::u16string GetOptionTitle(unsigned index) override;
    virtual std::string GetNoChangeFeature();

protected:
    using CDspInfo_Select::CDspInfo_Select;
    std::string m_noChangeFeature;
    std::u16string m_customTitle;
};

class CDspInfo_SPPaper : public CDspInfo_Select {
public:
    static CDspInfo_SPPaper* Create(IDataMgr* dataMgr);
    std::u16string GetOptionTitle(unsigned index) override;

protected:
    using CDspInfo_Select::CDspInfo_Select;
    std::u16string m_customTitle;
};

class CComboBox_NoChange : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    virtual bool IsMultiEdit();
};

class CSelectOptionBitmap_NoChange : public CSelectOptionBitmap {
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
    bool Initialize(CToolTip* toolTip) override;
    int GetBitmapId() override;
    virtual bool IsMultiEdit();
};

class CButton_DefaultSPPaper : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
    virtual bool IsMultiEdit();
};

// Resources of the no-change entry.
constexpr UINT kSPNoChangeTitle = 54210;
constexpr int kSPNoChangeBitmap = 54227;

}  // namespace Kwpf
