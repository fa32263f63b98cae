// The snippets for the device features that the PPD cannot express: each appends its PostScript
// for the injection points it serves, evaluated from the current settings at every call.
#include "common/invocations.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/devicemodelmgrps.h"
#include "common/oempdev.h"
#include "common/settingreads.h"

namespace Kwpf {

namespace {

// The attribute has the compiler check literal formats against their arguments. The text is built
// in a fixed buffer: anything beyond 1023 characters is cut, so lists of open length, such as the
// separator pages, are joined as strings instead.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

}  // namespace

// ---- base: settings and text builders ----

bool CInvocation::GetSettingText(const char* feature, std::string& text) {
    // With reads set the manager is not asked at all; a null reference means the setting cannot be
    // read. On both paths text is written only after success, so a caller that ignores the result
    // keeps the value it started with.
    if (reads) {
        const std::string* kept = reads->TextRef(feature);
        if (!kept) return false;
        text = *kept;
        return true;
    }
    std::string value;
    if (!manager || FAILED(manager->GetOptionString(feature, value))) return false;
    text = value;
    return true;
}

// As with the text read, value stays untouched on failure. Callers such as CSignatureImageShift
// set 0 first, ignore the result and so treat an unreadable number as 0.
bool CInvocation::GetSettingInt(const char* feature, int& value) {
    int number = 0;
    if (reads) {
        if (!reads->Int(feature, number)) return false;
    } else if (!manager || FAILED(manager->GetOptionInt(feature, number))) {
        return false;
    }
    value = number;
    return true;
}

// Compares against the kept string in place, without the copy GetSettingText makes.
bool CInvocation::IsSetting(const char* feature, const char* text) {
    if (reads) {
        const std::string* kept = reads->TextRef(feature);
        return kept && *kept == text;
    }
    std::string value;
    return GetSettingText(feature, value) && value == text;
}

// Not the negation of IsSetting: an unreadable setting answers false to both. A test for "not Off"
// therefore also demands that the setting exists.
bool CInvocation::IsSettingNot(const char* feature, const char* text) {
    if (reads) {
        const std::string* kept = reads->TextRef(feature);
        return kept && *kept != text;
    }
    std::string value;
    return GetSettingText(feature, value) && value != text;
}

// Only code acts on the device; name and value go into the structure comment, which ends at the
// line break, so neither may contain one. FrameNup with False gives "%%BeginNonPPDFeature:
// OEMPluginFrameNup False".
std::string CInvocation::MakeNonPPDFeature(const std::string& name, const std::string& value,
                                           const std::string& code) {
    return "featurebegin{\r\n%%BeginNonPPDFeature: OEMPlugin" + name + " " + value + "\r\n" + code +
           "\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n";
}

std::string CInvocation::MakeProcSetCall(const std::string& name, const std::string& procedure,
                                         const std::string& operands) {
    // The operands are used twice, as the value in the comment and in front of the call, where
    // they wait on the stack for the procedure. No space is needed after them because the slash of
    // /Custom starts a new token.
    return MakeNonPPDFeature(name, operands, operands + "/Custom/ProcSet findresource/" + procedure + " get exec");
}

std::string CInvocation::MakePPDFeature(const std::string& feature, const std::string& option) {
    std::vector<std::string> values;
    // Each failure, and an option without an invocation, gives an empty string, so callers can
    // append the result unchecked. Only the first invocation value is used.
    if (!manager || FAILED(manager->GetOptionAttributeList(feature, option, "*Invocation:", values)) ||
        values.empty()) {
        return std::string();
    }
    return "featurebegin{\r\n%%BeginFeature: *" + feature + " " + option + "\r\n" + values.front() +
           "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

std::string CInvocation::MakeResource(const std::string& name, const std::string& body) {
    // The name is recorded along with the text, so a procset reaches the server's list only when
    // its resource is really made. Without a list the text is still returned.
    if (procsetNames) procsetNames->push_back(name);
    return "%%BeginResource: file " + name + "\r\n" + body + "\r\n%%EndResource\r\n";
}

// ---- 1 N-up page turning ----

void CNupRotation::OnNewSheetEndPageSetup(std::string& out) {
    std::string format;
    if (!twoOrSixUpPortrait || !GetSettingText("%OutputFormat", format)) return;
    if (format != "Portability") {
        // After the half turn the page lies at negative coordinates. The PostScript adds the left
        // and right edges and the bottom and top edges of the clip box and moves the origin there:
        // a box of -577 -824 -18 -18 gives -595 -842, which puts the page back into positive
        // coordinates. Equal margins are not required, since the sums map the box onto itself.
        out += "grestore\r\n"
               "grestore\r\n"
               "180 rotate\r\n"
               "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
               "startpage\r\n"
               "gsave mysetup concat colspRefresh\r\n";
    } else {
        // Here the page also runs inside a save object. It is restored first, because grestore
        // cannot go back past a save, and a new pagesave is taken after the turn so that a later
        // restore returns to the turned state.
        out += "userdict pagesave restore\r\n"
               "grestore\r\n"
               "grestore\r\n"
               "180 rotate\r\n"
               "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
               "startpage\r\n"
               "gsave userdict begin /pagesave save def end mysetup concat colspRefresh\r\n";
    }
}

// ---- 3 image rotation ----

void CVerticalRotation::OnEndProlog(std::string& out) {
    // OnEndPageSetup leaves out the same cases, unreadable and Off, so its call always finds the
    // procedure defined here.
    if (!IsSettingNot("ImageRotation", "Off")) return;
    // The procedure pops y before x, matching the order FormatOrigin writes. It cancels mysetup
    // with its inverse, then applies mysetup turned by 180 degrees, with the translation replaced
    // by the given origin.
    out += MakeResource("OEMVerticalRotation 1.0 0",
                        "/VerticalRotation{2 dict begin/OrgY exch def/OrgX exch def mysetup 180 matrix\r\n"
                        "rotate matrix concatmatrix dup 4 OrgX put dup 5 OrgY put mysetup matrix\r\n"
                        "invertmatrix concat concat end}bind def");
}

std::string CVerticalRotation::FormatPoints5(LONG micrometres) {
    // Points times 100,000, from the value taken as unsigned.
    const uint32_t c = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(micrometres)) * 7200000ull /
                                             25400ull);
    // The remainder needs its leading zeros: 4240 micrometres give 1201889, written as 12.01889.
    // The product is formed in 64 bits because 25400 times 7200000 already exceeds 32.
    return Format("%u.%05u", c / 100000u, c % 100000u);
}

// Picks the corner of the imageable area that becomes the origin of the turned page; mirroring
// swaps the left and right edges. Portrait, unmirrored, with right at 200000 and top at 10000
// gives "566.92913 28.34645". An unreadable orientation takes the last branch.
std::string CVerticalRotation::FormatOrigin() {
    const bool mirrored = IsSetting("MirroringImage", "True");
    std::string orientation;
    GetSettingText("Orientation", orientation);
    LONG x = 0;
    LONG y = 0;
    if (orientation == "Portrait") {
        x = mirrored ? imageableArea.left : imageableArea.right;
        y = imageableArea.top;
    } else if (orientation == "Landscape") {
        x = mirrored ? imageableArea.left : imageableArea.right;
        y = imageableArea.bottom;
    } else {
        x = mirrored ? imageableArea.right : imageableArea.left;
        y = imageableArea.top;
    }
    return FormatPoints5(x) + " " + FormatPoints5(y);
}

void CVerticalRotation::OnEndPageSetup(std::string& out) {
    std::string rotation;
    if (!GetSettingText("ImageRotation", rotation) || rotation == "Off") return;
    // Portrait and Landscape turn only the pages of that orientation, judged by the landscape flag
    // the server fills in for the call.
    if (rotation == "All" || (rotation == "Portrait" && !landscape) || (rotation == "Landscape" && landscape)) {
        out += FormatOrigin() + " OEMPluginDict /VerticalRotation get exec\r\n";
    }
}

// ---- 5 frames of N-up ----

void CDisableFrameNup::OnEndSetup(std::string& out) {
    int pages = 0;
    if (IsSetting("DrawOutlines", "On") || !GetSettingInt("%PagePerSheet", pages) || pages == 1) return;
    // The where operator leaves the dictionary holding framenup on the stack, hence the pop; store
    // then changes the entry in that dictionary. Where the name is undefined nothing happens.
    out += MakeNonPPDFeature("FrameNup", "False", "/framenup where {pop /framenup false store} if");
}

// ---- 6 margin shift ----

void CImageShift::OnEndSetup(std::string& out) {
    std::string position;
    if (!GetSettingText("MarginShiftPosition", position) || position == "NoShift") return;
    int a = 0;
    int b = 0;
    // The first number names the chosen edge and takes MarginShiftSide1, the second names the
    // opposite edge and takes MarginShiftSide2. Portrait_Right with sides of 100 and 50 gives "4
    // 10.000 3 5.000".
    if (position == "Portrait_Top" || position == "Landscape_Top") {
        a = 1, b = 2;
    } else if (position == "Portrait_Bottom" || position == "Landscape_Bottom") {
        a = 2, b = 1;
    } else if (position == "Portrait_Left" || position == "Landscape_Left") {
        a = 3, b = 4;
    } else if (position == "Portrait_Right" || position == "Landscape_Right") {
        a = 4, b = 3;
    }
    int side1 = 0;
    int side2 = 0;
    GetSettingInt("MarginShiftSide1", side1);
    GetSettingInt("MarginShiftSide2", side2);
    out += MakeProcSetCall("ImageShift", "setimageshift",
                           Format("%d %.3f %d %.3f", a, static_cast<double>(side1 / 10), b,
                                  static_cast<double>(side2 / 10)));
}

// ---- 7 centre margin of a signature ----

void CSignatureImageShift::OnEndSetup(std::string& out) {
    if (!IsSettingNot("CenterMargin", "Off")) return;
    int width = 0;
    GetSettingInt("CenterMarginWidth", width);
    // The width is divided by ten and then doubled: 65 becomes 13.000.
    out += MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", Format("%.3f", width / 10.0 * 2));
}

// ---- 8 paper orientation ----

void CPaperOrientation::OnNewSheetBeginPageSetup(std::string& out) {
    int pages = 0;
    GetSettingInt("%PagePerSheet", pages);
    // With 2 or 6 pages on a sheet the flag for those layouts decides; otherwise, and when the
    // count cannot be read, the page's landscape flag does.
    const bool value = (pages == 2 || pages == 6) ? twoOrSixUpPortrait : landscape;
    // The text depends on this one flag alone, so each of its two values is built once and kept.
    // Anything else that enters the text must become part of the index too.
    std::string& text = texts_[value ? 1 : 0];
    if (text.empty()) text = MakeProcSetCall("PaperOrientation", "setpaperorientation", Format("%d", value ? 1 : 0));
    out += text;
}

// ---- 9 print position ----

std::string CSetImageShiftmmper10::MakeGuardedCall(const std::string& dictionary) {
    // The guard skips the call on a device whose procset lacks the procedure. The dictionary text
    // leaves its dictionary on the stack as the operand.
    return "/Custom/ProcSet findresource/setimageshiftmmper10 2 copy known {\r\n" + dictionary +
           "/Custom/ProcSet findresource/setimageshiftmmper10 get exec\r\n} if";
}

void CSetImageShiftmmper10::OnNewSheetBeginPageSetup(std::string& out) {
    if (!IsSettingNot("PrintPosition", "NotAdjust")) return;
    int upDown = 0;
    int leftRight = 0;
    GetSettingInt("UpDownShift", upDown);
    GetSettingInt("LeftRightShift", leftRight);
    // Direction and distance are passed separately, and the two axes number their signs the
    // opposite way round: -30 up-down and 15 left-right become 2 30 2 15. Zero selects no
    // direction.
    const int tb = upDown > 0 ? 1 : upDown < 0 ? 2 : 0;
    const int lr = leftRight > 0 ? 2 : leftRight < 0 ? 1 : 0;
    const int ud = std::abs(upDown);
    const int lrShift = std::abs(leftRight);
    const int shifts[4] = {tb, ud, lr, lrShift};
    // An empty text_ marks the first call, before shifts_ holds anything to compare.
    if (!text_.empty() && std::equal(shifts, shifts + 4, shifts_)) {
        out += text_;
        return;
    }
    // Front and back receive the same four values. The closing "currentdict end" takes the
    // dictionary off the dictionary stack but leaves it as an operand for the call.
    const std::string dictionary = Format(
        "5 dict begin \r\n"
        "/TBSelectFront %d def\r\n"
        "/TBShiftFront %d def\r\n"
        "/LRSelectFront %d def\r\n"
        "/LRShiftFront %d def\r\n"
        "/TBSelectBack %d def\r\n"
        "/TBShiftBack %d def\r\n"
        "/LRSelectBack %d def\r\n"
        "/LRShiftBack %d def\r\n"
        "/Symmetric false def\r\n"
        "currentdict end ",
        tb, ud, lr, lrShift, tb, ud, lr, lrShift);
    text_ = MakeNonPPDFeature("setimageshiftmmper10", Format("%d %d %d %d", tb, ud, lr, lrShift),
                              MakeGuardedCall(dictionary));
    // Must be updated together with text_, or a later call would reuse a text made for other
    // shifts.
    std::copy(shifts, shifts + 4, shifts_);
    out += text_;
}

// ---- 10 colour balance ----

void CColorBalance::OnBeginSetup(std::string& out) {
    if (!IsSetting("AdjustColorBalance", "On")) return;
    static const char* const kColour[] = {"Cyan", "Magenta", "Yellow", "Black"};
    static const char* const kMono[] = {"Black"};
    const bool mono = IsSetting("ColorSwitch", "Mono");
    // The count must match the chosen table, as kMono has a single entry.
    const char* const* colours = mono ? kMono : kColour;
    const size_t count = mono ? 1 : 4;
    for (size_t i = 0; i < count; ++i) {
        for (const char* level : {"High", "Middle", "Low"}) {
            int value = 0;
            // Each level and colour is a setting of its own, for example HighDensity_Cyan, and
            // becomes "/Cyan/High" followed by its value. One that cannot be read is left out and
            // the loop goes on.
            if (GetSettingInt(Format("%sDensity_%s", level, colours[i]).c_str(), value)) {
                out += MakeProcSetCall("ColorDensity", "setcolorbalance",
                                       Format("/%s/%s %d", colours[i], level, value));
            }
        }
    }
}

// ---- 11 stapling on the A finisher ----

void CStapleForAFinisher::OnEndSetup(std::string& out) {
    if (!IsSetting("EnableMixSizePrint", "True") || !IsSetting("Finisher", "AFinisher")) return;
    std::string paper;
    std::string orientation;
    GetSettingText("PaperSize", paper);
    GetSettingText("%Orientation", orientation);
    const bool large = paper == "A3" || paper == "B4" || paper == "Tabloid" || paper == "KW8-KAI" ||
                       paper == "KW8-KAI-GCO";
    // Stapling is switched off for large paper in Portrait and for other paper in Landscape: A3
    // Portrait and A4 Landscape match, A4 Portrait does not. An unreadable paper size counts as
    // not large.
    if ((large && orientation == "Portrait") || (!large && orientation == "Landscape")) {
        out += MakePPDFeature("KWStaple", "None");
    }
}

// ---- 12 line correction ----

void CExcelRotate::OnEndSetup(std::string& out) {
    if (!IsSetting("LineCorrection", "On")) return;
    // Replaces OrgMx with the matrix in force at the end of the setup, but only where both the
    // dictionary and the entry exist. The pop in the other branch removes the dictionary that
    // begin would have consumed.
    out += "featurebegin {\r\n"
           " userdict /Pscript_WinNT_Incr known {\r\n"
           "  userdict /Pscript_WinNT_Incr get dup /OrgMx known {\r\n"
           "   begin\r\n"
           "   /OrgMx matrix currentmatrix d\r\n"
           "   end\r\n"
           "  }{\r\n"
           "   pop\r\n"
           "  }ifelse\r\n"
           " } if\r\n"
           "} featurecleanup\r\n";
}

// ---- 13 booklet frame ----

void CDeviceBookletFrame::OnEndSetup(std::string& out) {
    // An unreadable BookletLayout does not pass for a booklet here, so no frame is requested.
    if (IsSetting("DrawOutlines", "On") && IsSettingNot("BookletLayout", "Off") && IsSetting("MultipleUp", "None")) {
        out += MakePPDFeature("KWSigDrawOutline", "True");
    }
}

// ---- 14 separator sheets ----

void CSeparatorLocations::OnEndSetup(std::string& out) {
    std::string sheet;
    if (!GetSettingText("KWIntSheet", sheet) || sheet == "None") return;
    std::string list;
    for (int i = 1; i <= 20; ++i) {
        std::string location;
        // The settings are numbered with two digits, 01 to 20, and "0" marks an unused place.
        // Readings of 3, 0 and 7 give the list "3 7".
        if (GetSettingText(Format("SeparatorLocation%02d", i).c_str(), location) && location != "0") {
            if (!list.empty()) list += " ";
            list += location;
        }
    }
    // Builds a one-entry dictionary as the operand, for example with SeparatorPages[3 7]. With no
    // location set the array is empty and the call is still written.
    out += MakeNonPPDFeature("IntSheet", sheet,
                             "1 dict dup/SeparatorPages[" + list +
                                 "]put\r\n/Custom/ProcSet findresource/setcoverseparator get exec");
}

// ---- 15 booklet auto fit ----

void CSignatureAutoFit::OnEndProlog(std::string&) {
    // No text of its own: the name makes the server open OEMPluginDict for the setup text.
    if (IsSetting("BookletLayout", "On") && IsSettingNot("CenterMargin", "Off") && procsetNames) {
        // Made in place: GCC 12's optimiser takes the move of a temporary string for an access
        // beyond it (-Warray-bounds, a false positive).
        procsetNames->emplace_back("OEMSignatureAutoFit");
    }
}

void CSignatureAutoFit::OnEndSetup(std::string& out) {
    if (IsSettingNot("BookletLayout", "On")) return;
    // When the procedure is known, get fetches it and exch puts the flag beneath it before exec;
    // otherwise both copies left by the test are popped.
    const char* format = "/Custom/ProcSet findresource/setsignatureautoscale 2 copy known\r\n{get %s exch exec}{pop pop} ifelse";
    if (IsSetting("CenterMargin", "Auto")) {
        out += MakeNonPPDFeature("SignatureAutoFit", "true", Format(format, "true"));
        // Recorded after the scaling call, so that the matrix includes its effect. PrimaryMatrix
        // is also the key the FitToPage procedure reads as its starting matrix.
        out += "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n";
    } else if (IsSetting("CenterMargin", "On")) {
        out += MakeNonPPDFeature("SignatureAutoFit", "false", Format(format, "false"));
    }
}

// ---- 16 watermark texts of the configuration side ----

void CWaterMark::OnEndSetup(std::string& out) {
    // The text is passed on unchanged, so it must bring its own line ends. Without a device there
    // is nothing to add.
    if (pdev) out += pdev->pageTexts[kPageTextEndSetup];
}

// Appended at every page setup the server calls this for, always from the device's current text;
// nothing is kept here.
void CWaterMark::OnEndPageSetup(std::string& out) {
    if (pdev) out += pdev->pageTexts[kPageTextEndPageSetup];
}

void CWaterMark::OnShowPage(std::string& out) {
    if (pdev) out += pdev->pageTexts[kPageTextShowPage];
}

}  // namespace Kwpf
