// The security-watermark product's part in an apply.
#include "bindings/qrzhandler.h"

#include <vector>

#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "entry/oemui.h"
#include "model/devicemodelmgr.h"
#include "settings/secwatermark.h"

namespace Kwpf {

// Makes no product handle yet; the first CheckConflict that finds a stored block does. The manager
// may be null, and both methods test for it.
CQrzHandler::CQrzHandler(HANDLE printer, IDeviceModelMgr* manager) : m_printer(printer), m_manager(manager) {}

CQrzHandler::~CQrzHandler() {
    if (m_handle) KwqrzReleaseHandle(m_handle);
}

bool CQrzHandler::IsInteractionEnabled() {
    if (!m_manager) return false;
    std::string allowed;
    // The comparison is exact, so "TRUE" does not count. A description that does not allow the
    // interaction ends here, before the registry and the disk are read.
    if (m_manager->GetGlobalAttributeString("*CapSupport_ENABLE_QRZ_INTERACTION:", allowed) != S_OK ||
        allowed != "True") {
        return false;
    }
    return KwqrzIsInstalled() && KwqrzIsPrinterRegistered(WStringToUtf8(GetPrinterDriverName(m_printer)));
}

int CQrzHandler::CheckConflict(HWND parent) {
    CQrzInfo* info = m_manager ? m_manager->GetQrzInfo() : nullptr;
    if (!info || info->GetData().empty()) return 1;
    const std::vector<BYTE> blob = info->GetData();
    // The handle is kept for later checks and released by the destructor; after a failed creation
    // the next check tries again.
    if (!m_handle) {
        CPrinterInfoBuffer record(m_printer, 4);
        std::string printerName;
        // When the printer record cannot be read, the handle is still requested, with an empty
        // printer name.
        if (record.Fetch() && record.GetBuffer()) {
            const auto* printer = reinterpret_cast<const PRINTER_INFO_4W*>(record.GetBuffer());
            if (printer->pPrinterName) printerName = WStringToUtf8(printer->pPrinterName);
        }
        const std::string driverName = WStringToUtf8(GetPrinterDriverName(m_printer));
        m_handle = KwqrzCreateHandle(printerName.c_str(), driverName.c_str(),
                                     IsPostScriptCoreProcess() ? "PS" : "PCL", 0);
    }
    std::vector<QrzDriverSetting> records;
    const int32_t count = m_handle ? KwqrzGetNumOfIDs(m_handle) : 0;
    // Only counts from 1 to 4095 are used; a failure value such as -1, or a larger count, leaves
    // the list empty.
    if (count > 0 && count < 4096) {
        records.resize(static_cast<size_t>(count));
        for (auto& r : records) r.size = sizeof(QrzDriverSetting);
        if (!KwqrzGetIDList(m_handle, records.data())) records.clear();
    }
    // An empty list is replaced by one zeroed record, so the product gets a valid address. If no
    // handle could be made and no other one keeps the library loaded, the call gives -1 and warns.
    QrzDriverSetting none{};
    return KwqrzCheckConflict(m_handle, records.empty() ? &none : records.data(), blob.data(),
                              static_cast<int32_t>(blob.size()), parent);
}

}  // namespace Kwpf
