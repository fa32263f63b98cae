// INI profiles.
#pragma once
#include "win/types.h"
