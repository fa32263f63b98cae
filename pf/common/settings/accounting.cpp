/*
 * Keeps accounting settings by name in a map and moves them to and from two printer data values.
 * Publish folds the two-way settings into one decimal number and writes the others as key=text
 * lines; Retrieve reverses this through the same two tables, so a changed table row takes effect
 * in both directions. SetValue and GetValue accept only the names that IsAccountSetting knows.
 */
#include "settings/accounting.h"

#include "base/printerdata.h"
#include "base/strutil.h"

#include <cstdlib>
#include <vector>

namespace Kwpf {

namespace {

const char16_t kAccountMode[] = u"AccountMode";
const char16_t kModeValue[] = u"OEMJobAccountMode";
const char16_t kInfoValue[] = u"OEMJobAccountInfo";
const char16_t kFlagsKey[] = u"Flags";

// One bit of the published number: only setText gives a set bit, while another text or none at all
// gives a clear one.
struct FlagSetting {
    DWORD bit;
    const char16_t* feature;
    const char16_t* setText;
    const char16_t* clearText;
};
const FlagSetting kFlagSettings[] = {
    {0x01, u"SpecifyJobOwnerName_Admin", u"EnterName", u"LoginName"},
    {0x02, u"AccountPopup_Admin", u"On", u"Off"},
    {0x04, u"DisplayPreviousAccountSettings_Admin", u"True", u"False"},
    {0x08, u"HideJobOwnerName_Admin", u"True", u"False"},
    {0x10, u"HideAccountID_Admin", u"True", u"False"},
};

struct KeyedSetting {
    const char16_t* feature;
    const char16_t* key;
};
const KeyedSetting kKeyedSettings[] = {
    {u"JobOwnerName_Admin", u"UserId"},
    {u"AccountID_Admin", u"AccountId"},
    {u"JobOwnerNamePassword_Admin", u"Password"},
    {u"BillingID_Admin", u"ChargeUserId"},
    {u"BillingIDPassword_Admin", u"ChargePassword"},
};

// strtol rules in base 10: leading blanks and a sign, digits up to the first other character.
long ParseFlags(const std::u16string& text) {
    const std::string narrow = WStringToUtf8(text);
    return std::strtol(narrow.c_str(), nullptr, 10);
}

}  // namespace

bool CDevicePortal::IsAccountSetting(const std::u16string& name) {
    if (name == kAccountMode) return true;
    for (const auto& f : kFlagSettings) {
        if (name == f.feature) return true;
    }
    for (const auto& k : kKeyedSettings) {
        if (name == k.feature) return true;
    }
    return false;
}

bool CDevicePortal::GetValue(const std::u16string& name, std::u16string& text) {
    if (!IsAccountSetting(name)) return false;
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    text = it->second;
    return true;
}

bool CDevicePortal::SetValue(const std::u16string& name, const std::u16string& text) {
    if (!IsAccountSetting(name)) return false;
    values_[name] = text;
    return true;
}

bool CDevicePortal::Publish(HANDLE printer) {
    std::u16string mode;
    // A mode that was never set is published as 0, which Retrieve reads back as "Administrator".
    const DWORD modeValue = GetValue(kAccountMode, mode) && mode == u"User" ? 1 : 0;
    if (!SetPrinterDataDword(printer, std::u16string(), kModeValue, modeValue)) return false;

    DWORD flags = 0;
    for (const auto& f : kFlagSettings) {
        std::u16string text;
        if (GetValue(f.feature, text) && text == f.setText) flags |= f.bit;
    }
    std::vector<std::u16string> lines;
    // With "EnterName" for bit 0x01 and "True" for bit 0x10 the line is "Flags=17"; it is decimal
    // because ParseFlags reads base 10.
    lines.push_back(u"Flags=" + Utf8ToWString(std::to_string(flags)));
    for (const auto& k : kKeyedSettings) {
        std::u16string text;
        // A setting without a text gets no line, so Retrieve later leaves that entry as it is; an
        // empty text does get a line.
        if (GetValue(k.feature, text)) lines.push_back(std::u16string(k.key) + u"=" + text);
    }
    return SetPrinterDataMultiString(printer, std::u16string(), kInfoValue, lines);
}

bool CDevicePortal::Retrieve(HANDLE printer) {
    DWORD mode = 0;
    if (GetPrinterDataDword(printer, std::u16string(), kModeValue, mode)) {
        values_[kAccountMode] = mode == 1 ? u"User" : u"Administrator";
    }
    std::vector<std::u16string> lines;
    if (!GetPrinterDataMultiString(printer, std::u16string(), kInfoValue, lines)) return true;
    bool sawFlags = false;
    long flags = 0;
    for (const auto& line : lines) {
        const auto eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        // The split is at the first equals sign, so the text may contain more of them:
        // "UserId=a=b" gives "a=b".
        const std::u16string key = line.substr(0, eq), text = line.substr(eq + 1);
        if (key == kFlagsKey) {
            sawFlags = true;
            flags = ParseFlags(text);
            continue;
        }
        for (const auto& k : kKeyedSettings) {
            if (key == k.key) values_[k.feature] = text;
        }
    }
    // A Flags line sets every flag setting, including those not set before; without one they keep
    // their texts. sawFlags is needed because 0 is a valid number.
    if (sawFlags) {
        for (const auto& f : kFlagSettings) {
            values_[f.feature] = (static_cast<unsigned long>(flags) & f.bit) ? f.setText : f.clearText;
        }
    }
    return true;
}

}  // namespace Kwpf
