// Parses the input as a description text file, then compiles the tree and loads the image back.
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

void WriteHost(const std::u16string& path, const uint8_t* data, size_t size) {
    const std::filesystem::path host = KwPlat::MapPath(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("dxdparse", false);
    // An include target that exists, so that include chains run too.
    static const char kIncluded[] = "*Feature: Inc\n{\n*Option: A\n}\n";
    WriteHost(u"C:\\fuzz\\inc.dxd", reinterpret_cast<const uint8_t*>(kIncluded), sizeof kIncluded - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A binary image is the other fuzzer's business: keep this one on the text path.
    if (size >= 2 && data[0] == 0 && data[1] == 0) {
        return 0;
    }
    WriteHost(u"C:\\fuzz\\a.dxd", data, size);
    try {
        Kwpf::CDxdTree tree(u"C:\\fuzz\\a.dxd");
        tree.AddDescriptionFile(u"C:\\fuzz\\a.dxd");  // merge the same text again
        Kwpf::CDxdImage image;
        image.BuildFromTree(tree);
        if (!image.WriteCacheFile(u"C:\\fuzz\\a.dxdc", 7)) {
            std::abort();
        }
        Kwpf::CDxdImage loaded;
        if (!loaded.LoadFile(u"C:\\fuzz\\a.dxdc") || loaded.GetNodeCount() != image.GetNodeCount()) {
            std::abort();  // a built image must always pass the checks
        }
        tree.ImportImage(loaded, 0);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
