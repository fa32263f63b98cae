// Control interface of the stand-in platform: what a test or the driver host sets up that on
// Windows would be the machine's own state. Nothing in the plug-ins calls these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KwPlat {

// The folder that holds all state of the stand-in Windows. Set from KWPF_MACHINE_ROOT, else a
// folder under the build tree. Setting it closes nothing; handles opened before keep working
// on the files they opened.
void SetMachineRoot(const std::string& folder);
std::string GetMachineRoot();

// Whether a file the machine writes is on the disk (fsync) before the write counts as done: it
// is, unless the environment sets KWPF_MACHINE_NO_SYNC to "1" ("true", "yes" and "on" in any case
// also), for a machine thrown away after a test, whose files need not outlive a power cut (the
// tests set it; it spares them most of their time spent waiting for the disk). Any other value
// ("0", "false", "no", "off", empty) keeps the files synced. What other processes read is the
// same either way.
bool MachineWritesSync();

// Maps a Windows path ("C:\Windows\Temp\a.txt", "\\?\C:\x", relative paths against C:\) to the
// host path under the machine root. Drive letters fold to lower case ("<root>/c/...").
std::string MapPath(const std::u16string& windowsPath);

// The host path of a Windows path whose every name is spelt as the disk has it, made without a
// look at the disk (MapPath gives the same for a path that exists so). A caller that opens the
// path anyway tries this first and asks MapPath only when the open fails.
std::string MapPathAsWritten(const std::u16string& windowsPath);

// The ANSI code page that CP_ACP means (1252 unless set).
void SetAnsiCodePage(unsigned codePage);

// The version GetVersionExW and VerifyVersionInfoW report (default 10.0.19045).
void SetWindowsVersion(unsigned major, unsigned minor, unsigned build);

// Host name and addresses that the Windows Sockets stand-in answers with. Addresses are
// text ("169.254.1.1", "2001:db8::1"), in order; IPv4 and IPv6 may be mixed. Until set, the
// real host's name and addresses are used. ClearHostAddresses goes back to the real host.
void SetHostAddresses(const std::string& hostName, const std::vector<std::string>& addresses);
void ClearHostAddresses();
// Makes the next WSAStartup fail (for the error paths), or give back another version.
void SetWinsockStartupResult(int result, unsigned short versionGiven);

// Spooler: defines a printer. Dependent files are file names or full Windows paths; plain names
// are placed in the driver folder "C:\Windows\System32\spool\drivers\x64\3\".
struct PrinterDefinition {
    std::u16string name;
    std::u16string driverName;
    std::u16string portName = u"KWPORT:";
    std::u16string driverPath = u"kwuiplug.dll";
    std::u16string dataFile;
    std::u16string configFile = u"kwuiplug.dll";
    std::vector<std::u16string> dependentFiles;
};
bool AddPrinter(const PrinterDefinition& printer);
bool DeletePrinter(const std::u16string& name);
// The driver folder as a Windows path, ending with a backslash.
std::u16string GetDriverFolder();

// Jobs known to the spooler (GetJobW answers from these).
struct JobDefinition {
    unsigned jobId = 0;
    std::u16string document;
    std::u16string userName;
    std::u16string machineName;
    std::u16string datatype = u"RAW";
    unsigned totalPages = 0;
    unsigned priority = 1;  // 1 to 99 (SetJobW level 1 changes it)
};
bool AddJob(const std::u16string& printerName, const JobDefinition& job);

// One logical change of the registry, such as applying a settings sheet: from Begin to End this
// process holds every hive's lock (other processes' writes wait; their reads see the state
// before the change) and keeps its writes in memory; End writes each changed hive once,
// atomically. Calls nest; End is false when a changed hive could not be written.
void BeginRegistryChange();
bool EndRegistryChange();
// How many times this process has looked at a hive file (for the tests: a read looks only when
// a writer may have changed the hive since).
unsigned long GetRegistryFileLooks();
// How many times this process has parsed an INI profile file (for the tests: a file is parsed
// again only when its bytes are not those it last read or wrote).
unsigned long GetProfileFileParses();

// The name GetUserNameW reports. Until set: the host's USER environment variable, else "User".
// An empty name goes back to that default.
void SetUserName(const std::u16string& name);

}  // namespace KwPlat

struct _SYSTEMTIME;
struct _devicemodeW;

namespace KwPlat {

// The driver's default DEVMODE of a printer, which a spooler has from the driver: GetPrinterW
// hands it out as the printer's global default (levels 2 and 8) while none is stored. Kept by
// this process only, never written; null forgets it. False for a DEVMODE too short to be one.
bool SetDriverDefaultDevmode(const std::u16string& printerName, const _devicemodeW* devmode);

}  // namespace KwPlat

namespace KwPlat {

// Freezes the clock that GetSystemTime and GetLocalTime read at the given UTC time (local time
// follows from the host's time zone); null goes back to the real clock. Tick counts and the
// performance counter keep running.
void SetClock(const _SYSTEMTIME* utcOrNull);

// Integrity level of the process token (the last sub-authority of its integrity SID), as
// GetTokenInformation(TokenIntegrityLevel) reports it: medium (0x2000) unless set.
void SetIntegrityLevel(unsigned rid);

}  // namespace KwPlat

// --- Locale, environment and command line (locale.cpp, environment.cpp) ---
namespace KwPlat {

// What GetLocaleInfoW and the default-language calls report for the user and the system
// locale. The default is English (United States). Other LCIDs known by number: 0x0409, 0x0809,
// 0x0411, 0x0407, 0x040C. The ANSI code page of the text functions is set apart
// (SetAnsiCodePage); ansiCodePage here is only what LOCALE_IDEFAULTANSICODEPAGE reports.
struct LocaleSettings {
    unsigned lcid = 0x0409;
    unsigned countryCode = 1;             // LOCALE_ICOUNTRY
    unsigned measureSystem = 1;           // LOCALE_IMEASURE: 0 metric, 1 U.S.
    std::u16string decimalSeparator = u".";
    std::u16string thousandSeparator = u",";
    std::u16string listSeparator = u",";
    unsigned dateOrder = 0;               // LOCALE_IDATE: 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::u16string languageName = u"English (United States)";  // LOCALE_SLANGUAGE
    std::u16string localeName = u"en-US";                      // LOCALE_SNAME
    std::u16string countryName = u"United States";             // LOCALE_SCOUNTRY
    unsigned ansiCodePage = 1252;         // LOCALE_IDEFAULTANSICODEPAGE
    unsigned uiLanguage = 0x0409;         // GetUserDefaultUILanguage
    std::u16string uiLanguageName = u"en-US";                  // GetUserPreferredUILanguages
};
void SetLocale(const LocaleSettings& settings);
LocaleSettings GetLocale();

// The environment goes back to the machine's defaults: SystemDrive, SystemRoot and windir
// ("C:\Windows"), TEMP and TMP ("C:\Windows\Temp"), USERPROFILE ("C:\Users\<user>"), APPDATA,
// LOCALAPPDATA, ProgramData, ALLUSERSPROFILE, PUBLIC, ProgramFiles, USERNAME, COMPUTERNAME.
// The user name is the one GetUserNameW reports when the defaults are made (first use or here).
// Change single variables with SetEnvironmentVariableW.
void ResetEnvironment();

// The text GetCommandLineW answers; empty goes back to the default, the program's own file
// name as GetModuleFileNameW reports it (quoted).
void SetCommandLine(const std::u16string& commandLine);

}  // namespace KwPlat

// --- Printer enumeration faults (spooler_enum.cpp) ---
namespace KwPlat {

// Makes EnumPrintersW fail with this Windows error on the current machine root (0: normal).
void SetEnumPrintersError(unsigned long error);
// A printer name that EnumPrintersW lists on the current machine root although OpenPrinterW
// cannot open it (as a printer the user may not open looks); empty: none.
void SetEnumPrintersUnopenable(const std::u16string& name);

}  // namespace KwPlat

// --- Message boxes (msgbox.cpp) ---
namespace KwPlat {

// One box that MessageBoxW or SHMessageBoxCheckW showed, in the order shown. A suppressible box
// that stayed away because its answer was remembered is not recorded.
struct MessageBoxRecord {
    std::u16string caption;
    std::u16string text;
    unsigned style = 0;
    void* owner = nullptr;            // the HWND given
    bool withCheck = false;           // shown by SHMessageBoxCheckW
    std::u16string checkValueName;    // its value name
    int answer = 0;                   // the button returned
};

// Answers the next box with this button id; with dontShowAgain the check box of a suppressible
// box counts as ticked (ignored by a plain box). Answers are used in the order queued.
void QueueMessageBoxAnswer(int button, bool dontShowAgain = false);
// The boxes shown since the last clear.
std::vector<MessageBoxRecord> GetMessageBoxes();
// Forgets the boxes shown and the answers still queued.
void ClearMessageBoxes();
// How many queued answers have not been used yet.
unsigned PendingMessageBoxAnswers();

}  // namespace KwPlat

// --- Forms database access (forms.cpp) ---
namespace KwPlat {

// What the caller may do to the forms database of the current machine root (all allowed until
// set). A refused AddFormW, SetFormW or DeleteFormW fails with ERROR_ACCESS_DENIED; reading is
// always allowed.
void SetFormsAccess(bool canAdd, bool canSet, bool canDelete);

}  // namespace KwPlat

// --- In-process COM classes (comrt.cpp) ---
struct _GUID;
struct IUnknown;
struct IClassFactory;

namespace KwPlat {

// Makes one object of a class for CoCreateInstance: (outer unknown, interface asked, out
// pointer) -> HRESULT. It is called without any lock of the platform held.
using ComClassCreator = std::function<int32_t(IUnknown* outer, const _GUID& iid, void** object)>;

// Registers an in-process class on the current machine root, as installing its server would;
// a later registration of the same CLSID replaces the earlier one. CoCreateInstance of a class
// not registered fails with REGDB_E_CLASSNOTREG (the XML classes are always there). A factory
// is held (AddRef) until it is replaced or unregistered; CoCreateInstance asks it with
// CreateInstance. A null creator or factory unregisters.
void RegisterComClass(const _GUID& clsid, ComClassCreator creator);
void RegisterComClassFactory(const _GUID& clsid, IClassFactory* factory);
// Takes the class away again (nothing when it is not registered).
void UnregisterComClass(const _GUID& clsid);

}  // namespace KwPlat

// --- Debugger output (comrt.cpp) ---
namespace KwPlat {

// While on, what OutputDebugStringW writes is kept, in order, as a debugger would show it (off
// when the process starts: no debugger is attached).
void CaptureDebugOutput(bool on);
// The texts written since the capture began or since the last take, one after the other; the
// kept texts are forgotten.
std::u16string TakeDebugOutput();

}  // namespace KwPlat

// --- Resource libraries (resource.cpp) ---
namespace KwPlat {

// Why the last resource library this thread tried to load was refused, when a check of its
// contents gave a reason ("dialog 100: dialog template: cut short in an item at byte 52 of 60");
// empty otherwise.
std::string LastResourceLibraryRefusal();

}  // namespace KwPlat
