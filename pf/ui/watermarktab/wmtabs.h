// The layout and watermark tabs: each time they show they reconcile the current watermark with
// the stored ones.
#pragma once
#include <windows.h>

#include "dialogs/dsptab.h"

namespace Kwpf {

class CTabLayoutWatermark : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

class CTabWatermarkForm : public CTabLayoutWatermark {
public:
    using CTabLayoutWatermark::CTabLayoutWatermark;
};

}  // namespace Kwpf
