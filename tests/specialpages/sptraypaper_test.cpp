// The papers the printer reports in its trays, chosen from a special page's paper menu: the
// paper goes to the special page's own settings (the back cover's with the second entry, both
// covers' while they are printed alike), and a tray's custom size to the page's own size.
#include <gtest/gtest.h>

#include <memory>

#include "controls/ctrcreator.h"
#include "controls/menu.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sppaperctl.h"
#include "tabledatamgr.h"
#include "testmachine.h"

namespace {

// The table data manager with its plain writes recorded as well.
class TrayDataMgr : public KwCtlTest::TableDataMgr {
public:
    // Keeps the value in `settings` and adds "feature=value" to `changes` in call order. A
    // repeated write stays as an entry of its own, so a test can compare the exact sequence.
    HRESULT SetOptionString(const std::string& f, const std::string& v) override {
        settings[f] = v;
        changes.push_back(f + "=" + v);
        return S_OK;
    }
};

// Seeds a printer on which only Tray1 reports a paper. A test adjusts the settings first and then
// calls Build.
class SPTrayPapers : public KwTest::MachineTest {
protected:
    void SetUp() override {
        for (const char* item : {"MI_SPPaperInDevice", "MI_SPPaperInDevice2nd"}) dm.items[item] = {27, "SPPaperInDevice"};
        // Tray2 is listed but gets no PaperSize_ setting, and the tests expect a single tray in
        // the built entry.
        dm.options["InputBin"] = {"Auto", "Tray1", "Tray2"};
        // The empty suffix gives the settings of the first menu entry, "2nd" those of the back
        // cover's.
        for (const char* suffix : {"", "2nd"}) {
            dm.options[std::string("SPPaperSize") + suffix] = {"A4", "Letter", "SpecifySize"};
            dm.settings[std::string("SPPaperSize") + suffix] = "A4";
            dm.settings[std::string("SPPaperType") + suffix] = "Plain";
            dm.settings[std::string("SPPaperColor") + suffix] = "White";
            dm.settings[std::string("SPTray8Inserter") + suffix] = "On";
        }
        dm.settings["pfsst_FeatureSet"] = "KW";
        dm.settings["GetTrayInfomation"] = "On";
        dm.settings["CoverOptions"] = "FrontOnly";
        dm.attributes[{"Units", "DefaultOption"}] = "Millimeter";
        dm.names[{"SPPaperColor", "White"}] = u"White";
        dm.names[{"SPPaperType", "Plain"}] = u"Plain";
        dm.names[{"SPPaperColor2nd", "White"}] = u"White";
        dm.names[{"SPPaperType2nd", "Plain"}] = u"Plain";
        // Width, then length, in thousandths of a millimetre: 182000 is shown as 182 mm and goes
        // into SPCustomPageWidth as 1820, in tenths.
        dm.settings["PaperSize_Tray1"] = "*Size:182000,257000";
        dm.settings["PaperType_Tray1"] = "Plain";
        dm.settings["PaperColor_Tray1"] = "White";
    }
    // Goes through the general menu creator, so the cast also checks the class made for kind 27.
    // Null means another class or no entry; otherwise the caller owns the result.
    std::unique_ptr<Kwpf::CMenuItems_PaperInDevice> Build(const std::string& item) {
        Kwpf::CCtrCreator creator(nullptr, &dm);
        auto* entry = dynamic_cast<Kwpf::CMenuItems_PaperInDevice*>(creator.CreateMenu(nullptr, 27, item, 1));
        return std::unique_ptr<Kwpf::CMenuItems_PaperInDevice>(entry);
    }
    TrayDataMgr dm;
};

TEST_F(SPTrayPapers, ACustomSizeTrayGoesToThePagesOwnSize) {
    struct Row {
        const char* item;
        const char* covers;
        std::vector<std::string> changes;
    };
    // Expected at the head of each row: choosing a tray first ends the "no change" state of size,
    // type and colour.
    const std::vector<std::string> flagsOff = {"SPPaperSizeNoChange=Off", "SPPaperTypeNoChange=Off",
                                               "SPPaperColorNoChange=Off"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = flagsOff;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The lists are compared in order, so they also fix that the custom width and length come
    // before the size turns to SpecifySize. With "Both", SPTray8Inserter is written twice before
    // its 2nd twin, then the whole paper follows for each cover.
    const Row rows[] = {
        {"MI_SPPaperInDevice", "FrontOnly",
         with({"SPTray8Inserter=Off", "SPCustomPageWidth=1820", "SPCustomPageLength=2570", "SPPaperSize=SpecifySize",
               "SPPaperType=Plain", "SPPaperColor=White"})},
        {"MI_SPPaperInDevice2nd", "BothDifferent",
         with({"SPTray8Inserter2nd=Off", "SPCustomPageWidth2nd=1820", "SPCustomPageLength2nd=2570",
               "SPPaperSize2nd=SpecifySize", "SPPaperType2nd=Plain", "SPPaperColor2nd=White"})},
        {"MI_SPPaperInDevice", "Both",
         with({"SPTray8Inserter=Off", "SPTray8Inserter=Off", "SPTray8Inserter2nd=Off", "SPCustomPageWidth=1820",
               "SPCustomPageLength=2570", "SPPaperSize=SpecifySize", "SPPaperType=Plain", "SPPaperColor=White",
               "SPCustomPageWidth2nd=1820", "SPCustomPageLength2nd=2570", "SPPaperSize2nd=SpecifySize",
               "SPPaperType2nd=Plain", "SPPaperColor2nd=White"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item) + " " + row.covers);
        // The rows share one data manager, so what an earlier row stored is still there; just the
        // cover option and the record of changes are set afresh.
        dm.settings["CoverOptions"] = row.covers;
        auto entry = Build(row.item);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->GetTrays().size(), 1u);
        EXPECT_EQ(entry->GetTrays()[0].text, u"182x257mm, White, Plain");
        // Cleared after Build, so the record holds what the command itself writes.
        dm.changes.clear();
        EXPECT_TRUE(entry->ExecuteCommand(1));
        EXPECT_EQ(dm.changes, row.changes) << "never the job's own custom size";
        // Uses count because operator[] would create the missing key.
        EXPECT_EQ(dm.settings.count("CustomPageWidth"), 0u);
    }
}

TEST_F(SPTrayPapers, NoChoiceWithoutCoverOptionsAndNoMarkWhileKept) {
    // Erased, not emptied, so that reading it fails. The entry is still built, but the command
    // must refuse and leave the size at A4.
    dm.settings.erase("CoverOptions");
    auto entry = Build("MI_SPPaperInDevice");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->ExecuteCommand(1)) << "the cover option cannot be read";
    EXPECT_EQ(dm.settings["SPPaperSize"], "A4");

    dm.settings["CoverOptions"] = "FrontOnly";
    dm.settings["PaperSize_Tray1"] = "A4";
    dm.names[{"SPPaperSize", "A4"}] = u"A4";
    // Built anew after the tray's paper became a named size, equal to the page's A4, Plain and
    // White.
    auto matching = Build("MI_SPPaperInDevice");
    ASSERT_EQ(matching->GetTrays().size(), 1u);
    EXPECT_TRUE(matching->MatchesCurrentPaper(matching->GetTrays()[0]));
    // Set after Build, on the same entry: the flag is read when the match is asked for, and the
    // colour's flag alone is enough to take the mark away.
    dm.settings["SPPaperColorNoChange"] = "On";
    EXPECT_FALSE(matching->MatchesCurrentPaper(matching->GetTrays()[0])) << "a kept paper is never marked";
}

}  // namespace
