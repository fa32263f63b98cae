// The predefined watermarks of the description.
#include "watermark/wmpredef.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/strutil.h"
#include "description/dxdloader.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Offers the ready-made watermarks of the printer description by name and copies a chosen one into
// the current wm settings. The constructor collects the names once, and GetInstance keeps one such
// list for each registry key. LoadIntoSettings then finds the entry behind a name, reads its
// keywords through the GetKeyword methods and writes them out setting by setting. A keyword the
// entry lacks falls back to the default option of the setting it is paired with, if there is one.
// Values are read through the data manager passed to each call, while the names stay as first
// collected.
constexpr char kListFeature[] = "WaterMarkDefaultList";

// The GDI font constants a description may name, with their Windows values.
const std::map<std::string, int32_t>& FontConstants() {
    // Built at the first call and shared from then on. The pitch and family values use separate
    // bits, so they can be combined: VARIABLE_PITCH with FF_SWISS is 2 + 32 = 34.
    static const std::map<std::string, int32_t> table = {
        {"FW_DONTCARE", 0}, {"FW_THIN", 100}, {"FW_EXTRALIGHT", 200}, {"FW_ULTRALIGHT", 200}, {"FW_LIGHT", 300},
        {"FW_NORMAL", 400}, {"FW_REGULAR", 400}, {"FW_MEDIUM", 500}, {"FW_SEMIBOLD", 600}, {"FW_DEMIBOLD", 600},
        {"FW_BOLD", 700}, {"FW_EXTRABOLD", 800}, {"FW_ULTRABOLD", 800}, {"FW_HEAVY", 900}, {"FW_BLACK", 900},
        {"ANSI_CHARSET", 0}, {"BALTIC_CHARSET", 186}, {"CHINESEBIG5_CHARSET", 136}, {"DEFAULT_CHARSET", 1},
        {"EASTEUROPE_CHARSET", 238}, {"GB2312_CHARSET", 134}, {"GREEK_CHARSET", 161}, {"HANGUL_CHARSET", 129},
        {"MAC_CHARSET", 77}, {"OEM_CHARSET", 255}, {"RUSSIAN_CHARSET", 204}, {"SHIFTJIS_CHARSET", 128},
        {"SYMBOL_CHARSET", 2}, {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163}, {"JOHAB_CHARSET", 130},
        {"ARABIC_CHARSET", 178}, {"HEBREW_CHARSET", 177}, {"THAI_CHARSET", 222},
        {"OUT_CHARACTER_PRECIS", 2}, {"OUT_DEFAULT_PRECIS", 0}, {"OUT_DEVICE_PRECIS", 5}, {"OUT_OUTLINE_PRECIS", 8},
        {"OUT_PS_ONLY_PRECIS", 10}, {"OUT_RASTER_PRECIS", 6}, {"OUT_STRING_PRECIS", 1}, {"OUT_STROKE_PRECIS", 3},
        {"OUT_TT_ONLY_PRECIS", 7}, {"OUT_TT_PRECIS", 4},
        {"CLIP_CHARACTER_PRECIS", 1}, {"CLIP_DEFAULT_PRECIS", 0}, {"CLIP_DFA_DISABLE", 64}, {"CLIP_EMBEDDED", 128},
        {"CLIP_LH_ANGLES", 16}, {"CLIP_MASK", 15}, {"CLIP_DFA_OVERRIDE", 64}, {"CLIP_STROKE_PRECIS", 2},
        {"CLIP_TT_ALWAYS", 32},
        {"ANTIALIASED_QUALITY", 4}, {"CLEARTYPE_QUALITY", 5}, {"DEFAULT_QUALITY", 0}, {"DRAFT_QUALITY", 1},
        {"NONANTIALIASED_QUALITY", 3}, {"PROOF_QUALITY", 2},
        {"DEFAULT_PITCH", 0}, {"FIXED_PITCH", 1}, {"VARIABLE_PITCH", 2},
        {"FF_DECORATIVE", 80}, {"FF_DONTCARE", 0}, {"FF_MODERN", 48}, {"FF_ROMAN", 16}, {"FF_SCRIPT", 64},
        {"FF_SWISS", 32},
    };
    return table;
}

// Decimal only: "0x10" reads as 0, like any text that does not start as a number.
int32_t ParseDecimal(const std::string& text) {
    // Numbers too large are held at the limit instead of wrapping: "3000000000" gives 2147483647.
    // Text after the digits is ignored, so "12pt" reads as 12.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A UTF-16 attribute answer: up to its terminating zero or the end of the data.
std::u16string WideAnswer(const BYTE* data, DWORD size) {
    // The size is in bytes, and an odd last byte is dropped: 7 bytes give 3 units. The result is a
    // copy, so it does not depend on the manager's buffer afterwards.
    std::u16string text(size / sizeof(WCHAR), u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
    const size_t end = text.find(u'\0');
    return end == std::u16string::npos ? text : text.substr(0, end);
}

}  // namespace

// Without a manager, the key is the one given for a null printer handle.
std::u16string WatermarkDescriptionKey(IDataMgr* dataMgr) {
    return GetUserRegistryRoot(dataMgr ? dataMgr->GetPrinterHandle() : nullptr);
}

// The first call for a key builds the list from its manager; later calls get the same object, even
// with another manager, and do not see entries added since. The map owns the lists until the
// process ends, so callers must not delete the pointer, which stays valid while the map grows.
CWaterMarkPreDef* CWaterMarkPreDef::GetInstance(IDataMgr* dataMgr) {
    static std::map<std::u16string, std::unique_ptr<CWaterMarkPreDef>> lists;
    std::unique_ptr<CWaterMarkPreDef>& list = lists[WatermarkDescriptionKey(dataMgr)];
    if (!list) list = std::make_unique<CWaterMarkPreDef>(dataMgr);
    return list.get();
}

// Keeps the names in the order of the description and maps each to the option that holds its
// values. If the manager is null or the options cannot be listed, the list is simply empty.
CWaterMarkPreDef::CWaterMarkPreDef(IDataMgr* dataMgr) : listFeature_(kListFeature) {
    std::vector<std::string> options;
    if (dataMgr && SUCCEEDED(dataMgr->EnumOptions(listFeature_, options, 0))) {
        for (const std::string& option : options) {
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            // An entry whose name cannot be read, or is empty, could never be chosen: skipped.
            if (FAILED(dataMgr->GetOptionAttribute(listFeature_.c_str(), option.c_str(), "*Name:", &type, &data,
                                                   &size)) ||
                !data) {
                continue;
            }
            const std::u16string name = WideAnswer(data, size);
            if (name.empty() || entries_.count(name)) continue;  // the first entry of a name wins
            names_.push_back(name);
            entries_[name] = option;
        }
    }
    // Pairs each keyword with the setting whose default option stands in when an entry leaves it
    // out. The font keywords are not here, so a missing one reads as empty text, which becomes 0,
    // false or an empty face name.
    defaultSettings_ = {
        {"*Name:", "wmName"},         {"*Type:", "wmType"},         {"*Text:", "wmText"},
        {"*Bitmap:", "wmBitmap"},     {"*TimeFormat:", "wmTimeFormat"}, {"*Color:", "wmColor"},
        {"*Angle:", "wmAngle"},       {"*Density:", "wmDensity"},   {"*Scale:", "wmScale"},
        {"*Position:", "wmPosition"}, {"*Horizontal:", "wmHorizontal"}, {"*Vertical:", "wmVertical"},
        {"*IsRepeatOnWholePage:", "wmRepeatOnWholePage"},           {"*Border:", "wmBorder"},
    };
}

CWaterMarkPreDef::~CWaterMarkPreDef() = default;

bool CWaterMarkPreDef::Contains(const std::u16string& name) const { return entries_.count(name) != 0; }

size_t CWaterMarkPreDef::GetCount() const { return names_.size(); }

size_t CWaterMarkPreDef::GetCapacity() const { return names_.size(); }

const std::vector<std::u16string>& CWaterMarkPreDef::GetNames() const { return names_; }

// Names are tried before numbers: "FW_BOLD" gives 700 and "650" gives 650. An unknown word ends up
// as 0, and since nothing is trimmed, so does a known name with a space before or after it.
int32_t CWaterMarkPreDef::ParseConstant(const std::string& text) {
    const auto& table = FontConstants();
    const auto found = table.find(text);
    return found != table.end() ? found->second : ParseDecimal(text);
}

// Joins the parts between bars with a bitwise OR: "VARIABLE_PITCH|FF_SWISS" gives 34. Empty parts
// are skipped, and empty text gives 0. Spaces around a bar make the names unknown, so they add
// nothing.
int32_t CWaterMarkPreDef::ParseFlags(const std::string& text) {
    int32_t value = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t bar = text.find('|', start);
        const size_t end = bar == std::string::npos ? text.size() : bar;
        if (end > start) value |= ParseConstant(text.substr(start, end - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return value;
}

// The manager must not be null; LoadIntoSettings checks that before it gets here. An entry that
// has the keyword with an empty value counts as an answer, and the default is not consulted. Of
// several values the first is taken.
std::string CWaterMarkPreDef::GetKeywordText(IDataMgr* dataMgr, const std::string& entry,
                                             const std::string& keyword) {
    std::vector<std::string> values;
    if (SUCCEEDED(dataMgr->GetOptionAttributeList(listFeature_, entry, keyword, values)) && !values.empty()) {
        return values.front();
    }
    const auto paired = defaultSettings_.find(keyword);
    if (paired == defaultSettings_.end()) return {};
    values.clear();
    if (SUCCEEDED(dataMgr->GetFeatureAttributeList(paired->second, "DefaultOption", values)) && !values.empty()) {
        return values.front();
    }
    return {};
}

// The entry's own value is read as raw UTF-16, while the default option comes as narrow text and
// is converted from UTF-8. Names, texts, paths and the font face use this method, so that
// characters outside ASCII survive.
std::u16string CWaterMarkPreDef::GetKeywordWText(IDataMgr* dataMgr, const std::string& entry,
                                                 const std::string& keyword) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (SUCCEEDED(dataMgr->GetOptionAttribute(listFeature_.c_str(), entry.c_str(), keyword.c_str(), &type, &data,
                                              &size)) &&
        data) {
        return WideAnswer(data, size);
    }
    const auto paired = defaultSettings_.find(keyword);
    if (paired == defaultSettings_.end()) return {};
    std::vector<std::string> values;
    if (SUCCEEDED(dataMgr->GetFeatureAttributeList(paired->second, "DefaultOption", values)) && !values.empty()) {
        return Utf8ToWString(values.front());
    }
    return {};
}

// A missing or non-numeric value gives 0, and a number out of range is held at the 32-bit limit.
int32_t CWaterMarkPreDef::GetKeywordInt(IDataMgr* dataMgr, const std::string& entry, const std::string& keyword) {
    return ParseDecimal(GetKeywordText(dataMgr, entry, keyword));
}

// Only the exact word "True" counts; "true", "1" or a missing value give false.
bool CWaterMarkPreDef::GetKeywordBool(IDataMgr* dataMgr, const std::string& entry, const std::string& keyword) {
    return GetKeywordText(dataMgr, entry, keyword) == "True";
}

// Height and width are stored as the description gives them; the painter later takes them as
// points and converts them to pixels. Clip precision and pitch may be combinations and go through
// ParseFlags, the other named fields through ParseConstant.
void CWaterMarkPreDef::ReadLogFont(IDataMgr* dataMgr, const std::string& entry, LOGFONTW& font) {
    std::memset(&font, 0, sizeof(font));
    font.lfHeight = GetKeywordInt(dataMgr, entry, "*FontHeight:");
    font.lfWidth = GetKeywordInt(dataMgr, entry, "*FontWidth:");
    font.lfEscapement = GetKeywordInt(dataMgr, entry, "*FontEscapement:");
    font.lfOrientation = GetKeywordInt(dataMgr, entry, "*FontOrientation:");
    font.lfWeight = ParseConstant(GetKeywordText(dataMgr, entry, "*FontWeight:"));
    // Stored as exactly 1, the value the painter's MeasureText compares with before it adds room
    // for the slant.
    font.lfItalic = GetKeywordBool(dataMgr, entry, "*FontItalic:") ? 1 : 0;
    font.lfUnderline = GetKeywordBool(dataMgr, entry, "*FontUnderline:") ? 1 : 0;
    font.lfStrikeOut = GetKeywordBool(dataMgr, entry, "*FontStrikeOut:") ? 1 : 0;
    font.lfCharSet = static_cast<BYTE>(ParseConstant(GetKeywordText(dataMgr, entry, "*FontCharSet:")));
    font.lfOutPrecision = static_cast<BYTE>(ParseConstant(GetKeywordText(dataMgr, entry, "*FontOutPrecision:")));
    font.lfClipPrecision = static_cast<BYTE>(ParseFlags(GetKeywordText(dataMgr, entry, "*FontClipPrecision:")));
    font.lfQuality = static_cast<BYTE>(ParseConstant(GetKeywordText(dataMgr, entry, "*FontQuality:")));
    font.lfPitchAndFamily =
        static_cast<BYTE>(ParseFlags(GetKeywordText(dataMgr, entry, "*FontPitchAndFamily:")));
    // Cut to the 31 characters the record has room for.
    const std::u16string face = GetKeywordWText(dataMgr, entry, "*FontFaceName:");
    // The record was zeroed at the start, so the unit after the copied name is still 0 and ends
    // it, even for a name cut to full length.
    const size_t units = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, face.data(), units * sizeof(WCHAR));
}

// Fails without writing anything when the manager is null or the name is not in the list. After
// that the result is S_OK even if single writes fail, so success does not mean that every setting
// was taken.
HRESULT CWaterMarkPreDef::LoadIntoSettings(IDataMgr* dataMgr, const std::u16string& name) {
    const auto found = entries_.find(name);
    if (!dataMgr || found == entries_.end()) return E_FAIL;
    const std::string& entry = found->second;
    LOGFONTW font;
    ReadLogFont(dataMgr, entry, font);
    // Each write is attempted whatever the others give: a wrong value shows when the record
    // is loaded.
    dataMgr->SetOptionW("wmName", GetKeywordWText(dataMgr, entry, "*Name:"));
    dataMgr->SetOptionString("wmType", GetKeywordText(dataMgr, entry, "*Type:"));
    dataMgr->SetOptionW("wmText", GetKeywordWText(dataMgr, entry, "*Text:"));
    dataMgr->SetOptionW("wmBitmap", GetKeywordWText(dataMgr, entry, "*Bitmap:"));
    dataMgr->SetOptionString("wmTimeFormat", GetKeywordText(dataMgr, entry, "*TimeFormat:"));
    // The font setting is stored as the bytes of the whole LOGFONTW, so its reader must expect the
    // same structure and size.
    BYTE bytes[sizeof(LOGFONTW)];
    std::memcpy(bytes, &font, sizeof(bytes));
    dataMgr->ApplyOptionUpdate("wmLogfont", bytes, sizeof(bytes));
    dataMgr->SetOptionInt("wmColor", GetKeywordInt(dataMgr, entry, "*Color:"));
    dataMgr->SetOptionInt("wmAngle", GetKeywordInt(dataMgr, entry, "*Angle:"));
    dataMgr->SetOptionInt("wmDensity", GetKeywordInt(dataMgr, entry, "*Density:"));
    dataMgr->SetOptionInt("wmScale", GetKeywordInt(dataMgr, entry, "*Scale:"));
    // Position, border, type and time format are passed on as words, without a check against the
    // name tables.
    dataMgr->SetOptionString("wmPosition", GetKeywordText(dataMgr, entry, "*Position:"));
    dataMgr->SetOptionInt("wmHorizontal", GetKeywordInt(dataMgr, entry, "*Horizontal:"));
    dataMgr->SetOptionInt("wmVertical", GetKeywordInt(dataMgr, entry, "*Vertical:"));
    dataMgr->SetOptionString("wmRepeatOnWholePage", GetKeywordText(dataMgr, entry, "*IsRepeatOnWholePage:"));
    dataMgr->SetOptionString("wmBorder", GetKeywordText(dataMgr, entry, "*Border:"));
    return S_OK;
}

}  // namespace Kwpf
