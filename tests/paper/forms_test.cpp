// User paper forms: local forms in the per-user registry, common forms in the spooler's forms
// database, their limits and numbering, and the probe of the database access rights.
#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/resourceaccess.h"
#include "devmode/publicsync.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"

namespace {

// Exercises a holder of user paper forms over two stores, the registry and the spooler's forms
// database. A test adds, changes or deletes forms through the holder, or goes behind its back by
// writing registry keys or calling the spooler, and then compares the listed entries with what the
// store holds. Changes made behind a loaded holder need ReloadForms before they show. The fixture
// makes the holder on first use, so a test can prepare keys or access rights beforehand. Numbers
// of common forms are database positions counted after the 118 predefined forms, so the first form
// a test adds is 119.
constexpr DWORD kPredefined = 118;
// The per-user key of the sample's forms ("*RegSubKey:" of the sample description).
const std::u16string kFormsKey = u"Software\\Kawa Print\\KW-MF4500\\CustomForms";

// Gives the form an imageable area that covers the whole sheet. The order is left, top, right,
// bottom with heights counted from the bottom edge, so top is the full length and bottom is 0.
// Sizes are in thousandths of a millimetre: 100000 is 100 mm.
Kwpf::PaperSizeEntry MakeForm(const std::u16string& name, Kwpf::PaperSizeKind kind, int32_t width, int32_t length) {
    Kwpf::PaperSizeEntry form;
    form.displayName = name;
    form.kind = kind;
    form.width = width;
    form.length = length;
    form.imageableArea[0] = 0;
    form.imageableArea[1] = length;
    form.imageableArea[2] = width;
    form.imageableArea[3] = 0;
    return form;
}

class FormsTest : public KwMgrTest::ManagerFixture {
protected:
    // The base fixture has to be set up before the manager is initialised. A failed assertion here
    // keeps the test body from running on a manager that is not ready.
    void SetUp() override {
        ManagerFixture::SetUp();
        ASSERT_EQ(InitPS(manager_), S_OK);
    }

    // A holder of its own (the process-wide one keeps its stores and probe result for good).
    Kwpf::CForm& Forms() {
        // Creation waits for the first call, so a test can write registry keys or restrict the
        // database rights before the holder is attached. Later calls return the same holder with
        // its loaded lists and its probe result.
        if (!forms_) {
            forms_ = std::make_unique<Kwpf::CForm>();
            forms_->Attach(&manager_);
        }
        return *forms_;
    }

    // The bits select the stores. With which at 0 the list holds the user's forms, with 1 the
    // remaining database forms. A failed read is reported without ending the test, because a fatal
    // assertion cannot be used in a function that returns a value.
    std::vector<Kwpf::PaperSizeEntry> List(DWORD bits, DWORD which = 0) {
        std::vector<Kwpf::PaperSizeEntry> forms;
        EXPECT_TRUE(Forms().GetForms(forms, bits, which));
        return forms;
    }

    // Writes the values straight to the registry, past the holder, so that incomplete or surplus
    // keys can be set up. A fatal failure leaves this helper but not the calling test.
    static void WriteLocalKey(const std::u16string& name, const std::vector<std::pair<std::u16string, DWORD>>& values) {
        Kwpf::CCurrentUserRegAccess key(kFormsKey + u"\\" + Kwpf::HexEncodeWide(name));
        for (const auto& value : values) ASSERT_TRUE(key.WriteDword(value.first, value.second));
    }

    bool DatabaseHas(const std::u16string& name) {
        DWORD flags = 0;
        return Forms().FormExists(name, Kwpf::kFormStoreCommon, flags);
    }

    // Declared before forms_, which is attached to its address: members are destroyed in reverse
    // order, so the holder goes first.
    Kwpf::CDeviceModelMgr manager_;
    std::unique_ptr<Kwpf::CForm> forms_;
};

TEST_F(FormsTest, LocalFormIsKeptUnderItsHexNameInThePerUserRoot) {
    // Characters that no key name may hold are fine: the key name is the hexadecimal encoding.
    const std::u16string name = u"My\\Form/1";
    Kwpf::PaperSizeEntry form = MakeForm(name, Kwpf::PaperSizeKind::Local, 100000, 150000);
    form.formPaperType = Kwpf::kFormPaperTypeSideOpeningEnvelope;
    ASSERT_TRUE(Forms().AddForm(form));

    Kwpf::CCurrentUserRegAccess key(kFormsKey + u"\\" + Kwpf::HexEncodeWide(name));
    DWORD value = 0;
    ASSERT_TRUE(key.ReadDword(u"FormLength", value));
    EXPECT_EQ(value, 150000u);
    ASSERT_TRUE(key.ReadDword(u"FormWidth", value));
    EXPECT_EQ(value, 100000u);
    ASSERT_TRUE(key.ReadDword(u"FormPaperType", value));
    // Ties the stored number to the constant set above: a side-opening envelope has to stay 2 in
    // the registry, or forms already saved would change their type.
    EXPECT_EQ(value, 2u);

    const auto local = List(Kwpf::kFormBitsLocal);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].displayName, name);
    // Local forms have their own numbering: the keyword counts from 1 while the id starts at 256.
    EXPECT_EQ(local[0].keyword, "KWL_1");
    EXPECT_EQ(local[0].id, 256);
    EXPECT_EQ(local[0].kind, Kwpf::PaperSizeKind::Local);
    EXPECT_EQ(local[0].formPaperType, 2u);
    const int32_t wholeSheet[4] = {0, 150000, 100000, 0};
    EXPECT_TRUE(std::equal(wholeSheet, wholeSheet + 4, local[0].imageableArea));
    EXPECT_NE(local[0].displayNameBase.find(name), std::u16string::npos);

    // The listed entry itself is enough to delete by. The key and the count are both checked, as
    // the registry and the loaded list must change together without a reload.
    ASSERT_TRUE(Forms().DeleteForm(local[0]));
    EXPECT_FALSE(key.KeyExists());
    EXPECT_EQ(Forms().GetLocalFormCount(), 0u);
}

// Registry key names ignore case, but the encoded names differ: "l" is hexadecimal 6C and "L" is
// 4C. The two forms therefore get separate keys, and looking up "slip" must match neither.
TEST_F(FormsTest, LocalNamesDifferingInCaseAreTwoForms) {
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Slip", Kwpf::PaperSizeKind::Local, 100000, 150000)));
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"SLIP", Kwpf::PaperSizeKind::Local, 110000, 160000)));
    EXPECT_EQ(Forms().GetLocalFormCount(), 2u);
    Kwpf::PaperSizeEntry found;
    ASSERT_TRUE(Forms().FindFormByName(u"SLIP", Kwpf::kFormStoreLocal, found));
    EXPECT_EQ(found.width, 110000);
    EXPECT_FALSE(Forms().FindFormByName(u"slip", Kwpf::kFormStoreLocal, found));
    // Updating overwrites the values of the one form.
    Kwpf::PaperSizeEntry changed = MakeForm(u"Slip", Kwpf::PaperSizeKind::Local, 120000, 150000);
    // The form to update is found by its exact name, so "SLIP" stays as it is and the count
    // remains 2.
    ASSERT_TRUE(Forms().UpdateForm(changed));
    ASSERT_TRUE(Forms().FindFormByName(u"Slip", Kwpf::kFormStoreLocal, found));
    EXPECT_EQ(found.width, 120000);
    EXPECT_EQ(Forms().GetLocalFormCount(), 2u);
}

TEST_F(FormsTest, OnlyTheMaximumOfLocalFormsIsListedNumberedWithoutGaps) {
    // Writes 25 keys, five more than the description allows. The names run from Form100 to
    // Form124.
    for (int i = 0; i < 25; ++i) {
        WriteLocalKey(u"Form" + Kwpf::Utf8ToWString(std::to_string(100 + i)), {{u"FormLength", 200000}, {u"FormWidth", 100000}});
    }
    ASSERT_TRUE(Forms().ReloadForms());
    const auto local = List(Kwpf::kFormBitsLocal);
    ASSERT_EQ(local.size(), 20u);  // "*MaxLocalForm: 20"
    for (size_t i = 0; i < local.size(); ++i) EXPECT_EQ(local[i].keyword, "KWL_" + std::to_string(i + 1));
    EXPECT_EQ(local[0].formPaperType, 0u);  // no "FormPaperType": none
}

// "B" has a length but no width. The load stops there, so "C" is not listed either although its
// own values are complete.
TEST_F(FormsTest, LocalKeyWithoutASizeEndsTheLoadKeepingTheFormsBeforeIt) {
    WriteLocalKey(u"A", {{u"FormLength", 200000}, {u"FormWidth", 100000}});
    WriteLocalKey(u"B", {{u"FormLength", 200000}});
    WriteLocalKey(u"C", {{u"FormLength", 200000}, {u"FormWidth", 100000}});
    // Called for its effect: the keys above must exist before the holder first reads the registry.
    Forms();  // attached and loaded
    const auto local = List(Kwpf::kFormBitsLocal);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].displayName, u"A");
}

TEST_F(FormsTest, CommonFormsComeFromTheDatabaseWithTheirPositions) {
    Kwpf::PaperSizeEntry form = MakeForm(u"Shared", Kwpf::PaperSizeKind::Common, 100000, 150000);
    form.imageableArea[0] = 1000;    // left
    form.imageableArea[1] = 140000;  // top, from the bottom edge
    form.imageableArea[2] = 99000;   // right
    form.imageableArea[3] = 5000;    // bottom
    ASSERT_TRUE(Forms().AddForm(form));
    // This form is left out of the user's list but still takes a database position: "Shared" is
    // 119, "\Hidden" is 120 and "Second" is 121. The keywords of the list therefore have a gap.
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"\\Hidden", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Second", Kwpf::PaperSizeKind::Common, 100000, 150000)));

    // The database keeps the area as left, top, right, bottom from the upper-left corner.
    BYTE buffer[512] = {};
    DWORD needed = 0;
    std::u16string name = u"Shared";
    // Asks the spooler directly, so the stored area is checked independently of the holder's own
    // conversion. The buffer has to hold the structure and the strings it points to.
    ASSERT_TRUE(GetFormW(printer_, name.data(), 1, buffer, sizeof buffer, &needed));
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer);
    // The two vertical values are expected to change places in the database: 5000 becomes top and
    // 140000 becomes bottom. Listing the form must put them back in their original order.
    EXPECT_EQ(info->ImageableArea.top, 5000);
    EXPECT_EQ(info->ImageableArea.bottom, 140000);

    const auto common = List(Kwpf::kFormBitsCommon);
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].displayName, u"Shared");
    EXPECT_EQ(common[0].id, int32_t(kPredefined + 1));
    EXPECT_EQ(common[0].keyword, "KWC_119");
    EXPECT_EQ(common[0].kind, Kwpf::PaperSizeKind::Common);
    EXPECT_TRUE(std::equal(form.imageableArea, form.imageableArea + 4, common[0].imageableArea));
    EXPECT_EQ(common[1].keyword, "KWC_121");

    // Built-in forms and names beginning with "\" are only in the other list.
    const auto others = List(Kwpf::kFormBitsCommon, 1);
    // The 118 predefined forms and "\Hidden" make 119. Entries keep the database order, so the
    // form added here comes last.
    EXPECT_EQ(others.size(), kPredefined + 1);
    EXPECT_EQ(others.back().displayName, u"\\Hidden");
    EXPECT_EQ(others.front().formFlags, DWORD(FORM_BUILTIN));

    // Common forms come before local ones.
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 100000, 150000)));
    const auto both = List(Kwpf::kFormBitsBoth);
    ASSERT_EQ(both.size(), 3u);
    // The local form is third in the joint list but keeps the number 1 of its own store.
    EXPECT_EQ(both[2].keyword, "KWL_1");
}

// "First" is 119 and "Later" 120 until the deletion moves "Later" up to 119. A common keyword is
// thus a position and not a lasting identity: after a reload the same keyword can mean another
// form.
TEST_F(FormsTest, FormDeletedElsewhereRenumbersTheLaterForms) {
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"First", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Later", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    std::u16string first = u"First";
    ASSERT_TRUE(DeleteFormW(printer_, first.data()));  // another program
    ASSERT_TRUE(Forms().ReloadForms());
    Kwpf::PaperSizeEntry later;
    ASSERT_TRUE(Forms().FindFormByName(u"Later", Kwpf::kFormStoreCommon, later));
    EXPECT_EQ(later.keyword, "KWC_119");
    EXPECT_EQ(later.id, 119);
    ASSERT_TRUE(Forms().FindFormByKeyword("KWC_119", later));
    EXPECT_EQ(later.displayName, u"Later");
}

TEST_F(FormsTest, CommonExistsIgnoresTheCaseOfLetters) {
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Shared", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    // 99 is none of the form flags, so finding FORM_USER afterwards proves that the call wrote the
    // value.
    DWORD flags = 99;
    EXPECT_TRUE(Forms().FormExists(u"SHARED", Kwpf::kFormStoreCommon, flags));
    EXPECT_EQ(flags, DWORD(FORM_USER));
    // The existence check covers built-in forms too, although they are missing from the user's
    // list. A new name must not clash with them either.
    EXPECT_TRUE(Forms().FormExists(u"a4", Kwpf::kFormStoreCommon, flags));
    EXPECT_EQ(flags, DWORD(FORM_BUILTIN));
    EXPECT_FALSE(Forms().FormExists(u"SHARED", Kwpf::kFormStoreLocal, flags));
}

TEST_F(FormsTest, RefusedDatabaseChangesFailAndKeepTheList) {
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Shared", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    // The rights are taken away after "Shared" is stored, so the update and the deletion below are
    // refused for lack of access and not because the form is missing.
    KwPlat::SetFormsAccess(false, false, false);
    EXPECT_FALSE(Forms().AddForm(MakeForm(u"Other", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    Kwpf::PaperSizeEntry shared = MakeForm(u"Shared", Kwpf::PaperSizeKind::Common, 110000, 150000);
    EXPECT_FALSE(Forms().UpdateForm(shared));
    EXPECT_FALSE(Forms().DeleteForm(shared));
    // Counts the user's common forms without the predefined ones. The refused addition must not
    // leave an entry in the loaded list.
    EXPECT_EQ(Forms().GetCommonFormCount(), 1u);
}

TEST_F(FormsTest, WhoMayChangeACommonForm) {
    struct Case {
        DWORD flags;
        const char16_t* name;
        Kwpf::FormDatabaseAccess access;
        bool expected;
    };
    // A user form needs the full add-and-change level. Built-in forms and foreign printer forms
    // are refused even with it, while a flag value outside the three known ones, such as 7, is
    // treated like a user form.
    const Case cases[] = {
        {FORM_USER, u"Any", Kwpf::kFormAccessAddChange, true},
        {FORM_USER, u"Any", Kwpf::kFormAccessAdd, false},
        {FORM_USER, u"Any", Kwpf::kFormAccessNone, false},
        {FORM_BUILTIN, u"A4", Kwpf::kFormAccessAddChange, false},
        {FORM_PRINTER, u"Foreign printer form", Kwpf::kFormAccessAddChange, false},
        {7, u"Odd flags", Kwpf::kFormAccessAddChange, true},
    };
    for (const Case& c : cases) {
        Kwpf::PaperSizeEntry form = MakeForm(c.name, Kwpf::PaperSizeKind::Common, 100000, 150000);
        form.formFlags = c.flags;
        EXPECT_EQ(Forms().CanModifyForm(form, c.access), c.expected) << c.flags << " " << c.access;
    }
    Kwpf::PaperSizeEntry local = MakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 100000, 150000);
    // A local form lives in the user's own registry, so the database rights do not matter for it.
    EXPECT_TRUE(Forms().CanModifyForm(local, Kwpf::kFormAccessNone));
}

// A printer form bears one of the names the sample's library reserves for the driver's own forms
// (its first and last): it is listed with the user's common forms and may be changed like them;
// another driver's printer form is not.
TEST_F(FormsTest, PrinterFormsOfTheDriversReservedNamesAreListedAndChangeable) {
    Kwpf::CResourceHandler resources(manager_.GetDeviceDescription()->GetBaseFolder());
    std::u16string first, last;
    ASSERT_TRUE(resources.LoadDefaultString(manager_.GetDeviceDescription(), 20110, first) && !first.empty());
    ASSERT_TRUE(resources.LoadDefaultString(manager_.GetDeviceDescription(), 20129, last) && !last.empty());
    for (const std::u16string& name : {first, std::u16string(u"Tray Card"), last}) {
        Kwpf::PaperSizeEntry form = MakeForm(name, Kwpf::PaperSizeKind::Common, 100000, 150000);
        // The flag is passed on to the database, which makes this a printer form. From here on
        // only the name tells the driver's own forms from a foreign one.
        form.formFlags = FORM_PRINTER;
        ASSERT_TRUE(Forms().AddForm(form)) << Kwpf::WStringToUtf8(name);
    }
    const auto common = List(Kwpf::kFormBitsCommon);
    // "Tray Card" is added between the two reserved names and takes position 120 without being
    // listed, which is why the keywords are 119 and 121.
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].displayName, first);
    EXPECT_EQ(common[0].keyword, "KWC_119");
    EXPECT_EQ(common[1].displayName, last);
    EXPECT_EQ(common[1].keyword, "KWC_121");
    EXPECT_EQ(List(Kwpf::kFormBitsCommon, 1).back().displayName, u"Tray Card");
    EXPECT_TRUE(Forms().CanModifyForm(common[0], Kwpf::kFormAccessAddChange));
    Kwpf::PaperSizeEntry foreign = MakeForm(u"Tray Card", Kwpf::PaperSizeKind::Common, 100000, 150000);
    foreign.formFlags = FORM_PRINTER;
    EXPECT_FALSE(Forms().CanModifyForm(foreign, Kwpf::kFormAccessAddChange));
}

TEST_F(FormsTest, FormNumbersGiveTheDatabaseSizesUnlessASourceIsInstalled) {
    LONG shorter = 0, longer = 0;
    // Sizes come back in tenths of a millimetre, so the 210 mm width of A4 reads 2100.
    ASSERT_TRUE(Kwpf::LookUpFormSize(printer_, DMPAPER_A4, &shorter, &longer));
    EXPECT_EQ(shorter, 2100);
    EXPECT_EQ(longer, 2970);
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"Landscape", Kwpf::PaperSizeKind::Common, 300000, 200000)));
    ASSERT_TRUE(Kwpf::LookUpFormSize(printer_, kPredefined + 1, &shorter, &longer));
    // The shorter side is returned first whatever the orientation: a form 300000 wide and 200000
    // long gives 2000 and 3000.
    EXPECT_EQ(shorter, 2000);
    EXPECT_EQ(longer, 3000);
    // Form numbers begin at 1, and with one added form the last valid number is 119. Both 0 and
    // 120 must fail.
    EXPECT_FALSE(Kwpf::LookUpFormSize(printer_, 0, &shorter, &longer));
    EXPECT_FALSE(Kwpf::LookUpFormSize(printer_, kPredefined + 2, &shorter, &longer));
    // An installed source replaces the database completely: when it answers false, even A4 fails
    // and no fallback takes place.
    Kwpf::SetFormSizeSource([](HANDLE, DWORD, LONG*, LONG*) { return false; });
    EXPECT_FALSE(Kwpf::LookUpFormSize(printer_, DMPAPER_A4, &shorter, &longer));
    // The source is not tied to this fixture's objects, so it has to be removed here. The check
    // above is non-fatal, which lets this line run even when that check fails.
    Kwpf::SetFormSizeSource(nullptr);
    EXPECT_TRUE(Kwpf::LookUpFormSize(printer_, DMPAPER_A4, &shorter, &longer));
}

TEST_F(FormsTest, MaximaComeFromTheDescription) {
    EXPECT_EQ(Kwpf::ReadFormMaximum("20"), 20u);
    // An empty or non-numeric maximum reads as 0 and not as an error.
    EXPECT_EQ(Kwpf::ReadFormMaximum(""), 0u);
    EXPECT_EQ(Kwpf::ReadFormMaximum("many"), 0u);
}

// The probe of the database rights, over the access the spooler grants.
struct ProbeCase {
    // In the order of the arguments of SetFormsAccess.
    bool canAdd, canSet, canDelete;
    Kwpf::FormDatabaseAccess expected;
};

class FormsProbeTest : public FormsTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(FormsProbeTest, AccessLevelAndTheTestFormIsGoneAfterwards) {
    const ProbeCase& c = GetParam();
    KwPlat::SetFormsAccess(c.canAdd, c.canSet, c.canDelete);
    EXPECT_EQ(Forms().GetFormDatabaseAccess(), c.expected);
    // The absence of the test form is checked only where deletion is granted, as the probe cannot
    // remove a form without that right.
    if (c.canDelete) {
        EXPECT_FALSE(DatabaseHas(Kwpf::kFormProbeName));
    }
    // Kept for the holder's life.
    KwPlat::SetFormsAccess(true, true, true);
    // All rights are granted by now, so a fresh probe would report add and change. For the case
    // without rights the answer must still be none, which shows that the first result is reused.
    EXPECT_EQ(Forms().GetFormDatabaseAccess(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rights, FormsProbeTest,
                         ::testing::Values(ProbeCase{true, true, true, Kwpf::kFormAccessAddChange},
                                           // The change fails half-way: the added form is still removed.
                                           ProbeCase{true, false, true, Kwpf::kFormAccessAdd},
                                           ProbeCase{false, false, false, Kwpf::kFormAccessNone}));

TEST_F(FormsTest, ProbeTakesTheNextNameAndLeavesAnExistingTestFormAlone) {
    Kwpf::PaperSizeEntry existing = MakeForm(Kwpf::kFormProbeName, Kwpf::PaperSizeKind::Common, 100000, 150000);
    ASSERT_TRUE(Forms().AddForm(existing));
    // Occupies the second name the probe tries. Digits are appended to the name tried before and
    // do not replace its last digit, so after "0" comes "01".
    ASSERT_TRUE(Forms().AddForm(MakeForm(u"FormForTryDBAccess0", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    EXPECT_EQ(Forms().GetFormDatabaseAccess(), Kwpf::kFormAccessAddChange);
    Kwpf::PaperSizeEntry kept;
    ASSERT_TRUE(Forms().FindFormByName(Kwpf::kFormProbeName, Kwpf::kFormStoreCommon, kept));
    // The unchanged width shows that the change made by the probe went to its own form and not to
    // the one already there.
    EXPECT_EQ(kept.width, 100000);
    EXPECT_TRUE(DatabaseHas(u"FormForTryDBAccess0"));
    EXPECT_FALSE(DatabaseHas(u"FormForTryDBAccess01"));  // the name the probe used, gone again
    EXPECT_EQ(Forms().GetCommonFormCount(), 2u);
}

// A holder whose database answers that every name exists.
class EverythingExists : public Kwpf::CForm {
public:
    // Never reports a free name, which drives the probe through its whole counter. The number of
    // questions and the longest name asked for are recorded for the test.
    bool FormExists(const std::u16string& name, Kwpf::FormStoreKind, DWORD&) override {
        ++asked;
        longest = std::max(longest, name.size());
        return true;
    }
    // Records that an addition was attempted. The probe must not get this far without a free name.
    bool AddForm(const Kwpf::PaperSizeEntry&) override {
        added = true;
        return true;
    }
    int asked = 0;
    size_t longest = 0;
    bool added = false;
};

TEST_F(FormsTest, ProbeCounterStopsAtItsLastTwoDigitValue) {
    EverythingExists forms;
    forms.Attach(&manager_);
    // With no free name left the probe gives up and reports no access, although the rights
    // themselves were never tried.
    EXPECT_EQ(forms.GetFormDatabaseAccess(), Kwpf::kFormAccessNone);
    EXPECT_EQ(forms.asked, 101);  // the plain name and the counters 0 to 99
    // "FormForTryDBAccess" and the digits of 0 to 99 (10 one-digit, 90 two-digit values).
    EXPECT_EQ(forms.longest, std::u16string(Kwpf::kFormProbeName).size() + 10 + 180);
    EXPECT_FALSE(forms.added);
}

TEST_F(FormsTest, ProcessWideHolderAttachesEveryManager) {
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager_);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(Kwpf::CForm::GetInstance(&manager_), forms);
    // The holder outlives single tests and may still have lists loaded earlier, so they are read
    // again before forms are counted.
    ASSERT_TRUE(forms->ReloadForms());
    ASSERT_TRUE(forms->AddForm(MakeForm(u"Everywhere", Kwpf::PaperSizeKind::Common, 100000, 150000)));
    EXPECT_EQ(forms->GetCommonFormCount(), 1u);
}

}  // namespace
