// The stand-in PostScript core's helper: features, options, constraints and attributes of a PPD
// file read with the PPD reader of libcups.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

#include "drvcore/coreengine.h"
#include "kernel/platform_internal.h"
#include "pscore/psrender_internal.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/file.h>
#include <cups/ppd.h>

namespace KwPlatInternal {

namespace {

// Answers questions about a PPD file and keeps a job's chosen options and the public DEVMODEW
// fields in step with it. Load copies what libcups parsed into the feature, constraint and font
// lists, and the overrides then translate between those lists, the bytes of the core's part and
// the public fields. Attribute queries go back to the open libcups file and keep each answer they
// produce. CreatePSCoreHelper wraps the engine in a helper object and leaves the reason of a
// failure in a string of the calling thread. ListPPDWithLibcups stands apart: it opens the file,
// lists its options and closes it again.
constexpr DWORD kPSSignature = 0x5350574B;  // "KWPS"
constexpr CorePartLayout kPSLayout = {kPSSignature, KwPlat::kPSCoreDevmodeExtra, KwPlat::kPSCoreSizeOffset, 116};
// Where the custom page size lives in the core's part: width, height, width offset, height
// offset (32-bit, points) and the feed direction (32-bit index into kFeedDirections).
constexpr unsigned kCustomSizeOffset = 8;
// The leading '%' marks a feature that has no option in the file. OptionOf returns null for such
// names, so they are never looked up in libcups.
constexpr const char* kCustomFeature = "%CustomPageSize";
// Name under which the core offers the page size choice that libcups calls "Custom"; ChoiceOf and
// CanonicalChoice translate between the two.
constexpr const char* kCustomOption = "CustomPageSize";
// The position in this list is the number stored in the part, so reordering the entries would
// change the meaning of settings already stored.
const char* const kFeedDirections[] = {"ShortEdge", "LongEdge", "ShortEdgeFlip", "LongEdgeFlip"};
// The paper number of the custom page size in the public fields.
constexpr short kCustomPaperNumber = 32767;

// An inch is 72 points or 25400 micrometres. 612 points give 612 * 25400 / 72 = 215900; results
// that are not whole go to the nearest micrometre.
LONG PointsToMicrons(double points) { return static_cast<LONG>(std::lround(points * 25400.0 / 72.0)); }

// Lowest byte first, put together byte by byte, so the address needs no alignment and the host's
// byte order does not matter: 53 02 00 00 (hex) reads as 595. The top byte is cast before the
// shift, as a value of 0x80 or more would otherwise reach the sign bit of an int.
DWORD ReadDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
// Counterpart of ReadDword, in the same byte order.
void WriteDword(BYTE* p, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>((value >> (8 * i)) & 0xff);
    }
}

// Strict decimal number (digits only, at most 9 of them).
bool ParseCount(const std::string& text, DWORD& value) {
    // Nine digits give at most 999999999, which fits 32 bits, so the multiplication below cannot
    // overflow.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    // The result is built in place: "12x" returns false but leaves 12 behind, so use the value
    // only after true.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<DWORD>(c - '0');
    }
    return true;
}

// Runs of spaces and tabs count as one separator and yield no empty tokens: " 595  842" gives
// "595" and "842". The text must not be null.
std::vector<std::string> SplitBlanks(const char* text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += *p;
        }
    }
    // The last token has no blank after it to push it out of the loop.
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

// Written by the callbacks in CreatePSCoreHelper and read by GetLastPPDRefusal. Each thread has
// its own, so the reason must be fetched on the thread that tried to create the helper.
thread_local std::string g_lastRefusal;

}  // namespace

namespace {

// The caller owns the returned file and closes it with ppdClose. On null, the refusal holds
// libcups' message and line; on success it is empty.
ppd_file_t* OpenWithLibcups(const std::string& hostPath, std::string& refusal) {
    refusal.clear();
    // Has to be set before the file is opened, because libcups consults it while parsing.
    ppdSetConformance(PPD_CONFORM_RELAXED);
    ppd_file_t* ppd = ppdOpenFile(hostPath.c_str());
    if (ppd == nullptr) {
        int line = 0;
        // Fetched straight after the failed open, since libcups keeps only the status of the last
        // one.
        const ppd_status_t status = ppdLastError(&line);
        refusal = std::string(ppdErrorString(status)) + " on line " + std::to_string(line);
    }
    return ppd;
}

// The line on which a file that was cut off ends inside a quoted value (libcups takes the end of
// the file for the closing quote); 0 for a whole file. Comment lines do not count.
int CutOffLine(const std::string& hostPath) {
    // cupsFileOpen also unpacks gzip files, so the scan counts lines of the text and not of the
    // compressed bytes.
    cups_file_t* file = cupsFileOpen(hostPath.c_str(), "r");
    if (file == nullptr) {
        // A file that cannot be opened counts as whole here; OpenRelaxed asks only after libcups
        // has already read it.
        return 0;
    }
    char line[4096];
    // The current line, counted from 1, and the line of the latest opening quote.
    int number = 0, opened = 0;
    bool inValue = false, lineStart = true;
    for (;;) {
        const int c = cupsFileGetChar(file);
        if (c == EOF) {
            break;
        }
        // A line is counted at its first character and not at its newline, so a newline at the
        // very end of the file adds no further line.
        if (lineStart) {
            ++number;
            // A comment line ("*%") outside a value is skipped whole.
            if (!inValue && c == '*' && cupsFilePeekChar(file) == '%') {
                // A quote in a comment would otherwise flip the state for the rest of the file.
                // The line start flag is still true after the skip, so the next character is
                // counted as a new line.
                cupsFileGets(file, line, sizeof line);
                continue;
            }
        }
        lineStart = c == '\n';
        if (c == '"') {
            inValue = !inValue;
            if (inValue) opened = number;
        }
    }
    cupsFileClose(file);
    return inValue ? opened : 0;
}

}  // namespace

// Joins two checks: libcups must accept the file, and no quoted value may still be open at its
// end. The caller closes the returned file; null comes with the reason in the refusal.
ppd_file_t* OpenRelaxed(const std::string& hostPath, std::string& refusal) {
    ppd_file_t* ppd = OpenWithLibcups(hostPath, refusal);
    // A file cut off inside a value is no description the core installs, though libcups reads
    // what is there.
    if (ppd != nullptr) {
        if (const int line = CutOffLine(hostPath)) {
            // The caller gets null and so could not close the file itself.
            ppdClose(ppd);
            refusal = "Unexpected end of file inside the value opened on line " + std::to_string(line);
            return nullptr;
        }
    }
    return ppd;
}

namespace {

// The core engine over one PPD file. Load comes first and once: it opens the file that the other
// methods read and settles the order of the features. That order counts, because feature indexes,
// the flags passed to SyncPublicFields and the places in the part all follow it.
class PSEngine : public CoreEngine {
public:
    PSEngine() : CoreEngine(kPSLayout) {}
    // The pointer is null when Load refused the file. A file that opened but failed a later step
    // of Load is closed here too.
    ~PSEngine() override {
        if (ppd_ != nullptr) {
            ppdClose(ppd_);
        }
    }

    HRESULT Load(const std::string& hostPath, DEVMODEW* current);

    HRESULT GetGlobalAttribute(PCSTR name, DWORD* type, PBYTE* data, DWORD* size);
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR name, DWORD* type, PBYTE* data, DWORD* size);
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR name, DWORD* type, PBYTE* data, DWORD* size);

protected:
    std::string ReadTextValue(const BYTE* part, size_t feature) const override;
    bool WriteTextValue(BYTE* part, size_t feature, const char* text) const override;
    void DefaultTextValues(BYTE* part) const override;
    void DefaultPublicFields(DEVMODEW* devmode) const override;
    void SyncPublicFields(DEVMODEW* devmode, const BYTE* part, const std::vector<bool>& changed) const override;
    bool ApplyPublicFields(DEVMODEW* devmode, DWORD cbSize) override;
    const char* PaperFeature() const override { return "PageSize"; }
    bool PaperOptionSize(const std::string& option, LONG& width, LONG& length) const override;
    bool PrintsSize(const BYTE* part, LONG width, LONG length) const override;
    bool WantCustomSize(LONG width, LONG length, WantedOptions& wanted) const override;
    // dmPaperSize and dmFormName of a page size (the custom page size: the core's custom paper
    // number, "Custom", and its width and length from the part, when there is one).
    void SetPaperFields(DEVMODEW* devmode, const BYTE* part, const std::string& paper) const override;
    static short DuplexField(const std::string& option);

private:
    // The libcups option behind a feature (null for the core's own features) and the choice
    // behind an option keyword.
    ppd_option_t* OptionOf(const std::string& feature) const;
    ppd_choice_t* ChoiceOf(ppd_option_t* option, const std::string& keyword) const;
    // Text of the file in its encoding, as UTF-16.
    std::u16string Widen(const char* text) const;
    // Hands out a kept copy of the answer.
    HRESULT Answer(const std::string& key, DWORD type, const void* bytes, size_t count, DWORD* typeOut,
                   PBYTE* dataOut, DWORD* sizeOut);
    HRESULT AnswerText(const std::string& key, const std::string& text, DWORD* type, PBYTE* data, DWORD* size);
    HRESULT AnswerWide(const std::string& key, const std::u16string& text, DWORD* type, PBYTE* data, DWORD* size);
    // The feature and choice names of a constraint as the file spells them in its UI blocks.
    std::string CanonicalFeature(const char* keyword) const;
    std::string CanonicalChoice(const char* keyword, const char* choice) const;
    // The custom-size limits in points: [param][min/max], params in the order width, height,
    // width offset, height offset, orientation.
    bool CustomLimits(double limits[5][2], LONG orders[5]) const;
    // The width and height (points) of the custom page size a part holds; false without one.
    bool CustomSizeOf(const BYTE* part, DWORD& width, DWORD& height) const;

    // Owned by the engine from Load to the destructor; the options and choices handed around
    // inside the class point into it.
    ppd_file_t* ppd_ = nullptr;
    // Set by Load. When false, neither the custom choice nor its text feature is offered, and the
    // custom size methods decline.
    bool customSize_ = false;

public:
    // Why the file was refused (libcups' reason and line, or the core's own), empty otherwise.
    std::string refusal_;

private:
    // Callers receive pointers into these vectors. Entries are added but not changed or removed,
    // and a map does not move its elements on insertion, so the pointers last as long as the
    // engine. The prefixes "G|", "F|" and "O|" keep global, feature and option answers apart.
    std::map<std::string, std::vector<BYTE>> answers_;
};

ppd_option_t* PSEngine::OptionOf(const std::string& feature) const {
    if (feature.empty() || feature[0] == '%') {
        return nullptr;
    }
    return ppdFindOption(ppd_, feature.c_str());
}

// Compares exact spellings, unlike the libcups lookups. The result points into the open file; null
// means no option or no such choice.
ppd_choice_t* PSEngine::ChoiceOf(ppd_option_t* option, const std::string& keyword) const {
    if (option == nullptr) {
        return nullptr;
    }
    const bool pageSize = std::strcmp(option->keyword, "PageSize") == 0;
    for (int i = 0; i < option->num_choices; ++i) {
        const char* name = option->choices[i].choice;
        // The test before the question mark is the whole "PageSize and Custom" condition. Under
        // PageSize, the libcups choice "Custom" is therefore found as "CustomPageSize" and not as
        // "Custom"; under other options, a choice named "Custom" keeps its name.
        if (pageSize && std::strcmp(name, "Custom") == 0 ? keyword == kCustomOption : keyword == name) {
            return &option->choices[i];
        }
    }
    return nullptr;
}

// A keyword that the file has no option for is passed on as it stands, and null becomes an empty
// name.
std::string PSEngine::CanonicalFeature(const char* keyword) const {
    ppd_option_t* option = keyword != nullptr ? ppdFindOption(ppd_, keyword) : nullptr;
    return option != nullptr ? option->keyword : (keyword != nullptr ? keyword : "");
}

// An empty choice stays empty, so a rule that names just a feature keeps that form. A choice
// libcups cannot find keeps the rule's spelling.
std::string PSEngine::CanonicalChoice(const char* keyword, const char* choice) const {
    if (choice == nullptr || *choice == 0) {
        return std::string();
    }
    ppd_option_t* option = keyword != nullptr ? ppdFindOption(ppd_, keyword) : nullptr;
    ppd_choice_t* found = option != nullptr ? ppdFindChoice(option, choice) : nullptr;
    const std::string name = found != nullptr ? found->choice : choice;
    // Rules must use the name the core offers, or they would never match the custom page size in
    // the feature's option list.
    return option != nullptr && std::strcmp(option->keyword, "PageSize") == 0 && name == "Custom" ? kCustomOption : name;
}

std::u16string PSEngine::Widen(const char* text) const {
    if (text == nullptr) {
        return std::u16string();
    }
    if (ppd_->lang_encoding != nullptr && (std::strcmp(ppd_->lang_encoding, "UTF-8") == 0)) {
        return Utf8ToUtf16(text);
    }
    // ISOLatin1 and the other single-byte encodings: each byte is its Latin-1 character.
    std::u16string wide;
    for (const char* p = text; *p != 0; ++p) {
        // Going through unsigned char keeps byte 0xE9 at 0x00E9; where char is signed, a direct
        // cast would give 0xFFE9.
        wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
    return wide;
}

// Builds the lists in a fixed order: the file's options, the custom size text, the core's own
// settings, then constraints and fonts. A refusal returns E_FAIL with the reason in refusal_;
// otherwise the result is that of Finish.
HRESULT PSEngine::Load(const std::string& hostPath, DEVMODEW* current) {
    // The core reads what the printing system reads: libcups in its relaxed mode, which lets the
    // slips of real files pass (a UI block closed under another name, a missing CloseUI) and
    // refuses a file it cannot make sense of, with its reason and line.
    ppd_ = OpenRelaxed(hostPath, refusal_);
    if (ppd_ == nullptr) {
        return E_FAIL;
    }
    // Both are needed: the file must allow variable sizes, and PageSize must have the custom
    // parameters that CustomLimits later reads.
    customSize_ = ppd_->variable_sizes != 0 && ppdFindCustomOption(ppd_, "PageSize") != nullptr;
    for (int g = 0; g < ppd_->num_groups; ++g) {
        // Options of sub-groups follow those of their group.
        std::vector<ppd_group_t*> groups{&ppd_->groups[g]};
        for (int s = 0; s < ppd_->groups[g].num_subgroups; ++s) {
            groups.push_back(&ppd_->groups[g].subgroups[s]);
        }
        for (ppd_group_t* group : groups) {
            for (int o = 0; o < group->num_options; ++o) {
                // Besides the page region, two kinds of option are passed over: one without
                // choices offers nothing to pick, and one whose keyword is already in the list
                // would give two features the same name. The first of them stays.
                ppd_option_t& option = group->options[o];
                // The page region always follows the page size; the core does not offer it.
                if (std::strcmp(option.keyword, "PageRegion") == 0 || option.num_choices == 0 ||
                    FindFeature(option.keyword) >= 0) {
                    continue;
                }
                const bool pageSize = std::strcmp(option.keyword, "PageSize") == 0;
                CoreFeature feature;
                feature.name = option.keyword;
                // The custom choice is skipped in the loop and added at the end, so its index is
                // not known yet when the default is met.
                bool customDefault = false;
                // The default is the choice libcups marks for it (names compare without case);
                // a default that names no choice ("Unknown") leaves the feature unmarked.
                const ppd_choice_t* marked = ppdFindChoice(&option, option.defchoice);
                feature.defaultOption = kNoOption;
                // Skipping the custom choice shifts the later indexes. Choices A4, Custom, Letter
                // become A4, Letter, CustomPageSize; a default of Letter is index 2 in libcups but
                // 1 here, which is why the index comes from the new list.
                for (int c = 0; c < option.num_choices; ++c) {
                    const char* choice = option.choices[c].choice;
                    // The custom page size is offered as the last page size.
                    if (pageSize && std::strcmp(choice, "Custom") == 0) {
                        customDefault = marked == &option.choices[c];
                        continue;
                    }
                    feature.options.push_back(choice);
                    if (marked == &option.choices[c]) {
                        feature.defaultOption = feature.options.size() - 1;
                    }
                }
                // Without custom size support the choice is dropped altogether, and a file that
                // had it as default ends up with no default option.
                if (pageSize && customSize_) {
                    feature.options.push_back(kCustomOption);
                    if (customDefault) {
                        feature.defaultOption = feature.options.size() - 1;
                    }
                }
                // A page size list whose sole entry was an unsupported "Custom" is empty by now
                // and is left out.
                if (!feature.options.empty()) {
                    features_.push_back(feature);
                }
            }
        }
    }
    // The dimensions travel as text through ReadTextValue and WriteTextValue, so this feature has
    // no options.
    if (customSize_) {
        CoreFeature custom;
        custom.name = kCustomFeature;
        custom.textValue = true;
        features_.push_back(custom);
    }
    // A file without a single feature is no printer description the core can use.
    if (features_.empty()) {
        // This test has to stand before the core's own settings are added; after them the list
        // could no longer be empty.
        refusal_ = "the file offers no option to choose";
        return E_FAIL;
    }
    // The core's own settings of the job's PostScript, after the printer's features so that
    // their places in the core's part follow the printer's.
    static const struct {
        const char* name;
        std::vector<std::string> options;
        // Index into the options beside it: 1 for "%CtrlDAfter" stands for "False".
        size_t defaultOption;
    } kCoreSettings[] = {
        {"%OutputFormat", {"Speed", "Portability", "EPS", "Archive"}, 0},
        {"%CtrlDAfter", {"True", "False"}, 1},
        {"%MetafileSpooling", {"True", "False"}, 0},
        {"%PagePerSheet", {"1", "2", "4", "6", "8", "9", "16", "32", "Booklet"}, 0},
        {"%Orientation", {"Portrait", "Landscape", "RotatedLandscape"}, 0},
    };
    for (const auto& setting : kCoreSettings) {
        CoreFeature feature;
        feature.name = setting.name;
        feature.options = setting.options;
        feature.defaultOption = setting.defaultOption;
        features_.push_back(feature);
    }
    for (int i = 0; i < ppd_->num_consts; ++i) {
        const ppd_const_t& c = ppd_->consts[i];
        // A rule names its choices as it likes; like libcups the core finds them without regard
        // to case and keeps the file's own spelling of each choice.
        CoreConstraint constraint{CanonicalFeature(c.option1), CanonicalChoice(c.option1, c.choice1),
                                  CanonicalFeature(c.option2), CanonicalChoice(c.option2, c.choice2)};
        constraints_.push_back(constraint);
    }
    // The core's built-in substitution table, for the device fonts this printer has.
    static const std::pair<const char16_t*, const char*> builtIn[] = {
        {u"Arial", "Helvetica"},
        {u"Arial Bold", "Helvetica-Bold"},
        {u"Times New Roman", "Times-Roman"},
        {u"Times New Roman Bold", "Times-Bold"},
        {u"Courier New", "Courier"},
        {u"Courier New Bold", "Courier-Bold"},
        {u"Symbol", "Symbol"},
    };
    // Each pair is added at most once, even if the file lists the font twice, because the inner
    // loop stops at the first match. Font names must match exactly, including case.
    for (const auto& [trueType, device] : builtIn) {
        for (int f = 0; f < ppd_->num_fonts; ++f) {
            if (std::strcmp(ppd_->fonts[f], device) == 0) {
                fonts_.emplace_back(trueType, Utf8ToUtf16(device));
                break;
            }
        }
    }
    // Comes last, when the features, constraints and fonts are complete.
    return Finish(current);
}

// Returns false as soon as one of the five parameters is missing. The arrays may be partly filled
// by then, so they count only after true.
bool PSEngine::CustomLimits(double limits[5][2], LONG orders[5]) const {
    ppd_coption_t* custom = ppdFindCustomOption(ppd_, "PageSize");
    if (custom == nullptr) {
        return false;
    }
    static const char* const names[5] = {"Width", "Height", "WidthOffset", "HeightOffset", "Orientation"};
    for (int i = 0; i < 5; ++i) {
        ppd_cparam_t* param = ppdFindCustomParam(custom, names[i]);
        if (param == nullptr) {
            return false;
        }
        orders[i] = param->order;
        // libcups keeps the limits in a union, and the parameter's type tells which member holds
        // them.
        if (param->type == PPD_CUSTOM_INT) {
            limits[i][0] = param->minimum.custom_int;
            limits[i][1] = param->maximum.custom_int;
        } else {
            limits[i][0] = param->minimum.custom_points;
            limits[i][1] = param->maximum.custom_points;
        }
    }
    return true;
}

// Builds the same five-word form that WriteTextValue accepts, such as "595 842 0 0 ShortEdge". The
// feature index is not needed, as the custom size is the one text feature Load creates.
std::string PSEngine::ReadTextValue(const BYTE* part, size_t feature) const {
    const BYTE* p = part + kCustomSizeOffset;
    const DWORD direction = ReadDword(p + 16);
    char text[96];
    // Four numbers of at most 10 digits, four blanks and the longest direction name take 57
    // characters, so the buffer suffices. A stored direction outside 0 to 3 reads as ShortEdge
    // instead of indexing past the table.
    std::snprintf(text, sizeof(text), "%u %u %u %u %s", ReadDword(p), ReadDword(p + 4), ReadDword(p + 8),
                  ReadDword(p + 12), kFeedDirections[direction < 4 ? direction : 0]);
    return text;
}

// Everything is checked before the first byte is written, so a refused text leaves the part as it
// was.
bool PSEngine::WriteTextValue(BYTE* part, size_t feature, const char* text) const {
    // "width height widthoffset heightoffset direction", sizes in points.
    const std::vector<std::string> tokens = SplitBlanks(text);
    if (tokens.size() != 5) {
        return false;
    }
    double limits[5][2];
    LONG orders[5];
    if (!CustomLimits(limits, orders)) {
        return false;
    }
    DWORD values[4];
    for (int i = 0; i < 4; ++i) {
        // ParseCount has to come first, since the value is not set before it. The limits may be
        // fractions: with a minimum of 283.5, 283 is refused and 284 accepted.
        if (!ParseCount(tokens[i], values[i]) || values[i] < limits[i][0] || values[i] > limits[i][1]) {
            return false;
        }
    }
    // 4 is one past the last index and means that no direction name matched; names must match
    // exactly.
    DWORD direction = 4;
    for (DWORD d = 0; d < 4; ++d) {
        if (tokens[4] == kFeedDirections[d]) {
            direction = d;
        }
    }
    if (direction == 4) {
        return false;
    }
    BYTE* p = part + kCustomSizeOffset;
    for (int i = 0; i < 4; ++i) {
        WriteDword(p + 4 * i, values[i]);
    }
    WriteDword(p + 16, direction);
    return true;
}

// Leaves the part alone when the file has no custom size.
void PSEngine::DefaultTextValues(BYTE* part) const {
    double limits[5][2];
    LONG orders[5];
    if (!customSize_ || !CustomLimits(limits, orders)) {
        return;
    }
    // A4 portrait, brought into the printer's range.
    const double wanted[2] = {595, 842};
    BYTE* p = part + kCustomSizeOffset;
    for (int i = 0; i < 2; ++i) {
        // The limits are rounded inwards so that the whole number stays inside them. With a width
        // range of 283.5 to 500.9, the wanted 595 becomes 500.
        const double v = std::min(std::max(wanted[i], std::ceil(limits[i][0])), std::floor(limits[i][1]));
        WriteDword(p + 4 * i, static_cast<DWORD>(v));
    }
    // Offsets start at their smallest permitted value. A negative minimum is raised to 0 because
    // the stored numbers are unsigned.
    WriteDword(p + 8, static_cast<DWORD>(std::ceil(std::max(0.0, limits[2][0]))));
    WriteDword(p + 12, static_cast<DWORD>(std::ceil(std::max(0.0, limits[3][0]))));
    WriteDword(p + 16, 0);
}

// A feature that is missing or has no default leaves its public fields as they were.
void PSEngine::DefaultPublicFields(DEVMODEW* dm) const {
    const int pageSize = FindFeature("PageSize");
    if (pageSize >= 0 && features_[pageSize].defaultOption != kNoOption) {
        // No part is passed, so a custom default gets its number and name but no width or length.
        SetPaperFields(dm, nullptr, features_[pageSize].options[features_[pageSize].defaultOption]);
    }
    dm->dmColor = ppd_->color_device ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    const int resolution = FindFeature("Resolution");
    if (resolution >= 0 && features_[resolution].defaultOption != kNoOption) {
        // atoi stops at the first character that is not a digit: "600dpi" gives 600, and
        // "600x1200dpi" gives 600 for both fields.
        const int dpi = std::atoi(features_[resolution].options[features_[resolution].defaultOption].c_str());
        // The fields are signed 16-bit numbers, so 32767 is the largest that fits; text without a
        // leading number gives 0 and is ignored.
        if (dpi > 0 && dpi < 0x8000) {
            dm->dmPrintQuality = static_cast<short>(dpi);
            dm->dmYResolution = static_cast<short>(dpi);
        }
    }
    const int duplex = FindFeature("Duplex");
    if (duplex >= 0 && features_[duplex].defaultOption != kNoOption) {
        dm->dmDuplex = DuplexField(features_[duplex].options[features_[duplex].defaultOption]);
    }
}

// Fills the number and name together so that they describe the same paper. A name without a paper
// number gets DMPAPER_USER and is then known by its keyword.
void PSEngine::SetPaperFields(DEVMODEW* dm, const BYTE* part, const std::string& name) const {
    const bool custom = name == kCustomOption;
    const short number = custom ? kCustomPaperNumber : PaperNumberOfName(name);
    dm->dmPaperSize = number != 0 ? number : DMPAPER_USER;
    // The spooler's name of the form, as applications find it in the forms database ("Envelope
    // #10" for the page size Env10); the page size's own keyword for a paper it does not hold.
    std::u16string form = custom || number == 0 ? std::u16string() : BuiltinFormName(number);
    if (form.empty()) form = Utf8ToUtf16(custom ? std::string("Custom") : name);
    // Keeps one place free for the terminating zero.
    form = form.substr(0, CCHFORMNAME - 1);
    // Clearing the whole field first supplies that zero and removes the rest of a longer earlier
    // name.
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0);
    std::copy(form.begin(), form.end(), dm->dmFormName);
    dm->dmFields |= DM_PAPERSIZE | DM_FORMNAME;
    // The width and length name the custom page size only: a page size of the file has its own.
    dm->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
    DWORD width = 0, height = 0;
    // The dimensions are set after the flags were cleared, so a page size of the file, or a custom
    // one without stored numbers, does not keep those of an earlier paper.
    if (custom && CustomSizeOf(part, width, height)) {
        SetPaperDimensions(dm, PointsToMicrons(width), PointsToMicrons(height));
    }
}

// A width or height of 0 means that no custom size is stored.
bool PSEngine::CustomSizeOf(const BYTE* part, DWORD& width, DWORD& height) const {
    if (part == nullptr || !customSize_) {
        return false;
    }
    width = ReadDword(part + kCustomSizeOffset);
    height = ReadDword(part + kCustomSizeOffset + 4);
    return width != 0 && height != 0;
}

// The custom choice has no size of its own in the file: its numbers are in the part, which this
// method does not see. A size that is missing or not positive is refused, and the outputs stay
// untouched.
bool PSEngine::PaperOptionSize(const std::string& option, LONG& width, LONG& length) const {
    if (option == kCustomOption) {
        return false;
    }
    ppd_size_t* size = ppdPageSize(ppd_, option.c_str());
    if (size == nullptr || size->width <= 0 || size->length <= 0) {
        return false;
    }
    width = PointsToMicrons(size->width);
    length = PointsToMicrons(size->length);
    return true;
}

// Tells whether the paper now chosen has the given size in micrometres. A custom paper is measured
// from the part, any other from the file.
bool PSEngine::PrintsSize(const BYTE* part, LONG width, LONG length) const {
    const int pageSize = FindFeature("PageSize");
    const std::string& current = OptionName(part, static_cast<size_t>(pageSize));
    LONG w = 0, l = 0;
    DWORD customWidth = 0, customHeight = 0;
    if (current == kCustomOption) {
        return CustomSizeOf(part, customWidth, customHeight) &&
               SameSize(PointsToMicrons(customWidth), PointsToMicrons(customHeight), width, length);
    }
    return PaperOptionSize(current, w, l) && SameSize(w, l, width, length);
}

// Changes no settings itself: it adds the custom choice and its text to the wanted list, or
// returns false and adds nothing when a side is out of range.
bool PSEngine::WantCustomSize(LONG width, LONG length, WantedOptions& wanted) const {
    double limits[5][2];
    LONG orders[5];
    if (!customSize_ || !CustomLimits(limits, orders)) {
        return false;
    }
    const LONG sides[2] = {width, length};
    DWORD points[2];
    for (int i = 0; i < 2; ++i) {
        // The sides arrive in micrometres, so the limits are converted for the range test and used
        // in points again for the rounding.
        const LONG low = PointsToMicrons(limits[i][0]), high = PointsToMicrons(limits[i][1]);
        if (!WithinRange(sides[i], low, high)) {
            return false;
        }
        // Whole points, within the file's range.
        const double p = std::round(sides[i] * 72.0 / 25400.0);
        // 210000 by 297000 micrometres are 595.28 by 841.89 points and become 595 by 842. Rounding
        // could step over a fractional limit, hence the clamp.
        points[i] = static_cast<DWORD>(std::min(std::max(p, std::ceil(limits[i][0])), std::floor(limits[i][1])));
    }
    char text[96];
    // Must keep the five-word form that WriteTextValue parses, with the smallest offsets and the
    // first feed direction.
    std::snprintf(text, sizeof text, "%u %u %u %u %s", points[0], points[1],
                  static_cast<DWORD>(std::ceil(std::max(0.0, limits[2][0]))),
                  static_cast<DWORD>(std::ceil(std::max(0.0, limits[3][0]))), kFeedDirections[0]);
    wanted.emplace_back("PageSize", kCustomOption);
    wanted.emplace_back(kCustomFeature, text);
    return true;
}

// Any other option, "None" included, counts as single-sided.
short PSEngine::DuplexField(const std::string& option) {
    return option == "DuplexNoTumble" ? DMDUP_VERTICAL : option == "DuplexTumble" ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
}

// Carries changed options over to the public fields; the flags are indexed like features_.
// ApplyPublicFields works in the other direction.
void PSEngine::SyncPublicFields(DEVMODEW* dm, const BYTE* part, const std::vector<bool>& changed) const {
    // dmFormName lies furthest into the structure of the fields assigned here and in
    // SetPaperFields, so a structure that reaches its end has room for the others too.
    if (dm == nullptr || dm->dmSize < offsetof(DEVMODEW, dmFormName) + sizeof(dm->dmFormName)) {
        return;
    }
    // A new custom size is a new paper while the custom page size is chosen.
    const int pageSize = FindFeature("PageSize");
    const int custom = FindFeature(kCustomFeature);
    // While Letter is chosen, a new custom size text changes nothing here; while CustomPageSize is
    // chosen, it renews the paper fields although the option itself stayed the same.
    if (pageSize >= 0 && OptionIndex(part, static_cast<size_t>(pageSize)) != kNoOption &&
        (changed[static_cast<size_t>(pageSize)] ||
         (custom >= 0 && changed[static_cast<size_t>(custom)] &&
          OptionName(part, static_cast<size_t>(pageSize)) == kCustomOption))) {
        SetPaperFields(dm, part, OptionName(part, static_cast<size_t>(pageSize)));
    }
    for (size_t f = 0; f < features_.size(); ++f) {
        // Text features have no option to translate, and a feature without a chosen option has
        // nothing to report.
        if (!changed[f] || features_[f].textValue || OptionIndex(part, f) == kNoOption) {
            continue;
        }
        const std::string& name = features_[f].name;
        const std::string& option = OptionName(part, f);
        if (name == "PageSize") {
            continue;
        } else if (name == "Duplex") {
            dm->dmDuplex = DuplexField(option);
            dm->dmFields |= DM_DUPLEX;
        } else if (name == "Collate") {
            dm->dmCollate = EqualsNoCase(Utf8ToUtf16(option), u"True") ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
            dm->dmFields |= DM_COLLATE;
        } else if (name == "%Orientation") {
            // "Landscape" and "RotatedLandscape" both become DMORIENT_LANDSCAPE, so the public
            // field alone cannot say which one was chosen.
            dm->dmOrientation = option == "Portrait" ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            dm->dmFields |= DM_ORIENTATION;
        } else if (name == "Resolution") {
            const int dpi = std::atoi(option.c_str());
            if (dpi > 0 && dpi < 0x8000) {
                dm->dmPrintQuality = static_cast<short>(dpi);
                dm->dmYResolution = static_cast<short>(dpi);
            }
        }
    }
}

// Gathers the options that the public fields ask for and applies them in a single SetWantedOptions
// call. Fields whose dmFields bit is not set ask for nothing in the tests made here.
bool PSEngine::ApplyPublicFields(DEVMODEW* dm, DWORD cbSize) {
    if (!HasPublicFields(dm, cbSize)) {
        return false;
    }
    WantedOptions wanted;
    PaperRequest paper;
    const int pageSize = FindFeature("PageSize");
    if (pageSize >= 0) {
        // The name may fill the array without a terminating zero, so the search is bounded by the
        // array's end.
        const std::u16string form(dm->dmFormName, std::find(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0));
        std::string byForm, byNumber;
        for (const std::string& option : features_[pageSize].options) {
            // A form named by its keyword, or by the spooler's name of its paper.
            const short number = PaperNumberOfName(option);
            // The form may be given by keyword or by the spooler's name. The custom number is left
            // out of the second test because it has no built-in form name to compare with.
            if ((dm->dmFields & DM_FORMNAME) != 0 && !form.empty() &&
                (EqualsNoCase(Utf8ToUtf16(option), form) ||
                 (number != 0 && number != kCustomPaperNumber && EqualsNoCase(BuiltinFormName(number), form)))) {
                byForm = option;
            }
            // If several page sizes share a paper number, the first in the file's order is taken.
            if (byNumber.empty() && (dm->dmFields & DM_PAPERSIZE) != 0 && dm->dmPaperSize != 0 &&
                PaperNumberOfName(option) == dm->dmPaperSize) {
                byNumber = option;
            }
        }
        WantPaper(dm, cbSize, byForm, byNumber, kCustomPaperNumber, paper, wanted);
    }
    WantDuplex(dm, "None", "DuplexNoTumble", "DuplexTumble", wanted);
    const int collate = FindFeature("Collate");
    if (collate >= 0 && (dm->dmFields & DM_COLLATE) != 0) {
        const char* option = dm->dmCollate == DMCOLLATE_TRUE ? "True" : "False";
        // The wish is dropped if the file has no such choice.
        if (FindOption(features_[collate], option) >= 0) {
            wanted.emplace_back("Collate", option);
        }
    }
    if ((dm->dmFields & DM_ORIENTATION) != 0) {
        // The core keeps the turn it had for a landscape page (rotated or not).
        PCSTR current = nullptr;
        // If the option cannot be read, the pointer stays null and the page counts as portrait.
        GetOption(dm, cbSize, "%Orientation", &current);
        const bool landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
        const bool wasLandscape = current != nullptr && std::strcmp(current, "Portrait") != 0;
        // With "RotatedLandscape" chosen, a landscape field changes nothing, while a portrait
        // field asks for "Portrait". Going from portrait to landscape gives the plain "Landscape".
        if (landscape != wasLandscape) {
            wanted.emplace_back("%Orientation", landscape ? "Landscape" : "Portrait");
        }
    }
    // Taken before NamePaper runs, so the returned value speaks of the options alone.
    const bool set = SetWantedOptions(dm, cbSize, wanted);
    NamePaper(dm, cbSize, paper);
    return set;
}

// The first call for a key stores the answer, and later calls return the stored one and ignore the
// type and bytes passed. That is why callers that have found the key pass 0 and null.
HRESULT PSEngine::Answer(const std::string& key, DWORD type, const void* bytes, size_t count, DWORD* typeOut,
                         PBYTE* dataOut, DWORD* sizeOut) {
    auto it = answers_.find(key);
    if (it == answers_.end()) {
        std::vector<BYTE> kept(4 + count, 0);  // the type first, then the bytes
        std::memcpy(kept.data(), &type, 4);
        // An empty answer may come with a null pointer, which memcpy must not be given. The entry
        // then holds just the four bytes of the type, and the reported size is 0.
        if (count != 0) {
            std::memcpy(kept.data() + 4, bytes, count);
        }
        it = answers_.emplace(key, std::move(kept)).first;
    }
    std::memcpy(typeOut, it->second.data(), 4);
    *dataOut = it->second.data() + 4;
    *sizeOut = static_cast<DWORD>(it->second.size() - 4);
    return S_OK;
}

// The size includes the terminating zero: "True" is reported as 5 bytes.
HRESULT PSEngine::AnswerText(const std::string& key, const std::string& text, DWORD* type, PBYTE* data,
                             DWORD* size) {
    return Answer(key, kADT_ASCII, text.c_str(), text.size() + 1, type, data, size);
}

// The size is in bytes, terminating zero included: "A4" is reported as 6.
HRESULT PSEngine::AnswerWide(const std::string& key, const std::u16string& text, DWORD* type, PBYTE* data,
                             DWORD* size) {
    return Answer(key, kADT_UNICODE, text.c_str(), (text.size() + 1) * sizeof(char16_t), type, data, size);
}

// The attribute's name decides the type of the answer, through the lists below; a name in none of
// them is answered as ASCII text. An attribute the file lacks gives E_INVALIDARG.
HRESULT PSEngine::GetGlobalAttribute(PCSTR name, DWORD* type, PBYTE* data, DWORD* size) {
    if (name == nullptr || type == nullptr || data == nullptr || size == nullptr) {
        return E_INVALIDARG;
    }
    const std::string key = std::string("G|") + name;
    if (answers_.count(key) != 0) {
        return Answer(key, 0, nullptr, 0, type, data, size);
    }
    ppd_attr_t* attr = ppdFindAttr(ppd_, name, nullptr);
    if (attr == nullptr || attr->value == nullptr) {
        return E_INVALIDARG;
    }
    static const char* const booleans[] = {"ColorDevice", "CenterRegistered", "PrintPSErrors", "FileSystem",
                                           "VariablePaperSize"};
    static const char* const numbers[] = {"LanguageLevel", "FreeVM", "Throughput", "SuggestedJobTimeout",
                                          "SuggestedWaitTimeout", "SuggestedManualFeedTimeout"};
    static const char* const wides[] = {"NickName", "ShortNickName", "ModelName"};
    static const char* const binaries[] = {"Product", "PSVersion", "JCLBegin", "JCLEnd", "JCLToPSInterpreter"};
    auto in = [&](const auto& list) {
        for (const char* entry : list) {
            if (std::strcmp(entry, name) == 0) {
                return true;
            }
        }
        return false;
    };
    const std::string value = attr->value;
    if (in(booleans)) {
        // The comparison is exact, so any value but "True" gives 0.
        const BYTE flag = value == "True" ? 1 : 0;
        return Answer(key, kADT_BOOL, &flag, 1, type, data, size);
    }
    if (in(numbers)) {
        DWORD number = 0;
        // Text that is not a plain number fails the call, and nothing is stored for the key.
        if (!ParseCount(value, number)) {
            return E_FAIL;
        }
        return Answer(key, kADT_DWORD, &number, 4, type, data, size);
    }
    if (in(wides)) {
        return AnswerWide(key, Widen(value.c_str()), type, data, size);
    }
    if (in(binaries)) {
        // Binary answers carry no terminating zero, so the caller has to go by the size.
        return Answer(key, kADT_BINARY, value.data(), value.size(), type, data, size);
    }
    return AnswerText(key, value, type, data, size);
}

// Accepts the features the engine offers, the core's own included. An attribute that does not
// apply gives E_INVALIDARG, and nothing is stored for it.
HRESULT PSEngine::GetFeatureAttribute(PCSTR feature, PCSTR name, DWORD* type, PBYTE* data, DWORD* size) {
    if (feature == nullptr || name == nullptr || type == nullptr || data == nullptr || size == nullptr) {
        return E_INVALIDARG;
    }
    const int f = FindFeature(feature);
    if (f < 0) {
        return E_INVALIDARG;
    }
    const std::string key = std::string("F|") + feature + "|" + name;
    if (answers_.count(key) != 0) {
        return Answer(key, 0, nullptr, 0, type, data, size);
    }
    const std::string attribute = name;
    ppd_option_t* option = OptionOf(feature);
    if (option == nullptr) {
        // The core's own features have a display name only.
        if (attribute == "DisplayName") {
            return AnswerWide(key, Utf8ToUtf16(feature), type, data, size);
        }
        return E_INVALIDARG;
    }
    if (attribute == "DisplayName") {
        // An option without a display text is shown by its keyword.
        return AnswerWide(key, Widen(option->text[0] != 0 ? option->text : option->keyword), type, data, size);
    }
    if (attribute == "DefaultOption") {
        // Unmarked: the file's own word for its default.
        const size_t d = features_[f].defaultOption;
        return AnswerText(key, d == kNoOption ? std::string(option->defchoice) : features_[f].options[d], type, data, size);
    }
    if (attribute == "OpenGroupType") {
        // Looks for the option by address, which works because libcups' lookup returns a pointer
        // into these same groups. An option outside the installable group has no such attribute.
        for (int g = 0; g < ppd_->num_groups; ++g) {
            if (std::strcmp(ppd_->groups[g].name, "InstallableOptions") != 0) {
                continue;
            }
            for (int o = 0; o < ppd_->groups[g].num_options; ++o) {
                if (&ppd_->groups[g].options[o] == option) {
                    return AnswerText(key, "InstallableOptions", type, data, size);
                }
            }
        }
        return E_INVALIDARG;
    }
    if (attribute == "UIType") {
        const char* ui = option->ui == PPD_UI_BOOLEAN ? "Boolean" : option->ui == PPD_UI_PICKMANY ? "PickMany" : "PickOne";
        return AnswerText(key, ui, type, data, size);
    }
    if (attribute == "OrderDependencyValue") {
        // libcups keeps the order as a floating-point number, and the answer is the nearest
        // integer: 50.6 becomes 51.
        const INT order = static_cast<INT>(std::lround(option->order));
        return Answer(key, kADT_INT, &order, 4, type, data, size);
    }
    if (attribute == "OrderDependencySection") {
        static const char* const sections[] = {"AnySetup", "DocumentSetup", "ExitServer", "JCLSetup", "PageSetup",
                                               "Prolog"};
        // The names stand in the order of libcups' section enumeration; a number outside the table
        // is answered as "AnySetup".
        const int section = static_cast<int>(option->section);
        return AnswerText(key, section >= 0 && section < 6 ? sections[section] : "AnySetup", type, data, size);
    }
    return E_INVALIDARG;
}

// The option must be in the engine's own list and also have a choice in the file behind it. The
// core's own settings pass the first test but have no such choice, so they get E_INVALIDARG.
HRESULT PSEngine::GetOptionAttribute(PCSTR feature, PCSTR optionName, PCSTR name, DWORD* type, PBYTE* data,
                                     DWORD* size) {
    if (feature == nullptr || optionName == nullptr || name == nullptr || type == nullptr || data == nullptr ||
        size == nullptr) {
        return E_INVALIDARG;
    }
    const int f = FindFeature(feature);
    if (f < 0 || features_[f].textValue || FindOption(features_[f], optionName) < 0) {
        return E_INVALIDARG;
    }
    const std::string key = std::string("O|") + feature + "|" + optionName + "|" + name;
    if (answers_.count(key) != 0) {
        return Answer(key, 0, nullptr, 0, type, data, size);
    }
    ppd_option_t* option = OptionOf(feature);
    ppd_choice_t* choice = ChoiceOf(option, optionName);
    if (choice == nullptr) {
        return E_INVALIDARG;
    }
    const std::string attribute = name;
    if (attribute == "DisplayName") {
        return AnswerWide(key, Widen(choice->text[0] != 0 ? choice->text : choice->choice), type, data, size);
    }
    if (attribute == "Invocation") {
        // A choice without code gives an empty answer and not an error.
        const char* code = choice->code != nullptr ? choice->code : "";
        return Answer(key, kADT_BINARY, code, std::strlen(code), type, data, size);
    }
    // What follows describes paper, so other features end here.
    if (std::strcmp(feature, "PageSize") != 0) {
        return E_INVALIDARG;
    }
    // The custom size has no fixed dimensions to report, so it is answered from its limits and
    // margins; the other page sizes are answered from their entry in the file.
    if (std::strcmp(optionName, kCustomOption) == 0) {
        if (attribute == "ParamCustomPageSize") {
            double limits[5][2];
            LONG orders[5];
            if (!CustomLimits(limits, orders)) {
                return E_FAIL;
            }
            // Filled by index, so the CUSTOMPARAM_ numbering has to agree with the order in which
            // CustomLimits returns the parameters.
            CUSTOMSIZEPARAM params[CUSTOMPARAM_MAX];
            for (int i = 0; i < CUSTOMPARAM_MAX; ++i) {
                params[i].dwOrder = orders[i];
                // Lengths in micrometres; the orientation range stays as it is.
                params[i].lMinVal = i == CUSTOMPARAM_ORIENTATION ? static_cast<LONG>(limits[i][0]) : PointsToMicrons(limits[i][0]);
                params[i].lMaxVal = i == CUSTOMPARAM_ORIENTATION ? static_cast<LONG>(limits[i][1]) : PointsToMicrons(limits[i][1]);
            }
            return Answer(key, kADT_CUSTOMSIZEPARAMS, params, sizeof(params), type, data, size);
        }
        if (attribute == "HWMargins") {
            // The file gives left, bottom, right, top.
            const LONG rect[4] = {PointsToMicrons(ppd_->custom_margins[0]), PointsToMicrons(ppd_->custom_margins[3]),
                                  PointsToMicrons(ppd_->custom_margins[2]), PointsToMicrons(ppd_->custom_margins[1])};
            return Answer(key, kADT_RECT, rect, sizeof(rect), type, data, size);
        }
        if (attribute == "MaxMediaWidth" || attribute == "MaxMediaHeight") {
            const DWORD value = static_cast<DWORD>(PointsToMicrons(ppd_->custom_max[attribute == "MaxMediaWidth" ? 0 : 1]));
            return Answer(key, kADT_DWORD, &value, 4, type, data, size);
        }
        return E_INVALIDARG;
    }
    ppd_size_t* paper = ppdPageSize(ppd_, optionName);
    if (paper == nullptr) {
        return E_INVALIDARG;
    }
    if (attribute == "PaperDimension") {
        const LONG dims[2] = {PointsToMicrons(paper->width), PointsToMicrons(paper->length)};
        return Answer(key, kADT_SIZE, dims, sizeof(dims), type, data, size);
    }
    // With a length of 792 and a top of 774 points, the answer's top edge is 792 - 774 = 18
    // points, or 6350 micrometres.
    if (attribute == "ImageableArea") {
        // The file measures from the lower left corner; the answer from the upper left.
        const LONG rect[4] = {PointsToMicrons(paper->left), PointsToMicrons(paper->length - paper->top),
                              PointsToMicrons(paper->right), PointsToMicrons(paper->length - paper->bottom)};
        return Answer(key, kADT_RECT, rect, sizeof(rect), type, data, size);
    }
    return E_INVALIDARG;
}

// Puts the engine behind the IPrintCoreHelperPS interface. Attribute data handed out points into
// the engine, so it is valid only while this object lives.
class PSCoreHelper final : public CoreHelperObject<IPrintCoreHelperPS, PSEngine> {
public:
    PSCoreHelper() : CoreHelperObject(IID_IPrintCoreHelperPS) {}

    STDMETHODIMP GetGlobalAttribute(PCSTR name, DWORD* type, PBYTE* data, DWORD* size) override {
        return engine_.GetGlobalAttribute(name, type, data, size);
    }
    STDMETHODIMP GetFeatureAttribute(PCSTR feature, PCSTR name, DWORD* type, PBYTE* data, DWORD* size) override {
        return engine_.GetFeatureAttribute(feature, name, type, data, size);
    }
    STDMETHODIMP GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR name, DWORD* type, PBYTE* data,
                                    DWORD* size) override {
        return engine_.GetOptionAttribute(feature, option, name, type, data, size);
    }
};

}  // namespace

}  // namespace KwPlatInternal


namespace KwPlat {

// Supplies two callbacks to the shared creation code: the first checks the path before the engine
// reads it, the second turns a failure into a reason for GetLastPPDRefusal.
HRESULT CreatePSCoreHelper(const std::u16string& ppdWindowsPath, DEVMODEW* currentDevmode,
                           IPrintCoreHelperPS** helper) {
    using KwPlatInternal::g_lastRefusal;
    return KwPlatInternal::CreateCoreHelper<KwPlatInternal::PSCoreHelper>(
        ppdWindowsPath, currentDevmode, helper,
        [](const std::string& hostPath, std::string& source) -> HRESULT {
            // The engine reads the file itself (through libcups): it only has to be there.
            struct stat info {};
            // A directory or other special file is refused like a missing one.
            if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                g_lastRefusal = "no file " + hostPath;
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            // Drops the reason of an earlier attempt on this thread.
            g_lastRefusal.clear();
            // The source is just the path here, not the file's contents.
            source = hostPath;
            return S_OK;
        },
        [](const KwPlatInternal::PSEngine& engine, HRESULT hr) {
            // The engine's own reason comes first. If it has none, the file itself was accepted,
            // and the reason is derived from the result code.
            g_lastRefusal = engine.refusal_;
            if (g_lastRefusal.empty()) {
                g_lastRefusal = hr == E_INVALIDARG ? "the DEVMODE has no room for the core's part"
                                                   : "the file has more features than the core keeps";
            }
        });
}

std::string GetLastPPDRefusal() { return KwPlatInternal::g_lastRefusal; }

// Shows the file as libcups sees it, without the check for a cut-off value, so a file that
// OpenRelaxed refuses may still be listed here.
bool ListPPDWithLibcups(const std::string& hostPath, PPDListing& listing, std::string& refusal) {
    listing.options.clear();
    ppd_file_t* ppd = KwPlatInternal::OpenWithLibcups(hostPath, refusal);
    if (ppd == nullptr) {
        return false;
    }
    // Without this no choice would be marked, and ppdFindMarkedChoice below would find none.
    ppdMarkDefaults(ppd);
    // Unlike Load, this leaves nothing out: the page region is listed, and the custom size keeps
    // its libcups name and place.
    auto add = [&](ppd_group_t& group) {
        for (int o = 0; o < group.num_options; ++o) {
            ppd_option_t& option = group.options[o];
            PPDListing::Option entry;
            entry.keyword = option.keyword;
            entry.defaultChoice = option.defchoice;
            for (int c = 0; c < option.num_choices; ++c) {
                entry.choices.push_back(option.choices[c].choice);
            }
            // May differ from the default named by the file: a default that matches no choice
            // leaves the marked one empty.
            ppd_choice_t* marked = ppdFindMarkedChoice(ppd, option.keyword);
            entry.markedChoice = marked != nullptr ? marked->choice : "";
            listing.options.push_back(entry);
        }
    };
    // Sub-groups follow their group, the same order in which Load takes them.
    for (int g = 0; g < ppd->num_groups; ++g) {
        add(ppd->groups[g]);
        for (int s = 0; s < ppd->groups[g].num_subgroups; ++s) {
            add(ppd->groups[g].subgroups[s]);
        }
    }
    ppdClose(ppd);
    return true;
}

}  // namespace KwPlat

#pragma GCC diagnostic pop
