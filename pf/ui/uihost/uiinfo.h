// What every display knows of the host it runs in: the printer, the host window, whether the
// settings may be changed, how the sheet was opened, the sheet kind and the core's property-sheet
// callback.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CSystemUIInfo {
public:
    // sheetKind: 1 document properties, 2 device properties. The may-change flag is the inverse of
    // DM_NOPERMISSION (sheet kind 1) or DPS_NOPERMISSION (sheet kind 2) in the parameter's flags;
    // without a parameter it is 0.
    CSystemUIInfo(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind);
    virtual ~CSystemUIInfo() = default;

    // The first of the printer driver's dependent files that is a ".chm"; false when none is.
    virtual bool GetHelpFilePath(std::u16string& path);

    // How the user interface was opened: 0 printer properties; 1 and 2 the printing preferences
    // of the user's default settings (1 when the host window's title is recognised, 2 when it is
    // not); 3 an application's document properties; 4 no property-sheet parameter; 10 anything
    // else. Classified on the first call over that window, kept afterwards; the extra value of
    // the classification goes to *detail when asked for.
    int GetOpenContext(HWND window, int* detail);
    // The kept classification (10 before the first GetOpenContext).
    int GetKeptOpenContext() const { return m_openContext; }

    HANDLE GetPrinter() const { return m_printer; }
    HWND GetHostWindow() const { return m_hostWindow; }
    void SetHostWindow(HWND window) { m_hostWindow = window; }
    const std::u16string& GetPrinterName() const { return m_printerName; }
    bool CanChangeSettings() const { return m_mayChange != 0; }
    bool HasParam() const { return m_hasParam != 0; }
    // A sheet built again (a new INIT) gets the core's handle, callback and parameter block of
    // that session, and that session's permission: those of an earlier one may be gone.
    void UpdateHost(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback);
    // The open-time rules make a whole sheet read-only this way.
    void SetMayChange(bool mayChange) { m_mayChange = mayChange ? 1 : 0; }
    int GetSheetKind() const { return m_sheetKind; }
    HANDLE GetComPropSheet() const { return m_comPropSheet; }
    POEMUIPSPARAM GetParam() const { return m_param; }
    PFNCOMPROPSHEET GetComPropSheetCallback() const { return m_callback; }

protected:
    HANDLE m_printer = nullptr;
    HWND m_hostWindow = nullptr;
    std::u16string m_printerName;
    BYTE m_mayChange = 0;
    int m_openContext = 10;
    int m_openDetail = 0;
    int m_sheetKind = 1;
    HANDLE m_comPropSheet = nullptr;
    POEMUIPSPARAM m_param = nullptr;
    PFNCOMPROPSHEET m_callback = nullptr;
    BYTE m_hasParam = 0;
};

// The host of dialogs shown at print time, without a sheet: sheet kind 1, no parameter; given a
// printer, its name (GetPrinterW level 4) and permission to change the settings.
class CPrintingUIInfo : public CSystemUIInfo {
public:
    explicit CPrintingUIInfo(HANDLE printer);
};

}  // namespace Kwpf
