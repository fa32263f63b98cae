#include "adcdevice.h"

#include <kwplat/control.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testmachine.h"

namespace KwAdcTest {

namespace {

std::string LogPath() { return KwPlat::MapPath(u"C:\\adc-calls.log"); }

}  // namespace

SimulatedDevice::SimulatedDevice(const std::string& profile, const std::string& fault, int faultAfter, int delayMs) {
    char pattern[] = "/tmp/kwadcprofile-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) return;
    close(fd);
    profileFile_ = pattern;
    std::ofstream(profileFile_) << profile;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    // Made before the fork, so the child only redirects its output and executes.
    const std::string after = std::to_string(faultAfter);
    const std::string delay = std::to_string(delayMs);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(KWTEST_ADC_DEVICE, KWTEST_ADC_DEVICE, "--profile", profileFile_.c_str(), "--fault", fault.c_str(),
              "--fault-after", after.c_str(), "--delay-ms", delay.c_str(), "--lifetime", "20",
              static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // With the parent's write end closed, a child that exits without printing a port gives end of
    // file here instead of a read that blocks forever; port_ then stays 0 and started() is false.
    close(pipeEnds[1]);
    FILE* output = fdopen(pipeEnds[0], "r");
    unsigned port = 0;
    if (output && std::fscanf(output, "PORT %u", &port) == 1) port_ = static_cast<int>(port);
    if (output) std::fclose(output);
    setenv("KWADC_DEVICE_PORT", std::to_string(port_).c_str(), 1);
    setenv("KWADC_TIMEOUT_MS", "400", 1);
    setenv("KWADC_CALL_LOG", LogPath().c_str(), 1);
}

SimulatedDevice::~SimulatedDevice() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaps the child so that no zombie is left.
        waitpid(pid_, nullptr, 0);
    }
    if (!profileFile_.empty()) unlink(profileFile_.c_str());
    unsetenv("KWADC_DEVICE_PORT");
}

bool InstallAdcLibrary(bool older) {
    std::ifstream in(older ? KWTEST_ADC_OLD_LIBRARY : KWTEST_ADC_LIBRARY, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KwTest::WriteHostFile(KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwzadc64.dll"), bytes);
    setenv("KWADC_CALL_LOG", LogPath().c_str(), 1);
    return true;
}

void RemoveAdcLibrary() { unlink(KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwzadc64.dll").c_str()); }

std::string CallLog() {
    // A missing log, as after ClearCallLog, reads as an empty string.
    std::ifstream in(LogPath());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ClearCallLog() { unlink(LogPath().c_str()); }

}  // namespace KwAdcTest
