// The walk: a person who tries every choice of a property sheet. Each option of every control of
// every page, and of every dialog its buttons and menus open, is picked; the dialogs are closed
// with OK and the sheet applied, and the settings are read back as a new reader of the DEVMODE
// reads them. A choice the sheet showed must be kept, or the sheet must say why not; a button
// must do something. At the end the sheet is kept with OK and opened again: every control must
// show what it showed before.
//
// The sheet runs modally in the scripted user's loops: a click that opens a dialog returns only
// when the dialog ends, so the walk is a list of small steps, each run when the innermost modal
// loop waits, and a step that opens a dialog lets the steps after it run inside that dialog.
#include <kwplat/control.h>
#include <kwplat/cpsui.h>
#include <kwplat/printdc.h>
#include <kwplat/user.h>
#include <win/printerdefaults.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "faxcalls.h"
#include "host.h"
#include "windowlook.h"

namespace KwHost {

namespace {

std::string Plain(const std::u16string& text) {
    std::string out;
    for (char c : Narrow(text)) {
        if (c == '&') continue;
        out += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    return out;
}

LONG_PTR ButtonType(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK; }
bool IsCheckBox(HWND window) {
    const LONG_PTR type = ButtonType(window);
    return ClassName(window) == u"Button" &&
           (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE);
}
bool IsRadio(HWND window) {
    const LONG_PTR type = ButtonType(window);
    return ClassName(window) == u"Button" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}
bool IsGroupBox(HWND window) { return ClassName(window) == u"Button" && ButtonType(window) == BS_GROUPBOX; }
bool IsPushButton(HWND window) {
    const LONG_PTR type = ButtonType(window);
    return ClassName(window) == u"Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// The window whose controls a person acts on: a sheet's shown page, or the dialog itself.
HWND ActingWindow(HWND top) {
    if (!top) return nullptr;
    if (SheetTabs(top)) return CurrentPage(top);
    return top;
}

std::u16string ItemText(HWND control, int index) {
    const std::u16string cls = ClassName(control);
    WCHAR text[1024] = {};
    if (cls == u"ComboBox" || cls == u"ListBox") {
        const bool combo = cls == u"ComboBox";
        const LRESULT length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
        if (length < 0 || length >= 1024) return {};
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    } else if (cls == u"SysListView32") {
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(control, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    }
    return text;
}

int ItemCount(HWND control) {
    const std::u16string cls = ClassName(control);
    if (cls == u"ComboBox") return static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    if (cls == u"ListBox") return static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
    if (cls == u"SysListView32") return static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
    return 0;
}

// What a control shows as its value: the chosen entry, the state of a box, the label of the
// selected tree item.
std::string ShownValue(HWND control) {
    if (!control || !IsWindow(control)) return "(gone)";
    const std::u16string cls = ClassName(control);
    if (cls == u"ComboBox") {
        const LRESULT at = SendMessageW(control, CB_GETCURSEL, 0, 0);
        return at < 0 ? Plain(WindowText(control)) : Plain(ItemText(control, static_cast<int>(at)));
    }
    if (cls == u"ListBox") {
        const LRESULT at = SendMessageW(control, LB_GETCURSEL, 0, 0);
        return at < 0 ? std::string("(none)") : Plain(ItemText(control, static_cast<int>(at)));
    }
    if (cls == u"SysListView32") {
        const LRESULT at = SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        return at < 0 ? std::string("(none)") : Plain(ItemText(control, static_cast<int>(at)));
    }
    if (IsCheckBox(control) || IsRadio(control)) {
        const LRESULT state = SendMessageW(control, BM_GETCHECK, 0, 0);
        return state == BST_CHECKED ? "on" : state == BST_UNCHECKED ? "off" : "mixed";
    }
    return Plain(WindowText(control));
}

std::u16string TreeName(const std::u16string& label) {
    const size_t colon = label.find(u": ");
    return colon == std::u16string::npos ? label : label.substr(0, colon);
}

HTREEITEM NextTreeItem(HWND tree, HTREEITEM item) {
    if (auto child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)))) {
        return child;
    }
    while (item) {
        if (auto next = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            return next;
        }
        item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    }
    return nullptr;
}

// The tree items in order, every branch opened; `nth` counts the items of the same name before.
struct TreeItemName {
    std::u16string name;
    int nth = 0;
};
std::vector<TreeItemName> TreeItems(HWND tree) {
    std::vector<TreeItemName> items;
    std::map<std::u16string, int> seen;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = NextTreeItem(tree, item)) {
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        const std::u16string name = TreeName(TreeLabel(tree, item));
        items.push_back({name, seen[name]++});
    }
    return items;
}

HTREEITEM FindTreeItem(HWND tree, const TreeItemName& wanted) {
    int nth = 0;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = NextTreeItem(tree, item)) {
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        if (TreeName(TreeLabel(tree, item)) == wanted.name && nth++ == wanted.nth) return item;
    }
    return nullptr;
}

// One thing a person does on the way from the sheet to a window: click a button (which opens a
// dialog or a menu), choose an item of the next menu, select a tree item.
struct Act {
    enum Kind { Click, MenuThenClick, SelectTree } kind = Click;
    int id = 0;                // the control clicked
    unsigned command = 0;      // MenuThenClick: the menu item chosen
    TreeItemName treeItem;     // SelectTree
};

// Where a control is: the sheet's page (its tab) and the acts that lead from it to the window.
struct Path {
    int tab = 0;
    std::vector<Act> acts;
    // The dialogs the acts leave open (the acts that open one).
    int Depth() const {
        int depth = 0;
        for (const Act& act : acts) depth += act.kind != Act::SelectTree ? 1 : 0;
        return depth;
    }
};

struct Choice {
    enum Kind { Pick, CheckOn, CheckOff, Radio, MenuItem, Press } kind = Pick;
    int index = 0;           // Pick: the entry; MenuItem: the command
    std::string text;        // what the person chooses, as shown
};

// A control to try: where it is, its id in its window, how a person names it, and the tree item
// to select first on a tree page.
struct Target {
    Path path;
    int id = 0;
    std::string name;
    bool onTree = false;
    TreeItemName treeItem;
};

// What the sheet and the machine recorded before an action, to see what it did afterwards.
struct Marks {
    size_t boxes = 0, menus = 0, files = 0, help = 0, colours = 0, fonts = 0, windows = 0, shell = 0;
};

Marks TakeMarks() {
    Marks m;
    m.boxes = KwPlat::GetMessageBoxes().size();
    m.menus = KwPlat::GetMenus().size();
    m.files = KwPlat::GetFileDialogs().size();
    m.help = KwPlat::GetHelpCalls().size();
    m.colours = KwPlat::GetColorDialogs().size();
    m.fonts = KwPlat::GetFontDialogs().size();
    m.windows = KwPlat::CountWindows();
    m.shell = KwPlat::GetShellExecuted().size();
    return m;
}

class Walker {
public:
    using Reader = std::function<std::map<std::string, std::string>()>;

    using Trace = std::function<std::string()>;
    // The job printed with the settings kept now (read as the reader reads them), with what
    // differs from one print of the same settings to the next taken out.
    using JobMaker = std::function<std::string(const std::map<std::string, std::string>&)>;
    Walker(Reader reader, bool verifyPass, std::map<std::string, std::string>* shown,
           const std::map<int, std::vector<std::string>>* bound, Trace outside, JobMaker job = nullptr)
        : reader_(std::move(reader)), verifyPass_(verifyPass), shown_(shown), bound_(bound),
          outside_(std::move(outside)), job_(std::move(job)) {}

    void Start() {
        agenda_.push_back([this] { BeginSheet(); });
        Pump();
    }

    const std::vector<std::string>& Lines() const { return lines_; }
    size_t Findings() const { return findings_; }
    size_t Choices() const { return choices_; }
    const std::string& Failure() const { return failure_; }

    // What the jobs showed of the kept choices: a finding for each option of a feature the job
    // carries that left the job as the option before it left it; the features whose options
    // never changed the job, and those that changed it only together with other settings.
    using Alike = std::function<bool(const std::string& feature, const std::string& a, const std::string& b)>;
    void JudgeJobs(std::vector<std::string>& notShown, std::vector<std::string>& onlyWithOthers, const Alike& alike) {
        for (const auto& [feature, kept] : jobLog_) {
            if (!carried_.count(feature)) {
                // A job that changed when the feature changed with other settings may owe the
                // change to those: such a feature is listed apart.
                const bool withOthers = std::any_of(kept.begin(), kept.end(),
                                                    [](const KeptInJob& k) { return k.jobChanged; });
                (withOthers ? onlyWithOthers : notShown).push_back(feature);
                continue;
            }
            std::set<std::string> reported;
            for (const KeptInJob& option : kept) {
                if (!option.alone || option.jobChanged || alike(feature, option.option, option.before) ||
                    !reported.insert(option.option).second) {
                    continue;
                }
                Finding(feature + "=" + option.option + " is kept but the job does not show it (after " +
                        option.before + ")");
            }
        }
    }
    size_t Jobs() const { return jobs_; }

private:
    using StepFn = std::function<void()>;

    // ---- The agenda -----------------------------------------------------------------------------

    void Pump() {
        if (pending_ || agenda_.empty() || !failure_.empty()) return;
        pending_ = true;
        KwPlat::QueueAction([this] {
            pending_ = false;
            RunOne();
        });
    }
    void RunOne() {
        if (agenda_.empty() || !failure_.empty()) return;
        StepFn step = std::move(agenda_.front());
        agenda_.pop_front();
        // Queued before the step runs: a step that opens a dialog returns only when it ends, and
        // the steps after it run inside the dialog.
        Pump();
        step();
        Pump();
    }
    // Puts steps at the front, in their order.
    void Next(std::vector<StepFn> steps) {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) agenda_.push_front(std::move(*it));
        Pump();
    }
    void Fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
        agenda_.clear();
        KwPlat::ClearActions();
    }
    void Finding(const std::string& line) {
        ++findings_;
        lines_.push_back("FINDING " + line);
    }

    // ---- The jobs -------------------------------------------------------------------------------

    // Once the sheet kept a choice: the job of the settings now, against the job before. Every
    // feature that changed since is noted with whether the job changed; one that changed alone
    // and changed the job is one the job carries.
    void Observe() {
        if (!job_ || KwPlat::TopWindow() != sheet_) return;
        const std::map<std::string, std::string> settings = reader_();
        std::vector<std::pair<std::string, std::string>> changed;
        for (const auto& [feature, value] : settings) {
            const auto was = printed_.find(feature);
            if (was == printed_.end() || was->second != value) changed.emplace_back(feature, value);
        }
        if (printedOnce_ && changed.empty()) return;
        std::string job = job_(settings);
        ++jobs_;
        if (printedOnce_) {
            const bool differs = job != lastJob_;
            for (const auto& [feature, value] : changed) {
                const auto was = printed_.find(feature);
                jobLog_[feature].push_back(
                    {value, was == printed_.end() ? std::string("none") : was->second, differs, changed.size() == 1});
                if (differs && changed.size() == 1) carried_.insert(feature);
            }
        }
        printedOnce_ = true;
        printed_ = settings;
        lastJob_ = std::move(job);
    }
    std::vector<StepFn> ApplyAndObserve() {
        std::vector<StepFn> steps = Apply();
        // What Apply brings up (the entries a job type needs) is answered first.
        steps.push_back([this] { EnsureSheet(); });
        steps.push_back([this] { Observe(); });
        return steps;
    }

    // ---- Getting about --------------------------------------------------------------------------

    HWND Sheet() const { return sheet_; }

    // Ends the dialog on top with OK or Cancel. A dialog ends in its own modal loop, which the
    // message that ending posts wakes: that message is left for it, and when the dialog is still
    // there another is posted, so that the next step runs in the loop of the window below.
    static bool EndTop(bool ok) {
        HWND top = KwPlat::TopWindow();
        if (!top) return false;
        const bool done = ok ? KwPlat::PressOk(top) : KwPlat::PressCancel(top);
        if (!IsWindow(top) || !IsWindowVisible(top)) return done;
        KwPlat::DrainMessages();
        if (IsWindow(top)) PostMessageW(top, WM_NULL, 0, 0);
        return done;
    }

    // A dialog that came up by itself (a check after Apply) is cancelled before the way is taken.
    void EnsureSheet() {
        HWND top = KwPlat::TopWindow();
        if (top == sheet_) {
            strayTries_ = 0;
            return;
        }
        if (!top || ++strayTries_ > 4) return Fail("the sheet does not come back on top");
        // The entries a job type needs, asked for when the page is left: a person fills them in
        // and says OK; a dialog that does not take them is cancelled.
        if (strayTries_ == 1 && FillEmptyEntries(top)) {
            lines_.push_back("\"" + Plain(WindowText(top)) + "\" came up by itself; its entries filled in");
            EndTop(true);
        } else {
            lines_.push_back("\"" + Plain(WindowText(top)) + "\" came up by itself; cancelled");
            EndTop(false);
        }
        Next({[this] { EnsureSheet(); }});
    }

    // Types a plain number into every empty edit box a person can reach; false when there is none.
    static bool FillEmptyEntries(HWND window) {
        bool filled = false;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassName(child) == u"#32770") {
                filled = FillEmptyEntries(child) || filled;
                continue;
            }
            if (ClassName(child) != u"Edit" || !IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
            if (!WindowText(child).empty() || (GetWindowLongPtrW(child, GWL_STYLE) & ES_READONLY)) continue;
            // As a person clicks into a box before typing: what leaving the box before posts is
            // over by the first key.
            SetFocus(child);
            KwPlat::DrainMessages();
            filled = KwPlat::TypeText(child, u"1234") || filled;
        }
        return filled;
    }

    // Shows the page. Leaving the shown page may bring up what it still needs (a dialog of
    // entries): that is answered, and the page asked for again.
    void ShowTab(int tab, int tries) {
        HWND tabs = SheetTabs(sheet_);
        if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == tab) return;
        if (tries > 2) {
            reachFailed_ = true;
            return;
        }
        Next({[this] { EnsureSheet(); }, [this, tab, tries] { ShowTab(tab, tries + 1); }});
        KwPlat::Pick(tabs, tab);
        KwPlat::DrainMessages();
    }

    // Steps that lead from the sheet to the window of the path.
    std::vector<StepFn> Reach(const Path& path) {
        std::vector<StepFn> steps;
        steps.push_back([this] { EnsureSheet(); });
        steps.push_back([this, tab = path.tab] { ShowTab(tab, 0); });
        for (const Act& act : path.acts) {
            steps.push_back([this, act] {
                HWND window = ActingWindow(KwPlat::TopWindow());
                if (act.kind == Act::SelectTree) {
                    HWND tree = window ? KwPlat::FindControl(window, KwPlat::kTreePageTree) : nullptr;
                    HTREEITEM item = tree ? FindTreeItem(tree, act.treeItem) : nullptr;
                    if (!item) {
                        reachFailed_ = true;
                        return;
                    }
                    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                    KwPlat::DrainMessages();
                    return;
                }
                HWND control = window ? KwPlat::FindControl(window, act.id) : nullptr;
                if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
                    reachFailed_ = true;
                    return;
                }
                if (act.kind == Act::MenuThenClick) KwPlat::AnswerMenu(act.command);
                KwPlat::Click(control);
                KwPlat::DrainMessages();
            });
        }
        return steps;
    }

    // Steps that close every dialog above the sheet: OK (or Cancel), and Cancel for one that
    // stays after OK, which is reported when it said nothing.
    std::vector<StepFn> BackToSheet(bool ok) {
        return {[this, ok] { CloseTop(ok, 0); }};
    }
    void CloseTop(bool ok, int tries) {
        HWND top = KwPlat::TopWindow();
        if (!top) return Fail("no window is left on the screen");
        if (top == sheet_) return;
        if (tries > 4) return Fail("\"" + Plain(WindowText(top)) + "\" cannot be closed");
        const std::string title = Plain(WindowText(top));
        const size_t boxes = KwPlat::GetMessageBoxes().size();
        // An OK that is dimmed says itself that the dialog lacks an entry: a person cancels.
        HWND okButton = GetDlgItem(top, IDOK);
        if (ok && okButton && !IsWindowEnabled(okButton)) ok = false;
        EndTop(ok);
        Next({[this, top, title, boxes, ok, tries] {
            if (IsWindow(top) && IsWindowVisible(top) && KwPlat::TopWindow() == top) {
                // The dialog kept the user there: with a message, as for a refused value, or
                // without a word.
                if (ok && KwPlat::GetMessageBoxes().size() == boxes) {
                    Finding("\"" + title + "\" stays open after OK without a word");
                }
                CloseTop(false, tries + 1);
                return;
            }
            CloseTop(ok, 0);
        }});
    }

    std::vector<StepFn> Apply() {
        return {[this] {
            HWND apply = GetDlgItem(sheet_, IDC_PSAPPLYNOW);
            if (apply && IsWindowEnabled(apply)) KwPlat::Click(apply);
            KwPlat::DrainMessages();
        }};
    }

    // What a window shows: the value or text of every control, to see whether an action changed
    // anything a person can see.
    static std::string WindowState(HWND window) {
        std::string state;
        if (!window || !IsWindow(window)) return state;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            state += std::to_string(GetDlgCtrlID(child)) + (IsWindowVisible(child) ? "v" : "h") +
                     (IsWindowEnabled(child) ? "e" : "d") + "=" + ShownValue(child) + "\n";
            if (ClassName(child) == u"#32770") state += WindowState(child);
        }
        if (HWND tree = KwPlat::FindControl(window, KwPlat::kTreePageTree)) {
            for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
                 item = NextTreeItem(tree, item)) {
                state += Plain(TreeLabel(tree, item)) + "\n";
            }
        }
        return state;
    }

    // ---- Finding the controls -------------------------------------------------------------------

    std::string NameOf(HWND control) {
        std::u16string text = WindowText(control);
        const std::u16string cls = ClassName(control);
        if (cls == u"ComboBox" || cls == u"ListBox" || cls == u"SysListView32" || text.empty()) {
            // The label before it names it.
            for (HWND before = GetWindow(control, GW_HWNDPREV); before; before = GetWindow(before, GW_HWNDPREV)) {
                if (ClassName(before) == u"Static" && !WindowText(before).empty()) {
                    text = WindowText(before);
                    break;
                }
                if (ClassName(before) != u"Static") break;
            }
        }
        return "#" + std::to_string(GetDlgCtrlID(control)) + " \"" + Plain(text) + "\"" + Bound(GetDlgCtrlID(control));
    }

    // The features the layout binds to the control id, as " [A,B]".
    std::string Bound(int id) const {
        const auto found = bound_->find(id);
        if (found == bound_->end() || found->second.empty()) return "";
        std::string text = " [";
        for (const std::string& feature : found->second) text += (text.size() > 2 ? "," : "") + feature;
        return text + "]";
    }

    // A list of saved settings: choosing one loads it, and one equal to the settings changes
    // nothing. Its choice is not a setting of its own.
    bool LoadsSavedSettings(int id) const {
        static const std::set<std::string> kLists = {"FavoriteDefaultList", "SelectFavoriteName", "SettingNameSelect",
                                                     "FavoriteNameSelect", "Favorites", "FavoriteCurrentSelName"};
        const auto found = bound_->find(id);
        if (found == bound_->end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [](const std::string& feature) { return kLists.count(feature) != 0; });
    }

    static bool Walkable(HWND control) {
        if (!IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
        const int id = GetDlgCtrlID(control);
        if (id == IDOK || id == IDCANCEL || id == 9 || id == IDC_PSAPPLYNOW) return false;
        const std::string text = Plain(WindowText(control));
        return text != "Help" && text != "OK" && text != "Cancel" && text != "Close";
    }

    // The controls of a window a person can try, in the dialog's order.
    void CollectTargets(HWND window, const Path& path, std::vector<Target>& out) {
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::u16string cls = ClassName(child);
            if (cls == u"#32770") {
                if (IsWindowVisible(child)) CollectTargets(child, path, out);
                continue;
            }
            if (!Walkable(child) || IsGroupBox(child)) continue;
            if (cls == u"ComboBox" || cls == u"ListBox" || cls == u"SysListView32" || IsCheckBox(child) ||
                IsRadio(child) || IsPushButton(child)) {
                out.push_back({path, GetDlgCtrlID(child), NameOf(child), false, {}});
            }
        }
    }

    // The choices a control offers now.
    std::vector<Choice> ChoicesOf(HWND control) {
        std::vector<Choice> choices;
        if (IsCheckBox(control)) {
            const bool on = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            choices.push_back({on ? Choice::CheckOff : Choice::CheckOn, 0, on ? "off" : "on"});
            choices.push_back({on ? Choice::CheckOn : Choice::CheckOff, 0, on ? "on" : "off"});
        } else if (IsRadio(control)) {
            choices.push_back({Choice::Radio, 0, "on"});
        } else if (IsPushButton(control)) {
            choices.push_back({Choice::Press, 0, "press"});
        } else {
            const int count = ItemCount(control);
            for (int i = 0; i < count; ++i) choices.push_back({Choice::Pick, i, Plain(ItemText(control, i))});
        }
        return choices;
    }

    HWND FindTarget(const Target& target) {
        HWND window = ActingWindow(KwPlat::TopWindow());
        if (!window) return nullptr;
        if (target.onTree) {
            HWND tree = KwPlat::FindControl(window, KwPlat::kTreePageTree);
            HTREEITEM item = tree ? FindTreeItem(tree, target.treeItem) : nullptr;
            if (!item) return nullptr;
            if (SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != reinterpret_cast<LRESULT>(item)) {
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                KwPlat::DrainMessages();
            }
        }
        return KwPlat::FindControl(window, target.id);
    }

    // What the person sees of a target: for a tree item its label, else the control's value.
    std::string Shown(const Target& target) {
        HWND control = FindTarget(target);
        if (!control) return "(not there)";
        if (target.onTree) {
            HWND tree = KwPlat::FindControl(ActingWindow(KwPlat::TopWindow()), KwPlat::kTreePageTree);
            const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            if (control && IsCheckBox(control)) return Plain(TreeLabel(tree, item)) + " [" + ShownValue(control) + "]";
            return Plain(TreeLabel(tree, item));
        }
        return ShownValue(control);
    }

    std::string Where(const Target& target) {
        std::string where = WindowWhere(target.path);
        if (target.onTree) where += " > " + Plain(target.treeItem.name);
        return where;
    }
    std::string WindowWhere(const Path& path) {
        const size_t tab = static_cast<size_t>(path.tab);
        std::string where = tab < tabTitles_.size() ? Plain(tabTitles_[tab]) : std::string("?");
        for (const std::string& title : dialogTitles_[PathKey(path)]) where += " > " + title;
        return where;
    }

    static std::string PathKey(const Path& path) {
        std::string key = std::to_string(path.tab);
        for (const Act& act : path.acts) {
            key += '/';
            key += std::to_string(static_cast<int>(act.kind));
            key += ':';
            key += std::to_string(act.id);
            key += ':';
            key += std::to_string(act.command);
            key += ':';
            key += Narrow(act.treeItem.name);
            key += ':';
            key += std::to_string(act.treeItem.nth);
        }
        return key;
    }
    static std::string TargetKey(const Target& target) {
        return PathKey(target.path) + "|" + std::to_string(target.id) + "|" + Narrow(target.treeItem.name) + ":" +
               std::to_string(target.treeItem.nth);
    }

    struct Attempt {
        Target target;
        Choice choice;
        std::string before, after;
        Marks marks;
        HWND window = nullptr;   // the window the target is in
        bool skipped = false;
        std::string opened;      // a dialog the choice opened
        std::string pageBefore;  // what the window showed before (WindowState)
        size_t outsideBefore = 0;
        int settleTries = 0;     // the dialogs the choice opened that were closed
    };

    // ---- The walk ---------------------------------------------------------------------------------

    void BeginSheet() {
        sheet_ = KwPlat::TopWindow();
        HWND tabs = SheetTabs(sheet_);
        if (!tabs) {
            // A dialog came before the sheet (an open-time question): it is closed as a person would.
            if (sheet_ && ++openTries_ < 4) {
                const bool filled = openTries_ == 1 && FillEmptyEntries(sheet_);
                lines_.push_back("at opening: \"" + Plain(WindowText(sheet_)) + "\" shown, " +
                                 (filled ? "its entries filled in" : "cancelled"));
                EndTop(filled);
                Next({[this] { BeginSheet(); }});
                return;
            }
            return Fail("no property sheet is shown");
        }
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR text[256] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 256;
            SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            if (!verifyPass_) tabTitles_.push_back(text);
        }
        kept_ = reader_();
        Observe();
        if (verifyPass_) {
            // The second opening only reads what every window shows.
            FinishPass();
            return;
        }
        std::vector<StepFn> steps;
        for (int i = 0; i < count; ++i) {
            steps.push_back([this, i] { Next(ExploreWindow(Path{i, {}})); });
        }
        steps.push_back([this] { FinishPass(); });
        Next(std::move(steps));
    }

public:
    // The windows the first pass reached, for the second to read.
    const std::vector<Path>& Windows() const { return windows_; }
    void ReadWindowsOf(const Walker& first) {
        windows_ = first.windows_;
        dialogTitles_ = first.dialogTitles_;
        tabTitles_ = first.tabTitles_;
    }

private:

    // Steps that try every target of the window the path leads to (each from the sheet again).
    // Steps that try every control of the window the path leads to, in one opening: each choice
    // of a list or box is picked in turn (the last one differs from what the control showed, so
    // that the second opening of the sheet sees whether it was kept), then the window is closed
    // with OK. Its buttons are pressed afterwards, each from the sheet again.
    std::vector<StepFn> ExploreWindow(const Path& path) {
        std::vector<StepFn> steps = Reach(path);
        steps.push_back([this, path] {
            if (reachFailed_) {
                reachFailed_ = false;
                Next(BackToSheet(false));
                return;
            }
            HWND top = KwPlat::TopWindow();
            HWND window = ActingWindow(top);
            std::vector<Target> targets;
            if (window) {
                if (HWND tree = KwPlat::FindControl(window, KwPlat::kTreePageTree); tree && path.acts.empty()) {
                    CollectTreeTargets(window, tree, path, targets);
                } else {
                    CollectTargets(window, path, targets);
                }
            }
            windows_.push_back(path);
            // A walk takes minutes: the person sees where it is.
            std::cerr << "walk: " << WindowWhere(path) << " (" << choices_ << " choices tried)" << std::endl;
            std::vector<StepFn> picks, presses;
            for (const Target& target : targets) {
                HWND control = FindTarget(target);
                if (!control) continue;
                if (IsPushButton(control)) {
                    presses.push_back([this, target] { Next(TryChoice(target, Choice{Choice::Press, 0, "press"})); });
                    continue;
                }
                for (const Choice& choice : OrderedChoices(target, control)) {
                    auto attempt = std::make_shared<Attempt>();
                    attempt->target = target;
                    attempt->choice = choice;
                    attempt->window = top;
                    picks.push_back([this, attempt] { Pick(attempt); });
                }
            }
            std::vector<StepFn> all = std::move(picks);
            for (StepFn& step : BackToSheet(true)) all.push_back(std::move(step));
            if (!presses.empty() || (job_ && !path.acts.empty())) {
                // What the buttons change is seen against what is kept after the picks.
                for (StepFn& step : ApplyAndObserve()) all.push_back(std::move(step));
                all.push_back([this] { kept_ = reader_(); });
            }
            for (StepFn& step : presses) all.push_back(std::move(step));
            Next(std::move(all));
        });
        return steps;
    }

    // The choices of a control in the order they are tried: the one shown first goes last but one
    // (when there are others), so that the control ends on another value than it had.
    std::vector<Choice> OrderedChoices(const Target& target, HWND control) {
        std::vector<Choice> choices = ChoicesOf(control);
        const std::string now = Shown(target);
        if (IsCheckBox(control)) return {choices.front()};  // the other state; it stays
        // A list of settings another control has offered already (the same features): its
        // choices were tried there; here one different from the current one is enough.
        const std::string features = target.onTree ? std::string() : Bound(target.id);
        auto differs = [&](const Choice& c) {
            return !(c.text == now || (target.onTree && now.ends_with(": " + c.text)));
        };
        if (!features.empty() && choices.size() > 2 && !walkedLists_.insert(features).second) {
            auto other = std::find_if(choices.begin(), choices.end(), differs);
            return other == choices.end() ? std::vector<Choice>() : std::vector<Choice>{*other};
        }
        auto current = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return !differs(c); });
        if (current != choices.end() && choices.size() > 1) {
            const Choice keep = *current;
            choices.erase(current);
            choices.insert(choices.end() - 1, keep);
        }
        return choices;
    }

    void Pick(const std::shared_ptr<Attempt>& attempt) {
        HWND control = KwPlat::TopWindow() == attempt->window ? FindTarget(attempt->target) : nullptr;
        if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
            // Dimmed or hidden by an earlier choice: a person cannot pick it now.
            return;
        }
        if (attempt->choice.kind == Choice::Pick) {
            // An earlier choice may have taken items out of the list: the person picks the item by
            // what it says, and one no longer offered cannot be picked now.
            const std::vector<Choice> now = ChoicesOf(control);
            auto says = [&](const Choice& c) { return c.text == attempt->choice.text; };
            const auto index = static_cast<size_t>(attempt->choice.index);
            if (index >= now.size() || !says(now[index])) {
                auto same = std::find_if(now.begin(), now.end(), says);
                if (same == now.end()) return;
                attempt->choice.index = same->index;
            }
        }
        attempt->before = Shown(attempt->target);
        attempt->marks = TakeMarks();
        ++choices_;
        Next({[this, attempt] { AfterQuickPick(attempt); }});
        PickChoice(control, attempt->choice);
    }

    void CollectTreeTargets(HWND page, HWND tree, const Path& path, std::vector<Target>& out) {
        for (const TreeItemName& item : TreeItems(tree)) {
            HTREEITEM handle = FindTreeItem(tree, item);
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(handle));
            KwPlat::DrainMessages();
            for (int id : {KwPlat::kTreePageCombo, KwPlat::kTreePageExtCheck, KwPlat::kTreePagePush,
                           KwPlat::kTreePageExtPush}) {
                HWND control = KwPlat::FindControl(page, id);
                if (control && IsWindowVisible(control) && IsWindowEnabled(control)) {
                    out.push_back({path, id, "\"" + Plain(item.name) + "\"", true, item});
                }
            }
        }
    }


    static void PickChoice(HWND control, const Choice& choice) {
        switch (choice.kind) {
        case Choice::Pick: KwPlat::Pick(control, choice.index); break;
        case Choice::CheckOn: KwPlat::Check(control, true); break;
        case Choice::CheckOff: KwPlat::Check(control, false); break;
        case Choice::Radio: KwPlat::Click(control); break;
        case Choice::MenuItem:
        case Choice::Press: break;
        }
        KwPlat::DrainMessages();
    }

    // The attempt's control once its page or dialog is reached, with the window it is acted on
    // in; null (the attempt skipped) when it cannot be reached or is hidden or dimmed there.
    HWND ReachedControl(const std::shared_ptr<Attempt>& attempt) {
        HWND control = reachFailed_ ? nullptr : FindTarget(attempt->target);
        reachFailed_ = false;
        if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
            attempt->skipped = true;
            return nullptr;
        }
        attempt->window = KwPlat::TopWindow();
        return control;
    }

    // A dialog the choice opened is closed (OK, and Cancel when it stays) and `then` comes again;
    // false when no dialog stands over the attempt's window.
    bool ClosedOpenedDialog(const std::shared_ptr<Attempt>& attempt, std::function<void()> then) {
        HWND top = KwPlat::TopWindow();
        if (!top || top == attempt->window) return false;
        if (attempt->opened.empty()) attempt->opened = Plain(WindowText(top));
        if (++attempt->settleTries > 6) {
            Fail("\"" + Plain(WindowText(top)) + "\" cannot be closed");
            return true;
        }
        EndTop(attempt->settleTries <= 2);
        Next({std::move(then)});
        return true;
    }

    void AfterQuickPick(const std::shared_ptr<Attempt>& attempt) {
        if (attempt->skipped || ClosedOpenedDialog(attempt, [this, attempt] { AfterQuickPick(attempt); })) return;
        const std::string after = Shown(attempt->target);
        const std::string& wanted = attempt->choice.text;
        const bool taken = after == wanted || (attempt->target.onTree && after.ends_with(": " + wanted)) ||
                           (attempt->target.onTree && after.ends_with("[" + wanted + "]"));
        const std::string messages = NewMessages(attempt->marks);
        std::string line = Where(attempt->target) + " | " + attempt->target.name + " | " + wanted + " | ";
        if (!attempt->opened.empty()) line += "opens \"" + attempt->opened + "\"; ";
        if (taken) {
            lines_.push_back(line + (messages.empty() ? std::string("taken") : "taken; says " + messages));
            // On a page of the sheet each choice is kept (Apply) and printed before the next.
            if (job_ && attempt->target.path.acts.empty() && KwPlat::TopWindow() == sheet_) Next(ApplyAndObserve());
        } else if (!messages.empty()) {
            lines_.push_back(line + "refused: " + messages);
        } else if (after == attempt->before && wanted == attempt->before) {
            lines_.push_back(line + "already so");
        } else {
            Finding(line + "not taken, without a word (shows " + after + ")");
        }
    }


    std::vector<StepFn> TryChoice(const Target& target, const Choice& choice) {
        auto attempt = std::make_shared<Attempt>();
        attempt->target = target;
        attempt->choice = choice;
        std::vector<StepFn> steps = Reach(target.path);
        steps.push_back([this, attempt] {
            HWND control = ReachedControl(attempt);
            if (!control) return;
            attempt->before = Shown(attempt->target);
            attempt->marks = TakeMarks();
            ++choices_;
            attempt->pageBefore = WindowState(ActingWindow(attempt->window));
            attempt->outsideBefore = outside_().size();
            // What the button does shows once it has done it (inside a dialog it opens).
            Next({[this, attempt] { AfterPress(attempt); }});
            KwPlat::Click(control);
        });
        return steps;
    }

    std::string NewMessages(const Marks& marks) {
        const auto boxes = KwPlat::GetMessageBoxes();
        std::string text;
        for (size_t i = marks.boxes; i < boxes.size(); ++i) {
            text += (text.empty() ? "" : "; ") + Plain(boxes[i].caption) + ": " + Plain(boxes[i].text);
        }
        return text;
    }

    std::string Changes(const std::map<std::string, std::string>& now) {
        std::string text;
        int shown = 0;
        for (const auto& [feature, value] : now) {
            const auto was = kept_.find(feature);
            if (was != kept_.end() && was->second == value) continue;
            if (++shown > 3) {
                text += ", ...";
                break;
            }
            text += (text.empty() ? "" : ", ") + feature + "=" + (value.size() > 24 ? value.substr(0, 24) + "..." : value);
        }
        return text;
    }

    // After a press: the dialog it opened is explored (its controls tried, its buttons pressed)
    // and cancelled; a menu's items become choices; a button that did nothing at all is reported.
    void AfterPress(const std::shared_ptr<Attempt>& attempt) {
        if (attempt->skipped) return;
        HWND top = KwPlat::TopWindow();
        const Target& target = attempt->target;
        std::string line = Where(target) + " | " + target.name + " | press | ";
        if (top && top != attempt->window) {
            const std::string title = Plain(WindowText(top));
            Path inner = target.path;
            if (target.onTree) inner.acts.push_back({Act::SelectTree, 0, 0, target.treeItem});
            inner.acts.push_back({Act::Click, target.id, 0, {}});
            const std::string key = PathKey(inner);
            std::vector<std::string> titles = dialogTitles_[PathKey(target.path)];
            titles.push_back(title);
            dialogTitles_[key] = titles;
            attempt->opened = title;
            lines_.push_back(line + "opens \"" + title + "\"");
            std::vector<StepFn> steps = BackToSheet(false);
            // A dialog explored once (it may be reached from several places), and not deeper
            // than three dialogs.
            if (explored_.insert(title).second && inner.Depth() <= 3) {
                steps.push_back([this, inner] { Next(ExploreWindow(inner)); });
            }
            Next(std::move(steps));
            return;
        }
        const auto menus = KwPlat::GetMenus();
        if (menus.size() > attempt->marks.menus) {
            // The menu was dismissed; each of its items becomes a choice of its own.
            const KwPlat::MenuRecord& menu = menus[attempt->marks.menus];
            lines_.push_back(line + "opens a menu of " + std::to_string(menu.items.size()) + " lines");
            std::vector<StepFn> steps = BackToSheet(false);
            for (const std::string& item : menu.items) {
                const size_t hash = item.rfind(" #");
                if (item == "----" || hash == std::string::npos || item.find(" grayed") != std::string::npos) continue;
                const unsigned command = static_cast<unsigned>(std::strtoul(item.c_str() + hash + 2, nullptr, 10));
                if (!command) continue;
                std::string text = item.substr(0, hash);
                text.erase(0, text.find_first_not_of(' '));
                Target menuTarget = target;
                steps.push_back([this, menuTarget, command, text] { Next(TryMenuItem(menuTarget, command, text)); });
            }
            Next(std::move(steps));
            return;
        }
        SettleAfterPress(attempt);
    }

    // A press that opened nothing: what it changed on the screen, else what it changed in the
    // settings once applied.
    void SettleAfterPress(const std::shared_ptr<Attempt>& attempt) {
        const Marks now = TakeMarks();
        const Marks& was = attempt->marks;
        const bool seen = now.boxes > was.boxes || now.menus > was.menus || now.files > was.files ||
                          now.help > was.help || now.colours > was.colours || now.fonts > was.fonts;
        const std::string line = Where(attempt->target) + " | " + attempt->target.name + " | press | ";
        const std::string outside = outside_();
        if (outside.size() > attempt->outsideBefore) {
            std::string call = outside.substr(attempt->outsideBefore);
            while (!call.empty() && call.back() == '\n') call.pop_back();
            for (char& c : call) c = c == '\n' ? ';' : c;
            lines_.push_back(line + "calls the fax library (" + call + ")");
            Next(BackToSheet(true));
            return;
        }
        if (seen) {
            const std::string messages = NewMessages(was);
            lines_.push_back(line + (messages.empty() ? std::string("shows something") : "says " + messages));
            Next(BackToSheet(true));
            return;
        }
        if (now.shell > was.shell) {
            // The shell started a program or opened an address and said nothing: it opened.
            const auto calls = KwPlat::GetShellExecuted();
            lines_.push_back(line + "opens \"" + Plain(calls[was.shell].file) + "\" outside the sheet");
            Next(BackToSheet(true));
            return;
        }
        if (KwPlat::TopWindow() == attempt->window &&
            WindowState(ActingWindow(attempt->window)) != attempt->pageBefore) {
            lines_.push_back(line + "changes what the window shows");
            Next(BackToSheet(true));
            return;
        }
        std::vector<StepFn> steps = BackToSheet(true);
        for (StepFn& step : Apply()) steps.push_back(std::move(step));
        steps.push_back([this, attempt] {
            const Marks now = TakeMarks();
            const Marks& was = attempt->marks;
            const std::map<std::string, std::string> settings = reader_();
            const std::string changes = Changes(settings);
            kept_ = settings;
            const bool seen = now.boxes > was.boxes || now.menus > was.menus || now.files > was.files ||
                              now.help > was.help || now.colours > was.colours || now.fonts > was.fonts;
            const Target& target = attempt->target;
            const std::string line = Where(target) + " | " + target.name + " | press | ";
            if (!changes.empty()) {
                lines_.push_back(line + "changes " + changes);
            } else if (seen) {
                const std::string messages = NewMessages(was);
                lines_.push_back(line + (messages.empty() ? std::string("shows something") : "says " + messages));
            } else if (Plain(WindowText(FindTarget(target))).find("Defaults") != std::string::npos) {
                // The defaults were there already.
                lines_.push_back(line + "no change (the defaults are set)");
            } else {
                Finding(line + "does nothing");
            }
            Observe();
        });
        Next(std::move(steps));
    }

    std::vector<StepFn> TryMenuItem(const Target& target, unsigned command, const std::string& text) {
        Target item = target;
        Choice choice{Choice::MenuItem, static_cast<int>(command), text};
        auto attempt = std::make_shared<Attempt>();
        attempt->target = item;
        attempt->choice = choice;
        std::vector<StepFn> steps = Reach(target.path);
        steps.push_back([this, attempt, command] {
            HWND control = ReachedControl(attempt);
            if (!control) return;
            attempt->before = "";
            attempt->pageBefore = WindowState(ActingWindow(attempt->window));
            attempt->marks = TakeMarks();
            ++choices_;
            Next({[this, attempt] { AfterMenuItem(attempt); }});
            KwPlat::AnswerMenu(command);
            KwPlat::Click(control);
            KwPlat::DrainMessages();
        });
        return steps;
    }

    void AfterMenuItem(const std::shared_ptr<Attempt>& attempt) {
        if (attempt->skipped || ClosedOpenedDialog(attempt, [this, attempt] { AfterMenuItem(attempt); })) return;
        std::string line = Where(attempt->target) + " | " + attempt->target.name + " | menu \"" +
                           attempt->choice.text + "\" | ";
        if (!attempt->opened.empty()) line += "opens \"" + attempt->opened + "\"; ";
        if (KwPlat::TopWindow() == attempt->window &&
            WindowState(ActingWindow(attempt->window)) != attempt->pageBefore) {
            const std::string messages = NewMessages(attempt->marks);
            lines_.push_back(line + "taken" + (messages.empty() ? std::string() : "; says " + messages));
            Next(BackToSheet(true));
            return;
        }
        std::vector<StepFn> steps = BackToSheet(true);
        for (StepFn& step : Apply()) steps.push_back(std::move(step));
        steps.push_back([this, attempt] {
            const std::map<std::string, std::string> now = reader_();
            const std::string changes = Changes(now);
            const std::string messages = NewMessages(attempt->marks);
            const Marks marks = TakeMarks();
            const bool seen = marks.files > attempt->marks.files || marks.help > attempt->marks.help ||
                              marks.colours > attempt->marks.colours || marks.fonts > attempt->marks.fonts;
            std::string line = Where(attempt->target) + " | " + attempt->target.name + " | menu \"" +
                               attempt->choice.text + "\" | ";
            if (!attempt->opened.empty()) line += "opens \"" + attempt->opened + "\"; ";
            if (!changes.empty()) {
                lines_.push_back(line + "kept (" + changes + ")");
            } else if (!messages.empty()) {
                lines_.push_back(line + "says " + messages);
            } else if (!attempt->opened.empty() || seen) {
                lines_.push_back(line + "no change");
            } else {
                lines_.push_back(line + "no change (already so)");
            }
            kept_ = now;
            Observe();
        });
        Next(std::move(steps));
    }

    // The end of the walk: every control of every window read, then the sheet kept with OK (the
    // first pass) or cancelled (the second, which only reads).
    void FinishPass() {
        std::vector<StepFn> steps;
        for (const Path& path : windows_) {
            steps.push_back([this, path] { Next(ReadWindow(path)); });
        }
        steps.push_back([this] {
            KwPlat::TopWindow() == sheet_ ? (void)0 : Fail("a dialog is still open at the end of the walk");
            if (verifyPass_) {
                KwPlat::PressCancel(sheet_);
            } else {
                KwPlat::PressOk(sheet_);
            }
        });
        Next(std::move(steps));
    }

    std::vector<StepFn> ReadWindow(const Path& path) {
        std::vector<StepFn> steps = Reach(path);
        steps.push_back([this, path] {
            const bool failed = reachFailed_;
            reachFailed_ = false;
            HWND window = failed ? nullptr : ActingWindow(KwPlat::TopWindow());
            std::vector<Target> targets;
            if (window) {
                if (HWND tree = KwPlat::FindControl(window, KwPlat::kTreePageTree); tree && path.acts.empty()) {
                    CollectTreeTargets(window, tree, path, targets);
                } else {
                    CollectTargets(window, path, targets);
                }
            }
            for (const Target& target : targets) {
                HWND control = FindTarget(target);
                // A list that loads saved settings shows what was loaded last, not a setting.
                if (!control || IsPushButton(control) || (!target.onTree && LoadsSavedSettings(target.id))) continue;
                std::string key = Where(target) + " | " + target.name;
                if (target.onTree) {
                    key += " (" + std::to_string(target.treeItem.nth + 1) + ", " + std::to_string(target.id) + ")";
                }
                const std::string value = Shown(target);
                if (!verifyPass_) {
                    (*shown_)[key] = value;
                } else if (auto before = shown_->find(key); before != shown_->end() && before->second != value) {
                    Finding(key + " | shows " + value + " after the sheet was kept and opened again, not " +
                            before->second);
                }
            }
            Next(BackToSheet(false));
        });
        return steps;
    }

    Reader reader_;
    bool verifyPass_ = false;
    std::map<std::string, std::string>* shown_;
    const std::map<int, std::vector<std::string>>* bound_;
    Trace outside_;  // what the sheet asked of libraries outside the driver (the fax library)
    JobMaker job_;   // null: no jobs are made
    // A kept option of a feature, the one before it, and whether the job changed with it; only
    // an option kept alone (nothing else changed with it) says what the feature does to the job.
    struct KeptInJob {
        std::string option, before;
        bool jobChanged = false;
        bool alone = false;
    };
    std::map<std::string, std::vector<KeptInJob>> jobLog_;
    std::set<std::string> carried_;  // features an option of which alone changed the job
    std::map<std::string, std::string> printed_;  // the settings of the last job
    std::string lastJob_;
    bool printedOnce_ = false;
    size_t jobs_ = 0;
    std::deque<StepFn> agenda_;
    bool pending_ = false;
    bool reachFailed_ = false;
    int strayTries_ = 0;
    int openTries_ = 0;
    HWND sheet_ = nullptr;
    std::vector<std::u16string> tabTitles_;
    std::map<std::string, std::vector<std::string>> dialogTitles_;
    std::set<std::string> explored_;
    std::set<std::string> walkedLists_;
    std::vector<Path> windows_;
    std::map<std::string, std::string> kept_;
    std::vector<std::string> lines_;
    size_t findings_ = 0;
    size_t choices_ = 0;
    std::string failure_;
};

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

// A job with what changes from one print of the same settings to the next taken out: the
// document's date ("D:" and fourteen digits) and the spooler's job number ("job id=").
std::string ComparableJob(std::string job) {
    for (size_t at = job.find("D:"); at != std::string::npos; at = job.find("D:", at + 2)) {
        size_t end = at + 2;
        while (end < job.size() && end - at - 2 < 14 && job[end] >= '0' && job[end] <= '9') ++end;
        if (end - at - 2 == 14) job.replace(at + 2, 14, "(date)");
    }
    const std::string jobId = "job id=";
    for (size_t at = job.find(jobId); at != std::string::npos; at = job.find(jobId, at + 1)) {
        size_t end = at + jobId.size();
        while (end < job.size() && job[end] >= '0' && job[end] <= '9') ++end;
        job.replace(at + jobId.size(), end - at - jobId.size(), "(number)");
    }
    return job;
}

// The document of the walk's jobs: one short page of text.
constexpr const char* kJobText = "The walk's job: one page of text.\n";

// One run of the sheet with the walker in its loops.
INT_PTR RunOnce(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                const SheetOptions& options, Walker& walker) {
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, devmode.dm()));
    PluginSession session(library, helper.get());
    KwPlat::ClearActions();
    walker.Start();
    KwPlat::CoreSheetRequest request = SheetRequest(session, library, printer, handle, devmode, options.document);
    request.flags = options.document ? DM_USER_DEFAULT : 0;
    KwPlat::CoreSheetResult result;
    const HRESULT hr = KwPlat::RunCorePropertySheets(request, result);
    KwPlat::ClearActions();
    if (FAILED(hr)) throw HostError{"the property sheet could not be run (" + Hex(static_cast<uint32_t>(hr)) + ")"};
    return result.sheet;
}

}  // namespace

int WalkPropertySheet(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                      const SheetOptions& options, std::string& out) {
    FaxLibraryCalls faxCalls;
    KwPlat::ClearMessageBoxes();
    KwPlat::ClearAnswers();
    const bool device = !options.document;
    // Only what some store keeps can change between two reads.
    const std::vector<std::string> kept = KeptFeatures(printer, handle, devmode);
    auto reader = [&] { return ReadKeptSettings(printer, handle, devmode, device, &kept); };
    std::map<std::string, std::string> shown;
    const std::map<int, std::vector<std::string>> bound = ControlFeatures(printer, handle, devmode);

    auto outside = [&faxCalls] { return faxCalls.Recorded(); };
    // The sizes of the papers an application is offered, by the name the settings give them.
    std::map<std::string, std::pair<LONG, LONG>> paperSizes;
    {
        DevmodeBuffer copy = devmode;
        for (const OfferedPaper& paper : OfferedPapers(library, printer, handle, copy)) {
            paperSizes["KWC_" + std::to_string(paper.number)] = {paper.width, paper.length};
        }
    }
    // Each kept choice is printed; many leave the DEVMODE and the settings as they were, and
    // their job is made once.
    std::map<std::string, std::string> jobs;
    auto makeJob = [&](const std::map<std::string, std::string>& settings) {
        DevmodeBuffer jobDevmode = devmode;
        if (device) {
            // The printer's settings reach a job through the DEVMODE an application gets.
            DevmodeBuffer input;
            DevmodeRequest request;
            request.validate = true;
            if (SpoolerDevmode(handle, input)) request.input = &input;
            jobDevmode = MakeDevmode(library, printer, handle, request);
        }
        std::string key(jobDevmode.bytes.begin(), jobDevmode.bytes.end());
        for (const auto& [feature, value] : settings) key += "\n" + feature + "=" + value;
        if (const auto made = jobs.find(key); made != jobs.end()) return made->second;
        PrintRequest request;
        request.text = kJobText;
        request.renderPlugin = options.renderPlugin;
        request.jobOnly = true;
        std::string job;
        request.job = &job;
        std::string report;
        try {
            PrintJob(library, printer, handle, jobDevmode, request, report);
        } catch (const HostError& error) {
            job = "not printed: " + error.message + "\n" + job;
        }
        job = ComparableJob(std::move(job));
        jobs[key] = job;
        return job;
    };
    // Jobs compare only when two prints of the same settings give the same job.
    std::string sameJob;
    {
        const std::map<std::string, std::string> settings = reader();
        const std::string once = makeJob(settings);
        jobs.clear();
        if (makeJob(settings) != once) sameJob = "two prints of the same settings give different jobs";
        jobs.clear();
    }
    Walker first(reader, false, &shown, &bound, outside, makeJob);
    const INT_PTR result = RunOnce(library, printer, handle, devmode, options, first);
    if (options.document && result == 1) {
        // The core keeps the preferences as the user's default DEVMODE of the printer.
        PRINTER_INFO_9W info{};
        info.pDevMode = devmode.dm();
        if (!SetPrinterW(handle, 9, reinterpret_cast<LPBYTE>(&info), 0)) {
            throw HostError{"the spooler does not keep the user's default DEVMODE"};
        }
    }
    out += "[walk]\n";
    for (const std::string& line : first.Lines()) out += line + "\n";
    size_t findings = first.Findings();
    std::string failure = first.Failure();
    if (failure.empty() && result != 1) failure = "the sheet was not kept with OK at the end of the walk";
    if (failure.empty()) failure = sameJob;

    if (failure.empty()) {
        Walker second(reader, true, &shown, &bound, outside);
        second.ReadWindowsOf(first);
        RunOnce(library, printer, handle, devmode, options, second);
        for (const std::string& line : second.Lines()) out += line + "\n";
        findings += second.Findings();
        failure = second.Failure();
    }
    // What the jobs showed, judged once the walk is over. Two options print alike by design
    // when they are two names of one paper size (a job gives the paper by its size), or the two
    // tab templates, which both shift the image by half an inch.
    std::vector<std::string> notShown, onlyWithOthers;
    if (failure.empty()) {
        auto alike = [&paperSizes](const std::string& feature, const std::string& a, const std::string& b) {
            auto isTemplate = [](const std::string& o) { return o == "LetterTemplate" || o == "A4Template"; };
            if (feature == "TabMarginShift") return isTemplate(a) && isTemplate(b);
            const auto x = paperSizes.find(a), y = paperSizes.find(b);
            return x != paperSizes.end() && y != paperSizes.end() && x->second == y->second;
        };
        const size_t linesBefore = first.Lines().size(), findingsBefore = first.Findings();
        first.JudgeJobs(notShown, onlyWithOthers, alike);
        for (size_t i = linesBefore; i < first.Lines().size(); ++i) out += first.Lines()[i] + "\n";
        findings += first.Findings() - findingsBefore;
    }
    auto list = [](const std::vector<std::string>& features) {
        std::string text;
        for (const std::string& feature : features) text += (text.empty() ? "" : ", ") + feature;
        return text.empty() ? std::string("(none)") : text;
    };
    out += "kept but never shown by the job: " + list(notShown) + "\n";
    out += "shown by the job only with other settings: " + list(onlyWithOthers) + "\n";
    out += "jobs=" + std::to_string(first.Jobs()) + " (" + std::to_string(jobs.size()) + " made)\n";
    out += "choices=" + std::to_string(first.Choices()) + "\n";
    out += "controls read back=" + std::to_string(shown.size()) + "\n";
    out += "findings=" + std::to_string(findings) + "\n";
    if (!failure.empty()) {
        out += "error=" + failure + "\n";
        return 3;
    }
    return findings ? 3 : 0;
}

}  // namespace KwHost
