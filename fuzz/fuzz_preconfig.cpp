// Feeds pre-configuration files (".cfg", written by an administrator's tools for a site) to the
// framework's reader: the INI stand-in finds the section, the lines are expanded and translated,
// and the description text made from them is written out.
//
// Input: the .cfg file's bytes.
#include <fcntl.h>
#include <kwplat/control.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "description/preconfig.h"
#include "fuzzprinter.h"

namespace {

const char16_t kCfgPath[] = u"C:\\fuzz\\site.cfg";
long g_round = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("preconfig");
    KwFuzz::MakeFolderOf(kCfgPath);
    KwFuzz::MakeFolderOf(u"C:\\Windows\\Temp\\x");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A time of its own for every input: a reader keeps what it parsed of an unchanged file.
    KwFuzz::WriteInputFile(KwPlat::MapPath(kCfgPath), data, size, ++g_round);
    Kwpf::CPreConfigInfo info(nullptr, kCfgPath);
    std::string option;
    info.GetDefaultValue("Duplex", option);
    info.GetEnforcedValue("OutputColor", option);
    info.GetDisplayValue("Duplex", option);
    std::u16string written;
    if (info.WriteDescriptionFile(written)) DeleteFileW(written.c_str());
    return 0;
}
