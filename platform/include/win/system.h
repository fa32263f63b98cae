// System information, time, user and folders.
#pragma once
#include "win/types.h"
