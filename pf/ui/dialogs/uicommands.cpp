// Dialog commands and restore-defaults commands.
#include "dialogs/uicommands.h"

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

#include "base/strutil.h"
#include "controls/ctrlbase.h"
#include "model/cstresult.h"
#include "description/description.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/dsptab.h"
#include "dialogs/featurehooks.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Settings backup and dialog commands

CUICmd_SettingsBackup::~CUICmd_SettingsBackup() { Release(); }

// An earlier snapshot is dropped first, so running this again replaces the saved state instead of
// leaking it. Without a data manager m_snapshot stays null, which turns a later Restore into a
// no-op; the return value is 1 either way.
LONG_PTR CUICmd_SettingsBackup::Execute() {
    Release();
    if (m_dataMgr) m_snapshot = m_dataMgr->SnapshotOptions();
    return 1;
}

// The snapshot stays owned by this object after a restore; it is deleted by Release, by the next
// Execute or by the destructor.
LONG_PTR CUICmd_SettingsBackup::Restore() {
    if (m_dataMgr && m_snapshot) m_dataMgr->RestoreOptions(m_snapshot);
    return 1;
}

// Clearing the pointer makes repeated calls harmless, which matters because the dialog commands
// release explicitly and the destructor then releases again.
void CUICmd_SettingsBackup::Release() {
    delete m_snapshot;
    m_snapshot = nullptr;
}

// Callers must have checked m_dialog. The snapshot has to be taken before Open, since it is what a
// cancel rolls back to; any result other than IDCANCEL keeps the options as the dialog left them.
// The snapshot is still held on return, so each caller releases it when its own follow-up work is
// done.
LONG_PTR CUICmd_OpenDlg::RunDialog() {
    m_backup.Execute();
    LONG_PTR result = m_dialog->Open();
    if (result == IDCANCEL) m_backup.Restore();
    return result;
}

LONG_PTR CUICmd_OpenDlg::Execute() {
    if (!m_dialog) return 0;
    LONG_PTR result = RunDialog();
    m_backup.Release();
    return result;
}

// After a cancel the options are already back at their values from before the dialog, so the test
// below looks at the restored field, not at what was typed and abandoned. For example, cancelling
// DLG_D002_SecurePrint with an empty SecurePrintUserID sets JobType to NormalPrint, while a user
// ID that was there before leaves the job type alone.
LONG_PTR CUICmd_OpenDlg_JobType::Execute() {
    if (!m_dialog) return 0;
    LONG_PTR result = RunDialog();
    if (result == IDCANCEL) {
        std::u16string filled;
        if (m_dialogName == "DLG_D047_CreateBackgroundForm") {
            m_dataMgr->GetOptionW("FormName", filled);
        } else if (m_dialogName == "DLG_D002_SecurePrint" || m_dialogName == "DLG_D003_SamplePrint") {
            m_dataMgr->GetOptionW("SecurePrintUserID", filled);
        }
        // A dialog name matched by neither branch leaves the string empty too, so cancelling such
        // a dialog also ends in NormalPrint.
        if (filled.empty()) m_dataMgr->SetOptionString("JobType", "NormalPrint");
    }
    m_backup.Release();
    return result;
}

// Cancelling must not leave the switch feature on with no text behind it. If the restored text is
// empty or cannot be read, the switch is resolved to "Off" through the layout rules.
LONG_PTR CUICmd_OpenDlg_TextOrOff::Execute() {
    if (!m_dialog) return 0;
    const LONG_PTR result = RunDialog();
    if (result == IDCANCEL && m_dataMgr) {
        std::u16string text;
        if (m_dataMgr->GetOptionW(m_textFeature, text) != S_OK || text.empty()) {
            CFinalSolutionsInfo solutions;
            // The rules may answer with several features, so every record of the solution is
            // written, not just the switch; nothing is written when resolving fails.
            if (m_dataMgr->ResolveWithLayoutRules(0, 0, m_switchFeature, "Off", solutions)) {
                for (const CstKindRecord& record : solutions.GetSolutions()) {
                    m_dataMgr->SetOptionString(record.feature, record.value);
                }
            }
        }
    }
    m_backup.Release();
    return result;
}

// Returns 0 when there is no control, name or dialog, otherwise the dialog's own result. The
// unique_ptr owns the dialog and the command only borrows it, so the dialog lives until Execute
// has returned.
INT_PTR OpenDialogByName(CCtrlBase* control, const std::string& dialogName) {
    if (!control || dialogName.empty()) return 0;
    CSystemUIInfo* uiInfo = control->GetUIInfo();
    // Without UI info the dialog is created as one that may not change settings.
    const int mayChange = uiInfo && uiInfo->CanChangeSettings() ? 1 : 0;
    std::unique_ptr<CDspDlg> dialog(CDspCreator::CreateDlg(uiInfo, control->GetDataMgr(), mayChange, dialogName));
    if (!dialog) return 0;
    dialog->SetParentWindow(control->GetDlgHandle());
    return CUICmd_OpenDlg(dialog.get(), control->GetDataMgr()).Execute();
}

LONG_PTR CUICmd_OpenPropSheet::Execute() {
    if (!m_sheet) return 0;
    m_backup.Execute();
    std::vector<std::string> action;
    // The start page is taken only from an action of exactly three values, the third being the
    // page name; with any other count the sheet keeps the start page it had.
    if (m_dataMgr->GetFeatureAttributeList(m_actionItem, "*Action:", action) == S_OK && action.size() == 3) {
        m_sheet->SetStartPage(action[2]);
    }
    LONG_PTR result = m_sheet->Open();
    if (result == IDCANCEL) m_backup.Restore();
    m_backup.Release();
    return result;
}

// A cancel does more than roll back: the restored paper sizes are passed through
// ChangeOptionDefault again with the constraint handler and owner window. The paper is read after
// RunDialog, so it is the restored one.
LONG_PTR CUICmd_OpenDlg_CustomPaperSize::Execute() {
    if (!m_dialog) return 0;
    LONG_PTR result = RunDialog();
    if (result == IDCANCEL) {
        ICstHandler* handler = m_dataMgr->GetCstHandler();
        std::string paper;
        if (m_dataMgr->GetOptionString("PaperSize", paper) == S_OK) {
            std::vector<std::string> formType;
            std::vector<std::string> defaults;
            if (m_dataMgr->GetOptionAttributeList("PaperSize", paper, "FormPaperType", formType) == S_OK &&
                !formType.empty()) {
                long type = StringToLongA(formType.front().c_str());
                // For form types 1 and 2 PaperSize is first moved to its default, so the call
                // below changes from the default to the paper instead of setting the value already
                // in place.
                if ((type == 1 || type == 2) &&
                    m_dataMgr->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults) == S_OK &&
                    !defaults.empty()) {
                    m_dataMgr->SetOptionString("PaperSize", defaults.front());
                }
            }
            // If the checked change is refused, the paper is written directly, so the default set
            // above does not remain as the selection.
            if (!m_dataMgr->ChangeOptionDefault("PaperSize", paper, handler, m_owner)) {
                m_dataMgr->SetOptionString("PaperSize", paper);
            }
        }
        // The flag is raised through ChangeOptionDefault and then lowered with a plain set, so it
        // ends as "False" for the next time the dialog is used.
        m_dataMgr->ChangeOptionDefault("IsCustomDlgReadyToClose", "True", handler, m_owner);
        m_dataMgr->SetOptionString("IsCustomDlgReadyToClose", "False");
        std::string output;
        // Read only now, because the PaperSize steps above may have altered it.
        if (m_dataMgr->GetOptionString("OutputPaperSize", output) == S_OK) {
            m_dataMgr->ChangeOptionDefault("OutputPaperSize", output, handler, m_owner);
        }
    }
    m_backup.Release();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Feature tests of the restore-defaults commands

namespace {

// Keeps the relative order of the remaining features, which is the order ApplyDefaults later works
// in.
template <typename Pred>
void RemoveIf(FeatureList& features, Pred pred) {
    features.erase(std::remove_if(features.begin(), features.end(), pred), features.end());
}

// The name must not refer to an element of the list itself, because elements are moved while it is
// still being compared.
void RemoveAll(FeatureList& features, const std::string& name) {
    RemoveIf(features, [&](const std::string& f) { return f == name; });
}

// A feature already listed keeps its first position.
void AddUnique(FeatureList& features, const std::string& name) {
    if (std::find(features.begin(), features.end(), name) == features.end()) features.push_back(name);
}

}  // namespace

// True means the attribute exists, not that it has content: an empty value list gives true and an
// empty string. On failure the value is left untouched.
bool CUICmd_DefaultBase::ReadAttribute(const std::string& feature, const std::string& attribute, std::string& value) {
    std::vector<std::string> values;
    if (!m_dataMgr || m_dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK) return false;
    value = values.empty() ? std::string() : values.front();
    return true;
}

bool CUICmd_DefaultBase::IsInvocationFeature(const std::string& feature) {
    std::string value;
    return ReadAttribute(feature, "*InvocationFeature:", value) && value == "True";
}

// Either keyword map is enough by its mere presence, even when empty. Without one, the feature
// needs an *OEMDataType: other than the excluded word. So a feature with only the type "NODATA"
// counts as persistent but not as stored, and one with only "TEMPORARY" the other way round.
bool CUICmd_DefaultBase::HasKeywordMapOrDataType(const std::string& feature, const char* excluded) {
    std::string value;
    if (ReadAttribute(feature, "*GPDKeywordMap:", value) || ReadAttribute(feature, "*PPDKeywordMap:", value)) return true;
    return ReadAttribute(feature, "*OEMDataType:", value) && value != excluded;
}

bool CUICmd_DefaultBase::IsPersistentFeature(const std::string& feature) {
    return HasKeywordMapOrDataType(feature, "TEMPORARY");
}

bool CUICmd_DefaultBase::HasStoredValue(const std::string& feature) { return HasKeywordMapOrDataType(feature, "NODATA"); }

// The type word counts only when something follows it: a value split into "STR" and "64" matches
// "STR", but "STR" alone does not. The answer is also false when no device description is
// available.
bool CUICmd_DefaultBase::IsDataTypeWord(const std::string& feature, const char* word) {
    std::string value;
    if (!ReadAttribute(feature, "*DataType:", value)) return false;
    // The manager needs no null check here, since ReadAttribute succeeds only when there is one.
    IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
    CDeviceDescription_PlugIn* description = model ? model->GetDeviceDescription() : nullptr;
    if (!description) return false;
    std::vector<std::string> words;
    description->SplitValueList(value.c_str(), words);
    return words.size() >= 2 && words.front() == word;
}

bool CUICmd_DefaultBase::IsStringValueFeature(const std::string& feature) { return IsDataTypeWord(feature, "STR"); }
bool CUICmd_DefaultBase::IsByteValueFeature(const std::string& feature) { return IsDataTypeWord(feature, "BYTE"); }

void CUICmd_DefaultBase::RemoveInvocationFeatures(FeatureList& features) {
    RemoveIf(features, [this](const std::string& f) { return IsInvocationFeature(f); });
}

void CUICmd_DefaultBase::KeepStoredFeatures(FeatureList& features) {
    RemoveIf(features, [this](const std::string& f) { return !HasStoredValue(f); });
}

void CUICmd_DefaultBase::KeepPersistentFeatures(FeatureList& features) {
    RemoveIf(features, [this](const std::string& f) { return !IsPersistentFeature(f); });
}

// Splits the features between the two sheets: kind 1 drops the printer properties, any other kind
// keeps nothing else. A feature without *Featuretype: counts as not being a printer property.
void CUICmd_DefaultBase::RemovePrinterPropertyFeatures(FeatureList& features) {
    RemoveIf(features, [this](const std::string& f) {
        std::string type;
        bool printerProperty = ReadAttribute(f, "*Featuretype:", type) && type == "PRINTER_PROPERTY";
        return m_sheetKind == 1 ? printerProperty : !printerProperty;
    });
}

void CUICmd_DefaultBase::RemoveExternalFeatures(FeatureList& features) {
    RemoveIf(features, [this](const std::string& f) {
        std::string type;
        return ReadAttribute(f, "*OEMDataType:", type) && type == "EXTERNAL";
    });
}

// Header and footer settings are spared only while IsEnableChangeHF reads "True"; otherwise they
// stay in the list and are reset with the rest.
void CUICmd_DefaultBase::RemoveHeaderFooterFeatures(FeatureList& features) {
    static const char* const kHeaderFooter[] = {
        "HFUserNameToPrint", "HFUserIDToPrint",   "HFDocNameToPrint",  "HFPageNumberToPrint", "HFDateToPrint",
        "HFTimeToPrint",     "HFUserNamePosition", "HFUserIDPosition", "HFDocNamePosition",   "HFPageNumberPosition",
        "HFDatePosition",    "HFTimePosition",     "HFFont",           "HFFontSize",          "HFFontBold",
        "HFFontItalic",      "HFFontColor"};
    std::string enabled;
    if (!m_dataMgr || m_dataMgr->GetOptionString("IsEnableChangeHF", enabled) != S_OK || enabled != "True") return;
    for (const char* name : kHeaderFooter) {
        // Erases one occurrence per name, which is enough for lists built with AddUnique.
        auto it = std::find(features.begin(), features.end(), name);
        if (it != features.end()) features.erase(it);
    }
}

// A feature without a default is emptied here, whereas ResetToDefaultChecked leaves such a feature
// as it is.
void CUICmd_DefaultBase::ResetToDefault(const std::string& feature) {
    std::string value;
    if (!ReadAttribute(feature, "DefaultOption", value)) value.clear();
    m_dataMgr->SetOptionW(feature, Utf8ToWString(value));
}

void CUICmd_DefaultBase::ResetToDefaultChecked(const std::string& feature, bool constrained) {
    std::string value;
    if (!ReadAttribute(feature, "DefaultOption", value)) return;
    std::string current;
    m_dataMgr->GetOptionString(feature, current);
    // Skipping an option already at its default avoids a needless change and, in the constrained
    // case, a needless run through the constraint handling.
    if (current == value) return;
    if (constrained) {
        m_dataMgr->ChangeOptionSilently(feature, value, m_dataMgr->GetCstHandler());
    } else {
        m_dataMgr->SetOptionString(feature, value);
    }
}

void CUICmd_DefaultBase::ResetSpecialPages() { ResetSpecialPagesToDefault(m_dataMgr); }

// Features are reset in list order. The constrained flag reaches only the last branch; the special
// pages and string values are reset the same way with or without it.
void CUICmd_DefaultBase::ApplyDefaults(const FeatureList& features, bool constrained) {
    for (const std::string& feature : features) {
        if (feature == "SpecialPagesSummary") {
            ResetSpecialPages();
        } else if (IsStringValueFeature(feature)) {
            ResetToDefault(feature);
        } else {
            ResetToDefaultChecked(feature, constrained);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Restore defaults of one layout item

namespace {

// The tab names of both sheets, looked up until some are found, then kept for the process.
std::mutex g_tabNamesLock;
// The list is shared by the whole process, so g_tabNamesLock must be held for as long as the
// returned reference is used.
std::list<std::string>& TabNames() {
    static std::list<std::string> names;
    return names;
}

}  // namespace

// The item itself always comes first. With PDLKind "ZRN" it is the only node; otherwise a tab adds
// its layout children, and two insert dialogs add the paper selection nodes they depend on.
void CUICmd_Default::ListLayoutNodes(const std::string& item, std::vector<std::string>& nodes) {
    nodes.push_back(item);
    std::string pdl;
    if (m_dataMgr->GetOptionString("PDLKind", pdl) == S_OK && pdl == "ZRN") return;
    bool isTab = false;
    {
        std::lock_guard<std::mutex> lock(g_tabNamesLock);
        std::list<std::string>& tabs = TabNames();
        // An empty list means no lookup has succeeded yet, so the next call tries again. A root
        // that throws contributes no names and does not disturb those of the other root.
        if (tabs.empty()) {
            for (const char* root : {"DOCPROP", "DEVPROP"}) {
                std::list<std::string> found;
                try {
                    m_dataMgr->EnumTabs(root, found);
                } catch (...) {
                    found.clear();
                }
                tabs.splice(tabs.end(), found);
            }
        }
        // The search stays under the lock because another thread could be filling the list; only
        // the resulting flag is used after the lock is released.
        isTab = std::find(tabs.begin(), tabs.end(), item) != tabs.end();
    }
    if (isTab) {
        std::list<std::string> children;
        m_dataMgr->EnumLayoutUnique(item, children, false);
        nodes.insert(nodes.end(), children.begin(), children.end());
    }
    // Made in place: GCC 12's optimiser takes the move of a temporary string for an access
    // beyond it (-Warray-bounds, a false positive).
    if (item == "DLG_D036_AddInserts") {
        nodes.emplace_back("DLG_D039_SPAdvancedPaperSelection");
        nodes.emplace_back("MN_InsertSelectPaper");
    } else if (item == "DLG_D037_AddExceptions") {
        nodes.emplace_back("DLG_D039_SPAdvancedPaperSelection");
        nodes.emplace_back("MN_ExceptionSelectPaper");
    }
}

// Walks the layout below the item depth first and gathers the bound features without duplicates.
// The additions for particular items at the end also apply to nodes reached by recursion, and to
// an item whose children could not be listed.
void CUICmd_Default::CollectNodeFeatures(const std::string& item, FeatureList& features) {
    std::list<std::string> children;
    try {
        m_dataMgr->EnumLayout(item, children, false);
    } catch (...) {
        children.clear();  // an item the layout does not list has no children
    }
    for (const std::string& child : children) {
        DWORD type = 0;
        FeatureList bound;
        try {
            type = m_dataMgr->GetLayoutTypeID(child);
            m_dataMgr->GetFeatures(child, bound);
        } catch (...) {
            // A child whose type or features cannot be read is skipped together with everything
            // below it; its siblings are still collected.
            continue;
        }
        // Recursing before adding the child's own features places those of its descendants ahead
        // of them in the list.
        if (type == 26 || type == 29 || type == 30) CollectNodeFeatures(child, features);
        for (const std::string& feature : bound) AddUnique(features, feature);
    }
    if (item == "DLG_D008_SeparatorsCovers") {
        // Yields SeparatorLocation01 to SeparatorLocation20; the two-digit padding is part of the
        // option names.
        for (int i = 1; i <= 20; ++i) {
            char name[32];
            snprintf(name, sizeof(name), "SeparatorLocation%02d", i);
            AddUnique(features, name);
        }
    } else if (item == "DLG_D026_EditWatermark") {
        AddUnique(features, "wmLogfont");
        AddUnique(features, "wmColor");
    } else if (item == "TAB_T014_WatermarkForm") {
        AddUnique(features, "wmName");
    }
}

// All nodes share one list, so a feature bound in several of them appears once. The filters come
// last and therefore also cover the names CollectNodeFeatures adds by hand.
void CUICmd_Default::CollectFeatures(FeatureList& features) {
    std::vector<std::string> nodes;
    ListLayoutNodes(m_itemName, nodes);
    for (const std::string& node : nodes) CollectNodeFeatures(node, features);
    RemovePrinterPropertyFeatures(features);
    KeepStoredFeatures(features);
    RemoveHeaderFooterFeatures(features);
}

// Appends to the output list without clearing it, so the caller has to empty it between passes.
// Features with no default or no readable current value are not reported, which means Execute
// never touches them.
size_t CUICmd_Default::FindChangedFeatures(const FeatureList& features, FeatureList& changed) {
    size_t added = 0;
    for (const std::string& feature : features) {
        std::string value;
        std::string current;
        if (!ReadAttribute(feature, "DefaultOption", value)) continue;
        if (m_dataMgr->GetOptionString(feature, current) != S_OK || current == value) continue;
        changed.push_back(feature);
        ++added;
    }
    return added;
}

LONG_PTR CUICmd_Default::Execute() {
    if (!m_dataMgr) return 1;
    FeatureList features;
    CollectFeatures(features);
    FeatureList changed;
    // Resetting one option under constraints can push another off its default, so a second pass
    // picks up what still differs. If three features differ at first and one afterwards, the
    // second pass resets just that one. The limit of two keeps options that displace each other
    // from looping forever.
    for (int pass = 0; pass < 2 && FindChangedFeatures(features, changed) > 0; ++pass) {
        ApplyDefaults(changed, true);
        changed.clear();
    }
    return 1;
}

void CUICmd_Default_PrintPosition::CollectFeatures(FeatureList& features) {
    CUICmd_Default::CollectFeatures(features);
    RemoveAll(features, "PrintPositionBitmap");
}

void CUICmd_Default_TransparencySeparators::CollectFeatures(FeatureList& features) {
    CUICmd_Default::CollectFeatures(features);
    RemoveAll(features, "OpenAdvancedPaperSelection");
}

// Unlike the base command, this one also leaves features of the external data type alone.
void CUICmd_Default_FuncID1646::CollectFeatures(FeatureList& features) {
    CUICmd_Default::CollectFeatures(features);
    RemoveExternalFeatures(features);
}

// ---------------------------------------------------------------------------------------------
// Restore all defaults

void CUICmd_DefaultAll::CollectFeatures(FeatureList& features) {
    m_dataMgr->EnumFeatures(features);
    RemoveInvocationFeatures(features);
    KeepStoredFeatures(features);
    RemovePrinterPropertyFeatures(features);
    RemoveExternalFeatures(features);
    // These options keep their current values through a full restore. Dropping IsEnableChangeHF
    // from the list does not affect the header and footer filter below, which reads the option
    // from the data manager.
    for (const char* name : {"DecimalComma", "IsEnableChangeHF", "IsIEProtectedProcess", "CapsPapersChanged",
                             "CapsInputBinsChanged", "CapsExtentChanged", "CapsOtherChanged", "CapsbilitiesNotDefault"}) {
        RemoveAll(features, name);
    }
    RemoveHeaderFooterFeatures(features);
}

// Has to run after the defaults are applied, because it writes the options that result from
// opening the document sheet and the defaults would overwrite them. Other sheet kinds have no such
// step.
void CUICmd_DefaultAll::ApplyPreConfiguration() {
    if (m_sheetKind != 1) return;
    CFinalSolutionsInfo solutions;
    m_dataMgr->ResolveWithLayoutRules(0, 0, "DocProp", "OPEN", solutions);
    for (const auto& record : solutions.GetSolutions()) m_dataMgr->SetOptionString(record.feature, record.value);
}

LONG_PTR CUICmd_DefaultAll::Execute() {
    if (!m_dataMgr) return 1;
    // These three go first and under constraints, before the bulk reset that sets values directly.
    // If they turn up again in the collected list, those already at their default are skipped
    // unless they hold string values.
    ApplyDefaults({"PaperTraySelectionMethod", "MetafileSpool", "DisplayOversizedPaper"}, true);
    FeatureList features;
    CollectFeatures(features);
    ApplyDefaults(features, false);
    ApplyPreConfiguration();
    return 1;
}

}  // namespace Kwpf
