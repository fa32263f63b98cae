/*
 * Decides by job type and header kind whether an item may write, and reads settings so that a
 * missing manager or a failed call leaves an empty text or 0 behind, never a value from an earlier
 * read.
 */
#include "jobheader/pjlgate.h"

#include "model/devicemodelmgr.h"

namespace Kwpf {

bool CPJLGatedItem::PassesJobGate() const {
    const int type = GetJobTypeCode();
    return type != JOB_TYPE_FAX && type != JOB_TYPE_FORM;
}

bool CPJLGatedItem::PassesStandardGate() const { return pdlKind_ != PDL_KIND_PS && PassesJobGate(); }

bool CPJLGatedItem::Read(const char* feature, std::string& value) {
    value.clear();
    if (!manager_ || FAILED(manager_->GetOptionString(feature, value))) {
        value.clear();
        return false;
    }
    return true;
}

bool CPJLGatedItem::ReadInt(const char* feature, int& value) {
    value = 0;
    if (!manager_ || FAILED(manager_->GetOptionInt(feature, value))) {
        value = 0;
        return false;
    }
    return true;
}

}  // namespace Kwpf
