// Edit boxes, the summary boxes and the keyboard shortcuts of edit fields.
#include "controls/ctledit.h"

#include <cwctype>
#include <memory>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "controls/ctrcreator.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/menu.h"
#include "model/charcheck.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Runs edit boxes that copy typed text into the feature's display info on every update and judge
// it when the focus leaves. The plain box takes a refused text back with the control's own undo,
// while the single- and double-byte boxes remember the last accepted text, show a message and
// restore it. Refresh also subclasses the edit window, so that keys pass through the shortcut
// handler before the control sees them. Summary boxes pass the focus on and open a menu instead,
// and a few text helpers close the file. Leaving, cancelling and an open message are tracked in
// shared flags and settings so that they do not set off a check.
constexpr WORD kEnSetFocus = 0x0100;
constexpr WORD kEnKillFocus = 0x0200;
constexpr WORD kEnUpdate = 0x0400;

bool SettingIs(IDataMgr* dataMgr, const char* feature, const char* value) {
    std::string current;
    return dataMgr && dataMgr->GetOptionString(feature, current) == S_OK && current == value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CEditBox

CEditBox::CEditBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}

CEditBox::~CEditBox() {
    // The window may already be gone, so it is tested first. The old procedure goes back before
    // the user data is cleared, because EditSubclassWndProc finds this object through that data.
    if (m_savedProc && m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_savedProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
    m_savedProc = nullptr;
    // The checker holds a pointer to m_checkSource, so it is deleted here, before the members are
    // destroyed.
    delete m_checker;
    m_checker = nullptr;
}

void CEditBox::OnLeave(CMsgInfo&) { m_leaving = true; }

void CEditBox::OnInitDialog(CMsgInfo& msg) {
    m_leaving = false;
    Refresh(msg);
}

bool CEditBox::Refresh(CMsgInfo& msg) {
    const bool result = CCtrlBase::Refresh(msg);
    // Runs after each refresh, but Subclass returns at once when the window is already taken over.
    Subclass();
    return result;
}

LRESULT CEditBox::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND) return 0;
    switch (HIWORD(msg.m_wParam)) {
    case kEnUpdate: return StoreWindowText(msg);
    case kEnKillFocus: return OnKillFocus(msg);
    default: return 0;
    }
}

void CEditBox::ReloadContent() {
    UpdateTitle();
    if (m_dspInfo) SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(m_dspInfo->GetMaxLength()), 0);
    // The old checker has to go before m_checkSource is replaced below, since that frees the
    // source it points to.
    delete m_checker;
    m_checker = nullptr;
    // Without a device model nothing can be checked: the checked boxes then refuse every text.
    if (m_dataMgr && m_dataMgr->GetDeviceModelMgr()) {
        m_checkSource = std::make_unique<CMgrCharCheckSource>(m_dataMgr->GetDeviceModelMgr());
        m_checker = new CCheckStringCode(m_checkSource.get(), GetFeatureName());
    }
}

void CEditBox::ShowValue() {
    if (m_dspInfo) SetWindowTextW(m_hWnd, m_dspInfo->GetText().c_str());
    UpdateDisplay();
}

LRESULT CEditBox::StoreWindowText(CMsgInfo&) {
    const std::u16string text = ReadWindowText();
    // Comparing first keeps a text that the box itself has just written, as ShowValue does, from
    // being stored as a new input.
    if (m_dspInfo && text != m_dspInfo->GetText()) m_dspInfo->SetText(text);
    return 1;
}

LRESULT CEditBox::OnKillFocus(CMsgInfo& msg) {
    if (m_dspInfo) {
        // Here the stored text is judged, not the window's, because StoreWindowText has kept it up
        // to date while typing. A refused text is undone and the caret set to its end; an accepted
        // one causes a refresh only if WriteValue reports success.
        if (!IsTextAcceptable(m_dspInfo->GetText())) {
            SendMessageW(m_hWnd, EM_UNDO, 0, 0);
            const LPARAM end = static_cast<LPARAM>(m_dspInfo->GetText().size());
            SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(end), end);
        } else if (m_dspInfo->WriteValue()) {
            PostRefresh(msg);
        }
    }
    // Emptying the undo buffer makes the present text the new starting point, so a later refusal
    // can't undo past it.
    SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

bool CEditBox::IsTextAcceptable(const std::u16string& text) {
    if (!m_dspInfo) return false;
    const int length = static_cast<int>(text.size());
    // Both limits are inclusive and count UTF-16 units. With limits of 1 and 8, an empty text and
    // one of 9 units are refused and one of 8 passes on to the code check.
    return length >= m_dspInfo->GetMinLength() && length <= m_dspInfo->GetMaxLength() && IsTextCodeValid(text);
}

bool CEditBox::IsTextCodeValid(const std::u16string&) { return true; }

// Gives 1 for inches and 2 for points; any other value, and a failed read, gives 0.
int CEditBox::GetUnits() {
    std::string units;
    if (!m_dataMgr || m_dataMgr->GetOptionString("Units", units) != S_OK) return 0;
    if (units == "Inches") return 1;
    if (units == "Point") return 2;
    return 0;
}

std::u16string CEditBox::ReadWindowText() {
    // Holds 1023 units and the terminating null; a longer window text is read only up to there.
    WCHAR buffer[1024] = {};
    GetDlgItemTextW(m_hDlg, m_id, buffer, 1024);
    return buffer;
}

void CEditBox::WriteWindowText(const std::u16string& text) {
    SetDlgItemTextW(m_hDlg, m_id, text.c_str());
    const LPARAM end = static_cast<LPARAM>(text.size());
    SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(end), end);
}

bool CEditBox::CheckValueText(std::u16string&) { return false; }
void CEditBox::ShowInvalidInputMessage() {}

// Only a loss of focus can be excused from the check; other messages want it. The order of the
// tests matters, because IsCancelPending and IsFocusOnRelatedControl can post messages and so
// should run only when the plain flags have not settled the answer.
bool CEditBox::IsValidationWanted(CMsgInfo* msg) {
    if (!msg) return false;
    if (msg->m_message != WM_COMMAND || HIWORD(msg->m_wParam) != kEnKillFocus) return true;
    return !m_validating && !m_leaving && !IsCancelPending() && !IsFocusOnRelatedControl(*msg);
}

LRESULT CEditBox::WindowProc(CMsgInfo& msg) {
    CHotKeyEvent hotKey(msg, m_dataMgr, this, m_hWnd, m_hDlg);
    // A handled shortcut ends here, so the edit control neither sees the key nor acts on it.
    if (hotKey.Handle()) return 0;
    if (!m_savedProc) return E_FAIL;
    return CallWindowProcW(m_savedProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

void CEditBox::Subclass() {
    // A second pass would save EditSubclassWndProc as the previous procedure, and CallWindowProcW
    // would then call back into this box without end. The object pointer is stored before the
    // procedure is swapped, so it can be found from the first message on.
    if (m_savedProc || !m_hWnd) return;
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_savedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassWndProc)));
}

bool CEditBox::IsCancelPending() {
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == m_hDlg) {
        const int id = GetDlgCtrlID(focus);
        if ((id == IDCANCEL || id == 3110 || id == 3033) && SettingIs(m_dataMgr, "IsDefultCancelBtnDown", "True")) {
            // The button checks the text after all when the press ends outside it.
            PostMessageW(focus, WM_DSP_DEFERREDCOMMAND, 0, static_cast<LPARAM>(m_id));
            return true;
        }
    }
    // The Cancel button of the dialog's parent also counts, whatever the setting says, and no
    // deferred check is posted for it.
    HWND parent = GetParent(m_hDlg);
    return focus && parent && focus == GetDlgItem(parent, IDCANCEL);
}

// The layout can name a control that belongs to this box. When the focus has moved there, the text
// is not checked yet and only a refresh is posted; a missing name or resource means that no such
// control exists.
bool CEditBox::IsFocusOnRelatedControl(CMsgInfo& msg) {
    if (!m_dataMgr) return false;
    std::string related;
    ReadLayout([&] {
        related = m_dataMgr->GetLayoutAttrID("*RelatedCtrlID:", m_name);
        return true;
    });
    if (related.empty()) return false;
    std::u16string library;
    DWORD id = 0;
    if (!ReadLayout([&] { return m_dataMgr->GetResource(related, "Resource", library, id); })) return false;
    HWND focus = GetFocus();
    if (!focus || focus != GetDlgItem(m_hDlg, static_cast<int>(id))) return false;
    PostRefresh(msg);
    return true;
}

std::u16string CEditBox::StringSection() { return StringSectionOf(m_dataMgr); }

LRESULT CALLBACK EditSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<CEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!box) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, box->GetDlgHandle());
    return box->WindowProc(msg);
}

// ---------------------------------------------------------------------------------------------
// Single- and double-byte boxes

// The rules the single- and double-byte boxes share: the last accepted text is shown again
// after a refusal.
LRESULT CEditBox::CheckedKillFocus(CMsgInfo& msg, std::u16string& lastAccepted) {
    if (!IsValidationWanted(&msg)) return 1;
    const std::u16string text = ReadWindowText();
    if (IsTextAcceptable(text)) {
        lastAccepted = text;
        if (m_dspInfo) {
            m_dspInfo->SetText(text);
            m_dspInfo->WriteValue();
        }
        PostRefresh(msg);
    } else {
        // The message comes first, then the last accepted text replaces the refused one, and the
        // focus returns to the box so that the user can type again.
        ShowInvalidInputMessage();
        SetWindowTextW(m_hWnd, lastAccepted.c_str());
        SetFocus(m_hWnd);
    }
    return 1;
}

bool CEditBox::ValidateChecked(const std::u16string& lastAccepted) {
    // A box in any other state than normal passes without its text being read.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) return true;
    if (IsTextAcceptable(ReadWindowText())) return true;
    return RefuseText(lastAccepted);
}

bool CEditBox::RefuseText(const std::u16string& lastAccepted) {
    // The message and SetFocus can take the focus from the box and so raise another loss of focus.
    // While this flag is set, IsValidationWanted answers no, and the same text is not refused a
    // second time.
    m_validating = true;
    ShowInvalidInputMessage();
    SetFocus(m_hWnd);
    WriteWindowText(lastAccepted);
    m_validating = false;
    return false;
}

void CEditBox::InitChecked(CMsgInfo& msg, std::u16string& lastAccepted) {
    m_leaving = false;
    Refresh(msg);
    // If the stored option can't be read, a refusal falls back to an empty text and not to one
    // left from an earlier dialog.
    if (!m_dataMgr || m_dataMgr->GetOptionW(GetFeatureName(), lastAccepted) != S_OK) lastAccepted.clear();
}

bool CEditBoxSBCS::Validate() { return ValidateChecked(m_lastAccepted); }

void CEditBoxSBCS::OnInitDialog(CMsgInfo& msg) { InitChecked(msg, m_lastAccepted); }

LRESULT CEditBoxSBCS::OnKillFocus(CMsgInfo& msg) { return CheckedKillFocus(msg, m_lastAccepted); }

bool CEditBoxSBCS::IsTextCodeValid(const std::u16string& text) { return m_checker && m_checker->Check(text, true); }

void CEditBoxSBCS::ShowInvalidInputMessage() {
    // The message keeps a reference to the feature's name: it must outlive the message.
    const std::string feature = GetFeatureName();
    CCstMessage_54 message(m_dataMgr, StringSection(), m_hDlg, feature);
    message.Show();
}

bool CEditBoxMBCS::Validate() { return ValidateChecked(m_lastAccepted); }

void CEditBoxMBCS::OnInitDialog(CMsgInfo& msg) { InitChecked(msg, m_lastAccepted); }

LRESULT CEditBoxMBCS::OnKillFocus(CMsgInfo& msg) { return CheckedKillFocus(msg, m_lastAccepted); }

bool CEditBoxMBCS::IsTextCodeValid(const std::u16string& text) { return m_checker && m_checker->Check(text, false); }

void CEditBoxMBCS::ShowInvalidInputMessage() {
    const std::string feature = GetFeatureName();
    if (IsPjlUtf8Enabled(m_dataMgr)) {
        CCstMessage_119 message(m_dataMgr, StringSection(), m_hDlg, feature);
        message.Show();
    } else {
        CCstMessage_24 message(m_dataMgr, StringSection(), m_hDlg, feature);
        message.Show();
    }
}

bool CEditBoxMBCS::TruncateToLimit(std::u16string& text) {
    // A missing display info or a negative limit counts as 0. The limit is then applied to UTF-16
    // units in UTF-8 mode, without splitting a surrogate pair, and otherwise to the length in the
    // device's code page.
    const int limit = m_dspInfo ? m_dspInfo->GetMaxLength() : 0;
    const unsigned max = limit > 0 ? static_cast<unsigned>(limit) : 0u;
    if (IsPjlUtf8Enabled(m_dataMgr)) return TruncateSurrogateSafe(text, max, true);
    return TruncateToByteLength(text, GetDeviceCodePage(m_dataMgr), max);
}

// ---------------------------------------------------------------------------------------------
// Summary boxes

LRESULT CSubClass_Summary::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Answering these messages here keeps the edit control's own context menu from opening over
    // the summary.
    if (msg == WM_CONTEXTMENU || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) return 1;
    return CSubClassBase::WindowProc(hwnd, msg, wParam, lParam);
}

void CEditBox_Summary::OnInitDialog(CMsgInfo& msg) {
    m_summarySubclass.Attach(m_hWnd);
    m_leaving = false;
    Refresh(msg);
}

namespace {

// The next child of the dialog after `from` that takes the focus by Tab, wrapping around; null
// when there is none.
HWND NextTabItem(HWND dialog, HWND from) {
    HWND first = GetWindow(dialog, GW_CHILD);
    HWND child = from ? GetWindow(from, GW_HWNDNEXT) : first;
    // The first pass runs from the child after the starting one to the last, the second from the
    // first child on. With A, B and C, where B is the start and C is no tab stop, the result is A.
    // The second pass can also reach the start itself, so the caller has to compare.
    for (int guard = 0; guard < 2; ++guard) {
        for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
            const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
            if ((style & WS_TABSTOP) && IsWindowVisible(child) && IsWindowEnabled(child)) return child;
        }
        child = first;
    }
    return nullptr;
}

}  // namespace

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != kEnSetFocus) return CEditBox::OnCommand(msg);
    HWND next = NextTabItem(m_hDlg, m_hWnd);
    // The focus leaves before the menu opens. If the box kept it, the next click would raise no
    // new focus notification and the menu would not open again.
    SetFocus(next && next != m_hWnd ? next : nullptr);
    if (OpenMenu(GetMenuName())) PostRefresh(msg);
    return 1;
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& msg) {
    HDC dc = reinterpret_cast<HDC>(msg.m_wParam);
    // Windows asks for static colours for read-only and disabled edit boxes; these make them look
    // like an ordinary one. The system brush must not be deleted.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

bool CEditBox_Summary::OpenMenu(const std::string& menuName) {
    if (menuName.empty()) return false;
    CCtrCreator creator(m_uiInfo, m_dataMgr);
    std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(m_hDlg, 26, menuName, 1));
    // The entry lives until the end of this method, so the menu is deleted once TrackUnder
    // returns. The result is true for any menu name, even if no menu was created.
    if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->TrackUnder(m_hWnd);
    return true;
}

std::string CEditBox_Summary::GetMenuName() { return std::string(); }

// ---------------------------------------------------------------------------------------------
// Keyboard shortcuts

LRESULT CHotKeyEvent::Handle() {
    const UINT key = static_cast<UINT>(m_msg.m_wParam);
    // The key codes of digits and letters equal their ASCII characters, with letters in upper
    // case, so they can be compared with characters directly.
    const bool digit = key >= '0' && key <= '9';
    const bool letter = key >= 'A' && key <= 'Z';
    switch (m_msg.m_message) {
    case WM_KEYDOWN:
        if (key != VK_F1) return 0;
        m_dataMgr->SetOptionString("IsHelpHotKeyDown", "True");
        if (m_control->CanHandleShortcut()) m_control->OnHelp(m_msg);
        return 1;
    case WM_SYSKEYDOWN: {
        if (!digit && !letter) return 0;
        if (key == 'D') {
            // Holds from the press of Alt+D to the release of D below; IsCancelPending reads it to
            // tell that the focus moved because of a cancel.
            m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "True");
            return 1;
        }
        if (key == 'H') {
            if (!m_control->CanHandleShortcut()) m_dataMgr->SetOptionString("IsHelpHotKeyDown", "True");
            return 1;
        }
        // SendMessageW returns only after the dialog has dealt with the request, so the table is
        // read afterwards.
        SendMessageW(m_hDlg, WM_DSP_HOTKEYTABLE, 0, 0);
        std::u16string table;
        if (m_dataMgr->GetOptionW("HotKeyTable", table) != S_OK) table.clear();
        for (char16_t c : table) {
            // Letters match in either case: for P, 'P' - 'A' + 'a' gives 'p'. The key counts as
            // handled even when the table holds no match, so the edit control never gets it.
            const bool match = (letter && (c == static_cast<char16_t>(key) || c == static_cast<char16_t>(key - 'A' + 'a'))) ||
                               (digit && c == static_cast<char16_t>(key));
            if (!match) continue;
            if (!m_control->CanHandleShortcut()) SetFocus(m_focusWindow);
            break;
        }
        return 1;
    }
    case WM_SYSKEYUP:
        if (key != 'D') return 0;
        m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "False");
        return 1;
    default: return 0;
    }
}

LRESULT CHotKeyEvent_DeleteAction::Handle() {
    // Only a control that can't handle shortcuts gets the focus by Alt+D; otherwise the base class
    // records the key as a cancel.
    if (m_msg.m_message == WM_SYSKEYDOWN && m_msg.m_wParam == 'D' && !m_control->CanHandleShortcut()) {
        SetFocus(m_focusWindow);
        return 1;
    }
    return CHotKeyEvent::Handle();
}

// ---------------------------------------------------------------------------------------------
// Text helpers

bool IsAllWhiteSpace(const std::u16string& text) {
    // An empty text does not count as white space, so callers must test for it separately.
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (!std::iswspace(static_cast<wint_t>(c))) return false;
    }
    return true;
}

std::u16string ToCrLf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Expects bare line feeds: "a\nb" becomes "a\r\nb", but a carriage return already there is
        // kept and a second one added.
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

std::u16string FormatTextSafe(const std::u16string& format, const std::vector<std::u16string>& args,
                              size_t bufferUnits) {
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const char16_t d = format[i + 1];
            if (d == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Both placeholders insert the next argument as it stands, without converting numbers.
            // Missing arguments leave a gap and don't fail: "%d of %s" with only "3" gives "3 of
            // ". Any other character after a percent sign is copied together with the sign.
            if (d == u's' || d == u'd') {
                if (next < args.size()) out += args[next];
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    // The size includes the terminating null, so 256 leaves room for 255 units. Zero must be
    // caught first, since subtracting 1 from it would wrap around to a huge limit.
    if (bufferUnits == 0) return std::u16string();
    TruncateSurrogateSafe(out, static_cast<unsigned>(bufferUnits - 1), true);
    return out;
}

std::u16string FormatString256(const std::u16string& format, const std::u16string& text) {
    return FormatTextSafe(format, {text}, 256);
}

}  // namespace Kwpf
