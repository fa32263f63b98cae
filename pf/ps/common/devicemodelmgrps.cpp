#include "common/devicemodelmgrps.h"

#include <stdexcept>
#include <vector>

#include "description/dxdloader.h"
#include "model/attributescan.h"
#include "model/cstresult.h"
#include "model/firstattribute.h"

namespace Kwpf {

namespace {

constexpr char kPrintFeatureMap[] = "*PrintFeatureMap:";

}  // namespace

CDeviceModelMgrPS::CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                                     void* privateDevmode)
    : printerPS_(printer) {
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(printer);
    } catch (const std::exception&) {
        description = nullptr;
    }
    if (!description) return;
    SetDeviceDescription(description);
    SetPrinterHandle(printer);
    SetCoreHelperPS(helper);
    SetPublicDevmode(publicDevmode);
    SetOemDevmode(privateDevmode);
    FindWithFeatures(kOrderDependencyKeyword);
    if (FAILED(Init(kInitModeNormal))) return;
    SaveSettings(printer, kStorePrintTime);
    ReadMaps();
}

CDeviceModelMgrPS::~CDeviceModelMgrPS() = default;

void CDeviceModelMgrPS::ReadMaps() {
    PCSTR* names = nullptr;
    DWORD count = 0;
    if (SUCCEEDED(GetFeatureArray(&names, &count))) {
        // Every feature is asked, by the name the model holds: its attribute is read in place
        // rather than as a list, and no list of copies of the names is made.
        const CAttributeScan scan(*this, kPrintFeatureMap);
        std::string feature;
        std::string value;
        for (DWORD i = 0; names && i < count; ++i) {
            if (!scan.MayHaveAt(names, i)) continue;
            feature.assign(names[i] ? names[i] : "");
            if (GetFirstFeatureAttribute(*this, feature, kPrintFeatureMap, value)) printFeatureMap_[feature] = value;
        }
    }
}

// The paper sizes' options take in the user's forms, which the spooler is asked for: most jobs
// read their paper size directly and never need the keywords, so the map is read at its first
// use rather than with the manager.
const std::map<std::string, std::string>& CDeviceModelMgrPS::GetPaperKeywordMap() {
    if (paperKeywordMapRead_) return paperKeywordMap_;
    paperKeywordMapRead_ = true;
    std::vector<std::string> papers;
    if (SUCCEEDED(EnumOptions("PaperSize", papers, 0))) {
        for (const std::string& paper : papers) {
            std::vector<std::string> values;
            if (CDeviceModelMgr::GetOptionAttributeList("PaperSize", paper, "*PPDKeywordMap:", values) == S_OK &&
                !values.empty()) {
                paperKeywordMap_.emplace(values.front(), paper);
            }
        }
    }
    return paperKeywordMap_;
}

HRESULT CDeviceModelMgrPS::GetOptionString(const std::string& feature, std::string& option) {
    HRESULT hr = CDeviceModelMgr::GetOptionString(feature, option);
    if (SUCCEEDED(hr) || (feature != "PageSize" && feature != "PaperSize")) return hr;
    hr = CDeviceModelMgr::GetOptionString("PageRegion", option);
    if (SUCCEEDED(hr)) {
        const std::map<std::string, std::string>& keywords = GetPaperKeywordMap();
        auto found = keywords.find(option);
        if (found != keywords.end()) option = found->second;
    }
    return hr;
}

HANDLE CDeviceModelMgrPS::GetPrinterHandle() { return printerPS_; }

void CDeviceModelMgrPS::SetCoreHelperPS(IPrintCoreHelperPS* helper) {
    ++changes_;
    CDeviceModelMgr::SetCoreHelperPS(helper);
}

void CDeviceModelMgrPS::SetPublicDevmode(DEVMODEW* devmode) {
    ++changes_;
    CDeviceModelMgr::SetPublicDevmode(devmode);
}

void CDeviceModelMgrPS::SetOemDevmode(void* privatePart) {
    ++changes_;
    CDeviceModelMgr::SetOemDevmode(privatePart);
}

HRESULT CDeviceModelMgrPS::Init(BYTE mode) {
    ++changes_;
    return CDeviceModelMgr::Init(mode);
}

HRESULT CDeviceModelMgrPS::ReInit(BYTE mode) {
    ++changes_;
    return CDeviceModelMgr::ReInit(mode);
}

HRESULT CDeviceModelMgrPS::SetOption(PCSTR feature, PCSTR option, DWORD* result) {
    ++changes_;
    return CDeviceModelMgr::SetOption(feature, option, result);
}

HRESULT CDeviceModelMgrPS::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result) {
    ++changes_;
    return CDeviceModelMgr::SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CDeviceModelMgrPS::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    ++changes_;
    return CDeviceModelMgr::ApplyOptionUpdate(feature, data, size);
}

HRESULT CDeviceModelMgrPS::RestoreOptions(const COptionSnapshot* snapshot) {
    ++changes_;
    return CDeviceModelMgr::RestoreOptions(snapshot);
}

void CDeviceModelMgrPS::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) {
    ++changes_;
    CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, reset);
}

HRESULT CDeviceModelMgrPS::SetMappedOption(const std::string& feature, const std::string& value) {
    HRESULT result = SetOptionString(feature, value);
    auto mapped = printFeatureMap_.find(feature);
    if (mapped == printFeatureMap_.end()) return result;
    std::string send = value;
    std::vector<std::string> keyword;
    if (CDeviceModelMgr::GetOptionAttributeList(feature, value, "*PPDKeywordMap:", keyword) == S_OK &&
        !keyword.empty()) {
        send = keyword.front();
    }
    if (mapped->second == "dxdInputSlot" && send == "*UseFormTrayTable") return result;
    return SetOptionString(mapped->second, send);
}

HRESULT CDeviceModelMgrPS::SyncMappedFeatures() {
    for (const auto& entry : printFeatureMap_) {
        std::string option;
        if (SUCCEEDED(GetOptionString(entry.first, option)) && FAILED(SetMappedOption(entry.first, option))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

bool CDeviceModelMgrPS::ApplySolutions(const CFinalSolutionsInfo* solutions) {
    if (!solutions) return true;
    const std::vector<CstKindRecord> changes = solutions->GetSolutions();
    for (const CstKindRecord& change : changes) {
        std::string feature = change.feature;
        if (feature != "PaperSize" && feature != "PageSize" && feature != "Resolution") feature = "%" + feature;
        SetMappedOption(feature, change.value);
    }
    return true;
}

bool CDeviceModelMgrPS::ValidateSettings() {
    SaveSettings(printerPS_, kStorePrintTime);
    if (FAILED(SyncMappedFeatures())) return false;
    CFinalSolutionsInfo solutions;
    if (!ResolveConstraints(&solutions)) return false;
    return ApplySolutions(&solutions);
}

}  // namespace Kwpf
