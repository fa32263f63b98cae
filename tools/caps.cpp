// DeviceCapabilities as the core asks the plug-in: the count first, then the array, and the
// answer in readable form.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host.h"

namespace KwHost {

namespace {

// Asks a plug-in session for device capabilities and turns the answers into text or a list of
// papers. AskCapability makes the two calls, a count and then an array sized from it, and both
// public users of the session build on it. ElementOf decides whether an index has an array and how
// wide its elements are, so allocation, stepping and printing all depend on it. An index it does
// not know is treated as a plain value. This table is indexed by the capability number itself, so
// its order is fixed and slot 0 is null.
constexpr const char* kCapabilityNames[] = {
    nullptr,          "DC_FIELDS",        "DC_PAPERS",          "DC_PAPERSIZE",   "DC_MINEXTENT",
    "DC_MAXEXTENT",   "DC_BINS",          "DC_DUPLEX",          "DC_SIZE",        "DC_EXTRA",
    "DC_VERSION",     "DC_DRIVER",        "DC_BINNAMES",        "DC_ENUMRESOLUTIONS", "DC_FILEDEPENDENCIES",
    "DC_TRUETYPE",    "DC_PAPERNAMES",    "DC_ORIENTATION",     "DC_COPIES",      "DC_BINADJUST",
    "DC_EMF_COMPLIANT", "DC_DATATYPE_PRODUCED", "DC_COLLATE",   "DC_MANUFACTURER", "DC_MODEL",
    "DC_PERSONALITY", "DC_PRINTRATE",     "DC_PRINTRATEUNIT",   "DC_PRINTERMEM",  "DC_MEDIAREADY",
    "DC_STAPLE",      "DC_PRINTRATEPPM",  "DC_COLORDEVICE",     "DC_NUP",         "DC_MEDIATYPENAMES",
    "DC_MEDIATYPES",
};
// Bounds the lookups in the name table, so it has to match the table's last entry.
constexpr WORD kLastIndex = DC_MEDIATYPES;

// What one element of an index's output array is.
enum class Element { None, Word, Dword, Point, Resolution, Name };

// The size is that of one element in bytes. AskCapability multiplies it by the count to allocate,
// and the readers multiply it by the position to find an element.
struct ElementInfo {
    Element kind = Element::None;
    DWORD bytes = 0;
};

// Names are fixed-width fields, not packed strings: bin names take CCHBINNAME characters, paper
// and media names CCHPAPERNAME, personalities 32. A wrong width here would shift each element
// after the first.
ElementInfo ElementOf(WORD index) {
    switch (index) {
        case DC_PAPERS:
        case DC_BINS:
            return {Element::Word, sizeof(WORD)};
        case DC_PAPERSIZE:
            return {Element::Point, 2 * sizeof(LONG)};
        case DC_ENUMRESOLUTIONS:
            return {Element::Resolution, 2 * sizeof(LONG)};
        case DC_NUP:
        case DC_MEDIATYPES:
            return {Element::Dword, sizeof(DWORD)};
        case DC_BINNAMES:
            return {Element::Name, CCHBINNAME * sizeof(WCHAR)};
        case DC_PAPERNAMES:
        case DC_FILEDEPENDENCIES:
        case DC_MEDIAREADY:
        case DC_MEDIATYPENAMES:
            return {Element::Name, CCHPAPERNAME * sizeof(WCHAR)};
        case DC_PERSONALITY:
            return {Element::Name, 32 * sizeof(WCHAR)};
        default:
            return {};
    }
}

// Gives the codes this tool meets by name and shows others as hexadecimal.
std::string ResultCodeText(HRESULT hr) {
    if (hr == S_OK) return "S_OK";
    if (hr == S_DEVCAP_OUTPUT_FULL_REPLACEMENT) return "S_DEVCAP_OUTPUT_FULL_REPLACEMENT";
    if (hr == E_NOTIMPL) return "E_NOTIMPL";
    return Hex(static_cast<uint32_t>(hr));
}

std::string ValueText(WORD index, DWORD value) {
    switch (index) {
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
            // Two signed 16-bit numbers share the value, width in the low half and length in the
            // high half. 0x0B9A0834 prints as width=2100 length=2970.
            return "width=" + std::to_string(static_cast<SHORT>(value & 0xFFFF)) +
                   " length=" + std::to_string(static_cast<SHORT>(value >> 16));
        case DC_TRUETYPE: {
            std::string bits;
            if (value & DCTT_BITMAP) bits += "|DCTT_BITMAP";
            if (value & DCTT_DOWNLOAD) bits += "|DCTT_DOWNLOAD";
            if (value & DCTT_SUBDEV) bits += "|DCTT_SUBDEV";
            if (value & DCTT_DOWNLOAD_OUTLINE) bits += "|DCTT_DOWNLOAD_OUTLINE";
            // Each name was added with a leading bar, so the first bar is cut off; with no known
            // bit set, only the number is shown.
            return Hex(value) + (bits.empty() ? "" : " (" + bits.substr(1) + ")");
        }
        case DC_FIELDS:
            return Hex(value);
        default:
            // Shown as signed, so that a negative answer reads as such and not as a number above
            // two thousand million.
            return std::to_string(static_cast<LONG>(value));
    }
}

// Copies each value out with memcpy, because the element lies in a byte buffer and need not be
// aligned for its type.
std::string ElementText(const ElementInfo& element, const BYTE* at) {
    switch (element.kind) {
        case Element::Word: {
            WORD value = 0;
            std::memcpy(&value, at, sizeof value);
            return std::to_string(value);
        }
        case Element::Dword: {
            DWORD value = 0;
            std::memcpy(&value, at, sizeof value);
            return std::to_string(value);
        }
        case Element::Point:
        case Element::Resolution: {
            LONG pair[2] = {};
            std::memcpy(pair, at, sizeof pair);
            return element.kind == Element::Point ? std::to_string(pair[0]) + " x " + std::to_string(pair[1])
                                                  : std::to_string(pair[0]) + " x " + std::to_string(pair[1]) + " dpi";
        }
        case Element::Name: {
            std::u16string name;
            // Stops at the terminator or at the end of the field, so a name that fills its field
            // without a terminator does not run into the next one.
            for (DWORD i = 0; i + 1 < element.bytes; i += sizeof(WCHAR)) {
                WCHAR c = 0;
                std::memcpy(&c, at + i, sizeof c);
                if (!c) break;
                name += c;
            }
            return '"' + Narrow(name) + '"';
        }
        case Element::None:
            break;
    }
    return std::string();
}

}  // namespace

// The range check keeps slot 0 and numbers past the table from being used; such numbers can come
// in through ParseCapabilityIndex, which accepts up to 65535.
const char* CapabilityName(WORD index) {
    return index >= 1 && index <= kLastIndex ? kCapabilityNames[index] : "UNKNOWN";
}

// Takes a number or a name, in either letter case and with or without the prefix: "2", "papers"
// and "DC_PAPERS" all give 2. Zero means not recognised, which is free because the indexes start
// at 1.
WORD ParseCapabilityIndex(const std::string& text) {
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        // Six digits or more are refused before the conversion, so stoul cannot overflow and
        // throw. This also refuses leading zeros beyond five digits.
        if (text.size() > 5) return 0;
        const unsigned long value = std::stoul(text);
        return value >= 1 && value <= 0xFFFF ? static_cast<WORD>(value) : 0;
    }
    std::string upper;
    for (char c : text) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (upper.rfind("DC_", 0) != 0) upper = "DC_" + upper;
    // Starts at 1, because comparing a string with the null in slot 0 is undefined.
    for (WORD index = 1; index <= kLastIndex; ++index) {
        if (upper == kCapabilityNames[index]) return index;
    }
    return 0;
}

namespace {

// A COM object is given back with Release and not with delete, so the unique_ptr needs its own
// deleter.
struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};

// One index asked as the core asks it: the count first (hr and count), then, for an index that
// answers an array, the array (second and filled; one spare element, so that a plug-in that
// writes one too many is caught, not overrun).
struct CapabilityAnswer {
    // `second` starts as success, so an answer whose array was not asked for is not mistaken for a
    // failed array query.
    HRESULT hr = E_FAIL, second = S_OK;
    DWORD count = 0, filled = 0;
    std::vector<BYTE> output;
};
CapabilityAnswer AskCapability(PluginSession& session, const PrinterInfo& printer, HANDLE handle,
                               DevmodeBuffer& devmode, WORD index) {
    CapabilityAnswer answer;
    BYTE* part = devmode.PluginPart(printer.core);
    // A null output with size 0 asks for the count alone.
    answer.hr = session.DeviceCapabilities(handle, printer.name, index, nullptr, devmode.dm(), part, 0, &answer.count);
    const ElementInfo element = ElementOf(index);
    // A count of -1 marks an answer without an array. Leaving it out also keeps count + 1 below
    // from wrapping to 0 and giving an empty buffer.
    if (SUCCEEDED(answer.hr) && element.kind != Element::None && answer.count != static_cast<DWORD>(-1) &&
        answer.count > 0) {
        answer.output.assign(static_cast<size_t>(answer.count + 1) * element.bytes, 0);
        // The plug-in is told the real count, not the spare element. For 10 papers of 2 bytes the
        // buffer is 22 bytes and the size passed is 10.
        answer.second = session.DeviceCapabilities(handle, printer.name, index, answer.output.data(), devmode.dm(),
                                                   part, answer.count, &answer.filled);
    }
    return answer;
}

}  // namespace

void PrintCapability(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle, DevmodeBuffer& devmode,
                     WORD index, std::string& out) {
    // Declared before the session, which holds the raw pointer, so that the session is destroyed
    // first.
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, devmode.dm()));
    PluginSession session(library, helper.get());
    const std::string line = std::string(CapabilityName(index)) + " (" + std::to_string(index) + "): ";
    const CapabilityAnswer answer = AskCapability(session, printer, handle, devmode, index);
    const HRESULT hr = answer.hr;
    const DWORD count = answer.count;
    const ElementInfo element = ElementOf(index);
    // Tested before the general failure, because E_NOTIMPL is also a failure code but is a normal
    // answer here.
    if (hr == E_NOTIMPL) {
        out += line + "E_NOTIMPL (not answered by the plug-in; the core's own answer stands)\n";
    } else if (FAILED(hr)) {
        out += line + "failed " + ResultCodeText(hr) + "\n";
    } else if (element.kind == Element::None || count == static_cast<DWORD>(-1)) {
        out += line + ResultCodeText(hr) + " " +
               (count == static_cast<DWORD>(-1) ? std::string("-1") : ValueText(index, count)) + "\n";
    } else {
        out += line + ResultCodeText(hr) + " count=" + std::to_string(count) + "\n";
        if (count == 0) return;
        if (FAILED(answer.second)) {
            out += "  the array query failed " + ResultCodeText(answer.second) + "\n";
            return;
        }
        if (answer.filled != count) {
            out += "  the array query answered count=" + std::to_string(answer.filled) + "\n";
        }
        // The two calls may disagree. The smaller count keeps the loop inside both what was
        // allocated and what was filled.
        const DWORD shown = std::min(answer.filled, count);
        for (DWORD i = 0; i < shown; ++i) {
            out += "  " + ElementText(element, answer.output.data() + static_cast<size_t>(i) * element.bytes) + "\n";
        }
    }
}

// Joins three parallel arrays by position: entry i of the names, numbers and sizes describes one
// paper.
std::vector<OfferedPaper> OfferedPapers(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                                        DevmodeBuffer& devmode) {
    std::unique_ptr<IPrintCoreHelper, HelperRelease> helper(CreateCoreHelper(printer, devmode.dm()));
    PluginSession session(library, helper.get());
    const CapabilityAnswer names = AskCapability(session, printer, handle, devmode, DC_PAPERNAMES);
    const CapabilityAnswer numbers = AskCapability(session, printer, handle, devmode, DC_PAPERS);
    const CapabilityAnswer sizes = AskCapability(session, printer, handle, devmode, DC_PAPERSIZE);
    std::vector<OfferedPaper> papers;
    for (const CapabilityAnswer* answer : {&names, &numbers, &sizes}) {
        // Arrays of different lengths cannot be matched up, so one failed or differing answer
        // gives an empty list and not a partial one.
        if (FAILED(answer->hr) || FAILED(answer->second) || answer->filled != names.filled) return papers;
    }
    const ElementInfo name = ElementOf(DC_PAPERNAMES);
    for (DWORD i = 0; i < names.filled; ++i) {
        OfferedPaper paper;
        const BYTE* text = names.output.data() + static_cast<size_t>(i) * name.bytes;
        for (DWORD at = 0; at + 1 < name.bytes; at += sizeof(WCHAR)) {
            WCHAR c = 0;
            std::memcpy(&c, text + at, sizeof c);
            if (!c) break;
            paper.name += c;
        }
        std::memcpy(&paper.number, numbers.output.data() + static_cast<size_t>(i) * sizeof(WORD), sizeof(WORD));
        LONG size[2] = {};
        // A size is two LONGs, width first, so paper i starts at byte 8 * i.
        std::memcpy(size, sizes.output.data() + static_cast<size_t>(i) * sizeof size, sizeof size);
        paper.width = size[0];
        paper.length = size[1];
        papers.push_back(std::move(paper));
    }
    return papers;
}

}  // namespace KwHost
