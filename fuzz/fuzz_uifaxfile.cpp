// Feeds one-time fax files (the text a fax program leaves in the user's temporary folder and
// names in "FileNameOneTime") to the start of a fax job: the file is taken as the job's fax
// lines, which must hold only "@PJL SET" and "@PJL COMMENT" lines of printable characters; the
// job header made with them has no more language switches or job boundaries than without.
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
#include "docevents/docevent.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "sampledevmode.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Fax File";
KwFuzz::JobPrinter* g_job = nullptr;
std::u16string g_file;

size_t HeaderBoundaries() {
    Kwpf::CPJLMaker maker(&g_job->event->GetManager(), &g_job->event->GetJobInfo());
    maker.ReadPDLKind();
    std::string header;
    maker.MakeHeader(header);
    return KwFuzz::CountJobBoundaries(header);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    g_job = &KwFuzz::SetUpJobPrinter("uifaxfile", kPrinter);
    std::u16string temp;
    if (!Kwpf::GetTempFolderPath(temp)) std::abort();
    KwFuzz::MakeFolderOf(temp + u"fax.txt");
    g_file = temp + u"fax.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Kwpf::CDocEvent& event = *g_job->event;
    event.GetJobInfo().SetStringA(Kwpf::JI_JOB_TYPE, "Fax");
    event.GetJobInfo().SetStringA(Kwpf::JI_FAX_LINES, "");
    const size_t before = HeaderBoundaries();
    KwFuzz::WriteInputFile(KwPlat::MapPath(g_file), data, size);
    event.GetManager().SetOptionW("FileNameOneTime", g_file);
    // Without a fax library a job whose file is not taken stops: both end here.
    if (event.CheckAccounting() == 1) {
        if (!KwFuzz::AreFaxJobLines(event.GetJobInfo().GetStringA(Kwpf::JI_FAX_LINES))) std::abort();
        if (HeaderBoundaries() != before) std::abort();
    }
    return 0;
}
