// Feeds the temporary document-properties file: the INI file in the user's temporary folder that
// a DEVMODE names in "DocPropFileName". Any program that prints can hand the driver such a
// DEVMODE, and any program of the user's can have written the file. A job starts with the
// settings read from it; the job header made with them has no more language switches or job
// boundaries than the same job's header without the file.
//
// Input: the file's bytes.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "docevents/docevent.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Doc Properties";
KwFuzz::JobPrinter* g_job = nullptr;
std::vector<BYTE> g_devmode;  // the sample's DEVMODE, naming the file
std::u16string g_file;
size_t g_boundaries = 0;
long g_stamp = 946684800;

size_t HeaderBoundaries(Kwpf::CDocEvent& event) {
    Kwpf::CPJLMaker maker(&event.GetManager(), &event.GetJobInfo());
    maker.ReadPDLKind();
    std::string header;
    maker.MakeHeader(header);
    return KwFuzz::CountJobBoundaries(header);
}

// A job's start over the DEVMODE with the file as the input gives it (a new time each, so that
// nothing read of an earlier one is kept).
std::unique_ptr<Kwpf::CDocEvent> StartJob(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(g_file), data, size, ++g_stamp);
    return KwFuzz::MakeJobEvent(g_job->printer, g_job->helper, g_devmode, kPrinter);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    g_job = &KwFuzz::SetUpJobPrinter("uidocpropfile", kPrinter);
    std::u16string temp;
    if (!Kwpf::GetTempFolderPath(temp)) std::abort();
    if (temp.back() != u'\\') temp += u'\\';
    // The name the driver gives its own files there ("kw" and a number).
    g_file = temp + u"kw1F2E.tmp";
    KwFuzz::MakeFolderOf(g_file);
    g_devmode = g_job->devmode;
    auto* dm = reinterpret_cast<DEVMODEW*>(g_devmode.data());
    if (FAILED(g_job->event->GetManager().SetOptionInDevmode(dm, DWORD{dm->dmSize} + dm->dmDriverExtra,
                                                              "DocPropFileName", Kwpf::WStringToUtf8(g_file).c_str()))) {
        std::abort();
    }
    std::unique_ptr<Kwpf::CDocEvent> event = StartJob(nullptr, 0);
    if (!event) std::abort();
    g_boundaries = HeaderBoundaries(*event);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Kwpf::CDocEvent> event = StartJob(data, size);
    if (!event) return 0;
    if (HeaderBoundaries(*event) != g_boundaries) std::abort();
    // The job's device context goes with its event: an input that leaves memory behind costs
    // libFuzzer a second run and a leak search.
    HDC dc = event->GetDC();
    event.reset();
    DeleteDC(dc);
    return 0;
}
