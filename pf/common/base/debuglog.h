// The diagnostic log: off unless the driver's pre-configuration file sets the value "Log" of
// the section "Log" to a number whose bits select DEVMODE dumps and the call trace. Lines go
// to "DEBUG_LOG.txt" in "<system drive>\DEBUG_LOG" (the general log) or to a named file in
// "<system drive>\DEBUG_LOG\WIN2000" (the call trace), appended and never truncated.
//
// A log object lives for one statement: it is made, written to with the stream operators and
// destroyed. Only one log object exists at a time in the process (others wait), so lines of two
// threads never mix.
#pragma once
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "win/devmode.h"

namespace Kwpf {

// Bits of the switch number.
constexpr int32_t kLogPublicDevmode = 0x00000001;
constexpr int32_t kLogDevmodeFields = 0x00000002;
constexpr int32_t kLogPrivateDevmode = 0x00000004;
constexpr int32_t kLogAtRenderStart = 0x00100000;
constexpr int32_t kLogAfterMerge = 0x01000000;
constexpr int32_t kLogBeforeConvert = 0x02000000;
constexpr int32_t kLogAroundDocumentSheets = 0x04000000;
constexpr int32_t kLogCallTrace = 0x10000000;

// The general log's file and the call trace's file.
extern const char16_t kGeneralLogFileName[];  // "DEBUG_LOG.txt"
extern const char16_t kCallTraceFileName[];   // "DDI_UM_TRACE_LOG.txt"

// What a secret value is written as.
extern const char kMaskedLogValue[];

class CLog : public std::ostream {
public:
    // The general log.
    CLog();
    // The call trace: the named file, six decimals, then the marker "IN <<" (or "OUT>>" with
    // exitMarker) with no line end; an entry marker starts the call's clock, an exit marker
    // reads it.
    CLog(const std::u16string& fileName, bool exitMarker);
    ~CLog() override;

    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

private:
    void Open(const std::u16string& fileName);

    std::streambuf* previous_;
};

// Reads the switch once per process and, when it is not 0, opens the shared log file on the
// named file in its folder.
void InitDebugLog(const std::u16string& fileName);
// The switch number as read (0 until a log object has read it).
int32_t GetDebugLogSwitch();
// The folder of the file, ending with a backslash, created when needed; empty when it can
// neither be found nor created (nothing is logged then).
std::u16string GetDebugLogFolder(const std::u16string& fileName);
// The system drive's root ("C:\"), kept after the first success.
std::u16string GetSystemDriveRoot();
// Seconds between the call's first entry marker and its last exit marker; clears both.
float TakeElapsedSeconds();
// The timing line of a traced call (after the "OUT>>" marker of a trace log object): the
// entry point, " -> Calling Time is ", the elapsed time in microseconds and " microseconds.",
// then an empty line.
void WriteCallTimingLine(std::ostream& log, const std::string& entryPoint);

// What the private-settings dump reads of a device model or of the device model manager.
class IDevmodeDumpSource {
public:
    virtual ~IDevmodeDumpSource() = default;
    // The feature's current option keyword.
    virtual HRESULT GetOption(const std::string& feature, std::string& option) = 0;
    // A feature attribute as a typed block that stays owned by the source.
    virtual HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute, DWORD& type,
                                        const void*& data, DWORD& size) = 0;
};

std::ostream& DumpPublicDevmode(std::ostream& log, const DEVMODEW& devmode);
void DumpDevmodeFields(std::ostream& log, const DEVMODEW& devmode);
// Through the device model bound to the DEVMODE being dumped.
void DumpPrivateDevmodeForDevMode(std::ostream& log, IDevmodeDumpSource& model);
// Through the device model manager of a property sheet.
void DumpPrivateDevmodeForSheets(std::ostream& log, IDevmodeDumpSource& manager);

// Puts the process-wide log state back as a freshly loaded library has it (switch unread,
// readings and drive root cleared, file closed). For tests, which run many cases in one process.
void ResetDebugLogState();

}  // namespace Kwpf
