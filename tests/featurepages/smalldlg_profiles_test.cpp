// Colour profiles: the header check over profiles the test writes (one per result), the path
// limit and a missing file, the failure messages, the browse loop through a scripted file
// dialog, switching to profile files, the page's activation fallbacks and Defaults.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "colourtab/profiles.h"
#include "model/cstresult.h"
#include "controlfixture.h"
#include "testmachine.h"

namespace {

// A path as Windows programs see it. MapPath turns it into the place on the host where the file
// really lies, and the closing backslash lets a file name be appended directly.
const std::u16string kColorFolder = u"C:\\Windows\\System32\\spool\\drivers\\color\\";

// A profile header: device class, colour space, connection space and signature, padded to the
// given size.
std::string Header(const char* deviceClass, const char* space, const char* connection, const char* signature,
                   size_t size = Kwpf::kIccHeaderBytes) {
    // The last field written ends at byte 40, so the buffer has at least that length even when a
    // smaller size is asked for. Resizing at the end cuts it down: a size of 20 is built in 40
    // bytes and then shortened.
    std::string bytes(std::max<size_t>(size, 40), '\0');
    // Four bytes are copied without a terminator, so each argument needs at least four characters.
    // That is why "RGB " and "XYZ " carry a trailing blank, as the ICC signatures themselves do.
    std::memcpy(&bytes[12], deviceClass, 4);
    std::memcpy(&bytes[16], space, 4);
    std::memcpy(&bytes[20], connection, 4);
    std::memcpy(&bytes[36], signature, 4);
    bytes.resize(size);
    return bytes;
}

// Supplies the colour folder on the simulated machine, a way to put a profile there and a way to
// read a setting as wide text. The tests write the profiles they need themselves.
class ProfileTest : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
        std::error_code error;
        // With the error code overload a failure does not throw, and a folder left by an earlier
        // test is no error.
        std::filesystem::create_directories(KwPlat::MapPath(kColorFolder), error);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    // Returns the Windows path, the form in which the settings and the checks take a file, while
    // the bytes go to the mapped host path. The header test writes the same name in each round and
    // relies on the old content being replaced.
    static std::u16string Write(const std::u16string& name, const std::string& bytes) {
        const std::u16string path = kColorFolder + name;
        KwTest::WriteHostFile(KwPlat::MapPath(path), bytes);
        return path;
    }
    // Wide counterpart of Setting for the file path options. The result starts empty, so an empty
    // return is what the tests read as "no file".
    std::u16string Text(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }
};

// Each header is checked twice, once as bytes in memory and once through a file holding the same
// bytes, and both ways must give the same number. Positive results accept the profile and negative
// ones name the rule that refused it.
TEST_F(ProfileTest, HeaderCheckGivesOneResultPerRule) {
    const struct {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"monitor profile", Header("mntr", "RGB ", "XYZ ", "acsp"), 1},
        {"scanner profile in Lab", Header("scnr", "RGB ", "Lab ", "acsp"), 1},
        {"monitor profile in Lab", Header("mntr", "RGB ", "Lab ", "acsp"), 1},
        {"nicc signature", Header("mntr", "RGB ", "XYZ ", "nicc"), 2},
        {"131 bytes", Header("mntr", "RGB ", "XYZ ", "acsp", 131), -3},
        {"no signature", Header("mntr", "RGB ", "XYZ ", "abcd"), -5},
        {"CMYK data", Header("mntr", "CMYK", "XYZ ", "acsp"), -6},
        {"printer profile", Header("prtr", "RGB ", "XYZ ", "acsp"), -6},
        {"other connection space", Header("mntr", "RGB ", "Luv ", "acsp"), -7},
        // The signature is looked at first, then the space, the connection and the class.
        {"bad signature and class", Header("prtr", "CMYK", "Luv ", "xxxx"), -5},
        {"bad connection and class", Header("prtr", "RGB ", "Luv ", "acsp"), -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is passed along with the pointer, since a header is full of zero bytes and
        // has no end mark. The 131-byte case depends on it: all its fields are right and only the
        // length is refused.
        EXPECT_EQ(Kwpf::CheckIccHeader(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()), c.result);
        const std::u16string path = Write(u"test.icm", c.bytes);
        // The path is handed over directly and no setting is written first, so the option name
        // alone does not decide which file is read.
        Kwpf::CCommCheckICCProFile check("MonitorICCSetting", path, &manager_);
        // Check only says yes or no, so the results 1 and 2 both count as accepted. GetResult
        // keeps the difference.
        EXPECT_EQ(check.Check(), c.result > 0);
        EXPECT_EQ(check.GetResult(), c.result);
    }
}

TEST_F(ProfileTest, PathsAndMissingFiles) {
    Write(u"good.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    // 300 UTF-8 bytes: a folder of 'a's and a name of two-byte letters.
    std::u16string longPath = u"C:\\" + std::u16string(198, u'a') + u"\\" + std::u16string(47, u'\u00e9') + u".icm";
    // The sum is 3 for the drive, 198 for the folder, 1 for the backslash, 47 times 2 for the
    // letters and 4 for the extension, together 300. In UTF-16 it is only 253 units, so the case
    // is too long in bytes although it looks short enough in characters.
    ASSERT_EQ(Kwpf::WStringToUtf8(longPath).size(), 300u);
    // The long path is never written to disk. Its result is -10 and not the -2 of a missing file,
    // so the length is judged before the file is opened. An empty path shares the -10.
    const struct {
        const char* name;
        std::u16string path;
        int result;
    } cases[] = {
        {"empty path", u"", -10},
        {"longer than the limit", longPath, -10},
        {"missing file", kColorFolder + u"missing.icm", -2},
        {"within the limit", kColorFolder + u"good.icm", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kwpf::CCommCheckICCProFile check("InputImageICCSetting", c.path, &manager_);
        EXPECT_EQ(check.Check(), c.result > 0);
        EXPECT_EQ(check.GetResult(), c.result);
    }
}

// The result is handed in, so none of these files has to exist. A path without a folder gets no
// message in its case, whereas the empty path with -10 does and shows an empty pair of quotes.
TEST_F(ProfileTest, FailureMessagesNameTheFile) {
    const struct {
        const char* name;
        std::u16string path;
        int result;
        bool shown;
        std::u16string inText;
    } cases[] = {
        {"path too long", u"C:\\Colors\\wide.icm", -10, true, u"wide.icm"},
        {"cannot open", u"C:\\Colors\\gone.icm", -2, true, u"gone.icm"},
        {"bad header", u"C:\\Colors\\bad.icm", -6, true, u"bad.icm"},
        {"empty path", u"", -10, true, u"\"\""},
        {"no folder", u"bad.icm", -5, false, u""},
        {"accepted", u"C:\\Colors\\good.icm", 1, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        Kwpf::ShowProfileCheckMessage(&data_, nullptr, c.path, c.result);
        const auto boxes = KwPlat::GetMessageBoxes();
        // This has to be an assertion that ends the test, because the lines below read the first
        // box.
        ASSERT_EQ(boxes.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // The wide text is narrowed character by character for the failure output only; the
            // comparison itself is made on the wide strings.
            EXPECT_NE(boxes[0].text.find(c.inText), std::u16string::npos) << std::string(boxes[0].text.begin(), boxes[0].text.end());
            // The icon is a value of several bits within the style, so the masked bits are
            // compared with the whole constant. Testing for non-zero would also accept other icons
            // that share a bit.
            EXPECT_EQ(boxes[0].style & MB_ICONWARNING, static_cast<unsigned>(MB_ICONWARNING));
        }
    }
}

// Switching to profile files with a bad monitor file: the file is emptied, named in a message
// and the selection falls back to its default through the solutions.
TEST_F(ProfileTest, SwitchingToFilesDropsARefusedFile) {
    // The two files differ in the device class alone: "mntr" is accepted and "prtr" is refused
    // with -6.
    const std::u16string good = Write(u"good.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    const std::u16string bad = Write(u"printer.icm", Header("prtr", "RGB ", "XYZ ", "acsp"));
    const struct {
        const char* name;
        std::u16string monitorFile;
        bool refused;
    } cases[] = {{"bad file", bad, true}, {"good file", good, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        // Starting from "Off" makes "ICCFile" the change that brings the file into use, while the
        // monitor selection already stands on "FileName".
        ASSERT_EQ(data_.SetOptionString("ProFileSettings", "Off"), S_OK);
        ASSERT_EQ(data_.SetOptionString("ProfileMonitor", "FileName"), S_OK);
        ASSERT_EQ(data_.SetOptionW("MonitorICCSetting", c.monitorFile), S_OK);
        Kwpf::CCstHandler_ProFile_RadioButtons handler(data_.GetCstHandler(), &data_, nullptr);
        Kwpf::CWhyCstInfo why;
        // The question is asked before the change is resolved, as a caller would do it. Only a
        // refused file makes the answer a silent change; with a good file there is nothing to
        // correct.
        handler.GetWhyConstrainedEx(0, 0, "ProFileSettings", "ICCFile", why, true);
        EXPECT_EQ(why.GetActionKind() == Kwpf::CAK_SILENTCHANGE, c.refused);
        Kwpf::CFinalSolutionsInfo solutions;
        // Resolve succeeds in both cases. A refusal shows in the solutions, which then put the
        // monitor selection to "None", and not in the return value.
        ASSERT_TRUE(handler.Resolve(0, 0, "ProFileSettings", "ICCFile", solutions));
        EXPECT_EQ(solutions.HasSolution("ProfileMonitor", "None"), c.refused);
        EXPECT_EQ(Text("MonitorICCSetting"), c.refused ? u"" : c.monitorFile);
        // The count covers both calls above, so asking for the reason and resolving the change may
        // bring one message between them and not one each.
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.refused ? 1u : 0u);
    }
    // A change that brings no file into use checks nothing.
    ASSERT_EQ(data_.SetOptionW("MonitorICCSetting", bad), S_OK);
    // The refused file is put back and the change now goes to "Off". The path must survive, since
    // the file would not be used anyway.
    Kwpf::CCstHandler_ProFile_RadioButtons handler(data_.GetCstHandler(), &data_, nullptr);
    Kwpf::CFinalSolutionsInfo solutions;
    ASSERT_TRUE(handler.Resolve(0, 0, "ProFileSettings", "Off", solutions));
    EXPECT_EQ(Text("MonitorICCSetting"), bad);
}

// The file has 100 bytes with correct fields, so it fails by its length and gives -3.
TEST_F(ProfileTest, ChoosingFileNameInTheListChecksThatFile) {
    const std::u16string bad = Write(u"short.icm", Header("mntr", "RGB ", "XYZ ", "acsp", 100));
    ASSERT_EQ(data_.SetOptionString("ProfileInputImage", "FileName"), S_OK);
    ASSERT_EQ(data_.SetOptionW("InputImageICCSetting", bad), S_OK);
    Kwpf::CCstHandler_ProFile_ComboBox handler(data_.GetCstHandler(), &data_, nullptr);
    // The check is called on its own first. The file setting must still be there afterwards,
    // because Resolve below has to find the same file and refuse it again.
    EXPECT_EQ(handler.CheckInputImageProfile("ProfileInputImage", "FileName"), -3);
    EXPECT_EQ(handler.CheckInputImageProfile("ProFileSettings", "ICCFile"), 0) << "the list reacts to its own choice";
    Kwpf::CFinalSolutionsInfo solutions;
    ASSERT_TRUE(handler.Resolve(0, 0, "ProfileInputImage", "FileName", solutions));
    EXPECT_TRUE(solutions.HasSolution("ProfileInputImage", "None"));
    // Resolving does more than offer "None": it also empties the refused path, so the list has no
    // file left to offer.
    EXPECT_EQ(Text("InputImageICCSetting"), u"");
}

// Choosing "FileName" in the list brings the file into use: it is checked whatever was selected
// before (while the choice is resolved the setting still holds the old selection).
TEST_F(ProfileTest, ChoosingFileNameChecksTheFileWhateverWasSelected) {
    const std::u16string bad = Write(u"printer.icm", Header("prtr", "RGB ", "XYZ ", "acsp"));
    const std::u16string good = Write(u"monitor.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    // Neither start value is "FileName", so a check that looked at the stored selection instead of
    // the new choice would skip the file and miss the -6.
    for (const char* before : {"None", "Monitor"}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(data_.SetOptionString("ProfileInputImage", before), S_OK);
        Kwpf::CCstHandler_ProFile_ComboBox handler(data_.GetCstHandler(), &data_, nullptr);
        ASSERT_EQ(data_.SetOptionW("InputImageICCSetting", bad), S_OK);
        EXPECT_EQ(handler.CheckInputImageProfile("ProfileInputImage", "FileName"), -6);
        ASSERT_EQ(data_.SetOptionW("InputImageICCSetting", good), S_OK);
        // An accepted file gives 0 here, where the check class itself reports 1: this method
        // returns only refusals, and 0 stands for "nothing wrong" as well as for "not checked".
        EXPECT_EQ(handler.CheckInputImageProfile("ProfileInputImage", "FileName"), 0);
        ASSERT_EQ(data_.SetOptionW("InputImageICCSetting", u""), S_OK);
        EXPECT_EQ(handler.CheckInputImageProfile("ProfileInputImage", "FileName"), 0) << "no file, nothing to check";
    }
}

// The monitor profile list of the profile sheet as a person uses it: it lists the options and
// the chosen file's name, selects the entry of the current option, and choosing an entry keeps
// no refused file and never turns the file's own entry into "None".
TEST_F(ProfileTest, TheProfileListChoosesAsShown) {
    // The list sits on a page inside the sheet. GetDlgItem sees direct children only, so
    // FindControl is used to reach it from the sheet's window.
    constexpr int kMonitorProfile = 4654;
    const std::u16string bad = Write(u"printer.icm", Header("prtr", "RGB ", "XYZ ", "acsp"));
    const std::u16string good = Write(u"monitor.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    // Row 0 is "None", row 1 is "Profile File" and row 2 is the name of the file itself. Picking
    // row 2 must leave "FileName" selected, and going back to row 0 keeps the path, so the file
    // can be chosen again.
    const struct {
        const char* name;
        const char* selection;
        std::u16string file;
        int shownRow;  // selected when the page opens
        int pickedRow;
        const char* selectionAfter;
        std::u16string fileAfter;
        size_t messages;
    } cases[] = {
        {"refused file chosen", "None", bad, 0, 1, "None", u"", 1},
        {"accepted file chosen", "None", good, 0, 1, "FileName", good, 0},
        {"the file's own entry", "FileName", good, 1, 2, "FileName", good, 0},
        {"back to none", "FileName", good, 1, 0, "None", good, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        std::vector<std::u16string> entries;
        // Starts at -1, which no case expects, so a second step that never ran cannot pass for a
        // selection.
        LRESULT shown = -1;
        std::string selectionAfter;
        std::u16string fileAfter;
        // The sheet loads the printer's settings when it opens: the case's settings come after.
        RunDialog("DLG_D080_ColorProfiles", {[&](HWND sheet) {
                                                 data_.SetOptionString("ProFileSettings", "ICCFile");
                                                 data_.SetOptionString("ProfileMonitor", c.selection);
                                                 data_.SetOptionW("MonitorICCSetting", c.file);
                                                 HWND list = KwPlat::FindControl(sheet, kMonitorProfile);
                                                 ASSERT_NE(list, nullptr);
                                                 // The settings were written behind the page's back,
                                                 // so the page is told to read them again. The
                                                 // message is posted, which is why the list is
                                                 // examined only in the next step.
                                                 PostMessageW(GetParent(list), Kwpf::WM_DSP_REFRESH, 0, 0);
                                             },
                                             [&](HWND sheet) {
                                                 HWND list = KwPlat::FindControl(sheet, kMonitorProfile);
                                                 entries = KwCtlTest::ComboEntries(list);
                                                 shown = SendMessageW(list, CB_GETCURSEL, 0, 0);
                                                 // The entries and the selection are read before this
                                                 // pick, because a refused file is emptied and would
                                                 // no longer stand in the list.
                                                 KwPlat::Pick(list, c.pickedRow);
                                                 KwPlat::DrainMessages();
                                                 // Both settings are read while the sheet is still
                                                 // open, so they show what the pick itself did,
                                                 // whatever closing by Cancel does to them.
                                                 selectionAfter = Setting("ProfileMonitor");
                                                 fileAfter = Text("MonitorICCSetting");
                                                 KwPlat::PressCancel(sheet);
                                             }});
        // The third entry is the part of the path after the last backslash, for example
        // "printer.icm". It is expected for the refused file too: the list offers a name without
        // judging it, and the check comes with the choice.
        EXPECT_EQ(entries, (std::vector<std::u16string>{u"None", u"Profile File", c.file.substr(c.file.rfind(u'\\') + 1)}));
        EXPECT_EQ(shown, c.shownRow);
        EXPECT_EQ(selectionAfter, c.selectionAfter);
        EXPECT_EQ(fileAfter, c.fileAfter);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
    }
}

// Defaults empties the files: the list no longer offers a file, also where its selection was
// "None" already and so stays as it was.
TEST_F(ProfileTest, DefaultsTakesTheFileOutOfTheList) {
    constexpr int kMonitorProfile = 4654, kDefaults = 4659;
    const std::u16string good = Write(u"monitor.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    std::vector<std::u16string> before, after;
    RunDialog("DLG_D080_ColorProfiles", {[&](HWND sheet) {
                                             data_.SetOptionString("ProFileSettings", "ICCFile");
                                             data_.SetOptionString("ProfileMonitor", "None");
                                             data_.SetOptionW("MonitorICCSetting", good);
                                             HWND list = KwPlat::FindControl(sheet, kMonitorProfile);
                                             ASSERT_NE(list, nullptr);
                                             PostMessageW(GetParent(list), Kwpf::WM_DSP_REFRESH, 0, 0);
                                         },
                                         [&](HWND sheet) {
                                             // The list is read before the click to prove that the
                                             // file was offered at all. Without that, two entries
                                             // afterwards would say nothing about Defaults.
                                             before = KwCtlTest::ComboEntries(KwPlat::FindControl(sheet, kMonitorProfile));
                                             KwPlat::Click(KwPlat::FindControl(sheet, kDefaults));
                                             KwPlat::DrainMessages();
                                             // Read after the queue is empty, so a refresh that
                                             // Defaults posted has already rebuilt the list.
                                             after = KwCtlTest::ComboEntries(KwPlat::FindControl(sheet, kMonitorProfile));
                                             KwPlat::PressCancel(sheet);
                                         }});
    EXPECT_EQ(before, (std::vector<std::u16string>{u"None", u"Profile File", u"monitor.icm"}));
    EXPECT_EQ(after, (std::vector<std::u16string>{u"None", u"Profile File"}));
}

// The two lists fall back differently: the monitor selection goes to "None" and the input image
// selection to "Monitor". Each refused file brings its own message, so two bad files give two.
// With the files switched off even bad ones are neither checked nor reported.
TEST_F(ProfileTest, ActivationFallsBackFromRefusedFiles) {
    const std::u16string bad = Write(u"cmyk.icm", Header("mntr", "CMYK", "XYZ ", "acsp"));
    const std::u16string good = Write(u"good.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    const struct {
        const char* name;
        const char* settings;
        std::u16string monitor, input;
        const char* monitorAfter;
        const char* inputAfter;
        size_t messages;
    } cases[] = {
        {"both bad", "ICCFile", bad, bad, "None", "Monitor", 2},
        {"input bad", "ICCFile", good, bad, "FileName", "Monitor", 1},
        {"files not used", "Off", bad, bad, "FileName", "FileName", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionString("ProFileSettings", c.settings), S_OK);
        ASSERT_EQ(data_.SetOptionString("ProfileMonitor", "FileName"), S_OK);
        ASSERT_EQ(data_.SetOptionString("ProfileInputImage", "FileName"), S_OK);
        ASSERT_EQ(data_.SetOptionW("MonitorICCSetting", c.monitor), S_OK);
        ASSERT_EQ(data_.SetOptionW("InputImageICCSetting", c.input), S_OK);
        Kwpf::CheckProfilesOnActivation(&data_, nullptr);
        EXPECT_EQ(Setting("ProfileMonitor"), c.monitorAfter);
        EXPECT_EQ(Setting("ProfileInputImage"), c.inputAfter);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        // The input file must be empty exactly when its selection fell back. The conversion to
        // std::string matters: comparing the two character pointers would compare addresses and
        // not texts.
        EXPECT_EQ(Text("InputImageICCSetting").empty(), std::string(c.inputAfter) == "Monitor");
    }
}

// The browse loop: a refused file brings its message and the dialog again; cancelling keeps
// the settings; an accepted file is stored with "FileName".
TEST_F(ProfileTest, BrowsingLoopsUntilAProfileIsAccepted) {
    const std::u16string bad = Write(u"printer.icm", Header("prtr", "RGB ", "XYZ ", "acsp"));
    const std::u16string good = Write(u"monitor.icm", Header("mntr", "RGB ", "XYZ ", "acsp"));
    ASSERT_EQ(data_.SetOptionString("ProfileMonitor", "None"), S_OK);
    Kwpf::CButton_BrowseProFile button(host_.get(), &data_, nullptr, "BTN_C002_Pro_BrowseMonitor",
                                       "CTAB_C002_ProFileSettings");
    // The answers are queued before Execute, which shows its dialogs one after the other and takes
    // one answer for each. The refused file leads to a second dialog, so a second answer has to be
    // waiting.
    KwPlat::AnswerFileDialog(bad);
    KwPlat::CancelFileDialog();
    button.Execute();
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(Setting("ProfileMonitor"), "None") << "a cancel after a refusal keeps the settings";
    EXPECT_EQ(Text("MonitorICCSetting"), u"");

    // The record is emptied so that the next count covers this round alone. Its single message
    // belongs to the refused file; the accepted one brings none.
    KwPlat::ClearMessageBoxes();
    KwPlat::AnswerFileDialog(bad);
    KwPlat::AnswerFileDialog(good);
    button.Execute();
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(Setting("ProfileMonitor"), "FileName");
    // The path and the "FileName" selection are stored together, so the chosen file is in use as
    // soon as the loop ends.
    EXPECT_EQ(Text("MonitorICCSetting"), good);
}

}  // namespace
