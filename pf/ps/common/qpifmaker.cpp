#include "common/qpifmaker.h"

#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

void Indent(std::string& out, int depth) {
    out += "\r\n";
    out.append(static_cast<size_t>(depth < 0 ? 0 : depth), '\t');
}

std::string Setting(IDeviceModelMgr* manager, const char* feature) {
    std::string value;
    if (!manager || FAILED(manager->GetOptionString(feature, value))) {
        value.clear();
    }
    return value;
}

bool FirstAttribute(IDeviceModelMgr* manager, const std::string& feature, const std::string& option,
                    const char* keyword, std::string& value) {
    std::vector<std::string> values;
    if (FAILED(manager->GetOptionAttributeList(feature, option, keyword, values)) || values.empty()) {
        return false;
    }
    value = values.front();
    return true;
}

// "*Value:" as a decimal text, kept to its low 16 bits.
uint16_t Key(const std::string& text) {
    return static_cast<uint16_t>(std::strtoll(text.c_str(), nullptr, 10) & 0xFFFF);
}

template <class Map>
const typename Map::mapped_type* Find(const Map& map, uint16_t key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

const char* GroupName(BYTE kind) {
    switch (kind) {
        case SP_KIND_FRONT_COVER: return "cover-front";
        case SP_KIND_BACK_COVER: return "cover-back";
        case SP_KIND_INSERT: return "insert-sheet";
        case SP_KIND_EXCEPTION: return "page-overrides";
        default: return nullptr;
    }
}

bool IsSetOf(BYTE kind) { return kind == SP_KIND_INSERT || kind == SP_KIND_EXCEPTION; }

}  // namespace

// ---- XML writers ----

std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

void XmlOpenElement(std::string& out, int depth, const std::string& element) {
    Indent(out, depth);
    out += "<" + element + ">";
}

void XmlOpenElementWithSyntax(std::string& out, int depth, const std::string& name, const std::string& syntax) {
    XmlOpenElement(out, depth, name + " syntax=\"" + XmlEscape(syntax) + "\"");
}

void XmlCloseElement(std::string& out, int depth, const std::string& name) {
    Indent(out, depth);
    out += "</" + name + ">";
}

void XmlWriteLeaf(std::string& out, int depth, const std::string& name, const std::string& syntax,
                  const std::string& value) {
    XmlOpenElementWithSyntax(out, depth, name, syntax);
    out += XmlEscape(value) + "</" + name + ">";
}

// ---- writer ----

CQPIFTicketWriter::CQPIFTicketWriter(IDeviceModelMgr* mgr) : manager(mgr) {}

bool CQPIFTicketWriter::Load(const BYTE* summary, size_t size) {
    if (!summary || size <= 4) {
        return false;
    }
    recordCount = records.Parse(summary, size);
    records.count = recordCount;
    return recordCount != 0;
}

void CQPIFTicketWriter::FillSyntaxMap(std::map<uint16_t, QPIFSyntaxValue>& map, const char* keyFeature,
                                      const char* publicFeature) {
    std::list<std::string> options;
    if (FAILED(manager->EnumOptionsList(publicFeature, options, 0))) {
        return;
    }
    for (const std::string& option : options) {
        std::string number;
        QPIFSyntaxValue entry;
        if (!FirstAttribute(manager, keyFeature, option, "*Value:", number) ||
            !FirstAttribute(manager, publicFeature, option, "*QPIFSyntax:", entry.syntax) ||
            !FirstAttribute(manager, publicFeature, option, "*QPIFValue:", entry.value)) {
            continue;
        }
        map[Key(number)] = entry;
    }
}

void CQPIFTicketWriter::FillKeywordMap(std::map<uint16_t, std::string>& map, const char* feature) {
    std::list<std::string> options;
    if (FAILED(manager->EnumOptionsList(feature, options, 0))) {
        return;
    }
    for (const std::string& option : options) {
        std::string number;
        if (FirstAttribute(manager, feature, option, "*Value:", number)) {
            map[Key(number)] = option;
        }
    }
}

void CQPIFTicketWriter::BuildValueMaps() {
    FillSyntaxMap(paperTypes, "SPPaperType", "PaperType");
    FillSyntaxMap(paperColors, "SPPaperColor", "PaperColor");
    FillSyntaxMap(sides, "Duplex", "Duplex");
    FillSyntaxMap(coverTypes, "CoverPrintingOptions", "CoverPrintingOptions");
    FillKeywordMap(paperSizes, "SPPaperSize");
    FillKeywordMap(inserters, "SPTray8Inserter");
    FillKeywordMap(insertPositions, "InsertOptions");
}

void CQPIFTicketWriter::OpenGroup(std::string& out, BYTE kind) {
    XmlOpenElementWithSyntax(out, 2, GroupName(kind), IsSetOf(kind) ? "1setOf" : "collection");
}

void CQPIFTicketWriter::CloseGroup(std::string& out, BYTE kind) { XmlCloseElement(out, 2, GroupName(kind)); }

bool CQPIFTicketWriter::WriteSpecialPages(std::string& out) {
    const std::vector<SPRecord>& list = records.records;
    if (list.empty() || list.front().kind == 0) {
        return false;
    }
    size_t index = 0;
    BYTE open = 0;  // kind of the group element that is open
    DWORD consumed = 0;
    for (;;) {
        const SPRecord& record = list[index];
        if (!GroupName(record.kind)) {
            return false;
        }
        if (!(open == record.kind && IsSetOf(record.kind))) {
            if (open) {
                CloseGroup(out, open);
            }
            OpenGroup(out, record.kind);
            open = record.kind;
        }
        bool written = false;
        switch (record.kind) {
            case SP_KIND_FRONT_COVER:
            case SP_KIND_BACK_COVER: written = WriteCover(out, record); break;
            case SP_KIND_INSERT: written = WriteInsert(out, record); break;
            default: written = WriteException(out, record); break;
        }
        if (!written) {
            return false;
        }
        ++consumed;
        size_t next = index + 1;
        // A booklet's back cover is the other half of its front cover's sheet.
        if (booklet && next < list.size() && list[next].kind == SP_KIND_BACK_COVER) {
            ++consumed;
            ++next;
        }
        if (next >= list.size() || list[next].kind == 0) {
            break;
        }
        index = next;
    }
    CloseGroup(out, open);
    return consumed == recordCount;
}

bool CQPIFTicketWriter::WriteCover(std::string& out, const SPRecord& record) {
    const QPIFSyntaxValue* type = Find(coverTypes, record.printingOptions);
    if (!type) {
        return false;
    }
    XmlWriteLeaf(out, 3, "cover-type", type->syntax, type->value);
    WriteMediaCol(out, 3, record, true);
    return true;
}

bool CQPIFTicketWriter::WriteInsert(std::string& out, const SPRecord& record) {
    XmlOpenElementWithSyntax(out, 3, "value", "collection");
    const std::string* position = Find(insertPositions, record.insertOptions);
    const unsigned page = (position && *position == "Before") ? 0u : record.page;
    XmlWriteLeaf(out, 4, "insert-after-page-number", "integer", std::to_string(page));
    XmlWriteLeaf(out, 4, "insert-count", "integer", std::to_string(record.quantity));
    WriteMediaCol(out, 4, record, true);
    XmlCloseElement(out, 3, "value");
    return true;
}

bool CQPIFTicketWriter::WriteException(std::string& out, const SPRecord& record) {
    XmlOpenElementWithSyntax(out, 3, "value", "collection");
    XmlOpenElementWithSyntax(out, 4, "input-documents", "1setOf");
    XmlOpenElementWithSyntax(out, 5, "value", "rangeOfInteger");
    XmlWriteLeaf(out, 6, "lower-bound", "integer", "1");
    XmlWriteLeaf(out, 6, "upper-bound", "integer", "1");
    XmlCloseElement(out, 5, "value");
    XmlCloseElement(out, 4, "input-documents");
    XmlOpenElementWithSyntax(out, 4, "pages", "1setOf");
    XmlOpenElementWithSyntax(out, 5, "value", "rangeOfInteger");
    XmlWriteLeaf(out, 6, "lower-bound", "integer", std::to_string(record.firstPage));
    XmlWriteLeaf(out, 6, "upper-bound", "integer", std::to_string(record.lastPage));
    XmlCloseElement(out, 5, "value");
    XmlCloseElement(out, 4, "pages");
    if (const QPIFSyntaxValue* side = Find(sides, record.duplex)) {
        XmlWriteLeaf(out, 4, "sides", side->syntax, side->value);
    }
    WriteMediaCol(out, 4, record, false);
    XmlCloseElement(out, 3, "value");
    return true;
}

void CQPIFTicketWriter::WriteMediaCol(std::string& out, int depth, const SPRecord& record, bool hasInserter) {
    XmlOpenElementWithSyntax(out, depth, "media-col", "collection");
    const std::string* inserter = hasInserter ? Find(inserters, record.tray) : nullptr;
    if (inserter && *inserter == "On") {
        XmlWriteLeaf(out, depth + 1, "media-type", "name", "interposer");
    } else {
        if (const QPIFSyntaxValue* type = Find(paperTypes, record.paperType)) {
            XmlWriteLeaf(out, depth + 1, "media-type", type->syntax, type->value);
        }
        if (const QPIFSyntaxValue* color = Find(paperColors, record.paperColor)) {
            XmlWriteLeaf(out, depth + 1, "media-color", color->syntax, color->value);
        }
        WriteMediaSize(out, depth + 1, record);
    }
    XmlCloseElement(out, depth, "media-col");
}

bool CQPIFTicketWriter::GetPaperDimensions(const std::string& keyword, std::string& syntax, std::string& x,
                                           std::string& y) {
    std::string value;
    if (!FirstAttribute(manager, "SPPaperSize", keyword, "*QPIFSyntax:", syntax) ||
        !FirstAttribute(manager, "SPPaperSize", keyword, "*QPIFValue:", value)) {
        return false;
    }
    const size_t open = value.find('(');
    const size_t comma = open == std::string::npos ? std::string::npos : value.find(',', open + 1);
    const size_t close = comma == std::string::npos ? std::string::npos : value.find(')', comma + 1);
    if (close == std::string::npos) {
        return false;  // not of the form (x,y)
    }
    x = value.substr(open + 1, comma - open - 1);
    y = value.substr(comma + 1, close - comma - 1);
    return true;
}

void CQPIFTicketWriter::WriteMediaSize(std::string& out, int depth, const SPRecord& record) {
    const std::string* keyword = Find(paperSizes, static_cast<uint16_t>(record.paperSize));
    if (!keyword) {
        return;
    }
    std::string syntax;
    std::string x;
    std::string y;
    if (*keyword == "SpecifySize") {
        // Tenths of a millimetre in the summary, hundredths in the ticket.
        syntax = "integer";
        x = std::to_string(static_cast<unsigned>(record.customWidth) * 10u);
        y = std::to_string(static_cast<unsigned>(record.customLength) * 10u);
    } else if (!GetPaperDimensions(*keyword, syntax, x, y)) {
        return;
    }
    XmlOpenElementWithSyntax(out, depth, "media-size", "collection");
    XmlWriteLeaf(out, depth + 1, "x-dimension", syntax, x);
    XmlWriteLeaf(out, depth + 1, "y-dimension", syntax, y);
    XmlCloseElement(out, depth, "media-size");
}

// ---- ticket ----

bool CQPIFTicket::Load(const BYTE* summary, size_t size) { return writer.Load(summary, size); }

bool CQPIFTicket::WriteDocument(std::string& out) {
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    XmlOpenElement(out, 0, "qpif version=\"1.0\" vpss-version=\"2.06\" xml:lang=\"en-US\"");
    XmlOpenElement(out, 1, "job-template-attributes");
    writer.BuildValueMaps();
    if (!writer.WriteSpecialPages(out)) {
        return false;
    }
    XmlCloseElement(out, 1, "job-template-attributes");
    XmlCloseElement(out, 0, "qpif");
    return true;
}

bool CQPIFTicket::Write() {
    std::string text;
    if (!WriteDocument(text)) {
        return false;
    }
    xml = std::move(text);
    built = true;
    return true;
}

// ---- maker ----

bool CQPIFMaker::IsEnabled() { return Setting(manager_, "pfsst_QPIF_SpecialPages") == "ON"; }

std::string CQPIFMaker::BuildTicket(const BYTE* summary, size_t size) {
    CQPIFTicket ticket(manager_);
    const std::string layout = Setting(manager_, "BookletLayout");
    const std::string finishing = Setting(manager_, "BookletFinishing");
    ticket.writer.booklet = layout == "On" || finishing == "FoldAndStaple" || finishing == "Fold";
    if (!ticket.Load(summary, size) || !ticket.Write()) {
        return std::string();
    }
    return ticket.xml;
}

bool CQPIFMaker::MakeHeader(std::string& out) {
    if (!manager_) {
        return true;
    }
    DWORD size = 0;
    manager_->GetOptionValue("SpecialPagesSummary", nullptr, &size);
    if (size == 0) {
        return true;
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    DWORD read = size;
    if (FAILED(manager_->GetOptionValue("SpecialPagesSummary", buffer.get(), &read))) {
        return true;
    }
    // Only the bytes actually read are parsed.
    out += BuildTicket(buffer.get(), read < size ? read : size);
    return true;
}

}  // namespace Kwpf
