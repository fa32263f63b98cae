// The paper-size features: "PaperSize" turns the core driver's paper sizes (each matched to a
// form of the spooler's forms database), the user paper forms and the custom size
// ("SpecifySize") into one option list, answers each option's dimensions, printable area and
// form identity, writes a choice into the public DEVMODE and the selected-form settings and
// finds which option a DEVMODE describes. One variant per core driver decides what depends on
// the PPD or the GPD. Lengths are micrometres unless said otherwise.
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/feature.h"
#include "paper/papersizerecord.h"

namespace Kwpf {

// The custom-size limits in micrometres (the "CustomPageWidth"/"CustomPageLength" limits × 100).
struct CustomSizeLimits {
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t minLength = 0;
    int32_t maxLength = 0;
    bool Contains(const PaperSizeEntry& entry) const {
        return minWidth <= entry.width && entry.width <= maxWidth && minLength <= entry.length &&
               entry.length <= maxLength;
    }
};

// Reads the "*MaxValue:"/"*MinValue:" feature attributes of "CustomPageLength" and then of
// "CustomPageWidth" (tenths of a millimetre) as micrometres; false at the first one missing.
bool ReadCustomSizeLimits(IDeviceModelMgr* manager, CustomSizeLimits& limits);

// The paper-size option a country's users expect by default: "Letter" or "A4".
const char* LocaleDefaultPaperSizeFor(int countryCode);

// Base of every paper-size feature: answers the locale's paper as its default option.
class CFeature_PaperSize_Common : public CFeature_PlugIn {
public:
    CFeature_PaperSize_Common(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                              const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

    virtual std::string GetLocaleDefaultPaperSize();                                             // 33

private:
    std::string defaultOption_;
};

// The feature "PaperSize".
class CFeature_PaperSize : public CFeature_PaperSize_Common {
public:
    CFeature_PaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
                       bool needOptionUpdate);

    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;              // 1
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10
    HRESULT GetOptionImpl(PCSTR* option) override;                                                // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                  // 19
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                  // 21

    virtual HRESULT SetCustomPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                                       DWORD* result) = 0;                                        // 34
    virtual HRESULT GetCorePaperDimension(PCSTR option, int32_t& width, int32_t& length) = 0;    // 35
    virtual bool GetCoreFormName(PCSTR option, std::u16string& name) = 0;                         // 36
    virtual DWORD GetOptionDmPaperSize(PCSTR option);                                             // 37
    virtual DWORD FindFormIndex(PCSTR option, const FORM_INFO_1W* forms, DWORD count);           // 38
    virtual const PaperSizeEntry* FindEntryBySelectedForm(const DEVMODEW* devmode, DWORD size);   // 39
    virtual std::u16string GetSelectedFormName(const DEVMODEW* devmode, DWORD size);             // 40
    virtual bool IsSelectedFormLocal();                                                           // 41
    virtual HRESULT GetOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, PCSTR* option);  // 42
    virtual void ConvertFormImageableArea(int32_t area[4]);                                      // 43
    virtual bool IsOversizedPaperHidden();                                                        // 44
    virtual int32_t ToPoints(int32_t value, int32_t divisor, bool rounding);                     // 45
    virtual int32_t FromPoints(int32_t points, int32_t factor, bool rounding);                   // 46
    virtual int32_t GetDevmodePaperSize(const DEVMODEW* devmode, DWORD size);                    // 47
    virtual HRESULT GetDevmodePaperLength(const DEVMODEW* devmode, DWORD size, int32_t& length);  // 48
    virtual HRESULT GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD size, int32_t& width);   // 49
    virtual HRESULT GetDevmodeFormName(std::u16string& name);                                    // 50
    virtual bool LoadCustomPaperSize();                                                           // 51
    virtual bool ReadCustomPaperSize();                                                           // 52
    virtual bool ComputeCustomImageableArea() = 0;                                                // 53
    virtual bool ComputeFormImageableArea(PaperSizeEntry& entry);                                 // 54
    virtual bool ComputeCoreImageableArea(PaperSizeEntry& entry);                                 // 55
    virtual bool ApplyMarginsSetting(PaperSizeEntry& entry);                                      // 56
    virtual bool ApplySpecifiedMargins(PaperSizeEntry& entry);                                    // 57
    virtual bool ReadDevmodeCustomSize(int32_t& width, int32_t& length);                          // 58
    virtual bool ReadSettingsCustomSize(int32_t& width, int32_t& length);                         // 59
    virtual HRESULT SetUserPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                                     DWORD* result);                                              // 60
    virtual int32_t GetUserPaperId();                                                             // 61
    virtual int32_t GetCustomPaperId() = 0;                                                       // 62

    // The record of an option: the core sizes (built if needed), then the user forms (built if
    // empty); null when none. The record stays owned by the feature.
    const PaperSizeEntry* FindEntryByKeyword(PCSTR option);
    // The record vectors (the core sizes are built on first need, the user forms when empty).
    const std::vector<PaperSizeEntry>& GetCoreSizeEntries();
    const std::vector<PaperSizeEntry>& GetUserFormEntries();
    bool IsSelected() const { return selected_; }

protected:
    void EnsureCoreSizes();
    // The core record of one keyword made by itself, while the table is not built; null when
    // the keyword makes no core record (or nothing could be read).
    const PaperSizeEntry* FindCoreEntryAlone(PCSTR option);
    // The option keywords and the forms database the core records are made from, read at the
    // first need and kept until the table is made from them.
    bool LoadCoreSource();
    void DropCoreSource();
    // The core record of a keyword of the source; false when the keyword is neither a form of
    // the database nor the custom size.
    bool MakeCoreEntry(const std::string& option, PaperSizeEntry& entry);
    // A fixed size's dimension as the core driver gives it (the form's size when it gives none).
    void MeasureCoreEntry(PaperSizeEntry& entry);
    // The table's record at `index`, measured first if it has not been.
    const PaperSizeEntry& MeasuredCoreSize(size_t index);
    void EnsureUserForms(bool force);
    bool WriteSelectedForm(const PaperSizeEntry& entry);
    const PaperSizeEntry* FindEntryByName(const std::u16string& name, bool local);
    const PaperSizeEntry* FindEntryForDevmode(const DEVMODEW* devmode, DWORD size);
    bool EntryMatchesDevmode(const DEVMODEW* devmode, DWORD size, const PaperSizeEntry& entry);
    HRESULT UpdateDmFields(DEVMODEW* devmode, DWORD size, DWORD bits, bool set);
    // The public DEVMODE view (kind 2): one field as decimal text.
    HRESULT ReadViewField(const DEVMODEW* devmode, DWORD size, PCSTR field, int32_t& value);
    HRESULT WriteViewField(DEVMODEW* devmode, DWORD size, PCSTR field, int32_t value);
    // Whether the record lies in the common store's other-forms list (only under emulation).
    bool IsInOtherForms(const PaperSizeEntry& entry, const std::vector<PaperSizeEntry>& others);

    int32_t customWidth_ = 0;
    int32_t customLength_ = 0;
    int32_t customArea_[4] = {0, 0, 0, 0};

private:
    HRESULT Answer(DWORD type, const void* data, DWORD size, DWORD* outType, const BYTE** value, DWORD* length);

    bool selected_ = false;
    bool buildingCoreSizes_ = false;
    std::vector<PaperSizeEntry> coreSizes_;
    // Per table record: its dimension is still the form's, the core driver not asked yet.
    std::vector<bool> coreUnmeasured_;
    // Records made one by one before the table (a deque: the pointers handed out stay valid).
    std::deque<PaperSizeEntry> loneCoreSizes_;
    bool coreSourceLoaded_ = false;
    std::vector<std::string> coreKeywords_;
    std::unique_ptr<BYTE[]> coreForms_;
    DWORD coreFormCount_ = 0;
    std::vector<PaperSizeEntry> userForms_;
    std::vector<PCSTR> optionArray_;
    // Answers handed out by GetOptionAttribute stay valid until the next answer of that kind.
    int32_t dimension_[2] = {0, 0};
    int32_t area_[4] = {0, 0, 0, 0};
    DWORD formId_ = 0;
    int32_t formType_ = 0;
    DWORD formPaperType_ = 0;
};

// PaperSize over the PostScript core and its PPD.
class CFeature_PaperSize_PS : public CFeature_PaperSize {
public:
    CFeature_PaperSize_PS(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                          const DXDNODE* node, bool needOptionUpdate);

    HRESULT SetCustomPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                               DWORD* result) override;
    HRESULT GetCorePaperDimension(PCSTR option, int32_t& width, int32_t& length) override;
    bool GetCoreFormName(PCSTR option, std::u16string& name) override;
    DWORD FindFormIndex(PCSTR option, const FORM_INFO_1W* forms, DWORD count) override;
    bool ComputeCustomImageableArea() override;
    bool ComputeFormImageableArea(PaperSizeEntry& entry) override;
    bool ComputeCoreImageableArea(PaperSizeEntry& entry) override;
    int32_t GetCustomPaperId() override;

private:
    // The PPD model's answer for the option's core keyword.
    HRESULT CoreOptionAttribute(PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size);
    bool HwMargins(int32_t margins[4]);
};

// PaperSize over the Unidrv core and its GPD.
class CFeature_PaperSize_Uni : public CFeature_PaperSize {
public:
    CFeature_PaperSize_Uni(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                           const DXDNODE* node, bool needOptionUpdate);

    HRESULT SetCustomPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                               DWORD* result) override;
    HRESULT GetCorePaperDimension(PCSTR option, int32_t& width, int32_t& length) override;
    bool GetCoreFormName(PCSTR option, std::u16string& name) override;
    HRESULT GetOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;
    bool ComputeCustomImageableArea() override;
    bool ComputeFormImageableArea(PaperSizeEntry& entry) override;
    bool ComputeCoreImageableArea(PaperSizeEntry& entry) override;
    bool ApplyMarginsSetting(PaperSizeEntry& entry) override;
    bool ApplySpecifiedMargins(PaperSizeEntry& entry) override;
    int32_t GetCustomPaperId() override;

    virtual int32_t GetCustPrintableOriginX();                                                   // 63
    virtual int32_t GetCustPrintableOriginY();                                                   // 64
    virtual int32_t GetMaxPrintableWidth();                                                      // 65
    virtual int32_t GetCustomSizeValue(PCSTR gpdKeyword);                                       // 66
    virtual std::string GetMarginsEntryName(const PaperSizeEntry& entry);                        // 67

    // A GPD length in master units as micrometres.
    int32_t MasterUnitsToMicrons(int32_t value);

private:
    // The GPD keyword's text on an option of "PaperSize"; false when unavailable.
    bool GpdText(PCSTR option, PCSTR keyword, std::string& text);
    // "(a, b)" or "PAIR(a, b)" as two numbers.
    static bool ParsePair(const std::string& text, int32_t& a, int32_t& b);

    int32_t masterUnits_ = 0;
};

// An 8-bit attribute answer (text or bytes) as text, with or without its terminator.
bool PaperAttributeText(DWORD type, const BYTE* data, DWORD size, std::string& text);

}  // namespace Kwpf
