// The showing of the layout and watermark tabs.
#include "watermarktab/wmtabs.h"

#include "watermarktab/wmcontrols.h"

namespace Kwpf {

LRESULT CTabLayoutWatermark::OnSetActive(CMsgInfo& msg) {
    CheckCurrentWatermark(m_dataMgr, m_hWnd);
    SyncWatermarkPreviewSettings(m_dataMgr);
    return CDspTab::OnSetActive(msg);
}

}  // namespace Kwpf
