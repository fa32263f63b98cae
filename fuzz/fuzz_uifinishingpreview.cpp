// The finishing preview's state and layers: settings with arbitrary or unreadable option texts
// give a state whose layers are all pictures of the preview, inside the picture, and a state of
// arbitrary bytes never reads past a layer table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "finishing/finishingpreview.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

// The settings the preview reads; a byte of the input picks one.
const char* const kFeatures[] = {
    "NupOrientation", "Orientation", "Collate", "Duplex", "ColorSwitch", "OutputColor", "OHPInsertEnabled",
    "MultipleUp", "ImageOrder", "DrawOutlines", "PageLayout", "PosterMode", "PosterCropMarks", "wmName", "BindEdge",
    "Divide", "ImageRotation", "OHPInsertPrint", "PunchHoleInMenu", "BookletFinishing", "BannerSheet",
    "AddFrontCover", "PrintOnFrontCover", "AddBackCover", "InsertSeparators", "FormOverlay", "EnableMixSizePrint",
    "ZFoldHalfSheetOrientation", "FoldingType", "HFUserNameToPrint", "HFDateToPrint", "EnablePerfectBinding",
    "BindingPosition", "CoverPaperPrintingOptions", "StapleInMenu", "1Staple", "2Staple",
};

// A data manager whose settings are the input's texts; any other setting cannot be read.
class TextSettings : public Kwpf::CDataMgr {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        std::string text;
        const HRESULT hr = GetOptionString(feature, text);
        option.assign(text.begin(), text.end());
        return hr;
    }
    std::map<std::string, std::string> values;
};

void CheckLayers(const std::vector<Kwpf::CBitmapLayer>& layers) {
    for (const Kwpf::CBitmapLayer& layer : layers) {
        if (layer.id < 23301 || layer.id > 28702) std::abort();
        if (layer.x < -100 || layer.x > 300 || layer.y < -100 || layer.y > 300) std::abort();
        if (layer.shown < 1 || layer.shown > 3) std::abort();
    }
    if (layers.size() > 40) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<Kwpf::CBitmapLayer> layers;
    if (data[0] & 1) {
        // A state of arbitrary bytes.
        Kwpf::FinishingPreviewState state;
        std::memset(&state, 0, sizeof(state));
        std::memcpy(&state, data + 1, std::min(size - 1, sizeof(state)));
        Kwpf::BuildFinishingLayers(state, (data[0] & 2) ? "ZRN" : "PS", layers);
        CheckLayers(layers);
        return 0;
    }
    Kwpf::CDeviceModelMgr manager;  // no description: the device codes cannot be read
    TextSettings settings;
    settings.SetDeviceModelMgr(&manager);
    size_t at = 1;
    while (at + 2 <= size) {
        const char* feature = kFeatures[data[at] % (sizeof(kFeatures) / sizeof(kFeatures[0]))];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        settings.values[feature] = std::string(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
    }
    Kwpf::FinishingPreviewState state;
    if (!Kwpf::ReadFinishingPreviewState(&settings, state)) std::abort();
    if (state.nup != 1 && state.nup != 2 && state.nup != 4 && state.nup != 8 && state.nup != 9 && state.nup != 16 &&
        state.nup != 32) {
        std::abort();
    }
    Kwpf::BuildFinishingLayers(state, (data[0] & 2) ? "ZRN" : "PS", layers);
    CheckLayers(layers);
    return 0;
}
