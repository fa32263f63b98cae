// The page list of separator sheets.
#include "finishing/separators.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "constraints/cstmessages.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "finishing/finishingdlgs.h"
#include "model/datamgr.h"

namespace Kwpf {

// Two digits with a leading zero: 3 gives "SeparatorLocation03". The longest name has 19
// characters, so 32 bytes hold it with its terminator.
std::vector<std::string> SeparatorLocationSettings() {
    std::vector<std::string> names;
    for (int i = 1; i <= kMaxSeparatorLocations; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "SeparatorLocation%02d", i);
        names.push_back(name);
    }
    return names;
}

// Runs in two passes. The first looks only at the characters, so a bad one anywhere is reported
// before any number is judged. The second reads the numbers between commas and skips empty pieces:
// "3,,10," gives 3 and 10. Duplicates are kept and count towards the limit.
int ParseSeparatorLocations(const std::u16string& text, std::vector<int>& pages) {
    pages.clear();
    bool digits = false;
    for (char16_t c : text) {
        if (c == u',') continue;
        if (c < u'0' || c > u'9') return kSeparatorsBadCharacter;
        digits = true;
    }
    // Empty text passes here and gives an empty list, while ",," is refused.
    if (!text.empty() && !digits) return kSeparatorsOnlyCommas;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t comma = text.find(u',', pos);
        const size_t end = comma == std::u16string::npos ? text.size() : comma;
        if (end > pos) {
            // Numbers of any length: a page beyond 32 bits is out of range, never wrapped.
            long long value = 0;
            bool tooLarge = false;
            for (size_t i = pos; i < end; ++i) {
                value = value * 10 + (text[i] - u'0');
                // The test follows each digit, so the value cannot overflow however long the
                // number is. Leading zeros do no harm: "00012" is 12.
                if (value > 9999) {
                    tooLarge = true;
                    break;
                }
            }
            // Since 0 is refused here, it is free to mark an unused setting in the store.
            if (tooLarge || value < 2) return kSeparatorsOutOfRange;
            pages.push_back(static_cast<int>(value));
        }
        pos = end + 1;
    }
    // The count is tested last: a list that is too long and also has a page out of range reports
    // the range.
    return pages.size() > static_cast<size_t>(kMaxSeparatorLocations) ? kSeparatorsTooMany : kSeparatorsValid;
}

std::u16string FormatSeparatorLocations(const std::vector<std::string>& settings, IDataMgr* dataMgr) {
    std::u16string text;
    if (!dataMgr) return text;
    for (const std::string& setting : settings) {
        int value = 0;
        if (dataMgr->GetOptionInt(setting, value) != S_OK || value == 0) continue;
        if (!text.empty()) text += u',';
        const std::string digits = std::to_string(value);
        text.append(digits.begin(), digits.end());
    }
    return text;
}

void ShowSeparatorMessage(CCtrlBase* editBox, int code) {
    if (!editBox || code == kSeparatorsValid) return;
    IDataMgr* dataMgr = editBox->GetDataMgr();
    HWND dialog = editBox->GetDlgHandle();
    if (code == kSeparatorsTooMany) {
        CCstMessage_70 message(dataMgr, StringSectionOf(dataMgr), dialog);
        message.Show();
    } else if (code >= kSeparatorsOnlyCommas && code <= kSeparatorsOutOfRange) {
        CCstMessage_68 message(dataMgr, StringSectionOf(dataMgr), dialog);
        message.Show();
    }
}

// ---- binding ---------------------------------------------------------------------------------

bool CDspInfo_SeparatorLocations::ReadValue() {
    // Text that is already there wins over the stored list, and the result is then false. With
    // nothing stored, the text is emptied first.
    const std::u16string stored = FormatSeparatorLocations(m_settings, m_dataMgr);
    if (stored.empty()) SetText(std::u16string());
    if (!GetText().empty()) return false;
    SetText(stored);
    return true;
}

bool CDspInfo_SeparatorLocations::WriteValue() {
    std::vector<int> pages;
    if (ParseSeparatorLocations(GetText(), pages) != kSeparatorsValid) return false;
    // "25,3" is stored as 3 in the first setting, 25 in the second and 0 in the other eighteen,
    // which clears pages left from a longer list.
    std::sort(pages.begin(), pages.end());
    for (size_t i = 0; i < m_settings.size(); ++i) {
        m_dataMgr->SetOptionInt(m_settings[i], i < pages.size() ? pages[i] : 0);
    }
    return true;
}

// ---- edit box --------------------------------------------------------------------------------

bool CEditBox_SeparatorLocations::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    auto* info = new (std::nothrow) CDspInfo_SeparatorLocations(m_dataMgr, this);
    if (!info) return false;
    SetDspInfo(info);
    return FinishInitialize(toolTip);
}

bool CEditBox_SeparatorLocations::Check(const std::u16string& text) {
    std::vector<int> pages;
    const int code = ParseSeparatorLocations(text, pages);
    if (code == kSeparatorsValid) {
        m_dspInfo->SetText(text);
        m_dspInfo->WriteValue();
        return true;
    }
    // The cast relies on Initialize having bound this type of info.
    auto* info = static_cast<CDspInfo_SeparatorLocations*>(m_dspInfo);
    const std::u16string stored = FormatSeparatorLocations(info->GetSettings(), m_dataMgr);
    // The binding and the window hold the stored list again before the message appears, so a check
    // that runs meanwhile does not see the refused text.
    m_dspInfo->SetText(stored);
    SetWindowTextW(m_hWnd, stored.c_str());
    ShowSeparatorMessage(this, code);
    SetFocus(m_hWnd);
    return false;
}

bool CEditBox_SeparatorLocations::Validate() {
    // Outside the normal display state there is nothing to check, and the box counts as valid.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) return true;
    return Check(ReadWindowText());
}

LRESULT CEditBox_SeparatorLocations::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) return 1;
    if (!IsValidationWanted(&msg)) return 1;
    // The text comes from the binding here, while Validate reads the window. Only an accepted list
    // posts a refresh.
    if (Check(m_dspInfo->GetText())) PostRefresh(msg);
    return 1;
}

}  // namespace Kwpf
