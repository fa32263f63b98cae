/*
 * Builds five lists of option names that the constraint engine hides or dims, then checks a
 * special page's stored settings against them. Update empties the lists, turns the three dialog
 * flags on, runs the collectors and puts the flags back. IsElementConstrained only reads the
 * lists, so its answers are as old as the last Update, and before the first one it finds nothing
 * constrained. CollectForbiddenOptions does the asking for each feature.
 */
#include "specialpages/spconstraintmgr.h"

#include <algorithm>

#include "model/cstresult.h"
#include "model/datamgr.h"
#include "specialpages/spelements.h"

namespace Kwpf {

namespace {

// Update pairs this table with its saved values by index, so its two loops and the array size of 3
// have to change together with it.
const char* const kDialogFlags[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog", "IsOpenAddExceptionsDialog"};

bool Contains(const std::vector<std::string>& list, const std::string& option) {
    return std::find(list.begin(), list.end(), option) != list.end();
}

}  // namespace

CSPConstraintMgr& CSPConstraintMgr::GetInstance() {
    static CSPConstraintMgr manager;
    return manager;
}

CSPConstraintMgr::~CSPConstraintMgr() = default;

void CSPConstraintMgr::Update(IDataMgr* dataMgr) {
    coverOptions_.clear();
    coverPrintingOptions_.clear();
    exceptionDuplex_.clear();
    paperSizes_.clear();
    paperTypes_.clear();
    // Without a data manager the lists stay empty, so no page counts as constrained.
    if (!dataMgr) return;
    // The description's rules dim the options a special page must not use only while its
    // dialog is open; all three count as open for the length of the collection.
    std::string saved[3];
    for (int i = 0; i < 3; ++i) {
        dataMgr->GetOptionString(kDialogFlags[i], saved[i]);
        dataMgr->SetOptionString(kDialogFlags[i], "True");
    }
    CollectCoverOptions(dataMgr);
    CollectInsertOptions(dataMgr);
    CollectExceptionOptions(dataMgr);
    CollectPaperOptions(dataMgr);
    // Nothing between the two flag loops may return early, or the flags would stay at True after
    // the collection.
    for (int i = 0; i < 3; ++i) {
        dataMgr->SetOptionString(kDialogFlags[i], saved[i]);
    }
}

bool CSPConstraintMgr::IsElementConstrained(IDataMgr*, const CSPElement* element) const {
    if (!element) return false;
    switch (element->GetKind()) {
        // Both cover kinds are tested against the same lists; one match is enough.
        case SP_KIND_FRONT_COVER:
        case SP_KIND_BACK_COVER:
            return Contains(coverOptions_, element->GetCoverOptions()) ||
                   Contains(coverPrintingOptions_, element->GetPrintingOptions()) ||
                   Contains(paperSizes_, element->GetPaperSize()) || Contains(paperTypes_, element->GetPaperType());
        case SP_KIND_INSERT:
            return Contains(paperSizes_, element->GetPaperSize()) || Contains(paperTypes_, element->GetPaperType());
        case SP_KIND_EXCEPTION:
            return Contains(exceptionDuplex_, element->GetExceptionDuplex()) ||
                   Contains(paperSizes_, element->GetPaperSize()) || Contains(paperTypes_, element->GetPaperType());
        default:
            return false;
    }
}

void CSPConstraintMgr::CollectCoverOptions(IDataMgr* dataMgr) {
    CollectForbiddenOptions(dataMgr, "CoverOptions", coverOptions_);
    CollectForbiddenOptions(dataMgr, "CoverPrintingOptions", coverPrintingOptions_);
}

void CSPConstraintMgr::CollectInsertOptions(IDataMgr*) {}

void CSPConstraintMgr::CollectExceptionOptions(IDataMgr* dataMgr) {
    CollectForbiddenOptions(dataMgr, "ExceptionDuplex", exceptionDuplex_);
}

void CSPConstraintMgr::CollectPaperOptions(IDataMgr* dataMgr) {
    CollectForbiddenOptions(dataMgr, "SPPaperSize", paperSizes_);
    CollectForbiddenOptions(dataMgr, "SPPaperType", paperTypes_);
}

void CSPConstraintMgr::CollectForbiddenOptions(IDataMgr* dataMgr, const std::string& feature,
                                               std::vector<std::string>& list) {
    CCstOptionsInfo info;
    dataMgr->GetConstrainedOptions(0, 0, feature, info);
    for (const CstOptionRecord& record : info.GetList()) {
        // Records of other kinds are skipped. Options are appended, so a list that was not cleared
        // beforehand would keep entries from an earlier run.
        if (record.kind == CAK_HIDE || record.kind == CAK_DIMOUT) list.push_back(record.option);
    }
}

}  // namespace Kwpf
