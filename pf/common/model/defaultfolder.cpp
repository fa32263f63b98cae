/*
 * Builds document folder paths by asking the shell for a base folder and appending up to two names
 * from the description's string resources. The constructor gives the resource handler the
 * description's base folder, and GetFolderPath uses that handler for both lookups.
 * GetPersonalFolder needs only the shell.
 */
#include "model/defaultfolder.h"

#include "description/description.h"

namespace Kwpf {

namespace {

std::u16string BaseFolderOf(CDeviceDescription_PlugIn* description) {
    return description ? description->GetBaseFolder() : std::u16string();
}

std::u16string ShellFolder(int csidl) {
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return std::u16string();
    }
    return std::u16string(path);
}

}  // namespace

CDefaultFolder::CDefaultFolder(CDeviceDescription_PlugIn* description, UINT folderString)
    : resources_(BaseFolderOf(description)), description_(description), folderString_(folderString) {}

std::u16string CDefaultFolder::GetFolderPath() {
    std::u16string path = ShellFolder(CSIDL_COMMON_DOCUMENTS);
    if (description_ == nullptr) {
        return path;
    }
    std::u16string part;
    // A failed lookup and an empty string are treated alike, so neither adds a stray separator.
    if (resources_.LoadDefaultString(description_, kFolderStringDriver, part) && !part.empty()) {
        path += u'\\';
        path += part;
    }
    if (folderString_ != 0) {
        // The buffer is shared by both lookups, so the first name is cleared here.
        part.clear();
        if (resources_.LoadDefaultString(description_, folderString_, part) && !part.empty()) {
            path += u'\\';
            path += part;
        }
    }
    return path;
}

std::u16string CDefaultFolder::GetPersonalFolder() { return ShellFolder(CSIDL_PERSONAL); }

}  // namespace Kwpf
