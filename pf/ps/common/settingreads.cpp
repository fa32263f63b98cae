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

bool CSettingReads::Text(const char* feature, std::string& value) {
    if (!manager_ || !feature) return false;
    Check();
    auto [it, made] = texts_.try_emplace(feature);
    if (made) {
        ++managerReads_;
        it->second.ok = SUCCEEDED(manager_->GetOptionString(feature, it->second.text));
    }
    if (!it->second.ok) return false;
    value = it->second.text;
    return true;
}

bool CSettingReads::Int(const char* feature, int& value) {
    if (!manager_ || !feature) return false;
    Check();
    auto [it, made] = numbers_.try_emplace(feature);
    if (made) {
        ++managerReads_;
        it->second.ok = SUCCEEDED(manager_->GetOptionInt(feature, it->second.number));
    }
    if (!it->second.ok) return false;
    value = it->second.number;
    return true;
}

}  // namespace Kwpf
