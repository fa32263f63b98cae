// A device model manager over the sample printer whose "PaperSize" answers come from a table,
// so that the features taking their sizes from PaperSize can be checked against known sizes,
// forms and display names. Every other question goes to the real manager, over a printer of
// the sample model whose description gets a test overlay (settings, limits, strings).
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"
#include "paper/papersizerecord.h"

namespace KwPaperTest {

// One size of the scripted PaperSize.
struct Paper {
    // Find compares this text exactly, case included, and if two rows share a keyword the first
    // one answers.
    std::string keyword;
    // Decides which list flag brings the row into the option list, and its number is also the
    // answer to "FormType".
    Kwpf::PaperSizeKind kind;
    // Width and length are micrometres, so A4 is 210000 by 297000; "PaperDimension" returns the
    // two together.
    int32_t width;
    int32_t length;
    std::u16string formName;  // "FormName"
    std::u16string shown;     // "DisplayNameBase" (and the display name)
    std::string ddmMap;       // "*DdmMap:", empty for none
    // Kept apart from width and length because the two can differ slightly: Letter is 215900 by
    // 279400, while its "(2160, 2790)" stands for 216000 by 279000.
    std::string mmDimensions; // "*MMDimensions:" (each value x 100 gives micrometres), empty for none
};

// Answers for PaperSize are pointers into this object (the rows of papers, list_, pair_, number_),
// not copies. They hold until the next question of the same kind or until papers changes, so a
// test should read an answer before asking again.
class ScriptedMgr : public Kwpf::CDeviceModelMgr {
public:
    // Read at each question, so clearing it in the middle of a test sends PaperSize to the real
    // manager from then on.
    bool scripted = true;
    // Within one kind, options are listed in the order of this vector.
    std::vector<Paper> papers;
    // Returned as it stands, without a look into papers, so a test may set a current size that the
    // table does not have.
    std::string currentPaper = "A4";
    int initMode = -1;                       // -1: the real one
    // One entry per call, holding the flags as the caller passed them, before
    // EffectivePaperListFlags changes them. Nothing here clears the log, so a test that counts
    // calls should clear it first.
    std::vector<DWORD> listFlags;            // list flags PaperSize was asked for
    // Logged before the lookup, so questions that then fail are here too, as are those arriving
    // through GetOptionAttributeList. GetOptionDisplayName reads the table directly and leaves no
    // entry.
    std::vector<std::string> askedAttributes;  // attributes PaperSize was asked for

    BYTE GetInitMode() override {
        // Any negative value selects the real mode; others are cut to a byte.
        return initMode < 0 ? Kwpf::CDeviceModelMgr::GetInitMode() : static_cast<BYTE>(initMode);
    }

    // Builds the PaperSize list from the table, filtered by the flags. The array handed out is
    // list_ itself, so the next PaperSize call overwrites it, while the keywords it points to
    // belong to papers.
    HRESULT GetOptionArray(PCSTR feature, PCSTR** options, DWORD* count, DWORD flags) override {
        if (!IsPaperSize(feature)) {
            return Kwpf::CDeviceModelMgr::GetOptionArray(feature, options, count, flags);
        }
        listFlags.push_back(flags);
        list_.clear();
        // The product's own rule turns the caller's flags into the kinds to list, so the script
        // follows that rule instead of repeating it.
        const DWORD effective = Kwpf::EffectivePaperListFlags(flags);
        // Fixed sizes, common forms, local forms, then the custom size.
        const std::pair<Kwpf::PaperSizeKind, DWORD> order[] = {{Kwpf::PaperSizeKind::Fixed, Kwpf::kPaperListFixed},
                                                               {Kwpf::PaperSizeKind::Common, Kwpf::kPaperListCommonForms},
                                                               {Kwpf::PaperSizeKind::Local, Kwpf::kPaperListLocalForms},
                                                               {Kwpf::PaperSizeKind::Custom, Kwpf::kPaperListCustom}};
        // The outer loop runs over the kinds, so the list is grouped by kind whatever the order of
        // the table. With all four bits set, SamplePapers gives A4, Letter, A3, B5, Banner, KWC_1,
        // KWC_2, KWL_1, KWL_2, SpecifySize.
        for (const auto& [kind, bit] : order) {
            if (!(effective & bit)) continue;
            for (const Paper& paper : papers) {
                if (paper.kind == kind) list_.push_back(paper.keyword.c_str());
            }
        }
        *options = list_.data();
        *count = static_cast<DWORD>(list_.size());
        // An empty selection is still a success, with a count of 0; callers must go by the count
        // and not by the pointer.
        return S_OK;
    }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        if (IsPaperSize(feature.c_str())) {
            option = currentPaper;
            return S_OK;
        }
        return Kwpf::CDeviceModelMgr::GetOptionString(feature, option);
    }

    // Answers PaperSize attributes from the row of the option. An unknown option, an attribute the
    // script does not know and an empty map text all give E_FAIL and leave the outputs untouched.
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        if (!IsPaperSize(feature)) {
            return Kwpf::CDeviceModelMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
        }
        // The name is turned into a std::string here and below, so attribute must not be null.
        askedAttributes.emplace_back(attribute);
        const Paper* paper = Find(option);
        if (!paper) return E_FAIL;
        const std::string name = attribute;
        if (name == "PaperDimension") {
            // The pair is copied to a member because the caller gets a pointer to two adjacent
            // 32-bit values, 8 bytes in all. Asking for a second size overwrites the first one's
            // numbers.
            pair_[0] = paper->width;
            pair_[1] = paper->length;
            return Give(Kwpf::kAttrSize, pair_, 8, type, data, size);
        }
        if (name == "FormName") {
            // The size counts bytes without the terminating zero: u"A4" gives 4. The ASCII answers
            // at the end of this method do count their terminator.
            return Give(Kwpf::kAttrUnicode, paper->formName.c_str(), static_cast<DWORD>(paper->formName.size() * 2), type,
                        data, size);
        }
        if (name == "DisplayName" || name == "DisplayNameBase") {
            return Give(Kwpf::kAttrUnicode, paper->shown.c_str(), static_cast<DWORD>(paper->shown.size() * 2), type,
                        data, size);
        }
        if (name == "FormType") {
            // The enumerator is widened into number_ so that the 4 bytes announced are there
            // whatever the underlying type of the enum.
            number_ = static_cast<int32_t>(paper->kind);
            return Give(Kwpf::kAttrInt, &number_, 4, type, data, size);
        }
        const std::string* text = name == "*DdmMap:" ? &paper->ddmMap : name == "*MMDimensions:" ? &paper->mmDimensions
                                                                                                : nullptr;
        // An empty text means the row lacks this attribute, which has to look the same as an
        // attribute nobody knows.
        if (!text || text->empty()) return E_FAIL;
        // The terminator is counted, so "0x9" is reported with size 4.
        return Give(Kwpf::kAttrAscii, text->c_str(), static_cast<DWORD>(text->size() + 1), type, data, size);
    }

    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        // PaperDimension is a pair of numbers, which the text conversion below cannot handle, so
        // it goes to the base class, as does ImageableArea.
        if (!IsPaperSize(feature.c_str()) || attribute == "PaperDimension" || attribute == "ImageableArea") {
            return Kwpf::CDeviceModelMgr::GetOptionAttributeList(feature, option, attribute, values);
        }
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // Goes through the override above, so the question is logged in askedAttributes as well.
        // On failure values stays as it was.
        if (FAILED(GetOptionAttribute(feature.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size))) {
            return E_FAIL;
        }
        // Appends one value, read up to the first zero byte, which suits the ASCII attributes;
        // entries already in values are kept.
        values.emplace_back(reinterpret_cast<const char*>(data));
        return S_OK;
    }

    HRESULT GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) override {
        if (!IsPaperSize(feature)) {
            return Kwpf::CDeviceModelMgr::GetOptionDisplayName(feature, option, name);
        }
        const Paper* paper = Find(option);
        if (!paper) return E_FAIL;
        *name = paper->shown.c_str();
        return S_OK;
    }

private:
    // A null feature name counts as not PaperSize and is passed on to the real manager.
    bool IsPaperSize(PCSTR feature) const { return scripted && feature && std::strcmp(feature, "PaperSize") == 0; }
    const Paper* Find(PCSTR option) const {
        for (const Paper& paper : papers) {
            // The null test must come first, because comparing a std::string with a null pointer
            // is undefined.
            if (option && paper.keyword == option) return &paper;
        }
        return nullptr;
    }
    // Only the address of the answer is passed on, so answer must outlive the call; a local
    // variable would not do. The type pointer may be null, data and size may not.
    static HRESULT Give(DWORD answerType, const void* answer, DWORD answerSize, DWORD* type, const BYTE** data,
                        DWORD* size) {
        if (type) *type = answerType;
        *data = static_cast<const BYTE*>(answer);
        *size = answerSize;
        return S_OK;
    }

    // Storage behind the pointers handed out; one buffer per kind of answer is enough as long as
    // callers read each answer before asking for the next.
    std::vector<PCSTR> list_;
    int32_t pair_[2] = {0, 0};
    int32_t number_ = 0;
};

// The sizes most tests use. Custom-size limits of the sample description: width 100000 to
// 297000, length 148000 to 432000 micrometres.
inline std::vector<Paper> SamplePapers() {
    using Kind = Kwpf::PaperSizeKind;
    // The rows fall on both sides of the custom-size limits. KWC_1 and KWL_1 lie within them,
    // KWC_2 (400000 by 500000) is too large, KWL_2 (90000 wide) is too narrow and Banner (1200000)
    // is too long. SpecifySize has no dimensions of its own, hence 0 by 0.
    return {
        {"A4", Kind::Fixed, 210000, 297000, u"A4", u"A4", "0x9", "(2100, 2970)"},
        {"Letter", Kind::Fixed, 215900, 279400, u"Letter", u"Letter", "1", "(2160, 2790)"},
        {"A3", Kind::Fixed, 297000, 420000, u"A3", u"A3", "8", "(2970, 4200)"},
        {"B5", Kind::Fixed, 182000, 257000, u"B5 (JIS)", u"B5 (JIS)", "13", "(1820, 2570)"},
        {"Banner", Kind::Fixed, 297000, 1200000, u"Banner", u"Banner", "", ""},
        {"KWC_1", Kind::Common, 150000, 200000, u"Form One", u"Form One (150 x 200 mm)", "", ""},
        {"KWC_2", Kind::Common, 400000, 500000, u"Huge", u"Huge (400 x 500 mm)", "", ""},
        {"KWL_1", Kind::Local, 120000, 180000, u"Mine", u"Mine (120 x 180 mm)", "", ""},
        {"KWL_2", Kind::Local, 90000, 180000, u"Narrow", u"Narrow (90 x 180 mm)", "", ""},
        {"SpecifySize", Kind::Custom, 0, 0, u"Custom", u"Custom", "", ""},
    };
}

// The overlay every test printer gets: the settings the features keep, the finishing-size
// limits and cut lengths, and a string library with the display names (searched first, so that
// its names are the ones the tests read where the model has names of its own).
inline std::string BaseOverlay(bool finishingLimits = true) {
    // The defaults 1820 and 2570 equal the "*MMDimensions:" of B5 in SamplePapers, and both lie
    // inside their ranges.
    const std::string limits =
        "*Feature: FinishingSizeWidth\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n *DataType: LONG\n"
        " *MinValue: 1000\n *MaxValue: 2000\n *DefaultOption: 1820\n}\n"
        "*Feature: FinishingSizeLength\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n *DataType: LONG\n"
        " *MinValue: 1500\n *MaxValue: 2800\n *DefaultOption: 2570\n}\n";
    // With finishingLimits false the two finishing-size features are left out altogether, so a
    // test can see what happens without them. The rest is the same for every printer;
    // kwpapertest.dll stands first in RESDLL so that its strings win.
    return (finishingLimits ? limits : std::string()) +
           "*Feature: RESDLL\n{\n *Option: StringRes\n {\n"
           "  *Name: \"kwpapertest.dll, kwmf4500res.dll, kwmf4500res2.dll\"\n }\n}\n"
           "*Feature: SelectedOutputFormCRC\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n"
           " *DataType: LONG\n *DefaultOption: 0\n}\n"
           "*Feature: SelectedLocalFormWidth\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n"
           " *DataType: LONG\n *DefaultOption: 0\n}\n"
           "*Feature: SelectedLocalFormLength\n{\n *OEMDataType: TEMPORARY\n *InputType: Integer\n"
           " *DataType: LONG\n *DefaultOption: 0\n}\n"
           "*Feature: OutputPaperSize\n{\n *OEMDataType: TEMPORARY\n *InputType: Text\n *DataType: STR(32)\n"
           " *DefaultOption: SameAsPaperSize\n}\n"
           "*Feature: MarginsEntry1_PaperSize\n{\n *OEMDataType: TEMPORARY\n *InputType: Text\n *DataType: STR(16)\n"
           " *DefaultOption: 0\n}\n"
           "*Feature: MarginsEntry2_PaperSize\n{\n *OEMDataType: TEMPORARY\n *InputType: Text\n *DataType: STR(16)\n"
           " *DefaultOption: 0\n}\n"
           "*Feature: CutMethod\n{\n *Option: CutMinForeEdge\n {\n  *MinLength: 100000\n  *MaxLength: 150000\n }\n"
           " *Option: CutMinThreeEdges\n {\n  *MinLength: 5000\n  *MaxLength: 10000\n }\n}\n";
}

// InstallPaperPrinter writes this text under the name kwpapertest.dll, the first library in the
// overlay's RESDLL list.
inline constexpr const char* kTestStrings =
    "KWRESLIB 1\n[strings]\n23052 = \"Same as Paper Size\"\n35409 = \"Not Defined\"\n28710 = \"Custom Finish\"\n";

// Records the macros the features evaluate and answers those the test defines.
struct MacroTable {
    // Looked up by macro name alone, so one entry answers for every feature that evaluates the
    // macro.
    std::map<std::string, std::vector<std::string>> macros;
    std::vector<std::string> asked;  // "<macro>/<feature>"
};
// MacroFromTable receives no context argument, so it finds the running test's table through this
// pointer. It returns a reference so that the fixture can assign it; null means that no test is
// active.
inline MacroTable*& CurrentMacros() {
    static MacroTable* table = nullptr;
    return table;
}
inline bool MacroFromTable(Kwpf::CDeviceDescription_PlugIn*, Kwpf::IDeviceModelMgr*, const std::string& macro,
                           const std::string& feature, std::vector<std::string>& options) {
    MacroTable* table = CurrentMacros();
    if (!table) return false;
    // Logged before the lookup, so a test also sees the macros that got no answer.
    table->asked.push_back(macro + "/" + feature);
    const auto found = table->macros.find(macro);
    if (found == table->macros.end()) return false;
    // Options are appended to what the caller already has. A macro defined with an empty list adds
    // nothing but still counts as answered.
    options.insert(options.end(), found->second.begin(), found->second.end());
    return true;
}

class PaperFixture : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // The table is in place before the evaluator is installed, so no macro can be evaluated
        // without one.
        CurrentMacros() = &macros_;
        Kwpf::SetConstraintMacroEvaluator(&MacroFromTable);
        // A fixed country keeps locale-dependent defaults the same from test to test.
        SetCountry(1);
    }
    void TearDown() override {
        // From here on mgr_ refers to a destroyed object, so nothing later in the teardown may use
        // it.
        owned_.reset();  // before the core helpers go
        Kwpf::SetConstraintMacroEvaluator(nullptr);
        CurrentMacros() = nullptr;
        // The locale is shared by the whole process; without the reset, the country of this test
        // would carry over into the next.
        KwPlat::SetLocale(KwPlat::LocaleSettings());
        ManagerFixture::TearDown();
    }

    static void SetCountry(unsigned code) {
        // Starts from default settings, so a call also resets whatever else a test had changed in
        // the locale.
        KwPlat::LocaleSettings locale;
        locale.countryCode = code;
        KwPlat::SetLocale(locale);
    }

    // A printer of the sample model whose description ends with the base overlay and `extra`.
    HANDLE InstallPaperPrinter(const std::string& extra = std::string(), bool finishingLimits = true) {
        // The letter makes the printer name, driver name and overlay file of each printer in a
        // test distinct: the first gets A, the second B.
        const std::u16string serial = std::u16string(1, static_cast<char16_t>(u'A' + printers_++));
        const std::u16string name = u"KW Paper " + serial;
        const std::u16string driver = u"KW-MF4500 Paper " + serial;
        if (!KwTest::InstallSamplePrinter(name, "KW-MF4500", driver)) return nullptr;
        const std::u16string folder = KwPlat::GetDriverFolder();
        KwTest::WriteHostFile(KwPlat::MapPath(folder + u"kwpapertest.dll"), kTestStrings);
        const std::u16string file =
            KwTest::WriteDriverFileNamedByText(u"kwmf4500_zpaper_" + serial + u"_", BaseOverlay(finishingLimits) + extra,
                                               u".dxdt");
        KwPlat::PrinterDefinition printer;
        printer.name = name;
        printer.driverName = driver;
        // The overlay goes after the sample's own files, which is what puts it at the end of the
        // description.
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        printer.dependentFiles.push_back(file);
        // The printer was first installed without the overlay, so it is removed and added again
        // under the same name with the longer file list.
        if (!KwPlat::DeletePrinter(name) || !KwPlat::AddPrinter(printer)) return nullptr;
        return Open(name);
    }

    // The scripted manager initialised over a fresh paper printer.
    void Start(bool postScript = true, const std::string& extra = std::string(),
               const std::u16string& ppd = std::u16string(), bool finishingLimits = true) {
        // The assertions below end only this method, not the test; a test that must stop when the
        // start fails has to check for a fatal failure itself.
        HANDLE printer = InstallPaperPrinter(extra, finishingLimits);
        ASSERT_NE(printer, nullptr);
        // Filled before the initialisation, so that PaperSize questions asked during it already
        // find the table. A test that needs other rows changes mgr_.papers after Start.
        mgr_.papers = SamplePapers();
        // The ppd name is used only for PostScript; the other path ignores it.
        const HRESULT hr = postScript ? InitPS(mgr_, printer, nullptr, ppd) : InitUni(mgr_, printer);
        ASSERT_EQ(hr, S_OK);
    }

    Kwpf::CFeature* Feature(const char* name) {
        // A missing feature is reported but not fatal, so the caller still receives null and must
        // not use it blindly.
        Kwpf::CFeature* feature = mgr_.FindFeature(name);
        EXPECT_NE(feature, nullptr) << name;
        return feature;
    }

    std::vector<std::string> List(const char* feature) {
        std::vector<std::string> options;
        EXPECT_EQ(mgr_.EnumOptions(feature, options, 0), S_OK) << feature;
        return options;
    }

    std::string Current(const char* feature) {
        std::string option;
        EXPECT_EQ(mgr_.GetOptionString(feature, option), S_OK) << feature;
        return option;
    }

    int Number(const char* feature) {
        // Starts at -1 so that a call that leaves the value unset cannot be mistaken for a real 0.
        int value = -1;
        EXPECT_EQ(mgr_.GetOptionInt(feature, value), S_OK) << feature;
        return value;
    }

    // The text the plug-in model keeps for a feature (the stored value itself).
    std::string Stored(const char* feature) {
        PCSTR text = nullptr;
        Kwpf::CDeviceModel* model = mgr_.GetContainer().GetModel(Kwpf::kModelPlugIn);
        // Reads the plug-in model directly and so bypasses any feature class that computes its
        // answer. No model, no stored value and a null text all read as "(none)".
        if (!model || model->GetOption(feature, &text) != S_OK || !text) return "(none)";
        return text;
    }

    // Holds an attribute answer without owning it: data points into the manager's or feature's
    // storage, so read it before the next question.
    struct Reply {
        HRESULT hr = E_UNEXPECTED;
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // Uses the full size, so an answer that counts its terminator keeps it: "0x9" with size 4
        // becomes a string of four characters, the last one zero.
        std::string Text() const { return data ? std::string(reinterpret_cast<const char*>(data), size) : "(null)"; }
        std::u16string Wide() const {
            return data ? std::u16string(reinterpret_cast<const char16_t*>(data), size / 2) : u"(null)";
        }
        // Reads the i-th 32-bit value, or 0 when the answer is too short. For an 8-byte
        // PaperDimension, At(0) is the width, At(1) the length and At(2) gives 0.
        int32_t At(int i) const {
            int32_t value = 0;
            if (data && size >= static_cast<DWORD>(4 * (i + 1))) std::memcpy(&value, data + 4 * i, 4);
            return value;
        }
    };
    Reply OptionAttribute(const char* feature, const char* option, const char* keyword) {
        Reply r;
        r.hr = mgr_.GetOptionAttribute(feature, option, keyword, &r.type, &r.data, &r.size);
        return r;
    }
    Reply FeatureAttribute(const char* feature, const char* keyword) {
        Reply r;
        r.hr = mgr_.GetFeatureAttribute(feature, keyword, &r.type, &r.data, &r.size);
        return r;
    }

    std::unique_ptr<ScriptedMgr> owned_ = std::make_unique<ScriptedMgr>();
    // Bound to the object of owned_, so it must be declared after it: members are initialised in
    // the order of their declaration.
    ScriptedMgr& mgr_ = *owned_;
    MacroTable macros_;
    int printers_ = 0;
};

}  // namespace KwPaperTest
