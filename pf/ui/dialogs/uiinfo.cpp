// The host information of the displays.
#include "dialogs/uiinfo.h"

#include "base/spoolinfo.h"

namespace Kwpf {

namespace {
// Has the value of DM_NOPERMISSION; the next constant has that of DPS_NOPERMISSION.
constexpr DWORD kDmNoPermission = 0x20;
constexpr DWORD kDpsNoPermission = 0x1;
}  // namespace

CSystemUIInfo::CSystemUIInfo(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind)
    : m_sheetKind(sheetKind), m_comPropSheet(comPropSheet), m_param(param), m_callback(callback) {
    // CPrintingUIInfo passes null here, so the members keep their initial values until its own
    // constructor fills them.
    if (!param) return;
    m_hasParam = 1;
    m_printer = param->hPrinter;
    if (param->pPrinterName) m_printerName = param->pPrinterName;
    // The bit tested depends on the sheet kind: flags 0x20 bar changes for kind 1 but not for kind
    // 2, and 0x1 the reverse.
    DWORD refused = sheetKind == 2 ? kDpsNoPermission : kDmNoPermission;
    m_mayChange = (param->dwFlags & refused) ? 0 : 1;
}

bool CSystemUIInfo::GetHelpFilePath(std::u16string& path) {
    std::u16string found = FindDependentFileByExtension(m_printer, u".chm");
    if (found.empty()) return false;
    path = found;
    return true;
}

CPrintingUIInfo::CPrintingUIInfo(HANDLE printer) : CSystemUIInfo(nullptr, nullptr, nullptr, 1) {
    if (!printer) return;
    m_printer = printer;
    m_mayChange = 1;
    CPrinterInfoBuffer info(printer, 4);
    // If the fetch fails, the name stays empty while the handle and permission set above remain.
    if (info.Fetch()) {
        const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.GetBuffer());
        if (record->pPrinterName) m_printerName = record->pPrinterName;
    }
}

}  // namespace Kwpf
