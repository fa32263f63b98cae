// What the built-in window classes of the stand-in share with the window table.
#pragma once
#include <windows.h>

#include <kwplat/gdi.h>
#include <kwplat/user.h>

#include <optional>
#include <string>
#include <vector>

namespace KwPlatInternal {

// A class that exists without RegisterClassExW, as the system's own classes do.
struct SystemClass {
    const char16_t* name;
    WNDPROC proc;
    int windowExtra;
};
// The built-in classes; each area that brings one adds it here.
const std::vector<SystemClass>& SystemClasses();

// The font a window keeps for WM_SETFONT/WM_GETFONT (null: the system font).
HFONT GetWindowFont(HWND hwnd);
void SetWindowFont(HWND hwnd, HFONT font);

// The window text as stored, without sending WM_GETTEXT (for the tree dump and the controls'
// own procedures).
std::u16string StoredText(HWND hwnd);
void StoreText(HWND hwnd, const std::u16string& text);

// Reads a memory context's bitmap into a picture (rows top-down, the byte above the colour
// cleared), then deletes the bitmap and the context. True when every row was read.
bool TakeBitmapPicture(HDC hdc, HBITMAP bitmap, int width, int height, KwPlat::WindowPicture& picture);

// A modal loop of this thread has ended: the thread's next GetMessageW that finds no message
// returns WM_NULL instead of waiting, so that the loop sees its end before anything else runs.
void WakeModalLoop();

// The children of a window in z-order (top first); empty for a window that does not exist.
std::vector<HWND> ChildrenOf(HWND hwnd);

// What DefWindowProcW does for WM_PAINT, WM_ERASEBKGND and WM_CTLCOLOR* (window/paint.cpp).
LRESULT DefaultPaint(HWND hwnd, UINT msg, WPARAM wParam);
// A window goes: its picture and its place among the windows waiting to be painted.
void ForgetWindowPainting(HWND hwnd);

// Drop the answers not yet used and the records of menus, file dialogs and help calls.
void ClearMenuAnswers();
// Drops only the menu answers not yet used.
void DropMenuAnswers();
void ClearFileDialogAnswers();
// The file dialogs' shared answer queue and record (commdlg.cpp): the next answer (nullopt for
// Cancel or none), the record of a dialog shown, and the checks of an answer as the dialog makes
// them (a relative name in the record's folder, the default extension, the OFN_/FOS_ flags
// PATHMUSTEXIST, FILEMUSTEXIST and OVERWRITEPROMPT, whose bits are the same); false with the
// record's note set when the answer is refused.
std::optional<std::u16string> TakeFileDialogAnswer();
void RecordFileDialog(const KwPlat::FileDialogRecord& record);
bool CheckFileDialogAnswer(std::u16string& path, KwPlat::FileDialogRecord& record, DWORD flags, HWND owner);
void ClearHelpCalls();
void ClearChooserAnswers();
// The code CommDlgExtendedError reports on this thread.
void SetCommDlgError(unsigned long code);

}  // namespace KwPlatInternal
