/*
 * Turns the output settings and the spooler's job information into header lines about bins,
 * copies, binding, previews and descriptive comments. A Write first tests the page-description
 * kind, the job type or both where its lines depend on them, then reads its settings and appends
 * to the caller's string. A setting that cannot be read leaves out the lines that depend on it, so
 * the header never carries a guessed value for them. The character-set item and the document-name
 * comment both ask IsUtf8, which keeps the announced encoding and the encoded text in step.
 * AddOutputPjlItems ties the item ids to the factories that make these objects.
 */
#include "jobheader/pjloutput.h"
#include "jobheader/pjlwords.h"

#include <algorithm>
#include <vector>

#include "base/strutil.h"
#include "constraints/csthandler.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"
#include "jobheader/pjlquality.h"
#include "model/charcheck.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// True for the PCL and ZRN kinds. Besides gating items, it decides in FACE and DIND which of two
// settings describes the job.
bool IsPageLanguage(DWORD kind) { return kind == PDL_KIND_PCL || kind == PDL_KIND_ZRN; }

// The document name is fetched through a buffer of this many wide characters (260 and the
// terminator).
constexpr size_t kNameUnits = 261;

}  // namespace

// Searches the table from the start for an exact code page. The result points at a string literal,
// so callers need not copy or free it. Code page 28592 gives "ISO88592"; 65001 is not listed and
// gives null, which the caller takes as a reason to write no line.
const char* GetPjlCodeSetName(UINT codePage) {
    static const struct {
        UINT codePage;
        const char* name;
    } kNames[] = {
        {874, "CP874"},     {932, "CP932"},     {936, "CP936"},         {949, "CP949"},
        {950, "CP950"},     {1250, "CP1250"},   {1251, "CP1251"},       {1252, "CP1252"},
        {1254, "CP1254"},   {1258, "CP1258"},   {28591, "ISO88591"},    {28592, "ISO88592"},
        {28595, "ISO88595"}, {28599, "ISO88599"}, {50222, "JISX02011976"},
    };
    for (const auto& entry : kNames) {
        if (entry.codePage == codePage) {
            return entry.name;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

void CPJLItem_OUTBIN::Write(std::string& out) {
    const int type = GetJobTypeCode();
    std::string bin;
    // The setting is read last, after the cheap tests, so a fax or form job never asks the model
    // for its bin.
    if (!IsPageLanguage(pdlKind_) || type == JOB_TYPE_FAX || type == JOB_TYPE_FORM ||
        !ReadPjlSetting(manager_, "PJLOutputBin", bin)) {
        return;
    }
    static const char* const kBins[] = {
        "MAINTRAY", "MAINTRAY2", "MAINTRAY3", "FOLDERTRAY", "BOOKLETTRAY", "OUTBIN1",   "OUTBIN2",
        "OUTBIN3",  "OUTBIN4",   "OUTBIN5",  "OUTBIN6",    "OUTBIN7",     "OUTBIN8",   "OUTBIN9",
        "OUTBIN10", "OUTBIN101", "OUTBIN104", "OUTBIN107",
    };
    // The side tray alone takes its page order from a setting; the bins in the list below are
    // written with NORMAL.
    if (bin == "SIDETRAY") {
        WritePjlSet(out, "OUTBIN", bin, false);
        WriteJobAttr(out, "PODR", IsSetting("PageOrder", "BackToFront") ? "INVERSE" : "NORMAL");
        return;
    }
    // The list limits what may reach the header: "OUTBIN10" is passed on, while "OUTBIN11" is not
    // listed and gives neither OUTBIN nor PODR.
    for (const char* known : kBins) {
        if (bin == known) {
            WritePjlSet(out, "OUTBIN", bin, false);
            WriteJobAttr(out, "PODR", "NORMAL");
            return;
        }
    }
}

// Splits the copy count between COPIES, which repeats each page, and QTY, which repeats the whole
// job. With three copies, Collate "Off" gives COPIES=3 and QTY=1, device collation gives COPIES=1
// and QTY=3, and collation elsewhere gives 1 for both.
void CPJLItem_COPIES::Write(std::string& out) {
    std::string copies;
    std::string collate;
    if (!IsPageLanguage(pdlKind_) || GetJobTypeCode() == JOB_TYPE_FORM ||
        !ReadPjlSetting(manager_, "Copies", copies) || !ReadPjlSetting(manager_, "PJLCollate", collate)) {
        return;
    }
    if (collate == "Off") {
        // The driver makes the copies itself, page by page.
        WritePjlSet(out, "COPIES", copies, false);
        WritePjlSet(out, "QTY", "1", false);
        return;
    }
    std::string device;
    // Read before anything is appended, so a failure here leaves out both lines rather than one of
    // the pair.
    if (!ReadPjlSetting(manager_, "DeviceCollate", device)) {
        return;
    }
    WritePjlSet(out, "COPIES", "1", false);
    // Without device collation the requested count does not appear in the header at all.
    WritePjlSet(out, "QTY", device == "True" ? copies : std::string("1"), false);
}

void CPJLItem_Date::Write(std::string& out) {
    if (pdlKind_ != PDL_KIND_PCL || GetJobTypeCode() == JOB_TYPE_FORM) {
        return;
    }
    // One clock reading serves both lines, so the date and the time cannot fall on different sides
    // of midnight.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The month comes before the day, and zero padding keeps the width fixed: month 3, day 5
    // starts as 03/05/.
    AppendLine(out, "@PJL COMMENT DATE=%02d/%02d/%04d", now.wMonth, now.wDay, now.wYear);
    AppendLine(out, "@PJL COMMENT TIME=%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
}

// Passes the document name through the string rule, then the device's character check, then
// cleaning and encoding. Failing any of the first steps drops the line, since nothing is appended
// until the end.
void CPJLItem_DName::Write(std::string& out) {
    if (pdlKind_ != PDL_KIND_PCL || GetJobTypeCode() == JOB_TYPE_FORM || !jobInfo_ || !manager_) {
        return;
    }
    // A name that does not fit the buffer cannot be had: no line rather than a guess.
    std::vector<WCHAR> buffer(kNameUnits, 0);
    // The size is given in bytes here, 261 units of two bytes or 522, whereas AccountFieldText
    // below takes it in units.
    if (!jobInfo_->GetStringW(JI_DOCUMENT_NAME, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)))) {
        return;
    }
    std::u16string name = AccountFieldText(buffer.data(), buffer.size());
    WORD result = STRRULE_OK;
    if (!CheckStringRule(STRRULE_DNAME_DOCNAME, name, result)) {
        return;
    }
    // The check uses the ranges of the ACNA option, so this comment accepts the same characters as
    // that option allows.
    CMgrCharCheckSource source(manager_);
    CCheckStringCode check(&source, "PJLInfo", "ACNA");
    if (!check.Check(name, false)) {
        return;
    }
    // The text is cleaned twice: once as wide characters, and again after conversion, because the
    // converted bytes are what goes into the line.
    const std::u16string safe = SanitizePjlValueW(name);
    const std::string text = IsUtf8() ? WStringToUtf8(safe) : WStringToAnsi(safe);
    AppendLine(out, "@PJL COMMENT DNAME=%s", SanitizePjlValue(text).c_str());
}

// Has no test of job type or kind. The UTF-8 flag is asked first and wins over any device code
// page.
void CPJLItem_StringCodeSet::Write(std::string& out) {
    if (IsUtf8()) {
        WritePjlSet(out, "STRINGCODESET", "UTF8", false);
        return;
    }
    UINT codePage = GetDeviceCodePage(manager_);
    // Zero from the device means no code page of its own, so the system's ANSI code page stands
    // in.
    if (codePage == 0) {
        codePage = GetACP();
    }
    if (const char* name = GetPjlCodeSetName(codePage)) {
        WritePjlSet(out, "STRINGCODESET", name, false);
    }
}

void CPJLItem_MSDA::Write(std::string& out) {
    if (GetJobTypeCode() == JOB_TYPE_FORM || !IsSetting("pfsst_MixSizeSettingPattern", "Second")) {
        return;
    }
    std::string value;
    // Perfect binding has its own position setting, "BindingPosition"; the path below reads the
    // separate "BindPosition". The return at the end of this branch keeps the two from mixing even
    // when no line was written.
    if (IsSetting("EnablePerfectBinding", "True")) {
        if (!ReadPjlSetting(manager_, "BindingPosition", value)) {
            return;
        }
        if (value == "LeftBind" || value == "TopBind") {
            WriteJobAttr(out, "MSDA", "ROTSEFLAND");
        } else if (value == "RightBind") {
            WriteJobAttr(out, "MSDA", "ROTLEFPORT");
        }
        return;
    }
    std::string fit;
    std::string mixed;
    // All three settings must be readable even for "OFF", although that case does not look at the
    // position.
    if (!ReadPjlSetting(manager_, "FitToOrientation", fit) || !ReadPjlSetting(manager_, "EnableMixSizePrint", mixed) ||
        !ReadPjlSetting(manager_, "BindPosition", value)) {
        return;
    }
    if (fit != "On" || mixed != "True") {
        WriteJobAttr(out, "MSDA", "OFF");
    } else if (value == "Pattern1") {
        WriteJobAttr(out, "MSDA", "ROTSEFLAND");
    } else if (value == "Pattern2") {
        WriteJobAttr(out, "MSDA", "ROTLEFPORT");
    }
}

// Answers true unless the limitation is switched on and its list can be evaluated; only then must
// the paper type appear in that list.
bool CPJLItem_FACE::IsFaceUpAllowedForCoilPunch() {
    if (!IsSetting("SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", "True")) {
        return true;
    }
    std::string paperType;
    // Paper from the bypass has a separate type setting for the page languages. If the read fails,
    // the type stays empty and is compared as an empty string.
    if (IsPageLanguage(pdlKind_) && IsSetting("InputBin", "Bypass")) {
        ReadPjlSetting(manager_, "BypassPaperType", paperType);
    } else {
        ReadPjlSetting(manager_, "PaperType", paperType);
    }
    std::vector<std::string> allowed;
    CDeviceDescription_PlugIn* description = manager_ ? manager_->GetDeviceDescription() : nullptr;
    if (!description ||
        !EvaluateConstraintMacro(description, manager_, "@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
                                 "", allowed)) {
        return true;
    }
    return std::find(allowed.begin(), allowed.end(), paperType) != allowed.end();
}

void CPJLItem_FACE::Write(std::string& out) {
    const int type = GetJobTypeCode();
    std::string value;
    if (type == JOB_TYPE_FAX || type == JOB_TYPE_FORM || !ReadPjlSetting(manager_, "OutputOption", value)) {
        return;
    }
    static const PjlWord kWords[] = {
        {"FaceUp", "UP"}, {"FaceDownReverse", "DOWN_REVERSE"}, {"FaceDown", "DOWN"}, {"FaceUpReverse", "UP_REVERSE"},
    };
    // An explicit choice is only translated, and an unlisted one gives no line. "Auto" alone goes
    // on to look at punching.
    if (value != "Auto") {
        if (const char* word = FindPjlWord(kWords, value)) {
            WriteJobAttr(out, "FACE", word);
        }
        return;
    }
    std::string punch;
    ReadPjlSetting(manager_, "PunchHoleInMenu", punch);
    const bool coil = punch == "CoilPunch" || punch == "CoilPunchTab";
    // The paper check runs only for coil punching. An unreadable punch setting leaves the text
    // empty, which gives "OFF".
    WriteJobAttr(out, "FACE", coil && IsFaceUpAllowedForCoilPunch() ? "UP" : "OFF");
}

void CPJLItem_TABD::Write(std::string& out) {
    const int type = GetJobTypeCode();
    std::string value;
    if (!IsPageLanguage(pdlKind_) || type == JOB_TYPE_FAX || type == JOB_TYPE_FORM ||
        !ReadPjlSetting(manager_, "InterposerPaperType", value)) {
        return;
    }
    if (value == "Others") {
        WriteJobAttr(out, "TABD", "OFF");
    } else if (value == "TabStock") {
        WriteJobAttr(out, "TABD", "LEFT");
    }
}

void CPJLItem_TPIC::Write(std::string& out) {
    static const PjlWord kWords[] = {{"Device", "DEVICE"}, {"Off", "OFF"}, {"On", "ON"}};
    std::string value;
    if (GetJobTypeCode() == JOB_TYPE_FORM || !ReadPjlSetting(manager_, "DeviceSidePreview", value)) {
        return;
    }
    if (const char* word = FindPjlWord(kWords, value)) {
        WriteJobAttr(out, "TPIC", word);
    }
}

void CPJLItem_DIND::Write(std::string& out) {
    std::string layout;
    if (GetJobTypeCode() == JOB_TYPE_FORM || !ReadPjlSetting(manager_, "PageLayout", layout)) {
        return;
    }
    // Any other layout switches all three attributes off explicitly. For a booklet they are
    // decided one by one, so an unreadable or unlisted setting drops just its own attribute.
    if (layout != "Booklet") {
        WriteJobAttr(out, "DIND", "OFF");
        WriteJobAttr(out, "DIBB", "OFF");
        WriteJobAttr(out, "DIBK", "OFF");
        return;
    }
    std::string value;
    const char* word = nullptr;
    // The page languages use the N-up orientation, which also knows "Auto"; other kinds use the
    // page orientation with its two values.
    if (IsPageLanguage(pdlKind_)) {
        static const PjlWord kNup[] = {{"Auto", "AUTO"}, {"Portrait", "PORTRAIT"}, {"Landscape", "LANDSCAPE"}};
        word = ReadPjlSetting(manager_, "NupOrientation", value) ? FindPjlWord(kNup, value) : nullptr;
    } else {
        static const PjlWord kOrientation[] = {{"Portrait", "PORTRAIT"}, {"Landscape", "LANDSCAPE"}};
        word = ReadPjlSetting(manager_, "Orientation", value) ? FindPjlWord(kOrientation, value) : nullptr;
    }
    if (word) {
        WriteJobAttr(out, "DIND", word);
    }
    static const PjlWord kEdges[] = {{"LeftTop", "LEFT"}, {"RightBottom", "RIGHT"}};
    if (ReadPjlSetting(manager_, "BindEdge", value)) {
        if (const char* edge = FindPjlWord(kEdges, value)) {
            WriteJobAttr(out, "DIBB", edge);
        }
    }
    static const PjlWord kSubsets[] = {
        {"NoSubsets", "NONEDIVIDE"}, {"AutoSubsets", "AUTODIVIDE"}, {"CustomSubsets", "MANUALDIVIDE"},
    };
    if (ReadPjlSetting(manager_, "Divide", value)) {
        if (const char* divide = FindPjlWord(kSubsets, value)) {
            WriteJobAttr(out, "DIBK", divide);
        }
    }
}

// Some ids stand for several attributes written by one item, such as DIND_DIBB_DIBK; their order
// inside the header is fixed by that item's Write.
void AddOutputPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::StringCodeSet, &MakePjlItem<CPJLItem_StringCodeSet>);
    table.Register(PjlItemId::DateTimeComments, &MakePjlItem<CPJLItem_Date>);
    table.Register(PjlItemId::DNameComment, &MakePjlItem<CPJLItem_DName>);
    table.Register(PjlItemId::OutBin_PODR, &MakePjlItem<CPJLItem_OUTBIN>);
    table.Register(PjlItemId::Copies_QTY, &MakePjlItem<CPJLItem_COPIES>);
    table.Register(PjlItemId::MSDA, &MakePjlItem<CPJLItem_MSDA>);
    table.Register(PjlItemId::FACE, &MakePjlItem<CPJLItem_FACE>);
    table.Register(PjlItemId::TABD, &MakePjlItem<CPJLItem_TABD>);
    table.Register(PjlItemId::TPIC, &MakePjlItem<CPJLItem_TPIC>);
    table.Register(PjlItemId::DIND_DIBB_DIBK, &MakePjlItem<CPJLItem_DIND>);
}

}  // namespace Kwpf
