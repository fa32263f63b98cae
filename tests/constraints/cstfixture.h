// Test helpers of the constraint engine: an in-memory device model manager (features, options,
// current values and attributes set by the test) and a description built from rule text.
#pragma once
#include <kwplat/control.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"
#include "model/devicemodelmgr.h"
#include "testmachine.h"

namespace KwCstTest {

using namespace Kwpf;

// Stands in for the device model manager so that constraint rules can run without a driver. A test
// fills the feature table with Add, Set and Lock, or from a parsed description through
// FillFromDescription, and the engine reads it back through the overridden lookups, which share
// that table and its separate order list. Lookups by name fail with E_FAIL on an unknown feature,
// while overrides without a model behind them return E_NOTIMPL or a fixed value. The two
// description builders write files to the mapped host folder, parse them into a tree and wrap the
// resulting image.
class FakeModelMgr : public IDeviceModelMgr {
public:
    // Everything the fake knows about one feature. The attribute maps are keyed by the exact
    // keyword text passed in a query, and optionAttributes goes from option name to attribute to
    // values.
    struct Feature {
        std::vector<std::string> options;
        std::string value;
        // When false, GetOptionString fails as it does for an unknown feature, yet the feature is
        // still enumerated and its options and attributes can be listed.
        bool readable = true;
        std::map<std::string, std::vector<std::string>> attributes;
        std::map<std::string, std::map<std::string, std::vector<std::string>>> optionAttributes;
    };

    // Adds (or replaces) a feature with its options; the first option is the current value.
    Feature& Add(const std::string& name, const std::vector<std::string>& options) {
        // The count must be taken before features[name] below, because operator[] inserts the
        // name. Adding a feature again keeps its place in the order and replaces options and
        // value, but leaves readable and the attribute maps as they were.
        if (!features.count(name)) order.push_back(name);
        Feature& f = features[name];
        f.options = options;
        f.value = options.empty() ? std::string() : options.front();
        // The reference points into a std::map, so it stays valid when further features are added;
        // a caller can adjust fields on it directly.
        return f;
    }
    // Does not check value against the options. A name that was not added before gets an entry
    // through operator[] but no place in the order list, so it can be read but is not enumerated;
    // call Add first.
    void Set(const std::string& name, const std::string& value) { features[name].value = value; }
    // A locked feature of a customised driver, fixed to value.
    void Lock(const std::string& name, const std::string& value) {
        // The two keys are matched literally, one with asterisk and colon and one without. Neither
        // the current value nor the customized flag changes here, so a test that needs them has to
        // set them itself.
        features[name].attributes["*CustomizeFlag:"] = {"NotChange"};
        features[name].attributes["DefaultOption"] = {value};
    }

    // Feature names in the order they were added. The map beside it sorts by name, so enumeration
    // has to go through this list to keep the order of the test.
    std::vector<std::string> order;
    std::map<std::string, Feature> features;
    std::map<std::string, std::string> globals;
    // Global keywords not in `globals` are read from this description when it is set.
    CDeviceDescription_PlugIn* description = nullptr;
    bool customized = false;
    // Counts calls of GetOptionString, failed ones and those coming through GetOptionW included,
    // so a test can check how often the engine reads the model.
    int optionReads = 0;

    ~FakeModelMgr() override = default;
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetDeviceDescription(CDeviceDescription_PlugIn*) override {}
    void SetPublicDevmode(DEVMODEW*) override {}
    void SetOemDevmode(void*) override {}
    HRESULT Init(BYTE) override { return S_OK; }
    HRESULT GetOptionValue(const std::string&, BYTE*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        std::string text;
        // Goes through the string version, so the read is counted and the readable flag applies.
        // On failure the caller's option stays untouched, whereas GetOptionString clears its own
        // output.
        if (FAILED(GetOptionString(feature, text))) return E_FAIL;
        option = Utf8ToWString(text);
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string&, int&) override { return E_NOTIMPL; }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        ++optionReads;
        auto it = features.find(feature);
        // An unknown feature and an unreadable one give the same answer here. The engine can still
        // tell them apart through the other lookups, where the unreadable one is present.
        if (it == features.end() || !it->second.readable) {
            option.clear();
            return E_FAIL;
        }
        option = it->second.value;
        return S_OK;
    }
    HRESULT GetOption(PCSTR, PCSTR*) override { return E_NOTIMPL; }
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR, PCSTR*) override { return E_NOTIMPL; }
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT ApplyOptionUpdate(const std::string&, const BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_NOTIMPL; }
    HRESULT SetOptionInt(const std::string&, int) override { return E_NOTIMPL; }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        // Unlike Set, this refuses an unknown feature instead of creating it. The option itself is
        // stored without checking that the feature offers it.
        auto it = features.find(feature);
        if (it == features.end()) return E_FAIL;
        it->second.value = option;
        return S_OK;
    }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetOption(PCSTR, PCSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, PCSTR, PCSTR) override { return E_NOTIMPL; }
    HRESULT EnumFeatures(std::vector<std::string>& out) override {
        // Appends to the caller's vector without clearing it, as the other enumerating methods do;
        // a container that is reused keeps its earlier entries.
        out.insert(out.end(), order.begin(), order.end());
        return S_OK;
    }
    HRESULT EnumFeaturesList(std::list<std::string>& out) override {
        out.insert(out.end(), order.begin(), order.end());
        return S_OK;
    }
    HRESULT GetFeatureArray(PCSTR** out, DWORD* count) override {
        if (!out || !count) return E_INVALIDARG;
        // The array handed out is names_, and its entries point into the strings of the order
        // list. Both stay valid until the next call of this method or a change of the order list,
        // so callers must not keep them longer.
        names_.clear();
        for (const std::string& n : order) names_.push_back(n.c_str());
        *out = names_.data();
        *count = static_cast<DWORD>(names_.size());
        return S_OK;
    }
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& out, DWORD) override {
        auto it = features.find(feature);
        if (it == features.end()) return E_FAIL;
        out.insert(out.end(), it->second.options.begin(), it->second.options.end());
        return S_OK;
    }
    HRESULT EnumOptionsList(const std::string& feature, std::list<std::string>& out, DWORD) override {
        auto it = features.find(feature);
        if (it == features.end()) return E_FAIL;
        out.insert(out.end(), it->second.options.begin(), it->second.options.end());
        return S_OK;
    }
    HRESULT GetOptionArray(PCSTR, PCSTR**, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        auto it = globals.find(attribute);
        if (it != globals.end()) {
            value = it->second;
            return S_OK;
        }
        // Values set by the test win over the description. With neither source the keyword counts
        // as missing; the null node in the call below asks at the top level of the description.
        if (!description) return E_FAIL;
        CDXDAccess access(description);
        return access.GetChildValue(nullptr, attribute.c_str(), 0, value) ? S_OK : E_FAIL;
    }
    HRESULT GetGlobalAttribute(PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetGlobalNode(PCSTR, CDDAttribute&) override { return E_NOTIMPL; }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        auto it = features.find(feature);
        if (it == features.end()) return E_FAIL;
        auto a = it->second.attributes.find(attribute);
        if (a == it->second.attributes.end()) return E_FAIL;
        values = a->second;
        return S_OK;
    }
    HRESULT GetFeatureAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        auto it = features.find(feature);
        if (it == features.end()) return E_FAIL;
        // Looks up feature, option and attribute in turn, and a gap at any of the three gives
        // E_FAIL with values untouched. On success values is replaced, not appended to.
        auto o = it->second.optionAttributes.find(option);
        if (o == it->second.optionAttributes.end()) return E_FAIL;
        auto a = o->second.find(attribute);
        if (a == o->second.end()) return E_FAIL;
        values = a->second;
        return S_OK;
    }
    HRESULT GetOptionAttribute(PCSTR, PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    DWORD GetFeatureTypeOf(const std::string&) override { return 0; }
    DWORD GetFeatureType(PCSTR) override { return 0; }
    DWORD GetFeatureInputTypeOf(const std::string&) override { return 11; }
    DWORD GetFeatureInputType(PCSTR) override { return 11; }
    DWORD GetOptionIndexOf(const std::string&, const std::string&) override { return 0; }
    DWORD GetOptionIndex(PCSTR, PCSTR) override { return 0; }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(PCSTR, PCWSTR*) override { return E_NOTIMPL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override { return false; }
    HRESULT GetOptionDisplayName(PCSTR, PCSTR, PCWSTR*) override { return E_NOTIMPL; }
    COptionSnapshot* SnapshotOptions() override { return nullptr; }
    HRESULT RestoreOptions(const COptionSnapshot*) override { return E_NOTIMPL; }
    bool SaveSettings(HANDLE, DWORD) override { return false; }
    void LoadSettings(HANDLE, DWORD, bool, bool) override {}
    void SetPrinterHandle(HANDLE) override {}
    HANDLE GetPrinterHandle() override { return nullptr; }
    // Stays null even when the description field is set: that field serves the global keyword
    // lookup and is not handed out here.
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return nullptr; }
    bool IsLoaded() override { return true; }
    HRESULT GetFontSubstitution(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    HRESULT SetFontSubstitution(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    DEVMODEW* GetPublicDevmode() override { return nullptr; }
    HRESULT EnumDeviceFonts(std::vector<std::string>&) override { return E_NOTIMPL; }
    HRESULT GetSubstFontList(const std::string&, std::list<std::u16string>&) override { return E_NOTIMPL; }
    HRESULT GetDeviceFontAttributeString(const std::string&, const std::string&, std::vector<std::string>&) override {
        return E_NOTIMPL;
    }
    HRESULT GetDeviceFontAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    DWORD GetLastStoreKind() override { return 10; }
    BYTE GetInitMode() override { return 1; }
    bool IsDevmodeEmulationOn() override { return false; }
    CQrzInfo* GetQrzInfo() override { return nullptr; }
    bool IsCustomizedDriver() override { return customized; }

private:
    std::vector<PCSTR> names_;
};

// Fills the model with the description's features: their options, in description order, and
// their default options as the current values.
inline void FillFromDescription(FakeModelMgr& model, CDeviceDescription_PlugIn* description) {
    // The model keeps this raw pointer for global keywords, so the description has to outlive the
    // model's use of it.
    model.description = description;
    CDXDAccess access(description);
    std::vector<DXDNODE> nodes;
    access.EnumChildNodes(nullptr, "*Feature:", nodes);
    for (const DXDNODE& node : nodes) {
        std::string name;
        // A feature node without a name cannot be looked up, so it is left out of the model.
        if (!access.GetNodeValue(&node, name)) continue;
        std::vector<std::string> options;
        access.GetValues(&node, "*Option:", options, false);
        FakeModelMgr::Feature& feature = model.Add(name, options);
        std::string value;
        // Must follow Add, which has just made the first option current. With options A4 and A3
        // and a default of A3, the value goes from A4 to A3; without a default keyword A4 stays.
        // The default is not checked against the options.
        if (access.GetChildValue(&node, "*DefaultOption:", 0, value)) feature.value = value;
    }
}

// A description parsed from text, as the loader would hand it over (blanks inside parentheses
// removed by the reader).
inline std::unique_ptr<CDeviceDescription_PlugIn> DescriptionFromText(const std::string& text) {
    // The tree reads from a path, so the text goes to a file first. Each call uses the same path,
    // which means the file holds the text of the latest call.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\desc\\rules.dxd"), text);
    CDxdTree tree(u"C:\\desc\\rules.dxd");
    // The tree is a local that ends with this function, so the description is given the image
    // built from it. The image has to be filled before it is handed over, and it is not deleted
    // here.
    auto* image = new CDxdImage();
    image->BuildFromTree(tree);
    return std::make_unique<CDeviceDescription_PlugIn_bin>(image);
}

// The sample model's description files as they are shipped: the .dxd first, then every overlay
// in name order (the printer's pre-configuration file is not part of it).
inline std::unique_ptr<CDeviceDescription_PlugIn> SampleDescription() {
    namespace fs = std::filesystem;
    const fs::path folder(KwTest::ModelPath("KW-MF4500"));
    std::vector<fs::path> overlays;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".dxdt") overlays.push_back(entry.path());
    }
    // The order in which directory_iterator yields entries is unspecified. Sorting makes the
    // overlays reach the tree in the same order on every machine.
    std::sort(overlays.begin(), overlays.end());
    // Copies a host file into the mapped sample folder and returns the path under which the tree
    // can open it.
    auto copy = [](const fs::path& from) {
        const std::u16string to = u"C:\\sample\\" + Utf8ToWString(from.filename().string());
        KwTest::WriteHostFile(KwPlat::MapPath(to), KwTest::ReadHostFile(from.string()));
        return to;
    };
    const std::u16string main = copy(folder / "kwmf4500.dxd");
    // The returned path is dropped because this file is not passed to the tree by name. It has to
    // lie beside the .dxd before the tree is constructed on the next line.
    copy(folder / "kwmf4500_ui.inc");
    CDxdTree tree(main.c_str());
    // Overlays are added after the main file and before the image is built, since BuildFromTree
    // works on the tree as it stands at that moment.
    for (const fs::path& overlay : overlays) tree.AddDescriptionFile(copy(overlay).c_str());
    auto* image = new CDxdImage();
    image->BuildFromTree(tree);
    return std::make_unique<CDeviceDescription_PlugIn_bin>(image);
}

}  // namespace KwCstTest
