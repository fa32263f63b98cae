// Control interface of the stand-in image lists (for tests).
#pragma once
#include <windows.h>

#include <cstddef>

namespace KwPlat {

// Image lists made and not yet destroyed, so that a test can tell that none is left behind.
size_t CountImageLists();

}  // namespace KwPlat
