// The job-information comment block of PostScript jobs: a versioned list of
// "@PJL COMMENT KWJOBINFO KEY=VALUE" lines between a BEGIN and an END line that describes the
// job (type, copies, duplex, colour, n-up, booklet, finishing) to the device.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"

namespace Kwpf {

class CPJLItem_KWJOBINFO : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;

private:
    bool Read(const char* feature, std::string& value);
    void WriteLine(std::string& out, const char* key, const std::string& value);

    void WriteCopies(std::string& out);
    void WriteDuplexType(std::string& out);
    void WriteColorMode(std::string& out);
    void WriteNup(std::string& out);
    void WriteBookletType(std::string& out);
    void WriteExtension(std::string& out);
    std::string NupOrderValue();
    std::string OrientationValue();
    std::string BindMarginValue();
};

}  // namespace Kwpf
