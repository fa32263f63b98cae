// Feeds the document-monitor client's answers to a job's notification: whether the client
// opens, the job and client identifiers it writes into the driver's fields (ended or filling
// them), and its answers to every call. The identifiers are read only within their fields, the
// job's monitor identifier stays a text of at most 127 characters, and every handle the client
// gave is closed again.
//
// Input: byte 0 picks the job type; the rest are the client's answers, taken in turn by its
// entries (fuzz/fakes/companionfake.cpp).
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bindings/docmon.h"
#include "companionfake.h"
#include "docevents/docevent.h"
#include "docevents/docmonjob.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "jobheader/jobinfo.h"
#include "sampledevmode.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Monitor";
KwFuzz::JobPrinter* g_job = nullptr;

const char* const kJobTypes[] = {"NormalPrint", "SecurePrint", "SamplePrint", "DelayedPrint",
                                 "SaveToMailBox", "Form", "Fax"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_job = &KwFuzz::SetUpJobPrinter("uidocmonanswers", kPrinter);
    if (!KwFuzz::InstallDocMonCompanion()) std::abort();
    g_job->event->GetManager().SetOptionString("UseDocumentMonitor", "On");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    KwFuzz::SetCompanionInput(data + 1, size - 1);
    Kwpf::CJobInfo& job = g_job->event->GetJobInfo();
    job.SetStringA(Kwpf::JI_JOB_TYPE, kJobTypes[data[0] % 7]);
    job.SetStringA(Kwpf::JI_DOCMON_JOB_ID, "");
    {
        Kwpf::CDocMonJob monitor;
        if (monitor.Open(&job, &g_job->event->GetManager()) && monitor.GetHandle()) {
            monitor.Submit();
            if (monitor.IsSubmitted()) Kwpf::DocMonExec(monitor.GetHandle());
        }
    }
    if (Kwpf::DocMonReferenceCount() != 0) std::abort();  // a handle left open
    const std::string id = job.GetStringA(Kwpf::JI_DOCMON_JOB_ID);
    if (id.size() > 127) std::abort();
    return 0;
}
