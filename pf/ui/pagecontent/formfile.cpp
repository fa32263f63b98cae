// The form file scanner.
#include "pagecontent/formfile.h"

#include <cstring>

namespace Kwpf {

namespace {

// Finds the page inside a print file without interpreting its data. OpenForm clears the results of
// an earlier scan; Scan then reads lines from the start up to the one that switches the language,
// and walks back from the end to the closing exit. The page is the bytes from the data start up
// to, but not including, the data end.
constexpr char kPrinterLanguageLine[] = "@PL>";
constexpr char kEnterLanguageLine[] = "@PJL ENTER LANGUAGE=";
constexpr char kJobInfoEndLine[] = "@PJL COMMENT KWJOBINFO END";
constexpr char kUniversalExit[] = "%-12345X";

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

CKwFormFile::~CKwFormFile() {
    if (IsOpen()) Close();
}

bool CKwFormFile::OpenForm(const std::u16string& path, int mode, const std::u16string& extension) {
    path_ = path;
    extension_ = extension;
    kind_ = 0;
    fileSize_ = dataStart_ = dataEnd_ = 0;
    return Open(path.c_str(), mode);
}

std::u16string CKwFormFile::GetFormName() const {
    if (path_.empty()) return std::u16string();
    const size_t slash = path_.rfind(u'\\');
    std::u16string name = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
    if (!extension_.empty() && name.size() >= 4) {
        // The extension must start exactly four characters before the end, which fits a dot and
        // three letters: "logo.abc" with ".abc" gives "logo". The comparison is case-sensitive, so
        // "logo.ABC" stays whole.
        const size_t at = name.rfind(extension_);
        if (at != std::u16string::npos && at == name.size() - 4) name.erase(at);
    }
    return name;
}

bool CKwFormFile::Seek(DWORD offset) {
    if (!IsOpen()) return false;
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != FALSE;
}

bool CKwFormFile::ReadAt(DWORD offset, void* buffer, DWORD count) {
    return Seek(offset) && Read(buffer, count) == count;
}

bool CKwFormFile::ReadLine(std::string& line, DWORD& consumed) {
    line.clear();
    consumed = 0;
    for (;;) {
        BYTE byte = 0;
        if (Read(&byte, 1) != 1) return false;
        ++consumed;
        if (byte == '\n') return true;
        line.push_back(static_cast<char>(byte));
        // Only the line feed is dropped, so a shorter line keeps its carriage return. A line of
        // 2,048 characters with both behind it consumes 2,050 bytes.
        if (line.size() < kLineMax) continue;
        // A full line ends only at a line feed, or a carriage return and a line feed.
        if (Read(&byte, 1) != 1) return false;
        ++consumed;
        if (byte == '\n') return true;
        if (byte != '\r') return false;
        if (Read(&byte, 1) != 1 || byte != '\n') return false;
        ++consumed;
        return true;
    }
}

bool CKwFormFile::Scan() {
    if (!IsOpen() || !Seek(0)) return false;
    const DWORD size = GetSize();
    std::string line;
    kind_ = 0;
    DWORD position = 0;
    while (kind_ == 0) {
        DWORD consumed = 0;
        if (!ReadLine(line, consumed)) return false;
        position += consumed;
        if (StartsWith(line, kPrinterLanguageLine)) {
            kind_ = kFormKindPrinterLanguage;
        } else if (StartsWith(line, kEnterLanguageLine)) {
            kind_ = kFormKindEnterLanguage;
        }
    }
    dataStart_ = position;
    const DWORD tail = size < kTailMax ? size : kTailMax;
    // Going backwards makes the exit nearest the end win. In a 5,000-byte file that ends with the
    // nine-byte exit, the ninth step finds the escape at 4,991. A zero byte met before that means
    // no form.
    for (DWORD back = 1; back <= tail; ++back) {
        const DWORD at = size - back;
        BYTE byte = 0;
        if (!ReadAt(at, &byte, 1) || byte == 0) return false;
        if (byte == '\n') {
            char text[sizeof kJobInfoEndLine - 1] = {};
            if (ReadAt(at + 1, text, sizeof text) && std::memcmp(text, kJobInfoEndLine, sizeof text) == 0) {
                // The walk stops at the exit, so this line counts only when it stands behind the
                // exit.
                kind_ = kFormKindWithJobInfo;
            }
        } else if (byte == 0x1B) {
            char text[sizeof kUniversalExit - 1] = {};
            if (ReadAt(at + 1, text, sizeof text) && std::memcmp(text, kUniversalExit, sizeof text) == 0) {
                // A closing exit ahead of the page data would make a negative length: no form.
                if (at < dataStart_) return false;
                dataEnd_ = at;
                fileSize_ = size;
                return true;
            }
        }
    }
    return false;
}

}  // namespace Kwpf
