/*
 * Checks how strings and modules are found in resource libraries, first by comma-separated lists
 * of names, then by the defaults and "RESDLL" references of a model description. A
 * CResourceHandler searches its list from left to right and gets modules from the one
 * CResourceAccess of the process. That object holds the base folder and remembers each name it has
 * tried, whether the load worked or not, so state passes from handler to handler and from test to
 * test. Order therefore matters: files must be written and the folder set before a name is first
 * looked up.
 */
#include "description/resourceaccess.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "description/ddattribute.h"
#include "description/description.h"
#include "description/dxdloader.h"
#include "resourcefixture.h"
#include "testmachine.h"

namespace {

using Kwpf::CResourceAccess;
using Kwpf::CResourceHandler;

// The registry of loaded libraries lives as long as the process, so every test uses library
// names of its own.
class ResourceAccessTest : public KwTest::MachineTest {
protected:
    // Puts the running test's name in front, so "long.dll" becomes
    // "LongStringIsCutToTheBuffer_long.dll". The suite name is not included: tests in derived
    // fixtures must not share both a test name and a base name, or the second would get the first
    // one's module.
    std::u16string Name(const std::string& base) const {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string name = test + "_" + base;
        return std::u16string(name.begin(), name.end());
    }
    // Writes a library that holds the given id and text pairs. Call it before the first lookup of
    // the name unless the test is about a late file.
    void WriteLibrary(const std::u16string& folder, const std::u16string& name,
                      const std::vector<std::pair<int, std::string>>& strings) {
        KwTest::WriteMachineFile(folder + u"\\" + name, KwTest::ResourceLibraryText(strings));
    }

    // Two folders let a test place different files under the same library name and tell from the
    // text which one was loaded.
    const std::u16string folderA_ = u"C:\\Drivers\\A";
    const std::u16string folderB_ = u"C:\\Drivers\\B";
};

// A list gives one name more than it has commas, so empty places stay as empty names:
// "a.dll,,b.dll" gives three, and an empty list gives one empty name.
TEST_F(ResourceAccessTest, SplitsListsAtCommasAndTrimsBlanksOnly) {
    struct Case {
        std::u16string list;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {u"a.dll", {u"a.dll"}},
        {u"a.dll, b.dll", {u"a.dll", u"b.dll"}},
        {u"  a.dll  ,b.dll ", {u"a.dll", u"b.dll"}},
        {u"", {u""}},
        {u"a.dll,,b.dll", {u"a.dll", u"", u"b.dll"}},
        {u"a.dll,", {u"a.dll", u""}},
        {u"\ta.dll", {u"\ta.dll"}},  // only space characters are trimmed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::SplitDllList(c.list), c.names);
    }
}

// Id 100 is in both libraries and must come from the first; id 200 is only in the second and is
// reached after the first has no answer. The blanks in the list check that names are trimmed
// before loading.
TEST_F(ResourceAccessTest, LoadStringFallsThroughToTheSecondLibraryAndKeepsModules) {
    WriteLibrary(folderA_, Name("first.dll"), {{100, "first only"}});
    WriteLibrary(folderA_, Name("second.dll"), {{100, "second 100"}, {200, "second only"}});
    CResourceHandler handler(folderA_);
    const std::u16string list = u"  " + Name("first.dll") + u" , " + Name("second.dll");

    std::u16string text;
    ASSERT_TRUE(handler.LoadString(list, 200, text));
    EXPECT_EQ(text, u"second only");
    ASSERT_TRUE(handler.LoadString(list, 100, text));
    EXPECT_EQ(text, u"first only");

    // The first library is loaded once: taking its file away changes nothing.
    HMODULE first = CResourceAccess::GetInstance()->GetModule(Name("first.dll"));
    ASSERT_NE(first, nullptr);
    // Once the file is gone, a second load could not succeed, so the same handle and text must
    // come from the remembered module.
    DeleteFileW((folderA_ + u"\\" + Name("first.dll")).c_str());
    EXPECT_EQ(CResourceAccess::GetInstance()->GetModule(Name("first.dll")), first);
    ASSERT_TRUE(handler.LoadString(list, 100, text));
    EXPECT_EQ(text, u"first only");
}

// Covers an unknown id, an unknown library and an empty list. One variable serves all three calls,
// so a write by any failed lookup would show at the end.
TEST_F(ResourceAccessTest, MissingStringLeavesTheOutputAlone) {
    WriteLibrary(folderA_, Name("lib.dll"), {{1, "one"}});
    CResourceHandler handler(folderA_);
    std::u16string text = u"unchanged";
    EXPECT_FALSE(handler.LoadString(Name("lib.dll"), 2, text));
    EXPECT_FALSE(handler.LoadString(Name("absent.dll"), 1, text));
    EXPECT_FALSE(handler.LoadString(u"", 1, text));
    EXPECT_EQ(text, u"unchanged");
}

TEST_F(ResourceAccessTest, FailedLoadIsRememberedAndNeverRetried) {
    CResourceHandler handler(folderA_);
    std::u16string text;
    // This first lookup fixes the outcome for the name, because the file does not exist yet.
    EXPECT_FALSE(handler.LoadString(Name("late.dll"), 5, text));
    EXPECT_EQ(CResourceAccess::GetInstance()->GetModule(Name("late.dll")), nullptr);

    // The file appears later: the name stays missing for the life of the process.
    WriteLibrary(folderA_, Name("late.dll"), {{5, "five"}});
    EXPECT_FALSE(handler.LoadString(Name("late.dll"), 5, text));
    EXPECT_EQ(CResourceAccess::GetInstance()->GetModule(Name("late.dll")), nullptr);
    // Another name in the same list still serves.
    WriteLibrary(folderA_, Name("other.dll"), {{5, "other five"}});
    // A name remembered as missing is passed over and does not end the search of the list.
    ASSERT_TRUE(handler.LoadString(Name("late.dll") + u"," + Name("other.dll"), 5, text));
    EXPECT_EQ(text, u"other five");
}

// Of 9000 characters the first 8191 come back and the call still succeeds, so a caller is not told
// about the cut.
TEST_F(ResourceAccessTest, LongStringIsCutToTheBuffer) {
    WriteLibrary(folderA_, Name("long.dll"), {{7, std::string(9000, 'x')}});
    CResourceHandler handler(folderA_);
    std::u16string text;
    ASSERT_TRUE(handler.LoadString(Name("long.dll"), 7, text));
    EXPECT_EQ(text, std::u16string(8191, u'x'));
}

// The base folder belongs to the process, not to a handler. It decides where names not yet tried
// are loaded from, but has no effect on names that already have a module.
TEST_F(ResourceAccessTest, NewHandlerMovesTheFolderButLoadedNamesKeepTheirModules) {
    WriteLibrary(folderA_, Name("shared.dll"), {{1, "A shared"}});
    WriteLibrary(folderA_, Name("later.dll"), {{1, "A later"}});
    WriteLibrary(folderB_, Name("shared.dll"), {{1, "B shared"}});
    WriteLibrary(folderB_, Name("later.dll"), {{1, "B later"}});

    CResourceHandler first(folderA_);
    std::u16string text;
    ASSERT_TRUE(first.LoadString(Name("shared.dll"), 1, text));
    EXPECT_EQ(text, u"A shared");

    // Merely creating this handler moves the folder to B for the first handler too, which is why
    // the first one then reads "B later".
    CResourceHandler second(folderB_);
    EXPECT_EQ(CResourceAccess::GetInstance()->GetBaseFolder(), folderB_);
    ASSERT_TRUE(first.LoadString(Name("later.dll"), 1, text));
    EXPECT_EQ(text, u"B later");
    // The name was loaded from folder A earlier, so it keeps that module even though this handler
    // was created for folder B.
    ASSERT_TRUE(second.LoadString(Name("shared.dll"), 1, text));
    EXPECT_EQ(text, u"A shared");

    second.SetBaseFolder(folderA_);
    EXPECT_EQ(CResourceAccess::GetInstance()->GetBaseFolder(), folderA_);
}

TEST_F(ResourceAccessTest, FindModuleWantsTheResourceWhenAnIdIsGiven) {
    WriteLibrary(folderA_, Name("strings.dll"), {{10, "ten"}});
    // Written by hand because WriteLibrary takes only strings, and this library must hold a bitmap
    // and no strings.
    KwTest::WriteMachineFile(folderA_ + u"\\" + Name("pictures.dll"),
                             "KWRESLIB 1\n[bitmaps]\n1500 = base64:Qk1GAAAAAAAAADYAAAAoAAAAAgAAAAIAAAABABgAAAAAABAA"
                             "AAATCwAAEwsAAAAAAAAAAAAAAAD/AP8AAAAAAP8A/wAAAA==\n");
    CResourceHandler handler(folderA_);
    const std::u16string list = Name("missing.dll") + u"," + Name("strings.dll") + u"," + Name("pictures.dll");
    // These are the first lookups of both names, so GetModule has to load the files itself. The
    // handler above must exist by then, since it sets the base folder.
    HMODULE strings = CResourceAccess::GetInstance()->GetModule(Name("strings.dll"));
    HMODULE pictures = CResourceAccess::GetInstance()->GetModule(Name("pictures.dll"));
    ASSERT_NE(strings, nullptr);
    ASSERT_NE(pictures, nullptr);

    // With id 0 and no type, the first library that loads is enough: the missing one is skipped
    // and the strings library is returned. With a bitmap id, the strings library is passed over as
    // well.
    EXPECT_EQ(handler.FindModule(list, 0, nullptr), strings);
    EXPECT_EQ(handler.FindModule(list, 1500, RT_BITMAP), pictures);
    // Only the low 16 bits of the id name the resource.
    EXPECT_EQ(handler.FindModule(list, 0x10000 | 1500, RT_BITMAP), pictures);
    // All libraries that load are searched, but none holds this bitmap, so the result is null
    // rather than some loaded module.
    EXPECT_EQ(handler.FindModule(list, 1501, RT_BITMAP), nullptr);
    EXPECT_EQ(handler.FindModule(Name("missing.dll"), 0, nullptr), nullptr);
}

// Default libraries and "RESDLL.<option>.<number>" references over the description.
class DefaultLibraryTest : public ResourceAccessTest {};

TEST_F(DefaultLibraryTest, DefaultListsComeFromTheResDllFeature) {
    // The lookup goes through three links: the kind "String" selects the keyword
    // *DefaultStringDLL, its value names an option of the feature RESDLL, and the *Name of that
    // option is the list.
    auto description = KwTest::MakeDescription(u"C:\\Drivers\\D1\\one.dxd",
                                               "*DefaultStringDLL: Strings\n"
                                               "*DefaultLayoutDLL: Layout\n"
                                               "*Feature: RESDLL\n{\n"
                                               "  *Option: Strings\n  {\n    *Name: \" d1a.dll , d1b.dll\"\n  }\n"
                                               "  *Option: Layout\n  {\n    *Name: d1lay.dll\n  }\n}\n");
    std::u16string list;
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(description, "String", list));
    // The list is returned as written, with its blanks. Trimming is left to the later split into
    // names.
    EXPECT_EQ(list, u" d1a.dll , d1b.dll");
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(description, "Layout", list));
    EXPECT_EQ(list, u"d1lay.dll");
    // The kind is matched exactly: another case, the option's own name, an empty kind and an
    // unknown kind are all refused.
    for (const char* kind : {"string", "Strings", "", "Bitmap"}) {
        EXPECT_FALSE(Kwpf::GetDefaultResourceDllName(description, kind, list)) << kind;
    }
    EXPECT_FALSE(Kwpf::GetDefaultResourceDllName(nullptr, "String", list));
}

// Each text breaks a different link of the lookup: no default keyword, a feature with another
// name, an option T that does not exist, and an option without *Name.
TEST_F(DefaultLibraryTest, ResolutionFailsForEachMissingLink) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no keyword", "*Feature: RESDLL\n{\n *Option: S\n {\n  *Name: s.dll\n }\n}\n"},
        {"no feature", "*DefaultStringDLL: S\n*Feature: Other\n{\n *Option: S\n {\n  *Name: s.dll\n }\n}\n"},
        {"no option", "*DefaultStringDLL: T\n*Feature: RESDLL\n{\n *Option: S\n {\n  *Name: s.dll\n }\n}\n"},
        {"no name", "*DefaultStringDLL: S\n*Feature: RESDLL\n{\n *Option: S\n {\n  *Other: s.dll\n }\n}\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets its own folder, Bad0 to Bad3, and so its own description path. The
        // number is a single digit, which is enough for ten cases.
        auto description = KwTest::MakeDescription(u"C:\\Drivers\\Bad" + std::u16string(1, u'0' + n++) + u"\\x.dxd",
                                                   c.text);
        Kwpf::CDXDAccess access(description);
        std::u16string list = u"kept";
        // The direct lookup and the cached one must agree on failure, and neither may touch the
        // caller's list.
        EXPECT_FALSE(Kwpf::ResolveResDllName(access, "*DefaultStringDLL:", list)) << c.what;
        EXPECT_FALSE(Kwpf::GetDefaultResourceDllNameCached(access, "String", list)) << c.what;
        EXPECT_EQ(list, u"kept") << c.what;
        CResourceHandler handler(u"C:\\Drivers");
        std::u16string text;
        EXPECT_FALSE(handler.LoadDefaultString(description, 1, text)) << c.what;
    }
}

// Both descriptions lie in the same folder and use the same keyword and option name. Only the
// library name differs, so a default list remembered for the process instead of for each
// description would give the second model the first one's text.
TEST_F(DefaultLibraryTest, EachDescriptionKeepsItsOwnDefaultLists) {
    WriteLibrary(u"C:\\Drivers\\Two", Name("m1.dll"), {{1, "model one"}});
    WriteLibrary(u"C:\\Drivers\\Two", Name("m2.dll"), {{1, "model two"}});
    auto make = [&](const std::u16string& file, const std::u16string& dll) {
        std::string narrow(dll.begin(), dll.end());
        return KwTest::MakeDescription(u"C:\\Drivers\\Two\\" + file,
                                       "*DefaultStringDLL: S\n*Feature: RESDLL\n{\n *Option: S\n {\n  *Name: " +
                                           narrow + "\n }\n}\n");
    };
    auto one = make(u"one.dxd", Name("m1.dll"));
    auto two = make(u"two.dxd", Name("m2.dll"));

    std::u16string list;
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(one, "String", list));
    EXPECT_EQ(list, Name("m1.dll"));
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(two, "String", list));
    EXPECT_EQ(list, Name("m2.dll"));

    CResourceHandler h1(u"C:\\Drivers\\Two");
    CResourceHandler h2(u"C:\\Drivers\\Two");
    std::u16string text;
    ASSERT_TRUE(h1.LoadDefaultString(one, 1, text));
    EXPECT_EQ(text, u"model one");
    ASSERT_TRUE(h2.LoadDefaultString(two, 1, text));
    EXPECT_EQ(text, u"model two");
}

// Text of the form "RESDLL.Strings.7" is replaced by string 7 from the libraries of option
// Strings. Feature One is served by the first library and Two by the second. An id found in
// neither, plain text and an unknown option each give no value at all, not the raw text.
TEST_F(DefaultLibraryTest, AttributeViewLoadsResDllReferences) {
    const std::u16string folder = u"C:\\Drivers\\View";
    WriteLibrary(folder, Name("names.dll"), {{7, "Seven"}});
    WriteLibrary(folder, Name("more.dll"), {{8, "Eight"}});
    const std::u16string namesWide = Name("names.dll");
    const std::u16string moreWide = Name("more.dll");
    const std::string names(namesWide.begin(), namesWide.end());
    const std::string more(moreWide.begin(), moreWide.end());
    auto* description = KwTest::MakeDescription(
        folder + u"\\view.dxd",
        "*Feature: RESDLL\n{\n *Option: Strings\n {\n  *Name: \"" + names + ", " + more +
            "\"\n }\n}\n"
            "*Feature: One\n{\n *Name: RESDLL.Strings.7\n}\n"
            "*Feature: Two\n{\n *Name: RESDLL.Strings.8\n}\n"
            "*Feature: Absent\n{\n *Name: RESDLL.Strings.9\n}\n"
            "*Feature: Plain\n{\n *Name: Plain\n}\n"
            "*Feature: NoOption\n{\n *Name: RESDLL.Missing.7\n}\n");
    struct Case {
        const char* feature;
        std::vector<std::u16string> texts;
    };
    const Case cases[] = {
        {"One", {u"Seven"}}, {"Two", {u"Eight"}}, {"Absent", {}}, {"Plain", {}}, {"NoOption", {}},
    };
    // The test creates no handler and sets no base folder, so the view itself must arrive at the
    // description's folder, where the two libraries lie.
    Kwpf::CDXDAccess access(description);
    for (const Case& c : cases) {
        Kwpf::DXDNODE feature;
        ASSERT_TRUE(access.FindChildByValue(nullptr, "*Feature:", c.feature, &feature));
        Kwpf::CDDAttribute view;
        // The view is bound to one feature node, so "*Name:" yields the value of that feature and
        // not of its neighbours.
        view.Init(description, &feature);
        std::vector<std::u16string> texts;
        view.GetValuesW("*Name:", texts);
        EXPECT_EQ(texts, c.texts) << c.feature;
    }
}

// The sample model installed as a printer: its description names its libraries.
class SampleModelResourceTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        printer_ = KwTest::InstallSampleModelPrinter(u"KW Sample Resources");
        ASSERT_NE(printer_, nullptr);
        // The description is obtained from the singleton through the printer handle. The fixture
        // keeps a plain pointer and does not delete it.
        description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no handle to close.
        if (printer_ != nullptr) {
            ClosePrinter(printer_);
        }
    }
    HANDLE printer_ = nullptr;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
};

// Runs the default lookup on the installed sample model. The String list names two libraries, and
// the cases include an id that only the second one answers.
TEST_F(SampleModelResourceTest, DefaultLibrariesServeTheModelStrings) {
    std::u16string list;
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(description_, "String", list));
    EXPECT_EQ(list, u"kwmf4500res.dll, kwmf4500res2.dll");
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(description_, "Layout", list));
    EXPECT_EQ(list, u"kwmf4500lay.dll");

    CResourceHandler handler(description_->GetBaseFolder());
    struct Case {
        UINT id;
        std::u16string text;
    };
    const Case cases[] = {{1201, u"Output Colour"}, {1233, u"Dual Left"},  // the second library's
                          {50126, u"%1 (%2 x %3 mm)"}, {50127, u"%1 (%2 x %3 in)"}, {50128, u"%1.%2"}};
    for (const Case& c : cases) {
        std::u16string text;
        ASSERT_TRUE(handler.LoadDefaultString(description_, c.id, text)) << c.id;
        EXPECT_EQ(text, c.text);
    }
    std::u16string text;
    EXPECT_FALSE(handler.LoadDefaultString(description_, 1300, text));  // a layout string
    // At this point list still holds the Layout names from the second lookup above, which is why
    // id 1300 and the bitmap are found here although the default string lookup fails. Keep that
    // lookup last.
    ASSERT_TRUE(handler.LoadString(list, 1300, text));
    EXPECT_EQ(text, u"Basic");
    EXPECT_NE(handler.FindModule(list, 1500, RT_BITMAP), nullptr);
}

// Resolving a reference takes two steps: ParseResDllReference turns "RESDLL.LayoutRes.1310" into
// the list of option LayoutRes and the id 1310, then the handler loads the text from that list.
TEST_F(SampleModelResourceTest, ResDllReferencesResolveThroughTheDescription) {
    struct Case {
        std::string value;
        std::u16string text;
    };
    const Case cases[] = {
        {"RESDLL.StringRes.1212", u"Flip on Long Edge"},
        {"RESDLL.StringRes.1233", u"Dual Left"},
        {"RESDLL.LayoutRes.1310", u"Paper"},
    };
    CResourceHandler handler(description_->GetBaseFolder());
    for (const Case& c : cases) {
        std::u16string list;
        UINT id = 0;
        ASSERT_TRUE(Kwpf::ParseResDllReference(description_, c.value, list, id)) << c.value;
        std::u16string text;
        ASSERT_TRUE(handler.LoadString(list, id, text)) << c.value;
        EXPECT_EQ(text, c.text);
    }
    std::u16string list;
    UINT id = 0;
    // An option that the description lacks makes the parse itself fail, before any library is
    // looked at.
    EXPECT_FALSE(Kwpf::ParseResDllReference(description_, "RESDLL.NoSuchOption.1212", list, id));
}

// Installs a second model beside the fixture's one. Id 50126 exists in both with different text,
// so an answer from the wrong model's library cannot pass unnoticed.
TEST_F(SampleModelResourceTest, TwoModelsInOneProcessKeepTheirOwnLibraries) {
    HANDLE other = KwTest::InstallModelPrinter(KwTest::SampleModelP2000(), u"KW Sample Desktop");
    ASSERT_NE(other, nullptr);
    Kwpf::CDeviceDescription_PlugIn* desktop = Kwpf::CDXDSingleton::GetInstance()->GetDescription(other);
    ASSERT_NE(desktop, nullptr);
    // Two separate description objects are needed for the checks below to mean anything.
    ASSERT_NE(desktop, description_);

    std::u16string list;
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(description_, "Layout", list));
    EXPECT_EQ(list, u"kwmf4500lay.dll");
    ASSERT_TRUE(Kwpf::GetDefaultResourceDllName(desktop, "Layout", list));
    EXPECT_EQ(list, u"kwp2000lay.dll");

    CResourceHandler first(description_->GetBaseFolder());
    CResourceHandler second(desktop->GetBaseFolder());
    std::u16string text;
    ASSERT_TRUE(first.LoadDefaultString(description_, 50126, text));
    EXPECT_EQ(text, u"%1 (%2 x %3 mm)");
    ASSERT_TRUE(second.LoadDefaultString(desktop, 50126, text));
    EXPECT_EQ(text, u"%1: %2 x %3 mm");
    // TearDown closes only the fixture's own handle, so this one is closed here.
    ClosePrinter(other);
}

}  // namespace
