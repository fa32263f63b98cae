// The invocations of the procedure server, in the order it holds them.
#include "common/invocation.h"

#include "common/invocations.h"

namespace Kwpf {

namespace {

// An invocation that knows the points it serves.
template <class T>
std::unique_ptr<CInvocation> Make() {
    auto invocation = std::make_unique<T>();
    invocation->serves = ServedPoints<T>();
    return invocation;
}

// What the served points of a class come to: its own methods, none for a class without any.
static_assert(ServedPoints<CInterposer>() == 0);
static_assert(ServedPoints<CWaterMark>() == (kServesEndSetup | kServesEndPageSetup | kServesShowPage));
static_assert(ServedPoints<CFitToPage>() ==
              (kServesEndProlog | kServesBeginSetup | kServesEndSetup | kServesBeginPageSetup | kServesEndPageSetup));

}  // namespace

std::vector<std::unique_ptr<CInvocation>> CreateProcServerInvocations() {
    std::vector<std::unique_ptr<CInvocation>> list;
    list.push_back(Make<CNupRotation>());
    list.push_back(Make<CInterposer>());
    list.push_back(Make<CVerticalRotation>());
    list.push_back(Make<CFitToPage>());
    list.push_back(Make<CDisableFrameNup>());
    list.push_back(Make<CImageShift>());
    list.push_back(Make<CSignatureImageShift>());
    list.push_back(Make<CPaperOrientation>());
    list.push_back(Make<CSetImageShiftmmper10>());
    list.push_back(Make<CColorBalance>());
    list.push_back(Make<CStapleForAFinisher>());
    list.push_back(Make<CExcelRotate>());
    list.push_back(Make<CDeviceBookletFrame>());
    list.push_back(Make<CSeparatorLocations>());
    list.push_back(Make<CSignatureAutoFit>());
    list.push_back(Make<CWaterMark>());
    return list;
}

std::unique_ptr<CInvocation> CreateFitToPageInvocation() { return std::make_unique<CFitToPage>(); }

}  // namespace Kwpf
