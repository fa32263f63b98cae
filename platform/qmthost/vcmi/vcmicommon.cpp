// QMTPluginVCMICommon: device and option bases over a device's management data.
#include "qmt/vcmi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace {

// Keeps a table of device answers by address, parses them on demand, and carries the results
// through option objects into a driver info object. RegisterDevice stores an answer as raw text; a
// device object holds only an address and, optionally, a community. An option's refresh methods go
// through its device to that text and copy the parsed values into members, which the getters then
// read without going back to the table. The setters hold the user's choices until
// set_driver_info_ZRN_DMA writes them out together with the refreshed values, so refresh_options
// must have succeeded before the device's values are included. g_netLock guards each use of
// g_devices.
std::mutex g_netLock;
std::map<std::string, std::string> g_devices;  // address -> the device's answers

// Copies the text out while the lock is held, so the caller can parse it without blocking a
// registration. An unknown address leaves *out as it was.
bool device_answers(const std::string& address, std::string* out) {
    std::lock_guard<std::mutex> lock(g_netLock);
    auto it = g_devices.find(address);
    if (it == g_devices.end()) return false;
    *out = it->second;
    return true;
}

// Accepts a whole decimal number within lo..hi and leaves *out alone otherwise. Eleven characters
// are just enough for "-2147483648". "12x" fails because strtol stops at the x, and a lone "-"
// fails because nothing is converted and *end is still the sign.
bool parse_int(const std::string& text, long lo, long hi, int* out) {
    if (text.empty() || text.size() > 11) return false;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// Takes digits and dots, with a digit at both ends: "1.3.6" passes, ".1.3" and "1.3." do not.
bool valid_detail_id(const std::string& id) {
    if (id.empty() || id.size() > 32 || id.front() == '.' || id.back() == '.') return false;
    for (char c : id)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return true;
}

// What a device answered, checked line by line: an answer that does not parse is refused whole.
struct DeviceAnswers {
    // Device index (1 to 65535) to its status (0 to 255).
    std::map<int, int> indexes;
    // Dotted detail id to its value, keyed by the exact text of the id.
    std::map<std::string, int> details;
    int inputTrays = 0;
    bool faxLineSwitching = false;
    bool faxG4 = false;
    // Unlike the other flags this one starts true, so a device that says nothing about default
    // access still grants it; only "default-access 0" takes it away.
    bool defaultAccess = true;
};

// Fills *out as it goes, so after a refusal it may hold the lines before the bad one; callers pass
// a local object and drop it on failure. A repeated line overwrites the earlier value, and an
// empty text succeeds with the defaults.
int parse_answers(const std::string& text, DeviceAnswers* out) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string tag, a, b, extra;
        // Tokens that are missing stay empty: "index 3" leaves b empty and parse_int refuses it.
        // The fourth token is read only to notice a line with too much on it.
        ls >> tag >> a >> b >> extra;
        // Must come before the check on extra, because a comment line may have any number of
        // words.
        if (tag.empty() || tag[0] == '#') continue;
        if (!extra.empty()) return QMT_E_DEVICE_ANSWER;
        int v = 0, w = 0;
        // Each branch tests tag and values together, so a known tag with a bad value, such as
        // "input-trays 100", matches no branch and ends in the final refusal just like an unknown
        // tag.
        if (tag == "index" && parse_int(a, 1, 65535, &v) && parse_int(b, 0, 255, &w)) out->indexes[v] = w;
        else if (tag == "detail" && valid_detail_id(a) && parse_int(b, INT32_MIN, INT32_MAX, &w)) out->details[a] = w;
        else if (tag == "input-trays" && b.empty() && parse_int(a, 0, 99, &v)) out->inputTrays = v;
        else if (tag == "fax-line-switching" && b.empty() && parse_int(a, 0, 1, &v)) out->faxLineSwitching = v;
        else if (tag == "fax-g4" && b.empty() && parse_int(a, 0, 1, &v)) out->faxG4 = v;
        else if (tag == "default-access" && b.empty() && parse_int(a, 0, 1, &v)) out->defaultAccess = v;
        else return QMT_E_DEVICE_ANSWER;
    }
    return QMT_OK;
}

// An empty address, as on a device not yet initialised, is reported like an address nobody
// registered.
int read_device(const std::string& address, DeviceAnswers* out) {
    std::string text;
    if (address.empty() || !device_answers(address, &text)) return QMT_E_DEVICE_UNREACHABLE;
    return parse_answers(text, out);
}

// What the device at an option's device address answers.
int read_device_of(const CVCMICommonDevice* device, DeviceAnswers* out) {
    // An option may be built with a null device; its refreshes then end here with
    // QMT_E_NO_DEVICE_INFO.
    if (!device) return QMT_E_NO_DEVICE_INFO;
    const IPmcNetworkAddress* address = nullptr;
    int rc = device->get_network_address(&address);
    if (rc != QMT_OK) return rc;
    return read_device(address->get_address_string(), out);
}

}  // namespace

// The answer text is stored without being parsed, so a malformed one is accepted here and shows up
// as QMT_E_DEVICE_ANSWER at the first read. Registering an address again replaces its answer.
int QmtNet::RegisterDevice(const char* address, const char* answers) {
    if (!address || !answers) return QMT_E_NULL_ARG;
    if (!QmtIsValidAddressText(address)) return QMT_E_BAD_ADDRESS;
    std::lock_guard<std::mutex> lock(g_netLock);
    g_devices[address] = answers;
    return QMT_OK;
}
// Options that were refreshed earlier keep their copied values; only later reads find the devices
// unreachable.
void QmtNet::ForgetDevices() {
    std::lock_guard<std::mutex> lock(g_netLock);
    g_devices.clear();
}

// Judges by characters alone: a colon means 6, nothing but digits and dots means 4, and other
// text, such as a host name, gives 0.
int CVCMINetworkAddress::get_address_family() const {
    if (m_text.find(':') != std::string::npos) return 6;
    for (char c : m_text)
        if (!(c == '.' || (c >= '0' && c <= '9'))) return 0;
    return 4;
}

// ---- CVCMICommonDevice -----------------------------------------------------------------------

CVCMICommonDevice::CVCMICommonDevice(const char* productId, const char* modelName)
    : CPmdDevice(productId, modelName) {}
CVCMICommonDevice::~CVCMICommonDevice() = default;

const char* CVCMICommonDevice::get_model_name() const { return m_modelName.c_str(); }

// Hands out a pointer to the member itself. It is valid only while the device lives, and a later
// initialize changes what it shows.
int CVCMICommonDevice::get_network_address(const IPmcNetworkAddress** out) const {
    if (!out) return QMT_E_NULL_ARG;
    *out = &m_address;
    return QMT_OK;
}

// The community must have 1 to 64 characters. It is checked before anything is changed, so a
// refused call leaves the device as it was.
int CVCMICommonDevice::initialize(const char* address, const char* community) {
    if (!address || !community) return QMT_E_NULL_ARG;
    if (!*community || std::strlen(community) > 64) return QMT_E_INVALID;
    // This overload clears the community, so it has to run before the new one is stored.
    int rc = initialize(address);
    if (rc != QMT_OK) return rc;
    m_community = community;
    m_hasCommunity = true;
    return QMT_OK;
}

// Initialising by address alone drops an earlier community, after which query_interface no longer
// offers the SNMP setting. A refused address leaves both address and community unchanged.
int CVCMICommonDevice::initialize(const char* address) {
    if (!address) return QMT_E_NULL_ARG;
    if (!QmtIsValidAddressText(address)) return QMT_E_BAD_ADDRESS;
    m_address.m_text = address;
    m_community.clear();
    m_hasCommunity = false;
    return QMT_OK;
}

// *out is null unless an interface is granted. The result is an untyped pointer to a particular
// base, so the caller must cast it back to the type cast to here and not to the device class.
int CVCMICommonDevice::query_interface(const char* iid, const void** out) const {
    if (!iid || !out) return QMT_E_NULL_ARG;
    *out = nullptr;
    if (std::strcmp(iid, QMT_IID_SNMP_SETTING) == 0) {
        if (!m_hasCommunity) return QMT_E_UNSUPPORTED;
        *out = static_cast<const IPmdSNMPSetting*>(this);
        return QMT_OK;
    }
    if (std::strcmp(iid, QMT_IID_DEVICE_DEFAULT_ACCESS) == 0) {
        // The device is read again on each query, so the result follows its current registration,
        // and an unreachable device or a bad answer returns its own error code instead of
        // QMT_E_UNSUPPORTED.
        DeviceAnswers answers;
        int rc = read_device(m_address.m_text, &answers);
        if (rc != QMT_OK) return rc;
        if (!answers.defaultAccess) return QMT_E_UNSUPPORTED;
        *out = static_cast<const IPmdDevice*>(this);
        return QMT_OK;
    }
    return CPmdObject::query_interface(iid, out);
}

// Shares the logic of the const version. Since p starts null, a refusal that writes nothing also
// gives the caller null.
int CVCMICommonDevice::query_interface(const char* iid, void** out) {
    const void* p = nullptr;
    int rc = static_cast<const CVCMICommonDevice*>(this)->query_interface(iid, &p);
    if (out) *out = const_cast<void*>(p);
    return rc;
}

// ---- CVCMICommonOption -----------------------------------------------------------------------

const char* const CVCMICommonOption::kHeaderKeys[kHeaderKeyCount] = {
    "Driver_HeaderLoginName", "Driver_HeaderUserID", "Driver_HeaderDocumentName",
    "Driver_HeaderPageNumber", "Driver_HeaderDate", "Driver_HeaderTime",
    "Driver_HeaderFontColor", "Driver_HeaderFontSize", "Driver_HeaderFontBold",
    "Driver_HeaderFontItalic"};

// The position in kHeaderKeys is also the slot in m_header and the case number in
// set_option_header_info, so reordering the keys means changing that switch:
// "Driver_HeaderFontColor" must stay at 6. Gives -1 for a null or unknown key.
int CVCMICommonOption::header_key_index(const char* key) {
    if (!key) return -1;
    for (int i = 0; i < kHeaderKeyCount; ++i)
        if (std::strcmp(kHeaderKeys[i], key) == 0) return i;
    return -1;
}

CVCMICommonOption::CVCMICommonOption(CVCMICommonDevice* device) : m_device(device) {}
// Deletes m_driverInfo but not m_device, so the device has to outlive the option for as long as
// refreshes are made.
CVCMICommonOption::~CVCMICommonOption() { delete m_driverInfo; }

// Clears the flag first, so that after a failed refresh set_driver_info_ZRN_DMA leaves the
// device's values out even though older ones may still be in the members. The flag is set before
// refresh_model_options runs, so a failure there is returned while the table values still count as
// loaded.
int CVCMICommonOption::refresh_options() {
    m_hasDeviceInfo = false;
    int rc = RefreshHRDeviceTable();
    if (rc == QMT_OK) rc = RefreshPrtInputTable();
    if (rc != QMT_OK) return rc;
    m_hasDeviceInfo = true;
    return refresh_model_options();
}

int CVCMICommonOption::get_ps_driver_name(char* buffer, int* length) {
    return copy_text(m_psDriverName, buffer, length);
}

int CVCMICommonOption::get_driver_type(int* out) {
    if (!out) return QMT_E_NULL_ARG;
    if (!m_driverInfo) return QMT_E_NO_DRIVER_INFO;
    *out = m_driverJobType;
    return QMT_OK;
}

namespace {
struct KeyKind {
    const char* key;
    int dataType;  // 1 text, 2 number
};
// The keys the option accepts, each with the one kind of value it takes. A key left out here is
// refused by is_available_driver_info and so by both set_option_for_PS_DMP overloads.
constexpr KeyKind kDriverKeys[] = {
    {"Driver_DuplexPrint", 2}, {"Driver_NupType", 2}, {"Driver_NupNumber", 2}, {"Driver_InputTray", 2},
    {"Driver_OutputTray", 2}, {"Driver_StaplePosition", 2}, {"Driver_ColorMode", 2},
    {"Driver_DualColorPrint", 2}, {"Driver_DualColorMode", 2}, {"Driver_JobOwnerName", 1},
    {"Driver_JobOwnerNameType", 2}, {"Driver_DocumentMonitor", 2}, {"Driver_FAXRecipientNumber", 1},
    {"Driver_FAXNumberType", 2}, {"Driver_FAXLineType", 2}, {"Driver_FAXResolution", 2},
    {"Driver_FAXRecipientName", 1}, {"Driver_FAXRecipientCampany", 1}, {"Driver_DuplexModule", 2},
    {"Driver_Copies", 2}, {"Driver_JobOwnerPassword", 1}, {"Driver_ConfidentialUserName", 1},
    {"Driver_ConfidentialPassword", 1}, {"Driver_PopupAccountType", 2}, {"Driver_UserIDType", 2},
    {"Driver_UserID", 1}, {"Driver_UserIDPassword", 1}, {"Driver_AccountID", 1},
    {"Driver_DispBeforeSetting", 2}, {"Driver_DispUserIDAsterisk", 2}, {"Driver_DispAccountIDAsterisk", 2},
    {"Driver_ChargeUserID", 1}, {"Driver_ChargeUserIDPassword", 1}, {"Driver_HeaderLoginName", 2},
    {"Driver_HeaderUserID", 2}, {"Driver_HeaderDocumentName", 2}, {"Driver_HeaderPageNumber", 2},
    {"Driver_HeaderDate", 2}, {"Driver_HeaderTime", 2}, {"Driver_HeaderFontName", 1},
    {"Driver_HeaderFontSize", 2}, {"Driver_HeaderFontBold", 2}, {"Driver_HeaderFontItalic", 2},
    {"Driver_HeaderFontColor", 2}, {"Driver_TTFontType", 2}};
}  // namespace

// An unknown key and a known key of the other kind get the same code: "Driver_Copies" is fine with
// dataType 2 and refused with 1.
int CVCMICommonOption::is_available_driver_info(const char* key, int dataType) {
    if (!key) return QMT_E_NULL_ARG;
    for (const KeyKind& k : kDriverKeys)
        if (std::strcmp(k.key, key) == 0) return k.dataType == dataType ? QMT_OK : QMT_E_KEY_NOT_THIS_WAY;
    return QMT_E_KEY_NOT_THIS_WAY;
}

// The result carries two things: the job type on success, otherwise an error code, so callers must
// tell them apart by value.
int CVCMICommonOption::get_driver_type_internal(const char* printerName) {
    if (!printerName) return QMT_E_NULL_ARG;
    CQMTDeviceInfoZRN_DMA info(printerName);
    int rc = info.Load(true, 2, 0);
    // Loaded defaults are good enough to ask for the job type, so that code does not count as a
    // failure.
    if (rc != QMT_OK && rc != QMT_E_LOADED_DEFAULTS) return rc;
    int type = 0;
    rc = info.GetDriverJobType(&type);
    return rc != QMT_OK ? rc : type;
}

// Any mismatch of key and kind comes back as QMT_E_KEY_NOT_HANDLED. Texts of up to 255 bytes are
// kept, and the last value set for a key wins.
int CVCMICommonOption::set_option_for_PS_DMP(const char* key, const char* value) {
    if (!key || !value) return QMT_E_INVALID;
    if (is_available_driver_info(key, 1) != QMT_OK) return QMT_E_KEY_NOT_HANDLED;
    if (std::strlen(value) > 255) return QMT_E_INVALID;
    m_psTexts[key] = value;
    return QMT_OK;
}
// Only the key and its kind are checked here; the number is stored as given.
int CVCMICommonOption::set_option_for_PS_DMP(const char* key, int value) {
    if (!key) return QMT_E_INVALID;
    if (is_available_driver_info(key, 2) != QMT_OK) return QMT_E_KEY_NOT_HANDLED;
    m_psNumbers[key] = value;
    return QMT_OK;
}

// Parses into a local object first, so a failed read keeps the previous tables. On success they
// are replaced, not merged, and an index the device has stopped reporting disappears.
int CVCMICommonOption::RefreshHRDeviceTable() {
    DeviceAnswers answers;
    const int rc = read_device_of(m_device, &answers);
    if (rc != QMT_OK) return rc;
    m_deviceIndexes = answers.indexes;
    m_details = answers.details;
    return QMT_OK;
}
bool CVCMICommonOption::HasDeviceIndex(int index) const { return m_deviceIndexes.count(index) != 0; }
int CVCMICommonOption::GetDeviceIndexStatus(int index, int* status) const {
    if (!status) return QMT_E_NULL_ARG;
    auto it = m_deviceIndexes.find(index);
    if (it == m_deviceIndexes.end()) return QMT_E_DEVICE_ANSWER;
    *status = it->second;
    return QMT_OK;
}
// Methods that answer QMT_E_NOT_PROVIDED do nothing else: output arguments keep whatever the
// caller put in them.
int CVCMICommonOption::CheckDeviceType(int* out) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::ParseRomVersion(const char* text, int* out) { return QMT_E_NOT_PROVIDED; }
// Reads and parses the answer a second time, independently of RefreshHRDeviceTable.
int CVCMICommonOption::RefreshPrtInputTable() {
    DeviceAnswers answers;
    const int rc = read_device_of(m_device, &answers);
    if (rc != QMT_OK) return rc;
    m_inputTrayCount = answers.inputTrays;
    return QMT_OK;
}
int CVCMICommonOption::RefreshPrtInputTableDetail() { return QMT_E_NOT_PROVIDED; }
// Trays count from 1: with three trays 1 to 3 are valid, 0 and 4 are not, and before a refresh has
// found any tray nothing is.
bool CVCMICommonOption::HasInputIndex(int index) const { return index >= 1 && index <= m_inputTrayCount; }
int CVCMICommonOption::RefreshPrtOutputTable() { return QMT_E_NOT_PROVIDED; }
bool CVCMICommonOption::HasOutputIndex(int index) const { return false; }
int CVCMICommonOption::RefreshPrtMediaPathTable() { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::RefreshPrtMarkerSuppliesTable() { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::RefreshMemorySize() { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::RefreshSysDesc() { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::refresh_model_options() { return QMT_OK; }
// The flag drops to false before the read, so a failure does not leave an earlier capability
// standing, unlike the tables, which keep their old content. refresh_options does not call this.
int CVCMICommonOption::refreshFaxG4() {
    m_faxG4 = false;
    DeviceAnswers answers;
    const int rc = read_device_of(m_device, &answers);
    if (rc == QMT_OK) m_faxG4 = answers.faxG4;
    return rc;
}
int CVCMICommonOption::refreshFaxLineSwithching() {
    m_faxLineSwitching = false;
    DeviceAnswers answers;
    const int rc = read_device_of(m_device, &answers);
    if (rc == QMT_OK) m_faxLineSwitching = answers.faxLineSwitching;
    return rc;
}
int CVCMICommonOption::refreshFaxMemory() { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::GetMIB(const char* oid, int* value) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::GetMIB(const char* oid, char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::GetMIBs(const char* const* oids, int count, int* values) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_driver_info_ZRN(const char* printerName) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_driver_info_QPL2(const char* printerName) { return QMT_E_NOT_PROVIDED; }

// Writes only what has been set: -1, or an empty font name, means "leave the driver's value". It
// stops at the first refusal, and settings written before that stay in info.
int CVCMICommonOption::set_driver_info_ZRN_DMA(CQMTDeviceInfoZRN_DMA* info) {
    if (!info) return QMT_E_NULL_ARG;
    int rc = QMT_OK;
    if (m_duplex != -1 && (rc = info->SetDuplex(m_duplex)) != QMT_OK) return rc;
    if (m_nupType != -1) {
        // Types from 3 up carry a page number, with 4 standing in when none was set: type 3 with
        // number 0 becomes SetNup(3, 4). Lower types always pass 1.
        rc = m_nupType >= 3 ? info->SetNup(m_nupType, m_nupNumber ? m_nupNumber : 4) : info->SetNup(m_nupType, 1);
        if (rc != QMT_OK) return rc;
    }
    if (m_inputTray != -1 && (rc = info->set_driver_info("Driver_InputTray", m_inputTray, 0)) != QMT_OK) return rc;
    if (m_colorMode != -1 && (rc = info->set_driver_info("Driver_ColorMode", m_colorMode, 0)) != QMT_OK) return rc;
    if (m_headerFontName[0] && (rc = info->set_driver_info("Driver_HeaderFontName", m_headerFontName, 0)) != QMT_OK)
        return rc;
    for (int i = 0; i < kHeaderKeyCount; ++i)
        if (m_header[i] != -1 && (rc = info->set_driver_info(kHeaderKeys[i], m_header[i], 0)) != QMT_OK) return rc;
    if (m_ttFontType != -1 && (rc = info->set_driver_info("Driver_TTFontType", m_ttFontType, 0)) != QMT_OK) return rc;
    // Without a successful refresh the tray count and flags may be defaults or leftovers, so they
    // are not written.
    if (m_hasDeviceInfo) {
        if ((rc = info->set_driver_info("InputTrayCount", m_inputTrayCount, 0)) != QMT_OK) return rc;
        if ((rc = info->set_driver_info("DriverOptionFlags", static_cast<int>(m_optionBlock.flags), 0)) != QMT_OK)
            return rc;
    }
    return QMT_OK;
}

int CVCMICommonOption::set_driver_info_PCL(const char* printerName) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_driver_info_PCL_KWPS(const char* printerName) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_driver_info_NQPL(const char* printerName) { return QMT_E_NOT_PROVIDED; }

// Each key accepts -1, which returns its slot to "not set" so that writing the driver info skips
// it. A refused value leaves the slot unchanged.
int CVCMICommonOption::set_option_header_info(const char* key, int value) {
    int i = header_key_index(key);
    if (i < 0) return QMT_E_KEY_NOT_HANDLED;
    bool ok;
    switch (i) {
    case 6: ok = value == -1 || (value >= 0 && value <= 0xFFFFFF); break;  // font colour, RGB
    case 7: ok = value == -1 || (value >= 6 && value <= 72); break;        // font size in points
    case 8:
    case 9: ok = value >= -1 && value <= 1; break;                         // bold, italic
    // Slots 0 to 5, the login name to the time, hold a print position from 0 to 6.
    default: ok = value == -1 || is_valid_header_print_position(value); break;
    }
    if (!ok) return QMT_E_INVALID;
    m_header[i] = value;
    return QMT_OK;
}
bool CVCMICommonOption::is_valid_header_print_position(int value) const { return value >= 0 && value <= 6; }
// Takes 0 to 2, or -1 to unset the choice again.
int CVCMICommonOption::set_option_ttfont_type_ZRN(int value) {
    if (value < -1 || value > 2) return QMT_E_INVALID;
    m_ttFontType = value;
    return QMT_OK;
}
int CVCMICommonOption::set_option_ttfont_type_QPL2(int value) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_option_ttfont_type_PCL(int value) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::set_option_ttfont_type_PCL2(int value) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::get_default_fax_max_speed_dial(int* out) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::get_interposer_papersize(int* out) { return QMT_E_NOT_PROVIDED; }

// Answers from the details of the last successful refresh, without reading the device; the id must
// match the reported text exactly.
int CVCMICommonOption::get_vcm_hrdev_detail_value_integer(const char* detailId, int* out) {
    if (!detailId || !out) return QMT_E_NULL_ARG;
    auto it = m_details.find(detailId);
    if (it == m_details.end()) return QMT_E_DEVICE_ANSWER;
    *out = it->second;
    return QMT_OK;
}
int CVCMICommonOption::get_vcm_hrdev_detail_value_string(const char* detailId, char* buffer, int* length) {
    return QMT_E_NOT_PROVIDED;
}
int CVCMICommonOption::get_proprietary_prtinput(int index, int* out) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::get_character_set(int* out) { return QMT_E_NOT_PROVIDED; }
int CVCMICommonOption::cnv_UTF8_to_multibyte(const char* utf8, char* buffer, int* length) { return QMT_E_NOT_PROVIDED; }
