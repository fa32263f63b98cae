// Feeds the direct-fax library's answers to the start of a fax job: its help and dialog answers,
// the destination text it writes into the driver's buffer, and the recipient record (header
// fields, the list of numbers and seven texts, each absent, ended, or filling its block without
// a zero). The job's fax lines must hold only the "@PJL SET" and "@PJL COMMENT" lines of
// printable characters, the copied recipients must split inside their copy, the cover-sheet
// page is made from them, and the library gets back every block it handed out.
//
// Input: the library's answers, taken in turn by its entries (fuzz/fakes/companionfake.cpp).
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "companionfake.h"
#include "docevents/docevent.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "jobheader/jobinfo.h"
#include "jobheader/renderdata.h"
#include "sampledevmode.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Fax";
KwFuzz::JobPrinter* g_job = nullptr;
int (*g_liveBlocks)() = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    // One job's event for every input (its settings take a while to set up): what an input
    // leaves in it is cleared before the next.
    g_job = &KwFuzz::SetUpJobPrinter("uifaxanswers", kPrinter);
    HMODULE fax = KwFuzz::InstallCompanion(KwPlat::GetDriverFolder() + u"kwdfax64.dll");
    g_liveBlocks = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(fax, "KwFuzzFake_LiveFaxBlocks")));
    if (!g_liveBlocks) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::SetCompanionInput(data, size);
    Kwpf::CDocEvent& event = *g_job->event;
    event.SetFaxData({});
    event.GetJobInfo().SetStringA(Kwpf::JI_FAX_LINES, "");
    event.GetJobInfo().SetStringA(Kwpf::JI_JOB_TYPE, "Fax");
    if (event.CheckAccounting() == 1) {
        if (!KwFuzz::AreFaxJobLines(event.GetJobInfo().GetStringA(Kwpf::JI_FAX_LINES))) std::abort();
        if (event.HasFaxData()) {
            Kwpf::FaxRecipientBlock view{const_cast<BYTE*>(event.GetFaxData().data()),
                                         static_cast<DWORD>(event.GetFaxData().size())};
            std::vector<std::u16string> numbers;
            Kwpf::SplitFaxRecipientList(&view, numbers);
            Kwpf::CRenderSendData collector;
            event.AddFaxCoverSheet(collector);
        }
    }
    if (g_liveBlocks() != 0) std::abort();  // the library's blocks were not all given back
    return 0;
}
