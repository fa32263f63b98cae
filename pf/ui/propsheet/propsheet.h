// The printing-preferences and printer-properties sheets as the driver core asks for them: the
// pages of the DOCPROP or DEVPROP layout root, made and torn down with the core's callbacks,
// and what an apply finishes (document-properties file, preference marker, output bin, public
// DEVMODE, stores, cached capabilities). Also the per-user values of the printer's status
// program and its launcher.
#pragma once
#include <windows.h>
#include <win/oemui.h>

#include <memory>
#include <string>
#include <vector>

#include "uihost/uiinfo.h"

namespace Kwpf {

class CDspBase;
class IDataMgr;

// The sub-key of the printer's per-user key that a sheet or status page names.
struct BidiUserKey {
    HANDLE printer = nullptr;
    std::u16string subKey;
};

// What opening a document sheet in an Internet Explorer protected-mode process removes of the
// printer's per-user data: the setting stores only (NonDev, UserInfo, DriverSettings, QRZInfo).
bool RemoveProtectedModeSettings(HANDLE printer);

// "ReferenceCounter" plus one; true when written.
bool IncrementBidiReferenceCounter(const BidiUserKey& key);
// "ReferenceCounter" minus one; false, writing nothing, when it cannot be read or is 0.
bool DecrementBidiReferenceCounter(const BidiUserKey& key);
// The status program's values (DeviceAddress, SNMPCNString, DataFileName, SorrelFileName,
// HelpFileID, PollingInterval, in that order); the first source or write that fails ends it
// with false.
bool WriteBidiStatusSettings(const BidiUserKey& key, IDataMgr* dataMgr);

class CPropSheet {
public:
    CPropSheet(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind, IDataMgr* dataMgr);
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;

    virtual ~CPropSheet();
    virtual LONG OnInit();
    virtual LONG OnSetResult(PPROPSHEETUI_INFO info, PSETRESULT_INFO result);
    virtual LONG OnDestroy();
    virtual LONG CreateTabs();

    // The core's callbacks: INIT, GET_INFO_HEADER, DESTROY, SET_RESULT. The value is also put in
    // the PROPSHEETUI_INFO's Result.
    LONG HandlePropSheetUI(PPROPSHEETUI_INFO info, LPARAM lParam);

    CSystemUIInfo& GetUIInfo() { return m_uiInfo; }
    size_t PageCount() const { return m_pages.size(); }

protected:
    CSystemUIInfo m_uiInfo;
    IDataMgr* m_dataMgr;
    std::vector<CDspBase*> m_pages;
};

class CDocumentPropSheet : public CPropSheet {
public:
    CDocumentPropSheet(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind,
                       IDataMgr* dataMgr);
    ~CDocumentPropSheet() override;
    LONG OnInit() override;
    LONG OnDestroy() override;

private:
    BidiUserKey* m_bidiKey = nullptr;
};

class CDevicePropSheet : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
    ~CDevicePropSheet() override;
};

// Starts the printer's status program (description keyword "*BidiEXE:" in the description's
// folder) for the printer.
class CBidiExe {
public:
    CBidiExe() = default;
    virtual ~CBidiExe() = default;
    bool Initialize(IDataMgr* dataMgr);
    // The printer name reaches the program as one argument however it is spelt: it is quoted
    // with the command-line rules of the C runtime (quotes and backslashes before them escaped),
    // so quotes and blanks in it cannot add arguments.
    virtual bool Launch(bool update);

    const std::u16string& GetProgramPath() const { return m_programPath; }
    // The parameters Launch passes: the quoted printer name, then " -u" for an update.
    std::u16string BuildParameters(bool update) const;
    // One command-line argument as the C runtime splits a command line: in quotes, with each
    // quote and the backslashes before it escaped.
    static std::u16string QuoteArgument(const std::u16string& text);

private:
    HANDLE m_printer = nullptr;
    std::u16string m_printerName;
    std::u16string m_programPath;
};

}  // namespace Kwpf
