/*
 * Answers repeated questions about a feature's attributes from one map per cached keyword and asks
 * the description only on a miss. GetCachedFeatureAttribute tries Lookup, then reads the
 * description and hands the text to Store. The maps keep bare pointers to the description's texts,
 * so ForgetDescription has to drop them when the description goes. One process-wide lock guards
 * the maps, while the atomic liveInstance tells whether the cache object still exists.
 */
#include "description/attributecache.h"

#include "base/globals.h"
#include "description/description.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace Kwpf {

namespace {

// The cache while it lives: descriptions may still go after it at the end of the process.
std::atomic<CAttributeCache_Singleton*> liveInstance{nullptr};

}  // namespace

CAttributeCache_Singleton* CAttributeCache_Singleton::GetInstance() {
    CScopedSection guard(AttributeCacheLock());
    static std::unique_ptr<CAttributeCache_Singleton> instance(new CAttributeCache_Singleton());
    liveInstance = instance.get();
    return instance.get();
}

CAttributeCache_Singleton::~CAttributeCache_Singleton() {
    // Clears the pointer only if it still names this object; from then on ForgetDescription finds
    // null and leaves the destroyed maps alone.
    CAttributeCache_Singleton* self = this;
    liveInstance.compare_exchange_strong(self, nullptr);
}

void CAttributeCache_Singleton::ForgetDescription(const CDeviceDescription_PlugIn* description) {
    // This early test spares the lock when there is no cache. The pointer is loaded again under
    // the lock because it may have changed in between.
    if (description == nullptr || liveInstance == nullptr) {
        return;
    }
    CScopedSection guard(AttributeCacheLock());
    CAttributeCache_Singleton* cache = liveInstance.load();
    if (cache == nullptr) {
        return;
    }
    // Keys sort by description first: its entries lie together in every map.
    for (auto& entries : cache->maps_) {
        // Node index 0 is the smallest possible, so the description's keys begin here.
        const auto first = entries.lower_bound(Key(description, 0));
        auto last = first;
        while (last != entries.end() && last->first.first == description) {
            ++last;
        }
        entries.erase(first, last);
    }
}

int CAttributeCache_Singleton::MapOfKeyword(const char* keyword) {
    if (keyword == nullptr) {
        return 0;
    }
    struct KeywordMap {
        const char* keyword;
        int map;
    };
    static const KeywordMap kMaps[] = {
        {"*OEMDataType:", 1}, {"*Featuretype:", 2}, {"*GPDKeywordMap:", 3},   {"*PPDKeywordMap:", 3},
        {"*InputType:", 4},   {"*Security:", 5},    {"*DataType:", 6},        {"*FeatureProperty:", 7},
    };
    for (const KeywordMap& entry : kMaps) {
        if (std::strcmp(entry.keyword, keyword) == 0) {
            return entry.map;
        }
    }
    return 0;
}

void CAttributeCache_Singleton::Store(const CDeviceDescription_PlugIn* description, const DXDNODE* node,
                                      const char* keyword, const char* value) {
    int map = MapOfKeyword(keyword);
    if (map == 0 || node == nullptr) {
        return;
    }
    CScopedSection guard(AttributeCacheLock());
    // Map numbers start at 1 and array positions at 0: "*Security:" is map 5 and lies in maps_[4].
    maps_[static_cast<size_t>(map - 1)].emplace(Key(description, node->index), value);
}

const char* CAttributeCache_Singleton::Lookup(const CDeviceDescription_PlugIn* description, const DXDNODE* node,
                                              const char* keyword) {
    int map = MapOfKeyword(keyword);
    if (map == 0 || node == nullptr) {
        return nullptr;
    }
    CScopedSection guard(AttributeCacheLock());
    const auto& entries = maps_[static_cast<size_t>(map - 1)];
    auto found = entries.find(Key(description, node->index));
    return found == entries.end() ? nullptr : found->second;
}

const char* GetCachedFeatureAttribute(CDeviceDescription_PlugIn* description, const DXDNODE* node,
                                      const char* keyword) {
    if (description == nullptr || keyword == nullptr) {
        return nullptr;
    }
    CAttributeCache_Singleton* cache = CAttributeCache_Singleton::GetInstance();
    if (const char* cached = cache->Lookup(description, node, keyword)) {
        return cached;
    }
    // The cache lock is not held during this read, so two threads may both miss and read; the
    // first Store stays. A missing attribute is not remembered, and a keyword without a map is
    // read from the description each time.
    const char* value = nullptr;
    DWORD size = 0;
    if (FAILED(description->GetChildValue(node, &value, &size, keyword, 0)) || value == nullptr) {
        return nullptr;
    }
    cache->Store(description, node, keyword, value);
    return value;
}

}  // namespace Kwpf
