// The sample device's dialog library, installed in the test machine's driver folder.
#pragma once
#include <windows.h>

#include <string>

#include "testmachine.h"

namespace KwTest {

constexpr WORD kAdvancedPage = 1100;
constexpr WORD kPaperDialog = 1101;

// Loads models/KW-MF4500/kwmf4500ui.dll and its templates from C:\Drivers; null when it does not
// load (KwPlat::LastResourceLibraryRefusal says why).
inline HMODULE LoadSampleDialogs() {
    for (const char* name : {"kwmf4500ui.dll", "kwmf4500_advanced.dlg", "kwmf4500_paper.dlg"}) {
        WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\") + "/" + name, ReadHostFile(ModelPath(std::string("KW-MF4500/") + name)));
    }
    return LoadLibraryExW(u"C:\\Drivers\\kwmf4500ui.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace KwTest
