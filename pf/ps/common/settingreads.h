// What the rendering functions read of the settings at every page, kept for as long as nothing
// that decides them has changed: the manager counts its own changes (checked at every read), and
// the DEVMODE the page prints with (public part, the core's part and the plug-in's part behind
// it) is compared byte for byte at the first read after each injection point. A job whose
// settings stay the same reads each of them once; a page whose DEVMODE differs from the one read
// before reads them again.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Kwpf {

class CDeviceModelMgrPS;

class CSettingReads {
public:
    // The manager and the DEVMODE the reads go through; forgets what was read.
    void Bind(CDeviceModelMgrPS* manager, const DEVMODEW* devmode);
    void Forget();
    // A new injection point: the DEVMODE is compared again at the next read.
    void Arm() { armed_ = true; }
    // Changes whenever what was read is forgotten: what a caller made of the reads may be kept
    // while it stays the same.
    unsigned Generation();

    // As the manager's GetOptionString and GetOptionInt: true when the read succeeded.
    bool Text(const char* feature, std::string& value);
    bool Int(const char* feature, int& value);
    // The text as kept, without a copy; null when the read failed. Valid until the next read.
    const std::string* TextRef(const char* feature);

    // Reads that went to the manager since the last Bind (for the tests).
    size_t ManagerReads() const { return managerReads_; }

private:
    struct Read {
        bool ok = false;
        std::string text;
        int number = 0;
    };
    // Found by the caller's name as it is, without making a string of it first.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    using Reads = std::unordered_map<std::string, Read, NameHash, std::equal_to<>>;
    Read& Find(Reads& reads, const char* feature, bool text);
    void Check();

    CDeviceModelMgrPS* manager_ = nullptr;
    const DEVMODEW* devmode_ = nullptr;
    DWORD changes_ = 0;
    std::vector<BYTE> devmodeBytes_;
    bool armed_ = false;
    unsigned generation_ = 0;
    Reads texts_;
    Reads numbers_;
    size_t managerReads_ = 0;
};

}  // namespace Kwpf
