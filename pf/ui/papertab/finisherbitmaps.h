// The two small pictures of the Paper/Output tab that show what the finisher does to the job:
// picture A folding, Z-folded half sheets, booklet folding, staples or collation; picture B the
// punched holes. Each is one bitmap chosen from the settings at every refresh.
#pragma once
#include <string>

#include "controls/ctlbitmap.h"

namespace Kwpf {

// True when the mixed-size job uses its second layout pattern with the pages fitted to the
// orientation ("pfsst_MixSizeSettingPattern" "Second", "FitToOrientation" "On",
// "EnableMixSizePrint" "True").
bool IsMixSizeSecondPattern(IDataMgr* dataMgr);

class CBitmapCtrl_FinisherSummaryA : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    // Whichever setting changed, the picture may differ.
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;

protected:
    bool m_mixedSize = false;
};

class CBitmapCtrl_FinisherSummaryB : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;

protected:
    bool m_mixedSize = false;
};

// The pictures' choices as plain functions of the settings (0: no picture).
int GetFinisherPictureA(IDataMgr* dataMgr, bool mixedSize);
int GetFinisherPictureB(IDataMgr* dataMgr, bool mixedSize);

}  // namespace Kwpf
