// The job information a PCL job handed its rendering side: the last job data stream the
// configuration plug-in wrote by escape, its job-information item read back as the rendering
// side reads it. Only the account record's owner and account fields are reported (those stored
// and those typed when the job asked for them), never a password.
#include <kwplat/unirender.h>

#include <string>
#include <vector>

#include "host.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"
#include "jobheader/renderdata.h"

namespace KwHost {

std::string ReportJobInfo(const std::vector<KwPlat::UniEscapeRecord>& log) {
    const KwPlat::UniEscapeRecord* last = nullptr;
    for (const KwPlat::UniEscapeRecord& record : log) {
        if (static_cast<DWORD>(record.escape) == Kwpf::ESC_WRITE_JOB_DATA) last = &record;
    }
    if (!last) return "job info absent\n";
    Kwpf::CJobInfo info;
    info.SetRenderingSide(true);
    bool read = false;
    const long long walked =
        Kwpf::WalkJobDataStream(last->input.data(), last->input.size(), [&](DWORD tag, DWORD size, const BYTE* data) {
            if (tag == Kwpf::JDS_JOB_INFO && !read) read = info.Deserialize(data, size);
        });
    if (walked < 0 || !read) return "job info unreadable\n";
    std::string out;
    Kwpf::JobInfoAccount account{};
    if (info.GetAccountDetails(reinterpret_cast<BYTE*>(&account))) {
        out += "job info account flags=" + Hex(account.flags) + "\n";
        out += "job info account owner=" + Narrow(Kwpf::AccountFieldText(account.jobOwnerName, 33)) + "\n";
        out += "job info account id=" + Narrow(Kwpf::AccountFieldText(account.accountId, 33)) + "\n";
        out += "job info account popup owner=" +
               Narrow(Kwpf::AccountFieldText(account.promptJobOwnerName, 33)) + "\n";
        out += "job info account popup id=" + Narrow(Kwpf::AccountFieldText(account.promptAccountId, 33)) + "\n";
    } else {
        out += "job info account unreadable\n";
    }
    return out;
}

}  // namespace KwHost
