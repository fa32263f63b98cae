// Feeds the driver host's own readers of the files a user hands it: the DEVMODE file of "-i"
// (read, checked and split into its public, core and plug-in parts, its public fields printed),
// and the text document of "print" (read page by page as the job is printed, each line drawn on
// the printer's page as the PCL kind draws it). A DEVMODE the reader accepts is whole, its parts
// within it; the pages of a text read as it is printed are those of the whole text.
//
// Input: byte 0 chooses the reader (even: the DEVMODE file, odd: the text document); the rest is
// the file.
#include <kwplat/control.h>
#include <kwplat/pscore.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzprinter.h"
#include "host.h"

namespace {

constexpr unsigned kLinesPerPage = 60;  // as the host prints a text
std::string g_file;
HDC g_page = nullptr;

void ReadDevmode() {
    KwHost::DevmodeBuffer devmode;
    try {
        devmode = KwHost::ReadDevmodeFile(g_file);
    } catch (const KwHost::HostError&) {
        return;
    }
    const DEVMODEW* dm = devmode.dm();
    if (devmode.bytes.size() < sizeof(DEVMODEW) || dm->dmSize != sizeof(DEVMODEW) ||
        devmode.bytes.size() != size_t{dm->dmSize} + dm->dmDriverExtra) {
        std::abort();
    }
    for (KwHost::CoreKind core : {KwHost::CoreKind::PostScript, KwHost::CoreKind::Unidrv}) {
        const DWORD coreSize = devmode.CorePartSize(core);
        const DWORD pluginSize = devmode.PluginPartSize(core);
        if (coreSize > dm->dmDriverExtra) std::abort();
        if (pluginSize != 0 && size_t{devmode.PluginPartOffset(core)} + pluginSize > devmode.bytes.size()) std::abort();
    }
    std::string out;
    KwHost::PrintPublicFields(*dm, out);
}

void ReadText() {
    std::ifstream file(g_file, std::ios::binary);
    if (!file) std::abort();
    KwPlat::TextPaginator paginator(file, kLinesPerPage);
    std::string whole;
    {
        std::ifstream again(g_file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    }
    const std::vector<std::vector<std::string>> expected = KwPlat::PaginateText(whole, kLinesPerPage);
    std::vector<std::string> page;
    size_t pages = 0;
    while (paginator.Next(page)) {
        if (pages >= expected.size() || page != expected[pages]) std::abort();
        if (page.size() > kLinesPerPage) std::abort();
        // The first pages as the PCL kind draws them: each line a Latin-1 text.
        if (pages < 4) {
            int y = 40;
            for (const std::string& line : page) {
                if (line.find_first_of("\n\t\f") != std::string::npos) std::abort();
                std::u16string wide;
                for (const char c : line) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
                TextOutW(g_page, 40, y, wide.c_str(), static_cast<int>(wide.size()));
                y += 40;
            }
        }
        ++pages;
    }
    if (paginator.ReadFailed() || pages != expected.size() || pages == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = KwFuzz::UseFreshMachine("hostfiles", false) + "/input";
    g_page = CreateDCW(u"WINSPOOL", u"KW Fuzz Host Page", nullptr, nullptr);
    if (!g_page) std::abort();
    HFONT font = CreateFontW(-83, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH,
                             u"Courier New");
    SelectObject(g_page, font);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    KwFuzz::WriteInputFile(g_file, data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        ReadDevmode();
    } else {
        ReadText();
    }
    return 0;
}
