// Option object: pending option values, the device's model options and writing them into the
// installed driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "tobin2.h"

namespace {

// Covers the two ZRN types that share one setter path. DriverType_ZRN_Model is left out on purpose
// of the test, so callers that accept it must check for it themselves.
bool is_zrn_type(int driverType) {
    return driverType == IQMTOption::DriverType_ZRN || driverType == IQMTOption::DriverType_ZRN_Fax;
}
bool key_is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }
// QMT_E_LOADED_DEFAULTS counts as a successful load, so write_driver_info carries on with default
// values instead of giving up.
bool load_ok(int rc) { return rc == QMT_OK || rc == QMT_E_LOADED_DEFAULTS; }

}  // namespace

CTobin2Option::CTobin2Option(CTobin2Device* device) : CVCMICommonOption(device) {}

CTobin2Option::~CTobin2Option() = default;

// Hands out the address of this object's own block, not a copy: it is valid only while the object
// lives, and refresh_model_options changes its flags in place.
int CTobin2Option::get_option_block(int driverType, int reserved, void** out) {
    if (!out) return QMT_E_NULL_ARG;
    if (!is_zrn_type(driverType)) return QMT_E_UNSUPPORTED;
    *out = &m_optionBlock;
    return QMT_OK;
}

bool CTobin2Option::is_supported_driver_type(int driverType) const {
    return is_zrn_type(driverType) || driverType == DriverType_PS || driverType == DriverType_ZRN_Model;
}

// For text values DriverType_ZRN_Model shares the ZRN setter, unlike the integer overload, which
// sends it to set_model_option. The flag argument has no effect in either overload.
int CTobin2Option::set_option(int driverType, const char* key, const char* value, int flag) {
    if (!key || !value) return QMT_E_INVALID;
    if (is_zrn_type(driverType) || driverType == DriverType_ZRN_Model) return set_zrn_option(key, value);
    if (driverType == DriverType_PS) return set_option_for_PS_DMP(key, value);
    return QMT_E_UNSUPPORTED;
}

int CTobin2Option::set_option(int driverType, const char* key, int value, int flag) {
    if (!key) return QMT_E_INVALID;
    if (is_zrn_type(driverType)) return set_zrn_option(key, value);
    if (driverType == DriverType_ZRN_Model) return set_model_option(key, value);
    if (driverType == DriverType_PS) return set_option_for_PS_DMP(key, value);
    return QMT_E_UNSUPPORTED;
}

// Unset is -1 for most fields, 0 for m_nupNumber and an empty string for the font name. A new
// pending field must be tested here too, because write_driver_info chooses its load type by this
// result.
bool CTobin2Option::has_pending_values() const {
    if (m_duplex != -1 || m_nupType != -1 || m_nupNumber != 0 || m_inputTray != -1 || m_colorMode != -1 ||
        m_headerFontName[0] != '\0' || m_ttFontType != -1)
        return true;
    for (int v : m_header)
        if (v != -1) return true;
    return false;
}

int CTobin2Option::set_zrn_option(const char* key, const char* value) {
    if (!key || !value) return QMT_E_INVALID;
    // A known key that may not be set gives QMT_E_INVALID, which callers can tell from
    // QMT_E_KEY_NOT_HANDLED for an unknown key.
    if (key_is(key, "Driver_JobOwnerName")) return QMT_E_INVALID;
    if (key_is(key, "Driver_HeaderFontName")) {
        size_t n = std::strlen(value);
        // A name that leaves no room for its terminating zero is refused, not cut, and the earlier
        // name stays. An empty value clears the pending name.
        if (n >= sizeof m_headerFontName) return QMT_E_INVALID;
        std::memcpy(m_headerFontName, value, n + 1);
        return QMT_OK;
    }
    return QMT_E_KEY_NOT_HANDLED;
}

// Depends on m_nupType, so Driver_NupType must be set before Driver_NupNumber. Types 3 to 6 take
// only 4, 8, 16 or 32; for types 0 to 2 any number is accepted but 0 is stored, which
// has_pending_values reads as unset.
int CTobin2Option::set_nup_number(int value) {
    if (m_nupType == -1) return QMT_E_INVALID;
    if (m_nupType >= 3 && m_nupType <= 6) {
        if (value != 4 && value != 8 && value != 16 && value != 32) return QMT_E_INVALID;
        m_nupNumber = value;
        return QMT_OK;
    }
    m_nupNumber = 0;
    return QMT_OK;
}

int CTobin2Option::set_zrn_option(const char* key, int value) {
    if (!key) return QMT_E_INVALID;
    // These two keys need device information whatever the value, so even -1, which would reset the
    // field, is refused without it.
    if ((key_is(key, "Driver_DuplexPrint") || key_is(key, "Driver_InputTray")) && !m_hasDeviceInfo)
        return QMT_E_NO_DEVICE_INFO;
    if (key_is(key, "Driver_DuplexPrint")) {
        if (value != -1 && value != 1 && value != 2 && value != 3) return QMT_E_INVALID;
        m_duplex = value;
        return QMT_OK;
    }
    if (key_is(key, "Driver_NupType")) {
        if (!is_valid_nup_type(value)) return QMT_E_INVALID;
        m_nupType = value;
        return QMT_OK;
    }
    if (key_is(key, "Driver_NupNumber")) return set_nup_number(value);
    if (key_is(key, "Driver_InputTray")) {
        // Both steps work on a copy, so m_inputTray changes only when both succeed. With trayFlagA
        // set and four trays, 11 becomes 13 in the first step and passes the second, while 3
        // passes the first and becomes 13 in the second.
        int tray = value;
        int rc = normalize_input_tray(&tray);
        if (rc != QMT_OK) return rc;
        rc = check_input_tray_for_device(&tray);
        if (rc != QMT_OK) return rc;
        m_inputTray = tray;
        return QMT_OK;
    }
    if (key_is(key, "Driver_ColorMode")) {
        if (value < -1 || value > 1) return QMT_E_INVALID;
        m_colorMode = value;
        return QMT_OK;
    }
    if (key_is(key, "Driver_JobOwnerNameType")) return QMT_E_INVALID;
    if (header_key_index(key) >= 0) return set_option_header_info(key, value);
    if (key_is(key, "Driver_TTFontType")) return set_option_ttfont_type_ZRN(value);
    return QMT_E_KEY_NOT_HANDLED;
}

// Accepts a smaller set of integer keys than set_zrn_option: duplex, input tray, colour mode and
// font type end as QMT_E_KEY_NOT_HANDLED.
int CTobin2Option::set_model_option(const char* key, int value) {
    if (!key) return QMT_E_INVALID;
    if (key_is(key, "Driver_NupType")) {
        if (!is_valid_nup_type(value)) return QMT_E_INVALID;
        m_nupType = value;
        return QMT_OK;
    }
    if (key_is(key, "Driver_NupNumber")) return set_nup_number(value);
    if (header_key_index(key) >= 0) return set_option_header_info(key, value);
    if (key_is(key, "Driver_JobOwnerNameType")) return QMT_E_INVALID;
    return QMT_E_KEY_NOT_HANDLED;
}

// The value -1 is valid and returns the type to unset, after which set_nup_number refuses every
// number.
bool CTobin2Option::is_valid_nup_type(int nupType) const { return nupType >= -1 && nupType <= 6; }

// Translates the caller's tray numbers into the stored ones and must run exactly once, before
// check_input_tray_for_device. Input 13 and result 13 differ: 11 may become 13, and a second pass
// would turn that into 16 or refuse it.
int CTobin2Option::normalize_input_tray(int* tray) const {
    if (!tray) return QMT_E_NULL_ARG;
    switch (*tray) {
    case 11:
        if (m_model.trayFlagA) *tray = 13;
        else if (m_model.trayFlagB) *tray = 16;
        else return QMT_E_INVALID;
        return QMT_OK;
    // No flag is tested here; check_input_tray_for_device later accepts 14 only with trayFlagA and
    // at least four trays.
    case 12: *tray = 14; return QMT_OK;
    case 13:
        if (!m_model.trayFlagB) return QMT_E_INVALID;
        *tray = 16;
        return QMT_OK;
    case 14:
    case 15:
    case 16: return QMT_E_INVALID;
    // Unknown numbers pass through unchanged and are left for the device check to refuse.
    default: return QMT_OK;
    }
}

int CTobin2Option::check_input_tray_for_device(int* tray) const {
    if (!tray) return QMT_E_NULL_ARG;
    switch (*tray) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 16: return QMT_OK;
    case 3:
    case 4:
        // Trays 3 and 4 are available together or not at all: a count of 3 rules out tray 3 as
        // well.
        if (m_inputTrayCount < 4) return QMT_E_NO_TRAY;
        // With trayFlagA, 3 is stored as 13 and 4 as 14, the same numbers that
        // normalize_input_tray produces.
        if (m_model.trayFlagA) *tray += 10;
        return QMT_OK;
    case 13:
    case 14: return m_inputTrayCount >= 4 && m_model.trayFlagA ? QMT_OK : QMT_E_NO_TRAY;
    default: return QMT_E_INVALID;
    }
}

// Makes the same conversion as the device check, but decides by the trayModule argument instead of
// the tray count and model flag: 0 keeps 3 and 4, 1 turns them into 13 and 14, and other modules
// give QMT_E_RANGE.
int CTobin2Option::check_input_tray_for_module(int* tray, int trayModule) const {
    if (!tray) return QMT_E_NULL_ARG;
    switch (*tray) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 16: return QMT_OK;
    case 3:
    case 4:
        if (trayModule == 0) return QMT_OK;
        if (trayModule == 1) {
            *tray += 10;
            return QMT_OK;
        }
        return QMT_E_RANGE;
    case 13:
    case 14: return trayModule == 1 ? QMT_OK : QMT_E_RANGE;
    default: return QMT_E_RANGE;
    }
}

// Collects the values in a local copy and stores them at the end, so a failed detail read leaves
// the earlier model values and option flags in place, except for the two tray flags.
int CTobin2Option::refresh_model_options() {
    ModelValues m;
    m.trayFlagA = HasDeviceIndex(135);
    m.trayFlagB = HasDeviceIndex(107);
    // Stored before the first read that can fail, so the tray checks see the current flags even
    // when the refresh stops early.
    m_model.trayFlagA = m.trayFlagA;
    m_model.trayFlagB = m.trayFlagB;
    int v = 0;
    int rc = get_vcm_hrdev_detail_value_integer("1.1.1", &v);
    if (rc != QMT_OK) return rc;
    // Device value 2 gives group 4, 3 gives 0, 4 gives 2 and 5 gives 3; anything else falls back
    // to 1, the default in ModelValues.
    m.paperSizeGroup = v == 2 ? 4 : v == 3 ? 0 : v == 4 ? 2 : v == 5 ? 3 : 1;
    if ((rc = get_vcm_hrdev_detail_value_integer("1.1.2", &v)) != QMT_OK) return rc;
    m.paper8K16K = v == 2 ? 1 : 0;
    if ((rc = get_vcm_hrdev_detail_value_integer("1.1.5", &v)) != QMT_OK) return rc;
    m.passwordMin = v;
    if ((rc = get_vcm_hrdev_detail_value_integer("1.1.6", &v)) != QMT_OK) return rc;
    // Swaps 0 and 3 and passes other values through, so 3 becomes 0 and 1 stays 1.
    m.customUserPrompt = v == 3 ? 0 : v == 0 ? 3 : v;

    // The three fax bits start cleared, so a device without index 104 loses any left from an
    // earlier refresh; the other bits are kept.
    uint32_t flags = m_optionBlock.flags & ~(Tobin2::kFlagLineSwitching | Tobin2::kFlagFaxG4 | Tobin2::kFlagFaxType2);
    m.faxNumEntryRange = 67536;
    m.faxType = 0;
    if (HasDeviceIndex(104)) {
        refreshFaxLineSwithching();
        if (m_faxLineSwitching) flags |= Tobin2::kFlagLineSwitching;
        refreshFaxG4();
        if (m_faxG4) flags |= Tobin2::kFlagFaxG4;
        if ((rc = get_vcm_hrdev_detail_value_integer("104.1.1", &v)) != QMT_OK) return rc;
        // Swaps 1 and 2: a device value of 1 becomes type 2, which sets kFlagFaxType2.
        m.faxType = v == 1 ? 2 : v == 2 ? 1 : v;
        // Must come after the line-switching bit is set above, since type 0 overrides it.
        if (m.faxType == 0) flags &= ~Tobin2::kFlagLineSwitching;
        if (m.faxType == 2) flags |= Tobin2::kFlagFaxType2;
        m.faxNumEntryRange = m.faxType == 2 ? 66535 : 67536;
    }
    int status = 0;
    // A failed status query is no error here, unlike the detail reads: it just leaves sipFax
    // false.
    m.sipFax = GetDeviceIndexStatus(141, &status) == QMT_OK && (status == 2 || status == 3);

    m_model = m;
    m_optionBlock.flags = flags;
    return QMT_OK;
}

// Writes the result only on success. The pointer comes from the address object and is not copied,
// so callers use it at once.
int CTobin2Option::device_address(const char** out) const {
    const IPmcNetworkAddress* address = nullptr;
    int rc = m_device ? m_device->get_network_address(&address) : QMT_E_NO_DEVICE_INFO;
    if (rc != QMT_OK) return rc;
    *out = address->get_address_string();
    return QMT_OK;
}

const char* Tobin2::FallbackReadCommunity() {
    // A credential is no constant of the code: it is read from one setting, with the value the
    // devices ship with as its default.
    const char* configured = std::getenv("QMT_FALLBACK_READ_COMMUNITY");
    // The pointer leads into the environment or to a literal, so callers must not free it or keep
    // it across a change of the environment.
    return (configured && *configured) ? configured : "ravine";
}

int CTobin2Option::exec_adc(CQMTDeviceInfoZRN_DMA* info) {
    if (!info) return QMT_E_NULL_ARG;
    // Without device information there is nothing to query, and success lets write_driver_info go
    // on.
    if (!m_hasDeviceInfo) return QMT_OK;
    const char* community = nullptr;
    const void* snmp = nullptr;
    if (m_device->query_interface(QMT_IID_SNMP_SETTING, &snmp) == QMT_OK && snmp) {
        community = static_cast<const IPmdSNMPSetting*>(snmp)->get_read_community();
    } else {
        const void* access = nullptr;
        // The fallback community is used only if the device answers this query; otherwise its
        // error is returned.
        int rc = m_device->query_interface(QMT_IID_DEVICE_DEFAULT_ACCESS, &access);
        if (rc != QMT_OK) return rc;
        community = Tobin2::FallbackReadCommunity();
    }
    const char* address = nullptr;
    int rc = device_address(&address);
    if (rc != QMT_OK) return rc;
    rc = info->ExecADC(address, community);
    if (rc != QMT_OK) return rc;
    return info->Termination();
}

int CTobin2Option::set_driver_info_model(CQMTDeviceInfoZRN_DMA* info) {
    if (!info) return QMT_E_NULL_ARG;
    const uint32_t flags = m_optionBlock.flags;
    int rc;
    // Without device information these four settings are skipped and info keeps what it already
    // holds for them.
    if (m_hasDeviceInfo) {
        if ((rc = info->SetFAXType(m_model.faxType)) != QMT_OK) return rc;
        // The 3 is the row count of kDdmOptionTable and must change with it.
        if ((rc = info->SetDDMOption(flags, Tobin2::kDdmOptionTable, 3)) != QMT_OK) return rc;
        if ((rc = info->SetSipFAX(m_model.sipFax)) != QMT_OK) return rc;
        if ((rc = info->SetFAXNumEntryRange(m_model.faxNumEntryRange)) != QMT_OK) return rc;
    }
    info->SetExtensionPort((flags & Tobin2::kFlagLineSwitching) != 0);
    const char* address = nullptr;
    if ((rc = device_address(&address)) != QMT_OK) return rc;
    if ((rc = info->SetNetworkAddressIPv6(address)) != QMT_OK) return rc;
    info->SetPaperSizeGroup(m_model.paperSizeGroup);
    if ((rc = info->Set8K16KPaperSize(m_model.paper8K16K)) != QMT_OK) return rc;
    info->SetPaswordMin(m_model.passwordMin);
    info->SetCustomUserPrompt(m_model.customUserPrompt);
    return set_driver_info_ZRN_DMA(info);
}

int CTobin2Option::write_driver_info(const char* printerName, int driverType) {
    if (!is_supported_driver_type(driverType)) return QMT_E_UNSUPPORTED;
    if (!printerName) return QMT_E_NULL_ARG;
    std::unique_ptr<CQMTDeviceInfoZRN_DMA> info(new (std::nothrow) CQMTDeviceInfoZRN_DMA(printerName));
    if (!info) return QMT_E_NO_MEMORY;
    // Decided once, so that both loads below use the same type: 0 with pending values, 2 without.
    const int infoType = has_pending_values() ? 0 : 2;
    int rc = info->Load(false, infoType, 0);
    if (!load_ok(rc)) return rc;
    if (is_zrn_type(driverType)) {
        if ((rc = exec_adc(info.get())) != QMT_OK) return rc;
        // Loads again after exec_adc and before the pending values go in; a load placed after them
        // could overwrite them.
        rc = info->Load(false, infoType, 0);
        if (!load_ok(rc)) return rc;
        if ((rc = set_driver_info_ZRN_DMA(info.get())) != QMT_OK) return rc;
    } else if (driverType == DriverType_ZRN_Model) {
        if ((rc = set_driver_info_model(info.get())) != QMT_OK) return rc;
    } else {
        return QMT_E_UNSUPPORTED;
    }
    // Reached only when every step succeeded, so a failure above returns without saving and the
    // unique_ptr releases the object.
    return info->Save();
}

void CTobin2Option::make_ps_driver_name(int driverLang) {
    // Cleared first, so a missing device or model name leaves an empty name, not the previous one.
    m_psDriverName[0] = '\0';
    const char* model = m_device ? m_device->get_model_name() : nullptr;
    if (!model || !*model) return;
    const char* suffix = driverLang == 20 ? "J2" : driverLang == 25 ? "H2" : "";
    // Model "X1" with language 20 gives "KW X1 PS J2"; a name too long for the buffer is cut but
    // still ends in zero.
    std::snprintf(m_psDriverName, sizeof m_psDriverName, "KW %s %s %s", model, "PS", suffix);
}
