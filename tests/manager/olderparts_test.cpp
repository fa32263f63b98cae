// Private DEVMODE parts written by older versions of the plug-in, converted as the core asks
// when an application hands one back: each reads the settings it was written with, by the
// numbers its version kept them by.
#include <cstring>
#include <string>
#include <vector>

#include "devmode/devmodehandler.h"
#include "mgrfixture.h"
#include "settings/privatedm.h"

namespace {

using Kwpf::CDeviceModelMgr;
using KwMgrTest::ManagerFixture;

// Settings whose numbers a release changed and put back: toner saving, a header position and
// the header colour, each away from its default.
const char* const kFeatures[] = {"TonerSave", "HFUserNamePosition", "HFDocNamePosition", "HFFontColor"};
const char* const kWritten[] = {"Light", "Top", "LeftBottom", "Red"};
const char* const kDefaults[] = {"Off", "RightBottom", "RightBottom", "Black"};

TEST_F(ManagerFixture, AnOlderPartReadsTheSettingsItWasWrittenWith) {
    IPrintCoreHelperUni* helper = NewUniHelper();
    ASSERT_NE(helper, nullptr);
    std::vector<BYTE> publicPart(sizeof(DEVMODEW) + KwPlat::kUniCoreDevmodeExtra, 0);
    auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, publicDevmode, static_cast<DWORD>(publicPart.size())));
    const std::vector<BYTE> fresh = NewPrivatePart(publicDevmode, false);
    std::vector<BYTE> written = fresh;
    {
        CDeviceModelMgr writer;
        ASSERT_EQ(InitWith(writer, nullptr, publicDevmode, nullptr, helper, written.data()), S_OK);
        for (size_t i = 0; i < std::size(kFeatures); ++i) {
            ASSERT_EQ(writer.SetOptionString(kFeatures[i], kWritten[i]), S_OK) << kFeatures[i];
        }
        ASSERT_TRUE(writer.SaveSettings(printer_, Kwpf::kStoreDocument));
    }
    ASSERT_NE(written, fresh);

    // The same settings as a part of the version given holds them.
    auto olderPart = [&](DWORD version) {
        std::vector<BYTE> part = written;
        if (version < Kwpf::kVersion6_5) {
            // No model id yet: the flags and the data follow the header copy directly.
            part.erase(part.begin() + Kwpf::kPartModelIdOffset, part.begin() + Kwpf::kPartFirstUseOffset);
        }
        const DWORD size = static_cast<DWORD>(part.size());
        for (DWORD at : {Kwpf::kPartSizeOffset, Kwpf::kPartCopySizeOffset}) Kwpf::WritePartDword(part.data(), at, size);
        for (DWORD at : {Kwpf::kPartVersionOffset, Kwpf::kPartCopyVersionOffset}) {
            Kwpf::WritePartDword(part.data(), at, version);
        }
        return part;
    };
    const struct {
        const char* what;
        DWORD version;
        bool kept;  // else the part's data is not taken over: the defaults
    } cases[] = {
        {"5.0: older than any data kept", 0x50000000, false},
        {"6.2: written before the model id", 0x62000000, true},
        {"6.9.1.1: every release before the version followed the numbers", Kwpf::kVersion6_9_1, true},
        {"this version", Kwpf::PrivateDevmodeVersion, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> input = olderPart(c.version);
        std::vector<BYTE> output = fresh;
        OEMDMPARAM request{};
        request.cbSize = sizeof(request);
        request.hPrinter = printer_;
        request.pOEMDMIn = input.data();
        request.pOEMDMOut = output.data();
        request.cbBufSize = static_cast<DWORD>(output.size());
        Kwpf::CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        ASSERT_EQ(handler.Merge(&request), S_OK);
        // What the core hands on is a part of this version, newer than any earlier one wrote.
        EXPECT_EQ(Kwpf::ReadPartDword(output.data(), Kwpf::kPartVersionOffset), Kwpf::PrivateDevmodeVersion);
        EXPECT_GT(Kwpf::PrivateDevmodeVersion, Kwpf::kVersion6_9_1);
        CDeviceModelMgr reader;
        ASSERT_EQ(InitWith(reader, nullptr, publicDevmode, nullptr, NewUniHelper(), output.data()), S_OK);
        for (size_t i = 0; i < std::size(kFeatures); ++i) {
            EXPECT_EQ(Option(reader, kFeatures[i]), c.kept ? kWritten[i] : kDefaults[i]) << kFeatures[i];
        }
    }
}

}  // namespace
