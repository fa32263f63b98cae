/*
 * Checks the Kwpf helpers that keep strings, string lists, numbers and byte blocks in a printer's
 * data store, and the printer id that is stored there too. Each test gets an open handle to a
 * printer added for it, then often works from both sides: what a Kwpf writer stored is inspected
 * with GetRaw, and a Kwpf reader is fed odd values through PutRaw. In the helpers an empty sub key
 * means the key PrinterDriverData itself, while "Sub" means PrinterDriverData\Sub. Many checks
 * concern failures, where some readers leave the output as it was and others clear it.
 */
#include "base/printerdata.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

const char16_t kKey[] = u"PrinterDriverData";
const char16_t kPrinterName[] = u"KW Test Printer";
const char16_t kDriverName[] = u"KW Universal Driver";

// Holds one printer and one handle for the length of a test. PutRaw and GetRaw take the full key
// path and call the spooler functions directly, so a mistake shared by a Kwpf writer and its
// matching reader cannot cancel out.
class PrinterDataTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition printer;
        printer.name = kPrinterName;
        printer.driverName = kDriverName;
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        Open();
    }
    void TearDown() override { Close(); }

    void Open() {
        // OpenPrinterW takes a pointer to writable text, so the constant name is copied into a
        // local string first.
        std::u16string name = kPrinterName;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    // Can be called more than once: the handle is set to null after closing, so a test may call
    // Close and Open itself and TearDown still closes just the current handle. The null check also
    // covers a SetUp that failed before Open.
    void Close() {
        if (printer_) {
            ClosePrinter(printer_);
            printer_ = nullptr;
        }
    }

    // Writes a value exactly as given, bypassing the functions under test.
    void PutRaw(const std::u16string& key, const std::u16string& name, DWORD type, const void* data, DWORD size) {
        // A null data pointer is swapped for the address of a dummy byte, so a value of size 0 can
        // be written without handing the spooler a null buffer. The byte itself is not stored,
        // because the size stays 0.
        BYTE none = 0;
        LPBYTE bytes = data ? static_cast<LPBYTE>(const_cast<void*>(data)) : &none;
        ASSERT_EQ(SetPrinterDataExW(printer_, key.c_str(), name.c_str(), type, bytes, size), DWORD(ERROR_SUCCESS));
    }
    // Type and bytes of a stored value; false when it is missing.
    bool GetRaw(const std::u16string& key, const std::u16string& name, DWORD& type, std::vector<BYTE>& bytes) {
        // Reads in two steps: a call without a buffer fetches the type and the size, and a second
        // call fetches the bytes. When the value is missing, the caller's bytes stay as they were.
        DWORD needed = 0;
        type = REG_NONE;
        DWORD rc = GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
        // With no buffer offered, a value that has bytes answers ERROR_MORE_DATA and an empty one
        // answers ERROR_SUCCESS, so both mean that the value exists.
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
            return false;
        }
        bytes.assign(needed, 0);
        // An empty value is complete after the first call, which has already filled in the type.
        // The caller sees true with no bytes, which differs from false for a missing value.
        if (needed == 0) {
            return true;
        }
        return GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &type, bytes.data(), needed, &needed) ==
               ERROR_SUCCESS;
    }
    // Gives the in-memory bytes of the text, 2 for each unit, so "abc" becomes 6 bytes. No
    // terminator is added, and NULs inside the text are kept because the length comes from size().
    static std::vector<BYTE> Utf16Bytes(const std::u16string& text) {
        std::vector<BYTE> bytes(text.size() * 2);
        if (!bytes.empty()) {
            std::memcpy(bytes.data(), text.data(), bytes.size());
        }
        return bytes;
    }

    HANDLE printer_ = nullptr;
};

// The stored size includes the 2-byte terminator: "Hello" takes 5 * 2 + 2 = 12 bytes, and the
// empty string takes 2 zero bytes rather than none. That keeps an empty string readable, unlike a
// value of size 0.
TEST_F(PrinterDataTest, StringIsStoredWithItsTerminatorAndReadBack) {
    for (const std::u16string& text : {std::u16string(u"Hello"), std::u16string(u""), std::u16string(u"標準")}) {
        ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"", u"Text", text));
        DWORD type = 0;
        std::vector<BYTE> raw;
        ASSERT_TRUE(GetRaw(kKey, u"Text", type, raw));
        EXPECT_EQ(type, DWORD(REG_SZ));
        std::vector<BYTE> expected = Utf16Bytes(text);
        expected.push_back(0);
        expected.push_back(0);
        EXPECT_EQ(raw, expected);
        // Starts with other text so that reading back the empty string must really overwrite the
        // output.
        std::u16string read = u"old";
        EXPECT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"Text", read));
        EXPECT_EQ(read, text);
    }
}

// Feeds the string reader values of 2046, 2047 and 2048 bytes, then a far longer one, since stored
// text need not end in a NUL. In the 2047-byte case the last unit has only its low byte, and the
// reader is expected to take the missing high byte as zero, giving "b".
TEST_F(PrinterDataTest, StringsAroundTheStackBufferLimitAndWithoutTerminator) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::u16string expected;
    };
    std::u16string a1023(1023, u'a');
    std::vector<BYTE> odd = Utf16Bytes(a1023);
    odd.push_back('b');  // 2047 bytes: the last byte is the low byte of a last character
    std::u16string withNul = u"abc";
    // The NUL is added as a counted string because a plain literal would end at it. The value is
    // "abc", NUL, "def", 14 bytes in all, and the reader must return the first 3 characters.
    std::vector<BYTE> stopsAtNul = Utf16Bytes(withNul + std::u16string(1, u'\0') + u"def");
    std::u16string longText(3000, u'x');
    const Case cases[] = {
        {"2046 bytes, no terminator", Utf16Bytes(a1023), a1023},
        {"2047 bytes, no terminator", odd, a1023 + u"b"},
        {"2048 bytes with terminator", Utf16Bytes(a1023 + std::u16string(1, u'\0')), a1023},
        {"6000 bytes", Utf16Bytes(longText), longText},
        {"short, no terminator", Utf16Bytes(u"abc"), u"abc"},
        {"text stops at the first NUL", stopsAtNul, u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRaw(kKey, u"Raw", REG_SZ, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        std::u16string read;
        ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"Raw", read));
        EXPECT_EQ(read, c.expected);
    }
}

// The expandable and binary values hold the same well-formed, terminated text, so the type alone
// is the reason to refuse them. In all four cases the caller's string must survive, which lets a
// caller preset a default.
TEST_F(PrinterDataTest, StringReaderRefusesOtherTypesEmptyAndMissingValues) {
    std::vector<BYTE> text = Utf16Bytes(u"%windir%\\x");
    text.push_back(0);
    text.push_back(0);
    PutRaw(kKey, u"Expand", REG_EXPAND_SZ, text.data(), static_cast<DWORD>(text.size()));
    PutRaw(kKey, u"Binary", REG_BINARY, text.data(), static_cast<DWORD>(text.size()));
    // Zero bytes, not even a terminator: this is refused, whereas an empty string written by
    // SetPrinterDataString is accepted.
    PutRaw(kKey, u"Empty", REG_SZ, nullptr, 0);
    for (const char16_t* name : {u"Expand", u"Binary", u"Empty", u"Missing"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        std::u16string value = u"untouched";
        EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"", name, value));
        EXPECT_EQ(value, u"untouched");
    }
}

// Uses one value name at two levels, so a helper that ignored the sub key would return or delete
// the wrong text. The raw read confirms the full path of the lower value.
TEST_F(PrinterDataTest, SubKeysKeepTheirValuesApart) {
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"Sub", u"Name", u"below"));
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"", u"Name", u"top"));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetRaw(u"PrinterDriverData\\Sub", u"Name", type, raw));
    std::u16string value;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"Sub", u"Name", value));
    EXPECT_EQ(value, u"below");
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"Name", value));
    EXPECT_EQ(value, u"top");
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"Other", u"Name", value));
    ASSERT_TRUE(Kwpf::DeletePrinterDataValue(printer_, u"Sub", u"Name"));
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"Sub", u"Name", value));
    EXPECT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"Name", value));
    // Deleting a value that is already gone reports failure.
    EXPECT_FALSE(Kwpf::DeletePrinterDataValue(printer_, u"Sub", u"Name"));
}

// Each string is followed by a NUL and the whole list by one more. "one", "two", "three" thus take
// 4 + 4 + 6 + 1 = 15 units or 30 bytes, and an empty list is a single NUL of 2 bytes that reads
// back successfully as no strings.
TEST_F(PrinterDataTest, MultiStringsRoundTripWithTheirExactLayout) {
    const std::vector<std::vector<std::u16string>> lists = {
        {u"one", u"two", u"three"},
        {u"single"},
        {},
    };
    for (const auto& list : lists) {
        ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(printer_, u"Lists", u"Multi", list));
        DWORD type = 0;
        std::vector<BYTE> raw;
        ASSERT_TRUE(GetRaw(u"PrinterDriverData\\Lists", u"Multi", type, raw));
        EXPECT_EQ(type, DWORD(REG_MULTI_SZ));
        std::u16string block;
        for (const auto& s : list) {
            block += s;
            block.push_back(u'\0');
        }
        block.push_back(u'\0');
        EXPECT_EQ(raw, Utf16Bytes(block));
        // The stale entry shows that the reader replaces the list and does not append to it.
        std::vector<std::u16string> read = {u"stale"};
        ASSERT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"Lists", u"Multi", read));
        EXPECT_EQ(read, list);
    }
}

// Unlike the string reader, this one empties its output when it fails, both for a value of type
// REG_SZ and for a missing one.
TEST_F(PrinterDataTest, MultiStringReaderClearsItsListOnFailure) {
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"", u"Text", u"a"));
    for (const char16_t* name : {u"Text", u"Missing"}) {
        std::vector<std::u16string> read = {u"stale"};
        EXPECT_FALSE(Kwpf::GetPrinterDataMultiString(printer_, u"", name, read));
        EXPECT_TRUE(read.empty());
    }
    // A list whose last string lacks its terminator still yields that string.
    std::vector<BYTE> raw = Utf16Bytes(std::u16string(u"a") + std::u16string(1, u'\0') + u"bc");
    PutRaw(kKey, u"Cut", REG_MULTI_SZ, raw.data(), static_cast<DWORD>(raw.size()));
    std::vector<std::u16string> read;
    ASSERT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"Cut", read));
    EXPECT_EQ(read, (std::vector<std::u16string>{u"a", u"bc"}));
}

TEST_F(PrinterDataTest, DwordIsWrittenAsRegDwordAndReadWithoutTypeCheck) {
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"Number", 0xCAFEBABE));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetRaw(kKey, u"Number", type, raw));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(raw.size(), 4u);
    DWORD value = 0;
    ASSERT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"", u"Number", value));
    EXPECT_EQ(value, 0xCAFEBABEu);

    const BYTE four[4] = {1, 2, 3, 4};
    // A binary value of four bytes is accepted as a number. The lowest byte comes first, so 1, 2,
    // 3, 4 reads as 0x04030201.
    PutRaw(kKey, u"FourBytes", REG_BINARY, four, 4);
    ASSERT_TRUE(Kwpf::GetPrinterDataDword(printer_, u"", u"FourBytes", value));
    EXPECT_EQ(value, 0x04030201u);

    value = 99;
    EXPECT_FALSE(Kwpf::GetPrinterDataDword(printer_, u"", u"Missing", value));
    EXPECT_EQ(value, 99u);
}

// The vector overload takes its argument by move, and the reader clears its output on failure.
// Writing the same name again with an empty vector must replace the four old bytes, not leave
// them.
TEST_F(PrinterDataTest, BinaryVectorRoundTripAndRelease) {
    std::vector<BYTE> data = {0, 1, 2, 0xFF};
    ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"Bin", u"Blob", std::move(data)));
    EXPECT_TRUE(data.empty());  // NOLINT: the bytes were taken over
    std::vector<BYTE> read = {9};
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"Bin", u"Blob", read));
    EXPECT_EQ(read, (std::vector<BYTE>{0, 1, 2, 0xFF}));

    // An empty vector stores an empty value, which the reader does not accept.
    ASSERT_TRUE(Kwpf::SetPrinterDataBinary(printer_, u"Bin", u"Blob", std::vector<BYTE>()));
    DWORD type = 0;
    std::vector<BYTE> raw = {1};
    ASSERT_TRUE(GetRaw(u"PrinterDriverData\\Bin", u"Blob", type, raw));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_TRUE(raw.empty());
    read = {9};
    EXPECT_FALSE(Kwpf::GetPrinterDataBinary(printer_, u"Bin", u"Blob", read));
    EXPECT_TRUE(read.empty());

    // The binary reader insists on REG_BINARY, although the number reader accepts binary data.
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"Bin", u"NotBinary", 1));
    read = {9};
    EXPECT_FALSE(Kwpf::GetPrinterDataBinary(printer_, u"Bin", u"NotBinary", read));
    EXPECT_TRUE(read.empty());
}

// Here size is both input and output: it carries the room offered, and it is changed to the needed
// size when the room is too small. On success, on a wrong type and on a missing value it keeps
// what the caller passed.
TEST_F(PrinterDataTest, BinaryIntoCallerBuffer) {
    const BYTE data[5] = {10, 20, 30, 40, 50};
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"Blob", data, sizeof(data)));

    BYTE buffer[8];
    std::memset(buffer, 0xEE, sizeof(buffer));
    DWORD size = 4;  // one byte too small
    EXPECT_FALSE(Kwpf::GetPrinterDataBinaryToBuffer(printer_, u"", u"Blob", size, buffer));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[0], 0xEE);

    size = 0;  // the size query callers make first
    EXPECT_FALSE(Kwpf::GetPrinterDataBinaryToBuffer(printer_, u"", u"Blob", size, nullptr));
    EXPECT_EQ(size, 5u);

    // Covers an exact fit and spare room. With 8 offered, size stays 8 although 5 bytes were
    // copied, so a caller learns the true length from a size query and not from a successful read.
    for (DWORD offered : {5u, 8u}) {
        std::memset(buffer, 0xEE, sizeof(buffer));
        size = offered;
        ASSERT_TRUE(Kwpf::GetPrinterDataBinaryToBuffer(printer_, u"", u"Blob", size, buffer));
        EXPECT_EQ(size, offered);  // left as it was
        EXPECT_EQ(std::memcmp(buffer, data, sizeof(data)), 0);
    }

    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"", u"Text", u"abc"));
    // The text takes 8 bytes, more than the 2 offered, yet size is not raised to 8: a wrong type
    // is not reported as a short buffer.
    size = 2;
    EXPECT_FALSE(Kwpf::GetPrinterDataBinaryToBuffer(printer_, u"", u"Text", size, buffer));
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(Kwpf::GetPrinterDataBinaryToBuffer(printer_, u"", u"Missing", size, buffer));
    EXPECT_EQ(size, 2u);
}

TEST_F(PrinterDataTest, AllocReadsAnyTypeDirectlyUnderPrinterDriverData) {
    ASSERT_TRUE(Kwpf::SetPrinterDataString(printer_, u"", u"Text", u"ab"));
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"Number", 7));
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"Sub", u"Deep", 7));

    DWORD size = 0;
    auto text = Kwpf::GetPrinterDataAlloc(printer_, u"Text", size);
    ASSERT_TRUE(text);
    // Two characters and the terminator make 6 bytes; the literal in the comparison supplies the
    // same terminator.
    ASSERT_EQ(size, 6u);
    EXPECT_EQ(std::memcmp(text.get(), u"ab", 6), 0);

    auto number = Kwpf::GetPrinterDataAlloc(printer_, u"Number", size);
    ASSERT_TRUE(number);
    ASSERT_EQ(size, 4u);
    DWORD value = 0;
    std::memcpy(&value, number.get(), 4);
    EXPECT_EQ(value, 7u);

    // This reader takes no sub key, so "Deep", stored under Sub, is not found. A failed read
    // leaves size alone.
    size = 123;
    EXPECT_FALSE(Kwpf::GetPrinterDataAlloc(printer_, u"Deep", size));
    EXPECT_FALSE(Kwpf::GetPrinterDataAlloc(printer_, u"Missing", size));
    EXPECT_EQ(size, 123u);
}

// Values of every size come back whole: up to the reader's first buffer, just past it, and far
// past it.
TEST_F(PrinterDataTest, AllocReadsValuesOfAnySizeWhole) {
    for (const size_t length : {size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(70000)}) {
        std::vector<BYTE> data(length);
        // The step of 7 runs through all 256 byte values before repeating, so misplaced blocks are
        // likely to show. Adding the length shifts the start: 4095 begins with 255, 4096 with 0
        // and 4097 with 1, which tells each value from the one it overwrites.
        for (size_t i = 0; i < length; ++i) data[i] = static_cast<BYTE>(i * 7 + length);
        ASSERT_TRUE(Kwpf::SetPrinterDataBinaryRaw(printer_, u"Sized", data.data(), static_cast<DWORD>(length)));
        DWORD size = 0;
        const auto read = Kwpf::GetPrinterDataAlloc(printer_, u"Sized", size);
        ASSERT_TRUE(read) << length;
        ASSERT_EQ(size, length);
        EXPECT_EQ(std::memcmp(read.get(), data.data(), length), 0) << length;
    }
}

TEST_F(PrinterDataTest, RawWriterStoresBinaryDirectlyUnderPrinterDriverData) {
    const BYTE data[3] = {1, 2, 3};
    ASSERT_TRUE(Kwpf::SetPrinterDataBinaryRaw(printer_, u"Raw", data, 3));
    std::vector<BYTE> read;
    ASSERT_TRUE(Kwpf::GetPrinterDataBinary(printer_, u"", u"Raw", read));
    EXPECT_EQ(read, (std::vector<BYTE>{1, 2, 3}));
}

// Refused arguments never reach the spooler: on Windows an empty value name addresses the key's
// default value and a size of 0 would store an empty value, so any call would show.
TEST_F(PrinterDataTest, RefusalsDoNotCallTheSpooler) {
    const BYTE data[2] = {1, 2};
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryRaw(printer_, nullptr, data, 2));
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryRaw(printer_, u"RawNull", nullptr, 2));
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryRaw(printer_, u"RawZero", data, 0));
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"", data, 2));
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"BufNull", nullptr, 2));
    EXPECT_FALSE(Kwpf::SetPrinterDataBinaryBuffer(printer_, u"", u"BufZero", data, 0));
    DWORD type = 0;
    std::vector<BYTE> raw;
    // Looks up every name used above, with the empty name standing for the default value, to prove
    // that nothing was stored.
    for (const char16_t* name : {u"RawNull", u"RawZero", u"", u"BufNull", u"BufZero"}) {
        EXPECT_FALSE(GetRaw(kKey, name, type, raw));
    }

    PutRaw(kKey, u"", REG_BINARY, data, 2);  // the key's default value
    EXPECT_FALSE(Kwpf::DeletePrinterDataValue(printer_, u"", u""));
    EXPECT_TRUE(GetRaw(kKey, u"", type, raw));
}

// Gives the id tests a suite name of their own while each still starts with its own printer and
// handle.
class PrinterIdTest : public PrinterDataTest {};

TEST_F(PrinterIdTest, CreatedOnceAndThenKept) {
    std::u16string none;
    // Confirms that no id exists yet, so the next call has to create one.
    EXPECT_FALSE(Kwpf::GetPrinterDataString(printer_, u"", u"PRNID", none));

    std::u16string first;
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &first));
    const std::string narrow(first.begin(), first.end());
    // The id is the driver name, a colon and lower-case hex digits in groups of 8, 4, 4, 4 and 12,
    // without braces. The whole text must match.
    EXPECT_TRUE(std::regex_match(
        narrow, std::regex("KW Universal Driver:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << narrow;
    std::u16string stored;
    ASSERT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"PRNID", stored));
    EXPECT_EQ(stored, first);

    std::u16string second;
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &second));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));

    // A fresh handle reads the stored id again rather than making a new one.
    Close();
    Open();
    std::u16string third;
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &third));
    EXPECT_EQ(third, first);
}

// A stored id is passed on without checking its form: neither the foreign driver name nor the
// short number makes the function replace it.
TEST_F(PrinterIdTest, ExistingIdIsReturnedAsStored) {
    ASSERT_TRUE(Kwpf::SetPrinterId(printer_, u"Other Driver:1234"));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_TRUE(GetRaw(kKey, u"PRNID", type, raw));
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::u16string id;
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &id));
    EXPECT_EQ(id, u"Other Driver:1234");
}

TEST_F(PrinterIdTest, NullOutputStillCreatesTheId) {
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
    std::u16string stored;
    EXPECT_TRUE(Kwpf::GetPrinterDataString(printer_, u"", u"PRNID", stored));
    EXPECT_FALSE(stored.empty());
}

// Both ids begin with the same driver name, so the difference must come from the part after the
// colon.
TEST_F(PrinterIdTest, TwoPrintersOfOneDriverGetDifferentIds) {
    KwPlat::PrinterDefinition other;
    other.name = u"KW Second Printer";
    other.driverName = kDriverName;
    ASSERT_TRUE(KwPlat::AddPrinter(other));
    HANDLE second = nullptr;
    std::u16string name = other.name;
    ASSERT_TRUE(OpenPrinterW(name.data(), &second, nullptr));
    std::u16string a, b;
    // Failures from here on do not end the test, so the second handle, which TearDown does not
    // know, is still closed.
    EXPECT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, &a));
    EXPECT_TRUE(Kwpf::GetOrCreatePrinterId(second, &b));
    EXPECT_NE(a, b);
    ClosePrinter(second);
}

}  // namespace
