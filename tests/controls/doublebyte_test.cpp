// The double-byte text box, which the tables make only as the boxes derived from it: a box of
// the test's own that cuts typed text to its limit, as those do, in a dialog of one text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
