// The read-only summary of the perfect-binding settings: one line per setting with its title
// and value, lengths in the units chosen for perfect binding, lines indented by rank, a mark
// before a value the constraints mark and grey text for a setting they dim.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctllist.h"

namespace Kwpf {

struct CtrlTableArgs;

class CListBox_PB_Summary : public CListBox {
public:
    using CListBox::CListBox;
    ~CListBox_PB_Summary() override = default;

    // Nothing is changed from this list.
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    void SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous) override;
    void DrawItemMark(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;

    virtual int AddRankIndent(unsigned option, int x);
    virtual int MeasureText(const std::u16string& text);
    virtual void LimitIconSize(int& width, int& height);
    virtual int GetTextItemHeight(HDC dc);
    virtual HICON LoadIconScaled(LPCWSTR iconName, int width, int height);

    // "Title: value" of the option's setting; the title alone when the value cannot be read.
    std::u16string GetLineText(unsigned option);
    // A length in tenths of a millimetre (decimal, or hexadecimal after "0x") in the units of
    // "PerfectBindingUnits".
    std::u16string FormatLength(const std::string& valueText, int decimals);

protected:
    int m_extent = 0;
    int m_clientWidth = 0;
    HICON m_markIcon = nullptr;
};

CCtrlBase* MakeListBoxPBSummary(const CtrlTableArgs& a);

}  // namespace Kwpf
