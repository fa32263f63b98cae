// The capability objects behind the DeviceCapabilities handler: papers (numbers, sizes, names),
// extents, input bins, and the single-valued answers (collation, duplex, resolutions,
// orientation, n-up, stapling, TrueType, colour).
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "devcaps/devcaps.h"

namespace Kwpf {

// One record of the spooler's forms: name and size in thousandths of a millimetre.
struct SpoolerForm {
    // Held as char16_t, which is a different type from the Windows WCHAR although both are 16 bits
    // wide, so passing it to a W function needs a cast or a copy.
    std::u16string name;
    // An A4 form is 210000 by 297000 here but 2100 by 2970 in DevCapsPaperEntry, so the two can be
    // compared only after scaling by 100.
    LONG width = 0;
    LONG length = 0;
};

// Reads the printer's spooler forms (level-1 form records in order). The default reader asks
// the spooler (EnumFormsW); a test can install its own reader (null restores the default).
using SpoolerFormsReader = bool (*)(HANDLE printer, std::vector<SpoolerForm>& forms);
// A plain function pointer carries no state, so a capturing lambda won't convert. No printer is
// passed, so the choice isn't tied to one handle.
void SetSpoolerFormsReader(SpoolerFormsReader reader);
bool ReadSpoolerForms(HANDLE printer, std::vector<SpoolerForm>& forms);

// One paper of the capability answers: only what the answers need (the paper-size features
// keep their own, fuller record).
struct DevCapsPaperEntry {
    // Must fit 16 bits although held as int: dmPaperSize is a short and DC_PAPERS returns WORDs.
    // A4 is 9.
    int number = 0;       // DEVMODE dmPaperSize value
    int width = 0;        // tenths of a millimetre
    int length = 0;
    int formType = 0;
    std::string keyword;  // PaperSize option keyword
    std::u16string formName;
    // DC_PAPERNAMES gives each name a fixed 64 characters, with no terminator when all are used,
    // so a longer string can't be returned whole.
    std::u16string displayName;
};

// One list serves several indexes. Callers pair record i of the numbers with record i of the sizes
// and names, so every answer must keep the same papers in the same order.
class CDevCap_PaperCaps : public CDevCaps {
public:
    // Destroying the object doesn't close the printer handle. The caller keeps ownership and must
    // leave it open while forms may still be read.
    CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode, HANDLE printer,
                      bool postScript);

    bool IsCapability(WORD index) override;
    // In DeviceCapabilities a null output asks only for the count. The caller sizes its buffer
    // from that, so the count and the later fill must agree.
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
    // Record sizes differ by index: for 10 papers the API needs 20 bytes of numbers, 80 of POINT
    // sizes or 1280 of names.
    DWORD GetOutputSize(WORD index, DWORD count) override;
    bool QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force) override;
    bool IsChanged(WORD index, DWORD mode) override;

    // Virtual, so a call from the base constructor would run this version and miss the
    // CDevCap_PaperCaps_PS override.
    virtual bool LoadPaperList();
    virtual bool AddPaperOptions(const std::vector<std::string>& options);
    virtual bool AddPaperOption(const std::string& keyword);
    virtual bool IsFormPaperSelected(bool force);
    virtual void AddSelectedFormPaper();
    // The fill methods receive no buffer length and so can't check for room; space for the whole
    // list must be ensured beforehand.
    virtual void FillOutput(WORD index, void* buffer);
    virtual void FillPaperIds(void* buffer);
    virtual void FillPaperNames(void* buffer);
    virtual void FillPaperSizes(void* buffer);
    virtual std::pair<int, int> ToTenthsOfMillimetre(std::pair<LONG, LONG> dimension);
    virtual bool GetFormName(const std::string& keyword, std::u16string& name);
    virtual bool GetPaperDisplayName(const std::string& keyword, std::u16string& name);
    virtual std::u16string GetEntryName(const DevCapsPaperEntry& entry);
    virtual bool GetPaperDimension(const std::string& keyword, std::pair<int, int>& size);
    virtual bool GetFormId(const std::string& keyword, int& number);
    virtual int GetFormType(const std::string& keyword);
    virtual bool StorePaperOutput(WORD index, void* buffer, DWORD count, DWORD mode);
    // Takes neither index nor buffer, unlike StorePaperOutput, so the records come from the object
    // rather than from the caller's output.
    virtual bool StoreAllPaperAnswers(DWORD count, DWORD mode);

    // The reference lives only as long as the object, and reloading the list invalidates iterators
    // taken from it.
    const std::vector<DevCapsPaperEntry>& GetPaperList() const { return papers_; }

protected:
    HANDLE printer_;
    // Like printer_, it has no default value, so any new constructor must set it.
    bool postScript_;
    std::vector<DevCapsPaperEntry> papers_;
    std::vector<SpoolerForm> forms_;
    // An empty forms_ can't tell a printer without forms from one not yet read; this flag can.
    bool formsLoaded_ = false;
};

class CDevCap_PaperCaps_Uni : public CDevCap_PaperCaps {
public:
    CDevCap_PaperCaps_Uni(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode, HANDLE printer);
};

// Changes how papers are gathered and named. Filling and storing stay in the base, so entries must
// keep the meaning and units that those methods expect.
class CDevCap_PaperCaps_PS : public CDevCap_PaperCaps {
public:
    // Reads the spooler forms.
    CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode, HANDLE printer);

    bool LoadPaperList() override;
    bool AddPaperOption(const std::string& keyword) override;
    std::u16string GetEntryName(const DevCapsPaperEntry& entry) override;
};

class CDevCap_xxxExtentCaps : public CDevCaps {
public:
    using CDevCaps::CDevCaps;

    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
    DWORD GetOutputSize(WORD index, DWORD count) override;
    bool IsChanged(WORD index, DWORD mode) override;

    virtual bool LoadSizeList();
    virtual void AddSizes(const std::vector<std::string>& options);
    virtual bool GetPaperDimension(const std::string& keyword, std::pair<int, int>& size);
    // The API packs width in the low word and length in the high word: 2100 by 2970 gives
    // 0x0B9A0834. Each dimension must therefore fit 16 bits.
    virtual DWORD GetMaxExtent();
    virtual DWORD GetMinExtent();

private:
    std::vector<std::pair<int, int>> sizes_;
};

// One input bin: the dmDefaultSource number and the name (at most 23 characters are kept).
struct InputBinEntry {
    WORD number = 0;
    // DC_BINNAMES records are 24 characters, or 48 bytes, which leaves 23 beside the terminator.
    std::u16string name;
};

class CDevCap_InputBinCaps : public CDevCaps {
public:
    using CDevCaps::CDevCaps;

    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
    DWORD GetOutputSize(WORD index, DWORD count) override;
    bool IsChanged(WORD index, DWORD mode) override;

    virtual bool LoadBinList();
    // Works on the list passed in, as do the add, merge and remove steps, so a list can be
    // prepared without touching bins_.
    virtual void BuildBinList(const std::vector<std::string>& options, std::vector<InputBinEntry>& list);
    virtual void FillOutput(WORD index, void* buffer);
    virtual void FillBinIds(void* buffer);
    virtual void FillBinNames(void* buffer);

    void AddFormSourceBin(std::vector<InputBinEntry>& list);
    // False when emulation does not apply.
    bool LoadEmulatedBins(std::vector<std::pair<DWORD, DWORD>>& pairs);
    // The result is wider than InputBinEntry::number. Storing 65537 there would leave 1, so the
    // range matters before narrowing.
    bool GetBinNumber(const std::string& keyword, long& number);
    // The candidates and list must be separate vectors, since adding to one would otherwise alter
    // the other during the merge.
    void MergeEmulatedBins(const std::vector<std::pair<DWORD, DWORD>>& pairs,
                           const std::vector<InputBinEntry>& candidates, std::vector<InputBinEntry>& list);
    // Removal shifts later entries, so it has to precede counting and filling, or the numbers and
    // names would no longer match.
    void RemoveHiddenBins(std::vector<InputBinEntry>& list);
    bool StoreBinOutput(WORD index, void* buffer, DWORD count, DWORD mode);
    bool StoreAllBinAnswers(DWORD count, DWORD mode);

    const std::vector<InputBinEntry>& GetBinList() const { return bins_; }

private:
    std::vector<InputBinEntry> bins_;
};

class CDevCap_CollateCaps : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
};

// The only class here that overrides Query, so it can step in before the inherited query handling.
class CDevCap_CollateCaps_PS : public CDevCap_CollateCaps {
public:
    using CDevCap_CollateCaps::CDevCap_CollateCaps;
    bool Query(WORD index, bool force, void* output, DWORD dwOld, DWORD* result) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
};

// DC_DUPLEX is answered by the return value alone, 1 or 0, so no output size is defined.
class CDevCap_Duplex : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
};

class CDevCap_Staple : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
};

// Each DC_ENUMRESOLUTIONS record is two LONGs, x then y, and the result counts pairs: three
// resolutions return 3 and fill 24 bytes.
class CDevCap_EnumResolutions : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool Refresh(WORD index, DWORD mode, bool onlyChanged) override;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
    DWORD GetOutputSize(WORD index, DWORD count) override;
    bool QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force) override;

    virtual bool LoadResolutionList();
    virtual void FillOutput(void* buffer);

private:
    std::vector<std::pair<LONG, LONG>> resolutions_;
};

// DC_ORIENTATION returns the degrees by which portrait is turned to give landscape, 90 or 270,
// with 0 meaning no landscape.
class CDevCap_OrientationCaps : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
};

class CDevCap_NupCaps : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
};

// DC_TRUETYPE returns combined flags, not a yes or no: DCTT_BITMAP (1) with DCTT_DOWNLOAD (2)
// gives 3.
class CDevCap_TrueType : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
};

// DC_COLORDEVICE returns 1 for colour and 0 otherwise, so 0 is a valid answer and can't double as
// a failure mark; Compute's bool reports that separately.
class CDevCap_ColorDevice : public CDevCaps {
public:
    using CDevCaps::CDevCaps;
    bool Refresh(WORD index, DWORD mode, bool onlyChanged) override;
    bool IsCapability(WORD index) override;
    bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) override;
    bool GetCapabilityName(WORD index, std::u16string& name) override;
    bool QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force) override;
};

}  // namespace Kwpf
