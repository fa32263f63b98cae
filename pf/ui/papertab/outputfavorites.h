// The controls beside the paper and finishing summaries of the Paper/Output tab (output method
// and colour, the saved-settings picture, label and buttons, the tab's Defaults button) and the
// saved-setting list of the Paper/Output, Basic and Tray/Output tabs: it lists the printer's
// saved settings, loads the chosen one, tells the user what the rules changed in it, and marks
// the selection once the current settings no longer match it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "favorites/favoritestore.h"

namespace Kwpf {

// The output method and colour boxes share one initialisation: moved by the tab's layout offset,
// a box whose feature the model lacks is hidden and dropped.
bool InitializeOutputComboBox(CComboBox& box, IDataMgr* dataMgr, CToolTip* toolTip);

class CComboBox_OutputMethod : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CComboBox_OutputColor : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CBitmapCtrl_OutputColor : public CSelectOptionBitmap {
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
    bool Initialize(CToolTip* toolTip) override;
};

// The picture, label and buttons of the saved settings share one initialisation: a control
// whose feature the model lacks is hidden and dropped.
bool InitializeFavoriteItem(CCtrlBase* control, CToolTip* toolTip, bool (*baseInitialize)(CCtrlBase*, CToolTip*));

class CBitmapCtrl_Favorites : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool Initialize(CToolTip* toolTip) override;
};

class CStaticText_Favorites : public CStaticTextTitle {
public:
    using CStaticTextTitle::CStaticTextTitle;
    bool Initialize(CToolTip* toolTip) override;
};

class CButton_OpenSaveSetting : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

class CButton_OpenEditSetting : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

// The Defaults button of the Paper/Output tab: the PCL and ZRN drivers also forget the chosen
// saved setting.
class CButton_DefaultPaperOutput : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// The binding of the saved-setting list: one option per saved setting, titled by its name.
class CDspInfo_SelectFavoriteName : public CDspInfo_Select {
public:
    explicit CDspInfo_SelectFavoriteName(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}
    bool SetFeature(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool ReadValue() override;
    virtual void FillOptions();
};

class CComboBox_SelectFavoriteName : public CComboBox {
public:
    CComboBox_SelectFavoriteName(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;
    bool IsToolTipEnabled() override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    void DrawItemMarks(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;
    void UpdateToolTip() override;
    virtual void DrawFavoriteIcon(DRAWITEMSTRUCT* item, HICON icon);

    void LoadFavorite(const std::u16string& name);
    void UpdateFavoriteChanged();
    void LimitDisplayLength(std::u16string& text);
    HICON LoadItemIcon(DRAWITEMSTRUCT* item);

protected:
    // The store, made at the first use: building it opens the printer's store, which a control
    // made outside a sheet has none of.
    CUICmd_Favorite& Favorites();
    // A predefined entry whose values the description gives (not "Previous", which the store
    // keeps like an entry of the user).
    bool IsDescriptionEntry(const std::u16string& name);

    std::string m_iconAttribute = "*Bitmap:";
    std::u16string m_toolTipText;
    std::unique_ptr<CUICmd_Favorite> m_favorites;
};

class CComboBox_SelectFavoriteName_Gen2 : public CComboBox_SelectFavoriteName {
public:
    CComboBox_SelectFavoriteName_Gen2(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CComboBox_SelectFavoriteName(uiInfo, dataMgr, dialog, name) {
        m_iconAttribute = "*Bitmap2:";
    }
    void IndentItemRect(DRAWITEMSTRUCT* item) override;
    void OffsetItemText(DRAWITEMSTRUCT* item) override;
    int GetItemHeight(HDC dc) override;
    int GetMarkColumnWidth() override;
    void DrawFavoriteIcon(DRAWITEMSTRUCT* item, HICON icon) override;
};

// Makers for the control tables.
CCtrlBase* MakeComboBoxOutputMethod(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxOutputColor(const CtrlTableArgs& args);
CCtrlBase* MakeBitmapCtrlOutputColor(const CtrlTableArgs& args);
CCtrlBase* MakeBitmapCtrlFavorites(const CtrlTableArgs& args);
CCtrlBase* MakeStaticTextFavorites(const CtrlTableArgs& args);
CCtrlBase* MakeButtonOpenSaveSetting(const CtrlTableArgs& args);
CCtrlBase* MakeButtonOpenEditSetting(const CtrlTableArgs& args);
CCtrlBase* MakeButtonDefaultPaperOutput(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxSelectFavoriteName(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxSelectFavoriteNameGen2(const CtrlTableArgs& args);

}  // namespace Kwpf
