// Feeds the driver's per-user stores as they are read back from the user's registry, which any
// program of the user may have written: the saved settings (entries, order, comments, values and
// the header and footer step over a stored entry), the user watermarks and the register of
// temporary document-property files, whose sweep must never delete a file outside the temporary
// folder. (The stored DeviceCapabilities answers have a target of their own, fuzz_uidevcapscache.)
//
// Input: records, each a subkey (a byte of length and its characters, relative to the driver's
// per-user key; a leading "$P" stands for the printer's own key under it), a value name (a
// byte of length and its characters), a type byte and data (16-bit little-endian length and
// its bytes). Every input starts from an empty store.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "description/dxdloader.h"
#include "docevents/checkcontext.h"
#include "docevents/docevent.h"
#include "favorites/favoritecache.h"
#include "favorites/favoritestore.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "jobevent.h"
#include "model/cstresult.h"
#include "sampledevmode.h"
#include "settings/userregistry.h"
#include "uihost/docpropfile.h"
#include "watermark/wmuserdef.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Stores";
// A file of the user's that no sweep of temporary files may delete, however old.
const std::u16string kKeep = u"C:\\Users\\User\\Documents\\keep.txt";
KwFuzz::JobPrinter* g_job = nullptr;
HANDLE g_printer = nullptr;
Kwpf::CDeviceDescription_PlugIn* g_description = nullptr;
std::u16string g_root;        // the driver's per-user key, under HKEY_CURRENT_USER
std::u16string g_printerKey;  // the printer's key under it

struct Reader {
    const uint8_t* data;
    size_t size;
    bool Take(size_t count, const uint8_t*& at) {
        if (size < count) return false;
        at = data;
        data += count;
        size -= count;
        return true;
    }
    bool Text(std::u16string& text) {
        const uint8_t* at = nullptr;
        if (!Take(1, at)) return false;
        const uint8_t* chars = nullptr;
        if (!Take(at[0], chars)) return false;
        text.assign(chars, chars + at[0]);
        return true;
    }
};

void Plant(const uint8_t* data, size_t size) {
    Reader input{data, size};
    for (;;) {
        std::u16string subkey, name;
        const uint8_t* type = nullptr;
        const uint8_t* length = nullptr;
        const uint8_t* bytes = nullptr;
        if (!input.Text(subkey) || !input.Text(name) || !input.Take(1, type) || !input.Take(2, length)) return;
        const size_t count = length[0] | (length[1] << 8);
        if (!input.Take(count, bytes)) return;
        if (subkey.rfind(u"$P", 0) == 0) subkey = g_printerKey.substr(g_root.size() + 1) + subkey.substr(2);
        HKEY key = nullptr;
        const std::u16string path = subkey.empty() ? g_root : g_root + u"\\" + subkey;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        RegSetValueExW(key, name.c_str(), 0, type[0] % 12, bytes, static_cast<DWORD>(count));
        RegCloseKey(key);
    }
}

void ReadFavorites(Kwpf::IDataMgr* data) {
    Kwpf::CUICmd_Favorite store(data);
    std::vector<std::u16string> names;
    store.EnumNames(names);
    for (const std::u16string& name : names) {
        std::u16string text;
        store.ReadComment(name, text);
        std::vector<std::string> features;
        store.EnumStoredFeatures(name, features);
        for (const std::string& feature : features) {
            bool usedDefault = false;
            store.ReadSetting(name, feature, text, usedDefault);
        }
        Kwpf::CFavoriteFromReg entry(name, data);
        Kwpf::CFinalSolutionsInfo solutions;
        std::vector<std::string> removed;
        bool changed = false;
        store.ApplyHeaderFooterValues(&entry, solutions, removed, changed);
    }
    // The editor's list and the values of its selected entry. LoadEntryValues reads the selected
    // entry whatever map it is given: once is all it reads (each stored entry was read above).
    Kwpf::CFavoriteDataCache cache(data);
    std::map<std::string, std::u16string> values;
    cache.LoadEntryValues(values);
}

void ReadWatermarks(Kwpf::IDataMgr* data) {
    Kwpf::CWaterMarkUserDef* store = Kwpf::CWaterMarkUserDef::GetInstance(data);
    if (!store) return;
    std::vector<std::u16string> names;
    store->GetNames(names);
    store->GetCount();
    for (const std::u16string& name : names) store->LoadIntoSettings(data, name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    g_job = &KwFuzz::SetUpJobPrinter("uiuserstores", kPrinter);
    g_printer = g_job->printer;
    g_description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(g_printer);
    g_root = Kwpf::GetUserRegistryRoot(g_printer);
    if (!g_description ||
        !Kwpf::GetOrCreatePrinterId(g_printer, nullptr) || !Kwpf::GetPrinterUserKeyPath(g_printer, g_printerKey) ||
        g_root.empty() || g_printerKey.size() <= g_root.size()) {
        std::abort();
    }
    KwFuzz::MakeFolderOf(kKeep);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegDeleteTreeW(HKEY_CURRENT_USER, g_root.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, g_printerKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        RegCloseKey(key);
    }
    // An old file of the user's, named in the register as if the driver had made it.
    const std::string keep = KwPlat::MapPath(kKeep);
    KwFuzz::WriteInputFile(keep, reinterpret_cast<const uint8_t*>("keep"), 4, 946684800);
    Plant(data, size);

    Kwpf::CCheckContext context(g_job->event->GetManager(), g_description);
    ReadFavorites(&context.Data());
    ReadWatermarks(&context.Data());
    Kwpf::CDocPropFile(g_printer).DeleteStaleFiles();
    struct stat st {};
    if (stat(keep.c_str(), &st) != 0) std::abort();  // a file outside the temporary folder was deleted
    return 0;
}
