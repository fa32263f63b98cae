// The display's resolution as a test sets it: the screen and window contexts made from then on
// (and memory contexts compatible with the screen) report it; printer contexts keep theirs.
#include "gdi/gdi_internal.h"

#include <kwplat/drag.h>

#include <atomic>

namespace {

// 0: not set, the contexts' defaults stay.
std::atomic<int> g_dpiX{0};
std::atomic<int> g_dpiY{0};

}  // namespace

namespace KwPlatInternal {

void ApplyScreenResolution(int& dpiX, int& dpiY) {
    const int x = g_dpiX.load();
    const int y = g_dpiY.load();
    if (x > 0 && y > 0) {
        dpiX = x;
        dpiY = y;
    }
}

}  // namespace KwPlatInternal

namespace KwPlat {

bool SetScreenResolution(int dpiX, int dpiY) {
    if (dpiX <= 0 || dpiY <= 0) return false;
    g_dpiX = dpiX;
    g_dpiY = dpiY;
    return true;
}

void ResetScreenResolution() {
    g_dpiX = 0;
    g_dpiY = 0;
}

}  // namespace KwPlat
