// DEVMODE buffers of the host: the parts of a whole DEVMODE, its file form and its public
// fields in readable form.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host.h"

namespace KwHost {

namespace {

// Smallest public part that still holds dmSize, dmDriverExtra and dmFields.
constexpr DWORD kMinPublicSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

}  // namespace

// The core's part starts right after the public part and holds its own size as a WORD at
// CoreSizeOffset. That place depends on dmSize, which varies, so it is worked out from the header
// and not from sizeof(DEVMODEW). Zero means the size cannot be read, and PluginPartSize then
// reports no plug-in part.
DWORD DevmodeBuffer::CorePartSize(CoreKind core) const {
    if (bytes.size() < kMinPublicSize) {
        return 0;
    }
    const DWORD publicSize = dm()->dmSize;
    const DWORD extra = dm()->dmDriverExtra;
    const DWORD at = publicSize + CoreSizeOffset(core);
    // The WORD must end inside both the declared size and the real buffer, since the header may
    // promise more bytes than there are. With dmSize 220, dmDriverExtra 1000 and an offset of 2,
    // it spans bytes 222 and 223, so the buffer needs at least 224.
    if (at + sizeof(WORD) > publicSize + extra || at + sizeof(WORD) > bytes.size()) {
        return 0;
    }
    WORD size = 0;
    // Copied bytewise because an odd dmSize would leave the WORD unaligned.
    std::memcpy(&size, bytes.data() + at, sizeof size);
    return size <= extra ? size : 0;
}

// When the core's size cannot be read this is just the end of the public part, so check
// PluginPartSize first, as PluginPart does.
DWORD DevmodeBuffer::PluginPartOffset(CoreKind core) const {
    return bytes.size() < kMinPublicSize ? 0 : dm()->dmSize + CorePartSize(core);
}

DWORD DevmodeBuffer::PluginPartSize(CoreKind core) const {
    const DWORD core_ = CorePartSize(core);
    if (core_ == 0) {
        return 0;
    }
    const DWORD extra = dm()->dmDriverExtra;
    // The plug-in gets what the core leaves: 1000 extra bytes with a core part of 700 give 300.
    // The comparison keeps the unsigned subtraction from wrapping.
    return extra > core_ ? extra - core_ : 0;
}

DevmodeBuffer ReadDevmodeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw HostError{"cannot open the DEVMODE file " + path};
    }
    // No DEVMODE is larger than a full public part and the largest extra size.
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    // Checked before reading, so that a huge file is not loaded into memory. If the size cannot be
    // queried, reading goes on and the exact length test below decides.
    if (!ec && fileSize > sizeof(DEVMODEW) + 0xFFFFu) {
        throw HostError{path + " is no DEVMODE: too large"};
    }
    DevmodeBuffer devmode;
    devmode.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw HostError{"cannot read the DEVMODE file " + path};
    }
    const size_t size = devmode.bytes.size();
    // Has to come before any use of dm(), whose header fields would otherwise lie outside the
    // buffer.
    if (size < kMinPublicSize) {
        throw HostError{path + " is no DEVMODE: too short"};
    }
    const DEVMODEW* dm = devmode.dm();
    // The upper limit also keeps the copy of a short public part within the full-size one.
    if (dm->dmSize < kMinPublicSize || dm->dmSize > sizeof(DEVMODEW)) {
        throw HostError{path + " is no DEVMODE: dmSize " + std::to_string(dm->dmSize) + " is out of range"};
    }
    // The match is exact, so trailing bytes are refused as well as a truncated driver part.
    if (static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra != size) {
        throw HostError{path + " is no whole DEVMODE: dmSize + dmDriverExtra is " +
                        std::to_string(dm->dmSize + dm->dmDriverExtra) + " bytes, the file has " + std::to_string(size)};
    }
    // Short public parts are kept behind a full-size view so that every field can be read.
    if (dm->dmSize < sizeof(DEVMODEW)) {
        // The gap between the short public part and the driver data is filled with zeros. With a
        // 220-byte DEVMODEW, a file with dmSize 200 and 100 extra bytes becomes 320 bytes: the
        // driver data moves from offset 200 to 220, and bytes 200 to 219 stay zero.
        DevmodeBuffer full;
        full.bytes.assign(sizeof(DEVMODEW) + dm->dmDriverExtra, 0);
        std::memcpy(full.bytes.data(), devmode.bytes.data(), dm->dmSize);
        std::memcpy(full.bytes.data() + sizeof(DEVMODEW), devmode.bytes.data() + dm->dmSize, dm->dmDriverExtra);
        full.dm()->dmSize = sizeof(DEVMODEW);
        // dm still points into the buffer as read, so this is the file's own size and not the one
        // just set.
        full.originalPublicSize = dm->dmSize;
        return full;
    }
    return devmode;
}

// The length comes from the header, so spare bytes at the buffer's end are not written. The buffer
// must already hold a header. A short public part that was widened on reading is written at full
// size.
void WriteDevmodeFile(const std::string& path, const DevmodeBuffer& devmode) {
    const DWORD size = devmode.dm()->dmSize + devmode.dm()->dmDriverExtra;
    if (size > devmode.bytes.size()) {
        throw HostError{"internal error: the DEVMODE is larger than its buffer"};
    }
    // Beside the target, so the rename stays within one file system.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(devmode.bytes.data()), size);
        // Closing flushes the buffered data, so a late write error shows in the test below, as
        // does a failed open.
        file.close();
        if (!file) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            throw HostError{"cannot write the DEVMODE file " + path};
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw HostError{"cannot write the DEVMODE file " + path};
    }
}

namespace {

struct FieldName {
    DWORD bit;
    const char* name;
};

constexpr FieldName kFieldNames[] = {
    {DM_ORIENTATION, "DM_ORIENTATION"},       {DM_PAPERSIZE, "DM_PAPERSIZE"},
    {DM_PAPERLENGTH, "DM_PAPERLENGTH"},       {DM_PAPERWIDTH, "DM_PAPERWIDTH"},
    {DM_SCALE, "DM_SCALE"},                   {DM_POSITION, "DM_POSITION"},
    {DM_NUP, "DM_NUP"},                       {DM_DISPLAYORIENTATION, "DM_DISPLAYORIENTATION"},
    {DM_COPIES, "DM_COPIES"},                 {DM_DEFAULTSOURCE, "DM_DEFAULTSOURCE"},
    {DM_PRINTQUALITY, "DM_PRINTQUALITY"},     {DM_COLOR, "DM_COLOR"},
    {DM_DUPLEX, "DM_DUPLEX"},                 {DM_YRESOLUTION, "DM_YRESOLUTION"},
    {DM_TTOPTION, "DM_TTOPTION"},             {DM_COLLATE, "DM_COLLATE"},
    {DM_FORMNAME, "DM_FORMNAME"},             {DM_LOGPIXELS, "DM_LOGPIXELS"},
    {DM_BITSPERPEL, "DM_BITSPERPEL"},         {DM_PELSWIDTH, "DM_PELSWIDTH"},
    {DM_PELSHEIGHT, "DM_PELSHEIGHT"},         {DM_DISPLAYFLAGS, "DM_DISPLAYFLAGS"},
    {DM_DISPLAYFREQUENCY, "DM_DISPLAYFREQUENCY"}, {DM_ICMMETHOD, "DM_ICMMETHOD"},
    {DM_ICMINTENT, "DM_ICMINTENT"},           {DM_MEDIATYPE, "DM_MEDIATYPE"},
    {DM_DITHERTYPE, "DM_DITHERTYPE"},         {DM_PANNINGWIDTH, "DM_PANNINGWIDTH"},
    {DM_PANNINGHEIGHT, "DM_PANNINGHEIGHT"},   {DM_DISPLAYFIXEDOUTPUT, "DM_DISPLAYFIXEDOUTPUT"},
};

// Known bits are cleared as they are named, and what remains is appended in hex: 0x40000001 gives
// "0x40000001 (DM_ORIENTATION|0x40000000)". Names follow the table's order, and zero gives the
// number alone.
std::string FieldsText(DWORD fields) {
    std::string text = Hex(fields);
    std::string names;
    for (const FieldName& field : kFieldNames) {
        if (fields & field.bit) {
            names += (names.empty() ? "" : "|");
            names += field.name;
            fields &= ~field.bit;
        }
    }
    if (fields) {
        if (!names.empty()) names += '|';
        names += Hex(fields);
    }
    return names.empty() ? text : text + " (" + names + ")";
}

// A name that fills its array has no terminator, so the count is tested before each character is
// read.
std::string FixedText(const WCHAR* text, size_t count) {
    size_t length = 0;
    while (length < count && text[length]) {
        ++length;
    }
    return Narrow(std::u16string(text, length));
}

void Line(std::string& out, const char* name, const std::string& value) {
    out += name;
    out += '=';
    out += value;
    out += '\n';
}

void Line(std::string& out, const char* name, long value) { Line(out, name, std::to_string(value)); }

}  // namespace

// Prints the values whether or not dmFields marks them as set, and needs a full-size structure.
// After ReadDevmodeFile has widened a short part, the fields it lacked show as zero and dmSize
// shows the full size.
void PrintPublicFields(const DEVMODEW& dm, std::string& out) {
    Line(out, "dmDeviceName", FixedText(dm.dmDeviceName, CCHDEVICENAME));
    Line(out, "dmSpecVersion", Hex(dm.dmSpecVersion));
    Line(out, "dmDriverVersion", Hex(dm.dmDriverVersion));
    Line(out, "dmSize", dm.dmSize);
    Line(out, "dmDriverExtra", dm.dmDriverExtra);
    Line(out, "dmFields", FieldsText(dm.dmFields));
    Line(out, "dmOrientation", dm.dmOrientation);
    Line(out, "dmPaperSize", dm.dmPaperSize);
    Line(out, "dmPaperLength", dm.dmPaperLength);
    Line(out, "dmPaperWidth", dm.dmPaperWidth);
    Line(out, "dmScale", dm.dmScale);
    Line(out, "dmCopies", dm.dmCopies);
    Line(out, "dmDefaultSource", dm.dmDefaultSource);
    Line(out, "dmPrintQuality", dm.dmPrintQuality);
    Line(out, "dmColor", dm.dmColor);
    Line(out, "dmDuplex", dm.dmDuplex);
    Line(out, "dmYResolution", dm.dmYResolution);
    Line(out, "dmTTOption", dm.dmTTOption);
    Line(out, "dmCollate", dm.dmCollate);
    Line(out, "dmFormName", FixedText(dm.dmFormName, CCHFORMNAME));
    Line(out, "dmLogPixels", dm.dmLogPixels);
    Line(out, "dmNup", static_cast<long>(dm.dmNup));
    Line(out, "dmICMMethod", static_cast<long>(dm.dmICMMethod));
    Line(out, "dmICMIntent", static_cast<long>(dm.dmICMIntent));
    Line(out, "dmMediaType", static_cast<long>(dm.dmMediaType));
    Line(out, "dmDitherType", static_cast<long>(dm.dmDitherType));
}

}  // namespace KwHost
