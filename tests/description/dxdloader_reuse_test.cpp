// One loader asked again and again for the same printer: the loaded description is found
// without loading it again while its files are unchanged; an open printer handle keeps the
// description it was given, and a printer opened anew after any change of a file's time, size
// or attributes gets the description of the changed files, with the same source hash a fresh
// loader computes.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "description/description.h"
#include "description/dxdloader.h"
#include "testmachine.h"

namespace {

using Kwpf::CDXDSingleton;
namespace fs = std::filesystem;

class LoaderReuseTest : public KwTest::MachineTest {
protected:
    void TearDown() override {
        if (printer_) ClosePrinter(printer_);
    }

    void AddPrinter() {
        KwTest::WriteHostFile(dxd_, "*Product: Reuse\n*Feature: F\n{\n*DefaultOption: A\n}\n");
        KwTest::WriteHostFile(cfg_, "[Reuse]\r\n");
        KwPlat::PrinterDefinition definition;
        definition.name = u"Reuse";
        definition.driverName = u"KW Reuse PS";
        definition.dependentFiles = {u"C:\\d\\reuse.dxd", u"C:\\d\\reuse.cfg"};
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
        Reopen();
    }

    void Reopen() {
        if (printer_) ClosePrinter(printer_);
        printer_ = nullptr;
        std::u16string name = u"Reuse";
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }

    HANDLE printer_ = nullptr;
    const std::string dxd_ = KwPlat::MapPath(u"C:\\d\\reuse.dxd");
    const std::string cfg_ = KwPlat::MapPath(u"C:\\d\\reuse.cfg");
};

TEST_F(LoaderReuseTest, UnchangedFilesGiveTheLoadedDescriptionAgain) {
    AddPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* first = loader.GetDescription(printer_);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first, loader.GetDescription(printer_));
    }
    EXPECT_EQ(1u, loader.GetLoadedCount());
    EXPECT_EQ(1u, loader.GetParseCount());
}

TEST_F(LoaderReuseTest, AnOpenHandleKeepsItsDescriptionAndANewOneSeesTheChange) {
    AddPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* first = loader.GetDescription(printer_);
    const HANDLE kept = printer_;
    printer_ = nullptr;
    KwTest::WriteHostFile(dxd_, "*Product: Reuse\n*Feature: F\n{\n*DefaultOption: B\n}\n*Feature: G\n{\n}\n");
    // The handle that has its description does not look at the files again.
    EXPECT_EQ(first, loader.GetDescription(kept));
    Reopen();
    Kwpf::CDeviceDescription_PlugIn* changed = loader.GetDescription(printer_);
    EXPECT_NE(first, changed);
    EXPECT_EQ(2u, loader.GetParseCount());
    Kwpf::CDXDAccess access(changed);
    Kwpf::DXDNODE node;
    EXPECT_TRUE(access.FindChildByValue(nullptr, "*Feature:", "G", &node));
    EXPECT_EQ(first, loader.GetDescription(kept));
    ClosePrinter(kept);
}

TEST_F(LoaderReuseTest, EachChangeOfAFileIsSeenWhereThePrinterIsOpenedAgain) {
    AddPrinter();
    CDXDSingleton loader;
    DWORD previous = loader.GetDescription(printer_)->GetSourceHash();

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"later time", [&] { fs::last_write_time(dxd_, fs::last_write_time(dxd_) + std::chrono::seconds(5)); }},
        {"other size, same time",
         [&] {
             const auto time = fs::last_write_time(dxd_);
             KwTest::WriteHostFile(dxd_, KwTest::ReadHostFile(dxd_) + "*% more\n");
             fs::last_write_time(dxd_, time);
         }},
        {"read-only",
         [&] { fs::permissions(dxd_, fs::perms::owner_write, fs::perm_options::remove); }},
        {"writable again",
         [&] { fs::permissions(dxd_, fs::perms::owner_write, fs::perm_options::add); }},
        {"changed .cfg", [&] { KwTest::WriteHostFile(cfg_, "[Reuse]\r\n; changed\r\n"); }},
        {"removed .cfg", [&] { fs::remove(cfg_); }},
        {".cfg back", [&] { KwTest::WriteHostFile(cfg_, "[Reuse]\r\n"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        Reopen();
        Kwpf::CDeviceDescription_PlugIn* description = loader.GetDescription(printer_);
        ASSERT_NE(nullptr, description);
        EXPECT_NE(previous, description->GetSourceHash());
        // The same hash as a loader that never saw the earlier state.
        CDXDSingleton fresh;
        EXPECT_EQ(description->GetSourceHash(), fresh.GetDescription(printer_)->GetSourceHash());
        // Asked again without a change: the same description.
        EXPECT_EQ(description, loader.GetDescription(printer_));
        previous = description->GetSourceHash();
    }
}

}  // namespace
