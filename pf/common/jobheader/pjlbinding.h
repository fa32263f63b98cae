// The job-header item of perfect binding (a glued book: a body of sheets wrapped in a cover and
// trimmed): the binding edge and trim, the sizes of body, finished book and cover, how the cover
// is printed and fed, and the operator's fine adjustments. Written for every PDL kind.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "jobheader/pjlgate.h"

namespace Kwpf {

class CPJLItem_PerfectBinding : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;

    // Reads the size kinds, the sizes, the cut method and the binding position; false at the
    // first that cannot be had.
    bool GatherSettings();
    // "FORMALSIZE" when the feature's paper size is in the macro's option list, "CUSTOM" when
    // it is not; false when the feature cannot be read or the macro cannot be evaluated.
    bool GetSizeKind(const char* feature, const char* macro, std::string& kind);

    void WriteBookBlock(std::string& out);
    void WriteCover(std::string& out);
    void WriteAdjustments(std::string& out);

private:
    void WriteNumber(std::string& out, const char* key, int64_t value);
    bool IsRightBind() const { return bindingPosition_ == "RightBind"; }

    std::string finishingKind_;
    std::string coverKind_;
    std::string bodyKind_;
    // Short side, then long side, in tenths of a millimetre.
    int finishingSize_[2] = {0, 0};
    int coverSize_[2] = {0, 0};
    int bodySize_[2] = {0, 0};
    std::string cutMethod_;
    std::string bindingPosition_;
};

}  // namespace Kwpf
