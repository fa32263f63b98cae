// The scrambled Base64 form of secret texts, its key setting and the byte routines.
#include "base/scramble.h"

#include <cstring>
#include <memory>
#include <vector>

#include "testmachine.h"

namespace {

using namespace Kwpf;

// Repeats the scrambling step independently of ScrambleBytes: byte i meets key byte i % 4, so the
// fifth byte meets the first key byte again. XOR undoes itself, so the same call also unscrambles.
std::string Xor(const std::string& text, const std::array<BYTE, 4>& key) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % 4]);
    return out;
}

std::string Encode(const std::string& bytes) {
    std::vector<char> out(bytes.size() * 2 + 8);
    int written = 0;
    EXPECT_EQ(Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), out.data(),
                           &written, static_cast<int>(out.size())),
              0);
    return std::string(out.data(), static_cast<size_t>(written));
}

// Decodes from a heap block of exactly the input's size, so that any read past the counted
// input shows under the address sanitizer.
int Decode(const std::string& input, std::string& bytes) {
    std::unique_ptr<char[]> exact(new char[input.size()]);
    std::memcpy(exact.get(), input.data(), input.size());
    // The decoder asks for three bytes per started group of four characters, whatever it will
    // write, so 5 characters need 6 bytes.
    const int capacity = static_cast<int>(3 * ((input.size() + 3) / 4));
    std::unique_ptr<BYTE[]> out(new BYTE[static_cast<size_t>(capacity)]);
    int written = -1;
    int rc = Base64Decode(exact.get(), static_cast<int>(input.size()), out.get(), &written, capacity);
    // After a failure the count is not used, as it may still be -1, and the caller gets an empty
    // string.
    bytes.assign(reinterpret_cast<const char*>(out.get()), rc == 0 ? static_cast<size_t>(written) : 0);
    if (rc == 0) {
        EXPECT_LE(written, capacity);
    }
    return rc;
}

class ScrambleTest : public KwTest::MachineTest {
protected:
    void SetKeyValue(DWORD type, const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KWPF", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"ScrambleKey", 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

constexpr std::array<BYTE, 4> kDefaultKey = {0x5A, 0xC3, 0x1E, 0x87};

// A key counts only as REG_BINARY of exactly four bytes; the other forms tried here give the
// default. The changing answers also require the setting to be read anew after each write. The
// first check needs a registry without the value, so it comes before SetKeyValue.
TEST_F(ScrambleTest, KeyDefaultsWhenSettingMissingOrMalformed) {
    EXPECT_EQ(GetScrambleKey(), kDefaultKey);
    SetKeyValue(REG_BINARY, {1, 2, 3});
    EXPECT_EQ(GetScrambleKey(), kDefaultKey);
    SetKeyValue(REG_BINARY, {1, 2, 3, 4, 5});
    EXPECT_EQ(GetScrambleKey(), kDefaultKey);
    SetKeyValue(REG_DWORD, {1, 2, 3, 4});
    EXPECT_EQ(GetScrambleKey(), kDefaultKey);
    SetKeyValue(REG_BINARY, {1, 2, 3, 4});
    EXPECT_EQ(GetScrambleKey(), (std::array<BYTE, 4>{1, 2, 3, 4}));
}

// Worked through for "A": 0x41 ^ 0x5A is 0x1B, whose bits 000110 110000 give G and w, then two
// padding signs.
TEST_F(ScrambleTest, StoredFormWithDefaultKey) {
    // Fixed vectors: texts scrambled by earlier releases must keep unscrambling.
    EXPECT_EQ(ScrambleToBase64("A"), "Gw==");
    EXPECT_EQ(ScrambleToBase64("abcd"), "O6F94w==");
    EXPECT_EQ(ScrambleToBase64("secret"), "KaZ99T+3");
    EXPECT_EQ(UnscrambleFromBase64("KaZ99T+3"), "secret");
}

TEST_F(ScrambleTest, RoundTripWithDefaultKey) {
    // Lengths one to five cover each remainder of the three-byte groups and the wrap of the
    // four-byte key; bytes from 0x80 up would show a sign error.
    const std::string texts[] = {"s", "se", "sec", "secr", "secre", "p@ss w\xC3\xB6rd", std::string(200, 'x'),
                                 "\x01\x7F\x80\xFF"};
    for (const std::string& text : texts) {
        const std::string stored = ScrambleToBase64(text);
        EXPECT_EQ(stored, Encode(Xor(text, kDefaultKey)));
        EXPECT_EQ(UnscrambleFromBase64(stored), text);
    }
}

TEST_F(ScrambleTest, RoundTripWithKeyFromRegistry) {
    const std::string plainDefault = ScrambleToBase64("secret");
    // From here the registry key applies: s (0x73) becomes 0x72 and e (0x65) becomes 0x67, the
    // start of cmdg. The default form had to be taken before this call.
    SetKeyValue(REG_BINARY, {1, 2, 3, 4});
    const std::string stored = ScrambleToBase64("secret");
    EXPECT_EQ(stored, "cmdgdmR2");
    EXPECT_NE(stored, plainDefault);
    EXPECT_EQ(UnscrambleFromBase64(stored), "secret");
    // A text scrambled under the other key does not come back.
    EXPECT_NE(UnscrambleFromBase64(plainDefault), "secret");
}

TEST_F(ScrambleTest, EmptyAndNulCutTexts) {
    EXPECT_EQ(ScrambleToBase64(""), "");
    EXPECT_EQ(UnscrambleFromBase64(""), "");
    // The explicit length keeps the NUL inside the string; the bare literal would end at it and
    // leave the cut untested.
    EXPECT_EQ(ScrambleToBase64(std::string("ab\0cd", 5)), ScrambleToBase64("ab"));
    EXPECT_EQ(ScrambleToBase64(std::string("\0ab", 3)), "");
    // Unscrambled bytes are cut at their first NUL.
    EXPECT_EQ(UnscrambleFromBase64(Encode(Xor(std::string("ab\0cd", 5), kDefaultKey))), "ab");
}

TEST_F(ScrambleTest, UnscrambleOfForeignText) {
    // Three 0xFF bytes XOR 5A C3 1E give A5 3C E1. The stored form has no mark or checksum, so
    // foreign text comes back as other bytes, not as an error.
    EXPECT_EQ(UnscrambleFromBase64("////"), "\xA5\x3C\xE1");
    EXPECT_EQ(UnscrambleFromBase64("QQ"), "");     // nothing decodes
    EXPECT_EQ(UnscrambleFromBase64("Q"), "");      // buffer below what the decoder asks
    EXPECT_EQ(UnscrambleFromBase64("!!!!"), "");   // outside the alphabet
    EXPECT_EQ(UnscrambleFromBase64("Gw==junk!"), "A");  // decoding ends at the padding
}

TEST_F(ScrambleTest, ScrambleBytesCodes) {
    const BYTE in[7] = {1, 2, 3, 4, 5, 6, 7};
    BYTE out[7] = {};
    int written = -1;
    EXPECT_EQ(ScrambleBytes(nullptr, 7, out, &written, 7), -1);
    EXPECT_EQ(ScrambleBytes(in, 7, nullptr, &written, 7), -1);
    EXPECT_EQ(ScrambleBytes(in, 7, out, nullptr, 7), -1);
    EXPECT_EQ(ScrambleBytes(in, 0, out, &written, 7), -2);
    EXPECT_EQ(ScrambleBytes(in, 7, out, &written, 0), -2);

    const struct {
        // Output advances by whole groups of four: capacity 6 holds the first group but not the
        // remaining three bytes, so 4 are written with -3, and capacity 3 holds none. With 8 the
        // count is still the input's 7.
        int capacity, rc, written;
    } cases[] = {{7, 0, 7}, {8, 0, 7}, {6, -3, 4}, {4, -3, 4}, {3, -3, 0}};
    for (const auto& c : cases) {
        // The reset shows that the count is stored on -3 too, even when it is 0.
        written = -1;
        EXPECT_EQ(ScrambleBytes(in, 7, out, &written, c.capacity), c.rc) << c.capacity;
        EXPECT_EQ(written, c.written) << c.capacity;
    }

    ASSERT_EQ(ScrambleBytes(in, 7, out, &written, 7), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], in[i] ^ kDefaultKey[static_cast<size_t>(i % 4)]);
    BYTE back[7] = {};
    ASSERT_EQ(ScrambleBytes(out, 7, back, &written, 7), 0);
    EXPECT_EQ(std::memcmp(back, in, 7), 0);
}

TEST(Base64, EncodeVectorsAndCapacity) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) EXPECT_EQ(Encode(c.in), c.out);

    const BYTE one = 'f';
    char out[4];
    int written = -1;
    // Capacity 4 is enough, so no room is asked for a terminator and the text must be taken by its
    // count.
    EXPECT_EQ(Base64Encode(&one, 1, out, &written, 4), 0);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(std::string(out, 4), "Zg==");
    EXPECT_EQ(Base64Encode(&one, 1, out, &written, 3), -3);
    EXPECT_EQ(Base64Encode(nullptr, 1, out, &written, 4), -1);
    EXPECT_EQ(Base64Encode(&one, 0, out, &written, 4), -2);
    EXPECT_EQ(Base64Encode(&one, 1, out, &written, 0), -2);
}

TEST(Base64, DecodeTable) {
    // Padding decides the tail: QUI= gives two bytes but QUI one, QQ== one but QQ none. Whitespace
    // is skipped before groups are formed, so it may stand inside a group, even before the
    // padding.
    const struct {
        std::string in;
        std::string bytes;
    } cases[] = {
        {"QUI=", "AB"},
        {"QUI", "A"},  // an unpadded group of three gives one byte
        {"QQ", ""},    // one of two gives none
        {"QQ==", "A"},
        {"Q U\tI =", "AB"},
        {"\r\nQUJD\r\n", "ABC"},
        {"Zm9vYmFy", "foobar"},
        {std::string("QUJD\0QUJD", 9), "ABC"},  // stops at a NUL
        {"QUJDQQ==QUJD", "ABCA"},                // stops at the padding
        {"    ", ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(Decode(c.in, bytes), 0) << c.in;
        EXPECT_EQ(bytes, c.bytes) << c.in;
    }
}

TEST(Base64, DecodeCodes) {
    BYTE out[8];
    int written = -1;
    EXPECT_EQ(Base64Decode(nullptr, 4, out, &written, 8), -1);
    EXPECT_EQ(Base64Decode("QUI=", 4, nullptr, &written, 8), -1);
    EXPECT_EQ(Base64Decode("QUI=", 0, out, &written, 8), -2);
    // QUI= yields two bytes, yet the group counts as three. Likewise six characters start two
    // groups and need 6, although the unpadded QQ adds nothing.
    EXPECT_EQ(Base64Decode("QUI=", 4, out, &written, 2), -3);
    EXPECT_EQ(Base64Decode("QUJDQQ", 6, out, &written, 5), -3);
    EXPECT_EQ(Base64Decode("QUJDQQ", 6, out, &written, 6), 0);
}

TEST(Base64, CharactersOutsideTheAlphabetEndTheText) {
    // A foreign character ends the text without an error: QU!D leaves two characters, which give
    // no byte, and QUJ! three, which give one. The URL-safe signs - and _ are foreign too.
    const struct {
        std::string in;
        std::string bytes;
    } cases[] = {
        {"QUJD!QUJD", "ABC"}, {"QU!D", ""},      {"QUJ!", "A"},       {"\xFF\xFE\xFD\xFC", ""},
        {"=QUJD", ""},        {"Q=JD", ""},      {"QUJD-_QUJD", "ABC"}, {"QUJD\x80QUJD", "ABC"},
        {"QUJD:", "ABC"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(Decode(c.in, bytes), 0) << c.in;
        EXPECT_EQ(bytes, c.bytes) << c.in;
    }
}

TEST(Base64, EveryByteValueAtEveryPlaceStaysInBounds) {
    for (int place = 0; place < 4; ++place) {
        for (int value = 1; value < 256; ++value) {
            std::string in = "QUJDQUJD";
            in[static_cast<size_t>(4 + place)] = static_cast<char>(value);
            std::string bytes;
            ASSERT_EQ(Decode(in, bytes), 0);
            EXPECT_LE(bytes.size(), 6u);
            EXPECT_EQ(bytes.substr(0, 3), "ABC");
            // Unpadded and odd-length inputs too: nothing past the counted input is read.
            ASSERT_EQ(Decode(in.substr(0, 5 + static_cast<size_t>(place) % 3), bytes), 0);
        }
    }
}

TEST(Base64, Whitespace) {
    // Values from 128 up are negative where char is signed and must not pass as whitespace.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(IsBase64Whitespace(static_cast<char>(c)), (c >= 9 && c <= 13) || c == 32) << c;
}

}  // namespace
