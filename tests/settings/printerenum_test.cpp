// The spooler stand-in's printer enumeration, which the per-user key clean-up relies on.
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Tests call Define to add printers and Enumerate to read back names and attributes as parallel
// vectors, where entry i of both describes the same printer.
class PrinterEnumTest : public KwTest::MachineTest {
protected:
    void Define(const std::u16string& name) {
        KwPlat::PrinterDefinition printer;
        printer.name = name;
        printer.driverName = u"KW Test Driver";
        // A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
    }
    // Size query, then the real call; false when either fails.
    bool Enumerate(DWORD flags, std::vector<std::u16string>& names, std::vector<DWORD>& attributes) {
        // Clearing first lets a test reuse its vectors, and a failed call leaves both empty.
        names.clear();
        attributes.clear();
        DWORD needed = 0, count = 0;
        // The size query may succeed outright when there is nothing to list. Any other error than
        // a short buffer returns at once, so the caller can still read it with GetLastError.
        if (!EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return false;
        // The names lie in the same buffer behind the fixed entries, so two printers need at least
        // 2 * 24 = 48 bytes.
        EXPECT_GE(needed, count * sizeof(PRINTER_INFO_4W));
        for (DWORD i = 0; i < count; ++i) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data()) + i;
            // The pointer leads into the local buffer, so the name has to be copied before the
            // function returns.
            names.emplace_back(info->pPrinterName);
            attributes.push_back(info->Attributes);
            EXPECT_EQ(info->pServerName, nullptr);
        }
        return true;
    }
};

TEST_F(PrinterEnumTest, ListsTheDefinedPrintersAsLocalPrinters) {
    // Two 8-byte pointers and a 4-byte DWORD make 20 bytes, padded to 24 for pointer alignment in
    // a 64-bit build.
    static_assert(sizeof(PRINTER_INFO_4W) == 24, "PRINTER_INFO_4W entries are 24 bytes");
    std::vector<std::u16string> names;
    std::vector<DWORD> attributes;
    ASSERT_TRUE(Enumerate(PRINTER_ENUM_LOCAL, names, attributes));
    EXPECT_TRUE(names.empty());

    Define(u"KW One");
    Define(u"KW Two");
    ASSERT_TRUE(Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, names, attributes));
    // Sorting keeps the check independent of the listing order; the attributes need no matching
    // sort because both are equal.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"KW One", u"KW Two"}));
    EXPECT_EQ(attributes, (std::vector<DWORD>{PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_LOCAL}));
    ASSERT_TRUE(Enumerate(PRINTER_ENUM_CONNECTIONS, names, attributes));
    EXPECT_TRUE(names.empty());  // the machine has no connections

    ASSERT_TRUE(KwPlat::DeletePrinter(u"KW One"));
    ASSERT_TRUE(Enumerate(PRINTER_ENUM_LOCAL, names, attributes));
    EXPECT_EQ(names, std::vector<std::u16string>{u"KW Two"});

    // A buffer one byte short is refused with the size needed.
    DWORD needed = 0, count = 0;
    // "KW Two" is still defined, so the size is not zero and needed - 1 below cannot wrap around.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> small(needed - 1);
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, small.data(), needed - 1, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
}

TEST_F(PrinterEnumTest, UnsupportedRequestsAndFaults) {
    Define(u"KW One");
    DWORD needed = 0, count = 0;
    // The level is rejected even in a size query, ahead of any short-buffer error.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    std::u16string server = u"\\\\server";
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_NAME, server.data(), 4, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_NETWORK | PRINTER_ENUM_REMOTE, nullptr, 4, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));

    std::vector<std::u16string> names;
    std::vector<DWORD> attributes;
    // The injected error already hits the size query, so Enumerate stops there and the error code
    // survives for the check.
    KwPlat::SetEnumPrintersError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Enumerate(PRINTER_ENUM_LOCAL, names, attributes));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Zero removes the fault; otherwise the next enumeration would fail too.
    KwPlat::SetEnumPrintersError(0);
    KwPlat::SetEnumPrintersUnopenable(u"KW Hidden");
    ASSERT_TRUE(Enumerate(PRINTER_ENUM_LOCAL, names, attributes));
    // Here the order matters: the unopenable printer comes after the defined one, and names[1]
    // below picks it for OpenPrinterW.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"KW One", u"KW Hidden"}));
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(names[1].data(), &h, nullptr));
    KwPlat::SetEnumPrintersUnopenable(u"");
}

// Faults belong to the machine they were set on: a fresh machine starts without them.
TEST_F(PrinterEnumTest, FaultsDoNotOutliveTheirMachine) {
    {
        // The inner scope ends this machine, and the fault set on it, before the enumeration
        // below.
        KwTest::ScopedMachine other;
        KwPlat::SetEnumPrintersError(ERROR_ACCESS_DENIED);
    }
    std::vector<std::u16string> names;
    std::vector<DWORD> attributes;
    EXPECT_TRUE(Enumerate(PRINTER_ENUM_LOCAL, names, attributes));
}

}  // namespace
