// The mixed-size picture of ZRN printers: settings with arbitrary or unreadable option texts give
// a state whose layers are all pictures of the picture, inside it, and a state of arbitrary
// indexes never reads past a layer table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "finishing/mixedzrn.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

// The settings the picture reads; a byte of the input picks one.
const char* const kFeatures[] = {
    "EnableMixSizePrint", "ZFoldHalfSheet", "ZFoldHalfSheetOrientation", "PaperSize", "Orientation",
    "MixPageOrientation", "ImageRotation", "StapleInMenu", "PunchHoleInMenu",
};

// A data manager whose settings are the input's texts, any other setting unreadable; the small
// and big paper classes are those of the sample.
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
    bool EvaluateMacro(const std::string& expression, const std::string&, std::vector<std::string>& options) override {
        if (expression == "@CM_PaperSize_Small") {
            options = {"Letter", "A4", "B5"};
        } else if (expression == "@CM_PaperSize_Big") {
            options = {"Tabloid", "A3", "B4", "Legal"};
        } else {
            return false;
        }
        return true;
    }
    std::map<std::string, std::string> values;
};

void CheckLayers(const std::vector<Kwpf::CBitmapLayer>& layers) {
    for (const Kwpf::CBitmapLayer& layer : layers) {
        const bool sheets = layer.id >= 23805 && layer.id <= 26180;
        const bool whole = layer.id == 56568 || layer.id == 56569;
        if (!sheets && !whole) std::abort();
        if (layer.x < -10 || layer.x > 154 || layer.y < -10 || layer.y > 143) std::abort();
        if (layer.shown != 3) std::abort();
    }
    if (layers.size() > 8) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Kwpf::CDeviceModelMgr manager;
    TextSettings settings;
    settings.SetDeviceModelMgr(&manager);
    std::vector<Kwpf::CBitmapLayer> layers;
    if (data[0] & 1) {
        // Arbitrary indexes, with the mixed flag and side, over settings that cannot be read.
        Kwpf::MixZrnState state;
        std::memcpy(state.index, data + 1, std::min(size - 1, sizeof(state.index)));
        state.mixed = 1;
        state.side = size > 11 ? data[11] % 3 : 0;
        Kwpf::BuildMixZrnLayers(&settings, state, layers);
        CheckLayers(layers);
        for (int table = -1; table <= 8; ++table) {
            for (uint16_t index : state.index) Kwpf::MixZrnFallback(table, index);
        }
        return 0;
    }
    size_t at = 1;
    while (at + 2 <= size) {
        const char* feature = kFeatures[data[at] % (sizeof(kFeatures) / sizeof(kFeatures[0]))];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        settings.values[feature] = std::string(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
    }
    Kwpf::MixZrnState state;
    if (!Kwpf::ComputeMixZrnState(&settings, state)) std::abort();
    if (state.side > 2 || state.mixed > 1) std::abort();
    if (state.index[0] > 7 || (state.index[1] > 255 && state.index[1] != Kwpf::kMixNoIndex) ||
        (state.index[2] != 0 && state.index[2] != Kwpf::kMixNoIndex) || state.index[3] > 11 || state.index[4] > 15) {
        std::abort();
    }
    Kwpf::BuildMixZrnLayers(&settings, state, layers);
    CheckLayers(layers);
    return 0;
}
