/*
 * Writes the job name, the ACNA name and the MDOC value into the job header. Names come from the
 * user, the authentication prompt or the document name; a document name must pass a length limit
 * read from the device model, a string rule and, for the KW feature set, a character check. The
 * helpers in CPJLNameItem supply these steps, and each Write decides their order and what a
 * failure means.
 */
#include "jobheader/pjlnames.h"

#include <vector>

#include "base/strutil.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"
#include "jobheader/pjlquality.h"
#include "model/charcheck.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// The document name and the prompt's job name are fetched through a buffer of this many wide
// characters (260 and the terminator).
constexpr size_t kNameUnits = 261;
// The prompt's answer is used only when its stored size is at most this many bytes.
constexpr DWORD kPromptNameMaxBytes = 522;

}  // namespace

// Picks the model feature whose limits and character rules apply; both settings must match for the
// Ponly variant.
std::string CPJLNameItem::GetLimitFeature() {
    return IsSetting("pfsst_DeviceType", "Printer") && IsSetting("pfsst_PJLDocNameSameAsMF_Ponly", "True")
               ? "MFPJLInfo_Ponly"
               : "PJLInfo";
}

// Uses the first *MaxLength: value listed. A missing, non-decimal or larger value than a WORD
// holds, such as 65536, returns false and leaves limit untouched.
bool CPJLNameItem::ReadNameLimit(const std::string& limitFeature, const char* option, WORD& limit) {
    std::vector<std::string> values;
    uint32_t value = 0;
    if (!manager_ || FAILED(manager_->GetOptionAttributeList(limitFeature, option, "*MaxLength:", values)) ||
        values.empty() || !ParseUnsignedDecimalA(values.front().c_str(), &value) || value > 0xFFFF) {
        return false;
    }
    limit = static_cast<WORD>(value);
    return true;
}

// Both a missing job record and a failed fetch give an empty name, so callers cannot tell them
// from an empty title.
std::u16string CPJLNameItem::ReadDocumentName() {
    if (!jobInfo_) {
        return std::u16string();
    }
    std::vector<WCHAR> buffer(kNameUnits, 0);
    if (!jobInfo_->GetStringW(JI_DOCUMENT_NAME, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)))) {
        return std::u16string();
    }
    return AccountFieldText(buffer.data(), buffer.size());
}

// The unit depends on the encoding: UTF-16 units for UTF-8 output, otherwise bytes in the device
// code page, where a double-byte character counts as two.
bool CPJLNameItem::GetNameLength(const std::u16string& name, size_t& length) {
    if (IsUtf8()) {
        length = name.size();
        return true;
    }
    // WideCharToMultiByte returns 0 for an empty input, which would look like a failure below.
    if (name.empty()) {
        length = 0;
        return true;
    }
    const int bytes = WideCharToMultiByte(GetDeviceCodePage(manager_), 0, name.data(), static_cast<int>(name.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return false;
    }
    length = static_cast<size_t>(bytes);
    return true;
}

// A length equal to the limit still passes.
bool CPJLNameItem::IsOverLimitOnPrinter(size_t length, WORD limit) {
    return IsSetting("pfsst_DeviceType", "Printer") && length > limit &&
           !IsSetting("pfsst_PJLDocNameSameAsMF_Ponly", "True");
}

// Without a manager there are no character rules to consult, so the name is refused.
bool CPJLNameItem::PassesCharacterCheck(const std::string& feature, const char* option, const std::u16string& name) {
    if (!manager_) {
        return false;
    }
    CMgrCharCheckSource source(manager_);
    CCheckStringCode check(&source, feature, option);
    return check.Check(name, false);
}

bool CPJLNameItem::IsFeatureSetKw() { return IsSetting("pfsst_FeatureSet", "KW"); }

// ---------------------------------------------------------------------------------------------

void CPJLItem_JOBNAME::Write(std::string& out) {
    const int type = GetJobTypeCode();
    // Only these four job types carry a job name.
    if (type != JOB_TYPE_SECURE && type != JOB_TYPE_SAMPLE && type != JOB_TYPE_DELAYED && type != JOB_TYPE_MAILBOX) {
        return;
    }
    std::u16string name;
    if (IsSetting("RetrieveDocType", "Manual")) {
        // A name the user typed is checked against the device's job-name characters always.
        if (!manager_ || FAILED(manager_->GetOptionW("RetrieveDocName", name))) {
            name.clear();
        }
        if (!PassesCharacterCheck("PJLInfo", "JOBNAME", name)) {
            return;
        }
    } else {
        const std::string limitFeature = GetLimitFeature();
        WORD limit = 0;
        if (!ReadNameLimit(limitFeature, "JOBNAME", limit)) {
            return;
        }
        // The limit is stored before CheckStringRule tests a name against the same rule.
        SetStringRuleMaxLength(STRRULE_JOBNAME, limit);
        name = ReadDocumentName();
        size_t length = 0;
        WORD result = STRRULE_OK;
        if (!GetNameLength(name, length) || IsOverLimitOnPrinter(length, limit) ||
            !CheckStringRule(STRRULE_JOBNAME, name, result)) {
            // A name that fails is cleared rather than cut, and the empty test further down then
            // ends the item.
            name.clear();
        }
        if (!name.empty() && IsFeatureSetKw() && !PassesCharacterCheck(limitFeature, "JOBNAME", name)) {
            return;
        }
    }
    if (name.empty()) {
        return;
    }
    // Compact mode sends the job name under the ACNA key.
    if (mode_ == PJL_MODE_COMPACT) {
        WriteJobAttrW(out, "ACNA", name);
    } else {
        WritePjlJobName(out, name);
    }
}

void CPJLItem_ACNA::Write(std::string& out) {
    // The name typed at the authentication prompt goes out as it was given.
    if (jobInfo_ && jobInfo_->GetMemberSize(JI_PROMPT_ACNA) <= kPromptNameMaxBytes) {
        // If either fetch fails, control drops to the document name below.
        std::vector<WCHAR> buffer(kNameUnits, 0);
        const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
        // The answer counts only when it is valid and fits the buffer whole.
        if (jobInfo_->GetPromptAnswerW(JI_PROMPT_ACNA, buffer.data(), bytes) &&
            jobInfo_->GetStringW(JI_PROMPT_ACNA, buffer.data(), bytes)) {
            WriteJobAttrW(out, "ACNA", AccountFieldText(buffer.data(), buffer.size()));
            return;
        }
    }
    const std::string limitFeature = GetLimitFeature();
    WORD limit = 0;
    if (!ReadNameLimit(limitFeature, "ACNA", limit)) {
        return;
    }
    SetStringRuleMaxLength(STRRULE_ACNA_DOCNAME, limit);
    std::u16string name = ReadDocumentName();
    size_t length = 0;
    // A line break is refused because it would end the PJL line in the middle of the name.
    if (!GetNameLength(name, length) || IsOverLimitOnPrinter(length, limit) ||
        name.find_first_of(u"\r\n") != std::u16string::npos) {
        return;
    }
    WORD result = STRRULE_OK;
    if (!CheckStringRule(STRRULE_ACNA_DOCNAME, name, result)) {
        return;
    }
    // This check runs last and only for KW; a refused name writes no line.
    if (IsFeatureSetKw() && !PassesCharacterCheck(limitFeature, "ACNA", name)) {
        return;
    }
    WriteJobAttrW(out, "ACNA", name);
}

void CPJLItem_MDOC::Write(std::string& out) {
    const int type = GetJobTypeCode();
    std::string value;
    // Fax and form jobs are left out, and a sequence number that cannot be read writes nothing.
    if (type == JOB_TYPE_FAX || type == JOB_TYPE_FORM || !ReadPjlSetting(manager_, "NumberInSequence", value)) {
        return;
    }
    WriteJobAttr(out, "MDOC", value);
}

void AddJobNamePjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::ACNA, &MakePjlItem<CPJLItem_ACNA>);
    table.Register(PjlItemId::JobName, &MakePjlItem<CPJLItem_JOBNAME>);
    table.Register(PjlItemId::MDOC, &MakePjlItem<CPJLItem_MDOC>);
}

}  // namespace Kwpf
