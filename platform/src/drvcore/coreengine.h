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

    // The paper an application's public fields name, as the core takes it at validation.
    struct PaperRequest {
        enum class Kind { None, Option, Size } kind = Kind::None;
        // A size: a form of the spooler's forms database (its number and name), or the
        // application's own size (number 0); micrometres.
        DWORD formNumber = 0;
        std::u16string formName;
        LONG width = 0, length = 0;
        // How the core prints the size: with its custom size, or not at all (no option of the
        // file has that size and the custom size cannot take it).
        bool custom = false;
        bool unprintable = false;
        // The paper fields as the application gave them.
        DWORD fields = 0;
        short paperSize = 0, paperWidth = 0, paperLength = 0;
        WCHAR formNameField[CCHFORMNAME] = {};
    };
    // The paper the public fields name, in the order the core looks for it: a paper number of a
    // form (not the user or custom number) first, as the configuration plug-in reads the paper of
    // a DEVMODE by its number and an application that picks a paper by number may leave an old
    // form name behind: the option found by that number (byNumber), else the database form of
    // that number; then the option found by form name (byForm), a database form of that name;
    // then the size the application gives (dmPaperWidth and dmPaperLength with a user or custom
    // paper number, or none). A size
    // is printed by the current option when that has the size, else by the first option of that
    // size, else by the custom size when it lies within the custom range. Adds what it needs to
    // the wanted options.
    void WantPaper(const DEVMODEW* devmode, DWORD cbSize, const std::string& byForm, const std::string& byNumber,
                   short customNumber, PaperRequest& request, WantedOptions& wanted) const;
    // After the wanted options are set: the paper fields name what prints (the database form with
    // its number and name, the application's own size as it gave it; the custom size's width and
    // length in tenths of a millimetre when it prints the paper); for a paper nothing can print,
    // the current option's fields, so that the DEVMODE says what will print.
    void NamePaper(DEVMODEW* devmode, DWORD cbSize, const PaperRequest& request) const;
    // Two sizes are the same paper when no side differs by a point or more; a side lies within a
    // range when it lies within a point of it.
    static bool SameSize(LONG width1, LONG length1, LONG width2, LONG length2);
    static bool WithinRange(LONG value, LONG minimum, LONG maximum);
    // The paper fields' width and length for a size in micrometres, marked in dmFields.
    static void SetPaperDimensions(DEVMODEW* devmode, LONG width, LONG length);

    // What the paper validation asks of each core: the name of its paper feature; the size of a
    // paper option (micrometres; false for one without a fixed size); whether the current options
    // of a part print a size; the custom size's options for a size (false when the file has no
    // custom size or the size lies beyond its range); the paper fields that stand for an option.
    virtual const char* PaperFeature() const { return nullptr; }
    virtual bool PaperOptionSize(const std::string& option, LONG& width, LONG& length) const { return false; }
    virtual bool PrintsSize(const BYTE* part, LONG width, LONG length) const { return false; }
    virtual bool WantCustomSize(LONG width, LONG length, WantedOptions& wanted) const { return false; }
    virtual void SetPaperFields(DEVMODEW* devmode, const BYTE* part, const std::string& option) const {}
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
