// Display texts of paper sizes, made with the formats of the description's string libraries:
// a length in tenths and the text of a form with its size in the user's measurement system.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IResourceHandler;
class CDeviceDescription_PlugIn;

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

}  // namespace Kwpf
