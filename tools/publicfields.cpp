// The choices of an application's print dialog that live in the public DEVMODE (orientation,
// copies, collation, duplex, colour, paper): set as the application sets them, then validated by
// the core, whose options that stand for the fields follow.
#include <kwplat/corehelper.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "host.h"

namespace KwHost {

namespace {

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
    return text;
}

// The index of value among names (compared without case); a HostError naming the valid ones
// otherwise.
size_t Pick(const char* field, const std::string& value, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) == Lower(value)) return i;
    }
    throw HostError{"unknown " + std::string(field) + " '" + value + "'; valid: " + Joined(names)};
}

// The PostScript core's paper number of its custom page size.
constexpr WORD kPostScriptCustomSize = 32767;

// The papers of the printer's data file, each with its Windows paper number (a GPD gives it;
// the others go by their name).
std::vector<OfferedPaper> CorePapers(const PrinterInfo& printer, IPrintCoreHelper* helper) {
    const char* feature = printer.core == CoreKind::PostScript ? "PageSize" : "PaperSize";
    PCSTR* list = nullptr;
    DWORD count = 0;
    std::vector<OfferedPaper> papers;
    if (FAILED(helper->EnumOptions(feature, &list, &count))) return papers;
    IPrintCoreHelperUni* uni = nullptr;
    if (printer.core != CoreKind::PostScript) {
        helper->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&uni));
    }
    for (DWORD i = 0; i < count; ++i) {
        OfferedPaper paper;
        paper.name = Widen(list[i]);
        KwPlat::GpdPaperInfo info;
        if (uni != nullptr && KwPlat::GetGpdPaperInfo(uni, list[i], info) && info.dmPaperSize > 0 &&
            info.dmPaperSize < DMPAPER_USER) {
            paper.number = static_cast<WORD>(info.dmPaperSize);
        }
        papers.push_back(std::move(paper));
    }
    if (uni != nullptr) uni->Release();
    return papers;
}

}  // namespace

void ApplyPublicChoices(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                        const PublicChoices& choices, std::string& out) {
    if (!choices.Any()) return;
    DEVMODEW* dm = devmode.dm();
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, dm));
    if (!choices.orientation.empty()) {
        const size_t i = Pick("orientation", choices.orientation, {"portrait", "landscape"});
        dm->dmOrientation = i == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        dm->dmFields |= DM_ORIENTATION;
        out += "public dmOrientation=" + std::to_string(dm->dmOrientation) + "\n";
    }
    if (!choices.copies.empty()) {
        const std::string& text = choices.copies;
        const bool digits = !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), ::isdigit);
        if (!digits || std::stoi(text) < 1) {
            throw HostError{"unknown copy count '" + text + "'; valid: 1 to 999"};
        }
        dm->dmCopies = static_cast<short>(std::stoi(text));
        dm->dmFields |= DM_COPIES;
        out += "public dmCopies=" + std::to_string(dm->dmCopies) + "\n";
    }
    if (!choices.collate.empty()) {
        const size_t i = Pick("collation", choices.collate, {"on", "off"});
        dm->dmCollate = i == 0 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        dm->dmFields |= DM_COLLATE;
        out += "public dmCollate=" + std::to_string(dm->dmCollate) + "\n";
    }
    if (!choices.duplex.empty()) {
        const size_t i = Pick("duplex", choices.duplex, {"none", "long", "short"});
        dm->dmDuplex = i == 0 ? DMDUP_SIMPLEX : i == 1 ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
        dm->dmFields |= DM_DUPLEX;
        out += "public dmDuplex=" + std::to_string(dm->dmDuplex) + "\n";
    }
    if (!choices.color.empty()) {
        const size_t i = Pick("colour", choices.color, {"color", "mono"});
        dm->dmColor = i == 0 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
        dm->dmFields |= DM_COLOR;
        out += "public dmColor=" + std::to_string(dm->dmColor) + "\n";
    }
    if (!choices.paper.empty()) {
        // The papers are those the printer offers applications (the plug-in's DeviceCapabilities
        // answers); without them, those of the printer's data file.
        std::vector<OfferedPaper> offered = OfferedPapers(library, printer, handle, devmode);
        if (offered.empty()) offered = CorePapers(printer, helper.get());
        std::vector<std::string> names;
        for (const OfferedPaper& paper : offered) names.push_back(Narrow(paper.name));
        const OfferedPaper& paper = offered[Pick("paper", choices.paper, names)];
        // As an application sets a paper it took from the lists: its number and its name, and for
        // a size of its own (the user size, the PostScript custom size) that size.
        const bool ownSize = paper.number == DMPAPER_USER || paper.number == kPostScriptCustomSize;
        dm->dmPaperSize = static_cast<short>(paper.number);
        if (paper.number != 0) {
            dm->dmFields |= DM_PAPERSIZE;
            out += "public dmPaperSize=" + std::to_string(dm->dmPaperSize) + "\n";
        } else {
            dm->dmFields &= ~static_cast<DWORD>(DM_PAPERSIZE);
        }
        std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0);
        if (ownSize) {
            dm->dmPaperWidth = static_cast<short>(paper.width);
            dm->dmPaperLength = static_cast<short>(paper.length);
            dm->dmFields = (dm->dmFields | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~static_cast<DWORD>(DM_FORMNAME);
            out += "public dmPaperWidth=" + std::to_string(dm->dmPaperWidth) +
                   " dmPaperLength=" + std::to_string(dm->dmPaperLength) + "\n";
        } else {
            const std::u16string form = paper.name.substr(0, CCHFORMNAME - 1);
            std::copy(form.begin(), form.end(), dm->dmFormName);
            dm->dmFields = (dm->dmFields | DM_FORMNAME) & ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
            out += "public dmFormName=" + Narrow(form) + "\n";
        }
    }
    // The core validates what the application set.
    const DWORD size = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
    if (!KwPlat::ApplyCorePublicFields(helper.get(), dm, size)) {
        throw HostError{"the core does not take the DEVMODE's public fields"};
    }
}

}  // namespace KwHost
