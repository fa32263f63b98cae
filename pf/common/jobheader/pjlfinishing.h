// Job-header items of what happens to the printed sheets: finisher use, stapling, punching,
// folding, booklet making (subsets, binding edge, trimming, square fold) and offset stacking.
// Trimming, square fold and offset stacking are written for PostScript headers as well; the
// others only for the PCL and ZRN kinds.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "jobheader/pjlgate.h"

namespace Kwpf {

class CPJLItem_FINISH : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_STAPLE : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_PUNCH : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_PNHN : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_FOLD : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_BKLT : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

// The booklet gate of BKDN and BKSG: the standard gate, a booklet layout (or none readable) and
// a booklet finishing that is not "Off" (or none readable).
class CPJLBookletItem : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;

protected:
    bool PassesBookletGate();
};

class CPJLItem_BKDN : public CPJLBookletItem {
public:
    using CPJLBookletItem::CPJLBookletItem;
    void Write(std::string& out) override;
};

class CPJLItem_BKSG : public CPJLBookletItem {
public:
    using CPJLBookletItem::CPJLBookletItem;
    void Write(std::string& out) override;
};

// Writes the maker's booklet count (the int32_t that MakeWithData hands over); nothing when
// the maker has none.
class CPJLItem_BKTP : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_TRMR : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
    // Half the long edge of the standard paper size in tenths of a millimetre, less the trim
    // width; 0 when a setting or the paper's dimension cannot be read.
    int32_t GetTrimmedWidth();
};

class CPJLItem_SQFD : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_JOBOFFSET : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;

private:
    // Whether the paper, the output size and the finishing leave offset stacking possible.
    bool CanOffset();
    // Whether the value is in the option list of the constraint macro; evaluated is false (and
    // the answer true) when the macro cannot be evaluated.
    bool IsInMacroList(const char* macro, const std::string& value, bool& evaluated);
};

}  // namespace Kwpf
