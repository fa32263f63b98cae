// A form file to register on the printer: a print file holding an overlay page (PJL lines, the
// line that switches the language, the page data and a closing universal exit). The scan finds
// where the page data starts and ends, so that only the page goes into the registration job.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/kwfile.h"

namespace Kwpf {

// Kinds of form file.
constexpr uint16_t kFormKindPrinterLanguage = 1;  // introduced by "@PL>"
constexpr uint16_t kFormKindEnterLanguage = 2;    // introduced by "@PJL ENTER LANGUAGE="
constexpr uint16_t kFormKindWithJobInfo = 3;      // either, with a job-information end line at the end

class CKwFormFile : public CKwFile {
public:
    static constexpr DWORD kLineMax = 2048;
    static constexpr DWORD kTailMax = 2048;

    CKwFormFile() = default;
    ~CKwFormFile() override;

    virtual bool OpenForm(const std::u16string& path, int mode, const std::u16string& extension);  // 8
    // The file name without its folder, and without the form extension when it ends the name.
    std::u16string GetFormName() const;
    // Finds the page data; false when the file is not a form file this job can carry.
    bool Scan();

    uint16_t GetKind() const { return kind_; }
    DWORD GetFileSize() const { return fileSize_; }
    DWORD GetDataStart() const { return dataStart_; }
    DWORD GetDataEnd() const { return dataEnd_; }
    // Moves the read position (false when the file refuses).
    bool Seek(DWORD offset);

private:
    bool ReadAt(DWORD offset, void* buffer, DWORD count);
    // One line into `line` (the line feed dropped) and the bytes it took; false at the end of the
    // file or for a line too long to be one.
    bool ReadLine(std::string& line, DWORD& consumed);

    std::u16string path_;
    uint16_t kind_ = 0;
    DWORD fileSize_ = 0;
    DWORD dataStart_ = 0;
    DWORD dataEnd_ = 0;
    std::u16string extension_;
};

}  // namespace Kwpf
