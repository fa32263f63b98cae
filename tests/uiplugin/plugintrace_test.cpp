// The call trace of the configuration plug-in: switched on for the process by the log bit
// 0x10000000 of the driver's pre-configuration file when the first DEVMODE handler is made.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>
#include <win/devcaps.h>
#include <win/oemui.h>

#include <string>

#include "sampleprinter.h"
#include "testmachine.h"

namespace {

// MachineTest supplies the simulated machine; nothing is added here, and the name only groups the
// test.
class PluginTraceTest : public KwTest::MachineTest {};

TEST_F(PluginTraceTest, TracedCallsWriteEntryModeResultAndTimeLines) {
    const std::u16string printerName = u"KW Trace Printer";
    ASSERT_TRUE(KwTest::InstallSamplePrinter(printerName, "KW-MF4500"));
    const std::string cfg = KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwmf4500.cfg");
    std::string text = KwTest::ReadHostFile(cfg);
    const size_t at = text.find("Log=0");
    ASSERT_NE(at, std::string::npos);
    // The length 5 covers exactly "Log=0", so the rest of the file stays as installed. The new
    // text is decimal for 1 << 28, a single bit.
    text.replace(at, 5, "Log=268435456");  // 0x10000000
    KwTest::WriteHostFile(cfg, text);
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));

    // The plug-in is loaded only after the edited file is on disk. RTLD_NOW makes an unresolved
    // symbol fail at this call instead of in the middle of a traced one.
    void* library = dlopen(KWUIPLUG_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getClassObject = reinterpret_cast<PFN_DLLGETCLASSOBJECT>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IPrintOemUI2* ui = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui)), S_OK);
    factory->Release();

    OEMDMPARAM request{};
    request.cbSize = sizeof request;
    request.hPrinter = printer;
    EXPECT_EQ(ui->DevMode(OEMDM_SIZE, &request), S_OK);
    // 9 is a mode the plug-in does not name: it still answers S_OK, and the trace shows it as the
    // UNKNOWN default branch.
    EXPECT_EQ(ui->DevMode(9, &request), S_OK);
    DWORD result = 0;
    // Capability 99 is unknown as well. E_NOTIMPL is 0x80004001, the value the trace must print
    // with a capital X.
    EXPECT_EQ(ui->DeviceCapabilities(nullptr, printer, name.data(), 99, nullptr, nullptr, nullptr, 0, &result),
              E_NOTIMPL);
    ui->Release();
    ClosePrinter(printer);

    const std::string trace =
        KwTest::ReadHostFile(KwPlat::MapPath(u"C:\\DEBUG_LOG\\WIN2000\\DDI_UM_TRACE_LOG.txt"));
    const char* expectedInOrder[] = {
        "IN <<IOemUI::DevMode",
        "IN <<Mode = OEMDM_SIZE",
        "OUT>>IOemUI::DevMode RetValue = S_OK",
        "OUT>>IOemUI::DevMode -> Calling Time is ",
        "IN <<Mode = UNKNOWN, default branch.",
        "IN <<IOemUI::DeviceCapabilities",
        "IN <<Capability = UNKNOWN",
        "OUT>>IOemUI::DeviceCapabilities RetValue = 0X80004001",
        "OUT>>IOemUI::DeviceCapabilities -> Calling Time is ",
    };
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, though others may stand between them. A missing line leaves the position alone, and
    // the later lines are still checked.
    size_t from = 0;
    for (const char* line : expectedInOrder) {
        const size_t found = trace.find(line, from);
        EXPECT_NE(found, std::string::npos) << line << "\n" << trace;
        if (found != std::string::npos) from = found;
    }
}

}  // namespace
