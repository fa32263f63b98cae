// The lines of the saved-settings tree, one kind per way of showing a value.
#include "favorites/favnodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "base/strutil.h"
#include "controls/layoutread.h"
#include "controls/unitformat.h"
#include "favorites/favoritecache.h"
#include "finishing/mixedpartner.h"
#include "finishing/trimlimit.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "specialpages/spelements.h"
#include "specialpages/splistmodel.h"

namespace Kwpf {

namespace {

// String ids for lines whose wording comes from no option of the setting itself: the parts of a
// font, a header or footer without a font, and the two image orders under 2-up. They go to the
// data manager's LoadString.
constexpr UINT kFontFaceTitle = 20629;
constexpr UINT kFontSizeTitle = 20630;
constexpr UINT kFontStyleTitle = 20631;
constexpr UINT kFontRegular = 20632;
constexpr UINT kFontItalic = 20633;
constexpr UINT kFontBold = 20634;
constexpr UINT kFontBoldItalic = 20635;
constexpr UINT kNoHeaderFooterFont = 20540;
constexpr UINT kImageOrderRegular = 13423;
constexpr UINT kImageOrderConverse = 13424;
// Size of the stored font record in bytes: five LONGs (20), eight single bytes and 32 UTF-16 units
// of face name (64) make 92. As hexadecimal text that is 184 digits.
constexpr DWORD kLogFontSize = 92;
const char16_t kMark[] = u"*";
const char16_t kSeparator[] = u" : ";

// The match is exact and case-sensitive, so a setting name has to be spelled in these lists just
// as the store spells it.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (text == item) return true;
    }
    return false;
}

// Settings for which PickOneText blanks an option name that reads "unknown". A setting left out of
// this list shows that word in its line.
bool IsPaperSizeFeature(const std::string& feature) {
    return IsOneOf(feature, {"PaperSize", "OutputPaperSize", "BookletOutputPaperSize", "wmPreviewPaperSize",
                             "SPPaperSize", "SPPaperSize2nd", "BodyPaperSize", "FinishingSize", "CoverPaperSize"});
}

// How a stored length is scaled and shown in millimetres: A is tenths with one decimal, B is
// tenths with no decimal, D is hundredths with two decimals. kGroupNone marks a number that is no
// length. FormatFavoriteNumber holds the matching arguments.
enum LengthGroup { kGroupNone, kGroupA, kGroupB, kGroupD };

// Sorts a setting by name into its length group. A new length setting must be entered here, or
// FormatFavoriteNumber prints its raw stored integer without regard to "Units".
LengthGroup GroupOf(const std::string& f) {
    if (IsOneOf(f, {"LeftRightShift", "UpDownShift", "Margins_Left", "Margins_Right", "Margins_Top", "Margins_Bottom",
                    "TrimWidth", "TabMarginShiftValue", "FinishingSizeLength", "FinishingSizeWidth",
                    "FinishingSizeShift_HeadTail", "FinishingSizeShift_Fore", "ImagePositionShift_Height",
                    "ImagePositionShift_Width", "CoverPositionShift_Vertical", "CoverPositionShift_Horizontal",
                    "TrimPositionShift_HeadTail", "TrimAngleShift_Head", "TrimAngleShift_Tail", "TrimAngleShift_Fore"})) {
        return kGroupA;
    }
    // MarginsEntry<1-6>_<Left, Right, Top, Bottom>
    if (f.size() > 14 && f.compare(0, 12, "MarginsEntry") == 0 && f[12] >= '1' && f[12] <= '6' && f[13] == '_' &&
        IsOneOf(f.substr(14), {"Left", "Right", "Top", "Bottom"})) {
        // "MarginsEntry3_Left" gets here: '3' is at index 12, '_' at 13, and the rest from 14 is
        // "Left". The length test comes first because the indexing and substr(14) rely on it.
        // "MarginsEntry_OtherSize" fails at index 12 and is no length.
        return kGroupA;
    }
    if (IsOneOf(f, {"MarginShiftSide1", "MarginShiftSide2", "wmHorizontal", "wmVertical", "CenterMarginWidth",
                    "CreepMarginSize"})) {
        return kGroupB;
    }
    if (IsOneOf(f, {"NormalPaperCreepSize", "ThickPaperCreepSize", "CreepSize"})) return kGroupD;
    return kGroupNone;
}

// A length by the setting "Units"; `millimetreDecimals` of the group, `scale` from the stored
// unit to thousandths of a millimetre.
std::u16string FormatLength(IDataMgr* dataMgr, int amount, int millimetreDecimals, uint32_t scale, bool alwaysMillimetres) {
    // Widened to 64 bits before the sign is dropped, because negating the smallest int would
    // overflow in 32 bits. The sign returns in the last line.
    const int64_t magnitude = amount < 0 ? -static_cast<int64_t>(amount) : amount;
    UnitValue unit;
    unit.decimalSeparator = '.';
    unit.rounding = true;
    // A stored 255 with scale 100 gives 25500 thousandths, which is 25.5 mm. The product is taken
    // in 64 bits so that a large value reaches the cap below instead of wrapping round.
    const uint64_t thousandths = static_cast<uint64_t>(magnitude) * scale;
    unit.millimeters = thousandths > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(thousandths);
    // Taken from the capped millimetres, so both units describe the same length.
    unit.inches = InchesFromMillimeters(unit.millimeters);
    int kind = kUnitMillimeter;
    int decimals = millimetreDecimals;
    if (!alwaysMillimetres) {
        std::string units;
        // A failed read is treated like an unrecognised unit: the function returns an empty text,
        // and the line then shows its title and separator with nothing after them.
        if (FAILED(dataMgr->GetOptionString("Units", units))) units.clear();
        if (units == "Inches") {
            kind = kUnitInch;
            // An inch is much longer than a millimetre, so one more decimal keeps the steps
            // visible: group A has one decimal in millimetres and two in inches.
            decimals = millimetreDecimals + 1;
        } else if (units != "Millimeter") {
            return std::u16string();
        }
    }
    char text[kUnitTextSize] = {};
    // Both a false return and an exception end in an empty text, so one value that can't be
    // formatted does not stop the tree from being built.
    try {
        if (!FormatUnitValue(unit, text, decimals, kind)) return std::u16string();
    } catch (...) {
        return std::u16string();
    }
    // The formatter saw the magnitude alone, so the minus sign is put in front here: a stored -55
    // in group A is formatted as 5.5 mm and then gets its '-'.
    return Utf8ToWString(amount < 0 ? '-' + std::string(text) : std::string(text));
}

}  // namespace

// Turns a stored integer into the text after the separator. Lengths follow the setting "Units",
// the two scales are shown as hundredths, and other numbers are printed as they are.
std::u16string FormatFavoriteNumber(IDataMgr* dataMgr, const std::string& feature, int value) {
    switch (GroupOf(feature)) {
        case kGroupA: {
            // The trim width shown is what GetTrimWidthLimit returns for the stored value, which
            // can differ from the stored value itself.
            const int amount = feature == "TrimWidth" ? GetTrimWidthLimit(value, dataMgr) : value;
            // The last argument keeps TabMarginShiftValue in millimetres even when "Units" is
            // "Inches".
            return FormatLength(dataMgr, amount, 1, 100, feature == "TabMarginShiftValue");
        }
        case kGroupB:
            return FormatLength(dataMgr, value, 0, 100, false);
        case kGroupD:
            return FormatLength(dataMgr, value, 2, 10, false);
        case kGroupNone:
            break;
    }
    if (feature == "ScaleHorizontal" || feature == "ScaleVertical") {
        char text[32];
        // The scale is stored in hundredths: 7050 gives "70.50", and 7005 gives "70.05" because
        // the remainder is padded to two digits.
        std::snprintf(text, sizeof(text), "%d%c%02d", value / 100, '.', value % 100);
        return Utf8ToWString(text);
    }
    return Utf8ToWString(IntToStringA(value));
}

std::u16string FormatDelayedPrintTime(int value) {
    // Two bytes give at most "255:255": the text always fits.
    char text[16];
    // The second-lowest byte comes first and the lowest byte second: 3358 is 13 * 256 + 30 and
    // gives "13:30". Higher bits are masked off.
    std::snprintf(text, sizeof(text), "%d:%d", (value >> 8) & 255, value & 255);
    return Utf8ToWString(text);
}

// ---- Options -----------------------------------------------------------------------------------

void CNodeItem_Favorite_PickOne::PickOneText(std::u16string& text, const std::string& feature,
                                             const std::string& option, bool stored, bool paperRule) {
    // Cleared before the title is looked up, so a setting without a title ends with an empty line
    // and not with the caller's old text.
    text.clear();
    std::u16string title;
    if (!GetFeatureTitle(feature, title)) return;
    // Has to come before the title is added, since MarkIf replaces the whole text with the mark.
    MarkIf(stored, text);
    // Line feeds are taken out of the mark and title here, not out of the option name added below.
    // CNodeItem_Favorite_PunchHolePositionAndStaplePosition deals with those itself.
    text = RemoveLineFeeds(text + Titled(title)) + kSeparator;
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(feature, option, name)) name.clear();
    name = Titled(name);
    // Compared after Titled, so it is the finished wording that must equal "unknown". Callers
    // passing false for `paperRule` keep the word even for a paper size.
    if (paperRule && IsPaperSizeFeature(feature) && name == u"unknown") name.clear();
    text += name;
}

void CNodeItem_Favorite_PickOne::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::string value;
    // Starts as true so that a line is starred only when the cache reports a value that is not the
    // default. The other lines here start the same way.
    bool usedDefault = true;
    std::u16string title;
    if (!GetFeatureTitle(feature, title)) return;
    if (!m_cache || !m_cache->ReadValueA(feature, value, usedDefault)) return;
    PickOneText(text, feature, value, !usedDefault, true);
}

// ---- Texts -------------------------------------------------------------------------------------

void CNodeItem_Favorite_Text::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title)) return;
    std::u16string value;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValue(feature, value, usedDefault)) return;
    // Must stay ahead of the line that appends the value, or the plain text would appear in the
    // tree. One '*' stands for each UTF-16 unit, so an empty value stays empty.
    if (IsEncryptedFeature(feature)) value.assign(value.size(), u'*');
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + value;
}

void CNodeItem_Favorite_HFFont::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title)) return;
    std::u16string value;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValue(feature, value, usedDefault)) return;
    std::u16string none;
    m_dataMgr->LoadString(kNoHeaderFooterFont, none);
    // An empty value is worded as "no font". The mark below therefore has to rule out this wording
    // too: a stored entry that amounts to no font is not shown as a change.
    if (value.empty()) value = none;
    MarkIf(!usedDefault && !value.empty() && value != none, text);
    text += Titled(title) + kSeparator + value;
}

// ---- Numbers -----------------------------------------------------------------------------------

bool CNodeItem_Favorite_Number::NumberTitle(const std::string& feature, std::u16string& title) {
    if (!GetFeatureTitle(feature, title)) return false;
    title = Titled(title);
    // The search restarts from the beginning after each removal, until no "%s" is left. This title
    // is used as a caption and gets no arguments, so the placeholders would otherwise show.
    for (size_t at; (at = title.find(u"%s")) != std::u16string::npos;) title.erase(at, 2);
    // Cuts bracketed parts, such as a range: "Shift [0-9] mm" becomes "Shift  mm". After an erase
    // the following text has moved to `open`, so the search goes on from there. A '[' without its
    // ']' ends the loop and stays in the title.
    for (size_t open = title.find(u'['); open != std::u16string::npos; open = title.find(u'[', open)) {
        const size_t close = title.find(u']', open);
        if (close == std::u16string::npos) break;
        title.erase(open, close - open + 1);
    }
    return true;
}

void CNodeItem_Favorite_Number::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!NumberTitle(feature, title)) return;
    int value = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueInt(feature, value, usedDefault)) return;
    MarkIf(!usedDefault, text);
    // Line feeds are removed from the mark and title before the separator and the formatted number
    // are added.
    text = RemoveLineFeeds(text + title) + kSeparator + FormatFavoriteNumber(m_dataMgr, feature, value);
}

// Shows the sides of the chosen finishing size as the device model gives them, not the number
// stored for this setting. Without a data manager, a model or known dimensions it falls back to
// the stored number and the base class's line.
void CNodeItem_Favorite_Number_FinishingSizeLengthAndWidth::GetNodeText(std::u16string& text) {
    const std::string feature = NodeFeature();
    IDeviceModelMgr* model = m_dataMgr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
    int sides[2] = {0, 0};
    if (!model || !GetPaperDimensionSorted(model, "FinishingSize", sides)) {
        CNodeItem_Favorite_Number::GetNodeText(text);
        return;
    }
    text.clear();
    std::u16string title;
    if (!NumberTitle(feature, title)) return;
    // Index 1 of the sorted pair is the length and index 0 the width. A setting other than
    // "FinishingSizeLength" gets the width.
    const int length = feature == "FinishingSizeLength" ? sides[1] : sides[0];
    std::string current;
    std::vector<std::string> defaults;
    // The number shown follows from "FinishingSize", so the mark does too: it compares the current
    // option with the first default option. If either read fails or there is no default, the line
    // stays unmarked.
    const bool changed = SUCCEEDED(m_dataMgr->GetOptionString("FinishingSize", current)) &&
                         SUCCEEDED(m_dataMgr->GetFeatureAttributeList("FinishingSize", "DefaultOption", defaults)) &&
                         !defaults.empty() && current != defaults.front();
    MarkIf(changed, text);
    // The arguments match group A, so the sides are taken as tenths of a millimetre: 2970 stands
    // for 297.0 mm.
    text = RemoveLineFeeds(text + title) + kSeparator + FormatLength(m_dataMgr, length, 1, 100, false);
}

void CNodeItem_Favorite_Density::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title)) return;
    // Only the first line of the title is kept. The rest is dropped, whereas the other number
    // lines run the title together through RemoveLineFeeds.
    const size_t feed = title.find_first_of(u"\r\n");
    if (feed != std::u16string::npos) title.erase(feed);
    int value = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueInt(feature, value, usedDefault)) return;
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + Utf8ToWString(IntToStringA(value));
}

// ---- Colour and font ---------------------------------------------------------------------------

void CNodeItem_Favorite::MarkIf(bool changed, std::u16string& text) {
    // A change replaces `text` with the star, so callers use this before adding the title. Without
    // a change both the text and the node's marked state are left as they were; nothing here takes
    // a mark back.
    if (!changed) return;
    // One character put in place: assigning the literal draws GCC's false overlap warning.
    text.assign(1, kMark[0]);
    SetMarked(true);
}

// Adds one child per part number, in the order given, for a setting whose single value is shown on
// several lines. The children share this node's name and setting and differ by the part passed to
// the creator.
void CNodeItem_Favorite::CreatePartChildren(std::initializer_list<int> parts) {
    FavoriteNodeRecord record;
    ReadLayout([&] {
        record.layoutType = static_cast<int>(m_dataMgr->GetLayoutTypeID(m_name));
        return true;
    });
    record.name = m_name;
    record.feature = NodeFeature();
    CFavNodeCreator creator(m_uiInfo, m_dataMgr, m_cache);
    for (const int part : parts) {
        CNodeItem_Favorite* child = creator.CreateNode(m_hDlg, record, m_treeWindow, &part);
        // A child belongs to m_children only once Initialize has succeeded. A refused one is
        // deleted here, and a null from the creator is harmless to delete.
        if (child && child->Initialize(nullptr)) {
            m_children.push_back(child);
        } else {
            delete child;
        }
    }
}

// Leaves `text` alone when the setting has no display name; the callers have cleared it by then,
// so the parent line is empty.
void CNodeItem_Favorite::PartParentText(const std::string& feature, std::u16string& text) {
    std::u16string name;
    if (m_dataMgr->GetFeatureDisplayNameW(feature, name)) text = Titled(name);
}

void CNodeItem_Favorite_Color::CreateChildren() {
    // Part 0 is the parent. Its children carry parts 1 to 3 and stop here, which keeps the tree
    // from splitting the same colour again.
    if (m_part == 0) CreatePartChildren({1, 2, 3});
}

void CNodeItem_Favorite_Color::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    if (m_part == 0) {
        PartParentText(feature, text);
        return;
    }
    int value = 0;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueInt(feature, value, usedDefault)) return;
    // The default is read as decimal text. An empty or non-numeric one gives 0 and so counts as
    // black when the bytes are compared.
    const int defaultValue = static_cast<int>(std::strtol(WStringToUtf8(m_cache->GetStore().GetDefaultValue(feature)).c_str(), nullptr, 10));
    // Part 1 is the lowest byte (R), part 2 the next (G), part 3 the third (B). The value 33023,
    // 0x80FF, gives R 255, G 128 and B 0.
    const int shift = 8 * (m_part - 1);
    const int byte = (value >> shift) & 255;
    // The star is decided byte by byte: with a default of 255 and a stored 33023 only G is marked,
    // as R and B are equal in both.
    MarkIf(!usedDefault && byte != ((defaultValue >> shift) & 255), text);
    static const char16_t* const kParts[] = {u"R", u"G", u"B"};
    // Relies on m_part being 1 to 3; the parent's 0 has returned above.
    text += kParts[m_part - 1];
    text += kSeparator + Utf8ToWString(IntToStringA(byte));
}

namespace {

// A LOGFONTW record from its hexadecimal text; false when the text is too short or not hexadecimal.
bool ReadLogFont(const std::string& hex, LOGFONTW& font) {
    BYTE bytes[kLogFontSize] = {};
    DWORD count = kLogFontSize;
    // Digits beyond the first 184 are ignored. On failure `font` is not touched, so the caller's
    // earlier contents stay valid.
    if (hex.size() < 2 * kLogFontSize || FAILED(HexToBytesA(hex.substr(0, 2 * kLogFontSize), bytes, &count))) {
        return false;
    }
    static_assert(sizeof(LOGFONTW) == kLogFontSize, "the stored record is a LOGFONTW");
    std::memcpy(&font, bytes, kLogFontSize);
    return true;
}

// The length is bounded by LF_FACESIZE because the record comes from stored text and its name may
// fill the array without a terminating zero.
std::u16string FaceName(const LOGFONTW& font) {
    const WCHAR* face = font.lfFaceName;
    size_t length = 0;
    while (length < LF_FACESIZE && face[length] != 0) ++length;
    return std::u16string(reinterpret_cast<const char16_t*>(face), length);
}

// Weight 0 means "don't care" in a LOGFONTW and is worded like the normal 400. A weight other than
// 0, 400 and 700 returns 0, which is none of the four style ids.
UINT StyleString(const LOGFONTW& font) {
    if (font.lfWeight == 400 || font.lfWeight == 0) return font.lfItalic ? kFontItalic : kFontRegular;
    if (font.lfWeight == 700) return font.lfItalic ? kFontBoldItalic : kFontBold;
    return 0;
}

}  // namespace

void CNodeItem_Favorite_Font::CreateChildren() {
    // The order of the lines is face, style, size: part 3 is the style and part 2 the size.
    if (m_part == 0) CreatePartChildren({1, 3, 2});
}

void CNodeItem_Favorite_Font::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    if (m_part == 0) {
        PartParentText(feature, text);
        return;
    }
    std::string value;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueA(feature, value, usedDefault)) return;
    // A value too short or not hexadecimal counts as the default, as a missing one does.
    LOGFONTW defaults{};
    const bool haveDefault = ReadLogFont(WStringToUtf8(m_cache->GetStore().GetDefaultValue(feature)), defaults);
    LOGFONTW font{};
    // With the default in place of an unreadable value, none of the parts differs and no line is
    // marked. If the default can't be read either, both records are zero: an empty face and size
    // 0.
    if (!ReadLogFont(value, font)) font = defaults;
    bool differs = false;
    std::u16string title, shown;
    switch (m_part) {
        case 1:
            m_dataMgr->LoadString(kFontFaceTitle, title);
            shown = FaceName(font);
            // The parts are compared one at a time, so changing just the size stars the size line
            // and leaves face and style unmarked. `usedDefault` plays no role in this.
            differs = FaceName(font) != FaceName(defaults);
            break;
        case 2:
            m_dataMgr->LoadString(kFontSizeTitle, title);
            shown = Utf8ToWString(IntToStringA(font.lfHeight));
            differs = font.lfHeight != defaults.lfHeight;
            break;
        default:
            m_dataMgr->LoadString(kFontStyleTitle, title);
            m_dataMgr->LoadString(StyleString(font), shown);
            differs = font.lfWeight != defaults.lfWeight || font.lfItalic != defaults.lfItalic;
            break;
    }
    (void)haveDefault;
    MarkIf(differs, text);
    text += title + kSeparator + shown;
}

// ---- Lists and times ---------------------------------------------------------------------------

void CNodeItem_Favorite_SeparatorLocations::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!m_dataMgr->GetFeatureDisplayNameW(feature, title) || !m_cache) return;
    std::vector<std::string> locations;
    for (int i = 1; i <= 20; ++i) {
        char name[32];
        // Two digits with a leading zero, from "SeparatorLocation01" to "SeparatorLocation20"; the
        // names must match the setting names exactly.
        std::snprintf(name, sizeof(name), "SeparatorLocation%02d", i);
        locations.push_back(name);
    }
    const std::u16string list = m_cache->JoinNonZeroValues(locations);
    // The twenty locations share one line, and it is marked as soon as the joined list has
    // something in it. Defaults are not consulted.
    MarkIf(!list.empty(), text);
    text += Titled(title) + kSeparator + list;
}

void CNodeItem_Favorite_DelayedPrintTime::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!m_dataMgr->GetFeatureDisplayNameW(feature, title) || !m_cache) return;
    int value = 0;
    bool usedDefault = true;
    if (!m_cache->ReadValueInt(feature, value, usedDefault)) return;
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + FormatDelayedPrintTime(value);
}

// ---- Special pages -----------------------------------------------------------------------------

bool CNodeItem_Favorite_SpecialPages::Initialize(CToolTip*) {
    GetNodeText(m_nodeText);
    // A node for one page needs just its text. The group node goes on to check that its setting,
    // if it has one, is supported, and then creates the page nodes.
    if (!m_group) return true;
    const std::string feature = NodeFeature();
    if (!feature.empty() && !IsFeatureSupported()) return false;
    CreateChildren();
    return true;
}

void CNodeItem_Favorite_SpecialPages::CreateChildren() {
    if (!m_group) return;
    DWORD size = 0;
    // Asks for the size alone, with no buffer. A size still at 0 means there are no special pages
    // to list.
    m_dataMgr->GetOptionValue("SpecialPagesSummary", nullptr, &size);
    const int32_t key = 1;
    CSP_ListViewDisplayInfo* model = GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    if (!model) return;
    // A model left from an earlier entry must not show its pages for this one.
    model->Clear();
    // Placed after Clear, so an entry without special pages also leaves the shared list empty.
    if (size == 0) return;
    model->LoadFromSetting(m_dataMgr);
    FavoriteNodeRecord record;
    ReadLayout([&] {
        record.layoutType = static_cast<int>(m_dataMgr->GetLayoutTypeID(m_name));
        return true;
    });
    // The page nodes are described by the dialog name and the page itself; unlike in
    // CreatePartChildren, no setting name is filled in.
    record.dialog = m_name;
    CFavNodeCreator creator(m_uiInfo, m_dataMgr, m_cache);
    for (const auto& page : model->GetElements()) {
        // The model keeps the page, and the creator gets a bare pointer to it. GetNodeText of a
        // page node reads through m_page, so the page has to exist whenever that text is built.
        CNodeItem_Favorite* child = creator.CreateNode(m_hDlg, record, m_treeWindow, page.get());
        if (child && child->Initialize(nullptr)) {
            m_children.push_back(child);
        } else {
            delete child;
        }
    }
}

void CNodeItem_Favorite_SpecialPages::GetNodeText(std::u16string& text) {
    if (m_group) {
        PlainText(text);
        return;
    }
    text = m_page->GetPositionText(m_dataMgr) + kSeparator + m_page->GetKindText(m_dataMgr) + kSeparator +
           m_page->GetSettingsText(m_dataMgr);
    // A listed page counts as a change in itself, so it is marked without comparing defaults.
    // MarkIf is not used, and the text has no star.
    SetMarked(true);
}

// ---- Paper sizes and margins -------------------------------------------------------------------

void CNodeItem_Favorite_MixPageSize::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title) || !m_cache) return;
    std::string paper;
    bool usedDefault = true;
    // The line is worked out from "PaperSize", not from this node's own setting, and the mark
    // below likewise tells whether "PaperSize" was stored.
    if (!m_cache->ReadValueA("PaperSize", paper, usedDefault)) return;
    std::string partner;
    std::u16string shown;
    // A size without a partner, or a partner without a display name, leaves the part after the
    // separator empty.
    if (GetMixedSizePartner(paper, partner) && m_dataMgr->GetOptionDisplayNameW("PaperSize", partner, shown)) {
        shown = Titled(shown);
    } else {
        shown.clear();
    }
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + shown;
}

bool CNodeItem_Favorite_MarginsEntry::Initialize(CToolTip* toolTip) {
    if (!m_cache) return false;
    std::string specify, paperSize, own;
    bool usedDefault = true;
    // A line for one margins entry appears only if margins are specified, the paper size choice is
    // not "Off" and this entry is defined. Returning false makes the creating code drop the node.
    // `usedDefault` is merely required by the call here.
    if (!m_cache->ReadValueA("SpecifyMargins", specify, usedDefault) || specify == "Off") return false;
    if (!m_cache->ReadValueA("SpecifyMarginsPaperSize", paperSize, usedDefault) || paperSize == "Off") return false;
    if (!m_cache->ReadValueA(NodeFeature(), own, usedDefault) || own == "NotDefined") return false;
    return CNodeItem_Favorite::Initialize(toolTip);
}

void CNodeItem_Favorite_MarginsEntry::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::string value;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueA(feature, value, usedDefault)) return;
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(feature, value, name)) name.clear();
    name = Titled(name);
    if (name == u"unknown") name.clear();
    MarkIf(!usedDefault, text);
    // The line is the paper size name alone, without title or separator. If the name is unknown,
    // nothing but a possible star remains.
    text += name;
}

bool CNodeItem_Favorite_MarginsEntryOtherSize::Initialize(CToolTip* toolTip) {
    std::string specify;
    bool usedDefault = true;
    // Needs fewer conditions than a single entry: this node also stays when
    // "SpecifyMarginsPaperSize" is "Off", and GetNodeText then words it differently.
    if (!m_cache || !m_cache->ReadValueA("SpecifyMargins", specify, usedDefault) || specify == "Off") return false;
    return CNodeItem_Favorite::Initialize(toolTip);
}

void CNodeItem_Favorite_MarginsEntryOtherSize::GetNodeText(std::u16string& text) {
    std::string paperSize;
    bool usedDefault = true;
    std::u16string name;
    // With margins given per paper size, these are the ones for the remaining sizes, and the
    // caption says so. Otherwise, or if that caption can't be read, the node's ordinary text is
    // used.
    if (m_cache && m_cache->ReadValueA("SpecifyMarginsPaperSize", paperSize, usedDefault) && paperSize == "On" &&
        m_dataMgr->GetFeatureDisplayNameW("MarginsEntry_OtherSize", name)) {
        text = SelectTitleVariant(name);
        return;
    }
    PlainText(text);
}

// ---- Options shown their own way ---------------------------------------------------------------

void CNodeItem_Favorite_ProfileName::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title) || !m_cache) return;
    std::string current;
    bool usedDefault = true;
    std::u16string shown;
    // The choice of "FileName" is read from the current settings, while the text shown comes from
    // the cache. In that case the companion setting supplies both the file name and the default
    // state for the mark.
    if (SUCCEEDED(m_dataMgr->GetOptionString(feature, current)) && current == "FileName") {
        const char* file = feature == "ProfileInputImage" ? "InputImageICCSetting" : "MonitorICCSetting";
        if (!m_cache->ReadValue(file, shown, usedDefault)) return;
    } else {
        std::string option;
        if (!m_cache->ReadValueA(feature, option, usedDefault)) return;
        if (m_dataMgr->GetOptionDisplayNameW(feature, option, shown)) shown = Titled(shown);
    }
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + shown;
}

void CNodeItem_Favorite_ImageOrder::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::u16string title;
    if (!GetFeatureTitle(feature, title) || !m_cache) return;
    std::string value;
    bool usedDefault = true;
    if (!m_cache->ReadValueA(feature, value, usedDefault)) return;
    std::string layout;
    std::u16string shown;
    // The layout comes from the current settings, not from the cache. Under 2-up the two
    // horizontal orders have their own wording; other layouts use the option's display name.
    if (SUCCEEDED(m_dataMgr->GetOptionString("MultipleUp", layout)) && layout == "2Up") {
        if (value == "Regular_Horz") {
            m_dataMgr->LoadString(kImageOrderRegular, shown);
        } else if (value == "Converse_Horz") {
            m_dataMgr->LoadString(kImageOrderConverse, shown);
        } else {
            // No order text of its own under 2-up: the title stands in for it.
            shown = Titled(title);
        }
    } else if (m_dataMgr->GetOptionDisplayNameW(feature, value, shown)) {
        shown = Titled(shown);
    }
    MarkIf(!usedDefault, text);
    text += Titled(title) + kSeparator + shown;
}

namespace {

// A staple or punch value that stands for "none" in the mixed-size menus is shown as that option.
void MenuLine(CNodeItem_Favorite_PickOne* node, CFavoriteDataCache* cache, const std::string& feature,
              std::initializer_list<const char*> standIns, const char* none, std::u16string& text,
              const std::function<void(std::u16string&, const std::string&, const std::string&, bool)>& line) {
    std::string value;
    bool usedDefault = true;
    text.clear();
    if (!cache || !cache->ReadValueA(feature, value, usedDefault)) return;
    bool stored = !usedDefault;
    // "Staple4" with the default "Off" is shown as "Off" and loses its star, since the reader sees
    // the default. With another default it is still shown as "Off" but keeps the star if it was
    // stored.
    if (IsOneOf(value, standIns)) {
        value = none;
        if (WStringToUtf8(cache->GetStore().GetDefaultValue(feature)) == none) stored = false;
    }
    (void)node;
    // The wording is left to the caller's function, which passes the replaced value on to
    // PickOneText.
    line(text, feature, value, stored);
}

}  // namespace

void CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings::GetNodeText(std::u16string& text) {
    MenuLine(this, m_cache, NodeFeature(), {"Staple4"}, "Off", text,
             [this](std::u16string& t, const std::string& f, const std::string& v, bool s) { PickOneText(t, f, v, s, false); });
}

void CNodeItem_Favorite_PunchHoleInMenu_AtMixedSizeSettings::GetNodeText(std::u16string& text) {
    // Two punch values have no entry in this menu's wording and are shown as "None". The false at
    // the end turns off the paper size rule, as it does for the staple line.
    MenuLine(this, m_cache, NodeFeature(), {"CoilPunch", "CoilPunchTab"}, "None", text,
             [this](std::u16string& t, const std::string& f, const std::string& v, bool s) { PickOneText(t, f, v, s, false); });
}

void CNodeItem_Favorite_PunchHolePositionAndStaplePosition::GetNodeText(std::u16string& text) {
    text.clear();
    const std::string feature = NodeFeature();
    std::string value;
    bool usedDefault = true;
    if (!m_cache || !m_cache->ReadValueA(feature, value, usedDefault)) return;
    PickOneText(text, feature, value, !usedDefault, false);
    // Runs over the finished line because the option name can still hold line feeds. "Left\r\nTop"
    // becomes "Left\r Top" here, and the loop after it removes the '\r', leaving one space.
    for (char16_t& c : text) {
        if (c == u'\n') c = u' ';
    }
    // A "\r\n" pair counts as one line feed.
    for (size_t at; (at = text.find(u"\r ")) != std::u16string::npos;) text.erase(at, 1);
}

}  // namespace Kwpf
