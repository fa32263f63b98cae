// The finishing preview's icon tooltips.
#include "finishing/finishingtips.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <new>

#include <win/metrics.h>

#include "base/strutil.h"
#include "controls/ctrlbase.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Keeps a table with one entry per icon and passes it on to the tooltip control. AddTools must run
// first, since it makes the table and registers the tools; UpdateTools then has CollectTexts
// refill the entries and hands each tool its rectangle and text. The readers share one buffer,
// item count and entry index, so they run one after another, each between Begin and Finish. A text
// that fails part way is dropped whole rather than shown incomplete.
constexpr UINT kTitleSeparator = 26300;
constexpr UINT kItemSeparator = 26301;
constexpr UINT kOnText = 26302;
constexpr UINT kHeaderFooterTitle = 20510;

}  // namespace

CFinishingBitmapTT::~CFinishingBitmapTT() { delete[] m_table; }

// Icons run down a column of four, then start a second one 34 pixels to the right. Entry 5 gives x
// = 2 + 34 * 1 = 36 and y = 32 * 1 = 32, so its square is (36, 32, 68, 64).
RECT CFinishingBitmapTT::IconRect(int i) {
    const int x = 2 + 34 * (i / 4);
    const int y = 32 * (i % 4);
    return RECT{x, y, x + 32, y + 32};
}

bool CFinishingBitmapTT::AddTools() {
    if (!m_table) {
        m_table = new (std::nothrow) Entry[kEntries];
        if (!m_table) return false;
        // Zeroed entries are hidden and hold an empty text, so GetEntry gives valid data before
        // any reader has run.
        std::memset(m_table, 0, sizeof(Entry) * kEntries);
    }
    if (!m_toolTip) return true;
    const RECT empty{};
    for (int i = 0; i < kEntries; ++i) m_toolTip->AddRectTool(kFirstToolId + i, empty, u"");
    return true;
}

bool CFinishingBitmapTT::UpdateTools(HWND dialog, int pictureId) {
    if (!dialog || !m_table) return false;
    CollectTexts();
    RECT picture{};
    HWND window = GetDlgItem(dialog, pictureId);
    if (window) {
        GetWindowRect(window, &picture);
        POINT topLeft{picture.left, picture.top};
        POINT bottomRight{picture.right, picture.bottom};
        // GetWindowRect answers in screen coordinates, while the icon rectangles are placed in the
        // dialog's client area.
        ScreenToClient(dialog, &topLeft);
        ScreenToClient(dialog, &bottomRight);
        picture = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    if (!m_toolTip) return true;
    for (int i = 0; i < kEntries; ++i) {
        RECT rect{};
        if (m_table[i].shown) {
            rect = IconRect(i);
            OffsetRect(&rect, picture.left, picture.top);
        }
        // Hidden entries are sent too: the empty rectangle and text replace what the tool had
        // while its icon was shown.
        m_toolTip->SetToolRect(kFirstToolId + i, rect);
        m_toolTip->UpdateRectToolText(kFirstToolId + i, reinterpret_cast<LPCWSTR>(m_table[i].text));
    }
    return true;
}

bool CFinishingBitmapTT::CollectTexts() {
    // The failing reader's own entry needs no clean-up here, because its Finish has already
    // blanked it.
    if (!m_table || !m_dataMgr) return true;
    // A reader that fails ends the run: the later tools keep their texts until next time.
    ReadOrientation() && ReadCollate() && ReadSpecialPages() && ReadOverlays() && ReadMixedSize() && ReadFolding();
    return true;
}

// ---- building a text -------------------------------------------------------------------------

bool CFinishingBitmapTT::AppendText(const std::u16string& text) {
    std::u16string shown = m_picture ? m_picture->SelectTitleVariant(text) : text;
    shown = StripAccelerators(shown);
    // The min keeps the unsigned subtraction from wrapping. With 250 units in the buffer the room
    // is 255 - 250 = 5; at 255 it is 0 and nothing more is added. A cut text still counts as
    // success.
    const size_t room = kTextUnits - 1 - std::min(m_buffer.size(), kTextUnits - 1);
    if (shown.size() > room) {
        shown.resize(room);
        // Never leave half a surrogate pair at the end.
        if (!shown.empty() && shown.back() >= 0xD800 && shown.back() <= 0xDBFF) shown.pop_back();
    }
    m_buffer += shown;
    return true;
}

bool CFinishingBitmapTT::AppendResourceString(UINT id) {
    std::u16string text;
    if (!m_dataMgr->LoadString(id, text)) return false;
    return AppendText(text);
}

bool CFinishingBitmapTT::AppendSettingText(const std::string& feature, const std::string& option) {
    std::u16string title;
    std::u16string value;
    // Both names are loaded before anything is appended, so a failed lookup leaves the buffer as
    // it was.
    if (!m_dataMgr->GetFeatureDisplayNameW(feature, title) || !m_dataMgr->GetOptionDisplayNameW(feature, option, value)) {
        return false;
    }
    return AppendText(title) && AppendResourceString(kTitleSeparator) && AppendText(value);
}

bool CFinishingBitmapTT::BeginItem() {
    const bool ok = m_items == 0 || AppendResourceString(kItemSeparator);
    ++m_items;
    return ok;
}

void CFinishingBitmapTT::Begin(int entry) {
    m_entry = entry;
    m_items = 0;
    m_buffer.clear();
    m_table[entry].shown = 0;
    m_table[entry].text[0] = 0;
}

void CFinishingBitmapTT::Finish(bool ok) {
    Entry& entry = m_table[m_entry];
    // Success without items means that no setting of this icon is active: the entry is hidden, yet
    // the reader still returns true and the next one runs.
    if (!ok || m_items == 0) {
        entry.shown = 0;
        entry.text[0] = 0;
        return;
    }
    // AppendText already stops at 255 units; the bound here keeps the terminator inside the entry
    // whatever the buffer holds.
    const size_t n = std::min(m_buffer.size(), kTextUnits - 1);
    std::memcpy(entry.text, m_buffer.data(), n * sizeof(char16_t));
    entry.text[n] = 0;
    entry.shown = 1;
}

std::string CFinishingBitmapTT::Read(const char* feature) {
    std::string value;
    // An unreadable setting becomes an empty text, which fails the comparisons with "On" and so
    // counts as not set.
    if (m_dataMgr->GetOptionString(feature, value) != S_OK) value.clear();
    return value;
}

// ---- the six readers -------------------------------------------------------------------------

bool CFinishingBitmapTT::ReadOrientation() {
    Begin(0);
    bool ok = BeginItem() && AppendSettingText("Orientation", Read("Orientation"));
    const std::string rotation = Read("ImageRotation");
    if (ok && !rotation.empty() && rotation != "Off") ok = BeginItem() && AppendSettingText("ImageRotation", rotation);
    Finish(ok);
    return ok;
}

bool CFinishingBitmapTT::ReadCollate() {
    Begin(1);
    const bool ok = BeginItem() && AppendSettingText("Collate", Read("Collate"));
    Finish(ok);
    return ok;
}

bool CFinishingBitmapTT::ReadSpecialPages() {
    Begin(2);
    bool ok = true;
    for (const char* feature : {"OHPInsertEnabled", "AddFrontCover", "AddBackCover", "InsertSeparators"}) {
        if (ok && Read(feature) == "On") ok = BeginItem() && AppendSettingText(feature, "On");
    }
    if (ok && Read("BannerSheet") == "StartPage") ok = BeginItem() && AppendSettingText("BannerSheet", "StartPage");
    Finish(ok);
    return ok;
}

bool CFinishingBitmapTT::ReadOverlays() {
    Begin(3);
    bool ok = true;
    std::u16string name;
    if (m_dataMgr->GetOptionW("wmName", name) == S_OK && !name.empty()) {
        std::u16string title;
        ok = BeginItem() && m_dataMgr->GetFeatureDisplayNameW("Watermark", title) && AppendText(title) &&
             AppendResourceString(kTitleSeparator) && AppendText(name);
    }
    if (ok) {
        std::vector<std::string> items;
        // A failed enumeration is no error: the header and footer item is left out and the form
        // overlay is still looked at.
        if (m_dataMgr->EnumOptions("HFPrintedItems", items, 0) == S_OK) {
            for (const std::string& item : items) {
                if (Read(("HF" + item + "ToPrint").c_str()) != "On") continue;
                ok = BeginItem() && AppendResourceString(kHeaderFooterTitle) && AppendResourceString(kTitleSeparator) &&
                     AppendResourceString(kOnText);
                // One printed item is enough, since further ones would only repeat the same line.
                break;
            }
        }
    }
    if (ok && Read("FormOverlay") == "On") ok = BeginItem() && AppendSettingText("FormOverlay", "On");
    Finish(ok);
    return ok;
}

bool CFinishingBitmapTT::ReadMixedSize() {
    Begin(4);
    bool ok = true;
    // Staple and punch texts go into the buffer before the mixed-size switch is tested; with the
    // switch off, the item count of 0 makes Finish discard them.
    const std::string staple = Read("StapleInMenu");
    if (!staple.empty() && staple != "Off") ok = BeginItem() && AppendSettingText("StapleInMenu", staple);
    const std::string punch = Read("PunchHoleInMenu");
    if (ok && !punch.empty() && punch != "None") ok = BeginItem() && AppendSettingText("PunchHoleInMenu", punch);
    if (ok) {
        if (Read("EnableMixSizePrint") != "True") {
            // Without mixed-size originals the icon has no tip at all.
            m_items = 0;
        } else {
            std::u16string title;
            ok = BeginItem() && m_dataMgr->GetFeatureDisplayNameW("EnableMixSizePrint", title) && AppendText(title) &&
                 AppendResourceString(kTitleSeparator) && AppendResourceString(kOnText);
        }
    }
    Finish(ok);
    return ok;
}

bool CFinishingBitmapTT::ReadFolding() {
    Begin(5);
    bool ok = true;
    // A folding type takes precedence: the half-sheet Z-fold is looked at only when the type is
    // "Off", empty or unreadable.
    const std::string folding = Read("FoldingType");
    if (!folding.empty() && folding != "Off") {
        ok = BeginItem() && AppendSettingText("FoldingType", folding);
    } else if (Read("ZFoldHalfSheet") == "On") {
        ok = BeginItem() && AppendSettingText("ZFoldHalfSheet", "On");
    }
    Finish(ok);
    return ok;
}

}  // namespace Kwpf
