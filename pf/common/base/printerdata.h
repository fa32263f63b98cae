// The printer's own data under "PrinterDriverData" (or a sub key of it), and the printer
// identifier that names the printer's per-user settings.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace Kwpf {

// Every function takes the printer handle first. An empty sub key means "PrinterDriverData"
// itself, else "PrinterDriverData\<sub key>". Results are true when the spooler answered
// ERROR_SUCCESS. A failed read leaves its output untouched, except that the list and vector
// readers clear their output first.

bool GetPrinterDataString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::u16string& value);
bool GetPrinterDataMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                               std::vector<std::u16string>& values);
// 4 bytes of any type.
bool GetPrinterDataDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& value);
bool GetPrinterDataBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE>& data);
// Reads into the caller's buffer of `size` bytes. When the data is larger, `size` receives the
// size needed and the result is false; on success `size` is left as it was.
bool GetPrinterDataBinaryToBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  DWORD& size, void* buffer);
// A value of any type directly under "PrinterDriverData" in a new buffer (null on failure);
// `size` receives its size on success.
std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, const std::u16string& name, DWORD& size);

bool SetPrinterDataString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const std::u16string& value);
bool SetPrinterDataMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                               const std::vector<std::u16string>& values);
bool SetPrinterDataDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD value);
// Takes the bytes over and releases them.
bool SetPrinterDataBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE> data);
// Directly under "PrinterDriverData"; refuses a null name, null data or a size of 0.
bool SetPrinterDataBinaryRaw(HANDLE printer, LPCWSTR name, const void* data, DWORD size);
// Refuses an empty name, null data or a size of 0.
bool SetPrinterDataBinaryBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                const void* data, DWORD size);
// Refuses an empty name.
bool DeletePrinterDataValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name);

// The printer identifier "PRNID": driver name, ":" and a UUID text. It names the printer's
// subtree in the per-user registry, so once stored it never changes.
bool SetPrinterId(HANDLE printer, const std::u16string& id);
// Reads the identifier, or makes and stores a new one when the printer has none. `id` may be
// null; it receives the identifier on success.
bool GetOrCreatePrinterId(HANDLE printer, std::u16string* id);

}  // namespace Kwpf
