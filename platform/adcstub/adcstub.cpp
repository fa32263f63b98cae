// Stand-in of the printer maker's device-communication library: the entry points the driver
// calls, answered by a simulated device (kwadcdevice) over TCP on this machine.
//
// Which device: the address set with "_KWZADC_EWSTryAddress", else the printer's port name
// without an "IP_" prefix; the TCP port comes from the environment variable KWADC_DEVICE_PORT.
// The answer timeout is "_KWZADC_RetrTimeout" seconds when set, else KWADC_TIMEOUT_MS (default
// 3000 ms): the connection must be made, and the whole answer line must have come, within it.
// Each call is appended to the file named by KWADC_CALL_LOG (when set), one line each, for the
// tests; the community name is never written there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "adcproto.h"

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Device {
    std::string resourceLibrary;
    std::string deviceLibrary;
    std::string address;
    std::string community;
    int timeoutMs = 0;
    int socket = -1;
    std::string pending;
};

void Log(const std::string& line) {
    const char* path = std::getenv("KWADC_CALL_LOG");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string Text(const char* text) { return text ? text : "(null)"; }

int TimeoutMs(const Device& device) {
    if (device.timeoutMs > 0) return device.timeoutMs;
    const char* text = std::getenv("KWADC_TIMEOUT_MS");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 3000;
}

int Connect(Device& device, const std::string& host) {
    const char* portText = std::getenv("KWADC_DEVICE_PORT");
    if (!portText || !*portText || host.empty()) return KwAdcProto::kNotReached;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), portText, &hints, &found) != 0 || !found) return KwAdcProto::kNotReached;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int rc = fd < 0 ? -1 : connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    int code = rc == 0 ? KwAdcProto::kOk : KwAdcProto::kNotReached;
    if (rc != 0 && fd >= 0 && errno == EINPROGRESS) {
        // An address that drops the attempts (a host that is not there, a device whose queue of
        // connections is full) would hold a blocking connect for minutes: it gets the timeout
        // of an answer, as a device that does not answer.
        pollfd wait{fd, POLLOUT, 0};
        do {
            rc = poll(&wait, 1, TimeoutMs(device));
        } while (rc < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        if (rc == 0) {
            code = KwAdcProto::kTimeout;
        } else if (rc > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            code = KwAdcProto::kOk;
        }
    }
    if (code != KwAdcProto::kOk) {
        if (fd >= 0) close(fd);
        return code;
    }
    // The conversation waits with poll: the socket goes back to blocking for its sends.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    device.socket = fd;
    return KwAdcProto::kOk;
}

// Ends the conversation after an answer that did not come, came cut off or cannot be read: a late
// answer would be taken for the next question's, so every later question fails at once (not
// reached) instead of waiting out its timeout again.
int Drop(Device& device, int code) {
    if (device.socket >= 0) close(device.socket);
    device.socket = -1;
    device.pending.clear();
    return code;
}

// One request and its answer line: the code, and the value after it.
int Ask(Device& device, const std::string& request, std::string& value) {
    value.clear();
    if (device.socket < 0) return KwAdcProto::kNotReached;
    const std::string line = request + "\n";
    if (send(device.socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        return Drop(device, KwAdcProto::kNotReached);
    }
    // The whole answer must come within the timeout: a device that sends it a byte at a time
    // does not get the timeout again for every byte.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs(device));
    size_t end;
    while ((end = device.pending.find('\n')) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Drop(device, KwAdcProto::kTimeout);
        pollfd wait{device.socket, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready == 0) return Drop(device, KwAdcProto::kTimeout);
        char chunk[512];
        const ssize_t n = ready < 0 ? -1 : recv(device.socket, chunk, sizeof chunk, 0);
        if (n <= 0) return Drop(device, KwAdcProto::kCut);
        device.pending.append(chunk, static_cast<size_t>(n));
        if (device.pending.size() > 4096) return Drop(device, KwAdcProto::kMalformed);
    }
    std::string answer = device.pending.substr(0, end);
    device.pending.erase(0, end + 1);
    const size_t space = answer.find(' ');
    const std::string head = answer.substr(0, space);
    if (head.empty() || head.size() > 3 || head.find_first_not_of("0123456789") != std::string::npos) {
        return Drop(device, KwAdcProto::kMalformed);
    }
    if (space != std::string::npos) value = answer.substr(space + 1);
    return std::atoi(head.c_str());
}

bool ParseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

void PutInt32(void* record, size_t offset, int32_t value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

void PutText(void* record, size_t offset, const std::string& text, size_t field) {
    char* at = static_cast<char*>(record) + offset;
    std::memset(at, 0, field);
    std::memcpy(at, text.data(), text.size() < field - 1 ? text.size() : field - 1);
}

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int TrayInfo(void* handle, uint16_t index, void* record, bool extended) {
    Log(std::string(extended ? "KWZADC_GetInputTrayInfoEx " : "KWZADC_GetInputTrayInfo ") + std::to_string(index));
    if (!handle || !record) return 1;
    std::string value;
    const int code = Ask(*static_cast<Device*>(handle), (extended ? "TRAYEX " : "TRAY ") + std::to_string(index), value);
    if (code != 0 && code != 8) return code;
    // width|length|medium code|type name|colour name
    std::string fields[5];
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t bar = i < 4 ? value.find('|', start) : std::string::npos;
        if (i < 4 && bar == std::string::npos) return KwAdcProto::kMalformed;
        fields[i] = value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        start = bar + 1;
    }
    long width = 0, length = 0, medium = 0;
    if (!ParseInt(fields[0], width) || !ParseInt(fields[1], length) || !ParseInt(fields[2], medium)) {
        return KwAdcProto::kMalformed;
    }
    std::memset(record, 0, 576);
    PutInt32(record, 8, static_cast<int32_t>(width));
    PutInt32(record, 12, static_cast<int32_t>(length));
    PutText(record, 424, fields[3], 64);
    PutText(record, 488, fields[4], 64);
    PutInt32(record, 552, extended ? static_cast<int32_t>(medium) : 0);
    return code;
}

int TrayCount(void* handle, void* count, bool extended) {
    Log(extended ? "KWZADC_GetNumberOfInputTrayInfoEx" : "KWZADC_GetNumberOfInputTrayInfo");
    if (!handle || !count) return 1;
    std::string value;
    const int code = Ask(*static_cast<Device*>(handle), extended ? "TRAYCOUNTEX" : "TRAYCOUNT", value);
    if (code != 0 && code != 8) return code;
    long number = 0;
    if (!ParseInt(value, number) || number < 0 || number > 0xFFFF) return KwAdcProto::kMalformed;
    const uint32_t slot = static_cast<uint32_t>(number);
    std::memcpy(count, &slot, sizeof slot);
    return code;
}

}  // namespace

KW_EXPORT void* KWZADC_OpenDevice(const char* resourceLibrary, const char* deviceLibrary, int reserved) {
    Log("KWZADC_OpenDevice " + Text(resourceLibrary) + " " + Text(deviceLibrary) + " " + std::to_string(reserved));
    Device* device = new Device;
    device->resourceLibrary = Text(resourceLibrary);
    device->deviceLibrary = Text(deviceLibrary);
    return device;
}

KW_EXPORT int KWZADC_CloseDevice(void* handle) {
    Log("KWZADC_CloseDevice");
    if (!handle) return 1;
    Device* device = static_cast<Device*>(handle);
    if (device->socket >= 0) close(device->socket);
    delete device;
    return 0;
}

KW_EXPORT int KWZADC_SetAttribute(void* handle, const char* name, const void* value) {
    if (!handle || !name || !value) return 1;
    Device& device = *static_cast<Device*>(handle);
    const std::string attribute = name;
    uint16_t word = 0;
    uint32_t dword = 0;
    std::string shown;
    if (attribute == "_KWZADC_LangId" || attribute == "_KWZADC_Mode") {
        std::memcpy(&word, value, sizeof word);
        shown = std::to_string(word);
    } else if (attribute == "_KWZADC_RetrTimeout" || attribute == "_KWZADC_RetrRetries") {
        std::memcpy(&dword, value, sizeof dword);
        shown = std::to_string(dword);
        if (attribute == "_KWZADC_RetrTimeout") device.timeoutMs = static_cast<int>(dword) * 1000;
    } else if (attribute == "_KWZADC_EWSTryAddress") {
        device.address = static_cast<const char*>(value);
        shown = device.address;
    } else if (attribute == "_KWZADC_CommunityName") {
        device.community = static_cast<const char*>(value);
        shown = "(set)";
    } else {
        Log("KWZADC_SetAttribute " + attribute + " (unknown)");
        return KwAdcProto::kUnknown;
    }
    Log("KWZADC_SetAttribute " + attribute + "=" + shown);
    return 0;
}

struct HWND__;  // the caller's window handle type

KW_EXPORT int KWZADC_SelectDevice(void* handle, HWND__* window, const char* portName, const char* driverName,
                                  const char* systemObjectId) {
    (void)window;
    Log("KWZADC_SelectDevice " + Text(portName) + " " + Text(driverName) + " " + Text(systemObjectId));
    if (!handle) return 1;
    Device& device = *static_cast<Device*>(handle);
    std::string host = device.address;
    if (host.empty() && portName) {
        host = portName;
        if (host.rfind("IP_", 0) == 0) host = host.substr(3);
    }
    int code = Connect(device, host);
    if (code != 0) return code;
    std::string value;
    return Ask(device, "SELECT " + Hex(device.community), value);
}

// One attribute of a kind ("B", "I" or "S"): the answer's code, the value in `value`.
static int AskValue(void* handle, const char* kind, const char* entry, const char* name, uint16_t index, std::string& value) {
    Log(std::string(entry) + " " + Text(name) + " " + std::to_string(index));
    if (!handle || !name) return 1;
    return Ask(*static_cast<Device*>(handle), std::string(kind) + " " + name + " " + std::to_string(index), value);
}

KW_EXPORT int KWZADC_GetValueBoolean(void* handle, const char* name, uint16_t index, uint16_t* out) {
    std::string value;
    const int code = AskValue(handle, "B", "KWZADC_GetValueBoolean", name, index, value);
    long number = 0;
    if (code != 0 && code != 8) return code;
    if (!out || !ParseInt(value, number)) return out ? KwAdcProto::kMalformed : 1;
    *out = number != 0 ? 1 : 0;
    return code;
}

KW_EXPORT int KWZADC_GetValueInteger(void* handle, const char* name, uint16_t index, int32_t* out) {
    std::string value;
    const int code = AskValue(handle, "I", "KWZADC_GetValueInteger", name, index, value);
    long number = 0;
    if (code != 0 && code != 8) return code;
    if (!out || !ParseInt(value, number)) return out ? KwAdcProto::kMalformed : 1;
    *out = static_cast<int32_t>(number);
    return code;
}

KW_EXPORT int KWZADC_GetValueString(void* handle, const char* name, uint16_t index, char* out) {
    std::string value;
    const int code = AskValue(handle, "S", "KWZADC_GetValueString", name, index, value);
    if (code != 0 && code != 8) return code;
    if (!out) return 1;
    PutText(out, 0, value, 256);
    return code;
}

KW_EXPORT int KWZADC_GetNumberOfInputTrayInfo(void* handle, void* count) { return TrayCount(handle, count, false); }

KW_EXPORT int KWZADC_GetInputTrayInfo(void* handle, uint16_t index, void* record) {
    return TrayInfo(handle, index, record, false);
}

// An older library has no extended tray queries.
#ifndef KWADC_NO_EXTENDED_TRAYS
KW_EXPORT int KWZADC_GetNumberOfInputTrayInfoEx(void* handle, void* count) { return TrayCount(handle, count, true); }

KW_EXPORT int KWZADC_GetInputTrayInfoEx(void* handle, uint16_t index, void* record) {
    return TrayInfo(handle, index, record, true);
}
#endif
