// The kinds of lines in the saved-settings tree: options, numbers and texts, and the settings
// whose value needs its own rendering (colours and fonts split into parts, times, lists, paper
// sizes worked out from other settings, margins per paper size, colour profiles and the
// finishing of documents with mixed paper sizes). While the texts are made, the current
// settings hold the selected saved setting's values.
#pragma once
#include "favorites/favtree.h"

namespace Kwpf {

class CSPElement;

#define KWPF_FAV_NODE_CTOR(CLASS, BASE)                                                                   \
    CLASS(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, HWND treeWindow, \
          CFavoriteDataCache* cache)                                                                      \
        : BASE(uiInfo, dataMgr, dialog, name, treeWindow, cache) {}

// "*" title " : " the option's display name.
class CNodeItem_Favorite_PickOne : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_PickOne, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;

protected:
    // The shared line: mark, title, " : ", then the display name of `option` (of `feature`).
    void PickOneText(std::u16string& text, const std::string& feature, const std::string& option, bool stored,
                     bool paperRule);
};

class CNodeItem_Favorite_Text : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_Text, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_Number : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_Number, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;

protected:
    // The title without "%s" and bracketed parts; false when there is none.
    bool NumberTitle(const std::string& feature, std::u16string& title);
};

class CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth : public CNodeItem_Favorite_Number {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth, CNodeItem_Favorite_Number)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_Density : public CNodeItem_Favorite_Number {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_Density, CNodeItem_Favorite_Number)
    void GetNodeText(std::u16string& text) override;
};

// The colour and the font: a parent line with the title and one child per part.
class CNodeItem_Favorite_Color : public CNodeItem_Favorite {
public:
    CNodeItem_Favorite_Color(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             HWND treeWindow, CFavoriteDataCache* cache, int part)
        : CNodeItem_Favorite(uiInfo, dataMgr, dialog, name, treeWindow, cache), m_part(part) {}
    void CreateChildren() override;
    void GetNodeText(std::u16string& text) override;

private:
    int m_part;
};

class CNodeItem_Favorite_Font : public CNodeItem_Favorite {
public:
    CNodeItem_Favorite_Font(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            HWND treeWindow, CFavoriteDataCache* cache, int part)
        : CNodeItem_Favorite(uiInfo, dataMgr, dialog, name, treeWindow, cache), m_part(part) {}
    void CreateChildren() override;
    void GetNodeText(std::u16string& text) override;

private:
    int m_part;
};

class CNodeItem_Favorite_HFFont : public CNodeItem_Favorite_Text {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_HFFont, CNodeItem_Favorite_Text)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_SeparatorLocations : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_SeparatorLocations, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;
};

// The special pages: a group line (kept without pages) and one line per page.
class CNodeItem_Favorite_SpecialPages : public CNodeItem_Favorite {
public:
    CNodeItem_Favorite_SpecialPages(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                    HWND treeWindow, CFavoriteDataCache* cache, const CSPElement* page)
        : CNodeItem_Favorite(uiInfo, dataMgr, dialog, name, treeWindow, cache), m_group(page == nullptr),
          m_page(page) {}
    bool Initialize(CToolTip* toolTip) override;
    void CreateChildren() override;
    void GetNodeText(std::u16string& text) override;

private:
    bool m_group;
    const CSPElement* m_page;  // not owned
};

class CNodeItem_Favorite_MixPageSize : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_MixPageSize, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_MarginsEntry : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_MarginsEntry, CNodeItem_Favorite)
    bool Initialize(CToolTip* toolTip) override;
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_MarginsEntryOtherSize : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_MarginsEntryOtherSize, CNodeItem_Favorite)
    bool Initialize(CToolTip* toolTip) override;
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_DelayedPrintTime : public CNodeItem_Favorite {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_DelayedPrintTime, CNodeItem_Favorite)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_ProfileName : public CNodeItem_Favorite_PickOne {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_ProfileName, CNodeItem_Favorite_PickOne)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_ImageOrder : public CNodeItem_Favorite_PickOne {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_ImageOrder, CNodeItem_Favorite_PickOne)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings : public CNodeItem_Favorite_PickOne {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings, CNodeItem_Favorite_PickOne)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings : public CNodeItem_Favorite_PickOne {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings, CNodeItem_Favorite_PickOne)
    void GetNodeText(std::u16string& text) override;
};

class CNodeItem_Favorite_PunchHolePositionAndStaplePosition : public CNodeItem_Favorite_PickOne {
public:
    KWPF_FAV_NODE_CTOR(CNodeItem_Favorite_PunchHolePositionAndStaplePosition, CNodeItem_Favorite_PickOne)
    void GetNodeText(std::u16string& text) override;
};

#undef KWPF_FAV_NODE_CTOR

// The number line's value for a feature: its length by "Units" or its plain number.
std::u16string FormatFavoriteNumber(IDataMgr* dataMgr, const std::string& feature, int value);
// The delayed print time "hours:minutes" from the two low bytes.
std::u16string FormatDelayedPrintTime(int value);

}  // namespace Kwpf
