// The layout check: what a person would see wrong in a window as the stand-in paints it, and a
// walk that shows every page and dialog a window can open and checks each.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KwPlat {

// One fault found in a window. Rules (the `rule` text):
//   "text cut"         a text does not fit its control (or its item) or is clipped by a parent
//   "text shortened"   a text was shortened with an ellipsis to fit
//   "outside parent"   a control does not lie inside its parent's client area
//   "overlap"          two shown controls overlap where the template did not put them so
//   "unreachable"      rows, columns or tabs beyond the view without a way to scroll to them,
//                      or a selection out of view
//   "picture outside"  an icon or picture drawn outside its control or its item
//   "picture over text" an icon drawn over a text
//   "placeholder picture" a static control showing a bitmap of one colour inside its edge
//   "title"            a text that reads "unknown", shows a raw '&', a placeholder ("%s"), an
//                      id of the description or a doubled ellipsis
//   "label"            a label ending in ':' with no control beside or below it, or a label
//                      that repeats the text of the control beside it
//   "disabled"         a disabled control drawn in the colours of an enabled one
struct LayoutFinding {
    std::string where;    // the page or dialog, as the walk names it
    int controlId = 0;    // 0 for the window checked itself
    std::string control;  // the control's class
    RECT rect{};          // the control's rectangle in the window checked, in pixels
    std::string rule;
    std::string detail;   // the text, the other control ...
};

// Paints the window's top-level tree and checks what was painted and the controls shown below
// `window`. The findings' rectangles are relative to `window`.
std::vector<LayoutFinding> CheckLayout(HWND window, const std::string& where);

// "WHERE: #ID Class (x,y wxh): rule: detail"
std::string DescribeFinding(const LayoutFinding& finding);

// Walks what a person can reach from the window on top, acting only through the scripted user:
// every page of a property sheet, every tab of a tab control, every item of a tree page, and
// every dialog a push button or a menu entry behind it opens (each dialog walked once by its
// title, then cancelled), checking each state with CheckLayout. Message boxes get their default
// answer, file dialogs are cancelled. Settings change as the buttons and items are tried: walk
// a sheet that is cancelled afterwards.
struct LayoutWalk {
    std::vector<LayoutFinding> findings;  // each distinct finding once, where first seen
    std::vector<std::string> visited;     // the states checked, in order
};
LayoutWalk WalkLayout(HWND top, const std::string& where);

}  // namespace KwPlat
