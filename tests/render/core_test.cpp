// The built plug-in loaded by the stand-in PostScript core: a whole text job of the sample
// printer goes through it into the spool file.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <filesystem>

#include <kwplat/corehelper.h>

#include "coreprinters.h"
#include "jobheader/renderdata.h"
#include "testmachine.h"

namespace {

class CoreTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(kPrinter));
        plugin_ = KwPlat::GetDriverFolder() + u"kwrndplug.dll";
        const std::filesystem::path target = KwPlat::MapPath(plugin_);
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        ASSERT_TRUE(std::filesystem::copy_file(KWRNDPLUG_PATH, target,
                                               std::filesystem::copy_options::overwrite_existing, ec))
            << ec.message();
    }
    static constexpr const char16_t* kPrinter = u"KW Render Core";
    std::u16string plugin_;
};

TEST_F(CoreTest, JobHeaderComesAheadOfTheDocument) {
    KwPlat::PSCoreSetup setup;
    setup.printerName = kPrinter;
    setup.ppdPath = KwTest::SamplePPDPath();
    setup.renderPluginPath = plugin_;
    std::unique_ptr<KwPlat::PSCoreContext> context;
    ASSERT_EQ(KwPlat::PSCoreContext::Create(setup, context), S_OK);
    EXPECT_TRUE(context->PluginTakesOutput());
    ASSERT_EQ(context->StartDoc(u"Core test"), S_OK);
    ASSERT_EQ(context->StartPage(), S_OK);
    ASSERT_EQ(context->DrawText({"Hello"}), S_OK);
    ASSERT_EQ(context->EndPage(), S_OK);
    ASSERT_EQ(context->EndDoc(), S_OK);
    const std::string spooled = KwTest::ReadHostFile(
        KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, context->JobId())));
    EXPECT_EQ(spooled.rfind("\x1B%-12345X@PJL", 0), 0u) << spooled.substr(0, 200);
    EXPECT_NE(spooled.find("%!PS-Adobe"), std::string::npos);
    EXPECT_LT(spooled.find("@PJL"), spooled.find("%!PS-Adobe"));
}

// The configuration side announces the document (ESC_START_DOC) before the core starts it and
// asks after the start whether the announcement arrived; the document then starts, and the
// answer is yes, although the start has moved the document on. Unannounced, the answer is no.
TEST_F(CoreTest, AnnouncedDocumentStartsAndIsReportedAsAnnounced) {
    for (const bool announce : {true, false}) {
        KwPlat::PSCoreSetup setup;
        setup.printerName = kPrinter;
        setup.ppdPath = KwTest::SamplePPDPath();
        setup.renderPluginPath = plugin_;
        std::unique_ptr<KwPlat::PSCoreContext> context;
        ASSERT_EQ(KwPlat::PSCoreContext::Create(setup, context), S_OK);
        const Kwpf::EscStartDocInput startDoc{1, 0};
        if (announce) {
            EXPECT_EQ(context->Escape(Kwpf::ESC_START_DOC, sizeof(startDoc), &startDoc, 0, nullptr), 1);
        }
        ASSERT_EQ(context->StartDoc(u"Announced"), S_OK) << announce;
        const Kwpf::EscQueryInput query{Kwpf::ESC_QUERY_DOC_ANNOUNCED, 0};
        Kwpf::EscQueryAnswer answer{9, 9};
        EXPECT_EQ(context->Escape(Kwpf::ESC_QUERY, sizeof(query), &query, sizeof(answer), &answer), 8);
        EXPECT_EQ(answer.value, announce ? Kwpf::kEscQueryDocAnnounced : 0u) << announce;
        ASSERT_EQ(context->StartPage(), S_OK);
        ASSERT_EQ(context->DrawText({"Announced"}), S_OK);
        ASSERT_EQ(context->EndPage(), S_OK);
        ASSERT_EQ(context->EndDoc(), S_OK) << announce;
        const std::string spooled = KwTest::ReadHostFile(
            KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, context->JobId())));
        EXPECT_EQ(spooled.rfind("\x1B%-12345X@PJL", 0), 0u) << announce;
    }
}

}  // namespace
