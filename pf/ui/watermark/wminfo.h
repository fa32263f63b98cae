// The watermark a job prints, as one fixed record made from the wm settings, and the object
// that reads the record from the settings and writes it back.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

class IDeviceModelMgr;

constexpr int kWmTextUnits = 65;     // 64 characters and the NUL
constexpr int kWmBitmapUnits = 261;  // 260 characters and the NUL

enum WatermarkType : int32_t { WM_TYPE_TEXT = 0, WM_TYPE_BITMAP = 1, WM_TYPE_TIMESTAMP = 2 };
enum WatermarkBorder : int32_t { WM_BORDER_OFF = 0, WM_BORDER_CIRCLE = 1, WM_BORDER_SQUARE = 2 };

// A plain value: copied whole, owns nothing.
struct WatermarkDesc {
    int32_t type = WM_TYPE_TEXT;
    int32_t timeFormat = 0;  // kept at 0 for text and bitmap records
    WCHAR text[kWmTextUnits] = {};
    WCHAR bitmap[kWmBitmapUnits] = {};
    LOGFONTW font = {};  // height and width in points
    COLORREF color = 0;  // red in the low byte, then green, then blue
    int16_t angle = 0;
    int16_t scale = 0;
    int16_t density = 0;
    int32_t position = 0;
    int32_t horizontal = 0;  // tenths of a millimetre
    int32_t vertical = 0;
    int32_t border = WM_BORDER_OFF;
    bool repeatOnWholePage = false;
};

// The name tables of the wm settings; each lookup gives -1 (or null) for a word or number
// outside the table. Words are compared exactly, case included.
int WatermarkTypeFromName(const std::string& name);
const char* WatermarkTypeName(int type);
int WatermarkTimeFormatFromName(const std::string& name);
const char* WatermarkTimeFormatName(int number);
const char* WatermarkTimeFormatPattern(int number);
int WatermarkPositionFromName(const std::string& name);
const char* WatermarkPositionName(int position);
int WatermarkBorderFromName(const std::string& name);
const char* WatermarkBorderName(int border);

// Whether the bitmap file a watermark names may be opened: a full path on a drive of this
// computer, at most 260 characters, without "." or ".." parts, without a stream, wildcard or
// device name, neither a link nor in a folder reached through one. The path comes from the settings, which an application's DEVMODE
// or an imported file may have filled: a network path ("\\server\share\...") would hand the
// user's logon to that server, and a relative path leads wherever the process stands.
bool IsWatermarkBitmapPathAllowed(const std::u16string& path);
// Writes to the diagnostic log that the watermark's bitmap path was refused, and where (`from`).
void LogRefusedWatermarkBitmap(const std::u16string& path, const char* from);

// The moment, formatted by a time-format pattern in the user's locale, at most `capacity`
// units with the NUL. Only this call sees that locale: the process's C locale is left alone.
bool FormatWatermarkTime(const char* pattern, WCHAR* text, size_t capacity);

class CWatermarkInfo {
public:
    // The manager must outlive the object.
    explicit CWatermarkInfo(IDeviceModelMgr* manager) : manager_(manager) {}
    virtual ~CWatermarkInfo() = default;
    CWatermarkInfo(const CWatermarkInfo&) = delete;
    CWatermarkInfo& operator=(const CWatermarkInfo&) = delete;

    // Loads the record; on success copies it into `desc`, otherwise leaves `desc` untouched.
    bool GetDesc(WatermarkDesc& desc);
    // Fills the record from the current wm settings; false at the first step that fails.
    bool LoadFromSettings();
    // Writes the record into the wm settings; true when at least one setting was written.
    bool StoreToSettings();
    // The time-stamp text of the current `wmTimeFormat`, formed now.
    bool FormatTimeStamp(WCHAR* text, size_t capacity);

    WatermarkDesc& Desc() { return desc_; }

private:
    IDeviceModelMgr* manager_;
    WatermarkDesc desc_;
};

}  // namespace Kwpf
