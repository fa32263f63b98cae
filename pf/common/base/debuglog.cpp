#include "base/debuglog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <streambuf>

#include "base/globals.h"
#include "base/strutil.h"

namespace Kwpf {

const char16_t kGeneralLogFileName[] = u"DEBUG_LOG.txt";
const char16_t kCallTraceFileName[] = u"DDI_UM_TRACE_LOG.txt";
const char kMaskedLogValue[] = "********";

namespace {

constexpr DWORD kProfileBufferChars = 261;
constexpr UINT kWindowsFolderChars = 260;
constexpr int kLabelWidth = 25;

// The shared log file: appends through a Windows file handle, shared for reading and writing
// with other processes, created when missing. Each flush writes at the current end of the
// file, so two processes logging to the same file append rather than overwrite each other.
class CLogFileBuf : public std::streambuf {
public:
    CLogFileBuf() = default;
    ~CLogFileBuf() override { Close(); }

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }

    bool Open(const std::u16string& path) {
        if (IsOpen()) {
            return false;
        }
        file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!IsOpen()) {
            return false;
        }
        setp(buffer_, buffer_ + sizeof(buffer_));
        return true;
    }

    // Writes what is pending and closes; false when the pending text could not be written.
    bool Close() {
        if (!IsOpen()) {
            return true;
        }
        const bool written = Flush();
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        setp(nullptr, nullptr);
        return written;
    }

protected:
    int_type overflow(int_type ch) override {
        if (!IsOpen() || !Flush()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override { return IsOpen() && Flush() ? 0 : -1; }

private:
    bool Flush() {
        const size_t pending = static_cast<size_t>(pptr() - pbase());
        bool ok = true;
        if (pending > 0) {
            SetFilePointer(file_, 0, nullptr, FILE_END);
            DWORD written = 0;
            ok = WriteFile(file_, pbase(), static_cast<DWORD>(pending), &written, nullptr) && written == pending;
        }
        setp(buffer_, buffer_ + sizeof(buffer_));
        return ok;
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
    char buffer_[1024];
};

struct LogState {
    int32_t switchNumber = 0;
    bool switchRead = false;
    LONGLONG frequency = 0;
    LONGLONG entryReading = 0;
    LONGLONG exitReading = 0;
    std::u16string driveRoot;
    CLogFileBuf file;
};

// Built on first use and kept to the end of the process, so a log statement made while static
// objects are destroyed still finds it.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

// Held for the whole life of each log object. Recursive, because a statement that logs may
// call code that logs on the same thread.
std::recursive_mutex& LogMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex();
    return *mutex;
}

void ReadSwitchOnce() {
    LogState& state = State();
    if (state.switchRead) {
        return;
    }
    const std::u16string path = ConfigFilePath();
    if (!path.empty()) {
        const std::u16string fallback = Utf8ToWString(IntToStringA(state.switchNumber));
        WCHAR buffer[kProfileBufferChars] = {};
        const DWORD length =
            GetPrivateProfileStringW(u"Log", u"Log", fallback.c_str(), buffer, kProfileBufferChars, path.c_str());
        if (length > 0) {
            state.switchNumber = StringToLongA(WStringToUtf8(std::u16string(buffer, length)));
        }
    }
    state.switchRead = true;
}

bool IsDirectory(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string WideFieldToUtf8(const WCHAR* field, size_t capacity) {
    size_t length = 0;
    while (length < capacity && field[length] != 0) {
        ++length;
    }
    return WStringToUtf8(std::u16string(field, length));
}

template <typename Value>
void DumpLine(std::ostream& log, const char* label, const Value& value) {
    const std::ios::fmtflags flags = log.flags();
    log << std::left << std::setw(kLabelWidth) << label;
    log.flags(flags);
    log << "=  " << value << std::endl;
}

std::string AttributeText(DWORD type, const void* data, DWORD size) {
    if (data == nullptr || (type != 5 && type != 7)) {
        return std::string();
    }
    const char* text = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && text[length] != '\0') {
        ++length;
    }
    return std::string(text, length);
}

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Values that must never reach a log file in clear: features the description keeps scrambled
// ("*Security:" "Encrypt") and anything named as a password or passcode.
bool IsSecretFeature(IDevmodeDumpSource& source, const std::string& feature) {
    const std::string lower = LowerAscii(feature);
    if (lower.find("password") != std::string::npos || lower.find("passcode") != std::string::npos) {
        return true;
    }
    DWORD type = 0;
    const void* data = nullptr;
    DWORD size = 0;
    return source.GetFeatureAttribute(feature, "*Security:", type, data, size) == S_OK &&
           AttributeText(type, data, size) == "Encrypt";
}

void DumpPrivateSettings(std::ostream& log, IDevmodeDumpSource& source) {
    log << "<PrivateDevmode>" << std::endl;
    static const char* const kFeatures[] = {"OutputBin", "OutputMethod", "OutputColor", "BypassPaperType"};
    for (const char* feature : kFeatures) {
        if (std::strcmp(feature, "BypassPaperType") == 0) {
            DWORD type = 0;
            const void* data = nullptr;
            DWORD size = 0;
            if (source.GetFeatureAttribute("PDLKind", "DefaultOption", type, data, size) == S_OK &&
                AttributeText(type, data, size) == "PS") {
                continue;  // the PostScript models have no bypass paper type
            }
        }
        std::string option;
        if (FAILED(source.GetOption(feature, option))) {
            log << "Failed to get the setting of " << feature << std::endl;
            continue;
        }
        DumpLine(log, feature, IsSecretFeature(source, feature) ? std::string(kMaskedLogValue) : option);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CLog

CLog::CLog() : std::ostream(nullptr), previous_(rdbuf()) {
    LogMutex().lock();
    try {
        Open(kGeneralLogFileName);
    } catch (...) {
        LogMutex().unlock();
        throw;
    }
}

CLog::CLog(const std::u16string& fileName, bool exitMarker) : std::ostream(nullptr), previous_(rdbuf()) {
    LogMutex().lock();
    try {
        Open(fileName);
        setf(std::ios::fixed, std::ios::floatfield);
        precision(6);
        LogState& state = State();
        LARGE_INTEGER reading;
        if (state.frequency == 0 && QueryPerformanceFrequency(&reading)) {
            state.frequency = reading.QuadPart;
        }
        if (!exitMarker) {
            // Only the first entry line of a call starts the clock.
            if (state.entryReading == 0 && QueryPerformanceCounter(&reading)) {
                state.entryReading = reading.QuadPart;
            }
            *this << "IN <<";
        } else {
            if (QueryPerformanceCounter(&reading)) {
                state.exitReading = reading.QuadPart;
            }
            *this << "OUT>>";
        }
    } catch (...) {
        LogMutex().unlock();
        throw;
    }
}

void CLog::Open(const std::u16string& fileName) {
    InitDebugLog(fileName);
    CLogFileBuf& file = State().file;
    rdbuf(&file);
    clear();
    setf(std::ios::left, std::ios::adjustfield);
    if (!file.IsOpen()) {
        setstate(std::ios::badbit);  // log off or file not opened: every write is dropped
    }
}

CLog::~CLog() {
    rdbuf(previous_);
    unsetf(std::ios::left);
    CLogFileBuf& file = State().file;
    if (file.IsOpen()) {
        file.Close();
    }
    LogMutex().unlock();
}

// ---------------------------------------------------------------------------------------------
// Switch, folders and timing

void InitDebugLog(const std::u16string& fileName) {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    ReadSwitchOnce();
    LogState& state = State();
    if (state.switchNumber == 0 || state.file.IsOpen()) {
        return;  // an open file stays on the file it was opened on
    }
    const std::u16string folder = GetDebugLogFolder(fileName);
    if (folder.empty()) {
        return;
    }
    state.file.Open(folder + fileName);
}

int32_t GetDebugLogSwitch() {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    return State().switchNumber;
}

std::u16string GetDebugLogFolder(const std::u16string& fileName) {
    const std::u16string root = GetSystemDriveRoot();
    if (root.empty()) {
        return std::u16string();
    }
    const std::u16string folder = root + (fileName == kGeneralLogFileName ? u"DEBUG_LOG" : u"DEBUG_LOG\\WIN2000");
    if (IsDirectory(folder)) {
        return folder + u"\\";
    }
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // Checked again rather than trusting the result: another process may have made it.
    if (IsDirectory(folder)) {
        return folder + u"\\";
    }
    // Neither found nor made (for example a file stands where the folder should be): no log
    // file at all, rather than one of a made-up name in the drive root.
    return std::u16string();
}

std::u16string GetSystemDriveRoot() {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    LogState& state = State();
    if (state.driveRoot.empty()) {
        WCHAR buffer[kWindowsFolderChars] = {};
        const UINT length = GetWindowsDirectoryW(buffer, kWindowsFolderChars);
        if (length > 0 && length < kWindowsFolderChars) {
            const std::u16string windows(buffer, length);
            const size_t slash = windows.find(u'\\');
            if (slash != std::u16string::npos) {
                state.driveRoot = windows.substr(0, slash + 1);
            }
        }
    }
    return state.driveRoot;
}

float TakeElapsedSeconds() {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    LogState& state = State();
    float elapsed = 0.0f;
    if (state.frequency != 0) {
        elapsed = static_cast<float>(state.exitReading - state.entryReading) / static_cast<float>(state.frequency);
    }
    state.entryReading = 0;
    state.exitReading = 0;
    return elapsed;
}

void WriteCallTimingLine(std::ostream& log, const std::string& entryPoint) {
    // The readings are in seconds; the line says microseconds, so the value is scaled to match.
    const double microseconds = static_cast<double>(TakeElapsedSeconds()) * 1e6;
    log << entryPoint << " -> Calling Time is " << microseconds << " microseconds." << std::endl << std::endl;
}

void ResetDebugLogState() {
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    LogState& state = State();
    state.file.Close();
    state.switchNumber = 0;
    state.switchRead = false;
    state.frequency = 0;
    state.entryReading = 0;
    state.exitReading = 0;
    state.driveRoot.clear();
}

// ---------------------------------------------------------------------------------------------
// Dumps

std::ostream& DumpPublicDevmode(std::ostream& log, const DEVMODEW& dm) {
    log << "<PublicDevmode>" << std::endl;
    DumpLine(log, "dmDeviceName", WideFieldToUtf8(dm.dmDeviceName, CCHDEVICENAME));
    DumpLine(log, "dmSpecVersion", static_cast<unsigned>(dm.dmSpecVersion));
    DumpLine(log, "dmDriverVersion", static_cast<unsigned>(dm.dmDriverVersion));
    DumpLine(log, "dmSize", static_cast<unsigned>(dm.dmSize));
    DumpLine(log, "dmDriverExtra", static_cast<unsigned>(dm.dmDriverExtra));
    DumpLine(log, "dmFields", static_cast<unsigned long>(dm.dmFields));
    DumpLine(log, "dmOrientation", static_cast<int>(dm.dmOrientation));
    DumpLine(log, "dmPaperSize", static_cast<int>(dm.dmPaperSize));
    DumpLine(log, "dmPaperLength", static_cast<int>(dm.dmPaperLength));
    DumpLine(log, "dmPaperWidth", static_cast<int>(dm.dmPaperWidth));
    DumpLine(log, "dmScale", static_cast<int>(dm.dmScale));
    DumpLine(log, "dmCopies", static_cast<int>(dm.dmCopies));
    DumpLine(log, "dmDefaultSource", static_cast<int>(dm.dmDefaultSource));
    DumpLine(log, "dmPrintQuality", static_cast<int>(dm.dmPrintQuality));
    DumpLine(log, "dmColor", static_cast<int>(dm.dmColor));
    DumpLine(log, "dmDuplex", static_cast<int>(dm.dmDuplex));
    DumpLine(log, "dmYResolution", static_cast<int>(dm.dmYResolution));
    DumpLine(log, "dmTTOption", static_cast<int>(dm.dmTTOption));
    DumpLine(log, "dmCollate", static_cast<int>(dm.dmCollate));
    DumpLine(log, "dmFormName", WideFieldToUtf8(dm.dmFormName, CCHFORMNAME));
    DumpLine(log, "dmLogPixels", static_cast<unsigned>(dm.dmLogPixels));
    DumpLine(log, "dmBitsPerPel", static_cast<unsigned long>(dm.dmBitsPerPel));
    DumpLine(log, "dmPelsWidth", static_cast<unsigned long>(dm.dmPelsWidth));
    DumpLine(log, "dmPelsHeight", static_cast<unsigned long>(dm.dmPelsHeight));
    DumpLine(log, "dmDisplayFlags", static_cast<unsigned long>(dm.dmDisplayFlags));
    DumpLine(log, "dmDisplayFrequency", static_cast<unsigned long>(dm.dmDisplayFrequency));
    DumpLine(log, "dmICMMethod", static_cast<unsigned long>(dm.dmICMMethod));
    DumpLine(log, "dmICMIntent", static_cast<unsigned long>(dm.dmICMIntent));
    DumpLine(log, "dmMediaType", static_cast<unsigned long>(dm.dmMediaType));
    DumpLine(log, "dmDitherType", static_cast<unsigned long>(dm.dmDitherType));
    DumpLine(log, "dmReserved1", static_cast<unsigned long>(dm.dmReserved1));
    DumpLine(log, "dmReserved2", static_cast<unsigned long>(dm.dmReserved2));
    DumpLine(log, "dmPanningWidth", static_cast<unsigned long>(dm.dmPanningWidth));
    DumpLine(log, "dmPanningHeight", static_cast<unsigned long>(dm.dmPanningHeight));
    return log;
}

void DumpDevmodeFields(std::ostream& log, const DEVMODEW& dm) {
    // Labels as existing log readers expect them, spelling included.
    static const char* const kLabels[30] = {
        "dmOrientation",   "dmPaperSize",      "dmPaperLength",    "dmPaperWidth",         "dmScale",
        "dmPosition",      "dmNup",            "dmDisplayOrientation", "dmCopies",         "dmDefaultSource",
        "dmPrintQuality",  "dmColor",          "dmDuplex",         "dmYResolution",        "dmTTOption",
        "dmCollate",       "dmFormName",       "dmLogPixels",      "dmBitsPerPel",         "dmPelsWidth",
        "dmPelsheight",    "dmDisplayFlags",   "dmDisplayFrequen", "dmICMMetHod",          "dmICMintent",
        "dmMediaType",     "dmDitherType",     "dmPanningWidth",   "dmPanningHeight",      "dmDisplayFixedOutPut",
    };
    log << "<dmFields>" << std::endl;
    for (unsigned bit = 0; bit < 30; ++bit) {
        DumpLine(log, kLabels[bit], (dm.dmFields & (1UL << bit)) != 0 ? "ON" : "OFF");
    }
}

void DumpPrivateDevmodeForDevMode(std::ostream& log, IDevmodeDumpSource& model) { DumpPrivateSettings(log, model); }

void DumpPrivateDevmodeForSheets(std::ostream& log, IDevmodeDumpSource& manager) {
    DumpPrivateSettings(log, manager);
}

}  // namespace Kwpf
