// The private part of a new DEVMODE, made as the configuration plug-in makes it when the core
// asks for a default DEVMODE. Header only: the programs that use it link the framework, the
// support library does not.
#pragma once
#include <windows.h>

#include <vector>

#include "devmode/devmodehandler.h"
#include "model/devicemodelmgr.h"

namespace KwTest {

// `probe` is a manager already started over the core the public part belongs to; `part` gets
// the handler's size and the default settings. The handler's answer is returned.
inline HRESULT BuildDefaultPrivatePart(HANDLE printer, DEVMODEW* publicDevmode, Kwpf::CDeviceModelMgr& probe,
                                       std::vector<BYTE>& part) {
    Kwpf::CDevmodeHandler handler(printer, Kwpf::kHandlerSideConfiguration);
    part.assign(handler.GetPrivateDevmodeSize(), 0);
    OEMDMPARAM request{};
    request.cbSize = sizeof(request);
    request.hPrinter = printer;
    request.pPublicDMIn = publicDevmode;
    request.pOEMDMOut = part.data();
    request.cbBufSize = static_cast<DWORD>(part.size());
    return handler.BuildDefault(&request, &probe);
}

}  // namespace KwTest
