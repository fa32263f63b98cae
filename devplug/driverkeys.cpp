// Opening an installed driver's settings and reading or writing single "Driver_" keys, with the
// checks each key needs before its value reaches the driver library.
#include <cstring>
#include <new>

#include "tobin2.h"

namespace {

// Guards the way between callers and the driver library's settings object. open_driver_info loads
// that object and records whether it is read-only and which job type the driver has; the getters
// and setters then work on it until another open replaces it. A call passes a state check, a null
// check and an availability check before its key is looked up by name. Keys with rules of their
// own are handled one by one, and the rest go to the library's generic call. Some checks read
// other stored settings first, so the order in which keys are set matters.
bool key_is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// Empty text passes, so a caller that needs at least one digit must check the length itself.
bool digits_only(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// Accepts space (0x20) through tilde (0x7E). Bytes are compared unsigned, so those of a multi-byte
// character, 0x80 and up, fail the upper bound. Empty text passes.
bool printable_ascii(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p > 0x7E) return false;
    return true;
}

}  // namespace

// The new object is loaded completely before the old one is given up, so a failed open leaves the
// earlier settings and flags as they were.
int CTobin2Option::open_driver_info(const char* printerName, bool readOnly, int infoType, int accessType) {
    if (!printerName) return QMT_E_NULL_ARG;
    CQMTDeviceInfoZRN_DMA* info = new (std::nothrow) CQMTDeviceInfoZRN_DMA(printerName);
    if (!info) return QMT_E_NO_MEMORY;
    int rc = info->Load(readOnly, infoType, accessType);
    // Falling back to defaults still counts as opened. That code is returned at the end, so a
    // result other than QMT_OK does not by itself mean that nothing is open.
    if (rc != QMT_OK && rc != QMT_E_LOADED_DEFAULTS) {
        delete info;
        return rc;
    }
    delete m_driverInfo;
    m_driverInfo = info;
    m_driverInfoReadOnly = readOnly;
    m_driverJobType = get_driver_type_internal(printerName);
    m_driverInfoOpened = true;
    m_driverInfoState = 3;
    return rc;
}

int CTobin2Option::load_driver_info(const char* printerName, int infoType, int accessType) {
    return open_driver_info(printerName, false, infoType, accessType);
}

int CTobin2Option::load_driver_info_read_only(const char* printerName, int infoType, int accessType) {
    return open_driver_info(printerName, true, infoType, accessType);
}

// The read-only answer needs an open object. With none, the result is QMT_E_NO_DRIVER_INFO
// whatever the flag says.
int CTobin2Option::save_driver_info() {
    if (m_driverInfoReadOnly && m_driverInfo) return QMT_E_READ_ONLY;
    if (!m_driverInfo) return QMT_E_NO_DRIVER_INFO;
    return m_driverInfo->Save();
}

// Shared gate of the setters. QMT_OK also guarantees that m_driverInfo is not null, which they
// rely on when they dereference it.
int CTobin2Option::check_set_allowed() const {
    if (m_driverInfo && m_driverInfoReadOnly) return QMT_E_READ_ONLY;
    if (!m_driverInfo) return QMT_E_NO_DRIVER_INFO;
    return QMT_OK;
}

// Accepted just for job type 2, as recorded when the settings were opened.
int CTobin2Option::set_disable_fax_dialog(bool flag) {
    int rc = check_set_allowed();
    if (rc != QMT_OK) return rc;
    if (m_driverJobType != 2) return QMT_E_UNSUPPORTED;
    return m_driverInfo->SetDisableFAXDialog(flag);
}

// Number form of the getter. The index matters for keys that fall through to the generic call; the
// keys named here ignore it.
int CTobin2Option::get_driver_info(const char* key, int* value, int index) {
    if (!m_driverInfo) return QMT_E_NO_DRIVER_INFO;
    if (!key || !value) return QMT_E_NULL_ARG;
    // The second argument gives the kind of value: 2 in the number getter and setter, 1 in the
    // text ones.
    int rc = is_available_driver_info(key, 2);
    if (rc != QMT_OK) return rc;
    CQMTDeviceInfoZRN_DMA& info = *m_driverInfo;
    // Answered with a constant, without asking the library; the setter accepts the same 1 and
    // stores nothing.
    if (key_is(key, "Driver_DuplexModule")) {
        *value = 1;
        return QMT_OK;
    }
    if (key_is(key, "Driver_JobOwnerNameType")) return QMT_E_KEY_NOT_THIS_WAY;
    if (key_is(key, "Driver_PopupAccountType")) return info.GetPopupAccountType(value);
    if (key_is(key, "Driver_UserIDType")) return info.GetUserIDType(value);
    if (key_is(key, "Driver_DispBeforeSetting")) return info.GetDispBeforeSetting(value);
    if (key_is(key, "Driver_DispUserIDAsterisk")) return info.GetDispUserIDAsterisk(value);
    if (key_is(key, "Driver_DispAccountIDAsterisk")) return info.GetDispAccountIDAsterisk(value);
    if (key_is(key, "Driver_DualColorPrint")) return info.Get2ColorPrint(value);
    if (key_is(key, "Driver_DualColorMode")) return info.GetDualColorMode(value);
    return info.get_driver_info(key, value, index);
}

// Text form of the getter. Passwords go through the library's Encrypt calls, so they must not be
// left to the generic call at the end.
int CTobin2Option::get_driver_info(const char* key, char* buffer, int* length, int index) {
    if (!m_driverInfo) return QMT_E_NO_DRIVER_INFO;
    if (!key || !buffer || !length) return QMT_E_NULL_ARG;
    int rc = is_available_driver_info(key, 1);
    if (rc != QMT_OK) return rc;
    CQMTDeviceInfoZRN_DMA& info = *m_driverInfo;
    if (key_is(key, "Driver_JobOwnerName") || key_is(key, "Driver_JobOwnerPassword")) return QMT_E_KEY_NOT_THIS_WAY;
    if (key_is(key, "Driver_ConfidentialPassword")) return info.GetConfidentialPasswordEncrypt(buffer, length);
    if (key_is(key, "Driver_UserIDPassword")) return info.GetUserIDPasswordEncrypt(buffer, length);
    if (key_is(key, "Driver_ChargeUserIDPassword")) return info.GetChargeUserIDPasswordEncrypt(buffer, length);
    if (key_is(key, "Driver_UserID")) return info.GetUserID(buffer, length);
    if (key_is(key, "Driver_AccountID")) return info.GetAccountID(buffer, length);
    if (key_is(key, "Driver_ChargeUserID")) return info.GetChargeUserID(buffer, length);
    return info.get_driver_info(key, buffer, length, index);
}

// State is checked before arguments, so a null key on read-only settings reports QMT_E_READ_ONLY.
int CTobin2Option::set_driver_info(const char* key, int value, int index) {
    int rc = check_set_allowed();
    if (rc != QMT_OK) return rc;
    if (!key) return QMT_E_NULL_ARG;
    rc = is_available_driver_info(key, 2);
    if (rc != QMT_OK) return rc;
    return set_number_key(key, value, index);
}

// Expects check_set_allowed and the availability check to have passed. For some keys -1 means
// "leave as is" and succeeds without a write; elsewhere it is an ordinary value and is checked or
// passed on like any other.
int CTobin2Option::set_number_key(const char* key, int value, int index) {
    CQMTDeviceInfoZRN_DMA& info = *m_driverInfo;
    int rc;
    if (key_is(key, "Driver_DuplexPrint")) {
        if (value == -1) return QMT_OK;
        if (value < 1 || value > 3) return QMT_E_RANGE;
        return info.SetDuplex(value);
    }
    if (key_is(key, "Driver_DuplexModule")) return value == 1 ? QMT_OK : QMT_E_RANGE;
    if (key_is(key, "Driver_NupNumber")) {
        // The stored N-up type decides what the number means, so the type has to be set first.
        // With type 1 a value of 9 returns QMT_OK and nothing is written; with type 3 the same 9
        // is out of range and 16 is stored; type -1 refuses every number.
        int nupType = 0;
        if ((rc = info.GetDriverInfoNupType(&nupType)) != QMT_OK) return rc;
        if (nupType == -1) return QMT_E_RANGE;
        if (nupType >= 0 && nupType <= 2) return QMT_OK;
        if (value != 4 && value != 8 && value != 16 && value != 32) return QMT_E_RANGE;
        return info.SetNup(nupType, value);
    }
    if (key_is(key, "Driver_InputTray")) {
        if (value == -1) return QMT_OK;
        // Both checks take the tray by pointer and may change it, so they work on a copy, and it
        // is the copy that is stored, not the caller's value.
        int tray = value;
        if (normalize_input_tray(&tray) != QMT_OK) return QMT_E_RANGE;
        int trayModule = 0, hcfType = 0;
        if ((rc = info.GetOptionTrayModule(&trayModule)) != QMT_OK) return rc;
        if ((rc = info.GetHCFType(&hcfType)) != QMT_OK) return rc;
        if ((rc = check_input_tray_for_module(&tray, trayModule)) != QMT_OK) return rc;
        return info.set_driver_info(key, tray, index);
    }
    if (key_is(key, "Driver_JobOwnerNameType")) return QMT_E_KEY_NOT_THIS_WAY;
    if (key_is(key, "Driver_PopupAccountType")) {
        if (value == -1) return QMT_OK;
        if (value < 0 || value > 3) return QMT_E_RANGE;
        return info.SetPopupAccountType(value);
    }
    if (key_is(key, "Driver_UserIDType")) {
        if (value == -1) return QMT_OK;
        if (value != 0 && value != 1) return QMT_E_RANGE;
        return info.SetUserIDType(value);
    }
    // Strict switches: -1 is refused here, unlike for the account and user ID types above.
    if (key_is(key, "Driver_DispBeforeSetting") || key_is(key, "Driver_DispUserIDAsterisk") ||
        key_is(key, "Driver_DispAccountIDAsterisk")) {
        if (value != 0 && value != 1) return QMT_E_RANGE;
        if (key_is(key, "Driver_DispBeforeSetting")) return info.SetDispBeforeSetting(value == 1);
        if (key_is(key, "Driver_DispUserIDAsterisk")) return info.SetDispUserIDAsterisk(value == 1);
        return info.SetDispAccountIDAsterisk(value == 1);
    }
    if (key_is(key, "Driver_FAXNumberType") || key_is(key, "Driver_FAXLineType")) {
        uint32_t version = 0;
        if ((rc = info.GetPrinterDriverStructVersion(&version)) != QMT_OK) return rc;
        // The driver's structure version picks the rules. A line type of 3 is valid from the new
        // structure on and out of range before it; a number type is range-checked just for the new
        // structure and passed on as given for the old.
        const bool newStructure = version >= Tobin2::kNewDriverStructVersion;
        if (key_is(key, "Driver_FAXNumberType")) {
            if (!newStructure) return info.set_driver_info(key, value, index);
            if (value < 0 || value > 2) return QMT_E_RANGE;
            // The matching fax option goes in first; if that fails, the number type is left
            // unwritten.
            if ((rc = info.SetFAXOptionForNumberType(value)) != QMT_OK) return rc;
            return info.SetFAXNumberType(value, index);
        }
        if (value < 0 || value > (newStructure ? 3 : 2)) return QMT_E_RANGE;
        return info.SetFAXLineType(value, index);
    }
    if (key_is(key, "Driver_DualColorPrint")) return info.Set2ColorPrint(value);
    if (key_is(key, "Driver_DualColorMode")) return info.SetDualColorMode(value);
    return info.set_driver_info(key, value, index);
}

int CTobin2Option::set_driver_info(const char* key, const char* text, int index) {
    int rc = check_set_allowed();
    if (rc != QMT_OK) return rc;
    if (!key || !text) return QMT_E_NULL_ARG;
    rc = is_available_driver_info(key, 1);
    if (rc != QMT_OK) return rc;
    return set_text_key(key, text, index);
}

// Same precondition as set_number_key. Lengths are strlen bytes, so a character stored in several
// bytes uses up more than one of the limit.
int CTobin2Option::set_text_key(const char* key, const char* text, int index) {
    CQMTDeviceInfoZRN_DMA& info = *m_driverInfo;
    const size_t n = std::strlen(text);
    int rc;
    if (key_is(key, "Driver_JobOwnerName") || key_is(key, "Driver_JobOwnerPassword")) return QMT_E_KEY_NOT_THIS_WAY;
    if (key_is(key, "Driver_ConfidentialPassword")) {
        // Up to 12 digits; empty text is accepted and passed on.
        if (n > 12 || !digits_only(text)) return QMT_E_RANGE;
        return info.SetConfidentialPasswordEncrypt(text);
    }
    if (key_is(key, "Driver_UserID")) {
        if (n < 1 || n > 32) return QMT_E_RANGE;
        int userIdType = 0;
        if ((rc = info.GetUserIDType(&userIdType)) != QMT_OK) return rc;
        // A user ID is taken just while the stored user ID type is 1, so Driver_UserIDType must be
        // set before this key.
        if (userIdType != 1) return QMT_E_RANGE;
        return info.SetUserID(text);
    }
    if (key_is(key, "Driver_UserIDPassword")) {
        // Either empty or 4 to 12 bytes: "" and "abcd" pass, "abc" does not. Letters are allowed
        // here, unlike in the other two passwords.
        if (n != 0 && (n < 4 || n > 12)) return QMT_E_RANGE;
        return info.SetUserIDPasswordEncrypt(text);
    }
    if (key_is(key, "Driver_AccountID")) {
        if (n > 32) return QMT_E_RANGE;
        return info.SetAccountID(text);
    }
    if (key_is(key, "Driver_ChargeUserID")) {
        if (n > 24) return QMT_E_RANGE;
        return info.SetChargeUserID(text);
    }
    if (key_is(key, "Driver_ChargeUserIDPassword")) {
        if (n > 12 || !digits_only(text)) return QMT_E_RANGE;
        return info.SetChargeUserIDPasswordEncrypt(text);
    }
    if (key_is(key, "Driver_FAXRecipientNumber")) {
        uint32_t version = 0;
        if ((rc = info.GetPrinterDriverStructVersion(&version)) != QMT_OK) return rc;
        // Older structures take the number through the generic call without the length and
        // character checks below.
        if (version < Tobin2::kNewDriverStructVersion) return info.set_driver_info(key, text, index);
        if (n > 128 || !printable_ascii(text)) return QMT_E_RANGE;
        return info.SetFAXRecipientNumber(text, index);
    }
    return info.set_driver_info(key, text, index);
}
