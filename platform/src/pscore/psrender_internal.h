// The PostScript text of the stand-in PostScript core (rendering side): the PPD's feature code
// through libcups, the paper of the job and the pieces of the document the core writes itself.
// Not part of the public interface.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

struct ppd_file_s;

namespace KwPlatInternal {

// Opens a PPD with libcups in its relaxed mode (as the printing system reads PPDs); null with
// libcups' reason and line in refusal when it refuses the file.
ppd_file_s* OpenRelaxed(const std::string& hostPath, std::string& refusal);

// The paper of the job in points: its size and the imageable area measured from the lower left
// corner, portrait as the PPD gives it.
struct PSPaper {
    double width = 612, height = 792;
    double left = 0, bottom = 0, right = 612, top = 792;
};

// The PPD of the job read with libcups, with the options of the job marked.
class PSFeatureCode {
public:
    PSFeatureCode();
    ~PSFeatureCode();
    PSFeatureCode(const PSFeatureCode&) = delete;
    PSFeatureCode& operator=(const PSFeatureCode&) = delete;

    bool Open(const std::string& hostPath);
    // Marks the option of a feature (the core helper's keyword; "CustomPageSize" with the
    // custom size text "width height ..." in points).
    void Mark(const std::string& feature, const std::string& option, const std::string& customSize);
    // The feature code of one section, as DSC feature blocks with CR LF line ends: "prolog",
    // "document" (DocumentSetup, then AnySetup) or "page".
    std::string Section(const std::string& section) const;
    // The job-control header of a PPD with JCL: *JCLBegin, the code of the marked JCL options
    // and *JCLToPSInterpreter; and its trailer (*JCLEnd). Empty for a PPD without JCL.
    std::string JclHeader() const;
    std::string JclTrailer() const;
    // The paper of the marked page size; false when the PPD does not give it.
    bool Paper(PSPaper& paper) const;

private:
    struct Ppd;
    std::unique_ptr<Ppd> ppd_;
};

// Lines ending in LF (or CR LF) made to end in CR LF.
std::string ToCrLf(const std::string& text);
// Bytes as the inside of a PostScript string: "\", "(" and ")" escaped, bytes outside 32 to 126
// as three-digit octal escapes.
std::string EscapePSString(const std::string& bytes);
// A number as short PostScript text (at most two decimals, no trailing zeros).
std::string PSNumber(double value);
// Text for a DSC comment: printable ASCII kept, anything else "?".
std::string DscText(const std::u16string& text);
// The body of the core's procset "KwCoreProcs 1.0 0" (CR LF lines).
const char* CoreProcSet();

}  // namespace KwPlatInternal
