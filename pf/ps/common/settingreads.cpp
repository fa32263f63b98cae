#include "common/settingreads.h"

#include <cstring>

#include "common/devicemodelmgrps.h"

namespace Kwpf {

namespace {

// The whole DEVMODE as its header counts it, bounded by what a DEVMODE can hold.
size_t DevmodeBytes(const DEVMODEW* devmode) {
    if (!devmode) return 0;
    return static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
}

}  // namespace

void CSettingReads::Bind(CDeviceModelMgrPS* manager, const DEVMODEW* devmode) {
    manager_ = manager;
    devmode_ = devmode;
    managerReads_ = 0;
    Forget();
}

void CSettingReads::Forget() {
    ++generation_;
    armed_ = false;
    texts_.clear();
    numbers_.clear();
    changes_ = manager_ ? manager_->GetChangeCount() : 0;
    const size_t size = DevmodeBytes(devmode_);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode_);
    devmodeBytes_.assign(bytes, bytes + size);
}

void CSettingReads::Check() {
    if (manager_ && manager_->GetChangeCount() != changes_) {
        Forget();
        return;
    }
    if (!armed_) return;
    armed_ = false;
    const size_t size = DevmodeBytes(devmode_);
    if (size != devmodeBytes_.size() || (size && std::memcmp(devmodeBytes_.data(), devmode_, size) != 0)) {
        Forget();
    }
}

unsigned CSettingReads::Generation() {
    Check();
    return generation_;
}

CSettingReads::Read& CSettingReads::Find(Reads& reads, const char* feature, bool text) {
    const std::string_view name(feature);
    auto it = reads.find(name);
    if (it != reads.end()) return it->second;
    auto& [key, read] = *reads.emplace(std::string(name), Read{}).first;
    ++managerReads_;
    read.ok = text ? SUCCEEDED(manager_->GetOptionString(key, read.text))
                   : SUCCEEDED(manager_->GetOptionInt(key, read.number));
    return read;
}

const std::string* CSettingReads::TextRef(const char* feature) {
    if (!manager_ || !feature) return nullptr;
    Check();
    const Read& read = Find(texts_, feature, true);
    return read.ok ? &read.text : nullptr;
}

bool CSettingReads::Text(const char* feature, std::string& value) {
    const std::string* text = TextRef(feature);
    if (!text) return false;
    value = *text;
    return true;
}

bool CSettingReads::Int(const char* feature, int& value) {
    if (!manager_ || !feature) return false;
    Check();
    const Read& read = Find(numbers_, feature, false);
    if (!read.ok) return false;
    value = read.number;
    return true;
}

}  // namespace Kwpf
