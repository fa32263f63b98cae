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

// A stored default of the current version, `size` bytes long, its data area filled with `fill`.
std::vector<BYTE> StoredPart(DWORD size, BYTE fill) {
    std::vector<BYTE> part(size, fill);
    std::memset(part.data(), 0, Kwpf::kPrivateDevmodeHeaderSize);
    for (size_t at : {0, 12}) {
        PutDword(part, at, size);
        PutDword(part, at + 4, Kwpf::kPrivateDevmodeSignature);
        PutDword(part, at + 8, Kwpf::PrivateDevmodeVersion);
    }
    return part;
}

// A valid stored default shorter than the layout the description makes (it is longer than its
// header and of the current version; one stored for another layout): the manager reads the
// settings it does not reach as from zero bytes, whatever the handler's buffer held before, as
// from the same stored default with zeros behind it. It had read whatever an earlier block left
// there: a block of the heap, or the longer default the same handler read at an earlier printer
// initialisation.
TEST_F(ManagerFixture, AShortStoredDefaultReadsWhatItDoesNotHoldAsZero) {
    Kwpf::CDevmodeHandler probe(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD full = probe.GetPrivateDevmodeSize();
    ASSERT_GT(full, 1000u);
    const std::vector<BYTE> part = StoredPart(64, 0);
    auto store = [&](const std::vector<BYTE>& bytes) {
        ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"Default OEM Devmode", REG_BINARY, const_cast<BYTE*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size())),
                  DWORD(ERROR_SUCCESS));
    };
    enum class Before { kHeapBlock, kLongerDefault };
    for (Before before : {Before::kHeapBlock, Before::kLongerDefault}) {
        SCOPED_TRACE(before == Before::kHeapBlock ? "a block of the heap" : "a longer default read before");
        std::unique_ptr<Kwpf::CDevmodeHandler> handler;
        if (before == Before::kHeapBlock) {
            store(part);
            {
                // What the heap held: a block of the buffer's size, full of 'Z'.
                std::unique_ptr<BYTE[]> earlier(new BYTE[Kwpf::kMaxPrivateDevmodeSize]);
                std::memset(earlier.get(), 'Z', Kwpf::kMaxPrivateDevmodeSize);
                g_seen = earlier.get();
            }
            handler = std::make_unique<Kwpf::CDevmodeHandler>(printer_, Kwpf::kHandlerSideConfiguration);
        } else {
            store(StoredPart(full, 'Z'));
            handler = std::make_unique<Kwpf::CDevmodeHandler>(printer_, Kwpf::kHandlerSideConfiguration);
            ASSERT_TRUE(handler->RefreshStoredDefault());
            ASSERT_EQ(handler->GetPrivateDevmodeSize(), full);
            store(part);
        }
        // As at printer initialisation.
        handler->RefreshStoredDefault();
        BYTE* stored = handler->LoadStoredDefault();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(handler->GetPrivateDevmodeSize(), 64u);
        std::vector<BYTE> padded = part;
        padded.resize(full, 0);
        // Read as a part of the layout's size, the default is followed by zeros only.
        EXPECT_EQ(std::vector<BYTE>(stored, stored + full), padded);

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
}

}  // namespace
