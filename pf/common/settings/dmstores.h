// The stores that keep values one by one (private DEVMODE, non-DEVMODE, user information,
// temporary) and the PostScript printer-data store that keeps its values as one package and
// publishes the accounting settings.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/keysnapshot.h"
#include "settings/preservation.h"

namespace Kwpf {

class CDevicePortal;

// "OEMDM_MUST": the values live in the private DEVMODE's data area; only a saved setting
// (code 2) is written or read one by one.
class CPreservation_Devmode : public CPreservation {
public:
    bool PassOverName() override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
    // Sorted by the "*DMOrder:" texts.
    void OrderLayout(std::vector<LayoutEntry>& entries) override;
    // The area is the data of the private part in the caller's DEVMODE, which may be shorter
    // than the layout: a part made while the description had fewer settings in it (a stored
    // default keeps its size). Its slots beyond `size` read as from zero bytes and are not
    // written.
    bool AttachBuffer(BYTE* area, DWORD size) override;
};

// "OEMDM": printer data "NonDev", the per-user "NonDev" key, saved settings and the
// document-properties file.
class CPreservation_NonDev : public CPreservation {
public:
    ~CPreservation_NonDev() override;
    bool PassOverName() override;
    bool Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
              const char* featureType, const char* featureProperty, bool writeCache) override;
    bool Load(HANDLE printer, int code, int kind) override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
    // Per-user values count only while "PrinterPreference" is "True".
    bool ReadUserValue(const std::u16string& section, const std::u16string& name, std::u16string& text) override;
    // "SpecialPagesSummary" is kept as the bytes of its hexadecimal text.
    bool ReadPrinterDataValue(const std::u16string& section, const std::u16string& name,
                              std::u16string& text) override;
    bool WritePrinterDataValue(const std::u16string& section, const std::u16string& name,
                               const std::u16string& value) override;
    virtual bool LoadUserValues();

    // Moves an older REG_SZ "SpecialPagesSummary" to the binary "SpecialPagesSummary_Ex".
    void MigrateSpecialPagesSummary(HANDLE printer);

private:
    // A value of the printer's "NonDev" key as GetPrinterDataString / GetPrinterDataBinary
    // give it, from the key's values read at once when the first is needed; a value of another
    // key is read on its own.
    bool ReadNonDevString(const std::u16string& section, const std::u16string& name, std::u16string& text);
    bool ReadNonDevBinary(const std::u16string& section, const std::u16string& name, std::vector<BYTE>& data);
    // WritePrinterDataValue's own write.
    bool WriteNonDevValue(const std::u16string& section, const std::u16string& name, const std::u16string& value);
    const CPrinterDataSnapshot* PrinterValues();
    void DropPrinterValues();

    std::map<std::u16string, std::u16string> userValues_;
    // The printer's "NonDev" values as they were at the first read after the store was loaded
    // or bound; a value the store writes is read again after the write. A value another handle
    // writes while the store is in use is seen at the store's next load, as it is for a value
    // the store had already read before that write.
    CPrinterDataSnapshot printerValues_;
    bool printerValuesTried_ = false;
    HANDLE printerValuesPrinter_ = nullptr;
};

// "EXTERNAL" / "DOC_PROPERTY": "UserInfo" in printer data and per user.
class CPreservation_UserInfo_DocProp : public CPreservation {
public:
    bool PassOverName() override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;

    // "UserInfo", then "NonDev", then the default (models that kept "MailNotify" there).
    bool ReadUserValueWithNonDev(const std::u16string& name, std::u16string& text);
    bool ReadPrinterDataValueWithNonDev(const std::u16string& name, std::u16string& text);
};

// "EXTERNAL" / "PRINTER_PROPERTY" and "EXTERNAL" / "POPUP": read per user only.
class CPreservation_UserInfo_UserOnly : public CPreservation {
public:
    bool PassOverName() override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
};

// "TEMPORARY": never written; values start from the defaults and live in memory.
class CPreservation_Temp : public CPreservation {
public:
    bool PassOverName() override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
};

// "PRINTERDATA": the whole data area as the masked package "PackageData_DriverSettings_Ex" in
// printer data "DriverSettings"; the accounting settings also go through a CDevicePortal.
class CPreservation_PrinterData_PS : public CPreservation {
public:
    CPreservation_PrinterData_PS();
    ~CPreservation_PrinterData_PS() override;
    bool Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
              const char* featureType, const char* featureProperty, bool writeCache) override;
    void WriteKeywordCache(HANDLE printer, const LayoutEntry* entries, DWORD count) override;
    HRESULT SetValue(BYTE* area, const char* name, const char* text) override;
    HRESULT GetValue(BYTE* area, const char* name, std::string& text) override;
    HRESULT GetValueBytes(const char* name, std::vector<BYTE>& bytes) override;
    // Reads the package as a question for any name would.
    bool PassOverName() override;
    bool Save(HANDLE printer, int code) override;
    bool Load(HANDLE printer, int code, int kind) override;
    void FlushPendingValues() override;
    void ResetStates() override;
    void SetStates(int state) override;
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
    bool DeleteLegacyValues(HANDLE printer, int place) override;
    // True when the older data are carried over into the pending values or there are none to
    // carry; only then may they be deleted.
    virtual bool MigrateOldPackage(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
                                   const char* featureType, const char* featureProperty);

    // Reads every old value object's text from the old package into the pending values.
    bool KeepOldValues(const BYTE* oldPackage);
    bool WritePackage(int code);
    bool LoadPackage(int code);

    CDevicePortal* GetPortal() const { return portal_.get(); }
    const std::map<std::u16string, std::u16string>& GetPendingValues() const { return pending_; }

private:
    // Reads the package before the first value is read or set, unless it was looked for.
    void EnsurePackageTried();
    bool IsPostScriptPdl();
    void DeleteLegacyWithAllAccess();

    std::unique_ptr<CDevicePortal> portal_;
    bool packageLoaded_ = false;
    // A package that could not be read is not asked for again at every value: the printer's
    // package changes only where this store writes it (which clears the mark) or where another
    // program saves the printer's settings, which a new load of the store (Load, a new mode)
    // looks for again, as it does after a package was read.
    bool packageTried_ = false;
    std::map<std::u16string, std::u16string> pending_;
    bool legacyAfterFlush_ = false;  // older values go once the pending ones are written
};

// The description's "*ModelID:" with the low four bits cleared; 0 when it has none.
DWORD GetStoreModelFamilyID(CDeviceDescription_PlugIn* description);

}  // namespace Kwpf
