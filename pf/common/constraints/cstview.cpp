/*
 * Gives constraint evaluation one view of the settings, made of pending values laid over what the
 * device model manager reports. Current-value reads look in the pending map first and turn to the
 * manager only when it has no entry, while the committed read skips that map. Between HoldReads
 * and the matching ReleaseReads, committed strings and feature lookups are remembered, so repeated
 * questions get the same answer without asking the manager again. Other queries pass straight
 * through and give E_FAIL when there is no manager. A separate small map holds macro switch values
 * by feature.
 */
#include "constraints/cstview.h"

#include <cstring>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

// ---- CMacroSwitchMap ----

HRESULT CMacroSwitchMap::SetSwitch(const std::string& feature, const std::string& value) {
    // A feature has one entry, so setting it again replaces the earlier value.
    map_[feature] = value;
    return S_OK;
}

const std::map<std::string, std::string>& CMacroSwitchMap::GetMap() const { return map_; }

void CMacroSwitchMap::Clear() { map_.clear(); }

// ---- CCstDMM ----

namespace {

// Whether the manager's feature list names the feature.
bool ListsFeature(IDeviceModelMgr* manager, const std::string& feature) {
    PCSTR* names = nullptr;
    DWORD count = 0;
    // A failed call or a null list counts as the feature being absent.
    if (FAILED(manager->GetFeatureArray(&names, &count)) || !names) return false;
    // A name never holds a NUL, so a text with one is none of them; otherwise the texts compare
    // as C strings, their first bytes first, without measuring each name of the list.
    if (feature.empty() || feature.find('\0') != std::string::npos) {
        for (DWORD i = 0; i < count; ++i) {
            if (names[i] && feature == names[i]) return true;
        }
        return false;
    }
    const char* text = feature.c_str();
    for (DWORD i = 0; i < count; ++i) {
        if (names[i] && names[i][0] == text[0] && std::strcmp(names[i], text) == 0) return true;
    }
    return false;
}

}  // namespace

// A null manager is accepted: pending values can still be set and read, and other reads fail until
// SetDeviceModelMgr supplies one.
CCstDMM::CCstDMM(IDeviceModelMgr* manager) : manager_(manager) {}

CCstDMM::~CCstDMM() = default;

bool CCstDMM::HasFeature(const std::string& feature) {
    // The page order is always known to the rules, whichever model carries it.
    if (feature == "PageOrder") return true;
    if (!manager_) return false;
    // Under a hold the answer is kept whether it is yes or no, so a missing feature doesn't cause
    // the list to be searched again either.
    if (readHolds_ > 0) {
        auto known = knownFeatures_.find(feature);
        if (known != knownFeatures_.end()) return known->second;
        const bool has = ListsFeature(manager_, feature);
        knownFeatures_.emplace(feature, has);
        return has;
    }
    return ListsFeature(manager_, feature);
}

HRESULT CCstDMM::EnumFeatures(std::vector<std::string>& features) {
    return manager_ ? manager_->EnumFeatures(features) : E_FAIL;
}

HRESULT CCstDMM::EnumOptionsList(const std::string& feature, std::list<std::string>& options, DWORD flags) {
    return manager_ ? manager_->EnumOptionsList(feature, options, flags) : E_FAIL;
}

HRESULT CCstDMM::EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD mask) {
    return manager_ ? manager_->EnumOptions(feature, options, mask) : E_FAIL;
}

HRESULT CCstDMM::GetGlobalAttributeString(const std::string& keyword, std::string& value) {
    return manager_ ? manager_->GetGlobalAttributeString(keyword, value) : E_FAIL;
}

HRESULT CCstDMM::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                         std::vector<std::string>& values) {
    return manager_ ? manager_->GetFeatureAttributeList(feature, attribute, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                        const std::string& attribute, std::vector<std::string>& values) {
    return manager_ ? manager_->GetOptionAttributeList(feature, option, attribute, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionW(const std::string& feature, std::u16string& value) {
    // A pending entry counts even when its text is empty. Without one the manager is asked
    // directly, also during a hold, as the remembered reads serve only the string form.
    auto it = pending_.find(feature);
    if (it != pending_.end()) {
        value = Utf8ToWString(it->second);
        return S_OK;
    }
    return manager_ ? manager_->GetOptionW(feature, value) : E_FAIL;
}

HRESULT CCstDMM::GetOptionString(const std::string& feature, std::string& value) {
    auto it = pending_.find(feature);
    if (it != pending_.end()) {
        value = it->second;
        return S_OK;
    }
    return GetCommittedOptionString(feature, value);
}

HRESULT CCstDMM::GetCommittedOptionString(const std::string& feature, std::string& value) {
    if (!manager_) {
        // Clearing the output keeps a caller from going on with text left over from an earlier
        // read.
        value.clear();
        return E_FAIL;
    }
    if (readHolds_ == 0) return manager_->GetOptionString(feature, value);
    auto read = committedReads_.find(feature);
    if (read == committedReads_.end()) {
        const HRESULT result = manager_->GetOptionString(feature, value);
        // The result code is stored beside the text, so a failed read is repeated as the same
        // failure for the rest of the hold.
        committedReads_.emplace(feature, CommittedRead{result, value});
        return result;
    }
    value = read->second.value;
    return read->second.result;
}

namespace {

// UTF-16 to UTF-8 that refuses an unpaired surrogate instead of guessing a replacement.
bool ToUtf8Strict(const std::u16string& text, std::string& out) {
    out.clear();
    // Empty text needs its own exit because WideCharToMultiByte fails when given a length of 0.
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    // The first call only measures. WC_ERR_INVALID_CHARS makes it return 0 for an unpaired
    // surrogate, which ends up as false here. The explicit length means no terminator is counted,
    // so the string is sized exactly.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    out.resize(static_cast<size_t>(size));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), size, nullptr,
                               nullptr) == size;
}

}  // namespace

HRESULT CCstDMM::SetPendingW(const std::string& feature, const std::u16string& value) {
    // Pending text is kept in the model's own encoding so that a pending value and a committed
    // value of the same text compare equal and read back unchanged through GetOptionW.
    std::string narrow;
    // Text that can't be converted leaves an earlier pending value of the feature in place.
    if (!ToUtf8Strict(value, narrow)) return E_FAIL;
    return SetPending(feature, narrow);
}

HRESULT CCstDMM::SetPendingInt(const std::string& feature, int value) {
    return SetPending(feature, std::to_string(value));
}

HRESULT CCstDMM::SetPending(const std::string& feature, const std::string& value) {
    // The remembered committed reads need no reset here, because pending values are looked up
    // separately and before them.
    pending_[feature] = value;
    return S_OK;
}

void CCstDMM::RemovePending(const std::string& feature) { pending_.erase(feature); }

void CCstDMM::ClearPending() { pending_.clear(); }

const std::map<std::string, std::string>& CCstDMM::GetPendingValues() const { return pending_; }

IDeviceModelMgr* CCstDMM::GetDeviceModelMgr() const { return manager_; }

void CCstDMM::SetDeviceModelMgr(IDeviceModelMgr* manager) {
    manager_ = manager;
    // Pending values and remembered answers belong to the previous manager, so they go with it.
    // The hold count stays, so an open hold goes on and fills its memory from the new manager.
    pending_.clear();
    committedReads_.clear();
    knownFeatures_.clear();
}

void CCstDMM::SetMacroSwitchMap(CMacroSwitchMap* map) { macroSwitches_ = map; }

CMacroSwitchMap* CCstDMM::GetMacroSwitchMap() const { return macroSwitches_; }

// Holds nest: after two holds, one release leaves the count at 1 and the remembered reads in
// place.
void CCstDMM::HoldReads() { ++readHolds_; }

void CCstDMM::ReleaseReads() {
    // Only the last release drops the remembered answers, so that later reads see the manager's
    // present state. A release without a hold does nothing and can't push the count below zero.
    if (readHolds_ > 0 && --readHolds_ == 0) {
        committedReads_.clear();
        knownFeatures_.clear();
    }
}

}  // namespace Kwpf
