// Paper-size record comparison and kind texts.
#include "paper/papersizerecord.h"

namespace Kwpf {

const char* SelectedFormTypeText(PaperSizeKind kind) {
    switch (kind) {
        case PaperSizeKind::Fixed: return "Fixed";
        case PaperSizeKind::Common: return "Common";
        case PaperSizeKind::Local: return "Local";
        case PaperSizeKind::Custom: return "Custom";
    }
    return nullptr;
}

bool PaperSizeEntry::operator==(const PaperSizeEntry& other) const {
    // The shown text of a user form is derived from its name and size, so it takes no part.
    return id == other.id && width == other.width && length == other.length &&
           imageableArea[0] == other.imageableArea[0] && imageableArea[1] == other.imageableArea[1] &&
           imageableArea[2] == other.imageableArea[2] && imageableArea[3] == other.imageableArea[3] &&
           kind == other.kind && keyword == other.keyword && displayName == other.displayName &&
           formFlags == other.formFlags && formPaperType == other.formPaperType;
}

}  // namespace Kwpf
