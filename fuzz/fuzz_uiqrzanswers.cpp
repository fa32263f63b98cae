// Feeds the security-watermark product's answers to the driver's bridge: whether a handle is
// made, how many settings the product wants and their public numbers, the size of its settings
// block and the block its dialog fills, the in-use flag, and its answers to the conflict check
// and the output count. The bridge may allocate only what it checked, reads the product's
// block only within the size it gave, keeps no more than the driver's limit, and the block
// kept reads back from the user's store as it was stored.
//
// Input: the product's answers, taken in turn by its entries (fuzz/fakes/companionfake.cpp).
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
#include "model/mgradapters.h"
#include "outside/qrzhandler.h"
#include "sampledevmode.h"
#include "settings/secwatermark.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Velmora";
KwFuzz::JobPrinter* g_job = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    g_job = &KwFuzz::SetUpJobPrinter("uiqrzanswers", kPrinter);
    // The product works with the PCL page languages only.
    if (!KwFuzz::InstallQrzCompanion(u"KW-MF4500 PS") ||
        FAILED(g_job->event->GetManager().SetOptionString("PDLKind", "PCL"))) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::SetCompanionInput(data, size);
    Kwpf::CDeviceModelMgr& manager = g_job->event->GetManager();
    Kwpf::CQrzInfo* holder = manager.GetQrzInfo();
    if (!holder) return 0;
    holder->SetData({});
    Kwpf::CQrzHandler bridge(g_job->printer, &manager);
    if (!bridge.IsInteractionEnabled()) std::abort();  // installed and registered above
    bridge.ShowSettingsDialog(nullptr);
    const std::vector<BYTE> blob = holder->GetData();
    if (blob.size() > Kwpf::kQrzMaxSettingsSize) std::abort();
    bridge.CheckConflict(nullptr);
    DWORD outputs = 0;
    bridge.GetNumberOfOutputs(blob, std::vector<BYTE>(data, data + (size < 64 ? size : 64)), &outputs);
    if (!blob.empty()) {
        holder->Save(g_job->printer, 2);
        Kwpf::CMgrQrzSettingSource source(&manager);
        Kwpf::CQrzInfo stored(&source);
        if (!stored.Load(g_job->printer, 2) || stored.GetData() != blob) std::abort();
    }
    return 0;
}
