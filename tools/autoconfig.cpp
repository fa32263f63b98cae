// The autoconfig command: device auto-configuration as an outside program asks for it, through
// the numbered settings exchange (item 12) against the device at an address, and the printer's
// settings that the run changed.
#include <map>
#include <sstream>

#include "host.h"

namespace KwHost {

// The printer's settings as feature=value lines (secrets masked), by feature.
std::map<std::string, std::string> PrinterSettings(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle) {
    DevmodeBuffer devmode;
    if (!SpoolerDevmode(handle, devmode)) {
        // What an application gets: merged once, so that the first-use step has run.
        DevmodeRequest request;
        request.validate = true;
        devmode = MakeDevmode(library, printer, handle, request);
    }
    std::string listing;
    PrintPrivateSettings(printer, handle, devmode, {}, listing);
    std::map<std::string, std::string> settings;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return settings;
}

namespace {

// What the exchange's failure codes of item 12 say.
std::string Reason(int32_t result) {
    switch (result) {
    case -26: return "the printer cannot be opened to store the settings";
    case -27: return "the device-communication library or the device cannot be used";
    case -28: return "no address was given";
    case -29: return "the device cannot be reached";
    case -30: return "the device refused the community name";
    case -31: return "the device did not answer in time";
    case -32: return "the device's answer cannot be read";
    case -33: return "the device's answer was cut off";
    default: return "the exchange failed";
    }
}

}  // namespace

void RunAutoConfiguration(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                          const std::string& address, const std::string& community, std::string& out) {
    const std::map<std::string, std::string> before = PrinterSettings(library, printer, handle);
    OutsideRequest request;
    request.allUsers = true;
    request.autoConfigAddress = address;
    request.autoConfigCommunity = community;
    request.listItems = false;
    std::string exchange;
    int32_t result = 0;
    RunOutsideProgram(library, printer, handle, request, exchange, &result);
    if (result != 1) {
        throw HostError{"auto-configuration of " + Narrow(printer.name) + " at " + address + " failed: " +
                        Reason(result) + " (" + std::to_string(result) + ")"};
    }
    const std::map<std::string, std::string> after = PrinterSettings(library, printer, handle);
    out += "[changed]\n";
    for (const auto& [feature, value] : after) {
        const auto old = before.find(feature);
        if (old == before.end() || old->second != value) out += feature + "=" + value + "\n";
    }
}

}  // namespace KwHost
