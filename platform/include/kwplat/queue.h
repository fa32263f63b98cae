// Test controls of the stand-in spooler's queues: how a queue is offered to others.
#pragma once
#include <string>

namespace KwPlat {

// Sets the PRINTER_ATTRIBUTE_* bits the spooler reports for a defined printer (PRINTER_INFO_2,
// 4 and 5), as sharing it (0x8) or reaching it over the network (0x10) would; a printer never
// set answers PRINTER_ATTRIBUTE_LOCAL (0x40). False when there is no such printer.
bool SetPrinterAttributes(const std::u16string& name, unsigned long attributes);

}  // namespace KwPlat
