// The stand-in Unidrv core's helper: features, options, defaults, constraints and paper data of
// a GPD file, read by the small GPD reader.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <utility>
#include <vector>

#include "drvcore/coreengine.h"
#include "kernel/platform_internal.h"
#include "unicore/gpdreader.h"

namespace KwPlatInternal {

namespace {

constexpr DWORD kUniSignature = 0x4455574B;  // "KWUD"
constexpr CorePartLayout kUniLayout = {kUniSignature, KwPlat::kUniCoreDevmodeExtra, KwPlat::kUniCoreSizeOffset, 12};
// GPD files larger than this are not printer descriptions.
constexpr size_t kMaxGpdBytes = 16 * 1024 * 1024;
// The paper option of the custom size.
constexpr const char* kCustomOption = "CUSTOMSIZE";

// Load fills the feature, constraint and font tables that the base class works on, and keeps the
// parsed document for the details those tables leave out, such as page dimensions, DPI and bin
// ids. The overrides translate between option keywords and public DEVMODE fields in both
// directions: SyncPublicFields goes from options to fields, ApplyPublicFields from fields to
// options.
class UniEngine : public CoreEngine {
public:
    UniEngine() : CoreEngine(kUniLayout) {}

    HRESULT Load(const std::string& text, DEVMODEW* current);
    bool PaperInfo(const std::string& option, KwPlat::GpdPaperInfo& info) const;
    bool JobPaper(const DEVMODEW* devmode, DWORD size, LONG& width, LONG& length) const;

protected:
    void DefaultPublicFields(DEVMODEW* devmode) const override;
    void SyncPublicFields(DEVMODEW* devmode, const BYTE* part, const std::vector<bool>& changed) const override;
    bool ApplyPublicFields(DEVMODEW* devmode, DWORD cbSize) override;
    const char* PaperFeature() const override { return "PaperSize"; }
    bool PaperOptionSize(const std::string& option, LONG& width, LONG& length) const override;
    bool PrintsSize(const BYTE* part, LONG width, LONG length) const override;
    bool WantCustomSize(LONG width, LONG length, WantedOptions& wanted) const override;
    // dmPaperSize and dmFormName of a paper option: its number and the spooler's name of that
    // form, as applications find them in the forms database (the option's own keyword for a
    // paper the database does not hold). The width and length stay only for the custom size,
    // whose size they are.
    void SetPaperFields(DEVMODEW* devmode, const BYTE* part, const std::string& option) const override;

private:
    const GpdEntry* OptionEntry(const std::string& feature, const std::string& option) const;
    // The Windows paper number of a paper option (DMPAPER_USER for one the system has no number for).
    short PaperNumber(const std::string& option) const;
    // The custom size's range (micrometres) from its *MinSize: and *MaxSize:; false when the
    // file has no custom size.
    bool CustomRange(LONG& minWidth, LONG& minLength, LONG& maxWidth, LONG& maxLength) const;
    // Master units are counted per inch and an inch is 25400 micrometres: with 1200 units per
    // inch, 10200 units give 10200 * 25400 / 1200 = 215900, or 215.9 mm. The multiplication comes
    // first so that the integer division drops less than one micrometre. Load refuses units of
    // zero or less, which keeps the divisor positive.
    LONG MicronsX(long units) const { return static_cast<LONG>(units * 25400L / masterX_); }
    LONG MicronsY(long units) const { return static_cast<LONG>(units * 25400L / masterY_); }
    bool SetResolutionFields(DEVMODEW* devmode, const std::string& option) const;
    static short DuplexField(const std::string& option);
    // The paper source number (dmDefaultSource) of an input bin option: its *OptionID:, the
    // Windows bin of a standard option name, or else a number of the printer's own range.
    short BinNumber(const std::string& option) const;

    // Must stay unchanged once loaded, because OptionEntry hands out pointers into this tree and
    // the paper, resolution and bin lookups read it again on each call.
    GpdDocument doc_;
    // Zero until Load has read *MasterUnits:, so no size may be converted before that.
    long masterX_ = 0, masterY_ = 0;
};

// Looks only at features directly below the root and at options directly below a feature, and
// compares both names exactly, case included. The result points into doc_ and is null when either
// name is missing; callers test for that before they look for an attribute.
const GpdEntry* UniEngine::OptionEntry(const std::string& feature, const std::string& option) const {
    for (const GpdEntry& f : doc_.root.children) {
        if (f.keyword != "Feature" || f.value != feature) {
            continue;
        }
        for (const GpdEntry& o : f.children) {
            if (o.keyword == "Option" && o.value == option) {
                return &o;
            }
        }
    }
    return nullptr;
}

// Works in passes over the root entries: the header, then features with their options, then
// constraints, then font substitutions. Any malformed part ends the load with E_FAIL and leaves
// the tables partly filled, so an engine whose Load failed must not be used.
HRESULT UniEngine::Load(const std::string& text, DEVMODEW* current) {
    if (!ReadGpd(text, doc_)) {
        return E_FAIL;
    }
    // A printer description says which GPD version it follows and in which units it measures.
    const GpdEntry* version = doc_.root.Find("GPDSpecVersion");
    const GpdEntry* units = doc_.root.Find("MasterUnits");
    // GpdPair has to run before the two comparisons, since it is what fills masterX_ and masterY_.
    // The version entry only has to be present; its value is not examined.
    if (version == nullptr || units == nullptr || !GpdPair(units->value, masterX_, masterY_) || masterX_ <= 0 ||
        masterY_ <= 0) {
        return E_FAIL;
    }
    for (const GpdEntry& f : doc_.root.children) {
        if (f.keyword != "Feature") {
            continue;
        }
        // Features are found by name everywhere else, so an empty or repeated name would make an
        // index ambiguous. The same holds for the options of a feature below.
        if (f.value.empty() || FindFeature(f.value.c_str()) >= 0) {
            return E_FAIL;
        }
        CoreFeature feature;
        feature.name = f.value;
        std::string defaultName;
        for (const GpdEntry& child : f.children) {
            if (child.keyword == "Option") {
                if (child.value.empty() || FindOption(feature, child.value.c_str()) >= 0) {
                    return E_FAIL;
                }
                // An option's position in this list is its index, which defaultOption refers to
                // and BinNumber may turn into a bin number, so the file's order has to be kept.
                feature.options.push_back(child.value);
            } else if (child.keyword == "DefaultOption") {
                defaultName = child.value;
            }
        }
        // Refusing a feature without options lets DefaultPublicFields index options[defaultOption]
        // without a check of its own.
        if (feature.options.empty()) {
            return E_FAIL;
        }
        // The default is looked up only after all children were read, because *DefaultOption: may
        // stand before the option it names. A name that matches no option fails the load; a
        // feature that names no default keeps the index CoreFeature starts with.
        if (!defaultName.empty()) {
            const int index = FindOption(feature, defaultName.c_str());
            if (index < 0) {
                return E_FAIL;
            }
            feature.defaultOption = static_cast<size_t>(index);
        }
        features_.push_back(feature);
    }
    // Constraints are written below the option they start from: "*Constraints: Feature.Option" or a
    // LIST of such pairs.
    for (const GpdEntry& f : doc_.root.children) {
        if (f.keyword != "Feature") {
            continue;
        }
        for (const GpdEntry& o : f.children) {
            if (o.keyword != "Option") {
                continue;
            }
            for (const GpdEntry& c : o.children) {
                if (c.keyword != "Constraints") {
                    continue;
                }
                for (const std::string& target : GpdList(c.value)) {
                    // The pair is split at its first dot: "Duplex.VERTICAL" gives feature "Duplex"
                    // and option "VERTICAL", and any later dot stays in the option name. A missing
                    // dot or an empty half fails the load. Whether the target exists is not looked
                    // up here, so a constraint may name a feature that stands later in the file.
                    const size_t dot = target.find('.');
                    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
                        return E_FAIL;
                    }
                    constraints_.push_back({f.value, o.value, target.substr(0, dot), target.substr(dot + 1)});
                }
            }
        }
    }
    for (const GpdEntry& t : doc_.root.children) {
        if (t.keyword != "TTFS") {
            continue;
        }
        const GpdEntry* trueType = t.Find("TTFontName");
        const GpdEntry* device = t.Find("DevFontName");
        // A substitution needs both names. An entry with only one of them is passed over and does
        // not fail the load.
        if (trueType != nullptr && device != nullptr) {
            fonts_.emplace_back(Utf8ToUtf16(GpdString(trueType->value)), Utf8ToUtf16(GpdString(device->value)));
        }
    }
    // Finish comes last because the features, constraints and fonts have to be complete by then;
    // its result is the result of the load.
    return Finish(current);
}

// Sizes are reported in master units, together with the units per inch needed to convert them. An
// attribute that is missing or unreadable leaves its fields as the reset set them, and the call
// still succeeds, so a caller that needs a real size must check it, as PaperOptionSize does. False
// means only that the option does not exist.
bool UniEngine::PaperInfo(const std::string& option, KwPlat::GpdPaperInfo& info) const {
    const GpdEntry* entry = OptionEntry("PaperSize", option);
    if (entry == nullptr) {
        return false;
    }
    info = KwPlat::GpdPaperInfo();
    info.masterUnitsX = masterX_;
    info.masterUnitsY = masterY_;
    long a = 0, b = 0;
    if (const GpdEntry* e = entry->Find("PageDimensions"); e != nullptr && GpdPair(e->value, a, b)) {
        info.pageWidth = a;
        info.pageHeight = b;
    }
    if (const GpdEntry* e = entry->Find("PrintableArea"); e != nullptr && GpdPair(e->value, a, b)) {
        info.printableWidth = a;
        info.printableHeight = b;
    }
    if (const GpdEntry* e = entry->Find("PrintableOrigin"); e != nullptr && GpdPair(e->value, a, b)) {
        info.originX = a;
        info.originY = b;
    }
    // A number written in the file wins over the one derived from the option's name.
    if (const GpdEntry* e = entry->Find("dmPaperSize"); e != nullptr && GpdNumber(e->value, a)) {
        info.dmPaperSize = a;
    } else {
        info.dmPaperSize = PaperNumberOfName(option);
    }
    return true;
}

// Answers in tenths of a millimetre, the unit of dmPaperWidth and dmPaperLength. A paper with
// dimensions in the file is measured from there; only the custom size is taken from the public
// fields. Width and length are left alone when the answer is false.
bool UniEngine::JobPaper(const DEVMODEW* dm, DWORD size, LONG& width, LONG& length) const {
    const BYTE* part = PartOf(dm, size);
    const int paper = FindFeature("PaperSize");
    if (part == nullptr || paper < 0 || OptionIndex(part, static_cast<size_t>(paper)) == kNoOption) {
        return false;
    }
    const std::string& option = OptionName(part, static_cast<size_t>(paper));
    LONG w = 0, l = 0;
    if (PaperOptionSize(option, w, l)) {
        // Adding 50 rounds micrometres to the nearest tenth of a millimetre: 215872 becomes 215922
        // / 100 = 2159.
        width = (w + 50) / 100;
        length = (l + 50) / 100;
        return true;
    }
    const DWORD both = DM_PAPERWIDTH | DM_PAPERLENGTH;
    // A custom size counts only when both field bits are set and both values are positive; half a
    // size is no size.
    if (option != kCustomOption || (dm->dmFields & both) != both || dm->dmPaperWidth <= 0 || dm->dmPaperLength <= 0) {
        return false;
    }
    width = dm->dmPaperWidth;
    length = dm->dmPaperLength;
    return true;
}

// dmPaperSize is a signed 16-bit field, so only 1 to 0x7FFF can be stored as they are. A number of
// 9 stays 9, while 40000 would turn negative and becomes DMPAPER_USER instead.
short UniEngine::PaperNumber(const std::string& option) const {
    KwPlat::GpdPaperInfo info;
    return PaperInfo(option, info) && info.dmPaperSize > 0 && info.dmPaperSize < 0x8000
               ? static_cast<short>(info.dmPaperSize)
               : static_cast<short>(DMPAPER_USER);
}

void UniEngine::SetPaperFields(DEVMODEW* dm, const BYTE*, const std::string& option) const {
    if (option != kCustomOption) {
        // Clearing the bits stops a size left from an earlier custom paper from being read as the
        // size of this one. For the custom size they have to survive, because JobPaper asks for
        // both.
        dm->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    const short number = PaperNumber(option);
    std::u16string form = number != DMPAPER_USER ? BuiltinFormName(number) : std::u16string();
    if (form.empty()) {
        form = Utf8ToUtf16(option);
    }
    // One character of the field is kept for the terminating NUL, so a name is cut to 31
    // characters. The whole field is zeroed before the copy, which ends the new name and removes
    // the rest of a longer old one.
    form = form.substr(0, CCHFORMNAME - 1);
    dm->dmPaperSize = number;
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0);
    std::copy(form.begin(), form.end(), dm->dmFormName);
    dm->dmFields |= DM_PAPERSIZE | DM_FORMNAME;
}

// Both values are checked before either is written, so the DEVMODE gets a complete pair or keeps
// the one it had. They must be positive and fit a short: negative values of dmPrintQuality mean
// the DMRES quality levels, not dots per inch.
bool UniEngine::SetResolutionFields(DEVMODEW* dm, const std::string& option) const {
    const GpdEntry* entry = OptionEntry("Resolution", option);
    const GpdEntry* dpi = entry != nullptr ? entry->Find("DPI") : nullptr;
    long x = 0, y = 0;
    if (dpi == nullptr || !GpdPair(dpi->value, x, y) || x <= 0 || x >= 0x8000 || y <= 0 || y >= 0x8000) {
        return false;
    }
    dm->dmPrintQuality = static_cast<short>(x);
    dm->dmYResolution = static_cast<short>(y);
    return true;
}

// SyncPublicFields writes this number and ApplyPublicFields compares against it, so both
// directions agree only as long as they share this method.
short UniEngine::BinNumber(const std::string& option) const {
    long id = 0;
    const GpdEntry* entry = OptionEntry("InputBin", option);
    // An *OptionID: counts only from DMBIN_USER (256) up to 0x7FFF; a smaller one would collide
    // with the numbers Windows gives its own bins. Such an option goes on to the name table.
    if (const GpdEntry* e = entry != nullptr ? entry->Find("OptionID") : nullptr;
        e != nullptr && GpdNumber(e->value, id) && id >= DMBIN_USER && id < 0x8000) {
        return static_cast<short>(id);
    }
    static const std::pair<const char*, short> kStandard[] = {
        {"UPPER", DMBIN_UPPER},         {"ONLYONE", DMBIN_ONLYONE},     {"LOWER", DMBIN_LOWER},
        {"MIDDLE", DMBIN_MIDDLE},       {"MANUAL", DMBIN_MANUAL},       {"ENVFEED", DMBIN_ENVELOPE},
        {"ENVMANUAL", DMBIN_ENVMANUAL}, {"AUTO", DMBIN_AUTO},           {"TRACTOR", DMBIN_TRACTOR},
        {"SMALLFMT", DMBIN_SMALLFMT},   {"LARGEFMT", DMBIN_LARGEFMT},   {"LARGECAPACITY", DMBIN_LARGECAPACITY},
        {"CASSETTE", DMBIN_CASSETTE},   {"FORMSOURCE", DMBIN_FORMSOURCE}};
    for (const auto& [name, number] : kStandard) {
        if (option == name) {
            return number;
        }
    }
    const int bin = FindFeature("InputBin");
    const int index = bin >= 0 ? FindOption(features_[static_cast<size_t>(bin)], option.c_str()) : -1;
    // Counts from the option's place in the list: the third option has index 2 and gets 256 + 2 =
    // 258. Reordering the options in the file therefore changes these numbers. An option that is
    // not found counts as index 0.
    return static_cast<short>(DMBIN_USER + std::max(index, 0));
}

// Any keyword other than the two duplex ones, "NONE" included, means single-sided.
short UniEngine::DuplexField(const std::string& option) {
    return option == "VERTICAL" ? DMDUP_VERTICAL : option == "HORIZONTAL" ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
}

// Fills the fields from each feature's default option and leaves a field alone when the printer
// lacks the feature. Passing a null part to SetPaperFields is fine here, since this engine's
// version does not read it.
void UniEngine::DefaultPublicFields(DEVMODEW* dm) const {
    const int paper = FindFeature("PaperSize");
    if (paper >= 0) {
        SetPaperFields(dm, nullptr, features_[paper].options[features_[paper].defaultOption]);
    }
    const int resolution = FindFeature("Resolution");
    if (resolution >= 0) {
        SetResolutionFields(dm, features_[resolution].options[features_[resolution].defaultOption]);
    }
    const int duplex = FindFeature("Duplex");
    if (duplex >= 0) {
        dm->dmDuplex = DuplexField(features_[duplex].options[features_[duplex].defaultOption]);
    }
    const int orientation = FindFeature("Orientation");
    if (orientation >= 0) {
        const std::string& value = features_[orientation].options[features_[orientation].defaultOption];
        // The prefix test covers both turns, LANDSCAPE_CC90 and LANDSCAPE_CC270, which the public
        // field cannot tell apart.
        dm->dmOrientation = value.rfind("LANDSCAPE", 0) == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    const int color = FindFeature("ColorMode");
    if (color >= 0) {
        const std::string& value = features_[color].options[features_[color].defaultOption];
        dm->dmColor = value == "Mono" ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    }
}

// The core keeps the public paper, duplex, orientation and resolution in line with its own
// options, so that an application reading the DEVMODE sees what will print.
void UniEngine::SyncPublicFields(DEVMODEW* dm, const BYTE* part, const std::vector<bool>& changed) const {
    // dmFormName lies behind all the other fields written here, so one size check covers them all.
    // An older, shorter DEVMODE is left untouched.
    if (dm == nullptr || dm->dmSize < offsetof(DEVMODEW, dmFormName) + sizeof(dm->dmFormName)) {
        return;
    }
    for (size_t f = 0; f < features_.size(); ++f) {
        // The flags in changed run parallel to features_, one for each feature. Only options that
        // really changed are written back, so a value the application set for another feature is
        // not overwritten.
        if (!changed[f] || OptionIndex(part, f) == kNoOption) {
            continue;
        }
        const std::string& name = features_[f].name;
        const std::string& option = OptionName(part, f);
        if (name == "PaperSize") {
            SetPaperFields(dm, part, option);
        } else if (name == "Duplex") {
            dm->dmDuplex = DuplexField(option);
            dm->dmFields |= DM_DUPLEX;
        } else if (name == "Orientation") {
            dm->dmOrientation = option.rfind("LANDSCAPE", 0) == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            dm->dmFields |= DM_ORIENTATION;
        } else if (name == "Resolution") {
            SetResolutionFields(dm, option);
        } else if (name == "InputBin") {
            // The paper source an application reads is the bin the core feeds from. The form's
            // own source, which a new DEVMODE names, stands for the default bin: choosing that
            // bin again leaves the field as it is.
            const bool named =
                dm->dmDefaultSource == BinNumber(option) ||
                (dm->dmDefaultSource == DMBIN_FORMSOURCE && OptionIndex(part, f) == features_[f].defaultOption);
            // Example: with the default bin chosen and dmDefaultSource at DMBIN_FORMSOURCE,
            // nothing is written; choosing another bin replaces the field with that bin's number
            // and sets its bit.
            if (!named) {
                dm->dmDefaultSource = BinNumber(option);
                dm->dmFields |= DM_DEFAULTSOURCE;
            }
        }
    }
}

// What an application set in the public fields chooses the options that stand for them: the
// paper by form name (the spooler's or the option's own) or else by paper number, the duplex
// and the orientation.
bool UniEngine::ApplyPublicFields(DEVMODEW* dm, DWORD cbSize) {
    // The wishes are first collected in wanted and then set in a single call, so reading the
    // fields below does not yet change any option.
    if (!HasPublicFields(dm, cbSize)) {
        return false;
    }
    WantedOptions wanted;
    PaperRequest request;
    const int paper = FindFeature("PaperSize");
    if (paper >= 0) {
        // The name ends at its first NUL or at the end of the array, so a field filled to its last
        // character is not read past its end.
        const std::u16string form(dm->dmFormName, std::find(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0));
        std::string byForm, byNumber;
        for (const std::string& option : features_[paper].options) {
            const short number = PaperNumber(option);
            // The first option that matches wins, for the name and the number separately, and both
            // results go to WantPaper. DMPAPER_USER is left out of the comparisons because many
            // options can share it and it identifies none of them.
            if (byForm.empty() && (dm->dmFields & DM_FORMNAME) != 0 && !form.empty() &&
                (EqualsNoCase(Utf8ToUtf16(option), form) ||
                 (number != DMPAPER_USER && EqualsNoCase(BuiltinFormName(number), form)))) {
                byForm = option;
            }
            if (byNumber.empty() && (dm->dmFields & DM_PAPERSIZE) != 0 && dm->dmPaperSize != 0 &&
                number != DMPAPER_USER && number == dm->dmPaperSize) {
                byNumber = option;
            }
        }
        WantPaper(dm, cbSize, byForm, byNumber, DMPAPER_USER, request, wanted);
    }
    WantDuplex(dm, "NONE", "VERTICAL", "HORIZONTAL", wanted);
    // A paper source an application names chooses the bin of that number; the form's own source
    // (the default) and a number no bin has leave the bin as it was.
    const int bin = FindFeature("InputBin");
    // The first bin with the number is taken. If no bin has it, nothing is added to wanted.
    if (bin >= 0 && (dm->dmFields & DM_DEFAULTSOURCE) != 0 && dm->dmDefaultSource != DMBIN_FORMSOURCE) {
        for (const std::string& option : features_[static_cast<size_t>(bin)].options) {
            if (BinNumber(option) == dm->dmDefaultSource) {
                wanted.emplace_back("InputBin", option);
                break;
            }
        }
    }
    const int orientation = FindFeature("Orientation");
    if (orientation >= 0 && (dm->dmFields & DM_ORIENTATION) != 0) {
        // The core keeps the turn it had for a landscape page (clockwise or not).
        PCSTR current = nullptr;
        GetOption(dm, cbSize, "Orientation", &current);
        const bool landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
        const bool wasLandscape = current != nullptr && std::strncmp(current, "LANDSCAPE", 9) == 0;
        // Only a real change between portrait and landscape is passed on. A job at LANDSCAPE_CC270
        // whose field says landscape keeps that turn; a portrait job gets LANDSCAPE_CC90, or
        // LANDSCAPE_CC270 if the printer has only that one. An orientation that could not be read
        // counts as portrait.
        if (landscape != wasLandscape) {
            const std::vector<const char*> choices =
                landscape ? std::vector<const char*>{"LANDSCAPE_CC90", "LANDSCAPE_CC270"} : std::vector<const char*>{"PORTRAIT"};
            for (const char* option : choices) {
                if (FindOption(features_[orientation], option) >= 0) {
                    wanted.emplace_back("Orientation", option);
                    break;
                }
            }
        }
    }
    const bool set = SetWantedOptions(dm, cbSize, wanted);
    // Runs after the options were set, whether or not that succeeded, with the request WantPaper
    // was given. The value returned is that of SetWantedOptions alone.
    NamePaper(dm, cbSize, request);
    return set;
}

// Needs both *MinSize: and *MaxSize:, and writes the four results only when both can be read. At
// 1200 units per inch, a minimum of 3600 by 6000 units gives 76200 by 127000 micrometres.
bool UniEngine::CustomRange(LONG& minWidth, LONG& minLength, LONG& maxWidth, LONG& maxLength) const {
    const GpdEntry* entry = OptionEntry("PaperSize", kCustomOption);
    const GpdEntry* low = entry != nullptr ? entry->Find("MinSize") : nullptr;
    const GpdEntry* high = entry != nullptr ? entry->Find("MaxSize") : nullptr;
    long a = 0, b = 0, c = 0, d = 0;
    if (low == nullptr || high == nullptr || !GpdPair(low->value, a, b) || !GpdPair(high->value, c, d)) {
        return false;
    }
    minWidth = MicronsX(a);
    minLength = MicronsY(b);
    maxWidth = MicronsX(c);
    maxLength = MicronsY(d);
    return true;
}

// The custom option is refused even if the file gives it page dimensions, because its size belongs
// to the job and not to the file. JobPaper relies on this to reach the public fields.
bool UniEngine::PaperOptionSize(const std::string& option, LONG& width, LONG& length) const {
    KwPlat::GpdPaperInfo info;
    if (option == kCustomOption || !PaperInfo(option, info) || info.pageWidth <= 0 || info.pageHeight <= 0) {
        return false;
    }
    width = MicronsX(info.pageWidth);
    length = MicronsY(info.pageHeight);
    return true;
}

// Width and length are in micrometres. The printer must have a PaperSize feature and the part a
// chosen paper option, as neither is checked here.
bool UniEngine::PrintsSize(const BYTE* part, LONG width, LONG length) const {
    const std::string& current = OptionName(part, static_cast<size_t>(FindFeature("PaperSize")));
    LONG w = 0, l = 0, minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
    if (current == kCustomOption) {
        // The custom size takes its size from the public fields.
        return CustomRange(minWidth, minLength, maxWidth, maxLength) && WithinRange(width, minWidth, maxWidth) &&
               WithinRange(length, minLength, maxLength);
    }
    return PaperOptionSize(current, w, l) && SameSize(w, l, width, length);
}

// Only adds the option to the list. The size itself stays in the public fields, where JobPaper
// reads it later.
bool UniEngine::WantCustomSize(LONG width, LONG length, WantedOptions& wanted) const {
    LONG minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
    if (!CustomRange(minWidth, minLength, maxWidth, maxLength) || !WithinRange(width, minWidth, maxWidth) ||
        !WithinRange(length, minLength, maxLength)) {
        return false;
    }
    wanted.emplace_back("PaperSize", kCustomOption);
    return true;
}

class UniCoreHelper final : public CoreHelperObject<IPrintCoreHelperUni, UniEngine> {
public:
    UniCoreHelper() : CoreHelperObject(IID_IPrintCoreHelperUni) {}

    // The stand-in core keeps no GDL snapshots.
    STDMETHODIMP CreateGDLSnapshot(DEVMODEW*, DWORD, DWORD, IStream** stream) override {
        // The out pointer is cleared even though the call fails, so a caller that releases it
        // regardless does not touch a stray value.
        if (stream != nullptr) {
            *stream = nullptr;
        }
        return E_NOTIMPL;
    }
    STDMETHODIMP CreateDefaultGDLSnapshot(DWORD, IStream** stream) override {
        if (stream != nullptr) {
            *stream = nullptr;
        }
        return E_NOTIMPL;
    }
};

}  // namespace

}  // namespace KwPlatInternal

namespace KwPlat {

// The shared template gets two functions: the first reads the description into text, and the
// second is empty because this core has nothing to do at that point.
HRESULT CreateUniCoreHelper(const std::u16string& gpdWindowsPath, DEVMODEW* currentDevmode,
                            IPrintCoreHelperUni** helper) {
    return KwPlatInternal::CreateCoreHelper<KwPlatInternal::UniCoreHelper>(
        gpdWindowsPath, currentDevmode, helper,
        [](const std::string& hostPath, std::string& text) -> HRESULT {
            // The engine takes the file's text.
            FILE* file = std::fopen(hostPath.c_str(), "rb");
            if (file == nullptr) {
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            }
            char buffer[65536];
            size_t got = 0;
            bool tooLarge = false;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                text.append(buffer, got);
                // Checked after each block, so a huge file stops the loop at most one 64 KB buffer
                // past the limit. A file of exactly 16 MB is still accepted.
                if (text.size() > KwPlatInternal::kMaxGpdBytes) {
                    tooLarge = true;
                    break;
                }
            }
            // The error state has to be read before fclose, after which the stream may no longer
            // be used. It also tells a failed read from the normal end of the file, since fread
            // returns 0 for both.
            const bool readError = std::ferror(file) != 0;
            std::fclose(file);
            return readError || tooLarge ? E_FAIL : S_OK;
        },
        [](const KwPlatInternal::UniEngine&, HRESULT) {});
}

bool GetGpdPaperInfo(IPrintCoreHelperUni* helper, const std::string& paperOption, GpdPaperInfo& info) {
    // The cast yields null when there is no engine or when it belongs to another kind of core, and
    // the answer is then false with info untouched.
    auto* engine = dynamic_cast<KwPlatInternal::UniEngine*>(KwPlatInternal::FindCoreEngine(helper));
    return engine != nullptr && engine->PaperInfo(paperOption, info);
}

bool GetUniJobPaper(IPrintCoreHelperUni* helper, const DEVMODEW* devmode, DWORD size, LONG& width, LONG& length) {
    auto* engine = dynamic_cast<KwPlatInternal::UniEngine*>(KwPlatInternal::FindCoreEngine(helper));
    // The DEVMODE is tested here because JobPaper reads its fields without a check of its own. The
    // size comes back in tenths of a millimetre.
    return engine != nullptr && devmode != nullptr && engine->JobPaper(devmode, size, width, length);
}

}  // namespace KwPlat
