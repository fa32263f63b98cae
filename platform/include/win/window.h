// Windows without a screen.
#pragma once
#include "win/types.h"
