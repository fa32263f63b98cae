// The settings store base: layouts and their caches, old layouts, value states and load codes,
// the document-properties file and masked binary values.
#include "settings/preservation.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "settings/dmstores.h"
#include "storefixture.h"

namespace {

using Kwpf::LayoutEntry;

class StoreBaseTest : public KwStoreTest::SamplePrinterTest {
protected:
    std::vector<LayoutEntry> StoredLayout(const std::u16string& name, std::vector<BYTE>* header = nullptr) {
        DWORD type = 0;
        std::vector<BYTE> raw;
        EXPECT_TRUE(RawPrinterData(u"", name, type, raw)) << "no layout cache value";
        EXPECT_EQ(type, DWORD(REG_BINARY));
        std::vector<LayoutEntry> entries;
        if (raw.size() < 8) return entries;
        if (header) header->assign(raw.begin(), raw.begin() + 8);
        entries.resize((raw.size() - 8) / sizeof(LayoutEntry));
        if (!entries.empty()) std::memcpy(entries.data(), raw.data() + 8, entries.size() * sizeof(LayoutEntry));
        return entries;
    }
    std::string NameOf(const LayoutEntry& e) { return description_->GetValueAt(e.node); }
    void SetCacheId(DWORD id) { PutPrinterData(u"", u"FeatureDataCache_ID", REG_BINARY, &id, 4); }

    std::u16string ReadIni(const std::u16string& path, const std::u16string& section, const std::u16string& key) {
        // Room for the largest value the sample stores: the special-pages block as hexadecimal text.
        std::vector<WCHAR> buffer(32768);
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), path.c_str());
        return buffer.data();
    }
};

TEST_F(StoreBaseTest, DevmodeLayoutIsSortedByDMOrderAndPacked) {
    Kwpf::CPreservation_Devmode store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindDevmode, area));
    std::vector<BYTE> header;
    std::vector<LayoutEntry> entries = StoredLayout(u"FeatureDataCache_Devmode", &header);
    const std::vector<BYTE> expectedHeader = {0, 0, 0, 0, 1, 0, 8, 0};
    EXPECT_EQ(header, expectedHeader);
    ASSERT_EQ(entries.size(), store.GetFeatureValues().size());

    // Unknown types and features without any default line are left out.
    EXPECT_EQ(store.FindFeatureValue("UnknownTypeSetting"), nullptr);
    EXPECT_EQ(store.FindFeatureValue("NoDefaultSetting"), nullptr);
    // Features of other stores are not here.
    EXPECT_EQ(store.FindFeatureValue("PDLKind"), nullptr);

    // Entries without "*DMOrder:" come first, then "10" before "9" before "99" (the thirty-six
    // print-time page content settings, seventeen of them the header and footer, behind
    // everything a DEVMODE made before them holds) before "999" (the finishing and N-up order
    // settings outside programs set, behind those) before "9999" (toner saving) before "9999700"
    // and on (the byte older DEVMODEs held as padding, then the custom size, behind all of them);
    // each starts where the previous one ends.
    const std::vector<std::string> latest = {"StapleInMenu", "1Staple",       "2Staple",         "FoldingType",
                                             "ImageOrder",   "TonerSave",     "KWIntPadding1",   "CustomPageWidth",
                                             "CustomPageLength"};
    constexpr size_t kPageContent = 36;
    const size_t last = kPageContent + latest.size();
    ASSERT_GE(entries.size(), last + 2);
    EXPECT_EQ(NameOf(entries[entries.size() - last - 2]), "BindingMargin");
    EXPECT_EQ(NameOf(entries[entries.size() - last - 1]), "BindingOrder");
    for (size_t i = 0; i < latest.size(); ++i)
        EXPECT_EQ(NameOf(entries[entries.size() - latest.size() + i]), latest[i]);
    const std::set<std::string> otherPageContent = {"BookletOutputPaperSize", "ImageRotation", "MirroringImage",
                                                    "WatermarkFirstPageOnly", "WatermarkOptions"};
    size_t headerFooter = 0;
    for (size_t i = entries.size() - last; i < entries.size() - latest.size(); ++i) {
        const std::string name = NameOf(entries[i]);
        if (name.rfind("HF", 0) == 0) ++headerFooter;
        EXPECT_TRUE(name.rfind("HF", 0) == 0 || name.rfind("wm", 0) == 0 || otherPageContent.count(name) != 0)
            << name;
    }
    EXPECT_EQ(headerFooter, 17u);
    DWORD running = 0;
    for (const LayoutEntry& e : entries) {
        EXPECT_EQ(e.offset, running) << NameOf(e);
        running += DWORD(e.unitSize) * e.count;
    }
    EXPECT_EQ(store.GetDataSize(), running);

    struct Size {
        const char* feature;
        DWORD bytes;
        BYTE flags;
    };
    const Size sizes[] = {{"JobComment", 128, Kwpf::kTypeStr},
                          {"DraftMark", 0, Kwpf::kTypeBit},
                          {"JobSerial", 4, Kwpf::kTypeDword},
                          {"ColorBalance", 2, Kwpf::kTypeWord | Kwpf::kLayoutFlagPickOne}};
    for (const Size& s : sizes) {
        Kwpf::CFeatureOnDevmode* value = store.FindFeatureValue(s.feature);
        ASSERT_NE(value, nullptr) << s.feature;
        EXPECT_EQ(value->GetSize(), s.bytes) << s.feature;
        EXPECT_EQ(value->GetEntry().flags, s.flags) << s.feature;
    }
}

TEST_F(StoreBaseTest, ValuesAreFoundByTheirWholeName) {
    Kwpf::CPreservation_Temp store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindTemp, area));
    const auto& values = store.GetFeatureValues();
    ASSERT_GT(values.size(), 100u);
    // Every name finds its own value object, and the table is ordered by name, byte by byte.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name(values[i].first);
        EXPECT_EQ(store.FindFeatureValue(name.c_str()), values[i].second) << name;
        if (i > 0) {
            EXPECT_LT(std::string(values[i - 1].first), name);
        }
    }
    // Names that share their first bytes with a feature, or that a feature's name begins, find
    // nothing.
    size_t shared = 0, sharedLong = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const std::string a(values[i - 1].first), b(values[i].first);
        if (a.size() < 8 || b.size() < 8 || a.compare(0, 8, b, 0, 8) != 0) continue;
        ++shared;
        if (a.size() >= 16 && b.size() >= 16 && a.compare(0, 16, b, 0, 16) == 0) ++sharedLong;
        for (const std::string& other : {a.substr(0, 8), a.substr(0, 16), a + "X", a.substr(0, a.size() - 1)}) {
            if (other == b || other == a) continue;
            const bool known =
                std::any_of(values.begin(), values.end(), [&](const auto& row) { return row.first == other; });
            EXPECT_EQ(store.FindFeatureValue(other.c_str()) != nullptr, known) << other;
        }
    }
    EXPECT_GT(shared, 10u);  // the sample has many names that start alike
    EXPECT_GT(sharedLong, 0u);
    EXPECT_EQ(store.FindFeatureValue(""), nullptr);
}

// A caller that asks several stores about one name learns first which store holds it; the
// store then finds that name again at once. A caller's buffer may hold another name by then,
// and the store's rows may have been bound anew.
TEST_F(StoreBaseTest, ANameAHolderFoundIsFoundAgainOnlyByTheSameText) {
    Kwpf::CPreservation_Temp store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindTemp, area));
    const auto& values = store.GetFeatureValues();
    ASSERT_GT(values.size(), 2u);
    const std::string first(values[0].first), second(values[1].first);
    Kwpf::CFeatureOnDevmode* const firstValue = values[0].second;
    Kwpf::CFeatureOnDevmode* const secondValue = values[1].second;

    char buffer[256] = {};
    struct Case {
        std::string asked;
        std::string then;
        Kwpf::CFeatureOnDevmode* expected;
    };
    const Case cases[] = {
        {first, first, firstValue},
        {first, second, secondValue},
        {first, first + "X", nullptr},
        {first, first.substr(0, first.size() - 1), nullptr},
        {first, "", nullptr},
    };
    for (const Case& c : cases) {
        std::strcpy(buffer, c.asked.c_str());
        ASSERT_TRUE(store.HoldsName(Kwpf::CNameProbe(buffer))) << c.asked;
        std::strcpy(buffer, c.then.c_str());
        const bool known = std::any_of(values.begin(), values.end(), [&](const auto& row) { return row.first == c.then; });
        if (c.expected == nullptr && known) continue;  // the sample happens to have that name too
        EXPECT_EQ(store.FindFeatureValue(buffer), c.expected) << c.asked << " then " << c.then;
    }
    EXPECT_FALSE(store.HoldsName(Kwpf::CNameProbe("NoSuchFeatureAnywhere")));

    // Bound to another kind's features, the store holds none of its former names.
    std::strcpy(buffer, first.c_str());
    ASSERT_TRUE(store.HoldsName(Kwpf::CNameProbe(buffer)));
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindDevmode, area));
    Kwpf::CPreservation_Devmode devmode;
    std::vector<BYTE> devmodeArea;
    ASSERT_TRUE(BindStore(devmode, Kwpf::kStoreKindDevmode, devmodeArea));
    const bool kept = devmode.FindFeatureValue(buffer) != nullptr;
    EXPECT_EQ(store.FindFeatureValue(buffer) != nullptr, kept) << buffer;
    EXPECT_EQ(store.HoldsName(Kwpf::CNameProbe(buffer)), kept) << buffer;
}

TEST_F(StoreBaseTest, AFeatureNamedTwiceKeepsItsFirstValueObject) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    Kwpf::CFeatureOnDevmode* header = store.FindFeatureValue("HeaderText");
    ASSERT_NE(header, nullptr);
    const size_t before = store.GetFeatureValues().size();

    // Entries added later: one for a name the store has, one (twice) for a feature it had not.
    Kwpf::DXDNODE feature;
    ASSERT_EQ(description_->FindChildByValue(nullptr, &feature, "*Feature:", "PDLKind"), S_OK);
    Kwpf::LayoutEntry again = header->GetEntry();
    again.offset = 7;
    Kwpf::LayoutEntry first;
    first.node = feature.index;
    first.count = 1;
    first.offset = 3;
    first.unitSize = 4;
    first.flags = Kwpf::kTypeDword;
    Kwpf::LayoutEntry second = first;
    second.offset = 11;
    const Kwpf::LayoutEntry added[] = {again, first, second};
    store.CreateFeatureValues(added, 3);

    EXPECT_EQ(store.FindFeatureValue("HeaderText"), header);
    EXPECT_EQ(header->GetOffset(), store.FindFeatureValue("HeaderText")->GetOffset());
    Kwpf::CFeatureOnDevmode* pdl = store.FindFeatureValue("PDLKind");
    ASSERT_NE(pdl, nullptr);
    EXPECT_EQ(pdl->GetOffset(), 3u);
    const auto& values = store.GetFeatureValues();
    ASSERT_EQ(values.size(), before + 1);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1].first, values[i].first);
    for (const auto& row : values) EXPECT_EQ(store.FindFeatureValue(std::string(row.first).c_str()), row.second);
}

TEST_F(StoreBaseTest, EncryptedFeaturesAreMarkedInTheLayout) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    EXPECT_TRUE(store.FindFeatureValue("SecurePrintPasscode")->IsEncrypted());
    EXPECT_FALSE(store.FindFeatureValue("HeaderText")->IsEncrypted());
    // Description order is kept outside the DEVMODE store.
    std::vector<LayoutEntry> entries = StoredLayout(u"FeatureDataCache_NonDev");
    // The settings stand in the order their files define them: the layout, job, print-margin,
    // watermark-font and colour-balance settings, the settings of the pages and their dialogs
    // among them, then those of the stores. The font record goes with a job. In the DEVMODE the
    // settings kept there later (the page layout, the poster grid, the colour-profile settings,
    // the form overlay name, the pages' own settings) sort after all others, so that older
    // DEVMODEs stay readable.
    ASSERT_EQ(entries.size(), 151u);
    EXPECT_EQ(NameOf(entries[0]), "MailboxNumber");
    EXPECT_EQ(NameOf(entries[1]), "PageLayout");
    EXPECT_EQ(NameOf(entries[2]), "Divide");
    EXPECT_EQ(NameOf(entries[38]), "OutputPaperSize");
    EXPECT_EQ(NameOf(entries[44]), "MonitorICCSetting");
    EXPECT_EQ(NameOf(entries[52]), "JobType");
    EXPECT_EQ(NameOf(entries[58]), "SpecifyMargins");
    EXPECT_EQ(NameOf(entries[70]), "Margins_Bottom");
    EXPECT_EQ(NameOf(entries[71]), "wmLogfont");
    EXPECT_EQ(NameOf(entries[75]), "PosterMode");
    EXPECT_EQ(NameOf(entries[134]), "SpecialPagesSummary");
    EXPECT_EQ(NameOf(entries[136]), "HeaderPosition");
    EXPECT_EQ(NameOf(entries[139]), "ProfileInputImage");
    EXPECT_EQ(NameOf(entries[146]), "FormOverlayName");
    EXPECT_EQ(NameOf(entries[150]), "CreepMarginSize");
}

TEST_F(StoreBaseTest, CachedLayoutIsUsedOnlyWhileTheIdHolds) {
    const DWORD hash = description_->GetSourceHash();
    SetCacheId(hash);
    // A current cache is taken as it is, even an empty one.
    DWORD emptyHeader[2] = {0, 0x00080001};
    PutPrinterData(u"", u"FeatureDataCache_Devmode", REG_BINARY, emptyHeader, 8);
    {
        Kwpf::CPreservation_Devmode store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindDevmode, area));
        EXPECT_EQ(store.GetDataSize(), 0u);
        EXPECT_TRUE(store.GetFeatureValues().empty());
    }
    // Another id: the layout is built again and stored again.
    SetCacheId(hash + 1);
    Kwpf::CPreservation_Devmode store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindDevmode, area));
    EXPECT_GT(store.GetDataSize(), 0u);
    EXPECT_EQ(StoredLayout(u"FeatureDataCache_Devmode").size(), store.GetFeatureValues().size());
}

TEST_F(StoreBaseTest, StoreWithoutFeaturesStoresTheHeaderOnly) {
    // The KW-P2000 description has none of the plug-in's stored features.
    KwTest::InstallSamplePrinter(u"KW Plain", "KW-P2000");
    std::u16string name = u"KW Plain";
    HANDLE plain = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &plain, nullptr));
    opened_.push_back(plain);
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(plain);
    ASSERT_NE(description, nullptr);
    DWORD id = description->GetSourceHash();
    for (int pass = 0; pass < 2; ++pass) {
        Kwpf::CPreservation_NonDev store;
        const auto& words = Kwpf::GetStoreKindWords(Kwpf::kStoreKindNonDev);
        ASSERT_TRUE(store.Bind(description, plain, words.oemDataType, nullptr, nullptr, true));
        EXPECT_EQ(store.GetDataSize(), 0u);
        DWORD needed = 0, type = 0;
        std::vector<BYTE> raw(64);
        ASSERT_EQ(GetPrinterDataExW(plain, u"PrinterDriverData", u"FeatureDataCache_NonDev", &type, raw.data(), 64,
                                    &needed),
                  DWORD(ERROR_SUCCESS));
        EXPECT_EQ(needed, 8u);
        // The second pass reads the cache back.
        SetPrinterDataExW(plain, u"PrinterDriverData", u"FeatureDataCache_ID", REG_BINARY,
                          reinterpret_cast<LPBYTE>(&id), 4);
    }
}

TEST_F(StoreBaseTest, OldLayoutsAreImportedByFeatureName) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    std::vector<std::u16string> names = {Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("HeaderPosition")),
                                         Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("FeatureThatIsGone")),
                                         Kwpf::Utf8ToWString(Kwpf::ScrambleToBase64("HeaderText"))};

    // Legacy form: 32-byte records {.., type, unit, count, offset, pick-one, encrypted, ..}.
    std::vector<BYTE> legacy(3 * 32, 0);
    auto record = [&legacy](int i, DWORD type, DWORD unit, DWORD count, DWORD offset, BYTE pick) {
        BYTE* r = legacy.data() + i * 32;
        std::memcpy(r + 12, &type, 4);
        std::memcpy(r + 16, &unit, 4);
        std::memcpy(r + 20, &count, 4);
        std::memcpy(r + 24, &offset, 4);
        r[28] = pick;
    };
    legacy[0] = 1;  // a first word that is not 0 marks the legacy form
    record(0, Kwpf::kTypeByte, 1, 1, 0, 1);
    record(1, Kwpf::kTypeDword, 4, 1, 1, 0);
    record(2, Kwpf::kTypeStr, 2, 8, 5, 0);
    ASSERT_TRUE(store.ImportOldLayout(description_, names, legacy.data(), static_cast<DWORD>(legacy.size())));
    EXPECT_EQ(store.GetOldDataSize(), 21u);
    const auto& old = store.GetOldFeatureValues();
    ASSERT_EQ(old.size(), 2u);  // the feature that is gone is skipped

    std::vector<BYTE> oldData(21, 0);
    oldData[0] = 2;  // "Bottom"
    const char16_t text[] = u"Old";
    std::memcpy(oldData.data() + 5, text, sizeof(text));
    const char* read = nullptr;
    ASSERT_TRUE(old.at(u"HeaderPosition")->GetValueText(oldData.data(), &read));
    EXPECT_STREQ(read, "Bottom");
    ASSERT_TRUE(old.at(u"HeaderText")->GetValueText(oldData.data(), &read));
    EXPECT_STREQ(read, "Old");

    // A record count that differs from the name count is refused.
    names.pop_back();
    EXPECT_FALSE(store.ImportOldLayout(description_, names, legacy.data(), static_cast<DWORD>(legacy.size())));

    // Header form: 12-byte entries after the 8-byte header.
    std::vector<BYTE> current(8 + 12, 0);
    current[4] = 1;
    current[6] = 8;
    LayoutEntry entry;
    entry.count = 1;
    entry.offset = 3;
    entry.unitSize = 1;
    entry.flags = Kwpf::kTypeByte | Kwpf::kLayoutFlagPickOne;
    std::memcpy(current.data() + 8, &entry, 12);
    std::vector<std::u16string> one = {names[0]};
    ASSERT_TRUE(store.ImportOldLayout(description_, one, current.data(), static_cast<DWORD>(current.size())));
    EXPECT_EQ(store.GetOldDataSize(), 4u);
    ASSERT_EQ(store.GetOldFeatureValues().size(), 1u);
}

TEST_F(StoreBaseTest, LoadCodesDecideWhenStatesReset) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    EXPECT_EQ(store.GetValueState("NotAFeature"), Kwpf::kValueNotLoaded);
    store.Load(printer_, 0, 1);

    struct Step {
        int code;
        int stateAfter;  // of a value changed before the load
    };
    const Step steps[] = {{0, Kwpf::kValueChanged},  // same code: kept
                          {9, Kwpf::kValueChanged},  // keep
                          {1, Kwpf::kValueNotLoaded},
                          {2, Kwpf::kValueNotLoaded},  // a saved setting is always read again
                          {4, Kwpf::kValueNotLoaded}};
    for (const Step& s : steps) {
        ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "Changed"), S_OK);
        EXPECT_EQ(store.GetValueState("HeaderText"), Kwpf::kValueChanged);
        store.Load(printer_, s.code, 1);
        EXPECT_EQ(store.GetValueState("HeaderText"), s.stateAfter) << "code " << s.code;
        store.Load(printer_, s.code, 1);
    }
    store.Load(printer_, 2, 1);
    store.Load(printer_, 2, 1);  // code 2 twice still resets
    EXPECT_EQ(store.GetValueState("HeaderText"), Kwpf::kValueNotLoaded);
    EXPECT_EQ(store.SetValue(nullptr, "NotAFeature", "x"), E_FAIL);
    EXPECT_EQ(store.SetValue(nullptr, "HeaderPosition", "Middle"), E_FAIL);
}

TEST_F(StoreBaseTest, SourceMarkerTurnsLaterValuesIntoDefaults) {
    PutPrinterString(u"NonDev", u"HeaderText", u"Stored");
    PutPrinterString(u"NonDev", u"HeaderPosition", u"Bottom");
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.Load(printer_, 0, 8);
    EXPECT_EQ(store.GetSourceMarker(), 3);
    std::string text;
    ASSERT_EQ(store.GetValue(nullptr, "HeaderText", text), S_OK);
    EXPECT_EQ(text, "Stored");
    EXPECT_EQ(store.GetValueState("HeaderText"), Kwpf::kValueStored);
    EXPECT_EQ(store.GetSourceMarker(), 1);
    ASSERT_EQ(store.GetValue(nullptr, "SecurePrintPasscode", text), S_OK);  // absent: its default
    EXPECT_EQ(store.GetSourceMarker(), 0);
    EXPECT_EQ(store.GetValueState("SecurePrintPasscode"), Kwpf::kValueDefault);
    ASSERT_EQ(store.GetValue(nullptr, "HeaderPosition", text), S_OK);
    EXPECT_EQ(text, "Bottom");
    EXPECT_EQ(store.GetValueState("HeaderPosition"), Kwpf::kValueDefault);
}

TEST_F(StoreBaseTest, SecretsAreStoredScrambledAndReadBackPlain) {
    {
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
        store.Load(printer_, 0, 1);
        ASSERT_EQ(store.SetValue(nullptr, "SecurePrintPasscode", "4711"), S_OK);
        EXPECT_TRUE(store.Save(printer_, 0));
    }
    std::u16string stored;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"NonDev", u"SecurePrintPasscode", stored));
    EXPECT_NE(stored, u"4711");
    EXPECT_EQ(Kwpf::WStringToUtf8(stored), Kwpf::ScrambleToBase64("4711"));

    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.Load(printer_, 0, 1);
    std::string text;
    ASSERT_EQ(store.GetValue(nullptr, "SecurePrintPasscode", text), S_OK);
    EXPECT_EQ(text, "4711");
}

TEST_F(StoreBaseTest, DocumentPropertiesFileIsHexEncoded) {
    std::u16string file = Kwpf::CreateDriverDocPropFile();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(Kwpf::IsDriverDocPropFile(file));
    {
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
        store.SetProperty(u"DocPropFileName", file);
        store.Load(printer_, 4, 3);
        ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "Ab"), S_OK);
        ASSERT_EQ(store.SetValue(nullptr, "SpecialPagesSummary", "0102ff"), S_OK);
        EXPECT_TRUE(store.Save(printer_, 4));
    }
    const std::u16string section = u"NonDev";
    EXPECT_EQ(ReadIni(file, section, Kwpf::HexEncodeWide(u"HeaderText")), u"00410062");
    // A byte array is already hexadecimal text and goes in unchanged (the whole slot).
    std::u16string pages = ReadIni(file, section, Kwpf::HexEncodeWide(u"SpecialPagesSummary"));
    EXPECT_EQ(pages.substr(0, 6), u"0102ff");
    EXPECT_EQ(pages.size(), 2u * 8283u);  // the sample's special-pages slot
    EXPECT_EQ(ReadIni(file, section, Kwpf::HexEncodeWide(u"HeaderPosition")), Kwpf::HexEncodeWide(u"Top"));

    // Read back; a key that is missing ("NoData") falls to per-user values and printer data.
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), Kwpf::HexEncodeWide(u"HeaderPosition").c_str(), nullptr,
                                           file.c_str()));
    PutPrinterString(u"NonDev", u"HeaderPosition", u"Bottom");
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.SetProperty(u"DocPropFileName", file);
    store.Load(printer_, 4, 3);
    std::string text;
    ASSERT_EQ(store.GetValue(nullptr, "HeaderText", text), S_OK);
    EXPECT_EQ(text, "Ab");
    ASSERT_EQ(store.GetValue(nullptr, "SpecialPagesSummary", text), S_OK);
    EXPECT_EQ(text.substr(0, 8), "0102ff00");
    ASSERT_EQ(store.GetValue(nullptr, "HeaderPosition", text), S_OK);
    EXPECT_EQ(text, "Bottom");
}

TEST_F(StoreBaseTest, DocumentPropertiesFileOfAnotherOriginIsNeverUsed) {
    // A DEVMODE from a document may name any file; it is neither read nor written.
    const std::u16string foreign = u"C:\\Users\\Public\\Documents\\kwsettings.ini";
    const std::u16string section = u"NonDev";
    std::filesystem::create_directories(std::filesystem::path(KwPlat::MapPath(foreign)).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), Kwpf::HexEncodeWide(u"HeaderText").c_str(),
                                           Kwpf::HexEncodeWide(u"Foreign").c_str(), foreign.c_str()));
    const std::u16string tricky = u"C:\\Windows\\Temp\\..\\..\\Users\\Public\\Documents\\kwsettings.ini";
    for (const std::u16string& path : {foreign, tricky}) {
        EXPECT_FALSE(Kwpf::IsDriverDocPropFile(path));
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
        store.SetProperty(u"DocPropFileName", path);
        store.Load(printer_, 4, 3);
        std::string text;
        ASSERT_EQ(store.GetValue(nullptr, "HeaderText", text), S_OK);
        EXPECT_EQ(text, "Header");  // the default, not the foreign file's value
        ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "Mine"), S_OK);
        EXPECT_TRUE(store.Save(printer_, 4));
        std::u16string used;
        ASSERT_TRUE(store.GetProperty(u"DocPropFileName", used));
        EXPECT_NE(used, path);
        EXPECT_TRUE(Kwpf::IsDriverDocPropFile(used));
        EXPECT_EQ(ReadIni(used, section, Kwpf::HexEncodeWide(u"HeaderText")), Kwpf::HexEncodeWide(u"Mine"));
    }
    EXPECT_EQ(ReadIni(foreign, section, Kwpf::HexEncodeWide(u"HeaderText")), Kwpf::HexEncodeWide(u"Foreign"));
}

// Gives the protected helpers a public face.
class OpenStore : public Kwpf::CPreservation_NonDev {};

TEST_F(StoreBaseTest, MaskedBinaryValuesRoundTrip) {
    OpenStore store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    const BYTE data[5] = {0x00, 0x01, Kwpf::kPackageMask, 0x7F, 0xFF};
    ASSERT_TRUE(store.WriteMaskedBinary(u"DriverSettings", u"Package", data, 5));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(RawPrinterData(u"DriverSettings", u"Package", type, raw));
    ASSERT_EQ(raw.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(raw[i], BYTE(data[i] ^ Kwpf::kPackageMask));
    }
    BYTE back[5] = {};
    DWORD size = 5;
    ASSERT_TRUE(store.ReadMaskedBinary(u"DriverSettings", u"Package", size, back));
    EXPECT_EQ(std::memcmp(back, data, 5), 0);
    DWORD other = 4;
    EXPECT_FALSE(store.ReadMaskedBinary(u"DriverSettings", u"Package", other, back));
    EXPECT_FALSE(store.ReadMaskedBinary(u"DriverSettings", u"Missing", size, back));
    EXPECT_FALSE(store.WriteMaskedBinary(u"DriverSettings", u"Empty", data, 0));
}

TEST_F(StoreBaseTest, FailedWritesAreReportedAndKeepThePreviousValue) {
    {
        Kwpf::CPreservation_NonDev store;
        std::vector<BYTE> area;
        ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
        store.Load(printer_, 0, 1);
        ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "First"), S_OK);
        ASSERT_TRUE(store.Save(printer_, 0));
        // A handle that is no longer open cannot write.
        HANDLE gone = nullptr;
        std::u16string name = KwStoreTest::kPrinterName;
        ASSERT_TRUE(OpenPrinterW(name.data(), &gone, nullptr));
        ClosePrinter(gone);
        ASSERT_EQ(store.SetValue(nullptr, "HeaderText", "Second"), S_OK);
        EXPECT_FALSE(store.Save(gone, 0));
    }
    std::u16string stored;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"NonDev", u"HeaderText", stored));
    EXPECT_EQ(stored, u"First");

    // A document-properties file that cannot be written.
    std::u16string folder = Kwpf::CreateDriverDocPropFile();
    ASSERT_FALSE(folder.empty());
    std::filesystem::path host(KwPlat::MapPath(folder));
    std::filesystem::remove(host);
    std::filesystem::create_directory(host);
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    store.SetProperty(u"DocPropFileName", folder);
    store.Load(printer_, 4, 3);
    EXPECT_FALSE(store.Save(printer_, 4));
}

}  // namespace
