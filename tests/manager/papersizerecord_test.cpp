// Paper-size records: what takes part in equality, the kind texts and the list flags.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "paper/papersizerecord.h"

namespace {

using Kwpf::PaperSizeEntry;
using Kwpf::PaperSizeKind;

// Baseline for the field-by-field comparison below. Sizes are in thousandths of a millimetre:
// 210000 x 297000 is the 210 x 297 mm of the base name.
PaperSizeEntry A4Local() {
    PaperSizeEntry e;
    e.id = 256;
    e.width = 210000;
    e.length = 297000;
    // Left, top, right, bottom, with heights counted up from the lower edge: a 4 mm margin puts
    // the top at 297000 - 4000 = 293000 and the right at 210000 - 4000 = 206000.
    e.imageableArea[0] = 4000;
    e.imageableArea[1] = 293000;
    e.imageableArea[2] = 206000;
    e.imageableArea[3] = 4000;
    e.kind = PaperSizeKind::Local;
    e.keyword = "KWL_3";
    e.displayName = u"My A4";
    e.formFlags = 0;
    e.displayNameBase = u"My A4 (210 x 297 mm)";
    e.formPaperType = 7;
    return e;
}

TEST(PaperSizeRecordTest, NewRecordsAreZeroAndEqual) {
    // Nothing is assigned here, so the zeros and empty texts checked below have to come from the
    // record's own initialisation.
    PaperSizeEntry a, b;
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.length, 0);
    for (int v : a.imageableArea) EXPECT_EQ(v, 0);
    EXPECT_EQ(a.kind, PaperSizeKind::Fixed);
    EXPECT_TRUE(a.keyword.empty() && a.displayName.empty() && a.displayNameBase.empty());
    EXPECT_EQ(a.formFlags, 0u);
    EXPECT_EQ(a.formPaperType, 0u);
    EXPECT_TRUE(a == b);
}

TEST(PaperSizeRecordTest, EveryFieldButTheShownTextTakesPart) {
    struct Change {
        const char* field;
        std::function<void(PaperSizeEntry&)> apply;
        bool stillEqual;
    };
    // Each new value has to differ from the one in A4Local, or its row would compare two equal
    // records. A field added to the record needs a row of its own, since nothing here notices a
    // missing one.
    const std::vector<Change> changes = {
        {"id", [](PaperSizeEntry& e) { e.id = 9; }, false},
        {"width", [](PaperSizeEntry& e) { e.width += 1; }, false},
        {"length", [](PaperSizeEntry& e) { e.length += 1; }, false},
        {"left", [](PaperSizeEntry& e) { e.imageableArea[0] += 1; }, false},
        {"top", [](PaperSizeEntry& e) { e.imageableArea[1] += 1; }, false},
        {"right", [](PaperSizeEntry& e) { e.imageableArea[2] += 1; }, false},
        {"bottom", [](PaperSizeEntry& e) { e.imageableArea[3] += 1; }, false},
        {"kind", [](PaperSizeEntry& e) { e.kind = PaperSizeKind::Common; }, false},
        {"keyword", [](PaperSizeEntry& e) { e.keyword = "KWL_4"; }, false},
        {"displayName", [](PaperSizeEntry& e) { e.displayName = u"Your A4"; }, false},
        {"formFlags", [](PaperSizeEntry& e) { e.formFlags = 1; }, false},
        {"formPaperType", [](PaperSizeEntry& e) { e.formPaperType = 8; }, false},
        {"displayNameBase", [](PaperSizeEntry& e) { e.displayNameBase = u"other"; }, true},
    };
    const PaperSizeEntry base = A4Local();
    for (const Change& c : changes) {
        // A fresh copy for each row keeps the changes from adding up; otherwise the id changed
        // first would make the last row, which expects equality, fail.
        PaperSizeEntry changed = base;
        c.apply(changed);
        EXPECT_EQ(changed == base, c.stillEqual) << c.field;
        EXPECT_EQ(changed != base, !c.stillEqual) << c.field;
    }
}

TEST(PaperSizeRecordTest, KindValuesTextsAndListFlags) {
    struct Row {
        PaperSizeKind kind;
        int value;
        const char* text;
    };
    const Row rows[] = {{PaperSizeKind::Fixed, 0, "Fixed"},
                        {PaperSizeKind::Common, 1, "Common"},
                        {PaperSizeKind::Local, 2, "Local"},
                        {PaperSizeKind::Custom, 3, "Custom"}};
    for (const Row& r : rows) {
        EXPECT_EQ(static_cast<int>(r.kind), r.value);
        EXPECT_STREQ(Kwpf::SelectedFormTypeText(r.kind), r.text);
    }
    // One past the last kind: a value outside the four gives a null pointer, not an empty text.
    EXPECT_EQ(Kwpf::SelectedFormTypeText(static_cast<PaperSizeKind>(4)), nullptr);
    // Zero selects the default set, while a nonzero value comes back as given: 0x22 has just two
    // bits set, so no defaults are mixed in.
    EXPECT_EQ(Kwpf::EffectivePaperListFlags(0), 0x1Fu);
    EXPECT_EQ(Kwpf::EffectivePaperListFlags(Kwpf::kPaperListCustom | Kwpf::kPaperListNoMacroFilter), 0x22u);
    EXPECT_EQ(Kwpf::kPaperListFixed | Kwpf::kPaperListCustom | Kwpf::kPaperListCommonForms |
                  Kwpf::kPaperListLocalForms | Kwpf::kPaperListOtherCommonForms,
              Kwpf::kPaperListDefault);
}

}  // namespace
