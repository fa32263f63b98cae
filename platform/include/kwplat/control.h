// Control interface of the stand-in platform: what a test or the driver host sets up that on
// Windows would be the machine's own state. Nothing in the plug-ins calls these.
#pragma once
#include <string>
#include <vector>

namespace KwPlat {

// The folder that holds all state of the stand-in Windows. Set from KWPF_MACHINE_ROOT, else a
// folder under the build tree. Setting it closes nothing; handles opened before keep working
// on the files they opened.
void SetMachineRoot(const std::string& folder);
std::string GetMachineRoot();

// Maps a Windows path ("C:\Windows\Temp\a.txt", "\\?\C:\x", relative paths against C:\) to the
// host path under the machine root. Drive letters fold to lower case ("<root>/c/...").
std::string MapPath(const std::u16string& windowsPath);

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
};
bool AddJob(const std::u16string& printerName, const JobDefinition& job);

}  // namespace KwPlat
