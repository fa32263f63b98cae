// Layout lookups of the controls: an item the layout does not list is reported by an exception,
// which here counts as an attribute that is absent.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDataMgr;

template <typename F>
bool ReadLayout(F read) {
    try {
        return read();
    } catch (...) {
        return false;
    }
}

// The window of a layout item of the dialog and of its title; null when the layout lacks them.
HWND FindLayoutWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name, const char* attribute = "Resource");
// The string section of the layout ("String").
std::u16string StringSectionOf(IDataMgr* dataMgr);

}  // namespace Kwpf
