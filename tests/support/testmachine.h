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

// Path of a file of the sample device under models/.
std::string ModelPath(const std::string& relative);

}  // namespace KwTest
