// The spooler's job data: documents started on a printer handle, their bytes written per handle
// while the document is open and stored as the job's spool file when it ends.
#include <kwplat/pscore.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/platform_internal.h"
#include "spooler/printdc_internal.h"

using namespace KwPlatInternal;

namespace {

// A job's bytes on their way to its spool file: held until a block is full, then written to the
// file's temporary beside it, which the end of the document renames over the spool file. A long
// job costs the block, not its pages.
class JobBytes {
public:
    explicit JobBytes(const std::string& hostPath = std::string()) : file_(hostPath) {}

    // False when the file cannot take the bytes; the document is then lost.
    bool Append(const char* data, size_t size) {
        if (failed_) return false;
        pending_.append(data, size);
        if (pending_.size() < kBlock) return true;
        failed_ = !file_.Write(pending_.data(), pending_.size());
        pending_.clear();
        return !failed_;
    }
    bool Commit(mode_t mode) {
        if (failed_ || !file_.Write(pending_.data(), pending_.size())) return false;
        pending_.clear();
        return file_.Commit(mode);
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    HostFileWriter file_;
    std::string pending_;
    bool failed_ = false;
};

struct SpoolDocument {
    std::u16string printer;
    std::u16string outputFile;  // empty: the spooler's own file
    DWORD jobId = 0;
    bool inPage = false;
    JobBytes bytes;
};

struct SpoolState {
    std::mutex lock;
    std::map<HANDLE, SpoolDocument> documents;
    bool writeFailure = false;
};

SpoolState& State() {
    static auto* state = new SpoolState();
    return *state;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

void RemoveJob(const std::u16string& printer, DWORD jobId) {
    EditPrinterJobs(printer, [&](std::vector<KwPlat::JobDefinition>& jobs) {
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            if (it->jobId == jobId) {
                jobs.erase(it);
                break;
            }
        }
    });
}

}  // namespace

namespace KwPlat {

std::u16string GetSpoolFilePath(const std::u16string& printerName, unsigned jobId) {
    std::u16string name = printerName;
    for (char16_t& c : name) {
        if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|') {
            c = u'_';
        }
    }
    char id[16];
    std::snprintf(id, sizeof id, "%05u", jobId);
    return u"C:\\Windows\\System32\\spool\\PRINTERS\\" + name + u"-" + Utf8ToUtf16(id) + u".SPL";
}

void SetSpoolWriteFailure(bool fail) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().writeFailure = fail;
}

}  // namespace KwPlat

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string printer;
    if (!PrinterName(hPrinter, printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (State().documents.count(hPrinter)) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return 0;
        }
    }
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    KwPlat::JobDefinition job;
    job.document = WideOrEmpty(info->pDocName);
    job.datatype = info->pDatatype && *info->pDatatype ? info->pDatatype : u"RAW";
    SetJobOwner(job);
    DWORD idError = ERROR_SUCCESS;
    const bool added = EditPrinterJobs(printer, [&](std::vector<KwPlat::JobDefinition>& jobs) {
        job.jobId = NewJobId(printer, jobs, idError);
        if (job.jobId != 0) jobs.push_back(job);
    });
    if (!added) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return 0;
    }
    if (job.jobId == 0) {
        SetLastError(idError);
        return 0;
    }
    SpoolDocument document;
    document.printer = printer;
    document.outputFile = WideOrEmpty(info->pOutputFile);
    document.jobId = job.jobId;
    document.bytes = JobBytes(KwPlat::MapPath(document.outputFile.empty()
                                                  ? KwPlat::GetSpoolFilePath(printer, job.jobId)
                                                  : document.outputFile));
    std::lock_guard<std::mutex> guard(State().lock);
    State().documents[hPrinter] = std::move(document);
    return job.jobId;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().documents.find(hPrinter);
    if (it == State().documents.end()) return Fail(ERROR_SPL_NO_STARTDOC);
    it->second.inPage = true;
    return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().documents.find(hPrinter);
    if (it == State().documents.end()) return Fail(ERROR_SPL_NO_STARTDOC);
    it->second.inPage = false;
    return TRUE;
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    if (!pcWritten || (!pBuf && cbBuf != 0)) return Fail(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().documents.find(hPrinter);
    if (it == State().documents.end()) return Fail(ERROR_SPL_NO_STARTDOC);
    if (State().writeFailure) return Fail(ERROR_DISK_FULL);
    if (!it->second.bytes.Append(static_cast<const char*>(pBuf), cbBuf)) return Fail(ERROR_WRITE_FAULT);
    *pcWritten = cbBuf;
    return TRUE;
}

namespace {

// Ends the printer's document in the spooler's state and hands it over; false when none was
// started.
bool TakeDocument(HANDLE hPrinter, SpoolDocument& document) {
    std::lock_guard<std::mutex> guard(State().lock);
    auto it = State().documents.find(hPrinter);
    if (it == State().documents.end()) return false;
    document = std::move(it->second);
    State().documents.erase(it);
    return true;
}

}  // namespace

BOOL EndDocPrinter(HANDLE hPrinter) {
    SpoolDocument document;
    if (!TakeDocument(hPrinter, document)) return Fail(ERROR_SPL_NO_STARTDOC);
    // A spooled job holds its owner's secrets (a secure print's passcode, the owner's password in
    // the form the device reads them): readable by its owner only, as the registry's hives are.
    // A file the application chose stays as files the user writes are.
    const mode_t mode = document.outputFile.empty() ? 0600 : 0644;
    if (!document.bytes.Commit(mode)) return Fail(ERROR_WRITE_FAULT);
    return TRUE;
}

BOOL AbortPrinter(HANDLE hPrinter) {
    SpoolDocument document;
    if (!TakeDocument(hPrinter, document)) return Fail(ERROR_SPL_NO_STARTDOC);
    RemoveJob(document.printer, document.jobId);
    return TRUE;
}
