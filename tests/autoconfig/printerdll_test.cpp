// The printer plug-in file (".fpl"): named by a resource string, loaded by its full path only,
// kept once its entry is found, and read for its own string resources.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bindings/printerdll.h"
#include "testmachine.h"

namespace {

const std::u16string kPrinterdllFolder = u"C:\\Drivers\\KW\\";
const std::u16string kOtherFolder = u"C:\\Drivers\\KW2\\";

void CopyHostFile(const char* built, const std::u16string& to) {
    std::ifstream in(built, std::ios::binary);
    KwTest::WriteHostFile(KwPlat::MapPath(to),
                          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// A resource library whose string 2 is the given name.
HMODULE NameLibrary(const std::u16string& file, const std::string& name) {
    KwTest::WriteHostFile(KwPlat::MapPath(file), "KWRESLIB 1\n[strings]\n2 = \"" + name + "\"\n");
    return LoadLibraryW(file.c_str());
}

class PrinterDllTest : public KwTest::MachineTest {};

TEST_F(PrinterDllTest, LoadedByFullPathOnceItsEntryIsFound) {
    EXPECT_FALSE(Kwpf::LoadPrinterDll()) << "no source of its name";
    HMODULE names = NameLibrary(kPrinterdllFolder + u"names.dll", "kwmf4500");
    ASSERT_NE(names, nullptr);
    std::u16string path;
    Kwpf::SetPrinterDllSource(names, kPrinterdllFolder);
    EXPECT_EQ(Kwpf::BuildPrinterDllPath(path, u"kwmf4500"), 1);
    EXPECT_EQ(path, kPrinterdllFolder + u"kwmf4500.fpl");
    EXPECT_FALSE(Kwpf::LoadPrinterDll()) << "no file";
    EXPECT_EQ(Kwpf::GetPrinterDllModule(), nullptr);

    // Without its entry: loaded, and its strings can be read, but asked again next time.
    CopyHostFile(KWTEST_FPL_NOENTRY_LIBRARY, kPrinterdllFolder + u"kwmf4500.fpl");
    EXPECT_FALSE(Kwpf::LoadPrinterDll());
    ASSERT_NE(Kwpf::GetPrinterDllModule(), nullptr);
    WCHAR text[16] = {};
    EXPECT_EQ(LoadStringW(Kwpf::GetPrinterDllModule(), 8308, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"1041");

    // The complete one in another folder takes its place and is kept.
    CopyHostFile(KWTEST_FPL_LIBRARY, kOtherFolder + u"kwmf4500.fpl");
    Kwpf::SetPrinterDllSource(names, kOtherFolder);
    EXPECT_TRUE(Kwpf::LoadPrinterDll());
    HMODULE loaded = Kwpf::GetPrinterDllModule();
    Kwpf::SetPrinterDllSource(names, kPrinterdllFolder);
    EXPECT_TRUE(Kwpf::LoadPrinterDll());
    EXPECT_EQ(Kwpf::GetPrinterDllModule(), loaded);
    FreeLibrary(names);
}

TEST_F(PrinterDllTest, ANameWithAFolderOrNoFolderIsNotLoaded) {
    CopyHostFile(KWTEST_FPL_LIBRARY, kPrinterdllFolder + u"kwmf4500.fpl");
    const struct {
        const char* name;
        std::u16string folder;
    } cases[] = {{"..\\\\KW\\\\kwmf4500", kPrinterdllFolder + u"sub\\"}, {"kwmf4500", u""}, {"C:kwmf4500", kPrinterdllFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE names = NameLibrary(kPrinterdllFolder + u"names" + std::u16string(1, u'0' + (&c - cases)) + u".dll", c.name);
        ASSERT_NE(names, nullptr);
        Kwpf::SetPrinterDllSource(names, c.folder);
        EXPECT_FALSE(Kwpf::LoadPrinterDll());
        EXPECT_EQ(Kwpf::GetPrinterDllModule(), nullptr);
        FreeLibrary(names);
    }
}

}  // namespace
