// The shared part of the stand-in driver cores: a table of features and options, constraints
// between options, the current options kept in the core's own part of each DEVMODE, and the
// font substitution table. The PostScript and Unidrv helpers fill the table from their files and
// add what only they answer. Not part of the public interface.
#pragma once
#include <kwplat/control.h>
#include <windows.h>

#include "kernel/platform_internal.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace KwPlatInternal {

// The option index of a feature that has no option marked (a PPD whose default is "Unknown").
constexpr size_t kNoOption = static_cast<size_t>(-1);
// The part's entry for such a feature.
constexpr WORD kNoOptionEntry = 0xFFFF;

struct CoreFeature {
    std::string name;
    std::vector<std::string> options;
    // kNoOption: the file marks none by default; the feature reads "Unknown" until one is set.
    size_t defaultOption = 0;
    // A feature whose value is free text kept by the core itself (no option list).
    bool textValue = false;
};

// A constraint: option1 of feature1 cannot be selected together with option2 of feature2. An
// empty option stands for every option of the feature except "None", "False" and "Off".
struct CoreConstraint {
    std::string feature1, option1, feature2, option2;
};

// Where a core keeps what in its own DEVMODE part.
struct CorePartLayout {
    DWORD signature;
    WORD size;            // the whole part, in bytes
    unsigned sizeOffset;  // the WORD that holds the size
    unsigned dataOffset;  // first option index (one WORD per feature)
};

class CoreEngine {
public:
    explicit CoreEngine(const CorePartLayout& layout) : layout_(layout) {}
    virtual ~CoreEngine() = default;
    CoreEngine(const CoreEngine&) = delete;
    CoreEngine& operator=(const CoreEngine&) = delete;

    // Called once the file is read: checks the table and binds the current DEVMODE (null: a
    // DEVMODE of the helper's own). E_INVALIDARG when a given DEVMODE has no room; E_FAIL for a
    // table that does not fit the DEVMODE part.
    HRESULT Finish(DEVMODEW* current);

    // IPrintCoreHelper.
    HRESULT GetOption(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR* option);
    HRESULT SetOptions(DEVMODEW* devmode, DWORD cbSize, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result);
    HRESULT EnumConstrainedOptions(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR** list,
                                   DWORD* count);
    HRESULT WhyConstrained(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR option,
                           const PRINT_FEATURE_OPTION** pairs, DWORD* count);
    HRESULT EnumFeatures(PCSTR** list, DWORD* count);
    HRESULT EnumOptions(PCSTR feature, PCSTR** list, DWORD* count);
    HRESULT GetFontSubstitution(PCWSTR trueTypeFont, PCWSTR* deviceFont);
    HRESULT SetFontSubstitution(PCWSTR trueTypeFont, PCWSTR deviceFont);

    // Control interface.
    // The public fields choose the options that stand for them (the core's own choice of which).
    virtual bool ApplyPublicFields(DEVMODEW* devmode, DWORD cbSize) { return PartOf(devmode, cbSize) != nullptr; }
    bool InitDevmode(DEVMODEW* devmode, DWORD cbBuffer, const std::u16string& deviceName);
    void AddConstraint(const CoreConstraint& constraint) { addedConstraints_.push_back(constraint); }
    void AddRefusal(const std::string& feature, const std::string& option, HRESULT result) {
        refusals_.push_back({feature, option, result});
    }
    void SetFailure(HRESULT result) { failure_ = result; }
    void ResetControls() {
        addedConstraints_.clear();
        refusals_.clear();
        failure_ = S_OK;
    }

    const CorePartLayout& Layout() const { return layout_; }
    // The feature's index, or -1.
    int FindFeature(const char* name) const;
    int FindOption(const CoreFeature& feature, const char* option) const;

protected:
    // Filled by the core before Finish.
    std::vector<CoreFeature> features_;
    std::vector<CoreConstraint> constraints_;
    std::vector<std::pair<std::u16string, std::u16string>> fonts_;

    // Text-valued features: read the value from / check and write it into the core's part.
    virtual std::string ReadTextValue(const BYTE* part, size_t feature) const { return std::string(); }
    virtual bool WriteTextValue(BYTE* part, size_t feature, const char* text) const { return false; }
    // Defaults of the text-valued features in a new part.
    virtual void DefaultTextValues(BYTE* part) const {}
    // The public fields of a default DEVMODE (after the common ones are set).
    virtual void DefaultPublicFields(DEVMODEW* devmode) const {}
    // After SetOptions changed a DEVMODE's part: the public fields that stand for the changed
    // features follow them, as the core keeps the two in line.
    virtual void SyncPublicFields(DEVMODEW* devmode, const BYTE* part, const std::vector<bool>& changed) const {}

    // The core's part of a DEVMODE given to a call (null DEVMODE: the current one), or null when
    // the DEVMODE does not hold a valid part.
    BYTE* PartOf(const DEVMODEW* devmode, DWORD cbSize) const;
    // The current option (index) of a feature in a part; kNoOption when none is marked.
    size_t OptionIndex(const BYTE* part, size_t feature) const;

    // ApplyPublicFields of both cores: the options chosen for public fields, as (feature,
    // option) in the order chosen.
    using WantedOptions = std::vector<std::pair<std::string, std::string>>;
    // Whether a DEVMODE holds the core's part and the public fields up to the form name.
    bool HasPublicFields(const DEVMODEW* devmode, DWORD cbSize) const;
    // The option of "Duplex" that dmDuplex stands for, among the core's names for no duplex,
    // the long edge (DMDUP_VERTICAL) and the short edge.
    void WantDuplex(const DEVMODEW* devmode, const char* simplex, const char* longEdge, const char* shortEdge,
                    WantedOptions& wanted) const;
    // Sets the wanted options as SetOptions does with conflicts resolved; true when none is wanted.
    bool SetWantedOptions(DEVMODEW* devmode, DWORD cbSize, const WantedOptions& wanted);
    // The option keyword a feature has in a part ("" for a text-valued feature, "Unknown" for
    // one without a marked option).
    const std::string& OptionName(const BYTE* part, size_t feature) const;

private:
    struct Refusal {
        std::string feature, option;
        HRESULT result;
    };

    void WriteDefaultPart(BYTE* part) const;
    bool Matches(size_t feature, size_t option, const std::string& wanted) const;
    // Whether option `option` of `feature` conflicts with the selection, and with what.
    bool Conflicts(const std::vector<WORD>& sel, size_t feature, size_t option,
                   std::vector<std::pair<size_t, size_t>>* with) const;
    // The selection a part holds: each feature's option index (0 for a text-valued feature).
    std::vector<WORD> Selection(const BYTE* part) const;
    std::vector<const CoreConstraint*> AllConstraints() const;

    CorePartLayout layout_;
    DEVMODEW* current_ = nullptr;
    std::vector<BYTE> ownDevmode_;
    std::vector<CoreConstraint> addedConstraints_;
    std::vector<Refusal> refusals_;
    HRESULT failure_ = S_OK;

    // Lists and texts handed out; they live as long as the helper.
    std::vector<PCSTR> featureList_;
    std::map<size_t, std::vector<PCSTR>> optionLists_;
    std::map<size_t, std::vector<PCSTR>> constrainedLists_;
    std::vector<PRINT_FEATURE_OPTION> whyList_;
    std::map<size_t, std::string> textValues_;
    std::list<std::u16string> keptFontNames_;
};

// The registry of live helper objects, so that the control functions find the engine behind an
// interface pointer handed to them (and refuse anything else).
void RegisterCoreHelper(const IPrintCoreHelper* helper, CoreEngine* engine);
void UnregisterCoreHelper(const IPrintCoreHelper* helper);
CoreEngine* FindCoreEngine(const IPrintCoreHelper* helper);

// The Windows paper number of a paper name as the PPD and GPD files spell it (A4, Letter,
// LETTER, ENV_10 ...); 0 when unknown.
short PaperNumberOfName(const std::string& name);

// COM plumbing shared by the two helpers: reference count, QueryInterface for IUnknown,
// IPrintCoreHelper and the helper's own interface, and the common methods over the engine.
template <class Interface, class Engine>
class CoreHelperObject : public Interface {
public:
    CoreHelperObject(const IID& ownIid) : ownIid_(ownIid) {}
    virtual ~CoreHelperObject() { UnregisterCoreHelper(this); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return AnswerQueryInterface(
            static_cast<Interface*>(this),
            IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintCoreHelper) || IsEqualIID(riid, ownIid_), ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    STDMETHODIMP GetOption(const DEVMODEW* dm, DWORD cb, PCSTR f, PCSTR* o) override {
        return engine_.GetOption(dm, cb, f, o);
    }
    STDMETHODIMP SetOptions(DEVMODEW* dm, DWORD cb, BOOL r, const PRINT_FEATURE_OPTION* p, DWORD n, DWORD* w,
                            DWORD* res) override {
        return engine_.SetOptions(dm, cb, r, p, n, w, res);
    }
    STDMETHODIMP EnumConstrainedOptions(const DEVMODEW* dm, DWORD cb, PCSTR f, PCSTR** l, DWORD* n) override {
        return engine_.EnumConstrainedOptions(dm, cb, f, l, n);
    }
    STDMETHODIMP WhyConstrained(const DEVMODEW* dm, DWORD cb, PCSTR f, PCSTR o, const PRINT_FEATURE_OPTION** p,
                                DWORD* n) override {
        return engine_.WhyConstrained(dm, cb, f, o, p, n);
    }
    STDMETHODIMP EnumFeatures(PCSTR** l, DWORD* n) override { return engine_.EnumFeatures(l, n); }
    STDMETHODIMP EnumOptions(PCSTR f, PCSTR** l, DWORD* n) override { return engine_.EnumOptions(f, l, n); }
    STDMETHODIMP GetFontSubstitution(PCWSTR tt, PCWSTR* dev) override { return engine_.GetFontSubstitution(tt, dev); }
    STDMETHODIMP SetFontSubstitution(PCWSTR tt, PCWSTR dev) override { return engine_.SetFontSubstitution(tt, dev); }
    // The core makes the XML objects for its plug-ins the way COM would.
    STDMETHODIMP CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                             LPVOID* ppv) override {
        return CoCreateInstance(clsid, outer, context, iid, ppv);
    }

    Engine& GetEngine() { return engine_; }
    void Register() { RegisterCoreHelper(this, &engine_); }

protected:
    Engine engine_;

private:
    IID ownIid_;
    ULONG refs_ = 1;
};

// How both stand-in cores make their helper over a description file at a Windows path: the
// arguments checked, `read` (from the mapped host path, what the core's engine loads: the path
// itself or the file's text; a failure stops there), the engine's Load of it and the helper's
// registration. `refused` learns of an engine that refused the file, before the helper goes.
template <class Helper, class Interface, class Read, class Refused>
HRESULT CreateCoreHelper(const std::u16string& windowsPath, DEVMODEW* devmode, Interface** helper, Read read,
                         Refused refused) {
    if (helper == nullptr) {
        return E_POINTER;
    }
    *helper = nullptr;
    if (windowsPath.empty()) {
        return E_INVALIDARG;
    }
    std::string source;
    HRESULT hr = read(KwPlat::MapPath(windowsPath), source);
    if (FAILED(hr)) {
        return hr;
    }
    auto* object = new Helper();
    hr = object->GetEngine().Load(source, devmode);
    if (FAILED(hr)) {
        refused(object->GetEngine(), hr);
        object->Release();
        return hr;
    }
    object->Register();
    *helper = object;
    return S_OK;
}

}  // namespace KwPlatInternal
