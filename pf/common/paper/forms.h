// User paper forms: the forms a user defines, kept either per Windows user in the registry
// (local forms) or in the spooler's forms database for every user and printer of the machine
// (common forms). One process-wide holder owns both stores; everybody reaches the forms through
// it, under the forms lock. Each form is a PaperSizeEntry; sizes are micrometres.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "paper/papersizerecord.h"
#include "settings/userregistry.h"

namespace Kwpf {

class IDeviceModelMgr;
class IDataMgr;
class CDeviceDescription_PlugIn;

// Which store a form lives in (also the record's kind).
using FormStoreKind = int32_t;
inline constexpr FormStoreKind kFormStoreCommon = 1;
inline constexpr FormStoreKind kFormStoreLocal = 2;

// The store bits of CForm::GetForms.
inline constexpr DWORD kFormBitsLocal = 1;
inline constexpr DWORD kFormBitsCommon = 2;
inline constexpr DWORD kFormBitsBoth = 3;

// What the caller may do to the forms database (0 until probed).
using FormDatabaseAccess = int32_t;
inline constexpr FormDatabaseAccess kFormAccessUnknown = 0;
inline constexpr FormDatabaseAccess kFormAccessNone = 1;       // a form cannot be added
inline constexpr FormDatabaseAccess kFormAccessAdd = 2;        // added, not changed
inline constexpr FormDatabaseAccess kFormAccessAddChange = 3;  // added and changed

// The paper type stored with a local form.
inline constexpr DWORD kFormPaperTypeNone = 0;
inline constexpr DWORD kFormPaperTypeEndOpeningEnvelope = 1;
inline constexpr DWORD kFormPaperTypeSideOpeningEnvelope = 2;

// The name of the form the access probe adds, changes and deletes.
inline constexpr const char16_t* kFormProbeName = u"FormForTryDBAccess";

// The spooler's forms calls for one printer handle; each answers the spooler's result. Owned
// by the common store alone, never through a base pointer.
class CFormDBAccess final {
public:
    explicit CFormDBAccess(HANDLE printer) : printer_(printer) {}
    CFormDBAccess(const CFormDBAccess&) = delete;
    CFormDBAccess& operator=(const CFormDBAccess&) = delete;

    virtual BOOL AddDatabaseForm(const FORM_INFO_1W& form);
    virtual BOOL DeleteDatabaseForm(const std::u16string& name);
    virtual BOOL EnumDatabaseForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
    virtual BOOL SetDatabaseForm(const std::u16string& name, const FORM_INFO_1W& form);
    virtual BOOL GetDatabaseForm(const std::u16string& name, BYTE* buffer, DWORD size, DWORD* needed);
    virtual void SetPrinterHandle(HANDLE printer);

private:
    HANDLE printer_;
};

// Base of both stores: the list of forms it lists, in the order read.
class CAbstractForm {
public:
    CAbstractForm(FormStoreKind kind, HANDLE printer, DWORD maxForms, const std::u16string& decimalSeparator);
    CAbstractForm(const CAbstractForm&) = delete;
    CAbstractForm& operator=(const CAbstractForm&) = delete;

    virtual ~CAbstractForm();
    virtual bool Add(const PaperSizeEntry& form) = 0;
    virtual bool Update(const PaperSizeEntry& form) = 0;
    virtual bool Delete(const PaperSizeEntry& form) = 0;
    virtual bool FindByName(const std::u16string& name, PaperSizeEntry& form);
    virtual bool FindByKeyword(const std::string& keyword, PaperSizeEntry& form);
    virtual bool AppendForms(std::vector<PaperSizeEntry>& out, DWORD which);
    virtual bool IsKindOf(const PaperSizeEntry& form);
    virtual bool Load() = 0;
    virtual bool Exists(const std::u16string& name, FormStoreKind kind, DWORD& flags) = 0;
    virtual bool CanModify(const PaperSizeEntry& form, FormDatabaseAccess access) = 0;
    virtual void SetPrinterHandle(HANDLE printer);
    virtual void SetDecimalSeparator(const std::u16string& separator);
    // The own list; the common store gives its other list when `which` is nonzero.
    virtual const std::vector<PaperSizeEntry>& GetFormList(DWORD which);
    virtual void SetForms(const std::vector<PaperSizeEntry>& forms);
    virtual std::string MakeKeyword(DWORD number) = 0;
    virtual DWORD GetMaxForms();
    virtual const std::u16string& GetDecimalSeparator();

    FormStoreKind GetKind() const { return kind_; }

protected:
    // The printer's description, looked up once for a whole load; null when it cannot be had.
    CDeviceDescription_PlugIn* FindDescription() const;

    std::vector<PaperSizeEntry> forms_;
    HANDLE printer_;
    std::u16string decimalSeparator_;
    FormStoreKind kind_;
    DWORD maxForms_;
};

// The forms of the current Windows user: one sub-key per form below the driver's per-user
// root, "CustomForms", named by the hexadecimal encoding of the form's name.
class CFormLocal : public CAbstractForm {
public:
    CFormLocal(HANDLE printer, DWORD maxForms, const std::u16string& decimalSeparator);

    bool Add(const PaperSizeEntry& form) override;
    bool Update(const PaperSizeEntry& form) override;
    bool Delete(const PaperSizeEntry& form) override;
    bool Load() override;
    bool Exists(const std::u16string& name, FormStoreKind kind, DWORD& flags) override;
    bool CanModify(const PaperSizeEntry& form, FormDatabaseAccess access) override;
    std::string MakeKeyword(DWORD number) override;

    const std::u16string& GetKeyPath() const { return keyPath_; }

private:
    bool Write(const PaperSizeEntry& form);

    std::u16string keyPath_;
    std::unique_ptr<CCurrentUserRegAccess> registry_;
};

// The forms of the spooler's forms database that count as this driver's common forms; the
// others (built-in forms, foreign printer forms, names beginning with "\", and every form past
// the maximum) are kept in the other list.
class CFormCommon : public CAbstractForm {
public:
    static constexpr size_t kReservedNameCount = 20;
    static constexpr UINT kFirstReservedNameId = 20110;

    // Reads the reserved names from the string libraries of the printer's description.
    CFormCommon(HANDLE printer, DWORD maxForms, const std::u16string& decimalSeparator);
    ~CFormCommon() override;

    bool Add(const PaperSizeEntry& form) override;
    bool Update(const PaperSizeEntry& form) override;
    bool Delete(const PaperSizeEntry& form) override;
    bool Load() override;
    bool Exists(const std::u16string& name, FormStoreKind kind, DWORD& flags) override;
    bool CanModify(const PaperSizeEntry& form, FormDatabaseAccess access) override;
    void SetPrinterHandle(HANDLE printer) override;
    const std::vector<PaperSizeEntry>& GetFormList(DWORD which) override;
    std::string MakeKeyword(DWORD number) override;

    const std::vector<std::u16string>& GetReservedNames() const { return reservedNames_; }

private:
    // The whole database as FORM_INFO_1W records in `buffer`; false when it has no forms or
    // cannot be read.
    bool EnumAll(std::vector<BYTE>& buffer, DWORD& count);
    bool IsReservedName(const std::u16string& name) const;

    std::vector<PaperSizeEntry> otherForms_;
    CFormDBAccess* access_;
    std::vector<std::u16string> reservedNames_;
};

// The process-wide holder of both stores. Every operation that touches the stores holds the
// forms lock (recursive) for its whole run.
class CForm {
public:
    // The holder, made on the first call; every call attaches the given manager.
    static CForm* GetInstance(IDeviceModelMgr* manager);

    CForm();
    CForm(const CForm&) = delete;
    CForm& operator=(const CForm&) = delete;

    virtual ~CForm();
    virtual bool AddForm(const PaperSizeEntry& form);
    virtual bool UpdateForm(const PaperSizeEntry& form);
    virtual bool DeleteForm(const PaperSizeEntry& form);
    virtual bool ReloadForms();
    virtual bool FindFormByName(const std::u16string& name, FormStoreKind kind, PaperSizeEntry& form);
    virtual bool FindFormByKeyword(const std::string& keyword, PaperSizeEntry& form);
    // Bit 2 (kFormBitsCommon): the common forms (`which` 0 the own list, 1 the other list),
    // then bit 1 (kFormBitsLocal): the local forms.
    virtual bool GetForms(std::vector<PaperSizeEntry>& out, DWORD storeBits, DWORD which);
    virtual bool FormExists(const std::u16string& name, FormStoreKind kind, DWORD& flags);
    virtual bool CanModifyForm(const PaperSizeEntry& form, FormDatabaseAccess access);
    // Probes the database on the first call and keeps the answer.
    virtual FormDatabaseAccess GetFormDatabaseAccess();
    virtual DWORD GetLocalFormCount();
    virtual DWORD GetCommonFormCount();
    virtual DWORD GetMaxLocalForms(IDataMgr* dataMgr);
    virtual DWORD GetMaxCommonForms(IDataMgr* dataMgr);
    // Creates the stores from the first manager (and loads them); later managers only hand
    // their printer handle and decimal separator to the stores.
    virtual bool Attach(IDeviceModelMgr* manager);

private:
    CAbstractForm* StoreOfKind(FormStoreKind kind);
    FormDatabaseAccess ProbeDatabase();

    std::vector<CAbstractForm*> stores_;
    FormDatabaseAccess access_ = kFormAccessUnknown;
};

// The forms database's records (FORM_INFO_1W, names behind them) into `buffer`, their count in
// `returned`; false when the spooler answers no forms or fails.
bool ReadDatabaseForms(HANDLE printer, std::vector<BYTE>& buffer, DWORD& returned);
// The same into a buffer made for the read: no byte is set before the spooler writes it.
bool ReadDatabaseForms(HANDLE printer, std::unique_ptr<BYTE[]>& buffer, DWORD& returned);

// The size of the forms database's form `formNumber` (its 1-based position, as dmPaperSize
// numbers the forms) as (shorter side, longer side) in tenths of a millimetre; false when the
// database has no such form.
bool DatabaseFormSize(HANDLE printer, DWORD formNumber, LONG* shorter, LONG* longer);

// The decimal value of a global attribute such as "*MaxLocalForm:"; 0 when absent or not a number.
DWORD ReadFormMaximum(const std::string& text);

}  // namespace Kwpf
