// The stand-in PostScript core towards a rendering plug-in (a recording fake) and the spooler's
// job data: the order of the injection points, where the plug-in's text lands, the output path,
// the hooks, and what happens when a step fails.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "coreprinters.h"
#include "fakerender/fakerender.h"  // the recording plug-in
#include "testmachine.h"

namespace {

// SetUp installs the printer under this name, and the job, the printer handles and SpoolFile all
// use it, so a job id returned in a test can be turned into the path of its spool file.
const std::u16string kPrinter = u"Test PS";

// Maps the job's Windows spool path to the host file and reads that. It serves jobs of kPrinter
// that went to the spooler's own file, not a document sent to a file of its own.
std::string SpoolFile(DWORD jobId) {
    return KwTest::ReadHostFile(KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, jobId)));
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Holds what a job needs in setup_ and the test's own reference to the plug-in in fakeModule_.
// GoogleTest builds a new fixture for each test, so a DEVMODE or plug-in path put into setup_ does
// not reach the next test.
class PSCoreTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the bodies can rely on the
        // printer being there. Without further settings setup_ names no plug-in and no DEVMODE.
        ASSERT_TRUE(KwTest::InstallSamplePSPrinter(kPrinter));
        setup_.printerName = kPrinter;
        setup_.ppdPath = KwTest::SamplePPDPath();
    }
    void TearDown() override {
        // The switch lies outside the fixture, and a failed ASSERT may leave a test between
        // switching it on and off; without this line later tests would then inherit failing
        // writes.
        KwPlat::SetSpoolWriteFailure(false);
        if (fakeModule_) FreeLibrary(fakeModule_);
    }

    // Installs the recording plug-in in the driver folder and takes hold of its control block.
    FakeRenderControl& UseFake() {
        const std::u16string path = KwPlat::GetDriverFolder() + u"kwfakerender.dll";
        // A test may call UseFake once per loop round, so the copy from the round before can still
        // be there; without overwrite_existing the copy would throw.
        std::filesystem::copy_file(KWFAKE_RENDER_PLUGIN, KwPlat::MapPath(path),
                                   std::filesystem::copy_options::overwrite_existing);
        // This is the path the core is given through setup_, and the tests depend on both loads
        // giving the same module, and so the same control block. The reference held here also lets
        // a test read the calls after the context is gone.
        fakeModule_ = LoadLibraryW(path.c_str());
        EXPECT_NE(fakeModule_, nullptr);
        // The detour through a plain void function pointer keeps compilers from warning about a
        // cast between unrelated function types.
        auto get = reinterpret_cast<PFN_FakeRenderGetControl>(
            reinterpret_cast<void (*)()>(GetProcAddress(fakeModule_, "FakeRenderGetControl")));
        FakeRenderControl& control = *get();
        // Puts the flags back to their defaults and empties the recorded calls and bytes, so that
        // nothing from an earlier use counts. Set flags after UseFake, since it would wipe them.
        control = FakeRenderControl{};
        setup_.renderPluginPath = path;
        return control;
    }

    // Reduces the recorded calls to their injection points, in call order. A record must start
    // with "Command " and its space, eight characters, so "Command 100" gives "100" and records of
    // hooks or GetInfo drop out.
    static std::vector<std::string> Commands(const std::vector<std::string>& calls) {
        std::vector<std::string> points;
        for (const auto& call : calls) {
            if (call.rfind("Command ", 0) == 0) points.push_back(call.substr(8));
        }
        return points;
    }

    KwPlat::PSCoreSetup setup_;
    // Null means that there is nothing to free. A test that frees the module itself must set this
    // back to null, or TearDown would free it a second time.
    HMODULE fakeModule_ = nullptr;
};

TEST_F(PSCoreTest, CoreAloneWritesADscDocumentWithTheFeatureCode) {
    DWORD jobId = 0;
    const std::vector<std::vector<std::string>> pages = {{"first (page)"}, {"second \\ page"}};
    ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", pages, "", &jobId), S_OK);
    const std::string job = SpoolFile(jobId);
    // A search backwards from position 0 can match only at the start, so this asks whether the job
    // begins with the text.
    EXPECT_EQ(job.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(job.find("%%Title: Doc\r\n"), std::string::npos);
    EXPECT_NE(job.find("%%Pages: (atend)\r\n"), std::string::npos);
    EXPECT_NE(job.find("%%BeginFeature: *PageSize A4\r\n<</PageSize [595 842] /ImagingBBox null>> setpagedevice"),
              std::string::npos);
    EXPECT_NE(job.find("%%Page: 2 2\r\n"), std::string::npos);
    EXPECT_NE(job.find("(first \\(page\\))S"), std::string::npos);
    EXPECT_NE(job.find("(second \\\\ page)S"), std::string::npos);
    EXPECT_EQ(Count(job, "endpage\r\n"), 2u);
    // The header defers the page count with (atend), so the trailer has to supply the number, here
    // 2 for the two pages.
    const std::string tail = "%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n";
    EXPECT_EQ(job.substr(job.size() - tail.size()), tail);
}

TEST_F(PSCoreTest, InjectionPointsComeInTheDriversOrder) {
    FakeRenderControl& fake = UseFake();
    DWORD jobId = 0;
    ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}, {"b"}}, "", &jobId), S_OK);
    const std::vector<std::string> page = {"100", "106", "104", "107", "101", "102", "105", "103"};
    // The document's 16 opening points come once, then the 8 page points for each of two pages,
    // then 5 closing ones: 16 + 2 * 8 + 5 = 37. The order is not numeric: 4 comes after 18 because
    // the page count it stands for belongs to the trailer.
    std::vector<std::string> expected = {"1", "2", "9", "5", "6", "10", "3", "7", "8", "11", "12", "13", "14", "15",
                                         "16", "17"};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), page.begin(), page.end());
    for (const char* point : {"18", "4", "21", "19", "20"}) expected.push_back(point);
    EXPECT_EQ(Commands(fake.calls), expected);
}

TEST_F(PSCoreTest, PluginTextLandsAtItsPointAndReplacesTheCoresComment) {
    FakeRenderControl& fake = UseFake();
    // Two kinds of points are mixed here. At the end of the setup the plug-in's line comes before
    // the core's comment, which stays; at the page count and the page number it takes the
    // comment's place.
    fake.injectAt = {PSINJECT_ENDSETUP, PSINJECT_PAGES, PSINJECT_BEGINSTREAM, PSINJECT_ENDSTREAM,
                     PSINJECT_PAGENUMBER};
    DWORD jobId = 0;
    ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}}, "", &jobId), S_OK);
    const std::string job = SpoolFile(jobId);
    EXPECT_EQ(job.rfind("%FakeInject 1\r\n%!PS-Adobe-3.0", 0), 0u);
    EXPECT_NE(job.find("%FakeInject 17\r\n%%EndSetup\r\n"), std::string::npos);
    // The trailer's page count and the page's number are the plug-in's.
    EXPECT_NE(job.find("%%Trailer\r\n%FakeInject 4\r\n%%EOF\r\n%FakeInject 20\r\n"), std::string::npos);
    EXPECT_EQ(job.find("%%Pages: 1"), std::string::npos);
    EXPECT_EQ(job.find("%%Page: 1 1"), std::string::npos);
    // The header's deferred count is not the text that point replaces, so it has to survive
    // although the trailer's count is gone.
    EXPECT_NE(job.find("%%Pages: (atend)"), std::string::npos);
}

// The log names each injection call with the plug-in's result and the bytes it wrote, and the
// lines read once stay as they were when the log is read again later in the job.
TEST_F(PSCoreTest, TheCallLogNamesEachPointWithItsResultAndItsBytes) {
    FakeRenderControl& fake = UseFake();
    fake.injectAt = {PSINJECT_BEGINPAGESETUP};
    std::unique_ptr<KwPlat::PSCoreContext> context;
    ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
    ASSERT_EQ(context->StartDoc(u"Doc"), S_OK);
    ASSERT_EQ(context->StartPage(), S_OK);
    ASSERT_EQ(context->EndPage(), S_OK);
    // A copy and not a reference, because the log goes on growing with the job and this state is
    // compared with it later.
    const std::vector<std::string> firstPage = context->CallLog();
    const std::string setup = "Command " + std::to_string(PSINJECT_BEGINPAGESETUP) + " ";
    const std::string injected = "%FakeInject " + std::to_string(PSINJECT_BEGINPAGESETUP) + "\r\n";
    const auto has = [](const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has(firstPage, setup + "0x00000000 " + std::to_string(injected.size())));
    EXPECT_TRUE(has(firstPage, "Command " + std::to_string(PSINJECT_PAGENUMBER) + " 0x00000000 0"));
    EXPECT_TRUE(has(firstPage, "DrvStartPage -> 1"));
    EXPECT_TRUE(has(firstPage, "DrvSendPage -> 1"));
    // A page whose plug-in text cannot be written: the plug-in's failure, nothing written.
    KwPlat::SetSpoolWriteFailure(true);
    // The results of these two calls are left unchecked, since the page is meant to fail; the log
    // checked below shows how.
    context->StartPage();
    context->EndPage();
    KwPlat::SetSpoolWriteFailure(false);
    // Writing works again by now, yet the log must still show DrvEndDoc failing: an error on one
    // page stays with the job to its end.
    context->EndDoc();
    const std::vector<std::string>& all = context->CallLog();
    ASSERT_GT(all.size(), firstPage.size());
    EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), all.begin()));
    // Only the lines added after the first page are searched, so that its successful entries
    // cannot be mistaken for those of the failed page. 0x80004005 is E_FAIL.
    const std::vector<std::string> later(all.begin() + static_cast<std::ptrdiff_t>(firstPage.size()), all.end());
    EXPECT_TRUE(has(later, setup + "0x80004005 0")) << testing::PrintToString(later);
    EXPECT_TRUE(has(later, "DrvStartPage -> 0"));
    EXPECT_TRUE(has(later, "DrvEndDoc -> 0"));
}

TEST_F(PSCoreTest, OutputGoesThroughThePluginWhenItTakesIt) {
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        FakeRenderControl& fake = UseFake();
        fake.takeOutput = takes;
        std::unique_ptr<KwPlat::PSCoreContext> context;
        ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
        // The answer is already there before StartDoc, because the core asks the plug-in while the
        // context is being created.
        EXPECT_EQ(context->PluginTakesOutput(), takes);
        ASSERT_EQ(context->StartDoc(u"Doc"), S_OK);
        ASSERT_EQ(context->StartPage(), S_OK);
        ASSERT_EQ(context->DrawText({"text"}), S_OK);
        ASSERT_EQ(context->EndPage(), S_OK);
        ASSERT_EQ(context->EndDoc(), S_OK);
        const std::string job = SpoolFile(context->JobId());
        EXPECT_EQ(fake.written, takes ? job : std::string());
        // The context goes before the module, since closing it still calls the plug-in's
        // DisablePDEV and DisableDriver. Clearing the handle then lets the next round load afresh.
        context.reset();
        FreeLibrary(fakeModule_);
        fakeModule_ = nullptr;
    }
}

TEST_F(PSCoreTest, PluginMeetsTheCoreInOrderAndGetsTheHooksCalled) {
    FakeRenderControl& fake = UseFake();
    DWORD jobId = 0;
    ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}}, "", &jobId), S_OK);
    std::vector<std::string> calls;
    for (const auto& call : fake.calls) {
        if (call.rfind("Command", 0) != 0) calls.push_back(call);
    }
    // The list runs from loading to unloading, so PrintTextJob has closed its context by the time
    // it returns. The StartDoc hook is told the same job id that the caller gets.
    const std::vector<std::string> expected = {
        "GetInfo 1", "GetInfo 2", "GetInfo 3", "GetInfo 5", "PublishDriverInterface helper",
        "PublishDriverInterface core", "DevMode 1", "DevMode 2", "EnableDriver", "GetPDEVAdjustment 1",
        "EnablePDEV with private part", "hook StartDoc " + std::to_string(jobId), "hook StartPage", "hook EndDoc",
        "DisablePDEV", "DisableDriver"};
    EXPECT_EQ(calls, expected);
}

TEST_F(PSCoreTest, TheGivenPrivatePartIsMergedAndTheOrientationFollowsTheDevmode) {
    FakeRenderControl& fake = UseFake();
    std::vector<BYTE> devmode;
    {
        std::unique_ptr<KwPlat::PSCoreContext> context;
        ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
        // Copied out because the context ends with this block. It serves only to obtain a complete
        // default DEVMODE, with the core's part and the plug-in's.
        devmode = context->Devmode();
    }
    // Behind the public structure and the core's part comes the fake's own part: its header and
    // four bytes of data.
    ASSERT_EQ(devmode.size(), sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra + sizeof(OEM_DMEXTRAHEADER) + 4);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmOrientation = DMORIENT_LANDSCAPE;
    setup_.devmode = devmode;
    DWORD jobId = 0;
    ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}}, "", &jobId), S_OK);
    EXPECT_EQ(fake.mergedSignature, kFakeSignature);
    // The plug-in is given the DEVMODE whole, its part behind the core's: a plug-in bounds its
    // part by that DEVMODE's sizes, which must then describe the bytes around the part.
    EXPECT_EQ(fake.mergedPartOffset, sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra);
    EXPECT_EQ(fake.mergedInputSize, devmode.size());
    const std::string job = SpoolFile(jobId);
    EXPECT_NE(job.find("%%Orientation: Landscape\r\n"), std::string::npos);
    // 72 600 div is 0.12, the points per unit at 600 dpi. It stands in the second and third places
    // of the matrix, which swaps the axes: 600 units along x become 72 points along y.
    EXPECT_NE(job.find("/mysetup[0 72 600 div 72 600 div 0 0 0]def"), std::string::npos);
}

TEST_F(PSCoreTest, ABookletHoldsThePagesAndPrintsThemTwoASideInFoldingOrder) {
    std::vector<BYTE> devmode;
    {
        std::unique_ptr<KwPlat::PSCoreContext> context;
        ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
        devmode = context->Devmode();
    }
    IPrintCoreHelperPS* helper = nullptr;
    // The helper works on the buffer of devmode itself, so the vector must not be resized while
    // the helper lives. It is copied into setup_ only after the option has been set and the helper
    // released.
    ASSERT_EQ(KwPlat::CreatePSCoreHelper(setup_.ppdPath, reinterpret_cast<DEVMODEW*>(devmode.data()), &helper), S_OK);
    PRINT_FEATURE_OPTION pair{"%PagePerSheet", "Booklet"};
    DWORD written = 0, result = 0;
    ASSERT_EQ(helper->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
    helper->Release();
    setup_.devmode = devmode;
    // Six pages fill a booklet of eight: sides (8,1) (2,7) (6,3) (4,5), pages 7 and 8 blank.
    const std::vector<std::vector<std::string>> pages = {{"page-1"}, {"page-2"}, {"page-3"},
                                                         {"page-4"}, {"page-5"}, {"page-6"}};
    // The blank pages leave no text, so side (8,1) shows only "1" and side (2,7) only "2".
    // Collated copies repeat the whole run; uncollated ones repeat each side before the next,
    // which gives 1 1 2 2 6 3 6 3 4 5 4 5.
    for (const auto& [copies, collate, order] :
         std::vector<std::tuple<short, short, std::vector<std::string>>>{
             {1, DMCOLLATE_TRUE, {"1", "2", "6", "3", "4", "5"}},
             {2, DMCOLLATE_TRUE, {"1", "2", "6", "3", "4", "5", "1", "2", "6", "3", "4", "5"}},
             {2, DMCOLLATE_FALSE, {"1", "1", "2", "2", "6", "3", "6", "3", "4", "5", "4", "5"}}}) {
        auto* dm = reinterpret_cast<DEVMODEW*>(setup_.devmode.data());
        dm->dmCopies = copies;
        dm->dmCollate = collate;
        // A DEVMODE member counts only when its bit in dmFields is set, so new values for copies
        // and collation need both bits.
        dm->dmFields |= DM_COPIES | DM_COLLATE;
        DWORD jobId = 0;
        ASSERT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", pages, "", &jobId), S_OK);
        const std::string job = SpoolFile(jobId);
        std::vector<std::string> printed;
        // "(page-" is six characters long, so the character at offset 6 is the page's number; this
        // works because the numbers have one digit.
        for (size_t at = job.find("(page-"); at != std::string::npos; at = job.find("(page-", at + 1)) {
            printed.push_back(job.substr(at + 6, 1));
        }
        EXPECT_EQ(printed, order) << copies << " copies";
        // Two pages a side, four sides a booklet.
        EXPECT_EQ(Count(job, "endpage\r\n"), 4u * static_cast<unsigned>(copies)) << copies << " copies";
        // The count is of printed sides, not of the six pages drawn: 4 for one copy, 8 for two.
        EXPECT_NE(job.find("%%Pages: " + std::to_string(4 * copies) + "\r\n"), std::string::npos);
    }
}

TEST_F(PSCoreTest, ADevmodeWithoutTheCorePartIsRefused) {
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 16, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    // The sizes agree with the buffer, so what is refused is the missing core part and not a
    // DEVMODE that contradicts itself.
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 16;
    setup_.devmode = devmode;
    std::unique_ptr<KwPlat::PSCoreContext> context;
    EXPECT_EQ(KwPlat::PSCoreContext::Create(setup_, context), E_INVALIDARG);
    EXPECT_EQ(context, nullptr);
}

TEST_F(PSCoreTest, AWriteThatFailsFailsTheJobAndTheDocumentStillEnds) {
    for (bool withPlugin : {false, true}) {
        SCOPED_TRACE(withPlugin);
        FakeRenderControl* fake = withPlugin ? &UseFake() : nullptr;
        std::unique_ptr<KwPlat::PSCoreContext> context;
        ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
        ASSERT_EQ(context->StartDoc(u"Doc"), S_OK);
        KwPlat::SetSpoolWriteFailure(true);
        EXPECT_NE(context->StartPage(), S_OK);
        context->EndPage();
        // EndDoc reports the spooler's own error and not a general failure, even though the error
        // arose at an earlier step.
        EXPECT_EQ(context->EndDoc(), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
        KwPlat::SetSpoolWriteFailure(false);
        if (fake) {
            // The plug-in must get its end call exactly once although the page failed, so that it
            // can close what it began in StartDoc.
            EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "hook EndDoc"), 1);
        }
        const auto& log = context->CallLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "DrvEndDoc -> 0"), log.end());
        context.reset();
        if (fakeModule_) FreeLibrary(fakeModule_);
        fakeModule_ = nullptr;
    }
    // A whole job with a failing spooler is not reported as written.
    KwPlat::SetSpoolWriteFailure(true);
    // The spooler fails throughout this job, so besides returning the error PrintTextJob must
    // leave no output file behind.
    const std::string output = machine_.Root() + "/out.ps";
    EXPECT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}}, output), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(PSCoreTest, AFailedStartOfDocumentAbortsTheJobWithoutAnEnd) {
    FakeRenderControl& fake = UseFake();
    fake.failStartDoc = true;
    std::unique_ptr<KwPlat::PSCoreContext> context;
    ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
    EXPECT_EQ(context->StartDoc(u"Doc"), E_FAIL);
    EXPECT_EQ(context->JobId(), 0u);
    // After the failed start the context counts as having no document, so later steps are refused
    // as out of order. Destroying it must not call the end hook either, which the count after the
    // reset confirms.
    EXPECT_EQ(context->StartPage(), E_UNEXPECTED);
    EXPECT_EQ(context->EndDoc(), E_UNEXPECTED);
    context.reset();
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "hook EndDoc"), 0);
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 10, 1, nullptr, 0, &needed, &count);
    EXPECT_EQ(count, 0u);
    ClosePrinter(printer);
}

TEST_F(PSCoreTest, AnEndHookThatSkipsTheCoreLeavesNoTrailerAndFails) {
    FakeRenderControl& fake = UseFake();
    fake.endDocSkipsCore = true;
    DWORD jobId = 0;
    // The call fails but still hands out the job id, which is needed to look at what was spooled.
    EXPECT_EQ(KwPlat::PrintTextJob(setup_, u"Doc", {{"a"}}, "", &jobId), E_FAIL);
    ASSERT_NE(jobId, 0u);
    const std::string job = SpoolFile(jobId);  // the spooler still ended the job
    EXPECT_NE(job.find("%%PageTrailer"), std::string::npos);
    // The pages are complete, but the trailer is written by the core's own DrvEndDoc, which this
    // hook never calls.
    EXPECT_EQ(job.find("%%EOF"), std::string::npos);
}

TEST_F(PSCoreTest, EscapesReachThePluginsHookThroughTheContextAndExtEscape) {
    // Must come before the context is created, because it puts the plug-in's path into setup_. The
    // default flags already hook DrvEscape, so the control block is not needed.
    UseFake();
    std::unique_ptr<KwPlat::PSCoreContext> context;
    ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
    EXPECT_EQ(context->Escape(kFakeEscape, 0, nullptr, 0, nullptr), 42);
    DWORD query = 0x7777;
    // The query carries a code that nobody here handles, and 0 is the answer for an unsupported
    // escape.
    EXPECT_EQ(context->Escape(QUERYESCSUPPORT, sizeof query, &query, 0, nullptr), 0);
    HDC hdc = CreateDCW(u"WINSPOOL", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    // The device context knows only the printer's name. The escape gets to the plug-in because a
    // rendering context for that printer is alive, as the call after the reset shows.
    EXPECT_EQ(ExtEscape(hdc, static_cast<int>(kFakeEscape), 0, nullptr, 0, nullptr), 42);
    context.reset();
    // The context is gone: nothing renders the printer any more.
    EXPECT_EQ(ExtEscape(hdc, static_cast<int>(kFakeEscape), 0, nullptr, 0, nullptr), 0);
    DeleteDC(hdc);
}

TEST_F(PSCoreTest, ContextStepsOutOfOrderAreRefused) {
    std::unique_ptr<KwPlat::PSCoreContext> context;
    ASSERT_EQ(KwPlat::PSCoreContext::Create(setup_, context), S_OK);
    EXPECT_EQ(context->StartPage(), E_UNEXPECTED);
    EXPECT_EQ(context->DrawText({"a"}), E_UNEXPECTED);
    ASSERT_EQ(context->StartDoc(u"Doc"), S_OK);
    // The refused second start leaves the first document open, and its job is the one that ends
    // below.
    EXPECT_EQ(context->StartDoc(u"Again"), E_UNEXPECTED);
    EXPECT_EQ(context->EndPage(), E_UNEXPECTED);
    // Destroying the context ends the open document, as DeleteDC does.
    const DWORD jobId = context->JobId();
    context.reset();
    EXPECT_NE(SpoolFile(jobId).find("%%EOF"), std::string::npos);
}

TEST(PaginateTextTest, LinesPagesTabsAndFormFeeds) {
    struct Case {
        const char* text;
        unsigned perPage;
        std::vector<std::vector<std::string>> pages;
    };
    // An empty text still gives one page without lines, and a final line end starts no further
    // line. Tabs fill up to the next multiple of 8: x stands in column 8, and seven spaces bring y
    // to column 16. A form feed at the very end adds no page, while two in a row leave an empty
    // one between them.
    const Case cases[] = {
        {"", 3, {{}}},
        {"a\nb\r\nc", 3, {{"a", "b", "c"}}},
        {"a\nb\nc\nd\n", 3, {{"a", "b", "c"}, {"d"}}},
        {"a\fb\n", 3, {{"a"}, {"b"}}},
        {"a\n\f", 3, {{"a"}}},
        {"\tx\ty", 3, {{"        x       y"}}},
        {"\n\n", 3, {{"", ""}}},
        // A form feed right after a full page's next line: that line's page, and no empty one.
        {"a\nb\nc\f", 2, {{"a", "b"}, {"c"}}},
        {"a\nb\n\fc", 2, {{"a", "b"}, {"c"}}},
        {"a\f\fb", 3, {{"a"}, {}, {"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KwPlat::PaginateText(c.text, c.perPage), c.pages);
    }
}

// A text read page by page gives the pages the whole text gives, across the reader's blocks.
TEST(PaginateTextTest, AStreamGivesThePagesOfTheWholeText) {
    std::string text;
    for (int line = 0; line < 5000; ++line) {
        text += std::string(static_cast<size_t>(line % 97), static_cast<char>('a' + line % 26));
        // 301 is 7 * 43, so a line that gets a form feed would also pass the test for 7; the form
        // feed must be tested first or it would never occur. With the varying line lengths the
        // text reaches about 240 KB and mixes tabs, CR LF and plain line ends.
        text += line % 301 == 0 ? "\f" : line % 7 == 0 ? "\tx\r\n" : "\n";
    }
    std::istringstream stream(text);
    KwPlat::TextPaginator paginator(stream, 60);
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> page;
    while (paginator.Next(page)) pages.push_back(page);
    EXPECT_FALSE(paginator.ReadFailed());
    EXPECT_EQ(pages, KwPlat::PaginateText(text, 60));
    // Guards against two results that agree but are too short: 5,000 lines at 60 a page need at
    // least 84 pages.
    EXPECT_GT(pages.size(), 80u);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address sanitizer, while Clang is asked through __has_feature. That
// question sits in an #if of its own because a compiler without __has_feature could not parse it.
#define KWTEST_MEMORY_SAYS_NOTHING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KWTEST_MEMORY_SAYS_NOTHING 1
#endif
#endif

// A long job costs no more memory than a short one: the core holds no page of a single copy,
// and the spooler writes the job's bytes out as they come. Measured as the peak memory of a
// process that prints the job alone.
TEST_F(PSCoreTest, ALongJobTakesNoMoreMemoryThanAShortOne) {
#ifdef KWTEST_MEMORY_SAYS_NOTHING
    GTEST_SKIP() << "the sanitizers hold freed memory back: a process's peak says nothing here";
#endif
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) lines.push_back("Line " + std::to_string(i) + std::string(70, 'x'));
    const auto peakKilobytes = [&](unsigned pages) -> long {
        // The child starts with a copy of the parent's buffers, so they are emptied first to keep
        // pending output from being printed twice.
        std::fflush(stdout);
        std::fflush(stderr);
        // The peak of a process never goes down again, so each job gets a process of its own; in a
        // shared one the second figure would include the first.
        const pid_t child = fork();
        if (child == 0) {
            std::unique_ptr<KwPlat::PSCoreContext> context;
            bool ok = KwPlat::PSCoreContext::Create(setup_, context) == S_OK && context->StartDoc(u"Long") == S_OK;
            for (unsigned i = 0; ok && i < pages; ++i) {
                ok = context->StartPage() == S_OK && context->DrawText(lines) == S_OK && context->EndPage() == S_OK;
            }
            ok = ok && context->EndDoc() == S_OK && context->PagesPrinted() == pages;
            // Leaves without running destructors or the test framework's shutdown, which belong to
            // the parent. The child therefore makes no assertions and reports through its exit
            // status.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        // The order matters: status means something only after wait4 has returned the child. The
        // -1 makes the parent's checks fail instead of comparing the peak of a job that did not
        // finish.
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return -1;
        }
        return usage.ru_maxrss;
    };
    // The short job is the baseline: it carries what the process needs anyway, so the difference
    // shows what the additional 2,990 pages cost.
    const long shortJob = peakKilobytes(10);
    const long longJob = peakKilobytes(3000);
    ASSERT_GT(shortJob, 0);
    ASSERT_GT(longJob, 0);
    // 3,000 pages of this text make about 15 MB of PostScript.
    EXPECT_LT(longJob - shortJob, 4 * 1024) << "10 pages: " << shortJob << " KB, 3,000 pages: " << longJob << " KB";
}

TEST_F(PSCoreTest, SpoolerJobDataCalls) {
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DWORD written = 0;
    char data[] = "abc";
    EXPECT_FALSE(WritePrinter(printer, data, 3, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    std::u16string document = u"Doc";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    EXPECT_EQ(StartDocPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    const DWORD first = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);  // one document a handle
    // Goes to the first document, which the refused second start has left open.
    ASSERT_TRUE(WritePrinter(printer, data, 3, &written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(SpoolFile(first), "abc");
    // A job holds its owner's secrets (a secure print's passcode): only its owner may read it.
    const auto permissions =
        std::filesystem::status(KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, first))).permissions();
    // An exact comparison: the owner must be able to read and write, and no bit for execution, the
    // group or others may be set.
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // An aborted document leaves no file and no job; a document for a file goes to that file.
    const DWORD second = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_TRUE(WritePrinter(printer, data, 3, &written));
    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_FALSE(std::filesystem::exists(KwPlat::MapPath(KwPlat::GetSpoolFilePath(kPrinter, second))));
    std::u16string file = u"C:\\out\\job.prn";
    DOC_INFO_1W toFile{document.data(), file.data(), nullptr};
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&toFile)), 0u);
    // Two of the three bytes are passed, so the file must hold "ab": the given length decides, not
    // the end of the string.
    ASSERT_TRUE(WritePrinter(printer, data, 2, &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(KwTest::ReadHostFile(KwPlat::MapPath(file)), "ab");
    ClosePrinter(printer);
    // Backslashes and colons cannot stand in a file name, so each becomes an underscore, and the
    // job number is padded to five digits: 7 gives 00007.
    EXPECT_EQ(KwPlat::GetSpoolFilePath(u"\\\\srv\\q:1", 7), u"C:\\Windows\\System32\\spool\\PRINTERS\\__srv_q_1-00007.SPL");
}

}  // namespace
