// The paper source list: each tray entry shows, in columns beside the tray's name, the paper the
// printer reports in that tray (size and feed direction, type, colour) with an icon for the feed
// direction. "Auto" may show the job's own paper, the bypass entry the type set for that tray.
// When the columns do not fit, the list widens and the tooltip repeats the selected entry.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ctlcombo.h"
#include "controls/tooltip.h"

namespace Kwpf {

// The column texts of one entry.
class CTrayInfo {
public:
    virtual ~CTrayInfo() = default;

    std::u16string m_typeText;
    std::u16string m_sizeText;  // size, a blank and the feed direction
    std::u16string m_colorText;
};

class CComboBox_InputBinAndPaperInfo : public CComboBox {
public:
    CComboBox_InputBinAndPaperInfo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                   bool showJobPaper);

    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    // Whether "Auto" names the paper the job asks for.
    bool ShowsJobPaper() const { return m_showJobPaper; }
    void DrawItemMarks(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;
    void SetToolTip(CToolTip* toolTip) override;
    bool GetCurrentOptionTitle(std::u16string& title) override;

    // The tray number of the option at that place of the list (before the composition is
    // applied); -1 for an option that is not among the valid trays.
    int GetTrayNumber(unsigned visiblePosition);
    const std::vector<std::string>& GetValidTrays() const { return m_validTrays; }
    // The entry's texts; null for an option without columns.
    const CTrayInfo* GetTrayInfo(const std::string& option) const;
    int GetTitleColumn() const { return m_titleColumn; }
    int GetTypeColumn() const { return m_typeColumn; }
    int GetSizeColumn() const { return m_sizeColumn; }
    int GetColorColumn() const { return m_colorColumn; }
    int GetFullWidth() const { return m_fullWidth; }

private:
    struct Columns {
        int iconX, sizeLeft, sizeRight, typeLeft, typeRight, colorLeft, colorRight;
    };

    void BuildValidTrayList();
    void LoadValidTrays();
    void BuildTrayInfo();
    int GetTrayNumberOfOption(unsigned option);
    // The tray number as the settings name it ("PaperSize_Tray" + key); empty when none.
    std::string TrayKey(int number);
    bool HasTrayPaperColor(int number);
    bool IsTransparencyType(const std::string& paperType);
    std::u16string TransparencyName();
    bool ComputeTexts(unsigned option, CTrayInfo& info);
    int DialogUnitsX(int units);
    int IconColumn();
    Columns GetColumns(const RECT& item, int number);
    // The text followed by the blanks that fill it to the column width.
    std::u16string PadToColumn(const std::u16string& text, int column, int blank);

    std::vector<std::string> m_validTrays;
    bool m_showJobPaper;
    std::map<std::string, std::unique_ptr<CTrayInfo>> m_trayEntries;
    int m_titleColumn = 0;
    int m_typeColumn = 0;
    int m_sizeColumn = 0;
    int m_colorColumn = 0;
    int m_fullWidth = 0;
    CToolTip m_ownToolTip;
    std::u16string m_ambiguousSizes;
};

}  // namespace Kwpf
