// Locating a printer's description files and loading the description once per process: from
// the compiled cache when its source hash matches, else by parsing the text files (plus the
// text generated from the pre-configuration file) and writing the cache.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "description/dxdshare.h"

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDxdImage;

// The description files of a printer's driver, in load order, and the two cache paths.
class CDxdFileInfo {
public:
    // Throws std::invalid_argument("CDxdFileInfo") when the list cannot be collected.
    explicit CDxdFileInfo(HANDLE printer);
    CDxdFileInfo(const CDxdFileInfo&) = delete;
    CDxdFileInfo& operator=(const CDxdFileInfo&) = delete;

    virtual ~CDxdFileInfo();
    virtual DWORD GetFileCount() const;
    // The full path of file i; empty when i is out of range.
    virtual std::u16string GetFileName(DWORD i) const;
    virtual DWORD GetCacheLocationCount() const;
    // 0: beside the description files; 1: the user's temporary folder; else "C:\temp\".
    virtual std::u16string GetCacheFilePath(DWORD i) const;
    // Throws std::invalid_argument("getCacheFileName") when it cannot be made.
    std::u16string GetCacheFileName() const;

    // The full path of file i (i below the count), without a copy.
    const std::u16string& GetFilePath(DWORD i) const { return files_[i]; }
    const std::u16string& GetFolder() const { return folder_; }
    HANDLE GetPrinter() const { return printer_; }
    // The first dependent file named ".cfg" (the pre-configuration file); empty when none.
    const std::u16string& GetConfigFile() const { return configFile_; }
    // The driver's name, which names its section of the pre-configuration file.
    const std::u16string& GetDriverName() const { return driverName_; }
    // False when the driver's record could not be had (every list is empty then).
    bool HasRecord() const { return hasRecord_; }

private:
    HANDLE printer_;
    bool hasRecord_ = false;
    std::u16string cacheDependent_;  // the first dependent .dxdc given with a folder
    std::u16string driverName_;
    std::vector<std::u16string> files_;
    std::u16string folder_;
    std::u16string configFile_;
};

// The process-wide description loader.
//
// Every set of description sources (the description files in load order and the .cfg) gets its
// own description, shared by every printer whose driver has those sources; a printer of another
// model never receives the description of the first model loaded. A description, once loaded, is
// never reloaded or replaced while the loader lives: a printer opened after a description file
// changed gets the description loaded before (a new process sees the change through the source
// hash, which decides only whether the compiled cache matches).
//
// The first request with a printer handle locates the printer's files; later requests with the
// same handle return the description found then, without reading anything. What the loader keeps
// for a handle goes when the handle is closed: a printer opened later under the same handle
// value is located anew. A handle whose driver cannot be asked (a closed one) gets the first
// description loaded.
class CDXDSingleton {
public:
    // Production code uses GetInstance; a separately built loader (tests) shares the
    // process-wide description lock but loads its own descriptions.
    CDXDSingleton();
    CDXDSingleton(const CDXDSingleton&) = delete;
    CDXDSingleton& operator=(const CDXDSingleton&) = delete;

    virtual ~CDXDSingleton();
    // The description of the printer's description source, loaded on first request. Throws
    // std::invalid_argument when it cannot be loaded (nothing is kept then; a later call tries
    // again). The loader owns the result.
    virtual CDeviceDescription_PlugIn* GetDescription(HANDLE printer);
    virtual DWORD ComputeSourceHash(const CDxdFileInfo& files, const std::u16string& cfgPath);

    static CDXDSingleton* GetInstance();

    // Loads the description for the most recently recorded printer (lock held by the caller).
    CDeviceDescription_PlugIn* LoadDescription();
    // Writes the image as the cache for these files: beside them, else in the temporary folder.
    bool WriteCache(CDxdImage* image, DWORD sourceHash, const CDxdFileInfo& files);

    // The printer's pre-configuration file (its first dependent ".cfg") and its driver's name,
    // from the driver files located for the description of that printer handle; both empty
    // when the driver's record cannot be had.
    void GetPreConfigFile(HANDLE printer, std::u16string& path, std::u16string& driverName);

    // Where descriptions another module of the process loaded are asked for before this loader
    // loads one itself (the driver host asks the configuration plug-in it loaded): a printer
    // the source answers for gets a description over the bytes the source keeps, which must
    // stay for the process's life. Null: none.
    void SetSharedSource(PFN_SHAREDESCRIPTION source);
    // What this loader gives another module for a printer: its description as plain data
    // (loaded now when it has none); false when it cannot be loaded.
    bool ShareDescription(HANDLE printer, SharedDescription& shared);

    // Number of descriptions built by parsing text (not read from a cache) by this loader.
    DWORD GetParseCount() const { return parseCount_; }
    DWORD GetLoadedCount() const { return static_cast<DWORD>(descriptions_.size()); }
    // Number of printer handles the loader keeps something for (a description, driver files).
    size_t GetHandleRecordCount();

private:
    std::unique_ptr<CDeviceDescription_PlugIn> Load(const CDxdFileInfo& files, const std::u16string& cfgPath,
                                                    DWORD sourceHash);
    // The driver files located for a printer handle (lock held by the caller); throws
    // std::invalid_argument as CDxdFileInfo does.
    std::shared_ptr<const CDxdFileInfo> DriverFiles(HANDLE printer);
    // Called by the platform as a printer handle closes: what was kept for it goes.
    static void OnPrinterClosed(HANDLE printer, void* loader);

    // The description over what the shared source gave for the printer; null when it gave
    // nothing (lock held by the caller).
    CDeviceDescription_PlugIn* SharedFor(HANDLE printer);

    // What tells one set of description sources from another: the driver files located (the
    // description files in load order and the pre-configuration file). The located files are
    // kept, not copied into the key.
    struct SourceKey {
        std::shared_ptr<const CDxdFileInfo> files;
        bool operator<(const SourceKey& other) const;
    };
    std::map<SourceKey, std::unique_ptr<CDeviceDescription_PlugIn>> descriptions_;
    // The first description loaded: the answer for a handle whose driver cannot be asked.
    CDeviceDescription_PlugIn* first_ = nullptr;
    PFN_SHAREDESCRIPTION sharedSource_ = nullptr;
    // Descriptions over shared images, by the image's header.
    std::map<const void*, std::unique_ptr<CDeviceDescription_PlugIn>> shared_;
    // What each printer handle's first requests found, until the handle closes: its description
    // and the driver files located from one look at the driver's record (the description, the
    // pre-configuration file and the driver's name all come from them). A driver upgrade (a new
    // record) is seen where a printer is opened anew, and a record that could not be had is
    // asked for again. Guarded by handlesLock_ alone, not by the description lock, which a
    // thread closing a printer must not wait for.
    struct HandleRecord {
        CDeviceDescription_PlugIn* description = nullptr;
        std::shared_ptr<const CDxdFileInfo> files;
    };
    std::mutex handlesLock_;
    std::unordered_map<HANDLE, HandleRecord> handles_;
    HANDLE printer_ = nullptr;
    DWORD callCount_ = 0;
    DWORD parseCount_ = 0;
};

// Formats like wvsprintfW into a 264-character buffer and discards the text; true when the
// text is shorter than 260 characters.
bool TraceFormat(const WCHAR* format, ...);

// "Software\<*RegSubKey:>" of the printer's description, relative to the current user's hive;
// "Software\Undefined\Print Driver Data" when the description has no such entry.
std::u16string GetUserRegistryRoot(HANDLE printer);

}  // namespace Kwpf
