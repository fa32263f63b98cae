// Colour profiles: the header check, its messages and the controls of the profile page.
#include "colourtab/profiles.h"

#include <cstring>
#include <new>
#include <vector>

#include "base/kwfile.h"
#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "controls/ctledit.h"
#include "model/cstresult.h"
#include "controls/ctlfiledlg.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// A setting without a length limit still bounds the path: the system's own path limit.
constexpr size_t kFallbackMaxPath = 260;

// Compares exactly four bytes with no terminator and does no bounds check, so the caller must know
// that offset + 4 lies inside the buffer.
bool FieldIs(const BYTE* header, size_t offset, const char* text) { return std::memcmp(header + offset, text, 4) == 0; }

// A null manager, a failed read and an empty setting all come back as an empty string, so callers
// treat them alike. The clear drops whatever a failed read may have left behind.
std::u16string ReadText(IDataMgr* dataMgr, const char* feature) {
    std::u16string value;
    if (!dataMgr || dataMgr->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

// "C:\Color\a.icm" gives "a.icm". A path without a backslash gives an empty string, not the whole
// path, and so does one that ends in a backslash.
std::u16string NameAfterLastBackslash(const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

struct ProfilePair {
    const char* selection;    // "ProfileMonitor" / "ProfileInputImage"
    const char* fileSetting;  // "MonitorICCSetting" / "InputImageICCSetting"
    const char* fallback;     // the selection a refused file falls back to on page activation
};
constexpr ProfilePair kMonitor{"ProfileMonitor", "MonitorICCSetting", "None"};
constexpr ProfilePair kInputImage{"ProfileInputImage", "InputImageICCSetting", "Monitor"};

// The check of a profile file setting: 0 when it is empty or the file is accepted, else the
// check's (negative) result.
int CheckProfileFile(IDataMgr* dataMgr, const char* fileSetting) {
    // Zero here means "nothing to refuse": callers act on negative results only.
    if (!dataMgr) return 0;
    const std::u16string path = ReadText(dataMgr, fileSetting);
    if (path.empty()) return 0;
    // The check holds the path by reference, so it needs a named string that outlives it; a
    // temporary would dangle.
    CCommCheckICCProFile check(fileSetting, path, dataMgr->GetDeviceModelMgr());
    // Folds both accepting results, 1 and 2, into 0.
    return check.Check() ? 0 : check.GetResult();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Check

int CheckIccHeader(const BYTE* data, size_t size) {
    // The size test must come first: the fields read below reach up to byte 39, and FieldIs
    // doesn't look at the size.
    if (!data || size < kIccHeaderBytes) return kIccTooShort;
    int result = 0;
    // The signature fixes which accepting code is returned at the end; the later tests can only
    // replace it with a failure. The first failing test wins, so a file with a wrong signature and
    // a wrong colour space reports kIccBadSignature.
    if (FieldIs(data, 36, "acsp")) {
        result = kIccAccepted;
    } else if (FieldIs(data, 36, "nicc")) {
        result = kIccAcceptedNicc;
    } else {
        return kIccBadSignature;
    }
    // The trailing space belongs to the four-byte field and must stay in the literal.
    if (!FieldIs(data, 16, "RGB ")) return kIccBadClassOrSpace;
    if (!FieldIs(data, 20, "XYZ ") && !FieldIs(data, 20, "Lab ")) return kIccBadConnection;
    // The device class shares its result with the colour space test above, so the two can't be
    // told apart by the caller.
    if (!FieldIs(data, 12, "mntr") && !FieldIs(data, 12, "scnr")) return kIccBadClassOrSpace;
    return result;
}

// Tests the path length, then the opening, then the header, and stops at the first failure. The
// outcome stays in m_result for GetResult, which is 0 until this has run.
bool CCommCheckICCProFile::Check() {
    size_t maximum = kFallbackMaxPath;
    std::vector<std::string> values;
    // The length limit is optional: without a manager, a setting name or the attribute, the
    // fallback of 260 stands.
    if (m_manager && m_settingName &&
        m_manager->GetFeatureAttributeList(m_settingName, "*MaxLength:", values) == S_OK && !values.empty()) {
        int number = 0;
        const std::string& text = values.front();
        // Digits only and fewer than nine of them keep std::stoi from throwing, since 99999999
        // still fits an int. Text such as "-1" or "12a" leaves the fallback in force.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 9) {
            number = std::stoi(text);
            maximum = static_cast<size_t>(number);
        }
    }
    const std::string utf8 = WStringToUtf8(m_path);
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused at a limit of 260.
    if (utf8.empty() || utf8.size() > maximum) {
        m_result = kIccBadPath;
        return false;
    }
    CKwFile file;
    if (!file.Open(m_path.c_str(), CKwFile::ModeRead)) {
        m_result = kIccCannotOpen;
        return false;
    }
    BYTE header[kIccHeaderBytes] = {};
    // The number of bytes read is passed on, not the buffer size, so a 100-byte file gives
    // kIccTooShort although the buffer is zero-filled to its full length.
    const DWORD read = file.Read(header, static_cast<DWORD>(sizeof(header)));
    file.Close();
    m_result = CheckIccHeader(header, read);
    // Accepting results are positive and failures negative; a new result code must keep to that
    // sign.
    return m_result > 0;
}

void ShowProfileCheckMessage(IDataMgr* dataMgr, HWND parent, const std::u16string& path, int result) {
    UINT caption = 0, text = 0;
    // The four header failures share one message. Zero and the accepting results take the default
    // branch and show nothing.
    switch (result) {
    case kIccBadPath: caption = 4091; text = 4092; break;
    case kIccCannotOpen: caption = 4087; text = 4088; break;
    case kIccTooShort:
    case kIccBadSignature:
    case kIccBadClassOrSpace:
    case kIccBadConnection: caption = 4093; text = 4094; break;
    default: return;
    }
    // An empty path does get through and is reported with an empty name.
    if (!path.empty() && path.find(u'\\') == std::u16string::npos) return;
    const std::u16string name = NameAfterLastBackslash(path);
    CCstMessage_10 message(dataMgr, StringSectionOf(dataMgr), parent, name);
    message.ShowFor(caption, text);
}

int CheckSelectedProfile(IDataMgr* dataMgr, const char* selection, const char* fileSetting) {
    // Reads the selection as stored now, so this suits only callers whose change doesn't alter the
    // selection itself.
    if (ReadSetting(dataMgr, selection) != "FileName") return 0;
    return CheckProfileFile(dataMgr, fileSetting);
}

// ---------------------------------------------------------------------------------------------
// Handlers

// Switching to profile files brings in the files whose selection is "FileName" already.
int CCstHandler_ProFile_RadioButtons::CheckMonitorProfile(const std::string& feature, const std::string& value) {
    // Any other feature or value gives 0, which leaves the change to the ordinary rules.
    if (feature != "ProFileSettings" || value != "ICCFile") return 0;
    return CheckSelectedProfile(m_dataMgr, kMonitor.selection, kMonitor.fileSetting);
}

int CCstHandler_ProFile_RadioButtons::CheckInputImageProfile(const std::string& feature, const std::string& value) {
    if (feature != "ProFileSettings" || value != "ICCFile") return 0;
    return CheckSelectedProfile(m_dataMgr, kInputImage.selection, kInputImage.fileSetting);
}

// Choosing "FileName" brings in the file whatever was selected before: while the change is
// resolved the setting still holds the old selection.
int CCstHandler_ProFile_ComboBox::CheckMonitorProfile(const std::string& feature, const std::string& value) {
    // Going from "None" to "FileName" with a refused file stored, CheckSelectedProfile would still
    // read "None" and return 0; hence the direct check of the file.
    if (feature != kMonitor.selection || value != "FileName") return 0;
    return CheckProfileFile(m_dataMgr, kMonitor.fileSetting);
}

int CCstHandler_ProFile_ComboBox::CheckInputImageProfile(const std::string& feature, const std::string& value) {
    if (feature != kInputImage.selection || value != "FileName") return 0;
    return CheckProfileFile(m_dataMgr, kInputImage.fileSetting);
}

// The combo box handler inherits this method and Resolve, and changes their behaviour only through
// the two virtual checks.
bool CCstHandler_ProFile_RadioButtons::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2,
                                                           const std::string& feature, const std::string& value,
                                                           CWhyCstInfo& why, bool clearPending) {
    const bool result = CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending);
    // The file is opened and read again on each query. A refused monitor file is enough, so the
    // second check is then skipped. The base's return value stays as it was; only the action kind
    // changes.
    if (CheckMonitorProfile(feature, value) < 0 || CheckInputImageProfile(feature, value) < 0) {
        why.SetActionKind(CAK_SILENTCHANGE);
    }
    return result;
}

bool CCstHandler_ProFile_RadioButtons::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                               const std::string& value, CFinalSolutionsInfo& solutions) {
    // The layout rules go first; if they fail, no file is emptied and no message appears.
    if (!m_dataMgr || !m_dataMgr->ResolveWithLayoutRules(context, context2, feature, value, solutions)) return false;
    // Both checks run before the loop changes any setting. The order of the results must match
    // that of the pairs.
    const int results[] = {CheckMonitorProfile(feature, value), CheckInputImageProfile(feature, value)};
    const ProfilePair* pairs[] = {&kMonitor, &kInputImage};
    for (size_t i = 0; i < 2; ++i) {
        if (results[i] >= 0) continue;
        // Read before the setting is emptied, because the message needs the old name.
        const std::u16string old = ReadText(m_dataMgr, pairs[i]->fileSetting);
        m_dataMgr->SetOptionW(pairs[i]->fileSetting, u"");
        ShowProfileCheckMessage(m_dataMgr, m_dialog, old, results[i]);
        std::vector<std::string> defaults;
        // The file setting has been written directly, but the selection goes into the solutions as
        // one more change. Without a default option no selection is added, and the method still
        // succeeds.
        if (m_dataMgr->GetFeatureAttributeList(pairs[i]->selection, "DefaultOption", defaults) == S_OK &&
            !defaults.empty()) {
            solutions.AddSolution(pairs[i]->selection, defaults.front());
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controls

bool CRadioButtons_ProFileSettings::Initialize(CToolTip* toolTip) {
    // A second call must not replace the handler, because the display info made by the first one
    // points to it.
    if (IsBound()) return true;
    const bool result = CRadioButtons::Initialize(toolTip);
    if (m_dataMgr) {
        // The new handler wraps the data manager's own one, so calls it doesn't override go
        // through to that.
        m_handler.reset(new (std::nothrow) CCstHandler_ProFile_RadioButtons(m_dataMgr->GetCstHandler(), m_dataMgr, m_hDlg));
        // The display info receives a plain pointer while the control keeps ownership. If the
        // allocation fails, the binding made by the base class stays in use.
        if (m_handler) SetDspInfo(CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get()));
    }
    return result;
}

bool CComboBox_ProFile::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    const bool result = CComboBox::Initialize(toolTip);
    if (m_dataMgr) {
        // This handler checks on the choice of "FileName" in a selection, where the radio buttons'
        // handler checks on the switch to "ICCFile".
        m_handler.reset(new (std::nothrow) CCstHandler_ProFile_ComboBox(m_dataMgr->GetCstHandler(), m_dataMgr, m_hDlg));
        if (m_handler) SetDspInfo(CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get()));
    }
    return result;
}

// A combo box bound to any other feature gets an empty name, and so no file entry in its list.
std::u16string CComboBox_ProFile::GetProfileFileName() {
    const std::string feature = GetFeatureName();
    if (feature == kMonitor.selection) return NameAfterLastBackslash(ReadText(m_dataMgr, kMonitor.fileSetting));
    if (feature == kInputImage.selection) return NameAfterLastBackslash(ReadText(m_dataMgr, kInputImage.fileSetting));
    return std::u16string();
}

void CComboBox_ProFile::ApplyChanges(int mask, bool valueChanged) {
    if (mask & kChangeRebound) ReloadContent();
    if (!m_dspInfo) {
        CComboBox::ApplyChanges(mask, valueChanged);
        return;
    }
    // The file's entry follows the file setting, whatever is selected (Defaults empties the
    // file and may leave the selection as it was).
    const std::u16string fileName = GetProfileFileName();
    // Passing the option count makes RowOfOption count all listed options, which is also the row
    // of the file's entry. With four options, one of them hidden, this is 3, and the list should
    // hold 4 rows when a file is set.
    const LRESULT options = static_cast<LRESULT>(RowOfOption(m_dspInfo->GetOptionCount()));
    const LRESULT count = SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0);
    // A differing count means the file's entry has appeared or gone, or other options are listed
    // now.
    if (count != options + (fileName.empty() ? 0 : 1)) {
        mask |= kChangeOptionStates;
    } else if (!fileName.empty()) {
        WCHAR text[kFileDialogBuffer] = {};
        const LRESULT length = SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(options), 0);
        // CB_GETLBTEXT copies without a limit, so the length is tested first; CB_ERR is negative
        // and fails too. The text then stays empty, differs from the file name and forces a
        // rebuild.
        if (length >= 0 && length < static_cast<LRESULT>(kFileDialogBuffer)) {
            SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(options), reinterpret_cast<LPARAM>(text));
        }
        if (fileName != text) mask |= kChangeOptionStates;
    }
    // Any change bit rebuilds the whole list, so the entries and their order stay in step with the
    // row functions.
    if (mask != 0 || valueChanged) {
        SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
        for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
            if (!IsListed(i)) continue;
            const std::u16string title = SelectTitleVariant(m_dspInfo->GetOptionTitle(i));
            SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        }
        // The file's entry must come last: OptionOfRow recognises it by its place after the listed
        // options.
        if (!fileName.empty()) {
            SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fileName.c_str()));
            if (IsSettingOn("pfsst_UseComboBoxExtension")) ComputeDroppedWidth(MeasureText(fileName));
        }
        SendMessageW(m_hWnd, CB_SETCURSEL, RowOfOption(m_dspInfo->GetCurrentIndex()), 0);
        UpdateDisplay();
        UpdateToolTip();
    }
}

// The file's own entry, after the options, stands for "FileName": choosing it chooses that
// option (read as a visible position it lies past the options, which the binding takes for the
// first option).
LRESULT CComboBox_ProFile::OnSelEndOk(CMsgInfo& msg) {
    // Without display info there is no option table to map rows with, so the base handles the
    // choice alone.
    if (!m_dspInfo) return CComboBox::OnSelEndOk(msg);
    const LRESULT row = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // With three listed options, the file's entry is row 3 and becomes the index of "FileName".
    const unsigned option = OptionOfRow(row);
    // The base reads the choice as the option's visible position.
    SendMessageW(m_hWnd, CB_SETCURSEL, m_dspInfo->CountVisibleOptions(option), 0);
    const LRESULT result = CComboBox::OnSelEndOk(msg);
    // Returns from visible position to list row, using the option that is current after the base
    // has run. The two numberings differ when an option is visible but has no title.
    SendMessageW(m_hWnd, CB_SETCURSEL, RowOfOption(m_dspInfo->GetCurrentIndex()), 0);
    return result;
}

// Filling the list and both row conversions rely on this one test; a different test in any of them
// would shift the rows.
bool CComboBox_ProFile::IsListed(unsigned option) {
    return m_dspInfo->GetOptionState(option) != kStateHidden &&
           !SelectTitleVariant(m_dspInfo->GetOptionTitle(option)).empty();
}

// Counts the listed options before the given one. An unlisted option therefore gets the row of the
// next listed one, or the file's row if none follows.
WPARAM CComboBox_ProFile::RowOfOption(unsigned option) {
    WPARAM row = 0;
    for (unsigned i = 0; i < option && i < m_dspInfo->GetOptionCount(); ++i) {
        if (IsListed(i)) ++row;
    }
    return row;
}

unsigned CComboBox_ProFile::OptionOfRow(LRESULT row) {
    const unsigned current = m_dspInfo->GetCurrentIndex();
    // CB_GETCURSEL gives a negative value when nothing is selected; the current option is then
    // kept.
    if (row < 0) return current;
    LRESULT listed = 0;
    unsigned fileName = current;
    for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
        if (!IsListed(i)) continue;
        if (listed++ == row) return i;
        // Reached only for listed options, so a hidden or untitled "FileName" isn't remembered and
        // the file's entry then stands for the current option.
        if (m_dspInfo->GetOptionName(i) == "FileName") fileName = i;
    }
    // Past the options: the file's entry, which stands for "FileName" when that is offered.
    return fileName;
}

bool CComboBox_ProFile::GetCurrentOptionTitle(std::u16string& title) {
    if (!m_dspInfo) return false;
    const unsigned current = m_dspInfo->GetCurrentIndex();
    // The bare file name replaces the option's title. It may be empty when no file is set, and
    // that still counts as success.
    if (m_dspInfo->GetOptionName(current) == "FileName") {
        title = GetProfileFileName();
        return true;
    }
    return m_dataMgr && m_dataMgr->GetOptionDisplayNameW(GetFeatureName(), m_dspInfo->GetOptionName(current), title);
}

const std::u16string& CButton_BrowseProFile::GetTitleText() { return GetOpeningButtonTitle(this); }

LRESULT CButton_BrowseProFile::OnCommand(CMsgInfo& msg) {
    // The refresh is posted after the dialog has closed, also when the user cancelled.
    Execute();
    PostRefresh(msg);
    return 1;
}

void CButton_BrowseProFile::Execute() {
    if (!m_dataMgr) return;
    // The control's name decides which pair of settings the button serves; with any other name it
    // does nothing.
    const bool monitor = m_name == "BTN_C002_Pro_BrowseMonitor";
    if (!monitor && m_name != "BTN_C002_InputImage") return;
    const ProfilePair& pair = monitor ? kMonitor : kInputImage;
    CCommOpenFileDlg dialog(m_hWnd, m_dataMgr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, 0);
    // Each pair holds the string for the filter's title first and the one for its pattern second.
    // The pattern also goes into the title through FormatString256.
    for (const auto& ids : {std::pair<UINT, UINT>{20375, 20377}, std::pair<UINT, UINT>{20376, 20378}}) {
        std::u16string format, pattern;
        m_dataMgr->LoadString(ids.first, format);
        m_dataMgr->LoadString(ids.second, pattern);
        dialog.AddFilter(FormatString256(format, pattern), pattern);
    }
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small;
    // both cases leave the initial folder empty.
    dialog.SetInitialFolder(length > 0 && length < MAX_PATH ? std::u16string(system) + u"\\Spool\\Drivers\\Color"
                                                             : std::u16string());
    std::u16string title;
    m_dataMgr->GetFeatureDisplayNameW("ProFileBrowseTitle", title);
    dialog.SetTitle(title);
    std::u16string folder, fileName;
    // A refused file shows its message and opens the dialog again, until a file is accepted or the
    // user cancels. Cancelling leaves both settings as they were.
    while (dialog.Show(folder, fileName)) {
        const std::u16string path = folder + fileName;
        CCommCheckICCProFile check(pair.fileSetting, path, m_dataMgr->GetDeviceModelMgr());
        if (check.Check()) {
            // The file is stored before the selection, so "FileName" doesn't come into force while
            // the old path is still set.
            m_dataMgr->SetOptionW(pair.fileSetting, path);
            m_dataMgr->SetOptionString(pair.selection, "FileName");
            return;
        }
        ShowProfileCheckMessage(m_dataMgr, m_hWnd, path, check.GetResult());
    }
}

LONG_PTR CButton_DefaultProFile::RestoreDefaults() {
    if (m_dataMgr) {
        // Both files are emptied before the base restores the defaults; the selections are not
        // touched here.
        m_dataMgr->SetOptionW(kMonitor.fileSetting, u"");
        m_dataMgr->SetOptionW(kInputImage.fileSetting, u"");
    }
    return CButton::RestoreDefaults();
}

// ---------------------------------------------------------------------------------------------
// The page

// A refused file found on activation falls back without a rule pass: the page shows what can
// be used before the user does anything.
void CheckProfilesOnActivation(IDataMgr* dataMgr, HWND page) {
    if (ReadSetting(dataMgr, "ProFileSettings") != "ICCFile") return;
    // The monitor comes first. If both files are refused, the monitor ends at "None" and the input
    // image at "Monitor".
    for (const ProfilePair* pair : {&kMonitor, &kInputImage}) {
        const int result = CheckSelectedProfile(dataMgr, pair->selection, pair->fileSetting);
        if (result >= 0) continue;
        const std::u16string old = ReadText(dataMgr, pair->fileSetting);
        dataMgr->SetOptionW(pair->fileSetting, u"");
        dataMgr->SetOptionString(pair->selection, pair->fallback);
        // Shown after both settings are written, so the page already has its fallback when the
        // message appears.
        ShowProfileCheckMessage(dataMgr, page, old, result);
    }
}

LRESULT CDlgProFileSettings::OnSetActive(CMsgInfo& msg) {
    // Must run before the base activates the page, so that the controls show the fallbacks and not
    // the refused files.
    CheckProfilesOnActivation(m_dataMgr, m_hWnd);
    return CDspPropPage::OnSetActive(msg);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeProFileRadioButtons(const CtrlTableArgs& a) {
    // Yields null instead of throwing when memory runs out, as the other makers here do.
    return new (std::nothrow) CRadioButtons_ProFileSettings(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeProFileCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_ProFile(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBrowseProFileButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_BrowseProFile(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeDefaultProFileButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_DefaultProFile(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
