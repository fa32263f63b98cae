// The person at the screen, played by tests and the driver host: the virtual clock of the window
// stand-in, its message loop for tests, and what a modal loop does when it would wait.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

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

// The window and everything below it, one line a window, indented by depth:
//   Button #1 "OK" (10,20 50x14) focus
// with the class, the control id of a child, the text, the rectangle relative to the parent and
// the states that differ from an ordinary window: hidden, disabled, focus, checked,
// indeterminate.
std::string DumpWindowTree(HWND root);

}  // namespace KwPlat
