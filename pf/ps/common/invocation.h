// The per-feature PostScript snippets: each invocation knows one device feature that the PPD
// cannot express and adds its text at fixed injection points. The procedure server of the
// rendering functions holds them, fills their context before each call and writes their texts.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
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

    // The injection points whose text the class writes (kServes... bits): the server calls an
    // invocation only at those. All of them unless the class's own are known.
    unsigned serves = ~0u;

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

// A bit for each of the text methods of an invocation.
enum : unsigned {
    kServesBeginDefaults = 1u << 0,
    kServesEndProlog = 1u << 1,
    kServesBeginSetup = 1u << 2,
    kServesEndSetup = 1u << 3,
    kServesBeginPageSetup = 1u << 4,
    kServesEndPageSetup = 1u << 5,
    kServesNewSheetBeginPageSetup = 1u << 6,
    kServesNewSheetEndPageSetup = 1u << 7,
    kServesShowPage = 1u << 8,
};

// The text methods class T has of its own: a method it inherits from CInvocation unchanged is a
// member of CInvocation, one it declares (or a base between declares) is not.
template <class T>
constexpr unsigned ServedPoints() {
    using Base = void (CInvocation::*)(std::string&);
    unsigned bits = 0;
    if (!std::is_same_v<decltype(&T::OnBeginDefaults), Base>) bits |= kServesBeginDefaults;
    if (!std::is_same_v<decltype(&T::OnEndProlog), Base>) bits |= kServesEndProlog;
    if (!std::is_same_v<decltype(&T::OnBeginSetup), Base>) bits |= kServesBeginSetup;
    if (!std::is_same_v<decltype(&T::OnEndSetup), Base>) bits |= kServesEndSetup;
    if (!std::is_same_v<decltype(&T::OnBeginPageSetup), Base>) bits |= kServesBeginPageSetup;
    if (!std::is_same_v<decltype(&T::OnEndPageSetup), Base>) bits |= kServesEndPageSetup;
    if (!std::is_same_v<decltype(&T::OnNewSheetBeginPageSetup), Base>) bits |= kServesNewSheetBeginPageSetup;
    if (!std::is_same_v<decltype(&T::OnNewSheetEndPageSetup), Base>) bits |= kServesNewSheetEndPageSetup;
    if (!std::is_same_v<decltype(&T::OnShowPage), Base>) bits |= kServesShowPage;
    return bits;
}

// The invocations of the procedure server, in the order it holds them (and writes their texts).
std::vector<std::unique_ptr<CInvocation>> CreateProcServerInvocations();
// The fit-to-page invocation whose end-of-setup text is written after every other one.
std::unique_ptr<CInvocation> CreateFitToPageInvocation();

}  // namespace Kwpf
