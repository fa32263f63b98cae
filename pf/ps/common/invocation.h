// The per-feature PostScript snippets: each invocation knows one device feature that the PPD
// cannot express and adds its text at fixed injection points. The procedure server of the
// rendering functions holds them, fills their context before each call and writes their texts.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace Kwpf {

class CDeviceModelMgrPS;
class COemPDEVPS;
class CSettingReads;

class CInvocation {
public:
    CInvocation() = default;
    CInvocation(const CInvocation&) = delete;
    CInvocation& operator=(const CInvocation&) = delete;
    virtual ~CInvocation() = default;

    // Each appends its text for one injection point; the base adds nothing.
    virtual void OnBeginDefaults(std::string& out) {}
    virtual void OnEndProlog(std::string& out) {}
    virtual void OnBeginSetup(std::string& out) {}
    virtual void OnEndSetup(std::string& out) {}
    virtual void OnBeginPageSetup(std::string& out) {}
    virtual void OnEndPageSetup(std::string& out) {}
    virtual void OnNewSheetBeginPageSetup(std::string& out) {}
    virtual void OnNewSheetEndPageSetup(std::string& out) {}
    virtual void OnShowPage(std::string& out) {}
    virtual void SetContext(CDeviceModelMgrPS* manager, std::vector<std::string>* procsetNames) {
        this->manager = manager;
        this->procsetNames = procsetNames;
    }

    // Setting access through the PostScript model; a setting is readable when the read succeeds.
    bool IsSetting(const char* feature, const char* text);
    bool IsSettingNot(const char* feature, const char* text);
    bool GetSettingText(const char* feature, std::string& text);
    bool GetSettingInt(const char* feature, int& value);

    // Text builders (every line ends in CR LF).
    static std::string MakeNonPPDFeature(const std::string& name, const std::string& value, const std::string& code);
    static std::string MakeProcSetCall(const std::string& name, const std::string& procedure,
                                       const std::string& operands);
    std::string MakePPDFeature(const std::string& feature, const std::string& option);
    std::string MakeResource(const std::string& name, const std::string& body);

    // Filled by the server before each call (the two of SetContext excepted).
    int sheetNumber = 0;
    int pageNumber = 0;
    int pageInSheet = 0;
    short paperLength = 0;
    short paperWidth = 0;
    RECTL imageableArea{};
    COemPDEVPS* pdev = nullptr;
    std::vector<std::string>* procsetNames = nullptr;
    CDeviceModelMgrPS* manager = nullptr;
    // When set, the setting reads go through it (what its server keeps for the job).
    CSettingReads* reads = nullptr;
    bool landscape = false;
    bool twoOrSixUpPortrait = false;
    bool newSheet = false;
};

// The invocations of the procedure server, in the order it holds them (and writes their texts).
std::vector<std::unique_ptr<CInvocation>> CreateProcServerInvocations();
// The fit-to-page invocation whose end-of-setup text is written after every other one.
std::unique_ptr<CInvocation> CreateFitToPageInvocation();

}  // namespace Kwpf
