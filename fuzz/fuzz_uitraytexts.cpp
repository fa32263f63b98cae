// The texts of the paper a printer reports in a tray: any "*Size:" value (missing, negative or
// too large numbers among them) and any display name with any bracket pair give a text or none,
// never a crash, and removing a bracket part never makes a name longer.
//
// Input: one flag byte (bit 0: the units' default is inches), two bracket characters, then the
// reported size value, a line feed and the display name of the reported size and type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/papertext.h"
#include "model/datamgr.h"

namespace {

class TrayReport : public Kwpf::CDataMgr {
public:
    std::string size;
    std::u16string name;
    std::u16string brackets;
    bool inches = false;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        if (feature.compare(0, 14, "PaperSize_Tray") == 0 || feature.compare(0, 14, "PaperType_Tray") == 0 ||
            feature.compare(0, 15, "PaperColor_Tray") == 0) {
            option = size;
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT GetOptionW(const std::string&, std::u16string&) override { return E_FAIL; }
    HRESULT GetOptionAttribute(PCSTR, PCSTR, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* bytes) override {
        if (std::string(attribute) != "DisplayNameBase") return E_FAIL;
        *type = 2;
        *data = reinterpret_cast<const BYTE*>(name.c_str());
        *bytes = static_cast<DWORD>(name.size() * sizeof(char16_t));
        return S_OK;
    }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string& text) override {
        text = name;
        return true;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string&,
                                    std::vector<std::string>& values) override {
        if (feature != "Units") return E_FAIL;
        values.push_back(inches ? "Inches" : "Millimeter");
        return S_OK;
    }
    bool LoadString(UINT id, std::u16string& text) override {
        if (id != 35091 && id != 35092) return false;
        text = brackets;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    TrayReport report;
    report.inches = (data[0] & 1) != 0;
    report.brackets = std::u16string{static_cast<char16_t>(data[1]), static_cast<char16_t>(data[2])};
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t split = rest.find('\n');
    report.size = rest.substr(0, split);
    if (split != std::string::npos) {
        for (char c : rest.substr(split + 1)) report.name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    std::u16string text;
    if (Kwpf::GetPaperSizeDisplayName("PaperSize_Tray1", text, &report, u"|A4|")) {
        if (report.size.compare(0, 6, "*Size:") == 0 && text.size() > 32) std::abort();  // two bounded numbers
        if (report.size.compare(0, 6, "*Size:") != 0 && text.size() > report.name.size()) std::abort();
    }
    text.clear();
    if (Kwpf::GetPaperTypeDisplayName("PaperType_Tray1", text, &report) && text.size() > report.name.size()) std::abort();
    std::u16string name = report.name;
    Kwpf::RemoveBracketedSuffix(name, 35091, &report, data[0] & 2 ? 1 : 0);
    if (name.size() > report.name.size()) std::abort();
    return 0;
}
