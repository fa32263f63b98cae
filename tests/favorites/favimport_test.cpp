// Export and import of a saved setting through the editor's buttons, played by the scripted user:
// the proposed file name, the file written, files of another model, damaged files, name clashes,
// values the administrator locked, and what reaches the store with OK.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/faveditor.h"
#include "favorites/favoritefile.h"
#include "favorites/favoritestore.h"
#include "testmachine.h"

namespace KwFavTest {
namespace {

using Names = std::vector<std::u16string>;
// The helpers find their controls with these ids in the dialog named below, so ids and dialog name
// have to change together. The tree's id stands apart, in TreeShows.
constexpr int kFavimportList = 48131, kFavimportName = 48132, kFavimportImport = 48139, kFavimportExport = 48142;
const std::string kFavimportDialog = "DLG_D048_EditSetting";

// Shared ground of the tests: entries and files are prepared first, the answers to file dialogs
// are queued, and then RunDialog plays a script against the open editor. The store starts with
// three built-in entries at list positions 0 to 2, so the first entry a test adds is at position
// 3.
class FavoriteImportExport : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here before the members it prepares are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        // Boxes recorded during the set-up would otherwise count in the tests that expect none or
        // exactly one.
        KwPlat::ClearMessageBoxes();
    }

    // No separator is put between the two parts: the folder has to end in one for the file to land
    // inside it.
    std::u16string Path(const char16_t* name) { return KwPlat::GetDriverFolder() + name; }

    // Puts an entry straight into the store, without the dialog, so it has to run before RunDialog
    // for the editor to list it. With no values the entry still exists, with its name and comment.
    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on.
    void UserEntry(const std::u16string& name, const std::u16string& comment,
                   const std::vector<std::pair<std::string, std::u16string>>& values) {
        Kwpf::CUICmd_Favorite store(&data_);
        // The name joins the end of the order, so entries are listed after the built-in ones in
        // the order in which a test adds them.
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, comment));
        for (const auto& [feature, value] : values) ASSERT_TRUE(store.WriteSetting(name, feature, value));
    }

    // An export file as this printer writes it.
    void ExportFile(const std::u16string& path, const std::u16string& name,
                    std::map<std::string, std::u16string> values) {
        Kwpf::FavoriteCacheEntry entry;
        // The stored and the shown name start out equal; they part only when a copy is renamed in
        // the editor.
        entry.storedName = entry.displayName = name;
        entry.comment = u"from a file";
        entry.values = std::move(values);
        // The driver's own writer gives the file the header of the model behind data_. A test that
        // needs a file of another model changes that header afterwards.
        ASSERT_TRUE(Kwpf::CFavoriteINIFileInfo(path, &data_).Write(entry));
    }

    // Asks the store and not the dialog's list, so after RunDialog it tells what OK really saved.
    // The built-in entries are included, which is why an untouched store gives three names.
    Names All() {
        Names names;
        Kwpf::CUICmd_Favorite(&data_).EnumNames(names);
        return names;
    }

    // A value the entry lacks comes back as the marker "<default>", which keeps it apart from a
    // value that was stored. Should the read set neither output, the result is an empty string,
    // which no check here expects.
    std::u16string Stored(const std::u16string& name, const std::string& feature) {
        std::u16string value;
        bool usedDefault = false;
        Kwpf::CUICmd_Favorite(&data_).ReadSetting(name, feature, value, usedDefault);
        return usedDefault ? u"<default>" : value;
    }

    // The captions stand in the order in which the boxes came up, counted from the last
    // ClearMessageBoxes.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }

    static Names ListLines(HWND dlg) {
        Names lines;
        HWND list = GetDlgItem(dlg, kFavimportList);
        // On an error LB_GETCOUNT gives LB_ERR, which is -1: the loop then does not run and the
        // result is empty.
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXT takes no buffer size and copies the whole line, so names used in these
            // tests must stay below 128 characters, the closing null included.
            WCHAR text[128] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        return lines;
    }

    // The index counts from 0 over the whole list, built-in entries included. The messages are
    // drained so that the dialog has dealt with the new selection before the script's next step.
    static void Select(HWND dlg, int index) {
        ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFavimportList), index));
        KwPlat::DrainMessages();
    }
    // File dialogs and message boxes that the button brings up are dealt with inside this call, so
    // the answers must have been queued beforehand.
    static void Press(HWND dlg, int id) {
        ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, id)));
        KwPlat::DrainMessages();
    }
};

// The proposed name loses the outer blanks, the colon and the slash, so " Report: May/June "
// becomes "Report MayJune". The name inside the file must still be the original, blanks and all,
// or importing it would give another entry.
TEST_F(FavoriteImportExport, ExportProposesACleanedNameAndTheFileKeepsTheRealOne) {
    UserEntry(u" Report: May/June ", u"monthly", {{"ColorBalance", u"Warm"}});
    const std::u16string path = Path(u"Report MayJune.qsv");
    KwPlat::AnswerFileDialog(path);
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Select(dlg, 3);
                  Press(dlg, kFavimportExport);
                  // The file is written when the button is pressed, so leaving with Cancel does
                  // not undo the export.
                  KwPlat::PressCancel(dlg);
              }});
    const auto shown = KwPlat::GetFileDialogs();
    // Stops the test here if no dialog was shown, since the next lines read element 0.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].fileName, u"Report MayJune");
    EXPECT_EQ(shown[0].title, u"Export Saved Setting");
    EXPECT_EQ(shown[0].filter, (std::vector<std::u16string>{u"Saved Settings (*.qsv)", u"*.qsv"}));
    EXPECT_EQ(shown[0].defaultExtension, u"qsv");
    // Both bits of the mask have to be set; comparing the masked value lets further flags be
    // present without failing.
    EXPECT_EQ(shown[0].flags & 0x802u, 0x802u);
    EXPECT_TRUE(Captions().empty());

    Kwpf::CFavoriteINIFileInfo file(path, &data_);
    EXPECT_TRUE(file.IsFileForThisModel());
    Kwpf::FavoriteCacheEntry read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_EQ(read.displayName, u" Report: May/June ");
    EXPECT_EQ(read.comment, u"monthly");
    EXPECT_EQ(read.values.at("ColorBalance"), u"Warm");
}

// A file that cannot be written (a folder stands where it is written first) is not passed over
// as exported.
TEST_F(FavoriteImportExport, AnExportThatCannotBeWrittenSaysSo) {
    UserEntry(u"Weekly", u"", {{"ColorBalance", u"Warm"}});
    // The writer first fills a file named like the target with ".tmp" added. A folder of that name
    // cannot be opened as a file, so the export fails before the target is touched.
    ASSERT_TRUE(CreateDirectoryW(Path(u"weekly.qsv.tmp").c_str(), nullptr));
    KwPlat::AnswerFileDialog(Path(u"weekly.qsv"));
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Select(dlg, 3);
                  Press(dlg, kFavimportExport);
                  KwPlat::PressCancel(dlg);
              }});
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saved Settings");
    // The message names the file without its folder.
    EXPECT_EQ(boxes[0].text, u"The saved setting could not be exported to \"weekly.qsv\".");
    EXPECT_EQ(GetFileAttributesW(Path(u"weekly.qsv").c_str()), INVALID_FILE_ATTRIBUTES) << "no file left half-written";
}

// Needs no fixture: the function is static and works on its two arguments alone.
TEST(FavoriteFileNames, OuterBlanksAndForbiddenCharactersGo) {
    // The caller passes the set of characters to drop. The comma and the semicolon are in it
    // although Windows allows them in file names.
    const std::string forbidden = "\\/:,;*?\"<>|";
    struct Case {
        const char16_t* name;
        const char16_t* proposed;
    };
    // Edge cases: a name of nothing but blanks comes back unchanged, blanks between words stay ("
    // x  y  " gives "x  y"), letters beyond ASCII are kept, and an empty name stays empty. In the
    // third case nine different forbidden characters go and the ten letters close up.
    const Case cases[] = {
        {u" Report: May/June ", u"Report MayJune"}, {u"   ", u"   "},   {u"a\\b,c;d*e?f\"g<h>i|j", u"abcdefghij"},
        {u"  x  y  ", u"x  y"},                      {u"Überblick", u"Überblick"}, {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::CButton_OpenFavoriteFileSave::CleanFileName(c.name, forbidden), c.proposed) << Kwpf::WStringToUtf8(c.name);
    }
}

TEST_F(FavoriteImportExport, AGoodFileIsAppendedQuietlyAndStoredWithOk) {
    UserEntry(u"Weekly", u"", {});
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    // Whatever is read from the dialog's controls goes into variables outside the script, because
    // the window is gone once RunDialog returns.
    Names lines;
    std::u16string selectedName;
    const std::string balance = Setting("ColorBalance");
    // Guards the check on the current settings: were the balance Warm from the start, a trial that
    // left the file's Warm behind would go unnoticed.
    ASSERT_NE(balance, "Warm");
    std::string balanceAfterImport;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Select(dlg, 3);
                  Press(dlg, kFavimportImport);
                  // Read before OK, so it shows the effect of the import alone.
                  balanceAfterImport = Setting("ColorBalance");
                  lines = ListLines(dlg);
                  selectedName = Text(dlg, kFavimportName);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(balanceAfterImport, balance) << "trying the entry leaves the current settings as they were";
    // The list was read while the dialog was open, the store is read after OK: the new entry must
    // be last in both.
    EXPECT_EQ(lines, (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Weekly", u"Trip"}));
    EXPECT_EQ(selectedName, u"Weekly");  // the selection stays
    EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Weekly", u"Trip"}));
    EXPECT_EQ(Stored(u"Trip", "ColorBalance"), u"Warm");
}

TEST_F(FavoriteImportExport, FilesThatCannotBeTakenAddNothing) {
    ExportFile(Path(u"other.qsv"), u"Other", {{"ColorBalance", u"Warm"}});
    // The file was sound when exported; only the model in its header is replaced, so the model
    // alone is the reason for the refusal.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Header", u"Model Name", u"KW-MF9999 PS", Path(u"other.qsv").c_str()));
    // Here the model is right and the name is damaged: names are stored as hexadecimal character
    // codes, as 0042 for "B" in the test of many sections, and "zz" is no such code.
    KwTest::WriteHostFile(KwPlat::MapPath(Path(u"broken.qsv")), "[Header]\r\nModel Name=KW-MF4500 PS\r\nSel Name=zz\r\n");
    const std::u16string before = Path(u"other.qsv");
    for (const char16_t* file : {u"other.qsv", u"broken.qsv"}) {
        SCOPED_TRACE(Kwpf::WStringToUtf8(file));
        KwPlat::ClearMessageBoxes();
        // Drops answers left over from the previous round, which would otherwise reach this
        // round's dialog first.
        KwPlat::ClearAnswers();
        KwPlat::AnswerFileDialog(Path(file));
        KwPlat::CancelFileDialog();  // the dialog comes again: cancelled
        Names lines;
        RunDialog(kFavimportDialog, {[&](HWND dlg) {
                      Press(dlg, kFavimportImport);
                      lines = ListLines(dlg);
                      KwPlat::PressOk(dlg);
                  }});
        ASSERT_EQ(Captions().size(), 1u);
        EXPECT_EQ(Captions()[0], u"File Not Usable");
        EXPECT_EQ(KwPlat::GetMessageBoxes()[0].text,
                  u"The file \"" + std::u16string(file) +
                      u"\" cannot be used: it is not of the required kind or not made for this printer.");
        // Two dialogs: the one that gave the refused file, and the one that came again and was
        // cancelled.
        EXPECT_EQ(KwPlat::GetFileDialogs().size(), 2u);
        // Three lines are the built-in entries alone.
        EXPECT_EQ(lines.size(), 3u);
        EXPECT_EQ(All().size(), 3u);
    }
}

// A file whose section names take more than 2,048 characters (the sample's own export of every
// setting takes 1,659) is read whole and taken, not refused as a file of another kind.
TEST_F(FavoriteImportExport, AFileOfManySectionsIsTaken) {
    // The name is the code 0042, the letter "B", which is the entry name expected below.
    std::string big = "[Header]\r\nModel Name=KW-MF4500 PS\r\nSel Name=0042\r\n";
    // The 300 names take 10 x 8 + 90 x 9 + 200 x 10 = 2,890 characters, or 3,190 with a closing
    // null for each, well past 2,048.
    for (int i = 0; i < 300; ++i) big += "[Feature" + std::to_string(i) + "]\r\nKeyword=x\r\n";
    // The one section whose value is checked comes last, so it is found only if the list of
    // sections was read to its end.
    big += "[ColorBalance]\r\nKeyword=Warm\r\n";
    KwTest::WriteHostFile(KwPlat::MapPath(Path(u"big.qsv")), big);
    KwPlat::AnswerFileDialog(Path(u"big.qsv"));
    Names lines;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  lines = ListLines(dlg);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(lines, (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"B"}));
    EXPECT_EQ(Stored(u"B", "ColorBalance"), u"Warm");
}

TEST_F(FavoriteImportExport, AClashingNameIsSelectedAndOkWaitsForARename) {
    // The stored entry and the file differ in their value, Cool against Warm, so the end of the
    // test can tell which one kept which name.
    UserEntry(u"Trip", u"stored", {{"ColorBalance", u"Cool"}});
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    std::u16string selectedName;
    Names lines;
    std::vector<std::u16string> afterFirstOk;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  lines = ListLines(dlg);
                  selectedName = Text(dlg, kFavimportName);
                  // The import has already shown its own box about the name; without this the
                  // captions kept below would mix it with the one from OK.
                  KwPlat::ClearMessageBoxes();
                  // The refused OK leaves the dialog open, which is why the script can go on with
                  // the same window.
                  KwPlat::PressOk(dlg);  // refused: the name is taken
                  KwPlat::DrainMessages();
                  afterFirstOk = Captions();
                  ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavimportName), u"Trip 2"));
                  // Taking the focus away from the name box tells the dialog that typing is over;
                  // draining lets it deal with that before OK is pressed.
                  SetFocus(GetDlgItem(dlg, kFavimportList));
                  KwPlat::DrainMessages();
                  KwPlat::PressOk(dlg);
              }});
    // Until the rename both entries stand in the list under the same name, the imported one last.
    EXPECT_EQ(lines, (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Trip", u"Trip"}));
    EXPECT_EQ(selectedName, u"Trip");
    EXPECT_EQ(afterFirstOk, (std::vector<std::u16string>{u"Saved Settings"}));
    EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Trip", u"Trip 2"}));
    EXPECT_EQ(Stored(u"Trip", "ColorBalance"), u"Cool");
    EXPECT_EQ(Stored(u"Trip 2", "ColorBalance"), u"Warm");
}

TEST_F(FavoriteImportExport, AFileHoldingMoreThanASavedSettingCanIsRefusedAndSaysSo) {
    // A 5 MB header text (the setting holds 64 characters) would be stored as a 10 MB entry of
    // the user's hive: the file is refused whole, by its size or by its value's length, and the
    // message says why. A header text of its setting's length is taken.
    struct Case {
        const char* what;
        size_t length;
        bool taken;
    };
    // 5u << 20 is 5,242,880 characters, about 10 MB at two bytes each. The 5,000 characters make
    // only a small file, so that case rests on the length of the value. 64 is the longest text
    // allowed and shows that the limit itself still passes.
    const Case cases[] = {
        {"5 MB header text", 5u << 20, false},
        {"header text beyond what its setting holds", 5000, false},
        {"header text of its setting's length", 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous round stored. All returns its own list, so deleting during the
        // loop does not disturb it, and the built-in entries remain: the refused rounds still
        // count three.
        for (const auto& name : All()) Kwpf::CUICmd_Favorite(&data_).Delete(name);
        KwPlat::ClearMessageBoxes();
        KwPlat::ClearAnswers();
        ExportFile(Path(u"huge.qsv"), u"Huge", {{"HeaderText", std::u16string(c.length, u'H')}});
        KwPlat::AnswerFileDialog(Path(u"huge.qsv"));
        KwPlat::CancelFileDialog();  // after a refusal the dialog comes again: cancelled
        Names lines;
        RunDialog(kFavimportDialog, {[&](HWND dlg) {
                      Select(dlg, 0);
                      Press(dlg, kFavimportImport);
                      lines = ListLines(dlg);
                      KwPlat::PressOk(dlg);
                  }});
        const auto boxes = KwPlat::GetMessageBoxes();
        if (c.taken) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Stored(u"Huge", "HeaderText"), std::u16string(64, u'H'));
            // The queued cancel stays unused after a successful import; ClearAnswers at the top of
            // a round removes such a leftover.
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Saved Settings");
        EXPECT_EQ(boxes[0].text, u"\"huge.qsv\" was not imported: it holds more than a saved setting can.");
        EXPECT_EQ(lines.size(), 3u);
        EXPECT_EQ(All().size(), 3u) << "nothing stored";
    }
}

TEST_F(FavoriteImportExport, AWatermarkPictureOffThisComputersDrivesIsLeftOutAndSaid) {
    // On a server the picture would be fetched with the user's logon at every print; a relative
    // path leads wherever the driver stands. The entry is taken without it, and the user is told.
    // A copy whose name is taken (renamed before OK) is no exception.
    struct Case {
        const char16_t* path;
        bool kept;
        bool nameTaken;
    };
    // The last case repeats the first path with the name already taken, so that the picture is
    // also dropped on the way that leads to a rename.
    const Case cases[] = {
        {u"\\\\server\\share\\x.bmp", false, false},
        {u"..\\..\\..\\..\\etc\\passwd", false, false},
        {u"C:\\Users\\User\\Pictures\\logo.bmp", true, false},
        {u"\\\\server\\share\\x.bmp", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Kwpf::WStringToUtf8(c.path) + (c.nameTaken ? ", name taken" : ""));
        for (const auto& name : All()) Kwpf::CUICmd_Favorite(&data_).Delete(name);
        KwPlat::ClearMessageBoxes();
        KwPlat::ClearAnswers();
        // The entry in the way has no values of its own, and what is checked later is read under
        // the new name.
        if (c.nameTaken) UserEntry(u"Marked", u"", {});
        const std::u16string storedAs = c.nameTaken ? u"Marked 2" : u"Marked";
        // The colour balance travels with the picture to show that only the picture is left out
        // and the rest of the entry is stored.
        ExportFile(Path(u"mark.qsv"), u"Marked", {{"wmBitmap", c.path}, {"ColorBalance", u"Warm"}});
        KwPlat::AnswerFileDialog(Path(u"mark.qsv"));
        RunDialog(kFavimportDialog, {[&](HWND dlg) {
                      Press(dlg, kFavimportImport);
                      // Without the rename OK would be refused and the entry would not reach the
                      // store.
                      if (c.nameTaken) {
                          ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavimportName), storedAs));
                          SetFocus(GetDlgItem(dlg, kFavimportList));
                          KwPlat::DrainMessages();
                      }
                      KwPlat::PressOk(dlg);
                  }});
        const auto boxes = KwPlat::GetMessageBoxes();
        EXPECT_EQ(Stored(storedAs, "ColorBalance"), u"Warm");
        EXPECT_EQ(Stored(storedAs, "wmBitmap"), c.kept ? std::u16string(c.path) : u"<default>");
        if (c.kept) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        // The order matters for the checks below: the box about the picture has to be the first
        // one, also when the box about the taken name follows.
        ASSERT_EQ(boxes.size(), c.nameTaken ? 2u : 1u) << "the picture's message, then the taken name's";
        EXPECT_EQ(boxes[0].caption, u"Saved Settings");
        EXPECT_EQ(boxes[0].text,
                  u"The watermark picture of \"Marked\" is not a file on this computer's drives and was left out.");
    }
}

TEST_F(FavoriteImportExport, AFileBearingABuiltInEntrysNameIsRefusedAndSaysWhy) {
    // With Standard selected the user imports a file whose saved setting is called Standard: a
    // copy of that name could be neither renamed (the name box is dimmed for a built-in name)
    // nor stored, and OK would lose it. The import says why it does not take the file.
    ExportFile(Path(u"standard.qsv"), u"Standard", {{"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"standard.qsv"));
    KwPlat::CancelFileDialog();  // the dialog comes again: cancelled
    Names lines;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Select(dlg, 0);
                  Press(dlg, kFavimportImport);
                  lines = ListLines(dlg);
                  KwPlat::PressOk(dlg);
              }});
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saved Settings");
    EXPECT_EQ(boxes[0].text, u"\"Standard\" is the name of a built-in saved setting: the file's setting was not imported.");
    // The refusal brings the open dialog back, so the user can choose another file.
    EXPECT_EQ(KwPlat::GetFileDialogs().size(), 2u);
    EXPECT_EQ(lines, (Names{u"Standard", u"Previous Settings", u"Cool Draft"}));
    EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Cool Draft"}));
}

// The tree's lines, depth first.
void CollectTree(HWND tree, HTREEITEM item, std::vector<std::u16string>& lines) {
    // Walks the items of one level through TVGN_NEXT. A null item, as for an empty tree or a line
    // without children, ends the walk at once.
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        WCHAR text[256] = {};
        TVITEMW info{};
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = text;
        // The control copies the text into the buffer given here and cuts it to this size, closing
        // null included, so a longer line would not match in TreeShows.
        info.cchTextMax = 256;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
        lines.push_back(text);
        // The children are collected right after their parent and before its next sibling, which
        // gives the order of a fully opened tree.
        CollectTree(tree,
                    reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                    lines);
    }
}

// Compares whole lines, so the text has to match exactly, the leading asterisk included. TVGN_ROOT
// gives the first top-level item and CollectTree goes on to the others.
bool TreeShows(HWND dlg, const std::u16string& line) {
    HWND tree = GetDlgItem(dlg, 48140);
    std::vector<std::u16string> lines;
    CollectTree(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), lines);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A renamed imported copy keeps the stored name of the entry it came from: selecting one after
// the other still shows each one's own values.
TEST_F(FavoriteImportExport, TheTreeShowsAnImportedCopysOwnValues) {
    UserEntry(u"Trip", u"stored", {{"OutputColor", u"Auto"}});
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"OutputColor", u"Color"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    // Both start with the opposite of what is expected, so a script that stops early or does not
    // run fails the test.
    bool originalShowsColor = true, copyShowsColor = false;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavimportName), u"Trip 2"));
                  SetFocus(GetDlgItem(dlg, kFavimportList));
                  KwPlat::DrainMessages();
                  // Position 3 is the stored "Trip", position 4 the imported copy now called "Trip
                  // 2".
                  Select(dlg, 3);
                  originalShowsColor = TreeShows(dlg, u"*Output Colour : Colour");
                  Select(dlg, 4);
                  copyShowsColor = TreeShows(dlg, u"*Output Colour : Colour");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_FALSE(originalShowsColor);
    EXPECT_TRUE(copyShowsColor);
}

// OK is pressed after the cancelled file dialog to show that no half-made entry is waiting to be
// stored.
TEST_F(FavoriteImportExport, CancellingTheOpenDialogChangesNothing) {
    KwPlat::CancelFileDialog();
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(All().size(), 3u);
}

// A customised driver whose administrator locked "Collate" to On.
const char kLockOverlay[] = R"(*PDCTID: "ADM-0001"

*Feature: Collate
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: On
    *DefaultOption: On
}
)";

class FavoriteImportLocked : public FavoriteImportExport {
protected:
    // Set in the constructor because gtest runs it before SetUp, where the fixture is prepared;
    // set in a test's body it would come too late.
    FavoriteImportLocked() { descriptionOverlay_ = kLockOverlay; }
};

// The entry is added as the file has it: loading it later meets the lock again.
TEST_F(FavoriteImportLocked, ALockedValueStaysInTheEntryAndMessage112Says) {
    // Collate is Off against the lock's On; the colour balance is not locked and shows that the
    // rest is taken as usual.
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"Collate", u"Off"}, {"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  KwPlat::PressOk(dlg);
              }});
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(KwPlat::GetMessageBoxes()[0].text,
              u"Some settings are fixed by your administrator and were left unchanged.");
    EXPECT_EQ(Stored(u"Trip", "Collate"), u"Off");
    EXPECT_EQ(Stored(u"Trip", "ColorBalance"), u"Warm");
}

}  // namespace
}  // namespace KwFavTest

namespace KwFavTest {
namespace {

// Opening the document properties turns the colour balance cool.
const char kRuleOverlay[] = R"(*ConstraintsArray: CstFav_OpenTurnsCool
{
    *Constraint: LIST(DocProp:OPEN, SILENTCHANGE, ColorBalance.Cool)
}
)";

class FavoriteImportRules : public FavoriteImportExport {
protected:
    // As with the locked driver, the overlay must be in place before SetUp runs.
    FavoriteImportRules() { descriptionOverlay_ = kRuleOverlay; }
};

// The file says Warm, trying the entry sets off the rule for opening, which makes it Cool, and
// Cool is what OK stores. The rule itself changes silently; the box comes from the import.
TEST_F(FavoriteImportRules, RuleChangesAreReportedAndTakenIntoTheEntry) {
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  KwPlat::PressOk(dlg);
              }});
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saved Settings");
    // Only the start of the text is compared, and 43 is the length of the literal beside it: the
    // two have to change together. A shorter message gives a mismatch, not an exception.
    EXPECT_EQ(boxes[0].text.substr(0, 43), u"The imported Saved Settings \"Trip\" was chan");
    EXPECT_EQ(Stored(u"Trip", "ColorBalance"), u"Cool");
}

// While the header and footer may be changed, a file's header or footer item that differs from
// what is set now is reported and goes from the entry: the entry takes the current setting.
TEST_F(FavoriteImportExport, HeaderAndFooterItemsThatDifferLeaveTheEntry) {
    ASSERT_EQ(data_.SetOptionString("IsEnableChangeHF", "True"), S_OK);
    // The file's On counts as different only while the current setting is Off, so this is checked
    // before the import.
    ASSERT_EQ(Setting("HFUserNameToPrint"), "Off");
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"HFUserNameToPrint", u"On"}, {"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Saved Settings"}));
    // The item is missing from the stored entry; it was not stored as Off.
    EXPECT_EQ(Stored(u"Trip", "HFUserNameToPrint"), u"<default>");
    EXPECT_EQ(Stored(u"Trip", "ColorBalance"), u"Warm");
}

// A copy whose name is taken only asks for a new name: it is not tried against the rules, so
// no other message comes first and it keeps the file's values.
TEST_F(FavoriteImportRules, AClashingCopyIsNotTriedAgainstTheRules) {
    UserEntry(u"Trip", u"stored", {{"ColorBalance", u"Cool"}});
    ExportFile(Path(u"trip.qsv"), u"Trip", {{"ColorBalance", u"Warm"}});
    KwPlat::AnswerFileDialog(Path(u"trip.qsv"));
    std::vector<std::u16string> texts;
    RunDialog(kFavimportDialog, {[&](HWND dlg) {
                  Press(dlg, kFavimportImport);
                  // Taken before the rename and OK, so the count covers the import alone.
                  for (const auto& box : KwPlat::GetMessageBoxes()) texts.push_back(box.text);
                  ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavimportName), u"Trip 2"));
                  SetFocus(GetDlgItem(dlg, kFavimportList));
                  KwPlat::DrainMessages();
                  KwPlat::PressOk(dlg);
              }});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"Saved Settings \"Trip\" is already in use. Enter another name.");
    // Had the rule been applied, this would be Cool, as in the test where the name is free.
    EXPECT_EQ(Stored(u"Trip 2", "ColorBalance"), u"Warm");
}

}  // namespace
}  // namespace KwFavTest
