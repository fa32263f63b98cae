// Byte layouts of the device mode and the plug-in exchange blocks, the printing constants and
// the slot order of the core helper interfaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// One row of a layout table. The name only labels a failure: the loops compare in a single line
// for all rows, so without it a mismatch would not say which field moved.
struct FieldOffset {
    const char* name;
    size_t actual;
    size_t expected;
};

// Several rows share an offset because the structure holds unions. The printer shorts from
// dmOrientation to dmPrintQuality fill bytes 76 to 91, the same bytes as dmPosition,
// dmDisplayOrientation and dmDisplayFixedOutput, and dmNup lies on dmDisplayFlags at 180. The
// device name fixes the start: 32 characters of 2 bytes put dmSpecVersion at 64.
TEST(DevmodeLayout, FieldOffsetsMatchTheWindowsStructure) {
    const FieldOffset table[] = {
        {"dmDeviceName", offsetof(DEVMODEW, dmDeviceName), 0},
        {"dmSpecVersion", offsetof(DEVMODEW, dmSpecVersion), 64},
        {"dmDriverVersion", offsetof(DEVMODEW, dmDriverVersion), 66},
        {"dmSize", offsetof(DEVMODEW, dmSize), 68},
        {"dmDriverExtra", offsetof(DEVMODEW, dmDriverExtra), 70},
        {"dmFields", offsetof(DEVMODEW, dmFields), 72},
        {"dmOrientation", offsetof(DEVMODEW, dmOrientation), 76},
        {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 78},
        {"dmPaperLength", offsetof(DEVMODEW, dmPaperLength), 80},
        {"dmPaperWidth", offsetof(DEVMODEW, dmPaperWidth), 82},
        {"dmScale", offsetof(DEVMODEW, dmScale), 84},
        {"dmCopies", offsetof(DEVMODEW, dmCopies), 86},
        {"dmDefaultSource", offsetof(DEVMODEW, dmDefaultSource), 88},
        {"dmPrintQuality", offsetof(DEVMODEW, dmPrintQuality), 90},
        {"dmPosition", offsetof(DEVMODEW, dmPosition), 76},
        {"dmDisplayOrientation", offsetof(DEVMODEW, dmDisplayOrientation), 84},
        {"dmDisplayFixedOutput", offsetof(DEVMODEW, dmDisplayFixedOutput), 88},
        {"dmColor", offsetof(DEVMODEW, dmColor), 92},
        {"dmDuplex", offsetof(DEVMODEW, dmDuplex), 94},
        {"dmYResolution", offsetof(DEVMODEW, dmYResolution), 96},
        {"dmTTOption", offsetof(DEVMODEW, dmTTOption), 98},
        {"dmCollate", offsetof(DEVMODEW, dmCollate), 100},
        {"dmFormName", offsetof(DEVMODEW, dmFormName), 102},
        {"dmLogPixels", offsetof(DEVMODEW, dmLogPixels), 166},
        {"dmBitsPerPel", offsetof(DEVMODEW, dmBitsPerPel), 168},
        {"dmPelsWidth", offsetof(DEVMODEW, dmPelsWidth), 172},
        {"dmPelsHeight", offsetof(DEVMODEW, dmPelsHeight), 176},
        {"dmDisplayFlags", offsetof(DEVMODEW, dmDisplayFlags), 180},
        {"dmNup", offsetof(DEVMODEW, dmNup), 180},
        {"dmDisplayFrequency", offsetof(DEVMODEW, dmDisplayFrequency), 184},
        {"dmICMMethod", offsetof(DEVMODEW, dmICMMethod), 188},
        {"dmICMIntent", offsetof(DEVMODEW, dmICMIntent), 192},
        {"dmMediaType", offsetof(DEVMODEW, dmMediaType), 196},
        {"dmDitherType", offsetof(DEVMODEW, dmDitherType), 200},
        {"dmReserved1", offsetof(DEVMODEW, dmReserved1), 204},
        {"dmReserved2", offsetof(DEVMODEW, dmReserved2), 208},
        {"dmPanningWidth", offsetof(DEVMODEW, dmPanningWidth), 212},
        {"dmPanningHeight", offsetof(DEVMODEW, dmPanningHeight), 216},
    };
    for (const FieldOffset& f : table) {
        EXPECT_EQ(f.actual, f.expected) << f.name;
    }
    // The last field starts at 216 and takes 4 bytes, so 220 also shows that no padding follows
    // it. Private driver data is placed after the public part, so a different size would shift it.
    EXPECT_EQ(sizeof(DEVMODEW), 220u);
    // Both names are 32 two-byte characters. A four-byte character type would make them 128 bytes
    // and push back the fields behind them. The operand of sizeof is not evaluated, so no
    // structure is built here.
    EXPECT_EQ(sizeof(DEVMODEW{}.dmDeviceName), 64u);
    EXPECT_EQ(sizeof(DEVMODEW{}.dmFormName), 64u);
}

// Complements the offset table: values go in through the named members and come out by number,
// which checks the width and byte order of a field as well as its place.
TEST(DevmodeLayout, FieldsLandAtTheirBytes) {
    // What a reader of the raw bytes (the public view reads fields by offset) sees.
    DEVMODEW dm{};
    // The four bytes all differ, so a read at a shifted offset or in another byte order cannot
    // give the same number by chance.
    dm.dmFields = 0x11223344;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmFormName[0] = u'A';
    dm.dmMediaType = 0xAABB;
    // The bytes are copied out with memcpy instead of being read through a cast pointer, which
    // keeps the test clear of aliasing and alignment rules.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&dm);
    uint32_t fields;
    std::memcpy(&fields, bytes + 72, 4);
    EXPECT_EQ(fields, 0x11223344u);
    int16_t paper;
    std::memcpy(&paper, bytes + 78, 2);
    EXPECT_EQ(paper, 9);
    char16_t first;
    std::memcpy(&first, bytes + 102, 2);
    EXPECT_EQ(first, u'A');
    // The field is wider than the two bytes read here; on a little-endian machine these are its
    // low half, which holds the whole of 0xAABB. The type is unsigned because a signed 16-bit read
    // would give -21829 and fail the comparison.
    uint16_t media;
    std::memcpy(&media, bytes + 196, 2);
    EXPECT_EQ(media, 0xAABB);
}

// The expected offsets hold for 8-byte pointers. In OEMDMPARAM the 4-byte cbSize is padded to 8,
// seven pointer-sized members follow, and 8 + 7 * 8 = 64 is where cbBufSize lands.
TEST(DevmodeLayout, ExchangeBlocks) {
    // Three 4-byte values without padding: one before dwSignature at 4, then dwVersion at 8, which
    // ends at 12.
    EXPECT_EQ(sizeof(OEM_DMEXTRAHEADER), 12u);
    EXPECT_EQ(offsetof(OEM_DMEXTRAHEADER, dwSignature), 4u);
    EXPECT_EQ(offsetof(OEM_DMEXTRAHEADER, dwVersion), 8u);
    const FieldOffset table[] = {
        {"cbSize", offsetof(OEMDMPARAM, cbSize), 0},
        {"pdriverobj", offsetof(OEMDMPARAM, pdriverobj), 8},
        {"hPrinter", offsetof(OEMDMPARAM, hPrinter), 16},
        {"hModule", offsetof(OEMDMPARAM, hModule), 24},
        {"pPublicDMIn", offsetof(OEMDMPARAM, pPublicDMIn), 32},
        {"pPublicDMOut", offsetof(OEMDMPARAM, pPublicDMOut), 40},
        {"pOEMDMIn", offsetof(OEMDMPARAM, pOEMDMIn), 48},
        {"pOEMDMOut", offsetof(OEMDMPARAM, pOEMDMOut), 56},
        {"cbBufSize", offsetof(OEMDMPARAM, cbBufSize), 64},
    };
    for (const FieldOffset& f : table) {
        EXPECT_EQ(f.actual, f.expected) << f.name;
    }
    EXPECT_EQ(sizeof(CUSTOMSIZEPARAM), 12u);
    // Given in pointers rather than bytes: two of them, 16 bytes where a pointer takes 8.
    EXPECT_EQ(sizeof(PRINT_FEATURE_OPTION), 2 * sizeof(void*));
}

// These numbers are stored in device modes and passed across the plug-in interface, so code built
// against other values would misread them. The numbering has gaps, such as DMPAPER_A5 at 11 and
// DMPAPER_A6 at 70, or kADT_INT at 2 and kADT_DWORD at 4, so a value cannot be derived from its
// neighbour.
TEST(DevmodeConstants, ValuesAsOnWindows) {
    const struct {
        const char* name;
        // A signed type holds both the flag bits, up to 0x20000000, and the negative DMRES_HIGH.
        // The braces of the table make the compiler reject a constant that would not fit.
        long actual;
        long expected;
    } table[] = {
        {"DM_SPECVERSION", DM_SPECVERSION, 0x0401},
        {"DM_ORIENTATION", DM_ORIENTATION, 0x1},
        {"DM_PAPERSIZE", DM_PAPERSIZE, 0x2},
        {"DM_PAPERLENGTH", DM_PAPERLENGTH, 0x4},
        {"DM_PAPERWIDTH", DM_PAPERWIDTH, 0x8},
        {"DM_NUP", DM_NUP, 0x40},
        {"DM_DEFAULTSOURCE", DM_DEFAULTSOURCE, 0x200},
        {"DM_DUPLEX", DM_DUPLEX, 0x1000},
        {"DM_COLLATE", DM_COLLATE, 0x8000},
        {"DM_FORMNAME", DM_FORMNAME, 0x10000},
        {"DM_MEDIATYPE", DM_MEDIATYPE, 0x2000000},
        {"DM_DISPLAYFIXEDOUTPUT", DM_DISPLAYFIXEDOUTPUT, 0x20000000},
        {"DMPAPER_LETTER", DMPAPER_LETTER, 1},
        {"DMPAPER_TABLOID", DMPAPER_TABLOID, 3},
        {"DMPAPER_LEGAL", DMPAPER_LEGAL, 5},
        {"DMPAPER_STATEMENT", DMPAPER_STATEMENT, 6},
        {"DMPAPER_A3", DMPAPER_A3, 8},
        {"DMPAPER_A4", DMPAPER_A4, 9},
        {"DMPAPER_A5", DMPAPER_A5, 11},
        {"DMPAPER_B4", DMPAPER_B4, 12},
        {"DMPAPER_B5", DMPAPER_B5, 13},
        {"DMPAPER_A6", DMPAPER_A6, 70},
        {"DMPAPER_LAST", DMPAPER_LAST, 118},
        {"DMPAPER_USER", DMPAPER_USER, 256},
        {"DMBIN_AUTO", DMBIN_AUTO, 7},
        {"DMBIN_FORMSOURCE", DMBIN_FORMSOURCE, 15},
        {"DMBIN_USER", DMBIN_USER, 256},
        {"DMRES_HIGH", DMRES_HIGH, -4},
        {"DMCOLOR_COLOR", DMCOLOR_COLOR, 2},
        {"DMDUP_HORIZONTAL", DMDUP_HORIZONTAL, 3},
        {"DMTT_DOWNLOAD_OUTLINE", DMTT_DOWNLOAD_OUTLINE, 4},
        {"DMCOLLATE_TRUE", DMCOLLATE_TRUE, 1},
        {"OEMDM_SIZE", OEMDM_SIZE, 1},
        {"OEMDM_DEFAULT", OEMDM_DEFAULT, 2},
        {"OEMDM_CONVERT", OEMDM_CONVERT, 3},
        {"OEMDM_MERGE", OEMDM_MERGE, 4},
        {"SETOPTIONS_FLAG_RESOLVE_CONFLICT", SETOPTIONS_FLAG_RESOLVE_CONFLICT, 1},
        {"SETOPTIONS_FLAG_KEEP_CONFLICT", SETOPTIONS_FLAG_KEEP_CONFLICT, 2},
        {"SETOPTIONS_RESULT_NO_CONFLICT", SETOPTIONS_RESULT_NO_CONFLICT, 0},
        {"SETOPTIONS_RESULT_CONFLICT_RESOLVED", SETOPTIONS_RESULT_CONFLICT_RESOLVED, 1},
        {"SETOPTIONS_RESULT_CONFLICT_REMAINED", SETOPTIONS_RESULT_CONFLICT_REMAINED, 2},
        {"kADT_BOOL", kADT_BOOL, 1},
        {"kADT_INT", kADT_INT, 2},
        {"kADT_DWORD", kADT_DWORD, 4},
        {"kADT_ASCII", kADT_ASCII, 5},
        {"kADT_UNICODE", kADT_UNICODE, 6},
        {"kADT_BINARY", kADT_BINARY, 7},
        {"kADT_SIZE", kADT_SIZE, 8},
        {"kADT_RECT", kADT_RECT, 9},
    };
    for (const auto& c : table) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

// QueryInterface picks an interface by its identifier alone, so two interfaces with equal
// identifiers could not be told apart.
TEST(ComBasics, InterfaceIdentifiersAreDistinct) {
    const IID* ids[] = {&IID_IUnknown, &IID_IPrintCoreHelper, &IID_IPrintCoreHelperPS, &IID_IPrintCoreHelperUni};
    // Runs through the 16 ordered pairs, including each identifier with itself, so a comparison
    // that always says "different" fails too. Both bounds must grow with the array when an
    // identifier is added.
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(IsEqualIID(*ids[i], *ids[j]), i == j) << i << " " << j;
        }
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
// Under the Itanium C++ ABI a pointer to a virtual member holds 1 + its byte offset in the
// virtual table, so the slot order of an interface can be read back and compared with the
// order a COM caller on Windows relies on.
template <class T>
size_t Slot(T member) {
    // For example, a raw value of 25 means byte offset 24, and with 8-byte entries (25 - 1) / 8 =
    // 3, the first slot after the three of IUnknown.
    uintptr_t raw = 0;
    // A pointer to a member function is larger than one word in this ABI. Only its first word is
    // copied, and the assertion keeps that copy from reading past the object.
    static_assert(sizeof(member) >= sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    return (raw - 1) / sizeof(void*);
}

// Callers reach a method by its slot number, so a method inserted or moved in an interface would
// make them call a different one. Slots 0 to 2 belong to IUnknown and 3 to 11 to IPrintCoreHelper.
TEST(ComBasics, CoreHelperSlotsInWindowsOrder) {
    EXPECT_EQ(Slot(&IUnknown::QueryInterface), 0u);
    EXPECT_EQ(Slot(&IUnknown::AddRef), 1u);
    EXPECT_EQ(Slot(&IUnknown::Release), 2u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::GetOption), 3u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::SetOptions), 4u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::EnumConstrainedOptions), 5u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::WhyConstrained), 6u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::EnumFeatures), 7u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::EnumOptions), 8u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::GetFontSubstitution), 9u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::SetFontSubstitution), 10u);
    EXPECT_EQ(Slot(&IPrintCoreHelper::CreateInstanceOfMSXMLObject), 11u);
    EXPECT_EQ(Slot(&IPrintCoreHelperPS::GetGlobalAttribute), 12u);
    EXPECT_EQ(Slot(&IPrintCoreHelperPS::GetFeatureAttribute), 13u);
    EXPECT_EQ(Slot(&IPrintCoreHelperPS::GetOptionAttribute), 14u);
    // Starts at 12 again, as IPrintCoreHelperPS does: each of the two continues the table of
    // IPrintCoreHelper on its own, so the same slot means different methods in them.
    EXPECT_EQ(Slot(&IPrintCoreHelperUni::CreateGDLSnapshot), 12u);
    EXPECT_EQ(Slot(&IPrintCoreHelperUni::CreateDefaultGDLSnapshot), 13u);
}
#endif

}  // namespace
