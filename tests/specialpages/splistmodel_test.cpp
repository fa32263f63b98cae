/*
 * Tests the list model for special pages: loading a stored block, selecting, moving, adding and
 * deleting rows, undo, and writing the block back. Most tests put rows into the fixture's model
 * with Hold, mark or focus some, call an operation and compare the rows as short texts: a letter
 * for the kind, then the pages, a colon and the paper where it is shown, and * for a selected row.
 * Settings are read from and written to the fake data manager dm. Undo needs an order of calls:
 * the edit leaves a backup, SetLastOperation records what was done, then undo is asked for.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "spfixture.h"
#include "specialpages/spconstraintmgr.h"

namespace {

using namespace Kwpf;
using namespace KwSpTest;

using SPListModelTest = SPListFixture;
using Strings = std::vector<std::string>;

TEST(SPRegistryTest, OneModelPerKey) {
    SpecialPagesRegistry* registry = GetSpecialPagesRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry, GetSpecialPagesRegistry());
    const int32_t zero = 0;
    const int32_t one = 1;
    // The key goes in by address. Asking again with 0 gives the same model, 1 gives another one,
    // and a null key gives no model rather than a default one.
    CSP_ListViewDisplayInfo* first = GetSpecialPagesList(registry, &zero);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, GetSpecialPagesList(registry, &zero));
    EXPECT_NE(first, GetSpecialPagesList(registry, &one));
    EXPECT_EQ(GetSpecialPagesList(registry, nullptr), nullptr);
}

TEST_F(SPListModelTest, NewModelIsEmpty) {
    CSP_ListViewDisplayInfo fresh;
    EXPECT_EQ(fresh.GetLastOperation(), SP_OP_NONE);
    EXPECT_EQ(fresh.GetDialogMode(), SP_DIALOG_NONE);
    EXPECT_FALSE(fresh.IsModified());
    // The number starts at 1, not 0, so a setting of 1 is no change for a new model.
    // NumberInSequenceChanges builds on this.
    EXPECT_EQ(fresh.GetNumberInSequence(), 1);
    EXPECT_EQ(fresh.GetFocusedRow(), 0);
    EXPECT_FALSE(fresh.CanUndo(&dm));
    EXPECT_FALSE(fresh.Undo(&dm));
    EXPECT_FALSE(fresh.DeleteSelected());
    EXPECT_FALSE(fresh.DeleteAll());
}

TEST_F(SPListModelTest, LoadingAnUnchangedBlockChangesNothing) {
    Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"), MakeInsert(3), MakeInsert(5), MakeInsert(5, "A3"));
    model.ParseBuffer(&dm, nullptr, 0);  // fills the value maps
    // The rows are set again after the parse, so the block is written from a known list whatever
    // the parse did to it.
    Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"), MakeInsert(3), MakeInsert(5), MakeInsert(5, "A3"));
    DWORD size = 0;
    const BYTE* block = model.Serialize(&size);
    ASSERT_EQ(size, kSpecialPagesBlockSize);
    dm.stored.assign(block, block + size);
    dm.hasStored = true;
    // This number is a setting of its own beside the block, and one load has to pick up both.
    dm.values["NumberInSequence"] = "4";

    CSP_ListViewDisplayInfo loaded;
    EXPECT_TRUE(loaded.LoadFromSetting(&dm));
    // Loading selects the first row, hence F*. As that row is a front cover, its option also
    // becomes the CoverOptions setting.
    EXPECT_EQ(Describe(loaded.GetElements()), (Strings{"F*", "I3", "I5", "I5:A3"}));
    EXPECT_EQ(dm.Value("CoverOptions"), "FrontOnly");
    EXPECT_EQ(loaded.GetNumberInSequence(), 4);
    EXPECT_TRUE(loaded.IsModified());
    EXPECT_EQ(loaded.GetRecordCount(), 4u);

    // With the flag cleared, the second load can show that it leaves it alone. The load returns
    // true both times, so its result does not tell whether anything changed; IsModified does. The
    // unchanged address of the first element shows that the rows were kept, not rebuilt.
    loaded.SetModified(false);
    const CSPElement* first = loaded.GetElements().front().get();
    EXPECT_TRUE(loaded.LoadFromSetting(&dm));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetElements().front().get(), first);

    // Clear forgets the block: the next load reads the setting again.
    loaded.Clear();
    EXPECT_TRUE(loaded.GetElements().empty());
    EXPECT_TRUE(loaded.LoadFromSetting(&dm));
    EXPECT_EQ(loaded.GetElements().size(), 4u);
}

// An empty list written before the setting was ever read (Defaults on a fresh tab) holds the
// same zeros as the stored empty list; the load that finds nothing new must still learn the
// option numbers, or every paper added next is written as option 0.
TEST_F(SPListModelTest, PapersAddedAfterAnEmptyListWasWrittenKeepTheirNumbers) {
    DWORD size = 0;
    const BYTE* empty = model.Serialize(&size);
    dm.stored.assign(empty, empty + size);
    dm.hasStored = true;
    EXPECT_TRUE(model.LoadFromSetting(&dm));
    Hold(MakeInsert(3, "A3"));
    // Written with the option numbers the load above has learned. The paper name expected at the
    // end comes back only if A3 got its own number here.
    const BYTE* block = model.Serialize(&size);
    dm.stored.assign(block, block + size);

    CSP_ListViewDisplayInfo loaded;
    EXPECT_TRUE(loaded.LoadFromSetting(&dm));
    EXPECT_EQ(Describe(loaded.GetElements()), (Strings{"I3:A3*"})) << "the first element is selected on loading";
}

TEST_F(SPListModelTest, DamagedBlocksGiveAnEmptyListAndAreHeld) {
    Hold(MakeInsert(3));
    model.ParseBuffer(&dm, nullptr, 0);
    Hold(MakeInsert(3));
    DWORD size = 0;
    std::vector<BYTE> good(model.Serialize(&size), model.Serialize(&size) + kSpecialPagesBlockSize);
    std::vector<BYTE> shortRecord = good;
    // Records start behind a 4-byte header, so byte 4 is the first record's kind and byte 5 its
    // length. An insert needs 17 bytes; 10 would cut off its last fields.
    shortRecord[5] = 10;  // an insert record claiming 10 bytes
    std::vector<BYTE> tooMany(kSpecialPagesBlockSize + 400, 0);
    // One record more than the 250 inserts at which CanAddInsert refuses. Each takes 17 bytes, so
    // the last one starts at 4 + 250 * 17 = 4254.
    tooMany[0] = 251;
    size_t pos = 4;
    for (int i = 0; i < 251; ++i, pos += 17) {
        tooMany[pos] = SP_KIND_INSERT;
        tooMany[pos + 1] = 17;
    }
    for (const auto* block : {&shortRecord, &tooMany}) {
        CSP_ListViewDisplayInfo loaded;
        std::unique_ptr<BYTE[]> copy(new BYTE[block->size()]);
        std::memcpy(copy.get(), block->data(), block->size());
        // ParseBuffer takes over the buffer, so each call gets its own copy. It returns true
        // because the held bytes changed, even though no element came out of them.
        EXPECT_TRUE(loaded.ParseBuffer(&dm, std::move(copy), static_cast<DWORD>(block->size())));
        EXPECT_TRUE(loaded.GetElements().empty());
        EXPECT_EQ(loaded.GetRecordCount(), 0u);
        // The bytes are held (at most the block's size): the same bytes again change nothing.
        std::unique_ptr<BYTE[]> again(new BYTE[kSpecialPagesBlockSize]);
        std::memcpy(again.get(), block->data(), kSpecialPagesBlockSize);
        EXPECT_FALSE(loaded.ParseBuffer(&dm, std::move(again), kSpecialPagesBlockSize));
        // Written back, the block is the empty list, within its fixed size.
        DWORD written = 0;
        const BYTE* out = loaded.Serialize(&written);
        EXPECT_EQ(written, kSpecialPagesBlockSize);
        // The OR is 0 only if both bytes are: a record count of 0 in the header, and the end
        // marker where the first record's kind would be.
        EXPECT_EQ(out[0] | out[4], 0);
    }
}

TEST_F(SPListModelTest, SyncCoverOptionsLooksAtTheFirstElementOnly) {
    Hold(MakeInsert(2), MakeCover(SP_KIND_BACK_COVER, "BackOnly"));
    dm.values["CoverOptions"] = "BackOnly";
    // The list has a back cover and the setting already says BackOnly, but the row in front is an
    // insert, so the sync writes None.
    model.SyncCoverOptions(&dm);
    EXPECT_EQ(dm.Value("CoverOptions"), "None");
    Hold(MakeCover(SP_KIND_BACK_COVER, "BackOnly"));
    model.SyncCoverOptions(&dm);
    EXPECT_EQ(dm.Value("CoverOptions"), "BackOnly");
    Hold();
    model.SyncCoverOptions(&dm);
    EXPECT_EQ(dm.Value("CoverOptions"), "None");
}

// One deletion: the list size, the focused row, the rows to delete and the list expected
// afterwards. The row now at the focus index gets selected, or the last row if the list has become
// too short. With 5 rows, focus 1 and rows 1 and 2 deleted, index 1 holds I4. With 4 rows, focus 3
// and rows 0 and 3 deleted, two rows remain and the last, I3, is taken.
struct DeleteCase {
    int rows;
    int focus;
    std::vector<int> selected;
    Strings after;  // rows named by their page, which is their index + 1
};

TEST_F(SPListModelTest, DeleteSelectedMovesTheSelectionToTheFocus) {
    const DeleteCase cases[] = {
        {5, 1, {1, 2}, {"I1", "I4*", "I5"}},
        {5, 4, {4}, {"I1", "I2", "I3", "I4*"}},
        {3, 0, {0}, {"I2*", "I3"}},
        {4, 3, {0, 3}, {"I2", "I3*"}},
        {2, 0, {0, 1}, {}},
    };
    for (const DeleteCase& c : cases) {
        std::vector<std::unique_ptr<CSPElement>> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back(MakeInsert(i + 1));
        // Hold takes the rows over, so the selection is set afterwards through the model's own
        // elements.
        Hold(std::move(rows));
        for (int i : c.selected) model.Elements()[i]->SetSelectState(SP_SELECT_SELECTED);
        model.SetFocusedRow(c.focus);
        EXPECT_TRUE(model.DeleteSelected());
        EXPECT_EQ(List(), c.after) << c.rows << " rows, focus " << c.focus;
        EXPECT_TRUE(model.IsModified());
        // The backup has the full list from before the deletion, which is what Undo needs.
        EXPECT_EQ(model.GetBackup().size(), static_cast<size_t>(c.rows));
    }
    Hold(MakeInsert(1));
    EXPECT_FALSE(model.DeleteSelected());  // nothing selected
    EXPECT_FALSE(model.CanDelete());
}

TEST_F(SPListModelTest, DeleteAllAndUndoOnce) {
    Hold(MakeCover(SP_KIND_FRONT_COVER, "Both"), MakeInsert(2), MakeException(3, 4),
         MakeCover(SP_KIND_BACK_COVER, "Both"));
    dm.values["CoverOptions"] = "Both";
    DWORD size = 0;
    model.Serialize(&size);  // a block is held, as after every confirmed change
    EXPECT_TRUE(model.CanDeleteAll());
    EXPECT_TRUE(model.DeleteAllAndSync(&dm));
    EXPECT_TRUE(model.GetElements().empty());
    EXPECT_EQ(dm.Value("CoverOptions"), "None");
    const SPLastOperation deleted = SP_OP_DELETE_ALL;
    model.SetLastOperation(&deleted);
    EXPECT_TRUE(model.CanUndo(&dm));
    EXPECT_TRUE(model.Undo(&dm));
    EXPECT_EQ(List(), (Strings{"F", "I2", "E3-4", "B"}));
    // Undo also brings the setting back in line with the list, whose first row is a cover of Both
    // again.
    EXPECT_EQ(dm.Value("CoverOptions"), "Both");
    // The model learns from its caller what was done last. Once that is an undo, CanUndo refuses,
    // which limits undo to one step, and the refused call leaves the four rows alone.
    const SPLastOperation undone = SP_OP_UNDO;
    model.SetLastOperation(&undone);
    EXPECT_FALSE(model.CanUndo(&dm));
    EXPECT_FALSE(model.Undo(&dm));
    EXPECT_EQ(model.GetElements().size(), 4u);
}

TEST_F(SPListModelTest, UndoOfAnAddSelectsWhereTheAdditionTookPlace) {
    Hold(MakeInsert(2), MakeInsert(6));
    dm.values["InsertPages"] = "4";
    // The new row goes in by page: 4 lands at index 1, between 2 and 6. Undo takes it out and
    // selects the row before that place, I2.
    ASSERT_EQ(model.AddInserts(&dm), SP_EDIT_DONE);
    EXPECT_EQ(List(), (Strings{"I2", "I4", "I6"}));
    const SPLastOperation added = SP_OP_INSERTS;
    model.SetLastOperation(&added);
    EXPECT_TRUE(model.Undo(&dm));
    EXPECT_EQ(List(), (Strings{"I2*", "I6"}));

    // Added at the front: the first row is selected.
    Hold(MakeInsert(2));
    dm.values["InsertPages"] = "1";
    ASSERT_EQ(model.AddInserts(&dm), SP_EDIT_DONE);
    model.SetLastOperation(&added);
    EXPECT_TRUE(model.Undo(&dm));
    EXPECT_EQ(List(), (Strings{"I2*"}));
}

TEST_F(SPListModelTest, CoverPartnersAreSelectedTogetherOnlyForBoth) {
    Hold(MakeCover(SP_KIND_FRONT_COVER, "Both"), MakeInsert(2),
         MakeCover(SP_KIND_BACK_COVER, "Both", "A4", SP_SELECT_SELECTED));
    // Selecting either cover of Both pulls in the other; the back cover is tried first, then the
    // front.
    model.SelectCoverPartner();
    EXPECT_EQ(List(), (Strings{"F*", "I2", "B*"}));
    Hold(MakeCover(SP_KIND_FRONT_COVER, "Both", "A4", SP_SELECT_SELECTED), MakeCover(SP_KIND_BACK_COVER, "Both"));
    model.SelectCoverPartner();
    EXPECT_EQ(List(), (Strings{"F*", "B*"}));
    Hold(MakeCover(SP_KIND_FRONT_COVER, "BothDifferent"),
         MakeCover(SP_KIND_BACK_COVER, "BothDifferent", "A4", SP_SELECT_SELECTED));
    // With BothDifferent the front cover stays unselected, so an action on the selected back cover
    // leaves it out.
    model.SelectCoverPartner();
    EXPECT_EQ(List(), (Strings{"F", "B*"}));
    // Deleting one of "Both" covers takes its partner along.
    Hold(MakeCover(SP_KIND_FRONT_COVER, "Both"), MakeInsert(2),
         MakeCover(SP_KIND_BACK_COVER, "Both", "A4", SP_SELECT_SELECTED));
    // The partner has to be selected before the delete, which then takes both covers. I2 is the
    // one row left and gets the selection.
    model.SelectCoverPartner();
    model.DeleteSelectedAndSync(&dm);
    EXPECT_EQ(List(), (Strings{"I2*"}));
}

struct MoveCase {
    std::vector<int> selected;
    bool up;
    bool down;
};

TEST_F(SPListModelTest, MovesOnlyAmongInsertsOfOnePage) {
    const MoveCase cases[] = {
        {{1}, false, true},      // the row above is the front cover
        {{2}, true, true},       // between inserts of page 3
        {{3}, true, false},      // the row below is an exception
        {{2, 3}, true, false},   // a block
        {{5}, false, false},     // an insert of page 5 between an exception and another page
        {{0}, false, false},     // the first row
        {{7}, false, false},     // the last row
        {{}, false, false},
    };
    for (const MoveCase& c : cases) {
        // Row 0 is the front cover, 1 to 3 are inserts of page 3, 4 is the exception, 5 and 6 are
        // inserts of pages 5 and 7, and 7 is the back cover. A move needs a neighbouring insert of
        // the same page, so it cannot upset the page order. The block {2, 3} has row 1 above it,
        // also page 3, and the exception below it: up, but not down.
        Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"), MakeInsert(3), MakeInsert(3, "A3"), MakeInsert(3, "Tabloid"),
             MakeException(5, 6), MakeInsert(5), MakeInsert(7), MakeCover(SP_KIND_BACK_COVER, "BackOnly"));
        for (int i : c.selected) model.Elements()[i]->SetSelectState(SP_SELECT_SELECTED);
        EXPECT_EQ(model.CanMoveUp(&dm), c.up) << c.selected.size();
        EXPECT_EQ(model.CanMoveDown(&dm), c.down) << c.selected.size();
    }
    Hold(MakeInsert(3), MakeInsert(3, "A3", SP_SELECT_SELECTED), MakeInsert(3, "Tabloid", SP_SELECT_SELECTED));
    // The selected rows move as a block and keep their order, while the row they pass lands behind
    // them. The backup shows the list before the move, selection included.
    EXPECT_TRUE(model.MoveSelectedUp());
    EXPECT_EQ(List(), (Strings{"I3:A3*", "I3:Tabloid*", "I3"}));
    EXPECT_EQ(Describe(model.GetBackup()), (Strings{"I3", "I3:A3*", "I3:Tabloid*"}));
    EXPECT_TRUE(model.MoveSelectedDown());
    EXPECT_EQ(List(), (Strings{"I3", "I3:A3*", "I3:Tabloid*"}));
}

struct KindCase {
    std::vector<int> selected;
    SPKind kind;
    int count;
};

TEST_F(SPListModelTest, SelectionKinds) {
    const KindCase cases[] = {
        {{}, SP_KIND_NONE_OR_MIXED, 0},
        {{1, 3}, SP_KIND_NONE_OR_MIXED, 2},  // an insert and an exception
        {{0, 4}, SP_KIND_FRONT_COVER, 2},    // both covers count as one kind
        {{4, 0}, SP_KIND_FRONT_COVER, 2},
        {{0, 1}, SP_KIND_NONE_OR_MIXED, 2},
        {{1, 2}, SP_KIND_INSERT, 2},
        {{3}, SP_KIND_EXCEPTION, 1},
    };
    for (const KindCase& c : cases) {
        Hold(MakeCover(SP_KIND_FRONT_COVER), MakeInsert(3), MakeInsert(4), MakeException(5, 6),
             MakeCover(SP_KIND_BACK_COVER));
        for (int i : c.selected) model.Elements()[i]->SetSelectState(SP_SELECT_SELECTED);
        // Starting at -1 shows that the count is written even when nothing is selected: the first
        // case expects 0.
        int count = -1;
        EXPECT_EQ(model.GetSelectionKind(&count), c.kind);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(model.CanEdit(), c.kind != SP_KIND_NONE_OR_MIXED);
        const SPDialogMode edit = SP_DIALOG_EDIT;
        // The edit mode is set before IsMultiEdit is asked. Two selected covers can be edited but
        // are no multi-edit; two inserts are.
        model.SetDialogMode(&edit);
        EXPECT_EQ(model.IsMultiEdit(), (c.kind == SP_KIND_INSERT || c.kind == SP_KIND_EXCEPTION) && c.count > 1);
    }
}

TEST_F(SPListModelTest, LimitsOfInsertsAndExceptions) {
    std::vector<std::unique_ptr<CSPElement>> rows;
    // Inserts and exceptions are counted apart, each up to 250. Here 250 inserts are full, while
    // 249 exceptions leave room for one more.
    for (int i = 0; i < 250; ++i) rows.push_back(MakeInsert(i + 1));
    for (int i = 0; i < 249; ++i) rows.push_back(MakeException(300 + i, 300 + i));
    Hold(std::move(rows));
    EXPECT_FALSE(model.CanAddInsert());
    EXPECT_TRUE(model.CanAddException());
    // Pushed straight into the list to reach the limit exactly. Page 600 is clear of the other
    // exceptions, which end at page 548.
    model.Elements().push_back(MakeException(600, 600));
    EXPECT_FALSE(model.CanAddException());
}

TEST_F(SPListModelTest, UndoIsRefusedForAPageTheDialogsNoLongerOffer) {
    Hold(MakeInsert(2, "A3"), MakeException(4, 5));
    EXPECT_TRUE(model.DeleteAll());
    const SPLastOperation deleted = SP_OP_DELETE_ALL;
    model.SetLastOperation(&deleted);
    EXPECT_TRUE(model.CanUndo(&dm));
    // The dialog that would add one of the pages is dimmed.
    dm.states["OpenAddExceptions"] = CAK_DIMOUT;
    // A dimmed dialog blocks undo, while a hidden one does not, as the next step shows.
    EXPECT_TRUE(model.IsUndoBlocked(&dm));
    EXPECT_FALSE(model.CanUndo(&dm));
    dm.states["OpenAddExceptions"] = CAK_HIDE;
    EXPECT_TRUE(model.CanUndo(&dm));
    // A page uses a size the constraints now forbid.
    dm.values["IsOpenAddCoversDialog"] = "False";
    dm.constrained["SPPaperSize"] = {{"A3", CAK_DIMOUT, ""}};
    // The manager has to read the constraints again after each change in dm before CanUndo can
    // reflect it. The second Update, after the clear, also keeps the A3 rule from reaching later
    // tests, because the manager is not part of the fixture.
    CSPConstraintMgr::GetInstance().Update(&dm);
    EXPECT_FALSE(model.CanUndo(&dm));
    dm.constrained.clear();
    CSPConstraintMgr::GetInstance().Update(&dm);
    EXPECT_TRUE(model.CanUndo(&dm));
}

TEST_F(SPListModelTest, RemoveFrontOnlyCoverAndPagesText) {
    Hold(MakeCover(SP_KIND_FRONT_COVER, "Both"), MakeInsert(2));
    // The option decides, not the kind: a front cover of Both stays and the call returns false.
    EXPECT_FALSE(model.RemoveFrontOnlyCover());
    Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"), MakeInsert(2));
    EXPECT_TRUE(model.RemoveFrontOnlyCover());
    EXPECT_EQ(List(), (Strings{"I2"}));
    const auto single = MakeException(7, 7);
    const auto range = MakeException(7, 12);
    // Equal first and last pages give one number, not "7-7". A row that is no exception gives an
    // empty text.
    EXPECT_EQ(model.GetExceptionPagesText(single.get()), "7");
    EXPECT_EQ(model.GetExceptionPagesText(range.get()), "7-12");
    EXPECT_EQ(model.GetExceptionPagesText(model.GetElements().front().get()), "");
}

TEST_F(SPListModelTest, NumberInSequenceChanges) {
    dm.values["NumberInSequence"] = "1";
    // 1 is also the starting value, so nothing changes. The model remembers what it read, so 3
    // counts as a change once and not again.
    EXPECT_FALSE(model.RefreshNumberInSequence(&dm));
    dm.values["NumberInSequence"] = "3";
    EXPECT_TRUE(model.RefreshNumberInSequence(&dm));
    EXPECT_FALSE(model.RefreshNumberInSequence(&dm));
}

}  // namespace
