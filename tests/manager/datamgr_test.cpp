// The data manager over a real device model manager, constraint engine, layout index and
// resource libraries: forwards, the PostScript memory redirect to the driver core and the
// picture lists.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <kwplat/control.h>

#include <functional>
#include <utility>

#include "constraints/cstaction.h"
#include "constraints/cstmessage.h"
#include "datamgrfixture.h"
#include "model/cstresult.h"

namespace {

using KwMgrTest::DataMgrFixture;
using Strings = std::vector<std::string>;

// The driver core's user-interface interface: records every SetOptions call.
class FakeCoreUI : public IPrintCoreUI2 {
public:
    // The object and the result word are kept as the pointers that came in, so that a test can
    // tell whose they were. The result pointer is only compared later, as what it points to may be
    // gone by then.
    struct Call {
        POEMUIOBJ object;
        DWORD flags;
        std::vector<char> buffer;
        DWORD length;
        DWORD* result;
    };

    // Refuses every interface and clears the out pointer, as COM asks of a failed query.
    STDMETHOD(QueryInterface)(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object is a member of the fixture: its life ends with the
    // test, not with the last Release.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(SetOptions)(POEMUIOBJ object, DWORD flags, PCSTR buffer, DWORD length, DWORD* result) override {
        // The whole 64-byte buffer, to see that nothing lies behind the value's two NULs.
        calls.push_back({object, flags, std::vector<char>(buffer, buffer + 64), length, result});
        // Written whatever the answer is, so a test that sets a failure still gets a result word.
        if (result) *result = resultWord;
        return answer;
    }

    std::vector<Call> calls;
    HRESULT answer = S_OK;
    // A value other than the zero the tests start with, which shows that the word was really
    // passed through.
    DWORD resultWord = SETOPTIONS_RESULT_CONFLICT_RESOLVED;
};

// Puts the fake core under the data manager of the base fixture. The tests then compare three
// places: what dm_ answers, what manager_ holds and what core_ was called with.
class DataMgrTest : public DataMgrFixture {
protected:
    void SetUp() override {
        DataMgrFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before dm_ is used.
        if (HasFatalFailure()) return;
        dm_.SetCoreUI(&core_, uiObject_);
    }

    // Reads from the manager itself and not through dm_, so a test sees where a write has landed.
    std::string Current(const std::string& feature) {
        std::string option;
        manager_.GetOptionString(feature, option);
        return option;
    }

    FakeCoreUI core_;
    // Lends its address only. The fake compares the object pointer and never looks behind it, so
    // any distinct address will do.
    int sheet_ = 0;
    POEMUIOBJ uiObject_ = reinterpret_cast<POEMUIOBJ>(&sheet_);
};

// The steps build on each other: the region set to Imperial at the start decides the macro's
// answer further down, and is put back to Metric before the resolve, which needs a change to work
// on.
TEST_F(DataMgrTest, ForwardsReachTheBoundServices) {
    EXPECT_EQ(dm_.GetDeviceModelMgr(), &manager_);
    EXPECT_EQ(dm_.GetCstHandler(), cst_.get());
    EXPECT_EQ(dm_.GetLayoutHandler(), &layout_);
    EXPECT_EQ(dm_.GetResourceHandler(), resources_.get());

    // Manager: reads and writes land in the model.
    EXPECT_EQ(dm_.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
    EXPECT_EQ(Current("RegionalPaperSetting"), "Imperial");
    std::string option;
    // A failure of the manager comes back as it is.
    EXPECT_EQ(dm_.GetOptionString("NoSuchFeature", option), E_FAIL);
    Strings viaDm, viaMgr;
    EXPECT_EQ(dm_.EnumFeatures(viaDm), S_OK);
    EXPECT_EQ(manager_.EnumFeatures(viaMgr), S_OK);
    EXPECT_EQ(viaDm, viaMgr);
    EXPECT_EQ(dm_.GetPrinterHandle(), printer_);

    // Layout.
    std::string feature;
    ASSERT_TRUE(dm_.GetFeature("CMB_T003_PaperSize", feature));
    EXPECT_EQ(feature, "PaperSize");
    // Compared with the layout index's own answer, so the test does not depend on the numbers
    // behind the types.
    EXPECT_EQ(dm_.GetLayoutTypeID("CMB_T003_PaperSize"), layout_.GetLayoutTypeID("CMB_T003_PaperSize"));
    std::u16string section, direct;
    EXPECT_TRUE(dm_.GetResourceSection("String", section));
    EXPECT_TRUE(layout_.GetDefaultResourceDll("String", direct));
    EXPECT_EQ(section, direct);
    // Two empty texts would also be equal, so this makes the comparison above mean something.
    EXPECT_FALSE(section.empty());

    // Resources: the default string libraries of the manager's description.
    std::u16string text;
    ASSERT_TRUE(dm_.LoadString(1201, text));
    EXPECT_EQ(text, u"Output Colour");
    std::u16string fromDlls;
    // The section read from the layout above is the list of libraries to search, so this joins the
    // layout and the resource forwards.
    ASSERT_TRUE(dm_.LoadStringFromDlls(section, 1203, fromDlls));
    EXPECT_EQ(fromDlls, u"Black and White");

    // Constraints: the engine answers over the committed settings.
    std::vector<std::string> options;
    ASSERT_TRUE(dm_.EvaluateMacro("@CM_PreviewPicture", "", options));
    EXPECT_EQ(options, (Strings{"1502", "1503"}));  // the regional setting set above
    Kwpf::CFinalSolutionsInfo solutions;
    ASSERT_EQ(dm_.SetOptionString("RegionalPaperSetting", "Metric"), S_OK);
    ASSERT_TRUE(dm_.ResolveWithLayoutRules(0, 0, "RegionalPaperSetting", "Imperial", solutions));
    // The change of region brings the change of units with it as a proposal; the next line sees
    // that the model still has the old value.
    EXPECT_TRUE(solutions.HasSolution("Units", "Inches"));
    EXPECT_EQ(Current("Units"), "Millimeter");  // a resolve writes nothing
    // Without stapling, so that only the paper-switch rule constrains the tray (stapling by
    // default dims the trays that cannot feed it).
    ASSERT_EQ(dm_.SetOptionString("Staple", "None"), S_OK);
    ASSERT_EQ(dm_.SetOptionString("SwitchPaperSize", "On"), S_OK);
    // Asked for after the last two writes, so that the states take them into account.
    dm_.RefreshFeatureStates();
    EXPECT_EQ(dm_.GetFeatureState("InputSlot"), cst_->GetFeatureState("InputSlot"));
    Kwpf::CCstOptionsInfo constrained;
    EXPECT_TRUE(dm_.GetConstrainedOptions(0, 0, "InputSlot", constrained));
    // ASSERT, since the next line reads the first element.
    ASSERT_FALSE(constrained.GetList().empty());
    EXPECT_EQ(constrained.GetList()[0].option, "TRAY2");
    Kwpf::CWhyCstInfo why;
    dm_.GetWhyConstrained(0, 0, "InputSlot", "TRAY2", why);
    EXPECT_EQ(why.GetActionKind(), Kwpf::CAK_NOTALLOW);
}

// The 16 bytes of "%PSMemory" and "4096" as one double-NUL-ended list.
const char kPSMemory4096[] = "%PSMemory\0" "4096\0";

TEST_F(DataMgrTest, PSMemoryGoesToTheCoreNotTheModel) {
    const std::string before = Current("UsedPSMemory");
    ASSERT_FALSE(before.empty());
    // With 4096 already in the model, the last check could not tell an untouched setting from a
    // written one.
    ASSERT_NE(before, "4096");
    EXPECT_EQ(dm_.SetOptionString("UsedPSMemory", "4096"), S_OK);
    ASSERT_EQ(core_.calls.size(), 1u);
    const FakeCoreUI::Call& call = core_.calls[0];
    EXPECT_EQ(call.object, uiObject_);
    EXPECT_EQ(call.flags, static_cast<DWORD>(SETOPTIONS_FLAG_KEEP_CONFLICT));
    // "%PSMemory" and its NUL take 10 bytes, "4096" takes 4, and the two NULs that end the list
    // make 16.
    EXPECT_EQ(call.length, 16u);
    EXPECT_EQ(std::memcmp(call.buffer.data(), kPSMemory4096, 16), 0);
    for (size_t i = 16; i < call.buffer.size(); ++i) EXPECT_EQ(call.buffer[i], 0) << i;
    EXPECT_NE(call.result, nullptr);  // a scratch word of the data manager's own
    EXPECT_EQ(Current("UsedPSMemory"), before);
}

// The three setters that take a result word must hand the caller's own pointer to the core and not
// a copy filled in later, so the address is compared as well as the value.
TEST_F(DataMgrTest, EachRedirectingSetterPassesTheCallersResultWord) {
    struct Case {
        const char* name;
        std::function<HRESULT(DWORD*)> set;
    };
    const PRINT_FEATURE_OPTION pair{"UsedPSMemory", "4096"};
    const Case cases[] = {
        {"SetOption", [&](DWORD* r) { return dm_.SetOption("UsedPSMemory", "4096", r); }},
        {"SetOptionPair", [&](DWORD* r) { return dm_.SetOptionPair(&pair, r); }},
        {"SetOptions", [&](DWORD* r) {
             // Starts at a value the call would not give, so that the 1 must have been written by
             // it, even though the manager is not used.
             DWORD written = 99;
             HRESULT hr = dm_.SetOptions(nullptr, 0, TRUE, &pair, 1, &written, r);
             EXPECT_EQ(written, 1u);
             return hr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own calls; without this the second would find two.
        core_.calls.clear();
        DWORD result = 0;
        EXPECT_EQ(c.set(&result), S_OK);
        ASSERT_EQ(core_.calls.size(), 1u);
        EXPECT_EQ(core_.calls[0].result, &result);
        EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
        EXPECT_EQ(std::memcmp(core_.calls[0].buffer.data(), kPSMemory4096, 16), 0);
    }
    // The core's failure comes back unchanged.
    core_.answer = E_ACCESSDENIED;
    EXPECT_EQ(dm_.SetOptionString("UsedPSMemory", "1024"), E_ACCESSDENIED);
}

// The first pair decides for the whole call. With the memory first, only that pair is sent to the
// core and the rest is dropped; with another feature first, everything goes to the manager, the
// memory pair included.
TEST_F(DataMgrTest, SetOptionsLooksOnlyAtTheFirstPair) {
    const PRINT_FEATURE_OPTION memoryFirst[] = {{"UsedPSMemory", "2048"}, {"RegionalPaperSetting", "Imperial"}};
    DWORD written = 0, result = 0;
    EXPECT_EQ(dm_.SetOptions(nullptr, 0, TRUE, memoryFirst, 2, &written, &result), S_OK);
    ASSERT_EQ(core_.calls.size(), 1u);
    // Skips the 10 bytes of "%PSMemory" and its NUL; the text then ends at the value's own NUL.
    EXPECT_EQ(std::string(core_.calls[0].buffer.data() + 10), "2048");
    EXPECT_EQ(Current("RegionalPaperSetting"), "Metric");  // the second pair is not set

    core_.calls.clear();
    const PRINT_FEATURE_OPTION otherFirst[] = {{"RegionalPaperSetting", "Imperial"}, {"UsedPSMemory", "2048"}};
    // Separate words for the second call, so that its count can be compared with that of the
    // first.
    DWORD viaMgrWritten = 0, viaMgrResult = 0;
    HRESULT hr = dm_.SetOptions(nullptr, 0, TRUE, otherFirst, 2, &written, &result);
    EXPECT_TRUE(core_.calls.empty());
    // The whole call went to the manager: the same call there answers the same.
    EXPECT_EQ(manager_.SetOptions(nullptr, 0, TRUE, otherFirst, 2, &viaMgrWritten, &viaMgrResult), hr);
    EXPECT_EQ(viaMgrWritten, written);
}

// Only the setters that take narrow text redirect. Through these two the same feature is written
// to the model, the integer as its decimal text.
TEST_F(DataMgrTest, WideAndIntegerSettersDoNotRedirect) {
    EXPECT_EQ(dm_.SetOptionW("UsedPSMemory", u"1024"), S_OK);
    EXPECT_EQ(Current("UsedPSMemory"), "1024");
    EXPECT_EQ(dm_.SetOptionInt("UsedPSMemory", 768), S_OK);
    EXPECT_EQ(Current("UsedPSMemory"), "768");
    EXPECT_TRUE(core_.calls.empty());
}

TEST_F(DataMgrTest, PSMemoryValuesThatDoNotFitAndAMissingCoreAreRefused) {
    const std::string before = Current("UsedPSMemory");
    // 52 bytes still leave room for the two NULs that end the list.
    const std::string longest(52, '7');
    // The list is built in 64 bytes: 10 for the key with its NUL, 52 for the value and 2 NULs at
    // the end fill it exactly.
    DWORD result = 0;
    EXPECT_EQ(dm_.SetPSMemory(longest, &result), S_OK);
    ASSERT_EQ(core_.calls.size(), 1u);
    EXPECT_EQ(core_.calls[0].length, 64u);
    EXPECT_EQ(std::string(core_.calls[0].buffer.data() + 10, 52), longest);

    core_.calls.clear();
    // One byte more would need 65. The value is refused whole and not shortened, and the core is
    // not called, which holds for the setter below as well.
    EXPECT_EQ(dm_.SetPSMemory(std::string(53, '7'), &result), E_INVALIDARG);
    EXPECT_EQ(dm_.SetOptionString("UsedPSMemory", std::string(200, '7')), E_INVALIDARG);
    EXPECT_TRUE(core_.calls.empty());

    // A data manager with a manager but no core. The memory setting then fails and is not written
    // to the model instead, as the last check shows.
    Kwpf::CDataMgr bare;
    bare.SetDeviceModelMgr(&manager_);
    EXPECT_EQ(bare.SetOptionString("UsedPSMemory", "4096"), E_UNEXPECTED);
    EXPECT_EQ(Current("UsedPSMemory"), before);
}

TEST_F(DataMgrTest, FeaturePicturesExpandAMacroInTheSecondText) {
    // The entry put in beforehand shows that the call appends to the caller's list and does not
    // replace it.
    Strings list{"kept"};
    ASSERT_EQ(dm_.GetFeatureAttributeList("PreviewPicture", "*Bitmap:", list), S_OK);
    EXPECT_EQ(list, (Strings{"kept", "kwmf4500lay.dll", "1501"}));
    // The macro follows the committed settings; the first of several answers is used.
    ASSERT_EQ(manager_.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
    // Cleared before each call, since the results would otherwise pile up.
    list.clear();
    ASSERT_EQ(dm_.GetFeatureBitmapList("PreviewPicture", "*Bitmap:", list), S_OK);
    // The macro answers 1502 and 1503 for Imperial, and only the first is taken. Under Metric the
    // same attribute gave 1501 above.
    EXPECT_EQ(list, (Strings{"kwmf4500lay.dll", "1502"}));
    list.clear();
    ASSERT_EQ(dm_.GetFeatureAttributeList("PreviewPicture", "*Bitmap2:", list), S_OK);
    EXPECT_EQ(list, (Strings{"kwmf4500lay.dll", "1510"}));
    // A feature without the attribute fails as the manager does.
    list.clear();
    Strings direct;
    // Compared with the manager's own code, so the test does not fix which failure it is.
    EXPECT_EQ(dm_.GetFeatureAttributeList("Units", "*Bitmap:", list),
              manager_.GetFeatureAttributeList("Units", "*Bitmap:", direct));
    EXPECT_TRUE(list.empty());
}

// Both the code and the list have to match the manager's, so this holds whether or not a feature
// has the attribute.
TEST_F(DataMgrTest, FeatureLevelIconGoesToTheManagerUnchanged) {
    for (const char* feature : {"PreviewPicture", "FinisherStaple"}) {
        SCOPED_TRACE(feature);
        Strings viaDm, viaMgr;
        EXPECT_EQ(dm_.GetFeatureAttributeList(feature, "*Icon:", viaDm),
                  manager_.GetFeatureAttributeList(feature, "*Icon:", viaMgr));
        EXPECT_EQ(viaDm, viaMgr);
    }
}

TEST_F(DataMgrTest, OptionPicturesSplitAtTheFirstEquals) {
    struct Case {
        const char* feature;
        const char* option;
        const char* attribute;
        Strings list;
    };
    // Each row expects two texts, the library and the picture's id. The region is still Metric
    // here, as nothing in this test sets it.
    const Case cases[] = {
        {"PreviewPicture", "Normal", "*Bitmap:", {"kwmf4500lay.dll", "1501"}},
        {"PreviewPicture", "Normal", "*Icon:", {"kwmf4500lay.dll", "1501"}},
        {"FinisherStaple", "Off", "*Icon:", {"kwmf4500lay.dll", "1500"}},
        // A macro that yields nothing leaves the text as it is.
        {"PreviewPicture", "Empty", "*Bitmap:", {"kwmf4500lay.dll", "@CM_PreviewPictureNone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " " + c.option + " " + c.attribute);
        // A new list for each row, because the call appends.
        Strings list;
        EXPECT_EQ(dm_.GetOptionAttributeList(c.feature, c.option, c.attribute, list), S_OK);
        EXPECT_EQ(list, c.list);
    }
    // An option without the attribute fails and appends nothing.
    Strings list;
    // Any failure will do here; what counts is that no half of a pair is left in the list.
    EXPECT_TRUE(FAILED(dm_.GetOptionAttributeList("PreviewPicture", "Empty", "*Icon:", list)));
    EXPECT_TRUE(list.empty());
    // Other attributes are the manager's answer.
    Strings viaDm, viaMgr;
    EXPECT_EQ(dm_.GetOptionAttributeList("FinisherStaple", "Off", "*rcNameID:", viaDm),
              manager_.GetOptionAttributeList("FinisherStaple", "Off", "*rcNameID:", viaMgr));
    EXPECT_EQ(viaDm, viaMgr);
}

// A constraint handler that a control attaches: forwards to an engine and records the actions
// asked for; it can be told to make none.
class RecordingHandler : public Kwpf::ICstHandler {
public:
    // The inner handler is borrowed and must outlive this one.
    explicit RecordingHandler(Kwpf::ICstHandler* inner) : inner_(inner) {}
    bool GetConstrainedFeatures(ULONG_PTR c, DWORD c2, Kwpf::CCstFeaturesInfo& f) override {
        return inner_->GetConstrainedFeatures(c, c2, f);
    }
    bool GetConstrainedOptions(ULONG_PTR c, DWORD c2, const std::string& f, Kwpf::CCstOptionsInfo& o) override {
        return inner_->GetConstrainedOptions(c, c2, f, o);
    }
    bool GetWhyConstrainedEx(ULONG_PTR c, DWORD c2, const std::string& f, const std::string& v,
                             Kwpf::CWhyCstInfo& why, bool clear) override {
        return inner_->GetWhyConstrainedEx(c, c2, f, v, why, clear);
    }
    bool GetWhyConstrainedTracingMacros(ULONG_PTR c, DWORD c2, const std::string& f, const std::string& v,
                                        Kwpf::CWhyCstInfo& why) override {
        return inner_->GetWhyConstrainedTracingMacros(c, c2, f, v, why);
    }
    bool Resolve(ULONG_PTR c, DWORD c2, const std::string& f, const std::string& v,
                 Kwpf::CFinalSolutionsInfo& s) override {
        return inner_->Resolve(c, c2, f, v, s);
    }
    void RefreshFeatureStates() override { inner_->RefreshFeatureStates(); }
    int GetFeatureState(const std::string& f) override { return inner_->GetFeatureState(f); }
    bool EvaluateMacro(const std::string& e, const std::string& f, std::vector<std::string>& o) override {
        return inner_->EvaluateMacro(e, f, o);
    }
    Kwpf::CConstraintAction* CreateAction(const std::string& f, const std::string& v, Kwpf::CWhyCstInfo& why) override {
        // Recorded before makeNone is looked at, so a request that gets no action can still be
        // seen by the test.
        created.emplace_back(f, v);
        // A null answer stands for a handler that cannot make the action; the data manager must
        // then report no change.
        return makeNone ? nullptr : inner_->CreateAction(f, v, why);
    }
    Kwpf::CCstDMM* GetCstDMM() override { return inner_->GetCstDMM(); }
    bool IsResolvableAction(int kind) override { return inner_->IsResolvableAction(kind); }

    // Feature and option of each request, in the order they came.
    std::vector<std::pair<std::string, std::string>> created;
    bool makeNone = false;

private:
    Kwpf::ICstHandler* inner_;
};

// Adds a second constraint engine, as a control would bring its own, and wraps it in the recorder.
// A test can then tell that a change went through the handler it passed and not through the one
// bound to dm_.
class DataMgrChangeTest : public DataMgrTest {
protected:
    void SetUp() override {
        DataMgrTest::SetUp();
        if (HasFatalFailure()) return;
        // The platform keeps the message boxes outside the fixture, so they are cleared before and
        // after each test; one left over would fail a check that none was shown.
        KwPlat::ClearMessageBoxes();
        // Built over the same manager as dm_, so that what its actions write is what dm_ and
        // Current read.
        control_.reset(Kwpf::CCstHandler::Create(description_, &manager_));
        ASSERT_NE(control_, nullptr);
        attached_ = std::make_unique<RecordingHandler>(control_.get());
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        DataMgrTest::TearDown();
    }
    // The ASSERT leaves only this helper, not the test that calls it; the failure is still
    // reported with the feature and option.
    void Set(const std::string& feature, const std::string& option) {
        ASSERT_EQ(manager_.SetOptionString(feature, option), S_OK) << feature << "." << option;
    }

    // Declared before attached_, which points to it, so it is destroyed after it.
    std::unique_ptr<Kwpf::CCstHandler> control_;  // the engine of the calling control
    std::unique_ptr<RecordingHandler> attached_;
};

// Three ways to ask for the same change, which must end alike: the region is written, the units
// follow it, and nothing is shown, since no rule refuses it.
TEST_F(DataMgrChangeTest, SilentChangeWritesTheRequestAndItsConsequences) {
    struct Case {
        const char* name;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"ChangeOption", [&] {
             Kwpf::CCstMessageCreator creator(&dm_, u"", nullptr);
             return dm_.ChangeOption("RegionalPaperSetting", "Imperial", attached_.get(), &creator);
         }},
        {"ChangeOptionSilently",
         [&] { return dm_.ChangeOptionSilently("RegionalPaperSetting", "Imperial", attached_.get()); }},
        {"ChangeOptionDefault",
         [&] { return dm_.ChangeOptionDefault("RegionalPaperSetting", "Imperial", attached_.get(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are put back, as the case before has left Imperial and Inches; without
        // that the later cases would pass with nothing changed.
        Set("RegionalPaperSetting", "Metric");
        Set("Units", "Millimeter");
        attached_->created.clear();
        EXPECT_TRUE(c.change());
        EXPECT_EQ(Current("RegionalPaperSetting"), "Imperial");
        // Not asked for by the test: the constraint on the region brought it along.
        EXPECT_EQ(Current("Units"), "Inches");
        // The control's handler made the action.
        ASSERT_EQ(attached_->created.size(), 1u);
        EXPECT_EQ(attached_->created[0], std::make_pair(std::string("RegionalPaperSetting"), std::string("Imperial")));
        EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    }
}

TEST_F(DataMgrChangeTest, RefusedChangeWritesNothing) {
    Set("Staple", "None");  // only the paper-switch rule refuses the tray, with its message
    // With this on, TRAY2 is a constrained option of the tray, so the change below is refused.
    Set("SwitchPaperSize", "On");
    const std::string before = Current("InputSlot");
    // The silent form answers false and shows nothing; the default form below refuses the same
    // change but tells the user.
    EXPECT_FALSE(dm_.ChangeOptionSilently("InputSlot", "TRAY2", attached_.get()));
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    // The default creator shows the refusal over the caller's window.
    HWND parent = CreateWindowExW(0, u"#32770", u"KW Sheet", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // Queued before the call, because the box is opened and answered inside it.
    KwPlat::QueueMessageBoxAnswer(IDOK);
    EXPECT_FALSE(dm_.ChangeOptionDefault("InputSlot", "TRAY2", attached_.get(), parent));
    EXPECT_EQ(Current("InputSlot"), before);
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // The box must belong to the window the caller passed, so that it stands over the right one.
    EXPECT_EQ(boxes[0].owner, static_cast<void*>(parent));
    // The caption comes from the string libraries of the layout's default section.
    EXPECT_FALSE(boxes[0].caption.empty());
    DestroyWindow(parent);
}

TEST_F(DataMgrChangeTest, IntegerChangesAskForTheDecimalText) {
    // The number 1536 is asked for as the text "1536" and, with no rule against it, written.
    EXPECT_TRUE(dm_.ChangeOptionIntDefault("UsedPSMemory", 1536, attached_.get(), nullptr));
    EXPECT_EQ(Current("UsedPSMemory"), "1536");
    // From here on the handler makes no action, so only the text asked for can be checked, not a
    // value written.
    attached_->makeNone = true;
    EXPECT_FALSE(dm_.ChangeOptionInt("UsedPSMemory", -7, attached_.get(), nullptr));
    // The change to 1536 and the one to -7; the second shows that the sign is kept in the text.
    ASSERT_EQ(attached_->created.size(), 2u);
    EXPECT_EQ(attached_->created[1].second, "-7");
    // No action, no change.
    EXPECT_FALSE(dm_.ChangeOption("UsedPSMemory", "3", attached_.get(), nullptr));
    EXPECT_FALSE(dm_.ChangeOptionSilently("UsedPSMemory", "3", attached_.get()));
    // Still the value of the first change: none of the three requests without an action has
    // touched the model.
    EXPECT_EQ(Current("UsedPSMemory"), "1536");
    EXPECT_TRUE(core_.calls.empty());  // the engine writes the model, not the core
}

}  // namespace
