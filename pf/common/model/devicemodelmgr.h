// The device model manager: the one query and update interface to the device model of one
// printer. It owns the model container (plug-in, core and public models), builds one feature
// object per feature and answers every question about features, options, attributes, display
// names, fonts and stored settings by name.
#pragma once
#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "description/ddattribute.h"
#include "description/description.h"
#include "model/devicemodel.h"
#include "model/featureentries.h"
#include "settings/dmemulation.h"
#include "settings/secwatermark.h"

struct tagLOGFONTW;
struct tagLOGFONTA;

namespace Kwpf {

class CFeature;
class ICstHandler;
class CFinalSolutionsInfo;

// Init modes used by the callers.
inline constexpr BYTE kInitModeNormal = 1;

// Store kinds of a save or load (what the settings object does for each is its own business).
enum SaveLoadKind : DWORD {
    kStoreDevice = 0,            // printer properties and DEVMODE handling
    kStorePreferences = 1,       // printing preferences, host recognised
    kStorePreferencesOther = 2,  // printing preferences, other host
    kStoreDocument = 3,          // an application's document properties
    kStorePrintTime = 4,         // print time; validation
    kStoreFavorite = 5,          // a saved setting named by "SettingName"
    kStoreDocPropFileKind = 6,   // a document-properties file of the numbered settings interface
    kStorePrinterInit = 7,       // printer initialisation
    kStoreDriverUpgrade = 8,     // driver upgrade of a printer
    kStoreNone = 10,             // no load yet
};

// Type and input type answered for a name the manager does not know.
inline constexpr DWORD kAbsentFeatureType = 0;
inline constexpr DWORD kAbsentFeatureInputType = 11;

// Feature name -> option keyword, ordered by name; made by SnapshotOptions, owned by the caller.
using COptionSnapshot = std::map<std::string, std::string>;

// The DEVMODE emulation table is loaded, read and freed by the settings stores; the manager
// reaches them only through these entries (the table's own by default; empty entries load none).
void SetDevmodeEmulationEntries(const DevmodeEmulationEntries& entries);
const DevmodeEmulationEntries& GetDevmodeEmulationEntries();

class IDeviceModelMgr;

// How the manager makes its constraint handler (a handler over the description with its rule
// arrays loaded, owned by the caller, or null) and runs the output-bin pass (the output-bin
// handler over `handler` resolving an empty feature and option into `solutions`). By default
// they are the engine's own (MakeEngineCstHandler and ResolveOutputBin, model/cstengine.h).
// Without a factory no handler can be made: EvaluateConstraints and ResolveConstraints answer
// false and every feature counts as selectable.
using CstHandlerFactory = ICstHandler* (*)(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);
using OutputBinResolver = bool (*)(ICstHandler* handler, IDeviceModelMgr* manager, CFinalSolutionsInfo& solutions);
void SetCstHandlerFactory(CstHandlerFactory factory);     // null removes it; the engine is the default
void SetOutputBinResolver(OutputBinResolver resolver);    // null: the pass changes nothing
CstHandlerFactory GetCstHandlerFactory();
OutputBinResolver GetOutputBinResolver();

// The class that the manager makes for a plug-in feature of that name ("CFeature_PlugIn" for
// any name without a class of its own), and its NeedOptionUpdate flag.
struct FeatureClassChoice {
    const char* className;
    bool needOptionUpdate;
};
FeatureClassChoice ChooseFeatureClass(std::string_view name, bool coreIsGpd);

class IDeviceModelMgr {
public:
    virtual ~IDeviceModelMgr() = default;                                                        // 0
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;                                // 1
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;                              // 2
    virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;               // 3
    virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;                                        // 4
    virtual void SetOemDevmode(void* privatePart) = 0;                                           // 5
    virtual HRESULT Init(BYTE mode) = 0;                                                         // 6
    virtual HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) = 0;   // 7
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& option) = 0;          // 8
    virtual HRESULT GetOptionInt(const std::string& feature, int& value) = 0;                    // 9
    virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;        // 10
    virtual HRESULT GetOption(PCSTR feature, PCSTR* option) = 0;                                 // 11
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature,
                                         PCSTR* option) = 0;                                     // 12
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                               DWORD* result) = 0;                                               // 13
    virtual HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) = 0;  // 14
    virtual HRESULT SetOptionW(const std::string& feature, const std::u16string& option) = 0;    // 15
    virtual HRESULT SetOptionInt(const std::string& feature, int value) = 0;                     // 16
    virtual HRESULT SetOptionString(const std::string& feature, const std::string& option) = 0;  // 17
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) = 0;          // 18
    virtual HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) = 0;                   // 19
    virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR option) = 0;  // 20
    virtual HRESULT EnumFeatures(std::vector<std::string>& features) = 0;                        // 21
    virtual HRESULT EnumFeaturesList(std::list<std::string>& features) = 0;                      // 22
    virtual HRESULT GetFeatureArray(PCSTR** features, DWORD* count) = 0;                         // 23
    virtual HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options,
                                DWORD listFlags) = 0;                                            // 24
    virtual HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& options,
                                    DWORD listFlags) = 0;                                        // 25
    virtual HRESULT GetOptionArray(PCSTR feature, PCSTR** options, DWORD* count, DWORD listFlags) = 0;  // 26
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;  // 27
    virtual HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) = 0;  // 28
    virtual HRESULT GetGlobalNode(PCSTR keyword, CDDAttribute& view) = 0;                        // 29
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;               // 30
    virtual HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                        DWORD* size) = 0;                                        // 31
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values) = 0;  // 32
    virtual HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                       const BYTE** data, DWORD* size) = 0;                      // 33
    virtual DWORD GetFeatureTypeOf(const std::string& feature) = 0;                              // 34
    virtual DWORD GetFeatureType(PCSTR feature) = 0;                                             // 35
    virtual DWORD GetFeatureInputTypeOf(const std::string& feature) = 0;                         // 36
    virtual DWORD GetFeatureInputType(PCSTR feature) = 0;                                        // 37
    virtual DWORD GetOptionIndexOf(const std::string& feature, const std::string& option) = 0;   // 38
    virtual DWORD GetOptionIndex(PCSTR feature, PCSTR option) = 0;                               // 39
    virtual bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) = 0;   // 40
    virtual HRESULT GetFeatureDisplayName(PCSTR feature, PCWSTR* name) = 0;                      // 41
    virtual bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                                       std::u16string& name) = 0;                                // 42
    virtual HRESULT GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) = 0;         // 43
    virtual COptionSnapshot* SnapshotOptions() = 0;                                              // 44
    virtual HRESULT RestoreOptions(const COptionSnapshot* snapshot) = 0;                         // 45
    virtual bool SaveSettings(HANDLE printer, DWORD kind) = 0;                                   // 46
    virtual void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) = 0;      // 47
    virtual void SetPrinterHandle(HANDLE printer) = 0;                                           // 48
    virtual HANDLE GetPrinterHandle() = 0;                                                       // 49
    virtual CDeviceDescription_PlugIn* GetDeviceDescription() = 0;                               // 50
    virtual bool IsLoaded() = 0;                                                                 // 51
    virtual HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) = 0;            // 52
    virtual HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) = 0;             // 53
    virtual DEVMODEW* GetPublicDevmode() = 0;                                                    // 54
    virtual HRESULT EnumDeviceFonts(std::vector<std::string>& fonts) = 0;                        // 55
    virtual HRESULT GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) = 0;  // 56
    virtual HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                 std::vector<std::string>& values) = 0;          // 57
    virtual HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                           DWORD* size) = 0;                                     // 58
    virtual DWORD GetLastStoreKind() = 0;                                                        // 59
    virtual BYTE GetInitMode() = 0;                                                              // 60
    virtual bool IsDevmodeEmulationOn() = 0;                                                     // 61
    virtual CQrzInfo* GetQrzInfo() = 0;                                                          // 62
    virtual bool IsCustomizedDriver() = 0;                                                       // 63
};

class CDeviceModelMgr : public IDeviceModelMgr {
public:
    CDeviceModelMgr();
    CDeviceModelMgr(const CDeviceModelMgr&) = delete;
    CDeviceModelMgr& operator=(const CDeviceModelMgr&) = delete;

    ~CDeviceModelMgr() override;                                                                 // 0
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;                                   // 1
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;                                 // 2
    void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;                  // 3
    void SetPublicDevmode(DEVMODEW* devmode) override;                                           // 4
    void SetOemDevmode(void* privatePart) override;                                              // 5
    HRESULT Init(BYTE mode) override;                                                            // 6
    HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) override;      // 7
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override;             // 8
    HRESULT GetOptionInt(const std::string& feature, int& value) override;                       // 9
    HRESULT GetOptionString(const std::string& feature, std::string& option) override;           // 10
    HRESULT GetOption(PCSTR feature, PCSTR* option) override;                                    // 11
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override;  // 12
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;                     // 13
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override;  // 14
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override;       // 15
    HRESULT SetOptionInt(const std::string& feature, int value) override;                        // 16
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override;     // 17
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;             // 18
    HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) override;                      // 19
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR option) override;  // 20
    HRESULT EnumFeatures(std::vector<std::string>& features) override;                           // 21
    HRESULT EnumFeaturesList(std::list<std::string>& features) override;                         // 22
    HRESULT GetFeatureArray(PCSTR** features, DWORD* count) override;                            // 23
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD listFlags) override;  // 24
    HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& options,
                            DWORD listFlags) override;                                           // 25
    HRESULT GetOptionArray(PCSTR feature, PCSTR** options, DWORD* count, DWORD listFlags) override;  // 26
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override;  // 27
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override;  // 28
    HRESULT GetGlobalNode(PCSTR keyword, CDDAttribute& view) override;                           // 29
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override;                  // 30
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;                                           // 31
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override;  // 32
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;                                            // 33
    DWORD GetFeatureTypeOf(const std::string& feature) override;                                 // 34
    DWORD GetFeatureType(PCSTR feature) override;                                                // 35
    DWORD GetFeatureInputTypeOf(const std::string& feature) override;                            // 36
    DWORD GetFeatureInputType(PCSTR feature) override;                                           // 37
    DWORD GetOptionIndexOf(const std::string& feature, const std::string& option) override;      // 38
    DWORD GetOptionIndex(PCSTR feature, PCSTR option) override;                                  // 39
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override;      // 40
    HRESULT GetFeatureDisplayName(PCSTR feature, PCWSTR* name) override;                         // 41
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                               std::u16string& name) override;                                   // 42
    HRESULT GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) override;            // 43
    COptionSnapshot* SnapshotOptions() override;                                                 // 44
    HRESULT RestoreOptions(const COptionSnapshot* snapshot) override;                            // 45
    bool SaveSettings(HANDLE printer, DWORD kind) override;                                      // 46
    void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) override;         // 47
    void SetPrinterHandle(HANDLE printer) override;                                              // 48
    HANDLE GetPrinterHandle() override;                                                          // 49
    CDeviceDescription_PlugIn* GetDeviceDescription() override;                                  // 50
    bool IsLoaded() override;                                                                    // 51
    HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) override;               // 52
    HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) override;                // 53
    DEVMODEW* GetPublicDevmode() override;                                                       // 54
    HRESULT EnumDeviceFonts(std::vector<std::string>& fonts) override;                           // 55
    HRESULT GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) override;  // 56
    HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                         std::vector<std::string>& values) override;             // 57
    HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override;                                        // 58
    DWORD GetLastStoreKind() override;                                                           // 59
    BYTE GetInitMode() override;                                                                 // 60
    bool IsDevmodeEmulationOn() override;                                                        // 61
    CQrzInfo* GetQrzInfo() override;                                                             // 62
    bool IsCustomizedDriver() override;                                                          // 63

    virtual HRESULT ReInit(BYTE mode);                                                           // 64
    virtual DevmodeEmulationHolder* GetDevmodeEmulation();                                       // 65
    virtual IPrintCoreHelperPS* GetCoreHelperPS();                                               // 66
    virtual IPrintCoreHelperUni* GetCoreHelperUni();                                             // 67
    // The numbered-item operations of the outside-program settings interface; this class
    // serves no item (the manager made for that interface overrides them).
    virtual HRESULT DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value);     // 68
    virtual HRESULT DdmGetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG* value);    // 69
    virtual HRESULT DdmSetItemText(DEVMODEW* devmode, DWORD size, DWORD item, PCSTR text, DWORD length);  // 70
    virtual HRESULT DdmGetItemTextRef(DEVMODEW* devmode, DWORD size, DWORD item, PCWSTR* text);  // 71
    virtual HRESULT DdmGetItemText(DEVMODEW* devmode, DWORD size, DWORD item, LPSTR buffer, DWORD* length);  // 72
    virtual HRESULT DdmSetItemRecord(DWORD item, const tagLOGFONTW& record);                     // 73
    virtual HRESULT DdmSetItemShortRecord(DWORD item, const tagLOGFONTA& record);                // 74
    virtual HRESULT DdmGetItemRecord(DWORD item, tagLOGFONTW* record);                           // 75
    virtual HRESULT DdmGetItemShortRecord(DWORD item, tagLOGFONTA* record);                      // 76
    virtual void DdmEnumItemIds(std::list<DWORD>& items);                                        // 77
    virtual DWORD DdmGetItemType(DWORD item, DWORD* itemClass);                                  // 78
    virtual bool DdmEnumItemValues(DWORD item, std::list<std::string>& values);                  // 79
    virtual bool ValidateSettings();                                                             // 80
    virtual bool EvaluateConstraints();                                                          // 81
    virtual bool IsFeatureSelectable(PCSTR feature);                                             // 82
    virtual void SetPublicPaperSize(SHORT paperSize, DWORD paperSizeFlag);                       // 83
    virtual void GetPublicPaperSize(SHORT* paperSize, DWORD* paperSizeFlag);                     // 84
    virtual bool IsValidationSuppressed();                                                       // 85
    virtual bool ResolveConstraints(CFinalSolutionsInfo* solutions);                             // 86
    virtual bool ApplySolutions(const CFinalSolutionsInfo* solutions);                           // 87
    virtual void SetLastStoreKind(DWORD kind);                                                   // 88
    virtual bool ExpandMacroValue(std::string& value);                                           // 89
    virtual void AddPublicModelFeatures();                                                       // 90
    virtual void ResetFeaturesForEvent(DWORD kind, bool reset);                                  // 91
    virtual void ResetAfterLoad(DWORD kind, bool reset);                                         // 92
    virtual void ResetAllCustomized();                                                           // 93
    virtual void ResetTemporaryFeatures();                                                       // 94
    virtual void ResetIfCustomized(PCSTR feature);                                               // 95
    virtual void ResetToDefault(PCSTR feature);                                                  // 96

    // The feature object of a name, or null (for tests and the facade; owned by the manager).
    CFeature* FindFeature(PCSTR feature);
    // The description node of a plain plug-in feature (a CFeature_PlugIn, whether made yet or
    // not), without making it; null for any other feature and for a name not held.
    const DXDNODE* FindPlainFeatureNode(PCSTR feature);
    // FindPlainFeatureNode of the name at `position` of `names`. When `names` is the list that
    // GetFeatureArray gives, the feature is had by its position, without looking its name up: a
    // pass over every feature of that list asks for each of them in turn.
    const DXDNODE* FindPlainFeatureNodeAt(PCSTR const* names, DWORD position) {
        if (names && names == featureNames_.data() && position < nameSlots_.size() && nameSlots_[position] != 0) {
            const FeatureSlot& slot = slots_[nameSlots_[position] - 1];
            return slot.pending ? &slot.node : PlainNodeOf(slot);
        }
        return names ? FindPlainFeatureNode(names[position]) : nullptr;
    }
    // Asks that each feature's first entry of the keyword be found in the walk over the
    // description that makes the feature table (a pass over every feature made later for the
    // keyword then has them at no cost); asked after the table is made, it does nothing.
    void FindWithFeatures(const char* keyword);
    // What the table's walk found for an asked keyword in that description; null when it was
    // not asked, not found in that description or the description is not a compiled one.
    const CFeatureEntries* FoundWithFeatures(const char* keyword, const CDeviceDescription_PlugIn* description) const;
    DWORD GetFirstCoreIndex() const { return firstCoreIndex_; }
    bool IsInitialised() const { return initialised_; }
    CDeviceModelContainer& GetContainer() { return container_; }
    // Whether the constraint handler has been made.
    bool HasCstHandler() const { return cstHandler_ != nullptr; }

private:
    // Answers the security-watermark block's question for "DocPropFileName".
    class QrzSource : public IQrzSettingSource {
    public:
        explicit QrzSource(CDeviceModelMgr* owner) : owner_(owner) {}
        HRESULT GetOptionW(const char* name, std::u16string& text) override;

    private:
        CDeviceModelMgr* owner_;
    };

    bool BuildFeatures();
    void Rebind();
    // Enters the feature unless the name is held; a feature not entered is deleted. `name` is
    // the text the feature was made with, which it keeps as long as it lives.
    void EnterFeature(PCSTR name, CFeature* feature);
    bool IsPpdFallbackOpen();
    bool MakeCstHandler();
    // GetFeatureAttributeList / GetOptionAttributeList helpers.
    HRESULT AppendCodeRangeValues(CDDAttribute& entry, const std::string& keyword, std::vector<std::string>& values);

    DWORD lastStoreKind_ = kStoreNone;
    HANDLE printer_ = nullptr;
    bool loaded_ = false;
    DEVMODEW* publicDevmode_ = nullptr;
    IPrintCoreHelperPS* psHelper_ = nullptr;
    IPrintCoreHelperUni* uniHelper_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    void* privateDevmode_ = nullptr;
    CDeviceModelContainer container_;
    // One feature of the table, in the order the features were entered. A plain plug-in feature
    // is made at its first use rather than with the manager: a job asks for few of the features
    // of the model, and an attribute of the description is read from the feature's node without
    // the object (AnswerPendingAttribute). The name is the text the feature is made with (the
    // description's text, coreNames_ or a constant), which lives as long as the manager.
    struct FeatureSlot {
        PCSTR name;
        size_t length;
        CFeature* feature;  // null until made, or when it could not be made
        DXDNODE node;       // the description's node of a feature still to be made
        int mapName;        // the core name its making is handed: kNotHanded, kHandedNone or mapNames_'s index
        bool pending;       // a plain plug-in feature not made yet
        bool needOptionUpdate;
    };
    static constexpr int kNotHanded = -2;  // the feature reads its map entry for itself
    static constexpr int kHandedNone = -1;  // the feature maps onto no core feature
    // The slot of a name, or null; the index holds slot numbers + 1 (0: empty place), its size a
    // power of two at least twice the number of slots, found by the name's std::hash.
    FeatureSlot* FindSlot(std::string_view name);
    // Adds a slot unless the name is held; false when it is.
    bool AddSlot(const FeatureSlot& slot);
    // Room for `count` slots without growing the index again.
    void ReserveSlots(size_t count);
    void Reindex(size_t places);
    // The feature of a slot, made now when it is still pending.
    CFeature* FeatureOf(FeatureSlot& slot);
    // The node of the slot's feature when it is a plain plug-in one, made or not; else null.
    static const DXDNODE* PlainNodeOf(const FeatureSlot& slot);
    // The slot of each name of featureNames_, found once the table is built.
    void IndexNameSlots();
    // The names in the order the manager has always walked its table: that of a std::unordered_map
    // keyed by name with the std::hash of the text, filled in the order the features were entered.
    std::vector<std::string> NamesInWalkOrder() const;
    // The attribute of a pending plug-in feature, answered from its node as the feature would
    // answer it, when the keyword is one the feature answers that way whatever its customisation
    // (a description keyword other than the customisation's own). False: the feature must answer.
    bool AnswerPendingAttribute(const FeatureSlot& slot, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size, HRESULT* result);
    std::vector<FeatureSlot> slots_;
    std::vector<uint32_t> index_;
    size_t nextGuess_ = 0;  // FindSlot's first try: the slot after the last one it found
    std::vector<std::string> mapNames_;
    std::vector<PCSTR> featureNames_;
    // For each name of featureNames_, its slot's index + 1; 0 where the name had no slot when the
    // table was built (it is looked up by name then). Slots are only ever added, so an index
    // stays right while the manager lives.
    std::vector<uint32_t> nameSlots_;
    // The keywords asked to be found with the table, and, once it is made over a compiled
    // description (foundIn_), what was found for each.
    std::vector<std::string> askedKeywords_;
    std::vector<CFeatureEntries> foundEntries_;
    const CDeviceDescription_PlugIn* foundIn_ = nullptr;
    std::vector<std::string> coreNames_;
    DWORD firstCoreIndex_ = 0;
    ICstHandler* cstHandler_ = nullptr;
    SHORT publicPaperSize_ = 0;
    DWORD publicPaperSizeFlag_ = 0;
    CQrzInfo* qrzInfo_ = nullptr;
    DevmodeEmulationHolder* emulation_ = nullptr;  // made by GetDevmodeEmulation once Init armed it
    HANDLE emulationPrinter_ = nullptr;              // the printer the table is read for
    bool emulationArmed_ = false;
    BYTE initMode_ = 0;
    bool initialised_ = false;
    bool customized_ = false;

    QrzSource qrzSource_{this};
};

}  // namespace Kwpf
