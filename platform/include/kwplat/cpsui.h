// The driver core's printer property sheets: what the core and the common property-sheet library
// do around the configuration plug-in's DocumentPropertySheets and DevicePropertySheets. The
// host gives the plug-in a PROPSHEETUI_INFO (version 0x100) whose callback takes
// CPSFUNC_ADD_PROPSHEETPAGEW (a dialog page), CPSFUNC_ADD_PCOMPROPSHEETUIW (a tree of OPTITEMs,
// shown as a page of its own with the tree, the selected item's control and its extension) and
// CPSFUNC_SET_RESULT (passed back to the plug-in as PROPSHEETUI_REASON_SET_RESULT); calls it
// with INIT and GET_INFO_HEADER, runs the sheet modally (PropertySheetW, driven by the scripted
// user), then DESTROY.
#pragma once
#include <windows.h>
#include <win/oemui.h>

#include <string>
#include <vector>

namespace KwPlat {

struct CoreSheetRequest {
    IPrintOemUI* plugin = nullptr;
    bool document = true;  // DocumentPropertySheets (printing preferences), else DevicePropertySheets
    HANDLE printer = nullptr;
    std::u16string printerName;
    // The DEVMODE (public part, then dmDriverExtra bytes) the sheet edits; unless the user leaves
    // the sheet with OK it is put back as it came, as the core hands back only an accepted one.
    DEVMODEW* publicDevmode = nullptr;
    void* privatePart = nullptr;  // its plug-in part (inside the DEVMODE)
    DWORD flags = 0;                    // OEMUIPSPARAM dwFlags (DM_USER_DEFAULT, DM_NOPERMISSION, DPS_NOPERMISSION)
    HWND parent = nullptr;              // the window that opened the sheet (its title is the caller's)
    HANDLE heap = nullptr;
    HMODULE module = nullptr;
};

struct CoreSheetResult {
    INT_PTR sheet = -1;     // PropertySheetW's result: 1 OK, 0 Cancel, -1 not shown or left open
    LONG_PTR result = 0;    // what the plug-in reported through CPSFUNC_SET_RESULT (CPSUI_OK ...)
    HRESULT init = E_FAIL;  // the plug-in's answer to PROPSHEETUI_REASON_INIT
    std::u16string title;   // the title GET_INFO_HEADER gave
    // One line a call between the library and the plug-in, in order: "INIT -> 0x00000000",
    // "ADD_PROPSHEETPAGEW \"Basic\" -> 1", "ADD_PCOMPROPSHEETUIW \"Advanced\" 12 items -> 2",
    // "SET_RESULT page 1 result 1", "callback APPLYNOW item \"...\" -> 4", "DESTROY -> 0x0".
    std::vector<std::string> log;
    std::vector<std::u16string> pages;  // the titles of the pages, in sheet order
};

// Runs the sheet. E_INVALIDARG without a plug-in; otherwise S_OK, with what happened in result.
HRESULT RunCorePropertySheets(const CoreSheetRequest& request, CoreSheetResult& result);

// Control ids of the tree-view page the library shows for a COMPROPSHEETUI, for scripts and tests.
enum : int {
    kTreePageTree = 1000,      // SysTreeView32 of the items ("Name: value")
    kTreePageLabel = 1001,     // "Change 'Name' Setting:"
    kTreePageCombo = 1002,     // list of the selected item's options
    kTreePageEdit = 1003,      // number or text of the selected item
    kTreePageUpDown = 1004,
    kTreePagePush = 1005,      // the selected item's push button
    kTreePageExtCheck = 1006,  // the item's extended check box
    kTreePageExtPush = 1007,   // the item's extended push button
};

}  // namespace KwPlat
