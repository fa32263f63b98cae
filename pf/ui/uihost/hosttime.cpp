// The platform's UTC moments as the host's seconds.
#include "uihost/hosttime.h"

namespace Kwpf {

time_t UtcSeconds(const SYSTEMTIME& utc) {
    std::tm broken{};
    broken.tm_year = utc.wYear - 1900;
    broken.tm_mon = utc.wMonth - 1;
    broken.tm_mday = utc.wDay;
    broken.tm_hour = utc.wHour;
    broken.tm_min = utc.wMinute;
    broken.tm_sec = utc.wSecond;
    return timegm(&broken);
}

}  // namespace Kwpf
