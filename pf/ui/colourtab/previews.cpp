/*
 * Chooses and recolours the sample pictures of the colour pages. For the image type, the current
 * settings become option codes, which are combined into one key that selects a bitmap number. For
 * the image settings, an 8-bit picture is read from its resource, and ranges of its colour table
 * are passed through a fixed-point matrix made from lightness, saturation and contrast, then
 * turned grey for mono output. The pixels themselves are never changed, so the picture must keep
 * each kind of element in its own palette range.
 */
#include "colourtab/previews.h"

#include <win/resource.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "controls/ctrtables.h"
#include "controls/settingvalue.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

int Clamp100(int value) { return std::clamp(value, -100, 100); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image-type preview

CBitmapCtrl_ImageTypePreview::CBitmapCtrl_ImageTypePreview(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {
    InitBitmapTable();
    InitOptionCodes();
}

// One map serves several settings, with values that can be joined by OR: quality takes 0 to 4,
// image types and rendering intents are multiples of 8 up to 40, and the adjustment modes start at
// 256. Intents and image types share values, which is why GetBitmapId adds 192 for the one and 128
// for the other. A new code must not overlap the bits of a setting it is joined with.
void CBitmapCtrl_ImageTypePreview::InitOptionCodes() {
    m_codes = {
        {"Gray", 0},           {"Auto", 128},
        {"Standard", 0},       {"Photo", 8},
        {"Presentation", 16},  {"Web", 24},
        {"CAD", 32},           {"POP", 40},
        {"Recommended", 0},    {"ICMAdjustment", 256},
        {"CMSAdjustment", 512}, {"ComplementaryColorConversion", 768},
        {"HighSpeed", 1},      {"HighResolution", 2},
        {"HighQuality", 3},    {"HalfSpeed", 4},
        {"General", 0},        {"Expert", 64},
        {"Perceptual", 0},     {"Saturation", 8},
        {"RelativeColorimetric", 16}, {"AbsoluteColorimetric", 24},
    };
}

void CBitmapCtrl_ImageTypePreview::InitBitmapTable() {
    struct Row {
        unsigned base;
        int postScript[3];
        int other[3];
    };
    static const Row kRows[] = {
        {0, {59029, 59030, 59031}, {59029, 59030, 59031}},
        {128, {59026, 59027, 59028}, {59063, 59065, 59064}},
        {136, {59032, 59033, 59034}, {59066, 59068, 59067}},
        {144, {59035, 59036, 59037}, {59072, 59074, 59073}},
        {152, {59038, 59039, 59040}, {59078, 59080, 59079}},
        {160, {59041, 59042, 59043}, {59075, 59077, 59076}},
        {168, {59044, 59045, 59046}, {59069, 59071, 59070}},
        {192, {59038, 59039, 59040}, {59078, 59080, 59079}},
        {200, {59047, 59048, 59049}, {59047, 59048, 59049}},
        {208, {59032, 59033, 59034}, {59066, 59068, 59067}},
        {216, {59050, 59051, 59052}, {59050, 59051, 59052}},
    };
    // The column is chosen once, by the PDL the description names now.
    const bool postScript = ReadSetting(m_dataMgr, "PDLKind") == "PS";
    for (const Row& row : kRows) {
        const int* ids = postScript ? row.postScript : row.other;
        // Quality codes 0 and 1 share a picture, 2 has its own, 3 and 4 share one.
        static const int kColumn[5] = {0, 0, 1, 2, 2};
        // Each row fills five keys. Base 136 with quality 3 takes column 2, so key 139 gets 59034
        // for PostScript and 59067 otherwise.
        for (unsigned quality = 0; quality < 5; ++quality) m_bitmaps[row.base + quality] = ids[kColumn[quality]];
    }
    // These three keys are the adjustment modes 256, 512 and 768, each joined with 128; quality
    // plays no part in them.
    m_bitmaps[384] = 59054;
    m_bitmaps[640] = 59053;
    m_bitmaps[896] = 59055;
}

unsigned CBitmapCtrl_ImageTypePreview::OptionCode(const std::string& option) {
    const auto found = m_codes.find(option);
    // An unknown or empty option counts as 0, the same as "Gray", "Standard" or "General".
    return found == m_codes.end() ? 0 : found->second;
}

int CBitmapCtrl_ImageTypePreview::BitmapIdForState(unsigned state) {
    const auto found = m_bitmaps.find(state);
    return found == m_bitmaps.end() ? 0 : found->second;
}

// The picture depends on several settings at once, so the arguments are ignored and each change
// redraws it.
bool CBitmapCtrl_ImageTypePreview::NeedsRedraw(int, bool) { return true; }

int CBitmapCtrl_ImageTypePreview::GetBitmapId() {
    const std::string pdl = ReadSetting(m_dataMgr, "PDLKind");
    const unsigned colour = OptionCode(ReadSetting(m_dataMgr, "OutputColor"));
    const unsigned type = OptionCode(ReadSetting(m_dataMgr, "ImageType"));
    const unsigned quality = OptionCode(ReadSetting(m_dataMgr, "ImageQuality"));
    // This start value is kept when the output colour has code 0, and finds the pictures of the
    // row with base 0.
    unsigned state = quality;
    if (pdl == "PS") {
        const unsigned mode = OptionCode(ReadSetting(m_dataMgr, "GraphicsMode"));
        const unsigned correction = OptionCode(ReadSetting(m_dataMgr, "RGBColorCorrection"));
        // In the general mode "Photo" with "HighQuality" gives 8 | 128 | 3 = 139. In the expert
        // mode the image type is ignored: "Saturation" with "HighSpeed" gives 8 | 192 | 1 = 201,
        // which finds 59047.
        if (colour != 0) state = mode != 0 ? (correction | 192 | quality) : (type | 128 | quality);
    } else if (pdl == "ZRN" || pdl == "PCL") {
        const unsigned adjustment = OptionCode(ReadSetting(m_dataMgr, "ImageAdjustmentMode"));
        // An adjustment mode replaces both type and quality: "ICMAdjustment" gives 256 | 128 =
        // 384.
        if (colour != 0) state = adjustment != 0 ? (adjustment | 128) : (type | 128 | quality);
    } else {
        return 0;
    }
    return BitmapIdForState(state);
}

// ---------------------------------------------------------------------------------------------
// Colour matrix

const ImageElementRow ImageElementTable[4] = {
    {"all", "LightnessAll", "ContrastAll", "SaturationAll", 2, 127},
    {"image", "LightnessImage", "ContrastImage", "SaturationImage", 2, 97},
    {"text", "LightnessText", "ContrastText", "SaturationText", 98, 113},
    {"graphics", "LightnessGraph", "ContrastGraph", "SaturationGraph", 114, 127},
};

ColorMatrix BuildColorMatrix(int lightness, int saturation, int contrast) {
    const double l = Clamp100(lightness);
    const double s = Clamp100(saturation);
    const double c = Clamp100(contrast);
    const double g = 1.0 + 0.003 * c;
    const double m = s < 0 ? 1.0 + 0.005 * s : 1.0 + 0.01 * s;
    const double o = 0.5 * l + 255.0 * (1.0 - g);
    const double rows[3][4] = {
        {0.3 * g + 0.7 * m, 0.59 * (g - m), 0.11 * (g - m), o},
        {0.3 * (g - m), 0.59 * g + 0.41 * m, 0.11 * (g - m), o},
        {0.3 * (g - m), 0.59 * (g - m), 0.11 * g + 0.89 * m, o},
    };
    ColorMatrix matrix{};
    for (int r = 0; r < 3; ++r) {
        // Stored with 16 fraction bits; the cast drops the rest towards zero.
        for (int k = 0; k < 4; ++k) matrix[r][k] = static_cast<int32_t>(rows[r][k] * 65536.0);
    }
    return matrix;
}

void ApplyColorMatrix(const ColorMatrix& matrix, RGBQUAD* entries, int count) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) {
        RGBQUAD& entry = entries[i];
        // Multiplying by 257 spreads 0 to 255 over 0 to 65535.
        const int32_t in[3] = {entry.rgbRed * 257, entry.rgbGreen * 257, entry.rgbBlue * 257};
        int out[3];
        for (int r = 0; r < 3; ++r) {
            int32_t sum = 0;
            // Dropping two bits keeps the sum within 32 bits: the largest factor BuildColorMatrix
            // gives is 0.11 * 1.3 + 0.89 * 2 = 1.923, and 1.923 * 16384 * 65535 is about 2.06
            // billion, just below the limit. A wider range of settings would need a wider type.
            // With an unchanged matrix 255 gives 65535 * 16384, and the shift by 22 returns 255.
            for (int k = 0; k < 3; ++k) sum += (matrix[r][k] >> 2) * in[k];
            // Arithmetic shifts: the integer part of a negative offset rounds down.
            out[r] = std::clamp((sum >> 22) + (matrix[r][3] >> 16), 0, 255);
        }
        entry.rgbRed = static_cast<BYTE>(out[0]);
        entry.rgbGreen = static_cast<BYTE>(out[1]);
        entry.rgbBlue = static_cast<BYTE>(out[2]);
    }
}

bool IsMonoOutput(IDataMgr* dataMgr) {
    // Either setting alone is enough to make the output mono.
    if (ReadSetting(dataMgr, "ColorSwitch") == "Mono") return true;
    return ReadSetting(dataMgr, "OutputColor") == "Gray";
}

// ---------------------------------------------------------------------------------------------
// Image-settings preview

bool CBitmapCtrl_ImageSettingsPreview::NeedsRedraw(int, bool) { return true; }

CBitmapCtrl_ImageSettingsPreview::ElementValues CBitmapCtrl_ImageSettingsPreview::ReadElementSettings(
    const ImageElementRow& row) {
    ElementValues values;
    auto readShort = [&](const char* feature) {
        int value = 0;
        if (m_dataMgr->GetOptionInt(feature, value) != S_OK) value = 0;
        // Only the low 16 bits count, read as signed, so a stored 65516 means -20. A setting that
        // cannot be read counts as 0, no change.
        return static_cast<int>(static_cast<int16_t>(value));
    };
    values.lightness = readShort(row.lightness);
    values.contrast = readShort(row.contrast);
    // Saturation has no use when the colours end up grey.
    values.saturation = IsMonoOutput(m_dataMgr) ? 0 : readShort(row.saturation);
    values.first = row.first;
    values.last = row.last;
    return values;
}

void CBitmapCtrl_ImageSettingsPreview::AdjustPaletteRange(RGBQUAD* table, const ElementValues& values) {
    // The table has 256 entries, so a range that is reversed or reaches outside it is left alone.
    if (values.last < values.first || values.first < 0 || values.last > 255) return;
    RGBQUAD* range = table + values.first;
    const int count = values.last - values.first + 1;
    if (values.lightness != 0 || values.saturation != 0 || values.contrast != 0) {
        ApplyColorMatrix(BuildColorMatrix(values.lightness, values.saturation, values.contrast), range, count);
    }
    // Runs after the matrix and also when all three values are 0, so mono output is grey even
    // without any adjustment.
    if (IsMonoOutput(m_dataMgr)) {
        for (int i = 0; i < count; ++i) {
            RGBQUAD& entry = range[i];
            if (entry.rgbRed == entry.rgbGreen && entry.rgbGreen == entry.rgbBlue) continue;
            // The weights 85, 86 and 85 add up to 256, so the shift divides exactly by their sum:
            // pure red gives 255 * 85 >> 8 = 84.
            const BYTE grey = static_cast<BYTE>(((entry.rgbRed + entry.rgbBlue) * 85 + entry.rgbGreen * 86) >> 8);
            entry.rgbRed = entry.rgbGreen = entry.rgbBlue = grey;
        }
    }
}

void CBitmapCtrl_ImageSettingsPreview::AdjustPalette(RGBQUAD* table) {
    if (!table) return;
    if (ReadSetting(m_dataMgr, "ElementSettingsMode") == "All") {
        AdjustPaletteRange(table, ReadElementSettings(ImageElementTable[0]));
        return;
    }
    // The three element ranges, 2 to 97, 98 to 113 and 114 to 127, cover the same entries as the
    // "all" row without overlapping, so no entry is adjusted twice. Entries 0, 1 and those from
    // 128 on keep their colours.
    for (int row = 1; row < 4; ++row) AdjustPaletteRange(table, ReadElementSettings(ImageElementTable[row]));
}

HBITMAP CBitmapCtrl_ImageSettingsPreview::LoadBitmapResource(HMODULE module, int bitmapId) {
    // A resource number has to fit in 16 bits to be passed as a name.
    if (!module || bitmapId <= 0 || bitmapId > 0xFFFF) return nullptr;
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(bitmapId), RT_BITMAP);
    if (!info) return nullptr;
    HGLOBAL handle = LoadResource(module, info);
    const auto* data = static_cast<const BYTE*>(handle ? LockResource(handle) : nullptr);
    const size_t size = SizeofResource(module, info);
    if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    // Only a picture with a table of 256 colours can be recoloured; others go to the base class
    // and appear unadjusted.
    const bool palette256 = header.biClrUsed == 256 || (header.biClrUsed == 0 && header.biBitCount == 8);
    if (!palette256) return CBitmapCtrl::LoadBitmapResource(module, bitmapId);

    // Every part must lie inside the resource: the header, its colour table and the rows of
    // pixels after them. A resource that does not fit is shown as the platform loads it.
    const size_t headerSize = header.biSize;
    const size_t tableEntries = header.biClrUsed != 0 ? header.biClrUsed
                                : header.biBitCount <= 8 ? (size_t{1} << header.biBitCount) : 0;
    const long long width = header.biWidth;
    // A negative height marks rows stored from the top down; only its size matters for the sums
    // here.
    const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    // Rows are padded to whole groups of four bytes: at 8 bits a width of 101 gives (808 + 31) /
    // 32 = 26 groups, so 104 bytes. The 64-bit types keep large header values from wrapping before
    // the check against the resource's size.
    const unsigned long long stride = ((static_cast<unsigned long long>(width > 0 ? width : 0) * header.biBitCount + 31) / 32) * 4;
    const unsigned long long pixelBytes = stride * static_cast<unsigned long long>(height);
    const unsigned long long pixelsAt = headerSize + tableEntries * sizeof(RGBQUAD);
    if (headerSize < sizeof(BITMAPINFOHEADER) || header.biBitCount != 8 || width <= 0 || height <= 0 ||
        header.biCompression != BI_RGB || tableEntries > 256 || pixelsAt + pixelBytes > size) {
        return CBitmapCtrl::LoadBitmapResource(module, bitmapId);
    }

    // A copy of the header with a full table of 256 entries; only the copy is recoloured.
    std::vector<BYTE> info256(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* copy = reinterpret_cast<BITMAPINFO*>(info256.data());
    std::memcpy(&copy->bmiHeader, &header, sizeof(BITMAPINFOHEADER));
    // Only the basic 40 bytes of the header are copied, so the size is set to match, even when the
    // resource has a longer header; its colour table is still read from after the full one.
    copy->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    copy->bmiHeader.biClrUsed = 256;
    std::memcpy(copy->bmiColors, data + headerSize, tableEntries * sizeof(RGBQUAD));
    AdjustPalette(copy->bmiColors);

    // LOGPALETTE already contains one entry, hence room for 255 more.
    std::vector<BYTE> paletteData(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY), 0);
    auto* logical = reinterpret_cast<LOGPALETTE*>(paletteData.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        logical->palPalEntry[i].peRed = copy->bmiColors[i].rgbRed;
        logical->palPalEntry[i].peGreen = copy->bmiColors[i].rgbGreen;
        logical->palPalEntry[i].peBlue = copy->bmiColors[i].rgbBlue;
        logical->palPalEntry[i].peFlags = 0;
    }
    HPALETTE palette = CreatePalette(logical);
    HDC screen = GetDC(m_hWnd);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap = nullptr;
    if (palette && memory) {
        HPALETTE oldPalette = SelectPalette(memory, palette, FALSE);
        RealizePalette(memory);
        // Made from the screen's context: a new memory context holds a monochrome bitmap, and a
        // bitmap compatible with that would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height));
        // The pixels come straight from the resource, while the colours come from the adjusted
        // copy. The copied header keeps the height's sign, so the rows land the right way up.
        if (bitmap && !SetDIBits(memory, bitmap, 0, static_cast<UINT>(height), data + pixelsAt, copy, DIB_RGB_COLORS)) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        // The palette must be out of the context before it is deleted below.
        SelectPalette(memory, oldPalette, FALSE);
    }
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(m_hWnd, screen);
    if (palette) DeleteObject(palette);
    // The bitmap passes to the caller; it is null when a step failed, and the helper objects are
    // released either way.
    return bitmap;
}

// ---------------------------------------------------------------------------------------------

int CBitmapCtrl_Lightness::ScaleX(int) {
    // The argument is ignored: the result is the full width of the control, or 0 while it has no
    // window.
    RECT client{};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    return client.right - client.left;
}

// As with the other control factories, null means that the memory for the control could not be
// had.
CCtrlBase* MakeBitmapImageTypePreview(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_ImageTypePreview(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapImageSettingsPreview(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_ImageSettingsPreview(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapLightness(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_Lightness(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
