// The public view: the public DEVMODE as 18 features at their byte offsets, its option names,
// attributes and favourites, and its refusal to read or write outside the DEVMODE it is given.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/globals.h"
#include "model/devicemodel_core.h"
#include "sampleprinter.h"
#include "settings/userregistry.h"
#include "testmachine.h"

namespace {

using Kwpf::PublicViewField;

// Every field that is not set here is zero, and later tests rely on it: Copies starts at 0 and the
// form name starts empty. dmSize has to be filled in, because the view also measures fields
// against the public size the DEVMODE declares.
DEVMODEW MakeDevmode() {
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmSpecVersion = DM_SPECVERSION;
    return dm;
}

// Works on raw bytes because the offset is known only at run time. T must have the field's exact
// width, or the copy spills into the next field.
template <typename T>
void Put(DEVMODEW& dm, size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(&dm) + offset, &value, sizeof(value));
}

// The counterpart of Put, and it too bypasses the view, so a test can tell what was stored from
// what the view reports.
template <typename T>
T Get(const DEVMODEW& dm, size_t offset) {
    T value{};
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&dm) + offset, sizeof(value));
    return value;
}

// Starts from "(unset)" so that a call which leaves the out pointer alone can be told from one
// that stores a null. The HRESULT is passed out separately, since success does not imply an
// answer.
std::string Option(CDeviceModel_public& view, const char* feature, HRESULT* hr = nullptr) {
    PCSTR option = "(unset)";
    const HRESULT result = view.GetOption(feature, &option);
    if (hr) {
        *hr = result;
    }
    // Building a std::string from a null pointer is undefined behaviour, so a null gets a text of
    // its own.
    return option ? option : "(null)";
}

// The result starts at 99, so a successful SetOption must really write 0 into it. After a failure
// the result is not looked at.
HRESULT Set(CDeviceModel_public& view, const char* feature, const char* option) {
    const PRINT_FEATURE_OPTION pair = {feature, option};
    DWORD result = 99;
    const HRESULT hr = view.SetOption(&pair, &result);
    if (SUCCEEDED(hr)) {
        EXPECT_EQ(result, 0u);
    }
    return hr;
}

// Ties the view's table to the DEVMODE structure by name, offset and width, and then checks by
// reading that the view uses those offsets.
TEST(PublicViewTest, FeatureTableMatchesTheDevmodeLayout) {
    struct Row {
        const char* name;
        size_t offset;
        size_t size;
    };
    const Row rows[] = {
        {"DMFields", offsetof(DEVMODEW, dmFields), 4},
        {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 2},
        {"PaperLength", offsetof(DEVMODEW, dmPaperLength), 2},
        {"PaperWidth", offsetof(DEVMODEW, dmPaperWidth), 2},
        {"dmFormName", offsetof(DEVMODEW, dmFormName), 64},
        {"InputBin", offsetof(DEVMODEW, dmDefaultSource), 2},
        {"AppZoomValue", offsetof(DEVMODEW, dmScale), 2},
        {"Copies", offsetof(DEVMODEW, dmCopies), 2},
        {"ColorMode", offsetof(DEVMODEW, dmColor), 2},
        {"TTOption", offsetof(DEVMODEW, dmTTOption), 2},
        {"ICMMethod", offsetof(DEVMODEW, dmICMMethod), 4},
        {"ICMIntent", offsetof(DEVMODEW, dmICMIntent), 4},
        {"Orientation", offsetof(DEVMODEW, dmOrientation), 2},
        {"Duplex", offsetof(DEVMODEW, dmDuplex), 2},
        {"Collate", offsetof(DEVMODEW, dmCollate), 2},
        {"PaperType", offsetof(DEVMODEW, dmMediaType), 2},
        {"PrintQuality", offsetof(DEVMODEW, dmPrintQuality), 2},
        {"YResolution", offsetof(DEVMODEW, dmYResolution), 2},
    };
    const PublicViewField* fields = Kwpf::GetPublicViewFields();
    // The tables are compared index by index, so the order counts as well: moving a field in one
    // of them breaks the test even when its offset is right.
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(fields[i].name, rows[i].name);
        EXPECT_STREQ(fields[i].name, Kwpf::PublicViewFeatureNames()[i]);
        EXPECT_EQ(fields[i].offset, rows[i].offset);
        EXPECT_EQ(fields[i].size, rows[i].size);
    }

    // Each numeric field reads back what lies at its offset.
    DEVMODEW dm = MakeDevmode();
    // The view is bound once, before any value is stored. Each Put below changes the DEVMODE
    // behind its back, so the view must read the field anew at each call.
    CDeviceModel_public view(&dm);
    for (const Row& row : rows) {
        // The 64-byte form name is text, and an enumeration answers with an option name, so
        // neither would give back the plain number.
        if (row.size == 64 || Kwpf::FindPublicViewField(row.name)->kind == PublicViewField::kEnum) {
            continue;
        }
        SCOPED_TRACE(row.name);
        if (row.size == 2) {
            // A negative number shows that two-byte fields are read as signed: the same bits read
            // unsigned would give 64302.
            Put<int16_t>(dm, row.offset, -1234);
            EXPECT_EQ(Option(view, row.name), "-1234");
        } else {
            // 70000 does not fit in 16 bits. A read of only the low two bytes would give 4464.
            Put<int32_t>(dm, row.offset, 70000);
            EXPECT_EQ(Option(view, row.name), "70000");
        }
    }
}

// Each case goes through the view by name, is checked in the raw bytes, and is read back by name,
// so a pair of equal mistakes in writing and reading would still show.
TEST(PublicViewTest, EnumerationsReadAndWriteTheirNumbers) {
    struct Case {
        const char* feature;
        const char* option;
        size_t offset;
        int32_t value;
        size_t size;
    };
    const Case cases[] = {
        {"ColorMode", "Mono", offsetof(DEVMODEW, dmColor), 1, 2},
        {"ColorMode", "Color", offsetof(DEVMODEW, dmColor), 2, 2},
        {"TTOption", "SubDev", offsetof(DEVMODEW, dmTTOption), 3, 2},
        {"TTOption", "Download", offsetof(DEVMODEW, dmTTOption), 2, 2},
        {"TTOption", "DownloadOutline", offsetof(DEVMODEW, dmTTOption), 4, 2},
        {"ICMMethod", "Device", offsetof(DEVMODEW, dmICMMethod), 4, 4},
        {"ICMIntent", "AbsColorIMetric", offsetof(DEVMODEW, dmICMIntent), 4, 4},
        {"Orientation", "Landscape", offsetof(DEVMODEW, dmOrientation), 2, 2},
        {"Duplex", "DuplexShortEdge", offsetof(DEVMODEW, dmDuplex), 3, 2},
        {"Collate", "Off", offsetof(DEVMODEW, dmCollate), 0, 2},
        {"Collate", "On", offsetof(DEVMODEW, dmCollate), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + "." + c.option);
        DEVMODEW dm = MakeDevmode();
        // Fill the field with a pattern so that a write of the wrong width shows.
        std::memset(reinterpret_cast<BYTE*>(&dm) + c.offset, 0x7F, c.size);
        CDeviceModel_public view(&dm);
        ASSERT_EQ(Set(view, c.feature, c.option), S_OK);
        if (c.size == 2) {
            EXPECT_EQ(Get<int16_t>(dm, c.offset), c.value);
        } else {
            // A write of only two bytes would leave the upper half of the pattern standing: the
            // value 4 would then read as 0x7F7F0004.
            EXPECT_EQ(Get<int32_t>(dm, c.offset), c.value);
        }
        EXPECT_EQ(Option(view, c.feature), c.option);
    }
}

// The steps share one DEVMODE and build on each other: a refused or ignored write is proved by the
// value the step before it left, so their order matters.
TEST(PublicViewTest, EdgeCasesOfReadingAndWriting) {
    DEVMODEW dm = MakeDevmode();
    CDeviceModel_public view(&dm);

    dm.dmOrientation = 2;
    EXPECT_EQ(Option(view, "Orientation"), "Landscape");
    HRESULT hr = E_FAIL;
    dm.dmOrientation = 5;  // no option has this number: success without an answer
    // The out pointer keeps the caller's value here, so a caller must set it before the call and
    // cannot go by the HRESULT alone.
    EXPECT_EQ(Option(view, "Orientation", &hr), "(unset)");
    EXPECT_EQ(hr, S_OK);

    dm.dmCollate = 1;
    EXPECT_EQ(Set(view, "Collate", "Off"), S_OK);
    EXPECT_EQ(dm.dmCollate, 0);
    // Option names are compared with regard to case. The call still reports S_OK and a result of
    // 0, so a caller does not learn that its option was ignored.
    EXPECT_EQ(Set(view, "Collate", "on"), S_OK);  // not an option name: nothing is written
    EXPECT_EQ(dm.dmCollate, 0);

    EXPECT_EQ(Set(view, "Copies", "3"), S_OK);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(Option(view, "Copies"), "3");
    // Numbers are read leniently: leading blanks are skipped, a sign is taken, and reading stops
    // at the first character that is no digit.
    EXPECT_EQ(Set(view, "Copies", "  -7xyz"), S_OK);
    EXPECT_EQ(dm.dmCopies, -7);
    // Text without any digits is not an error but counts as 0, and it replaces the -7 stored
    // before.
    EXPECT_EQ(Set(view, "Copies", "none"), S_OK);
    EXPECT_EQ(dm.dmCopies, 0);

    // An empty form name: success without an answer.
    EXPECT_EQ(Option(view, "dmFormName", &hr), "(unset)");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Set(view, "dmFormName", "A4"), S_OK);
    EXPECT_EQ(std::u16string(dm.dmFormName), u"A4");
    EXPECT_EQ(Option(view, "dmFormName"), "A4");
    // A name that does not fit is refused and the field keeps its name.
    EXPECT_EQ(Set(view, "dmFormName", std::string(32, 'x').c_str()), E_FAIL);
    EXPECT_EQ(std::u16string(dm.dmFormName), u"A4");
    // The longest name that fits: 31 characters and the terminator fill the 32 units of the field
    // exactly.
    EXPECT_EQ(Set(view, "dmFormName", std::string(31, 'y').c_str()), S_OK);
    EXPECT_EQ(std::u16string(dm.dmFormName), std::u16string(31, u'y'));
    // A name outside the classic character set cannot be converted.
    std::memcpy(dm.dmFormName, u"\u00C4rger", 12);
    // The 12 bytes copied are five characters and a terminator, laid over the 31 letters before.
    // The terminator ends the name, so the leftover letters behind it play no part in the failure.
    EXPECT_EQ(Option(view, "dmFormName", &hr), "(unset)");
    EXPECT_EQ(hr, E_FAIL);

    // An unknown feature fails with E_FAIL in both directions, whereas a view without a DEVMODE,
    // below, answers E_INVALIDARG.
    EXPECT_EQ(Option(view, "NoSuchFeature", &hr), "(unset)");
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(Set(view, "NoSuchFeature", "1"), E_FAIL);

    // A view may be created without a DEVMODE. The missing pointer is reported by each call and
    // not by the constructor.
    CDeviceModel_public unbound(nullptr);
    EXPECT_EQ(Option(unbound, "Copies", &hr), "(unset)");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(Set(unbound, "Copies", "1"), E_INVALIDARG);
}

// The DEVMODE passed in is used in place of the bound one, and a field counts only if it ends
// within both the size given and the public size declared in dmSize.
TEST(PublicViewTest, AGivenDevmodeIsReadOnlyWithinItsSize) {
    DEVMODEW bound = MakeDevmode();
    CDeviceModel_public view(&bound);
    DEVMODEW given = MakeDevmode();
    given.dmCopies = 9;
    given.dmICMIntent = 3;
    PCSTR option = nullptr;
    // Copies is 0 in the bound DEVMODE and 9 in the given one, so the answer tells which of the
    // two was read.
    EXPECT_EQ(view.GetOptionFromDevmode(&given, sizeof(given), "Copies", &option), S_OK);
    EXPECT_STREQ(option, "9");

    struct Case {
        const char* feature;
        DWORD size;
        HRESULT expected;
    };
    // A field answers only when it lies inside the given size.
    const Case cases[] = {
        {"Copies", offsetof(DEVMODEW, dmCopies) + 2, S_OK},
        {"Copies", offsetof(DEVMODEW, dmCopies) + 1, E_FAIL},
        {"ICMIntent", offsetof(DEVMODEW, dmICMIntent) + 4, S_OK},
        {"ICMIntent", offsetof(DEVMODEW, dmICMIntent) + 3, E_FAIL},
        {"dmFormName", offsetof(DEVMODEW, dmFormName) + 63, E_FAIL},
        {"DMFields", 0, E_FAIL},
        {"DMFields", 60, E_FAIL},
    };
    // The limit is the field's offset plus its width: Copies, two bytes wide, is reachable with
    // offset + 2 bytes and out of reach with offset + 1. Ending inside a field is as bad as ending
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " " + std::to_string(c.size));
        // The buffer is exactly as large as the size given, so that a read beyond it is caught.
        std::vector<BYTE> buffer(reinterpret_cast<BYTE*>(&given), reinterpret_cast<BYTE*>(&given) + c.size);
        // Spare capacity behind the data could hide an overrun, so it is given back. The pointer
        // is taken only afterwards, because shrinking may move the data.
        buffer.shrink_to_fit();
        // A size of 0 leaves no bytes to point at, so for that row the view is not called and
        // E_FAIL is filled in directly.
        const auto* dm = reinterpret_cast<const DEVMODEW*>(buffer.empty() ? nullptr : buffer.data());
        PCSTR answer = nullptr;
        const HRESULT hr = dm ? view.GetOptionFromDevmode(dm, c.size, c.feature, &answer) : E_FAIL;
        EXPECT_EQ(hr, c.expected);
        // Reading and writing share one expected result per row, so the two directions must apply
        // the same limit.
        const PRINT_FEATURE_OPTION pair = {c.feature, "1"};
        DWORD result = 0;
        EXPECT_EQ(dm ? view.SetOptionInDevmode(const_cast<DEVMODEW*>(dm), c.size, &pair, &result) : E_FAIL,
                  c.expected);
    }

    // A DEVMODE whose declared public part is older (shorter) lacks the later fields.
    DEVMODEW old = MakeDevmode();
    // The declared size ends where dmLogPixels begins, after Collate and before ICMMethod. The
    // size passed in covers the whole structure, so it is dmSize alone that hides ICMMethod,
    // although a value is stored there.
    old.dmSize = offsetof(DEVMODEW, dmLogPixels);
    old.dmICMMethod = 2;
    EXPECT_EQ(view.GetOptionFromDevmode(&old, sizeof(old), "ICMMethod", &option), E_FAIL);
    EXPECT_EQ(view.GetOptionFromDevmode(&old, sizeof(old), "Collate", &option), S_OK);
}

TEST(PublicViewTest, EnumerationsAndAttributes) {
    DEVMODEW dm = MakeDevmode();
    CDeviceModel_public view(&dm);
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(view.EnumFeatures(&list, &count), S_OK);
    ASSERT_EQ(count, 18u);
    EXPECT_STREQ(list[0], "DMFields");
    EXPECT_STREQ(list[17], "YResolution");

    ASSERT_EQ(view.EnumOptions("TTOption", &list, &count), S_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(list[0], "Bitmap");
    // The list order is not the order of the stored numbers: SubDev comes second here but is
    // written as 3, so an index must not be used as a value.
    EXPECT_STREQ(list[1], "SubDev");
    // Both outputs hold rubbish on purpose. Copies has no option list, and the failure must reset
    // them to null and 0, so that a loop over the count does nothing.
    list = reinterpret_cast<PCSTR*>(1);
    count = 5;
    EXPECT_EQ(view.EnumOptions("Copies", &list, &count), E_FAIL);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);

    struct Default {
        const char* feature;
        const char* value;
    };
    // PaperLength and PaperWidth are tenths of a millimetre of A4 portrait.
    const Default defaults[] = {{"PaperLength", "2970"}, {"PaperWidth", "2100"}, {"dmPaperSize", "A4"},
                                {"ColorMode", "Color"},  {"TTOption", "SubDev"}, {"Collate", "On"},
                                {"ICMIntent", "Contrast"}, {"PrintQuality", "600"}};
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.feature);
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(view.GetFeatureAttribute(d.feature, "DefaultOption", &type, &data, &size), S_OK);
        // Type 5 comes with text of one byte per character and type 6, further down, with UTF-16
        // text, so a caller must look at the type before casting the data.
        EXPECT_EQ(type, 5u);
        EXPECT_STREQ(reinterpret_cast<const char*>(data), d.value);
        // The size includes the terminator: "2970" gives 5.
        EXPECT_EQ(size, std::strlen(d.value) + 1);
    }

    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(view.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"Duplex");
    // Sizes count bytes, not characters: six letters and the terminator make 7 units, or 14 bytes.
    EXPECT_EQ(size, 14u);
    ASSERT_EQ(view.GetFeatureAttribute("Duplex", "OpenGroupType", &type, &data, &size), S_OK);
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "");
    // A known feature with an unknown attribute gives E_FAIL, while an unknown feature or a
    // missing output pointer counts as a bad argument.
    EXPECT_EQ(view.GetFeatureAttribute("Duplex", "Other", &type, &data, &size), E_FAIL);
    EXPECT_EQ(view.GetFeatureAttribute("Nope", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(view.GetFeatureAttribute("Duplex", "DisplayName", &type, nullptr, &size), E_INVALIDARG);

    ASSERT_EQ(view.GetOptionAttribute("Duplex", "DuplexLongEdge", "DisplayName", &type, &data, &size), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"DuplexLongEdge");
    // Fourteen letters and the terminator, at two bytes each.
    EXPECT_EQ(size, 30u);
    // For options each of these misses is a bad argument: an unknown option, a feature without an
    // option list, and an unknown attribute too, which for a feature gives E_FAIL.
    EXPECT_EQ(view.GetOptionAttribute("Duplex", "Sideways", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(view.GetOptionAttribute("Copies", "1", "DisplayName", &type, &data, &size), E_INVALIDARG);
    EXPECT_EQ(view.GetOptionAttribute("Duplex", "None", "Other", &type, &data, &size), E_INVALIDARG);

    // Operations the view does not implement answer as the base does.
    EXPECT_EQ(view.GetGlobalAttribute("Product", &type, &data, &size), 0);
    EXPECT_EQ(view.EnumDeviceFonts(&list, &count), E_FAIL);
    EXPECT_EQ(view.GetStoredValueState(0, "Copies"), 3u);
}

// Only the first pair of the array is applied, and the call still succeeds. The written count, 1
// of 2 here, is what tells the caller that the rest was passed over.
TEST(PublicViewTest, SetOptionsTakesOnePair) {
    DEVMODEW dm = MakeDevmode();
    CDeviceModel_public view(&dm);
    const PRINT_FEATURE_OPTION pairs[] = {{"Copies", "4"}, {"Collate", "Off"}};
    DWORD written = 0;
    DWORD result = 7;
    // With TRUE as the third argument the call is refused before anything is written, so Copies
    // stays 0.
    EXPECT_EQ(view.SetOptions(nullptr, 0, TRUE, pairs, 2, &written, &result), E_FAIL);
    EXPECT_EQ(dm.dmCopies, 0);
    // Set to 1 so that applying the second pair, Collate Off, would show as a 0.
    dm.dmCollate = 1;
    EXPECT_EQ(view.SetOptions(nullptr, 0, FALSE, pairs, 2, &written, &result), S_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(dm.dmCopies, 4);
    EXPECT_EQ(dm.dmCollate, 1);
}

class PublicFavoriteTest : public KwTest::MachineTest {};

// Goes round in full: one view saves its DEVMODE as a favourite, the stored strings are read
// without the view, and a second view loads them into another DEVMODE.
TEST_F(PublicFavoriteTest, FavouritesAreWrittenAndReadPerUser) {
    ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Public", "KW-MF4500"));
    std::u16string name = u"KW Public";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));

    DEVMODEW source = MakeDevmode();
    source.dmCopies = 3;
    source.dmOrientation = 2;
    source.dmCollate = 0;
    // Six letters and the terminator, two bytes each.
    std::memcpy(source.dmFormName, u"Letter", 14);
    CDeviceModel_public first(&source);
    first.SaveFavoriteOptions(printer, u"Mine\\Two");

    std::u16string key;
    // The name contains a backslash, which separates key levels in a registry path, so the test
    // asks the shared helper for the path and does not join it by hand.
    ASSERT_TRUE(Kwpf::GetFavoriteKeyPath(key, u"Mine\\Two"));
    std::u16string stored;
    ASSERT_TRUE(Kwpf::ReadPrinterUserString(printer, key, u"Copies", stored));
    EXPECT_EQ(stored, u"3");
    ASSERT_TRUE(Kwpf::ReadPrinterUserString(printer, key, u"Orientation", stored));
    // Favourites are kept as option texts: the Orientation number 2 is stored as its option name,
    // and Copies as its digits.
    EXPECT_EQ(stored, u"Landscape");

    DEVMODEW target = MakeDevmode();
    // The saved Collate is 0, which a fresh DEVMODE has anyway. Starting from 1 proves that the
    // load wrote it.
    target.dmCollate = 1;
    CDeviceModel_public second(&target);
    second.LoadFavoriteOptions(printer, u"Mine\\Two");
    EXPECT_EQ(target.dmCopies, 3);
    EXPECT_EQ(target.dmOrientation, 2);
    EXPECT_EQ(target.dmCollate, 0);
    EXPECT_EQ(std::u16string(target.dmFormName), u"Letter");

    // No printer or no name: nothing happens.
    DEVMODEW untouched = MakeDevmode();
    CDeviceModel_public third(&untouched);
    // The favourite exists and holds 3 copies, so a load that went ahead in spite of the missing
    // printer would change the 0 checked below.
    third.LoadFavoriteOptions(nullptr, u"Mine\\Two");
    third.LoadFavoriteOptions(printer, u"");
    EXPECT_EQ(untouched.dmCopies, 0);
    ClosePrinter(printer);
}

}  // namespace
