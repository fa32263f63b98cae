// Fit to page over the sample PostScript printer: the FitToPageInit margins of every paper the
// printer offers (the core's papers, the custom size, common and local forms and the forms
// database's other papers), each read in the frame its paper kind gives its printable area.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "common/devicemodelmgrps.h"
#include "common/invocations.h"
#include "common/settingreads.h"
#include "paper/forms.h"
#include "psprinterfixture.h"

namespace {

// The printer's own manager, with the fit-to-page settings of the test.
class FitManager : public Kwpf::CDeviceModelMgrPS {
public:
    using Kwpf::CDeviceModelMgrPS::CDeviceModelMgrPS;
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = values.find(feature);
        if (found == values.end()) return Kwpf::CDeviceModelMgrPS::GetOptionString(feature, option);
        option = found->second;
        return S_OK;
    }
    // The manager has no private DEVMODE part, so the custom size kept there has no value of its
    // own: it reads as a new DEVMODE holds it, A4.
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto found = kNewDevmodeNumbers.find(feature);
        if (found == kNewDevmodeNumbers.end()) return Kwpf::CDeviceModelMgrPS::GetOptionInt(feature, value);
        value = found->second;
        return S_OK;
    }
    std::map<std::string, std::string> values;
    static inline const std::map<std::string, int> kNewDevmodeNumbers = {{"CustomPageWidth", 2100},
                                                                         {"CustomPageLength", 2970}};
};

class FitToPagePrinterTest : public KwRenderTest::SamplePSPrinterTest {
protected:
    void SetUp() override {
        KwRenderTest::SamplePSPrinterTest::SetUp();
        // The document is A4; so is the custom size the DEVMODE carries.
        Devmode()->dmPaperWidth = 2100;
        Devmode()->dmPaperLength = 2970;
    }
};

TEST_F(FitToPagePrinterTest, EveryPaperGetsItsOwnMarginsAndAPositiveScale) {
    FitManager manager(printer_, helper_, Devmode(), nullptr);
    ASSERT_TRUE(manager.IsInitialised());
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager);
    forms->ReloadForms();
    // A form of each store, its whole sheet printable as the forms keep it.
    for (Kwpf::PaperSizeKind kind : {Kwpf::PaperSizeKind::Common, Kwpf::PaperSizeKind::Local}) {
        Kwpf::PaperSizeEntry form;
        form.displayName = kind == Kwpf::PaperSizeKind::Common ? u"Shared" : u"Mine";
        form.kind = kind;
        form.width = 100000 + 20000 * static_cast<int32_t>(kind);
        form.length = 150000 + 10000 * static_cast<int32_t>(kind);
        form.imageableArea[1] = form.length;
        form.imageableArea[2] = form.width;
        ASSERT_TRUE(forms->AddForm(form));
    }
    PCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(manager.GetOptionArray("PaperSize", &list, &count, 0), S_OK);
    const std::vector<std::string> papers(list, list + count);

    // The PPD gives every paper of its own 12 points on each side, and the custom size and the
    // forms its hardware margins, also 12 points.
    std::map<std::string, int> kinds;
    for (const std::string& paper : papers) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        ASSERT_EQ(manager.GetOptionAttribute("PaperSize", paper.c_str(), "FormType", &type, &data, &size), S_OK);
        const int kind = *reinterpret_cast<const int32_t*>(data);
        ++kinds[paper.rfind("KWC_", 0) == 0 ? "common" : paper.rfind("KWL_", 0) == 0 ? "local" : std::to_string(kind)];
        ASSERT_EQ(manager.GetOptionAttribute("PaperSize", paper.c_str(), "PaperDimension", &type, &data, &size), S_OK);
        const auto* dimension = reinterpret_cast<const LONG*>(data);
        const std::string sheet = Kwpf::FormatPoints(dimension[0]) + " " + Kwpf::FormatPoints(dimension[1]);

        manager.values = {{"FitToNewPage", "On"}, {"BookletLayout", "Off"}, {"OutputPaperSize", paper}};
        Kwpf::CFitToPage fit;
        std::vector<std::string> procsets;
        fit.SetContext(&manager, &procsets);
        fit.paperWidth = 2100;
        fit.paperLength = 2970;
        std::string text;
        fit.OnBeginSetup(text);
        EXPECT_EQ(text, "595 842 " + sheet + " 12 12 12 12 OEMPluginDict /FitToPageInit get exec\r\n") << paper;
    }
    // Every kind was there: the core's papers, the custom size and both kinds of forms.
    EXPECT_EQ(kinds["0"], 6) << testing::PrintToString(papers);
    EXPECT_EQ(kinds["3"], 1);
    EXPECT_GE(kinds["common"], 2);
    EXPECT_EQ(kinds["local"], 1);
}

// Over a job whose pages change paper half-way, the page texts kept between pages are the ones
// worked out anew at every page.
TEST_F(FitToPagePrinterTest, PagesOfAJobFollowTheirPaperAsWhenAskedAnew) {
    FitManager manager(printer_, helper_, Devmode(), nullptr);
    ASSERT_TRUE(manager.IsInitialised());
    manager.values = {{"FitToNewPage", "On"}, {"BookletLayout", "Off"}, {"OutputPaperSize", "A3"}};
    Kwpf::CSettingReads reads;
    reads.Bind(&manager, Devmode());
    std::vector<std::string> procsets;
    Kwpf::CFitToPage keeping;
    Kwpf::CFitToPage asking;
    for (Kwpf::CFitToPage* fit : {&keeping, &asking}) fit->SetContext(&manager, &procsets);
    keeping.reads = &reads;
    const short widths[] = {2100, 2970, 2970, 0};
    const short lengths[] = {2970, 4200, 4200, 0};
    std::vector<std::string> pages;
    for (size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(page + 1);
        Devmode()->dmPaperWidth = widths[page];
        Devmode()->dmPaperLength = lengths[page];
        std::string kept;
        std::string asked;
        for (Kwpf::CFitToPage* fit : {&keeping, &asking}) {
            fit->paperWidth = Devmode()->dmPaperWidth;
            fit->paperLength = Devmode()->dmPaperLength;
        }
        reads.Arm();
        keeping.OnBeginPageSetup(kept);
        asking.OnBeginPageSetup(asked);
        reads.Arm();
        keeping.OnEndPageSetup(kept);
        asking.OnEndPageSetup(asked);
        EXPECT_EQ(kept, asked);
        pages.push_back(kept);
    }
    EXPECT_EQ(pages[0], "595 842 OEMPluginDict /FitToPageSet get exec\r\nOEMPluginDict /FitToPage get exec\r\n");
    EXPECT_EQ(pages[1], "842 1191 OEMPluginDict /FitToPageSet get exec\r\nOEMPluginDict /FitToPage get exec\r\n");
    EXPECT_EQ(pages[2], pages[1]);
    EXPECT_EQ(pages[3], "0 0 OEMPluginDict /FitToPageSet get exec\r\nOEMPluginDict /FitToPage get exec\r\n");
    // Switched off between pages (through the DEVMODE the reads watch): nothing more.
    manager.values["FitToNewPage"] = "Off";
    Devmode()->dmScale = 99;
    reads.Arm();
    std::string off;
    keeping.OnBeginPageSetup(off);
    EXPECT_EQ(off, "");
}

}  // namespace
