// Job-header items of the job's account domain and the two customer name fields, and the
// accounting checks that every accounting item of the header asks.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"

namespace Kwpf {

// The base of the items that write accounting attributes: the three checks that decide
// whether and from where they write.
class CPJLAccountItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;

    // "AccountingSystem" can be read and is not "None".
    bool IsAccountingEnabled();
    // False when "AccountingSystem" is "UseTool"; otherwise whether "AccountIDSelection" is
    // "BillingID" or "UseAll" (an unreadable selection counts as empty).
    bool IsAccountSelectionBillingOrAll();
    // The account identity was typed at the account prompt (flag bit 1 of the account record).
    bool IsAccountPromptUsed();

protected:
    // The account record of the job; false (and a zeroed record) when there is none.
    bool ReadAccount(JobInfoAccount& account);
    // "AccountIDSelection", empty when it cannot be read.
    std::string ReadAccountSelection();
};

// The domain of the job's account: typed at the prompt or stored; empty for billing IDs.
class CPJLItem_JOAD : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
    void Write(std::string& out) override;
};

// The customer name fields, switched on by the device key "pfsst_RQ4520".
class CPJLItem_MSCF : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_SFNA : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_SSNA : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

// A UTF-16 field of fixed size as text (it ends at its first NUL or at the field's end).
std::u16string AccountFieldText(const WCHAR* field, size_t units);

}  // namespace Kwpf
