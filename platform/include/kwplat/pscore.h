// Control interface of the stand-in PostScript driver core, rendering side: what GDI and the
// PostScript driver do with a printer device context when an application prints, with the
// rendering plug-in loaded as the core loads it. The driver host and the tests play the
// application: they make a context, start a document, put text on pages and end it; the core
// writes a DSC-conforming PostScript job (Courier text, the PPD's feature code at the setup)
// through the plug-in into the spooler, which keeps it as the job's spool file.
//
// What the plug-in sees, in order:
//   Create:   LoadLibraryW, DllGetClassObject(CLSID_OEMRENDER, IID_IClassFactory),
//             CreateInstance(IID_IPrintOemPS2, else IID_IPrintOemPS); GetInfo(1, 2, 3, 5);
//             PublishDriverInterface(the core helper) when GetInfo(5) asks for it, then
//             PublishDriverInterface(the core, IPrintCorePS2); DevMode(OEMDM_SIZE),
//             DevMode(OEMDM_DEFAULT), and DevMode(OEMDM_MERGE) of the plug-in's part the given
//             DEVMODE brings (kept as it came when the merge fails and the size fits; the other
//             DevMode failures leave the part as it is); EnableDriver; GetPDEVAdjustment(paper
//             margins); EnablePDEV; the probe WritePrinter(null, 0): S_OK means the plug-in takes
//             the core's output. From here on ExtEscape on a context of the printer reaches the
//             plug-in's escape hook (kwplat/printdc.h), until the context is destroyed.
//   StartDoc: StartDocPrinterW, then the hooked DrvStartDoc (the begin-of-stream point).
//   StartPage / EndPage: the hooked DrvStartPage: at the first page the header, defaults, prolog
//             and setup with their injection points (Command), then the page's comments and
//             setup; at the end the show-page point and the hooked DrvSendPage.
//   EndDoc:   the trailer and its points, the hooked DrvEndDoc (always, once a document has
//             started, also after a failure), EndDocPrinter.
//   Escape:   the hooked DrvEscape (what ExtEscape on the context reaches).
//   Destroy:  DisablePDEV, DisableDriver, Release, FreeLibrary.
// Every block of PostScript goes to the plug-in's WritePrinter (which writes it to the spooler)
// or, when the plug-in does not take the output, straight to the spooler. Text that the plug-in
// writes with IPrintCorePS2::DrvWriteSpoolBuf during a Command lands at that injection point;
// at a point that stands for one of the core's own comments (PSINJECT_PAGES and the like) the
// plug-in's text replaces the comment.
#pragma once
#include <windows.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KwPlat {

// ---- Spool files ---------------------------------------------------------------------------

// The Windows path of the file in which the spooler keeps a finished job of a printer:
// "C:\Windows\System32\spool\PRINTERS\<printer>-<job id, five digits>.SPL", where the
// characters \ / : * ? " < > | of the printer's name become "_".
std::u16string GetSpoolFilePath(const std::u16string& printerName, unsigned jobId);
// From now on WritePrinter fails with ERROR_DISK_FULL (writing nothing) until called with
// false, as when the spool folder's disk is full.
void SetSpoolWriteFailure(bool fail);

// ---- The core ------------------------------------------------------------------------------

struct PSCoreSetup {
    std::u16string printerName;       // an installed printer
    std::u16string ppdPath;           // Windows path of its PPD
    std::u16string renderPluginPath;  // Windows path of the rendering plug-in; empty: none
    // The context's DEVMODE (public part, the core's part, the plug-in's part); empty: the
    // core's defaults. A DEVMODE without room for the core's part is refused.
    std::vector<BYTE> devmode;
};

// How the core met the plug-in and the job, for tests: one line per call made to the plug-in
// ("GetInfo 1", "Command 17 wrote 120", "DrvStartPage -> 1", ...), in order.
using PSCoreCallLog = std::vector<std::string>;

// One printer device context of the core. Not copyable; destroying it ends an open document
// (as DeleteDC does: EndDoc) and unloads the plug-in.
class PSCoreContext {
public:
    // Makes the context: loads the plug-in, hands it the core's interfaces and enables the PDEV.
    // Results: S_OK; E_INVALIDARG for a missing printer name or PPD path; the core helper's
    // error for a PPD it cannot read; HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) for a plug-in
    // that cannot be loaded; CLASS_E_CLASSNOTAVAILABLE (or the plug-in's error) when it gives no
    // object; E_FAIL when a call that must succeed (EnableDriver, EnablePDEV, GetInfo signature)
    // fails.
    static HRESULT Create(const PSCoreSetup& setup, std::unique_ptr<PSCoreContext>& context);
    ~PSCoreContext();
    PSCoreContext(const PSCoreContext&) = delete;
    PSCoreContext& operator=(const PSCoreContext&) = delete;

    // Through the plug-in's DrvEscape hook; without one (or when the hook passes it on) the core
    // answers QUERYESCSUPPORT and everything else with 0 (not supported).
    int Escape(ULONG escape, ULONG inputSize, const void* input, ULONG outputSize, void* output);

    // Starts a job in the spooler and the document. A second StartDoc before EndDoc fails
    // (E_UNEXPECTED). When the plug-in's DrvStartDoc fails, the job is aborted and the result
    // is E_FAIL. The job id is in JobId() from here on.
    HRESULT StartDoc(const std::u16string& documentName);
    // Starts a page as GDI's StartPage does: first the page's start event (pageEvents, which
    // may send escapes through the context's device context), then the page. The one-way
    // escapes (no answer asked) that event sends belong to the page: where the core draws the
    // page again (a booklet's pages, held to the document's end; copies), the plug-in gets them
    // again before that drawing.
    HRESULT StartPage(const std::function<void()>& pageEvents = {});
    // Puts lines of text on the current page (Courier, top to bottom; lines that do not fit on
    // the page are cut off at the bottom). Bytes are written as they come (8-bit).
    HRESULT DrawText(const std::vector<std::string>& lines);
    HRESULT EndPage();
    // Ends the document: the trailer, the plug-in's DrvEndDoc and EndDocPrinter. The first
    // failure of the document (a write that failed, the spool file that could not be stored)
    // is the result.
    HRESULT EndDoc();

    DWORD JobId() const;
    unsigned PagesPrinted() const;
    // How much text DrawText puts on a page of the job's paper (turned for a landscape page):
    // the lines that fit above the bottom margin, and the characters of a line that fit inside
    // the printable area (Courier 10 points: 6 points a character).
    void TextRoom(unsigned& lines, unsigned& columns) const;
    // True when the plug-in takes the core's output through IPrintOemPS2::WritePrinter.
    bool PluginTakesOutput() const;
    const PSCoreCallLog& CallLog() const;
    // The DEVMODE of the context after the plug-in's DevMode calls.
    const std::vector<BYTE>& Devmode() const;

    struct Impl;  // the core's side, opaque

private:
    PSCoreContext();
    std::unique_ptr<Impl> impl_;
};

// Prints a whole text job through a context: each entry of pages is the lines of one page
// (at least one page is printed; an empty list prints one empty page). The spool file is then
// copied to outputHostPath (a host path; whole or not at all) when that is not empty. The job
// id goes to *jobId when given. Results as the context's; a job whose spool file cannot be
// copied gives HRESULT_FROM_WIN32 of the write error.
HRESULT PrintTextJob(const PSCoreSetup& setup, const std::u16string& documentName,
                     const std::vector<std::vector<std::string>>& pages, const std::string& outputHostPath,
                     DWORD* jobId = nullptr, PSCoreCallLog* log = nullptr);

// Breaks a text into pages of linesPerPage lines: lines end at LF (a CR before it is dropped),
// a form feed (0x0C) starts a new page, tabs become spaces up to the next multiple of 8.
std::vector<std::vector<std::string>> PaginateText(const std::string& text, unsigned linesPerPage);

// The same pages one at a time, read from a stream as they are wanted: a long text costs one
// page, not the whole text, and the lines' strings go round between the reader and the caller.
class TextPaginator {
public:
    TextPaginator(std::istream& text, unsigned linesPerPage);
    // The next page's lines into `page`; false when the text has no more pages (a text has at
    // least one).
    bool Next(std::vector<std::string>& page);
    // True when the stream failed to read (not at its end).
    bool ReadFailed() const { return readFailed_; }

private:
    void Take(char c);
    void EndLine();
    void BreakPage();

    std::istream& text_;
    unsigned linesPerPage_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    std::string line_;
    bool lineOpen_ = false;
    char last_ = 0;
    std::vector<std::string> lines_;  // the page being filled, its first count_ entries
    size_t count_ = 0;
    std::vector<std::string> finished_;  // the page broken off, its first finishedCount_ entries
    size_t finishedCount_ = 0;
    bool hasFinished_ = false;
    bool breakPending_ = false;  // a form feed that ends a page just broken off by a full page
    bool ended_ = false, lastPageDone_ = false, readFailed_ = false;
};

}  // namespace KwPlat
