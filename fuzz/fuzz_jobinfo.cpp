// Feeds job information blobs from the outside to the rendering side's reader: the blob is read
// back with its length, then every member is read through the typed accessors, the record is
// serialised again and the job-mode item reads its job type.
//
// Input: the blob itself, exactly as the job data stream would carry it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the end is caught.
    std::unique_ptr<BYTE[]> blob(new BYTE[size ? size : 1]);
    if (size) {
        std::memcpy(blob.get(), data, size);
    }
    Kwpf::CJobInfo job;
    job.SetRenderingSide(true);
    job.SetUtf8(size > 0 && (data[0] & 1));
    if (!job.Deserialize(blob.get(), size)) {
        return 0;
    }
    std::vector<WCHAR> wide(600);
    for (DWORD id = Kwpf::kJobInfoFirstMember; id <= Kwpf::kJobInfoLastMember; ++id) {
        const DWORD length = job.GetMemberSize(id);
        if (length > job.GetMemberRoom(id)) {
            __builtin_trap();
        }
        const std::string text = job.GetStringA(id);
        if (!text.empty() && text.size() + 1 != length) {
            __builtin_trap();
        }
        job.GetStringW(id, wide.data(), static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
        job.GetPromptAnswerW(id, wide.data(), static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
        SHORT s = 0;
        LONG l = 0;
        job.GetShort(id, s);
        job.GetInt(id, l);
    }
    Kwpf::JobInfoAccount account{};
    job.GetAccountDetails(reinterpret_cast<BYTE*>(&account));

    std::vector<BYTE> again(200000);
    const DWORD length = job.Serialize(again.data(), static_cast<DWORD>(again.size()));
    Kwpf::CJobInfo back;
    if (length == 0 || !back.Deserialize(again.data(), length)) {
        __builtin_trap();
    }

    Kwpf::CPJLItem_JobMode mode(nullptr, &job);
    mode.Make(Kwpf::PJL_MODE_JOBATTR, Kwpf::PDL_KIND_PCL);
    return 0;
}
