// The fax cover sheet: a page with the sender, the recipients and the comment of a fax job, laid
// out with GDI on a memory DC, its texts turned into outline paths and written as finished page
// code (a PostScript page program or PCL XL page operators) for the rendering side.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "minigdi/gdiscope.h"
#include "minigdi/xdriver.h"

namespace Kwpf {

class IDataMgr;

// The strings of the cover sheet's titles and labels.
constexpr UINT kFaxCoverSenderTitle = 22547;
constexpr UINT kFaxCoverRecipientTitle = 22548;
constexpr UINT kFaxCoverCommentTitle = 22549;
constexpr UINT kFaxCoverSenderLine4Label = 22550;
constexpr UINT kFaxCoverSenderLine5Label = 22551;

// The fax library's recipient record, read out of the copied block the document event keeps: every
// text is taken only when it lies whole inside the block.
struct FaxCoverSheetRecord {
    uint32_t coverSheetRequested = 0;
    uint8_t paperKind = 0;      // 0 = A4, 1 = Letter
    uint8_t recipientForm = 0;  // 1 = a list, 2 = one text, 0 = none
    uint8_t senderShown = 0;
    std::vector<std::u16string> recipientList;
    std::u16string recipientText;
    std::u16string coverComment;
    std::u16string senderLine[5];  // lines 1 to 5

    // False when the block is too small for the record's header.
    static bool Read(const std::vector<BYTE>& block, FaxCoverSheetRecord& record);
};

// The page framing around the drawing output.
class IDFaxCoverSheetInjection {
public:
    virtual ~IDFaxCoverSheetInjection() = default;  // 0
    // `paper` is "A4", "Letter" or empty; `size` width and height in micrometres; `resolution`
    // horizontal and vertical, dots per inch.
    virtual void BeginPage(const std::string& paper, const int32_t size[2], const int32_t resolution[2],
                           BYTE*& output) = 0;         // 1
    virtual void EndPage(BYTE*& output) = 0;           // 2
};

class CDFaxCoverSheetInjection_PS : public IDFaxCoverSheetInjection {
public:
    void BeginPage(const std::string& paper, const int32_t size[2], const int32_t resolution[2],
                   BYTE*& output) override;
    void EndPage(BYTE*& output) override;
};

class CDFaxCoverSheetInjection_PCL : public IDFaxCoverSheetInjection {
public:
    void BeginPage(const std::string& paper, const int32_t size[2], const int32_t resolution[2],
                   BYTE*& output) override;
    void EndPage(BYTE*& output) override;
};

// The drawing context of one cover sheet.
class FaxCoverSheetLayout {
public:
    FaxCoverSheetLayout(CGraphics* graphics, HDC memoryDC, const FaxCoverSheetRecord& record, IDataMgr* dataMgr);
    FaxCoverSheetLayout(const FaxCoverSheetLayout&) = delete;
    FaxCoverSheetLayout& operator=(const FaxCoverSheetLayout&) = delete;
    virtual ~FaxCoverSheetLayout() = default;

    void DrawPage();
    // Draws `text` as a filled outline in the font into the rectangle; the height DrawTextW gave.
    int DrawTextAsPath(const std::u16string& text, const LOGFONTW& font, RECT& rect, UINT format);

private:
    bool DrawTitle(UINT stringId);
    bool DrawLine(const std::u16string& text);
    bool DrawSender();
    bool DrawRecipients();
    bool DrawComment();
    std::u16string String(UINT id);
    int CalcHeight(const std::u16string& text) const;

    CGraphics* graphics_;
    HDC memoryDC_;
    GDIInfo screen_;
    const FaxCoverSheetRecord& record_;
    IDataMgr* dataMgr_;
    LOGFONTW baseFont_{};
    LOGFONTW titleFont_{};
    RECT rect_{};
    int lineHeight_ = 0;
};

// Makes the cover-sheet page of a fax job for the device model manager class `Manager`.
template <class Manager>
class CFaxCoverSheetJobGenerator {
public:
    CFaxCoverSheetJobGenerator();
    CFaxCoverSheetJobGenerator(const CFaxCoverSheetJobGenerator&) = delete;
    CFaxCoverSheetJobGenerator& operator=(const CFaxCoverSheetJobGenerator&) = delete;
    virtual ~CFaxCoverSheetJobGenerator();  // 0

    // The framed page in a new block owned by the caller; never null. The block is empty (used
    // length 0, capacity 1,024) when the page cannot be drawn.
    std::unique_ptr<CXSpooler> Generate(IDataMgr* dataMgr, HANDLE printer, const std::vector<BYTE>& record,
                                        DEVMODEW* devmode);

private:
    GDIInfo* screen_;
};

// Page width or height in points from micrometres, rounded.
int32_t FaxCoverMicronsToPoints(int32_t microns);

}  // namespace Kwpf
