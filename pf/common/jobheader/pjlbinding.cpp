/*
 * Writes the header attributes of a perfect-bound book: the body block, the cover and the fine
 * adjustments. Write first checks the job gate and the enabling setting, then gathers all sizes,
 * size kinds, the cut method and the binding position into members. The three writing steps read
 * those members, so they must run after a successful gathering. The cut method and the binding
 * edge steer most of the choices, including the signs and the order of the adjustment values.
 */
#include "jobheader/pjlbinding.h"
#include "jobheader/pjlwords.h"

#include <algorithm>
#include <vector>

#include "constraints/csthandler.h"
#include "jobheader/pjlmedia.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Each row pairs a setting value with the device's word; "Auto" becomes UNSPECIFIED here, but AUTO
// in the tray table.
const PjlWord kCoverColors[] = {
    {"White", "WHITE"},       {"Blue", "BLUE"},         {"Yellow", "YELLOW"},     {"Green", "GREEN"},
    {"Pink", "PINK"},         {"Clear", "CLEAR"},       {"Ivory", "IVORY"},       {"Gray", "GRAY"},
    {"Buff", "BUFF"},         {"Goldenrod", "GOLDENROD"}, {"Red", "RED"},         {"Orange", "ORANGE"},
    {"Custom01", "CUSTOM1"},  {"Custom02", "CUSTOM2"},  {"Custom03", "CUSTOM3"},  {"Custom04", "CUSTOM4"},
    {"Custom05", "CUSTOM5"},  {"Other", "OTHER"},       {"Auto", "UNSPECIFIED"},
};

// Variants of one tray share a device word: Tray3 and Tray3HC both give INTRAY3. The bypass is
// INTRAY5.
const PjlWord kCoverTrays[] = {
    {"Auto", "AUTO"},          {"Tray1", "INTRAY1"},        {"Tray2", "INTRAY2"},
    {"Tray3", "INTRAY3"},      {"Tray3HC", "INTRAY3"},      {"Tray4", "INTRAY4"},
    {"Tray4HC", "INTRAY4"},    {"Bypass", "INTRAY5"},       {"Tray6", "INTRAY6"},
    {"Tray6A3", "INTRAY6"},    {"Tray6HCF2", "INTRAY6"},    {"Tray6A3HCF35", "INTRAY6"},
    {"Tray6A3HCF31", "INTRAY6"}, {"Tray7", "INTRAY7"},      {"Tray7A3", "INTRAY7"},
    {"PerfectBindingTray", "INTRAY9"},
};

const PjlWord kCoverPrinting[] = {
    {"None", "OFF"}, {"FrontOnly", "OUTSIDE"}, {"BackOnly", "INSIDE"}, {"Both", "BOTH"},
};

const PjlWord kBindingEdges[] = {
    {"LeftBind", "LEFT"}, {"TopBind", "TOP"}, {"RightBind", "RIGHT"},
};

}  // namespace

void CPJLItem_PerfectBinding::Write(std::string& out) {
    // The gathering comes last and before any output, so a setting that cannot be read leaves out
    // the whole group, not half of it.
    if (!PassesJobGate() || !IsSetting("EnablePerfectBinding", "True") || !GatherSettings()) {
        return;
    }
    WriteBookBlock(out);
    WriteCover(out);
    WriteAdjustments(out);
}

bool CPJLItem_PerfectBinding::GetSizeKind(const char* feature, const char* macro, std::string& kind) {
    std::string size;
    if (!manager_ || !Read(feature, size)) {
        return false;
    }
    std::vector<std::string> formal;
    // A macro that cannot be evaluated is a failure, not a custom size; kind is then left as it
    // was.
    if (!EvaluateConstraintMacro(manager_->GetDeviceDescription(), manager_, macro, "", formal)) {
        return false;
    }
    // The macro yields the list of fixed sizes; a size found in it is FORMALSIZE, and one outside
    // it is CUSTOM.
    kind = std::find(formal.begin(), formal.end(), size) != formal.end() ? "FORMALSIZE" : "CUSTOM";
    return true;
}

// Stops at the first setting that fails, so the members may be partly filled and must not be used
// after false.
bool CPJLItem_PerfectBinding::GatherSettings() {
    return GetSizeKind("FinishingSize", "@CM_PaperSize_Fixed_PerfectBinding_FinishingPaper", finishingKind_) &&
           GetSizeKind("BodyPaperSize", "@CM_PaperSize_Fixed_PerfectBinding_BodyPaper", bodyKind_) &&
           GetSizeKind("CoverPaperSize", "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", coverKind_) &&
           GetPaperDimensionSorted(manager_, "FinishingSize", finishingSize_) &&
           GetPaperDimensionSorted(manager_, "BodyPaperSize", bodySize_) &&
           GetPaperDimensionSorted(manager_, "CoverPaperSize", coverSize_) && Read("CutMethod", cutMethod_) &&
           Read("BindingPosition", bindingPosition_);
}

void CPJLItem_PerfectBinding::WriteNumber(std::string& out, const char* key, int64_t value) {
    WriteJobAttr(out, key, std::to_string(value));
}

void CPJLItem_PerfectBinding::WriteBookBlock(std::string& out) {
    // An unknown edge still writes PBRE, with an empty value.
    const char* edge = FindPjlWord(kBindingEdges, bindingPosition_);
    WriteJobAttr(out, "PBRE", edge ? edge : "");

    if (cutMethod_ == "Auto") {
        // Trimmed where the finished book is smaller than the body.
        std::string trim;
        // When no trimming mode results, PBTC is left out; an unknown cut method below writes it
        // empty instead.
        if (GetFullBleedMode(bodySize_, finishingSize_, trim)) {
            WriteJobAttr(out, "PBTC", trim);
        }
    } else if (cutMethod_ == "CutMinForeEdge") {
        WriteJobAttr(out, "PBTC", "FACE");
    } else if (cutMethod_ == "CutMinThreeEdges") {
        WriteJobAttr(out, "PBTC", "FULLBLEED");
    } else {
        WriteJobAttr(out, "PBTC", "");
    }

    WriteJobAttr(out, "PBBP", bodyKind_);
    // The sizes come sorted, so index 0 is the short side, written as the width, and index 1 the
    // long side, written as the height.
    WriteNumber(out, "PBBW", bodySize_[0]);
    WriteNumber(out, "PBBH", bodySize_[1]);
    WriteJobAttr(out, "PBTP", finishingKind_);
    WriteNumber(out, "PBTW", finishingSize_[0]);
    WriteNumber(out, "PBTH", finishingSize_[1]);
}

void CPJLItem_PerfectBinding::WriteCover(std::string& out) {
    std::string value;
    if (Read("CoverPaperPrintingOptions", value)) {
        // An unknown value leaves the line out, as it does for the cover's media and colour below.
        if (const char* printing = FindPjlWord(kCoverPrinting, value)) {
            WriteJobAttr(out, "PBCI", printing);
        }
    }
    // The device takes the cover's short side as PBCH and its long side as PBCW, the other way
    // round from the book block's lines.
    WriteJobAttr(out, "PBCP", coverKind_);
    WriteNumber(out, "PBCH", coverSize_[0]);
    WriteNumber(out, "PBCW", coverSize_[1]);
    if (Read("CoverPaperType", value)) {
        // The cover takes the media of the job's paper types.
        if (const char* media = FindPjlMedia(value, false)) {
            WriteJobAttr(out, "PBCQ", media);
        }
    }
    if (Read("CoverPaperColor", value)) {
        if (const char* colour = FindPjlWord(kCoverColors, value)) {
            WriteJobAttr(out, "PBCC", colour);
        }
    }
    if (Read("CoverPaperTray", value)) {
        // Unlike those, an unknown tray writes PBCT with an empty value; only an unreadable
        // setting leaves it out.
        const char* tray = FindPjlWord(kCoverTrays, value);
        WriteJobAttr(out, "PBCT", tray ? tray : "");
    }
}

// Each adjustment has its own switch, and one that is off or unreadable does not stop the others.
// Where two values belong together, both must be readable or neither is written.
void CPJLItem_PerfectBinding::WriteAdjustments(std::string& out) {
    const bool right = IsRightBind();
    std::string first;
    std::string second;

    if (IsSetting("EnableFinishingSizeShift", "True") && Read("FinishingSizeShift_HeadTail", first) &&
        Read("FinishingSizeShift_Fore", second)) {
        WriteJobAttr(out, "PBAH", first);
        WriteJobAttr(out, "PBAW", second);
    }

    // The image moves with the binding edge; with automatic cutting also by half of what is cut
    // off the fore edge.
    const int64_t a = cutMethod_ == "Auto" ? (static_cast<int64_t>(bodySize_[0]) - finishingSize_[0]) / 2 : 0;
    // These stay 0 when the image shift is switched off, and the four lines are still written,
    // because automatic cutting may move the image by itself. Only a shift that is switched on but
    // cannot be read leaves them out.
    int height = 0;
    int width = 0;
    bool readable = true;
    if (IsSetting("EnableImagePositionShift", "True")) {
        readable = ReadInt("ImagePositionShift_Height", height) && ReadInt("ImagePositionShift_Width", width);
    }
    if (readable) {
        int64_t x = 0;
        int64_t y = 0;
        // With automatic cutting, a body 2160 wide and a finished width of 2100 give a = 30. For a
        // width shift of 10 and a height shift of 5, right binding gives x = 40, y = 5 and left
        // binding x = -20, y = 5. Other positions give x = -35, y = 10, since there the height
        // shift runs along x.
        if (right) {
            x = width + a;
            y = height;
        } else if (bindingPosition_ == "LeftBind") {
            x = width - a;
            y = height;
        } else {
            x = -(height + a);
            y = width;
        }
        // The second value of the pair mirrors the first in x only: x = 40, y = 5 writes 40, -40,
        // 5 and 5.
        WriteNumber(out, "ISXO", x);
        WriteNumber(out, "ISXT", -x);
        WriteNumber(out, "ISYO", y);
        WriteNumber(out, "ISYT", y);
    }

    if (IsSetting("EnableTrimAngleShift_HeadTail", "True") && Read("TrimAngleShift_Head", first) &&
        Read("TrimAngleShift_Tail", second)) {
        // Right binding exchanges head and tail: head 3 and tail 7 write PBAT 7 and PBAB 3, other
        // edges PBAT 3 and PBAB 7.
        WriteJobAttr(out, "PBAT", right ? second : first);
        WriteJobAttr(out, "PBAB", right ? first : second);
    }
    int number = 0;
    if (IsSetting("EnableTrimAngleShift_Fore", "True") && ReadInt("TrimAngleShift_Fore", number)) {
        // Right binding reverses the sign. The value is widened before it is negated, because the
        // smallest int has no positive counterpart.
        WriteNumber(out, "PBAF", right ? -static_cast<int64_t>(number) : number);
    }

    if (IsSetting("EnableTrimPositionShift", "True") && ReadInt("TrimPositionShift_HeadTail", number)) {
        WriteNumber(out, "PBAV", right ? -static_cast<int64_t>(number) : number);
    }

    int vertical = 0;
    int horizontal = 0;
    if (IsSetting("EnableCoverPositionShift", "True") && ReadInt("CoverPositionShift_Vertical", vertical) &&
        ReadInt("CoverPositionShift_Horizontal", horizontal)) {
        // Widened for the same reason, as the branches below negate them.
        const int64_t v = vertical;
        const int64_t h = horizontal;
        // The cover's axes turn with the edge. Vertical 3 and horizontal 8 give PBAX 8, PBAY -3
        // for left binding; PBAX -3, PBAY -8 for top binding; and PBAX -8, PBAY 3 for the rest.
        if (bindingPosition_ == "LeftBind") {
            WriteNumber(out, "PBAX", h);
            WriteNumber(out, "PBAY", -v);
        } else if (bindingPosition_ == "TopBind") {
            WriteNumber(out, "PBAX", -v);
            WriteNumber(out, "PBAY", -h);
        } else {
            WriteNumber(out, "PBAX", -h);
            WriteNumber(out, "PBAY", v);
        }
    }
}

// Hands the table a pointer to the maker function, so no item is built here.
void AddPerfectBindingPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::PerfectBinding, &MakePjlItem<CPJLItem_PerfectBinding>);
}

}  // namespace Kwpf
