// Identity, DEVMODE-field, text, alias and password items.
#include "outside/ddmidentadapters.h"

#include <win/spool.h>

#include <algorithm>
#include <cstring>

#include "base/scramble.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Serves items that identify the driver and printer, expose fields of the public DEVMODE, carry
// texts or passwords, or stand in for another item. DEVMODE items go through PublicPart, which
// settles which structure is used and refuses one that is too short. Texts and passwords are read
// with ReadOption and written with the manager's SetOptionInDevmode, while aliases pass the
// request to another item through the manager. Items that merely report something accept a write
// with S_OK and ignore it. Passwords cross this boundary in scrambled Base64 form, in both
// directions.
constexpr DdmItemId kDriverVersionItem = 258;
constexpr char kDriverVersion[] = "6.9.1.1";
// A longer driver name makes the model name item fail; it is not cut.
constexpr size_t kModelNameLimit = 32;

// The public DEVMODE of the pair, else the owner's; null when there is none or it does not hold
// the whole public part, so no field is read or written beyond it.
DEVMODEW* PublicPart(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size) {
    // A DEVMODE that was passed in but is too short gives null and is not replaced by the owner's,
    // so a caller's request never lands in another structure. Both the buffer size and dmSize must
    // cover the public part.
    if (devmode) {
        return size >= sizeof(DEVMODEW) && devmode->dmSize >= sizeof(DEVMODEW) ? devmode : nullptr;
    }
    DEVMODEW* held = owner ? owner->GetPublicDevmode() : nullptr;
    return held && held->dmSize >= sizeof(DEVMODEW) ? held : nullptr;
}

// A fixed field up to its terminator (or its end).
std::u16string FieldText(const WCHAR* field, size_t capacity) {
    // A name that fills the whole field has no terminator, so the scan must also stop at the
    // capacity.
    size_t length = 0;
    while (length < capacity && field[length]) ++length;
    return std::u16string(field, length);
}


// Ties a password item to the feature that stores it. GetItemIds and PasswordFeature both work
// from this table, so one new row registers an item and makes it readable and writable.
struct PasswordItem {
    DdmItemId id;
    const char* feature;
};
constexpr PasswordItem kPasswords[] = {
    {1858, "MailboxPassword"},          {5159, "SecurePrintPasscode"},     {5160, "JobOwnerNamePassword_Admin"},
    {5161, "JobOwnerNamePassword_User"}, {5175, "JobOwnerNamePassword_Popup"}, {5181, "BillingIDPassword_Admin"},
    {5182, "BillingIDPassword_User"},    {5185, "BillingIDPassword_Popup"},
};

// Null means the id is not a password item; the methods below turn that into their own refusal.
const char* PasswordFeature(DdmItemId id) {
    for (const PasswordItem& item : kPasswords) {
        if (item.id == id) return item.feature;
    }
    return nullptr;
}

}  // namespace

// ---- DEVMODE fields ----------------------------------------------------------------------------

CDdmAdpt_DeviceName::CDdmAdpt_DeviceName(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 64) {}

void CDdmAdpt_DeviceName::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(1); }

// Takes the name from the DEVMODE, not from the spooler, so it is whatever the structure carries.
HRESULT CDdmAdpt_DeviceName::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, std::u16string& text) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm) return E_FAIL;
    text = FieldText(dm->dmDeviceName, CCHDEVICENAME);
    return S_OK;
}

// Succeeds without writing, so the device name cannot be changed through this item.
HRESULT CDdmAdpt_DeviceName::SetItemTextW(DEVMODEW*, DWORD, DdmItemId, const std::u16string&) { return S_OK; }

CDdmAdpt_SpecVersion::CDdmAdpt_SpecVersion(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_SpecVersion::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(2); }

HRESULT CDdmAdpt_SpecVersion::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value) return E_FAIL;
    *value = dm->dmSpecVersion;
    return S_OK;
}

HRESULT CDdmAdpt_SpecVersion::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

CDdmAdpt_DMDriverVersion::CDdmAdpt_DMDriverVersion(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_DMDriverVersion::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(3); }

HRESULT CDdmAdpt_DMDriverVersion::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value) return E_FAIL;
    *value = dm->dmDriverVersion;
    return S_OK;
}

HRESULT CDdmAdpt_DMDriverVersion::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

CDdmAdpt_DMFields::CDdmAdpt_DMFields(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 4) {}

void CDdmAdpt_DMFields::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(6); }

// The flags are handed over bit for bit: with the top bit set the number is negative, and
// SetItemNumber casts it back to the same mask.
HRESULT CDdmAdpt_DMFields::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value || id != 6) return E_FAIL;
    *value = static_cast<int32_t>(dm->dmFields);
    return S_OK;
}

HRESULT CDdmAdpt_DMFields::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || id != 6) return E_FAIL;
    // Replaces the whole mask. To add one flag a caller must read the item, set the bit and write
    // the result.
    dm->dmFields = static_cast<DWORD>(value);
    return S_OK;
}

CDdmAdpt_PaperWidthLength::CDdmAdpt_PaperWidthLength(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_PaperWidthLength::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {10, 9}); }

// Item 9 is the length and item 10 the width, in the tenths of a millimetre of the public DEVMODE.
// The fields are signed 16-bit, so the cast to uint16_t brings back large sizes: 40000 is stored
// as -25536 and read as 40000 again.
HRESULT CDdmAdpt_PaperWidthLength::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value || (id != 9 && id != 10)) return E_FAIL;
    *value = static_cast<uint16_t>(id == 9 ? dm->dmPaperLength : dm->dmPaperWidth);
    return S_OK;
}

// Keeps the low 16 bits of the value. Only the size field changes; the matching flags in dmFields
// are written through item 6.
HRESULT CDdmAdpt_PaperWidthLength::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || (id != 9 && id != 10)) return E_FAIL;
    (id == 9 ? dm->dmPaperLength : dm->dmPaperWidth) = static_cast<short>(value);
    return S_OK;
}

CDdmAdpt_PrintQuality::CDdmAdpt_PrintQuality(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 2) {}

void CDdmAdpt_PrintQuality::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(14); }

// Packs two fields into one number: quality 600 and vertical resolution 600 give 600 * 65536 + 600
// = 39322200. The sum is formed in 64 bits because the quality may be negative, as the DMRES
// constants are.
HRESULT CDdmAdpt_PrintQuality::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value) return E_FAIL;
    // Quality in the high half, the vertical resolution in the low half.
    const int64_t packed = static_cast<int64_t>(dm->dmPrintQuality) * 65536 + dm->dmYResolution;
    *value = static_cast<int32_t>(static_cast<uint32_t>(packed));
    return S_OK;
}

HRESULT CDdmAdpt_PrintQuality::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm) return E_FAIL;
    // Only the high half is used: 39322200 >> 16 is 600 again. The vertical resolution in the low
    // half is dropped, and is written through item 21.
    dm->dmPrintQuality = static_cast<short>(value >> 16);
    return S_OK;
}

CDdmAdpt_FormName::CDdmAdpt_FormName(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 64) {}

void CDdmAdpt_FormName::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(19); }

HRESULT CDdmAdpt_FormName::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, std::u16string& text) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm) return E_FAIL;
    text = FieldText(dm->dmFormName, CCHFORMNAME);
    return S_OK;
}

// Changes the name in the DEVMODE only; the paper size fields and dmFields stay as they are.
HRESULT CDdmAdpt_FormName::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, const std::u16string& text) {
    DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm) return E_FAIL;
    // The field keeps its terminator: a longer name is cut.
    const size_t length = std::min<size_t>(text.size(), CCHFORMNAME - 1);
    // Clearing the whole field first supplies the terminator and removes the tail of a longer
    // earlier name. With CCHFORMNAME at 32, at most 31 characters are then copied.
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), u'\0');
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), dm->dmFormName);
    return S_OK;
}

CDdmAdpt_ResolutionPQYR::CDdmAdpt_ResolutionPQYR(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 2) {}

void CDdmAdpt_ResolutionPQYR::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {20, 21}); }

// Gives the two fields that item 14 packs together one by one. They stay signed, so a DMRES
// constant such as -4 reads as -4, whereas the paper sizes above are read as unsigned.
HRESULT CDdmAdpt_ResolutionPQYR::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    const DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || !value || (id != 20 && id != 21)) return E_FAIL;
    *value = id == 20 ? dm->dmPrintQuality : dm->dmYResolution;
    return S_OK;
}

// Item 20 writes the same dmPrintQuality as item 14, so the later write wins.
HRESULT CDdmAdpt_ResolutionPQYR::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    DEVMODEW* dm = PublicPart(owner_, devmode, size);
    if (!dm || (id != 20 && id != 21)) return E_FAIL;
    (id == 20 ? dm->dmPrintQuality : dm->dmYResolution) = static_cast<short>(value);
    return S_OK;
}

// ---- Driver identity ---------------------------------------------------------------------------

CDdmAdpt_DriverVersion::CDdmAdpt_DriverVersion(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_DriverVersion::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kDriverVersionItem); }

HRESULT CDdmAdpt_DriverVersion::GetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t* value) {
    if (!value) return E_FAIL;
    // The first three dotted fields; a field without a dot after it stays 0.
    uint32_t fields[3] = {0, 0, 0};
    const std::string version = kDriverVersion;
    size_t start = 0;
    for (uint32_t& field : fields) {
        const size_t dot = version.find('.', start);
        // Only a number followed by a dot is taken, so the last field of the version string is
        // never read.
        if (dot == std::string::npos) break;
        field = static_cast<uint32_t>(StringToLongA(version.substr(start, dot - start)));
        start = dot + 1;
    }
    *value = static_cast<int32_t>(((fields[0] & 0xF) << 12) | ((fields[1] & 0x3F) << 6) | (fields[2] & 0x3F));
    return S_OK;
}

HRESULT CDdmAdpt_DriverVersion::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

CDdmAdpt_DMStructVersion::CDdmAdpt_DMStructVersion(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

// Three ids share one answer, the driver version of item 258.
void CDdmAdpt_DMStructVersion::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {257, 8204, 1793}); }

HRESULT CDdmAdpt_DMStructVersion::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    LONG version = 0;
    // Asks the manager for item 258 so that the packing is done in one place. That packing fills
    // at most 16 bits, so the mask below leaves 25153 unchanged.
    if (!owner_ || !value || FAILED(OwnerGetItemNumber(devmode, size, kDriverVersionItem, &version))) {
        return E_FAIL;
    }
    *value = static_cast<int32_t>(version & 0xFFFF);
    return S_OK;
}

HRESULT CDdmAdpt_DMStructVersion::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

CDdmAdpt_ModelName::CDdmAdpt_ModelName(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 64) {}

void CDdmAdpt_ModelName::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(259); }

// Reports the name of the driver installed for the printer, taken from the spooler at level 2. On
// any failure the caller's text is left as it was.
HRESULT CDdmAdpt_ModelName::GetItemTextW(DEVMODEW*, DWORD, DdmItemId, std::u16string& text) {
    if (!owner_) return E_FAIL;
    CPrinterInfoBuffer info(owner_->GetPrinterHandle(), 2);
    if (!info.Fetch() || !info.GetBuffer()) return E_FAIL;
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
    if (!printer->pDriverName) return E_FAIL;
    // pDriverName points into the buffer that info holds, so the name is copied while info still
    // exists.
    const std::u16string name = printer->pDriverName;
    if (name.size() > kModelNameLimit) return E_FAIL;
    text = name;
    return S_OK;
}

HRESULT CDdmAdpt_ModelName::SetItemTextW(DEVMODEW*, DWORD, DdmItemId, const std::u16string&) { return S_OK; }

CDdmAdpt_ModelID::CDdmAdpt_ModelID(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_ModelID::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(5137); }

// The id comes from the global *ModelID: attribute of the description, where it is text, and is
// converted to a number here.
HRESULT CDdmAdpt_ModelID::GetItemNumber(DEVMODEW*, DWORD, DdmItemId id, int32_t* value) {
    std::string model;
    if (!owner_ || !value || id != 5137 || FAILED(owner_->GetGlobalAttributeString("*ModelID:", model))) return E_FAIL;
    *value = StringToLongA(model);
    return S_OK;
}

HRESULT CDdmAdpt_ModelID::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

// ---- Texts kept in options ---------------------------------------------------------------------

CDdmAdpt_NetworkAddress::CDdmAdpt_NetworkAddress(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 84) {}

void CDdmAdpt_NetworkAddress::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {8209, 8213}); }

// Two items share one option, and each address shows up in only one of them. For an address
// without a colon item 8209 gives the text and item 8213 an empty one, both with S_OK, so an empty
// text here means the other kind and not a failure.
HRESULT CDdmAdpt_NetworkAddress::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) {
    if (!owner_) return E_FAIL;
    HRESULT hr = S_OK;
    const PCSTR address = ReadOption(devmode, size, "NetworkAddress", &hr);
    // Must come before the search for a colon, since strchr needs a real string.
    if (FAILED(hr)) return hr;
    // Item 8213 holds addresses with a colon (IPv6), item 8209 the others.
    const bool colon = std::strchr(address, ':') != nullptr;
    text = colon == (id == 8213) ? Utf8ToWString(address) : std::u16string();
    return S_OK;
}

HRESULT CDdmAdpt_NetworkAddress::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, const std::u16string& text) {
    if (!owner_) return E_FAIL;
    // One of the two items always reads as empty, so writing both back unchanged would erase the
    // stored address without this test. It also means that the option cannot be cleared through
    // these items.
    if (text.empty()) return S_OK;
    return owner_->SetOptionInDevmode(devmode, size, "NetworkAddress", WStringToUtf8(text).c_str());
}

CDdmAdpt_CellarboxNo::CDdmAdpt_CellarboxNo(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 10) {}

void CDdmAdpt_CellarboxNo::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(435); }

// Success is judged by the pointer alone: a missing owner and an unreadable option both end in
// E_FAIL, and the code in hr is not passed on.
HRESULT CDdmAdpt_CellarboxNo::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, std::u16string& text) {
    HRESULT hr = S_OK;
    const PCSTR number = owner_ ? ReadOption(devmode, size, "MailboxNumber", &hr) : nullptr;
    if (!number) return E_FAIL;
    text = Utf8ToWString(number);
    return S_OK;
}

// Unlike the network address, an empty text is written too and replaces the stored number.
HRESULT CDdmAdpt_CellarboxNo::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, const std::u16string& text) {
    if (!owner_) return E_FAIL;
    return owner_->SetOptionInDevmode(devmode, size, "MailboxNumber", WStringToUtf8(text).c_str());
}

// ---- Aliases of other items --------------------------------------------------------------------

CDdmAdpt_StampNameList::CDdmAdpt_StampNameList(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindText, 64) {}

void CDdmAdpt_StampNameList::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(298); }

// Item 298 is another name for item 297. If that read succeeds without giving a name, text stays
// as the caller passed it.
HRESULT CDdmAdpt_StampNameList::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, std::u16string& text) {
    if (!owner_) return E_FAIL;
    PCWSTR name = nullptr;
    const HRESULT hr = OwnerGetItemTextRef(devmode, size, 297, &name);
    if (SUCCEEDED(hr) && name) text = name;
    return hr;
}

HRESULT CDdmAdpt_StampNameList::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId, const std::u16string& text) {
    if (!owner_) return E_FAIL;
    // Item 297 takes its text as ANSI bytes with an explicit count, which leaves out the
    // terminator.
    const std::string ansi = WStringToAnsi(text);
    return OwnerSetItemText(devmode, size, 297, ansi.c_str(), static_cast<DWORD>(ansi.size()));
}

CDdmAdpt_StampColor::CDdmAdpt_StampColor(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 0) {}

void CDdmAdpt_StampColor::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(301); }

// Item 301 is another name for item 1855. The manager works with LONG, so the value travels
// through a local variable and *value changes only on success.
HRESULT CDdmAdpt_StampColor::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    // Starts from the caller's number, so *value must already be initialised when this is called.
    LONG colour = *value;
    const HRESULT hr = OwnerGetItemNumber(devmode, size, 1855, &colour);
    if (SUCCEEDED(hr)) *value = static_cast<int32_t>(colour);
    return hr;
}

HRESULT CDdmAdpt_StampColor::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    return owner_ ? OwnerSetItemNumber(devmode, size, 1855, value) : E_FAIL;
}

// ---- Passwords ---------------------------------------------------------------------------------

CDdmAdpt_Password::CDdmAdpt_Password(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindPerItem, 0) {}

void CDdmAdpt_Password::GetItemIds(std::list<DdmItemId>& ids) {
    for (const PasswordItem& item : kPasswords) ids.push_back(item.id);
}

// Number of characters the protected form of the longest password needs, terminator included.
// Base64 turns every 3 bytes begun into 4 characters, so 8 bytes need 4 * 3 + 1 = 13. A missing,
// unreadable or too large *MaxLength: gives 0.
uint32_t CDdmAdpt_Password::ProtectedLength(const char* feature) {
    std::vector<std::string> values;
    if (!owner_ || FAILED(owner_->GetFeatureAttributeList(feature, "*MaxLength:", values)) || values.empty()) return 0;
    uint32_t bytes = 0;
    // A length beyond what an item can carry counts as unknown.
    if (!ParseUnsignedDecimalA(values.front().c_str(), &bytes) || bytes > 0xFFFF) return 0;
    return 4 * ((bytes + 2) / 3) + 1;  // Base64 of the bytes and a terminator
}

// Describes the item by its protected text, with no feature name. The size is twice the character
// count because the text is UTF-16: 26 for a password of 8 bytes. An unknown length still returns
// true, with size 0. Both kind and size may be null.
bool CDdmAdpt_Password::GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) {
    const char* name = PasswordFeature(id);
    if (!name) return false;
    feature.clear();
    if (kind) *kind = kDdmKindText;
    if (size) *size = 2 * ProtectedLength(name);
    return true;
}

// Returns the length in characters, 13 where GetItemTypeAndSize gives 26. A 0 can mean either a
// foreign id or an unknown length; valueClass is set only in the second case.
uint32_t CDdmAdpt_Password::GetItemKind(DdmItemId id, int32_t* valueClass) {
    const char* name = PasswordFeature(id);
    if (!name) return 0;
    if (valueClass) *valueClass = kDdmClassText;
    return ProtectedLength(name);
}

HRESULT CDdmAdpt_Password::GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) {
    const char* feature = PasswordFeature(id);
    if (!owner_ || !feature) return E_FAIL;
    HRESULT hr = S_OK;
    const PCSTR password = ReadOption(devmode, size, feature, &hr);
    // The password may be used only after this test, as a failed read need not give a string to
    // scramble.
    if (FAILED(hr)) return hr;
    // Only the protected form leaves the driver.
    text = Utf8ToWString(ScrambleToBase64(password));
    return S_OK;
}

// Expects the form that GetItemTextW hands out and stores the unscrambled password in the option,
// so a value read from an item can be written back to it. Plain text is not accepted as such: it
// goes through the same decoding.
HRESULT CDdmAdpt_Password::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) {
    const char* feature = PasswordFeature(id);
    if (!owner_ || !feature) return E_FAIL;
    const std::string protectedForm = WStringToUtf8(text);
    const std::string password = UnscrambleFromBase64(protectedForm);
    // A text that is not a protected form would otherwise clear the password.
    if (!protectedForm.empty() && password.empty()) return E_FAIL;
    return owner_->SetOptionInDevmode(devmode, size, feature, password.c_str());
}

}  // namespace Kwpf
