// Job-header items that tell the device who sends the job and what to do with it before
// printing: client and job identifiers, host and user names, the accounting identities and
// passwords, the held-job modes, banner sheet, e-mail notice, tab margin shift and fax settings.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"

namespace Kwpf {

// The job's client identifier: the document monitor's job id, else the "JobID" setting.
class CPJLItem_JCID : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;                     // 1
    virtual bool WriteFromDocumentMonitor(std::string& out);  // 2
    virtual bool WriteFromJobId(std::string& out);            // 3
    virtual bool WriteJcid(std::string& out, const std::string& value);  // 4
};

// The ready job-control attribute of the host address (record member 15).
class CPJLItem_HostAddress : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_CNAM : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_NLPP : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_JOAU : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
    void Write(std::string& out) override;
};

class CPJLItem_JOEP : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
    void Write(std::string& out) override;
};

class CPJLItem_DAID : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
    void Write(std::string& out) override;
};

// ACID and ACEP: the billing ID and its password.
class CPJLItem_ACID : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
    void Write(std::string& out) override;
};

// HOLD, HOLDTYPE, HOLDENCRYPTKEY, ACPR, EPWD, PRTM, BOXNUMBER and BOXENCRYPTKEY.
class CPJLItem_HeldJob : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;

private:
    void WriteDelayedTime(std::string& out);
};

class CPJLItem_UserName : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_BANR : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_JCRQ : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_TABS : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

// RESOLUTION, FARE, TRRE, TXHE and the fax lines of the fax companion library.
class CPJLItem_Fax : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

class CPJLItem_LUNA : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

// The print time of a delayed job: the given hour and minute today, or tomorrow when that time
// of day has passed ("%4d:%02d:%02d:%02d:%02d"). False for an hour above 23 or a minute above 59.
bool FormatDelayedPrintTime(int hourMinute, const SYSTEMTIME& now, std::string& text);

}  // namespace Kwpf
