// The state of the documents of one device context on the rendering side: the job information
// record and what else the configuration side sent, the device model manager of the document
// and the core's output held back until the job header can go in front of it.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "common/memory.h"
#include "jobheader/jobinfo.h"

namespace Kwpf {

class CDeviceModelMgrPS;

// Result of a parse that failed somewhere.
constexpr DWORD kJobDataParseFailed = 0xFFFFFFFF;
// Capacity of the held-back output at creation.
constexpr DWORD kDocumentBufferCapacity = 0x10000;
// Held-back bytes above which the output is flushed without waiting for the first page.
constexpr DWORD kDocumentBufferFlushLimit = 0x3FF000;

class DocumentInfoBase {
public:
    DocumentInfoBase();
    DocumentInfoBase(const DocumentInfoBase&) = delete;
    DocumentInfoBase& operator=(const DocumentInfoBase&) = delete;
    virtual ~DocumentInfoBase();

    // Reads a job data stream: the number of bytes it accounts for, or kJobDataParseFailed when
    // the stream is damaged or any of its records could not be taken (the others still are).
    virtual DWORD ParseJobData(const BYTE* data, DWORD size);
    // The settings item: applied to the document's settings and kept in the record.
    virtual bool ApplySettingsBlob(const BYTE* data, DWORD size);
    virtual bool AcceptHeaderFooter(const BYTE* data, DWORD size);

    CJobInfo& Record() { return record_; }
    CDeviceModelMgrPS* GetDeviceModel() const { return manager_; }
    // Takes the manager (deleting a different one held before).
    void SetDeviceModel(CDeviceModelMgrPS* manager);
    // Gives the record the manager and sets the UTF-8 flag from it.
    void BindRecordToManager();

    bool ended = false;
    bool jobDataPresent = false;
    bool tag2008Present = false;
    int tag2008Code = 0;
    int tag2008Length = 0;
    std::vector<BYTE> tag2008Data;
    bool utf8 = false;
    DWORD tag2007Values[2] = {0, 0};
    CKwpsBuffer output{kDocumentBufferCapacity};
    bool flushed = false;
    // Whether the printer's PostScript features are switched off for this job: read at the
    // start of each document (or at the first need of a document made otherwise) and kept, so
    // that the injection points of every page do not ask the printer again, and one job never
    // changes its mind half-way through its pages.
    bool PSFeaturesDisabled(HANDLE printer);
    void SetPSFeaturesDisabled(bool disabled) { psFeaturesDisabled_ = disabled ? 1 : 0; }

private:
    CJobInfo record_;
    CDeviceModelMgrPS* manager_ = nullptr;
    int psFeaturesDisabled_ = -1;  // -1: not read yet
};

class DocumentInfoPS : public DocumentInfoBase {
public:
    DocumentInfoPS() = default;
};

}  // namespace Kwpf
