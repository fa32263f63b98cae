// The saved-setting list of the Basic tab as a user meets it: a fresh sheet shows the built-in
// "Standard" unmarked, a change of a setting marks it, and loading "Standard" again clears the
// mark and brings the setting back.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>
#include <vector>

#include "sheetfixture.h"

namespace KwSheetTest {
namespace {

constexpr int kSavedSettingsList = 1312, kOutputColourList = 1306;

struct FavoriteMarkSeen {
    std::string name, fresh, changed, reloaded, colourAfterLoad;
};

class FavoriteMark : public SheetTest {
protected:
    // The DEVMODE as an application gets it: the core merges it once, and its first use gives
    // it the paper of the user's measurement system.
    void InstallAsApplicationsGetIt(bool postScript) {
        Install(postScript);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode_.data());
        std::vector<BYTE> in(devmode_.begin() + static_cast<std::ptrdiff_t>(privateOffset_), devmode_.end());
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = printer_;
        param.pPublicDMIn = dm;
        param.pPublicDMOut = dm;
        param.pOEMDMIn = in.data();
        param.pOEMDMOut = devmode_.data() + privateOffset_;
        param.cbBufSize = static_cast<DWORD>(in.size());
        ASSERT_EQ(ui_->DevMode(OEMDM_MERGE, &param), S_OK);
    }

    FavoriteMarkSeen ChangeAndLoadStandard() {
        FavoriteMarkSeen seen;
        std::string colourBefore;
        Run(true, DM_USER_DEFAULT,
            {[] { ShowTab(u"Basic"); },
             [&] {
                 KwPlat::DrainMessages();
                 std::u16string name;
                 ui_->GetDataMgr().GetOptionW("FavoriteCurrentSelName", name);
                 seen.name = std::string(name.begin(), name.end());
                 seen.fresh = Setting("IsFavoriteChanged");
                 colourBefore = Setting("OutputColor");
                 HWND colour = KwPlat::FindControl(KwPlat::TopWindow(), kOutputColourList);
                 const LRESULT index = SendMessageW(colour, CB_GETCURSEL, 0, 0);
                 EXPECT_TRUE(KwPlat::Pick(colour, index == 0 ? 1 : 0));
                 KwPlat::DrainMessages();
                 seen.changed = Setting("IsFavoriteChanged");
             },
             [&] {
                 EXPECT_TRUE(KwPlat::PickText(KwPlat::FindControl(KwPlat::TopWindow(), kSavedSettingsList),
                                              u"Standard"));
                 KwPlat::DrainMessages();
                 seen.reloaded = Setting("IsFavoriteChanged");
                 seen.colourAfterLoad = Setting("OutputColor") == colourBefore ? "back" : Setting("OutputColor");
             },
             PressCancel});
        return seen;
    }
};

// The fresh DEVMODE holds values that the built-in entry does not name (the settings of a newly
// installed printer): the perfect-binding paper sizes and units, numbers written back in the
// DEVMODE's own form, a per-job tag and the forms folder's path among them. None of it is a
// change of the user's.
void ExpectUnmarkedMarkedCleared(const FavoriteMarkSeen& seen) {
    EXPECT_EQ(seen.name, "Standard");
    EXPECT_EQ(seen.fresh, "False") << "a fresh sheet";
    EXPECT_EQ(seen.changed, "True") << "after the output colour changed";
    EXPECT_EQ(seen.reloaded, "False") << "after Standard was loaded again";
    EXPECT_EQ(seen.colourAfterLoad, "back");
}

TEST_F(FavoriteMark, PostScriptFreshSheetShowsStandardUnmarkedUntilAChange) {
    InstallAsApplicationsGetIt(true);
    ExpectUnmarkedMarkedCleared(ChangeAndLoadStandard());
}

TEST_F(FavoriteMark, PclFreshSheetShowsStandardUnmarkedUntilAChange) {
    InstallAsApplicationsGetIt(false);
    ExpectUnmarkedMarkedCleared(ChangeAndLoadStandard());
}

}  // namespace
}  // namespace KwSheetTest
