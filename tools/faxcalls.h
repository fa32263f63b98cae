// The calls a sheet made to the device's direct-fax library, as the library's stand-in records
// them, so that a scripted run can print them.
#pragma once
#include <windows.h>

#include <string>

namespace KwHost {

class FaxLibraryCalls {
public:
    // Holds the library installed in the driver folder (if any) for the whole sheet and empties
    // its record: the plug-in loads and frees it on its own, and the record lives as long as the
    // library stays loaded.
    FaxLibraryCalls();
    ~FaxLibraryCalls();
    FaxLibraryCalls(const FaxLibraryCalls&) = delete;
    FaxLibraryCalls& operator=(const FaxLibraryCalls&) = delete;

    // The calls recorded since construction, one a line ("" without the library).
    std::string Recorded() const;

private:
    HMODULE m_library = nullptr;
};

}  // namespace KwHost
