// The XML job ticket that goes ahead of the PJL job header.
#pragma once
#include <string>

namespace Kwpf {

class IDeviceModelMgr;
class CJobInfo;

// The ticket's text for the job; false (and an empty text) when no ticket applies.
bool MakeJobTicket(IDeviceModelMgr* manager, CJobInfo* record, std::string& out);

}  // namespace Kwpf
