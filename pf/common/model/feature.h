// Feature objects: one per feature of the device, owned by the device model manager. A feature
// object answers its option list, its current option (from the settings or a given DEVMODE), its
// raw value, attributes and type, and applies the administrator's customisation (a locked value,
// a customised default). The values themselves live in the device models and settings stores.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "description/ddattribute.h"
#include "description/description.h"
#include "model/customization.h"
#include "model/devicemodel.h"

namespace Kwpf {

class IDeviceModelMgr;

// The customisation of one feature as read from the description at construction.
class CFeatureCustomizeInfo {
public:
    CFeatureCustomizeInfo() = default;
    virtual ~CFeatureCustomizeInfo() = default;

    CCustomizeState state;  // the flags that the "*CustomizeFlag:" word sets
    std::string flagText;
    std::string customizedDefault;
    DWORD defaultType = 0;    // value type of the customised default as the description gave it
    DWORD defaultLength = 0;  // its length in bytes as the description gave it
};

// Evaluates the constraint macro `macro` (a name "@CM_..."), appending the option keywords it
// yields; false when there is no such macro. The feature objects reach the constraint engine
// only through this hook, so tests can put their own macros in place; the default is the
// engine's EvaluateConstraintMacro.
using ConstraintMacroEvaluator = bool (*)(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                          const std::string& macro, const std::string& feature,
                                          std::vector<std::string>& options);
void SetConstraintMacroEvaluator(ConstraintMacroEvaluator evaluator);  // null restores the default
ConstraintMacroEvaluator GetConstraintMacroEvaluator();

// Base of every feature object. Plain objects of this class serve the public DEVMODE features.
class CFeature {
public:
    // Reads the feature's customisation once, here. The name and the container are not owned:
    // the caller keeps them alive while the feature lives.
    CFeature(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, DWORD modelKind,
             bool needOptionUpdate);
    CFeature(const CFeature&) = delete;
    CFeature& operator=(const CFeature&) = delete;

    virtual ~CFeature();                                                                         // 0
    // The option list filtered by the macro "@CM_<feature>", computed once and then served from
    // the cache; the array stays owned by the feature.
    virtual HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags);              // 1
    virtual HRESULT GetOptionValue(BYTE* buffer, DWORD* size);                                   // 2
    virtual HRESULT GetOption(PCSTR* option);                                                    // 3
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR* option);    // 4
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                               DWORD count, DWORD* written, DWORD* result);                      // 5
    virtual HRESULT ApplyOptionUpdate(const BYTE* data, DWORD size);                             // 6
    virtual HRESULT SetOption(PCSTR option, DWORD* result);                                      // 7
    virtual HRESULT GetFeatureAttribute(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length);  // 8
    virtual HRESULT GetFeatureEntry(PCSTR keyword, CDDAttribute& view);                          // 9
    virtual HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                       DWORD* length);                                           // 10
    virtual HRESULT GetOptionEntry(PCSTR option, PCSTR keyword, CDDAttribute& view);             // 11
    virtual DWORD GetFeatureType();                                                              // 12
    virtual DWORD GetInputType();                                                                // 13
    virtual PCSTR GetName();                                                                     // 14
    virtual HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length);  // 15
    virtual HRESULT GetOptionValueImpl(BYTE* buffer, DWORD* size);                               // 16
    virtual HRESULT GetOptionImpl(PCSTR* option);                                                // 17
    virtual HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option);  // 18
    virtual HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                   const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                   DWORD* result);                                               // 19
    virtual HRESULT ApplyOptionUpdateImpl(const BYTE* data, DWORD size);                         // 20
    virtual HRESULT SetOptionImpl(PCSTR option, DWORD* result);                                  // 21
    virtual HRESULT GetNeedOptionUpdate(DWORD* type, const BYTE** value, DWORD* length);         // 22
    virtual HRESULT HasFeatureAttribute(PCSTR keyword, const BYTE** value);                      // 23
    virtual HRESULT LoadOptionList(PCSTR** options, DWORD* count, DWORD listFlags);              // 24
    virtual HRESULT ResolveOptionMacro(PCSTR name, std::vector<PCSTR>& options);                 // 25
    virtual HRESULT ResolveOptionListMacros(PCSTR* options, DWORD count, std::vector<PCSTR>& result);  // 26
    virtual bool IsDevmodeFieldSet(const DEVMODEW* devmode, DWORD size, DWORD bits);             // 27

    DWORD GetModelKind() const { return modelKind_; }
    DWORD GetCustomizeFlags() const { return customize_.state.flags; }
    bool IsLocked() const { return (customize_.state.flags & kCustomizeFlagLocked) != 0; }

protected:
    CDeviceModel* Model(DWORD kind) const;
    // The model of this feature's own kind.
    CDeviceModel* OwnModel() const { return Model(modelKind_); }
    IDeviceModelMgr* Manager() const { return manager_; }
    CDeviceModelContainer* Container() const { return container_; }

private:
    void ReadCustomization();
    bool RefusesOption(PCSTR option) const;

    CDeviceModelContainer* container_;
    PCSTR name_;
    DWORD modelKind_;
    IDeviceModelMgr* manager_;
    std::vector<PCSTR> optionCache_;
    BYTE needOptionUpdate_;
    CFeatureCustomizeInfo customize_;
    const char* noneText_;
};

// A feature of the system's own description; mapped onto a core feature when the description
// names one with "*GPDKeywordMap:" (Unidrv core) or "*PPDKeywordMap:" (PostScript core).
class CFeature_PlugIn : public CFeature {
public:
    CFeature_PlugIn(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
                    bool needOptionUpdate);
    ~CFeature_PlugIn() override;

    HRESULT GetFeatureEntry(PCSTR keyword, CDDAttribute& view) override;                         // 9
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                          // 10
    HRESULT GetOptionEntry(PCSTR option, PCSTR keyword, CDDAttribute& view) override;            // 11
    DWORD GetFeatureType() override;                                                             // 12
    DWORD GetInputType() override;                                                               // 13
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    HRESULT GetOptionValueImpl(BYTE* buffer, DWORD* size) override;                              // 16
    HRESULT GetOptionImpl(PCSTR* option) override;                                               // 17
    HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) override;  // 18
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                 // 19
    HRESULT ApplyOptionUpdateImpl(const BYTE* data, DWORD size) override;                        // 20
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                 // 21
    HRESULT LoadOptionList(PCSTR** options, DWORD* count, DWORD listFlags) override;             // 24

    // Sets `core` to the option and, when the keyword map has an entry for it, to the core
    // option; true only in that case. `core` stays valid while the feature lives.
    virtual bool MapOptionToCore(PCSTR option, PCSTR* core);                                     // 28
    virtual PCSTR GetCoreFeatureName();                                                          // 29
    virtual void BuildOptionKeywordMap(CDeviceModelContainer* container);                        // 30
    virtual HRESULT LoadMappedOptionList(PCSTR** options, DWORD* count);                         // 31
    virtual HRESULT LoadNodeOptionList(PCSTR** options, DWORD* count);                           // 32

    bool IsMapped() const { return !coreName_.empty(); }
    const DXDNODE& GetNode() const { return node_; }

protected:
    // The plug-in option whose core option is `core` (first in key order), else `core` itself.
    PCSTR MapOptionFromCore(PCSTR core) const;
    // "*GPDKeywordMap:" over a Unidrv core, "*PPDKeywordMap:" over a PostScript core.
    PCSTR MapKeyword() const;

private:
    // Over a PostScript core, the paper source ("InputSlot"), kept by the core, also has an entry
    // of its own in the DEVMODE (null: the current one): an entry holding another option than its
    // default was written before the core kept the feature. That choice moves into the core and
    // the entry returns to its default, so that such a DEVMODE reads as it was written.
    void TakeOverStoredOption(DEVMODEW* devmode, DWORD size);

    std::map<std::string, std::string> keywordMap_;
    std::string coreName_;
    std::vector<PCSTR> ownOptions_;
    DXDNODE node_;
};

// A feature of the core driver's GPD or PPD that no plug-in feature maps onto.
class CFeature_GpdPpd : public CFeature {
public:
    CFeature_GpdPpd(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name);

    DWORD GetFeatureType() override;  // 12
    DWORD GetInputType() override;    // 13
};

}  // namespace Kwpf
