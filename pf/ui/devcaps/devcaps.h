// DeviceCapabilities answers of the configuration plug-in: the handler that the plug-in's
// DeviceCapabilities entry and the printer-event and property-sheet code call, and the base of
// the capability objects (one per group of indices) that answer from the per-user cache or
// compute from the device model.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// IsDeviceCapabilityHandled: which indices the plug-in answers for which core.
#include "model/settingrules.h"

namespace Kwpf {

class IDeviceModelMgr;
class CDeviceModelMgr;
class CDevCapsCache;

// Modes of long-lived storage: the printer-wide entry, or the current user's copy of it.
inline constexpr DWORD kDevCapsPrinterWide = 1;
inline constexpr DWORD kDevCapsUserCopy = 2;

// The change flags (features with the options "On" and "Off") that tell that stored answers
// must be recomputed, in the order in which they are read and reset.
inline constexpr const char* kCapsOtherChanged = "CapsOtherChanged";
inline constexpr const char* kCapsInputBinsChanged = "CapsInputBinsChanged";
inline constexpr const char* kCapsExtentChanged = "CapsExtentChanged";
inline constexpr const char* kCapsPapersChanged = "CapsPapersChanged";

// One capability object: answers one group of indices. `result` is the DeviceCapabilities
// result (a count or a value); `output` the caller's array or null for a count-only query.
class CDevCaps {
public:
    CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode);
    CDevCaps(const CDevCaps&) = delete;
    CDevCaps& operator=(const CDevCaps&) = delete;

    virtual ~CDevCaps();
    virtual bool Query(WORD index, bool force, void* output, DWORD dwOld, DWORD* result);
    virtual bool Refresh(WORD index, DWORD mode, bool onlyChanged);
    virtual bool IsCapability(WORD index) = 0;
    virtual HRESULT GetResultCode();
    virtual bool Compute(WORD index, void* output, DWORD dwOld, DWORD* result) = 0;
    virtual bool StoreLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, DWORD mode);
    virtual bool GetCapabilityName(WORD index, std::u16string& name);
    virtual DWORD GetOutputSize(WORD index, DWORD count);
    virtual bool ReadCache(WORD index, void* output, DWORD dwOld, DWORD* result);
    virtual bool QueryLongLived(WORD index, void* output, DWORD dwOld, DWORD* result, bool force);
    virtual void WriteCache(WORD index, const void* output, DWORD count);
    virtual bool WriteLongLived(WORD index, const void* output, DWORD count, DWORD mode);
    virtual bool IsChanged(WORD index, DWORD mode);
    virtual bool UseCache(bool force);

    IDeviceModelMgr* GetManager() const { return manager_; }
    CDevCapsCache* GetCache() const { return cache_; }

protected:
    // Whether a change flag of the manager reads "On".
    bool IsFlagOn(const char* flag);
    // Bytes per counted element of the array answer of `index`; 0 when the answer has no array
    // (a fixed output size, as of the extents, is no array).
    DWORD ElementSize(WORD index) { return GetOutputSize(index, 1) - GetOutputSize(index, 0); }
    // Reads a stored answer of the user's copy or the printer's: its count and, when an output is
    // given, the array. An array answer counts only whole: its stored array must hold exactly
    // the stored count of elements, for a count-only query too, since the caller sizes the array
    // from the count. False when anything is missing or does not agree.
    bool ReadStoredAnswer(bool userCopy, const std::u16string& entry, WORD index, void* output, DWORD& count);

    IDeviceModelMgr* manager_;
    CDevCapsCache* cache_;
    HRESULT resultCode_;
};

// Keeps one capability object per group of indices for one printer, made on first use.
class CDevCaps_Handler {
public:
    CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer, bool printerStampsAllowed);
    CDevCaps_Handler(const CDevCaps_Handler&) = delete;
    CDevCaps_Handler& operator=(const CDevCaps_Handler&) = delete;

    virtual ~CDevCaps_Handler();
    // False when no object answers the index or the object could not answer (a query that is
    // not forced may fail so that the caller refreshes its manager and asks again with force).
    virtual bool Query(bool force, WORD index, void* output, DWORD dwOld, DWORD* result);
    // Recomputes and stores the long-lived answers of the handled indices, in array order;
    // with `onlyChanged` only those whose settings changed, then every change flag is "Off".
    virtual void Refresh(const WORD* indices, DWORD count, DWORD mode, bool onlyChanged);

    // The object that answers the index (made and kept when needed), or null.
    CDevCaps* GetDevCap(WORD index);
    CDevCaps* CreateDevCap(WORD index);
    void ResetChangeFlags();

    // The result code that the plug-in returns after a successful query of `index`
    // (S_DEVCAP_OUTPUT_FULL_REPLACEMENT or S_OK); E_NOTIMPL when no object answers it.
    HRESULT GetResultCode(WORD index);

    IDeviceModelMgr* GetManager() const { return manager_; }
    CDevCapsCache* GetCache() const { return cache_.get(); }
    bool IsPostScript() const { return postScript_; }
    size_t GetObjectCount() const { return objects_.size(); }

protected:
    IDeviceModelMgr* manager_;
    bool postScript_;
    HANDLE printer_;
    std::vector<std::unique_ptr<CDevCaps>> objects_;
    std::unique_ptr<CDevCapsCache> cache_;
};

// The handler that works on the printer's default DEVMODE: a manager of its own is built on a
// copy of it (when the printer has one) with the given manager's helper and description and the
// given manager's change flags. Printer stamps are always allowed.
class CDevCaps_HandlerForDevice : public CDevCaps_Handler {
public:
    CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer);
    ~CDevCaps_HandlerForDevice() override;

    // Whether a manager of its own was built on the default DEVMODE.
    bool HasOwnManager() const { return ownManager_ != nullptr; }

private:
    std::vector<BYTE> devmodeCopy_;
    std::unique_ptr<CDeviceModelMgr> ownManager_;
};

// Whether stored long-lived answers must be refreshed: one change flag is "On", or the printer's
// stored paper answers do not match the current forms database.
bool IsDevCapsRefreshNeeded(HANDLE printer, IDeviceModelMgr* manager);

}  // namespace Kwpf
