// The drawing-program generator: the watermark painter on a scope whose back-end writes the
// printer's page description language into a buffer.
#include <memory>

#include "base/spoolinfo.h"
#include "minigdi/gdiscope.h"
#include "minigdi/xdriver.h"
#include "model/devicemodelmgr.h"
#include "pagecontent/wmpagecontext.h"
#include "watermark/wmpainter.h"

namespace Kwpf {

namespace {

// Converts microns to pixels, rounding by adding one half before the cut. The product is formed
// unsigned so that a large value wraps instead of overflowing a signed integer. For 210000 microns
// at 96 dpi: 20160000 / 1000 / 25.4 is 793.7, which gives 794.
int32_t MicronsToScreen(int32_t microns, int32_t dpi) {
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(microns) * static_cast<uint32_t>(dpi));
    return static_cast<int32_t>(static_cast<float>(product) / 1000.0f / 25.4f + 0.5f);
}

}  // namespace

template <class Manager>
CWMJobGenerator<Manager>::CWMJobGenerator() : screen_(new GDIInfo()) {}

template <class Manager>
CWMJobGenerator<Manager>::~CWMJobGenerator() {
    // The object was allocated by the constructor and belongs to this generator.
    delete screen_;
}

// Returns the bytes the painter left in the spool buffer. An empty string stands for a settings
// object of another class, a null printer, or a printer record, device context or buffer that
// could not be had.
template <class Manager>
std::string CWMJobGenerator<Manager>::Generate(IDeviceModelMgr* settings, const int32_t paper[2],
                                               const int32_t area[4], HANDLE printer, DEVMODEW* devmode) {
    Manager* manager = dynamic_cast<Manager*>(settings);
    if (!manager || !printer) return std::string();
    const int32_t dpiX = screen_->m_dpiX, dpiY = screen_->m_dpiY;
    const int32_t width = MicronsToScreen(paper[0], dpiX), length = MicronsToScreen(paper[1], dpiY);
    const RECT printable{MicronsToScreen(area[0], dpiX), MicronsToScreen(area[1], dpiY), MicronsToScreen(area[2], dpiX),
                         MicronsToScreen(area[3], dpiY)};

    CPrinterInfoBuffer info(printer, 2);
    if (!info.Fetch()) return std::string();
    // The record points into the buffer of `info`, which therefore has to live until the printer
    // DC has been created from its name and devmode.
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer());
    HDC printerDC = CreateDCW(u"WINSPOOL", record->pPrinterName, nullptr, record->pDevMode);
    if (!printerDC) return std::string();
    HDC memoryDC = CreateCompatibleDC(printerDC);
    if (!memoryDC) {
        DeleteDC(printerDC);
        return std::string();
    }
    std::string result;
    {
        CPrintDC dc(memoryDC, manager, devmode);
        CXSpooler buffer;
        if (buffer.Create()) {
            dc.SetSpooler(&buffer);
            CGraphics graphics(&dc);
            auto painter = std::make_unique<CWatermarkPainter>(&graphics, memoryDC, width, length, printable,
                                                               RECT{0, 0, 0, 0});
            std::string options;
            if (SUCCEEDED(manager->GetOptionString("WatermarkOptions", options)) && options == "Transparency") {
                painter->SetTransparent(true);
            }
            // A black-and-white job prints the watermark in the grey its preview showed.
            painter->SetColour(!IsWatermarkInGrey(manager, devmode));
            CWatermarkInfo watermark(manager);
            // When no description can be read nothing is drawn, and the result is whatever the
            // buffer holds by then.
            if (watermark.GetDesc(painter->Desc())) {
                if (painter->Desc().type == WM_TYPE_TEXT || painter->Desc().type == WM_TYPE_TIMESTAMP) {
                    painter->DrawText();
                } else {
                    painter->DrawBitmap();
                }
            }
            // The text is copied while the buffer still exists; anything written after this point
            // is not part of the result.
            result = buffer.Data();
            DeleteDC(memoryDC);
            // Cleared so that the DeleteDC after the block runs just for a buffer that could not
            // be created, and the handle is not deleted twice.
            memoryDC = nullptr;
            painter.reset();
        }
    }
    if (memoryDC) DeleteDC(memoryDC);
    DeleteDC(printerDC);
    return result;
}

// The member definitions live in this source file, so other files can link against the generator
// just for the managers instantiated here.
template class CWMJobGenerator<CDeviceModelMgr>;

}  // namespace Kwpf
