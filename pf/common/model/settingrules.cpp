/*
 * Answers questions about the current print settings and, in a few functions, changes them. The
 * functions hold no state: they read options through the device model manager or the data manager
 * whenever they are called. The staple and punch codes are found by reducing the settings to a
 * sheet orientation and looking the position option up in small tables, and the paper codes are
 * worked out from the option lists in both directions. The later functions work on the data
 * manager and weigh a change against the administrator's locks and the constraint rules. A failed
 * read mostly turns into an empty text, so which branch an empty text falls into is part of the
 * rules.
 */
#include "model/settingrules.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/localetext.h"
#include "base/strutil.h"
#include "model/cstresult.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Paper-size list flags: the fixed sizes, the common forms (common and other common), the
// local forms.
constexpr DWORD kListFixed = 1;
// Two flag bits, 16 and 4, so both kinds of common form come back in one list. PaperSizeToDdmCode
// and DdmCodeToPaperSize count positions in that list and must ask for it with the same flags.
constexpr DWORD kListCommonForms = 20;
constexpr DWORD kListLocalForms = 8;

// An option that cannot be read looks like an empty one. Comparisons with == then fail and those
// with != succeed; where that difference matters, TryRead is used.
std::string Read(IDeviceModelMgr* model, const char* feature) {
    std::string value;
    if (!model || FAILED(model->GetOptionString(feature, value))) {
        value.clear();
    }
    return value;
}

// Keeps an unreadable feature apart from one whose value is merely something else; the text is
// empty on false.
bool TryRead(IDeviceModelMgr* model, const char* feature, std::string& value) {
    value.clear();
    if (!model || FAILED(model->GetOptionString(feature, value))) {
        value.clear();
        return false;
    }
    return true;
}

// A document paper and an output paper that go together in booklet printing. The first column on
// its own also serves as the list of document sizes that can be used as the sheet.
struct PaperPair {
    const char* paper;
    const char* output;
};
constexpr PaperPair kA3Pairs[] = {{"A3", "A3"},           {"A3", "A4"},         {"A4", "A3"},
                                  {"A4", "A4"},           {"A5", "A4"},         {"A5", "A3"},
                                  {"B4", "B4"},           {"B5", "B4"},         {"Tabloid", "Tabloid"},
                                  {"Tabloid", "Letter"},  {"Letter", "Tabloid"}, {"Letter", "Letter"},
                                  {"Statement", "Letter"}, {"Statement", "Tabloid"}};
// For devices without A3: the pairs above that need neither A3, Tabloid nor a B size.
constexpr PaperPair kOtherPairs[] = {{"A4", "A4"}, {"A5", "A4"}, {"Letter", "Letter"}, {"Statement", "Letter"}};

// Calls `visit` on the pairs of the table that suits the device until one returns true.
template <class Visit>
bool AnyPair(bool a3, Visit visit) {
    if (a3) {
        return std::any_of(std::begin(kA3Pairs), std::end(kA3Pairs), visit);
    }
    return std::any_of(std::begin(kOtherPairs), std::end(kOtherPairs), visit);
}

// Code by position option and sheet orientation.
struct PositionRow {
    const char* option;  // null: any other
    uint16_t portrait;
    uint16_t landscape;
};

// Rows are tried in order and a null option matches whatever is left, so that row has to stay last
// in its table. As the tables here end with one, the 0 at the end is reached only by a table
// without it.
uint16_t LookUp(const PositionRow* rows, size_t count, const std::string& option, bool portrait) {
    for (size_t i = 0; i < count; ++i) {
        if (!rows[i].option || option == rows[i].option) {
            return portrait ? rows[i].portrait : rows[i].landscape;
        }
    }
    return 0;
}

// "P_TL_L_TR" gives 2 on a portrait sheet and 4 on a landscape one. An option that is not listed,
// an unreadable one included, takes the last row: 6 or 8.
constexpr PositionRow kOneStaple[] = {
    {"P_TL_L_TL", 2, 2}, {"P_TL_L_TR", 2, 4}, {"P_BL_L_TL", 8, 2}, {"P_TR_L_BR", 4, 6}, {nullptr, 6, 8}};
constexpr PositionRow kTwoStaples[] = {{"P_L_L_T", 1, 3}, {"P_T_L_R", 3, 5}, {"P_B_L_L", 7, 1}, {nullptr, 5, 7}};
constexpr PositionRow kOtherStaples[] = {
    {"P_L_L_T", 12, 13}, {"P_T_L_R", 13, 14}, {"P_B_L_L", 15, 12}, {nullptr, 14, 15}};
constexpr PositionRow kPunch[] = {{"P_L_L_T", 1, 2}, {"P_T_L_R", 2, 3}, {"P_B_L_L", 4, 1}, {nullptr, 3, 4}};

// The first "*DdmMap:" value of a paper-size option, read with the long conversion.
bool DdmMapValue(IDeviceModelMgr* model, const std::string& option, std::string& text) {
    // The model is used unchecked; the callers test it for null first.
    std::vector<std::string> values;
    if (FAILED(model->GetOptionAttributeList("PaperSize", option, "*DdmMap:", values)) || values.empty()) {
        return false;
    }
    text = values.front();
    return true;
}

// A paper without a map value still gets a code, "256". Converting the text to a number and back
// brings different spellings of one number to the same form.
std::string DdmMapCode(IDeviceModelMgr* model, const std::string& option) {
    std::string text;
    if (!DdmMapValue(model, option, text)) {
        return "256";
    }
    return std::to_string(StringToLongA(text));
}

}  // namespace

// Walks a buffer of zero-terminated names and options in turn and sets them one by one. For
// "Duplex", "On" and a closing zero, 11 bytes in all, the option starts at 7, the next name at 10,
// and its length of 0 ends the walk. Pairs set before a malformed one stay set.
void ApplyNameValuePairsA(IDeviceModelMgr* model, DWORD byteCount, const char* buffer) {
    if (!model || !buffer) {
        return;
    }
    DWORD at = 0;
    while (at < byteCount) {
        const char* feature = buffer + at;
        const size_t featureLength = strnlen(feature, byteCount - at);
        // An empty name ends the list. A name that runs to the end of the buffer has no terminator
        // inside it and ends the walk too, since no option can follow.
        if (featureLength == 0 || at + featureLength >= byteCount) {
            return;
        }
        const DWORD optionAt = at + static_cast<DWORD>(featureLength) + 1;
        // The option must end inside the buffer as well.
        const size_t optionLength = optionAt < byteCount ? strnlen(buffer + optionAt, byteCount - optionAt) : 0;
        // An empty option is accepted as long as its zero lies inside the buffer. The position
        // test also covers the case in which nothing follows the name.
        if (optionAt >= byteCount || optionAt + optionLength >= byteCount) {
            return;
        }
        // The result is not looked at, so a refused setting does not keep the later pairs from
        // being applied.
        model->SetOptionString(std::string(feature, featureLength), std::string(buffer + optionAt, optionLength));
        at = optionAt + static_cast<DWORD>(optionLength) + 1;
    }
}

// Only a readable "False" makes a device smaller than A3; a missing model or an unreadable feature
// counts as A3.
bool IsA3Device(IDeviceModelMgr* model) {
    if (!model) {
        return true;
    }
    std::string value;
    return !(TryRead(model, "pfsst_A3Device", value) && value == "False");
}

bool IsBookletPaperPair(IDeviceModelMgr* model, const std::string& paperSize, const std::string& outputPaperSize) {
    return AnyPair(IsA3Device(model),
                   [&](const PaperPair& pair) { return paperSize == pair.paper && outputPaperSize == pair.output; });
}

bool GetBookletPaperSize(IDeviceModelMgr* model, const std::string& paperSize, const std::string& outputPaperSize,
                         std::string& sheetSize) {
    const bool a3 = IsA3Device(model);
    std::string fit;
    // The option has to be readable and "Off"; an unreadable one counts as fitting to the new
    // page.
    const bool fitOff = TryRead(model, "BookletFitToNewPage", fit) && fit == "Off";
    if (!fitOff && outputPaperSize.find("PaperFromTray") == std::string::npos) {
        // A known pair keeps the document's paper as the sheet, an unknown one takes the output
        // paper. On an A3 device A5 with A4 gives A5, while A5 with B4 gives B4.
        sheetSize = IsBookletPaperPair(model, paperSize, outputPaperSize) ? paperSize : outputPaperSize;
        return true;
    }
    // Without fitting, or with the paper taken from the tray, the output paper says nothing
    // useful, so only the document's paper is looked up.
    if (AnyPair(a3, [&](const PaperPair& pair) { return paperSize == pair.paper; })) {
        sheetSize = paperSize;
        return true;
    }
    // A document size missing from the table falls back to the largest usual sheet of the region
    // that the device can take.
    if (IsLetterRegion()) {
        sheetSize = a3 ? "Tabloid" : "Letter";
    } else {
        sheetSize = a3 ? "A3" : "A4";
    }
    return true;
}

bool GetBookletSignaturePaperSize(IDeviceModelMgr* model, const std::string& paperSize,
                                  const std::string& outputPaperSize, std::string& sheetSize) {
    GetBookletPaperSize(model, paperSize, outputPaperSize, sheetSize);
    std::string cap;
    // Only an explicit "False" moves the size to A4; a capability that cannot be read leaves it
    // alone.
    if ((sheetSize == "Tabloid" || sheetSize == "Letter") && model &&
        SUCCEEDED(model->GetGlobalAttributeString("*CapSupport_PSSignatureSizeTabloid:", cap)) && cap == "False") {
        sheetSize = "A4";
    }
    // Cleared so that the answer to the first question cannot pass for one to the second. The two
    // replacements exclude each other, because a size already changed to A4 is no longer
    // "Statement".
    cap.clear();
    if (sheetSize == "Statement" && model &&
        SUCCEEDED(model->GetGlobalAttributeString("*CapSupport_PSSignatureSizeLetter:", cap)) && cap == "False") {
        sheetSize = "A4";
    }
    return true;
}

// Both landscape rotations become one name. Other values pass through, so a text already in the
// "Portrait" or "Landscape" form may be given again.
std::string PluginOrientation(const std::string& value) {
    if (value == "PORTRAIT") return "Portrait";
    if (value == "LANDSCAPE_CC90" || value == "LANDSCAPE_CC270") return "Landscape";
    return value;
}

std::string GetSheetOrientation(IDeviceModelMgr* model) {
    const bool portraitPage = PluginOrientation(Read(model, "Orientation")) == "Portrait";
    const std::string nUp = Read(model, "MultipleUp");
    // Square grids (2 by 2, 3 by 3, 4 by 4) and single pages leave the sheet as the page is; other
    // layouts turn it, so two portrait pages share a landscape sheet. An unreadable "MultipleUp"
    // counts as turning.
    const bool keeps = nUp == "None" || nUp == "4Up" || nUp == "9Up" || nUp == "16Up";
    const bool portraitSheet = keeps ? portraitPage : !portraitPage;
    return portraitSheet ? "Portrait" : "Landscape";
}

uint16_t GetStaplePositionCode(IDeviceModelMgr* model) {
    std::string menu;
    if (!TryRead(model, "StapleInMenu", menu)) {
        return 0;
    }
    // Stapling that belongs to the fold has one code whatever the menu says, so it is tested
    // before "Off".
    if (Read(model, "FoldingType") == "BiFoldAndStapleMultiple") {
        return 11;
    }
    // Sheets of mixed size have no common orientation, so the code tells only one staple from the
    // other choices. An unreadable feature counts as mixed here, whereas GetPunchPositionCode asks
    // for an explicit "True".
    if (Read(model, "EnableMixSizePrint") != "False") {
        return menu == "Off" ? 0 : (menu == "Staple1" ? 9 : 10);
    }
    if (menu == "Off") {
        return 0;
    }
    const bool portrait = GetSheetOrientation(model) == "Portrait";
    if (menu == "Staple1") {
        return LookUp(kOneStaple, std::size(kOneStaple), Read(model, "1Staple"), portrait);
    }
    if (menu == "Staple2") {
        return LookUp(kTwoStaples, std::size(kTwoStaples), Read(model, "2Staple"), portrait);
    }
    // Menu values other than "Staple1" and "Staple2" use the same position option as two staples
    // but a range of codes of their own: "P_T_L_R" on a landscape sheet gives 14 here and 5 above.
    return LookUp(kOtherStaples, std::size(kOtherStaples), Read(model, "2Staple"), portrait);
}

uint16_t GetPunchPositionCode(IDeviceModelMgr* model) {
    std::string punch;
    if (!TryRead(model, "PunchHoleInMenu", punch)) {
        return 0;
    }
    if (Read(model, "EnableMixSizePrint") == "True" && punch != "None") {
        return 5;
    }
    if (punch == "None") {
        return 0;
    }
    const bool portrait = GetSheetOrientation(model) == "Portrait";
    // The side comes from "2Staple", whose options key the staple tables too, so punching and
    // double stapling follow one setting.
    return LookUp(kPunch, std::size(kPunch), Read(model, "2Staple"), portrait);
}

uint16_t GetFoldCode(IDeviceModelMgr* model) {
    // Tested first, so the half-sheet fold wins over whatever "FoldingType" holds; only this fold
    // has a separate code for mixed sizes.
    if (Read(model, "ZFoldHalfSheet") == "On") {
        return Read(model, "EnableMixSizePrint") == "True" ? 6 : 1;
    }
    const std::string folding = Read(model, "FoldingType");
    // Folding inward or outward makes no difference to the code.
    if (folding == "BiFoldSingleInside" || folding == "BiFoldSingleOutside") return 4;
    if (folding == "BiFoldMutiple" || folding == "BiFoldAndStapleMultiple") return 5;
    if (folding == "CTriFoldSingleInside" || folding == "CTriFoldSingleOutside") return 3;
    if (folding == "ZTriFoldSingleInside" || folding == "ZTriFoldSingleOutside") return 2;
    return 0;
}

std::string PaperSizeToDdmCode(IDeviceModelMgr* model, const std::string& option) {
    if (option == "NotDefined" || !model) {
        return "0";
    }
    std::vector<std::string> fixed, common, local;
    // The three lists must be readable together; if one fails the answer is "0", even for a paper
    // that another list holds.
    if (FAILED(model->EnumOptions("PaperSize", fixed, kListFixed)) ||
        FAILED(model->EnumOptions("PaperSize", common, kListCommonForms)) ||
        FAILED(model->EnumOptions("PaperSize", local, kListLocalForms))) {
        return "0";
    }
    // The fixed sizes are searched first, so a name that also appears among the forms keeps its
    // mapped code.
    if (std::find(fixed.begin(), fixed.end(), option) != fixed.end()) {
        return DdmMapCode(model, option);
    }
    auto at = std::find(common.begin(), common.end(), option);
    if (at != common.end()) {
        // The code is the position in the list: the third common form gives 20002, the first local
        // form 10000. Such a code holds only while the list of forms keeps its order.
        return std::to_string(20000 + (at - common.begin()));
    }
    at = std::find(local.begin(), local.end(), option);
    if (at != local.end()) {
        return std::to_string(10000 + (at - local.begin()));
    }
    return DdmMapCode(model, option);
}

std::string DdmCodeToPaperSize(IDeviceModelMgr* model, const std::string& code) {
    uint32_t number = 0;
    // Text that is no decimal number and the number 0 both mean no paper, matching the "0" that
    // PaperSizeToDdmCode gives for "NotDefined".
    if (!model || !ParseUnsignedDecimalA(code.c_str(), &number) || number == 0) {
        return "NotDefined";
    }
    // 10000 to 19999 count in the local forms, 20000 and above in the common ones: 20002 asks for
    // the common form at position 2.
    if (number >= 10000) {
        const bool common = number >= 20000;
        const uint32_t base = common ? 20000 : 10000;
        std::vector<std::string> forms;
        if (FAILED(model->EnumOptions("PaperSize", forms, common ? kListCommonForms : kListLocalForms))) {
            return "NotDefined";
        }
        // A position past the end of the list is no error yet; the number is still searched among
        // the fixed sizes below.
        if (number - base < forms.size()) {
            return forms[number - base];
        }
    }
    std::vector<std::string> fixed;
    if (FAILED(model->EnumOptions("PaperSize", fixed, kListFixed))) {
        return "NotDefined";
    }
    // The first option whose map value equals the number wins. Options without a map value are
    // passed over, so the "256" they are given in the other direction does not lead back to them.
    for (const std::string& option : fixed) {
        std::string text;
        uint32_t mapped = 0;
        if (DdmMapValue(model, option, text) && ParseUnsignedA(text.c_str(), &mapped) && mapped == number) {
            return option;
        }
    }
    return "NotDefined";
}

bool HasWatermarkName(IDeviceModelMgr* model) {
    std::u16string name;
    return model && SUCCEEDED(model->GetOptionW("wmName", name)) && !name.empty();
}

bool IsHeaderFooterEnabled(IDeviceModelMgr* model) {
    static constexpr const char* kSwitches[] = {"HFUserNameToPrint", "HFUserIDToPrint",     "HFDocNameToPrint",
                                                "HFPageNumberToPrint", "HFDateToPrint", "HFTimeToPrint"};
    return std::any_of(std::begin(kSwitches), std::end(kSwitches),
                       [&](const char* feature) { return Read(model, feature) == "On"; });
}

bool IsCenterTrayDefaultOutputBin(IDeviceModelMgr* model) {
    std::string value;
    return model && SUCCEEDED(model->GetGlobalAttributeString("*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", value)) &&
           value == "True";
}

bool IsWarningDisplayOn(IDeviceModelMgr* model) { return Read(model, "WarningDisplaying") == "Show"; }

uint16_t GetModelFamilyID(CDeviceDescription_PlugIn* description) {
    if (!description) {
        return 0;
    }
    CDXDAccess access(description);
    std::string value;
    if (!access.GetChildValue(nullptr, "*ModelID:", 0, value)) {
        return 0;
    }
    // The low four bits are dropped, so models that differ only there share a family: 0x7B3
    // becomes 0x7B0. The cast cuts off what lies above 16 bits.
    return static_cast<uint16_t>(static_cast<uint32_t>(StringToLongA(value)) & 0xFFF0);
}

bool IsSpecialDdmModelFamily(uint32_t familyId) {
    static constexpr uint16_t kFamilies[] = {0x7B0, 0x7C0, 0x7D0, 0x800, 0x810, 0x820, 0x830, 0x840, 0x850, 0x860};
    // The table holds family numbers with their low four bits clear, so a full model number such
    // as 0x7B3 is not found; it has to go through the mask of GetModelFamilyID first.
    const auto id = static_cast<uint16_t>(familyId & 0xFFFF);
    return std::find(std::begin(kFamilies), std::end(kFamilies), id) != std::end(kFamilies);
}

bool ApplyMailboxBinSelection(IDeviceModelMgr* model, std::string choice) {
    std::string specify;
    if (!TryRead(model, "SpecifyMailboxBin", specify) || specify != "System") {
        return false;
    }
    const std::string method = Read(model, "OutputMethod");
    const std::string bin = Read(model, "OutputBin");
    const auto contains = [](const std::string& text) { return text.find("MailBin") != std::string::npos; };
    // The choice must be a mailbox and differ from the current method, and the output must now go
    // to a mailbox or to the top or center tray. With another current output the setting is left
    // alone.
    if (choice == method || !contains(choice) || !(contains(method) || bin == "TopTray" || bin == "CenterTray")) {
        return false;
    }
    // The method is set before the bin. When the bin is then refused the function returns false,
    // but the new method stays.
    if (FAILED(model->SetOptionString("OutputMethod", choice))) {
        return false;
    }
    // "MailBin2" names the output bin "MainBin2"; a choice always contains "MailBin", so it has
    // a fourth character.
    std::string outputBin = choice;
    outputBin[3] = 'n';
    return SUCCEEDED(model->SetOptionString("OutputBin", outputBin));
}

// Appends to `prefixes` without clearing it, in the order of the options; an option without a
// readable description is left out.
void GetExePrefixList(IDeviceModelMgr* model, std::list<std::u16string>& prefixes) {
    std::vector<std::string> options;
    if (!model || FAILED(model->EnumOptions("ExePrefixInfo", options, 0))) {
        return;
    }
    for (const std::string& option : options) {
        std::vector<std::string> values;
        if (SUCCEEDED(model->GetOptionAttributeList("ExePrefixInfo", option, "*Description:", values)) &&
            !values.empty()) {
            prefixes.push_back(Utf8ToWString(values.front()));
        }
    }
}

void RemoveAppNameFromDocName(IDeviceModelMgr* model, std::u16string& documentName) {
    if (!model || Read(model, "RemoveAppNamefromDocName") != "On") {
        return;
    }
    std::list<std::u16string> prefixes;
    GetExePrefixList(model, prefixes);
    for (const std::u16string& prefix : prefixes) {
        // Compares case by case from the start of the name; a name shorter than the prefix simply
        // does not match. With the prefix "App - ", "App - report" becomes "report". Only the
        // first matching prefix is removed, so the order of the list matters when one prefix
        // begins another.
        if (documentName.compare(0, prefix.size(), prefix) == 0) {
            documentName.erase(0, prefix.size());
            return;
        }
    }
}

bool GetPaperDimensionSorted(IDeviceModelMgr* model, const std::string& feature, int sorted[2]) {
    // Zeroed up front so that the caller has defined numbers after a failure as well.
    sorted[0] = sorted[1] = 0;
    std::string option;
    std::vector<std::string> values;
    if (!model || FAILED(model->GetOptionString(feature, option)) ||
        FAILED(model->GetOptionAttributeList(feature, option, "PaperDimension", values)) || values.size() < 2) {
        return false;
    }
    // Micrometres become tenths of a millimetre, so 210000 gives 2100 and finer differences vanish
    // before sizes are compared. Sorting puts the short side first, which makes portrait and
    // landscape sheets alike.
    const int width = std::atoi(values[0].c_str()) / 100;
    const int length = std::atoi(values[1].c_str()) / 100;
    sorted[0] = std::min(width, length);
    sorted[1] = std::max(width, length);
    return true;
}

// Expects both sizes with the short side first, as GetPaperDimensionSorted gives them. Against
// 2100 by 2970, a size of 2000 by 2970 is "FACE" and 2000 by 2900 is "FULLBLEED". A larger size,
// or one shorter only in its long side, gives false and an empty mode.
bool GetFullBleedMode(const int reference[2], const int compared[2], std::string& mode) {
    mode.clear();
    if (compared[0] == reference[0] && compared[1] == reference[1]) {
        mode = "OFF";
    } else if (compared[0] < reference[0] && compared[1] == reference[1]) {
        mode = "FACE";
    } else if (compared[0] < reference[0] && compared[1] < reference[1]) {
        mode = "FULLBLEED";
    } else {
        return false;
    }
    return true;
}

bool IsChangeAllowedByCustomization(IDataMgr* data, const std::string& feature, const std::string& option) {
    // Without a data manager there is nothing to ask; refusing is the safe answer.
    IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr;
    if (!model) {
        return false;
    }
    CDriverCustomizeInfo driver(model, nullptr, data->GetPrinterHandle());
    // Locks exist only in a customized driver, so otherwise the costlier questions below are
    // skipped.
    if (!driver.IsCustomizedDriver(nullptr)) {
        return true;
    }
    std::string current;
    // Setting a feature to the value it already has changes nothing, so it is allowed before the
    // locks are asked.
    if (SUCCEEDED(data->GetOptionString(feature, current)) && current == option) {
        return true;
    }
    CCustomizeInfo customize(model);
    if (customize.IsLocked(feature.c_str()) && !customize.IsLockedTo(feature.c_str(), option.c_str())) {
        return false;
    }
    // A refusing rule counts against the change when one of its triggers is a locked setting:
    // the user could never clear that trigger.
    CWhyCstInfo why;
    data->GetWhyConstrained(0, 0, feature, option, why);
    const int kind = why.GetActionKind();
    if (kind == CAK_NOTALLOW || kind == CAK_DIMOUT || kind == CAK_HIDE) {
        for (const CstKindRecord& trigger : why.GetTriggers()) {
            if (customize.IsLockedTo(trigger.feature.c_str(), trigger.value.c_str())) {
                return false;
            }
        }
    }
    CFinalSolutionsInfo solutions;
    data->ResolveWithLayoutRules(0, 0, feature, option, solutions);
    for (const CstKindRecord& solution : solutions.GetSolutions()) {
        if (customize.IsLockedTo(solution.feature.c_str(), solution.value.c_str())) {
            return false;
        }
    }
    return true;
}

// When the constraints cannot be read the option counts as not marked.
bool IsOptionMarked(IDataMgr* data, std::string feature, std::string option) {
    CCstOptionsInfo options;
    if (!data || !data->GetConstrainedOptions(0, 0, feature, options)) {
        return false;
    }
    return std::any_of(options.GetList().begin(), options.GetList().end(), [&](const CstOptionRecord& record) {
        return record.option == option && record.kind == CAK_MARKED;
    });
}

bool IsCurrentOptionMarked(IDataMgr* data, const std::string& feature) {
    std::string current;
    if (!data || FAILED(data->GetOptionString(feature, current))) {
        // The question is still asked when the current option cannot be read, then with an empty
        // option name.
        current.clear();
    }
    return IsOptionMarked(data, feature, current);
}

bool IsCurrentOptionListed(IDataMgr* data, const std::string& feature) {
    std::string current;
    std::vector<std::string> options;
    if (!data || FAILED(data->GetOptionString(feature, current)) || FAILED(data->EnumOptions(feature, options, 0))) {
        return false;
    }
    return std::find(options.begin(), options.end(), current) != options.end();
}

namespace {

// Goes down the layout tree, setting a child's features before moving on to that child's own
// children. The features of `item` itself are not touched. The recursion ends where EnumLayout
// returns false or gives no children; `data` must not be null.
void ResetChildrenToDefault(IDataMgr* data, const std::string& item) {
    std::list<std::string> children;
    if (!data->EnumLayout(item, children, false)) {
        return;
    }
    for (const std::string& child : children) {
        std::vector<std::string> features;
        if (data->GetFeatures(child, features)) {
            for (const std::string& feature : features) {
                std::vector<std::string> defaults;
                // A feature without a readable default keeps its current option, and the result of
                // setting one is ignored, so the rest of the tree is still reset.
                if (SUCCEEDED(data->GetFeatureAttributeList(feature, "DefaultOption", defaults)) &&
                    !defaults.empty()) {
                    data->SetOptionString(feature, defaults.front());
                }
            }
        }
        ResetChildrenToDefault(data, child);
    }
}

}  // namespace

bool ResetLayoutFeaturesToDefault(IDataMgr* data, const std::string& item) {
    // Without a layout handler there is no tree to walk. The result is true in that case too, so
    // it does not tell whether something was reset.
    if (data && data->GetLayoutHandler()) {
        ResetChildrenToDefault(data, item);
    }
    return true;
}

bool IsDeviceCapabilityHandled(uint16_t index, bool postScriptCore) {
    switch (index) {
    case 2: case 3: case 7: case 16: case 22: case 30:
        return true;
    // These indexes are answered only when the core is not the PostScript one, those above with
    // either core: 4 gives false for PostScript, while 2 gives true for both.
    case 4: case 5: case 6: case 12: case 13: case 15: case 17: case 32: case 33:
        return !postScriptCore;
    default:
        return false;
    }
}

}  // namespace Kwpf
