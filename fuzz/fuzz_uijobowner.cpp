// Feeds what the job information takes from others about the job's owner and host: the
// job-owner library's job-control texts (its answers, texts that fill the driver's buffer
// without a zero, any length it claims) for the login name and a typed owner name, its host
// address text, and the computer's host name and addresses as the name service gives them.
// Whatever they hold, the job header made from the record has no more language switches or job
// boundaries than the driver's own.
//
// Input: byte 0 picks the owner-name mode and the watermark product (the host address is only
// taken with it); then the host name and the addresses, each a byte of length and that many
// characters (up to 4 addresses), then the typed owner name likewise; the rest are the
// library's answers (fuzz/fakes/companionfake.cpp).
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "companionfake.h"
#include "docevents/docevent.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "jobheader/hostaddress.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/phhandlerproxy.h"
#include "sampledevmode.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Owner";
KwFuzz::JobPrinter* g_job = nullptr;

std::string TakeText(const uint8_t*& data, size_t& size) {
    if (size < 1) return std::string();
    const size_t length = std::min<size_t>(data[0], size - 1);
    std::string text(reinterpret_cast<const char*>(data + 1), length);
    data += length + 1;
    size -= length + 1;
    return text;
}

std::string Header() {
    Kwpf::CPJLMaker maker(&g_job->event->GetManager(), &g_job->event->GetJobInfo());
    maker.ReadPDLKind();
    std::string header;
    maker.MakeHeader(header);
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    g_job = &KwFuzz::SetUpJobPrinter("uijobowner", kPrinter);
    if (!KwFuzz::InstallCompanion(KwPlat::GetDriverFolder() + u"kwph64.dll")) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    const std::string host = TakeText(data, size);
    std::vector<std::string> addresses;
    for (int i = 0; i < (choice >> 4) % 5; ++i) addresses.push_back(TakeText(data, size));
    const std::string owner = TakeText(data, size);
    KwPlat::SetHostAddresses(host, addresses);
    KwFuzz::SetCompanionInput(data, size);

    Kwpf::CDeviceModelMgr& manager = g_job->event->GetManager();
    Kwpf::CJobInfo& job = g_job->event->GetJobInfo();
    manager.SetOptionString("SpecifyJobOwnerName_User", (choice & 1) ? "EnterName" : "LoginName");
    manager.SetOptionW("JobOwnerName_User", std::u16string(owner.begin(), owner.end()));
    manager.SetOptionString("Velmora", (choice & 2) ? "On" : "Off");
    job.SetStringA(Kwpf::JI_JOB_OWNER_STRING, "");
    job.SetStringA(Kwpf::JI_HOST_ADDRESS_JCL, "");
    job.SetStringA(Kwpf::JI_HOST_ADDRESS, "");
    const size_t before = KwFuzz::CountJobBoundaries(Header());

    // Host name and address (with the product), the library's owner and address texts.
    job.FillFromSettings(g_job->printer);
    char address[Kwpf::kHostAddressTextSize + 1] = {};
    WORD error = 0;
    Kwpf::GetHostIPv6Address(address, error);
    if (KwFuzz::CountJobBoundaries(Header()) != before) std::abort();
    return 0;
}
