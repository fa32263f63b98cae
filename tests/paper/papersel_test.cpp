// Selecting a paper size writes the selected-form settings and the public DEVMODE (or, for the
// custom size on PostScript, the core's custom page size); reading finds the option that a
// DEVMODE or the selected form names.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "paper/papersize.h"

namespace {

// Sizes are in micrometres. Slot 1 of the imageable area takes the length and slot 2 the width,
// the far edges of a printable area that covers the whole sheet; the other two slots keep what the
// entry starts with.
Kwpf::PaperSizeEntry PaperselMakeForm(const std::u16string& name, Kwpf::PaperSizeKind kind, int32_t width, int32_t length) {
    Kwpf::PaperSizeEntry form;
    form.displayName = name;
    form.kind = kind;
    form.width = width;
    form.length = length;
    form.imageableArea[1] = length;
    form.imageableArea[2] = width;
    return form;
}

enum class Core { PS, Uni };

class PaperSelectionTest : public KwMgrTest::ManagerFixture, public ::testing::WithParamInterface<Core> {
protected:
    // A manager bound to a public DEVMODE of the core, with settings loaded (so that the
    // records decide the current option); with a private part of a new DEVMODE when asked, as a
    // sheet has it.
    void Start(Core core, bool load = true, bool privatePart = false) {
        // One helper object is reached through two pointers: the base one for the DEVMODE setup,
        // the typed one for the manager. The typed pointer left null tells InitWith which core is
        // in use.
        IPrintCoreHelper* helper = nullptr;
        IPrintCoreHelperPS* ps = nullptr;
        IPrintCoreHelperUni* uni = nullptr;
        if (core == Core::PS) {
            helper = ps = NewPSHelper();
        } else {
            helper = uni = NewUniHelper();
        }
        ASSERT_NE(helper, nullptr);
        // The tests read the manager's writes back through Devmode(), so this buffer must not be
        // resized once InitWith has its address. The 8192 bytes are room for the core's data
        // behind the public fields.
        buffer_.assign(sizeof(DEVMODEW) + 8192, 0);
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, Devmode(), static_cast<DWORD>(buffer_.size())));
        // Built from the public DEVMODE, so it has to follow InitCoreDevmode and come before
        // InitWith, which takes its address or null.
        if (privatePart) private_ = NewPrivatePart(Devmode(), core == Core::PS);
        ASSERT_EQ(InitWith(manager_, nullptr, Devmode(), ps, uni, private_.empty() ? nullptr : private_.data()), S_OK);
        Kwpf::CForm::GetInstance(&manager_)->ReloadForms();
        if (load) manager_.LoadSettings(printer_, Kwpf::kStorePreferences, true, false);
    }

    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(buffer_.data()); }
    // Also used with a byte copy of the buffer, whose two size fields are the same.
    DWORD DevmodeSize() { return Devmode()->dmSize + Devmode()->dmDriverExtra; }
    Kwpf::CForm* Forms() { return Kwpf::CForm::GetInstance(&manager_); }

    // Keywords of added forms are generated, so tests look them up by name and store instead of
    // spelling them out.
    std::string Keyword(const std::u16string& name, Kwpf::FormStoreKind kind) {
        Kwpf::PaperSizeEntry form;
        EXPECT_TRUE(Forms()->FindFormByName(name, kind, form));
        return form.keyword;
    }

    HRESULT Select(const std::string& option) {
        DWORD result = 0;
        return manager_.SetOption("PaperSize", option.c_str(), &result);
    }

    std::string Setting(const std::string& feature) {
        std::string value;
        EXPECT_EQ(manager_.GetOptionString(feature, value), S_OK) << feature;
        return value;
    }

    Kwpf::CDeviceModelMgr manager_;
    std::vector<BYTE> buffer_;
    std::vector<BYTE> private_;
};

TEST_P(PaperSelectionTest, LocalFormIsWrittenAsAUserSize) {
    Start(GetParam());
    ASSERT_TRUE(Forms()->AddForm(PaperselMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 210000, 297000)));
    const std::string mine = Keyword(u"Mine", Kwpf::kFormStoreLocal);
    // Set beforehand so that the check below proves the selection clears it; a form name left
    // valid could contradict the size written.
    Devmode()->dmFields |= DM_FORMNAME;
    ASSERT_EQ(Select(mine), S_OK);
    // 256 is DMPAPER_USER: the size is then given by length and width in tenths of a millimetre,
    // so 210000 um becomes 2100 and 297000 um becomes 2970.
    EXPECT_EQ(Devmode()->dmPaperSize, 256);
    EXPECT_EQ(Devmode()->dmPaperLength, 2970);
    EXPECT_EQ(Devmode()->dmPaperWidth, 2100);
    EXPECT_EQ(Devmode()->dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH),
              DWORD(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH));
    EXPECT_EQ(Devmode()->dmFields & DM_FORMNAME, 0u);
    EXPECT_EQ(Setting("SelectedFormType"), "Local");
    std::u16string name;
    ASSERT_EQ(manager_.GetOptionW("SelectedFormName", name), S_OK);
    EXPECT_EQ(name, u"Mine");
    // Two-way check: the keyword read back is found from what the selection wrote, not remembered
    // from the call.
    EXPECT_EQ(Setting("PaperSize"), mine);
}

TEST_P(PaperSelectionTest, CommonFormIsWrittenByItsDatabasePosition) {
    Start(GetParam());
    // Three forms are added so that the position has to count: the last of them gets number 121.
    for (const char16_t* name : {u"One", u"Two", u"Three"}) {
        ASSERT_TRUE(Forms()->AddForm(PaperselMakeForm(name, Kwpf::PaperSizeKind::Common, 150000, 200000)));
    }
    ASSERT_EQ(Keyword(u"Three", Kwpf::kFormStoreCommon), "KWC_121");
    // These flags are raised first to show that the selection drops them; a size known by its
    // number must not carry measures or a name of an earlier choice.
    Devmode()->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    ASSERT_EQ(Select("KWC_121"), S_OK);
    // The number in the keyword and the DEVMODE's paper number are the same one.
    EXPECT_EQ(Devmode()->dmPaperSize, 121);
    EXPECT_EQ(Devmode()->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME), 0u);
    EXPECT_EQ(Setting("SelectedFormType"), "Common");
    EXPECT_EQ(Setting("PaperSize"), "KWC_121");
}

TEST_P(PaperSelectionTest, FixedSizeGoesToTheCoreAndUnknownOptionsWriteNothing) {
    Start(GetParam());
    ASSERT_EQ(Select("Letter"), S_OK);
    EXPECT_EQ(Setting("SelectedFormType"), "Fixed");
    EXPECT_EQ(Setting("PaperSize"), "Letter");
    // No local form has this keyword. The call must fail before it touches the selected-form
    // settings, so the type is still that of Letter.
    EXPECT_EQ(Select("KWL_42"), E_FAIL);
    EXPECT_EQ(Setting("SelectedFormType"), "Fixed");
}

TEST_P(PaperSelectionTest, DevmodeFindsTheFormOfItsSize) {
    Start(GetParam());
    ASSERT_TRUE(Forms()->AddForm(PaperselMakeForm(u"First", Kwpf::PaperSizeKind::Local, 150000, 200000)));
    ASSERT_TRUE(Forms()->AddForm(PaperselMakeForm(u"Twin", Kwpf::PaperSizeKind::Local, 150000, 200000)));
    std::vector<Kwpf::PaperSizeEntry> local;
    Forms()->GetForms(local, Kwpf::kFormBitsLocal, 0);
    ASSERT_EQ(local.size(), 2u);
    // The copy is changed by hand while the manager's own DEVMODE stays as it was, so the answers
    // below can come only from the DEVMODE passed in.
    std::vector<BYTE> copy = buffer_;
    auto* dm = reinterpret_cast<DEVMODEW*>(copy.data());
    dm->dmFields |= DM_PAPERSIZE;
    dm->dmPaperSize = 256;
    // Tenths of a millimetre again: 2000 by 1500 is the 200000 by 150000 um of both forms.
    dm->dmPaperLength = 2000;
    dm->dmPaperWidth = 1500;
    PCSTR option = nullptr;
    // Two forms of one size: the first listed wins for a DEVMODE...
    ASSERT_EQ(manager_.GetOptionFromDevmode(dm, DevmodeSize(), "PaperSize", &option), S_OK);
    EXPECT_EQ(option, local[0].keyword);
    // ...the selected one by its name without a DEVMODE.
    ASSERT_EQ(Select(local[1].keyword), S_OK);
    // Both forms write the same numbers to the DEVMODE, so only the stored form name can tell the
    // second from the first.
    EXPECT_EQ(Setting("PaperSize"), local[1].keyword);

    // A size of no form: the Unidrv custom size (its number is 256 too), nothing on PostScript.
    dm->dmPaperLength = 2001;
    ASSERT_EQ(manager_.GetOptionFromDevmode(dm, DevmodeSize(), "PaperSize", &option), S_OK);
    if (GetParam() == Core::Uni) {
        EXPECT_STREQ(option, "SpecifySize");
    } else {
        // The call still succeeds on PostScript, with some other option; the test pins down only
        // that it is neither the custom size nor the form.
        EXPECT_STRNE(option, "SpecifySize");
        EXPECT_NE(option, local[0].keyword);
    }
    // Without DM_PAPERSIZE no record matches.
    dm->dmPaperLength = 2000;
    // The length is back to one that fits, so the missing flag alone keeps the form from matching.
    dm->dmFields &= ~DWORD(DM_PAPERSIZE);
    ASSERT_EQ(manager_.GetOptionFromDevmode(dm, DevmodeSize(), "PaperSize", &option), S_OK);
    EXPECT_NE(option, local[0].keyword);
}

TEST_P(PaperSelectionTest, NothingStoredYetTheBaseAnswers) {
    // Settings are deliberately not loaded, so the last store kind stays kStoreNone and the paper
    // records do not decide the current option, even after a local form has been selected
    // successfully.
    Start(GetParam(), false);
    ASSERT_EQ(manager_.GetLastStoreKind(), DWORD(Kwpf::kStoreNone));
    const std::string before = Setting("PaperSize");
    ASSERT_TRUE(Forms()->AddForm(PaperselMakeForm(u"Mine", Kwpf::PaperSizeKind::Local, 150000, 200000)));
    ASSERT_EQ(Select(Keyword(u"Mine", Kwpf::kFormStoreLocal)), S_OK);
    const std::string after = Setting("PaperSize");
    EXPECT_NE(after, Keyword(u"Mine", Kwpf::kFormStoreLocal));
}

INSTANTIATE_TEST_SUITE_P(Cores, PaperSelectionTest, ::testing::Values(Core::PS, Core::Uni),
                         [](const ::testing::TestParamInfo<Core>& info) {
                             // The returned text becomes the suffix of the test's name, so it may
                             // hold only letters, digits and underscores.
                             return info.param == Core::PS ? std::string("PostScript") : std::string("Unidrv");
                         });

// The custom size is kept in the private DEVMODE: these managers have one.
class CustomSizeSelectionTest : public PaperSelectionTest {};

TEST_F(CustomSizeSelectionTest, PostScriptWritesTheCustomPageSizeInPoints) {
    // The core is passed by hand because a TEST_F has no parameter to read.
    Start(Core::PS, true, /*privatePart=*/true);
    // Width and length are set before the selection, which passes them on to the core.
    ASSERT_EQ(manager_.SetOptionInt("CustomPageWidth", 2100), S_OK);
    ASSERT_EQ(manager_.SetOptionInt("CustomPageLength", 2970), S_OK);
    ASSERT_EQ(Select("SpecifySize"), S_OK);
    EXPECT_EQ(Setting("SelectedFormType"), "Custom");
    Kwpf::CDeviceModel* ppd = manager_.GetContainer().GetModel(Kwpf::kModelCore);
    ASSERT_NE(ppd, nullptr);
    PCSTR value = nullptr;
    // The core's model is asked directly, to see the value in the core's own format rather than
    // the option the manager would report.
    ASSERT_EQ(ppd->GetOptionFromDevmode(Devmode(), DevmodeSize(), "%CustomPageSize", &value), S_OK);
    // Points, rounded to nearest: 2100 / 254 * 72 = 595.3 gives 595, and 2970 / 254 * 72 = 841.9
    // gives 842.
    EXPECT_STREQ(value, "595 842 0 0 ShortEdge");
}

TEST_F(CustomSizeSelectionTest, UnidrvWritesTheCustomSizeAsAUserSize) {
    Start(Core::Uni, true, /*privatePart=*/true);
    ASSERT_EQ(manager_.SetOptionInt("CustomPageWidth", 2000), S_OK);
    ASSERT_EQ(manager_.SetOptionInt("CustomPageLength", 3000), S_OK);
    ASSERT_EQ(Select("SpecifySize"), S_OK);
    // Settings and DEVMODE both count tenths of a millimetre, so 2000 and 3000 arrive unchanged,
    // under the same number 256 that local forms use.
    EXPECT_EQ(Devmode()->dmPaperSize, 256);
    EXPECT_EQ(Devmode()->dmPaperWidth, 2000);
    EXPECT_EQ(Devmode()->dmPaperLength, 3000);
    // No form has this size, so a DEVMODE with number 256 is read back as the custom size.
    EXPECT_EQ(Setting("PaperSize"), "SpecifySize");
}

}  // namespace
