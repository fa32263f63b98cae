// The mixed-size picture of ZRN printers: its state, its layer tables and keyed pictures, and
// its redraw on a change.
#include "finishing/mixedzrn.h"

#include <iterator>
#include <new>

#include "finishing/mixedpartner.h"
#include "finishing/mixedsize.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// The picture's own size in pixels, which the tips' scales map onto the client area.
constexpr double kMixPictureWidth = 154.0;
constexpr double kMixPictureHeight = 143.0;

// A null manager and a failed read both give the fallback, so callers can go on as if the setting
// had its default.
std::string Read(IDataMgr* dataMgr, const char* feature, const char* fallback) {
    std::string value;
    if (!dataMgr || dataMgr->GetOptionString(feature, value) != S_OK) return fallback;
    return value;
}

// Unlike Read, a setting that cannot be read matches nothing here, not even its default value.
bool Is(IDataMgr* dataMgr, const char* feature, const char* value) {
    std::string current;
    return dataMgr && dataMgr->GetOptionString(feature, current) == S_OK && current == value;
}

// The paper's size class (0 A, 1 B, 2 Letter, 3 Chinese; -1 none) and whether it is the big one
// of its pair. Any other paper of the known list has no size and counts as big; a paper outside
// the list counts as A4.
struct PaperClass {
    // Multiplied into picture numbers and the second index, so -1 has to be kept out of both;
    // ComputeMixZrnState checks for it.
    int size;
    bool big;
};

// Looks in the pairs first, then in the known list, because the list repeats the paired papers:
// searched first, it would give A3 the size -1 in place of 0.
PaperClass ClassOf(const std::string& paper, bool readable) {
    static const std::map<std::string, PaperClass> kPairs = {
        {"A4", {0, false}},    {"A3", {0, true}},         {"B5", {1, false}},   {"B4", {1, true}},
        {"Letter", {2, false}}, {"Tabloid", {2, true}},   {"16KAI", {3, false}}, {"16KAI_GCO", {3, false}},
        {"8KAI", {3, true}},   {"8KAI_GCO", {3, true}}};
    static const char* const kKnown[] = {
        "Kanban_S", "Kanban", "Kanban_L", "Tag", "Tag_L", "A1", "A2", "A3", "A4", "A5", "A6", "B4", "B5", "B6",
        "DT_S_A3", "SRA3", "S_A4", "A4_Cover", "4x6", "5x7", "Statement", "Executive", "8x10", "846x124", "Folio",
        "Legal", "Letter", "Letter_Cover", "10x11", "11x15", "Tabloid", "12x18", "12x19", "126x192", "13x18",
        "13x19", "Postcard", "Postcard_Double", "JEnv_Kaku2", "JEnv_Chou3", "JEnv_Chou3_YOU", "Env_YOU2",
        "Env_YOU3", "Env_YOU4", "Env_C4", "Env_C5", "Env_COM10", "Env_DL", "Env_MONARCH", "16KAI", "16KAI_GCO",
        "8KAI", "8KAI_GCO", "LONG", "LONG_A", "LONG_Ax3", "LONG_Ax4", "LONG_B", "LONG_Bx3", "LONG_Bx4",
        "LONG_PORT", "LONG_A_PORT", "LONG_B_PORT", "SpecifySize", "JEnv_Kaku20", "JEnv_Kaku6", "JEnv_Chou4"};
    if (!readable) return {0, false};
    auto pair = kPairs.find(paper);
    if (pair != kPairs.end()) return pair->second;
    for (const char* known : kKnown) {
        if (paper == known) return {-1, true};
    }
    return {0, false};
}

// The paper's code in the keys; empty for a paper outside the pairs.
std::string CodeOf(const std::string& paper) {
    // The GCO variants share the code of their plain paper, so both lead to the same keys and
    // pictures.
    static const std::map<std::string, std::string> kCodes = {
        {"A3", "A3"},  {"A4", "A4"},  {"B4", "B4"},   {"B5", "B5"},   {"Tabloid", "L11"}, {"Letter", "LT"},
        {"8KAI", "8K"}, {"8KAI_GCO", "8K"}, {"16KAI", "16K"}, {"16KAI_GCO", "16K"}};
    auto it = kCodes.find(paper);
    return it == kCodes.end() ? std::string() : it->second;
}

// Whatever is not matched above falls to 3, an empty code included, so call this only with a code
// that KeyCode or CodeOf really found.
int SizeOfCode(const std::string& code) {
    if (code == "A3" || code == "A4") return 0;
    if (code == "B4" || code == "B5") return 1;
    if (code == "L11" || code == "LT") return 2;
    return 3;
}

bool IsBigCode(const std::string& code) { return code == "A3" || code == "B4" || code == "L11" || code == "8K"; }

// ---- pictures ----------------------------------------------------------------------------------
// Page images: 24040 + 8 size + 4 small + 2 landscape + rotated (24040 to 24071); the big
// sheet's pages when it is Z-folded: 24072 + 4 size + 2 landscape + rotated; the pages the keyed
// layouts show on the current sheet: 24140 + 4 size + 2 landscape + rotated.
int PagePicture(int size, bool small, bool landscape, bool rotated) {
    // Small landscape Letter pages, not turned: 24040 + 16 + 4 + 2 = 24062.
    return 24040 + 8 * size + (small ? 4 : 0) + (landscape ? 2 : 0) + (rotated ? 1 : 0);
}
int FoldedPagePicture(int size, bool landscape, bool rotated) {
    return 24072 + 4 * size + (landscape ? 2 : 0) + (rotated ? 1 : 0);
}
int KeyedPagePicture(int size, bool landscape, bool rotated) {
    // Turned portrait pages of size 1 (B): 24140 + 4 + 0 + 1 = 24145.
    return 24140 + 4 * size + (landscape ? 2 : 0) + (rotated ? 1 : 0);
}

// Whether the rotation setting turns pages of this orientation: 1 landscape, 2 portrait, 3 all.
bool Turns(int rotation, bool landscape) { return rotation == 3 || rotation == (landscape ? 1 : 2); }

// The parts of a second index: 128 z + 32 size + 16 big + 8 g8 + 4 g10 + rotation.
struct Second {
    int z, size, big, g8, g10, rotation;
};
// Undoes the packing in ComputeMixZrnState. Index 186 is 128 + 32 + 16 + 8 + 2, so z 1, size 1,
// big 1, g8 1, g10 0, rotation 2. Both sides must keep the same bit places.
Second Split(int index) {
    return Second{(index >> 7) & 1, (index >> 5) & 3, (index >> 4) & 1, (index >> 3) & 1, (index >> 2) & 1, index & 3};
}

// Rows follow index 0, 4 z + 2 big + g6. A portrait A3 without Z-fold has g6 1, so row 3: picture
// 24037 at 40, 19. Table 2 is read with the same index.
const MixZrnRecord kTable0[] = {{24034, 32, 31, 3}, {24035, 40, 19, 3}, {24036, 32, 31, 3}, {24037, 40, 19, 3},
                                {24038, 32, 31, 3}, {24039, 40, 19, 3}, {24036, 32, 31, 3}, {24037, 40, 19, 3}};
const MixZrnRecord kTable2[] = {{24036, 27, 26, 3}, {24037, 35, 14, 3}, {24120, 27, 26, 3}, {24121, 35, 14, 3},
                                {24036, 27, 26, 3}, {24037, 35, 14, 3}, {24122, 27, 14, 3}, {24123, 23, 14, 3}};
const MixZrnRecord kTable5[] = {{24156, 52, 39, 3}};
// Rows follow 6 big + 3 g6 + staple kind. Every third row, from row 0, is empty because kind 0
// shows no staples.
const MixZrnRecord kTable6[] = {{0, 0, 0, 0},       {23806, 29, 28, 3}, {23805, 29, 42, 3}, {0, 0, 0, 0},
                                {23806, 37, 16, 3}, {23807, 51, 16, 3}, {0, 0, 0, 0},       {23806, 30, 29, 3},
                                {23805, 32, 42, 3}, {0, 0, 0, 0},       {23806, 38, 17, 3}, {23807, 51, 19, 3}};
// Rows follow 8 big + 4 g6 + punch kind. A portrait A3 with "3Hole" is 8 + 4 + 2 = 14: picture
// 23832 at 45, 21. Every fourth row, from row 0, is the one without holes.
const MixZrnRecord kTable7[] = {{0, 0, 0, 0},       {23823, 30, 53, 3}, {23827, 30, 36, 3}, {23825, 30, 36, 3},
                                {0, 0, 0, 0},       {23828, 62, 17, 3}, {23832, 45, 17, 3}, {23830, 45, 17, 3},
                                {0, 0, 0, 0},       {23823, 34, 53, 3}, {23827, 34, 36, 3}, {23825, 34, 36, 3},
                                {0, 0, 0, 0},       {23828, 62, 21, 3}, {23832, 45, 21, 3}, {23830, 45, 21, 3}};

// Table 1: the partner sheet's pages. The partner is big when the current paper is small; its
// orientation is g10 for a small current paper and g8 for a big one. A Z-folded big current
// sheet has no row: its partner's pages come with the keyed layouts.
MixZrnRecord Table1(int index) {
    const Second s = Split(index);
    if (s.z && s.big) return {};
    // g8 and g10 swap their meaning with the paper class, so this pick gives the
    // "MixPageOrientation" side in both cases. Table 4 picks the other one and gets the document's
    // orientation.
    const bool landscape = s.big ? s.g8 : s.g10;
    const bool rotated = Turns(s.rotation, landscape);
    // Past the check above, z means a small current sheet, so the folded sheet is the big partner.
    // Without a fold, the partner is small exactly when the current paper is big. Index 5 (A4
    // portrait, mixed landscape, rotation "Landscape") gives 24040 + 2 + 1 = 24043 at 75, 57.
    const int picture = s.z ? FoldedPagePicture(s.size, landscape, rotated)
                            : PagePicture(s.size, s.big != 0, landscape, rotated);
    return landscape ? MixZrnRecord{picture, 75, 57, 3} : MixZrnRecord{picture, 80, 44, 3};
}

// Table 3: the rotation mark, shown when every page is turned.
MixZrnRecord Table3(int index) {
    const Second s = Split(index);
    if (s.rotation != 3) return {};
    // The four flags make 16 pictures, 24124 to 24139, ending just before the keyed pages at
    // 24140.
    return {24124 + 8 * s.z + 4 * s.big + 2 * s.g8 + s.g10, 118, 4, 3};
}

// Table 4: the current sheet's pages, in the document's orientation.
MixZrnRecord Table4(int index) {
    const Second s = Split(index);
    const bool landscape = s.big ? s.g10 : s.g8;
    const bool rotated = Turns(s.rotation, landscape);
    // Here the current sheet itself is the folded one, so it takes the folded pages. For index 5
    // this line does not apply and the next gives 24040 + 4 = 24044 at 40, 39, since rotation 1
    // leaves portrait pages alone.
    if (s.z && s.big) return {FoldedPagePicture(s.size, landscape, rotated), landscape ? 44 : 40, landscape ? 27 : 39, 3};
    return {PagePicture(s.size, !s.big, landscape, rotated), landscape ? 48 : 40, landscape ? 27 : 39, 3};
}

template <size_t N>
MixZrnRecord Row(const MixZrnRecord (&rows)[N], int index) {
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // number. An index outside the table gives the empty record, which adds no layer.
    if (index < 0 || static_cast<size_t>(index) >= N) return {};
    return rows[index];
}

// The keys in the order of their pictures.
const char* const kKeys[] = {
    "lbp", "rbl", "lsl", "lsp", "lA3lpr", "lB4lpr", "l8Klpr", "lL11lpr", "lA3ll", "lB4ll", "l8Kll", "lL11ll",
    "lA4plr", "lB5plr", "l16Kplr", "lLTplr", "lA4pp", "lB5pp", "l16Kpp", "lLTpp", "lA3ppr", "lB4ppr", "l8Kppr",
    "lL11ppr", "lA3plr", "lB4plr", "l8Kplr", "lL11plr", "rA4lpr", "rB5lpr", "r16Klpr", "rLTlpr", "rA4llr",
    "rB5llr", "r16Kllr", "rLTllr", "lA3lp", "lB4lp", "l8Klp", "lL11lp", "lA3llr", "lB4llr", "l8Kllr", "lL11llr",
    "lA4pl", "lB5pl", "l16Kpl", "lLTpl", "lA4ppr", "lB5ppr", "l16Kppr", "lLTppr", "lA3pp", "lB4pp", "l8Kpp",
    "lL11pp", "lA3pl", "lB4pl", "l8Kpl", "lL11pl", "rA4lp", "rB5lp", "r16Klp", "rLTlp", "rA4ll", "rB5ll",
    "r16Kll", "rLTll", "lpu", "llu", "rll", "lpl", "lA4p", "lB5p", "l16Kp", "lLTp", "lA4pr", "lB5pr", "l16Kpr",
    "lLTpr", "lA4l", "lB5l", "l16Kl", "lLTl", "lA4lr", "lB5lr", "l16Klr", "lLTlr", "rA3l", "rB4l", "r8Kl",
    "rL11l", "rA3lr", "rB4lr", "r8Klr", "rL11lr", "lA3p", "lB4p", "l8Kp", "lL11p", "lA3pr", "lB4pr", "l8Kpr",
    "lL11pr", "rl"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
static_assert(kKeyCount == 105, "one record a key");

// The code of a key's paper, after its side letter.
std::string KeyCode(const std::string& key) {
    // Compares from position 1, after the side letter. None of these codes begins another, so
    // their order does not matter. Keys without a paper, such as "lbp", give an empty string.
    for (const char* code : {"L11", "LT", "16K", "8K", "A3", "A4", "B4", "B5"}) {
        if (key.compare(1, std::string(code).size(), code) == 0) return code;
    }
    return std::string();
}

// The record depends on the key's position in kKeys, both in the cases below and in the picture
// number, so moving or inserting a key shifts the pictures of those after it.
MixZrnRecord KeyRecord(size_t i) {
    const std::string key = kKeys[i];
    switch (i) {
    // Keys 0 to 3 take 26112, 26113, 26178 and 26179, the numbers on either side of the run 26114
    // to 26177 that keys 4 to 67 get from their position.
    case 0: return {26113, 23, 44, 3};
    case 1: return {26179, 68, 14, 3};
    case 2: return {26112, 40, 44, 3};
    case 3: return {26178, 63, 31, 3};
    case 68: return {24036, 80, 27, 3};
    case 69: return {24037, 35, 62, 3};
    case 70: return {24036, 32, 31, 3};
    case 71: return {24037, 40, 19, 3};
    case 104: return {26180, 104, 41, 3};
    default: break;
    }
    if (i < 68) {
        // The partner's pages beside the Z-folded sheet: one picture a key.
        const bool right = key[0] == 'r';
        // The letter after the paper code is the document's orientation, not the partner's, so the
        // place follows how the current sheet lies. "lA4plr" is key 12, left and portrait: picture
        // 26110 + 12 = 26122 at 101, 11.
        const bool landscape = key[1 + KeyCode(key).size()] == 'l';
        const int picture = 26110 + static_cast<int>(i);
        if (right) return {picture, 31, 85, 3};
        return landscape ? MixZrnRecord{picture, 96, -1, 3} : MixZrnRecord{picture, 101, 11, 3};
    }
    // The current sheet's pages.
    const std::string code = KeyCode(key);
    const bool landscape = key[1 + code.size()] == 'l';
    // A closing "r" after the orientation letter means turned pages. "lB4pr" is size 1, portrait
    // and turned: 24145, placed at 45, 40 because B4 is a big code.
    const bool rotated = key.back() == 'r' && key.size() > 2 + code.size();
    const int picture = KeyedPagePicture(SizeOfCode(code), landscape, rotated);
    return IsBigCode(code) ? MixZrnRecord{picture, 45, 40, 3} : MixZrnRecord{picture, 89, 53, 3};
}

const std::map<std::string, MixZrnRecord>& KeyTable() {
    // Built once, at the first call, and shared from then on; callers may keep the reference
    // because the table lives until the program ends.
    static const std::map<std::string, MixZrnRecord> kTable = [] {
        std::map<std::string, MixZrnRecord> table;
        for (size_t i = 0; i < kKeyCount; ++i) table.emplace(kKeys[i], KeyRecord(i));
        return table;
    }();
    return kTable;
}

}  // namespace

// Refresh redraws only when this finds a difference, so a field added to the state has to be
// compared here too, or its changes will not reach the screen.
bool MixZrnState::operator==(const MixZrnState& other) const {
    for (int i = 0; i < 5; ++i) {
        if (index[i] != other.index[i]) return false;
    }
    return mixed == other.mixed && side == other.side;
}

bool ComputeMixZrnState(IDataMgr* dataMgr, MixZrnState& state) {
    // The reset comes first, so indexes not set below keep their default, and a null manager
    // leaves a default state along with the false result.
    state = MixZrnState();
    if (!dataMgr) return false;
    const bool smallOrBig =
        IsPaperSizeInMacro(dataMgr, "@CM_PaperSize_Small") || IsPaperSizeInMacro(dataMgr, "@CM_PaperSize_Big");
    state.mixed = Is(dataMgr, "EnableMixSizePrint", "True") && smallOrBig ? 1 : 0;
    // With half-sheet Z-fold on, any orientation other than "LeftBind", or one that cannot be
    // read, counts as the right side. Side 0 means no fold.
    if (Is(dataMgr, "ZFoldHalfSheet", "On")) state.side = Is(dataMgr, "ZFoldHalfSheetOrientation", "LeftBind") ? 1 : 2;

    std::string paper;
    const bool readable = dataMgr->GetOptionString("PaperSize", paper) == S_OK;
    const PaperClass paperClass = ClassOf(paper, readable);
    const int o = ReadPageOrientation(dataMgr, "Portrait") != "Portrait" ? 1 : 0;
    const int m = Read(dataMgr, "MixPageOrientation", "Portrait") != "Portrait" ? 1 : 0;
    const int f = paperClass.big ? 1 : 0;
    const int z = state.side != 0 ? 1 : 0;
    // The flag is reversed for a big paper: portrait A4 and landscape A3 both give 0, landscape A4
    // and portrait A3 both give 1.
    const int g6 = f ? 1 - o : o;
    // g8 holds the small sheet's orientation and g10 the big one's, whichever of the two is the
    // current paper.
    const int g8 = f ? m : o;
    const int g10 = f ? o : m;

    const std::string rotation = Read(dataMgr, "ImageRotation", "Off");
    // These numbers are the ones Turns tests; an unknown value counts as no rotation.
    const int r = rotation == "Landscape" ? 1 : rotation == "Portrait" ? 2 : rotation == "All" ? 3 : 0;
    const std::string staple = Read(dataMgr, "StapleInMenu", "Off");
    const int t = staple == "Staple1" ? 1 : staple == "Staple2" || staple == "Staple4" ? 2 : 0;
    // Punch kinds other than the hole counts (coil punching) show no holes.
    const std::string punch = Read(dataMgr, "PunchHoleInMenu", "None");
    const int p = punch == "2Hole" ? 1 : punch == "3Hole" ? 2 : punch == "4Hole" ? 3 : 0;

    state.index[0] = static_cast<uint16_t>(4 * z + 2 * f + g6);
    // A size of -1 would corrupt the packed bits, so such a paper leaves index 1 unset. With sizes
    // 0 to 3 the largest sum is 128 + 96 + 16 + 8 + 4 + 3 = 255. A folded landscape A3 mixed with
    // portrait, rotation "All", gives 128 + 16 + 4 + 3 = 151.
    if (paperClass.size >= 0) {
        state.index[1] = static_cast<uint16_t>(128 * z + 32 * paperClass.size + 16 * f + 8 * g8 + 4 * g10 + r);
    }
    // Table 5 has a single row, used for a Z-folded big sheet in landscape, as g10 is the current
    // orientation when f is 1.
    if (z && f && g10) state.index[2] = 0;
    state.index[3] = static_cast<uint16_t>(6 * f + 3 * g6 + t);
    state.index[4] = static_cast<uint16_t>(8 * f + 4 * g6 + p);
    return true;
}

MixZrnRecord MixZrnFallback(int table, int index) {
    switch (table) {
    case 0: return Row(kTable0, index);
    // Split masks its bits, so without the range check index 256 would pass for index 0. Tables 3
    // and 4 need the same guard.
    case 1: return index >= 0 && index < 256 ? Table1(index) : MixZrnRecord{};
    case 2: return Row(kTable2, index);
    case 3: return index >= 0 && index < 256 ? Table3(index) : MixZrnRecord{};
    case 4: return index >= 0 && index < 256 ? Table4(index) : MixZrnRecord{};
    case 5: return Row(kTable5, index);
    case 6: return Row(kTable6, index);
    case 7: return Row(kTable7, index);
    default: return {};
    }
}

// The record is left untouched when the key is unknown, so use it only after a true result.
bool FindMixZrnKey(const std::string& key, MixZrnRecord& record) {
    const auto& table = KeyTable();
    auto it = table.find(key);
    if (it == table.end()) return false;
    record = it->second;
    return true;
}

std::vector<std::string> MixZrnKeys() { return std::vector<std::string>(std::begin(kKeys), std::end(kKeys)); }

namespace {

// Holds references to the state, the layers and the keys, so it must not outlive them;
// BuildMixZrnLayers uses it as a temporary. Layers are appended in step order, and those already
// in the vector stay.
class MixLayerBuilder {
public:
    MixLayerBuilder(IDataMgr* dataMgr, const MixZrnState& state, std::vector<CBitmapLayer>& layers,
                    const std::map<std::string, MixZrnRecord>& keys)
        : m_data(dataMgr), m_state(state), m_layers(layers), m_keys(keys) {}

    bool Build() {
        if (!m_state.mixed) {
            // Without mixed sizes the picture is one whole image at 0, 0, and no other layer is
            // added.
            const bool portrait = ReadPageOrientation(m_data, "Portrait") == "Portrait";
            return Add(MixZrnRecord{portrait ? 56568 : 56569, 0, 0, 3});
        }
        std::string paper;
        const bool readable = m_data->GetOptionString("PaperSize", paper) == S_OK;
        const PaperClass paperClass = ClassOf(paper, readable);
        const bool big = paperClass.big;
        // Side 0 gives "r" as well, but no key is used then, since both conditions for keys below
        // ask for a side.
        const std::string side = m_state.side == 1 ? "l" : "r";
        const std::string orientationValue = ReadPageOrientation(m_data, "Portrait");
        const std::string mixValue = Read(m_data, "MixPageOrientation", "Portrait");
        const std::string rotation = Read(m_data, "ImageRotation", "Off");
        const std::string o = orientationValue == "Portrait" ? "p" : "l";
        const std::string m = mixValue == "Portrait" ? "p" : "l";
        // Keyed layouts need staple and punch to be readable and off. An unreadable setting counts
        // as off in the state's indexes but still turns the keys off here, so the tables are used.
        const bool keyed = m_state.side != 0 && Is(m_data, "StapleInMenu", "Off") && Is(m_data, "PunchHoleInMenu", "None");
        std::string partner;
        GetMixedSizePartner(readable ? paper : std::string("A4"), partner);
        // A paper outside the pairs has an empty code, which makes the key empty and sends the
        // step to its table.
        const std::string partnerCode = CodeOf(partner);
        const std::string currentCode = CodeOf(readable ? paper : std::string("A4"));

        bool ok = true;
        // Step stands before "&& ok" so that it runs even after an earlier step failed; the other
        // way round, the first missing layer would drop all later ones. A folded big sheet in
        // landscape on the left asks for "lll", which is no key, and gets row 6 of table 0.
        ok = Step(keyed, side + (big ? o + "l" : "s" + o), 0, m_state.index[0]) && ok;
        // The "r" is added when the rotation turns the partner's pages, so it is compared with the
        // mixed orientation; key4 compares with the document's. Code A4, left, portrait with
        // landscape, rotation "Landscape" makes "lA4plr".
        const std::string key1 = partnerCode.empty() ? std::string()
                                 : side + partnerCode + o + m + (rotation == mixValue || rotation == "All" ? "r" : "");
        ok = Step(keyed, key1, 1, m_state.index[1]) && ok;
        ok = Step(keyed, side + (big ? "b" + o : o + "u"), 2, m_state.index[0]) && ok;
        ok = Step(false, std::string(), 3, m_state.index[1]) && ok;
        const std::string key4 = currentCode.empty() ? std::string()
                                 : side + currentCode + o + (rotation == orientationValue || rotation == "All" ? "r" : "");
        ok = Step(keyed, key4, 4, m_state.index[1]) && ok;
        // Uses its key whenever a big sheet is folded, even with staples or holes. Only "rl"
        // exists; the other combinations go on to table 5 by index 2.
        ok = Step(big && m_state.side != 0, side + o, 5, m_state.index[2]) && ok;
        ok = Step(false, std::string(), 6, m_state.index[3]) && ok;
        ok = Step(false, std::string(), 7, m_state.index[4]) && ok;
        // False means that at least one step added nothing, as happens with staples off (an empty
        // row of table 6). The layers of the other steps are in the vector all the same.
        return ok;
    }

private:
    bool Add(const MixZrnRecord& record) {
        // Bitmap 0 marks an empty record: a blank table row, an index out of range or a
        // combination without a picture.
        if (record.bitmap == 0) return false;
        m_layers.push_back(CBitmapLayer{record.bitmap, record.x, record.y, record.kind});
        return true;
    }

    // The keyed record when the key is used and known, else the table's row at the index.
    bool Step(bool useKey, const std::string& key, int table, uint16_t index) {
        if (useKey && !key.empty()) {
            auto it = m_keys.find(key);
            // A known key settles the step; the table is asked only when the key is unused, empty
            // or unknown.
            if (it != m_keys.end()) return Add(it->second);
        }
        if (index == kMixNoIndex) return false;
        return Add(MixZrnFallback(table, index));
    }

    IDataMgr* m_data;
    const MixZrnState& m_state;
    std::vector<CBitmapLayer>& m_layers;
    const std::map<std::string, MixZrnRecord>& m_keys;
};

}  // namespace

bool BuildMixZrnLayers(IDataMgr* dataMgr, const MixZrnState& state, std::vector<CBitmapLayer>& layers) {
    // The builder calls the manager without checking it, so null has to be stopped here.
    if (!dataMgr) return false;
    return MixLayerBuilder(dataMgr, state, layers, KeyTable()).Build();
}

// ---- control ----------------------------------------------------------------------------------

CBitmapCtrl_MixBitmap_ZRN::CBitmapCtrl_MixBitmap_ZRN(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name)
    : CFinishingBitmap(uiInfo, dataMgr, dialog, name), m_keys(KeyTable()) {
    m_pictureWidth = kMixPictureWidth;
    m_pictureHeight = kMixPictureHeight;
    SetScales(m_pictureWidth, m_pictureHeight);
}

CBitmapCtrl_MixBitmap_ZRN::~CBitmapCtrl_MixBitmap_ZRN() {
    // The control owns the state that Refresh allocates; deleting null is harmless when no refresh
    // succeeded.
    delete m_mixState;
    m_mixState = nullptr;
    // Clears the control's own copy; the shared table behind KeyTable stays whole for other
    // controls.
    m_keys.clear();
}

bool CBitmapCtrl_MixBitmap_ZRN::Refresh(CMsgInfo&) {
    CheckChanges();
    if (!m_mixState) {
        m_mixState = new (std::nothrow) MixZrnState;
        if (!m_mixState) return false;
        if (!ComputeMixZrnState(m_dataMgr, *m_mixState)) {
            // The pointer goes back to null, so the next refresh tries again and BuildMixedLayers
            // does not work from a half-made state.
            delete m_mixState;
            m_mixState = nullptr;
            return false;
        }
    }
    Subclass();
    UpdateDisplay();
    MixZrnState fresh;
    // The state is computed again and compared with the stored one. It must be stored before the
    // redraw is asked for, because BuildMixedLayers takes its indexes from it.
    if (ComputeMixZrnState(m_dataMgr, fresh) && fresh != *m_mixState) {
        *m_mixState = fresh;
        // Without RDW_UPDATENOW this only marks the window, and the painting follows with its next
        // paint message.
        if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_INTERNALPAINT);
    }
    return true;
}

bool CBitmapCtrl_MixBitmap_ZRN::BuildMixedLayers() {
    if (!m_mixState) return false;
    // The indexes come from the stored state, while Build reads paper, orientations and rotation
    // afresh for the keys, so the two agree only when Refresh has run after a change of settings.
    return BuildMixZrnLayers(m_dataMgr, *m_mixState, m_layers);
}

}  // namespace Kwpf
