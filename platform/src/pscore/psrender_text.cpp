// The stand-in PostScript core's own PostScript: the PPD's feature code (libcups), the paper of
// the job, the core's procedures and the text helpers of the document writer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pscore/psrender_internal.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace KwPlatInternal {

// Turns a PPD and the options marked for a job into PostScript text, and supplies the string,
// number and procset helpers for writing the document around it. Open loads the file and marks its
// defaults, Mark lays the job's options over them, and only then do Section, the JCL methods and
// Paper read the result, all through the one libcups handle kept here. Without an open file the
// readers return empty text or false, and Mark does nothing.
struct PSFeatureCode::Ppd {
    ppd_file_t* file = nullptr;
    // Mark adds a fifth number, 0, so the text holds the five operands that custom page size code
    // takes from the stack.
    std::string customSize;  // "width height widthoffset heightoffset" of a custom page size
    // The page size marked for the job: emitting the code may move the mark to the page region.
    ppd_choice_t* pageSize = nullptr;
};

PSFeatureCode::PSFeatureCode() : ppd_(std::make_unique<Ppd>()) {}

// The file is null when Open was not called or failed. Closing it also frees the choice that
// pageSize points to, which libcups owns.
PSFeatureCode::~PSFeatureCode() {
    if (ppd_->file != nullptr) {
        ppdClose(ppd_->file);
    }
}

bool PSFeatureCode::Open(const std::string& hostPath) {
    std::string refusal;
    ppd_->file = OpenRelaxed(hostPath, refusal);
    if (ppd_->file == nullptr) {
        return false;
    }
    // Options the job does not mention keep the PPD's default, so this has to come before the
    // calls to Mark.
    ppdMarkDefaults(ppd_->file);
    return true;
}

void PSFeatureCode::Mark(const std::string& feature, const std::string& option, const std::string& customSize) {
    if (ppd_->file == nullptr) {
        return;
    }
    if (feature == "PageSize" && option == "CustomPageSize") {
        unsigned width = 0, height = 0;
        unsigned widthOffset = 0, heightOffset = 0;
        // All four whole numbers must be read, or the earlier page size stays marked. "612 792 0
        // 0" gives the operands "612 792 0 0 0" and the choice "Custom.612x792".
        if (std::sscanf(customSize.c_str(), "%u %u %u %u", &width, &height, &widthOffset, &heightOffset) == 4) {
            ppd_->customSize = std::to_string(width) + " " + std::to_string(height) + " " +
                               std::to_string(widthOffset) + " " + std::to_string(heightOffset) + " 0";
            const std::string custom = "Custom." + std::to_string(width) + "x" + std::to_string(height);
            // libcups takes the dimensions out of the choice name and sets them on its custom
            // size, which is where Paper finds them.
            ppdMarkOption(ppd_->file, "PageSize", custom.c_str());
            ppd_->pageSize = ppdFindMarkedChoice(ppd_->file, "PageSize");
        }
        return;
    }
    ppdMarkOption(ppd_->file, feature.c_str(), option.c_str());
    if (feature == "PageSize") {
        ppd_->pageSize = ppdFindMarkedChoice(ppd_->file, "PageSize");
    }
}

std::string PSFeatureCode::Section(const std::string& section) const {
    if (ppd_->file == nullptr) {
        return std::string();
    }
    std::string code;
    auto emit = [&](ppd_section_t which) {
        // The string is allocated by libcups and freed here; null adds nothing. The limit 0.0
        // leaves out no code because of a low order number.
        char* text = ppdEmitString(ppd_->file, which, 0.0);
        if (text != nullptr) {
            code += text;
            std::free(text);
        }
    };
    if (section == "prolog") {
        emit(PPD_ORDER_PROLOG);
    } else if (section == "document") {
        emit(PPD_ORDER_DOCUMENT);
        emit(PPD_ORDER_ANY);
        // libcups leaves the page size out of what it collects; it comes first.
        ppd_choice_t* size = ppd_->pageSize;
        // The block is added only if the collected code has no page size feature under any of its
        // three names, and only if the PPD orders the size in one of the two sections emitted
        // here. Otherwise the size would be set twice or in the wrong section.
        if (size != nullptr && code.find("%%BeginFeature: *PageSize") == std::string::npos &&
            code.find("%%BeginFeature: *PageRegion") == std::string::npos &&
            code.find("%%BeginFeature: *CustomPageSize") == std::string::npos &&
            (size->option->section == PPD_ORDER_ANY || size->option->section == PPD_ORDER_DOCUMENT)) {
            const bool custom = std::strcmp(size->choice, "Custom") == 0;
            // The custom operands stand before the feature code, which consumes them. For A4 the
            // block opens with "*PageSize A4" and has no operands.
            std::string block = custom ? "[{\n%%BeginFeature: *CustomPageSize True\n" + ppd_->customSize + "\n"
                                       : std::string("[{\n%%BeginFeature: *PageSize ") + size->choice + "\n";
            // "stopped" catches an error in the code, and "cleartomark" drops whatever is left
            // down to the "[" that opened the block.
            block += std::string(size->code != nullptr ? size->code : "") + "\n%%EndFeature\n} stopped cleartomark\n";
            code = block + code;
        }
    } else if (section == "page") {
        emit(PPD_ORDER_PAGE);
    }
    // The line ends are converted once here, for the PPD's code and the block above alike. An
    // unknown section name gives an empty string.
    return ToCrLf(code);
}

// The text goes out as libcups holds it, without ToCrLf, since it is meant for the printer's job
// language and not for the PostScript interpreter.
std::string PSFeatureCode::JclHeader() const {
    ppd_file_t* ppd = ppd_->file;
    if (ppd == nullptr || ppd->jcl_begin == nullptr || ppd->jcl_ps == nullptr) {
        return std::string();
    }
    std::string header = ppd->jcl_begin;
    char* options = ppdEmitString(ppd, PPD_ORDER_JCL, 0.0);
    if (options != nullptr) {
        header += options;
        std::free(options);
    }
    return header + ppd->jcl_ps;
}

std::string PSFeatureCode::JclTrailer() const {
    ppd_file_t* ppd = ppd_->file;
    if (ppd == nullptr || ppd->jcl_begin == nullptr || ppd->jcl_ps == nullptr || ppd->jcl_end == nullptr) {
        return std::string();
    }
    return ppd->jcl_end;
}

bool PSFeatureCode::Paper(PSPaper& paper) const {
    if (ppd_->file == nullptr) {
        return false;
    }
    // A null name asks libcups for the marked size. When the result is false, the caller's paper
    // is left untouched.
    ppd_size_t* size = ppdPageSize(ppd_->file, nullptr);
    if (size == nullptr || size->width <= 0 || size->length <= 0) {
        return false;
    }
    paper.width = size->width;
    paper.height = size->length;
    paper.left = size->left;
    paper.bottom = size->bottom;
    paper.right = size->right;
    paper.top = size->top;
    // A custom size comes with the printer's hardware margins.
    if (paper.right <= paper.left || paper.top <= paper.bottom) {
        // Margins wider than a small sheet leave no area: a width of 20 with margins of 18 puts
        // right at 2, below left at 18. The whole sheet is used then.
        paper.left = paper.bottom = 0;
        paper.right = paper.width;
        paper.top = paper.height;
    }
    return true;
}

std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF already preceded by CR gets no second one, so converting text twice changes
        // nothing: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

std::string EscapePSString(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Reading the bytes as unsigned keeps those above 127 positive, so that they fit three octal
    // digits.
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char octal[8];
            // The fixed three digits keep a digit that follows out of the escape: byte 10 and then
            // "1" gives "\0121".
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string PSNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    // Two decimals are always printed, so the zeros removed stop at the point: 100.00 becomes 100
    // and 12.50 becomes 12.5. A tiny negative value ends as "-0" and is returned as "0".
    while (!out.empty() && out.back() == '0') {
        out.pop_back();
    }
    if (!out.empty() && out.back() == '.') {
        out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

std::string DscText(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return out;
}

// featurebegin leaves the dictionary stack depth under a mark; featurecleanup ends the
// dictionaries above that depth, so 3 before and 5 after means two "end"s. The Courier copy skips
// FID, because definefont gives the new font its own, and takes the Latin-1 encoding.
const char* CoreProcSet() {
    // featurebegin {...} featurecleanup runs a feature's code so that an error in it (a feature
    // the device does not have) is dropped with whatever the code left on the stacks.
    // startpage/endpage bracket a page; colspRefresh sets the page's colour space again (grey
    // here, nothing to do); M and S draw the text.
    return "/featurebegin{countdictstack mark}bind def\r\n"
           "/featurecleanup{stopped{$error/newerror false put}if cleartomark\r\n"
           " countdictstack exch sub dup 0 gt{{end}repeat}{pop}ifelse}bind def\r\n"
           "/startpage{gsave}bind def\r\n"
           "/endpage{grestore showpage}bind def\r\n"
           "/colspRefresh{}def\r\n"
           "/M{moveto}bind def\r\n"
           "/S{show}bind def\r\n"
           "/Courier findfont dup length dict begin\r\n"
           " {1 index/FID ne{def}{pop pop}ifelse}forall\r\n"
           " /Encoding ISOLatin1Encoding def currentdict end\r\n"
           "/Courier-KwLatin1 exch definefont pop\r\n";
}

}  // namespace KwPlatInternal

#pragma GCC diagnostic pop
