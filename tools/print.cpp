// The print command: what an application, GDI and the spooler do when a text file is printed on
// a PostScript printer. The configuration plug-in gets the document events of the device context
// (IPrintOemUI2::DocumentEvent), the stand-in PostScript core renders the document with the
// rendering plug-in loaded, and the job lands in the spooler's file of the job.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/gdi.h>
#include <kwplat/pscore.h>
#include <kwplat/unirender.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <map>
#include <optional>
#include <sstream>

#include "host.h"
#include "jobheader/jobinfo.h"
#include "jobheader/renderdata.h"

namespace KwHost {

namespace {

constexpr unsigned kLinesPerPage = 60;
constexpr const char16_t* kRenderPluginFile = u"kwrndplug.dll";

const char* EventName(INT event) {
    switch (event) {
        case DOCUMENTEVENT_CREATEDCPRE: return "CREATEDCPRE";
        case DOCUMENTEVENT_CREATEDCPOST: return "CREATEDCPOST";
        case DOCUMENTEVENT_STARTDOCPRE: return "STARTDOCPRE";
        case DOCUMENTEVENT_STARTDOCPOST: return "STARTDOCPOST";
        case DOCUMENTEVENT_STARTPAGE: return "STARTPAGE";
        case DOCUMENTEVENT_ENDPAGE: return "ENDPAGE";
        case DOCUMENTEVENT_ENDDOCPRE: return "ENDDOCPRE";
        case DOCUMENTEVENT_ENDDOCPOST: return "ENDDOCPOST";
        case DOCUMENTEVENT_ABORTDOC: return "ABORTDOC";
        case DOCUMENTEVENT_DELETEDC: return "DELETEDC";
        case DOCUMENTEVENT_QUERYFILTER: return "QUERYFILTER";
        default: return "?";
    }
}

// The built-in test page: what the core draws, the paper's name and the characters of the
// core's text font.
std::string TestPage(const PrinterInfo& printer, const DEVMODEW& dm) {
    std::string text = printer.core == CoreKind::PostScript ? "KW PostScript core test page\n\n" : "KW Unidrv core test page\n\n";
    text += "Printer: " + Narrow(printer.name) + "\n";
    text += "Driver:  " + Narrow(printer.driver) + "\n";
    text += "Form:    " + Narrow(std::u16string(dm.dmFormName, std::char_traits<char16_t>::length(dm.dmFormName))) + "\n";
    text += std::string("Orientation: ") + (dm.dmOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait") + "\n\n";
    text += "Characters:\n";
    for (int row = 32; row < 256; row += 32) {
        if (row == 128) continue;  // no characters of the text font there
        std::string line = "  ";
        for (int c = row; c < row + 32; ++c) {
            if (c != 127) line += static_cast<char>(c);
        }
        text += line + "\n";
    }
    text += "\nRuler:\n";
    text += "0        1         2         3         4         5         6         7         8\n";
    text += "12345678901234567890123456789012345678901234567890123456789012345678901234567890\n";
    return text;
}

// How much of the text a page holds: lines, and characters a line (the core's text font is a
// fixed-pitch 10 points, 6 points a character; a page has at most kLinesPerPage lines).
struct PageRoom {
    unsigned lines = kLinesPerPage;
    unsigned columns = std::numeric_limits<unsigned>::max();  // lines are not cut
};

// The document's text, read page by page as the job is printed: the built-in test page, or a
// text file, opened before the job begins. A page takes the lines that fit on it; a longer line
// goes on in the lines below it, and a page the text ends with a form feed ends there.
class DocumentText {
public:
    DocumentText(const PrintRequest& request, const PrinterInfo& printer, const DEVMODEW& dm, PageRoom room = {})
        : room_(room) {
        if (request.textFile.empty()) {
            stream_ = std::make_unique<std::istringstream>(request.text.empty() ? TestPage(printer, dm) : request.text);
        } else {
            auto file = std::make_unique<std::ifstream>(request.textFile, std::ios::binary);
            if (!*file) throw HostError{"cannot open the text file " + request.textFile};
            stream_ = std::move(file);
        }
        paginator_ = std::make_unique<KwPlat::TextPaginator>(*stream_, room_.lines);
    }
    // The room on a page, once the core knows its paper; before the first page only.
    void SetRoom(PageRoom room) {
        room_ = room;
        paginator_ = std::make_unique<KwPlat::TextPaginator>(*stream_, room_.lines);
    }
    bool NextPage(std::vector<std::string>& page) {
        page.clear();
        while (page.size() < room_.lines) {
            if (pending_.empty() && !Fill()) break;
            std::optional<std::string> next = std::move(pending_.front());
            pending_.pop_front();
            if (next) {
                page.push_back(std::move(*next));
            } else if (!page.empty()) {
                break;
            }
        }
        if (page.empty() && !first_) return false;
        first_ = false;
        return true;
    }
    bool ReadFailed() const { return paginator_->ReadFailed(); }

private:
    // The next page of the text, its lines cut to the page's width; false at the text's end.
    bool Fill() {
        if (ended_) return false;
        std::vector<std::string> source;
        if (!paginator_->Next(source)) {
            ended_ = true;
            return false;
        }
        // An empty page (two form feeds) stays a page.
        if (source.empty()) pending_.push_back(std::string());
        for (const std::string& line : source) {
            if (line.size() <= room_.columns) {
                pending_.push_back(line);
                continue;
            }
            Wrap(line);
        }
        // A page shorter than a full one ended at a form feed (or the text's end).
        if (source.size() < room_.lines) pending_.push_back(std::nullopt);
        return true;
    }

    // A line too long for the page goes on in the lines below it, as a text editor prints it:
    // broken after the last blank that fits, the blanks at the break dropped; only a word longer
    // than a whole line is cut.
    void Wrap(const std::string& line) {
        size_t at = 0;
        while (line.size() - at > room_.columns) {
            size_t end = at + room_.columns;
            size_t next = end;
            const size_t blank = line.find_last_of(' ', end);
            if (blank != std::string::npos && blank > at) {
                end = line.find_last_not_of(' ', blank);
                end = end == std::string::npos || end < at ? at : end + 1;
                next = blank + 1;
            }
            if (end == at) end = next = at + room_.columns;  // blanks alone, or one long word
            pending_.push_back(line.substr(at, end - at));
            at = line.find_first_not_of(' ', next);
            if (at == std::string::npos) return;
        }
        pending_.push_back(line.substr(at));
    }

    PageRoom room_;
    std::unique_ptr<std::istream> stream_;
    std::unique_ptr<KwPlat::TextPaginator> paginator_;
    std::deque<std::optional<std::string>> pending_;  // lines to come; nullopt: a page ends there
    bool ended_ = false;
    bool first_ = true;
};

// What the job was printed with, as the print dialog and the driver hand it to the core: the
// paper, orientation, copies and sides of the job's DEVMODE and the driver's paper source.
std::string JobSettingsReport(const PrinterInfo& printer, HANDLE handle, const DevmodeBuffer& devmode) {
    const DEVMODEW& dm = *devmode.dm();
    std::string text = "paper=" + Narrow(std::u16string(dm.dmFormName, std::char_traits<char16_t>::length(dm.dmFormName))) + "\n";
    text += std::string("orientation=") + (dm.dmOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait") + "\n";
    const int copies = (dm.dmFields & DM_COPIES) && dm.dmCopies > 0 ? dm.dmCopies : 1;
    text += "copies=" + std::to_string(copies);
    if (copies > 1 && (dm.dmFields & DM_COLLATE)) text += dm.dmCollate == DMCOLLATE_TRUE ? " collated" : " uncollated";
    text += "\n";
    const char* sides = !(dm.dmFields & DM_DUPLEX) || dm.dmDuplex == DMDUP_SIMPLEX ? "one-sided"
                        : dm.dmDuplex == DMDUP_HORIZONTAL                         ? "two-sided, flip on short edge"
                                                                                   : "two-sided, flip on long edge";
    text += std::string("duplex=") + sides + "\n";
    const std::vector<std::string> tray{"InputSlot"};
    const std::map<std::string, std::string> source = ReadKeptSettings(printer, handle, devmode, false, &tray);
    const auto slot = source.find("InputSlot");
    if (slot != source.end()) text += "tray=" + slot->second + "\n";
    return text;
}

// The rendering plug-in goes into the driver folder of the machine, where the core loads it.
std::u16string InstallRenderPlugin(const std::string& hostPath) {
    const std::u16string windowsPath = KwPlat::GetDriverFolder() + kRenderPluginFile;
    std::error_code ec;
    const std::filesystem::path target = KwPlat::MapPath(windowsPath);
    std::filesystem::create_directories(target.parent_path(), ec);
    try {
        InstallDriverFile(hostPath, target.string(), InstallMode::LinkLibrary);
    } catch (const HostError& error) {
        throw HostError{"cannot install the rendering plug-in " + hostPath + ": " + error.message};
    }
    return windowsPath;
}

// The document events of one device context, as GDI sends them: every event, unless the
// plug-in's answer to QUERYFILTER names the ones it wants.
class DocumentEvents {
public:
    DocumentEvents(PluginSession& session, HANDLE printer, std::string& out)
        : session_(session), printer_(printer), out_(out) {}

    void QueryFilter() {
        constexpr UINT kRoom = 16;
        std::vector<BYTE> buffer(sizeof(DOCEVENT_FILTER) + kRoom * sizeof(DWORD), 0);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
        filter->cbSize = static_cast<UINT>(buffer.size());
        filter->cElementsAllocated = kRoom;
        filter->cElementsReturned = static_cast<UINT>(-1);
        INT result = 0;
        const HRESULT hr = session_.DocumentEvent(printer_, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                                  static_cast<ULONG>(buffer.size()), filter, &result);
        Report(DOCUMENTEVENT_QUERYFILTER, hr, result);
        if (SUCCEEDED(hr) && result == DOCUMENTEVENT_SUCCESS && filter->cElementsReturned <= kRoom) {
            filtered_ = true;
            for (UINT i = 0; i < filter->cElementsReturned; ++i) wanted_[static_cast<INT>(filter->aDocEventCall[i])] = true;
        }
    }

    // The plug-in's answer (DOCUMENTEVENT_UNSUPPORTED when it does not take the event).
    INT Send(HDC hdc, INT event, ULONG inputSize = 0, PVOID input = nullptr, ULONG outputSize = 0,
             PVOID output = nullptr) {
        if (filtered_ && !wanted_[event]) return DOCUMENTEVENT_UNSUPPORTED;
        INT result = DOCUMENTEVENT_UNSUPPORTED;
        const HRESULT hr = session_.DocumentEvent(printer_, hdc, event, inputSize, input, outputSize, output, &result);
        Report(event, hr, result);
        return SUCCEEDED(hr) ? result : DOCUMENTEVENT_UNSUPPORTED;
    }

    // CreateDC for the printer as GDI runs it: CREATEDCPRE (the plug-in may hand back a DEVMODE
    // of its own in `replaced`; the core keeps the one it has), then the device context itself.
    HDC CreateDC(const PrinterInfo& printer, DEVMODEW* devmode, DEVMODEW*& replaced) {
        std::u16string driver = printer.driver;
        std::u16string device = printer.name;
        DOCEVENT_CREATEDCPRE create{driver.data(), device.data(), devmode, FALSE};
        Send(nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, sizeof replaced, &replaced);
        return CreateDCW(u"WINSPOOL", printer.name.c_str(), nullptr, devmode);
    }

    // As GDI does when CreateDC fails: CREATEDCPOST without a device context and no DELETEDC,
    // so that the plug-in lets go of what it made for the context at CREATEDCPRE. The events so
    // far go to `out` and the print stops with `why`.
    [[noreturn]] void CreateDCFailed(std::string& out, const std::string& why) {
        DEVMODEW* none = nullptr;
        Send(nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof none, &none);
        out += out_;
        throw HostError{why};
    }

private:
    void Report(INT event, HRESULT hr, INT result) {
        out_ += std::string("event ") + EventName(event) + "=";
        out_ += SUCCEEDED(hr) ? std::to_string(result) : "not supported (" + Hex(static_cast<uint32_t>(hr)) + ")";
        out_ += "\n";
    }

    PluginSession& session_;
    HANDLE printer_;
    std::string& out_;
    bool filtered_ = false;
    std::map<INT, bool> wanted_;
};

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

// The configuration plug-in as the core holds it while it prints: a session over the core's
// helper, and the document events sent to it (with the events it takes asked first).
struct PrintSession {
    PrintSession(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DEVMODEW* devmode)
        : helper(CreateCoreHelper(printer, devmode)),
          session(library, helper.get()),
          documentEvents(session, handle, events) {
        documentEvents.QueryFilter();
    }

    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper;
    PluginSession session;
    std::string events;  // what the plug-in answered to each event
    DocumentEvents documentEvents;
};

std::string Failure(const std::string& what, HRESULT hr) { return what + " (" + Hex(static_cast<uint32_t>(hr)) + ")"; }

}  // namespace

namespace {

std::string HexBytes(const BYTE* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// The job information's members one a line ("member N=" and the bytes), the spooler's job
// number as "job id=N"; the bytes whole when they are not members.
std::string JobInfoText(const BYTE* data, size_t size) {
    auto word = [data](size_t at) {
        DWORD value = 0;
        std::memcpy(&value, data + at, 4);
        return value;
    };
    if (size < Kwpf::kJobInfoBlobHeaderSize || word(0) != Kwpf::kJobInfoMagic) return "    " + HexBytes(data, size) + "\n";
    std::string text;
    size_t at = Kwpf::kJobInfoBlobHeaderSize;
    while (at + Kwpf::kJobInfoEntryHeaderSize <= size) {
        const DWORD id = word(at), length = word(at + 8);
        at += Kwpf::kJobInfoEntryHeaderSize;
        if (length > size - at) break;
        if (id == Kwpf::JI_JOB_ID && length == 4) {
            text += "    job id=" + std::to_string(word(at)) + "\n";
        } else {
            text += "    member " + std::to_string(id) + "=" + HexBytes(data + at, length) + "\n";
        }
        at += length;
    }
    if (at != size) text += "    rest=" + HexBytes(data + at, size - at) + "\n";
    return text;
}

// A PCL job as its rendering side gets it, one line an escape: the escape and its input, a job
// data stream item by item (its settings one "feature=option" a line).
std::string PclJobText(const std::vector<KwPlat::UniEscapeRecord>& log) {
    std::string text;
    for (const KwPlat::UniEscapeRecord& record : log) {
        text += "escape " + Hex(static_cast<uint32_t>(record.escape));
        if (static_cast<DWORD>(record.escape) != Kwpf::ESC_WRITE_JOB_DATA) {
            text += " " + HexBytes(record.input.data(), record.input.size()) + "\n";
            continue;
        }
        text += " job data\n";
        const long long walked = Kwpf::WalkJobDataStream(
            record.input.data(), record.input.size(), [&text](DWORD tag, DWORD size, const BYTE* data) {
                text += "  item " + Hex(tag);
                if (tag == Kwpf::JDS_JOB_INFO) {
                    text += "\n" + JobInfoText(data, size);
                    return;
                }
                if (tag != Kwpf::JDS_SETTINGS) {
                    text += " " + HexBytes(data, size) + "\n";
                    return;
                }
                text += "\n";
                const char* at = reinterpret_cast<const char*>(data);
                const char* end = at + size;
                while (at < end && *at) {
                    const std::string name(at, strnlen(at, static_cast<size_t>(end - at)));
                    at += name.size() + 1;
                    if (at >= end) break;
                    const std::string value(at, strnlen(at, static_cast<size_t>(end - at)));
                    at += value.size() + 1;
                    text += "    " + name + "=" + value + "\n";
                }
            });
        if (walked < 0) text += "  unreadable\n";
    }
    return text;
}

// A PCL page's size in tenths of a millimetre: the paper the Unidrv core prints on once it has
// validated the DEVMODE (A4 when it names none), turned for a landscape page.
void PclPaperTenths(IPrintCoreHelper* helper, DEVMODEW& dm, DWORD size, long& width, long& length) {
    KwPlat::ApplyCorePublicFields(helper, &dm, size);
    IPrintCoreHelperUni* uni = nullptr;
    LONG w = 0, l = 0;
    const bool known = SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&uni))) &&
                       KwPlat::GetUniJobPaper(uni, &dm, size, w, l);
    if (uni != nullptr) uni->Release();
    width = known ? w : 2100;
    length = known ? l : 2970;
    if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
}

// The PCL kind: the Unidrv core prints with GDI on the printer's device context, the page's
// drawing lands on the context's page surface, the configuration plug-in draws its overlays at
// each page end through the document events, and the stand-in Unidrv rendering plug-in answers
// the plug-in's escapes.
void PrintJobPcl(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                 const PrintRequest& request, std::string& out) {
    const std::u16string documentName =
        request.textFile.empty() ? u"Test page" : Widen(std::filesystem::path(request.textFile).filename().string());
    PrintSession plugin(library, printer, handle, devmode.dm());
    DocumentEvents& documentEvents = plugin.documentEvents;
    const DEVMODEW& dm = *devmode.dm();
    long widthTenths = 0, lengthTenths = 0;
    PclPaperTenths(plugin.helper.get(), *devmode.dm(), static_cast<DWORD>(devmode.bytes.size()), widthTenths,
                   lengthTenths);
    const int dpi = dm.dmPrintQuality > 0 ? dm.dmPrintQuality : 300;
    // The printable area: a 5 mm margin all round, as the sample's printer has.
    const int pageWidth = static_cast<int>((widthTenths - 100) * dpi / 254);
    const int pageHeight = static_cast<int>((lengthTenths - 100) * dpi / 254);
    // The core's text: a fixed-pitch face, 10 points, 60 lines a page where the page has room for
    // them (lines at least 12 points apart), fewer and shorter lines on a small page.
    const int lineHeight = std::max(pageHeight / 64, MulDiv(12, dpi, 72));
    PageRoom room;
    room.lines = std::min(kLinesPerPage, static_cast<unsigned>(std::max(1, pageHeight / lineHeight - 2)));
    room.columns = static_cast<unsigned>(std::max(1, (pageWidth - 2 * lineHeight) / MulDiv(6, dpi, 72)));
    // The test page names the paper the core prints on.
    DocumentText text(request, printer, dm, room);

    KwPlat::UniRenderSide renderSide(printer.name);
    renderSide.SetPageArea(pageWidth, pageHeight);
    renderSide.SetDevmode(devmode.bytes.data(), devmode.bytes.size());

    DEVMODEW* replaced = nullptr;
    HDC hdc = documentEvents.CreateDC(printer, devmode.dm(), replaced);
    if (!hdc) {
        documentEvents.CreateDCFailed(out, "cannot make a device context for " + Narrow(printer.name));
    }
    for (const auto& [index, value] : {std::pair{HORZRES, pageWidth}, std::pair{VERTRES, pageHeight},
                                       std::pair{LOGPIXELSX, dpi}, std::pair{LOGPIXELSY, dpi}}) {
        KwPlat::SetDeviceCaps(hdc, index, value);
    }
    // The pages are pictures only for --png: the job itself is what the rendering side was told.
    KwPlat::SetPrinterPagePictures(hdc, !request.pngFolder.empty());
    documentEvents.Send(hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof replaced, &replaced);

    DOCINFOW info{static_cast<int>(sizeof(DOCINFOW)), documentName.c_str(), nullptr, u"RAW", 0};
    DOCINFOW* infoPointer = &info;
    std::string failure;
    unsigned pages = 0;
    if (documentEvents.Send(hdc, DOCUMENTEVENT_STARTDOCPRE, sizeof infoPointer, &infoPointer) == DOCUMENTEVENT_FAILURE) {
        failure = "the configuration plug-in cancelled the document";
    } else {
        const int job = StartDocW(hdc, &info);
        if (job <= 0) {
            failure = "the document cannot start";
            documentEvents.Send(hdc, DOCUMENTEVENT_ABORTDOC);
        } else {
            DWORD jobId = static_cast<DWORD>(job);
            renderSide.SetJobId(jobId);
            documentEvents.Send(hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId);
            HFONT font = CreateFontW(-MulDiv(10, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                     0, 0, FIXED_PITCH, u"Courier New");
            std::vector<std::string> page;
            while (text.NextPage(page)) {
                ++pages;
                renderSide.SetPageNumber(pages);
                documentEvents.Send(hdc, DOCUMENTEVENT_STARTPAGE);
                StartPage(hdc);
                HGDIOBJ old = SelectObject(hdc, font);
                SetBkMode(hdc, TRANSPARENT);
                int y = lineHeight;
                for (const std::string& line : request.jobOnly ? std::vector<std::string>() : page) {
                    // The core's text files are Latin-1, as the PostScript core reads them.
                    std::u16string wide;
                    for (const char c : line) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
                    TextOutW(hdc, lineHeight, y, wide.c_str(), static_cast<int>(wide.size()));
                    y += lineHeight;
                }
                SelectObject(hdc, old);
                documentEvents.Send(hdc, DOCUMENTEVENT_ENDPAGE);
                if (!request.pngFolder.empty()) {
                    KwPlat::WindowPicture picture;
                    const std::string path = request.pngFolder + "/page-" + std::to_string(pages) + ".png";
                    std::error_code ec;
                    std::filesystem::create_directories(request.pngFolder, ec);
                    if (!KwPlat::GetPrinterPagePicture(hdc, picture) || !KwPlat::SavePicturePng(picture, path)) {
                        failure = "cannot write the page picture " + path;
                    }
                }
                EndPage(hdc);
            }
            DeleteObject(font);
            if (text.ReadFailed()) failure = "cannot read the text file " + request.textFile;
            documentEvents.Send(hdc, DOCUMENTEVENT_ENDDOCPRE);
            EndDoc(hdc);
            documentEvents.Send(hdc, DOCUMENTEVENT_ENDDOCPOST);
            out += "job=" + std::to_string(jobId) + "\n";
            out += "pages=" + std::to_string(pages) + "\n";
            out += JobSettingsReport(printer, handle, devmode);
        }
    }
    documentEvents.Send(hdc, DOCUMENTEVENT_DELETEDC);
    DeleteDC(hdc);
    out += plugin.events;
    if (request.coreLog) {
        for (const KwPlat::UniEscapeRecord& record : renderSide.Log()) {
            out += "render escape " + Hex(static_cast<uint32_t>(record.escape)) + " in=" +
                   std::to_string(record.input.size()) + " answer=" + std::to_string(record.answer) + "\n";
        }
    }
    if (request.jobInfo) out += ReportJobInfo(renderSide.Log());
    if (request.job) {
        // What the core itself puts in the job from the DEVMODE it validated: the page, the
        // resolution, the colour, the sides and the paper source.
        *request.job = "core page=" + std::to_string(widthTenths) + "x" + std::to_string(lengthTenths) +
                       " dpi=" + std::to_string(dpi) + " color=" + std::to_string(dm.dmColor) +
                       " duplex=" + std::to_string(dm.dmDuplex) + " source=" + std::to_string(dm.dmDefaultSource) +
                       " media=" + std::to_string(dm.dmMediaType) + "\n" + PclJobText(renderSide.Log());
    }
    if (!failure.empty()) throw HostError{failure};
}

// The job header's attributes by name, as the device reads them: the job-attribute lines
// ("@PJL SET JOBATTR="@NAME=VALUE"") and the PJL SET lines ("@PJL SET NAME=VALUE") before the
// language switch, the first of each name.
std::string ReportHeaderItems(std::istream& job, const std::vector<std::string>& names) {
    std::vector<std::string> header;
    std::string line;
    while (std::getline(job, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 19, "@PJL ENTER LANGUAGE") == 0) break;
        header.push_back(line);
    }
    std::string out;
    for (const std::string& name : names) {
        std::string value;
        bool found = false;
        const std::string attribute = "@PJL SET JOBATTR=\"@" + name + "=";
        const std::string set = "@PJL SET " + name + "=";
        for (const std::string& line : header) {
            if (line.compare(0, attribute.size(), attribute) == 0 && line.back() == '"') {
                value = line.substr(attribute.size(), line.size() - attribute.size() - 1);
            } else if (line.compare(0, set.size(), set) == 0) {
                value = line.substr(set.size());
            } else {
                continue;
            }
            found = true;
            break;
        }
        out += found ? "header " + name + "=" + value + "\n" : "header " + name + " absent\n";
    }
    return out;
}

// Copies what is left of `from` into `to`; false when a read or a write fails.
bool CopyStream(std::istream& from, std::ostream& to) {
    std::vector<char> block(64 * 1024);
    while (from.read(block.data(), static_cast<std::streamsize>(block.size())) || from.gcount() > 0) {
        if (!to.write(block.data(), from.gcount())) return false;
    }
    return !from.bad();
}

}  // namespace

void PrintJob(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
              const PrintRequest& request, std::string& out) {
    if (printer.core == CoreKind::Unidrv) {
        PrintJobPcl(library, printer, handle, devmode, request, out);
        return;
    }
    DocumentText text(request, printer, *devmode.dm());
    const std::u16string documentName =
        request.textFile.empty() ? u"Test page" : Widen(std::filesystem::path(request.textFile).filename().string());

    KwPlat::PSCoreSetup setup;
    setup.printerName = printer.name;
    setup.ppdPath = printer.dataFile;
    setup.devmode = devmode.bytes;
    if (!request.renderPlugin.empty()) setup.renderPluginPath = InstallRenderPlugin(request.renderPlugin);

    PrintSession plugin(library, printer, handle, devmode.dm());
    DocumentEvents& documentEvents = plugin.documentEvents;

    DEVMODEW* replaced = nullptr;
    HDC hdc = documentEvents.CreateDC(printer, devmode.dm(), replaced);
    std::unique_ptr<KwPlat::PSCoreContext> context;
    HRESULT hr = E_FAIL;
    std::string notMade;
    if (!hdc) {
        notMade = "cannot make a device context for " + Narrow(printer.name);
    } else if (FAILED(hr = KwPlat::PSCoreContext::Create(setup, context))) {
        DeleteDC(hdc);
        hdc = nullptr;
        const std::string why = KwPlat::GetLastPPDRefusal();
        notMade = Failure("the PostScript core cannot make the device context" + (why.empty() ? "" : ": " + why), hr);
    }
    if (!notMade.empty()) {
        documentEvents.CreateDCFailed(out, notMade);
    }
    documentEvents.Send(hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof replaced, &replaced);
    if (context) {
        // The text fits the paper the core prints on: no line lost at the bottom, none cut.
        PageRoom room;
        context->TextRoom(room.lines, room.columns);
        room.lines = std::min(room.lines, kLinesPerPage);
        text.SetRoom(room);
    }

    // StartDoc: the plug-in may cancel it before the job exists.
    DOCINFOW info{static_cast<int>(sizeof(DOCINFOW)), documentName.c_str(), nullptr, u"emf", 0};
    DOCINFOW* infoPointer = &info;
    std::string failure;
    if (documentEvents.Send(hdc, DOCUMENTEVENT_STARTDOCPRE, sizeof infoPointer, &infoPointer) == DOCUMENTEVENT_FAILURE) {
        failure = "the configuration plug-in cancelled the document";
    } else if (FAILED(hr = context->StartDoc(documentName)) && context->JobId() == 0) {
        failure = Failure("the document cannot start", hr);
        documentEvents.Send(hdc, DOCUMENTEVENT_ABORTDOC);
    } else {
        DWORD jobId = context->JobId();
        documentEvents.Send(hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId);
        std::vector<std::string> page;
        while (text.NextPage(page)) {
            context->StartPage([&] { documentEvents.Send(hdc, DOCUMENTEVENT_STARTPAGE); });
            context->DrawText(page);
            documentEvents.Send(hdc, DOCUMENTEVENT_ENDPAGE);
            context->EndPage();
        }
        // The end of the document happens whatever went wrong before.
        documentEvents.Send(hdc, DOCUMENTEVENT_ENDDOCPRE);
        hr = context->EndDoc();
        documentEvents.Send(hdc, DOCUMENTEVENT_ENDDOCPOST);
        out += "job=" + std::to_string(jobId) + "\n";
        out += "pages=" + std::to_string(context->PagesPrinted()) + "\n";
        out += JobSettingsReport(printer, handle, devmode);
        out += "spool file=" + Narrow(KwPlat::GetSpoolFilePath(printer.name, jobId)) + "\n";
        if (SUCCEEDED(hr) && !request.headerItems.empty()) {
            std::ifstream spool(KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer.name, jobId)), std::ios::binary);
            out += ReportHeaderItems(spool, request.headerItems);
        }
        if (SUCCEEDED(hr) && request.job) {
            std::ifstream spool(KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer.name, jobId)), std::ios::binary);
            std::ostringstream text;
            text << spool.rdbuf();
            *request.job = text.str();
        }
        if (FAILED(hr)) {
            failure = Failure("the job was not written whole", hr);
        } else if (text.ReadFailed()) {
            failure = "cannot read the text file " + request.textFile;
        } else if (!request.jobFile.empty()) {
            // Whole or not at all: a temporary file beside it, renamed over it; copied a block
            // at a time, as long jobs are large.
            std::ifstream spool(KwPlat::MapPath(KwPlat::GetSpoolFilePath(printer.name, jobId)), std::ios::binary);
            const std::string temporary = request.jobFile + ".part";
            std::ofstream job(temporary, std::ios::binary | std::ios::trunc);
            const bool written = spool && job && CopyStream(spool, job) && job.flush();
            job.close();
            std::error_code ec;
            if (!written || (std::filesystem::rename(temporary, request.jobFile, ec), ec)) {
                std::filesystem::remove(temporary, ec);
                failure = "cannot write the job file " + request.jobFile;
            }
        }
    }
    out += std::string("rendering plug-in=") +
           (request.renderPlugin.empty() ? "none" : context->PluginTakesOutput() ? "takes the output" : "loaded") +
           "\n";
    documentEvents.Send(hdc, DOCUMENTEVENT_DELETEDC);
    // The core's calls are written out only when asked for: a long job makes many.
    std::string log;
    if (request.coreLog) {
        for (const std::string& call : context->CallLog()) log += "core " + call + "\n";
    }
    context.reset();
    DeleteDC(hdc);
    out += plugin.events;
    if (request.coreLog) out += log;
    if (!failure.empty()) throw HostError{request.coreLog ? log + failure : failure};
}

}  // namespace KwHost
