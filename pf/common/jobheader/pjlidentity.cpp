/*
 * Writes the header lines that tell whose job it is, how it is accounted for, held or delayed, and
 * how a fax is sent. The items draw on two sources, the job information and the current options,
 * and mostly leave a line out when its source yields nothing. The accounting items share an order:
 * an answer sent with the job comes first, then the account record, where a flag picks the
 * prompted fields or the stored ones. In some items the header mode chooses between a SET line and
 * a job attribute. AddJobIdentityPjlItems ties the classes to their ids.
 */
#include "jobheader/pjlidentity.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "base/localetext.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "model/charcheck.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// The character check reads the device's code ranges through the item's manager.
class ManagerCharSource : public ICharCheckSource {
public:
    // The manager is borrowed and the forwarding methods do not test it, so it must not be null
    // and must outlive this object.
    explicit ManagerCharSource(IDeviceModelMgr* manager) : manager_(manager) {}
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        return manager_->GetOptionString(feature, option);
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        return manager_->GetFeatureAttributeList(feature, attribute, values);
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        return manager_->GetOptionAttributeList(feature, option, attribute, values);
    }

private:
    IDeviceModelMgr* manager_;
};

// Whether the device takes every character of the text in the "PJLInfo" option's ranges.
bool IsAllowedByDevice(IDeviceModelMgr* manager, const char* option, const std::u16string& text) {
    // Declared before the check that is given its address, so it is destroyed after it.
    ManagerCharSource source(manager);
    CCheckStringCode check(&source, "PJLInfo", option);
    return check.Check(text, false);
}

// The "*MaxLength:" of a "PJLInfo" option; false when it cannot be read.
bool ReadPjlInfoMaxLength(IDeviceModelMgr* manager, const char* option, WORD& maximum) {
    std::vector<std::string> values;
    uint32_t value = 0;
    // The string rules take a WORD, so a larger number is refused, not cut: 65546 would otherwise
    // turn into a limit of 10. Callers write no attribute at all when this fails.
    if (FAILED(manager->GetOptionAttributeList("PJLInfo", option, "*MaxLength:", values)) || values.empty() ||
        !ParseUnsignedDecimalA(values.front().c_str(), &value) || value > 0xFFFF) {
        return false;
    }
    maximum = static_cast<WORD>(value);
    return true;
}

// A prompt answer that an outside program sent with the job, when it is valid and small enough
// for its attribute.
bool ReadPromptAnswer(CJobInfo* jobInfo, DWORD id, std::u16string& text) {
    text.clear();
    if (!jobInfo) {
        return false;
    }
    // JI_PROMPT_LUNA has a larger limit than the other answers. An answer above its limit is
    // refused whole, and the caller goes on to its next source.
    const DWORD limit = id == JI_PROMPT_LUNA ? 522 : 130;
    const DWORD size = jobInfo->GetMemberSize(id);
    if (size > limit) {
        return false;
    }
    // A limit of 130 gives 262 zeroed units, which are 524 bytes with the two-byte WCHAR of
    // Windows. GetPromptAnswerW is told the size in bytes, AccountFieldText in units; mixing them
    // up would read or write past the end.
    std::vector<WCHAR> buffer(2 * limit + 2, 0);
    if (!jobInfo->GetPromptAnswerW(id, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)))) {
        return false;
    }
    text = AccountFieldText(buffer.data(), buffer.size());
    return true;
}

// A string member as UTF-16 through a buffer of the given size; empty when it does not fit.
std::u16string ReadMemberW(CJobInfo* jobInfo, DWORD id, DWORD bufferBytes) {
    if (!jobInfo) {
        return std::u16string();
    }
    // The size comes in bytes: the 32 of CNAM makes 16 units, the 514 of JOAU 257. An odd size
    // would lose its last byte here while GetStringW was still told of it, so pass even ones.
    std::vector<WCHAR> buffer(bufferBytes / sizeof(WCHAR), 0);
    if (!jobInfo->GetStringW(id, buffer.data(), bufferBytes)) {
        return std::u16string();
    }
    return AccountFieldText(buffer.data(), buffer.size());
}

std::string ReadMemberA(CJobInfo* jobInfo, DWORD id) {
    // Without job information the answer is an empty text, so callers need to test only for empty.
    return jobInfo ? jobInfo->GetStringA(id) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// JCID

void CPJLItem_JCID::Write(std::string& out) {
    // The document monitor's id has precedence. The "JobID" option is used when the monitor is
    // "Off", its setting cannot be read, or it left no id; at most one of the two is written.
    if (!WriteFromDocumentMonitor(out)) {
        WriteFromJobId(out);
    }
}

bool CPJLItem_JCID::WriteFromDocumentMonitor(std::string& out) {
    std::string monitor;
    if (!manager_ || FAILED(manager_->GetOptionString("UseDocumentMonitor", monitor)) || monitor == "Off") {
        return false;
    }
    const std::string id = ReadMemberA(jobInfo_, JI_DOCMON_JOB_ID);
    if (id.empty()) {
        return false;
    }
    return WriteJcid(out, id);
}

bool CPJLItem_JCID::WriteFromJobId(std::string& out) {
    std::string id;
    if (!manager_ || FAILED(manager_->GetOptionString("JobID", id)) || id.empty()) {
        return false;
    }
    return WriteJcid(out, id);
}

bool CPJLItem_JCID::WriteJcid(std::string& out, const std::string& value) {
    // Only the SET mode uses the JOBINFO line. That line is put together here, so the value is
    // sanitized here as well.
    if (mode_ == PJL_MODE_SET) {
        AppendLine(out, "@PJL JOBINFO JOBCLIENTID=%s", SanitizePjlValue(value).c_str());
    } else {
        WriteJobAttr(out, "JCID", value);
    }
    // True tells the callers that an id went out; WriteFromDocumentMonitor passes it on so that
    // Write does not add a second one.
    return true;
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_HostAddress::Write(std::string& out) {
    WriteRawJobAttr(out, ReadMemberA(jobInfo_, JI_HOST_ADDRESS_JCL));
}

void CPJLItem_CNAM::Write(std::string& out) {
    if (!manager_) {
        return;
    }
    std::u16string host = ReadMemberW(jobInfo_, JI_HOST_NAME, 32);
    WORD maximum = 0;
    // Without the device's limit the name cannot be checked, so nothing is written, not even
    // "UnknownHost".
    if (!ReadPjlInfoMaxLength(manager_, "CNAM", maximum)) {
        return;
    }
    // The limit belongs to the rule and is not an argument of the check, so it has to be set
    // before CheckStringRule runs.
    SetStringRuleMaxLength(STRRULE_HOST_NAME, maximum);
    WORD result = STRRULE_OK;
    // A name that breaks the rule or holds a character the device does not take is replaced as a
    // whole, not shortened or cleaned up. Only pass or fail counts; the code in result is not
    // looked at.
    if (!CheckStringRule(STRRULE_HOST_NAME, host, result) || !IsAllowedByDevice(manager_, "CNAM", host)) {
        WriteJobAttr(out, "CNAM", "UnknownHost");
        return;
    }
    WriteJobAttrW(out, "CNAM", host);
}

void CPJLItem_NLPP::Write(std::string& out) {
    if (GetJobTypeCode() == JOB_TYPE_FORM) {
        WriteJobAttr(out, "NLPP", "1");
        return;
    }
    // PostScript headers skip the poster values and go on to the pages per sheet.
    if (pdlKind_ != PDL_KIND_PS && IsSetting("PageLayout", "Poster")) {
        // The number after P is the product of the two sides: 3x3 gives P9, and both 1x4 and 2x2
        // give P4.
        static const struct {
            const char* mode;
            const char* value;
        } kPoster[] = {{"1x2", "P2"}, {"1x3", "P3"}, {"1x4", "P4"}, {"2x2", "P4"}, {"3x3", "P9"}, {"4x4", "P16"}};
        std::string mode;
        if (manager_ && SUCCEEDED(manager_->GetOptionString("PosterMode", mode))) {
            for (const auto& entry : kPoster) {
                if (mode == entry.mode) {
                    WriteJobAttr(out, "NLPP", entry.value);
                    break;
                }
            }
        }
        // A poster ends here even when its mode is unreadable or not in the table, so it never
        // gets a pages-per-sheet value.
        return;
    }
    SHORT pages = 0;
    if (!jobInfo_ || !jobInfo_->GetShort(JI_NUP, pages)) {
        pages = 0;
    }
    // 0, 1, a negative number and a failed read all mean one page per sheet and give "1".
    if (pages < 2) {
        WriteJobAttr(out, "NLPP", "1");
    } else {
        // The right side is a std::string, so the plus joins text and does no character
        // arithmetic: 4 pages give "N4".
        WriteJobAttr(out, "NLPP", 'N' + std::to_string(pages));
    }
}

// ---------------------------------------------------------------------------------------------
// Accounting

void CPJLItem_JOAU::Write(std::string& out) {
    if (!IsAccountingEnabled()) {
        return;
    }
    std::u16string name;
    // An answer sent with the job takes the place of every other source and ends the item.
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_JOAU, name)) {
        WriteJobAttrW(out, "JOAU", name);
        return;
    }
    JobInfoAccount account;
    ReadAccount(account);
    bool loginName = false;
    // The order of the tests ranks the sources: prompted name, then a name typed or supplied by a
    // component, then the user name of the job. Only the last sets loginName, which changes below
    // what happens to a name that fails.
    if (account.flags & kAccountFlagPrompt) {
        name = AccountFieldText(account.promptJobOwnerName, std::size(account.promptJobOwnerName));
    } else if (account.flags & (kAccountFlagOwnerTyped | kAccountFlagFromComponent)) {
        name = AccountFieldText(account.jobOwnerName, std::size(account.jobOwnerName));
    } else {
        name = ReadMemberW(jobInfo_, JI_USER_NAME, 514);
        loginName = true;
    }
    WORD maximum = 0;
    if (!ReadPjlInfoMaxLength(manager_, "JOAU", maximum)) {
        return;
    }
    SetStringRuleMaxLength(STRRULE_USER_NAME, maximum);
    // With accounting by "BillingID" no user name is told: both branches below send "UnknownUser"
    // in place of a valid one.
    const bool billing = ReadAccountSelection() == "BillingID";
    WORD result = STRRULE_OK;
    const bool valid = CheckStringRule(STRRULE_USER_NAME, name, result);
    if (loginName) {
        // A login name that fails the rule, or already reads "UnknownUser", leaves JOAU out. A
        // typed or prompted name that fails is replaced by "UnknownUser" further down. The
        // device's character ranges are asked only for those names, not for a login name.
        if (!valid || name == u"UnknownUser") {
            return;
        }
        if (billing) {
            WriteJobAttr(out, "JOAU", "UnknownUser");
        } else {
            WriteJobAttrW(out, "JOAU", name);
        }
        return;
    }
    if (valid && !billing && IsAllowedByDevice(manager_, "JOAU", name)) {
        WriteJobAttrW(out, "JOAU", name);
        return;
    }
    WriteJobAttr(out, "JOAU", "UnknownUser");
}

void CPJLItem_JOEP::Write(std::string& out) {
    if (!IsAccountingEnabled()) {
        return;
    }
    std::u16string password;
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_JOEP, password)) {
        WriteJobAttrW(out, "JOEP", password);
        return;
    }
    // Tested after the prompt answer, so an answer still goes out under "BillingID". Otherwise
    // JOEP is passed on empty and the account record is not read.
    if (ReadAccountSelection() == "BillingID") {
        WriteJobAttr(out, "JOEP", std::string());
        return;
    }
    JobInfoAccount account;
    ReadAccount(account);
    // The flag picks the password from the same side of the record as CPJLItem_JOAU picks a
    // prompted name, so name and password belong together.
    if (account.flags & kAccountFlagPrompt) {
        password = AccountFieldText(account.promptJobOwnerPassword, std::size(account.promptJobOwnerPassword));
    } else {
        password = AccountFieldText(account.jobOwnerPassword, std::size(account.jobOwnerPassword));
    }
    WriteJobAttrW(out, "JOEP", password);
}

void CPJLItem_DAID::Write(std::string& out) {
    if (!IsAccountingEnabled()) {
        return;
    }
    std::u16string id;
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_DAID, id)) {
        WriteJobAttrW(out, "DAID", id);
        return;
    }
    // Same order as in CPJLItem_JOEP: prompt answer, then an empty value for "BillingID", then the
    // account record.
    if (ReadAccountSelection() == "BillingID") {
        WriteJobAttr(out, "DAID", std::string());
        return;
    }
    JobInfoAccount account;
    ReadAccount(account);
    if (account.flags & kAccountFlagPrompt) {
        id = AccountFieldText(account.promptAccountId, std::size(account.promptAccountId));
    } else {
        id = AccountFieldText(account.accountId, std::size(account.accountId));
    }
    WriteJobAttrW(out, "DAID", id);
}

void CPJLItem_ACID::Write(std::string& out) {
    // ACID and ACEP need accounting to be on and a selection that includes billing ids; fax jobs
    // carry neither.
    if (!IsAccountingEnabled() || !IsAccountSelectionBillingOrAll() || GetJobTypeCode() == JOB_TYPE_FAX) {
        return;
    }
    JobInfoAccount account;
    ReadAccount(account);
    const bool prompt = (account.flags & kAccountFlagPrompt) != 0;
    const std::u16string billingId =
        prompt ? AccountFieldText(account.promptBillingId, std::size(account.promptBillingId))
               : AccountFieldText(account.billingId, std::size(account.billingId));
    std::u16string answer;
    // Id and password each look for their own prompt answer, so one may come from an answer and
    // the other from the record.
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_ACID, answer)) {
        WriteJobAttrW(out, "ACID", answer);
    } else if (!billingId.empty()) {
        WriteJobAttrW(out, "ACID", billingId);
    }
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_ACEP, answer)) {
        WriteJobAttrW(out, "ACEP", answer);
    } else if (!billingId.empty()) {
        const std::u16string password =
            prompt ? AccountFieldText(account.promptBillingIdPassword, std::size(account.promptBillingIdPassword))
                   : AccountFieldText(account.billingIdPassword, std::size(account.billingIdPassword));
        WriteJobAttrW(out, "ACEP", password);
    }
}

// ---------------------------------------------------------------------------------------------
// Held jobs

bool FormatDelayedPrintTime(int hourMinute, const SYSTEMTIME& now, std::string& text) {
    using namespace std::chrono;
    // The hour sits in the second byte and the minute in the lowest: 3358 is 13 * 256 + 30, so
    // 13:30. Higher bits are ignored.
    const int hour = (hourMinute >> 8) & 0xFF;
    const int minute = hourMinute & 0xFF;
    if (hour > 23 || minute > 59) {
        return false;
    }
    // std::chrono::day has to be spelled out because the variable being declared here already
    // hides the short name. Counting in sys_days lets the addition below carry over month and year
    // ends.
    sys_days day = year_month_day(year(now.wYear), month(now.wMonth), std::chrono::day(now.wDay));
    // Both times are compared in minutes of the day. At 14:00 on 31 December, 13:30 gives 810 <
    // 840 and moves to 1 January of the next year. The current minute itself still counts as
    // today.
    if (hour * 60 + minute < now.wHour * 60 + now.wMinute) {
        day += days(1);
    }
    const year_month_day date(day);
    char buffer[64];
    // Year, month, day, hour and minute, separated by colons; all but the year are padded to two
    // digits.
    std::snprintf(buffer, sizeof(buffer), "%4d:%02u:%02u:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour, minute);
    text = buffer;
    return true;
}

void CPJLItem_HeldJob::WriteDelayedTime(std::string& out) {
    int value = 0;
    if (!manager_ || FAILED(manager_->GetOptionInt("DelayedPrintTime", value))) {
        return;
    }
    SYSTEMTIME now{};
    // Local time, because the stored hour and minute carry no time zone and are compared with the
    // clock as they are.
    GetLocalTime(&now);
    std::string text;
    // An hour above 23 or a minute above 59 leaves PRTM out, and no substitute time is sent.
    if (FormatDelayedPrintTime(value, now, text)) {
        WriteJobAttr(out, "PRTM", text);
    }
}

void CPJLItem_HeldJob::Write(std::string& out) {
    switch (GetJobTypeCode()) {
        case JOB_TYPE_SECURE: {
            // Without a passcode the job is still marked CONFIDENTIAL or stored, but no key goes
            // out, and the SET form leaves out PRIVATE too.
            const std::string passcode = ReadMemberA(jobInfo_, JI_SECURE_PASSCODE);
            if (mode_ == PJL_MODE_COMPACT) {
                WriteJobAttr(out, "ACPR", "CONFIDENTIAL");
                if (!passcode.empty()) {
                    // The passcode never goes out as typed.
                    WriteJobAttr(out, "EPWD", ScrambleToBase64(passcode));
                }
                return;
            }
            WritePjlSet(out, "HOLD", "STORE", false);
            if (!passcode.empty()) {
                WritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
                WritePjlSet(out, "HOLDENCRYPTKEY", ScrambleToBase64(passcode), true);
            }
            return;
        }
        case JOB_TYPE_SAMPLE:
            if (mode_ == PJL_MODE_COMPACT) {
                WriteJobAttr(out, "ACPR", "PROOF");
            } else {
                WritePjlSet(out, "HOLD", "PROOF", false);
            }
            return;
        case JOB_TYPE_DELAYED:
            // Written the same way in both modes, unlike the other held jobs.
            WriteDelayedTime(out);
            return;
        case JOB_TYPE_MAILBOX: {
            // Mailbox storage has no compact form here, so a compact header gets nothing for it.
            if (mode_ == PJL_MODE_COMPACT || !manager_) {
                return;
            }
            WritePjlSet(out, "HOLD", "BOXSTORE", false);
            std::string password;
            if (SUCCEEDED(manager_->GetOptionString("MailboxPassword", password)) && !password.empty()) {
                WritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
                WritePjlSet(out, "BOXENCRYPTKEY", ScrambleToBase64(password), true);
            }
            std::string number;
            // The box number does not depend on the password: a box without one is still named,
            // only without PRIVATE and the key.
            if (SUCCEEDED(manager_->GetOptionString("MailboxNumber", number)) && !number.empty()) {
                WritePjlSet(out, "BOXNUMBER", number, false);
            }
            return;
        }
        default:
            return;
    }
}

void CPJLItem_UserName::Write(std::string& out) {
    const int code = GetJobTypeCode();
    // Only secure and sample jobs name their user here; the other held kinds write nothing.
    if (code != JOB_TYPE_SECURE && code != JOB_TYPE_SAMPLE) {
        return;
    }
    const std::string user = ReadMemberA(jobInfo_, JI_SECURE_USER_ID);
    if (user.empty()) {
        return;
    }
    if (mode_ == PJL_MODE_COMPACT) {
        // The compact form uses the key ACID, which CPJLItem_ACID uses for the billing id; keep
        // both in mind when changing either.
        WriteJobAttr(out, "ACID", user);
    } else {
        WritePjlSet(out, "USERNAME", user, true);
    }
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_BANR::Write(std::string& out) {
    const int code = GetJobTypeCode();
    // These jobs switch the banner off whatever "BannerSheet" says. The test comes before the
    // manager check because it needs no setting. Sample jobs are not in the list and follow the
    // setting.
    if (code == JOB_TYPE_SECURE || code == JOB_TYPE_DELAYED || code == JOB_TYPE_MAILBOX) {
        WriteJobAttr(out, "BANR", "OFF");
        return;
    }
    if (code == JOB_TYPE_FAX || code == JOB_TYPE_FORM || !manager_) {
        return;
    }
    std::string banner;
    if (FAILED(manager_->GetOptionString("BannerSheet", banner))) {
        return;
    }
    if (banner == "Printer") {
        WriteJobAttr(out, "BANR", "DEVICE");
    } else if (banner == "StartPage") {
        WriteJobAttr(out, "BANR", "START");
    } else if (banner == "None") {
        WriteJobAttr(out, "BANR", "OFF");
    }
}

void CPJLItem_JCRQ::Write(std::string& out) {
    const std::string address = ReadMemberA(jobInfo_, JI_EMAIL_ADDRESS);
    if (!address.empty()) {
        WriteJobAttr(out, "JCRQ", address);
    }
}

void CPJLItem_TABS::Write(std::string& out) {
    const int code = GetJobTypeCode();
    std::string shift;
    if (code == JOB_TYPE_FAX || code == JOB_TYPE_FORM || !manager_ ||
        FAILED(manager_->GetOptionString("TabMarginShift", shift))) {
        return;
    }
    if (shift == "NoShift") {
        WriteJobAttr(out, "TABS", "OFF");
        return;
    }
    std::string value;
    int32_t number = 0;
    if (FAILED(manager_->GetOptionString("TabMarginShiftValue", value)) ||
        !ParseSignedDecimalA(value.c_str(), &number)) {
        return;
    }
    // The number is parsed and printed again, so only a plain decimal reaches the header; text
    // that is no number writes nothing.
    WriteJobAttr(out, "TABS", std::to_string(number));
}

void CPJLItem_Fax::Write(std::string& out) {
    if (GetJobTypeCode() != JOB_TYPE_FAX || !manager_) {
        return;
    }
    // "Standard" and "Fine" share the resolution 200 and differ only in FARE, so the two lines are
    // written together from one entry.
    static const struct {
        const char* option;
        const char* resolution;
        const char* fare;
    } kResolutions[] = {{"Standard", "200", "NORMAL"},
                        {"Fine", "200", "FINE"},
                        {"Superfine400dpi", "400", "SUPERFINE"},
                        {"Superfine600dpi", "600", "ULTRAFINE"}};
    std::string value;
    if (SUCCEEDED(manager_->GetOptionString("FaxResolution", value))) {
        for (const auto& entry : kResolutions) {
            if (value == entry.option) {
                WritePjlSet(out, "RESOLUTION", entry.resolution, false);
                WriteJobAttr(out, "FARE", entry.fare);
                break;
            }
        }
    }
    // Each fax setting stands alone: one that is unreadable or has an unknown keyword drops only
    // its own attribute.
    if (SUCCEEDED(manager_->GetOptionString("FaxPrintReport", value))) {
        if (value == "Always") {
            WriteJobAttr(out, "TRRE", "ON");
        } else if (value == "OnError") {
            WriteJobAttr(out, "TRRE", "ONERROR");
        } else if (value == "NoReport") {
            WriteJobAttr(out, "TRRE", "OFF");
        }
    }
    if (SUCCEEDED(manager_->GetOptionString("FaxSendMarker", value))) {
        if (value == "On") {
            WriteJobAttr(out, "TXHE", "ON");
        } else if (value == "Off") {
            WriteJobAttr(out, "TXHE", "OFF");
        }
    }
    // Each fax line is one line of the header: no control character inside it (a carriage
    // return, ESC) can start another line or leave PJL.
    const std::string lines = ReadMemberA(jobInfo_, JI_FAX_LINES);
    size_t start = 0;
    // A line counts only once its line feed is found: "A\nB\n" gives two lines, while in "A\nB"
    // the B is not written. The text must therefore end with a line feed.
    for (size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', start)) {
        std::string line = lines.substr(start, end - start);
        // The cast keeps bytes from 0x80 upwards positive where char is signed; without it they
        // would reach the test as other values.
        std::erase_if(line, [](char c) { return IsPjlControlUnit(static_cast<unsigned char>(c)); });
        // The line is an argument and not the format, so a percent sign in it stays plain text.
        AppendLine(out, "%s", line.c_str());
        start = end + 1;
    }
}

void CPJLItem_LUNA::Write(std::string& out) {
    std::u16string name;
    // Unlike JOAU, this does not depend on accounting being enabled. The prompt answer again comes
    // before the job's user name.
    if (ReadPromptAnswer(jobInfo_, JI_PROMPT_LUNA, name)) {
        WriteJobAttrW(out, "LUNA", name);
        return;
    }
    name = ReadMemberW(jobInfo_, JI_USER_NAME, 2 * 1025);
    if (name.empty()) {
        return;
    }
    // A missing name leaves LUNA out, while a name made only of blanks is present but useless and
    // becomes "UnknownUser".
    if (IsBlankText(name)) {
        WriteJobAttr(out, "LUNA", "UnknownUser");
    } else {
        WriteJobAttrW(out, "LUNA", name);
    }
}

// ---------------------------------------------------------------------------------------------

void AddJobIdentityPjlItems(CPjlItemTable& table) {
    // ACID_ACEP stands for one item that writes both keys, and HeldJob for one that chooses its
    // keys by job type, so an id here need not match a single header key.
    table.Register(PjlItemId::JCID, &MakePjlItem<CPJLItem_JCID>);
    table.Register(PjlItemId::HostAddress, &MakePjlItem<CPJLItem_HostAddress>);
    table.Register(PjlItemId::CNAM, &MakePjlItem<CPJLItem_CNAM>);
    table.Register(PjlItemId::NLPP, &MakePjlItem<CPJLItem_NLPP>);
    table.Register(PjlItemId::JOAU, &MakePjlItem<CPJLItem_JOAU>);
    table.Register(PjlItemId::JOEP, &MakePjlItem<CPJLItem_JOEP>);
    table.Register(PjlItemId::JOAD, &MakePjlItem<CPJLItem_JOAD>);
    table.Register(PjlItemId::DAID, &MakePjlItem<CPJLItem_DAID>);
    table.Register(PjlItemId::ACID_ACEP, &MakePjlItem<CPJLItem_ACID>);
    table.Register(PjlItemId::HeldJob, &MakePjlItem<CPJLItem_HeldJob>);
    table.Register(PjlItemId::UserName, &MakePjlItem<CPJLItem_UserName>);
    table.Register(PjlItemId::BANR, &MakePjlItem<CPJLItem_BANR>);
    table.Register(PjlItemId::JCRQ, &MakePjlItem<CPJLItem_JCRQ>);
    table.Register(PjlItemId::TABS, &MakePjlItem<CPJLItem_TABS>);
    table.Register(PjlItemId::Fax, &MakePjlItem<CPJLItem_Fax>);
    table.Register(PjlItemId::LUNA, &MakePjlItem<CPJLItem_LUNA>);
    table.Register(PjlItemId::MSCF, &MakePjlItem<CPJLItem_MSCF>);
    table.Register(PjlItemId::SFNA, &MakePjlItem<CPJLItem_SFNA>);
    table.Register(PjlItemId::SSNA, &MakePjlItem<CPJLItem_SSNA>);
}

}  // namespace Kwpf
