#include "favorites/favoritefile.h"

#include <algorithm>
#include <cstdlib>

#include <kwplat/files.h>

#include "base/files.h"
#include "base/localetext.h"
#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "model/datamgr.h"
#include "model/lightsettings.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

constexpr char16_t kHeader[] = u"Header";
constexpr char16_t kModelName[] = u"Model Name";
constexpr char16_t kCustomizeId[] = u"CustomizeID";
constexpr char16_t kSelName[] = u"Sel Name";
constexpr char16_t kSelComment[] = u"Sel Comment";
constexpr char16_t kKeyword[] = u"Keyword";
constexpr char16_t kLineBreak[] = u"\r\n";
constexpr DWORD kCustomizeIdChars = 255;
constexpr DWORD kSectionChars = 2048;

std::u16string Decimal(long value) { return Utf8ToWString(std::to_string(value)); }

// A profile value of up to `room` characters; empty when missing.
std::u16string ReadProfile(const char16_t* section, const char16_t* key, DWORD room, const std::u16string& file) {
    std::vector<WCHAR> buffer(room + 1, 0);
    const DWORD read =
        GetPrivateProfileStringW(section, key, u"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    return std::u16string(buffer.data(), read);
}

// A whole section or the list of section names: NUL-separated, ending with an empty item. The
// list is read into `buffer`, whose whole size is the room: one buffer serves every read of a
// file, as filling a file-sized buffer for each of its sections would cost the file's size again
// for every section.
std::u16string ReadList(const char16_t* section, std::vector<WCHAR>& buffer, const std::u16string& file,
                        bool* cut = nullptr) {
    const DWORD room = static_cast<DWORD>(buffer.size());
    const DWORD read = section != nullptr
                           ? GetPrivateProfileSectionW(section, buffer.data(), room, file.c_str())
                           : GetPrivateProfileSectionNamesW(buffer.data(), room, file.c_str());
    // The profile functions give room - 2 when the list did not fit.
    if (cut) *cut = room >= 2 && read == room - 2;
    return std::u16string(buffer.data(), read);
}

std::vector<std::u16string> SplitAtNuls(const std::u16string& list) {
    std::vector<std::u16string> items;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(u'\0', start);
        if (end == std::u16string::npos) end = list.size();
        if (end == start) break;
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

}  // namespace

std::u16string CFavoriteINIFileInfo::DriverName() {
    CPrinterInfoBuffer info(dataMgr_->GetPrinterHandle(), 2);
    if (!info.Fetch() || info.GetBuffer() == nullptr) return std::u16string();
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
    return record->pDriverName ? std::u16string(record->pDriverName) : std::u16string();
}

bool CFavoriteINIFileInfo::GetCustomizeID(std::u16string& id) {
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager == nullptr || !manager->IsCustomizedDriver()) return false;
    std::string productId;
    if (SUCCEEDED(dataMgr_->GetGlobalAttributeString("*PDCTID:", productId)) && !productId.empty()) {
        id = Utf8ToWString(productId);
        return true;
    }
    return GetOrCreatePrinterId(dataMgr_->GetPrinterHandle(), &id);
}

bool CFavoriteINIFileInfo::WriteHeaderValue(const char16_t* key, const std::u16string& value) {
    return WritePrivateProfileStringW(kHeader, key, value.c_str(), target_.c_str()) != FALSE;
}

bool CFavoriteINIFileInfo::WriteCommentLines(const std::u16string& comment) {
    size_t start = 0;
    for (int line = 1;; ++line) {
        const size_t end = comment.find(kLineBreak, start);
        const std::u16string text = comment.substr(start, end == std::u16string::npos ? end : end - start);
        const std::u16string key = u"String" + Decimal(line);
        if (!WritePrivateProfileStringW(kSelComment, key.c_str(), HexEncodeWide(text).c_str(), target_.c_str())) {
            return false;
        }
        if (end == std::u16string::npos) return true;
        start = end + 2;
    }
}

bool CFavoriteINIFileInfo::WriteFile(const FavoriteCacheEntry& entry) {
    const std::u16string driver = DriverName();
    if (driver.empty()) return false;
    const DEVMODEW* devmode = dataMgr_->GetPublicDevmode();
    const long version = devmode != nullptr ? devmode->dmDriverVersion : 0;
    if (!WriteHeaderValue(kModelName, driver) || !WriteHeaderValue(u"DRVVersion", Decimal(version)) ||
        !WriteHeaderValue(u"Lang", Decimal(GetUserDefaultLangID()))) {
        return false;
    }
    std::u16string customizeId;
    if (GetCustomizeID(customizeId)) WriteHeaderValue(kCustomizeId, customizeId);
    if (!WriteHeaderValue(kSelName, HexEncodeWide(entry.storedName)) || !WriteCommentLines(entry.comment)) {
        return false;
    }
    for (const auto& [feature, value] : entry.values) {
        // Secret values leave the computer only scrambled, as the registry keeps them.
        const std::u16string text =
            IsEncryptFeature(dataMgr_, feature) ? Utf8ToWString(ScrambleToBase64(WStringToUtf8(value))) : value;
        if (!WritePrivateProfileStringW(Utf8ToWString(feature).c_str(), kKeyword, text.c_str(), target_.c_str())) {
            return false;
        }
    }
    return true;
}

bool CFavoriteINIFileInfo::Write(const FavoriteCacheEntry& entry) {
    target_ = path_ + u".tmp";
    DeleteFileW(target_.c_str());
    // Every value goes into the file in one write of it, before it takes the file's name.
    KwPlat::ProfileWrites fileWrites;
    bool written = WriteFile(entry);
    written = fileWrites.End() && written;
    if (written) written = MoveFileExW(target_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!written) DeleteFileW(target_.c_str());
    target_ = path_;
    return written;
}

bool CFavoriteINIFileInfo::IsFileForThisModel() {
    const std::u16string fileId = ReadProfile(kHeader, kCustomizeId, kCustomizeIdChars, path_);
    std::u16string ownId;
    if (GetCustomizeID(ownId)) {
        if (ownId.empty() || ownId != fileId) return false;
    } else if (!fileId.empty()) {
        return false;
    }
    const std::u16string driver = DriverName();
    if (driver.empty()) return false;
    // Room for more than the driver's name, so that a longer name in the file never matches.
    const std::u16string model = ReadProfile(kHeader, kModelName, static_cast<DWORD>(driver.size() + 1), path_);
    return !model.empty() && model == driver;
}

void CFavoriteINIFileInfo::ParseSectionPairs(const std::u16string& section,
                                             std::vector<std::pair<std::string, std::u16string>>& pairs) {
    for (const std::u16string& line : SplitAtNuls(section)) {
        const size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) return;
        pairs.emplace_back(WStringToUtf8(line.substr(0, equals)), line.substr(equals + 1));
    }
}

size_t CFavoriteINIFileInfo::ValueLimit(const std::string& feature) {
    std::vector<std::string> type;
    if (FAILED(dataMgr_->GetFeatureAttributeList(feature, "*DataType:", type)) || type.empty()) {
        return kMinFavoriteValueChars;
    }
    // A block is written as two hexadecimal digits a byte; a text takes at most a character a byte.
    return std::max<size_t>(kMinFavoriteValueChars, 2 * size_t{CDMLiteAccess::DataTypeSize(type.front())});
}

bool CFavoriteINIFileInfo::Read(FavoriteCacheEntry& entry) {
    tooLarge_ = GetFileSizeByName(path_.c_str()) > kMaxFavoriteFileBytes;
    if (tooLarge_) return false;
    std::vector<std::string> maxLength;
    unsigned limit = 0;
    if (SUCCEEDED(dataMgr_->GetFeatureAttributeList("FavoriteNameEdit", "*MaxLength:", maxLength)) &&
        !maxLength.empty()) {
        limit = static_cast<unsigned>(std::max(0, std::atoi(maxLength.front().c_str())));
    }
    const std::u16string hexName = ReadProfile(kHeader, kSelName, 4 * limit, path_);
    if (hexName.empty()) return false;
    std::u16string name = HexDecodeWide(hexName);
    // A name that does not decode would make an entry nobody can select or store.
    if (name.empty()) return false;
    TruncateToByteLength(name, GetDeviceCodePage(dataMgr_), limit);
    entry.displayName = name;
    entry.storedName = name;

    // A list or section that does not fit would be read in part: such a file is refused whole.
    // Neither the list of section names nor a section is longer than the file: an export of
    // every setting names more sections than a fixed room of 2,048 characters holds.
    bool cut = false;
    std::vector<WCHAR> buffer(std::max<DWORD>(kSectionChars, GetFileSizeByName(path_.c_str()) + 2));
    const std::vector<std::u16string> sections = SplitAtNuls(ReadList(nullptr, buffer, path_, &cut));
    if (sections.empty() || cut) return false;
    for (const std::u16string& section : sections) {
        if (section == kHeader) continue;
        // A section is never longer than the file; the special-pages list alone takes over 16,000
        // characters.
        const std::u16string text = ReadList(section.c_str(), buffer, path_, &cut);
        if (text.empty() || cut) return false;
        std::vector<std::pair<std::string, std::u16string>> pairs;
        ParseSectionPairs(text, pairs);
        if (section == kSelComment) {
            entry.comment.clear();
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (i > 0) entry.comment += kLineBreak;
                entry.comment += HexDecodeWide(pairs[i].second);
            }
            tooLarge_ = entry.comment.size() > ValueLimit("FavoriteCommentEdit");
            if (tooLarge_) return false;
            continue;
        }
        if (pairs.empty()) continue;
        const std::string feature = WStringToUtf8(section);
        std::u16string value = pairs.front().second;
        if (IsEncryptFeature(dataMgr_, feature)) value = Utf8ToWString(UnscrambleFromBase64(WStringToUtf8(value)));
        tooLarge_ = value.size() > ValueLimit(feature);
        if (tooLarge_) return false;
        entry.values[feature] = value;
    }
    return true;
}

}  // namespace Kwpf
