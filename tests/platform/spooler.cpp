// The spooler stand-in: printer data, driver and printer information, jobs.
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <windows.h>
#include <win/printerdefaults.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// Gives each test a machine with one printer and an open handle to it that asks for no special
// access. The two dependent files cover a bare name and a full path. TearDown expects the close to
// succeed, so a test must not close printer_ itself.
class SpoolerTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition p;
        p.name = u"Kw Color 500";
        p.driverName = u"Kw Color Driver";
        p.dataFile = u"KWCOLOR.GPD";
        p.dependentFiles = {u"kwres.dll", u"C:\\Other\\shared.ini"};
        ASSERT_TRUE(KwPlat::AddPrinter(p));
        ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, nullptr));
    }
    void TearDown() override { EXPECT_TRUE(ClosePrinter(printer_)); }

    // Prints an empty document through a device context of `printer`: StartDoc's answer.
    static int PrintDrawn(const std::u16string& printer) {
        HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, nullptr);
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"Drawn";
        const int id = StartDocW(dc, &doc);
        // StartDoc answers 0 or less when it fails, and then there is no document to end. The
        // device context is deleted either way.
        if (id > 0) EndDoc(dc);
        DeleteDC(dc);
        return id;
    }

    // Kept as a writable string because OpenPrinterW takes a non-const pointer to the name.
    std::u16string name_ = u"Kw Color 500";
    HANDLE printer_ = nullptr;
};

TEST_F(SpoolerTest, OpenUnknownPrinterFails) {
    // Starts non-null so that the check below shows a failed open clearing it.
    HANDLE h = reinterpret_cast<HANDLE>(1);
    std::u16string other = u"Nobody";
    EXPECT_FALSE(OpenPrinterW(other.data(), &h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(h, nullptr);
    // Printer names match in any case.
    std::u16string folded = u"KW COLOR 500";
    ASSERT_TRUE(OpenPrinterW(folded.data(), &h, nullptr));
    EXPECT_TRUE(ClosePrinter(h));
    // The first close ended the handle's life, so a second one is an error and not a silent
    // success.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerTest, PrinterDataSizeQueryTypesSubKeysAndDelete) {
    // The bytes are built with explicit lengths because they contain NULs. Model is the text KW
    // with its NUL: 3 units of 2 bytes, so 6 bytes.
    struct Case {
        std::u16string key, value;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {u"PrinterDriverData", u"Model", REG_SZ, std::string(reinterpret_cast<const char*>(u"KW"), 6)},
        {u"PrinterDriverData", u"Flags", REG_DWORD, std::string("\1\0\0\0", 4)},
        {u"PrinterDriverData\\Sub", u"Blob", REG_BINARY, std::string("\0\xff\x10", 3)},
        {u"PrinterDriverData\\Sub\\Deeper", u"Empty", REG_BINARY, std::string()},
    };
    // No step creates the sub-keys: writing a value makes the keys on its path, which is how Sub
    // and Sub\Deeper come to exist.
    for (auto& c : cases) {
        ASSERT_EQ(SetPrinterDataExW(printer_, c.key.c_str(), c.value.c_str(), c.type,
                                    reinterpret_cast<BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
    }
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        DWORD type = 0, needed = 0;
        // The first call without a buffer reports type and size with ERROR_MORE_DATA (an empty
        // value needs no buffer).
        DWORD first = GetPrinterDataExW(printer_, c.key.c_str(), c.value.c_str(), &type, nullptr, 0, &needed);
        // The printer data calls return their error directly, so these checks compare the result
        // and do not ask GetLastError.
        EXPECT_EQ(first, c.bytes.empty() ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_MORE_DATA));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(needed, c.bytes.size());
        // One byte more than the value needs, filled with 0xCC. The call is told of this extra
        // byte, so the checks below show that it reports the value's size, not the buffer's, and
        // leaves the rest untouched.
        std::vector<BYTE> buffer(needed + 1, 0xCC);
        ASSERT_EQ(GetPrinterDataExW(printer_, c.key.c_str(), c.value.c_str(), &type, buffer.data(), needed + 1, &needed),
                  DWORD(ERROR_SUCCESS));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), needed), c.bytes);
        EXPECT_EQ(buffer[needed], 0xCC);
    }
    // The plain forms work on "PrinterDriverData"; names fold case.
    DWORD type = 0, needed = 0, flags = 0;
    std::u16string flagsName = u"FLAGS";
    EXPECT_EQ(GetPrinterDataW(printer_, flagsName.data(), &type, reinterpret_cast<BYTE*>(&flags), 4, &needed),
              DWORD(ERROR_SUCCESS));
    // The stored bytes 1, 0, 0, 0 read as the little-endian number 1.
    EXPECT_EQ(flags, 1u);
    // Too small a buffer.
    BYTE one;
    EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData", u"Model", &type, &one, 1, &needed), DWORD(ERROR_MORE_DATA));
    // A buffer that is too short still learns the full size.
    EXPECT_EQ(needed, 6u);
    // Missing value and key.
    EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData", u"None", &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    // A missing key gives the same error as a missing value, so a caller cannot tell them apart by
    // it.
    EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData\\NoKey", u"Model", &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    // Delete.
    EXPECT_EQ(DeletePrinterDataExW(printer_, u"PrinterDriverData\\Sub", u"Blob"), DWORD(ERROR_SUCCESS));
    // Deleting is not idempotent: the second call reports that the value is gone.
    EXPECT_EQ(DeletePrinterDataExW(printer_, u"PrinterDriverData\\Sub", u"Blob"), DWORD(ERROR_FILE_NOT_FOUND));
    // The same upper-case name as above, so deletion folds case like reading does.
    EXPECT_EQ(DeletePrinterDataW(printer_, flagsName.data()), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetPrinterDataW(printer_, flagsName.data(), &type, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
    // The data is where Windows keeps it.
    HKEY key;
    // Reads the registry without the spooler's calls, to show that both look at the same store.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Kw Color 500\\PrinterDriverData", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Model", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    RegCloseKey(key);
    // An arbitrary number that no open call returned; a bad handle must be told apart from a
    // missing value.
    EXPECT_EQ(GetPrinterDataExW(reinterpret_cast<HANDLE>(0x77), u"PrinterDriverData", u"Model", &type, nullptr, 0, &needed),
              DWORD(ERROR_INVALID_HANDLE));
}

// One call gives every value of a key, as each value's own read would: names, types and bytes
// in the key's order, none of its sub-keys', within the caller's buffer.
TEST_F(SpoolerTest, PrinterDataOfAKeyEnumeratedInOneCall) {
    const std::u16string key = u"PrinterDriverData\\Enum";
    struct Value {
        std::u16string name;
        DWORD type;
        std::string bytes;
    } values[] = {
        {u"Text", REG_SZ, std::string(reinterpret_cast<const char*>(u"KW"), 6)},
        {u"Flags", REG_DWORD, std::string("\1\0\0\0", 4)},
        {u"Empty", REG_BINARY, std::string()},
        {u"Odd", REG_BINARY, std::string("\x01\x02\x03", 3)},
    };
    for (auto& v : values) {
        ASSERT_EQ(SetPrinterDataExW(printer_, key.c_str(), v.name.c_str(), v.type,
                                    reinterpret_cast<BYTE*>(v.bytes.data()), static_cast<DWORD>(v.bytes.size())),
                  DWORD(ERROR_SUCCESS));
    }
    // Goes one level deeper than the key being listed. If sub-keys were walked, the count below
    // would be 5 instead of 4.
    BYTE hidden = 7;
    ASSERT_EQ(SetPrinterDataExW(printer_, (key + u"\\Sub").c_str(), u"Hidden", REG_BINARY, &hidden, 1),
              DWORD(ERROR_SUCCESS));

    // The count starts at 99 so that the 0 below must have been written by the call.
    DWORD needed = 0, count = 99;
    ASSERT_EQ(EnumPrinterDataExW(printer_, key.c_str(), nullptr, 0, &needed, &count), DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(count, 0u);
    // The fixed-size records come with names and data in the same buffer, so the size must exceed
    // that of four records alone.
    ASSERT_GT(needed, 4 * sizeof(PRINTER_ENUM_VALUESW));
    std::vector<BYTE> buffer(needed + 16, 0xCC);
    // One byte short is already too little. The variable needed is both read for the size and
    // written by the call, and the next call relies on it holding the full size again.
    EXPECT_EQ(EnumPrinterDataExW(printer_, key.c_str(), buffer.data(), needed - 1, &needed, &count),
              DWORD(ERROR_MORE_DATA));
    ASSERT_EQ(EnumPrinterDataExW(printer_, key.c_str(), buffer.data(), needed, &needed, &count), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(buffer[needed], 0xCC);  // nothing beyond what it said it needs
    const BYTE* begin = buffer.data();
    const BYTE* end = begin + needed;
    for (DWORD i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        PRINTER_ENUM_VALUESW record;
        // The record is copied out, but its pointers still lead into buffer, so buffer must not be
        // resized while they are in use.
        std::memcpy(&record, begin + i * sizeof(record), sizeof(record));
        const auto* name = reinterpret_cast<const BYTE*>(record.pValueName);
        // Checked before the text is read: with a pointer outside the buffer the test stops here
        // instead of reading foreign memory.
        ASSERT_TRUE(name >= begin && name + record.cbValueName <= end);
        // The name's size is in bytes and includes the NUL: "Text" gives (4 + 1) * 2 = 10.
        EXPECT_EQ(record.cbValueName, (values[i].name.size() + 1) * sizeof(char16_t));
        EXPECT_EQ(std::u16string(record.pValueName), values[i].name);
        EXPECT_EQ(record.dwType, values[i].type);
        ASSERT_EQ(record.cbData, values[i].bytes.size());
        // The range is checked even for the value without data, whose pointer may equal the end of
        // the range but not lie beyond it.
        ASSERT_TRUE(record.pData >= begin && record.pData + record.cbData <= end);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.pData), record.cbData), values[i].bytes);
    }

    // A key with only a sub-key has no values; a missing key and a bad handle are told apart.
    ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData\\Bare\\Sub", u"Hidden", REG_BINARY, &hidden, 1),
              DWORD(ERROR_SUCCESS));
    // Nothing to return needs no buffer, so this succeeds at once with 0 bytes and 0 values, where
    // a key with values answers ERROR_MORE_DATA.
    EXPECT_EQ(EnumPrinterDataExW(printer_, u"PrinterDriverData\\Bare", nullptr, 0, &needed, &count),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(EnumPrinterDataExW(printer_, u"PrinterDriverData\\None", nullptr, 0, &needed, &count),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(EnumPrinterDataExW(reinterpret_cast<HANDLE>(0x77), key.c_str(), nullptr, 0, &needed, &count),
              DWORD(ERROR_INVALID_HANDLE));

    // A value deleted since is gone from the next call.
    ASSERT_EQ(DeletePrinterDataExW(printer_, key.c_str(), u"Flags"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(EnumPrinterDataExW(printer_, key.c_str(), nullptr, 0, &needed, &count), DWORD(ERROR_MORE_DATA));
    // The size is asked again after the deletion, and the buffer is refilled to fit, so no old
    // record can pass for a new one.
    buffer.assign(needed, 0);
    ASSERT_EQ(EnumPrinterDataExW(printer_, key.c_str(), buffer.data(), needed, &needed, &count), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(count, 3u);
    PRINTER_ENUM_VALUESW second;
    // Reads the record at index 1. With Flags gone, Empty moves up from index 2, so the remaining
    // values keep their order.
    std::memcpy(&second, buffer.data() + sizeof(second), sizeof(second));
    EXPECT_EQ(std::u16string(second.pValueName), u"Empty");
}

TEST_F(SpoolerTest, DriverInfoLevelsAndDependentFilesAsFullPaths) {
    DWORD needed = 0;
    // A null environment stands for the machine's own one. The size query fails by design and
    // leaves the byte count in needed.
    EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(needed, sizeof(DRIVER_INFO_3W));
    std::vector<BYTE> buffer(needed);
    // One byte too few must fail as well, and needed is written again for the call that follows.
    EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed - 1, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
    // Every pointer in the record must lead into the caller's own buffer, since the caller has
    // nothing else to keep alive or to free.
    auto inside = [&](const void* p) { return p >= buffer.data() && p < buffer.data() + buffer.size(); };
    EXPECT_EQ(std::u16string(info->pName), u"Kw Color Driver");
    EXPECT_TRUE(inside(info->pName));
    const std::u16string folder = KwPlat::GetDriverFolder();
    // The folder ends with a backslash, so file names are appended to it directly.
    EXPECT_EQ(folder, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
    EXPECT_EQ(std::u16string(info->pDataFile), folder + u"KWCOLOR.GPD");
    // SetUp names neither a driver file nor a configuration file; kwuiplug.dll is what such a
    // definition gets for both.
    EXPECT_EQ(std::u16string(info->pDriverPath), folder + u"kwuiplug.dll");
    EXPECT_EQ(std::u16string(info->pConfigFile), folder + u"kwuiplug.dll");
    ASSERT_TRUE(inside(info->pDependentFiles));
    std::vector<std::u16string> files;
    // The list is a run of strings, each with its NUL, ended by an empty one. Each step skips the
    // length plus 1: C:\Other\shared.ini has 19 characters, so the next string starts 20 units on.
    for (const WCHAR* p = info->pDependentFiles; *p; p += std::u16string(p).size() + 1) {
        files.push_back(p);
        ASSERT_TRUE(inside(p));
    }
    // The bare name gains the driver folder, while the full path is left alone.
    EXPECT_EQ(files, (std::vector<std::u16string>{folder + u"kwres.dll", u"C:\\Other\\shared.ini"}));

    // Level 1 holds just the name and has its own size, so needed is asked anew and the buffer
    // refitted.
    ASSERT_FALSE(GetPrinterDriverW(printer_, nullptr, 1, nullptr, 0, &needed));
    buffer.assign(needed, 0);
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 1, buffer.data(), needed, &needed));
    EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_1W*>(buffer.data())->pName), u"Kw Color Driver");
    EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 4, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    // Naming an environment other than the machine's own is refused, even at a level that worked
    // above.
    std::u16string env = u"Windows NT x86";
    EXPECT_FALSE(GetPrinterDriverW(printer_, env.data(), 1, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);
}

// The dependent files as the driver's key holds them, however the value is written: a bare name
// goes into the driver folder, a path stays as written, the list ends at its first empty
// string, a plain string is one file, and a driver with none has no list at all.
TEST_F(SpoolerTest, DependentFilesAsTheDriverKeyWritesThem) {
    const std::u16string folder = KwPlat::GetDriverFolder();
    struct Case {
        DWORD type;
        std::u16string value;  // as stored, inner NULs included
        std::vector<std::u16string> files;
        bool none;  // no list at all: the field is null
    };
    // Lengths are spelled out because of the inner NULs. The first row has 6 + 10 + 8 units for
    // three names with their NULs and 1 for the closing empty string, 25 in all; a colon or a
    // slash is enough to make a name count as a path. The third row has no NUL at all, and its 8
    // units must still be read as one whole name.
    const std::vector<Case> cases = {
        {REG_MULTI_SZ, std::u16string(u"a.dxd\0D:rel.ini\0x/y.cfg\0\0", 25),
         {folder + u"a.dxd", u"D:rel.ini", u"x/y.cfg"}, false},
        {REG_MULTI_SZ, std::u16string(u"one.dll\0\0after.dll\0\0", 20), {folder + u"one.dll"}, false},
        {REG_MULTI_SZ, std::u16string(u"last.dll", 8), {folder + u"last.dll"}, false},
        {REG_SZ, std::u16string(u"plain.dll\0more.dll\0", 19), {folder + u"plain.dll"}, false},
        {REG_MULTI_SZ, std::u16string(u"\0\0", 2), {}, true},
        {REG_MULTI_SZ, std::u16string(), {}, true},
    };
    HKEY key;
    // Opened, not created: the key exists because AddPrinter registered the driver in SetUp.
    // Writing to it directly allows forms of the value that a printer definition cannot express.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\"
                            u"Version-3\\Kw Color Driver",
                            0, KEY_WRITE, &key),
              ERROR_SUCCESS);
    for (const Case& c : cases) {
        // The message gives size and type instead of the text, which has NULs inside or is empty.
        SCOPED_TRACE(testing::Message() << "case of " << c.value.size() << " units, type " << c.type);
        ASSERT_EQ(RegSetValueExW(key, u"Dependent Files", 0, c.type, reinterpret_cast<const BYTE*>(c.value.data()),
                                 static_cast<DWORD>(c.value.size() * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        DWORD needed = 0;
        ASSERT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
        // Eight bytes more than the call is told about, so that a write past the end lands in the
        // 0xCC bytes.
        std::vector<BYTE> buffer(needed + 8, 0xCC);
        ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed, &needed));
        EXPECT_EQ(buffer[needed], 0xCC);  // nothing written past what it asked for
        const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        // These strings share the buffer with the list, so a list measured wrongly could damage
        // them.
        EXPECT_EQ(std::u16string(info->pDataFile), folder + u"KWCOLOR.GPD");
        EXPECT_EQ(std::u16string(info->pDefaultDataType), u"RAW");
        if (c.none) {
            // A driver without files gives a null pointer and not a pointer to an empty list, so a
            // reader must test for null before walking it.
            EXPECT_EQ(info->pDependentFiles, nullptr);
            continue;
        }
        ASSERT_NE(info->pDependentFiles, nullptr);
        std::vector<std::u16string> files;
        for (const WCHAR* p = info->pDependentFiles; *p; p += std::u16string(p).size() + 1) files.push_back(p);
        EXPECT_EQ(files, c.files);
    }
    RegCloseKey(key);
}

// The DEVMODE a printer record holds (level 2, 8 or 9), as bytes; empty when none.
std::vector<BYTE> RecordDevmode(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    // This fails even for a printer without a DEVMODE, because the record itself already needs
    // room.
    EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed));
    // Levels 8 and 9 share a branch because both records consist of the one pointer pDevMode;
    // level 2 has it among many other fields.
    DEVMODEW* devmode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                   : reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (!devmode) return {};
    // The DEVMODE lies in a plain byte buffer behind other data, yet callers read it through a
    // typed pointer, so its place must be aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(devmode) % 8, 0u);
    const BYTE* begin = reinterpret_cast<const BYTE*>(devmode);
    // The full length is the public part plus the driver's private bytes. It must end within the
    // buffer before that many bytes are copied out.
    EXPECT_LE(begin + devmode->dmSize + devmode->dmDriverExtra, buffer.data() + buffer.size());
    return std::vector<BYTE>(begin, begin + devmode->dmSize + devmode->dmDriverExtra);
}

// Builds a DEVMODE whose public part is zero apart from its sizes and the quality, followed by
// extra private bytes of 0x5A. The pattern lets a byte comparison notice private data that was
// lost or cut, and the quality tells one sample from another.
std::vector<BYTE> SampleDevmode(short quality, WORD extra) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0x5A);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    std::memset(dm, 0, sizeof(DEVMODEW));
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = extra;
    dm->dmPrintQuality = quality;
    return bytes;
}

TEST_F(SpoolerTest, GlobalAndPerUserDefaultDevmodes) {
    // A new printer has neither: the records hold no DEVMODE.
    for (DWORD level : {2u, 8u, 9u}) EXPECT_TRUE(RecordDevmode(printer_, level).empty()) << level;

    // The global default needs a handle that may administer the printer.
    std::vector<BYTE> global = SampleDevmode(600, 12);
    PRINTER_INFO_8W record{reinterpret_cast<DEVMODEW*>(global.data())};
    EXPECT_FALSE(SetPrinterW(printer_, 8, reinterpret_cast<BYTE*>(&record), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The third field asks for the access rights; printer_ was opened without this structure and
    // so lacks them.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
    ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 0));
    // Written through admin and read through printer_: the default belongs to the printer and not
    // to the handle that set it.
    EXPECT_EQ(RecordDevmode(printer_, 8), global);
    EXPECT_TRUE(RecordDevmode(printer_, 9).empty());
    EXPECT_EQ(RecordDevmode(printer_, 2), global);

    // The user's own default comes first in level 2; removing it brings the global one back.
    std::vector<BYTE> mine = SampleDevmode(300, 3);
    PRINTER_INFO_9W own{reinterpret_cast<DEVMODEW*>(mine.data())};
    // The plain handle is enough here, as a user's own default needs no right to administer the
    // printer.
    ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<BYTE*>(&own), 0));
    // The samples differ in length as well, with 12 and 3 private bytes, so a mix-up of the two
    // defaults cannot go unnoticed.
    EXPECT_EQ(RecordDevmode(printer_, 9), mine);
    EXPECT_EQ(RecordDevmode(printer_, 2), mine);
    EXPECT_EQ(RecordDevmode(printer_, 8), global);
    // A record whose pointer is null removes the stored default. This is not the same as passing
    // no record at all, which is refused further down.
    PRINTER_INFO_9W none{nullptr};
    ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<BYTE*>(&none), 0));
    EXPECT_TRUE(RecordDevmode(printer_, 9).empty());
    EXPECT_EQ(RecordDevmode(printer_, 2), global);

    // Refused: a header too short to be a DEVMODE, other levels, a command, no record.
    std::vector<BYTE> broken = SampleDevmode(1, 0);
    // Ten bytes end inside the device name, the first field, and so before dmSize itself.
    reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = 10;
    PRINTER_INFO_9W bad{reinterpret_cast<DEVMODEW*>(broken.data())};
    EXPECT_FALSE(SetPrinterW(printer_, 9, reinterpret_cast<BYTE*>(&bad), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetPrinterW(admin, 2, reinterpret_cast<BYTE*>(&record), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 1));
    EXPECT_FALSE(SetPrinterW(admin, 8, nullptr, 0));
    // The refused calls must leave everything as it was: still no default for the user, and the
    // same global one.
    EXPECT_TRUE(RecordDevmode(printer_, 9).empty());
    EXPECT_EQ(RecordDevmode(printer_, 8), global);
    EXPECT_TRUE(ClosePrinter(admin));
}

// The driver's default a spooler has for every printer: handed out as the global default while
// none is stored, never written, and a stored one comes first.
TEST_F(SpoolerTest, TheDriversDefaultDevmodeStandsInForAGlobalOneAndIsNeverStored) {
    std::vector<BYTE> driver = SampleDevmode(1200, 8);
    // The printer is named in upper case here, so this setting folds case too.
    ASSERT_TRUE(KwPlat::SetDriverDefaultDevmode(u"KW COLOR 500", reinterpret_cast<DEVMODEW*>(driver.data())));
    EXPECT_EQ(RecordDevmode(printer_, 8), driver);
    EXPECT_EQ(RecordDevmode(printer_, 2), driver);
    // The driver's default stands in for the global one alone; the user's own stays empty.
    EXPECT_TRUE(RecordDevmode(printer_, 9).empty());

    std::vector<BYTE> global = SampleDevmode(600, 12);
    PRINTER_INFO_8W record{reinterpret_cast<DEVMODEW*>(global.data())};
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &admin, &all));
    ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 0));
    EXPECT_TRUE(ClosePrinter(admin));
    EXPECT_EQ(RecordDevmode(printer_, 8), global);

    // Forgotten, with no global one stored before: nothing was kept.
    ASSERT_TRUE(KwPlat::SetDriverDefaultDevmode(u"Kw Color 500", nullptr));
    // Dropping the driver's default leaves a stored global one in place.
    EXPECT_EQ(RecordDevmode(printer_, 8), global);
    // A second printer is needed because the first now has a stored default, which would hide
    // whether the driver's one had been written.
    KwPlat::PrinterDefinition other;
    other.name = u"Kw Other";
    other.driverName = u"Kw Color Driver";
    ASSERT_TRUE(KwPlat::AddPrinter(other));
    std::u16string otherName = other.name;
    HANDLE second = nullptr;
    ASSERT_TRUE(OpenPrinterW(otherName.data(), &second, nullptr));
    ASSERT_TRUE(KwPlat::SetDriverDefaultDevmode(otherName, reinterpret_cast<DEVMODEW*>(driver.data())));
    ASSERT_TRUE(KwPlat::SetDriverDefaultDevmode(otherName, nullptr));
    // Level 8 was never set for this printer, so anything found here would be a driver default
    // that had been stored after all.
    EXPECT_TRUE(RecordDevmode(second, 8).empty());
    EXPECT_TRUE(ClosePrinter(second));

    // Too short to be a DEVMODE.
    std::vector<BYTE> broken = SampleDevmode(1, 0);
    reinterpret_cast<DEVMODEW*>(broken.data())->dmSize = 10;
    EXPECT_FALSE(KwPlat::SetDriverDefaultDevmode(otherName, reinterpret_cast<DEVMODEW*>(broken.data())));
}

TEST_F(SpoolerTest, PrinterAndJobInfoAfterSizeQuery) {
    // These levels hold the printer's name in different structures, and each asks for its own
    // size.
    for (DWORD level : {1u, 2u, 4u, 5u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(printer_, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(printer_, level, buffer.data(), needed, &needed));
        const WCHAR* name = level == 1 ? reinterpret_cast<PRINTER_INFO_1W*>(buffer.data())->pName
                          : level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName
                          : level == 4 ? reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())->pPrinterName
                                       : reinterpret_cast<PRINTER_INFO_5W*>(buffer.data())->pPrinterName;
        EXPECT_EQ(std::u16string(name), name_);
    }
    DWORD needed = 0;
    // An unknown level is refused in the size query already, so a caller does not get a size for
    // it.
    EXPECT_FALSE(GetPrinterW(printer_, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

    KwPlat::JobDefinition job;
    job.jobId = 7;
    job.document = u"Report.docx";
    job.userName = u"alice";
    job.machineName = u"\\\\PC1";
    job.totalPages = 3;
    ASSERT_TRUE(KwPlat::AddJob(name_, job));
    // A job needs an existing printer; the definition itself is the same one that was accepted
    // above.
    EXPECT_FALSE(KwPlat::AddJob(u"Nobody", job));
    for (DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(GetJobW(printer_, 7, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetJobW(printer_, 7, level, buffer.data(), needed, &needed));
        if (level == 1) {
            auto* j = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
            EXPECT_EQ(j->JobId, 7u);
            EXPECT_EQ(std::u16string(j->pDocument), u"Report.docx");
            EXPECT_EQ(std::u16string(j->pUserName), u"alice");
            EXPECT_EQ(j->TotalPages, 3u);
        } else {
            auto* j = reinterpret_cast<JOB_INFO_2W*>(buffer.data());
            EXPECT_EQ(std::u16string(j->pMachineName), u"\\\\PC1");
            // The driver's name comes from the printer, not from the job's definition, which has
            // no say in it here.
            EXPECT_EQ(std::u16string(j->pDriverName), u"Kw Color Driver");
            // The definition sets no data type, so RAW is the default.
            EXPECT_EQ(std::u16string(j->pDatatype), u"RAW");
        }
    }
    // Job 8 does not exist. That is reported as a bad parameter, already in the size query.
    EXPECT_FALSE(GetJobW(printer_, 8, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Job ids stay within what StartDoc answers (an int) on either road of a print, and a new job
// never takes the id of an earlier job's spool file: past the last id, with the count lost,
// behind the files, or holding what is no count.
TEST_F(SpoolerTest, JobIdsStayPositiveAndNeverTakeAnEarlierJobsFile) {
    const std::string counter = KwPlat::GetMachineRoot() + "/spooler/last-job-id";
    // Each case prints on a printer of its own, whose queue holds only that case's jobs.
    std::u16string name;
    HANDLE printer = nullptr;
    // Gives the host path of a job's spool file. It reads name when called, so it must not be used
    // before the loop has set the current printer.
    const auto spoolFile = [&](unsigned id) { return KwPlat::MapPath(KwPlat::GetSpoolFilePath(name, id)); };
    const std::filesystem::path folder =
        std::filesystem::path(KwPlat::MapPath(KwPlat::GetSpoolFilePath(name_, 1))).parent_path();
    // Prints by the spooler's own calls and returns the job id. An id of 0 means the print was
    // refused, and then there is no document to write to or to end.
    const auto printPostScript = [&](const std::string& data) -> DWORD {
        std::u16string document = u"Doc";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        DWORD written = 0;
        if (id != 0) {
            EXPECT_TRUE(WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written));
            EXPECT_TRUE(EndDocPrinter(printer));
        }
        return id;
    };
    const auto printGdi = [&] { return PrintDrawn(name); };
    // 2147483647 is the largest int. After it the count starts again at 1, so with files 1, 2 and
    // 4 the next free id is 3. A count beyond the range, unreadable or missing is replaced by the
    // highest id among the files: with 5 and 1 the next is 6. A valid count of 1 with files 2 and
    // 3 moves on to 4.
    const struct {
        const char* what;
        const char* count;  // null: no counter file
        std::vector<unsigned> earlier;
        unsigned expected;
    } cases[] = {
        {"the last id", "2147483646\n", {}, 2147483647},  // and the next begins at 1
        {"past the last id, the first taken", "2147483647\n", {1, 2, 4}, 3},
        {"beyond the last id", "4294967295\n", {5, 1}, 6},
        {"garbage", "#x12\n", {3, 7}, 8},
        {"empty", "", {4}, 5},
        {"lost", nullptr, {9}, 10},
        {"behind the files", "1\n", {2, 3}, 4},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::PrinterDefinition definition;
        // Sets the definition and the name the lambdas use in one step, from "Kw Spool 1" on. The
        // number is a single character, so this form serves nine cases at most.
        definition.name = name = u"Kw Spool " + std::u16string(1, static_cast<char16_t>(u'0' + ++number));
        definition.driverName = u"Kw Color Driver";
        definition.dataFile = u"KWCOLOR.GPD";
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        std::error_code ec;
        // Files of the case before would count as earlier jobs and shift the expected id, so the
        // folder is emptied before this case's files are written.
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        for (unsigned id : c.earlier) KwTest::WriteHostFile(spoolFile(id), "earlier " + std::to_string(id));
        // The prints of the case before left a counter file. It is removed so that a case with a
        // null count really starts without one.
        std::filesystem::remove(counter, ec);
        if (c.count) KwTest::WriteHostFile(counter, c.count);
        const DWORD first = printPostScript("new job");
        EXPECT_EQ(first, c.expected);
        const int second = printGdi();
        // After the last id a plain increment would turn negative as an int, which this check
        // would catch in the first case.
        EXPECT_GT(second, 0);
        EXPECT_NE(static_cast<DWORD>(second), first);
        for (unsigned id : c.earlier) {
            // The second print comes from the other road, yet it must also steer clear of the ids
            // that already have files.
            EXPECT_NE(static_cast<DWORD>(second), id);
            // Comparing the contents shows that neither print has overwritten or extended an
            // earlier job's file.
            EXPECT_EQ(KwTest::ReadHostFile(spoolFile(id)), "earlier " + std::to_string(id));
        }
        EXPECT_EQ(KwTest::ReadHostFile(spoolFile(first)), "new job");
        ClosePrinter(printer);
    }
}

// Where the job counter cannot be locked or kept (its lock file or the counter itself is a
// folder), a print on either road is refused with a reason and queues nothing: an id given then
// would be unknown to other processes printing at once, which could give the same one and share
// its spool file. Once the counter can be kept again, prints get ids again.
TEST_F(SpoolerTest, APrintIsRefusedWhenTheJobCounterCannotBeLockedOrKept) {
    const std::string counter = KwPlat::GetMachineRoot() + "/spooler/last-job-id";
    // Starts and ends a document without writing data, since just the id matters here.
    const auto printPostScript = [&]() -> DWORD {
        std::u16string document = u"Doc";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        if (id != 0) {
            EXPECT_TRUE(EndDocPrinter(printer_));
        }
        return id;
    };
    // StartDoc may report failure as a negative number, which would turn into a huge id when cast
    // to DWORD. Raising it to 0 first gives both roads the same sign of refusal.
    const auto printGdi = [&] { return static_cast<DWORD>(std::max(PrintDrawn(name_), 0)); };
    // Called without a buffer, EnumJobsW reports how many bytes the list of up to 100 jobs needs.
    // That serves as a measure of the queue, since a job added to it would raise the number.
    const auto queued = [&] {
        DWORD needed = 0, count = 0;
        EnumJobsW(printer_, 0, 100, 1, nullptr, 0, &needed, &count);
        return needed;
    };
    for (const std::string& blocked : {counter + ".lock", counter}) {
        for (const bool gdi : {false, true}) {
            SCOPED_TRACE(blocked + (gdi ? " (GDI)" : " (PostScript)"));
            std::error_code ec;
            std::filesystem::remove_all(blocked, ec);
            // A folder cannot be opened as a file for writing, and the one inside it keeps it from
            // being deleted as an empty folder.
            ASSERT_TRUE(std::filesystem::create_directories(blocked + "/inside"));
            const DWORD before = queued();
            // Cleared so that the reason read below comes from this print. On the GDI road it must
            // also survive the DeleteDC that PrintDrawn calls after the failed start.
            SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(gdi ? printGdi() : printPostScript(), 0u);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(queued(), before);
            // In the rounds that block the counter itself, this leaves no counter file, so the
            // next print must get an id without one.
            std::filesystem::remove_all(blocked);
            EXPECT_GT(gdi ? printGdi() : printPostScript(), 0u);
        }
    }
}

// A printer name's backslashes are commas in its key, as the spooler writes them; the data
// goes below that key and no other.
TEST_F(SpoolerTest, PrinterDataOfANameWithBackslashesLivesUnderItsCommaKey) {
    KwPlat::PrinterDefinition p;
    // The three backslashes become commas, giving the key ,,srv,Kw Color 500. Left as they are,
    // they would split the name into several keys. The last part equals the name of the fixture's
    // printer, so data filed under that part alone would turn up there, which the last read rules
    // out.
    p.name = u"\\\\srv\\Kw Color 500";
    p.driverName = u"Kw Color Driver";
    p.dataFile = u"KWCOLOR.GPD";
    ASSERT_TRUE(KwPlat::AddPrinter(p));
    std::u16string name = p.name;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    const DWORD one = 1;
    ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData\\Sub", u"Mark", REG_DWORD,
                                reinterpret_cast<BYTE*>(const_cast<DWORD*>(&one)), sizeof one),
              DWORD(ERROR_SUCCESS));
    DWORD type = 0, value = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData\\Sub", u"Mark", &type, reinterpret_cast<BYTE*>(&value),
                                sizeof value, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(value, 1u);
    HKEY key = nullptr;
    // Success in opening is the whole check: the key exists under the comma name, down to the
    // sub-key the write created.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\"
                            u",,srv,Kw Color 500\\PrinterDriverData\\Sub",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The other printer has no such value.
    EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData\\Sub", u"Mark", &type, nullptr, 0, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(ClosePrinter(h));
}

// Printers and their data belong to the machine's root and not to the running process: they are
// absent under another root and present again once the first one is set. The handle from SetUp
// must live through the change of root and the deletion, as TearDown still expects to close it.
TEST_F(SpoolerTest, PrinterSurvivesAFreshStartAndDeletion) {
    // Stores one arbitrary byte, borrowed from the handle variable; just the value's presence is
    // checked later.
    ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"Keep", REG_BINARY, reinterpret_cast<BYTE*>(&printer_), 1),
              DWORD(ERROR_SUCCESS));
    {
        KwTest::ScopedMachine other;
        HANDLE h;
        EXPECT_FALSE(OpenPrinterW(name_.data(), &h, nullptr));
    }
    // Returns to the fixture's own machine by naming its root.
    KwPlat::SetMachineRoot(machine_.Root());
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &h, nullptr));
    DWORD type, needed;
    // ERROR_MORE_DATA is the good answer here: the value was found and is not empty, and no buffer
    // was given.
    EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData", u"Keep", &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
    EXPECT_TRUE(ClosePrinter(h));
    EXPECT_TRUE(KwPlat::DeletePrinter(name_));
    EXPECT_FALSE(OpenPrinterW(name_.data(), &h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

}  // namespace
