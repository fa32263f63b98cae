// The constraint engine's view of the device model: committed settings with a map of pending
// (tentative) values laid over them. Rules, targets and macros read through it, so they see the
// settings as they would be after the change under test while the model stays untouched.
#pragma once
#include <windows.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kwpf {

class IDeviceModelMgr;

// The switches that constraint macros pass during a tracing query: feature tested -> value
// found. Its creator deletes it directly.
class CMacroSwitchMap final {
public:
    CMacroSwitchMap() = default;
    // Stores or overwrites the entry; returns 0.
    virtual HRESULT SetSwitch(const std::string& feature, const std::string& value);
    virtual const std::map<std::string, std::string>& GetMap() const;
    virtual void Clear();

private:
    std::map<std::string, std::string> map_;
};

class CCstDMM {
public:
    // Empty pending values, no macro-switch map; the manager is not owned.
    explicit CCstDMM(IDeviceModelMgr* manager);
    CCstDMM(const CCstDMM&) = delete;
    CCstDMM& operator=(const CCstDMM&) = delete;

    virtual ~CCstDMM();
    // "PageOrder" always counts as known; otherwise the manager's feature list decides (false
    // when it cannot be listed).
    virtual bool HasFeature(const std::string& feature);
    virtual HRESULT EnumFeatures(std::vector<std::string>& features);
    virtual HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& options, DWORD flags);
    // Appends the feature's options.
    virtual HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD mask);
    virtual HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value);
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values);
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values);
    // Pending value first (UTF-8 to UTF-16, like the model's own values), else the manager.
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& value);
    // Pending value first, else the manager.
    virtual HRESULT GetOptionString(const std::string& feature, std::string& value);
    // The manager's value; pending values are ignored.
    virtual HRESULT GetCommittedOptionString(const std::string& feature, std::string& value);
    // Stores the text in the model's own encoding (UTF-8); E_FAIL and nothing stored when it
    // does not convert.
    virtual HRESULT SetPendingW(const std::string& feature, const std::u16string& value);
    // The number in decimal.
    virtual HRESULT SetPendingInt(const std::string& feature, int value);
    // Stores or overwrites; returns 0.
    virtual HRESULT SetPending(const std::string& feature, const std::string& value);
    virtual void RemovePending(const std::string& feature);
    virtual void ClearPending();
    // Ordered by byte-wise comparison of the feature keywords.
    virtual const std::map<std::string, std::string>& GetPendingValues() const;
    virtual IDeviceModelMgr* GetDeviceModelMgr() const;
    // Rebinds the view and forgets every pending value.
    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager);
    virtual void SetMacroSwitchMap(CMacroSwitchMap* map);
    virtual CMacroSwitchMap* GetMacroSwitchMap() const;

    // For a pass over the rules that changes no setting: while reads are held, the manager is
    // asked each feature's committed value, and whether it has the feature, once (a value
    // read again is the same, failures included). Holds nest; when the last one is released,
    // or the view is rebound, what was read is forgotten.
    void HoldReads();
    void ReleaseReads();

private:
    struct CommittedRead {
        HRESULT result;
        std::string value;
    };

    IDeviceModelMgr* manager_;
    std::map<std::string, std::string> pending_;
    CMacroSwitchMap* macroSwitches_ = nullptr;
    int readHolds_ = 0;
    std::unordered_map<std::string, CommittedRead> committedReads_;
    std::unordered_map<std::string, bool> knownFeatures_;
};

// Holds the view's reads for the lifetime of the object; a null view is left alone.
class CCstReadHold {
public:
    explicit CCstReadHold(CCstDMM* view) : view_(view) {
        if (view_ != nullptr) view_->HoldReads();
    }
    ~CCstReadHold() {
        if (view_ != nullptr) view_->ReleaseReads();
    }
    CCstReadHold(const CCstReadHold&) = delete;
    CCstReadHold& operator=(const CCstReadHold&) = delete;

private:
    CCstDMM* view_;
};

}  // namespace Kwpf
