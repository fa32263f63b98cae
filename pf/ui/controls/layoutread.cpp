// The layout lookups the controls share.
#include "controls/layoutread.h"

#include "model/datamgr.h"

namespace Kwpf {

// Maps a named layout attribute to a dialog control through its resource id, where an absent
// attribute or id 0 gives null, and reads the layout's string section, empty without a data
// manager.
HWND FindLayoutWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name, const char* attribute) {
    if (!dataMgr || !dialog) return nullptr;
    std::u16string library;
    DWORD id = 0;
    if (!ReadLayout([&] { return dataMgr->GetResource(name, attribute, library, id); }) || id == 0) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(id));
}

std::u16string StringSectionOf(IDataMgr* dataMgr) {
    std::u16string section;
    if (dataMgr) dataMgr->GetResourceSection("String", section);
    return section;
}

}  // namespace Kwpf
