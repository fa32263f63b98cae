// The rendering function chain: event order, the stop at the first failing function, the
// dispatch of the core's injection points, the job header and trailer, the fax cover sheet and
// the PostScript blocks of the injection functions with their frames.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "common/invocation.h"
#include "main/dxdinvocation.h"
#include "main/psinjection.h"
#include "main/renderingfunction.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using KwRenderTest::RecordingFunction;
using KwRenderTest::RecordingSystem;
using KwRenderTest::TableManager;
using Log = std::vector<std::string>;

class ChainTest : public KwTest::MachineTest {
protected:
    // A container of three recording functions a, b, c.
    Kwpf::CFunctionContainer* MakeChain(Log& log, RecordingFunction** middle = nullptr) {
        // The Empty tag makes a container without the standard functions, so the log holds nothing
        // but the entries of a, b and c.
        auto* container = new Kwpf::CFunctionContainer(Kwpf::CFunctionContainer::Empty{});
        for (const char* name : {"a", "b", "c"}) {
            auto* function = new RecordingFunction(name, log);
            // The caller gets a plain pointer to b in order to set failOn later. It must not be
            // used or deleted once the container has been released.
            if (middle && std::string(name) == "b") *middle = function;
            container->AddFunction(function);
        }
        // The caller holds the container's reference and ends it with Release, never with delete.
        return container;
    }
    RecordingSystem system_;
};

TEST_F(ChainTest, TheSixFunctionsInTheirOrder) {
    auto* container = new Kwpf::CFunctionContainer();
    const auto& functions = container->Functions();
    ASSERT_EQ(functions.size(), 6u);
    EXPECT_NE(dynamic_cast<Kwpf::CFinalPageReplacer*>(functions[0]), nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::JclHandler*>(functions[1]), nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::DXDInvocation*>(functions[2]), nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::RFPSProcServer*>(functions[3]), nullptr);
    // The cast in the line above would also accept a class derived from RFPSProcServer. This check
    // makes sure that slot 3 is not the fit-to-page function, which belongs in slot 4.
    EXPECT_EQ(dynamic_cast<Kwpf::CFitToPage_EndSetup*>(functions[3]), nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::CFitToPage_EndSetup*>(functions[4]), nullptr);
    EXPECT_NE(dynamic_cast<Kwpf::CDFaxCoverSheet*>(functions[5]), nullptr);
    void* out = nullptr;
    // A successful QueryInterface adds a reference, which is why Release is called twice below.
    EXPECT_EQ(container->QueryInterface(Kwpf::IID_IKwpsRenderingFunction, &out), S_OK);
    container->Release();
    container->Release();
}

TEST_F(ChainTest, EventsReachEveryFunctionInOrderAndTwoPassEventsRunBothPasses) {
    Log log;
    Kwpf::CFunctionContainer* container = MakeChain(log);
    EXPECT_EQ(container->SendEvent(Kwpf::RF_BEGINJOB, nullptr), E_FAIL);  // not initialised
    ASSERT_EQ(container->Initialize(&system_), S_OK);
    ASSERT_EQ(container->Initialize(&system_), S_OK);  // the second time every function is re-initialised
    // The comparison covers the log since the start, so it also proves that the refused
    // RF_BEGINJOB above reached no function.
    EXPECT_EQ(log, (Log{"a:init", "b:init", "c:init", "a:reinit", "b:reinit", "c:reinit"}));

    struct Case {
        DWORD event;
        // What the pointer means depends on the event: RF_STARTDOC gets the address of a
        // StartDocArgument, while RF_INJECT gets the injection point's number itself, cast to a
        // pointer.
        const void* argument;
        HRESULT result;
        Log calls;
    };
    // The 42 comes back in the log as "start42", which shows that the argument is handed through
    // to the functions.
    const Kwpf::StartDocArgument start{u"doc", 42};
    // In a two-pass event all three functions finish the first pass before any of them sees the
    // "last" call. The reserved event is refused with E_NOTIMPL and the unknown number 99 is
    // accepted with S_OK, yet neither reaches a function.
    const Case cases[] = {
        {Kwpf::RF_STARTDOC, &start, S_OK, {"a:start42", "b:start42", "c:start42"}},
        {Kwpf::RF_BEGINSTREAM, nullptr, S_OK,
         {"a:beginstream", "b:beginstream", "c:beginstream", "a:beginstreamlast", "b:beginstreamlast",
          "c:beginstreamlast"}},
        {Kwpf::RF_ENDSTREAM, nullptr, S_OK,
         {"a:endstream", "b:endstream", "c:endstream", "a:endstreamlast", "b:endstreamlast", "c:endstreamlast"}},
        {Kwpf::RF_INJECT, reinterpret_cast<const void*>(uintptr_t{101}), S_OK,
         {"a:inject101", "b:inject101", "c:inject101"}},
        {Kwpf::RF_RESERVED, nullptr, E_NOTIMPL, {}},
        {99, nullptr, S_OK, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(container->SendEvent(c.event, c.argument), c.result) << c.event;
        EXPECT_EQ(log, c.calls) << c.event;
    }
    container->Release();
}

TEST_F(ChainTest, TheFirstFailingFunctionStopsTheEvent) {
    Log log;
    RecordingFunction* middle = nullptr;
    Kwpf::CFunctionContainer* container = MakeChain(log, &middle);
    // b logs the call and then fails it, so its own entry is still expected while c has none.
    middle->failOn = "init";
    EXPECT_EQ(container->Initialize(&system_), E_FAIL);
    EXPECT_EQ(log, (Log{"a:init", "b:init"}));
    EXPECT_FALSE(container->IsInitialized());

    middle->failOn = "beginstream";
    // A failed Initialize can be repeated: now that b fails on another event, the same container
    // starts up normally.
    ASSERT_EQ(container->Initialize(&system_), S_OK);
    log.clear();
    EXPECT_EQ(container->SendEvent(Kwpf::RF_BEGINSTREAM, nullptr), E_FAIL);
    EXPECT_EQ(log, (Log{"a:beginstream", "b:beginstream"}));  // neither c nor the second pass

    middle->failOn = "inject20";
    log.clear();
    // A working chain would go on from inject20 to endjob, endstream and endstreamlast. The
    // failure in b's inject20 has to stop all of these, not just the call to c.
    EXPECT_EQ(Kwpf::DispatchInjection(container, PSINJECT_ENDSTREAM, false), E_FAIL);
    EXPECT_EQ(log, (Log{"a:inject20", "b:inject20"}));  // no end of job, no end of stream
    container->Release();
}

TEST_F(ChainTest, InjectionPointsBecomeEvents) {
    Log log;
    Kwpf::CFunctionContainer* container = MakeChain(log);
    ASSERT_EQ(container->Initialize(&system_), S_OK);
    // Every event reaches a, b and c alike, so a's entries are enough to show the order of events.
    // The two characters of the prefix are cut off: "a:inject1" becomes "inject1".
    auto onlyA = [&log]() {
        Log a;
        for (const std::string& entry : log) {
            if (entry.rfind("a:", 0) == 0) a.push_back(entry.substr(2));
        }
        return a;
    };
    struct Case {
        DWORD point;
        bool disabled;
        Log events;
    };
    // With the last argument true, the begin-of-stream point itself has to send the stream's two
    // passes and the start of the job, all before its own inject1. With false it sends inject1
    // alone. At the end the order is turned round: the injection comes first, then the end of the
    // job and of the stream. The show-page point brings just its injection.
    const Case cases[] = {
        {PSINJECT_BEGINSTREAM, false, {"inject1"}},
        {PSINJECT_BEGINSTREAM, true, {"beginstream", "beginstreamlast", "beginjob", "inject1"}},
        {PSINJECT_ENDSTREAM, false, {"inject20", "endjob", "endstream", "endstreamlast"}},
        {PSINJECT_SHOWPAGE, true, {"inject105"}},
    };
    // One container serves all cases in turn, so the log is cleared before each dispatch.
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(Kwpf::DispatchInjection(container, c.point, c.disabled), S_OK);
        EXPECT_EQ(onlyA(), c.events) << c.point << " " << c.disabled;
    }
    container->Release();
}

// ---- Job header and trailer ----

class JclTest : public ChainTest {
protected:
    void SetUp() override {
        // With these values both header and trailer are written. The tests below start from here
        // and change or remove single values.
        manager_.values = {{"%OutputFormat", "Binary"}, {"%CtrlDAfter", "False"}, {"PDLKind", "PS"}};
        system_.manager = &manager_;
    }
    TableManager manager_;
};

TEST_F(JclTest, HeaderAheadOfTheDocumentAndTrailerAfterIt) {
    Kwpf::JclHandler handler;
    ASSERT_EQ(handler.Initialize(&system_), S_OK);
    ASSERT_EQ(handler.OnBeginJob(), S_OK);
    ASSERT_TRUE(handler.IsHeaderWritten());
    EXPECT_NE(system_.raw.find("@PJL"), std::string::npos) << system_.raw;
    // The two outputs are kept apart: the header goes out through the raw output and leaves the
    // stream empty, while the trailer later goes into the stream.
    EXPECT_TRUE(system_.stream.empty());
    const std::string header = system_.raw;
    ASSERT_EQ(handler.OnBeginJob(), S_OK);  // written once
    EXPECT_EQ(system_.raw, header);
    ASSERT_EQ(handler.OnEndStreamLast(), S_OK);
    EXPECT_FALSE(system_.stream.empty());
    // The escape character followed by %-12345X is the PJL exit sequence, which ends the job's
    // language. The hexadecimal escape stops at the percent sign, as that is no hex digit.
    EXPECT_NE(system_.stream.find("\x1B%-12345X"), std::string::npos);
}

TEST_F(JclTest, OutputFormatAndCtrlDDecideHeaderAndTrailer) {
    struct Case {
        const char* format;
        const char* ctrlD;
        bool failRaw;
        bool header;
        bool trailer;
    };
    // The formats EPS and Archive suppress both parts. A Ctrl-D after the job suppresses only the
    // trailer. When the raw output fails there is no header, and then no trailer either, although
    // the values are those of the last case, which has both.
    const Case cases[] = {
        {"EPS", "False", false, false, false},   {"Archive", "False", false, false, false},
        {"Binary", "True", false, true, false},  {"Binary", "False", true, false, false},
        {"Binary", "False", false, true, true},
    };
    for (const Case& c : cases) {
        manager_.values["%OutputFormat"] = c.format;
        manager_.values["%CtrlDAfter"] = c.ctrlD;
        system_.raw.clear();
        system_.stream.clear();
        system_.failRaw = c.failRaw;
        // A new handler for each case, because a handler writes its header only once.
        Kwpf::JclHandler handler;
        ASSERT_EQ(handler.Initialize(&system_), S_OK);
        // The results are not checked, as the raw output is made to fail in one case; what counts
        // is which output received text.
        handler.OnBeginJob();
        handler.OnEndStreamLast();
        EXPECT_EQ(!system_.raw.empty(), c.header) << c.format << " " << c.ctrlD;
        EXPECT_EQ(!system_.stream.empty(), c.trailer) << c.format << " " << c.ctrlD;
    }
}

TEST_F(JclTest, UnreadableOutputFormatOrCtrlDFailsTheStart) {
    for (const char* missing : {"%OutputFormat", "%CtrlDAfter"}) {
        TableManager manager;
        // Each round works on a copy with one value taken out, so the failure can be put down to
        // that value alone.
        manager.values = manager_.values;
        manager.values.erase(missing);
        system_.manager = &manager;
        Kwpf::JclHandler handler;
        EXPECT_EQ(handler.Initialize(&system_), E_FAIL) << missing;
        // The local manager ends with this round, so the system must point to the fixture's
        // manager again before then.
        system_.manager = &manager_;
    }
    char destination[64];
    Kwpf::JclHandler handler;
    ASSERT_EQ(handler.Initialize(&system_), S_OK);
    const std::string longName(62, 'x');
    EXPECT_FALSE(handler.GetFeatureSetting(longName.c_str(), destination, sizeof(destination)));
    // "Binary" needs seven bytes with its terminator. A value that does not fit is refused rather
    // than cut short, and the same request succeeds below with 64 bytes.
    char tiny[4];
    EXPECT_FALSE(handler.GetFeatureSetting("%OutputFormat", tiny, sizeof(tiny)));  // "Binary" does not fit
    EXPECT_TRUE(handler.GetFeatureSetting("%OutputFormat", destination, sizeof(destination)));
    EXPECT_STREQ(destination, "Binary");
}

TEST_F(JclTest, FaxCoverSheetIsWrittenOnceAfterTheHeader) {
    const char page[] = "%!PS cover\n";
    // The block holds the used length in four bytes, the capacity in four more and then the page.
    // The text has 11 characters, so used is 11, capacity is 12 with the terminator, and the block
    // is 8 + 12 + 4 = 24 bytes long.
    std::vector<BYTE> block(8 + sizeof(page) + 4, 0);
    const DWORD used = sizeof(page) - 1;
    const DWORD capacity = sizeof(page);
    std::memcpy(block.data(), &used, 4);
    std::memcpy(block.data() + 4, &capacity, 4);
    std::memcpy(block.data() + 8, page, sizeof(page));
    ASSERT_TRUE(system_.record.SetExtraBuffer(0, static_cast<DWORD>(block.size()), block.data()));

    Log log;
    auto* container = new Kwpf::CFunctionContainer(Kwpf::CFunctionContainer::Empty{});
    // The order of adding is the order of calls: the header function must come first for the cover
    // page to follow the header in the raw output.
    container->AddFunction(new Kwpf::JclHandler());
    container->AddFunction(new Kwpf::CDFaxCoverSheet());
    ASSERT_EQ(container->Initialize(&system_), S_OK);
    ASSERT_EQ(container->SendEvent(Kwpf::RF_BEGINJOB, nullptr), S_OK);
    const size_t cover = system_.raw.find(page);
    ASSERT_NE(cover, std::string::npos);
    // The cover is the last thing written, and exactly its used length: the terminator and the
    // spare bytes of the block must not get into the output.
    EXPECT_EQ(cover + std::strlen(page), system_.raw.size());
    EXPECT_NE(system_.raw.find("@PJL"), std::string::npos);
    EXPECT_LT(system_.raw.find("@PJL"), cover);
    DWORD size = 0;
    // Printing the cover takes its buffer out of the record. The second RF_BEGINJOB below adds
    // neither header nor cover.
    EXPECT_EQ(system_.record.GetExtraBuffer(0, size), nullptr);
    const std::string once = system_.raw;
    ASSERT_EQ(container->SendEvent(Kwpf::RF_BEGINJOB, nullptr), S_OK);
    EXPECT_EQ(system_.raw, once);
    container->Release();
}

// ---- Injection functions ----

// An invocation that answers fixed texts.
class TextInvocation : public Kwpf::CInvocation {
public:
    // Looking up a point that has no text gives an empty string, so the invocation adds nothing
    // there and a test sets only the points it is about.
    std::map<std::string, std::string> texts;
    std::string procset;
    void OnBeginDefaults(std::string& out) override { out += texts["defaults"]; }
    void OnEndProlog(std::string& out) override {
        out += texts["prolog"];
        // The name is registered while the prolog text is being collected, so the server knows of
        // it only after PSINJECT_ENDPROLOG. Without SetContext there is no list to add it to.
        if (!procset.empty() && procsetNames) procsetNames->push_back(procset);
    }
    void OnBeginSetup(std::string& out) override { out += texts["setup"]; }
    void OnEndSetup(std::string& out) override { out += texts["endsetup"]; }
    void OnBeginPageSetup(std::string& out) override { out += texts["pagesetup"]; }
    void OnNewSheetBeginPageSetup(std::string& out) override { out += texts["newsheet"]; }
    void OnShowPage(std::string& out) override { out += texts["showpage"]; }
};

// A server whose invocations are the test's own: the standard ones it made at its
// initialisation are dropped at the first Add, so only the test's texts reach the stream.
class TestProcServer : public Kwpf::RFPSProcServer {
public:
    // Call this after Initialize, or the standard invocations made there would join the test's
    // own. The server owns the new invocation; the returned pointer is for setting texts and
    // reading state, and it ends with the server.
    TextInvocation* Add() {
        if (!ownOnly_) {
            invocations_.clear();
            ownOnly_ = true;
        }
        auto invocation = std::make_unique<TextInvocation>();
        // Taken before the move below, which leaves the unique pointer empty.
        TextInvocation* raw = invocation.get();
        // The invocation gets the server's own list of names, so that a procset it registers is
        // seen by the server at its next injection points.
        invocation->SetContext(manager_, &procsetNames_);
        invocations_.push_back(std::move(invocation));
        return raw;
    }

private:
    // Makes the clearing happen once; otherwise a second Add would throw away the invocation
    // returned by the first.
    bool ownOnly_ = false;
};

class InjectionTest : public ChainTest {
protected:
    void SetUp() override {
        manager_.values = {{"%PagePerSheet", "1"}, {"InputSlot", "Tray1"}, {"%OutputFormat", "Binary"},
                           {"JobType", "NormalPrint"}};
        system_.manager = &manager_;
    }
    // Returns only what this one point wrote, as the stream is emptied first. A point without text
    // must still answer S_OK.
    std::string Inject(Kwpf::RenderingFunction& function, DWORD point) {
        system_.stream.clear();
        EXPECT_EQ(function.OnInject(point), S_OK);
        return system_.stream;
    }
    TableManager manager_;
};

TEST_F(InjectionTest, ServerFramesEachPointsTextsAsOneBlock) {
    TestProcServer server;
    ASSERT_EQ(server.Initialize(&system_), S_OK);
    TextInvocation* first = server.Add();
    TextInvocation* second = server.Add();
    // Both texts go into one frame, in the order in which the invocations were added, and not into
    // a frame each.
    first->texts["setup"] = "A\r\n";
    second->texts["setup"] = "B\r\n";
    EXPECT_EQ(Inject(server, PSINJECT_BEGINSETUP),
              std::string(Kwpf::kInsertBegin) + "A\r\nB\r\n" + Kwpf::kInsertEnd);
    EXPECT_EQ(Inject(server, PSINJECT_SHOWPAGE), "");  // no text, no frame
    EXPECT_EQ(Inject(server, PSINJECT_BEGINDEFAULTS), "");
    second->texts["showpage"] = "S\r\n";
    EXPECT_EQ(Inject(server, PSINJECT_SHOWPAGE), std::string(Kwpf::kInsertBegin) + "S\r\n" + Kwpf::kInsertEnd);
}

TEST_F(InjectionTest, PrologOnlyWithProcsetsAndResourceLinesUnframed) {
    TestProcServer server;
    ASSERT_EQ(server.Initialize(&system_), S_OK);
    TextInvocation* invocation = server.Add();
    invocation->texts["prolog"] = "/p {} def\r\n";
    // The prolog text alone is not enough: as long as no procset is registered, neither the text
    // nor the dictionary around it is written.
    EXPECT_EQ(Inject(server, PSINJECT_ENDPROLOG), "");  // no procset registered
    EXPECT_EQ(Inject(server, PSINJECT_DOCSUPPLIEDRES), "");
    invocation->procset = "OEMTest 1.0 0";
    // The prolog gets no insert frame. It is wrapped in a dictionary of its own, which the final
    // "end" takes off the dictionary stack again.
    EXPECT_EQ(Inject(server, PSINJECT_ENDPROLOG),
              "userdict /OEMPluginDict 100 dict dup begin put\r\n/p {} def\r\nend\r\n");
    // This has to follow PSINJECT_ENDPROLOG, where the name was registered. The line continues a
    // comment of the document's structure, so a frame would break it up.
    EXPECT_EQ(Inject(server, PSINJECT_DOCSUPPLIEDRES), "%%+ procset OEMTest 1.0 0\r\n");
}

TEST_F(InjectionTest, FitToPageEndSetupTextIsLeftToItsOwnFunction) {
    TestProcServer server;
    ASSERT_EQ(server.Initialize(&system_), S_OK);
    TextInvocation* fit = server.Add();
    TextInvocation* other = server.Add();
    // The server recognises this text by its prefix and leaves it out, while the other
    // invocation's text is framed as usual. CFitToPage_EndSetup has a slot of its own in the
    // chain.
    fit->texts["endsetup"] = std::string(Kwpf::kFitToPageEndSetupPrefix) + "fit\r\n";
    other->texts["endsetup"] = "other\r\n";
    EXPECT_EQ(Inject(server, PSINJECT_ENDSETUP), std::string(Kwpf::kInsertBegin) + "other\r\n" + Kwpf::kInsertEnd);
}

TEST_F(InjectionTest, FaxJobPrintsOneCopy) {
    TestProcServer server;
    ASSERT_EQ(server.Initialize(&system_), S_OK);
    system_.devmode.dmCopies = 5;
    Inject(server, PSINJECT_BEGINSETUP);
    EXPECT_EQ(system_.devmode.dmCopies, 5);
    // The job type is changed after Initialize and still takes effect, so it is read at the
    // injection point. Begin of setup then lowers the copies in the system's devmode from 5 to 1;
    // the normal job before it left them at 5.
    manager_.values["JobType"] = "Fax";
    Inject(server, PSINJECT_BEGINSETUP);
    EXPECT_EQ(system_.devmode.dmCopies, 1);
}

TEST_F(InjectionTest, ServerReportsSheetsOfTwoUp) {
    // Set before Initialize, so the server knows the number of pages per sheet from the start.
    manager_.values["%PagePerSheet"] = "2";
    TestProcServer server;
    ASSERT_EQ(server.Initialize(&system_), S_OK);
    TextInvocation* invocation = server.Add();
    invocation->texts["newsheet"] = "N\r\n";
    invocation->texts["pagesetup"] = "P\r\n";
    // On the first page of a sheet the new-sheet text comes ahead of the page text, and both share
    // one frame.
    const std::string framedNew = std::string(Kwpf::kInsertBegin) + "N\r\nP\r\n" + Kwpf::kInsertEnd;
    const std::string framedPage = std::string(Kwpf::kInsertBegin) + "P\r\n" + Kwpf::kInsertEnd;
    EXPECT_EQ(Inject(server, PSINJECT_BEGINPAGESETUP), framedNew);   // page 1
    EXPECT_EQ(Inject(server, PSINJECT_BEGINPAGESETUP), framedPage);  // page 2, same sheet
    EXPECT_EQ(Inject(server, PSINJECT_BEGINPAGESETUP), framedNew);   // page 3
    // Pages 1 and 2 share sheet 1, and page 3 opened sheet 2.
    EXPECT_EQ(invocation->sheetNumber, 2);
    // Page 4 would otherwise be the second page of sheet 2. Changed paper cannot share that sheet,
    // so the new-sheet text is expected a second time in a row.
    system_.devmode.dmPaperSize = 8;  // another paper on page 4
    EXPECT_EQ(Inject(server, PSINJECT_BEGINPAGESETUP), framedNew);
    EXPECT_TRUE(invocation->twoOrSixUpPortrait);
}

TEST_F(InjectionTest, FinalPageParkedAndRestoredOnlyAtNewSheetsOfNUp) {
    const std::string park = "/finalpage where\n{\ndup\nwcheck\n";
    for (const char* perSheet : {"1", "2"}) {
        manager_.values["%PagePerSheet"] = perSheet;
        // A new replacer for each setting, because it keeps count of the pages it has seen.
        Kwpf::CFinalPageReplacer replacer;
        ASSERT_EQ(replacer.Initialize(&system_), S_OK);
        std::string all;
        for (int page = 1; page <= 3; ++page) {
            const std::string begin = Inject(replacer, PSINJECT_BEGINPAGESETUP);
            const std::string end = Inject(replacer, PSINJECT_ENDPAGESETUP);
            all += begin + end;
            // With two pages per sheet, page 1 opens the first sheet, where nothing is parked yet,
            // and page 2 stays on it. Page 3 is the first to open a further sheet, so it alone
            // gets both blocks. With one page per sheet there is no output at all.
            if (std::string(perSheet) == "2" && page == 3) {
                ASSERT_EQ(begin.rfind(Kwpf::kInsertBegin, 0), 0u);
                EXPECT_NE(begin.find(park), std::string::npos);
                EXPECT_EQ(begin.substr(begin.size() - std::strlen(Kwpf::kInsertEnd)), Kwpf::kInsertEnd);
                ASSERT_EQ(end.rfind(Kwpf::kInsertBegin, 0), 0u);
                // The compared text is 26 characters long, counting the slash and the closing
                // space.
                EXPECT_EQ(end.substr(std::strlen(Kwpf::kInsertBegin), 26), "/kwoverwritefinalpageflag ");
            } else {
                EXPECT_EQ(begin + end, "") << perSheet << " page " << page;
            }
        }
    }
}

TEST_F(InjectionTest, PortabilityRestoreKeepsThePageSave) {
    manager_.values["%PagePerSheet"] = "2";
    manager_.values["%OutputFormat"] = "Portability";
    Kwpf::CFinalPageReplacer replacer;
    ASSERT_EQ(replacer.Initialize(&system_), S_OK);
    // Three page beginnings bring the replacer to page 3, the first page of the second sheet; only
    // there does the end of page setup write a restore block.
    Inject(replacer, PSINJECT_BEGINPAGESETUP);
    Inject(replacer, PSINJECT_BEGINPAGESETUP);
    Inject(replacer, PSINJECT_BEGINPAGESETUP);
    const std::string restore = Inject(replacer, PSINJECT_ENDPAGESETUP);
    // Cuts off the frame at both ends, so that the checks below see the first and last lines of
    // the block itself.
    const std::string body = restore.substr(std::strlen(Kwpf::kInsertBegin),
                                            restore.size() - std::strlen(Kwpf::kInsertBegin) -
                                                std::strlen(Kwpf::kInsertEnd));
    EXPECT_EQ(body.rfind("pagesave restore\n", 0), 0u);
    // In PostScript a restore uses up its save object. The block starts by restoring pagesave, so
    // it has to end by saving the state again under the same name and setting up the page's matrix
    // anew, or a later restore in the page would find no valid save.
    const std::string last = "userdict begin /pagesave save def end mysetup concat colspRefresh\n";
    EXPECT_EQ(body.substr(body.size() - last.size()), last);
}

}  // namespace
