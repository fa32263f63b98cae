// kwhost: runs the configuration plug-in as the printer-driver core and the spooler would.
#include <fcntl.h>
#include <kwplat/control.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win/printerdefaults.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"

#ifndef KWPF_MODELS_DIR
// Fallback for a build that does not define the folder: a relative path, so it is looked up from
// the current directory. main hands it to EnsureSamplePrinters.
#define KWPF_MODELS_DIR "models"
#endif
#ifndef KWHOST_DEFAULT_PLUGIN
// Last place PluginPath falls back to. It returns this value without looking whether the file is
// there, so a wrong path shows up later, when the plug-in is loaded.
#define KWHOST_DEFAULT_PLUGIN "kwuiplug.so"
#endif
#ifndef KWHOST_DEFAULT_RENDER_PLUGIN
// The same last fallback for RenderPluginPath.
#define KWHOST_DEFAULT_RENDER_PLUGIN "kwrndplug.so"
#endif

namespace {

using namespace KwHost;

// The text has to keep the %SCRIPT% mark: main looks it up and puts kScriptHelp in its place, and
// std::string::replace throws std::out_of_range when the mark is not found. The commands and
// options named here are matched by hand in ParseOptions and main, so a new one has to be added in
// those places too.
constexpr const char* kUsage =
    "usage: kwhost [options] <command> [arguments]\n"
    "\n"
    "Plays the printer-driver core and the spooler around the configuration plug-in.\n"
    "\n"
    "commands:\n"
    "  printers                        list the printers (the sample PostScript, PCL and ZRN\n"
    "                                  printers are installed into an empty machine root)\n"
    "  devmode PRINTER                 make the printer's DEVMODE as an application gets it (with\n"
    "                                  -i/--convert: merge or convert a DEVMODE file into it) and\n"
    "                                  print its public fields and the plug-in's settings as\n"
    "                                  feature=option lines\n"
    "  set PRINTER FEATURE=OPTION...   change settings as printing preferences would, with the\n"
    "                                  constraint engine's resolution, and report what changed;\n"
    "                                  the DEVMODE becomes the user's default of the printer (as\n"
    "                                  the preferences' OK keeps it), or with -o goes to that file\n"
    "                                  only, as an application's document keeps it (settings the\n"
    "                                  DEVMODE cannot hold go to a document-properties file it\n"
    "                                  names; a setting the driver keeps for the user or the\n"
    "                                  printer whatever DEVMODE is used still changes, and the\n"
    "                                  report says so); exit status 3 when a change was refused or\n"
    "                                  not kept (a setting the description keeps nowhere, or only\n"
    "                                  while a sheet is open, reads back as before)\n"
    "  ddm PRINTER [--set N=V...]      act as an outside program on the numbered settings\n"
    "                                  interface: load the printer's default settings, print every\n"
    "                                  item (public number, type, value) and the list items; with\n"
    "                                  --set write these items and store them (exit status 3 when\n"
    "                                  the store failed)\n"
    "  autoconfig PRINTER --address A  configure the printer from the device at address A (a host\n"
    "                                  name or IP address) as an outside program asks for it, store\n"
    "                                  the result and print the settings that changed\n"
    "  caps PRINTER INDEX...           answer DeviceCapabilities indices (a number, a name such as\n"
    "                                  DC_PAPERS or papers, or all)\n"
    "  print PRINTER [FILE] [FEATURE=OPTION...]\n"
    "                                  print a text file (default: a test page) on a PostScript\n"
    "                                  printer with the DEVMODE's settings and these changes,\n"
    "                                  through the plug-ins' document events and rendering, and\n"
    "                                  report the job; on a PCL printer the pages are drawn with\n"
    "                                  GDI (see --png); the changes are the job's own, as with\n"
    "                                  set -o (the user's default stays as it was)\n"
    "  preferences PRINTER             open Printing Preferences (the document property sheet)\n"
    "                                  over the printer's DEVMODE as the user's default (with -i:\n"
    "                                  as an application opens it), play --script, then print the\n"
    "                                  sheet's result, the messages shown, and the settings as\n"
    "                                  devmode does; OK keeps the DEVMODE as the user's default\n"
    "  properties PRINTER              the same with the printer property sheet\n"
    "\n"
    "options:\n"
    "  -i, --in FILE          start from this DEVMODE file, merged into the printer's default\n"
    "      --convert FILE     start from this DEVMODE file, converted into the printer's default\n"
    "  -o, --out FILE         write the resulting DEVMODE to FILE\n"
    "  -f, --feature NAME     devmode: print only this setting (may be repeated)\n"
    "  -a, --answer BUTTON    answer the next message box with ok, cancel, yes or no (may be\n"
    "                         repeated; unanswered boxes get their default button)\n"
    "      --plugin PATH      the configuration plug-in (default: $KWHOST_PLUGIN, else kwuiplug.so\n"
    "                         next to kwhost, else the one of the build)\n"
    "  -j, --job FILE         print: copy the job (the spool file) to FILE; PostScript\n"
    "                         printers only (a PCL or ZRN job is drawn with GDI: see --png)\n"
    "      --header-item NAME print: report the job header's attribute NAME (a job attribute such\n"
    "                         as JOAU or a PJL SET name) as header NAME=VALUE, or header NAME\n"
    "                         absent (may be repeated)\n"
    "      --job-info         print: on a PCL printer, report the account record (flags, stored\n"
    "                         and typed job owner and account ID) of the job information sent\n"
    "                         to the rendering side (job info ... lines)\n"
    "      --orientation portrait|landscape\n"
    "      --copies N         (1 to 999)\n"
    "      --collate on|off\n"
    "      --duplex none|long|short\n"
    "      --color color|mono\n"
    "      --paper NAME       (a paper the printer offers applications: a name of its\n"
    "                         DC_PAPERNAMES)\n"
    "                         set, print: the print dialog's choices kept in the public DEVMODE,\n"
    "                         set before the FEATURE=OPTION changes; an unknown value is refused\n"
    "                         with the list of valid ones\n"
    "      --render-plugin PATH\n"
    "                         print: the rendering plug-in (default: $KWHOST_RENDER_PLUGIN, else\n"
    "                         kwrndplug.so next to kwhost, else the one of the build)\n"
    "      --no-render-plugin print: render with the PostScript core alone\n"
    "      --core-log         print: also list the core's calls to the rendering plug-in;\n"
    "                         preferences, properties: the calls between the core and the plug-in\n"
    "      --all-users        ddm: the printer's defaults for all users instead of the current\n"
    "                         user's\n"
    "      --set              ddm: the arguments after the printer are N=V changes\n"
    "      --address A        autoconfig, ddm: run device auto-configuration against the device\n"
    "                         at A (ddm prints the exchange's answer as autoconfig=N)\n"
    "      --community C      autoconfig, ddm: the device's SNMP community (default: public)\n"
    "      --machine-root DIR the stand-in machine's folder (default: $KWPF_MACHINE_ROOT)\n"
    "      --script FILE      preferences, properties: the user's actions (below); print: the\n"
    "                         user's answers to the messages, dialogs and prompts of the job\n"
    "                         (the messages shown are reported as message=, exit status 3 when\n"
    "                         the script could not be carried out)\n"
    "      --png FOLDER       preferences, properties: write a picture of every page and\n"
    "                         dialog shown (page-TITLE.png, dialog-TITLE.png); print: a picture\n"
    "                         of every dialog the script acts on (dialog-TITLE.png) and, on a\n"
    "                         PCL printer, of each page (page-N.png)\n"
    "      --walk             preferences, properties: try every choice of every control of\n"
    "                         every page and of the dialogs its buttons and menus open (each\n"
    "                         picked, the dialogs closed with OK, the sheet applied and the\n"
    "                         settings read back), keep the sheet with OK, open it again and\n"
    "                         compare what each control shows; report each choice and the\n"
    "                         findings (a choice shown and then lost, one refused without a\n"
    "                         word, a button that does nothing, a control showing another value\n"
    "                         when opened again); exit status 3 when there are findings.\n"
    "                         It works on a copy of the machine root (your settings stay as\n"
    "                         they were), says on stderr where it is, and after the\n"
    "                         preferences prints the settings it kept on that copy\n"
    "      --read-only        preferences, properties: open without permission to change\n"
    "                         the settings\n"
    "      --clock TIME       the platform's clock stands at this UTC time (YYYY-MM-DDTHH:MM:SS)\n"
    "      --prompt-classes none|first|second|both\n"
    "                         the classes of the accounting tool's authentication prompt that\n"
    "                         are installed (default: none); print reports what the prompt was\n"
    "                         told and answered (prompt ... lines), from the script's prompt lines\n"
    "      --properties       set: change the settings as printer properties would (the\n"
    "                         printer's own settings, such as its accounting, kept for every\n"
    "                         user) instead of as printing preferences\n"
    "  -h, --help             show this text\n"
    "\n"
    "\n"
    "%SCRIPT%"
    "\n"
    "Errors go to stderr; the exit status is then 1 (2 for a wrong command line).\n";

// The parsed command line. ParseOptions fills it once and the Run functions get it as const. An
// empty string means the option was not given, so an option passed with an empty value counts as
// left out. Combinations that do not fit together are not refused during parsing but by the
// command that minds them.
struct Options {
    std::string command;
    std::vector<std::string> arguments;
    std::string input;
    // Says how input is used, merged or converted. -i and --convert share the one input field, so
    // the last of the two on the command line decides both the file and the way it is taken.
    bool convert = false;
    // For set this is more than a file name: when it is given, the DEVMODE goes to the file and
    // the user's default in the spooler is left alone.
    std::string output;
    std::vector<std::string> features;
    std::vector<std::string> headerItems;
    bool jobInfo = false;
    // Button IDs in the order given. RunSet and RunPrint queue them one by one before the changes
    // are made, and RunSheet passes them on with the sheet's options.
    std::vector<int> answers;
    std::string plugin;
    std::string machineRoot;
    std::string job;
    std::string renderPlugin;
    // Wins over renderPlugin and the environment: RenderPluginPath looks at it first and then
    // returns an empty path.
    bool noRenderPlugin = false;
    bool coreLog = false;
    bool help = false;
    PublicChoices publicChoices;
    bool allUsers = false;
    bool setItems = false;
    std::string address;
    std::string community = "public";
    std::string script;
    std::string png;
    bool readOnly = false;
    bool walk = false;
    std::string clock;
    PromptClasses promptClasses = PromptClasses::None;
    bool properties = false;
};

// set: a change was refused or not kept (the others were made and written).
constexpr int kExitNotApplied = 3;

// A mistake in the command line, as opposed to a HostError, which is a failure while working. main
// turns this one into exit status 2 with a pointer to --help. It has no base class, so the
// std::exception handler would not catch it.
struct UsageError {
    std::string message;
};

// "YYYY-MM-DDTHH:MM:SS" (UTC): the moment the platform's clock stands at.
void SetHostClock(const std::string& text) {
    // Zeroed first because the text carries no milliseconds or day of the week; these two fields
    // stay 0.
    SYSTEMTIME time{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    // All seven conversions must succeed. The separator is read as any character and tested
    // afterwards, so "2024-05-06 07:08:09" is taken as well as the form with T. %2d also reads a
    // sign, as in "T-1:00:00", which is why the time fields are tested for negative values too.
    // 1601 is the first year Windows file times can express.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &year, &month, &day, &separator, &hour, &minute,
                    &second) != 7 ||
        (separator != 'T' && separator != ' ') || year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
        throw UsageError{"--clock needs a time as YYYY-MM-DDTHH:MM:SS"};
    }
    // The casts lose nothing: the tests above leave values from 0 to 9999, which a WORD holds.
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    KwPlat::SetClock(&time);
}

// Turns a word into the ID a message box returns for that button. The comparison is exact, so "OK"
// in capitals is refused like any unknown word, and the command ends before a printer is touched.
int ParseAnswer(const std::string& text) {
    if (text == "ok") return IDOK;
    if (text == "cancel") return IDCANCEL;
    if (text == "yes") return IDYES;
    if (text == "no") return IDNO;
    throw UsageError{"unknown answer '" + text + "' (ok, cancel, yes or no)"};
}

// Goes through the arguments once. Options may stand before or after the command, since the first
// word that is not an option becomes the command and later ones its arguments. A repeated option
// with a single value keeps the last one, while -f, -a and --header-item collect theirs in order.
Options ParseOptions(int argc, char** argv) {
    Options options;
    // Takes the word after an option as its value. The index comes by reference and is moved on
    // here, so the loop's own increment then steps over the value. The word is taken as it stands,
    // even with a leading dash: "-o -x" names a file called "-x".
    auto value = [&](int& i, const std::string& name) -> std::string {
        if (i + 1 >= argc) {
            throw UsageError{"option " + name + " needs a value"};
        }
        return argv[++i];
    };
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-i" || arg == "--in") {
            options.input = value(i, arg);
            options.convert = false;
        } else if (arg == "--convert") {
            options.input = value(i, arg);
            options.convert = true;
        } else if (arg == "-o" || arg == "--out") {
            options.output = value(i, arg);
        } else if (arg == "-f" || arg == "--feature") {
            options.features.push_back(value(i, arg));
        } else if (arg == "-a" || arg == "--answer") {
            options.answers.push_back(ParseAnswer(value(i, arg)));
        } else if (arg == "--plugin") {
            options.plugin = value(i, arg);
        } else if (arg == "--machine-root") {
            options.machineRoot = value(i, arg);
        } else if (arg == "-j" || arg == "--job") {
            options.job = value(i, arg);
        } else if (arg == "--header-item") {
            options.headerItems.push_back(value(i, arg));
        } else if (arg == "--job-info") {
            options.jobInfo = true;
        } else if (arg == "--render-plugin") {
            options.renderPlugin = value(i, arg);
        } else if (arg == "--no-render-plugin") {
            options.noRenderPlugin = true;
        } else if (arg == "--core-log") {
            options.coreLog = true;
        } else if (arg == "--orientation") {
            options.publicChoices.orientation = value(i, arg);
        } else if (arg == "--copies") {
            options.publicChoices.copies = value(i, arg);
        } else if (arg == "--collate") {
            options.publicChoices.collate = value(i, arg);
        } else if (arg == "--duplex") {
            options.publicChoices.duplex = value(i, arg);
        } else if (arg == "--color" || arg == "--colour") {
            options.publicChoices.color = value(i, arg);
        } else if (arg == "--paper") {
            options.publicChoices.paper = value(i, arg);
        } else if (arg == "--address") {
            options.address = value(i, arg);
        } else if (arg == "--community") {
            options.community = value(i, arg);
        } else if (arg == "--all-users") {
            options.allUsers = true;
        } else if (arg == "--set") {
            options.setItems = true;
        } else if (arg == "--script") {
            options.script = value(i, arg);
        } else if (arg == "--png") {
            options.png = value(i, arg);
        } else if (arg == "--walk") {
            options.walk = true;
        } else if (arg == "--read-only") {
            options.readOnly = true;
        } else if (arg == "--clock") {
            options.clock = value(i, arg);
        } else if (arg == "--prompt-classes") {
            const std::string classes = value(i, arg);
            try {
                // A bad value is reported by the shared parser as a HostError, which main would
                // end with status 1. It is thrown again as a UsageError so that it ends with 2
                // like the other command-line mistakes.
                options.promptClasses = ParsePromptClasses(classes);
            } catch (const HostError& error) {
                throw UsageError{error.message};
            }
        } else if (arg == "--properties") {
            options.properties = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Reached when the word starts with a dash, is longer than the dash alone and matched
            // nothing above. A single "-" does not come here and is taken as the command or an
            // argument.
            throw UsageError{"unknown option " + arg};
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.push_back(arg);
        }
    }
    return options;
}

// The plug-in: the option, the environment, the one beside this program, the built one.
std::string PluginPath(const Options& options) {
    if (!options.plugin.empty()) {
        return options.plugin;
    }
    // A variable that is set but empty counts as unset, so the search goes on to the file beside
    // the program.
    if (const char* env = std::getenv("KWHOST_PLUGIN"); env && *env) {
        return env;
    }
    std::error_code ec;
    // The link gives the real path of the running program, so the plug-in is found however kwhost
    // was started, through PATH or through a symbolic link in another folder. The error_code form
    // keeps a failure from throwing; the search then ends with the built-in path.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / "kwuiplug.so";
        if (std::filesystem::exists(beside, ec)) {
            return beside.string();
        }
    }
    return KWHOST_DEFAULT_PLUGIN;
}

// The rendering plug-in, found as the configuration plug-in is.
std::string RenderPluginPath(const Options& options) {
    // The empty path is the sign for no rendering plug-in. It has to be tested before the other
    // sources, or an environment variable would bring a plug-in back in spite of the option.
    if (options.noRenderPlugin) {
        return std::string();
    }
    if (!options.renderPlugin.empty()) {
        return options.renderPlugin;
    }
    // As in PluginPath, an empty variable is passed over.
    if (const char* env = std::getenv("KWHOST_RENDER_PLUGIN"); env && *env) {
        return env;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / "kwrndplug.so";
        if (std::filesystem::exists(beside, ec)) {
            return beside.string();
        }
    }
    return KWHOST_DEFAULT_RENDER_PLUGIN;
}

// Checks the number of words after the command, the printer's name included. Callers without an
// upper limit pass static_cast<size_t>(-1), the largest size_t, which no argument list can exceed.
void NeedArguments(const Options& options, size_t least, size_t most) {
    if (options.arguments.size() < least) {
        throw UsageError{"the command " + options.command + " needs more arguments"};
    }
    if (options.arguments.size() > most) {
        throw UsageError{"too many arguments for the command " + options.command};
    }
}

DevmodeBuffer PrinterDevmode(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                             const Options& options, bool dialog = false) {
    // Declared before the call because the request holds only a pointer to it: the buffer must
    // live until MakeDevmode has returned.
    DevmodeBuffer input;
    DevmodeRequest request;
    // The Run functions that stand for a dialog or an application's call pass true here; RunCaps
    // and its like leave it false and get the DEVMODE without that validation step.
    request.validate = dialog;
    // A file from the command line comes before the user's default kept by the spooler. With
    // neither, request.input stays as the request was created and the printer's own default is the
    // result. The convert choice applies to the file alone.
    if (!options.input.empty()) {
        input = ReadDevmodeFile(options.input);
        request.input = &input;
        request.convert = options.convert;
    } else if (SpoolerDevmode(handle, input)) {
        // As the core does: the user's default DEVMODE the spooler keeps is merged into its own.
        request.input = &input;
    }
    return MakeDevmode(library, printer, handle, request);
}

// Prints what came before, the public fields and the settings (-o: writes the DEVMODE too).
void ReportDevmode(const Options& options, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                   std::string& out) {
    // The text collected so far comes first, then the two sections. out is the caller's string and
    // is added to, so the caller must not print it itself as well.
    out += "[public]\n";
    PrintPublicFields(*devmode.dm(), out);
    out += "[settings]\n";
    PrintPrivateSettings(printer, handle, devmode, options.features, out);
    // The file is written before anything is printed. If the writing throws, main reports the
    // error and the settings do not appear on stdout as though the command had succeeded.
    if (!options.output.empty()) {
        WriteDevmodeFile(options.output, devmode);
    }
    std::cout << out;
}

// The walk tries every choice of every control and keeps the last ones with OK: on the user's
// machine it would leave their settings changed, in the DEVMODE, the printer's data and the
// plug-in's own files. So it works on a copy of the machine in the temporary folder, which goes
// when the walk ends, and the user's settings are as they were.
class WalkMachine {
public:
    // Makes a private folder and copies the machine root into it. On failure it throws a
    // HostError, so a finished object owns a complete copy, and main can switch to it without a
    // further test.
    explicit WalkMachine(const std::string& root) {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X in place, which is why the pattern is a writable string and
        // not a constant. An empty TMPDIR is treated like a missing one and gives /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kwhost-walk.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            throw HostError{"no folder for the walk's copy of the machine can be made in the temporary folder: " +
                            std::string(std::strerror(errno))};
        }
        // Kept before the copy starts, since both the clean-up on failure and Root() work from it.
        folder_ = pattern;
        std::error_code ec;
        // The target folder does not exist yet, so the contents of root land directly in it.
        // Symbolic links are copied as links and not followed.
        std::filesystem::copy(root, Root(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                              ec);
        if (ec) {
            // The destructor does not run for an object whose constructor throws, so a half-made
            // copy has to be removed here.
            std::filesystem::remove_all(folder_, ec);
            throw HostError{"the machine root " + root + " cannot be copied for the walk: " + ec.message()};
        }
    }
    ~WalkMachine() {
        std::error_code ec;
        // The form with an error_code is used because an exception leaving a destructor would end
        // the program. A folder that cannot be removed is left behind without a message.
        std::filesystem::remove_all(folder_, ec);
    }
    // The object owns its folder: a copy of it would remove the same folder a second time, while
    // the first was still using it.
    WalkMachine(const WalkMachine&) = delete;
    WalkMachine& operator=(const WalkMachine&) = delete;
    // The copied machine is one level below the folder. This leaves room beside it for files that
    // are not part of the machine, such as the print report, and they go with the folder too.
    std::string Root() const { return folder_ + "/machine"; }
    std::string Folder() const { return folder_; }

private:
    std::string folder_;
};

// What the walk kept, printed as the person's next print would be: by a new kwhost, on the walk's
// copy of the machine.
std::string PrintWalkedSettings(const Options& options, const WalkMachine& machine) {
    // Builds the command line of the second kwhost. The plug-in paths and the clock are passed on
    // when they were given, so that the print runs under the same conditions as the walk; the
    // machine root is the copy, never the user's. For a printer "P" and no options it is: kwhost
    // --machine-root COPY print P.
    std::vector<std::string> args = {"kwhost", "--machine-root", machine.Root()};
    if (!options.plugin.empty()) args.insert(args.end(), {"--plugin", options.plugin});
    if (!options.renderPlugin.empty()) args.insert(args.end(), {"--render-plugin", options.renderPlugin});
    if (options.noRenderPlugin) args.push_back("--no-render-plugin");
    if (!options.clock.empty()) args.insert(args.end(), {"--clock", options.clock});
    args.insert(args.end(), {"print", options.arguments[0]});
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here until
    // the child is started.
    for (std::string& arg : args) argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const std::string report = machine.Folder() + "/print.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order of the two actions matters: stdout is opened on the report file first, and stderr
    // is then made a duplicate of it. The other way round, stderr would still go to the parent's
    // stdout. Both streams share one file position, so messages and report do not overwrite one
    // another.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    // Starts the program that is running now, whatever its name or place. posix_spawn returns the
    // error number instead of setting errno, and the message below uses that return value.
    const int spawned = posix_spawn(&child, "/proc/self/exe", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // This heading ends with a line break, so an "error=" that opens the child's report still
    // stands after one. RunSheet depends on it when it searches for "\nerror=".
    std::string out = "[print of the kept settings]\n";
    if (spawned != 0) return out + "error=kwhost could not be started: " + std::strerror(spawned) + "\n";
    int status = 0;
    // A signal can interrupt the wait before the child has ended; the wait is then taken up again.
    // The report file may only be read afterwards, when the child has written all of it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(report, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out += text.str();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // A child ended by a signal is reported as shells do it, 128 plus the signal number:
        // signal 11 gives 139. An ordinary exit gives its own status, so a print with a refused
        // script step shows 3. The line starts with "error=" so that RunSheet sees it.
        out += "error=the print of the kept settings ended with status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + "\n";
    }
    return out;
}

// Serves both preferences and properties; the command's name decides which sheet is opened.
// walkMachine is null unless main made a copy for --walk, and the object stays main's.
int RunSheet(const Options& options, const WalkMachine* walkMachine) {
    NeedArguments(options, 1, 1);
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    // Made as for a dialog, then passed to the sheet by reference, so the report at the end shows
    // the settings as the sheet left them.
    DevmodeBuffer devmode = PrinterDevmode(library, printer, handle.get(), options, true);
    SheetOptions sheet;
    sheet.document = options.command == "preferences";
    sheet.script = options.script;
    sheet.pngFolder = options.png;
    sheet.readOnly = options.readOnly;
    // Without -i the sheet works on the user's own default. With a file it behaves as one opened
    // by an application, whose DEVMODE is not the user's default.
    sheet.userDefault = options.input.empty();
    sheet.coreLog = options.coreLog;
    sheet.answers = options.answers;
    sheet.walk = options.walk;
    // The rendering plug-in's path is looked up for the walk alone; an ordinary sheet does not get
    // one from here.
    if (sheet.walk) sheet.renderPlugin = RenderPluginPath(options);
    if (sheet.walk && (!sheet.script.empty() || sheet.readOnly || !options.input.empty())) {
        // The walk makes its own choices and has to change and keep settings, which a script or a
        // read-only sheet would contradict. The settings it keeps are the user's default, which a
        // DEVMODE from a file would not be.
        throw UsageError{"--walk opens the user's default settings and takes no script, -i or --read-only"};
    }
    std::string out;
    int status = sheet.walk ? WalkPropertySheet(library, printer, handle.get(), devmode, sheet, out)
                            : RunPropertySheet(library, printer, handle.get(), devmode, sheet, out);
    if (sheet.walk && sheet.document && walkMachine) {
        // The test print follows preferences but not properties. It runs after the sheet has been
        // closed, because the new process sees nothing but what was stored in the copied machine.
        const std::string printed = PrintWalkedSettings(options, *walkMachine);
        out += printed;
        // An error in the test print turns a good result into 3, the status for findings. A status
        // the walk already set is kept.
        if (printed.find("\nerror=") != std::string::npos && status == 0) status = 3;
    }
    // Comes last, and prints the sheet's lines, the test print and the settings together.
    ReportDevmode(options, printer, handle.get(), devmode, out);
    return status;
}

// Needs neither a printer handle nor the plug-in, so it works when the plug-in cannot be found.
// Fields are separated by tabs, and a core other than PostScript is shown as Unidrv, which covers
// the PCL and ZRN printers.
int RunPrinters(const Options& options) {
    NeedArguments(options, 0, 0);
    std::string out;
    for (const PrinterInfo& printer : ListPrinters()) {
        out += Narrow(printer.name) + "\tdriver=" + Narrow(printer.driver) +
               "\tcore=" + (printer.core == CoreKind::PostScript ? "PostScript" : "Unidrv") + "\n";
    }
    std::cout << out;
    return 0;
}

// Shows the DEVMODE without storing it: it goes to stdout and, with -o, to a file, but not back to
// the spooler.
int RunDevmode(const Options& options) {
    NeedArguments(options, 1, 1);
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    // What an application gets from DocumentProperties: merged, so that the plug-in's first-use
    // step has run. A file written from the unmerged default would still carry that step and
    // come back with the locale's paper in place of the one it names.
    DevmodeBuffer devmode = PrinterDevmode(library, printer, handle.get(), options, true);
    std::string out;
    ReportDevmode(options, printer, handle.get(), devmode, out);
    return 0;
}

// Changes given as FEATURE=OPTION arguments from index first on.
std::vector<SettingChange> ParseChanges(const Options& options, size_t first) {
    std::vector<SettingChange> changes;
    for (size_t i = first; i < options.arguments.size(); ++i) {
        // The text is split at its first equals sign, so the option may contain more of them:
        // "A=b=c" gives feature "A" and option "b=c". "=b", "A" and "A=" are refused, so callers
        // can count on both parts being non-empty.
        const std::string& text = options.arguments[i];
        const size_t equals = text.find('=');
        if (equals == 0 || equals == std::string::npos || equals + 1 == text.size()) {
            throw UsageError{"a change is FEATURE=OPTION, not '" + text + "'"};
        }
        changes.push_back({text.substr(0, equals), text.substr(equals + 1)});
    }
    return changes;
}

// The DEVMODE a print dialog works on: the printer's (or the file's), validated as the dialog
// opens, with the public choices set; the plug-in's own changes follow.
DevmodeBuffer DialogDevmode(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, const Options& options,
                            std::string& out) {
    DevmodeBuffer devmode = PrinterDevmode(library, printer, handle, options, true);
    ApplyPublicChoices(library, printer, handle, devmode, options.publicChoices, out);
    return devmode;
}

// Changes settings and keeps them in one of three ways: in the -o file, as the user's default in
// the spooler, or, with --properties and no file, through ChangeSettings alone. The report is held
// back until the storing has succeeded.
int RunSet(const Options& options) {
    // A choice such as --copies is a change in itself, so the printer's name is then enough;
    // otherwise at least one FEATURE=OPTION is needed.
    NeedArguments(options, options.publicChoices.Any() ? 1 : 2, static_cast<size_t>(-1));
    // Read before the printer is opened, so that a badly formed change ends the command before the
    // registry change begins.
    const std::vector<SettingChange> changes = ParseChanges(options, 1);
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    std::string out;
    // The user's default DEVMODE is read, changed and kept again in one change of the registry:
    // a host changing other settings of the printer at the same time waits, and then starts from
    // the DEVMODE this one keeps instead of putting back the one it read before.
    RegistryChange registryChange;
    DevmodeBuffer devmode = DialogDevmode(library, printer, handle.get(), options, out);
    // Starts from an empty record, then queues the answers in their order. They have to be in
    // place before ChangeSettings, as that is where the constraint messages come up.
    KwPlat::ClearMessageBoxes();
    for (int answer : options.answers) {
        KwPlat::QueueMessageBoxAnswer(answer);
    }
    // A DEVMODE that goes to a file is a document's: what it cannot hold is kept as an
    // application's document properties keep it, and the user's default stays as it was.
    const bool allApplied = changes.empty() || ChangeSettings(printer, handle.get(), devmode, changes, out,
                                                              options.properties, !options.output.empty());
    // Answers left over mean that fewer boxes appeared than the caller expected. This is reported
    // but does not change the exit status.
    if (const unsigned unused = KwPlat::PendingMessageBoxAnswers()) {
        out += "unused answers=" + std::to_string(unused) + "\n";
    }
    if (!options.output.empty()) {
        WriteDevmodeFile(options.output, devmode);
    } else if (!options.properties) {
        // As the printing preferences' OK: the spooler keeps the DEVMODE as the user's default
        // of the printer, which the next devmode, print or preferences starts from.
        PRINTER_INFO_9W info{};
        // Level 9 of SetPrinter is the per-user default DEVMODE; level 8 would set the default for
        // all users of the printer. The structure holds a pointer into devmode, which stays alive
        // through the call.
        info.pDevMode = devmode.dm();
        if (!SetPrinterW(handle.get(), 9, reinterpret_cast<LPBYTE>(&info), 0)) {
            throw HostError{"the spooler does not keep the user's default DEVMODE"};
        }
    }
    // Ended by hand, not left to the end of the scope, so that a failed write can be told to the
    // user. It has to come after SetPrinterW, whose change belongs to the same unit, and before
    // the report is printed.
    if (!registryChange.End()) {
        throw HostError{"the settings cannot be stored: a settings store could not be written"};
    }
    std::cout << out;
    // Status 3 does not mean that nothing happened: the changes that were accepted have been
    // stored by now.
    return allApplied ? 0 : kExitNotApplied;
}

// Reads the numbered items, and with --set writes some of them first through the same interface. A
// comparison of the printer's settings before and after shows what the numbers meant for the named
// settings.
int RunDdm(const Options& options) {
    // Without --set the printer's name is the one argument allowed, so the loop below has nothing
    // to do and a forgotten --set ends as a usage error instead of being ignored.
    NeedArguments(options, options.setItems ? 2 : 1, options.setItems ? static_cast<size_t>(-1) : 1);
    OutsideRequest request;
    request.allUsers = options.allUsers;
    request.autoConfigAddress = options.address;
    request.autoConfigCommunity = options.community;
    for (size_t i = 1; i < options.arguments.size(); ++i) {
        const std::string& text = options.arguments[i];
        const size_t equals = text.find('=');
        const std::string name = equals == std::string::npos ? std::string() : text.substr(0, equals);
        char* end = nullptr;
        const long number = name.empty() ? 0 : std::strtol(name.c_str(), &end, 10);
        // The part before the equals sign must be a decimal number from 1 to 65535, the range a
        // uint16_t holds without 0. "12=5" passes; "12a=5" stops at the letter, "70000=1" is too
        // large and "=5" has no number. The empty name is tested first because end is still null
        // then. The value may be empty, as in "12=".
        if (name.empty() || !end || *end || number <= 0 || number > 0xFFFF) {
            throw UsageError{"an item change is NUMBER=VALUE, not '" + text + "'"};
        }
        request.changes.push_back({static_cast<uint16_t>(number), text.substr(equals + 1)});
    }
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    std::string out;
    std::map<std::string, std::string> before;
    // Has to be taken before the items are stored, or there would be nothing to compare with. A
    // plain listing skips it, as it changes no items.
    if (!request.changes.empty()) before = PrinterSettings(library, printer, handle.get());
    const bool stored = RunOutsideProgram(library, printer, handle.get(), request, out);
    if (!request.changes.empty()) {
        // What the stored items changed in the printer's next DEVMODE, each setting by name.
        out += "[changed]\n";
        // Goes through the new settings and looks each one up in the old ones. A setting that was
        // not there before is shown with "(none)"; one that has gone is not listed, since the loop
        // runs over the new map.
        for (const auto& [feature, value] : PrinterSettings(library, printer, handle.get())) {
            const auto old = before.find(feature);
            if (old == before.end() || old->second != value) {
                out += feature + ": " + (old == before.end() ? std::string("(none)") : old->second) + " -> " + value + "\n";
            }
        }
    }
    std::cout << out;
    // The listing and the comparison are printed even when the store failed, so the caller can see
    // how far it got.
    return stored ? 0 : kExitNotApplied;
}

// There is no result to test here: the command ends with 0 unless something it calls throws. The
// address is checked before the printer is opened.
int RunAutoConfig(const Options& options) {
    NeedArguments(options, 1, 1);
    if (options.address.empty()) throw UsageError{"autoconfig needs the device's address (--address)"};
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    std::string out;
    RunAutoConfiguration(library, printer, handle.get(), options.address, options.community, out);
    std::cout << out;
    return 0;
}

// Answers the indices in the order given, without removing repeats: "all papers" shows the papers
// twice. It is the command main falls through to after the others.
int RunCaps(const Options& options) {
    NeedArguments(options, 2, static_cast<size_t>(-1));
    std::vector<WORD> indices;
    for (size_t i = 1; i < options.arguments.size(); ++i) {
        if (options.arguments[i] == "all") {
            // Takes in the whole range between the two constants, both ends included, whether or
            // not the driver supports an index.
            for (WORD index = DC_FIELDS; index <= DC_MEDIATYPES; ++index) indices.push_back(index);
            continue;
        }
        const WORD index = ParseCapabilityIndex(options.arguments[i]);
        // ParseCapabilityIndex gives 0 for a word it does not know, and no DeviceCapabilities
        // index has that number. All words are resolved before the printer is opened, so one wrong
        // name stops the command without a partial answer.
        if (!index) {
            throw UsageError{"unknown DeviceCapabilities index '" + options.arguments[i] + "'"};
        }
        indices.push_back(index);
    }
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    // The DEVMODE is taken without the dialog's validation, unlike the one RunDevmode shows.
    DevmodeBuffer devmode = PrinterDevmode(library, printer, handle.get(), options);
    std::string out;
    for (WORD index : indices) {
        PrintCapability(library, printer, handle.get(), devmode, index, out);
    }
    std::cout << out;
    return 0;
}

// Prepares the job's DEVMODE in a fixed order: the dialog's public choices, then the plug-in's
// settings, then the core's. The job is then run under the script, and its report is printed
// before the exit status is decided.
int RunPrint(const Options& options) {
    NeedArguments(options, 1, static_cast<size_t>(-1));
    PrintRequest request;
    size_t first = 1;
    // The word after the printer is a text file when it has no equals sign, and a change
    // otherwise. In "P notes.txt A=B" the changes start at index 2; in "P A=B" they start at 1 and
    // textFile is not set. A file whose name contains an equals sign is therefore read as a
    // change.
    if (options.arguments.size() > 1 && options.arguments[1].find('=') == std::string::npos) {
        request.textFile = options.arguments[1];
        first = 2;
    }
    std::vector<SettingChange> changes = ParseChanges(options, first);
    // The core's own settings ("%PagePerSheet=2") go into the core's part of the DEVMODE.
    std::vector<SettingChange> coreChanges;
    // Sorts the changes in one pass: those for the core are copied to their own list before they
    // are removed from this one. Both lists keep the order of the command line.
    std::erase_if(changes, [&coreChanges](const SettingChange& change) {
        if (change.feature.empty() || change.feature[0] != '%') return false;
        coreChanges.push_back(change);
        return true;
    });
    // Empty with --no-render-plugin, which makes the core render alone.
    request.renderPlugin = RenderPluginPath(options);
    request.jobFile = options.job;
    request.headerItems = options.headerItems;
    request.jobInfo = options.jobInfo;
    request.coreLog = options.coreLog;
    request.pngFolder = options.png;
    const PrinterInfo printer = FindPrinter(Widen(options.arguments[0]));
    if (printer.core == CoreKind::Unidrv && !options.job.empty()) {
        // A PCL job is drawn through GDI on the printer's device context: there is no spooled
        // stream to copy, only its pages' pictures.
        throw UsageError{"-j copies a PostScript job's spooled stream; a PCL or ZRN job has none (its pages: --png)"};
    }
    PrinterHandle handle(printer.name);
    PluginLibrary library(PluginPath(options));
    std::string out;
    DevmodeBuffer devmode = DialogDevmode(library, printer, handle.get(), options, out);
    bool allApplied = true;
    // The changes are the job's own, as an application's document properties: what the DEVMODE
    // cannot hold goes to a document-properties file that lives as long as the job, and the
    // user's default stays as it was.
    std::u16string jobDocFile;
    struct RemoveFile {
        // A reference, not a copy: the path is still empty when the guard is made, and
        // ChangeSettings may fill it in later. The guard comes after the string and is destroyed
        // before it. It also removes the file when the core settings or the job throw.
        const std::u16string& path;
        ~RemoveFile() {
            if (!path.empty()) DeleteFileW(path.c_str());
        }
    } removeJobDocFile{jobDocFile};
    // With no changes for the plug-in the answers are not queued at all.
    if (!changes.empty()) {
        KwPlat::ClearMessageBoxes();
        for (int answer : options.answers) {
            KwPlat::QueueMessageBoxAnswer(answer);
        }
        // The two flags say that these are not printer properties and that the DEVMODE is a
        // document's, as for set with -o. The last argument takes the name of the file for
        // settings that do not fit in the DEVMODE, which has to exist until the job is done.
        allApplied = ChangeSettings(printer, handle.get(), devmode, changes, out, false, true, &jobDocFile);
    }
    if (!coreChanges.empty()) {
        // The helper works on devmode in place, so it is created after the plug-in's changes have
        // been made. It is reference-counted and has to be released on both ways out, before the
        // throw and after the loop.
        IPrintCoreHelper* helper = CreateCoreHelper(printer, devmode.dm());
        for (const SettingChange& change : coreChanges) {
            // Holds pointers into the change's own strings, which stay as they are during the
            // call.
            PRINT_FEATURE_OPTION pair{change.feature.c_str(), change.option.c_str()};
            DWORD resolved = 0;
            DWORD result = 0;
            // The full length of the DEVMODE, public part and driver data together. It is worked
            // out again for each change, from the sizes the structure has at that moment.
            const DWORD size = devmode.dm()->dmSize + devmode.dm()->dmDriverExtra;
            // The options go in one at a time, so a refusal can be put down to one setting. A
            // missing helper is treated as a refusal, and the test order keeps the null pointer
            // from being used.
            if (!helper || FAILED(helper->SetOptions(devmode.dm(), size, TRUE, &pair, 1, &resolved, &result))) {
                // Name what the core offers instead.
                std::string valid;
                PCSTR* list = nullptr;
                DWORD count = 0;
                // When the core does not know the feature at all, the list stays empty and the
                // message says so instead of naming choices.
                if (helper && SUCCEEDED(helper->EnumOptions(change.feature.c_str(), &list, &count))) {
                    for (DWORD i = 0; i < count; ++i) valid += std::string(valid.empty() ? "" : ", ") + list[i];
                }
                if (helper) helper->Release();
                // Unlike a refused plug-in setting, which lets the job go on and ends with 3, a
                // refused core setting stops the command before the job starts, with status 1.
                throw HostError{"the core does not take " + change.feature + "=" + change.option +
                                (valid.empty() ? std::string(" (no such core feature)") : "; valid: " + valid)};
            }
            out += "core " + change.feature + "=" + change.option + "\n";
        }
        helper->Release();
    }
    // The changes above may have shown boxes of their own. Counting them here keeps them out of
    // the job's message lines.
    const size_t boxesBefore = KwPlat::GetMessageBoxes().size();
    // The job runs as the body of the script, so the script's answers are at hand while its
    // dialogs are open. When the body fails, this shows in the outcome and not as an exception
    // here, and the lines collected so far can still be printed.
    const ScriptOutcome script = PlayScript(options.script, options.png, [&] {
        PrintJob(library, printer, handle.get(), devmode, request, out);
    });
    // The messages the job showed and the dialogs' pictures, also when it ended early.
    const std::vector<KwPlat::MessageBoxRecord> boxes = KwPlat::GetMessageBoxes();
    // OneLine is applied so that a message with several lines takes up one line of the report.
    for (size_t i = boxesBefore; i < boxes.size(); ++i) {
        out += "message=" + Narrow(boxes[i].caption) + ": " + Narrow(OneLine(boxes[i].text)) + "\n";
    }
    unsigned unusedPromptAnswers = 0;
    for (const std::string& line : TakePromptRecord(&unusedPromptAnswers)) out += line + "\n";
    if (unusedPromptAnswers) out += "unused prompt answers=" + std::to_string(unusedPromptAnswers) + "\n";
    for (const std::string& picture : script.pictures) out += "picture=" + picture + ".png\n";
    for (const std::string& line : script.listing) out += line + "\n";
    if (!script.failure.empty()) out += "error=" + script.failure + "\n";
    // Printed before the failure is thrown on, because main's handler writes the error alone and
    // the report would be lost.
    std::cout << out;
    // The order gives the weight of the results: a failed job ends with 1 through main, then a
    // script that could not be carried out gives 3, and then a refused change gives 3.
    if (script.bodyFailed) throw HostError{script.bodyError};
    if (!script.failure.empty()) return kExitNotApplied;
    return allApplied ? 0 : kExitNotApplied;
}

// The machine root must be a folder this user can write (it is made when missing): otherwise the
// command ends naming the folder and the system's reason, before anything fails further on.
void CheckMachineRoot(const std::string& root) {
    std::error_code ec;
    // A folder that is already there is no error for this call, and missing parents are made as
    // well.
    std::filesystem::create_directories(root, ec);
    if (ec) {
        throw HostError{"the machine root " + root + " cannot be made: " + ec.message()};
    }
    // Catches a path that exists but is something else, such as a plain file.
    if (!std::filesystem::is_directory(root, ec)) {
        throw HostError{"the machine root " + root + " is not a folder"};
    }
    // Write permission alone is not enough: on a folder, execute permission is what allows its
    // entries to be reached.
    if (access(root.c_str(), R_OK | W_OK | X_OK) != 0) {
        throw HostError{"the machine root " + root + " cannot be used: " + std::strerror(errno)};
    }
}

}  // namespace

// The order here matters. The command line is checked first, so a mistake leaves no folder behind.
// Then the machine root is settled, including the walk's copy, then the clock and the prompt's
// classes, and then the sample printers are installed. The commands rely on all of this being in
// place.
int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
        // Help comes before the test for a command, so "kwhost --help" works on its own, and it
        // touches no machine root.
        if (options.help) {
            std::string usage = kUsage;
            // 8 is the length of the mark "%SCRIPT%".
            usage.replace(usage.find("%SCRIPT%"), 8, kScriptHelp);
            std::cout << usage;
            return 0;
        }
        if (options.command.empty()) {
            throw UsageError{"no command given"};
        }
        // The same names are tested again at the end to choose the function. A command added here
        // but not there would be run as caps.
        if (options.command != "printers" && options.command != "devmode" && options.command != "set" &&
            options.command != "caps" && options.command != "print" && options.command != "ddm" &&
            options.command != "autoconfig" && options.command != "preferences" &&
            options.command != "properties") {
            throw UsageError{"unknown command " + options.command};
        }
        if (!options.machineRoot.empty()) {
            // Without the option the platform's own choice of root stays in force; GetMachineRoot
            // below gives the one that counts in either case.
            KwPlat::SetMachineRoot(options.machineRoot);
        }
        // The host is a program without a manifest for the newer Windows versions, which Windows
        // tells the version of Windows 8 (6.2): the driver's own tests of the system then see
        // the Windows family it knows.
        KwPlat::SetWindowsVersion(6, 2, 9200);
        CheckMachineRoot(KwPlat::GetMachineRoot());
        // Kept in main, outside RunSheet, so that the copy is still there while the sheet, the
        // test print and the report run. It is removed when the block is left, by a return or by
        // an exception on its way to the handlers.
        std::optional<WalkMachine> walkMachine;
        if (options.walk && (options.command == "preferences" || options.command == "properties")) {
            // The copy is taken from the real root, and the platform is switched to it straight
            // afterwards. From then on the sample printers and the settings go into the copy. With
            // other commands --walk has no effect.
            walkMachine.emplace(KwPlat::GetMachineRoot());
            KwPlat::SetMachineRoot(walkMachine->Root());
        }
        if (!options.clock.empty()) SetHostClock(options.clock);
        if (options.promptClasses != PromptClasses::None) InstallPromptComponent(options.promptClasses);
        // Comes after the root has been chosen, since the printers are put into the machine that
        // is current at this moment.
        EnsureSamplePrinters(KWPF_MODELS_DIR);
        if (options.command == "printers") return RunPrinters(options);
        if (options.command == "devmode") return RunDevmode(options);
        if (options.command == "set") return RunSet(options);
        if (options.command == "print") return RunPrint(options);
        if (options.command == "ddm") return RunDdm(options);
        if (options.command == "autoconfig") return RunAutoConfig(options);
        // The pointer is to the object inside the optional, or null when there is no walk.
        if (options.command == "preferences" || options.command == "properties") return RunSheet(options, walkMachine ? &*walkMachine : nullptr);
        return RunCaps(options);
    } catch (const UsageError& error) {
        // Usage mistakes can also come from the Run functions, for example from NeedArguments, and
        // they all end here with status 2.
        std::cerr << "kwhost: " << error.message << "\n" << "Try 'kwhost --help'.\n";
        return 2;
    } catch (const HostError& error) {
        std::cerr << "kwhost: " << error.message << "\n";
        return 1;
    } catch (const std::exception& error) {
        // Catches what the standard library throws, such as a filesystem error or a lack of
        // memory, so that the command ends with a message and status 1 instead of being aborted.
        std::cerr << "kwhost: " << error.what() << "\n";
        return 1;
    }
}
