// The open-time work of a sheet's first page: how the sheet was opened, the settings loaded from
// their stores, and the rules that bring what arrived from the application, the printer and the
// stores into a consistent state before anything is shown.
#include <list>
#include <memory>

#include "autoconfig/adcinfocontrol.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "model/cstresult.h"
#include "controls/trayinfo.h"
#include "description/preconfig.h"
#include "dialogs/dspbase.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "paper/margins.h"
#include "model/paperinfo.h"
#include "paper/posterchecker.h"
#include "devmode/publicsync.h"
#include "uihost/docpropfile.h"
#include "settings/secwatermark.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Brings the settings of a newly opened sheet into a consistent state. RunOpenTimeInitialization
// drives the work: it loads the stores, asks the printer where that is possible, takes over public
// devmode values in open context 3, then runs the rules and the header and footer limit. The rule
// methods work on the options in m_dataMgr, so a later one sees what an earlier one corrected.
// They use m_dataMgr without testing it, relying on the check in the entry method. One message, on
// the job type, is queued for the deferred check instead of being shown at once.
const char* const kPublicFeatures[] = {"PaperSize", "PaperType",    "Resolution", "Duplex",    "Collate",   "Orientation",
                                       "ColorMode", "InputBin",     "AppZoomValue", "TTOption", "ICMMethod", "ICMIntent"};

// A failed read and an empty value look the same to the caller. Code that must tell them apart
// calls GetOptionString itself, as ApplyTraySelectionMethod does for PDLKind.
std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (!dataMgr || dataMgr->GetOptionString(feature, value) != S_OK) return std::string();
    return value;
}

void WriteSolutions(IDataMgr* dataMgr, const CFinalSolutionsInfo& solutions) {
    for (const CstKindRecord& record : solutions.GetSolutions()) dataMgr->SetOptionString(record.feature, record.value);
}

}  // namespace

int CDspBase::RunOpenTimeInitialization(bool skipWhenLoaded, HWND window) {
    if (!m_dataMgr || !m_uiInfo) return 0;
    if (skipWhenLoaded && m_dataMgr->IsLoaded()) return 0;
    // The window is recorded before anything else because RunOpenRules later posts the deferred
    // check to the host window.
    m_uiInfo->SetHostWindow(window);
    const int context = m_uiInfo->GetOpenContext(window, nullptr);
    HANDLE printer = m_uiInfo->GetPrinter();
    {
        CDocPropFile files(printer);
        files.DeleteStaleFiles();
    }
    m_dataMgr->LoadSettings(printer, static_cast<DWORD>(context), true, false);
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager) {
        if (CQrzInfo* qrz = manager->GetQrzInfo()) qrz->Load(printer, context);
    }
    // With the device's bidirectional feature on (and outside a protected browser process), the
    // printer is asked once, quietly, what it has installed and what its trays hold, so that the
    // sheet opens on the device as it is; a run that fails changes nothing and says nothing.
    if (IsBidiInfoUsable(m_dataMgr)) {
        CADCInfomationControl autoConfiguration(m_hParent, m_dataMgr);
        std::string address;
        autoConfiguration.Execute(kAdcModeQuiet, address);
    }
    if (manager) {
        if (CForm* forms = CForm::GetInstance(manager)) forms->ReloadForms();
    }
    if (context == 3 && manager) {
        // The public values are taken over before they are checked, since the reset compares the
        // options as they now stand with the open defaults. Both steps precede the open rules,
        // which then work on the corrected values.
        CModifyDevmode modify(manager, nullptr);
        modify.UpdateSettingsFromPublicDevmode();
        ResetConstrainedPublicFeatures(window);
    }
    RunOpenRules(window);
    ApplyHeaderFooterLimit();
    WCHAR separator[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // The count includes the terminating zero, so a "," gives 2. A separator of several
    // characters, or a failed call that returns 0, leaves the option as it was.
    if (length == 2) {  // one character and its terminating zero
        const std::string utf8 = WStringToUtf8(std::u16string(1, separator[0]));
        if (!utf8.empty() && !IsDBCSLeadByte(static_cast<BYTE>(utf8[0]))) {
            m_dataMgr->SetOptionW("DecimalComma", std::u16string(1, separator[0]));
        }
    }
    return 0;
}

// Three sources are tried in order: a customized default, the printer's own DEVMODE, and the
// feature's DefaultOption attribute. The first source that exists decides, even when it cannot
// deliver: a DEVMODE that gives no option for the feature ends in false and the attribute is not
// consulted. The attribute serves only when no printer data or no DEVMODE is available.
bool CDspBase::GetOpenDefault(const std::string& feature, std::string& value) {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager) {
        CCustomizeInfo customize(manager);
        if (customize.HasCustomizedDefault(feature.c_str())) return customize.GetCustomizedDefault(feature.c_str(), value);
    }
    HANDLE printer = m_uiInfo ? m_uiInfo->GetPrinter() : nullptr;
    DWORD needed = 0;
    // This first call only asks for the size; it is expected to fail and to leave the byte count
    // in needed, which stays 0 if the printer cannot be asked.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
            const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
            if (devmode) {
                PCSTR option = nullptr;
                if (m_dataMgr->GetOptionFromDevmode(devmode, devmode->dmSize + devmode->dmDriverExtra,
                                                    feature.c_str(), &option) != S_OK ||
                    !option) {
                    return false;
                }
                value = option;
                return true;
            }
        }
    }
    std::vector<std::string> defaults;
    if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK || defaults.empty()) return false;
    value = defaults.front();
    return true;
}

// Puts back the open default of each public feature whose current value differs from it and is
// refused by the constraints. Features that cannot be read, or have no open default, are left
// alone. The warning is collected over the whole loop, so the user sees at most one message
// however many features were reset.
void CDspBase::ResetConstrainedPublicFeatures(HWND parent) {
    bool warn = false;
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    for (const char* feature : kPublicFeatures) {
        std::string current;
        if (m_dataMgr->GetOptionString(feature, current) != S_OK) continue;
        std::string openDefault;
        if (!GetOpenDefault(feature, openDefault) || current == openDefault) continue;
        CWhyCstInfo why;
        m_dataMgr->GetWhyConstrained(0, 0, feature, current, why);
        if (why.GetActionKind() == 0) continue;
        m_dataMgr->SetOptionString(feature, openDefault);
        CFinalSolutionsInfo solutions;
        // The default is written first, then the rules are asked about the refused value still
        // held in current. Records of a solution are written afterwards, so they win over the
        // default where they name the same feature.
        if (m_dataMgr->ResolveWithLayoutRules(0, 0, feature, current, solutions)) {
            WriteSolutions(m_dataMgr, solutions);
        } else if (manager && manager->IsCustomizedDriver() && solutions.IsWarningRequired()) {
            warn = true;
        }
    }
    if (warn) {
        CCstMessage_113 message(m_dataMgr, StringSectionOf(m_dataMgr), parent);
        message.Show();
    }
}

// The AllProp rules run for each kind of sheet, the rest only for sheet kind 1. The job type,
// leafwise and tray corrections come before the DocProp rules so that these judge the corrected
// options; the passcode, margin and poster checks come last and are skipped when the sheet is
// locked against changes.
void CDspBase::RunOpenRules(HWND parent) {
    CFinalSolutionsInfo solutions;
    if (m_dataMgr->ResolveWithLayoutRules(0, 0, "AllProp", "OPEN", solutions)) WriteSolutions(m_dataMgr, solutions);
    if (!m_uiInfo || m_uiInfo->GetSheetKind() != 1) return;
    CheckJobTypeOnOpen(parent);
    // Posting returns at once, and the message is handled only when the message loop gets to it.
    // The tab's OnDeferredOpenCheck then shows what CheckJobTypeOnOpen has queued.
    PostMessageW(m_uiInfo->GetHostWindow(), WM_DSP_DEFERREDCHECK, 0, 0);
    ApplyLeafwiseOutputSize();
    ApplyTraySelectionMethod();
    const bool resolved = m_dataMgr->ResolveWithLayoutRules(0, 0, "DocProp", "OPEN", solutions);
    // An unresolved conflict that requires a warning has two outcomes. If a printer property lies
    // behind it, the user is told and changes are switched off; otherwise none of the solution is
    // written and the checks below still run.
    if (!resolved && solutions.IsWarningRequired()) {
        bool traced = false;
        CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr());
        // Every locked feature of the solution is asked until one leads to a printer property.
        for (const CstKindRecord& record : solutions.GetSolutions()) {
            if (!customize.IsLocked(record.feature.c_str())) continue;
            traced = IsTracedToPrinterProperty(record.feature, Read(m_dataMgr, record.feature.c_str()));
            if (traced) break;
        }
        // When no locked feature led to a printer property, the open rule itself is traced as the
        // last attempt.
        if (!traced) traced = IsTracedToPrinterProperty("DocProp", "OPEN");
        if (traced) {
            CCstMessage_114 message(m_dataMgr, StringSectionOf(m_dataMgr), parent);
            message.Show();
            // Both flags are needed: the one in m_uiInfo is shared through that object, while
            // m_mayChange is this display's own copy.
            m_uiInfo->SetMayChange(false);
            m_mayChange = 0;
            return;
        }
    } else {
        WriteSolutions(m_dataMgr, solutions);
    }
    CheckSecurePrintPasscode();
    CheckMarginEntries();
    CCstPosterChecker poster(m_dataMgr, parent);
    poster.CollectValues("DocProp", "OPEN");
    poster.CheckAndWarn("DocProp", "OPEN");
}

bool CDspBase::HasPrinterPropertyFeature(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // PDLKind and names that begin with "pfsst_" never count, whatever their type; rfind with
        // position 0 matches at the start of the name only.
        if (name == "PDLKind" || name.rfind("pfsst_", 0) == 0) continue;
        std::vector<std::string> type;
        if (m_dataMgr->GetFeatureAttributeList(name, "*Featuretype:", type) == S_OK && !type.empty() &&
            type.front() == "PRINTER_PROPERTY") {
            return true;
        }
    }
    return false;
}

// The direct triggers of the constraint are looked at first, and the switches of the macros
// involved only if no trigger is a printer property.
bool CDspBase::IsTracedToPrinterProperty(const std::string& feature, const std::string& option) {
    CWhyCstInfo why;
    m_dataMgr->GetWhyConstrainedTracingMacros(0, 0, feature, option, why);
    std::vector<std::string> triggers;
    for (const CstKindRecord& record : why.GetTriggers()) triggers.push_back(record.feature);
    if (HasPrinterPropertyFeature(triggers)) return true;
    std::vector<std::string> switches;
    for (const CstKindRecord& record : why.GetMacroSwitches()) switches.push_back(record.feature);
    return HasPrinterPropertyFeature(switches);
}

void CDspBase::CheckJobTypeOnOpen(HWND parent) {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager && manager->IsCustomizedDriver()) {
        CCustomizeInfo customize(manager);
        // On a customized driver with a locked job type nothing is queued, as the change to
        // NormalPrint that the message carries would go against the lock.
        if (customize.IsLocked("JobType")) return;
    }
    if (IsSingleCopySamplePrint() || IsSecureJobWithoutUserId()) {
        struct ChangeList : CPendingMessage {
            ChangeList(IDataMgr* dataMgr, const std::u16string& section, HWND parent)
                : message(dataMgr, section, parent, {CstKindRecord{"JobType", "NormalPrint", 0}}) {}
            void Show() override { message.Show(); }
            CCstMessage_16 message;
        };
        QueuePendingMessage(new ChangeList(m_dataMgr, StringSectionOf(m_dataMgr), parent));
    }
}

bool CDspBase::IsSingleCopySamplePrint() {
    return Read(m_dataMgr, "PDLKind") == "ZRN" && Read(m_dataMgr, "JobType") == "SamplePrint" &&
           Read(m_dataMgr, "Copies") == "1";
}

// True for a sample or secure print job whose user ID is empty or unreadable, but only if neither
// job type was set by customization or preconfiguration. Both names are tested, not just the
// current one: a customized default of SamplePrint also gives false while SecurePrint is selected.
bool CDspBase::IsSecureJobWithoutUserId() {
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager) {
        CCustomizeInfo customize(manager);
        for (const char* job : {"SamplePrint", "SecurePrint"}) {
            if (customize.IsLockedTo("JobType", job)) return false;
        }
        for (const char* job : {"SamplePrint", "SecurePrint"}) {
            if (customize.IsCustomizedDefaultValue("JobType", job)) return false;
        }
    }
    CPreConfigInfo preConfig(m_uiInfo ? m_uiInfo->GetPrinter() : nullptr);
    for (const char* job : {"SamplePrint", "SecurePrint"}) {
        if (IsPreConfigDefaultCurrent(&preConfig, "JobType", job, m_dataMgr) ||
            IsPreConfigEnforcedCurrent(&preConfig, "JobType", job, m_dataMgr)) {
            return false;
        }
    }
    const std::string jobType = Read(m_dataMgr, "JobType");
    return Read(m_dataMgr, "PDLKind") == "ZRN" && (jobType == "SamplePrint" || jobType == "SecurePrint") &&
           Read(m_dataMgr, "SecurePrintUserID").empty();
}

// Applies only while PDLKind is ZRN and LeafwisePrint is On. If the output size is not among those
// the first macro lists, it returns to its default and LeafwisePrint goes Off. With a list of A4
// alone, for example, an output size of A3 is replaced. A macro that cannot be evaluated changes
// nothing.
void CDspBase::ApplyLeafwiseOutputSize() {
    if (Read(m_dataMgr, "PDLKind") != "ZRN" || Read(m_dataMgr, "LeafwisePrint") != "On") return;
    std::string output;
    if (m_dataMgr->GetOptionString("OutputPaperSize", output) != S_OK) return;
    std::vector<std::string> allowed;
    if (!m_dataMgr->EvaluateMacro("@CM_OutputPaperSize_CanSelectPaperSize", "OutputPaperSize", allowed)) return;
    bool listed = false;
    for (const std::string& option : allowed) listed = listed || option == output;
    if (!listed) {
        std::vector<std::string> defaults;
        if (m_dataMgr->GetFeatureAttributeList("OutputPaperSize", "DefaultOption", defaults) == S_OK &&
            !defaults.empty()) {
            m_dataMgr->SetOptionString("OutputPaperSize", defaults.front());
        }
        m_dataMgr->SetOptionString("LeafwisePrint", "Off");
        return;
    }
    if (output != "SameAsPaperSize") return;
    allowed.clear();
    if (!m_dataMgr->EvaluateMacro("@CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType", "PaperSize",
                                  allowed)) {
        return;
    }
    std::string paper;
    if (m_dataMgr->GetOptionString("PaperSize", paper) != S_OK) return;
    // This list is read the other way round from the first one: a paper size found in it is the
    // one to replace, and one that is absent stays. It matters only for SameAsPaperSize, where the
    // paper size decides the output size.
    for (const std::string& option : allowed) {
        if (option != paper) continue;
        std::vector<std::string> defaults;
        if (m_dataMgr->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults) == S_OK && !defaults.empty()) {
            m_dataMgr->SetOptionString("PaperSize", defaults.front());
        }
        return;
    }
}

void CDspBase::ApplyTraySelectionMethod() {
    std::string pdl;
    if (m_dataMgr->GetOptionString("PDLKind", pdl) != S_OK || pdl == "PS") return;
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    // The automatic tray is forced only when the settings last came from store kind 3, the one
    // ApplyHeaderFooterLimit treats as coming from the application.
    if (!manager || manager->GetLastStoreKind() != 3) return;
    if (Read(m_dataMgr, "PaperTraySelectionMethod") == "Application" && Read(m_dataMgr, "DefaultSource") == "FormSource") {
        m_dataMgr->SetOptionString("InputBin", "Auto");
    }
}

void CDspBase::CheckSecurePrintPasscode() {
    if (Read(m_dataMgr, "JobType") != "SecurePrint") return;
    const std::string passcode = Read(m_dataMgr, "SecurePrintPasscode");
    // The length is compared as a signed number, and a missing passcode counts as length 0. With a
    // minimum of 4, three characters turn the job into NormalPrint and four keep it.
    if (static_cast<int>(passcode.size()) >= GetMinPasscodeDigits(m_dataMgr)) return;
    CPreConfigInfo preConfig(m_uiInfo ? m_uiInfo->GetPrinter() : nullptr);
    std::string enforced;
    // An enforced job type, whichever value it has, is left in place even though the passcode is
    // too short.
    if (preConfig.GetEnforcedValue("JobType", enforced)) return;
    m_dataMgr->SetOptionString("JobType", "NormalPrint");
}

void CDspBase::CheckMarginEntries() {
    if (Read(m_dataMgr, "PDLKind") == "PS") return;
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (!manager) return;
    CMargins margins(m_dataMgr);
    for (int n = 1; n <= 6; ++n) {
        const std::string paper = margins.GetEntryPaperSize(n);
        if (paper.empty() || paper == "NotDefined") continue;
        LONG left = 0, top = 0, right = 0, bottom = 0;
        if (!margins.GetMarginRect(n, &left, &top, &right, &bottom)) continue;
        std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(manager, paper));
        if (!info) continue;
        // Paper sizes are stored a hundred times finer than the margins, and adding 50 rounds to
        // the nearest unit: a width of 20990 becomes 210. Left and right margins of 100 and 110
        // then use up the whole width and the entry is reset, while 100 and 109 leave one unit and
        // stay. Either direction is enough for a reset.
        if (left + right >= (info->paperWidth + 50) / 100 || top + bottom >= (info->paperLength + 50) / 100) {
            margins.ResetEntryToDefault(n);
        }
    }
}

void CDspBase::ApplyHeaderFooterLimit() {
    if (Read(m_dataMgr, "PDLKind") == "PS") return;
    bool administrator = false;
    HANDLE printer = m_uiInfo ? m_uiInfo->GetPrinter() : nullptr;
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    if (needed) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(printer, 1, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(buffer.data());
            PRINTER_DEFAULTSW defaults{};
            defaults.DesiredAccess = PRINTER_ALL_ACCESS;
            HANDLE admin = nullptr;
            // Whether the user administers the printer is found by trying: opening it with full
            // access succeeds only with that right. The name points into buffer, so the call has
            // to stay inside the buffer's scope.
            if (info->pName && OpenPrinterW(info->pName, &admin, &defaults)) {
                administrator = true;
                ClosePrinter(admin);
            }
        }
    }
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    const bool fromApplication = manager && manager->GetLastStoreKind() == 3;
    // The option is written only to switch it to True. An administrator whose settings did not
    // come from the application leaves it as it was loaded, and so does a limit that is not On.
    if ((fromApplication || !administrator) && Read(m_dataMgr, "HeaderFooterLimit") == "On") {
        m_dataMgr->SetOptionString("IsEnableChangeHF", "True");
    }
}

}  // namespace Kwpf
