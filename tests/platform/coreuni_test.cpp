// The stand-in Unidrv core's helper over the sample GPD and over small GPD texts.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "testmachine.h"

namespace {

using CoreuniStrings = std::vector<std::string>;

// Copies the strings out, so tests compare lists by content and not by pointer. The count alone
// bounds the loop, so list is not read when the count is zero.
CoreuniStrings CoreuniToStrings(PCSTR* list, DWORD count) {
    CoreuniStrings out;
    for (DWORD i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
    }
    return out;
}

// One block holding the public DEVMODEW with the core's private part straight behind it, which is
// the layout the driver calls expect. The vector zero-fills it, so until InitCoreDevmode has run
// dmSize, dmDriverExtra and the private part are all zero. get() points into the vector and is
// valid only as long as the struct lives.
struct CoreuniDevmode {
    std::vector<BYTE> bytes = std::vector<BYTE>(sizeof(DEVMODEW) + KwPlat::kUniCoreDevmodeExtra);
    DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    DWORD size() const { return static_cast<DWORD>(bytes.size()); }
};

// Each test gets a machine with the sample printer installed and a helper loaded from that
// printer's own GPD. The helper also holds options of its own, which are used when a call passes
// no DEVMODE.
class UniCoreTest : public KwTest::MachineTest {
protected:
    // Finds the GPD as a driver would, through the installed printer's driver data, and not by
    // naming the sample path directly. A failed ASSERT leaves this function early with helper_
    // still null, which TearDown allows for.
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePCLPrinter(u"KW PCL"));
        std::u16string name = u"KW PCL";
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        DWORD needed = 0;
        // With no buffer this call fails by design and only reports the size needed; the second
        // call then fills a buffer of exactly that size.
        GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed));
        ClosePrinter(printer);
        // The strings that pName and pDataFile point to lie inside info, so info must stay alive
        // until the helper has been created.
        const auto* driver = reinterpret_cast<DRIVER_INFO_2W*>(info.data());
        EXPECT_EQ(std::u16string(driver->pName), u"KW-MF4500 PCL");
        ASSERT_EQ(std::u16string(driver->pDataFile), KwTest::SampleGPDPath());
        ASSERT_EQ(KwPlat::CreateUniCoreHelper(driver->pDataFile, nullptr, &helper_), S_OK);
    }
    void TearDown() override {
        if (helper_ != nullptr) {
            // Release returns the remaining count, so zero proves that the test gave back every
            // reference it took. A test that calls QueryInterface successfully has to release the
            // result itself.
            EXPECT_EQ(helper_->Release(), 0u);
        }
    }

    // Returns the chosen option's keyword, or the HRESULT as a signed decimal in angle brackets
    // when there is none. E_FAIL comes back as "<-2147467259>", which cannot be mistaken for a
    // keyword and shows the code in a failed comparison. Without a DEVMODE the helper's own
    // options are read.
    std::string Option(const char* feature, DEVMODEW* dm = nullptr, DWORD size = 0) {
        PCSTR option = nullptr;
        const HRESULT hr = helper_->GetOption(dm, size, feature, &option);
        return hr == S_OK && option != nullptr ? option : '<' + std::to_string(hr) + '>';
    }
    // Passes all pairs in one SetOptions call. With resolve TRUE the core may change other options
    // to settle a conflict; with FALSE it keeps them and only reports the conflict through result.
    // The number of pairs written is not handed on.
    HRESULT Set(std::vector<PRINT_FEATURE_OPTION> pairs, BOOL resolve, DWORD* result, DEVMODEW* dm = nullptr,
                DWORD size = 0) {
        DWORD written = 0;
        return helper_->SetOptions(dm, size, resolve, pairs.data(), static_cast<DWORD>(pairs.size()), &written,
                                   result);
    }

    // Holds the one reference taken in SetUp, or null when SetUp stopped before creating it.
    IPrintCoreHelperUni* helper_ = nullptr;
};

// Order counts in these comparisons: features and options must come back in the listed sequence,
// not merely as the same set.
TEST_F(UniCoreTest, FeaturesOptionsAndDefaultsOfTheGPD) {
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper_->EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(CoreuniToStrings(list, count), (CoreuniStrings{"Orientation", "InputBin", "PaperSize", "Duplex", "Resolution",
                                               "ColorMode", "MediaType", "OutputBin", "OptionalTray"}));
    // Six of the nine features are checked in detail. The defaults are read without a DEVMODE, so
    // they are the helper's own starting options.
    const struct {
        const char* feature;
        CoreuniStrings options;
        const char* defaultOption;
    } table[] = {
        {"Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}, "PORTRAIT"},
        {"InputBin", {"AUTO", "AUTOTYPECOLOR", "Tray1", "Tray2", "MANUAL", "Tray3", "Tray4", "INTERPOSER"}, "AUTO"},
        {"PaperSize", {"A4", "LETTER", "A3", "LEGAL", "A5", "ENV_10", "CUSTOMSIZE"}, "A4"},
        {"Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}, "NONE"},
        {"Resolution", {"DPI300", "DPI600", "DPI1200"}, "DPI600"},
        {"OptionalTray", {"Installed", "NotInstalled"}, "Installed"},
    };
    for (const auto& row : table) {
        ASSERT_EQ(helper_->EnumOptions(row.feature, &list, &count), S_OK) << row.feature;
        EXPECT_EQ(CoreuniToStrings(list, count), row.options) << row.feature;
        EXPECT_EQ(Option(row.feature), row.defaultOption) << row.feature;
    }
    // The feature is called PaperSize here, so PageSize is an unknown keyword and is refused, not
    // answered with an empty list.
    EXPECT_EQ(helper_->EnumOptions("PageSize", &list, &count), E_INVALIDARG);
}

// Sizes are in master units, here 1200 to the inch. A4 is 210 mm wide: 210 / 25.4 * 1200 =
// 9921.26, kept as 9921. The printable width is the page less the origin margin on both sides:
// 9921 - 2 * 236 = 9449, and likewise 14031 - 472 = 13559 for the height.
TEST_F(UniCoreTest, PaperDataInMasterUnits) {
    KwPlat::GpdPaperInfo info;
    ASSERT_TRUE(KwPlat::GetGpdPaperInfo(helper_, "A4", info));
    EXPECT_EQ(info.masterUnitsX, 1200);
    EXPECT_EQ(info.masterUnitsY, 1200);
    EXPECT_EQ(info.pageWidth, 9921);
    EXPECT_EQ(info.pageHeight, 14031);
    EXPECT_EQ(info.printableWidth, 9449);
    EXPECT_EQ(info.printableHeight, 13559);
    EXPECT_EQ(info.originX, 236);
    EXPECT_EQ(info.originY, 236);
    EXPECT_EQ(info.dmPaperSize, DMPAPER_A4);
    ASSERT_TRUE(KwPlat::GetGpdPaperInfo(helper_, "ENV_10", info));
    EXPECT_EQ(info.dmPaperSize, DMPAPER_ENV_10);
    // A number 10 envelope is 4.125 inches wide, and 4.125 * 1200 = 4950.
    EXPECT_EQ(info.pageWidth, 4950);
    ASSERT_TRUE(KwPlat::GetGpdPaperInfo(helper_, "CUSTOMSIZE", info));
    // The custom size has no fixed dimensions, so the lookup succeeds with a width of zero.
    // Callers must not take success to mean that the size is usable.
    EXPECT_EQ(info.pageWidth, 0);
    // An unknown paper and a missing helper both give false and not a crash.
    EXPECT_FALSE(KwPlat::GetGpdPaperInfo(helper_, "B0", info));
    EXPECT_FALSE(KwPlat::GetGpdPaperInfo(nullptr, "A4", info));
}

// Two DEVMODEs served by one helper must not share options, and neither may change the helper's
// own.
TEST_F(UniCoreTest, OptionsAreKeptPerDevmode) {
    CoreuniDevmode a, b;
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, a.get(), a.size(), u"KW PCL"));
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, b.get(), b.size(), u"KW PCL"));
    // A buffer one byte short of the public and private parts together is refused.
    EXPECT_FALSE(KwPlat::InitCoreDevmode(helper_, a.get(), a.size() - 1));
    EXPECT_EQ(a.get()->dmDriverExtra, KwPlat::kUniCoreDevmodeExtra);
    WORD partSize = 0;
    // The private part begins right after the DEVMODEW and carries its own size as a WORD at
    // offset 8. It is copied out with memcpy because the byte buffer should not be read through a
    // WORD pointer.
    std::memcpy(&partSize, a.bytes.data() + sizeof(DEVMODEW) + 8, 2);
    EXPECT_EQ(partSize, KwPlat::kUniCoreDevmodeExtra);
    EXPECT_EQ(std::u16string(a.get()->dmDeviceName), u"KW PCL");
    EXPECT_EQ(a.get()->dmSpecVersion, DM_SPECVERSION);
    // A new DEVMODE already shows the GPD defaults in its public fields: paper A4, and DPI600 as a
    // print quality of 600.
    EXPECT_EQ(a.get()->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(a.get()->dmPrintQuality, 600);
    EXPECT_EQ(a.get()->dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(a.get()->dmOrientation, DMORIENT_PORTRAIT);

    // 99 is a marker that differs from the expected result, so a call that left result unwritten
    // would be noticed.
    DWORD result = 99;
    ASSERT_EQ(Set({{"PaperSize", "LETTER"}, {"Orientation", "LANDSCAPE_CC90"}}, TRUE, &result, a.get(), a.size()),
              S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_NO_CONFLICT);
    EXPECT_EQ(Option("PaperSize", a.get(), a.size()), "LETTER");
    EXPECT_EQ(Option("Orientation", a.get(), a.size()), "LANDSCAPE_CC90");
    // Only the first DEVMODE changed: the second one and the helper's own options still hold A4.
    EXPECT_EQ(Option("PaperSize", b.get(), b.size()), "A4");
    EXPECT_EQ(Option("PaperSize"), "A4");
}

// Each row puts one option in place, then sets a second that conflicts with it. When the core
// resolves, the option set last wins and the other falls back to its default. With VERTICAL duplex
// in place, choosing MANUAL gives Duplex NONE; with MANUAL in place, choosing HORIZONTAL gives
// InputBin AUTO. Without resolving, both stay and the conflict is reported.
TEST_F(UniCoreTest, ConstraintsOfTheGPD) {
    const struct {
        const char* name;
        std::vector<PRINT_FEATURE_OPTION> before;
        std::vector<PRINT_FEATURE_OPTION> pairs;
        BOOL resolve;
        DWORD result;
        const char* duplexAfter;
        const char* binAfter;
    } table[] = {
        {"resolved", {{"Duplex", "VERTICAL"}}, {{"InputBin", "MANUAL"}}, TRUE, SETOPTIONS_RESULT_CONFLICT_RESOLVED,
         "NONE", "MANUAL"},
        // Written below InputBin.MANUAL, the constraint also holds when Duplex is the one set.
        {"reverse", {{"InputBin", "MANUAL"}}, {{"Duplex", "HORIZONTAL"}}, TRUE, SETOPTIONS_RESULT_CONFLICT_RESOLVED,
         "HORIZONTAL", "AUTO"},
        {"kept", {{"Duplex", "VERTICAL"}}, {{"InputBin", "MANUAL"}}, FALSE, SETOPTIONS_RESULT_CONFLICT_REMAINED,
         "VERTICAL", "MANUAL"},
        {"installable", {{"InputBin", "Tray2"}}, {{"OptionalTray", "NotInstalled"}}, TRUE,
         SETOPTIONS_RESULT_CONFLICT_RESOLVED, "NONE", "AUTO"},
    };
    for (const auto& row : table) {
        // A new DEVMODE for each row keeps one row's options from causing conflicts in the next.
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size()));
        DWORD result = 99;
        // The starting option is set without resolving, so it goes in exactly as listed. Its
        // result is overwritten by the second call, the only one whose result is compared.
        ASSERT_EQ(Set(row.before, FALSE, &result, dm.get(), dm.size()), S_OK) << row.name;
        ASSERT_EQ(Set(row.pairs, row.resolve, &result, dm.get(), dm.size()), S_OK) << row.name;
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(Option("Duplex", dm.get(), dm.size()), row.duplexAfter) << row.name;
        EXPECT_EQ(Option("InputBin", dm.get(), dm.size()), row.binAfter) << row.name;
    }
}

// Covers the two switches for provoking errors: one refuses a single feature and option pair with
// a chosen HRESULT, the other makes both reading and setting fail until it is set back to S_OK.
TEST_F(UniCoreTest, RefusalAndFailureOnRequest) {
    DWORD result = 99;
    ASSERT_TRUE(KwPlat::RefuseCoreOption(helper_, "PaperSize", "A3", E_ACCESSDENIED));
    EXPECT_EQ(Set({{"PaperSize", "A3"}}, TRUE, &result), E_ACCESSDENIED);
    // A refused option leaves the previous choice in place.
    EXPECT_EQ(Option("PaperSize"), "A4");
    ASSERT_TRUE(KwPlat::SetCoreFailure(helper_, E_FAIL));
    EXPECT_EQ(Option("PaperSize"), "<" + std::to_string(E_FAIL) + ">");
    EXPECT_EQ(Set({{"PaperSize", "A5"}}, TRUE, &result), E_FAIL);
    // S_OK ends the failure, and the same request that just failed now succeeds. It passes no
    // DEVMODE, so A5 is stored in the helper's own options and the next read finds it there.
    ASSERT_TRUE(KwPlat::SetCoreFailure(helper_, S_OK));
    EXPECT_EQ(Set({{"PaperSize", "A5"}}, TRUE, &result), S_OK);
    EXPECT_EQ(Option("PaperSize"), "A5");
}

// A font with a substitute yields the device font's name. One without, such as Verdana, is
// reported as E_FAIL and not as success with an empty name.
TEST_F(UniCoreTest, FontSubstitutionFromTheGPD) {
    PCWSTR device = nullptr;
    ASSERT_EQ(helper_->GetFontSubstitution(u"Times New Roman", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"CG Times");
    ASSERT_EQ(helper_->GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Univers");
    EXPECT_EQ(helper_->GetFontSubstitution(u"Verdana", &device), E_FAIL);
}

TEST_F(UniCoreTest, ComIdentityAndSnapshots) {
    // The pointer starts as a non-null marker, so the null check below proves that a failed
    // QueryInterface clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(helper_->QueryInterface(IID_IPrintCoreHelperPS, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(helper_->QueryInterface(IID_IPrintCoreHelperUni, &out), S_OK);
    EXPECT_EQ(out, helper_);
    // The successful QueryInterface added a reference. Without this release the count would not
    // reach zero in TearDown.
    helper_->Release();
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(helper_->CreateDefaultGDLSnapshot(0, &stream), E_NOTIMPL);
    // The unsupported call must also clear its output pointer, which again started as a marker.
    EXPECT_EQ(stream, nullptr);
}

// Reads the form name up to its terminating null, so comparisons go by text and not by the address
// of the array.
std::u16string FormName(const DEVMODEW* dm) { return std::u16string(dm->dmFormName); }

// The core keeps the public paper, orientation, duplex and resolution in step with its own
// options: an application reading the DEVMODE sees what will print.
TEST_F(UniCoreTest, PublicFieldsFollowTheCoreOptions) {
    // Put PaperSize first in any row that sets it, because the check of the paper bits below looks
    // only at the first pair. The custom size has no form of its own, so it shows as DMPAPER_USER
    // with the option keyword as form name.
    const struct {
        std::vector<PRINT_FEATURE_OPTION> pairs;
        short paper;
        std::u16string form;
        short orientation, duplex, quality;
    } cases[] = {
        {{{"PaperSize", "LETTER"}}, DMPAPER_LETTER, u"Letter", DMORIENT_PORTRAIT, DMDUP_SIMPLEX, 600},
        {{{"PaperSize", "ENV_10"}}, DMPAPER_ENV_10, u"Envelope #10", DMORIENT_PORTRAIT, DMDUP_SIMPLEX, 600},
        {{{"PaperSize", "CUSTOMSIZE"}}, DMPAPER_USER, u"CUSTOMSIZE", DMORIENT_PORTRAIT, DMDUP_SIMPLEX, 600},
        {{{"Orientation", "LANDSCAPE_CC90"}, {"Duplex", "HORIZONTAL"}}, DMPAPER_A4, u"A4", DMORIENT_LANDSCAPE,
         DMDUP_HORIZONTAL, 600},
        {{{"PaperSize", "A3"}, {"Resolution", "DPI300"}, {"Duplex", "VERTICAL"}}, DMPAPER_A3, u"A3",
         DMORIENT_PORTRAIT, DMDUP_VERTICAL, 300},
    };
    for (const auto& c : cases) {
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
        // The bits are cleared first, so any paper bit found afterwards was set by the core during
        // SetOptions and is not left over from InitCoreDevmode.
        dm.get()->dmFields &= ~static_cast<DWORD>(DM_PAPERSIZE | DM_FORMNAME | DM_ORIENTATION | DM_DUPLEX);
        DWORD result = 99;
        ASSERT_EQ(Set(c.pairs, TRUE, &result, dm.get(), dm.size()), S_OK) << c.pairs[0].pszOption;
        EXPECT_EQ(dm.get()->dmPaperSize, c.paper) << c.pairs[0].pszOption;
        EXPECT_EQ(FormName(dm.get()), c.form) << c.pairs[0].pszOption;
        EXPECT_EQ(dm.get()->dmOrientation, c.orientation) << c.pairs[0].pszOption;
        EXPECT_EQ(dm.get()->dmDuplex, c.duplex) << c.pairs[0].pszOption;
        EXPECT_EQ(dm.get()->dmPrintQuality, c.quality) << c.pairs[0].pszOption;
        // A resolution option fills both directions: DPI300 gives 300 in dmPrintQuality and in
        // dmYResolution.
        EXPECT_EQ(dm.get()->dmYResolution, c.quality) << c.pairs[0].pszOption;
        // Choosing a paper marks both the number and the form name. The row that sets only
        // orientation and duplex must leave both bits clear, although its paper fields still read
        // A4. The feature name is turned into a std::string so that text is compared and not
        // pointers.
        const DWORD paperBits = c.pairs[0].pszFeature == std::string("PaperSize") ? DM_PAPERSIZE | DM_FORMNAME : 0;
        EXPECT_EQ(dm.get()->dmFields & (DM_PAPERSIZE | DM_FORMNAME), paperBits) << c.pairs[0].pszOption;
    }
}

// What an application puts into the public fields chooses the core's options, and the fields
// are then filled in as the core keeps them.
TEST_F(UniCoreTest, PublicFieldsAnApplicationSetChooseTheOptions) {
    // When number and form name are both marked, a known number wins: DMPAPER_A3 with the old name
    // A5 selects A3, and the name is rewritten to match. Values whose bit is not in fields must
    // have no effect and stay as written, even when they contradict the options. DMPAPER_USER
    // without a width and length names no size, so the paper option remains A4.
    const struct {
        const char* how;
        DWORD fields;
        short paper;
        std::u16string form;
        short orientation, duplex;
        std::string paperOption, orientationOption, duplexOption;
        short paperAfter;
        std::u16string formAfter;
    } cases[] = {
        {"spooler form name", DM_FORMNAME, 0, u"Letter", 0, 0, "LETTER", "PORTRAIT", "NONE", DMPAPER_LETTER,
         u"Letter"},
        {"form name in any case", DM_FORMNAME, 0, u"envelope #10", 0, 0, "ENV_10", "PORTRAIT", "NONE",
         DMPAPER_ENV_10, u"Envelope #10"},
        {"GPD keyword as form name", DM_FORMNAME, 0, u"LEGAL", 0, 0, "LEGAL", "PORTRAIT", "NONE", DMPAPER_LEGAL,
         u"Legal"},
        {"paper number", DM_PAPERSIZE, DMPAPER_A3, u"", 0, 0, "A3", "PORTRAIT", "NONE", DMPAPER_A3, u"A3"},
        // An application that picks a paper by number leaves the old form name behind.
        {"paper number before an old form name", DM_PAPERSIZE | DM_FORMNAME, DMPAPER_A3, u"A5", 0, 0, "A3",
         "PORTRAIT", "NONE", DMPAPER_A3, u"A3"},
        {"unknown form, number stands", DM_PAPERSIZE | DM_FORMNAME, DMPAPER_LETTER, u"B9", 0, 0, "LETTER",
         "PORTRAIT", "NONE", DMPAPER_LETTER, u"Letter"},
        {"paper the GPD lacks, on the custom size", DM_PAPERSIZE, DMPAPER_B4, u"", 0, 0, "CUSTOMSIZE", "PORTRAIT",
         "NONE", DMPAPER_B4, u"B4 (JIS)"},
        {"user size is no paper number", DM_PAPERSIZE, DMPAPER_USER, u"", 0, 0, "A4", "PORTRAIT", "NONE",
         DMPAPER_USER, u""},
        {"fields not marked", 0, DMPAPER_A3, u"A5", DMORIENT_LANDSCAPE, DMDUP_VERTICAL, "A4", "PORTRAIT", "NONE",
         DMPAPER_A3, u"A5"},
        {"landscape and duplex", DM_ORIENTATION | DM_DUPLEX, 0, u"", DMORIENT_LANDSCAPE, DMDUP_VERTICAL, "A4",
         "LANDSCAPE_CC90", "VERTICAL", 0, u""},
        {"short-edge duplex", DM_DUPLEX, 0, u"", 0, DMDUP_HORIZONTAL, "A4", "PORTRAIT", "HORIZONTAL", 0, u""},
    };
    for (const auto& c : cases) {
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
        DEVMODEW* d = dm.get();
        KwTest::SetPublicPaper(d, c.fields, c.paper, c.form);
        // Orientation and duplex are written in every row, whether marked or not. The row with no
        // bits set therefore carries landscape and VERTICAL but must still end with PORTRAIT and
        // NONE.
        d->dmOrientation = c.orientation;
        d->dmDuplex = c.duplex;
        ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, d, dm.size())) << c.how;
        EXPECT_EQ(Option("PaperSize", d, dm.size()), c.paperOption) << c.how;
        EXPECT_EQ(Option("Orientation", d, dm.size()), c.orientationOption) << c.how;
        EXPECT_EQ(Option("Duplex", d, dm.size()), c.duplexOption) << c.how;
        EXPECT_EQ(d->dmPaperSize, c.paperAfter) << c.how;
        EXPECT_EQ(FormName(d), c.formAfter) << c.how;
    }
    // A turned landscape page stays turned its own way; portrait takes it back.
    CoreuniDevmode dm;
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
    DWORD result = 0;
    ASSERT_EQ(Set({{"Orientation", "LANDSCAPE_CC90"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    // Narrows the request to orientation alone. dmOrientation is already landscape, because
    // setting the option above brought the public field into step.
    dm.get()->dmFields = DM_ORIENTATION;
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    EXPECT_EQ(Option("Orientation", dm.get(), dm.size()), "LANDSCAPE_CC90");
    dm.get()->dmOrientation = DMORIENT_PORTRAIT;
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    EXPECT_EQ(Option("Orientation", dm.get(), dm.size()), "PORTRAIT");
    // A DEVMODE without the core's part is refused.
    CoreuniDevmode bare;
    // The buffer has its full length, but InitCoreDevmode was never called on it, so dmDriverExtra
    // and the private part are zero. The refusal therefore rests on what the DEVMODE contains and
    // not on the size passed in.
    bare.get()->dmSize = sizeof(DEVMODEW);
    bare.get()->dmFields = DM_PAPERSIZE;
    bare.get()->dmPaperSize = DMPAPER_A3;
    EXPECT_FALSE(KwPlat::ApplyCorePublicFields(helper_, bare.get(), bare.size()));
}

// The paper source is the core's input bin both ways: a chosen bin shows in dmDefaultSource as its
// own number (the trays' *OptionID:, the standard bins' Windows numbers), and an application's
// number chooses that bin. A new DEVMODE names the form's source, which stands for the default
// bin: choosing that bin again leaves it, and the form's source or a number no bin has that an
// application names leave the bin as it was.
TEST_F(UniCoreTest, PaperSourceIsTheInputBin) {
    // A non-null from is chosen first, to make the second choice a real change. From Tray3,
    // choosing AUTO writes DMBIN_AUTO; on a new DEVMODE, where AUTO is already in force, the
    // source stays DMBIN_FORMSOURCE.
    const struct {
        const char* from;
        const char* bin;
        short source;
    } chosen[] = {{nullptr, "Tray1", 259},         {nullptr, "Tray2", 260},
                  {nullptr, "Tray4", 262},         {nullptr, "INTERPOSER", 263},
                  {nullptr, "AUTOTYPECOLOR", 264}, {nullptr, "MANUAL", DMBIN_MANUAL},
                  {"Tray3", "AUTO", DMBIN_AUTO},   {nullptr, "AUTO", DMBIN_FORMSOURCE}};
    for (const auto& c : chosen) {
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
        EXPECT_EQ(dm.get()->dmDefaultSource, DMBIN_FORMSOURCE);
        DWORD result = 0;
        if (c.from != nullptr) {
            ASSERT_EQ(Set({{"InputBin", c.from}}, TRUE, &result, dm.get(), dm.size()), S_OK);
        }
        ASSERT_EQ(Set({{"InputBin", c.bin}}, TRUE, &result, dm.get(), dm.size()), S_OK) << c.bin;
        EXPECT_EQ(dm.get()->dmDefaultSource, c.source) << c.bin;
        // The source is marked in every case, including the one where choosing AUTO changed
        // nothing.
        EXPECT_NE(dm.get()->dmFields & DM_DEFAULTSOURCE, 0u) << c.bin;
    }
    // Each row starts from Tray2 and not from the default bin, so a bin left alone can be told
    // from one reset to AUTO. 261 selects Tray3; the form source, the cassette number that no bin
    // here has, and the unmarked 259 all leave Tray2.
    const struct {
        DWORD fields;
        short source;
        std::string bin;
    } named[] = {{DM_DEFAULTSOURCE, 261, "Tray3"},
                 {DM_DEFAULTSOURCE, DMBIN_MANUAL, "MANUAL"},
                 {DM_DEFAULTSOURCE, DMBIN_FORMSOURCE, "Tray2"},
                 {DM_DEFAULTSOURCE, DMBIN_CASSETTE, "Tray2"},
                 {0, 259, "Tray2"}};
    for (const auto& c : named) {
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
        DWORD result = 0;
        ASSERT_EQ(Set({{"InputBin", "Tray2"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
        // Setting the bin has marked DM_DEFAULTSOURCE, so the mask is replaced as a whole;
        // otherwise the last row could not test an unmarked source.
        dm.get()->dmFields = c.fields;
        dm.get()->dmDefaultSource = c.source;
        ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size())) << c.source;
        EXPECT_EQ(Option("InputBin", dm.get(), dm.size()), c.bin) << c.source;
    }
}

// A paper the GPD has no option for prints at its size: a form of the forms database (by number
// or name) or the application's own size is printed with the paper option of that size, else with
// the custom size (76.2 to 297 by 127 to 420 mm); what neither can take leaves the paper as it was
// and the public fields say so. The job's paper is the one the fields then name.
TEST_F(UniCoreTest, PaperSizesAnApplicationNamesPrintAtTheirSize) {
    // A form a user added, the first after the 118 predefined ones.
    std::u16string printerName = u"KW PCL", formName = u"Shared";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, nullptr));
    // Form sizes are in thousandths of a millimetre, while the DEVMODE and the expected job sizes
    // use tenths. 150000 by 200000 is 150 by 200 mm and appears below as 1500 by 2000, under paper
    // number 119.
    FORM_INFO_1W added{FORM_USER, formName.data(), {150000, 200000}, {0, 0, 150000, 200000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&added)));
    ClosePrinter(printer);
    // The option and the public number may differ: A4 Small prints with the A4 option but keeps
    // its own number and name. Executive is 184.15 by 266.7 mm, which gives 1842 by 2667. An
    // unknown number such as 300 gives way to a known form name. Ledger is too wide and 297 by 440
    // mm too long for the custom size, so both fall back to A4 and the fields are rewritten to say
    // so.
    const struct {
        const char* how;
        DWORD fields;
        short paper;
        std::u16string form;
        short width, length;  // tenths of a millimetre
        std::string option;
        short paperAfter;
        std::u16string formAfter;
        LONG jobWidth, jobLength;
    } cases[] = {
        {"form by number", DM_PAPERSIZE, DMPAPER_B4, u"", 0, 0, "CUSTOMSIZE", DMPAPER_B4, u"B4 (JIS)", 2570, 3640},
        {"form by name", DM_FORMNAME, 0, u"b5 (jis)", 0, 0, "CUSTOMSIZE", DMPAPER_B5, u"B5 (JIS)", 1820, 2570},
        {"form by number before an old name", DM_PAPERSIZE | DM_FORMNAME, DMPAPER_EXECUTIVE, u"Letter", 0, 0,
         "CUSTOMSIZE", DMPAPER_EXECUTIVE, u"Executive", 1842, 2667},
        {"form by name, number unknown", DM_PAPERSIZE | DM_FORMNAME, 300, u"Executive", 0, 0, "CUSTOMSIZE",
         DMPAPER_EXECUTIVE, u"Executive", 1842, 2667},
        {"form of a GPD paper's size", DM_PAPERSIZE, DMPAPER_A4SMALL, u"", 0, 0, "A4", DMPAPER_A4SMALL, u"A4 Small",
         2100, 2970},
        {"form a user added", DM_PAPERSIZE, 119, u"", 0, 0, "CUSTOMSIZE", 119, u"Shared", 1500, 2000},
        {"own size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 1500, 2000, "CUSTOMSIZE",
         DMPAPER_USER, u"", 1500, 2000},
        {"own size of a GPD paper", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 2159, 3556,
         "LEGAL", DMPAPER_USER, u"", 2159, 3556},
        {"own size without a number", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, u"", 1000, 1480, "CUSTOMSIZE", 0, u"", 1000,
         1480},
        {"form beyond the custom size", DM_PAPERSIZE, DMPAPER_LEDGER, u"", 0, 0, "A4", DMPAPER_A4, u"A4", 2100, 2970},
        {"own size beyond the custom size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 2970,
         4400, "A4", DMPAPER_A4, u"A4", 2100, 2970},
    };
    for (const auto& c : cases) {
        CoreuniDevmode dm;
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
        DEVMODEW* d = dm.get();
        KwTest::SetPublicPaper(d, c.fields, c.paper, c.form, c.width, c.length);
        ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, d, dm.size())) << c.how;
        EXPECT_EQ(Option("PaperSize", d, dm.size()), c.option) << c.how;
        EXPECT_EQ(d->dmPaperSize, c.paperAfter) << c.how;
        EXPECT_EQ(FormName(d), c.formAfter) << c.how;
        LONG width = 0, length = 0;
        // The job's paper is read after the fields were applied, so it must give the form's real
        // size even where the option is only CUSTOMSIZE: B4 gives 2570 by 3640.
        EXPECT_TRUE(KwPlat::GetUniJobPaper(helper_, d, dm.size(), width, length)) << c.how;
        EXPECT_EQ(width, c.jobWidth) << c.how;
        EXPECT_EQ(length, c.jobLength) << c.how;
    }
    // A paper option chosen afterwards is no longer overridden by the custom size's fields.
    CoreuniDevmode dm;
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PCL"));
    // B4 has no option of its own, so applying it selects CUSTOMSIZE, the state that the A5 choice
    // below has to replace.
    dm.get()->dmFields = DM_PAPERSIZE;
    dm.get()->dmPaperSize = DMPAPER_B4;
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    DWORD result = 0;
    ASSERT_EQ(Set({{"PaperSize", "A5"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    // Choosing a paper option must clear the width and length bits. Were they left set, the next
    // apply could take the old B4 dimensions for a request of the application's own size.
    EXPECT_EQ(dm.get()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
    // Applying again without touching the fields must change nothing, so A5 stays chosen.
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    EXPECT_EQ(Option("PaperSize", dm.get(), dm.size()), "A5");
}

// GPD texts: each must either be read with the listed features or fail to load (never crash).
class GpdTextTest : public KwTest::MachineTest {
protected:
    // Writes the text through the mapped host folder, then loads it by its Windows path. Each call
    // overwrites the same file. On success the caller owns the helper and must release it.
    HRESULT Load(const std::string& text, IPrintCoreHelperUni** helper) {
        const std::string folder = KwPlat::MapPath(u"C:\\gpd");
        std::filesystem::create_directories(folder);
        KwTest::WriteHostFile(folder + "/test.gpd", text);
        return KwPlat::CreateUniCoreHelper(u"C:\\gpd\\test.gpd", nullptr, helper);
    }
};

// The version and master units that a GPD needs before its features. By itself it still fails to
// load, because it names no feature.
const char kHeader[] = "*GPDSpecVersion: \"1.0\"\n*MasterUnits: PAIR(600, 600)\n";

TEST_F(GpdTextTest, SyntaxVariantsAreRead) {
    // Packs the awkward forms into one text: comments after a value, braces inside a quoted
    // string, a list continued on a line starting with a plus sign, braces on lines of their own,
    // and a default given before or after its options. Fold is named in a constraint but defined
    // nowhere, and the text must load all the same.
    const std::string text = std::string(kHeader) +
                             "*% a comment line\n"
                             "*Feature: Staple { *DefaultOption: On *% comment after a value\n"
                             "  *Option: Off { *Name: \"Off { not a brace }\" }\n"
                             "  *Option: On { *Name: \"On\"\n"
                             "     *Constraints: LIST(Punch.On,\n"
                             "       + Fold.Yes)\n"
                             "  }\n"
                             "}\n"
                             "*Feature: Punch\n{\n*Option: On\n{\n}\n*Option: Off\n{\n}\n*DefaultOption: Off\n}\n"
                             "*Switch: Staple { *Case: On { *Whatever: 1 } }\n";
    IPrintCoreHelperUni* helper = nullptr;
    ASSERT_EQ(Load(text, &helper), S_OK);
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
    // The Switch block refers to Staple but adds no feature and does not repeat the existing one.
    EXPECT_EQ(CoreuniToStrings(list, count), (CoreuniStrings{"Staple", "Punch"}));
    ASSERT_EQ(helper->EnumOptions("Staple", &list, &count), S_OK);
    EXPECT_EQ(CoreuniToStrings(list, count), (CoreuniStrings{"Off", "On"}));
    PCSTR option = nullptr;
    ASSERT_EQ(helper->GetOption(nullptr, 0, "Staple", &option), S_OK);
    EXPECT_STREQ(option, "On");
    // Punch lists On first but names Off as its default, so the default comes from the
    // DefaultOption entry and not from the order of the options.
    ASSERT_EQ(helper->GetOption(nullptr, 0, "Punch", &option), S_OK);
    EXPECT_STREQ(option, "Off");
    // The continued constraint list holds: Punch.On conflicts with Staple.On.
    PRINT_FEATURE_OPTION pair{"Punch", "On"};
    DWORD written = 0, result = 99;
    // Staple is On by default, so switching Punch on is enough to break the constraint. Resolving
    // is off, so the conflict has to be reported as remaining.
    ASSERT_EQ(helper->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_REMAINED);
    helper->Release();
}

TEST_F(GpdTextTest, MalformedTextsFail) {
    // A small feature block that many rows combine with one fault elsewhere, such as a missing
    // header entry, stray text or a repeated name.
    const std::string feature = "*Feature: A { *Option: X { } }\n";
    // Each row fails for the reason in its name. PAIR(600) lacks its second number, PAIR(0, 600)
    // has both but one is zero, and repeating the feature block defines A twice.
    const struct {
        const char* name;
        std::string text;
    } table[] = {
        {"empty", ""},
        {"no GPD version", "*MasterUnits: PAIR(600, 600)\n" + feature},
        {"no master units", "*GPDSpecVersion: \"1.0\"\n" + feature},
        {"bad master units", "*GPDSpecVersion: \"1.0\"\n*MasterUnits: PAIR(600)\n" + feature},
        {"zero master units", "*GPDSpecVersion: \"1.0\"\n*MasterUnits: PAIR(0, 600)\n" + feature},
        {"no features", kHeader},
        {"block not closed", kHeader + std::string("*Feature: A { *Option: X {\n")},
        {"brace too many", kHeader + feature + "}\n"},
        {"block without entry", kHeader + std::string("*Feature: A { { } *Option: X { } }\n")},
        {"stray text", kHeader + std::string("Feature: A\n") + feature},
        {"string not closed", kHeader + std::string("*Feature: A { *Name: \"open\n *Option: X { } }\n")},
        {"entry without colon", kHeader + std::string("*Feature A { *Option: X { } }\n")},
        {"feature without options", kHeader + std::string("*Feature: A { *DefaultOption: X }\n")},
        {"unknown default", kHeader + std::string("*Feature: A { *DefaultOption: Y *Option: X { } }\n")},
        {"same feature twice", kHeader + feature + feature},
        {"same option twice", kHeader + std::string("*Feature: A { *Option: X { } *Option: X { } }\n")},
        {"bad constraint", kHeader + std::string("*Feature: A { *Option: X { *Constraints: B } }\n")},
        {"stars only", kHeader + std::string(200, '*') + "\n"},
        {"nested too deep", kHeader + [] {
             std::string t;
             // Opens a hundred blocks inside one another and closes none, so a reader that
             // descends once per block meets a depth it has to refuse.
             for (int i = 0; i < 100; ++i) {
                 t += "*B: x {\n";
             }
             return t;
         }()},
    };
    for (const auto& row : table) {
        // The marker must be replaced by null, so a caller that ignores the error is not left
        // holding a stale pointer.
        IPrintCoreHelperUni* helper = reinterpret_cast<IPrintCoreHelperUni*>(1);
        EXPECT_EQ(Load(row.text, &helper), E_FAIL) << row.name;
        EXPECT_EQ(helper, nullptr) << row.name;
    }
    IPrintCoreHelperUni* helper = nullptr;
    // A file that cannot be found keeps its own Win32 error, unlike a file that is there but
    // cannot be understood, which gives E_FAIL. The folder exists from the loads above, so only
    // the file is missing.
    EXPECT_EQ(KwPlat::CreateUniCoreHelper(u"C:\\gpd\\missing.gpd", nullptr, &helper),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(KwPlat::CreateUniCoreHelper(u"", nullptr, &helper), E_INVALIDARG);
    // With no place to store the helper the answer is E_POINTER, although the named file is
    // missing too: the output pointer takes precedence over the file error.
    EXPECT_EQ(KwPlat::CreateUniCoreHelper(u"C:\\gpd\\missing.gpd", nullptr, nullptr), E_POINTER);
}

}  // namespace
