// Registering a form on the printer: the job the spooler keeps for a good form file (only the
// form's page between the PJL header and trailer), nothing kept for a file that is no form, the
// file dialog the button asks with (its OK button label on both dialogs, cancelling it), and the
// completion message whose OK stores the overlay name.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/msginfo.h"
#include "docevents/formregister.h"
#include "testmachine.h"
#include "watermarktab/ctlformreg.h"

namespace {

// The PJL universal exit sequence, ESC followed by %-12345X. The tests use it to spell out the job
// boundaries they expect and to build file content of their own. The hex escape ends at the
// percent sign, which is no hex digit.
const std::string kExit = "\x1B%-12345X";
// The sample form files: a good one, one that closes with a job-information line, and a print
// file without the line that switches the language.
std::string SampleForm(const std::string& name) {
    return KwTest::ReadHostFile(std::string(KWPF_TEST_DATA_DIR) + "/controls/data/forms/" + name);
}
// These load during static initialization, before any test runs, so an assertion here could not be
// tied to a test. SetUp checks them for emptiness instead.
const std::string kGoodForm = SampleForm("Invoice.frm");
const std::string kJobInfoForm = SampleForm("JobInfo.frm");
const std::string kBrokenForm = SampleForm("Broken.frm");

// The form settings, as a model that offers form registration describes them.
const char kFormOverlay[] =
    "*Feature: FormBrowseFilter\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n    *DataType: STR(16)\n"
    "    *rcNameID: RESDLL.StringRes.23086\n    *DefaultOption: \"frm\"\n}\n"
    "*Feature: FormBrowseTitle\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n    *DataType: STR(16)\n"
    "    *rcNameID: RESDLL.StringRes.23087\n    *DefaultOption: \"title\"\n}\n"
    "*Feature: FormOverlayName\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n    *DataType: STR(32)\n"
    "    *DefaultOption: \"None\"\n}\n"
    "*Feature: AccountingSystem\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *Option: None\n"
    "    *Option: Standard\n    *Option: UseTool\n    *DefaultOption: None\n}\n";

class FormRegisterTest : public KwCtlTest::ControlFixture {
protected:
    // Set in the constructor so that the text is in place before SetUp runs the base class's
    // set-up.
    FormRegisterTest() { descriptionOverlay_ = kFormOverlay; }
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failure inside the base
        // SetUp comes back here and has to be checked by hand.
        if (HasFatalFailure()) return;
        ASSERT_FALSE(kGoodForm.empty() || kJobInfoForm.empty() || kBrokenForm.empty()) << "the sample form files";
        // The box list outlives a single test; tests that expect exactly one box, or none, need it
        // to start empty.
        KwPlat::ClearMessageBoxes();
        // The result is ignored on purpose: the call fails when an earlier test has already made
        // the folder, and that is fine.
        CreateDirectoryW(u"C:\\Forms", nullptr);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }

    // Takes the Windows path that the code under test will open and writes to the host file behind
    // it, so both sides mean the same file.
    static void WriteForm(const std::u16string& path, const std::string& content) {
        KwTest::WriteHostFile(KwPlat::MapPath(path), content);
    }
    // The jobs the spooler keeps, by their spool files' contents, in the order of their files.
    static std::vector<std::string> KeptJobs() {
        std::vector<std::string> jobs;
        const std::filesystem::path folder(KwPlat::MapPath(u"C:\\Windows\\System32\\spool\\PRINTERS"));
        // With the error code, a spool folder that does not exist gives an empty iterator, hence
        // no jobs, instead of an exception.
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
        // Directory iteration has no defined order. Callers take the last element as the newest
        // job, which relies on spool file names sorting in the order the jobs were made.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) jobs.push_back(KwTest::ReadHostFile(file.string()));
        return jobs;
    }
};

TEST_F(FormRegisterTest, GoodFormFilesGoToThePrinterAsFormJobs) {
    struct Case {
        const char* name;
        std::string content;
        std::string data;  // what of the file is sent
        bool trailer;      // the job trailer follows it
    } cases[] = {
        {"language line", kGoodForm, "FORM-PAGE-DATA" + kExit + "@PJL EOJ\r\n", true},
        {"job information end", kJobInfoForm, "FORM-PAGE-DATA" + kExit + "\n@PJL COMMENT KWJOBINFO END\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteForm(u"C:\\Forms\\Invoice.frm", c.content);
        // Jobs stay in the folder between passes, so the second case already finds the first one's
        // job. Each check therefore compares with a count taken just before the command.
        const size_t before = KeptJobs().size();
        Kwpf::CUICmd_RegisterForm command(&data_, nullptr, u"C:\\Forms\\Invoice.frm");
        ASSERT_EQ(command.Execute(), 1);
        const std::vector<std::string> jobs = KeptJobs();
        ASSERT_EQ(jobs.size(), before + 1);
        const std::string& job = jobs.back();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(job.rfind(kExit + "@PJL", 0), 0u) << "the PJL job header comes first";
        // Finds the expected text as one unbroken run, so the page, the exit and the file's
        // closing line must follow each other with nothing between them.
        const size_t data = job.find(c.data);
        ASSERT_NE(data, std::string::npos) << job;
        EXPECT_EQ(job.find("FORM-PAGE-DATA", data + 1), std::string::npos) << "the page is sent once";
        EXPECT_EQ(job.find("@PJL JOB\r\n"), std::string::npos) << "nothing of the file ahead of the page is sent";
        // Everything past the expected run. For the first case that run is 33 characters: 14 of
        // page data, 9 of exit sequence and 10 of "@PJL EOJ" with its line end.
        const std::string after = job.substr(data + c.data.size());
        if (c.trailer) {
            EXPECT_EQ(after.rfind(kExit, 0), 0u) << "the trailer follows the page up to the file's last exit";
        } else {
            EXPECT_EQ(after, "") << "the file's own end closes the job";
        }
        // Read after Execute, from the same command object. The document name and the destination
        // are both the file name without folder and extension: C:\Forms\Invoice.frm gives Invoice.
        Kwpf::CJobInfo& info = command.GetJobInfo();
        EXPECT_EQ(info.GetStringA(Kwpf::JI_JOB_TYPE), "Form");
        EXPECT_EQ(info.GetStringA(Kwpf::JI_DOCUMENT_NAME), "Invoice");
        EXPECT_EQ(info.GetStringA(Kwpf::JI_DESTINATION), "Invoice");
    }
}

TEST_F(FormRegisterTest, FilesThatAreNoFormKeepNoJob) {
    // The second file has a page and an exit but ends in a NUL byte. That byte is built with an
    // explicit length, because a plain "\0" literal would be taken as an empty string and add
    // nothing.
    const std::pair<const char16_t*, std::string> cases[] = {
        {u"C:\\Forms\\Broken.frm", kBrokenForm},
        {u"C:\\Forms\\Zero.frm", "@PL>PCLXL\nPAGE" + kExit + std::string("\0", 1)},
    };
    for (const auto& [path, content] : cases) {
        WriteForm(path, content);
        const size_t before = KeptJobs().size();
        Kwpf::CUICmd_RegisterForm command(&data_, nullptr, path);
        EXPECT_EQ(command.Execute(), 0);
        EXPECT_EQ(KeptJobs().size(), before);
    }
    // This path is never written, so the command meets a file that cannot be opened and must
    // report 0 as well.
    Kwpf::CUICmd_RegisterForm missing(&data_, nullptr, u"C:\\Forms\\Missing.frm");
    EXPECT_EQ(missing.Execute(), 0);
}

// A job the spooler cannot take whole is aborted, not left half-written.
TEST_F(FormRegisterTest, AJobThatCannotBeWrittenIsAborted) {
    WriteForm(u"C:\\Forms\\Invoice.frm", kGoodForm);
    const size_t before = KeptJobs().size();
    // The failure is switched on for this one command and off again before the first check, so no
    // outcome of the checks can leave it on for later tests.
    KwPlat::SetSpoolWriteFailure(true);
    Kwpf::CUICmd_RegisterForm command(&data_, nullptr, u"C:\\Forms\\Invoice.frm");
    const LONG_PTR result = command.Execute();
    KwPlat::SetSpoolWriteFailure(false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(KeptJobs().size(), before);
    DWORD needed = 0, count = 0;
    // Called with no buffer, so only the size needed for up to 16 job records comes back. Zero
    // bytes means that the queue is empty.
    EnumJobsW(printer_, 0, 16, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(needed, 0u) << "the aborted job is not left in the queue";
}

// With the device's own accounting and its account prompt on, cancelling the user details stops
// the job before anything is sent.
TEST_F(FormRegisterTest, CancelledAccountDetailsSendNothing) {
    WriteForm(u"C:\\Forms\\Invoice.frm", kGoodForm);
    ASSERT_EQ(manager_.SetOptionString("AccountingSystem", "Standard"), S_OK);
    ASSERT_EQ(manager_.SetOptionString("AccountMode", "User"), S_OK);
    ASSERT_EQ(manager_.SetOptionString("AccountPopup_User", "On"), S_OK);
    const size_t before = KeptJobs().size();
    // Both answers are queued ahead because the prompts come up inside Execute, which gives the
    // test no chance to act until it returns.
    KwPlat::QueueAction([] { KwPlat::PressCancel(KwPlat::TopWindow()); });
    KwPlat::QueueMessageBoxAnswer(IDOK);
    Kwpf::CUICmd_RegisterForm command(&data_, nullptr, u"C:\\Forms\\Invoice.frm");
    EXPECT_EQ(command.Execute(), 0);
    // Drops the Cancel press if no window used it up, so it cannot hit a window opened later.
    KwPlat::ClearActions();
    EXPECT_EQ(KeptJobs().size(), before);
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "the user is told that the job was not sent";
}

TEST_F(FormRegisterTest, TheFileDialogsOkButtonSaysRegister) {
    WriteForm(u"C:\\Forms\\Invoice.frm", kGoodForm);
    for (bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "shell" : "classic");
        // Each pass needs its own answer, given before the dialog is shown.
        KwPlat::AnswerFileDialog(u"C:\\Forms\\Invoice.frm");
        Kwpf::CCommOpenFileDlg_SubmitForm dialog(nullptr, &data_, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, 0);
        dialog.SetInitialFolder(u"C:\\Forms");
        std::u16string folder, name;
        ASSERT_TRUE(shell ? dialog.ShowModern(folder, name) : dialog.ShowClassic(folder, name));
        // Folder and name come back separately and join without a separator, so the backslash must
        // already be part of one of them.
        EXPECT_EQ(folder + name, u"C:\\Forms\\Invoice.frm");
        const KwPlat::FileDialogRecord shown = KwPlat::GetFileDialogs().back();
        EXPECT_EQ(shown.okLabel, u"&Register");
        if (!shell) {
            // Masks out the two bits and requires both: the classic dialog calls a hook procedure
            // only with OFN_ENABLEHOOK, and OFN_EXPLORER selects the Explorer style. Other flags
            // may differ.
            EXPECT_EQ(shown.flags & (OFN_EXPLORER | OFN_ENABLEHOOK), static_cast<unsigned>(OFN_EXPLORER | OFN_ENABLEHOOK));
        }
    }
}

// The button on a window of its own, clicked as its display routes a click to it.
class FormButtonTest : public FormRegisterTest {
protected:
    void SetUp() override {
        FormRegisterTest::SetUp();
        if (HasFatalFailure()) return;
        window_ = CreateWindowExW(0, u"BUTTON", u"Register", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // A known starting value, so a stored form name can be told from one left untouched.
        data_.SetOptionW("FormOverlayName", u"None");
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the window may not have been created.
        if (window_) DestroyWindow(window_);
        FormRegisterTest::TearDown();
    }
    void ClickButton() {
        Kwpf::CButton_OpenRegisterForm button(host_.get(), &data_, window_, "BTN_T014_RegisterForm", "TAB_T014");
        Kwpf::CMsgInfo msg(WM_COMMAND, 0, 0, window_);
        EXPECT_EQ(button.OnCommand(msg), 0);
        // Pending messages are handled while the local button object still exists, and before the
        // caller looks at jobs and boxes.
        KwPlat::DrainMessages();
    }
    HWND window_ = nullptr;
};

TEST_F(FormButtonTest, OkOnTheMessageStoresTheFormName) {
    // The second name has two dots and shows that only the last extension is cut: A.B.frm is
    // stored as A.B, not as A.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Invoice.frm", u"Invoice"},
        {u"A.B.frm", u"A.B"},
    };
    for (const auto& [fileName, stored] : cases) {
        const std::u16string path = u"C:\\Forms\\" + fileName;
        WriteForm(path, kGoodForm);
        // Cleared on each pass, so that the single box checked below belongs to this click.
        KwPlat::ClearMessageBoxes();
        KwPlat::AnswerFileDialog(path);
        // The click runs through the file dialog and then the message in one go, so both answers
        // must be waiting before it.
        KwPlat::QueueMessageBoxAnswer(IDOK);
        const size_t before = KeptJobs().size();
        ClickButton();
        EXPECT_EQ(KeptJobs().size(), before + 1);
        const auto boxes = KwPlat::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Form Registration");
        EXPECT_EQ(boxes[0].text, u"The form " + fileName + u" was sent to the printer. Use it as the form overlay?");
        EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_OKCANCEL | MB_ICONINFORMATION));
        std::u16string overlay;
        data_.GetOptionW("FormOverlayName", overlay);
        EXPECT_EQ(overlay, stored);
        const KwPlat::FileDialogRecord shown = KwPlat::GetFileDialogs().back();
        EXPECT_EQ(shown.title, u"Select a Form File");
        // The filter is a flat list of pairs, the label first and its pattern second.
        EXPECT_EQ(shown.filter, (std::vector<std::u16string>{u"Form files (*.frm)", u"*.frm"}));
    }
}

TEST_F(FormButtonTest, CancelKeepsTheOverlayNameAndCancellingTheDialogSendsNothing) {
    WriteForm(u"C:\\Forms\\Invoice.frm", kGoodForm);
    KwPlat::AnswerFileDialog(u"C:\\Forms\\Invoice.frm");
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    size_t before = KeptJobs().size();
    ClickButton();
    // Cancel on the message refuses only the overlay name; by then the job has already been sent,
    // so the count still rises by one.
    EXPECT_EQ(KeptJobs().size(), before + 1) << "the job stays printed";
    EXPECT_EQ(Setting("FormOverlayName"), "None");

    // Removes the box of the first click; otherwise the check for no boxes after the cancelled
    // dialog would fail.
    KwPlat::ClearMessageBoxes();
    KwPlat::CancelFileDialog();
    before = KeptJobs().size();
    ClickButton();
    EXPECT_EQ(KeptJobs().size(), before);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    EXPECT_EQ(Setting("FormOverlayName"), "None");
}

}  // namespace
