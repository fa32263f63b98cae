/*
 * Finds strings and other resources in a comma-separated list of DLLs, trying the names in order.
 * CResourceHandler splits the list and asks the one CResourceAccess for each module, which is
 * loaded from the base folder once and then kept. The default lists come from the device
 * description through ResolveResDllName and are kept per description. ResourceLibraryLock guards
 * the module map, the base folder and these lists. The base folder must be set before the first
 * module is requested, and since it is shared, the handler that sets it last decides it for the
 * others.
 */
#include "description/resourceaccess.h"

#include "base/globals.h"
#include "base/strutil.h"
#include "description/description.h"

#include <memory>

namespace Kwpf {

namespace {

// The DLLs are opened for their resources: their imports are not loaded and DllMain is not called.
// The altered search path is defined for absolute paths only, so the base folder has to be a full
// path.
constexpr DWORD kResourceLoadFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH;
constexpr int kStringBufferSize = 8192;

// The default library lists, kept per description: the first read of a description's list
// stays for the life of the process.
struct DefaultDllLists {
    std::u16string stringList;
    std::u16string layoutList;
};
// Hold ResourceLibraryLock while using the map or a reference into it.
std::map<const CDeviceDescription_PlugIn*, DefaultDllLists>& DefaultLists() {
    static std::map<const CDeviceDescription_PlugIn*, DefaultDllLists> lists;
    return lists;
}

std::u16string TrimBlanks(const std::u16string& text) {
    size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return std::u16string();
    }
    size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

// The result has at least one name, as an empty list gives one empty name, and empty names between
// commas are kept. For "a.dll, b.dll" the comma is at 5, the next part starts at 6, and trimming
// turns " b.dll" into "b.dll".
std::vector<std::u16string> SplitDllList(const std::u16string& dllList) {
    std::vector<std::u16string> names;
    size_t start = 0;
    while (true) {
        size_t comma = dllList.find(u',', start);
        names.push_back(TrimBlanks(dllList.substr(start, comma == std::u16string::npos ? std::u16string::npos
                                                                                        : comma - start)));
        if (comma == std::u16string::npos) {
            break;
        }
        start = comma + 1;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------

CResourceAccess::~CResourceAccess() {
    CScopedSection guard(ResourceLibraryLock());
    for (auto& entry : modules_) {
        // Failed loads are stored as null and have nothing to free.
        if (entry.second != nullptr) {
            FreeLibrary(entry.second);
        }
    }
    modules_.clear();
}

CResourceAccess* CResourceAccess::GetInstance() {
    CScopedSection guard(ResourceLibraryLock());
    static std::unique_ptr<CResourceAccess> instance(new CResourceAccess());
    return instance.get();
}

// The lock is held during the load, so two threads cannot load the same DLL twice. The handle
// belongs to this object, and callers must not free it.
HMODULE CResourceAccess::GetModule(const std::u16string& name) {
    CScopedSection guard(ResourceLibraryLock());
    auto found = modules_.find(name);
    if (found != modules_.end()) {
        return found->second;
    }
    std::u16string path = baseFolder_ + u"\\" + name;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, kResourceLoadFlags);
    // A null from a failed load is stored too, so a missing DLL is tried once and not on every
    // lookup. The key is the name without the folder, so the base folder matters only on the first
    // request.
    modules_.emplace(name, module);
    return module;
}

void CResourceAccess::SetBaseFolder(const std::u16string& folder) {
    CScopedSection guard(ResourceLibraryLock());
    baseFolder_ = folder;
}

std::u16string CResourceAccess::GetBaseFolder() const {
    CScopedSection guard(ResourceLibraryLock());
    return baseFolder_;
}

// ---------------------------------------------------------------------------------------------

CResourceHandler::CResourceHandler(const std::u16string& baseFolder) : access_(CResourceAccess::GetInstance()) {
    access_->SetBaseFolder(baseFolder);
}

// With resourceId 0 the first DLL that loads is returned and resourceType is not looked at.
// Otherwise a DLL without the resource is passed over in favour of a later one.
HMODULE CResourceHandler::FindModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) {
    for (const std::u16string& name : SplitDllList(dllList)) {
        HMODULE module = access_->GetModule(name);
        if (module == nullptr) {
            continue;
        }
        if (resourceId == 0 ||
            FindResourceW(module, MAKEINTRESOURCEW(resourceId & 0xFFFF), resourceType) != nullptr) {
            return module;
        }
    }
    return nullptr;
}

void CResourceHandler::SetBaseFolder(const std::u16string& folder) { access_->SetBaseFolder(folder); }

bool CResourceHandler::LoadDefaultString(CDeviceDescription_PlugIn* description, UINT stringId,
                                         std::u16string& text) {
    // The description is consulted only until a list has been found; after that this handler
    // reuses its own copy.
    if (defaultStringList_.empty()) {
        if (!GetDefaultResourceDllName(description, "String", defaultStringList_)) {
            return false;
        }
    }
    return LoadString(defaultStringList_, stringId, text);
}

bool CResourceHandler::LoadString(const std::u16string& dllList, UINT stringId, std::u16string& text) {
    for (const std::u16string& name : SplitDllList(dllList)) {
        // Asks for the module alone, because a string ID is not a resource ID: strings are stored
        // in blocks of 16, so string 100 lies in block 100 / 16 + 1 = 7. LoadStringW has to do the
        // lookup itself.
        HMODULE module = FindModule(name, 0, nullptr);
        if (module == nullptr) {
            continue;
        }
        WCHAR buffer[kStringBufferSize];
        int length = LoadStringW(module, stringId, buffer, kStringBufferSize);
        // A length of 0 means the string is missing or empty, and the next DLL is tried. Longer
        // strings are cut to 8191 characters, leaving room for the closing NUL.
        if (length > 0) {
            text.assign(buffer, static_cast<size_t>(length));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

bool ResolveResDllName(CDXDAccess& access, const std::string& keyword, std::u16string& dllList) {
    std::string optionName;
    if (!access.GetChildValue(nullptr, keyword.c_str(), 0, optionName)) {
        return false;
    }
    DXDNODE feature;
    if (!access.FindChildByValue(nullptr, "*Feature:", "RESDLL", &feature)) {
        return false;
    }
    DXDNODE option;
    if (!access.FindChildByValue(&feature, "*Option:", optionName.c_str(), &option)) {
        return false;
    }
    std::string names;
    if (!access.GetChildValue(&option, "*Name:", 0, names)) {
        return false;
    }
    dllList = Utf8ToWString(names);
    return true;
}

bool GetDefaultResourceDllNameCached(CDXDAccess& access, const std::string& kind, std::u16string& dllList) {
    const char* keyword = nullptr;
    if (kind == "String") {
        keyword = "*DefaultStringDLL:";
    } else if (kind == "Layout") {
        keyword = "*DefaultLayoutDLL:";
    } else {
        return false;
    }
    const bool isString = (kind == "String");
    const CDeviceDescription_PlugIn* description = access.GetDescription();
    std::u16string kept;
    {
        // The map is shared by every thread; the lock is held only around its use.
        CScopedSection guard(ResourceLibraryLock());
        auto found = DefaultLists().find(description);
        if (found != DefaultLists().end()) {
            // One entry holds both lists, so it can exist with this one still empty; an empty
            // string means not read yet.
            kept = isString ? found->second.stringList : found->second.layoutList;
        }
    }
    if (kept.empty()) {
        if (!ResolveResDllName(access, keyword, kept)) {
            return false;
        }
        CScopedSection guard(ResourceLibraryLock());
        DefaultDllLists& lists = DefaultLists()[description];
        std::u16string& slot = isString ? lists.stringList : lists.layoutList;
        // The description was read without the lock, so another thread may have stored its list
        // meanwhile. The first one stored stays, and both callers return it.
        if (slot.empty()) {
            slot = kept;
        }
        kept = slot;
    }
    dllList = kept;
    return true;
}

bool GetDefaultResourceDllName(CDeviceDescription_PlugIn* description, const std::string& kind,
                               std::u16string& dllList) {
    if (description == nullptr) {
        return false;
    }
    CDXDAccess access(description);
    return GetDefaultResourceDllNameCached(access, kind, dllList);
}

}  // namespace Kwpf
