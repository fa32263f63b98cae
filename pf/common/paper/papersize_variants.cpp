// The two core-driver variants of PaperSize: the PostScript one asks the PPD through the core
// model, the Unidrv one reads the GPD's keywords as the description gives them for "PaperSize"
// (lengths in the GPD's master units).
#include <cstdio>
#include <cstring>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "paper/papersize.h"

namespace Kwpf {

namespace {

constexpr const char* kCustomOption = "SpecifySize";
// The PostScript variant reports this fixed id for the custom size, while the Unidrv variant
// reuses the id from GetUserPaperId.
constexpr int32_t kPostScriptCustomId = 32767;
// Stands in when "*MasterUnits:" cannot be read or gives fewer than 100 units per inch. At 1200
// units per inch, 1200 units convert to 25400 micrometres.
constexpr int32_t kDefaultMasterUnits = 1200;

// Lets both variants read a form name whether the driver answers in UTF-16 or in 8-bit text, which
// is taken as UTF-8. An empty name still counts as success; only missing data or an unreadable
// type gives false.
bool AnswerWide(DWORD type, const BYTE* data, DWORD size, std::u16string& text) {
    if (!data) return false;
    if (type == kAttrUnicode) {
        const auto* chars = reinterpret_cast<const char16_t*>(data);
        // The size is in bytes, so it is halved to bound the scan. The text may end at a
        // terminator or at the end of the data, so an unterminated answer is not read past its
        // end.
        const DWORD limit = size / sizeof(char16_t);
        DWORD n = 0;
        while (n < limit && chars[n]) ++n;
        text.assign(chars, n);
        return true;
    }
    std::string narrow;
    if (!PaperAttributeText(type, data, size, narrow)) return false;
    text = Utf8ToWString(narrow);
    return true;
}

// Four 32-bit values of a rectangle answer.
bool AnswerRect(DWORD type, const BYTE* data, DWORD size, int32_t values[4]) {
    // A longer answer is accepted and its first 16 bytes are used. A shorter one fails before
    // `values` is touched, and the memcpy spares the data any alignment requirement.
    if (!data || size < 4 * sizeof(int32_t)) return false;
    std::memcpy(values, data, 4 * sizeof(int32_t));
    return true;
}

// The decimal number at the start of `text` (blanks skipped).
bool LeadingNumber(const std::string& text, size_t from, size_t to, int32_t& value) {
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    // An empty or all-blank range is a failure rather than zero, so "( , 5)" does not pass as a
    // pair.
    if (from >= to) return false;
    return ParseSignedDecimalA(text.substr(from, to - from).c_str(), &value);
}

}  // namespace

// ---- PostScript ---------------------------------------------------------------------------------

CFeature_PaperSize_PS::CFeature_PaperSize_PS(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                             const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize(manager, container, name, node, needOptionUpdate) {}

// The PPD queries for dimension, form name and core printable area go through here, so the
// translation from this feature's names to the core's names happens in one place.
HRESULT CFeature_PaperSize_PS::CoreOptionAttribute(PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                                                   DWORD* size) {
    CDeviceModel* ppd = Model(kModelCore);
    const PCSTR coreFeature = GetCoreFeatureName();
    if (!ppd || !option || !coreFeature || !*coreFeature) return E_FAIL;
    // Preset to the option's own keyword, because the result of MapOptionToCore is not checked: if
    // the mapping leaves the pointer alone, the query still goes out under the original keyword.
    PCSTR coreOption = option;
    MapOptionToCore(option, &coreOption);
    return ppd->GetOptionAttribute(coreFeature, coreOption, attribute, type, data, size);
}

// The core's two numbers are taken over without conversion, width first. The outputs are written
// only on success, so a caller's earlier values survive a failure.
HRESULT CFeature_PaperSize_PS::GetCorePaperDimension(PCSTR option, int32_t& width, int32_t& length) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(CoreOptionAttribute(option, "PaperDimension", &type, &data, &size)) || !data ||
        size < 2 * sizeof(int32_t)) {
        return E_FAIL;
    }
    int32_t values[2] = {0, 0};
    std::memcpy(values, data, sizeof(values));
    width = values[0];
    length = values[1];
    return S_OK;
}

bool CFeature_PaperSize_PS::GetCoreFormName(PCSTR option, std::u16string& name) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(CoreOptionAttribute(option, "DisplayName", &type, &data, &size))) return false;
    return AnswerWide(type, data, size, name);
}

// Finds the spooler form whose name equals the option's PPD display name and returns the first
// match. "Not found" is reported as `count`, also when `forms` is null or the option has no name,
// so callers must compare with `count` before indexing.
DWORD CFeature_PaperSize_PS::FindFormIndex(PCSTR option, const FORM_INFO_1W* forms, DWORD count) {
    std::u16string name;
    if (!forms || !GetCoreFormName(option, name)) return count;
    for (DWORD i = 0; i < count; ++i) {
        const char16_t* formName = forms[i].pName;
        if (!formName) continue;
        size_t k = 0;
        bool same = true;
        for (; formName[k] && k < name.size(); ++k) {
            char16_t x = formName[k], y = name[k];
            // Only A to Z are folded, on both sides; accented and other letters must match
            // exactly.
            if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
            if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
            if (x != y) {
                same = false;
                break;
            }
        }
        // The loop also stops when one name is a prefix of the other, so both must end at the same
        // place. "A4" against "A4 Small" leaves the loop with `same` still true and is rejected
        // here.
        if (same && formName[k] == 0 && k == name.size()) return i;
    }
    return count;
}

HRESULT CFeature_PaperSize_PS::SetCustomPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                                                  DWORD* result) {
    CDeviceModel* ppd = Model(kModelCore);
    if (!ppd) return E_FAIL;
    // The parameter text is width, length, two zero offsets and the feed edge, with the lengths
    // turned into points. It must stay a named variable, since `pairs` keeps only a pointer into
    // it until SetOptions returns.
    const std::string value = std::to_string(ToPoints(width, 1000, true)) + " " +
                              std::to_string(ToPoints(length, 1000, true)) + " 0 0 ShortEdge";
    // The first pair selects the custom page size and the second supplies its parameters. Both go
    // in one call, with conflict resolution on.
    const PRINT_FEATURE_OPTION pairs[2] = {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", value.c_str()}};
    DWORD written = 0;
    DWORD code = 0;
    return ppd->SetOptions(devmode, size, TRUE, pairs, 2, &written, result ? result : &code);
}

// Asks this feature's own GetOptionAttribute, not the core directly, for the margins of the custom
// option. Custom size and user forms both take their margins from here.
bool CFeature_PaperSize_PS::HwMargins(int32_t margins[4]) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(GetOptionAttribute(kCustomOption, "HWMargins", &type, &data, &size))) return false;
    return AnswerRect(type, data, size, margins);
}

// Needs customWidth_ and customLength_ to be set already. The area is stored as left, top, right,
// bottom, with heights counted from the bottom edge, so top is the larger number. With width
// 210000 and m[0] = 5000, left is 5000 and right is 205000. If the margins cannot be read, the
// previous area stays.
bool CFeature_PaperSize_PS::ComputeCustomImageableArea() {
    int32_t m[4] = {0, 0, 0, 0};
    if (!HwMargins(m)) return false;
    customArea_[0] = m[0];
    customArea_[1] = customLength_ - m[3];
    customArea_[2] = customWidth_ - m[0];
    customArea_[3] = m[3];
    return true;
}

// A user form gets the custom option's margins, applied to the form's own width and length.
bool CFeature_PaperSize_PS::ComputeFormImageableArea(PaperSizeEntry& entry) {
    int32_t m[4] = {0, 0, 0, 0};
    if (!HwMargins(m)) return false;
    entry.imageableArea[0] = m[0];
    entry.imageableArea[1] = entry.length - m[3];
    entry.imageableArea[2] = entry.width - m[0];
    entry.imageableArea[3] = m[3];
    return true;
}

// Here the PPD states the rectangle itself, so it is copied as it stands instead of being built
// from margins. The entry is unchanged when the answer is missing or too short.
bool CFeature_PaperSize_PS::ComputeCoreImageableArea(PaperSizeEntry& entry) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    int32_t area[4] = {0, 0, 0, 0};
    if (FAILED(CoreOptionAttribute(entry.keyword.c_str(), "ImageableArea", &type, &data, &size)) ||
        !AnswerRect(type, data, size, area)) {
        return false;
    }
    std::memcpy(entry.imageableArea, area, sizeof(area));
    return true;
}

int32_t CFeature_PaperSize_PS::GetCustomPaperId() { return kPostScriptCustomId; }

// ---- Unidrv -------------------------------------------------------------------------------------

CFeature_PaperSize_Uni::CFeature_PaperSize_Uni(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                               PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize(manager, container, name, node, needOptionUpdate) {}

// Keywords are passed as the GPD description spells them, with the leading asterisk and the
// trailing colon.
bool CFeature_PaperSize_Uni::GpdText(PCSTR option, PCSTR keyword, std::string& text) {
    if (!Manager() || !option) return false;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(Manager()->GetOptionAttribute("PaperSize", option, keyword, &type, &data, &size))) return false;
    return PaperAttributeText(type, data, size, text);
}

// Each search starts at the previous delimiter, so any prefix before the parenthesis is ignored.
// "PAIR(600, 1200)" has its delimiters at 4, 8 and 14 and gives 600 and 1200. `a` may already be
// written when the second number fails, so the outputs count only on true.
bool CFeature_PaperSize_Uni::ParsePair(const std::string& text, int32_t& a, int32_t& b) {
    const size_t open = text.find('(');
    const size_t comma = text.find(',', open == std::string::npos ? 0 : open);
    const size_t close = text.find(')', comma == std::string::npos ? 0 : comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return false;
    return LeadingNumber(text, open + 1, comma, a) && LeadingNumber(text, comma + 1, close, b);
}

int32_t CFeature_PaperSize_Uni::MasterUnitsToMicrons(int32_t value) {
    // Zero means "not read yet". The default is stored before the lookup, so a failed lookup is
    // remembered as well and is not repeated for each conversion.
    if (masterUnits_ == 0) {
        masterUnits_ = kDefaultMasterUnits;
        std::string text;
        if (Manager() && SUCCEEDED(Manager()->GetGlobalAttributeString("*MasterUnits:", text))) {
            // The first number serves both directions: "PAIR(600, 1200)", "(600, 1200)" or "600".
            size_t from = text.find_first_of("0123456789");
            size_t to = from == std::string::npos ? from : text.find_first_not_of("0123456789", from);
            int32_t units = 0;
            if (from != std::string::npos &&
                ParseSignedDecimalA(text.substr(from, to == std::string::npos ? std::string::npos : to - from).c_str(),
                                    &units) &&
                units >= 100) {
                // Fewer than 100 units per inch would divide by zero below: such a value is unusable.
                masterUnits_ = units;
            }
        }
    }
    // An inch is 25400 micrometres, so value × 25400 / units is computed with both factors divided
    // by 100. At 1200 units per inch, 10200 gives 10200 × 254 / 12 = 215900. The product is 64-bit
    // because it would overflow 32 bits from about 8.4 million units, and the quotient is
    // truncated.
    return static_cast<int32_t>(static_cast<int64_t>(value) * 254 / (masterUnits_ / 100));
}

HRESULT CFeature_PaperSize_Uni::GetCorePaperDimension(PCSTR option, int32_t& width, int32_t& length) {
    std::string text;
    int32_t a = 0, b = 0;
    if (!GpdText(option, "*PageDimensions:", text) || !ParsePair(text, a, b)) return E_FAIL;
    width = MasterUnitsToMicrons(a);
    length = MasterUnitsToMicrons(b);
    return S_OK;
}

bool CFeature_PaperSize_Uni::GetCoreFormName(PCSTR option, std::u16string& name) {
    if (!Manager() || !option) return false;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(Manager()->GetOptionAttribute(GetName(), option, "*rcRegisterNameID:", &type, &data, &size))) {
        return false;
    }
    return AnswerWide(type, data, size, name);
}

HRESULT CFeature_PaperSize_Uni::GetOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    const HRESULT hr = CFeature_PaperSize::GetOptionFromDevmodeBase(devmode, size, option);
    // The custom size shares its id with the user paper size, so the base answer is replaced when
    // the DEVMODE carries that id. This happens only for exactly S_OK; other results pass through
    // unchanged.
    if (hr == S_OK && option && GetDevmodePaperSize(devmode, size) == GetUserPaperId()) *option = kCustomOption;
    return hr;
}

HRESULT CFeature_PaperSize_Uni::SetCustomPaperSize(DEVMODEW* devmode, DWORD size, int32_t width, int32_t length,
                                                   DWORD* result) {
    return SetUserPaperSize(devmode, size, width, length, result);
}

// Returns 0 both for a keyword that is absent and for one that is really zero, so a caller that
// must tell them apart has to test the text itself.
int32_t CFeature_PaperSize_Uni::GetCustomSizeValue(PCSTR gpdKeyword) {
    std::string text;
    int32_t value = 0;
    if (!GpdText(kCustomOption, gpdKeyword, text) || !LeadingNumber(text, 0, text.size(), value)) return 0;
    return MasterUnitsToMicrons(value);
}

int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginX() { return GetCustomSizeValue("*CustPrintableOriginX:"); }
int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginY() { return GetCustomSizeValue("*CustPrintableOriginY:"); }
int32_t CFeature_PaperSize_Uni::GetMaxPrintableWidth() { return GetCustomSizeValue("*MaxPrintableWidth:"); }

bool CFeature_PaperSize_Uni::ComputeCustomImageableArea() {
    // The custom area needs all three keywords; a missing one keeps the previous area.
    static const char* const kKeywords[] = {"*CustPrintableOriginX:", "*CustPrintableOriginY:", "*MaxPrintableWidth:"};
    // This pass only checks that each keyword is present and numeric. The values are then fetched
    // through the virtual getters, so an override of a getter still takes effect.
    for (const char* keyword : kKeywords) {
        std::string text;
        int32_t value = 0;
        if (!GpdText(kCustomOption, keyword, text) || !LeadingNumber(text, 0, text.size(), value)) return false;
    }
    int32_t x = GetCustPrintableOriginX();
    const int32_t y = GetCustPrintableOriginY();
    const int32_t w = GetMaxPrintableWidth();
    // If the sheet less its two side margins is wider than the printable maximum, that maximum is
    // centred. Width 300000, x 5000 and w 280000 leave 290000, so x becomes 10000 and the area
    // runs from 10000 to 290000. The comparison is unsigned, so a negative difference counts as a
    // very large one.
    if (static_cast<uint32_t>(w) < static_cast<uint32_t>(customWidth_ - 2 * x)) x = (customWidth_ - w) / 2;
    customArea_[0] = x;
    customArea_[1] = customLength_ - y;
    customArea_[2] = customWidth_ - x;
    customArea_[3] = y;
    return true;
}

// Applies the custom size's centring rule to the form's own width. Unlike
// ComputeCustomImageableArea it does not check the keywords first: an unreadable one enters the
// sums as 0, and the result is always true.
bool CFeature_PaperSize_Uni::ComputeFormImageableArea(PaperSizeEntry& entry) {
    int32_t x = GetCustPrintableOriginX();
    const int32_t y = GetCustPrintableOriginY();
    const int32_t w = GetMaxPrintableWidth();
    if (static_cast<uint32_t>(w) < static_cast<uint32_t>(entry.width - 2 * x)) x = (entry.width - w) / 2;
    entry.imageableArea[0] = x;
    entry.imageableArea[1] = entry.length - y;
    entry.imageableArea[2] = entry.width - x;
    entry.imageableArea[3] = y;
    return true;
}

bool CFeature_PaperSize_Uni::ComputeCoreImageableArea(PaperSizeEntry& entry) {
    std::string originText, areaText;
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (!GpdText(entry.keyword.c_str(), "*PrintableOrigin:", originText) || !ParsePair(originText, x, y) ||
        !GpdText(entry.keyword.c_str(), "*PrintableArea:", areaText) || !ParsePair(areaText, w, h)) {
        return false;
    }
    // Conversion waits until both pairs have parsed, so a failure leaves the entry untouched. At
    // 1200 units per inch, origin (100, 50) and area (4800, 6500) become 2116, 1058, 101600 and
    // 137583, which gives left 2116, top 138641, right 103716 and bottom 1058.
    x = MasterUnitsToMicrons(x);
    y = MasterUnitsToMicrons(y);
    w = MasterUnitsToMicrons(w);
    h = MasterUnitsToMicrons(h);
    entry.imageableArea[0] = x;
    entry.imageableArea[1] = y + h;
    entry.imageableArea[2] = x + w;
    entry.imageableArea[3] = y;
    return true;
}

bool CFeature_PaperSize_Uni::ApplyMarginsSetting(PaperSizeEntry& entry) {
    std::string margins;
    // "None" widens the area to the whole sheet. Any other value, or a setting that cannot be
    // read, keeps the area already computed and is not an error.
    if (Manager() && SUCCEEDED(Manager()->GetOptionString("Margins", margins)) && margins == "None") {
        entry.imageableArea[0] = 0;
        entry.imageableArea[1] = entry.length;
        entry.imageableArea[2] = entry.width;
        entry.imageableArea[3] = 0;
    }
    return true;
}

bool CFeature_PaperSize_Uni::ApplySpecifiedMargins(PaperSizeEntry& entry) {
    std::string specify;
    if (!Manager() || FAILED(Manager()->GetOptionString("SpecifyMargins", specify)) || specify != "On") return true;
    const std::string name = GetMarginsEntryName(entry);
    auto margin = [&](const char* side) {
        int value = 0;
        // A side that cannot be read counts as no margin, so one missing setting does not discard
        // the other three.
        if (FAILED(Manager()->GetOptionInt(name + side, value))) value = 0;
        return static_cast<int32_t>(value);
    };
    const int32_t left = margin("_Left");
    const int32_t right = margin("_Right");
    const int32_t top = margin("_Top");
    const int32_t bottom = margin("_Bottom");
    // The settings are in tenths of a millimetre, hence the factor 100. A top margin of 50 on a
    // length of 297000 puts the top at 292000. All four edges are overwritten, so nothing of the
    // earlier area remains.
    entry.imageableArea[0] = left * 100;
    entry.imageableArea[1] = entry.length - top * 100;
    entry.imageableArea[2] = entry.width - right * 100;
    entry.imageableArea[3] = bottom * 100;
    return true;
}

// Picks the prefix to which ApplySpecifiedMargins adds "_Left" and the other sides. A paper listed
// in a numbered entry gets its own margins, for example "MarginsEntry2_Left"; otherwise the shared
// "Margins_Left" is read.
std::string CFeature_PaperSize_Uni::GetMarginsEntryName(const PaperSizeEntry& entry) {
    std::string specify;
    if (Manager() && SUCCEEDED(Manager()->GetOptionString("SpecifyMarginsPaperSize", specify)) && specify == "On") {
        for (int n = 1; n <= 99; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "MarginsEntry%d", n);
            std::string value;
            // The first number without a paper size ends the search, so entries must be numbered
            // from 1 without gaps; one after a gap is not found.
            if (FAILED(Manager()->GetOptionString(std::string(name) + "_PaperSize", value))) break;
            if (value == entry.keyword) return name;
        }
    }
    return "Margins";
}

// Must stay the same id that GetOptionFromDevmodeBase compares with, or a custom choice would not
// be recognised when the DEVMODE is read back.
int32_t CFeature_PaperSize_Uni::GetCustomPaperId() { return GetUserPaperId(); }

}  // namespace Kwpf
