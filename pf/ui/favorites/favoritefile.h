// The export file of one saved setting: an INI file (default extension "qsv") with a "Header"
// section naming the driver it was made for and the entry, a "Sel Comment" section with the
// comment's lines, and one section per stored value named by its feature.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "favorites/favoritecache.h"

namespace Kwpf {

class IDataMgr;

// The largest saved-settings file that is read: an export of every setting of a model, its whole
// special-pages list included, takes a small part of it.
constexpr DWORD kMaxFavoriteFileBytes = 1u << 20;
// The shortest limit of a value's (and the comment's) characters: settings with no data type of
// their own, or a short one, still take texts this long.
constexpr size_t kMinFavoriteValueChars = 1024;

class CFavoriteINIFileInfo {
public:
    CFavoriteINIFileInfo(const std::u16string& path, IDataMgr* dataMgr)
        : path_(path), dataMgr_(dataMgr), target_(path) {}
    virtual ~CFavoriteINIFileInfo() = default;
    CFavoriteINIFileInfo(const CFavoriteINIFileInfo&) = delete;
    CFavoriteINIFileInfo& operator=(const CFavoriteINIFileInfo&) = delete;

    // Writes the entry's stored name, comment and values. The file is written beside its place
    // under another name and takes the place of an older file only when complete, so a failed
    // export never leaves a damaged file or loses the one that was there.
    bool Write(const FavoriteCacheEntry& entry);
    // The file was made for this driver (and for this customisation, if any).
    bool IsFileForThisModel();
    // Fills names, comment and values from the file; false (the entry possibly partly filled)
    // when the file holds no name or an unreadable section, or when it is too large (below).
    bool Read(FavoriteCacheEntry& entry);
    // The last Read refused the file for its size: the file is larger than kMaxFavoriteFileBytes,
    // or a value (or the comment) is longer than twice the bytes of its setting's data type and
    // than kMinFavoriteValueChars. Such a file would grow the user's saved settings without bound.
    bool IsTooLarge() const { return tooLarge_; }
    // Only for a customised driver: its "*PDCTID:", else the printer id.
    bool GetCustomizeID(std::u16string& id);
    bool WriteCommentLines(const std::u16string& comment);
    // Lines "key=value" of a section as the private-profile functions return it (each line
    // ends with a NUL, the section with an empty line); a line without "=" ends the list.
    void ParseSectionPairs(const std::u16string& section, std::vector<std::pair<std::string, std::u16string>>& pairs);

private:
    bool WriteFile(const FavoriteCacheEntry& entry);
    bool WriteHeaderValue(const char16_t* key, const std::u16string& value);
    std::u16string DriverName();

    std::u16string path_;
    IDataMgr* dataMgr_;
    // The characters a value of the feature may have in the file.
    size_t ValueLimit(const std::string& feature);

    // The file being written: the temporary one during Write.
    std::u16string target_;
    bool tooLarge_ = false;
};

}  // namespace Kwpf
