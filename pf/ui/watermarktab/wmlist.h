// The one list of watermarks the user picks from: the description's predefined watermarks
// followed by the user's own. The current watermark is the setting wmName; the empty name
// means no watermark.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;
class CWaterMarkPreDef;
class CWaterMarkUserDef;

// The layout node of the watermark editor, whose settings a selection starts from.
constexpr char kWatermarkEditorNode[] = "DLG_D026_EditWatermark";

class CWaterMarkList {
public:
    // The list of the data manager's description (see CWaterMarkPreDef::GetInstance), made
    // with its predefined list and user store on first use.
    static CWaterMarkList* GetInstance(IDataMgr* dataMgr);

    CWaterMarkList(CWaterMarkPreDef* predefined, CWaterMarkUserDef* user) : predefined_(predefined), user_(user) {}
    CWaterMarkList(const CWaterMarkList&) = delete;
    CWaterMarkList& operator=(const CWaterMarkList&) = delete;

    virtual ~CWaterMarkList() = default;                                                         // 0
    virtual bool IsPredefined(const std::u16string& name);                                       // 1
    virtual bool IsUserDefined(const std::u16string& name);                                      // 2
    virtual bool Contains(const std::u16string& name);                                           // 3
    virtual bool IsCurrentChanged(IDataMgr* dataMgr);                                            // 4
    // For a current user watermark: reload it (revert) or store the settings under its name.
    virtual HRESULT CommitCurrent(IDataMgr* dataMgr, bool revert);                               // 5
    virtual HRESULT Select(IDataMgr* dataMgr, const std::u16string& name);                       // 6
    virtual HRESULT DeleteUser(IDataMgr* dataMgr, const std::u16string& name);                   // 7
    virtual HRESULT DeleteAllUser(IDataMgr* dataMgr);                                            // 8
    virtual HRESULT SaveAsUser(IDataMgr* dataMgr, const std::u16string& name);                   // 9
    virtual size_t GetCapacity(IDataMgr* dataMgr);                                               // 10
    virtual size_t GetUserCapacity(IDataMgr* dataMgr);                                           // 11
    virtual size_t GetCount();                                                                   // 12
    virtual HRESULT GetNames(std::vector<std::u16string>& names);                                // 13
    // Every setting the watermark editor shows goes back to its description default.
    virtual void ResetEditorSettings(IDataMgr* dataMgr);                                         // 14

private:
    CWaterMarkPreDef* predefined_;
    CWaterMarkUserDef* user_;
};

}  // namespace Kwpf
