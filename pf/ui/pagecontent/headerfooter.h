// Header and footer texts of a Unidrv (PCL/ZRN) job: up to six items (user name, user ID,
// document name, page number, date, time), each at one of six places on the sheet. The texts are
// gathered at the document start into a 768-byte block that travels to the renderer, and drawn
// with GDI at the end of every page through the watermark layout.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Kwpf {

class CDeviceModelMgr;
class CDeviceDescription_PlugIn;
struct PclPageRecord;

// Offsets and sizes of the header and footer block.
constexpr size_t kHfEnabledAt = 0;
constexpr size_t kHfPositionsAt = 4;
constexpr size_t kHfUserNameAt = 16, kHfUserNameChars = 63;
constexpr size_t kHfUserIdAt = 144, kHfUserIdChars = 32;
constexpr size_t kHfDocumentNameAt = 210, kHfDocumentNameChars = 260;
constexpr size_t kHfPageNumberAt = 732;
constexpr size_t kHfDateAt = 734, kHfDateChars = 10;
constexpr size_t kHfTimeAt = 756, kHfTimeChars = 5;
constexpr size_t kHfItemCount = 6;

// One argument of FormatPositionalW: an integer or a text.
struct PositionalArg {
    PositionalArg(int number) : isText(false), number(number) {}  // NOLINT: arguments read as values
    PositionalArg(const WCHAR* text) : isText(true), text(text ? text : u"") {}  // NOLINT
    bool isText;
    int number = 0;
    const WCHAR* text = u"";
};

// Formats with numbered placeholders ("%[1-9]d", "%[1-9]s", "D" and "S" print nothing) into `out`
// (capacity in characters, 0 for no limit; the output is always terminated when there is room);
// the output's length. A placeholder whose argument is of the other kind, or missing, prints its
// own text.
size_t FormatPositionalW(WCHAR* out, size_t capacity, const WCHAR* format, std::initializer_list<PositionalArg> args);

// The date (by the locale's date order) and the time ("HH:MM") of a moment.
std::u16string FormatHeaderFooterDate(const SYSTEMTIME& time);
std::u16string FormatHeaderFooterTime(const SYSTEMTIME& time);
// The locale's date order (0 month-day-year, 1 day-month-year, 2 year-month-day); 2 when the
// locale cannot say or says more than 2.
int GetDateOrder();

class CHeaderFooterPrinter {
public:
    // The block is the caller's (768 bytes, made zero by the caller when it is new).
    CHeaderFooterPrinter(CDeviceModelMgr* manager, CDeviceDescription_PlugIn* description, DEVMODEW* devmode,
                         std::vector<BYTE>* block, HANDLE printer)
        : manager_(manager), description_(description), devmode_(devmode), block_(block), printer_(printer) {}
    virtual ~CHeaderFooterPrinter() = default;

    void SetDocumentName(const std::u16string& name) { documentName_ = name.substr(0, kHfDocumentNameChars); }
    void SetDevmode(DEVMODEW* devmode) { devmode_ = devmode; }

    void BuildBlock();
    int PrintPage(HDC hdc, const PclPageRecord& page, DWORD pageArgument);
    bool FillBlockFromJob(HDC hdc, BYTE* output);

    static int GetKeywordCode(const std::string& keyword);  // -1 for an unknown keyword
    // One of the six position codes of the keyword table ("LeftTop" ... "RightBottom").
    static bool IsHeaderFooterPlace(int16_t position);
    static COLORREF GetFontColour(const std::string& name);
    static bool GetLoginUserName(std::u16string& name);
    bool BuildFont(LOGFONTW& font);
    void CopyText(const std::u16string& text, size_t fieldAt, size_t maxChars);

    // Block fields (tests).
    static std::u16string ReadField(const std::vector<BYTE>& block, size_t at, size_t maxChars);
    static int16_t ReadPosition(const std::vector<BYTE>& block, size_t item);

private:
    bool IsOn(const char* feature);
    std::u16string UserIdText(bool& ruleApplied);
    void ClearField(size_t at, size_t maxChars);
    void WriteField(size_t at, size_t maxChars, const std::u16string& text);
    void WriteDateTime(const SYSTEMTIME& time, bool date, bool time_);
    int16_t PositionOf(const char* feature);
    bool RefreshPageNumber(HDC hdc);

    CDeviceModelMgr* manager_;
    [[maybe_unused]] CDeviceDescription_PlugIn* description_;
    DEVMODEW* devmode_;
    std::vector<BYTE>* block_;
    HANDLE printer_;
    std::u16string documentName_;
};

}  // namespace Kwpf
