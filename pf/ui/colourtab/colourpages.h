// The controls of the colour pages (colour, colour adjustment, image): the colour-correction
// lists of the expert graphics mode, the Defaults button that also clears the colour profiles,
// and the list boxes that draw an icon per option.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctllist.h"

namespace Kwpf {

struct CtrlTableArgs;

// Hides the colour-correction lists in the general graphics mode.
class CCstHandler_GraphicsMode : public CCstHandler_Override {
public:
    CCstHandler_GraphicsMode(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    ~CCstHandler_GraphicsMode() override = default;
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CListBox_GraphicsMode : public CListBox {
public:
    using CListBox::CListBox;
    ~CListBox_GraphicsMode() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_GraphicsMode> m_handler;
};

// Defaults of the colour pages: the colour profiles are emptied first.
class CButton_DefaultColor : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// A list with an icon before each option's title; sizes in pixels at 96 dots per inch.
class CIconicListBox : public CListBox {
public:
    CIconicListBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int defaultIcon,
                   short iconSize, short lineHeight, short textLeft, short iconLeft)
        : CListBox(uiInfo, dataMgr, dialog, name),
          m_defaultIcon(defaultIcon),
          m_iconSize(iconSize),
          m_lineHeight(lineHeight),
          m_textLeft(textLeft),
          m_iconLeft(iconLeft) {}

    void DrawItemMark(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;
    void SetupItemHeights(HDC dc) override;

protected:
    int m_defaultIcon;
    short m_iconSize;
    short m_lineHeight;
    short m_textLeft;
    short m_iconLeft;
};

class CListBox_ImageType : public CIconicListBox {
public:
    CListBox_ImageType(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CIconicListBox(uiInfo, dataMgr, dialog, name, 22142, 36, 38, 57, 18) {}
};

class CListBox_DualColorHue : public CIconicListBox {
public:
    CListBox_DualColorHue(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CIconicListBox(uiInfo, dataMgr, dialog, name, 28242, 32, 34, 53, 12) {}
};

CCtrlBase* MakeListBoxGraphicsMode(const CtrlTableArgs& a);
CCtrlBase* MakeButtonDefaultColor(const CtrlTableArgs& a);
CCtrlBase* MakeListBoxImageType(const CtrlTableArgs& a);
CCtrlBase* MakeListBoxDualColorHue(const CtrlTableArgs& a);

}  // namespace Kwpf
