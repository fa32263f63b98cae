// Resource libraries named by the device description: loaded once per process as data files,
// and searched for strings and other resources by number.
#pragma once
#include <windows.h>

#include <map>
#include <vector>
#include <string>

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDXDAccess;

// The process-wide registry of loaded resource libraries and of the folder they come from.
// A library that could not be loaded stays in the map with a null handle and is never tried
// again.
class CResourceAccess {
public:
    virtual ~CResourceAccess();

    // The registry, created on first use under the resource-library lock.
    static CResourceAccess* GetInstance();

    // The module of the library "<base folder>\<name>", loaded as a data library the first
    // time the name is asked for; null when it cannot be loaded (then or earlier).
    HMODULE GetModule(const std::u16string& name);
    void SetBaseFolder(const std::u16string& folder);
    std::u16string GetBaseFolder() const;

    CResourceAccess(const CResourceAccess&) = delete;
    CResourceAccess& operator=(const CResourceAccess&) = delete;

private:
    CResourceAccess() = default;

    std::u16string baseFolder_;
    std::map<std::u16string, HMODULE> modules_;
};

class IResourceHandler {
public:
    virtual ~IResourceHandler() = default;
    // The first library of the list that is loaded and, when the id is not 0, holds a resource
    // of that id (low 16 bits) and type; null when none does.
    virtual HMODULE FindModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) = 0;
    virtual void SetBaseFolder(const std::u16string& folder) = 0;
    // A string of the description's default string libraries ("*DefaultStringDLL:").
    virtual bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT stringId,
                                   std::u16string& text) = 0;
    // The string from the first library of the list that has it; the output is written only
    // on success.
    virtual bool LoadString(const std::u16string& dllList, UINT stringId, std::u16string& text) = 0;
};

// A handle on the process-wide registry, one per user object; not shared between threads.
class CResourceHandler : public IResourceHandler {
public:
    // Every new handler sets the process-wide base folder.
    explicit CResourceHandler(const std::u16string& baseFolder);
    ~CResourceHandler() override = default;

    HMODULE FindModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) override;
    void SetBaseFolder(const std::u16string& folder) override;
    bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT stringId,
                           std::u16string& text) override;
    bool LoadString(const std::u16string& dllList, UINT stringId, std::u16string& text) override;

private:
    CResourceAccess* access_;
    std::u16string defaultStringList_;
};

// The names of a library list: split at ",", blanks around each name removed. An empty list
// gives one empty name.
std::vector<std::u16string> SplitDllList(const std::u16string& dllList);

// The library list named by a top-level keyword ("*DefaultStringDLL:", "*DefaultLayoutDLL:"):
// the keyword's value is an option of the feature "RESDLL", whose "*Name:" is the list.
bool ResolveResDllName(CDXDAccess& access, const std::string& keyword, std::u16string& dllList);
// The default list of a kind ("String" or "Layout"), read once per description and then kept.
bool GetDefaultResourceDllNameCached(CDXDAccess& access, const std::string& kind, std::u16string& dllList);
bool GetDefaultResourceDllName(CDeviceDescription_PlugIn* description, const std::string& kind,
                               std::u16string& dllList);

}  // namespace Kwpf
