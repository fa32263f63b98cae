// Display texts of paper sizes, made with the formats of the description's string libraries:
// a length in tenths and the text of a form with its size in the user's measurement system.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace Kwpf {

class IResourceHandler;
class CDeviceDescription_PlugIn;
class CResourceHandler;

// A value in tenths as display text ("12", or "12.5" through string 50128 of the libraries).
std::u16string FormatDecimalTenths(IResourceHandler* handler, const std::u16string& dllList,
                                   const std::u16string& decimalPoint, unsigned tenths);
// The display text of a paper form, in millimetres or inches after the user's measurement
// system (strings 50126 and 50127 of the description's default string libraries).
std::u16string FormatPaperSizeText(HANDLE printer, const std::u16string& formName,
                                   const std::u16string& decimalPoint, unsigned widthMicrons,
                                   unsigned lengthMicrons);
// The same with the printer's description already at hand, for callers that format many forms
// at once (finding the description is the costly part); an empty text without a description.
std::u16string FormatPaperSizeTextFor(CDeviceDescription_PlugIn* description, const std::u16string& formName,
                                      const std::u16string& decimalPoint, unsigned widthMicrons,
                                      unsigned lengthMicrons);

// The paper size texts of one description, for a list of forms made at once: the resource
// library list, the user's measure and the formats are looked up once, not for each form.
// Make gives what FormatPaperSizeTextFor gives for the same description and point.
class CPaperSizeText {
public:
    CPaperSizeText(CDeviceDescription_PlugIn* description, const std::u16string& decimalPoint);
    ~CPaperSizeText();
    CPaperSizeText(const CPaperSizeText&) = delete;
    CPaperSizeText& operator=(const CPaperSizeText&) = delete;

    std::u16string Make(const std::u16string& formName, unsigned widthMicrons, unsigned lengthMicrons);

private:
    void Prepare();
    std::u16string Tenths(unsigned tenths);

    CDeviceDescription_PlugIn* description_;  // none: every text is empty
    std::unique_ptr<CResourceHandler> handler_;
    std::u16string dllList_;
    std::u16string decimalPoint_;
    std::u16string format_;
    std::u16string tenthsFormat_;
    bool metric_ = false;
    bool tenthsLoaded_ = false;
};

}  // namespace Kwpf
