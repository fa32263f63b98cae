// The host information of the displays.
#include "dialogs/uiinfo.h"

#include "base/spoolinfo.h"

namespace Kwpf {

namespace {
constexpr DWORD kDmNoPermission = 0x20;
constexpr DWORD kDpsNoPermission = 0x1;
}  // namespace

CSystemUIInfo::CSystemUIInfo(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind)
    : m_sheetKind(sheetKind), m_comPropSheet(comPropSheet), m_param(param), m_callback(callback) {
    if (!param) return;
    m_hasParam = 1;
    m_printer = param->hPrinter;
    if (param->pPrinterName) m_printerName = param->pPrinterName;
    DWORD refused = sheetKind == 2 ? kDpsNoPermission : kDmNoPermission;
    m_mayChange = (param->dwFlags & refused) ? 0 : 1;
}

bool CSystemUIInfo::GetHelpFilePath(std::u16string& path) {
    std::u16string found = FindDependentFileByExtension(m_printer, u".chm");
    if (found.empty()) return false;
    path = found;
    return true;
}

}  // namespace Kwpf
