/*
 * Turns the accounting settings, the job's account record and two customer name options into
 * header attributes appended to the output text. The account domain item combines the shared
 * accounting checks with the record, while the customer items all depend on the device key and a
 * non-empty PLOVName and are left out of form jobs. Names pass through one writer that applies the
 * feature's length limit and picks the ANSI or wide form. An item that does not apply appends
 * nothing.
 */
#include "jobheader/pjlaccount.h"

#include <cstring>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "jobheader/phhandlerproxy.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

// The field need not hold a NUL: the bound is tested before the unit is read, so a full field is
// taken whole.
std::u16string AccountFieldText(const WCHAR* field, size_t units) {
    size_t length = 0;
    while (length < units && field[length] != 0) {
        ++length;
    }
    return std::u16string(field, length);
}

bool CPJLAccountItem::IsAccountingEnabled() {
    std::string system;
    // An unreadable setting counts as accounting switched off.
    return manager_ && SUCCEEDED(manager_->GetOptionString("AccountingSystem", system)) && system != "None";
}

bool CPJLAccountItem::IsAccountSelectionBillingOrAll() {
    if (IsSetting("AccountingSystem", "UseTool")) {
        return false;
    }
    const std::string selection = ReadAccountSelection();
    return selection == "BillingID" || selection == "UseAll";
}

bool CPJLAccountItem::IsAccountPromptUsed() {
    JobInfoAccount account;
    return ReadAccount(account) && (account.flags & kAccountFlagPrompt) != 0;
}

bool CPJLAccountItem::ReadAccount(JobInfoAccount& account) {
    // Zeroed first, so without jobInfo_ the flags are clear and the text fields empty.
    std::memset(&account, 0, sizeof(account));
    return jobInfo_ && jobInfo_->GetAccountDetails(reinterpret_cast<BYTE*>(&account));
}

std::string CPJLAccountItem::ReadAccountSelection() {
    std::string selection;
    if (!manager_ || FAILED(manager_->GetOptionString("AccountIDSelection", selection))) {
        selection.clear();
    }
    return selection;
}

void CPJLItem_JOAD::Write(std::string& out) {
    if (!IsAccountingEnabled()) {
        return;
    }
    JobInfoAccount account;
    // The result can be ignored: with no job information the prompt flag is clear and the stored
    // domain is empty, so JOAD is still written, with an empty value.
    ReadAccount(account);
    // Billing IDs carry no domain, but the attribute itself is still written. This test precedes
    // the prompt flag, so a domain typed at the prompt is not used either.
    if (ReadAccountSelection() == "BillingID") {
        WriteJobAttrW(out, "JOAD", std::u16string());
        return;
    }
    if (account.flags & kAccountFlagPrompt) {
        WriteJobAttrW(out, "JOAD", AccountFieldText(account.promptDomainId, std::size(account.promptDomainId)));
    } else {
        WriteJobAttrW(out, "JOAD", AccountFieldText(account.domainId, std::size(account.domainId)));
    }
}

namespace {

// The name of a customer field when the device key switches the fields on; false otherwise.
bool ReadCustomerName(CPJLItem& item, IDeviceModelMgr* manager, const char* feature, std::u16string& name) {
    name.clear();
    // An empty name counts as not set, so callers can rely on having text when this returns true.
    return manager && item.IsSetting("pfsst_RQ4520", "On") && SUCCEEDED(manager->GetOptionW(feature, name)) &&
           !name.empty();
}

// Writes the name limited by the "*MaxLength:" of its feature; nothing when there is no limit.
void WriteLimitedName(std::string& out, CPJLItem& item, IDeviceModelMgr* manager, const char* key,
                      const char* feature, std::u16string name,
                      void (CPJLItem::*writeA)(std::string&, const char*, const std::string&),
                      void (CPJLItem::*writeW)(std::string&, const char*, const std::u16string&)) {
    std::vector<std::string> values;
    uint32_t limit = 0;
    // A limit that is missing, not a decimal number or above 65535 drops the attribute altogether;
    // the name is not written uncut.
    if (FAILED(manager->GetFeatureAttributeList(feature, "*MaxLength:", values)) || values.empty() ||
        !ParseUnsignedDecimalA(values.front().c_str(), &limit) || limit > 0xFFFF) {
        return;
    }
    // In UTF-8 jobs the text stays wide and is cut there; otherwise the limit counts bytes of the
    // ANSI form.
    if (item.IsUtf8()) {
        TruncateSurrogateSafe(name, limit, true);
        (item.*writeW)(out, key, name);
        return;
    }
    std::string ansi = WStringToAnsi(name);
    // Only a text that is too long is written from its ANSI form; one that fits goes out from the
    // original wide text. With limit 32, a 40-byte name is cut to 32 bytes, or to 31 when byte 32
    // would be the first half of a double-byte character.
    if (ansi.size() > limit) {
        TruncateMultiByteString(limit, ansi.data());
        // The cut only places a NUL inside the string, so its size has to be brought down to
        // match, or the old tail would be written too.
        ansi.resize(std::strlen(ansi.c_str()));
        (item.*writeA)(out, key, ansi);
        return;
    }
    (item.*writeW)(out, key, name);
}

}  // namespace

void CPJLItem_MSCF::Write(std::string& out) {
    std::u16string name;
    // PLOVName is read only to learn whether it is set; its text is not used here.
    if (GetJobTypeCode() == JOB_TYPE_FORM || !ReadCustomerName(*this, manager_, "PLOVName", name)) {
        return;
    }
    WriteJobAttr(out, "MSCF", "ON");
}

void CPJLItem_SSNA::Write(std::string& out) {
    std::u16string name;
    if (GetJobTypeCode() == JOB_TYPE_FORM || !ReadCustomerName(*this, manager_, "PLOVName", name)) {
        return;
    }
    // The limit comes from PLOVName's own attribute, as SFNA's comes from MIRTName.
    WriteLimitedName(out, *this, manager_, "SSNA", "PLOVName", name, &CPJLItem::WriteJobAttr, &CPJLItem::WriteJobAttrW);
}

void CPJLItem_SFNA::Write(std::string& out) {
    std::u16string plov;
    std::u16string name;
    // MIRTName is written only when PLOVName is set as well, so this field does not appear without
    // SSNA's source.
    if (GetJobTypeCode() == JOB_TYPE_FORM || !ReadCustomerName(*this, manager_, "PLOVName", plov) ||
        FAILED(manager_->GetOptionW("MIRTName", name)) || name.empty()) {
        return;
    }
    WriteLimitedName(out, *this, manager_, "SFNA", "MIRTName", name, &CPJLItem::WriteJobAttr, &CPJLItem::WriteJobAttrW);
}

}  // namespace Kwpf
