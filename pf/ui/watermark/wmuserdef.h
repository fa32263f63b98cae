// The user's own watermarks, kept in the current user's registry below the per-user root of
// the description ("...\WaterMark"), one key per watermark named by the watermark's name in
// hexadecimal, with the wm settings and the watermark's place in the list ("Order").
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;

class CWaterMarkUserDef {
public:
    // The store of the data manager's description (its *RegSubKey:), one per description for
    // the process, so that printers of two descriptions never share or mix their stores.
    static CWaterMarkUserDef* GetInstance(IDataMgr* dataMgr);

    // A store on the key path below HKEY_CURRENT_USER.
    explicit CWaterMarkUserDef(const std::u16string& storeKeyPath) : storeKey_(storeKeyPath) {}
    CWaterMarkUserDef(const CWaterMarkUserDef&) = delete;
    CWaterMarkUserDef& operator=(const CWaterMarkUserDef&) = delete;

    virtual ~CWaterMarkUserDef() = default;                                                      // 0
    virtual bool Contains(const std::u16string& name);                                           // 1
    // True when the watermark named by the current wmName differs from the settings (also
    // when a stored value is missing, so that the user is asked to store it again).
    virtual bool DiffersFromSettings(IDataMgr* dataMgr);                                         // 2
    // Loads (flag set) or stores the watermark named by the current wmName.
    virtual HRESULT SyncCurrent(IDataMgr* dataMgr, bool load);                                   // 3
    // Removes every user watermark, then the store key.
    virtual HRESULT DeleteAll();                                                                 // 4
    // Removes one watermark and closes the gap in the order.
    virtual HRESULT Delete(const std::u16string& name);                                          // 5
    virtual HRESULT SaveFromSettings(IDataMgr* dataMgr, const std::u16string& name);             // 6
    virtual HRESULT LoadIntoSettings(IDataMgr* dataMgr, const std::u16string& name);             // 7
    virtual size_t GetCount();                                                                   // 8
    virtual size_t GetCapacity(IDataMgr* dataMgr);                                               // 9
    // The names in list order; E_FAIL, with the names read so far, when a key cannot be read.
    virtual HRESULT GetNames(std::vector<std::u16string>& names);                                // 10
    virtual HRESULT DeleteKey(const std::u16string& name);                                       // 11

    const std::u16string& GetStoreKeyPath() const { return storeKey_; }

private:
    std::u16string KeyOf(const std::u16string& name) const;

    std::u16string storeKey_;
};

}  // namespace Kwpf
