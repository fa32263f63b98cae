// The editable combo box sample dialog used through the scripted user: the list offers the
// feature's options and the field shows its text, a choice from the list is stored, and the keys
// typed in the field (F1, Alt+D, Alt with another control's mnemonic) reach the shortcut handling
// before the field; the field is given back its own procedure when the dialog closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctleditcombo.h"
#include "controls/ctrcreator.h"

namespace KwCtlTest {
namespace {

constexpr int kFontSize = 3911;
const std::string kEditCombo = "DLG_D915_EditCombo";

BOOL CALLBACK LastChild(HWND child, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = child;
    return TRUE;
}

HWND EditChild(HWND combo) {
    HWND edit = nullptr;
    EnumChildWindows(combo, &LastChild, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

using EditComboDialog = ControlFixture;

TEST_F(EditComboDialog, TheFactoryMakesAnEditableComboForTheKeyword) {
    Kwpf::CCtrCreator creator(host_.get(), &data_);
    std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControlByType("CMB_D915_FontSize", nullptr, kEditCombo));
    EXPECT_NE(dynamic_cast<Kwpf::CEditComboBox*>(control.get()), nullptr);
}

TEST_F(EditComboDialog, TheListOffersTheOptionsAndTheFieldShowsTheTextWithTheCaretAfterIt) {
    std::vector<std::u16string> entries;
    std::u16string shown;
    DWORD selection = 0;
    LRESULT current = -2;
    RunDialog(kEditCombo, {[&](HWND dlg) {
                  HWND combo = GetDlgItem(dlg, kFontSize);
                  entries = ComboEntries(combo);
                  shown = Text(dlg, kFontSize);
                  selection = static_cast<DWORD>(SendMessageW(combo, CB_GETEDITSEL, 0, 0));
                  current = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"8", u"10", u"12", u"14"}));
    EXPECT_EQ(shown, u"10");
    EXPECT_EQ(LOWORD(selection), 2u);
    EXPECT_EQ(HIWORD(selection), 2u);
    EXPECT_EQ(current, 1);
}

TEST_F(EditComboDialog, AChoiceFromTheListIsStoredAndShown) {
    std::u16string shown;
    RunDialog(kEditCombo, {[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kFontSize), u"14"); },
                           [&](HWND dlg) {
                               KwPlat::DrainMessages();
                               shown = Text(dlg, kFontSize);
                               KwPlat::PressOk(dlg);
                           }});
    EXPECT_EQ(Setting("CtlFontSize"), "14");
    EXPECT_EQ(shown, u"14");
}

TEST_F(EditComboDialog, AltDIsHeldUntilTheKeyIsReleased) {
    std::string held, released;
    bool subclassed = false;
    RunDialog(kEditCombo, {[&](HWND dlg) {
                  HWND edit = EditChild(GetDlgItem(dlg, kFontSize));
                  subclassed = edit && GetWindowLongPtrW(edit, GWLP_WNDPROC) ==
                                           reinterpret_cast<LONG_PTR>(&Kwpf::EditComboSubclassWndProc);
                  KwPlat::HoldAltKey(edit, 'D', true);
                  held = Setting("IsDefultCancelBtnDown");
                  KwPlat::HoldAltKey(edit, 'D', false);
                  released = Setting("IsDefultCancelBtnDown");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_TRUE(subclassed) << "the field's keys go through the control first";
    EXPECT_EQ(held, "True");
    EXPECT_EQ(released, "False");
}

TEST_F(EditComboDialog, F1InTheFieldOpensTheHelpAndClearsTheFlag) {
    RunDialog(kEditCombo, {[&](HWND dlg) {
                  KwPlat::PressKey(EditChild(GetDlgItem(dlg, kFontSize)), VK_F1);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_FALSE(KwPlat::GetHelpCalls().empty());
    EXPECT_EQ(Setting("IsHelpHotKeyDown"), "False");
}

TEST_F(EditComboDialog, AnAltKeyInTheFieldAsksTheDialogForItsMnemonics) {
    std::string table = "?";
    RunDialog(kEditCombo, {[&](HWND dlg) {
                  data_.SetOptionString("HotKeyTable", "");
                  KwPlat::PressAltKey(EditChild(GetDlgItem(dlg, kFontSize)), 'Q');
                  table = Setting("HotKeyTable");
                  KwPlat::PressCancel(dlg);
              }});
    // The field's own title gives "S"; the note's title has no mnemonic.
    EXPECT_EQ(table, "S");
}

}  // namespace
}  // namespace KwCtlTest
