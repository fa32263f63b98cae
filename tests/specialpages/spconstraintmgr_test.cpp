/*
 * Checks how the constraint manager collects the options that the rules dim or hide, and how it
 * then judges single covers, inserts and exceptions by them. The fixture's data manager supplies
 * the constraint records and the settings that say which dialogs are open. Update reads the
 * records into the manager's lists, and IsElementConstrained compares an element with those lists,
 * so it answers false until Update has run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "spdatamgr.h"
#include "specialpages/spconstraintmgr.h"
#include "specialpages/spelements.h"

namespace {

using namespace Kwpf;
using KwSpTest::SpDataMgr;

// The kind is the front cover even for "BackOnly" or "Both"; the tests vary the option text, not
// the kind.
std::unique_ptr<CSPElement> Cover(const std::string& options, const std::string& printing, const std::string& size,
                                  const std::string& type) {
    return std::make_unique<CSP_CoverElement>(options, size, "White", type, printing, "Off", "Millimeter", 0, 0,
                                              SP_KIND_FRONT_COVER, SP_SELECT_NONE);
}
// Pages and colour are fixed, as the tests look at the option, the paper size and the paper type.
std::unique_ptr<CSPElement> Insert(const std::string& options, const std::string& size, const std::string& type) {
    return std::make_unique<CSP_InsertElement>(options, size, "White", type, "Off", "Millimeter", 1, 3, 0, 0,
                                               SP_SELECT_NONE);
}
std::unique_ptr<CSPElement> Exception(const std::string& duplex, const std::string& size, const std::string& type) {
    return std::make_unique<CSP_ExceptionElement>(size, "White", type, "Millimeter", 0, 0, duplex, 2, 4,
                                                  SP_SELECT_NONE);
}

// Holds one set of constraint records with kinds that count (dimmed, hidden) and kinds that do not
// (shown, checked, not allowed), so each test can pick an element for either case.
class SPConstraintMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm.values["IsOpenAddCoversDialog"] = "False";
        // Starts as "True" while the other two start as "False". Restoring one fixed value after
        // the update would therefore be noticed.
        dm.values["IsOpenAddInsertsDialog"] = "True";
        dm.values["IsOpenAddExceptionsDialog"] = "False";
        dm.constrained["CoverOptions"] = {{"FrontOnly", CAK_DIMOUT, ""}, {"BackOnly", CAK_NOTALLOW, ""}};
        dm.constrained["CoverPrintingOptions"] = {{"Printed", CAK_HIDE, ""}, {"Blank", CAK_SHOW, ""}};
        dm.constrained["ExceptionDuplex"] = {{"DuplexShortEdge", CAK_HIDE, ""}};
        dm.constrained["SPPaperSize"] = {{"A3", CAK_DIMOUT, ""}, {"A5", CAK_CHECKED, ""}};
        dm.constrained["SPPaperType"] = {{"Thick", CAK_HIDE, ""}};
        // Inserts have no list of their own: whatever is reported for their option is not asked.
        dm.constrained["InsertOptions"] = {{"After", CAK_HIDE, ""}};
    }

    SpDataMgr dm;
    CSPConstraintMgr manager;
};

TEST_F(SPConstraintMgrTest, NothingIsConstrainedBeforeTheFirstUpdate) {
    // Both elements use options that the records dim or hide, so false here can only mean that no
    // list has been read.
    EXPECT_FALSE(manager.IsElementConstrained(&dm, Cover("FrontOnly", "Printed", "A3", "Thick").get()));
    EXPECT_FALSE(manager.IsElementConstrained(&dm, Exception("DuplexShortEdge", "A3", "Thick").get()));
}

TEST_F(SPConstraintMgrTest, UpdateTakesDimmedAndHiddenOptionsWithAllDialogsOpen) {
    std::vector<std::string> seen;
    // Runs inside Update at each query, the one moment when the three dialogs have to count as
    // open together.
    dm.onConstraintQuery = [&](const std::string& feature) {
        seen.push_back(feature);
        EXPECT_EQ(dm.Value("IsOpenAddCoversDialog"), "True");
        EXPECT_EQ(dm.Value("IsOpenAddInsertsDialog"), "True");
        EXPECT_EQ(dm.Value("IsOpenAddExceptionsDialog"), "True");
    };
    manager.Update(&dm);
    // Compares the order as well as the names. InsertOptions has a record but must not be asked
    // for.
    EXPECT_EQ(seen, (std::vector<std::string>{"CoverOptions", "CoverPrintingOptions", "ExceptionDuplex",
                                              "SPPaperSize", "SPPaperType"}));
    // The dialog settings end as they were.
    EXPECT_EQ(dm.Value("IsOpenAddCoversDialog"), "False");
    EXPECT_EQ(dm.Value("IsOpenAddInsertsDialog"), "True");
    EXPECT_EQ(dm.Value("IsOpenAddExceptionsDialog"), "False");
    // BackOnly is missing because its record is "not allowed", which is neither dimmed nor hidden.
    EXPECT_EQ(manager.CoverOptions(), std::vector<std::string>{"FrontOnly"});
    EXPECT_EQ(manager.CoverPrintingOptions(), std::vector<std::string>{"Printed"});
    EXPECT_EQ(manager.PaperSizes(), std::vector<std::string>{"A3"});

    struct Case {
        std::unique_ptr<CSPElement> element;
        bool constrained;
        const char* what;
    };
    // Most rows have one reason at most to be constrained, so a wrong answer points to one list.
    // "a3" is let through although "A3" is dimmed.
    Case cases[] = {
        {Cover("FrontOnly", "Blank", "A4", "Plain"), true, "dimmed cover option"},
        {Cover("BackOnly", "Blank", "A4", "Plain"), false, "refused (not dimmed) cover option"},
        {Cover("Both", "Printed", "A4", "Plain"), true, "hidden printing option"},
        {Cover("Both", "Blank", "A5", "Plain"), false, "checked size"},
        {Cover("Both", "Blank", "A4", "Thick"), true, "hidden type"},
        {Insert("After", "A4", "Plain"), false, "insert option is never looked at"},
        {Insert("After", "A3", "Plain"), true, "insert paper size"},
        {Insert("After", "A4", "Thick"), true, "insert paper type"},
        {Exception("DuplexShortEdge", "A4", "Plain"), true, "hidden duplex, allowed paper"},
        {Exception("None", "A4", "Plain"), false, "allowed exception"},
        {Exception("None", "a3", "Plain"), false, "names compare with their case"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.IsElementConstrained(&dm, c.element.get()), c.constrained) << c.what;
    }
    // A null element is accepted and counts as not constrained.
    EXPECT_FALSE(manager.IsElementConstrained(&dm, nullptr));
}

TEST_F(SPConstraintMgrTest, SecondUpdateStartsFromEmptyLists) {
    manager.Update(&dm);
    auto cover = Cover("FrontOnly", "Blank", "A4", "Plain");
    EXPECT_TRUE(manager.IsElementConstrained(&dm, cover.get()));
    // Without records the second update finds nothing. Names left over from the first one would
    // keep the cover constrained.
    dm.constrained.clear();
    manager.Update(&dm);
    EXPECT_FALSE(manager.IsElementConstrained(&dm, cover.get()));
    EXPECT_TRUE(manager.CoverOptions().empty());
}

TEST_F(SPConstraintMgrTest, ProcessWideManagerIsOne) {
    // Two calls have to return the same address, not just equal managers.
    EXPECT_EQ(&CSPConstraintMgr::GetInstance(), &CSPConstraintMgr::GetInstance());
}

}  // namespace
