// A job's start on the sample PostScript printer, as the print-time targets drive it: the
// document event of a device context over the sample's DEVMODE.
#pragma once
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "docevents/docevent.h"
#include "fuzzprinter.h"
#include "jobheader/renderdata.h"
#include "sampledevmode.h"

namespace KwFuzz {

// The event of a device context of the printer (named `name`), its settings set up over the
// DEVMODE and the core as at the start of an ordinary document (the rendering side answers the
// DEVMODE query with it), the fax module installed and no one-time fax file; null when the
// settings cannot be read. The context stays for the process.
inline std::unique_ptr<Kwpf::CDocEvent> MakeJobEvent(HANDLE printer, IPrintCoreHelperPS* helper,
                                                    std::vector<BYTE>& devmode, const std::u16string& name) {
    KwPlat::SetEscapeHandler(name, [&devmode](HDC__*, const std::u16string&, int escape, int inSize, const void* input,
                                              int outSize, void* output) {
        if (static_cast<DWORD>(escape) != Kwpf::ESC_QUERY || inSize != 8) return 1;
        DWORD id = 0;
        std::memcpy(&id, input, 4);
        if (id == Kwpf::ESC_QUERY_DEVMODE_PS) {
            if (output && outSize >= static_cast<int>(devmode.size())) std::memcpy(output, devmode.data(), devmode.size());
            return static_cast<int>(devmode.size());
        }
        if (id == Kwpf::ESC_QUERY_DOC_ANNOUNCED && output && outSize == 8) {
            const DWORD answer[2] = {Kwpf::kEscQueryDocAnnounced, 0};
            std::memcpy(output, answer, 8);
            return 8;
        }
        return 0;
    });
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, dm);
    auto event = std::make_unique<Kwpf::CDocEventPS>(printer);
    DOCEVENT_CREATEDCPRE create{};
    create.pdm = dm;
    event->Dispatch(DOCUMENTEVENT_CREATEDCPRE, dc, sizeof create, &create, 0, nullptr, helper);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"fuzz";
    DOCINFOW* pointer = &info;
    event->Dispatch(DOCUMENTEVENT_STARTDOCPRE, dc, sizeof pointer, &pointer, 0, nullptr, helper);
    if (FAILED(event->GetManager().SetOptionString("FaxModule", "True")) ||
        FAILED(event->GetManager().SetOptionW("FileNameOneTime", u""))) {
        return nullptr;
    }
    return event;
}

// A target's sample PostScript printer with its core, its default DEVMODE and one job's event
// over them, for the whole process.
struct JobPrinter {
    HANDLE printer = nullptr;
    IPrintCoreHelperPS* helper = nullptr;
    std::vector<BYTE> devmode;
    std::unique_ptr<Kwpf::CDocEvent> event;
};

// A machine root of the target's own (`name`) with the sample printer installed as
// `printerName`, and the job's event; aborts when any of it cannot be made.
inline JobPrinter& SetUpJobPrinter(const char* name, const std::u16string& printerName) {
    static JobPrinter job;
    UseFreshMachine(name);
    if (!InstallSamplePrinter(printerName, job.printer, {}, u"kwmf4500.ppd") ||
        KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &job.helper) != S_OK) {
        std::abort();
    }
    job.devmode = MakeSampleDevmode(job.printer, job.helper, printerName);
    if (job.devmode.empty()) std::abort();
    job.event = MakeJobEvent(job.printer, job.helper, job.devmode, printerName);
    if (!job.event) std::abort();
    return job;
}

// Every line of the fax lines is a "@PJL SET" or "@PJL COMMENT" line of printable characters,
// ended by a line feed.
inline bool AreFaxJobLines(const std::string& lines) {
    for (size_t at = 0; at < lines.size();) {
        const size_t end = lines.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 5, "@PJL ") != 0) return false;
        for (unsigned char c : line) {
            if (c < 0x20 || c == 0x7F) return false;
        }
        std::string word;
        for (size_t i = line.find_first_not_of(' ', 5); i < line.size() && line[i] != ' '; ++i) {
            word += static_cast<char>(line[i] >= 'a' && line[i] <= 'z' ? line[i] - 0x20 : line[i]);
        }
        if (word != "SET" && word != "COMMENT") return false;
    }
    return true;
}

// How many places of a job header switch the language, begin or end a job, or leave PJL: the
// commands that begin a line (after a carriage return or a line feed, or the escape that leaves
// the language), and every escape. The same words inside a quoted value are only text.
inline size_t CountJobBoundaries(const std::string& header) {
    size_t count = 0;
    for (char c : header) {
        if (c == '\x1b') ++count;
    }
    static const char kLeave[] = "\x1b%-12345X";
    for (size_t at = 0; at <= header.size();) {
        size_t end = header.find_first_of("\r\n", at);
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(at, end - at);
        at = end + 1;
        while (line.compare(0, sizeof kLeave - 1, kLeave) == 0) line.erase(0, sizeof kLeave - 1);
        if (line.size() < 4) continue;
        std::string upper;
        for (char c : line) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        if (upper.compare(0, 4, "@PJL") != 0) continue;
        const size_t start = upper.find_first_not_of(" \t", 4);
        if (start == std::string::npos || start == 4) continue;
        const std::string word = upper.substr(start, upper.find_first_of(" \t", start) - start);
        if (word == "ENTER" || word == "JOB" || word == "EOJ") ++count;
    }
    return count;
}

}  // namespace KwFuzz
