// The edit box of a combo box that takes typed text: its last child window.
#pragma once
#include <windows.h>

namespace KwFavTest {

inline BOOL CALLBACK LastChild(HWND child, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = child;
    return TRUE;
}

inline HWND EditOf(HWND combo) {
    HWND edit = nullptr;
    EnumChildWindows(combo, &LastChild, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

}  // namespace KwFavTest
