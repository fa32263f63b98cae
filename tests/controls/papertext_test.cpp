// The texts of the paper a printer reports in its trays: custom sizes in millimetres and inches,
// bracket parts removed unless two trays would look alike, feed directions by the device's
// convention, paper types with their weight part removed, custom names, and reports that cannot
// be shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/papertext.h"
#include "model/datamgr.h"
#include "testmachine.h"

namespace {

// Settings, display names and strings as maps.
class PaperDataMgr : public Kwpf::CDataMgr {
public:
    std::map<std::string, std::string> settings;
    std::map<std::string, std::u16string> wide;
    std::map<std::pair<std::string, std::string>, std::u16string> names;
    std::map<std::string, std::u16string> sizeBases;  // "DisplayNameBase" of paper sizes
    std::map<UINT, std::u16string> strings;
    std::string units = "Millimeter";

    HRESULT GetOptionString(const std::string& f, std::string& v) override {
        auto it = settings.find(f);
        if (it == settings.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& f, std::u16string& v) override {
        auto it = wide.find(f);
        if (it == wide.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    // Succeeds even for a pair without an entry and hands out the text "unknown". The functions
    // under test must take that text as no name, which the Plain row below relies on.
    bool GetOptionDisplayNameW(const std::string& f, const std::string& o, std::u16string& n) override {
        auto it = names.find({f, o});
        n = it == names.end() ? u"unknown" : it->second;
        return true;
    }
    // Answers for the DisplayNameBase of PaperSize alone. The data points into the map's own
    // string, so it holds only until that entry changes, and the size counts bytes without the
    // closing zero: "A4" gives 4.
    HRESULT GetOptionAttribute(PCSTR f, PCSTR o, PCSTR a, DWORD* type, const BYTE** data, DWORD* size) override {
        auto it = sizeBases.find(o);
        if (std::string(f) != "PaperSize" || std::string(a) != "DisplayNameBase" || it == sizeBases.end()) return E_FAIL;
        *type = 0;
        *data = reinterpret_cast<const BYTE*>(it->second.c_str());
        *size = static_cast<DWORD>(it->second.size() * sizeof(char16_t));
        return S_OK;
    }
    // Empty units stand for a device whose units cannot be read. The value is appended, so what
    // the caller's list already holds stays.
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a, std::vector<std::string>& v) override {
        if (f != "Units" || a != "DefaultOption" || units.empty()) return E_FAIL;
        v.push_back(units);
        return S_OK;
    }
    bool LoadString(UINT id, std::u16string& text) override {
        auto it = strings.find(id);
        if (it == strings.end()) return false;
        text = it->second;
        return true;
    }
};

// Each test gets a fresh data manager filled by SetUp, but within one test the settings stay from
// call to call, so a row must overwrite or erase what the row before it left.
class PaperTexts : public KwTest::MachineTest {
protected:
    void SetUp() override {
        dm.strings = {{35089, u"Long Edge"}, {35090, u"Short Edge"}, {35091, u"()"}, {35092, u"()"}};
        dm.sizeBases = {{"A4", u"A4 (210 x 297 mm)"}, {"Letter", u"Letter (8.5 x 11 in)"}, {"Odd", u"unknown"}};
        dm.names[{"PaperType", "Heavy"}] = u"Heavy (106-169gsm)";
        dm.names[{"PaperType", "Labels"}] = u"Labels (Front)";
        dm.names[{"PaperType", "Custom1"}] = u"Custom Type 1";
        dm.names[{"PaperColor", "Ivory"}] = u"Ivory (Cream)";
        dm.wide["Custom1_CustomName"] = u"Letterhead";
    }
    std::u16string Size(const std::string& value, const std::u16string& ambiguous = u"") {
        dm.settings["PaperSize_Tray1"] = value;
        std::u16string text = u"untouched";
        return Kwpf::GetPaperSizeDisplayName("PaperSize_Tray1", text, &dm, ambiguous) ? text : u"<none>";
    }
    PaperDataMgr dm;
};

TEST_F(PaperTexts, Sizes) {
    EXPECT_EQ(Size("*Size:210000,297000"), u"210x297mm");
    dm.units = "Inches";
    // The size is in thousandths of a millimetre: 210000 / 25400 is 8.267 and 297000 / 25400 is
    // 11.692. Both are cut to one decimal, not rounded, or the width would read 8.3.
    EXPECT_EQ(Size("*Size:210000,297000"), u"8.2x11.6\"") << "8267 thousandths of an inch";
    dm.units = "";
    EXPECT_EQ(Size("*Size:210000,297000"), u"<none>") << "the units cannot be read";
    // Readable units again, so that the malformed custom sizes at the end are refused for their
    // own text and not for the units.
    dm.units = "Millimeter";
    EXPECT_EQ(Size("A4"), u"A4");
    EXPECT_EQ(Size("A4", u"|Letter||A4|"), u"A4 (210 x 297 mm)") << "two trays would show A4";
    EXPECT_EQ(Size("Letter", u"|A4|"), u"Letter");
    // In turn: no value, a base name of "unknown", no base name at all, no width, no height, a
    // width beyond 32 bits and a negative width.
    for (const char* refused : {"", "Odd", "Missing", "*Size:,297000", "*Size:210000", "*Size:99999999999,1",
                                "*Size:-5,297000"}) {
        EXPECT_EQ(Size(refused), u"<none>") << refused;
    }
}

TEST_F(PaperTexts, FeedDirections) {
    struct Row {
        const char* value;
        const char* convention;
        std::u16string text;
    };
    // LEF and SEF swap edges between the conventions FB and LR. Without a convention LEF reads as
    // under LR, and a value that is neither direction is refused whatever the convention.
    const Row rows[] = {{"LEF", "FB", u"Short Edge"}, {"LEF", "LR", u"Long Edge"},  {"SEF", "FB", u"Long Edge"},
                        {"SEF", "LR", u"Short Edge"}, {"LEF", nullptr, u"Long Edge"}, {"Other", "FB", u"<none>"},
                        {"", "FB", u"<none>"}};
    for (const Row& row : rows) {
        dm.settings["PaperDirection_Tray2"] = row.value;
        if (row.convention) {
            dm.settings["pfsst_FeedDirection"] = row.convention;
        } else {
            // The row before leaves LR behind, which also gives Long Edge for LEF. Without the
            // erase this row would pass and never try the missing convention.
            dm.settings.erase("pfsst_FeedDirection");
        }
        std::u16string text;
        EXPECT_EQ(Kwpf::GetFeedDirectionDisplayName("PaperDirection_Tray2", text, &dm) ? text : u"<none>", row.text)
            << row.value << " " << (row.convention ? row.convention : "-");
    }
}

TEST_F(PaperTexts, TypesColoursAndBrackets) {
    auto type = [&](const std::string& value) {
        dm.settings["PaperType_Tray1"] = value;
        std::u16string text;
        return Kwpf::GetPaperTypeDisplayName("PaperType_Tray1", text, &dm) ? text : u"<none>";
    };
    EXPECT_EQ(type("Heavy"), u"Heavy") << "a weight part goes";
    EXPECT_EQ(type("Labels"), u"Labels (Front)") << "any other bracket part stays";
    // The custom name stored under Custom1_CustomName wins over the display name "Custom Type 1".
    EXPECT_EQ(type("Custom1"), u"Letterhead");
    EXPECT_EQ(type("Plain"), u"<none>") << "no display name";
    dm.settings["PaperColor_Tray1"] = "Ivory";
    std::u16string colour;
    ASSERT_TRUE(Kwpf::GetPaperColorDisplayName("PaperColor_Tray1", colour, &dm));
    EXPECT_EQ(colour, u"Ivory (Cream)") << "colours keep their bracket part";
    // Tray 9 has no setting, so reading the option fails before there is a colour to name.
    EXPECT_FALSE(Kwpf::GetPaperColorDisplayName("PaperColor_Tray9", colour, &dm));

    std::u16string text = u"(A5) rest";
    Kwpf::RemoveBracketedSuffix(text, 35091, &dm, 0);
    EXPECT_EQ(text, u" rest") << "a name that begins with its bracket part keeps what follows";
    // The space before the removed part goes too, so the name does not end in a blank.
    text = u"B5 (JIS) (182 x 257 mm)";
    Kwpf::RemoveBracketedSuffix(text, 35091, &dm, 0);
    EXPECT_EQ(text, u"B5 (JIS)") << "the last bracket part only";
    // The last opening bracket has no closing one after it. The earlier closing bracket must not
    // be paired with it, so the text stays whole.
    text = u"closing) before (opening";
    Kwpf::RemoveBracketedSuffix(text, 35091, &dm, 0);
    EXPECT_EQ(text, u"closing) before (opening");
}

}  // namespace
