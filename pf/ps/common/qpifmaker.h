// The XML job ticket ("QPIF") that goes ahead of the PJL header for devices that read the
// special pages of a job from it: front and back covers, inserted sheets and exception pages,
// each with its paper. The pages come from the setting "SpecialPagesSummary"; the values written
// come from the description's option attributes "*Value:", "*QPIFSyntax:" and "*QPIFValue:".
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "jobheader/jobheader.h"
#include "specialpages/sprecords.h"

namespace Kwpf {

class IDeviceModelMgr;

struct QPIFSyntaxValue {
    std::string syntax;
    std::string value;
};

// XML writers: every tag but the leaf's end tag starts on a new line (CR LF) indented by one TAB
// per level. Texts are escaped so that the ticket stays well-formed whatever the settings hold.
std::string XmlEscape(const std::string& text);
void XmlOpenElement(std::string& out, int depth, const std::string& element);
void XmlOpenElementWithSyntax(std::string& out, int depth, const std::string& name, const std::string& syntax);
void XmlCloseElement(std::string& out, int depth, const std::string& name);
void XmlWriteLeaf(std::string& out, int depth, const std::string& name, const std::string& syntax,
                  const std::string& value);

class CQPIFTicketWriter {
public:
    explicit CQPIFTicketWriter(IDeviceModelMgr* manager);

    bool Load(const BYTE* summary, size_t size);
    void BuildValueMaps();
    bool WriteSpecialPages(std::string& out);

    IDeviceModelMgr* manager;
    SPRecordTable records;
    DWORD recordCount = 0;
    std::map<uint16_t, QPIFSyntaxValue> paperTypes;
    std::map<uint16_t, QPIFSyntaxValue> paperColors;
    std::map<uint16_t, QPIFSyntaxValue> sides;
    std::map<uint16_t, QPIFSyntaxValue> coverTypes;
    std::map<uint16_t, std::string> paperSizes;
    std::map<uint16_t, std::string> inserters;
    std::map<uint16_t, std::string> insertPositions;
    bool booklet = false;

private:
    void OpenGroup(std::string& out, BYTE kind);
    void CloseGroup(std::string& out, BYTE kind);
    bool WriteCover(std::string& out, const SPRecord& record);
    bool WriteInsert(std::string& out, const SPRecord& record);
    bool WriteException(std::string& out, const SPRecord& record);
    void WriteMediaCol(std::string& out, int depth, const SPRecord& record, bool hasInserter);
    void WriteMediaSize(std::string& out, int depth, const SPRecord& record);
    bool GetPaperDimensions(const std::string& keyword, std::string& syntax, std::string& x, std::string& y);
    void FillSyntaxMap(std::map<uint16_t, QPIFSyntaxValue>& map, const char* keyFeature, const char* publicFeature);
    void FillKeywordMap(std::map<uint16_t, std::string>& map, const char* feature);
};

class CQPIFTicket {
public:
    explicit CQPIFTicket(IDeviceModelMgr* manager) : writer(manager) {}
    bool Load(const BYTE* summary, size_t size);
    bool Write();
    bool WriteDocument(std::string& out);

    bool built = false;
    CQPIFTicketWriter writer;
    std::string xml;
};

class CQPIFMaker : public CJclMakerBase {
public:
    explicit CQPIFMaker(IDeviceModelMgr* manager) : manager_(manager) {}
    bool IsEnabled();
    bool MakeHeader(std::string& out) override;
    // The ticket for a summary; empty when none can be built.
    std::string BuildTicket(const BYTE* summary, size_t size);

private:
    IDeviceModelMgr* manager_;
};

}  // namespace Kwpf
