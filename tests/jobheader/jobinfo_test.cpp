// The job information record: its block, its blob, reading a blob back (bounded by its length),
// the fills from the spooler and the settings, and the device's job-owner library.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/scramble.h"
#include "description/dxdloader.h"
#include "fakemgr.h"
#include "jobheader/jobinfo.h"
#include "jobheader/phhandlerproxy.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using Kwpf::CJobInfo;

// Serialises the record and trims the vector to the length returned. A return of 0 leaves it
// empty, so a test that indexes the result needs a size check first.
std::vector<BYTE> Blob(const CJobInfo& job) {
    std::vector<BYTE> blob(200000);
    const DWORD length = job.Serialize(blob.data(), static_cast<DWORD>(blob.size()));
    blob.resize(length);
    return blob;
}

// Copied byte by byte because an entry's fields need not fall on a four-byte boundary. There is no
// bounds check: at + 4 must not pass the end.
DWORD Dword(const std::vector<BYTE>& bytes, size_t at) {
    DWORD value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Overwrites four bytes in place and never grows the vector, so the space has to exist already.
void PutDword(std::vector<BYTE>& bytes, size_t at, DWORD value) { std::memcpy(bytes.data() + at, &value, 4); }

// One blob entry: id, kind and value size, four bytes each, then the value itself. No terminator
// is added, so a caller that wants one passes it as part of the value, as std::string("Fax", 4)
// does.
std::vector<BYTE> Entry(DWORD id, DWORD kind, const std::string& value) {
    std::vector<BYTE> bytes(12 + value.size());
    PutDword(bytes, 0, id);
    PutDword(bytes, 4, kind);
    PutDword(bytes, 8, static_cast<DWORD>(value.size()));
    std::memcpy(bytes.data() + 12, value.data(), value.size());
    return bytes;
}

// Puts a 16-byte header in front of the entries: magic, version, entry count, data length. One
// "Fax" entry of 12 + 4 bytes gives a blob of 32 bytes with a data length of 16. The defaults are
// valid, and the rejection cases then damage one field at a time.
std::vector<BYTE> MakeBlob(const std::vector<std::vector<BYTE>>& entries, DWORD version = 2) {
    std::vector<BYTE> blob(16);
    PutDword(blob, 0, 0x4B774A49);
    PutDword(blob, 4, version);
    PutDword(blob, 8, static_cast<DWORD>(entries.size()));
    for (const auto& entry : entries) {
        blob.insert(blob.end(), entry.begin(), entry.end());
    }
    // Written last because the size is known only after the entries are appended. It leaves out
    // the header's own 16 bytes.
    PutDword(blob, 12, static_cast<DWORD>(blob.size() - 16));
    return blob;
}

class JobInfoTest : public KwTest::MachineTest {
protected:
    // A new record takes its user name from the platform, so the name has to be fixed before a
    // test creates one.
    void SetUp() override { KwPlat::SetUserName(u"alice"); }
    void TearDown() override { KwPlat::SetUserName(u""); }
};

TEST_F(JobInfoTest, NewRecordHoldsUserHostAndAccountOnly) {
    CJobInfo job;
    EXPECT_EQ(job.GetBlockSize(), 117345u);
    // Valid ids run from 1 to 33. A member that was never filled answers with a null pointer,
    // which is how presence is tested throughout.
    for (DWORD id = 1; id <= 33; ++id) {
        const bool expected = id == 3 || id == 5 || id == 16;
        EXPECT_EQ(job.GetMemberData(id) != nullptr, expected) << id;
    }
    EXPECT_EQ(job.GetStringA(Kwpf::JI_USER_NAME), "alice");
    EXPECT_EQ(job.GetMemberSize(Kwpf::JI_ACCOUNT), 2092u);
    const std::vector<BYTE> blob = Blob(job);
    // Offset 8 holds the entry count: absent members get no entry, so it matches the three ids
    // found above.
    EXPECT_EQ(Dword(blob, 8), 3u);
    // Ids on either side of the valid range give size 0 rather than an error.
    EXPECT_EQ(job.GetMemberSize(99), 0u);
    EXPECT_EQ(job.GetMemberSize(0), 0u);
}

TEST_F(JobInfoTest, FaxEntryAndBlobHeaderBytes) {
    CJobInfo job;
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_JOB_TYPE, "Fax"));
    const std::vector<BYTE> blob = Blob(job);
    ASSERT_GE(blob.size(), 16u);
    // The magic 0x4B774A49 appears low byte first, followed by version 2 and a count of 4: the
    // three members every new record has, plus the job type.
    const BYTE header[] = {0x49, 0x4A, 0x77, 0x4B, 2, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(blob.begin(), blob.begin() + 12), std::vector<BYTE>(std::begin(header), std::end(header)));
    EXPECT_EQ(Dword(blob, 12), blob.size() - 16);
    // Id 17, kind 4 and size 4, where the size counts the terminator after the three letters.
    const BYTE fax[] = {17, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 'F', 'a', 'x', 0};
    ASSERT_GE(blob.size(), sizeof(fax));
    // The job type is expected at the very end, after the entries of the members with lower ids.
    EXPECT_EQ(std::vector<BYTE>(blob.end() - sizeof(fax), blob.end()), std::vector<BYTE>(std::begin(fax), std::end(fax)));
    // Too small a buffer: nothing written, 0 returned.
    std::vector<BYTE> small(blob.size() - 1, 0xEE);
    EXPECT_EQ(job.Serialize(small.data(), static_cast<DWORD>(small.size())), 0u);
    // The 0xEE fill would be overwritten by the magic's first byte if Serialize began writing
    // before it checked the size.
    EXPECT_EQ(small[0], 0xEE);
}

// A record reset for the next document holds what a new one holds, and a text stored after the
// reset reads back alone, whatever the member held before.
TEST_F(JobInfoTest, ResetRecordIsANewRecord) {
    CJobInfo job;
    // A long text, a passcode and a number are stored first, so that anything the reset failed to
    // clear would show up in the comparison with a fresh record.
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_DOCUMENT_NAME, std::string(1000, 'D')));
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_PROMPT_JOAU, "secret passcode"));
    ASSERT_TRUE(job.SetShort(Kwpf::JI_NUP, 4));
    job.ResetDefaults();
    CJobInfo fresh;
    EXPECT_EQ(Blob(job), Blob(fresh));
    for (DWORD id = 1; id <= 33; ++id) EXPECT_EQ(job.GetMemberData(id) != nullptr, fresh.GetMemberData(id) != nullptr) << id;
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_DOCUMENT_NAME, "short"));
    EXPECT_EQ(job.GetStringA(Kwpf::JI_DOCUMENT_NAME), "short");
    // Five letters and the terminator: the size follows the text now stored, not the 1000
    // characters held earlier.
    EXPECT_EQ(job.GetMemberSize(Kwpf::JI_DOCUMENT_NAME), 6u);
    ASSERT_TRUE(fresh.SetStringA(Kwpf::JI_DOCUMENT_NAME, "short"));
    EXPECT_EQ(Blob(job), Blob(fresh));
}

TEST_F(JobInfoTest, RoundTrip) {
    CJobInfo job;
    const LONG jobId = 42;
    // The job id is a four-byte member, stored as raw bytes here and read back through GetInt
    // below.
    ASSERT_TRUE(job.SetMemberBytes(Kwpf::JI_JOB_ID, &jobId, 4));
    ASSERT_TRUE(job.SetStringW(Kwpf::JI_DOCUMENT_NAME, u"Report.docx"));
    ASSERT_TRUE(job.SetShort(Kwpf::JI_NUP, 4));
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_FAX_LINES, "@FAXL=1\n@FAXL=2\n"));
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_SECURE_PASSCODE, "1234"));
    const std::vector<BYTE> blob = Blob(job);

    // This record starts with its own user, host and account, which the entries in the blob
    // replace.
    CJobInfo back;
    back.SetRenderingSide(true);
    ASSERT_TRUE(back.Deserialize(blob.data(), blob.size()));
    // Serialising again must give identical bytes, which covers the members not read individually
    // below.
    EXPECT_EQ(Blob(back), blob);
    LONG id = 0;
    EXPECT_TRUE(back.GetInt(Kwpf::JI_JOB_ID, id));
    EXPECT_EQ(id, 42);
    SHORT nup = 0;
    EXPECT_TRUE(back.GetShort(Kwpf::JI_NUP, nup));
    EXPECT_EQ(nup, 4);
    // Stored as UTF-16 and read as ANSI: the record keeps one narrow form and converts on the way
    // in.
    EXPECT_EQ(back.GetStringA(Kwpf::JI_DOCUMENT_NAME), "Report.docx");
    EXPECT_EQ(back.GetStringA(Kwpf::JI_SECURE_PASSCODE), "1234");
}

// Each case breaks one thing in an otherwise valid 32-byte blob. Deserialize has to refuse it as a
// whole, without storing the entries that came before the fault.
TEST_F(JobInfoTest, BadBlobsAreRejectedAndChangeNothing) {
    const auto good = Entry(17, 4, std::string("Fax", 4));
    struct Case {
        const char* what;
        std::vector<BYTE> blob;
    };
    std::vector<Case> cases = {
        {"version 1", MakeBlob({good}, 1)},
    };
    {
        auto blob = MakeBlob({good});
        // One byte less than the 16-byte header, so not even the fixed fields can be read in full.
        blob.resize(15);
        cases.push_back({"shorter than a header", blob});
    }
    {
        auto blob = MakeBlob({good});
        blob[0] ^= 1;
        cases.push_back({"magic", blob});
    }
    {
        auto blob = MakeBlob({good});
        PutDword(blob, 8, 2);  // one entry more than there is
        cases.push_back({"count past the end", blob});
    }
    {
        auto blob = MakeBlob({good});
        // Offset 24 is the 16-byte header plus 8, the entry's size field. The value begins at 28,
        // and 28 + 0xFFFFFFF0 wraps to 12 in 32-bit arithmetic, so a check that adds the two as
        // DWORDs would accept it.
        PutDword(blob, 24, 0xFFFFFFF0);  // the entry's size runs past the end
        cases.push_back({"size past the end", blob});
    }
    {
        auto blob = MakeBlob({good});
        // Claims 32 bytes of data where only 16 follow the header.
        PutDword(blob, 12, static_cast<DWORD>(blob.size()));  // data length larger than the blob
        cases.push_back({"data length", blob});
    }
    {
        auto blob = MakeBlob({good});
        // The header still promises 16 bytes of data but only 15 are left.
        blob.resize(blob.size() - 1);  // the entry is cut short by the length given
        cases.push_back({"cut entry", blob});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJobInfo job;
        const std::vector<BYTE> before = Blob(job);
        EXPECT_FALSE(job.Deserialize(c.blob.data(), c.blob.size()));
        // Comparing whole blobs proves that a refused blob leaves the defaults as they were.
        EXPECT_EQ(Blob(job), before);
    }
    CJobInfo job;
    // A null pointer is refused even when the length given with it is not zero.
    EXPECT_FALSE(job.Deserialize(nullptr, 100));
}

TEST_F(JobInfoTest, EntriesThatDoNotFitTheirMemberAreSkipped) {
    CJobInfo job;
    const auto blob = MakeBlob({
        Entry(5, 4, std::string(70, 'h') + '\0'),  // room 61
        Entry(17, 4, std::string(257, 'x')),        // fills the room without a terminator
        Entry(0, 4, std::string("x", 2)),           // ids the record does not have
        Entry(34, 4, std::string("x", 2)),
        Entry(18, 2, std::string("U1", 3)),         // the kind in the entry is not compared
    });
    // Unlike a damaged blob, an entry that does not fit is no failure: reading steps over it by
    // its size and goes on, so the last entry still arrives.
    ASSERT_TRUE(job.Deserialize(blob.data(), blob.size()));
    // 70 letters and a terminator make 71 bytes for a room of 61, so the host name the record
    // already had stays.
    EXPECT_NE(job.GetStringA(Kwpf::JI_HOST_NAME), std::string(70, 'h'));
    EXPECT_EQ(job.GetMemberData(Kwpf::JI_JOB_TYPE), nullptr);
    EXPECT_EQ(job.GetStringA(Kwpf::JI_SECURE_USER_ID), "U1");
}

TEST_F(JobInfoTest, StringStoresKeepWithinTheirRoom) {
    CJobInfo job;
    // The room of 61 bytes includes the terminator: 60 letters fit and 61 do not, whether they
    // come as ANSI or UTF-16.
    EXPECT_TRUE(job.SetStringA(Kwpf::JI_HOST_NAME, std::string(60, 'h')));
    EXPECT_FALSE(job.SetStringA(Kwpf::JI_HOST_NAME, std::string(61, 'x')));
    EXPECT_FALSE(job.SetStringW(Kwpf::JI_HOST_NAME, std::u16string(61, u'x')));
    // The refused stores above must not have cut or cleared the earlier text.
    EXPECT_EQ(job.GetStringA(Kwpf::JI_HOST_NAME), std::string(60, 'h'));
    // The setters check the member's type: a text is refused for the short and for the account
    // block, and a short for the four-byte job id. A null source is refused even with size 0.
    EXPECT_FALSE(job.SetStringW(Kwpf::JI_NUP, u"4"));
    EXPECT_FALSE(job.SetStringA(Kwpf::JI_ACCOUNT, "x"));
    EXPECT_FALSE(job.SetMemberBytes(Kwpf::JI_JOB_TYPE, nullptr, 0));
    EXPECT_FALSE(job.SetShort(Kwpf::JI_JOB_ID, 1));

    // An ANSI text goes into a UTF-8 record as UTF-8.
    CJobInfo utf8;
    utf8.SetUtf8(true);
    // 0xE9 is an accented e in code page 1252, and its UTF-8 form is the two bytes C3 A9.
    ASSERT_TRUE(utf8.SetStringA(Kwpf::JI_SECURE_USER_ID, "caf\xE9"));
    EXPECT_EQ(utf8.GetStringA(Kwpf::JI_SECURE_USER_ID), "caf\xC3\xA9");

    WCHAR small[4] = {};
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_JOB_TYPE, "Fax"));
    // The size is given in bytes, not characters. "Fax" and its terminator take four UTF-16 units,
    // 8 bytes, so 6 is too small.
    EXPECT_FALSE(job.GetStringW(Kwpf::JI_JOB_TYPE, small, 6));
    EXPECT_TRUE(job.GetStringW(Kwpf::JI_JOB_TYPE, small, 8));
    EXPECT_EQ(std::u16string(small), u"Fax");
}

// The rendering side's further buffers take each block whole, whatever the size before.
TEST_F(JobInfoTest, ExtraBuffersTakeEachBlockWhole) {
    CJobInfo job;
    const BYTE small[2] = {1, 2};
    const BYTE large[6] = {3, 4, 5, 6, 7, 8};
    DWORD size = 0;
    ASSERT_TRUE(job.SetExtraBuffer(1, sizeof(small), small));
    // The second block is larger than the first, so a buffer kept at the first size of 2 would cut
    // it.
    ASSERT_TRUE(job.SetExtraBuffer(1, sizeof(large), large));
    const BYTE* held = job.GetExtraBuffer(1, size);
    ASSERT_EQ(size, sizeof(large));
    EXPECT_EQ(std::vector<BYTE>(held, held + size), std::vector<BYTE>(large, large + sizeof(large)));
    EXPECT_TRUE(job.SetExtraBuffer(1, 0, nullptr)) << "an empty block changes nothing";
    // A size without data is refused, and the block already held has to survive, as the next read
    // shows.
    EXPECT_FALSE(job.SetExtraBuffer(1, 2, nullptr));
    held = job.GetExtraBuffer(1, size);
    EXPECT_EQ(std::vector<BYTE>(held, held + size), std::vector<BYTE>(large, large + sizeof(large)));
}

// An answer is always stored, but GetPromptAnswerW hands it out only if the prompt flags allow
// that id: 0x01 for 27, 0x20 for 32 and 0x40 for 33. The top bit of the account flags withdraws 27
// but leaves 32 readable.
TEST_F(JobInfoTest, PromptAnswersFollowTheirFlags) {
    struct Case {
        SHORT flags;
        DWORD accountFlags;
        DWORD id;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 27, false},      {0x01, 0, 27, true},    {0x01, 0x80000000, 27, false},
        {0x20, 0x80000000, 32, true}, {0x40, 0, 33, true}, {0x40, 0, 32, false},
    };
    for (const Case& c : cases) {
        CJobInfo job;
        ASSERT_TRUE(job.SetShort(Kwpf::JI_PROMPT_FLAGS, c.flags));
        Kwpf::JobInfoAccount account{};
        account.flags = c.accountFlags;
        ASSERT_TRUE(job.SetMemberBytes(Kwpf::JI_ACCOUNT, &account, sizeof(account)));
        ASSERT_TRUE(job.SetStringA(c.id, "answer"));
        // sizeof passes 1200 bytes for the 600 characters, as the wide getters count in bytes.
        WCHAR buffer[600] = {};
        EXPECT_EQ(job.GetPromptAnswerW(c.id, buffer, sizeof(buffer)), c.valid) << c.id << " " << c.flags;
        if (c.valid) {
            EXPECT_EQ(std::u16string(buffer), u"answer");
        }
    }
}

// ---- Fills from the spooler and the settings ----------------------------------------------

class JobInfoFillTest : public JobInfoTest {
protected:
    // The order matters: the printer must be installed before it can be opened, and its handle is
    // needed to get the description that the settings manager uses.
    void SetUp() override {
        JobInfoTest::SetUp();
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Job", "KW-MF4500"));
        // OpenPrinterW takes a non-const name, so the literal goes into a local string first.
        std::u16string name = u"KW Job";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        mgr_.description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(mgr_.description, nullptr);
        // The host name carries a domain on purpose; the fill is expected to keep only the part
        // before the dot.
        KwPlat::SetHostAddresses("WORKSTATION7.example", {"192.0.2.10"});
    }
    void TearDown() override {
        KwPlat::ClearHostAddresses();
        // Tests here switch to code page 932. Restoring it in TearDown also covers a test that
        // stops at a failed ASSERT.
        KwPlat::SetAnsiCodePage(1252);
        ClosePrinter(printer_);
        JobInfoTest::TearDown();
    }
    // Queues a job on the printer that SetUp opened, so that a fill given printer_ and this id can
    // find it.
    void AddJob(unsigned id, const std::u16string& document, const std::u16string& user, const std::u16string& machine) {
        KwPlat::JobDefinition job;
        job.jobId = id;
        job.document = document;
        job.userName = user;
        job.machineName = machine;
        ASSERT_TRUE(KwPlat::AddJob(u"KW Job", job));
    }
    // Copies the test library into the driver folder under the name the settings give. It is not
    // part of SetUp because some tests need the library to be absent, at least at first.
    void InstallJobOwnerLibrary() {
        std::ifstream in(KWTEST_JOBOWNER_LIBRARY, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        KwTest::WriteHostFile(KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwph64.dll"), bytes);
    }

    HANDLE printer_ = nullptr;
    // Records and proxies are given a pointer to this object, so it must outlive them. Its
    // settings also persist between the cases of one test.
    KwJobTest::FakeMgr mgr_;
};

TEST_F(JobInfoFillTest, SpoolerJobNamesAndMachine) {
    AddJob(7, u"Quarterly.pdf", u"bob", u"\\\\BOBPC");
    CJobInfo job;
    ASSERT_TRUE(job.FillFromSpoolerJob(printer_, 7));
    EXPECT_EQ(job.GetStringA(Kwpf::JI_DOCUMENT_NAME), "Quarterly.pdf");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_USER_NAME), "bob");
    // The two leading backslashes of the spooler's machine name are dropped.
    EXPECT_EQ(job.GetStringA(Kwpf::JI_HOST_NAME), "BOBPC");
    // No job 8 was queued, so the fill reports failure.
    EXPECT_FALSE(job.FillFromSpoolerJob(printer_, 8));
}

TEST_F(JobInfoFillTest, LongDocumentNamesAreCutWhole) {
    // In code page 932 the character U+3042 takes two bytes, which makes it possible to cut a name
    // in the middle of a character.
    KwPlat::SetAnsiCodePage(932);
    AddJob(9, std::u16string(300, u'\u3042'), u"bob", u"PC");
    // Appended rather than joined with +: GCC 12's optimiser, seeing the insert at the front,
    // reports an overlapping copy of impossible size (-Wrestrict, a false positive).
    std::u16string led = u"A";
    led += std::u16string(300, u'\u3042');
    AddJob(10, led, u"bob", u"PC");
    for (unsigned id : {9u, 10u}) {
        CJobInfo job;
        ASSERT_TRUE(job.FillFromSpoolerJob(printer_, id));
        // The limit is 260 bytes. Job 9 fills it exactly with 130 characters. In job 10 the
        // leading A shifts the pairs: 1 + 129 * 2 = 259, and one more character would need 261.
        EXPECT_EQ(job.GetStringA(Kwpf::JI_DOCUMENT_NAME).size(), id == 9 ? 260u : 259u);
    }
    CJobInfo utf8;
    utf8.SetUtf8(true);
    ASSERT_TRUE(utf8.FillFromSpoolerJob(printer_, 9));
    WCHAR buffer[1100] = {};
    ASSERT_TRUE(utf8.GetStringW(Kwpf::JI_DOCUMENT_NAME, buffer, sizeof(buffer)));
    // A UTF-8 record has a different limit: 261 characters survive here, which at three bytes each
    // is 783 bytes.
    EXPECT_EQ(std::u16string(buffer), std::u16string(261, u'\u3042'));
}

TEST_F(JobInfoFillTest, SettingsFillUserHostPrinterAndNup) {
    AddJob(11, u"Doc", u"bob", u"\\\\BOBPC");
    struct Case {
        const char16_t* user;      // what GetUserNameW reports
        const char16_t* winlogon;  // DefaultUserName, or null
        const char* expected;
        const char16_t* multipleUp;
        SHORT nup;
    };
    // An ordinary name is used as it is. SYSTEM, in either case, gives way to the Winlogon default
    // user, and without one to "UnknownUser", as does a name of nothing but blanks, including the
    // ideographic space U+3000. "5Up" is no supported layout, so the count falls back to 1.
    const Case cases[] = {
        {u"carol", nullptr, "carol", u"5Up", 1},
        {u"SYSTEM", u"dave", "dave", u"4Up", 4},
        {u"system", nullptr, "UnknownUser", u"32Up", 32},
        {u" \u3000 ", nullptr, "UnknownUser", u"2Up", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        KwPlat::SetUserName(c.user);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (c.winlogon) {
            const std::u16string value = c.winlogon;
            // A REG_SZ size is in bytes and includes the terminator: "dave" is 5 units, 10 bytes.
            RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2));
        } else {
            // Removes what an earlier case wrote; otherwise "dave" would also turn up in the cases
            // that expect no default user.
            RegDeleteValueW(key, u"DefaultUserName");
        }
        RegCloseKey(key);

        mgr_.Set("MultipleUp", c.multipleUp);
        CJobInfo job;
        job.SetDeviceModelMgr(&mgr_);
        const LONG jobId = 11;
        // The id has to be in the record before the fill, which uses it to look up the document
        // name "Doc" in the spooler.
        ASSERT_TRUE(job.SetMemberBytes(Kwpf::JI_JOB_ID, &jobId, 4));
        EXPECT_TRUE(job.FillFromSettings(printer_));
        // User and host come from the machine, not from the queued job, which names bob and BOBPC.
        EXPECT_EQ(job.GetStringA(Kwpf::JI_USER_NAME), c.expected);
        EXPECT_EQ(job.GetStringA(Kwpf::JI_HOST_NAME), "WORKSTATION7");
        EXPECT_EQ(job.GetStringA(Kwpf::JI_PRINTER_NAME), "KW Job");
        EXPECT_EQ(job.GetStringA(Kwpf::JI_DOCUMENT_NAME), "Doc");
        EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_TYPE), "NormalPrint");
        EXPECT_EQ(job.GetMemberData(Kwpf::JI_HOST_ADDRESS), nullptr);  // "Velmora" is not on
        SHORT nup = 0;
        EXPECT_TRUE(job.GetShort(Kwpf::JI_NUP, nup));
        EXPECT_EQ(nup, c.nup);
        LONG id = 0;
        EXPECT_TRUE(job.GetInt(Kwpf::JI_JOB_ID, id));
        EXPECT_EQ(id, 11);
    }
    // With the security-watermark product on, the host's address goes with the job.
    mgr_.Set("Velmora", u"On");
    CJobInfo job;
    job.SetDeviceModelMgr(&mgr_);
    // The fill also succeeds for a record without a job id.
    EXPECT_TRUE(job.FillFromSettings(printer_));
    EXPECT_EQ(job.GetStringA(Kwpf::JI_HOST_ADDRESS), "192.0.2.10");
}

TEST_F(JobInfoFillTest, JobAndAccountSettings) {
    // With this mode the account values come from the settings ending in _User. The _Popup values
    // go into separate prompt fields of the same account block.
    mgr_.Set("AccountMode", u"User");
    mgr_.Set("JobOwnerName_User", u"Owner");
    mgr_.Set("JobOwnerNamePassword_User", u"pw1");
    mgr_.Set("AccountID_User", u"ACC");
    mgr_.Set("BillingIDPassword_User", u"bpw");
    mgr_.Set("AccountPopup_User", u"On");
    mgr_.Set("SpecifyJobOwnerName_User", u"EnterName");
    mgr_.Set("AccountSpecify", u"BillingID");
    mgr_.Set("BillingID_Popup", u"BILL");
    mgr_.Set("BillingIDPassword_Popup", u"ppw");
    // AccountSpecify asks for the billing ID only, so this name must not reach the account block;
    // the last check on the block confirms that its field stays empty.
    mgr_.Set("JobOwnerName_Popup", u"not taken");
    mgr_.Set("JobType", u"SecurePrint");
    mgr_.Set("SecurePrintUserID", u"SU");
    mgr_.Set("SecurePrintPasscode", u"9876");
    mgr_.Set("MailNotify", u"On");
    mgr_.Set("EMailAddress", u"a@example.com");
    mgr_.Set("Velmora", u"On");
    CJobInfo job;
    job.SetDeviceModelMgr(&mgr_);
    job.FillJobSettings();
    EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_OWNER_NAME), "Owner");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_OWNER_PASSWORD), "pw1");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_TYPE), "SecurePrint");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_SECURE_USER_ID), "SU");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_SECURE_PASSCODE), "9876");
    EXPECT_EQ(job.GetStringA(Kwpf::JI_EMAIL_ADDRESS), "a@example.com");

    Kwpf::JobInfoAccount account{};
    // Copies the whole block without being told a size, so the target must be a full
    // JobInfoAccount.
    ASSERT_TRUE(job.GetAccountDetails(reinterpret_cast<BYTE*>(&account)));
    EXPECT_EQ(account.flags, 0x3u);
    EXPECT_EQ(std::u16string(account.jobOwnerName), u"Owner");
    EXPECT_EQ(std::u16string(account.accountId), u"ACC");
    // Billing passwords are held in scrambled Base64 form, not as typed. Base64 is plain ASCII, so
    // widening it one character at a time gives the exact UTF-16 text.
    const std::string protectedForm = Kwpf::ScrambleToBase64("bpw");
    EXPECT_EQ(std::u16string(account.billingIdPassword), std::u16string(protectedForm.begin(), protectedForm.end()));
    EXPECT_NE(std::u16string(account.billingIdPassword), u"bpw");
    EXPECT_EQ(std::u16string(account.promptBillingId), u"BILL");
    const std::string promptProtected = Kwpf::ScrambleToBase64("ppw");
    EXPECT_EQ(std::u16string(account.promptBillingIdPassword),
              std::u16string(promptProtected.begin(), promptProtected.end()));
    EXPECT_EQ(std::u16string(account.promptJobOwnerName), u"");

    // A job type already set stays; a longer account value is cut to its field.
    mgr_.Set("AccountID_User", std::u16string(40, u'9'));
    ASSERT_TRUE(job.SetStringA(Kwpf::JI_JOB_TYPE, "Fax"));
    // Filling the same record again replaces the account values, so 40 nines now arrive as 32,
    // while the job type set just before is respected.
    job.FillJobSettings();
    EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_TYPE), "Fax");
    ASSERT_TRUE(job.GetAccountDetails(reinterpret_cast<BYTE*>(&account)));
    EXPECT_EQ(std::u16string(account.accountId), std::u16string(32, u'9'));

    // Without notification no address goes with the job.
    mgr_.Set("MailNotify", u"Off");
    // A new record is needed because the first one already holds the address from its earlier
    // fill.
    CJobInfo quiet;
    quiet.SetDeviceModelMgr(&mgr_);
    quiet.FillJobSettings();
    EXPECT_EQ(quiet.GetMemberData(Kwpf::JI_EMAIL_ADDRESS), nullptr);
}

TEST_F(JobInfoFillTest, JobOwnerLibraryFillsItsMembers) {
    InstallJobOwnerLibrary();
    mgr_.globals["*PHDLL:"] = "kwph64.dll";
    const std::u16string library = KwPlat::GetDriverFolder() + u"kwph64.dll";
    // This extra reference keeps the library loaded while records load and release it, so its call
    // log and the two function pointers below stay valid throughout the loop.
    HMODULE held = LoadLibraryW(library.c_str());
    ASSERT_NE(held, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(held, "KwPhStub_Calls")));
    auto clear = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(held, "KwPhStub_ClearCalls")));
    ASSERT_TRUE(calls && clear);
    struct Case {
        const char* admin;  // null: the administrator's setting cannot be read
        const char16_t* user;
        const char16_t* owner;
        std::string expected;  // member 14, empty: none
        std::string call;      // the library's first call
    };
    // The administrator's setting decides whenever it can be read: LoginName there wins over the
    // user's EnterName, and the reverse. OwnerNameForAllUser stores no owner string, so the first
    // call is already the one for the host address.
    const Case cases[] = {
        {"LoginName", u"EnterName", u"Typed", "LOGIN=alice", "PHGetQJCLStringOfJobOwnerStringFromUserHostName 5 1 0 "},
        {"EnterName", u"LoginName", u"Typed", "OWNER=Typed", "PHGetQJCLStringOfJobOwnerFromInputW 5 Typed 1 0 "},
        {"OwnerNameForAllUser", u"EnterName", u"Typed", "", "PHGetQJCLStringOfHostAddress"},
        // Only the user's setting: an empty name still goes to the library.
        {nullptr, u"EnterName", u"", "OWNER=", "PHGetQJCLStringOfJobOwnerFromInputW 5  1 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.admin ? c.admin : "no administrator setting");
        // The manager is shared by the cases, so the setting must be removed for the case in which
        // it cannot be read.
        mgr_.options.erase("SpecifyJobOwnerName_Admin");
        if (c.admin) mgr_.Set("SpecifyJobOwnerName_Admin", std::u16string(c.admin, c.admin + std::strlen(c.admin)));
        mgr_.Set("SpecifyJobOwnerName_User", c.user);
        mgr_.Set("JobOwnerName_User", c.owner);
        // Empties the log so that the first call found afterwards belongs to this case.
        clear();
        CJobInfo job;
        job.SetDeviceModelMgr(&mgr_);
        EXPECT_TRUE(job.FillJobOwnerFromLibrary());
        EXPECT_EQ(job.GetStringA(Kwpf::JI_JOB_OWNER_STRING), c.expected);
        EXPECT_EQ(job.GetMemberData(Kwpf::JI_JOB_OWNER_STRING) != nullptr, !c.expected.empty());
        // The host address is filled in every case, even when there is no owner string.
        EXPECT_EQ(job.GetStringA(Kwpf::JI_HOST_ADDRESS_JCL), "@HOAD=192.0.2.7");
        // rfind from position 0 is a prefix test: only the first call is compared, and later ones
        // may follow.
        EXPECT_EQ(std::string(calls()).rfind(c.call, 0), 0u) << calls();
    }
    FreeLibrary(held);
}

class TruncateTest : public KwTest::MachineTest {};

TEST_F(TruncateTest, NeverCutsADoubleByteCharacter) {
    KwPlat::SetAnsiCodePage(932);
    struct Case {
        std::string text;
        DWORD limit;
        std::string expected;
    };
    // Byte 0x82 is a lead byte in code page 932. With a limit of 5 a plain cut would leave it
    // without its second byte, so the result shrinks to 4. With 3 bytes for two such characters
    // only the first one stays.
    const Case cases[] = {
        {"abcd\x82\xa0", 5, "abcd"},     // the fifth and sixth bytes are one character
        {"abcd\x82\xa0", 6, "abcd\x82\xa0"},
        {"abcdef", 3, "abc"},
        {"ab", 10, "ab"},
        {"\x82\xa0\x82\xa0", 3, "\x82\xa0"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The text is cut in place, hence the writable copy. The result is 1 even when the text
        // was short enough already.
        EXPECT_EQ(Kwpf::TruncateMultiByteString(c.limit, text.data()), 1);
        // Goes through c_str() because the cut moves the terminator while the std::string keeps
        // its old length.
        EXPECT_EQ(std::string(text.c_str()), c.expected) << c.limit;
    }
    EXPECT_EQ(Kwpf::TruncateMultiByteString(4, nullptr), 0);
    // This fixture does not share the TearDown that restores the code page, so the test does it
    // itself.
    KwPlat::SetAnsiCodePage(1252);
}

TEST_F(JobInfoFillTest, MissingOrMisnamedLibraryLeavesMembersEmpty) {
    mgr_.Set("SpecifyJobOwnerName_Admin", u"LoginName");
    for (const char* name : {"kwph64.dll", "..\\kwph64.dll", "sub\\kwph64.dll"}) {
        mgr_.globals["*PHDLL:"] = name;
        CJobInfo job;
        job.SetDeviceModelMgr(&mgr_);
        // A library that cannot be loaded is not an error for the fill: it returns true and leaves
        // both members absent.
        EXPECT_TRUE(job.FillJobOwnerFromLibrary());
        EXPECT_EQ(job.GetMemberData(Kwpf::JI_JOB_OWNER_STRING), nullptr) << name;
        EXPECT_EQ(job.GetMemberData(Kwpf::JI_HOST_ADDRESS_JCL), nullptr) << name;
    }
}

TEST_F(JobInfoFillTest, LibraryThatAppearsIsLoadedAtTheProxysNextUse) {
    mgr_.Set("SpecifyJobOwnerName_Admin", u"LoginName");
    mgr_.globals["*PHDLL:"] = "kwph64.dll";
    Kwpf::CPHHandlerProxy proxy(&mgr_);
    char owner[64] = "x";
    EXPECT_FALSE(proxy.GetJobOwnerString(owner, sizeof(owner)));
    EXPECT_FALSE(proxy.Load());
    EXPECT_EQ(proxy.GetHostAddressEntry(), nullptr);

    // Installed while the proxy is in use: seen once the proxy is unloaded, and by a new one.
    InstallJobOwnerLibrary();
    proxy.Unload();
    EXPECT_TRUE(proxy.Load());
    EXPECT_NE(proxy.GetHostAddressEntry(), nullptr);
    proxy.Unload();
    Kwpf::CPHHandlerProxy fresh(&mgr_);
    // No Load call comes first: asking for the owner string loads the library on demand.
    EXPECT_TRUE(fresh.GetJobOwnerString(owner, sizeof(owner)));
    EXPECT_STREQ(owner, "LOGIN=alice");

    // A library named otherwise is looked for afresh.
    Kwpf::CPHHandlerProxy renamed(&mgr_);
    mgr_.globals["*PHDLL:"] = "kwph32.dll";
    // The name was still kwph64.dll when this proxy was constructed, so the failure shows that
    // Load reads the setting itself. The failed attempt does not block the next one under another
    // name.
    EXPECT_FALSE(renamed.Load());
    mgr_.globals["*PHDLL:"] = "kwph64.dll";
    EXPECT_TRUE(renamed.Load());
}

TEST_F(JobInfoFillTest, SampleDescriptionNamesTheLibrary) {
    // The sample's description carries the library key the proxy reads.
    std::vector<Kwpf::DXDNODE> nodes;
    ASSERT_EQ(mgr_.description->FindChildren(nullptr, "*PHDLL:", nodes), S_OK);
    ASSERT_FALSE(nodes.empty());
    // The same file name that the other tests set by hand and install in the driver folder.
    EXPECT_STREQ(mgr_.description->GetNodeValue(&nodes.front()), "kwph64.dll");
}

}  // namespace
