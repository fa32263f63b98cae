/*
 * Pairs installed TrueType faces with the printer's device fonts. CreateFontSubstitute chooses the
 * class by plug-in type and runs EnumFonts before handing the object out, since the font lists are
 * empty until then. Both classes put the "don't substitute" text first among the device fonts and
 * take that text as a wish for no substitution. The PostScript class leaves the pairs to the data
 * manager, while the Unidrv class edits a table in memory that reaches the printer's data only
 * through Save and comes back through Load.
 */
#include "fonts/fontsubst.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "model/datamgr.h"

namespace Kwpf {

// A feature name used to look up the text shown to the user, not the text itself. It has to keep
// the spelling under which the feature is known.
const char kDontSubstitute[] = "DontSubstiture";
const char16_t kFontSubTableValue[] = u"FontSubTable";
const char16_t kFontSubTableSizeValue[] = u"FontSubTableSize";

namespace {

// A typed attribute block as text: UTF-16 blocks as they are, 8-bit blocks read as UTF-8;
// trailing zeros are not part of the text.
std::u16string AttributeText(DWORD type, const BYTE* data, DWORD size) {
    if (!data) return {};
    if (type == kADT_UNICODE) {
        // The division drops an odd last byte: 7 bytes give 3 characters. Copying the bytes makes
        // no demand on the alignment of the block.
        std::u16string text(size / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        return text;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return Utf8ToWString(text);
}

bool DeviceFontAttribute(IDataMgr* dataMgr, const std::string& font, const char* attribute, std::u16string& text) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // On failure the caller's text stays untouched.
    if (FAILED(dataMgr->GetDeviceFontAttribute(font.c_str(), attribute, &type, &data, &size)) || !data) return false;
    text = AttributeText(type, data, size);
    return true;
}

// Travels through the LPARAM of the enumeration, which ends before the call returns, so a local
// object is enough. In this code families serves only as a switch: set, it asks for family names;
// null, for full names such as "Arial Bold".
struct EnumTarget {
    std::vector<std::u16string>* list;
    std::vector<std::u16string>* families;
    bool deviceFonts;
};

int CALLBACK CollectFamily(const LOGFONTW* logFont, const TEXTMETRICW* metric, DWORD fontType, LPARAM lParam) {
    auto* target = reinterpret_cast<EnumTarget*>(lParam);
    const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(logFont);
    const auto* newMetric = reinterpret_cast<const NEWTEXTMETRICW*>(metric);
    if (target->deviceFonts) {
        if (!(fontType & TRUETYPE_FONTTYPE) && !(newMetric->ntmFlags & NTM_PS_OPENTYPE) &&
            (fontType & DEVICE_FONTTYPE)) {
            target->list->push_back(full->elfFullName);
        }
    } else if (fontType & TRUETYPE_FONTTYPE) {
        target->list->push_back(target->families ? std::u16string(logFont->lfFaceName)
                                                 : std::u16string(full->elfFullName));
    }
    // Any value but 0 keeps the enumeration going.
    return 1;
}

// The printer's name as PRINTER_INFO_4 gives it; empty when it cannot be read.
std::u16string PrinterName(HANDLE printer) {
    // The first call only asks for the size and is expected to fail. A size too small for the
    // structure means that the printer could not be read.
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_4W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    // The name points into the local buffer, so it is copied before the buffer goes.
    return info->pPrinterName ? std::u16string(info->pPrinterName) : std::u16string();
}

}  // namespace

// ---- Base ------------------------------------------------------------------------------------

CFontSubstitute::CFontSubstitute(IDataMgr* dataMgr, HANDLE printer)
    : dataMgr_(dataMgr), printer_(printer), screen_(GetDC(GetDesktopWindow())) {}

CFontSubstitute::~CFontSubstitute() {
    // A context from GetDC is given back with ReleaseDC, not deleted.
    if (screen_) ReleaseDC(GetDesktopWindow(), screen_);
}

// These base versions succeed and leave their output alone, so a caller cannot tell from S_OK that
// something was filled in.
HRESULT CFontSubstitute::GetDeviceFonts(std::vector<std::u16string>&) { return S_OK; }

HRESULT CFontSubstitute::GetTrueTypeFonts(std::vector<std::u16string>& fonts) {
    if (trueTypeFonts_.empty()) return E_FAIL;
    // The faces go in front of whatever the caller's list already holds; the list is not cleared.
    // An empty list of faces is a failure and changes nothing.
    fonts.insert(fonts.begin(), trueTypeFonts_.begin(), trueTypeFonts_.end());
    return S_OK;
}

HRESULT CFontSubstitute::GetSubstitution(const std::u16string&, std::u16string&) { return S_OK; }
HRESULT CFontSubstitute::SetSubstitution(const std::u16string&, const std::u16string&) { return S_OK; }
void CFontSubstitute::Save() {}
void CFontSubstitute::Load() {}
void CFontSubstitute::BuildDefaultTable() {}
void CFontSubstitute::GetTable(FontSubstTable&) {}
void CFontSubstitute::SetTable(const FontSubstTable&) {}

// Appends without a check. Order and uniqueness return with the next EnumFonts.
void CFontSubstitute::AddTrueTypeFont(const std::u16string& face) { trueTypeFonts_.push_back(face); }

void CFontSubstitute::EnumFonts() { SortUnique(trueTypeFonts_); }

bool CFontSubstitute::GetDontSubstituteText(std::u16string& text) {
    text.clear();
    return dataMgr_ && dataMgr_->GetFeatureDisplayNameW(kDontSubstitute, text);
}

void CFontSubstitute::SortUnique(std::vector<std::u16string>& list) {
    std::sort(list.begin(), list.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// ---- PostScript --------------------------------------------------------------------------------

CFontSubstitutePS::CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer) {
    // Without the printer's name there is no information context: the device font list stays
    // empty.
    const std::u16string name = PrinterName(printer);
    if (!name.empty()) {
        infoContext_ = CreateICW(nullptr, name.c_str(), nullptr, nullptr);
        if (infoContext_) SetGraphicsMode(infoContext_, GM_ADVANCED);
    }
}

CFontSubstitutePS::~CFontSubstitutePS() {
    // The information context was created here, so it is deleted; the base destructor then
    // releases the screen context.
    if (infoContext_) DeleteDC(infoContext_);
}

void CFontSubstitutePS::EnumFonts() {
    std::vector<std::u16string> families;
    EnumTarget trueType{&trueTypeFonts_, &families, false};
    // With no family named, GDI reports one font for each family, and the set families pointer
    // makes the callback store its face name. The local vector itself stays empty.
    if (screen_) EnumFontFamiliesW(screen_, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&trueType));
    SortUnique(trueTypeFonts_);
    if (infoContext_) {
        EnumTarget device{&deviceFonts_, nullptr, true};
        EnumFontFamiliesW(infoContext_, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&device));
    }
    SortUnique(deviceFonts_);
}

void CFontSubstitutePS::AddDeviceFont(const std::u16string& name) { deviceFonts_.push_back(name); }

HRESULT CFontSubstitutePS::GetDeviceFonts(std::vector<std::u16string>& fonts) {
    fonts.clear();
    std::u16string none;
    GetDontSubstituteText(none);
    // The first entry is there even when its text could not be read, so device fonts start at
    // index 1.
    fonts.push_back(none);
    fonts.insert(fonts.end(), deviceFonts_.begin(), deviceFonts_.end());
    return S_OK;
}

HRESULT CFontSubstitutePS::GetSubstitution(const std::u16string& face, std::u16string& deviceFont) {
    deviceFont.clear();
    PCWSTR name = nullptr;
    const HRESULT hr = dataMgr_->GetFontSubstitution(face.c_str(), &name);
    if (FAILED(hr)) return hr;
    // Success with a null name means no substitution, which the caller sees as an empty string.
    if (name) deviceFont = name;
    return S_OK;
}

HRESULT CFontSubstitutePS::SetSubstitution(const std::u16string& face, const std::u16string& deviceFont) {
    std::u16string none;
    const bool hasNone = GetDontSubstituteText(none);
    // Null removes the substitution. The chosen name is compared with the "don't substitute" text
    // only if that text could be read; an empty name counts as none in either case.
    const bool unsubstituted = deviceFont.empty() || (hasNone && deviceFont == none);
    return dataMgr_->SetFontSubstitution(face.c_str(), unsubstituted ? nullptr : deviceFont.c_str());
}

void CFontSubstitutePS::Save() {
    // The core keeps the table in its own part of the DEVMODE; setting one of its mapped
    // features again makes it write the part back.
    std::list<std::string> features;
    if (FAILED(dataMgr_->EnumFeaturesList(features))) return;
    for (const std::string& feature : features) {
        if (dataMgr_->GetFeatureTypeOf(feature) != 2) continue;
        std::vector<std::string> keywords;
        if (FAILED(dataMgr_->GetFeatureAttributeList(feature, "*PPDKeywordMap:", keywords)) || keywords.empty()) {
            continue;
        }
        std::string option;
        dataMgr_->GetOptionString(feature, option);
        // Writes the value just read, so the setting keeps its option. The first feature with a
        // keyword map is enough, hence the return.
        dataMgr_->SetOptionString(feature, option);
        return;
    }
}

// ---- Unidrv --------------------------------------------------------------------------------------

CFontSubstituteUni::CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer) {}

CFontSubstituteUni::~CFontSubstituteUni() = default;

// Works in two steps: first the family names, then every face of each family under its full name,
// so "Arial Bold" is listed beside "Arial". Without a screen context the family list is empty and
// the second step does not run.
void CFontSubstituteUni::EnumFonts() {
    std::vector<std::u16string> families;
    EnumTarget familyTarget{&families, &families, false};
    if (screen_) EnumFontFamiliesW(screen_, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&familyTarget));
    for (const std::u16string& family : families) {
        EnumTarget faces{&trueTypeFonts_, nullptr, false};
        EnumFontFamiliesW(screen_, family.c_str(), CollectFamily, reinterpret_cast<LPARAM>(&faces));
    }
    SortUnique(trueTypeFonts_);
}

HRESULT CFontSubstituteUni::GetDeviceFonts(std::vector<std::u16string>& fonts) {
    fonts.clear();
    std::u16string none;
    GetDontSubstituteText(none);
    fonts.push_back(none);
    std::vector<std::string> keys;
    if (FAILED(dataMgr_->EnumDeviceFonts(keys))) return E_FAIL;
    for (const std::string& key : keys) {
        std::u16string display;
        // One font without a display name fails the whole call, with the entries gathered so far
        // left in the list.
        if (!DeviceFontAttribute(dataMgr_, key, "DisplayName", display)) return E_FAIL;
        fonts.push_back(display);
    }
    return S_OK;
}

HRESULT CFontSubstituteUni::GetSubstitution(const std::u16string& face, std::u16string& deviceFont) {
    auto it = table_.find(face);
    if (it != table_.end()) {
        deviceFont = it->second;
        return S_OK;
    }
    // A face without an entry gets the "don't substitute" text. The 1 is S_FALSE, a success code
    // like 0, so only a comparison of the value tells this answer from a real pair.
    return GetDontSubstituteText(deviceFont) ? 1 : 0;
}

HRESULT CFontSubstituteUni::SetSubstitution(const std::u16string& face, const std::u16string& deviceFont) {
    std::u16string none;
    if (GetDontSubstituteText(none) && deviceFont == none) {
        // No substitution is kept as a missing entry, which is what GetSubstitution relies on to
        // answer with that text.
        table_.erase(face);
    } else {
        table_[face] = deviceFont;
    }
    return S_OK;
}

// Direction 0 maps display names to XFM names for Save, any other value the reverse for Load. A
// font without an XFM name is left out, but one without a display name ends the call with a partly
// filled map. If two fonts share a name, the later one wins.
HRESULT CFontSubstituteUni::BuildFontNameMap(int direction, std::map<std::u16string, std::u16string>& map) {
    map.clear();
    std::vector<std::string> keys;
    if (FAILED(dataMgr_->EnumDeviceFonts(keys))) return E_FAIL;
    for (const std::string& key : keys) {
        std::u16string display;
        if (!DeviceFontAttribute(dataMgr_, key, "DisplayName", display)) return E_FAIL;
        std::u16string xfm;
        if (!DeviceFontAttribute(dataMgr_, key, "*XFMName:", xfm)) continue;
        if (direction == 0) {
            map[display] = xfm;
        } else {
            map[xfm] = display;
        }
    }
    return S_OK;
}

// Writes face and XFM name in turn, each with its zero, then one empty string as the end. A single
// pair "Arial" and "F1" takes 6 + 3 + 1 = 10 characters, 20 bytes. A display name without an XFM
// name is written as an empty second string, so the pairs stay in step.
void CFontSubstituteUni::Save() {
    std::map<std::u16string, std::u16string> names;
    BuildFontNameMap(0, names);
    std::vector<BYTE> bytes;
    auto append = [&bytes](const std::u16string& text) {
        const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
        bytes.insert(bytes.end(), begin, begin + (text.size() + 1) * sizeof(char16_t));
    };
    for (const auto& [face, display] : table_) {
        append(face);
        auto it = names.find(display);
        append(it == names.end() ? std::u16string() : it->second);
    }
    append(std::u16string());
    // Taken before the move below, after which the vector's size can no longer be relied on.
    const DWORD size = static_cast<DWORD>(bytes.size());
    SetPrinterDataBinary(printer_, u"", kFontSubTableValue, std::move(bytes));
    SetPrinterDataDword(printer_, u"", kFontSubTableSizeValue, size);
}

void CFontSubstituteUni::Load() {
    std::vector<BYTE> bytes;
    // A missing or empty value leaves the table as it is.
    if (!GetPrinterDataBinary(printer_, u"", kFontSubTableValue, bytes) || bytes.empty()) return;
    std::map<std::u16string, std::u16string> names;
    BuildFontNameMap(1, names);
    const size_t units = bytes.size() / sizeof(char16_t);
    auto unitAt = [&bytes](size_t i) {
        char16_t c;
        std::memcpy(&c, bytes.data() + i * sizeof(char16_t), sizeof c);
        return c;
    };
    // Reads a zero-terminated string at `pos`; false when it would run past the value.
    auto readString = [&](size_t& pos, std::u16string& text) {
        text.clear();
        while (pos < units) {
            const char16_t c = unitAt(pos++);
            if (c == 0) return true;
            text.push_back(c);
        }
        return false;
    };
    size_t pos = 0;
    while (pos < units) {
        std::u16string face;
        // An empty face is the end mark; an empty XFM name is not, and only gives an empty display
        // name. A string cut off by the end of the value stops the reading, and the pairs before
        // it stay.
        if (!readString(pos, face) || face.empty()) break;
        std::u16string xfm;
        if (!readString(pos, xfm)) break;
        auto it = names.find(xfm);
        // emplace does not replace: an entry already in the table, or the first of two equal faces
        // in the value, is kept.
        table_.emplace(face, it == names.end() ? std::u16string() : it->second);
    }
}

// Needs the faces from EnumFonts. The old table is dropped, and each device font claims those of
// its suggested faces that are installed; a face suggested by two fonts goes to the later one.
void CFontSubstituteUni::BuildDefaultTable() {
    std::vector<std::u16string> installed;
    GetTrueTypeFonts(installed);
    std::vector<std::string> keys;
    dataMgr_->EnumDeviceFonts(keys);
    table_.clear();
    for (const std::string& key : keys) {
        std::list<std::u16string> faces;
        dataMgr_->GetSubstFontList(key, faces);
        std::u16string display;
        if (!DeviceFontAttribute(dataMgr_, key, "DisplayName", display)) continue;
        for (const std::u16string& face : faces) {
            if (std::find(installed.begin(), installed.end(), face) != installed.end()) table_[face] = display;
        }
    }
    // When nothing matched, the table in memory is empty but the one stored with the printer
    // stays.
    if (!table_.empty()) Save();
}

void CFontSubstituteUni::GetTable(FontSubstTable& table) { table = table_; }

// Changes only the table in memory; Save has to follow for it to last.
void CFontSubstituteUni::SetTable(const FontSubstTable& table) { table_ = table; }

// ---- Factory ----------------------------------------------------------------------------------------

CFontSubstitute* CreateFontSubstitute(IDataMgr* dataMgr, HANDLE printer) {
    std::string plugInType;
    dataMgr->GetOptionString("PluginType", plugInType);
    CFontSubstitute* object = nullptr;
    // Any other type, or one that could not be read, gets the Unidrv class.
    if (plugInType == "PScript") {
        object = new CFontSubstitutePS(dataMgr, printer);
    } else {
        object = new CFontSubstituteUni(dataMgr, printer);
    }
    // Called on the finished object, because a virtual call from the base constructor would not
    // reach the derived version. The caller receives a plain pointer and has to delete it.
    object->EnumFonts();
    return object;
}

}  // namespace Kwpf
