// Printing preferences and printer properties: the core's property sheets over the plug-in, a
// script of user actions played by the scripted user, and pictures of what was shown.
#include <kwplat/control.h>
#include <kwplat/cpsui.h>
#include <kwplat/drag.h>
#include <kwplat/gdi.h>
#include <kwplat/layout.h>
#include <kwplat/user.h>
#include <win/printerdefaults.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "faxcalls.h"
#include "host.h"
#include "script.h"
#include "windowlook.h"
#include "settings/userregistry.h"

namespace KwHost {

const char* const kScriptHelp =
    "script (preferences, properties, print): one action a line, words separated by blanks,\n"
    "\"quoted\" words may hold blanks, # starts a comment. CONTROL is #ID, or a text shown on\n"
    "the control, on the label just before it, or on the group box it sits in (the first\n"
    "control inside the box); '&' is ignored.\n"
    "  tab TITLE|#N            show the sheet's page with this title (or the Nth, from 1)\n"
    "  click CONTROL           click a button\n"
    "  check CONTROL on|off    set a check box or radio button\n"
    "  type CONTROL TEXT       type the text over an edit box's text\n"
    "  pick CONTROL ITEM|#N    choose an item of a combo box, list or list view\n"
    "  ctrlpick CONTROL ITEM|#N\n"
    "                          click an item of a list view with Ctrl held: it joins the\n"
    "                          selection (or leaves it when it was selected)\n"
    "  doubleclick CONTROL [ITEM|#N]\n"
    "                          double-click a control (on that item of a list box; on a tree\n"
    "                          page's item, as select names it, which opens or closes it)\n"
    "  select ITEM|#N          select the item of a tree page (its name, before ': ', or the\n"
    "                          Nth item from the top)\n"
    "  set ITEM|#N VALUE|#N    select the tree item and give it the value (an option of its\n"
    "                          list, the Nth option, or a number)\n"
    "  answer ok|cancel|yes|no answer the next message box (answers are queued as the action\n"
    "                          before them starts: a box, menu or file dialog that action or\n"
    "                          the dialog it opens shows takes them)\n"
    "  menu TEXT [NAME]        answer the next pop-up menu with this item; with --png and\n"
    "                          NAME, write NAME.png of the open menu first\n"
    "  file PATH|cancel        answer the next file dialog with this path, or cancel it\n"
    "An answer that nothing takes, and a menu answer naming no item of its menu, fail the\n"
    "script at its line.\n"
    "  prompt cancel|FIELD=VALUE...\n"
    "                          answer the next authentication prompt of the accounting tool\n"
    "                          (print, see --prompt-classes): cancel it, or type these fields\n"
    "                          (UserID, Password, AccountID, Domain)\n"
    "  press CONTROL X Y       press the left mouse button at this point of the control\n"
    "  move CONTROL X Y        move the mouse with the button held (point relative to the\n"
    "                          control, which may lie outside it)\n"
    "  release CONTROL X Y     release the button there\n"
    "  wait MS                 let that many milliseconds pass\n"
    "  picture NAME            with --png: write NAME.png of the window on top now\n"
    "  controls                list the controls of the window on top (of a sheet, its shown\n"
    "                          page) in the report: id, class, text, the group box around it,\n"
    "                          hidden or disabled, and the entries of lists and combo boxes\n"
    "  checklayout             walk every page, tab, tree item and dialog the window on top\n"
    "                          can open (dialogs are cancelled; settings may change) and list\n"
    "                          what the layout check finds in the report (layout: lines) and\n"
    "                          what it looked at (layout visited: lines)\n"
    "  droplist CONTROL NAME   drop the combo box's list and close it again; with --png,\n"
    "                          write NAME.png of the list as it was shown\n"
    "  apply                   press the sheet's Apply\n"
    "  ok, cancel              press OK or Cancel of the window on top (sheet or dialog)\n"
    "  bidilink N              write N as the status program does for its link (\"BidiLink\"\n"
    "                          under the printer's per-user \"Printer Bidi\"; 1 shows the link)\n"
    "Without a script every page is shown once and the sheet is cancelled; a page that\n"
    "refuses to be left ends the walk there.\n";

namespace {

std::u16string CurrentTabTitle(HWND tabs) {
    const LRESULT index = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
    WCHAR text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string FileSafe(const std::u16string& text) {
    std::string out;
    for (char16_t c : WithoutAmpersands(text)) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-') {
            out += static_cast<char>(c);
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "window" : out;
}

std::vector<Step> ReadScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError{"cannot read the script " + path};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Step> steps;
    std::string error;
    if (!ParseScript(text, path, steps, error)) throw HostError{error};
    return steps;
}

// Plays the steps in the sheet's modal loops, taking pictures as the windows change.
class ScriptPlayer {
public:
    ScriptPlayer(const std::string& pngFolder, std::vector<Step> steps)
        : pngFolder_(pngFolder), steps_(std::move(steps)) {
        if (!pngFolder_.empty()) KwPlat::SetMenuShownHook([this](HMENU menu) { PictureMenu(menu); });
    }
    ~ScriptPlayer() { KwPlat::SetMenuShownHook(nullptr); }
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Queues the actions for the modal loops. The answers written after an action are queued
    // as it starts (the script's first ones at once): the message box, menu or file dialog it
    // opens, or the dialog it opens shows, takes them; a box may come without any modal loop
    // waiting first, as at the start of a print job.
    void Start(bool walkSheetWhenEmpty) {
        KwPlat::ClearActions();
        boxesBefore_ = KwPlat::GetMessageBoxes().size();
        menusBefore_ = KwPlat::GetMenus().size();
        filesBefore_ = KwPlat::GetFileDialogs().size();
        size_t i = 0;
        i = RunAnswers(i);
        for (; i < steps_.size(); ++i) {
            KwPlat::QueueAction([this, i] {
                RunAnswers(i + 1);
                Run(steps_[i]);
            });
            while (i + 1 < steps_.size() && IsAnswer(steps_[i + 1])) ++i;
        }
        if (steps_.empty() && walkSheetWhenEmpty) KwPlat::QueueAction([this] { WalkAndCancel(); });
    }

    // Once the script has run: an answer nothing asked for, and a menu answer naming no item of
    // the menu it met, mean the script did not do what it says.
    void CheckAnswers() {
        if (!failure_.empty()) return;
        const std::vector<KwPlat::MenuRecord> menus = KwPlat::GetMenus();
        const size_t menusShown = menus.size() > menusBefore_ ? menus.size() - menusBefore_ : 0;
        for (size_t k = 0; k < menuAnswers_.size() && k < menusShown; ++k) {
            const KwPlat::MenuRecord& menu = menus[menusBefore_ + k];
            if (menu.chosen == 0) {
                return Fail(menuAnswers_[k].first, "the menu shown has no item '" + menuAnswers_[k].second + "'");
            }
        }
        if (menuAnswers_.size() > menusShown) {
            return Fail(menuAnswers_[menusShown].first, "no menu came for the answer '" + menuAnswers_[menusShown].second + "'");
        }
        const size_t filesShown = KwPlat::GetFileDialogs().size() - filesBefore_;
        if (fileAnswers_.size() > filesShown) return Fail(fileAnswers_[filesShown], "no file dialog came for this answer");
        const unsigned unusedBoxes = KwPlat::PendingMessageBoxAnswers();
        if (unusedBoxes && unusedBoxes <= boxAnswers_.size()) {
            return Fail(boxAnswers_[boxAnswers_.size() - unusedBoxes], "no message box came for this answer");
        }
    }

    // The printer whose per-user values the script's status-program lines write.
    void SetPrinter(HANDLE printer) { printer_ = printer; }

    const std::string& Failure() const { return failure_; }
    const std::vector<std::string>& Pictures() const { return written_; }
    // The lines of the script's control listings, in the order they were made.
    const std::vector<std::string>& Listing() const { return listing_; }

private:
    static bool IsAnswer(const Step& step) {
        return step.words[0] == "answer" || step.words[0] == "menu" || step.words[0] == "file" ||
               step.words[0] == "prompt";
    }

    // Runs the answers from step `first` on; returns the index of the first step that is none.
    size_t RunAnswers(size_t first) {
        while (first < steps_.size() && IsAnswer(steps_[first])) Answer(steps_[first++]);
        return first;
    }

    void Answer(const Step& step) {
        if (!failure_.empty()) return;
        if (step.words[0] == "menu") {
            menuAnswers_.emplace_back(step.line, step.words[1]);
            KwPlat::AnswerMenuText(Widen(step.words[1]));
            menuPictures_.push_back(step.words.size() > 2 ? FileSafe(Widen(step.words[2])) : std::string());
            return;
        }
        if (step.words[0] == "prompt") {
            PromptAnswer answer;
            answer.cancel = step.words.size() == 2 && step.words[1] == "cancel";
            for (size_t i = 1; i < step.words.size() && !answer.cancel; ++i) {
                const size_t equals = step.words[i].find('=');
                if (equals == 0 || equals == std::string::npos) {
                    return Fail(step.line, "a prompt answer is cancel or FIELD=VALUE, not '" + step.words[i] + "'");
                }
                answer.fields.emplace_back(step.words[i].substr(0, equals), step.words[i].substr(equals + 1));
            }
            QueuePromptAnswer(std::move(answer));
            return;
        }
        if (step.words[0] == "file") {
            fileAnswers_.push_back(step.line);
            if (step.words[1] == "cancel") {
                KwPlat::CancelFileDialog();
            } else {
                KwPlat::AnswerFileDialog(Widen(step.words[1]));
            }
            return;
        }
        static const std::map<std::string, int> answers = {
            {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
        auto it = answers.find(step.words[1]);
        if (it == answers.end()) return Fail(step.line, "unknown answer '" + step.words[1] + "'");
        boxAnswers_.push_back(step.line);
        KwPlat::QueueMessageBoxAnswer(it->second);
    }

    void Picture(HWND window, const std::string& wanted = std::string()) {
        if (pngFolder_.empty() || !window) return;
        std::string name = wanted;
        if (name.empty()) {
            if (HWND tabs = SheetTabs(window)) {
                name = "page-" + FileSafe(CurrentTabTitle(tabs));
            } else {
                name = "dialog-" + FileSafe(WindowText(window));
            }
        }
        const std::string path = pngFolder_ + "/" + name + ".png";
        if (!KwPlat::SaveWindowPng(window, path)) {
            Fail(0, "cannot write the picture " + path);
            return;
        }
        if (std::find(written_.begin(), written_.end(), name) == written_.end()) written_.push_back(name);
    }

    // A person opens a combo box's list and closes it again with Escape: the list is drawn as
    // it was shown (its dropped width, the entries drawn by the driver).
    bool DropList(HWND combo, const std::string& name) {
        if (ClassName(combo) != u"ComboBox" || !IsWindowEnabled(combo) || !KwPlat::CancelPick(combo)) return false;
        if (pngFolder_.empty()) return true;
        KwPlat::WindowPicture list;
        const std::string path = pngFolder_ + "/" + FileSafe(Widen(name)) + ".png";
        if (!KwPlat::RenderDroppedList(combo, list) || !KwPlat::SavePicturePng(list, path)) {
            Fail(0, "cannot write the picture " + path);
            return true;
        }
        const std::string written = FileSafe(Widen(name));
        if (std::find(written_.begin(), written_.end(), written) == written_.end()) written_.push_back(written);
        return true;
    }

    // An open popup menu, when the script's answer to it names a picture.
    void PictureMenu(HMENU menu) {
        if (menuPictures_.empty()) return;
        const std::string name = menuPictures_.front();
        menuPictures_.pop_front();
        if (name.empty()) return;
        const std::string path = pngFolder_ + "/" + name + ".png";
        if (!KwPlat::SaveMenuPng(menu, path)) return Fail(0, "cannot write the picture " + path);
        if (std::find(written_.begin(), written_.end(), name) == written_.end()) written_.push_back(name);
    }

    void Fail(int line, const std::string& message) {
        if (!failure_.empty()) return;
        failure_ = line ? "script line " + std::to_string(line) + ": " + message : message;
    }

    // A control of the window on top by "#ID", by its own text, or by the label before it.
    HWND FindControl(HWND top, const std::string& name) {
        if (name.size() > 1 && name[0] == '#') {
            const int id = std::atoi(name.c_str() + 1);
            // The shown page's controls first: every page of a sheet may use the same ids.
            if (HWND page = SheetTabs(top) ? CurrentPage(top) : nullptr) {
                if (HWND found = KwPlat::FindControl(page, id)) return found;
            }
            return KwPlat::FindControl(top, id);
        }
        const std::u16string text = Widen(name);
        HWND root = top;
        if (SheetTabs(top)) {
            if (HWND page = CurrentPage(top)) {
                if (KwPlat::FindControlByText(page, text)) root = page;
            }
        }
        HWND found = KwPlat::FindControlByText(root, text);
        if (!found) return nullptr;
        const std::u16string cls = ClassName(found);
        if (IsGroupBox(found)) return FirstInGroup(found);
        if (cls == u"Static") {
            // A label names the control that follows it.
            for (HWND next = GetWindow(found, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
                if (ClassName(next) != u"Static") return next;
            }
        }
        return found;
    }

    static bool IsGroupBox(HWND window) {
        return ClassName(window) == u"Button" && (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    }

    static bool Inside(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    // The first control after the group box (in the dialog's order) that lies within its frame:
    // a group box only frames other controls, so naming it names what it holds.
    static HWND FirstInGroup(HWND group) {
        RECT frame{};
        GetWindowRect(group, &frame);
        for (HWND next = GetWindow(group, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(next, &r);
            if (Inside(r, frame) && ClassName(next) != u"Static" && !IsGroupBox(next)) return next;
        }
        return nullptr;
    }

    // The caption of the innermost group box whose frame holds the control, or "".
    static std::u16string GroupOf(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        std::u16string caption;
        LONG area = -1;
        for (HWND sibling = GetWindow(control, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
            if (sibling == control || !IsGroupBox(sibling)) continue;
            RECT frame{};
            GetWindowRect(sibling, &frame);
            const LONG size = (frame.right - frame.left) * (frame.bottom - frame.top);
            if (Inside(r, frame) && (area < 0 || size < area)) {
                area = size;
                caption = WindowText(sibling);
            }
        }
        return caption;
    }

    static std::string ControlKind(HWND control) {
        const std::u16string cls = ClassName(control);
        if (cls != u"Button") return Narrow(cls);
        switch (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return "Button(check box)";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return "Button(radio button)";
        case BS_GROUPBOX:
            return "Button(group box)";
        default:
            return "Button";
        }
    }

    // The entries of a list or combo box, which `pick` names: " items: "A", "B"".
    static std::string ItemsOf(HWND control) {
        const std::u16string cls = ClassName(control);
        const bool list = cls == u"ListBox";
        if (!list && cls != u"ComboBox") return "";
        const LRESULT count = SendMessageW(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        std::string items;
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length < 0) continue;
            std::u16string text(static_cast<size_t>(length) + 1, u'\0');
            SendMessageW(control, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
            items += std::string(items.empty() ? " items: " : ", ") + "\"" + Narrow(text) + "\"";
        }
        return items;
    }

    // Every control below the window, in the dialog's order, one line each.
    void ListControls(HWND window, int depth) {
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // Appended a piece at a time: GCC's optimiser reports a false overlap for a literal
            // added to a string.
            std::string line(static_cast<size_t>(depth) * 2, ' ');
            line += '#';
            line += std::to_string(GetDlgCtrlID(child));
            line += ' ';
            line += ControlKind(child);
            line += " \"";
            line += Narrow(WindowText(child));
            line += '"';
            const std::u16string group = IsGroupBox(child) ? std::u16string() : GroupOf(child);
            if (!group.empty()) {
                line += " in \"";
                line += Narrow(group);
                line += '"';
            }
            if (!IsWindowVisible(child)) line += " hidden";
            if (!IsWindowEnabled(child)) line += " disabled";
            line += ItemsOf(child);
            listing_.push_back(line);
            ListControls(child, depth + 1);
        }
    }

    HWND TreeOf(HWND top) {
        HWND page = SheetTabs(top) ? CurrentPage(top) : top;
        return page ? KwPlat::FindControl(page, KwPlat::kTreePageTree) : nullptr;
    }

    // The shown tree item whose name (the label before ": ") or whole label is the text, or the
    // Nth row from the top for "#N".
    bool SelectTreeItem(HWND tree, const std::u16string& name) {
        if (name.size() > 1 && name[0] == u'#') return KwPlat::Pick(tree, std::atoi(Narrow(name.substr(1)).c_str()) - 1);
        std::vector<HTREEITEM> stack;
        if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))) stack.push_back(root);
        while (!stack.empty()) {
            HTREEITEM item = stack.back();
            stack.pop_back();
            const std::u16string label = TreeLabel(tree, item);
            const size_t colon = label.find(u": ");
            const std::u16string itemName = colon == std::u16string::npos ? label : label.substr(0, colon);
            if (WithoutAmpersands(itemName) == name || WithoutAmpersands(label) == name) {
                return KwPlat::PickText(tree, label);
            }
            if (auto next = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
                stack.push_back(next);
            }
            if (auto child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)))) {
                stack.push_back(child);
            }
        }
        return false;
    }

    bool PickItem(HWND control, const std::string& item) {
        if (item.size() > 1 && item[0] == '#') return KwPlat::Pick(control, std::atoi(item.c_str() + 1) - 1);
        return KwPlat::PickText(control, Widen(item));
    }

    // A double click on the control, or on an item of a list box: the item is chosen first and
    // the click lands on its row, as a person's would.
    bool DoubleClickItem(HWND control, const std::string& item) {
        if (item.empty()) return KwPlat::DoubleClick(control);
        if (ClassName(control) == u"SysTreeView32") {
            // The item chosen and scrolled to the top of the tree, where the click lands: it
            // opens or closes.
            if (!SelectTreeItem(control, Widen(item))) return false;
            const LRESULT chosen = SendMessageW(control, TVM_GETNEXTITEM, TVGN_CARET, 0);
            return chosen && SendMessageW(control, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, chosen) &&
                   KwPlat::DoubleClick(control);
        }
        if (ClassName(control) != u"ListBox" || !PickItem(control, item)) return false;
        const LRESULT index = SendMessageW(control, LB_GETCURSEL, 0, 0);
        const LRESULT top = SendMessageW(control, LB_GETTOPINDEX, 0, 0);
        const LRESULT height = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
        if (index < top || top < 0 || height <= 0) return false;
        const LPARAM at = MAKELPARAM(2, static_cast<int>((index - top) * height + 1));
        SendMessageW(control, WM_LBUTTONDOWN, 0, at);
        SendMessageW(control, WM_LBUTTONUP, 0, at);
        // Posted messages come before the second click's input, as in a real message loop: the
        // refresh the first click's choice posted has run when the double click arrives.
        KwPlat::DrainMessages();
        SendMessageW(control, WM_LBUTTONDBLCLK, 0, at);
        SendMessageW(control, WM_LBUTTONUP, 0, at);
        return true;
    }

    void Run(const Step& step) {
        if (!failure_.empty()) return;
        HWND top = KwPlat::TopWindow();
        Picture(top);
        const std::string& verb = step.words[0];
        const auto arg = [&](size_t i) { return step.words[i]; };
        bool done = true;
        if (verb == "wait") {
            KwPlat::AdvanceUiClock(static_cast<unsigned>(std::atoi(arg(1).c_str())));
        } else if (verb == "bidilink") {
            const std::string& value = arg(1);
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
                return Fail(step.line, "bidilink wants a number, not '" + value + "'");
            }
            if (!printer_ ||
                !Kwpf::WritePrinterUserDword(printer_, u"Printer Bidi", u"BidiLink", static_cast<DWORD>(std::stoul(value)))) {
                return Fail(step.line, "cannot write the printer's BidiLink");
            }
        } else if (verb == "picture") {
            if (!top) return Fail(step.line, "no window is shown");
            Picture(top, FileSafe(Widen(arg(1))));
        } else if (verb == "controls") {
            if (!top) return Fail(step.line, "no window is shown");
            HWND tabs = SheetTabs(top);
            HWND shown = tabs ? CurrentPage(top) : top;
            if (!shown) return Fail(step.line, "the sheet shows no page");
            listing_.push_back("controls of \"" + Narrow(WithoutAmpersands(tabs ? CurrentTabTitle(tabs) : WindowText(top))) +
                               "\":");
            ListControls(shown, 1);
        } else if (!top) {
            return Fail(step.line, "no window is shown for '" + verb + "'");
        } else if (verb == "checklayout") {
            const KwPlat::LayoutWalk walk = KwPlat::WalkLayout(top, Narrow(WithoutAmpersands(WindowText(top))));
            for (const std::string& where : walk.visited) listing_.push_back("layout visited: " + where);
            for (const KwPlat::LayoutFinding& finding : walk.findings) {
                listing_.push_back("layout: " + KwPlat::DescribeFinding(finding));
            }
        } else if (verb == "tab") {
            HWND tabs = SheetTabs(top);
            if (!tabs) return Fail(step.line, "the window on top is no property sheet");
            done = PickItem(tabs, arg(1));
        } else if (verb == "ok") {
            done = KwPlat::PressOk(top);
        } else if (verb == "cancel") {
            done = KwPlat::PressCancel(top);
        } else if (verb == "apply") {
            HWND apply = GetDlgItem(top, IDC_PSAPPLYNOW);
            if (!apply) return Fail(step.line, "the window on top has no Apply button");
            done = KwPlat::Click(apply);
        } else if (verb == "select" || verb == "set") {
            HWND tree = TreeOf(top);
            if (!tree) return Fail(step.line, "the page shown has no tree");
            if (!SelectTreeItem(tree, Widen(arg(1)))) return Fail(step.line, "no tree item '" + arg(1) + "'");
            if (verb == "set") {
                HWND page = GetParent(tree);
                HWND combo = KwPlat::FindControl(page, KwPlat::kTreePageCombo);
                HWND edit = KwPlat::FindControl(page, KwPlat::kTreePageEdit);
                if (combo && IsWindowVisible(combo)) {
                    done = PickItem(combo, arg(2));
                } else if (edit && IsWindowVisible(edit)) {
                    done = KwPlat::TypeText(edit, Widen(arg(2)));
                    // The number counts once the user leaves the box.
                    if (done) SetFocus(tree);
                } else {
                    return Fail(step.line, "the tree item '" + arg(1) + "' takes no value");
                }
            }
        } else {
            HWND control = FindControl(top, arg(1));
            if (!control) return Fail(step.line, "no control '" + arg(1) + "' in \"" + Narrow(WindowText(top)) + "\"");
            if (verb == "click") {
                done = KwPlat::Click(control);
            } else if (verb == "check") {
                if (arg(2) != "on" && arg(2) != "off") return Fail(step.line, "check takes on or off");
                done = KwPlat::Check(control, arg(2) == "on");
            } else if (verb == "type") {
                // A person types into a drop-down combo box's own edit field.
                HWND field = ClassName(control) == u"ComboBox" ? GetWindow(control, GW_CHILD) : nullptr;
                if (field && ClassName(field) != u"Edit") field = nullptr;
                HWND edit = field ? field : control;
                // A person clicks into the box before typing: what leaving the box before does
                // (a check, a refresh it posts) is over by the first key.
                if (GetFocus() != edit && IsWindowEnabled(edit)) {
                    SetFocus(edit);
                    KwPlat::DrainMessages();
                }
                done = KwPlat::TypeText(edit, Widen(arg(2)));
            } else if (verb == "pick") {
                done = PickItem(control, arg(2));
            } else if (verb == "ctrlpick") {
                done = arg(2).size() > 1 && arg(2)[0] == '#' ? KwPlat::CtrlPick(control, std::atoi(arg(2).c_str() + 1) - 1)
                                                             : KwPlat::CtrlPickText(control, Widen(arg(2)));
            } else if (verb == "droplist") {
                done = DropList(control, arg(2));
            } else if (verb == "doubleclick") {
                done = DoubleClickItem(control, step.words.size() > 2 ? arg(2) : std::string());
            } else if (verb == "press" || verb == "move" || verb == "release") {
                const int x = std::atoi(arg(2).c_str()), y = std::atoi(arg(3).c_str());
                done = verb == "press"  ? KwPlat::BeginDrag(control, x, y)
                       : verb == "move" ? KwPlat::DragTo(control, x, y)
                                        : KwPlat::EndDrag(control, x, y);
            }
        }
        if (!done) return Fail(step.line, "'" + verb + "' could not be done (missing, hidden or disabled)");
        // A dialog opened from a page ends in its own modal loop, which the message that ending
        // posts wakes up: draining that message here would keep the loop waiting and play the
        // next actions inside it, with the dialog gone and its owner still disabled.
        if ((verb == "ok" || verb == "cancel") && !SheetTabs(top) && IsWindow(top) && !IsWindowVisible(top)) return;
        KwPlat::DrainMessages();
        // A dialog that OK or Cancel ended notices it when its loop next looks at a message; the
        // drain has taken the one that wakes it, so another is posted: the next action then runs
        // in the loop of the window below, not in the ended one.
        if ((verb == "ok" || verb == "cancel") && IsWindow(top)) PostMessageW(top, WM_NULL, 0, 0);
        if (HWND after = KwPlat::TopWindow()) Picture(after);
    }

    void WalkAndCancel() {
        HWND top = KwPlat::TopWindow();
        HWND tabs = top ? SheetTabs(top) : nullptr;
        if (!tabs && top && ++dialogsBeforeSheet_ <= 4) {
            // A dialog the sheet opens as it opens (the entries a job type needs): its picture,
            // then Cancel, as a person who only looks; the pages follow.
            Picture(top);
            KwPlat::PressCancel(top);
            if (IsWindow(top) && IsWindowVisible(top)) {
                KwPlat::DrainMessages();
                if (IsWindow(top)) PostMessageW(top, WM_NULL, 0, 0);
            }
            KwPlat::QueueAction([this] { WalkAndCancel(); });
            return;
        }
        if (!tabs) return Fail(0, "no property sheet is shown");
        const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (i > 0) KwPlat::Pick(tabs, static_cast<int>(i));
            KwPlat::DrainMessages();
            if (i > 0 && IsWindow(tabs) && SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != i) {
                // The page refused to be left (an entry it needs is missing, and its message said
                // so): a person who only looks stops here rather than meet that message at
                // every other tab.
                listing_.push_back("pages not shown: the sheet stays on \"" +
                                   Narrow(WithoutAmpersands(CurrentTabTitle(tabs))) + "\"");
                break;
            }
            Picture(KwPlat::TopWindow());
        }
        if (HWND now = KwPlat::TopWindow()) KwPlat::PressCancel(now);
    }

    std::string pngFolder_;
    std::vector<Step> steps_;
    std::string failure_;
    std::vector<std::string> written_;
    std::deque<std::string> menuPictures_;  // per menu answer queued, oldest first: its picture or ""
    std::vector<std::string> listing_;
    HANDLE printer_ = nullptr;
    int dialogsBeforeSheet_ = 0;
    // The script's answers by kind, with their lines, in the order queued.
    std::vector<int> boxAnswers_;
    std::vector<std::pair<int, std::string>> menuAnswers_;
    std::vector<int> fileAnswers_;
    size_t boxesBefore_ = 0, menusBefore_ = 0, filesBefore_ = 0;
};

}  // namespace

// A message's text on one line: each line end, with the blanks that indent the next line, becomes
// one blank; blanks at the end go.
std::u16string OneLine(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && (text[i + 1] == u' ' || text[i + 1] == u'\n' || text[i + 1] == u'\r')) ++i;
        if (!out.empty() && out.back() != u' ') out += u' ';
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

namespace {

void MakePictureFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw HostError{"cannot make the folder " + folder + ": " + ec.message()};
}

}  // namespace

ScriptOutcome PlayScript(const std::string& script, const std::string& pngFolder, const std::function<void()>& body) {
    std::vector<Step> steps;
    if (!script.empty()) steps = ReadScript(script);
    MakePictureFolder(pngFolder);
    ScriptPlayer player(pngFolder, std::move(steps));
    player.Start(false);
    ScriptOutcome outcome;
    try {
        body();
    } catch (const HostError& error) {
        outcome.bodyFailed = true;
        outcome.bodyError = error.message;
    } catch (...) {
        KwPlat::ClearActions();
        throw;
    }
    KwPlat::ClearActions();
    player.CheckAnswers();
    outcome.failure = player.Failure();
    outcome.pictures = player.Pictures();
    outcome.listing = player.Listing();
    return outcome;
}

int RunPropertySheet(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                     const SheetOptions& options, std::string& out) {
    std::vector<Step> steps;
    if (!options.script.empty()) steps = ReadScript(options.script);
    MakePictureFolder(options.pngFolder);
    struct HelperRelease {
        void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
    };
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, devmode.dm()));
    PluginSession session(library, helper.get());

    KwPlat::ClearMessageBoxes();
    for (int answer : options.answers) KwPlat::QueueMessageBoxAnswer(answer);
    FaxLibraryCalls faxCalls;
    ScriptPlayer player(options.pngFolder, std::move(steps));
    player.SetPrinter(handle);
    player.Start(true);

    KwPlat::CoreSheetRequest request = SheetRequest(session, library, printer, handle, devmode, options.document);
    if (options.document) {
        // Printing preferences from the printer folder edit the user's default settings; an
        // application's document properties edit its own DEVMODE.
        request.flags = (options.userDefault ? DM_USER_DEFAULT : 0) | (options.readOnly ? DM_NOPERMISSION : 0);
    } else {
        request.flags = options.readOnly ? DPS_NOPERMISSION : 0;
    }
    KwPlat::CoreSheetResult result;
    const size_t fileDialogsBefore = KwPlat::GetFileDialogs().size();
    const HRESULT hr = KwPlat::RunCorePropertySheets(request, result);
    KwPlat::ClearActions();
    if (FAILED(hr)) throw HostError{"the property sheet could not be run (" + Hex(static_cast<uint32_t>(hr)) + ")"};
    player.CheckAnswers();

    out += "[sheet]\n";
    out += std::string("result=") + (result.sheet == 1 ? "ok" : result.sheet == 0 ? "cancel" : "closed") + "\n";
    for (const std::u16string& page : result.pages) out += "page=" + Narrow(page) + "\n";
    for (const KwPlat::MessageBoxRecord& box : KwPlat::GetMessageBoxes()) {
        out += "message=" + Narrow(box.caption) + ": " + Narrow(OneLine(box.text)) + "\n";
    }
    // A file dialog is a step the user meets like a message: it is named with what it gave back.
    const std::vector<KwPlat::FileDialogRecord> fileDialogs = KwPlat::GetFileDialogs();
    for (size_t i = fileDialogsBefore; i < fileDialogs.size(); ++i) {
        const KwPlat::FileDialogRecord& dialog = fileDialogs[i];
        out += "file dialog=" + Narrow(dialog.title) + ": " +
               (dialog.result.empty() ? std::string("cancelled") : Narrow(dialog.result)) + "\n";
    }
    if (const unsigned unused = KwPlat::PendingMessageBoxAnswers()) {
        out += "unused answers=" + std::to_string(unused) + "\n";
    }
    for (const std::string& picture : player.Pictures()) out += "picture=" + picture + ".png\n";
    for (const std::string& line : player.Listing()) out += line + "\n";
    std::istringstream faxLines(faxCalls.Recorded());
    for (std::string line; std::getline(faxLines, line);) out += "fax: " + line + "\n";
    if (options.coreLog) {
        for (const std::string& line : result.log) out += "core: " + line + "\n";
    }
    if (options.document && options.userDefault && result.sheet == 1) {
        // The core keeps the preferences as the user's default DEVMODE of the printer.
        PRINTER_INFO_9W info{};
        info.pDevMode = devmode.dm();
        if (!SetPrinterW(handle, 9, reinterpret_cast<LPBYTE>(&info), 0)) {
            throw HostError{"the spooler does not keep the user's default DEVMODE"};
        }
    }
    if (!player.Failure().empty()) {
        out += "error=" + player.Failure() + "\n";
        return 3;
    }
    return 0;
}

KwPlat::CoreSheetRequest SheetRequest(PluginSession& session, PluginLibrary& library, const PrinterInfo& printer,
                                      HANDLE handle, DevmodeBuffer& devmode, bool document) {
    KwPlat::CoreSheetRequest request;
    request.plugin = session.Object();
    request.document = document;
    request.printer = handle;
    request.printerName = printer.name;
    request.publicDevmode = devmode.dm();
    request.privatePart = devmode.PluginPart(printer.core);
    request.module = library.module();
    return request;
}

}  // namespace KwHost
