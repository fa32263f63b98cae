// The device model over the system's own device description: features, options, attributes
// and keyword values from the description, texts from the resource libraries it names, and the
// current values through the settings object.
#pragma once
#include <windows.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "description/description.h"
#include "model/devicemodel.h"

namespace Kwpf {

class CPrinterDriverSettings;
class CResourceHandler;

// Serves as the plug-in model that CDeviceModelMgr combines with the core and public models. Init
// has it created from the manager's description, private part and printer handle, and
// BuildFeatures then recognises it by dynamic_cast and reads plain keyword-map texts straight from
// its description. Classes derived from this one pass that cast too, so an override of
// EnumFeatureNodes or GetNodeAttribute is not consulted wherever the manager takes the direct
// path. Lookups take either a feature name or a DXDNODE; the node forms suit callers that already
// hold a node from an enumeration.
class CDeviceModel_PlugIn : public CDeviceModel {
public:
    // Throws std::invalid_argument("CDeviceModel_PlugIn") without a description.
    CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, void* privatePart, HANDLE printer);
    // Does not run when the constructor throws, because no complete object exists then. After its
    // body the members go in reverse order of declaration: buffers_, keptTexts_, then cache_.
    ~CDeviceModel_PlugIn() override;

    // BuildFeatures falls back to this when it cannot walk the description itself; a failure here
    // makes the manager's Init return E_FAIL. The order of the nodes becomes the order of the
    // plug-in names in the feature list, with the core names after them. For example, if five
    // named nodes come back and one maps onto a feature the core lacks, four names are kept and
    // the first core name gets index 4.
    HRESULT EnumFeatureNodes(std::vector<DXDNODE>& nodes) override;
    HRESULT Reserved1() override;
    HRESULT EnumFeatures(PCSTR** features, DWORD* count) override;
    HRESULT EnumOptionsOfNode(const DXDNODE* feature, PCSTR** options, DWORD* count) override;
    HRESULT EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) override;
    HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) override;
    HRESULT GetBinarySetting(PCSTR feature, BYTE* buffer, DWORD* size) override;
    HRESULT GetOption(PCSTR feature, PCSTR* option) override;
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override;
    HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) override;
    HRESULT SetBinarySetting(PCSTR feature, const BYTE* bytes, DWORD size) override;
    HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                               DWORD* result) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;
    // The manager passes the keyword with its star and colon, such as "*PPDKeywordMap:", and asks
    // here when the entry's text contains "RESDLL.StringRes.". Other texts it takes directly as
    // kAttrAscii with the terminating zero counted in the size, so "Duplex" has size 7; answers
    // given here should keep to the same form. It distinguishes S_OK from other success codes: the
    // core name is handed on to the feature only for S_OK with kAttrAscii, otherwise the feature
    // reads it for itself. A failure leaves the feature without a core name, but does not drop it.
    HRESULT GetNodeAttribute(const DXDNODE* feature, PCSTR attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override;
    HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override;
    HRESULT GetNodeOptionAttribute(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                   const BYTE** data, DWORD* size) override;
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override;
    HRESULT Reserved2() override;
    HRESULT GetRootKeywordValue(PCSTR keyword, CDDAttribute& view) override;
    HRESULT GetNodeKeywordValue(const DXDNODE* node, PCSTR keyword, CDDAttribute& view) override;
    HRESULT GetFeatureKeywordValue(PCSTR feature, PCSTR keyword, CDDAttribute& view) override;
    HRESULT GetOptionKeywordValue(const DXDNODE* feature, PCSTR option, PCSTR keyword, CDDAttribute& view) override;
    HRESULT GetFeatureOptionKeywordValue(PCSTR feature, PCSTR option, PCSTR keyword, CDDAttribute& view) override;
    bool SaveSettings(HANDLE printer, DWORD kind) override;
    bool LoadSettings(HANDLE printer, DWORD kind) override;
    // When Init is repeated after the features were built, or ReInit is called, the manager keeps
    // its models and binds the current sources again. The public DEVMODE and the private part are
    // passed to its container even when null.
    void BindSource(DEVMODEW* devmode) override;
    void BindSettingsBuffer(void* privatePart) override;
    // In contrast to the DEVMODE, the manager rebinds a helper only when it has one, so clearing
    // the manager's helper pointer does not unbind the earlier one.
    void BindPsHelper(IPrintCoreHelperPS* helper) override;
    void BindUniHelper(IPrintCoreHelperUni* helper) override;
    void SaveFavoriteOptions(HANDLE printer, std::u16string favorite) override;
    void LoadFavoriteOptions(HANDLE printer, std::u16string favorite) override;
    HRESULT EnumDeviceFonts(PCSTR** fonts, DWORD* count) override;
    HRESULT Reserved3() override;
    HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                   DWORD* size) override;
    HRESULT GetDeviceFontKeywordValue(PCSTR font, PCSTR keyword, CDDAttribute& view) override;
    DWORD GetStoredValueState(DWORD store, PCSTR feature) override;

    // Own operations. A name ending in A answers 8-bit text (type 5), one ending in W UTF-16
    // text (type 6); a keyword's value is that of the first entry with the keyword directly
    // below the node. Type outputs may be null.
    virtual HRESULT GetWatermarkListOptionAttribute(const DXDNODE* feature, PCSTR option, PCSTR attribute,
                                                    DWORD* type, const BYTE** data, DWORD* size);
    // There is no type output because the suffix already fixes the type; the forms below that do
    // report a type share their output list with the attribute calls.
    virtual HRESULT GetRootKeywordValueA(PCSTR keyword, const BYTE** data, DWORD* size);
    virtual HRESULT GetNodeKeywordValueW(const DXDNODE* node, PCSTR keyword, const BYTE** data, DWORD* size);
    virtual HRESULT GetNodeKeywordValueA(const DXDNODE* node, PCSTR keyword, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionKeywordValueW(const DXDNODE* feature, PCSTR option, PCSTR keyword, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT GetOptionKeywordValueA(const DXDNODE* feature, PCSTR option, PCSTR keyword, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT GetFeatureOptionKeywordValueA(PCSTR feature, PCSTR option, PCSTR keyword, const BYTE** data,
                                                  DWORD* size);
    virtual HRESULT GetBoolKeywordValue(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                        DWORD* size);
    virtual HRESULT GetBinaryKeywordValue(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                          DWORD* size);
    virtual HRESULT GetFeatureDisplayName(const DXDNODE* feature, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionDisplayName(const DXDNODE* feature, PCSTR option, DWORD* type, const BYTE** data,
                                         DWORD* size);
    virtual HRESULT GetOptionRegisterName(const DXDNODE* feature, PCSTR option, DWORD* type, const BYTE** data,
                                          DWORD* size);
    virtual HRESULT GetDefaultOption(const DXDNODE* feature, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetCustomImageableArea(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT GetCustomPaperDimension(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                            DWORD* size);
    virtual HRESULT GetHWMargins(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetMaxMediaHeight(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetMaxMediaWidth(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetFeatureBitmap(const DXDNODE* feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                     DWORD* size);
    virtual HRESULT GetOptionBitmap(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                    const BYTE** data, DWORD* size);
    virtual HRESULT GetKeywordAttribute(const DXDNODE* node, PCSTR keyword, CDDAttribute& view);
    virtual HRESULT GetKeywordValueW(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                     DWORD* size);
    virtual HRESULT GetKeywordValueA(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                     DWORD* size);
    virtual HRESULT ReadFeatureDisplayName(const DXDNODE* feature, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT ReadOptionDisplayName(const DXDNODE* feature, PCSTR option, DWORD* type, const BYTE** data,
                                          DWORD* size);
    virtual HRESULT ReadOptionRegisterName(const DXDNODE* feature, PCSTR option, DWORD* type, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT ReadFeatureBitmap(const DXDNODE* feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                      DWORD* size);
    virtual HRESULT ReadOptionBitmap(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                     const BYTE** data, DWORD* size);
    virtual std::string MakeKeyword(const char* name);
    virtual std::string MakeCacheKey(const char* first, const char* second, const char* third);
    // Yields two results, the library list and the string's number, so both outputs matter only
    // when it returns true.
    virtual bool ParseResDllReference(const std::string& value, std::u16string& dllList, UINT& stringId);
    virtual HRESULT GetDeviceFontKeywordValueW(PCSTR font, PCSTR keyword, const BYTE** data, DWORD* size);
    virtual HRESULT ReadDeviceFontDisplayName(PCSTR font, DWORD* type, const BYTE** data, DWORD* size);
    virtual const char16_t* KeepIntegerOptionText(PCSTR option);

    HRESULT GetDeviceFontDisplayName(PCSTR font, DWORD* type, const BYTE** data, DWORD* size);

    CPrinterDriverSettings* GetSettings() const { return settings_; }
    // The manager takes node indexes from this description but reads the nodes' names through its
    // own pointer, so the two must be the same object. It also remembers this address and gives
    // out the keyword entries it found only to callers that name the same description.
    CDeviceDescription_PlugIn* GetDescription() const { return description_; }

private:
    HRESULT FindFeature(PCSTR feature, DXDNODE* node);
    HRESULT FindOption(const DXDNODE* feature, PCSTR option, DXDNODE* node);
    HRESULT FindFont(PCSTR font, DXDNODE* node);
    // A new buffer that the model keeps until it is destroyed, unless it is handed to the lookup
    // cache (Adopt).
    BYTE* NewBuffer(size_t size);
    // A buffer has one owner at a time, this model or the lookup cache; after the hand-over the
    // model must no longer release it.
    void Adopt(const BYTE* buffer);
    HRESULT AnswerUnknown(DWORD* type, const BYTE** data, DWORD* size);
    // The key must be built from everything that distinguishes one answer from another, since two
    // lookups with the same key share one entry.
    HRESULT AnswerCached(const std::string& key, DWORD* type, const BYTE** data, DWORD* size);
    // AnswerCachedOrRead keeps S_OK answers only, so a failure or another success code such as
    // S_FALSE is read again at the next request.
    void StoreInCache(const std::string& key, DWORD type, const BYTE* data, DWORD size);
    // The answer cached under the key; else what `read` answers, kept in the cache (as `kind`)
    // when it is S_OK. Used only in devicemodel_plugin.cpp, where it is defined.
    template <class Read>
    HRESULT AnswerCachedOrRead(const std::string& key, DWORD kind, DWORD* type, const BYTE** data, DWORD* size,
                               Read read);
    // The value comes as raw bytes with its length, so one helper can serve values of different
    // shapes; valueSize counts bytes, not elements, and a single DWORD is 4.
    HRESULT FixedPageSizeValue(PCSTR feature, PCSTR option, const char* attribute, DWORD kind,
                               const void* value, DWORD valueSize, DWORD* type, const BYTE** data, DWORD* size);

    // Has no default initialiser, unlike the pointers below, because the constructor throws
    // without a description; a constructed model therefore has one. The manager holds the same
    // pointer for itself, so the description has to outlive its use by both.
    CDeviceDescription_PlugIn* description_;
    CPrinterDriverSettings* settings_ = nullptr;
    CResourceHandler* resources_ = nullptr;
    CDataCache cache_;
    // A list, because adding a text never moves the earlier ones. In a vector, growth would move
    // the string objects, and pointers into short texts stored inside those objects would dangle.
    std::list<std::u16string> keptTexts_;
    // The vector destroys only the pointers, not the memory behind them, so releasing the buffers
    // takes explicit code. Growth moves the pointers alone, and data addresses already given to
    // callers stay the same.
    std::vector<BYTE*> buffers_;
};

}  // namespace Kwpf
