// Every test that touches the stand-in Windows gets a machine root of its own.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace KwTest {

// A fresh machine root folder, made at construction and removed at destruction.
class ScopedMachine {
public:
    ScopedMachine();
    ~ScopedMachine();
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string previous_;
};

// Test fixture with its own machine root.
class MachineTest : public ::testing::Test {
protected:
    ScopedMachine machine_;
};

// Reads or writes a whole host file (for fixtures).
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& content);

// Writes `text` into the driver folder as `stem`, a number taken from the text and `extension`,
// and returns the file's Windows path. A description once loaded is kept for the process, so a
// fixture that gives a printer other description text needs other files: the same text gets the
// same name, another text another one.
std::u16string WriteDriverFileNamedByText(const std::u16string& stem, const std::string& text,
                                          const std::u16string& extension);

// Path of a file of the sample device under models/.
std::string ModelPath(const std::string& relative);

}  // namespace KwTest
