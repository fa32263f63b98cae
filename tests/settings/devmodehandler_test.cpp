// The private DEVMODE handler: size, default, conversion and merge of the plug-in's part of
// the DEVMODE, the stored default, and the checks on every size a DEVMODE carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "base/globals.h"
#include "devmode/devmodehandler.h"
#include "devmodefixture.h"
#include "model/devicemodel_plugin.h"
#include "model/devicemodelmgr.h"
#include "model/lightsettings.h"
#include "settings/drvsettings.h"
#include "settings/preservation.h"
#include "settings/privatedm.h"

using namespace KwDevmodeTest;
using Kwpf::CDevmodeHandler;

namespace {

TEST(PackVersionStringTest, PacksThePiecesFollowedByADot) {
    struct Case {
        const char* text;
        DWORD packed;
    };
    const Case cases[] = {
        {"6.9.1.1", 0x69010000},  {"6.8.9.1", 0x68090000}, {"6.0.0.0", 0x60000000}, {"6.5.0.0", 0x65000000},
        {"6.9.1.7", 0x69010000},  // the fourth piece is never read
        {"6.9.1", 0x69000000},    // "1" has no dot behind it
        {"6.9", 0x60000000},      {"", 0},  {"6", 0},
        {"17.9.1.1", 0x19010000},  // the first piece keeps its low 4 bits
        {"6.25.300.1", 0x692C0000}, {"x.9.1.1", 0x09010000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::PackVersionString(c.text), c.packed) << c.text;
    }
    EXPECT_EQ(Kwpf::PackVersionString(Kwpf::kPrivateDevmodeVersionText), Kwpf::PrivateDevmodeVersion);
    EXPECT_EQ(Kwpf::PackVersionString(nullptr), 0u);
}

TEST(LocatePrivateDevmodeTest, CoreSizeWordOnlyFromTheMinimumExtraOn) {
    struct Case {
        LONG kind;
        WORD extra;       // dmDriverExtra
        WORD coreWord;    // the size word in the core's part
        DWORD expected;   // offset of the part behind the public DEVMODE, or ~0 for none
    };
    const Case cases[] = {
        {Kwpf::kCoreKindUnidrv, 10, 0, 0},        // 10: the core's part counts as empty
        {Kwpf::kCoreKindUnidrv, 11, 40, 40},      // 11: its size word is read
        {Kwpf::kCoreKindPostScript, 116, 0, 0},
        {Kwpf::kCoreKindPostScript, 117, 140, 140},
        {2, 11, 40, 0xFFFFFFFF},                  // no such core
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes(sizeof(DEVMODEW) + 400, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = c.extra;
        const DWORD wordAt = sizeof(DEVMODEW) + (c.kind == Kwpf::kCoreKindPostScript ? 114 : 8);
        std::memcpy(bytes.data() + wordAt, &c.coreWord, 2);
        const DWORD partAt = sizeof(DEVMODEW) + (c.expected == 0xFFFFFFFF ? 0 : c.expected);
        PutDword(bytes, partAt + 4, Kwpf::kPrivateDevmodeSignature);
        BYTE* found = Kwpf::LocatePrivateDevmode(dm, static_cast<DWORD>(bytes.size()), c.kind);
        if (c.expected == 0xFFFFFFFF) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, bytes.data() + partAt) << c.kind << " " << c.extra;
        }
        // The same DEVMODE cut just before the signature: not found, nothing read beyond it.
        EXPECT_EQ(Kwpf::LocatePrivateDevmode(dm, partAt + 7, c.kind), nullptr);
    }
}

TEST(EffectiveVersionTest, HeaderCopyDecides) {
    PartFields fields;
    fields.copyVersion = 0x62000000;
    EXPECT_EQ(Kwpf::EffectivePartVersion(MakePart(fields).data(), 64), 0x62000000u);
    fields.copySignature = 0x12345678;
    EXPECT_EQ(Kwpf::EffectivePartVersion(MakePart(fields).data(), 64), 0x50000000u);
    fields = PartFields();
    EXPECT_EQ(Kwpf::EffectivePartVersion(MakePart(fields).data(), 23), 0x50000000u);  // copy not inside
}

class DevmodeHandlerTest : public DevmodePrinterTest {
protected:
    // The size a new part has without a stored default.
    DWORD ComputedSize() {
        CDevmodeHandler probe(printer_, Kwpf::kHandlerSideConfiguration);
        return probe.GetPrivateDevmodeSize();
    }
    OEMDMPARAM Request(void* in, void* out, DWORD outSize, DEVMODEW* publicIn = nullptr,
                       DEVMODEW* publicOut = nullptr) {
        OEMDMPARAM request{};
        request.cbSize = sizeof(request);
        request.hPrinter = printer_;
        request.pOEMDMIn = in;
        request.pOEMDMOut = out;
        request.cbBufSize = outSize;
        request.pPublicDMIn = publicIn;
        request.pPublicDMOut = publicOut;
        return request;
    }
    void StoreDefault(const std::vector<BYTE>& part) { PutPrinterValue(u"Default OEM DevMode", part); }
};

// ---- SIZE ---------------------------------------------------------------------------------

TEST_F(DevmodeHandlerTest, SizeWithoutStoredDefaultIsHeaderPlusDataRoundedUp) {
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD size = handler.GetPrivateDevmodeSize();
    EXPECT_EQ(size % 4, 0u);
    Kwpf::CDMLiteAccess light(printer_, Description(), nullptr, nullptr, nullptr);
    light.LoadFeatureTables(false);
    const auto& records = light.GetDevmodeRecords();
    ASSERT_FALSE(records.empty());
    const DWORD data = records.back().offset + records.back().size;
    EXPECT_EQ(size, (32 + data + 3) & ~3u);
    EXPECT_FALSE(handler.IsStoredDefaultLoaded());
}

TEST_F(DevmodeHandlerTest, SizeComesFromAValidStoredDefaultOnly) {
    struct Case {
        const char* what;
        DWORD sizeField;
        size_t bytes;  // bytes stored
        DWORD version;
        bool used;
    };
    const Case cases[] = {
        {"valid 2048-byte default", 2048, 2048, Kwpf::PrivateDevmodeVersion, true},
        {"fourth version piece differs", 2048, 2048, Kwpf::PrivateDevmodeVersion | 0xFFFF, true},
        {"older build", 2048, 2048, 0x68090000, false},
        // Written before the version followed the numbers settings are kept by: it may hold the
        // numbers of a release that numbered toner saving and the header positions otherwise.
        {"6.9.1.1, the numbers not told", 2048, 2048, Kwpf::kVersion6_9_1, false},
        {"only a header", 32, 32, Kwpf::PrivateDevmodeVersion, false},
        {"size beyond the stored bytes", 4096, 100, Kwpf::PrivateDevmodeVersion, false},
        {"size of the header only", 32, 100, Kwpf::PrivateDevmodeVersion, false},
        {"size field 0", 0, 100, Kwpf::PrivateDevmodeVersion, false},
        {"larger than any part", 70000, 70000, Kwpf::PrivateDevmodeVersion, false},
        // Its size becomes every private part's: a DEVMODE's 16-bit extra size must also hold
        // the core's own part in front of it.
        {"the longest a DEVMODE carries", 64511, 64511, Kwpf::PrivateDevmodeVersion, true},
        {"too long for a DEVMODE behind the core's part", 64512, 64512, Kwpf::PrivateDevmodeVersion, false},
        {"as long as the stored value may be", 65536, 65536, Kwpf::PrivateDevmodeVersion, false},
    };
    Install(false);
    const DWORD computed = ComputedSize();
    for (const Case& c : cases) {
        PartFields fields;
        fields.size = c.sizeField;
        fields.version = c.version;
        StoreDefault(MakePart(fields, c.bytes));
        CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        EXPECT_EQ(handler.GetPrivateDevmodeSize(), c.used ? c.sizeField : computed) << c.what;
        EXPECT_EQ(handler.IsStoredDefaultLoaded(), c.used) << c.what;
    }
}

TEST_F(DevmodeHandlerTest, SizeFallsBackToTheDefaultFile) {
    Install(true);
    PartFields fields;
    fields.size = 96;
    const std::vector<BYTE> part = MakePart(fields);
    WriteDriverFile(kDefaultFileName, std::string(part.begin(), part.end()));
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_EQ(handler.GetPrivateDevmodeSize(), 96u);
    // A file longer than the size it claims: only the claimed bytes count.
    std::vector<BYTE> longer = part;
    longer.resize(500, 0xEE);
    WriteDriverFile(kDefaultFileName, std::string(longer.begin(), longer.end()));
    CDevmodeHandler again(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_EQ(again.GetPrivateDevmodeSize(), 96u);
}

TEST_F(DevmodeHandlerTest, ConstructorRecordsTheConfigFilePathOnce) {
    Install(false);
    Kwpf::ConfigFilePath().clear();
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    const std::u16string first = Kwpf::ConfigFilePath();
    EXPECT_EQ(first, KwPlat::GetDriverFolder() + u"kwmf4500.cfg");
    Kwpf::ConfigFilePath() = u"C:\\other.cfg";
    CDevmodeHandler second(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_EQ(Kwpf::ConfigFilePath(), u"C:\\other.cfg");
    Kwpf::ConfigFilePath().clear();
}

// ---- DEFAULT ------------------------------------------------------------------------------

TEST_F(DevmodeHandlerTest, CopyStoredDefaultCopiesExactlyItsSize) {
    Install(false);
    PartFields fields;
    fields.size = 64;
    StoreDefault(MakePart(fields, 80));  // 16 more bytes stored than the part claims
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    std::vector<BYTE> out(128, 0x11);
    OEMDMPARAM request = Request(nullptr, out.data(), 63);
    EXPECT_EQ(handler.CopyStoredDefault(&request, false), E_OUTOFMEMORY);
    EXPECT_EQ(out[0], 0x11);  // nothing written
    request.cbBufSize = 128;
    EXPECT_EQ(handler.CopyStoredDefault(&request, false), S_OK);
    EXPECT_EQ(GetDword(out.data(), 0), 64u);
    EXPECT_EQ(out[63], 0xAB);
    EXPECT_EQ(out[64], 0x11);  // the bytes behind the part are left alone
    EXPECT_EQ(handler.CopyStoredDefault(nullptr, false), E_FAIL);
}

TEST_F(DevmodeHandlerTest, CopyStoredDefaultWithoutOneFails) {
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    std::vector<BYTE> out(256, 0);
    OEMDMPARAM request = Request(nullptr, out.data(), 256);
    EXPECT_EQ(handler.CopyStoredDefault(&request, true), E_FAIL);
}

TEST_F(DevmodeHandlerTest, OtherMeasurementAdminGetsANewDefault) {
    struct Case {
        BYTE firstUse;
        BYTE storedUS;
        unsigned userSystem;  // LOCALE_IMEASURE
        HRESULT expected;
    };
    const Case cases[] = {
        {1, 1, 0, E_FAIL},  // made for a U.S. user, asked by a metric administrator
        {1, 1, 1, S_OK},    // same measurement
        {0, 1, 0, S_OK},    // already used: copied as it is
        {1, 0, 1, E_FAIL},
    };
    Install(false);
    for (const Case& c : cases) {
        PartFields fields;
        fields.firstUse = c.firstUse;
        fields.usMeasure = c.storedUS;
        StoreDefault(MakePart(fields));
        SetMeasurement(c.userSystem);
        CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        std::vector<BYTE> out(256, 0);
        OEMDMPARAM request = Request(nullptr, out.data(), 256);
        EXPECT_EQ(handler.CopyStoredDefault(&request, true), c.expected)
            << int(c.firstUse) << int(c.storedUS) << c.userSystem;
        EXPECT_EQ(handler.CopyStoredDefault(&request, false), S_OK);  // without the check
    }
}

// What building a default asks of a model manager, answered by the plug-in model alone (the
// rest of the manager is not needed here).
class PlugInOnlyManager : public Kwpf::CDeviceModelMgr {
public:
    PlugInOnlyManager(Kwpf::CDeviceDescription_PlugIn* description, HANDLE printer)
        : model_(description, nullptr, printer) {}
    HRESULT GetFeatureArray(PCSTR** features, DWORD* count) override { return model_.EnumFeatures(features, count); }
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override {
        return model_.GetFeatureAttribute(feature, attribute, type, data, size);
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        const HRESULT hr = model_.GetGlobalAttribute(attribute.c_str(), &type, &data, &size);
        if (FAILED(hr) || !data) return E_FAIL;
        value.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
        return S_OK;
    }
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                       DWORD* written, DWORD* result) override {
        ++setCalls;
        return model_.SetOptions(devmode, size, resolve, pairs, count, written, result);
    }
    int setCalls = 0;

private:
    Kwpf::CDeviceModel_PlugIn model_;
};

class ManagedDevmodeHandlerTest : public DevmodeHandlerTest {};

TEST_F(ManagedDevmodeHandlerTest, BuildDefaultWritesDescriptionDefaultsAndStoresThem) {
    Install(true);
    SetMeasurement(0);
    std::vector<BYTE> publicIn = MakeFullDevmode(16, {});
    PlugInOnlyManager manager(Description(), printer_);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD size = handler.GetPrivateDevmodeSize();
    std::vector<BYTE> out(size, 0);
    OEMDMPARAM request = Request(nullptr, out.data(), size, reinterpret_cast<DEVMODEW*>(publicIn.data()));
    ASSERT_EQ(handler.BuildDefault(&request, &manager), S_OK);

    EXPECT_EQ(GetDword(out.data(), 0), size);
    EXPECT_EQ(GetDword(out.data(), 4), Kwpf::kPrivateDevmodeSignature);
    EXPECT_EQ(GetDword(out.data(), 8), Kwpf::PrivateDevmodeVersion);
    EXPECT_EQ(std::memcmp(out.data(), out.data() + 12, 12), 0);
    EXPECT_EQ(GetDword(out.data(), 24), 0x7C3u);  // *ModelID: 0x7C3
    EXPECT_EQ(out[28], 1);
    EXPECT_EQ(out[29], 0);  // metric user
    // The defaults of the description, where the light access expects them.
    Kwpf::CDMLiteAccess light(printer_, Description(), nullptr, out.data(), nullptr, size);
    light.LoadFeatureTables(false);
    for (const auto& record : light.GetDevmodeRecords()) {
        if (record.name == "BindingOrder") {
            EXPECT_EQ(out[32 + record.offset], 9);
        }
        if (record.name == "BindingMargin") {
            EXPECT_EQ(out[32 + record.offset], 10);
        }
    }
    // Stored in printer data and in the default file, byte for byte.
    EXPECT_EQ(PrinterValue(u"Default OEM DevMode"), out);
    const std::string file = ReadDriverFile(kDefaultFileName);
    EXPECT_EQ(std::vector<BYTE>(file.begin(), file.end()), out);
    // A later request for a default copies it.
    CDevmodeHandler later(printer_, Kwpf::kHandlerSideConfiguration);
    std::vector<BYTE> copy(size, 0);
    OEMDMPARAM again = Request(nullptr, copy.data(), size);
    EXPECT_EQ(later.CopyStoredDefault(&again, true), S_OK);
    EXPECT_EQ(copy, out);
}

TEST_F(ManagedDevmodeHandlerTest, BuildDefaultFailures) {
    Install(false);
    std::vector<BYTE> publicIn = MakeFullDevmode(16, {});
    PlugInOnlyManager manager(Description(), printer_);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD size = handler.GetPrivateDevmodeSize();
    std::vector<BYTE> out(size, 0x5A);

    EXPECT_EQ(handler.BuildDefault(nullptr, &manager), E_FAIL);
    OEMDMPARAM small = Request(nullptr, out.data(), size - 1, reinterpret_cast<DEVMODEW*>(publicIn.data()));
    EXPECT_EQ(handler.BuildDefault(&small, &manager), E_OUTOFMEMORY);
    EXPECT_EQ(out[0], 0x5A);  // the size test comes first: nothing written

    // Without an input DEVMODE the header and flags are still written.
    OEMDMPARAM noPublic = Request(nullptr, out.data(), size);
    EXPECT_EQ(handler.BuildDefault(&noPublic, &manager), E_FAIL);
    EXPECT_EQ(GetDword(out.data(), 4), Kwpf::kPrivateDevmodeSignature);
    EXPECT_EQ(out[28], 1);

    // An input whose extra size cannot grow by the part without overflowing its WORD.
    auto* dm = reinterpret_cast<DEVMODEW*>(publicIn.data());
    std::vector<BYTE> big(sizeof(DEVMODEW) + 0xFFF0, 0);
    std::memcpy(big.data(), dm, sizeof(DEVMODEW));
    reinterpret_cast<DEVMODEW*>(big.data())->dmDriverExtra = 0xFFF0;
    OEMDMPARAM overflow = Request(nullptr, out.data(), size, reinterpret_cast<DEVMODEW*>(big.data()));
    EXPECT_EQ(handler.BuildDefault(&overflow, &manager), E_FAIL);
    // An input whose public size cannot even hold its own size fields.
    std::vector<BYTE> tiny = publicIn;
    reinterpret_cast<DEVMODEW*>(tiny.data())->dmSize = 40;
    OEMDMPARAM cut = Request(nullptr, out.data(), size, reinterpret_cast<DEVMODEW*>(tiny.data()));
    EXPECT_EQ(handler.BuildDefault(&cut, &manager), E_FAIL);
    EXPECT_FALSE(handler.IsStoredDefaultLoaded());
}

// ---- CONVERT ------------------------------------------------------------------------------

struct ConvertCase {
    const char* what;
    PartFields input;
    size_t inputBytes;       // bytes of the input part that exist (0: its size)
    DWORD outputSize;        // size field and buffer of the output part
    enum Outcome { kUnchanged, kFlagsOnly, kHeaderRenewed, kDataAt24, kDataAt28 } outcome;
};

// A case is named by what it shows (its bytes, padding among them, say nothing).
void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.what; }

class ConvertTest : public DevmodeHandlerTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertTest, VersionRulesAndSizeChecks) {
    const ConvertCase& c = GetParam();
    Install(false);
    const DWORD partSize = c.outputSize;
    // A stored default fixes the part size the header claims.
    PartFields stored;
    stored.size = partSize;
    StoreDefault(MakePart(stored));
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    ASSERT_EQ(handler.GetPrivateDevmodeSize(), partSize);
    SetMeasurement(0);

    // The input part lies inside an input DEVMODE, as the core hands it over.
    std::vector<BYTE> inputPart = MakePart(c.input, c.inputBytes);
    std::vector<BYTE> publicIn = MakeFullDevmode(16, inputPart);
    BYTE* in = publicIn.data() + sizeof(DEVMODEW) + 16;
    PartFields outFields;
    outFields.size = partSize;
    outFields.fill = 0x22;
    outFields.firstUse = 0;
    outFields.usMeasure = 1;
    std::vector<BYTE> out = MakePart(outFields);
    const std::vector<BYTE> before = out;
    OEMDMPARAM request = Request(in, out.data(), partSize, reinterpret_cast<DEVMODEW*>(publicIn.data()));
    ASSERT_EQ(handler.Convert(&request), S_OK);

    switch (c.outcome) {
    case ConvertCase::kUnchanged:
        EXPECT_EQ(out, before);
        break;
    case ConvertCase::kFlagsOnly: {
        std::vector<BYTE> expected = before;
        expected[28] = inputPart[28];
        expected[29] = inputPart[29];
        EXPECT_EQ(out, expected);
        break;
    }
    case ConvertCase::kHeaderRenewed:
        EXPECT_EQ(GetDword(out.data(), 0), partSize);
        EXPECT_EQ(GetDword(out.data(), 4), Kwpf::kPrivateDevmodeSignature);
        EXPECT_EQ(GetDword(out.data(), 8), Kwpf::PrivateDevmodeVersion);
        EXPECT_EQ(std::memcmp(out.data(), out.data() + 12, 12), 0);
        EXPECT_EQ(GetDword(out.data(), 24), 0x7C3u);  // model id left as it was
        EXPECT_EQ(out[28], 1);
        EXPECT_EQ(out[29], 0);
        EXPECT_TRUE(std::all_of(out.begin() + 32, out.end(), [](BYTE b) { return b == 0x22; }));
        break;
    case ConvertCase::kDataAt24:
    case ConvertCase::kDataAt28: {
        const size_t target = c.outcome == ConvertCase::kDataAt24 ? 24 : 28;
        const size_t count = c.input.size - 24;
        std::vector<BYTE> expected = before;
        std::memcpy(expected.data() + target, inputPart.data() + 24, count);
        EXPECT_EQ(out, expected);
        break;
    }
    }
}

PartFields Part(DWORD size, DWORD version, DWORD modelId = 0x7C3) {
    PartFields fields;
    fields.size = size;
    fields.version = version;
    fields.modelId = modelId;
    fields.firstUse = 1;
    fields.usMeasure = 0;
    return fields;
}
PartFields WithSignature(PartFields fields, DWORD signature) {
    fields.signature = signature;
    return fields;
}
PartFields WithCopy(PartFields fields, DWORD copySize, DWORD copySignature = Kwpf::kPrivateDevmodeSignature) {
    fields.copySize = copySize;
    fields.copySignature = copySignature;
    return fields;
}

const ConvertCase kConvertCases[] = {
    {"another signature", WithSignature(Part(64, 0x69010000), 0x11111111), 0, 64, ConvertCase::kHeaderRenewed},
    {"header copy broken: counts as 5.0", WithCopy(Part(64, 0x69010000), 64, 0x1234), 0, 64,
     ConvertCase::kUnchanged},
    {"version 0: flags only", Part(64, 0), 0, 64, ConvertCase::kFlagsOnly},
    {"version below 1.0: flags only", Part(64, 0x0FFFFFFF), 0, 64, ConvertCase::kFlagsOnly},
    {"version 1.0: nothing (below 6.0)", Part(64, 0x10000000), 0, 64, ConvertCase::kUnchanged},
    {"6.2, 100 into 100: needs 104", Part(100, 0x62000000), 0, 100, ConvertCase::kUnchanged},
    {"6.2, 100 into 104: 76 bytes at 28", Part(100, 0x62000000), 0, 104, ConvertCase::kDataAt28},
    {"6.9, same model: data at 24", Part(64, 0x69010000), 0, 64, ConvertCase::kDataAt24},
    {"this version, same model: data at 24", Part(64, Kwpf::PrivateDevmodeVersion), 0, 64, ConvertCase::kDataAt24},
    {"6.9, shorter input: data at 24", Part(48, 0x69010000), 0, 64, ConvertCase::kDataAt24},
    {"6.9 into a smaller output", Part(68, 0x69010000), 0, 64, ConvertCase::kUnchanged},
    {"6.5, other model", Part(64, 0x65000000, 0x7D1), 0, 64, ConvertCase::kUnchanged},
    {"6.4, other model: no model id yet", Part(64, 0x64000000, 0x7D1), 0, 68, ConvertCase::kDataAt28},
    // Sizes that do not hold.
    {"copy size below 24 (would underflow)", WithCopy(Part(64, 0x69010000), 20), 0, 64, ConvertCase::kUnchanged},
    {"copy size beyond the part", WithCopy(Part(64, 0x69010000), 4000), 0, 64, ConvertCase::kUnchanged},
    {"copy size beyond its own size", WithCopy(Part(48, 0x69010000), 64), 0, 64, ConvertCase::kUnchanged},
    {"size beyond the input DEVMODE", Part(4000, 0x69010000), 64, 64, ConvertCase::kHeaderRenewed},
    {"size 0xFFFFFFFF", Part(0xFFFFFFFF, 0x69010000), 64, 64, ConvertCase::kHeaderRenewed},
    {"size smaller than the signature", Part(4, 0x69010000), 64, 64, ConvertCase::kHeaderRenewed},
    {"part of 20 bytes: copy not inside", Part(20, 0x69010000), 20, 64, ConvertCase::kUnchanged},
    {"part of 29 bytes, version 0: flags not inside", Part(29, 0), 29, 64, ConvertCase::kUnchanged},
    {"part of 26 bytes, 6.9: model id not inside", WithCopy(Part(26, 0x69010000), 26), 26, 64,
     ConvertCase::kUnchanged},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConvertTest, ::testing::ValuesIn(kConvertCases));

// A printer keeps the default it stored while its description had fewer settings in the
// private part (description files replaced under the same driver version). Its parts keep
// the stored size, so the settings added last have no bytes there: they read as from zero
// bytes behind the part (as the handler keeps such a default) and cannot be changed in such a
// part, while every older setting keeps its stored value; nothing is read or written beyond
// the part.
TEST_F(ManagedDevmodeHandlerTest, StoredDefaultShorterThanTheLayoutKeepsToItsOwnBytes) {
    Install(false);
    SetMeasurement(0);
    std::vector<BYTE> publicIn = MakeFullDevmode(16, {});
    PlugInOnlyManager manager(Description(), printer_);
    CDevmodeHandler builder(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD fullSize = builder.GetPrivateDevmodeSize();
    std::vector<BYTE> full(fullSize, 0);
    OEMDMPARAM build = Request(nullptr, full.data(), fullSize, reinterpret_cast<DEVMODEW*>(publicIn.data()));
    ASSERT_EQ(builder.BuildDefault(&build, &manager), S_OK);

    // The setting laid out last, a value it takes, and an older setting given a value of the
    // user's.
    std::string lastName;
    DWORD lastOffset = 0;
    std::string lastDefault;
    {
        Kwpf::CDeviceModel_PlugIn model(Description(), full.data(), printer_);
        for (const auto& [name, value] : model.GetSettings()->GetStore(0)->GetFeatureValues()) {
            if (lastName.empty() || value->GetOffset() > lastOffset) {
                lastName = std::string(name);
                lastOffset = value->GetOffset();
            }
        }
        ASSERT_FALSE(lastName.empty());
        ASSERT_GT(lastOffset, 0u);
        PCSTR option = nullptr;
        ASSERT_EQ(model.GetOption(lastName.c_str(), &option), S_OK);
        lastDefault = option;
        const PRINT_FEATURE_OPTION margin = {"BindingMargin", "12"};
        DWORD result = 9;
        ASSERT_EQ(model.SetOption(&margin, &result), S_OK);
    }

    // The stored default of the older description ends where the last setting begins.
    const DWORD shortSize = Kwpf::kPrivateDevmodeHeaderSize + lastOffset;
    std::vector<BYTE> older(full.begin(), full.begin() + shortSize);
    PutDword(older, 0, shortSize);
    PutDword(older, 12, shortSize);
    StoreDefault(older);
    // What the last setting reads from the same part with zeros behind it, told so by its size.
    std::vector<BYTE> padded = older;
    padded.resize(fullSize, 0);
    PutDword(padded, 0, fullSize);
    PutDword(padded, 12, fullSize);
    std::string lastFromZeros;
    HRESULT lastFromZerosResult = E_FAIL;
    {
        Kwpf::CDeviceModel_PlugIn model(Description(), padded.data(), printer_);
        PCSTR option = nullptr;
        lastFromZerosResult = model.GetOption(lastName.c_str(), &option);
        if (SUCCEEDED(lastFromZerosResult)) lastFromZeros = option;
    }

    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    ASSERT_EQ(handler.GetPrivateDevmodeSize(), shortSize);
    std::vector<BYTE> part(shortSize, 0);  // exactly the part's bytes, as the core hands them over
    OEMDMPARAM copy = Request(nullptr, part.data(), shortSize);
    ASSERT_EQ(handler.CopyStoredDefault(&copy, false), S_OK);
    ASSERT_EQ(part, older);

    {
        // Bound to the part, as the preferences and the print job use it.
        Kwpf::CDeviceModel_PlugIn model(Description(), part.data(), printer_);
        PCSTR option = nullptr;
        ASSERT_EQ(model.GetOption(lastName.c_str(), &option), lastFromZerosResult);
        if (SUCCEEDED(lastFromZerosResult)) {
            EXPECT_STREQ(option, lastFromZeros.c_str());
        }
        ASSERT_EQ(model.GetOption("BindingMargin", &option), S_OK);
        EXPECT_STREQ(option, "12");
        const PRINT_FEATURE_OPTION change = {lastName.c_str(), lastDefault.c_str()};
        DWORD result = 9;
        EXPECT_EQ(model.SetOption(&change, &result), E_FAIL);
        const PRINT_FEATURE_OPTION margin = {"BindingMargin", "14"};
        ASSERT_EQ(model.SetOption(&margin, &result), S_OK);
        ASSERT_EQ(model.GetOption("BindingMargin", &option), S_OK);
        EXPECT_STREQ(option, "14");
        EXPECT_EQ(std::memcmp(part.data(), older.data(), Kwpf::kPrivateDevmodeHeaderSize), 0);
    }

    {
        // Inside a whole DEVMODE, as an application hands it back.
        std::vector<BYTE> devmode = MakeFullDevmode(16, older);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        const auto size = static_cast<DWORD>(devmode.size());
        Kwpf::CDeviceModel_PlugIn model(Description(), nullptr, printer_);
        PCSTR option = nullptr;
        ASSERT_EQ(model.GetOptionFromDevmode(dm, size, lastName.c_str(), &option), lastFromZerosResult);
        if (SUCCEEDED(lastFromZerosResult)) {
            EXPECT_STREQ(option, lastFromZeros.c_str());
        }
        ASSERT_EQ(model.GetOptionFromDevmode(dm, size, "BindingMargin", &option), S_OK);
        EXPECT_STREQ(option, "12");
        const PRINT_FEATURE_OPTION change = {lastName.c_str(), lastDefault.c_str()};
        DWORD result = 9;
        EXPECT_EQ(model.SetOptionInDevmode(dm, size, &change, &result), E_FAIL);
        EXPECT_EQ(devmode, MakeFullDevmode(16, older));
    }
}

TEST_F(DevmodeHandlerTest, ConvertChecksTheOutputBuffer) {
    Install(false);
    PartFields stored;
    stored.size = 64;
    StoreDefault(MakePart(stored));
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    std::vector<BYTE> in = MakePart(WithSignature(Part(64, 0x69010000), 0x11111111));
    std::vector<BYTE> out(64, 0x33);
    // A buffer smaller than the part the header would claim: nothing is written.
    OEMDMPARAM request = Request(in.data(), out.data(), 63);
    EXPECT_EQ(handler.Convert(&request), E_OUTOFMEMORY);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0x33; }));
    request.pOEMDMOut = nullptr;
    request.cbBufSize = 64;
    EXPECT_EQ(handler.Convert(&request), E_FAIL);
    EXPECT_EQ(handler.Convert(nullptr), E_FAIL);
    // No input part at all: treated like another driver's.
    OEMDMPARAM noInput = Request(nullptr, out.data(), 64);
    EXPECT_EQ(handler.Convert(&noInput), S_OK);
    EXPECT_EQ(GetDword(out.data(), 4), Kwpf::kPrivateDevmodeSignature);
    EXPECT_EQ(out[28], 1);
}

TEST_F(DevmodeHandlerTest, ConvertTakesTheResolutionForADeviceIndependentQuality) {
    struct Case {
        short quality, yResolution;
        WORD publicSize;
        short expected;
    };
    const Case cases[] = {
        {DMRES_HIGH, 600, sizeof(DEVMODEW), 600},
        {DMRES_HIGH, 0, sizeof(DEVMODEW), DMRES_HIGH},
        {300, 600, sizeof(DEVMODEW), 300},
        {DMRES_DRAFT, 600, 96, DMRES_DRAFT},  // the DEVMODE does not reach dmYResolution
    };
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    const DWORD size = handler.GetPrivateDevmodeSize();
    for (const Case& c : cases) {
        DEVMODEW publicOut{};
        publicOut.dmSize = c.publicSize;
        publicOut.dmPrintQuality = c.quality;
        publicOut.dmYResolution = c.yResolution;
        std::vector<BYTE> out(size, 0);
        OEMDMPARAM request = Request(nullptr, out.data(), size, nullptr, &publicOut);
        ASSERT_EQ(handler.Convert(&request), S_OK);
        EXPECT_EQ(publicOut.dmPrintQuality, c.expected);
    }
}

// ---- MERGE --------------------------------------------------------------------------------

TEST_F(DevmodeHandlerTest, MergeRenewsTheHeaderAndClearsNupForUnidrv) {
    struct Case {
        LONG kind;
        DWORD expectedFields;
    };
    const Case cases[] = {
        {Kwpf::kCoreKindUnidrv, DM_PAPERSIZE},
        {Kwpf::kCoreKindPostScript, DM_PAPERSIZE | DM_NUP},
    };
    Install(false);
    PartFields stored;
    stored.size = 64;
    StoreDefault(MakePart(stored));
    for (const Case& c : cases) {
        Kwpf::SetPpdModelValue(c.kind);
        CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
        // An input of an older version and size: its data is taken, the header is renewed.
        std::vector<BYTE> in = MakePart(Part(48, 0x66000000));
        std::vector<BYTE> out = MakePart(Part(64, 0x69010000));
        DEVMODEW publicOut{};
        publicOut.dmSize = sizeof(DEVMODEW);
        publicOut.dmFields = DM_PAPERSIZE | DM_NUP;
        OEMDMPARAM request = Request(in.data(), out.data(), 64, nullptr, &publicOut);
        ASSERT_EQ(handler.Merge(&request), S_OK);
        EXPECT_EQ(GetDword(out.data(), 0), 64u);
        EXPECT_EQ(GetDword(out.data(), 8), Kwpf::PrivateDevmodeVersion);
        EXPECT_EQ(GetDword(out.data(), 12), 64u);
        EXPECT_EQ(GetDword(out.data(), 20), Kwpf::PrivateDevmodeVersion);
        EXPECT_EQ(out[47], 0xAB);  // the input's data
        EXPECT_EQ(publicOut.dmFields, c.expectedFields);
    }
}

TEST_F(DevmodeHandlerTest, MergeFailsWhenConvertFails) {
    Install(false);
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_EQ(handler.Merge(nullptr), E_FAIL);
    std::vector<BYTE> out(8, 0);
    OEMDMPARAM request = Request(nullptr, out.data(), 8);
    EXPECT_EQ(handler.Merge(&request), E_OUTOFMEMORY);
}

// ---- Stored default -----------------------------------------------------------------------

TEST_F(DevmodeHandlerTest, RefreshCopiesAValidFileIntoPrinterData) {
    Install(true);
    CDevmodeHandler none(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_FALSE(none.RefreshStoredDefault());  // neither printer data nor a file

    PartFields fields;
    fields.size = 72;
    const std::vector<BYTE> part = MakePart(fields);
    WriteDriverFile(kDefaultFileName, std::string(part.begin(), part.end()));
    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_TRUE(handler.RefreshStoredDefault());
    EXPECT_EQ(PrinterValue(u"Default OEM DevMode"), part);
    BYTE* loaded = handler.LoadStoredDefault();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(loaded, part.data(), part.size()), 0);

    // A file of another build is not taken.
    PutPrinterValue(u"Default OEM DevMode", {});
    fields.version = 0x68090000;
    const std::vector<BYTE> old = MakePart(fields);
    WriteDriverFile(kDefaultFileName, std::string(old.begin(), old.end()));
    CDevmodeHandler stale(printer_, Kwpf::kHandlerSideConfiguration);
    EXPECT_FALSE(stale.RefreshStoredDefault());
}

TEST_F(DevmodeHandlerTest, SaveDefaultFileKeepsTheFilesTime) {
    Install(true);
    PartFields fields;
    fields.size = 40;
    const std::vector<BYTE> first = MakePart(fields);
    WriteDriverFile(kDefaultFileName, std::string(first.begin(), first.end()));
    const std::u16string path = KwPlat::GetDriverFolder() + kDefaultFileName;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME old{0x12345600, 0x01D00000};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
    CloseHandle(file);

    CDevmodeHandler handler(printer_, Kwpf::kHandlerSideConfiguration);
    fields.size = 48;
    const std::vector<BYTE> second = MakePart(fields);
    EXPECT_TRUE(handler.SaveDefaultFile(second.data()));
    const std::string written = ReadDriverFile(kDefaultFileName);
    EXPECT_EQ(std::vector<BYTE>(written.begin(), written.end()), second);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(path.c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime);
    EXPECT_EQ(found.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime);

    // A part whose size field is not a real part is not written anywhere.
    fields.size = 0x20000;
    const std::vector<BYTE> bogus = MakePart(fields, 64);
    EXPECT_FALSE(handler.SaveDefaultFile(bogus.data()));
    EXPECT_FALSE(handler.SaveStoredDefault(bogus.data()));
}

}  // namespace
