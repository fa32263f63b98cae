/*
 * Turns the finishing settings into a bitmap number for each of the two pictures, 0 standing for
 * no picture. At each request a control works out the mixed-size flag anew and hands it to its
 * choice function, GetFinisherPictureA or GetFinisherPictureB. These test the settings in a fixed
 * order of precedence, and the first one that applies decides, even if it ends in no picture.
 * Where a position matters, its keyword is looked up in a small table. The two choices do not
 * consult each other, so their conditions have to agree on who shows what.
 */
#include "papertab/finisherbitmaps.h"

#include <string>

#include "controls/settingvalue.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

struct CodePicture {
    const char* code;
    int picture;
};

// Exact, case-sensitive match. An empty or unlisted code gives 0, so callers can pass on a failed
// read without checking it.
template <size_t N>
int LookUp(const CodePicture (&table)[N], const std::string& code) {
    for (const CodePicture& row : table) {
        if (code == row.code) return row.picture;
    }
    return 0;
}

// A missing data manager and a failed read both return an empty string, which no table lists. `ok`
// is for callers that must tell a failed read from an empty value.
std::string Read(IDataMgr* dataMgr, const char* setting, bool* ok = nullptr) {
    std::string value;
    const bool read = dataMgr && dataMgr->GetOptionString(setting, value) == S_OK;
    if (ok) *ok = read;
    return read ? value : std::string();
}

// The side the Z-folded half sheet is bound on: 1 left, 2 right, 0 neither (no picture).
int ZFoldSide(IDataMgr* dataMgr, bool mixedSize) {
    // A mixed-size job counts as left bound without its orientation being consulted.
    if (mixedSize || IsSettingValue(dataMgr, "ZFoldHalfSheetOrientation", "LeftBind")) return 1;
    if (IsSettingValue(dataMgr, "ZFoldHalfSheetOrientation", "RightBind")) return 2;
    return 0;
}

int BySide(int side, int left, int right) { return side == 1 ? left : side == 2 ? right : 0; }

int FoldPicture(const std::string& folding) {
    static const CodePicture kFolds[] = {
        {"BiFoldSingleInside", 55678},    {"BiFoldSingleOutside", 55679},   {"BiFoldMutiple", 55680},
        {"BiFoldAndStapleMultiple", 55681}, {"CTriFoldSingleInside", 55682}, {"CTriFoldSingleOutside", 55683},
        {"ZTriFoldSingleInside", 55684},  {"ZTriFoldSingleOutside", 55685},
    };
    return LookUp(kFolds, folding);
}

// Staples on a Z-folded half sheet. With stapling off, the plain fold is shown only if nothing is
// punched; otherwise picture B shows fold and holes together and this one stays empty.
int ZFoldStaplePicture(IDataMgr* dataMgr, bool mixedSize) {
    const int side = ZFoldSide(dataMgr, mixedSize);
    if (side == 0) return 0;
    bool read = false;
    const std::string staple = Read(dataMgr, "StapleInMenu", &read);
    if (!read) return 0;
    if (staple == "Off") {
        return IsSettingValue(dataMgr, "PunchHoleInMenu", "None") ? BySide(side, 55252, 55239) : 0;
    }
    if (staple == "Staple1") {
        // With mixed sizes the staple's position is ignored and only the bound side counts.
        if (IsSettingValue(dataMgr, "EnableMixSizePrint", "True")) return BySide(side, 55240, 55241);
        const std::string position = Read(dataMgr, "1Staple");
        // Each side accepts only the corners listed for it: P_BR_L_BL on the left gives 55243,
        // while on the right it is not listed and gives 0.
        if (side == 1) {
            static const CodePicture kLeft[] = {{"P_TL_L_TL", 55240}, {"P_BL_L_TL", 55240}, {"P_BR_L_BL", 55243}};
            return LookUp(kLeft, position);
        }
        static const CodePicture kRight[] = {{"P_TL_L_TL", 55241}, {"P_TL_L_TR", 55241}, {"P_TR_L_BR", 55242}};
        return LookUp(kRight, position);
    }
    if (staple == "Staple2") return BySide(side, 55244, 55245);
    if (staple == "Staple4") return BySide(side, 55246, 55247);
    return 0;
}

// The staple count selects the table and the position its row: Staple2 at P_T_L_R gives 55152,
// Staple4 at the same position 58007.
int StaplePicture(IDataMgr* dataMgr, const std::string& staple) {
    if (staple == "Staple1") {
        static const CodePicture kOne[] = {
            {"P_TL_L_TL", 58014}, {"P_TL_L_TR", 55122}, {"P_BL_L_TL", 55120}, {"P_TR_L_BR", 55123}, {"P_BR_L_BL", 55121},
        };
        return LookUp(kOne, Read(dataMgr, "1Staple"));
    }
    if (staple == "Staple2") {
        static const CodePicture kTwo[] = {{"P_L_L_T", 55151}, {"P_T_L_R", 55152}, {"P_B_L_L", 55153}, {"P_R_L_B", 55154}};
        return LookUp(kTwo, Read(dataMgr, "2Staple"));
    }
    if (staple == "Staple4") {
        // Four staples have no position setting of their own.
        static const CodePicture kFour[] = {{"P_L_L_T", 58005}, {"P_T_L_R", 58007}, {"P_B_L_L", 58004}, {"P_R_L_B", 58006}};
        return LookUp(kFour, Read(dataMgr, "2Staple"));
    }
    return 0;
}

bool IsTwoOrThreeHoles(IDataMgr* dataMgr) {
    return IsSettingValue(dataMgr, "HolePunchingSettings", "2_Holes") ||
           IsSettingValue(dataMgr, "HolePunchingSettings", "3_Holes") ||
           IsSettingValue(dataMgr, "HolePunchingSettings", "2_3_Holes");
}

// Holes have no position setting here; they take the two-staple position. P_T_L_R gives 55190 for
// two or three holes and 55194 for four.
int PunchPosition(IDataMgr* dataMgr, bool fourHoles) {
    static const CodePicture kTwoThree[] = {{"P_L_L_T", 55189}, {"P_T_L_R", 55190}, {"P_B_L_L", 55191}, {"P_R_L_B", 55192}};
    static const CodePicture kFour[] = {{"P_L_L_T", 55193}, {"P_T_L_R", 55194}, {"P_B_L_L", 55195}, {"P_R_L_B", 55196}};
    const std::string position = Read(dataMgr, "2Staple");
    return fourHoles ? LookUp(kFour, position) : LookUp(kTwoThree, position);
}

}  // namespace

// A true result makes ZFoldSide answer left for both pictures.
bool IsMixSizeSecondPattern(IDataMgr* dataMgr) {
    return IsSettingValue(dataMgr, "pfsst_MixSizeSettingPattern", "Second") &&
           IsSettingValue(dataMgr, "FitToOrientation", "On") && IsSettingValue(dataMgr, "EnableMixSizePrint", "True");
}

// Precedence is folding, Z-folded half sheet, booklet, staples, collation. A branch once entered
// returns, so an unlisted value there does not fall through to a later picture.
int GetFinisherPictureA(IDataMgr* dataMgr, bool mixedSize) {
    // A folding setting that cannot be read counts as folding: the picture then stays empty
    // rather than showing staples that may not apply.
    if (!IsSettingValue(dataMgr, "FoldingType", "Off")) return FoldPicture(Read(dataMgr, "FoldingType"));
    if (IsSettingValue(dataMgr, "ZFoldHalfSheet", "On")) return ZFoldStaplePicture(dataMgr, mixedSize);
    if (!IsSettingValue(dataMgr, "BookletFinishing", "Off")) {
        const std::string booklet = Read(dataMgr, "BookletFinishing");
        return booklet == "Fold" ? 55680 : booklet == "FoldAndStaple" ? 55681 : 0;
    }
    if (!IsSettingValue(dataMgr, "StapleInMenu", "Off")) return StaplePicture(dataMgr, Read(dataMgr, "StapleInMenu"));
    // Collation is the last resort, shown only when there are no holes either; with holes, picture
    // B speaks alone.
    if (IsSettingValue(dataMgr, "PunchHoleInMenu", "None")) {
        const std::string collate = Read(dataMgr, "Collate");
        return collate == "On" ? 10022 : collate == "Off" ? 10023 : 0;
    }
    return 0;
}

// The Z-fold branch returns in every case, so a half sheet without a known side gets no picture
// rather than the holes of a flat sheet.
int GetFinisherPictureB(IDataMgr* dataMgr, bool mixedSize) {
    const bool noPunch = IsSettingValue(dataMgr, "PunchHoleInMenu", "None");
    if (IsSettingValue(dataMgr, "ZFoldHalfSheet", "On")) {
        const int side = ZFoldSide(dataMgr, mixedSize);
        if (IsTwoOrThreeHoles(dataMgr)) return noPunch ? 0 : BySide(side, 55248, 55249);
        if (IsSettingValue(dataMgr, "HolePunchingSettings", "2_4_Holes")) return noPunch ? 0 : BySide(side, 55250, 55251);
        return 0;
    }
    if (noPunch) return 0;
    if (IsTwoOrThreeHoles(dataMgr)) return PunchPosition(dataMgr, false);
    if (IsSettingValue(dataMgr, "HolePunchingSettings", "2_4_Holes")) return PunchPosition(dataMgr, true);
    // A coil punch has no hole-punching setting of its own; it is drawn as two or three holes.
    if (!IsSettingValue(dataMgr, "pfsst_FeatureSet", "KW") && IsSettingValue(dataMgr, "HolePunchingSettings", "None") &&
        IsSettingValue(dataMgr, "CoilPunch", "True")) {
        // Reached only when PunchHoleInMenu is something other than None, as noPunch has returned
        // above.
        return PunchPosition(dataMgr, false);
    }
    return 0;
}

bool CBitmapCtrl_FinisherSummaryA::NeedsRedraw(int, bool) { return true; }

int CBitmapCtrl_FinisherSummaryA::GetBitmapId() {
    // The flag must be renewed before the choice, as settings may have changed since the last
    // call.
    m_mixedSize = IsMixSizeSecondPattern(m_dataMgr);
    return GetFinisherPictureA(m_dataMgr, m_mixedSize);
}

bool CBitmapCtrl_FinisherSummaryB::NeedsRedraw(int, bool) { return true; }

int CBitmapCtrl_FinisherSummaryB::GetBitmapId() {
    // Kept separately from picture A's flag, so neither control depends on the other being
    // refreshed first.
    m_mixedSize = IsMixSizeSecondPattern(m_dataMgr);
    return GetFinisherPictureB(m_dataMgr, m_mixedSize);
}

}  // namespace Kwpf
