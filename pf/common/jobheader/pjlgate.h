// The base of the job-header items that write the sheet handling of PCL and ZRN jobs (paper
// path, finishing, perfect binding): the two gates that keep them out of headers where the
// device would not use them, and the plain reads of the current settings.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"

namespace Kwpf {

class CPJLGatedItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;

protected:
    // Fax and form jobs carry none of these attributes.
    bool PassesJobGate() const;
    // The job gate, and nothing for PostScript headers.
    bool PassesStandardGate() const;
    // The current option of a feature; false (and an empty text) when it cannot be read.
    bool Read(const char* feature, std::string& value);
    // The current option as a decimal number; false (and 0) when it cannot be read.
    bool ReadInt(const char* feature, int& value);
};

}  // namespace Kwpf
