// Loads the input as a compiled image / cache file and adds it as a binary description.
#include <kwplat/control.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "description/dxdimage.h"
#include "description/dxdtree.h"

#include "fuzzprinter.h"

namespace {

// Truncating matters because runs reuse the same path: a 10-byte input after a 50-byte one must
// not keep the old 40-byte tail.
void WriteHost(const std::u16string& path, const uint8_t* data, size_t size) {
    const std::filesystem::path host = KwPlat::MapPath(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("dxdimage", false);
    static const char kEmpty[] = "";
    // Length 0 leaves the file empty; it is written once here because the runs only read it.
    WriteHost(u"C:\\fuzz\\base.dxd", reinterpret_cast<const uint8_t*>(kEmpty), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteHost(u"C:\\fuzz\\a.dxdb", data, size);
    Kwpf::CDxdImage image;
    if (image.LoadFile(u"C:\\fuzz\\a.dxdb")) {
        // Touch every string of every entry the way queries do.
        const Kwpf::DxdNodeEntry* nodes = image.GetNodeTable();
        size_t total = 0;
        // Entry 0 is skipped, so a count of 0 or 1 reads no strings.
        for (uint32_t i = 1; i < image.GetNodeCount(); ++i) {
            total += Kwpf::DxdStringHash(image.GetString(nodes[i].keywordSlot));
            total += Kwpf::DxdStringHash(image.GetString(nodes[i].valueSlot));
        }
        (void)total;
    } else if (!image.IsEmpty() || image.GetHeader()->sourceHash != 0xFFFFFFFFu) {
        // A refused file must leave the image empty and its header's sourceHash at 0xFFFFFFFF;
        // missing either one aborts.
        std::abort();
    }
    // This runs even when LoadFile refused the bytes, so the tree meets bad images too. Only
    // std::invalid_argument counts as a refusal; another exception type would end the process.
    try {
        Kwpf::CDxdTree tree(u"C:\\fuzz\\base.dxd");
        tree.AddDescriptionFile(u"C:\\fuzz\\a.dxdb");
        Kwpf::CDxdImage rebuilt;
        rebuilt.BuildFromTree(tree);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
