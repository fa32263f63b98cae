// The user watermark store in the per-user registry.
#include "watermark/wmuserdef.h"

#include <cstring>
#include <map>
#include <memory>

#include "base/strutil.h"
#include "model/datamgr.h"
#include "settings/userregistry.h"
#include "watermark/wmpredef.h"

namespace Kwpf {

namespace {

// Keeps named watermarks in the current user's registry and copies them to and from the wm
// settings. One table, kStoredValues, drives saving, loading and comparing; each step passes a
// value through a SettingValue, so settings and registry meet in one common form. The list order
// is not that of the registry keys but comes from a number stored with each watermark, which
// saving appends, listing repairs in memory and deleting renumbers. Nothing is cached: the methods
// read the registry anew at each call, so changes by another process show up at once.
constexpr char16_t kStoreSubKey[] = u"WaterMark";
constexpr char16_t kOrder[] = u"Order";
constexpr DWORD kSubKeyChars = 255;     // a registry key name's limit, the NUL included
// The font travels as the raw structure, 92 bytes, so its layout is also the format of the stored
// value.
constexpr DWORD kLogFontBytes = sizeof(LOGFONTW);

// How each wm setting travels between the settings and its registry value.
enum class ValueKind { Utf8Text, WideText, Dword, LogFont };
// The setting name serves twice, as the option keyword and as the registry value's name. Renaming
// one here therefore orphans the values users have already stored.
struct StoredValue {
    const char* setting;
    ValueKind kind;
};
// In the order the store writes, loads and compares them.
constexpr StoredValue kStoredValues[] = {
    {"wmType", ValueKind::Utf8Text},        {"wmText", ValueKind::WideText},   {"wmBitmap", ValueKind::WideText},
    {"wmTimeFormat", ValueKind::Utf8Text},  {"wmLogfont", ValueKind::LogFont}, {"wmColor", ValueKind::Dword},
    {"wmAngle", ValueKind::Dword},          {"wmDensity", ValueKind::Dword},   {"wmScale", ValueKind::Dword},
    {"wmPosition", ValueKind::Utf8Text},    {"wmHorizontal", ValueKind::Dword}, {"wmVertical", ValueKind::Dword},
    {"wmRepeatOnWholePage", ValueKind::Utf8Text}, {"wmBorder", ValueKind::Utf8Text},
};

// Owns one opened key and closes it on destruction; copying is barred because two owners would
// close the same handle. Use one object per Open, since a second Open would overwrite the first
// handle. Opening does not create a key, so listing or counting leaves no empty store behind.
class CKey {
public:
    CKey() = default;
    ~CKey() {
        if (key_) RegCloseKey(key_);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    bool Open(const std::u16string& path, REGSAM access) {
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// One setting's current value, as the registry would hold it.
struct SettingValue {
    // Only the member that fits the value's kind is filled: text for both text kinds, number for
    // Dword, bytes for LogFont.
    std::u16string text;
    DWORD number = 0;
    std::vector<BYTE> bytes;
};

// Settings to common form. UTF-8 text is widened here, so the two text kinds are written, read
// back and compared alike; WriteSetting narrows it again.
bool ReadSetting(IDataMgr* dataMgr, const StoredValue& value, SettingValue& out) {
    switch (value.kind) {
        case ValueKind::Utf8Text: {
            std::string text;
            if (FAILED(dataMgr->GetOptionString(value.setting, text))) return false;
            out.text = Utf8ToWString(text);
            return true;
        }
        case ValueKind::WideText:
            return SUCCEEDED(dataMgr->GetOptionW(value.setting, out.text));
        case ValueKind::Dword: {
            int number = 0;
            if (FAILED(dataMgr->GetOptionInt(value.setting, number))) return false;
            // The sign survives the trip as a bit pattern: -45 is stored as 0xFFFFFFD3, and the
            // cast in WriteSetting turns it back into -45.
            out.number = static_cast<DWORD>(number);
            return true;
        }
        case ValueKind::LogFont: {
            out.bytes.assign(kLogFontBytes, 0);
            DWORD size = kLogFontBytes;
            if (FAILED(dataMgr->GetOptionValue(value.setting, out.bytes.data(), &size))) return false;
            // The size comes back from the call; the bytes are cut to it, and the cap keeps a
            // larger reported size from growing the buffer.
            out.bytes.resize(std::min(size, kLogFontBytes));
            return true;
        }
    }
    return false;
}

bool WriteValue(CCurrentUserRegAccess& key, const StoredValue& value, const SettingValue& current) {
    const std::u16string name = Utf8ToWString(value.setting);
    switch (value.kind) {
        case ValueKind::Utf8Text:
        case ValueKind::WideText: return key.WriteString(name, current.text);
        case ValueKind::Dword: return key.WriteDword(name, current.number);
        case ValueKind::LogFont:
            return key.WriteBinary(name, current.bytes.data(), static_cast<DWORD>(current.bytes.size()));
    }
    return false;
}

// A stored value; false when it is missing or of another type (a font of another size than a
// LOGFONTW's counts as missing).
bool ReadValue(CCurrentUserRegAccess& key, const StoredValue& value, SettingValue& out) {
    const std::u16string name = Utf8ToWString(value.setting);
    switch (value.kind) {
        case ValueKind::Utf8Text:
        case ValueKind::WideText: return key.ReadString(name, out.text);
        case ValueKind::Dword: return key.ReadDword(name, out.number);
        case ValueKind::LogFont: {
            out.bytes.assign(kLogFontBytes, 0);
            DWORD size = kLogFontBytes;
            // Only a full LOGFONTW counts, so a shorter value can't load a font whose tail is just
            // the zeros filled in above.
            return key.ReadBinary(name, out.bytes.data(), size) && size == kLogFontBytes;
        }
    }
    return false;
}

// The reverse of ReadSetting, fed with what ReadValue took from the registry.
HRESULT WriteSetting(IDataMgr* dataMgr, const StoredValue& value, const SettingValue& stored) {
    switch (value.kind) {
        case ValueKind::Utf8Text: return dataMgr->SetOptionString(value.setting, WStringToUtf8(stored.text));
        case ValueKind::WideText: return dataMgr->SetOptionW(value.setting, stored.text);
        case ValueKind::Dword: return dataMgr->SetOptionInt(value.setting, static_cast<int>(stored.number));
        case ValueKind::LogFont:
            return dataMgr->ApplyOptionUpdate(value.setting, stored.bytes.data(),
                                              static_cast<DWORD>(stored.bytes.size()));
    }
    return E_FAIL;
}

bool SameValue(const StoredValue& value, const SettingValue& a, const SettingValue& b) {
    switch (value.kind) {
        case ValueKind::Utf8Text:
        case ValueKind::WideText: return a.text == b.text;
        case ValueKind::Dword: return a.number == b.number;
        case ValueKind::LogFont: return a.bytes == b.bytes;
    }
    return false;
}

// The call's result is dropped: a setting that can't be read and leaves the text alone gives an
// empty string, which equals none of the fixed values LoadIntoSettings tests for.
std::string SettingText(IDataMgr* dataMgr, const char* setting) {
    std::string text;
    dataMgr->GetOptionString(setting, text);
    return text;
}

}  // namespace

// The map owns the stores until the process ends, so callers borrow the pointer and must not
// delete it. Taking the slot by reference lets a new root fill its own entry in place.
CWaterMarkUserDef* CWaterMarkUserDef::GetInstance(IDataMgr* dataMgr) {
    static std::map<std::u16string, std::unique_ptr<CWaterMarkUserDef>> stores;
    const std::u16string root = WatermarkDescriptionKey(dataMgr);
    std::unique_ptr<CWaterMarkUserDef>& store = stores[root];
    if (!store) store = std::make_unique<CWaterMarkUserDef>(root + u"\\" + kStoreSubKey);
    return store.get();
}

// Hexadecimal lets a name hold a backslash, which would otherwise split the path into nested keys.
std::u16string CWaterMarkUserDef::KeyOf(const std::u16string& name) const {
    return storeKey_ + u"\\" + HexEncodeWide(name);
}

HRESULT CWaterMarkUserDef::GetNames(std::vector<std::u16string>& names) {
    names.clear();
    CKey key;
    // No store key means that nothing was saved yet: an empty list, not an error.
    if (!key.Open(storeKey_, KEY_READ)) return S_OK;
    DWORD count = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    // A watermark goes to the place its "Order" names only when that place is in the list
    // and still free; any other goes after the well-placed ones, so that none is lost.
    std::vector<std::u16string> placed(count);
    std::vector<bool> taken(count, false);
    std::vector<std::u16string> misplaced;
    HRESULT result = S_OK;
    for (DWORD i = 0; i < count; ++i) {
        WCHAR subKey[kSubKeyChars];
        // The call overwrites this with the length it found, without the NUL, so it must be set
        // back to the full buffer size for each key.
        DWORD chars = kSubKeyChars;
        if (RegEnumKeyExW(key.Get(), i, subKey, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            result = E_FAIL;
            break;
        }
        const std::u16string keyName(subKey, chars);
        DWORD order = 0;
        CCurrentUserRegAccess entry(storeKey_ + u"\\" + keyName);
        // A watermark without a readable place competes for the first one and, if that is taken,
        // joins the misplaced.
        if (!entry.ReadDword(kOrder, order)) order = 0;
        const std::u16string name = HexDecodeWide(keyName);
        // With three keys whose orders are 0, 2 and 2, the first two get places 0 and 2, and the
        // third is misplaced; the list closes the hole at 1 and ends with the third.
        if (order < count && !taken[order]) {
            taken[order] = true;
            placed[order] = name;
        } else {
            misplaced.push_back(name);
        }
    }
    for (DWORD i = 0; i < count; ++i) {
        if (taken[i]) names.push_back(placed[i]);
    }
    names.insert(names.end(), misplaced.begin(), misplaced.end());
    return result;
}

// Compares decoded names exactly, case included. A failed listing is not reported: the search then
// covers the names read so far.
bool CWaterMarkUserDef::Contains(const std::u16string& name) {
    std::vector<std::u16string> names;
    GetNames(names);
    for (const std::u16string& stored : names) {
        if (stored == name) return true;
    }
    return false;
}

// Counts keys, not names, so a key whose name decodes to nothing still uses up room against the
// capacity.
size_t CWaterMarkUserDef::GetCount() {
    CKey key;
    if (!key.Open(storeKey_, KEY_READ)) return 0;
    DWORD count = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    return count;
}

// One less than the number of "Watermark" options: five options allow four stored watermarks. The
// empty case must leave first, because 0 - 1 would wrap to a huge size_t. A capacity of 0 makes
// SaveFromSettings refuse every new name.
size_t CWaterMarkUserDef::GetCapacity(IDataMgr* dataMgr) {
    std::vector<std::string> options;
    if (!dataMgr || FAILED(dataMgr->EnumOptions("Watermark", options, 0)) || options.empty()) return 0;
    return options.size() - 1;
}

HRESULT CWaterMarkUserDef::SaveFromSettings(IDataMgr* dataMgr, const std::u16string& name) {
    // The key name holds four digits per unit and must fit a registry key name.
    if (!dataMgr || name.empty() || name.size() * 4 >= kSubKeyChars) return E_FAIL;
    CCurrentUserRegAccess key(KeyOf(name));
    // Must be settled before the first write, after which the name would be found in the list.
    // Overwriting a known name skips the capacity check and keeps its place.
    const bool isNew = !Contains(name);
    if (isNew) {
        const size_t count = GetCount();
        if (count >= GetCapacity(dataMgr)) return E_FAIL;
        // Places start at 0, so the count is the next one: with three stored, the new watermark
        // gets 3.
        if (!key.WriteDword(kOrder, static_cast<DWORD>(count))) return E_FAIL;
    }
    bool complete = true;
    for (const StoredValue& value : kStoredValues) {
        SettingValue current;
        // The earlier result stands last in the chain, so the remaining settings are still tried
        // after one has failed.
        complete = ReadSetting(dataMgr, value, current) && WriteValue(key, value, current) && complete;
    }
    if (isNew && !complete) {
        // A half-written watermark would load wrong values later: it does not stay.
        DeleteKey(name);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaterMarkUserDef::LoadIntoSettings(IDataMgr* dataMgr, const std::u16string& name) {
    if (!dataMgr || !Contains(name)) return E_FAIL;
    // Has to be read before the loop, which replaces wmType; the test below needs both the old and
    // the new kind.
    const std::string previousType = SettingText(dataMgr, "wmType");
    dataMgr->SetOptionW("wmName", name);
    CCurrentUserRegAccess key(KeyOf(name));
    for (const StoredValue& value : kStoredValues) {
        SettingValue stored;
        // A missing or wrongly typed value leaves its setting as it was.
        if (ReadValue(key, value, stored)) WriteSetting(dataMgr, value, stored);
    }
    // On a PostScript printer a see-through bitmap is not wanted: a bitmap that replaces
    // another kind of watermark goes to the background.
    const std::string type = SettingText(dataMgr, "wmType");
    if (SettingText(dataMgr, "PDLKind") == "PS" && SettingText(dataMgr, "WatermarkOptions") == "Transparency" &&
        type != previousType && type == "Bitmap") {
        dataMgr->SetOptionString("WatermarkOptions", "Background");
    }
    return S_OK;
}

// Stops at the first difference. Without a readable wmName there is nothing to compare, and the
// answer is false; a name that was never stored has no values and so differs.
bool CWaterMarkUserDef::DiffersFromSettings(IDataMgr* dataMgr) {
    std::u16string name;
    if (!dataMgr || FAILED(dataMgr->GetOptionW("wmName", name))) return false;
    CCurrentUserRegAccess key(KeyOf(name));
    for (const StoredValue& value : kStoredValues) {
        SettingValue stored, current;
        if (!ReadValue(key, value, stored) || !ReadSetting(dataMgr, value, current)) return true;
        // Limits the comparison to as many font bytes as the setting delivered.
        if (value.kind == ValueKind::LogFont) stored.bytes.resize(current.bytes.size());
        if (!SameValue(value, stored, current)) return true;
    }
    return false;
}

// Storing can also create a watermark, when the current wmName is not in the store yet.
HRESULT CWaterMarkUserDef::SyncCurrent(IDataMgr* dataMgr, bool load) {
    std::u16string name;
    if (!dataMgr || FAILED(dataMgr->GetOptionW("wmName", name))) return E_FAIL;
    return load ? LoadIntoSettings(dataMgr, name) : SaveFromSettings(dataMgr, name);
}

// Removes the key alone and leaves the other places as they are. SaveFromSettings can undo a new
// entry with it because that entry held the last place; elsewhere Delete closes the gap. An empty
// name is refused, as none is ever saved.
HRESULT CWaterMarkUserDef::DeleteKey(const std::u16string& name) {
    if (name.empty()) return E_FAIL;
    CCurrentUserRegAccess store(storeKey_);
    return store.DeleteSubKey(HexEncodeWide(name)) ? S_OK : E_FAIL;
}

// The list is read before the key goes, since its order decides the new places. A partial list
// ends the call with nothing removed, because renumbering from it would give wrong places.
// Deleting A from A 0, B 1, C 2 leaves B 0, C 1.
HRESULT CWaterMarkUserDef::Delete(const std::u16string& name) {
    std::vector<std::u16string> names;
    if (FAILED(GetNames(names))) return E_FAIL;
    bool found = false;
    for (const std::u16string& stored : names) found = found || stored == name;
    if (!found || FAILED(DeleteKey(name))) return E_FAIL;
    // The others take the places 0 to n-1 in their list order, which also mends an order
    // that another program left with gaps or repeats.
    DWORD place = 0;
    for (const std::u16string& stored : names) {
        if (stored == name) continue;
        if (stored.empty()) {  // a key whose name is no watermark name keeps its order
            ++place;
            continue;
        }
        CCurrentUserRegAccess entry(KeyOf(stored));
        DWORD order = 0;
        // Writes only where the place changes or is missing.
        if (!entry.ReadDword(kOrder, order) || order != place) entry.WriteDword(kOrder, place);
        ++place;
    }
    return S_OK;
}

HRESULT CWaterMarkUserDef::DeleteAll() {
    CCurrentUserRegAccess store(storeKey_);
    if (!store.KeyExists()) return S_OK;
    std::vector<std::u16string> keys;
    store.EnumSubKeys(keys);
    bool removed = true;
    // The deletion stands first, so one stubborn key doesn't stop the others from being removed.
    for (const std::u16string& keyName : keys) removed = store.DeleteSubKey(keyName) && removed;
    if (!removed) return E_FAIL;
    // The store key is deleted through its parent, found by cutting the path at its last
    // backslash. This relies on the path ending in kStoreSubKey, as GetInstance builds it.
    const size_t slash = storeKey_.rfind(u'\\');
    CCurrentUserRegAccess root(storeKey_.substr(0, slash == std::u16string::npos ? 0 : slash));
    return root.DeleteSubKey(kStoreSubKey) ? S_OK : E_FAIL;
}

}  // namespace Kwpf
