// What the scripted user changes of the mouse's state.
#pragma once
#include <windows.h>

namespace KwPlatInternal {

// A mouse button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) pressed or released.
void SetMouseButton(int vk, bool down);
// The cursor's position in screen coordinates.
void SetMouseCursor(POINT screen);
// No button down, the cursor at (0, 0), no capture.
void ResetMouseState();

}  // namespace KwPlatInternal
