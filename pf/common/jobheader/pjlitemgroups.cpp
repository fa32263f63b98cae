// Every group of job-header items that the standard table holds. A group that is not listed
// here writes nothing in the header.
#include "jobheader/jobheader.h"

namespace Kwpf {

void AddStandardPjlItems(CPjlItemTable& table) {
    AddFramingPjlItems(table);
    AddJobIdentityPjlItems(table);
    AddJobInfoCommentPjlItems(table);
    AddPaperPjlItems(table);
    AddFinishingPjlItems(table);
    AddPerfectBindingPjlItems(table);
    AddImageQualityPjlItems(table);
    AddScreeningPjlItems(table);
    AddJobNamePjlItems(table);
    AddOutputPjlItems(table);
}

}  // namespace Kwpf
