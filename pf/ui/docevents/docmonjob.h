// One print job described to the document-monitor client: its identifiers, the job and
// destination records filled from the job information record and the settings, and their
// submission.
#pragma once
#include <windows.h>

#include <cstdint>

#include "bindings/docmon.h"

namespace Kwpf {

class CJobInfo;
class IDeviceModelMgr;

class CDocMonJob {
public:
    CDocMonJob();
    CDocMonJob(const CDocMonJob&) = delete;
    CDocMonJob& operator=(const CDocMonJob&) = delete;
    ~CDocMonJob() { Close(); }

    // True when the job is ready to submit (a client handle and both identifiers).
    bool Open(CJobInfo* jobInfo, IDeviceModelMgr* manager);
    void Submit();
    void Close();

    DocMonHandle GetHandle() const { return handle_; }
    bool IsSubmitted() const { return submitted_ != 0; }
    const BYTE* GetJobRecord() const { return jobRecord_; }
    const BYTE* GetDestinationRecord() const { return destination_; }

private:
    void Reset();

    DocMonHandle handle_ = nullptr;
    BYTE jobRecord_[kDocMonRecordSize];
    BYTE destination_[kDocMonDestinationSize];
    char clientId_[64];
    BYTE submitted_ = 0;
    uint16_t delayedPrintTime_ = 0;
};

}  // namespace Kwpf
