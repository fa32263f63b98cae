// Job-header items of screening, colour processing and raster mode: the halftone screens of
// text, graphics and images, the colour-processing and under-colour-removal tables, resolution,
// bit depth, image adaptation and raster mode, and the gradation, sharpness, line-weight and
// toner-saving attributes. The first three are decided by tables: a query of single bits made
// from several settings picks the first row of the imager type's table that it satisfies.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "jobheader/jobheader.h"
#include "jobheader/pjlquality.h"

namespace Kwpf {

// Each query field holds one bit of its setting's option, or 0 when the setting gave no known
// option (a field of 0 matches no row).
struct ScreenQuery {
    WORD mode;
    WORD outputColor;
    WORD imageQuality;
    WORD imageType;
    WORD screen;
    WORD guaranteePrint;
    WORD halftonePrint;
};
struct ColorProcessingQuery {
    WORD mode;
    WORD outputColor;
    WORD imageQuality;
    WORD imageType;
    WORD guaranteePrint;
};
struct RasterQuery {
    WORD imageQuality;
    WORD outputColor;
    WORD halftonePrint;
    WORD guaranteePrint;
};

// Table rows: one mask per query field (a row matches when every mask shares a bit with its
// field), then the values; a value of 0 writes nothing.
struct ScreenEntry {
    WORD masks[7];
    uint32_t tscr, gscr, iscr;
};
struct ColorProcessingEntry {
    WORD masks[5];
    uint32_t tcpr, gcpr, icpr, tucr, gucr, iucr;
};
struct RasterEntry {
    WORD masks[4];
    uint32_t resolution;
    uint32_t bitsPerPixel;
    uint32_t rasterMode;   // 1 RASTER, 2 ORQFAST, 4 ORQQUALITY
    uint32_t qualityMode;  // 1 STANDARD, 2 HIGHQUALITY
};

// Bits of the query fields.
constexpr WORD QB_MODE_RECOMMENDED = 1, QB_MODE_ICM = 2, QB_MODE_CMS = 4, QB_MODE_COMPLEMENTARY = 8;
constexpr WORD QB_COLOR_AUTO = 1, QB_COLOR_GRAY = 2, QB_COLOR_DUAL = 4;
constexpr WORD QB_QUALITY_STANDARD = 1, QB_QUALITY_HIGH = 2, QB_QUALITY_HIGHRES = 4, QB_QUALITY_HALFSPEED = 8;
constexpr WORD QB_TYPE_STANDARD = 1, QB_TYPE_PHOTO = 2, QB_TYPE_PRESENTATION = 4, QB_TYPE_WEB = 8, QB_TYPE_CAD = 16,
               QB_TYPE_POP = 32, QB_TYPE_OFF = 64;
constexpr WORD QB_SCREEN_AUTO = 1, QB_SCREEN_FINENESS = 2, QB_SCREEN_STANDARD = 4, QB_SCREEN_GRADATION = 8;
constexpr WORD QB_ON = 1, QB_OFF = 2;
constexpr WORD QB_ANY = 255;  // any field that holds a bit

// Every colour-processing table has this many rows.
constexpr size_t kColorProcessingRows = 30;

// The tables, by imager type (for the tests and the items).
struct ScreenTable {
    const ScreenEntry* rows;
    size_t count;
};
ScreenTable GetScreenTable(const std::string& imagerType);          // TSCR; null rows when none
const ColorProcessingEntry* GetColorProcessingTable(const std::string& imagerType);  // TCPR
struct RasterTable {
    const RasterEntry* rows;
    size_t count;
};
RasterTable GetRasterTable(const std::string& imagerType);          // RESOLUTION

class CPJLItem_TSCR : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;

private:
    // The query as the item builds it from the settings.
    ScreenQuery BuildQuery();
};
class CPJLItem_TCPR : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;

private:
    ColorProcessingQuery BuildQuery();
};
class CPJLItem_RESOLUTION : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_GREN : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_IDFT : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_LWAD : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_EMOD : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};

}  // namespace Kwpf
