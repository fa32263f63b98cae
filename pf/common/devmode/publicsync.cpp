/*
 * Keeps the public DEVMODE fields and the driver's own settings in step, reading and writing both
 * by option name through a model manager or, without one, a light access. UpdatePublicDevmode
 * carries settings to public fields and UpdateSettingsFromPublicDevmode carries them back. Both
 * run a chain of small steps that goes on after a failed one and return true only if every step
 * succeeded. On a PostScript core the font, tray and colour steps are left out. The form size
 * lookup stands apart and shares one replaceable source across the module.
 */
#include "devmode/publicsync.h"

#include <cstring>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "model/devicemodel.h"
#include "model/devicemodelmgr.h"
#include "model/lightsettings.h"
#include "paper/forms.h"
#include "settings/privatedm.h"

namespace Kwpf {

namespace {

// Null means the spooler's forms database. The pointer is shared by all callers and has no lock.
FormSizeSource g_formSource = nullptr;

bool IsPostScriptCore() { return GetPpdModelValue() == kCoreKindPostScript; }

}  // namespace

void SetFormSizeSource(FormSizeSource source) { g_formSource = source; }

// Form number 0 or a null output pointer gives false before the source is called.
bool LookUpFormSize(HANDLE printer, DWORD formNumber, LONG* shorter, LONG* longer) {
    // Without a source of its own the spooler's forms database answers.
    const FormSizeSource source = g_formSource ? g_formSource : DatabaseFormSize;
    return formNumber != 0 && shorter && longer && source(printer, formNumber, shorter, longer);
}

// The manager wins when both are present. With neither, the call fails and leaves the value
// untouched, as do the three accessors below.
HRESULT CModifyDevmode::GetValue(const char* name, std::string& value) {
    if (manager_) return manager_->GetOptionString(name, value);
    if (light_) return light_->GetOption(name, value);
    return E_FAIL;
}

HRESULT CModifyDevmode::GetIntValue(const char* name, int& value) {
    if (manager_) return manager_->GetOptionInt(name, value);
    if (light_) {
        // Read into a local first, so a failed read leaves the caller's value as it was.
        int32_t read = 0;
        const HRESULT hr = light_->GetOptionInt(name, &read);
        if (SUCCEEDED(hr)) value = read;
        return hr;
    }
    return E_FAIL;
}

HRESULT CModifyDevmode::SetValue(const char* name, const std::string& value) {
    if (manager_) return manager_->SetOptionString(name, value);
    if (light_) return light_->SetOption(name, value.c_str());
    return E_FAIL;
}

HRESULT CModifyDevmode::SetIntValue(const char* name, int value) {
    if (manager_) return manager_->SetOptionInt(name, value);
    if (light_) return light_->SetOptionInt(name, value);
    return E_FAIL;
}

bool CModifyDevmode::IsSetByPrintTicket() {
    std::string value;
    return SUCCEEDED(GetValue("IsSetByPrintTicket", value)) && value == "True";
}

bool CModifyDevmode::IsPclInBitmapRegion() {
    std::string pdl;
    return SUCCEEDED(GetValue("PDLKind", pdl)) && pdl == "PCL" && IsTrueTypeAsBitmapRegion();
}

// An unreadable option counts as different and is written, so only a failed write makes this
// return false.
bool CModifyDevmode::SetIfDifferent(const char* name, const std::string& value) {
    std::string current;
    if (SUCCEEDED(GetValue(name, current)) && current == value) {
        return true;
    }
    return SUCCEEDED(SetValue(name, value));
}

bool CModifyDevmode::SyncTrueTypeOption(const char* publicName) {
    std::string font;
    if (!publicName || FAILED(GetValue("TrueTypeFont", font))) {
        return false;
    }
    // UseTrueTypeFont gives Bitmap. Other fonts give SubDev, unless the PCL bitmap region case
    // forces Bitmap.
    const std::string option = (font == "UseTrueTypeFont" || IsPclInBitmapRegion()) ? "Bitmap" : "SubDev";
    return SetIfDifferent(publicName, option);
}

bool CModifyDevmode::SyncTrueTypeFromPublic() {
    bool result = true;
    // Must come before TTOption is read below: the forced Bitmap then leads to UseTrueTypeFont,
    // whatever the application had asked for.
    if (IsPclInBitmapRegion()) {
        result = SetIfDifferent("TTOption", "Bitmap");
    }
    std::string option, font;
    if (FAILED(GetValue("TTOption", option)) || FAILED(GetValue("TrueTypeFont", font))) {
        return false;
    }
    if (option != "SubDev") {
        return SetIfDifferent("TrueTypeFont", "UseTrueTypeFont") && result;
    }
    // SubDev fits two font settings, so UsePrinterFont is kept. Another value, such as
    // UseTrueTypeFont, becomes UseTrueTypeFontReplacePrinterFont.
    if (font == "UsePrinterFont") {
        return result;
    }
    return SetIfDifferent("TrueTypeFont", "UseTrueTypeFontReplacePrinterFont") && result;
}

bool CModifyDevmode::UpdateDefaultSource() {
    std::string method;
    // The bin is passed on only under the Application method. Under another or an unreadable one,
    // leaving DefaultSource alone counts as success.
    if (FAILED(GetValue("PaperTraySelectionMethod", method)) || method != "Application") {
        return true;
    }
    std::string bin;
    if (FAILED(GetValue("InputBin", bin))) {
        return false;
    }
    return SetIfDifferent("DefaultSource", bin);
}

bool CModifyDevmode::SyncInputBinFromPublic() {
    std::string method;
    if (FAILED(GetValue("PaperTraySelectionMethod", method)) || method != "Application") {
        return true;
    }
    std::string source;
    if (FAILED(GetValue("DefaultSource", source))) {
        return false;
    }
    // FormSource is not carried over as a bin; InputBin keeps its present value.
    if (source == "FormSource") {
        return true;
    }
    return SetIfDifferent("InputBin", source);
}

bool CModifyDevmode::UpdateICMMethod() {
    std::string pdl, graphics, adjustment;
    std::string method;
    // ZRN with General graphics gives None even when ImageAdjustmentMode is ICMAdjustment;
    // otherwise that mode alone decides.
    if (SUCCEEDED(GetValue("PDLKind", pdl)) && pdl == "ZRN" && SUCCEEDED(GetValue("GraphicsMode", graphics)) &&
        graphics == "General") {
        method = "None";
    } else {
        method = SUCCEEDED(GetValue("ImageAdjustmentMode", adjustment)) && adjustment == "ICMAdjustment" ? "System"
                                                                                                       : "None";
    }
    bool result = SUCCEEDED(SetValue("ICMMethod", method));
    int fields = 0;
    // The earlier result stands last, so the field bit is set even if writing ICMMethod failed.
    // The bits are read afresh and written back whole, which keeps those set by other steps.
    result = SUCCEEDED(GetIntValue("DMFields", fields)) &&
             SUCCEEDED(SetIntValue("DMFields", static_cast<int>(static_cast<DWORD>(fields) | DM_ICMMETHOD))) && result;
    return result;
}

// Derives ColorMode from the settings. Gray output with HalftonePrint Off gives Mono, and with it
// On gives Color. When ApplicationSpecifyDmColor is On, Gray gives Mono and HalftonePrint is not
// read.
bool CModifyDevmode::UpdateColorMode() {
    std::string colorMode = "Color";
    std::string output;
    const bool read = SUCCEEDED(GetValue("OutputColor", output));
    // The fallback to Gray serves only the choice below; OutputColor itself is not written, and
    // LimitColorMode is not looked at.
    if (!read) {
        output = "Gray";
    }
    std::string limit;
    if (read && SUCCEEDED(GetValue("LimitColorMode", limit)) && limit == "On" && output != "Gray") {
        if (FAILED(SetValue("OutputColor", "Gray"))) {
            return false;
        }
        output = "Gray";
    }
    std::string appColor;
    if (FAILED(GetValue("ApplicationSpecifyDmColor", appColor)) || appColor != "On") {
        std::string halftone;
        if (FAILED(GetValue("HalftonePrint", halftone))) {
            return false;
        }
        if (output == "Gray" && halftone == "Off") {
            colorMode = "Mono";
        }
    } else if (output == "Gray") {
        colorMode = "Mono";
    }
    return SUCCEEDED(SetValue("ColorMode", colorMode));
}

bool CModifyDevmode::SyncColorFromPublic() {
    std::string appColor;
    if (FAILED(GetValue("ApplicationSpecifyDmColor", appColor))) {
        return UpdateColorMode();
    }
    std::string limit;
    // The limit overrides the application's colour. ApplicationSpecifyDmColor has to be off before
    // UpdateColorMode runs, because that method reads it to choose its rule.
    if (SUCCEEDED(GetValue("LimitColorMode", limit)) && limit == "On") {
        if (FAILED(SetValue("ApplicationSpecifyDmColor", "Off"))) {
            return false;
        }
        return UpdateColorMode();
    }
    std::string output;
    int fields = 0;
    // An unreadable colour counts as no value at all (not "Gray"), unreadable fields as none set.
    if (FAILED(GetValue("OutputColor", output))) {
        output.clear();
    }
    const bool colorField = SUCCEEDED(GetIntValue("DMFields", fields)) && (static_cast<DWORD>(fields) & DM_COLOR) != 0;
    // The public colour counts when ApplicationSpecifyDmColor is not Off, or when a print ticket
    // set DM_COLOR and the output is not Gray. Otherwise the settings win and ColorMode is
    // rewritten from them.
    if (appColor != "Off" || (IsSetByPrintTicket() && output != "Gray" && colorField)) {
        std::string colorMode;
        // Only Mono is carried over, turning OutputColor to Gray. A ColorMode of Color does not
        // lift a Gray output.
        if (output != "Gray" && colorField && SUCCEEDED(GetValue("ColorMode", colorMode)) && colorMode == "Mono") {
            if (FAILED(SetValue("OutputColor", "Gray"))) {
                return false;
            }
        }
        return true;
    }
    return UpdateColorMode();
}

bool CModifyDevmode::UpdateScaleField() {
    int fields = 0;
    if (FAILED(GetIntValue("DMFields", fields))) {
        return false;
    }
    std::string zoom;
    DWORD bits = static_cast<DWORD>(fields);
    // An unreadable ApplyZoomToApplication clears DM_SCALE, just as a value other than On does.
    if (SUCCEEDED(GetValue("ApplyZoomToApplication", zoom)) && zoom == "On") {
        bits |= DM_SCALE;
    } else {
        bits &= ~static_cast<DWORD>(DM_SCALE);
    }
    return SUCCEEDED(SetIntValue("DMFields", static_cast<int>(bits)));
}

// Can only clear DM_COLLATE, never set it. UpdatePublicDevmode passes no core, so spooling is then
// read from the MetafileSpool option.
bool CModifyDevmode::UpdateCollateField(IPrintCoreHelper* core) {
    std::string collate;
    if (FAILED(GetValue("Collate", collate))) {
        return false;
    }
    if (collate == "Off") {
        return true;
    }
    std::string spooling;
    bool spoolingRead = false;
    if (core) {
        PCSTR option = nullptr;
        DEVMODEW* devmode = light_ ? light_->GetDevmode() : nullptr;
        // The core is given the whole DEVMODE, public part plus driver extra.
        const DWORD size = devmode ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
        if (devmode && SUCCEEDED(core->GetOption(devmode, size, "%MetafileSpooling", &option)) && option) {
            spooling = option;
            spoolingRead = true;
        } else {
            spooling = collate;
            spoolingRead = true;
        }
    } else {
        spoolingRead = SUCCEEDED(GetValue("MetafileSpool", spooling));
    }
    if (!spoolingRead) {
        return false;
    }
    if (spooling != "True") {
        std::string hardDisk, ramDisk;
        // The fallbacks mean an unreadable HardDisk keeps the collate bit. It is cleared only when
        // HardDisk reads False and RamDisk reads False or cannot be read.
        if (FAILED(GetValue("HardDisk", hardDisk))) hardDisk = "True";
        if (FAILED(GetValue("RamDisk", ramDisk))) ramDisk = "False";
        if (hardDisk == "False" && ramDisk == "False") {
            int fields = 0;
            if (FAILED(GetIntValue("DMFields", fields))) {
                return false;
            }
            const DWORD bits = static_cast<DWORD>(fields) & ~static_cast<DWORD>(DM_COLLATE);
            return SUCCEEDED(SetIntValue("DMFields", static_cast<int>(bits)));
        }
    }
    return true;
}

bool CModifyDevmode::UpdatePaperSize() {
    std::string paper;
    // The same value is written back without SetIfDifferent, which would skip the write.
    if (FAILED(GetValue("PaperSize", paper)) || FAILED(SetValue("PaperSize", paper))) {
        return false;
    }
    if (IsPostScriptCore()) {
        return true;
    }
    std::string handling;
    if (SUCCEEDED(GetValue("ChangePaperInfoHandling", handling)) && handling == "On") {
        int fields = 0;
        // 0xC is DM_PAPERLENGTH (4) together with DM_PAPERWIDTH (8).
        return SUCCEEDED(GetIntValue("DMFields", fields)) &&
               SUCCEEDED(SetIntValue("DMFields", static_cast<int>(static_cast<DWORD>(fields) | 0xC)));
    }
    return true;
}

// Finds the first PaperSize option whose FormID and dimensions both match; the form number alone
// is not enough. Needs the manager, as the light access is not used to list options. Candidates
// with missing or malformed attributes are passed over.
bool CModifyDevmode::FindPaperSizeByForm(WORD formNumber, std::string& option) {
    if (!manager_) {
        return false;
    }
    int length = 0, width = 0;
    if (FAILED(GetIntValue("PaperLength", length)) || FAILED(GetIntValue("PaperWidth", width))) {
        return false;
    }
    std::vector<std::string> options;
    if (FAILED(manager_->EnumOptions("PaperSize", options, 0))) {
        return false;
    }
    for (const std::string& candidate : options) {
        std::vector<std::string> formId;
        uint32_t number = 0;
        if (FAILED(manager_->GetOptionAttributeList("PaperSize", candidate, "FormID", formId)) || formId.empty() ||
            !ParseUnsignedDecimalA(formId.front().c_str(), &number) || static_cast<WORD>(number) != formNumber) {
            continue;
        }
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (FAILED(manager_->GetOptionAttribute("PaperSize", candidate.c_str(), "PaperDimension", &type, &data, &size)) ||
            !data || size != 8) {
            continue;
        }
        int32_t dimension[2] = {};
        std::memcpy(dimension, data, sizeof(dimension));
        // The dimension holds width, then length, in units a hundred times finer than the public
        // fields: 210000 by 297000 matches width 2100 and length 2970. The division drops any
        // remainder.
        if (static_cast<WORD>(dimension[1] / 100) == static_cast<WORD>(length) &&
            static_cast<WORD>(dimension[0] / 100) == static_cast<WORD>(width)) {
            option = candidate;
            return true;
        }
    }
    return false;
}

bool CModifyDevmode::SyncPaperSizeFromPublic() {
    bool result = true;
    if (manager_) {
        SHORT recorded = 0;
        DWORD recordedFlag = 0;
        // Only this concrete manager has a recorded paper size. With another one the flag stays 0
        // and the form step is skipped.
        if (auto* concrete = dynamic_cast<CDeviceModelMgr*>(manager_)) {
            concrete->GetPublicPaperSize(&recorded, &recordedFlag);
        }
        int current = 0;
        if (recordedFlag && SUCCEEDED(GetIntValue("dmPaperSize", current)) && current != recorded) {
            std::string option;
            // Finding no matching option is not a failure; PaperSize then stays as it is.
            if (FindPaperSizeByForm(static_cast<WORD>(recorded), option)) {
                result = SUCCEEDED(SetValue("PaperSize", option)) && result;
            }
        }
    }
    std::string paper;
    // Read after the form step, which may have just changed PaperSize. The public width and length
    // become the custom page size, and if either is unreadable neither is copied.
    if (SUCCEEDED(GetValue("PaperSize", paper)) && paper == "SpecifySize") {
        int width = 0, length = 0;
        if (SUCCEEDED(GetIntValue("PaperWidth", width)) && SUCCEEDED(GetIntValue("PaperLength", length))) {
            result = SUCCEEDED(SetIntValue("CustomPageWidth", width)) && result;
            result = SUCCEEDED(SetIntValue("CustomPageLength", length)) && result;
        }
    }
    paper.clear();
    // PaperSize is written back last, once the form and custom size are settled, even though its
    // value is unchanged.
    result = SUCCEEDED(GetValue("PaperSize", paper)) && SUCCEEDED(SetValue("PaperSize", paper)) && result;
    return result;
}

bool CModifyDevmode::UpdatePublicDevmode() {
    bool result = true;
    if (!IsPostScriptCore()) {
        // Each step stands left of "&& result", so an earlier failure does not keep it from
        // running.
        result = SyncTrueTypeOption("TTOption") && result;
        result = UpdateDefaultSource() && result;
        result = UpdateICMMethod() && result;
        result = UpdateColorMode() && result;
        result = UpdateScaleField() && result;
    } else {
        result = UpdateCollateField(nullptr) && result;
    }
    result = UpdatePaperSize() && result;
    return result;
}

bool CModifyDevmode::UpdateSettingsFromPublicDevmode() {
    bool result = true;
    if (!IsPostScriptCore()) {
        result = SyncTrueTypeFromPublic() && result;
        result = SyncInputBinFromPublic() && result;
        result = SyncColorFromPublic() && result;
    }
    // Paper is synchronised on both kinds of core.
    result = SyncPaperSizeFromPublic() && result;
    return result;
}

}  // namespace Kwpf
