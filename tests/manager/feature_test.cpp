// Feature objects over the sample description with the plug-in model and a PostScript (PPD) or
// Unidrv (GPD) core model: administrator customisation and locked values, option lists and
// their constraint-macro filter, features kept in step with a core feature, attributes,
// display names and types.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "description/dxdloader.h"
#include "model/devicemodel.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"
#include "sampleprinter.h"
#include "settings/privatedm.h"
#include "testmachine.h"

namespace {

using Kwpf::CFeature;
using Kwpf::CFeature_GpdPpd;
using Kwpf::CFeature_PlugIn;
using Kwpf::DXDNODE;

// Checks feature objects against device models, first assembled by hand and then through an
// initialised manager. The hand-built fixture opens a sample printer, loads its description and
// fills the manager's container with core, public and plug-in models; tests create features over
// it and compare their answers with what the models hold. A fake evaluator answers constraint
// macros from a table the test fills and records what it was asked. Open has to succeed before a
// model or feature helper is used, and features are destroyed before the manager and container
// they were given. The closing tests let the manager make the features itself.
enum class CoreKind { PS, Uni };

// A manager whose customised-driver answer the test chooses.
class TestMgr : public Kwpf::CDeviceModelMgr {
public:
    bool customised = false;
    // Customisation depends on this answer, so one sample description can be tested both as a
    // customised and as an ordinary driver without installing anything different.
    bool IsCustomizedDriver() override { return customised; }
};

// The constraint-macro evaluator the features see: macros by name, and what they were asked.
struct MacroLog {
    // Keys are the full names the evaluator receives, such as "@CM_Staple". An entry with an empty
    // list is a macro that exists and yields nothing, which is not the same as a missing entry:
    // the first empties an option list, the second leaves it unfiltered.
    std::map<std::string, std::vector<std::string>> macros;
    int calls = 0;
    // Starts as non-empty text, so that finding "" here later proves the evaluator ran with an
    // empty feature name and was not simply skipped.
    std::string lastFeature = "(not asked)";
    Kwpf::CDeviceDescription_PlugIn* lastDescription = nullptr;
};
// The evaluator is registered as a plain function with no context argument, so it reaches the
// running test's log through this pointer. It is valid only between SetUp and TearDown.
MacroLog* g_macroLog = nullptr;

// Looks the macro up in the current log. False means the macro is unknown and leaves the options
// as they came; true with nothing added means it is known but allows no option.
bool FakeEvaluator(Kwpf::CDeviceDescription_PlugIn* description, Kwpf::IDeviceModelMgr*, const std::string& macro,
                   const std::string& feature, std::vector<std::string>& options) {
    // Recorded before the lookup, so a question about an unknown macro is counted too.
    ++g_macroLog->calls;
    g_macroLog->lastFeature = feature;
    g_macroLog->lastDescription = description;
    const auto found = g_macroLog->macros.find(macro);
    if (found == g_macroLog->macros.end()) {
        return false;
    }
    options.insert(options.end(), found->second.begin(), found->second.end());
    return true;
}

// One attribute reply, kept as the feature returned it. The data pointer is neither copied nor
// freed here, so the text has to be read while the feature and its models are still alive.
struct Answer {
    // Starts as a failure, so a reply that was never filled in cannot pass for success.
    HRESULT hr = E_UNEXPECTED;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;

    // Reads up to the terminator and ignores the reported size, which is why tests check the size
    // separately. A null pointer becomes readable text, because building a string from null is
    // undefined.
    std::string Narrow() const { return data ? std::string(reinterpret_cast<const char*>(data)) : "(null)"; }
    std::u16string Wide() const { return data ? std::u16string(reinterpret_cast<const char16_t*>(data)) : u"(null)"; }
};

// Copies the texts out of the list, so a result can still be compared after a later call has
// changed or replaced the feature's own array.
std::vector<std::string> FeatureStrings(PCSTR* list, DWORD count) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
    }
    return out;
}

class FeatureTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // Some tests call SetUp again on the same fixture object for each case, so macros and
        // counts from the case before have to be wiped here.
        log_ = MacroLog();
        g_macroLog = &log_;
        Kwpf::SetConstraintMacroEvaluator(&FakeEvaluator);
    }

    // Releases in dependency order: features refer to the manager and its container, the models in
    // the container were built on the core helper and the printer handle. Every pointer is nulled
    // after release, because table-driven tests call this between cases and the test framework
    // calls it once more at the end.
    void TearDown() override {
        features_.clear();
        mgr_.reset();
        if (ps_) {
            ps_->Release();
            ps_ = nullptr;
        }
        if (uni_) {
            uni_->Release();
            uni_ = nullptr;
        }
        if (printer_) {
            ClosePrinter(printer_);
            printer_ = nullptr;
        }
        // With no evaluator set, the engine's own one applies again, so the fake cannot be called
        // after its log pointer is cleared.
        Kwpf::SetConstraintMacroEvaluator(nullptr);
        g_macroLog = nullptr;
    }

    // The sample printer over the chosen core, with all three models in the manager's container.
    void Open(CoreKind core, bool customised) {
        core_ = core;
        // Each call makes a printer of its own, so a test may open several in turn.
        std::u16string name = (core == CoreKind::PS ? u"KW Features PS " : u"KW Features PCL ") +
                              std::u16string(1, static_cast<char16_t>(u'A' + opened_++));
        // The counter is shared by both cores and is not reset by SetUp or TearDown. A test that
        // opens PostScript and then Unidrv gets "KW Features PS A" followed by "KW Features PCL
        // B".
        ASSERT_TRUE(core == CoreKind::PS ? KwTest::InstallSamplePSPrinter(name) : KwTest::InstallSamplePCLPrinter(name));
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        description_ = loader_.GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
        mgr_ = std::make_unique<TestMgr>();
        mgr_->customised = customised;
        mgr_->SetDeviceDescription(description_);
        Kwpf::CDeviceModelContainer& container = mgr_->GetContainer();
        if (core == CoreKind::PS) {
            ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &ps_), S_OK);
            // This goes through a free function and not the manager, so the setting is not tied to
            // one fixture's objects. Both branches set it; otherwise a Unidrv case following a
            // PostScript case would inherit the wrong core kind.
            Kwpf::SetPpdModelValue(1);
            container.CreatePpdModel(ps_);
        } else {
            ASSERT_EQ(KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &uni_), S_OK);
            Kwpf::SetPpdModelValue(0);
            container.CreateGpdModel(uni_);
        }
        publicDm_.dmSize = sizeof(DEVMODEW);
        // Only these two fields are marked as present, which lets a test ask about DM_DUPLEX and
        // expect a negative answer.
        publicDm_.dmFields = DM_ORIENTATION | DM_COPIES;
        publicDm_.dmOrientation = 2;
        publicDm_.dmCopies = 3;
        // The model works on the fixture's own structure, not a private copy: setting the
        // orientation through a feature later shows up in publicDm_. The structure therefore has
        // to outlive the container.
        container.CreatePublicModel(&publicDm_);
        container.CreatePlugInModel(description_, nullptr, printer_);
        ASSERT_NE(container.GetModel(Kwpf::kModelPlugIn), nullptr);
    }

    // Open creates exactly one of the two helpers. Both branches are cast because the two
    // interface types need a common base type in the conditional expression.
    IPrintCoreHelper* Helper() const {
        return ps_ ? static_cast<IPrintCoreHelper*>(ps_) : static_cast<IPrintCoreHelper*>(uni_);
    }
    Kwpf::CDeviceModel* Model(DWORD kind) { return mgr_->GetContainer().GetModel(kind); }

    // A missing feature is reported as a test failure naming it, but the node is still returned,
    // so the calling test carries on.
    DXDNODE Node(const char* feature) {
        DXDNODE node;
        EXPECT_EQ(description_->FindChildByValue(nullptr, &node, "*Feature:", feature), S_OK) << feature;
        return node;
    }

    // Every call makes a new feature object, with its own option cache, even for a name used
    // before. The fixture owns it; the returned pointer stays good until TearDown, since growing
    // the vector moves only the owning pointers and not the features.
    CFeature_PlugIn* PlugIn(const char* feature, bool needOptionUpdate = false) {
        const DXDNODE node = Node(feature);
        features_.push_back(
            std::make_unique<CFeature_PlugIn>(mgr_.get(), &mgr_->GetContainer(), feature, &node, needOptionUpdate));
        return static_cast<CFeature_PlugIn*>(features_.back().get());
    }
    // Makes the base class directly, with the caller naming the model that answers. The tests use
    // it for public features such as Orientation.
    CFeature* Plain(const char* feature, DWORD kind) {
        features_.push_back(std::make_unique<CFeature>(mgr_.get(), &mgr_->GetContainer(), feature, kind, false));
        return features_.back().get();
    }
    CFeature* CoreFeature(const char* feature) {
        features_.push_back(std::make_unique<CFeature_GpdPpd>(mgr_.get(), &mgr_->GetContainer(), feature));
        return features_.back().get();
    }

    static Answer Attribute(CFeature* feature, const char* keyword) {
        Answer a;
        a.hr = feature->GetFeatureAttribute(keyword, &a.type, &a.data, &a.size);
        return a;
    }
    // Folds a failed call, S_FALSE and a null option into one text, so a comparison shows the
    // problem as a mismatch and never builds a string from null.
    static std::string Current(CFeature* feature) {
        PCSTR option = nullptr;
        const HRESULT hr = feature->GetOption(&option);
        return hr == S_OK && option ? option : "(failed)";
    }
    // Asks the model directly and so bypasses the feature's lock and its translation to core
    // names. Comparing this with Current separates what is stored from what the feature answers.
    std::string Stored(DWORD kind, const char* feature) {
        PCSTR option = nullptr;
        const HRESULT hr = Model(kind)->GetOption(feature, &option);
        return hr == S_OK && option ? option : "(failed)";
    }
    static std::vector<std::string> Options(CFeature* feature) {
        PCSTR* list = nullptr;
        DWORD count = 0;
        EXPECT_EQ(feature->GetOptionArray(&list, &count, 0), S_OK) << feature->GetName();
        return FeatureStrings(list, count);
    }

    MacroLog log_;
    int opened_ = 0;
    CoreKind core_ = CoreKind::PS;
    Kwpf::CDXDSingleton loader_;
    HANDLE printer_ = nullptr;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    IPrintCoreHelperPS* ps_ = nullptr;
    IPrintCoreHelperUni* uni_ = nullptr;
    DEVMODEW publicDm_{};
    std::unique_ptr<TestMgr> mgr_;
    // Declared last, so that even without TearDown the features would be destroyed before the
    // manager they refer to.
    std::vector<std::unique_ptr<CFeature>> features_;
};

// ---- Customisation ---------------------------------------------------------------------------

TEST_F(FeatureTest, DriverThatIsNotCustomisedReadsNoneEverywhereAndLocksNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    // The list includes JobColorMode, which the same description locks when the driver counts as
    // customised. Reading "None" here therefore comes from the driver's answer and not from
    // missing customisation entries.
    for (const char* name : {"JobColorMode", "SortMode", "PinMode", "AccessCode", "TonerMode", "OutputColor"}) {
        CFeature* feature = PlugIn(name);
        const Answer flag = Attribute(feature, "*CustomizeFlag:");
        ASSERT_EQ(flag.hr, S_OK) << name;
        EXPECT_EQ(flag.Narrow(), "None") << name;
        EXPECT_EQ(flag.type, Kwpf::kAttrAscii) << name;
        // Four letters of "None" plus the terminator: text attributes count the terminator in
        // their size.
        EXPECT_EQ(flag.size, 5u) << name;
        EXPECT_EQ(feature->GetCustomizeFlags(), DWORD{Kwpf::kCustomizeFlagNone}) << name;
        EXPECT_FALSE(feature->IsLocked()) << name;
    }
    CFeature* color = PlugIn("JobColorMode");
    EXPECT_EQ(Attribute(color, "DefaultOption").Narrow(), "Color");
    DWORD result = 99;
    EXPECT_EQ(color->SetOption("Auto", &result), S_OK);
    EXPECT_EQ(Current(color), "Auto");
}

TEST_F(FeatureTest, CustomisedDriverReadsEachFeaturesCustomisation) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, true));
    struct Case {
        const char* feature;
        const char* flagText;
        // "DefaultOption" gives 2 and "NotChange" gives 6, which is 2 plus 4. JobColorMode with 6
        // is locked while SortMode with 2 is not, so the extra 4 is what holds the value.
        DWORD flags;
        const char* defaultOption;
        const char* factoryDefault;
        const char* customizedDefault;
    };
    // The last three columns separate the default in effect from its two sources. For JobColorMode
    // the factory default stays "Color", the customised one is "Mono", and the one in effect
    // follows the customised one.
    const Case cases[] = {
        {"JobColorMode", "NotChange", 6, "Mono", "Color", "Mono"},
        {"SortMode", "DefaultOption", 2, "Group", "Off", "Group"},
        // Locked without a customised default of its own: the description's default stands in.
        {"PinMode", "NotChange", 6, "On", "On", "On"},
        // An unknown word leaves the flags alone; the description's text is answered.
        {"TonerMode", "Preset", 0, "Normal", "Normal", "Normal"},
        // No "*CustomizeFlag:" at all reads "None".
        {"Staple", "None", 1, "None", "None", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        CFeature* feature = PlugIn(c.feature);
        EXPECT_EQ(feature->GetCustomizeFlags(), c.flags);
        const Answer flag = Attribute(feature, "*CustomizeFlag:");
        ASSERT_EQ(flag.hr, S_OK);
        EXPECT_EQ(flag.Narrow(), c.flagText);
        EXPECT_EQ(flag.size, std::strlen(c.flagText) + 1);
        EXPECT_EQ(Attribute(feature, "DefaultOption").Narrow(), c.defaultOption);
        EXPECT_EQ(Attribute(feature, "*FactoryDefault:").Narrow(), c.factoryDefault);
        EXPECT_EQ(Attribute(feature, "*CustomizedDefault:").Narrow(), c.customizedDefault);
    }
}

TEST_F(FeatureTest, LockedFeatureAnswersAndKeepsOnlyItsCustomisedDefault) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, true));
    CFeature* color = PlugIn("JobColorMode");
    ASSERT_TRUE(color->IsLocked());
    const PRINT_FEATURE_OPTION color2 = {"JobColorMode", "Color"};
    DWORD result = 0;
    // Written through the model because the feature itself would refuse it. This puts store and
    // lock at odds, which the reads below need in order to show which one wins.
    ASSERT_EQ(Model(Kwpf::kModelPlugIn)->SetOption(&color2, &result), S_OK);

    // The stores hold "Color"; the feature answers the administrator's "Mono".
    EXPECT_EQ(Current(color), "Mono");
    PCSTR option = nullptr;
    // The lock decides the answer on this path as well, here with no DEVMODE passed at all.
    ASSERT_EQ(color->GetOptionFromDevmode(nullptr, 0, &option), S_OK);
    EXPECT_STREQ(option, "Mono");

    // Another option is refused and nothing is stored.
    EXPECT_EQ(color->SetOption("Auto", &result), S_FALSE);
    EXPECT_EQ(Stored(Kwpf::kModelPlugIn, "JobColorMode"), "Color");
    const PRINT_FEATURE_OPTION pairs[] = {{"JobColorMode", "Auto"}};
    DWORD written = 0;
    EXPECT_EQ(color->SetOptions(nullptr, 0, FALSE, pairs, 1, &written, &result), S_FALSE);
    EXPECT_EQ(Stored(Kwpf::kModelPlugIn, "JobColorMode"), "Color");
    const BYTE bytes[] = {1, 2};
    // A raw update gets a real failure code, unlike the S_FALSE of a refused option write.
    EXPECT_EQ(color->ApplyOptionUpdate(bytes, sizeof(bytes)), E_FAIL);

    // The customised default itself is stored.
    EXPECT_EQ(color->SetOption("Mono", &result), S_OK);
    EXPECT_EQ(Stored(Kwpf::kModelPlugIn, "JobColorMode"), "Mono");
    const PRINT_FEATURE_OPTION same[] = {{"JobColorMode", "Mono"}};
    EXPECT_EQ(color->SetOptions(nullptr, 0, FALSE, same, 1, &written, &result), S_OK);

    // A customised default without the lock does not hold the value.
    CFeature* sort = PlugIn("SortMode");
    EXPECT_FALSE(sort->IsLocked());
    EXPECT_EQ(sort->SetOption("Sort", &result), S_OK);
    EXPECT_EQ(Current(sort), "Sort");
}

// A model that customises every feature as locked to "Fixed" and cannot read any value.
class LockedBrokenModel : public Kwpf::CDeviceModel {
public:
    // Answers just the two keywords that make a feature locked with a default. Every other
    // attribute fails, and the size includes the terminator as in the real models' text
    // attributes.
    HRESULT GetFeatureAttribute(PCSTR, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override {
        const char* text = std::strcmp(attribute, "*CustomizeFlag:") == 0 ? "NotChange"
                           : std::strcmp(attribute, "*CustomizedDefault:") == 0 ? "Fixed"
                                                                                 : nullptr;
        if (!text) {
            return E_FAIL;
        }
        *type = Kwpf::kAttrAscii;
        *data = reinterpret_cast<const BYTE*>(text);
        *size = static_cast<DWORD>(std::strlen(text) + 1);
        return S_OK;
    }
    // An error code other than the usual E_FAIL, so the test can tell that the feature passed on
    // the model's own result and did not substitute one.
    HRESULT GetOption(PCSTR, PCSTR*) override { return E_ACCESSDENIED; }
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR, PCSTR*) override { return E_ACCESSDENIED; }
};

TEST_F(FeatureTest, LockedFeatureReturnsAFailedReadUnchanged) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, true));
    Kwpf::CDeviceModelContainer container;
    container.SetModel(Kwpf::kModelPlugIn, new LockedBrokenModel);
    // The feature takes its manager and its container separately. The fixture's manager still says
    // the driver is customised, while values come from the local container that holds only the
    // broken model.
    CFeature locked(mgr_.get(), &container, "Anything", Kwpf::kModelPlugIn, false);
    ASSERT_TRUE(locked.IsLocked());
    PCSTR option = "untouched";
    EXPECT_EQ(locked.GetOption(&option), E_ACCESSDENIED);
    // The lock replaces a value only after a successful read. On failure the caller's pointer is
    // left alone and "Fixed" is not handed out.
    EXPECT_STREQ(option, "untouched");
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    EXPECT_EQ(locked.GetOptionFromDevmode(&dm, sizeof(dm), &option), E_ACCESSDENIED);
    EXPECT_STREQ(option, "untouched");

    // Null arguments are rejected before the lock is considered; otherwise this locked feature
    // would answer S_FALSE.
    EXPECT_EQ(locked.SetOption(nullptr, nullptr), E_INVALIDARG);
    DWORD written = 0;
    EXPECT_EQ(locked.SetOptions(nullptr, 0, FALSE, nullptr, 0, &written, nullptr), E_INVALIDARG);
}

TEST_F(FeatureTest, EncryptedCustomisedDefaultIsAnsweredInClearText) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, true));
    CFeature* code = PlugIn("AccessCode");
    const Answer answer = Attribute(code, "DefaultOption");
    ASSERT_EQ(answer.hr, S_OK);
    EXPECT_EQ(answer.Narrow(), "2468");
    EXPECT_EQ(answer.type, Kwpf::kAttrAscii);
    EXPECT_EQ(answer.size, 5u);  // the clear text and its terminator
    EXPECT_EQ(Attribute(code, "*FactoryDefault:").Narrow(), "");
}

// ---- Option lists ------------------------------------------------------------------------------

TEST_F(FeatureTest, OptionListIsFilteredByTheFeaturesMacro) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    // The macro lists "DualLeft" before "None" and adds a name Staple does not have. The expected
    // result is "None", "DualLeft": the macro selects among the feature's options but neither
    // orders them nor adds to them.
    log_.macros["@CM_Staple"] = {"DualLeft", "None", "NotAnOption"};
    log_.macros["@CM_Duplex"] = {};
    log_.macros["@CM_OutputColor"] = {"Sepia"};
    struct Case {
        const char* feature;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Staple", {"None", "DualLeft"}},                   // description order, macro's members only
        {"Duplex", {}},                                      // a macro that yields nothing
        {"OutputColor", {}},                                 // a macro that lists none of the options
        {"InputSlot", {"Auto", "Tray1", "Tray2", "Tray3", "Manual", "Tray4", "Interposer"}},  // no macro: every option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        EXPECT_EQ(Options(PlugIn(c.feature)), c.expected);
    }
    EXPECT_EQ(log_.lastFeature, "");  // evaluated with an empty feature name
    EXPECT_EQ(log_.lastDescription, description_);
}

TEST_F(FeatureTest, OptionListMacrosOfTheDescriptionThroughTheEngine) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    Kwpf::SetConstraintMacroEvaluator(nullptr);  // the engine's own evaluator
    EXPECT_EQ(Options(PlugIn("EcoLevel")), (std::vector<std::string>{"High"}));
    // "CM_InputSlot_CanStaple" exists, but no macro is named after the feature itself.
    EXPECT_EQ(Options(PlugIn("InputSlot")),
              (std::vector<std::string>{"Auto", "Tray1", "Tray2", "Tray3", "Manual", "Tray4", "Interposer"}));
    // Confirms that the fake was out of the path, so the filtered EcoLevel list really came from
    // the engine.
    EXPECT_EQ(log_.calls, 0);
}

TEST_F(FeatureTest, OptionListIsCachedUntilItComesOutEmpty) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    log_.macros["@CM_Staple"] = {"TopLeft"};
    CFeature* staple = PlugIn("Staple");
    EXPECT_EQ(Options(staple), (std::vector<std::string>{"TopLeft"}));
    const int calls = log_.calls;
    // Changing the macro after the first read shows the cache at work: the old list comes back and
    // the evaluator's call count does not move.
    log_.macros["@CM_Staple"] = {"None"};
    EXPECT_EQ(Options(staple), (std::vector<std::string>{"TopLeft"}));
    EXPECT_EQ(log_.calls, calls);

    log_.macros["@CM_Duplex"] = {};
    CFeature* duplex = PlugIn("Duplex");
    EXPECT_TRUE(Options(duplex).empty());
    // An empty list is not kept. With the macro gone, the next call builds the list again and
    // returns all three Duplex options; caching the empty result would have left the feature
    // without options for good.
    log_.macros.erase("@CM_Duplex");
    EXPECT_EQ(Options(duplex), (std::vector<std::string>{"None", "DuplexLongEdge", "DuplexShortEdge"}));

    PCSTR* list = nullptr;
    DWORD count = 0;
    EXPECT_EQ(staple->GetOptionArray(nullptr, &count, 0), E_INVALIDARG);
    EXPECT_EQ(staple->GetOptionArray(&list, nullptr, 0), E_INVALIDARG);
}

TEST_F(FeatureTest, ResolveOptionMacroKeepsOnlyTheNamedMacrosOptions) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    log_.macros["@CM_Finisher"] = {"B", "D"};
    CFeature* staple = PlugIn("Staple");
    std::vector<PCSTR> options = {"A", "B", "C", "D"};
    // The caller passes the bare name and the method adds the prefix, so "Finisher" is looked up
    // as "@CM_Finisher". The vector is filtered in place: of A, B, C, D only B and D remain.
    EXPECT_EQ(staple->ResolveOptionMacro("Finisher", options), S_OK);
    EXPECT_EQ(FeatureStrings(options.data(), static_cast<DWORD>(options.size())), (std::vector<std::string>{"B", "D"}));
    std::vector<PCSTR> untouched = {"A", "B"};
    // An unknown macro is not an error; the call succeeds and filters nothing out.
    EXPECT_EQ(staple->ResolveOptionMacro("NoSuchMacro", untouched), S_OK);
    EXPECT_EQ(untouched.size(), 2u);
}

TEST_F(FeatureTest, OptionListOfAFeatureWithoutItsModelFails) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    Kwpf::CDeviceModelContainer empty;
    const DXDNODE node = Node("Staple");
    // Manager and description node are the same as in the other tests and only the container is
    // empty, so each failure below is due to the absent plug-in model.
    CFeature_PlugIn orphan(mgr_.get(), &empty, "Staple", &node, false);
    PCSTR* list = nullptr;
    DWORD count = 0;
    PCSTR option = nullptr;
    DWORD result = 0;
    EXPECT_EQ(orphan.GetOptionArray(&list, &count, 0), E_FAIL);
    EXPECT_EQ(orphan.GetOption(&option), E_FAIL);
    EXPECT_EQ(orphan.SetOption("None", &result), E_FAIL);
    Answer a;
    EXPECT_EQ(orphan.GetFeatureAttribute("DisplayName", &a.type, &a.data, &a.size), E_FAIL);
    EXPECT_EQ(orphan.GetOptionAttribute("None", "DisplayName", &a.type, &a.data, &a.size), E_FAIL);
    BYTE buffer[4];
    DWORD size = sizeof(buffer);
    EXPECT_EQ(orphan.GetOptionValue(buffer, &size), E_FAIL);
    // The customisation still reads as not customised.
    EXPECT_EQ(Attribute(&orphan, "*CustomizeFlag:").Narrow(), "None");
}

// ---- Features kept in step with a core feature -------------------------------------------------

TEST_F(FeatureTest, MappedFeatureOffersTheOptionsTheCoreHas) {
    struct Case {
        CoreKind core;
        const char* feature;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // "Card" has no core option; "Heavy" maps to "Thick", which only the PPD has.
        {CoreKind::PS, "PaperKind", {"Normal", "Film", "Heavy"}},
        {CoreKind::Uni, "PaperKind", {"Normal", "Film"}},
        // No option nodes of its own: the core feature's options.
        {CoreKind::PS, "Tray2Installed", {"True", "False"}},
        {CoreKind::Uni, "Tray2Installed", {"Installed", "NotInstalled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + (c.core == CoreKind::PS ? " PS" : " Uni"));
        // The framework has already run SetUp for the first case, and each case needs its own
        // core, so the previous state is released before a new printer is opened.
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Open(c.core, false));
        CFeature_PlugIn* feature = PlugIn(c.feature);
        EXPECT_TRUE(feature->IsMapped());
        EXPECT_EQ(Options(feature), c.expected);
    }
}

TEST_F(FeatureTest, MappedFeatureTranslatesBothWays) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    CFeature_PlugIn* kind = PlugIn("PaperKind");
    EXPECT_STREQ(kind->GetCoreFeatureName(), "MediaType");
    PCSTR core = nullptr;
    // The result says whether a translation took place, not whether the output is usable. "Film"
    // gives true and "Transparency"; "Card" gives false and still hands back "Card", so a caller
    // that ignores the result would pass a name the core does not have.
    EXPECT_TRUE(kind->MapOptionToCore("Film", &core));
    EXPECT_STREQ(core, "Transparency");
    EXPECT_FALSE(kind->MapOptionToCore("Card", &core));
    EXPECT_STREQ(core, "Card");
    // Tray2Installed is mapped as a feature but has no option nodes, so there is nothing to
    // translate and the result is false. IsMapped and this result answer different questions.
    EXPECT_FALSE(PlugIn("Tray2Installed")->MapOptionToCore("True", &core));
    EXPECT_FALSE(PlugIn("Staple")->IsMapped());
    EXPECT_STREQ(PlugIn("Staple")->GetCoreFeatureName(), "");

    DWORD result = 0;
    EXPECT_EQ(kind->SetOption("Film", &result), S_OK);
    // The core holds its own name while the feature reads back the plug-in's, so the translation
    // runs once in each direction.
    EXPECT_EQ(Stored(Kwpf::kModelCore, "MediaType"), "Transparency");
    EXPECT_EQ(Current(kind), "Film");
    // A core option without a plug-in name comes back as it is.
    const PRINT_FEATURE_OPTION envelope = {"MediaType", "Envelope"};
    ASSERT_EQ(Model(Kwpf::kModelCore)->SetOption(&envelope, &result), S_OK);
    EXPECT_EQ(Current(kind), "Envelope");

    // An option attribute the description lacks comes from the core option.
    Answer a;
    a.hr = kind->GetOptionAttribute("Film", "Invocation", &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, S_OK);
    // Built from pointer and size, without relying on a terminator. The size here covers exactly
    // the command text, unlike the text attributes above, whose size includes the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), a.size),
              "<</MediaType (Transparency)>> setpagedevice");
}

TEST_F(FeatureTest, MappedFeatureInADevmode) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra + 64, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(ps_, dm, static_cast<DWORD>(buffer.size())));
    // The buffer is larger than needed. The calls below get the length the DEVMODE itself
    // declares, public part plus driver extra, and not the capacity of the buffer.
    const DWORD size = dm->dmSize + dm->dmDriverExtra;
    CFeature_PlugIn* kind = PlugIn("PaperKind");
    const PRINT_FEATURE_OPTION pairs[] = {{"PaperKind", "Heavy"}};
    DWORD written = 0;
    DWORD result = 0;
    EXPECT_EQ(kind->SetOptions(dm, size, FALSE, pairs, 1, &written, &result), S_OK);
    PCSTR option = nullptr;
    ASSERT_EQ(Model(Kwpf::kModelCore)->GetOptionFromDevmode(dm, size, "MediaType", &option), S_OK);
    EXPECT_STREQ(option, "Thick");
    ASSERT_EQ(kind->GetOptionFromDevmode(dm, size, &option), S_OK);
    EXPECT_STREQ(option, "Heavy");
    // The core's current settings were not touched.
    EXPECT_EQ(Stored(Kwpf::kModelCore, "MediaType"), "Plain");
}

TEST_F(FeatureTest, SettingAMappedFeatureOnEachCore) {
    struct Case {
        CoreKind core;
        const char* option;
        // Separates two kinds of refusal: "Film" has a core option that the core is told to
        // reject, while "Card" has no core option to try.
        const char* refusedCoreOption;  // made to fail in the core, or null
        HRESULT expected;
        const char* coreAfter;
        const char* storesAfter;  // null: the option did not reach the plug-in stores
    };
    const Case cases[] = {
        // PostScript: only the core feature is written, whatever it answers.
        {CoreKind::PS, "Film", nullptr, S_OK, "Transparency", nullptr},
        {CoreKind::PS, "Film", "Transparency", E_FAIL, "Plain", nullptr},
        {CoreKind::PS, "Card", nullptr, E_FAIL, "Plain", nullptr},
        // Unidrv: a refused option falls back to the plug-in stores.
        {CoreKind::Uni, "Film", nullptr, S_OK, "Transparency", nullptr},
        {CoreKind::Uni, "Film", "Transparency", S_OK, "Plain", "Film"},
        {CoreKind::Uni, "Card", nullptr, S_OK, "Plain", "Card"},
    };
    // Each case once through SetOption and once through SetOptions with one pair.
    for (const Case& c : cases) {
        // A single option and a list with one pair are separate entry points, and both have to
        // follow the same fallback rules.
        for (bool pairs : {false, true}) {
            SCOPED_TRACE(std::string(c.core == CoreKind::PS ? "PS " : "Uni ") + c.option +
                         (c.refusedCoreOption ? " refused" : "") + (pairs ? " (pairs)" : ""));
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(Open(c.core, false));
            if (c.refusedCoreOption) {
                // Has to come after Open, which creates the helper, and before the write it is
                // meant to block.
                ASSERT_TRUE(KwPlat::RefuseCoreOption(Helper(), "MediaType", c.refusedCoreOption));
            }
            CFeature* kind = PlugIn("PaperKind");
            DWORD result = 0;
            DWORD written = 0;
            const PRINT_FEATURE_OPTION pair[] = {{"PaperKind", c.option}};
            const HRESULT hr = pairs ? kind->SetOptions(nullptr, 0, FALSE, pair, 1, &written, &result)
                                     : kind->SetOption(c.option, &result);
            if (c.expected == S_OK) {
                EXPECT_EQ(hr, S_OK);
            } else {
                // Any failure code is accepted here, so E_FAIL in the table only means that the
                // write has to fail. An S_FALSE would not satisfy it.
                EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
            }
            EXPECT_EQ(Stored(Kwpf::kModelCore, "MediaType"), c.coreAfter);
            if (c.storesAfter) {
                // With Unidrv and "Film" refused, the core stays at "Plain" and the plug-in stores
                // hold "Film", so the call still succeeds.
                EXPECT_EQ(Stored(Kwpf::kModelPlugIn, "PaperKind"), c.storesAfter);
            } else {
                // The stores may hold another value or fail to answer; either is fine as long as
                // the option just set did not land there.
                EXPECT_NE(Stored(Kwpf::kModelPlugIn, "PaperKind"), c.option);
            }
        }
    }
}

// ---- Attributes, names and types ---------------------------------------------------------------

TEST_F(FeatureTest, DisplayNames) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    // Without a name of its own a feature shows "unknown"...
    const Answer copies = Attribute(PlugIn("CopyCount"), "DisplayName");
    ASSERT_EQ(copies.hr, S_OK);
    EXPECT_EQ(copies.type, Kwpf::kAttrUnicode);
    EXPECT_EQ(copies.Wide(), u"unknown");
    // ...unless it is kept in step with a core feature, whose name it then shows.
    const Answer tray = Attribute(PlugIn("Tray2Installed"), "DisplayName");
    ASSERT_EQ(tray.hr, S_OK);
    EXPECT_EQ(tray.Wide(), u"Optional Tray 2");
    // A name of its own wins over the core's.
    CFeature* finisher = PlugIn("FinisherStaple");
    const Answer own = Attribute(finisher, "DisplayName");
    ASSERT_EQ(own.hr, S_OK);
    EXPECT_NE(own.Wide(), u"unknown");
    // Core and public features answer from their own models.
    EXPECT_EQ(Attribute(CoreFeature("MediaType"), "DisplayName").Wide(), u"Paper Type");
    EXPECT_EQ(Attribute(Plain("Orientation", Kwpf::kModelPublic), "DisplayName").Wide(), u"Orientation");
}

TEST_F(FeatureTest, InputAndFeatureTypes) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    struct Case {
        const char* feature;
        DWORD inputType;
        DWORD featureType;
    };
    const Case cases[] = {
        {"CopyCount", 2, 1},    {"DeviceLabel", 7, 2}, {"StatusButton", 8, 1},
        {"EcoLevel", 6, 1},     {"OutputColor", 6, 1}, {"JobColorMode", 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        CFeature* feature = PlugIn(c.feature);
        EXPECT_EQ(feature->GetInputType(), c.inputType);
        EXPECT_EQ(feature->GetFeatureType(), c.featureType);
        EXPECT_STREQ(feature->GetName(), c.feature);
    }
    EXPECT_EQ(CoreFeature("OptionalTray")->GetFeatureType(), 2u);
    EXPECT_EQ(CoreFeature("Duplex")->GetFeatureType(), 1u);
    EXPECT_EQ(CoreFeature("Duplex")->GetInputType(), 6u);
    CFeature* orientation = Plain("Orientation", Kwpf::kModelPublic);
    EXPECT_EQ(orientation->GetFeatureType(), 0u);
    EXPECT_EQ(orientation->GetInputType(), 11u);
}

TEST_F(FeatureTest, NeedOptionUpdateAndEntries) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    // The flag given at construction comes back as a one-byte boolean. Each pass makes a new
    // feature, because the flag belongs to the object and not to the model.
    for (bool flag : {true, false}) {
        const Answer a = Attribute(PlugIn("OutputColor", flag), "NeedOptionUpdate");
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.type, Kwpf::kAttrBool);
        EXPECT_EQ(a.size, 1u);
        EXPECT_EQ(*a.data, flag ? 1 : 0);
    }
    EXPECT_EQ(Attribute(CoreFeature("Duplex"), "NeedOptionUpdate").data[0], 0);

    CFeature* staple = PlugIn("FinisherStaple");
    Kwpf::CDDAttribute entry;
    EXPECT_EQ(staple->GetFeatureEntry("*Bitmap2:", entry), S_OK);
    std::string value;
    Kwpf::CDDAttribute option;
    EXPECT_EQ(staple->GetOptionEntry("Off", "*Icon:", option), S_OK);
    Kwpf::CDDAttribute none;
    EXPECT_TRUE(FAILED(staple->GetFeatureEntry("*NoSuchKeyword:", none)));
    // Description entries are available only for plug-in features. The public feature here and the
    // core feature's option below both answer E_FAIL.
    EXPECT_EQ(Plain("Orientation", Kwpf::kModelPublic)->GetFeatureEntry("*Name:", none), E_FAIL);
    Answer a;
    a.hr = staple->GetOptionAttribute("Off", "*rcRegisterNameID:", &a.type, &a.data, &a.size);
    EXPECT_EQ(a.hr, S_OK);
    a.hr = CoreFeature("MediaType")->GetOptionAttribute("Thick", "DisplayName", &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Wide(), u"Thick");
    EXPECT_EQ(CoreFeature("Duplex")->GetOptionEntry("None", "*Name:", none), E_FAIL);

    const Answer comment = Attribute(staple, "*Folding:");
    ASSERT_EQ(comment.hr, S_OK);
    EXPECT_EQ(comment.Narrow(), "False");
    EXPECT_TRUE(FAILED(Attribute(staple, "*NoSuchKeyword:").hr));
}

TEST_F(FeatureTest, PublicFeatureReadsThePublicDevmode) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    CFeature* orientation = Plain("Orientation", Kwpf::kModelPublic);
    EXPECT_EQ(Current(orientation), "Landscape");
    EXPECT_EQ(Options(orientation), (std::vector<std::string>{"Portrait", "Landscape"}));
    EXPECT_TRUE(orientation->IsDevmodeFieldSet(&publicDm_, sizeof(publicDm_), DM_ORIENTATION));
    // One matching bit is enough: the DEVMODE has orientation but not duplex, and asking for both
    // together still gives true.
    EXPECT_TRUE(orientation->IsDevmodeFieldSet(&publicDm_, sizeof(publicDm_), DM_ORIENTATION | DM_DUPLEX));
    EXPECT_FALSE(orientation->IsDevmodeFieldSet(&publicDm_, sizeof(publicDm_), DM_DUPLEX));
    BYTE buffer[8];
    DWORD size = sizeof(buffer);
    // A public feature supports named options only; reading or writing raw bytes fails.
    EXPECT_EQ(orientation->GetOptionValue(buffer, &size), E_FAIL);
    EXPECT_EQ(orientation->ApplyOptionUpdate(buffer, size), E_FAIL);
    // Neither the plug-in nor the PPD knows the feature: the public DEVMODE takes the value.
    DWORD result = 0;
    EXPECT_EQ(orientation->SetOption("Portrait", &result), S_OK);
    EXPECT_EQ(publicDm_.dmOrientation, 1);
}

TEST_F(FeatureTest, RawValueRoundTripsThroughThePlugInStores) {
    ASSERT_NO_FATAL_FAILURE(Open(CoreKind::PS, false));
    CFeature* summary = PlugIn("SpecialPagesSummary");
    // Starts with a zero byte and contains values above 0x7f, so a path that treated the data as
    // text would stop at once or alter it.
    const BYTE bytes[] = {0x00, 0x7f, 0x80, 0xff};
    ASSERT_EQ(summary->ApplyOptionUpdate(bytes, sizeof(bytes)), S_OK);
    // The sample's block holds a whole list: 8283 bytes.
    std::vector<BYTE> out(8283, 0xEE);
    // Goes in as the buffer's capacity and comes back as the length of the value. That can exceed
    // the four bytes written, so only the leading bytes are compared.
    DWORD size = static_cast<DWORD>(out.size());
    ASSERT_EQ(summary->GetOptionValue(out.data(), &size), S_OK);
    ASSERT_GE(size, sizeof(bytes));
    EXPECT_EQ(std::memcmp(out.data(), bytes, sizeof(bytes)), 0);
}

// ---- Through the manager -----------------------------------------------------------------------

class FeatureThroughManagerTest : public KwTest::MachineTest {
protected:
    // Opens the printer, loads its description and initialises a manager over it and the
    // sample PPD's core.
    void Start(const std::u16string& printerName) {
        // A local copy, because OpenPrinterW takes a non-const name and the parameter is const.
        std::u16string name = printerName;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        loader_ = std::make_unique<Kwpf::CDXDSingleton>();
        description_ = loader_->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_), S_OK);
        manager_ = std::make_unique<Kwpf::CDeviceModelMgr>();
        manager_->SetCoreHelperPS(helper_);
        manager_->SetPrinterHandle(printer_);
        manager_->SetDeviceDescription(description_);
        // Init comes last because the core helper, the printer handle and the description have to
        // be in place when it runs.
        ASSERT_EQ(manager_->Init(Kwpf::kInitModeNormal), S_OK);
    }
    // The manager goes first because it uses everything released after it. The helper and the
    // handle are checked because Start may have stopped part way.
    void TearDown() override {
        manager_.reset();
        loader_.reset();
        if (helper_) {
            helper_->Release();
        }
        if (printer_) {
            ClosePrinter(printer_);
        }
        KwTest::MachineTest::TearDown();
    }

    HANDLE printer_ = nullptr;
    std::unique_ptr<Kwpf::CDXDSingleton> loader_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    IPrintCoreHelperPS* helper_ = nullptr;
    std::unique_ptr<Kwpf::CDeviceModelMgr> manager_;
};

TEST_F(FeatureThroughManagerTest, CustomisedDriverLocksAFeatureMadeByTheManager) {
    // The sample description plus a mark that makes it a customised driver.
    ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW Custom"));
    // Two paths to one file: the driver-side name goes into the printer's dependent files, while
    // the content is written to the host path it maps to.
    const std::u16string mark = KwPlat::GetDriverFolder() + u"kwmf4500_zcustom.dxdt";
    KwTest::WriteHostFile(KwPlat::MapPath(mark), "*CustomizedDriver: True\n");
    KwPlat::PrinterDefinition definition;
    definition.name = u"KW Custom";
    definition.driverName = u"KW-MF4500 Custom";
    definition.dataFile = KwTest::SamplePPDPath();
    definition.dependentFiles = KwTest::SampleDependentFiles(KwTest::kCoreSampleModel);
    definition.dependentFiles.push_back(mark);
    // The plain sample printer has the same name, so it is removed before being added again with
    // the mark among its dependent files.
    ASSERT_TRUE(KwPlat::DeletePrinter(definition.name));
    ASSERT_TRUE(KwPlat::AddPrinter(definition));
    ASSERT_NO_FATAL_FAILURE(Start(definition.name));
    ASSERT_TRUE(manager_->IsCustomizedDriver());
    CFeature* color = manager_->FindFeature("JobColorMode");
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->IsLocked());
    PCSTR option = nullptr;
    ASSERT_EQ(color->GetOption(&option), S_OK);
    EXPECT_STREQ(option, "Mono");
    DWORD result = 0;
    EXPECT_EQ(color->SetOption("Auto", &result), S_FALSE);
    // The cast shows that the manager chose the plug-in class for this feature; a base-class
    // object would give null here.
    auto* kind = dynamic_cast<CFeature_PlugIn*>(manager_->FindFeature("PaperKind"));
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->IsMapped());
}

TEST_F(FeatureThroughManagerTest, EachPlugInFeatureMapsOntoTheCoreFeatureItsDescriptionNames) {
    ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW Map"));
    ASSERT_NO_FATAL_FAILURE(Start(u"KW Map"));
    std::vector<std::string> names;
    ASSERT_EQ(manager_->EnumFeatures(names), S_OK);
    size_t mapped = 0;
    size_t unmapped = 0;
    for (const std::string& feature : names) {
        Kwpf::DXDNODE node;
        if (description_->FindChildByValue(nullptr, &node, "*Feature:", feature.c_str()) != S_OK) {
            continue;  // a core or public feature
        }
        auto* plugIn = dynamic_cast<CFeature_PlugIn*>(manager_->FindFeature(feature.c_str()));
        ASSERT_NE(plugIn, nullptr) << feature;
        // Starts empty because a feature whose description has no "*PPDKeywordMap:" is expected to
        // report an empty core name. The call's result is not checked, so that case runs through
        // the same comparison.
        const char* expected = "";
        DWORD size = 0;
        description_->GetChildValue(&node, &expected, &size, "*PPDKeywordMap:", 0);
        EXPECT_STREQ(plugIn->GetCoreFeatureName(), expected) << feature;
        // An empty expected name counts as unmapped, a non-empty one as mapped.
        ++(*expected ? mapped : unmapped);
    }
    // The sample maps some features onto the PPD's and leaves the others alone.
    EXPECT_GT(mapped, 0u);
    // Without both checks the test would pass even if the loop had skipped every feature or met
    // only one of the two kinds.
    EXPECT_GT(unmapped, 0u);
}

}  // namespace
