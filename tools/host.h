// The driver host: plays the printer-driver core and the spooler around the configuration
// plug-in, so that a person (or a test) can drive the plug-in from a command line.
#pragma once
#include <windows.h>
#include <kwplat/cpsui.h>
#include <kwplat/unirender.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KwHost {

// A failure that ends the command: its text goes to stderr and the program exits with 1.
struct HostError {
    std::string message;
};

std::string Narrow(const std::u16string& text);   // UTF-16 -> UTF-8
std::u16string Widen(const std::string& text);    // UTF-8 -> UTF-16
std::string Hex(uint32_t value);                  // "0x" + 8 upper-case digits

// One change of the registry (the platform's registry change, held for a scope): from its start
// other writers, in this process or another, wait, and what it writes reaches the files at its
// end, each changed hive once and atomically. Changes nest: only the outermost one writes.
class RegistryChange {
public:
    RegistryChange();
    ~RegistryChange();
    RegistryChange(const RegistryChange&) = delete;
    RegistryChange& operator=(const RegistryChange&) = delete;
    // Ends the change; false when a changed hive could not be written.
    bool End();

private:
    bool open_ = true;
};

// ---- Printers (printers.cpp) ----------------------------------------------------------

enum class CoreKind { PostScript, Unidrv };

struct PrinterInfo {
    std::u16string name;
    std::u16string driver;
    std::u16string dataFile;  // full Windows path of the PPD or GPD
    CoreKind core = CoreKind::PostScript;
};

// The sample printers this host installs into an empty machine root.
inline constexpr const char16_t* kSamplePSPrinter = u"KW-MF4500 PS";
inline constexpr const char16_t* kSamplePCLPrinter = u"KW-MF4500 PCL";
// The configuration plug-in's file in the driver folder, as the printers name it.
inline constexpr const char16_t* kConfigPluginFile = u"kwuiplug.dll";
// The ZRN driver over the GPD core, and the same with the second mixed-size layout.
inline constexpr const char16_t* kSampleZRNPrinter = u"KW-MF4500 ZRN";
inline constexpr const char16_t* kSampleZRNFitPrinter = u"KW-MF4500 ZRN Fit";
// The PostScript driver of a site whose pre-configuration makes every job a secure print.
inline constexpr const char16_t* kSampleSecurePSPrinter = u"KW-MF4500 PS Secure";
// The PCL driver as an administrator customised it, with the output colour locked.
inline constexpr const char16_t* kSampleLockedPrinter = u"KW-MF4500 PCL Locked";

// Installs the sample printers when the spooler of the machine root knows no printer yet.
void EnsureSamplePrinters(const std::string& modelsFolder);
// How a driver file goes into the driver folder: copied, or for a library linked when the file
// system allows it (else copied).
enum class InstallMode { Copy, LinkLibrary };
// Puts a copy of `source` at `target` (a driver-folder file that other hosts may be loading or
// reading): only when its bytes differ, and whole, through a temporary file renamed over it.
// Throws HostError when it cannot.
void InstallDriverFile(const std::string& source, const std::string& target, InstallMode mode = InstallMode::Copy);
std::vector<PrinterInfo> ListPrinters();
// The printer of that name, or a HostError.
PrinterInfo FindPrinter(const std::u16string& name);

// An open printer handle, closed on destruction.
class PrinterHandle {
public:
    explicit PrinterHandle(const std::u16string& name);
    ~PrinterHandle();
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// The core's helper over the printer's PPD or GPD, bound to a DEVMODE (null: its own).
IPrintCoreHelper* CreateCoreHelper(const PrinterInfo& printer, DEVMODEW* devmode);
WORD CoreExtraSize(CoreKind core);
unsigned CoreSizeOffset(CoreKind core);

// ---- DEVMODE buffers and files (devmodefile.cpp) ----------------------------------------

// A whole DEVMODE: public part, the core's part, then the plug-in's part.
struct DevmodeBuffer {
    std::vector<BYTE> bytes;
    // The public size the DEVMODE came with; a shorter public part read from a file is kept
    // behind a full-size one, and only its own fields count.
    DWORD originalPublicSize = sizeof(DEVMODEW);
    DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    const DEVMODEW* dm() const { return reinterpret_cast<const DEVMODEW*>(bytes.data()); }
    // Size of the core's part as the core wrote it into its part (0 when it cannot be read).
    DWORD CorePartSize(CoreKind core) const;
    // Offset and size of the plug-in's part (size 0 when there is none).
    DWORD PluginPartOffset(CoreKind core) const;
    DWORD PluginPartSize(CoreKind core) const;
    BYTE* PluginPart(CoreKind core) { return PluginPartSize(core) ? bytes.data() + PluginPartOffset(core) : nullptr; }
};

// Reads a DEVMODE file: the public part followed by dmDriverExtra bytes. HostError when the
// file cannot be read or does not hold one whole DEVMODE.
DevmodeBuffer ReadDevmodeFile(const std::string& path);
// The DEVMODE the spooler hands the current user (its own default, else the printer's global
// one); false when it keeps none.
bool SpoolerDevmode(HANDLE printer, DevmodeBuffer& devmode);
// Writes it whole, through a temporary file, so that a failure leaves the old file alone.
void WriteDevmodeFile(const std::string& path, const DevmodeBuffer& devmode);
// The public fields, one "name=value" line each.
void PrintPublicFields(const DEVMODEW& dm, std::string& out);

// ---- The plug-in (plugin.cpp) ----------------------------------------------------------

// The configuration plug-in, loaded with dlopen; one instance of its IOemUI object per
// printer session, as the core makes it.
class PluginLibrary;
class PluginSession {
public:
    PluginSession(PluginLibrary& library, IPrintCoreHelper* helper);
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    HRESULT DevMode(DWORD mode, OEMDMPARAM& param);
    HRESULT DeviceCapabilities(HANDLE printer, const std::u16string& device, WORD index, void* output,
                               DEVMODEW* publicDevmode, void* privatePart, DWORD oldResult, DWORD* result);
    HRESULT GetInfo(DWORD mode, DWORD& value);
    HRESULT DocumentEvent(HANDLE printer, HDC hdc, INT event, ULONG inputSize, PVOID input, ULONG outputSize,
                          PVOID output, INT* result);
    // The plug-in's object itself (the property sheets take it as the core hands it over).
    IPrintOemUI2* Object() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    void* handle() const { return handle_; }
    // The library as the platform's loader knows it (null when it could not be loaded that way).
    HMODULE module() const { return module_; }
    void* Symbol(const char* name) const;

private:
    void LoadAsCoreDoes(const std::string& file);

    void* handle_ = nullptr;
    HMODULE module_ = nullptr;
    bool sharesDescription_ = false;  // the host's description loader asks this plug-in
};

// The printer's DEVMODE as the core makes it: core defaults, then OEMDM_SIZE and OEMDM_DEFAULT.
// With input, the input DEVMODE is then merged in as the core does for DocumentProperties
// (its public and core parts, then OEMDM_MERGE of its plug-in part); with convert set the
// plug-in part goes through OEMDM_CONVERT instead, as for ConvertDevMode.
struct DevmodeRequest {
    const DevmodeBuffer* input = nullptr;
    bool convert = false;
    // What an application's print dialog does first (DocumentProperties with the DEVMODE as
    // input): without an input the printer's default is merged into itself, so that the
    // plug-in's first-use step runs before the user's choices, not at print time over them.
    bool validate = false;
};
DevmodeBuffer MakeDevmode(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                          const DevmodeRequest& request);

// ---- Public DEVMODE fields a print dialog sets (publicfields.cpp) -------------------------

// The choices of a print dialog kept in the public DEVMODE; empty texts are left alone.
struct PublicChoices {
    std::string orientation;  // portrait, landscape
    std::string copies;       // 1 to 999
    std::string collate;      // on, off
    std::string duplex;       // none, long, short
    std::string color;        // color, mono
    std::string paper;        // a paper the printer offers applications (A4, B4 (JIS) ...)
    bool Any() const {
        return !orientation.empty() || !copies.empty() || !collate.empty() || !duplex.empty() || !color.empty() ||
               !paper.empty();
    }
};
// Sets the chosen fields as an application does, then lets the core validate them (its options
// that stand for the fields follow). A value that is not valid ends the command with a message
// that lists the valid ones. Reports each field set.
void ApplyPublicChoices(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                        const PublicChoices& choices, std::string& out);

// ---- Settings through the device model (settings.cpp) -----------------------------------

struct SettingChange {
    std::string feature;
    std::string option;
};

// Prints the plug-in's settings in the DEVMODE as "feature=option" lines (all features, or
// the named ones in that order).
void PrintPrivateSettings(const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                          const std::vector<std::string>& only, std::string& out);

// Every setting as a new reader of the DEVMODE finds it (an application's document properties,
// or with printerProperties the printer's own settings): the DEVMODE and the stores that keep the
// rest, feature by feature.
// With `only`, just those features.
std::map<std::string, std::string> ReadKeptSettings(const PrinterInfo& printer, HANDLE handle,
                                                    const DevmodeBuffer& devmode, bool printerProperties,
                                                    const std::vector<std::string>* only = nullptr);

// The features some store (or the core) keeps: a temporary one always reads its default.
std::vector<std::string> KeptFeatures(const PrinterInfo& printer, HANDLE handle, const DevmodeBuffer& devmode);

// The features the layout binds to each control id (a control's "*Resource:" number), over
// every page and dialog of the description.
std::map<int, std::vector<std::string>> ControlFeatures(const PrinterInfo& printer, HANDLE handle,
                                                        const DevmodeBuffer& devmode);

// Why the printer's device description cannot be had: the description file its driver names
// that is missing, or that the driver names none; empty when the files are there.
std::string DescribeMissingDescription(HANDLE handle);

// Applies the changes one by one as printing preferences would, with the constraint engine's
// resolution, writes the result into the DEVMODE and reports each change.
// With asProperties the changes are made and kept as printer properties make them (the printer's
// own settings, for every user) rather than as printing preferences. With forDocument they are
// kept as an application's document properties keep them: the settings that do not fit the DEVMODE
// go to a document-properties file that the DEVMODE names, not to the user's default (a file
// made for it is named in madeDocFile).
bool ChangeSettings(const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                    const std::vector<SettingChange>& changes, std::string& out, bool asProperties = false,
                    bool forDocument = false, std::u16string* madeDocFile = nullptr);

// ---- Printing (print.cpp) ----------------------------------------------------------------

// A print job of a text file (empty path: the built-in test page) on a PostScript printer with
// the settings of the DEVMODE, through the configuration plug-in's document events and the
// rendering plug-in (empty path: none) in the stand-in PostScript core. The job is copied to
// jobFile when that is not empty. Reports the job, its pages and the document events.
struct PrintRequest {
    std::string textFile;
    std::string renderPlugin;
    std::string jobFile;
    bool coreLog = false;  // report every call the core made to the rendering plug-in
    std::string pngFolder;  // PCL printers: each page's picture as page-N.png here
    std::vector<std::string> headerItems;  // job-header attributes to report ("header NAME=VALUE")
    bool jobInfo = false;  // PCL printers: report the job owner and account the rendering side received
    std::string text;       // the document itself, when textFile is empty (empty too: the test page)
    // Receives the job as the device gets it: a PostScript printer's spooled stream; a PCL
    // printer's escapes to its rendering side, the job data streams item by item.
    std::string* job = nullptr;
    // PCL printers: only the job is wanted; the text is not drawn on the page (what the
    // rendering side gets does not depend on it, and a page's picture is large).
    bool jobOnly = false;
};
// The job owner and account of the last job information sent by escape ("job info ..." lines).
std::string ReportJobInfo(const std::vector<KwPlat::UniEscapeRecord>& log);
void PrintJob(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
              const PrintRequest& request, std::string& out);

// ---- Outside programs (ddm.cpp) -----------------------------------------------------------

// An outside program's run on the numbered settings interface: the current user's defaults, or
// (allUsers) the printer's defaults for everyone; changes as (public number, value).
struct OutsideRequest {
    bool allUsers = false;
    std::vector<std::pair<uint16_t, std::string>> changes;
    // Device auto-configuration (item 12) against this address, after the load.
    std::string autoConfigAddress;
    std::string autoConfigCommunity;
    bool listItems = true;
};
// Loads the settings, runs auto-configuration when asked, applies and stores the changes, and
// prints every item (public number, type, value) and the list items. False when the store
// failed. `autoConfigResult` receives item 12's result field (0 when it did not run).
bool RunOutsideProgram(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, const OutsideRequest& request,
                       std::string& out, int32_t* autoConfigResult = nullptr);

// ---- Device auto-configuration (autoconfig.cpp) ------------------------------------------

// The settings the printer's next DEVMODE has (the user's default, else the driver's), as
// devmode lists them (secrets masked), by feature.
std::map<std::string, std::string> PrinterSettings(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle);

// Runs auto-configuration through the settings exchange against the device at `address` and
// prints the printer's settings it changed. Throws HostError when the run fails.
void RunAutoConfiguration(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                          const std::string& address, const std::string& community, std::string& out);

// ---- DeviceCapabilities (caps.cpp) ------------------------------------------------------

// The index for a number or a name ("DC_PAPERS" or "papers"); 0 when unknown.
WORD ParseCapabilityIndex(const std::string& text);
const char* CapabilityName(WORD index);
// Asks the plug-in for one index as the core does (count first, then the array) and prints
// the answer.
void PrintCapability(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                     WORD index, std::string& out);
// The papers the printer offers applications, as a print dialog lists them: the plug-in's
// DC_PAPERNAMES with the paper numbers (DC_PAPERS) and sizes (DC_PAPERSIZE, tenths of a
// millimetre) at the same places; empty when the plug-in does not answer them.
struct OfferedPaper {
    std::u16string name;
    WORD number = 0;
    LONG width = 0, length = 0;
};
std::vector<OfferedPaper> OfferedPapers(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                                        DevmodeBuffer& devmode);

// ---- The outside authentication prompt (prompt.cpp) ----------------------------------------

// Which classes of the accounting tool's prompt component are installed on the machine.
enum class PromptClasses { None, First, Second, Both };
// none, first, second or both; a HostError otherwise.
PromptClasses ParsePromptClasses(const std::string& text);
// Registers the host's prompt component under those classes (none: takes both away).
void InstallPromptComponent(PromptClasses classes);
// One answer of the user at the prompt: cancel, or the fields typed (name, value).
struct PromptAnswer {
    bool cancel = false;
    std::vector<std::pair<std::string, std::string>> fields;
};
// The next prompt gets this answer (answers are used in the order queued).
void QueuePromptAnswer(PromptAnswer answer);
// What the component was told, asked and answered since the last call, one line each (a
// password only as "********"); forgets the answers not used, counted in *unusedAnswers.
std::vector<std::string> TakePromptRecord(unsigned* unusedAnswers = nullptr);

// ---- Property sheets (sheets.cpp) -------------------------------------------------------
struct SheetOptions {
    bool document = true;     // preferences (DocumentPropertySheets), else properties
    std::string script;       // file of user actions; empty: look at every page, then Cancel
    std::string pngFolder;    // where the pictures of the pages and dialogs go; empty: none
    bool readOnly = false;    // open without permission to change the settings
    bool userDefault = true;  // preferences: the user's default settings (else as an application opens them)
    bool coreLog = false;     // also list the calls between the core and the plug-in
    std::vector<int> answers; // message-box answers queued before the sheet opens
    bool walk = false;        // walk every control instead of a script (walk.cpp)
    std::string renderPlugin; // the walk's jobs: the rendering plug-in (empty: none)
};

// What the core hands the plug-in's sheets: the printer, its DEVMODE and the loaded plug-in; the
// caller sets the flags.
KwPlat::CoreSheetRequest SheetRequest(PluginSession& session, PluginLibrary& library, const PrinterInfo& printer,
                                      HANDLE handle, DevmodeBuffer& devmode, bool document);
// A message box's text on one line, for the reports.
std::u16string OneLine(const std::u16string& text);
// The text of `kwhost --help` that describes the script format.
extern const char* const kScriptHelp;
// What a script played around a command did: the pictures written (names without ".png") and
// why it could not be carried out (empty: it was).
struct ScriptOutcome {
    std::string failure;
    std::vector<std::string> pictures;
    std::vector<std::string> listing;  // the lines of the script's `controls` actions
    bool bodyFailed = false;  // body ended with a HostError, whose text this is
    std::string bodyError;
};
// Plays the script (empty path: none) in the modal loops of what `body` does, with a picture of
// each dialog it acts on in pngFolder (empty: none). Reading the script fails with a HostError;
// a HostError of body is kept in the outcome.
ScriptOutcome PlayScript(const std::string& script, const std::string& pngFolder, const std::function<void()>& body);
// Opens the sheet over the DEVMODE as the driver core does, runs the script and reports the
// result, the messages shown and the pages; the DEVMODE is updated in place. Returns the exit
// status (0, or 3 when the script could not be carried out).
int RunPropertySheet(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                     const SheetOptions& options, std::string& out);

// ---- The walk over every control (walk.cpp) ------------------------------------------------

// Opens the sheet and, as a person trying every choice, picks each option of every control of
// every page and of every dialog its buttons and menus open, closes with OK, applies and reads the
// settings back as a new reader would; then keeps the sheet with OK, opens it again and compares
// what every control shows. Reports a line a choice and the findings: a choice shown and then
// lost, one refused without a word, a button that does nothing, a control that shows another
// value once the sheet is opened again. Returns 0, or 3 when there were findings.
int WalkPropertySheet(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                      const SheetOptions& options, std::string& out);

}  // namespace KwHost
