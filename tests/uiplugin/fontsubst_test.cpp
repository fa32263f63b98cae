// TrueType font substitution: the Unidrv table in printer data, its name mapping, the default
// table, and the PostScript font lists from the screen and the printer's information context.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "fonts/fontsubst.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

const std::u16string kFontsubstPrinter = u"KW Font Printer";
const std::u16string kNoSubstitution = u"Download as Soft Font";

// A device model manager that answers the font calls from tables.
class FontManager : public Kwpf::CDeviceModelMgr {
public:
    // One row of the font table. The row order is the order EnumDeviceFonts reports, and an empty
    // displayName or xfmName makes GetDeviceFontAttribute fail for that attribute.
    struct Font {
        std::string key;
        std::u16string displayName;  // empty: the font has none
        std::string xfmName;         // empty: the font has none
        std::list<std::u16string> substitutes;
    };
    std::vector<Font> fonts;
    // False makes GetFeatureDisplayNameW fail. Tests may flip it after the object under test
    // exists, since the text is asked for again at each GetSubstitution of a missing face.
    bool hasNoSubstitutionText = true;
    // Holds the PluginType option, which decides the class CreateFontSubstitute builds, next to
    // ordinary features that Save reads and writes back.
    std::map<std::string, std::string> options;
    std::map<std::u16string, std::u16string> coreTable;  // the PostScript core's table
    // A log in call order. The options map alone could not show that a feature was set again to
    // the value it already had.
    std::vector<std::string> setOptions;

    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        if (feature != Kwpf::kDontSubstitute || !hasNoSubstitutionText) return false;
        name = kNoSubstitution;
        return true;
    }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = options.find(feature);
        if (it == options.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        setOptions.push_back(feature + "=" + option);
        options[feature] = option;
        return S_OK;
    }
    HRESULT EnumFeaturesList(std::list<std::string>& features) override {
        // The order matters to the Save test. Duplex has a keyword map but type 1, Resolution has
        // type 2 but no map, so Collate, the last, is the first feature that meets both
        // conditions.
        features = {"Duplex", "Resolution", "Collate"};
        return S_OK;
    }
    DWORD GetFeatureTypeOf(const std::string& feature) override { return feature == "Duplex" ? 1 : 2; }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        values.clear();
        if (attribute == "*PPDKeywordMap:" && feature != "Resolution") values.push_back("Map");
        return S_OK;
    }
    HRESULT EnumDeviceFonts(std::vector<std::string>& keys) override {
        for (const Font& f : fonts) keys.push_back(f.key);
        return S_OK;
    }
    HRESULT GetSubstFontList(const std::string& key, std::list<std::u16string>& faces) override {
        for (const Font& f : fonts)
            if (f.key == key) faces = f.substitutes;
        return S_OK;
    }
    // The pointers handed out lead into the strings of fonts, so they hold until that row is
    // changed. The size is in bytes and counts the terminator: "KW Mincho" gives (9 + 1) * 2 = 20,
    // the ASCII "KWMINCHO.XFM" gives 13.
    HRESULT GetDeviceFontAttribute(PCSTR key, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) override {
        for (const Font& f : fonts) {
            if (f.key != key) continue;
            if (std::string(attribute) == "DisplayName" && !f.displayName.empty()) {
                *type = kADT_UNICODE;
                *data = reinterpret_cast<const BYTE*>(f.displayName.c_str());
                *size = static_cast<DWORD>((f.displayName.size() + 1) * 2);
                return S_OK;
            }
            if (std::string(attribute) == "*XFMName:" && !f.xfmName.empty()) {
                *type = kADT_ASCII;
                *data = reinterpret_cast<const BYTE*>(f.xfmName.c_str());
                *size = static_cast<DWORD>(f.xfmName.size() + 1);
                return S_OK;
            }
        }
        return E_FAIL;
    }
    // A face without an entry is still S_OK with a null device font. A caller has to test the
    // pointer, not the result.
    HRESULT GetFontSubstitution(PCWSTR face, PCWSTR* deviceFont) override {
        auto it = coreTable.find(face);
        *deviceFont = it == coreTable.end() ? nullptr : it->second.c_str();
        return S_OK;
    }
    // A null device font removes the entry, while an empty string would be stored as one. The
    // PostScript test relies on this difference when it expects coreTable to be empty.
    HRESULT SetFontSubstitution(PCWSTR face, PCWSTR deviceFont) override {
        if (deviceFont) {
            coreTable[face] = deviceFont;
        } else {
            coreTable.erase(face);
        }
        return S_OK;
    }
};

// The bytes of a table value: each string with its terminator, then one more zero unit.
std::vector<BYTE> TableBytes(const std::vector<std::u16string>& strings) {
    // {"Arial", "KWGOTHIC.XFM"} becomes 12 + 26 + 2 = 40 bytes. An empty string in a device name
    // position also adds a single zero unit, so a zero unit ends the table just where a face name
    // is due.
    std::vector<BYTE> bytes;
    for (const std::u16string& s : strings) {
        const auto* b = reinterpret_cast<const BYTE*>(s.c_str());
        bytes.insert(bytes.end(), b, b + (s.size() + 1) * 2);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Opens a sample printer and connects the object under test to manager_ through dm_. The Unidrv
// tests work on NewUni and compare the bytes in printer data, and the PostScript tests use the
// factory and look at what reached manager_. dm_ is declared after manager_, so it is destroyed
// while the manager it points to still exists.
class FontSubstTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kFontsubstPrinter, "KW-MF4500"));
        // OpenPrinterW takes a writable name, hence the copy of the constant.
        std::u16string name = kFontsubstPrinter;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        manager_.fonts = {
            {"KWMincho", u"KW Mincho", "KWMINCHO.XFM", {u"DejaVu Serif", u"Not Installed Face"}},
            {"KWGothic", u"KW Gothic", "KWGOTHIC.XFM", {u"DejaVu Sans"}},
            {"KWSymbol", u"KW Symbol", "", {}},
        };
        dm_.SetDeviceModelMgr(&manager_);
    }
    void TearDown() override {
        // The face lists the tests set belong to the platform layer, not to this fixture.
        // InstalledDejaVuFacesAreEnumerated sets no list and needs the installed faces back.
        KwPlat::ResetFonts();
        // TearDown also runs when an assertion in SetUp failed, and then the handle may still be
        // null.
        if (printer_) ClosePrinter(printer_);
    }

    // EnumFonts runs before the object is handed out, so each test starts with the device fonts of
    // manager_ as they are at that moment.
    std::unique_ptr<Kwpf::CFontSubstituteUni> NewUni() {
        auto object = std::make_unique<Kwpf::CFontSubstituteUni>(&dm_, printer_);
        object->EnumFonts();
        return object;
    }
    // The result of the read is ignored on purpose: a missing value comes back as an empty vector,
    // which differs from the two zero bytes of a saved empty table.
    std::vector<BYTE> StoredTable() {
        std::vector<BYTE> bytes;
        Kwpf::GetPrinterDataBinary(printer_, u"", Kwpf::kFontSubTableValue, bytes);
        return bytes;
    }
    DWORD StoredSize() {
        DWORD size = 0;
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. A
        // missing size is reported as a failure and read as 0.
        EXPECT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"", Kwpf::kFontSubTableSizeValue, size));
        return size;
    }

    HANDLE printer_ = nullptr;
    FontManager manager_;
    Kwpf::CDataMgr dm_;
};

TEST_F(FontSubstTest, EmptyUnidrvTableIsSavedAsOneEmptyFace) {
    auto fonts = NewUni();
    fonts->Save();
    // No pairs are written, just the closing empty face: one zero unit, two bytes.
    EXPECT_EQ(StoredTable(), (std::vector<BYTE>{0, 0}));
    EXPECT_EQ(StoredSize(), 2u);
}

TEST_F(FontSubstTest, UnidrvTableIsStoredInKeyOrderWithXfmNames) {
    auto fonts = NewUni();
    ASSERT_EQ(fonts->SetSubstitution(u"Times", u"KW Mincho"), S_OK);
    ASSERT_EQ(fonts->SetSubstitution(u"Arial", u"KW Gothic"), S_OK);
    ASSERT_EQ(fonts->SetSubstitution(u"Symbol", u"KW Symbol"), S_OK);  // no XFM name
    fonts->Save();
    // The faces were added as Times, Arial, Symbol and are stored sorted. Symbol keeps its place
    // with an empty device name, so the pairs after it stay aligned. The size is 12 + 26 + 14 + 2
    // + 12 + 26 + 2 = 94 bytes.
    const std::vector<BYTE> expected =
        TableBytes({u"Arial", u"KWGOTHIC.XFM", u"Symbol", u"", u"Times", u"KWMINCHO.XFM"});
    EXPECT_EQ(StoredTable(), expected);
    EXPECT_EQ(StoredSize(), expected.size());
}

TEST_F(FontSubstTest, NoSubstitutionTextRemovesTheEntryAndAnswersMissingFaces) {
    auto fonts = NewUni();
    fonts->SetSubstitution(u"Arial", u"KW Gothic");
    // The display text of "no substitution" is not stored as a device font; it erases the entry
    // made one line above.
    fonts->SetSubstitution(u"Arial", kNoSubstitution);
    Kwpf::FontSubstTable table;
    fonts->GetTable(table);
    EXPECT_TRUE(table.empty());
    std::u16string device;
    // The result is a length-like flag here, not an HRESULT: 1 when the answer is the "no
    // substitution" text, 0 when there is no text to give and the name comes back empty.
    EXPECT_EQ(fonts->GetSubstitution(u"Arial", device), 1);
    EXPECT_EQ(device, kNoSubstitution);
    manager_.hasNoSubstitutionText = false;
    EXPECT_EQ(fonts->GetSubstitution(u"Arial", device), 0);
    EXPECT_EQ(device, u"");
}

TEST_F(FontSubstTest, LoadMapsXfmNamesBackAndKeepsEntriesInMemory) {
    // A stored XFM name that no device font has any longer loads with an empty display name; a
    // face already in the memory table keeps its value.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinary(
        printer_, u"", Kwpf::kFontSubTableValue,
        TableBytes({u"Arial", u"KWGOTHIC.XFM", u"Courier", u"GONE.XFM", u"Times", u"KWGOTHIC.XFM"})));
    auto fonts = NewUni();
    // Set before Load on purpose: the stored table maps Times to KWGOTHIC.XFM, and the entry in
    // memory has to win over it.
    fonts->SetSubstitution(u"Times", u"KW Mincho");
    fonts->Load();
    Kwpf::FontSubstTable table;
    fonts->GetTable(table);
    const Kwpf::FontSubstTable expected = {{u"Arial", u"KW Gothic"}, {u"Courier", u""}, {u"Times", u"KW Mincho"}};
    EXPECT_EQ(table, expected);
}

TEST_F(FontSubstTest, LoadStopsAtTruncatedOrOddValues) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        Kwpf::FontSubstTable expected;
    };
    std::vector<BYTE> cut = TableBytes({u"Arial", u"KWGOTHIC.XFM", u"Times", u"KWMINCHO.XFM"});
    // The table has 78 bytes and the second device name starts at offset 50. Cutting 8 bytes
    // removes the closing unit, the terminator and "FM", which leaves "KWMINCHO.X" without an end.
    // The pair is dropped whole, and the complete pair before it stays.
    cut.resize(cut.size() - 8);  // the second device name runs past the end
    std::vector<BYTE> odd = TableBytes({u"Arial", u"KWGOTHIC.XFM"});
    odd.pop_back();
    odd.pop_back();
    // The value is now 39 bytes long: 38 for a complete pair and one byte that cannot form a
    // UTF-16 unit.
    odd.push_back(0x41);  // no closing empty face, one odd byte
    std::vector<BYTE> faceOnly = {'A', 0, 'B', 0};  // a face without terminator
    const std::vector<Case> cases = {
        {"cut", cut, {{u"Arial", u"KW Gothic"}}},
        {"odd", odd, {{u"Arial", u"KW Gothic"}}},
        {"faceOnly", faceOnly, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"", Kwpf::kFontSubTableValue, c.bytes));
        // A new object for each case, because Load keeps entries already in memory and a reused
        // one would carry Arial into the next case.
        auto fonts = NewUni();
        fonts->Load();
        Kwpf::FontSubstTable table;
        fonts->GetTable(table);
        EXPECT_EQ(table, c.expected);
    }
}

TEST_F(FontSubstTest, DefaultTableTakesInstalledFacesAndIsSaved) {
    KwPlat::SetTrueTypeFaces(std::vector<KwPlat::TrueTypeFace>{
        {u"DejaVu Sans", u"DejaVu Sans"}, {u"DejaVu Serif", u"DejaVu Serif"}, {u"DejaVu Serif", u"DejaVu Serif Bold"}});
    auto fonts = NewUni();
    std::vector<std::u16string> trueType;
    ASSERT_EQ(fonts->GetTrueTypeFonts(trueType), S_OK);
    // The second string of each pair is listed, so the two faces that share a first string both
    // appear.
    EXPECT_EQ(trueType, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Serif Bold"}));
    fonts->BuildDefaultTable();
    Kwpf::FontSubstTable table;
    fonts->GetTable(table);
    // "Not Installed Face" gets no entry because no TrueType face has that name, and the bold face
    // gets none because no device font lists it as a substitute.
    const Kwpf::FontSubstTable expected = {{u"DejaVu Sans", u"KW Gothic"}, {u"DejaVu Serif", u"KW Mincho"}};
    EXPECT_EQ(table, expected);
    // Save was not called by the test; BuildDefaultTable has written the value itself.
    EXPECT_EQ(StoredTable(), TableBytes({u"DejaVu Sans", u"KWGOTHIC.XFM", u"DejaVu Serif", u"KWMINCHO.XFM"}));
}

TEST_F(FontSubstTest, EmptyDefaultTableIsNotSaved) {
    KwPlat::SetTrueTypeFaces(std::vector<KwPlat::TrueTypeFace>{{u"Other", u"Other"}});
    auto fonts = NewUni();
    fonts->BuildDefaultTable();
    // Nothing matches "Other", so the table stays empty and no value is written, unlike an
    // explicit Save, which would leave two zero bytes.
    EXPECT_TRUE(StoredTable().empty());
}

TEST_F(FontSubstTest, NoTrueTypeFacesIsAFailure) {
    KwPlat::SetTrueTypeFaces(std::vector<KwPlat::TrueTypeFace>{});
    auto fonts = NewUni();
    std::vector<std::u16string> trueType{u"kept"};
    EXPECT_EQ(fonts->GetTrueTypeFonts(trueType), E_FAIL);
    // On failure the caller's list is left as it was, neither cleared nor extended.
    EXPECT_EQ(trueType, std::vector<std::u16string>{u"kept"});
}

TEST_F(FontSubstTest, InstalledDejaVuFacesAreEnumerated) {
    auto fonts = NewUni();
    std::vector<std::u16string> trueType;
    ASSERT_EQ(fonts->GetTrueTypeFonts(trueType), S_OK);
    // Searched for rather than compared as a whole, since the host may have other faces installed.
    EXPECT_NE(std::find(trueType.begin(), trueType.end(), u"DejaVu Sans"), trueType.end());
    EXPECT_NE(std::find(trueType.begin(), trueType.end(), u"DejaVu Sans Bold"), trueType.end());
}

TEST_F(FontSubstTest, UnidrvDeviceFontsNeedDisplayNames) {
    auto fonts = NewUni();
    std::vector<std::u16string> list;
    ASSERT_EQ(fonts->GetDeviceFonts(list), S_OK);
    // The "no substitution" text comes first, then the fonts in enumeration order. A missing XFM
    // name does not keep KW Symbol out.
    EXPECT_EQ(list, (std::vector<std::u16string>{kNoSubstitution, u"KW Mincho", u"KW Gothic", u"KW Symbol"}));
    manager_.fonts[1].displayName.clear();
    EXPECT_EQ(fonts->GetDeviceFonts(list), E_FAIL);
    // The list is rebuilt, not appended to, and the walk ends at the first font without a display
    // name. KW Symbol has one but comes after the failing font.
    EXPECT_EQ(list, (std::vector<std::u16string>{kNoSubstitution, u"KW Mincho"}));
}

TEST_F(FontSubstTest, PostScriptDeviceFontsLeaveOutTrueTypeAndOpenTypeFaces) {
    KwPlat::SetTrueTypeFaces(std::vector<KwPlat::TrueTypeFace>{{u"DejaVu Sans", u"DejaVu Sans"}});
    // Each row tests one condition. Minion Pro is dropped for its OpenType flag, Arial TT for its
    // TrueType bit although the device bit is set too, and Raster because it has no device bit.
    // Helvetica Narrow shows that the second name is the one listed.
    KwPlat::SetPrinterDeviceFonts(kFontsubstPrinter, {
                                                {u"Courier", u"Courier", DEVICE_FONTTYPE, 0},
                                                {u"Helvetica", u"Helvetica Narrow", DEVICE_FONTTYPE, 0},
                                                {u"Minion", u"Minion Pro", DEVICE_FONTTYPE, NTM_PS_OPENTYPE},
                                                {u"Arial TT", u"Arial TT", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE, 0},
                                                {u"Raster", u"Raster", RASTER_FONTTYPE, 0},
                                            });
    // Has to be set before the factory call, which picks the class from this option.
    manager_.options["PluginType"] = "PScript";
    std::unique_ptr<Kwpf::CFontSubstitute> fonts(Kwpf::CreateFontSubstitute(&dm_, printer_));
    auto* ps = dynamic_cast<Kwpf::CFontSubstitutePS*>(fonts.get());
    ASSERT_NE(ps, nullptr);
    std::vector<std::u16string> list;
    ASSERT_EQ(fonts->GetDeviceFonts(list), S_OK);
    EXPECT_EQ(list, (std::vector<std::u16string>{kNoSubstitution, u"Courier", u"Helvetica Narrow"}));
    std::vector<std::u16string> trueType;
    ASSERT_EQ(fonts->GetTrueTypeFonts(trueType), S_OK);
    EXPECT_EQ(trueType, std::vector<std::u16string>{u"DejaVu Sans"});
}

TEST_F(FontSubstTest, PostScriptTableGoesThroughTheCore) {
    manager_.options["PluginType"] = "PScript";
    std::unique_ptr<Kwpf::CFontSubstitute> fonts(Kwpf::CreateFontSubstitute(&dm_, printer_));
    ASSERT_EQ(fonts->SetSubstitution(u"Arial", u"Helvetica"), S_OK);
    std::u16string device;
    ASSERT_EQ(fonts->GetSubstitution(u"Arial", device), S_OK);
    EXPECT_EQ(device, u"Helvetica");
    // The text of "no substitution" and an empty name both clear the core's entry.
    for (const std::u16string& none : {kNoSubstitution, std::u16string()}) {
        // Set again in each pass, so that the empty table below is the work of this pass's value
        // and not of the one before.
        fonts->SetSubstitution(u"Arial", u"Helvetica");
        fonts->SetSubstitution(u"Arial", none);
        EXPECT_TRUE(manager_.coreTable.empty());
        // A missing entry gives S_OK and an empty name here, where the Unidrv class would answer
        // with the "no substitution" text.
        ASSERT_EQ(fonts->GetSubstitution(u"Arial", device), S_OK);
        EXPECT_EQ(device, u"");
    }
    // Save sets the first mapped feature of type 2 again, and only that one.
    manager_.options["Collate"] = "On";
    fonts->Save();
    EXPECT_EQ(manager_.setOptions, std::vector<std::string>{"Collate=On"});
}

TEST_F(FontSubstTest, FactoryChoosesUnidrvForAnyOtherPlugInType) {
    manager_.options["PluginType"] = "Unidrv";
    std::unique_ptr<Kwpf::CFontSubstitute> fonts(Kwpf::CreateFontSubstitute(&dm_, printer_));
    EXPECT_NE(dynamic_cast<Kwpf::CFontSubstituteUni*>(fonts.get()), nullptr);
}

}  // namespace
