/*
 * Runs one conversation with a printer through the device-communication library and turns its
 * answers into driver settings. Execute sets the order: PrepareConnection gathers names and paths,
 * OpenConnection selects the device, StoreConnectionSettings keeps the address,
 * ApplyDeviceInformation reads and writes, CloseConnection ends it. Answers about installed
 * options are first collected in options_, so a link failure or a locked setting can still stop
 * the run before they are written. Tray records are fetched in that same phase and become paper
 * settings afterwards. ExecuteAndReport and ExecuteWithAddress wrap Execute for their callers.
 */
#include "autoconfig/adcinfocontrol.h"

#include <win/spool.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "jobheader/jobheader.h"
#include "model/cstresult.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// The record kind by which IsHidden recognises an option that the constraints hide.
constexpr int kActionHide = 10;
// Both sizes are the buffer sizes adcbinding.h states for the library's calls; a smaller buffer
// would be written past its end.
constexpr size_t kTrayRecordSize = 576;
constexpr size_t kTextValueSize = 256;

// Reads four little-endian bytes and keeps the sign: FF FF FF FF gives -1, which
// FindPaperSizeOption treats differently from 0 when it is a medium code.
int32_t GetInt32(const BYTE* at) { return static_cast<int32_t>(GetDwordLE(at)); }

// A text of a record field: up to its first zero, never past the field.
std::string FieldText(const BYTE* at, size_t field) {
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, field));
}

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

bool IsIpv4Literal(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const std::string part = text.substr(start, dot - start);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(part.c_str()) > 255) {
            return false;
        }
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

// A check of characters and length, not a full parse: at least two colons, hex digits, and dots
// for an embedded IPv4 tail. "::1" passes; a zone suffix such as "%eth0" fails because of the
// percent sign.
bool IsIpv6Literal(const std::string& text) {
    size_t colons = 0;
    for (char c : text) colons += c == ':';
    if (text.size() < 2 || text.size() > 45 || colons < 2) return false;
    return text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

// Applies the usual DNS limits: 253 characters in all, labels of 1 to 63 letters, digits or
// hyphens, and no hyphen at either end of a label. A trailing dot leaves an empty last label and
// is refused.
bool IsHostName(const std::string& text) {
    if (text.empty() || text.size() > 253) return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const std::string label = text.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            // isalnum is undefined for negative values, so a character above 127 has to become
            // unsigned first.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        start = dot + 1;
    }
    return true;
}

// A library name from the description names a file in the driver's folder, nothing else.
bool IsPlainFileName(const std::string& name) {
    // The colon is refused as well as the slashes, since "C:name.dll" would point at a drive.
    // PrepareConnection appends the accepted name to the driver's folder.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// Splits a device paper name "base(custom text)" into base and custom text.
void SplitCustomName(std::string& name, std::string& customName) {
    // Cuts at the first opening and the last closing parenthesis, so "custom1(Cream (A))" gives
    // "custom1" and "Cream (A)". Without a closing parenthesis the rest of the text is the custom
    // name, as when the field cut it short. Without an opening one the name stays whole and the
    // custom name is empty.
    customName.clear();
    const size_t open = name.find('(');
    if (open == std::string::npos) return;
    const size_t close = name.rfind(')');
    customName = close != std::string::npos && close > open ? name.substr(open + 1, close - open - 1)
                                                            : name.substr(open + 1);
    name.resize(open);
}

// Ignores case for the prefix only; `text` itself keeps its spelling for later exact comparisons.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// "3.1.0" -> 0x030100; 0 for a text longer than 31 characters or without a number.
uint32_t PackVersion(const std::string& text) {
    if (text.size() > 31) return 0;
    uint32_t parts[3] = {0, 0, 0};
    int count = 0;
    size_t start = 0;
    // Takes at most three parts and stops at the first that is no number, keeping those before it:
    // "3.1" gives 0x030100 and "3.x" gives 0x030000. Missing parts count as zero.
    while (count < 3 && start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const std::string part = text.substr(start, dot - start);
        uint32_t value = 0;
        if (!ParseUnsignedDecimalA(part.c_str(), &value)) break;
        parts[count++] = value;
        start = dot + 1;
    }
    if (count == 0) return 0;
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

// Pairs a driver feature with the device attribute that answers it as "True" or "False". The two
// names often differ, so an entry must keep the feature name of the installable list on the left.
struct BoolRule {
    const char* feature;
    const char* attribute;
};
const BoolRule kBoolRules[] = {
    {"HardDisk", "HardDisk"},
    {"RamDisk", "RamDisk"},
    {"DuplexOption", "DuplexModule"},
    {"SeparatorsCoversTray", "FinisherInterposer"},
    {"SideOutputTray", "OutTraySide"},
    {"BookletTray", "FinisherBooklet"},
    {"TriFoldOutputTray", "FinisherFolder"},
    {"TrimmerSquareFold", "TrimmerSquareFold"},
    {"CoilPunch", "GBCPuncher"},
    {"InnerOutputTray", "OutTrayCenter2"},
    {"MailboxTray", "OutTrayMailBox"},
    {"FaxModule", "FAXUnit"},
    {"Stacker", "OutTrayHCS"},
    {"PerfectBinder", "PerfectBinder"},
};

// Integer attributes shown as "True" when the value matches.
enum class IntTest { EqualsOne, EqualsTwo, NotZero, AtLeast999 };
// Like BoolRule, but the attribute is a number and `test` says which values mean "True". For
// PhonebookExpansion a device answer of 999 gives "True" and 998 gives "False".
struct IntRule {
    const char* feature;
    const char* attribute;
    IntTest test;
};
const IntRule kIntRules[] = {
    {"EnvelopeTraySetting", "EnvelopeTraySetting", IntTest::EqualsOne},
    {"EnvelopeFuser", "UseEnvelopeAsPaperType", IntTest::EqualsOne},
    {"SmallSizeFeederSetting", "SmallTraySetting", IntTest::EqualsOne},
    {"FaxKit2", "FAXType", IntTest::EqualsTwo},
    {"PhonebookExpansion", "FAXMaxSpeedDial", IntTest::AtLeast999},
    {"CancelGlossLimitation", "PrintLimitedOffCoating1", IntTest::NotZero},
    {"SpeedModeSetting", "SpeedModeSetting", IntTest::NotZero},
    {"UseSpecialPaper", "LongSizePrintDetection", IntTest::EqualsOne},
};

bool Passes(IntTest test, int32_t value) {
    switch (test) {
    case IntTest::EqualsOne: return value == 1;
    case IntTest::EqualsTwo: return value == 2;
    case IntTest::NotZero: return value != 0;
    case IntTest::AtLeast999: return value >= 999;
    }
    // Reached only by a value outside the enumeration; a new test needs its own case above or it
    // would count as not passed.
    return false;
}

// Device attribute first, driver feature second, the reverse of the rule tables above.
// ApplyDeviceInformation asks for these whether or not the installable list names them.
const struct {
    const char* attribute;
    const char* feature;
} kDiffusionValues[] = {
    {"DiffusionValueOfInitialLightK", "Config_DiffusionValue_BlackLow"},
    {"DiffusionValueOfInitialLightC", "Config_DiffusionValue_CyanLow"},
    {"DiffusionValueOfInitialLightM", "Config_DiffusionValue_MagentaLow"},
    {"DiffusionValueOfInitialNormalK", "Config_DiffusionValue_BlackMid"},
    {"DiffusionValueOfInitialNormalC", "Config_DiffusionValue_CyanMid"},
    {"DiffusionValueOfInitialNormalM", "Config_DiffusionValue_MagentaMid"},
    {"DiffusionValueOfInitialDarkK", "Config_DiffusionValue_BlackHigh"},
    {"DiffusionValueOfInitialDarkC", "Config_DiffusionValue_CyanHigh"},
    {"DiffusionValueOfInitialDarkM", "Config_DiffusionValue_MagentaHigh"},
};

// Maps the device's colour names to PaperColor options. MapPaperColorName compares exactly, with
// case, after it has cut a parenthesised custom text off the name.
const struct {
    const char* device;
    const char* option;
} kColorNames[] = {
    {"white", "White"},       {"blue", "Blue"},       {"yellow", "Yellow"},       {"green", "Green"},
    {"pink", "Pink"},         {"transparent", "Clear"}, {"ivory", "Ivory"},       {"gray", "Gray"},
    {"buff", "Buff"},         {"goldenrod", "Goldenrod"}, {"red", "Red"},         {"orange", "Orange"},
    {"custom1", "Custom01"},  {"custom2", "Custom02"}, {"custom3", "Custom03"},   {"custom4", "Custom04"},
    {"custom5", "Custom05"},  {"other", "Other"},     {"xxxxx", "Auto"},
};

// Decimal text of at most `digits` characters.
std::string Digits(int32_t value, size_t digits) {
    std::string text = std::to_string(value);
    // Cuts from the right and does not round: 123 with two digits becomes "12".
    if (text.size() > digits) text.resize(digits);
    return text;
}

// Tells the cached device capabilities to be worked out again.
void MarkCapabilitiesChanged(IDataMgr* dataMgr) {
    for (const char* feature : {"CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged", "CapsExtentChanged"}) {
        dataMgr->SetOptionString(feature, "On");
    }
}

}  // namespace

bool IsHostNameOrIpLiteral(const std::string& address) {
    std::string text = address;
    // Square brackets are allowed around an IPv6 literal and nothing else: "[fe80::1]" passes,
    // "[printer]" fails. The name is checked for its form only and is not looked up.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        return IsIpv6Literal(text.substr(1, text.size() - 2));
    }
    return IsIpv4Literal(text) || IsIpv6Literal(text) || IsHostName(text);
}

CADCInfomationControl::CADCInfomationControl(HWND parent, IDataMgr* dataMgr) : dataMgr_(dataMgr), parent_(parent) {}

// ---- The run ----

int32_t CADCInfomationControl::Execute(uint16_t mode, std::string& networkAddress) {
    mode_ = mode;
    linkFailure_ = 0;
    // One deadline covers the whole run rather than a single question. The steady clock keeps it
    // unaffected when the system time is changed.
    deadline_ = std::chrono::steady_clock::now() + timeLimit_;
    int32_t result = 1;
    if (PrepareConnection()) {
        result = OpenConnection();
    }
    // The quiet mode skips storing, because its caller has already written the address it wants
    // used. In the report mode storing runs even after a failed connection, and then clears the
    // kept address.
    const bool stored = mode_ == kAdcModeQuiet || StoreConnectionSettings(result);
    if (stored) {
        networkAddress = networkAddress_;
        // Device values are read only on a plain 0. A result of 8, success with a warning, still
        // keeps the address but leaves the other settings as they are.
        if (result == 0 && mode_ != kAdcModeAddress && !ApplyDeviceInformation()) {
            // A device that stopped answering after the selection fails as it would have failed
            // from the first question, not as a run that succeeded with nothing read.
            result = linkFailure_ != 0 ? linkFailure_ : 1;
        }
    } else if (linkFailure_ != 0) {
        result = linkFailure_;  // the device stopped answering while it was asked for its address
    } else if (mode_ == kAdcModeAddress && result == 0) {
        result = 1;  // no address that can be linked to
    }
    CloseConnection();
    return result;
}

void CADCInfomationControl::CloseConnection() {
    // Clearing device_ makes a second call do nothing, so the handle is closed once.
    if (device_) {
        KwzadcCloseDevice(device_);
        device_ = nullptr;
    }
}

bool CADCInfomationControl::PrepareConnection() {
    if (!dataMgr_) return false;
    std::u16string section;
    if (!dataMgr_->GetResourceSection("String", section)) return false;
    std::string address;
    // Cleared first, so an address from an earlier run on the same object does not survive when
    // the setting cannot be read.
    networkAddress_.clear();
    if (SUCCEEDED(dataMgr_->GetOptionString("NetworkAddress", address))) networkAddress_ = address;
    std::u16string language;
    languageId_ = 0;
    if (dataMgr_->LoadStringFromDlls(section, kAdcLanguageIdString, language)) {
        uint32_t value = 0;
        // The id is sent as a 16-bit value, so a larger number is ignored. Zero means no language,
        // and OpenConnection then leaves the attribute unset.
        if (ParseUnsignedDecimalA(WStringToAnsi(language).c_str(), &value) && value <= 0xFFFF) {
            languageId_ = static_cast<uint16_t>(value);
        }
    }
    HANDLE printer = dataMgr_->GetPrinterHandle();
    if (!printer) return false;
    DWORD needed = 0;
    // The first call has no buffer and is meant to fail; it reports the bytes needed in `needed`.
    // The second call fills a buffer of that size.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info2(needed);
    if (needed == 0 || !GetPrinterW(printer, 2, info2.data(), needed, &needed)) return false;
    // The structure's string pointers lead into info2, so the names are copied into members before
    // the buffer goes out of scope.
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
    if (!printerInfo->pDriverName || !printerInfo->pPortName) return false;
    driverName_ = WStringToAnsi(printerInfo->pDriverName);
    portName_ = WStringToAnsi(printerInfo->pPortName);

    needed = 0;
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> info3(needed);
    if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 3, info3.data(), needed, &needed)) return false;
    const auto* driverInfo = reinterpret_cast<const DRIVER_INFO_3W*>(info3.data());
    std::string library;
    if (!driverInfo->pDependentFiles || !*driverInfo->pDependentFiles ||
        FAILED(dataMgr_->GetGlobalAttributeString("*DriverADCDLL:", library)) || !IsPlainFileName(library)) {
        return false;
    }
    // pDependentFiles is a list of zero-terminated paths. Building a string from it takes the
    // first one, whose folder is then joined with the library name: "C:\drv\a.dll" and "b.dll"
    // give "C:\drv\b.dll".
    std::u16string first = driverInfo->pDependentFiles;
    const size_t slash = first.rfind(u'\\');
    libraryPath_ = WStringToAnsi(slash == std::u16string::npos ? std::u16string() : first.substr(0, slash + 1)) + library;

    // These three are optional. They are emptied first and the results of the reads are not
    // checked, so a description without them passes empty texts to the library.
    resourceLibrary_.clear();
    deviceLibrary_.clear();
    systemObjectId_.clear();
    dataMgr_->GetGlobalAttributeString("*AddResoDLL:", resourceLibrary_);
    dataMgr_->GetGlobalAttributeString("*DeviceDLL:", deviceLibrary_);
    dataMgr_->GetGlobalAttributeString("*SysObjectID:", systemObjectId_);
    std::string community;
    communityName_.clear();
    // The setting is kept in UTF-8 while the library is given ANSI text. StoreConnectionSettings
    // converts the other way.
    if (SUCCEEDED(dataMgr_->GetOptionString("CommunityName", community))) communityName_ = Utf8ToAnsi(community);
    return true;
}

int32_t CADCInfomationControl::OpenConnection() {
    // device_ is set only after the selection succeeded, so the reading methods do not see a
    // handle that is open but not selected.
    device_ = nullptr;
    if (!SetAdcLibraryPath(libraryPath_.c_str())) return 1;
    AdcHandle device = KwzadcOpenDevice(resourceLibrary_.c_str(), deviceLibrary_.c_str());
    if (!device) return 1;
    // Closes the device itself when an attribute is refused, so the callers below only have to
    // return the code. Adding a close at those returns would close the handle twice.
    auto set = [&](const char* name, const void* value) {
        const int32_t code = KwzadcSetAttribute(device, name, value);
        if (!AdcSucceeded(code)) KwzadcCloseDevice(device);
        return code;
    };
    int32_t code = 0;
    // The attributes are set before KwzadcSelectDevice so that they are in place when the device
    // is contacted. A warning (8) from one of them does not stop the sequence and is not passed
    // on; the returned code is that of the selection.
    if (languageId_ != 0 && !AdcSucceeded(code = set("_KWZADC_LangId", &languageId_))) return code;
    if (!AdcSucceeded(code = set("_KWZADC_Mode", &mode_))) return code;
    if ((mode_ == kAdcModeAddress || mode_ == kAdcModeQuiet) && !networkAddress_.empty() &&
        !AdcSucceeded(code = set("_KWZADC_EWSTryAddress", networkAddress_.c_str()))) {
        return code;
    }
    if (mode_ == kAdcModeQuiet) {
        // These are 32-bit variables passed by address, unlike the 16-bit language id and mode
        // above. One with no retries keeps a silent device from holding up the quiet run.
        const uint32_t timeout = 1;
        const uint32_t retries = 0;
        if (!AdcSucceeded(code = set("_KWZADC_RetrTimeout", &timeout))) return code;
        if (!AdcSucceeded(code = set("_KWZADC_RetrRetries", &retries))) return code;
    }
    if (!AdcSucceeded(code = set("_KWZADC_CommunityName", communityName_.c_str()))) return code;
    code = KwzadcSelectDevice(device, parent_, portName_.c_str(), driverName_.c_str(), systemObjectId_.c_str());
    if (AdcSucceeded(code)) {
        device_ = device;
    } else {
        KwzadcCloseDevice(device);
    }
    return code;
}

// Returns true when the address in networkAddress_ may be used by the caller. Execute does not
// call it in the quiet mode. The address mode demands a result of exactly 0, the report mode also
// accepts 8.
bool CADCInfomationControl::StoreConnectionSettings(int32_t result) {
    std::string address;
    const bool connected = mode_ == kAdcModeAddress ? result == 0 : AdcSucceeded(result);
    if (mode_ == kAdcModeAddress && !connected) return false;
    if (connected) {
        char buffer[kTextValueSize] = {};
        const auto readAddress = [&] { return KwzadcGetValueString(device_, "_KWZADC_NetworkAddress", 0, buffer); };
        if (!AdcSucceeded(Asked(readAddress))) return false;
        // The size limit matters if the library fills all 256 bytes and leaves no room for a
        // closing zero.
        address = FieldText(reinterpret_cast<const BYTE*>(buffer), sizeof buffer);
        // Only a host name or an IP literal is kept or linked to.
        if (!address.empty() && !IsHostNameOrIpLiteral(address)) return false;
        if (mode_ == kAdcModeReport) {
            char community[kTextValueSize] = {};
            const auto readCommunity = [&] {
                return KwzadcGetValueString(device_, "_KWZADC_CommunityName", 0, community);
            };
            if (!AdcSucceeded(Asked(readCommunity))) return false;
            // What the device answers is stored as a job's values are written: no control
            // character (an ESC, a line end) reaches the printer's settings.
            const std::string text =
                SanitizePjlValue(FieldText(reinterpret_cast<const BYTE*>(community), sizeof community));
            // Compared in ANSI, the form communityName_ is held in, so an unchanged name causes no
            // write to the settings.
            if (text != communityName_) {
                communityName_ = text;
                dataMgr_->SetOptionString("CommunityName", AnsiToUtf8(text));
            }
        }
    }
    // Without a connection `address` is still empty here, so a failed report run erases the stored
    // address instead of leaving one that did not answer.
    if (mode_ == kAdcModeReport) dataMgr_->SetOptionString("NetworkAddress", address);
    networkAddress_ = address;
    return true;
}

// ---- Reading the device ----

int32_t CADCInfomationControl::Answered(int32_t code) {
    // Keeps the first link failure of the run. Later questions may fail with other codes, and
    // Execute returns the one that started it.
    if (linkFailure_ == 0 && AdcLinkFailed(code)) linkFailure_ = code;
    return code;
}

bool CADCInfomationControl::IsTimeUp() const { return std::chrono::steady_clock::now() >= deadline_; }

// `value` is written only on success, so callers keep what they had when the device gives no
// answer. `index` picks one item of an attribute that exists several times, such as an output
// tray.
bool CADCInfomationControl::ReadBool(const char* attribute, std::string& value, uint16_t index) {
    uint16_t flag = 0;
    if (!AdcSucceeded(Asked([&] { return KwzadcGetValueBoolean(device_, attribute, index, &flag); }))) return false;
    value = TrueFalse(flag != 0);
    return true;
}

// Reads into a local first, so `value` is unchanged after a failure even if the library wrote
// something.
bool CADCInfomationControl::ReadInt(const char* attribute, int32_t& value, uint16_t index) {
    int32_t number = 0;
    if (!AdcSucceeded(Asked([&] { return KwzadcGetValueInteger(device_, attribute, index, &number); }))) return false;
    value = number;
    return true;
}

// An empty answer stands for both a failed lookup and an empty list; callers that must not write
// an empty option check for it.
std::string CADCInfomationControl::FirstDefault(const std::string& feature) {
    std::vector<std::string> values;
    if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "DefaultOption", values)) && !values.empty()) {
        return values.front();
    }
    return std::string();
}

// Asks the constraints which options of the feature are restricted and looks for a hiding record.
// An option restricted in another way, or a failed query, counts as not hidden.
bool CADCInfomationControl::IsHidden(const std::string& feature, const std::string& option) {
    CCstOptionsInfo constrained;
    if (!dataMgr_->GetConstrainedOptions(0, 0, feature, constrained)) return false;
    for (const CstOptionRecord& record : constrained.GetList()) {
        if (record.option == option && record.kind == kActionHide) return true;
    }
    return false;
}

// Works in phases: ask the device everything, check the link, check the administrator's locks,
// then write. A new question to the device belongs before the link check, because a failure after
// it would leave the settings half updated.
bool CADCInfomationControl::ApplyDeviceInformation() {
    std::list<std::string> features;
    dataMgr_->EnumOptionsList("InstallableOptionList", features, 0);
    options_.clear();
    std::string pattern;
    // Chooses between two sets of tray attributes in ReadHcfTray and ReadTrayComposition. A
    // setting that is missing or has another value means the first set.
    patternB_ = SUCCEEDED(dataMgr_->GetOptionString("pfsst_ADCInputTrayPattern", pattern)) && pattern == "PatternB";

    uint32_t count = 0;
    // The extended query is tried first and the plain one only if it fails. The two result codes
    // are kept because FetchTrayRecords and ReadTrayPapers must use the call family that answered
    // the count.
    trayCountExResult_ = Asked([&] { return KwzadcGetNumberOfInputTrayInfoEx(device_, &count); });
    if (!AdcSucceeded(trayCountExResult_)) {
        count = 0;
        trayCountResult_ = Asked([&] { return KwzadcGetNumberOfInputTrayInfo(device_, &count); });
    }
    // Only the low 16 bits of the slot carry the count; 0x00010003 would mean three trays.
    inputTrayCount_ = static_cast<uint16_t>(count & 0xFFFF);

    ReadInstallableOptions(features);
    ReadLimitedColorPrint();
    for (const auto& pair : kDiffusionValues) {
        int32_t value = 0;
        // -1 is written as 0, and other values are cut to two characters. An unanswered attribute
        // adds no entry, so its setting stays.
        if (ReadInt(pair.attribute, value)) options_[pair.feature] = Digits(value == -1 ? 0 : value, 2);
    }
    FetchTrayRecords();
    // Tested after the last question, since a single unanswered one means the collected answers
    // may be incomplete. Emptying options_ keeps the partial set from being used.
    if (linkFailure_ != 0) {
        options_.clear();
        return false;
    }

    // A device answer the administrator locked to another option stops the run untouched.
    if (IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr()) {
        CCustomizeInfo customize(manager);
        for (const auto& [feature, option] : options_) {
            // A lock on the very option the device answered is no conflict, so a fully matching
            // set still goes through.
            if (customize.IsLocked(feature.c_str()) && !customize.IsLockedTo(feature.c_str(), option.c_str())) {
                std::u16string section;
                if (dataMgr_->GetResourceSection("String", section)) {
                    CCstMessage_116 message(dataMgr_, section, parent_);
                    message.Show();
                }
                options_.clear();
                return false;
            }
        }
    }
    for (const auto& [feature, option] : options_) WriteOption(feature, option);

    std::map<std::string, std::string> papers;
    // Runs after the options are written and fills `papers` from the fetched records. A failure
    // here drops the paper settings but not the run.
    if (ReadTrayPapers(papers) == S_OK) {
        for (const auto& [feature, option] : papers) WriteOption(feature, option);
    }
    // The resolution comes last, after the device's options and papers have been written, and its
    // solutions are written over them where they name the same feature.
    if (mode_ == kAdcModeReport) {
        CFinalSolutionsInfo solutions;
        dataMgr_->ResolveWithLayoutRules(0, 0, "AllProp", "OPEN", solutions);
        for (const CstKindRecord& record : solutions.GetSolutions()) WriteOption(record.feature, record.value);
    }
    return true;
}

bool CADCInfomationControl::WriteOption(const std::string& feature, const std::string& option) {
    return SUCCEEDED(dataMgr_->SetOptionString(feature, option));
}

// Handles only the features the description lists as installable and passes over names it does not
// know. For most of them an unanswered question leaves no entry in options_, so the stored setting
// is kept; a few, such as HCFTray, fall back to a fixed answer.
void CADCInfomationControl::ReadInstallableOptions(const std::list<std::string>& features) {
    for (const std::string& feature : features) {
        std::string text;
        int32_t number = 0;
        bool done = false;
        for (const BoolRule& rule : kBoolRules) {
            if (feature == rule.feature) {
                if (ReadBool(rule.attribute, text)) options_[feature] = text;
                // Set even when the read failed: the rule owns the feature, and the search through
                // the later branches would be wasted.
                done = true;
                break;
            }
        }
        for (const IntRule& rule : kIntRules) {
            if (!done && feature == rule.feature) {
                if (ReadInt(rule.attribute, number)) options_[feature] = TrueFalse(Passes(rule.test, number));
                done = true;
            }
        }
        if (done) continue;
        if (feature == "ROMVersion") {
            ReadRomVersion();
        } else if (feature == "InstalledMemory") {
            if (!ReadInt("MemorySizeInMByte", number)) continue;
            std::list<std::string> options;
            dataMgr_->EnumOptionsList(feature, options, 0);
            for (const std::string& option : options) {
                std::vector<std::string> map;
                int32_t size = 0;
                // The size must equal the option's mapped number exactly. With options mapped to
                // 512 and 1024, a device answering 768 leaves the setting unchanged.
                if (SUCCEEDED(dataMgr_->GetOptionAttributeList(feature, option, "*DdmMap:", map)) && !map.empty() &&
                    ParseSignedDecimalA(map.front().c_str(), &size) && size == number) {
                    options_[feature] = option;
                    break;
                }
            }
        } else if (feature == "TrayComposition") {
            ReadTrayComposition();
        } else if (feature == "OffsetCatchTray") {
            std::string catchTray;
            std::string finisher;
            if (ReadBool("OffsetCatch", catchTray) && ReadBool("Finisher", finisher)) {
                // The offset catch tray counts only when the device has it and reports no
                // finisher. Both questions must be answered, or the setting stays.
                options_[feature] = TrueFalse(catchTray == "True" && finisher == "False");
            }
        } else if (feature == "C3FinTopTray_Offset") {
            int32_t type = 0;
            int32_t trays = 0;
            if (!ReadInt("FinisherType", type) || !ReadInt("NumberOfOutputTray", trays)) continue;
            bool offset = false;
            // Type 9 is the one ReadFinisher maps to "C3Finisher". Other types get "False" without
            // asking for tray names.
            if (type == 9) {
                // The second limit keeps the index within the 16 bits the library takes, whatever
                // tray count the device reports.
                for (int32_t i = 0; i < trays && i <= 0xFFFF; ++i) {
                    char name[kTextValueSize] = {};
                    const auto readName = [&] {
                        return KwzadcGetValueString(device_, "OutputTrayName", static_cast<uint16_t>(i), name);
                    };
                    if (!AdcSucceeded(Asked(readName)) ||
                        FieldText(reinterpret_cast<const BYTE*>(name), sizeof name) != "Right Top Tray") {
                        // A tray whose name cannot be read is passed over; the first tray with the
                        // wanted name decides and ends the loop.
                        continue;
                    }
                    std::string stacking;
                    offset = ReadBool("OutputOffsetStacking", stacking, static_cast<uint16_t>(i)) && stacking == "True";
                    break;
                }
            }
            options_[feature] = TrueFalse(offset);
        } else if (feature == "HCFTray") {
            ReadHcfTray();
        } else if (feature == "Finisher") {
            ReadFinisher();
        } else if (feature == "HolePunchingSettings") {
            ReadPunch();
        } else if (feature == "MaxBookletNumber") {
            if (ReadInt("FinisherBookletImpression", number)) options_[feature] = "MaxBookletNum_" + Digits(number, 3);
        } else if (feature.rfind("PermissionMailbox", 0) == 0) {
            uint32_t index = 0;
            // 17 is the length of "PermissionMailbox", so the number after it is parsed. Only 1 to
            // 10 are accepted, which also keeps the shift below in range.
            if (!ParseUnsignedDecimalA(feature.c_str() + 17, &index) || index < 1 || index > 10) continue;
            if (ReadInt("MonopolyMailboxBin", number)) {
                // One bit per mailbox, and a set bit means "False". For an answer of 5 (binary
                // 101) mailboxes 1 and 3 become "False" and mailbox 2 becomes "True".
                options_[feature] = TrueFalse((static_cast<uint32_t>(number) & (1u << (index - 1))) == 0);
            }
        } else if (feature == "RegionalPaperSetting") {
            static const char* const kRegions[] = {"Mm", "Inch", "Legal13", "Kai", "Legal"};
            // The device counts from 1 and the table from 0, so 3 gives "Legal13". A number
            // outside 1 to 5 would read past the table and is ignored.
            if (ReadInt("PaperSizeGroupSetting", number) && number >= 1 && number <= 5) {
                options_[feature] = kRegions[number - 1];
            }
        } else if (feature == "SwitchPaperSize") {
            if (ReadInt("PaperSize8KSetting", number)) options_[feature] = number == 1 ? "Taiwan" : "GCO";
        } else if (feature == "MinDigitPasscode") {
            if (ReadInt("MinPasswordLength", number)) options_[feature] = Digits(number, 2);
        } else if (feature == "SelectAccountingID") {
            if (ReadInt("UserPromptSetting", number)) {
                // Values other than 0, 1 and 2 are taken as "Both".
                options_[feature] = number == 0 ? "None" : number == 1 ? "UserID" : number == 2 ? "AccountID" : "Both";
            }
        } else if (feature == "NormalPaperCreepSize") {
            ReadCreepSize(feature, "TrimmingShiftValueStationaryPaper");
        } else if (feature == "ThickPaperCreepSize") {
            ReadCreepSize(feature, "TrimmingShiftValueThickPaper");
        }
    }
}

void CADCInfomationControl::ReadRomVersion() {
    int32_t major = 0, minor = 0, revision = 0;
    if (!ReadInt("PrinterRomVersionMajor", major) || !ReadInt("PrinterRomVersionMinor", minor) ||
        !ReadInt("PrinterRomVersionRevision", revision)) {
        return;
    }
    // Packed in the same layout as PackVersion, so the two can be compared as plain numbers: 2, 1
    // and 0 give 0x020100.
    const uint32_t version = (static_cast<uint32_t>(major) << 16) | (static_cast<uint32_t>(minor) << 8) |
                             static_cast<uint32_t>(revision);
    if (version == 0) return;
    std::list<std::string> options;
    dataMgr_->EnumOptionsList("ROMVersion", options, 0);
    if (options.empty()) return;
    const std::string last = options.back();
    // Expects the options in rising order of their limits and takes the first whose limit lies
    // above the version. With limits 2.0.0 and 3.0.0, version 2.1.0 gets the second option. The
    // last option needs no limit and takes everything higher.
    for (const std::string& option : options) {
        if (option == last) break;
        std::vector<std::string> limit;
        dataMgr_->GetOptionAttributeList("ROMVersion", option, "*Sorrel_ROMLimit:", limit);
        const uint32_t packed = limit.empty() ? 0 : PackVersion(limit.front());
        // Without a usable limit the comparison means nothing, so the setting is left as it was
        // instead of falling through to the last option.
        if (packed == 0) return;
        if (packed > version) {
            options_["ROMVersion"] = option;
            return;
        }
    }
    options_["ROMVersion"] = last;
}

// The picks are tried in order and the first with a "True" attribute wins, so reordering a list
// changes the answer when the device reports several. An unanswered attribute counts as absent,
// and with no match the setting becomes "None".
void CADCInfomationControl::ReadHcfTray() {
    struct Pick {
        std::vector<const char*> attributes;
        const char* option;
    };
    const std::vector<Pick> patternA = {{{"InTrayHCF"}, "HCF1"},
                                        {{"InTrayHCF2"}, "HCF2"},
                                        {{"InTrayHCFA3"}, "HCF1A3"},
                                        {{"InTrayHCFA3_2"}, "HCF2A3"},
                                        {{"InTrayHCF3_1"}, "HCF1A3_31"}};
    const std::vector<Pick> patternB = {{{"InTrayExistHCF"}, "HCF1"},
                                        {{"InTrayExistHCF2"}, "HCF2"},
                                        {{"InTrayExistHCFA3"}, "HCF1A3"},
                                        {{"InTrayExistHCFPF35", "InTrayExistHCFPF32"}, "HCF2A3"},
                                        {{"InTrayExistHCFPF31"}, "HCF1A3_31"}};
    std::string answer = "None";
    for (const Pick& pick : patternB_ ? patternB : patternA) {
        bool found = false;
        for (const char* attribute : pick.attributes) {
            std::string value;
            // Once one attribute of a pick is true, the short circuit saves asking for the rest.
            found = found || (ReadBool(attribute, value) && value == "True");
        }
        if (found) {
            answer = pick.option;
            break;
        }
    }
    options_["HCFTray"] = answer;
}

void CADCInfomationControl::ReadFinisher() {
    int32_t type = 0;
    if (!ReadInt("FinisherType", type)) return;
    std::list<std::string> options;
    dataMgr_->EnumOptionsList("Finisher", options, 0);
    std::string folder;
    bool folderRead = false;
    // The folder is asked about only when the description offers "DFinisherFold", so other models
    // are spared the question.
    for (const std::string& option : options) {
        if (option == "DFinisherFold") {
            folderRead = ReadBool("FinisherFolder", folder);
            break;
        }
    }
    const char* answer = "None";
    switch (type) {
    case 2: answer = "BFinisher"; break;
    case 4: answer = "CFinisher"; break;
    // A type 5 finisher is told apart by its folder. If the folder was not asked for or not
    // answered, `folder` is empty and the plain "DFinisher" is chosen.
    case 5: answer = folder == "True" ? "DFinisherFold" : "DFinisher"; break;
    case 6:
    case 8: answer = "AFinisher"; break;
    case 7: answer = "SBFinisher"; break;
    case 9: answer = "C3Finisher"; break;
    default: break;
    }
    options_["Finisher"] = answer;
    // Passes the folder's answer on to TriFoldOutputTray too, even if that feature is not in the
    // installable list. The rule table reads the same attribute for it.
    if (folderRead && !folder.empty()) options_["TriFoldOutputTray"] = folder;
}

void CADCInfomationControl::ReadPunch() {
    auto on = [this](const char* attribute) {
        std::string value;
        return ReadBool(attribute, value) && value == "True";
    };
    const bool a = on("FinisherPunchHole2");
    const bool b = on("FinisherPunchHole3");
    const bool c = on("FinisherPunchHole4");
    const bool d = on("FinisherPunchHole2_4");
    const bool e = on("FinisherPunchHole2_3");
    const char* answer;
    // The attributes for combined punches take precedence; the single ones are combined only when
    // neither is set. Holes 2 and 4 together give "2_4_Holes", holes 3 alone gives "3_Holes", and
    // nothing set gives "None".
    if (d) answer = "2_4_Holes";
    else if (e) answer = "2_3_Holes";
    else if (a) answer = b ? "2_3_Holes" : c ? "2_4_Holes" : "2_Holes";
    else if (b) answer = c ? "3_4Holes" : "3_Holes";
    else answer = c ? "4_Holes" : "None";
    options_["HolePunchingSettings"] = answer;
}

void CADCInfomationControl::ReadTrayComposition() {
    const std::string feature = "TrayComposition";
    std::list<std::string> all;
    dataMgr_->EnumOptionsList(feature, all, 0);
    // An option may be chosen only if the description lists it and the constraints do not hide it.
    auto candidate = [&](const std::string& option) {
        bool listed = false;
        for (const std::string& o : all) listed = listed || o == option;
        return listed && !IsHidden(feature, option);
    };
    auto on = [this](const char* attribute) {
        std::string value;
        return ReadBool(attribute, value) && value == "True";
    };
    std::string answer;
    if (!patternB_) {
        // Tested from the largest tray set down, so the first attribute that is true decides.
        // Where "3Tray" is not available for this model, the same answer means "4Tray".
        if (on("InTrayEx2HCF") || on("InTrayEx3HCF")) answer = "4TrayHC";
        else if (on("InTrayEx3")) answer = "4Tray";
        else if (on("InTrayEx2")) answer = candidate("3Tray") ? "3Tray" : "4Tray";
        else if (on("InTrayEx1")) answer = "2Tray";
        else {
            int32_t trays = 0;
            // With none of the extra trays reported, two input trays mean "1Tray". An empty answer
            // leads to the default below.
            if (ReadInt("NumberOfInputTray", trays) && trays == 2) answer = candidate("1Tray") ? "1Tray" : "";
        }
    } else {
        if (AdcSucceeded(trayCountExResult_) || AdcSucceeded(trayCountResult_)) {
            const bool hcf = on("InTrayExistHCF");
            const bool hcf2 = on("InTrayExistHCF2");
            const bool hcfA3 = on("InTrayExistHCFA3");
            const bool pf35 = on("InTrayExistHCFPF35");
            const bool pf32 = on("InTrayExistHCFPF32");
            const bool pf31 = on("InTrayExistHCFPF31");
            // Counts the high-capacity trays' share of the input trays: one for the first three
            // attributes, two if one of the others is set, which overrides the one.
            int h = (hcf || hcfA3 || pf31) ? 1 : 0;
            if (hcf2 || pf35 || pf32) h = 2;
            // The remaining trays, less one, give the composition. Six input trays with
            // InTrayExistHCF2 set leave 6 - 2 = 4, which is "3Tray". Differences outside 2 to 5
            // give no answer.
            switch (static_cast<int>(inputTrayCount_) - h) {
            case 2: answer = "1Tray"; break;
            case 3: answer = "2Tray"; break;
            case 4: answer = "3Tray"; break;
            case 5: answer = on("InTrayExistTTM") ? "4TrayHC" : "4Tray"; break;
            default: break;
            }
        }
        if (!answer.empty() && !candidate(answer)) answer.clear();
    }
    // Covers unanswered questions, unusual counts and options that are not available: the feature
    // gets the description's default.
    if (answer.empty()) answer = FirstDefault(feature);
    options_[feature] = answer;
}

// Asks the device only when the stored TrimmerSquareFold setting is "True"; otherwise, or if the
// attribute is not answered, the feature's default is used.
void CADCInfomationControl::ReadCreepSize(const std::string& feature, const char* attribute) {
    std::string trimmer;
    int32_t value = 0;
    if (SUCCEEDED(dataMgr_->GetOptionString("TrimmerSquareFold", trimmer)) && trimmer == "True" &&
        ReadInt(attribute, value)) {
        options_[feature] = std::to_string(value);
    } else {
        options_[feature] = FirstDefault(feature);
    }
}

void CADCInfomationControl::ReadLimitedColorPrint() {
    int32_t value = 0;
    if (ReadInt("PrintLimitedColorSetting", value)) {
        // Only the second bit decides: 2 and 3 give "On", 0, 1 and 4 give "Off".
        options_["DualColorPrint"] = (value & 2) ? "On" : "Off";
        return;
    }
    const std::string fallback = FirstDefault("DualColorPrint");
    if (!fallback.empty()) options_["DualColorPrint"] = fallback;
}

// ---- Tray papers ----

// The records are asked for with the device's other answers, before anything is written, so that a
// device that stops answering on the way leaves every setting as it was.
void CADCInfomationControl::FetchTrayRecords() {
    // trayRecords_ is emptied first and filled only when every wanted record was read, so an early
    // return leaves it empty. ReadTrayPapers notices that by comparing its size with the tray
    // count.
    trayRecords_.clear();
    const bool extended = AdcSucceeded(trayCountExResult_);
    if (!extended && !AdcSucceeded(trayCountResult_)) return;
    std::vector<std::vector<BYTE>> records(inputTrayCount_);
    for (int i = 0; i < inputTrayCount_; ++i) {
        // Index 4 is not asked for and its slot stays an empty vector. ReadTrayPapers skips the
        // same index; the two must agree, or it would read from an empty record.
        if (i == 4) continue;
        std::vector<BYTE>& record = records[static_cast<size_t>(i)];
        record.assign(kTrayRecordSize, 0);
        const int32_t code = Asked([&] {
            return extended ? KwzadcGetInputTrayInfoEx(device_, static_cast<uint16_t>(i), record.data())
                            : KwzadcGetInputTrayInfo(device_, static_cast<uint16_t>(i), record.data());
        });
        if (!AdcSucceeded(code)) return;
    }
    trayRecords_ = std::move(records);
}

HRESULT CADCInfomationControl::ReadTrayPapers(std::map<std::string, std::string>& papers) {
    // Wipes the five custom names for paper colours and types before the mapping below sets new
    // ones, so a name the device no longer reports does not linger.
    for (int i = 1; i <= 5; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "Custom%02d_CustomName", i);
        dataMgr_->SetOptionW(name, std::u16string());
        std::snprintf(name, sizeof name, "Custom_PaperType%02d_CustomName", i);
        dataMgr_->SetOptionW(name, std::u16string());
    }
    std::string composition;
    // Prefers the composition found in this run and falls back to the stored one. It decides the
    // tray numbers below.
    auto found = options_.find("TrayComposition");
    if (found != options_.end() && !found->second.empty()) composition = found->second;
    else dataMgr_->GetOptionString("TrayComposition", composition);
    const bool fourTray = composition == "4TrayHC";

    const bool extended = AdcSucceeded(trayCountExResult_);
    if (!extended && !AdcSucceeded(trayCountResult_)) return E_FAIL;
    if (trayRecords_.size() != inputTrayCount_) {
        papers.clear();
        return E_FAIL;
    }
    for (int i = 0; i < inputTrayCount_; ++i) {
        if (i == 4) continue;
        const BYTE* record = trayRecords_[static_cast<size_t>(i)].data();
        int tray;
        // Turns the record index into the tray number of the settings. Indexes 0 to 3 are normally
        // trays 1 to 4, but with "4TrayHC" indexes 2 and 3 become 5 and 6. From index 5 on the
        // number is the index plus 2, so 5 is tray 7.
        if (i <= 3) tray = (fourTray && i >= 2) ? i + 3 : i + 1;
        else tray = i + 2;
        const int32_t width = GetInt32(record + 8);
        const int32_t length = GetInt32(record + 12);
        // The medium code is taken from extended records only; 0 makes FindPaperSizeOption compare
        // dimensions instead.
        const int32_t medium = extended ? GetInt32(record + 552) : 0;
        const std::string size = FindPaperSizeOption(width, length, medium);
        // Widened to 64 bits so that the difference of two extreme device values cannot overflow.
        const int64_t difference = static_cast<int64_t>(width) - length;
        std::string direction;
        // A size without a matching option whose sides differ by at most 1000 is treated as square
        // and gets "SEF". Otherwise a width below the length means "LEF": 210000 by 297000 gives
        // "LEF", the reverse "SEF".
        if (size.rfind("*Size:", 0) == 0 && (difference < 0 ? -difference : difference) <= 1000) direction = "SEF";
        else direction = width < length ? "LEF" : "SEF";
        const std::string n = std::to_string(tray);
        papers["PaperSize_Tray" + n] = size;
        papers["PaperDirection_Tray" + n] = direction;
        // The type name fills bytes 424 to 487 and the colour name 488 to 551, just before the
        // medium code at 552. The field length keeps an unterminated name from running into the
        // next field.
        papers["PaperType_Tray" + n] = MapPaperTypeName(FieldText(record + 424, 64));
        papers["PaperColor_Tray" + n] = MapPaperColorName(FieldText(record + 488, 64));
        papers["PaperWidth_Tray" + n] = std::to_string(width);
        papers["PaperLength_Tray" + n] = std::to_string(length);
    }
    return S_OK;
}

std::string CADCInfomationControl::FindPaperSizeOption(int32_t width, int32_t length, int32_t mediumCode) {
    std::list<std::string> options;
    if (width < 1 || FAILED(dataMgr_->EnumOptionsList("PaperSize", options, 0))) return "*Undefined";
    // Sides are ordered so that the feed direction does not matter: 297000 by 210000 is compared
    // as 210000 and 297000.
    const int64_t small = width < length ? width : length;
    const int64_t large = width < length ? length : width;
    for (const std::string& option : options) {
        // "SpecifySize" is no fixed size and cannot be a match. A negative medium code rules out
        // all options, so the result is the "*Size:" text.
        if (option == "SpecifySize" || mediumCode < 0) continue;
        bool qualifies = false;
        std::vector<std::string> values;
        if (mediumCode >= 1) {
            int32_t code = 0;
            qualifies = SUCCEEDED(dataMgr_->GetOptionAttributeList("PaperSize", option, "*pfvMediumSize:", values)) &&
                        !values.empty() && ParseSignedDecimalA(values.front().c_str(), &code) && code == mediumCode;
        } else {
            // Both sides may differ by up to 1000 from the option's dimensions. For an option of
            // 210000 by 297000, 210500 by 296200 matches, while 210500 by 298500 does not.
            int32_t d1 = 0, d2 = 0;
            qualifies = SUCCEEDED(dataMgr_->GetOptionAttributeList("PaperSize", option, "PaperDimension", values)) &&
                        values.size() >= 2 && ParseSignedDecimalA(values[0].c_str(), &d1) &&
                        ParseSignedDecimalA(values[1].c_str(), &d2) && std::llabs(small - d1) <= 1000 &&
                        std::llabs(large - d2) <= 1000;
        }
        // A hidden option is passed over and the search goes on, so a later option with the same
        // size can still be used.
        if (qualifies && !IsHidden("PaperSize", option)) return option;
    }
    char text[64];
    // Carries the size itself when no option fits, for example "*Size:100000,250000".
    // ReadTrayPapers recognises the prefix when it works out the direction.
    std::snprintf(text, sizeof text, "*Size:%lld,%lld", static_cast<long long>(small), static_cast<long long>(large));
    return text;
}

void CADCInfomationControl::SetCustomName(const std::string& option, const std::string& customName) {
    // An empty name writes nothing; the value cleared at the start of ReadTrayPapers then stands.
    if (customName.empty()) return;
    const UINT codePage = GetDeviceCodePage(dataMgr_);
    // The text comes from the device, so it is decoded with the device's code page and stripped of
    // control characters before it is stored.
    dataMgr_->SetOptionW(option + "_CustomName", SanitizePjlValueW(MultiByteToWString(customName, codePage)));
}

std::string CADCInfomationControl::MapPaperTypeName(const std::string& deviceName) {
    std::string name = deviceName;
    std::string customName;
    // Only names with this prefix are split, since an ordinary type name may contain parentheses
    // that belong to it.
    if (StartsWithNoCase(name, "customPaper")) SplitCustomName(name, customName);
    std::list<std::string> options;
    dataMgr_->EnumOptionsList("PaperType", options, 0);
    for (const std::string& option : options) {
        std::vector<std::string> values;
        if (SUCCEEDED(dataMgr_->GetOptionAttributeList("PaperType", option, "*SorrelName:", values)) &&
            !values.empty() && values.front() == name) {
            SetCustomName(option, customName);
            return option;
        }
    }
    return "*Undefined";
}

std::string CADCInfomationControl::MapPaperColorName(const std::string& deviceName) {
    std::string name = deviceName;
    std::string customName;
    // For "custom1(Cream)" the name becomes "custom1", the table gives "Custom01", and "Cream" is
    // stored as Custom01_CustomName.
    if (name.rfind("custom", 0) == 0) SplitCustomName(name, customName);
    for (const auto& entry : kColorNames) {
        if (name == entry.device) {
            SetCustomName(entry.option, customName);
            return entry.option;
        }
    }
    // Names outside the fixed table are looked up in the description, in the same way as paper
    // types.
    std::list<std::string> options;
    dataMgr_->EnumOptionsList("PaperColor", options, 0);
    for (const std::string& option : options) {
        std::vector<std::string> values;
        if (SUCCEEDED(dataMgr_->GetOptionAttributeList("PaperColor", option, "*SorrelName:", values)) &&
            !values.empty() && values.front() == name) {
            return option;
        }
    }
    return "*Undefined";
}

// ---- The callers' runs ----

void CADCInfomationControl::ExecuteAndReport(std::string& networkAddress) {
    const int32_t result = Execute(kAdcModeReport, networkAddress);
    // Starts from failure, so only a result of 0 brings the success message. A result of 8 turns
    // the bidirectional setting on, since the device was reached, but keeps the failure message
    // because its values were not read.
    UINT message = kAdcReportFailedString;
    std::string bidi = "Off";
    if (result == 0) {
        MarkCapabilitiesChanged(dataMgr_);
        message = kAdcReportDoneString;
        bidi = "On";
    } else if (result == 8) {
        bidi = "On";
    }
    std::string feature;
    if (SUCCEEDED(GetBidiFeatureName(dataMgr_, feature))) dataMgr_->SetOptionString(feature, bidi);
    std::u16string text;
    // ADCResult is the setting that carries the outcome as text; it keeps its old text if the
    // string cannot be loaded.
    if (dataMgr_->LoadString(message, text)) dataMgr_->SetOptionW("ADCResult", text);
}

int32_t CADCInfomationControl::ExecuteWithAddress(const std::string& networkAddress, const std::string& community) {
    // Refuses a malformed address before a setting is touched, so there is nothing to undo.
    if (!dataMgr_ || !IsHostNameOrIpLiteral(networkAddress)) return 1;
    std::string oldAddress;
    std::string oldCommunity;
    dataMgr_->GetOptionString("NetworkAddress", oldAddress);
    dataMgr_->GetOptionString("CommunityName", oldCommunity);
    // PrepareConnection takes the address and community from the settings, so they are written
    // there for the run and the old values are remembered.
    dataMgr_->SetOptionString("NetworkAddress", networkAddress);
    dataMgr_->SetOptionString("CommunityName", AnsiToUtf8(community));
    std::string address = networkAddress;
    const int32_t result = Execute(kAdcModeQuiet, address);
    // On success the new address stays. Everything but 0, including the warning 8, puts the old
    // one back.
    if (result != 0) {
        dataMgr_->SetOptionString("NetworkAddress", oldAddress);
    } else {
        MarkCapabilitiesChanged(dataMgr_);
    }
    // The community name serves this run only and is put back whatever the outcome.
    dataMgr_->SetOptionString("CommunityName", oldCommunity);
    return result;
}

}  // namespace Kwpf
