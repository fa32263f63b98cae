#include "description/dxdloader.h"

#include <algorithm>
#include <cstdarg>
#include <string_view>
#include <new>
#include <stdexcept>

#include <kwplat/files.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/files.h"
#include "base/globals.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "description/preconfig.h"

namespace Kwpf {

namespace {

class CDescriptionLockScope {
public:
    CDescriptionLockScope() : section_(&DescriptionLock().m_cs) { EnterCriticalSection(section_); }
    ~CDescriptionLockScope() { LeaveCriticalSection(section_); }
    CDescriptionLockScope(const CDescriptionLockScope&) = delete;
    CDescriptionLockScope& operator=(const CDescriptionLockScope&) = delete;

private:
    LPCRITICAL_SECTION section_;
};

std::u16string NameOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

const char16_t kFallbackTemp[] = u"C:\\temp\\";

// ASCII letters compared without case, as file extensions are.
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CDxdFileInfo

CDxdFileInfo::CDxdFileInfo(HANDLE printer) : printer_(printer) {
    try {
        CDriverInfo3 driver(printer);
        const DRIVER_INFO_3W* info = driver.GetInfo();
        hasRecord_ = info != nullptr;
        if (info && info->pName) {
            driverName_ = info->pName;
        }
        // One pass over the record (it lists every file of the driver folder): .dxdb and .dxd
        // in list order, then .dxdt, then .dxds; the first .cfg; the first .dxdc given with a
        // folder.
        std::vector<std::u16string> overlays, sources;
        if (info && info->pDependentFiles) {
            for (const WCHAR* p = info->pDependentFiles; *p;) {
                const size_t length = std::char_traits<char16_t>::length(p);
                const std::u16string_view file(p, length);
                p += length + 1;
                const size_t dot = file.rfind(u'.');
                if (dot == std::u16string_view::npos) {
                    continue;
                }
                const std::u16string_view extension = file.substr(dot);
                if (EqualsAsciiNoCase(extension, u".dxdb") || EqualsAsciiNoCase(extension, u".dxd")) {
                    files_.emplace_back(file);
                } else if (EqualsAsciiNoCase(extension, u".dxdt")) {
                    overlays.emplace_back(file);
                } else if (EqualsAsciiNoCase(extension, u".dxds")) {
                    sources.emplace_back(file);
                } else if (EqualsAsciiNoCase(extension, u".cfg")) {
                    if (configFile_.empty()) configFile_ = file;
                } else if (EqualsAsciiNoCase(extension, u".dxdc")) {
                    if (cacheDependent_.empty() && file.find(u'\\') != std::u16string_view::npos) {
                        cacheDependent_ = file;
                    }
                }
            }
        }
        files_.reserve(files_.size() + overlays.size() + sources.size());
        for (auto& file : overlays) files_.push_back(std::move(file));
        for (auto& file : sources) files_.push_back(std::move(file));
        if (!files_.empty()) {
            const size_t slash = files_[0].rfind(u'\\');
            if (slash != std::u16string::npos) {
                folder_ = files_[0].substr(0, slash + 1);
            }
        }
    } catch (const std::bad_alloc&) {
        throw std::invalid_argument("CDxdFileInfo");
    }
}

CDxdFileInfo::~CDxdFileInfo() = default;

DWORD CDxdFileInfo::GetFileCount() const { return static_cast<DWORD>(files_.size()); }

std::u16string CDxdFileInfo::GetFileName(DWORD i) const {
    return i < files_.size() ? files_[i] : std::u16string();
}

DWORD CDxdFileInfo::GetCacheLocationCount() const { return 2; }

// From the driver record the locator read, so that a lookup reads the record once.
std::u16string CDxdFileInfo::GetCacheFileName() const {
    try {
        if (!cacheDependent_.empty()) {
            return NameOf(cacheDependent_);
        }
        return driverName_ + u".dxdc";
    } catch (const std::bad_alloc&) {
        throw std::invalid_argument("getCacheFileName");
    }
}

std::u16string CDxdFileInfo::GetCacheFilePath(DWORD i) const {
    const std::u16string name = GetCacheFileName();
    if (i == 0) {
        return folder_ + name;
    }
    if (i == 1) {
        std::vector<WCHAR> buffer(8192, 0);
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0 || length >= buffer.size()) {
            return kFallbackTemp + name;
        }
        return std::u16string(buffer.data(), length) + name;
    }
    return kFallbackTemp + name;
}

// ---------------------------------------------------------------------------------------------
// CDXDSingleton

CDXDSingleton::CDXDSingleton() { KwPlat::AddPrinterClosedCallback(&CDXDSingleton::OnPrinterClosed, this); }

CDXDSingleton::~CDXDSingleton() {
    KwPlat::RemovePrinterClosedCallback(&CDXDSingleton::OnPrinterClosed, this);
    if (IsLoadTimeObjectBuilt(ELoadTimeObject::DescriptionLock)) {
        CDescriptionLockScope scope;
        descriptions_.clear();
        shared_.clear();
    } else {
        descriptions_.clear();
        shared_.clear();
    }
}

CDXDSingleton* CDXDSingleton::GetInstance() {
    CDescriptionLockScope scope;
    static CDXDSingleton instance;
    return &instance;
}

namespace {

// What a look at one input gives: enough for the source hash.
struct InputStamp {
    DWORD attributes = 0;
    DWORD writeTimeLow = 0;
    DWORD sizeLow = 0;
    bool found = false;
};

// A path looked at directly: one with a folder and a name after its last backslash, without a
// pattern character or a slash. Any other (which FindFirstFileW may read as a pattern) is looked
// up through FindFirstFileW.
// Whether a unit of the text is '*', '?' or '/': with SSE2, eight units at a time (most of a
// path is the driver folder's long name).
bool HasWildcardOrSlash(const char16_t* text, size_t length) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i star = _mm_set1_epi16(static_cast<short>(u'*'));
    const __m128i question = _mm_set1_epi16(static_cast<short>(u'?'));
    const __m128i slash = _mm_set1_epi16(static_cast<short>(u'/'));
    for (; length - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, star), _mm_cmpeq_epi16(units, question)),
                                          _mm_cmpeq_epi16(units, slash));
        if (_mm_movemask_epi8(hits) != 0) return true;
    }
#endif
    for (; i < length; ++i) {
        if (text[i] == u'*' || text[i] == u'?' || text[i] == u'/') return true;
    }
    return false;
}

bool IsPlainPath(const std::u16string& path) {
    if (HasWildcardOrSlash(path.data(), path.size())) return false;
    const size_t slash = path.rfind(u'\\');
    return slash != std::u16string::npos && slash + 1 < path.size();
}

// A look at each input by its path, as FindFirstFileW reports a file of that name: the plain
// paths in one call for all of them, any other on its own.
std::vector<InputStamp> StampInputs(const std::vector<const std::u16string*>& paths) {
    std::vector<InputStamp> stamps(paths.size());
    std::vector<std::u16string> plain;
    std::vector<size_t> plainAt;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string& path = *paths[i];
        if (path.empty()) {
            continue;
        }
        if (IsPlainPath(path)) {
            plain.push_back(path);
            plainAt.push_back(i);
            continue;
        }
        WIN32_FIND_DATAW data;
        if (FindFile(reinterpret_cast<LPCWSTR>(path.c_str()), &data)) {
            stamps[i] = InputStamp{data.dwFileAttributes, data.ftLastWriteTime.dwLowDateTime, data.nFileSizeLow, true};
        }
    }
    std::vector<KwPlat::FileLook> looks;
    KwPlat::GetFilesAttributesEx(plain, looks);
    for (size_t k = 0; k < plain.size(); ++k) {
        if (looks[k].found) {
            const WIN32_FILE_ATTRIBUTE_DATA& data = looks[k].data;
            stamps[plainAt[k]] = InputStamp{data.dwFileAttributes, data.ftLastWriteTime.dwLowDateTime, data.nFileSizeLow, true};
        }
    }
    return stamps;
}

// The inner hash of one input: its name, attributes, write time and size as its folder lists
// them (the contents are never read); 0 for a file that does not exist.
DWORD InputHash(const std::u16string& path, const InputStamp& stamp) {
    CMyHash inner;
    if (stamp.found) {
        const size_t slash = path.rfind(u'\\');
        if (slash != std::u16string::npos) {
            // The name is the path's tail: a NUL-terminated string of its own, hashed in one call.
            inner.AddString(path.c_str() + slash + 1);
        }
        inner.AddDword(stamp.attributes);
        inner.AddDword(stamp.writeTimeLow);
        inner.AddDword(stamp.sizeLow);
    }
    return inner.GetValue();
}

}  // namespace

// Each input is looked at by its path: the printer's own files, however many other files its
// driver folder holds.
DWORD CDXDSingleton::ComputeSourceHash(const CDxdFileInfo& files, const std::u16string& cfgPath) {
    std::vector<const std::u16string*> paths;
    paths.reserve(files.GetFileCount() + 1);
    for (DWORD i = 0; i < files.GetFileCount(); ++i) {
        paths.push_back(&files.GetFilePath(i));
    }
    paths.push_back(&cfgPath);
    const std::vector<InputStamp> stamps = StampInputs(paths);
    CMyHash outer;
    for (size_t i = 0; i < paths.size(); ++i) {
        outer.AddDword(InputHash(*paths[i], stamps[i]));
    }
    return outer.GetValue();
}

bool CDXDSingleton::SourceKey::operator<(const SourceKey& other) const {
    const DWORD count = files->GetFileCount(), otherCount = other.files->GetFileCount();
    if (count != otherCount) return count < otherCount;
    for (DWORD i = 0; i < count; ++i) {
        const int order = files->GetFilePath(i).compare(other.files->GetFilePath(i));
        if (order != 0) return order < 0;
    }
    return files->GetConfigFile() < other.files->GetConfigFile();
}

CDeviceDescription_PlugIn* CDXDSingleton::GetDescription(HANDLE printer) {
    const DWORD before = GetTickCount();
    CDescriptionLockScope scope;
    printer_ = printer;
    const DWORD call = ++callCount_;

    // A printer handle that was answered before gets the same description again without a
    // look at the driver's record.
    CDeviceDescription_PlugIn* description = nullptr;
    {
        const std::lock_guard<std::mutex> handles(handlesLock_);
        auto known = handles_.find(printer);
        if (known != handles_.end()) {
            description = known->second.description;
        }
    }
    if (!description) {
        description = sharedSource_ ? SharedFor(printer) : nullptr;
        if (!description) {
            description = LoadDescription();
        }
        // Kept only for a printer that is open: a closed handle's value may name another
        // printer later, and no close would ever drop what was kept for it.
        if (DriverFiles(printer)->HasRecord()) {
            const std::lock_guard<std::mutex> handles(handlesLock_);
            handles_[printer].description = description;
        }
    }
    const DWORD after = GetTickCount();
    TraceFormat(u"%d, 0x%x, %d, %d, %d", static_cast<int>(call),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(printer)), static_cast<int>(before),
                static_cast<int>(after), static_cast<int>(after - before));
    return description;
}

void CDXDSingleton::SetSharedSource(PFN_SHAREDESCRIPTION source) {
    CDescriptionLockScope scope;
    sharedSource_ = source;
}

CDeviceDescription_PlugIn* CDXDSingleton::SharedFor(HANDLE printer) {
    SharedDescription given{};
    given.size = sizeof given;
    if (!sharedSource_(printer, &given) || !given.header) {
        return nullptr;
    }
    auto known = shared_.find(given.header);
    if (known != shared_.end()) {
        return known->second.get();
    }
    auto image = std::make_unique<CDxdImage>();
    if (!image->ViewShared(given.header, given.nodes, given.offsets, given.pool)) {
        return nullptr;
    }
    auto description = std::make_unique<CDeviceDescription_PlugIn_bin>(image.release());
    if (given.baseFolder) {
        description->SetBaseFolder(given.baseFolder);
    }
    description->SetSourceHash(given.sourceHash);
    CDeviceDescription_PlugIn* answer = description.get();
    shared_.emplace(given.header, std::move(description));
    return answer;
}

bool CDXDSingleton::ShareDescription(HANDLE printer, SharedDescription& shared) {
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = GetDescription(printer);
    } catch (const std::exception&) {
        return false;
    }
    auto* bin = dynamic_cast<CDeviceDescription_PlugIn_bin*>(description);
    const CDxdImage* image = bin ? bin->GetImage() : nullptr;
    if (!image || !image->GetHeader() || image->IsEmpty()) {
        return false;
    }
    shared.header = image->GetHeader();
    shared.nodes = image->GetNodeTable();
    shared.offsets = image->GetOffsetTable();
    shared.pool = image->GetPool();
    shared.sourceHash = description->GetSourceHash();
    shared.baseFolder = description->GetBaseFolderText().c_str();
    return true;
}

std::shared_ptr<const CDxdFileInfo> CDXDSingleton::DriverFiles(HANDLE printer) {
    {
        const std::lock_guard<std::mutex> handles(handlesLock_);
        auto known = handles_.find(printer);
        if (known != handles_.end() && known->second.files) {
            return known->second.files;
        }
    }
    auto files = std::make_shared<const CDxdFileInfo>(printer);
    if (files->HasRecord()) {
        const std::lock_guard<std::mutex> handles(handlesLock_);
        handles_[printer].files = files;
    }
    return files;
}

void CDXDSingleton::OnPrinterClosed(HANDLE printer, void* loader) {
    auto* self = static_cast<CDXDSingleton*>(loader);
    const std::lock_guard<std::mutex> handles(self->handlesLock_);
    self->handles_.erase(printer);
}

size_t CDXDSingleton::GetHandleRecordCount() {
    const std::lock_guard<std::mutex> handles(handlesLock_);
    return handles_.size();
}

void CDXDSingleton::GetPreConfigFile(HANDLE printer, std::u16string& path, std::u16string& driverName) {
    CDescriptionLockScope scope;
    path.clear();
    driverName.clear();
    try {
        const std::shared_ptr<const CDxdFileInfo> files = DriverFiles(printer);
        path = files->GetConfigFile();
        driverName = files->GetDriverName();
    } catch (const std::invalid_argument&) {
        // No memory for the list: as a record that cannot be had.
    }
}

CDeviceDescription_PlugIn* CDXDSingleton::LoadDescription() {
    const std::shared_ptr<const CDxdFileInfo> located = DriverFiles(printer_);
    // A printer whose driver cannot be asked names no sources of its own: it gets the
    // description loaded, as every request does once one is.
    if (!located->HasRecord() && first_) {
        return first_;
    }
    SourceKey key{located};
    auto it = descriptions_.find(key);
    if (it != descriptions_.end()) {
        return it->second.get();
    }
    const CDxdFileInfo& files = *located;
    const std::u16string& cfgPath = files.GetConfigFile();
    std::unique_ptr<CDeviceDescription_PlugIn> loaded = Load(files, cfgPath, ComputeSourceHash(files, cfgPath));
    CDeviceDescription_PlugIn* description = loaded.get();
    descriptions_.emplace(std::move(key), std::move(loaded));
    if (!first_) {
        first_ = description;
    }
    return description;
}

std::unique_ptr<CDeviceDescription_PlugIn> CDXDSingleton::Load(const CDxdFileInfo& files,
                                                               const std::u16string& cfgPath, DWORD sourceHash) {
    std::unique_ptr<CDxdImage> image;
    for (DWORD i = 0; i < files.GetCacheLocationCount(); ++i) {
        auto cached = std::make_unique<CDxdImage>();
        const std::u16string path = files.GetCacheFilePath(i);
        if (cached->LoadFile(path.c_str()) && cached->GetHeader() && cached->GetHeader()->sourceHash == sourceHash) {
            image = std::move(cached);
            break;
        }
    }

    if (!image) {
        // The description files, read in one go; none at all fails as the empty path does.
        std::vector<std::u16string> paths;
        for (DWORD i = 0; i < files.GetFileCount(); ++i) {
            paths.push_back(files.GetFileName(i));
        }
        auto tree = std::make_unique<CDxdTree>(paths);
        {
            CPreConfigInfo preConfig(files.GetPrinter(), cfgPath);
            std::u16string generated;
            if (preConfig.WriteDescriptionFile(generated)) {
                // The temporary file goes also when parsing it fails.
                struct Remover {
                    const std::u16string& path;
                    ~Remover() { DeleteFileW(reinterpret_cast<LPCWSTR>(path.c_str())); }
                } remover{generated};
                tree->AddDescriptionFile(generated.c_str());
            }
        }
        image = std::make_unique<CDxdImage>();
        image->BuildFromTree(*tree);
        tree.reset();
        WriteCache(image.get(), sourceHash, files);
        ++parseCount_;
    }

    auto description = std::make_unique<CDeviceDescription_PlugIn_bin>(image.release());
    description->SetBaseFolder(files.GetFileName(0));
    description->SetSourceHash(sourceHash);
    return description;
}

// Each cache file is replaced whole: the image goes into a new file beside it, which is then
// renamed over it. A process that has the old cache mapped keeps reading the old file, and a
// reader never finds a cache half written.
bool CDXDSingleton::WriteCache(CDxdImage* image, DWORD sourceHash, const CDxdFileInfo& files) {
    if (!image || !image->GetHeader()) {
        return false;
    }
    for (DWORD i = 0; i < files.GetCacheLocationCount(); ++i) {
        const std::u16string path = files.GetCacheFilePath(i);
        const size_t slash = path.rfind(u'\\');
        if (slash == std::u16string::npos) {
            continue;
        }
        const LPCWSTR widePath = reinterpret_cast<LPCWSTR>(path.c_str());
        const std::u16string folder = path.substr(0, slash + 1);
        WCHAR temporary[MAX_PATH + 1] = {};
        if (folder.size() >= MAX_PATH - 14 ||
            GetTempFileNameW(reinterpret_cast<LPCWSTR>(folder.c_str()), u"DXC", 0, temporary) == 0) {
            continue;  // the folder cannot take a file
        }
        WIN32_FIND_DATAW before{};
        const bool existed = FindFile(widePath, &before) && !(before.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        bool written = image->WriteCacheFile(reinterpret_cast<const char16_t*>(temporary), sourceHash);
        if (written && existed) {
            // The rewritten cache keeps the time of the file it replaces.
            HANDLE file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime);
                CloseHandle(file);
            }
        }
        if (written && MoveFileExW(temporary, widePath, MOVEFILE_REPLACE_EXISTING)) {
            return true;
        }
        DeleteFileW(temporary);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Free functions

namespace {

// Length of what wvsprintfW would write for the format and arguments (the directives of
// wvsprintf: flags "-", "#", "0", a width, "l"/"h" size prefixes and the types c, C, d, i, u,
// x, X, s, S, p and %%).
size_t FormattedLength(const WCHAR* format, va_list args) {
    size_t length = 0;
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%') {
            ++length;
            continue;
        }
        ++p;
        if (*p == u'%') {
            ++length;
            continue;
        }
        bool alternate = false;
        while (*p == u'-' || *p == u'#' || *p == u'0') {
            alternate = alternate || *p == u'#';
            ++p;
        }
        size_t width = 0;
        while (*p >= u'0' && *p <= u'9') {
            width = width * 10 + static_cast<size_t>(*p - u'0');
            ++p;
        }
        size_t precision = 0;
        if (*p == u'.') {
            ++p;
            while (*p >= u'0' && *p <= u'9') {
                precision = precision * 10 + static_cast<size_t>(*p - u'0');
                ++p;
            }
        }
        bool narrow = false;
        while (*p == u'l' || *p == u'h' || *p == u'w' || *p == u'I') {
            narrow = narrow || *p == u'h';
            ++p;
        }
        size_t item = 0;
        switch (*p) {
            case u'c':
            case u'C':
                va_arg(args, int);
                item = 1;
                break;
            case u'd':
            case u'i': {
                const long long v = va_arg(args, int);
                item = std::to_string(v).size();
                break;
            }
            case u'u': {
                const unsigned v = va_arg(args, unsigned);
                item = std::to_string(v).size();
                break;
            }
            case u'x':
            case u'X': {
                unsigned v = va_arg(args, unsigned);
                item = 0;
                do {
                    ++item;
                    v >>= 4;
                } while (v);
                if (alternate) {
                    item += 2;
                }
                break;
            }
            case u'p':
                va_arg(args, void*);
                item = 16;
                break;
            case u's':
            case u'S':
                if (narrow) {
                    const char* s = va_arg(args, const char*);
                    item = s ? std::char_traits<char>::length(s) : 6;
                } else {
                    const WCHAR* s = va_arg(args, const WCHAR*);
                    item = s ? std::char_traits<char16_t>::length(s) : 6;
                }
                if (precision && item > precision) {
                    item = precision;
                }
                break;
            case 0:
                return length;
            default:
                item = 1;
                break;
        }
        length += item < width ? width : item;
    }
    return length;
}

}  // namespace

bool TraceFormat(const WCHAR* format, ...) {
    if (!format) {
        return false;
    }
    // The text would be cut to the 264-character buffer (263 characters and the NUL).
    va_list args;
    va_start(args, format);
    size_t length = FormattedLength(format, args);
    va_end(args);
    if (length > 263) {
        length = 263;
    }
    return length < 260;
}

std::u16string GetUserRegistryRoot(HANDLE printer) {
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDescription(printer);
    CDXDAccess access(description);
    std::string subKey;
    if (access.GetChildValue(nullptr, "*RegSubKey:", 0, subKey)) {
        return u"Software\\" + Utf8ToWString(subKey);
    }
    return u"Software\\Undefined\\Print Driver Data";
}

}  // namespace Kwpf
