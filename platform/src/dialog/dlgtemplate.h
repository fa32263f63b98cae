// Dialog templates in Windows' binary layout (DLGTEMPLATE and DLGTEMPLATEEX with their items),
// read with every length checked against the end of the resource.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KwPlatInternal {

// A class, menu or title field: absent, an ordinal (0xFFFF, n) or text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
};

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    std::u16string typeface;
    std::vector<DialogItemTemplate> items;
};

// Reads a template of `size` bytes. False, with `error` saying what is wrong and where, when it
// is malformed or ends early; nothing past data + size is read.
bool ParseDialogTemplate(const BYTE* data, size_t size, DialogTemplate& out, std::string& error);

// The class name of a predefined control ordinal (0x80 Button ... 0x85 ComboBox); empty if unknown.
std::u16string PredefinedClassName(WORD ordinal);

// The template of a resource library (RT_DIALOG); false as FindResourceW fails or when malformed.
bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& t);
// Builds a dialog from a parsed template as CreateDialogParamW does; `child` makes the dialog a
// child window whatever the template's style says (a property-sheet page).
HWND BuildDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND parent, DLGPROC proc, LPARAM param,
                             bool modal, bool child);
// Registers (add) or forgets an in-memory page template of the stand-in's own hosts, which a
// property-sheet page may then name with PSP_DLGINDIRECT.
void RegisterHostPageTemplate(const DialogTemplate* t, bool add);
// Where the dialog's template put a control (relative to the dialog, as it stood when made);
// false for a control the template did not make.
bool TemplatePlacement(HWND control, RECT& placed);
// True once EndDialog ended it (or when it is no dialog), with its result.
bool IsDialogEnded(HWND dialog, INT_PTR* result);

}  // namespace KwPlatInternal
