// The device character-code check: the sample model's code ranges under code pages 1252 and
// 932, the byte-list parsing, the single-byte-only form, the UTF-8 PJL path and the texts that
// cannot be checked.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "description/description.h"
#include "description/dxdloader.h"
#include "model/charcheck.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace {

using Kwpf::CCheckStringCode;
using Bytes = std::vector<BYTE>;

bool IsCodeRangeKeyword(const std::string& keyword) {
    return keyword == "*MinMaxSb:" || keyword == "*MinMaxDb:" || keyword == "*InhibitCharsSb:" ||
           keyword == "*InhibitCharsDb:" || keyword == "*ErrMsgID:";
}

// Answers as the device model manager does over the loaded description: code-range keywords
// from the "*CodeRange:" block of the feature or option, other attributes from the entry itself,
// current options from the test's settings, else the description's default.
class DescriptionSource : public Kwpf::ICharCheckSource {
public:
    explicit DescriptionSource(Kwpf::CDeviceDescription_PlugIn* description) : access_(description) {}

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found != options.end()) {
            option = found->second;
            return S_OK;
        }
        Kwpf::DXDNODE node;
        if (access_.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &node) &&
            access_.GetChildValue(&node, "*DefaultOption:", 0, option)) {
            return S_OK;
        }
        option.clear();
        return E_FAIL;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        Kwpf::DXDNODE node;
        if (!access_.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &node)) {
            return E_FAIL;
        }
        return Read(node, attribute, values);
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        Kwpf::DXDNODE node;
        Kwpf::DXDNODE optionNode;
        if (!access_.FindChildByValue(nullptr, "*Feature:", feature.c_str(), &node) ||
            !access_.FindChildByValue(&node, "*Option:", option.c_str(), &optionNode)) {
            return E_FAIL;
        }
        return Read(optionNode, attribute, values);
    }

    std::map<std::string, std::string> options;

private:
    HRESULT Read(const Kwpf::DXDNODE& node, const std::string& attribute, std::vector<std::string>& values) {
        if (IsCodeRangeKeyword(attribute)) {
            Kwpf::DXDNODE range;
            if (!access_.FindChild(&node, "*CodeRange:", 0, &range)) {
                return E_FAIL;
            }
            access_.GetValues(&range, attribute.c_str(), values, false);
            return S_OK;
        }
        std::string value;
        if (!access_.GetChildValue(&node, attribute.c_str(), 0, value)) {
            return E_FAIL;
        }
        values.push_back(value);
        return S_OK;
    }

    Kwpf::CDXDAccess access_;
};

class SampleCharCheckTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"Check Printer", "KW-MF4500"));
        std::u16string name = u"Check Printer";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        description_ = loader_.GetDescription(printer_);
        ASSERT_NE(nullptr, description_);
        source_ = std::make_unique<DescriptionSource>(description_);
    }
    void TearDown() override {
        KwPlat::SetAnsiCodePage(1252);
        if (printer_) {
            ClosePrinter(printer_);
        }
    }

    HANDLE printer_ = nullptr;
    Kwpf::CDXDSingleton loader_;
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    std::unique_ptr<DescriptionSource> source_;
};

TEST_F(SampleCharCheckTest, ListsOfTheSampleFeatures) {
    CCheckStringCode user(source_.get(), "UserName");
    EXPECT_EQ((Bytes{0x20, 0x7E, 0xA0, 0xFF}), user.SingleByteRanges());
    EXPECT_EQ((Bytes{0x22, 0x5C}), user.InhibitedSingleBytes());
    EXPECT_EQ((Bytes{0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x40, 0xEA, 0xA4}), user.DoubleByteRanges());
    EXPECT_EQ((Bytes{0x81, 0x5F}), user.InhibitedDoubleBytes());
    CCheckStringCode numeric(source_.get(), "AccountingSystem", "Numeric");
    EXPECT_EQ((Bytes{0x30, 0x39}), numeric.SingleByteRanges());
    EXPECT_TRUE(numeric.DoubleByteRanges().empty());
    EXPECT_EQ(1252u, Kwpf::GetDeviceCodePageFrom(source_.get()));
    source_->options["pfsst_FeatureSet"] = "OLT";
    EXPECT_EQ(932u, Kwpf::GetDeviceCodePageFrom(source_.get()));
    source_->options["pfsst_FeatureSet"] = "RV";  // no code page of its own
    EXPECT_EQ(1252u, Kwpf::GetDeviceCodePageFrom(source_.get()));
}

TEST_F(SampleCharCheckTest, TextsUnderBothCodePages) {
    struct Case {
        const char* featureSet;
        const char* feature;
        const char16_t* text;
        bool singleByteOnly;
        bool passes;
    };
    const Case cases[] = {
        {"KW", "UserName", u"John Smith", false, true},
        {"KW", "UserName", u"M\u00fcller", false, true},         // 0xFC, upper Latin-1 half
        {"KW", "UserName", u"Say \"hi\"", false, false},         // inhibited double quote
        {"KW", "UserName", u"C:\\share", false, false},          // inhibited backslash
        {"KW", "UserName", u"a\tb", false, false},               // a tab is below the range
        {"KW", "UserName", u"\u20ac5", false, false},            // the euro sign is 0x80 in 1252
        {"KW", "UserName", u"\u5c71\u7530", false, false},       // no kanji in 1252: default character
        {"KW", "UserName", u"", false, true},
        {"KW", "JobName", u"Report 1", false, true},
        {"KW", "JobName", u"M\u00fcller", false, false},         // only printable ASCII
        {"OLT", "UserName", u"\u5c71\u7530", false, true},       // 0x8E52 0x9363, first kanji range
        {"OLT", "UserName", u"\u6f3e", false, true},             // 0xE040, second kanji range
        {"OLT", "UserName", u"\u5c71\u7530", true, false},       // single-byte-only box
        {"OLT", "UserName", u"Yamada \u5c71\u7530", false, true},
        {"OLT", "UserName", u"\uff3c", false, false},            // 0x815F, inhibited full-width backslash
        {"OLT", "UserName", u"\u3042", false, true},             // hiragana 0x82A0 lies in the first range
        {"OLT", "UserName", u"\uff71", false, true},             // half-width katakana 0xB1 is a single byte
        {"OLT", "UserName", u"M\u00fcller", false, false},       // no u-umlaut in 932
        {"OLT", "UserName", u"abc", true, true},
        {"OLT", "JobName", u"\u5c71", false, false},             // convertible, but no double-byte range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.featureSet) + " " + c.feature + " case " + std::to_string(&c - cases));
        source_->options["pfsst_FeatureSet"] = c.featureSet;
        CCheckStringCode check(source_.get(), c.feature);
        EXPECT_EQ(c.passes, check.Check(c.text, c.singleByteOnly));
    }
}

TEST_F(SampleCharCheckTest, OptionForm) {
    CCheckStringCode numeric(source_.get(), "AccountingSystem", "Numeric");
    EXPECT_TRUE(numeric.Check(u"004711", false));
    EXPECT_FALSE(numeric.Check(u"47a", false));
    CCheckStringCode standard(source_.get(), "AccountingSystem", "Standard");  // no code range
    EXPECT_TRUE(standard.Check(u"anything \u5c71", false));
}

TEST_F(SampleCharCheckTest, Utf8PjlChecksInTheAnsiCodePage) {
    source_->options["pfsst_PJLUTF8"] = "On";
    source_->options["pfsst_FeatureSet"] = "OLT";
    CCheckStringCode user(source_.get(), "UserName");
    KwPlat::SetAnsiCodePage(932);
    EXPECT_TRUE(user.Check(u"\u5c71\u7530 Taro", false));   // double-byte characters are not limited
    EXPECT_TRUE(user.Check(u"\uff3c", false));              // not even the inhibited pair
    EXPECT_FALSE(user.Check(u"Say \"hi\"", false));        // single bytes still are
    EXPECT_FALSE(user.Check(u"\u5c71\u7530", true));        // the single-byte-only form keeps the device check
}

// ---------------------------------------------------------------------------------------------
// Lists given directly.

class FakeSource : public Kwpf::ICharCheckSource {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        if (feature == "pfsst_FeatureSet") {
            option = "Set";
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT GetFeatureAttributeList(const std::string&, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        auto found = lists.find(attribute);
        if (found == lists.end()) {
            return E_FAIL;
        }
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string&, const std::string&, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        if (attribute == "*CodePage:") {
            values.push_back(codePage);
            return S_OK;
        }
        return GetFeatureAttributeList("", attribute, values);
    }
    std::map<std::string, std::vector<std::string>> lists;
    std::string codePage = "932";
};

TEST(ByteListTest, ParsesHexItemsAndSkipsZerosAndJunk) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"0x20,0x7E", {0x20, 0x7E}},
        {" 0x20 , 0X7e", {0x20, 0x7E}},
        {"20,7e", {0x20, 0x7E}},
        {"0x0,0x7E", {0x7E}},  // a range cannot start at byte 0
        {"zz,0x41", {0x41}},
        {"0x141", {0x41}},
        {"0x20;0x30", {0x20}},
        {"0x20,", {0x20}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        Kwpf::ParseHexByteList(c.text, bytes);
        EXPECT_EQ(c.bytes, bytes);
    }
}

TEST(CharCheckTest, DoubleByteOnlyRanges) {
    FakeSource source;
    source.lists["*MinMaxDb:"] = {"0x81,0x40,0x9F,0xFC"};
    CCheckStringCode check(&source, "F");
    EXPECT_FALSE(check.Check(u"a", false));          // no single-byte range at all
    EXPECT_TRUE(check.Check(u"\u5c71", false));       // 0x8E52
    EXPECT_FALSE(check.Check(u"\u6f3e", false));      // 0xE040, beyond the range
    EXPECT_TRUE(check.Check(u"a\u5c71", true));       // single-byte only: nothing limited
    EXPECT_TRUE(check.IsInDbcsRange(0x81, 0x40));
    EXPECT_TRUE(check.IsInDbcsRange(0x9F, 0xFC));
    EXPECT_FALSE(check.IsInDbcsRange(0x9F, 0xFD));
}

TEST(CharCheckTest, FiveByteDoubleByteListRefusesEveryDoubleByteCharacter) {
    FakeSource source;
    source.lists["*MinMaxSb:"] = {"0x20,0x7E"};
    source.lists["*MinMaxDb:"] = {"0x81,0x40,0x9F,0xFC,0xE0"};
    CCheckStringCode check(&source, "F");
    EXPECT_FALSE(check.IsInDbcsRange(0x8E, 0x52));
    EXPECT_FALSE(check.Check(u"\u5c71", false));
    EXPECT_TRUE(check.Check(u"abc", false));
}

TEST(CharCheckTest, TextsThatCannotBeCheckedDoNotPass) {
    FakeSource source;
    source.lists["*MinMaxSb:"] = {"0x20,0x7E"};
    source.codePage = "54321";  // a code page the system does not have
    CCheckStringCode unknownPage(&source, "F");
    EXPECT_FALSE(unknownPage.Check(u"abc", false));
    EXPECT_TRUE(unknownPage.Check(u"", false));

    source.codePage = "65001";
    CCheckStringCode utf8(&source, "F");
    EXPECT_TRUE(utf8.Check(u"abc", false));
    EXPECT_FALSE(utf8.Check(std::u16string(1, u'\xD800') + u"a", false));  // a lone surrogate

    CCheckStringCode noModel(nullptr, "F");
    EXPECT_FALSE(noModel.Check(u"abc", false));
    EXPECT_FALSE(noModel.CheckAnsi(u"abc"));
}

TEST(CharCheckTest, NoListsLetEveryConvertibleTextPass) {
    FakeSource source;
    CCheckStringCode check(&source, "F");
    EXPECT_TRUE(check.Check(u"\u5c71 and \"quotes\"", false));
    EXPECT_TRUE(check.CheckAnsi(u"\t"));
}

}  // namespace
