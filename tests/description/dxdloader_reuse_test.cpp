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
#include <stdexcept>
#include <string>
#include <vector>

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

// What the loader keeps for a printer handle goes when the handle is closed: Windows gives a
// closed handle's value to a printer opened later, which must be located anew, never answered
// with what the closed handle found.
TEST_F(LoaderReuseTest, AClosedHandleKeepsNothingInTheLoader) {
    AddPrinter();
    CDXDSingleton loader;
    const HANDLE first = printer_;
    ASSERT_NE(nullptr, loader.GetDescription(first));
    std::u16string cfg, driver;
    loader.GetPreConfigFile(first, cfg, driver);
    EXPECT_EQ(u"C:\\d\\reuse.cfg", cfg);
    EXPECT_EQ(1u, loader.GetHandleRecordCount());
    Reopen();  // closes the first handle
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
    // The closed value names no printer now: asked again, it is located anew and finds nothing.
    EXPECT_THROW(loader.GetDescription(first), std::invalid_argument);
    loader.GetPreConfigFile(first, cfg, driver);
    EXPECT_EQ(u"", cfg);
    EXPECT_EQ(u"", driver);
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
    ASSERT_NE(nullptr, loader.GetDescription(printer_));
    EXPECT_EQ(1u, loader.GetHandleRecordCount());
    // A loader that is gone hears of no later close.
    {
        CDXDSingleton gone;
        ASSERT_NE(nullptr, gone.GetDescription(printer_));
    }
    ClosePrinter(printer_);
    printer_ = nullptr;
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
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

// Overlays: a changed, an added and a removed overlay are each seen where the printer is opened
// again, and the description then holds what the files hold.
class LoaderOverlayTest : public LoaderReuseTest {
protected:
    void AddOverlayPrinter() {
        KwTest::WriteHostFile(dxd_, "*Product: Reuse\n*Feature: F\n{\n*DefaultOption: A\n}\n");
        KwTest::WriteHostFile(Overlay("a"), Feature("FromA", "One"));
        KwTest::WriteHostFile(Overlay("b"), Feature("FromB", "One"));
        Define({u"a", u"b"});
        Reopen();
    }
    // The driver as (re)installed with these overlays beside its base file.
    static void Define(const std::vector<std::u16string>& overlays) {
        KwPlat::PrinterDefinition definition;
        definition.name = u"Reuse";
        definition.driverName = u"KW Reuse PS";
        definition.dependentFiles = {u"C:\\d\\reuse.dxd"};
        for (const std::u16string& overlay : overlays) definition.dependentFiles.push_back(u"C:\\d\\" + overlay + u".dxdt");
        ASSERT_TRUE(KwPlat::AddPrinter(definition));
    }
    static std::string Overlay(const std::string& name) {
        return KwPlat::MapPath(u"C:\\d\\" + std::u16string(name.begin(), name.end()) + u".dxdt");
    }
    static std::string Feature(const std::string& name, const std::string& option) {
        return "*Feature: " + name + "\n{\n*DefaultOption: " + option + "\n}\n";
    }
    static std::string Default(Kwpf::CDeviceDescription_PlugIn* description, const char* feature) {
        Kwpf::CDXDAccess access(description);
        Kwpf::DXDNODE node;
        std::string value;
        if (!access.FindChildByValue(nullptr, "*Feature:", feature, &node) ||
            !access.GetChildValue(&node, "*DefaultOption:", 0, value)) {
            return "(none)";
        }
        return value;
    }
};

TEST_F(LoaderOverlayTest, AChangedAddedOrRemovedOverlayIsSeenWhereThePrinterIsOpenedAgain) {
    AddOverlayPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* previous = loader.GetDescription(printer_);
    EXPECT_EQ("One", Default(previous, "FromA"));
    EXPECT_EQ("One", Default(previous, "FromB"));
    EXPECT_EQ("(none)", Default(previous, "FromC"));

    struct Change {
        const char* name;
        std::function<void()> apply;
        const char* feature;
        const char* expected;
    };
    const Change changes[] = {
        {"changed overlay", [&] { KwTest::WriteHostFile(Overlay("a"), Feature("FromA", "Changed")); }, "FromA",
         "Changed"},
        {"added overlay",
         [&] {
             KwTest::WriteHostFile(Overlay("c"), Feature("FromC", "Added"));
             Define({u"a", u"b", u"c"});
         },
         "FromC", "Added"},
        {"removed overlay",
         [&] {
             fs::remove(Overlay("b"));
             Define({u"a", u"c"});
         },
         "FromB", "(none)"},
        {"rewritten in place, same size, later time",
         [&] {
             const auto time = fs::last_write_time(Overlay("c"));
             KwTest::WriteHostFile(Overlay("c"), Feature("FromC", "Other"));
             fs::last_write_time(Overlay("c"), time + std::chrono::seconds(1));
         },
         "FromC", "Other"},
    };
    DWORD parses = loader.GetParseCount();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        // The handle that has its description keeps it.
        EXPECT_EQ(previous, loader.GetDescription(printer_));
        Reopen();
        Kwpf::CDeviceDescription_PlugIn* description = loader.GetDescription(printer_);
        ASSERT_NE(nullptr, description);
        EXPECT_NE(previous, description);
        EXPECT_NE(previous->GetSourceHash(), description->GetSourceHash());
        EXPECT_EQ(++parses, loader.GetParseCount());
        EXPECT_EQ(change.expected, Default(description, change.feature));
        CDXDSingleton fresh;
        EXPECT_EQ(description->GetSourceHash(), fresh.GetDescription(printer_)->GetSourceHash());
        previous = description;
    }
}

// An overlay the driver still lists but that is gone from its folder: the printer opened again
// gets no description made of the old files, and one comes back with the file.
TEST_F(LoaderOverlayTest, AListedOverlayGoneFromTheFolderIsNotServedFromTheOldFiles) {
    AddOverlayPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* first = loader.GetDescription(printer_);
    const std::string text = KwTest::ReadHostFile(Overlay("b"));
    fs::remove(Overlay("b"));
    Reopen();
    EXPECT_THROW(loader.GetDescription(printer_), std::invalid_argument);
    EXPECT_THROW(CDXDSingleton().GetDescription(printer_), std::invalid_argument);
    KwTest::WriteHostFile(Overlay("b"), text);
    Reopen();
    Kwpf::CDeviceDescription_PlugIn* back = loader.GetDescription(printer_);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("One", Default(back, "FromB"));
    EXPECT_EQ("One", Default(first, "FromB"));  // the open handle's description is untouched
}

}  // namespace
