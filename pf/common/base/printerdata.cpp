/*
 * Reads and writes values under a printer's "PrinterDriverData" key through the spooler's
 * GetPrinterDataExW, SetPrinterDataExW and DeletePrinterDataExW. The multi-string and binary
 * readers ask for type and size with QueryValue, then fetch the bytes with ReadValue; the string
 * and allocating readers try a stack buffer first and go back only for larger values. The Set
 * functions end in WriteValue, which reduces the spooler's answer to true or false. The printer
 * identifier at the end is an ordinary string value that is created when reading it gives nothing.
 */
#include "base/printerdata.h"

#include "base/spoolinfo.h"

#include <cstring>

namespace Kwpf {

namespace {

const char16_t kPrinterDriverData[] = u"PrinterDriverData";
const char16_t kPrinterIdValue[] = u"PRNID";
// Texts up to this size (data plus a terminator's room) are read without a heap buffer.
const DWORD kStackTextBytes = 2048;

// Gives "PrinterDriverData" for an empty sub key and "PrinterDriverData\Sub" for "Sub". The
// backslash is added only with a sub key, so the key does not end in one by itself.
std::u16string KeyName(const std::u16string& subKey) {
    std::u16string key;
    key.reserve(std::char_traits<char16_t>::length(kPrinterDriverData) + 1 + subKey.size());
    key += kPrinterDriverData;
    if (!subKey.empty()) {
        key += u'\\';
        key += subKey;
    }
    return key;
}

// The size query: type and size of the value, false when the value is missing or empty (a
// query without a buffer succeeds only for an empty value).
bool QueryValue(HANDLE printer, const std::u16string& key, const std::u16string& name, DWORD& type, DWORD& size) {
    // Both outputs are reset first, so a call that fails without reporting a size is taken as a
    // missing value.
    type = REG_NONE;
    size = 0;
    DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, nullptr, 0, &size);
    return rc != ERROR_SUCCESS && size != 0;
}

// Fetches the bytes once the size is known. The type is not handed back, so callers rely on the
// one QueryValue reported. A value that has outgrown the buffer since then makes the spooler call
// fail, and the result is false.
bool ReadValue(HANDLE printer, const std::u16string& key, const std::u16string& name, BYTE* buffer, DWORD size,
               DWORD& read) {
    DWORD type = REG_NONE;
    read = 0;
    DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, buffer, size, &read);
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    // Callers use `read` as a loop limit or a new length, so it must not exceed the buffer.
    if (read > size) {
        read = size;
    }
    return true;
}

bool WriteValue(HANDLE printer, const std::u16string& key, const std::u16string& name, DWORD type,
                const void* data, DWORD size) {
    // An empty value still needs a valid pointer.
    BYTE none = 0;
    // The cast is there because the API takes a non-const pointer to the data. The substitute byte
    // serves an empty vector, whose data() may be null.
    LPBYTE bytes = data ? static_cast<LPBYTE>(const_cast<void*>(data)) : &none;
    return SetPrinterDataExW(printer, key.c_str(), name.c_str(), type, bytes, size) == ERROR_SUCCESS;
}

// The UTF-16 text in `bytes` up to its first NUL. An odd last byte is the low byte of a last
// character.
std::u16string TextFromBytes(const BYTE* bytes, DWORD count) {
    std::u16string text;
    // Takes two bytes per character, low byte first: 41 00 42 00 gives "AB", and so does 41 00 42
    // without the last byte.
    for (DWORD i = 0; i < count; i += 2) {
        char16_t c = static_cast<char16_t>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0));
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace

bool GetPrinterDataString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::u16string& value) {
    const std::u16string key = KeyName(subKey);
    // Most texts fit a first buffer, so that they take one query rather than a size query and
    // a read (each a trip through the spooler). A missing, empty or non-text value gives none.
    alignas(WCHAR) BYTE stackBuffer[kStackTextBytes];
    DWORD type = REG_NONE;
    DWORD size = 0;
    const DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, stackBuffer, sizeof stackBuffer,
                                       &size);
    if (rc == ERROR_SUCCESS) {
        // Size 0 means no data at all. A stored empty text still has its 2-byte terminator, so it
        // passes this test and gives true with an empty value.
        if (type != REG_SZ || size == 0) {
            return false;
        }
        value = TextFromBytes(stackBuffer, size < sizeof stackBuffer ? size : sizeof stackBuffer);
        return true;
    }
    // Only ERROR_MORE_DATA leads to a second read; `size` then holds the number of bytes needed.
    if (rc != ERROR_MORE_DATA || type != REG_SZ || size == 0) {
        return false;
    }
    const DWORD total = size;
    std::unique_ptr<BYTE[]> heapBuffer(new BYTE[total]);
    DWORD read = 0;
    type = REG_NONE;
    // Type and size are tested again because the value may have been replaced between the two
    // calls.
    if (GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, heapBuffer.get(), total, &read) !=
            ERROR_SUCCESS ||
        type != REG_SZ || read == 0) {
        return false;
    }
    value = TextFromBytes(heapBuffer.get(), read < total ? read : total);
    return true;
}

bool GetPrinterDataMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                               std::vector<std::u16string>& values) {
    values.clear();
    const std::u16string key = KeyName(subKey);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!QueryValue(printer, key, name, type, size) || type != REG_MULTI_SZ) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    DWORD read = 0;
    if (!ReadValue(printer, key, name, buffer.data(), size, read)) {
        return false;
    }
    // Each string ends at its NUL; the list ends at an empty string or at the end of the data.
    std::u16string current;
    // Marks characters collected since the last NUL. For "ab", NUL, "cd" without a final NUL, "ab"
    // is stored in the loop and "cd" after it.
    bool pending = false;
    for (DWORD i = 0; i < read; i += 2) {
        char16_t c = static_cast<char16_t>(buffer[i] | (i + 1 < read ? buffer[i + 1] << 8 : 0));
        if (c != 0) {
            current.push_back(c);
            pending = true;
            continue;
        }
        // A NUL with nothing collected is the empty string that closes the list; data behind it is
        // ignored. A value that is just one NUL gives true and an empty list.
        if (current.empty()) {
            pending = false;
            break;
        }
        values.push_back(current);
        current.clear();
        pending = false;
    }
    if (pending) {
        values.push_back(current);
    }
    return true;
}

bool GetPrinterDataDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& value) {
    // Read into a local so that the caller's value stays as it was when the call fails. A value
    // longer than 4 bytes is such a failure.
    DWORD local = 0;
    DWORD type = REG_NONE;
    DWORD needed = 0;
    const std::u16string key = KeyName(subKey);
    if (GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, reinterpret_cast<LPBYTE>(&local),
                          sizeof(local), &needed) != ERROR_SUCCESS) {
        return false;
    }
    value = local;
    return true;
}

bool GetPrinterDataBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE>& data) {
    data.clear();
    const std::u16string key = KeyName(subKey);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!QueryValue(printer, key, name, type, size) || type != REG_BINARY) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    DWORD read = 0;
    if (!ReadValue(printer, key, name, buffer.data(), size, read)) {
        return false;
    }
    // The value may have become shorter since the size query, so the length follows what was
    // really read.
    buffer.resize(read);
    data.swap(buffer);
    return true;
}

bool GetPrinterDataBinaryToBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  DWORD& size, void* buffer) {
    const std::u16string key = KeyName(subKey);
    DWORD type = REG_NONE;
    DWORD needed = 0;
    if (!QueryValue(printer, key, name, type, needed) || type != REG_BINARY) {
        return false;
    }
    // Compared before the buffer is tested for null, so a caller can pass size 0 and a null buffer
    // to learn the size. With 100 stored bytes and size 40, `size` becomes 100 and the result is
    // false; a missing value leaves `size` alone.
    if (size < needed) {
        size = needed;
        return false;
    }
    if (!buffer) {
        return false;
    }
    DWORD read = 0;
    // Offers the caller's whole buffer, not just `needed`, so a value that has grown in the
    // meantime is still read if it fits.
    return ReadValue(printer, key, name, static_cast<BYTE*>(buffer), size, read);
}

std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, const std::u16string& name, DWORD& size) {
    const std::u16string key(kPrinterDriverData);
    DWORD type = REG_NONE;
    DWORD needed = 0;
    // Most values fit a first buffer, so that they take one query rather than a size query and
    // a read (each a trip through the spooler).
    BYTE first[4096];
    const DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, first, sizeof first, &needed);
    if (rc == ERROR_SUCCESS) {
        if (needed == 0 || needed > sizeof first) {
            return nullptr;
        }
        std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
        std::memcpy(buffer.get(), first, needed);
        size = needed;
        return buffer;
    }
    // A value of 5000 bytes does not fit the 4096, so it arrives here with `needed` at 5000 and is
    // read again into a buffer of that size.
    if (rc != ERROR_MORE_DATA || needed == 0) {
        return nullptr;
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    DWORD read = 0;
    if (!ReadValue(printer, key, name, buffer.get(), needed, read)) {
        return nullptr;
    }
    size = read;
    return buffer;
}

bool SetPrinterDataString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const std::u16string& value) {
    // The terminator is stored too: "abc" takes (3 + 1) * 2 = 8 bytes, and an empty text 2.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
    return WriteValue(printer, KeyName(subKey), name, REG_SZ, value.c_str(), bytes);
}

bool SetPrinterDataMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                               const std::vector<std::u16string>& values) {
    // Each string gets its NUL and one more closes the list: "ab" and "c" make 6 characters, 12
    // bytes. Strings should not be empty, because GetPrinterDataMultiString ends at the first
    // empty one.
    std::u16string block;
    for (const std::u16string& value : values) {
        block += value;
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    const DWORD bytes = static_cast<DWORD>(block.size() * sizeof(char16_t));
    return WriteValue(printer, KeyName(subKey), name, REG_MULTI_SZ, block.data(), bytes);
}

bool SetPrinterDataDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    return WriteValue(printer, KeyName(subKey), name, REG_DWORD, &value, sizeof(value));
}

// An empty vector is written as a value of 0 bytes, which GetPrinterDataBinary then reports as
// false, since QueryValue treats size 0 as missing.
bool SetPrinterDataBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE> data) {
    bool ok = WriteValue(printer, KeyName(subKey), name, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    std::vector<BYTE>().swap(data);
    return ok;
}

bool SetPrinterDataBinaryRaw(HANDLE printer, LPCWSTR name, const void* data, DWORD size) {
    // The null test must come before the call below, which builds a string from the name.
    if (!name || !data || size == 0) {
        return false;
    }
    return WriteValue(printer, kPrinterDriverData, name, REG_BINARY, data, size);
}

bool SetPrinterDataBinaryBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                const void* data, DWORD size) {
    if (name.empty() || !data || size == 0) {
        return false;
    }
    return WriteValue(printer, KeyName(subKey), name, REG_BINARY, data, size);
}

bool DeletePrinterDataValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name) {
    if (name.empty()) {
        return false;
    }
    const std::u16string key = KeyName(subKey);
    return DeletePrinterDataExW(printer, key.c_str(), name.c_str()) == ERROR_SUCCESS;
}

// Overwrites whatever is stored. The rule that an identifier stays the same is kept by
// GetOrCreatePrinterId, which writes only after its read has failed.
bool SetPrinterId(HANDLE printer, const std::u16string& id) {
    return SetPrinterDataString(printer, std::u16string(), kPrinterIdValue, id);
}

bool GetOrCreatePrinterId(HANDLE printer, std::u16string* id) {
    std::u16string stored;
    if (GetPrinterDataString(printer, std::u16string(), kPrinterIdValue, stored)) {
        if (id) {
            *id = stored;
        }
        return true;
    }
    UUID uuid{};
    // Anything but RPC_S_OK is refused, including the code for a UUID that is unique only on this
    // computer.
    if (UuidCreate(&uuid) != RPC_S_OK) {
        return false;
    }
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&uuid, &text) != RPC_S_OK || !text) {
        return false;
    }
    // For a driver named "Demo" this gives "Demo:" and the 36 characters of the UUID. The text
    // belongs to the RPC library and is freed once it has been copied.
    std::u16string created = GetPrinterDriverName(printer) + u":" + std::u16string(text);
    RpcStringFreeW(&text);
    // Stored before it is handed out, so the caller does not receive an identifier that the
    // printer did not keep.
    if (!SetPrinterId(printer, created)) {
        return false;
    }
    if (id) {
        *id = created;
    }
    return true;
}

}  // namespace Kwpf
