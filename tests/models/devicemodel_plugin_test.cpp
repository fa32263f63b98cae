// The plug-in model over the sample description: features, options, attributes, display names
// and texts from the resource libraries, fixed paper answers, keyword views, device fonts and
// the forwarding of settings to the settings object.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "description/ddattribute.h"
#include "description/dxdloader.h"
#include "model/devicemodel_plugin.h"
#include "sampleprinter.h"
#include "testmachine.h"

// For places where the kind of failure is not fixed: any failing HRESULT passes. Where callers may
// rely on one code, the tests compare with that code. The text of the expression is added because
// EXPECT_TRUE would print only the FAILED test.
#define EXPECT_FAILED(expr) EXPECT_TRUE(FAILED(expr)) << #expr

namespace {

using Kwpf::CDeviceModel_PlugIn;
using Kwpf::DXDNODE;

// One attribute answer. The result starts as a failure, so an answer never filled in cannot pass
// for a success. The data pointer belongs to the model and must not be used after the model is
// gone.
struct Answer {
    HRESULT hr = E_UNEXPECTED;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;

    // Reads up to the terminator and ignores the size, so it suits only text that ends in a 16-bit
    // zero. A missing answer becomes "(null)", which no test expects.
    std::u16string Wide() const { return data ? std::u16string(reinterpret_cast<const char16_t*>(data)) : u"(null)"; }
    std::string Narrow() const { return data ? std::string(reinterpret_cast<const char*>(data)) : "(null)"; }
};

// Builds one plug-in model over an installed sample printer. The helpers below wrap the attribute
// calls, each with a fresh Answer, so nothing from an earlier call can be taken for the present
// one.
class PlugInModelTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Plug-In", "KW-MF4500"));
        std::u16string name = u"KW Plug-In";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        // The loader keeps the description: TearDown does not delete it, and the fixture only
        // borrows the pointer.
        description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
        // The private part is null, so these tests work on the description and not on stored
        // settings.
        model_ = std::make_unique<CDeviceModel_PlugIn>(description_, nullptr, printer_);
    }
    void TearDown() override {
        // The model was built on the printer handle, so it goes before the handle is closed.
        model_.reset();
        ClosePrinter(printer_);
    }

    Answer Feature(const char* feature, const char* attribute) {
        Answer a;
        a.hr = model_->GetFeatureAttribute(feature, attribute, &a.type, &a.data, &a.size);
        return a;
    }
    Answer OptionAttr(const char* feature, const char* option, const char* attribute) {
        Answer a;
        a.hr = model_->GetOptionAttribute(feature, option, attribute, &a.type, &a.data, &a.size);
        return a;
    }
    Answer Global(const char* attribute) {
        Answer a;
        a.hr = model_->GetGlobalAttribute(attribute, &a.type, &a.data, &a.size);
        return a;
    }
    // The null parent makes the search start at the root of the description. A feature that is not
    // found is reported with its name, but the node is still returned.
    DXDNODE Node(const char* feature) {
        DXDNODE node;
        EXPECT_EQ(description_->FindChildByValue(nullptr, &node, "*Feature:", feature), S_OK) << feature;
        return node;
    }

    HANDLE printer_ = nullptr;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    std::unique_ptr<CDeviceModel_PlugIn> model_;
};

// The caught exception's text is compared too, which is why the test catches it by hand; a plain
// check for the type would not see the message.
TEST(PlugInModelConstruction, NeedsADescription) {
    try {
        CDeviceModel_PlugIn model(nullptr, nullptr, nullptr);
        FAIL() << "constructed without a description";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CDeviceModel_PlugIn");
    }
}

// Covers both ways to list features, by name and by node, and the options of one feature in the
// order of the description.
TEST_F(PlugInModelTest, FeaturesAndOptions) {
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model_->EnumFeatures(&list, &count), S_OK);
    std::vector<std::string> features(list, list + count);
    for (const char* expected : {"OutputColor", "Duplex", "Staple", "FinisherStaple", "PageSize", "RESDLL"}) {
        EXPECT_NE(std::find(features.begin(), features.end(), expected), features.end()) << expected;
    }
    std::vector<DXDNODE> nodes;
    EXPECT_EQ(model_->EnumFeatureNodes(nodes), S_OK);
    // Names and nodes are listed by separate calls but must agree in number; a feature that
    // appeared in only one list would show here.
    EXPECT_EQ(nodes.size(), count);
    // The codes differ by cause: a missing list pointer is E_INVALIDARG here, while a feature that
    // is null or unknown gives E_FAIL below. Enumerating by node answers a null list with E_FAIL
    // instead.
    EXPECT_EQ(model_->EnumFeatures(nullptr, &count), E_INVALIDARG);

    ASSERT_EQ(model_->EnumOptions("Staple", &list, &count), S_OK);
    EXPECT_EQ(std::vector<std::string>(list, list + count),
              (std::vector<std::string>{"None", "TopLeft", "DualLeft", "QuadLeft"}));
    EXPECT_EQ(model_->EnumOptions("NoSuchFeature", &list, &count), E_FAIL);
    EXPECT_EQ(model_->EnumOptions(nullptr, &list, &count), E_FAIL);
    const DXDNODE staple = Node("Staple");
    EXPECT_EQ(model_->EnumOptionsOfNode(&staple, nullptr, &count), E_FAIL);
}

// Each case follows the order in which a name is sought: string reference, plain name, the number
// itself for an integer feature, and at last "unknown". A missing name is therefore no error but a
// success with that text.
TEST_F(PlugInModelTest, DisplayNames) {
    struct Case {
        const char* feature;
        const char* option;  // null: the feature's own name
        const char16_t* expected;
    };
    const Case cases[] = {
        {"FinisherStaple", nullptr, u"Staple"},       // *rcNameID: from the string library
        {"PageSize", nullptr, u"Paper Size"},         // a plain *Name:
        {"OutputColor", nullptr, u"Output Colour"},   // *rcNameID: wins over the feature's *Name: 1201
        {"pfsst_PJLUTF8", "Off", u"1251"},            // a *Name: that is no reference stays as it is
        {"PlainLevel", nullptr, u"unknown"},          // no name at all
        {"FinisherStaple", "Off", u"Off"},
        {"FinisherStaple", "DualLeft", u"Dual Left"},  // found in the second library of the list
        {"FinisherStaple", "Broken", u"unknown"},      // the string does not exist
        {"FinisherStaple", "BadNumber", u"unknown"},   // "12a" is no string number
        {"ZoomLevel", "150", u"150"},                  // integer feature: the option itself
        {"ZoomLevel", "200", u"Double"},
        {"PlainLevel", "150", u"unknown"},             // no "*InputType:": no stand-in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + "." + (c.option ? c.option : ""));
        // A null option asks for the feature's own name, any other for that option's name.
        const Answer a = c.option ? OptionAttr(c.feature, c.option, "DisplayName") : Feature(c.feature, "DisplayName");
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.type, 6u);
        EXPECT_EQ(a.Wide(), c.expected);
        // The size counts bytes, with the terminator: "Staple" has 6 characters, so (6 + 1) * 2 =
        // 14.
        EXPECT_EQ(a.size, (std::char_traits<char16_t>::length(c.expected) + 1) * 2);
    }

    // A name once resolved is served from the model's cache: the same buffer each time.
    const Answer first = Feature("FinisherStaple", "DisplayName");
    const Answer second = Feature("FinisherStaple", "DisplayName");
    // The pointers are compared, not the texts: an equal text in a new buffer would fail. Callers
    // may therefore hold a name while they ask for it again.
    EXPECT_EQ(first.data, second.data);
    // The integer stand-in is kept once per text.
    EXPECT_EQ(OptionAttr("ZoomLevel", "150", "DisplayName").data, OptionAttr("ZoomLevel", "150", "DisplayName").data);

    // The register name is kept apart from the display name: the option shown as "Off" answers
    // "Top Left" here. Where there is none, the answer is again a success with "unknown".
    Answer reg = OptionAttr("FinisherStaple", "Off", "*rcRegisterNameID:");
    ASSERT_EQ(reg.hr, S_OK);
    EXPECT_EQ(reg.Wide(), u"Top Left");
    reg = OptionAttr("FinisherStaple", "DualLeft", "*rcRegisterNameID:");
    ASSERT_EQ(reg.hr, S_OK);
    EXPECT_EQ(reg.Wide(), u"unknown");
}

TEST_F(PlugInModelTest, KeywordValuesAndResourceReferences) {
    // A string reference in an 8-bit value is resolved to UTF-8.
    Answer a = Feature("FinisherStaple", "*rcNameID:");
    ASSERT_EQ(a.hr, S_OK);
    // Asked for by its keyword, the name is 8-bit text of type 5. The same name asked for as
    // DisplayName is 16-bit text of type 6.
    EXPECT_EQ(a.type, 5u);
    EXPECT_EQ(a.Narrow(), "Staple");
    // Six characters and the terminator, counted in bytes; the wide form of the same name takes
    // 14.
    EXPECT_EQ(a.size, 7u);
    // A reference to another option than StringRes stays as it stands.
    a = Feature("FinisherStaple", "*Comment:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Narrow(), "RESDLL.LayoutRes.1300");
    // A reference whose number has a letter, or whose string is missing, fails.
    a = OptionAttr("FinisherStaple", "BadNumber", "*Name:");
    // Asking for the keyword itself reports the bad reference. DisplayName for the same option
    // hides it behind "unknown", so a caller who must notice it has to ask this way.
    EXPECT_EQ(a.hr, E_FAIL);
    a = OptionAttr("FinisherStaple", "Broken", "*rcNameID:");
    EXPECT_EQ(a.hr, E_FAIL);
    // Missing keyword, feature, option.
    EXPECT_FAILED(Feature("FinisherStaple", "*NoSuchKeyword:").hr);
    EXPECT_EQ(Feature("NoSuchFeature", "DisplayName").hr, E_FAIL);
    EXPECT_FAILED(OptionAttr("FinisherStaple", "NoSuchOption", "*Name:").hr);
    // A null attribute gives E_FAIL and an empty one E_INVALIDARG. Root keyword views keep the
    // same distinction.
    EXPECT_EQ(Feature("FinisherStaple", nullptr).hr, E_FAIL);
    EXPECT_EQ(Feature("FinisherStaple", "").hr, E_INVALIDARG);

    // Default option: the "*DefaultOption:" line, else the first option.
    a = Feature("FinisherStaple", "DefaultOption");
    ASSERT_EQ(a.hr, S_OK);
    // The feature has an "Off" option too, but its default line names DualLeft and decides.
    EXPECT_EQ(a.Narrow(), "DualLeft");
    a = Feature("ZoomLevel", "DefaultOption");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 5u);
    EXPECT_EQ(a.Narrow(), "150");

    // Booleans: only "FALSE" and "False" are false.
    const DXDNODE node = Node("FinisherStaple");
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The value comes back as a single byte, 0 or 1, behind the data pointer and not as text, so
    // it is read through the pointer with size 1.
    ASSERT_EQ(model_->GetBoolKeywordValue(&node, "*Folding:", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(*data, 0);
    ASSERT_EQ(model_->GetBoolKeywordValue(&node, "*Punching:", &type, &data, &size), S_OK);
    EXPECT_EQ(*data, 1);

    // Global attributes.
    a = Global("ColorDevice");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 1u);
    EXPECT_EQ(*a.data, 1);
    a = Global("Product");
    ASSERT_EQ(a.hr, S_OK);
    // This text is of type 7, and its size leaves the terminator out: 9 characters and 2 brackets
    // make 11. It is therefore built from pointer and size, and a reader must not count on the
    // usual extra byte.
    EXPECT_EQ(a.type, 7u);
    EXPECT_EQ(a.size, 11u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), a.size), "(KW-MF4500)");
    // A name already in keyword form, with its star and colon, is looked up in the description
    // directly. The value holds a single backslash; the second one only escapes it in the source.
    a = Global("*RegSubKey:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Narrow(), "Kawa Print\\KW-MF4500");
    // The type pointer is required even when the caller wants only the data.
    EXPECT_EQ(model_->GetGlobalAttribute("ColorDevice", nullptr, &data, &size), E_FAIL);

    ASSERT_EQ(model_->GetRootKeywordValueA("*ModelName:", &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "KW-MF4500 PS");
}

// A bitmap or icon is answered as the library's file name, an equals sign and the resource number.
// The caller gets a text to load from and not the picture.
TEST_F(PlugInModelTest, Bitmaps) {
    Answer a = Feature("FinisherStaple", "*Bitmap:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 5u);
    EXPECT_EQ(a.Narrow(), "kwmf4500lay.dll=1500");
    // The 20 characters of the text and its terminator make 21 bytes.
    EXPECT_EQ(a.size, a.Narrow().size() + 1);
    // The text is put together by the model, so it needs a buffer that lasts; the second request
    // gets the same one.
    EXPECT_EQ(Feature("FinisherStaple", "*Bitmap:").data, a.data);
    EXPECT_EQ(Feature("FinisherStaple", "*Bitmap2:").hr, E_FAIL);  // no two dots
    EXPECT_FAILED(Feature("Staple", "*Bitmap:").hr);

    a = OptionAttr("FinisherStaple", "Off", "*Icon:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Narrow(), "kwmf4500lay.dll=1500");
    EXPECT_EQ(OptionAttr("FinisherStaple", "DualLeft", "*Icon:").hr, E_FAIL);
}

// Several paper attributes have constant answers that the description cannot change. The sample
// holds different values for some of them, so a lookup in place of the constant would show.
TEST_F(PlugInModelTest, FixedPaperAnswers) {
    // The custom size's imageable area is fixed, whatever the description says.
    Answer a = OptionAttr("PageSize", "CustomPageSize", "ImageableArea");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 9u);
    ASSERT_EQ(a.size, 16u);
    // The answer is a pointer to bytes, so the four LONGs are copied out and not read through a
    // cast pointer. The size is checked first: 4 * 4 = 16.
    LONG rect[4];
    std::memcpy(rect, a.data, sizeof(rect));
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 210000);
    EXPECT_EQ(rect[3], 297000);
    // Even a constant answer has one lasting address, so callers need not copy it.
    EXPECT_EQ(OptionAttr("PageSize", "CustomPageSize", "ImageableArea").data, a.data);
    // Any other page size's imageable area is looked up in the description under the name as
    // given, which no description entry carries; its own keyword is found.
    a = OptionAttr("PageSize", "A4", "ImageableArea");
    EXPECT_FAILED(a.hr);
    a = OptionAttr("PageSize", "A4", "*ImageableArea:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Narrow(), "1 2 3 4");

    a = OptionAttr("PageSize", "CustomPageSize", "PaperDimension");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 8u);
    ASSERT_EQ(a.size, 8u);
    // Two LONGs, width and height, equal to the last two values of the imageable area above: the
    // custom size has no margins.
    LONG dim[2];
    std::memcpy(dim, a.data, sizeof(dim));
    EXPECT_EQ(dim[0], 210000);
    EXPECT_EQ(dim[1], 297000);

    a = OptionAttr("PageSize", "A4", "HWMargins");  // fixed, not the description's "12 12 12 12"
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 9u);
    std::memcpy(rect, a.data, sizeof(rect));
    // One value is enough to tell the two sources apart, since the description would have given
    // 12.
    EXPECT_EQ(rect[2], 210000);

    struct Max {
        const char* attribute;
        DWORD value;
    };
    // The limits are asked for on A4 yet are far larger than that sheet, so they do not depend on
    // the option's own size.
    for (const Max& m : {Max{"MaxMediaHeight", 1116000}, Max{"MaxMediaWidth", 840000}}) {
        a = OptionAttr("PageSize", "A4", m.attribute);
        ASSERT_EQ(a.hr, S_OK);
        EXPECT_EQ(a.type, 4u);
        ASSERT_EQ(a.size, 4u);
        DWORD v = 0;
        std::memcpy(&v, a.data, 4);
        EXPECT_EQ(v, m.value);
    }
}

// In this feature the name and the text are answered as 16-bit text even when asked for by
// keyword, while other keywords such as the angle stay 8-bit of type 5. A caller must choose the
// character type by keyword.
TEST_F(PlugInModelTest, WatermarkListAttributes) {
    Answer a = OptionAttr("WaterMarkDefaultList", "Confidential", "*Name:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Wide(), u"Confidential");
    // The widened text is kept in the model, so the same buffer comes back.
    EXPECT_EQ(OptionAttr("WaterMarkDefaultList", "Confidential", "*Name:").data, a.data);
    a = OptionAttr("WaterMarkDefaultList", "Confidential", "*Text:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Wide(), u"CONFIDENTIAL");
    a = OptionAttr("WaterMarkDefaultList", "Confidential", "*Angle:");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 5u);
    EXPECT_EQ(a.Narrow(), "45");
    EXPECT_FAILED(OptionAttr("WaterMarkDefaultList", "Nothing", "*Text:").hr);
}

// A view gives the entry as it stands in the description, where the attribute calls work out an
// answer from it. Device fonts can be read both ways.
TEST_F(PlugInModelTest, KeywordViewsAndDeviceFonts) {
    Kwpf::CDDAttribute view;
    ASSERT_EQ(model_->GetFeatureKeywordValue("FinisherStaple", "*Option:", view), S_OK);
    std::string value;
    ASSERT_EQ(view.GetValue("*rcNameID:", value), S_OK);
    // The reference comes back unresolved. The attribute call for the same kind of keyword would
    // have looked up the string.
    EXPECT_EQ(value, "RESDLL.StringRes.1231");
    EXPECT_EQ(model_->GetRootKeywordValue(nullptr, view), E_FAIL);
    EXPECT_EQ(model_->GetRootKeywordValue("", view), E_INVALIDARG);
    // Each level of the path has to exist: the feature is there, but its option is not, so the
    // view call fails.
    EXPECT_FAILED(model_->GetFeatureOptionKeywordValue("FinisherStaple", "Nope", "*Name:", view));
    ASSERT_EQ(model_->GetFeatureOptionKeywordValue("WaterMarkDefaultList", "Confidential", "*Text:", view), S_OK);

    PCSTR* fonts = nullptr;
    DWORD count = 0;
    ASSERT_EQ(model_->EnumDeviceFonts(&fonts, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(fonts[0], "KWMincho");
    Answer a;
    // Fonts follow the rule of the features: DisplayName gives 16-bit text, and a keyword such as
    // the pitch 8-bit text.
    a.hr = model_->GetDeviceFontAttribute("KWMincho", "DisplayName", &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Wide(), u"KW Mincho");
    a.hr = model_->GetDeviceFontAttribute("KWGothic", "DisplayName", &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Wide(), u"KW Gothic");
    a.hr = model_->GetDeviceFontAttribute("KWGothic", "*Pitch:", &a.type, &a.data, &a.size);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Narrow(), "Proportional");
    EXPECT_FAILED(model_->GetDeviceFontAttribute("NoFont", "*Pitch:", &a.type, &a.data, &a.size));
    ASSERT_EQ(model_->GetDeviceFontKeywordValue("KWMincho", "*Pitch:", view), S_OK);
}

TEST_F(PlugInModelTest, MakesKeysAndKeywords) {
    // The mark "*%*" stands before, between and after the three parts. A null option leaves its
    // place empty, so two marks meet between F and DisplayName, and the key of a feature keeps the
    // same shape as the key of an option.
    EXPECT_EQ(model_->MakeCacheKey("F", nullptr, "DisplayName"), "*%*F*%**%*DisplayName*%*");
    EXPECT_EQ(model_->MakeCacheKey("F", "O", "A"), "*%*F*%*O*%*A*%*");
    // A star in front and a colon behind turn a plain name into the form the description uses;
    // null gives an empty keyword.
    EXPECT_EQ(model_->MakeKeyword("Name"), "*Name:");
    EXPECT_EQ(model_->MakeKeyword(nullptr), "");
    std::u16string dlls;
    UINT id = 0;
    // The reference is found behind other text. The result is the whole list of libraries and the
    // number 1230; which library holds the string is left to the lookup, which tries more than the
    // first.
    EXPECT_TRUE(model_->ParseResDllReference("x RESDLL.StringRes.1230", dlls, id));
    EXPECT_EQ(dlls, u"kwmf4500res.dll, kwmf4500res2.dll, kwmf4500msg.dll");
    EXPECT_EQ(id, 1230u);
    // A single letter makes the number invalid as a whole: "12a" is not cut down to 12. An option
    // that the resource feature does not have is refused too.
    EXPECT_FALSE(model_->ParseResDllReference("RESDLL.StringRes.12a", dlls, id));
    EXPECT_FALSE(model_->ParseResDllReference("RESDLL.Unknown.12", dlls, id));
}

// The sample feature has no storage place, so setting and reading it both fail, and with either
// value of the flag.
TEST_F(PlugInModelTest, SetOptionsForwardsOnePair) {
    const PRINT_FEATURE_OPTION pairs[] = {{"NoStoreFeature", "A"}, {"Other", "B"}};
    DWORD written = 0;
    DWORD result = 0;
    EXPECT_EQ(model_->SetOptions(nullptr, 0, TRUE, pairs, 2, &written, &result), E_FAIL);
    // No store holds a feature without a storage place: the settings object's failure comes back.
    EXPECT_EQ(model_->SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &result), E_FAIL);
    PCSTR option = nullptr;
    EXPECT_EQ(model_->GetOption("NoStoreFeature", &option), E_FAIL);
    // The same 3 that the base model gives when it knows nothing about stored values.
    EXPECT_EQ(model_->GetStoredValueState(9, "OutputColor"), 3u);
    // The result is 0, which is S_OK, although no out pointer was given: success here does not
    // mean that a substitute was found.
    EXPECT_EQ(model_->GetFontSubstitution(u"Arial", nullptr), 0);
}

}  // namespace
