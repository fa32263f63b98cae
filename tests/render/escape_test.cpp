// The private escapes one by one, on an OEM PDEV of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "base/localetext.h"
#include "common/escape.h"
#include "common/oempdev.h"
#include "jobheader/renderdata.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using Kwpf::kEscapeFailed;

// Each test gets a DEVOBJ, a DEVMODE and an OEM PDEV with a fresh document. The escapes are sent
// through the helpers below, and the tests then look at the return value and at what changed in
// the PDEV.
class EscapeTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        devmode_.public_.dmSize = sizeof(DEVMODEW);
        devmode_.public_.dmDriverExtra = sizeof(devmode_.core);
        const WORD coreSize = 120;  // the core's part up to the plug-in's block
        std::memcpy(devmode_.core + Kwpf::kPsCoreBlockOffsetAt, &coreSize, sizeof(coreSize));
        devobj_.dwSize = sizeof(devobj_);
        devobj_.pPublicDM = &devmode_.public_;
        // The first DWORD, 16, equals the size of the block in bytes. The last, 0xABCD, is the
        // tail that the DEVMODE query test looks for.
        const DWORD privatePart[4] = {16, 0x4B575046, 1, 0xABCD};
        pdev_.SetPrivateDevmode(privatePart);
        pdev_.document = new Kwpf::DocumentInfoPS();
    }

    // A new escape object serves every call, so whatever must last from one escape to the next has
    // to be in the PDEV. Dispatch takes each size before its pointer, the reverse of this helper.
    ULONG Escape(ULONG code, const void* in, ULONG inSize, void* out = nullptr, ULONG outSize = 0) {
        Kwpf::CEscapePS escape(&devobj_, &pdev_);
        return escape.Dispatch(code, inSize, in, outSize, out);
    }
    // The input is two DWORDs with the id first. Passing a smaller inSize claims a shorter input
    // without changing the data.
    ULONG Query(DWORD id, void* out, ULONG outSize, ULONG inSize = 8) {
        const DWORD in[2] = {id, 0};
        return Escape(Kwpf::ESC_QUERY, in, inSize, out, outSize);
    }
    // Layout: the mode at byte 0, the injection point at byte 8, the text from byte 12 with a
    // closing zero, and zeros in the gaps. The text "a" gives 14 bytes.
    static std::vector<BYTE> PageBlock(DWORD mode, WORD point, const std::string& text) {
        std::vector<BYTE> block(12 + text.size() + 1, 0);
        std::memcpy(block.data(), &mode, 4);
        std::memcpy(block.data() + 8, &point, 2);
        std::memcpy(block.data() + 12, text.data(), text.size());
        return block;
    }
    // The size includes the two-byte terminator: the 7 characters of "job.qjd" give 16 bytes.
    static std::vector<BYTE> WideName(const std::u16string& name) {
        std::vector<BYTE> bytes((name.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), name.data(), name.size() * 2);
        return bytes;
    }

    // The driver's extra bytes must follow the public DEVMODE directly, because they are found by
    // offset from it. Keep the two members adjacent and in this order.
    struct {
        DEVMODEW public_{};
        BYTE core[200] = {};
    } devmode_;
    DEVOBJ devobj_{};
    Kwpf::COemPDEVPS pdev_;
};

TEST_F(EscapeTest, SupportQueryNamesThePrivateEscapes) {
    const struct {
        DWORD code;
        ULONG answer;
    } cases[] = {{Kwpf::ESC_KWPV, 1}, {Kwpf::ESC_WRITE_JOB_DATA, 1}, {Kwpf::ESC_QUERY, 1}, {Kwpf::ESC_START_DOC, 1},
                 {Kwpf::ESC_OPEN_JOB_DATA_FILE, 1}, {Kwpf::ESC_PAGE_POSTSCRIPT, 1}, {0x78657258, 0}, {0x5001, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Escape(Kwpf::kQueryEscSupport, &c.code, sizeof(c.code)), c.answer) << std::hex << c.code;
    }
    EXPECT_EQ(Escape(Kwpf::kQueryEscSupport, nullptr, 0), 0u);
    // The base class knows none of the private escapes, so it answers 0 both to the support query
    // and to the escape itself.
    Kwpf::CEscapeBase base(&devobj_, &pdev_);
    const DWORD page = Kwpf::ESC_PAGE_POSTSCRIPT;
    EXPECT_EQ(base.Dispatch(Kwpf::kQueryEscSupport, sizeof(page), &page, 0, nullptr), 0u);
    EXPECT_EQ(base.Dispatch(Kwpf::ESC_PAGE_POSTSCRIPT, 0, nullptr, 0, nullptr), 0u);
}

TEST_F(EscapeTest, StartDocAnnouncesOnlyWithOne) {
    const DWORD two[2] = {2, 0};
    EXPECT_EQ(Escape(Kwpf::ESC_START_DOC, two, sizeof(two)), kEscapeFailed);
    // A refused call must leave the state as it was.
    EXPECT_EQ(pdev_.jobDataState, Kwpf::kJobDataNone);
    const DWORD one[2] = {1, 0};
    EXPECT_EQ(Escape(Kwpf::ESC_START_DOC, one, 4), kEscapeFailed);  // too short
    EXPECT_EQ(Escape(Kwpf::ESC_START_DOC, one, sizeof(one)), 1u);
    EXPECT_EQ(pdev_.jobDataState, Kwpf::kJobDataAnnounced);
}

TEST_F(EscapeTest, QueriesAnswerTheStateAndRefuseBadInput) {
    // 9 is an answer that none of the cases expects, so a value left over from here would be
    // noticed.
    DWORD answer[2] = {9, 9};
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DOC_ANNOUNCED, answer, sizeof(answer), 4), kEscapeFailed);
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DOC_ANNOUNCED, answer, 4), kEscapeFailed);
    EXPECT_EQ(Query(99, answer, sizeof(answer)), kEscapeFailed);
    // Announced reads 2 in states 1 and 2, while running reads 1 in states 2 and 3. Only state 2
    // sets both.
    const struct {
        int state;
        DWORD announced;
        DWORD running;
    } cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1}, {3, 0, 1}};
    for (const auto& c : cases) {
        pdev_.jobDataState = c.state;
        // The return value is the number of bytes answered, two DWORDs, of which the first carries
        // the state.
        EXPECT_EQ(Query(Kwpf::ESC_QUERY_DOC_ANNOUNCED, answer, sizeof(answer)), 8u);
        EXPECT_EQ(answer[0], c.announced) << c.state;
        EXPECT_EQ(Query(Kwpf::ESC_QUERY_DOC_STATE, answer, sizeof(answer)), 8u);
        EXPECT_EQ(answer[0], c.running) << c.state;
    }
}

TEST_F(EscapeTest, DevmodeQueryCopiesThePartsWhenTheyFit) {
    // The public part, the 120 bytes of core data set in SetUp and the 16-byte private block.
    const ULONG total = sizeof(DEVMODEW) + 120 + 16;
    // Without a buffer the query still returns the full size, so a caller can ask first and
    // allocate afterwards.
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DEVMODE_PS, nullptr, 0), total);
    std::vector<BYTE> out(total, 0xEE);
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DEVMODE_PS, out.data(), total - 1), total);
    EXPECT_EQ(out[0], 0xEE);  // too small: nothing copied
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DEVMODE_PS, out.data(), total), total);
    // The last DWORD copied is the end of the private block, which shows that this part comes last
    // and is complete.
    DWORD tail;
    std::memcpy(&tail, out.data() + total - 4, 4);
    EXPECT_EQ(tail, 0xABCDu);
    // A core part that claims to reach past the DEVMODE is refused.
    const WORD tooLong = 400;
    // 400 bytes is more than the 200 that follow the public part here.
    std::memcpy(devmode_.core + Kwpf::kPsCoreBlockOffsetAt, &tooLong, sizeof(tooLong));
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_DEVMODE_PS, out.data(), total), kEscapeFailed);
}

TEST_F(EscapeTest, SettingsQueryAnswersTheKeptBlob) {
    BYTE out[64] = {};
    // A document without settings answers 0 bytes, which is distinct from the failure returned
    // when there is no document at all.
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_SETTINGS, out, sizeof(out)), 0u);
    // The literal's own terminator adds a second zero at the end, so the blob is 8 + 4 + 1 = 13
    // bytes.
    const char blob[] = "JobType\0Fax\0";
    ASSERT_TRUE(pdev_.document->ApplySettingsBlob(reinterpret_cast<const BYTE*>(blob), sizeof(blob)));
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_SETTINGS, out, sizeof(out)), sizeof(blob));
    EXPECT_EQ(std::memcmp(out, blob, sizeof(blob)), 0);
    delete pdev_.document;
    pdev_.document = nullptr;
    EXPECT_EQ(Query(Kwpf::ESC_QUERY_SETTINGS, out, sizeof(out)), kEscapeFailed);
}

TEST_F(EscapeTest, PageTextIsReplacedOrAppendedPerPoint) {
    struct Step {
        DWORD mode;
        WORD point;
        const char* text;
    };
    // Mode 0 replaces and mode 1 appends. The show-page text grows from "a" to "ab" to "abc",
    // while "q" replaces "p" at the end of page setup.
    const Step steps[] = {{0, PSINJECT_SHOWPAGE, "a"}, {1, PSINJECT_SHOWPAGE, "b"}, {0, PSINJECT_ENDSETUP, "s"},
                          {1, 999, "c"},                {0, PSINJECT_ENDPAGESETUP, "p"}, {0, PSINJECT_ENDPAGESETUP, "q"}};
    for (const Step& step : steps) {
        const std::vector<BYTE> block = PageBlock(step.mode, step.point, step.text);
        EXPECT_EQ(Escape(Kwpf::ESC_PAGE_POSTSCRIPT, block.data(), static_cast<ULONG>(block.size())), 1u);
    }
    EXPECT_EQ(pdev_.pageTexts[Kwpf::kPageTextShowPage], "abc");  // any other point is the show-page text
    EXPECT_EQ(pdev_.pageTexts[Kwpf::kPageTextEndSetup], "s");
    EXPECT_EQ(pdev_.pageTexts[Kwpf::kPageTextEndPageSetup], "q");
    // A text without its terminator is taken only up to the end of the input.
    std::vector<BYTE> open = PageBlock(0, PSINJECT_ENDSETUP, "xyz");
    open.pop_back();
    EXPECT_EQ(Escape(Kwpf::ESC_PAGE_POSTSCRIPT, open.data(), static_cast<ULONG>(open.size())), 1u);
    EXPECT_EQ(pdev_.pageTexts[Kwpf::kPageTextEndSetup], "xyz");
    // Eight bytes end just before the injection point, so the fixed part of the block is
    // incomplete.
    EXPECT_EQ(Escape(Kwpf::ESC_PAGE_POSTSCRIPT, open.data(), 8), kEscapeFailed);
}

TEST_F(EscapeTest, JobInfoEscapeLoadsTheRecordAfterTheMarker) {
    Kwpf::CJobInfo record;
    record.SetStringW(Kwpf::JI_JOB_TYPE, u"Form");
    // Room for the marker and the record, with 4096 bytes to spare. Only the part really written
    // is sent, 4 + size.
    std::vector<BYTE> input(4 + record.GetBlockSize() + 4096);
    const DWORD marker = Kwpf::kKwpvMarker;
    std::memcpy(input.data(), &marker, 4);
    const DWORD size = record.Serialize(input.data() + 4, static_cast<DWORD>(input.size() - 4));
    ASSERT_GT(size, 0u);
    EXPECT_EQ(Escape(Kwpf::ESC_KWPV, input.data(), 4 + size), 1u);
    EXPECT_EQ(pdev_.document->Record().GetStringA(Kwpf::JI_JOB_TYPE), "Form");
}

TEST_F(EscapeTest, JobDataFileOnlyUnderAPlainNameInTheTemporaryFolder) {
    std::u16string folder;
    ASSERT_TRUE(Kwpf::GetTempFolderPath(folder));
    for (size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1)) {
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    const std::vector<BYTE> name = WideName(u"job.qjd");
    EXPECT_EQ(Escape(Kwpf::ESC_OPEN_JOB_DATA_FILE, name.data(), static_cast<ULONG>(name.size())), 1u);
    EXPECT_EQ(pdev_.jobDataFile, nullptr);  // not suppressed: nothing done

    pdev_.suppress = 1;
    // Parent steps, a subfolder, a full path, a forward slash, a bare ".." and an empty name: each
    // is refused before a file is opened.
    for (const char16_t* unsafe : {u"..\\job.qjd", u"sub\\job.qjd", u"C:\\job.qjd", u"a/b.qjd", u"..", u""}) {
        const std::vector<BYTE> bad = WideName(unsafe);
        EXPECT_EQ(Escape(Kwpf::ESC_OPEN_JOB_DATA_FILE, bad.data(), static_cast<ULONG>(bad.size())), kEscapeFailed)
            << std::string(unsafe, unsafe + std::char_traits<char16_t>::length(unsafe));
        EXPECT_EQ(pdev_.jobDataFile, nullptr);
    }
    std::vector<BYTE> unterminated = WideName(u"job.qjd");
    // Drops the two terminator bytes. Unlike a page text, a file name without its end is refused.
    unterminated.resize(unterminated.size() - 2);
    EXPECT_EQ(Escape(Kwpf::ESC_OPEN_JOB_DATA_FILE, unterminated.data(), static_cast<ULONG>(unterminated.size())),
              kEscapeFailed);

    EXPECT_EQ(Escape(Kwpf::ESC_OPEN_JOB_DATA_FILE, name.data(), static_cast<ULONG>(name.size())), 1u);
    ASSERT_NE(pdev_.jobDataFile, nullptr);
    const char data[] = "stream bytes";
    // One write finishes the file, so further data would need another open. The terminator is
    // written too, which the string comparison below relies on.
    EXPECT_EQ(Escape(Kwpf::ESC_WRITE_JOB_DATA, data, sizeof(data)), 1u);
    EXPECT_EQ(pdev_.jobDataFile, nullptr);  // closed and forgotten
    Kwpf::CKwFile file;
    ASSERT_TRUE(file.Open((folder + u"job.qjd").c_str(), Kwpf::CKwFile::ModeRead));
    char back[sizeof(data)] = {};
    EXPECT_EQ(file.Read(back, sizeof(back)), sizeof(data));
    EXPECT_STREQ(back, data);
}

}  // namespace
