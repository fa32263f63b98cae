// The spooler's queue as a program changes and lists it: SetJobW and EnumJobsW over the jobs
// the spooler keeps in memory (spooler.cpp).
#include "kernel/platform_internal.h"
#include "spooler/printdc_internal.h"

#include <kwplat/pscore.h>
#include <windows.h>
#include <win/spooljobs.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace KwPlatInternal;

namespace KwPlatInternal {

namespace {

// Job ids run from 1 to the largest an int holds: StartDoc answers a print's id as an int, so a
// larger id would read as a failed start. After the last the count begins again at 1.
constexpr unsigned kLastJobId = 0x7FFFFFFFu;

unsigned After(unsigned id) { return id >= kLastJobId ? 1 : id + 1; }

// The counter file holds the last id given, in decimal, and a line end; anything else (or a
// number beyond the last id) is no count.
bool ParseLastJobId(const std::string& text, unsigned& last) {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.pop_back();
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    if (value > kLastJobId) return false;
    last = static_cast<unsigned>(value);
    return true;
}

// The ids of the spool files in the spooler's folder ("<printer>-<id>.SPL"), of every printer
// (`printerPrefix` empty) or of one ("<printer>-", as GetSpoolFilePath names it).
std::set<unsigned> SpooledIds(const std::string& printerPrefix) {
    std::set<unsigned> ids;
    const std::string folder = KwPlat::MapPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
    DIR* dir = opendir(folder.c_str());
    if (!dir) return ids;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const size_t dot = name.size() >= 4 ? name.size() - 4 : std::string::npos;
        if (dot == std::string::npos || strcasecmp(name.c_str() + dot, ".SPL") != 0) continue;
        if (!printerPrefix.empty() && name.compare(0, printerPrefix.size(), printerPrefix) != 0) continue;
        const size_t dash = name.rfind('-', dot);
        if (dash == std::string::npos) continue;
        unsigned id = 0;
        if (ParseLastJobId(name.substr(dash + 1, dot - dash - 1), id) && id != 0) ids.insert(id);
    }
    closedir(dir);
    return ids;
}

// The start of the printer's spool file names.
std::string SpoolPrefix(const std::u16string& printer) {
    const std::string path = KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer, 0));
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind('-') + 1);
}

bool IsQueued(const std::vector<KwPlat::JobDefinition>& jobs, unsigned id) {
    return std::any_of(jobs.begin(), jobs.end(), [id](const KwPlat::JobDefinition& job) { return job.jobId == id; });
}

}  // namespace

// The last id given is kept in a file of the machine root, changed under a lock that holds
// across processes: jobs of hosts printing at once never share an id, and so never a spool file.
// The next id is one the printer holds no job or spool file of: once the count begins again,
// or after the file was lost or damaged, an earlier job's file is never written over. A counter
// that cannot be read is taken up again after the highest id of the spooler's files. Without the
// lock, or when the id given cannot be kept in the counter, no id is given: another process would
// not know of it and could hand out the same one.
unsigned NewJobId(const std::u16string& printer, const std::vector<KwPlat::JobDefinition>& jobs, DWORD& error) {
    const std::string path = MachineRoot() + "/spooler/last-job-id";
    HostFileLock lock(path + ".lock");
    if (!lock.Held()) {
        error = ErrorFromErrno(errno);
        return 0;
    }
    std::string text;
    unsigned last = 0;
    if (!ReadHostFileWhole(path, text) || !ParseLastJobId(text, last)) {
        const std::set<unsigned> spooled = SpooledIds(std::string());
        last = spooled.empty() ? 0 : *spooled.rbegin();
        for (const auto& job : jobs) last = std::max(last, std::min(job.jobId, kLastJobId));
    }
    unsigned next = After(last);
    const auto taken = [&](unsigned id) {
        struct stat st {};
        return IsQueued(jobs, id) || lstat(KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer, id)).c_str(), &st) == 0;
    };
    if (taken(next)) {
        // One look at the folder for the ids the printer holds, then the first one free after them.
        std::set<unsigned> held = SpooledIds(SpoolPrefix(printer));
        for (const auto& job : jobs) held.insert(job.jobId);
        for (size_t tries = 0; held.count(next) != 0; ++tries) {
            if (tries > held.size()) {
                error = ERROR_NOT_ENOUGH_MEMORY;  // no job id left
                return 0;
            }
            next = After(next);
        }
    }
    if (!WriteHostFileWhole(path, std::to_string(next) + "\n")) {
        error = ErrorFromErrno(errno);
        return 0;
    }
    return next;
}

void SetJobOwner(KwPlat::JobDefinition& job) {
    WCHAR user[257] = {};
    DWORD userSize = 257;
    if (GetUserNameW(user, &userSize)) job.userName = user;
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerSize)) job.machineName = u"\\\\" + std::u16string(computer);
}

}  // namespace KwPlatInternal

namespace {

// Moves the string pointers of a record fetched into `from` so they point into `to`.
template <class Record>
void Relocate(Record& record, const BYTE* from, BYTE* to, std::initializer_list<LPWSTR Record::*> fields) {
    for (auto field : fields) {
        if (record.*field) {
            record.*field = reinterpret_cast<LPWSTR>(to + (reinterpret_cast<const BYTE*>(record.*field) - from));
        }
    }
}

}  // namespace

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    std::u16string name;
    if (!PrinterName(hPrinter, name)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool found = false;
    bool badValue = false;
    if (Level == 0) {
        if (Command != JOB_CONTROL_CANCEL && Command != JOB_CONTROL_DELETE) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return FALSE;
        }
        EditPrinterJobs(name, [&](std::vector<KwPlat::JobDefinition>& jobs) {
            for (auto it = jobs.begin(); it != jobs.end(); ++it) {
                if (it->jobId == JobId) {
                    jobs.erase(it);
                    found = true;
                    break;
                }
            }
        });
    } else if (Level == 1) {
        if (!pJob || Command != 0) {
            SetLastError(Command != 0 ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(pJob);
        if (info->Priority < MIN_PRIORITY || info->Priority > MAX_PRIORITY) {
            SetLastError(ERROR_INVALID_PRIORITY);
            return FALSE;
        }
        EditPrinterJobs(name, [&](std::vector<KwPlat::JobDefinition>& jobs) {
            for (size_t i = 0; i < jobs.size(); ++i) {
                if (jobs[i].jobId != JobId) continue;
                found = true;
                jobs[i].priority = info->Priority;
                if (info->Position != JOB_POSITION_UNSPECIFIED) {
                    if (info->Position > jobs.size()) {
                        badValue = true;
                        return;
                    }
                    KwPlat::JobDefinition moved = jobs[i];
                    jobs.erase(jobs.begin() + static_cast<long>(i));
                    jobs.insert(jobs.begin() + static_cast<long>(info->Position - 1), moved);
                }
                return;
            }
        });
    } else {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    if (!found || badValue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::u16string name;
    if (!PrinterName(hPrinter, name)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto jobs = ListPrinterJobs(name);
    const size_t recordSize = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    // Each job fetched on its own (record + strings), then laid out: all records first, then
    // every job's strings.
    std::vector<std::vector<BYTE>> fetched;
    for (size_t i = FirstJob; i < jobs.size() && fetched.size() < NoJobs; ++i) {
        DWORD needed = 0;
        GetJobW(hPrinter, jobs[i].jobId, Level, nullptr, 0, &needed);
        std::vector<BYTE> one(needed);
        if (needed == 0 || !GetJobW(hPrinter, jobs[i].jobId, Level, one.data(), needed, &needed)) return FALSE;
        fetched.push_back(std::move(one));
    }
    size_t total = fetched.size() * recordSize;
    for (const auto& one : fetched) total += one.size() - recordSize;
    *pcbNeeded = static_cast<DWORD>(total);
    if (!pJob || cbBuf < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* strings = pJob + fetched.size() * recordSize;
    for (size_t k = 0; k < fetched.size(); ++k) {
        const BYTE* from = fetched[k].data();
        const size_t stringBytes = fetched[k].size() - recordSize;
        std::memcpy(strings, from + recordSize, stringBytes);
        // A pointer at offset p of the fetched block moves to strings + (p - recordSize).
        BYTE* base = strings - recordSize;
        if (Level == 1) {
            JOB_INFO_1W record;
            std::memcpy(&record, from, sizeof record);
            Relocate(record, from, base,
                     {&JOB_INFO_1W::pPrinterName, &JOB_INFO_1W::pMachineName, &JOB_INFO_1W::pUserName,
                      &JOB_INFO_1W::pDocument, &JOB_INFO_1W::pDatatype, &JOB_INFO_1W::pStatus});
            std::memcpy(pJob + k * recordSize, &record, sizeof record);
        } else {
            JOB_INFO_2W record;
            std::memcpy(&record, from, sizeof record);
            Relocate(record, from, base,
                     {&JOB_INFO_2W::pPrinterName, &JOB_INFO_2W::pMachineName, &JOB_INFO_2W::pUserName,
                      &JOB_INFO_2W::pDocument, &JOB_INFO_2W::pNotifyName, &JOB_INFO_2W::pDatatype,
                      &JOB_INFO_2W::pPrintProcessor, &JOB_INFO_2W::pParameters, &JOB_INFO_2W::pDriverName,
                      &JOB_INFO_2W::pStatus});
            record.pDevMode = nullptr;
            record.pSecurityDescriptor = nullptr;
            std::memcpy(pJob + k * recordSize, &record, sizeof record);
        }
        strings += stringBytes;
    }
    *pcReturned = static_cast<DWORD>(fetched.size());
    return TRUE;
}

namespace KwPlatInternal {

bool PrinterName(HANDLE printer, std::u16string& name) {
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    if (!info->pPrinterName) return false;
    name = info->pPrinterName;
    return true;
}

}  // namespace KwPlatInternal
