// Encoding of single feature values in their slots of a store's data area, over the layout the
// DEVMODE store builds from the sample description.
#include "settings/dmvalues.h"

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "settings/dmstores.h"
#include "storefixture.h"

namespace {

using Kwpf::CFeatureOnDevmode;

class FeatureValueTest : public KwStoreTest::SamplePrinterTest {
protected:
    void SetUp() override {
        SamplePrinterTest::SetUp();
        ASSERT_TRUE(BindStore(store_, Kwpf::kStoreKindDevmode, area_));
    }
    CFeatureOnDevmode* Value(const char* name) {
        CFeatureOnDevmode* value = store_.FindFeatureValue(name);
        EXPECT_NE(value, nullptr) << name;
        return value;
    }
    std::string Text(CFeatureOnDevmode* value) {
        const char* text = nullptr;
        if (!value->GetValueText(area_.data(), &text)) return "<fails>";
        return text;
    }
    BYTE* Slot(CFeatureOnDevmode* value) { return area_.data() + value->GetOffset(); }

    Kwpf::CPreservation_Devmode store_;
    std::vector<BYTE> area_;
};

TEST_F(FeatureValueTest, TextFormsRoundTripByType) {
    struct Case {
        const char* feature;
        const char* written;
        const char* read;  // "<fails>" when the write is refused
        DWORD size;
    };
    const Case cases[] = {
        {"JobNote", "abcdefghij", "abcdefg", 8},        // CHAR(8): seven letters and a NUL
        {"JobNote", "abc", "abc", 8},
        {"TonerDensity", "-300", "-300", 2},            // SHORT
        {"ImageShiftX", "-123456", "-123456", 4},       // LONG
        {"ImageShiftX", "12x", "<fails>", 4},
        {"ZoomRatio", "2.25", "2.250000", 4},           // FLOAT
        {"GammaValue", "0.125", "0.125000", 8},         // DOUBLE
        // Numbers that are not finite, or too large for the slot, are refused, not stored as
        // infinity or NaN; neither is text that is not a number.
        {"ZoomRatio", "1e400", "<fails>", 4},
        {"ZoomRatio", "1e39", "<fails>", 4},
        {"ZoomRatio", "inf", "<fails>", 4},
        {"GammaValue", "nan", "<fails>", 8},
        {"GammaValue", "-3.5e2", "-350.000000", 8},
        {"GammaValue", "2.2abc", "<fails>", 8},
        {"EdgeEnhance", "false", "True", 1},            // BOOL: only "False" is false
        {"EdgeEnhance", "False", "False", 1},
        {"JobTag", "0a0B0c0d", "0a0b0c0d", 4},          // BYTE(4): hexadecimal
        {"PassCount", "200", "200", 1},                 // BYTE: decimal
        {"StartPage", "70000", "4464", 2},              // WORD keeps the low 16 bits
        {"JobSerial", "4000000000", "4000000000", 4},   // no *DataType: is a DWORD
        {"JobSerial", "-1", "<fails>", 4},
        {"JobComment", "Grüße \xE2\x82\xAC", "Grüße \xE2\x82\xAC", 128},  // STR(64)
        {"ColorBalance", "Cool", "Cool", 2},            // pick-one WORD
        {"ColorBalance", "cool", "<fails>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " <- " + c.written);
        CFeatureOnDevmode* value = Value(c.feature);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetSize(), c.size);
        std::fill(area_.begin(), area_.end(), 0);
        bool written = value->SetValueText(area_.data(), c.written);
        EXPECT_EQ(written, std::string(c.read) != "<fails>");
        if (written) {
            EXPECT_EQ(Text(value), c.read);
        }
    }
}

TEST_F(FeatureValueTest, NarrowSlotsWidenBySignedness) {
    CFeatureOnDevmode* shortValue = Value("TonerDensity");
    CFeatureOnDevmode* wordValue = Value("StartPage");
    ASSERT_TRUE(shortValue && wordValue);
    std::memset(Slot(shortValue), 0xFF, 2);
    std::memset(Slot(wordValue), 0xFF, 2);
    EXPECT_EQ(Text(shortValue), "-1");
    EXPECT_EQ(Text(wordValue), "65535");
    LONG s = 0;
    DWORD u = 0;
    EXPECT_TRUE(shortValue->GetSigned(area_.data(), &s));
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(wordValue->GetUnsigned(area_.data(), &u));
    EXPECT_EQ(u, 65535u);
    // The wrong signedness is refused.
    EXPECT_FALSE(shortValue->GetUnsigned(area_.data(), &u));
    EXPECT_FALSE(wordValue->SetSigned(area_.data(), 1));
}

TEST_F(FeatureValueTest, WritesStayInsideTheSlot) {
    CFeatureOnDevmode* word = Value("StartPage");
    ASSERT_NE(word, nullptr);
    std::fill(area_.begin(), area_.end(), 0xEE);
    ASSERT_TRUE(word->SetUnsigned(area_.data(), 70000));
    DWORD offset = word->GetOffset();
    EXPECT_EQ(area_[offset], 0x70);
    EXPECT_EQ(area_[offset + 1], 0x11);
    for (size_t i = 0; i < area_.size(); ++i) {
        if (i != offset && i != offset + 1) {
            ASSERT_EQ(area_[i], 0xEE) << "byte " << i;
        }
    }
    // A refused text leaves the slot as it was.
    EXPECT_FALSE(word->SetValueText(area_.data(), "seven"));
    EXPECT_EQ(Text(word), "4464");
}

TEST_F(FeatureValueTest, LongTextsAreCutWithoutSplittingACharacter) {
    CFeatureOnDevmode* text = Value("JobComment");  // STR(64): 63 units and a NUL
    ASSERT_NE(text, nullptr);
    std::string long62(62, 'x');
    ASSERT_TRUE(text->SetValueText(area_.data(), (long62 + "\xF0\x9F\x98\x80").c_str()));  // + one pair
    EXPECT_EQ(Text(text), long62);
    ASSERT_TRUE(text->SetValueText(area_.data(), std::string(100, 'y').c_str()));
    EXPECT_EQ(Text(text), std::string(63, 'y'));
    EXPECT_EQ(Slot(text)[126], 0);
    EXPECT_EQ(Slot(text)[127], 0);
}

TEST_F(FeatureValueTest, UnusableTypesRefuseEveryAccess) {
    for (const char* name : {"DraftMark", "ScreenRuling"}) {  // BIT; pick-one over FLOAT
        SCOPED_TRACE(name);
        CFeatureOnDevmode* value = Value(name);
        ASSERT_NE(value, nullptr);
        const char* text = nullptr;
        EXPECT_FALSE(value->GetValueText(area_.data(), &text));
        EXPECT_FALSE(value->SetValueText(area_.data(), "0"));
        EXPECT_FALSE(value->SetValueText(area_.data(), "Fine"));
        DWORD u = 0;
        EXPECT_FALSE(value->GetUnsigned(area_.data(), &u));
    }
    EXPECT_EQ(Value("DraftMark")->GetSize(), 0u);
}

TEST_F(FeatureValueTest, PickOneNumbersFollowValueLines) {
    auto* pick = dynamic_cast<Kwpf::CFeatureOnDevmode_pickOne*>(Value("ColorBalance"));
    ASSERT_NE(pick, nullptr);
    const auto& numbers = pick->GetOptionNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers.at(1), "Neutral");
    EXPECT_EQ(numbers.at(10), "Warm");
    EXPECT_EQ(numbers.at(11), "Cool");
    DWORD raw = 0;
    ASSERT_TRUE(pick->SetValueText(area_.data(), "Warm"));
    ASSERT_TRUE(pick->GetUnsigned(area_.data(), &raw));
    EXPECT_EQ(raw, 10u);
    ASSERT_TRUE(pick->SetUnsigned(area_.data(), 2));
    EXPECT_EQ(Text(pick), "<fails>");  // no option has the number 2

    // Released numbers kept with "*Value:" lines out of their options' order: the numbers are
    // walked rising, and each names its own option both ways.
    auto* position = dynamic_cast<Kwpf::CFeatureOnDevmode_pickOne*>(Value("HFUserNamePosition"));
    ASSERT_NE(position, nullptr);
    const std::vector<std::pair<LONG, std::string>> expected = {
        {1, "LeftTop"}, {2, "RightTop"}, {3, "LeftBottom"}, {4, "RightBottom"}, {6, "Top"}, {9, "Bottom"}};
    const auto& walked = position->GetOptionNumbers();
    const std::vector<std::pair<LONG, std::string>> inOrder(walked.begin(), walked.end());
    EXPECT_EQ(inOrder, expected);
    for (const auto& [number, name] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(position->SetValueText(area_.data(), name.c_str()));
        DWORD stored = 0;
        ASSERT_TRUE(position->GetUnsigned(area_.data(), &stored));
        EXPECT_EQ(stored, DWORD(number));
        EXPECT_EQ(Text(position), name);
    }
    EXPECT_EQ(walked.Find(5), nullptr);
    EXPECT_THROW(walked.at(5), std::out_of_range);
}

TEST_F(FeatureValueTest, ByteArrayTextsFollowTheSlot) {
    CFeatureOnDevmode* tag = Value("JobTag");  // BYTE(4)
    ASSERT_NE(tag, nullptr);
    BYTE* slot = Slot(tag);
    EXPECT_EQ(Text(tag), "00000000");
    // Bytes changed underneath are read as they are now.
    slot[0] = 0xAB;
    EXPECT_EQ(Text(tag), "ab000000");
    // An earlier text written back gives its own bytes.
    ASSERT_TRUE(tag->SetValueText(area_.data(), "00000000"));
    EXPECT_EQ(slot[0], 0);
    EXPECT_EQ(Text(tag), "00000000");
    // The text just read, written back after the slot changed, still gives the text's bytes.
    slot[3] = 0x01;
    ASSERT_TRUE(tag->SetValueText(area_.data(), "00000000"));
    EXPECT_EQ(slot[3], 0);
    // Other spellings of a text are decoded as ever; a text that is no hexadecimal is refused.
    ASSERT_TRUE(tag->SetValueText(area_.data(), "0A0B0C0D"));
    EXPECT_EQ(Text(tag), "0a0b0c0d");
    EXPECT_FALSE(tag->SetValueText(area_.data(), "0a0bzz0d"));
    EXPECT_EQ(Text(tag), "0a0b0c0d");
    ASSERT_TRUE(tag->SetValueText(area_.data(), "0a0b"));
    EXPECT_EQ(Text(tag), "0a0b0000");
}

// A byte array thousands of bytes long (and not a multiple of four) reads as BytesToHexA spells
// its bytes, follows a change to its last byte, and takes back texts as long as the slot or
// shorter; a longer one is refused without touching the slot.
TEST_F(FeatureValueTest, LongByteArraysReadAndWriteWhole) {
    Kwpf::CPreservation_NonDev store;
    std::vector<BYTE> area;
    ASSERT_TRUE(BindStore(store, Kwpf::kStoreKindNonDev, area));
    CFeatureOnDevmode* summary = store.FindFeatureValue("SpecialPagesSummary");
    ASSERT_NE(summary, nullptr);
    const auto text = [&] {
        const char* read = nullptr;
        return summary->GetValueText(area.data(), &read) ? std::string(read) : "<fails>";
    };
    const DWORD size = summary->GetSize();
    ASSERT_GT(size, 4096u);
    ASSERT_NE(size % 4, 0u);
    BYTE* slot = area.data() + summary->GetOffset();
    const auto slotBytes = [&] { return std::vector<BYTE>(slot, slot + size); };
    for (DWORD i = 0; i < size; ++i) slot[i] = static_cast<BYTE>(i * 7 + 3);
    const std::vector<BYTE> bytes = slotBytes();
    const std::string hex = Kwpf::BytesToHexA(bytes.data(), bytes.size());
    EXPECT_EQ(text(), hex);
    slot[size - 1] ^= 0xFF;
    EXPECT_EQ(text(), Kwpf::BytesToHexA(slot, size));

    std::fill(slot, slot + size, 0);
    ASSERT_TRUE(summary->SetValueText(area.data(), hex.c_str()));
    EXPECT_EQ(slotBytes(), bytes);

    // An odd text: its last digit alone is a byte, and the rest of the slot is cleared.
    ASSERT_TRUE(summary->SetValueText(area.data(), hex.substr(0, 2 * 1000 + 1).c_str()));
    std::vector<BYTE> expected(size, 0);
    std::copy(bytes.begin(), bytes.begin() + 1000, expected.begin());
    expected[1000] = static_cast<BYTE>(bytes[1000] >> 4);
    EXPECT_EQ(slotBytes(), expected);

    EXPECT_FALSE(summary->SetValueText(area.data(), (hex + "00").c_str()));
    EXPECT_FALSE(summary->SetValueText(area.data(), (hex.substr(0, 20) + "zz").c_str()));
    EXPECT_EQ(slotBytes(), expected);
}

// A character slot with no NUL in it reads as its first count - 1 characters.
TEST_F(FeatureValueTest, FullCharacterSlotsReadWithoutTheirLastByte) {
    CFeatureOnDevmode* note = Value("JobNote");  // CHAR(8)
    ASSERT_NE(note, nullptr);
    std::memcpy(Slot(note), "ABCDEFGH", 8);
    EXPECT_EQ(Text(note), "ABCDEFG");
    CFeatureOnDevmode* comment = Value("JobComment");  // STR(64): every unit used
    ASSERT_NE(comment, nullptr);
    for (int i = 0; i < 64; ++i) {
        Slot(comment)[2 * i] = 'q';
        Slot(comment)[2 * i + 1] = 0;
    }
    EXPECT_EQ(Text(comment), std::string(64, 'q'));
}

TEST(StoreTextTest, ConversionsGiveWhatThePlatformsDo) {
    // Plain ASCII, empty, accented and CJK texts, a text with a NUL inside, and a lone
    // surrogate that does not convert.
    const std::string texts[] = {"PaperSize_Tray1", "",      "Caf\xC3\xA9", "\xE5\x8D\xB0\xE5\x88\xB7",
                                 std::string("ab\0cd", 5), "x\x7F"};
    for (const std::string& text : texts) {
        EXPECT_EQ(Kwpf::StoreTextToWide(text), Kwpf::Utf8ToWString(text)) << text;
    }
    const std::u16string wides[] = {u"PaperSize_Tray1",           u"",         u"Caf\u00E9", u"\u5370\u5237",
                                    std::u16string(u"ab\0cd", 5), u"x\u007F", std::u16string(1, char16_t(0xD800))};
    for (const std::u16string& wide : wides) {
        EXPECT_EQ(Kwpf::StoreTextToUtf8(wide), Kwpf::WStringToUtf8(wide)) << Kwpf::WStringToUtf8(wide);
    }
}

TEST_F(FeatureValueTest, NullAreaIsRefused) {
    CFeatureOnDevmode* value = Value("StartPage");
    ASSERT_NE(value, nullptr);
    const char* text = nullptr;
    EXPECT_FALSE(value->SetValueText(nullptr, "1"));
    EXPECT_FALSE(value->GetValueText(nullptr, &text));
    BYTE b = 0;
    EXPECT_FALSE(value->WriteBytes(nullptr, &b, 1));
    EXPECT_FALSE(value->ReadBytes(area_.data(), &b, 0));
}

TEST_F(FeatureValueTest, ReadBytesClearsTheTargetBeyondTheSlot) {
    CFeatureOnDevmode* value = Value("JobTag");
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->SetValueText(area_.data(), "01020304"));
    BYTE target[6];
    std::memset(target, 0x55, sizeof(target));
    ASSERT_TRUE(value->ReadBytes(area_.data(), target, 6));
    const BYTE expected[6] = {1, 2, 3, 4, 0, 0};
    EXPECT_EQ(std::memcmp(target, expected, 6), 0);
}

TEST_F(FeatureValueTest, DefaultsComeFromTheDescription) {
    struct Case {
        const char* feature;
        const char* text;
    };
    const Case cases[] = {{"JobNote", "memo"},      {"ColorBalance", "Neutral"}, {"JobComment", "Draft copy"},
                          {"PrinterPreference", "False"}, {"JobTag", "0a0b0c0d"}, {"TonerDensity", "-2"}};
    for (const Case& c : cases) {
        std::string text;
        Value(c.feature)->GetDefaultText(text);
        EXPECT_EQ(text, c.text) << c.feature;
    }
}

}  // namespace
