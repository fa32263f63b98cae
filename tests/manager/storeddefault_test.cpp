// The printer's stored default DEVMODE as the configuration plug-in hands it to the device model
// manager at printer initialisation.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmodehandler.h"
#include "mgrfixture.h"
#include "settings/privatedm.h"

namespace {

using Kwpf::CDeviceModelMgr;
using KwMgrTest::ManagerFixture;

void PutDword(std::vector<BYTE>& bytes, size_t at, DWORD value) { std::memcpy(bytes.data() + at, &value, 4); }

// Keeps a block's address where the compiler cannot see it unused.
void* volatile g_seen = nullptr;

// A valid stored default shorter than the layout the description makes (it is longer than its
// header and of the current version; one stored for another layout): the manager reads the
// settings it does not reach as from zero bytes, whatever the heap held before, as from the
// same stored default with zeros behind it. It had read whatever an earlier block left there.
TEST_F(ManagerFixture, AShortStoredDefaultReadsWhatItDoesNotHoldAsZero) {
    Kwpf::CDevmodeHandler probe(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD full = probe.GetPrivateDevmodeSize();
    ASSERT_GT(full, 1000u);
    std::vector<BYTE> part(64, 0);
    for (size_t at : {0, 12}) {
        PutDword(part, at, 64);
        PutDword(part, at + 4, Kwpf::kPrivateDevmodeSignature);
        PutDword(part, at + 8, Kwpf::PrivateDevmodeVersion);
    }
    ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"Default OEM Devmode", REG_BINARY, part.data(),
                                static_cast<DWORD>(part.size())),
              DWORD(ERROR_SUCCESS));
    {
        // What the heap held: a block of the buffer's size, full of 'Z'.
        std::unique_ptr<BYTE[]> earlier(new BYTE[Kwpf::kMaxPrivateDevmodeSize]);
        std::memset(earlier.get(), 'Z', Kwpf::kMaxPrivateDevmodeSize);
        g_seen = earlier.get();
    }
    // As at printer initialisation.
    Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    handler.RefreshStoredDefault();
    BYTE* stored = handler.LoadStoredDefault();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(handler.GetPrivateDevmodeSize(), 64u);
    std::vector<BYTE> padded = part;
    padded.resize(full, 0);

    CDeviceModelMgr fromStored, fromPadded;
    ASSERT_EQ(InitUni(fromStored, nullptr, nullptr, stored), S_OK);
    ASSERT_EQ(InitUni(fromPadded, nullptr, nullptr, padded.data()), S_OK);
    for (const std::string& feature : Features(fromPadded)) {
        std::string read, expected;
        const HRESULT readResult = fromStored.GetOptionString(feature, read);
        EXPECT_EQ(readResult, fromPadded.GetOptionString(feature, expected)) << feature;
        EXPECT_EQ(read, expected) << feature;
    }
    EXPECT_EQ(Option(fromStored, "JobNote"), "");
    EXPECT_EQ(Option(fromStored, "ImageShiftX"), "0");
}

}  // namespace
