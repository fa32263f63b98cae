// The display base on the sample device's Paper Options dialog, driven by the scripted user:
// what the constructor reads from the layout, how messages reach the controls, the refresh that
// a change posts once, the hot-key table, the tooltip switch, the focus control and the help
// viewer closed with the dialog.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <list>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dspbase.h"
#include "model/datamgr.h"
#include "sampledialogs.h"
#include "uihost/uiinfo.h"

namespace {

// These ids must match the sample dialog template. A TestControl looks up its window by its id in
// OnInitDialog, and messages are later matched against the same number.
constexpr int kPaperSize = 1210;
constexpr int kCopies = 1211;
constexpr int kDuplex = 1215;
// The fake treats this name specially: GetResource answers false when the dialog lacks an
// attribute, but throws for another item that has no Resource entry.
const std::string kDialog = "DLG_D101_PaperOptions";

// A data manager over a few settings and the dialog's layout item and its children.
class FakeDataMgr : public Kwpf::CDataMgr {
public:
    // Current option values. A key that is absent makes GetOptionString fail, so tests erase a key
    // to stage an unreadable setting.
    std::map<std::string, std::string> settings;
    std::map<std::string, std::vector<std::string>> defaults;
    std::map<std::pair<std::string, std::string>, DWORD> resources;  // (item, attribute) -> id
    std::map<std::string, std::list<std::string>> children;
    std::map<UINT, std::u16string> strings;
    // One "feature=option" entry per SetOptionString call, in call order. Values that a test puts
    // straight into settings leave no trace here, so the list holds just what the code under test
    // and the controls wrote.
    std::vector<std::string> writes;
    int refreshes = 0;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = settings.find(feature);
        // On a miss the caller's string keeps its old content, so the caller has to look at the
        // result before using it.
        if (it == settings.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        settings[feature] = option;
        writes.push_back(feature + "=" + option);
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        auto it = defaults.find(feature);
        // Defaults are given for the DefaultOption attribute alone; a request for another
        // attribute fails even when the feature is listed.
        if (attribute != "DefaultOption" || it == defaults.end()) return E_FAIL;
        values = it->second;
        return S_OK;
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool) override {
        auto it = children.find(name);
        if (it == children.end()) return false;
        names = it->second;
        return true;
    }
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                     DWORD& number) override {
        // An item without a Resource entry throws instead of returning false. DLG_Missing and
        // ST_NoResource take this path, so the display has to cope with an exception as well as
        // with a plain refusal.
        if (name != kDialog && !resources.count({name, "Resource"})) throw std::runtime_error("CLayoutHandler::GetResource()");
        auto it = resources.find({name, attribute});
        if (it == resources.end()) return false;
        library = u"kwmf4500res.dll";
        number = it->second;
        return true;
    }
    std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override {
        return name == kDialog && keyword == "*HelpTopic:" ? "paper_options.htm" : "";
    }
    void RefreshFeatureStates() override { ++refreshes; }
    // The layout's own items are made by the test's display, not by the control factory.
    DWORD GetLayoutTypeID(const std::string&) override { return 0; }
    // The library name is ignored, so a string is found by its number alone. The title takes two
    // steps: the Name attribute gives 20710, and 20710 gives "Paper Options".
    bool LoadStringFromDlls(const std::u16string&, UINT id, std::u16string& text) override {
        auto it = strings.find(id);
        if (it == strings.end()) return false;
        text = it->second;
        return true;
    }
};

class HostInfo : public Kwpf::CSystemUIInfo {
public:
    HostInfo() : CSystemUIInfo(nullptr, nullptr, nullptr, 1) {}
    bool GetHelpFilePath(std::u16string& path) override {
        // The same help file that the refresh test opens before it runs the dialog.
        path = u"C:\\Drivers\\kwmf4500.chm";
        return true;
    }
};

// Shared by every TestControl, so it shows the order of calls across controls. Tests clear it just
// before the step they examine, because creating and initialising controls also adds entries.
std::vector<std::string> g_log;

// A control bound to one dialog item: it logs what reaches it; a picked paper size is written
// with two settings in a row, each asking for a refresh.
class TestControl : public Kwpf::CCtrlBase {
public:
    // With initOk false, Initialize reports failure, which lets a test see what the display does
    // with a control that cannot start.
    TestControl(Kwpf::IDataMgr* dataMgr, const std::string& name, int id, std::string keys, bool initOk = true)
        : CCtrlBase(nullptr, dataMgr, nullptr, name, 0), dataMgr_(dataMgr), name_(name), id_(id), keys_(std::move(keys)),
          initOk_(initOk) {}
    ~TestControl() override { g_log.push_back(name_ + " deleted"); }
    bool Initialize(Kwpf::CToolTip* tip) override {
        // Logged before the result is returned, so a control that fails to initialise still shows
        // whether it was given a tooltip.
        g_log.push_back(name_ + (tip ? " with tooltip" : " without tooltip"));
        return initOk_;
    }
    // Id 0 is refused, so a message that carries no id cannot match a control by accident.
    bool IsOwnId(int id) override { return id != 0 && id == id_; }
    // window_ is null until OnInitDialog has run. Without the first test, a message with a null
    // window would match each control that has no window yet.
    bool IsOwnWindow(HWND hwnd) override { return hwnd && hwnd == window_; }
    bool IsOwnTitleWindow(HWND hwnd) override { return hwnd && hwnd == title_; }
    bool Validate() override { return valid_; }
    void OnLeave(Kwpf::CMsgInfo&) override { g_log.push_back(name_ + " leave"); }
    void OnInitDialog(Kwpf::CMsgInfo& msg) override {
        window_ = GetDlgItem(msg.m_hDlg, id_);
        // The label is taken to be the sibling just before the control in window order, so in the
        // dialog template each label has to stand directly ahead of its control.
        title_ = GetWindow(window_, GW_HWNDPREV);
        if (id_ == kPaperSize) {
            for (const char16_t* paper : {u"Letter", u"A4", u"A5"}) {
                SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
            }
            // CB_SETCURSEL does not send CBN_SELCHANGE, so preselecting "Letter" neither writes a
            // setting nor asks for a refresh.
            SendMessageW(window_, CB_SETCURSEL, 0, 0);
        }
    }
    bool Refresh(Kwpf::CMsgInfo&) override {
        g_log.push_back(name_ + " refresh");
        return id_ == kPaperSize;
    }
    LRESULT OnCommand(Kwpf::CMsgInfo& msg) override {
        if (HIWORD(msg.m_wParam) == CBN_SELCHANGE) {
            WCHAR text[16];
            GetWindowTextW(window_, text, 16);
            std::u16string paper(text);
            // Each UTF-16 unit is cut down to one char, which is good enough for the ASCII paper
            // names that OnInitDialog adds.
            dataMgr_->SetOptionString("PaperSize", std::string(paper.begin(), paper.end()));
            Kwpf::PostRefresh(msg);
            dataMgr_->SetOptionString("Orientation", "PORTRAIT");
            // A second request within the same message. The test expects the pair to end in a
            // single RefreshFeatureStates call.
            Kwpf::PostRefresh(msg);
        }
        // Logged after both requests. A refresh that ran inside PostRefresh would put its entries
        // ahead of this one, so the order in the log proves that it was posted.
        g_log.push_back(name_ + " command " + std::to_string(HIWORD(msg.m_wParam)));
        return 0;
    }
    LRESULT OnHScroll(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnToolTipGetDispInfo(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnDateTimeChange(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnDeltaPos(Kwpf::CMsgInfo&) override {
        g_log.push_back(name_ + " deltapos");
        return 0;
    }
    LRESULT OnDrawItem(DRAWITEMSTRUCT*) override { return 0; }
    LRESULT OnCtlColorStatic(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnClick(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnDblClick(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnItemChanged(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnKeyDown(Kwpf::CMsgInfo&) override { return 0; }
    LRESULT OnContextMenu(Kwpf::CMsgInfo&) override {
        g_log.push_back(name_ + " context menu");
        return 1;
    }
    LRESULT OnHelp(Kwpf::CMsgInfo&) override {
        g_log.push_back(name_ + " help");
        return 1;
    }
    bool IsToolTipEnabled() override { return tooltip_; }
    std::string GetMnemonics() override { return keys_; }
    std::string GetFeatureName() override { return name_; }

    Kwpf::IDataMgr* dataMgr_;
    std::string name_;
    int id_;
    std::string keys_;
    bool initOk_;
    bool valid_ = true;
    bool tooltip_ = true;
    HWND window_ = nullptr;
    HWND title_ = nullptr;
};

// A display with nothing of its own.
class Display : public Kwpf::CDspBasic {
public:
    using CDspBasic::CDspBasic;
    int Create() override { return 0; }
};

// The Paper Options dialog as a display: its procedure hands every message to OnMessage.
class PaperDialog : public Kwpf::CDspBasic {
public:
    PaperDialog(Kwpf::CSystemUIInfo* ui, FakeDataMgr* dm) : CDspBasic(ui, dm, kDialog, 1), dm_(dm) {}
    int Create() override { return 0; }
    LRESULT OnInitDialog(Kwpf::CMsgInfo& msg) override {
        // The fake returns type 0 for each layout item, so this adds no control of its own and the
        // list holds the three added below. Their order decides which control gets a message first
        // and how the hot-key table reads.
        CreateControls();
        AddControl(new TestControl(dm_, "CB_PaperSize", kPaperSize, "S"));
        AddControl(new TestControl(dm_, "ED_Copies", kCopies, "C"));
        // AddControl takes ownership and runs Initialize. With failDuplex_ set, this control fails
        // there and is deleted, which leaves two controls.
        AddControl(new TestControl(dm_, "CK_Duplex", kDuplex, "B", !failDuplex_));
        // Comes last because it works on the controls added above. Its result becomes the answer
        // to WM_INITDIALOG, where 1 leaves the initial focus to the dialog manager.
        return InitControls(msg);
    }
    static INT_PTR CALLBACK Proc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
        PaperDialog* self;
        // The object arrives in lParam with this message alone. Later messages read it from
        // DWLP_USER, which this procedure does not set itself: it relies on the base class having
        // stored the pointer there.
        if (message == WM_INITDIALOG) {
            self = reinterpret_cast<PaperDialog*>(lParam);
            self->AttachWindow(dlg);
        } else {
            self = reinterpret_cast<PaperDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
        }
        // Windows sends a dialog some messages, such as WM_SETFONT, before WM_INITDIALOG. No
        // object is attached then, and FALSE leaves them to the default handling.
        if (!self) return FALSE;
        Kwpf::CMsgInfo msg(message, wParam, lParam, dlg);
        // For WM_INITDIALOG the return value itself is the answer about the focus, so it bypasses
        // DWLP_MSGRESULT.
        if (message == WM_INITDIALOG) return self->OnInitDialog(msg);
        LRESULT result = self->OnMessage(msg);
        if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            // Cancel closes without validation, while OK needs CanApply to agree. If it refuses,
            // the dialog stays open, yet the command still counts as handled.
            if (LOWORD(wParam) == IDCANCEL || self->CanApply(msg)) {
                // The controls are told before EndDialog, while their windows still exist.
                self->NotifyControlsClosing(msg);
                EndDialog(dlg, LOWORD(wParam));
            }
            return TRUE;
        }
        // A dialog procedure returns just whether it handled the message; the value for the sender
        // goes through DWLP_MSGRESULT. For messages other than the two named below, FALSE lets
        // default processing follow.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, result);
        return message == WM_NOTIFY || message == Kwpf::WM_DSP_REFRESH;
    }
    INT_PTR Run(HMODULE module) {
        // Modal, so it returns after EndDialog and the object on the caller's stack outlives the
        // window. The template number is the one the constructor read from the layout, 1101 here.
        return DialogBoxParamW(module, MAKEINTRESOURCEW(GetResourceId()), nullptr, Proc, reinterpret_cast<LPARAM>(this));
    }
    FakeDataMgr* dm_;
    // Read in OnInitDialog, so a test that wants the duplex control has to clear it before the
    // window is created.
    bool failDuplex_ = true;
};

class DspBaseTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        g_log.clear();
        KwPlat::ClearAnswers();
        // Counted before a dialog exists; TearDown compares against it to catch windows that a
        // test forgot to destroy.
        baseline_ = KwPlat::CountWindows();
        module_ = KwTest::LoadSampleDialogs();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks module_ for null.
        ASSERT_NE(module_, nullptr) << KwPlat::LastResourceLibraryRefusal();
        // ED_Copies has a Resource entry because the focus control is found through it: the name
        // leads to id 1211 and so to the window.
        dm_.resources = {{{kDialog, "Resource"}, 1101}, {{kDialog, "Name"}, 20710}, {{"ED_Copies", "Resource"}, kCopies}};
        dm_.strings = {{20710, u"Paper Options"}};
        dm_.children = {{kDialog, {"CB_PaperSize", "ED_Copies", "ST_Unknown"}}};
        // Units starts as "mm" while its default is "inch", so the first ApplyDefaultUnits has
        // something to write.
        dm_.settings = {{"PaperSize", "Letter"}, {"Units", "mm"}};
        dm_.defaults = {{"Units", {"inch"}}};
    }
    void TearDown() override {
        // Drops actions that a failed test left queued, so that they cannot run against the next
        // test's windows.
        KwPlat::ClearActions();
        if (module_) FreeLibrary(module_);
        EXPECT_EQ(KwPlat::CountWindows(), baseline_) << "windows left alive";
        KwPlat::ClearAnswers();
    }
    HMODULE module_ = nullptr;
    FakeDataMgr dm_;
    HostInfo host_;
    size_t baseline_ = 0;
};

TEST_F(DspBaseTest, TheLayoutGivesTemplateTitleAndHelpAndAMissingItemLeavesThemEmpty) {
    PaperDialog dialog(&host_, &dm_);
    EXPECT_EQ(dialog.GetResourceId(), 1101);
    EXPECT_EQ(dialog.GetTitle(), u"Paper Options");
    EXPECT_EQ(dialog.GetName(), kDialog);
    EXPECT_EQ(dialog.CanChangeSettings(), 1);
    // The fake throws for this name. The constructor has to absorb that and leave id 0 and an
    // empty title.
    Display unknown(&host_, &dm_, "DLG_Missing", 0);
    EXPECT_EQ(unknown.GetResourceId(), 0);
    EXPECT_EQ(unknown.GetTitle(), u"");
}

TEST_F(DspBaseTest, APickedPaperChangesTwoSettingsAndRefreshesOnceThenOkValidatesAndCloses) {
    PaperDialog dialog(&host_, &dm_);
    // Has to be set before Run, because InitControls looks the name up while the dialog starts.
    dialog.SetFocusControl("ED_Copies");
    // Opens a topic first, so that there is a viewer to close when the dialog ends.
    HtmlHelpW(nullptr, u"C:\\Drivers\\kwmf4500.chm::/paper_options.htm", HH_DISPLAY_TOPIC, 0);
    int focus = 0;
    size_t controls = 0;
    // Run blocks in the modal loop, so the user's steps are queued beforehand and carried out
    // inside it. A failed ASSERT in this lambda leaves just the lambda; the next action still
    // presses OK and the dialog ends.
    KwPlat::QueueAction([&] {
        HWND dlg = KwPlat::TopWindow();
        focus = GetDlgCtrlID(GetFocus());
        controls = dialog.ControlCount();
        g_log.clear();
        ASSERT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kPaperSize), u"A4"));
    });
    KwPlat::QueueAction([] { KwPlat::PressOk(KwPlat::TopWindow()); });
    EXPECT_EQ(dialog.Run(module_), IDOK);
    EXPECT_EQ(controls, 2u) << "the duplex control failed to initialise and was deleted";
    EXPECT_EQ(focus, kCopies) << "the focus control named by the display";
    EXPECT_EQ(dm_.writes, (std::vector<std::string>{"PaperSize=A4", "Orientation=PORTRAIT"}));
    EXPECT_EQ(dm_.refreshes, 1) << "two changes in one message post one refresh";
    // The sequence starts with the copies box losing the focus it was given, and ends with the
    // refreshes, which arrive after the command that asked for them has returned.
    const std::vector<std::string> expected = {
        "ED_Copies command 512",   // EN_KILLFOCUS: the focus leaves the copies box
        "CB_PaperSize command 3",  // CBN_SETFOCUS
        "CB_PaperSize command 7",  // CBN_DROPDOWN
        "CB_PaperSize command 9",  // CBN_SELENDOK
        "CB_PaperSize command 8",  // CBN_CLOSEUP
        "CB_PaperSize command 1",  // CBN_SELCHANGE
        "CB_PaperSize refresh",    "ED_Copies refresh",
    };
    // Guards the copy below against running past the end. Just the start of the log is compared,
    // since pressing OK and closing add further entries.
    ASSERT_GE(g_log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "ED_Copies leave"), g_log.end());
    EXPECT_EQ(KwPlat::GetHelpCalls().back().command, unsigned(HH_CLOSE_ALL)) << "the help viewer closed with it";
}

TEST_F(DspBaseTest, MessagesReachTheFirstControlThatOwnsTheirWindowOrId) {
    PaperDialog dialog(&host_, &dm_);
    // Has to precede CreateDialogParamW, which runs OnInitDialog before it returns.
    dialog.failDuplex_ = false;
    HWND dlg = CreateDialogParamW(module_, MAKEINTRESOURCEW(1101), nullptr, PaperDialog::Proc,
                                  reinterpret_cast<LPARAM>(&dialog));
    ASSERT_NE(dlg, nullptr);
    // A second control that claims the paper box's id comes later in the list: it never wins.
    auto* late = new TestControl(&dm_, "Late", kPaperSize, "L");
    dialog.AddControl(late);
    HWND paper = GetDlgItem(dlg, kPaperSize);
    HWND copies = GetDlgItem(dlg, kCopies);
    // The two halves disagree: wParam names the copies box, lParam the paper box. The paper
    // control stands earlier in the list and matches by window.
    Kwpf::CMsgInfo byWindow(WM_COMMAND, MAKEWPARAM(kCopies, EN_CHANGE), reinterpret_cast<LPARAM>(paper), dlg);
    EXPECT_EQ(dialog.FindControl(byWindow)->GetFeatureName(), "CB_PaperSize")
        << "a control that owns the target window wins over a later one that owns the id";
    // With no window in lParam the id alone decides, and both CB_PaperSize and Late claim 1210.
    Kwpf::CMsgInfo byId(WM_COMMAND, MAKEWPARAM(kPaperSize, CBN_DROPDOWN), 0, dlg);
    EXPECT_EQ(dialog.FindControl(byId)->GetFeatureName(), "CB_PaperSize") << "of two that own the id, the earlier";
    Kwpf::CMsgInfo idOnly(WM_COMMAND, MAKEWPARAM(kCopies, EN_CHANGE), 0, dlg);
    EXPECT_EQ(dialog.FindControl(idOnly)->GetFeatureName(), "ED_Copies");
    Kwpf::CMsgInfo nobody(WM_COMMAND, MAKEWPARAM(999, 0), 0, dlg);
    EXPECT_EQ(dialog.FindControl(nobody), nullptr);
    EXPECT_EQ(dialog.OnMessage(nobody), 0);

    // Spinning the copies reaches its control through WM_NOTIFY UDN_DELTAPOS (by id).
    g_log.clear();
    ShowWindow(dlg, SW_SHOW);
    ASSERT_TRUE(KwPlat::Spin(GetDlgItem(dlg, 1212), 1));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ED_Copies deltapos"), 0) << "the spin's own id is 1212";
    // Help and a context menu on a control's label reach the control through its title window.
    HWND label = GetWindow(paper, GW_HWNDPREV);
    // The control id is -1, which no control owns, so the label's window is the one thing that can
    // match. It is the title_ that the paper control found in OnInitDialog.
    HELPINFO help{sizeof help, HELPINFO_WINDOW, -1, label, 0, {0, 0}};
    SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(g_log.back(), "CB_PaperSize help");
    ASSERT_TRUE(KwPlat::RightClick(GetDlgItem(dlg, kDuplex)));  // a button passes the request to the dialog
    EXPECT_EQ(g_log.back(), "CK_Duplex context menu");
    g_log.clear();
    ASSERT_TRUE(KwPlat::RightClick(copies));
    EXPECT_EQ(g_log, std::vector<std::string>{}) << "an edit box shows its own menu";

    // The hot-key table is the controls' access keys in list order.
    SendMessageW(dlg, Kwpf::WM_DSP_HOTKEYTABLE, 0, 0);
    // S, C, B and L come from the paper, copies, duplex and late controls, joined without a
    // separator.
    EXPECT_EQ(dm_.settings["HotKeyTable"], "SCBL");
    // A modeless dialog is closed with DestroyWindow, and TearDown would otherwise count it as
    // left alive.
    DestroyWindow(dlg);
    Display empty(&host_, &dm_, "DLG_Empty", 1);
    Kwpf::CMsgInfo keys(Kwpf::WM_DSP_HOTKEYTABLE, 0, 0, nullptr);
    empty.OnMessage(keys);
    // The earlier value was "SCBL", so an empty string proves that a display without controls
    // still writes the table.
    EXPECT_EQ(dm_.settings["HotKeyTable"], "");
}

TEST_F(DspBaseTest, TooltipsFollowTheSettingAndTheFocusControlNeedsItsResource) {
    // Just "Off" takes the tooltip away; a setting that cannot be read counts as on.
    struct Case {
        const char* setting;  // null: the setting is missing
        const char* expected;
    } cases[] = {{"Off", "T without tooltip"}, {"On", "T with tooltip"}, {nullptr, "T with tooltip"}};
    for (const Case& c : cases) {
        // The fake is shared by all passes, so the value of the previous case has to go before the
        // next is set.
        dm_.settings.erase("pfsst_UseToolTip");
        if (c.setting) dm_.settings["pfsst_UseToolTip"] = c.setting;
        Display display(&host_, &dm_, kDialog, 1);
        auto* control = new TestControl(&dm_, "T", 5, "");
        // Set before AddControl, because Initialize runs inside that call and logs whether it was
        // handed a tooltip.
        control->tooltip_ = display.IsToolTipEnabled();
        g_log.clear();
        display.AddControl(control);
        EXPECT_EQ(g_log.front(), c.expected) << (c.setting ? c.setting : "missing");
    }
    Display display(&host_, &dm_, kDialog, 1);
    // The lookup of this name throws in the fake. InitControls has to survive it and answer 1, the
    // same as for an empty name.
    display.SetFocusControl("ST_NoResource");
    Kwpf::CMsgInfo init(WM_INITDIALOG, 0, 0, nullptr);
    EXPECT_EQ(display.InitControls(init), 1) << "no resource: no focus set";
    display.SetFocusControl("");
    EXPECT_EQ(display.InitControls(init), 1);
}

TEST_F(DspBaseTest, DefaultUnitsAreWrittenOnlyWhenTheyDiffer) {
    Display display(&host_, &dm_, kDialog, 1);
    display.ApplyDefaultUnits();
    EXPECT_EQ(dm_.writes, std::vector<std::string>{"Units=inch"});
    display.ApplyDefaultUnits();
    EXPECT_EQ(dm_.writes.size(), 1u) << "already at its default";
    // Without a current value there is nothing to compare with, so no write follows although the
    // default is known.
    dm_.settings.erase("Units");
    display.ApplyDefaultUnits();
    EXPECT_EQ(dm_.writes.size(), 1u) << "the current value cannot be read";
}

}  // namespace
