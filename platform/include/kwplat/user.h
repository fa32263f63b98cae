// The person at the screen, played by tests and the driver host: the virtual clock of the window
// stand-in, its message loop for tests, and what a modal loop does when it would wait.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace KwPlat {

// Milliseconds on the virtual clock that stamps messages and runs timers. It starts at 0 for
// each process and moves only when advanced.
unsigned long long UiClockNow();
// Moves the clock forward by ms, stopping at each moment a timer of this thread falls due to
// deliver what is ready, as a person who waits that long would see: a 100 ms timer fires ten
// times in a second. Returns the messages dispatched.
size_t AdvanceUiClock(unsigned ms);
// Dispatches every posted message and due timer of this thread, including those that the
// dispatching itself posts. A WM_QUIT stays queued for the next GetMessageW. Returns the number
// dispatched.
size_t DrainMessages();

// What GetMessageW (and so a modal loop) does when no message is ready: the handler acts (clicks,
// types, advances the clock) and returns true, or returns false when it has nothing more to do;
// GetMessageW then fails instead of waiting for ever. Null removes it. Returns the one before.
using WaitHandler = std::function<bool()>;
WaitHandler SetWaitHandler(WaitHandler handler);

// The windows alive, the desktop not counted: a test compares it before and after a dialog to
// see that nothing stayed behind.
size_t CountWindows();
// The menus alive (made and not destroyed).
size_t CountMenus();

// --- The scripted user: acts only through messages, as a person at the screen would ---

// The first window below root (root itself not counted), depth first in z-order, with this
// control id, or with this text; an '&' that marks a mnemonic is ignored in the comparison.
// Null when there is none.
HWND FindControl(HWND root, int id);
HWND FindControlByText(HWND root, const std::u16string& text);

// Clicks a control with the mouse (WM_LBUTTONDOWN, WM_LBUTTONUP). False, with nothing sent, when
// the control does not exist, is hidden or is disabled (itself or a window around it), since a
// person could not click it.
bool Click(HWND control);
// Puts the focus into an edit control, selects its whole text and types text over it, one
// WM_CHAR a character. False when a person could not reach the control.
bool TypeText(HWND edit, const std::u16string& text);

// Presses Enter or Escape in a dialog: clicks its OK (IDOK) or Cancel (IDCANCEL) button when it
// has one a person could press, else sends the WM_COMMAND the dialog manager sends for the key.
bool PressOk(HWND dialog);
bool PressCancel(HWND dialog);

// The top-level window a person would act on: the topmost one that is shown and enabled (a
// modal dialog rather than the owner it disabled). Null when there is none.
HWND TopWindow();

// Actions for the time a modal loop waits: each time GetMessageW finds nothing to do, the next
// queued action runs; when none is left, the loop gets no more messages and a modal dialog ends
// with -1. Queuing installs the wait handler; ClearActions drops what is left and removes it.
void QueueAction(std::function<void()> action);
size_t PendingActions();
void ClearActions();

// Sets a check box or radio button as wanted by clicking it (a three-state box may take two
// clicks). False when it cannot be reached or clicking does not get it there (a radio button is
// not unchecked by a click).
bool Check(HWND button, bool checked);
// Picks an item with the mouse: a combo box is dropped and the item clicked (CBN_DROPDOWN,
// CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE); a list box, list view, tree view or tab control gets
// a click on the item. By index (for a tree view the row shown, from the top), or by the item's
// text (the first column of a list view, the label of a tree item that is shown). False when
// there is no such item or the control cannot be reached.
bool Pick(HWND control, int index);
bool PickText(HWND control, const std::u16string& text);
// Clicks an item of a list view with Ctrl held (MK_CONTROL): the item joins the selection, or
// leaves it when it was selected; the other items keep theirs unless the list takes a single
// selection only. By index or by the text of the item's first column. False for other controls,
// when there is no such item or the control cannot be reached.
bool CtrlPick(HWND listView, int index);
bool CtrlPickText(HWND listView, const std::u16string& text);
// Drops a combo box's list and closes it again with Escape (CBN_SELENDCANCEL, CBN_CLOSEUP).
bool CancelPick(HWND combo);
// Drags a trackbar's thumb to the pixel nearest pos, then steps with the arrow keys for what the
// pixel could not reach (TB_THUMBTRACK ..., TB_THUMBPOSITION, TB_ENDTRACK, then TB_LINEUP or
// TB_LINEDOWN and TB_ENDTRACK per key).
bool Slide(HWND trackbar, int pos);
// Clicks the up (positive) or down arrow of an up-down control, once a step.
bool Spin(HWND updown, int steps);
// Gives the control the focus and presses a key on it (WM_KEYDOWN, WM_KEYUP).
bool PressKey(HWND control, UINT vk);
// Double-clicks a control: WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, as
// Windows sends them to a window whose class takes double clicks (the standard Static class
// does). False, with nothing sent, when a person could not click it.
bool DoubleClick(HWND control);
// Moves the mouse onto a control: WM_SETCURSOR (HTCLIENT, WM_MOUSEMOVE) and WM_MOUSEMOVE; the
// control sets the cursor it wants, else the arrow is shown. CurrentCursorName tells which:
// "arrow", "ibeam", "wait", "hand" or "other".
bool PointAt(HWND control);
std::string CurrentCursorName();
// Clicks at a point of the control's client area, with the left or the right button.
bool ClickAt(HWND control, int x, int y);
bool RightClick(HWND control);
// The mouse moved to a point of the control's client area (WM_SETCURSOR, WM_MOUSEMOVE); a point
// outside it moves the mouse off the control. A window the mouse leaves that asked for it with
// TrackMouseEvent gets WM_MOUSELEAVE.
bool MoveMouse(HWND control, int x, int y);
// The left button pressed at a point of the control (the mouse moves there first) and released
// at a point relative to the same control: inside it, or outside when the control holds the
// mouse while pressed, as buttons do, the control gets WM_LBUTTONUP; released outside any other
// control, it gets nothing (the mouse has left it).
bool PressMouse(HWND control, int x, int y);
bool ReleaseMouse(HWND control, int x, int y);
// Alt with a key, on the control that has the focus after giving it the focus: WM_SYSKEYDOWN,
// then WM_SYSKEYUP. HoldAltKey sends only the one or the other.
bool PressAltKey(HWND control, UINT vk);
bool HoldAltKey(HWND control, UINT vk, bool down);
// Sets a date-time picker's time of day with the keyboard, as a person would: the focus into
// the picker, the hour field stepped with the arrow keys, then the minute field
// (DTN_DATETIMECHANGE for every step). False when the picker cannot be reached or shows no
// hour or minute field.
bool PickTime(HWND picker, int hour, int minute);
// Rests the mouse on a control: the text a tooltip shows for it (asking for it as the tooltip
// does), or false when no tooltip has a tool there.
bool Hover(HWND control, std::u16string& tip);

// --- Answers for what a person answers outside a dialog, used in the order queued ---

// The next message box (see also kwplat/control.h).
void AnswerMessageBox(int button, bool dontShowAgain = false);
// The next popup menu: the command with this id, the item with this text ('&' ignored), or
// dismissing it. Without an answer a menu is dismissed, as by a click elsewhere.
void AnswerMenu(unsigned commandId);
void AnswerMenuText(const std::u16string& text);
void DismissMenu();
// While set, called with each popup menu TrackPopupMenu shows, before it is answered (it may
// picture the menu); an empty function removes it.
void SetMenuShownHook(std::function<void(HMENU)> hook);
void MenuShown(HMENU menu);
// Writes a PNG of the popup menu as it looks while open. False for no menu or a file not written.
bool SaveMenuPng(HMENU menu, const std::string& hostPath);
// The next file dialog: this path, or Cancel. Without an answer a file dialog is cancelled. A
// path that begins with "::" chooses an item outside the file system (a shell dialog then has
// no file-system path to give).
void AnswerFileDialog(const std::u16string& path);
void CancelFileDialog();
// Drops every answer not yet used and every record below.
void ClearAnswers();

// What was shown, in order.
struct MenuRecord {
    HWND owner = nullptr;
    int x = 0;
    int y = 0;
    unsigned flags = 0;
    // One line an item: "&Open #100", "----" for a separator, " checked", " grayed", sub-menus
    // indented by two blanks.
    std::vector<std::string> items;
    unsigned chosen = 0;  // 0: dismissed
};
std::vector<MenuRecord> GetMenus();

struct FileDialogRecord {
    bool save = false;
    HWND owner = nullptr;
    std::u16string title;
    std::u16string initialDir;
    std::u16string fileName;  // the name the dialog was opened with
    std::vector<std::u16string> filter;  // description, pattern, description, pattern ...
    std::u16string defaultExtension;
    unsigned flags = 0;
    std::u16string result;  // the path given back; empty when cancelled or refused
    std::string note;       // why an answer was refused, when it was
    bool shell = false;     // the shell's dialog object (IFileDialog), not the common dialog
    // The classic dialog's hook calls in order: "WM_INITDIALOG", "CDN_INITDONE", "CDN_FILEOK",
    // each followed by " -> N" when the hook answered N other than 0.
    std::vector<std::string> hook;
    // The OK button's text when the caller changed it (SetOkButtonLabel, or the classic dialog's
    // IDOK item set by its hook); empty otherwise.
    std::u16string okLabel;
};
std::vector<FileDialogRecord> GetFileDialogs();

struct HelpRecord {
    HWND caller = nullptr;
    std::u16string file;
    unsigned command = 0;
    std::u16string window;  // HH_GET_WIN_HANDLE: the window type asked for
};
std::vector<HelpRecord> GetHelpCalls();

// The window and everything below it, one line a window, indented by depth:
//   Button #1 "OK" (10,20 50x14) focus
// with the class, the control id of a child, the text, the rectangle relative to the parent and
// the states that differ from an ordinary window: hidden, disabled, focus, checked,
// indeterminate, and the value a list or slider shows (sel=N, pos=N, sel="tree item").
std::string DumpWindowTree(HWND root);

}  // namespace KwPlat

// --- The colour and font choosers (dialog/choosers.cpp); ClearAnswers drops these too ---
namespace KwPlat {

// The next colour chooser: this colour (0x00BBGGRR, as COLORREF), or Cancel. Without an answer
// a chooser is cancelled.
void AnswerColorDialog(uint32_t colour);
void CancelColorDialog();

struct ColorDialogRecord {
    HWND owner = nullptr;
    unsigned flags = 0;
    uint32_t initial = 0;      // rgbResult as given (meaningful with CC_RGBINIT)
    std::vector<uint32_t> customColors;  // the sixteen custom colours as given
    bool chosen = false;       // false: cancelled
    uint32_t result = 0;
};
std::vector<ColorDialogRecord> GetColorDialogs();

// A font as the person picks it: face, size in tenths of a point, style, effects.
struct FontChoice {
    std::u16string face;
    int pointSize = 100;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint32_t colour = 0;  // with CF_EFFECTS
};
void AnswerFontDialog(const FontChoice& font);
void CancelFontDialog();

struct FontDialogRecord {
    HWND owner = nullptr;
    unsigned flags = 0;
    std::u16string initialFace;  // from the LOGFONTW with CF_INITTOLOGFONTSTRUCT
    int initialHeight = 0;
    int sizeMin = 0;             // with CF_LIMITSIZE
    int sizeMax = 0;
    bool chosen = false;         // false: cancelled or refused
    FontChoice result;
    std::string note;            // why an answer was refused, when it was
};
std::vector<FontDialogRecord> GetFontDialogs();

}  // namespace KwPlat
