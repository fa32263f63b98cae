// Fit to page: every page of the document is scaled onto the output paper of the settings. A
// small procset in the prolog, a setpagedevice hook that asks the device for the output paper,
// the primary matrix recorded at the end of the setup and a re-centring on every page.
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/devicemodelmgrps.h"
#include "common/invocations.h"
#include "common/settingreads.h"
#include "model/settingrules.h"
#include "paper/papersizerecord.h"

namespace Kwpf {

namespace {

const char kFitToPageProcSet[] =
    "/FitToPageInit\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/MgBY 4 -1 roll put\r\n"
    "            dup/MgTY 4 -1 roll put\r\n"
    "            dup/MgRX 4 -1 roll put\r\n"
    "            dup/MgLX 4 -1 roll put\r\n"
    "            dup/NewY 4 -1 roll put\r\n"
    "            dup/NewX 4 -1 roll put\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            dup/OrigX 4 -1 roll put\r\n"
    "            dup/ChangeSize true put\r\n"
    "               /setPrimaryMatrix true put\r\n"
    "      }bind def\r\n"
    "userdict/setpagedevice\r\n"
    "      {dup/PageSize known exch\r\n"
    "       dup/ImagingBBox known 3 -1 roll and OEMPluginDict/ChangeSize 2 copy known { get }{ pop pop false } ifelse and\r\n"
    "             {dup/PageSize OEMPluginDict/NewX get OEMPluginDict/NewY get 2 array astore put}if\r\n"
    "      OEMPluginDict/setPrimaryMatrix 2 copy known { get }{ pop pop false } ifelse\r\n"
    "             {OEMPluginDict/PrimaryMatrix matrix currentmatrix put}if\r\n"
    "      systemdict/setpagedevice get exec\r\n"
    "      }bind put\r\n"
    "/FitToPageSet\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            /OrigX 3 -1 roll put\r\n"
    "      }bind def\r\n"
    "/FitToPage\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/setPrimaryMatrix false put\r\n"
    "            dup/PrimaryMatrix get matrix currentmatrix exch matrix invertmatrix matrix concatmatrix/TransformMatrix exch def\r\n"
    "            dup/PrimaryMatrix get setmatrix\r\n"
    "            dup/OrigX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageOrigX exch def\r\n"
    "            dup/OrigY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageOrigY exch def\r\n"
    "            dup/NewX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageNewX exch def\r\n"
    "            dup/NewY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageNewY exch def\r\n"
    "            /ScaleX ImageNewX ImageOrigX div def\r\n"
    "            /ScaleY ImageNewY ImageOrigY div def\r\n"
    "            ScaleX ScaleY lt/Scale exch{ScaleX}{ScaleY}ifelse def\r\n"
    "            dup/NewX get 2 div exch\r\n"
    "            dup/NewY get 2 div 3 -1 roll exch translate\r\n"
    "            Scale dup scale\r\n"
    "            dup/OrigX get 2 div neg exch/OrigY get 2 div neg translate\r\n"
    "            TransformMatrix concat\r\n"
    "      }bind def";

const char kFitToPageEndSetup[] =
    "OEMPluginDict/setPrimaryMatrix get\r\n      {OEMPluginDict/PrimaryMatrix matrix currentmatrix put}if\r\n";

}  // namespace

uint32_t ToPointsRounded(uint64_t micrometres) {
    // Hundred-thousandths of an inch, then points rounded half up. Done in 64 bits so that no
    // length wraps (32 bits end at about 1.5 metres).
    const uint64_t v = micrometres * 1000000ull / 254000ull;
    return static_cast<uint32_t>(((v * 720ull + 500000ull) / 10ull) / 100000ull);
}

std::string FormatPoints(uint64_t micrometres) { return std::to_string(ToPointsRounded(micrometres)); }

namespace {

// DEVMODE lengths are tenths of a millimetre; a negative one counts as no length.
uint64_t FromTenths(short tenths) { return tenths > 0 ? static_cast<uint64_t>(tenths) * 100ull : 0; }

}  // namespace

bool CFitToPage::IsActive() {
    if (IsSetting("BookletLayout", "On")) {
        return IsSetting("MultipleUp", "None");
    }
    return IsSetting("FitToNewPage", "On");
}

std::string CFitToPage::FormatPageSize() const {
    return FormatPoints(FromTenths(paperWidth)) + " " + FormatPoints(FromTenths(paperLength)) + " ";
}

bool CFitToPage::GetBookletSheetPaper(std::string& paper) {
    std::string bookletOutput;
    std::string paperSize;
    if (!GetSettingText("BookletOutputPaperSize", bookletOutput) || !GetSettingText("PaperSize", paperSize)) {
        return false;
    }
    return GetBookletSignaturePaperSize(manager, paperSize, bookletOutput, paper);
}

bool CFitToPage::IsMeasuredFromTop(const std::string& paper) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    int32_t kind = 0;
    if (FAILED(manager->GetOptionAttribute("PaperSize", paper.c_str(), "FormType", &type, &data, &size)) || !data ||
        size < sizeof(kind)) {
        // A paper that tells no kind is not one of the core's list: its area is the feature's own.
        return false;
    }
    std::memcpy(&kind, data, sizeof(kind));
    return kind == static_cast<int32_t>(PaperSizeKind::Fixed);
}

bool CFitToPage::FormatInitOperands(std::string& text) {
    if (!manager) return false;
    std::string paper;
    if (IsSetting("BookletLayout", "On")) {
        if (!GetBookletSheetPaper(paper)) return false;
    } else {
        GetSettingText("OutputPaperSize", paper);
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(manager->GetOptionAttribute("PaperSize", paper.c_str(), "PaperDimension", &type, &data, &size)) ||
        type != 8 || !data || size < 2 * sizeof(DWORD)) {
        return false;
    }
    DWORD d[2];
    std::memcpy(d, data, sizeof(d));
    if (FAILED(manager->GetOptionAttribute("PaperSize", paper.c_str(), "ImageableArea", &type, &data, &size)) ||
        type != 9 || !data || size < 4 * sizeof(LONG)) {
        return false;
    }
    LONG a[4];
    std::memcpy(a, data, sizeof(a));
    // The procset's margins take the area's top and bottom as measured from the bottom edge, as
    // PostScript measures, and so does the paper feature for the custom size and for the forms.
    // The papers of the core's own list come as the core gives them, top and bottom measured
    // from the top edge: those two are turned around. Read otherwise, the top and bottom margins
    // come out as nearly the whole length and the page is scaled by a negative factor.
    if (IsMeasuredFromTop(paper)) {
        const LONG top = a[1];
        const LONG bottom = a[3];
        a[1] = static_cast<LONG>(static_cast<long long>(d[1]) - top);
        a[3] = static_cast<LONG>(static_cast<long long>(d[1]) - bottom);
    }
    auto points = [](long long micrometres) { return FormatPoints(micrometres > 0 ? micrometres : 0) + " "; };
    const std::string margins = points(d[0]) + points(d[1]) + points(static_cast<long long>(d[1]) - a[1]) +
                                points(a[3]) + points(a[0]) + points(static_cast<long long>(d[0]) - a[2]);
    text = FormatPageSize() + margins + "OEMPluginDict /FitToPageInit get exec\r\n";
    return true;
}

void CFitToPage::OnEndProlog(std::string& out) {
    if (IsActive()) out += MakeResource("OEMFitToPage 2.2 0", kFitToPageProcSet);
}

void CFitToPage::OnBeginSetup(std::string& out) {
    // Without the output paper there are no operands; nothing is written rather than a call
    // that would take whatever lies on the operand stack.
    std::string text;
    if (IsActive() && FormatInitOperands(text)) out += text;
}

bool CFitToPage::IsInitialised() {
    // The answer follows from the settings (the server's reads), the manager's attributes of
    // the papers and the page's paper size; without the server's reads it is worked out anew.
    Initialised now;
    if (reads) {
        now.generation = reads->Generation();
        now.manager = manager;
        now.paperWidth = paperWidth;
        now.paperLength = paperLength;
        const Initialised& kept = initialised_;
        if (kept.kept && kept.generation == now.generation && kept.manager == now.manager &&
            kept.paperWidth == now.paperWidth && kept.paperLength == now.paperLength) {
            return kept.value;
        }
    }
    std::string text;
    now.value = IsActive() && FormatInitOperands(text);
    // Reading the settings may have found them changed: kept under the generation after it.
    if (reads) {
        now.generation = reads->Generation();
        now.kept = true;
        initialised_ = now;
    }
    return now.value;
}

// The setup and page calls read the values FitToPageInit stores: without that call they would
// stop the interpreter on an undefined key, so they follow it.
void CFitToPage::OnEndSetup(std::string& out) {
    if (IsInitialised()) out += kFitToPageEndSetup;
}

void CFitToPage::OnBeginPageSetup(std::string& out) {
    if (!IsInitialised()) return;
    if (pageText_.empty() || pageTextWidth_ != paperWidth || pageTextLength_ != paperLength) {
        pageText_ = FormatPageSize() + "OEMPluginDict /FitToPageSet get exec\r\n";
        pageTextWidth_ = paperWidth;
        pageTextLength_ = paperLength;
    }
    out += pageText_;
}

void CFitToPage::OnEndPageSetup(std::string& out) {
    if (IsInitialised()) out += "OEMPluginDict /FitToPage get exec\r\n";
}

}  // namespace Kwpf
