// Message boxes without a screen: recording, the answer queue, default buttons and the
// remembered answers of the suppressible box.
#include <kwplat/control.h>
#include <windows.h>

#include <string>

#include "testmachine.h"

namespace {

// Each test compares the exact number of recorded boxes, so the record is cleared both before and
// after it. A box left over from elsewhere would shift the indexes used below.
class MsgBoxTest : public KwTest::MachineTest {
protected:
    void SetUp() override { KwPlat::ClearMessageBoxes(); }
    void TearDown() override { KwPlat::ClearMessageBoxes(); }

    // Looks straight into the registry, so a test can check what was stored without showing
    // another box.
    static bool HasRemembered(const std::u16string& name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER,
                          u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain", 0,
                          KEY_READ, &key) != ERROR_SUCCESS) {
            // A key that can't be opened counts as nothing remembered. There is no handle to close
            // on this path.
            return false;
        }
        // With no type, data or size asked for, the query only tells whether the value exists; its
        // content is not checked.
        const bool found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
};

TEST_F(MsgBoxTest, RecordsEveryBoxAndAnswersFromTheQueueInOrder) {
    HWND owner = CreateWindowExW(0, u"Owner", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    // Both answers differ from the default button of their box (Yes and OK), so a box that skipped
    // the queue would fail the checks.
    KwPlat::QueueMessageBoxAnswer(IDNO);
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(owner, u"Text one", u"Caption one", MB_YESNO | MB_ICONINFORMATION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Text two", u"Caption two", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(KwPlat::PendingMessageBoxAnswers(), 0u);
    auto boxes = KwPlat::GetMessageBoxes();
    // Must stop the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Caption one");
    EXPECT_EQ(boxes[0].text, u"Text one");
    EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_FALSE(boxes[0].withCheck);
    EXPECT_EQ(boxes[1].caption, u"Caption two");
    EXPECT_EQ(boxes[1].answer, IDCANCEL);
    DestroyWindow(owner);
}

TEST_F(MsgBoxTest, WithoutAQueuedAnswerTheDefaultButtonIsPressed) {
    struct Case {
        UINT style;
        int expected;
    };
    // MB_DEFBUTTONn counts buttons in the order of the set: for Yes, No, Cancel the third is
    // Cancel, so MB_DEFBUTTON3 gives IDCANCEL. With no flag the first button counts.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_YESNO | MB_DEFBUTTON4, IDYES},  // no fourth button: the first one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.style), c.expected) << "style " << c.style;
    }
}

TEST_F(MsgBoxTest, FailuresAreReportedAndNeverAnswered) {
    EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(0x7777), u"t", u"c", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The button sets end at MB_CANCELTRYCONTINUE, which is 6, so 7 names none.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    // An answer that the box has no button for.
    KwPlat::QueueMessageBoxAnswer(IDYES);
    // The unusable answer is still taken from the queue: the next MB_OK box gets its default IDOK
    // instead of failing on IDYES again.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Null texts show as empty.
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);
    auto boxes = KwPlat::GetMessageBoxes();
    // The two refused calls left no record, but the box with the unusable answer did, at index 0.
    // The box with null texts is therefore at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].caption.empty());
    EXPECT_TRUE(boxes[1].text.empty());
}

TEST_F(MsgBoxTest, SuppressibleBoxRemembersATickedAnswerPerValueName) {
    // Not ticked: nothing remembered, the box shows again.
    KwPlat::QueueMessageBoxAnswer(IDNO, false);
    // IDOK is no button of a Yes/No box, so when it comes back later it can only be the default
    // result passed in, not a pressed button.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_YESNO, IDOK, u"printer-a"), IDNO);
    EXPECT_FALSE(HasRemembered(u"printer-a"));
    // Ticked: answered and remembered.
    KwPlat::QueueMessageBoxAnswer(IDYES, true);
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_YESNO, IDOK, u"printer-a"), IDYES);
    EXPECT_TRUE(HasRemembered(u"printer-a"));
    // From now on the default result comes back without a box.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_YESNO, IDOK, u"printer-a"), IDOK);
    // Another value name still shows.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_YESNO, IDOK, u"printer-b"), IDYES);
    auto boxes = KwPlat::GetMessageBoxes();
    // Four calls, three boxes: the suppressed one for printer-a leaves no record, which puts
    // printer-b at index 2.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].withCheck);
    EXPECT_EQ(boxes[0].checkValueName, u"printer-a");
    EXPECT_EQ(boxes[2].checkValueName, u"printer-b");
    // A plain box ignores the check flag of its answer.
    KwPlat::QueueMessageBoxAnswer(IDOK, true);
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), IDOK);
}

TEST_F(MsgBoxTest, SuppressibleBoxNeedsAValueName) {
    // Failure is -1 here, where MessageBoxW returns 0.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_OK, IDOK, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", MB_OK, IDOK, u""), -1);
    // The value name is usable this time, so the unknown button set 9 alone makes the call fail.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Q", u"C", 9, IDOK, u"x"), -1);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

}  // namespace
