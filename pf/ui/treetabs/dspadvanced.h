// The Advanced tab of printing preferences and the Configuration tree tab of printer properties:
// tree tabs with units texts, the features no other page places, the font substitution table
// and their own handling of a few settings.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "treetabs/dsptreetab.h"

namespace Kwpf {

class CCstHandler_Wendmere;
class CFontSubstitute;

class CDspAdvanced : public CDspTreeTab {
public:
    CDspAdvanced(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspAdvanced() override;

    void Setup() override;
    bool AddNode(const std::string& node, bool force) override;
    POPTTYPE CreateUpDownOptType(const std::string& feature) override;
    LONG OnItemSetFocus(PCPSUICBPARAM param) override;
    LONG OnSelChanged(PCPSUICBPARAM param) override;
    LONG OnExtPush(PCPSUICBPARAM param) override;
    LONG OnSetActive(PCPSUICBPARAM param) override;
    CTreeTabSubClass* CreatePageSubclass(HWND page) override;
    void CheckVelmoraOnActivate();

private:
    // The dialog that goes with an offset-stacking option; empty for none.
    static std::string OffsetDialog(const std::string& option);

    std::u16string m_copiesUnits;
    std::unique_ptr<CCstHandler_Wendmere> m_webHandler;
};

class CDspAdvancedConfiguration : public CDspTreeTab {
public:
    CDspAdvancedConfiguration(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspAdvancedConfiguration() override;

    void Setup() override;
    CTreeTabSubClass* CreatePageSubclass(HWND page) override;
    LONG OnApplyNow(PCPSUICBPARAM param) override;
    LONG OnSelChanged(PCPSUICBPARAM param) override;
    bool AddNode(const std::string& node, bool force) override;
    POPTTYPE CreateUpDownOptType(const std::string& feature) override;
    DWORD GetRestrictedFlags(const std::string& feature, int kind, const OPTTYPE* type) override;
    LONG OnItemSetFocus(PCPSUICBPARAM param) override;
    bool RestoreDefaults() override;
    virtual void AddFontItems();
    virtual POPTTYPE CreateFontOptType(OPTITEM& item);
    LONG GetSubstituteIndex(const std::u16string& face);

private:
    std::map<std::string, std::u16string> m_units;
    std::unique_ptr<CFontSubstitute> m_fonts;
    std::vector<std::u16string> m_deviceFonts;
    std::vector<std::u16string> m_trueTypeFonts;
};

}  // namespace Kwpf
