/*
 * Gives a test a temporary machine root and the helpers that read and write files for it. The root
 * is a setting of the whole process, which ScopedMachine replaces and later puts back, so nested
 * objects must end in reverse order.
 */
#include "testmachine.h"

#include <kwplat/control.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace KwTest {

ScopedMachine::ScopedMachine() {
    previous_ = KwPlat::GetMachineRoot();
    std::string pattern = (std::filesystem::temp_directory_path() / "kwpf-machine-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a buffer it can change.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a machine root");
    }
    root_ = pattern;
    KwPlat::SetMachineRoot(root_);
}

ScopedMachine::~ScopedMachine() {
    KwPlat::SetMachineRoot(previous_);
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteHostFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::u16string WriteDriverFileNamedByText(const std::u16string& stem, const std::string& text,
                                          const std::u16string& extension) {
    // A number from 0 to 999999; std::hash promises equal results only within one run, so take the
    // name from the returned path.
    const std::string number = std::to_string(std::hash<std::string>()(text) % 1000000);
    const std::u16string path =
        KwPlat::GetDriverFolder() + stem + std::u16string(number.begin(), number.end()) + extension;
    WriteHostFile(KwPlat::MapPath(path), text);
    return path;
}

std::string ModelPath(const std::string& relative) { return std::string(KWPF_MODELS_DIR) + "/" + relative; }

}  // namespace KwTest
