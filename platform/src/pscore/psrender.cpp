// The stand-in PostScript driver core, rendering side: one printer device context with the
// rendering plug-in loaded and called as the core calls it, and the PostScript document the
// core writes through it (kwplat/pscore.h).
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/printdc.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <sstream>

#include "kernel/platform_internal.h"
#include "pscore/psrender_internal.h"

using namespace KwPlatInternal;

namespace {

constexpr size_t kPublicSize = sizeof(DEVMODEW);
constexpr DWORD kCoreSize = KwPlat::kPSCoreDevmodeExtra;
// Room for the largest DEVMODE (dmDriverExtra is a WORD), so that the buffer never moves: the
// core helper and the plug-in keep pointers into it.
constexpr size_t kDevmodeRoom = kPublicSize + 0xFFFF;

std::string HexResult(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Function pointers of another type (a hook table's entry, an export) are converted through
// void (*)(), the form the compiler accepts for such casts.
template <class To, class From>
To FunctionCast(From fn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(fn));
}

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace

namespace KwPlat {

// ---- The core's interface to the plug-in -------------------------------------------------------

class PSCoreObject;
int EscapeThrough(PSCoreContext::Impl* impl, int escape, int inputSize, const void* input, int outputSize,
                  void* output);

struct PSCoreContext::Impl {
    PSCoreSetup setup;
    // The calls as they happen, kept as numbers: the calls of every page are many, and their
    // lines are made only when someone reads the log.
    struct CallRecord {
        enum Kind : unsigned char { kLine, kCommand, kResult } kind;
        const char* name;  // kResult: the function
        DWORD point;       // kCommand: the injection point
        HRESULT hr;        // kCommand: its result
        size_t number;     // kLine: the index into lines; kCommand: bytes written; kResult: the result
    };
    std::vector<CallRecord> calls;
    std::vector<std::string> lines;
    // The lines of the calls up to `logged`, made when the log is read.
    PSCoreCallLog log;
    size_t logged = 0;
    HANDLE printer = nullptr;
    IPrintCoreHelperPS* helper = nullptr;
    PSCoreObject* core = nullptr;
    std::vector<BYTE> storage = std::vector<BYTE>(kDevmodeRoom, 0);
    std::vector<BYTE> devmodeCopy;
    DWORD pluginSize = 0;
    // The plug-in.
    HMODULE module = nullptr;
    IPrintOemPS* oem = nullptr;
    IPrintOemPS2* oem2 = nullptr;  // the same object when it is an IPrintOemPS2
    bool driverEnabled = false;
    bool pdevEnabled = false;
    bool takesOutput = false;
    bool escapesRouted = false;
    std::vector<DRVFN> hooks;
    DRVFN coreFunctions[5] = {};
    DRVENABLEDATA coreTable = {};
    DEVOBJ devobj = {};
    SURFOBJ surface = {};
    // The job.
    PSFeatureCode features;
    PSPaper paper;
    bool landscape = false;
    bool portability = false;
    int dpi = 600;
    // The layout the DEVMODE asks for: copies (collated: the whole document again; not: each
    // page again), logical pages per sheet.
    unsigned copies = 1;
    bool collate = true;
    unsigned pagesPerSheet = 1;
    // A booklet: two pages a sheet side in the order that makes a folded booklet; the pages are
    // held until the document ends, when the order is known.
    bool booklet = false;
    // Logical pages on the current sheet (0: no sheet open); whether the page in a further cell
    // still has its own graphics state open.
    unsigned onSheet = 0;
    bool cellOpen = false;
    // The document's logical pages as drawn, for what draws them again: a booklet and collated
    // copies the whole document, copies not collated the page in hand; a single copy keeps
    // none. While they are drawn again nothing more is recorded.
    struct Drawing {
        // The one-way escapes (no answer asked) sent while the page started, as the page's
        // start event sends them: the plug-in gets them again before the page is drawn again.
        std::vector<std::pair<ULONG, std::vector<BYTE>>> escapes;
        std::vector<std::vector<std::string>> texts;  // its DrawText calls
    };
    std::vector<Drawing> recorded;
    // While the page's start event runs (StartPage's events), its one-way escapes are kept for
    // the page about to start.
    bool inPageEvents = false;
    std::vector<std::pair<ULONG, std::vector<BYTE>>> pageEscapes;
    bool replaying = false;
    bool Records() const { return !replaying && (booklet || copies > 1); }
    // The PPD's job-control trailer, written after the document.
    std::string jclTrailer;
    std::u16string documentName;
    bool inDocument = false;
    bool inPage = false;
    bool coreEndedDocument = false;
    bool headerWritten = false;
    DWORD jobId = 0;
    unsigned pages = 0;
    HRESULT failure = S_OK;
    // Bytes the plug-in wrote with DrvWriteSpoolBuf during the current Command.
    size_t commandBytes = 0;
    // Written ahead of the plug-in's first bytes during the current Command (and only then).
    std::string commandLead;

    DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(storage.data()); }
    BYTE* PluginPart() { return pluginSize ? storage.data() + kPublicSize + kCoreSize : nullptr; }

    void Log(const std::string& line) {
        calls.push_back({CallRecord::kLine, nullptr, 0, S_OK, lines.size()});
        lines.push_back(line);
    }
    void LogCommand(DWORD point, HRESULT hr, size_t bytes) {
        calls.push_back({CallRecord::kCommand, nullptr, point, hr, bytes});
    }
    // "<name> -> <result>" of a DDI function.
    void LogResult(const char* name, BOOL result) {
        calls.push_back({CallRecord::kResult, name, 0, S_OK, static_cast<size_t>(result)});
    }
    const PSCoreCallLog& CallLog();
    void Fail(HRESULT hr) {
        if (SUCCEEDED(failure)) failure = hr;
    }
    PFN Hook(ULONG index) const {
        for (const DRVFN& fn : hooks) {
            if (fn.iFunc == index && fn.pfn) return fn.pfn;
        }
        return nullptr;
    }

    HRESULT Create();
    HRESULT LoadPlugin();
    HRESULT MakeDevmode();
    void ReadJobSettings();
    void Destroy();

    bool Emit(const char* bytes, size_t count);
    bool Emit(const std::string& bytes) { return Emit(bytes.data(), bytes.size()); }
    void Inject(DWORD point, const std::string& replaced = std::string());
    // The plug-in's text at `point` between `lead` and `trail`; nothing when it writes none.
    void InjectWithin(DWORD point, const std::string& lead, const std::string& trail);
    std::string Mysetup() const;
    // Where logical page `cell` of a sheet goes: the matrix from the whole sheet into its cell.
    // Several pages a sheet: the definition of mysetup that puts the page into cell `cell`.
    std::string CellMysetup(unsigned cell) const;
    // The cell's own matrix as PostScript ("[a b c d tx ty]"): the logical page's space in points,
    // where the plug-in's text at the end of the page expects to be.
    std::string CellMatrix(unsigned cell) const;
    void CellTransform(unsigned cell, double c[6]) const;
    void CloseSheet();
    // One logical page through the hooks, as the application draws it.
    void DrawRecordedPage(const Drawing& page);
    // The held pages as a booklet, each side `sideCopies` times (copies not collated).
    void DrawBooklet(unsigned sideCopies);
    HRESULT DrawLines(const std::vector<std::string>& lines);

    // The core's own DDI steps (what the plug-in's hooks call after their own step). The
    // document's comments, prolog and setup are written at the first page (or at the end of a
    // document without pages), so that what the application sends at its first page reaches
    // the setup.
    BOOL CoreStartDoc();
    void WriteHeader();
    BOOL CorePageStart();
    BOOL CorePageEnd();
    BOOL CoreEndDoc();
};

// IPrintCorePS2 of one context. It outlives the context when the plug-in keeps a reference;
// after the context is gone every call fails.
class PSCoreObject final : public IPrintCorePS2 {
public:
    explicit PSCoreObject(PSCoreContext::Impl* impl) : impl_(impl) {}
    void Detach() { impl_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return AnswerQueryInterface(static_cast<IPrintCorePS2*>(this),
                                    IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintCorePS2), ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    STDMETHODIMP DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) override {
        if (!impl_) return E_FAIL;
        if (!pdevobj || pdevobj != &impl_->devobj || !pdwResult || (!pBuffer && cbSize)) return E_INVALIDARG;
        *pdwResult = 0;
        if (cbSize == 0) return S_OK;
        if (!impl_->inDocument) return E_FAIL;
        if (!impl_->commandLead.empty()) {
            std::string lead;
            lead.swap(impl_->commandLead);
            if (!impl_->Emit(lead)) return E_FAIL;
        }
        if (!impl_->Emit(static_cast<const char*>(pBuffer), cbSize)) return E_FAIL;
        impl_->commandBytes += cbSize;
        *pdwResult = cbSize;
        return S_OK;
    }
    // The attribute and option calls of the core interface are not offered by the stand-in;
    // the plug-in reads the PPD through the core helper.
    STDMETHODIMP GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetOptionAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP EnumFeatures(PDEVOBJ, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumOptions(PDEVOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetOptions(PDEVOBJ, DWORD, PCSTR, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetOptions(PDEVOBJ, DWORD, PCSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumConstrainedOptions(PDEVOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP WhyConstrained(PDEVOBJ, DWORD, PCSTR, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }

private:
    ~PSCoreObject() = default;
    PSCoreContext::Impl* impl_;
    LONG refs_ = 1;
};

}  // namespace KwPlat

namespace {

using Impl = KwPlat::PSCoreContext::Impl;

Impl* FromSurface(SURFOBJ* pso) {
    if (!pso || !pso->dhpdev) return nullptr;
    return static_cast<Impl*>(reinterpret_cast<DEVOBJ*>(pso->dhpdev)->hEngine);
}

// The core's own functions of its hook table.
BOOL CoreDrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD) {
    Impl* impl = FromSurface(pso);
    return impl ? impl->CoreStartDoc() : FALSE;
}
BOOL CoreDrvStartPage(SURFOBJ* pso) {
    Impl* impl = FromSurface(pso);
    return impl ? impl->CorePageStart() : FALSE;
}
BOOL CoreDrvSendPage(SURFOBJ* pso) {
    Impl* impl = FromSurface(pso);
    return impl ? impl->CorePageEnd() : FALSE;
}
BOOL CoreDrvEndDoc(SURFOBJ* pso, FLONG) {
    Impl* impl = FromSurface(pso);
    return impl ? impl->CoreEndDoc() : FALSE;
}
// The core itself supports no escape.
ULONG CoreDrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

template <class Fn>
PFN AsPfn(Fn fn) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

}  // namespace

namespace KwPlat {

// ---- Making and ending the context ------------------------------------------------------------

HRESULT PSCoreContext::Impl::LoadPlugin() {
    module = LoadLibraryW(setup.renderPluginPath.c_str());
    if (!module) {
        Log("LoadLibraryW failed");
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    auto getClassObject = FunctionCast<PFN_DLLGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!getClassObject) {
        Log("no DllGetClassObject");
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    Log("DllGetClassObject " + HexResult(hr));
    if (FAILED(hr) || !factory) return FAILED(hr) ? hr : CLASS_E_CLASSNOTAVAILABLE;
    hr = factory->CreateInstance(nullptr, IID_IPrintOemPS2, reinterpret_cast<void**>(&oem2));
    if (SUCCEEDED(hr) && oem2) {
        oem = oem2;
        Log("CreateInstance IPrintOemPS2");
    } else {
        oem2 = nullptr;
        hr = factory->CreateInstance(nullptr, IID_IPrintOemPS, reinterpret_cast<void**>(&oem));
        Log("CreateInstance IPrintOemPS " + HexResult(hr));
    }
    factory->Release();
    if (FAILED(hr) || !oem) {
        oem = nullptr;
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }

    DWORD values[6] = {};
    for (DWORD mode : {OEMGI_GETSIGNATURE, OEMGI_GETINTERFACEVERSION, OEMGI_GETVERSION,
                       OEMGI_GETREQUESTEDHELPERINTERFACES}) {
        DWORD needed = 0;
        hr = oem->GetInfo(mode, &values[mode], sizeof(DWORD), &needed);
        Log("GetInfo " + std::to_string(mode) + " " + HexResult(hr));
        if (mode == OEMGI_GETSIGNATURE && FAILED(hr)) return E_FAIL;
        if (FAILED(hr)) values[mode] = 0;
    }
    if (values[OEMGI_GETREQUESTEDHELPERINTERFACES] & OEMPUBLISH_IPRINTCOREHELPER) {
        Log("PublishDriverInterface helper " + HexResult(oem->PublishDriverInterface(helper)));
    }
    Log("PublishDriverInterface core " + HexResult(oem->PublishDriverInterface(core)));
    return S_OK;
}

HRESULT PSCoreContext::Impl::MakeDevmode() {
    DEVMODEW* dm = Dm();
    if (!oem) return S_OK;
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    param.hModule = reinterpret_cast<HANDLE>(module);
    HRESULT hr = oem->DevMode(OEMDM_SIZE, &param);
    Log("DevMode size " + HexResult(hr));
    if (FAILED(hr) || param.cbBufSize == 0) return S_OK;  // the plug-in keeps no private part
    if (param.cbBufSize > 0xFFFF - kCoreSize) return E_FAIL;
    pluginSize = param.cbBufSize;

    // The input's own part, when it has one behind the core's part (the given DEVMODE was
    // checked to hold all the bytes it claims).
    const DEVMODEW* given = reinterpret_cast<const DEVMODEW*>(setup.devmode.data());
    const bool hasPart = !setup.devmode.empty() && given->dmDriverExtra > kCoreSize;

    // The plug-in builds its default over the core's DEVMODE as it stands (its extra bytes are
    // the core's part alone); its part is counted in once it is made.
    param = OEMDMPARAM{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    param.hModule = reinterpret_cast<HANDLE>(module);
    param.pPublicDMIn = dm;
    param.pPublicDMOut = dm;
    param.pOEMDMOut = PluginPart();
    param.cbBufSize = pluginSize;
    hr = oem->DevMode(OEMDM_DEFAULT, &param);
    Log("DevMode default " + HexResult(hr));
    dm->dmDriverExtra = static_cast<WORD>(kCoreSize + pluginSize);
    if (hasPart) {
        // The merge gets the input DEVMODE whole, with the plug-in's part where it lies in it: a
        // plug-in bounds its part by the DEVMODE's own sizes, so a copy of the public fields
        // alone (still claiming the private bytes) would make it read another block's bounds.
        std::vector<BYTE> input(setup.devmode.begin(), setup.devmode.begin() + kPublicSize + given->dmDriverExtra);
        BYTE* part = input.data() + kPublicSize + kCoreSize;
        const size_t partSize = input.size() - kPublicSize - kCoreSize;
        param = OEMDMPARAM{};
        param.cbSize = sizeof param;
        param.hPrinter = printer;
        param.hModule = reinterpret_cast<HANDLE>(module);
        param.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
        param.pPublicDMOut = dm;
        param.pOEMDMIn = part;
        param.pOEMDMOut = PluginPart();
        param.cbBufSize = pluginSize;
        hr = oem->DevMode(OEMDM_MERGE, &param);
        Log("DevMode merge " + HexResult(hr));
        // A plug-in that cannot merge its own part of the same size keeps it as it came.
        if (FAILED(hr) && partSize == pluginSize) std::memcpy(PluginPart(), part, pluginSize);
    }
    return S_OK;
}

void PSCoreContext::Impl::ReadJobSettings() {
    features.Open(MapPath(setup.ppdPath));
    PCSTR* names = nullptr;
    DWORD count = 0;
    std::string customSize;
    PCSTR custom = nullptr;
    if (SUCCEEDED(helper->GetOption(nullptr, 0, "%CustomPageSize", &custom)) && custom) customSize = custom;
    if (SUCCEEDED(helper->EnumFeatures(&names, &count))) {
        for (DWORD i = 0; i < count; ++i) {
            PCSTR option = nullptr;
            if (!names[i] || names[i][0] == '%' || FAILED(helper->GetOption(nullptr, 0, names[i], &option)) || !option) {
                continue;
            }
            features.Mark(names[i], option, customSize);
        }
    }
    PCSTR format = nullptr;
    portability = SUCCEEDED(helper->GetOption(nullptr, 0, "%OutputFormat", &format)) && format &&
                  std::strcmp(format, "Portability") == 0;
    features.Paper(paper);
    // The validated DEVMODE names the paper's size too (tenths of a millimetre), as the core's
    // own does for every paper it prints on.
    Dm()->dmPaperWidth = static_cast<short>(std::lround(paper.width * 254.0 / 72.0));
    Dm()->dmPaperLength = static_cast<short>(std::lround(paper.height * 254.0 / 72.0));
    landscape = Dm()->dmOrientation == DMORIENT_LANDSCAPE;
    dpi = Dm()->dmPrintQuality > 0 ? Dm()->dmPrintQuality : 600;
    // Copies and collation as the DEVMODE asks, within what a job sensibly holds.
    constexpr short kMostCopies = 999;
    const DEVMODEW* dm = Dm();
    copies = (dm->dmFields & DM_COPIES) != 0 && dm->dmCopies > 1 ? static_cast<unsigned>(std::min(dm->dmCopies, kMostCopies)) : 1;
    collate = (dm->dmFields & DM_COLLATE) == 0 || dm->dmCollate != DMCOLLATE_FALSE;
    PCSTR perSheet = nullptr;
    pagesPerSheet = 1;
    booklet = false;
    if (SUCCEEDED(helper->GetOption(nullptr, 0, "%PagePerSheet", &perSheet)) && perSheet) {
        const int n = std::atoi(perSheet);
        if (n == 2 || n == 4 || n == 6 || n == 8 || n == 9 || n == 16 || n == 32) pagesPerSheet = static_cast<unsigned>(n);
        booklet = std::strcmp(perSheet, "Booklet") == 0;
        if (booklet) pagesPerSheet = 2;
    }
    // A booklet is folded along the middle of the sheet, across its long side: its sheets turn on
    // the short edge, whatever two-sided printing the job asked for, or the backs come out upside
    // down. A printer without its duplex unit prints the booklet's sides one a sheet.
    PCSTR duplexUnit = nullptr;
    if (booklet && !(SUCCEEDED(helper->GetOption(nullptr, 0, "DuplexUnit", &duplexUnit)) && duplexUnit &&
                     std::strcmp(duplexUnit, "False") == 0)) {
        features.Mark("Duplex", "DuplexTumble", customSize);
    }
    jclTrailer = features.JclTrailer();
}

void PSCoreContext::Impl::CellTransform(unsigned cell, double c[6]) const {
    // Two, six, eight and thirty-two pages a sheet lie turned (their cells are wider than high); the
    // others keep the sheet's direction. Cells fill the sheet row by row from the top left.
    const bool turned = pagesPerSheet == 2 || pagesPerSheet == 6 || pagesPerSheet == 8 || pagesPerSheet == 32;
    const unsigned columns = pagesPerSheet == 2                                              ? 1
                             : pagesPerSheet == 4 || pagesPerSheet == 6 || pagesPerSheet == 8 ? 2
                             : pagesPerSheet == 9                                            ? 3
                                                                                             : 4;
    const unsigned rows = pagesPerSheet / columns;
    const double w = paper.width, h = paper.height;
    const double cw = w / columns, ch = h / rows;
    // Cells follow the pages' reading order: for landscape pages (their top at the sheet's left
    // edge, their lines running up the sheet) row by row of the turned sheet.
    unsigned column = cell % columns, row = cell / columns;
    if (landscape && !turned) {
        column = cell / rows;
        row = rows - 1 - cell % rows;
    }
    const double x0 = cw * column, y0 = h - ch * (row + 1);
    // The cell's matrix, from the whole sheet into the cell.
    if (turned) {
        // Turned clockwise: the page's top faces the sheet's right edge.
        const double scale = std::min(cw / h, ch / w);
        const double cell6[6] = {0, -scale, scale, 0, x0 + (cw - scale * h) / 2, y0 + (ch + scale * w) / 2};
        std::copy(cell6, cell6 + 6, c);
    } else {
        const double scale = std::min(cw / w, ch / h);
        const double cell6[6] = {scale, 0, 0, scale, x0 + (cw - scale * w) / 2, y0 + (ch - scale * h) / 2};
        std::copy(cell6, cell6 + 6, c);
    }
}

namespace {

std::string MatrixText(const double values[6]) {
    std::string text = "[";
    for (int i = 0; i < 6; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", std::fabs(values[i]) < 1e-9 ? 0.0 : values[i]);
        if (i) text += ' ';
        text += number;
    }
    return text + "]";
}

}  // namespace

std::string PSCoreContext::Impl::CellMatrix(unsigned cell) const {
    double c[6];
    CellTransform(cell, c);
    // A booklet's (and eight or thirty-two pages') landscape page is given upright in its cell,
    // its x axis along the page's long side: the page's space turned a quarter onto the portrait
    // one ([0 1 -1 0 width 0]) ahead of the cell's.
    if (landscape && (booklet || pagesPerSheet == 8 || pagesPerSheet == 32)) {
        const double r[6] = {0, 1, -1, 0, paper.width, 0};
        const double product[6] = {r[0] * c[0] + r[1] * c[2],        r[0] * c[1] + r[1] * c[3],
                                   r[2] * c[0] + r[3] * c[2],        r[2] * c[1] + r[3] * c[3],
                                   r[4] * c[0] + r[5] * c[2] + c[4], r[4] * c[1] + r[5] * c[3] + c[5]};
        return MatrixText(product);
    }
    return MatrixText(c);
}

std::string PSCoreContext::Impl::CellMysetup(unsigned cell) const {
    double c[6];
    CellTransform(cell, c);
    // The page's own matrix (device dots, origin at the top left of the turned or upright page),
    // then the cell's: the page's mysetup for this cell.
    const double s = 72.0 / dpi;
    const double m[6] = {landscape ? 0 : s, landscape ? s : 0, landscape ? s : 0, landscape ? 0 : -s, 0,
                         landscape ? 0 : paper.height};
    const double product[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                               m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                               m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    return "/mysetup" + MatrixText(product) + "def\r\n";
}

HRESULT PSCoreContext::Impl::Create() {
    if (setup.printerName.empty() || setup.ppdPath.empty()) return E_INVALIDARG;
    // The DEVMODE: the given one (a whole public part and the core's part), else the core's
    // defaults.
    DEVMODEW* dm = Dm();
    if (!setup.devmode.empty()) {
        const auto* given = reinterpret_cast<const DEVMODEW*>(setup.devmode.data());
        WORD coreSize = 0;
        if (setup.devmode.size() < kPublicSize + kCoreSize || given->dmSize != kPublicSize ||
            given->dmDriverExtra < kCoreSize || setup.devmode.size() < kPublicSize + given->dmDriverExtra) {
            return E_INVALIDARG;
        }
        std::memcpy(&coreSize, setup.devmode.data() + kPublicSize + kPSCoreSizeOffset, sizeof coreSize);
        if (coreSize != kCoreSize) return E_INVALIDARG;
        std::memcpy(storage.data(), setup.devmode.data(), kPublicSize + kCoreSize);
    } else {
        dm->dmSize = kPublicSize;
    }
    dm->dmDriverExtra = kCoreSize;

    std::u16string name = setup.printerName;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        printer = nullptr;
        return LastErrorResult();
    }
    HRESULT hr = CreatePSCoreHelper(setup.ppdPath, dm, &helper);
    if (FAILED(hr)) {
        helper = nullptr;
        Log("the PPD is refused: " + GetLastPPDRefusal());
        return hr;
    }
    // The core validates the DEVMODE it is given: the public fields choose its options.
    if (!setup.devmode.empty()) ApplyCorePublicFields(helper, dm, kPublicSize + kCoreSize);
    if (setup.devmode.empty() && !InitCoreDevmode(helper, dm, kPublicSize + kCoreSize, setup.printerName)) {
        return E_FAIL;
    }
    core = new PSCoreObject(this);

    devobj.dwSize = sizeof devobj;
    devobj.hEngine = this;
    devobj.hPrinter = printer;
    devobj.pPublicDM = dm;
    surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
    coreFunctions[0] = {INDEX_DrvStartDoc, AsPfn(&CoreDrvStartDoc)};
    coreFunctions[1] = {INDEX_DrvEndDoc, AsPfn(&CoreDrvEndDoc)};
    coreFunctions[2] = {INDEX_DrvStartPage, AsPfn(&CoreDrvStartPage)};
    coreFunctions[3] = {INDEX_DrvSendPage, AsPfn(&CoreDrvSendPage)};
    coreFunctions[4] = {INDEX_DrvEscape, AsPfn(&CoreDrvEscape)};
    coreTable = {PRINTER_OEMINTF_VERSION, 5, coreFunctions};

    if (!setup.renderPluginPath.empty()) {
        hr = LoadPlugin();
        if (FAILED(hr)) return hr;
        hr = MakeDevmode();
        if (FAILED(hr)) return hr;
        DRVENABLEDATA ded{};
        hr = oem->EnableDriver(PRINTER_OEMINTF_VERSION, sizeof ded, &ded);
        Log("EnableDriver " + HexResult(hr));
        if (FAILED(hr)) return E_FAIL;
        driverEnabled = true;
        for (ULONG i = 0; ded.pdrvfn && i < ded.c; ++i) hooks.push_back(ded.pdrvfn[i]);
    }
    devobj.hOEM = reinterpret_cast<HANDLE>(module);
    devobj.pOEMDM = PluginPart();
    ReadJobSettings();

    if (oem) {
        // The imageable area of the paper, in micrometres from the top left corner.
        auto microns = [](double points) { return static_cast<LONG>(std::lround(points * 25400.0 / 72.0)); };
        PDEV_ADJUST_PAPER_MARGIN margin{};
        margin.rcImageableArea = {microns(paper.left), microns(paper.height - paper.top), microns(paper.right),
                                  microns(paper.height - paper.bottom)};
        if (oem2) {
            BOOL done = FALSE;
            hr = oem2->GetPDEVAdjustment(&devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margin, sizeof margin, &done);
            Log("GetPDEVAdjustment 1 " + HexResult(hr));
            if (SUCCEEDED(hr) && done) {
                const RECTL& r = margin.rcImageableArea;
                paper.left = r.left * 72.0 / 25400.0;
                paper.right = r.right * 72.0 / 25400.0;
                paper.top = paper.height - r.top * 72.0 / 25400.0;
                paper.bottom = paper.height - r.bottom * 72.0 / 25400.0;
            }
        }
        std::u16string printerName = setup.printerName;
        PDEVOEM pdev = nullptr;
        hr = oem->EnablePDEV(&devobj, printerName.data(), 0, nullptr, 0, nullptr, 0, nullptr, &coreTable, &pdev);
        Log("EnablePDEV " + HexResult(hr));
        if (FAILED(hr)) return E_FAIL;
        pdevEnabled = true;
        devobj.pdevOEM = pdev;
        if (oem2) {
            DWORD written = 0;
            hr = oem2->WritePrinter(&devobj, nullptr, 0, &written);
            takesOutput = hr == S_OK;
            Log(std::string("WritePrinter probe ") + HexResult(hr));
        }
    }
    // ExtEscape on a context of this printer reaches the plug-in's escape hook through the core.
    SetEscapeHandler(setup.printerName, [this](HDC__*, const std::u16string&, int escape, int inputSize,
                                               const void* input, int outputSize, void* output) {
        return EscapeThrough(this, escape, inputSize, input, outputSize, output);
    });
    escapesRouted = true;
    return S_OK;
}

void PSCoreContext::Impl::Destroy() {
    if (escapesRouted) SetEscapeHandler(setup.printerName, nullptr);
    if (oem) {
        if (pdevEnabled) Log("DisablePDEV " + HexResult(oem->DisablePDEV(&devobj)));
        if (driverEnabled) Log("DisableDriver " + HexResult(oem->DisableDriver()));
        oem->Release();
        oem = oem2 = nullptr;
    }
    if (core) {
        core->Detach();
        core->Release();
        core = nullptr;
    }
    if (helper) {
        helper->Release();
        helper = nullptr;
    }
    if (printer) {
        ClosePrinter(printer);
        printer = nullptr;
    }
    if (module) {
        // A plug-in that still has objects alive stays loaded.
        auto canUnload = FunctionCast<PFN_DLLCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        if (!canUnload || canUnload() == S_OK) FreeLibrary(module);
        module = nullptr;
    }
}

// ---- Output ---------------------------------------------------------------------------------

bool PSCoreContext::Impl::Emit(const char* bytes, size_t count) {
    if (count == 0) return true;
    DWORD written = 0;
    const auto size = static_cast<DWORD>(count);
    if (takesOutput) {
        const HRESULT hr = oem2->WritePrinter(&devobj, const_cast<char*>(bytes), size, &written);
        if (FAILED(hr) || written != size) {
            Log("WritePrinter " + HexResult(hr) + " wrote " + std::to_string(written) + " of " + std::to_string(size));
            Fail(FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
            return false;
        }
        return true;
    }
    if (!::WritePrinter(printer, const_cast<char*>(bytes), size, &written) || written != size) {
        Fail(LastErrorResult());
        return false;
    }
    return true;
}

void PSCoreContext::Impl::Inject(DWORD point, const std::string& replaced) {
    if (!oem) {
        Emit(replaced);
        return;
    }
    commandBytes = 0;
    DWORD result = 0;
    const HRESULT hr = oem->Command(&devobj, point, nullptr, 0, &result);
    LogCommand(point, hr, commandBytes);
    // At a point that stands for one of the core's comments, the plug-in's text replaces it.
    if (commandBytes == 0) Emit(replaced);
}

void PSCoreContext::Impl::InjectWithin(DWORD point, const std::string& lead, const std::string& trail) {
    commandLead = lead;
    Inject(point);
    commandLead.clear();
    if (oem && commandBytes > 0) Emit(trail);
}

std::string PSCoreContext::Impl::Mysetup() const {
    // Device dots with the origin at the top left of the (possibly turned) page, y downwards.
    const std::string scale = "72 " + std::to_string(dpi) + " div";
    if (landscape) return "/mysetup[0 " + scale + " " + scale + " 0 0 0]def\r\n";
    return "/mysetup[" + scale + " 0 0 " + scale + " neg 0 " + PSNumber(paper.height) + "]def\r\n";
}

BOOL PSCoreContext::Impl::CoreStartDoc() {
    const bool ok = SUCCEEDED(failure);
    headerWritten = false;
    Inject(PSINJECT_BEGINSTREAM);
    return ok && SUCCEEDED(failure) ? TRUE : FALSE;
}

void PSCoreContext::Impl::WriteHeader() {
    headerWritten = true;
    const std::string box = "0 0 " + std::to_string(std::lround(paper.width)) + " " +
                            std::to_string(std::lround(paper.height));
    WCHAR user[257] = {};
    DWORD userSize = 257;
    if (!GetUserNameW(user, &userSize)) user[0] = 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char date[48];
    std::snprintf(date, sizeof date, "D:%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);

    // A printer with job control gets its JCL ahead of the document: the PPD's begin, the JCL
    // options of the job and the switch to PostScript.
    Emit(features.JclHeader());
    Inject(PSINJECT_PSADOBE);
    Emit("%!PS-Adobe-3.0\r\n%%Title: " + DscText(documentName) + "\r\n%%Creator: KW PostScript core\r\n" +
         "%%CreationDate: " + date + "\r\n%%For: " + DscText(user) + "\r\n");
    Inject(PSINJECT_BOUNDINGBOX, "%%BoundingBox: " + box + "\r\n");
    Emit("%%DocumentNeededResources: font Courier\r\n");
    Inject(PSINJECT_DOCNEEDEDRES);
    Emit("%%DocumentSuppliedResources: procset KwCoreProcs 1.0 0\r\n");
    Inject(PSINJECT_DOCSUPPLIEDRES);
    Inject(PSINJECT_DOCUMENTPROCESSCOLORS, "%%DocumentProcessColors: Black\r\n");
    Inject(PSINJECT_PAGESATEND, "%%Pages: (atend)\r\n");
    Inject(PSINJECT_PAGEORDER, "%%PageOrder: Ascend\r\n");
    Inject(PSINJECT_ORIENTATION, landscape ? "%%Orientation: Landscape\r\n" : "%%Orientation: Portrait\r\n");
    Emit("%%LanguageLevel: 2\r\n");
    Inject(PSINJECT_COMMENTS);
    Emit("%%EndComments\r\n%%BeginDefaults\r\n");
    Inject(PSINJECT_BEGINDEFAULTS);
    Emit("%%PageBoundingBox: " + box + "\r\n");
    Inject(PSINJECT_ENDDEFAULTS);
    Emit("%%EndDefaults\r\n%%BeginProlog\r\n");
    Inject(PSINJECT_BEGINPROLOG);
    Emit(std::string("%%BeginResource: procset KwCoreProcs 1.0 0\r\n") + CoreProcSet() + "%%EndResource\r\n" +
         features.Section("prolog"));
    Inject(PSINJECT_ENDPROLOG);
    Emit("%%EndProlog\r\n%%BeginSetup\r\n");
    Inject(PSINJECT_BEGINSETUP);
    const double fontSize = 10.0 * dpi / 72.0;
    Emit(features.Section("document") + Mysetup() + "/KwTextFont/Courier-KwLatin1 findfont[" + PSNumber(fontSize) +
         " 0 0 " + PSNumber(fontSize) + " neg 0 0]makefont def\r\n");
    Inject(PSINJECT_ENDSETUP);
    Emit("%%EndSetup\r\n");
}

BOOL PSCoreContext::Impl::CorePageStart() {
    const bool ok = SUCCEEDED(failure);
    if (!headerWritten) WriteHeader();
    if (pagesPerSheet > 1 && onSheet > 0) {
        // A further page on the open sheet: only its place changes. It is a page of its own to
        // the plug-in, which gets its page setup points as on the sheet's first page.
        Inject(PSINJECT_BEGINPAGESETUP);
        Emit("gsave KwSheetBase setmatrix " + CellMysetup(onSheet) + "mysetup concat colspRefresh\r\n");
        Inject(PSINJECT_ENDPAGESETUP);
        Emit("KwTextFont setfont\r\n");
        ++onSheet;
        cellOpen = true;
        return ok && SUCCEEDED(failure) ? TRUE : FALSE;
    }
    ++pages;
    onSheet = 1;
    const std::string number = std::to_string(pages);
    const std::string box = "0 0 " + std::to_string(std::lround(paper.width)) + " " +
                            std::to_string(std::lround(paper.height));
    Inject(PSINJECT_PAGENUMBER, "%%Page: " + number + " " + number + "\r\n");
    Inject(PSINJECT_PAGEBBOX, "%%PageBoundingBox: " + box + "\r\n");
    Inject(PSINJECT_PLATECOLOR);
    Inject(PSINJECT_ENDPAGECOMMENTS);
    Emit("%%EndPageComments\r\n%%BeginPageSetup\r\n");
    Inject(PSINJECT_BEGINPAGESETUP);
    // Several pages a sheet: mysetup puts each page into its cell, so that what redoes the page
    // setup (a plug-in turning the sheet) keeps the cell; the sheet's own matrix is kept for the
    // further cells.
    Emit(features.Section("page") + (pagesPerSheet > 1 ? CellMysetup(0) : std::string()) + "startpage\r\n");
    if (portability) {
        Emit("gsave\r\n");
        Inject(PSINJECT_VMSAVE);
        Emit("userdict begin/pagesave save def end mysetup concat colspRefresh\r\n");
    } else {
        Emit("gsave mysetup concat colspRefresh\r\n");
    }
    Inject(PSINJECT_ENDPAGESETUP);
    Emit("%%EndPageSetup\r\n" +
         std::string(pagesPerSheet > 1
                         ? "/KwSheetBase mysetup matrix invertmatrix matrix currentmatrix matrix concatmatrix def\r\n"
                         : "") +
         "KwTextFont setfont\r\n");
    cellOpen = true;
    return ok && SUCCEEDED(failure) ? TRUE : FALSE;
}

BOOL PSCoreContext::Impl::CorePageEnd() {
    const bool ok = SUCCEEDED(failure);
    // Several pages a sheet: each page closes its own state, and what the plug-in puts at the end
    // of a page lands in that page's cell, in the page's space in points (outside the content's
    // mysetup), on every page of the sheet alike. The sheet is shown when its last cell is drawn
    // (or at the end of the document).
    if (pagesPerSheet > 1 && onSheet > 0) {
        if (cellOpen) Emit("grestore\r\n");
        cellOpen = false;
        InjectWithin(PSINJECT_SHOWPAGE, "gsave KwSheetBase setmatrix " + CellMatrix(onSheet - 1) + " concat\r\n",
                     "grestore\r\n");
        if (onSheet < pagesPerSheet) return ok && SUCCEEDED(failure) ? TRUE : FALSE;
    }
    CloseSheet();
    return ok && SUCCEEDED(failure) ? TRUE : FALSE;
}

void PSCoreContext::Impl::CloseSheet() {
    if (onSheet == 0) return;
    // One page a sheet (or a sheet of the portable format): the close expects the page's state
    // open, and a sheet left with room opens it again. Several pages a sheet otherwise: every page
    // closed its own state, and the sheet only ends.
    const bool pageState = cellOpen || portability || pagesPerSheet <= 1;
    if (!cellOpen && pageState) Emit("gsave\r\n");
    onSheet = 0;
    cellOpen = false;
    // Several pages a sheet: each page had its end-of-page point in its own cell.
    if (pagesPerSheet <= 1) Inject(PSINJECT_SHOWPAGE);
    if (portability) {
        Emit("userdict pagesave restore\r\n");
        Inject(PSINJECT_VMRESTORE);
    }
    Emit(std::string(pageState ? "grestore\r\n" : "") + "endpage\r\n%%PageTrailer\r\n");
    Inject(PSINJECT_PAGETRAILER);
}

BOOL PSCoreContext::Impl::CoreEndDoc() {
    const bool ok = SUCCEEDED(failure);
    coreEndedDocument = true;
    if (!headerWritten) WriteHeader();
    CloseSheet();
    Emit("%%Trailer\r\n");
    Inject(PSINJECT_TRAILER);
    Inject(PSINJECT_PAGES, "%%Pages: " + std::to_string(pages) + "\r\n");
    Inject(PSINJECT_DOCUMENTPROCESSCOLORSATEND);
    Emit("%%EOF\r\n");
    Inject(PSINJECT_EOF);
    Inject(PSINJECT_ENDSTREAM);
    Emit(jclTrailer);
    return ok && SUCCEEDED(failure) ? TRUE : FALSE;
}

int EscapeThrough(PSCoreContext::Impl* impl, int escape, int inputSize, const void* input, int outputSize,
                  void* output) {
    if (impl->inPageEvents && outputSize <= 0 && inputSize >= 0) {
        const auto* bytes = static_cast<const BYTE*>(input);
        impl->pageEscapes.emplace_back(static_cast<ULONG>(escape),
                                       bytes ? std::vector<BYTE>(bytes, bytes + inputSize) : std::vector<BYTE>());
    }
    auto fn = FunctionCast<PFN_DrvEscape>(impl->Hook(INDEX_DrvEscape));
    if (!fn) fn = &CoreDrvEscape;
    const ULONG answer = fn(&impl->surface, static_cast<ULONG>(escape), static_cast<ULONG>(inputSize),
                            const_cast<void*>(input), static_cast<ULONG>(outputSize), output);
    impl->Log("DrvEscape " + std::to_string(escape) + " -> " + std::to_string(static_cast<int>(answer)));
    return static_cast<int>(answer);
}

// ---- The context ------------------------------------------------------------------------------

PSCoreContext::PSCoreContext() : impl_(std::make_unique<Impl>()) {}

PSCoreContext::~PSCoreContext() {
    if (impl_->inDocument) EndDoc();
    impl_->Destroy();
}

HRESULT PSCoreContext::Create(const PSCoreSetup& setup, std::unique_ptr<PSCoreContext>& context) {
    context.reset();
    std::unique_ptr<PSCoreContext> made(new PSCoreContext());
    made->impl_->setup = setup;
    const HRESULT hr = made->impl_->Create();
    if (FAILED(hr)) return hr;  // the destructor undoes what was made
    context = std::move(made);
    return S_OK;
}

int PSCoreContext::Escape(ULONG escape, ULONG inputSize, const void* input, ULONG outputSize, void* output) {
    return EscapeThrough(impl_.get(), static_cast<int>(escape), static_cast<int>(inputSize), input,
                         static_cast<int>(outputSize), output);
}

HRESULT PSCoreContext::StartDoc(const std::u16string& documentName) {
    Impl& d = *impl_;
    if (d.inDocument) return E_UNEXPECTED;
    std::u16string name = documentName;
    std::u16string datatype = u"RAW";
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    d.jobId = StartDocPrinterW(d.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (d.jobId == 0) return LastErrorResult();
    d.documentName = documentName;
    d.inDocument = true;
    d.inPage = false;
    d.coreEndedDocument = false;
    d.pages = 0;
    d.failure = S_OK;
    auto fn = FunctionCast<PFN_DrvStartDoc>(d.Hook(INDEX_DrvStartDoc));
    if (!fn) fn = &CoreDrvStartDoc;
    const BOOL ok = fn(&d.surface, name.data(), d.jobId);
    d.LogResult("DrvStartDoc", ok);
    if (!ok && SUCCEEDED(d.failure)) {
        // The document did not start: no end of document follows, the job goes away.
        d.inDocument = false;
        AbortPrinter(d.printer);
        d.jobId = 0;
        return E_FAIL;
    }
    return d.failure;
}

HRESULT PSCoreContext::StartPage(const std::function<void()>& pageEvents) {
    Impl& d = *impl_;
    if (!d.inDocument || d.inPage) return E_UNEXPECTED;
    if (pageEvents) {
        d.inPageEvents = d.Records();
        d.pageEscapes.clear();
        pageEvents();
        d.inPageEvents = false;
    }
    d.inPage = true;
    if (d.Records()) {
        if (!d.booklet && !d.collate) d.recorded.clear();
        d.recorded.emplace_back();
        d.recorded.back().escapes = std::move(d.pageEscapes);
        d.pageEscapes.clear();
    }
    // A booklet's pages wait for the end of the document.
    if (d.booklet) return d.failure;
    StartPagePrinter(d.printer);
    auto fn = FunctionCast<PFN_DrvStartPage>(d.Hook(INDEX_DrvStartPage));
    if (!fn) fn = &CoreDrvStartPage;
    const BOOL ok = fn(&d.surface);
    d.LogResult("DrvStartPage", ok);
    if (!ok) d.Fail(E_FAIL);
    return ok ? d.failure : E_FAIL;
}

HRESULT PSCoreContext::DrawText(const std::vector<std::string>& lines) {
    Impl& d = *impl_;
    if (!d.inPage) return E_UNEXPECTED;
    if (d.Records()) d.recorded.back().texts.push_back(lines);
    if (d.booklet) return d.failure;
    return d.DrawLines(lines);
}

HRESULT PSCoreContext::Impl::DrawLines(const std::vector<std::string>& lines) {
    Impl& d = *this;
    const double dots = d.dpi / 72.0;
    // The page's margins in points, turned with the page.
    const double left = d.landscape ? d.paper.bottom : d.paper.left;
    const double top = d.landscape ? d.paper.left : d.paper.height - d.paper.top;
    const double bottom = d.landscape ? d.paper.width - d.paper.right : d.paper.bottom;
    const double height = d.landscape ? d.paper.width : d.paper.height;
    const long x = std::lround((left + 18) * dots);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double baseline = top + 28 + 12.0 * static_cast<double>(i);
        if (baseline > height - bottom - 4) break;
        if (lines[i].empty()) continue;
        text += std::to_string(x) + " " + std::to_string(std::lround(baseline * dots)) + " M(" +
                EscapePSString(lines[i]) + ")S\r\n";
    }
    return d.Emit(text) ? S_OK : d.failure;
}

HRESULT PSCoreContext::EndPage() {
    Impl& d = *impl_;
    if (!d.inPage) return E_UNEXPECTED;
    d.inPage = false;
    if (d.booklet) return d.failure;
    auto fn = FunctionCast<PFN_DrvSendPage>(d.Hook(INDEX_DrvSendPage));
    if (!fn) fn = &CoreDrvSendPage;
    const BOOL ok = fn(&d.surface);
    d.LogResult("DrvSendPage", ok);
    EndPagePrinter(d.printer);
    if (!ok) d.Fail(E_FAIL);
    // Copies not collated: the page again, right after itself.
    if (d.Records() && !d.collate) {
        d.replaying = true;
        for (unsigned copy = 1; copy < d.copies; ++copy) d.DrawRecordedPage(d.recorded.back());
        d.replaying = false;
    }
    return ok ? d.failure : E_FAIL;
}

void PSCoreContext::Impl::DrawBooklet(unsigned sideCopies) {
    // Sheets folded in the middle: the pages, filled up to a multiple of four with blank ones,
    // go two a side, the outermost pair first: side 1 holds the last page and the first, side 2
    // the second and the one before the last, and so on (left page first).
    const size_t count = recorded.size();
    const size_t total = (count + 3) / 4 * 4;
    const Drawing blank;
    const auto page = [&](size_t number) -> const Drawing& { return number <= count ? recorded[number - 1] : blank; };
    for (size_t side = 0; side < total / 2; ++side) {
        const size_t outer = total - side, inner = side + 1;
        const size_t left = side % 2 == 0 ? outer : inner, right = side % 2 == 0 ? inner : outer;
        for (unsigned copy = 0; copy < sideCopies; ++copy) {
            DrawRecordedPage(page(left));
            DrawRecordedPage(page(right));
        }
    }
}

void PSCoreContext::Impl::DrawRecordedPage(const Drawing& page) {
    // What the page's start event told the plug-in, told again for this drawing of the page.
    for (const auto& [escape, input] : page.escapes) {
        EscapeThrough(this, static_cast<int>(escape), static_cast<int>(input.size()),
                      input.empty() ? nullptr : input.data(), 0, nullptr);
    }
    inPage = true;
    StartPagePrinter(printer);
    auto start = FunctionCast<PFN_DrvStartPage>(Hook(INDEX_DrvStartPage));
    if (!start) start = &CoreDrvStartPage;
    if (!start(&surface)) Fail(E_FAIL);
    for (const auto& lines : page.texts) DrawLines(lines);
    inPage = false;
    auto send = FunctionCast<PFN_DrvSendPage>(Hook(INDEX_DrvSendPage));
    if (!send) send = &CoreDrvSendPage;
    if (!send(&surface)) Fail(E_FAIL);
    EndPagePrinter(printer);
}

HRESULT PSCoreContext::EndDoc() {
    Impl& d = *impl_;
    if (!d.inDocument) return E_UNEXPECTED;
    if (d.inPage) EndPage();
    if (d.booklet) {
        // Collated copies: the whole booklet again; not collated: each side again.
        d.replaying = true;
        for (unsigned copy = 0; copy < (d.collate ? d.copies : 1); ++copy) {
            d.CloseSheet();
            d.DrawBooklet(d.collate ? 1 : d.copies);
        }
        d.replaying = false;
    } else if (d.collate && d.copies > 1 && !d.recorded.empty()) {
        // Collated copies: the whole document again, each copy on sheets of its own.
        d.replaying = true;
        for (unsigned copy = 1; copy < d.copies; ++copy) {
            d.CloseSheet();
            for (const auto& page : d.recorded) d.DrawRecordedPage(page);
        }
        d.replaying = false;
    }
    auto fn = FunctionCast<PFN_DrvEndDoc>(d.Hook(INDEX_DrvEndDoc));
    if (!fn) fn = &CoreDrvEndDoc;
    const BOOL ok = fn(&d.surface, 0);
    d.LogResult("DrvEndDoc", ok);
    if (!ok) d.Fail(E_FAIL);
    if (!d.coreEndedDocument) d.Log("the document has no trailer");
    d.inDocument = false;
    if (!EndDocPrinter(d.printer)) d.Fail(LastErrorResult());
    return d.failure;
}

DWORD PSCoreContext::JobId() const { return impl_->jobId; }
unsigned PSCoreContext::PagesPrinted() const { return impl_->pages; }

void PSCoreContext::TextRoom(unsigned& lines, unsigned& columns) const {
    const Impl& d = *impl_;
    // As DrawLines places the text: from 18 points in from the left margin, baselines 12 points
    // apart from 28 points below the top margin to 4 points above the bottom margin.
    const double left = d.landscape ? d.paper.bottom : d.paper.left;
    const double top = d.landscape ? d.paper.left : d.paper.height - d.paper.top;
    const double bottom = d.landscape ? d.paper.width - d.paper.right : d.paper.bottom;
    const double height = d.landscape ? d.paper.width : d.paper.height;
    const double right = d.landscape ? d.paper.top : d.paper.right;
    const double down = height - bottom - 4 - (top + 28);
    lines = down < 0 ? 1 : static_cast<unsigned>(down / 12) + 1;
    const double across = right - (left + 18);
    columns = across < 6 ? 1 : static_cast<unsigned>(across / 6);
}
bool PSCoreContext::PluginTakesOutput() const { return impl_->takesOutput; }
const PSCoreCallLog& PSCoreContext::Impl::CallLog() {
    log.reserve(calls.size());
    for (; logged < calls.size(); ++logged) {
        const CallRecord& call = calls[logged];
        switch (call.kind) {
            case CallRecord::kLine:
                log.push_back(lines[call.number]);
                break;
            case CallRecord::kCommand: {
                // "Command <point> 0x<result, 8 hex digits> <bytes>", made in place: a job has
                // several of these lines a page.
                char line[64] = "Command ";
                char* at = std::to_chars(line + 8, line + 24, call.point).ptr;
                static const char kHex[] = "0123456789ABCDEF";
                *at++ = ' ';
                *at++ = '0';
                *at++ = 'x';
                for (int shift = 28; shift >= 0; shift -= 4) {
                    *at++ = kHex[(static_cast<unsigned>(call.hr) >> shift) & 0xF];
                }
                *at++ = ' ';
                at = std::to_chars(at, line + sizeof line, call.number).ptr;
                log.emplace_back(line, at);
                break;
            }
            case CallRecord::kResult: {
                std::string line = call.name;
                char result[16];
                line.append(" -> ").append(result, std::to_chars(result, result + sizeof result,
                                                                 static_cast<BOOL>(call.number)).ptr);
                log.push_back(std::move(line));
                break;
            }
        }
    }
    return log;
}

const PSCoreCallLog& PSCoreContext::CallLog() const { return impl_->CallLog(); }

const std::vector<BYTE>& PSCoreContext::Devmode() const {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(impl_->storage.data());
    impl_->devmodeCopy.assign(impl_->storage.begin(), impl_->storage.begin() + dm->dmSize + dm->dmDriverExtra);
    return impl_->devmodeCopy;
}

// ---- Whole jobs -----------------------------------------------------------------------------

HRESULT PrintTextJob(const PSCoreSetup& setup, const std::u16string& documentName,
                     const std::vector<std::vector<std::string>>& pages, const std::string& outputHostPath,
                     DWORD* jobId, PSCoreCallLog* log) {
    if (jobId) *jobId = 0;
    std::unique_ptr<PSCoreContext> context;
    HRESULT hr = PSCoreContext::Create(setup, context);
    if (FAILED(hr)) return hr;
    hr = context->StartDoc(documentName);
    if (context->JobId() == 0) {
        if (log) *log = context->CallLog();
        return hr;
    }
    const std::vector<std::vector<std::string>> onePage(1);
    for (const auto& page : pages.empty() ? onePage : pages) {
        context->StartPage();
        context->DrawText(page);
        context->EndPage();
    }
    // The end of the document happens whatever went wrong before; its result is the first
    // failure of the document.
    hr = context->EndDoc();
    const DWORD id = context->JobId();
    if (jobId) *jobId = id;
    if (log) *log = context->CallLog();
    if (FAILED(hr) || outputHostPath.empty()) return hr;
    std::string bytes;
    if (!ReadHostFileWhole(MapPath(GetSpoolFilePath(setup.printerName, id)), bytes) ||
        !WriteHostFileWhole(outputHostPath, bytes)) {
        return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    }
    return S_OK;
}

TextPaginator::TextPaginator(std::istream& text, unsigned linesPerPage)
    : text_(text), linesPerPage_(linesPerPage == 0 ? 1 : linesPerPage), buffer_(64 * 1024) {}

bool TextPaginator::Next(std::vector<std::string>& page) {
    while (!hasFinished_) {
        if (breakPending_) {
            breakPending_ = false;
            BreakPage();
        } else if (ended_) {
            if (lastPageDone_) return false;
            lastPageDone_ = true;
            // A form feed that ends the text starts no page of its own.
            if (last_ != '\f') BreakPage();
        } else if (at_ < end_) {
            Take(buffer_[at_++]);
        } else {
            text_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            at_ = 0;
            end_ = static_cast<size_t>(text_.gcount());
            if (end_ == 0) {
                readFailed_ = text_.bad();
                ended_ = true;
                if (lineOpen_ || !line_.empty()) EndLine();
            }
        }
    }
    hasFinished_ = false;
    page.resize(finishedCount_);
    for (size_t i = 0; i < finishedCount_; ++i) page[i].swap(finished_[i]);
    return true;
}

void TextPaginator::Take(char c) {
    last_ = c;
    if (c == '\n') {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        EndLine();
    } else if (c == '\f') {
        if (lineOpen_ || !line_.empty()) EndLine();
        if (hasFinished_) {
            breakPending_ = true;
        } else {
            BreakPage();
        }
    } else if (c == '\t') {
        line_.append(8 - line_.size() % 8, ' ');
        lineOpen_ = true;
    } else {
        line_ += c;
        lineOpen_ = true;
    }
}

void TextPaginator::EndLine() {
    if (count_ >= linesPerPage_) BreakPage();
    if (lines_.size() <= count_) lines_.emplace_back();
    lines_[count_].swap(line_);
    ++count_;
    line_.clear();
    lineOpen_ = false;
}

void TextPaginator::BreakPage() {
    finished_.swap(lines_);
    finishedCount_ = count_;
    count_ = 0;
    hasFinished_ = true;
}

std::vector<std::vector<std::string>> PaginateText(const std::string& text, unsigned linesPerPage) {
    std::istringstream stream(text);
    TextPaginator paginator(stream, linesPerPage);
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> page;
    while (paginator.Next(page)) pages.push_back(page);
    return pages;
}

}  // namespace KwPlat
