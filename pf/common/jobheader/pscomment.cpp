/*
 * Builds the block of "@PJL COMMENT KWJOBINFO" lines that describes a job in its header, and turns
 * staple and punch settings into position words. Write reads options by name from the device model
 * manager and passes the translated words to WriteLine, which appends them to the caller's string.
 * Line order follows the order of its calls, and a setting that can't be read usually costs only
 * its own line. The CPJLItem methods in the second half choose positions from mixed-size,
 * orientation and layout settings; WriteExtension uses them for its optional lines.
 */
#include "jobheader/pscomment.h"

#include <initializer_list>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Compares whole strings by content and case, so "2up" does not match "2Up", and an empty value
// matches none of the lists used here.
bool IsOneOf(const std::string& value, std::initializer_list<const char*> list) {
    for (const char* entry : list) {
        if (value == entry) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// A setting read for the punch and staple words, which need nothing but the manager.
bool ReadSetting(IDeviceModelMgr* manager, const char* feature, std::string& value) {
    // The CPJLItem methods below can't call Read, which belongs to CPJLItem_KWJOBINFO, so this
    // repeats its contract: false and an empty value on a null manager or a failed call.
    value.clear();
    if (!manager || FAILED(manager->GetOptionString(feature, value))) {
        value.clear();
        return false;
    }
    return true;
}

}  // namespace

// Clears the value before the call and again on failure, so a caller that reuses one string never
// sees the previous setting's text. Some callers rely on this and ignore the result, testing the
// empty string instead.
bool CPJLItem_KWJOBINFO::Read(const char* feature, std::string& value) {
    value.clear();
    if (!manager_ || FAILED(manager_->GetOptionString(feature, value))) {
        value.clear();
        return false;
    }
    return true;
}

// The value passes through SanitizePjlValue and goes in as a %s argument, so a percent sign in a
// setting is not taken as a format directive. JOBCOPIES with 3 gives "@PJL COMMENT KWJOBINFO
// JOBCOPIES=3".
void CPJLItem_KWJOBINFO::WriteLine(std::string& out, const char* key, const std::string& value) {
    AppendLine(out, "@PJL COMMENT KWJOBINFO %s=%s", key, SanitizePjlValue(value).c_str());
}

// Emits nothing for the PCL and ZRN kinds. For the rest, the VERSION line comes before BEGIN, and
// BEGIN and END are written even when every setting between them fails to read.
void CPJLItem_KWJOBINFO::Write(std::string& out) {
    if (pdlKind_ == PDL_KIND_PCL || pdlKind_ == PDL_KIND_ZRN) {
        return;
    }
    WriteLine(out, "VERSION", "1.5.0");
    AppendLine(out, "%s", "@PJL COMMENT KWJOBINFO BEGIN");

    std::string value;
    if (Read("OutputPSLevel", value)) {
        WriteLine(out, "PDLTYPE", "PDL[POSTSCRIPT]:VERSION[" + value + "]");
    }
    // Stays false when JobType can't be read, so such a job gets no JOBTYPE line but is otherwise
    // described as a normal print.
    bool special = false;
    if (Read("JobType", value)) {
        std::string type = "PRINT";
        if (value == "Fax") {
            type = "DIRECTFAX";
        } else if (value == "Form") {
            type = "FORMREGISTRATION";
        }
        special = type != "PRINT";
        WriteLine(out, "JOBTYPE", type);
    }
    // Fax and form jobs skip copies, duplex, booklet, staple and punch, but still report colour
    // mode and N-up.
    if (!special) {
        WriteCopies(out);
        WriteDuplexType(out);
    }
    WriteColorMode(out);
    WriteNup(out);
    if (!special) {
        WriteBookletType(out);
        if (Read("StapleInMenu", value)) {
            WriteLine(out, "STAPLE", value == "Off" ? "OFF" : "ON");
        }
        if (Read("PunchHoleInMenu", value)) {
            WriteLine(out, "PUNCH", value == "None" ? "OFF" : "ON");
        }
    }
    if (IsSetting("pfsst_PJLJobInfoCommentExtention", "On")) {
        WriteExtension(out);
    }
    AppendLine(out, "%s", "@PJL COMMENT KWJOBINFO END");
}

// Needs all three settings; if one can't be read, neither line is written. With Copies 3, Collate
// "Off" gives JOBCOPIES=1 and PAGECOPIES=3, while collating with DeviceCollate "True" gives 3 and
// 1. Collating without the device leaves both at 1.
void CPJLItem_KWJOBINFO::WriteCopies(std::string& out) {
    std::string copies;
    std::string collate;
    std::string deviceCollate;
    if (!Read("Copies", copies) || !Read("Collate", collate) || !Read("DeviceCollate", deviceCollate)) {
        return;
    }
    std::string jobCopies = "1";
    std::string pageCopies = "1";
    if (collate == "Off") {
        pageCopies = copies;
    } else if (deviceCollate == "True") {
        jobCopies = copies;
    }
    WriteLine(out, "JOBCOPIES", jobCopies);
    WriteLine(out, "PAGECOPIES", pageCopies);
}

void CPJLItem_KWJOBINFO::WriteDuplexType(std::string& out) {
    // Booklet layout is tested first and decides the word alone, so TUMBLE is written even if
    // Duplex says "None" or can't be read.
    if (IsSetting("BookletLayout", "On")) {
        WriteLine(out, "DUPLEXTYPE", "TUMBLE");
        return;
    }
    std::string duplex;
    if (!Read("Duplex", duplex)) {
        return;
    }
    if (duplex == "None") {
        WriteLine(out, "DUPLEXTYPE", "SIMPLEX");
    } else if (duplex == "DuplexLongEdge") {
        WriteLine(out, "DUPLEXTYPE", "DUPLEX");
    } else {
        WriteLine(out, "DUPLEXTYPE", "TUMBLE");
    }
}

void CPJLItem_KWJOBINFO::WriteColorMode(std::string& out) {
    std::string color;
    if (!Read("OutputColor", color)) {
        return;
    }
    if (color == "Auto") {
        WriteLine(out, "COLORMODE", "COLOR");
    } else if (color == "Gray") {
        WriteLine(out, "COLORMODE", "GRAYSCALE");
    } else if (IsOneOf(color, {"DualColorRed", "DualColorGreen", "DualColorBlue", "DualColorCyan", "DualColorMagenta",
                               "DualColorYellow"})) {
        WriteLine(out, "COLORMODE", "BICOLOR");
    } else {
        // Every option other than Auto, Gray and the six dual colours ends here, unknown ones
        // included.
        WriteLine(out, "COLORMODE", "UNICOLOR");
    }
}

void CPJLItem_KWJOBINFO::WriteNup(std::string& out) {
    static const struct {
        const char* option;
        const char* value;
    } kNup[] = {{"2Up", "2"}, {"4Up", "4"}, {"6Up", "6"}, {"9Up", "9"}, {"16Up", "16"}};
    std::string nup;
    if (!Read("MultipleUp", nup)) {
        return;
    }
    for (const auto& entry : kNup) {
        if (nup == entry.option) {
            WriteLine(out, "NUP", entry.value);
            return;
        }
    }
    // An option outside the table, such as "None", still gets a line. Only an unreadable setting
    // leaves NUP out.
    WriteLine(out, "NUP", "1");
}

// Layouts other than "Booklet" give TYPE[NOBOOKLET] without looking at Divide. For a booklet, an
// unreadable Divide drops the whole line, whereas an unreadable threshold drops only the THRESHOLD
// part.
void CPJLItem_KWJOBINFO::WriteBookletType(std::string& out) {
    std::string layout;
    if (!Read("PageLayout", layout)) {
        return;
    }
    if (layout != "Booklet") {
        WriteLine(out, "BOOKLETTYPE", "TYPE[NOBOOKLET]");
        return;
    }
    std::string divide;
    if (!Read("Divide", divide)) {
        return;
    }
    std::string value;
    std::string threshold;
    if (divide == "AutoSubsets") {
        value = "TYPE[AUTODIVIDE]";
        if (Read("MaxBookletNumber", threshold)) {
            // The number follows the last underscore of the option: one ending in "_20" gives
            // TYPE[AUTODIVIDE]:THRESHOLD[20]. Without an underscore the type stands alone.
            // SheetsPerSubsets below is used whole.
            const size_t underscore = threshold.rfind('_');
            if (underscore != std::string::npos) {
                value += ":THRESHOLD[" + threshold.substr(underscore + 1) + "]";
            }
        }
    } else if (divide == "CustomSubsets") {
        value = "TYPE[MANUALDIVIDE]";
        if (Read("SheetsPerSubsets", threshold)) {
            value += ":THRESHOLD[" + threshold + "]";
        }
    } else {
        value = "TYPE[NONEDIVIDE]";
    }
    WriteLine(out, "BOOKLETTYPE", value);
}

// One string serves all the steps, which works because each helper or Read call replaces its
// content before it is tested. MIXEDSIZETYPE is the one line written unconditionally; the others
// disappear when their setting yields no usable word.
void CPJLItem_KWJOBINFO::WriteExtension(std::string& out) {
    std::string value = NupOrderValue();
    if (!value.empty()) {
        WriteLine(out, "NUPEX", value);
    }
    if (GetStaplePositionValue(value) && value != "NONE") {
        WriteLine(out, "STAPLEEX", value);
    }
    if (Read("FoldingType", value)) {
        WriteLine(out, "SADDLESTAPLE", value == "BiFoldAndStapleMultiple" ? "ON" : "OFF");
    }
    std::string holes;
    // The count is asked first and fails for "None" and for unlisted punch options, so the
    // position is looked up only when there are holes to report.
    if (GetPunchHoleCountValue(holes) && GetPunchPositionValue(value) && value != "NONE") {
        WriteLine(out, "PUNCHEX", "HOLES[" + holes + "]:LOCATION[" + value + "]");
    }
    value = OrientationValue();
    if (value != "UNKNOWN") {
        WriteLine(out, "ORIENTATION", value);
    }
    std::string mixed = "NONE";
    if (IsMixSizePrintEnabled()) {
        mixed = IsMixedSizePatternSecond() ? "TYPE2" : "TYPE1";
    }
    WriteLine(out, "MIXEDSIZETYPE", mixed);
    value = BindMarginValue();
    if (!value.empty() && value != "UNKNOWN") {
        WriteLine(out, "BINDMARGIN", value);
    }
}

// Returns an empty string, and so no NUPEX line, for posters, for layouts outside the two groups
// and for an order that the group doesn't list. 2-up accepts only the two Horz orders.
std::string CPJLItem_KWJOBINFO::NupOrderValue() {
    std::string nup;
    if (IsSetting("PageLayout", "Poster") || !Read("MultipleUp", nup)) {
        return std::string();
    }
    const bool twoUp = nup == "2Up";
    const bool larger = IsOneOf(nup, {"4Up", "6Up", "8Up", "9Up", "16Up", "32Up"});
    std::string order;
    if (!Read("ImageOrder", order)) {
        // With no readable ImageOrder, the word is the one "Regular_Horz" would give.
        return twoUp ? "RIGHTTODOWN" : larger ? "RIGHTTHENDOWN" : std::string();
    }
    if (twoUp) {
        return order == "Converse_Horz" ? "LEFTTOUP" : order == "Regular_Horz" ? "RIGHTTODOWN" : std::string();
    }
    if (larger) {
        if (order == "Regular_Horz") {
            return "RIGHTTHENDOWN";
        }
        if (order == "Regular_Vert") {
            return "DOWNTHENRIGHT";
        }
        if (order == "Converse_Horz") {
            return "LEFTTHENDOWN";
        }
        if (order == "Converse_Vert") {
            return "DOWNTHENLEFT";
        }
    }
    return std::string();
}

// Works in three steps: find the sheet's orientation from page orientation and N-up, adjust it for
// booklet binding, then swap it with its rotated counterpart if the image is rotated. UNKNOWN
// means that no word could be decided, and the caller then omits the line.
std::string CPJLItem_KWJOBINFO::OrientationValue() {
    std::string value = "UNKNOWN";
    std::string nup;
    std::string orientation;
    const bool nupRead = Read("MultipleUp", nup);
    const bool orientationRead = Read("Orientation", orientation);
    int nupClass = 0;
    if (nupRead) {
        // Layouts that keep the sheet in the page's orientation, and those that turn it.
        nupClass = IsOneOf(nup, {"None", "4Up", "9Up", "16Up"}) ? 1 : 2;
    }
    std::string sheet;
    if (orientationRead && nupClass != 0) {
        // Portrait with 4Up stays Portrait; Portrait with 2Up becomes Landscape, and Landscape
        // with 2Up becomes Portrait. The text stays empty if either setting was unreadable.
        sheet = (orientation == "Portrait" && nupClass == 1) || (orientation == "Landscape" && nupClass == 2)
                    ? "Portrait"
                    : "Landscape";
    }
    if (IsSetting("BookletLayout", "On")) {
        std::string taken;
        // A booklet without N-up uses the page orientation itself, otherwise the sheet computed
        // above. An empty result leaves nothing to bind, so UNKNOWN is returned at once.
        if (nupRead && nup == "None") {
            if (orientationRead) {
                taken = orientation;
            }
        } else {
            taken = sheet;
        }
        if (taken.empty()) {
            return value;
        }
        std::string edge;
        // The result can be ignored: a failed read leaves the edge empty, which matches neither
        // edge and keeps UNKNOWN.
        Read("BindEdge", edge);
        if (edge == "LeftTop") {
            value = taken == "Portrait" ? "LANDSCAPE" : taken == "Landscape" ? "ROTATEDPORTRAIT" : "UNKNOWN";
        } else if (edge == "RightBottom") {
            value = taken == "Portrait" ? "ROTATEDLANDSCAPE" : taken == "Landscape" ? "PORTRAIT" : "UNKNOWN";
        }
    } else if (nupRead && nup == "None") {
        if (orientationRead && orientation == "Portrait") {
            value = "PORTRAIT";
        } else if (orientationRead && orientation == "Landscape") {
            value = "LANDSCAPE";
        }
    } else if (sheet == "Portrait") {
        value = "PORTRAIT";
    } else if (sheet == "Landscape") {
        value = "LANDSCAPE";
    }
    std::string rotation;
    if (orientationRead && Read("ImageRotation", rotation)) {
        // The test uses the page's orientation, not the sheet's. Portrait pages printed 2Up give
        // LANDSCAPE, and an ImageRotation of "Portrait" still applies and makes it
        // ROTATEDLANDSCAPE. UNKNOWN passes through unchanged.
        const bool rotated = (orientation == "Portrait" && (rotation == "Portrait" || rotation == "All")) ||
                             (orientation == "Landscape" && (rotation == "Landscape" || rotation == "All"));
        if (rotated) {
            if (value == "PORTRAIT") {
                value = "ROTATEDPORTRAIT";
            } else if (value == "ROTATEDPORTRAIT") {
                value = "PORTRAIT";
            } else if (value == "LANDSCAPE") {
                value = "ROTATEDLANDSCAPE";
            } else if (value == "ROTATEDLANDSCAPE") {
                value = "LANDSCAPE";
            }
        }
    }
    return value;
}

// Portrait sides keep their names, while landscape sides are turned a quarter: Landscape_Top gives
// LEFT and Landscape_Right gives TOP. An empty string means the setting was unreadable, UNKNOWN
// that it was unlisted; the caller drops both.
std::string CPJLItem_KWJOBINFO::BindMarginValue() {
    std::string position;
    if (!Read("MarginShiftPosition", position)) {
        return std::string();
    }
    std::string value = "UNKNOWN";
    if (position == "NoShift") {
        value = "OFF";
    } else if (position == "Portrait_Left" || position == "Landscape_Top") {
        value = "LEFT";
    } else if (position == "Portrait_Right" || position == "Landscape_Bottom") {
        value = "RIGHT";
    } else if (position == "Landscape_Right" || position == "Portrait_Top") {
        value = "TOP";
    } else if (position == "Landscape_Left" || position == "Portrait_Bottom") {
        value = "BOTTOM";
    }
    std::string layout;
    // Checked last so that poster and booklet layouts override any shift found above, even an
    // unlisted one.
    if (Read("PageLayout", layout) && (layout == "Poster" || layout == "Booklet")) {
        value = "OFF";
    }
    return value;
}

// ---------------------------------------------------------------------------------------------
// Punch and staple words

bool CPJLItem::IsMixSizePrintEnabled() {
    return IsSetting("EnableMixSizePrint", "True");
}

bool CPJLItem::IsLargeMixedPageSize() {
    std::string size;
    return ReadSetting(manager_, "MixPageSize_RM", size) && IsOneOf(size, {"A3", "B4", "Tabloid", "8KAI", "8KAI_GCO"});
}

// Both settings must agree; the pattern alone does not select the second type.
bool CPJLItem::IsMixedSizePatternSecond() {
    return IsSetting("pfsst_MixSizeSettingPattern", "Second") && IsSetting("FitToOrientation", "On");
}

// An unreadable orientation counts as portrait. The listed layouts turn the sheet, so Portrait
// with 2Up returns false and Landscape with 2Up returns true.
bool CPJLItem::IsPortraitAfterNup() {
    std::string orientation;
    bool portrait = !ReadSetting(manager_, "Orientation", orientation) || orientation == "Portrait";
    std::string nup;
    if (ReadSetting(manager_, "MultipleUp", nup) && IsOneOf(nup, {"2Up", "6Up", "8Up", "32Up"})) {
        portrait = !portrait;
    }
    return portrait;
}

bool CPJLItem::GetPunchHoleCountValue(std::string& value) {
    value.clear();
    std::string punch;
    if (ReadSetting(manager_, "PunchHoleInMenu", punch)) {
        if (punch == "2Hole") {
            value = "TWO";
        } else if (punch == "3Hole") {
            value = "THREE";
        } else if (punch == "4Hole") {
            value = "FOUR";
        } else if (punch == "CoilPunch" || punch == "CoilPunchTab") {
            value = "COIL";
        }
    }
    return !value.empty();
}

// Tries the mixed-size rules first, then the edge named by the 2Staple pattern. Returns true with
// NONE when punching is off, so callers must check for that word as well as the result.
bool CPJLItem::GetPunchPositionValue(std::string& value) {
    value.clear();
    std::string punch;
    if (!ReadSetting(manager_, "PunchHoleInMenu", punch)) {
        return false;
    }
    if (punch == "None") {
        value = "NONE";
        return true;
    }
    std::string size;
    if (IsMixSizePrintEnabled() && ReadSetting(manager_, "MixPageSize_RM", size)) {
        if (IsLargeMixedPageSize()) {
            value = "LEFT";
            return true;
        }
        if (IsMixedSizePatternSecond()) {
            value = "TOP";
            return true;
        }
        std::string orientation;
        // If the orientation can't be read, control falls through to the 2Staple pattern below
        // instead of failing.
        if (ReadSetting(manager_, "Orientation", orientation)) {
            value = orientation == "Portrait" ? "TOP" : "BOTTOM";
            return true;
        }
    }
    std::string pattern;
    if (ReadSetting(manager_, "2Staple", pattern)) {
        if (pattern == "P_L_L_T") {
            value = "LEFT";
        } else if (pattern == "P_T_L_R") {
            value = "TOP";
        } else if (pattern == "P_B_L_L") {
            value = "BOTTOM";
        } else if (pattern == "P_R_L_B") {
            value = "RIGHT";
        }
    }
    return !value.empty();
}

// Returns true with NONE for "Off", and false when no position could be decided. Mixed-size jobs
// are settled entirely in their own branch and never reach the 1Staple and 2Staple patterns.
bool CPJLItem::GetStaplePositionValue(std::string& value) {
    value.clear();
    std::string staple;
    if (!ReadSetting(manager_, "StapleInMenu", staple)) {
        return false;
    }
    if (staple == "Off") {
        value = "NONE";
        return true;
    }
    if (IsMixSizePrintEnabled()) {
        const bool large = IsLargeMixedPageSize();
        if (IsMixedSizePatternSecond()) {
            std::string bind;
            // An unreadable BindPosition leaves the text empty and takes the same branch as any
            // value other than "Pattern1". With one staple, "Pattern1" gives TOPLEFT for a large
            // size and TOPRIGHT otherwise.
            ReadSetting(manager_, "BindPosition", bind);
            const bool one = staple == "Staple1";
            if (bind == "Pattern1") {
                value = large ? (one ? "TOPLEFT" : "LEFTDUAL") : (one ? "TOPRIGHT" : "TOPDUAL");
            } else {
                value = large ? (one ? "BOTTOMLEFT" : "LEFTDUAL") : (one ? "TOPLEFT" : "TOPDUAL");
            }
            return true;
        }
        std::string orientation;
        const bool orientationRead = ReadSetting(manager_, "Orientation", orientation);
        const bool portrait = orientation == "Portrait";
        if (staple == "Staple1") {
            if (orientationRead) {
                value = portrait ? "TOPLEFT" : "BOTTOMLEFT";
            }
        } else if (staple == "Staple2") {
            // A large size fixes the left edge, so the orientation matters, and must be readable,
            // only for the smaller sizes.
            if (large) {
                value = "LEFTDUAL";
            } else if (orientationRead) {
                value = portrait ? "TOPDUAL" : "BOTTOMDUAL";
            }
        } else if (staple == "Staple4") {
            if (large) {
                value = "LEFTQUAD";
            } else if (orientationRead) {
                value = portrait ? "TOPQUAD" : "BOTTOMQUAD";
            }
        }
        return !value.empty();
    }
    std::string pattern;
    if (staple == "Staple1") {
        if (ReadSetting(manager_, "1Staple", pattern)) {
            if (pattern == "P_TL_L_TL") {
                // The only pattern here whose corner depends on the sheet after N-up: a portrait
                // page gives TOPLEFT, but the same page at 2Up gives BOTTOMLEFT.
                value = IsPortraitAfterNup() ? "TOPLEFT" : "BOTTOMLEFT";
            } else if (pattern == "P_TL_L_TR") {
                value = "TOPLEFT";
            } else if (pattern == "P_BL_L_TL") {
                value = "BOTTOMLEFT";
            } else if (pattern == "P_TR_L_BR") {
                value = "TOPRIGHT";
            } else if (pattern == "P_BR_L_BL") {
                value = "BOTTOMRIGHT";
            }
        }
    } else if (staple == "Staple2" || staple == "Staple4") {
        // Two and four staples share the 2Staple pattern for the edge; the count changes only the
        // DUAL or QUAD ending.
        const bool quad = staple == "Staple4";
        if (ReadSetting(manager_, "2Staple", pattern)) {
            if (pattern == "P_L_L_T") {
                value = quad ? "LEFTQUAD" : "LEFTDUAL";
            } else if (pattern == "P_T_L_R") {
                value = quad ? "TOPQUAD" : "TOPDUAL";
            } else if (pattern == "P_B_L_L") {
                value = quad ? "BOTTOMQUAD" : "BOTTOMDUAL";
            } else if (pattern == "P_R_L_B") {
                value = quad ? "RIGHTQUAD" : "RIGHTDUAL";
            }
        }
    }
    return !value.empty();
}

void AddJobInfoCommentPjlItems(CPjlItemTable& table) {
    // Passes the address of the factory function rather than an item, so this call itself
    // constructs nothing.
    table.Register(PjlItemId::KwJobInfo, &MakePjlItem<CPJLItem_KWJOBINFO>);
}

}  // namespace Kwpf
