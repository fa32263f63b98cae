// The simulated network device for the auto-configuration tests: a kwadcdevice process on
// 127.0.0.1 with a profile and a fault, and the stand-in device-communication library in the
// driver folder under the name the description gives.
#pragma once
#include <sys/types.h>

#include <string>

namespace KwAdcTest {

// Starts the device; the library finds it through KWADC_DEVICE_PORT, which this sets.
class SimulatedDevice {
public:
    // `delayMs`: the pause of the faults "slow" (before each answer) and "trickle" (before each
    // byte of an answer).
    SimulatedDevice(const std::string& profile, const std::string& fault = "none", int faultAfter = 0,
                    int delayMs = 0);
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;
    bool started() const { return port_ > 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string profileFile_;
};

// Copies a stand-in library (the current one, or the older one without extended tray queries)
// into the driver folder as "kwzadc64.dll"; false when it cannot.
bool InstallAdcLibrary(bool older = false);
void RemoveAdcLibrary();

// The calls the library recorded since the last clear, one a line.
std::string CallLog();
void ClearCallLog();

}  // namespace KwAdcTest
