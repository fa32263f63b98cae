// The PPD feature code at the prolog, setup and page-start injection points.
#include <gtest/gtest.h>
#include <windows.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "main/dxdinvocation.h"
#include "renderfakes.h"
#include "testmachine.h"

namespace {

using KwRenderTest::RecordingSystem;
using KwRenderTest::TableManager;

// Settings plus the features' order dependencies and invocations.
class InvocationManager : public TableManager {
public:
    // Features stand in the order they were added, which is deliberately not the order of their
    // numbers; sorting them is left to the code under test.
    std::vector<std::string> features;
    std::map<std::string, std::string> order;       // feature -> *OrderDependency:
    std::map<std::string, std::string> invocation;  // "feature/option" -> *Invocation:
    std::vector<PCSTR> names;                        // what GetFeatureArray last answered

    // Fills all four tables for one feature with a single option, e.g. code under
    // "dxdDuplex/DuplexNoTumble". Call it once per name: a second call would overwrite the maps
    // but list the feature twice.
    void Feature(const std::string& name, const std::string& option, const std::string& dependency,
                 const std::string& code) {
        features.push_back(name);
        values[name] = option;
        order[name] = dependency;
        invocation[name + "/" + option] = code;
    }
    HRESULT EnumFeaturesList(std::list<std::string>& list) override {
        list.assign(features.begin(), features.end());
        return S_OK;
    }
    // The names as a model holds them, valid while the table stays as it is.
    HRESULT GetFeatureArray(PCSTR** list, DWORD* count) override {
        // The array is rebuilt on each call because it points into the strings of features. Adding
        // a feature can move those strings and would leave older pointers dangling.
        names.clear();
        for (const std::string& feature : features) names.push_back(feature.c_str());
        *list = names.empty() ? nullptr : names.data();
        *count = static_cast<DWORD>(names.size());
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& list) override {
        auto it = order.find(feature);
        if (attribute != "*OrderDependency:" || it == order.end()) return E_FAIL;
        list = {it->second};
        return S_OK;
    }
    // The same order as the feature's own attribute, as a model answers it.
    HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                DWORD* size) override {
        auto it = order.find(feature);
        // Data and size are required, while type may be null. The data points into the table's own
        // string, and the size includes the terminator: "1 AnySetup" gives 11.
        if (std::string(attribute) != "*OrderDependency:" || it == order.end() || !data || !size) return E_FAIL;
        if (type) *type = 0;
        *data = reinterpret_cast<const BYTE*>(it->second.c_str());
        *size = static_cast<DWORD>(it->second.size() + 1);
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& list) override {
        // A missing pair fails, but a pair registered with empty code is found and answers an
        // empty string. The manual feed test relies on this for its input slot.
        auto it = invocation.find(feature + "/" + option);
        if (attribute != "*Invocation:" || it == invocation.end()) return E_FAIL;
        list = {it->second};
        return S_OK;
    }
    // Tests edit these tables directly between injections, with nothing to count the edits. The
    // number is therefore computed from the contents, each digest feeding the next, so that a
    // caller that caches by it can notice a changed order or invocation.
    DWORD GetChangeCount() const override {
        return Digest(invocation, Digest(order, Digest(features, TableManager::GetChangeCount())));
    }
};

// Builds the expected text of a block at the setup and page points; prolog blocks are wrapped
// differently and are spelled out in the tests. An empty option leaves no blank after the keyword.
std::string SetupBlock(const std::string& keyword, const std::string& option, const std::string& code) {
    return "featurebegin{\r\n%%BeginFeature: " + keyword + (option.empty() ? "" : " " + option) + "\r\n" + code +
           "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

// The features differ in order number and section, and are added out of order (50 before 40), so
// the expected output shows both sorting and filtering. The tests add or change entries after
// Initialize and still see them in the output, so the tables are read at injection time.
class DXDInvocationTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwTest::MachineTest::SetUp();
        system_.manager = &manager_;
        manager_.Feature("dxdPageSize", "A4", "10 AnySetup *PageSize", "A4CODE");
        manager_.Feature("dxdDuplex", "DuplexNoTumble", "50 AnySetup *Duplex", "DUPCODE");
        manager_.Feature("dxdCollate", "True", "40 AnySetup *Collate", "COLCODE");
        manager_.Feature("dxdResolution", "600dpi", "5 Prolog *Resolution", "RESCODE");
        // Its section is neither AnySetup nor Prolog; the exact comparisons in the first test show
        // that it appears in neither kind of output.
        manager_.Feature("dxdOther", "X", "7 DocumentSetup *Other", "OTHERCODE");
        manager_.Feature("dxdNoOrder", "Y", "1 AnySetup", "NOCODE");  // two tokens only: dropped
        ASSERT_EQ(function_.Initialize(&system_), S_OK);
    }

    // The stream is emptied first, so the result is what this one point wrote. The function object
    // keeps its state between calls, so the sequence of Inject calls within a test matters.
    std::string Inject(DWORD point) {
        system_.stream.clear();
        EXPECT_EQ(function_.OnInject(point), S_OK);
        return system_.stream;
    }

    InvocationManager manager_;
    RecordingSystem system_;
    Kwpf::DXDInvocation function_;
};

TEST_F(DXDInvocationTest, SetupAndPrologBlocksInOrder) {
    // Order numbers 10, 40 and 50 decide the sequence, although duplex was added before collate.
    const std::string setup = SetupBlock("*PageSize", "A4", "A4CODE") + SetupBlock("*Collate", "True", "COLCODE") +
                              SetupBlock("*Duplex", "DuplexNoTumble", "DUPCODE");
    EXPECT_EQ(Inject(PSINJECT_BEGINSETUP), setup);
    EXPECT_EQ(Inject(PSINJECT_ENDSETUP), setup);  // written again
    EXPECT_EQ(Inject(PSINJECT_BEGINPROLOG),
              "[{\r\n%%BeginFeature: *Resolution 600dpi\r\nRESCODE\r\n%%EndFeature\r\n} stopped cleartomark\r\n");
    EXPECT_EQ(Inject(PSINJECT_ENDPROLOG), "");
}

TEST_F(DXDInvocationTest, BeginSetupStopsAtTheOutputMode) {
    // Order 30 falls between the page size (10) and collate (40). The block of the output mode
    // itself is still written; collate and duplex, which come after it, are not.
    manager_.Feature("KWOutputMode", "Print", "30 AnySetup *KWOutputMode", "MODECODE");
    EXPECT_EQ(Inject(PSINJECT_BEGINSETUP),
              SetupBlock("*PageSize", "A4", "A4CODE") + SetupBlock("*KWOutputMode", "Print", "MODECODE"));
}

TEST_F(DXDInvocationTest, ManualFeedAndAutoInputBin) {
    // The slot has an order of its own, 20, and empty code. When ManualFeed is chosen, its block
    // carries the slot's keyword but the code of dxdManualFeed/True.
    manager_.Feature("dxdInputSlot", "ManualFeed", "20 AnySetup *InputSlot", "");
    manager_.features.push_back("dxdManualFeed");
    manager_.order["dxdManualFeed"] = "15 AnySetup *ManualFeed";
    manager_.invocation["dxdManualFeed/True"] = "MANUALCODE";
    manager_.values["dxdManualFeed"] = "True";
    std::string setup = Inject(PSINJECT_ENDSETUP);
    EXPECT_NE(setup.find(SetupBlock("*InputSlot", "ManualFeed", "MANUALCODE")), std::string::npos);
    EXPECT_LT(setup.find("MANUALCODE"), setup.find("COLCODE"));  // the manual feed's order, 15
    EXPECT_EQ(setup.find("*ManualFeed"), std::string::npos);     // never on its own
    manager_.values["InputBin"] = "Auto";
    EXPECT_EQ(Inject(PSINJECT_ENDSETUP).find("MANUALCODE"), std::string::npos);
}

TEST_F(DXDInvocationTest, CustomPageSize) {
    manager_.features.push_back("dxdCustomPageSize");
    manager_.order["dxdCustomPageSize"] = "12 AnySetup *CustomPageSize";
    manager_.invocation["dxdCustomPageSize/True"] = "pop pop pop setpagedevice";
    // From the option's five tokens: the second comes first.
    manager_.values["dxdCustomPageSize"] = "595 842 0 0 0";
    // The values 595 842 become 842 595, and the line ends in 1 instead of the option's last 0.
    // The numbers stand ahead of the code because its pop operators take them from the stack.
    EXPECT_NE(Inject(PSINJECT_ENDSETUP).find(
                  "featurebegin{\r\n%%BeginFeature: *CustomPageSize\r\n842 595 0 0 1 \r\npop pop pop setpagedevice\r\n"),
              std::string::npos);
    manager_.values["dxdCustomPageSize"] = "595 842";  // not five tokens: dropped
    EXPECT_EQ(Inject(PSINJECT_ENDSETUP).find("*CustomPageSize"), std::string::npos);
    // From the DEVMODE when the page size is the custom one: length first, in points.
    manager_.values["PageSize"] = "CustomPageSize";
    // DEVMODE sizes are in tenths of a millimetre: 2970 is 297 mm, and 297 / 25.4 * 72 gives 842
    // points; 2100 gives 595. The option still has its two unusable tokens here, so the numbers
    // can come only from the DEVMODE.
    system_.devmode.dmPaperLength = 2970;
    system_.devmode.dmPaperWidth = 2100;
    EXPECT_NE(Inject(PSINJECT_ENDSETUP).find("*CustomPageSize\r\n842 595 0 0 1 \r\n"), std::string::npos);
    // A prolog block keeps the option after the keyword.
    manager_.order["dxdCustomPageSize"] = "3 Prolog *CustomPageSize";
    manager_.values["PageSize"] = "A4";
    manager_.values["dxdCustomPageSize"] = "595 842 0 0 0";
    // In the prolog the option is copied as it stands, 595 before 842, without the swap made for
    // setup.
    EXPECT_NE(Inject(PSINJECT_BEGINPROLOG).find("%%BeginFeature: *CustomPageSize 595 842 0 0 0\r\n"),
              std::string::npos);
}

TEST_F(DXDInvocationTest, PageStartResendsFromTheChangedFeature) {
    // The setup points come first to give the page start a state to compare with; without a change
    // since then it writes nothing.
    Inject(PSINJECT_BEGINSETUP);
    Inject(PSINJECT_ENDSETUP);
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP), "");  // nothing changed
    // Only the DEVMODE changes, while the manager's option stays, so the block repeats the same
    // text. A change resends its own feature and those ordered after it: duplex (50) alone, but
    // collate (40) together with duplex.
    system_.devmode.dmDuplex = DMDUP_VERTICAL;
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP), SetupBlock("*Duplex", "DuplexNoTumble", "DUPCODE"));
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP), "");  // the snapshot follows
    system_.devmode.dmCollate = DMCOLLATE_TRUE;
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP),
              SetupBlock("*Collate", "True", "COLCODE") + SetupBlock("*Duplex", "DuplexNoTumble", "DUPCODE"));
    system_.devmode.dmPaperSize = 1;
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP).substr(0, SetupBlock("*PageSize", "A4", "A4CODE").size()),
              SetupBlock("*PageSize", "A4", "A4CODE"));
}

TEST_F(DXDInvocationTest, InputSlotOnlyWithOnePagePerSheet) {
    manager_.Feature("dxdInputSlot", "Tray2", "60 AnySetup *InputSlot", "TRAY2CODE");
    Inject(PSINJECT_ENDSETUP);
    manager_.values["%PagePerSheet"] = "2";
    system_.devmode.dmDefaultSource = 260;
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP), "");
    manager_.values["%PagePerSheet"] = "1";
    // The source changes again, from 260 to 261, so there is a difference to find whether or not
    // the skipped page start took over 260. The slot has the highest order, 60, so no other block
    // follows.
    system_.devmode.dmDefaultSource = 261;
    EXPECT_EQ(Inject(PSINJECT_BEGINPAGESETUP), SetupBlock("*InputSlot", "Tray2", "TRAY2CODE"));
}

// A feature's order is read as three tokens with blanks and tabs around them; an order of fewer
// or more tokens puts no block into the stream.
TEST_F(DXDInvocationTest, OrderOfThreeTokensOnly) {
    manager_.Feature("dxdTabs", "On", "\t20\tAnySetup\t*Tabs\t", "TABCODE");
    manager_.Feature("dxdBlanks", "On", "  30   AnySetup   *Blanks  ", "BLANKCODE");
    manager_.Feature("dxdFour", "On", "35 AnySetup *Four more", "FOURCODE");
    manager_.Feature("dxdBlank", "On", " \t ", "BLANKORDERCODE");
    manager_.Feature("dxdOne", "On", "37", "ONECODE");
    const std::string setup = Inject(PSINJECT_ENDSETUP);
    // Orders 20, 30 and 40 must be adjacent. The four-token feature has 35, so a block for it
    // would break this sequence as well as fail the check below.
    EXPECT_NE(setup.find(SetupBlock("*Tabs", "On", "TABCODE") + SetupBlock("*Blanks", "On", "BLANKCODE") +
                         SetupBlock("*Collate", "True", "COLCODE")),
              std::string::npos);
    for (const char* dropped : {"FOURCODE", "BLANKORDERCODE", "ONECODE", "NOCODE"}) {
        EXPECT_EQ(setup.find(dropped), std::string::npos) << dropped;
    }
}

TEST(DXDInvocationTokens, SplitOnBlankAndTabRuns) {
    // Runs of blanks and tabs count as one separator, and those at either end produce no empty
    // tokens. Otherwise an order with extra spacing would not come to exactly three tokens and
    // would be dropped.
    EXPECT_EQ(Kwpf::DXDInvocation::SplitTokens("  10\t AnySetup   *PageSize "),
              (std::vector<std::string>{"10", "AnySetup", "*PageSize"}));
    EXPECT_TRUE(Kwpf::DXDInvocation::SplitTokens(" \t ").empty());
}

}  // namespace
