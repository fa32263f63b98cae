// qmthost: plays the printer-management host for a device plug-in. Loads the plug-in's shared
// library, obtains its factory through pmd_create_factory, creates devices by product id and lets
// their option objects read and write an installed driver's settings.
//
//   qmthost PLUGIN [--store DIR] [--device ADDRESS=ANSWERS_FILE]... COMMAND...
//
// Commands run in order; each prints one line "<command>: rc=<code>[ <result>]":
//   models                              the family's product ids and model names
//   install PRINTER JOBTYPE VERSION     install a driver for PRINTER (VERSION decimal or 0x hex)
//   device PRODUCTID                    create the device and its option object
//   connect ADDRESS | connect-snmp ADDRESS COMMUNITY   initialise the device with its address
//   refresh                             read the device's options over the network
//   option TYPE KEY NUMBER | option-text TYPE KEY TEXT    pending option value for a driver type
//   write PRINTER TYPE                  write the options into the installed driver
//   open PRINTER | open-ro PRINTER      open the driver's settings (read-write or read-only)
//   get KEY [INDEX] | get-text KEY [INDEX]
//   set KEY NUMBER [INDEX] | set-text KEY TEXT [INDEX]
//   save                                save the opened settings
//   psname LANG                         the matching PostScript driver name
// Exit status: 0 when every command ran (whatever its rc), 1 when the plug-in cannot be used,
// 2 for a usage error.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qmt/deviceinfo.h"
#include "qmt/pmd.h"
#include "qmt/vcmi.h"

namespace {

using CreateFactory = IPmdDeviceFactory* (*)();

bool to_int(const std::string& text, long long lo, long long hi, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int usage(const char* why) {
    std::fprintf(stderr, "qmthost: %s\n", why);
    return 2;
}

struct Session {
    IPmdDeviceFactory* factory = nullptr;
    IPmdDevice* device = nullptr;
    IQMTOption* option = nullptr;

    void drop_device() {
        if (option) option->destroy();
        option = nullptr;
        if (device) device->destroy();
        device = nullptr;
    }
    ~Session() {
        drop_device();
        if (factory) factory->destroy();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("usage: qmthost PLUGIN [--store DIR] [--device ADDRESS=FILE]... COMMAND...");
    std::vector<std::string> args(argv + 2, argv + argc);
    size_t i = 0;
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        if (i + 1 >= args.size()) return usage(("missing value after " + args[i]).c_str());
        if (args[i] == "--store") {
            QmtDriverStore::SetRoot(args[i + 1]);
        } else if (args[i] == "--device") {
            const std::string& deviceArg = args[i + 1];
            size_t eq = deviceArg.find('=');
            if (eq == std::string::npos) return usage("--device wants ADDRESS=FILE");
            std::ifstream in(deviceArg.substr(eq + 1), std::ios::binary);
            if (!in) return usage("cannot read the device answers file");
            std::ostringstream text;
            text << in.rdbuf();
            if (QmtNet::RegisterDevice(deviceArg.substr(0, eq).c_str(), text.str().c_str()) != QMT_OK)
                return usage("not a device address");
        } else {
            return usage(("unknown option " + args[i]).c_str());
        }
        i += 2;
    }

    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "qmthost: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto create = reinterpret_cast<CreateFactory>(dlsym(lib, "pmd_create_factory"));
    int status = 0;
    {
        Session s;
        s.factory = create ? create() : nullptr;
        if (!s.factory) {
            std::fprintf(stderr, "qmthost: the plug-in gives no factory\n");
            status = 1;
        }
        auto need = [&](size_t n) { return i + n < args.size(); };
        while (status == 0 && i < args.size()) {
            const std::string cmd = args[i];
            long long a = 0, b = 0;
            int rc = 0;
            std::string result;
            size_t used = 1;
            if (cmd == "models") {
                const char* const* ids = nullptr;
                rc = s.factory->get_supported_product_ids(&ids);
                for (int n = 0; rc == QMT_OK && ids && ids[n]; ++n)
                    std::printf("model: %s %s\n", ids[n], s.factory->get_model_name(ids[n], nullptr));
            } else if (cmd == "install" && need(3)) {
                if (!to_int(args[i + 2], 0, 99, &a) || !to_int(args[i + 3], 0, 0xFFFFFFFFLL, &b))
                    return usage("install PRINTER JOBTYPE VERSION");
                rc = QmtDriverStore::Install(args[i + 1].c_str(), static_cast<int>(a), static_cast<uint32_t>(b));
                used = 4;
            } else if (cmd == "device" && need(1)) {
                s.drop_device();
                rc = s.factory->create_device_object(args[i + 1].c_str(), &s.device);
                void* option = nullptr;
                if (rc == QMT_OK) rc = s.device->create_interface(QMT_IID_OPTION, &option);
                s.option = static_cast<IQMTOption*>(option);
                if (rc == QMT_OK) result = s.device->get_model_name();
                used = 2;
            } else if (!s.option && cmd != "models") {
                return usage(("'" + cmd + "' needs a device first").c_str());
            } else if (cmd == "connect" && need(1)) {
                rc = s.device->initialize(args[i + 1].c_str());
                used = 2;
            } else if (cmd == "connect-snmp" && need(2)) {
                rc = s.device->initialize(args[i + 1].c_str(), args[i + 2].c_str());
                used = 3;
            } else if (cmd == "refresh") {
                rc = s.option->refresh_options();
            } else if (cmd == "option" && need(3)) {
                if (!to_int(args[i + 1], 0, 99, &a) || !to_int(args[i + 3], INT32_MIN, INT32_MAX, &b))
                    return usage("option TYPE KEY NUMBER");
                rc = s.option->set_option(static_cast<int>(a), args[i + 2].c_str(), static_cast<int>(b), 0);
                used = 4;
            } else if (cmd == "option-text" && need(3)) {
                if (!to_int(args[i + 1], 0, 99, &a)) return usage("option-text TYPE KEY TEXT");
                rc = s.option->set_option(static_cast<int>(a), args[i + 2].c_str(), args[i + 3].c_str(), 0);
                used = 4;
            } else if (cmd == "write" && need(2)) {
                if (!to_int(args[i + 2], 0, 99, &a)) return usage("write PRINTER TYPE");
                rc = s.option->set_driver_options(args[i + 1].c_str(), static_cast<int>(a));
                used = 3;
            } else if ((cmd == "open" || cmd == "open-ro") && need(1)) {
                rc = cmd == "open" ? s.option->load_driver_info(args[i + 1].c_str(), 0, 0)
                                   : s.option->load_driver_info_read_only(args[i + 1].c_str(), 0, 0);
                used = 2;
            } else if ((cmd == "get" || cmd == "get-text") && need(1)) {
                long long index = 0;
                if (need(2) && to_int(args[i + 2], 0, 999, &index)) used = 3;
                else { index = 0; used = 2; }
                if (cmd == "get") {
                    int value = 0;
                    rc = s.option->get_driver_info(args[i + 1].c_str(), &value, static_cast<int>(index));
                    if (rc == QMT_OK) result = std::to_string(value);
                } else {
                    char buffer[1100];
                    int length = sizeof buffer;
                    rc = s.option->get_driver_info(args[i + 1].c_str(), buffer, &length, static_cast<int>(index));
                    if (rc == QMT_OK) result = "\"" + std::string(buffer) + "\"";
                }
            } else if ((cmd == "set" || cmd == "set-text") && need(2)) {
                long long index = 0;
                if (need(3) && to_int(args[i + 3], 0, 999, &index)) used = 4;
                else { index = 0; used = 3; }
                if (cmd == "set") {
                    if (!to_int(args[i + 2], INT32_MIN, INT32_MAX, &b)) return usage("set KEY NUMBER [INDEX]");
                    rc = s.option->set_driver_info(args[i + 1].c_str(), static_cast<int>(b), static_cast<int>(index));
                } else {
                    rc = s.option->set_driver_info(args[i + 1].c_str(), args[i + 2].c_str(), static_cast<int>(index));
                }
            } else if (cmd == "save") {
                rc = s.option->save_driver_info();
            } else if (cmd == "psname" && need(1)) {
                if (!to_int(args[i + 1], 0, 999, &a)) return usage("psname LANG");
                rc = s.option->refresh_ps_option_info(static_cast<int>(a));
                char buffer[256];
                int length = sizeof buffer;
                if (rc == QMT_OK) rc = s.option->get_ps_driver_name(buffer, &length);
                if (rc == QMT_OK) result = "\"" + std::string(buffer) + "\"";
                used = 2;
            } else {
                return usage(("unknown command or missing arguments: " + cmd).c_str());
            }
            std::printf("%s: rc=%d%s%s\n", cmd.c_str(), rc, result.empty() ? "" : " ", result.c_str());
            i += used;
        }
    }
    std::fflush(stdout);
    dlclose(lib);
    return status;
}
