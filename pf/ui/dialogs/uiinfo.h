// What every display knows of the host it runs in: the printer, the host window, whether the
// settings may be changed, the sheet kind and the core's property-sheet callback. (How the sheet
// was opened is classified by the property sheet, which adds it here when it is built.)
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

    HANDLE GetPrinter() const { return m_printer; }
    HWND GetHostWindow() const { return m_hostWindow; }
    void SetHostWindow(HWND window) { m_hostWindow = window; }
    const std::u16string& GetPrinterName() const { return m_printerName; }
    bool CanChangeSettings() const { return m_mayChange != 0; }
    int GetSheetKind() const { return m_sheetKind; }
    HANDLE GetComPropSheet() const { return m_comPropSheet; }
    POEMUIPSPARAM GetParam() const { return m_param; }
    PFNCOMPROPSHEET GetComPropSheetCallback() const { return m_callback; }

private:
    friend class CPrintingUIInfo;

    HANDLE m_printer = nullptr;
    HWND m_hostWindow = nullptr;
    std::u16string m_printerName;
    BYTE m_mayChange = 0;
    int m_sheetKind = 1;
    HANDLE m_comPropSheet = nullptr;
    POEMUIPSPARAM m_param = nullptr;
    PFNCOMPROPSHEET m_callback = nullptr;
    BYTE m_hasParam = 0;
};

// The host information of dialogs shown at print time, without a sheet: made from the printer
// handle (its name from printer information level 4), and the settings may be changed.
class CPrintingUIInfo : public CSystemUIInfo {
public:
    explicit CPrintingUIInfo(HANDLE printer);
};

}  // namespace Kwpf
