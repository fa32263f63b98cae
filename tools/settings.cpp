// The plug-in's settings in a DEVMODE, read and changed through the framework's device model
// manager, data manager and constraint engine over the same DEVMODE, as the printing-preferences
// sheet does: the plug-in's COM interface offers no way to change one setting.
#include <kwplat/control.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <list>

#include "constraints/csthandler.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/preconfig.h"
#include "description/resourceaccess.h"
#include "host.h"
#include "model/cstresult.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "settings/preservation.h"

namespace KwHost {

namespace {

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

// A device model manager bound to the printer, its core and one DEVMODE.
class ModelSession {
public:
    ModelSession(const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode) {
        try {
            description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(handle);
        } catch (const std::exception& error) {
            throw HostError{"cannot load the device description of " + Narrow(printer.name) + ": " + error.what()};
        }
        if (!description_) {
            const std::string why = DescribeMissingDescription(handle);
            throw HostError{"the printer " + Narrow(printer.name) + " has no device description" +
                            (why.empty() ? std::string(" that can be read") : ": " + why)};
        }
        helper_.reset(CreateCoreHelper(printer, devmode.dm()));
        if (printer.core == CoreKind::PostScript) {
            manager_.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(helper_.get()));
        } else {
            manager_.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(helper_.get()));
        }
        BYTE* part = devmode.PluginPart(printer.core);
        if (!part) {
            throw HostError{"the DEVMODE holds no part of the plug-in"};
        }
        manager_.SetPublicDevmode(devmode.dm());
        manager_.SetPrinterHandle(handle);
        manager_.SetOemDevmode(part);
        manager_.SetDeviceDescription(description_);
        const HRESULT hr = manager_.Init(Kwpf::kInitModeNormal);
        if (FAILED(hr)) {
            throw HostError{"the device model cannot be initialised over the DEVMODE (" +
                            Hex(static_cast<uint32_t>(hr)) + ")"};
        }
    }

    Kwpf::CDeviceModelMgr& manager() { return manager_; }
    Kwpf::CDeviceDescription_PlugIn* description() { return description_; }

    std::map<std::string, std::string> Snapshot() {
        std::unique_ptr<Kwpf::COptionSnapshot> snapshot(manager_.SnapshotOptions());
        return snapshot ? *snapshot : std::map<std::string, std::string>();
    }

private:
    // The helper outlives the manager that uses it.
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper_;
    Kwpf::CDeviceModelMgr manager_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
};

const char* ActionName(int kind) {
    static constexpr const char* kNames[] = {"NORMAL", "SILENTCHANGE", "CHANGE",  "SELECTIONCHANGE",
                                             "SELECTION", "MARKED",   "NOTALLOW", "SHOW",
                                             "CHECKED", "DIMOUT",     "HIDE"};
    return kind >= 0 && kind <= Kwpf::CAK_HIDE ? kNames[kind] : "UNKNOWN";
}

std::string AnswerName(int answer) {
    switch (answer) {
        case IDOK: return "ok";
        case IDCANCEL: return "cancel";
        case IDYES: return "yes";
        case IDNO: return "no";
        default: return std::to_string(answer);
    }
}

// The text of a feature's attribute in the description; empty when it has none.
std::string FeatureAttribute(Kwpf::CDeviceModelMgr& manager, const std::string& feature, const char* keyword) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (manager.GetFeatureAttribute(feature.c_str(), keyword, &type, &data, &size) != S_OK || !data) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}

// A secret (a feature kept encrypted) is never printed: only whether it holds a value.
bool IsSecret(Kwpf::CDeviceModelMgr& manager, const std::string& feature) {
    return FeatureAttribute(manager, feature, "*Security:") == "Encrypt";
}

// A temporary feature lives only while a sheet is open: a sheet shows it, no store keeps it.
bool IsTemporary(Kwpf::CDeviceModelMgr& manager, const std::string& feature) {
    return FeatureAttribute(manager, feature, "*OEMDataType:") == "TEMPORARY";
}

// A feature the core keeps (the description maps it onto a keyword of the PPD or GPD).
bool IsCoreFeature(Kwpf::CDeviceModelMgr& manager, const std::string& feature) {
    return !FeatureAttribute(manager, feature, "*PPDKeywordMap:").empty() ||
           !FeatureAttribute(manager, feature, "*GPDKeywordMap:").empty();
}

// The options of "Watermark" beyond "None" only count the room the user's own watermarks have
// (one a slot): no slot is a watermark to print. A watermark is chosen by its name ("wmName"), as
// the Watermark tab's list does. The reason names the ready-made watermarks of the description.
bool IsWatermarkRoom(Kwpf::CDeviceModelMgr& manager, const SettingChange& change, std::string& reason) {
    if (change.feature != "Watermark" || change.option == "None") {
        return false;
    }
    std::string names;
    std::vector<std::string> options;
    manager.EnumOptions("WaterMarkDefaultList", options, 0);
    for (const std::string& option : options) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (manager.GetOptionAttribute("WaterMarkDefaultList", option.c_str(), "*Name:", &type, &data, &size) != S_OK ||
            !data) {
            continue;
        }
        // A name is given as wide text (or, from an older description, as 8-bit text).
        std::string name;
        if (type == 6) {
            std::u16string wide(size / 2, u'\0');
            std::memcpy(wide.data(), data, wide.size() * 2);
            name = Narrow(std::u16string(wide.c_str()));
        } else {
            name.assign(reinterpret_cast<const char*>(data), size);
            name = name.c_str();
        }
        const std::string quoted = "\"" + name + "\"";
        if (!name.empty() && names.find(quoted) == std::string::npos) names += (names.empty() ? "" : ", ") + quoted;
    }
    reason = "Watermark's " + change.option +
             " is room for a watermark the user makes, not a watermark: choose one by its name, wmName=NAME" +
             (names.empty() ? std::string() : " (ready-made: " + names + ", or one made on the Watermark tab)");
    return true;
}

// A printer's own setting: printer properties keep it for every user; printing preferences and
// documents read it but do not keep a change of it.
bool IsPrinterSetting(Kwpf::CDeviceModelMgr& manager, const std::string& feature) {
    const std::string kind = FeatureAttribute(manager, feature, "*OEMDataType:");
    return kind == "PRINTERDATA" ||
           (kind == "EXTERNAL" && FeatureAttribute(manager, feature, "*Featuretype:") == "PRINTER_PROPERTY");
}

// What keeps every change of a feature from lasting, whatever the option: a feature kept in no
// store is refused, one that lives only while a sheet is open or that only the printer
// properties keep is not kept. Empty when nothing does.
struct FeatureBar {
    bool refused = false;
    std::string why;
};
FeatureBar WhyNoChangeLasts(Kwpf::CDeviceModelMgr& manager, const std::string& feature, bool asProperties) {
    if (IsCoreFeature(manager, feature)) return {};
    if (FeatureAttribute(manager, feature, "*OEMDataType:").empty()) {
        return {true, feature + " is kept in no settings store of the description"};
    }
    if (IsTemporary(manager, feature)) return {false, feature + " lives only while a sheet is open"};
    if (!asProperties && IsPrinterSetting(manager, feature)) {
        return {false, feature + " is the printer's own setting: the printer properties keep it (set --properties), "
                                 "printing preferences do not"};
    }
    return {};
}

// The value a customised driver locks the feature to, when it locks it to another than option.
bool IsLockedAway(Kwpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option,
                  std::string& lockedTo) {
    Kwpf::CCustomizeInfo customized(&manager);
    if (!manager.IsCustomizedDriver() || !customized.IsLocked(feature.c_str()) ||
        customized.IsLockedTo(feature.c_str(), option.c_str())) {
        return false;
    }
    if (!customized.GetCustomizedDefault(feature.c_str(), lockedTo)) lockedTo.clear();
    return true;
}

std::string LockedReason(const std::string& feature, const std::string& lockedTo) {
    return feature + " is locked" + (lockedTo.empty() ? std::string() : " to " + lockedTo) +
           " by the site's customisation of the driver";
}

std::string NoHoldReason(const std::string& feature) { return feature + " cannot hold this value"; }

// Which rule refused a change, in the words of what the sheet does: the option greyed out or not
// offered, or not allowed, while the settings that forbid it hold; or the option the rules put in
// its place (and whether the feature has it at all). The message the sheet showed, if any, ends it.
std::string RuleReason(Kwpf::CDeviceModelMgr& manager, const Kwpf::CWhyCstInfo& why, const std::string& shown) {
    std::string because;
    for (const Kwpf::CstKindRecord& trigger : why.GetTriggers()) {
        because += (because.empty() ? "" : ", ") + trigger.feature + "=" + trigger.value;
    }
    std::string reason;
    switch (why.GetActionKind()) {
        case Kwpf::CAK_NOTALLOW: reason = "not allowed" + (because.empty() ? "" : " with " + because); break;
        case Kwpf::CAK_DIMOUT: reason = "greyed out on the sheet" + (because.empty() ? "" : " while " + because); break;
        case Kwpf::CAK_HIDE: reason = "not offered by the sheet" + (because.empty() ? "" : " while " + because); break;
        default:
            for (const Kwpf::CstKindRecord& solution : why.GetSolutions()) {
                std::vector<std::string> options;
                manager.EnumOptions(solution.feature, options, 0);
                const bool known =
                    options.empty() || std::find(options.begin(), options.end(), solution.value) != options.end();
                reason += std::string(reason.empty() ? "the settings' rules put " : ", ") + solution.feature + "=" +
                          solution.value +
                          (known ? "" : ", which is no option of " + solution.feature +
                                            " (a rule or the pre-configuration names an option the description lacks)");
            }
            if (!reason.empty()) reason += " in its place";
            if (!because.empty()) reason += (reason.empty() ? "held by the settings' rules while " : " because ") + because;
            if (reason.empty()) reason = "held by the settings' rules";
    }
    if (!shown.empty()) reason += ": \"" + shown + "\"";
    return reason;
}

// A value the site's administrator enforces is no rule of the model: the user is told who holds
// it, as the sheet shows it dimmed. Empty when no site setting holds the feature at another value.
std::string SiteHeldReason(HANDLE handle, const std::string& feature, const std::string& option) {
    std::string enforced;
    if (!Kwpf::CPreConfigInfo(handle).GetEnforcedValue(feature, enforced) || enforced == option) return {};
    return "a site setting holds " + feature + " at " + enforced + ": the printer's pre-configuration file enforces it";
}

// Whether a change of feature to option is refused as things stand, and why, in the words the
// change's report gives: the whole feature (kept in no store), a lock of the customised driver
// or a rule that refuses without asking. Empty when it would be tried; a rule that asks first
// is the user's to answer.
std::string WhyRefusedNow(Kwpf::CDeviceModelMgr& manager, Kwpf::CCstHandler& handler, HANDLE handle,
                          const std::string& feature, const std::string& option) {
    std::string lockedTo;
    if (IsLockedAway(manager, feature, option, lockedTo)) return LockedReason(feature, lockedTo);
    Kwpf::CWhyCstInfo why;
    handler.GetWhyConstrained(0, 0, feature, option, why);
    const int kind = why.GetActionKind();
    // A rule whose resolution puts another option of the same feature in its place refuses it too.
    const std::vector<Kwpf::CstKindRecord>& solutions = why.GetSolutions();
    const bool replaced = std::any_of(solutions.begin(), solutions.end(), [&](const Kwpf::CstKindRecord& solution) {
        return solution.feature == feature && solution.value != option;
    });
    if (kind != Kwpf::CAK_NOTALLOW && kind < Kwpf::CAK_SHOW && !(kind != Kwpf::CAK_NORMAL && replaced)) return {};
    const std::string site = SiteHeldReason(handle, feature, option);
    return site.empty() ? RuleReason(manager, why, "") : site;
}

// A change names a feature and one of its options (or a value, for a feature that has none).
// An unknown option is answered with the feature's options, each marked with what keeps it
// from being set or kept now, for the same cause the change's report would give.
void CheckChange(Kwpf::CDeviceModelMgr& manager, Kwpf::CCstHandler& handler, HANDLE handle,
                 const SettingChange& change, bool asProperties) {
    std::vector<std::string> features;
    manager.EnumFeatures(features);
    if (std::find(features.begin(), features.end(), change.feature) == features.end()) {
        throw HostError{"unknown feature " + change.feature};
    }
    std::vector<std::string> options;
    manager.EnumOptions(change.feature, options, 0);
    if (options.empty()) {
        // A value feature (number or text): the engine and the feature judge the value, but a
        // control character (an ESC, a line end) is no text a setting may hold.
        for (unsigned char c : change.option) {
            if (c < 0x20 || c == 0x7F) {
                throw HostError{"the value of " + change.feature + " holds a control character"};
            }
        }
        return;
    }
    if (std::find(options.begin(), options.end(), change.option) != options.end()) return;
    const FeatureBar bar = WhyNoChangeLasts(manager, change.feature, asProperties);
    // Whether the setting takes an option is asked of the setting itself, and its value put back:
    // nothing is saved after an unknown option.
    std::string current;
    const bool readable = manager.GetOptionString(change.feature, current) == S_OK;
    std::string valid;
    for (const std::string& option : options) {
        valid += (valid.empty() ? "" : ", ") + option;
        if (bar.refused) continue;
        std::string why = WhyRefusedNow(manager, handler, handle, change.feature, option);
        if (why.empty() && readable && option != current) {
            if (manager.SetOptionString(change.feature, option) != S_OK) {
                why = NoHoldReason(change.feature);
            } else {
                manager.SetOptionString(change.feature, current);
            }
        }
        if (!why.empty()) valid += " (refused now: " + why + ")";
    }
    throw HostError{"unknown option " + change.option + " of the feature " + change.feature + "; valid: " + valid +
                    (bar.why.empty() ? std::string() : (bar.refused ? "; none can be set: " : "; none is kept: ") + bar.why)};
}
// As the preferences' apply over an application's DEVMODE: the settings that do not fit the
// DEVMODE are kept in a document-properties file of the driver's own, whose name the DEVMODE
// carries; a name that came with the DEVMODE is kept only when it is such a file and still there.
// The file made here, if any, is given back in `made`. `partSize` is the size of the DEVMODE's
// private part, which carries the file's name.
void KeepInDocPropFile(Kwpf::CDeviceModelMgr& manager, DWORD partSize, std::u16string* made) {
    std::string name;
    if (manager.GetOptionString("DocPropFileName", name) == S_OK && !name.empty()) {
        const std::u16string path = Widen(name);
        if (Kwpf::IsDriverDocPropFile(path) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    }
    const std::u16string file = Kwpf::CreateDriverDocPropFile();
    if (file.empty()) {
        throw HostError{"the settings cannot be stored: no document-properties file can be made in the temporary folder"};
    }
    if (manager.SetOptionString("DocPropFileName", Narrow(file)) != S_OK) {
        // The file was made, but the DEVMODE cannot name it (a private part as short as a short
        // stored default of the printer ends before the name's place).
        DeleteFileW(file.c_str());
        throw HostError{"the settings cannot be stored: the DEVMODE's private part (" + std::to_string(partSize) +
                        " bytes) has no room for the name of a document-properties file"};
    }
    if (made) *made = file;
}

}  // namespace

RegistryChange::RegistryChange() { KwPlat::BeginRegistryChange(); }

RegistryChange::~RegistryChange() {
    if (open_) KwPlat::EndRegistryChange();
}

bool RegistryChange::End() {
    open_ = false;
    return KwPlat::EndRegistryChange();
}

// Why a printer's device description cannot be had: the description file its driver names and
// that is missing, or that the driver names none; empty when the files are there.
std::string DescribeMissingDescription(HANDLE handle) {
    DWORD needed = 0;
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!needed || !GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed)) {
        return "the printer's driver cannot be read";
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    std::vector<std::u16string> named;
    for (const char16_t* file = driver->pDependentFiles; file && *file; file += std::char_traits<char16_t>::length(file) + 1) {
        std::string name = Narrow(file);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.ends_with(".dxd") || name.ends_with(".dxdb")) named.emplace_back(file);
    }
    if (named.empty()) {
        return "the driver names no device description file (.dxd or .dxdb)";
    }
    std::string why;
    for (const std::u16string& file : named) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(KwPlat::MapPath(file), ec)) {
            why += (why.empty() ? "the device description " : "; ") + Narrow(file) + " is missing";
        }
    }
    return why;
}

// A block of bytes (a "BYTE(n)" setting such as the special-pages list) is shown as its hex text
// up to its last byte that is not zero, with the block's size: the zeros that fill most blocks
// would bury what they hold.
std::string ShownBlock(Kwpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& value) {
    if (FeatureAttribute(manager, feature, "*DataType:").rfind("BYTE(", 0) != 0) return value;
    if (value.size() % 2 != 0 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return value;
    size_t end = value.size();
    while (end >= 2 && value.compare(end - 2, 2, "00") == 0) end -= 2;
    return value.substr(0, end) + " (" + std::to_string(value.size() / 2) + " bytes)";
}

void PrintPrivateSettings(const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                          const std::vector<std::string>& only, std::string& out) {
    ModelSession session(printer, handle, devmode);
    // The settings as an application's document properties read them from its DEVMODE.
    session.manager().LoadSettings(handle, Kwpf::kStoreDocument, true, false);
    std::vector<std::string> known;
    session.manager().EnumFeatures(known);
    for (const std::string& feature : only) {
        if (std::find(known.begin(), known.end(), feature) == known.end()) {
            throw HostError{"unknown feature " + feature};
        }
    }
    for (const std::string& feature : only.empty() ? known : only) {
        std::string option;
        // A feature whose value the DEVMODE does not hold (or holds in no form the feature
        // knows) cannot be read; it is listed as such rather than with a made-up value.
        if (session.manager().GetOptionString(feature, option) != S_OK) {
            out += feature + " (unset)\n";
        } else if (!option.empty() && IsSecret(session.manager(), feature)) {
            out += feature + "=********\n";
        } else {
            out += feature + "=" + ShownBlock(session.manager(), feature, option) + "\n";
        }
    }
}

std::map<std::string, std::string> ReadKeptSettings(const PrinterInfo& printer, HANDLE handle,
                                                    const DevmodeBuffer& devmode, bool printerProperties,
                                                    const std::vector<std::string>* only) {
    // A copy: the sheet that owns the DEVMODE may still be open.
    DevmodeBuffer copy = devmode;
    ModelSession session(printer, handle, copy);
    session.manager().LoadSettings(handle, printerProperties ? Kwpf::kStoreDevice : Kwpf::kStoreDocument, true, false);
    if (!only) return session.Snapshot();
    std::map<std::string, std::string> values;
    for (const std::string& feature : *only) {
        std::string value;
        if (session.manager().GetOptionString(feature, value) == S_OK) values[feature] = value;
    }
    return values;
}

std::vector<std::string> KeptFeatures(const PrinterInfo& printer, HANDLE handle, const DevmodeBuffer& devmode) {
    DevmodeBuffer copy = devmode;
    ModelSession session(printer, handle, copy);
    std::vector<std::string> all, kept;
    session.manager().EnumFeatures(all);
    for (const std::string& feature : all) {
        if (!IsTemporary(session.manager(), feature) || IsCoreFeature(session.manager(), feature)) kept.push_back(feature);
    }
    return kept;
}

std::map<int, std::vector<std::string>> ControlFeatures(const PrinterInfo& printer, HANDLE handle,
                                                        const DevmodeBuffer& devmode) {
    DevmodeBuffer copy = devmode;
    ModelSession session(printer, handle, copy);
    Kwpf::CMgrCurrentOptionSource currentOptions(&session.manager());
    Kwpf::CLayoutHandler layout;
    if (!layout.Init(session.description(), &currentOptions)) {
        throw HostError{"the layout of " + Narrow(printer.name) + " cannot be read"};
    }
    // Every item below the tabs and dialogs of the hierarchy, each once.
    std::set<std::string> items;
    std::vector<std::string> work;
    for (const Kwpf::LayoutTreeEntry& entry : layout.GetLayoutTree()) work.push_back(entry.name);
    // And the dialogs that settings and their options open ("*Action:" OpenDialog and the dialog).
    std::vector<std::string> features;
    session.manager().EnumFeatures(features);
    auto opened = [&work](const std::vector<std::string>& action) {
        if (action.size() >= 2 && action[0] == "OpenDialog") work.push_back(action[1]);
    };
    for (const std::string& feature : features) {
        std::vector<std::string> action;
        if (session.manager().GetFeatureAttributeList(feature, "*Action:", action) == S_OK) opened(action);
        std::vector<std::string> options;
        session.manager().EnumOptions(feature, options, 0);
        for (const std::string& option : options) {
            action.clear();
            if (session.manager().GetOptionAttributeList(feature, option, "*Action:", action) == S_OK) opened(action);
        }
    }
    while (!work.empty()) {
        const std::string item = work.back();
        work.pop_back();
        if (!items.insert(item).second) continue;
        std::list<std::string> children;
        try {
            layout.EnumLayout(item, children, true);
        } catch (const std::exception&) {
            continue;
        }
        work.insert(work.end(), children.begin(), children.end());
    }
    std::map<int, std::vector<std::string>> bound;
    for (const std::string& item : items) {
        std::u16string library;
        DWORD number = 0;
        std::vector<std::string> features;
        try {
            if (!layout.GetResource(item, "Resource", library, number) || !number || !layout.GetFeatures(item, features)) {
                continue;
            }
        } catch (const std::exception&) {
            continue;
        }
        std::vector<std::string>& list = bound[static_cast<int>(number)];
        for (const std::string& feature : features) {
            if (std::find(list.begin(), list.end(), feature) == list.end()) list.push_back(feature);
        }
    }
    return bound;
}

bool ChangeSettings(const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                    const std::vector<SettingChange>& changes, std::string& out, bool asProperties,
                    bool forDocument, std::u16string* madeDocFile) {
    forDocument = forDocument && !asProperties;
    const DWORD store = asProperties  ? Kwpf::kStoreDevice
                        : forDocument ? Kwpf::kStoreDocument
                                      : Kwpf::kStorePreferences;
    // Applying settings is one change of the registry: from the load of the user's stores to
    // their save other writers wait, and each store's file is written once, atomically. A caller
    // that keeps the DEVMODE too (the user's default) holds its own change around this one, from
    // reading that DEVMODE to keeping it, so that hosts changing different settings at once all
    // keep theirs.
    RegistryChange registryChange;
    // Printer properties keep no DEVMODE: their next session starts from the one it started
    // from, so what is kept is judged against that one, not the DEVMODE changed here.
    DevmodeBuffer nextStart = devmode;
    ModelSession session(printer, handle, devmode);
    Kwpf::CDeviceModelMgr& manager = session.manager();
    // Printing preferences open with the user's stored preferences over the DEVMODE (printer
    // properties with the printer's own settings).
    manager.LoadSettings(handle, store, true, false);
    std::unique_ptr<Kwpf::CCstHandler> handler(Kwpf::CCstHandler::Create(session.description(), &manager));
    if (!handler) {
        throw HostError{"the constraint engine cannot be built for " + Narrow(printer.name)};
    }
    // The data manager bound as the plug-in binds it for its sheets: the change goes through
    // the action that the engine picks, which shows the rule's message and writes the result.
    Kwpf::CMgrCurrentOptionSource currentOptions(&manager);
    Kwpf::CLayoutHandler layout;
    if (!layout.Init(session.description(), &currentOptions)) {
        throw HostError{"the layout of " + Narrow(printer.name) + " cannot be read"};
    }
    Kwpf::CResourceHandler resources(KwPlat::GetDriverFolder());
    Kwpf::CDataMgr data;
    data.SetDeviceModelMgr(&manager);
    data.SetLayoutHandler(&layout);
    data.SetCstHandler(handler.get());
    data.SetResourceHandler(&resources);

    // A secret's text, typed or read back, is not echoed.
    auto shown = [&manager](const std::string& feature, const std::string& value) {
        return !value.empty() && IsSecret(manager, feature) ? std::string("********") : value;
    };
    // Each change's report, its result line last; the result may still change to "not kept"
    // when the saved settings do not read back.
    struct SideChange {
        std::string feature, was, now;
    };
    struct Report {
        std::string text;
        std::string result;
        std::string feature;
        bool applied = false;
        // The settings the change moved, its own first when it was written.
        std::vector<SideChange> moved;
    };
    std::vector<Report> reports;
    for (const SettingChange& change : changes) {
        CheckChange(manager, *handler, handle, change, asProperties);
        reports.push_back(Report{});
        Report& report = reports.back();
        report.feature = change.feature;
        std::string& text = report.text;
        text += "change " + change.feature + "=" + shown(change.feature, change.option) + "\n";
        const size_t boxesBefore = KwPlat::GetMessageBoxes().size();
        const std::map<std::string, std::string> before = session.Snapshot();

        // What the engine says of the change, for the report; the action asks it again.
        Kwpf::CWhyCstInfo why;
        handler->GetWhyConstrained(0, 0, change.feature, change.option, why);
        text += std::string("  action=") + ActionName(why.GetActionKind()) + "\n";
        text += "  message=" + (why.GetMessageName().empty() ? std::string("none") : why.GetMessageName()) + "\n";
        for (const Kwpf::CstKindRecord& trigger : why.GetTriggers()) {
            text += "  because " + trigger.feature + "=" + trigger.value + "\n";
        }

        for (const Kwpf::CstKindRecord& solution : why.GetSolutions()) {
            text += "  solution " + solution.feature + "=" + solution.value + "\n";
        }

        std::string roomReason;
        const bool room = IsWatermarkRoom(manager, change, roomReason);
        const bool written = !room && data.ChangeOptionDefault(change.feature, change.option, handler.get(), nullptr);
        std::string result = "refused";
        bool applied = false;
        if (room) {
            result = "refused (" + roomReason + ")";
        } else if (!written && why.GetActionKind() == Kwpf::CAK_NORMAL) {
            // No rule stood in the way: no store keeps the feature, the customised driver locks
            // it to another value, or the setting itself does not take the value (a number that
            // is not finite or does not fit, a text too long, an unknown form).
            const FeatureBar bar = WhyNoChangeLasts(manager, change.feature, asProperties);
            std::string lockedTo;
            result = bar.refused ? "refused (" + bar.why + ")"
                     : IsLockedAway(manager, change.feature, change.option, lockedTo)
                         ? "refused (" + LockedReason(change.feature, lockedTo) + ")"
                         : "refused (" + NoHoldReason(change.feature) + ")";
        } else if (!written) {
            // The message the sheet showed for it, as the user read it.
            std::string shown;
            const std::vector<KwPlat::MessageBoxRecord> boxes = KwPlat::GetMessageBoxes();
            for (size_t i = boxesBefore; i < boxes.size(); ++i) {
                shown += (shown.empty() ? "" : " ") + Narrow(boxes[i].text);
            }
            const std::string site = SiteHeldReason(handle, change.feature, change.option);
            result = "refused (" + (site.empty() ? RuleReason(manager, why, shown) : site) + ")";
        } else if (written) {
            // The model may still not take the value (a feature kept in no store): what
            // reads back is reported.
            std::string now;
            if (manager.GetOptionString(change.feature, now) != S_OK) {
                result = "not kept (the setting cannot be read back)";
            } else if (now != change.option) {
                result = "applied (reads back as " + shown(change.feature, now) + ")";
                applied = true;
            } else {
                result = "applied";
                applied = true;
            }
        }
        const std::vector<KwPlat::MessageBoxRecord> boxes = KwPlat::GetMessageBoxes();
        for (size_t i = boxesBefore; i < boxes.size(); ++i) {
            const KwPlat::MessageBoxRecord& box = boxes[i];
            text += "  box \"" + Narrow(box.caption) + "\": \"" + Narrow(box.text) + "\" answered " +
                   AnswerName(box.answer) + "\n";
        }
        const std::map<std::string, std::string> after = session.Snapshot();
        for (const auto& [feature, option] : after) {
            const auto old = before.find(feature);
            const std::string was = old == before.end() ? std::string("(none)") : old->second;
            if (was != option) report.moved.push_back(SideChange{feature, was, option});
        }
        report.result = result;
        report.applied = applied;
        handler->RefreshFeatureStates();
    }
    if (forDocument) {
        KeepInDocPropFile(manager, devmode.PluginPartSize(printer.core), madeDocFile);
    } else if (!asProperties) {
        // The preferences keep what the DEVMODE cannot hold for the user: a document's file that
        // the DEVMODE named would otherwise overrule that wherever the DEVMODE is read.
        std::string name;
        if (manager.GetOptionString("DocPropFileName", name) == S_OK && !name.empty()) {
            manager.SetOptionString("DocPropFileName", "");
        }
    }
    // Applying the sheet writes the settings back into the DEVMODE's private part and the
    // user's stores.
    const bool saved = manager.SaveSettings(handle, store);
    if (!registryChange.End() || !saved) {
        throw HostError{"the settings cannot be stored: a settings store could not be written"};
    }
    // What the next session reads is what was kept: a setting that the preferences do not store
    // (one of the printer's own) reads back as before and is reported as not kept.
    const std::map<std::string, std::string> meant = session.Snapshot();
    ModelSession reread(printer, handle, asProperties ? nextStart : devmode);
    reread.manager().LoadSettings(handle, store, true, false);
    const std::map<std::string, std::string> kept = reread.Snapshot();
    // Every change is judged by what reads back, wherever its feature is kept: the DEVMODE, the
    // core's part of it, printer data or the user's stores.
    bool allApplied = true;
    for (Report& report : reports) {
        const auto want = meant.find(report.feature);
        const auto have = kept.find(report.feature);
        if (report.applied && want != meant.end() && (have == kept.end() || have->second != want->second)) {
            report.applied = false;
            const bool empty = have == kept.end() || have->second.empty();
            const std::string back = empty ? std::string("nothing") : shown(report.feature, have->second);
            FeatureBar bar = WhyNoChangeLasts(manager, report.feature, asProperties);
            if (bar.why.empty() && IsTemporary(manager, report.feature)) {
                bar.why = report.feature + " lives only while a sheet is open";
            }
            if (bar.why.empty() && asProperties) {
                bar.why = report.feature + " is kept in the DEVMODE, which printer properties do not keep";
            }
            report.result = bar.why.empty() ? "not kept (reads back as " + back + " after saving)"
                                            : "not kept (" + bar.why + "; it reads back as " + back + ")";
        } else if (report.applied && forDocument) {
            // Kept, but not with the document: the driver keeps such a setting for the user or
            // the printer whatever DEVMODE is used, so the user's default changes with it.
            const std::string kind = FeatureAttribute(manager, report.feature, "*OEMDataType:");
            if (kind == "EXTERNAL") {
                report.result += " (kept for the user outside the DEVMODE: every DEVMODE of the printer uses it)";
            } else if (kind == "EXTERNAL_PRINTERDATA") {
                report.result += " (kept in the printer's settings outside the DEVMODE: every DEVMODE of the "
                                 "printer uses it)";
            }
        }
        out += report.text;
        for (const SideChange& side : report.moved) {
            out += "  " + side.feature + ": " + shown(side.feature, side.was) + " -> " + shown(side.feature, side.now);
            // A setting the change moved that the saved settings do not keep is not reported as
            // made: what reads back is (the change's own feature has its result line; a setting
            // that lives only while a sheet is open is the sheet's working value, never kept).
            const auto last = meant.find(side.feature);
            const auto back = kept.find(side.feature);
            if (side.feature != report.feature && !IsTemporary(manager, side.feature) && last != meant.end() &&
                last->second == side.now && (back == kept.end() || back->second != side.now)) {
                const FeatureBar bar = WhyNoChangeLasts(manager, side.feature, asProperties);
                out += " (not kept: " + (bar.why.empty() ? std::string() : bar.why + "; ") + "it reads back as " +
                       (back == kept.end() || back->second.empty() ? std::string("nothing")
                                                                   : shown(side.feature, back->second)) +
                       ")";
            }
            out += "\n";
        }
        out += "  result=" + report.result + "\n";
        allApplied = allApplied && report.applied;
    }
    return allApplied;
}

}  // namespace KwHost
