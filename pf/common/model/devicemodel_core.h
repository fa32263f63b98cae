// The device models of what the driver core knows: the core model over the core's helper
// (GPD for the Unidrv core, PPD for the PostScript core) and the public view, which shows the
// public part of a DEVMODE as 18 features.
#pragma once
#include <windows.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "model/devicemodel.h"

namespace Kwpf {

// The core model: a thin layer over the core driver's helper, which it neither owns nor
// reference-counts. Every helper call is guarded: a helper that fails or throws makes the
// operation answer E_FAIL.
class CDeviceModel_GpdPpd : public Kwpf::CDeviceModel {
public:
    explicit CDeviceModel_GpdPpd(IPrintCoreHelper* helper);
    ~CDeviceModel_GpdPpd() override;

    HRESULT EnumFeatures(PCSTR** features, DWORD* count) override;
    HRESULT EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) override;
    HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) override;
    HRESULT GetOption(PCSTR feature, PCSTR* option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override;
    HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) override;
    HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override = 0;
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override = 0;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override = 0;
    void SaveFavoriteOptions(HANDLE printer, std::u16string favorite) override;
    void LoadFavoriteOptions(HANDLE printer, std::u16string favorite) override;
    // The features whose current options a favourite keeps: the core's features less the 18
    // public-view names and the PPD's installable options.
    virtual bool EnumUserFeatures(std::vector<std::string>& features);

protected:
    // A new UTF-16 buffer that the model keeps until it is destroyed.
    const char16_t* KeepText(const std::u16string& text);

    IPrintCoreHelper* helper_;
    std::list<std::u16string> texts_;
};

class CDeviceModel_Gpd : public CDeviceModel_GpdPpd {
public:
    explicit CDeviceModel_Gpd(IPrintCoreHelperUni* helper);

    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    void BindUniHelper(IPrintCoreHelperUni* helper) override;
};

class CDeviceModel_Ppd : public CDeviceModel_GpdPpd {
public:
    explicit CDeviceModel_Ppd(IPrintCoreHelperPS* helper);

    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    void BindPsHelper(IPrintCoreHelperPS* helper) override;

private:
    IPrintCoreHelperPS* Ps() const { return ps_; }

    IPrintCoreHelperPS* ps_;
};

// One feature of the public view.
struct PublicViewField {
    enum Kind { kShort, kLong, kText, kEnum };
    const char* name;
    WORD offset;  // byte offset in the UTF-16 DEVMODE
    WORD size;    // bytes
    Kind kind;
    const char* defaultOption;
    const char* const* options;  // the enumeration's names, null-terminated; null for other kinds
    const LONG* values;          // their numbers
};
// The 18 features in table order.
const PublicViewField* GetPublicViewFields();
const PublicViewField* FindPublicViewField(const char* name);

// Whether `size` bytes of the field at `offset` lie inside both the buffer and the public part
// the DEVMODE declares (dmSize).
bool IsPublicFieldAvailable(const DEVMODEW* devmode, DWORD bufferSize, DWORD offset, DWORD size);

}  // namespace Kwpf

// The public part of a DEVMODE as 18 features. Reads and writes the DEVMODE a call gives or,
// without one, the DEVMODE bound last. A field that does not lie inside the DEVMODE (its
// buffer and its dmSize) is not available: reading or writing it answers E_FAIL.
class CDeviceModel_public : public Kwpf::CDeviceModel {
public:
    explicit CDeviceModel_public(DEVMODEW* devmode);
    ~CDeviceModel_public() override;

    HRESULT EnumFeatures(PCSTR** features, DWORD* count) override;
    HRESULT EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) override;
    HRESULT GetOption(PCSTR feature, PCSTR* option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override;
    HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                               DWORD* result) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    void BindSource(DEVMODEW* devmode) override;
    void SaveFavoriteOptions(HANDLE printer, std::u16string favorite) override;
    void LoadFavoriteOptions(HANDLE printer, std::u16string favorite) override;

private:
    const char16_t* KeepText(const std::u16string& text);
    // The bound DEVMODE's own extent: its public part and the private data behind it.
    static DWORD BoundSize(const DEVMODEW* devmode);

    DEVMODEW* devmode_;
    std::map<std::string, std::string> values_;
    std::list<std::u16string> texts_;
};
