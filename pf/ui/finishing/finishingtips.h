// The tooltips of the finishing preview's six icons: each names the settings its icon stands
// for, as "title: value" items, and is silent (an empty rectangle) when its icon shows nothing.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kwpf {

class CCtrlBase;
class CToolTip;
class IDataMgr;

class CFinishingBitmapTT {
public:
    // Texts hold at most this many units, the terminator included.
    static constexpr size_t kTextUnits = 256;
    static constexpr UINT_PTR kFirstToolId = 23300;
    static constexpr int kEntries = 6;

    struct Entry {
        uint32_t shown;
        char16_t text[kTextUnits];
    };

    CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* dataMgr, CCtrlBase* picture, double scaleX, double scaleY)
        : m_toolTip(toolTip), m_dataMgr(dataMgr), m_picture(picture), m_scaleX(scaleX), m_scaleY(scaleY) {}
    CFinishingBitmapTT(const CFinishingBitmapTT&) = delete;
    CFinishingBitmapTT& operator=(const CFinishingBitmapTT&) = delete;
    virtual ~CFinishingBitmapTT();

    // Adds the six tools with empty rectangles and texts; false when the table cannot be made.
    bool AddTools();
    // Recomputes the texts and gives each tool its rectangle (empty when not shown) and text.
    bool UpdateTools(HWND dialog, int pictureId);
    // Runs the six readers in order until one fails; always true.
    bool CollectTexts();

    // The icon square of entry i in the picture's own coordinates.
    static RECT IconRect(int i);
    const Entry* GetEntry(int i) const { return m_table && i >= 0 && i < kEntries ? &m_table[i] : nullptr; }
    // The picture's scales, kept with the tips.
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }

private:
    bool AppendText(const std::u16string& text);
    bool AppendResourceString(UINT id);
    bool AppendSettingText(const std::string& feature, const std::string& option);
    // Starts an item: the item separator before every item but the first.
    bool BeginItem();
    void Begin(int entry);
    void Finish(bool ok);
    std::string Read(const char* feature);

    bool ReadOrientation();
    bool ReadCollate();
    bool ReadSpecialPages();
    bool ReadOverlays();
    bool ReadMixedSize();
    bool ReadFolding();

    CToolTip* m_toolTip;
    IDataMgr* m_dataMgr;
    CCtrlBase* m_picture;
    double m_scaleX;
    double m_scaleY;
    Entry* m_table = nullptr;
    // The reader's buffer and state.
    std::u16string m_buffer;
    int m_entry = 0;
    int m_items = 0;
};

}  // namespace Kwpf
