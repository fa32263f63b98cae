// The double-byte text box and the summary box, which the tables make only as the boxes derived
// from them: boxes of the test's own, in a dialog of one text, used through the scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctledit.h"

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

class DocNameDialog : public Kwpf::CDspDlg {
public:
    using CDspDlg::CDspDlg;
    void CreateControls() override {
        AddControl(new CuttingBox(GetUIInfo(), GetDataMgr(), GetWindow(), "EDT_D905_DocName"));
    }
};

class DoubleByteBox : public ControlFixture {
protected:
    INT_PTR RunDocName(std::initializer_list<std::function<void(HWND)>> steps) {
        for (const auto& step : steps) KwPlat::QueueAction([step] { step(KwPlat::TopWindow()); });
        DocNameDialog dialog(host_.get(), &data_, "DLG_D905_DocNameSample", 1);
        const INT_PTR result = dialog.Open();
        KwPlat::ClearActions();
        return result;
    }
};

TEST_F(DoubleByteBox, AcceptsCutsOrRefusesAndShowsTheLastAcceptedText) {
    struct Row {
        const char16_t* typed;
        const char16_t* stored;  // nullptr: refused
    };
    const Row rows[] = {
        {u"Minutes 3", u"Minutes 3"},
        {u"Quarterly report", u"Quarterly re"},  // cut to twelve while typing
        {u"a\\b", nullptr},                      // an inhibited character
        {u"\u6f22\u5b57", nullptr},              // no bytes for kanji in code page 1252
        {u"Caf\u00e9", u"Caf\u00e9"},
    };
    std::u16string last = u"Report";
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        bool focusKept = false;
        RunDocName({[&](HWND dlg) {
            KwPlat::TypeText(GetDlgItem(dlg, kDocName), row.typed);
            KwPlat::PressOk(dlg);  // leaving for OK checks the text, and OK validates it again
            if (!IsWindow(dlg)) return;
            shown = Text(dlg, kDocName);
            focusKept = GetFocus() == GetDlgItem(dlg, kDocName);
            KwPlat::PressCancel(dlg);
        }});
        if (row.stored) last = row.stored;
        std::u16string stored;
        data_.GetOptionW("CtlDocName", stored);
        EXPECT_EQ(stored, last);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), row.stored ? 0u : 1u);
        if (!row.stored) {
            EXPECT_EQ(shown, last) << "the last accepted text comes back";
            EXPECT_TRUE(focusKept);
        }
    }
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

TEST_F(DoubleByteBox, EnteringASummaryOpensItsMenuAndMovesTheFocusOn) {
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
