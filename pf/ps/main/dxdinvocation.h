// The rendering function that writes the PPD invocation code of the current settings at the
// core's prolog, setup and page-setup injection points.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "main/renderingfunction.h"

namespace Kwpf {

class CAttributeScan;

// One feature whose PPD code goes into the stream.
struct FeatureInvocation {
    std::string feature;  // device-model feature ("dxdPageSize" ...)
    std::string keyword;  // PPD main keyword of the DSC comment
    std::string option;   // current option text
    std::string code;     // invocation text inside the block
    std::string section;  // "Prolog", "AnySetup" or another section name
    double order = 0;     // *OrderDependency: order number
};

// The prolog and setup blocks in *OrderDependency: order, and at each page start the features
// whose DEVMODE fields changed, with every setup feature sorted after them. Never fails the chain.
class DXDInvocation : public RenderingFunction {
public:
    HRESULT OnInject(DWORD point) override;

    // The features in order, kept while the settings read stay the same; the reference lasts
    // until the next collection.
    const std::vector<FeatureInvocation>& CollectFeatures();
    // `scan`, when given, tells the features that cannot have an order (a whole collection's pass).
    void AddFeature(const std::string& feature, std::vector<FeatureInvocation>& list,
                    const CAttributeScan* scan = nullptr);
    bool BuildInvocationCode(const std::string& feature, const std::string& option, std::string& code);
    bool BuildCustomPageSizeCode(std::string& code);
    bool ReadOrderDependency(const std::string& feature, bool manualFeed, FeatureInvocation& record,
                             const CAttributeScan* scan = nullptr);
    void EmitChangedPageFeatures();
    static std::vector<std::string> SplitTokens(const std::string& text);
    static std::string FormatPrologBlock(const FeatureInvocation& record);
    static std::string FormatAnySetupBlock(const FeatureInvocation& record);

private:
    void TakeSnapshot();
    DEVMODEW snapshot_{};  // fixed part of the public DEVMODE as last written
    // The features of the last collection, kept while the settings stay as they were then (the
    // prolog and both ends of the setup ask for them in turn).
    std::vector<FeatureInvocation> collected_;
    unsigned collectedGeneration_ = 0;
    bool collectedKept_ = false;
};

}  // namespace Kwpf
