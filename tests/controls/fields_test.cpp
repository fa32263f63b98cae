// The text, number, length and spin boxes of the "Number Samples" dialog, used only through the
// scripted user: typed texts to stored values or refusals in millimetres, inches and points,
// rounding and spin steps, refused text (warning, stored text back, focus kept), the checks of
// single-byte texts in the code pages 1252 and 932, Cancel held over bad text, the related
// control, validation on OK, and the keyboard shortcuts over valid and invalid text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfixture.h"

namespace KwCtlTest {
namespace {

constexpr int kName = 3651, kCount = 3653, kCopies = 3655, kCopiesSpin = 3656, kMillimetres = 3660, kInches = 3661,
              kPoints = 3662, kWidthTitle = 3663, kWidth = 3664, kWidthSpin = 3665, kWidthUnit = 3666, kShift = 3668,
              kLength = 3672, kCreep = 3675, kCreepSpin = 3676, kAccount = 3681, kDomain = 3683, kBack = 3110;
const std::string kNumbers = "DLG_D903_NumberSamples";

class FieldDialogs : public ControlFixture {
protected:
    static size_t Warnings() { return KwPlat::GetMessageBoxes().size(); }
    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    // Types into a box and leaves it for the name box, as a person clicking there would.
    static void TypeAndLeave(HWND dialog, int id, const std::u16string& text) {
        KwPlat::TypeText(Item(dialog, id), text);
        KwPlat::ClickAt(Item(dialog, id == kName ? kCount : kName), 2, 2);
        KwPlat::DrainMessages();
    }
    // Clicks a units button and lets the dialog refresh.
    static void Choose(HWND dialog, int id) {
        KwPlat::Check(Item(dialog, id), true);
        KwPlat::DrainMessages();
    }
};

struct Entry {
    int units;  // the units button clicked first
    int box;
    const char16_t* typed;
    const char* stored;  // nullptr: refused, the setting keeps its value
    const char16_t* shown;
};

TEST_F(FieldDialogs, TypedTextsToStoredValuesOrRefusalsInEachUnit) {
    // The width box shows whole millimetres of a setting kept in tenths (-100.0 to 431.8 mm), so
    // one decimal in inches and whole points; the count box takes whole numbers from -10 to 100.
    const Entry entries[] = {
        {kMillimetres, kWidth, u"12", "120", u"12"},
        {kMillimetres, kWidth, u"12.5", nullptr, u"12"},  // a decimal the box does not show
        {kMillimetres, kWidth, u"13.", "130", u"13"},     // a separator with no decimals after it
        {kMillimetres, kWidth, u".", nullptr, u"13"},     // the separator first
        {kMillimetres, kWidth, u"-5", "-50", u"-5"},
        {kMillimetres, kWidth, u"432", nullptr, u"-5"},  // above the maximum of 431.8
        {kMillimetres, kWidth, u"-100", "-1000", u"-100"},
        {kMillimetres, kWidth, u"12a", nullptr, u"-100"},
        {kMillimetres, kWidth, u"\b", nullptr, u"-100"},  // emptied
        {kMillimetres, kWidth, u"210", "2100", u"210"},
        {kInches, kWidth, u"8.3", "2108", u"8.3"},  // 8.30 in is 210.8 mm
        {kInches, kWidth, u"8.27", nullptr, u"8.3"},  // two decimals where inches show one
        {kInches, kWidth, u"8..", nullptr, u"8.3"},   // a second separator
        {kPoints, kWidth, u"28", "99", u"28"},  // whole points: 28 pt is 9.9 mm
        {kPoints, kWidth, u"28.5", nullptr, u"28"},
        {kMillimetres, kCount, u"-5", "-5", u"-5"},
        {kMillimetres, kCount, u"-", nullptr, u"-5"},
        {kMillimetres, kCount, u"-0", nullptr, u"-5"},
        {kMillimetres, kCount, u"+5", nullptr, u"-5"},
        {kMillimetres, kCount, u"5a", nullptr, u"-5"},
        {kMillimetres, kCount, u"101", nullptr, u"-5"},
        {kMillimetres, kCount, u"4294967301", nullptr, u"-5"},  // too big for a number: not wrapped to 5
        {kMillimetres, kCount, u"007", "7", u"7"},
    };
    struct Seen {
        std::string stored;
        std::u16string shown;
        size_t warnings;
        bool focusKept;
    };
    std::vector<Seen> seen;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  for (const Entry& entry : entries) {
                      Choose(dlg, entry.units);
                      const size_t before = Warnings();
                      TypeAndLeave(dlg, entry.box, entry.typed);
                      KwPlat::DrainMessages();
                      seen.push_back({Setting(entry.box == kWidth ? "CtlWidth" : "CtlCount"),
                                      Text(dlg, entry.box), Warnings() - before, GetFocus() == Item(dlg, entry.box)});
                  }
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_EQ(seen.size(), std::size(entries));
    std::string lastWidth = "2100", lastCount = "0";
    for (size_t i = 0; i < seen.size(); ++i) {
        const Entry& entry = entries[i];
        SCOPED_TRACE(std::string(entry.typed, entry.typed + std::char_traits<char16_t>::length(entry.typed)));
        std::string& last = entry.box == kWidth ? lastWidth : lastCount;
        if (entry.stored) last = entry.stored;
        EXPECT_EQ(seen[i].stored, last);
        EXPECT_EQ(seen[i].shown, entry.shown);
        EXPECT_EQ(seen[i].warnings, entry.stored ? 0u : 1u) << "a refusal shows the range message";
        EXPECT_EQ(seen[i].focusKept, entry.stored == nullptr) << "a refused box keeps the focus";
    }
}

TEST_F(FieldDialogs, CommaSeparatorUnitsTitlesAndRounding) {
    data_.SetOptionW("DecimalComma", u",");
    std::u16string mmTitle, mmUnit, commaInMillimetres, ptTitle, ptUnit, inTitle, inUnit, widthInPoints,
        widthInInches, negativeShown;
    std::string afterComma, comma, negative;
    size_t commaWarnings = 99;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  Choose(dlg, kMillimetres);
                  mmTitle = Text(dlg, kWidthTitle);
                  mmUnit = Text(dlg, kWidthUnit);
                  const size_t before = Warnings();
                  TypeAndLeave(dlg, kWidth, u"12,5");
                  commaWarnings = Warnings() - before;
                  afterComma = Setting("CtlWidth");
                  commaInMillimetres = Text(dlg, kWidth);
                  TypeAndLeave(dlg, kWidth, u"10");
                  Choose(dlg, kPoints);
                  ptTitle = Text(dlg, kWidthTitle);
                  ptUnit = Text(dlg, kWidthUnit);
                  widthInPoints = Text(dlg, kWidth);
                  Choose(dlg, kInches);
                  inTitle = Text(dlg, kWidthTitle);
                  inUnit = Text(dlg, kWidthUnit);
                  widthInInches = Text(dlg, kWidth);
                  TypeAndLeave(dlg, kWidth, u"8,3");
                  comma = Setting("CtlWidth");
                  TypeAndLeave(dlg, kWidth, u"-0,5");
                  negative = Setting("CtlWidth");
                  negativeShown = Text(dlg, kWidth);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(mmTitle, u"&Width (-100 to 431 mm):") << "whole millimetres, the maximum's tenths dropped";
    EXPECT_EQ(mmUnit, u"mm");
    EXPECT_EQ(commaWarnings, 1u) << "whole millimetres take no decimals after the comma either";
    EXPECT_EQ(afterComma, "2100");
    EXPECT_EQ(commaInMillimetres, u"210");
    EXPECT_EQ(ptTitle, u"&Width (-283 to 1224 points):");
    EXPECT_EQ(ptUnit, u"pt");
    EXPECT_EQ(widthInPoints, u"28") << "10.0 mm in whole points";
    EXPECT_EQ(inTitle, u"&Width (-3,9 to 17,0 inches):");
    EXPECT_EQ(inUnit, u"in.");
    EXPECT_EQ(widthInInches, u"0,4") << "10.0 mm is 0.39 in, shown to a tenth rounded half up";
    EXPECT_EQ(comma, "2108");
    EXPECT_EQ(negative, "-127") << "-0.50 in";
    EXPECT_EQ(negativeShown, u"-0,5");
}

// A box of whole millimetres over a setting in tenths rounds the tenths half away from zero,
// but never past the setting's maximum (the shift's is 124.0 mm). The shift and length boxes
// both show the shift.
TEST_F(FieldDialogs, WholeMillimetresRoundHalfUpWithinTheMaximum) {
    const struct {
        int stored;
        const char16_t* shown;
    } cases[] = {
        {1234, u"123"},
        {1235, u"124"},  // half rounds up
        {1236, u"123"},  // rounding up would pass the maximum: the tenths are dropped
        {1240, u"124"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(data_.SetOptionInt("CtlShift", c.stored), S_OK);
        std::u16string shift, length;
        RunDialog(kNumbers, {[&](HWND dlg) {
                      Choose(dlg, kMillimetres);
                      shift = Text(dlg, kShift);
                      length = Text(dlg, kLength);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(shift, c.shown);
        EXPECT_EQ(length, c.shown);
    }
}

TEST_F(FieldDialogs, SpinStepsStopAtTheEndsAndThousandsSeparatorsDisappear) {
    std::u16string typedCopies, widthStep, widthEnd, inchStep, creepStep;
    std::string copies, copiesStepped, width, widthAtEnd, inches, creep;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  KwPlat::TypeText(Item(dlg, kCopies), u"1,000");
                  typedCopies = Text(dlg, kCopies);
                  KwPlat::ClickAt(Item(dlg, kName), 2, 2);
                  copies = Setting("CtlCopies");
                  KwPlat::TypeText(Item(dlg, kCopies), u"1000");
                  KwPlat::Spin(Item(dlg, kCopiesSpin), 1);
                  KwPlat::DrainMessages();
                  copiesStepped = Setting("CtlCopies");
                  Choose(dlg, kMillimetres);
                  KwPlat::TypeText(Item(dlg, kWidth), u"12");
                  KwPlat::Spin(Item(dlg, kWidthSpin), 1);
                  KwPlat::DrainMessages();
                  widthStep = Text(dlg, kWidth);
                  width = Setting("CtlWidth");
                  KwPlat::TypeText(Item(dlg, kWidth), u"431");
                  KwPlat::Spin(Item(dlg, kWidthSpin), 1);
                  KwPlat::DrainMessages();
                  widthEnd = Text(dlg, kWidth);
                  widthAtEnd = Setting("CtlWidth");
                  Choose(dlg, kInches);
                  KwPlat::TypeText(Item(dlg, kWidth), u"8.3");
                  KwPlat::Spin(Item(dlg, kWidthSpin), 1);
                  KwPlat::DrainMessages();
                  inchStep = Text(dlg, kWidth);
                  inches = Setting("CtlWidth");
                  Choose(dlg, kMillimetres);
                  KwPlat::TypeText(Item(dlg, kCreep), u"0.25");
                  KwPlat::Spin(Item(dlg, kCreepSpin), -1);
                  KwPlat::DrainMessages();
                  creepStep = Text(dlg, kCreep);
                  creep = Setting("CtlCreep");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(typedCopies, u"1000") << "typed thousands separators disappear";
    EXPECT_EQ(copies, "1000");
    EXPECT_EQ(copiesStepped, "1001");
    EXPECT_EQ(widthStep, u"13") << "one step is one unit of the last digit shown, a millimetre";
    EXPECT_EQ(width, "130");
    EXPECT_EQ(widthAtEnd, "4318") << "a step stops at the maximum, 431.8 mm, not at 432";
    EXPECT_EQ(widthEnd, u"431") << "shown whole: rounding up would pass the maximum";
    EXPECT_EQ(inchStep, u"8.4") << "in inches the box shows and steps by a tenth of an inch";
    EXPECT_EQ(inches, "2134");
    EXPECT_EQ(creepStep, u"0.24") << "two decimals of hundredths of a millimetre";
    EXPECT_EQ(creep, "24");
}

// A minus sign is typed only into a box whose setting can be negative: the shift box (0 to
// 124 mm) refuses "-0" like any other text it cannot take, the width box (from -100 mm) takes
// it as 0.
TEST_F(FieldDialogs, AMinusSignOnlyWhereTheSettingCanBeNegative) {
    const struct {
        int box;
        const char* feature;
        const char16_t* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {kShift, "CtlShift", u"-0", nullptr},
        {kShift, "CtlShift", u"-0.0", nullptr},
        {kShift, "CtlShift", u"12", "120"},
        {kWidth, "CtlWidth", u"-0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " " + std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        KwPlat::ClearMessageBoxes();
        std::string before, after;
        bool focusKept = false;
        RunDialog(kNumbers, {[&](HWND dlg) {
                      Choose(dlg, kMillimetres);
                      before = Setting(c.feature);
                      TypeAndLeave(dlg, c.box, c.typed);
                      after = Setting(c.feature);
                      focusKept = GetFocus() == Item(dlg, c.box);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(after, c.stored ? c.stored : before);
        EXPECT_EQ(Warnings(), c.stored ? 0u : 1u);
        EXPECT_EQ(focusKept, c.stored == nullptr);
    }
}

// The number samples under a feature set that a test can choose, so the device code page too.
using CodePageFields = UnderCodePageOverlay<FieldDialogs>;

TEST_F(CodePageFields, SingleByteTextsInTheDeviceCodePage) {
    // The feature set "KW" sends code page 1252, "OLT" code page 932. The account box takes
    // single bytes of either upper half (Latin-1 letters in 1252, half-width katakana in 932) but
    // not the inhibited double quote, nothing that has no byte there and, being a single-byte
    // box, no double-byte character of 932. The plain name box checks no codes at all.
    struct Row {
        const char* featureSet;
        int box;
        const char16_t* typed;
        bool accepted;
    };
    const Row rows[] = {
        {"KW", kAccount, u"B200", true},
        {"KW", kAccount, u"B\"2", false},      // an inhibited character
        {"KW", kAccount, u"Caf\u00e9", true},   // é is a single byte of 1252 in the upper range
        {"KW", kAccount, u"\uff71", false},     // half-width katakana has no byte in 1252
        {"KW", kAccount, u"\u6f22", false},     // nor has a kanji
        {"KW", kAccount, u"\b", false},         // emptied: shorter than the minimum
        {"KW", kAccount, u"ABCDEFGHI", false},  // longer than the maximum of 8 (set in the box after typing)
        {"OLT", kAccount, u"B200", true},
        {"OLT", kAccount, u"\u6f22\u5b57", false},        // Shift-JIS double bytes in a single-byte box
        {"OLT", kAccount, u"A\u3042", false},              // a hiragana among single bytes
        {"OLT", kAccount, u"\uff71\uff72\uff73", true},   // half-width katakana: single bytes of 932
        {"OLT", kAccount, u"Caf\u00e9", false},            // é has no byte in 932
        {"OLT", kAccount, u"B\"2", false},
        {"OLT", kName, u"\u6f22\u5b57", true},   // the plain box checks no codes
        {"OLT", kName, u"\uff71\uff72", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(&row - rows));
        ASSERT_EQ(data_.SetOptionString("pfsst_FeatureSet", row.featureSet), S_OK);
        const std::string feature = row.box == kAccount ? "CtlAccount" : "CtlName";
        const std::u16string first = row.box == kAccount ? u"A100" : u"Kim";
        data_.SetOptionW(feature, first);
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        bool focusKept = false;
        RunDialog(kNumbers, {[&](HWND dlg) {
                      if (std::u16string(row.typed).size() > 8) {
                          SetWindowTextW(Item(dlg, row.box), row.typed);  // as a paste past the limit would
                          KwPlat::ClickAt(Item(dlg, row.box), 2, 2);
                          KwPlat::ClickAt(Item(dlg, kName), 2, 2);
                          KwPlat::DrainMessages();
                      } else {
                          TypeAndLeave(dlg, row.box, row.typed);
                      }
                      shown = Text(dlg, row.box);
                      focusKept = GetFocus() == Item(dlg, row.box);
                      KwPlat::PressCancel(dlg);
                  }});
        std::u16string stored;
        data_.GetOptionW(feature, stored);
        EXPECT_EQ(stored, row.accepted ? std::u16string(row.typed) : first);
        EXPECT_EQ(shown, row.accepted ? std::u16string(row.typed) : first) << "the last accepted text comes back";
        EXPECT_EQ(Warnings(), row.accepted ? 0u : 1u);
        EXPECT_EQ(focusKept, !row.accepted);
    }
}

TEST_F(FieldDialogs, CancelHeldOverBadTextChecksOnlyWhenReleasedOffIt) {
    // Released on Cancel: the dialog closes without a warning.
    INT_PTR result = RunDialog(kNumbers, {[&](HWND dlg) {
                                   KwPlat::TypeText(Item(dlg, kCount), u"500");
                                   KwPlat::PressMouse(Item(dlg, IDCANCEL), 3, 3);
                                   KwPlat::DrainMessages();
                                   KwPlat::ReleaseMouse(Item(dlg, IDCANCEL), 3, 3);
                               }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Warnings(), 0u);
    // Released off it: the box is checked after all and keeps the focus.
    size_t whilePressed = 99;
    bool focusBack = false;
    std::u16string shown;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  KwPlat::TypeText(Item(dlg, kCount), u"500");
                  KwPlat::PressMouse(Item(dlg, IDCANCEL), 3, 3);
                  KwPlat::DrainMessages();
                  whilePressed = Warnings();
                  KwPlat::ReleaseMouse(Item(dlg, IDCANCEL), -20, -20);
                  KwPlat::DrainMessages();
                  focusBack = GetFocus() == Item(dlg, kCount);
                  shown = Text(dlg, kCount);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(whilePressed, 0u) << "no warning while Cancel is held";
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(focusBack);
    EXPECT_EQ(shown, u"0");
    EXPECT_EQ(Setting("CtlCount"), "0");
}

TEST_F(FieldDialogs, RelatedControlCancelLikeItemsAndValidationOnOk) {
    size_t toRelated = 99;
    std::u16string accountAfterRefresh;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  // The related control: no check; the refresh it asks for shows the stored text.
                  KwPlat::TypeText(Item(dlg, kAccount), u"X\"Y");
                  KwPlat::ClickAt(Item(dlg, kDomain), 2, 2);
                  KwPlat::DrainMessages();
                  toRelated = Warnings();
                  accountAfterRefresh = Text(dlg, kAccount);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(toRelated, 0u);
    EXPECT_EQ(accountAfterRefresh, u"A100");
    EXPECT_EQ(Setting("CtlAccount"), "A100");

    size_t toBack = 99;
    bool focusBack = false;
    INT_PTR result = RunDialog(kNumbers, {[&](HWND dlg) {
                                   // Alt+D held, then item 3110: no check either ...
                                   KwPlat::TypeText(Item(dlg, kCount), u"500");
                                   KwPlat::HoldAltKey(Item(dlg, kCount), 'D', true);
                                   KwPlat::Click(Item(dlg, kBack));
                                   toBack = Warnings();
                                   // ... but OK validates every box and keeps the dialog open.
                                   KwPlat::PressOk(dlg);
                                   focusBack = GetFocus() == Item(dlg, kCount);
                               },
                               [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(toBack, 0u);
    EXPECT_EQ(result, IDCANCEL) << "the refused text kept the dialog open on OK";
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(focusBack);
    EXPECT_EQ(Setting("CtlCount"), "0");
}

TEST_F(FieldDialogs, ShortcutsAskWhetherTheTextIsValid) {
    std::string helpAfterValidF1, helpAfterInvalidF1, helpAfterInvalidAltH, cancelDown, cancelUp;
    size_t mnemonicWarnings = 99;
    bool focusKept = false, validMnemonicQuiet = false;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  KwPlat::TypeText(Item(dlg, kCount), u"5");
                  KwPlat::PressKey(Item(dlg, kCount), VK_F1);
                  helpAfterValidF1 = Setting("IsHelpHotKeyDown");
                  const size_t before = Warnings();
                  KwPlat::PressAltKey(Item(dlg, kCount), 'N');
                  validMnemonicQuiet = Warnings() == before;
                  KwPlat::TypeText(Item(dlg, kCount), u"500");
                  KwPlat::PressKey(Item(dlg, kCount), VK_F1);
                  helpAfterInvalidF1 = Setting("IsHelpHotKeyDown");
                  data_.SetOptionString("IsHelpHotKeyDown", "False");
                  // A refusal shows the stored number again: the bad text is typed anew each time.
                  KwPlat::TypeText(Item(dlg, kCount), u"500");
                  KwPlat::PressAltKey(Item(dlg, kCount), 'H');
                  helpAfterInvalidAltH = Setting("IsHelpHotKeyDown");
                  KwPlat::TypeText(Item(dlg, kCount), u"500");
                  const size_t beforeMnemonic = Warnings();
                  KwPlat::PressAltKey(Item(dlg, kCount), 'O');  // "C&opies": the lower-case mark matches
                  mnemonicWarnings = Warnings() - beforeMnemonic;
                  focusKept = GetFocus() == Item(dlg, kCount);
                  KwPlat::HoldAltKey(Item(dlg, kCount), 'D', true);
                  cancelDown = Setting("IsDefultCancelBtnDown");
                  KwPlat::HoldAltKey(Item(dlg, kCount), 'D', false);
                  cancelUp = Setting("IsDefultCancelBtnDown");
                  KwPlat::TypeText(Item(dlg, kCount), u"5");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(helpAfterValidF1, "False") << "valid text: the help handling takes the key";
    EXPECT_TRUE(validMnemonicQuiet);
    EXPECT_EQ(helpAfterInvalidF1, "True") << "invalid text: the key stays pending";
    EXPECT_EQ(helpAfterInvalidAltH, "True");
    EXPECT_EQ(mnemonicWarnings, 1u);
    EXPECT_TRUE(focusKept) << "a refused mnemonic keeps the focus in the invalid box";
    EXPECT_EQ(cancelDown, "True");
    EXPECT_EQ(cancelUp, "False");
}

TEST_F(FieldDialogs, PlainTextBoxUndoesTextOutsideItsLengths) {
    std::u16string shortText, good;
    RunDialog(kNumbers, {[&](HWND dlg) {
                  TypeAndLeave(dlg, kName, u"Lee");
                  good = Text(dlg, kName);
                  TypeAndLeave(dlg, kName, u"L");  // shorter than two
                  shortText = Text(dlg, kName);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(good, u"Lee");
    EXPECT_EQ(Setting("CtlName"), "Lee");
    EXPECT_NE(shortText, u"L") << "the refused edit is undone";
    EXPECT_EQ(Warnings(), 0u) << "the plain box warns about nothing";
}

}  // namespace
}  // namespace KwCtlTest
