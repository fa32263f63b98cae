// The job information file name: the key from the spooler's job record, written as hexadecimal.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "jobheader/jobinfofilename.h"

namespace {

// Builds a job with a fixed submission time. The name pointers are borrowed, so the strings must
// live as long as the job is used; the casts are needed because JOB_INFO_1W declares them
// non-const.
JOB_INFO_1W Job(const char16_t* user, const char16_t* machine) {
    JOB_INFO_1W job{};
    job.pUserName = const_cast<LPWSTR>(user);
    job.pMachineName = const_cast<LPWSTR>(machine);
    job.Submitted.wYear = 2014;
    job.Submitted.wMonth = 11;
    job.Submitted.wDayOfWeek = 2;
    job.Submitted.wDay = 11;
    job.Submitted.wHour = 10;
    job.Submitted.wMinute = 5;
    job.Submitted.wSecond = 7;
    job.Submitted.wMilliseconds = 250;
    return job;
}

std::u16string Zeros(size_t count) { return std::u16string(count, u'0'); }

// Writes each UTF-16 unit low byte first, so 'A' (0x0041) becomes "4100".
std::u16string HexUnits(const std::u16string& text) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    for (char16_t unit : text) {
        for (unsigned byte : {unsigned(unit & 0xFFu), unsigned(unit >> 8u)}) {
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0xF]);
        }
    }
    return out;
}

TEST(JobInfoFileName, WorkedExample) {
    Kwpf::CJobInfoFileName name;
    const JOB_INFO_1W job = Job(u"A", u"PC");
    EXPECT_EQ(name.SetJobInformation(job), S_OK);
    std::u16string file = u"old";
    EXPECT_EQ(name.GetFileName(file), S_OK);
    // 2014 is 0x07DE, written as DE07; month, day, hour, minute and second take one byte each, and
    // 250 ms gives FA00. The day of the week does not appear. After these 18 digits come 84 for
    // the user and 64 for the machine, 166 in all.
    EXPECT_EQ(file, u"DE070B0B0A0507FA00" u"4100" + Zeros(80) + u"50004300" + Zeros(56) + u".qjd");
    EXPECT_EQ(file.size(), 166u + 4u);
}

TEST(JobInfoFileName, UserKeepsItsEndAndMachineItsStart) {
    const std::u16string user = u"abcdefghijklmnopqrstuvwxy";  // 25 characters
    const std::u16string machine = u"\\\\HOST567890123456789";  // two backslashes and 20 characters
    Kwpf::CJobInfoFileName name;
    const JOB_INFO_1W job = Job(user.c_str(), machine.c_str());
    name.SetJobInformation(job);
    std::u16string file;
    ASSERT_EQ(name.GetFileName(file), S_OK);
    // The user field keeps the last 20 characters plus a zero unit, so "abcde" is lost.
    EXPECT_EQ(file.substr(18, 84), HexUnits(user.substr(5)) + u"0000");
    // The machine field keeps the first 15 characters, and the leading backslashes count among
    // them.
    EXPECT_EQ(file.substr(102, 64), HexUnits(machine.substr(0, 15)) + u"0000");
    EXPECT_EQ(machine.substr(0, 15), u"\\\\HOST567890123");
}

// A second job on the same object leaves nothing of the first one's key.
TEST(JobInfoFileName, MissingNamesLeaveZeros) {
    Kwpf::CJobInfoFileName name;
    name.SetJobInformation(Job(u"someone", u"\\\\MACHINE"));
    JOB_INFO_1W job = Job(nullptr, nullptr);
    // 999 is 0x03E7, hence E703.
    job.Submitted.wMilliseconds = 999;  // both bytes of the milliseconds
    name.SetJobInformation(job);
    std::u16string file;
    ASSERT_EQ(name.GetFileName(file), S_OK);
    EXPECT_EQ(file, u"DE070B0B0A0507E703" + Zeros(148) + u".qjd");
}

TEST(JobInfoFileName, FreshObjectFailsAndLeavesTheString) {
    Kwpf::CJobInfoFileName name;
    std::u16string file = u"unchanged";
    EXPECT_EQ(name.GetFileName(file), E_FAIL);
    EXPECT_EQ(file, u"unchanged");
    // Unlike GetFileName, this formats the key without requiring a job to have been set.
    EXPECT_EQ(name.FormatFileName(file), S_OK);
    EXPECT_EQ(file, Zeros(166) + u".qjd");
}

}  // namespace
