// The separators and covers dialog's page list: up to twenty page numbers after which separator
// sheets go, typed as "3,10,25" and kept in "SeparatorLocation01" to "SeparatorLocation20".
#pragma once
#include <string>
#include <vector>

#include "controls/ctledit.h"
#include "controls/dspinfo.h"

namespace Kwpf {

// Results of reading a page list, tested in this order.
enum SeparatorListCode : int {
    kSeparatorsValid = 0,         // the empty list too
    kSeparatorsOnlyCommas = 1,
    kSeparatorsBadCharacter = 2,  // anything but digits and commas
    kSeparatorsOutOfRange = 3,    // a number below 2 or above 9999
    kSeparatorsTooMany = 4,       // more than twenty numbers
};

constexpr int kMaxSeparatorLocations = 20;

// The code of the text; pages holds the numbers read (on code 3 those before the bad one).
int ParseSeparatorLocations(const std::u16string& text, std::vector<int>& pages);
// The non-zero stored locations of the named settings joined by ","; empty when there are none.
std::u16string FormatSeparatorLocations(const std::vector<std::string>& settings, IDataMgr* dataMgr);
// Codes 1 to 3 show message 68, code 4 message 70, code 0 nothing.
void ShowSeparatorMessage(CCtrlBase* editBox, int code);
// "SeparatorLocation01" ... "SeparatorLocation20".
std::vector<std::string> SeparatorLocationSettings();

class CEditBox_SeparatorLocations;

class CDspInfo_SeparatorLocations : public CDspInfo_Text {
public:
    CDspInfo_SeparatorLocations(IDataMgr* dataMgr, CEditBox_SeparatorLocations* editBox)
        : CDspInfo_Text(dataMgr, nullptr), m_settings(SeparatorLocationSettings()), m_editBox(editBox) {}
    ~CDspInfo_SeparatorLocations() override = default;
    // The stored list fills the text only when the text is empty; an all-zero list empties it.
    bool ReadValue() override;
    // A valid list is stored sorted, the rest of the twenty settings 0; an invalid one writes
    // nothing.
    bool WriteValue() override;

    const std::vector<std::string>& GetSettings() const { return m_settings; }

private:
    std::vector<std::string> m_settings;
    [[maybe_unused]] CEditBox_SeparatorLocations* m_editBox;
};

class CEditBox_SeparatorLocations : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    ~CEditBox_SeparatorLocations() override = default;
    bool Initialize(CToolTip* toolTip) override;
    bool Validate() override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;

private:
    // Code 0 writes the list; any other puts the stored list back, shows its message and keeps
    // the focus here. True when the text was accepted.
    bool Check(const std::u16string& text);
};

}  // namespace Kwpf
