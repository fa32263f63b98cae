/*
 * Turns the user's paper settings into PJL header lines, with one item class for a keyword or a
 * pair of keywords that belong together. A Write first asks the gate inherited from CPJLGatedItem,
 * except in IEXT, which tests header kind and job type itself. It then reads option names,
 * translates them through a table or direct comparisons, and appends the result to the caller's
 * string. An option that cannot be read or is not recognised normally yields no line rather than a
 * guessed value. AddPaperPjlItems binds the classes to their ids in the item table.
 */
#include "jobheader/pjlmedia.h"
#include "jobheader/pjlwords.h"

#include <cstring>

#include "model/devicemodelmgr.h"

namespace Kwpf {

// The row count is part of the type declared in the header. An extra row does not compile, while a
// missing one leaves a null option at the end that the search would compare against. Different
// options may share a keyword, as Coated and Coated1 both give COATEDPAPER, so a keyword cannot be
// turned back into one option.
const std::array<PjlMediaRow, 91> PJLMediaTable = {{
    {"None", "OFF"},
    {"Bond", "HIGHQUALITY"},
    {"BondBackside", "HIGHQUALITYREV"},
    {"FineThick2", "FINETHICK2"},
    {"Plain", "NORMAL"},
    {"PlainS1", "NORMALS1"},
    {"PlainBackside", "USED"},
    {"PlainBacksideS1", "USEDS1"},
    {"Recycled", "RECYCLE"},
    {"RecycledS1", "RECYCLES1"},
    {"RecycledBackside", "RECYCLEREV"},
    {"Thin", "THIN"},
    {"Thick1", "THICK"},
    {"Thick1Backside", "THICKSIDE2"},
    {"Thick1S1", "THICKS1"},
    {"Thick1A", "THICK1A"},
    {"Thick1ABackside", "THICK1AREV"},
    {"Thick1B", "THICK1B"},
    {"Thick1BBackside", "THICK1BREV"},
    {"Thick1C", "THICK1C"},
    {"Thick1CBackside", "THICK1CREV"},
    {"Thick1S", "THICK1S"},
    {"Thick1SBackside", "THICK1SREV"},
    {"Thick2", "SUPERTHICK"},
    {"Thick2Backside", "SUPERTHICKSIDE2"},
    {"Thick2S1", "SUPERTHICKS1"},
    {"Thick2A", "THICK2A"},
    {"Thick2ABackside", "THICK2AREV"},
    {"Thick2B", "THICK2B"},
    {"Thick2BBackside", "THICK2BREV"},
    {"Thick2C", "THICK2C"},
    {"Thick2CBackside", "THICK2CREV"},
    {"Thick2D", "THICK2D"},
    {"Thick2DBackside", "THICK2DREV"},
    {"Thick2S", "THICK2S"},
    {"Thick2SBackside", "THICK2SREV"},
    {"Thick3", "THICK3"},
    {"Thick3Backside", "THICK3REV"},
    {"Thick4", "THICK4"},
    {"Thick4Backside", "THICK4REV"},
    {"Thick_F", "THICK1FINISHER"},
    {"Thick_FA", "THICK1FINISHERA"},
    {"Thick_FB", "THICK1FINISHERB"},
    {"Thick_FC", "THICK1FINISHERC"},
    {"Thick_FS", "THICK1FINISHERS"},
    {"OHP", "TRANSPARENCY"},
    {"Punched", "PREPUNCHED"},
    {"PunchedThick1", "PREPUNCHEDTHICK1"},
    {"PunchedThick2", "PREPUNCHEDTHICK2"},
    {"PunchedThick3", "PREPUNCHEDTHICK3"},
    {"PunchedThick4", "PREPUNCHEDTHICK4"},
    {"LetterHead", "LETTERHEAD"},
    {"PrePrinted", "PREPRINTED"},
    {"Label", "LABELPAPER"},
    {"Label1", "LABELPAPER1"},
    {"Label2", "LABELPAPER2"},
    {"Label3", "LABELPAPER3"},
    {"Tab1", "TABTHICK1"},
    {"Tab2", "TABTHICK2"},
    {"Tab3", "TABTHICK3"},
    {"Tab4", "TABTHICK4"},
    {"Coated", "COATEDPAPER"},
    {"CoatedBackside", "COATEDPAPERREV"},
    {"Coated1", "COATEDPAPER"},
    {"Coated1Backside", "COATEDPAPERREV"},
    {"Coated1A", "COATEDPAPERA"},
    {"Coated1B", "COATEDPAPERB"},
    {"Coated2", "COATEDPAPER2"},
    {"Coated2Backside", "COATEDPAPER2REV"},
    {"Coated3", "COATEDPAPER3"},
    {"Coated3Backside", "COATEDPAPER3REV"},
    {"Coated_F", "COATING1FINISHER"},
    {"TackFilm", "TACKFILM"},
    {"Envelope", "ENVELOPE"},
    {"EnvelopeBackside", "ENVELOPEREV"},
    {"Hagaki", "POSTCARD"},
    {"HagakiBackside", "POSTCARDREV"},
    {"Glossy", "EXLUSTERPAPER"},
    {"GlossyBackside", "EXLUSTERPAPERREV"},
    {"Custom_PaperType01", "USER1"},
    {"Custom_PaperType02", "USER2"},
    {"Custom_PaperType03", "USER3"},
    {"Custom_PaperType04", "USER4"},
    {"Custom_PaperType05", "USER5"},
    {"Thin_PrePrinted", "PREPRINTEDTHIN"},
    {"Thick1_PrePrinted", "PREPRINTEDTHICK1"},
    {"Thick2_PrePrinted", "PREPRINTEDTHICK2"},
    {"PlainS1_PrePrinted", "PREPRINTEDS1"},
    {"Thick1S1_PrePrinted", "PREPRINTEDTHICK1S1"},
    {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1"},
    {"Other", "OTHER"},
}};

namespace {

// Variants of one tray collapse to the same keyword: Tray6A3HCF35 and Tray6 both become INTRAY6.
// Auto and Bypass have no row, so the INPT item writes nothing for them.
const PjlWord kInputTrays[] = {
    {"Tray1", "INTRAY1"},        {"Tray2", "INTRAY2"},          {"Tray3", "INTRAY3"},
    {"Tray3HC", "INTRAY3"},      {"Tray4", "INTRAY4"},          {"Tray4HC", "INTRAY4"},
    {"Tray6", "INTRAY6"},        {"Tray6A3", "INTRAY6"},        {"Tray6HCF2", "INTRAY6"},
    {"Tray6A3HCF35", "INTRAY6"}, {"Tray6A3HCF31", "INTRAY6"},   {"Tray7", "INTRAY7"},
    {"Tray7A3", "INTRAY7"},
};

// The feeder of interleaved sheets takes TRAYn where the input and separator trays take INTRAYn,
// so these tables cannot be merged. Auto and Bypass are valid choices here.
const PjlWord kFeederTrays[] = {
    {"Auto", "AUTO"},          {"Tray1", "TRAY1"},        {"Tray2", "TRAY2"},
    {"Tray3", "TRAY3"},        {"Tray3HC", "TRAY3"},      {"Tray4", "TRAY4"},
    {"Tray4HC", "TRAY4"},      {"Tray6", "TRAY6"},        {"Tray6A3", "TRAY6"},
    {"Tray6HCF2", "TRAY6"},    {"Tray6A3HCF35", "TRAY6"}, {"Tray6A3HCF31", "TRAY6"},
    {"Tray7", "TRAY7"},        {"Tray7A3", "TRAY7"},      {"Bypass", "SMH"},
};

// NoSeparators has a row of its own, so choosing no separator sheets is sent as NONE instead of
// being left out. Tray5 and Tray8 appear in this table but not in the two above.
const PjlWord kSeparatorTrays[] = {
    {"NoSeparators", "NONE"},    {"Tray1", "INTRAY1"},        {"Tray2", "INTRAY2"},
    {"Tray3", "INTRAY3"},        {"Tray3HC", "INTRAY3"},      {"Tray4", "INTRAY4"},
    {"Tray4HC", "INTRAY4"},      {"Tray5", "INTRAY5"},        {"Tray6", "INTRAY6"},
    {"Tray6A3", "INTRAY6"},      {"Tray6HCF2", "INTRAY6"},    {"Tray6A3HCF35", "INTRAY6"},
    {"Tray6A3HCF31", "INTRAY6"}, {"Tray7", "INTRAY7"},        {"Tray7A3", "INTRAY7"},
    {"Tray8", "INTRAY8"},
};

// These options name a policy rather than a tray: Display becomes OFF and Nearest becomes NEAR2.
const PjlWord kSubstituteTrays[] = {
    {"Printer", "AUTO"}, {"Display", "OFF"}, {"BypassTray", "SMH"}, {"Nearest", "NEAR2"}, {"EqualLarger", "BIG1"},
};

// Most names pass through unchanged. The custom colours lose their zero, Custom01 becoming
// Custom1, and Auto becomes Unspecified.
const PjlWord kPaperColors[] = {
    {"White", "White"},       {"Blue", "Blue"},         {"Yellow", "Yellow"},     {"Green", "Green"},
    {"Pink", "Pink"},         {"Clear", "Clear"},       {"Ivory", "Ivory"},       {"Gray", "Gray"},
    {"Buff", "Buff"},         {"Goldenrod", "Goldenrod"}, {"Red", "Red"},         {"Orange", "Orange"},
    {"Other", "Other"},       {"Custom01", "Custom1"},  {"Custom02", "Custom2"},  {"Custom03", "Custom3"},
    {"Custom04", "Custom4"},  {"Custom05", "Custom5"},  {"Auto", "Unspecified"},
};

}  // namespace

// The match is exact and case-sensitive. The result points at a string literal of the table, so
// callers neither free it nor need to copy it.
const char* FindPjlMedia(const std::string& option, bool withEnvelopeBackside) {
    for (const PjlMediaRow& row : PJLMediaTable) {
        if (option != row.option) {
            continue;
        }
        // MSIP passes true and gets ENVELOPEREV for this option; APSP passes false and so writes
        // no line for it.
        if (!withEnvelopeBackside && std::strcmp(row.option, "EnvelopeBackside") == 0) {
            return nullptr;
        }
        return row.device;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_TRCH::Write(std::string& out) {
    std::string bin;
    if (!PassesStandardGate() || !Read("InputBin", bin)) {
        return;
    }
    // Every bin other than Auto gives OFF, even one that the tray tables do not list.
    WriteJobAttr(out, "TRCH", bin == "Auto" ? "ON" : "OFF");
}

// The sources are tried in order of precedence: mailbox job, booklet layout, then the Duplex
// setting. DUPLEX and BINDING go out as a pair or not at all.
void CPJLItem_DUPLEX::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    // A mailbox job is sent as one-sided whatever the layout and duplex settings say.
    if (GetJobTypeCode() == JOB_TYPE_MAILBOX) {
        WritePjlSet(out, "DUPLEX", "OFF", false);
        WritePjlSet(out, "BINDING", "LONGEDGE", false);
        return;
    }
    std::string value;
    // A booklet overrides the Duplex setting, even None, and returns before the mixed-size
    // adjustment below.
    if (Read("PageLayout", value) && value == "Booklet") {
        WritePjlSet(out, "DUPLEX", "ON", false);
        WritePjlSet(out, "BINDING", "SHORTEDGE", false);
        return;
    }
    if (!Read("Duplex", value)) {
        return;
    }
    std::string binding;
    // One-sided output still carries a binding edge, and it is always LONGEDGE without the
    // mixed-size suffix.
    if (value == "None") {
        WritePjlSet(out, "DUPLEX", "OFF", false);
        WritePjlSet(out, "BINDING", "LONGEDGE", false);
        return;
    }
    if (value == "DuplexLongEdge") {
        binding = "LONGEDGE";
    } else if (value == "DuplexShortEdge") {
        binding = "SHORTEDGE";
    } else {
        // An unknown duplex value leaves before anything is written, so no DUPLEX line appears
        // without its BINDING.
        return;
    }
    // Sheets of mixed sizes are bound along an adjusted edge.
    if (IsSetting("EnableMixSizePrint", "True")) {
        // DuplexShortEdge with mixed sizes thus ends up as SHORTEDGEADJ.
        binding += "ADJ";
    }
    WritePjlSet(out, "DUPLEX", "ON", false);
    WritePjlSet(out, "BINDING", binding, false);
}

void CPJLItem_SPSE::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    // Tab paper with its margin shifted is always fed from the bypass tray.
    if (Read("TabMarginShift", value) && value != "NoShift") {
        WriteJobAttr(out, "SPSE", "SMH");
        return;
    }
    // Reached only when TabMarginShift is unreadable or NoShift, so a tab shift takes precedence
    // over the user's substitute tray.
    if (Read("SubstituteTray", value)) {
        if (const char* tray = FindPjlWord(kSubstituteTrays, value)) {
            WriteJobAttr(out, "SPSE", tray);
        }
    }
}

void CPJLItem_MSIP::Write(std::string& out) {
    std::string type;
    if (!PassesStandardGate() || !Read("BypassPaperType", type)) {
        return;
    }
    // The bypass tray may hold envelopes to be printed on the back, hence the true argument.
    if (const char* media = FindPjlMedia(type, true)) {
        WriteJobAttr(out, "MSIP", media);
    }
}

void CPJLItem_APSP::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    // A mailbox job sends OFF without looking at the paper type; OFF is also what the table gives
    // for None.
    if (GetJobTypeCode() == JOB_TYPE_MAILBOX) {
        WriteJobAttr(out, "APSP", "OFF");
        return;
    }
    std::string type;
    if (!Read("PaperType", type)) {
        return;
    }
    if (const char* media = FindPjlMedia(type, false)) {
        WriteJobAttr(out, "APSP", media);
    }
}

// Unlike the other items here, this one does not call PassesStandardGate, since its job-type rule
// differs.
void CPJLItem_IEXT::Write(std::string& out) {
    // Fax jobs do carry the image extension; only form jobs do not.
    if (pdlKind_ == PDL_KIND_PS || GetJobTypeCode() == JOB_TYPE_FORM) {
        return;
    }
    std::string value;
    // Once Margins can be read it decides alone. A value other than Standard or None writes
    // nothing and does not fall through to TabMarginShift.
    if (Read("Margins", value)) {
        if (value == "Standard") {
            WriteJobAttr(out, "IEXT", "STANDARD");
        } else if (value == "None") {
            WriteJobAttr(out, "IEXT", "EXTEND");
        }
        return;
    }
    // Without a Margins setting, any tab shift asks for the extended image, and NoShift for the
    // standard one.
    if (Read("TabMarginShift", value)) {
        WriteJobAttr(out, "IEXT", value == "NoShift" ? "STANDARD" : "EXTEND");
    }
}

void CPJLItem_INPT::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    // The result of this read is not tested, because the comparison that follows lets only the
    // exact text Printer continue.
    Read("pfsst_DeviceType", value);
    if (value != "Printer") {
        return;
    }
    // Paper type None suppresses the tray line. A paper type that cannot be read does not, and the
    // input bin is still used.
    if (Read("PaperType", value) && value == "None") {
        return;
    }
    if (!Read("InputBin", value)) {
        return;
    }
    if (const char* tray = FindPjlWord(kInputTrays, value)) {
        WriteJobAttr(out, "INPT", tray);
    }
}

// Works out one kind, Blank or Printed, from settings that differ between ZRN and PCL, then writes
// the mode and its feeder tray.
void CPJLItem_SLIPSHEET::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    int copies = 0;
    // Interleaving is kept for a single copy only: with Copies at 2 the line is OFF whatever the
    // other settings say. An unreadable count does not block it. The test stands before the choice
    // of header kind, so it applies to both branches.
    if (ReadInt("Copies", copies) && copies != 1) {
        WritePjlSet(out, "SLIPSHEET", "OFF", false);
        return;
    }
    std::string value;
    std::string kind;
    // ZRN splits the choice into a switch, OHPInsertEnabled, and a kind, OHPInsertPrint. PCL keeps
    // both in SeparatorOptions, where None is the off state.
    if (pdlKind_ == PDL_KIND_ZRN) {
        if (!Read("OHPInsertEnabled", value)) {
            return;
        }
        if (value == "Off") {
            WritePjlSet(out, "SLIPSHEET", "OFF", false);
            return;
        }
        if (value != "On" || !Read("OHPInsertPrint", kind)) {
            return;
        }
    } else if (pdlKind_ == PDL_KIND_PCL) {
        if (!Read("SeparatorOptions", kind)) {
            return;
        }
        if (kind == "None") {
            WritePjlSet(out, "SLIPSHEET", "OFF", false);
            return;
        }
    } else {
        return;
    }
    if (kind == "Blank") {
        WritePjlSet(out, "SLIPSHEET", "BLANK", false);
    } else if (kind == "Printed") {
        WritePjlSet(out, "SLIPSHEET", "COPY", false);
    } else {
        return;
    }
    // Only Blank and Printed get this far, so the OFF cases never name a feeder tray.
    WriteFeeder(out);
}

void CPJLItem_SLIPSHEET::WriteFeeder(std::string& out) {
    std::string tray;
    if (!Read("OHPPaperTray", tray)) {
        return;
    }
    // An unlisted tray drops only the feeder line; the SLIPSHEET line is already in the output and
    // stays.
    if (const char* feeder = FindPjlWord(kFeederTrays, tray)) {
        WritePjlSet(out, "SLIPSHEETFEEDER", feeder, false);
    }
}

void CPJLItem_PAPERDIRECTION::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string direction;
    // A device without a stated feed direction is treated as feeding left to right, which makes
    // sideways true. Portrait then gives LEF and Landscape SEF; a direction other than LR or RL
    // swaps the two.
    if (!Read("pfsst_FeedDirection", direction)) {
        direction = "LR";
    }
    std::string orientation;
    if (!Read("BypassFeedOrientation", orientation)) {
        return;
    }
    // The device names the edge that leads into the bypass tray; which one that is for an
    // orientation depends on the direction in which the device feeds.
    const bool sideways = direction == "LR" || direction == "RL";
    if (orientation == "Portrait") {
        WritePjlSet(out, "PAPERDIRECTION", sideways ? "LEF" : "SEF", false);
    } else if (orientation == "Landscape") {
        WritePjlSet(out, "PAPERDIRECTION", sideways ? "SEF" : "LEF", false);
    }
}

void CPJLItem_SPRT::Write(std::string& out) {
    std::string value;
    if (!PassesStandardGate() || !Read("Separators", value)) {
        return;
    }
    // Because NoSeparators is found in the table, it produces SPRT with NONE; only unlisted values
    // are silent.
    if (const char* tray = FindPjlWord(kSeparatorTrays, value)) {
        WriteJobAttr(out, "SPRT", tray);
    }
}

void CPJLItem_PaperColor::Write(std::string& out) {
    // The colour is limited to the SET and JOBATTR modes on top of the usual gate.
    if (!PassesStandardGate() || (mode_ != PJL_MODE_SET && mode_ != PJL_MODE_JOBATTR)) {
        return;
    }
    std::string value;
    if (!Read("PaperColor", value)) {
        return;
    }
    const char* colour = FindPjlWord(kPaperColors, value);
    if (!colour) {
        return;
    }
    // The begin and end lines enclose the attribute, so all three must stay together and in this
    // order. The colour is looked up beforehand so that an unknown one leaves no empty frame.
    // Custom02 gives the quoted value Custom2.
    AppendLine(out, "%s", "@PJL COMMENT QLNbegin");
    AppendLine(out, "@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"%s\";", colour);
    AppendLine(out, "%s", "@PJL COMMENT QLNend");
}

// A new item class in this file needs its own entry here to be created through the table.
// Duplex_Binding is a single entry because one item writes both lines.
void AddPaperPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::TRCH, &MakePjlItem<CPJLItem_TRCH>);
    table.Register(PjlItemId::Duplex_Binding, &MakePjlItem<CPJLItem_DUPLEX>);
    table.Register(PjlItemId::SPSE, &MakePjlItem<CPJLItem_SPSE>);
    table.Register(PjlItemId::MSIP, &MakePjlItem<CPJLItem_MSIP>);
    table.Register(PjlItemId::APSP, &MakePjlItem<CPJLItem_APSP>);
    table.Register(PjlItemId::IEXT, &MakePjlItem<CPJLItem_IEXT>);
    table.Register(PjlItemId::SPRT, &MakePjlItem<CPJLItem_SPRT>);
    table.Register(PjlItemId::INPT, &MakePjlItem<CPJLItem_INPT>);
    table.Register(PjlItemId::SlipSheet, &MakePjlItem<CPJLItem_SLIPSHEET>);
    table.Register(PjlItemId::PaperDirection, &MakePjlItem<CPJLItem_PAPERDIRECTION>);
    table.Register(PjlItemId::PaperColorComment, &MakePjlItem<CPJLItem_PaperColor>);
}

}  // namespace Kwpf
