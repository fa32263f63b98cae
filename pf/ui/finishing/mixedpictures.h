// The mixed-size dialog's picture of how the two sheet sizes come out: one whole picture chosen
// by a code made from the orientation, rotation, staple, punch and Z-fold settings (first
// pattern), or from the paper class, orientations, rotation and binding (second pattern).
#pragma once
#include <map>
#include <string>

#include "controls/ctlbitmap.h"

namespace Kwpf {

class IDataMgr;

// The first pattern's code of the current settings; -1 when a setting holds a value the code has
// no place for. A setting that cannot be read counts as its default ("None", "Off", "LeftBind",
// "Portrait", "Portrait", "Off", "Off", "A4"), read afresh every time.
int ComputeMixStateCode(IDataMgr* dataMgr);
// The picture of a first-pattern code: 55800 and on in the order of the pictures, 4096 and 4097
// the plain pictures; 0 for a code without a picture.
int MixBitmapOfCode(int code);
// The second pattern's code; 0 when the paper is neither small nor big or a setting cannot be read.
int ComputeMixSecondCode(IDataMgr* dataMgr);
// The picture of a second-pattern code; 0 for a code without a picture.
int MixSecondBitmapOfCode(int code);

class CBitmapCtrl_MixBitmap : public CBitmapCtrl {
public:
    CBitmapCtrl_MixBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl_MixBitmap() override;

    // The picture keeps its layout place and size.
    void MoveTo(const RECT& rect) override;
    // Redrawn at every refresh.
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;

    virtual int ComputeStateBitmapId();
    virtual void InitBitmapTable();

protected:
    // 56568 with "Orientation" "Portrait", else 56569.
    int PlainBitmapId();

    std::map<int, int> m_codes;
};

class CBitmapCtrl_MixBitmap_Second : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    ~CBitmapCtrl_MixBitmap_Second() override = default;
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;
};

// The class the mixed-size picture is built as, by the pattern and page language.
CCtrlBase* CreateMixBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);

}  // namespace Kwpf
