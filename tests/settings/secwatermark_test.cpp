/*
 * Checks how a block of bytes given to CQrzInfo is stored and found again in three places: printer
 * data for kind 1, per-user values for kind 2 and the document's property file for kind 3. Kind 4
 * loads as kind 3 does but saves nothing. The tests store through one object and load through a
 * fresh one, so the bytes must have travelled through the storage, and they also read the raw
 * values directly. The fixture opens the printer and creates the property file first, since the
 * fake settings supply its path to each object.
 */
#include "settings/secwatermark.h"

#include "base/printerdata.h"
#include "base/strutil.h"
#include "sampleprinter.h"
#include "settings/preservation.h"
#include "settings/userregistry.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using Kwpf::CQrzInfo;

// The model manager as the block sees it: one setting, "DocPropFileName".
class FakeSettings : public Kwpf::IQrzSettingSource {
public:
    HRESULT GetOptionW(const char* name, std::u16string& text) override {
        // Any other option name fails, so the tests cover a block that gets nothing but the file
        // path from its settings.
        if (std::string(name) != "DocPropFileName") return E_FAIL;
        text = docPropFile;
        return S_OK;
    }
    std::u16string docPropFile;
};

const std::vector<BYTE> kBlob = {0x10, 0x20, 0x03};

class SecWatermarkTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW MF4500 A", "KW-MF4500"));
        // OpenPrinterW takes a non-const string pointer, so the name needs a writable local copy.
        std::u16string name = u"KW MF4500 A";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        settings_.docPropFile = Kwpf::CreateDriverDocPropFile();
        ASSERT_FALSE(settings_.docPropFile.empty());
    }
    void TearDown() override { ClosePrinter(printer_); }

    std::u16string Ini(const std::u16string& key) {
        std::u16string text(4096, u'\0');
        // The section name is plain, but the entry names are hex-encoded. The default text marks a
        // missing entry, which an empty default could not tell from an empty one.
        DWORD n = GetPrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(key).c_str(), u"NoData", text.data(), 4096,
                                           settings_.docPropFile.c_str());
        // The returned count leaves out the terminating NUL, so this cuts the buffer to the text
        // itself.
        text.resize(n);
        return text;
    }
    // The block a fresh object loads with the kind; "<fail>" when the load fails.
    std::vector<BYTE> Loaded(int kind, bool* ok = nullptr) {
        // The result goes out through ok, because an empty vector alone can mean a failed load or
        // a stored empty block.
        CQrzInfo info(&settings_);
        bool result = info.Load(printer_, kind);
        if (ok) *ok = result;
        return info.GetData();
    }
    void Store(int kind, const std::vector<BYTE>& blob) {
        CQrzInfo info(&settings_);
        info.SetData(blob);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(info.Save(printer_, kind));
    }

    HANDLE printer_ = nullptr;
    FakeSettings settings_;
};

TEST_F(SecWatermarkTest, TheBlockInItsThreePlaces) {
    Store(1, kBlob);
    DWORD size = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"QRZInfo", u"QRZInfoSize", size));
    EXPECT_EQ(size, 3u);
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"QRZInfo", u"QRZInfo", bytes));
    EXPECT_EQ(bytes, kBlob);

    // The three blobs differ, so the loads further down show which place each one came from.
    const std::vector<BYTE> userBlob = {7, 7};
    Store(2, userBlob);
    ASSERT_TRUE(Kwpf::ReadPrinterUserDword(printer_, u"QRZInfo", u"QRZInfoSize", size));
    EXPECT_EQ(size, 2u);
    ASSERT_TRUE(Kwpf::ReadPrinterUserBinary(printer_, u"QRZInfo", u"QRZInfo", bytes));
    EXPECT_EQ(bytes, userBlob);

    const std::vector<BYTE> fileBlob = {0xAB, 0x01, 0xFF};
    Store(3, fileBlob);
    EXPECT_EQ(Ini(u"QRZInfoSize"), u"0033");       // the decimal text 3, hex-encoded
    // The last byte is the sum of the others modulo 256: 0xAB + 0x01 + 0xFF = 0x1AB, which leaves
    // AB.
    EXPECT_EQ(Ini(u"QRZInfo"), u"AB01FFAB");        // the bytes and their checksum

    struct Case {
        int kind;
        const std::vector<BYTE>* expected;
    } cases[] = {{1, &kBlob}, {2, &userBlob}, {3, &fileBlob}, {4, &fileBlob}};
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(Loaded(c.kind, &ok), *c.expected) << "kind " << c.kind;
        EXPECT_TRUE(ok);
    }
    // Kind 0 stands for no block: the load succeeds and gives nothing, although all three places
    // are filled by now.
    bool ok = false;
    EXPECT_TRUE(Loaded(0, &ok).empty());
    EXPECT_TRUE(ok);
}

TEST_F(SecWatermarkTest, OnlyABlockHandedOverIsEverSaved) {
    // With no block set, Save reports success for each kind, even the unknown 5. The missing
    // values checked below show that kinds 2 and 3 wrote nothing here.
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        CQrzInfo info(&settings_);
        EXPECT_TRUE(info.Save(printer_, kind));
    }
    Store(1, kBlob);
    CQrzInfo loaded(&settings_);
    ASSERT_TRUE(loaded.Load(printer_, 1));
    // HasData tells of a block set by SetData, not of one that was loaded, and this is what keeps
    // the Save below from copying printer data to the user.
    EXPECT_FALSE(loaded.HasData());
    EXPECT_TRUE(loaded.Save(printer_, 2));  // a loaded block is not written back
    DWORD size = 0;
    EXPECT_FALSE(Kwpf::ReadPrinterUserDword(printer_, u"QRZInfo", u"QRZInfoSize", size));
    EXPECT_EQ(Ini(u"QRZInfoSize"), u"NoData");

    // Kind 4 saves nothing, whatever the block.
    CQrzInfo info(&settings_);
    info.SetData(kBlob);
    EXPECT_TRUE(info.Save(printer_, 4));
    EXPECT_EQ(Ini(u"QRZInfoSize"), u"NoData");
}

TEST_F(SecWatermarkTest, LoadsFallBackFromTheFileToTheUserToPrinterData) {
    const std::vector<BYTE> userBlob = {5};
    Store(1, kBlob);
    bool ok = false;
    // Kind 3 passes the file and the user's values, both still empty, and ends at the printer's
    // block.
    EXPECT_EQ(Loaded(3, &ok), kBlob);  // no "QRZInfo" section, no per-user values
    EXPECT_TRUE(ok);
    Store(2, userBlob);
    EXPECT_EQ(Loaded(3), userBlob);
    EXPECT_EQ(Loaded(4), userBlob);

    // A damaged file entry (bad checksum, absurd size) is not taken.
    ASSERT_TRUE(WritePrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfoSize").c_str(), u"0033",
                                           settings_.docPropFile.c_str()));
    // The size entry says 3 and the bytes are 01 02 03, whose sum is 06, but the checksum given is
    // 00. The load must move on to the user's block.
    ASSERT_TRUE(WritePrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfo").c_str(), u"01020300",
                                           settings_.docPropFile.c_str()));
    EXPECT_EQ(Loaded(3), userBlob);
    // 4000000000 still fits in a 32-bit DWORD, so the number parses and has to be refused for its
    // size.
    ASSERT_TRUE(WritePrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfoSize").c_str(),
                                           Kwpf::HexEncodeWide(u"4000000000").c_str(), settings_.docPropFile.c_str()));
    EXPECT_EQ(Loaded(3), userBlob);

    // Without per-user values and printer data, every load fails with an empty block.
    Kwpf::DeletePrinterDataValue(printer_, u"QRZInfo", u"QRZInfo");
    // One value of each pair is enough to make a place unusable: here the data goes from the
    // printer and the size from the user.
    Kwpf::DeletePrinterUserValue(printer_, u"QRZInfo", u"QRZInfoSize");
    EXPECT_TRUE(Loaded(2, &ok).empty());
    EXPECT_FALSE(ok);
}

TEST_F(SecWatermarkTest, AnEmptyBlockIsASettingOfItsOwn) {
    Store(1, kBlob);
    Store(2, {});
    // Starts at a value other than 0, so the check below proves that the size was really read.
    DWORD size = 99;
    ASSERT_TRUE(Kwpf::ReadPrinterUserDword(printer_, u"QRZInfo", u"QRZInfoSize", size));
    EXPECT_EQ(size, 0u);
    std::u16string path;
    ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(printer_, path));
    DWORD stored = 0;
    // With no buffer and a size of 0, the read can succeed only if the value exists and is empty.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(path + u"\\QRZInfo").ReadBinary(u"QRZInfo", nullptr, stored));
    EXPECT_EQ(stored, 0u);
    bool ok = false;
    EXPECT_TRUE(Loaded(2, &ok).empty());  // not the printer's block
    EXPECT_TRUE(ok);

    Store(3, {});
    // The size is the digit 0, hex-encoded as 0030; the entry is there, which sets an empty block
    // apart from none.
    EXPECT_EQ(Ini(u"QRZInfoSize"), u"0030");
    EXPECT_TRUE(Loaded(3, &ok).empty());
    EXPECT_TRUE(ok);
}

// The file's path comes with the DEVMODE of a document: a path this driver did not make is
// neither read nor written.
TEST_F(SecWatermarkTest, AForeignDocumentPropertiesPathIsNeverUsed) {
    const std::u16string foreign = u"C:\\Windows\\Temp\\settings.ini";
    // The foreign file holds a well-formed block, size 1 with byte 09 and checksum 09, so only its
    // path can be the reason to pass it over.
    ASSERT_TRUE(WritePrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfoSize").c_str(), u"0031",
                                           foreign.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfo").c_str(), u"0909",
                                           foreign.c_str()));
    Store(1, kBlob);
    settings_.docPropFile = foreign;
    EXPECT_EQ(Loaded(3), kBlob);
    CQrzInfo info(&settings_);
    info.SetData({1});
    // Loading falls back to another place, but saving does not: it fails and leaves the block
    // unsaved.
    EXPECT_FALSE(info.Save(printer_, 3));
    std::u16string text(64, u'\0');
    text.resize(GetPrivateProfileStringW(u"QRZInfo", Kwpf::HexEncodeWide(u"QRZInfo").c_str(), u"", text.data(), 64,
                                         foreign.c_str()));
    // Had the save gone through, the entry would read 0101, the byte 01 and its checksum.
    EXPECT_EQ(text, u"0909");
    settings_.docPropFile.clear();
    // An empty path is refused in the same way, with the block still set in the object.
    EXPECT_FALSE(info.Save(printer_, 3));
}

}  // namespace
