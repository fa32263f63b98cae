// The invocations of the procedure server, in the order it holds them.
#include "common/invocation.h"

#include "common/invocations.h"

namespace Kwpf {

std::vector<std::unique_ptr<CInvocation>> CreateProcServerInvocations() {
    std::vector<std::unique_ptr<CInvocation>> list;
    list.push_back(std::make_unique<CNupRotation>());
    list.push_back(std::make_unique<CInterposer>());
    list.push_back(std::make_unique<CVerticalRotation>());
    list.push_back(std::make_unique<CFitToPage>());
    list.push_back(std::make_unique<CDisableFrameNup>());
    list.push_back(std::make_unique<CImageShift>());
    list.push_back(std::make_unique<CSignatureImageShift>());
    list.push_back(std::make_unique<CPaperOrientation>());
    list.push_back(std::make_unique<CSetImageShiftmmper10>());
    list.push_back(std::make_unique<CColorBalance>());
    list.push_back(std::make_unique<CStapleForAFinisher>());
    list.push_back(std::make_unique<CExcelRotate>());
    list.push_back(std::make_unique<CDeviceBookletFrame>());
    list.push_back(std::make_unique<CSeparatorLocations>());
    list.push_back(std::make_unique<CSignatureAutoFit>());
    list.push_back(std::make_unique<CWaterMark>());
    return list;
}

std::unique_ptr<CInvocation> CreateFitToPageInvocation() { return std::make_unique<CFitToPage>(); }

}  // namespace Kwpf
