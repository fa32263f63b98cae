// A device model manager for the page-content tests: the watermark fake's settings table, plus
// the options a job DEVMODE holds and the attribute lists of the description's options.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "pagecontent/wmpagecontext.h"
#include "wmfakemgr.h"

namespace KwPageTest {

// Answers each query from a map that the test can edit. A key that is absent gives E_FAIL and
// leaves the output untouched, which lets a test act out a missing option by erasing its entry.
class PageMgr : public KwWmTest::FakeWmMgr {
public:
    // Kept apart from the settings in "values", so the job's DEVMODE can say something different
    // from them.
    std::map<std::string, std::string> devmodeValues;
    std::map<std::string, std::vector<std::string>> attributes;  // "feature|option|attribute"
    std::map<std::string, std::vector<std::string>> featureAttributes;  // "feature|attribute"

    PageMgr() {
        values["wmName"] = "Draft";
        values["MultipleUp"] = "None";
        values["WatermarkOptions"] = "Normal";
        values["EnableMixSizePrint"] = "False";
        values["WatermarkFirstPageOnly"] = "Off";
        values["ImageRotation"] = "Off";
        values["MirroringImage"] = "False";
        values["BookletLayout"] = "Off";
        values["FitToNewPage"] = "Off";
        devmodeValues["PaperSize"] = "A4";
        // Differs from PaperSize on purpose of telling the two apart: a result based on A3 can
        // only come from this option.
        devmodeValues["OutputPaperSize"] = "A3";
        attributes["PaperSize|A4|ImageableArea"] = {"293000", "4000", "206000", "4000"};
    }

    // Ignores the DEVMODE passed in. The returned pointer belongs to the string in the map and is
    // good only until that entry is changed or erased.
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) override {
        const auto found = devmodeValues.find(feature);
        if (found == devmodeValues.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& list) override {
        const auto found = attributes.find(feature + "|" + option + "|" + attribute);
        if (found == attributes.end()) return E_FAIL;
        list = found->second;
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& list) override {
        const auto found = featureAttributes.find(feature + "|" + attribute);
        if (found == featureAttributes.end()) return E_FAIL;
        list = found->second;
        return S_OK;
    }
};

// An A4 portrait page at 600 dpi with a 4 mm imageable margin.
inline Kwpf::WatermarkPageContext A4Context(PageMgr& settings, DEVMODEW& devmode) {
    Kwpf::WatermarkPageContext context;
    context.settings = &settings;
    context.devmode = &devmode;
    context.resolution = 600;
    context.paperWidth = 2100;
    context.paperLength = 2970;
    // In thousandths of a millimetre: 210 - 4 gives 206000 and 297 - 4 gives 293000. The paper
    // size above is in tenths, and the ImageableArea list in PageMgr has these four values in
    // another order.
    const int32_t area[4] = {4000, 4000, 206000, 293000};
    std::copy(area, area + 4, context.imageableArea);
    // Comes last because it works from the context filled in so far.
    context.pagesPerSheet = Kwpf::GetPagesPerSheet(context);
    return context;
}

}  // namespace KwPageTest
