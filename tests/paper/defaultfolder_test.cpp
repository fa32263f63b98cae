// The default document folder: the common documents folder with the driver's folder and the
// folder of one kind of document, named by strings of the description's resource libraries.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "model/defaultfolder.h"
#include "testmachine.h"

namespace {

std::u16string ShellFolder(int csidl) {
    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    return path;
}

class DefaultFolderTest : public KwTest::MachineTest {
protected:
    // A description whose default string library holds `strings`. Library names are unique
    // in the process because loaded libraries are kept by name.
    Kwpf::CDeviceDescription_PlugIn* Describe(const std::vector<std::pair<int, std::string>>& strings) {
        static int serial = 0;
        const std::string library = "folders" + std::to_string(++serial) + ".dll";
        const std::u16string folder = u"C:\\Drivers\\Folders";
        std::string libraryText = "KWRESLIB 1\n[strings]\n";
        for (const auto& entry : strings) {
            libraryText += std::to_string(entry.first) + " = \"" + entry.second + "\"\n";
        }
        KwTest::WriteHostFile(KwPlat::MapPath(folder + u"\\" + std::u16string(library.begin(), library.end())),
                              libraryText);
        const std::u16string path = folder + u"\\folders.dxd";
        KwTest::WriteHostFile(KwPlat::MapPath(path),
                              "*DefaultStringDLL: StringRes\n*Feature: RESDLL\n{\n *Option: StringRes\n {\n  *Name: \"" +
                                  library + "\"\n }\n}\n");
        Kwpf::CDxdTree tree(path.c_str());
        auto* image = new Kwpf::CDxdImage();
        image->BuildFromTree(tree);
        // Kept to the end of the process: the resource caches key their entries by description.
        static std::vector<std::unique_ptr<Kwpf::CDeviceDescription_PlugIn_bin>> kept;
        kept.push_back(std::make_unique<Kwpf::CDeviceDescription_PlugIn_bin>(image));
        kept.back()->SetBaseFolder(path);
        return kept.back().get();
    }
};

TEST_F(DefaultFolderTest, PathJoinsTheDriverFolderAndTheDocumentFolder) {
    const std::u16string common = ShellFolder(CSIDL_COMMON_DOCUMENTS);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> strings;
        UINT folderString;
        std::u16string expected;
    };
    const Case cases[] = {
        {"forms", {{20836, "Kawa Print"}, {26105, "Forms"}}, Kwpf::kFolderStringForms, u"\\Kawa Print\\Forms"},
        {"saved settings", {{20836, "Kawa Print"}, {26106, "Settings"}}, Kwpf::kFolderStringSavedSettings,
         u"\\Kawa Print\\Settings"},
        {"no folder string", {{20836, "Kawa Print"}, {26105, "Forms"}}, 0, u"\\Kawa Print"},
        {"folder string missing", {{20836, "Kawa Print"}}, Kwpf::kFolderStringPhoneBook, u"\\Kawa Print"},
        {"folder string empty", {{20836, "Kawa Print"}, {26107, ""}}, Kwpf::kFolderStringPhoneBook,
         u"\\Kawa Print"},
        {"driver folder missing", {{26107, "Phone Book"}}, Kwpf::kFolderStringPhoneBook, u"\\Phone Book"},
        {"nothing", {}, Kwpf::kFolderStringForms, u""},
    };
    for (const Case& c : cases) {
        Kwpf::CDefaultFolder folder(Describe(c.strings), c.folderString);
        EXPECT_EQ(folder.GetFolderPath(), common + c.expected) << c.name;
    }
}

TEST_F(DefaultFolderTest, PathIsNotCreated) {
    Kwpf::CDefaultFolder folder(Describe({{20836, "Kawa Print"}, {26105, "Forms"}}), Kwpf::kFolderStringForms);
    const std::u16string path = folder.GetFolderPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DefaultFolderTest, WithoutDescriptionOnlyTheCommonFolder) {
    Kwpf::CDefaultFolder folder(nullptr, Kwpf::kFolderStringForms);
    EXPECT_EQ(folder.GetFolderPath(), ShellFolder(CSIDL_COMMON_DOCUMENTS));
}

TEST_F(DefaultFolderTest, PersonalFolderIsTheUsersDocuments) {
    Kwpf::CDefaultFolder folder(nullptr, 0);
    const std::u16string personal = folder.GetPersonalFolder();
    EXPECT_FALSE(personal.empty());
    EXPECT_EQ(personal, ShellFolder(CSIDL_PERSONAL));
}

}  // namespace
