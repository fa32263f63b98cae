// The double-byte text box and the summary box, which the tables make only as the boxes derived
// from them: boxes of the test's own, in a dialog of one text, used through the scripted user,
// in the device code pages 1252 and 932. The single-byte box is set over the same document name,
// whose ranges take double-byte characters, to show that it still refuses them. The form folder
// boxes of the sample's form dialogs are double-byte boxes of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctledit.h"
#include "controls/ctllist.h"
#include "controls/dspinfo.h"

namespace KwCtlTest {
namespace {

constexpr int kDocName = 3651;

// Cuts what is typed to the setting's length, as the derived boxes do.
class CuttingBox : public Kwpf::CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(Kwpf::CMsgInfo& msg) override {
        std::u16string text = ReadWindowText();
        if (TruncateToLimit(text)) WriteWindowText(text);
        return CEditBoxMBCS::StoreWindowText(msg);
    }
};

// The number samples' template holding only one box of the given class over the document name.
template <class Box>
class BoxDialog : public Kwpf::CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void CreateControls() override { AddControl(new Box(GetUIInfo(), GetDataMgr(), GetWindow(), "EDT_D905_DocName")); }
};
using DocNameDialog = BoxDialog<CuttingBox>;
// The single-byte box over the same ranges, which do take double-byte characters.
using SingleByteDocNameDialog = BoxDialog<Kwpf::CEditBoxSBCS>;

// A typed document name and what the setting holds after OK.
struct Typed {
    const char16_t* typed;
    const char16_t* stored;  // nullptr: refused
};

class DerivedControls : public ControlFixture {
protected:
    // Types each text in turn and presses OK: an accepted text is stored and closes the dialog; a
    // refused one shows one warning, the last accepted text and keeps the focus.
    template <size_t N, class Dialog = DocNameDialog>
    void ExpectTyped(const Typed (&rows)[N]) {
        ExpectTypedIn(rows, kDocName, "CtlDocName", u"Report",
                      [&](const std::function<void(HWND)>& step) { RunDocName<Dialog>({step}); });
    }
    // The same for the box of that id and setting in the dialog that `run` opens with the step.
    template <size_t N>
    void ExpectTypedIn(const Typed (&rows)[N], int box, const std::string& feature, std::u16string last,
                       const std::function<void(const std::function<void(HWND)>&)>& run) {
        for (const Typed& row : rows) {
            SCOPED_TRACE(&row - rows);
            KwPlat::ClearMessageBoxes();
            std::u16string shown;
            bool focusKept = false;
            run([&](HWND dlg) {
                KwPlat::TypeText(GetDlgItem(dlg, box), row.typed);
                KwPlat::PressOk(dlg);  // leaving for OK checks the text, and OK validates it again
                if (!IsWindow(dlg)) return;
                shown = Text(dlg, box);
                focusKept = GetFocus() == GetDlgItem(dlg, box);
                KwPlat::PressCancel(dlg);
            });
            if (row.stored) last = row.stored;
            std::u16string stored;
            data_.GetOptionW(feature, stored);
            EXPECT_EQ(stored, last);
            EXPECT_EQ(KwPlat::GetMessageBoxes().size(), row.stored ? 0u : 1u);
            if (!row.stored) {
                EXPECT_EQ(shown, last) << "the last accepted text comes back";
                EXPECT_TRUE(focusKept);
            }
        }
    }
    template <class Dialog = DocNameDialog>
    INT_PTR RunDocName(std::initializer_list<std::function<void(HWND)>> steps) {
        for (const auto& step : steps) KwPlat::QueueAction([step] { step(KwPlat::TopWindow()); });
        Dialog dialog(host_.get(), &data_, "DLG_D905_DocNameSample", 1);
        const INT_PTR result = dialog.Open();
        KwPlat::ClearActions();
        return result;
    }
};

TEST_F(DerivedControls, AcceptsCutsOrRefusesAndShowsTheLastAcceptedText) {
    const Typed rows[] = {
        {u"Minutes 3", u"Minutes 3"},
        {u"Quarterly report", u"Quarterly re"},  // cut to twelve while typing
        {u"a\\b", nullptr},                      // an inhibited character
        {u"\u6f22\u5b57", nullptr},              // no bytes for kanji in code page 1252
        {u"Caf\u00e9", u"Caf\u00e9"},
    };
    ExpectTyped(rows);
}

// The document name box under the feature set "OLT", whose device code page is 932.
class DerivedControls932 : public UnderCodePageOverlay<DerivedControls> {
protected:
    void SetUp() override {
        UnderCodePageOverlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(data_.SetOptionString("pfsst_FeatureSet", "OLT"), S_OK);
    }
};

TEST_F(DerivedControls932, TakesShiftJisDoubleBytesAndCutsToBytesOfTheCodePage) {
    // The box takes the device's kanji rows and single bytes (half-width katakana among them),
    // and cuts what is typed to its 12 bytes of code page 932: a kanji counts two.
    const Typed rows[] = {
        {u"\u6f22\u5b57", u"\u6f22\u5b57"},  // Shift-JIS 0x8ABF 0x8E9A
        {u"\uff83\uff7d\uff84", u"\uff83\uff7d\uff84"},  // half-width katakana, single bytes
        // Seven kanji are 14 bytes: cut to six.
        {u"\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22", u"\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57"},
        {u"AB\u6f22\u5b57\u6f22\u5b57\u6f22", u"AB\u6f22\u5b57\u6f22\u5b57\u6f22"},  // just 12 bytes
        {u"ABC\u6f22\u5b57\u6f22\u5b57\u6f22", u"ABC\u6f22\u5b57\u6f22\u5b57"},  // no half kanji kept
        {u"\u0e01", nullptr},                // a Thai letter has no bytes in 932
        {u"Caf\u00e9", nullptr},             // nor has é
        {u"\u7e8a", nullptr},                // a kanji of 932's extension rows, outside the device's
        {u"a\\b", nullptr},                  // an inhibited character
    };
    ExpectTyped(rows);
}

TEST_F(DerivedControls932, TheSingleByteBoxRefusesDoubleBytesTheRangesAllow) {
    const Typed rows[] = {
        {u"\uff83\uff7d\uff84", u"\uff83\uff7d\uff84"},  // half-width katakana are single bytes
        {u"\u6f22\u5b57", nullptr},
        {u"A\u3042", nullptr},  // a hiragana among single bytes
    };
    ExpectTyped<std::size(rows), SingleByteDocNameDialog>(rows);
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// A summary of the test's own: its text is fixed and it opens the sample option menu.
class SampleSummary : public Kwpf::CEditBox_Summary {
public:
    SampleSummary(Kwpf::CSystemUIInfo* uiInfo, Kwpf::IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  std::string menu)
        : CEditBox_Summary(uiInfo, dataMgr, dialog, name), m_menu(std::move(menu)) {}
    bool Refresh(Kwpf::CMsgInfo& msg) override {
        CEditBox::Refresh(msg);
        SetWindowTextW(GetHandle(), Kwpf::ToCrLf(u"A4\nPlain").c_str());
        return true;
    }
    std::string GetMenuName() override { return m_menu; }

private:
    std::string m_menu;
};

template <const char* Menu>
class SummaryDialog : public Kwpf::CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void CreateControls() override {
        AddControl(new SampleSummary(GetUIInfo(), GetDataMgr(), GetWindow(), "EDT_D905_DocName", Menu));
    }
};

constexpr char kOptionsMenu[] = "MN_D901_Options";
constexpr char kNoMenu[] = "";

// The menus shown by a right click on the summary and a click into it (the dialog's first focus,
// which lands on the summary as its first tab stop, opens one before).
template <class Dialog>
std::vector<KwPlat::MenuRecord> EnterSummary(ControlFixture& fixture, Kwpf::CSystemUIInfo* host, Kwpf::IDataMgr* data,
                                             int& focusId, std::u16string& text) {
    size_t before = 0;
    KwPlat::QueueAction([&] {
        before = KwPlat::GetMenus().size();
        HWND dlg = KwPlat::TopWindow();
        WCHAR buffer[64] = {};
        GetWindowTextW(GetDlgItem(dlg, kDocName), buffer, 64);
        text = buffer;
        KwPlat::RightClick(GetDlgItem(dlg, kDocName));  // no edit menu, no context menu
        KwPlat::ClickAt(GetDlgItem(dlg, kDocName), 2, 2);
        focusId = GetDlgCtrlID(GetFocus());
        KwPlat::PressCancel(dlg);
    });
    Dialog dialog(host, data, "DLG_D905_DocNameSample", 1);
    dialog.Open();
    KwPlat::ClearActions();
    (void)fixture;
    std::vector<KwPlat::MenuRecord> menus = KwPlat::GetMenus();
    menus.erase(menus.begin(), menus.begin() + static_cast<std::ptrdiff_t>(std::min(before, menus.size())));
    return menus;
}

// The form folder boxes of the sample's form dialogs, on a device that takes folders of
// printable ASCII without double quotes.
class FormFolderBoxes : public DerivedControls {
protected:
    FormFolderBoxes() {
        descriptionOverlay_ = "*Feature: FormFolder\n{\n    *CodeRange:\n    {\n        *MinMaxSb: 0x20,0x7E\n"
                              "        *InhibitCharsSb: 0x22\n    }\n}\n";
    }
};

TEST_F(FormFolderBoxes, RefuseWhatTheDeviceCannotTake) {
    const struct {
        const char* dialog;
        int folder;
    } dialogs[] = {{"DLG_D047_CreateBackgroundForm", 4263}, {"DLG_D053_FormOverlay", 4611}};
    const Typed rows[] = {
        {u"C:\\Forms\\Invoices\\", u"C:\\Forms\\Invoices\\"},
        {u"C:\\\u6f22\u5b57\\", nullptr},  // no bytes for kanji in the device's code page 1252
        {u"C:\\Caf\u00e9\\", nullptr},      // outside the device's range
        {u"C:\\\"Forms\"\\", nullptr},     // an inhibited character
        {u"C:\\Forms 2024\\", u"C:\\Forms 2024\\"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog);
        ASSERT_EQ(data_.SetOptionW("FormFolder", u"C:\\Forms\\"), S_OK);
        ExpectTypedIn(rows, d.folder, "FormFolder", u"C:\\Forms\\",
                      [&](const std::function<void(HWND)>& step) { RunDialog(d.dialog, {step}); });
    }
}

TEST_F(DerivedControls, EnteringASummaryOpensItsMenuAndMovesTheFocusOn) {
    int focusId = 0;
    std::u16string text;
    const auto menus = EnterSummary<SummaryDialog<kOptionsMenu>>(*this, host_.get(), &data_, focusId, text);
    EXPECT_EQ(text, u"A4\r\nPlain") << "line feeds become carriage return and line feed";
    ASSERT_EQ(menus.size(), 1u) << "the summary's own menu, and no context menu";
    EXPECT_EQ(focusId, 3653) << "the focus moves on to the next tab stop";
    KwPlat::ClearAnswers();
    const auto none = EnterSummary<SummaryDialog<kNoMenu>>(*this, host_.get(), &data_, focusId, text);
    EXPECT_TRUE(none.empty()) << "without a menu name the focus only moves on";
    EXPECT_EQ(focusId, 3653);
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// A report view of the test's own: one line per option of its setting, made when the setting is
// bound; clicks and changes stay with the base class, which does nothing with them.
class OptionView : public Kwpf::CListView {
public:
    using CListView::CListView;
    void ReloadContent() override {
        CListView::ReloadContent();
        SendMessageW(GetHandle(), LVM_DELETEALLITEMS, 0, 0);
        for (unsigned i = 0; GetDspInfo() && i < GetDspInfo()->GetOptionCount(); ++i) {
            std::u16string title = GetDspInfo()->GetOptionTitle(i);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.pszText = title.data();
            SendMessageW(GetHandle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
};

class ListViewDialog : public Kwpf::CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void CreateControls() override {
        AddControl(new OptionView(GetUIInfo(), GetDataMgr(), GetWindow(), "LSV_D907_Trays"));
    }
};

TEST_F(DerivedControls, ListViewIsTitledShownAndQuietOnClicks) {
    auto run = [&](std::u16string& title, LRESULT& lines, bool& enabled) {
        KwPlat::QueueAction([&] {
            HWND dlg = KwPlat::TopWindow();
            WCHAR buffer[64] = {};
            GetWindowTextW(GetDlgItem(dlg, 3790), buffer, 64);
            title = buffer;
            HWND view = GetDlgItem(dlg, 3791);
            lines = SendMessageW(view, LVM_GETITEMCOUNT, 0, 0);
            enabled = IsWindowEnabled(view) != FALSE;
            KwPlat::Pick(view, 2);
            KwPlat::DrainMessages();
            KwPlat::PressCancel(dlg);
        });
        ListViewDialog dialog(host_.get(), &data_, "DLG_D907_ListViewSample", 1);
        dialog.Open();
        KwPlat::ClearActions();
    };
    std::u16string title;
    LRESULT lines = 0;
    bool enabled = false;
    run(title, lines, enabled);
    EXPECT_EQ(title, u"Paper &Source:");
    EXPECT_EQ(lines, 5);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(Setting("CtlTray"), "Auto") << "a click changes nothing in the base class";
    UseHost(1, false);
    run(title, lines, enabled);
    EXPECT_FALSE(enabled) << "the display state follows the permission rule";
}

}  // namespace
}  // namespace KwCtlTest
