/*
 * Turns the job's finishing settings into header lines. Write in each item first asks a gate about
 * the job type and header kind, then reads the options it needs and translates their keywords into
 * the device's words by a table or a chain of comparisons. A keyword missing from such a table
 * leaves the line out instead of sending a guess. The items keep no results between calls; what
 * they find goes straight into the output text. AddFinishingPjlItems ties the classes to the ids
 * under which the header table makes them.
 */
#include "jobheader/pjlfinishing.h"

#include <algorithm>
#include <vector>

#include "base/strutil.h"
#include "constraints/csthandler.h"
#include "jobheader/pscomment.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// The punch and staple words are worked out in one place, by the item base; the items here ask
// a bare item that holds nothing but the manager.
enum class FinishingWord { StaplePosition, PunchPosition, PunchHoleCount };

bool GetFinishingWord(IDeviceModelMgr* manager, FinishingWord which, std::string& value) {
    // The helper item lives on the stack for one question only, so nothing carries over from one
    // call to the next.
    CPJLItem words(manager, nullptr);
    switch (which) {
        case FinishingWord::StaplePosition:
            return words.GetStaplePositionValue(value);
        case FinishingWord::PunchPosition:
            return words.GetPunchPositionValue(value);
        case FinishingWord::PunchHoleCount:
            return words.GetPunchHoleCountValue(value);
    }
    // Reached only by a value outside the enumerators; false then makes the caller write nothing.
    return false;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// FINISH is a summary. A finisher of "None" answers NONE before the single functions are looked
// at; otherwise one function away from its neutral option is enough for ON. With stapling "Off",
// punching "None" and FoldingType at "BiFoldSingleInside", the third entry makes it ON.
void CPJLItem_FINISH::Write(std::string& out) {
    std::string finisher;
    if (!PassesStandardGate() || !Read("Finisher", finisher)) {
        return;
    }
    if (finisher == "None") {
        WritePjlSet(out, "FINISH", "NONE", false);
        return;
    }
    // The neutral keyword differs by feature: punching rests at "None", the others at "Off". An
    // entry with the wrong neutral word would report ON for a function that is idle.
    static const struct {
        const char* feature;
        const char* neutral;
    } kFinishing[] = {
        {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"}, {"FoldingType", "Off"}, {"ZFoldHalfSheet", "Off"},
    };
    bool used = false;
    for (const auto& entry : kFinishing) {
        std::string value;
        // A feature that cannot be read counts as unused, so it cannot turn FINISH on by itself.
        if (Read(entry.feature, value) && value != entry.neutral) {
            used = true;
        }
    }
    WritePjlSet(out, "FINISH", used ? "ON" : "NONE", false);
}

void CPJLItem_STAPLE::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    // Stapling in the fold is chosen through the folding option, so this is tested before the
    // staple position; SADDLE goes out whatever position is set.
    if (IsSetting("FoldingType", "BiFoldAndStapleMultiple")) {
        WritePjlSet(out, "STAPLE", "SADDLE", false);
        return;
    }
    std::string position;
    if (GetFinishingWord(manager_, FinishingWord::StaplePosition, position)) {
        WritePjlSet(out, "STAPLE", position, false);
    }
}

void CPJLItem_PUNCH::Write(std::string& out) {
    std::string position;
    // The gate comes first, so the position is not worked out for a job that will not carry it.
    if (PassesStandardGate() && GetFinishingWord(manager_, FinishingWord::PunchPosition, position)) {
        WritePjlSet(out, "PUNCH", position, false);
    }
}

void CPJLItem_PNHN::Write(std::string& out) {
    std::string holes;
    // Position and hole count are asked for separately, so PNHN can be written or left out
    // independently of PUNCH.
    if (PassesStandardGate() && GetFinishingWord(manager_, FinishingWord::PunchHoleCount, holes)) {
        WriteJobAttr(out, "PNHN", holes);
    }
}

void CPJLItem_FOLD::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string half;
    std::string orientation;
    // The half-sheet Z fold wins over FoldingType: "On" with "LeftBind" writes ZFOLDLEFT and
    // FoldingType is not read. With another orientation, or when one of the two settings cannot be
    // read, the code falls through to the table below.
    if (Read("ZFoldHalfSheet", half) && Read("ZFoldHalfSheetOrientation", orientation) && half == "On") {
        if (orientation == "LeftBind") {
            WriteJobAttr(out, "FOLD", "ZFOLDLEFT");
            return;
        }
        if (orientation == "RightBind") {
            WriteJobAttr(out, "FOLD", "ZFOLDRIGHT");
            return;
        }
    }
    // Options are matched letter for letter, "BiFoldMutiple" included, and CPJLItem_BKTP tests the
    // same spelling. The stapled and unstapled multiple folds share one FOLD value; the difference
    // between them is told by STAPLE.
    static const struct {
        const char* option;
        const char* value;
    } kFolds[] = {
        {"Off", "OFF"},
        {"BiFoldSingleInside", "BIFOLDINSIDE"},
        {"BiFoldSingleOutside", "BIFOLDOUTSIDE"},
        {"BiFoldMutiple", "BIFOLDMULTIOUTSIDE"},
        {"BiFoldAndStapleMultiple", "BIFOLDMULTIOUTSIDE"},
        {"CTriFoldSingleInside", "LETTERCFOLDINSIDE"},
        {"CTriFoldSingleOutside", "LETTERCFOLDOUTSIDE"},
        {"ZTriFoldSingleInside", "LETTERZFOLDINSIDE"},
        {"ZTriFoldSingleOutside", "LETTERZFOLDOUTSIDE"},
    };
    std::string folding;
    if (!Read("FoldingType", folding)) {
        return;
    }
    for (const auto& fold : kFolds) {
        if (folding == fold.option) {
            WriteJobAttr(out, "FOLD", fold.value);
            return;
        }
    }
}

void CPJLItem_BKLT::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    // Only a layout that was read and is not "Booklet" switches the booklet off. An unreadable
    // layout goes on to the next tests, and the same holds for BookletFinishing.
    if (Read("PageLayout", value) && value != "Booklet") {
        WriteJobAttr(out, "BKLT", "OFF");
        return;
    }
    if (Read("BookletFinishing", value) && value == "Off") {
        WriteJobAttr(out, "BKLT", "OFF");
        return;
    }
    if (!Read("Divide", value)) {
        return;
    }
    if (value == "NoSubsets") {
        WriteJobAttr(out, "BKLT", "NONEDIVIDE");
    } else if (value == "AutoSubsets") {
        WriteJobAttr(out, "BKLT", "AUTODIVIDE");
    } else if (value == "CustomSubsets") {
        WriteJobAttr(out, "BKLT", "MANUALDIVIDE");
    }
}

// CPJLItem_BKLT makes the same two tests but answers them with OFF; items behind this gate stay
// silent instead.
bool CPJLBookletItem::PassesBookletGate() {
    if (!PassesStandardGate()) {
        return false;
    }
    std::string value;
    if (Read("PageLayout", value) && value != "Booklet") {
        return false;
    }
    return !(Read("BookletFinishing", value) && value == "Off");
}

void CPJLItem_BKDN::Write(std::string& out) {
    std::string divide;
    if (!PassesBookletGate() || !Read("Divide", divide)) {
        return;
    }
    if (divide == "AutoSubsets") {
        // The keyword carries the number after its last underscore ("Max_15").
        std::string maximum;
        if (Read("MaxBookletNumber", maximum)) {
            const size_t underscore = maximum.rfind('_');
            // "Max_15" has its underscore at index 3, so the text from index 4, "15", is written.
            // A keyword without an underscore writes nothing, since the whole word is no number.
            if (underscore != std::string::npos) {
                WriteJobAttr(out, "BKDN", maximum.substr(underscore + 1));
            }
        }
    } else if (divide == "CustomSubsets") {
        int sheets = 0;
        if (!ReadInt("SheetsPerSubsets", sheets)) {
            return;
        }
        // The device's field holds two characters; a count that needs more is not cut to a
        // different number but left out.
        const std::string text = std::to_string(sheets);
        // 99 is written as it stands; 100 has three characters and is left out.
        if (text.size() <= 2) {
            WriteJobAttr(out, "BKDN", text);
        }
    }
}

// Goes through the booklet gate, so an edge is told only where a booklet may be made; an edge
// other than the two below writes nothing.
void CPJLItem_BKSG::Write(std::string& out) {
    std::string edge;
    if (!PassesBookletGate() || !Read("BindEdge", edge)) {
        return;
    }
    if (edge == "LeftTop") {
        WriteJobAttr(out, "BKSG", "LEFT");
    } else if (edge == "RightBottom") {
        WriteJobAttr(out, "BKSG", "RIGHT");
    }
}

void CPJLItem_BKTP::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    if (Read("PageLayout", value) && value != "Booklet") {
        return;
    }
    // Layout and subset mode may be unreadable and still pass, but FoldingType below must be read
    // and must be one of the two multiple folds.
    if (Read("Divide", value) && value != "AutoSubsets") {
        return;
    }
    if (!Read("FoldingType", value) || (value != "BiFoldMutiple" && value != "BiFoldAndStapleMultiple")) {
        return;
    }
    // The count belongs to the maker; without one there is nothing to tell.
    const auto* count = static_cast<const int32_t*>(extraData_);
    if (!count) {
        return;
    }
    WriteJobAttr(out, "BKTP", std::to_string(*count));
}

void CPJLItem_TRMR::Write(std::string& out) {
    std::string trim;
    if (!PassesJobGate() || !Read("BookletTrim", trim)) {
        return;
    }
    if (trim == "Off") {
        WriteJobAttr(out, "TRMR", "0");
        return;
    }
    const int32_t width = GetTrimmedWidth();
    // GetTrimmedWidth also returns 0 for a failed read, so 0 and negative widths are left out; "0"
    // goes out only when trimming is "Off".
    if (width > 0) {
        WriteJobAttr(out, "TRMR", std::to_string(width));
    }
}

int32_t CPJLItem_TRMR::GetTrimmedWidth() {
    std::string sizeFeature;
    std::string size;
    // The size is read in two steps: the option of "StandardPaperSize" is itself the name of a
    // feature, and the option of that feature is the size. The dimension is then looked up under
    // "PaperSize", whichever feature named it.
    if (!manager_ || !Read("StandardPaperSize", sizeFeature) || !Read(sizeFeature.c_str(), size)) {
        return 0;
    }
    std::vector<std::string> dimension;
    if (FAILED(manager_->GetOptionAttributeList("PaperSize", size, "PaperDimension", dimension)) ||
        dimension.size() < 2) {
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    int trimWidth = 0;
    if (!ParseSignedDecimalA(dimension[0].c_str(), &width) || !ParseSignedDecimalA(dimension[1].c_str(), &height) ||
        !ReadInt("TrimWidth", trimWidth)) {
        return 0;
    }
    // Micrometres to tenths of a millimetre, rounded half up; wide enough for any input.
    const int64_t longEdge = (static_cast<int64_t>(std::max(width, height)) + 50) / 100;
    // Half of 2970 is 1485, and a trim width of 30 leaves 1455. The trim width is subtracted
    // unconverted, so it has to be in tenths of a millimetre too; an odd long edge loses its half
    // unit in the division.
    const int64_t result = longEdge / 2 - trimWidth;
    // An extreme trim width can push the difference outside 32 bits; clamping keeps the cast from
    // changing its sign.
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

void CPJLItem_SQFD::Write(std::string& out) {
    std::string fold;
    if (!PassesJobGate() || !Read("SquareFold", fold)) {
        return;
    }
    if (fold == "Off") {
        WriteJobAttr(out, "SQFD", "OFF");
        return;
    }
    // Strength is read only when the fold is not "Off". A strength missing from this table writes
    // no SQFD at all, not a default level.
    static const struct {
        const char* option;
        const char* value;
    } kStrengths[] = {
        {"Stronger", "LEVEL5"}, {"Strong", "LEVEL4"}, {"Normal", "LEVEL3"}, {"Weak", "LEVEL2"}, {"Weaker", "LEVEL1"},
    };
    std::string strength;
    if (!Read("Strength", strength)) {
        return;
    }
    for (const auto& entry : kStrengths) {
        if (strength == entry.option) {
            WriteJobAttr(out, "SQFD", entry.value);
            return;
        }
    }
}

bool CPJLItem_JOBOFFSET::IsInMacroList(const char* macro, const std::string& value, bool& evaluated) {
    std::vector<std::string> list;
    evaluated = manager_ && EvaluateConstraintMacro(manager_->GetDeviceDescription(), manager_, macro, "", list);
    // Only a list that was really evaluated can say no. The empty list of a failed evaluation
    // would otherwise rule out every value.
    return !evaluated || Contains(list, value);
}

// Starts from "possible" and lets each test only take it away, so the order of the tests does not
// matter and a setting that cannot be read is no obstacle.
bool CPJLItem_JOBOFFSET::CanOffset() {
    bool possible = true;
    bool evaluated = false;
    std::string value;
    if (Read("InputBin", value)) {
        std::string type;
        // The input bin only decides which paper type counts: the bypass has its own feature, and
        // the other bins share "PaperType".
        if (Read(value == "Bypass" ? "BypassPaperType" : "PaperType", type) &&
            !IsInMacroList("@CM_PaperType_CanOffset_OutputMethod", type, evaluated)) {
            possible = false;
        }
    }
    if (Read("OutputPaperSize", value)) {
        bool known = true;
        if (value == "SameAsPaperSize") {
            // "SameAsPaperSize" is no size the macro list could hold, so the real size replaces
            // it. If that read fails, value is empty and the list test must be skipped, or the
            // empty text would count as a size that cannot be offset.
            known = Read("PaperSize", value);
        }
        if (known && !IsInMacroList("@CM_PaperSize_CanOffset_OutputMethod", value, evaluated)) {
            possible = false;
        }
    }
    if (Read("BookletFinishing", value) && value != "Off") {
        possible = false;
    }
    if (Read("FoldingType", value) && value != "Off") {
        possible = false;
    }
    if (Read("OutputBin", value) && value == "SideTray") {
        possible = false;
    }
    return possible;
}

void CPJLItem_JOBOFFSET::Write(std::string& out) {
    if (!PassesJobGate()) {
        return;
    }
    // When offsetting is ruled out, OFF and a shift of 0 are written without looking at
    // OffsetStacking, so a stacking choice left in the settings has no effect.
    if (!CanOffset()) {
        WritePjlSet(out, "JOBOFFSET", "OFF", false);
        WriteJobAttr(out, "OCSN", "0");
        return;
    }
    std::string stacking;
    if (!Read("OffsetStacking", stacking)) {
        return;
    }
    std::string shift;
    // Pages and collated copies each have their own shift setting, sent as OCSN next to the mode.
    // "OffsetPerSet" and "OffsetPerJob" send the mode alone, and an unknown keyword sends neither.
    if (stacking == "OffsetPerPage") {
        WritePjlSet(out, "JOBOFFSET", "PAGES", false);
        Read("PageOffset", shift);
        WriteJobAttr(out, "OCSN", shift);
    } else if (stacking == "OffsetPerCollate") {
        WritePjlSet(out, "JOBOFFSET", "COPIES", false);
        Read("CollateOffset", shift);
        WriteJobAttr(out, "OCSN", shift);
    } else if (stacking == "None") {
        WritePjlSet(out, "JOBOFFSET", "OFF", false);
        WriteJobAttr(out, "OCSN", "0");
    } else if (stacking == "OffsetPerSet") {
        WritePjlSet(out, "JOBOFFSET", "SET", false);
    } else if (stacking == "OffsetPerJob") {
        WritePjlSet(out, "JOBOFFSET", "ON", false);
    }
}

// JobOffset_OCSN is one id for one class that writes two keys; they stay in one item because both
// depend on the same CanOffset answer.
void AddFinishingPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::JobOffset_OCSN, &MakePjlItem<CPJLItem_JOBOFFSET>);
    table.Register(PjlItemId::TRMR, &MakePjlItem<CPJLItem_TRMR>);
    table.Register(PjlItemId::SQFD, &MakePjlItem<CPJLItem_SQFD>);
    table.Register(PjlItemId::BKTP, &MakePjlItem<CPJLItem_BKTP>);
    table.Register(PjlItemId::FINISH, &MakePjlItem<CPJLItem_FINISH>);
    table.Register(PjlItemId::STAPLE, &MakePjlItem<CPJLItem_STAPLE>);
    table.Register(PjlItemId::PUNCH, &MakePjlItem<CPJLItem_PUNCH>);
    table.Register(PjlItemId::PNHN, &MakePjlItem<CPJLItem_PNHN>);
    table.Register(PjlItemId::FOLD, &MakePjlItem<CPJLItem_FOLD>);
    table.Register(PjlItemId::BKSG, &MakePjlItem<CPJLItem_BKSG>);
    table.Register(PjlItemId::BKLT, &MakePjlItem<CPJLItem_BKLT>);
    table.Register(PjlItemId::BKDN, &MakePjlItem<CPJLItem_BKDN>);
}

}  // namespace Kwpf
