// Short scripted sessions on a dialog that holds every control kind the user interface uses:
// what the dialog procedure hears, in which order, when a person picks, types, slides and spins;
// and that closing the dialog leaves nothing alive.
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dlgbuilder.h"
#include "testmachine.h"

namespace {

enum : int {
    kName = 10,
    kPaper = 11,
    kCopiesEdit = 12,
    kCopiesSpin = 13,
    kDarkness = 14,
    kBins = 15,
    kFonts = 16,
    kTree = 17,
    kTabs = 18,
    kStaple = 19,
    kFormName = 20,
};

std::vector<BYTE> EveryControlTemplate() {
    using KwTest::DialogItem;
    return KwTest::DialogTemplate(
        WS_POPUP | WS_CAPTION | DS_MODALFRAME, u"Every control",
        {
            DialogItem{WS_TABSTOP, 2, 2, 296, 14, kTabs, 0, u"", u"SysTabControl32"},
            DialogItem{ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 20, 100, 14, kName, 0x81, u""},
            DialogItem{CBS_DROPDOWNLIST | WS_TABSTOP, 50, 38, 100, 80, kPaper, 0x85, u""},
            DialogItem{CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP, 160, 38, 100, 80, kFormName, 0x85, u""},
            DialogItem{ES_NUMBER | WS_BORDER | WS_TABSTOP, 50, 56, 40, 14, kCopiesEdit, 0x81, u""},
            DialogItem{UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 14, kCopiesSpin, 0,
                       u"", u"msctls_updown32"},
            DialogItem{TBS_AUTOTICKS | WS_TABSTOP, 50, 74, 100, 16, kDarkness, 0, u"", u"msctls_trackbar32"},
            DialogItem{LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 160, 56, 80, 40, kBins, 0x83, u""},
            DialogItem{LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 7, 100, 140, 60, kFonts, 0, u"",
                       u"SysListView32"},
            DialogItem{TVS_HASBUTTONS | WS_BORDER | WS_TABSTOP, 160, 100, 130, 60, kTree, 0, u"", u"SysTreeView32"},
            DialogItem{BS_AUTOCHECKBOX | WS_TABSTOP, 7, 170, 80, 10, kStaple, 0x80, u"&Staple"},
            DialogItem{BS_DEFPUSHBUTTON | WS_TABSTOP, 190, 180, 50, 14, IDOK, 0x80, u"OK"},
            DialogItem{BS_PUSHBUTTON | WS_TABSTOP, 245, 180, 50, 14, IDCANCEL, 0x80, u"Cancel"},
        },
        300, 200);
}

// What the dialog procedure heard, one line a notification.
std::vector<std::string> g_heard;
HWND g_tip = nullptr;
bool g_refuseSpin = false;

std::string Named(int code) {
    switch (code) {
    case UDN_DELTAPOS: return "UDN_DELTAPOS";
    case LVN_ITEMCHANGING: return "LVN_ITEMCHANGING";
    case LVN_ITEMCHANGED: return "LVN_ITEMCHANGED";
    case LVN_KEYDOWN: return "LVN_KEYDOWN";
    case NM_CLICK: return "NM_CLICK";
    case NM_DBLCLK: return "NM_DBLCLK";
    case TVN_SELCHANGINGW: return "TVN_SELCHANGING";
    case TVN_SELCHANGEDW: return "TVN_SELCHANGED";
    case TCN_SELCHANGING: return "TCN_SELCHANGING";
    case TCN_SELCHANGE: return "TCN_SELCHANGE";
    case TTN_GETDISPINFOW: return "TTN_GETDISPINFO";
    default: return std::to_string(code);
    }
}

std::string CommandName(int id, int code) {
    static const char* const combo[] = {"",        "CBN_SELCHANGE", "CBN_DBLCLK",   "CBN_SETFOCUS",
                                        "CBN_KILLFOCUS", "CBN_EDITCHANGE", "CBN_EDITUPDATE", "CBN_DROPDOWN",
                                        "CBN_CLOSEUP",   "CBN_SELENDOK",   "CBN_SELENDCANCEL"};
    if ((id == kPaper || id == kFormName) && code >= 1 && code <= 10) return combo[code];
    if (id == kBins && code == LBN_SELCHANGE) return "LBN_SELCHANGE";
    if (id == kBins && code == LBN_SETFOCUS) return "LBN_SETFOCUS";
    if (id == kBins && code == LBN_KILLFOCUS) return "LBN_KILLFOCUS";
    switch (code) {
    case EN_SETFOCUS: return "EN_SETFOCUS";
    case EN_KILLFOCUS: return "EN_KILLFOCUS";
    case EN_CHANGE: return "EN_CHANGE";
    case EN_UPDATE: return "EN_UPDATE";
    case BN_CLICKED: return "BN_CLICKED";
    default: return std::to_string(code);
    }
}

INT_PTR CALLBACK EveryProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        for (const char16_t* paper : {u"Letter", u"A4", u"Legal"}) {
            SendDlgItemMessageW(dlg, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        }
        SendDlgItemMessageW(dlg, kPaper, CB_SETCURSEL, 0, 0);
        SendDlgItemMessageW(dlg, kFormName, CB_LIMITTEXT, 8, 0);
        SendDlgItemMessageW(dlg, kCopiesSpin, UDM_SETRANGE32, 1, 999);
        SendDlgItemMessageW(dlg, kCopiesSpin, UDM_SETPOS32, 0, 998);
        SendDlgItemMessageW(dlg, kDarkness, TBM_SETRANGEMIN, FALSE, -3);
        SendDlgItemMessageW(dlg, kDarkness, TBM_SETRANGEMAX, FALSE, 3);
        for (const char16_t* bin : {u"Auto", u"Tray 1", u"Tray 2"}) {
            SendDlgItemMessageW(dlg, kBins, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(bin));
        }
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 90;
        column.pszText = const_cast<LPWSTR>(u"Font");
        SendDlgItemMessageW(dlg, kFonts, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (const char16_t* font : {u"Arial", u"Courier", u"Times"}) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = 99;
            item.pszText = const_cast<LPWSTR>(font);
            SendDlgItemMessageW(dlg, kFonts, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPWSTR>(u"Paper");
        auto paper = reinterpret_cast<HTREEITEM>(SendDlgItemMessageW(dlg, kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        ins.hParent = paper;
        ins.item.pszText = const_cast<LPWSTR>(u"Size");
        SendDlgItemMessageW(dlg, kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
        ins.hParent = TVI_ROOT;
        ins.item.pszText = const_cast<LPWSTR>(u"Finishing");
        SendDlgItemMessageW(dlg, kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
        for (const char16_t* tab : {u"Basic", u"Paper", u"Advanced"}) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(tab);
            SendDlgItemMessageW(dlg, kTabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
        }
        g_tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dlg, nullptr, nullptr,
                                nullptr);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dlg;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, kStaple));
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(g_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return TRUE;
    }
    case WM_COMMAND:
        g_heard.push_back(std::to_string(LOWORD(wParam)) + " " + CommandName(LOWORD(wParam), HIWORD(wParam)));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        std::string line = std::to_string(hdr->idFrom) + " " + Named(static_cast<int>(hdr->code));
        if (hdr->code == static_cast<UINT>(UDN_DELTAPOS)) {
            auto* ud = reinterpret_cast<NMUPDOWN*>(lParam);
            line += " " + std::to_string(ud->iPos) + (ud->iDelta > 0 ? "+" : "") + std::to_string(ud->iDelta);
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, g_refuseSpin);
        } else if (hdr->code == static_cast<UINT>(LVN_ITEMCHANGED) || hdr->code == static_cast<UINT>(LVN_ITEMCHANGING)) {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
            line += " " + std::to_string(lv->iItem) + " " + std::to_string(lv->uOldState) + ">" +
                    std::to_string(lv->uNewState);
        } else if (hdr->code == static_cast<UINT>(TVN_SELCHANGEDW)) {
            line += reinterpret_cast<NMTREEVIEWW*>(lParam)->action == TVC_BYMOUSE ? " by mouse" : " ?";
        } else if (hdr->code == static_cast<UINT>(TTN_GETDISPINFOW)) {
            auto* disp = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            disp->lpszText = const_cast<LPWSTR>(u"Staples the pages in one corner");
        } else if (hdr->code == static_cast<UINT>(LVN_KEYDOWN)) {
            line += " vk=" + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey);
        }
        g_heard.push_back(line);
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        static const char* const codes[] = {"LINEUP", "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                            "THUMBTRACK", "TOP", "BOTTOM", "END"};
        int code = LOWORD(wParam);
        g_heard.push_back(std::string(msg == WM_HSCROLL ? "H " : "V ") + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) +
                          " " + (code <= 8 ? codes[code] : "?") + " " + std::to_string(static_cast<short>(HIWORD(wParam))));
        return TRUE;
    }
    case WM_DESTROY:
        DestroyWindow(g_tip);
        return FALSE;
    default:
        return FALSE;
    }
}

class CommonControlsTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        g_heard.clear();
        g_refuseSpin = false;
        baseline_ = KwPlat::CountWindows();
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\every.dlg"), ToString(EveryControlTemplate()));
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\kwevery.dll"), "KWRESLIB 1\n[dialogs]\n300 = file:every.dlg\n");
        module_ = LoadLibraryExW(u"C:\\Drivers\\kwevery.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(module_, nullptr) << KwPlat::LastResourceLibraryRefusal();
    }
    void TearDown() override {
        KwPlat::ClearActions();
        KwPlat::ClearAnswers();
        if (module_) FreeLibrary(module_);
        EXPECT_EQ(KwPlat::CountWindows(), baseline_) << "windows left alive";
    }
    static std::string ToString(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // Runs the dialog modally: `act` plays the person (the dialog is its argument), then OK.
    INT_PTR Session(const std::function<void(HWND)>& act) {
        KwPlat::QueueAction([act] {
            HWND dlg = KwPlat::TopWindow();
            g_heard.clear();  // what WM_INITDIALOG's own settings caused is not the person's doing
            act(dlg);
        });
        KwPlat::QueueAction([] { KwPlat::PressOk(KwPlat::TopWindow()); });
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(300), nullptr, EveryProc, 0);
    }
    HMODULE module_ = nullptr;
    size_t baseline_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(CommonControlsTest, PickingAComboItemDropsPicksClosesThenChanges) {
    std::string before, after;
    EXPECT_EQ(Session([&](HWND dlg) {
                  HWND paper = GetDlgItem(dlg, kPaper);
                  ASSERT_TRUE(KwPlat::PickText(paper, u"Legal"));
                  EXPECT_EQ(SendMessageW(paper, CB_GETCURSEL, 0, 0), 2);
                  WCHAR text[16];
                  GetWindowTextW(paper, text, 16);
                  EXPECT_EQ(std::u16string(text), u"Legal");
                  ASSERT_TRUE(KwPlat::CancelPick(paper));
                  EXPECT_EQ(SendMessageW(paper, CB_GETCURSEL, 0, 0), 2) << "a cancelled pick changes nothing";
                  EXPECT_FALSE(KwPlat::Pick(paper, 3)) << "there is no fourth paper";
              }),
              IDOK);
    Lines expected = {"11 CBN_SETFOCUS", "11 CBN_DROPDOWN",     "11 CBN_SELENDOK", "11 CBN_CLOSEUP",
                      "11 CBN_SELCHANGE", "11 CBN_DROPDOWN",    "11 CBN_SELENDCANCEL", "11 CBN_CLOSEUP"};
    ASSERT_GE(g_heard.size(), expected.size());
    EXPECT_EQ(Lines(g_heard.begin(), g_heard.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(CommonControlsTest, TypingIntoAnEditableComboIsCutAtItsLimit) {
    std::u16string typed;
    Session([&](HWND dlg) {
        HWND form = GetDlgItem(dlg, kFormName);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(form, &info));
        ASSERT_NE(info.hwndItem, form) << "an editable combo box types into its edit child";
        EXPECT_TRUE(KwPlat::TypeText(info.hwndItem, u"Invoice-2026"));
        WCHAR text[32];
        GetWindowTextW(form, text, 32);
        typed = text;
    });
    EXPECT_EQ(typed, u"Invoice-") << "CB_LIMITTEXT 8 holds typing to eight characters";
    Lines expected = {"20 CBN_SETFOCUS", "20 CBN_EDITUPDATE", "20 CBN_EDITCHANGE"};
    ASSERT_GE(g_heard.size(), 3u);
    EXPECT_EQ(Lines(g_heard.begin(), g_heard.begin() + 3), expected);
    EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), "20 CBN_EDITCHANGE"), 8);
}

TEST_F(CommonControlsTest, TypingThenLeavingAnEditTellsUpdateChangeThenKillFocus) {
    Session([](HWND dlg) {
        KwPlat::TypeText(GetDlgItem(dlg, kName), u"Jo");
        KwPlat::Click(GetDlgItem(dlg, kStaple));
    });
    Lines expected = {"10 EN_SETFOCUS", "10 EN_UPDATE", "10 EN_CHANGE", "10 EN_UPDATE",
                      "10 EN_CHANGE",   "10 EN_KILLFOCUS", "19 BN_CLICKED"};
    ASSERT_GE(g_heard.size(), expected.size());
    EXPECT_EQ(Lines(g_heard.begin(), g_heard.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(CommonControlsTest, SlidingDragsTheThumbThenStepsWhatThePixelsMiss) {
    LRESULT pos = 0;
    Session([&](HWND dlg) {
        HWND slider = GetDlgItem(dlg, kDarkness);
        ASSERT_TRUE(KwPlat::Slide(slider, 2));
        pos = SendMessageW(slider, TBM_GETPOS, 0, 0);
        g_heard.push_back("--");
        ASSERT_TRUE(KwPlat::PressKey(slider, VK_PRIOR));  // a page is bigger than the range: to the start
    });
    EXPECT_EQ(pos, 2);
    // The thumb at 0 on a -3..3 range is dragged right; the move reports each new position.
    Lines expected = {"H 14 THUMBTRACK 1", "H 14 THUMBTRACK 2", "H 14 THUMBPOSITION 2", "H 14 END 0", "--",
                      "H 14 PAGEUP 0",     "H 14 END 0"};
    ASSERT_GE(g_heard.size(), expected.size());
    EXPECT_EQ(Lines(g_heard.begin(), g_heard.begin() + static_cast<long>(expected.size())), expected);
}

TEST_F(CommonControlsTest, SpinningAsksTheParentThenMovesStopsAtTheEndAndShowsInTheBuddy) {
    std::u16string shown;
    LRESULT refused = 0;
    Session([&](HWND dlg) {
        HWND spin = GetDlgItem(dlg, kCopiesSpin);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(dlg, kCopiesEdit));
        ASSERT_TRUE(KwPlat::Spin(spin, 2));  // 998 -> 999, then held at the end
        WCHAR text[16];
        GetDlgItemTextW(dlg, kCopiesEdit, text, 16);
        shown = text;
        g_refuseSpin = true;
        KwPlat::Spin(spin, -1);
        refused = SendMessageW(spin, UDM_GETPOS32, 0, 0);
    });
    EXPECT_EQ(shown, u"999");
    EXPECT_EQ(refused, 999) << "a refused UDN_DELTAPOS keeps the position";
    Lines expected = {"13 UDN_DELTAPOS 998+1", "12 EN_UPDATE", "12 EN_CHANGE", "V 13 THUMBPOSITION 999", "V 13 END 999",
                      "13 UDN_DELTAPOS 999+1", "V 13 THUMBPOSITION 999", "V 13 END 999",
                      "13 UDN_DELTAPOS 999-1", "V 13 THUMBPOSITION 999", "V 13 END 999", "1 BN_CLICKED"};
    EXPECT_EQ(g_heard, expected);
}

TEST_F(CommonControlsTest, ListsTreesAndTabsTellTheirParentWhatWasPicked) {
    Session([](HWND dlg) {
        ASSERT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kBins), u"Tray 2"));
        ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFonts), 1));
        ASSERT_TRUE(KwPlat::PressKey(GetDlgItem(dlg, kFonts), VK_DOWN));
        EXPECT_FALSE(KwPlat::PickText(GetDlgItem(dlg, kTree), u"Size")) << "inside a collapsed branch";
        ASSERT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kTree), u"Finishing"));
        ASSERT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kTabs), u"Advanced"));
    });
    const Lines expected = {
        "15 LBN_SETFOCUS", "15 LBN_SELCHANGE", "15 LBN_KILLFOCUS",
        "16 LVN_ITEMCHANGING 1 0>3", "16 LVN_ITEMCHANGED 1 0>3", "16 NM_CLICK",
        "16 LVN_KEYDOWN vk=40",
        "16 LVN_ITEMCHANGING 1 3>1", "16 LVN_ITEMCHANGED 1 3>1",  // the selection leaves item 1
        "16 LVN_ITEMCHANGING 1 1>0", "16 LVN_ITEMCHANGED 1 1>0",  // then its focus
        "16 LVN_ITEMCHANGING 2 0>3", "16 LVN_ITEMCHANGED 2 0>3",
        "17 TVN_SELCHANGING",        "17 TVN_SELCHANGED by mouse", "17 NM_CLICK",
        "18 TCN_SELCHANGING",        "18 TCN_SELCHANGE",
    };
    ASSERT_GE(g_heard.size(), expected.size());
    EXPECT_EQ(Lines(g_heard.begin(), g_heard.begin() + static_cast<long>(expected.size())), expected);
}

// An item's rectangle is its row as the tree shows it (none inside a collapsed branch); an item
// scrolled out of sight is brought back as the last or first row shown.
TEST_F(CommonControlsTest, ATreeItemsRectangleIsItsRowAndEnsureVisibleScrollsToIt) {
    Session([](HWND dlg) {
        HWND tree = GetDlgItem(dlg, kTree);
        auto next = [&](UINT flag, HTREEITEM from) {
            const LRESULT found = SendMessageW(tree, TVM_GETNEXTITEM, flag, reinterpret_cast<LPARAM>(from));
            return reinterpret_cast<HTREEITEM>(found);
        };
        auto rectOf = [&](HTREEITEM item, bool textOnly, RECT& r) {
            std::memcpy(&r, &item, sizeof item);
            return SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r)) != 0;
        };
        HTREEITEM paper = next(TVGN_ROOT, nullptr);
        HTREEITEM finishing = next(TVGN_NEXT, paper);
        HTREEITEM last = finishing;
        for (int i = 0; i < 10; ++i) {
            TVINSERTSTRUCTW ins{};
            ins.hParent = TVI_ROOT;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT;
            ins.item.pszText = const_cast<LPWSTR>(u"More");
            last = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        }
        RECT client{};
        GetClientRect(tree, &client);
        RECT row{};
        RECT text{};
        ASSERT_TRUE(rectOf(finishing, false, row));
        ASSERT_TRUE(rectOf(finishing, true, text));
        EXPECT_EQ(row.bottom - row.top, 16);
        EXPECT_EQ(row.top, 2 + 16) << "the second row, under the border";
        EXPECT_EQ(row.right, client.right);
        EXPECT_TRUE(text.left > 0 && text.right > text.left && text.right < client.right && text.top == row.top);
        EXPECT_FALSE(rectOf(next(TVGN_CHILD, paper), false, row)) << "inside a collapsed branch";

        ASSERT_TRUE(rectOf(last, false, row));
        ASSERT_GT(row.bottom, client.bottom) << "the tree is too high for the test";
        EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last)));
        ASSERT_TRUE(rectOf(last, false, row));
        EXPECT_TRUE(row.bottom <= client.bottom - 2 && row.bottom + 16 > client.bottom - 2)
            << "the last whole row above the border";
        EXPECT_FALSE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last))) << "already shown";
        ASSERT_TRUE(rectOf(paper, false, row));
        EXPECT_LT(row.top, 0);
        EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(paper)));
        ASSERT_TRUE(rectOf(paper, false, row));
        EXPECT_EQ(row.top, 2) << "the first row shown";
    });
}

TEST_F(CommonControlsTest, TheTreeDumpShowsWhatEachControlHolds) {
    std::string tree;
    std::u16string tip;
    bool hovered = false;
    Session([&](HWND dlg) {
        KwPlat::Pick(GetDlgItem(dlg, kTabs), 1);
        KwPlat::Check(GetDlgItem(dlg, kStaple), true);
        hovered = KwPlat::Hover(GetDlgItem(dlg, kStaple), tip);
        tree = KwPlat::DumpWindowTree(dlg);
    });
    EXPECT_TRUE(hovered);
    EXPECT_EQ(tip, u"Staples the pages in one corner");
    EXPECT_NE(std::find_if(g_heard.begin(), g_heard.end(),
                           [](const std::string& l) { return l.find(" TTN_GETDISPINFO") != std::string::npos; }),
              g_heard.end())
        << "the tooltip asked the dialog for the text";
    EXPECT_NE(tree.find("SysTabControl32 #18 \"\" (3,3 444x23) sel=1\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("ComboBox #11 \"Letter\" (75,62 150x20) sel=0\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  ComboBox #20 \"\" (240,62 150x20) sel=-1\n    Edit #1001 \"\" (0,0 133x20)"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("Edit #12 \"998\" (75,91 45x23)\n"), std::string::npos) << "the spin takes its width off the buddy\n"
                                                                           << tree;
    EXPECT_NE(tree.find("msctls_updown32 #13 \"\" (120,91 15x23) pos=998\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("msctls_trackbar32 #14 \"\" (75,120 150x26) pos=0\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("SysTreeView32 #17 \"\" (240,163 195x98)\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Button #19 \"&Staple\" (11,276 120x16) focus checked\n"), std::string::npos) << tree;
}

TEST_F(CommonControlsTest, APopupMenuAndAMessageBoxAreAnsweredByScriptAndRecorded) {
    static UINT chosen = 0;
    static int answer = 0;
    chosen = 0;
    answer = 0;
    size_t menus = KwPlat::CountMenus();
    KwPlat::AnswerMenuText(u"Restore &Defaults");
    KwPlat::AnswerMessageBox(IDYES);
    Session([](HWND dlg) {
        HMENU menu = CreatePopupMenu();
        HMENU more = CreatePopupMenu();
        AppendMenuW(more, MF_STRING, 301, u"&About");
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        mi.fType = MFT_STRING;
        mi.wID = 300;
        mi.dwTypeData = const_cast<LPWSTR>(u"Restore &Defaults");
        InsertMenuItemW(menu, 0, TRUE, &mi);
        mi.fType = MFT_SEPARATOR;
        InsertMenuItemW(menu, 1, TRUE, &mi);
        mi.fType = MFT_STRING;
        mi.fState = MFS_GRAYED;
        mi.wID = 302;
        mi.dwTypeData = const_cast<LPWSTR>(u"Help");
        InsertMenuItemW(menu, 2, TRUE, &mi);
        mi.fState = 0;
        mi.hSubMenu = more;
        mi.dwTypeData = const_cast<LPWSTR>(u"More");
        InsertMenuItemW(menu, 3, TRUE, &mi);
        chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 50, 0, dlg, nullptr));
        if (chosen == 300) {
            answer = MessageBoxW(dlg, u"Restore every setting?", u"Printing Preferences", MB_YESNO | MB_ICONINFORMATION);
        }
        KwPlat::AnswerMenu(302);  // greyed: a person cannot choose it
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, dlg, nullptr), 0);
        DestroyMenu(menu);
    });
    EXPECT_EQ(chosen, 300u);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(KwPlat::CountMenus(), menus) << "the sub-menu went with its menu";
    auto shown = KwPlat::GetMenus();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].x, 40);
    EXPECT_EQ(shown[0].chosen, 300u);
    EXPECT_EQ(shown[0].items, (std::vector<std::string>{"Restore &Defaults #300", "----", "Help #302 grayed", "More",
                                                        "  &About #301"}));
    EXPECT_EQ(shown[1].chosen, 0u);
    auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Restore every setting?");
    EXPECT_EQ(boxes[0].style, UINT(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[0].answer, IDYES);
}

TEST_F(CommonControlsTest, CancelEndsTheModalLoopAndEveryControlGoes) {
    KwPlat::QueueAction([] { KwPlat::PickText(GetDlgItem(KwPlat::TopWindow(), kPaper), u"A4"); });
    KwPlat::QueueAction([] { KwPlat::PressCancel(KwPlat::TopWindow()); });
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(300), nullptr, EveryProc, 0), IDCANCEL);
    // TearDown checks that the tooltip, the combo box's edit child and every control are gone.
}

// Ctrl-clicks add to a list view's selection or take an item out of it; a list with a single
// selection keeps one. The selected items as LVM_GETNEXTITEM with LVNI_SELECTED walks them.
TEST_F(CommonControlsTest, CtrlClicksGrowAListViewSelectionUnlessItTakesOne) {
    struct Case {
        bool single;
        std::vector<int> selected;  // after: click Arial, ctrl-click Times, ctrl-click Courier
        std::vector<int> afterUnpick;  // then a ctrl-click on Times again
        int focused;
    };
    const Case cases[] = {
        {false, {0, 1, 2}, {0, 1}, 2},
        {true, {1}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.single ? "single selection" : "several");
        std::vector<int> selected, afterUnpick;
        LRESULT count = -1, countAfter = -1, focused = -2;
        const auto walk = [](HWND list) {
            std::vector<int> rows;
            for (LRESULT i = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); i >= 0;
                 i = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)) {
                rows.push_back(static_cast<int>(i));
            }
            return rows;
        };
        Session([&](HWND dlg) {
            HWND list = GetDlgItem(dlg, kFonts);
            LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
            SetWindowLongPtrW(list, GWL_STYLE, c.single ? style | LVS_SINGLESEL : style & ~LVS_SINGLESEL);
            ASSERT_TRUE(KwPlat::PickText(list, u"Arial"));
            ASSERT_TRUE(KwPlat::CtrlPickText(list, u"Times"));
            ASSERT_TRUE(KwPlat::CtrlPick(list, 1));
            selected = walk(list);
            count = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
            ASSERT_TRUE(KwPlat::CtrlPickText(list, u"Times"));
            afterUnpick = walk(list);
            countAfter = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0);
            focused = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
            EXPECT_FALSE(KwPlat::CtrlPick(list, 3)) << "no such row";
            EXPECT_FALSE(KwPlat::CtrlPick(GetDlgItem(dlg, kBins), 0)) << "not a list view";
        });
        // Items were inserted at the end each time: Arial 0, Courier 1, Times 2.
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(count, static_cast<LRESULT>(c.selected.size()));
        EXPECT_EQ(afterUnpick, c.afterUnpick);
        EXPECT_EQ(countAfter, static_cast<LRESULT>(c.afterUnpick.size()));
        EXPECT_EQ(focused, c.focused);
    }
}

// A popup menu can be pictured while it is open, before the answer closes it: one row a
// string item, a thin one a separator; the grayed item drawn lighter than the others.
TEST_F(CommonControlsTest, AnOpenPopupMenuIsPicturedBeforeItIsAnswered) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kwpf-menu-" + std::to_string(GetCurrentProcessId()) + ".png")).string();
    std::vector<std::string> events;
    KwPlat::SetMenuShownHook([&](HMENU menu) {
        events.push_back(KwPlat::SaveMenuPng(menu, path) ? "pictured" : "not pictured");
    });
    HMENU menu = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 301, u"About");
    AppendMenuW(menu, MF_STRING, 300, u"Restore Defaults");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 302, u"Restore Defaults");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More");
    KwPlat::AnswerMenu(300);
    Session([&](HWND dlg) {
        const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, dlg, nullptr);
        events.push_back("chose " + std::to_string(chosen));
    });
    KwPlat::SetMenuShownHook(nullptr);
    const HMENU gone = menu;
    DestroyMenu(menu);
    EXPECT_FALSE(KwPlat::SaveMenuPng(gone, path)) << "no menu";
    EXPECT_EQ(events, (std::vector<std::string>{"pictured", "chose 300"}));
    KwPlat::WindowPicture picture;
    ASSERT_TRUE(KwPlat::LoadPicturePng(path, picture));
    std::filesystem::remove(path);
    EXPECT_EQ(picture.height, 2 + 3 * 20 + 8 + 2);
    EXPECT_GT(picture.width, 80);
    // The darkness of a row's pixels: the same text, once enabled and once grayed.
    const auto ink = [&](int top) {
        long sum = 0;
        for (int y = top; y < top + 20; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t p = picture.pixels[static_cast<size_t>(y * picture.width + x)];
                sum += 255 * 3 - static_cast<long>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
            }
        }
        return sum;
    };
    const long enabled = ink(2), grayed = ink(2 + 20 + 8);
    EXPECT_GT(grayed, 0);
    EXPECT_GT(enabled, grayed + grayed / 4) << "the grayed row is drawn lighter";
}

}  // namespace
