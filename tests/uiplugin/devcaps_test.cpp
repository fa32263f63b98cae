// DeviceCapabilities answers on both cores: which indices are answered and by which object, the
// paper, extent, bin and single-valued answers, and the query and refresh protocol over the
// per-user and printer-wide store on a clock the test sets.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <win/printerdefaults.h>

#include "base/printerdata.h"
#include "devcaps/devcaps.h"
#include "devcaps/devcapscache.h"
#include "devcaps/devcapsobjects.h"
#include "devcapsfixture.h"

namespace {

using KwDevCapsTest::DevCapsFixture;

// A manager over the sample that answers chosen settings and paper data as a test says: what
// the paper-size tables and a finished description would give.
class ScriptedManager : public Kwpf::CDeviceModelMgr {
public:
    // One described option of "PaperSize". An absent optional, an empty `dimension` or a
    // `formType` of 0 makes the override that would give this value fail, so a test can leave out
    // exactly one property. Tests fill it by position, so the order of the fields matters.
    struct Paper {
        std::string keyword;
        std::optional<std::string> formId;
        std::optional<std::u16string> formName;
        // Handed out as raw bytes, so the count decides the reported size: two values give 8
        // bytes, three give 12, which readers of an eight-byte size must refuse.
        std::vector<LONG> dimension;  // thousandths of a millimetre; any count
        std::optional<std::u16string> displayName;
        int formType = 0;
        std::optional<std::string> dmPaperSize;
    };

    // Unset, the paper queries go to the sample's description. Set, the listed papers replace the
    // sample's in enumeration and attributes, and a keyword outside the list fails there instead
    // of falling back.
    std::optional<std::vector<Paper>> papers;
    // There are three states per feature: no entry asks the base class, an entry with a value
    // answers that value, and an entry holding nullopt returns E_FAIL.
    std::map<std::string, std::optional<std::string>> settings;  // nullopt: cannot be read
    std::map<std::string, std::u16string> binNames;
    // Makes the display name of "SpecifySize" fail, which is how a test takes the name away from
    // the PostScript custom size.
    bool noSpecifySizeName = false;

    // Gives null both without a script and for an unknown keyword, so callers look at `papers`
    // again to tell the two apart. The pointer leads into `papers` and ends with the next
    // assignment to it.
    const Paper* Find(const std::string& keyword) const {
        if (!papers) {
            return nullptr;
        }
        for (const Paper& paper : *papers) {
            if (paper.keyword == keyword) {
                return &paper;
            }
        }
        return nullptr;
    }

    // The returned pointer leads into the string held by `settings`, so it stays good only until
    // that entry is changed or removed. `devmode` plays no part in a scripted answer.
    HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) override {
        auto it = settings.find(feature);
        if (it == settings.end()) {
            return CDeviceModelMgr::GetOptionFromDevmode(devmode, size, feature, option);
        }
        if (!it->second) {
            return E_FAIL;
        }
        *option = it->second->c_str();
        return S_OK;
    }

    // Appends to `options` without clearing it and ignores `flags`: a scripted paper is listed
    // whatever filter the caller asks for.
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD flags) override {
        if (feature != "PaperSize" || !papers) {
            return CDeviceModelMgr::EnumOptions(feature, options, flags);
        }
        for (const Paper& paper : *papers) {
            options.push_back(paper.keyword);
        }
        return S_OK;
    }

    // The scripted answers point straight into the Paper instead of copying, with the size in
    // bytes, and they leave `type` unwritten. Callers must therefore judge the data by `size` and
    // use it before `papers` changes.
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        const Paper* paper = std::string(feature) == "PaperSize" ? Find(option) : nullptr;
        if (!paper) {
            // A scripted list is complete: an option missing from it fails here, since the
            // sample's own data for a paper of that keyword would otherwise mix into the test.
            if (papers && std::string(feature) == "PaperSize") {
                return E_FAIL;
            }
            return CDeviceModelMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
        }
        const std::string name = attribute;
        if (name == "PaperDimension" && !paper->dimension.empty()) {
            *data = reinterpret_cast<const BYTE*>(paper->dimension.data());
            *size = static_cast<DWORD>(paper->dimension.size() * sizeof(LONG));
            return S_OK;
        }
        // The size counts the terminating zero: "A4" is three UTF-16 units, so 6 bytes.
        if (name == "FormName" && paper->formName) {
            *data = reinterpret_cast<const BYTE*>(paper->formName->c_str());
            *size = static_cast<DWORD>((paper->formName->size() + 1) * sizeof(char16_t));
            return S_OK;
        }
        // Zero stands for a paper without the attribute, so a script cannot report a FormType of
        // 0; it can only leave it out.
        if (name == "FormType" && paper->formType) {
            *data = reinterpret_cast<const BYTE*>(&paper->formType);
            *size = sizeof(int);
            return S_OK;
        }
        return E_FAIL;
    }

    // Gives the form number and the paper number as strings, as written in the script, so that
    // malformed ones such as "0x9" reach the code under test unparsed. Each answer appends one
    // value.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        const Paper* paper = feature == "PaperSize" ? Find(option) : nullptr;
        if (!paper) {
            if (papers && feature == "PaperSize") {
                return E_FAIL;
            }
            return CDeviceModelMgr::GetOptionAttributeList(feature, option, attribute, values);
        }
        if (attribute == "FormID" && paper->formId) {
            values.push_back(*paper->formId);
            return S_OK;
        }
        if (attribute == "*dmPaperSize:" && paper->dmPaperSize) {
            values.push_back(*paper->dmPaperSize);
            return S_OK;
        }
        return E_FAIL;
    }

    // Differs from the attribute overrides in its fallback: a "PaperSize" option outside the
    // script still goes to the base class. "SpecifySize" is decided first and needs no Paper
    // entry, so it has a name even when `papers` is unset.
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override {
        if (feature == "PaperSize" && option == "SpecifySize") {
            if (noSpecifySizeName) {
                return false;
            }
            name = u"Custom Size";
            return true;
        }
        if (feature == "InputBin" && binNames.count(option)) {
            name = binNames[option];
            return true;
        }
        const Paper* paper = feature == "PaperSize" ? Find(option) : nullptr;
        if (!paper) {
            return CDeviceModelMgr::GetOptionDisplayNameW(feature, option, name);
        }
        if (!paper->displayName) {
            return false;
        }
        name = *paper->displayName;
        return true;
    }
};


// Adds to the fixture a scripted manager and readers for each shape of answer: words, pairs of
// LONGs, fixed-width names and single values. The readers ask as an application does, first for
// the count with no buffer and then for the data. Expected values are taken from the manager
// itself through OptionPapers and SampleExtents, so most paper tests hold for whatever papers the
// sample lists, as long as they meet the preconditions asserted in the tests.
class DevCapsTest : public DevCapsFixture {
protected:
    void TearDown() override {
        // The forms reader is set through a free function and so is not tied to this object. It is
        // reset here so that a test's forms do not reach the next test, and before the base class
        // takes down the rest.
        Kwpf::SetSpoolerFormsReader(nullptr);
        DevCapsFixture::TearDown();
    }

    // A scripted manager bound over the sample like any other.
    ScriptedManager* NewScripted(bool postScript, DEVMODEW* publicDevmode = nullptr) {
        // Builds the manager in the order Init needs: core helper, DEVMODE, printer, description,
        // then Init. The result belongs to `managers_`, so callers must not delete it, and null
        // means that a helper or Init failed. The script fields may still be filled after the
        // return, because the overrides read them at each call.
        auto manager = std::make_unique<ScriptedManager>();
        ScriptedManager* raw = manager.get();
        if (postScript) {
            IPrintCoreHelperPS* helper = nullptr;
            if (KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper) != S_OK) {
                return nullptr;
            }
            // Recorded before Init can fail, so that the fixture knows the helper on the early
            // returns below too.
            helpers_.push_back(helper);
            raw->SetCoreHelperPS(helper);
        } else {
            IPrintCoreHelperUni* helper = nullptr;
            if (KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &helper) != S_OK) {
                return nullptr;
            }
            helpers_.push_back(helper);
            raw->SetCoreHelperUni(helper);
        }
        raw->SetPublicDevmode(publicDevmode);
        raw->SetPrinterHandle(printer_);
        raw->SetOemDevmode(nullptr);
        raw->SetDeviceDescription(description_);
        if (raw->Init(Kwpf::kInitModeNormal) != S_OK) {
            return nullptr;
        }
        managers_.push_back(std::move(manager));
        return raw;
    }

    // Queries twice: a null buffer yields the count, and the vector sized from it takes the array.
    // With `force` false, both calls depend on a fresh stored answer. A refused count is reported
    // with ADD_FAILURE and an empty list, as googletest's ASSERT macros cannot be used in a
    // function that returns a value.
    static std::vector<WORD> Words(Kwpf::CDevCaps_Handler& handler, WORD index, bool force = true) {
        DWORD count = 0;
        if (!handler.Query(force, index, nullptr, 0, &count)) {
            ADD_FAILURE() << "count of " << index;
            return {};
        }
        std::vector<WORD> words(count);
        DWORD again = 0;
        EXPECT_TRUE(handler.Query(force, index, words.data(), 0, &again));
        EXPECT_EQ(again, count);
        return words;
    }

    // For pair answers the count is in pairs, not in LONGs: three resolutions give a count of 3
    // and need room for 6 LONGs. Pair i lies at 2i and 2i + 1.
    static std::vector<std::pair<LONG, LONG>> Pairs(Kwpf::CDevCaps_Handler& handler, WORD index) {
        DWORD count = 0;
        EXPECT_TRUE(handler.Query(true, index, nullptr, 0, &count));
        std::vector<LONG> raw(count * 2);
        EXPECT_TRUE(handler.Query(true, index, raw.data(), 0, &count));
        std::vector<std::pair<LONG, LONG>> pairs;
        for (DWORD i = 0; i < count; ++i) {
            pairs.emplace_back(raw[2 * i], raw[2 * i + 1]);
        }
        return pairs;
    }

    // `slot` is the fixed width of one name in characters, so name i starts at i * slot; with
    // 64-character slots the third name starts at 128.
    static std::vector<std::u16string> Names(Kwpf::CDevCaps_Handler& handler, WORD index, size_t slot) {
        DWORD count = 0;
        EXPECT_TRUE(handler.Query(true, index, nullptr, 0, &count));
        // Filled with a non-zero value, so that a name written without its terminator runs on into
        // the filler and fails the comparison. A zeroed buffer would hide that.
        std::vector<char16_t> raw(count * slot, u'\xFFFF');
        EXPECT_TRUE(handler.Query(true, index, raw.data(), 0, &count));
        std::vector<std::u16string> names;
        for (DWORD i = 0; i < count; ++i) {
            names.emplace_back(raw.data() + i * slot);
        }
        return names;
    }

    // For single-valued answers, and for the count of a list. The start value 0xDEAD shows up in
    // the comparison if the query succeeds without setting a result.
    static DWORD Answer(Kwpf::CDevCaps_Handler& handler, WORD index, bool force = true) {
        DWORD result = 0xDEAD;
        EXPECT_TRUE(handler.Query(force, index, nullptr, 0, &result)) << index;
        return result;
    }

    // The success flag is dropped: an option without a name gives an empty string here, so a
    // comparison with a real name fails.
    std::u16string DisplayName(Kwpf::IDeviceModelMgr* manager, const char* feature, const char* option) {
        std::u16string name;
        manager->GetOptionDisplayNameW(feature, option, name);
        return name;
    }

    // One paper as the manager describes a "PaperSize" option: its form number, its size in
    // tenths of a millimetre and its display name.
    struct OptionPaper {
        WORD number = 0;
        std::pair<LONG, LONG> size;
        std::u16string name;
    };

    // The options of "PaperSize" that the manager enumerates with the given list flags and that
    // carry a decimal form number, a display name and an eight-byte size, in their order.
    static std::vector<OptionPaper> OptionPapers(Kwpf::IDeviceModelMgr* manager, DWORD flags) {
        // Repeats independently the conditions that the driver's paper list is held to, so that
        // its length and order can be compared with the answers. The result depends on `flags`;
        // the tests compare with 23.
        std::vector<std::string> options;
        EXPECT_EQ(manager->EnumOptions("PaperSize", options, flags), S_OK);
        std::vector<OptionPaper> papers;
        for (const std::string& option : options) {
            std::vector<std::string> id;
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            OptionPaper paper;
            // The digit check comes before the conversion below because std::stoul would read
            // "0x9" as 0 and wrap "-9" to a huge number instead of rejecting them.
            if (manager->GetOptionAttributeList("PaperSize", option, "FormID", id) != S_OK || id.empty() ||
                id.front().find_first_not_of("0123456789") != std::string::npos ||
                !manager->GetOptionDisplayNameW("PaperSize", option, paper.name) ||
                manager->GetOptionAttribute("PaperSize", option.c_str(), "PaperDimension", &type, &data, &size) !=
                    S_OK ||
                size != 2 * sizeof(LONG)) {
                continue;
            }
            LONG dimension[2] = {};
            // Copied out because `data` is a byte pointer with no promise of alignment for LONG.
            std::memcpy(dimension, data, sizeof(dimension));
            paper.number = static_cast<WORD>(std::stoul(id.front()));
            // From thousandths to tenths of a millimetre by integer division, which cuts: 210000
            // gives 2100, and 100099 gives 1000.
            paper.size = {dimension[0] / 100, dimension[1] / 100};
            papers.push_back(paper);
        }
        return papers;
    }

    // DC_MAXEXTENT and DC_MINEXTENT over the given sizes: length in the high word.
    static std::pair<DWORD, DWORD> Extents(const std::vector<std::pair<LONG, LONG>>& sizes) {
        // Width and length are tracked apart, so the result need not be the size of one paper:
        // 2159 x 2794 and 2100 x 2970 give a maximum of 2159 x 2970, packed as (2970 << 16) |
        // 2159. The start values remain for an empty list, giving 0 and 0xFFFFFFFF.
        DWORD maxWidth = 0, maxLength = 0, minWidth = 0xFFFF, minLength = 0xFFFF;
        for (const auto& size : sizes) {
            maxWidth = std::max<DWORD>(maxWidth, static_cast<WORD>(size.first));
            maxLength = std::max<DWORD>(maxLength, static_cast<WORD>(size.second));
            minWidth = std::min<DWORD>(minWidth, static_cast<WORD>(size.first));
            minLength = std::min<DWORD>(minLength, static_cast<WORD>(size.second));
        }
        return {(maxLength << 16) | maxWidth, (minLength << 16) | minWidth};
    }

    // The extents of the sample's fixed paper sizes, the ones the extent objects read.
    static std::pair<DWORD, DWORD> SampleExtents(Kwpf::IDeviceModelMgr* manager) {
        // Enumerates with flag 1, not with the 23 of the paper list, and asks for nothing but an
        // eight-byte size. A paper without a form number or a name therefore still counts for the
        // extents.
        std::vector<std::pair<LONG, LONG>> sizes;
        std::vector<std::string> options;
        EXPECT_EQ(manager->EnumOptions("PaperSize", options, 1), S_OK);
        for (const std::string& option : options) {
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            if (manager->GetOptionAttribute("PaperSize", option.c_str(), "PaperDimension", &type, &data, &size) ==
                    S_OK &&
                size == 2 * sizeof(LONG)) {
                LONG dimension[2] = {};
                std::memcpy(dimension, data, sizeof(dimension));
                sizes.emplace_back(dimension[0] / 100, dimension[1] / 100);
            }
        }
        // Guards against an enumeration that finds next to nothing, where the extents would
        // compare equal without proving much.
        EXPECT_GT(sizes.size(), 2u);
        return Extents(sizes);
    }
};

// ---- Which indices are answered, and by what ----------------------------------------------

TEST_F(DevCapsTest, EachCoreAnswersOnlyItsIndicesWithTheirResultCodes) {
    // In the table, list answers carry this code, DC_NUP with its single element included, and
    // single-valued ones carry S_OK. The result code of a row is compared only when the row is
    // answered.
    const HRESULT full = S_DEVCAP_OUTPUT_FULL_REPLACEMENT;
    struct Case {
        WORD index;
        bool postScript;
        bool answered;
        HRESULT code;
    };
    const Case cases[] = {
        {DC_PAPERS, false, true, full},       {DC_PAPERS, true, true, full},
        {DC_PAPERSIZE, true, true, full},     {DC_PAPERNAMES, false, true, full},
        {DC_MINEXTENT, false, true, S_OK},    {DC_MAXEXTENT, true, false, E_NOTIMPL},
        {DC_BINS, false, true, full},         {DC_BINS, true, false, E_NOTIMPL},
        {DC_BINNAMES, true, false, E_NOTIMPL}, {DC_DUPLEX, true, true, S_OK},
        {DC_DUPLEX, false, true, S_OK},       {DC_ENUMRESOLUTIONS, false, true, full},
        {DC_ENUMRESOLUTIONS, true, false, E_NOTIMPL}, {DC_TRUETYPE, false, true, S_OK},
        {DC_TRUETYPE, true, false, E_NOTIMPL}, {DC_ORIENTATION, false, true, S_OK},
        {DC_COLLATE, true, true, S_OK},       {DC_COLLATE, false, true, S_OK},
        {DC_STAPLE, true, true, S_OK},        {DC_COLORDEVICE, false, true, S_OK},
        {DC_COLORDEVICE, true, false, E_NOTIMPL}, {DC_NUP, false, true, full},
        {DC_NUP, true, false, E_NOTIMPL},     {DC_COPIES, false, false, E_NOTIMPL},
        {DC_MEDIATYPES, true, false, E_NOTIMPL},
    };
    Kwpf::CDeviceModelMgr* uni = NewManager(false);
    Kwpf::CDeviceModelMgr* ps = NewManager(true);
    ASSERT_NE(uni, nullptr);
    ASSERT_NE(ps, nullptr);
    for (const Case& c : cases) {
        Kwpf::CDevCaps_Handler handler(c.postScript ? ps : uni, c.postScript, printer_, true);
        const bool handled = Kwpf::IsDeviceCapabilityHandled(c.index, c.postScript);
        DWORD result = 0;
        // IsDeviceCapabilityHandled is the gate in front of the handler: an index it rejects is
        // not queried, so `answered` is false if either of the two refuses.
        const bool answered = handled && handler.Query(true, c.index, nullptr, 0, &result);
        EXPECT_EQ(answered, c.answered) << c.index << (c.postScript ? " PS" : " Uni");
        if (c.answered) {
            EXPECT_EQ(handler.GetResultCode(c.index), c.code) << c.index;
        }
    }
}

// Two ways of refusing: bins are rejected by the free function that a caller asks first, while
// colour gets as far as the handler, which makes no object for it. The count of 0 shows that a
// failed creation leaves nothing behind.
TEST_F(DevCapsTest, PostScriptBinsAndColourMakeNoObject) {
    Kwpf::CDevCaps_Handler handler(NewManager(true), true, printer_, true);
    DWORD result = 0;
    EXPECT_FALSE(Kwpf::IsDeviceCapabilityHandled(DC_BINS, true));
    EXPECT_EQ(handler.CreateDevCap(DC_COLORDEVICE), nullptr);
    EXPECT_FALSE(handler.Query(true, DC_COLORDEVICE, nullptr, 0, &result));
    EXPECT_EQ(handler.GetObjectCount(), 0u);
}

// The three paper indices share one object and the two extent indices share another, which the
// object counts show: 1 after the paper queries and 2 after the extents. Sharing matters because
// numbers, sizes and names must come from the same list in the same order.
TEST_F(DevCapsTest, OnePaperObjectAnswersNumbersSizesAndNames) {
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    const DWORD count = Answer(handler, DC_PAPERS);
    EXPECT_EQ(count, OptionPapers(manager, 23).size());
    EXPECT_EQ(Answer(handler, DC_PAPERNAMES), count);
    EXPECT_EQ(Answer(handler, DC_PAPERSIZE), count);
    EXPECT_EQ(handler.GetObjectCount(), 1u);
    EXPECT_EQ(Answer(handler, DC_MAXEXTENT), Answer(handler, DC_MAXEXTENT));
    Answer(handler, DC_MINEXTENT);
    EXPECT_EQ(handler.GetObjectCount(), 2u);
}

// ---- Single-valued answers --------------------------------------------------------------

TEST_F(DevCapsTest, ConstantAnswersNeedNoModel) {
    // A null manager proves that these answers read no setting. For DC_COLLATE this holds on the
    // Unidrv core only; on PostScript it depends on storage settings.
    Kwpf::CDevCaps_Handler handler(nullptr, false, printer_, true);
    EXPECT_EQ(Answer(handler, DC_ORIENTATION), 90u);
    EXPECT_EQ(Answer(handler, DC_TRUETYPE), 7u);
    EXPECT_EQ(Answer(handler, DC_COLLATE), 1u);
    // Started at a value other than 1 so that the write to the caller's buffer is visible. DC_NUP
    // is a list of one, so buffer and count both end at 1.
    DWORD nup = 0xFFFFFFFF, result = 0;
    ASSERT_TRUE(handler.Query(true, DC_NUP, &nup, 0, &result));
    EXPECT_EQ(nup, 1u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Answer(handler, DC_NUP), 1u);
}

TEST_F(DevCapsTest, SettingsDecideDuplexStapleAndColourOnBothCores) {
    struct Case {
        const char* feature;
        const char* option;
        WORD index;
        DWORD answer;
    };
    // Option values are compared exactly, with case: "True" means duplex, while "TRUE" gives 0.
    const Case cases[] = {
        {"DuplexOption", "True", DC_DUPLEX, 1},     {"DuplexOption", "False", DC_DUPLEX, 0},
        {"DuplexOption", "TRUE", DC_DUPLEX, 0},     {"Finisher", "FS1", DC_STAPLE, 1},
        {"Finisher", "None", DC_STAPLE, 0},         {"pfsst_ImagerType", "Color", DC_COLORDEVICE, 1},
        {"pfsst_ImagerType", "Mono", DC_COLORDEVICE, 0},
    };
    for (bool postScript : {false, true}) {
        for (const Case& c : cases) {
            // Colour is not answered on the PostScript core, so there would be no value to
            // compare.
            if (postScript && c.index == DC_COLORDEVICE) {
                continue;
            }
            Kwpf::CDeviceModelMgr* manager = NewManager(postScript);
            ASSERT_NE(manager, nullptr);
            ASSERT_EQ(manager->SetOptionString(c.feature, c.option), S_OK) << c.feature << " " << c.option;
            Kwpf::CDevCaps_Handler handler(manager, postScript, printer_, true);
            EXPECT_EQ(Answer(handler, c.index), c.answer) << c.feature << " " << c.option;
        }
    }
}

// A setting that cannot be read is handled differently by index. Staple and colour still report
// success but leave the caller's result as it was, shown by the 77 that survives both queries,
// whereas duplex fails the query.
TEST_F(DevCapsTest, UnreadableSettingsLeaveStapleAndColourUnsetAndFailDuplex) {
    ScriptedManager* manager = NewScripted(false);
    ASSERT_NE(manager, nullptr);
    manager->settings["Finisher"] = std::nullopt;
    manager->settings["pfsst_ImagerType"] = std::nullopt;
    manager->settings["DuplexOption"] = std::nullopt;
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    DWORD result = 77;
    EXPECT_TRUE(handler.Query(true, DC_STAPLE, nullptr, 0, &result));
    EXPECT_EQ(result, 77u);
    EXPECT_TRUE(handler.Query(true, DC_COLORDEVICE, nullptr, 0, &result));
    EXPECT_EQ(result, 77u);
    EXPECT_FALSE(handler.Query(true, DC_DUPLEX, nullptr, 0, &result));
}

// On PostScript, collation needs somewhere to keep the pages, so one of the three settings is
// enough for a 1. The defaults for unreadable settings are not symmetric, which is why the last
// two rows differ: a missing hard disk setting gives 1, while missing metafile and RAM disk
// settings next to a hard disk of "False" give 0.
TEST_F(DevCapsTest, PostScriptCollationFollowsStorageSettings) {
    struct Case {
        std::optional<std::string> metafile, hardDisk, ramDisk;
        DWORD answer;
    };
    const Case cases[] = {
        {"False", "False", "False", 0},
        {"True", "False", "False", 1},
        {"False", "False", "True", 1},
        {"False", "True", "False", 1},
        // An unreadable hard disk counts as present; the other two count as absent.
        {"False", std::nullopt, "False", 1},
        {std::nullopt, "False", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        ScriptedManager* manager = NewScripted(true);
        ASSERT_NE(manager, nullptr);
        manager->settings["%MetafileSpooling"] = c.metafile;
        manager->settings["HardDisk"] = c.hardDisk;
        manager->settings["RamDisk"] = c.ramDisk;
        Kwpf::CDevCaps_Handler handler(manager, true, printer_, true);
        DWORD result = 0;
        // Never answered before the caller has refreshed its manager.
        EXPECT_FALSE(handler.Query(false, DC_COLLATE, nullptr, 0, &result));
        EXPECT_EQ(Answer(handler, DC_COLLATE), c.answer);
    }
}

TEST_F(DevCapsTest, ResolutionsFollowTheResolutionOptions) {
    Kwpf::CDevCaps_Handler handler(NewManager(false), false, printer_, true);
    const std::vector<std::pair<LONG, LONG>> expected = {{300, 300}, {600, 600}, {1200, 1200}};
    EXPECT_EQ(Pairs(handler, DC_ENUMRESOLUTIONS), expected);
}

// ---- Papers and extents ----------------------------------------------------------------

TEST_F(DevCapsTest, UnidrvPapersComeFromTheOptionsAndTheCorePageSizes) {
    // The expected lists come from the manager with the same flags, one entry per option, so
    // numbers, sizes and names are checked to stay parallel: entry i of each answer is the same
    // paper.
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    // Every listed option in its order, with its form number, core size and display name.
    std::vector<WORD> numbers;
    std::vector<std::pair<LONG, LONG>> sizes;
    std::vector<std::u16string> names;
    for (const OptionPaper& paper : OptionPapers(manager, 23)) {
        numbers.push_back(paper.number);
        sizes.push_back(paper.size);
        names.push_back(paper.name);
    }
    // Makes the fixed positions used below valid: two iterators past the start and the elements 0
    // and 1.
    ASSERT_GT(numbers.size(), 2u);
    EXPECT_EQ(Words(handler, DC_PAPERS), numbers);
    EXPECT_EQ(Pairs(handler, DC_PAPERSIZE), sizes);
    EXPECT_EQ(Names(handler, DC_PAPERNAMES, CCHPAPERNAME), names);
    // The sample's first papers: A4 and Letter at the GPD's page sizes (600 dpi master units).
    EXPECT_EQ(std::vector<WORD>(numbers.begin(), numbers.begin() + 2), (std::vector<WORD>{9, 1}));
    // Sizes in whole 600 dpi units cannot hit A4 exactly. A width of 4960 units, for example, is
    // 4960 * 25400 / 600 = 209973 thousandths, which is cut to 2099 tenths and not 2100. The
    // PostScript test expects 2970 for the length where this one expects 2969.
    EXPECT_EQ(sizes[0], (std::pair<LONG, LONG>{2099, 2969}));
    EXPECT_EQ(sizes[1], (std::pair<LONG, LONG>{2159, 2794}));
    EXPECT_EQ(names[0], DisplayName(manager, "PaperSize", "A4"));
    EXPECT_EQ(names[1], DisplayName(manager, "PaperSize", "Letter"));
    // Extents over the fixed sizes.
    const auto extents = SampleExtents(manager);
    EXPECT_EQ(Answer(handler, DC_MAXEXTENT), extents.first);
    EXPECT_EQ(Answer(handler, DC_MINEXTENT), extents.second);
}

TEST_F(DevCapsTest, PostScriptPapersEndWithTheCustomSize) {
    Kwpf::CDeviceModelMgr* manager = NewManager(true);
    Kwpf::CDevCaps_Handler handler(manager, true, printer_, true);
    const std::vector<WORD> words = Words(handler, DC_PAPERS);
    ASSERT_GT(words.size(), 3u);
    EXPECT_EQ(words[0], 9);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words.back(), 256);
    // The entry for the custom size is appended once at the end; an option that also came out as
    // 256 would make the number ambiguous for an application.
    EXPECT_EQ(std::count(words.begin(), words.end(), WORD(256)), 1);
    // The custom size has the default option's size: the locale's Letter.
    std::vector<std::string> defaults;
    // Pins the precondition for the size comparison: only while the default is Letter, the second
    // paper, must the last size equal the second one.
    ASSERT_EQ(manager->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults), S_OK);
    ASSERT_EQ(defaults, std::vector<std::string>{"Letter"});
    const auto sizes = Pairs(handler, DC_PAPERSIZE);
    ASSERT_EQ(sizes.size(), words.size());
    EXPECT_EQ(sizes[0], (std::pair<LONG, LONG>{2099, 2970}));
    EXPECT_EQ(sizes[1], (std::pair<LONG, LONG>{2159, 2794}));
    EXPECT_EQ(sizes.back(), sizes[1]);
    const auto names = Names(handler, DC_PAPERNAMES, CCHPAPERNAME);
    ASSERT_EQ(names.size(), words.size());
    EXPECT_EQ(names.back(), DisplayName(manager, "PaperSize", "SpecifySize"));
}

// Each row breaks one or more conditions of a listable paper, and the ones that break any are
// dropped whole, so the three answers stay the same length. Just "A4" and "Long" remain.
TEST_F(DevCapsTest, PaperOptionsNeedADecimalFormIdNamesAndAnEightByteSize) {
    ScriptedManager* manager = NewScripted(false);
    ASSERT_NE(manager, nullptr);
    const std::u16string longName(80, u'x');
    manager->papers = std::vector<ScriptedManager::Paper>{
        {"A4", "9", u"A4", {210000, 297000}, u"A4 paper", 0, std::nullopt},
        {"Hex", "0x9", u"Hex", {210000, 297000}, u"Hex", 0, std::nullopt},
        {"Signed", "-9", u"Signed", {210000, 297000}, u"Signed", 0, std::nullopt},
        {"NoName", "70", std::nullopt, {210000, 297000}, u"No name", 0, std::nullopt},
        {"NoDisplay", "71", u"NoDisplay", {210000, 297000}, std::nullopt, 0, std::nullopt},
        {"Twelve", "72", u"Twelve", {210000, 297000, 5}, u"Twelve", 0, std::nullopt},
        {"Long", "73", u"Long", {100099, 150001}, longName, 2, std::nullopt},
        // Incomplete options: no form number (not even through a paper number of their own), no
        // form name, or no size (not even the GPD's size of the paper of that name).
        {"NoFormId", std::nullopt, u"NoFormId", {210000, 297000}, u"No form id", 0, std::string("9")},
        {"NoIdNoName", std::nullopt, std::nullopt, {210000, 297000}, u"No id, no name", 0, std::nullopt},
        {"LETTER", "1", u"Letter", {}, u"Letter without size", 0, std::nullopt},
    };
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    EXPECT_EQ(Words(handler, DC_PAPERS), (std::vector<WORD>{9, 73}));
    // "Long" shows the cut to tenths: 100099 x 150001 becomes 1000 x 1500, with no rounding. Its
    // FormType of 2 does not keep it out of the list.
    const std::vector<std::pair<LONG, LONG>> sizes = {{2100, 2970}, {1000, 1500}};
    EXPECT_EQ(Pairs(handler, DC_PAPERSIZE), sizes);
    const auto names = Names(handler, DC_PAPERNAMES, CCHPAPERNAME);
    ASSERT_EQ(names.size(), 2u);
    // The display name is reported, not the form name "A4". The PostScript core does it the other
    // way round.
    EXPECT_EQ(names[0], u"A4 paper");
    // Cut so that the terminating zero fits the 64-character slot.
    EXPECT_EQ(names[1], longName.substr(0, 63));
}

// A form that another program adds to the forms database after this process read the forms:
// the paper answers stored for later list it, since the process-wide forms are read again first.
TEST_F(DevCapsTest, PaperAnswersStoredAfterAFormsChangeListTheNewForm) {
    // Kept in a non-const string because FORM_INFO_1W takes a pointer to writable characters.
    std::u16string name = u"Poster 20x30";
    {
        // Asking for the names before the form is added makes this process read the forms in their
        // old state. Without that, a first read after the change would find the new form anyway
        // and the test would prove nothing.
        Kwpf::CDevCaps_Handler before(NewManager(true), true, printer_, true);
        const auto names = Names(before, DC_PAPERNAMES, CCHPAPERNAME);
        ASSERT_FALSE(names.empty());
        ASSERT_EQ(std::count(names.begin(), names.end(), name), 0);
    }
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = name.data();
    form.Size = {200000, 300000};
    form.ImageableArea = {0, 0, 200000, 300000};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
    Kwpf::CDevCaps_Handler after(NewManager(true), true, printer_, true);
    const WORD papers = DC_PAPERS;
    // Refreshing DC_PAPERS alone is enough here, as names and sizes come from the same paper
    // object.
    after.Refresh(&papers, 1, Kwpf::kDevCapsPrinterWide, false);
    const auto names = Names(after, DC_PAPERNAMES, CCHPAPERNAME);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
    const auto sizes = Pairs(after, DC_PAPERSIZE);
    ASSERT_EQ(sizes.size(), names.size());
    // Looks the form up by name and uses its position in the size list, which relies on both
    // answers having one order. 200000 x 300000 thousandths must come out as 2000 x 3000 tenths.
    const size_t at = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    ASSERT_LT(at, sizes.size());
    EXPECT_EQ(sizes[at], (std::pair<LONG, LONG>{2000, 3000}));
}

TEST_F(DevCapsTest, UnidrvAddsTheSelectedFormOnlyWhenItIsNotListed) {
    // The sample's papers, and the first two numbers it does not list: one the spooler forms
    // below reach (their last form), one beyond them.
    std::vector<WORD> listed;
    {
        Kwpf::CDevCaps_Handler handler(NewManager(false), false, printer_, true);
        listed = Words(handler, DC_PAPERS);
    }
    // Counts up from `from` to the first number that is not among the listed ones. If the sample
    // listed only 9 and 1, `last` would be 2 and `beyond` 3, with two spooler forms set up below.
    auto unlisted = [&](WORD from) {
        WORD number = from;
        while (std::find(listed.begin(), listed.end(), number) != listed.end()) {
            ++number;
        }
        return number;
    };
    const WORD last = unlisted(2);
    const WORD beyond = unlisted(last + 1);
    // Keeps both cases in the range of ordinary paper numbers: those above 118 are taken for forms
    // of the forms database, which follow another path.
    ASSERT_LT(last, 118);
    ASSERT_NE(std::find(listed.begin(), listed.end(), WORD(1)), listed.end());
    // Static so that the reader below can use it without a capture.
    static WORD formCount;
    formCount = last;
    // A form's number is its position in this list counted from 1, so with `last` entries the
    // final one has the number `last`. It alone has a different name and size, so an answer taken
    // from a neighbouring position would be noticed.
    Kwpf::SetSpoolerFormsReader([](HANDLE, std::vector<Kwpf::SpoolerForm>& forms) {
        forms.assign(formCount, {u"Other Form", 100000, 200000});
        forms.back() = {u"Last Form", 123456, 234567};
        return true;
    });
    struct Case {
        short paperSize;
        bool added;
    };
    const Case cases[] = {
        {static_cast<short>(last), true},     // the last form
        {256, false},                         // user size
        {9, false},                           // already an option
        {1, false},                           // one of the forms, already an option
        {static_cast<short>(beyond), false},  // beyond the forms
        {0, false},
    };
    for (const Case& c : cases) {
        DEVMODEW devmode{};
        devmode.dmSize = sizeof(devmode);
        devmode.dmPaperSize = c.paperSize;
        Kwpf::CDeviceModelMgr* manager = NewManager(false, &devmode);
        ASSERT_NE(manager, nullptr);
        Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
        // The selected form, if it is added, goes behind the listed options and does not disturb
        // their order. In the other cases the answer must equal the plain list.
        std::vector<WORD> expected = listed;
        if (c.added) {
            expected.push_back(static_cast<WORD>(c.paperSize));
        }
        EXPECT_EQ(Words(handler, DC_PAPERS), expected) << c.paperSize;
        if (c.added) {
            const auto sizes = Pairs(handler, DC_PAPERSIZE);
            ASSERT_EQ(sizes.size(), expected.size());
            // Size and name come from the spooler's form, since the model has no option for this
            // number: 123456 x 234567 is cut to 1234 x 2345.
            EXPECT_EQ(sizes.back(), (std::pair<LONG, LONG>{1234, 2345}));
            EXPECT_EQ(Names(handler, DC_PAPERNAMES, CCHPAPERNAME).back(), u"Last Form");
        }
    }
}

TEST_F(DevCapsTest, PostScriptAddsTheSpoolerFormOfAnOptionsPaperNumber) {
    // Three forms, so paper number 1 is "Letter", 2 "Letter Small" and 3 "Tabloid"; a paper number
    // of 4 reaches past them.
    Kwpf::SetSpoolerFormsReader([](HANDLE, std::vector<Kwpf::SpoolerForm>& forms) {
        forms = {{u"Letter", 215900, 279400}, {u"Letter Small", 215900, 279400}, {u"Tabloid", 279400, 431800}};
        return true;
    });
    ScriptedManager* manager = NewScripted(true);
    ASSERT_NE(manager, nullptr);
    // Traced in order: A4 adds its 9 and then form 3. Typed adds 70 but not its form 2, differing
    // from A4 in having a FormType. Letter adds 1, and its paper number 1 brings no second entry.
    // Beyond adds 71, as there is no fourth form. The custom size 256 closes the list.
    manager->papers = std::vector<ScriptedManager::Paper>{
        {"A4", "9", u"A4 form", {210000, 297000}, u"A4", 0, std::string("3")},
        {"Typed", "70", u"Typed", {100000, 100000}, u"Typed", 1, std::string("2")},
        // Letter: the locale's default, whose size the custom-size entry takes.
        {"Letter", "1", u"Same", {215900, 279400}, u"Same", 0, std::string("1")},
        {"Beyond", "71", u"Beyond", {100000, 100000}, u"Beyond", 0, std::string("4")},
    };
    Kwpf::CDevCaps_Handler handler(manager, true, printer_, true);
    EXPECT_EQ(Words(handler, DC_PAPERS), (std::vector<WORD>{9, 3, 70, 1, 71, 256}));
    const auto sizes = Pairs(handler, DC_PAPERSIZE);
    ASSERT_EQ(sizes.size(), 6u);
    // The added entry has the size of form 3, Tabloid, and not that of the A4 option that brought
    // it in.
    EXPECT_EQ(sizes[1], (std::pair<LONG, LONG>{2794, 4318}));
    // PostScript names papers by their form names.
    const auto names = Names(handler, DC_PAPERNAMES, CCHPAPERNAME);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], u"A4 form");
    EXPECT_EQ(names[1], u"Tabloid");
    EXPECT_EQ(names[5], u"Custom Size");
}

// The failure is state of the paper object: the first Compute fails over the missing name, and the
// second on the same object answers the two options without 256. Anyone changing the order of
// these steps must keep the second answer working, since the forced query depends on it.
TEST_F(DevCapsTest, PostScriptWithoutCustomSizeNameFailsOnceThenAnswersWithoutIt) {
    ScriptedManager* manager = NewScripted(true);
    ASSERT_NE(manager, nullptr);
    manager->noSpecifySizeName = true;
    manager->papers = std::vector<ScriptedManager::Paper>{
        {"A4", "9", u"A4", {210000, 297000}, u"A4", 0, std::nullopt},
        {"Letter", "1", u"Letter", {215900, 279400}, u"Letter", 0, std::nullopt},
    };
    // Used directly, without a handler, because the handler's second computation would hide the
    // first failure.
    Kwpf::CDevCap_PaperCaps_PS papers(manager, nullptr, S_DEVCAP_OUTPUT_FULL_REPLACEMENT, printer_);
    DWORD result = 0;
    EXPECT_FALSE(papers.Compute(DC_PAPERS, nullptr, 0, &result));
    ASSERT_TRUE(papers.Compute(DC_PAPERS, nullptr, 0, &result));
    EXPECT_EQ(result, 2u);
    // Through the handler a forced query computes a second time and so answers at once.
    Kwpf::CDevCaps_Handler handler(manager, true, printer_, true);
    EXPECT_EQ(Words(handler, DC_PAPERS), (std::vector<WORD>{9, 1}));
}

TEST_F(DevCapsTest, ExtentsWithoutAnySizeAreTheEmptyBounds) {
    // Neither paper has a usable size: A has none, and the three values of B are 12 bytes, not 8.
    // What comes back are the start values of the search, 0xFFFF in both words for the minimum and
    // 0 for the maximum.
    ScriptedManager* manager = NewScripted(false);
    ASSERT_NE(manager, nullptr);
    manager->papers = std::vector<ScriptedManager::Paper>{
        {"A", "9", u"A", {}, u"A", 0, std::nullopt},
        {"B", "1", u"B", {1, 2, 3}, u"B", 0, std::nullopt},
    };
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    EXPECT_EQ(Answer(handler, DC_MINEXTENT), 0xFFFFFFFFu);
    EXPECT_EQ(Answer(handler, DC_MAXEXTENT), 0u);
    // The caller's buffer is not touched.
    DWORD untouched = 0x12345678, result = 0;
    ASSERT_TRUE(handler.Query(true, DC_MAXEXTENT, &untouched, 0, &result));
    EXPECT_EQ(untouched, 0x12345678u);
}

// ---- Input bins ------------------------------------------------------------------------

TEST_F(DevCapsTest, BinsStartWithTheFormSourceUnlessTheApplicationChooses) {
    // The tray selection method decides about one extra entry, bin 15, in front of the real bins:
    // "Printer" puts it there and "Application" leaves it out. Unlike paper form numbers, bin
    // numbers may be written in hexadecimal.
    struct Case {
        const char* method;
        std::vector<WORD> bins;
    };
    // "0x10" is bin 16, "10" bin 10; the option without a number is left out.
    const Case cases[] = {{"Printer", {15, 10, 16}}, {"Application", {10, 16}}};
    for (const Case& c : cases) {
        Kwpf::CDeviceModelMgr* manager = NewManager(false);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->SetOptionString("PaperTraySelectionMethod", c.method), S_OK);
        Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
        EXPECT_EQ(Words(handler, DC_BINS), c.bins) << c.method;
        auto names = Names(handler, DC_BINNAMES, CCHBINNAME);
        ASSERT_EQ(names.size(), c.bins.size());
        EXPECT_EQ(names.back(), DisplayName(manager, "InputBin", "Tray1"));
        // The extra entry takes its name from another feature, "DefaultSource", and not from
        // "InputBin" like the real bins.
        if (c.bins.front() == 15) {
            EXPECT_EQ(names.front(), DisplayName(manager, "DefaultSource", "FormSource"));
        }
    }
}

TEST_F(DevCapsTest, BinHiddenByTheCurrentSettingsIsMissingFromBothAnswers) {
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    ASSERT_NE(manager, nullptr);
    // This setting takes bin 16 out of the list, leaving 15 and 10. Numbers and names must shrink
    // together, or an application would pair the wrong name with a bin.
    ASSERT_EQ(manager->SetOptionString("Finisher", "None"), S_OK);
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    EXPECT_EQ(Words(handler, DC_BINS), (std::vector<WORD>{15, 10}));
    EXPECT_EQ(Names(handler, DC_BINNAMES, CCHBINNAME).size(), 2u);
}

TEST_F(DevCapsTest, LongBinNamesAreCutToTheirSlot) {
    ScriptedManager* manager = NewScripted(false);
    ASSERT_NE(manager, nullptr);
    // Leaves out the form source entry, so that the list holds the two real bins and the long name
    // is at index 1.
    manager->settings["PaperTraySelectionMethod"] = std::string("Application");
    manager->binNames["Tray1"] = std::u16string(40, u'b');
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    const auto names = Names(handler, DC_BINNAMES, CCHBINNAME);
    ASSERT_EQ(names.size(), 2u);
    // A slot has 24 characters, of which one is the terminating zero: 23 of the 40 remain.
    EXPECT_EQ(names[1], std::u16string(23, u'b'));
}

// A pair is (driver's bin, reported number). The merge first drops candidates whose number some
// pair reports, then appends the reported number of each pair, in pair order, under the name of
// its driver's bin. Null pointers do for the object, since the merge works on its arguments alone.
TEST_F(DevCapsTest, EmulationPairsRenumberBins) {
    Kwpf::CDevCap_InputBinCaps bins(nullptr, nullptr, S_DEVCAP_OUTPUT_FULL_REPLACEMENT);
    const std::vector<Kwpf::InputBinEntry> candidates = {{1, u"One"}, {2, u"Two"}};
    struct Case {
        std::vector<std::pair<DWORD, DWORD>> pairs;
        std::vector<WORD> numbers;
        std::vector<std::u16string> names;
    };
    // Row by row: 1 reported as 260 keeps both bins and adds 260 named "One". In the second, 1 is
    // taken by the pair and dropped, and since there is no bin 260 nothing is added. The third
    // shows that additions follow the pairs and not the candidates: 7 comes before 8.
    const Case cases[] = {
        {{{1, 260}}, {1, 2, 260}, {u"One", u"Two", u"One"}},
        {{{260, 1}}, {2}, {u"Two"}},
        {{{2, 7}, {1, 8}}, {1, 2, 7, 8}, {u"One", u"Two", u"Two", u"One"}},
    };
    for (const Case& c : cases) {
        std::vector<Kwpf::InputBinEntry> list;
        bins.MergeEmulatedBins(c.pairs, candidates, list);
        std::vector<WORD> numbers;
        std::vector<std::u16string> names;
        for (const auto& entry : list) {
            numbers.push_back(entry.number);
            names.push_back(entry.name);
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(names, c.names);
    }
}

// ---- Query and refresh protocol over the store ------------------------------------------

TEST_F(DevCapsTest, ShortLivedAnswerServesUnforcedQueriesForTenSeconds) {
    // The short-lived entry lies under the user's key, which must exist before the forced query
    // can leave anything there.
    MakeUserKey();
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    DWORD result = 0;
    EXPECT_FALSE(handler.Query(false, DC_COLORDEVICE, nullptr, 0, &result));  // nothing fresh yet
    EXPECT_EQ(Answer(handler, DC_COLORDEVICE, true), 1u);
    ASSERT_EQ(manager->SetOptionString("pfsst_ImagerType", "Mono"), S_OK);
    // The limit is inclusive: an answer of 9:30:00 still serves at 9:30:10 and is refused at
    // 9:30:11. The setting has changed in between, so the old 1 proves that the store answered and
    // the later 0 that the model did.
    SetClock(Utc(2026, 5, 6, 9, 30, 10));
    EXPECT_EQ(Answer(handler, DC_COLORDEVICE, false), 1u);  // the stored answer
    SetClock(Utc(2026, 5, 6, 9, 30, 11));
    EXPECT_FALSE(handler.Query(false, DC_COLORDEVICE, nullptr, 0, &result));
    EXPECT_EQ(Answer(handler, DC_COLORDEVICE, true), 0u);
}

TEST_F(DevCapsTest, CapabilitiesWithLongLivedAnswersKeepNoShortLivedEntry) {
    MakeUserKey();
    Kwpf::CDevCaps_Handler handler(NewManager(false), false, printer_, true);
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    EXPECT_EQ(Answer(handler, DC_DUPLEX, true), 1u);
    // The forced answer went into an unstamped per-user copy only: the next unforced query is
    // refused, so that the caller refreshes its manager and forces again.
    DWORD result = 0;
    EXPECT_FALSE(handler.Query(false, DC_DUPLEX, nullptr, 0, &result));
}

// A count without its array cannot serve a later request for the data, so only a query that
// supplied a buffer makes the list entry fresh. The first unforced query is refused for that
// reason, and the second, after the forced one with a buffer, gets the same 24 bytes back.
TEST_F(DevCapsTest, CountOnlyListQueryDoesNotMakeTheEntryFresh) {
    MakeUserKey();
    Kwpf::CDevCaps_Handler handler(NewManager(false), false, printer_, true);
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    EXPECT_EQ(Answer(handler, DC_ENUMRESOLUTIONS, true), 3u);
    DWORD result = 0;
    EXPECT_FALSE(handler.Query(false, DC_ENUMRESOLUTIONS, nullptr, 0, &result));
    LONG pairs[6] = {};
    ASSERT_TRUE(handler.Query(true, DC_ENUMRESOLUTIONS, pairs, 0, &result));
    LONG cached[6] = {};
    ASSERT_TRUE(handler.Query(false, DC_ENUMRESOLUTIONS, cached, 0, &result));
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(std::memcmp(pairs, cached, sizeof(pairs)), 0);
    // The count is answered from the same fresh entry.
    EXPECT_EQ(Answer(handler, DC_ENUMRESOLUTIONS, false), 3u);
}

TEST_F(DevCapsTest, SelectedFormPaperIsCachedOnlyShortLived) {
    MakeUserKey();
    std::u16string userKey;
    ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, userKey));
    // Tells whether the short-lived entry holds an array. The null buffer makes this a check for
    // presence, and the size is not used.
    auto shortLivedData = [&] {
        DWORD size = 0;
        return Kwpf::CCurrentUserRegAccess(userKey + u"\\DriverSettings\\Capabilities\\DC_PAPERS")
            .ReadBinary(u"Data", nullptr, size);
    };
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    // The order matters: 119 comes last, because the entry it writes would still be there for the
    // values after it and spoil their check.
    for (short paperSize : {short(9), short(256), short(119)}) {
        DEVMODEW devmode{};
        devmode.dmSize = sizeof(devmode);
        devmode.dmPaperSize = paperSize;
        Kwpf::CDeviceModelMgr* manager = NewManager(false, &devmode);
        Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
        // Room for every listed option; no form above 118 exists, so none is added.
        const size_t count = OptionPapers(manager, 23).size();
        // One word more than the listed papers, enough even if a selected form were added; the
        // count below shows that none was.
        std::vector<WORD> papers(count + 1);
        DWORD result = 0;
        ASSERT_TRUE(handler.Query(true, DC_PAPERS, papers.data(), 0, &result));
        EXPECT_EQ(result, count);
        // A form of the forms database (above 118) is answered from the computed list, which is
        // kept short-lived; otherwise the forced query answers from the long-lived copy alone.
        EXPECT_EQ(shortLivedData(), paperSize == 119) << paperSize;
    }
}

TEST_F(DevCapsTest, ForcedQueryWithoutPrinterEntryLeavesAnUnstampedCopy) {
    MakeUserKey();
    Kwpf::CDevCaps_Handler handler(NewManager(false), false, printer_, true);
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    EXPECT_EQ(Answer(handler, DC_STAPLE, true), 1u);
    std::u16string userKey;
    ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, userKey));
    // The long-lived copy has its own key with the suffix _LONGTIME beside the short-lived
    // DC_STAPLE. It holds the answer under Result, but with no printer-wide entry there is no
    // stamp to take over, so UpdateTime is missing.
    Kwpf::CCurrentUserRegAccess copy(userKey + u"\\DriverSettings\\Capabilities\\DC_STAPLE_LONGTIME");
    DWORD stored = 0;
    EXPECT_TRUE(copy.ReadDword(u"Result", stored));
    EXPECT_EQ(stored, 1u);
    DWORD size = 0;
    EXPECT_FALSE(copy.ReadBinary(u"UpdateTime", nullptr, size));
    // Never valid: an unforced query an hour later is not answered.
    SetClock(Utc(2026, 5, 6, 10, 30, 0));
    DWORD result = 0;
    EXPECT_FALSE(handler.Query(false, DC_STAPLE, nullptr, 0, &result));
}

// No user key is made here, so unforced queries read the printer-wide entries directly. Duplex and
// colour are changed after the refresh, and the old answers show that nothing is computed anew.
TEST_F(DevCapsTest, PrinterWideRefreshAnswersUsersWithoutAKey) {
    SetClock(Utc(2026, 5, 6, 9, 0, 0));
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    {
        Kwpf::CDevCaps_Handler refresher(manager, false, printer_, true);
        const WORD indices[] = {DC_BINS, DC_MAXEXTENT, DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS, DC_COLORDEVICE};
        refresher.Refresh(indices, 6, Kwpf::kDevCapsPrinterWide, false);
    }
    ASSERT_EQ(manager->SetOptionString("DuplexOption", "False"), S_OK);
    ASSERT_EQ(manager->SetOptionString("pfsst_ImagerType", "Mono"), S_OK);
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    EXPECT_EQ(Answer(handler, DC_DUPLEX, false), 1u);
    EXPECT_EQ(Answer(handler, DC_COLORDEVICE, false), 1u);
    const auto extents = SampleExtents(manager);
    EXPECT_EQ(Answer(handler, DC_MAXEXTENT, false), extents.first);
    // DC_MINEXTENT was not in the refreshed indices: refreshing one extent stores both.
    EXPECT_EQ(Answer(handler, DC_MINEXTENT, false), extents.second);
    WORD bins[3] = {};
    DWORD result = 0;
    ASSERT_TRUE(handler.Query(false, DC_BINS, bins, 0, &result));
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(bins[0], 15);
    LONG resolutions[6] = {};
    ASSERT_TRUE(handler.Query(false, DC_ENUMRESOLUTIONS, resolutions, 0, &result));
    EXPECT_EQ(result, 3u);
    // Element 4 is the first value of the third pair, 1200 x 1200.
    EXPECT_EQ(resolutions[4], 1200);
}

TEST_F(DevCapsTest, UserCopyServesUntilThePrinterEntryIsRestamped) {
    MakeUserKey();
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    const WORD indices[] = {DC_DUPLEX};
    SetClock(Utc(2026, 5, 6, 9, 0, 0));
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 1, Kwpf::kDevCapsPrinterWide, false);

    SetClock(Utc(2026, 5, 6, 9, 10, 0));
    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    DWORD result = 0;
    // The printer-wide entry already exists, but a user with a key is served from the user's own
    // copy, and that is made by the forced query that follows.
    EXPECT_FALSE(handler.Query(false, DC_DUPLEX, nullptr, 0, &result));  // no copy yet
    EXPECT_EQ(Answer(handler, DC_DUPLEX, true), 1u);                     // makes the copy
    ASSERT_EQ(manager->SetOptionString("DuplexOption", "False"), S_OK);
    // Ten minutes after the copy was made, far beyond the ten seconds of a short-lived entry: a
    // copy is good for as long as its stamp matches the printer's.
    SetClock(Utc(2026, 5, 6, 9, 20, 0));
    EXPECT_EQ(Answer(handler, DC_DUPLEX, false), 1u);  // from the copy

    // A new printer-wide answer with a new stamp: the copy no longer counts.
    SetClock(Utc(2026, 5, 6, 9, 30, 0));
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 1, Kwpf::kDevCapsPrinterWide, false);
    EXPECT_FALSE(handler.Query(false, DC_DUPLEX, nullptr, 0, &result));
    // Forcing makes a new copy under the new stamp, with the changed setting, and from then on the
    // unforced query is answered again.
    EXPECT_EQ(Answer(handler, DC_DUPLEX, true), 0u);
    EXPECT_EQ(Answer(handler, DC_DUPLEX, false), 0u);
}

TEST_F(DevCapsTest, RefreshOfChangedOnlySkipsUnchangedAnswersAndResetsTheFlags) {
    TouchFormsKey();
    SetClock(RealNowPlus(3600));
    // Brings the stored forms time up to date first. Otherwise the papers would be due for a
    // refresh because of the forms, whatever the flags say.
    ASSERT_TRUE(Kwpf::CDevCapsCache(printer_, true).StorePrinterFormDBTime());
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    const WORD indices[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};
    // Reports only that the printer-wide entry has a Result; the value itself is dropped.
    auto stored = [&](const char16_t* entry) {
        DWORD value = 0;
        return Kwpf::GetPrinterDataDword(printer_, std::u16string(u"DriverSettings\\Capabilities\\") + entry, u"Result",
                                         value);
    };
    // Four flags stand for four groups of indices: papers, bins, extents and the rest. With all of
    // them off, a refresh limited to changes must not write any of the entries checked below.
    for (const char* flag : {"CapsOtherChanged", "CapsInputBinsChanged", "CapsExtentChanged", "CapsPapersChanged"}) {
        ASSERT_EQ(manager->SetOptionString(flag, "Off"), S_OK);
    }
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 6, Kwpf::kDevCapsPrinterWide, true);
    for (const char16_t* entry : {u"DC_PAPERS_LONGTIME", u"DC_BINS_LONGTIME", u"DC_MAXEXTENT_LONGTIME",
                                  u"DC_DUPLEX_LONGTIME", u"DC_STAPLE_LONGTIME"}) {
        // Takes the first eight characters as a label, since the entry name is UTF-16 and cannot
        // be streamed into the message directly; each name is longer than that.
        EXPECT_FALSE(stored(entry)) << std::string(entry, entry + 8);
    }

    // Turning on two groups separates them: the first covers duplex and staple, the second both
    // extents. Bins and papers must stay unwritten although they are among the requested indices.
    ASSERT_EQ(manager->SetOptionString("CapsOtherChanged", "On"), S_OK);
    ASSERT_EQ(manager->SetOptionString("CapsExtentChanged", "On"), S_OK);
    EXPECT_TRUE(Kwpf::IsDevCapsRefreshNeeded(printer_, manager));
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 6, Kwpf::kDevCapsPrinterWide, true);
    EXPECT_TRUE(stored(u"DC_DUPLEX_LONGTIME"));
    EXPECT_TRUE(stored(u"DC_STAPLE_LONGTIME"));
    EXPECT_TRUE(stored(u"DC_MAXEXTENT_LONGTIME"));
    EXPECT_TRUE(stored(u"DC_MINEXTENT_LONGTIME"));
    EXPECT_FALSE(stored(u"DC_BINS_LONGTIME"));
    EXPECT_FALSE(stored(u"DC_PAPERS_LONGTIME"));
    // The refresh turns the flags off in the manager itself. If they stayed on,
    // IsDevCapsRefreshNeeded would keep asking for the same work.
    for (const char* flag : {"CapsOtherChanged", "CapsInputBinsChanged", "CapsExtentChanged", "CapsPapersChanged"}) {
        std::string value;
        ASSERT_EQ(manager->GetOptionString(flag, value), S_OK);
        EXPECT_EQ(value, "Off") << flag;
    }
    EXPECT_FALSE(Kwpf::IsDevCapsRefreshNeeded(printer_, manager));

    // The forms change: papers are refreshed although no flag says so.
    TouchFormsKey();
    EXPECT_TRUE(Kwpf::IsDevCapsRefreshNeeded(printer_, manager));
    // Requesting DC_PAPERS also writes the names, and the refresh stores the new forms time, so
    // the final check no longer asks for one.
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 6, Kwpf::kDevCapsPrinterWide, true);
    EXPECT_TRUE(stored(u"DC_PAPERS_LONGTIME"));
    EXPECT_TRUE(stored(u"DC_PAPERNAMES_LONGTIME"));
    EXPECT_FALSE(Kwpf::IsDevCapsRefreshNeeded(printer_, manager));
}

TEST_F(DevCapsTest, ResolutionAndColourRefreshAlwaysWritePrinterWide) {
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    const WORD indices[] = {DC_ENUMRESOLUTIONS, DC_COLORDEVICE};
    // Asks for user copies and changed answers only, yet both indices must end up in the printer's
    // data.
    Kwpf::CDevCaps_Handler(manager, false, printer_, true).Refresh(indices, 2, Kwpf::kDevCapsUserCopy, true);
    std::vector<BYTE> data;
    EXPECT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"DriverSettings\\Capabilities\\DC_ENUMRESOLUTIONS_LONGTIME",
                                           u"Data", data));
    // Three resolutions of two 4-byte LONGs each: 3 * 2 * 4 = 24.
    EXPECT_EQ(data.size(), 24u);
    DWORD colour = 0;
    EXPECT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"DriverSettings\\Capabilities\\DC_COLORDEVICE_LONGTIME",
                                          u"Result", colour));
    EXPECT_EQ(colour, 1u);
    // A refresh of this kind writes the answer but no stamp, so no update time may appear in the
    // printer-wide entry.
    EXPECT_FALSE(Kwpf::GetPrinterDataBinary(printer_, u"DriverSettings\\Capabilities\\DC_COLORDEVICE_LONGTIME",
                                            u"UpdateTime", data));
}

// Where a stored paper answer lies, and what it holds: its count and the paper numbers of its
// array (none: no array stored).
struct StoredPapersCase {
    const char* what;
    enum Place { kShortLived, kUserCopy, kPrinterWide } place;
    // Kept apart from the length of `papers` so that a case can store a count that contradicts its
    // array.
    DWORD count;
    std::optional<std::vector<WORD>> papers;
};

// Lets googletest print a case by its name rather than as raw bytes. It must stay in the same
// namespace as the struct, or the lookup by argument type will not find it.
void PrintTo(const StoredPapersCase& c, std::ostream* os) {
    *os << c.what;
}

// Plants a paper answer, whole or contradictory, at one of the three places of the store and asks
// for it as the plug-in would. It joins the fixture with WithParamInterface because DevCapsTest
// already brings the test base class.
class DevCapsStoredPapersTest : public DevCapsTest, public ::testing::WithParamInterface<StoredPapersCase> {
protected:
    void Store(const StoredPapersCase& c) {
        // A case without an array writes a null pointer and size 0 but still its count, which
        // makes an entry with a Result and no data.
        const WORD* data = c.papers ? c.papers->data() : nullptr;
        const DWORD size = c.papers ? static_cast<DWORD>(c.papers->size() * sizeof(WORD)) : 0;
        Kwpf::CDevCapsCache writer(printer_, true);
        const std::u16string entry = u"DC_PAPERS_LONGTIME";
        if (c.place == StoredPapersCase::kShortLived) {
            MakeUserKey();
            ASSERT_TRUE(writer.WriteUserEntry(u"DC_PAPERS", data, size, c.count, true));
            return;
        }
        ASSERT_TRUE(writer.WritePrinterEntry(entry, data, size, c.count));
        ASSERT_TRUE(writer.StampPrinterEntry(entry));
        if (c.place == StoredPapersCase::kPrinterWide) {
            // The forms time has to be stored too, as paper answers count only while the forms are
            // unchanged. No user key is made, so this place is read directly.
            ASSERT_TRUE(writer.StorePrinterFormDBTime());
            return;
        }
        // The user's copy as a forced query leaves it: the printer's stamp and the forms' time.
        MakeUserKey();
        // The steps depend on their order and on the one `writer` object: write the copy, check
        // it, stamp it, check it with the forms, store the forms time. The results of the first
        // two checks are dropped, as the copy is not complete yet. The last check must pass, or
        // the case would exercise the computed answer instead of the copy.
        std::u16string userKey;
        ASSERT_TRUE(writer.GetUserPrinterKey(userKey));
        ASSERT_TRUE(writer.WriteUserEntry(entry, data, size, c.count, false));
        writer.IsUserCopyValid(userKey, entry, false);
        writer.StampUserCopy(entry);
        writer.IsUserCopyValid(userKey, entry, true);
        writer.StoreUserFormDBTime();
        ASSERT_TRUE(writer.IsUserCopyValid(userKey, entry, true));
    }

    // The papers the model lists, computed without any store.
    std::vector<WORD> ComputedPapers(Kwpf::IDeviceModelMgr* manager) {
        // Calls the paper object directly, so the numbers cannot come from an entry that Store has
        // just planted.
        Kwpf::CDevCap_PaperCaps_Uni papers(manager, nullptr, S_DEVCAP_OUTPUT_FULL_REPLACEMENT, printer_);
        DWORD count = 0;
        EXPECT_TRUE(papers.Compute(DC_PAPERS, nullptr, 0, &count));
        std::vector<WORD> numbers(count);
        EXPECT_TRUE(papers.Compute(DC_PAPERS, numbers.data(), 0, &count));
        return numbers;
    }

    // As the plug-in asks: unforced first, forced when that is refused.
    static bool Ask(Kwpf::CDevCaps_Handler& handler, void* output, DWORD& result) {
        // The || makes the forced query run only if the unforced one is refused, so a valid stored
        // answer is never replaced by a computed one.
        return handler.Query(false, DC_PAPERS, output, 0, &result) ||
               handler.Query(true, DC_PAPERS, output, 0, &result);
    }
};

// An application asks for the count, then for the array in exactly the room that count needs.
// A stored answer is given only whole: a stored count whose array is missing or of another
// length is not given, so that the count and the array come from the same place.
TEST_P(DevCapsStoredPapersTest, ArrayAnswerFitsTheRoomTheCountAnswerSized) {
    const StoredPapersCase& c = GetParam();
    TouchFormsKey();
    SetClock(RealNowPlus(3600));
    // The ASSERT macros inside Store leave only Store. This wrapper ends the test as well when one
    // of them has failed.
    ASSERT_NO_FATAL_FAILURE(Store(c));
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    const std::vector<WORD> computed = ComputedPapers(manager);
    // Several cases store a count of 1. If that count sized the buffer and the computed list then
    // filled it, the list would have to be longer than 1 for the guard words to show it.
    ASSERT_GT(computed.size(), 1u);
    // For "ShortLivedArrayLonger" the count is 1 and the array has 4 numbers, so it is not whole
    // and the computed list is expected. For "UserCopyWhole" both are 2 and the stored numbers
    // must come back.
    const bool whole = c.papers && c.papers->size() == c.count;
    const std::vector<WORD>& expected = whole ? *c.papers : computed;

    Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
    DWORD count = 0;
    ASSERT_TRUE(Ask(handler, nullptr, count));
    ASSERT_EQ(count, expected.size());
    constexpr WORD kGuard = 0xCDCD;
    constexpr size_t kGuardWords = 16;
    // Sized from the count answer as an application would do, plus guard words. The words behind
    // the count must be unchanged at the end, which shows that the second answer did not write
    // past the room of the first.
    std::vector<WORD> room(count + kGuardWords, kGuard);
    DWORD again = 0;
    ASSERT_TRUE(Ask(handler, room.data(), again));
    EXPECT_EQ(again, count);
    EXPECT_EQ(std::vector<WORD>(room.begin(), room.begin() + count), expected);
    EXPECT_EQ(std::vector<WORD>(room.begin() + count, room.end()), std::vector<WORD>(kGuardWords, kGuard));
}

// Each place is tried with a whole answer and with arrays that do not match the count. The lambda
// at the end turns `what` into the test name, so the names must be unique and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Places, DevCapsStoredPapersTest,
    ::testing::Values(
        StoredPapersCase{"ShortLivedWhole", StoredPapersCase::kShortLived, 1, std::vector<WORD>{0x7777}},
        StoredPapersCase{"ShortLivedArrayLonger", StoredPapersCase::kShortLived, 1, std::vector<WORD>{9, 1, 5, 8}},
        StoredPapersCase{"ShortLivedArrayShorter", StoredPapersCase::kShortLived, 3, std::vector<WORD>{9}},
        StoredPapersCase{"ShortLivedNoArray", StoredPapersCase::kShortLived, 2, std::nullopt},
        StoredPapersCase{"UserCopyWhole", StoredPapersCase::kUserCopy, 2, std::vector<WORD>{0x7777, 0x7778}},
        StoredPapersCase{"UserCopyArrayLonger", StoredPapersCase::kUserCopy, 1, std::vector<WORD>{9, 1, 5}},
        StoredPapersCase{"UserCopyNoArray", StoredPapersCase::kUserCopy, 2, std::nullopt},
        StoredPapersCase{"PrinterWideWhole", StoredPapersCase::kPrinterWide, 1, std::vector<WORD>{0x7777}},
        StoredPapersCase{"PrinterWideArrayLonger", StoredPapersCase::kPrinterWide, 1, std::vector<WORD>(32, 0x4141)},
        StoredPapersCase{"PrinterWideArrayShorter", StoredPapersCase::kPrinterWide, 4, std::vector<WORD>{9, 1}},
        StoredPapersCase{"PrinterWideNoArray", StoredPapersCase::kPrinterWide, 2, std::nullopt}),
    [](const ::testing::TestParamInfo<StoredPapersCase>& info) { return std::string(info.param.what); });

// With no global default DEVMODE stored for the printer, the handler has nothing to build a
// manager of its own from and works on the one it was given.
TEST_F(DevCapsTest, DeviceHandlerWithoutDefaultDevmodeUsesTheGivenManager) {
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    Kwpf::CDevCaps_HandlerForDevice handler(manager, false, printer_);
    EXPECT_FALSE(handler.HasOwnManager());
    EXPECT_EQ(handler.GetManager(), manager);
    EXPECT_EQ(Answer(handler, DC_DUPLEX), 1u);
}

TEST_F(DevCapsTest, DeviceHandlerWorksOnThePrintersGlobalDefaultDevmode) {
    // The printer's global default: its own settings, not those of the given manager's DEVMODE.
    std::vector<BYTE> global(sizeof(DEVMODEW), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(global.data());
    devmode->dmSize = sizeof(DEVMODEW);
    devmode->dmPaperSize = DMPAPER_A3;
    std::u16string name = kPrinter;
    // The global default is set at level 8, which needs administrative access to the printer, so a
    // handle of its own is opened for the change.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
    PRINTER_INFO_8W record{devmode};
    ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 0));
    ClosePrinter(admin);

    // Made without a DEVMODE, so A3 in the handler's manager can only stem from the printer's
    // default.
    Kwpf::CDeviceModelMgr* manager = NewManager(false);
    Kwpf::CDevCaps_HandlerForDevice handler(manager, false, printer_);
    ASSERT_TRUE(handler.HasOwnManager());
    EXPECT_NE(handler.GetManager(), manager);
    // GetManager returns the interface, while the public DEVMODE is read through the concrete
    // class.
    auto* own = dynamic_cast<Kwpf::CDeviceModelMgr*>(handler.GetManager());
    ASSERT_NE(own, nullptr);
    const DEVMODEW* used = own->GetPublicDevmode();
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, devmode);  // a copy the handler owns
    EXPECT_EQ(used->dmPaperSize, DMPAPER_A3);
}

}  // namespace

namespace {

// The sample driver's .cfg, while DEVMODE emulation is on, reports the driver's bin 3 as 14, bin
// 1 as 8 and 9, and bin 4 as 5, 6, 11, 10 and 99 (in this order).
class DevCapsEmulationTest : public DevCapsTest {
protected:
    // Extends the fixture's description text so that the sample has the driver's bins 3 and 4 that
    // the mapping refers to, and a switch for emulation that is on by default. The two search
    // strings must match the base overlay exactly, indentation included, since the insertions are
    // placed by them.
    std::string Overlay() override {
        std::string text = KwDevCapsTest::kCapabilityOverlay;
        const std::string tray2 = "        *GPDKeywordMap: Tray2\n";
        text.insert(text.find(tray2) + tray2.size(), "        *DdmMap: 3\n");
        const std::string marker = "    *DefaultOption: AUTO\n";
        text.insert(text.find(marker), R"(    *Option: Manual
    {
        *Name: 1213
        *GPDKeywordMap: MANUAL
        *DdmMap: 4
    }
)");
        return text + R"(
*Feature: DevmodeEmulation
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Option: Off
    *Option: On
    *DefaultOption: On
}
)";
    }
};

TEST_F(DevCapsEmulationTest, EmulatedBinsAreReportedWithTheApplicationsNumbers) {
    struct Case {
        const char* emulation;
        std::vector<WORD> bins;
    };
    // On: the own bin 10 gives way to the emulated 10 (named like bin 4); pairs of bin 1, which no
    // option has, add nothing.
    const Case cases[] = {{"On", {16, 3, 4, 14, 5, 6, 11, 10, 99}}, {"Off", {10, 16, 3, 4}}};
    for (const Case& c : cases) {
        Kwpf::CDeviceModelMgr* manager = NewManager(false);
        ASSERT_NE(manager, nullptr);
        // Keeps the form source entry, bin 15, out of both lists.
        ASSERT_EQ(manager->SetOptionString("PaperTraySelectionMethod", "Application"), S_OK);
        ASSERT_EQ(manager->SetOptionString("DevmodeEmulation", c.emulation), S_OK);
        Kwpf::CDevCaps_Handler handler(manager, false, printer_, true);
        EXPECT_EQ(Words(handler, DC_BINS), c.bins) << c.emulation;
        const auto names = Names(handler, DC_BINNAMES, CCHBINNAME);
        ASSERT_EQ(names.size(), c.bins.size());
        // Nine entries occur only with emulation on. There index 1 is bin 3 and index 2 is bin 4,
        // the two names that the appended numbers borrow.
        if (c.bins.size() == 9) {
            EXPECT_EQ(names[3], names[1]);  // 14 is named like bin 3
            EXPECT_EQ(names[7], names[2]);  // 10 like bin 4
            EXPECT_EQ(names[8], names[2]);
        }
    }
}

}  // namespace
