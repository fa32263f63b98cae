/*
 * Keeps a printer driver's feature choices in a private block that follows the public part of a
 * DEVMODE, one 16-bit option index for each feature. Finish checks the feature table and binds the
 * engine to a caller's DEVMODE or to one of its own, and has to succeed before null can stand for
 * the current DEVMODE. Queries locate and check the block through PartOf and read entries through
 * OptionIndex; changes go through SetOptions, which edits a copy, settles constraints, writes it
 * back and then has the public fields follow. Lists and texts handed out live in the engine's
 * members. A registry under a lock finds the engine that belongs to a helper interface.
 */
#include "drvcore/coreengine.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/platform_internal.h"

namespace KwPlatInternal {

namespace {

std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
// To be touched only with RegistryLock held, as the three functions below do.
std::map<const IPrintCoreHelper*, CoreEngine*>& Registry() {
    static std::map<const IPrintCoreHelper*, CoreEngine*> registry;
    return registry;
}

// Bytes are put together one at a time, low byte first, because the block starts wherever dmSize
// ends and need not be aligned. The bytes 34 12 read as 0x1234.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void WriteWord(BYTE* p, WORD value) {
    p[0] = static_cast<BYTE>(value & 0xff);
    p[1] = static_cast<BYTE>(value >> 8);
}
// The top byte is widened to DWORD before the shift; as an int, a value of 0x80 or more would be
// shifted into the sign bit.
DWORD ReadDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
void WriteDword(BYTE* p, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>((value >> (8 * i)) & 0xff);
    }
}

// True for the whole words only, in either case: "OFF" counts, "Offset" does not. The lengths are
// compared first because std::equal reads as many characters from the word as the option has.
bool IsOffChoice(const std::string& option) {
    auto eq = [&](const char* word) {
        return option.size() == std::strlen(word) &&
               std::equal(option.begin(), option.end(), word, [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return eq("None") || eq("False") || eq("Off");
}

constexpr WORD kPartVersion = 1;
// What a feature without a marked option reads as (the PPD's own word for it).
constexpr const char* kUnknownOption = "Unknown";
// The common public fields that the core keeps in a DEVMODE it makes.
constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                                 DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE |
                                 DM_FORMNAME;

}  // namespace

// Neither pointer is owned. Registering a helper again replaces its engine.
void RegisterCoreHelper(const IPrintCoreHelper* helper, CoreEngine* engine) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry()[helper] = engine;
}
void UnregisterCoreHelper(const IPrintCoreHelper* helper) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().erase(helper);
}
// The lock covers only the lookup, so the caller must make sure the engine outlives its use of the
// returned pointer.
CoreEngine* FindCoreEngine(const IPrintCoreHelper* helper) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Registry().find(helper);
    return it == Registry().end() ? nullptr : it->second;
}

// Ignores case and returns 0 for a name not in the table. Envelopes appear under two spellings.
short PaperNumberOfName(const std::string& name) {
    static const std::pair<const char*, short> table[] = {
        {"Letter", DMPAPER_LETTER}, {"Tabloid", DMPAPER_TABLOID}, {"Ledger", DMPAPER_LEDGER},
        {"Legal", DMPAPER_LEGAL}, {"Statement", DMPAPER_STATEMENT}, {"Executive", DMPAPER_EXECUTIVE},
        {"A3", DMPAPER_A3}, {"A4", DMPAPER_A4}, {"A5", DMPAPER_A5}, {"B4", DMPAPER_B4}, {"B5", DMPAPER_B5},
        {"Env10", DMPAPER_ENV_10}, {"ENV_10", DMPAPER_ENV_10}, {"EnvDL", DMPAPER_ENV_DL}, {"ENV_DL", DMPAPER_ENV_DL},
        {"A6", DMPAPER_A6},
    };
    for (const auto& [text, number] : table) {
        if (EqualsNoCase(Utf8ToUtf16(text), Utf8ToUtf16(name))) {
            return number;
        }
    }
    return 0;
}

// Exact and case-sensitive; gives the first match, or -1 for null or an unknown name. The index is
// also the position of the feature's entry in the block.
int CoreEngine::FindFeature(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < features_.size(); ++i) {
        if (features_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CoreEngine::FindOption(const CoreFeature& feature, const char* option) const {
    if (option == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < feature.options.size(); ++i) {
        if (feature.options[i] == option) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Checks that the feature table fits the layout, then chooses the DEVMODE that a null argument
// will mean in later calls.
HRESULT CoreEngine::Finish(DEVMODEW* current) {
    // Each feature takes one WORD after dataOffset, free-text ones included.
    const size_t room = (layout_.size - layout_.dataOffset) / sizeof(WORD);
    if (features_.empty() || features_.size() > room) {
        return E_FAIL;
    }
    for (const CoreFeature& f : features_) {
        // A feature with options needs a default that points into its list, or kNoOption when none
        // is marked. OptionIndex falls back on this default, so a bad one would lead to reads past
        // the list.
        if (!f.textValue && (f.options.empty() || (f.defaultOption >= f.options.size() && f.defaultOption != kNoOption))) {
            return E_FAIL;
        }
    }
    if (current == nullptr) {
        // Sized to exactly what InitDevmode demands, so that call cannot fail for lack of room.
        ownDevmode_.assign(sizeof(DEVMODEW) + layout_.size, 0);
        current_ = reinterpret_cast<DEVMODEW*>(ownDevmode_.data());
        InitDevmode(current_, static_cast<DWORD>(ownDevmode_.size()), u"");
        return S_OK;
    }
    if (current->dmSize < offsetof(DEVMODEW, dmFields) || current->dmDriverExtra < layout_.size) {
        return E_INVALIDARG;
    }
    // The caller's DEVMODE is used in place and not copied, so it must outlive the engine's use of
    // it.
    current_ = current;
    BYTE* part = reinterpret_cast<BYTE*>(current) + current->dmSize;
    // A block that already has the right signature and size keeps its choices; anything else there
    // is overwritten with the defaults.
    if (ReadDword(part) != layout_.signature || ReadWord(part + layout_.sizeOffset) != layout_.size) {
        WriteDefaultPart(part);
    }
    return S_OK;
}

// Lays out the signature at byte 0, the version at 4, the feature count at 6, the block size at
// sizeOffset and the entries from dataOffset. PartOf later checks the signature, count and size,
// so they have to be written together.
void CoreEngine::WriteDefaultPart(BYTE* part) const {
    std::memset(part, 0, layout_.size);
    WriteDword(part, layout_.signature);
    WriteWord(part + 4, kPartVersion);
    WriteWord(part + 6, static_cast<WORD>(features_.size()));
    WriteWord(part + layout_.sizeOffset, layout_.size);
    for (size_t i = 0; i < features_.size(); ++i) {
        const size_t option = features_[i].defaultOption;
        WriteWord(part + layout_.dataOffset + 2 * i, option == kNoOption ? kNoOptionEntry : static_cast<WORD>(option));
    }
    // Runs after the entries, so whatever it writes for free-text features is not overwritten by
    // the loop.
    DefaultTextValues(part);
}

// Fills the buffer with default public fields followed by a default block. Returns false and
// leaves the buffer untouched when it is null or cannot hold both.
bool CoreEngine::InitDevmode(DEVMODEW* dm, DWORD cbBuffer, const std::u16string& deviceName) {
    if (dm == nullptr || cbBuffer < sizeof(DEVMODEW) + layout_.size) {
        return false;
    }
    std::memset(dm, 0, sizeof(DEVMODEW) + layout_.size);
    // Cut to one less than the field holds; the zero left by memset ends the name.
    const size_t nameLength = std::min<size_t>(deviceName.size(), CCHDEVICENAME - 1);
    std::copy_n(deviceName.begin(), nameLength, dm->dmDeviceName);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmDriverVersion = 0x0600;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = layout_.size;
    dm->dmFields = kDefaultFields;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmPaperSize = DMPAPER_A4;
    dm->dmScale = 100;
    dm->dmCopies = 1;
    dm->dmDefaultSource = DMBIN_FORMSOURCE;
    dm->dmPrintQuality = 600;
    dm->dmYResolution = 600;
    dm->dmColor = DMCOLOR_MONOCHROME;
    dm->dmDuplex = DMDUP_SIMPLEX;
    dm->dmTTOption = DMTT_SUBDEV;
    dm->dmCollate = DMCOLLATE_TRUE;
    const char16_t formName[] = u"A4";
    // Three characters: the two of the name and the terminating zero.
    std::copy_n(formName, 3, dm->dmFormName);
    // Comes after the general values above, so anything it sets takes precedence over them.
    DefaultPublicFields(dm);
    WriteDefaultPart(reinterpret_cast<BYTE*>(dm) + dm->dmSize);
    return true;
}

// Finds the engine's block in a DEVMODE and returns null unless it is one this engine can read. A
// null devmode means the current one, and cbSize is then ignored. With dmSize 220 and a block of
// 100 bytes, cbSize must be at least 320.
BYTE* CoreEngine::PartOf(const DEVMODEW* devmode, DWORD cbSize) const {
    const DEVMODEW* dm = devmode;
    if (dm == nullptr) {
        dm = current_;
    } else {
        // The caller's size must cover the public part and the core's part as the DEVMODE claims.
        if (cbSize < offsetof(DEVMODEW, dmFields) || dm->dmSize < offsetof(DEVMODEW, dmFields) ||
            dm->dmDriverExtra < layout_.size || cbSize < static_cast<DWORD>(dm->dmSize) + layout_.size) {
            return nullptr;
        }
    }
    if (dm == nullptr) {
        return nullptr;
    }
    BYTE* part = reinterpret_cast<BYTE*>(const_cast<DEVMODEW*>(dm)) + dm->dmSize;
    // The feature count is compared as well, because entries are found by position: a block
    // written for another number of features would assign options to the wrong ones.
    if (ReadDword(part) != layout_.signature || ReadWord(part + layout_.sizeOffset) != layout_.size ||
        ReadWord(part + 6) != features_.size()) {
        return nullptr;
    }
    return part;
}

// The result can still be kNoOption, when that is the feature's default, so callers must test for
// it before indexing the options.
size_t CoreEngine::OptionIndex(const BYTE* part, size_t feature) const {
    const size_t index = ReadWord(part + layout_.dataOffset + 2 * feature);
    // A damaged entry reads as the feature's default.
    return index < features_[feature].options.size() ? index : features_[feature].defaultOption;
}

// PartOf accepts a public part that ends early, so code that reads fields up to dmFormName needs
// this stricter test.
bool CoreEngine::HasPublicFields(const DEVMODEW* devmode, DWORD cbSize) const {
    return PartOf(devmode, cbSize) != nullptr &&
           devmode->dmSize >= offsetof(DEVMODEW, dmFormName) + sizeof(devmode->dmFormName);
}

// Turns the public duplex field into an option, using the caller's names for the three modes. A
// value that is neither vertical nor horizontal counts as simplex. Nothing is added when DM_DUPLEX
// is not set or the feature lacks the option.
void CoreEngine::WantDuplex(const DEVMODEW* devmode, const char* simplex, const char* longEdge, const char* shortEdge,
                            WantedOptions& wanted) const {
    const int duplex = FindFeature("Duplex");
    if (duplex >= 0 && (devmode->dmFields & DM_DUPLEX) != 0) {
        const char* option = devmode->dmDuplex == DMDUP_VERTICAL     ? longEdge
                             : devmode->dmDuplex == DMDUP_HORIZONTAL ? shortEdge
                                                                     : simplex;
        if (FindOption(features_[duplex], option) >= 0) {
            wanted.emplace_back("Duplex", option);
        }
    }
}

bool CoreEngine::SetWantedOptions(DEVMODEW* devmode, DWORD cbSize, const WantedOptions& wanted) {
    // SetOptions rejects an empty list, but here having nothing to change is a success.
    if (wanted.empty()) {
        return true;
    }
    std::vector<PRINT_FEATURE_OPTION> pairs;
    for (const auto& [feature, option] : wanted) {
        // The pairs only point into wanted, which stays unchanged until the call is over.
        pairs.push_back({feature.c_str(), option.c_str()});
    }
    DWORD written = 0, result = 0;
    // TRUE asks for conflicts to be resolved in favour of the wanted options. A conflict that
    // remains still counts as success, since SetOptions then returns S_OK.
    return SUCCEEDED(SetOptions(devmode, cbSize, TRUE, pairs.data(), static_cast<DWORD>(pairs.size()), &written,
                                &result));
}

bool CoreEngine::SameSize(LONG width1, LONG length1, LONG width2, LONG length2) {
    // A point is 25400 / 72 micrometres.
    auto near = [](LONG a, LONG b) { return std::llabs(static_cast<long long>(a) - b) * 72 < 25400; };
    return near(width1, width2) && near(length1, length2);
}

// Both ends are widened by the same tolerance: with a minimum of 100000, a value of 99648 still
// passes and 99647 does not.
bool CoreEngine::WithinRange(LONG value, LONG minimum, LONG maximum) {
    return (static_cast<long long>(minimum) - value) * 72 < 25400 && (static_cast<long long>(value) - maximum) * 72 < 25400;
}

void CoreEngine::SetPaperDimensions(DEVMODEW* dm, LONG width, LONG length) {
    auto tenths = [](LONG micrometres) {
        // Rounds micrometres to tenths of a millimetre, so 215900 becomes 2159 and 210058 becomes
        // 2101. The cap keeps a huge size from turning negative in the short field.
        return static_cast<short>(std::min<long long>((static_cast<long long>(micrometres) + 50) / 100, 0x7FFF));
    };
    dm->dmPaperWidth = tenths(width);
    dm->dmPaperLength = tenths(length);
    dm->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
}

// Works out which paper the public fields ask for: an option named directly, or a size taken from
// a database form or from the width and length fields. It changes only request and wanted; once
// the options are set, NamePaper uses request to put the paper's name back into the DEVMODE.
void CoreEngine::WantPaper(const DEVMODEW* dm, DWORD cbSize, const std::string& byForm, const std::string& byNumber,
                           short customNumber, PaperRequest& request, WantedOptions& wanted) const {
    request = PaperRequest();
    // Copied before the early returns, since setting options may rewrite these fields and
    // NamePaper needs the originals.
    request.fields = dm->dmFields;
    request.paperSize = dm->dmPaperSize;
    request.paperWidth = dm->dmPaperWidth;
    request.paperLength = dm->dmPaperLength;
    std::copy(std::begin(dm->dmFormName), std::end(dm->dmFormName), request.formNameField);
    const char* feature = PaperFeature();
    if (feature == nullptr || FindFeature(feature) < 0) {
        return;
    }
    // A form name that fills the field has no terminating zero, so the search stops at the end of
    // the array.
    const std::u16string name(dm->dmFormName, std::find(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0));
    const bool byName = (dm->dmFields & DM_FORMNAME) != 0 && !name.empty();
    const bool numbered = (dm->dmFields & DM_PAPERSIZE) != 0 && dm->dmPaperSize != 0;
    // True when the number names no particular form: it is absent, DMPAPER_USER or the driver's
    // own custom number.
    const bool ownNumber = !numbered || dm->dmPaperSize == DMPAPER_USER || dm->dmPaperSize == customNumber;
    // A form's number names the paper before its name; a number that neither an option nor the
    // database knows leaves the name to tell.
    const bool formNumbered = numbered && !ownNumber;
    DatabaseForm form;
    // The database is asked only when no option answers to the number. If that fails too, the name
    // gets its turn, so form is filled by at most one of the two lookups.
    const bool numberedForm =
        formNumbered && byNumber.empty() && FindDatabaseForm(static_cast<DWORD>(dm->dmPaperSize), u"", form);
    const bool byNumberFirst = formNumbered && (!byNumber.empty() || numberedForm);
    const bool namedForm = !byNumberFirst && byForm.empty() && byName && FindDatabaseForm(0, name, form);
    std::string option;
    // With dmPaperSize 9 and byNumber "A4", the option is "A4" whatever the form name says.
    if (formNumbered && !byNumber.empty()) {
        option = byNumber;
    } else if (!byNumberFirst) {
        option = byForm;
    }
    if (!option.empty()) {
        request.kind = PaperRequest::Kind::Option;
        wanted.emplace_back(feature, option);
        return;
    }
    bool sized = false;
    if (numberedForm || namedForm) {
        request.formNumber = form.number;
        request.formName = form.name;
        request.width = form.width;
        request.length = form.length;
        sized = true;
    } else if (ownNumber && (dm->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) == (DM_PAPERWIDTH | DM_PAPERLENGTH) &&
               dm->dmPaperWidth > 0 && dm->dmPaperLength > 0) {
        // Tenths of a millimetre to micrometres: 2100 becomes 210000.
        request.width = dm->dmPaperWidth * 100L;
        request.length = dm->dmPaperLength * 100L;
        sized = true;
    }
    if (!sized) {
        return;
    }
    request.kind = PaperRequest::Kind::Size;
    const int paper = FindFeature(feature);
    const BYTE* part = PartOf(dm, cbSize);
    LONG width = 0, length = 0;
    // If the selected option already prints this size, nothing is added to wanted and the user's
    // choice stays. It is a custom size when that option has no fixed dimensions of its own.
    if (part != nullptr && OptionIndex(part, static_cast<size_t>(paper)) != kNoOption &&
        PrintsSize(part, request.width, request.length)) {
        request.custom = !PaperOptionSize(OptionName(part, static_cast<size_t>(paper)), width, length);
        return;
    }
    // Otherwise the first option within a point of the size is taken, and a custom size is tried
    // only after that.
    for (const std::string& option : features_[static_cast<size_t>(paper)].options) {
        if (PaperOptionSize(option, width, length) && SameSize(width, length, request.width, request.length)) {
            wanted.emplace_back(feature, option);
            return;
        }
    }
    request.custom = WantCustomSize(request.width, request.length, wanted);
    request.unprintable = !request.custom;
}

// Second half of WantPaper: writes the requested paper's number, name and size into the public
// fields. Requests that were not for a size are left alone.
void CoreEngine::NamePaper(DEVMODEW* dm, DWORD cbSize, const PaperRequest& request) const {
    const BYTE* part = PartOf(dm, cbSize);
    const int paper = PaperFeature() != nullptr ? FindFeature(PaperFeature()) : -1;
    if (request.kind != PaperRequest::Kind::Size || part == nullptr || paper < 0) {
        return;
    }
    constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
    // No option can print the size, so the fields are made to describe the paper that is actually
    // selected.
    if (request.unprintable) {
        SetPaperFields(dm, part, OptionName(part, static_cast<size_t>(paper)));
        return;
    }
    if (request.formNumber == 0) {
        // The application's own size stays as it gave it.
        dm->dmFields = (dm->dmFields & ~kPaperBits) | (request.fields & kPaperBits);
        dm->dmPaperSize = request.paperSize;
        dm->dmPaperWidth = request.paperWidth;
        dm->dmPaperLength = request.paperLength;
        std::copy(std::begin(request.formNameField), std::end(request.formNameField), dm->dmFormName);
        return;
    }
    dm->dmPaperSize = static_cast<short>(request.formNumber);
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0);
    // At most CCHFORMNAME - 1 characters are copied over a cleared field, which leaves a
    // terminating zero.
    std::copy_n(request.formName.begin(), std::min<size_t>(request.formName.size(), CCHFORMNAME - 1), dm->dmFormName);
    // A database form is identified by number and name, so the dimensions are unmarked; a custom
    // size marks them again just below.
    dm->dmFields = (dm->dmFields & ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_PAPERSIZE | DM_FORMNAME;
    if (request.custom) {
        SetPaperDimensions(dm, request.width, request.length);
    }
}

// Free-text features keep a placeholder of 0, which is not an option index, so users of the result
// must check textValue first.
std::vector<WORD> CoreEngine::Selection(const BYTE* part) const {
    std::vector<WORD> sel(features_.size(), 0);
    for (size_t f = 0; f < features_.size(); ++f) {
        if (!features_[f].textValue) {
            sel[f] = static_cast<WORD>(OptionIndex(part, f));
        }
    }
    return sel;
}

// Returns a reference to a static or to a string in features_, so callers may keep its c_str()
// after the call.
const std::string& CoreEngine::OptionName(const BYTE* part, size_t feature) const {
    static const std::string empty;
    static const std::string unknown = kUnknownOption;
    if (features_[feature].textValue) {
        return empty;
    }
    const size_t index = OptionIndex(part, feature);
    return index == kNoOption ? unknown : features_[feature].options[index];
}

HRESULT CoreEngine::GetOption(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR* option) {
    if (feature == nullptr || option == nullptr) {
        return E_INVALIDARG;
    }
    *option = nullptr;
    // A failure stored in the engine is reported before the feature name or the DEVMODE is looked
    // at.
    if (FAILED(failure_)) {
        return failure_;
    }
    const int f = FindFeature(feature);
    if (f < 0) {
        return E_INVALIDARG;
    }
    const BYTE* part = PartOf(devmode, cbSize);
    if (part == nullptr) {
        return E_INVALIDARG;
    }
    if (features_[f].textValue) {
        // A free text is copied into the engine so that the returned pointer outlives this call.
        // Reading the same feature again overwrites it.
        std::string& kept = textValues_[f];
        kept = ReadTextValue(part, f);
        *option = kept.c_str();
    } else {
        *option = OptionName(part, f).c_str();
    }
    return S_OK;
}

// The pointers lead into the two member lists and hold only until either list changes.
std::vector<const CoreConstraint*> CoreEngine::AllConstraints() const {
    std::vector<const CoreConstraint*> all;
    for (const CoreConstraint& c : constraints_) {
        all.push_back(&c);
    }
    for (const CoreConstraint& c : addedConstraints_) {
        all.push_back(&c);
    }
    return all;
}

bool CoreEngine::Matches(size_t feature, size_t option, const std::string& wanted) const {
    if (option >= features_[feature].options.size()) {
        return false;  // nothing marked conflicts with nothing
    }
    const std::string& name = features_[feature].options[option];
    // A constraint without an option name means any choice that turns the feature on:
    // "DuplexTumble" matches it and "None" does not.
    return wanted.empty() ? !IsOffChoice(name) : name == wanted;
}

// Tells whether giving feature this option would clash with what sel holds for the others. The
// feature's own entry in sel is not consulted, so callers can test an option before choosing it.
// When with is given, it collects each opposing feature and option once.
bool CoreEngine::Conflicts(const std::vector<WORD>& sel, size_t feature, size_t option,
                           std::vector<std::pair<size_t, size_t>>* with) const {
    bool conflict = false;
    for (const CoreConstraint* c : AllConstraints()) {
        // Constraints count in both directions.
        for (int side = 0; side < 2; ++side) {
            const std::string& f1 = side == 0 ? c->feature1 : c->feature2;
            const std::string& o1 = side == 0 ? c->option1 : c->option2;
            const std::string& f2 = side == 0 ? c->feature2 : c->feature1;
            const std::string& o2 = side == 0 ? c->option2 : c->option1;
            if (f1 != features_[feature].name || !Matches(feature, option, o1)) {
                continue;
            }
            const int other = FindFeature(f2.c_str());
            if (other < 0 || static_cast<size_t>(other) == feature || features_[other].textValue) {
                continue;
            }
            if (Matches(other, sel[other], o2)) {
                conflict = true;
                if (with != nullptr) {
                    const std::pair<size_t, size_t> entry(other, sel[other]);
                    if (std::find(with->begin(), with->end(), entry) == with->end()) {
                        with->push_back(entry);
                    }
                }
            }
        }
    }
    return conflict;
}

// Applies a list of feature and option pairs as a whole. An error leaves the DEVMODE unchanged,
// but a conflict is no error: the choices are written, S_OK is returned and result tells how the
// conflict ended.
HRESULT CoreEngine::SetOptions(DEVMODEW* devmode, DWORD cbSize, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                               DWORD count, DWORD* written, DWORD* result) {
    if (written != nullptr) {
        *written = 0;
    }
    if (pairs == nullptr || count == 0) {
        return E_INVALIDARG;
    }
    if (FAILED(failure_)) {
        return failure_;
    }
    BYTE* part = PartOf(devmode, cbSize);
    if (part == nullptr) {
        return E_INVALIDARG;
    }
    // Work on a copy, so that a refused or unknown pair leaves the DEVMODE as it was.
    std::vector<BYTE> work(part, part + layout_.size);
    std::vector<bool> requested(features_.size(), false);
    for (DWORD i = 0; i < count; ++i) {
        const PRINT_FEATURE_OPTION& pair = pairs[i];
        if (pair.pszFeature == nullptr || pair.pszOption == nullptr) {
            return E_INVALIDARG;
        }
        // Checked before the feature is looked up, so a refused pair returns its own error code
        // even when the feature is unknown.
        for (const Refusal& r : refusals_) {
            if (r.feature == pair.pszFeature && r.option == pair.pszOption) {
                return r.result;
            }
        }
        const int f = FindFeature(pair.pszFeature);
        if (f < 0) {
            return E_INVALIDARG;
        }
        if (features_[f].textValue) {
            if (!WriteTextValue(work.data(), f, pair.pszOption)) {
                return E_INVALIDARG;
            }
        } else {
            const int o = FindOption(features_[f], pair.pszOption);
            // A feature the file leaves unmarked can be put back to no option.
            if (o < 0 && !(features_[f].defaultOption == kNoOption && std::strcmp(pair.pszOption, kUnknownOption) == 0)) {
                return E_INVALIDARG;
            }
            WriteWord(work.data() + layout_.dataOffset + 2 * f, o < 0 ? kNoOptionEntry : static_cast<WORD>(o));
        }
        // Marks features that resolving must not move, even when the option asked for was already
        // set.
        requested[f] = true;
    }

    std::vector<WORD> sel = Selection(work.data());
    auto anyConflict = [&]() {
        for (size_t f = 0; f < features_.size(); ++f) {
            if (!features_[f].textValue && Conflicts(sel, f, sel[f], nullptr)) {
                return true;
            }
        }
        return false;
    };

    DWORD outcome = SETOPTIONS_RESULT_NO_CONFLICT;
    if (anyConflict()) {
        outcome = SETOPTIONS_RESULT_CONFLICT_REMAINED;
        // BOOL TRUE or the resolve flag bit; the keep flag alone keeps the conflict.
        if ((resolve & SETOPTIONS_FLAG_RESOLVE_CONFLICT) != 0) {
            // The requested options win: every feature in conflict that was not requested moves to
            // its first option (default first) that conflicts with nothing.
            for (size_t round = 0; round < features_.size() && anyConflict(); ++round) {
                for (size_t f = 0; f < features_.size(); ++f) {
                    if (features_[f].textValue || !Conflicts(sel, f, sel[f], nullptr)) {
                        continue;
                    }
                    std::vector<std::pair<size_t, size_t>> with;
                    Conflicts(sel, f, sel[f], &with);
                    // Change this feature unless it was requested; then change the other side.
                    std::vector<size_t> candidates;
                    // When both sides were requested there is no candidate, and the conflict
                    // stays.
                    if (!requested[f]) {
                        candidates.push_back(f);
                    }
                    for (const auto& w : with) {
                        if (!requested[w.first]) {
                            candidates.push_back(w.first);
                        }
                    }
                    for (size_t c : candidates) {
                        // With three options and default 1, the order tried is 1, 0, 2.
                        std::vector<size_t> order;
                        if (features_[c].defaultOption != kNoOption) {
                            order.push_back(features_[c].defaultOption);
                        }
                        for (size_t o = 0; o < features_[c].options.size(); ++o) {
                            if (o != features_[c].defaultOption) {
                                order.push_back(o);
                            }
                        }
                        bool moved = false;
                        for (size_t o : order) {
                            if (!Conflicts(sel, c, o, nullptr)) {
                                sel[c] = static_cast<WORD>(o);
                                moved = true;
                                break;
                            }
                        }
                        // One move per conflicting feature is enough; the next feature is then
                        // tested against the updated selection.
                        if (moved) {
                            break;
                        }
                    }
                }
            }
            if (!anyConflict()) {
                outcome = SETOPTIONS_RESULT_CONFLICT_RESOLVED;
            }
        }
    }
    std::vector<bool> changed(features_.size(), false);
    for (size_t f = 0; f < features_.size(); ++f) {
        if (!features_[f].textValue) {
            WriteWord(work.data() + layout_.dataOffset + 2 * f, sel[f]);
        }
        // A requested feature counts as changed even if its entry is the same, because its public
        // field may still disagree and has to be brought into line.
        changed[f] = std::memcmp(work.data() + layout_.dataOffset + 2 * f, part + layout_.dataOffset + 2 * f, 2) != 0 ||
                     requested[f];
    }
    // The only write to the caller's block, reached after every pair was accepted.
    std::memcpy(part, work.data(), layout_.size);
    // The public fields must belong to the DEVMODE that part came from, and for null PartOf used
    // the current one.
    SyncPublicFields(devmode != nullptr ? devmode : current_, part, changed);
    if (written != nullptr) {
        *written = count;
    }
    if (result != nullptr) {
        *result = outcome;
    }
    return S_OK;
}

// Lists the feature's options that clash with the present choices of other features. The array is
// kept per feature and is rebuilt by the next call for the same one; with no clash the caller gets
// null and a count of 0.
HRESULT CoreEngine::EnumConstrainedOptions(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR** list,
                                           DWORD* count) {
    if (feature == nullptr || list == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    *list = nullptr;
    *count = 0;
    const int f = FindFeature(feature);
    if (f < 0 || features_[f].textValue) {
        return E_INVALIDARG;
    }
    const BYTE* part = PartOf(devmode, cbSize);
    if (part == nullptr) {
        return E_INVALIDARG;
    }
    const std::vector<WORD> sel = Selection(part);
    std::vector<PCSTR>& kept = constrainedLists_[f];
    kept.clear();
    for (size_t o = 0; o < features_[f].options.size(); ++o) {
        if (Conflicts(sel, f, o, nullptr)) {
            kept.push_back(features_[f].options[o].c_str());
        }
    }
    *list = kept.empty() ? nullptr : kept.data();
    *count = static_cast<DWORD>(kept.size());
    return S_OK;
}

HRESULT CoreEngine::WhyConstrained(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR option,
                                   const PRINT_FEATURE_OPTION** pairs, DWORD* count) {
    if (feature == nullptr || option == nullptr || pairs == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    *pairs = nullptr;
    *count = 0;
    const int f = FindFeature(feature);
    if (f < 0 || features_[f].textValue) {
        return E_INVALIDARG;
    }
    const int o = FindOption(features_[f], option);
    if (o < 0) {
        return E_INVALIDARG;
    }
    const BYTE* part = PartOf(devmode, cbSize);
    if (part == nullptr) {
        return E_INVALIDARG;
    }
    const std::vector<WORD> sel = Selection(part);
    std::vector<std::pair<size_t, size_t>> with;
    Conflicts(sel, f, o, &with);
    // One list serves all features, so each call that gets this far replaces what an earlier one
    // returned.
    whyList_.clear();
    for (const auto& w : with) {
        // The option index can be used directly, since Matches rejects indices outside the list
        // and Conflicts reports only matches.
        whyList_.push_back({features_[w.first].name.c_str(), features_[w.first].options[w.second].c_str()});
    }
    *pairs = whyList_.empty() ? nullptr : whyList_.data();
    *count = static_cast<DWORD>(whyList_.size());
    return S_OK;
}

HRESULT CoreEngine::EnumFeatures(PCSTR** list, DWORD* count) {
    if (list == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    // Built once and handed out again on later calls, so the feature table must not change after
    // the first one.
    if (featureList_.empty()) {
        for (const CoreFeature& f : features_) {
            featureList_.push_back(f.name.c_str());
        }
    }
    *list = featureList_.data();
    *count = static_cast<DWORD>(featureList_.size());
    return S_OK;
}

HRESULT CoreEngine::EnumOptions(PCSTR feature, PCSTR** list, DWORD* count) {
    if (feature == nullptr || list == nullptr || count == nullptr) {
        return E_INVALIDARG;
    }
    *list = nullptr;
    *count = 0;
    const int f = FindFeature(feature);
    if (f < 0) {
        return E_INVALIDARG;
    }
    if (features_[f].textValue) {
        // A free-text value has no list of options.
        return E_NOTIMPL;
    }
    // Filled on the first request for this feature and reused afterwards, so earlier pointers stay
    // good as long as the options do.
    std::vector<PCSTR>& kept = optionLists_[f];
    if (kept.empty()) {
        for (const std::string& o : features_[f].options) {
            kept.push_back(o.c_str());
        }
    }
    *list = kept.data();
    *count = static_cast<DWORD>(kept.size());
    return S_OK;
}

HRESULT CoreEngine::GetFontSubstitution(PCWSTR trueTypeFont, PCWSTR* deviceFont) {
    if (trueTypeFont == nullptr || deviceFont == nullptr || *trueTypeFont == 0) {
        return E_INVALIDARG;
    }
    *deviceFont = nullptr;
    const std::u16string name = WideOrEmpty(trueTypeFont);
    for (const auto& entry : fonts_) {
        if (EqualsNoCase(entry.first, name)) {
            // Hand out a text that stays valid while the helper lives, even when the table changes.
            auto kept = std::find(keptFontNames_.begin(), keptFontNames_.end(), entry.second);
            if (kept == keptFontNames_.end()) {
                // Pointers already handed out survive only if adding an element leaves the others
                // in place, so keptFontNames_ must be a container that does not move its strings.
                kept = keptFontNames_.insert(keptFontNames_.end(), entry.second);
            }
            *deviceFont = kept->c_str();
            return S_OK;
        }
    }
    return E_FAIL;
}

// Adds, replaces or, with an empty device font, removes a substitution. Names are compared without
// case, so a font has one entry however it is spelled. Removing one that does not exist is still
// S_OK.
HRESULT CoreEngine::SetFontSubstitution(PCWSTR trueTypeFont, PCWSTR deviceFont) {
    if (trueTypeFont == nullptr || *trueTypeFont == 0) {
        return E_INVALIDARG;
    }
    const std::u16string name = WideOrEmpty(trueTypeFont);
    const std::u16string device = WideOrEmpty(deviceFont);
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (EqualsNoCase(it->first, name)) {
            if (device.empty()) {
                // The iterator is invalid after this; the loop is left at once by the return
                // below.
                fonts_.erase(it);
            } else {
                it->second = device;
            }
            return S_OK;
        }
    }
    if (!device.empty()) {
        fonts_.emplace_back(name, device);
    }
    return S_OK;
}

}  // namespace KwPlatInternal
