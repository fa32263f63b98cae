// The security-watermark product as a property-sheet page sees it on apply: whether the product
// takes part in this printer's settings, and whether the settings conflict with the product's
// stored block.
#pragma once
#include <windows.h>

#include "bindings/qrzbinding.h"

namespace Kwpf {

class IDeviceModelMgr;

class CQrzHandler {
public:
    CQrzHandler(HANDLE printer, IDeviceModelMgr* manager);
    CQrzHandler(const CQrzHandler&) = delete;
    CQrzHandler& operator=(const CQrzHandler&) = delete;
    virtual ~CQrzHandler();

    // The description allows the interaction ("*CapSupport_ENABLE_QRZ_INTERACTION:" "True"), the
    // product is installed and knows the printer's driver.
    virtual bool IsInteractionEnabled();
    // 1 when no block is stored (nothing to check); otherwise the product's answer: 0 a conflict
    // (the product told the user), -1 the check could not run (the binding told the user).
    virtual int CheckConflict(HWND parent);

private:
    HANDLE m_printer;
    IDeviceModelMgr* m_manager;
    QrzHandle m_handle = 0;
};

}  // namespace Kwpf
