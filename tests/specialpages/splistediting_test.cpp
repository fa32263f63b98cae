/*
 * Checks how the list model adds, edits and replaces covers, inserts and exceptions from the
 * dialog's settings. Most of the behaviour sits in one table: each row prepares the list and
 * settings, runs one operation, and gives the result code and the rows expected afterwards. A
 * shared loop then checks the list, the modified flag and the backup, so a successful change must
 * be undoable and a refused one must leave no trace. The separate tests after it cover what needs
 * several calls in sequence or a look at single fields.
 */
#include <gtest/gtest.h>

#include <functional>

#include "spfixture.h"

namespace {

using namespace Kwpf;
using namespace KwSpTest;

using Strings = std::vector<std::string>;

class SPListEditingTest : public SPListFixture {
public:
    // Gives one insert for each page in ascending order, so 240 rows from page 1 end at page 240,
    // clear of the pages from 300 on that the limit cases add.
    std::vector<std::unique_ptr<CSPElement>> Inserts(int count, int firstPage = 1) {
        std::vector<std::unique_ptr<CSPElement>> rows;
        for (int i = 0; i < count; ++i) rows.push_back(MakeInsert(firstPage + i));
        return rows;
    }
};

struct EditCase {
    const char* what;
    std::function<void(SPListEditingTest&)> before;  // the list and the dialog's settings
    std::function<int(CSP_ListViewDisplayInfo&, IDataMgr*)> operation;
    int code;
    // Read only when the code is SP_EDIT_DONE. Refused cases leave it empty because the loop
    // compares with the list taken before the operation.
    Strings after;
};

// These wrappers give the model's methods one common signature, so a table row can name its
// operation directly.
int AddInserts(CSP_ListViewDisplayInfo& m, IDataMgr* dm) { return m.AddInserts(dm); }
int AddExceptions(CSP_ListViewDisplayInfo& m, IDataMgr* dm) { return m.AddExceptions(dm); }
int EditExceptions(CSP_ListViewDisplayInfo& m, IDataMgr* dm) { return m.EditExceptions(dm); }
int EditInserts(CSP_ListViewDisplayInfo& m, IDataMgr* dm) { return m.EditInserts(dm); }
int ApplyCovers(CSP_ListViewDisplayInfo& m, IDataMgr* dm) { return m.ApplyCoverOptions(dm); }

TEST_F(SPListEditingTest, WorkedCases) {
    const EditCase cases[] = {
        {"after 0 and 3: one insert after page 3 and one before the document",
         [](auto& t) { t.dm.values["InsertPages"] = "0,3"; }, AddInserts, SP_EDIT_DONE, {"I0", "I3"}},
        {"an open end runs to the highest page",
         [](auto& t) {
             // With the maximum lowered from 999 to 8, the open range gives four inserts instead
             // of 995.
             t.dm.values["InsertPages"] = "5-";
             t.dm.attributes["InsertPages"]["*MaxValue:"] = {"8"};
         },
         AddInserts, SP_EDIT_DONE, {"I5", "I6", "I7", "I8"}},
        {"an open start begins at page 1",
         [](auto& t) { t.dm.values["InsertPages"] = "-2"; }, AddInserts, SP_EDIT_DONE, {"I1", "I2"}},
        {"inserts after page 4 follow an exception starting there",
         [](auto& t) {
             // Only the first page of the exception decides the place: the insert after page 4
             // goes behind the whole 4-6 row, and the exception is not split around it.
             t.Hold(MakeException(4, 6));
             t.dm.values["InsertPages"] = "4";
         },
         AddInserts, SP_EDIT_DONE, {"E4-6", "I4"}},
        {"inserts after page 3 go before an exception of pages 4 to 6",
         [](auto& t) {
             t.Hold(MakeException(4, 6));
             t.dm.values["InsertPages"] = "3";
         },
         AddInserts, SP_EDIT_DONE, {"I3", "E4-6"}},
        {"inserts of one page keep the order they were added in, before a back cover",
         [](auto& t) {
             // The A3 paper marks the older insert, so the result shows that the new A4 one of the
             // same page went behind it.
             t.Hold(MakeInsert(2, "A3"), MakeCover(SP_KIND_BACK_COVER, "BackOnly"));
             t.dm.values["InsertPages"] = "2";
         },
         AddInserts, SP_EDIT_DONE, {"I2:A3", "I2", "B"}},
        {"240 inserts and 11 more pages are refused",
         [](auto& t) {
             t.Hold(t.Inserts(240));
             // Both ends count, so this is 11 pages and 240 + 11 = 251, one above the limit of
             // 250.
             t.dm.values["InsertPages"] = "300-310";
         },
         AddInserts, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"a reversed range counts no pages, not fewer",
         [](auto& t) {
             t.Hold(t.Inserts(240));
             // The first range has 20 pages, giving 260. Counting the reversed one as 301 - 320 +
             // 1 = -18 would bring the total down to 242 and let the add through.
             t.dm.values["InsertPages"] = "301-320, 320-301";
         },
         AddInserts, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"\"Before\" keeps the limit too",
         [](auto& t) {
             // The page list stays empty here; a single "Before" insert is enough to make 251.
             t.Hold(t.Inserts(250));
             t.dm.values["InsertOptions"] = "Before";
         },
         AddInserts, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"no highest page in the description refuses the add",
         [](auto& t) {
             // The next SetUp puts the attribute back, so erasing it does not affect later rows.
             t.dm.attributes.erase("InsertPages");
             t.dm.values["InsertPages"] = "1";
         },
         AddInserts, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"a negative highest page refuses the add",
         [](auto& t) {
             t.dm.attributes["InsertPages"]["*MaxValue:"] = {"-1"};
             t.dm.values["InsertPages"] = "1";
         },
         AddInserts, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"a \"Before\" insert is not added beside a front cover",
         [](auto& t) {
             // The result is still SP_EDIT_DONE although no row is added, so the loop also expects
             // the modified flag and a backup equal to the unchanged list.
             t.Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"));
             t.dm.values["InsertOptions"] = "Before";
         },
         AddInserts, SP_EDIT_DONE, {"F"}},
        {"\"Before\" inserts follow the ones already at the front",
         [](auto& t) {
             t.Hold(MakeInsert(0, "A3"), MakeInsert(4));
             t.dm.values["InsertOptions"] = "Before";
         },
         AddInserts, SP_EDIT_DONE, {"I0:A3", "I0", "I4"}},
        {"same settings merge: 1-3 and 4-6 give 1-6",
         [](auto& t) {
             t.Hold(MakeException(1, 3));
             t.dm.values["ExceptionPages"] = "4-6";
         },
         AddExceptions, SP_EDIT_DONE, {"E1-6"}},
        {"other settings split: 1-10 A and 4-6 B give 1-3 A, 4-6 B, 7-10 A",
         [](auto& t) {
             // The new exception wins on the pages it covers. The old one survives as two rows,
             // 1-3 and 7-10, both with its own A4 paper.
             t.Hold(MakeException(1, 10));
             t.dm.values["ExceptionPages"] = "4-6";
             t.dm.values["SPPaperSize"] = "A3";
         },
         AddExceptions, SP_EDIT_DONE, {"E1-3", "E4-6:A3", "E7-10"}},
        {"other settings trim: 5-8 A and 1-6 B give 1-6 B and 7-8 A",
         [](auto& t) {
             // Pages 5 and 6 pass to the new exception, and the old row shrinks to 7-8.
             t.Hold(MakeException(5, 8));
             t.dm.values["ExceptionPages"] = "1-6";
             t.dm.values["SPPaperSize"] = "A3";
         },
         AddExceptions, SP_EDIT_DONE, {"E1-6:A3", "E7-8"}},
        {"exceptions go among inserts by page, inside the covers",
         [](auto& t) {
             t.Hold(MakeCover(SP_KIND_FRONT_COVER, "Both"), MakeInsert(2), MakeInsert(9),
                    MakeCover(SP_KIND_BACK_COVER, "Both"));
             // The pages are out of order on purpose: the rows must come out by page. E9-9 lands
             // before the insert already held for page 9, matching the order used when the insert
             // is added second.
             t.dm.values["ExceptionPages"] = "9, 3-4, 12";
         },
         AddExceptions, SP_EDIT_DONE, {"F", "I2", "E3-4", "E9-9", "I9", "E12-12", "B"}},
        {"more than 250 exceptions are refused",
         [](auto& t) {
             std::vector<std::unique_ptr<CSPElement>> rows;
             // Odd pages 1 to 499 leave a gap between neighbours, so these equal exceptions cannot
             // be taken for one range. Page 600 is then the 251st.
             for (int i = 0; i < 250; ++i) rows.push_back(MakeException(2 * i + 1, 2 * i + 1));
             t.Hold(std::move(rows));
             t.dm.values["ExceptionPages"] = "600";
         },
         AddExceptions, SP_EDIT_TOO_MANY_EXCEPTIONS, {}},
        {"exceptions without a highest page are refused",
         [](auto& t) {
             // A missing maximum is reported with the same code as for inserts, not with
             // SP_EDIT_TOO_MANY_EXCEPTIONS.
             t.dm.attributes.erase("ExceptionPages");
             t.dm.values["ExceptionPages"] = "1";
         },
         AddExceptions, SP_EDIT_TOO_MANY_INSERTS, {}},
        {"\"FrontOnly\" on a back cover and two \"Before\" inserts",
         [](auto& t) {
             // Adding the front cover also removes both "Before" inserts, in line with the rule
             // that none is added beside one.
             t.Hold(MakeInsert(0), MakeInsert(0), MakeCover(SP_KIND_BACK_COVER, "BackOnly"));
             t.dm.values["CoverOptions"] = "FrontOnly";
         },
         ApplyCovers, SP_EDIT_DONE, {"F"}},
        {"\"Both\" on an empty list",
         [](auto& t) { t.dm.values["CoverOptions"] = "Both"; }, ApplyCovers, SP_EDIT_DONE, {"F", "B"}},
        {"\"BackOnly\" replaces a front cover",
         [](auto& t) {
             t.Hold(MakeCover(SP_KIND_FRONT_COVER, "FrontOnly"), MakeInsert(3));
             t.dm.values["CoverOptions"] = "BackOnly";
         },
         ApplyCovers, SP_EDIT_DONE, {"I3", "B"}},
        {"\"None\" removes both covers",
         [](auto& t) {
             t.Hold(MakeCover(SP_KIND_FRONT_COVER), MakeInsert(3), MakeCover(SP_KIND_BACK_COVER));
             t.dm.values["CoverOptions"] = "None";
         },
         ApplyCovers, SP_EDIT_DONE, {"I3"}},
        {"two exceptions edited to one setting merge",
         [](auto& t) {
             // Pages 1-2 and 3-4 touch, so once both have A3 paper nothing separates them. With
             // several rows selected each keeps its own pages, and the merged row stays selected.
             t.Hold(MakeException(1, 2, "A4", SP_SELECT_SELECTED), MakeException(3, 4, "Tabloid", SP_SELECT_SELECTED));
             t.dm.values["SPPaperSize"] = "A3";
         },
         EditExceptions, SP_EDIT_DONE, {"E1-4:A3*"}},
        {"a multiple edit keeps what is marked unchanged",
         [](auto& t) {
             t.Hold(MakeException(1, 2, "A4", SP_SELECT_SELECTED), MakeException(5, 6, "Tabloid", SP_SELECT_SELECTED));
             t.dm.values["SPPaperSize"] = "A3";
             // The mark overrides the A3 chosen above, so each row keeps the size it had.
             t.dm.values["SPPaperSizeNoChange"] = "On";
         },
         EditExceptions, SP_EDIT_DONE, {"E1-2*", "E5-6:Tabloid*"}},
        {"one exception edited takes the dialog's pages",
         [](auto& t) {
             t.Hold(MakeException(1, 2), MakeException(5, 6, "A4", SP_SELECT_SELECTED));
             t.dm.values["SPPaperSize"] = "A3";
             // With a single row selected the dialog's pages replace 5-6. The resulting row is no
             // longer selected, unlike after a multiple edit.
             t.dm.values["ExceptionPages"] = "8";
         },
         EditExceptions, SP_EDIT_DONE, {"E1-2", "E8-8:A3"}},
        {"editing exceptions needs exceptions selected",
         [](auto& t) { t.Hold(MakeInsert(2, "A4", SP_SELECT_SELECTED)); }, EditExceptions,
         SP_EDIT_WRONG_SELECTION, {}},
        {"one insert edited to another page moves",
         [](auto& t) {
             // The edited insert is placed anew by its page, so it passes the one for page 5 and
             // loses its selection.
             t.Hold(MakeInsert(2, "A4", SP_SELECT_SELECTED), MakeInsert(5));
             t.dm.values["InsertPages"] = "7";
             t.dm.values["SPPaperSize"] = "A3";
         },
         EditInserts, SP_EDIT_DONE, {"I5", "I7:A3"}},
        {"inserts edited on their page change their paper in place",
         [](auto& t) {
             t.Hold(MakeInsert(2, "A4", SP_SELECT_SELECTED), MakeInsert(5, "A4", SP_SELECT_SELECTED));
             // Page 2 is the page of the first selected insert, so nothing moves: the second keeps
             // page 5, and both take the new paper and stay selected.
             t.dm.values["InsertPages"] = "2";
             t.dm.values["SPPaperSize"] = "A3";
         },
         EditInserts, SP_EDIT_DONE, {"I2:A3*", "I5:A3*"}},
        {"editing inserts needs inserts selected",
         [](auto& t) { t.Hold(MakeException(2, 3, "A4", SP_SELECT_SELECTED)); }, EditInserts,
         SP_EDIT_WRONG_SELECTION, {}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture object, so settings and list are reset here. This has to come
        // before the row's own preparation, which would otherwise be overwritten.
        SetUp();
        Hold();
        c.before(*this);
        const Strings before = List();
        // Compared with the size just before the operation, not with zero, so the check holds
        // whatever the backup contains at this point.
        const size_t backupBefore = model.GetBackup().size();
        EXPECT_EQ(c.operation(model, &dm), c.code);
        if (c.code == SP_EDIT_DONE) {
            EXPECT_EQ(List(), c.after);
            EXPECT_TRUE(model.IsModified());
            EXPECT_EQ(Describe(model.GetBackup()), before);  // undo returns to the list before the change
        } else {
            EXPECT_EQ(List(), before);  // a refused change leaves the list as it was
            EXPECT_EQ(model.GetBackup().size(), backupBefore);
        }
    }
}

// The accepted side of the limit: 240 + 10 = 250 passes, while the table's 11 pages are refused.
// At exactly 250 no further insert is offered.
TEST_F(SPListEditingTest, TenMorePagesReachTheLimitExactly) {
    Hold(Inserts(240));
    dm.values["InsertPages"] = "300-309";
    EXPECT_EQ(model.AddInserts(&dm), SP_EDIT_DONE);
    EXPECT_EQ(model.GetElements().size(), 250u);
    EXPECT_FALSE(model.CanAddInsert());
}

TEST_F(SPListEditingTest, CoversWithNothingToChangeTakeNoSnapshot) {
    dm.values["CoverOptions"] = "FrontOnly";
    ASSERT_EQ(model.ApplyCoverOptions(&dm), SP_EDIT_DONE);
    EXPECT_EQ(List(), Strings{"F"});
    model.Elements().push_back(MakeInsert(3));
    model.SnapshotToBackup();
    // The first cover operation counts as a change, so the flag is cleared here; otherwise the
    // check below could not tell whether the second call set it.
    model.SetModified(false);
    // The same settings again: the cover operation has nothing to do; the result stays 0.
    EXPECT_EQ(model.ApplyCoverOptions(&dm), SP_EDIT_DONE);
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(Describe(model.GetBackup()), (Strings{"F", "I3"}));
    // Other paper: the cover is replaced.
    dm.values["SPPaperSize"] = "A3";
    EXPECT_EQ(model.ApplyCoverOptions(&dm), SP_EDIT_DONE);
    EXPECT_EQ(List(), (Strings{"F:A3", "I3"}));
}

TEST_F(SPListEditingTest, BackCoverTakesTheSecondPaper) {
    dm.values["CoverOptions"] = "BothDifferent";
    dm.values["SPPaperSize2nd"] = "Tabloid";
    dm.values["BackCoverPrintingOptions"] = "Printed";
    ASSERT_EQ(model.ApplyCoverOptions(&dm), SP_EDIT_DONE);
    // The front cover keeps the A4 of the first paper settings. Stopping here on a mismatch also
    // ensures that back() below is the back cover.
    ASSERT_EQ(List(), (Strings{"F", "B:Tabloid"}));
    EXPECT_EQ(model.GetElements().back()->GetPrintingOptions(), "Printed");
    EXPECT_EQ(model.GetElements().back()->GetCoverOptions(), "BothDifferent");
}

TEST_F(SPListEditingTest, InsertsAndExceptionsResetTheCoverPrintingOptions) {
    // Only this setting gets a default, so the add has a value to return it to, while the back
    // cover's setting has none.
    dm.attributes["CoverPrintingOptions"]["DefaultOption"] = {"Blank"};
    dm.values["CoverPrintingOptions"] = "Printed";
    dm.values["BackCoverPrintingOptions"] = "Printed";  // no default: left alone
    dm.values["InsertPages"] = "2";
    ASSERT_EQ(model.AddInserts(&dm), SP_EDIT_DONE);
    EXPECT_EQ(dm.Value("CoverPrintingOptions"), "Blank");
    EXPECT_EQ(dm.Value("BackCoverPrintingOptions"), "Printed");
}

TEST_F(SPListEditingTest, RefusedExceptionsKeepTheOldBackup) {
    Hold(MakeException(1, 1));
    // Page 2 stays free between the two exceptions, so they remain separate rows despite equal
    // settings. The backup then holds just E1-1.
    dm.values["ExceptionPages"] = "3";
    ASSERT_EQ(model.AddExceptions(&dm), SP_EDIT_DONE);
    const Strings backup = Describe(model.GetBackup());
    // 250 single pages of other paper, beside the two present: 252 exceptions.
    dm.values["SPPaperSize"] = "A3";
    dm.values["ExceptionPages"] = "";
    // Pages 10, 12 and so on up to 508 make 250 entries, and the gaps keep them from joining into
    // fewer rows.
    for (int page = 10; page < 510; page += 2) dm.values["ExceptionPages"] += std::to_string(page) + ",";
    EXPECT_EQ(model.AddExceptions(&dm), SP_EDIT_TOO_MANY_EXCEPTIONS);
    EXPECT_EQ(List(), (Strings{"E1-1", "E3-3"}));
    // Undo must still lead to the list before the last successful add, not to the one the refused
    // add started from.
    EXPECT_EQ(Describe(model.GetBackup()), backup);
}

TEST_F(SPListEditingTest, InsertPageChange) {
    const auto insert = MakeInsert(4);
    // Only the insert's own page, named once, counts as unchanged. A range that includes it, a
    // repeat of it and an empty text all count as a change.
    const std::pair<const char*, bool> cases[] = {{"4", false}, {"5", true}, {"4-5", true}, {"4,4", true}, {"", true}};
    for (const auto& [pages, changed] : cases) {
        dm.values["InsertPages"] = pages;
        EXPECT_EQ(model.IsInsertPageChanged(&dm, insert.get()), changed) << pages;
    }
}

}  // namespace
