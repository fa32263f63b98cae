// The six paper sizes for which the user keeps margins of their own
// ("MarginsEntry1_PaperSize" to "MarginsEntry6_PaperSize"). Options are "NotDefined" and
// PaperSize's sizes; the stored value is a paper code, not a keyword: 0 for "NotDefined", the
// "*DdmMap:" number of a fixed size, or 20000 and above a code made from a common form's name.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "paper/papersize.h"

namespace Kwpf {

// The code stored for a common form shown as `displayName` ("<name> (<size>)"): the check
// value of the text before its last "(" and one zero character, raised by 20000 when below
// 20000; 0 when the name has no "(" or begins with it.
DWORD CommonFormCode(const std::u16string& displayName);

class CFeature_MarginsPaperSize : public CFeature_PaperSize_Common {
public:
    CFeature_MarginsPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                              const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;              // 1
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    HRESULT GetOptionImpl(PCSTR* option) override;                                                // 17
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                  // 19
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                  // 21

private:
    // The stored code of an option as decimal text; false when the option has none.
    bool CodeText(PCSTR option, std::string& code);
    // PaperSize's fixed sizes filtered as in this feature's list.
    bool FixedSizes(std::vector<PCSTR>& options);

    std::u16string notDefinedName_;
    std::string current_;
    std::vector<PCSTR> options_;
};

}  // namespace Kwpf
