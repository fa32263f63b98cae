// The receiving side of what the configuration plug-in sends at print time: its private escapes
// on the printer device context and the job information file it leaves in the temporary folder.
#pragma once
#include <windows.h>
#include <win/printoemps.h>

#include <string>

namespace Kwpf {

class COemPDEVPS;

// Answer of an escape that failed.
constexpr ULONG kEscapeFailed = 0xFFFFFFFF;
// The escape number with which an application asks whether an escape is served.
constexpr ULONG kQueryEscSupport = 8;

class CEscapeBase {
public:
    CEscapeBase(PDEVOBJ devobj, COemPDEVPS* pdev) : devobj_(devobj), pdev_(pdev) {}
    CEscapeBase(const CEscapeBase&) = delete;
    CEscapeBase& operator=(const CEscapeBase&) = delete;
    virtual ~CEscapeBase() = default;

    // 0 hands the escape to the core driver; anything else is the escape's answer.
    virtual ULONG Dispatch(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out);
    virtual ULONG QueryEscSupport(ULONG inSize, const void* in);
    virtual ULONG OnJobInfoEscape(ULONG inSize, const BYTE* in);
    virtual ULONG OnWriteJobData(ULONG inSize, const BYTE* in);
    virtual ULONG OnQuery(ULONG inSize, const BYTE* in, ULONG outSize, BYTE* out);
    virtual ULONG OnStartDoc(ULONG inSize, const BYTE* in);
    virtual ULONG OnOpenJobDataFile(ULONG inSize, const BYTE* in);
    virtual ULONG OnPagePostScript(ULONG inSize, const BYTE* in);
    virtual bool IsInList(DWORD code);

    // A name the configuration side may give for its job data file: a plain file name (no
    // folder, drive, ".." or control character).
    static bool IsPlainFileName(const std::u16string& name);

protected:
    // The DEVMODE answer of queries 3 and 4 (`offsetAt`: where the core keeps its block offset).
    ULONG CopyDevmode(DWORD offsetAt, ULONG outSize, BYTE* out);

    PDEVOBJ devobj_;
    COemPDEVPS* pdev_;
};

class CEscapePS : public CEscapeBase {
public:
    using CEscapeBase::CEscapeBase;
    ULONG QueryEscSupport(ULONG inSize, const void* in) override;
    ULONG OnPagePostScript(ULONG inSize, const BYTE* in) override;
};

// The job information file of a job: found by the name both plug-ins derive from the spooler's
// record of the job, read into the document state, then deleted.
class CEscapeStreamData {
public:
    CEscapeStreamData(PDEVOBJ devobj, COemPDEVPS* pdev) : devobj_(devobj), pdev_(pdev) {}
    CEscapeStreamData(const CEscapeStreamData&) = delete;
    CEscapeStreamData& operator=(const CEscapeStreamData&) = delete;
    virtual ~CEscapeStreamData() = default;

    // False when the file was there but could not be read.
    virtual bool ReadJobInfoFile(DWORD jobId);
    // The file's full path; false when it cannot be worked out.
    virtual bool GetFileName(DWORD jobId, std::u16string& path);
    // A missing file is no error.
    virtual bool ReadAndDelete(const std::u16string& path);

private:
    PDEVOBJ devobj_;
    COemPDEVPS* pdev_;
};

}  // namespace Kwpf
