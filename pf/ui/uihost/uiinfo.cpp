// The host information of the displays.
#include "uihost/uiinfo.h"

#include "base/spoolinfo.h"
#include "uihost/callercontext.h"

namespace Kwpf {

namespace {
// The refusal bit differs by sheet kind: 0x20 is tested for a document sheet and 0x1 for a device
// sheet.
constexpr DWORD kDmNoPermission = 0x20;
constexpr DWORD kDpsNoPermission = 0x1;
constexpr DWORD kDmUserDefault = 0x40;
}  // namespace

CSystemUIInfo::CSystemUIInfo(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind)
    : m_sheetKind(sheetKind), m_comPropSheet(comPropSheet), m_param(param), m_callback(callback) {
    // Without a parameter block the member defaults stand: no printer, an empty name and no right
    // to change anything.
    if (!param) return;
    m_hasParam = 1;
    m_printer = param->hPrinter;
    if (param->pPrinterName) m_printerName = param->pPrinterName;
    DWORD refused = sheetKind == 2 ? kDpsNoPermission : kDmNoPermission;
    m_mayChange = (param->dwFlags & refused) ? 0 : 1;
}

void CSystemUIInfo::UpdateHost(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback) {
    m_comPropSheet = comPropSheet;
    m_callback = callback;
    // A null parameter block renews only the handle and the callback. The earlier block and the
    // permission taken from it stay, and the printer and its name are not touched in either case.
    if (!param) return;
    m_param = param;
    m_hasParam = 1;
    DWORD refused = m_sheetKind == 2 ? kDpsNoPermission : kDmNoPermission;
    m_mayChange = (param->dwFlags & refused) ? 0 : 1;
}

bool CSystemUIInfo::GetHelpFilePath(std::u16string& path) {
    std::u16string found = FindDependentFileByExtension(m_printer, u".chm");
    if (found.empty()) return false;
    path = found;
    return true;
}

int CSystemUIInfo::GetOpenContext(HWND window, int* detail) {
    // 10 doubles as the mark for "not classified yet", so a classification that itself yields 10
    // is made again on the next call.
    if (m_openContext == 10) {
        int requested = 3;
        if (m_hasParam) {
            if (m_sheetKind == 2) {
                requested = 0;
            } else {
                // For a document sheet, dwFlags 0x60 contains bit 0x40 and asks for 1, while 0x20
                // alone asks for 2.
                requested = (m_param->dwFlags & kDmUserDefault) ? 1 : 2;
            }
        }
        int extra = 0;
        m_openContext = DetermineCallerContext(window, GetPrinterDriverName(m_printer), requested, &extra);
        m_openDetail = extra;
    }
    if (detail) *detail = m_openDetail;
    return m_openContext;
}

CPrintingUIInfo::CPrintingUIInfo(HANDLE printer) : CSystemUIInfo(nullptr, nullptr, nullptr, 1) {
    m_printer = printer;
    if (!printer) return;
    CPrinterInfoBuffer record(printer, 4);
    if (record.Fetch() && record.GetBuffer()) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(record.GetBuffer());
        if (info->pPrinterName) m_printerName = info->pPrinterName;
    }
    // The base constructor got no parameter and left this at 0. Permission depends only on having
    // a printer handle, not on whether its name could be fetched.
    m_mayChange = 1;
}

}  // namespace Kwpf
