/*
 * Answers option and attribute queries for a perfect-bound book by borrowing the options of
 * PaperSize. The base class lists those options and serves a fixed size's dimensions from a map
 * filled at first need, passing what it cannot answer to the manager under kPaperSize. The cover
 * class changes just the default option, and the finishing class works out SpecifySize from the
 * cut method, the body paper and a set of limits. Lengths are worked on in tenths of a millimetre
 * and handed out in micrometres.
 */
#include "paper/papersizes_binding.h"

#include <cstdlib>
#include <cstring>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "paper/papersizes_shared.h"

namespace Kwpf {

using namespace PaperSizes;

namespace {

constexpr UINT kFinishingSpecifySizeNameId = 28710;

// The first value of a list attribute as a decimal number.
bool FirstNumber(HRESULT hr, const std::vector<std::string>& values, int32_t& number) {
    // On failure number is left untouched, so callers keep the value they set beforehand.
    if (FAILED(hr) || values.empty()) {
        return false;
    }
    number = StringToLongA(values.front());
    return true;
}

bool FeatureLimit(IDeviceModelMgr* manager, const char* feature, const char* keyword, int32_t& number) {
    std::vector<std::string> values;
    // values goes in by reference, so FirstNumber sees the list filled by the manager call
    // whatever order the arguments are evaluated in.
    return manager && FirstNumber(manager->GetFeatureAttributeList(feature, keyword, values), values, number);
}

}  // namespace

// ---- Perfect-binding sizes ------------------------------------------------------------------

CFeature_PaperSize_PerfectBinding::CFeature_PaperSize_PerfectBinding(IDeviceModelMgr* manager,
                                                                     CDeviceModelContainer* container, PCSTR name,
                                                                     const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate) {}

// The list flags are ignored: each call rebuilds options_ from kAllPaperSizes. The caller gets a
// pointer into that member, so the array holds only until the next call or the end of this object.
HRESULT CFeature_PaperSize_PerfectBinding::GetOptionArray(PCSTR** options, DWORD* count, DWORD) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    if (!GetPaperSizeOptions(Manager(), kAllPaperSizes, options_)) {
        options_.clear();
        return E_FAIL;
    }
    ResolveOptionMacro(GetName(), options_);
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return S_OK;
}

// Returns false with sizesFilled_ still unset when the fixed list cannot be had, so the next query
// tries again. A fixed size without readable dimensions is skipped and does not fail the fill;
// BindingAttribute then asks the manager for it.
bool CFeature_PaperSize_PerfectBinding::FillSizeMap() {
    if (sizesFilled_) {
        return true;
    }
    std::vector<PCSTR> fixed;
    if (!GetPaperSizeOptions(Manager(), kPaperListFixed, fixed)) {
        return false;
    }
    for (PCSTR option : fixed) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (FAILED(Manager()->GetOptionAttribute(kPaperSize, option, "*MMDimensions:", &type, &data, &size)) ||
            !data) {
            continue;
        }
        const char* text = reinterpret_cast<const char*>(data);
        int32_t width = 0;
        int32_t length = 0;
        if (ParseNumberPair(std::string(text, strnlen(text, size)), width, length)) {
            // Tenths of a millimetre become micrometres: a pair of 2100 and 2970 is stored as
            // 210000 and 297000.
            sizes_[option] = {width * 100, length * 100};
        }
    }
    // Filled once: the list is not asked again, so the user forms are not rebuilt under the
    // keyword pointers other lists hold.
    sizesFilled_ = true;
    return true;
}

HRESULT CFeature_PaperSize_PerfectBinding::BindingAttribute(PCSTR option, PCSTR keyword, DWORD* type,
                                                            const BYTE** value, DWORD* length) {
    if (!option || !keyword) {
        return E_INVALIDARG;
    }
    if (Same(keyword, "PaperDimension")) {
        if (!FillSizeMap()) {
            return E_FAIL;
        }
        // The map is keyed by text, not by pointer, so the same spelling from another list is
        // found. Options outside the map fall through to the manager.
        const auto found = sizes_.find(option);
        if (found != sizes_.end()) {
            dimension_[0] = found->second.first;
            dimension_[1] = found->second.second;
            return Answer(dimension_, sizeof(dimension_), kAttrSize, true, type, value, length);
        }
    }
    return Manager() ? Manager()->GetOptionAttribute(kPaperSize, option, keyword, type, value, length) : E_FAIL;
}

HRESULT CFeature_PaperSize_PerfectBinding::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type,
                                                              const BYTE** value, DWORD* length) {
    return BindingAttribute(option, keyword, type, value, length);
}

// ---- Cover paper ----------------------------------------------------------------------------

CFeature_PaperSize_PerfectBinding_CoverPaperSize::CFeature_PaperSize_PerfectBinding_CoverPaperSize(
    IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
    bool needOptionUpdate)
    : CFeature_PaperSize_PerfectBinding(manager, container, name, node, needOptionUpdate) {}

std::string CFeature_PaperSize_PerfectBinding_CoverPaperSize::GetLocaleDefaultPaperSize() {
    DWORD country = 0;
    // LOCALE_RETURN_NUMBER makes the call write a DWORD into the buffer, whose size is still given
    // in WCHARs, here 2. A return of 0 means failure, and the cover then defaults to A3.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&country),
                       sizeof(country) / sizeof(WCHAR)) == 0) {
        return "A3";
    }
    return std::strcmp(LocaleDefaultPaperSizeFor(static_cast<int>(country)), "Letter") == 0 ? "Tabloid" : "A3";
}

HRESULT CFeature_PaperSize_PerfectBinding_CoverPaperSize::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type,
                                                                                  const BYTE** value,
                                                                                  DWORD* length) {
    if (Same(keyword, "DefaultOption")) {
        defaultOption_ = GetLocaleDefaultPaperSize();
        return Answer(defaultOption_.c_str(), static_cast<DWORD>(defaultOption_.size() + 1), kAttrAscii, true, type,
                      value, length);
    }
    return CFeature_PaperSize_PerfectBinding::GetFeatureAttributeImpl(keyword, type, value, length);
}

// ---- Finishing size -------------------------------------------------------------------------

CFeature_PaperSize_PerfectBinding_FinishingSize::CFeature_PaperSize_PerfectBinding_FinishingSize(
    IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
    bool needOptionUpdate)
    : CFeature_PaperSize_PerfectBinding(manager, container, name, node, needOptionUpdate) {
    // The result is ignored here, since ComputeFinishingSize calls ReadLimits again while the
    // limits are missing.
    ReadLimits();
}

bool CFeature_PaperSize_PerfectBinding_FinishingSize::ReadLimits() {
    if (limitsRead_) {
        return true;
    }
    IDeviceModelMgr* manager = Manager();
    int32_t maxLength = 0;
    int32_t minLength = 0;
    int32_t maxWidth = 0;
    int32_t minWidth = 0;
    // Read into locals and stored only when all four succeed, so a partial read leaves the members
    // as they were and the next call starts over.
    if (FeatureLimit(manager, "FinishingSizeLength", "*MaxValue:", maxLength) &&
        FeatureLimit(manager, "FinishingSizeLength", "*MinValue:", minLength) &&
        FeatureLimit(manager, "FinishingSizeWidth", "*MaxValue:", maxWidth) &&
        FeatureLimit(manager, "FinishingSizeWidth", "*MinValue:", minWidth)) {
        maxLength_ = maxLength;
        minLength_ = minLength;
        maxWidth_ = maxWidth;
        minWidth_ = minWidth;
        limitsRead_ = true;
    }
    return limitsRead_;
}

// Both results are 0 when there is no manager, when CutMethod cannot be read or when it names a
// method not handled below.
void CFeature_PaperSize_PerfectBinding_FinishingSize::ComputeFinishingSize(int32_t& width, int32_t& length) {
    IDeviceModelMgr* manager = Manager();
    width = 0;
    length = 0;
    std::string method;
    if (!manager || FAILED(manager->GetOptionString("CutMethod", method))) {
        return;
    }
    if (method == "CutMinForeEdge" || method == "CutMinThreeEdges") {
        int32_t minCut = 0;
        int32_t maxCut = 0;
        std::vector<std::string> values;
        if (!FirstNumber(manager->GetOptionAttributeList("CutMethod", method, "*MinLength:", values), values,
                         minCut)) {
            minCut = 0;
        }
        values.clear();
        if (!FirstNumber(manager->GetOptionAttributeList("CutMethod", method, "*MaxLength:", values), values,
                         maxCut)) {
            maxCut = 0;
        }
        // Brings the cuts from micrometres to the tenths of a millimetre used by the limits; the
        // division drops the remainder, so 3050 becomes 30. A cut that could not be read is 0 and
        // trims nothing.
        minCut /= 100;
        maxCut /= 100;
        int body[2] = {0, 0};  // short side, long side
        GetPaperDimensionSorted(manager, "BodyPaperSize", body);
        // The short side loses the *MinLength: cut and the long side the *MaxLength: cut. A body
        // of 1820 by 2570 with cuts of 30 and 60 gives 1790 by 2510.
        const int32_t cutWidth = body[0] - minCut;
        const int32_t cutLength = body[1] - maxCut;
        if (!ReadLimits()) {
            // Without limits the cut size stands as it is.
            width = cutWidth;
            length = cutLength;
        } else {
            // Clamps to the limits, testing the maximum first: with limits of 1000 and 2160 a cut
            // width of 2300 becomes 2160 and one of 900 becomes 1000.
            width = cutWidth > maxWidth_ ? maxWidth_ : (cutWidth > minWidth_ ? cutWidth : minWidth_);
            length = cutLength > maxLength_ ? maxLength_ : (cutLength > minLength_ ? cutLength : minLength_);
        }
    } else if (method == "Auto") {
        // Auto takes the two size values as they stand, without clamping. value is set back to 0
        // in between, so a length that is not delivered does not repeat the width.
        int value = 0;
        manager->GetOptionInt("FinishingSizeWidth", value);
        width = value;
        value = 0;
        manager->GetOptionInt("FinishingSizeLength", value);
        length = value;
    }
}

// The dimensions of SpecifySize are computed at each query, so they follow the current cut method
// and body paper.
HRESULT CFeature_PaperSize_PerfectBinding_FinishingSize::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type,
                                                                            const BYTE** value, DWORD* length) {
    if (Same(option, kSpecifySize) && Same(keyword, "DisplayName")) {
        specifySizeName_.clear();
        if (!LoadDefaultString(Manager(), kFinishingSpecifySizeNameId, specifySizeName_)) {
            return E_FAIL;
        }
        // The terminating zero is counted.
        return Answer(specifySizeName_.c_str(), static_cast<DWORD>(specifySizeName_.size() * 2 + 2), kAttrUnicode,
                      true, type, value, length);
    }
    if (Same(option, kSpecifySize) && Same(keyword, "PaperDimension")) {
        int32_t width = 0;
        int32_t lengthTenths = 0;
        ComputeFinishingSize(width, lengthTenths);
        finishingSize_[0] = width * 100;
        finishingSize_[1] = lengthTenths * 100;
        return Answer(finishingSize_, sizeof(finishingSize_), kAttrNone, false, type, value, length);
    }
    return BindingAttribute(option, keyword, type, value, length);
}

}  // namespace Kwpf
