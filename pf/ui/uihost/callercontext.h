// In which context a property sheet was opened: from the printer folder's Printing Defaults,
// from an application's Printing Preferences, and whether the process is an Internet Explorer
// protected-mode process.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

// Title match results of MatchPrintingPreferencesTitle.
enum : int {
    kTitleMatchNone = 0,          // not looked at
    kTitleMatchNotFound = 1,      // no known title in the window text
    kTitleMatchDefaults = 2,      // "Printing Defaults" or its Japanese form
    kTitleMatchPreferences = 3,   // the system's Printing Preferences title
};

// The context code for the kind the property-sheet code asks about (0 to 5, or 10 for an unknown
// kind). `titleMatch` (may be null) is set to 0, or to the result of the title search for kind 1.
int DetermineCallerContext(HWND window, const std::u16string& driverName, int requestedKind, int* titleMatch);

// True when the module that owns the window's top-level ancestor is SHELL32.
bool IsShellWindow(HWND window);

// Looks for a known title in the text of the outermost window below the top-level window. False
// (with the title match 2 or 3) when one is found; true (title match 1) when none is.
bool MatchPrintingPreferencesTitle(HWND window, const std::u16string& driverName, int* titleMatch);

// Whether the occurrence of `title` at `firstPosition` of the window text counts: when the driver
// name itself contains the title, the window text must contain it a second time after the first.
bool IsTitleOccurrenceAccepted(const std::u16string& windowText, const std::u16string& title,
                               const std::u16string& driverName, size_t firstPosition);

// The system's Printing Preferences title from the string table of printui.dll (at most 260
// characters); false when it cannot be read.
bool GetPrintingPreferencesTitle(std::u16string& title);

// True in an Internet Explorer protected-mode process.
bool IsIEProtectedModeProcess();

// Integrity class of the caller's token: 0 low or untrusted, 1 medium, 2 high or system,
// 3 before Windows 6.0 or when the level cannot be read.
int GetTokenIntegrityClass();

}  // namespace Kwpf
