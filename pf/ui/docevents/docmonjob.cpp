/*
 * Registers a print job through the DocMon functions by filling two fixed-layout byte records, one
 * for the job and one for its destination. Open obtains a handle and the identifiers, then copies
 * texts and options from the job information and the device model into the records. Submit adds
 * the times, links the destination to the job record and hands it over, so it needs a successful
 * Open before it. Close releases the handle and returns everything to the initial state.
 */
#include "docevents/docmonjob.h"

#include <cstring>
#include <ctime>
#include <string>

#include "base/strutil.h"
#include "jobheader/jobinfo.h"
#include "model/devicemodelmgr.h"
#include "uihost/hosttime.h"

namespace Kwpf {

namespace {

// The destination record's fields adjoin: the port name takes 12 to 271, the job identifier 272 to
// 335, and the document name starts at 336.
constexpr size_t kJobIdOffset = 272;
constexpr size_t kJobIdField = 64;
constexpr char kDestinationLine[] = "@PJL SET JOBATTR=\"@DESE";

// A text into its field, with at most the field's bytes.
void PutText(BYTE* at, const std::string& text, size_t field) {
    // A text that fills its field has no terminating zero, and a shorter one relies on the zeros
    // left by Reset.
    std::memcpy(at, text.data(), text.size() < field ? text.size() : field);
}

// Types not listed give 0. Submit relies on 5 to compute a delay, and Open may replace the 6 of a
// fax.
uint32_t JobTypeCode(const std::string& type) {
    if (type == "SecurePrint") return 3;
    if (type == "SamplePrint") return 4;
    if (type == "DelayedPrint") return 5;
    if (type == "Fax") return 6;
    if (type == "Form") return 8;
    if (type == "SaveToMailBox") return 9;
    return 0;
}

// The prefix counts only at the start of a line; a last line without a line feed is checked too.
bool HasDestinationLine(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, std::strlen(kDestinationLine), kDestinationLine) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

CDocMonJob::CDocMonJob() { Reset(); }

// Only forgets the handle; Close releases it before calling this.
void CDocMonJob::Reset() {
    handle_ = nullptr;
    std::memset(jobRecord_, 0, sizeof jobRecord_);
    std::memset(destination_, 0, sizeof destination_);
    PutDwordLE(jobRecord_, kDocMonRecordSize);
    PutDwordLE(jobRecord_ + 4, 1);
    PutDwordLE(jobRecord_ + 8, 3);
    PutDwordLE(jobRecord_ + 12, 11);
    PutDwordLE(destination_, kDocMonDestinationSize);
    std::memset(clientId_, 0, sizeof clientId_);
    submitted_ = 0;
    delayedPrintTime_ = 0;
}

void CDocMonJob::Close() {
    if (handle_) DocMonUninitialize(handle_);
    Reset();
}

// An object already open is closed first, so the records start out zeroed. If either identifier
// cannot be made, the handle is released again.
bool CDocMonJob::Open(CJobInfo* jobInfo, IDeviceModelMgr* manager) {
    if (handle_) Close();
    if (!jobInfo || !manager) return false;
    handle_ = DocMonInitialize(0);
    if (!handle_) return false;
    char jobId[kJobIdField + 1] = {};
    if (DocMonCreateJobId(handle_, jobId) == 0 || DocMonCreateClientId(handle_, clientId_) == 0) {
        Close();
        return false;
    }
    // The client's identifiers are read within their fields.
    std::memcpy(destination_ + kJobIdOffset, jobId, kJobIdField);
    const bool utf8 = jobInfo->IsUtf8();
    auto text = [&](DWORD member) {
        const std::string value = jobInfo->GetStringA(member);
        return utf8 ? Utf8ToAnsi(value) : value;
    };
    PutText(destination_ + 336, text(JI_DOCUMENT_NAME), 260);
    PutText(jobRecord_ + 276, text(JI_PRINTER_NAME), 256);
    PutText(jobRecord_ + 532, text(JI_USER_NAME), 64);
    PutText(destination_ + 12, text(JI_PORT_NAME), 260);
    PutText(jobRecord_ + 16, text(JI_PORT_NAME), 260);
    PutText(destination_ + 732, text(JI_DESTINATION), 80);

    const std::string type = jobInfo->GetStringA(JI_JOB_TYPE);
    uint32_t code = JobTypeCode(type);

    const std::string client(clientId_, strnlen(clientId_, sizeof clientId_));
    const std::string job(jobId, strnlen(jobId, kJobIdField));
    const size_t combined = client.size() + 1 + job.size();
    // The identifier is stored as client, dot, job: 36 and 36 characters make 73. Beyond 127
    // characters the member is left unset.
    if (combined >= 1 && combined <= 127) jobInfo->SetStringA(JI_DOCMON_JOB_ID, client + "." + job);

    std::string staple;
    manager->GetOptionString("StapleInMenu", staple);
    // Only "Off" gives 0; an option that could not be read leaves the text empty and gives 1.
    PutDwordLE(destination_ + 660, staple == "Off" ? 0 : 1);
    int delayed = 0;
    if (SUCCEEDED(manager->GetOptionInt("DelayedPrintTime", delayed))) {
        // The hour is in the high byte and the minute in the low one: 14:30 is 14 * 256 + 30 =
        // 3614.
        delayedPrintTime_ = static_cast<uint16_t>(delayed & 0xFFFF);
    }
    if (type == "Fax") {
        PutText(destination_ + 596, text(JI_FAX_TEXT_LINE1), 32);
        PutText(destination_ + 628, text(JI_FAX_TEXT_LINE2), 32);
        code = HasDestinationLine(jobInfo->GetStringA(JI_FAX_LINES)) ? 6 : 1;
    }
    PutDwordLE(destination_ + 4, code);
    return true;
}

namespace {

// Seconds since 1970-01-01 UTC by the system's clock.
time_t Now() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return UtcSeconds(utc);
}

}  // namespace

void CDocMonJob::Submit() {
    const time_t now = Now();
    PutDwordLE(destination_ + 8, static_cast<DWORD>(static_cast<uint64_t>(now) & 0xFFFFFFFFu));
    if (GetDwordLE(destination_ + 4) == 5) {
        const int hour = delayedPrintTime_ >> 8;
        const int minute = delayedPrintTime_ & 0xFF;
        time_t day = now;
        struct tm local {};
        localtime_r(&day, &local);
        // Compared in whole minutes: at 15:10 (910) a job for 14:30 (870) moves to tomorrow, while
        // the current minute still counts as today.
        if (local.tm_hour * 60 + local.tm_min > hour * 60 + minute) {
            day += 86400;  // that time has passed today: tomorrow
            localtime_r(&day, &local);
        }
        local.tm_sec = 0;
        local.tm_hour = hour;
        local.tm_min = minute;
        // Lets mktime work out whether daylight saving time applies at the new time. At 13:00:20 a
        // job for 14:30 gets a delay of 5380 seconds.
        local.tm_isdst = -1;
        const time_t at = mktime(&local);
        // Set to the current minute, the job is due now, not some seconds in the past.
        PutDwordLE(destination_ + 664, static_cast<DWORD>(at > now ? at - now : 0));
    }
    BYTE* destination = destination_;
    // The job record holds the address of destination_, not a copy, so this object must stay in
    // place during the call below.
    std::memcpy(jobRecord_ + 600, &destination, sizeof destination);
    submitted_ = DocMonSetJobData(handle_, jobRecord_) != 0 ? 1 : 0;
}

}  // namespace Kwpf
