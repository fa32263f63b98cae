// The colour and font choosers: answered from queues the scripted user fills, checked as the
// dialogs would check them, and recorded.
#include <windows.h>

#include <kwplat/user.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "window/window_internal.h"

namespace {

// One mutex guards all four containers. Answers leave from the front of their queue as dialogs
// take them, while records pile up until ClearChooserAnswers.
struct Choosers {
    std::mutex lock;
    std::deque<std::optional<uint32_t>> colours;  // nullopt: Cancel
    std::deque<std::optional<KwPlat::FontChoice>> fonts;
    std::vector<KwPlat::ColorDialogRecord> colourDialogs;
    std::vector<KwPlat::FontDialogRecord> fontDialogs;
};

// The local static is built on the first call, so it is ready even if another file's static
// initialiser queues an answer.
Choosers& State() {
    static Choosers state;
    return state;
}

// The extended error CommDlgExtendedError reports (shared with the file dialogs' code).
void SetExtendedError(DWORD code) {
    KwPlatInternal::SetCommDlgError(code);
}

// The caller must hold the lock. An empty queue and a queued Cancel both come back as nullopt, so
// a dialog nobody scripted behaves as if cancelled.
template <typename T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
}

// The top bit marks that a face was seen at all, since a font that is neither raster, device nor
// TrueType has type 0. Returning 0 ends the enumeration at the first match.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
    *reinterpret_cast<DWORD*>(found) = type | 0x80000000u;
    return 0;
}

// Whether the machine offers the face; its font type (TRUETYPE_FONTTYPE ...) when it does.
bool FaceExists(const std::u16string& face, DWORD& type) {
    DWORD found = 0;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesW(dc, face.c_str(), FoundFace, reinterpret_cast<LPARAM>(&found));
    ReleaseDC(nullptr, dc);
    type = found & 0x7FFFFFFFu;
    return found != 0;
}

}  // namespace

BOOL ChooseColorW(LPCHOOSECOLORW lpcc) {
    SetExtendedError(0);
    if (!lpcc || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!lpcc->lpCustColors || (lpcc->hwndOwner && !IsWindow(lpcc->hwndOwner))) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    KwPlat::ColorDialogRecord record;
    record.owner = lpcc->hwndOwner;
    record.flags = lpcc->Flags;
    record.initial = lpcc->rgbResult;
    // The caller's array must hold 16 colours, as all of them are read whatever the answer.
    record.customColors.assign(lpcc->lpCustColors, lpcc->lpCustColors + 16);
    // Held to the end, so that taking the answer and recording it are one step and the records
    // keep the order of the answers. Calls refused above use up no answer and leave no record.
    std::lock_guard<std::mutex> g(State().lock);
    const std::optional<uint32_t> answer = NextAnswer(State().colours);
    if (answer) {
        // Only the colour's red, green and blue bytes are a colour.
        record.chosen = true;
        // An answer of 0xFF102030 is recorded and returned as 0x00102030.
        record.result = *answer & 0x00FFFFFFu;
        lpcc->rgbResult = record.result;
    }
    State().colourDialogs.push_back(record);
    return record.chosen ? TRUE : FALSE;
}

BOOL ChooseFontW(LPCHOOSEFONTW lpcf) {
    SetExtendedError(0);
    if (!lpcf || lpcf->lStructSize != sizeof(CHOOSEFONTW)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!lpcf->lpLogFont || (lpcf->hwndOwner && !IsWindow(lpcf->hwndOwner))) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    const bool limited = (lpcf->Flags & CF_LIMITSIZE) != 0;
    // The two sizes count only under CF_LIMITSIZE; equal ones are accepted and allow a single
    // size.
    if (limited && lpcf->nSizeMax < lpcf->nSizeMin) {
        SetExtendedError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    KwPlat::FontDialogRecord record;
    record.owner = lpcf->hwndOwner;
    record.flags = lpcf->Flags;
    if (lpcf->Flags & CF_INITTOLOGFONTSTRUCT) {
        const WCHAR* face = lpcf->lpLogFont->lfFaceName;
        // The search stops at LF_FACESIZE, so a name filling the array without a terminator is not
        // read past its end.
        record.initialFace.assign(face, std::find(face, face + LF_FACESIZE, u'\0'));
        record.initialHeight = lpcf->lpLogFont->lfHeight;
    }
    if (limited) {
        record.sizeMin = lpcf->nSizeMin;
        record.sizeMax = lpcf->nSizeMax;
    }
    std::optional<KwPlat::FontChoice> answer;
    {
        // The lock is dropped before the fonts are enumerated and taken again to record, so
        // concurrent calls may be recorded in a different order from their answers.
        std::lock_guard<std::mutex> g(State().lock);
        answer = NextAnswer(State().fonts);
    }
    DWORD type = 0;
    if (answer) {
        // What the dialog itself would not let the person confirm.
        const bool exists = FaceExists(answer->face, type);
        // The first failing test sets the note. A refused answer is already off the queue, and the
        // caller sees FALSE with extended error 0, just as for Cancel; only the note tells them
        // apart. The length limit also leaves room for the terminator when the name is copied
        // below.
        if (answer->face.empty() || answer->face.size() >= LF_FACESIZE) {
            record.note = "no face name that fits a LOGFONTW";
        } else if (answer->pointSize <= 0) {
            record.note = "no size";
        } else if (limited && (answer->pointSize < lpcf->nSizeMin * 10 || answer->pointSize > lpcf->nSizeMax * 10)) {
            record.note = "size outside the allowed range";
        } else if ((lpcf->Flags & CF_FORCEFONTEXIST) && !exists) {
            record.note = "face not installed";
        } else if ((lpcf->Flags & CF_TTONLY) && !(exists && (type & TRUETYPE_FONTTYPE))) {
            record.note = "not a TrueType face";
        }
    }
    if (answer && record.note.empty()) {
        record.chosen = true;
        record.result = *answer;
        const bool effects = (lpcf->Flags & CF_EFFECTS) != 0;
        // Without CF_EFFECTS the record drops the effects and the caller's rgbColors stays
        // untouched.
        if (!effects) {
            record.result.underline = record.result.strikeOut = false;
            record.result.colour = 0;
        }
        // Fields not assigned below, such as the character set, keep the caller's values. For the
        // height, 110 (11 points) gives 14.67, which MulDiv rounds to 15, stored as -15; the minus
        // sign asks for character height rather than cell height.
        LOGFONTW& font = *lpcf->lpLogFont;
        std::fill(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0');
        std::copy(answer->face.begin(), answer->face.end(), font.lfFaceName);
        // Tenths of a point at 96 dots per inch, as a character height.
        font.lfHeight = -MulDiv(answer->pointSize, 96, 720);
        font.lfWidth = 0;
        font.lfWeight = answer->weight;
        font.lfItalic = answer->italic ? 1 : 0;
        font.lfUnderline = record.result.underline ? 1 : 0;
        font.lfStrikeOut = record.result.strikeOut ? 1 : 0;
        lpcf->iPointSize = answer->pointSize;
        if (effects) lpcf->rgbColors = record.result.colour & 0x00FFFFFFu;
        WORD fontType = SCREEN_FONTTYPE;
        // A weight of 600 still counts as regular; bold starts at FW_BOLD, 700.
        fontType |= answer->weight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
        if (answer->italic) fontType |= ITALIC_FONTTYPE;
        lpcf->nFontType = fontType;
    }
    std::lock_guard<std::mutex> g(State().lock);
    State().fontDialogs.push_back(record);
    return record.chosen ? TRUE : FALSE;
}

namespace KwPlat {

// Each call answers one later dialog, in the order queued.
void AnswerColorDialog(uint32_t colour) {
    std::lock_guard<std::mutex> g(State().lock);
    State().colours.push_back(colour);
}

void CancelColorDialog() {
    std::lock_guard<std::mutex> g(State().lock);
    State().colours.push_back(std::nullopt);
}

// Returns a copy made under the lock, so later dialogs do not change what the caller holds.
std::vector<ColorDialogRecord> GetColorDialogs() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().colourDialogs;
}

// Nothing is checked here; an unusable font is refused only when ChooseFontW takes it.
void AnswerFontDialog(const FontChoice& font) {
    std::lock_guard<std::mutex> g(State().lock);
    State().fonts.push_back(font);
}

void CancelFontDialog() {
    std::lock_guard<std::mutex> g(State().lock);
    State().fonts.push_back(std::nullopt);
}

std::vector<FontDialogRecord> GetFontDialogs() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().fontDialogs;
}

}  // namespace KwPlat

namespace KwPlatInternal {

// Drops unused answers along with the records, so neither carries over into what runs next.
void ClearChooserAnswers() {
    std::lock_guard<std::mutex> g(State().lock);
    State().colours.clear();
    State().fonts.clear();
    State().colourDialogs.clear();
    State().fontDialogs.clear();
}

}  // namespace KwPlatInternal
