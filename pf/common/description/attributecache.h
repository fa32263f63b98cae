// Process-wide cache of the per-feature attribute values that the settings stores read for
// every feature (storage location, feature type, keyword maps, input type, security, data type,
// feature property).
#pragma once
#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <utility>

namespace Kwpf {

class CDeviceDescription_PlugIn;
struct DXDNODE;

// A process may hold several descriptions (one per description source), and node indexes are
// only unique inside one of them, so every entry is keyed by its description and node index.
// The values are the description's own texts: a description's entries go with it (a changed
// description is reloaded in the same process, possibly at the same address).
class CAttributeCache_Singleton {
public:
    // The cache, created on first use under the attribute-cache lock.
    static CAttributeCache_Singleton* GetInstance();
    // Drops every entry of the description; called when the description goes. Nothing happens
    // when the cache was never made or is already gone.
    static void ForgetDescription(const CDeviceDescription_PlugIn* description);

    virtual ~CAttributeCache_Singleton();
    // Enters {node -> value} in the keyword's map; a node already there keeps its first value;
    // a keyword without a map stores nothing. The value belongs to the description.
    virtual void Store(const CDeviceDescription_PlugIn* description, const DXDNODE* node, const char* keyword,
                       const char* value);
    // The stored value, or null.
    virtual const char* Lookup(const CDeviceDescription_PlugIn* description, const DXDNODE* node,
                               const char* keyword);

    // The map of a keyword (1 to 7), 0 when the keyword is not cached.
    static int MapOfKeyword(const char* keyword);

    CAttributeCache_Singleton(const CAttributeCache_Singleton&) = delete;
    CAttributeCache_Singleton& operator=(const CAttributeCache_Singleton&) = delete;

protected:
    CAttributeCache_Singleton() = default;

private:
    using Key = std::pair<const CDeviceDescription_PlugIn*, DWORD>;
    std::array<std::map<Key, const char*>, 7> maps_;
};

// The value of the first child entry with the keyword below the feature node, read from the
// description once and then answered from the cache; null when the node has no such entry.
const char* GetCachedFeatureAttribute(CDeviceDescription_PlugIn* description, const DXDNODE* node,
                                      const char* keyword);

}  // namespace Kwpf
