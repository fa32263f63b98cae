/*
 * Writes PostScript at the core's injection points and carries page and sheet counts from one
 * point to the next. OnInject arms the setting reads and then acts on the point it is given. The
 * start of a page setup decides whether a new sheet begins and the end of the page setup relies on
 * that answer, so the two points must come in that order. The procedure server gathers its
 * invocations' texts into one block, and the fit-to-page class borrows that block handling for a
 * single invocation of its own.
 */
#include "main/psinjection.h"

#include <cstring>

#include "common/devicemodelmgrps.h"
#include "common/oempdev.h"
#include "main/pluginrenderingsystem.h"

namespace Kwpf {

namespace {

// Runs finalpage at once and then puts an empty procedure in its place, so later calls do nothing.
// A writable dictionary keeps the old procedure as kwreplacedfinalpage. A read-only one cannot be
// changed, so an empty finalpage in the current dictionary hides it, and kwoverwritefinalpageflag
// marks that dictionary for the restore.
constexpr char kParkFinalPage[] =
    "/finalpage where\n{\ndup\nwcheck\n{\nfinalpage\ndup dup\n/finalpage get\n/kwreplacedfinalpage exch put\n"
    "/finalpage {} put\n}\n{\npop\ncurrentdict\nwcheck\n{\nfinalpage\ncurrentdict dup\n"
    "/kwoverwritefinalpageflag {} put\n/finalpage {} put\n}if\n}ifelse\n}if\n";

// Undoes whichever way was used: deleting the empty finalpage uncovers the hidden one, or the kept
// procedure is put back. With neither marker present nothing changes, so the names must match
// those in the parking text.
constexpr char kRestoreFinalPage[] =
    "/kwoverwritefinalpageflag where\n{\ndup\n/kwoverwritefinalpageflag undef\n/finalpage undef\n}if\n"
    "/kwreplacedfinalpage where\n{\ndup dup\n/kwreplacedfinalpage get\n/finalpage exch put\n"
    "/kwreplacedfinalpage undef\n}if\n";

// The old pagesave is rolled back before the restore text and a new one is taken after it. Under
// the old save, a later pagesave restore would undo the dictionary changes.
constexpr char kPortabilityPrefix[] = "pagesave restore\n";
// The rollback also resets the graphics state, so mysetup has to be concatenated again.
constexpr char kPortabilitySuffix[] = "userdict begin /pagesave save def end mysetup concat colspRefresh\n";

std::string ReadOption(CSettingReads& reads, const char* feature) {
    std::string value;
    if (!reads.Text(feature, value)) value.clear();
    return value;
}

int ReadInt(CSettingReads& reads, const char* feature) {
    int value = 0;
    if (!reads.Int(feature, value)) value = 0;
    return value;
}

// Orientation is not compared, so a turn of the page alone does not start a new sheet.
bool SamePaper(const DEVMODEW& a, const DEVMODEW& b) {
    return a.dmPaperSize == b.dmPaperSize && a.dmPaperWidth == b.dmPaperWidth &&
           a.dmPaperLength == b.dmPaperLength && a.dmDuplex == b.dmDuplex;
}

}  // namespace

// ---- CFinalPageReplacer ---------------------------------------------------------------------

HRESULT CFinalPageReplacer::OnInject(DWORD point) {
    reads_.Arm();
    if (point == PSINJECT_BEGINPAGESETUP) {
        if (IsNewSheet()) {
            WriteText(kInsertBegin);
            WriteText(kParkFinalPage);
            WriteText(kInsertEnd);
        }
    } else if (point == PSINJECT_ENDPAGESETUP && newSheet_) {
        WriteRestore();
    }
    return S_OK;
}

// Counts a page on each call, so it must run once per page. The first page only records its values
// and returns false. With 2 pages a sheet, page 2 finds pagesOnSheet_ at 1 and stays; page 3 finds
// 2, resets the count and starts a sheet. A change of paper or slot ends a sheet early.
bool CFinalPageReplacer::IsNewSheet() {
    newSheet_ = false;
    if (pagesSeen_ > 0 && pagesPerSheet_ <= 1) {
        // One page a sheet (known from the first page on): no page starts a sheet of its own
        // here, and neither the paper nor the slot is ever compared.
        ++pagesSeen_;
        ++pagesOnSheet_;
        return false;
    }
    const std::string slot = ReadOption(reads_, "InputSlot");
    const DEVMODEW current = publicDevmode_ ? *publicDevmode_ : DEVMODEW{};
    if (pagesSeen_ == 0) {
        pagesPerSheet_ = ReadInt(reads_, "%PagePerSheet");
    } else if (pagesPerSheet_ > 1) {
        if (!SamePaper(current, previous_) || slot != previousSlot_ || pagesOnSheet_ == pagesPerSheet_) {
            pagesOnSheet_ = 0;
            newSheet_ = true;
        }
    }
    ++pagesSeen_;
    ++pagesOnSheet_;
    previous_ = current;
    previousSlot_ = slot;
    return newSheet_;
}

void CFinalPageReplacer::WriteRestore() {
    std::string text;
    if (ReadOption(reads_, "%OutputFormat") == "Portability") {
        text = std::string(kPortabilityPrefix) + kRestoreFinalPage + kPortabilitySuffix;
    } else {
        text = kRestoreFinalPage;
    }
    WriteText(kInsertBegin);
    WriteText(text);
    WriteText(kInsertEnd);
}

// ---- RFPSProcServer -------------------------------------------------------------------------

HRESULT RFPSProcServer::Initialize(IKwpsRenderingSystem* system) {
    const HRESULT hr = RenderingFunction::Initialize(system);
    if (FAILED(hr)) return hr;
    // The base class merely warns about a second call; here it fails, because the invocations are
    // made once.
    if (!invocations_.empty()) return E_FAIL;
    invocations_ = CreateProcServerInvocations();
    for (auto& invocation : invocations_) {
        invocation->SetContext(manager_, &procsetNames_);
        invocation->reads = &reads_;
    }
    return S_OK;
}

void RFPSProcServer::EmitBlock(const std::string& text) {
    // Empty text must not open the block, or a point without any text would still write the begin
    // and end markers.
    if (text.empty()) return;
    if (!blockOpen_) {
        block_.clear();
        block_ += kInsertBegin;
        blockOpen_ = true;
    }
    block_ += text;
}

void RFPSProcServer::CloseBlock() {
    if (blockOpen_) {
        block_ += kInsertEnd;
        WriteText(block_);
    }
    blockOpen_ = false;
    block_.clear();
}

RFPSProcServer::PointContext RFPSProcServer::MakePointContext(DWORD point) {
    PointContext context;
    context.manager = manager_;
    context.landscape = publicDevmode_ && publicDevmode_->dmOrientation == DMORIENT_LANDSCAPE;
    context.paperLength = publicDevmode_ ? publicDevmode_->dmPaperLength : 0;
    context.paperWidth = publicDevmode_ ? publicDevmode_->dmPaperWidth : 0;
    if (point == PSINJECT_ENDSETUP || point == PSINJECT_ENDPAGESETUP || point == PSINJECT_SHOWPAGE) {
        PDEVOBJ devobj = nullptr;
        if (system_ && SUCCEEDED(system_->GetDevObj(&devobj))) context.pdev = OemPdevOf(devobj);
        context.imageableArea = point == PSINJECT_ENDSETUP && context.pdev;
    }
    return context;
}

void RFPSProcServer::PrepareInvocation(CInvocation& invocation, const PointContext& context) {
    invocation.manager = context.manager;
    invocation.landscape = context.landscape;
    invocation.paperLength = context.paperLength;
    invocation.paperWidth = context.paperWidth;
    invocation.pdev = context.pdev;
    // Without the flag the invocation keeps the area it already had, such as the one TrackSheet
    // set at the page start.
    if (context.imageableArea) invocation.imageableArea = context.pdev->adjustment;
}

void RFPSProcServer::PrepareInvocation(CInvocation& invocation, DWORD point) {
    PrepareInvocation(invocation, MakePointContext(point));
}

bool RFPSProcServer::TrackSheet() {
    if (pageNumber_ > 0 && pagesPerSheet_ == 1) {
        // One page a sheet (known from the first page on): every page starts a sheet, whatever
        // its paper and slot, which are never compared.
        current_.dmOrientation = publicDevmode_ ? publicDevmode_->dmOrientation : 0;
        ++sheetNumber_;
        newSheet_ = true;
        ++pageNumber_;
        pageOnSheet_ = 1;
    } else {
        TrackSheetComparing();
    }
    RECTL adjustment{};
    PDEVOBJ devobj = nullptr;
    if (system_ && SUCCEEDED(system_->GetDevObj(&devobj)) && OemPdevOf(devobj)) {
        adjustment = OemPdevOf(devobj)->adjustment;
    }
    for (auto& invocation : invocations_) {
        invocation->pageNumber = pageNumber_;
        invocation->sheetNumber = sheetNumber_;
        invocation->pageInSheet = pageOnSheet_;
        invocation->newSheet = newSheet_;
        invocation->landscape = current_.dmOrientation == DMORIENT_LANDSCAPE;
        invocation->twoOrSixUpPortrait = twoOrSixUpPortrait_;
        invocation->imageableArea = adjustment;
    }
    return newSheet_;
}

// Page 1 sets the three counters to 1 and starts a sheet, unlike in CFinalPageReplacer. With 2
// pages a sheet, page 2 stays on sheet 1; page 3 meets 2 == 2, so sheetNumber_ becomes 2 and
// pageOnSheet_ goes to 0 and then 1. An unreadable page count gives 0, which pageOnSheet_ never
// equals here, so only a change of paper or slot starts a sheet.
void RFPSProcServer::TrackSheetComparing() {
    previous_ = current_;
    previousSlot_ = currentSlot_;
    current_ = publicDevmode_ ? *publicDevmode_ : DEVMODEW{};
    currentSlot_ = ReadOption(reads_, "InputSlot");
    if (pageNumber_ == 0) {
        pageNumber_ = sheetNumber_ = pageOnSheet_ = 1;
        newSheet_ = true;
        pagesPerSheet_ = ReadInt(reads_, "%PagePerSheet");
        // Settled by the first page's orientation; later pages do not change it.
        twoOrSixUpPortrait_ =
            (pagesPerSheet_ == 2 || pagesPerSheet_ == 6) && current_.dmOrientation == DMORIENT_PORTRAIT;
    } else {
        if (!SamePaper(current_, previous_) || currentSlot_ != previousSlot_ || pageOnSheet_ == pagesPerSheet_) {
            pageOnSheet_ = 0;
            ++sheetNumber_;
            newSheet_ = true;
        } else {
            newSheet_ = false;
        }
        ++pageNumber_;
        ++pageOnSheet_;
    }
}

void RFPSProcServer::RunPoint(DWORD point) {
    // Each invocation is told the page's context just before its text is asked for; one that
    // writes nothing at the point is passed over.
    auto collect = [&](void (CInvocation::*text)(std::string&), unsigned serves) {
        const PointContext context = MakePointContext(point);
        for (auto& invocation : invocations_) {
            if (!(invocation->serves & serves)) continue;
            PrepareInvocation(*invocation, context);
            text_.clear();
            ((*invocation).*text)(text_);
            // Tests whether the text starts with the prefix. CFitToPage_EndSetup writes the
            // fit-to-page text at this same point, so letting it through here would put it in the
            // document twice.
            if (point == PSINJECT_ENDSETUP && text_.rfind(kFitToPageEndSetupPrefix, 0) == 0) continue;
            EmitBlock(text_);
        }
    };
    switch (point) {
        case PSINJECT_DOCSUPPLIEDRES:
            for (const std::string& name : procsetNames_) WriteText("%%+ procset " + name + "\r\n");
            break;
        case PSINJECT_BEGINDEFAULTS:
            collect(&CInvocation::OnBeginDefaults, kServesBeginDefaults);
            break;
        case PSINJECT_ENDPROLOG: {
            std::string joined;
            const PointContext context = MakePointContext(point);
            for (auto& invocation : invocations_) {
                PrepareInvocation(*invocation, context);
                invocation->OnEndProlog(joined);
            }
            if (!procsetNames_.empty()) {
                // The dup leaves one copy of the dictionary for begin and one for put, so it is
                // opened and stored in userdict in one line, and the joined definitions land in it
                // until the end. Without procset names the joined text is dropped.
                WriteText("userdict /OEMPluginDict 100 dict dup begin put\r\n");
                WriteText(joined);
                WriteText("end\r\n");
            }
            break;
        }
        case PSINJECT_BEGINSETUP:
            if (publicDevmode_ && ReadOption(reads_, "JobType") == "Fax") {
                // The count is changed through the system's pointer, not in a local copy. The
                // reads are bound to this devmode, so they are armed again after the change.
                publicDevmode_->dmCopies = 1;
                reads_.Arm();
            }
            collect(&CInvocation::OnBeginSetup, kServesBeginSetup);
            break;
        case PSINJECT_ENDSETUP:
            collect(&CInvocation::OnEndSetup, kServesEndSetup);
            break;
        case PSINJECT_BEGINPAGESETUP:
            // TrackSheet moves the counters, so it runs once per page and before any text is
            // collected. Its answer stays in newSheet_ for the end of the page setup.
            if (TrackSheet()) collect(&CInvocation::OnNewSheetBeginPageSetup, kServesNewSheetBeginPageSetup);
            collect(&CInvocation::OnBeginPageSetup, kServesBeginPageSetup);
            break;
        case PSINJECT_ENDPAGESETUP:
            if (newSheet_) collect(&CInvocation::OnNewSheetEndPageSetup, kServesNewSheetEndPageSetup);
            collect(&CInvocation::OnEndPageSetup, kServesEndPageSetup);
            break;
        case PSINJECT_SHOWPAGE:
            collect(&CInvocation::OnShowPage, kServesShowPage);
            break;
        default:
            break;
    }
}

HRESULT RFPSProcServer::OnInject(DWORD point) {
    reads_.Arm();
    blockOpen_ = false;
    RunPoint(point);
    CloseBlock();
    return S_OK;
}

// ---- CFitToPage_EndSetup --------------------------------------------------------------------

CFitToPage_EndSetup::~CFitToPage_EndSetup() = default;

HRESULT CFitToPage_EndSetup::Initialize(IKwpsRenderingSystem* system) {
    // Skips RFPSProcServer's own Initialize, so invocations_ stays empty and fitToPage_ is the one
    // source of text.
    const HRESULT hr = RenderingFunction::Initialize(system);
    if (FAILED(hr)) return hr;
    if (fitToPage_) return E_FAIL;
    fitToPage_ = CreateFitToPageInvocation();
    if (!fitToPage_) return E_FAIL;
    fitToPage_->SetContext(manager_, &procsetNames_);
    fitToPage_->reads = &reads_;
    return S_OK;
}

HRESULT CFitToPage_EndSetup::OnInject(DWORD point) {
    reads_.Arm();
    blockOpen_ = false;
    // RunPoint and its prefix test are not used here, so the fit-to-page text gets through. At
    // other points no block is opened and nothing is written.
    if (point == PSINJECT_ENDSETUP && fitToPage_) {
        PrepareInvocation(*fitToPage_, point);
        std::string text;
        fitToPage_->OnEndSetup(text);
        EmitBlock(text);
    }
    CloseBlock();
    return S_OK;
}

}  // namespace Kwpf
