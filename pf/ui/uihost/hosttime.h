// The platform's clock in the host's terms: a UTC moment as the platform gives it, as seconds
// since 1970-01-01 UTC, which the host's own calls turn into its local time.
#pragma once
#include <windows.h>

#include <ctime>

namespace Kwpf {

time_t UtcSeconds(const SYSTEMTIME& utc);

}  // namespace Kwpf
