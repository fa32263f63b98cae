/*
 * Answers lookups of features, options, device fonts and their attributes from a device
 * description, and forwards reads and writes of option values to a settings object. A lookup
 * resolves names to DXDNODE nodes, feature first and option below it, then reads a keyword under
 * the node; some attribute names are routed to handlers that build, convert or cache the answer.
 * Answers come back as type, pointer and byte size. The pointers lead into description text,
 * static constants, kept strings, or blocks owned by either buffers_ or cache_, so callers do not
 * free them and must not use model-owned ones after the model is destroyed.
 */
#include "model/devicemodel_plugin.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/strutil.h"
#include "description/resourceaccess.h"
#include "settings/drvsettings.h"

namespace Kwpf {

namespace {

// Static storage lets AnswerUnknown hand out a pointer to this text without a buffer. It has to
// stay UTF-16, because that answer is labelled kAttrUnicode.
const char16_t kUnknown[] = u"unknown";
// A boolean answer is a pointer to one of these two bytes, so it needs no allocation and has no
// owner to track.
const BYTE kFalseByte = 0;
const BYTE kTrueByte = 1;

// Null on either side compares as unequal, even null with null, so a missing node value falls
// through to the next test instead of reaching strcmp.
bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The type output is optional: several wrappers below pass null because their own callers have no
// type parameter, and the write is then skipped.
void SetType(DWORD* type, DWORD value) {
    if (type) {
        *type = value;
    }
}

}  // namespace

// The description is borrowed: the destructor does not delete it, so the caller must keep it alive
// as long as the model. Null is rejected here, which is why the other methods use description_
// without a check.
CDeviceModel_PlugIn::CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, void* privatePart, HANDLE printer)
    : description_(description) {
    if (!description) {
        throw std::invalid_argument("CDeviceModel_PlugIn");
    }
    // The unique_ptr guards the settings while CResourceHandler is built. If that throws, the
    // destructor of the unfinished model does not run, and only this guard frees the settings.
    // release() comes last, when nothing after it can throw.
    auto settings = std::make_unique<CPrinterDriverSettings>(description, printer, privatePart);
    resources_ = new CResourceHandler(description->GetBaseFolder());
    settings_ = settings.release();
}

// Blocks held by cache_ were taken out of buffers_ by Adopt, so clearing the cache and then
// freeing the list touches each block through one owner only. Answers that point into either
// become invalid here.
CDeviceModel_PlugIn::~CDeviceModel_PlugIn() {
    cache_.Clear();
    delete resources_;
    delete settings_;
    for (BYTE* buffer : buffers_) {
        CDataCache::FreeBlock(buffer);
    }
}

// Allocates size bytes that belong to the model from the start. The block stays in buffers_ until
// the destructor frees it or StoreInCache moves it to the cache.
BYTE* CDeviceModel_PlugIn::NewBuffer(size_t size) {
    // Growing the list before allocating means push_back cannot throw for lack of room, which
    // would lose the fresh block.
    buffers_.reserve(buffers_.size() + 1);
    auto* buffer = static_cast<BYTE*>(CDataCache::AllocBlock(size));
    buffers_.push_back(buffer);
    return buffer;
}

// Takes a block off the list without freeing it, so the caller must already have a new owner for
// it. A pointer that is not listed is ignored.
void CDeviceModel_PlugIn::Adopt(const BYTE* buffer) {
    auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
    if (it != buffers_.end()) {
        buffers_.erase(it);
    }
}

// Features and fonts are searched with a null parent, options under their feature's node. Callers
// compare the result with S_OK exactly, so any other success code counts as not found.
HRESULT CDeviceModel_PlugIn::FindFeature(PCSTR feature, DXDNODE* node) {
    return description_->FindChildByValue(nullptr, node, "*Feature:", feature);
}

HRESULT CDeviceModel_PlugIn::FindOption(const DXDNODE* feature, PCSTR option, DXDNODE* node) {
    return description_->FindChildByValue(feature, node, "*Option:", option);
}

HRESULT CDeviceModel_PlugIn::FindFont(PCSTR font, DXDNODE* node) {
    return description_->FindChildByValue(nullptr, node, "*DeviceFont:", font);
}

// Reports success with a placeholder, so a caller cannot tell from the return code that no name
// was found. The size counts the terminator: 7 letters plus 1 make 8 units, or 16 bytes.
HRESULT CDeviceModel_PlugIn::AnswerUnknown(DWORD* type, const BYTE** data, DWORD* size) {
    SetType(type, kAttrUnicode);
    *data = reinterpret_cast<const BYTE*>(kUnknown);
    *size = sizeof(kUnknown);
    return S_OK;
}

// E_FAIL here means a miss, not an error. The outputs are written only on a hit, so a caller can
// go on to read the value itself after a miss. The block remains the cache's property.
HRESULT CDeviceModel_PlugIn::AnswerCached(const std::string& key, DWORD* type, const BYTE** data, DWORD* size) {
    DWORD kind = 0;
    void* block = nullptr;
    DWORD length = 0;
    if (!cache_.Lookup(key, &kind, &block, &length)) {
        return E_FAIL;
    }
    SetType(type, kind);
    *data = static_cast<const BYTE*>(block);
    *size = length;
    return S_OK;
}

// Does nothing for a pointer that is not in buffers_, such as text inside the description, so
// callers may pass whatever answer they received without knowing where it lives. The const_cast
// only touches blocks that NewBuffer made writable.
void CDeviceModel_PlugIn::StoreInCache(const std::string& key, DWORD type, const BYTE* data, DWORD size) {
    // Only buffers the model made may go into the cache, which then frees them.
    if (std::find(buffers_.begin(), buffers_.end(), data) == buffers_.end()) {
        return;
    }
    // The block must leave buffers_ when the cache takes it; listed in both places, it would be
    // freed twice by the destructor.
    Adopt(data);
    cache_.Store(key, type, const_cast<BYTE*>(data), size);
}

// Tries the cache, then runs read and stores its result. The read callable must fill the same data
// and size that are passed here, since those are what gets stored, and the type it reports must
// equal kind, which later hits will report. Failures are not stored, so a question that failed is
// read again next time.
template <class Read>
HRESULT CDeviceModel_PlugIn::AnswerCachedOrRead(const std::string& key, DWORD kind, DWORD* type, const BYTE** data,
                                                DWORD* size, Read read) {
    if (AnswerCached(key, type, data, size) == S_OK) {
        return S_OK;
    }
    const HRESULT hr = read();
    if (hr == S_OK) {
        StoreInCache(key, kind, *data, *size);
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Inherited operations

HRESULT CDeviceModel_PlugIn::EnumFeatureNodes(std::vector<DXDNODE>& nodes) {
    return description_->FindChildren(nullptr, "*Feature:", nodes);
}

HRESULT CDeviceModel_PlugIn::Reserved1() { return 0; }

// Any failure of the list query is flattened to E_FAIL and any success code to S_OK, while
// EnumOptionsOfNode passes the code on unchanged. Null outputs give E_INVALIDARG here but E_FAIL
// there.
HRESULT CDeviceModel_PlugIn::EnumFeatures(PCSTR** features, DWORD* count) {
    if (!features || !count) {
        return E_INVALIDARG;
    }
    return FAILED(description_->GetValueList(nullptr, features, count, "*Feature:", false)) ? E_FAIL : S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumOptionsOfNode(const DXDNODE* feature, PCSTR** options, DWORD* count) {
    if (!options || !count) {
        return E_FAIL;
    }
    return description_->GetValueList(feature, options, count, "*Option:", false);
}

// Resolves the name and hands the node on; an unknown feature gives E_FAIL whatever code the
// lookup returned.
HRESULT CDeviceModel_PlugIn::EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) {
    DXDNODE node;
    if (!feature || FindFeature(feature, &node) != S_OK) {
        return E_FAIL;
    }
    return EnumOptionsOfNode(&node, options, count);
}

HRESULT CDeviceModel_PlugIn::GetFontSubstitution(PCWSTR, PCWSTR*) { return 0; }

HRESULT CDeviceModel_PlugIn::GetBinarySetting(PCSTR feature, BYTE* buffer, DWORD* size) {
    return settings_->GetBinarySetting(feature, buffer, size);
}

// Passes a null DEVMODE and size 0, which is the only difference from GetOptionFromDevmode.
HRESULT CDeviceModel_PlugIn::GetOption(PCSTR feature, PCSTR* option) {
    return settings_->GetOptionValue(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_PlugIn::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature,
                                                  PCSTR* option) {
    return settings_->GetOptionValue(devmode, size, feature, option);
}

HRESULT CDeviceModel_PlugIn::SetFontSubstitution(PCWSTR, PCWSTR) { return 0; }

HRESULT CDeviceModel_PlugIn::SetBinarySetting(PCSTR feature, const BYTE* bytes, DWORD size) {
    return settings_->SetBinarySetting(feature, bytes, size);
}

HRESULT CDeviceModel_PlugIn::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    return SetOptionInDevmode(nullptr, 0, pair, result);
}

// The pair is checked because its fields are read here. The result output is optional and is set
// to 0 only when the write succeeds; after a failure it keeps the caller's value.
HRESULT CDeviceModel_PlugIn::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                                DWORD* result) {
    if (!pair) {
        return E_FAIL;
    }
    const HRESULT hr = settings_->SetOptionValue(devmode, size, pair->pszFeature, pair->pszOption);
    if (SUCCEEDED(hr) && result) {
        *result = 0;
    }
    return hr;
}

// Hands only pairs[0] to the settings and reports 1 in written, so a call with count 3 applies the
// first pair and leaves the other two to the caller. With resolveConflicts set, a count other than
// 1 is refused before anything is written. Both outputs are optional and stay untouched on
// failure.
HRESULT CDeviceModel_PlugIn::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) {
    if ((resolveConflicts && count != 1) || !pairs || count == 0) {
        return E_FAIL;
    }
    const HRESULT hr = settings_->SetOptionValue(devmode, size, pairs[0].pszFeature, pairs[0].pszOption);
    if (SUCCEEDED(hr)) {
        if (result) {
            *result = 0;
        }
        if (written) {
            *written = 1;
        }
    }
    return hr;
}

// Routes the special feature attributes and reads every other name as a keyword directly under the
// node. For example, "*InputType:" fails the 'B' test on its second character and goes straight to
// GetKeywordValueA. For a lone "*", attribute[1] is the terminator, so that test stays inside the
// string.
HRESULT CDeviceModel_PlugIn::GetNodeAttribute(const DXDNODE* feature, PCSTR attribute, DWORD* type,
                                              const BYTE** data, DWORD* size) {
    if (!attribute || !type || !data || !size) {
        return E_FAIL;
    }
    // The names of the answers made here differ in their first character from the description's
    // keywords ("*..."), which nearly every question asks for.
    if (attribute[0] != '*') {
        if (Is(attribute, "DisplayName")) {
            return GetFeatureDisplayName(feature, type, data, size);
        }
        if (Is(attribute, "DefaultOption")) {
            return GetDefaultOption(feature, type, data, size);
        }
    } else if (attribute[1] == 'B' && (Is(attribute, "*Bitmap:") || Is(attribute, "*Bitmap2:"))) {
        return GetFeatureBitmap(feature, attribute, type, data, size);
    }
    return GetKeywordValueA(feature, attribute, type, data, size);
}

// Same answers as GetNodeAttribute, but by feature name. The other arguments are checked there,
// after the feature has been found.
HRESULT CDeviceModel_PlugIn::GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                                 DWORD* size) {
    DXDNODE node;
    if (!feature || FindFeature(feature, &node) != S_OK) {
        return E_FAIL;
    }
    return GetNodeAttribute(&node, attribute, type, data, size);
}

// The spelling decides the form of the answer: "ColorDevice" gives one kAttrBool byte, while
// "*ColorDevice:" falls through and gives the entry's text as kAttrAscii. "Product" likewise gives
// the bytes without the terminator.
HRESULT CDeviceModel_PlugIn::GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    if (!attribute || !type || !data || !size) {
        return E_FAIL;
    }
    if (Is(attribute, "ColorDevice")) {
        return GetBoolKeywordValue(nullptr, "*ColorDevice:", type, data, size);
    }
    if (Is(attribute, "Product")) {
        return GetBinaryKeywordValue(nullptr, "*Product:", type, data, size);
    }
    return GetKeywordValueA(nullptr, attribute, type, data, size);
}

// Routes an option's attribute by feature name first and attribute second, so the order of the
// tests matters. What no branch claims is read as a keyword under the option's node, and if the
// option does not exist the lookup's own code is returned.
HRESULT CDeviceModel_PlugIn::GetNodeOptionAttribute(const DXDNODE* feature, PCSTR option, PCSTR attribute,
                                                    DWORD* type, const BYTE** data, DWORD* size) {
    if (!option || !attribute || !type || !data || !size) {
        return E_FAIL;
    }
    const char* featureName = description_->GetNodeValue(feature);
    // This test comes first, so none of the special names below apply to this feature: its
    // "*Bitmap:" is read as Unicode text, not turned into a composed bitmap reference.
    if (Is(featureName, "WaterMarkDefaultList")) {
        return GetWatermarkListOptionAttribute(feature, option, attribute, type, data, size);
    }
    // Tested before the PageSize split, so page sizes get their display names the same way as
    // other options.
    if (Is(attribute, "DisplayName")) {
        return GetOptionDisplayName(feature, option, type, data, size);
    }
    // Bitmap and register name handling is limited to features other than PageSize; for a page
    // size these names fall through to the plain keyword read.
    if (!Is(featureName, "PageSize")) {
        if (Is(attribute, "*Bitmap:") || Is(attribute, "*Bitmap2:") || Is(attribute, "*Icon:")) {
            return GetOptionBitmap(feature, option, attribute, type, data, size);
        }
        if (Is(attribute, "*rcRegisterNameID:")) {
            return GetOptionRegisterName(feature, option, type, data, size);
        }
    } else if (Is(option, "CustomPageSize")) {
        // The custom size answers these two names from constants, without looking for the option
        // in the description. "HWMargins" is not matched in this branch and becomes a plain
        // keyword read.
        if (Is(attribute, "ImageableArea")) {
            return GetCustomImageableArea(featureName, option, type, data, size);
        }
        if (Is(attribute, "PaperDimension")) {
            return GetCustomPaperDimension(featureName, option, type, data, size);
        }
    } else {
        // The reverse holds for the named page sizes: these three come from constants, while
        // "ImageableArea" and "PaperDimension" are read from the option's own entries. The option
        // name serves only as part of the cache key here, so its existence is not checked.
        if (Is(attribute, "HWMargins")) {
            return GetHWMargins(featureName, option, type, data, size);
        }
        if (Is(attribute, "MaxMediaHeight")) {
            return GetMaxMediaHeight(featureName, option, type, data, size);
        }
        if (Is(attribute, "MaxMediaWidth")) {
            return GetMaxMediaWidth(featureName, option, type, data, size);
        }
    }
    DXDNODE node;
    const HRESULT hr = FindOption(feature, option, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueA(&node, attribute, type, data, size);
}

// Checks all arguments before the lookup. An unknown feature is flattened to E_FAIL, whereas an
// unknown option gives the code that GetNodeOptionAttribute got from its own lookup.
HRESULT CDeviceModel_PlugIn::GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                                const BYTE** data, DWORD* size) {
    if (!feature || !option || !attribute || !type || !data || !size) {
        return E_FAIL;
    }
    DXDNODE node;
    if (FindFeature(feature, &node) != S_OK) {
        return E_FAIL;
    }
    return GetNodeOptionAttribute(&node, option, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::Reserved2() { return 0; }

// This and the other CDDAttribute getters hand back a view of the entry itself, bypassing the
// cache, the type labels and the string resource lookup that the byte-returning getters use.
HRESULT CDeviceModel_PlugIn::GetRootKeywordValue(PCSTR keyword, CDDAttribute& view) {
    if (!keyword) {
        return E_FAIL;
    }
    return GetKeywordAttribute(nullptr, keyword, view);
}

HRESULT CDeviceModel_PlugIn::GetNodeKeywordValue(const DXDNODE* node, PCSTR keyword, CDDAttribute& view) {
    if (!keyword) {
        return E_FAIL;
    }
    return GetKeywordAttribute(node, keyword, view);
}

// Returns the lookup's own code for an unknown feature, unlike GetFeatureAttribute, which turns it
// into E_FAIL. The view is left untouched when the lookup fails.
HRESULT CDeviceModel_PlugIn::GetFeatureKeywordValue(PCSTR feature, PCSTR keyword, CDDAttribute& view) {
    if (!feature || !keyword) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindFeature(feature, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordAttribute(&node, keyword, view);
}

HRESULT CDeviceModel_PlugIn::GetOptionKeywordValue(const DXDNODE* feature, PCSTR option, PCSTR keyword,
                                                   CDDAttribute& view) {
    if (!option || !keyword) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindOption(feature, option, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordAttribute(&node, keyword, view);
}

// The option is searched under the node just found, because the same option name may occur under
// several features. The first lookup that fails decides the return code.
HRESULT CDeviceModel_PlugIn::GetFeatureOptionKeywordValue(PCSTR feature, PCSTR option, PCSTR keyword,
                                                          CDDAttribute& view) {
    if (!feature || !option || !keyword) {
        return E_FAIL;
    }
    DXDNODE featureNode;
    HRESULT hr = FindFeature(feature, &featureNode);
    if (hr != S_OK) {
        return hr;
    }
    DXDNODE optionNode;
    hr = FindOption(&featureNode, option, &optionNode);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordAttribute(&optionNode, keyword, view);
}

bool CDeviceModel_PlugIn::SaveSettings(HANDLE printer, DWORD kind) { return settings_->Save(printer, kind); }

bool CDeviceModel_PlugIn::LoadSettings(HANDLE printer, DWORD kind) { return settings_->Load(printer, kind); }

void CDeviceModel_PlugIn::BindSource(DEVMODEW*) {}

void CDeviceModel_PlugIn::BindSettingsBuffer(void* privatePart) { settings_->BindDevmodeData(privatePart); }

void CDeviceModel_PlugIn::BindPsHelper(IPrintCoreHelperPS*) {}

void CDeviceModel_PlugIn::BindUniHelper(IPrintCoreHelperUni*) {}

void CDeviceModel_PlugIn::SaveFavoriteOptions(HANDLE, std::u16string) {}

void CDeviceModel_PlugIn::LoadFavoriteOptions(HANDLE, std::u16string) {}

HRESULT CDeviceModel_PlugIn::EnumDeviceFonts(PCSTR** fonts, DWORD* count) {
    if (!fonts || !count) {
        return E_INVALIDARG;
    }
    return FAILED(description_->GetValueList(nullptr, fonts, count, "*DeviceFont:", false)) ? E_FAIL : S_OK;
}

HRESULT CDeviceModel_PlugIn::Reserved3() { return E_FAIL; }

// The display name is handled before the font is looked up, so an unknown font still gets S_OK
// with the text "unknown". Other attributes of an unknown font return the lookup's code.
HRESULT CDeviceModel_PlugIn::GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
    if (!font || !attribute || !type || !data || !size) {
        return E_FAIL;
    }
    if (Is(attribute, "DisplayName")) {
        return GetDeviceFontDisplayName(font, type, data, size);
    }
    DXDNODE node;
    const HRESULT hr = FindFont(font, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueA(&node, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontKeywordValue(PCSTR font, PCSTR keyword, CDDAttribute& view) {
    if (!font || !keyword) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindFont(font, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordAttribute(&node, keyword, view);
}

DWORD CDeviceModel_PlugIn::GetStoredValueState(DWORD store, PCSTR feature) {
    return static_cast<DWORD>(settings_->GetValueState(store, feature));
}

// ---------------------------------------------------------------------------------------------
// Own operations

HRESULT CDeviceModel_PlugIn::GetWatermarkListOptionAttribute(const DXDNODE* feature, PCSTR option, PCSTR attribute,
                                                             DWORD* type, const BYTE** data, DWORD* size) {
    if (!option || !attribute || !data || !size) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindOption(feature, option, &node);
    if (hr != S_OK) {
        return hr;
    }
    // These four are converted to UTF-16 and cached, which also saves loading a string resource
    // again. Other attributes stay narrow text. The test must match the caller's spelling exactly,
    // including the star and the colon.
    if (Is(attribute, "*Name:") || Is(attribute, "*Text:") || Is(attribute, "*Bitmap:") ||
        Is(attribute, "*FontFaceName:")) {
        const std::string key = MakeCacheKey(description_->GetNodeValue(feature), option, attribute);
        return AnswerCachedOrRead(key, kAttrUnicode, type, data, size,
                                  [&] { return GetKeywordValueW(&node, attribute, type, data, size); });
    }
    return GetKeywordValueA(&node, attribute, type, data, size);
}

// The null type is accepted by SetType; this form suits callers that already know they get narrow
// text.
HRESULT CDeviceModel_PlugIn::GetRootKeywordValueA(PCSTR keyword, const BYTE** data, DWORD* size) {
    if (!keyword || !data || !size) {
        return E_FAIL;
    }
    return GetKeywordValueA(nullptr, keyword, nullptr, data, size);
}

// Each successful call makes a new block in buffers_, which stays there until the model is
// destroyed unless the caller stores it in the cache, as the display name getters do through
// AnswerCachedOrRead.
HRESULT CDeviceModel_PlugIn::GetNodeKeywordValueW(const DXDNODE* node, PCSTR keyword, const BYTE** data,
                                                  DWORD* size) {
    if (!keyword || !data || !size) {
        return E_FAIL;
    }
    return GetKeywordValueW(node, keyword, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetNodeKeywordValueA(const DXDNODE* node, PCSTR keyword, const BYTE** data,
                                                  DWORD* size) {
    if (!keyword || !data || !size) {
        return E_FAIL;
    }
    return GetKeywordValueA(node, keyword, nullptr, data, size);
}

// The Read methods for option names build on this. A missing option and a missing keyword both
// come back as something other than S_OK, so they can move on to their next keyword in either
// case.
HRESULT CDeviceModel_PlugIn::GetOptionKeywordValueW(const DXDNODE* feature, PCSTR option, PCSTR keyword,
                                                    const BYTE** data, DWORD* size) {
    if (!option || !keyword || !data || !size) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindOption(feature, option, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueW(&node, keyword, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionKeywordValueA(const DXDNODE* feature, PCSTR option, PCSTR keyword,
                                                    const BYTE** data, DWORD* size) {
    if (!option || !keyword || !data || !size) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindOption(feature, option, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueA(&node, keyword, nullptr, data, size);
}

// Used by the bitmap readers to follow a reference from one feature to an option of another, which
// is why it starts again from names and not from a node.
HRESULT CDeviceModel_PlugIn::GetFeatureOptionKeywordValueA(PCSTR feature, PCSTR option, PCSTR keyword,
                                                           const BYTE** data, DWORD* size) {
    if (!feature || !option || !keyword || !data || !size) {
        return E_FAIL;
    }
    DXDNODE featureNode;
    HRESULT hr = FindFeature(feature, &featureNode);
    if (hr != S_OK) {
        return hr;
    }
    DXDNODE optionNode;
    hr = FindOption(&featureNode, option, &optionNode);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueA(&optionNode, keyword, nullptr, data, size);
}

// Reads the text and maps it to a static byte. Only the exact spellings "FALSE" and "False" give
// 0; any other text, even an empty one, gives 1. A missing keyword is an error, not false, and
// leaves the outputs untouched.
HRESULT CDeviceModel_PlugIn::GetBoolKeywordValue(const DXDNODE* node, PCSTR keyword, DWORD* type,
                                                 const BYTE** data, DWORD* size) {
    const BYTE* value = nullptr;
    DWORD length = 0;
    const HRESULT hr = GetKeywordValueA(node, keyword, nullptr, &value, &length);
    if (hr != S_OK) {
        return hr;
    }
    const char* text = reinterpret_cast<const char*>(value);
    *data = (Is(text, "FALSE") || Is(text, "False")) ? &kFalseByte : &kTrueByte;
    *size = 1;
    SetType(type, kAttrBool);
    return S_OK;
}

// Relabels the narrow text as raw bytes. GetKeywordValueA counts the terminator in the size, so it
// is taken off: the text "ABC" arrives with size 4 and leaves with size 3.
HRESULT CDeviceModel_PlugIn::GetBinaryKeywordValue(const DXDNODE* node, PCSTR keyword, DWORD* type,
                                                   const BYTE** data, DWORD* size) {
    const HRESULT hr = GetKeywordValueA(node, keyword, nullptr, data, size);
    if (hr != S_OK) {
        return hr;
    }
    if (*size > 0) {
        --*size;
    }
    SetType(type, kAttrBinary);
    return S_OK;
}

// With valid outputs this always succeeds, because a feature without a readable name gets the
// placeholder. The placeholder is not cached, so the next call tries the description again.
HRESULT CDeviceModel_PlugIn::GetFeatureDisplayName(const DXDNODE* feature, DWORD* type, const BYTE** data,
                                                   DWORD* size) {
    if (!data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(description_->GetNodeValue(feature), nullptr, "DisplayName");
    if (AnswerCachedOrRead(key, kAttrUnicode, type, data, size,
                           [&] { return ReadFeatureDisplayName(feature, type, data, size); }) == S_OK) {
        return S_OK;
    }
    return AnswerUnknown(type, data, size);
}

// Looks for a name in three steps: cache or description, then the option's own text for integer
// features, then the placeholder. Only a name from the first step is cached.
HRESULT CDeviceModel_PlugIn::GetOptionDisplayName(const DXDNODE* feature, PCSTR option, DWORD* type,
                                                  const BYTE** data, DWORD* size) {
    if (!option || !data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(description_->GetNodeValue(feature), option, "DisplayName");
    if (AnswerCachedOrRead(key, kAttrUnicode, type, data, size,
                           [&] { return ReadOptionDisplayName(feature, option, type, data, size); }) == S_OK) {
        return S_OK;
    }
    // Where the feature's "*InputType:" is "Integer", the option is taken to be a number that
    // serves as its own label. For option "12" the answer is u"12" with size (2 + 1) * 2 = 6
    // bytes.
    DWORD inputType = 0;
    const BYTE* input = nullptr;
    DWORD inputSize = 0;
    if (GetNodeAttribute(feature, "*InputType:", &inputType, &input, &inputSize) == S_OK &&
        Is(reinterpret_cast<const char*>(input), "Integer")) {
        const char16_t* text = KeepIntegerOptionText(option);
        SetType(type, kAttrUnicode);
        *data = reinterpret_cast<const BYTE*>(text);
        *size = static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
        return S_OK;
    }
    return AnswerUnknown(type, data, size);
}

// Uses the keyword itself as the last part of the key, which keeps this text apart from the
// option's "DisplayName" entry in the same cache.
HRESULT CDeviceModel_PlugIn::GetOptionRegisterName(const DXDNODE* feature, PCSTR option, DWORD* type,
                                                   const BYTE** data, DWORD* size) {
    if (!option || !data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(description_->GetNodeValue(feature), option, "*rcRegisterNameID:");
    if (AnswerCachedOrRead(key, kAttrUnicode, type, data, size,
                           [&] { return ReadOptionRegisterName(feature, option, type, data, size); }) == S_OK) {
        return S_OK;
    }
    return AnswerUnknown(type, data, size);
}

// Prefers the declared default. Without a readable "*DefaultOption:", the first option listed
// under the feature takes its place; a feature with no options returns the lookup's code.
HRESULT CDeviceModel_PlugIn::GetDefaultOption(const DXDNODE* feature, DWORD* type, const BYTE** data,
                                              DWORD* size) {
    if (!data || !size) {
        return E_FAIL;
    }
    if (GetKeywordValueA(feature, "*DefaultOption:", type, data, size) == S_OK) {
        return S_OK;
    }
    DXDNODE first;
    HRESULT hr = description_->FindChild(feature, &first, "*Option:", 0);
    if (hr != S_OK) {
        return hr;
    }
    const char* value = nullptr;
    DWORD length = 0;
    hr = description_->GetNodeValueEx(&first, &value, &length);
    // A success code other than S_OK, or a null value, must not look like an answer, so it becomes
    // E_FAIL. Real failure codes are passed on.
    if (hr != S_OK || !value) {
        return FAILED(hr) ? hr : E_FAIL;
    }
    *data = reinterpret_cast<const BYTE*>(value);
    *size = length;
    SetType(type, kAttrAscii);
    return S_OK;
}

// Serves the page size getters below, whose constants are locals that die on return. The value is
// therefore copied once into a block owned by the cache, and later calls for the same feature,
// option and attribute get that block.
HRESULT CDeviceModel_PlugIn::FixedPageSizeValue(PCSTR feature, PCSTR option, const char* attribute, DWORD kind,
                                                const void* value, DWORD valueSize, DWORD* type,
                                                const BYTE** data, DWORD* size) {
    if (!data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(feature, option, attribute);
    if (AnswerCached(key, type, data, size) == S_OK) {
        return S_OK;
    }
    // The copy has to come from NewBuffer, because StoreInCache ignores pointers it does not find
    // in buffers_.
    BYTE* buffer = NewBuffer(valueSize);
    std::memcpy(buffer, value, valueSize);
    StoreInCache(key, kind, buffer, valueSize);
    SetType(type, kind);
    *data = buffer;
    *size = valueSize;
    return S_OK;
}

// The answer is four LONGs, 16 bytes, labelled kAttrRect. The attribute name is part of the key,
// so it does not collide with the other constants of the same option.
HRESULT CDeviceModel_PlugIn::GetCustomImageableArea(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
    const LONG rect[4] = {0, 0, 210000, 297000};
    return FixedPageSizeValue(feature, option, "ImageableArea", kAttrRect, rect, sizeof(rect), type, data, size);
}

// Two LONGs, 8 bytes, labelled kAttrSize; a caller must read it by that label and not as a
// rectangle.
HRESULT CDeviceModel_PlugIn::GetCustomPaperDimension(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                                     DWORD* size) {
    const LONG dimension[2] = {210000, 297000};
    return FixedPageSizeValue(feature, option, "PaperDimension", kAttrSize, dimension, sizeof(dimension), type,
                              data, size);
}

HRESULT CDeviceModel_PlugIn::GetHWMargins(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                          DWORD* size) {
    const LONG rect[4] = {0, 0, 210000, 297000};
    return FixedPageSizeValue(feature, option, "HWMargins", kAttrRect, rect, sizeof(rect), type, data, size);
}

// One DWORD, the same for every option that reaches it, yet cached once per option because the
// option name is in the key.
HRESULT CDeviceModel_PlugIn::GetMaxMediaHeight(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                               DWORD* size) {
    const DWORD value = 1116000;
    return FixedPageSizeValue(feature, option, "MaxMediaHeight", kAttrDword, &value, sizeof(value), type, data,
                              size);
}

HRESULT CDeviceModel_PlugIn::GetMaxMediaWidth(PCSTR feature, PCSTR option, DWORD* type, const BYTE** data,
                                              DWORD* size) {
    const DWORD value = 840000;
    return FixedPageSizeValue(feature, option, "MaxMediaWidth", kAttrDword, &value, sizeof(value), type, data,
                              size);
}

// The key holds feature, attribute and an empty third part, while GetOptionBitmap uses feature,
// option and attribute. There is no placeholder for pictures: if the reference cannot be followed,
// the caller gets the failure.
HRESULT CDeviceModel_PlugIn::GetFeatureBitmap(const DXDNODE* feature, PCSTR attribute, DWORD* type,
                                              const BYTE** data, DWORD* size) {
    if (!attribute || !data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(description_->GetNodeValue(feature), attribute, nullptr);
    return AnswerCachedOrRead(key, kAttrAscii, type, data, size,
                              [&] { return ReadFeatureBitmap(feature, attribute, type, data, size); });
}

// Keeps "*Bitmap:", "*Bitmap2:" and "*Icon:" of one option in separate cache entries, because the
// attribute is the last part of the key.
HRESULT CDeviceModel_PlugIn::GetOptionBitmap(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                             const BYTE** data, DWORD* size) {
    if (!option || !attribute || !data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(description_->GetNodeValue(feature), option, attribute);
    return AnswerCachedOrRead(key, kAttrAscii, type, data, size,
                              [&] { return ReadOptionBitmap(feature, option, attribute, type, data, size); });
}

// Finds the first child entry with this keyword and points the view at it. Null and empty keywords
// are refused with different codes, E_FAIL and E_INVALIDARG, and the view is not changed unless
// S_OK is returned.
HRESULT CDeviceModel_PlugIn::GetKeywordAttribute(const DXDNODE* node, PCSTR keyword, CDDAttribute& view) {
    if (!keyword) {
        return E_FAIL;
    }
    if (!*keyword) {
        return E_INVALIDARG;
    }
    DXDNODE found;
    const HRESULT hr = description_->FindChild(node, &found, keyword, 0);
    if (hr != S_OK) {
        return hr;
    }
    view.Init(description_, &found);
    return S_OK;
}

namespace {

// The value text of the child entry `keyword` of `node`: the checks and lookup both keyword
// readers share.
HRESULT FindKeywordValueText(CDeviceDescription_PlugIn* description, const DXDNODE* node, PCSTR keyword,
                             const BYTE** data, DWORD* size, const char** value) {
    if (!keyword || !data || !size) {
        return E_FAIL;
    }
    if (!*keyword) {
        return E_INVALIDARG;
    }
    // The first such child's value in one query of the description.
    DWORD length = 0;
    *value = nullptr;
    // The callers go on to use the text whenever they see S_OK, so S_OK must guarantee a non-null
    // value. Other success codes and a null value are turned into E_FAIL.
    const HRESULT hr = description->GetChildValue(node, value, &length, keyword, 0);
    if (hr != S_OK || !*value) {
        return FAILED(hr) ? hr : E_FAIL;
    }
    return S_OK;
}

}  // namespace

// Gives the value as UTF-16, loading it from a string resource where the text is a reference. The
// result is a fresh block on each call and is not cached here; the outputs are written only on
// success.
HRESULT CDeviceModel_PlugIn::GetKeywordValueW(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                              DWORD* size) {
    const char* value = nullptr;
    const HRESULT hr = FindKeywordValueText(description_, node, keyword, data, size, &value);
    if (hr != S_OK) {
        return hr;
    }
    std::u16string text;
    const std::string raw(value);
    // The mark may stand anywhere in the text. A reference that cannot be parsed or loaded is a
    // failure, not a fallback to the raw text, which lets callers try another keyword.
    if (raw.find("RESDLL.StringRes.") != std::string::npos) {
        std::u16string dlls;
        UINT id = 0;
        if (!ParseResDllReference(raw, dlls, id) || !resources_->LoadString(dlls, id, text)) {
            return E_FAIL;
        }
    } else {
        text = Utf8ToWString(raw);
    }
    // Sizes are in bytes and include the terminator: a text of 6 units takes (6 + 1) * 2 = 14
    // bytes. c_str() supplies the terminator that is copied along.
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    BYTE* buffer = NewBuffer(bytes);
    std::memcpy(buffer, text.c_str(), bytes);
    SetType(type, kAttrUnicode);
    *data = buffer;
    *size = static_cast<DWORD>(bytes);
    return S_OK;
}

// Gives the value as narrow text. Plain values point straight into the description, so they must
// not be changed or freed; string references are loaded once, converted to UTF-8 and then served
// from the cache.
HRESULT CDeviceModel_PlugIn::GetKeywordValueA(const DXDNODE* node, PCSTR keyword, DWORD* type, const BYTE** data,
                                              DWORD* size) {
    const char* value = nullptr;
    const HRESULT hr = FindKeywordValueText(description_, node, keyword, data, size, &value);
    if (hr != S_OK) {
        return hr;
    }
    // Most values are plain text, answered in place without a copy; a text shorter than the
    // reference's mark cannot hold it.
    static constexpr char kStringMark[] = "RESDLL.StringRes.";
    const size_t length = std::strlen(value);
    // The mark is 17 characters long, so a value such as "True" is settled by its length alone and
    // strstr is skipped.
    if (length < sizeof(kStringMark) - 1 || !std::strstr(value, kStringMark)) {
        SetType(type, kAttrAscii);
        *data = reinterpret_cast<const BYTE*>(value);
        *size = static_cast<DWORD>(length + 1);
        return S_OK;
    }
    const std::string raw(value);
    // The whole reference text is the key, so nodes that carry the same reference share one loaded
    // string.
    if (AnswerCached(raw, type, data, size) == S_OK) {
        return S_OK;
    }
    std::u16string dlls;
    UINT id = 0;
    std::u16string text;
    if (!ParseResDllReference(raw, dlls, id) || !resources_->LoadString(dlls, id, text)) {
        return E_FAIL;
    }
    const std::string utf8 = WStringToUtf8(text);
    // The extra byte is the terminator. The block must be made by NewBuffer for StoreInCache to
    // accept it, otherwise the string would be loaded again on each call.
    BYTE* buffer = NewBuffer(utf8.size() + 1);
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    StoreInCache(raw, kAttrAscii, buffer, static_cast<DWORD>(utf8.size() + 1));
    SetType(type, kAttrAscii);
    *data = buffer;
    *size = static_cast<DWORD>(utf8.size() + 1);
    return S_OK;
}

// The resource name is tried before the literal "*Name:". A "*rcNameID:" that exists but whose
// string cannot be loaded also fails, so the literal name covers that case too.
HRESULT CDeviceModel_PlugIn::ReadFeatureDisplayName(const DXDNODE* feature, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
    if (GetNodeKeywordValueW(feature, "*rcNameID:", data, size) != S_OK &&
        GetNodeKeywordValueW(feature, "*Name:", data, size) != S_OK) {
        return E_FAIL;
    }
    SetType(type, kAttrUnicode);
    return S_OK;
}

// Same order of preference as for features, one level down. The option is looked up again for the
// second keyword, because each helper starts from the feature node.
HRESULT CDeviceModel_PlugIn::ReadOptionDisplayName(const DXDNODE* feature, PCSTR option, DWORD* type,
                                                   const BYTE** data, DWORD* size) {
    if (GetOptionKeywordValueW(feature, option, "*rcNameID:", data, size) != S_OK &&
        GetOptionKeywordValueW(feature, option, "*Name:", data, size) != S_OK) {
        return E_FAIL;
    }
    SetType(type, kAttrUnicode);
    return S_OK;
}

// Has only one source, with no literal name to fall back on; the placeholder is added by
// GetOptionRegisterName.
HRESULT CDeviceModel_PlugIn::ReadOptionRegisterName(const DXDNODE* feature, PCSTR option, DWORD* type,
                                                    const BYTE** data, DWORD* size) {
    if (GetOptionKeywordValueW(feature, option, "*rcRegisterNameID:", data, size) != S_OK) {
        return E_FAIL;
    }
    SetType(type, kAttrUnicode);
    return S_OK;
}

namespace {

// "<feature>.<option>.<rest>" split at the first two dots.
bool SplitBitmapReference(const std::string& value, std::string& feature, std::string& option, std::string& rest) {
    // For "Res.Dll1.BitmapRes.12" the dots at 3 and 8 give "Res", "Dll1" and "BitmapRes.12"; later
    // dots stay in the rest. Fewer than two dots means no reference. The parts may be empty, and
    // the outputs are set only on success.
    const size_t first = value.find('.');
    if (first == std::string::npos) {
        return false;
    }
    const size_t second = value.find('.', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    feature = value.substr(0, first);
    option = value.substr(first + 1, second - first - 1);
    rest = value.substr(second + 1);
    return true;
}

}  // namespace

// Turns a reference into "<name>=<rest>". The value "Res.Dll1.BitmapRes.12" names option Dll1 of
// feature Res; if that option's "*Name:" is "a.dll", the answer is "a.dll=BitmapRes.12", 19 bytes
// with the terminator.
HRESULT CDeviceModel_PlugIn::ReadFeatureBitmap(const DXDNODE* feature, PCSTR attribute, DWORD* type,
                                               const BYTE** data, DWORD* size) {
    const BYTE* value = nullptr;
    DWORD length = 0;
    if (GetNodeKeywordValueA(feature, attribute, &value, &length) != S_OK) {
        return E_FAIL;
    }
    std::string featureName;
    std::string option;
    std::string rest;
    if (!SplitBitmapReference(reinterpret_cast<const char*>(value), featureName, option, rest)) {
        return E_FAIL;
    }
    const BYTE* dlls = nullptr;
    DWORD dllsSize = 0;
    // The feature and option named in the reference are looked up from the root, as they need not
    // be related to the feature being asked about. If either is missing, or has no "*Name:", there
    // is no answer.
    if (GetFeatureOptionKeywordValueA(featureName.c_str(), option.c_str(), "*Name:", &dlls, &dllsSize) != S_OK) {
        return E_FAIL;
    }
    const std::string answer = std::string(reinterpret_cast<const char*>(dlls)) + "=" + rest;
    // The joined text is a local string, so it is copied into a block that outlives this call and
    // that AnswerCachedOrRead can pass to the cache.
    BYTE* buffer = NewBuffer(answer.size() + 1);
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    SetType(type, kAttrAscii);
    *data = buffer;
    *size = static_cast<DWORD>(answer.size() + 1);
    return S_OK;
}

// Same steps as ReadFeatureBitmap, but the reference is read from the option's node. A change to
// the "<name>=<rest>" form has to be made in both, since callers get the two through the same
// attributes.
HRESULT CDeviceModel_PlugIn::ReadOptionBitmap(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                              const BYTE** data, DWORD* size) {
    const BYTE* value = nullptr;
    DWORD length = 0;
    if (GetOptionKeywordValueA(feature, option, attribute, &value, &length) != S_OK) {
        return E_FAIL;
    }
    std::string featureName;
    std::string optionName;
    std::string rest;
    // optionName is the option inside the reference and must not be confused with the option
    // parameter, which is the one whose picture is wanted.
    if (!SplitBitmapReference(reinterpret_cast<const char*>(value), featureName, optionName, rest)) {
        return E_FAIL;
    }
    const BYTE* dlls = nullptr;
    DWORD dllsSize = 0;
    if (GetFeatureOptionKeywordValueA(featureName.c_str(), optionName.c_str(), "*Name:", &dlls, &dllsSize) !=
        S_OK) {
        return E_FAIL;
    }
    const std::string answer = std::string(reinterpret_cast<const char*>(dlls)) + "=" + rest;
    BYTE* buffer = NewBuffer(answer.size() + 1);
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    SetType(type, kAttrAscii);
    *data = buffer;
    *size = static_cast<DWORD>(answer.size() + 1);
    return S_OK;
}

// Wraps a bare name in the description's keyword form: "PageSize" becomes "*PageSize:". Null gives
// an empty string, which the keyword readers refuse with E_INVALIDARG.
std::string CDeviceModel_PlugIn::MakeKeyword(const char* name) {
    if (!name) {
        return std::string();
    }
    return std::string("*") + name + ":";
}

// Joins three parts with a separator that also stands at both ends, so "ab" + "c" and "a" + "bc"
// give different keys. For "Duplex", null and "DisplayName" the key is
// "*%*Duplex*%**%*DisplayName*%*". A null part and an empty one give the same key.
std::string CDeviceModel_PlugIn::MakeCacheKey(const char* first, const char* second, const char* third) {
    static const char kSeparator[] = "*%*";
    std::string key = kSeparator;
    key += first ? first : "";
    key += kSeparator;
    key += second ? second : "";
    key += kSeparator;
    key += third ? third : "";
    key += kSeparator;
    return key;
}

bool CDeviceModel_PlugIn::ParseResDllReference(const std::string& value, std::u16string& dllList, UINT& stringId) {
    // The qualifier is needed: without it the name would resolve to this member itself and not to
    // the function in the namespace, which also takes the description.
    return Kwpf::ParseResDllReference(description_, value, dllList, stringId);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontKeywordValueW(PCSTR font, PCSTR keyword, const BYTE** data, DWORD* size) {
    if (!font || !keyword || !data || !size) {
        return E_FAIL;
    }
    DXDNODE node;
    const HRESULT hr = FindFont(font, &node);
    if (hr != S_OK) {
        return hr;
    }
    return GetKeywordValueW(&node, keyword, nullptr, data, size);
}

// Mirrors the feature and option versions: resource name first, then the literal one. A font that
// does not exist fails both lookups and ends as E_FAIL.
HRESULT CDeviceModel_PlugIn::ReadDeviceFontDisplayName(PCSTR font, DWORD* type, const BYTE** data, DWORD* size) {
    if (GetDeviceFontKeywordValueW(font, "*rcNameID:", data, size) != S_OK &&
        GetDeviceFontKeywordValueW(font, "*Name:", data, size) != S_OK) {
        return E_FAIL;
    }
    SetType(type, kAttrUnicode);
    return S_OK;
}

// Keeps a UTF-16 copy of the option text alive for the caller. The returned pointer leads into an
// element of keptTexts_, so elements must not be removed or changed while the model is in use. A
// null option is kept as an empty text.
const char16_t* CDeviceModel_PlugIn::KeepIntegerOptionText(PCSTR option) {
    const std::u16string text = Utf8ToWString(option ? option : "");
    // Reusing an equal text keeps the list from growing on each request, since
    // GetOptionDisplayName does not cache this kind of answer.
    for (const std::u16string& kept : keptTexts_) {
        if (kept == text) {
            return kept.c_str();
        }
    }
    keptTexts_.push_back(text);
    return keptTexts_.back().c_str();
}

// Follows the same path as the feature version: cache, description, placeholder. A font therefore
// always gets some display name once the arguments are valid.
HRESULT CDeviceModel_PlugIn::GetDeviceFontDisplayName(PCSTR font, DWORD* type, const BYTE** data, DWORD* size) {
    if (!font || !data || !size) {
        return E_FAIL;
    }
    const std::string key = MakeCacheKey(font, nullptr, "DisplayName");
    if (AnswerCached(key, type, data, size) == S_OK) {
        return S_OK;
    }
    if (ReadDeviceFontDisplayName(font, type, data, size) == S_OK) {
        // The wide reader made this block with NewBuffer, so the cache can take it over; the
        // placeholder below is static and is not stored.
        StoreInCache(key, kAttrUnicode, *data, *size);
        return S_OK;
    }
    return AnswerUnknown(type, data, size);
}

}  // namespace Kwpf
