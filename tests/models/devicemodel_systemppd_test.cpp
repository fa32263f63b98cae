// The PostScript model over PPD files that Debian packages ship (hp-ppd, installed by the test
// setup): every feature, option and display name answers, and every option can be chosen.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "model/devicemodel_core.h"
#include "testmachine.h"

namespace {

// The parameter is the path of one PPD file on the host, so each file is run and reported as a
// test of its own.
class SystemPpdModelTest : public KwTest::MachineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SystemPpdModelTest, EveryFeatureAndOptionAnswers) {
    const std::string hostFile = GetParam();
    // The files come from a package that may be absent, in which case the test is skipped and does
    // not fail.
    if (!std::filesystem::exists(hostFile)) {
        GTEST_SKIP() << hostFile << " is not installed";
    }
    // The core reads its PPD by Windows path: place the file on the stand-in machine.
    const std::u16string ppd = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\system.ppd";
    // MapPath turns the Windows path into the host path behind it. The folders have to exist
    // before the copy, and overwriting keeps a file already in place from making the copy throw.
    const std::string mapped = KwPlat::MapPath(ppd);
    std::filesystem::create_directories(std::filesystem::path(mapped).parent_path());
    std::filesystem::copy_file(hostFile, mapped, std::filesystem::copy_options::overwrite_existing);

    IPrintCoreHelperPS* helper = nullptr;
    ASSERT_EQ(KwPlat::CreatePSCoreHelper(ppd, nullptr, &helper), S_OK);
    // A failing ASSERT returns from the test at once. The destructor releases the helper on that
    // way out as well.
    struct Releaser {
        IPrintCoreHelperPS* helper;
        ~Releaser() { helper->Release(); }
    } releaser{helper};
    {
        // The model works on the helper, so it lives in an inner block and is gone before the
        // releaser drops the reference.
        Kwpf::CDeviceModel_Ppd model(helper);
        PCSTR* list = nullptr;
        DWORD count = 0;
        ASSERT_EQ(model.EnumFeatures(&list, &count), S_OK);
        ASSERT_GT(count, 0u);
        // The names are copied out because the loop goes on calling the model, and the copies do
        // not depend on how long its list stays valid.
        const std::vector<std::string> features(list, list + count);
        for (const std::string& feature : features) {
            SCOPED_TRACE(feature);
            if (feature[0] == '%') {
                // The core's own synthesised features (custom page size) have no option list.
                continue;
            }
            DWORD type = 0;
            const BYTE* data = nullptr;
            DWORD size = 0;
            EXPECT_EQ(model.GetFeatureAttribute(feature.c_str(), "DisplayName", &type, &data, &size), S_OK);
            EXPECT_EQ(type, 6u);
            PCSTR* options = nullptr;
            DWORD optionCount = 0;
            ASSERT_EQ(model.EnumOptions(feature.c_str(), &options, &optionCount), S_OK);
            const std::vector<std::string> names(options, options + optionCount);
            for (const std::string& option : names) {
                SCOPED_TRACE(option);
                const PRINT_FEATURE_OPTION pair = {feature.c_str(), option.c_str()};
                DWORD result = 0;
                // Any success code will do here, not just S_OK. The options are set one after
                // another on the same model, so each choice starts from the state the previous
                // ones left.
                EXPECT_TRUE(SUCCEEDED(model.SetOption(&pair, &result)));
                EXPECT_EQ(model.GetOptionAttribute(feature.c_str(), option.c_str(), "DisplayName", &type, &data, &size),
                          S_OK);
            }
            // Which option is current after all those choices is left open. It only has to exist.
            PCSTR current = nullptr;
            EXPECT_EQ(model.GetOption(feature.c_str(), &current), S_OK);
            EXPECT_NE(current, nullptr);
        }
        std::vector<std::string> user;
        EXPECT_TRUE(model.EnumUserFeatures(user));
    }
}

INSTANTIATE_TEST_SUITE_P(HpPpds, SystemPpdModelTest,
                         ::testing::Values("/usr/share/ppd/hp-ppd/HP/HP_LaserJet_5.ppd",
                                           "/usr/share/ppd/hp-ppd/HP/HP_ColorLaserJet_5-5M.ppd",
                                           "/usr/share/ppd/hp-ppd/HP/HP_LaserJet_5000_Series.ppd"));

}  // namespace
