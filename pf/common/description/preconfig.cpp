/*
 * Turns one INI section of a .cfg file into display, default and enforced settings and writes them
 * as description text. A constructor runs Load, which copies the three maps from a process-wide
 * store if file size and time match, or else has ReadSection fetch the lines. These pass through
 * SplitSection, ExpandPresets and ParseLines, where static tables turn item names and values into
 * feature and option names. The getters and GetDescriptionText read just the maps, so a later
 * change of the file does not reach an existing object. Threads share the store, and Load holds
 * ParsedMutex around each use.
 */
#include "description/preconfig.h"

#include <cstring>
#include <mutex>
#include <tuple>

#include "base/files.h"
#include "base/kwfile.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/dxdloader.h"

namespace Kwpf {

namespace {

// Folds only the letters A to Z, so the result does not depend on the locale and the bytes of
// UTF-8 characters must match exactly. The lengths are compared first, which keeps "1" from
// matching "10". b must not be null.
bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A switch line such as "MONOCOLOR_PRINT=on" stands for up to four item lines, written as they
// would appear in the file. Unused places are null, and ExpandPresets skips them.
struct Preset {
    const char* name;
    const char* lines[4];
};

// The order matters when two switches set the same item. With both duplex switches on, the lines
// of DUPLEX_PRINT_LONG come first, and ParseLines keeps the first entry of a feature, so Duplex is
// enforced as "1", the long edge.
const Preset kPresets[] = {
    {"SECURE_PRINT",
     {"JobType.display=dimout", "JobType.enforced=secure_print", "Option_HardDisk.display=dimout",
      "Option_HardDisk.enforced=on"}},
    {"MONOCOLOR_PRINT", {"ColorMode.display=dimout", "ColorMode.enforced=gray", nullptr, nullptr}},
    {"BANNER_PRINT", {"BannerSheet.display=dimout", "BannerSheet.enforced=1", nullptr, nullptr}},
    {"DUPLEX_PRINT_LONG",
     {"Duplex.display=dimout", "Duplex.enforced=1", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
    {"DUPLEX_PRINT_SHORT",
     {"Duplex.display=dimout", "Duplex.enforced=2", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
};

struct Alias {
    const char* number;
    // A null ends the names early. The row for "1" fills all 14 places and has no null, so a
    // further name there needs a larger array.
    const char* names[14];
};

// One list serves every item, so a word has the same number wherever it is used, and the item's
// own ValueMap then gives the number its meaning. For example "gray" and "dimout" both become "1",
// which is "Gray" for ColorMode and "DIMOUT" for a display line.
const Alias kAliases[] = {
    {"0",
     {"off", "false", "auto_color", "hide", "normal_print", "use_setting", "none_duplex", "ab13in_series", "trad",
      "option0", "hole_none", "tray1", "hcf_none", nullptr}},
    {"1",
     {"on", "true", "gray", "dimout", "secure_print", "start_page", "duplex_long", "ab_series", "simp",
      "LightFinisher", "option1", "hole2", "tray2", "hcf1"}},
    {"2",
     {"color", "show", "sample_print", "none", "duplex_short", "ab8k16k_series", "FinisherB", "option2", "hole2or4",
      "tray3", "hcf2", nullptr}},
    {"3", {"box_print", "ab13in14in_series", "FinisherC", "option3", "hole3", "tray4", "hcf1a3", nullptr}},
    {"4", {"delay_print", "inch_series", "FinisherD", "option4", "hole2or3", "tray4hc", "hcf2a3", nullptr}},
    {"5", {"dfax_print", "FinisherC_Booklet", "option5", nullptr}},
    {"6", {"FinisherD_CZFold", "option6", nullptr}},
    {"7", {"FinisherSB", "option7", nullptr}},
    {"8", {"option8", nullptr}},
    {"9", {"option9", nullptr}},
    {"10", {"FinisherA", nullptr}},
};

// Arrays of this type must end with a null number, because TranslateOption gets just a pointer and
// stops there.
struct ValueMap {
    const char* number;
    const char* option;
};

// Links the item name used in the .cfg to the feature name used in the description. The maps are
// keyed by the feature, so callers ask for "OutputColor", not "ColorMode".
struct Item {
    const char* item;
    const char* feature;
    // Null for the memory item, whose value is taken as it stands.
    const ValueMap* values;
};

const ValueMap kFalseTrue[] = {{"0", "False"}, {"1", "True"}, {nullptr, nullptr}};
const ValueMap kOffOn[] = {{"0", "Off"}, {"1", "On"}, {nullptr, nullptr}};
const ValueMap kJobType[] = {{"0", "NormalPrint"}, {"1", "SecurePrint"},   {"2", "SamplePrint"},
                             {"3", "SaveToMailBox"}, {"4", "DelayedPrint"}, {"5", "Fax"},
                             {nullptr, nullptr}};
const ValueMap kBannerSheet[] = {{"0", "Printer"}, {"1", "StartPage"}, {"2", "None"}, {nullptr, nullptr}};
const ValueMap kColorMode[] = {{"0", "Auto"}, {"1", "Gray"}, {"2", "Color"}, {nullptr, nullptr}};
const ValueMap kDuplex[] = {{"0", "None"}, {"1", "DuplexLongEdge"}, {"2", "DuplexShortEdge"}, {nullptr, nullptr}};
const ValueMap kBanner[] = {{"0", "Off"}, {"1", "PrintedCovers"}, {"2", "BlankCovers"}, {nullptr, nullptr}};
const ValueMap kFontSubst[] = {{"0", "UseTrueTypeFontReplacePrinterFont"},
                               {"1", "UseTrueTypeFont"},
                               {"2", "UsePrinterFont"},
                               {nullptr, nullptr}};
const ValueMap kAccountMode[] = {{"0", "Administrator"}, {"1", "User"}, {nullptr, nullptr}};
const ValueMap kHcf[] = {{"0", "None"}, {"1", "HCF1"}, {"2", "HCF2"}, {"3", "HCF1A3"}, {"4", "HCF2A3"},
                         {nullptr, nullptr}};
const ValueMap kPunch[] = {{"0", "None"},    {"1", "2_Holes"},   {"2", "2_4_Holes"},
                           {"3", "3_Holes"}, {"4", "2_3_Holes"}, {nullptr, nullptr}};
const ValueMap kPaperSetting[] = {{"0", "Legal13"}, {"1", "Mm"},   {"2", "Kai"},
                                  {"3", "Legal"},   {"4", "Inch"}, {nullptr, nullptr}};
const ValueMap kSwitch8K16K[] = {{"0", "Taiwan"}, {"1", "GCO"}, {nullptr, nullptr}};
const ValueMap kIntray[] = {{"0", "1Tray"}, {"1", "2Tray"},   {"2", "3Tray"},
                            {"3", "4Tray"}, {"4", "4TrayHC"}, {nullptr, nullptr}};
// The rows need not be in numeric order, since the numbers are compared as whole strings.
// "FinisherA" becomes "10" through the aliases and then "AFinisher" here.
const ValueMap kFinisher[] = {{"0", "None"},        {"1", "Light"},           {"10", "AFinisher"},
                              {"2", "BFinisher"},   {"3", "CFinisher"},       {"4", "DFinisher"},
                              {"5", "CFinisherBooklet"}, {"6", "DFinisherFold"}, {"7", "SBFinisher"},
                              {nullptr, nullptr}};

const Item kItems[] = {
    {"JobType", "JobType", kJobType},
    {"Option_HardDisk", "HardDisk", kFalseTrue},
    {"BannerSheet", "BannerSheet", kBannerSheet},
    {"ColorMode", "OutputColor", kColorMode},
    {"Option_Duplex", "DuplexOption", kFalseTrue},
    {"Duplex", "Duplex", kDuplex},
    {"Banner", "CoverType", kBanner},
    {"Fonttype", "UseTrueTypeFontReplaceBitmapFont", kOffOn},
    {"Font_subst", "TrueTypeFont", kFontSubst},
    {"AccountMode", "AccountMode", kAccountMode},
    {"Popup_admin", "AccountPopup_Admin", kOffOn},
    {"Popup_user", "AccountPopup_User", kOffOn},
    {"Option_HiCapacityTray", "HCFTray", kHcf},
    {"Option_SideTray", "SideOutputTray", kFalseTrue},
    {"Option_FoldedPaperTray", "TriFoldOutputTray", kFalseTrue},
    {"Option_BookletTray", "BookletTray", kFalseTrue},
    {"Option_Interposer", "SeparatorsCoversTray", kFalseTrue},
    {"Punch_Hole", "HolePunchingSettings", kPunch},
    {"Option_OCT", "OffsetCatchTray", kFalseTrue},
    {"Option_MemorySelect", "InstalledMemory", nullptr},
    {"Option_MailBox", "MailboxTray", kFalseTrue},
    {"Option_FaxKit", "FaxKit2", kFalseTrue},
    {"Paper_Setting", "RegionalPaperSetting", kPaperSetting},
    {"Paper_Switch_8K16K", "SwitchPaperSize", kSwitch8K16K},
    {"Option_Glossy", "SpeedModeSetting", kFalseTrue},
    {"Option_Exit2", "InnerOutputTray", kFalseTrue},
    {"Option_PBExp", "PhonebookExpansion", kFalseTrue},
    {"Option_Intray", "TrayComposition", kIntray},
    {"Option_Finisher", "Finisher", kFinisher},
    {"Option_HCS", "Stacker", kFalseTrue},
    {"Option_GBCPuncher", "CoilPunch", kFalseTrue},
    {"Option_TrimmerSquareFold", "TrimmerSquareFold", kFalseTrue},
    {"Option_EnvelopeTray", "EnvelopeTraySetting", kFalseTrue},
    {"IndependentScaling", "IndependentScaling", kOffOn},
    {"ImageableAreaSetting", "ImageableAreaSetting", kOffOn},
};

// A value that matches no alias comes back unchanged, so plain numbers such as "2" and memory
// sizes such as "512" pass through to the translators.
std::string ApplyAlias(const std::string& value) {
    for (const Alias& alias : kAliases) {
        for (const char* name : alias.names) {
            if (!name) {
                break;
            }
            if (EqualsNoCase(value, name)) {
                return alias.number;
            }
        }
    }
    return value;
}

// The result points into the static table, so it stays valid and must not be freed. Null means the
// item is unknown, and ParseLines then drops the line.
const Item* FindItem(const std::string& item) {
    for (const Item& entry : kItems) {
        if (EqualsNoCase(item, entry.item)) {
            return &entry;
        }
    }
    return nullptr;
}

// The memory size is pasted into description text: only a plain decimal number of at most
// nine digits is accepted, so that no quote, brace, percent sign, blank or line end in the
// file can change the generated text.
bool IsMemorySize(const std::string& value) {
    if (value.empty() || value.size() > 9) {
        return false;
    }
    for (char c : value) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Expects a value that has been through ApplyAlias, because the tables hold only numbers. On
// false, option is left untouched. For Option_Duplex, "on" arrives as "1" and gives "True", while
// "2" has no row there and is refused.
bool TranslateOption(const Item& item, const std::string& value, std::string& option) {
    if (!item.values) {
        if (!IsMemorySize(value)) {
            return false;
        }
        // The size is given without a unit, so "512" becomes the option name "512MB".
        option = value + "MB";
        return true;
    }
    for (const ValueMap* map = item.values; map->number; ++map) {
        if (EqualsNoCase(value, map->number)) {
            option = map->option;
            return true;
        }
    }
    return false;
}

// Takes the alias number too, so "hide" and "off" both arrive as "0" and give "HIDE". The capitals
// are part of the generated text, and IsPreConfigDisplayShown compares with them exactly.
bool TranslateDisplay(const std::string& value, std::string& display) {
    if (EqualsNoCase(value, "0")) {
        display = "HIDE";
    } else if (EqualsNoCase(value, "1")) {
        display = "DIMOUT";
    } else if (EqualsNoCase(value, "2")) {
        display = "SHOW";
    } else {
        return false;
    }
    return true;
}

// The lines of a section as GetPrivateProfileSectionA returns them: NUL-separated, ended by an
// empty one.
std::vector<std::string> SplitSection(const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < length && pos < buffer.size()) {
        const char* line = buffer.data() + pos;
        // The search for the NUL is bounded by what is left of the buffer, so a line without one
        // cannot run past the end.
        const size_t n = strnlen(line, buffer.size() - pos);
        if (n == 0) {
            break;
        }
        lines.emplace_back(line, n);
        // Steps over the line and its NUL. With "a=1", NUL, "b=2", NUL and a length of 8, pos goes
        // 0, 4, 8 and the loop ends with two lines.
        pos += n + 1;
    }
    return lines;
}

// What one section of a .cfg file gave, with the size and time of the file it was read from.
// A run reads a .cfg (megabytes for some sites) once: every later reader of the same file and
// section takes these while the file keeps its size and time.
struct ParsedSection {
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
    FILETIME written{};
    std::map<std::string, std::string> display;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> enforced;
};

// The mutex and the map below are created on first use and never deleted, so they remain usable
// while other static objects are being destroyed at process end.
std::mutex& ParsedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

// The key is the path together with the section name, because two drivers can share one .cfg and
// take different sections from it. Hold ParsedMutex for as long as the map or a reference into it
// is used.
std::map<std::pair<std::u16string, std::string>, ParsedSection>& ParsedSections() {
    static auto* parsed = new std::map<std::pair<std::u16string, std::string>, ParsedSection>();
    return *parsed;
}

// Tests for equality rather than for a newer time, so a file replaced by an older copy is read
// again as well.
bool SameFile(const ParsedSection& parsed, const WIN32_FIND_DATAW& file) {
    return parsed.sizeHigh == file.nFileSizeHigh && parsed.sizeLow == file.nFileSizeLow &&
           parsed.written.dwLowDateTime == file.ftLastWriteTime.dwLowDateTime &&
           parsed.written.dwHighDateTime == file.ftLastWriteTime.dwHighDateTime;
}

}  // namespace

CPreConfigInfo::CPreConfigInfo(HANDLE printer, const std::u16string& cfgPath) : printer_(printer) {
    if (!cfgPath.empty()) {
        Load(cfgPath);
        return;
    }
    // The file and the driver's name that names its section, from the driver files located
    // for the printer's description.
    std::u16string path, driverName;
    // If no path is delivered, path stays empty and Load returns at once, leaving an object
    // without entries. The driver name found here is handed on, which spares Load a call to
    // GetPrinterDriverName.
    CDXDSingleton::GetInstance()->GetPreConfigFile(printer_, path, driverName);
    Load(path, &driverName);
}

CPreConfigInfo::CPreConfigInfo(HANDLE printer, const std::u16string& cfgPath, const std::u16string& driverName)
    : printer_(printer) {
    Load(cfgPath, &driverName);
}

CPreConfigInfo::~CPreConfigInfo() = default;

// Works on the UTF-8 bytes, where the three replaced characters are single bytes that never occur
// inside a longer character. A name like "AB-1/2 X" gives "AB_1_2_X".
std::string CPreConfigInfo::GetSectionName(const std::u16string& driverName) {
    std::string section = WStringToUtf8(driverName);
    for (char& c : section) {
        if (c == ' ' || c == '/' || c == '-') {
            c = '_';
        }
    }
    return section;
}

// Putting the preset lines in front gives them priority, as ParseLines keeps the first entry of a
// feature. With "MONOCOLOR_PRINT=on" and "ColorMode.enforced=color", the gray line comes first and
// wins wherever the switch stands in the file.
std::vector<std::string> CPreConfigInfo::ExpandPresets(const std::vector<std::string>& lines) {
    std::vector<bool> switchedOn(std::size(kPresets), false);
    std::vector<std::string> remaining;
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // Without an equals sign, equals is npos and the whole line becomes the name. A bare
        // switch name is thus still recognised, but its empty value does not switch it on.
        const std::string name = line.substr(0, equals);
        bool isSwitch = false;
        for (size_t p = 0; p < std::size(kPresets); ++p) {
            if (EqualsNoCase(name, kPresets[p].name)) {
                isSwitch = true;
                const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
                if (EqualsNoCase(value, "on") || EqualsNoCase(value, "1")) {
                    switchedOn[p] = true;
                }
                break;
            }
        }
        // A switch line is dropped even when it is off, so that it never reaches ParseLines.
        // Repeated switches add nothing, since switchedOn holds a single flag for each preset.
        if (!isSwitch) {
            remaining.push_back(line);
        }
    }
    std::vector<std::string> result;
    for (size_t p = 0; p < std::size(kPresets); ++p) {
        if (!switchedOn[p]) {
            continue;
        }
        for (const char* itemLine : kPresets[p].lines) {
            if (itemLine) {
                result.emplace_back(itemLine);
            }
        }
    }
    result.insert(result.end(), remaining.begin(), remaining.end());
    return result;
}

// Splits at the first dot and the first equals sign, so the value may contain more of both. In
// "ColorMode.enforced=gray" the dot is at 9 and the equals sign at 18, so kind takes 18 - 9 - 1 =
// 8 characters from 10. Blanks are not trimmed, and the outputs are unchanged on false.
bool CPreConfigInfo::ParseLine(const std::string& line, std::string& item, std::string& kind, std::string& value) {
    const size_t dot = line.find('.');
    const size_t equals = line.find('=');
    if (dot == std::string::npos || equals == std::string::npos || equals < dot) {
        return false;
    }
    item = line.substr(0, dot);
    kind = line.substr(dot + 1, equals - dot - 1);
    value = line.substr(equals + 1);
    return true;
}

// A line that cannot be split or translated is skipped alone and the rest still count. Entries are
// added to what the maps already hold, so a second call cannot change a feature set by the first.
void CPreConfigInfo::ParseLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string itemName;
        std::string kind;
        std::string value;
        if (!ParseLine(line, itemName, kind, value)) {
            continue;
        }
        // Must come before both translators, which know only the numbers.
        value = ApplyAlias(value);
        const Item* item = FindItem(itemName);
        if (!item) {
            continue;
        }
        std::map<std::string, std::string>* target = nullptr;
        std::string text;
        if (EqualsNoCase(kind, "display")) {
            if (!TranslateDisplay(value, text)) {
                continue;
            }
            target = &display_;
        } else if (EqualsNoCase(kind, "default") || EqualsNoCase(kind, "enforced")) {
            if (!TranslateOption(*item, value, text)) {
                continue;
            }
            target = EqualsNoCase(kind, "default") ? &default_ : &enforced_;
        } else {
            continue;
        }
        target->emplace(item->feature, text);  // an earlier line of the same feature wins
    }
}

// Leaves the maps empty when the path is empty or the file is not found or has an unusable size.
// The driver name is asked of the printer only when the caller gave none; a given name is used
// even if it is empty, which leads ReadSection to the DEFAULT section.
void CPreConfigInfo::Load(const std::u16string& cfgPath, const std::u16string* driverName) {
    if (cfgPath.empty()) {
        return;
    }
    WIN32_FIND_DATAW file{};
    // An empty file has no entries; one of 4 GB or more is no pre-configuration.
    if (!FindFile(reinterpret_cast<LPCWSTR>(cfgPath.c_str()), &file) || file.nFileSizeLow == 0 ||
        file.nFileSizeHigh != 0) {
        return;
    }
    const std::string section = GetSectionName(driverName ? *driverName : GetPrinterDriverName(printer_));
    const auto key = std::make_pair(cfgPath, section);
    {
        std::lock_guard<std::mutex> lock(ParsedMutex());
        auto found = ParsedSections().find(key);
        if (found != ParsedSections().end() && SameFile(found->second, file)) {
            // The maps are copied under the lock, so the object owns its entries and needs no lock
            // when it is queried later.
            display_ = found->second.display;
            default_ = found->second.defaults;
            enforced_ = found->second.enforced;
            return;
        }
    }
    // Runs without the lock, so a large file does not hold up other threads. Two threads may then
    // read the same file, and the later one overwrites the stored result.
    ReadSection(cfgPath, section, file.nFileSizeLow);
    ParsedSection parsed;
    parsed.sizeHigh = file.nFileSizeHigh;
    parsed.sizeLow = file.nFileSizeLow;
    // Size and time were taken before the read. If the file changes in between, what is stored
    // carries the old stamp, and the next Load finds a mismatch and reads again. A result without
    // entries is stored too, so a file with no matching section is not read repeatedly.
    parsed.written = file.ftLastWriteTime;
    parsed.display = display_;
    parsed.defaults = default_;
    parsed.enforced = enforced_;
    std::lock_guard<std::mutex> lock(ParsedMutex());
    ParsedSections()[key] = std::move(parsed);
}

// DEFAULT is a replacement, not a base: it is read only when the driver's section is missing or
// empty. A single line in the driver's section is enough for DEFAULT to be ignored, and the two
// are never merged.
void CPreConfigInfo::ReadSection(const std::u16string& cfgPath, const std::string& section, DWORD fileSize) {
    // The section cannot be longer than the file; two more bytes hold the closing NULs.
    std::vector<char> buffer(static_cast<size_t>(fileSize) + 2, '\0');
    const std::string path = WStringToUtf8(cfgPath);
    const DWORD capacity = static_cast<DWORD>(buffer.size());
    DWORD length = 0;
    if (!section.empty()) {
        length = GetPrivateProfileSectionA(section.c_str(), buffer.data(), capacity, path.c_str());
    }
    if (length == 0) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        length = GetPrivateProfileSectionA("DEFAULT", buffer.data(), capacity, path.c_str());
    }
    if (length == 0) {
        return;
    }
    ParseLines(ExpandPresets(SplitSection(buffer, length)));
}

// The maps are sorted by feature, so equal entries give identical text whatever the order in the
// file. Names and values come from the static tables or a checked memory size, so they need no
// quoting here.
std::string CPreConfigInfo::GetDescriptionText() const {
    std::string text;
    for (const auto& [feature, display] : display_) {
        text += "*ForcedConstraintsArray: PreConfig_" + feature + "_display_" + display + "\n";
        text += "{\n";
        text += "*Constraint: LIST(" + feature + ", " + display + ", NONE)\n";
        text += "}\n";
    }
    for (const auto& [feature, option] : default_) {
        text += "*Feature: " + feature + "\n";
        text += "{\n";
        text += "*DefaultOption: " + option + "\n";
        text += "}\n";
    }
    // An enforced entry writes a default as well as constraints. For OutputColor and Gray, the
    // first constraint reads "LIST(OutputColor.!Gray, SILENTCHANGE, OutputColor.Gray)", and two
    // more name the same change for AllProp:OPEN and Printing:START. The last block uses DIMOUT
    // for the other options.
    for (const auto& [feature, option] : enforced_) {
        text += "*Feature: " + feature + "\n";
        text += "{\n";
        text += "*DefaultOption: " + option + "\n";
        text += "}\n";
        text += "*ForcedConstraintsArray: PreConfig_" + feature + "_enforced_" + option + "\n";
        text += "{\n";
        text += "*Constraint: LIST(" + feature + ".!" + option + ", SILENTCHANGE, " + feature + "." + option + ")\n";
        text += "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, " + feature + "." + option + ")\n";
        text += "*Constraint: LIST(Printing:START, SILENTCHANGE, " + feature + "." + option + ")\n";
        text += "}\n";
        text += "*ConstraintsArray: PreConfig_" + feature + "_dimout_" + option + "\n";
        text += "{\n";
        text += "*Constraint: LIST(" + feature + ".!" + option + ", DIMOUT, NONE)\n";
        text += "}\n";
    }
    return text;
}

// path is set only on success. The object keeps no record of the file, so removing it is up to the
// caller.
bool CPreConfigInfo::WriteDescriptionFile(std::u16string& path) {
    const std::string text = GetDescriptionText();
    if (text.empty()) {
        return false;
    }
    WCHAR folder[MAX_PATH] = {};
    const DWORD folderLength = GetTempPathW(MAX_PATH, folder);
    // On a buffer that is too small, GetTempPathW returns the size it needs instead of 0, hence
    // the second test.
    if (folderLength == 0 || folderLength >= MAX_PATH) {
        return false;
    }
    WCHAR fileName[MAX_PATH] = {};
    // The 0 makes Windows choose an unused name and create the file at once, so the name is
    // reserved before it is opened for writing.
    if (GetTempFileNameW(folder, u"DXD", 0, fileName) == 0) {
        return false;
    }
    bool written = false;
    {
        CKwFile file;
        if (file.Open(fileName, CKwFile::ModeWrite)) {
            // A short write counts as a failure, because a truncated description must not be
            // handed out.
            written = file.Write(text.data(), static_cast<DWORD>(text.size())) == text.size();
            file.Close();
        }
    }
    if (!written) {
        // GetTempFileNameW made the file; do not leave it behind half-written.
        DeleteFileW(fileName);
        return false;
    }
    path = fileName;
    return true;
}

// feature is matched with its exact case, unlike the item names in the file. On false, option
// keeps what the caller had in it.
bool CPreConfigInfo::GetEnforcedValue(const std::string& feature, std::string& option) const {
    auto it = enforced_.find(feature);
    if (it == enforced_.end()) {
        return false;
    }
    option = it->second;
    return true;
}

bool CPreConfigInfo::GetDefaultValue(const std::string& feature, std::string& option) const {
    auto it = default_.find(feature);
    if (it == default_.end()) {
        return false;
    }
    option = it->second;
    return true;
}

bool CPreConfigInfo::GetDisplayValue(const std::string& feature, std::string& display) const {
    auto it = display_.find(feature);
    if (it == display_.end()) {
        return false;
    }
    display = it->second;
    return true;
}

// A null preConfig and a feature without a display entry both count as not shown.
bool IsPreConfigDisplayShown(const CPreConfigInfo* preConfig, const std::string& feature) {
    std::string display;
    return preConfig && preConfig->GetDisplayValue(feature, display) && display == "SHOW";
}

}  // namespace Kwpf
