// Feature bindings: the kind chosen from the description, the option list kept in step with
// the data manager, display states from the constraint engine, reads, writes and changes.
#include "controls/dspinfo.h"

#include <cerrno>
#include <cstdlib>

#include "constraints/csthandler.h"
#include "model/cstresult.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// An attribute that is found but has no values counts as absent.
bool HasAttribute(IDataMgr* dataMgr, const std::string& feature, const char* attribute) {
    std::vector<std::string> values;
    return dataMgr->GetFeatureAttributeList(feature, attribute, values) == S_OK && !values.empty();
}

// A signed decimal number; text that is no number (or does not fit) gives 0.
int ToNumber(const std::string& text) {
    // strtol sets errno only on failure, so an older error must be cleared before it can be tested
    // below.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // "12abc" gives 12, because only text without any leading number is refused. "3000000000"
    // gives 0 whether long has 32 bits (ERANGE) or 64 bits (the INT32_MAX test).
    if (end == text.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDspInfo

CDspInfo* CDspInfo::Create(IDataMgr* dataMgr, const std::string& feature, ICstHandler* handler) {
    // Options are looked at first, so a feature with options never becomes a value binding, even
    // if it carries "*MaxValue:". The feature serves only to choose the kind here and is not
    // stored in the new object.
    std::vector<std::string> options;
    if (dataMgr->EnumOptions(feature, options, 0) == S_OK && !options.empty()) {
        if (HasAttribute(dataMgr, feature, "*MaxLength:")) return new CDspInfo_SelectText(dataMgr, handler);
        return new CDspInfo_Select(dataMgr, handler);
    }
    if (HasAttribute(dataMgr, feature, "*MaxValue:")) return new CDspInfo_Value(dataMgr, handler);
    if (HasAttribute(dataMgr, feature, "*MaxLength:")) return new CDspInfo_Text(dataMgr, handler);
    return new CDspInfo(dataMgr, handler);
}

// Returns true only when the name differs from the bound one. The state falls back to normal so
// that the previous feature's state does not carry over; UpdateDisplayState then fetches the real
// one. Binding the same name again leaves title and state alone.
bool CDspInfo::SetFeature(const std::string& feature) {
    if (feature == m_featureName) return false;
    m_featureName = feature;
    std::u16string title;
    m_featureTitle = m_dataMgr->GetFeatureDisplayNameW(feature, title) ? title : std::u16string();
    m_displayState = kStateNormal;
    return true;
}

bool CDspInfo::UpdateDisplayState() {
    ICstHandler* handler = GetCstHandler();
    if (!handler) return false;  // without rules nothing constrains the feature
    // Starts from the current state, so an answer not listed in the switch changes nothing and the
    // method returns false.
    int state = m_displayState;
    switch (handler->GetFeatureState(m_featureName)) {
    case CAK_NORMAL:
    case CAK_SHOW: state = kStateNormal; break;
    case CAK_CHECKED: state = kStateChecked; break;
    case CAK_DIMOUT: state = kStateDisabled; break;
    case CAK_HIDE: state = kStateHidden; break;
    default: break;
    }
    if (state == m_displayState) return false;
    m_displayState = state;
    return true;
}

bool CDspInfo::UpdateOptionStates() { return false; }

// The feature is bound first because both state updates look up the rules by m_featureName. Each
// call stands to the left of the "||" so that it runs even when an earlier step already reported a
// change; with the operands swapped, short-circuiting would skip it.
bool CDspInfo::Update(const std::string& feature) {
    bool changed = SetFeature(feature);
    changed = UpdateDisplayState() || changed;
    changed = UpdateOptionStates() || changed;
    return changed;
}

// Defaults of the plain binding. Controls can call the whole interface on any kind: operations a
// kind does not override report no change, and its numbers, names and texts read as zero or empty.
bool CDspInfo::ReadValue() { return false; }
bool CDspInfo::WriteValue() { return false; }
bool CDspInfo::ChangeValue(CCstMessageCreator*, int) { return false; }
bool CDspInfo::ChangeOption(CCstMessageCreator*, unsigned) { return false; }
std::string CDspInfo::GetFeatureName() { return m_featureName; }
std::u16string CDspInfo::GetTitle() { return m_featureTitle; }
int CDspInfo::GetDisplayState() { return m_displayState; }
unsigned CDspInfo::GetOptionCount() { return 0; }
std::string CDspInfo::GetOptionName(unsigned) { return m_emptyName; }
std::u16string CDspInfo::GetOptionTitle(unsigned) { return m_emptyText; }
int CDspInfo::GetOptionState(unsigned) { return kStateNormal; }
unsigned CDspInfo::GetCurrentIndex() { return 0; }
void CDspInfo::SetCurrentIndex(unsigned) {}
unsigned CDspInfo::CountVisibleOptions(unsigned) { return 0; }
unsigned CDspInfo::VisibleToIndex(unsigned) { return 0; }
unsigned CDspInfo::FindOptionByTitle(const std::u16string&) { return 0; }
unsigned CDspInfo::NextSelectableIndex() { return 0; }
int CDspInfo::GetMaxLength() { return 0; }
int CDspInfo::GetMinLength() { return 0; }
std::u16string CDspInfo::GetText() { return m_emptyText; }
void CDspInfo::SetText(const std::u16string&) {}
int CDspInfo::GetMaxValue() { return 0; }
int CDspInfo::GetMinValue() { return 0; }
int CDspInfo::GetValue() { return 0; }
void CDspInfo::SetValue(int) {}
IDataMgr* CDspInfo::GetDataMgr() { return m_dataMgr; }
// A handler given to the constructor takes precedence over the data manager's own. The result can
// be null, which both state updates check before using it.
ICstHandler* CDspInfo::GetCstHandler() { return m_cstHandler ? m_cstHandler : m_dataMgr->GetCstHandler(); }

// Leaves value and text untouched when it returns false, so callers preset their defaults. The raw
// text is handed out as well because CDspInfo_Value derives its input length from it.
bool CDspInfo::ReadNumberAttribute(const char* attribute, int& value, std::string* text) {
    std::vector<std::string> values;
    if (m_dataMgr->GetFeatureAttributeList(m_featureName, attribute, values) != S_OK || values.empty()) return false;
    value = ToNumber(values.front());
    if (text) *text = values.front();
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDspInfo_Select

bool CDspInfo_Select::SetFeature(const std::string& feature) {
    // For a newly bound feature the answer is true whatever the reload reports, since the binding
    // itself changed.
    if (CDspInfo::SetFeature(feature)) {
        ReloadOptions();
        return true;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // With the same feature bound again, the options are enumerated anew each time unless
    // "NeedOptionUpdate" is present and its first byte is 0. A feature without the attribute is
    // therefore reloaded, and true then means that its list differed.
    if (m_dataMgr->GetFeatureAttribute(m_featureName.c_str(), "NeedOptionUpdate", &type, &data, &size) == S_OK &&
        data && size >= 1 && *data == 0) {
        return false;
    }
    return ReloadOptions();
}

bool CDspInfo_Select::LoadOptionEntries(std::vector<Option>& entries) {
    std::vector<std::string> names;
    if (m_dataMgr->EnumOptions(m_featureName, names, 0) != S_OK) return false;
    for (const std::string& name : names) {
        Option entry;
        entry.name = name;
        m_dataMgr->GetOptionDisplayNameW(m_featureName, name, entry.title);
        entries.push_back(std::move(entry));
    }
    return true;
}

// Compares names and titles in order, but not states. An equal list is kept together with its
// states; a different one replaces it with all states normal, so UpdateOptionStates has to follow.
// A failed load keeps the old list and also returns false. The current index is not touched;
// ReadValue looks it up again.
bool CDspInfo_Select::ReloadOptions() {
    std::vector<Option> fresh;
    if (!LoadOptionEntries(fresh)) return false;
    bool same = fresh.size() == m_options.size();
    for (size_t i = 0; same && i < fresh.size(); ++i) {
        same = fresh[i].name == m_options[i].name && fresh[i].title == m_options[i].title;
    }
    if (same) return false;
    m_options = std::move(fresh);
    return true;
}

// Adding C, then B, then A gives the list A, B, C. The current index keeps its number while the
// entries shift, so set or read it after filling.
void CDspInfo_Select::AddOption(const std::string& name, const std::u16string& title, int state) {
    m_options.insert(m_options.begin(), Option{name, title, state});
}

void CDspInfo_Select::ClearOptions() {
    if (!m_options.empty()) m_options.clear();
    m_currentIndex = 0;
}

// Asks the handler once for the constrained options of the feature, then gives each option the
// state of its record. An option without a record returns to normal, which lifts a constraint that
// no longer applies. Returns true when at least one state changed.
bool CDspInfo_Select::UpdateOptionStates() {
    ICstHandler* handler = GetCstHandler();
    if (!handler) return false;
    CCstOptionsInfo constrained;
    handler->GetConstrainedOptions(0, 0, m_featureName, constrained);
    const std::vector<CstOptionRecord>& records = constrained.GetList();
    bool changed = false;
    IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
    for (Option& option : m_options) {
        const CstOptionRecord* record = nullptr;
        // When several records name the same option, the first one decides.
        for (const CstOptionRecord& r : records) {
            if (r.option == option.name) {
                record = &r;
                break;
            }
        }
        int state = option.state;
        if (!record) {
            state = kStateNormal;
        } else {
            switch (record->kind) {
            case CAK_SILENTCHANGE: state = kStateSilentChange; break;
            // With the warning display off, this kind and the next are shown as a silent change.
            // CAK_SELECTION below does not depend on that setting.
            case CAK_CHANGE: state = IsWarningDisplayOn(model) ? kStateChange : kStateSilentChange; break;
            case CAK_SELECTIONCHANGE: state = IsWarningDisplayOn(model) ? kStateSelection : kStateSilentChange; break;
            case CAK_SELECTION: state = kStateSelection; break;
            case CAK_MARKED: state = kStateMarked; break;
            case CAK_NOTALLOW: state = kStateNotAllowed; break;
            case CAK_SHOW: state = kStateNormal; break;
            case CAK_DIMOUT: state = kStateDisabled; break;
            case CAK_HIDE:
                // The option the administrator locked the feature to stays offered.
                if (!model || !CCustomizeInfo(model).IsLockedTo(m_featureName.c_str(), option.name.c_str())) {
                    state = kStateHidden;
                }
                break;
            default: break;
            }
        }
        if (state != option.state) {
            option.state = state;
            changed = true;
        }
    }
    return changed;
}

bool CDspInfo_Select::HasOptionTitles(const std::vector<std::u16string>& titles) const {
    bool same = titles.size() == m_options.size();
    for (size_t i = 0; same && i < titles.size(); ++i) same = titles[i] == m_options[i].title;
    return same;
}

// Finds the setting's option by name; a name that is not in the list gives index 0. The return
// value tells whether the index moved, so a fresh binding whose setting is the first option
// returns false.
bool CDspInfo_Select::ReadValue() {
    std::string current;
    if (m_dataMgr) m_dataMgr->GetOptionString(m_featureName, current);
    unsigned index = 0;
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].name == current) {
            index = i;
            break;
        }
    }
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return true;
}

// Compares with the setting in the data manager rather than with a cached value, so an unchanged
// setting is not written again.
bool CDspInfo_Select::WriteValue() {
    std::string current;
    m_dataMgr->GetOptionString(m_featureName, current);
    const std::string wanted = GetOptionName(m_currentIndex);
    if (current == wanted) return false;
    m_dataMgr->SetOptionString(m_featureName, wanted);
    return true;
}

// The position counts only options that are not hidden. With A, B (hidden), C, position 1 stands
// for C, index 2. The cached index moves before the data manager is asked and the manager's answer
// is returned; ReadValue brings the index back in step with the setting.
bool CDspInfo_Select::ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) {
    const unsigned index = VisibleToIndex(visiblePosition);
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return m_dataMgr->ChangeOption(m_featureName, GetOptionName(index), GetCstHandler(), creator);
}

unsigned CDspInfo_Select::GetOptionCount() { return static_cast<unsigned>(m_options.size()); }

// An index past the list (a select-text binding whose text names no option) reads as an empty
// option.
std::string CDspInfo_Select::GetOptionName(unsigned index) {
    return index < m_options.size() ? m_options[index].name : m_emptyName;
}
std::u16string CDspInfo_Select::GetOptionTitle(unsigned index) {
    return index < m_options.size() ? m_options[index].title : m_emptyText;
}
int CDspInfo_Select::GetOptionState(unsigned index) {
    return index < m_options.size() ? m_options[index].state : kStateNormal;
}
unsigned CDspInfo_Select::GetCurrentIndex() { return m_currentIndex; }
void CDspInfo_Select::SetCurrentIndex(unsigned index) { m_currentIndex = index; }

// With an option's index as the limit, this gives that option's visible position, the reverse of
// VisibleToIndex. For A, B (hidden), C, a limit of 2 gives 1, and VisibleToIndex(1) gives 2 again.
// A limit past the end counts the whole list.
unsigned CDspInfo_Select::CountVisibleOptions(unsigned limit) {
    unsigned count = 0;
    for (unsigned i = 0; i < limit && i < m_options.size(); ++i) {
        if (m_options[i].state != kStateHidden) ++count;
    }
    return count;
}

unsigned CDspInfo_Select::VisibleToIndex(unsigned visiblePosition) {
    unsigned position = 0;
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].state == kStateHidden) continue;
        if (position == visiblePosition) return i;
        ++position;
    }
    // A position past the visible options gives index 0, the same answer as for a first option
    // that is visible.
    return 0;
}

// The first of several equal titles wins. No match also gives 0, so the result alone does not tell
// a miss from the first option.
unsigned CDspInfo_Select::FindOptionByTitle(const std::u16string& title) {
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].title == title) return i;
    }
    return 0;
}

unsigned CDspInfo_Select::NextSelectableIndex() {
    const unsigned count = GetOptionCount();
    if (count == 0) return 0;
    // Walks forward from the option after the current one and wraps at the end: with three options
    // and current index 2 it tries 0, then 1. The current option itself is not tested and is the
    // answer when no other qualifies.
    for (unsigned step = 1; step < count; ++step) {
        const unsigned i = (m_currentIndex + step) % count;
        // Relies on the numeric order of DisplayState: normal, the two change states and selection
        // (0 to 3) qualify, while marked and the states above it are passed over. A new state must
        // be placed with this comparison in mind.
        if (m_options[i].state <= kStateSelection) return i;
    }
    return m_currentIndex;
}

// ---------------------------------------------------------------------------------------------
// Text kinds

void CDspInfo::ReadTextLimits(TextValue& value) {
    // The reset makes a limit that the feature does not carry read as 0 instead of keeping the
    // previous feature's number. It also drops the cached text, so ReadValue must follow before
    // GetText shows the setting.
    value = TextValue{};
    ReadNumberAttribute("*MaxLength:", value.maxLength);
    ReadNumberAttribute("*MinLength:", value.minLength);
}

bool CDspInfo::ReadText(TextValue& value) {
    std::u16string text;
    m_dataMgr->GetOptionW(m_featureName, text);
    if (text == value.text) return false;
    value.text = text;
    return true;
}

// The cached text is compared with the setting as it is now, so text equal to the setting causes
// no write.
bool CDspInfo::WriteText(const TextValue& value) {
    std::u16string current;
    m_dataMgr->GetOptionW(m_featureName, current);
    if (current == value.text) return false;
    m_dataMgr->SetOptionW(m_featureName, value.text);
    return true;
}

// The base also returns true when the same feature's option list changed. The cached text is then
// emptied and the limits are read again, just as for a new feature.
bool CDspInfo_SelectText::SetFeature(const std::string& feature) {
    if (!CDspInfo_Select::SetFeature(feature)) return false;
    ReadTextLimits(m_value);
    return true;
}

bool CDspInfo_SelectText::ReadValue() {
    m_currentIndex = GetOptionCount();
    if (!ReadText(m_value)) return false;
    // The setting holds text, so options are matched by title and not by name. Text that matches
    // no title leaves the index at the option count, which GetOptionName and GetOptionTitle answer
    // with empty strings.
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].title == m_value.text) {
            m_currentIndex = i;
            break;
        }
    }
    return true;
}

// Writes the cached text and does not consult the current index. Moving the index with
// SetCurrentIndex therefore does not change what is written; SetText does.
bool CDspInfo_SelectText::WriteValue() { return WriteText(m_value); }

// Binding the same feature again returns early and keeps the text and limits already read.
bool CDspInfo_Text::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    ReadTextLimits(m_value);
    return true;
}

bool CDspInfo_Text::ReadValue() { return ReadText(m_value); }
bool CDspInfo_Text::WriteValue() { return WriteText(m_value); }

// ---------------------------------------------------------------------------------------------
// Value kind

bool CDspInfo_Value::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    m_maxValue = 0;
    m_minValue = 0;
    // One character is the least length, and it stays when neither limit is present. m_value is
    // not reset here, so ReadValue has to follow a new binding.
    m_maxLength = 1;
    m_minLength = 1;
    std::string text;
    if (ReadNumberAttribute("*MaxValue:", m_maxValue, &text)) m_maxLength = static_cast<int>(text.size());
    // The longer of the two limit texts sets the input length, and a sign counts as a character. A
    // maximum of "100" gives 3, and a minimum of "-1000" then raises it to 5.
    if (ReadNumberAttribute("*MinValue:", m_minValue, &text) && static_cast<int>(text.size()) > m_maxLength) {
        m_maxLength = static_cast<int>(text.size());
    }
    return true;
}

// Returns true only when the number differs from the cached one. The cache starts at 0, so the
// first read of a setting of 0 returns false.
bool CDspInfo_Value::ReadValue() {
    int value = 0;
    m_dataMgr->GetOptionInt(m_featureName, value);
    if (value == m_value) return false;
    m_value = value;
    return true;
}

// Checks against the stored number, not against the last one read, so a write happens only when
// the setting really differs.
bool CDspInfo_Value::WriteValue() {
    int current = 0;
    m_dataMgr->GetOptionInt(m_featureName, current);
    if (current == m_value) return false;
    m_dataMgr->SetOptionInt(m_featureName, m_value);
    return true;
}

// Unlike WriteValue, this compares with the cached number and passes the constraint handler and
// message creator along with the change. The number is cached before the data manager is asked,
// and the result is the manager's answer.
bool CDspInfo_Value::ChangeValue(CCstMessageCreator* creator, int value) {
    if (value == m_value) return false;
    m_value = value;
    return m_dataMgr->ChangeOptionInt(m_featureName, value, GetCstHandler(), creator);
}

}  // namespace Kwpf
