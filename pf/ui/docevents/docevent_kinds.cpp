// The event classes of the two driver cores: the PostScript kind hands each page's watermark
// program to the PostScript rendering plug-in; the PCL/ZRN kind talks to the Unidrv rendering
// plug-in with its numbered escapes, adds its own items to the job data stream and draws the
// page overlays at the end of each page.
#include <cstring>
#include <memory>

#include "constraints/cstmessages.h"
#include "docevents/checkcontext.h"
#include "docevents/docevent.h"
#include "model/settingrules.h"
#include "outside/qrzhandler.h"
#include "pagecontent/headerfooter.h"
#include "pagecontent/wmoverlay.h"
#include "pagecontent/wmpagecontext.h"
#include "pagecontent/wmpsprogram.h"
#include "settings/secwatermark.h"

namespace Kwpf {

namespace {

// Injection points of the page texts.
constexpr WORD kInjectEndSetup = 17;
constexpr WORD kInjectEndPageSetup = 102;
constexpr WORD kInjectShowPage = 105;

}  // namespace

// ---- PostScript kind -----------------------------------------------------------------------------

CDocEventPS::~CDocEventPS() = default;

// Puts the page counter back to 0 before handing on to the common handler. BuildPageWatermarkTexts
// and SendPageWatermark both take index 0 as the sign that the watermark procedure must be built
// and sent.
INT CDocEventPS::OnStartDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    // Each document's first page gets the document-setup text again.
    pageIndex_ = 0;
    return CDocEvent::OnStartDocPre(cbIn, pvIn, cbOut, pvOut);
}

// A pending reinitialisation is worked off first, then the renderer's settings are fetched, and
// only then is the watermark built, because it is read from manager_ and devmode_. A page whose
// watermark cannot be built still reports success.
INT CDocEventPS::OnStartPage(ULONG, PVOID, ULONG, PVOID) {
    if (reinitPending_) {
        QueryRendererDevmode(0);
        SetupSettings();
        reinitPending_ = 0;
    }
    FetchRendererSettings();
    SendPageWatermark();
    // Counted after the texts are sent, so a document's first page goes out with index 0.
    ++pageIndex_;
    return DOCUMENTEVENT_SUCCESS;
}

// Nothing is sent for a page without a watermark name or without a known imageable area. Otherwise
// the background and foreground go out for the page, and the procedure they share only with index
// 0.
void CDocEventPS::SendPageWatermark() {
    if (!HasWatermarkName(&manager_)) return;
    PageWatermarkTexts texts;
    if (!BuildPageWatermarkTexts(texts)) return;
    SendPageText(kInjectEndPageSetup, texts.background);
    if (pageIndex_ == 0) SendPageText(kInjectEndSetup, texts.procedure);
    SendPageText(kInjectShowPage, texts.foreground);
}

// Collects the page's facts into a context and lets the three builders write their texts from it.
// A missing DEVMODE also ends in false, through GetCurrentImageableArea, so the builders don't run
// with the paper fields unset.
bool CDocEventPS::BuildPageWatermarkTexts(PageWatermarkTexts& texts) {
    WatermarkPageContext context;
    context.settings = &manager_;
    context.devmode = devmode_;
    context.printer = printer_;
    context.pageIndex = pageIndex_;
    context.pagesPerSheet = GetPagesPerSheet(context);
    if (devmode_) {
        context.resolution = static_cast<int16_t>(devmode_->dmPrintQuality);
        context.landscape = devmode_->dmOrientation == DMORIENT_LANDSCAPE;
        context.paperLength = static_cast<int16_t>(devmode_->dmPaperLength);
        context.paperWidth = static_cast<int16_t>(devmode_->dmPaperWidth);
    }
    // Without the paper's imageable area the page carries no watermark.
    if (!GetCurrentImageableArea(context.imageableArea)) return false;
    // A paper description measured upwards from the sheet's bottom edge (PostScript's imageable
    // area) has its top below its bottom: it is turned into distances from the top edge, which
    // the page texts and the drawing measure from.
    int32_t* area = context.imageableArea;
    // DEVMODE gives the length in tenths of a millimetre and the area is in thousandths, hence the
    // factor 100; the widening comes first because the product does not fit 16 bits. An A4 length
    // of 2970 becomes 297000, and an area with top 292000 and bottom 5000 becomes top 5000 and
    // bottom 292000. An area whose top is already the smaller value is left alone.
    const int32_t length = int32_t{context.paperLength} * 100;
    if (area[1] > area[3] && length > 0) {
        const int32_t top = length - area[1], bottom = length - area[3];
        area[1] = top;
        area[3] = bottom;
    }
    // The context only points to this local object, so the context must not be used after this
    // method returns.
    CWMJobGeneratorMgr generator;
    context.generator = &generator;
    BuildBackgroundWatermark(context, texts.background);
    if (pageIndex_ == 0) BuildWatermarkProcedure(context, texts.procedure);
    BuildForegroundWatermark(context, texts.foreground);
    return true;
}

// Cuts a text into blocks of at most kPageTextMax bytes and sends each with its own escape. The
// first block has continuation 0 and the following ones 1: a text of two full blocks and 5 bytes
// goes out as 0, 1, 1, the last carrying the 5 bytes. The block is allocated once and reused for
// later texts and pages.
void CDocEventPS::SendPageText(WORD injectionPoint, const std::string& text) {
    if (!pageBlock_) pageBlock_ = std::make_unique<PagePostScriptBlock>();
    PagePostScriptBlock& block = *pageBlock_;
    auto send = [&](DWORD continuation, const char* bytes, size_t count) {
        // Cleared for each part, so that a short last part does not carry the tail of the full one
        // before it.
        std::memset(&block, 0, sizeof block);
        block.continuation = continuation;
        block.version = kPageBlockVersion;
        block.injectionPoint = injectionPoint;
        block.pageIndex = pageIndex_;
        if (count) std::memcpy(block.text, bytes, count);
        Escape(ESC_PAGE_POSTSCRIPT, sizeof block, &block, 0, nullptr);
    };
    const size_t full = text.size() / kPageTextMax;
    for (size_t part = 0; part < full; ++part) send(part == 0 ? 0 : 1, text.data() + part * kPageTextMax, kPageTextMax);
    const size_t rest = text.size() % kPageTextMax;
    // A text that ends exactly on a block boundary is complete here. An empty text goes on instead
    // and is sent as one block without text, so its injection point still gets a block for this
    // page.
    if (!text.empty() && rest == 0) return;
    send(full ? 1 : 0, text.data() + full * kPageTextMax, rest);
}

// Takes the paper's option name from the DEVMODE itself and looks its area up in the description.
// The size passed covers the public part and the driver's private part behind it. False means
// there is no DEVMODE, no paper option or no area for it.
bool CDocEvent::GetCurrentImageableArea(int32_t area[4]) {
    if (!devmode_) return false;
    PCSTR paper = nullptr;
    const DWORD size = DWORD{devmode_->dmSize} + devmode_->dmDriverExtra;
    if (FAILED(manager_.GetOptionFromDevmode(devmode_, size, "PaperSize", &paper)) || !paper) return false;
    return ReadPaperImageableArea(&manager_, paper, area);
}

// ---- PCL/ZRN kind ----------------------------------------------------------------------------------

CDocEventPCLZRN::~CDocEventPCLZRN() = default;

// Can be called any number of times: the block and the printer are made on the first call and
// kept. The printer holds a pointer to headerFooterBlock_, so that member has to stay in place as
// long as the printer lives.
void CDocEventPCLZRN::EnsureHeaderFooter() {
    if (headerFooterBlock_.empty()) headerFooterBlock_.assign(kHeaderFooterBlockSize, 0);
    if (!headerFooter_) {
        headerFooter_ = std::make_unique<CHeaderFooterPrinter>(&manager_, description_, devmode_, &headerFooterBlock_,
                                                               printer_);
    }
    // The DEVMODE copy is replaced now and then: the printer always reads the current one.
    headerFooter_->SetDevmode(devmode_);
}

INT CDocEventPCLZRN::OnStartDocPre(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    // What the device answered for an earlier document never goes with this one.
    qrzDeviceBytes_.clear();
    extraDeviceBytes_.clear();
    std::memset(deviceState_, 0, sizeof deviceState_);
    const INT result = CDocEvent::OnStartDocPre(cbIn, pvIn, cbOut, pvOut);
    EnsureHeaderFooter();
    documentName_.clear();
    // The event passes the address of a DOCINFOW pointer, not the structure, so the size is
    // checked against a pointer and both levels are tested for null.
    if (cbIn >= sizeof(DOCINFOW*) && pvIn) {
        const DOCINFOW* info = *static_cast<DOCINFOW* const*>(pvIn);
        if (info && info->lpszDocName) {
            const std::u16string name = info->lpszDocName;
            documentName_ = name.substr(0, kDocumentNameMax);
        }
    }
    // Set even when the name is empty, so that an earlier document's name is not printed on this
    // one.
    headerFooter_->SetDocumentName(documentName_);
    BYTE state[kDeviceStateSize] = {};
    // The answer is read into a local buffer first: if the escape is refused, deviceState_ keeps
    // the zeros set above.
    if (Escape(PCLESC_DEVICE_STATE, 0, nullptr, sizeof state, state) > 0) std::memcpy(deviceState_, state, sizeof state);
    return result;
}

// Asks twice with the same escape: ask 0 returns the size of the data, ask 1 the data itself. The
// bytes are appended to the buffer, which stays as it was when either question fails or the size
// is 0.
void CDocEventPCLZRN::QueryDeviceData(DWORD code, std::vector<BYTE>& into) {
    WORD ask = 0;
    DWORD size = 0;
    if (Escape(code, sizeof ask, &ask, sizeof size, &size) <= 0 || size == 0) return;
    // The size comes from the rendering side: an answer beyond what a device block can hold is
    // refused before anything is allocated for it.
    if (size > kMaxDeviceDataSize) return;
    std::vector<BYTE> data(size);
    ask = 1;
    if (Escape(code, sizeof ask, &ask, size, data.data()) > 0) into.insert(into.end(), data.begin(), data.end());
}

// Both buffers are read by SendRenderData and AddQrzItems, so they must be filled before the job
// data is collected. A failure of the common handler is returned without looking at the overlays;
// a refused overlay shows its message and fails the event.
INT CDocEventPCLZRN::OnStartDocPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    QueryDeviceData(PCLESC_QRZ_DEVICE_DATA, qrzDeviceBytes_);
    QueryDeviceData(PCLESC_EXTRA_DEVICE_DATA, extraDeviceBytes_);
    const INT rc = CDocEvent::OnStartDocPost(cbIn, pvIn, cbOut, pvOut);
    if (rc == DOCUMENTEVENT_FAILURE) return rc;
    if (!IsOverlayRefused()) return rc;
    CCheckContext(manager_, description_).Show<CCstMessage_111>();
    return DOCUMENTEVENT_FAILURE;
}

// Applies only on a print host whose job mode is not the renderer's. A header, footer or watermark
// is refused there at once. This is not a pure query: for ZRN with Velmora on, the job is refused
// if interaction is enabled, and otherwise the option is switched off and the job goes on.
bool CDocEventPCLZRN::IsOverlayRefused() {
    if (!IsPrintHost() || jobMode_ == kJobModeRenderer) return false;
    if (IsHeaderFooterEnabled(&manager_) || HasWatermarkName(&manager_)) return true;
    std::string pdl, velmora;
    if (SUCCEEDED(manager_.GetOptionString("PDLKind", pdl)) && pdl == "ZRN" &&
        SUCCEEDED(manager_.GetOptionString("Velmora", velmora)) && velmora == "On") {
        if (IsQrzInteractionEnabled()) return true;
        manager_.SetOptionString("Velmora", "Off");
    }
    return false;
}

bool CDocEventPCLZRN::IsQrzInteractionEnabled() {
    CQrzHandler bridge(printer_, &manager_);
    return bridge.IsInteractionEnabled();
}

// When the DC is reset inside a started document, the header and footer block is written to the
// renderer again. A failed write turns the result into a failure; otherwise the common handler's
// result stands.
INT CDocEventPCLZRN::OnResetDCPost(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    INT result = CDocEvent::OnResetDCPost(cbIn, pvIn, cbOut, pvOut);
    if (documentStarted_ && !headerFooterBlock_.empty() &&
        Escape(PCLESC_WRITE_HEADER_FOOTER, kHeaderFooterBlockSize, headerFooterBlock_.data(), 0, nullptr) < 1) {
        result = DOCUMENTEVENT_FAILURE;
    }
    return result;
}

INT CDocEventPCLZRN::OnEndPage(ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    CDocEvent::OnEndPage(cbIn, pvIn, cbOut, pvOut);
    FetchRendererSettings();
    return PageOverlays(0);
}

// Asks for the overlays still due at the end of the document, which may need a page of their own.
// Without a known job mode there is nothing to do.
INT CDocEventPCLZRN::OnEndDocPre(ULONG, PVOID, ULONG, PVOID) {
    return jobModeKnown_ ? PageOverlays(1) : DOCUMENTEVENT_SUCCESS;
}

// Starts a page and announces it to the renderer. If the renderer refuses, the page is ended here,
// so a caller must call EndAddedPage only after true.
bool CDocEventPCLZRN::AddPage() {
    StartPage(hdc_);
    DWORD one = 1;
    if (Escape(PCLESC_ADDED_PAGE, sizeof one, &one, 0, nullptr) > 0) return true;
    EndAddedPage();
    return false;
}

void CDocEventPCLZRN::EndAddedPage() {
    EndPage(hdc_);
    DWORD zero = 0;
    Escape(PCLESC_ADDED_PAGE, sizeof zero, &zero, 0, nullptr);
}

// The renderer's page record decides what is drawn; lastPage is 0 at the end of a page and 1 at
// the end of the document. With 1, no page of the document is open for remaining items, so one is
// added. If both moreWatermark and headerFooter are set, the watermark adds the page, the header
// and footer find added set and print on the same page, and it is ended once.
INT CDocEventPCLZRN::PageOverlays(DWORD lastPage) {
    if (!hdc_) return DOCUMENTEVENT_FAILURE;
    PclPageRecord record{};
    // A renderer that gives no record has no overlays to ask for, which counts as success.
    if (Escape(PCLESC_PAGE_INFO, sizeof lastPage, &lastPage, sizeof record, &record) < 1) return DOCUMENTEVENT_SUCCESS;
    INT result = DOCUMENTEVENT_SUCCESS;
    bool added = false;
    if (HasWatermarkName(&manager_)) {
        if (record.drawWatermark) result = DrawWatermark(record);
        if (record.moreWatermark) {
            if (lastPage == 1) {
                if (!AddPage()) return result;
                added = true;
            }
            result = DrawWatermark(record);
        }
    }
    if (record.headerFooter) {
        EnsureHeaderFooter();
        if (lastPage == 1 && !added) {
            if (!AddPage()) return result;
            added = true;
        }
        result = PrintHeaderFooter(record, lastPage);
    }
    if (added) EndAddedPage();
    return result;
}

// The closing escape is sent even if opening or drawing failed, so the renderer is not left inside
// the bracket. Success needs all three steps, and drawing is skipped if the bracket did not open.
INT CDocEventPCLZRN::DrawWatermark(const PclPageRecord& record) {
    DWORD open = 1, answer = 0;
    const bool opened = Escape(PCLESC_WATERMARK_BRACKET, sizeof open, &open, sizeof answer, &answer) > 0;
    const bool drawn = opened && DrawWatermarkOverlay(record);
    DWORD close = 0;
    const bool closed = Escape(PCLESC_WATERMARK_BRACKET, sizeof close, &close, sizeof answer, &answer) > 0;
    return drawn && closed ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
}

bool CDocEventPCLZRN::DrawWatermarkOverlay(const PclPageRecord& record) {
    CWatermarkOverlay overlay(&manager_, devmode_, hdc_);
    return overlay.Draw(record);
}

INT CDocEventPCLZRN::PrintHeaderFooter(const PclPageRecord& record, DWORD lastPage) {
    EnsureHeaderFooter();
    // Only a page without any block to print from fails; a page record that could not be read
    // again leaves that page's remaining items out.
    return headerFooter_->PrintPage(hdc_, record, lastPage) < 0 ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

// Builds the job data from the common items and those of this kind. A failure in AddQrzItems does
// not hold the stream back: the other items are still sent, and the failure is reported
// afterwards.
INT CDocEventPCLZRN::SendRenderData() {
    CRenderSendData collector;
    AddJobInfo(collector);
    AddSettings(collector);
    AddFaxCoverSheet(collector);
    EnsureHeaderFooter();
    // Fills headerFooterBlock_, which is added on the next line and which OnResetDCPost writes
    // again later, so it must come first.
    headerFooter_->BuildBlock();
    collector.AddItem(JDS_HEADER_FOOTER, kHeaderFooterBlockSize, headerFooterBlock_.data());
    const INT qrz = AddQrzItems(collector);
    collector.AddItem(JDS_DEVICE_STATE, kDeviceStateSize, deviceState_);
    if (!extraDeviceBytes_.empty()) {
        collector.AddItem(JDS_UNI_EXTRA, static_cast<DWORD>(extraDeviceBytes_.size()), extraDeviceBytes_.data());
    }
    SendToRenderer(collector);
    return qrz == DOCUMENTEVENT_FAILURE ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

// Adds nothing when the device gave no data and Velmora is not on. With interaction enabled, the
// handler supplies the number of outputs; a count of 2 makes the outputs item {1, 2}. With
// interaction disabled the first value stays 0 and no item is added, which is still a success.
INT CDocEventPCLZRN::AddQrzItems(CRenderSendData& collector) {
    CQrzHandler bridge(printer_, &manager_);
    std::string velmora;
    manager_.GetOptionString("Velmora", velmora);
    if (qrzDeviceBytes_.empty() && velmora != "On") return DOCUMENTEVENT_SUCCESS;
    std::vector<BYTE> settings;
    if (CQrzInfo* info = manager_.GetQrzInfo()) settings = info->GetData();
    // The model's own settings come first. Without them the device's bytes serve as settings, and
    // then go into the stream under both item kinds.
    if (settings.empty()) settings = qrzDeviceBytes_;
    DWORD outputs[2] = {0, 0};
    if (bridge.IsInteractionEnabled()) {
        DWORD count = 0;
        if (!bridge.GetNumberOfOutputs(settings, qrzDeviceBytes_, &count)) {
            // No count is treated as a cancelled job, and the last error tells the caller so.
            SetLastError(ERROR_PRINT_CANCELLED);
            return DOCUMENTEVENT_FAILURE;
        }
        outputs[0] = 1;
        outputs[1] = count;
    }
    if (!settings.empty() && outputs[0] != 0) {
        collector.AddItem(JDS_QRZ_SETTINGS, static_cast<DWORD>(settings.size()), settings.data());
        if (!qrzDeviceBytes_.empty()) {
            collector.AddItem(JDS_QRZ_DEVICE, static_cast<DWORD>(qrzDeviceBytes_.size()), qrzDeviceBytes_.data());
        }
        collector.AddItem(JDS_QRZ_OUTPUTS, sizeof outputs, outputs);
    }
    return DOCUMENTEVENT_SUCCESS;
}

}  // namespace Kwpf
