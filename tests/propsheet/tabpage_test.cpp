// A tab of the printer's property sheet as it adds its page: the page record the library gets.
#include <kwplat/control.h>

#include <memory>

#include "controlfixture.h"
#include "dialogs/dspbase.h"
#include "dialogs/dspcreator.h"
#include "recordinghost.h"
#include "uihost/plugmodule.h"

namespace {

using KwSheetTest::RecordingHost;

// The plug-in's module is a file of the driver folder, as when the core loaded the plug-in.
class TabPageTest : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        plugIn_ = LoadLibraryExW((KwPlat::GetDriverFolder() + u"kwmf4500lay.dll").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(plugIn_, nullptr);
        Kwpf::SetPlugInModule(plugIn_);
    }
    void TearDown() override {
        Kwpf::SetPlugInModule(nullptr);
        if (plugIn_) FreeLibrary(plugIn_);
        ControlFixture::TearDown();
    }
    HMODULE plugIn_ = nullptr;
};

// The page runs in the plug-in's own activation context from its first showing on, and every
// later showing of the tab hands over the same context.
TEST_F(TabPageTest, ThePageRecordHoldsThePlugInsActivationContextFromTheFirstShowing) {
    RecordingHost host(printer_, u"KW-MF4500", 1, true);
    {
        std::unique_ptr<Kwpf::CDspBase> tab(Kwpf::CDspCreator::CreateTab(&host, &data_, 1, "TAB_T013_Basic"));
        ASSERT_NE(tab, nullptr);
        EXPECT_NE(tab->Create(), 0);
        EXPECT_NE(tab->Create(), 0);
        ASSERT_EQ(host.pages.size(), 2u);
        for (const RecordingHost::AddedPage& page : host.pages) {
            EXPECT_EQ(page.flags & (PSP_USETITLE | PSP_USEFUSIONCONTEXT),
                      static_cast<DWORD>(PSP_USETITLE | PSP_USEFUSIONCONTEXT));
            EXPECT_NE(page.context, nullptr);
            EXPECT_NE(page.context, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(host.pages[0].context, host.pages[1].context);
        EXPECT_EQ(KwPlat::CountActivationContexts(), 1u);
    }
    EXPECT_EQ(KwPlat::CountActivationContexts(), 0u) << "the tab releases its context";
}

}  // namespace
