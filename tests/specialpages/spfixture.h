// Elements and a data manager with the special-page settings, shared by the list tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spdatamgr.h"
#include "specialpages/splistmodel.h"

namespace KwSpTest {

using namespace Kwpf;

// The fixed paper, colour, type and printing values equal the ones SetUp gives the dialog. A held
// element therefore differs from one made by an operation only where a case changes a setting.
inline std::unique_ptr<CSPElement> MakeCover(SPKind kind, const std::string& options = "Both",
                                             const std::string& size = "A4", int select = SP_SELECT_NONE) {
    return std::make_unique<CSP_CoverElement>(options, size, "White", "Plain", "Blank", "Off", "Millimeter", 0, 0,
                                              kind, select);
}
// Page 0 selects "Before" and any other page "After", so MakeInsert(0) is an insert in front of
// the document and describes as "I0".
inline std::unique_ptr<CSPElement> MakeInsert(int page, const std::string& size = "A4", int select = SP_SELECT_NONE) {
    return std::make_unique<CSP_InsertElement>(page == 0 ? "Before" : "After", size, "White", "Plain", "Off",
                                               "Millimeter", 1, page, 0, 0, select);
}
// The page range is stored as given, without a check that first is not above last. Colour, type
// and duplex match the dialog's defaults, which the merge cases rely on: 1-3 and 4-6 join only
// while their settings are equal.
inline std::unique_ptr<CSPElement> MakeException(int first, int last, const std::string& size = "A4",
                                                 int select = SP_SELECT_NONE) {
    return std::make_unique<CSP_ExceptionElement>(size, "White", "Plain", "Millimeter", 0, 0, "None", first, last,
                                                  select);
}

// A short description of an element for comparisons: "F", "B", "I3", "E4-6" and a "*" when
// selected, plus the paper size when it is not A4.
inline std::string Describe(const CSPElement& e) {
    std::string text;
    switch (e.GetKind()) {
        case SP_KIND_FRONT_COVER: text = "F"; break;
        case SP_KIND_BACK_COVER: text = "B"; break;
        case SP_KIND_INSERT: text = "I" + std::to_string(e.GetInsertPage()); break;
        case SP_KIND_EXCEPTION:
            text = "E" + std::to_string(e.GetFirstPage()) + "-" + std::to_string(e.GetLastPage());
            break;
        default: text = "?";
    }
    // The size comes before the star, as in "E1-4:A3*". Colour, type, quantity and duplex never
    // reach the text, so a test about those has to read the element itself.
    if (e.GetPaperSize() != "A4") text += ":" + e.GetPaperSize();
    if (e.GetSelectState() != SP_SELECT_NONE) text += "*";
    return text;
}

inline std::vector<std::string> Describe(const SPElementList& list) {
    std::vector<std::string> texts;
    for (const auto& e : list) texts.push_back(Describe(*e));
    return texts;
}

class SPListFixture : public ::testing::Test {
public:  // the tables of cases set the fixture up
    // Googletest runs this before each test, and WorkedCases calls it again for each row. It
    // overwrites the keys named here but neither removes other keys nor touches the model, so the
    // rows are emptied separately with Hold().
    void SetUp() override {
        dm.options["CoverOptions"] = {{"None", "0"}, {"FrontOnly", "1"}, {"BackOnly", "2"}, {"Both", "3"},
                                      {"BothDifferent", "4"}};
        dm.options["SPPaperSize"] = {{"A4", "9"}, {"A3", "8"}, {"Tabloid", "300"}, {"SpecifySize", "256"}};
        dm.options["SPPaperColor"] = {{"White", "1"}, {"Blue", "2"}};
        dm.options["SPPaperType"] = {{"Plain", "1"}, {"Thick", "2"}, {"Tab1", "3"}};
        dm.options["CoverPrintingOptions"] = {{"Blank", "1"}, {"Printed", "2"}};
        dm.options["InsertOptions"] = {{"Before", "1"}, {"After", "2"}};
        dm.options["ExceptionDuplex"] = {{"None", "1"}, {"DuplexShortEdge", "2"}};
        dm.options["SPTray8Inserter"] = {{"Off", "0"}, {"On", "1"}};
        dm.options["Units"] = {{"Millimeter", "1"}};
        // Both page lists start empty, so a case that needs pages has to name them.
        const char* const settings[][2] = {
            {"CoverOptions", "None"},          {"CoverPrintingOptions", "Blank"}, {"BackCoverPrintingOptions", "Blank"},
            {"SPPaperSize", "A4"},             {"SPPaperColor", "White"},         {"SPPaperType", "Plain"},
            {"SPTray8Inserter", "Off"},        {"SPCustomPageLength", "0"},       {"SPCustomPageWidth", "0"},
            {"SPPaperSize2nd", "A4"},          {"SPPaperColor2nd", "White"},      {"SPPaperType2nd", "Plain"},
            {"SPTray8Inserter2nd", "Off"},     {"SPCustomPageLength2nd", "0"},    {"SPCustomPageWidth2nd", "0"},
            {"Units", "Millimeter"},           {"InsertOptions", "After"},        {"InsertQuantity", "1"},
            {"InsertPages", ""},               {"ExceptionPages", ""},            {"ExceptionDuplex", "None"},
            {"SPPaperSizeNoChange", "Off"},    {"SPPaperColorNoChange", "Off"},   {"SPPaperTypeNoChange", "Off"},
            {"ExceptionDuplexNoChange", "Off"}, {"NumberInSequence", "1"},
        };
        for (const auto& setting : settings) dm.values[setting[0]] = setting[1];
        // An open range such as "5-" ends at this value, which is why the case for it lowers the
        // maximum first.
        dm.attributes["InsertPages"]["*MaxValue:"] = {"999"};
        dm.attributes["ExceptionPages"]["*MaxValue:"] = {"999"};
    }

    // A fresh model holding the elements.
    void Hold(std::vector<std::unique_ptr<CSPElement>> elements) {
        // Rows go straight into the list in the order given, without the placing and merging the
        // operations do, so a caller must pass them already in list order.
        model.Clear();
        for (auto& e : elements) model.Elements().push_back(std::move(e));
    }
    // Taking the elements as separate arguments lets unique_ptrs be moved in, which an initializer
    // list would not allow. With no arguments it empties the list.
    template <class... E>
    void Hold(E&&... elements) {
        std::vector<std::unique_ptr<CSPElement>> list;
        (list.push_back(std::forward<E>(elements)), ...);
        // A vector argument picks the overload that is not a template, so this call does not
        // recurse.
        Hold(std::move(list));
    }
    std::vector<std::string> List() const { return Describe(model.GetElements()); }

    SpDataMgr dm;
    CSP_ListViewDisplayInfo model;
};

}  // namespace KwSpTest
