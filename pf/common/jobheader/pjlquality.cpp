/*
 * Reads the image-quality settings from the device model and translates them into header lines,
 * either as SET lines or as job attributes. A Write normally runs one of the two gates of
 * CPJLQualityItem, reads its feature and maps the option to the device's word; options outside the
 * mapping usually give no line. ReadPjlSetting and IsPjlFeatureSelectable at the top also serve
 * the other item groups. The items keep no state between calls, and AddImageQualityPjlItems
 * registers their factories under the item ids.
 */
#include "jobheader/pjlquality.h"
#include "jobheader/pjlwords.h"

#include <cstdio>
#include <iterator>

#include "model/devicemodelmgr.h"

namespace Kwpf {

bool ReadPjlSetting(IDeviceModelMgr* manager, const char* feature, std::string& value) {
    // Cleared before the checks, so a false result also leaves no text from an earlier read;
    // callers reuse one string for several features.
    value.clear();
    if (!manager || !feature) {
        return false;
    }
    if (FAILED(manager->GetOptionString(feature, value))) {
        // Drops whatever a failing call may have put in the string.
        value.clear();
        return false;
    }
    return true;
}

bool IsPjlFeatureSelectable(IDeviceModelMgr* manager, const char* feature) {
    // The cast gives null for a null manager as well as for one of another class, and both count
    // as selectable.
    auto* full = dynamic_cast<CDeviceModelMgr*>(manager);
    return !full || full->IsFeatureSelectable(feature);
}

namespace {

bool IsDualColor(const std::string& color) {
    static const char* const kDual[] = {"DualColorRed",  "DualColorGreen",   "DualColorBlue",
                                        "DualColorCyan", "DualColorMagenta", "DualColorYellow"};
    for (const char* dual : kDual) {
        if (color == dual) {
            return true;
        }
    }
    return false;
}

// The colour-balance rows: the first nine are the colour rows, the last three the black rows.
struct BalanceRow {
    // The attribute written to the header.
    const char* key;
    // The setting that supplies its adjustment.
    const char* feature;
};
// Three densities for each of four toners make twelve rows. Their order is also the order of the
// lines in the header, and black must stay last because CPJLItem_AJCH selects rows by index.
constexpr BalanceRow kBalanceRows[] = {
    {"AJCH", "HighDensity_Cyan"},    {"AJCM", "MiddleDensity_Cyan"},    {"AJCL", "LowDensity_Cyan"},
    {"AJMH", "HighDensity_Magenta"}, {"AJMM", "MiddleDensity_Magenta"}, {"AJML", "LowDensity_Magenta"},
    {"AJYH", "HighDensity_Yellow"},  {"AJYM", "MiddleDensity_Yellow"},  {"AJYL", "LowDensity_Yellow"},
    {"AJKH", "HighDensity_Black"},   {"AJKM", "MiddleDensity_Black"},   {"AJKL", "LowDensity_Black"},
};
// Cyan, magenta and yellow take three rows each, so black starts at index 9. Change this together
// with the table.
constexpr size_t kFirstBlackRow = 9;

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CPJLQualityItem::PassesStandardGate() const {
    const int type = GetJobTypeCode();
    // Only PostScript is refused by kind, so any kind other than PostScript passes this part of
    // the gate.
    return pdlKind_ != PDL_KIND_PS && type != JOB_TYPE_FAX && type != JOB_TYPE_FORM;
}

bool CPJLQualityItem::PassesNoFormGate() const {
    return pdlKind_ != PDL_KIND_PS && GetJobTypeCode() != JOB_TYPE_FORM;
}

void CPJLQualityItem::WriteOnOffAttr(std::string& out, const char* key, const char* feature) {
    std::string value;
    if (!Read(feature, value)) {
        return;
    }
    if (value == "On") {
        WriteJobAttr(out, key, "ON");
    } else if (value == "Off") {
        WriteJobAttr(out, key, "OFF");
    }
}

void CPJLQualityItem::WriteSelectableOnOff(std::string& out, const char* key, const char* feature,
                                           const char* other, bool setLine) {
    std::string value;
    if (!Read(feature, value)) {
        return;
    }
    // Starts from the caller's fallback, which stands for every value other than "On" and "Off".
    const char* word = other;
    if (value == "Off") {
        word = "OFF";
    } else if (value == "On") {
        // A feature may be set to "On" while a constraint blocks it; the device is then told
        // "OFF".
        word = IsPjlFeatureSelectable(manager_, feature) ? "ON" : "OFF";
    }
    if (!word) {
        return;
    }
    // The same word can go out as a SET line, as for RET, or as a job attribute, as for IREC and
    // PBLK.
    if (setLine) {
        WritePjlSet(out, key, word, false);
    } else {
        WriteJobAttr(out, key, word);
    }
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_RENDERMODE::Write(std::string& out) {
    // Only fax jobs go without it; every kind of page description gets it.
    if (GetJobTypeCode() == JOB_TYPE_FAX) {
        return;
    }
    std::string color;
    const char* word = nullptr;
    // An unreadable colour setting is treated as gray, but a readable value outside the known ones
    // gives no line.
    if (!Read("OutputColor", color)) {
        word = "GRAYSCALE";
    } else if (color == "Auto" || IsDualColor(color)) {
        word = "COLOR";
    } else if (color == "Gray") {
        word = "GRAYSCALE";
    }
    if (word) {
        WritePjlSet(out, "RENDERMODE", word, false);
    }
}

void CPJLItem_ECONOMODE::Write(std::string& out) {
    static const PjlWord kWords[] = {
        {"On", "ON"}, {"Off", "OFF"}, {"Light", "MODE1"}, {"Lighter", "MODE2"}, {"Lightest", "MODE3"},
    };
    std::string value;
    if (!PassesStandardGate() || !Read("TonerSave", value)) {
        return;
    }
    if (const char* word = FindPjlWord(kWords, value)) {
        WritePjlSet(out, "ECONOMODE", word, false);
    }
}

void CPJLItem_RET::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteSelectableOnOff(out, "RET", "ImageEnhancement", nullptr, true);
    }
}

// Writes each adjustment from -3 to 3 shifted by 3, so the device gets 0 to 6: -3 becomes "0", 0
// becomes "3" and 2 becomes "5".
void CPJLItem_AJCH::Write(std::string& out) {
    if (!PassesNoFormGate()) {
        return;
    }
    std::string value;
    // "Mono" starts at the black rows and writes three attributes; any other or unreadable value
    // starts at row 0 and may write twelve.
    const size_t start = Read("ColorSwitch", value) && value == "Mono" ? kFirstBlackRow : 0;
    if (!Read("AdjustColorBalance", value) || value != "On") {
        return;
    }
    const bool fax = GetJobTypeCode() == JOB_TYPE_FAX;
    for (size_t row = start; row < std::size(kBalanceRows); ++row) {
        // A fax is sent in black only: its colour rows stay at the middle value unread.
        int adjustment = 0;
        const bool colourRowOfFax = fax && row < kFirstBlackRow;
        // For a fax the first test is false on colour rows, so the model is not asked and the row
        // is written as "3". A failed read gives the same middle value.
        if (!colourRowOfFax && (!manager_ || FAILED(manager_->GetOptionInt(kBalanceRows[row].feature, adjustment)))) {
            adjustment = 0;
        }
        // A value out of range ends the item at this row; rows appended before it remain in the
        // header.
        if (adjustment < -3 || adjustment > 3) {
            return;
        }
        char text[16];
        std::snprintf(text, sizeof(text), "%ld", static_cast<long>(adjustment + 3));
        WriteJobAttr(out, kBalanceRows[row].key, text);
    }
}

void CPJLItem_IREC::Write(std::string& out) {
    if (PassesStandardGate()) {
        // The "OFF" fallback means every readable value of the feature produces a line here.
        WriteSelectableOnOff(out, "IREC", "BitmapSmoothing", "OFF", false);
    }
}

void CPJLItem_TRAP::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteOnOffAttr(out, "TRAP", "Trapping");
    }
}

void CPJLItem_DSHP::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteOnOffAttr(out, "DSHP", "MTFCorrection");
    }
}

void CPJLItem_TGRT::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteOnOffAttr(out, "TGRT", "TextSmoothing");
    }
}

void CPJLItem_GGRT::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteOnOffAttr(out, "GGRT", "LineSmoothing");
    }
}

void CPJLItem_SBKP::Write(std::string& out) {
    std::string value;
    if (PassesNoFormGate() && Read("SkipBlankPages", value)) {
        // Anything readable other than "On" counts as off. Fax jobs get this attribute too, since
        // only the form gate applies.
        WriteJobAttr(out, "SBKP", value == "On" ? "ON" : "OFF");
    }
}

void CPJLItem_AOTB::Write(std::string& out) {
    // The kind test narrows the gate to ZRN; the gate is still needed to keep out fax and form
    // jobs.
    if (PassesStandardGate() && pdlKind_ == PDL_KIND_ZRN) {
        WriteOnOffAttr(out, "AOTB", "BarcodeMode");
    }
}

void CPJLItem_PBLK::Write(std::string& out) {
    if (PassesStandardGate()) {
        WriteSelectableOnOff(out, "PBLK", "PrintAsGray", nullptr, false);
    }
}

void CPJLItem_GRGU::Write(std::string& out) {
    std::string working;
    // The setting is only a starting value: the tests below may replace it with "Off" before it is
    // translated.
    if (!PassesStandardGate() || !Read("GrayGuaranteed", working)) {
        return;
    }
    std::string imager;
    if (!Read("pfsst_ImagerType", imager) ||
        (imager != "Corin" && imager != "CorinV2" && imager != "ZERO" && imager != "ORQLED")) {
        return;
    }
    std::string value;
    // This imager gives up the guarantee for high quality, and for standard quality when guarantee
    // print is readable and "Off". "TextOnly" with "HighQuality" therefore ends as GRGU OFF. An
    // unreadable guarantee setting does not count as off.
    if (imager == "ORQLED" && Read("ImageQuality", value)) {
        std::string guarantee;
        const bool unguaranteed = Read("GuaranteePrint", guarantee) && guarantee == "Off";
        if ((value == "Standard" && unguaranteed) || value == "HighQuality") {
            working = "Off";
        }
    }
    // Gray output overrides the setting on all four accepted imagers, whatever the quality test
    // decided.
    if (Read("OutputColor", value) && value == "Gray") {
        working = "Off";
    }
    static const PjlWord kWords[] = {
        {"Off", "OFF"}, {"TextOnly", "TEXT"}, {"GraphicOnly", "GRAPHICS"}, {"TextGraphic", "TEXTGRAPHICS"},
    };
    if (const char* word = FindPjlWord(kWords, working)) {
        WriteJobAttr(out, "GRGU", word);
    }
}

void CPJLItem_FSCM::Write(std::string& out) {
    static const PjlWord kWords[] = {{"Standard", "NORMAL"}, {"ROP", "ROP"}, {"Automatic", "BOTH"}};
    std::string value;
    if (!PassesNoFormGate() || !Read("TransparentProcessing", value)) {
        return;
    }
    if (const char* word = FindPjlWord(kWords, value)) {
        WriteJobAttr(out, "FSCM", word);
    }
}

void AddImageQualityPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::RenderMode, &MakePjlItem<CPJLItem_RENDERMODE>);
    table.Register(PjlItemId::EconoMode, &MakePjlItem<CPJLItem_ECONOMODE>);
    table.Register(PjlItemId::RET, &MakePjlItem<CPJLItem_RET>);
    table.Register(PjlItemId::ColorBalance, &MakePjlItem<CPJLItem_AJCH>);
    table.Register(PjlItemId::IREC, &MakePjlItem<CPJLItem_IREC>);
    table.Register(PjlItemId::TRAP, &MakePjlItem<CPJLItem_TRAP>);
    table.Register(PjlItemId::DSHP, &MakePjlItem<CPJLItem_DSHP>);
    table.Register(PjlItemId::TGRT, &MakePjlItem<CPJLItem_TGRT>);
    table.Register(PjlItemId::GGRT, &MakePjlItem<CPJLItem_GGRT>);
    table.Register(PjlItemId::SBKP, &MakePjlItem<CPJLItem_SBKP>);
    table.Register(PjlItemId::AOTB, &MakePjlItem<CPJLItem_AOTB>);
    table.Register(PjlItemId::PBLK, &MakePjlItem<CPJLItem_PBLK>);
    table.Register(PjlItemId::GRGU, &MakePjlItem<CPJLItem_GRGU>);
    table.Register(PjlItemId::FSCM, &MakePjlItem<CPJLItem_FSCM>);
}

}  // namespace Kwpf
