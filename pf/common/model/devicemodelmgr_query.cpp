// Device model manager: options, enumerations, attributes and display names by name.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"

namespace Kwpf {

namespace {

// The attribute data as an 8-bit text ending at its first NUL or at its size.
std::string DataAsText(const BYTE* data, DWORD size) {
    // Missing data gives an empty text, so callers can pass an attribute's pointer on without
    // testing it.
    if (!data) {
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(data);
    // strnlen keeps the read inside size when the data has no terminator: the bytes 41 34 00 with
    // size 3 give "A4", and so do 41 34 with size 2.
    return std::string(text, strnlen(text, size));
}

// Reads the LONG at position index and writes it in decimal. Data that is absent or too short for
// that position gives "0"; with a four-byte LONG, index 1 needs a size of at least 8. A caller
// that must tell a real 0 from missing data has to check the size first, as GetOptionAttributeList
// does for its dimensions.
std::string SignedDecimal(const BYTE* data, DWORD size, DWORD index) {
    LONG value = 0;
    if (data && size >= (index + 1) * sizeof(LONG)) {
        // The value is copied out because the byte data need not be aligned for a LONG.
        std::memcpy(&value, data + index * sizeof(LONG), sizeof(LONG));
    }
    return std::to_string(value);
}

// The list readers look for these keywords below a "*CodeRange:" entry, through
// AppendCodeRangeValues, before or instead of reading them as plain attributes. The match is
// exact, including the star and the colon.
bool IsCodeRangeKeyword(std::string_view attribute) {
    return attribute == "*MinMaxSb:" || attribute == "*MinMaxDb:" || attribute == "*InhibitCharsSb:" ||
           attribute == "*InhibitCharsDb:" || attribute == "*ErrMsgID:";
}

// These two actions come with a target, which the list readers fetch from the "*Action:" entry.
// Another action value is returned alone.
bool IsMenuOrDialog(const std::string& value) { return value == "OpenMenu" || value == "OpenDialog"; }

// Leading decimal integer: blanks, an optional sign, then digits; 0 when there are none.
int LeadingInteger(const char* text) {
    if (!text) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        // The cap is one above the largest int, so that "-2147483648" still comes out exactly once
        // the sign is applied. Capping after each digit also keeps a long run of digits from
        // overflowing, since the next step reaches 21474836489 at most.
        if (value > 2147483648LL) {
            value = 2147483648LL;
        }
        ++text;
    }
    if (negative) {
        value = -value;
    }
    // Only a value without a minus sign can still sit at the cap: "2147483648" becomes 2147483647,
    // while "-9999999999" has already settled at -2147483648. Text after the digits is ignored, so
    // "12abc" gives 12.
    if (value > 2147483647LL) {
        value = 2147483647LL;
    }
    return static_cast<int>(value);
}

}  // namespace

// Tells whether a feature without an object of its own may be read or set through the core model.
// This needs an initialised manager, a core model and a description that is not GPD. GetModel is
// tested here, so callers use its result without a second check.
bool CDeviceModelMgr::IsPpdFallbackOpen() {
    return initialised_ && container_.GetModel(kModelCore) && !container_.IsGpd();
}

// ---- Reading options ----

HRESULT CDeviceModelMgr::GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) {
    CFeature* object = FindFeature(feature.c_str());
    return object ? object->GetOptionValue(buffer, size) : E_FAIL;
}

// Looks for the manager's own feature object first and turns to the core model only when there is
// none. A failure of the object is returned as it is and does not open the fallback. The typed
// readers below all go through this method and so share that order.
HRESULT CDeviceModelMgr::GetOption(PCSTR feature, PCSTR* option) {
    if (!feature || !option) {
        return E_FAIL;
    }
    if (CFeature* object = FindFeature(feature)) {
        return object->GetOption(option);
    }
    if (IsPpdFallbackOpen()) {
        return container_.GetModel(kModelCore)->GetOption(feature, option);
    }
    return E_FAIL;
}

// Gives the option as UTF-16. The output is written only on success, unlike GetOptionInt and
// GetOptionString, which reset theirs when they fail.
HRESULT CDeviceModelMgr::GetOptionW(const std::string& feature, std::u16string& option) {
    PCSTR text = nullptr;
    HRESULT hr = GetOption(feature.c_str(), &text);
    if (FAILED(hr)) {
        return E_FAIL;
    }
    std::string utf8 = text ? text : "";
    std::u16string wide = Utf8ToWString(utf8);
    // An empty result from a text that was not empty means that the conversion failed. A text that
    // was empty from the start is a valid answer.
    if (wide.empty() && !utf8.empty()) {
        return E_FAIL;
    }
    option = wide;
    return hr;
}

// Reads the option as text and takes its leading integer. An option without digits gives 0 with a
// success code, so the return value, not the number, tells whether the feature could be read.
HRESULT CDeviceModelMgr::GetOptionInt(const std::string& feature, int& value) {
    PCSTR text = nullptr;
    HRESULT hr = GetOption(feature.c_str(), &text);
    if (FAILED(hr)) {
        value = 0;
        return E_FAIL;
    }
    value = LeadingInteger(text);
    return hr;
}

// Copies the option, so the result does not depend on how long the pointer from GetOption stays
// valid. A null text counts as empty, and every failure code becomes E_FAIL with the output
// cleared.
HRESULT CDeviceModelMgr::GetOptionString(const std::string& feature, std::string& option) {
    PCSTR text = nullptr;
    HRESULT hr = GetOption(feature.c_str(), &text);
    if (FAILED(hr)) {
        option.clear();
        return E_FAIL;
    }
    option = text ? text : "";
    return hr;
}

// Follows the same order as GetOption, feature object first and then the core model, but reads
// from the DEVMODE given by the caller.
HRESULT CDeviceModelMgr::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) {
    if (!feature || !option) {
        return E_FAIL;
    }
    if (CFeature* object = FindFeature(feature)) {
        return object->GetOptionFromDevmode(devmode, size, option);
    }
    if (IsPpdFallbackOpen()) {
        return container_.GetModel(kModelCore)->GetOptionFromDevmode(devmode, size, feature, option);
    }
    return E_FAIL;
}

// ---- Setting options ----

HRESULT CDeviceModelMgr::SetOption(PCSTR feature, PCSTR option, DWORD* result) {
    // Both names are required, while result is handed on unchecked to whichever object does the
    // setting.
    if (!feature || !option) {
        return E_FAIL;
    }
    if (CFeature* object = FindFeature(feature)) {
        return object->SetOption(option, result);
    }
    if (IsPpdFallbackOpen()) {
        // The core model takes a feature and option pair instead of two texts. The pair only
        // borrows the caller's pointers and lives for this one call.
        PRINT_FEATURE_OPTION pair{feature, option};
        return container_.GetModel(kModelCore)->SetOption(&pair, result);
    }
    return E_FAIL;
}

// Unpacks the pair; null names inside it are turned down by SetOption.
HRESULT CDeviceModelMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    if (!pair) {
        return E_FAIL;
    }
    return SetOption(pair->pszFeature, pair->pszOption, result);
}

// Narrows the outcome to three codes: S_OK, S_FALSE and E_FAIL. Callers that test only with
// SUCCEEDED take a refusal for success, so they must compare with S_OK when the difference
// matters.
HRESULT CDeviceModelMgr::SetOptionString(const std::string& feature, const std::string& option) {
    DWORD scratch = 0;
    HRESULT hr = SetOption(feature.c_str(), option.c_str(), &scratch);
    // A locked feature refuses another value with S_FALSE; that refusal is passed on as it is
    // rather than reported as success.
    if (hr == S_FALSE) {
        return S_FALSE;
    }
    return hr == S_OK ? S_OK : E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionW(const std::string& feature, const std::u16string& option) {
    std::string utf8 = WStringToUtf8(option);
    // Text that converts to nothing is turned down here; otherwise a failed conversion would set
    // the feature to an empty option. An option that is empty to begin with is passed on.
    if (utf8.empty() && !option.empty()) {
        return E_FAIL;
    }
    DWORD scratch = 0;
    return SetOption(feature.c_str(), utf8.c_str(), &scratch);
}

// Writes the number in plain decimal, the form that GetOptionInt reads back: -5 is set as "-5" and
// read as -5.
HRESULT CDeviceModelMgr::SetOptionInt(const std::string& feature, int value) {
    std::string text = std::to_string(value);
    DWORD scratch = 0;
    return SetOption(feature.c_str(), text.c_str(), &scratch);
}

HRESULT CDeviceModelMgr::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                    const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result) {
    if (!pairs || count == 0) {
        return E_FAIL;
    }
    // The first pair alone chooses the feature object, which then receives the whole array. There
    // is no fallback to the core model here, so the first pair must name a feature that
    // FindFeature knows.
    CFeature* object = FindFeature(pairs[0].pszFeature);
    if (!object) {
        return E_FAIL;
    }
    return object->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
}

// Sends a single pair through SetOptions with conflict resolution turned off. The written size and
// the result flags are dropped; a caller that needs them has to use SetOptions itself.
HRESULT CDeviceModelMgr::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR option) {
    PRINT_FEATURE_OPTION pair{feature, option};
    DWORD written = 0;
    DWORD result = 0;
    return SetOptions(devmode, size, FALSE, &pair, 1, &written, &result);
}

// Hands the raw bytes to the feature object, which lets a value contain zero bytes that a text
// setter would stop at. ResetToDefault relies on this for byte records.
HRESULT CDeviceModelMgr::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    CFeature* object = FindFeature(feature.c_str());
    return object ? object->ApplyOptionUpdate(data, size) : E_FAIL;
}

// ---- Enumerations ----

HRESULT CDeviceModelMgr::GetFeatureArray(PCSTR** features, DWORD* count) {
    // The array handed out is the manager's own storage, not a copy. It must not be freed, and it
    // stays valid only while featureNames_ is unchanged. An empty list gives a null array, a count
    // of 0 and S_OK.
    if (!features || !count) {
        return E_INVALIDARG;
    }
    *features = featureNames_.empty() ? nullptr : featureNames_.data();
    *count = static_cast<DWORD>(featureNames_.size());
    return S_OK;
}

namespace {

// Appends the names of the array that `get` gives to a vector or a list (an entry without a
// name as ""); E_FAIL when there is no array.
template <class Container, class GetArray>
HRESULT AppendNames(Container& out, GetArray get) {
    PCSTR* list = nullptr;
    DWORD count = 0;
    if (FAILED(get(&list, &count))) {
        return E_FAIL;
    }
    // A null list with a success code adds nothing. Entries already in the container are kept, so
    // a caller that wants a fresh list must clear it first.
    for (DWORD i = 0; list && i < count; ++i) {
        // A nameless entry is kept as an empty text so that positions in the container still match
        // positions in the array.
        out.emplace_back(list[i] ? list[i] : "");
    }
    return S_OK;
}

}  // namespace

HRESULT CDeviceModelMgr::EnumFeatures(std::vector<std::string>& features) {
    return AppendNames(features, [&](PCSTR** list, DWORD* count) { return GetFeatureArray(list, count); });
}

HRESULT CDeviceModelMgr::EnumFeaturesList(std::list<std::string>& features) {
    return AppendNames(features, [&](PCSTR** list, DWORD* count) { return GetFeatureArray(list, count); });
}

// Needs a feature object; unlike GetOption, it has no fallback to the core model. The flags in
// listFlags are passed on untouched.
HRESULT CDeviceModelMgr::GetOptionArray(PCSTR feature, PCSTR** options, DWORD* count, DWORD listFlags) {
    if (!feature || !options || !count) {
        return E_INVALIDARG;
    }
    CFeature* object = FindFeature(feature);
    return object ? object->GetOptionArray(options, count, listFlags) : E_FAIL;
}

// The array is fetched inside the lambda, so AppendNames can turn each failure, E_INVALIDARG
// included, into E_FAIL.
HRESULT CDeviceModelMgr::EnumOptions(const std::string& feature, std::vector<std::string>& options,
                                     DWORD listFlags) {
    return AppendNames(options, [&](PCSTR** list, DWORD* count) {
        return GetOptionArray(feature.c_str(), list, count, listFlags);
    });
}

HRESULT CDeviceModelMgr::EnumOptionsList(const std::string& feature, std::list<std::string>& options,
                                         DWORD listFlags) {
    return AppendNames(options, [&](PCSTR** list, DWORD* count) {
        return GetOptionArray(feature.c_str(), list, count, listFlags);
    });
}

// Finds the position of an option in the list read with flags 0; the comparison is case-sensitive.
// With the options "A4", "A3" and "Letter", "A3" gives 1 and an unknown name gives 3, the count.
DWORD CDeviceModelMgr::GetOptionIndex(PCSTR feature, PCSTR option) {
    PCSTR* list = nullptr;
    DWORD count = 0;
    // Without a feature or a non-empty list the result is 0, which is also the position of the
    // first option. A caller that must tell the two apart needs to check the feature itself.
    if (!FindFeature(feature) || FAILED(GetOptionArray(feature, &list, &count, 0)) || !list || count == 0) {
        return 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (option && list[i] && std::strcmp(list[i], option) == 0) {
            return i;
        }
    }
    return count;
}

DWORD CDeviceModelMgr::GetOptionIndexOf(const std::string& feature, const std::string& option) {
    return GetOptionIndex(feature.c_str(), option.c_str());
}

// ---- Attributes and types ----

HRESULT CDeviceModelMgr::GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    // The order is the precedence: the plug-in model overrides the core model, which overrides the
    // public one. The first model that succeeds ends the search, so its answer hides those of the
    // later models.
    for (DWORD kind : {kModelPlugIn, kModelCore, kModelPublic}) {
        CDeviceModel* model = container_.GetModel(kind);
        if (model && SUCCEEDED(model->GetGlobalAttribute(attribute, type, data, size))) {
            return S_OK;
        }
    }
    // The models' own error codes are not kept; a caller learns only that none of them had the
    // attribute.
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetGlobalAttributeString(const std::string& attribute, std::string& value) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    HRESULT hr = GetGlobalAttribute(attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) {
        return hr;
    }
    // Other types are refused, since their bytes would not read as text. The value is left
    // untouched in that case.
    if (type != kAttrAscii) {
        return E_INVALIDARG;
    }
    value = DataAsText(data, size);
    // The result is not checked: a macro that cannot be evaluated does not make the call fail.
    ExpandMacroValue(value);
    return hr;
}

// Looks in the plug-in model only, without the search through the other models that
// GetGlobalAttribute makes.
HRESULT CDeviceModelMgr::GetGlobalNode(PCSTR keyword, CDDAttribute& view) {
    CDeviceModel* model = container_.GetModel(kModelPlugIn);
    return model ? model->GetRootKeywordValue(keyword, view) : E_FAIL;
}

// Tries three sources in turn: the description node of a slot that is still pending, then the
// feature object, then the core model. The core model is reached only when the name has no slot or
// the slot gives no object; a failure of the object is final.
HRESULT CDeviceModelMgr::GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                             DWORD* size) {
    if (FeatureSlot* slot = feature ? FindSlot(feature) : nullptr) {
        HRESULT hr = E_FAIL;
        // A true result means that the question was answered, even when the answer in hr is a
        // failure. Only false lets the search go on to the object.
        if (slot->pending && AnswerPendingAttribute(*slot, attribute, type, data, size, &hr)) {
            return hr;
        }
        if (CFeature* object = FeatureOf(*slot)) {
            return object->GetFeatureAttribute(attribute, type, data, size);
        }
    }
    CDeviceModel* core = container_.GetModel(kModelCore);
    return core ? core->GetFeatureAttribute(feature, attribute, type, data, size) : E_FAIL;
}

bool CDeviceModelMgr::AnswerPendingAttribute(const FeatureSlot& slot, PCSTR attribute, DWORD* type,
                                             const BYTE** data, DWORD* size, HRESULT* result) {
    // A plain plug-in feature answers a description keyword ("*...") from its node, unless it is
    // one of the keywords its customisation answers or turns into another.
    if (!attribute || attribute[0] != '*') {
        // Names without a star, such as "DefaultOption" or "DisplayName", are left to the feature
        // object.
        return false;
    }
    // The test of the second character spares most keywords the three comparisons: "*DataType:"
    // goes straight on to the node, while "*FactoryDefault:" is compared and left to the object.
    if ((attribute[1] == 'C' || attribute[1] == 'F') &&
        (std::strcmp(attribute, "*CustomizeFlag:") == 0 || std::strcmp(attribute, "*CustomizedDefault:") == 0 ||
         std::strcmp(attribute, "*FactoryDefault:") == 0)) {
        return false;
    }
    if (!data || !size) {
        *result = E_INVALIDARG;
        return true;
    }
    DWORD localType = 0;
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    *result = plugIn ? plugIn->GetNodeAttribute(&slot.node, attribute, type ? type : &localType, data, size) : E_FAIL;
    return true;
}

// The feature object's answer is final. The core model is asked only for a feature without an
// object, and without the conditions of IsPpdFallbackOpen.
HRESULT CDeviceModelMgr::GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                            const BYTE** data, DWORD* size) {
    if (CFeature* object = FindFeature(feature)) {
        return object->GetOptionAttribute(option, attribute, type, data, size);
    }
    CDeviceModel* core = container_.GetModel(kModelCore);
    return core ? core->GetOptionAttribute(feature, option, attribute, type, data, size) : E_FAIL;
}

// Appends the values of one keyword found below a "*CodeRange:" entry. Only a missing description
// counts as a failure, because a range need not hold each of the keywords.
HRESULT CDeviceModelMgr::AppendCodeRangeValues(CDDAttribute& entry, const std::string& keyword,
                                               std::vector<std::string>& values) {
    if (!description_) {
        return E_FAIL;
    }
    const char** list = nullptr;
    DWORD count = 0;
    HRESULT hr = description_->GetValueList(&entry.GetNode(), &list, &count, keyword.c_str(), false);
    if (FAILED(hr)) {
        // No child with that keyword: nothing to add.
        return S_OK;
    }
    // The list ends at its count or at its first null entry, whichever comes first.
    for (DWORD i = 0; list && i < count && list[i]; ++i) {
        values.emplace_back(list[i]);
    }
    return S_OK;
}

// Gives an attribute as one or more texts, whose number depends on the attribute. Values are
// appended to what the caller passed in. Code ranges, actions, bitmaps and byte defaults have
// their own treatment; the others end as a single text with its macro expanded.
HRESULT CDeviceModelMgr::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                                 std::vector<std::string>& values) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    CFeature* object = FindFeature(feature.c_str());
    if (!object) {
        CDeviceModel* core = container_.GetModel(kModelCore);
        if (!core) {
            return E_FAIL;
        }
        HRESULT hr = core->GetFeatureAttribute(feature.c_str(), attribute.c_str(), &type, &data, &size);
        if (FAILED(hr)) {
            return hr;
        }
        // The core model's answer is passed on as plain text, without the special cases and the
        // macro expansion used for the manager's own features.
        values.push_back(DataAsText(data, size));
        return S_OK;
    }
    if (IsCodeRangeKeyword(attribute)) {
        CDDAttribute range;
        // When the feature has no "*CodeRange:" entry, the keyword is read further down as an
        // ordinary attribute.
        if (SUCCEEDED(object->GetFeatureEntry("*CodeRange:", range))) {
            return AppendCodeRangeValues(range, attribute, values);
        }
    }
    HRESULT hr = object->GetFeatureAttribute(attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) {
        return hr;
    }
    std::string text = DataAsText(data, size);
    if (attribute == "*Action:") {
        if (!IsMenuOrDialog(text)) {
            values.push_back(text);
            return S_OK;
        }
        CDDAttribute action;
        HRESULT entryHr = object->GetFeatureEntry("*Action:", action);
        if (FAILED(entryHr)) {
            return entryHr;
        }
        std::string target;
        std::string page;
        // A missing target is not an error here. It is still added as an empty text, so the second
        // value is always the target; only the page, as a third value, is left out when empty.
        if (FAILED(action.GetValue("*Target:", target))) {
            target.clear();
        }
        if (FAILED(action.GetValue("*ActivePage:", page))) {
            page.clear();
        }
        ExpandMacroValue(target);
        ExpandMacroValue(page);
        values.push_back(text);
        values.push_back(target);
        if (!page.empty()) {
            values.push_back(page);
        }
        return S_OK;
    }
    if (attribute == "*Bitmap:" || attribute == "*Bitmap2:") {
        // The result has two values in both cases: "a=b" gives "a" and "b", and a text without "="
        // is given twice. Callers can therefore read both positions without checking for the sign.
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            values.push_back(text);
            values.push_back(text);
        } else {
            values.push_back(text.substr(0, eq));
            values.push_back(text.substr(eq + 1));
        }
        return S_OK;
    }
    // A default whose "*DataType:" is a list that starts with BYTE and has more items is given in
    // hexadecimal, since its bytes need not be readable text. If the type cannot be read or split,
    // the default stays as it is.
    if (attribute == "DefaultOption" && description_) {
        DWORD dtType = 0;
        const BYTE* dtData = nullptr;
        DWORD dtSize = 0;
        if (SUCCEEDED(object->GetFeatureAttribute("*DataType:", &dtType, &dtData, &dtSize))) {
            std::vector<std::string> items;
            std::string dataType = DataAsText(dtData, dtSize);
            if (description_->SplitValueList(dataType.c_str(), items) && items.size() > 1 && items[0] == "BYTE") {
                // The value's own bytes, without the terminator that a text answer counts.
                text = BytesToHexA(data, static_cast<DWORD>(strnlen(reinterpret_cast<const char*>(data), size)));
            }
        }
    }
    ExpandMacroValue(text);
    values.push_back(text);
    return S_OK;
}

// The counterpart of GetFeatureAttributeList for one option. The two geometry attributes come
// first because they are arrays of LONG values, which would be meaningless when read as text.
HRESULT CDeviceModelMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                                const std::string& attribute, std::vector<std::string>& values) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (attribute == "PaperDimension") {
        // The size is checked for both numbers before any is added, so a short record leaves the
        // list unchanged instead of adding zeros.
        if (FAILED(GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size)) ||
            !data || size < 2 * sizeof(LONG)) {
            return E_FAIL;
        }
        values.push_back(SignedDecimal(data, size, 0));
        values.push_back(SignedDecimal(data, size, 1));
        return S_OK;
    }
    if (attribute == "ImageableArea") {
        if (FAILED(GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size)) ||
            !data || size < 4 * sizeof(LONG)) {
            return E_FAIL;
        }
        // Top, bottom, right, left.
        values.push_back(SignedDecimal(data, size, 1));
        values.push_back(SignedDecimal(data, size, 3));
        values.push_back(SignedDecimal(data, size, 2));
        values.push_back(SignedDecimal(data, size, 0));
        return S_OK;
    }
    CFeature* object = FindFeature(feature.c_str());
    if (attribute == "*Action:") {
        // Without a feature object there is no action to report; the call succeeds and adds
        // nothing.
        if (!object) {
            return S_OK;
        }
        HRESULT hr = object->GetOptionAttribute(option.c_str(), attribute.c_str(), &type, &data, &size);
        if (FAILED(hr)) {
            return hr;
        }
        std::string text = DataAsText(data, size);
        if (!IsMenuOrDialog(text)) {
            values.push_back(text);
            return S_OK;
        }
        CDDAttribute action;
        hr = object->GetOptionEntry(option.c_str(), "*Action:", action);
        if (FAILED(hr)) {
            return hr;
        }
        std::string target;
        hr = action.GetValue("*Target:", target);
        if (FAILED(hr)) {
            return hr;
        }
        // Only S_OK counts as a target found. Another success code is turned into a failure, so no
        // action is listed without its target, which is stricter than the feature version.
        if (hr != S_OK) {
            return E_FAIL;
        }
        ExpandMacroValue(target);
        values.push_back(text);
        values.push_back(target);
        return S_OK;
    }
    if (IsCodeRangeKeyword(attribute)) {
        if (!object) {
            return S_OK;
        }
        CDDAttribute range;
        // Here a missing "*CodeRange:" entry ends the call with its error, whereas the feature
        // version goes on to read the plain attribute.
        HRESULT hr = object->GetOptionEntry(option.c_str(), "*CodeRange:", range);
        if (FAILED(hr)) {
            return hr;
        }
        return AppendCodeRangeValues(range, attribute, values);
    }
    if (FAILED(GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size))) {
        return E_FAIL;
    }
    // A DWORD attribute is shown as a signed number, so four bytes of FF give "-1". Other types
    // are read as text up to their first zero byte.
    std::string text = type == kAttrDword ? SignedDecimal(data, size, 0) : DataAsText(data, size);
    ExpandMacroValue(text);
    values.push_back(text);
    return S_OK;
}

// A feature without an object gets the constant for an absent type, so callers need no separate
// check for existence.
DWORD CDeviceModelMgr::GetFeatureType(PCSTR feature) {
    CFeature* object = FindFeature(feature);
    return object ? object->GetFeatureType() : kAbsentFeatureType;
}

DWORD CDeviceModelMgr::GetFeatureTypeOf(const std::string& feature) { return GetFeatureType(feature.c_str()); }

DWORD CDeviceModelMgr::GetFeatureInputType(PCSTR feature) {
    CFeature* object = FindFeature(feature);
    return object ? object->GetInputType() : kAbsentFeatureInputType;
}

DWORD CDeviceModelMgr::GetFeatureInputTypeOf(const std::string& feature) {
    return GetFeatureInputType(feature.c_str());
}

// Replaces a value that starts with "@" by the first option its macro evaluates to. Other values,
// the empty one included, pass unchanged and count as success. False means that there is no
// evaluator or that it failed.
bool CDeviceModelMgr::ExpandMacroValue(std::string& value) {
    if (value.empty() || value[0] != '@') {
        return true;
    }
    ConstraintMacroEvaluator evaluate = GetConstraintMacroEvaluator();
    std::vector<std::string> options;
    if (!evaluate || !evaluate(description_, this, value, std::string(), options)) {
        return false;
    }
    // A macro that evaluates to no options keeps its own text as the value and still counts as
    // success.
    if (!options.empty()) {
        value = options.front();
    }
    return true;
}

// ---- Display names ----

namespace {

// The "DisplayName" of a feature object or, with an option, of that option; E_FAIL without an
// object.
HRESULT DisplayNameOf(CFeature* object, PCSTR option, PCWSTR* name) {
    if (!object) {
        return E_FAIL;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The presence of an option decides which of the two lookups is made. The name is the
    // attribute's data read as a wide text and handed out without a copy; it is left untouched on
    // failure.
    const HRESULT hr = option ? object->GetOptionAttribute(option, "DisplayName", &type, &data, &size)
                              : object->GetFeatureAttribute("DisplayName", &type, &data, &size);
    if (SUCCEEDED(hr)) {
        *name = reinterpret_cast<PCWSTR>(data);
    }
    return hr;
}

}  // namespace

// Display names come from the manager's feature objects only; there is no fallback to the core
// model.
HRESULT CDeviceModelMgr::GetFeatureDisplayName(PCSTR feature, PCWSTR* name) {
    if (!feature || !name) {
        return E_INVALIDARG;
    }
    return DisplayNameOf(FindFeature(feature), nullptr, name);
}

bool CDeviceModelMgr::GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) {
    PCWSTR text = nullptr;
    if (FAILED(GetFeatureDisplayName(feature.c_str(), &text))) {
        return false;
    }
    // A lookup that succeeds without a text gives an empty name and true. On failure the caller's
    // name stays as it was.
    name = text ? text : u"";
    return true;
}

HRESULT CDeviceModelMgr::GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) {
    if (!feature || !option || !name) {
        return E_INVALIDARG;
    }
    return DisplayNameOf(FindFeature(feature), option, name);
}

// Copies the name into a string of the caller's, with the same rules for missing and failed names
// as GetFeatureDisplayNameW.
bool CDeviceModelMgr::GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                                            std::u16string& name) {
    PCWSTR text = nullptr;
    if (FAILED(GetOptionDisplayName(feature.c_str(), option.c_str(), &text))) {
        return false;
    }
    name = text ? text : u"";
    return true;
}

}  // namespace Kwpf
