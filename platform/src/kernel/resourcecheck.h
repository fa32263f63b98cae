// The checks a resource library's entries pass when it loads, callable on their own (for the
// fuzz target of the resource reader).
#pragma once
#include <windows.h>

#include <string>

namespace KwPlatInternal {

// kind 'L': a whole library text (file: entries are not found); 'B' a .bmp file; 'I' an .ico
// file; 'V' a version block; 'D' a dialog template. True when accepted; otherwise `refusal`
// says why (for the kinds that give a reason).
bool CheckResourceBytes(char kind, const BYTE* data, size_t size, std::string& refusal);

}  // namespace KwPlatInternal
