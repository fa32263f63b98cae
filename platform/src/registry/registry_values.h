// Every value of one registry key at once, for the callers inside the platform that answer with
// all of a key's values (the spooler's enumeration of printer data).
#pragma once
#include "kernel/platform_internal.h"

#include <functional>
#include <string>
#include <string_view>

namespace KwPlatInternal {

// One value as the registry holds it; the views live only during the visit.
struct RegistryValueView {
    std::u16string_view name;
    DWORD type;
    std::string_view data;
};

// Calls `visit` once with the values of the key `subKey` below `key` in their order of
// enumeration (what RegEnumValueW gives index by index), under one look at the hive and with the
// registry held, so `visit` must not call into the registry. The key is opened with `access` as
// RegOpenKeyExW would open it; its status when that fails (and then no visit).
LSTATUS VisitRegistryValues(HKEY key, const char16_t* subKey, REGSAM access,
                            const std::function<void(const RegistryValueView*, size_t)>& visit);

}  // namespace KwPlatInternal
