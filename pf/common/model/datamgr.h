// The data manager: the one object through which dialogs, controls, constraint messages and
// the other user-interface code reach the device model. It bundles the device model manager,
// the layout handler, the constraint handler, the resource handler and the driver core's
// user-interface interface; almost every operation forwards to one of them unchanged. It owns
// none of them, and a service whose pointer is not set must not be asked for.
#pragma once
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "model/coreui.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

// Bare declarations are enough here, because these types appear in this header only as pointers
// and references. A source that calls into them has to include their definitions itself. Types of
// the device model side, such as COptionSnapshot and CDDAttribute, are not in this list and have
// to come through the includes above.
class ICstHandler;
class ILayoutHandler;
class CResourceHandler;
class CConstraintAction;
class CCstMessageCreator;
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CWhyCstInfo;
class CFinalSolutionsInfo;

// A purely abstract contract: apart from the defaulted destructor everything is pure virtual, and
// there is no data. The trailing numbers count the virtual functions in declaration order, and
// CDataMgr repeats that order and continues at 93. Inserting, removing or moving a function shifts
// the ones behind it, so code that calls through this interface must be rebuilt with the same
// header. Even a function added at the end moves the three that CDataMgr adds.
class IDataMgr {
public:
    // Being virtual, it lets an object be deleted through an IDataMgr pointer. It also takes
    // position 0, which is why the first setter is number 1.
    virtual ~IDataMgr() = default;                                                               // 0
    // This one goes first when an object is set up: the setters numbered 5 and 7 to 10 store
    // nothing in the data manager and call straight into the device model manager bound here. The
    // other services can be bound in any order.
    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager) = 0;                                // 1
    virtual void SetLayoutHandler(ILayoutHandler* handler) = 0;                                  // 2
    virtual void SetCstHandler(ICstHandler* handler) = 0;                                        // 3
    virtual void SetResourceHandler(CResourceHandler* handler) = 0;                              // 4
    // The helper lands in the device model manager of the moment. If another manager is bound
    // later, it does not inherit the helper, and this call has to be repeated; the same goes for
    // the description and both devmode parts.
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;                                // 5
    // The two arguments belong together, since the object is given back to the interface on each
    // call. Without an interface, setting the PostScript memory answers E_UNEXPECTED, while the
    // other operations are not affected.
    virtual void SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ uiObject) = 0;                       // 6
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;                              // 7
    virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;               // 8
    // The pointer is passed on as it is; the data manager neither copies the structure nor frees
    // it. GetPublicDevmode asks the manager again rather than returning a pointer remembered here.
    virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;                                        // 9
    virtual void SetOemDevmode(void* privatePart) = 0;                                           // 10
    // Numbers 11 to 14 read a feature's current option in four forms: raw bytes, wide text, number
    // and narrow text. There is no conversion in the data manager; the form asked for selects the
    // manager's function of the same name.
    virtual HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) = 0;   // 11
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& option) = 0;          // 12
    virtual HRESULT GetOptionInt(const std::string& feature, int& value) = 0;                    // 13
    virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;        // 14
    // Reads from the devmode given as an argument, so the caller can look into a structure other
    // than the one bound with SetPublicDevmode. The size describes that structure and must belong
    // to it.
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature,
                                         PCSTR* option) = 0;                                     // 15
    // The written count tells how far the call got. When the first pair is "UsedPSMemory" only
    // that pair is handled, so a caller that mixes it with other features must send those in a
    // second call. Placed later in the array, it is forwarded to the manager with the others.
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                               DWORD* result) = 0;                                               // 16
    // Numbers 17 to 19 go to the device model manager for any feature. The redirect of the
    // PostScript memory to the driver core exists just in the forms that carry the option as a
    // narrow string: SetOptions, SetOptionString, SetOptionPair and SetOption.
    virtual HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) = 0;  // 17
    virtual HRESULT SetOptionW(const std::string& feature, const std::u16string& option) = 0;    // 18
    virtual HRESULT SetOptionInt(const std::string& feature, int value) = 0;                     // 19
    // There is no result word in this form. A caller that needs the one the core or the manager
    // reports uses SetOption or SetOptionPair instead.
    virtual HRESULT SetOptionString(const std::string& feature, const std::string& option) = 0;  // 20
    virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) = 0;          // 21
    virtual HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) = 0;                   // 22
    // The five Change functions take the constraint handler as an argument, unlike the constraint
    // queries further down, which use the bound one. They return bool, not HRESULT, so they must
    // be tested directly: SUCCEEDED(false) is true, because false converts to 0, which is S_OK.
    virtual bool ChangeOptionIntDefault(const std::string& feature, int value, ICstHandler* handler,
                                        HWND parent) = 0;                                        // 23
    virtual bool ChangeOptionInt(const std::string& feature, int value, ICstHandler* handler,
                                 CCstMessageCreator* creator) = 0;                               // 24
    virtual bool ChangeOptionDefault(const std::string& feature, const std::string& option, ICstHandler* handler,
                                     HWND parent) = 0;                                           // 25
    virtual bool ChangeOption(const std::string& feature, const std::string& option, ICstHandler* handler,
                              CCstMessageCreator* creator) = 0;                                  // 26
    virtual bool ChangeOptionSilently(const std::string& feature, const std::string& option,
                                      ICstHandler* handler) = 0;                                 // 27
    // The vector and list forms ask the same question for different containers. The data manager
    // does not empty the container before forwarding, so what happens to earlier contents is up to
    // the manager.
    virtual HRESULT EnumFeatures(std::vector<std::string>& features) = 0;                        // 28
    virtual HRESULT EnumFeaturesList(std::list<std::string>& features) = 0;                      // 29
    // Hands back a pointer to an array of names rather than filling a container. The data manager
    // allocates nothing for it, so the array's lifetime is the manager's affair.
    virtual HRESULT GetFeatureArray(PCSTR** features, DWORD* count) = 0;                         // 30
    virtual HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options,
                                DWORD listFlags) = 0;                                            // 31
    virtual HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& options,
                                    DWORD listFlags) = 0;                                        // 32
    // Global attributes come in three forms: as text, as a typed pointer with its size, and as a
    // view of the node. The data manager adds nothing to any of them.
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) = 0;  // 33
    virtual HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) = 0;  // 34
    virtual HRESULT GetGlobalNode(PCSTR keyword, CDDAttribute& view) = 0;                        // 35
    // Ordinary attributes return whatever list the manager has. For "*Bitmap:" and "*Bitmap2:"
    // success means that exactly two texts were appended, and fewer than two texts from the
    // manager give E_FAIL.
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;               // 36
    virtual HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                        DWORD* size) = 0;                                        // 37
    // Treats "*Bitmap:", "*Bitmap2:" and "*Icon:" as bitmap values and appends two texts for them.
    // An option value such as "a=b" is one text at the manager and becomes "a" and "b" on the way
    // through; code that reads the manager directly sees it unsplit.
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values) = 0;  // 38
    // The pointer form returns the manager's data as it stands: no split at "=" and no macro
    // replaced, for bitmap attributes as well.
    virtual HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                       const BYTE** data, DWORD* size) = 0;                      // 39
    // The functions ending in "Of" take std::string and the others a C string. A null pointer must
    // not be given to the "Of" forms, as building a std::string from null is undefined; the C
    // string forms pass it to the manager unchanged.
    virtual DWORD GetFeatureTypeOf(const std::string& feature) = 0;                              // 40
    virtual DWORD GetFeatureType(PCSTR feature) = 0;                                             // 41
    virtual DWORD GetFeatureInputTypeOf(const std::string& feature) = 0;                         // 42
    virtual DWORD GetFeatureInputType(PCSTR feature) = 0;                                        // 43
    virtual DWORD GetOptionIndexOf(const std::string& feature, const std::string& option) = 0;   // 44
    virtual DWORD GetOptionIndex(PCSTR feature, PCSTR option) = 0;                               // 45
    // The display name functions mix return types: the forms filling a u16string give bool, those
    // returning a pointer give HRESULT. Changing a call from one form to the other means changing
    // its test too, since S_OK is 0 and would read as false.
    virtual bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) = 0;   // 46
    virtual HRESULT GetFeatureDisplayName(PCSTR feature, PCWSTR* name) = 0;                      // 47
    virtual bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                                       std::u16string& name) = 0;                                // 48
    virtual HRESULT GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) = 0;         // 49
    // The snapshot is a bare pointer that the data manager does not track. RestoreOptions takes it
    // as const, so restoring from a snapshot does not take it over through this interface.
    virtual COptionSnapshot* SnapshotOptions() = 0;                                              // 50
    virtual HRESULT RestoreOptions(const COptionSnapshot* snapshot) = 0;                         // 51
    // Saving tells its success as a bool, while LoadSettings returns nothing, so a caller cannot
    // learn from the load call itself whether it worked.
    virtual bool SaveSettings(HANDLE printer, DWORD kind) = 0;                                   // 52
    virtual void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) = 0;      // 53
    // The handle is kept by the device model manager, not here, so this class does not close it
    // either. It is separate from the handle arguments of SaveSettings and LoadSettings, which are
    // forwarded as given.
    virtual void SetPrinterHandle(HANDLE printer) = 0;                                           // 54
    virtual HANDLE GetPrinterHandle() = 0;                                                       // 55
    virtual bool IsLoaded() = 0;                                                                 // 56
    virtual HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) = 0;            // 57
    virtual HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) = 0;             // 58
    virtual DEVMODEW* GetPublicDevmode() = 0;                                                    // 59
    virtual HRESULT EnumDeviceFonts(std::vector<std::string>& fonts) = 0;                        // 60
    virtual HRESULT GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) = 0;  // 61
    virtual HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                 std::vector<std::string>& values) = 0;          // 62
    virtual HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                           DWORD* size) = 0;                                     // 63
    // Numbers 64 to 75 are questions to the layout handler and need it bound. They report success
    // as bool, apart from the type, attribute and level queries, which return their value directly
    // and so have no separate failure sign.
    virtual bool EnumResourceDlls(std::list<std::string>& names) = 0;                            // 64
    // The default resource library list of a kind ("String" or "Layout").
    virtual bool GetResourceSection(const std::string& kind, std::u16string& dllList) = 0;       // 65
    virtual bool EnumTopLevels(const std::string& root, std::list<std::string>& names) = 0;      // 66
    virtual bool EnumTabs(const std::string& root, std::list<std::string>& names) = 0;           // 67
    virtual bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) = 0;  // 68
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) = 0;  // 69
    virtual bool GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                             DWORD& number) = 0;                                                 // 70
    virtual bool GetFeature(const std::string& name, std::string& feature) = 0;                  // 71
    virtual bool GetFeatures(const std::string& name, std::vector<std::string>& features) = 0;   // 72
    virtual DWORD GetLayoutTypeID(const std::string& name) = 0;                                  // 73
    virtual std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) = 0;  // 74
    virtual DWORD GetLayoutLevel(const std::string& name) = 0;                                   // 75
    // Numbers 76 to 83 need the constraint handler. In contrast, the bitmap lists work without
    // one, leaving a macro text as it is.
    virtual bool GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) = 0;  // 76
    virtual bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                       CCstOptionsInfo& options) = 0;                            // 77
    virtual bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                   const std::string& option, CWhyCstInfo& why) = 0;             // 78
    virtual bool GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& option, CWhyCstInfo& why) = 0;  // 79
    // Here the handler is an input rather than the one answering: a free function of the same name
    // gets it together with the arguments. A change to the rules of this operation therefore
    // belongs in that function, not in the handler interface.
    virtual bool ResolveWithLayoutRules(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        const std::string& option, CFinalSolutionsInfo& solutions) = 0;  // 80
    virtual void RefreshFeatureStates() = 0;                                                     // 81
    virtual int GetFeatureState(const std::string& feature) = 0;                                 // 82
    // The options are returned through the vector, and success alone does not promise that there
    // is one: the bitmap code also checks that the vector is not empty before it takes the first
    // entry.
    virtual bool EvaluateMacro(const std::string& expression, const std::string& feature,
                               std::vector<std::string>& options) = 0;                           // 83
    // Numbers 84 to 88 need the resource handler. Those taking a library list search the list
    // given by the caller and do not touch the device description.
    virtual HMODULE FindResourceModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) = 0;  // 84
    virtual void SetResourcePath(const std::u16string& folder) = 0;                              // 85
    // A string of the description's default string libraries.
    virtual bool LoadString(UINT stringId, std::u16string& text) = 0;                            // 86
    // Takes the description from the caller, so it can serve before a device model manager is
    // bound, or for a description other than the manager's.
    virtual bool LoadStringFor(CDeviceDescription_PlugIn* description, UINT stringId,
                               std::u16string& text) = 0;                                        // 87
    virtual bool LoadStringFromDlls(const std::u16string& dllList, UINT stringId, std::u16string& text) = 0;  // 88
    // The four getters return the bound pointer, which is null until its setter has been called.
    // Ownership does not move, so a caller must not delete what it gets, and a pointer kept by the
    // caller goes stale when another service is bound.
    virtual IDeviceModelMgr* GetDeviceModelMgr() = 0;                                            // 89
    virtual ICstHandler* GetCstHandler() = 0;                                                    // 90
    virtual ILayoutHandler* GetLayoutHandler() = 0;                                              // 91
    virtual CResourceHandler* GetResourceHandler() = 0;                                          // 92
};

// The state is six borrowed pointers, and after setup the operations do not change them. There is
// no locking, so binding a service while another thread is calling would need protection from
// outside. A service must outlive the last call that uses it, and binding is separate from
// construction so that services can be replaced one at a time.
class CDataMgr : public IDataMgr {
public:
    CDataMgr() = default;
    // A copy would hold the same borrowed pointers but miss each later Set call, so two parts of
    // the user interface could end up asking different services. Code passes a pointer or
    // reference to the one object instead.
    CDataMgr(const CDataMgr&) = delete;
    CDataMgr& operator=(const CDataMgr&) = delete;

    // Releases nothing, as the pointers are borrowed. It does not touch the services, so they may
    // already be gone when this object is destroyed.
    ~CDataMgr() override = default;                                                              // 0
    void SetDeviceModelMgr(IDeviceModelMgr* manager) override;                                   // 1
    void SetLayoutHandler(ILayoutHandler* handler) override;                                     // 2
    void SetCstHandler(ICstHandler* handler) override;                                           // 3
    void SetResourceHandler(CResourceHandler* handler) override;                                 // 4
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;                                   // 5
    void SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ uiObject) override;                          // 6
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;                                 // 7
    void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;                  // 8
    void SetPublicDevmode(DEVMODEW* devmode) override;                                           // 9
    void SetOemDevmode(void* privatePart) override;                                              // 10
    HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) override;      // 11
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override;             // 12
    HRESULT GetOptionInt(const std::string& feature, int& value) override;                       // 13
    HRESULT GetOptionString(const std::string& feature, std::string& option) override;           // 14
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override;  // 15
    // Overridden with one special case in front of the forward. The check looks at the first pair
    // only, and needs both a non-null array and a count above zero before it reads that pair.
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;                     // 16
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override;  // 17
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override;       // 18
    HRESULT SetOptionInt(const std::string& feature, int value) override;                        // 19
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override;     // 20
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;             // 21
    HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) override;                      // 22
    // These five are defined together in constraints/datamgr_change.cpp, next to the constraint
    // engine, so a change to how an option change is carried out is made there and not in
    // datamgr.cpp.
    bool ChangeOptionIntDefault(const std::string& feature, int value, ICstHandler* handler, HWND parent) override;  // 23
    bool ChangeOptionInt(const std::string& feature, int value, ICstHandler* handler,
                         CCstMessageCreator* creator) override;                                  // 24
    bool ChangeOptionDefault(const std::string& feature, const std::string& option, ICstHandler* handler,
                             HWND parent) override;                                              // 25
    bool ChangeOption(const std::string& feature, const std::string& option, ICstHandler* handler,
                      CCstMessageCreator* creator) override;                                     // 26
    bool ChangeOptionSilently(const std::string& feature, const std::string& option, ICstHandler* handler) override;  // 27
    HRESULT EnumFeatures(std::vector<std::string>& features) override;                           // 28
    HRESULT EnumFeaturesList(std::list<std::string>& features) override;                         // 29
    HRESULT GetFeatureArray(PCSTR** features, DWORD* count) override;                            // 30
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD listFlags) override;  // 31
    HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& options,
                            DWORD listFlags) override;                                           // 32
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override;  // 33
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override;  // 34
    HRESULT GetGlobalNode(PCSTR keyword, CDDAttribute& view) override;                           // 35
    // Hands bitmap attributes to GetFeatureBitmapList through a virtual call, so a derived class
    // can replace the bitmap handling without overriding this function.
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override;                  // 36
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;                                           // 37
    // Leads to GetOptionBitmapList in the same way. That function is stricter than the feature
    // form: the manager must deliver exactly one text, while the feature form accepts two or more
    // and uses the first two.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override;  // 38
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;                                            // 39
    DWORD GetFeatureTypeOf(const std::string& feature) override;                                 // 40
    DWORD GetFeatureType(PCSTR feature) override;                                                // 41
    DWORD GetFeatureInputTypeOf(const std::string& feature) override;                            // 42
    DWORD GetFeatureInputType(PCSTR feature) override;                                           // 43
    DWORD GetOptionIndexOf(const std::string& feature, const std::string& option) override;      // 44
    DWORD GetOptionIndex(PCSTR feature, PCSTR option) override;                                  // 45
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override;      // 46
    HRESULT GetFeatureDisplayName(PCSTR feature, PCWSTR* name) override;                         // 47
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                               std::u16string& name) override;                                   // 48
    HRESULT GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) override;            // 49
    COptionSnapshot* SnapshotOptions() override;                                                 // 50
    HRESULT RestoreOptions(const COptionSnapshot* snapshot) override;                            // 51
    bool SaveSettings(HANDLE printer, DWORD kind) override;                                      // 52
    void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) override;         // 53
    void SetPrinterHandle(HANDLE printer) override;                                              // 54
    HANDLE GetPrinterHandle() override;                                                          // 55
    bool IsLoaded() override;                                                                    // 56
    HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) override;               // 57
    HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) override;                // 58
    DEVMODEW* GetPublicDevmode() override;                                                       // 59
    HRESULT EnumDeviceFonts(std::vector<std::string>& fonts) override;                           // 60
    HRESULT GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) override;  // 61
    HRESULT GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                         std::vector<std::string>& values) override;             // 62
    HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override;                                        // 63
    bool EnumResourceDlls(std::list<std::string>& names) override;                               // 64
    bool GetResourceSection(const std::string& kind, std::u16string& dllList) override;          // 65
    bool EnumTopLevels(const std::string& root, std::list<std::string>& names) override;         // 66
    bool EnumTabs(const std::string& root, std::list<std::string>& names) override;              // 67
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) override;  // 68
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) override;  // 69
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                     DWORD& number) override;                                                    // 70
    bool GetFeature(const std::string& name, std::string& feature) override;                     // 71
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override;      // 72
    DWORD GetLayoutTypeID(const std::string& name) override;                                     // 73
    std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override;   // 74
    DWORD GetLayoutLevel(const std::string& name) override;                                      // 75
    bool GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) override;  // 76
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;                               // 77
    bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& option,
                           CWhyCstInfo& why) override;                                           // 78
    bool GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        const std::string& option, CWhyCstInfo& why) override;   // 79
    // Within this class the name hides the free function it calls, so the definition has to
    // qualify that call with the namespace.
    bool ResolveWithLayoutRules(ULONG_PTR context, DWORD context2, const std::string& feature,
                                const std::string& option, CFinalSolutionsInfo& solutions) override;  // 80
    void RefreshFeatureStates() override;                                                        // 81
    int GetFeatureState(const std::string& feature) override;                                    // 82
    bool EvaluateMacro(const std::string& expression, const std::string& feature,
                       std::vector<std::string>& options) override;                              // 83
    HMODULE FindResourceModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) override;  // 84
    void SetResourcePath(const std::u16string& folder) override;                                 // 85
    // The Windows headers define LoadString as a macro for LoadStringA or LoadStringW, so this
    // member is really compiled under one of those names. Declaration, definition and callers
    // agree because this header includes windows.h before it, but sources built with and without
    // UNICODE would see different member names.
    bool LoadString(UINT stringId, std::u16string& text) override;                               // 86
    bool LoadStringFor(CDeviceDescription_PlugIn* description, UINT stringId, std::u16string& text) override;  // 87
    bool LoadStringFromDlls(const std::u16string& dllList, UINT stringId, std::u16string& text) override;  // 88
    // The forwards in this class call these getters on every use rather than reading the members,
    // so a newly bound service takes effect with the next call.
    IDeviceModelMgr* GetDeviceModelMgr() override;                                               // 89
    ICstHandler* GetCstHandler() override;                                                       // 90
    ILayoutHandler* GetLayoutHandler() override;                                                 // 91
    CResourceHandler* GetResourceHandler() override;                                             // 92

    // The two texts of a feature's "*Bitmap:" or "*Bitmap2:" value: before and after the first
    // "=", a leading "@" macro in the second replaced by the first option it yields.
    virtual HRESULT GetFeatureBitmapList(const std::string& feature, const std::string& attribute,
                                         std::vector<std::string>& list);                        // 93
    // The same for an option's "*Bitmap:", "*Bitmap2:" or "*Icon:"; E_FAIL unless the value
    // is exactly one text.
    virtual HRESULT GetOptionBitmapList(const std::string& feature, const std::string& option,
                                        const std::string& attribute, std::vector<std::string>& list);  // 94
    // Sends the PostScript memory value to the driver core ("%PSMemory").
    virtual HRESULT SetPSMemory(const std::string& value, DWORD* result);                        // 95

private:
    // Carries most of the operations, and also the setters that store nothing here. The forwards
    // do not test it for null, so it must be bound before they are used.
    IDeviceModelMgr* manager_ = nullptr;
    // Tested for null in one place, the macro step of the bitmap lists, which then leaves the text
    // unexpanded. The constraint operations use it without a test.
    ICstHandler* cstHandler_ = nullptr;
    ILayoutHandler* layoutHandler_ = nullptr;
    // Looks up modules and strings. LoadString is the one function that needs this pointer and
    // manager_ together.
    CResourceHandler* resourceHandler_ = nullptr;
    // Used by SetPSMemory alone, which checks it first. It is stored without AddRef, so the code
    // that bound it must hold its reference for as long as this object may use it.
    IPrintCoreUI2* coreUI_ = nullptr;
    // Not looked into here, only passed back as the first argument of the core's SetOptions. It
    // has to be the object that belongs to coreUI_, which is why one setter assigns both.
    POEMUIOBJ uiObject_ = nullptr;
};

}  // namespace Kwpf
