// A control's own constraint handler: one that wraps the data manager's handler, answers the
// feature state of the one control that installed it and leaves everything else to the wrapped
// handler.
#pragma once
#include <memory>
#include <new>
#include <string>

#include "controls/ctrlbase.h"
#include "controls/dspinfo.h"
#include "model/datamgr.h"

namespace Kwpf {

// Makes the control's handler over the data manager's and binds the control's feature (as the
// layout names it) again through it; the control keeps the handler, which must outlive the
// binding's use of it.
template <class Handler>
void InstallOwnHandler(CCtrlBase* control, IDataMgr* dataMgr, const std::string& feature,
                       std::unique_ptr<ICstHandler>& kept) {
    if (!control || !dataMgr) return;
    std::unique_ptr<ICstHandler> handler(new (std::nothrow) Handler(dataMgr->GetCstHandler(), dataMgr));
    if (!handler) return;
    CDspInfo* binding = CDspInfo::Create(dataMgr, feature, handler.get());
    if (!binding) return;
    // The old binding goes first: it may still point at a handler kept before.
    control->SetDspInfo(binding);
    kept = std::move(handler);
}

}  // namespace Kwpf
