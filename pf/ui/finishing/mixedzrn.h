// The mixed-size dialog's picture on ZRN printers: composed of layers over the background
// pattern, like the finishing preview: the sheet of the current paper, its partner sheet, the
// page images of both, rotation marks, the Z-fold of the big sheet and the staple and punch
// marks. With the Z-fold on and neither staple nor punch chosen, the sheets and pages come from
// pictures of their own, found by a key made of the binding side, paper and orientations.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "finishing/finishingpreview.h"

namespace Kwpf {

class IDataMgr;

// A layer index that names no row.
constexpr uint16_t kMixNoIndex = 0xFFFF;

// What the picture shows, read from the settings; compared field by field.
struct MixZrnState {
    uint16_t index[5] = {kMixNoIndex, kMixNoIndex, kMixNoIndex, kMixNoIndex, kMixNoIndex};
    uint8_t mixed = 0;  // mixed-size printing on, with a small or big paper
    uint8_t side = 0;   // Z-fold binding side: 0 no Z-fold, 1 left, 2 right
    bool operator==(const MixZrnState& other) const;
    bool operator!=(const MixZrnState& other) const { return !(*this == other); }
};

// One picture of a layer: bitmap number and top-left corner; bitmap 0 draws nothing.
struct MixZrnRecord {
    int bitmap = 0;
    int x = 0;
    int y = 0;
    int kind = 0;
};

// Reads the state; false without a data manager.
bool ComputeMixZrnState(IDataMgr* dataMgr, MixZrnState& state);
// The row of a fallback table (0 to 7) at an index; an empty record for an index outside it.
MixZrnRecord MixZrnFallback(int table, int index);
// The keyed record; false for a key the picture has no record of.
bool FindMixZrnKey(const std::string& key, MixZrnRecord& record);
// The keys of the keyed records, in the order of their pictures.
std::vector<std::string> MixZrnKeys();
// Appends the layers of the state, with the keys made from the settings; true only when every
// step added a layer.
bool BuildMixZrnLayers(IDataMgr* dataMgr, const MixZrnState& state, std::vector<CBitmapLayer>& layers);

class CBitmapCtrl_MixBitmap_ZRN : public CFinishingBitmap {
public:
    CBitmapCtrl_MixBitmap_ZRN(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CBitmapCtrl_MixBitmap_ZRN() override;

    bool Refresh(CMsgInfo& msg) override;
    bool BuildMixedLayers() override;

    const MixZrnState* GetMixState() const { return m_mixState; }

private:
    MixZrnState* m_mixState = nullptr;
    std::map<std::string, MixZrnRecord> m_keys;
};

}  // namespace Kwpf
