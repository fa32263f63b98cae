// The stand-in PostScript core's helper over the sample PPD and over PPD files of the system.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coreprinters.h"
#include "testmachine.h"

namespace {

using Strings = std::vector<std::string>;

// Copies a counted array of C strings into strings of its own. The tests can then compare by
// content, and the names stay usable while the helper is asked other questions. With a count of 0
// the list is not read, so it may be null.
Strings ToStrings(PCSTR* list, DWORD count) {
    Strings out;
    for (DWORD i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
    }
    return out;
}

// A DEVMODE buffer with room for the core's part.
struct Devmode {
    // The vector starts zeroed, so a fresh buffer has no dmSize, no dmDriverExtra and no core
    // signature until a test or InitCoreDevmode writes them. Copying the struct copies the bytes,
    // which keeps two Devmodes independent. The pointer from get() is good only as long as the
    // object it came from.
    std::vector<BYTE> bytes = std::vector<BYTE>(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra);
    DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    DWORD size() const { return static_cast<DWORD>(bytes.size()); }
};

// Fixture that gives each test a fresh helper over the installed sample printer. Option and Set
// wrap the two main calls. Without a DEVMODE they pass null and 0, which addresses the helper's
// own current DEVMODE; with one they read or write that buffer instead. A test can mix both to
// show which of the two a call touched.
class PSCoreTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(u"KW PS"));
        // The helper is made over the printer's data file, as the host does.
        std::u16string name = u"KW PS";
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        // The first call passes no buffer and serves only to learn the size, so its result is not
        // checked. The second call, with a buffer of that size, has to succeed.
        DWORD needed = 0;
        GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed));
        ClosePrinter(printer);
        // The strings of DRIVER_INFO_2W are reached through pointers inside the structure, and
        // info goes away when SetUp ends. The path is therefore copied into the fixture's own
        // string here. Tests that make further helpers use that copy.
        ppdPath_ = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDataFile;
        ASSERT_EQ(ppdPath_, KwTest::SamplePPDPath());
        ASSERT_EQ(KwPlat::CreatePSCoreHelper(ppdPath_, nullptr, &helper_), S_OK);
    }
    // Runs even when an assertion stopped SetUp early, hence the null check. A count of 0 after
    // Release shows that the test gave back each reference it took on the helper; a forgotten
    // Release in a test fails here.
    void TearDown() override {
        if (helper_ != nullptr) {
            EXPECT_EQ(helper_->Release(), 0u);
        }
    }

    // Folds the result code and the text into one string, so a test needs a single comparison. A
    // failure becomes the decimal code in angle brackets: E_INVALIDARG, 0x80070057, reads
    // "<-2147024809>". S_OK with a null option gives "<0>", which cannot be mistaken for an option
    // name.
    std::string Option(const char* feature, DEVMODEW* dm = nullptr, DWORD size = 0) {
        PCSTR option = nullptr;
        const HRESULT hr = helper_->GetOption(dm, size, feature, &option);
        return hr == S_OK && option != nullptr ? option : '<' + std::to_string(hr) + '>';
    }
    // Passes the pairs on in one SetOptions call and returns its code. The count written is
    // checked here on success, where it must equal the number of pairs; the conflict result is
    // left to the caller. The pairs are taken by value so that braced lists can be written at the
    // call.
    HRESULT Set(std::vector<PRINT_FEATURE_OPTION> pairs, BOOL resolve, DWORD* result, DEVMODEW* dm = nullptr,
                DWORD size = 0) {
        // Starts at a number no test passes as a pair count, so a successful call that forgets to
        // store the count fails the check below.
        DWORD written = 99;
        const HRESULT hr = helper_->SetOptions(dm, size, resolve, pairs.data(), static_cast<DWORD>(pairs.size()),
                                               &written, result);
        if (hr == S_OK) {
            EXPECT_EQ(written, pairs.size());
        }
        return hr;
    }
    // Returns a buffer filled with the printer's defaults. The check is an EXPECT because a gtest
    // ASSERT returns without a value and cannot stand in a function that returns one.
    Devmode NewDevmode() {
        Devmode dm;
        EXPECT_TRUE(KwPlat::InitCoreDevmode(helper_, dm.get(), dm.size(), u"KW PS"));
        return dm;
    }

    std::u16string ppdPath_;
    IPrintCoreHelperPS* helper_ = nullptr;
};

TEST_F(PSCoreTest, FeaturesAndOptionsOfThePPD) {
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper_->EnumFeatures(&list, &count), S_OK);
    // The comparison covers the order as well as the names: the features without a percent sign
    // come first, then the core's own settings, which carry one.
    EXPECT_EQ(ToStrings(list, count),
              (Strings{"PageSize", "InputSlot", "Duplex", "Resolution", "ColorModel", "MediaType", "OutputBin",
                       "Collate", "OptionalTray", "DuplexUnit", "%CustomPageSize", "%OutputFormat", "%CtrlDAfter",
                       "%MetafileSpooling", "%PagePerSheet", "%Orientation"}));
    // The core's own settings start at their defaults.
    for (const auto& [feature, value] : std::vector<std::pair<const char*, const char*>>{
             {"%OutputFormat", "Speed"}, {"%CtrlDAfter", "False"}, {"%MetafileSpooling", "True"},
             {"%PagePerSheet", "1"}, {"%Orientation", "Portrait"}}) {
        PCSTR option = nullptr;
        ASSERT_EQ(helper_->GetOption(nullptr, 0, feature, &option), S_OK) << feature;
        EXPECT_STREQ(option, value) << feature;
    }

    const struct {
        const char* feature;
        Strings options;
        const char* defaultOption;
    } table[] = {
        {"PageSize", {"A4", "Letter", "A3", "Legal", "A5", "Env10", "CustomPageSize"}, "A4"},
        {"InputSlot", {"Auto", "Tray1", "Tray2", "Manual", "Tray3", "Tray4", "Interposer"}, "Auto"},
        {"Duplex", {"None", "DuplexNoTumble", "DuplexTumble"}, "None"},
        {"Resolution", {"300dpi", "600dpi", "1200dpi"}, "600dpi"},
        {"Collate", {"True", "False"}, "True"},
        {"OptionalTray", {"True", "False"}, "True"},
    };
    for (const auto& row : table) {
        // The list must match in content and order. The default is then read from the helper's
        // current DEVMODE, which nothing in this test has changed, so it still shows the starting
        // values.
        ASSERT_EQ(helper_->EnumOptions(row.feature, &list, &count), S_OK) << row.feature;
        EXPECT_EQ(ToStrings(list, count), row.options) << row.feature;
        EXPECT_EQ(Option(row.feature), row.defaultOption) << row.feature;
    }
    // PageRegion is missing from the feature list above, and asking for it by name is refused in
    // the same way as a name that does not exist.
    EXPECT_EQ(helper_->EnumOptions("PageRegion", &list, &count), E_INVALIDARG);
    EXPECT_EQ(helper_->EnumOptions("NoSuchFeature", &list, &count), E_INVALIDARG);
    // Before the two refused calls, list and count still held the two options of OptionalTray from
    // the last row. Null and 0 therefore show that a failed call clears its outputs and does not
    // leave an old answer standing.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0u);
    // The custom size is free text, not a list.
    EXPECT_EQ(helper_->EnumOptions("%CustomPageSize", &list, &count), E_NOTIMPL);
    // A null place for the list is an argument error, even though the count could have been
    // delivered.
    EXPECT_EQ(helper_->EnumFeatures(nullptr, &count), E_INVALIDARG);
}

TEST_F(PSCoreTest, OptionsAreKeptPerDevmode) {
    Devmode a = NewDevmode();
    Devmode b = NewDevmode();
    // The core's part follows the public part and carries its size at byte 114.
    EXPECT_EQ(a.get()->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(a.get()->dmDriverExtra, KwPlat::kPSCoreDevmodeExtra);
    WORD partSize = 0;
    // The size is copied out bytewise because its place is a plain byte offset into the buffer,
    // not a field of a declared structure.
    std::memcpy(&partSize, a.bytes.data() + sizeof(DEVMODEW) + 114, 2);
    EXPECT_EQ(partSize, KwPlat::kPSCoreDevmodeExtra);
    // Public defaults follow the PPD's defaults.
    EXPECT_EQ(a.get()->dmPaperSize, DMPAPER_A4);
    // The number comes from the default Resolution option, "600dpi".
    EXPECT_EQ(a.get()->dmPrintQuality, 600);
    EXPECT_EQ(a.get()->dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(a.get()->dmDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(std::u16string(a.get()->dmFormName), u"A4");

    DWORD result = 99;
    // Only the buffer of a is handed in. The reads that follow check three places: a holds the new
    // values, while b and the helper's current DEVMODE still say None.
    ASSERT_EQ(Set({{"Duplex", "DuplexTumble"}, {"PageSize", "Legal"}}, TRUE, &result, a.get(), a.size()), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_NO_CONFLICT);
    EXPECT_EQ(Option("Duplex", a.get(), a.size()), "DuplexTumble");
    EXPECT_EQ(Option("PageSize", a.get(), a.size()), "Legal");
    EXPECT_EQ(Option("Duplex", b.get(), b.size()), "None");
    EXPECT_EQ(Option("Duplex"), "None");  // the core's current DEVMODE

    // The opposite direction: a call without a DEVMODE changes the helper's current one, and the
    // buffer of a keeps its Auto.
    ASSERT_EQ(Set({{"InputSlot", "Tray2"}}, TRUE, &result), S_OK);
    EXPECT_EQ(Option("InputSlot"), "Tray2");
    EXPECT_EQ(Option("InputSlot", a.get(), a.size()), "Auto");
}

TEST_F(PSCoreTest, CurrentDevmodeGivenByTheHost) {
    Devmode host;
    // The two sizes are the only fields set. They tell the helper where the core's part starts and
    // how long it is; the part itself is still zero.
    host.get()->dmSize = sizeof(DEVMODEW);
    host.get()->dmDriverExtra = KwPlat::kPSCoreDevmodeExtra;
    IPrintCoreHelperPS* other = nullptr;
    // The new helper works directly on this buffer and does not keep a copy, as the later read
    // shows. The buffer must therefore outlive the helper, and other is released while host still
    // exists.
    ASSERT_EQ(KwPlat::CreatePSCoreHelper(ppdPath_, host.get(), &other), S_OK);
    // A part without the core's signature was filled with the defaults.
    PCSTR option = nullptr;
    ASSERT_EQ(other->GetOption(nullptr, 0, "InputSlot", &option), S_OK);
    EXPECT_STREQ(option, "Auto");
    PRINT_FEATURE_OPTION pair{"InputSlot", "Tray1"};
    DWORD written = 0, result = 9;
    ASSERT_EQ(other->SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &result), S_OK);
    // The change went into the host's DEVMODE.
    EXPECT_EQ(Option("InputSlot", host.get(), host.size()), "Tray1");
    other->Release();

    Devmode small;
    small.get()->dmSize = sizeof(DEVMODEW);
    // The buffer is as large as before; only the field claims 10 extra bytes. The refusal
    // therefore rests on what the DEVMODE says about itself.
    small.get()->dmDriverExtra = 10;
    EXPECT_EQ(KwPlat::CreatePSCoreHelper(ppdPath_, small.get(), &other), E_INVALIDARG);
    // The variable still held the address of the released helper, so null proves that a failed
    // creation clears the output pointer.
    EXPECT_EQ(other, nullptr);
}

TEST_F(PSCoreTest, ConflictResults) {
    // Each row starts from the defaults: a first call without resolution, then the call under test.
    const struct {
        const char* name;
        // Options set beforehand without resolution, so that they stand exactly as listed when the
        // call under test meets them. An empty list means the row starts from plain defaults.
        std::vector<PRINT_FEATURE_OPTION> before;
        std::vector<PRINT_FEATURE_OPTION> pairs;
        // Goes straight into the resolve argument. Besides TRUE and FALSE, one row passes
        // SETOPTIONS_FLAG_KEEP_CONFLICT, which must behave like FALSE: both options stay and the
        // conflict is reported as remaining.
        BOOL resolve;
        DWORD result;
        // The option expected to stand afterwards. The rule the rows show is that the newest
        // request wins. With DuplexNoTumble set, asking for Manual turns Duplex back to None; with
        // Manual set, asking for DuplexTumble turns InputSlot back to Auto. When one call asks for
        // both, neither gives way and the conflict remains.
        const char* duplexAfter;
        const char* slotAfter;
    } table[] = {
        {"plain", {}, {{"InputSlot", "Tray1"}}, TRUE, SETOPTIONS_RESULT_NO_CONFLICT, "None", "Tray1"},
        {"resolved", {{"Duplex", "DuplexNoTumble"}}, {{"InputSlot", "Manual"}}, TRUE,
         SETOPTIONS_RESULT_CONFLICT_RESOLVED, "None", "Manual"},
        {"kept", {{"Duplex", "DuplexNoTumble"}}, {{"InputSlot", "Manual"}}, FALSE, SETOPTIONS_RESULT_CONFLICT_REMAINED,
         "DuplexNoTumble", "Manual"},
        {"keep flag", {{"Duplex", "DuplexNoTumble"}}, {{"InputSlot", "Manual"}}, SETOPTIONS_FLAG_KEEP_CONFLICT,
         SETOPTIONS_RESULT_CONFLICT_REMAINED, "DuplexNoTumble", "Manual"},
        {"both asked", {}, {{"Duplex", "DuplexTumble"}, {"InputSlot", "Manual"}}, TRUE,
         SETOPTIONS_RESULT_CONFLICT_REMAINED, "DuplexTumble", "Manual"},
        {"any option", {{"Duplex", "DuplexTumble"}}, {{"PageSize", "Env10"}}, TRUE,
         SETOPTIONS_RESULT_CONFLICT_RESOLVED, "None", "Auto"},
        {"other way", {{"InputSlot", "Manual"}}, {{"Duplex", "DuplexTumble"}}, TRUE,
         SETOPTIONS_RESULT_CONFLICT_RESOLVED, "DuplexTumble", "Auto"},
    };
    for (const auto& row : table) {
        // A new buffer for each row keeps the options of one row from causing conflicts in the
        // next.
        Devmode dm = NewDevmode();
        DWORD result = 99;
        // An empty list is skipped because SetOptions refuses a count of 0 with E_INVALIDARG.
        if (!row.before.empty()) {
            ASSERT_EQ(Set(row.before, FALSE, &result, dm.get(), dm.size()), S_OK) << row.name;
        }
        ASSERT_EQ(Set(row.pairs, row.resolve, &result, dm.get(), dm.size()), S_OK) << row.name;
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(Option("Duplex", dm.get(), dm.size()), row.duplexAfter) << row.name;
        EXPECT_EQ(Option("InputSlot", dm.get(), dm.size()), row.slotAfter) << row.name;
    }
}

TEST_F(PSCoreTest, ConstrainedOptionsAndWhy) {
    DWORD result = 0;
    // Sets the tray in the helper's current DEVMODE, which the queries below then read by passing
    // null and 0.
    ASSERT_EQ(Set({{"InputSlot", "Manual"}}, FALSE, &result), S_OK);
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(helper_->EnumConstrainedOptions(nullptr, 0, "Duplex", &list, &count), S_OK);
    // Only the options that clash with the Manual tray are listed. None is absent because it can
    // be chosen together with it.
    EXPECT_EQ(ToStrings(list, count), (Strings{"DuplexNoTumble", "DuplexTumble"}));
    const PRINT_FEATURE_OPTION* why = nullptr;
    // The answer names the setting that stands in the way, not the option that was asked about.
    // There is one entry, since Manual is the only conflicting choice made so far.
    ASSERT_EQ(helper_->WhyConstrained(nullptr, 0, "Duplex", "DuplexTumble", &why, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(why[0].pszFeature, "InputSlot");
    EXPECT_STREQ(why[0].pszOption, "Manual");
    // An option that nothing constrains is not an error: the call succeeds with a count of 0, so a
    // caller must look at the count before it reads why.
    ASSERT_EQ(helper_->WhyConstrained(nullptr, 0, "Duplex", "None", &why, &count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(PSCoreTest, RefusalConstraintAndFailureOnRequest) {
    Devmode dm = NewDevmode();
    DWORD result = 99;
    // The refusal holds for this one option value. DuplexNoTumble of the same feature is still
    // accepted a few lines below.
    ASSERT_TRUE(KwPlat::RefuseCoreOption(helper_, "Duplex", "DuplexTumble"));
    // The refused pair fails the whole call; the pair before it is not written either.
    EXPECT_EQ(Set({{"InputSlot", "Tray1"}, {"Duplex", "DuplexTumble"}}, TRUE, &result, dm.get(), dm.size()), E_FAIL);
    EXPECT_EQ(Option("InputSlot", dm.get(), dm.size()), "Auto");
    EXPECT_EQ(Option("Duplex", dm.get(), dm.size()), "None");
    EXPECT_EQ(Set({{"Duplex", "DuplexNoTumble"}}, TRUE, &result, dm.get(), dm.size()), S_OK);

    // Adds a conflict that the next two calls then run into. 1200dpi is set first, so the later
    // request for Gray wins and Resolution falls back to its default, 600dpi.
    ASSERT_TRUE(KwPlat::AddCoreConstraint(helper_, "ColorModel", "Gray", "Resolution", "1200dpi"));
    ASSERT_EQ(Set({{"Resolution", "1200dpi"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    ASSERT_EQ(Set({{"ColorModel", "Gray"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    EXPECT_EQ(result, SETOPTIONS_RESULT_CONFLICT_RESOLVED);
    EXPECT_EQ(Option("Resolution", dm.get(), dm.size()), "600dpi");

    // From here the helper answers GetOption and SetOptions with this code, although the arguments
    // are valid, until the controls are reset.
    ASSERT_TRUE(KwPlat::SetCoreFailure(helper_, E_UNEXPECTED));
    // Starts as a non-null pointer, so the null check shows that GetOption clears its output even
    // when the failure was made on request.
    PCSTR option = "x";
    EXPECT_EQ(helper_->GetOption(nullptr, 0, "Duplex", &option), E_UNEXPECTED);
    EXPECT_EQ(option, nullptr);
    EXPECT_EQ(Set({{"Duplex", "None"}}, TRUE, &result), E_UNEXPECTED);

    // The reset must lift both the failure and the refusal: DuplexTumble, refused at the start of
    // the test, is now accepted.
    KwPlat::ResetCoreControls(helper_);
    EXPECT_EQ(Set({{"Duplex", "DuplexTumble"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    EXPECT_EQ(Option("Duplex", dm.get(), dm.size()), "DuplexTumble");

    // Objects that are not stand-in helpers are refused.
    EXPECT_FALSE(KwPlat::RefuseCoreOption(nullptr, "Duplex", "None"));
    // A null helper is refused even with a good buffer.
    EXPECT_FALSE(KwPlat::InitCoreDevmode(nullptr, dm.get(), dm.size()));
}

TEST_F(PSCoreTest, BadArgumentsLeaveTheDevmodeAlone) {
    Devmode dm = NewDevmode();
    // A copy of all the bytes, public fields and core's part alike, so a change anywhere in the
    // DEVMODE shows up in the comparisons below.
    const std::vector<BYTE> before = dm.bytes;
    DWORD result = 99;
    // Two rows put a valid Tray1 in front of the bad pair. The unchanged bytes then prove that the
    // pairs are checked before the first one is written. The last row's size text lacks the feed
    // direction, the fifth word.
    const std::vector<std::vector<PRINT_FEATURE_OPTION>> bad = {
        {{"NoSuchFeature", "x"}},
        {{"Duplex", "Sideways"}},
        {{"InputSlot", "Tray1"}, {"Duplex", nullptr}},
        {{"InputSlot", "Tray1"}, {nullptr, "None"}},
        {{"%CustomPageSize", "612 792 0 0"}},
    };
    for (const auto& pairs : bad) {
        EXPECT_EQ(Set(pairs, TRUE, &result, dm.get(), dm.size()), E_INVALIDARG);
        EXPECT_EQ(dm.bytes, before);
    }
    DWORD written = 0;
    PRINT_FEATURE_OPTION pair{"Duplex", "None"};
    // The pointer and the count must agree: null with a count of 1 is refused, and so is a good
    // pointer with a count of 0.
    EXPECT_EQ(helper_->SetOptions(dm.get(), dm.size(), TRUE, nullptr, 1, &written, &result), E_INVALIDARG);
    EXPECT_EQ(helper_->SetOptions(dm.get(), dm.size(), TRUE, &pair, 0, &written, &result), E_INVALIDARG);
    // A size that does not cover the core's part, a part without the signature, a DEVMODE whose
    // fields claim more than the caller's size.
    EXPECT_EQ(helper_->SetOptions(dm.get(), sizeof(DEVMODEW) + 100, TRUE, &pair, 1, &written, &result), E_INVALIDARG);
    // Has the right sizes but no signature. CreatePSCoreHelper fills such a part with defaults
    // when it is given as the current DEVMODE; passed to a single call, it is refused instead.
    Devmode blank;
    blank.get()->dmSize = sizeof(DEVMODEW);
    blank.get()->dmDriverExtra = KwPlat::kPSCoreDevmodeExtra;
    EXPECT_EQ(Option("Duplex", blank.get(), blank.size()), '<' + std::to_string(E_INVALIDARG) + '>');
    Devmode liar = NewDevmode();
    // 0xF000 is 61440 bytes, far more than the buffer holds. The core's part is found after dmSize
    // bytes, so a helper that believed the field would read outside the buffer.
    liar.get()->dmSize = 0xF000;
    EXPECT_EQ(Option("Duplex", liar.get(), liar.size()), '<' + std::to_string(E_INVALIDARG) + '>');
    PCSTR option = nullptr;
    EXPECT_EQ(helper_->GetOption(nullptr, 0, "NoSuchFeature", &option), E_INVALIDARG);
    EXPECT_EQ(helper_->GetOption(nullptr, 0, nullptr, &option), E_INVALIDARG);
    EXPECT_EQ(helper_->GetOption(nullptr, 0, "Duplex", nullptr), E_INVALIDARG);
}

TEST_F(PSCoreTest, CustomPageSizeText) {
    // The default custom size is A4 in points, 595 by 842, followed by two offsets and the feed
    // direction.
    EXPECT_EQ(Option("%CustomPageSize"), "595 842 0 0 ShortEdge");
    DWORD result = 99;
    // The page size and its dimensions are two features, set here in one call. Setting the text
    // alone is also a valid form of request, which is why the refusals below can be put down to
    // the text.
    ASSERT_EQ(Set({{"PageSize", "CustomPageSize"}, {"%CustomPageSize", "612 1008 0 0 LongEdge"}}, TRUE, &result),
              S_OK);
    EXPECT_EQ(Option("PageSize"), "CustomPageSize");
    EXPECT_EQ(Option("%CustomPageSize"), "612 1008 0 0 LongEdge");
    // Outside the printer's range (216-842 by 360-1191 points), malformed numbers or direction.
    for (const char* bad : {"100 842 0 0 ShortEdge", "595 1200 0 0 ShortEdge", "595 842 5 0 ShortEdge",
                            "595 842 0 0 Sideways", "-5 842 0 0 ShortEdge", "595x 842 0 0 ShortEdge",
                            "595 842 0 0 ShortEdge extra", ""}) {
        EXPECT_EQ(Set({{"%CustomPageSize", bad}}, TRUE, &result), E_INVALIDARG) << bad;
    }
    // None of the refused texts replaced the last good value.
    EXPECT_EQ(Option("%CustomPageSize"), "612 1008 0 0 LongEdge");
}

// A paper the PPD has no page size for prints at its size: a form of the forms database (by
// number or name) or the application's own size is printed with the page size of that size, else
// with the custom page size (216 to 842 by 360 to 1191 points); what neither can take leaves the
// page size as it was and the public fields say so.
TEST_F(PSCoreTest, PaperSizesAnApplicationNamesPrintAtTheirSize) {
    const struct {
        const char* how;
        // The dmFields bits that say which of the values count. Rows with both DM_PAPERSIZE and
        // DM_FORMNAME show that the number wins: B4 beside the name Letter still gives B4.
        DWORD fields;
        short paper;
        std::u16string form;
        short width, length;  // tenths of a millimetre
        // Points are rounded to the nearest whole: 1500 tenths of a millimetre are 425.2 points
        // and give 425, and 2000 are 566.9 and give 567. An empty customSize means the custom text
        // is not checked for that row.
        std::string pageSize, customSize;
        // The number the public fields show afterwards. It stays with what was asked for if the
        // paper can be printed. A width of 700 tenths is 198 points, below the minimum of 216, so
        // that row falls back to A4 here as well.
        short paperAfter;
        std::u16string formAfter;
    } cases[] = {
        {"form by number", DM_PAPERSIZE, DMPAPER_B4, u"", 0, 0, "CustomPageSize", "729 1032 0 0 ShortEdge",
         DMPAPER_B4, u"B4 (JIS)"},
        {"form by name", DM_FORMNAME, 0, u"Envelope DL", 0, 0, "CustomPageSize", "312 624 0 0 ShortEdge",
         DMPAPER_ENV_DL, u"Envelope DL"},
        {"landscape form", DM_PAPERSIZE, 77 /* A4 Rotated */, u"", 0, 0, "CustomPageSize", "842 595 0 0 ShortEdge",
         77, u"A4 Rotated"},
        {"form by number before an old name", DM_PAPERSIZE | DM_FORMNAME, DMPAPER_B4, u"Letter", 0, 0,
         "CustomPageSize", "729 1032 0 0 ShortEdge", DMPAPER_B4, u"B4 (JIS)"},
        {"page size by number before an old name", DM_PAPERSIZE | DM_FORMNAME, DMPAPER_A4, u"Letter", 0, 0, "A4", "",
         DMPAPER_A4, u"A4"},
        {"form of a page size's size", DM_FORMNAME, 0, u"A4 Small", 0, 0, "A4", "", DMPAPER_A4SMALL, u"A4 Small"},
        // The page size Env10 is the form the spooler calls "Envelope #10": an application finds
        // that name in the forms database, and gives it back.
        {"page size the spooler names otherwise", DM_PAPERSIZE, DMPAPER_ENV_10, u"", 0, 0, "Env10", "",
         DMPAPER_ENV_10, u"Envelope #10"},
        {"page size by the spooler's name", DM_FORMNAME, 0, u"Envelope #10", 0, 0, "Env10", "", DMPAPER_ENV_10,
         u"Envelope #10"},
        {"page size by its keyword", DM_FORMNAME, 0, u"Env10", 0, 0, "Env10", "", DMPAPER_ENV_10, u"Envelope #10"},
        {"own size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 1500, 2000, "CustomPageSize",
         "425 567 0 0 ShortEdge", DMPAPER_USER, u""},
        {"own size of a page size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 2159, 3556,
         "Legal", "", DMPAPER_USER, u""},
        {"the core's custom paper number", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 32767, u"", 1000, 1480,
         "CustomPageSize", "283 420 0 0 ShortEdge", 32767, u""},
        {"form beyond the custom size", DM_PAPERSIZE, DMPAPER_LEDGER, u"", 0, 0, "A4", "", DMPAPER_A4, u"A4"},
        {"own size beyond the custom size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, u"", 700,
         2000, "A4", "", DMPAPER_A4, u"A4"},
    };
    for (const auto& c : cases) {
        Devmode dm = NewDevmode();
        DEVMODEW* d = dm.get();
        // Writes the request into the public fields alone, as an application would.
        // ApplyCorePublicFields then carries it into the core's part, and Option reads it back
        // from there.
        KwTest::SetPublicPaper(d, c.fields, c.paper, c.form, c.width, c.length);
        ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, d, dm.size())) << c.how;
        EXPECT_EQ(Option("PageSize", d, dm.size()), c.pageSize) << c.how;
        if (!c.customSize.empty()) {
            EXPECT_EQ(Option("%CustomPageSize", d, dm.size()), c.customSize) << c.how;
        }
        EXPECT_EQ(d->dmPaperSize, c.paperAfter) << c.how;
        EXPECT_EQ(std::u16string(d->dmFormName), c.formAfter) << c.how;
    }
    // The custom page size chosen among the core's options: the public fields name it with its
    // size; a page size of the file chosen afterwards has a size of its own.
    Devmode dm = NewDevmode();
    DWORD result = 0;
    ASSERT_EQ(Set({{"PageSize", "CustomPageSize"}, {"%CustomPageSize", "425 567 0 0 ShortEdge"}}, TRUE, &result,
                  dm.get(), dm.size()),
              S_OK);
    EXPECT_EQ(dm.get()->dmPaperSize, 32767);
    EXPECT_EQ(std::u16string(dm.get()->dmFormName), u"Custom");
    EXPECT_EQ(dm.get()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH));
    // 425 points are 1499.3 tenths of a millimetre, stored as 1499; 567 points are 2000.25, stored
    // as 2000.
    EXPECT_EQ(dm.get()->dmPaperWidth, 1499);
    EXPECT_EQ(dm.get()->dmPaperLength, 2000);
    // Carries the rounded public size back into the core's part. 1499 tenths are 424.9 points and
    // round to 425 again, so the trip there and back does not shift the size.
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    EXPECT_EQ(Option("%CustomPageSize", dm.get(), dm.size()), "425 567 0 0 ShortEdge");
    ASSERT_EQ(Set({{"PageSize", "A5"}}, TRUE, &result, dm.get(), dm.size()), S_OK);
    // The width and length bits must be gone once A5 is chosen. Otherwise the next
    // ApplyCorePublicFields could take the old 1499 by 2000 as the paper and undo the choice.
    EXPECT_EQ(dm.get()->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
    ASSERT_TRUE(KwPlat::ApplyCorePublicFields(helper_, dm.get(), dm.size()));
    EXPECT_EQ(Option("PageSize", dm.get(), dm.size()), "A5");
}

// Checks type, size and bytes of an attribute answer.
void ExpectAttribute(HRESULT hr, DWORD type, PBYTE data, DWORD size, DWORD wantType, const void* want,
                     DWORD wantSize, const std::string& what) {
    // The ASSERTs leave only this function, so a table loop goes on with its next row. The size is
    // compared before the bytes so that memcmp does not read past the shorter of the two buffers.
    // The pointer must be non-null even for an answer of size 0.
    ASSERT_EQ(hr, S_OK) << what;
    EXPECT_EQ(type, wantType) << what;
    ASSERT_EQ(size, wantSize) << what;
    ASSERT_NE(data, nullptr) << what;
    EXPECT_EQ(std::memcmp(data, want, wantSize), 0) << what;
}

TEST_F(PSCoreTest, GlobalAttributes) {
    // A kADT_BOOL answer is one byte long, so the expected value is a BYTE and not a four-byte
    // BOOL.
    const BYTE yes = 1;
    const DWORD three = 3;
    const char16_t nick[] = u"KW MF4500 PostScript";
    const struct {
        const char* name;
        DWORD type;
        const void* bytes;
        // Text answers count their terminator: "Type42" takes 7 bytes, and the 20 characters of
        // the nickname take 42. Binary answers do not, so "(KW-MF4500)" is 11.
        DWORD size;
    } table[] = {
        {"ColorDevice", kADT_BOOL, &yes, 1},
        {"LanguageLevel", kADT_DWORD, &three, 4},
        {"NickName", kADT_UNICODE, nick, sizeof(nick)},
        {"Product", kADT_BINARY, "(KW-MF4500)", 11},
        {"TTRasterizer", kADT_ASCII, "Type42", 7},
    };
    for (const auto& row : table) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        const HRESULT hr = helper_->GetGlobalAttribute(row.name, &type, &data, &size);
        ExpectAttribute(hr, type, data, size, row.type, row.bytes, row.size, row.name);
    }
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    EXPECT_EQ(helper_->GetGlobalAttribute("NoSuchKeyword", &type, &data, &size), E_INVALIDARG);
    // Without a place for the data the call fails, even though the attribute exists.
    EXPECT_EQ(helper_->GetGlobalAttribute("ColorDevice", &type, nullptr, &size), E_INVALIDARG);
}

TEST_F(PSCoreTest, FeatureAndOptionAttributes) {
    const char16_t pageSizeName[] = u"Page Size";
    const char16_t trayName[] = u"Tray 1";
    const INT order = 20;
    // Micrometres, measured from the upper left corner.
    const LONG a4Dimension[] = {209903, 297039};
    // Left, top, right and bottom. 4233 is 12 points; 205669 and 292806 are 583 and 830 points, so
    // 12 points stay free on each side of the 595 by 842 sheet.
    const LONG a4Area[] = {4233, 4233, 205669, 292806};
    const LONG margins[] = {4233, 4233, 4233, 4233};
    const DWORD maxWidth = 297039;
    // Each entry gives the parameter's position, its smallest and its largest value. The first two
    // are 216 to 842 and 360 to 1191 points in micrometres. The offsets allow nothing but 0, which
    // agrees with the refusal of "595 842 5 0 ShortEdge" in the custom size test.
    const CUSTOMSIZEPARAM params[] = {
        {1, 76200, 297039}, {2, 127000, 420158}, {3, 0, 0}, {4, 0, 0}, {5, 0, 3},
    };
    const struct {
        const char* feature;
        const char* option;  // null: feature attribute
        const char* name;
        DWORD type;
        const void* bytes;
        // Bytes, with the terminator for ASCII and Unicode text: "%CustomPageSize" has 15
        // characters and takes 32. Invocation is binary and has none, so the Duplex code is 31
        // long and the empty one of Auto is 0.
        DWORD size;
    } table[] = {
        {"PageSize", nullptr, "DisplayName", kADT_UNICODE, pageSizeName, sizeof(pageSizeName)},
        {"PageSize", nullptr, "DefaultOption", kADT_ASCII, "A4", 3},
        {"PageSize", nullptr, "OrderDependencyValue", kADT_INT, &order, 4},
        {"PageSize", nullptr, "UIType", kADT_ASCII, "PickOne", 8},
        {"Collate", nullptr, "UIType", kADT_ASCII, "Boolean", 8},
        {"OptionalTray", nullptr, "OpenGroupType", kADT_ASCII, "InstallableOptions", 19},
        {"%CustomPageSize", nullptr, "DisplayName", kADT_UNICODE, u"%CustomPageSize", 32},
        {"InputSlot", "Tray1", "DisplayName", kADT_UNICODE, trayName, sizeof(trayName)},
        {"InputSlot", "Auto", "Invocation", kADT_BINARY, "", 0},
        {"Duplex", "None", "Invocation", kADT_BINARY, "<</Duplex false>> setpagedevice", 31},
        {"PageSize", "A4", "PaperDimension", kADT_SIZE, a4Dimension, 8},
        {"PageSize", "A4", "ImageableArea", kADT_RECT, a4Area, 16},
        {"PageSize", "CustomPageSize", "ParamCustomPageSize", kADT_CUSTOMSIZEPARAMS, params, sizeof(params)},
        {"PageSize", "CustomPageSize", "HWMargins", kADT_RECT, margins, 16},
        {"PageSize", "CustomPageSize", "MaxMediaWidth", kADT_DWORD, &maxWidth, 4},
    };
    for (const auto& row : table) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        // A row without an option asks for the attribute of the feature itself; the other rows ask
        // about one option of it.
        const HRESULT hr = row.option == nullptr
                               ? helper_->GetFeatureAttribute(row.feature, row.name, &type, &data, &size)
                               : helper_->GetOptionAttribute(row.feature, row.option, row.name, &type, &data, &size);
        ExpectAttribute(hr, type, data, size, row.type, row.bytes, row.size,
                        std::string(row.feature) + "/" + (row.option ? row.option : "") + "/" + row.name);
    }
    // Answers stay with the helper: a second query gives the same buffer.
    DWORD type = 0, size = 0;
    PBYTE first = nullptr, second = nullptr;
    ASSERT_EQ(helper_->GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &first, &size), S_OK);
    ASSERT_EQ(helper_->GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &second, &size), S_OK);
    // The addresses are compared, not the contents. The buffer belongs to the helper, so a caller
    // reads it and does not free it.
    EXPECT_EQ(first, second);

    const struct {
        const char* feature;
        const char* option;
        const char* name;
    } failing[] = {
        {"PageSize", nullptr, "OpenGroupType"},  // not an installable option
        {"PageSize", nullptr, "NoSuchAttribute"},
        {"NoSuchFeature", nullptr, "DisplayName"},
        {"PageSize", "B0", "PaperDimension"},
        {"InputSlot", "Tray1", "PaperDimension"},
        {"PageSize", "CustomPageSize", "PaperDimension"},
        {"%CustomPageSize", "x", "DisplayName"},
    };
    // The failures cover an attribute that does not apply to this feature or option, as well as
    // unknown names. CustomPageSize has no PaperDimension, since its size is not fixed.
    for (const auto& row : failing) {
        const HRESULT hr = row.option == nullptr
                               ? helper_->GetFeatureAttribute(row.feature, row.name, &type, &first, &size)
                               : helper_->GetOptionAttribute(row.feature, row.option, row.name, &type, &first, &size);
        EXPECT_EQ(hr, E_INVALIDARG) << row.feature << "/" << (row.option ? row.option : "") << "/" << row.name;
    }
}

TEST_F(PSCoreTest, FontSubstitution) {
    PCWSTR device = nullptr;
    ASSERT_EQ(helper_->GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Helvetica");
    // Keeps the raw pointer without copying the text, so the check after the change tests the
    // helper's own storage.
    const PCWSTR kept = device;
    // The font is found although its name is written in small letters.
    ASSERT_EQ(helper_->GetFontSubstitution(u"times new roman", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Times-Roman");
    EXPECT_EQ(helper_->GetFontSubstitution(u"Wingdings", &device), E_FAIL);
    EXPECT_EQ(device, nullptr);

    // Replaces an existing substitution; the next call adds one for a font that had none.
    ASSERT_EQ(helper_->SetFontSubstitution(u"Arial", u"Helvetica-Bold"), S_OK);
    ASSERT_EQ(helper_->SetFontSubstitution(u"Wingdings", u"Symbol"), S_OK);
    ASSERT_EQ(helper_->GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Helvetica-Bold");
    EXPECT_EQ(std::u16string(kept), u"Helvetica");  // an earlier answer stays readable
    ASSERT_EQ(helper_->GetFontSubstitution(u"Wingdings", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Symbol");
    // No device font: the TrueType font is no longer substituted.
    ASSERT_EQ(helper_->SetFontSubstitution(u"Arial", nullptr), S_OK);
    // Removing the entry does not bring back the original Helvetica: the font now has no
    // substitution at all.
    EXPECT_EQ(helper_->GetFontSubstitution(u"Arial", &device), E_FAIL);
    EXPECT_EQ(helper_->SetFontSubstitution(u"", u"Courier"), E_INVALIDARG);
    EXPECT_EQ(helper_->GetFontSubstitution(nullptr, &device), E_INVALIDARG);
}

TEST_F(PSCoreTest, ComIdentity) {
    void* out = nullptr;
    ASSERT_EQ(helper_->QueryInterface(IID_IPrintCoreHelper, &out), S_OK);
    // The returned interface must be the same pointer that the conversion to the base class gives.
    EXPECT_EQ(out, static_cast<IPrintCoreHelper*>(helper_));
    // QueryInterface added a reference, which has to go back before the counts below are checked.
    static_cast<IUnknown*>(out)->Release();
    ASSERT_EQ(helper_->QueryInterface(IID_IUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(helper_->QueryInterface(IID_IPrintCoreHelperUni, &out), E_NOINTERFACE);
    // The variable still held the pointer from the successful query, so null shows that the
    // refusal cleared it.
    EXPECT_EQ(out, nullptr);
    // 2 means the fixture's reference and this one. A higher number would reveal that one of the
    // queries above was not balanced.
    EXPECT_EQ(helper_->AddRef(), 2u);
    EXPECT_EQ(helper_->Release(), 1u);
    // XML objects come from the platform's COM classes; an unknown class is not registered.
    EXPECT_EQ(helper_->CreateInstanceOfMSXMLObject(IID_IUnknown, nullptr, 0, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(helper_->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, 0, IID_IXMLDOMDocument2, &out), S_OK);
    ASSERT_NE(out, nullptr);
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(PSCoreTest, FilesThatCannotBeReadFail) {
    // The test files are written with host functions while the helper opens them by their Windows
    // path, so the folder is created where that path is mapped.
    const std::string folder = KwPlat::MapPath(u"C:\\ppd");
    std::filesystem::create_directories(folder);
    KwTest::WriteHostFile(folder + "/empty.ppd", "");
    KwTest::WriteHostFile(folder + "/text.ppd", "This is not a printer description.\n");
    // Ends inside a quoted value and an open group, as a file cut off while being copied would.
    KwTest::WriteHostFile(folder + "/cut.ppd", "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize: PickOne\n*PageSize A4: \"x");
    // Well-formed from the first line to the last, but it describes no feature, which is enough to
    // fail.
    KwTest::WriteHostFile(folder + "/nofeatures.ppd",
                          "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*ModelName: \"Nothing\"\n");
    const struct {
        std::u16string path;
        HRESULT result;
    } table[] = {
        {u"C:\\ppd\\missing.ppd", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {u"C:\\ppd", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {u"", E_INVALIDARG},
        {u"C:\\ppd\\empty.ppd", E_FAIL},
        {u"C:\\ppd\\text.ppd", E_FAIL},
        {u"C:\\ppd\\cut.ppd", E_FAIL},
        {u"C:\\ppd\\nofeatures.ppd", E_FAIL},
    };
    for (const auto& row : table) {
        // A non-null marker that is not dereferenced. Each failing creation must replace it with
        // null.
        IPrintCoreHelperPS* helper = reinterpret_cast<IPrintCoreHelperPS*>(1);
        EXPECT_EQ(KwPlat::CreatePSCoreHelper(row.path, nullptr, &helper), row.result)
            << std::string(row.path.begin(), row.path.end());
        EXPECT_EQ(helper, nullptr);
    }
    // With no place to put the helper the code is E_POINTER, unlike the E_INVALIDARG for an empty
    // path.
    EXPECT_EQ(KwPlat::CreatePSCoreHelper(ppdPath_, nullptr, nullptr), E_POINTER);
}

// PPD files that come with the system's printer packages: the helper must read every feature,
// option and page size of them and set each option.
class SystemPPDTest : public KwTest::MachineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SystemPPDTest, EveryFeatureAndOptionWorks) {
    const std::string hostFile = GetParam();
    // Whether the package is installed depends on the machine, so a missing file skips the test
    // and does not fail it.
    if (!std::filesystem::exists(hostFile)) {
        GTEST_SKIP() << hostFile << " is not installed";
    }
    const std::string folder = KwPlat::MapPath(u"C:\\ppd");
    std::filesystem::create_directories(folder);
    // copy_file fails if the target already exists, so the folder must not hold a system.ppd from
    // an earlier run.
    std::filesystem::copy_file(hostFile, folder + "/system.ppd");
    IPrintCoreHelperPS* helper = nullptr;
    ASSERT_EQ(KwPlat::CreatePSCoreHelper(u"C:\\ppd\\system.ppd", nullptr, &helper), S_OK);
    PCSTR* features = nullptr;
    DWORD featureCount = 0;
    ASSERT_EQ(helper->EnumFeatures(&features, &featureCount), S_OK);
    ASSERT_GT(featureCount, 3u);
    // The names are copied because the loop below calls the helper again and again while it walks
    // through them.
    const Strings names = ToStrings(features, featureCount);
    EXPECT_NE(std::find(names.begin(), names.end(), "PageSize"), names.end());
    for (const std::string& feature : names) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        ASSERT_EQ(helper->GetFeatureAttribute(feature.c_str(), "DisplayName", &type, &data, &size), S_OK) << feature;
        EXPECT_EQ(type, static_cast<DWORD>(kADT_UNICODE));
        // The core's own settings need not have a list of options: EnumOptions answers E_NOTIMPL
        // for %CustomPageSize. Their display name is the only thing checked.
        if (feature[0] == '%') {
            continue;
        }
        PCSTR* options = nullptr;
        DWORD optionCount = 0;
        ASSERT_EQ(helper->EnumOptions(feature.c_str(), &options, &optionCount), S_OK) << feature;
        ASSERT_GT(optionCount, 0u) << feature;
        const Strings optionNames = ToStrings(options, optionCount);
        PCSTR current = nullptr;
        ASSERT_EQ(helper->GetOption(nullptr, 0, feature.c_str(), &current), S_OK) << feature;
        // The search compares text, so it finds the current option even though the helper's
        // pointer differs from the copied strings.
        EXPECT_NE(std::find(optionNames.begin(), optionNames.end(), current), optionNames.end()) << feature;
        for (const std::string& option : optionNames) {
            PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
            DWORD written = 0, result = 99;
            // The options pile up in the helper's current DEVMODE, so an option may clash with one
            // set for an earlier feature. Each of the three conflict results is accepted; the
            // starting value 99 is not.
            ASSERT_EQ(helper->SetOptions(nullptr, 0, TRUE, &pair, 1, &written, &result), S_OK) << feature << "." << option;
            EXPECT_LE(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
            ASSERT_EQ(helper->GetOption(nullptr, 0, feature.c_str(), &current), S_OK);
            // Whatever became of a conflict, the option just asked for must be the one in force.
            EXPECT_EQ(current, option);
            // The custom size has no fixed dimensions to ask for. Each other page size must give a
            // width and a length above 0.
            if (feature == "PageSize" && option != "CustomPageSize") {
                ASSERT_EQ(helper->GetOptionAttribute("PageSize", option.c_str(), "PaperDimension", &type, &data, &size),
                          S_OK)
                    << option;
                EXPECT_EQ(type, static_cast<DWORD>(kADT_SIZE));
                LONG dims[2];
                std::memcpy(dims, data, 8);
                EXPECT_GT(dims[0], 0);
                EXPECT_GT(dims[1], 0);
            }
        }
    }
    helper->Release();
}

// Each path becomes a test of its own, so a missing package skips its own test and leaves the
// others running.
INSTANTIATE_TEST_SUITE_P(Packages, SystemPPDTest,
                         ::testing::Values("/usr/share/ppd/hp-ppd/HP/HP_LaserJet_5.ppd",
                                           "/usr/share/ppd/hp-ppd/HP/HP_ColorLaserJet_5-5M.ppd",
                                           "/usr/share/ppd/hp-ppd/HP/HP_LaserJet_5000_Series.ppd"));

}  // namespace
