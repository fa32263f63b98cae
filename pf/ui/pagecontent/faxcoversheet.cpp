// The fax cover sheet page: reading the recipient record, the page framings of both page
// description languages, the layout of the three blocks and the generator.
#include "pagecontent/faxcoversheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/spoolinfo.h"
#include "bindings/dfaxproxy.h"
#include "minigdi/gdiobjects.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Writes the characters without a terminating zero. The output pointer goes by reference, so
// Append can change the caller's own pointer.
void AppendText(BYTE*& output, const std::string& text) {
    CXSpooler::Append(output, text.data(), static_cast<uint32_t>(text.size()));
}

void AppendBytes(BYTE*& output, std::initializer_list<BYTE> bytes) {
    const std::vector<BYTE> data(bytes);
    CXSpooler::Append(output, data.data(), static_cast<uint32_t>(data.size()));
}

// A text of the record, taken only when it starts after the header and ends inside the block.
bool ReadText(const std::vector<BYTE>& block, const char16_t* pointer, std::u16string& text) {
    text.clear();
    if (!pointer) return false;
    const BYTE* begin = block.data();
    const BYTE* end = begin + block.size();
    const auto* at = reinterpret_cast<const BYTE*>(pointer);
    // The pointer is checked against the address of this very block, so the caller must pass the
    // buffer the pointers were made for; in a copy at another address they would be refused. The
    // offset must also be even, to fall on a whole UTF-16 unit.
    if (at < begin + sizeof(FaxRecipientInfo) || at >= end || (at - begin) % sizeof(char16_t) != 0) return false;
    // Rounds down, so an odd last byte is never read: 5 bytes left give 2 units.
    const size_t room = static_cast<size_t>(end - at) / sizeof(char16_t);
    char16_t unit = 0;
    for (size_t i = 0; i < room; ++i) {
        std::memcpy(&unit, at + i * sizeof(char16_t), sizeof unit);
        if (unit == 0) return true;
        text.push_back(unit);
    }
    text.clear();  // not terminated inside the block
    return false;
}

// The list of texts, each ended by a zero, the list by an empty text; read inside the block only.
void ReadList(const std::vector<BYTE>& block, const char16_t* pointer, std::vector<std::u16string>& list) {
    list.clear();
    if (!pointer) return;
    const BYTE* begin = block.data();
    const BYTE* end = begin + block.size();
    const auto* at = reinterpret_cast<const BYTE*>(pointer);
    if (at < begin + sizeof(FaxRecipientInfo) || at >= end || (at - begin) % sizeof(char16_t) != 0) return;
    const size_t room = static_cast<size_t>(end - at) / sizeof(char16_t);
    std::u16string entry;
    char16_t unit = 0;
    for (size_t i = 0; i < room; ++i) {
        std::memcpy(&unit, at + i * sizeof(char16_t), sizeof unit);
        if (unit != 0) {
            entry.push_back(unit);
            continue;
        }
        // A zero with nothing collected before it is the empty text that closes the list. "12",
        // zero, "34", zero, zero gives two entries; a zero at the very start gives an empty list.
        if (entry.empty()) return;
        list.push_back(entry);
        entry.clear();
    }
    list.clear();  // the list did not end inside the block
}

}  // namespace

// Only a block shorter than the header fails. A text pointer that ReadText refuses leaves just its
// own field empty, and the result is still true. The record is reset first, so a failed read
// leaves nothing from an earlier one.
bool FaxCoverSheetRecord::Read(const std::vector<BYTE>& block, FaxCoverSheetRecord& record) {
    record = FaxCoverSheetRecord{};
    if (block.size() < sizeof(FaxRecipientInfo)) return false;
    FaxRecipientInfo header;
    // Copied out because a byte buffer need not be aligned for the structure. The pointers in the
    // copy still point into the block.
    std::memcpy(&header, block.data(), sizeof header);
    record.coverSheetRequested = header.kind;
    record.paperKind = header.flag1;
    record.recipientForm = header.flag2;
    record.senderShown = header.flag3;
    ReadList(block, header.numbers, record.recipientList);
    // The texts lie in the record as: recipients as one text, the comment, then sender lines 1,
    // 2, 5, 4 and 3.
    ReadText(block, header.texts[0], record.recipientText);
    ReadText(block, header.texts[1], record.coverComment);
    ReadText(block, header.texts[2], record.senderLine[0]);
    ReadText(block, header.texts[3], record.senderLine[1]);
    ReadText(block, header.texts[4], record.senderLine[4]);
    ReadText(block, header.texts[5], record.senderLine[3]);
    ReadText(block, header.texts[6], record.senderLine[2]);
    return true;
}

int32_t FaxCoverMicronsToPoints(int32_t microns) {
    // Microns become millimetres, inches, then points, with 0.5 added to round to the nearest. An
    // A4 width of 210000 gives 8.27 inches, 595.28 points, so 595; a height of 297000 gives 842.
    const float inches = static_cast<float>(microns) / 1000.0f / 25.4f;
    return static_cast<int32_t>(static_cast<double>(inches) * 72.0 + 0.5);
}

// ---- Framings -----------------------------------------------------------------------------------

void CDFaxCoverSheetInjection_PS::BeginPage(const std::string&, const int32_t size[2], const int32_t resolution[2],
                                            BYTE*& output) {
    const int32_t width = FaxCoverMicronsToPoints(size[0]);
    const int32_t height = FaxCoverMicronsToPoints(size[1]);
    char line[128];
    AppendText(output, "%%DFax Cover Sheet\r\n");
    AppendText(output, "save\r\n");
    std::snprintf(line, sizeof line, "<</PageSize [%d %d]>>setpagedevice\r\n", width, height);
    AppendText(output, line);
    // PostScript starts at the bottom left with y going up. Moving the origin up by the page
    // height and then flipping y gives the top-left origin with y going down that GDI coordinates
    // use. The move must come before the scales, because the height is in points.
    std::snprintf(line, sizeof line, "0 %d translate\r\n", height);
    AppendText(output, line);
    std::snprintf(line, sizeof line, "%.2f %.2f scale\r\n", 1.0, -1.0);
    AppendText(output, line);
    // A resolution of 0 would divide by zero: the scale is then left at one unit per point.
    const double scaleX = resolution[0] > 0 ? 72.0 / resolution[0] : 1.0;
    const double scaleY = resolution[1] > 0 ? 72.0 / resolution[1] : 1.0;
    // Makes one unit one device pixel: at 600 dpi the scale is 72 / 600 = 0.12.
    std::snprintf(line, sizeof line, "%.2f %.2f scale\r\n", scaleX, scaleY);
    AppendText(output, line);
}

void CDFaxCoverSheetInjection_PS::EndPage(BYTE*& output) {
    AppendText(output, "showpage\r\n");
    // Pairs with the save in BeginPage and undoes the page size and the transforms.
    AppendText(output, "restore\r\n");
}

void CDFaxCoverSheetInjection_PCL::BeginPage(const std::string& paper, const int32_t*, const int32_t*,
                                             BYTE*& output) {
    AppendBytes(output, {0xC0, 0x00, 0xF8, 0x28});  // Orientation: portrait
    if (paper == "A4") {
        AppendBytes(output, {0xC0, 0x02, 0xF8, 0x25});
    } else if (paper == "Letter") {
        AppendBytes(output, {0xC0, 0x00, 0xF8, 0x25});
    } else {
        // Another paper would get the orientation but no page start. Generate prevents this by
        // calling only with A4 or Letter.
        return;
    }
    AppendBytes(output, {0xC0, 0x01, 0xF8, 0x26});  // MediaSource
    AppendBytes(output, {0x43, 0x61});              // BeginPage, PushGS
}

void CDFaxCoverSheetInjection_PCL::EndPage(BYTE*& output) {
    AppendBytes(output, {0x60, 0x44});  // PopGS, EndPage
}

// ---- Layout ---------------------------------------------------------------------------------------

FaxCoverSheetLayout::FaxCoverSheetLayout(CGraphics* graphics, HDC memoryDC, const FaxCoverSheetRecord& record,
                                         IDataMgr* dataMgr)
    : graphics_(graphics), memoryDC_(memoryDC), record_(record), dataMgr_(dataMgr) {}

// Gives an empty text when there is no data manager, no "String" section or no such string, so
// callers need no error path.
std::u16string FaxCoverSheetLayout::String(UINT id) {
    std::u16string libraries, text;
    if (!dataMgr_ || !dataMgr_->GetResourceSection("String", libraries)) return text;
    if (!dataMgr_->LoadStringFromDlls(libraries, id, text)) text.clear();
    return text;
}

// Measures the height of the text wrapped to the width of rect_, in screen pixels; 0 when no
// screen DC is to be had.
int FaxCoverSheetLayout::CalcHeight(const std::u16string& text) const {
    int height = 0;
    if (HDC screen = GetDC(nullptr)) {
        // DT_CALCRECT writes its result into the rectangle, so a copy is measured and rect_ keeps
        // its place.
        RECT measure = rect_;
        height = DrawTextW(screen, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &measure,
                           DT_CALCRECT | DT_WORDBREAK);
        ReleaseDC(nullptr, screen);
    }
    return height;
}

// Has GDI lay the text out into a path, then fills that path in black through graphics_, so the
// page gets outlines and needs no font. Returns the height DrawTextW reports, in the screen units
// of the layout, by which the callers move down.
int FaxCoverSheetLayout::DrawTextAsPath(const std::u16string& text, const LOGFONTW& font, RECT& rect, UINT format) {
    graphics_->ResetTransform();
    if (screen_.m_dpiX > 0 && screen_.m_dpiY > 0) {
        // The layout is in screen pixels and the page in printer pixels. With a 96 dpi screen and
        // a 600 dpi printer the factor is 6.25.
        graphics_->ScaleTransform(static_cast<float>(graphics_->ResolutionX()) / static_cast<float>(screen_.m_dpiX),
                                  static_cast<float>(graphics_->ResolutionY()) / static_cast<float>(screen_.m_dpiY));
    }
    HFONT created = CreateFontIndirectW(&font);
    HGDIOBJ previous = created ? SelectObject(memoryDC_, created) : nullptr;
    // With an opaque background the path would hold the character boxes minus the letters, and
    // filling it would paint the letters' surroundings.
    SetBkMode(memoryDC_, TRANSPARENT);
    BeginPath(memoryDC_);
    const int height =
        DrawTextW(memoryDC_, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &rect, format);
    EndPath(memoryDC_);
    CPath path;
    path.CollectGdiPath();
    // A font still selected into a DC must not be deleted, so the earlier one goes back first.
    if (previous) SelectObject(memoryDC_, previous);
    if (created) DeleteObject(created);
    // Text of blanks alone yields no outline. Nothing is drawn then, but the height still counts.
    if (!path.Points().empty()) {
        CSolidBrush black(0);
        graphics_->DrawPath(black, path);
    }
    return height;
}

// Moves rect_.top below the title. A height of 0 counts as failure, which the block methods pass
// up so that DrawPage draws no further blocks.
bool FaxCoverSheetLayout::DrawTitle(UINT stringId) {
    rect_.bottom = rect_.top + lineHeight_;
    const int height = DrawTextAsPath(String(stringId), titleFont_, rect_, DT_WORDBREAK);
    if (height == 0) return false;
    rect_.top += height;
    return true;
}

bool FaxCoverSheetLayout::DrawLine(const std::u16string& text) {
    // An empty line takes no space and is no failure; without this test its zero height would end
    // the page.
    if (text.empty()) return true;
    rect_.bottom = rect_.top + CalcHeight(text);
    const int height = DrawTextAsPath(text, baseFont_, rect_, DT_WORDBREAK);
    if (height == 0) return false;
    rect_.top += height;
    return true;
}

bool FaxCoverSheetLayout::DrawSender() {
    if (!DrawTitle(kFaxCoverSenderTitle)) return false;
    for (int i = 0; i < 3; ++i) {
        if (!DrawLine(record_.senderLine[i])) return false;
    }
    // The line is tested before its label is added, otherwise the label would appear alone.
    if (!record_.senderLine[3].empty() && !DrawLine(String(kFaxCoverSenderLine4Label) + record_.senderLine[3])) {
        return false;
    }
    if (!record_.senderLine[4].empty() && !DrawLine(String(kFaxCoverSenderLine5Label) + record_.senderLine[4])) {
        return false;
    }
    rect_.top += lineHeight_ / 2;
    return true;
}

bool FaxCoverSheetLayout::DrawRecipients() {
    if (!DrawTitle(kFaxCoverRecipientTitle)) return false;
    int height = 0;
    // DrawPage lets only forms 1 and 2 through, so the other branch serves form 1. The single text
    // may run past its one-line rectangle thanks to DT_NOCLIP; the list is held to 25 lines.
    if (record_.recipientForm == 2) {
        rect_.bottom = rect_.top + lineHeight_;
        height = DrawTextAsPath(record_.recipientText, baseFont_, rect_, DT_WORDBREAK | DT_NOCLIP);
    } else {
        std::u16string joined;
        for (const std::u16string& entry : record_.recipientList) {
            // Puts a blank between entries only: "12" and "34" become "12 34".
            if (!joined.empty()) joined.push_back(u' ');
            joined += entry;
        }
        rect_.bottom = rect_.top + 25 * lineHeight_;
        height = DrawTextAsPath(joined, baseFont_, rect_, DT_WORDBREAK);
    }
    rect_.top += lineHeight_ / 2 + height;
    return height != 0;
}

bool FaxCoverSheetLayout::DrawComment() {
    if (!DrawTitle(kFaxCoverCommentTitle)) return false;
    // Allows 15 lines, but no further than a fixed distance from the top of the page, so that the
    // comment ends above the lower edge. At 96 dpi that is pixel 1075 for paper kind 0 and 1008
    // for kind 1.
    LONG bottom = rect_.top + 15 * lineHeight_;
    if (record_.paperKind == 0) {
        bottom = std::min<LONG>(bottom, static_cast<LONG>(11.2 * screen_.m_dpiY));
    } else if (record_.paperKind == 1) {
        bottom = std::min<LONG>(bottom, static_cast<LONG>(10.5 * screen_.m_dpiY));
    }
    rect_.bottom = bottom;
    rect_.top += DrawTextAsPath(record_.coverComment, baseFont_, rect_, DT_WORDBREAK);
    return true;
}

// Sets up fonts, line height and the text column, then draws sender, recipients and comment from
// top to bottom. The blocks share rect_: each starts at the top the previous one left and sets its
// own bottom. A block without content is left out together with its title.
void FaxCoverSheetLayout::DrawPage() {
    baseFont_ = LOGFONTW{};
    // 12 points in screen pixels, 16 at 96 dpi. The minus sign makes GDI take it as character
    // height rather than cell height.
    baseFont_.lfHeight = -MulDiv(12, screen_.m_dpiX, 72);
    baseFont_.lfWeight = FW_NORMAL;
    baseFont_.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"MS Shell Dlg";
    // The size includes the terminating zero, and the 13 units fit the 32 of lfFaceName.
    std::memcpy(baseFont_.lfFaceName, face, sizeof face);
    titleFont_ = baseFont_;
    titleFont_.lfWeight = FW_BOLD;
    SetTextColor(memoryDC_, RGB(0, 0, 0));

    lineHeight_ = 0;
    if (HDC screen = GetDC(nullptr)) {
        RECT measure{0, 0, 0, 0};
        lineHeight_ = DrawTextW(screen, reinterpret_cast<LPCWSTR>(u" "), 1, &measure, DT_CALCRECT);
        ReleaseDC(nullptr, screen);
    }
    // The column starts half an inch from the left and 1.5 inches down and is 7 inches wide: at 96
    // dpi from x 48 to 720, beginning at y 144.
    rect_.left = static_cast<LONG>(0.5 * screen_.m_dpiX);
    rect_.top = static_cast<LONG>(1.5 * screen_.m_dpiY);
    rect_.right = rect_.left + 7 * screen_.m_dpiX;
    rect_.bottom = rect_.top;

    bool drawn = true;
    bool anySender = false;
    for (const std::u16string& line : record_.senderLine) anySender = anySender || !line.empty();
    if (record_.senderShown != 0 && anySender) drawn = DrawSender();
    const bool recipients = (record_.recipientForm == 2 && !record_.recipientText.empty()) ||
                            (record_.recipientForm == 1 && !record_.recipientList.empty());
    if (drawn && recipients) drawn = DrawRecipients();
    // The last block, so its result decides nothing.
    if (drawn && !record_.coverComment.empty()) DrawComment();
}

// ---- Generator ------------------------------------------------------------------------------------

template <class Manager>
CFaxCoverSheetJobGenerator<Manager>::CFaxCoverSheetJobGenerator() : screen_(new GDIInfo()) {}

template <class Manager>
CFaxCoverSheetJobGenerator<Manager>::~CFaxCoverSheetJobGenerator() {
    // Made by the constructor and owned by the generator alone.
    delete screen_;
}

template <class Manager>
std::unique_ptr<CXSpooler> CFaxCoverSheetJobGenerator<Manager>::Generate(IDataMgr* dataMgr, HANDLE printer,
                                                                         const std::vector<BYTE>& recordBlock,
                                                                         DEVMODEW* devmode) {
    // The caller gets a spooler in every case. Each early return leaves it without page data, so a
    // caller recognises failure by its being empty.
    auto result = std::make_unique<CXSpooler>();
    result->Create();
    Manager* manager = dataMgr ? dynamic_cast<Manager*>(dataMgr->GetDeviceModelMgr()) : nullptr;
    FaxCoverSheetRecord record;
    if (!manager || !printer || !devmode || !FaxCoverSheetRecord::Read(recordBlock, record)) return result;

    // Only the two papers the fax library knows have a page size and a complete page start; a page
    // description language without a framing has no page either.
    std::string paper;
    if (record.paperKind == 0) paper = "A4";
    else if (record.paperKind == 1) paper = "Letter";
    std::string pdl;
    if (FAILED(dataMgr->GetOptionString("PDLKind", pdl))) pdl.clear();
    std::unique_ptr<IDFaxCoverSheetInjection> framing;
    if (pdl == "PS") framing = std::make_unique<CDFaxCoverSheetInjection_PS>();
    else if (pdl == "PCL") framing = std::make_unique<CDFaxCoverSheetInjection_PCL>();
    std::vector<std::string> dimension;
    if (paper.empty() || !framing ||
        FAILED(manager->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension)) ||
        dimension.size() < 2) {
        return result;
    }
    // The two numbers are width and height in microns, as BeginPage expects. Text that does not
    // start with a number reads as 0.
    const int32_t size[2] = {static_cast<int32_t>(std::strtol(dimension[0].c_str(), nullptr, 10)),
                             static_cast<int32_t>(std::strtol(dimension[1].c_str(), nullptr, 10))};

    CPrinterInfoBuffer info(printer, 2);
    if (!info.Fetch() || !info.GetBuffer()) return result;
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
    HDC printerDC = CreateDCW(u"WINSPOOL", printerInfo->pPrinterName, nullptr, printerInfo->pDevMode);
    if (!printerDC) return result;
    HDC memoryDC = CreateCompatibleDC(printerDC);
    // The memory DC does not depend on the printer DC once created, so the latter can go at once.
    DeleteDC(printerDC);
    if (!memoryDC) return result;

    CXSpooler frame;
    {
        // This scope ends the use of the memory DC by dc and graphics before DeleteDC below
        // destroys it.
        CPrintDC dc(memoryDC, manager, devmode);
        CXSpooler drawing;
        if (drawing.Create() && frame.Create()) {
            // The drawing goes to a spooler of its own and is put into the frame afterwards,
            // between page start and page end.
            dc.SetSpooler(&drawing);
            CGraphics graphics(&dc);
            const int32_t resolution[2] = {graphics.ResolutionX(), graphics.ResolutionY()};
            framing->BeginPage(paper, size, resolution, frame.BlockRef());
            {
                FaxCoverSheetLayout layout(&graphics, memoryDC, record, dataMgr);
                layout.DrawPage();
            }
            if (drawing.Used() != 0) frame.Append(drawing.Data(), drawing.Used());
            framing->EndPage(frame.BlockRef());
        }
    }
    DeleteDC(memoryDC);
    if (frame.Used() != 0) result->Append(frame.Data(), frame.Used());
    return result;
}

// The member templates are defined in this source file, so any other manager type needs its own
// instantiation here or it will not link.
template class CFaxCoverSheetJobGenerator<CDeviceModelMgr>;

}  // namespace Kwpf
