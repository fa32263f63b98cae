// The sample pictures of the colour pages: the image-type preview chosen from a fixed table by
// the colour, image type, quality and correction settings; the image-settings preview whose
// 256-colour table is recoloured by lightness, contrast and saturation (whole picture or its
// image, text and graphics parts) and turned grey for monochrome output; and bar pictures
// stretched across their control.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "controls/ctlbitmap.h"

namespace Kwpf {

struct CtrlTableArgs;

class CBitmapCtrl_ImageTypePreview : public CBitmapCtrl {
public:
    CBitmapCtrl_ImageTypePreview(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;

    // The code of an option name (0 for a name the table lacks).
    unsigned OptionCode(const std::string& option);
    // The picture of a state code; 0 when the table has none.
    int BitmapIdForState(unsigned state);

protected:
    void InitBitmapTable();
    void InitOptionCodes();

    std::map<unsigned, int> m_bitmaps;
    std::map<std::string, unsigned> m_codes;
};

// One part of the sample picture and the settings that adjust it.
struct ImageElementRow {
    const char* element;
    const char* lightness;
    const char* contrast;
    const char* saturation;
    int first;
    int last;
};
extern const ImageElementRow ImageElementTable[4];

// Offsets and coefficients in 16.16 fixed point, rows red, green, blue; columns red, green,
// blue, offset.
using ColorMatrix = std::array<std::array<int32_t, 4>, 3>;
ColorMatrix BuildColorMatrix(int lightness, int saturation, int contrast);
void ApplyColorMatrix(const ColorMatrix& matrix, RGBQUAD* entries, int count);
// True when "ColorSwitch" is "Mono" or "OutputColor" is "Gray".
bool IsMonoOutput(IDataMgr* dataMgr);

class CBitmapCtrl_ImageSettingsPreview : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;

    bool NeedsRedraw(int mask, bool valueChanged) override;
    HBITMAP LoadBitmapResource(HMODULE module, int bitmapId) override;

    // Recolours a table of 256 entries by the settings.
    void AdjustPalette(RGBQUAD* table);

protected:
    struct ElementValues {
        int lightness = 0;
        int contrast = 0;
        int saturation = 0;
        int first = 0;
        int last = -1;
    };
    ElementValues ReadElementSettings(const ImageElementRow& row);
    void AdjustPaletteRange(RGBQUAD* table, const ElementValues& values);
};

// A bar picture: painted across the control's whole width.
class CBitmapCtrl_Lightness : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
    int ScaleX(int value) override;
};

CCtrlBase* MakeBitmapImageTypePreview(const CtrlTableArgs& a);
CCtrlBase* MakeBitmapImageSettingsPreview(const CtrlTableArgs& a);
CCtrlBase* MakeBitmapLightness(const CtrlTableArgs& a);

}  // namespace Kwpf
