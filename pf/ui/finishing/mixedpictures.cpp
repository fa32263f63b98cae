// The mixed-size dialog's pictures.
#include "finishing/mixedpictures.h"

#include <new>
#include <vector>

#include "finishing/mixedsize.h"
#include "finishing/mixedzrn.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Turns the current settings into the number of the bitmap to show. The first pattern packs them
// into a bit code with ComputeMixStateCode and looks that up in a table; the second packs them
// with ComputeMixSecondCode and calculates the number from the code's digits. When mixed size is
// off or no picture fits, the controls fall back to a plain picture, and CreateMixBitmap picks the
// control class from the settings.
struct CodeValue {
    const char* value;
    int number;
};

// Each number is shifted to bits of its own, so the ranges must not overlap: rotation, 0 to 3 at
// shift 6, fills bits 6 and 7, and staple starts at bit 8.
struct CodeSetting {
    const char* feature;
    const char* fallback;  // counted when the setting cannot be read
    int shift;
    std::vector<CodeValue> values;
};

const std::vector<CodeSetting>& CodeSettings() {
    static const std::vector<CodeSetting> kSettings = {
        {"PunchHoleInMenu", "None", 0, {{"None", 0}, {"2Hole", 1}, {"3Hole", 1}, {"4Hole", 1}}},
        {"ZFoldHalfSheet", "Off", 2, {{"Off", 0}, {"On", 1}}},
        {"ZFoldHalfSheetOrientation", "LeftBind", 3, {{"LeftBind", 0}, {"RightBind", 1}}},
        {"MixPageOrientation", "Portrait", 4, {{"Portrait", 0}, {"Landscape", 1}}},
        {"Orientation", "Portrait", 5, {{"Portrait", 0}, {"Landscape", 1}}},
        {"ImageRotation", "Off", 6, {{"Off", 0}, {"Portrait", 1}, {"Landscape", 2}, {"All", 3}}},
        {"StapleInMenu", "Off", 8, {{"Off", 0}, {"Staple1", 1}, {"Staple2", 2}, {"Staple4", 2}}},
        {"PaperSize", "A4", 10, {{"A4", 1}, {"B5", 1}, {"Letter", 1}, {"16KAI", 1}, {"16KAI_GCO", 1},
                                 {"A3", 2}, {"B4", 2}, {"Tabloid", 2}, {"8KAI", 2}, {"8KAI_GCO", 2}}},
    };
    return kSettings;
}

std::string Read(IDataMgr* dataMgr, const char* feature, bool* readable = nullptr) {
    std::string value;
    const bool ok = dataMgr && dataMgr->GetOptionString(feature, value) == S_OK;
    if (!ok) value.clear();
    // Lets a caller tell an unreadable setting from one that is readable but empty.
    if (readable) *readable = ok;
    return value;
}

// The first pattern's pictures in the library's order: small sheets then big ones, and within
// each the punch, Z-fold, staple, rotation and orientation, the Z-fold side varying fastest.
const std::map<int, int>& FirstPatternTable() {
    static const std::map<int, int> kTable = [] {
        std::map<int, int> table;
        // The numbers follow the nesting of the loops, so reordering them would attach codes to
        // the wrong pictures. Each size has 384 combinations: code 1024 gets 55800, 1025 (punch)
        // gets 55800 + 192 = 55992, and 2048 gets 56184.
        int number = 55800;
        for (int size : {1024, 2048})
            for (int punch = 0; punch < 2; ++punch)
                for (int zfold = 0; zfold < 2; ++zfold)
                    for (int staple = 0; staple < 3; ++staple)
                        for (int rotation = 0; rotation < 4; ++rotation)
                            for (int orientation = 0; orientation < 2; ++orientation)
                                for (int mix = 0; mix < 2; ++mix)
                                    for (int side = 0; side < 2; ++side) {
                                        // These weights have to equal the shifts in CodeSettings,
                                        // for example 4 = 1 << 2 for the Z-fold and 256 = 1 << 8
                                        // for the staple.
                                        const int code = size + punch + zfold * 4 + side * 8 + mix * 16 +
                                                         orientation * 32 + rotation * 64 + staple * 256;
                                        table.emplace(code, number++);
                                    }
        // The two plain pictures sit above the largest code the settings can produce, 2813, so
        // they never collide with a combination.
        table.emplace(4096, 56568);
        table.emplace(4097, 56569);
        return table;
    }();
    return kTable;
}

}  // namespace

int ComputeMixStateCode(IDataMgr* dataMgr) {
    int code = 0;
    for (const CodeSetting& setting : CodeSettings()) {
        bool readable = false;
        std::string value = Read(dataMgr, setting.feature, &readable);
        // Converted before the fallback is applied, so an unreadable orientation still ends up as
        // "Portrait".
        if (std::string(setting.feature) == "Orientation") value = PluginOrientation(value);
        // An unreadable setting counts as its default, never as what another picture read.
        if (!readable) value = setting.fallback;
        const CodeValue* found = nullptr;
        for (const CodeValue& v : setting.values) {
            if (value == v.value) found = &v;
        }
        // A readable value missing from the list, such as paper "A5", gives -1; 0 would not stand
        // out as an error in the sum.
        if (!found) return -1;
        code += found->number << setting.shift;
    }
    return code;
}

int MixBitmapOfCode(int code) {
    const auto& table = FirstPatternTable();
    auto it = table.find(code);
    return it == table.end() ? 0 : it->second;
}

// Each setting gets its own hexadecimal digit, with the binding from bit 16 up. Small paper,
// portrait for both orientations, rotation off and fit off give 0x21111. A result of 0 means there
// is no code.
int ComputeMixSecondCode(IDataMgr* dataMgr) {
    int code = 0;
    if (IsPaperSizeInMacro(dataMgr, "@CM_PaperSize_Small")) {
        code |= 1;
    } else if (IsPaperSizeInMacro(dataMgr, "@CM_PaperSize_Big")) {
        code |= 2;
    } else {
        return 0;
    }
    bool ok[5] = {};
    const std::string orientation = ReadPageOrientation(dataMgr, std::string(), &ok[0]);
    const std::string mix = Read(dataMgr, "MixPageOrientation", &ok[1]);
    const std::string rotation = Read(dataMgr, "ImageRotation", &ok[2]);
    const std::string fit = Read(dataMgr, "FitToOrientation", &ok[3]);
    const std::string bind = Read(dataMgr, "BindPosition", &ok[4]);
    // There are no fallbacks here: one unreadable setting voids the code, even the binding when
    // fit is off and would ignore it.
    for (bool readable : ok) {
        if (!readable) return 0;
    }
    code |= orientation == "Portrait" ? 0x10 : 0x20;
    code |= mix == "Portrait" ? 0x100 : 0x200;
    code |= rotation == "Off" ? 0x1000 : rotation == "Portrait" ? 0x2000 : rotation == "Landscape" ? 0x4000 : 0x8000;
    code |= fit == "Off" ? 0x20000 : bind == "Pattern1" ? 0x110000 : 0x210000;
    return code;
}

int MixSecondBitmapOfCode(int code) {
    // The pictures of "FitToOrientation" off and of the first binding are shared; the second
    // binding has pictures of its own.
    const int cls = code & 0xF;
    const int orientation = (code >> 4) & 0xF;
    const int mix = (code >> 8) & 0xF;
    const int rotation = (code >> 12) & 0xF;
    const int binding = code >> 16;
    if ((cls != 1 && cls != 2) || (orientation != 1 && orientation != 2) || (mix != 1 && mix != 2)) return 0;
    int rotationIndex = -1;
    switch (rotation) {
    case 1: rotationIndex = 0; break;
    case 2: rotationIndex = 1; break;
    case 4: rotationIndex = 2; break;
    case 8: rotationIndex = 3; break;
    default: return 0;
    }
    // k runs from 0 to 31, with rotation in steps of 8, orientation 4, mix 2 and size 1.
    const int k = rotationIndex * 8 + (orientation - 1) * 4 + (mix - 1) * 2 + (cls - 1);
    // The pictures are stored rotated against k, hence the offset and the wrap. Code 0x21111 has k
    // = 0 and gives 27202, while k = 30 wraps round to 27200.
    if (binding == 0x2 || binding == 0x11) return 27200 + (k + 2) % 32;
    if (binding == 0x21) return 27232 + (k + 3) % 32;
    return 0;
}

// ---- first pattern ---------------------------------------------------------------------------

CBitmapCtrl_MixBitmap::CBitmapCtrl_MixBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {
    InitBitmapTable();
}

CBitmapCtrl_MixBitmap::~CBitmapCtrl_MixBitmap() { m_codes.clear(); }

// Ignores the rectangle, so the control stays where it is.
void CBitmapCtrl_MixBitmap::MoveTo(const RECT&) {}

bool CBitmapCtrl_MixBitmap::NeedsRedraw(int, bool) { return true; }

void CBitmapCtrl_MixBitmap::InitBitmapTable() { m_codes = FirstPatternTable(); }

int CBitmapCtrl_MixBitmap::PlainBitmapId() {
    return ReadPageOrientation(m_dataMgr, std::string()) == "Portrait" ? 56568 : 56569;
}

int CBitmapCtrl_MixBitmap::ComputeStateBitmapId() {
    if (m_codes.empty()) return PlainBitmapId();
    const int code = ComputeMixStateCode(m_dataMgr);
    // A value outside the lists shows the portrait picture whatever the orientation; only a code
    // absent from the table goes through PlainBitmapId.
    if (code < 0) return 56568;
    auto it = m_codes.find(code);
    return it == m_codes.end() ? PlainBitmapId() : it->second;
}

int CBitmapCtrl_MixBitmap::GetBitmapId() {
    std::u16string library;
    DWORD id = 0;
    bool checked = false;
    try {
        if (m_dataMgr && m_dataMgr->GetResource("CHK_D010_EnableMixSizePrint", "Resource", library, id)) {
            // Asks the check box itself, not the stored setting. A resource that is not found, or
            // an exception, counts as unchecked and leads to the plain picture.
            checked = IsDlgButtonChecked(m_hDlg, static_cast<int>(id)) == BST_CHECKED;
        }
    } catch (...) {
        checked = false;
    }
    return checked ? ComputeStateBitmapId() : PlainBitmapId();
}

// ---- second pattern --------------------------------------------------------------------------

bool CBitmapCtrl_MixBitmap_Second::NeedsRedraw(int, bool) { return true; }

int CBitmapCtrl_MixBitmap_Second::GetBitmapId() {
    const int code = ComputeMixSecondCode(m_dataMgr);
    // Only the exact text "False" turns this off; an unreadable setting reads as empty and counts
    // as on.
    if (Read(m_dataMgr, "EnableMixSizePrint") != "False" && code != 0) {
        const int picture = MixSecondBitmapOfCode(code);
        if (picture != 0) return picture;
    }
    return ReadPageOrientation(m_dataMgr, std::string()) == "Portrait" ? 27264 : 27265;
}

CCtrlBase* CreateMixBitmap(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name) {
    // The pattern is tested before the PDL kind, so "Second" wins for "ZRN" too. The result is
    // null when memory runs out.
    if (Read(dataMgr, "pfsst_MixSizeSettingPattern") == "Second") {
        return new (std::nothrow) CBitmapCtrl_MixBitmap_Second(uiInfo, dataMgr, dialog, name);
    }
    if (Read(dataMgr, "PDLKind") != "ZRN") return new (std::nothrow) CBitmapCtrl_MixBitmap(uiInfo, dataMgr, dialog, name);
    return new (std::nothrow) CBitmapCtrl_MixBitmap_ZRN(uiInfo, dataMgr, dialog, name);
}

}  // namespace Kwpf
