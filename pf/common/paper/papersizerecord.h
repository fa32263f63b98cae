// One paper size as the framework lists it: the option lists of the paper-size features, the
// user paper forms and the paper lists built for the capabilities queries. Every length is in
// micrometres, as in the forms database.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

// Where a record comes from. Common and Local are also the form store kinds of the user forms.
enum class PaperSizeKind : int32_t {
    Fixed = 0,   // a paper size of the feature's own option list matched to a database form
    Common = 1,  // a common user form
    Local = 2,   // a local user form
    Custom = 3,  // the option "SpecifySize"
};

// The "SelectedFormType" text of a kind; null for a value that is no kind.
const char* SelectedFormTypeText(PaperSizeKind kind);

struct PaperSizeEntry {
    // The number written to dmPaperSize: the form's 1-based place in the forms database, 256
    // for a local form, the custom-size number for the Custom record.
    int32_t id = 0;
    int32_t width = 0;
    int32_t length = 0;
    // Left, top, right, bottom of the printable area from the sheet's lower-left corner, y
    // upward (top is the larger value).
    int32_t imageableArea[4] = {0, 0, 0, 0};
    PaperSizeKind kind = PaperSizeKind::Fixed;
    std::string keyword;
    std::u16string displayName;
    DWORD formFlags = 0;             // forms-database flags of a common form; 0 otherwise
    std::u16string displayNameBase;  // the text shown for a user form; not compared
    DWORD formPaperType = 0;         // paper type stored with a local form; 0 otherwise

    bool operator==(const PaperSizeEntry& other) const;
    bool operator!=(const PaperSizeEntry& other) const { return !(*this == other); }
};

// Which kinds a paper-size option list holds (a bit set; 0 means kPaperListDefault).
using PaperSizeListFlags = DWORD;
inline constexpr PaperSizeListFlags kPaperListFixed = 0x1;
inline constexpr PaperSizeListFlags kPaperListCustom = 0x2;
inline constexpr PaperSizeListFlags kPaperListCommonForms = 0x4;
inline constexpr PaperSizeListFlags kPaperListLocalForms = 0x8;
inline constexpr PaperSizeListFlags kPaperListOtherCommonForms = 0x10;
inline constexpr PaperSizeListFlags kPaperListNoMacroFilter = 0x20;  // leave the "@CM_" option filter out
inline constexpr PaperSizeListFlags kPaperListDefault = 0x1F;

// The flags a list is built with: 0 stands for kPaperListDefault.
inline PaperSizeListFlags EffectivePaperListFlags(PaperSizeListFlags flags) {
    return flags == 0 ? kPaperListDefault : flags;
}

}  // namespace Kwpf
