// Resource libraries: strings, icons, bitmaps.
#pragma once
#include "win/types.h"
