// The PPD invocation code of the current settings, framed as DSC features, at the prolog and
// setup injection points, and again at a page start for what the page's DEVMODE changed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/devicemodelmgrps.h"
#include "model/attributescan.h"
#include "main/dxdinvocation.h"
#include "model/firstattribute.h"

namespace Kwpf {

namespace {

constexpr char kInputSlot[] = "dxdInputSlot";

// The first token of an *OrderDependency: as a decimal number; 0 without a leading number.
double OrderNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Tenths of a millimetre to points, rounded half up in integer arithmetic.
long long ToPoints(short value) {
    const long long magnitude = std::llabs(static_cast<long long>(value));
    const long long points = (magnitude * 720 / 254 + 5) / 10;
    return value < 0 ? -points : points;
}

bool FirstValue(HRESULT hr, const std::vector<std::string>& values, std::string& out) {
    if (FAILED(hr) || values.empty()) return false;
    out = values.front();
    return true;
}

}  // namespace

std::vector<std::string> DXDInvocation::SplitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > at) tokens.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

std::string DXDInvocation::FormatPrologBlock(const FeatureInvocation& r) {
    return "[{\r\n%%BeginFeature: " + r.keyword + " " + r.option + "\r\n" + r.code +
           "\r\n%%EndFeature\r\n} stopped cleartomark\r\n";
}

std::string DXDInvocation::FormatAnySetupBlock(const FeatureInvocation& r) {
    std::string block = "featurebegin{\r\n%%BeginFeature: " + r.keyword;
    if (r.keyword != "*CustomPageSize") block += " " + r.option;
    return block + "\r\n" + r.code + "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

bool DXDInvocation::BuildInvocationCode(const std::string& feature, const std::string& option, std::string& code) {
    std::string prefix;
    std::string lookupFeature = feature;
    std::string lookupOption = option;
    if (feature == "dxdCustomPageSize") {
        const std::vector<std::string> t = SplitTokens(option);
        if (option.empty() || t.size() != 5) return false;
        prefix = t[1] + " " + t[0] + " 0 0 1 \r\n";
        lookupOption = "True";
    } else if (feature == "dxdInputSlot" && option == "ManualFeed") {
        lookupFeature = "dxdManualFeed";
        lookupOption = "True";
    }
    std::vector<std::string> values;
    std::string invocation;
    if (!FirstValue(manager_->GetOptionAttributeList(lookupFeature, lookupOption, "*Invocation:", values), values,
                    invocation)) {
        return false;
    }
    code = prefix + invocation;
    return true;
}

bool DXDInvocation::BuildCustomPageSizeCode(std::string& code) {
    std::vector<std::string> values;
    std::string invocation;
    if (!publicDevmode_ ||
        !FirstValue(manager_->GetOptionAttributeList("dxdCustomPageSize", "True", "*Invocation:", values), values,
                    invocation)) {
        return false;
    }
    code = std::to_string(ToPoints(publicDevmode_->dmPaperLength)) + " " +
           std::to_string(ToPoints(publicDevmode_->dmPaperWidth)) + " 0 0 1 \r\n" + invocation;
    return true;
}

bool DXDInvocation::ReadOrderDependency(const std::string& feature, bool manualFeed, FeatureInvocation& record,
                                        const CAttributeScan* scan) {
    // Asked of every feature at each document: the attribute is read in place, not as a list
    // (through the collection's pass when there is one).
    std::string text;
    const bool found = scan ? scan->Read(feature, text)
                            : GetFirstFeatureAttribute(*manager_, feature, kOrderDependencyKeyword, text);
    if (!found) return false;
    // Its three tokens (as SplitTokens splits it), taken where they lie.
    std::string_view t[3];
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > at) {
            if (count == 3) return false;
            t[count++] = std::string_view(text).substr(at, end - at);
        }
        at = end;
    }
    if (count != 3) return false;
    record.order = OrderNumber(std::string(t[0]));
    record.section.assign(t[1]);
    if (manualFeed) {
        record.keyword = "*InputSlot";
    } else {
        record.keyword.assign(t[2]);
    }
    return true;
}

void DXDInvocation::AddFeature(const std::string& feature, std::vector<FeatureInvocation>& list,
                               const CAttributeScan* scan) {
    if (!manager_ || feature == "dxdManualFeed") return;
    std::string value;
    if (feature == "dxdInputSlot" && SUCCEEDED(manager_->GetOptionString("InputBin", value)) && value == "Auto") {
        return;
    }
    FeatureInvocation record;
    // Most features have no order in the PPD and never go into the stream: that is looked at
    // before their option is read (the input slot takes its order from the manual feed when
    // that is its option, so it is looked at last).
    const bool orderFirst = feature != "dxdInputSlot";
    if (orderFirst && !ReadOrderDependency(feature, false, record, scan)) return;
    bool possible = false;
    if (SUCCEEDED(manager_->CDeviceModelMgr::GetOptionString(feature, record.option))) {
        possible = BuildInvocationCode(feature, record.option, record.code);
    }
    if (feature == "dxdCustomPageSize" && SUCCEEDED(manager_->GetOptionString("PageSize", value)) &&
        value == "CustomPageSize") {
        possible = BuildCustomPageSizeCode(record.code);
    }
    if (!possible) return;
    // Manual feed is one of the input slots in the PPD but keeps its own order and code.
    bool manualFeed = false;
    if (feature == "dxdInputSlot" && SUCCEEDED(manager_->GetOptionString(feature, value)) && value == "ManualFeed") {
        manualFeed = true;
    }
    if (orderFirst || ReadOrderDependency(manualFeed ? "dxdManualFeed" : feature, manualFeed, record)) {
        record.feature = feature;
        list.push_back(std::move(record));
    }
}

const std::vector<FeatureInvocation>& DXDInvocation::CollectFeatures() {
    const unsigned generation = reads_.Generation();
    if (collectedKept_ && generation == collectedGeneration_) return collected_;
    collected_.clear();
    // The names as the model holds them: a document's collection asks every feature once, and
    // a list of copies of its names was a good part of that.
    PCSTR* names = nullptr;
    DWORD count = 0;
    if (manager_ && SUCCEEDED(manager_->GetFeatureArray(&names, &count))) {
        const CAttributeScan scan(*manager_, kOrderDependencyKeyword, true);
        std::string feature;
        for (DWORD i = 0; names && i < count; ++i) {
            const char* name = names[i] ? names[i] : "";
            // A feature without an order is never collected (the input slot may take the manual
            // feed's order, so it is always looked at).
            if (!scan.MayHaveAt(names, i) && (name[0] != kInputSlot[0] || std::strcmp(name, kInputSlot) != 0)) continue;
            feature.assign(name);
            AddFeature(feature, collected_, &scan);
        }
    }
    std::stable_sort(collected_.begin(), collected_.end(),
                     [](const FeatureInvocation& a, const FeatureInvocation& b) { return a.order < b.order; });
    collectedGeneration_ = generation;
    collectedKept_ = true;
    return collected_;
}

void DXDInvocation::TakeSnapshot() {
    if (publicDevmode_) snapshot_ = *publicDevmode_;
}

void DXDInvocation::EmitChangedPageFeatures() {
    if (!publicDevmode_) return;
    const DEVMODEW& now = *publicDevmode_;
    std::vector<FeatureInvocation> changed;
    if (now.dmPaperSize != snapshot_.dmPaperSize || now.dmPaperLength != snapshot_.dmPaperLength ||
        now.dmPaperWidth != snapshot_.dmPaperWidth) {
        for (const char* f : {"dxdPageSize", "dxdPageRegion", "dxdCustomPageSize", "dxdMediaType"}) {
            AddFeature(f, changed);
        }
    }
    if (now.dmCollate != snapshot_.dmCollate) AddFeature("dxdCollate", changed);
    if (now.dmDuplex != snapshot_.dmDuplex) AddFeature("dxdDuplex", changed);
    if (now.dmOrientation != snapshot_.dmOrientation) AddFeature("dxdOrientation", changed);
    if (now.dmDefaultSource != snapshot_.dmDefaultSource) {
        int pagesPerSheet = 0;
        if (manager_ && SUCCEEDED(manager_->GetOptionInt("%PagePerSheet", pagesPerSheet)) && pagesPerSheet == 1) {
            AddFeature("dxdInputSlot", changed);
        }
    }
    if (changed.empty()) return;
    double smallest = changed.front().order;
    for (const FeatureInvocation& r : changed) smallest = std::min(smallest, r.order);
    const std::vector<FeatureInvocation>& all = CollectFeatures();
    auto first = std::find_if(all.begin(), all.end(), [&](const FeatureInvocation& r) { return r.order == smallest; });
    for (auto it = first; it != all.end(); ++it) {
        if (it->section == "AnySetup") WriteText(FormatAnySetupBlock(*it));
    }
}

HRESULT DXDInvocation::OnInject(DWORD point) {
    reads_.Arm();
    switch (point) {
        case PSINJECT_BEGINPROLOG:
            for (const FeatureInvocation& r : CollectFeatures()) {
                if (r.section == "Prolog") WriteText(FormatPrologBlock(r));
            }
            break;
        case PSINJECT_BEGINSETUP: {
            // Up to the output mode: what the device must know before the rest of the setup.
            const std::vector<FeatureInvocation>& list = CollectFeatures();
            auto end = std::find_if(list.begin(), list.end(),
                                    [](const FeatureInvocation& r) { return r.feature == "KWOutputMode"; });
            if (end != list.end()) ++end;
            for (auto it = list.begin(); it != end; ++it) {
                if (it->section == "AnySetup") WriteText(FormatAnySetupBlock(*it));
            }
            TakeSnapshot();
            break;
        }
        case PSINJECT_ENDSETUP:
            for (const FeatureInvocation& r : CollectFeatures()) {
                if (r.section == "AnySetup") WriteText(FormatAnySetupBlock(r));
            }
            TakeSnapshot();
            break;
        case PSINJECT_BEGINPAGESETUP:
            EmitChangedPageFeatures();
            TakeSnapshot();
            break;
        default:
            break;
    }
    return S_OK;
}

}  // namespace Kwpf
