// kwadcdevice: a simulated networked printer that answers the stand-in device-communication
// library. It listens on 127.0.0.1 at a port the system picks, prints "PORT <n>" on its first
// output line and serves until it is killed or its lifetime ends.
//
//   kwadcdevice --profile FILE [--fault KIND] [--fault-after N] [--delay-ms MS] [--lifetime SECONDS]
//
// The profile holds one answer a line ("#" starts a comment):
//   community <text>                       the community the device accepts
//   B|I|S <attribute> <index> <value>      a boolean (0/1), integer or text attribute
//   T <index> <width>|<length>|<code>|<type name>|<colour name>   an input tray
//   noex                                   the device does not answer the extended tray queries
// Faults, from the request after the first N (default 0): refused (nothing listens), silent
// (requests are read and never answered), malformed (a line that is no answer), cut (half an
// answer, then the connection closes), warning (the selection answers 8), slow (each answer
// after --delay-ms), trickle (each answer a byte at a time, --delay-ms between the bytes).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../adcstub/adcproto.h"

namespace {

struct Profile {
    std::string community = "public";
    std::map<std::string, std::string> values;  // "B name index" -> value
    std::map<int, std::string> trays;
    bool extended = true;
};

bool LoadProfile(const std::string& path, Profile& profile) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (kind == "community") {
            profile.community = rest;
        } else if (kind == "noex") {
            profile.extended = false;
        } else if (kind == "T") {
            std::istringstream fields(rest);
            int index = -1;
            fields >> index;
            std::string record;
            std::getline(fields >> std::ws, record);
            profile.trays[index] = record;
        } else if (kind == "B" || kind == "I" || kind == "S") {
            std::istringstream fields(rest);
            std::string name;
            int index = 0;
            fields >> name >> index;
            std::string value;
            std::getline(fields >> std::ws, value);
            profile.values[kind + " " + name + " " + std::to_string(index)] = value;
        } else {
            std::fprintf(stderr, "kwadcdevice: unknown profile line: %s\n", line.c_str());
            return false;
        }
    }
    return true;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    return out;
}

std::string Answer(const Profile& profile, const std::string& request) {
    std::istringstream words(request);
    std::string verb;
    words >> verb;
    if (verb == "SELECT") {
        std::string hex;
        words >> hex;
        return FromHex(hex) == profile.community ? "0" : std::to_string(KwAdcProto::kRefused);
    }
    if (verb == "B" || verb == "I" || verb == "S") {
        std::string name;
        int index = 0;
        words >> name >> index;
        auto it = profile.values.find(verb + " " + name + " " + std::to_string(index));
        return it == profile.values.end() ? std::to_string(KwAdcProto::kUnknown) : "0 " + it->second;
    }
    if (verb == "TRAYCOUNT" || verb == "TRAYCOUNTEX") {
        if (verb == "TRAYCOUNTEX" && !profile.extended) return std::to_string(KwAdcProto::kUnknown);
        int count = 0;
        for (const auto& tray : profile.trays) count = tray.first + 1 > count ? tray.first + 1 : count;
        return "0 " + std::to_string(count);
    }
    if (verb == "TRAY" || verb == "TRAYEX") {
        int index = -1;
        words >> index;
        auto it = profile.trays.find(index);
        if (it == profile.trays.end()) return std::to_string(KwAdcProto::kUnknown);
        return "0 " + it->second;
    }
    return std::to_string(KwAdcProto::kUnknown);
}

bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Pause(long ms) {
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void Serve(int fd, const Profile& profile, const std::string& fault, long& served, long faultAfter, long delayMs) {
    std::string pending;
    char chunk[512];
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        pending.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 1);
            const bool faulty = ++served > faultAfter;
            if (faulty && fault == "silent") continue;
            if (faulty && fault == "malformed") {
                if (!SendAll(fd, "?? no answer\n")) return;
                continue;
            }
            if (faulty && fault == "cut") {
                SendAll(fd, "0 12");
                return;
            }
            std::string answer = Answer(profile, request);
            if (faulty && fault == "warning" && request.rfind("SELECT", 0) == 0 && answer == "0") answer = "8";
            answer += "\n";
            if (faulty && fault == "trickle") {
                for (char c : answer) {
                    Pause(delayMs);
                    if (!SendAll(fd, std::string(1, c))) return;
                }
                continue;
            }
            if (faulty && fault == "slow") Pause(delayMs);
            if (!SendAll(fd, answer)) return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string profilePath;
    std::string fault = "none";
    long faultAfter = 0;
    long delayMs = 0;
    long lifetime = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--profile") profilePath = argv[i + 1];
        else if (option == "--fault") fault = argv[i + 1];
        else if (option == "--fault-after") faultAfter = std::atol(argv[i + 1]);
        else if (option == "--delay-ms") delayMs = std::atol(argv[i + 1]);
        else if (option == "--lifetime") lifetime = std::atol(argv[i + 1]);
        else {
            std::fprintf(stderr, "kwadcdevice: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    Profile profile;
    if (profilePath.empty() || !LoadProfile(profilePath, profile)) {
        std::fprintf(stderr, "usage: kwadcdevice --profile FILE"
                             " [--fault none|refused|silent|malformed|cut|warning|slow|trickle]"
                             " [--fault-after N] [--delay-ms MS] [--lifetime SECONDS]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("kwadcdevice");
        return 1;
    }
    // A refusing device keeps its port bound without listening: a connection is refused.
    if (fault != "refused" && listen(listener, 8) != 0) {
        std::perror("kwadcdevice");
        return 1;
    }
    std::printf("PORT %u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    const time_t end = time(nullptr) + lifetime;
    long served = 0;
    while (time(nullptr) < end) {
        if (fault == "refused") {
            sleep(1);
            continue;
        }
        pollfd wait{listener, POLLIN, 0};
        if (poll(&wait, 1, 500) <= 0) continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client, profile, fault, served, faultAfter, delayMs);
        close(client);
    }
    close(listener);
    return 0;
}
