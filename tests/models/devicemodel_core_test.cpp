// The core models over the sample PPD and GPD: features, options and attributes through the
// core's helper, the user features that favourites keep and the favourites themselves, and a
// helper that fails or breaks.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "coreprinters.h"
#include "model/devicemodel_core.h"
#include "settings/userregistry.h"
#include "testmachine.h"

namespace {

using Kwpf::CDeviceModel_Gpd;
using Kwpf::CDeviceModel_Ppd;

// The comparison is exact, including case.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Turns failure and a null answer into a text the tests do not expect of any feature, so a
// comparison fails with a readable message. It also copies the answer, which keeps it usable after
// later calls on the model.
std::string Option(Kwpf::CDeviceModel& model, const char* feature) {
    PCSTR option = nullptr;
    if (FAILED(model.GetOption(feature, &option)) || !option) {
        return "(failed)";
    }
    return option;
}

// Sends one pair and returns only the HRESULT. The result word SetOption fills is dropped, so a
// test that needs it must call the model directly.
HRESULT Set(Kwpf::CDeviceModel& model, const char* feature, const char* option) {
    const PRINT_FEATURE_OPTION pair = {feature, option};
    DWORD result = 0;
    return model.SetOption(&pair, &result);
}

// Owns the helpers and printer handles a test opens. The models are locals of the test bodies, so
// they are gone before TearDown releases the helpers they use.
class CoreModelTest : public KwTest::MachineTest {
protected:
    void TearDown() override {
        // A test installs one kind of printer, so the other helper pointer is still null here.
        if (ps_) {
            ps_->Release();
        }
        if (uni_) {
            uni_->Release();
        }
        for (HANDLE printer : printers_) {
            ClosePrinter(printer);
        }
    }

    // Returns the printer and leaves the helper in ps_. ASSERT macros cannot be used in a function
    // that returns a value, so a failure here does not stop the test; the first PPD test asserts
    // ps_ for that reason.
    HANDLE InstallPS() {
        EXPECT_TRUE(KwTest::InstallSamplePSPrinter(u"KW Core PS"));
        EXPECT_EQ(KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &ps_), S_OK);
        return Open(u"KW Core PS");
    }
    HANDLE InstallPCL() {
        EXPECT_TRUE(KwTest::InstallSamplePCLPrinter(u"KW Core PCL"));
        EXPECT_EQ(KwPlat::CreateUniCoreHelper(KwTest::SampleGPDPath(), nullptr, &uni_), S_OK);
        return Open(u"KW Core PCL");
    }
    // Takes the name by value because OpenPrinterW wants a pointer to writable text. The handle is
    // kept for TearDown, so tests must not close it themselves.
    HANDLE Open(std::u16string name) {
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        printers_.push_back(printer);
        return printer;
    }

    IPrintCoreHelperPS* ps_ = nullptr;
    IPrintCoreHelperUni* uni_ = nullptr;
    std::vector<HANDLE> printers_;
};

TEST_F(CoreModelTest, PpdModelAnswersThroughTheHelperWithAttributes) {
    InstallPS();
    ASSERT_NE(ps_, nullptr);
    CDeviceModel_Ppd model(ps_);

    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumFeatures(&list, &count), S_OK);
    // Copied at once, because list and count are reused by the next enumeration.
    const std::vector<std::string> features(list, list + count);
    EXPECT_TRUE(Contains(features, "PageSize"));
    EXPECT_TRUE(Contains(features, "OptionalTray"));
    ASSERT_EQ(model.EnumOptions("PageSize", &list, &count), S_OK);
    EXPECT_TRUE(Contains(std::vector<std::string>(list, list + count), "Letter"));

    // The PPD starts at A4, so the Letter read after the set can only come from the set.
    EXPECT_EQ(Option(model, "PageSize"), "A4");
    EXPECT_EQ(Set(model, "PageSize", "Letter"), S_OK);
    EXPECT_EQ(Option(model, "PageSize"), "Letter");

    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(model.GetFeatureAttribute("InputSlot", "DisplayName", &type, &data, &size), S_OK);
    // Type 6 goes with 16-bit text, which is why the data is read as char16_t. The group type
    // below is read as 8-bit text instead.
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"Paper Source");
    // This group is what marks a feature as installable. OptionalTray carries it, and
    // EnumUserFeatures leaves the feature out further down.
    ASSERT_EQ(model.GetFeatureAttribute("OptionalTray", "OpenGroupType", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "InstallableOptions");
    ASSERT_EQ(model.GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 8u);
    // Global attributes are the helper's answers as they are.
    DWORD helperType = 0;
    // The helper's interface takes a pointer to writable bytes and the model's a pointer to const
    // ones, so the two calls cannot share their variables.
    PBYTE helperData = nullptr;
    DWORD helperSize = 0;
    const HRESULT helperResult = ps_->GetGlobalAttribute("NickName", &helperType, &helperData, &helperSize);
    EXPECT_EQ(model.GetGlobalAttribute("NickName", &type, &data, &size), helperResult);

    // Installable options and the public view's names are no user features.
    std::vector<std::string> user;
    // InputSlot stays a user feature under its PPD name. The GPD's name for the source, InputBin,
    // is one of the public names and is left out in the GPD test.
    ASSERT_TRUE(model.EnumUserFeatures(user));
    EXPECT_TRUE(Contains(user, "PageSize"));
    EXPECT_TRUE(Contains(user, "InputSlot"));
    EXPECT_FALSE(Contains(user, "OptionalTray"));
    EXPECT_FALSE(Contains(user, "DuplexUnit"));
    EXPECT_FALSE(Contains(user, "Duplex"));
    EXPECT_FALSE(Contains(user, "Collate"));

    // The view of operations the core model does not implement.
    EXPECT_EQ(model.GetStoredValueState(0, "PageSize"), 3u);
    Kwpf::CDDAttribute view;
    EXPECT_EQ(model.GetRootKeywordValue("*ModelName:", view), E_FAIL);
}

// The GPD model enumerates and sets through its helper like the PPD model but fails every
// attribute asked here, and that changes which features count as the user's.
TEST_F(CoreModelTest, GpdModelAnswersWithoutAttributes) {
    InstallPCL();
    ASSERT_NE(uni_, nullptr);
    CDeviceModel_Gpd model(uni_);

    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumFeatures(&list, &count), S_OK);
    EXPECT_TRUE(Contains(std::vector<std::string>(list, list + count), "PaperSize"));
    // The core takes the GPD's own option name; the public model would call the same choice
    // "Landscape".
    EXPECT_EQ(Set(model, "Orientation", "LANDSCAPE_CC90"), S_OK);
    EXPECT_EQ(Option(model, "Orientation"), "LANDSCAPE_CC90");

    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(model.GetFeatureAttribute("PaperSize", "DisplayName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetOptionAttribute("PaperSize", "A4", "DisplayName", &type, &data, &size), E_FAIL);
    EXPECT_EQ(model.GetGlobalAttribute("MasterUnits", &type, &data, &size), E_FAIL);

    // Without attributes the installable options stay; the public names still go.
    std::vector<std::string> user;
    // The PPD test leaves OptionalTray out by its group type. A GPD model cannot ask for that
    // attribute, so the tray stays in the list and in saved favourites.
    ASSERT_TRUE(model.EnumUserFeatures(user));
    EXPECT_TRUE(Contains(user, "OptionalTray"));
    EXPECT_TRUE(Contains(user, "PaperSize"));
    for (const char* publicName : {"Orientation", "InputBin", "Duplex", "ColorMode"}) {
        EXPECT_FALSE(Contains(user, publicName)) << publicName;
    }
}

// Follows a favourite through the model: save writes the user features' options under a per-user
// key of the printer, and load reads them back and sets them one by one on the core.
TEST_F(CoreModelTest, FavouritesOfCoreOptionsPerUser) {
    HANDLE printer = InstallPCL();
    CDeviceModel_Gpd model(uni_);
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model.EnumOptions("MediaType", &list, &count), S_OK);
    // Two different options are needed, one to save and one to switch to, so that a load can be
    // told from no change. The check also guards the access to list[1].
    ASSERT_GE(count, 2u);
    const std::string chosen = list[1];
    const std::string other = list[0];
    ASSERT_EQ(Set(model, "MediaType", chosen.c_str()), S_OK);
    model.SaveFavoriteOptions(printer, u"Thick paper");

    std::u16string key;
    // The test builds the same key from the favourite's name and reads the values directly, so
    // saving is checked apart from loading.
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(key, u"Thick paper"));
    std::u16string stored;
    ASSERT_TRUE(Kwpf::ReadPrinterUserString(printer, key, u"MediaType", stored));
    // Values are stored as wide text under the feature's name, while the core's options are 8-bit,
    // hence the conversion before comparing.
    EXPECT_EQ(stored, Kwpf::Utf8ToWString(chosen));
    // What is stored follows EnumUserFeatures: the tray is kept for a GPD, and Orientation, a
    // public name, is not.
    EXPECT_TRUE(Kwpf::ReadPrinterUserString(printer, key, u"OptionalTray", stored));
    EXPECT_FALSE(Kwpf::ReadPrinterUserString(printer, key, u"Orientation", stored));

    // Moves away from the saved option first; without this the load below would prove nothing.
    ASSERT_EQ(Set(model, "MediaType", other.c_str()), S_OK);
    model.LoadFavoriteOptions(printer, u"Thick paper");
    EXPECT_EQ(Option(model, "MediaType"), chosen);

    // Another favourite name, an empty name or no printer read nothing.
    ASSERT_EQ(Set(model, "MediaType", other.c_str()), S_OK);
    model.LoadFavoriteOptions(printer, u"Other");
    model.LoadFavoriteOptions(printer, u"");
    model.LoadFavoriteOptions(nullptr, u"Thick paper");
    EXPECT_EQ(Option(model, "MediaType"), other);

    // A favourite holding an option the core refuses skips it.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer, key, u"MediaType", u"NoSuchMedia"));
    model.LoadFavoriteOptions(printer, u"Thick paper");
    EXPECT_EQ(Option(model, "MediaType"), other);
}

// The PPD counterpart of the test above: the model can ask for the group type here, so
// OptionalTray is missing from the key where the GPD model stored it.
TEST_F(CoreModelTest, PpdFavouritesLeaveOutInstallableOptions) {
    HANDLE printer = InstallPS();
    CDeviceModel_Ppd model(ps_);
    model.SaveFavoriteOptions(printer, u"Fav");
    std::u16string key;
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(key, u"Fav"));
    std::u16string stored;
    EXPECT_TRUE(Kwpf::ReadPrinterUserString(printer, key, u"PageSize", stored));
    EXPECT_EQ(stored, u"A4");
    EXPECT_FALSE(Kwpf::ReadPrinterUserString(printer, key, u"OptionalTray", stored));
    EXPECT_FALSE(Kwpf::ReadPrinterUserString(printer, key, u"Duplex", stored));

    // A value the PPD's features do not name is never read.
    ASSERT_TRUE(Kwpf::WritePrinterUserString(printer, key, u"PaperSize", u"Letter"));
    model.LoadFavoriteOptions(printer, u"Fav");
    EXPECT_EQ(Option(model, "PageSize"), "A4");
}

TEST_F(CoreModelTest, FailingCoreIsReportedNotFollowed) {
    InstallPS();
    CDeviceModel_Ppd model(ps_);
    // The forced failure lasts until ResetCoreControls. E_UNEXPECTED is chosen apart from the
    // model's own E_FAIL, so it shows that the core's code is passed on unchanged.
    ASSERT_TRUE(KwPlat::SetCoreFailure(ps_, E_UNEXPECTED));
    PCSTR option = "(unchanged)";
    EXPECT_EQ(model.GetOption("PageSize", &option), E_UNEXPECTED);
    EXPECT_STREQ(option, "(unchanged)");
    EXPECT_EQ(Set(model, "PageSize", "Letter"), E_UNEXPECTED);
    KwPlat::ResetCoreControls(ps_);
    // Still A4: the set that failed has left nothing behind in the core.
    EXPECT_EQ(Option(model, "PageSize"), "A4");

    // No helper bound: every helper-backed operation fails.
    CDeviceModel_Ppd unbound(nullptr);
    PCSTR* list = nullptr;
    DWORD count = 0;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(unbound.EnumFeatures(&list, &count), E_FAIL);
    EXPECT_EQ(unbound.GetOption("PageSize", &option), E_FAIL);
    EXPECT_EQ(Set(unbound, "PageSize", "A4"), E_FAIL);
    EXPECT_EQ(unbound.GetFeatureAttribute("PageSize", "DisplayName", &type, &data, &size), E_FAIL);
    std::vector<std::string> user;
    EXPECT_FALSE(unbound.EnumUserFeatures(user));
    // A model made without a helper works as soon as one is bound. Nothing remembers the earlier
    // failures, so the container can create first and bind later.
    unbound.BindPsHelper(ps_);
    EXPECT_EQ(Option(unbound, "PageSize"), "A4");
    unbound.BindUniHelper(nullptr);  // the PPD model ignores a Unidrv helper
    EXPECT_EQ(Option(unbound, "PageSize"), "A4");
}

// A PostScript helper whose answers the test decides; it counts the attribute calls and can be
// made to throw, as a broken core would.
class ScriptedHelper : public IPrintCoreHelperPS {
public:
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Test objects live on the stack, so the count is not kept and Release must not delete. Any
    // number of AddRef and Release calls from a model is harmless.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // With fail set it throws before it writes anything. With nullOption set it reports success
    // but hands back null, a case the model has to catch by itself.
    STDMETHODIMP GetOption(const DEVMODEW*, DWORD, PCSTR, PCSTR* option) override {
        if (fail) throw std::runtime_error("core fault");
        if (option) *option = nullOption ? nullptr : "Yes";
        return S_OK;
    }
    STDMETHODIMP SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override {
        if (fail) throw std::runtime_error("core fault");
        return S_OK;
    }
    STDMETHODIMP EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**,
                                DWORD*) override {
        return E_NOTIMPL;
    }
    // The list is static because the caller reads it after this call has returned. It holds one
    // synthesised name, one public name and one plain PPD feature.
    STDMETHODIMP EnumFeatures(PCSTR** list, DWORD* count) override {
        if (fail) throw std::runtime_error("core fault");
        static PCSTR features[] = {"%CustomPageSize", "Copies", "PageSize"};
        *list = features;
        *count = 3;
        return S_OK;
    }
    STDMETHODIMP EnumOptions(PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFontSubstitution(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetFontSubstitution(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID, LPVOID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetGlobalAttribute(PCSTR, DWORD*, PBYTE*, DWORD*) override { return E_NOTIMPL; }
    // Counts the call before answering, so a test can tell a helper's answer from one the model
    // made itself. The size includes the terminator: "Helper" gives 7.
    STDMETHODIMP GetFeatureAttribute(PCSTR, PCSTR, DWORD* type, PBYTE* data, DWORD* size) override {
        ++attributeCalls;
        static BYTE text[] = "Helper";
        *type = 5;
        *data = text;
        *size = sizeof(text);
        return S_OK;
    }
    // Counts as well but refuses, so an option attribute that comes back as S_OK cannot have come
    // from here.
    STDMETHODIMP GetOptionAttribute(PCSTR, PCSTR, PCSTR, DWORD*, PBYTE*, DWORD*) override {
        ++attributeCalls;
        return E_INVALIDARG;
    }

    // Makes GetOption, SetOptions and EnumFeatures throw. The attribute calls do not look at it.
    bool fail = false;
    bool nullOption = false;
    int attributeCalls = 0;
};

// For a name that starts with "%", the model answers DisplayName by widening the keyword itself
// and does not ask the helper.
TEST(CoreModelScriptedTest, SynthesisedFeaturesAreNamedByTheirKeyword) {
    ScriptedHelper helper;
    CDeviceModel_Ppd model(&helper);
    // Type and size start at 77 so that a write to either would show.
    DWORD type = 77;
    const BYTE* data = nullptr;
    DWORD size = 77;
    ASSERT_EQ(model.GetFeatureAttribute("%CustomPageSize", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"%CustomPageSize");
    EXPECT_EQ(type, 77u);  // type and size are not written for these names
    EXPECT_EQ(size, 77u);
    // For an option it is the option keyword that is widened, spaces and digits included. The
    // feature name decides that the rule applies.
    ASSERT_EQ(model.GetOptionAttribute("%CustomPageSize", "w l 0 0 ShortEdge", "DisplayName", &type, &data, &size),
              S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"w l 0 0 ShortEdge");
    EXPECT_EQ(helper.attributeCalls, 0);

    // Other names and attributes go to the helper; a keyword that does not widen too.
    ASSERT_EQ(model.GetFeatureAttribute("PageSize", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "Helper");
    // Only DisplayName is answered by the model; another attribute of the same synthesised feature
    // still reaches the helper.
    ASSERT_EQ(model.GetFeatureAttribute("%CustomPageSize", "OpenGroupType", &type, &data, &size), S_OK);
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // \x9F and e together would be read as one number. The name holds bytes outside ASCII, so it
    // is not widened and the helper is asked.
    ASSERT_EQ(model.GetFeatureAttribute("%Gr\xC3\xB6\xC3\x9F" "e", "DisplayName", &type, &data, &size), S_OK);
    // The three calls are PageSize, the group type and the name that does not widen. The two
    // answers made by the model added none.
    EXPECT_EQ(helper.attributeCalls, 3);
}

// Two kinds of breakage end in E_FAIL: success with a null answer, and an exception out of the
// helper. Exceptions must stop in the model and not reach its callers.
TEST(CoreModelScriptedTest, AHelperThatBreaksIsAnError) {
    ScriptedHelper helper;
    CDeviceModel_Ppd model(&helper);
    helper.nullOption = true;
    PCSTR option = "(unchanged)";
    EXPECT_EQ(model.GetOption("Copies", &option), E_FAIL);  // a success without an answer
    EXPECT_STREQ(option, "(unchanged)");

    helper.nullOption = false;
    // From here the helper throws on each option, set and feature list call. The calls below cover
    // each path into it, so each needs its own guard in the model.
    helper.fail = true;
    EXPECT_EQ(model.GetOption("Copies", &option), E_FAIL);
    EXPECT_EQ(model.GetOptionFromDevmode(nullptr, 0, "Copies", &option), E_FAIL);
    EXPECT_EQ(Set(model, "Copies", "2"), E_FAIL);
    const PRINT_FEATURE_OPTION pair = {"Copies", "2"};
    DWORD written = 0;
    DWORD result = 0;
    EXPECT_EQ(model.SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &result), E_FAIL);
    PCSTR* list = nullptr;
    DWORD count = 0;
    EXPECT_EQ(model.EnumFeatures(&list, &count), E_FAIL);
    std::vector<std::string> user;
    EXPECT_FALSE(model.EnumUserFeatures(user));
    // The handle is made up and opened nowhere. The feature list fails first, so there is nothing
    // to write to it.
    model.SaveFavoriteOptions(reinterpret_cast<HANDLE>(1), u"Any");  // nothing to save, no crash
}

}  // namespace
