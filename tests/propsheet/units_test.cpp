// The parts of the sheets that stand alone: the platform's property sheet and its notifications,
// the sheet object's dispatcher, the status program's counter, its command line, and what a
// protected-mode opening removes.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "base/strutil.h"
#include "propsheet/propsheet.h"
#include "settings/userregistry.h"
#include "testmachine.h"

namespace {

// ---- The platform's property sheet -------------------------------------------------------------

struct PageLog {
    // RecordingPage appends one entry per event in order of arrival, made of the event's name and
    // the page's number, such as "killactive 1". The tests mostly compare the whole list, so an
    // extra, missing or misplaced notification fails them.
    std::vector<std::string> events;
    int refuseLeave = 0;  // how many PSN_KILLACTIVE to answer TRUE
    int refuseApply = 0;  // how many PSN_APPLY to answer PSNRET_INVALID
};
// The dialog procedure is a plain callback with no fixture at hand, so it reaches the log through
// this pointer. It is valid only between SetUp and TearDown, and RecordingPage dereferences it
// unchecked, so no page may be created outside that span.
PageLog* g_log = nullptr;

INT_PTR CALLBACK RecordingPage(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // WM_INITDIALOG brings the page record in lParam, but later notifications do not. The
        // page's number is therefore put into DWLP_USER, from where the WM_NOTIFY branch reads it
        // back.
        auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, page->lParam);
        g_log->events.push_back("init " + std::to_string(page->lParam));
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    const std::string page = std::to_string(GetWindowLongPtrW(window, DWLP_USER));
    LRESULT answer = 0;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE: g_log->events.push_back("setactive " + page); break;
    case PSN_KILLACTIVE:
        g_log->events.push_back("killactive " + page);
        // The count goes down with each refusal, so a value of 1 refuses the first attempt and
        // lets the next one through. refuseApply below works the same way.
        if (g_log->refuseLeave > 0) {
            --g_log->refuseLeave;
            answer = TRUE;
        }
        break;
    case PSN_APPLY:
        g_log->events.push_back("apply " + page);
        if (g_log->refuseApply > 0) {
            --g_log->refuseApply;
            answer = PSNRET_INVALID;
        }
        break;
    case PSN_QUERYCANCEL: g_log->events.push_back("querycancel " + page); break;
    case PSN_RESET: g_log->events.push_back("reset " + page); break;
    // Other notifications are neither answered nor logged, which keeps the expected lists down to
    // the five codes above and the init entry.
    default: return FALSE;
    }
    // A dialog procedure's return value only says that the message was handled; the answer to the
    // notification itself travels in DWLP_MSGRESULT. Zero lets the page be left, the apply succeed
    // and the cancel go ahead.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
    return TRUE;
}

class PlatformSheetTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwTest::MachineTest::SetUp();
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"Sheet Printer"));
        const std::u16string folder = KwPlat::GetDriverFolder();
        // Loaded as data only, because the library serves as the source of the dialog templates
        // and RecordingPage is the procedure behind both pages.
        library_ = LoadLibraryExW((folder + u"kwmf4500lay.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library_, nullptr);
        g_log = &log_;
    }
    void TearDown() override {
        KwPlat::ClearActions();
        g_log = nullptr;
        // TearDown also runs after a failed assertion in SetUp, so the library may not have been
        // loaded.
        if (library_) FreeLibrary(library_);
    }

    // Shows a sheet of two pages and returns what PropertySheetW returned: 1 after OK, 0 after
    // Cancel and -1 when nothing ended the sheet properly. The actions play the user, one after
    // the other, while the sheet is up.
    INT_PTR Run(const std::vector<std::function<void()>>& actions, DWORD flags = PSH_PROPSHEETPAGE) {
        PROPSHEETPAGEW pages[2] = {};
        const WORD templates[2] = {20013, 20003};
        const char16_t* titles[2] = {u"One", u"Two"};
        for (int i = 0; i < 2; ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].dwFlags = PSP_USETITLE;
            pages[i].hInstance = library_;
            pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
            pages[i].pfnDlgProc = &RecordingPage;
            // Pages are numbered from 1, so index 0 appears in the log as "init 1" and index 1 as
            // "init 2".
            pages[i].lParam = i + 1;
            pages[i].pszTitle = titles[i];
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = flags;
        header.pszCaption = u"Sheet";
        header.nPages = 2;
        header.ppsp = pages;
        // The actions have to be queued ahead of the call, since PropertySheetW does not return
        // until the sheet is closed.
        for (const auto& action : actions) KwPlat::QueueAction(action);
        const size_t windows = KwPlat::CountWindows();
        INT_PTR result = PropertySheetW(&header);
        // However the sheet was closed, it must have destroyed its own window and those of its
        // pages, so the count is back at its earlier value.
        EXPECT_EQ(KwPlat::CountWindows(), windows);
        return result;
    }

    // Looked up afresh on each call, because the sheet and its tab control exist only while
    // PropertySheetW is running.
    static HWND Tabs() { return GetDlgItem(KwPlat::TopWindow(), 0x3020); }

    HMODULE library_ = nullptr;
    PageLog log_;
};

TEST_F(PlatformSheetTest, PagesAreMadeWhenShownAndOkAppliesEveryPageMade) {
    EXPECT_EQ(Run({[] { EXPECT_TRUE(KwPlat::PickText(Tabs(), u"Two")); },
                   [] { EXPECT_TRUE(KwPlat::PressOk(KwPlat::TopWindow())); }}),
              1);
    // Page two gets its init only once its tab is picked, after page one has agreed to be left. OK
    // first asks the active page with killactive, then applies both pages in page order, not
    // starting from the active one.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"init 1", "setactive 1", "killactive 1", "init 2", "setactive 2",
                                                      "killactive 2", "apply 1", "apply 2"}));
}

TEST_F(PlatformSheetTest, APageThatRefusesToBeLeftKeepsTheSheetThere) {
    log_.refuseLeave = 1;
    EXPECT_EQ(Run({[] { KwPlat::PickText(Tabs(), u"Two"); },
                   [] { EXPECT_EQ(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0), 0); },
                   [] { KwPlat::PressCancel(KwPlat::TopWindow()); }}),
              0);
    // The refused killactive leaves tab 0 selected, and page two is never made, so it appears
    // nowhere. Cancel sends querycancel and reset to page one without another killactive.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"init 1", "setactive 1", "killactive 1", "querycancel 1",
                                                      "reset 1"}));
}

TEST_F(PlatformSheetTest, ARefusedApplyShowsThatPageAndTheSheetStays) {
    // The first OK is pressed on page two, page one answers PSNRET_INVALID and the count drops to
    // 0. The second OK then goes through, which gives two "apply 1" entries and the result 1.
    log_.refuseApply = 1;
    EXPECT_EQ(Run({[] { KwPlat::PickText(Tabs(), u"Two"); },
                   [] { KwPlat::PressOk(KwPlat::TopWindow()); },
                   [] {
                       // Page one refused: it is shown again, the sheet is still there.
                       EXPECT_EQ(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0), 0);
                       KwPlat::PressOk(KwPlat::TopWindow());
                   }}),
              1);
    EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "apply 1"), 2);
}

TEST_F(PlatformSheetTest, ApplyIsOnlyThereWithoutNoApplyNowAndEnabledByAChange) {
    Run({[] {
             HWND apply = GetDlgItem(KwPlat::TopWindow(), IDC_PSAPPLYNOW);
             ASSERT_NE(apply, nullptr);
             EXPECT_FALSE(IsWindowEnabled(apply));
             // PSM_CHANGED names the changed page by its window in wParam; the sheet's first child
             // window is passed as that page.
             HWND page = GetWindow(KwPlat::TopWindow(), GW_CHILD);
             SendMessageW(KwPlat::TopWindow(), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
             EXPECT_TRUE(IsWindowEnabled(apply));
         },
         [] { KwPlat::PressCancel(KwPlat::TopWindow()); }});
    // With PSH_NOAPPLYNOW the button does not exist at all, rather than being there but disabled.
    Run({[] { EXPECT_EQ(GetDlgItem(KwPlat::TopWindow(), IDC_PSAPPLYNOW), nullptr); },
         [] { KwPlat::PressCancel(KwPlat::TopWindow()); }},
        PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW);
}

TEST_F(PlatformSheetTest, LeftWithoutOkOrCancelTheSheetClosesAsCancelledWithTheFailureResult) {
    // With no action queued, nothing presses a button. Page one still gets reset so that it can
    // drop its changes, but no querycancel, as there is no user's choice to question.
    EXPECT_EQ(Run({}), -1);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"init 1", "setactive 1", "reset 1"}));
}

TEST_F(PlatformSheetTest, BadHeadersAndMissingTemplatesAreRefused) {
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nPages = 1;
    // The header announces one page while ppsp is still null.
    EXPECT_EQ(PropertySheetW(&header), -1);  // no page records
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = library_;
    page.pszTemplate = MAKEINTRESOURCEW(31999);
    page.pfnDlgProc = &RecordingPage;
    header.ppsp = &page;
    EXPECT_EQ(PropertySheetW(&header), -1);
    // An in-memory template the stand-in did not make itself is not read.
    BYTE bytes[64] = {};
    page.dwFlags = PSP_DLGINDIRECT;
    // pResource shares its storage with pszTemplate, so this replaces the template number set
    // above; the PSP_DLGINDIRECT flag decides which of the two is meant.
    page.pResource = bytes;
    EXPECT_EQ(PropertySheetW(&header), -1);
    // Each refusal came before a page was made, since even a single init would have left an entry.
    EXPECT_TRUE(log_.events.empty());
}

// ---- The sheet object ----------------------------------------------------------------------

TEST(PropSheetDispatch, WrongVersionIsRefusedAndTheHeaderGetsItsTitle) {
    Kwpf::CDocumentPropSheet sheet(nullptr, nullptr, nullptr, 1, nullptr);
    // Cleared before each refused call, so that the error read afterwards comes from that call and
    // is not left over from an earlier one.
    SetLastError(0);
    EXPECT_EQ(sheet.HandlePropSheetUI(nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    PROPSHEETUI_INFO info{};
    info.Version = 0x99;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    // A marker value: a refused version must leave Result untouched. The return value is 0 for
    // refused and served calls alike, so only Result and the last error tell them apart.
    info.Result = 77;
    SetLastError(0);
    EXPECT_EQ(sheet.HandlePropSheetUI(&info, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(info.Result, 77u);
    info.Version = PROPSHEETUI_INFO_VERSION;
    PROPSHEETUI_INFO_HEADER header{};
    EXPECT_EQ(sheet.HandlePropSheetUI(&info, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
    EXPECT_EQ(info.Result, 0u);
    // An unknown reason with the right version is no error, but Result is still reset, from 5 to
    // 0.
    info.Reason = 42;
    info.Result = 5;
    EXPECT_EQ(sheet.HandlePropSheetUI(&info, 0), 0);
    EXPECT_EQ(info.Result, 0u);
}

// The status program gets the printer's name as one argument however it is spelt.
TEST(BidiCommandLine, ThePrinterNameIsOneQuotedArgument) {
    // A quote inside the name gets a backslash before it. Backslashes are doubled only ahead of a
    // quote, including the closing one, so a single trailing backslash becomes two. A backslash
    // followed by a quote becomes three backslashes and the quote. An empty name still yields a
    // pair of quotes, or the argument would vanish from the command line.
    const struct {
        const char16_t* name;
        const char16_t* argument;
    } cases[] = {
        {u"KW-MF4500 PS", u"\"KW-MF4500 PS\""},
        {u"Office \"A\" -u", u"\"Office \\\"A\\\" -u\""},
        {u"ends\\", u"\"ends\\\\\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},
        {u"", u"\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kwpf::CBidiExe::QuoteArgument(c.name), c.argument);
    }
}

class PrinterUserTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwTest::MachineTest::SetUp();
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"User Printer"));
        // OpenPrinterW takes a pointer to writable text, so the name is a local string and not a
        // literal.
        std::u16string name = u"User Printer";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override {
        if (printer_) ClosePrinter(printer_);
    }
    // Tells only whether the value can be read under the printer's user settings; the number
    // itself is dropped.
    bool Has(const std::u16string& subKey, const std::u16string& value) {
        DWORD data = 0;
        return Kwpf::ReadPrinterUserDword(printer_, subKey, value, data);
    }
    HANDLE printer_ = nullptr;
};

TEST_F(PrinterUserTest, ReferenceCounterCountsOpenSheetsAndNeverGoesBelowZero) {
    const Kwpf::BidiUserKey key{printer_, u"Printer Bidi"};
    // With no counter stored yet there is nothing to take away, so the decrement reports failure.
    EXPECT_FALSE(Kwpf::DecrementBidiReferenceCounter(key));
    EXPECT_TRUE(Kwpf::IncrementBidiReferenceCounter(key));
    EXPECT_TRUE(Kwpf::IncrementBidiReferenceCounter(key));
    DWORD count = 0;
    ASSERT_TRUE(Kwpf::ReadPrinterUserDword(printer_, u"Printer Bidi", u"ReferenceCounter", count));
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(Kwpf::DecrementBidiReferenceCounter(key));
    EXPECT_TRUE(Kwpf::DecrementBidiReferenceCounter(key));
    EXPECT_FALSE(Kwpf::DecrementBidiReferenceCounter(key));
    // After two steps up and two down, the third decrement is refused. The stored value must still
    // be 0, as an unsigned count taken below zero would wrap round to a huge number.
    ASSERT_TRUE(Kwpf::ReadPrinterUserDword(printer_, u"Printer Bidi", u"ReferenceCounter", count));
    EXPECT_EQ(count, 0u);
}

// A protected-mode opening drops the per-user setting stores only: the user's favorites and the
// status program's values stay.
TEST_F(PrinterUserTest, ProtectedModeOpeningRemovesOnlyTheSettingStores) {
    // Each store is given a value first, so that its absence afterwards proves a removal. The
    // first four must go and the last two must stay.
    for (const char16_t* store : {u"NonDev", u"UserInfo", u"DriverSettings\\DeviceOptions", u"QRZInfo",
                                  u"Favorite\\0041", u"Printer Bidi"}) {
        ASSERT_TRUE(Kwpf::WritePrinterUserDword(printer_, store, u"Value", 1)) << Kwpf::WStringToUtf8(store);
    }
    EXPECT_TRUE(Kwpf::RemoveProtectedModeSettings(printer_));
    EXPECT_FALSE(Has(u"NonDev", u"Value"));
    EXPECT_FALSE(Has(u"UserInfo", u"Value"));
    EXPECT_FALSE(Has(u"DriverSettings\\DeviceOptions", u"Value"));
    EXPECT_FALSE(Has(u"QRZInfo", u"Value"));
    EXPECT_TRUE(Has(u"Favorite\\0041", u"Value"));
    EXPECT_TRUE(Has(u"Printer Bidi", u"Value"));
    // Nothing left to remove is no failure.
    EXPECT_TRUE(Kwpf::RemoveProtectedModeSettings(printer_));
}

}  // namespace
