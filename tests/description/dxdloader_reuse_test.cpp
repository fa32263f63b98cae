// One loader asked again and again for the same printer: the loaded description is found
// without loading it again, and it is never reloaded or replaced while the loader lives, also
// for a printer opened anew after a change of a file's time, size or attributes; the next
// process (a fresh loader) gets the description of the changed files.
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

TEST_F(LoaderReuseTest, APrinterOpenedAfterAChangeGetsTheLoadedDescription) {
    AddPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* first = loader.GetDescription(printer_);
    const HANDLE kept = printer_;
    printer_ = nullptr;
    KwTest::WriteHostFile(dxd_, "*Product: Reuse\n*Feature: F\n{\n*DefaultOption: B\n}\n*Feature: G\n{\n}\n");
    EXPECT_EQ(first, loader.GetDescription(kept));
    Reopen();
    EXPECT_EQ(first, loader.GetDescription(printer_));
    EXPECT_EQ(1u, loader.GetParseCount());
    Kwpf::DXDNODE node;
    EXPECT_FALSE(Kwpf::CDXDAccess(first).FindChildByValue(nullptr, "*Feature:", "G", &node));
    // The next process sees the change.
    CDXDSingleton next;
    Kwpf::CDeviceDescription_PlugIn* changed = next.GetDescription(printer_);
    EXPECT_TRUE(Kwpf::CDXDAccess(changed).FindChildByValue(nullptr, "*Feature:", "G", &node));
    EXPECT_NE(first->GetSourceHash(), changed->GetSourceHash());
    ClosePrinter(kept);
}

// What the loader keeps for a printer handle goes when the handle is closed: Windows gives a
// closed handle's value to a printer opened later, which must be located anew, never answered
// with what the closed handle found. Asked through the closed handle, the loader gives the
// description it loaded.
TEST_F(LoaderReuseTest, AClosedHandleKeepsNothingInTheLoader) {
    AddPrinter();
    CDXDSingleton loader;
    const HANDLE first = printer_;
    Kwpf::CDeviceDescription_PlugIn* loaded = loader.GetDescription(first);
    ASSERT_NE(nullptr, loaded);
    std::u16string cfg, driver;
    loader.GetPreConfigFile(first, cfg, driver);
    EXPECT_EQ(u"C:\\d\\reuse.cfg", cfg);
    EXPECT_EQ(1u, loader.GetHandleRecordCount());
    Reopen();  // closes the first handle
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
    // The closed value names no printer now: asked again, it gets the loaded description, and
    // nothing is kept for it.
    EXPECT_EQ(loaded, loader.GetDescription(first));
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
    // A loader that has loaded nothing cannot load through it.
    EXPECT_THROW(CDXDSingleton().GetDescription(first), std::invalid_argument);
    loader.GetPreConfigFile(first, cfg, driver);
    EXPECT_EQ(u"", cfg);
    EXPECT_EQ(u"", driver);
    EXPECT_EQ(0u, loader.GetHandleRecordCount());
    EXPECT_EQ(loaded, loader.GetDescription(printer_));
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

TEST_F(LoaderReuseTest, EachChangeOfAFileIsSeenByTheNextProcessOnly) {
    AddPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* loaded = loader.GetDescription(printer_);
    DWORD previous = loaded->GetSourceHash();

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
        EXPECT_EQ(loaded, loader.GetDescription(printer_));
        CDXDSingleton next;
        Kwpf::CDeviceDescription_PlugIn* description = next.GetDescription(printer_);
        ASSERT_NE(nullptr, description);
        EXPECT_NE(previous, description->GetSourceHash());
        previous = description->GetSourceHash();
    }
}

// Overlays: an overlay added to or removed from the driver's list makes another set of sources,
// which gets its own description where the printer is opened again; an overlay changed in place
// is seen by the next process only.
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

TEST_F(LoaderOverlayTest, AnAddedOrRemovedOverlayIsSeenWhereThePrinterIsOpenedAgain) {
    AddOverlayPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* previous = loader.GetDescription(printer_);
    EXPECT_EQ("One", Default(previous, "FromA"));
    EXPECT_EQ("One", Default(previous, "FromB"));
    EXPECT_EQ("(none)", Default(previous, "FromC"));

    struct Change {
        const char* name;
        std::function<void()> apply;
        bool otherSources;  // the driver lists other files
        const char* feature;
        const char* expected;  // what the next process reads
    };
    const Change changes[] = {
        {"changed overlay", [&] { KwTest::WriteHostFile(Overlay("a"), Feature("FromA", "Changed")); }, false,
         "FromA", "Changed"},
        {"added overlay",
         [&] {
             KwTest::WriteHostFile(Overlay("c"), Feature("FromC", "Added"));
             Define({u"a", u"b", u"c"});
         },
         true, "FromC", "Added"},
        {"removed overlay",
         [&] {
             fs::remove(Overlay("b"));
             Define({u"a", u"c"});
         },
         true, "FromB", "(none)"},
        {"rewritten in place, same size, later time",
         [&] {
             const auto time = fs::last_write_time(Overlay("c"));
             KwTest::WriteHostFile(Overlay("c"), Feature("FromC", "Other"));
             fs::last_write_time(Overlay("c"), time + std::chrono::seconds(1));
         },
         false, "FromC", "Other"},
    };
    DWORD parses = loader.GetParseCount();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string before = Default(previous, change.feature);
        change.apply();
        // The handle that has its description keeps it.
        EXPECT_EQ(previous, loader.GetDescription(printer_));
        Reopen();
        Kwpf::CDeviceDescription_PlugIn* description = loader.GetDescription(printer_);
        ASSERT_NE(nullptr, description);
        CDXDSingleton next;
        Kwpf::CDeviceDescription_PlugIn* fresh = next.GetDescription(printer_);
        EXPECT_EQ(change.expected, Default(fresh, change.feature));
        if (change.otherSources) {
            EXPECT_NE(previous, description);
            EXPECT_EQ(++parses, loader.GetParseCount());
            EXPECT_EQ(change.expected, Default(description, change.feature));
            EXPECT_EQ(fresh->GetSourceHash(), description->GetSourceHash());
        } else {
            EXPECT_EQ(previous, description);
            EXPECT_EQ(parses, loader.GetParseCount());
            EXPECT_EQ(before, Default(description, change.feature));
        }
        previous = description;
    }
}

// An overlay the driver still lists but that is gone from its folder: the printer opened again
// gets the description loaded from the files as they were; the next process cannot load one
// until the file is back.
TEST_F(LoaderOverlayTest, AListedOverlayGoneFromTheFolderKeepsTheLoadedDescription) {
    AddOverlayPrinter();
    CDXDSingleton loader;
    Kwpf::CDeviceDescription_PlugIn* first = loader.GetDescription(printer_);
    const std::string text = KwTest::ReadHostFile(Overlay("b"));
    fs::remove(Overlay("b"));
    Reopen();
    EXPECT_EQ(first, loader.GetDescription(printer_));
    EXPECT_EQ("One", Default(first, "FromB"));
    EXPECT_THROW(CDXDSingleton().GetDescription(printer_), std::invalid_argument);
    KwTest::WriteHostFile(Overlay("b"), text);
    Reopen();
    EXPECT_EQ(first, loader.GetDescription(printer_));
    EXPECT_EQ("One", Default(CDXDSingleton().GetDescription(printer_), "FromB"));
}

}  // namespace
