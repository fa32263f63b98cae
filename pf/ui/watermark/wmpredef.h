// The ready-made watermarks of the device description (the options of WaterMarkDefaultList):
// their names in the description's order, and the writing of one into the wm settings.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;

// The per-user root of the data manager's printer ("Software\<*RegSubKey:>"): the process keeps
// one predefined list, one user store and one watermark list for each such root, so that
// printers of another description never see or write the first printer's watermarks.
std::u16string WatermarkDescriptionKey(IDataMgr* dataMgr);

class CWaterMarkPreDef {
public:
    // The list of the data manager's description: built from the first data manager of a
    // description and kept for the process; printers of other descriptions get their own.
    static CWaterMarkPreDef* GetInstance(IDataMgr* dataMgr);

    // Reads the list of the data manager's description.
    explicit CWaterMarkPreDef(IDataMgr* dataMgr);
    CWaterMarkPreDef(const CWaterMarkPreDef&) = delete;
    CWaterMarkPreDef& operator=(const CWaterMarkPreDef&) = delete;

    virtual ~CWaterMarkPreDef();                                                                 // 0
    virtual bool Contains(const std::u16string& name) const;                                     // 1
    // Writes the entry into the wm settings; E_FAIL, nothing written, for another name.
    virtual HRESULT LoadIntoSettings(IDataMgr* dataMgr, const std::u16string& name);             // 2
    virtual size_t GetCount() const;                                                             // 3
    virtual size_t GetCapacity() const;                                                          // 4
    virtual const std::vector<std::u16string>& GetNames() const;                                 // 5
    virtual void ReadLogFont(IDataMgr* dataMgr, const std::string& entry, LOGFONTW& font);       // 6
    // "|"-separated constants, or-ed; empty parts are skipped, blanks are kept.
    virtual int32_t ParseFlags(const std::string& text);                                         // 7
    // A font constant's value, or the text as a decimal number (0 when it is none).
    virtual int32_t ParseConstant(const std::string& text);                                      // 8
    // The entry's keyword, else the description default of its wm setting, else empty.
    virtual std::string GetKeywordText(IDataMgr* dataMgr, const std::string& entry,
                                       const std::string& keyword);                               // 9
    virtual bool GetKeywordBool(IDataMgr* dataMgr, const std::string& entry, const std::string& keyword);  // 10
    virtual std::u16string GetKeywordWText(IDataMgr* dataMgr, const std::string& entry,
                                           const std::string& keyword);                          // 11
    virtual int32_t GetKeywordInt(IDataMgr* dataMgr, const std::string& entry, const std::string& keyword);  // 12

private:
    std::string listFeature_;
    std::vector<std::u16string> names_;
    std::map<std::u16string, std::string> entries_;        // name -> option keyword
    std::map<std::string, std::string> defaultSettings_;  // description keyword -> wm setting
};

}  // namespace Kwpf
