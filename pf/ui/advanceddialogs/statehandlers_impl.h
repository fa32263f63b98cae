// The template part of statehandlers.h.
#pragma once
#include <new>

#include "controls/ctrlbase.h"
#include "controls/dspinfo.h"
#include "model/datamgr.h"

namespace Kwpf {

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
