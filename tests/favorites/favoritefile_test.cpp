// The export file of a saved setting: written and read back, the file's layout, names cut to the
// limit in bytes of the device's code page, the origin check and files made by hand.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include "base/scramble.h"
#include "favoritefixture.h"
#include "favorites/favoritefile.h"
#include "testmachine.h"

namespace KwFavTest {
namespace {

class FavoriteFile : public FavoriteFixture {
protected:
    std::u16string Path() { return KwPlat::GetDriverFolder() + u"saved.qsv"; }
    std::string HostText() { return KwTest::ReadHostFile(KwPlat::MapPath(Path())); }
    void WriteHostText(const std::string& text) { KwTest::WriteHostFile(KwPlat::MapPath(Path()), text); }

    std::u16string Profile(const char16_t* section, const char16_t* key) {
        WCHAR buffer[512] = {};
        GetPrivateProfileStringW(section, key, u"<absent>", buffer, 512, Path().c_str());
        return buffer;
    }

    static Kwpf::FavoriteCacheEntry Entry(const std::u16string& name, const std::u16string& comment,
                                          std::map<std::string, std::u16string> values) {
        Kwpf::FavoriteCacheEntry entry;
        entry.storedName = name;
        entry.displayName = name;
        entry.comment = comment;
        entry.values = std::move(values);
        return entry;
    }
};

TEST_F(FavoriteFile, WrittenEntryReadsBackIdentical) {
    const Kwpf::FavoriteCacheEntry written =
        Entry(u"Weekly", u"first\r\nsecond\r\n", {{"ColorBalance", u"Warm"}, {"SecurePrintPasscode", u"4711"},
                                                 {"JobComment", u"a=b"}});
    Kwpf::CFavoriteINIFileInfo file(Path(), &dm_);
    ASSERT_TRUE(file.Write(written));
    EXPECT_EQ(Profile(u"Header", u"Model Name"), u"KW-MF4500 PS");
    EXPECT_EQ(Profile(u"Header", u"DRVVersion"), Kwpf::Utf8ToWString(std::to_string(dm_.GetPublicDevmode()->dmDriverVersion)));
    EXPECT_EQ(Profile(u"Header", u"Lang"), Kwpf::Utf8ToWString(std::to_string(GetUserDefaultLangID())));
    EXPECT_EQ(Profile(u"Header", u"CustomizeID"), u"<absent>");
    EXPECT_EQ(Profile(u"Header", u"Sel Name"), u"005700650065006b006c0079");
    EXPECT_EQ(Profile(u"Sel Comment", u"String1"), u"00660069007200730074");
    EXPECT_EQ(Profile(u"Sel Comment", u"String2"), u"007300650063006f006e0064");
    EXPECT_EQ(Profile(u"Sel Comment", u"String3"), u"");
    EXPECT_EQ(Profile(u"ColorBalance", u"Keyword"), u"Warm");
    // Secret values leave only scrambled.
    EXPECT_EQ(Profile(u"SecurePrintPasscode", u"Keyword"), Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("4711")));
    EXPECT_EQ(HostText().find("4711"), std::string::npos);
    // Nothing of the temporary file stays.
    EXPECT_EQ(GetFileAttributesW((Path() + u".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(file.IsFileForThisModel());
    Kwpf::FavoriteCacheEntry read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_EQ(read.storedName, written.storedName);
    EXPECT_EQ(read.displayName, written.displayName);
    EXPECT_EQ(read.comment, written.comment);
    EXPECT_EQ(read.values, written.values);
}

// A whole special-pages list is 8,283 bytes, over 16,000 characters of hexadecimal text: far
// more than a section of other settings holds, and still read back whole.
TEST_F(FavoriteFile, AWholeSpecialPagesListReadsBack) {
    std::u16string block;
    for (int i = 0; i < 8283; ++i) block += i % 7 == 0 ? u"0a" : u"00";
    const Kwpf::FavoriteCacheEntry written =
        Entry(u"Covers", u"", {{"ColorBalance", u"Warm"}, {"SpecialPagesSummary", block}});
    Kwpf::CFavoriteINIFileInfo file(Path(), &dm_);
    ASSERT_TRUE(file.Write(written));
    Kwpf::FavoriteCacheEntry read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_EQ(read.values, written.values);
}

TEST_F(FavoriteFile, CommentLines) {
    struct Case {
        const char16_t* comment;
        const char16_t* string2;  // "<absent>" when the comment has one line
    };
    for (const Case& c : {Case{u"", u"<absent>"}, Case{u"one line", u"<absent>"}, Case{u"a\r\nb", u"0062"},
                          Case{u"lone\nfeed", u"<absent>"}}) {
        Kwpf::CFavoriteINIFileInfo file(Path(), &dm_);
        ASSERT_TRUE(file.Write(Entry(u"C", c.comment, {})));
        EXPECT_EQ(Profile(u"Sel Comment", u"String2"), c.string2);
        Kwpf::FavoriteCacheEntry read;
        ASSERT_TRUE(file.Read(read));
        EXPECT_EQ(read.comment, c.comment);
    }
}

TEST_F(FavoriteFile, FailedWriteKeepsTheOldFile) {
    WriteHostText("[Header]\r\nSel Name=0041\r\n");
    Kwpf::CDeviceModelMgr unbound;  // no printer: no driver name to write
    Kwpf::CDataMgr dm;
    dm.SetDeviceModelMgr(&unbound);
    Kwpf::CFavoriteINIFileInfo file(Path(), &dm);
    EXPECT_FALSE(file.Write(Entry(u"B", u"", {})));
    EXPECT_EQ(HostText(), "[Header]\r\nSel Name=0041\r\n");
}

// The sample printer's data manager, with the feature set (and so the device code page) the
// test picks.
class FeatureSetDataMgr : public Kwpf::CDataMgr {
public:
    std::string featureSet;
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        if (feature != "pfsst_FeatureSet") return CDataMgr::GetOptionString(feature, option);
        option = featureSet;
        return S_OK;
    }
};

TEST_F(FavoriteFile, NameIsCutToTheLimitInBytesOfTheDeviceCodePage) {
    // The limit is 20 ("*MaxLength:" of "FavoriteNameEdit").
    struct Case {
        const char* featureSet;
        std::u16string name;
        std::u16string expected;
    };
    const std::u16string kana(15, u'\u30a2');  // two bytes each in code page 932
    const Case cases[] = {
        {"KW", u"abcdefghijklmnopqrstuvwxy", u"abcdefghijklmnopqrst"},
        {"OLT", kana, kana.substr(0, 10)},
        {"OLT", u"short", u"short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featureSet);
        FeatureSetDataMgr dm;
        dm.SetDeviceModelMgr(&manager_);
        dm.featureSet = c.featureSet;
        WriteHostText("[Header]\r\nSel Name=" + Kwpf::WStringToUtf8(Kwpf::HexEncodeWide(c.name)) + "\r\n");
        Kwpf::FavoriteCacheEntry read;
        ASSERT_TRUE(Kwpf::CFavoriteINIFileInfo(Path(), &dm).Read(read));
        EXPECT_EQ(read.displayName, c.expected);
        EXPECT_EQ(read.storedName, c.expected);
    }
}

TEST_F(FavoriteFile, OriginCheck) {
    Kwpf::CFavoriteINIFileInfo file(Path(), &dm_);
    ASSERT_TRUE(file.Write(Entry(u"A", u"", {})));
    ASSERT_TRUE(file.IsFileForThisModel());
    std::u16string id;
    EXPECT_FALSE(file.GetCustomizeID(id));
    EXPECT_TRUE(id.empty());
    // Letter case, a longer name and a customisation mark all count.
    for (const char16_t* model : {u"kw-mf4500 ps", u"KW-MF4500 PS2", u""}) {
        ASSERT_TRUE(WritePrivateProfileStringW(u"Header", u"Model Name", model, Path().c_str()));
        EXPECT_FALSE(file.IsFileForThisModel());
    }
    ASSERT_TRUE(WritePrivateProfileStringW(u"Header", u"Model Name", u"KW-MF4500 PS", Path().c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Header", u"CustomizeID", u"KWC-0042", Path().c_str()));
    EXPECT_FALSE(file.IsFileForThisModel());
}

TEST_F(FavoriteFile, CustomisedDriverMarksItsFilesAndAcceptsOnlyThose) {
    struct Case {
        std::string overlay;
        const char16_t* printer;
        bool byProductId;
    };
    // The sample's customised variant names its product; a driver only marked as customised does not.
    const std::string variant = KwTest::ReadHostFile(KwTest::ModelPath("variants/kwmf4500_customised.dxdt"));
    for (const Case& c : {Case{variant, u"KW Custom1", true}, Case{"*CustomizedDriver: True\n", u"KW Custom2", false}}) {
        SCOPED_TRACE(c.overlay);
        HANDLE customised = InstallCustomizedPrinter(c.printer, c.overlay);
        ASSERT_NE(customised, nullptr);
        Kwpf::CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager, customised), S_OK);
        Kwpf::CDataMgr dm;
        dm.SetDeviceModelMgr(&manager);
        std::u16string id;
        Kwpf::CFavoriteINIFileInfo file(Path(), &dm);
        ASSERT_TRUE(file.GetCustomizeID(id));
        std::u16string printerId;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(customised, &printerId));
        EXPECT_EQ(id, c.byProductId ? u"KWC-0042" : printerId);

        ASSERT_TRUE(file.Write(Entry(u"A", u"", {})));
        EXPECT_EQ(Profile(u"Header", u"CustomizeID"), id);
        EXPECT_TRUE(file.IsFileForThisModel());
        // The plain driver refuses the customised file (and the driver name differs too).
        EXPECT_FALSE(Kwpf::CFavoriteINIFileInfo(Path(), &dm_).IsFileForThisModel());
        // A file without the mark, for the same driver name, is refused here.
        ASSERT_TRUE(WritePrivateProfileStringW(u"Header", u"CustomizeID", nullptr, Path().c_str()));
        EXPECT_FALSE(file.IsFileForThisModel());
    }
}

// An export of every setting names over 2,048 characters of sections (the sample's own takes
// 1,659): all of them are read back.
TEST_F(FavoriteFile, ManySectionsReadBack) {
    std::map<std::string, std::u16string> values;
    for (int i = 0; i < 200; ++i) values["CustomisedSettingNumber" + std::to_string(1000 + i)] = u"On";
    const Kwpf::FavoriteCacheEntry written = Entry(u"Everything", u"", values);
    Kwpf::CFavoriteINIFileInfo file(Path(), &dm_);
    ASSERT_TRUE(file.Write(written));
    Kwpf::FavoriteCacheEntry read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_FALSE(file.IsTooLarge());
    EXPECT_EQ(read.values, written.values);
}

// A 64 KB export of one-line sections (about 4,000 of them) is read in one parse of the file,
// not one a section; every section's value comes back.
TEST_F(FavoriteFile, AnExportOfThousandsOfSectionsIsParsedOnce) {
    std::string text = "[Header]\r\nSel Name=0041\r\n";
    std::map<std::string, std::u16string> values;
    while (text.size() < (64u << 10) - 32) {
        const std::string feature = "F" + std::to_string(values.size());
        text += "[" + feature + "]\r\nK=On\r\n";
        values[feature] = u"On";
    }
    WriteHostText(text);
    const unsigned long parses = KwPlat::GetProfileFileParses();
    Kwpf::FavoriteCacheEntry read;
    ASSERT_TRUE(Kwpf::CFavoriteINIFileInfo(Path(), &dm_).Read(read));
    EXPECT_EQ(KwPlat::GetProfileFileParses(), parses + 1);
    EXPECT_GT(values.size(), 4000u);
    EXPECT_EQ(read.values, values);
}

TEST_F(FavoriteFile, HandMadeFilesAreReadSectionBySection) {
    struct Case {
        const char* what;
        std::string text;
        bool result;
        std::u16string comment;
        std::map<std::string, std::u16string> values;
    };
    const std::string header = "[Header]\r\nSel Name=0041\r\n";
    const Case cases[] = {
        {"any key, first pair wins",
         header + "[Extra]\r\nOther=1\r\nKeyword=2\r\n[Sel Comment]\r\nX=0061\r\n",
         true, u"a", {{"Extra", u"1"}}},
        {"line without equals", header + "[Broken]\r\njunk\r\nKeyword=2\r\n", true, u"", {}},
        {"comment without pairs", header + "[Sel Comment]\r\njunk\r\n", true, u"", {}},
        {"empty section", header + "[Empty]\r\n[Later]\r\nKeyword=1\r\n", false, u"", {}},
        {"no name", "[Header]\r\nModel Name=x\r\n[A]\r\nKeyword=1\r\n", false, u"", {}},
        {"odd name length", "[Header]\r\nSel Name=004\r\n", false, u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostText(c.text);
        Kwpf::FavoriteCacheEntry read;
        EXPECT_EQ(Kwpf::CFavoriteINIFileInfo(Path(), &dm_).Read(read), c.result);
        if (!c.result) continue;
        EXPECT_EQ(read.displayName, u"A");
        EXPECT_EQ(read.comment, c.comment);
        EXPECT_EQ(read.values, c.values);
    }
    std::vector<std::pair<std::string, std::u16string>> pairs;
    Kwpf::CFavoriteINIFileInfo(Path(), &dm_).ParseSectionPairs(std::u16string(u"a=1\0b=\0c\0d=4\0\0", 15), pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::u16string>>{{"a", u"1"}, {"b", u""}}));
}

}  // namespace
}  // namespace KwFavTest
