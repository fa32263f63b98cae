// The page-layout preview picture.
#include "controls/ctlpreview.h"

#include <cstring>

#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// The letters of a key part, first letter counting 0 and the second 1.
struct Letters {
    // Taken when the part's bit is clear in the id offset. The last booklet part has an empty text
    // here, so booklet keys are seven or eight letters long.
    const char* first;
    const char* second;
};

// N-up counts: the count letter and the first place of its portrait and landscape blocks.
struct NupBlock {
    char count;
    // Offsets from kFirstNupId. A block holds 2 ids for '1', 8 for '2' and 16 for the other
    // counts, and blocks must not overlap.
    int portrait;
    int landscape;
};
constexpr NupBlock kNupBlocks[] = {{'1', 0, 2},     {'2', 4, 12},    {'4', 20, 36},   {'6', 52, 68},
                                   {'8', 84, 100},  {'9', 116, 132}, {'A', 148, 164}, {'C', 180, 196}};

// The 256 booklet ids run from here to 40283, directly below kFoldOnlyId.
constexpr int kFirstBookletId = 40028;
constexpr int kFirstNupId = 40300;
// The size of one colour's set: the last block starts at 196 and holds 16 ids, so the second
// colour begins at 212.
constexpr int kNupColourStep = 212;
constexpr int kFirstPosterId = 21000;
constexpr int kFoldOnlyId = 40284;
constexpr int kFoldAndStapleId = 40285;

// Position of value in the list, or 0 when it is not there, so the first entry doubles as the
// default. BookletPagesId depends on the list order matching the loop order in FillTables.
int IndexOf(const std::string& value, std::initializer_list<const char*> values) {
    int i = 0;
    for (const char* v : values) {
        if (value == v) return i;
        ++i;
    }
    return 0;
}

}  // namespace

CBitmapCtrl_NupBooklet::CBitmapCtrl_NupBooklet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {
    // The tables are built from constants alone, so no setting is read here, and GetBitmapId needs
    // them filled before its first lookup.
    FillTables();
}

CBitmapCtrl_NupBooklet::~CBitmapCtrl_NupBooklet() {
    m_pageLayoutMap.clear();
    m_posterMap.clear();
}

void CBitmapCtrl_NupBooklet::FillTables() {
    // Booklet keys: every combination of the eight parts (in key order), the id counting each
    // part's second letter with its own weight.
    const Letters booklet[] = {{"C", "M"}, {"B", "H"}, {"P", "L"}, {"L", "R"},
                               {"C", "S"}, {"N", "H"}, {"N", "R"}, {"", "B"}};
    // The weights do not fall in key order: the second part weighs 32 and the third 64. "CHPLCNN"
    // sets only the second part, giving 40028 + 32 = 40060.
    const int weight[] = {128, 32, 64, 16, 8, 4, 2, 1};
    for (int bits = 0; bits < 256; ++bits) {
        std::string key;
        for (int part = 0; part < 8; ++part) {
            key += (bits & weight[part]) ? booklet[part].second : booklet[part].first;
        }
        // N-up keys share this map without clashing, since they have six letters and booklet keys
        // have at least seven.
        m_pageLayoutMap[key] = kFirstBookletId + bits;
    }
    // N-up keys: colour, count, orientation, order and borders ("NN" for one page), rotation.
    for (int colour = 0; colour < 2; ++colour) {
        for (const NupBlock& block : kNupBlocks) {
            for (int landscape = 0; landscape < 2; ++landscape) {
                const int first = kFirstNupId + kNupColourStep * colour + (landscape ? block.landscape : block.portrait);
                std::string head = std::string(colour ? "M" : "C") + block.count + (landscape ? "L" : "P");
                if (block.count == '1') {
                    m_pageLayoutMap[head + "NNN"] = first;
                    m_pageLayoutMap[head + "NNR"] = first + 1;
                    continue;
                }
                // The position of the letter here is the order's place in the block, so it must
                // agree with the letters NupKey writes. Two pages have no vertical orders.
                const std::string orders = block.count == '2' ? "NR" : "NCRQ";
                for (size_t order = 0; order < orders.size(); ++order) {
                    for (int borders = 0; borders < 2; ++borders) {
                        for (int rotation = 0; rotation < 2; ++rotation) {
                            const std::string key = head + orders[order] + (borders ? "B" : "N") + (rotation ? "R" : "N");
                            // Rotation counts 1, borders 2 and order 4. "M2LRBN" gives 40300 + 212
                            // + 12 + 4 + 2 = 40530.
                            m_pageLayoutMap[key] = first + 4 * static_cast<int>(order) + 2 * borders + rotation;
                        }
                    }
                }
            }
        }
    }
    // Poster keys: the first four tile counts with and without crop marks, 1x3 and 1x4 without.
    const char* tiles[] = {"2", "3", "4", "12", "13", "14"};
    for (int colour = 0; colour < 2; ++colour) {
        for (int landscape = 0; landscape < 2; ++landscape) {
            int place = 0;
            for (int t = 0; t < 6; ++t) {
                for (int crop = 0; crop < (t < 4 ? 2 : 1); ++crop) {
                    for (int rotation = 0; rotation < 2; ++rotation) {
                        const std::string key = std::string(colour ? "MB" : "CP") + (landscape ? "L" : "P") + tiles[t] +
                                                (crop ? "C" : "N") + (rotation ? "R" : "N");
                        // place runs on through tiles, crop marks and rotation, so the nesting of
                        // the loops fixes the ids. Each orientation uses 4 * 2 * 2 + 2 * 2 = 20 of
                        // them, hence the steps of 20 and 40. "MBL13NR" has place 17 and gets
                        // 21077.
                        m_posterMap[key] = kFirstPosterId + 40 * colour + 20 * landscape + place++;
                    }
                }
            }
        }
    }
    // Booklets with several pages on each half: two pages a half have horizontal orders only.
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 4; ++i) {
            for (int o = 0; o < 2; ++o) {
                for (int f = 0; f < 3; ++f) {
                    for (int d = 0; d < 2; ++d) {
                        // Stays 0 for two pages a half with a vertical order (i of 1 or 3).
                        int id = 0;
                        if (p > 0) {
                            // Each page count takes 4 * 2 * 3 * 2 = 48 ids, following the 24 used
                            // by two pages a half. The last one is 14024 + 96 + 36 + 6 + 4 + 1 =
                            // 14167.
                            id = 14024 + 48 * (p - 1) + 12 * i + 6 * o + 2 * f + d;
                        } else if (i == 0) {
                            id = 14000 + 6 * o + 2 * f + d;
                        } else if (i == 2) {
                            id = 14012 + 6 * o + 2 * f + d;
                        }
                        // The index packs the five choices into 0 to 191, and BookletPagesId must
                        // use the same formula. Every slot is written, including those with id 0.
                        m_bookletPages[((((p * 4) + i) * 2 + o) * 3 + f) * 2 + d] = id;
                    }
                }
            }
        }
    }
}

bool CBitmapCtrl_NupBooklet::Read(const char* name, std::string& value) {
    // Cleared first so that without a data manager the caller gets an empty text, as some callers
    // ignore the result.
    value.clear();
    if (!m_dataMgr || m_dataMgr->GetOptionString(name, value) != S_OK) return false;
    // Over the Unidrv core the orientation holds the GPD's keywords; the pictures are chosen by
    // the plug-in's "Portrait" and "Landscape".
    if (std::strcmp(name, "Orientation") == 0) value = PluginOrientation(value);
    return true;
}

// A setting that cannot be read equals nothing, so the key builders then take the letter of their
// "else" branch, such as "M" for the colour or "L" for the orientation.
bool CBitmapCtrl_NupBooklet::Is(const char* name, const char* value) {
    std::string current;
    return Read(name, current) && current == value;
}

std::string CBitmapCtrl_NupBooklet::ColourPart() { return Is("OutputColor", "Auto") ? "C" : "M"; }

std::string CBitmapCtrl_NupBooklet::RotationPart() {
    std::string rotation;
    std::string orientation;
    if (!Read("ImageRotation", rotation)) return "N";
    if (rotation == "All") return "R";
    // A rotation limited to one orientation counts only while the page has that orientation. The
    // comparison works because Read has already turned the orientation into the plug-in's word.
    return Read("Orientation", orientation) && rotation == orientation ? "R" : "N";
}

std::string CBitmapCtrl_NupBooklet::NupKey() {
    std::string key = ColourPart();
    std::string up;
    const bool haveUp = Read("MultipleUp", up);
    if (haveUp) {
        static const std::map<std::string, std::string> kCounts = {{"None", "1"}, {"2Up", "2"}, {"4Up", "4"},
                                                                   {"6Up", "6"},  {"8Up", "8"}, {"9Up", "9"},
                                                                   {"16Up", "A"}, {"32Up", "C"}};
        auto count = kCounts.find(up);
        // An unread or unknown count adds no letter. The key is then one letter short, matches
        // nothing in the map, and GetBitmapId returns 0.
        if (count != kCounts.end()) key += count->second;
    }
    key += Is("Orientation", "Portrait") ? "P" : "L";
    if (haveUp && up == "None") {
        key += "NN";
    } else {
        std::string order;
        Read("ImageOrder", order);
        // Only the two orders in the '2' block may be written here, so a vertical order falls back
        // to "N". With four pages, portrait, Converse_Horz, no borders and no rotation in colour,
        // the key is "C4PRNN", id 40300 + 20 + 8 = 40328.
        if (haveUp && up == "2Up") {
            key += order == "Converse_Horz" ? "R" : "N";
        } else if (order == "Regular_Vert") {
            key += "C";
        } else if (order == "Converse_Horz") {
            key += "R";
        } else if (order == "Converse_Vert") {
            key += "Q";
        } else {
            key += "N";
        }
        key += Is("DrawOutlines", "On") ? "B" : "N";
    }
    return key + RotationPart();
}

std::string CBitmapCtrl_NupBooklet::BookletKey() {
    std::string key = ColourPart();
    // The finishing fills two parts: Off gives "B" and "N", Fold gives "H" and "N", FoldAndStaple
    // gives "H" and "H".
    key += Is("BookletFinishing", "Off") ? "B" : "H";
    key += Is("Orientation", "Portrait") ? "P" : "L";
    key += Is("BindEdge", "LeftTop") ? "L" : "R";
    key += Is("Divide", "NoSubsets") ? "C" : "S";
    key += Is("BookletFinishing", "FoldAndStaple") ? "H" : "N";
    key += RotationPart();
    // No letter is added when outlines are off, matching the empty first text of the eighth part
    // in FillTables.
    if (Is("DrawOutlines", "On")) key += "B";
    return key;
}

std::string CBitmapCtrl_NupBooklet::PosterKey() {
    std::string key = Is("OutputColor", "Auto") ? "CP" : "MB";
    key += Is("Orientation", "Portrait") ? "P" : "L";
    std::string mode;
    Read("PosterMode", mode);
    static const std::map<std::string, std::string> kTiles = {
        {"1x2", "12"}, {"1x3", "13"}, {"1x4", "14"}, {"2x2", "2"}, {"3x3", "3"}};
    auto tiles = kTiles.find(mode);
    // Any mode missing from the list, including an unread one, is shown with the "4" tiles.
    key += tiles != kTiles.end() ? tiles->second : "4";
    key += Is("PosterCropMarks", "On") ? "C" : "N";
    return key + RotationPart();
}

int CBitmapCtrl_NupBooklet::BookletPagesId() {
    std::string value;
    Read("MultipleUp", value);
    const int p = IndexOf(value, {"2Up", "4Up", "6Up", "8Up"});
    Read("ImageOrder", value);
    const int i = IndexOf(value, {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"});
    Read("Orientation", value);
    const int o = IndexOf(value, {"Portrait", "Landscape"});
    Read("BookletFinishing", value);
    const int f = IndexOf(value, {"Off", "FoldAndStaple", "Fold"});
    Read("DrawOutlines", value);
    const int d = IndexOf(value, {"Off", "On"});
    // Each index is within its list because IndexOf falls back to 0, so the lookup stays inside
    // the table.
    return m_bookletPages[((((p * 4) + i) * 2 + o) * 3 + f) * 2 + d];
}

int CBitmapCtrl_NupBooklet::GetBitmapId() {
    std::string layout;
    Read("PageLayout", layout);
    const std::map<std::string, int>* map = &m_pageLayoutMap;
    std::string key;
    if (layout == "None") {
        // The fold pictures replace the N-up picture only while the booklet dialog is marked open
        // and its layout is Off. Any other finishing goes on to the N-up key.
        if (Is("IsOpenBookletCreationDialog", "True") && Is("BookletLayout", "Off")) {
            if (Is("BookletFinishing", "Fold")) return kFoldOnlyId;
            if (Is("BookletFinishing", "FoldAndStaple")) return kFoldAndStapleId;
        }
        key = NupKey();
    } else if (layout == "Booklet") {
        std::string up;
        // Other page counts, or an unread one, use the key with a single page on each half.
        if (Read("MultipleUp", up) && (up == "2Up" || up == "4Up" || up == "6Up" || up == "8Up")) {
            return BookletPagesId();
        }
        key = BookletKey();
    } else {
        // Reached for every layout other than "None" and "Booklet", an unread one included.
        key = PosterKey();
        map = &m_posterMap;
    }
    auto found = map->find(key);
    // 0 means that no picture belongs to the key, for example a 1x3 poster with crop marks. find
    // is used so that a lookup never adds an entry.
    return found != map->end() ? found->second : 0;
}

// Both arguments are ignored, because the picture depends on many settings at once and no single
// change is singled out.
bool CBitmapCtrl_NupBooklet::NeedsRedraw(int, bool) { return true; }

}  // namespace Kwpf
