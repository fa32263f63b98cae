// Makers of the Paper/Output tab's and the job-type dialogs' controls for the control tables.
#pragma once
#include <new>

#include "controls/ctrtables.h"

namespace Kwpf {

template <class Control>
CCtrlBase* MakePaperOutputCtrl(const CtrlTableArgs& a) {
    return new (std::nothrow) Control(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

// Buttons take the asking display's name as their dialog name.
template <class Button>
CCtrlBase* MakePaperOutputButton(const CtrlTableArgs& a) {
    return new (std::nothrow) Button(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
