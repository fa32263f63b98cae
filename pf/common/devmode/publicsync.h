// Keeps the public DEVMODE fields that have a counterpart among the driver's settings (TrueType
// option, paper source, colour mode, ICM method, scale and collate flags, paper size) in line
// with those settings: settings to public fields when a property sheet is applied, public fields
// to settings when a dialog opens on a document's DEVMODE. The public fields are read and written
// as settings under their own names through the model manager or the light access.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDeviceModelMgr;
class CDMLiteAccess;

class CModifyDevmode {
public:
    CModifyDevmode(IDeviceModelMgr* manager, CDMLiteAccess* light) : manager_(manager), light_(light) {}
    CModifyDevmode(const CModifyDevmode&) = delete;
    CModifyDevmode& operator=(const CModifyDevmode&) = delete;

    virtual ~CModifyDevmode() = default;

    // Settings to public fields; true when every rule succeeded.
    bool UpdatePublicDevmode();
    // Public fields to settings; true when every rule succeeded.
    bool UpdateSettingsFromPublicDevmode();
    bool IsSetByPrintTicket();

    // The single rules, also run on their own by the DEVMODE handler.
    bool SyncTrueTypeOption(const char* publicName);  // TTOption from TrueTypeFont
    bool SyncTrueTypeFromPublic();                    // TrueTypeFont from TTOption
    bool UpdateDefaultSource();
    bool SyncInputBinFromPublic();
    bool UpdateICMMethod();
    bool UpdateColorMode();
    bool SyncColorFromPublic();
    bool UpdateScaleField();
    bool UpdateCollateField(IPrintCoreHelper* core);
    bool UpdatePaperSize();
    bool SyncPaperSizeFromPublic();
    bool FindPaperSizeByForm(WORD formNumber, std::string& option);

    HRESULT GetValue(const char* name, std::string& value);
    HRESULT GetIntValue(const char* name, int& value);
    HRESULT SetValue(const char* name, const std::string& value);
    HRESULT SetIntValue(const char* name, int value);

private:
    bool IsPclInBitmapRegion();
    // Writes only when the value differs.
    bool SetIfDifferent(const char* name, const std::string& value);

    IDeviceModelMgr* manager_;
    CDMLiteAccess* light_;
};

// The printer's form `formNumber` (counted from 1) as (shorter side, longer side) in tenths of a
// millimetre. By default the spooler's forms database answers; a test may install a source of
// its own (null goes back to the database).
using FormSizeSource = bool (*)(HANDLE printer, DWORD formNumber, LONG* shorter, LONG* longer);
void SetFormSizeSource(FormSizeSource source);
bool LookUpFormSize(HANDLE printer, DWORD formNumber, LONG* shorter, LONG* longer);

}  // namespace Kwpf
