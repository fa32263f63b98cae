// The default folder of the documents that the user saves and opens through the driver (form
// files, exported saved settings, the fax phone book): a folder below the common documents
// folder named by strings of the description's resource libraries.
#pragma once
#include <windows.h>

#include <string>

#include "description/resourceaccess.h"

namespace Kwpf {

class CDeviceDescription_PlugIn;

// Folder strings of the description's default string library.
inline constexpr UINT kFolderStringDriver = 20836;          // the driver's own folder
inline constexpr UINT kFolderStringForms = 26105;           // form files
inline constexpr UINT kFolderStringSavedSettings = 26106;   // exported saved settings
inline constexpr UINT kFolderStringPhoneBook = 26107;       // the fax phone book

// Made on the caller's stack for one question.
class CDefaultFolder {
public:
    // `description` is not owned and may be null (no strings then); `folderString` 0 names no
    // sub folder.
    CDefaultFolder(CDeviceDescription_PlugIn* description, UINT folderString);

    // The common documents folder, then "\<string 20836>" and "\<folder string>", each left out
    // when empty. The folder is not created.
    std::u16string GetFolderPath();
    // The user's documents folder; empty when it cannot be had.
    std::u16string GetPersonalFolder();

private:
    CResourceHandler resources_;
    CDeviceDescription_PlugIn* description_;
    UINT folderString_;
};

}  // namespace Kwpf
